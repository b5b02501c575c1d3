#pragma once
// Paradox table files (.db) of the earlier edition, read and written whole
// with pxlib. Values come as QVariant: text (decoded from the file's code
// page), QDate, double (currency and numbers), bool, integers; a null
// QVariant for an empty field. Writing makes a new file with the same field
// definitions; callers write beside the old file and replace it when done.
#include <QString>
#include <QVariant>
#include <vector>

struct ParadoxField {
    QString name;
    char type = 0; // pxlib's pxf* code: 0x01 alpha, 0x02 date, 0x05 currency, 0x09 logical...
    int length = 0; // bytes in the record (alpha: characters)
};

struct ParadoxTable {
    std::vector<ParadoxField> fields;
    std::vector<QVariantList> rows; // values in field order
    int codePage = 1252; // the DOS/Windows code page of the text
    int primaryKeyFields = 0; // leading fields forming the unique key (0: none)

    int fieldIndex(const QString& name) const; // case-insensitive, -1
};

// The file named `name` in `folder`, whatever the case of its letters (the
// earlier edition wrote "FDETA.DB" next to "FENTA.db"). Empty when none.
QString FindFileNoCase(const QString& folder, const QString& name);

// Reads the whole table. False with *error set (French) when the file cannot be read.
bool ReadParadoxTable(const QString& path, ParadoxTable& table, QString* error);
// Writes the table to `path` (replaced if it exists). False with *error set.
bool WriteParadoxTable(const QString& path, const ParadoxTable& table, QString* error);
