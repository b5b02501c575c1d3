/*
 * Lists articles with their stock, a unit price and the product of the two, as of a valuation
 * date. Prepare first settles which price to use, asking the user when allowed, then loads the
 * averages and, for a date other than today, the stocks. Open selects the articles by family and
 * beginning of designation. For each row, keepsRow decides whether it prints, while price() and
 * quantity() look in the maps loaded by Prepare and otherwise use the article's own columns or
 * zero.
 */
#include "reports/URptListArtEv.h"
#include "reports/CatalogueReport.h"

#include "fb/Query.h"
#include "money/GlobalSituation.h"
#include "printing/QueryRows.h"
#include "reports/Costing.h"
#include "ui/UMsgBox.h"

TfrmRptListArtEv::TfrmRptListArtEv(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bindDate(QStringLiteral("DateF"), &DateF);
    bindInteger(QStringLiteral("IdFam"), &IdFam);
    bindInteger(QStringLiteral("IdFamExcl"), &IdFamExcl);
    bind(QStringLiteral("SearchText"), &SearchText, Text::Trimmed);
    bind(QStringLiteral("FamName"), &FamName, Text::Trimmed);
    bind(QStringLiteral("Letters"), &Letters, Text::Upper);
    bind(QStringLiteral("Basis"), &Basis, Text::Upper);
    bind(QStringLiteral("PurchaseAverage"), &PurchaseAverage);
}

TfrmRptListArtEv::~TfrmRptListArtEv() = default;

// An invalid DateF and a DateF equal to the current date behave alike: today() is true for both,
// so the stock comes from QT_ST and the averages are asked for without a date limit.
QDate TfrmRptListArtEv::ValuationDate() const { return DateF.isValid() ? DateF : QDate::currentDate(); }

bool TfrmRptListArtEv::today() const { return ValuationDate() == QDate::currentDate(); }

// Anything other than "H", an unanswered question included, means the sale basis.
bool TfrmRptListArtEv::purchaseBasis() const { return Basis.value_or(QString()) == QLatin1String("H"); }

QString TfrmRptListArtEv::PriceTitle() const {
    if (!purchaseBasis()) return QStringLiteral("Px Vente H.T");
    return PurchaseAverage.value_or(true) ? QStringLiteral("CUMP d'Achat") : QStringLiteral("Prix d'Achat");
}

void TfrmRptListArtEv::Prepare() {
    // The questions, once, before the first page.
    if (!Basis)
        Basis = !Unattended && MsgBox(QStringLiteral("Evaluer au Prix d'Achat ?"), mtConfirmation, mbYesNo) == mrYes
            ? QStringLiteral("H")
            : QStringLiteral("V");
    // Reached with Basis settled. An unattended run shows no box: it takes "V" when no basis was
    // given, and the average when the basis is "H" without a second answer.
    if (purchaseBasis() && !PurchaseAverage)
        PurchaseAverage = Unattended ||
            MsgBox(QString::fromUtf8("Voulez-vous évaluer au CUMP d'Achat ?"), mtConfirmation, mbYesNo) == mrYes;

    // Left empty when the plain purchase price was chosen, which sends price() to P_HA for every
    // article. Reading *PurchaseAverage is allowed here because the step above has filled it
    // whenever the basis is purchase.
    m_prices.clear();
    if (!purchaseBasis() || *PurchaseAverage)
        // Today: every line of the year, whatever its date.
        m_prices = costing::AverageCosts(Connection(),
                                         purchaseBasis() ? costing::AverageKind::Purchase : costing::AverageKind::Sale,
                                         today() ? std::nullopt : std::optional<QDate>(ValuationDate()));
    m_stocks.clear();
    if (!today()) m_stocks = ArticleStocksAt(Connection(), ValuationDate());
}

// A chosen family wins over an excluded one: with IdFam 3 and IdFamExcl 5 the condition is ID_FAM
// = 3 alone. Zero counts as a family number, since the tests are for -1 and below.
void TfrmRptListArtEv::Open(QueryRows& rows) {
    QStringList where;
    if (IdFam >= 0)
        where << QStringLiteral("(ID_FAM = :ID_FAM)");
    else if (IdFamExcl >= 0)
        where << QStringLiteral("(ID_FAM <> :ID_FAM)");
    // The beginning of the designation, as typed: quotes, % and _ are letters here.
    if (!SearchText.isEmpty()) where << QStringLiteral("(DESIG STARTING WITH :TXT)");
    // With a condition the rows sort on the whole designation; without one, on its first 20
    // characters. ID_ART breaks the ties in both cases.
    QString sql = QStringLiteral("SELECT ID_ART, DESIG, QT_ST, P_HA, P_VENTE FROM FART");
    if (!where.isEmpty())
        sql +=
            QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY DESIG, ID_ART");
    else
        sql += QStringLiteral(" ORDER BY SUBSTRING(DESIG FROM 1 FOR 20), ID_ART");
    fb::Query& q = rows.query();
    q.SetSQL(sql);
    // Repeats the tests made above, so that a parameter is bound exactly when its term was put in
    // the statement.
    if (IdFam >= 0)
        q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(IdFam);
    else if (IdFamExcl >= 0)
        q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(IdFamExcl);
    if (!SearchText.isEmpty()) q.ParamByName(QStringLiteral("TXT")).AsString(SearchText);
}

// An article without an average falls back on its own price: P_HA cut to two decimals on the
// purchase basis, P_VENTE as stored on the sale basis.
Money TfrmRptListArtEv::price() const {
    auto it = m_prices.find(Rows().integer(QStringLiteral("ID_ART")));
    if (it != m_prices.end()) return it->second;
    return purchaseBasis() ? Rows().money(QStringLiteral("P_HA")).truncDecimals(2)
                           : Rows().money(QStringLiteral("P_VENTE"));
}

// At a past or future date, an article missing from m_stocks has a zero quantity, and keepsRow
// then drops it.
Money TfrmRptListArtEv::quantity() const {
    if (today()) return Rows().money(QStringLiteral("QT_ST"));
    auto it = m_stocks.find(Rows().integer(QStringLiteral("ID_ART")));
    return it == m_stocks.end() ? Money() : it->second;
}

// Compares the first letter in upper case, so Letters must be in upper case too, as its binding
// makes it. "AC" keeps "chaise" and drops "banc" as well as a blank designation. A negative stock
// is not zero and still prints.
bool TfrmRptListArtEv::keepsRow() const {
    if (!Letters.isEmpty()) {
        const QString desig = Rows().str(QStringLiteral("DESIG")).trimmed();
        if (desig.isEmpty() || !Letters.contains(desig.at(0).toUpper())) return false;
    }
    return !quantity().isZero();
}

ListingShape TfrmRptListArtEv::Shape() {
    ListingShape s;
    s.title = QString::fromUtf8("Listing des Articles Evalués (CUMP)");
    s.caption = QStringLiteral("Au ") + listing::DateText(ValuationDate());
    if (IdFam >= 0)
        s.subtitle = QStringLiteral("Famille : ") + QString::number(IdFam) + QStringLiteral(" - ") + FamName;
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    auto money = [](Money m) { return QVariant::fromValue(m); };
    // The designation takes the width left by the fixed columns: 60 + (w - 400) reaches w - 340,
    // where the quantity starts.
    s.columns = {
        {.field = QStringLiteral("ID_ART"), .title = QStringLiteral("Code"), .x = 0, .width = 60},
        {.field = QStringLiteral("DESIG"), .title = QString::fromUtf8("Désignation"), .x = 60, .width = w - 400},
        {.field = QStringLiteral("QTE"),
         .title = QString::fromUtf8("Quantité"),
         .x = w - 340,
         .width = 90,
         .format = ColumnFormat::Quantity,
         .blankZero = false,
         .value = [this, money] { return money(quantity()); }},
        {.field = QStringLiteral("PRIX"),
         .title = PriceTitle(),
         .x = w - 250,
         .width = 110,
         .format = ColumnFormat::Money,
         .blankZero = false,
         .value = [this, money] { return money(price()); }},
        {.field = QStringLiteral("MONTANT"),
         .title = QStringLiteral("Total  H.T "),
         .x = w - 140,
         .width = 140,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false,
         .value = [this, money] { return money(costing::CutProduct(price(), quantity())); }},
    };
    s.printRow = [this] { return keepsRow(); };
    s.totalLabel = QString::fromUtf8("Total général :  ");
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> ListArtEvCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // Neither Basis nor PurchaseAverage is given here, so a run from the catalogue leaves both to
    // Prepare.
    r.push_back(
        {.number = 4,
         .rows = {{.id = 5,
                   .code = "RPT_LIST_ART_EVAL",
                   .title = "Listing des Articles Evalués",
                   .group = 3,
                   .order = 30,
                   .page = 1,
                   .paper = 1,
                   .period = 1,
                   .shows = Family | EndDateOnly}},
         .variants = {one(
             listingOf<TfrmRptListArtEv>("TfrmRptListArtEv"),
             Fields{give("IdFam", family), give("FamName", familyName), give("IdFamExcl", excludedFamily)} + dateF() +
                 Fields{give("SearchText", filterText), give("Letters", letters), give("ReportPaper", paper)})}});
    return r;
}
