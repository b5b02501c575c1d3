/*
 * Builds one parameterised INSERT from a column list on the first write, then rebinds and runs it
 * for each further record.
 */
#include "masterdata/NewRecords.h"

#include "fb/Query.h"

NewRecordWriter::NewRecordWriter(fb::Connection& conn, const QString& table, const QString& idField,
                                 const std::vector<NewRecordColumn>& columns, const QString& user)
    : m_conn(conn), m_table(table), m_idField(idField), m_user(user), m_columns(columns) {}

// Defined here, where `fb::Query` is a complete type, as the `unique_ptr` member needs for its
// deletion.
NewRecordWriter::~NewRecordWriter() = default;

void NewRecordWriter::Write(qint64 id, const QDate& today, const QVariantMap& values) {
    if (!m_insert) {
        QString names = m_idField + QStringLiteral(", ID_USER, DATEC, DATEM"),
                params = QStringLiteral(":ID, :ID_USER, :DATEC, :DATEM");
        // Columns CODE_B and DESIG would add ", CODE_B, DESIG" to the names and ", :CODE_B,
        // :DESIG" to the parameters, keeping both lists in step.
        for (const NewRecordColumn& c : m_columns) {
            names += QStringLiteral(", ") + QLatin1String(c.name);
            params += QStringLiteral(", :") + QLatin1String(c.name);
        }
        m_insert = std::make_unique<fb::Query>(m_conn,
                                               QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + names +
                                                   QStringLiteral(") VALUES (") + params + QLatin1Char(')'));
    }
    fb::Query& q = *m_insert;
    q.ParamByName(QStringLiteral("ID")).AsInteger(id);
    q.ParamByName(QStringLiteral("ID_USER")).AsString(m_user);
    q.ParamByName(QStringLiteral("DATEC")).AsDate(today);
    q.ParamByName(QStringLiteral("DATEM")).AsDate(today);
    // Rebinding each column stops a value of the previous record from carrying over. The default
    // applies only when the key is absent; a null given on purpose is bound as null, and a key
    // outside `m_columns` is ignored.
    for (const NewRecordColumn& c : m_columns)
        q.ParamByName(QLatin1String(c.name)).AsVariant(values.value(QLatin1String(c.name), c.value));
    q.ExecSQL();
}
