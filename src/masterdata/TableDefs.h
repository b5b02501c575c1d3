#pragma once
// The dossier's small code tables kept by the reference-table windows, as a
// fixed list: a table name reaches SQL only when it is one of these.
#include <QString>
#include <vector>

struct TableHolder {
    QString table; // a table whose rows name the reference row
    QString column; // its column holding the key
    QString what; // what holds it, for the refusal message ("des articles")
    QString extraCondition; // a further fixed condition, may be empty
};

struct TableDef {
    QString table; // FFAM
    QString key; // ID_FAM
    QString label; // LIBELLE
    QString title; // "Familles Articles"
    QString right; // mnFamille
    int labelWidth; // the label column's width
    std::vector<TableHolder> holders; // who still names a row of it
};

// The eight tables.
const std::vector<TableDef>& ReferenceTables();
// The definition of `table` (case ignored), null for any other name.
const TableDef* FindReferenceTable(const QString& table);
// The longest label a reference table stores.
constexpr int kTableLabelMax = 40;

// What still names the row `id` of the table, as the refusal message gives it;
// empty when nothing does. Reads the shared connection.
QString TableRowHolder(const TableDef& def, qint64 id);
// The message refusing the deletion of a row held by `what`.
QString TableInUseMessage(const QString& what);
