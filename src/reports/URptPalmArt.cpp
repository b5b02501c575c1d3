/*
 * Lists the quantities of one article sold over a period at each unit price, with the amount of
 * each price, in two columns per page. Prepare groups invoice lines and counter tickets by price,
 * writes quantity, price and source letter to the work table W_PLM_ART and keeps the amounts in
 * m_amounts. Open reads the table back, and rowAmount joins a row to its amount by source letter
 * and price. The totals grow as rows pass through printRow and are read by the summary band that
 * finishBands adds. Prepare therefore has to run before the rows are read.
 */
#include "reports/URptPalmArt.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "documents/SalesLine.h"
#include "fb/Query.h"
#include "printing/QueryRows.h"
#include "reports/SalesFigures.h"
#include "reports/WorkTable.h"

namespace article_palmares {
constexpr double kQtyX = 0, kQtyW = 100, kPriceX = 100, kPriceW = 100, kTotalX = 200;
} // namespace article_palmares

TfrmRptPalmArt::TfrmRptPalmArt(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bindInteger(QStringLiteral("IdArt"), &IdArt);
    bind(QStringLiteral("ArticleName"), &ArticleName, Text::Trimmed);
    TakesPeriod(&DateD, &DateF);
    TakesPeriodCaption(&PeriodText);
    // The handler already installed runs first, since finishBands looks up by name the bands it
    // has built and changes them.
    auto built = m_report.onPrepare;
    m_report.onPrepare = [this, built] {
        built();
        finishBands();
    };
    auto start = m_report.onStart;
    m_report.onStart = [this, start] {
        // The totals go back to zero at each start; otherwise a second run of the same report
        // object would add to the figures of the first.
        m_qty = m_amount = Money();
        start();
    };
}

TfrmRptPalmArt::~TfrmRptPalmArt() = default;

QString TfrmRptPalmArt::Check() const {
    // Here -1 means that no article is chosen, not every article: Open and the subtitle serve a
    // single one.
    if (IdArt == -1) return QStringLiteral("Veuillez sélectionner un article SVP !");
    return TRptListing::Check();
}

void TfrmRptPalmArt::Prepare() {
    fb::Connection& c = Connection();
    FillOptions o;
    o.message = QStringLiteral("Ventes, patientez ...");
    o.doneText = QStringLiteral("Traitements terminés.");
    o.quiet = Unattended;
    FillWorkTable(c, ArticlePricesTable(), o, [&](WorkTableFill& fill) {
        // The entries are matched by position with prices[] and amounts[] through side, so a
        // source added or moved here needs the same change in both arrays. The letter in type is
        // what later tells invoices from tickets.
        const struct {
            const char* header;
            const char* lines;
            const char* type;
            const char* message;
        } sources[] = {{"FENT", "FDET", "V", "Ventes, patientez ..."},
                       {"FENT_CS", "FDET_CS", "C", "Ventes Caisse, patientez ..."}};
        // The prices pre-tax, an invoice line's after its own discount: a
        // ticket's and a counter sale's hold the tax. Each price's amount is
        // the sum of its lines' by the sales lines' rule.
        const QString b = QStringLiteral("B"), a = QStringLiteral("A"), rate = QStringLiteral("COALESCE(B.TVA, F.TVA)");
        const QString prices[] = {InvoicePreTaxNetUnitPriceSql(b, a),
                                  PreTaxUnitPriceSql(b, QStringLiteral("TRUE"), rate)};
        const QString amounts[] = {sales_line_sql::Ht(b, a), sales_line_sql::TicketHt(b, rate)};
        // The amounts below are added with +=, so entries left from an earlier fill would be
        // counted again.
        m_amounts.clear();
        int side = 0;
        for (const auto& src : sources) {
            // GROUP BY 1 groups on the computed price, the first selected column: 2 pieces and 3
            // pieces sold at 90 give one row of quantity 5. The LEFT JOIN to FART supplies the tax
            // rate where the line has none, and keeps lines whose article has no record.
            fb::Query q(c,
                        QStringLiteral("SELECT %3 AS P_UNIT, SUM(B.QTE) AS TOT_QTE, SUM(%4) AS MONTANT FROM %1 A "
                                       "JOIN %2 B ON A.ID_FACT = B.ID_FACT LEFT JOIN FART F ON F.ID_ART = B.ID_ART "
                                       "WHERE B.ID_ART = :ID_ART "
                                       "AND A.DFACT BETWEEN :DATE_D AND :DATE_F GROUP BY 1")
                            .arg(QLatin1String(src.header), QLatin1String(src.lines), prices[side], amounts[side]));
            ++side;
            q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
            q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
            q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
            q.Open();
            fill.phase(QString::fromUtf8(src.message), 0);
            for (; !q.Eof(); q.Next()) {
                const Money price = q.FieldByName(QStringLiteral("P_UNIT")).AsDecimal();
                // The key holds the letter beside the price, so 90 from invoices and 90 from
                // tickets stay two entries. A new key starts from an empty Money.
                m_amounts[{QString::fromLatin1(src.type), price}] +=
                    q.FieldByName(QStringLiteral("MONTANT")).AsDecimal();
                // The values go in by position, as quantity, price and type. The amount is not
                // among them, which is why it is kept in m_amounts.
                fill.add({QVariant::fromValue(q.FieldByName(QStringLiteral("TOT_QTE")).AsDecimal()),
                          QVariant::fromValue(price), QString::fromLatin1(src.type)});
            }
        }
    });
}

Money TfrmRptPalmArt::rowAmount() const {
    // The letter is trimmed because the key was stored without padding. The result is the stored
    // sum of the lines' amounts, not QTE times P_UNIT, which could differ by rounding.
    const auto it =
        m_amounts.find({Rows().str(QStringLiteral("TYPE_FACT")).trimmed(), Rows().money(QStringLiteral("P_UNIT"))});
    return it == m_amounts.end() ? Money() : it->second;
}

void TfrmRptPalmArt::Open(QueryRows& rows) {
    // At equal prices the descending TYPE_FACT puts "V" before "C", so the invoice row stands
    // above the ticket row.
    rows.query().SetSQL(QStringLiteral("SELECT * FROM W_PLM_ART ORDER BY P_UNIT DESC, TYPE_FACT DESC"));
}

ListingShape TfrmRptPalmArt::Shape() {
    using namespace article_palmares;
    ListingShape s;
    s.title = QStringLiteral("Palmarès Article");
    s.caption = PeriodCaption();
    s.subtitle = QString::number(IdArt) + QStringLiteral(" - ") + ArticleName;
    // These positions are those of one column of the page. The last field ends at 200 + 140 = 340,
    // which has to fit the colW that finishBands computes.
    s.columns = {
        {.field = QStringLiteral("QTE"),
         .title = QStringLiteral("Quantité "),
         .x = kQtyX,
         .width = kQtyW,
         .format = ColumnFormat::Quantity,
         .blankZero = false},
        {.field = QStringLiteral("P_UNIT"),
         .title = QStringLiteral("Prix unitaire"),
         .x = kPriceX,
         .width = kPriceW,
         .format = ColumnFormat::Money,
         .blankZero = false},
        {.field = QStringLiteral("TOTAL"),
         .title = QStringLiteral("Total "),
         .x = kTotalX,
         .width = 140,
         .format = ColumnFormat::Money,
         .blankZero = false,
         .value = [this] { return QVariant::fromValue(rowAmount()); }},
    };
    // The filter refuses no row and serves to add up the totals, so it must be called once per
    // row: a second call would count the row twice.
    s.printRow = [this] {
        m_qty += Rows().money(QStringLiteral("QTE"));
        m_amount += rowAmount();
        return true;
    };
    s.documentTitle = QStringLiteral("Palmarès article");
    return s;
}

// Two columns of rows per page, their titles over each; a ticket's quantity
// in bold; the totals under the columns.
void TfrmRptPalmArt::finishBands() {
    using namespace article_palmares;
    m_report.columns = 2;
    m_report.columnSpacing = 12;
    m_report.columnsAcross = false;
    // For example, a printable width of 692 less the spacing of 12 leaves 340 for each column,
    // just what the three fields take.
    const double colW = (m_report.page.printableWidth() - m_report.columnSpacing) / 2;
    const QFont bold = report::ReportFont(QStringLiteral("Arial"), 9, report::Bold);
    const QFont normal = report::ReportFont(QStringLiteral("Arial"), 9);
    if (report::Band* head = m_report.find(QStringLiteral("bdPageHeader"))) {
        // the strip of titles is repeated over the second column
        std::vector<std::tuple<QString, QRectF, QString, QFont, Qt::Alignment, bool>> copies;
        // The copies are gathered first and added in a second loop, because adding an element
        // while walking the band's own list could invalidate the iteration.
        for (const auto& e : head->elements()) {
            // The strip is narrowed before it is copied, so both strips get the width of one
            // column. Elements that are neither the strip nor an "lbl" title are left single.
            if (e->name == QLatin1String("shpTitles"))
                e->rect.setWidth(colW);
            else if (!e->name.startsWith(QLatin1String("lbl")))
                continue;
            // With a colW of 340 and a spacing of 12 the shift is 352: the price title at 100 is
            // repeated at 452.
            copies.emplace_back(e->name + QStringLiteral("_2"), e->rect.translated(colW + m_report.columnSpacing, 0),
                                e->text, e->font, e->align, e->kind == report::ItemKind::Text);
        }
        for (const auto& [name, rect, text, font, align, isText] : copies) {
            if (isText)
                head->addText(name, rect, text, font, align);
            else
                head->addRect(name, rect, 1, QColor(235, 235, 235));
        }
    }
    if (report::Band* det = m_report.find(QStringLiteral("bdDetail"))) {
        auto base = det->beforePrint;
        det->beforePrint = [this, base, bold, normal](report::Band& b, bool& print) {
            if (base) base(b, print);
            // The element is reused from row to row, so the font is set both ways; without the
            // normal case, the rows after a ticket would stay bold.
            if (report::Element* q = b.find(QStringLiteral("dbQTE")))
                q->font = Rows().str(QStringLiteral("TYPE_FACT")) == QLatin1String("C") ? bold : normal;
        };
    }
    report::Band* sum = m_report.addBand(report::BandKind::Summary, 26, QStringLiteral("bdSummary"));
    sum->addLine(QStringLiteral("shpTotalRule"), {0, 1, kTotalX + 140, 1});
    // The total is read through a lambda when the band prints; at the time the band is built, no
    // row has been counted yet.
    sum->addField(
        QStringLiteral("lblTotQ"), {kQtyX + 2, 5, kQtyW - 4, 16},
        [this] { return QVariant(listing::QuantityText(m_qty, WC().PrintIntegerQty)); }, bold,
        Qt::AlignRight | Qt::AlignVCenter);
    sum->addText(QStringLiteral("lTotal"), {kPriceX + 2, 5, kPriceW - 4, 16}, QStringLiteral("TOTAL : "), bold,
                 Qt::AlignRight | Qt::AlignVCenter);
    sum->addField(
        QStringLiteral("lblTotG"), {kTotalX + 2, 5, 136, 16}, [this] { return QVariant(listing::MoneyText(m_amount)); },
        bold, Qt::AlignRight | Qt::AlignVCenter);
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> PalmArtCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // IdArt and ArticleName are the names bound in the constructor; renaming one there means
    // renaming it here.
    r.push_back({.number = 13,
                 .rows = {{.id = 8,
                           .code = "RPT_PALM_ART",
                           .title = "Palmarès Article",
                           .group = 3,
                           .order = 80,
                           .page = 6,
                           .paper = 1,
                           .period = 1,
                           .hides = Depot | PalmFamily}},
                 .variants = {one(listingOf<TfrmRptPalmArt>("TfrmRptPalmArt"),
                                  Fields{give("IdArt", articleIdOrAll), give("ArticleName", articleName)} + periodB() +
                                      Fields{give("PeriodText", periodText)},
                                  {{articleNotNumber, SelectArticle, "edCodeArt"}})}});
    return r;
}
