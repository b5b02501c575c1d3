#pragma once
// The listings' work tables: global temporary tables of the schema (rows kept
// per connection until it ends), named "W_" and the listing's prefix, and the
// one routine that fills them.
//
//   FillOptions o;
//   o.message = QStringLiteral("Versements, patientez ...");
//   o.expectedRows = n;
//   o.cancellable = true;
//   FillWorkTable(conn, StatementTable(), o, [&](WorkTableFill& fill) {
//       for (...) if (!fill.add({id, num, date, ...})) return;   // false: the user stopped
//   });
//
// A fill whose rows SQL can compute hands the table a SELECT instead, which
// the engine inserts in one statement ("INSERT INTO <table> (<columns>)
// <select>"); the user may stop between two such statements:
//
//   fill.insertSelect(QStringLiteral("SELECT ... WHERE D BETWEEN :D1 AND :D2"),
//                     [&](fb::Query& q) { q.Bind({{"D1", d1}, {"D2", d2}}); });
//
// The routine checks the table (created from its definition here when an older
// dossier lacks it), empties it and inserts the added rows through prepared
// statements, several rows per execution (an EXECUTE BLOCK of bound
// parameters), with the information window, its progress bar, Escape and the question
// "Voulez-vous vraiment arrêter le traitement ?". The fill is one writing step
// of its own: it commits at its end, and a failure rolls everything back.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class QWidget;
class ListingProgress;
namespace fb {
class Connection;
class Query;
} // namespace fb

struct WorkTableDef {
    QString name; // "W_" + the listing's prefix
    QString columns; // the column definitions, with the schema's domains
    QStringList columnNames() const;
    // "CREATE GLOBAL TEMPORARY TABLE <name> (<columns>) ON COMMIT PRESERVE ROWS"
    QString creation() const;
};

// Statements of account and the loan situation.
const WorkTableDef& StatementTable(); // W_SIT_TIERS
// The loan recap.
const WorkTableDef& LoanRecapTable(); // W_RECAP_TIERS
// Amounts that sort customers or suppliers (in place of FCL.MT_DIVERS and
// FFR.MT_DIVERS, which are no longer written): a listing fills it and joins it
// in its query, "LEFT JOIN W_PARTY_AMOUNT W ON W.ID_PARTY = FCL.ID_CLIENT".
const WorkTableDef& PartyAmountTable(); // W_PARTY_AMOUNT
// The stock and packaging statements: the stock card, the expired batches and
// the detailed packaging movements.
const WorkTableDef& StockCardTable(); // W_INVENT
const WorkTableDef& ExpiredLotsTable(); // W_ART_PER
const WorkTableDef& PackagingMovesTable(); // W_CGN

// The profit listings (cost of goods sold).
// The sales-invoice profit listings: one row per printed line.
const WorkTableDef& ProfitLineTable(); // W_BEN_LINE
// The till's FIFO profit, one row per ticket.
const WorkTableDef& TillProfitTable(); // W_BEN
// The till profit's ticket lines sold below their cost, by ticket.
const WorkTableDef& BelowCostTable(); // W_MARGE_NEG
// Sales by customer and article at average cost: the invoices of the period.
const WorkTableDef& SalesByCustomerTable(); // W_SCA
// Till, expenses and money recaps (NUM: the order of writing within a date).
const WorkTableDef& ReceiptsExpensesTable(); // W_REC_DEP: the receipts and expenses comparison
const WorkTableDef& TillSituationTable(); // W_SIT_CAISSE
const WorkTableDef& ChequeStatementTable(); // W_SIT_CHQ
const WorkTableDef& PeriodicRecapTable(); // W_SJ: the periodic recaps of sales and of suppliers

// The sales listings: the journal by VAT rate, the recap by customer, the
// article palmares and the purchases and sales comparison.
const WorkTableDef& SalesJournalTable(); // W_JV
const WorkTableDef& CustomerSalesTable(); // W_CFD
const WorkTableDef& ArticlePricesTable(); // W_PLM_ART
const WorkTableDef& PurchasesSalesTable(); // W_VT_HA

// The sales analyses: the sale lines of an article, the customers' article
// lines by family, and the sales-with-margin window's rows.
const WorkTableDef& SalesLinesTable(); // W_VENTE_ART_DET
const WorkTableDef& CustomerArticleLinesTable(); // W_VENTE_ART
const WorkTableDef& SalesMarginTable(); // W_EV_TABLE

struct FillOptions {
    QString message; // the information window's text
    int expectedRows = 0; // the progress bar's end (0: no bar)
    bool cancellable = false; // Escape asks whether to stop
    // Stopped by the user: true keeps the rows inserted so far (the listing
    // prints what was read), false rolls them back.
    bool keepWhenStopped = false;
    QString doneText = QStringLiteral("Calculs terminés.");
    int donePauseMs = 1000; // how long doneText stays
    bool quiet = false; // no window, no question (command line)
    QWidget* parent = nullptr;
};

enum class FillEnd { Done, Stopped };

// The rows handed to the table, one add() per row in the table's column order.
class WorkTableFill {
public:
    // Inserts one row; false once the user chose to stop (add nothing more).
    bool add(std::initializer_list<QVariant> values);
    bool add(const QVariantList& values);
    // Inserts the rows of `select`, whose columns are the table's in order;
    // `bind` sets its parameters. The statement is prepared once per text and
    // fill. Returns the rows inserted in `inserted` and false once the user
    // chose to stop (insert nothing more).
    bool insertSelect(const QString& select, const std::function<void(fb::Query&)>& bind = {},
                      qint64* inserted = nullptr);
    int rows() const { return m_rows; }
    bool stopped() const { return m_stopped; }
    // A fill that reads several sources: the information window's text and
    // the progress bar's end for the next one (the bar starts again at 0).
    void phase(const QString& message, int expectedRows);

private:
    friend FillEnd FillWorkTable(fb::Connection&, const WorkTableDef&, const FillOptions&,
                                 const std::function<void(WorkTableFill&)>&);
    WorkTableFill();
    ~WorkTableFill();
    bool afterRow(bool pumpNow = false);
    // Writes the rows added and not yet sent.
    void flush();
    bool prepareBlock();
    fb::Query* m_insert = nullptr;
    fb::Connection* m_conn = nullptr;
    QString m_table;
    QStringList m_columnNames;
    QString m_insertHead; // "INSERT INTO <table> (<columns>) "
    // Rows added wait here and go in blocks of m_blockRows rows through one
    // statement; fewer at the end go one by one.
    std::unique_ptr<fb::Query> m_block;
    int m_blockRows = 0; // 0: not prepared yet; 1: no block, one row per INSERT
    std::vector<QVariant> m_pending;
    int m_pendingRows = 0;
    std::vector<std::pair<QString, std::unique_ptr<fb::Query>>> m_selects;
    ListingProgress* m_progress = nullptr;
    const FillOptions* m_options = nullptr;
    int m_rows = 0;
    int m_phaseStart = 0; // rows added before the current phase
    int m_columns = 0;
    bool m_stopped = false;
};

// Fills the table on the connection; database errors are passed on after the
// rollback, with the window gone and the cursor restored.
FillEnd FillWorkTable(fb::Connection& c, const WorkTableDef& table, const FillOptions& options,
                      const std::function<void(WorkTableFill&)>& produce);

// Whether the table exists (rdb$relations), and its creation when missing;
// commits the creation.
bool WorkTableExists(fb::Connection& c, const QString& name);
void EnsureWorkTable(fb::Connection& c, const WorkTableDef& table);
