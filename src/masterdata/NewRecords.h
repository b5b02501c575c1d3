#pragma once
// The records the program makes for what it meets (an article for a line, a
// party for a name): the columns given, every other one as a new record's.
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace fb {
class Connection;
class Query;
} // namespace fb

// A column of a new record and the value a new record holds there.
struct NewRecordColumn {
    const char* name;
    QVariant value;
};

// Writes new records of `table` through one prepared statement: the id in
// `idField`, made by `user` on the day given (ID_USER, DATEC, DATEM), each of
// `columns` at the value given for it, else at its new record's value.
class NewRecordWriter {
public:
    NewRecordWriter(fb::Connection& conn, const QString& table, const QString& idField,
                    const std::vector<NewRecordColumn>& columns, const QString& user);
    ~NewRecordWriter();
    void Write(qint64 id, const QDate& today, const QVariantMap& values);

private:
    fb::Connection& m_conn;
    QString m_table, m_idField, m_user;
    std::vector<NewRecordColumn> m_columns;
    std::unique_ptr<fb::Query> m_insert;
};
