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
//
// The blocks stay prepared for the object's life, across transactions: a
// writer that gives its rows in several batches (a transaction each) keeps
// one object and pays each block's preparation once. Rows left over after the
// full blocks run in blocks of 32, 16, ... 1 rows, each prepared once too;
// or, with Tail::Padded, in the full block itself, whose places left are
// skipped: one block is prepared whatever the counts of rows, which pays when
// the preparations cost more than the rows (a large row text, few batches).
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <map>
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

    // How the rows left after the full blocks are run.
    enum class Tail {
        Split, // by blocks of a power of two rows
        Padded, // by the full block, its other rows skipped
    };

    RowBlocks(Connection& c, QString rowSql, std::vector<Value> values, int maxRows = 64, Tail tail = Tail::Split);
    ~RowBlocks();
    RowBlocks(const RowBlocks&) = delete;
    RowBlocks& operator=(const RowBlocks&) = delete;

    // One row's values, in the order of the declaration. A full block runs at
    // once.
    void add(const QVariantList& row);
    // Runs the rows still gathered.
    void flush();
    // Forgets the rows gathered and not run yet (their transaction was
    // rolled back); the prepared blocks stay.
    void discard();
    // Rows added and not discarded.
    qint64 rows() const { return m_rows; }
    // Rows of a full block, once one was needed (0 before).
    int blockRows() const { return m_blockRows; }
    // Blocks prepared so far, of any size.
    int blocksPrepared() const { return m_prepared; }

private:
    friend class RowSetBlocks;
    // The blocks of a set-based statement naming its rows %ROWS% (see
    // RowSetBlocks), by blocks of a power of two rows for the rest.
    struct SetStatement {};
    RowBlocks(Connection& c, QString statement, std::vector<Value> values, int maxRows, SetStatement);

    std::unique_ptr<Query> prepare(int rows);
    // The prepared block of `rows` rows; nullptr when the engine refused
    // that many (the largest size tried next is lowered).
    Query* block(int rows);
    // Runs `rows` gathered rows from `firstValue` in a block of `size` rows.
    void run(Query& block, int firstValue, int rows, int size);
    // Runs the gathered rows by full blocks; the rest too when `all`.
    void runPending(bool all);

    Connection& m_conn;
    QString m_rowText; // the row text, its names turned into parameters of row \x01
    std::vector<Value> m_values;
    int m_maxRows;
    Tail m_tail;
    int m_blockRows = 0; // rows of a full block, once prepared
    std::map<int, std::unique_ptr<Query>> m_blocks;
    int m_prepared = 0;
    QVariantList m_pending;
    qint64 m_rows = 0;
    bool m_rowSet = false; // m_rowText is a set-based statement
    qint64 m_written = 0; // rows the blocks run so far wrote, as the engine counts them
};

// One set-based statement per block of rows, in place of one statement per
// row: the statement names the rows as a derived table, %ROWS%, which each
// block binds as that many rows of parameters:
//
//   fb::RowSetBlocks merge(conn,
//                          QStringLiteral("MERGE INTO T USING %ROWS% S ON T.ID = S.ID "
//                                         "WHEN MATCHED THEN UPDATE SET QTE = T.QTE + S.QTE"),
//                          {{"ID", "TYPE OF COLUMN T.ID"}, {"QTE", "TYPE OF COLUMN T.QTE"}});
//   for (...) merge.add({id, QVariant::fromValue(qty)});
//   merge.flush();
//
// The engine then joins the block's rows to the table as one statement: no
// statement per row, and a condition of the statement (WHEN MATCHED AND ...)
// leaves alone the rows it would not change. Blocks run in the order the rows
// were added; the rows left after the full blocks run by blocks of a power of
// two rows. Prepared once each for the object's life; nothing is committed.
class RowSetBlocks {
public:
    RowSetBlocks(Connection& c, QString statement, std::vector<RowBlocks::Value> values, int maxRows = 64);

    // One row's values, in the order of the declaration. A full block runs at
    // once.
    void add(const QVariantList& row) { m_blocks.add(row); }
    // Runs the rows still gathered.
    void flush() { m_blocks.flush(); }
    // Forgets the rows gathered and not run yet; the prepared blocks stay.
    void discard() { m_blocks.discard(); }
    // Rows added and not discarded.
    qint64 rows() const { return m_blocks.rows(); }
    // Rows of the table the blocks run so far have written (as the engine
    // counts them).
    qint64 written() const { return m_blocks.m_written; }

private:
    RowBlocks m_blocks;
};

// A text of a column of character set WIN1252 given to a block as its bytes:
// the engine copies them into the column, where it would otherwise translate
// each text from the connection's character set (the larger part of what a
// row of a few texts costs). Only for values the row text inserts or assigns:
// compared with a column, the bytes would not be blank-padded as a text is.
//
// The declaration of such a parameter for a column of `length` characters.
QByteArray Win1252TextType(int length);
// `text` (a QString, or a null QVariant for NULL) as that parameter takes
// it. Blanks beyond `length` are left out, as the engine leaves them; a
// character the code page does not hold is refused with the engine's error.
QVariant Win1252Text(const QVariant& text, int length);

} // namespace fb
