/*
 * Prints sales by client or purchases by supplier, grouped by party, in one of two layouts. With
 * one article asked for, each document line is a row with its date, quantity and perhaps price,
 * set in two columns per page with a grand total; otherwise a row is an article with its summed
 * quantity and the distinct prices the party paid. Prepare() settles whether prices are shown,
 * which both Open() and Shape() depend on. Open() sets the row query and, for the second layout,
 * loads m_prices, which the price cells read. Hooks added in the constructor number the lines and
 * add up the total.
 */
#include "reports/URptEtat_Vente_CLT_ART.h"
#include "reports/CatalogueReport.h"

#include "documents/DocModel.h"
#include "fb/Query.h"
#include "printing/QueryRows.h"
#include "reports/SalesFigures.h"
#include "report/Report.h"
#include "ui/UMsgBox.h"

namespace {
// The names that differ between sales and purchases. The key column has the same name in the
// document and party tables, so one value serves both sides of their join.
struct ClientArticleTables {
    QString head, lines, parties, key;
};
ClientArticleTables clientArticleTables(bool purchases) {
    if (purchases)
        return {QStringLiteral("FENT_H"), QStringLiteral("FDET_H"), QStringLiteral("FFR"), QStringLiteral("ID_FOUR")};
    return {QStringLiteral("FENT"), QStringLiteral("FDET"), QStringLiteral("FCL"), QStringLiteral("ID_CLIENT")};
}
// The separator keeps pairs apart that would otherwise run together: party 1 with article 23 gives
// 1/23, party 12 with article 3 gives 12/3.
QString clientArticleKey(qint64 party, qint64 art) {
    return QString::number(party) + QLatin1Char('/') + QString::number(art);
}
} // namespace

TfrmRptEtat_Vente_CLT_ART::TfrmRptEtat_Vente_CLT_ART(fb::Connection* conn, QObject* owner)
    : TRptSalesListing(conn, owner) {
    bind(QStringLiteral("Side"), &Side, Text::Upper);
    bindInteger(QStringLiteral("IdTiers"), &IdTiers);
    bindInteger(QStringLiteral("IdArt"), &IdArt);
    bind(QStringLiteral("ArticleName"), &ArticleName, Text::Trimmed);
    bind(
        QStringLiteral("ShowPrices"),
        [this](const QString& v) {
            // Case and outer spaces are ignored. Any other word returns false before a member is
            // touched, so ShowPrices keeps its value and the question in Prepare() stays open.
            const QString t = v.trimmed().toLower();
            if (t != QLatin1String("1") && t != QLatin1String("0") && t != QLatin1String("oui") &&
                t != QLatin1String("non"))
                return false;
            ShowPrices = t == QLatin1String("1") || t == QLatin1String("oui");
            m_pricesGiven = true;
            return true;
        },
        [this] { return ShowPrices ? QStringLiteral("1") : QStringLiteral("0"); });
    auto base = m_report.onPrepare;
    m_report.onPrepare = [this, base] {
        // The base handler comes first because the bands are looked up by name just after it. The
        // hooks below wrap those already on the bands instead of replacing them.
        base();
        // The line number restarts with each party.
        if (report::Band* gh = m_report.find(QStringLiteral("bdGroupHeader"))) {
            auto prev = gh->beforePrint;
            gh->beforePrint = [this, prev](report::Band& b, bool& print) {
                if (prev) prev(b, print);
                // Set to 0 and not 1, because the detail hook counts up before the number is used:
                // the first line under a header is 1.
                m_lineNo = 0;
            };
        }
        if (report::Band* det = m_report.find(QStringLiteral("bdDetail"))) {
            auto prev = det->beforePrint;
            det->beforePrint = [this, prev](report::Band& b, bool& print) {
                if (prev) prev(b, print);
                ++m_lineNo;
                // The total is kept only for a single article, as quantities of different articles
                // do not add up to a meaningful figure. Each line is made whole before it is
                // added, so the total is a sum of whole quantities.
                if (oneArticle())
                    m_qtyTotal += salesrpt::WholeQuantity(Rows().money(QStringLiteral("QTE"))).integerPart();
            };
        }
        auto start = m_report.onStart;
        m_report.onStart = [this, start] {
            // Without this, starting the same report a second time would add to the total of the
            // first run. The line number needs no reset here, since the group header does it.
            m_qtyTotal = 0;
            start();
        };
    };
}

void TfrmRptEtat_Vente_CLT_ART::Prepare() {
    // The question is put only when no value was given and someone is there to answer; an
    // unattended run keeps ShowPrices as it stands.
    if (!m_pricesGiven && !Unattended)
        ShowPrices = MsgBox(QStringLiteral("Voulez-vous imprimer les prix ?"), mtConfirmation, mbYesNo) == mrYes;
    // Marks the matter as settled, so preparing the same report again does not repeat the
    // question.
    m_pricesGiven = true;
}

void TfrmRptEtat_Vente_CLT_ART::Open(QueryRows& rows) {
    const ClientArticleTables t = clientArticleTables(purchases());
    // -1 stands for all parties. The ID_TIERS condition and its parameter depend on this one flag
    // and must go together.
    const bool oneParty = IdTiers != -1;
    // A sale's prices pre-tax: a counter sale's hold the tax.
    const QString price =
        purchases() ? QStringLiteral("B.P_UNIT") : InvoicePreTaxUnitPriceSql(QStringLiteral("B"), QStringLiteral("A"));
    fb::Query& q = rows.query();
    if (oneArticle()) {
        // Rows of one party must be adjacent, because the group breaks on ID_TIERS. Ordering by
        // name and then by key keeps two parties of the same name from mixing. The strings are
        // passed in a single arg call, which does not search the inserted text for further place
        // marks.
        q.SetSQL(QStringLiteral("SELECT P.%4 AS ID_TIERS, P.NOM, B.QTE, %6 AS P_UNIT, A.DFACT FROM %1 A "
                                "JOIN %2 B ON A.ID_FACT = B.ID_FACT JOIN %3 P ON P.%4 = A.%4 "
                                "WHERE B.ID_ART = :ID_ART AND B.CTL = :CTL AND A.DFACT BETWEEN :DATE_D AND :DATE_F%5 "
                                "ORDER BY P.NOM, P.%4, A.DFACT, A.ID_FACT, B.NUM")
                     .arg(t.head, t.lines, t.parties, t.key,
                          oneParty ? QStringLiteral(" AND A.%1 = :ID_TIERS").arg(t.key) : QString(), price));
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
    } else {
        // A party's articles follow their designation.
        q.SetSQL(QStringLiteral("SELECT P.%4 AS ID_TIERS, P.NOM, B.ID_ART, F.DESIG, SUM(B.QTE) AS TOT_QTE FROM %1 A "
                                "JOIN %2 B ON A.ID_FACT = B.ID_FACT JOIN %3 P ON P.%4 = A.%4 "
                                "LEFT JOIN FART F ON F.ID_ART = B.ID_ART "
                                "WHERE B.CTL = :CTL AND A.DFACT BETWEEN :DATE_D AND :DATE_F%5 "
                                "GROUP BY P.NOM, P.%4, F.DESIG, B.ID_ART ORDER BY P.NOM, P.%4, F.DESIG, B.ID_ART")
                     .arg(t.head, t.lines, t.parties, t.key,
                          oneParty ? QStringLiteral(" AND A.%1 = :ID_TIERS").arg(t.key) : QString()));
        // The price lists are appended to below, so opening again without clearing would repeat
        // each price.
        m_prices.clear();
        if (ShowPrices) {
            // The distinct prices each party paid for each article, in one pass.
            fb::Query p(Connection(),
                        QStringLiteral("SELECT DISTINCT A.%3, B.ID_ART, %5 FROM %1 A JOIN %2 B "
                                       "ON A.ID_FACT = B.ID_FACT WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F%4 "
                                       "ORDER BY 1, 2, 3")
                            .arg(t.head, t.lines, t.key,
                                 oneParty ? QStringLiteral(" AND A.%1 = :ID_TIERS").arg(t.key) : QString(), price));
            p.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
            p.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
            if (oneParty) p.ParamByName(QStringLiteral("ID_TIERS")).AsInteger(IdTiers);
            p.Open();
            for (; !p.Eof(); p.Next())
                m_prices[clientArticleKey(p.FieldByIndex(0).AsInteger(), p.FieldByIndex(1).AsInteger())]
                    << listing::MoneyText(p.FieldByIndex(2).AsDecimal());
        }
    }
    // These parameters are in both statements above, so they are set once, after whichever text
    // was chosen. ID_TIERS exists only when its condition was added.
    q.ParamByName(QStringLiteral("CTL")).AsString(ctlArticle);
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    if (oneParty) q.ParamByName(QStringLiteral("ID_TIERS")).AsInteger(IdTiers);
}

ListingShape TfrmRptEtat_Vente_CLT_ART::Shape() {
    ListingShape s;
    s.title = purchases() ? QStringLiteral("ETAT DES ACHATS/FOURNIS ET PAR ARTICLE")
                          : QStringLiteral("ETAT DES VENTES/CLIENT ET PAR ARTICLE");
    s.caption = PeriodCaption();
    const double w = s.page.printableWidth();
    // Takes its number from m_lineNo, which restarts with each party.
    const ListingColumn number{.field = QStringLiteral("NO"),
                               .title = QStringLiteral("N°"),
                               .x = 0,
                               .width = 30,
                               .value = [this] { return QVariant(QString::number(m_lineNo)); },
                               .align = Qt::AlignHCenter | Qt::AlignVCenter};
    // The group changes with the party's number, not its name, so two parties of the same name get
    // separate headers.
    s.group = ListingGroup{.key = [this] { return Rows().field(QStringLiteral("ID_TIERS")); },
                           .title =
                               [this] {
                                   QString t = QString::number(Rows().integer(QStringLiteral("ID_TIERS"))) +
                                       QStringLiteral(" - ") + Rows().str(QStringLiteral("NOM"));
                                   // For a single article the header also carries the article, as
                                   // no column shows it. Party 12 and article 345 give "12 - name
                                   // [345 - article]".
                                   if (oneArticle())
                                       t += QStringLiteral("   [") + QString::number(IdArt) + QStringLiteral(" - ") +
                                           ArticleName + QLatin1Char(']');
                                   return t;
                               }};
    if (oneArticle()) {
        // The width of one of the two page columns, with the spacing of 20 taken off first; it
        // must agree with columnsPerPage and columnSpacing below.
        const double col = (w - 20) / 2;
        s.columns = {number,
                     {.field = QStringLiteral("DFACT"),
                      .title = QStringLiteral("Date"),
                      .x = 30,
                      .width = 80,
                      .format = ColumnFormat::Date},
                     {.field = QStringLiteral("QTE"),
                      .title = QStringLiteral("Quantité"),
                      .x = 110,
                      .width = 80,
                      .format = ColumnFormat::Quantity,
                      .blankZero = false}};
        if (ShowPrices)
            s.columns.push_back({.field = QStringLiteral("P_UNIT"),
                                 .title = QStringLiteral("P.Unitaire"),
                                 .x = 190,
                                 .width = std::min(100.0, col - 190),
                                 .format = ColumnFormat::Money,
                                 .blankZero = false});
        // The total is read through a lambda because it is still being added up when the shape is
        // built.
        s.summaryLines = {{QStringLiteral("T O T A L : "), [this] { return QString::number(m_qtyTotal); }}};
    } else {
        // The designation ends at w - 340, where the quantity starts; the quantity ends at w -
        // 260, which leaves 10 before the price list at w - 250.
        s.columns = {number,
                     {.field = QStringLiteral("DESIG"),
                      .title = QStringLiteral("Désignation"),
                      .x = 30,
                      .width = w - 370,
                      .wrap = true},
                     {.field = QStringLiteral("TOT_QTE"),
                      .title = QStringLiteral("Quantité"),
                      .x = w - 340,
                      .width = 80,
                      .format = ColumnFormat::Quantity,
                      .blankZero = false}};
        if (ShowPrices)
            s.columns.push_back({.field = QStringLiteral("PRIX"),
                                 .title = QStringLiteral("Prix"),
                                 .x = w - 250,
                                 .width = 250,
                                 .value = [this] {
                                     // Distinct prices are joined on one line with " ; ". A pair
                                     // with no entry gives an empty list and so a blank cell.
                                     return QVariant(
                                         m_prices
                                             .value(clientArticleKey(Rows().integer(QStringLiteral("ID_TIERS")),
                                                                     Rows().integer(QStringLiteral("ID_ART"))))
                                             .join(QStringLiteral(" ; ")));
                                 }});
    }
    // Only the single-article rows are narrow enough to be set side by side; the other layout uses
    // the full width.
    if (oneArticle()) {
        s.columnsPerPage = 2;
        s.columnSpacing = 20;
    }
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> VenteCltArtCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // Shared by both entries below, so the article is given in the same way for sales and
    // purchases.
    const Fields articleOrAll{give("IdArt", articleIdOrAll), give("ArticleName", articleNameIfId)};
    // One class serves both entries, and the fixed Side tells them apart. The field names must
    // match those bound in the constructor. ShowPrices is not among the fields listed here, and
    // while it is not given Prepare() asks for it unless the run is unattended.
    r.push_back(
        {.number = 33,
         .rows = {{.id = 47,
                   .code = "RPT_VENTE_CLT_ART",
                   .title = "Etat des ventes par Client et par Article",
                   .group = 2,
                   .order = 215,
                   .page = 2,
                   .paper = 1,
                   .period = 1,
                   .shows = ArticleOnCustomerPage}},
         .variants = {one(listingOf<TfrmRptEtat_Vente_CLT_ART>("TfrmRptEtat_Vente_CLT_ART"),
                          Fields{fixed("Side", "C")} + periodC() + articleOrAll + Fields{give("IdTiers", customerId)},
                          {kCustomerGiven, kArticleGiven})}});
    r.push_back({.number = 34,
                 .rows = {{.id = 48,
                           .code = "RPT_HA_FOUR_ART",
                           .title = "Etat des Achats par Four. et par Article",
                           .group = 4,
                           .order = 640,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .source = RowSource::Both,
                           .shows = ArticleOnPeriodPage | Supplier}},
                 .variants = {one(
                     listingOf<TfrmRptEtat_Vente_CLT_ART>("TfrmRptEtat_Vente_CLT_ART"),
                     Fields{fixed("Side", "F")} + periodC() + articleOrAll + Fields{give("IdTiers", supplierIdOrAll)},
                     {kSupplierGiven, kArticleGiven})}});
    return r;
}
