#pragma once
// Table model over the rows of one query: the program's grids show their data
// through it. The first rows are read when the query opens; the rest come in
// batches as the view scrolls (canFetchMore/fetchMore), so that a list of
// 100,000 articles opens at once.
//
// Columns are the query's fields, named after them. Each column also carries the
// attributes a grid column has (title, alignment, background and font colour,
// font, the font's character set as stored by the layouts) so that any
// QTableView over the model shows them.
//
// The cursor lives in the connection's default transaction. When that transaction
// ends (a commit or rollback by any window) while rows remain unread, the next
// fetch opens the query again in the new transaction and skips the rows already
// held. Rows inserted or deleted in between by others may then shift the rest of
// the list by a row; refresh() reads everything again.
#include <QAbstractTableModel>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fb {
class Connection;
class Query;
class Param;
} // namespace fb

class UQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit UQueryModel(QObject* parent = nullptr);
    // A query of its own over the SQL text (named parameters set with ParamByName).
    UQueryModel(fb::Connection& conn, const QString& sql, QObject* parent = nullptr);
    // Takes over a query built by the caller (parameters already set; it may
    // already be open: the model then reads from its current row on).
    explicit UQueryModel(std::unique_ptr<fb::Query> query, QObject* parent = nullptr);
    ~UQueryModel() override;

    // A text this model had before (a list going back to a search kind or a
    // sort it showed) runs on the statement it prepared then: the model keeps
    // the last few statements it made, each prepared once, their parameters
    // set to NULL again when one is taken back. Kept statements follow their
    // connection (the cursor ends with the transaction, the statement is
    // prepared again after the attachment is opened anew) and go with the
    // model.
    void setQuery(fb::Connection& conn, const QString& sql);
    // A query built by the caller: never kept once replaced.
    void setQuery(std::unique_ptr<fb::Query> query);
    fb::Query* query() const { return m_query.get(); }
    fb::Param& ParamByName(const QString& name);
    QString sql() const;

    // Runs the query (again) and reads the first rows. Throws fb::Error.
    void open();
    // Shows `rows` in place of running the query: the query's first rows in
    // its order, its columns in its order, read by another statement. The
    // query (prepared here, its parameters set by the caller) is run when
    // the view asks for more (`more`: rows follow) and read past them, as
    // after a commit; refresh() runs it. Not for a run order. Throws
    // fb::Error (the statement could not be prepared), the model then empty.
    void openWith(const std::vector<std::vector<QVariant>>& rows, bool more);
    // Forgets the rows and closes the cursor; the columns stay described.
    void close();
    // Describes the columns without running the query (it is prepared only), so
    // that a layout can be applied before the first open. Nothing happens when
    // the columns are already known. Throws fb::Error.
    void describe();
    bool isOpen() const { return m_open; }
    // Runs the query again and returns the row that now stands for currentRow:
    // the row with the same key value when a key field is set, else the same row
    // number (within the rows now read), -1 when there is none.
    int refresh(int currentRow = -1);
    // Reads every remaining row. False when reading failed.
    bool fetchAll();
    bool atEnd() const { return m_atEnd; }
    // Puts the rows of `source` (opened here with the parameters the caller
    // set; the same columns as the model's, in the same order) in place of the
    // `count` rows from row `first`: the views see only those rows change,
    // come or go. For a model whose rows are all read (false otherwise,
    // nothing done). Throws fb::Error, the model then left as it was.
    bool replaceRows(int first, int count, fb::Query& source);
    // Lets `change` rewrite the rows, all read (false otherwise, nothing
    // done): fill in a column the query left empty, put the rows in an order
    // worked out here. Each row keeps one value a column, as value() gives
    // it. The views see the model reset. The rows are then no longer the
    // query's: it is let go, and refresh() does nothing until a new query is
    // set.
    bool rewriteRows(const std::function<void(std::vector<std::vector<QVariant>>&)>& change);
    // Puts the rows, all read, in another order without decoding them: row
    // i shows the row that was row order[i]. False (nothing done) when the
    // rows are not all read or `order` is not a permutation of them. As
    // with rewriteRows, the views see the model reset and the query is let go.
    bool reorderRows(const std::vector<int>& order);
    // Orders the rows, all read, as the engine's ORDER BY on `column` (DESC
    // when `descending`), then on `tieColumn` up (-1: none), would: nulls
    // first up and last down, texts as a WIN1252 column of binary collation
    // (byte order, padded with blanks), numbers, dates and times by value.
    // `followRow`, when given, is a row number that becomes the same row's
    // new number. False (nothing done) when the rows are not all read or
    // `column` is unknown. As with reorderRows, the views see the model
    // reset and the query is let go.
    bool sortRows(int column, bool descending, int tieColumn, int* followRow = nullptr);
    // A row's values in the form the model keeps them, for rows read
    // elsewhere (in a worker's thread) and handed over through
    // setHeldRowsSource(); false when a value has no such form (only the
    // model's own rows keep those).
    static bool EncodeRow(const std::vector<QVariant>& values, QByteArray& out);
    // Rows of the same statement read elsewhere (a worker's, EncodeRow's),
    // offered before the cursor is read further: once `source` gives them
    // (true; false while they are not ready), the model takes them all at
    // once, the rest of the result, when their first rows are those read so
    // far; otherwise (another count, other values, none) it goes on reading
    // its cursor. Asked once it answers true; forgotten when the rows are
    // read anew.
    using HeldRowsSource = std::function<bool(std::vector<QByteArray>& rows)>;
    void setHeldRowsSource(HeldRowsSource source) { m_heldSource = std::move(source); }
    QString lastError() const { return m_lastError; }

    void setFirstBatch(int rows) { m_firstBatch = qMax(1, rows); }
    int firstBatch() const { return m_firstBatch; }
    void setBatchSize(int rows) { m_batchSize = qMax(1, rows); }
    int batchSize() const { return m_batchSize; }
    // The query gives its rows ordered on `runField` only; the model shows
    // each run of rows of one `runField` value ordered on `tieField`, as the
    // engine orders a WIN1252 text up (blank-padded byte order, nulls first).
    // A run is shown once the query has given the whole of it, so that a list
    // the engine reads in an index's order (its first rows at once) shows the
    // order `runField`, `tieField` without the whole result sorted first.
    // Empty names: the query's order as it comes. Holds from the next open.
    void setRunOrder(const QString& runField, const QString& tieField);
    void setKeyField(const QString& name) { m_keyField = name; }
    QString keyField() const { return m_keyField; }

    // ---------- columns ----------
    int fieldIndex(const QString& name) const; // case-insensitive; -1
    QString fieldName(int column) const; // upper case as the engine gives it
    QStringList fieldNames() const { return m_fields; }
    bool isNumericField(int column) const;

    QString title(int column) const; // the field name until set
    void setTitle(int column, const QString& title);
    void setTitle(const QString& field, const QString& title);
    // The column's alignment (numbers right, the rest left until set).
    Qt::Alignment alignment(int column) const;
    void setAlignment(int column, Qt::Alignment a);
    std::optional<QColor> columnColor(int column) const; // background; none = the grid's
    void setColumnColor(int column, std::optional<QColor> c);
    std::optional<QColor> columnFontColor(int column) const; // none = the grid's text colour
    void setColumnFontColor(int column, std::optional<QColor> c);
    std::optional<QFont> columnFont(int column) const; // none = the grid's font
    void setColumnFont(int column, std::optional<QFont> f);
    int columnCharset(int column) const; // 1 (default character set) until set
    void setColumnCharset(int column, int charset);
    // Decimals shown for a NUMERIC field: -1 the shortest text; the field's own
    // scale (at most 2) until set. Two decimals are an amount's: its digits
    // grouped by three ("4 007.59").
    void setDisplayDecimals(const QString& field, int decimals);
    // A quantity field: at least `decimals`, and every further decimal the
    // quantity holds (1.255 kg at a precision of 2 shows "1.255", never
    // "1.26"), its digits grouped by three.
    void setDisplayQuantity(const QString& field, int decimals);
    // Amounts of the field shown with two decimals (or those set above) and
    // their digits grouped by three with blanks: "1 234 567.50".
    void setDisplayGrouped(const QString& field);

    // ---------- values ----------
    // Raw value (NUMERIC as QVariant::fromValue(Money), NULL as an invalid QVariant).
    QVariant value(int row, int column) const;
    // The same without a copy, for loops over every row (a null value out of
    // range).
    const QVariant& cell(int row, int column) const;
    // The same value read alone from the kept row, the row's other values
    // skipped and the recent rows left as they are: for a loop over every
    // row that looks at a column or two (an invalid value out of range).
    QVariant peek(int row, int column) const;
    QVariant fieldValue(int row, const QString& name) const;
    QString displayText(int row, int column) const;
    // First row whose field equals value (reads further rows while needed,
    // unless `readMore` is false: then among the rows read so far; with
    // `maxRows` > 0, no further than that many rows held); -1.
    int findRow(const QString& field, const QVariant& value, bool readMore = true, int maxRows = 0);

    // ---------- QAbstractTableModel ----------
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

    // Header role giving a column's field name.
    static constexpr int FieldNameRole = Qt::UserRole + 1;

Q_SIGNALS:
    // Reading further rows failed (the message of the engine); the rows read so
    // far stay shown.
    void fetchFailed(const QString& message);

private:
    struct ColumnAttr {
        QString title;
        std::optional<Qt::Alignment> align;
        std::optional<QColor> color;
        std::optional<QColor> fontColor;
        std::optional<QFont> font;
        int charset = 1;
        std::optional<int> decimals;
        bool grouped = false;
        bool quantity = false;
    };
    ColumnAttr& attr(int column);
    bool hasColumn(int column) const { return column >= 0 && column < m_fields.size(); }
    // Tells the views that `role` changed in every row of the column.
    void columnChanged(int column, int role);
    const ColumnAttr* attrOf(int column) const;
    void describeFields();
    // Reads up to n rows into out; reopens the cursor when its transaction ended.
    bool readRows(int n, std::vector<QByteArray>& out);
    // The same through the runs of setRunOrder (its columns found).
    void readRuns(int n, std::vector<QByteArray>& out, int runColumn, int tieColumn);
    // Orders the run read so far on its tie and makes it ready to show.
    void closeRun();
    // Opens the cursor again past the rows it already gave.
    void reopenCursor(size_t given);
    // A row's values as kept, and back.
    QByteArray encodeRow(const std::vector<QVariant>& values);
    void decodeRow(const QByteArray& row, std::vector<QVariant>& values) const;
    // One value of a kept row, the others skipped.
    QVariant decodeCell(const QByteArray& row, int column) const;
    // The row's values, decoded once into the cache of recent rows.
    const std::vector<QVariant>& decoded(int row) const;
    // Forgets the decoded rows (the rows changed or moved).
    void forgetDecoded() const;
    void appendRows(int n);
    // The rows of the held rows' source, when it has them and they follow
    // the rows read so far: taken, the result read to its end.
    bool takeHeldRows();
    // Empties the rows. A long result (a list read to its end) takes longer to
    // free than a new first screen takes to read: its rows are let go once the
    // new ones are shown, on the next turn of the event loop.
    void dropRows();
    void reopen(const std::function<void()>& fill);
    // Sets the query, made here over `conn` (kept once replaced) or handed
    // over by the caller (null `conn`).
    void install(std::unique_ptr<fb::Query> query, fb::Connection* conn);
    // The query in use, made here, goes with the statements kept; the oldest
    // kept beyond their number is freed.
    void keepQuery();
    // The statement kept for `sql` on `conn`, taken out of those kept; null
    // when there is none or it can no longer be prepared.
    std::unique_ptr<fb::Query> takeKept(fb::Connection& conn, const QString& sql);

    std::unique_ptr<fb::Query> m_query;
    fb::Connection* m_queryConn = nullptr; // the connection of a query made here
    struct KeptQuery {
        fb::Connection* conn = nullptr;
        std::unique_ptr<fb::Query> query;
    };
    std::vector<KeptQuery> m_kept; // the most recently used first
    QStringList m_fields;
    std::vector<int> m_scales; // per column: NUMERIC scale (>0 = decimals), 0 others
    std::vector<bool> m_numeric;
    QHash<QString, ColumnAttr> m_attrs; // by upper-cased field name
    std::vector<QByteArray> m_rows; // encoded
    HeldRowsSource m_heldSource;
    // Values of a type the rows do not encode (rewriteRows may put any):
    // the rows keep their index.
    std::vector<QVariant> m_extra;
    struct DecodedRow {
        int row = -1;
        std::vector<QVariant> values;
    };
    mutable std::vector<DecodedRow> m_decoded; // by row modulo its size
    std::vector<std::vector<QByteArray>> m_dropped; // rows dropRows let go later
    bool m_open = false;
    bool m_atEnd = true;
    bool m_cursorStarted = false; // the model opened the cursor (or took it open)
    int m_firstBatch = 100;
    int m_batchSize = 500;
    QString m_keyField;
    QString m_lastError;
    // setRunOrder: the fields, the rows ordered and not yet shown, the run
    // being read (each row with its tie as the engine compares it), how many
    // rows the cursor gave since it opened, and whether it gave them all.
    struct TiedRow {
        bool null = false;
        QByteArray tie;
        QByteArray row;
    };
    QString m_runField, m_tieField;
    std::vector<QByteArray> m_ready;
    size_t m_readyFrom = 0;
    std::vector<TiedRow> m_run;
    QVariant m_runValue;
    size_t m_given = 0;
    bool m_cursorDone = false;
};
