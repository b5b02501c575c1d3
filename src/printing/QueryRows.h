#pragma once
// A report row source over an fb::Query: the query is opened at first() and its
// rows are read once, so the row count is known and a generation that runs
// again reads the database again.
//
// With a count statement (setCountSql) the rows are read as the report reaches
// them instead, the cursor open while it runs, and the row count comes from
// that one aggregate: a preview shows page 1 before the last row is read.
//
// Streamed (setStreamed), the rows are read as the report reaches them without
// any count: a listing of a year's million lines holds one row at a time. The
// row count is then the rows read so far (all of them once eof()); an order
// field or an explicit load() still reads every row at once.
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>
#include "fb/Query.h"
#include "report/RowSource.h"

class QueryRows final : public report::RowSource {
public:
    QueryRows(fb::Connection& conn, const QString& sql = QString());
    ~QueryRows() override;
    fb::Query& query() { return m_query; } // set the SQL and parameters before first()
    // The rows, once read, put in the order of this field (equal values keep
    // the query's order); empty: the query's order. A whole-number field
    // sorts by number, a text field by its characters' codes (the engine's
    // order for plain ASCII texts such as ids printed as text), NULL first.
    // A large work table printed in such an order is sorted here rather than
    // by the engine, which would sort every row it holds.
    void setOrderField(const QString& name) { m_orderField = name.toUpper(); }

    // The statement giving the row count in one value (its parameters set
    // through countQuery()); the rows are then read as the report goes. An
    // empty text reads every row at once again. A `checked` count is one that
    // may be wrong (taken from the rows' numbers rather than from the rows):
    // the rows are counted as they are read, and a count found wrong at the
    // last one makes the report run again on the count found (rowCountWrong).
    void setCountSql(const QString& sql, bool checked = false);
    fb::Query& countQuery(); // after setCountSql with a statement

    // The rows read as the report reaches them, without a count statement.
    void setStreamed(bool on) { m_streamed = on; }

    // Opens and reads the query now (a report start that needs the row count);
    // the first() of the same generation then only goes back to the first row.
    void load();
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant field(const QString& name) const override;
    int rowCount() const override {
        return m_count ? m_total : m_streaming ? m_row + (m_streamEof ? 0 : 1) : int(m_rows.size());
    }
    int recNo() const override { return m_row; }
    bool rowCountWrong() const override { return m_countWrong; }

    // Typed reads of the current row (0 / empty for NULL or unknown).
    Money money(const QString& name) const;
    QString str(const QString& name) const;
    qint64 integer(const QString& name) const;
    bool isNull(const QString& name) const;

private:
    // Opens the query: every row read now, or (stream) the cursor read as the
    // report goes when no count statement does it.
    void read(bool stream);
    void readCurrent(); // the cursor's row, as the current one
    const std::vector<QVariant>* current() const;
    // Whether the cursor is read as the report goes (a count statement, or
    // streamed without one).
    bool cursorMode() const { return m_count || m_streaming; }

    fb::Query m_query;
    QStringList m_names;
    std::vector<std::vector<QVariant>> m_rows;
    int m_row = 0;
    bool m_preloaded = false;
    QString m_orderField;
    // read as the report goes
    std::unique_ptr<fb::Query> m_count;
    int m_total = 0;
    bool m_checked = false;
    bool m_countWrong = false;
    int m_foundTotal = -1; // the rows a checked count missed, for the next load
    std::vector<QVariant> m_current;
    bool m_streamEof = true;
    bool m_streamed = false; // asked for
    bool m_streaming = false; // this run reads the cursor as it goes without a count
};
