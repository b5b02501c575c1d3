/*
 * Defines the listings' temporary work tables and fills them in one transaction per fill.
 * FillWorkTable looks the table up (or creates it), empties it, then hands a WorkTableFill to the
 * caller's function, which queues single rows or runs whole INSERT ... SELECT statements. Queued
 * rows wait in a flat list and leave in blocks once there are enough of them, and what remains is
 * sent before the commit. A process-wide list under a mutex remembers which tables each connection
 * has, and connection hooks keep it true. Creating a table commits, so that has to happen before
 * any row is written.
 */
#include "reports/WorkTable.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <QApplication>
#include <QSet>
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "reports/ListingProgress.h"

// Takes the first word of each comma-separated piece, so `NUM "INTEGER"` gives NUM and `ID_PIECE
// ID_INTEGER DEFAULT -1` gives ID_PIECE. A type written with a comma, such as DECIMAL(15,2), would
// be cut in two and yield a false column, so the definitions have to use domains.
QStringList WorkTableDef::columnNames() const {
    QStringList names;
    for (const QString& def : columns.split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << def.trimmed().section(QLatin1Char(' '), 0, 0);
    return names;
}

// PRESERVE ROWS is what lets the listing read the rows: the fill commits at its end, and ON COMMIT
// DELETE ROWS would empty the table at that moment.
QString WorkTableDef::creation() const {
    return QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ") + name + QStringLiteral(" (") + columns +
        QStringLiteral(") ON COMMIT PRESERVE ROWS");
}

// The same definitions as the creation script's (tests compare them).
const WorkTableDef& StatementTable() {
    // Built at the first call and kept until the program ends, so the reference may be held. The
    // column order is a contract with the code that fills the table, since values are bound by
    // position. "INTEGER" in quotes is an identifier, here a domain's name, not the SQL keyword.
    static const WorkTableDef t{QStringLiteral("W_SIT_TIERS"),
                                QStringLiteral("ID_FACT ID_INTEGER, NUM \"INTEGER\", DATE_SIT DATE_1, "
                                               "TIME_SIT HOUR_1, TYPE_REC CHAR_1, LIBELLE CHAR_60, "
                                               "MT_DB DEC_15_2, MT_CR DEC_15_2, MT_SLD DEC_15_2")};
    return t;
}

const WorkTableDef& LoanRecapTable() {
    static const WorkTableDef t{QStringLiteral("W_RECAP_TIERS"),
                                QStringLiteral("ID_TIERS ID_INTEGER, NOM CHAR_60, MT_SLD DEC_15_2")};
    return t;
}

const WorkTableDef& PartyAmountTable() {
    static const WorkTableDef t{QStringLiteral("W_PARTY_AMOUNT"),
                                QStringLiteral("ID_PARTY ID_INTEGER, MT_DIVERS DEC_15_2")};
    return t;
}

// The profit listings (cost of goods sold).
const WorkTableDef& ProfitLineTable() {
    static const WorkTableDef t{QStringLiteral("W_BEN_LINE"),
                                QStringLiteral("NUM \"INTEGER\", GRP \"INTEGER\", DATE_L DATE_1, LIBELLE CHAR_200, "
                                               "QTE DEC_15_4, P_VENTE CHAR_300, P_ACHAT CHAR_300, MARGE DEC_15_4")};
    return t;
}

const WorkTableDef& TillProfitTable() {
    static const WorkTableDef t{
        QStringLiteral("W_BEN"),
        QStringLiteral("ID_FACT ID_INTEGER, NOFACT CHAR_20, DATE_B DATE_1, ID_CLIENT ID_INTEGER, "
                       "CALCUL CHAR_1, MONTANT DEC_15_2")};
    return t;
}

const WorkTableDef& BelowCostTable() {
    static const WorkTableDef t{
        QStringLiteral("W_MARGE_NEG"),
        QStringLiteral("ID_FACT ID_INTEGER, ID_ART ID_INTEGER, P_VENTE DEC_15_2, P_HA DEC_15_2")};
    return t;
}

const WorkTableDef& SalesByCustomerTable() {
    static const WorkTableDef t{QStringLiteral("W_SCA"),
                                QStringLiteral("TYPE_S ID_SMALLINT, ID_FACT \"INTEGER\", DATE_S DATE_1")};
    return t;
}

// The stock and packaging statements.
const WorkTableDef& StockCardTable() {
    // The DEFAULT has no effect on rows written through a fill: its INSERT names every column, and
    // SQL applies a default only to a column left out. The filling code has to supply ID_PIECE
    // itself.
    static const WorkTableDef t{QStringLiteral("W_INVENT"),
                                QStringLiteral("ID_INV ID_INTEGER, DATE_INV DATE_1, TIME_INV HOUR_1, NO_PIECE CHAR_10, "
                                               "LIBELLE CHAR_100, MT_DB DEC_15_2, MT_CR DEC_15_2, MT_SLD DEC_15_2, "
                                               "QT_INIT DEC_15_4, QT_DB DEC_15_4, QT_CR DEC_15_4, QT_SLD DEC_15_4, "
                                               "ID_PIECE ID_INTEGER DEFAULT -1")};
    return t;
}

const WorkTableDef& ExpiredLotsTable() {
    static const WorkTableDef t{QStringLiteral("W_ART_PER"),
                                QStringLiteral("ID_ART \"INTEGER\", DLC DATE_1, QTE DEC_15_4")};
    return t;
}

const WorkTableDef& PackagingMovesTable() {
    static const WorkTableDef t{QStringLiteral("W_CGN"),
                                QStringLiteral("NUM \"INTEGER\", ID_CLIENT ID_INTEGER, ID_EMB ID_INTEGER, "
                                               "DATE_EMB DATE_1, NO_FACT CHAR_300, NO_EMB CHAR_300, "
                                               "QT_R ID_INTEGER, QT_P ID_INTEGER, NOM CHAR_60")};
    return t;
}

// Till, expenses and money recaps.
const WorkTableDef& ReceiptsExpensesTable() {
    // NUM comes last here and in the two tables that follow, but second in W_SIT_TIERS; a row's
    // values have to follow the order of its own table.
    static const WorkTableDef t{QStringLiteral("W_REC_DEP"),
                                QStringLiteral("TYPE_DEP ID_SMALLINT, DATE_DEP DATE_1, LIBELLE CHAR_100, "
                                               "MONTANT DEC_15_2, NUM \"INTEGER\"")};
    return t;
}

const WorkTableDef& TillSituationTable() {
    static const WorkTableDef t{QStringLiteral("W_SIT_CAISSE"),
                                QStringLiteral("TYPE_SIT CHAR_1, DATE_SIT DATE_1, LIBELLE CHAR_40, MT_D DEC_15_2, "
                                               "MT_R DEC_15_2, MT_SLD DEC_15_2, NUM \"INTEGER\"")};
    return t;
}

const WorkTableDef& ChequeStatementTable() {
    static const WorkTableDef t{QStringLiteral("W_SIT_CHQ"),
                                QStringLiteral("TYPE_SIT CHAR_1, DATE_SIT DATE_1, LIBELLE CHAR_100, MT_D DEC_15_2, "
                                               "MT_R DEC_15_2, MT_SLD DEC_15_2, NUM \"INTEGER\"")};
    return t;
}

const WorkTableDef& PeriodicRecapTable() {
    static const WorkTableDef t{
        QStringLiteral("W_SJ"),
        QStringLiteral("ID ID_SMALLINT, DATE_SJ DATE_1, NUM \"INTEGER\", NOM CHAR_60, MONTANT DEC_15_2")};
    return t;
}

// The sales journal, the recap by customer, the article palmares, the
// purchases and sales comparison.
const WorkTableDef& SalesJournalTable() {
    static const WorkTableDef t{QStringLiteral("W_JV"),
                                QStringLiteral("DATE_JV DATE_1, NOFACT CHAR_10, CA1 DEC_15_2, CA2 DEC_15_2, "
                                               "CA3 DEC_15_2, CA4 DEC_15_2")};
    return t;
}

const WorkTableDef& CustomerSalesTable() {
    static const WorkTableDef t{QStringLiteral("W_CFD"),
                                QStringLiteral("ID_FACT ID_INTEGER, DFACT DATE_1, TYPE_FACT CHAR_1")};
    return t;
}

const WorkTableDef& ArticlePricesTable() {
    static const WorkTableDef t{QStringLiteral("W_PLM_ART"),
                                QStringLiteral("QTE DEC_15_4, P_UNIT DEC_15_2, TYPE_FACT CHAR_1")};
    return t;
}

const WorkTableDef& PurchasesSalesTable() {
    static const WorkTableDef t{QStringLiteral("W_VT_HA"),
                                QStringLiteral("CODE CHAR_1, DFACT DATE_1, NOFACT CHAR_20, TIERS CHAR_60, "
                                               "MT_HT DEC_15_2, MT_TVA DEC_15_2")};
    return t;
}

// The sales analyses' work tables.
const WorkTableDef& SalesLinesTable() {
    static const WorkTableDef t{
        QStringLiteral("W_VENTE_ART_DET"),
        QStringLiteral("ID_FACT CHAR_10, DFACT DATE_1, NOM CHAR_60, QTE DEC_15_4, PU DEC_15_2, REMISE DEC_15_2, "
                       "MONTANT DEC_15_2")};
    return t;
}

const WorkTableDef& CustomerArticleLinesTable() {
    static const WorkTableDef t{QStringLiteral("W_VENTE_ART"),
                                QStringLiteral("ID_CLIENT \"INTEGER\", NOM CHAR_60, ID_ART \"INTEGER\", "
                                               "DESIG CHAR_60, QTE DEC_15_4, P_UNIT DEC_15_2, MONTANT DEC_15_2")};
    return t;
}

const WorkTableDef& SalesMarginTable() {
    static const WorkTableDef t{QStringLiteral("W_EV_TABLE"),
                                QStringLiteral("ID_ART \"INTEGER\", ORIGINE CHAR_1, ID_USER CHAR_20, "
                                               "QTE DEC_15_4, TOT_HA DEC_15_2, TOT_VT DEC_15_2")};
    return t;
}

namespace {

// The work tables a connection's attachment is known to hold: a listing
// printed again on the same connection does not look its table up again.
// Forgotten when the attachment closes; a table dropped meanwhile is found
// missing by the fill, which then makes it (the upgrade's and the tests'
// drops).
struct KnownTables {
    int hook = 0;
    QSet<QString> names;
};
// Guards g_known. It is not recursive and the connection hook locks it too, so nothing that fires
// a connection event may be called while it is held.
std::mutex g_knownMutex;
// Keyed by the connection's address. The entry has to go when the connection is destroyed, or a
// new connection at the same address would inherit its table names.
std::map<fb::Connection*, KnownTables> g_known;

// False means only that the table is not known yet; the caller then asks the database.
bool knownToExist(fb::Connection& c, const QString& name) {
    std::lock_guard<std::mutex> lock(g_knownMutex);
    auto it = g_known.find(&c);
    return it != g_known.end() && it->second.names.contains(name);
}

// The hook is added only with the connection's first entry. When the attachment closes, the names
// are cleared but the entry stays, so a reopened connection does not get a second hook.
void rememberExisting(fb::Connection& c, const QString& name) {
    std::lock_guard<std::mutex> lock(g_knownMutex);
    auto [it, added] = g_known.try_emplace(&c);
    if (added) {
        fb::Connection* conn = &c;
        it->second.hook = c.addHook([conn](fb::Connection::HookEvent e) {
            // The end of a transaction changes nothing here: a table made by EnsureWorkTable is
            // remembered only after its creation is committed.
            if (e == fb::Connection::HookEvent::TransactionEnd) return;
            std::lock_guard<std::mutex> lock(g_knownMutex);
            auto found = g_known.find(conn);
            if (found == g_known.end()) return;
            if (e == fb::Connection::HookEvent::Destroyed)
                g_known.erase(found);
            else
                found->second.names.clear();
        });
    }
    it->second.names.insert(name);
}

void forget(fb::Connection& c, const QString& name) {
    std::lock_guard<std::mutex> lock(g_knownMutex);
    if (auto it = g_known.find(&c); it != g_known.end()) it->second.names.remove(name);
}

// A work table is missing ("Table unknown"): the statement failed at its
// preparation, before it changed anything.
bool isMissingTable(const fb::Error& e) {
    // Both tests are needed, because the engine uses -204 for other unknown or ambiguous names as
    // well.
    return e.sqlCode() == -204 && e.engineMessage().contains(QLatin1String("Table unknown"), Qt::CaseInsensitive);
}

} // namespace

// The catalogue stores unquoted names in capitals and the comparison is exact, so the name has to
// be passed in capitals, as the definitions have it.
bool WorkTableExists(fb::Connection& c, const QString& name) {
    fb::Query q(c, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T"));
    q.ParamByName(QStringLiteral("T")).AsString(name);
    q.Open();
    return !q.Eof();
}

// The commit ends whatever transaction is open on the connection, so a caller with unfinished
// writes would have them committed too. A table that already exists costs only the lookup.
void EnsureWorkTable(fb::Connection& c, const WorkTableDef& table) {
    if (WorkTableExists(c, table.name)) {
        rememberExisting(c, table.name);
        return;
    }
    try {
        fb::Query create(c, table.creation());
        create.ExecSQL();
        c.Commit();
    } catch (...) {
        // The failed transaction is ended first, so that the lookup runs in a new one. If the
        // table is there after all, the error is dropped; otherwise the original exception goes on
        // to the caller.
        if (c.InTransaction()) c.Rollback();
        // Another connection may have made it meanwhile.
        if (!WorkTableExists(c, table.name)) throw;
    }
    rememberExisting(c, table.name);
}

// The bar counts from the phase's start while m_rows keeps the fill's total: after a phase of 500
// rows, row 501 is reported as 1.
void WorkTableFill::phase(const QString& message, int expectedRows) {
    m_phaseStart = m_rows;
    if (m_progress) m_progress->phase(message, expectedRows);
}

namespace {
// 64 rows go through one call quicker than two calls of 32 (each call has its
// own cost in the engine); far more rows make a message the engine handles slower.
constexpr int kMaxBlockRows = 64;
} // namespace

// Defined here and not in the header, where fb::Query is only declared: destroying the unique_ptr
// members needs the complete type.
WorkTableFill::WorkTableFill() = default;
WorkTableFill::~WorkTableFill() = default;

bool WorkTableFill::add(std::initializer_list<QVariant> values) { return add(QVariantList(values)); }

bool WorkTableFill::add(const QVariantList& values) {
    // A short row is filled up with null values and values beyond the last column are ignored, so
    // m_pending always holds whole rows. The row during which the user stops is already queued
    // when false is returned, and is written if the stopped rows are kept.
    if (m_stopped) return false;
    for (int i = 0; i < m_columns; ++i) m_pending.push_back(i < values.size() ? values[i] : QVariant());
    ++m_pendingRows;
    // The block is prepared once a fill has rows enough to fill one; a short
    // fill inserts its rows one by one.
    if (m_blockRows == 0 && m_pendingRows >= kMaxBlockRows && !prepareBlock()) m_blockRows = 1;
    // Rows 1 to 63 only wait. The 64th has the block prepared: if 16 rows is the largest size
    // accepted, four blocks go at once and later ones every 16 rows. If no block could be
    // prepared, the 64 go singly and each later row goes at once.
    if (m_blockRows > 0 && m_pendingRows >= m_blockRows) flush();
    ++m_rows;
    return afterRow();
}

// Rows per EXECUTE BLOCK: one engine call per block instead of one per row.
// The block's parameters take the columns' own types; a table too wide for
// the engine's message limit gets smaller blocks.
bool WorkTableFill::prepareBlock() {
    // Tries 64, 32, 16, 8, 4 and 2 rows; a block of one would gain nothing over the plain INSERT.
    // For W_RECAP_TIERS the second parameter reads `P0_1 TYPE OF COLUMN W_RECAP_TIERS.NOM =
    // :P0_1`. Parameters are declared row by row and column by column, the order of m_pending,
    // which is what lets flush() bind them by index.
    for (int rows = kMaxBlockRows; rows > 1; rows /= 2) {
        QStringList params, inserts;
        for (int r = 0; r < rows; ++r) {
            QStringList values;
            for (int c = 0; c < m_columns; ++c) {
                const QString p = QStringLiteral("P%1_%2").arg(r).arg(c);
                params << p + QStringLiteral(" TYPE OF COLUMN ") + m_table + QLatin1Char('.') + m_columnNames[c] +
                        QStringLiteral(" = :") + p;
                values << QLatin1Char(':') + p;
            }
            inserts << m_insertHead + QStringLiteral("VALUES (") + values.join(QStringLiteral(", ")) +
                    QStringLiteral(");");
        }
        auto block = std::make_unique<fb::Query>(*m_conn,
                                                 QStringLiteral("EXECUTE BLOCK (") + params.join(QStringLiteral(", ")) +
                                                     QStringLiteral(") AS BEGIN ") + inserts.join(QLatin1Char(' ')) +
                                                     QStringLiteral(" END"));
        try {
            block->Prepare();
        } catch (const fb::Error&) {
            // Any database error leads to the next smaller size. If size was not the cause, every
            // attempt fails and the rows go through the plain INSERT, whose own error then reaches
            // the caller.
            continue;
        }
        m_block = std::move(block);
        m_blockRows = rows;
        return true;
    }
    return false;
}

void WorkTableFill::flush() {
    // `next` is a position among the values, not a row number. With 3 columns, blocks of 16 and 64
    // rows waiting, it goes 0, 48, 96, 144 and stops at 192; rows short of a block then go through
    // m_insert.
    int next = 0;
    if (m_block)
        for (; m_pendingRows - next / m_columns >= m_blockRows; next += m_blockRows * m_columns) {
            for (int i = 0; i < m_blockRows * m_columns; ++i)
                m_block->ParamByIndex(i).AsVariant(m_pending[std::size_t(next + i)]);
            m_block->ExecSQL();
        }
    for (; next < int(m_pending.size()); next += m_columns) {
        for (int i = 0; i < m_columns; ++i) m_insert->ParamByIndex(i).AsVariant(m_pending[std::size_t(next + i)]);
        m_insert->ExecSQL();
    }
    // Reached only when every statement succeeded; after an error the whole fill is rolled back,
    // so the values left here are not sent again.
    m_pending.clear();
    m_pendingRows = 0;
}

bool WorkTableFill::insertSelect(const QString& select, const std::function<void(fb::Query&)>& bind, qint64* inserted) {
    // Set before the stop test, so a caller that adds up the counts reads 0 from a call that did
    // nothing.
    if (inserted) *inserted = 0;
    if (m_stopped) return false;
    flush(); // the rows added before go first
    fb::Query* q = nullptr;
    // Statements are found again by their exact text. Values that change belong in `bind`, which
    // runs at each call; written into the text, they would leave one more prepared statement open
    // until the fill ends.
    for (auto& [text, prepared] : m_selects)
        if (text == select) q = prepared.get();
    if (!q) {
        auto made = std::make_unique<fb::Query>(*m_conn, m_insertHead + select);
        made->Prepare();
        q = made.get();
        m_selects.emplace_back(select, std::move(made));
    }
    if (bind) bind(*q);
    const qint64 n = q->ExecSQL();
    if (inserted) *inserted = n;
    m_rows += int(n);
    return afterRow(true);
}

// Progress, messages and Escape between rows, and after each statement
// that inserts many rows at once.
bool WorkTableFill::afterRow(bool pumpNow) {
    // The stop is final: nothing resets m_stopped during a fill, and add() and insertSelect()
    // refuse from then on.
    if (!m_progress || m_progress->step(m_rows - m_phaseStart, pumpNow)) return true;
    m_stopped = true;
    return false;
}

FillEnd FillWorkTable(fb::Connection& c, const WorkTableDef& table, const FillOptions& options,
                      const std::function<void(WorkTableFill&)>& produce) {
    // Declared before `fill`, which keeps a pointer to it, so it outlives it. The window also
    // covers the lookup and creation of the table.
    ListingProgress progress(options.message, options.expectedRows, options.cancellable, options.quiet, options.parent);
    if (!knownToExist(c, table.name)) EnsureWorkTable(c, table);

    WorkTableFill fill;
    fill.m_progress = &progress;
    fill.m_options = &options;
    const QStringList names = table.columnNames();
    fill.m_columns = int(names.size());
    QStringList params;
    for (int i = 0; i < names.size(); ++i) params << QStringLiteral(":P%1").arg(i);
    fill.m_conn = &c;
    fill.m_table = table.name;
    fill.m_columnNames = names;
    // For W_RECAP_TIERS this gives `INSERT INTO W_RECAP_TIERS (ID_TIERS, NOM, MT_SLD) `, with the
    // final space, to which VALUES or a SELECT is appended.
    fill.m_insertHead = QStringLiteral("INSERT INTO ") + table.name + QStringLiteral(" (") +
        names.join(QStringLiteral(", ")) + QStringLiteral(") ");
    try {
        // The rows of the connection's previous fill are still there, as commits keep them.
        // Deleting them in the same transaction as the inserts means a rollback brings them back.
        fb::Query empty(c, QStringLiteral("DELETE FROM ") + table.name);
        try {
            empty.ExecSQL();
        } catch (const fb::Error& e) {
            if (!isMissingTable(e)) throw;
            // The name has to be forgotten before the table is made again, or a failed creation
            // would leave it listed as present. The commit made by the creation is harmless at
            // this point, since nothing has been written yet.
            forget(c, table.name);
            EnsureWorkTable(c, table);
            empty.ExecSQL();
        }
        fb::Query insert(
            c, fill.m_insertHead + QStringLiteral("VALUES (") + params.join(QStringLiteral(", ")) + QLatin1Char(')'));
        // Prepared by its first row: a fill made of one INSERT ... SELECT never uses it.
        fill.m_insert = &insert;
        // An exception thrown by the caller's function also ends in the rollback below.
        produce(fill);
        // A stop that keeps the rows keeps every row added up to it.
        if (!fill.stopped() || options.keepWhenStopped) fill.flush();
        // `insert` is local to this block, so the pointer must not outlive it. The fill's other
        // statements are released before the transaction ends.
        fill.m_insert = nullptr;
        fill.m_block.reset();
        fill.m_selects.clear();
        // Only a stop without keepWhenStopped rolls back, and the table then holds the rows it had
        // before the fill.
        if (fill.stopped() && !options.keepWhenStopped)
            c.Rollback();
        else
            c.Commit();
    } catch (...) {
        fill.m_insert = nullptr;
        fill.m_block.reset();
        fill.m_selects.clear();
        if (c.InTransaction()) c.Rollback();
        throw;
    }
    // Comes after the commit or rollback, so the transaction is not held open while the closing
    // text is shown.
    progress.finish(options.doneText, options.donePauseMs);
    // Stopped is returned even when the rows were kept and committed; it tells the caller that the
    // listing is partial.
    return fill.stopped() ? FillEnd::Stopped : FillEnd::Done;
}
