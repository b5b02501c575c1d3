/*
 * Works in two passes: Prepare copies the id, date and a type letter of the period's documents
 * into W_CFD, and Open joins those rows back to FENT or FENT_CS for their amounts. The letter, 'V'
 * for an invoice or 'C' for a ticket, then decides how the current row is read, through isTicket.
 * Pre-tax amount and taxes are worked out from that row when a cell asks for them and are not
 * stored. With detail, Prepare has to run before Shape, because Shape passes on a raw pointer to
 * the m_lines that Prepare creates; openLines then aims that row set at the current document.
 */
#include "reports/URptCFD.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "documents/SalesLine.h"
#include "fb/Query.h"
#include "printing/QueryRows.h"
#include "reports/SalesFigures.h"
#include "reports/WorkTable.h"

namespace customer_sales {

// Runs a statement that must name :DATE_D and :DATE_F and returns the first column of its first
// row. bindParty is called before the query opens, so it can set the customer parameter when the
// statement has one.
qint64 countOf(fb::Connection& c, const QString& sql, const QDate& from, const QDate& to,
               const std::function<void(fb::Query&)>& bindParty) {
    fb::Query q(c, sql);
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(from);
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(to);
    bindParty(q);
    q.Open();
    return q.FieldByIndex(0).AsInteger();
}

} // namespace customer_sales

// The bound names are the ones CfdCatalogue passes to give(), so renaming one here means renaming
// it there too. The bindings hold addresses of members, which therefore have to stay in place as
// long as the object lives.
TfrmRptCFD::TfrmRptCFD(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    TakesPeriod(&DateD, &DateF);
    bindInteger(QStringLiteral("IdClient"), &IdClient);
    bind(QStringLiteral("ClientName"), &ClientName, Text::Trimmed);
    bindFlag(QStringLiteral("WithDetail"), &WithDetail);
}

// Defined here because destroying m_lines needs the complete QueryRows type, which this file
// includes.
TfrmRptCFD::~TfrmRptCFD() = default;

// Counts the documents first, for the progress figures, then fills W_CFD with the same WHERE texts
// and the same binders, so the counts and the inserted rows follow one selection.
void TfrmRptCFD::Prepare() {
    using customer_sales::countOf;
    fb::Connection& c = Connection();
    const QDate from = FirstDay(), to = LastDay();
    // With -1 neither WHERE text names :ID_CLIENT, so the two party binders below must leave that
    // parameter alone.
    const bool one = IdClient != -1;
    // FENT_CS.ID_CLIENT is a text column: the customer is compared as text.
    const QString invoiceWhere = one
        ? QStringLiteral(" WHERE ID_CLIENT = :ID_CLIENT AND DFACT BETWEEN :DATE_D AND :DATE_F")
        : QStringLiteral(" WHERE DFACT BETWEEN :DATE_D AND :DATE_F");
    // TRIM removes the spaces around the stored text, so '12 ' matches customer 12. The comparison
    // stays textual: '012' would not match.
    const QString ticketWhere = one
        ? QStringLiteral(" WHERE TRIM(ID_CLIENT) = :ID_CLIENT AND DFACT BETWEEN :DATE_D AND :DATE_F")
        : QStringLiteral(" WHERE DFACT BETWEEN :DATE_D AND :DATE_F");
    auto invoiceParty = [&](fb::Query& q) {
        if (one) q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(IdClient);
    };
    // The number is bound as its decimal text, with no padding, to match the trimmed column; the
    // invoices' binder passes the integer itself.
    auto ticketParty = [&](fb::Query& q) {
        if (one) q.ParamByName(QStringLiteral("ID_CLIENT")).AsString(QString::number(IdClient));
    };

    FillOptions o;
    o.message = QStringLiteral("Ventes, patientez ...");
    // Covers the invoices alone; the tickets are counted apart and their figure goes to the second
    // phase.
    o.expectedRows =
        int(countOf(c, QStringLiteral("SELECT COUNT(*) FROM FENT") + invoiceWhere, from, to, invoiceParty));
    o.doneText = QStringLiteral("Traitements terminés.");
    o.quiet = Unattended;
    const int tickets =
        int(countOf(c, QStringLiteral("SELECT COUNT(*) FROM FENT_CS") + ticketWhere, from, to, ticketParty));
    // The documents inserted by the engine, one statement per table.
    auto bindPeriod = [&](fb::Query& q) {
        q.ParamByName(QStringLiteral("DATE_D")).AsDate(from);
        q.ParamByName(QStringLiteral("DATE_F")).AsDate(to);
    };
    // Both inserts bind the period and then the customer, since a statement cannot run with a
    // parameter left unset.
    FillWorkTable(c, CustomerSalesTable(), o, [&](WorkTableFill& fill) {
        // The constant letter is stored because an ID_FACT alone does not tell which of the two
        // tables it came from. Open's joins and isTicket compare against these same letters.
        fill.insertSelect(QStringLiteral("SELECT ID_FACT, DFACT, 'V' FROM FENT") + invoiceWhere, [&](fb::Query& q) {
            bindPeriod(q);
            invoiceParty(q);
        });
        fill.phase(QStringLiteral("Ventes Caisse, patientez ..."), tickets);
        fill.insertSelect(QStringLiteral("SELECT ID_FACT, DFACT, 'C' FROM FENT_CS") + ticketWhere, [&](fb::Query& q) {
            bindPeriod(q);
            ticketParty(q);
        });
    });
    // Replaces and frees the row set of an earlier run, so a ListingShape built before this call
    // must not be used after it.
    m_lines = std::make_unique<QueryRows>(c);
}

// The type letter is part of the join conditions, so a ticket's row has null invoice columns and
// an invoice's row null ticket columns, even where both tables hold the same ID_FACT. TYPE_FACT
// sorts descending because 'V' comes after 'C'. NOFACT is null for tickets, which leaves
// W.ID_FACT, the number they print, to order them. The VAT subquery is limited to the tickets
// already in W_CFD, so it depends on Prepare having filled the table.
void TfrmRptCFD::Open(QueryRows& rows) {
    // Each row reads its document from its own table; one day's invoices come
    // before its tickets, each by number.
    rows.query().SetSQL(
        QStringLiteral("SELECT W.ID_FACT, W.DFACT, W.TYPE_FACT, F.NOFACT, F.MTHT, F.MTREMISE, F.MTTVA, F.MTTMB, "
                       "C.MT_CHQ, C.MT_ESP, C.MT_REM, V.TVA AS TICKET_TVA "
                       "FROM W_CFD W LEFT JOIN FENT F ON W.TYPE_FACT = 'V' AND F.ID_FACT = W.ID_FACT "
                       "LEFT JOIN FENT_CS C ON W.TYPE_FACT = 'C' AND C.ID_FACT = W.ID_FACT "
                       "LEFT JOIN (%1) V ON W.TYPE_FACT = 'C' AND V.ID_FACT = W.ID_FACT "
                       "ORDER BY W.DFACT, W.TYPE_FACT DESC, F.NOFACT, W.ID_FACT")
            .arg(TicketVatsSql(QStringLiteral("T.ID_FACT IN (SELECT ID_FACT FROM W_CFD WHERE TYPE_FACT = 'C')"))));
}

// Answers for the row the main query stands on, so the result changes as the listing advances. A
// letter other than 'C' is treated as an invoice.
bool TfrmRptCFD::isTicket() const { return Rows().str(QStringLiteral("TYPE_FACT")) == QLatin1String("C"); }

// A ticket counts for what was paid, its taxes the VAT in it as the sales
// journal takes it; an invoice for its amount net of the header discount, its
// taxes being VAT and stamp duty.
Money TfrmRptCFD::amountHT() const {
    const QueryRows& r = Rows();
    // Taxes are taken out here so that adding them back gives what was paid: MT_CHQ 500, MT_ESP
    // 700, MT_REM 50 and VAT 150 give 1000 pre-tax, and 1150 in the total column.
    if (isTicket())
        return r.money(QStringLiteral("MT_CHQ")) + r.money(QStringLiteral("MT_ESP")) -
            r.money(QStringLiteral("MT_REM")) - taxes();
    return r.money(QStringLiteral("MTHT")) - r.money(QStringLiteral("MTREMISE"));
}

// For a ticket, amountHT subtracts this value, so a change here shifts the ticket's pre-tax amount
// the other way and leaves its total as it was. For an invoice the total moves with it.
Money TfrmRptCFD::taxes() const {
    if (isTicket()) return Rows().money(QStringLiteral("TICKET_TVA"));
    return Rows().money(QStringLiteral("MTTVA")) + Rows().money(QStringLiteral("MTTMB"));
}

// Sets the statement and its parameters for the current document without opening the query. Both
// statements return the same column names, which lets one set of detail columns serve tickets and
// invoices.
void TfrmRptCFD::openLines() {
    fb::Query& q = m_lines->query();
    if (isTicket()) {
        // A ticket's lines pre-tax, as the invoices' print: the ticket's
        // rule (tax-inclusive prices, no discount) at the line's rate.
        const QString rate = QStringLiteral("COALESCE(B.TVA, C.TVA)");
        // REMISE is a typed null so that the column exists and prints blank. The rate used in the
        // calculation falls back to the article's when the line has none, while the TVA column
        // returned is the line's own, so that cell can be blank beside a computed price.
        q.SetSQL(QStringLiteral("SELECT B.NUM, C.DESIG, B.QTE, %1 AS P_UNIT, CAST(NULL AS DECIMAL(15, 2)) AS REMISE, "
                                "B.TVA, %2 AS TOTAL FROM FDET_CS B LEFT JOIN FART C ON C.ID_ART = B.ID_ART "
                                "WHERE B.ID_FACT = :ID_FACT ORDER BY B.NUM")
                     .arg(PreTaxUnitPriceSql(QStringLiteral("B"), QStringLiteral("TRUE"), rate),
                          sales_line_sql::TicketHt(QStringLiteral("B"), rate)));
    } else {
        // The header is joined because the price and total expressions take its alias H as well as
        // the line's.
        q.SetSQL(
            // a counter sale's lines pre-tax, under its pre-tax header
            QStringLiteral("SELECT B.NUM, C.DESIG, B.QTE, %1 AS P_UNIT, B.REMISE, B.TVA, %2 AS TOTAL "
                           "FROM FDET B LEFT JOIN FART C ON C.ID_ART = B.ID_ART "
                           "LEFT JOIN FENT H ON H.ID_FACT = B.ID_FACT "
                           "WHERE B.ID_FACT = :ID_FACT AND B.CTL = :CTL ORDER BY B.NUM, B.ID_ART")
                .arg(InvoicePreTaxUnitPriceSql(QStringLiteral("B"), QStringLiteral("H")),
                     sales_line_sql::Ht(QStringLiteral("B"), QStringLiteral("H"))));
        // Bound inside this branch because the ticket statement has no :CTL.
        q.ParamByName(QStringLiteral("CTL")).AsString(QStringLiteral("1"));
    }
    // Bound after the branch because both statements name :ID_FACT.
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(Rows().integer(QStringLiteral("ID_FACT")));
}

ListingShape TfrmRptCFD::Shape() {
    ListingShape s;
    s.title = QStringLiteral("ETAT DES VENTES PAR CLIENT");
    s.caption = PeriodCaption();
    s.subtitle = QStringLiteral("Client : ") + QString::number(IdClient) + QStringLiteral(" - ") + ClientName;
    // The amount columns are placed back from the right edge: with w = 700 they start at 310, 440
    // and 560, and the last ends at 700. Changing a width means moving the columns before it.
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("N°"),
         .x = 0,
         .width = 40,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("DFACT"),
         .title = QStringLiteral("Date Facture"),
         .x = 40,
         .width = 90,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("NOFACT"),
         .title = QStringLiteral("No Facture"),
         .x = 130,
         .width = 90,
         .value =
             [this] {
                 // NOFACT comes from FENT and is null on a ticket's row, so the ticket shows its
                 // ID_FACT.
                 return QVariant(isTicket() ? QString::number(Rows().integer(QStringLiteral("ID_FACT")))
                                            : Rows().str(QStringLiteral("NOFACT")));
             },
         .align = Qt::AlignHCenter | Qt::AlignVCenter,
         // a ticket's number in bold
         .style = [this] { return isTicket() ? int(report::Bold) : 0; }},
        {.field = QStringLiteral("MT_HT"),
         .title = QStringLiteral("Montant H. T"),
         .x = w - 390,
         .width = 130,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false,
         .value = [this] { return QVariant::fromValue(amountHT()); }},
        {.field = QStringLiteral("TAXES"),
         .title = QStringLiteral("Taxes"),
         .x = w - 260,
         .width = 120,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false,
         .value = [this] { return QVariant::fromValue(taxes()); }},
        {.field = QStringLiteral("TTC"),
         .title = QStringLiteral("Montant T.T.C"),
         .x = w - 140,
         .width = 140,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false,
         .value = [this] { return QVariant::fromValue(amountHT() + taxes()); }},
    };
    s.totalLabel = QStringLiteral("TOTAUX ");
    if (WithDetail) {
        // Builds a cell function that reads the current detail line and prints a null as blank
        // instead of a zero amount, as for a ticket's REMISE. The returned function keeps the bare
        // char pointer, so pass string literals, which outlive the report.
        auto lineMoney = [this](const char* field) {
            return [this, field] {
                const QString f = QString::fromLatin1(field);
                return QVariant(m_lines->isNull(f) ? QString() : listing::MoneyText(m_lines->money(f)));
            };
        };
        // The designation takes the width left over: from 80, w - 500 wide, it ends at w - 420,
        // where the quantity starts.
        s.subDetail = ListingSubDetail{
            .rows = m_lines.get(),
            .open = [this] { openLines(); },
            .columns = {
                {.field = QStringLiteral("NUM"), .title = QString(), .x = 40, .width = 40},
                {.field = QStringLiteral("DESIG"), .title = QString(), .x = 80, .width = w - 500, .wrap = true},
                {.field = QStringLiteral("QTE"),
                 .title = QString(),
                 .x = w - 420,
                 .width = 70,
                 .value =
                     [this] {
                         return QVariant(
                             m_lines->isNull(QStringLiteral("QTE"))
                                 ? QString()
                                 : listing::QuantityText(m_lines->money(QStringLiteral("QTE")), WC().PrintIntegerQty));
                     },
                 .align = Qt::AlignRight | Qt::AlignVCenter},
                {.field = QStringLiteral("P_UNIT"),
                 .title = QString(),
                 .x = w - 350,
                 .width = 80,
                 .value = lineMoney("P_UNIT"),
                 .align = Qt::AlignRight | Qt::AlignVCenter},
                {.field = QStringLiteral("REMISE"),
                 .title = QString(),
                 .x = w - 270,
                 .width = 60,
                 .value = lineMoney("REMISE"),
                 .align = Qt::AlignRight | Qt::AlignVCenter},
                {.field = QStringLiteral("TVA"),
                 .title = QString(),
                 .x = w - 210,
                 .width = 60,
                 .value = lineMoney("TVA"),
                 .align = Qt::AlignRight | Qt::AlignVCenter},
                // pre-tax, after the line's discount
                {.field = QStringLiteral("TOTAL"),
                 .title = QString(),
                 .x = w - 150,
                 .width = 150,
                 .value = lineMoney("TOTAL"),
                 .align = Qt::AlignRight | Qt::AlignVCenter},
            }};
    }
    s.documentTitle = QStringLiteral("Chiffre d'affaire par client");
    // With the lines under them, the documents' rows are shaded.
    s.rowColor = [shade = WithDetail] { return shade ? QColor(0xE5, 0xE5, 0xE5) : QColor(Qt::white); };
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> CfdCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // The names in give() must match those bound in the constructor.
    r.push_back({.number = 2,
                 .rows = {{.id = 22,
                           .code = "RPT_CFD",
                           .title = "Récap. des Ventes par client",
                           .group = 2,
                           .order = 210,
                           .page = 2,
                           .paper = 1,
                           .period = 1,
                           .numdeb = 1,
                           .numfin = 1,
                           .shows = CustomerDetail}},
                 .variants = {one(listingOf<TfrmRptCFD>("TfrmRptCFD"),
                                  Fields{give("IdClient", customerId), give("ClientName", customerName),
                                         give("WithDetail", withDetail1)} +
                                      periodC(),
                                  {kCustomer})}});
    return r;
}
