/*
 * Lists the articles sold in a period with the total quantity and, in up to five slots, the prices
 * they sold at with the quantity under each. Open() first calls gather(), which sums invoice and
 * ticket lines into m_sales by article, then sets the query for the article rows. While rows
 * print, the cells, the print hooks and the row filter take their figures from current(), which
 * finds the row's article in m_sales once and keeps the result. The constructor adds what the
 * column list cannot express: a second line in each price cell and the circled plus.
 */
#include "reports/URptEtatVentePrix.h"

#include "core/WorkingContext.h"
#include "reports/CatalogueReport.h"

#include <QHash>
#include <algorithm>

#include "fb/Query.h"
#include "printing/QueryRows.h"
#include "reports/SalesFigures.h"
#include "report/Report.h"

TfrmRptEtatVentePrix::TfrmRptEtatVentePrix(fb::Connection* conn, QObject* owner) : TRptSalesListing(conn, owner) {
    bindInteger(QStringLiteral("IdFam"), &IdFam);
    TakesPeriodCaption(&PeriodText);
    auto base = m_report.onPrepare;
    // The base handler runs first because the elements looked up below are expected on the detail
    // band afterwards. When the band is absent nothing is added.
    m_report.onPrepare = [this, base] {
        base();
        report::Band* det = m_report.find(QStringLiteral("bdDetail"));
        if (!det) return;
        // Under each price, the quantity sold at it; the mark for more prices.
        const QFont font = report::ReportFont(QStringLiteral("Arial"), 8);
        for (int i = 1; i <= kSlots; ++i) {
            const report::Element* price = det->find(QStringLiteral("dbPV%1").arg(i));
            if (!price) continue;
            // The quantity takes its place and width from the price cell above it and occupies 16
            // to 30 of the 32 high row. A slot past the article's last price stays blank here,
            // while its price cell prints a dash.
            det->addField(
                QStringLiteral("dbQV%1").arg(i), QRectF(price->rect.x(), 16, price->rect.width(), 14),
                [this, i] {
                    const ArticleSales& a = current();
                    return QVariant(i <= int(a.prices.size())
                                        ? listing::QuantityText(a.prices[size_t(i - 1)].qty, WC().PrintIntegerQty)
                                        : QString());
                },
                font, Qt::AlignRight | Qt::AlignVCenter);
        }
        // The fifth price column ends at w - 40, so the circle, from w - 18 to w - 2, stands clear
        // of it.
        const double right = m_report.page.printableWidth();
        det->addCircle(QStringLiteral("shpPlus"), {right - 18, 6, 16, 16});
        det->addText(QStringLiteral("lPlus"), {right - 18, 6, 16, 16}, QStringLiteral("+"),
                     report::ReportFont(QStringLiteral("Arial"), 9, report::Bold), Qt::AlignCenter);
        auto prev = det->beforePrint;
        // The same two elements serve every row, so their visibility is set each time, both ways.
        // Five prices hide the mark, six show it. An earlier hook on the band is kept and runs
        // first.
        det->beforePrint = [this, prev](report::Band& b, bool& print) {
            if (prev) prev(b, print);
            const bool more = int(current().prices.size()) > kSlots;
            b[QStringLiteral("shpPlus")].visible = more;
            b[QStringLiteral("lPlus")].visible = more;
        };
    };
}

// Quantities by article and price, summed by the database in one pass over
// the invoice lines and one over the ticket lines. The lines are first summed
// by article, unit price, rate (and the invoice's tax-inclusive flag), the
// columns the pre-tax price is made of: the price is then worked out, and the
// article's card read, once per such group rather than once per line. The rows
// come by article: an article is looked up once, not once per price; the text
// of a price is made once per distinct price.
void TfrmRptEtatVentePrix::gather() {
    // m_current points into m_sales, so clearing the map without resetting the pointer would leave
    // it dangling.
    m_sales.clear();
    m_currentRow = -1;
    m_current = nullptr;
    QHash<qint64, QString> priceTexts;
    auto read = [&](const QString& head, const QString& lines) {
        // The prices pre-tax: a ticket's and a counter sale's hold the tax.
        const bool tickets = lines == QLatin1String("FDET_CS");
        const QString g = QStringLiteral("G");
        // A ticket line's rate falls back to the article's when the line has none, which is why
        // the ticket query joins FART even without a family. The invoice expression draws on G
        // alone and needs no join.
        const QString price = tickets
            ? PreTaxUnitPriceSql(g, QStringLiteral("TRUE"), QStringLiteral("COALESCE(G.TVA, F.TVA)"))
            : InvoicePreTaxUnitPriceSql(g, g);
        // The price is filled in before the next piece is appended, because that piece has its own
        // %1 and %2 for the tables.
        QString sql =
            QStringLiteral("SELECT G.ID_ART, %1, SUM(G.QTE) FROM (SELECT D.ID_ART, D.P_UNIT, D.TVA, ").arg(price);
        sql += tickets ? QStringLiteral("SUM(D.QTE) QTE FROM %1 D JOIN %2 E ON D.ID_FACT = E.ID_FACT ")
                       : QStringLiteral("E.PRIX_TTC, SUM(D.QTE) QTE FROM %1 D JOIN %2 E ON D.ID_FACT = E.ID_FACT ");
        sql = sql.arg(lines, head);
        sql += QStringLiteral("WHERE E.DFACT >= :DATED AND E.DFACT <= :DATEF ");
        // The invoice select has one more column, PRIX_TTC, hence one more position to group by.
        sql += tickets ? QStringLiteral("GROUP BY 1, 2, 3) G ") : QStringLiteral("GROUP BY 1, 2, 3, 4) G ");
        // A line whose article is gone keeps its price when no family is asked.
        if (IdFam > 0)
            sql += QStringLiteral("JOIN FART F ON F.ID_ART = G.ID_ART AND F.ID_FAM = :ID_FAM ");
        else if (tickets)
            sql += QStringLiteral("LEFT JOIN FART F ON F.ID_ART = G.ID_ART ");
        // The outer grouping merges inner groups that come to the same pre-tax price, for instance
        // one price at two rates. Ordering by article lets the loop below keep its pointer, and
        // the descending price fills the slots from the highest down.
        sql += QStringLiteral("GROUP BY 1, 2 ORDER BY 1, 2 DESC");
        fb::Query q(Connection(), sql);
        q.ParamByName(QStringLiteral("DATED")).AsDate(FirstDay());
        q.ParamByName(QStringLiteral("DATEF")).AsDate(LastDay());
        if (IdFam > 0) q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(IdFam);
        q.Open();
        fb::Field& art = q.FieldByIndex(0);
        fb::Field& unit = q.FieldByIndex(1);
        fb::Field& sum = q.FieldByIndex(2);
        // Null forces a lookup on the first row, even for an article numbered 0. The pointer stays
        // valid as articles are added, since a std::map does not move its elements.
        ArticleSales* a = nullptr;
        qint64 id = 0;
        for (; !q.Eof(); q.Next()) {
            const qint64 rowId = art.AsInteger();
            if (!a || rowId != id) {
                id = rowId;
                a = &m_sales[id];
            }
            const Money p = unit.AsDecimal();
            auto text = priceTexts.find(p.raw());
            if (text == priceTexts.end()) text = priceTexts.insert(p.raw(), listing::MoneyText(p));
            const QString& price = *text;
            const Money qty = sum.AsDecimal();
            // The total takes in every price, including those beyond the printed slots.
            a->total += qty;
            // Prices are matched by their text, so two that differ only in decimals not printed
            // share one slot and add their quantities.
            auto it =
                std::find_if(a->prices.begin(), a->prices.end(), [&](const PriceQty& x) { return x.price == price; });
            if (it == a->prices.end())
                a->prices.push_back({price, qty});
            else
                it->qty += qty;
        }
    };
    // Invoices come first, so their prices take the first slots. With four invoice prices and two
    // new ticket prices, the higher ticket price gets slot 5 and the other only causes the plus.
    read(QStringLiteral("FENT"), QStringLiteral("FDET"));
    read(QStringLiteral("FENT_CS"), QStringLiteral("FDET_CS"));
}

// The result is kept until recNo() changes, and the members are mutable so that this const method
// can keep it. An article without sales yields the static empty entry, whose zero total makes
// printRow leave the row out; it is static because the pointer outlives the call.
const TfrmRptEtatVentePrix::ArticleSales& TfrmRptEtatVentePrix::current() const {
    static const ArticleSales none;
    const int row = Rows().recNo();
    if (!m_current || row != m_currentRow) {
        auto it = m_sales.find(Rows().integer(QStringLiteral("ID_ART")));
        m_current = it == m_sales.end() ? &none : &it->second;
        m_currentRow = row;
    }
    return *m_current;
}

void TfrmRptEtatVentePrix::Open(QueryRows& rows) {
    // Sales are gathered for the same family as the rows. The rows come from FART, so sales of an
    // article no longer in that table have no row to appear on.
    gather();
    fb::Query& q = rows.query();
    if (IdFam > 0) {
        q.SetSQL(QStringLiteral("SELECT ID_ART, DESIG FROM FART WHERE ID_FAM=:ID_FAM ORDER BY DESIG, ID_ART"));
        q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(IdFam);
    } else {
        q.SetSQL(QStringLiteral("SELECT ID_ART, DESIG FROM FART ORDER BY DESIG, ID_ART"));
    }
}

ListingShape TfrmRptEtatVentePrix::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Etat des Ventes par Prix de vente");
    s.caption = PeriodCaption();
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    // Landscape must be set before the printable width is read, as the columns are placed from it.
    s.page.landscape = true;
    const double w = s.page.printableWidth();
    // Two lines fit in a row: the top-aligned cells use the upper half and the quantities added in
    // the constructor start at 16.
    s.rowHeight = 32;
    s.columns = {
        {.field = QStringLiteral("ID_ART"),
         .title = QStringLiteral("Code"),
         .x = 0,
         .width = 50,
         .align = Qt::AlignHCenter | Qt::AlignTop},
        {.field = QStringLiteral("DESIG"),
         .title = QStringLiteral("Désignation"),
         .x = 50,
         .width = w - 620,
         .align = Qt::AlignLeft | Qt::AlignTop,
         .wrap = true},
        {.field = QStringLiteral("QTE"),
         .title = QStringLiteral("Quantité "),
         .x = w - 570,
         .width = 80,
         .format = ColumnFormat::Quantity,
         .blankZero = false,
         .value = [this] { return QVariant::fromValue(current().total); },
         .align = Qt::AlignRight | Qt::AlignTop},
    };
    // The slots run from w - 490 in steps of 90, so slot 5 covers w - 130 to w - 40. The index is
    // captured by value because the cell is evaluated after the loop has ended.
    for (int i = 1; i <= kSlots; ++i)
        s.columns.push_back({.field = QStringLiteral("PV%1").arg(i),
                             .title = QStringLiteral("P.Vente %1").arg(i),
                             .x = w - 490 + (i - 1) * 90,
                             .width = 90,
                             .value =
                                 [this, i] {
                                     const ArticleSales& a = current();
                                     return QVariant(i <= int(a.prices.size()) ? a.prices[size_t(i - 1)].price
                                                                               : QStringLiteral("-"));
                                 },
                             .align = Qt::AlignRight | Qt::AlignTop});
    // An article that sold nothing (or as much back as it sold) is left out.
    s.printRow = [this] { return !current().total.isZero(); };
    s.skippedRowsTakeNumber = false;
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> EtatVentePrixCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    r.push_back(
        {.number = 36,
         .rows = {{.id = 20,
                   .code = "RPT_ETAT_V_PRIX",
                   .title = "Etat des ventes par prix de vente",
                   .group = 1,
                   .order = 145,
                   .page = 4,
                   .paper = 1,
                   .period = 1,
                   .shows = Family}},
         .variants = {one(listingOf<TfrmRptEtatVentePrix>("TfrmRptEtatVentePrix"),
                          Fields{give("IdFam", familyNw)} + periodB() + Fields{give("PeriodText", periodText)})}});
    return r;
}
