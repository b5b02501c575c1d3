#pragma once
// Many rows' statements in one engine call. A writing step that has its rows
// in hand (computed, or read from another database) runs the same statement
// for each of them; prepared alone, each row is one call into the engine.
// Here the rows are gathered and run as EXECUTE BLOCKs of many rows each,
// prepared once and bound by parameters, in the order they were added:
//
//   fb::RowBlocks insert(conn,
//                        QStringLiteral("INSERT INTO T (ID, QTE) VALUES (:ID, :QTE);"),
//                        {{"ID", "TYPE OF COLUMN T.ID"}, {"QTE", "TYPE OF COLUMN T.QTE"}});
//   for (...) insert.add({id, QVariant::fromValue(qty)});
//   insert.flush();
//
// The row text is PSQL: one or more statements, each ended by ";", that name
// the row's values as :NAME. Nothing is committed here: the rows go into the
// connection's current transaction, so a step stays all or nothing.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

namespace fb {
class Connection;
class Query;

class RowBlocks {
public:
    struct Value {
        const char* name; // as the row text names it, without the colon
        const char* type; // as a block parameter is declared ("INTEGER", "TYPE OF COLUMN T.C")
    };

    RowBlocks(Connection& c, QString rowSql, std::vector<Value> values, int maxRows = 64);
    ~RowBlocks();
    RowBlocks(const RowBlocks&) = delete;
    RowBlocks& operator=(const RowBlocks&) = delete;

    // One row's values, in the order of the declaration. A full block runs at
    // once.
    void add(const QVariantList& row);
    // Runs the rows still gathered.
    void flush();
    qint64 rows() const { return m_rows; }
    // Rows of a full block, once one was needed (0 before).
    int blockRows() const { return m_blockRows; }

private:
    std::unique_ptr<Query> prepare(int rows);
    void run(Query& block, int firstValue, int rows);

    Connection& m_conn;
    QString m_rowSql;
    std::vector<Value> m_values;
    int m_maxRows;
    int m_blockRows = 0; // rows of m_block, once prepared
    std::unique_ptr<Query> m_block;
    std::unique_ptr<Query> m_single;
    QVariantList m_pending;
    qint64 m_rows = 0;
};

} // namespace fb
