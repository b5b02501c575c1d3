#pragma once
// A report row source over an fb::Query: the query is opened at first() and its
// rows are read once, so the row count is known and a generation that runs
// again reads the database again.
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>
#include "fb/Query.h"
#include "report/RowSource.h"

class QueryRows final : public report::RowSource {
public:
    QueryRows(fb::Connection& conn, const QString& sql = QString());
    fb::Query& query() { return m_query; } // set the SQL and parameters before first()
    // The rows, once read, put in the order of this whole-number field (equal
    // values keep the query's order); empty: the query's order. A large work
    // table printed in the order it was numbered is sorted here rather than by
    // the engine, which would sort every wide row it holds.
    void setOrderField(const QString& name) { m_orderField = name.toUpper(); }

    // Opens and reads the query now (a report start that needs the row count);
    // the first() of the same generation then only goes back to the first row.
    void load();
    void first() override;
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= int(m_rows.size()); }
    QVariant field(const QString& name) const override;
    int rowCount() const override { return int(m_rows.size()); }
    int recNo() const override { return m_row; }

    // Typed reads of the current row (0 / empty for NULL or unknown).
    Money money(const QString& name) const;
    QString str(const QString& name) const;
    qint64 integer(const QString& name) const;
    bool isNull(const QString& name) const;

private:
    fb::Query m_query;
    QStringList m_names;
    std::vector<std::vector<QVariant>> m_rows;
    int m_row = 0;
    bool m_preloaded = false;
    QString m_orderField;
};
