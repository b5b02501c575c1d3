/*
 * Lists purchase documents with their totals, either from a statement built here on the criteria
 * or from one that a document list hands over through SetCallerQuery. Table names are matched
 * against a fixed set of pairs, by Check to report an unknown one and by Open to take the spelling
 * used in the SQL. The query for the article lines is created by Shape and given its SQL by Open,
 * so Shape has to run before Open when WithDetail is set. Each document then binds its own ID_FACT
 * to that query as it prints.
 */
#include "reports/URptListHa.h"
#include "reports/CatalogueReport.h"

#include <array>
#include <stdexcept>

#include "core/CreditNoteTables.h"
#include "core/RightLevels.h"
#include "core/WorkingContext.h"
#include "documents/DocModel.h"
#include "money/DocTotalSql.h"
#include "printing/QueryRows.h"
#include "reports/SalesFigures.h"
#include "reports/URptListHaDet.h"
#include "salesdocs/UDocList.h"

namespace {

// The purchase header tables a listing reads, each with its line table.
struct PurchaseTables {
    const char* header;
    const char* lines;
};
// The closed list that Check and Open both match against. The two names of an entry belong
// together: a header table is accepted only with the line table beside it.
constexpr std::array<PurchaseTables, 2> kPurchaseTables{{
    {"FENT_H", "FDET_H"}, // purchase invoices and their credit notes
    {"FENT_AF_FR", "FDET_AF_FR"}, // supplier financial credit notes
}};

// The program's own spelling of a known table (the statements take it from
// here, never from the field), or null.
const PurchaseTables* purchaseTablesOf(const QString& table, bool header) {
    // Trimmed and upper-cased first, so " fent_h " finds FENT_H. The pointer returned leads into
    // the constant array and stays valid for the whole run.
    const QString t = table.trimmed().toUpper();
    for (const PurchaseTables& p : kPurchaseTables)
        if (t == QLatin1String(header ? p.header : p.lines)) return &p;
    return nullptr;
}

// Either name is enough, header or lines, so Prepare calls EnsureTables even when only one of the
// two fields points to the credit notes.
bool isSupplierCreditNoteTable(const QString& table) {
    const CreditNoteTables t = CreditNoteTablesOf(CreditNoteSide::Supplier);
    const QString u = table.trimmed().toUpper();
    return u == t.header || u == t.lines;
}

} // namespace

// The strings are the names under which the catalogue entry at the end fills these fields; a name
// changed here has to change there too.
TfrmRptListHa::TfrmRptListHa(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bind(QStringLiteral("HeaderTable"), &HeaderTable, Text::Upper);
    bind(QStringLiteral("DetailTable"), &DetailTable, Text::Upper);
    TakesPeriod(&DateD, &DateF);
    // The supplier as the catalogue gives it: a number, or nothing for all.
    bindIdOrAll(QStringLiteral("IdFour"), &IdFour);
    bind(QStringLiteral("PaymentMode"), &PaymentMode);
    TakesPeriodCaption(&PeriodText);
    bindFlag(QStringLiteral("WithDetail"), &WithDetail);
}

TfrmRptListHa::~TfrmRptListHa() = default;

// Keeps its own copy of the request's SQL and values for Open. HeaderTable is emptied so that
// Check skips the pairing of header and lines, and m_caller is what stops Open from taking the
// empty name for an empty listing. IdFour and PaymentMode keep their values but have no effect on
// the caller's rows.
void TfrmRptListHa::SetCallerQuery(const DocListingRequest& request) {
    m_caller = true;
    m_callerSql = request.sql;
    // Emptied first, so that a second call does not leave names of the earlier request to be bound
    // to a statement that lacks them.
    m_callerBinds.clear();
    for (const auto& term : request.terms)
        for (const auto& b : term.binds) m_callerBinds.push_back(b);
    HeaderTable.clear();
    // Still subject to Check: a name that is not empty must be a known line table, even though no
    // detail prints in this mode.
    DetailTable = request.detailTable;
    DateD = request.dateD;
    DateF = request.dateF;
    PeriodText = request.periodText;
    WithDetail = false;
}

bool TfrmRptListHa::KnownHeaderTable(const QString& table) { return purchaseTablesOf(table, true) != nullptr; }

bool TfrmRptListHa::KnownDetailTable(const QString& table) { return purchaseTablesOf(table, false) != nullptr; }

// The first failure decides the message. The header must be known, then a detail table that is
// given must be the header's own, so FENT_H with FDET_AF_FR is refused although each name is known
// by itself.
QString TfrmRptListHa::Check() const {
    const QString unknown = QStringLiteral("Table inconnue : ");
    if (!HeaderTable.trimmed().isEmpty()) {
        const PurchaseTables* p = purchaseTablesOf(HeaderTable, true);
        if (!p) return unknown + HeaderTable.trimmed();
        // A header table reads its own lines only.
        if (!DetailTable.trimmed().isEmpty() && DetailTable.trimmed().toUpper() != QLatin1String(p->lines))
            return unknown + DetailTable.trimmed();
    }
    // Also covers the caller's rows, where the header is empty and the block above is skipped.
    // With WithDetail set, an empty detail table is refused as well, since no entry matches an
    // empty name.
    if ((WithDetail || !DetailTable.trimmed().isEmpty()) && !KnownDetailTable(DetailTable))
        return unknown + DetailTable.trimmed();
    return TRptListing::Check();
}

void TfrmRptListHa::Prepare() {
    // Dossiers made before the financial credit notes lack their tables.
    if (isSupplierCreditNoteTable(HeaderTable) || isSupplierCreditNoteTable(DetailTable))
        EnsureTables(Connection(), CreditNoteSide::Supplier);
}

void TfrmRptListHa::Open(QueryRows& rows) {
    fb::Query& q = rows.query();
    if (m_caller) {
        // The list's own statement, built by the list from fixed fragments;
        // its values are bound as the list binds them.
        q.SetSQL(m_callerSql);
        for (const auto& [name, value] : m_callerBinds) q.ParamByName(name).AsVariant(value);
    } else if (HeaderTable.trimmed().isEmpty()) {
        // RDB$DATABASE is Firebird's one-row system table. The false condition gives a statement
        // that opens normally and returns no document.
        q.SetSQL(QStringLiteral("SELECT 0 AS ID_FACT FROM RDB$DATABASE WHERE 1 = 0"));
    } else {
        // Looked up again here, so that Open does not depend on an earlier Check and the name put
        // into the SQL comes from the constant array.
        const PurchaseTables* p = purchaseTablesOf(HeaderTable, true);
        if (!p) throw std::runtime_error(Check().toStdString());
        const QString header = QLatin1String(p->header);
        QString sql = QStringLiteral(
                          "SELECT A.ID_FACT, A.NOFACT, A.DFACT, A.MTHT, A.MTTVA, A.MTTMB, A.MTREMISE, A.MT_TH, "
                          "%1 AS TOT, A.MP, B.NOM FROM %2 A LEFT JOIN FFR B ON A.ID_FOUR = B.ID_FOUR "
                          "WHERE A.DFACT >= :DATE_D AND A.DFACT <= :DATE_F")
                          .arg(DocTotalSqlOf(header, QStringLiteral("A")), header);
        if (IdFour != -1) sql += QStringLiteral(" AND A.ID_FOUR = :ID_FOUR");
        // Three cases: -1 adds nothing, a mode above 4 tests the sign of MTHT, the others compare
        // MP. Mode 2 adds A.MP = :MP and binds 2 below; mode 5 adds A.MTHT < 0 and has no :MP to
        // bind, which is why the test at the binding repeats both limits.
        if (PaymentMode > 4)
            sql += QStringLiteral(" AND A.MTHT < 0"); // the credit notes
        else if (PaymentMode != -1)
            sql += QStringLiteral(" AND A.MP = :MP");
        sql += QStringLiteral(" ORDER BY A.NOFACT, A.DFACT, A.ID_FACT");
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
        q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
        if (IdFour != -1) q.ParamByName(QStringLiteral("ID_FOUR")).AsInteger(IdFour);
        if (PaymentMode != -1 && PaymentMode <= 4) q.ParamByName(QStringLiteral("MP")).AsInteger(PaymentMode);
    }
    // Null unless Shape has created it for the detail. The SQL is set once for the whole output,
    // and only the parameters change from document to document.
    if (m_lines) {
        const PurchaseTables* p = purchaseTablesOf(DetailTable, false);
        if (!p) throw std::runtime_error(Check().toStdString());
        // Article lines only: text, sub-total and blank lines stay out.
        m_lines->query().SetSQL(
            QStringLiteral("SELECT A.ID_ART, B.DESIG, A.QTE, A.P_UNIT, A.REMISE, A.TVA, A.NUM FROM %1 A "
                           "LEFT JOIN FART B ON A.ID_ART = B.ID_ART WHERE A.ID_FACT = :ID_FACT AND A.CTL = :CTL "
                           "ORDER BY A.NUM, A.ID_ART")
                .arg(QLatin1String(p->lines)));
    }
}

ListingShape TfrmRptListHa::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Listing des Achats");
    s.caption = PeriodCaption();
    // The supplier column fills the middle: from 185, with a width of w - 335, it ends at w - 150,
    // where the total starts.
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("NOFACT"), .title = QStringLiteral("No Facture"), .x = 0, .width = 90},
        {.field = QStringLiteral("DFACT"),
         .title = QStringLiteral("Date "),
         .x = 90,
         .width = 90,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("NOM"),
         .title = QStringLiteral("Fournisseur"),
         .x = 185,
         .width = w - 335,
         .wrap = true},
        {.field = QStringLiteral("TOT"),
         .title = QStringLiteral("Total TTC"),
         .x = w - 150,
         .width = 150,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false},
    };
    s.skippedRowsTakeNumber = false;
    if (WithDetail) {
        // With the lines, each document's line stands out in bold and a gap
        // closes its lines.
        s.boldRow = [] { return true; };
        s.gapAfter = 8;
        // Kept as a member because the functions below hold a plain pointer to it and run while
        // the listing prints. A further call of Shape reuses the same object, so pointers given
        // out before stay good.
        if (!m_lines) m_lines = std::make_unique<QueryRows>(Connection());
        QueryRows* lines = m_lines.get();
        // The value function keeps field as a bare pointer, so pass string literals, which live as
        // long as the program.
        auto money = [lines](const char* field) {
            return ListingColumn{.format = ColumnFormat::Money, .blankZero = false, .value = [lines, field] {
                                     return QVariant::fromValue(lines->money(QLatin1String(field)));
                                 }};
        };
        auto quantity = [&money](const char* field) {
            ListingColumn c = money(field);
            c.format = ColumnFormat::Quantity;
            return c;
        };
        // Takes the column by value and returns the placed copy. The columns must meet: QTE at w -
        // 470 with a width of 80 ends at w - 390, where P_UNIT starts.
        auto at = [](ListingColumn c, const char* field, double x, double width) {
            c.field = QLatin1String(field);
            c.x = x;
            c.width = width;
            return c;
        };
        // Only the money format is wanted from this column; its value function is replaced just
        // below, so the quantity is not what prints.
        ListingColumn total = money("QTE");
        // The line's amount after its discount, before its VAT, as the
        // purchase counts it.
        total.value = [lines] {
            return QVariant::fromValue(
                PurchaseLineAmount(lines->money("QTE"), lines->money("P_UNIT"), lines->money("REMISE")));
        };
        s.subDetail = ListingSubDetail{
            .rows = lines,
            .open =
                [this] {
                    // Rows() stands on the document being printed, and its ID_FACT ties the lines
                    // query to it.
                    m_lines->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(Rows().integer("ID_FACT"));
                    m_lines->query().ParamByName(QStringLiteral("CTL")).AsString(ctlArticle);
                },
            .columns =
                {
                    {.field = QStringLiteral("NUM"), .x = 20, .width = 40, .align = Qt::AlignRight | Qt::AlignVCenter},
                    {.field = QStringLiteral("DESIG"), .x = 66, .width = w - 536, .wrap = true},
                    at(quantity("QTE"), "QTE", w - 470, 80),
                    at(money("P_UNIT"), "P_UNIT", w - 390, 90),
                    at(money("REMISE"), "REMISE", w - 300, 60),
                    at(money("TVA"), "TVA", w - 240, 60),
                    at(total, "TOTAL", w - 150, 150),
                },
        };
    }
    return s;
}

// Each header table gets a function that builds a listing for one request, runs it and drops it on
// return.
void RegisterListHa() {
    // The purchase list and the supplier credit-note list print their own
    // rows; the purchase list's paper is the catalogue's purchase listing.
    const auto printer = [](const char* report) -> DocListingPrinter {
        return [report](QWidget* parent, const DocListingRequest& request) {
            // The code names the right to check before anything is built; with null, as for
            // FENT_AF_FR, this step is left out.
            if (report) CheckReportRight(QLatin1String(report));
            TfrmRptListHa rpt;
            rpt.SetCallerQuery(request);
            RunListing(rpt, parent);
        };
    };
    SetDocListingPrinter(QStringLiteral("FENT_H"), printer("RPT_LIST_HA"));
    SetDocListingPrinter(QStringLiteral("FENT_AF_FR"), printer(nullptr));
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> ListHaCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // IdFour is given empty, which bindIdOrAll takes as every supplier. The header and line tables
    // are fixed to a matching pair, as Check demands.
    r.push_back({.number = 16,
                 .rows = {{.id = 34,
                           .code = "RPT_LIST_HA",
                           .title = "Listing des Achats",
                           .group = 4,
                           .order = 680,
                           .page = 3,
                           .paper = 1,
                           .period = 1}},
                 .variants = {one(listingOf<TfrmRptListHa>("TfrmRptListHa"),
                                  Fields{fixed("Title", "Listing des Achats"), fixed("HeaderTable", "FENT_H"),
                                         fixed("DetailTable", "FDET_H")} +
                                      periodA() +
                                      Fields{fixed("IdFour", ""), give("PaymentMode", payModeFilter),
                                             give("PeriodText", periodText), give("WithDetail", withDetail)})}});
    return r;
}
