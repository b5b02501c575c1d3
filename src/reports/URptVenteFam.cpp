/*
 * Prints sales by family in four forms: amounts by family, the same for one customer, families
 * with their customers and shares, and quantities by article. The first three share a base:
 * Prepare computes the amounts into a map keyed by family, Open lists the families, and each
 * printed row looks its amount up by ID_FAM. Discounts and roundings of whole documents sit in
 * that map under a reserved key and print as a row of their own. The fourth form sums its
 * quantities in the query and keeps a running family total while the rows print.
 */
#include "reports/URptVenteFam.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "documents/SalesLine.h"
#include "fb/Query.h"
#include "reports/FamilyRows.h"
#include "reports/SalesFigures.h"
#include "report/Report.h"

namespace {

// The page is turned before it is returned, because callers work out their column positions from
// its printable width.
report::PageSetup familyLandscape() {
    report::PageSetup p = report::PageSetup::A4().margins(10, 8, 8, 8);
    p.landscape = true;
    return p;
}

// The families query: all by name ("(sans famille)", then the documents'
// discounts and roundings last), or one.
void openFamilies(QueryRows& rows, qint64 idFam) {
    fb::Query& q = rows.query();
    // The first argument tells whether a single family is wanted, and the statement is expected to
    // hold :ID_FAM in just that case. The parameter below is therefore set under the same test;
    // change both together.
    q.SetSQL(famrows::ListedFamilies(idFam > 0, SalesAdjustmentCaption()));
    if (idFam > 0) q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(idFam);
}

// The column titles of a two-column page, repeated over the second column.
void repeatTitles(report::Report& r) {
    report::Band* head = r.find(QStringLiteral("bdPageHeader"));
    // With one column there is nothing to repeat, which is how the listings derived from the
    // family listing pass through here unchanged.
    if (!head || r.columns < 2) return;
    // The second column begins one band width and one gap to the right: a band of 500 with a gap
    // of 20 shifts the titles by 520.
    const double shift = r.bandWidth() + r.columnSpacing;
    // The titles are collected before a copy is added. Adding while walking the band's elements
    // would change the list under the loop, and the copies, whose names also begin with "lbl",
    // would be picked up in turn.
    std::vector<report::Element*> titles;
    for (const auto& e : head->elements())
        if (e->name.startsWith(QLatin1String("lbl"))) titles.push_back(e.get());
    for (report::Element* e : titles)
        head->addText(e->name + QStringLiteral("_2"), e->rect.translated(shift, 0), e->text, e->font, e->align);
}

// The amount column shared by the family listings. The caller supplies the function that finds the
// amount, so the column does not depend on a query field named TOT. Its width is fixed at 130,
// which the callers allow for in their positions. Zero amounts print.
ListingColumn familyAmountColumn(double x, std::function<QVariant()> value) {
    return {.field = QStringLiteral("TOT"),
            .title = QStringLiteral("Total TTC"),
            .x = x,
            .width = 130,
            .format = ColumnFormat::Money,
            .total = true,
            .blankZero = false,
            .value = std::move(value)};
}

} // namespace

// ---- sales by family ----

TfrmRptVenteFam::TfrmRptVenteFam(fb::Connection* conn, QObject* owner) : TRptSalesListing(conn, owner) {
    bindInteger(QStringLiteral("IdFam"), &IdFam);
    // The former handler runs first, so that the page header and its titles exist when they are
    // copied. Derived listings inherit this step and may wrap it again.
    auto base = m_report.onPrepare;
    m_report.onPrepare = [this, base] {
        base();
        repeatTitles(m_report);
    };
}

Money TfrmRptVenteFam::FamilyAmount(qint64 idFam) const {
    // The search leaves the map untouched, where the index operator would insert an entry. A
    // family without an entry sold nothing and counts as zero.
    auto it = m_amounts.find(idFam);
    return it == m_amounts.end() ? Money() : it->second;
}

// The new map replaces that of an earlier run. The adjustments have to be added after this
// assignment, which would otherwise wipe them out.
void TfrmRptVenteFam::Prepare() {
    const FamilySalesQuery q{.from = FirstDay(), .to = LastDay(), .withTickets = true};
    m_amounts = SalesByFamily(Connection(), q);
    addAdjustments(q);
}

void TfrmRptVenteFam::addAdjustments(const FamilySalesQuery& q) {
    // Every family listed: the documents' discounts and roundings in a row of
    // their own, so that the total is the journal's.
    if (IdFam <= 0) m_amounts[famrows::kAdjustments] = SalesAdjustments(Connection(), q);
}

// The families query gives the adjustments' row this reserved key as its ID_FAM, the same key
// under which its amount is stored in the map.
bool TfrmRptVenteFam::isAdjustmentRow() const {
    return Rows().integer(QStringLiteral("ID_FAM")) == famrows::kAdjustments;
}

void TfrmRptVenteFam::Open(QueryRows& rows) { openFamilies(rows, IdFam); }

// Families without sales print with a zero amount here; only the adjustments' row is hidden when
// its amount is zero.
ListingShape TfrmRptVenteFam::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Etat des ventes par famille");
    s.caption = PeriodCaption();
    s.page = familyLandscape();
    // Half the page less the gap: a printable width of 1020 gives (1020 - 20) / 2 = 500, of which
    // 370 go to the name and 130 to the amount. The 20 has to equal the column spacing set below.
    const double col = (s.page.printableWidth() - 20) / 2;
    s.columns = {
        {.field = QStringLiteral("LIBELLE"), .title = QStringLiteral("Famille"), .x = 0, .width = col - 130},
        familyAmountColumn(
            col - 130, [this] { return QVariant::fromValue(FamilyAmount(Rows().integer(QStringLiteral("ID_FAM")))); }),
    };
    // The adjustments' row when there are any.
    s.printRow = [this] { return !isAdjustmentRow() || !FamilyAmount(famrows::kAdjustments).isZero(); };
    // A hidden row does not use up a row number.
    s.skippedRowsTakeNumber = false;
    s.totalLabel = QStringLiteral("Total Général : ");
    s.columnsPerPage = m_columnsPerPage;
    s.columnSpacing = 20;
    return s;
}

// ---- one customer by family ----

TfrmRptVente_Clt_Fam::TfrmRptVente_Clt_Fam(fb::Connection* conn, QObject* owner) : TfrmRptVenteFam(conn, owner) {
    bindInteger(QStringLiteral("IdClient"), &IdClient);
    bind(QStringLiteral("ClientName"), &ClientName, Text::Trimmed);
    // One column per page, so the inherited handler does not repeat the titles.
    m_columnsPerPage = 1;
}

QString TfrmRptVente_Clt_Fam::Check() const {
    // Negative keys are refused and 0 is let through. The inherited checks follow only when a
    // customer is given, so this message comes before theirs.
    if (IdClient < 0) return QStringLiteral("Veuilles sélectionner un client SVP !");
    return TfrmRptVenteFam::Check();
}

// Same steps as the inherited version with the customer added to the query. As the adjustments use
// that query too, they are limited to this customer's documents.
void TfrmRptVente_Clt_Fam::Prepare() {
    const FamilySalesQuery q{.from = FirstDay(), .to = LastDay(), .customer = IdClient, .withTickets = true};
    m_amounts = SalesByFamily(Connection(), q);
    addAdjustments(q);
}

ListingShape TfrmRptVente_Clt_Fam::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Etat des ventes par client et par famille");
    s.caption = PeriodCaption();
    // The customer's name is printed as it was given; it is not looked up from the key, so both
    // have to describe the same customer.
    s.subtitle = QString::number(IdClient) + QStringLiteral(" - ") + ClientName;
    s.page = familyLandscape();
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("LIBELLE"), .title = QStringLiteral("Famille"), .x = 0, .width = w - 200},
        familyAmountColumn(
            w - 200, [this] { return QVariant::fromValue(FamilyAmount(Rows().integer(QStringLiteral("ID_FAM")))); }),
    };
    // The rule of the inherited layout is repeated, since this one is built from scratch and does
    // not call it.
    s.printRow = [this] { return !isAdjustmentRow() || !FamilyAmount(famrows::kAdjustments).isZero(); };
    s.skippedRowsTakeNumber = false;
    s.totalLabel = QStringLiteral("Total Général : ");
    return s;
}

// ---- families with their customers ----

TfrmRptVenteFam_Clt::TfrmRptVenteFam_Clt(fb::Connection* conn, QObject* owner) : TfrmRptVenteFam(conn, owner) {
    m_columnsPerPage = 1;
    // The handler copied here is the one set by the base constructor, so its steps come before the
    // change to the customers' band.
    auto base = m_report.onPrepare;
    m_report.onPrepare = [this, base] {
        base();
        // Each customer read takes the next number; a share of 0 prints nothing.
        report::Band* sd = m_report.find(QStringLiteral("bdSubDetail"));
        // Without a customers' band there is nothing to hook into.
        if (!sd) return;
        // Kept so that the band's own handler still runs; it is called first and may already have
        // decided against printing.
        auto master = sd->beforePrint;
        sd->beforePrint = [this, master](report::Band& b, bool& print) {
            if (master) master(b, print);
            // The number goes up before the test below, so a customer who is not printed still
            // uses one: if the second of three has a share of 0, the list shows 1 and 3.
            ++m_customerNo;
            if (print && share().isZero()) print = false;
        };
    };
}

// Defined here, where QueryRows is a complete type, as deleting it through its owning pointer
// requires.
TfrmRptVenteFam_Clt::~TfrmRptVenteFam_Clt() = default;

void TfrmRptVenteFam_Clt::Prepare() {
    // Tickets are left out because the customers' query in Shape reads invoices only. Counting
    // them in the family amount would keep the customers' shares from adding up to 100.
    const FamilySalesQuery q{.from = FirstDay(), .to = LastDay(), .withTickets = false};
    m_amounts = SalesByFamily(Connection(), q);
    addAdjustments(q);
    // Created once and reused by later runs. It has to exist before Shape, which passes its
    // address to the sub-detail.
    if (!m_customers) m_customers = std::make_unique<QueryRows>(Connection());
}

// The current customer's part of the current family, in percent to four decimals: 250 out of 2000
// gives 250 x 100 / 2000 = 12.5. Both the family row and the customer row must be positioned when
// it is called.
Money TfrmRptVenteFam_Clt::share() const {
    const Money family = FamilyAmount(Rows().integer(QStringLiteral("ID_FAM")));
    // Avoids a division by zero; the resulting share of 0 also keeps the customer from printing.
    if (family.isZero()) return Money();
    return Money::divRound(m_customers->money(QStringLiteral("TOT_CLT")) * Money(100), family, 4);
}

ListingShape TfrmRptVenteFam_Clt::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Etat des ventes par famille et par client");
    s.caption = PeriodCaption();
    const double w = s.page.printableWidth();
    // The functions below take a copy of this one, because they run after Shape has returned and
    // its local variables are gone.
    auto familyAmount = [this] { return FamilyAmount(Rows().integer(QStringLiteral("ID_FAM"))); };
    s.columns = {
        {.field = QStringLiteral("LIBELLE"),
         .title = QStringLiteral("Famille / Client"),
         .x = 0,
         .width = w - 250,
         .value =
             [this] {
                 // The adjustments' row prints its caption alone, as it is not a family.
                 const QString name = Rows().str(QStringLiteral("LIBELLE"));
                 return QVariant(isAdjustmentRow() ? name : QStringLiteral("Famille : ") + name);
             }},
        familyAmountColumn(w - 250, [familyAmount] { return QVariant::fromValue(familyAmount()); }),
    };
    // Renames the shared amount column for this listing. It relies on that column being the last
    // in the list.
    s.columns.back().title = QStringLiteral("Montant");
    // A family that sold nothing is left out; its customers with it.
    s.printRow = [familyAmount] { return !familyAmount().isZero(); };
    // The row test above also covers the adjustments' row: with an amount of zero it is skipped
    // like a family that sold nothing.
    s.skippedRowsTakeNumber = false;
    // The sub-detail borrows the customers' query; this object keeps ownership and has to outlive
    // the printing. The query is set up again for each family row, from the ID_FAM current at that
    // moment.
    s.subDetail = ListingSubDetail{
        .rows = m_customers.get(),
        .open =
            [this] {
                // Numbering restarts at 1 for each family, since the band's handler adds one
                // before the number prints.
                m_customerNo = 0;
                fb::Query& q = m_customers->query();
                // Here B is the invoice and A its line, the reverse of the aliases in the other
                // sales queries, so the amount rule receives the line's alias first and the
                // invoice's second. ORDER BY 3 sorts on the sum, largest customer first; name and
                // key settle equal sums.
                q.SetSQL(
                    QStringLiteral("SELECT B.ID_CLIENT, C.NOM, SUM(%1) AS TOT_CLT FROM FENT B "
                                   "JOIN FDET A ON A.ID_FACT = B.ID_FACT JOIN FART F ON F.ID_ART = A.ID_ART "
                                   "LEFT JOIN FCL C ON B.ID_CLIENT = C.ID_CLIENT "
                                   "WHERE B.DFACT BETWEEN :DATE_D AND :DATE_F AND %2 "
                                   "GROUP BY B.ID_CLIENT, C.NOM ORDER BY 3 DESC, C.NOM, B.ID_CLIENT")
                        .arg(sales_line_sql::Ttc(QStringLiteral("A"), QStringLiteral("B")),
                             famrows::InListedFamily(QStringLiteral("F"), Rows().integer(QStringLiteral("ID_FAM")))));
                q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
                q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
                // Set for each row listed, so the family condition built above has to contain
                // :ID_FAM in each case.
                q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(Rows().integer(QStringLiteral("ID_FAM")));
            },
        .columns =
            {
                {.field = QStringLiteral("NO"),
                 .title = QStringLiteral("N°"),
                 .x = 20,
                 .width = 40,
                 .value = [this] { return QVariant(QString::number(m_customerNo)); },
                 .align = Qt::AlignHCenter | Qt::AlignVCenter},
                {.field = QStringLiteral("NOM"), .title = QStringLiteral("Client"), .x = 60, .width = w - 390},
                {.field = QStringLiteral("TOT_CLT"),
                 .title = QStringLiteral("Montant"),
                 .x = w - 330,
                 .width = 130,
                 .format = ColumnFormat::Money,
                 .blankZero = false},
                {.field = QStringLiteral("SHARE"),
                 .title = QStringLiteral("%"),
                 .x = w - 200,
                 .width = 100,
                 .value = [this] { return QVariant(listing::MoneyText(share()) + QStringLiteral(" %")); },
                 .align = Qt::AlignRight | Qt::AlignVCenter},
            },
    };
    s.totalLabel = QStringLiteral("Total Général : ");
    return s;
}

// ---- cumulated quantities by family ----

TfrmRptVenteFam_Cum::TfrmRptVenteFam_Cum(fb::Connection* conn, QObject* owner) : TRptSalesListing(conn, owner) {
    bindInteger(QStringLiteral("IdFam"), &IdFam);
    // The former handler builds the bands first; the group footer's total is then replaced by the
    // running total, printed in the same format as the quantities.
    auto base = m_report.onPrepare;
    m_report.onPrepare = [this, base] {
        base();
        // The family's quantity, at the quantities' precision.
        report::Band* gf = m_report.find(QStringLiteral("bdGroupFooter"));
        if (report::Element* e = gf ? gf->find(QStringLiteral("gtotQTE")) : nullptr)
            e->value = [this] { return QVariant(listing::QuantityText(m_familyTotal, WC().PrintIntegerQty)); };
    };
}

// The first branch of the union takes each article once with null quantities: it brings in
// articles without sales and fixes the type of both sums. UNION ALL is needed, as a plain UNION
// would merge equal lines and lose quantities. Invoice lines of 5 and 2 and a ticket line of 3
// give QTE_F 7 and QTE_C 3. A missing family row yields the key -1. Lines whose article no longer
// exists are dropped by the condition that follows.
void TfrmRptVenteFam_Cum::Open(QueryRows& rows) {
    // Each article's invoice and ticket quantities of the period, summed by the
    // database in one pass over each kind of line.
    // The sums come first, one row per article, then each article is looked up
    // by its key: an article list joined to grouped sums would have them
    // computed again for every article.
    QString sql =
        QStringLiteral(
            "SELECT COALESCE(B.ID_FAM, -1) AS ID_FAM, A.ID_ART, A.DESIG, COALESCE(B.LIBELLE, %1) AS LIBELLE, "
            "S.QTE_F, S.QTE_C FROM ("
            "SELECT ID_ART, SUM(QTE_F) AS QTE_F, SUM(QTE_C) AS QTE_C FROM ("
            "SELECT ID_ART, CAST(NULL AS NUMERIC(18, 4)) AS QTE_F, CAST(NULL AS NUMERIC(18, 4)) AS QTE_C FROM FART "
            "UNION ALL SELECT D.ID_ART, D.QTE, NULL FROM FDET D JOIN FENT E ON D.ID_FACT = E.ID_FACT "
            "  WHERE E.DFACT BETWEEN :DATE_D AND :DATE_F "
            "UNION ALL SELECT D.ID_ART, NULL, D.QTE FROM FDET_CS D JOIN FENT_CS E ON D.ID_FACT = E.ID_FACT "
            "  WHERE E.DFACT BETWEEN :DATE_D AND :DATE_F) GROUP BY ID_ART) S "
            "LEFT JOIN FART A ON A.ID_ART = S.ID_ART LEFT JOIN FFAM B ON A.ID_FAM = B.ID_FAM ")
            .arg(famrows::NoFamilyCaptionValue());
    // Every article; those whose family row is missing under "(sans famille)", last.
    sql += IdFam > 0 ? QStringLiteral("WHERE A.ID_FAM = :ID_FAM ") : QStringLiteral("WHERE A.ID_ART IS NOT NULL ");
    // The rows have to arrive family by family, or a group would open twice. Articles without a
    // family row all share the key -1 though their own ID_FAM may differ; the leading IIF gathers
    // them in one block at the end.
    sql += QStringLiteral("ORDER BY IIF(B.ID_FAM IS NULL, 1, 0), A.ID_FAM, A.DESIG, A.ID_ART");
    fb::Query& q = rows.query();
    q.SetSQL(sql);
    // Each date occurs twice in the statement, once for invoices and once for tickets, under the
    // same name.
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    if (IdFam > 0) q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(IdFam);
}

// Invoices and tickets together: 7 and 3 give 10.
Money TfrmRptVenteFam_Cum::quantity() const {
    return Rows().money(QStringLiteral("QTE_F")) + Rows().money(QStringLiteral("QTE_C"));
}

ListingShape TfrmRptVenteFam_Cum::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Etat des Ventes cumulées par familles");
    s.caption = PeriodCaption();
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("ID_ART"),
         .title = QStringLiteral("Code"),
         .x = 0,
         .width = 70,
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
        {.field = QStringLiteral("DESIG"),
         .title = QStringLiteral("Désignation"),
         .x = 70,
         .width = w - 200,
         .wrap = true},
        {.field = QStringLiteral("QTE"),
         .title = QStringLiteral("Quantité"),
         .x = w - 130,
         .width = 130,
         .format = ColumnFormat::Quantity,
         .total = true,
         .value = [this] { return QVariant::fromValue(quantity()); }},
    };
    // Besides choosing the rows to print, this function adds up the family's total, so it must run
    // exactly once per row and after the group's start has reset the total. The quantity is added
    // before the test, which changes nothing for a skipped row, as it counts zero.
    s.printRow = [this] {
        const Money q = quantity();
        m_familyTotal += q;
        return !q.isZero();
    };
    // Articles without sales are read but not printed, and they take no number.
    s.skippedRowsTakeNumber = false;
    // The key is the coalesced family, so -1 forms a group like the others.
    s.group = ListingGroup{.key = [this] { return Rows().field(QStringLiteral("ID_FAM")); },
                           .title =
                               [this] {
                                   return famrows::FamilyLabel(Rows().integer(QStringLiteral("ID_FAM")),
                                                               Rows().str(QStringLiteral("LIBELLE")));
                               },
                           .totalLabel = QStringLiteral(" : "),
                           .onStart =
                               [this] {
                                   // Reset before the first article of the family is counted;
                                   // otherwise the previous family's quantity would be carried
                                   // over.
                                   m_familyTotal = Money();
                                   // The caption is kept for the footer, which then does not
                                   // depend on the row that is current when it prints. The
                                   // footer's test is on the net total: articles of 5 and -5 both
                                   // print, but their family gets no footer.
                                   m_family = famrows::FamilyLabel(Rows().integer(QStringLiteral("ID_FAM")),
                                                                   Rows().str(QStringLiteral("LIBELLE")));
                               },
                           // The family's footer repeats its caption and prints
                           // only when the family sold something.
                           .footerCaption = [this] { return m_family + QStringLiteral(" : "); },
                           .printFooter = [this] { return !m_familyTotal.isZero(); }};
    s.totalLabel = QString();
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> VenteFamCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // The customer's key and name are given together, under the names bound in the constructor.
    // This entry gives no IdFam.
    r.push_back({.number = 21,
                 .rows = {{.id = 27,
                           .code = "RPT_CA_CLT_FAM",
                           .title = "Récap. des ventes Clients par famille",
                           .group = 2,
                           .order = 210,
                           .page = 2,
                           .paper = 1,
                           .period = 1}},
                 .variants = {one(listingOf<TfrmRptVente_Clt_Fam>("TfrmRptVente_Clt_Fam"),
                                  periodC() + Fields{give("IdClient", customerId), give("ClientName", customerName)},
                                  {kCustomer})}});
    r.push_back({.number = 25,
                 .rows = {{.id = 23,
                           .code = "RPT_VENTE_FAM",
                           .title = "Etat des Ventes par famille",
                           .group = 1,
                           .order = 120,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .shows = Family}},
                 .variants = {
                     one(listingOf<TfrmRptVenteFam>("TfrmRptVenteFam"), Fields{give("IdFam", familyNw)} + periodB())}});
    // This listing derives directly from the sales base, so it binds IdFam itself and does not
    // inherit the binding.
    r.push_back({.number = 43,
                 .rows = {{.id = 49,
                           .code = "RPT_VENTE_CUM_FAM",
                           .title = "Etat des Ventes cumulées par famille",
                           .group = 1,
                           .order = 125,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .shows = Family}},
                 .variants = {one(listingOf<TfrmRptVenteFam_Cum>("TfrmRptVenteFam_Cum"),
                                  Fields{give("IdFam", familyNw)} + periodB())}});
    // IdFam is bound by the family listing's constructor, from which this one inherits; its own
    // constructor adds no binding.
    r.push_back({.number = 59,
                 .rows = {{.id = 67,
                           .code = "RPT_VENTE_FAM_CLT",
                           .title = "Etat des ventes par famille et par client",
                           .group = 1,
                           .order = 130,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .source = RowSource::Both}},
                 .variants = {one(listingOf<TfrmRptVenteFam_Clt>("TfrmRptVenteFam_Clt"),
                                  Fields{give("IdFam", familyNw)} + periodB())}});
    return r;
}
