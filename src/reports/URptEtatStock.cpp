/*
 * Prints one row per selected article with its stock on the day before a period, the period's
 * entries and exits, the final stock and that stock in packs. Prepare() settles the dates, then
 * reads the opening stocks and the sums into two hashes keyed by article. Open() sets the article
 * query, and the cells that Shape() describes look up the current row's ID_ART in those hashes.
 * Shape() writes DateD and DateF into its headings, so it needs Prepare() to have run first.
 */
#include "reports/URptEtatStock.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "printing/QueryRows.h"

TfrmRptEtatStock::TfrmRptEtatStock(fb::Connection* conn, QObject* owner) : TRptArticleListing(conn, owner) {
    bindDate(QStringLiteral("DateD"), &DateD);
    bindDate(QStringLiteral("DateF"), &DateF);
    bindInteger(QStringLiteral("IdDepot"), &IdDepot);
    bind(QStringLiteral("DepotName"), &DepotName, Text::Trimmed);
}

TfrmRptEtatStock::~TfrmRptEtatStock() = default;

// Both raw values carry the same scale, which cancels in the division, so the quotient is in
// hundredths of a pack. A stock of 17 in packs of 6 gives 1700 / 6 = 283, that is 2.83, and -17
// gives -2.83. The product is taken in 128 bits because a large raw stock times 100 could overflow
// 64.
Money TfrmRptEtatStock::Packs(Money stock, Money cond) {
    if (cond.isZero()) return Money();
    const __int128 hundredths = __int128(stock.raw()) * 100 / cond.raw(); // toward zero
    return Money::fromScaled(int64_t(hundredths), 2);
}

void TfrmRptEtatStock::Prepare() {
    // Without dates, the financial year.
    const auto year = listing::YearBounds(WC().ExerciseYear);
    if (!DateD.isValid()) DateD = year.first;
    if (!DateF.isValid()) DateF = year.second;
    printHidden();
    // The opening stops the day before DateD because the sums start on DateD itself: a movement of
    // that day then counts once. For a period from 01/01/2026 the opening is the stock at
    // 31/12/2025. Both reads need the default dates set above.
    m_opening = StocksAt(Connection(), DateD.addDays(-1), depot());
    m_sums = PeriodStockSums(Connection(), StockSumsRule::StockState, DateD, DateF, depot());
}

void TfrmRptEtatStock::Open(QueryRows& rows) {
    QStringList where{Selection.condition()};
    // An unset PrintHidden counts as no, which limits the list to visible articles.
    if (!PrintHidden.value_or(false)) where << QStringLiteral("VISIBLE = 1");
    rows.query().SetSQL(QStringLiteral("SELECT ID_ART, DESIG, COND FROM FART") + WhereClause(AllOf(where)) +
                        QStringLiteral(" ORDER BY DESIG, ID_ART"));
    // The values go in after SetSQL because they fill the parameters of the text just set.
    Selection.bind(rows.query());
}

// An article without an entry in the hash gets a default Money, so its row shows zero instead of
// failing.
Money TfrmRptEtatStock::opening() const { return m_opening.value(Rows().integer(QStringLiteral("ID_ART"))); }

StockInOut TfrmRptEtatStock::sums() const { return m_sums.value(Rows().integer(QStringLiteral("ID_ART"))); }

ListingShape TfrmRptEtatStock::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Etat des Stocks");
    s.caption = listing::PeriodCaption(DateD, DateF);
    if (IdDepot > 0) s.subtitle = QStringLiteral("Depôt : ") + DepotName;
    s.footerDateTime = true; // the statement dated: the stock it shows is that of the moment printed
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    // the opening stock's column holds its title with its date ("Stk au 31/12/2026")
    const double q = 75, first = 110, x0 = w - 4 * q - first;
    auto money = [](Money m) { return QVariant::fromValue(m); };
    // Stocks at the quantities' precision; the packs as the pack count prints them.
    auto column = [&](const char* field, const QString& title, int i, std::function<QVariant()> v) {
        // Column 0 starts at x0 = w - 410 and is 110 wide; columns 1 to 4 follow at w - 300, w -
        // 225, w - 150 and w - 75, the last ending at the right edge.
        return ListingColumn{.field = QLatin1String(field),
                             .title = title,
                             .x = i == 0 ? x0 : x0 + first + (i - 1) * q,
                             .width = i == 0 ? first : q,
                             .format = i == 4 ? ColumnFormat::Money : ColumnFormat::Quantity,
                             .blankZero = false,
                             .value = std::move(v)};
    };
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("No"),
         .x = 0,
         .width = 40,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("DESIG"), .title = QStringLiteral("Libellé"), .x = 40, .width = x0 - 40, .wrap = true},
        column("SI", QStringLiteral("Stk au ") + listing::DateText(DateD.addDays(-1)), 0,
               [this, money] { return money(opening()); }),
        column("QIN", QStringLiteral("Entrées"), 1, [this, money] { return money(sums().in); }),
        column("QOUT", QStringLiteral("Sorties"), 2, [this, money] { return money(sums().out); }),
        column("SF", QStringLiteral("Stock Final"), 3,
               [this, money] { return money(opening() + sums().in - sums().out); }),
        column("PACK", QStringLiteral("Pack"), 4,
               [this, money] {
                   return money(Packs(opening() + sums().in - sums().out, Rows().money(QStringLiteral("COND"))));
               }),
    };
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> EtatStockCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // The names IdDepot and DepotName must stay equal to those bound in the constructor.
    r.push_back(
        {.number = 37,
         .rows = {{.id = 3,
                   .code = "RPT_ETAT_STOCK",
                   .title = "Etat des Stocks",
                   .group = 3,
                   .order = 20,
                   .page = 1,
                   .paper = 1,
                   .period = 1,
                   .shows = Family}},
         .variants = {one(
             listingOf<TfrmRptEtatStock>("TfrmRptEtatStock"),
             articleFilters() + Fields{give("IdDepot", depotIfChosen), give("DepotName", depotName)} + periodC())}});
    return r;
}
