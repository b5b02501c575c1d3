/*
 * Lists what one customer bought over a period, line by line, either for one article or for the
 * articles of one family. Check refuses a run without a customer, or without a family in the
 * family mode. Open builds a different statement for each mode, and Shape turns its rows into
 * columns common to both. While rows print, printRow decides on each line and adds it to the
 * totals, which the summary band shows at the end. familyMode() is asked at all these stages, so
 * the choice of article or family must not change during a run.
 */
#include "reports/URptPalmares.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "documents/SalesLine.h"
#include "platform/Format.h"
#include "printing/QueryRows.h"
#include "reports/SalesFigures.h"

namespace customer_palmares {
// The mark under the first designation of the article mode.
const QString kDitto = QStringLiteral("          \"    ");
} // namespace customer_palmares

TfrmRptPalmares::TfrmRptPalmares(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bindInteger(QStringLiteral("IdClient"), &IdClient);
    bind(QStringLiteral("ClientName"), &ClientName, Text::Trimmed);
    bindInteger(QStringLiteral("IdArt"), &IdArt);
    bind(QStringLiteral("ArticleName"), &ArticleName, Text::Trimmed);
    bindInteger(QStringLiteral("IdFam"), &IdFam);
    bind(QStringLiteral("FamName"), &FamName, Text::Trimmed);
    TakesPeriod(&DateD, &DateF);
    TakesPeriodCaption(&PeriodText);
    // The earlier handler is kept and called first, because finishBands moves and completes bands
    // that must already exist.
    auto built = m_report.onPrepare;
    m_report.onPrepare = [this, built] {
        built();
        finishBands();
    };
    auto start = m_report.onStart;
    m_report.onStart = [this, start] {
        // All the state of a run is cleared here. A leftover m_firstPrinted would give the first
        // line of a second run the ditto mark instead of the article's name, and leftover sums
        // would inflate the totals.
        m_running = m_qty = m_amount = Money();
        m_firstPrinted = false;
        start();
    };
}

TfrmRptPalmares::~TfrmRptPalmares() = default;

QString TfrmRptPalmares::Check() const {
    if (IdClient == -1) return QStringLiteral("Veuillez sélectionner un client SVP !");
    // The family is required in the family mode alone; with an article chosen, IdFam may stay at
    // -1.
    if (familyMode() && IdFam == -1) return QStringLiteral("Veuillez sélectionner un article ou une famille SVP !");
    return TRptListing::Check();
}

void TfrmRptPalmares::Open(QueryRows& rows) {
    fb::Query& q = rows.query();
    // Each line at its amount after its own discount (the sales lines' rule,
    // pre-tax) beside its net unit price, so that the row multiplies out.
    const QString b = QStringLiteral("B"), a = QStringLiteral("A");
    // Both statements take the same three fragments, so price, amount and the test of what counts
    // as an article line follow one rule in either mode.
    const QString price = InvoicePreTaxNetUnitPriceSql(b, a), amount = sales_line_sql::Ht(b, a),
                  article = ArticleLineSql(b);
    if (familyMode()) {
        // Only the lines of the family's articles: text lines and other families drop out.
        q.SetSQL(QStringLiteral("SELECT A.ID_FACT, A.NOFACT, A.DFACT, B.ID_ART, C.DESIG, %1 AS P_UNIT, B.QTE, "
                                "%2 AS MONTANT FROM FENT A JOIN FDET B ON A.ID_FACT = B.ID_FACT "
                                "JOIN FART C ON C.ID_ART = B.ID_ART AND C.ID_FAM = :ID_FAM "
                                "WHERE A.ID_CLIENT = :ID_CLIENT AND A.DFACT BETWEEN :DATE_D AND :DATE_F AND %3 "
                                "ORDER BY A.NOFACT, A.ID_FACT, B.NUM")
                     .arg(price, amount, article));
        // ID_FAM exists in this statement and ID_ART in the other, so each is bound in its own
        // branch; the parameters common to both are bound after the choice.
        q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(IdFam);
    } else {
        // Whichever number column is chosen, it comes out under the name NOFACT, so the column in
        // Shape reads it without knowing the format.
        const QString number =
            WC().DocNumberFormat == 1 ? QStringLiteral("A.NOFACT1 AS NOFACT") : QStringLiteral("A.NOFACT");
        // ORDER BY 4 means the fourth selected column, P_UNIT, so dearest prices come first. A
        // column inserted before it would silently change the sort.
        q.SetSQL(QStringLiteral("SELECT A.ID_FACT, %1, A.DFACT, %2 AS P_UNIT, B.QTE, %3 AS MONTANT "
                                "FROM FENT A JOIN FDET B ON A.ID_FACT = B.ID_FACT "
                                "WHERE A.ID_CLIENT = :ID_CLIENT AND B.ID_ART = :ID_ART "
                                "AND A.DFACT BETWEEN :DATE_D AND :DATE_F AND %4 "
                                "ORDER BY 4 DESC, A.DFACT, A.ID_FACT, B.NUM")
                     .arg(number, price, amount, article));
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
    }
    q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(IdClient);
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
}

ListingShape TfrmRptPalmares::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Palmarès client");
    s.caption = PeriodCaption();
    s.subtitle = QStringLiteral("Client : ") + QString::number(IdClient) + QStringLiteral(" - ") + ClientName;
    // The offsets from w close on the page: the designation ends at 160 + w - 490 = w - 330, then
    // 90, 100 and 140 lead to w. finishBands repeats these offsets for the totals, so both places
    // move together.
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("DFACT"),
         .title = QStringLiteral("Date Facture"),
         .x = 0,
         .width = 85,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("NOFACT"),
         .title = QStringLiteral("No Facture"),
         .x = 85,
         .width = 75,
         .value =
             [this] {
                 // The number is padded on the left with zeros to six characters, so 42 prints as
                 // 000042.
                 return QVariant(PadLeft(Rows().str(QStringLiteral("NOFACT")).trimmed(), QStringLiteral("0"), 6));
             },
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
        {.field = QStringLiteral("DESIG"),
         .title = QStringLiteral("Désignation"),
         .x = 160,
         .width = w - 160 - 330,
         .value = [this] { return QVariant(familyMode() ? Rows().str(QStringLiteral("DESIG")) : ArticleName); },
         .wrap = true},
        {.field = QStringLiteral("QTE"),
         .title = QStringLiteral("Quantité "),
         .x = w - 330,
         .width = 90,
         .format = ColumnFormat::Quantity,
         .blankZero = false},
        {.field = QStringLiteral("P_UNIT"),
         .title = QStringLiteral("P. Unit."),
         .x = w - 240,
         .width = 100,
         .format = ColumnFormat::Money,
         .blankZero = false},
        {.field = QStringLiteral("TOTAL"),
         .title = QStringLiteral("Total "),
         .x = w - 140,
         .width = 140,
         .format = ColumnFormat::Money,
         .blankZero = false,
         .value = [this] { return QVariant::fromValue(Rows().money(QStringLiteral("MONTANT"))); }},
    };
    // The article mode prints a line of no quantity only once the running
    // quantity of the lines read is not 0; a line with a quantity always
    // prints, so that a credit note's line, which may bring the running
    // quantity back to 0, still nets the totals. The totals take the printed
    // lines, so that each is the sum of its column.
    s.printRow = [this] {
        const Money qte = Rows().money(QStringLiteral("QTE"));
        if (!familyMode()) {
            // The line is added before the test. With quantities 0, 5, 0, -5, 0 the running sum
            // goes 0, 5, 5, 0, 0: the first and the last line are dropped, the middle three print.
            m_running += qte;
            if (qte.isZero() && m_running.isZero()) return false;
        }
        // These sums stand after the early return, so a line that is not printed adds neither its
        // quantity nor its amount.
        m_qty += qte;
        m_amount += Rows().money(QStringLiteral("MONTANT"));
        return true;
    };
    s.documentTitle = QStringLiteral("Palmarès client");
    return s;
}

// The family under the customer in the family mode; the totals under their
// columns ("TOTAL : " under the quantities, or under the prices in the family
// mode, which prints no quantity total); the ditto mark after the first line.
void TfrmRptPalmares::finishBands() {
    const double w = m_report.page.printableWidth();
    const QFont bold = report::ReportFont(QStringLiteral("Arial"), 9, report::Bold);
    if (report::Band* head = m_report.find(QStringLiteral("bdPageHeader")); head && familyMode()) {
        // The family goes 18 below the subtitle, or at the foot of the band when there is no
        // subtitle. With the subtitle at 40, y is 58: a title strip at 58 moves to 76 and the
        // family takes its place.
        const report::Element* sub = head->find(QStringLiteral("lSubTitle"));
        const double y = sub ? sub->rect.y() + 18 : head->height;
        // The tolerance of 0.5 catches elements placed a fraction above y. The loop runs before
        // lFam is added, or the new text would be pushed down as well.
        for (const auto& e : head->elements())
            if (e->rect.y() >= y - 0.5) e->rect.translate(0, 18);
        head->addText(QStringLiteral("lFam"), {0, y, w, 16}, QString::number(IdFam) + QStringLiteral(" - ") + FamName,
                      bold);
        // The band grows by the same 18 as its elements moved, so that the shifted titles still
        // lie inside it.
        head->height += 18;
    }
    if (report::Band* det = m_report.find(QStringLiteral("bdDetail"))) {
        // The mark is set after the band has printed, so the first line still shows the article's
        // name and the ditto starts with the second.
        det->afterPrint = [this](report::Band&) { m_firstPrinted = true; };
        // under the first line of the article mode, the ditto mark as it is
        if (report::Element* desig = det->find(QStringLiteral("dbDESIG")))
            desig->onPrint = [this, wrap = desig->onPrint](QString& text) {
                if (!familyMode() && m_firstPrinted) text = customer_palmares::kDitto;
                // The handler found on the element runs last and so receives the text that will
                // print, be it the name or the ditto mark.
                if (wrap) wrap(text);
            };
    }
    report::Band* sum = m_report.addBand(report::BandKind::Summary, 26, QStringLiteral("bdSummary"));
    sum->addLine(QStringLiteral("shpTotalRule"), {w - 330, 1, 330, 1});
    // The label is 98 wide and ends 2 before the figure's column: at w - 142 before the amounts in
    // the family mode, at w - 332 before the quantities otherwise.
    const double labelX = familyMode() ? w - 240 : w - 430;
    sum->addText(QStringLiteral("lTotal"), {labelX, 5, 98, 16}, QStringLiteral("TOTAL : "), bold,
                 Qt::AlignRight | Qt::AlignVCenter);
    if (!familyMode())
        sum->addField(
            QStringLiteral("lblTotQ"), {w - 328, 5, 86, 16},
            [this] { return QVariant(listing::QuantityText(m_qty, WC().PrintIntegerQty)); }, bold,
            Qt::AlignRight | Qt::AlignVCenter);
    // The amount is fetched when the summary prints, after the rows have been added; text fixed
    // here would show the sum before the run.
    sum->addField(
        QStringLiteral("lblTotG"), {w - 138, 5, 136, 16}, [this] { return QVariant(listing::MoneyText(m_amount)); },
        bold, Qt::AlignRight | Qt::AlignVCenter);
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> PalmaresCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // The entry hands over both the article and the family, and the report picks its mode from
    // them. The names of the ids and captions are those bound in the constructor and must stay the
    // same in both places.
    r.push_back({.number = 11,
                 .rows = {{.id = 28,
                           .code = "RPT_PALMARES",
                           .title = "Palmarès Client",
                           .group = 2,
                           .order = 230,
                           .page = 6,
                           .paper = 1,
                           .period = 1,
                           .numdeb = 1,
                           .numfin = 1,
                           .shows = PalmCustomer}},
                 .variants = {one(listingOf<TfrmRptPalmares>("TfrmRptPalmares"),
                                  Fields{give("IdClient", palmCustomerId), give("IdArt", articleIdOrAll),
                                         give("IdFam", palmFamily), give("ClientName", palmCustomerName),
                                         give("ArticleName", articleName), give("FamName", palmFamilyName)} +
                                      periodC() + Fields{give("PeriodText", periodText)},
                                  {{palmCustomerNotNumber, SelectCustomerPlease2, "edCodeClt"},
                                   {noArticleNoFamily, SelectArticleOrFamily, "cmbFam_Palm"},
                                   {articleGivenNotNumber, SelectArticle, "edCodeArt"}})}});
    return r;
}
