/*
 * Prints four kinds of order paper from one class: two purchase orders, a pick-up order and a
 * request for prices. The model given to the constructor selects the columns, rules, queries,
 * texts and band heights, and the bands are built once from these. At each start reportStart()
 * loads the header, the supplier and the lines, and chooses the row height and the depth of the
 * vertical rules. The band handlers then fill the elements by name, row by row, changing shared
 * elements that the next row must reset.
 */
#include "printing/URptBC.h"
#include <QFileInfo>
#include <algorithm>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "printing/DocBlocks.h"
#include "printing/PaperStyle.h"

using namespace report;
using namespace paper;

namespace {

struct OrderCol {
    // Null for a column that has a heading but no cell to fill; buildDetail() skips it.
    const char* name; // detail cell
    const char* caption;
    const char* caption2; // second caption line, or nullptr
    double x, w;
    Qt::Alignment align;
    double caption2Pt = 9; // the second caption line's size
};


// The same list places the headings in buildTitle() and the cells in buildDetail(), which keeps
// them aligned. A cell name here must match the one detailBeforePrint() writes to, since a name it
// does not find is passed over silently.
std::vector<OrderCol> columnsOf(OrderModel m) {
    switch (m) {
    case OrderModel::Order:
        return {{"dbNo", "No", nullptr, 4, 27, C},
                {"dbCode", "Code", nullptr, 40, 57, Lf},
                {"dbDesig", "Désignation", nullptr, 112, 357, Lf},
                {"dbQte", "Quantité", nullptr, 485, 96, C},
                {"dbUM", "U.M", nullptr, 595, 90, C}};
    case OrderModel::OrderRef:
        return {{"dbNo", "No", nullptr, 4, 27, C},
                {"dbCode", "Référence", nullptr, 40, 82, Lf},
                {"dbDesig", "Désignation", nullptr, 128, 341, Lf},
                {"dbQte", "Quantité", nullptr, 485, 96, C},
                {"dbUM", "U.M", nullptr, 595, 90, C}};
    case OrderModel::PickUp:
        return {{"dbNo", "No", nullptr, 4, 17, C},
                {"dbChauf", "Nom et prénoms chauffeur", nullptr, 28, 197, Lf},
                {"dbMatricule", "Matricule", "Camion", 230, 86, C},
                {"dbDesig", "Désignation", nullptr, 325, 211, Lf},
                {"dbFormat", "Format", nullptr, 541, 101, C},
                {"dbQte", "Quantité", "Tonnes/Palette", 649, 73, C, 7.5}}; // the narrow column's caption
    // The two price columns have no cell name: their rows carry only the empty frames that
    // buildDetail() adds at the same left edges and widths, 488 by 93 and 588 by 109.
    case OrderModel::Request:
        return {{"dbNo", "No", nullptr, 4, 27, C},
                {"dbCode", "Code", nullptr, 40, 49, Lf},
                {"dbDesig", "Désignation", nullptr, 102, 285, Lf},
                {"dbQte", "Quantité", nullptr, 397, 80, C},
                {nullptr, "Px Unit. TTC ", nullptr, 488, 93, C},
                {nullptr, "Total TTC", nullptr, 588, 109, C}};
    }
    return {};
}

// Left positions of the vertical rules, outer edges included. They must lie in the gaps between
// the columns of columnsOf(), so a column that is moved needs its rule moved too.
std::vector<double> rulesOf(OrderModel m) {
    switch (m) {
    case OrderModel::Order: return {0, 35, 103, 479, 587, 703};
    case OrderModel::OrderRef: return {0, 35, 123, 479, 587, 703};
    case OrderModel::PickUp: return {0, 22, 227, 321, 538, 645, 724};
    case OrderModel::Request: return {0, 35, 93, 391, 480, 585, 703};
    }
    return {};
}

} // namespace

// The width is set before the build methods run, because they size the frames and horizontal rules
// from it. The pick-up order is wider, 728 against 707, to hold its extra columns.
TOrderLayout::TOrderLayout(OrderModel model, QObject* owner)
    : TRptLayout(owner), m_model(model), m_width(model == OrderModel::PickUp ? 728 : 707) {
    bind(QStringLiteral("IdFact"), &IdFact);

    switch (m_model) {
    case OrderModel::Order:
    case OrderModel::OrderRef:
    case OrderModel::PickUp: m_report.title = QStringLiteral("Bon de Commande"); break;
    case OrderModel::Request: m_report.title = QStringLiteral("Demande de Profoma"); break;
    }
    m_report.page = CentredA4(m_width);
    fb::Connection& conn = DM()->NARDEX;
    qEnt = std::make_unique<QueryRows>(conn);
    qDet = std::make_unique<QueryRows>(conn);
    buildTitle();
    buildDetail();
    buildSummary();
    buildFooter();
    m_report.onStart = [this] { reportStart(); };
    // The detail rules are much taller than a row, for instance 600 against 24, so they run on
    // below the last line. The finished pages go through ClipColumnRules to deal with them.
    m_report.onFinish = [](ReportPages& p) { ClipColumnRules(p); };
}

TOrderLayout::~TOrderLayout() = default;

// The file name is added with no separator, so the folder setting must already end with one.
QString TOrderLayout::StampFile() { return WC().DossierSettingsDir + QStringLiteral("Cachet.jpg"); }

// Must name the table that headerSql() reads, as DocumentExists() checks this one before the
// report loads the other.
QString TOrderLayout::headerTable() const {
    return m_model == OrderModel::Request ? QStringLiteral("FENT_DP") : QStringLiteral("FENT_C");
}

QString TOrderLayout::headerSql() const {
    switch (m_model) {
    case OrderModel::Order:
    case OrderModel::OrderRef:
        return QStringLiteral(
            "SELECT ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MTHT, MTTVA, NB FROM FENT_C "
            "WHERE ID_FACT=:ID_FACT");
    case OrderModel::PickUp:
        return QStringLiteral(
            "SELECT ID_FACT, NOFACT, DFACT, ID_FOUR, ID_CHAUF, MATRICULE, NB FROM FENT_C "
            "WHERE ID_FACT=:ID_FACT");
    case OrderModel::Request:
        return QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, NB FROM FENT_DP WHERE ID_FACT=:ID_FACT");
    }
    return QString();
}

// The left join keeps lines that have no article, such as free text lines. Both tables have a
// DESIG, hence the two aliases: DESIG_DET is the line's own text and DESIG_ART the article's name.
// Lines with the same NUM are ordered by article.
QString TOrderLayout::lineSql() const {
    switch (m_model) {
    case OrderModel::Order:
        return QStringLiteral(
            "SELECT ID_FACT, A.ID_ART, NUM, A.DESIG AS DESIG_DET, QTE, P_UNIT, A.TVA, CTL, "
            "B.DESIG AS DESIG_ART, UM FROM FDET_C A LEFT JOIN FART B ON A.ID_ART=B.ID_ART "
            "WHERE ID_FACT=:ID_FACT ORDER BY NUM, ID_ART");
    case OrderModel::OrderRef:
        return QStringLiteral(
            "SELECT ID_FACT, A.ID_ART, NUM, A.DESIG AS DESIG_DET, QTE, REF, P_UNIT, A.TVA, CTL, "
            "B.DESIG AS DESIG_ART, UM FROM FDET_C A LEFT JOIN FART B ON A.ID_ART=B.ID_ART "
            "WHERE ID_FACT=:ID_FACT ORDER BY NUM, ID_ART");
    case OrderModel::PickUp:
        return QStringLiteral(
            "SELECT A.ID_ART, NUM, A.DESIG AS DESIG_DET, QTE, CTL, B.DESIG AS DESIG_ART, REF "
            "FROM FDET_C A LEFT JOIN FART B ON A.ID_ART=B.ID_ART "
            "WHERE ID_FACT=:ID_FACT ORDER BY NUM, ID_ART");
    case OrderModel::Request:
        return QStringLiteral(
            "SELECT ID_FACT, A.ID_ART, NUM, A.DESIG AS DESIG_DET, QTE, CTL, B.DESIG AS DESIG_ART "
            "FROM FDET_DP A LEFT JOIN FART B ON A.ID_ART=B.ID_ART "
            "WHERE ID_FACT=:ID_FACT ORDER BY NUM, ID_ART");
    }
    return QString();
}

bool TOrderLayout::DocumentExists() { return DocumentHeaderExists(headerTable(), IdFact); }

void TOrderLayout::buildTitle() {
    bdTitle = m_report.addBand(BandKind::Title, 331, QStringLiteral("bdTitle"));
    Band& t = *bdTitle;
    AddLetterhead(t);
    // The letterhead is shared with other layouts, so its two rules are stretched or cut here to
    // this model's width.
    for (const char* n : {"rule1", "rule2"}) t[QString::fromLatin1(n)].rect.setWidth(m_width);
    // the right column of the letterhead
    struct RightRow {
        const char* name;
        double y;
    };
    std::vector<RightRow> right;
    double rightW = 230;
    // Only four company numbers fit in the right column. The pick-up order shows the NIS and hides
    // the RIB; the other models do the reverse.
    if (m_model == OrderModel::PickUp) {
        right = {{"lRC", 92}, {"lMF", 110}, {"lNIS", 128}, {"lAI", 146}};
        rightW = 253;
        t[QStringLiteral("lRIB")].visible = false;
    } else {
        right = {{"lMF", 91}, {"lAI", 107}, {"lRC", 124}, {"lRIB", 140}};
        t[QStringLiteral("lNIS")].visible = false;
    }
    for (const RightRow& r : right) {
        Element& e = t[QString::fromLatin1(r.name)];
        e.rect = QRectF(468, r.y, rightW, 15);
    }
    // title and document box
    switch (m_model) {
    case OrderModel::Order:
    case OrderModel::OrderRef:
        t.addText(QStringLiteral("lTitre"), {12, 183, 245, 25}, QStringLiteral("BON  DE  COMMANDE"), arial(16, Bold));
        break;
    case OrderModel::PickUp:
        t.addText(QStringLiteral("lTitre"), {10, 179, 245, 25}, QStringLiteral("BON  DE  COMMANDE"),
                  arial(16, Bold | Underline));
        break;
    case OrderModel::Request:
        t.addText(QStringLiteral("lTitre"), {12, 183, 265, 25}, QStringLiteral("DEMANDE DE PROFORMA"), arial(14, Bold));
        break;
    }
    if (m_model == OrderModel::PickUp) {
        t.addText(QStringLiteral("lNo"), {12, 215, 40, 18}, QStringLiteral("N° : "), arial(12, Bold | Underline));
        t.addText(QStringLiteral("vNo"), {52, 215, 200, 18}, QString(), arial(12, Bold));
        t.addText(QStringLiteral("lCodeClient"), {12, 240, 110, 16}, QStringLiteral("Code client : "), arial(10, Bold));
        t.addText(QStringLiteral("vCodeClient"), {122, 240, 200, 16}, QString(), arial(10, Bold));
        t.addText(QStringLiteral("lDate"), {12, 262, 150, 16}, QStringLiteral("Date d'enlèvement : "), arial(10, Bold));
        t.addText(QStringLiteral("vDate"), {162, 262, 150, 16}, QString(), arial(10, Bold));
    } else {
        // The boxes must contain vNo and vDate, because titleBeforePrint() writes to those names
        // in every model. The pick-up branch creates them itself.
        AddNumberDateBoxes(t, 108, m_model == OrderModel::Request ? 156 : 120);
    }
    AddSupplierBox(t);
    // column header row
    const bool twoLines = m_model == OrderModel::PickUp;
    const double headH = twoLines ? 32 : 22;
    // Both heading heights end at the bottom of the 331-high band, so the rows follow without a
    // gap: 309 + 22 for one line of captions, 299 + 32 for two.
    t.addRect(QStringLiteral("shpColumns"), {1, 309.0 - (twoLines ? 10 : 0), m_width - 3, headH}, 1, Shade);
    for (const OrderCol& c : columnsOf(m_model)) {
        // The "db" of the cell name is dropped, so dbCode gives cCode. A column without a cell
        // takes its caption with the spaces removed.
        const QString n = QStringLiteral("c") + QString::fromLatin1(c.name ? c.name + 2 : c.caption).remove(' ');
        const double y = twoLines ? 301 : 312;
        t.addText(n, {c.x, y, c.w, 14}, L(c.caption), arial(9, Bold), c.align | Qt::AlignTop);
        if (c.caption2)
            t.addText(n + QStringLiteral("2"), {c.x, y + 14, c.w, 14}, L(c.caption2), arial(c.caption2Pt, Bold),
                      c.align | Qt::AlignTop);
    }
    for (double x : rulesOf(m_model)) {
        // The outer edges are left out because the shaded frame already draws them: with a width
        // of 707 the limit is 702, which drops the rule at 703.
        if (x == 0 || x >= m_width - 5) continue;
        t.addLine(QStringLiteral("hRule%1").arg(int(x)), {x, 309.0 - (twoLines ? 10 : 0), 1, headH});
    }
    t.beforePrint = [this](Band& b, bool&) { titleBeforePrint(b); };
}

void TOrderLayout::buildDetail() {
    DetailBand = m_report.addBand(BandKind::Detail, 22, QStringLiteral("DetailBand"));
    Band& d = *DetailBand;
    const bool bold = m_model == OrderModel::PickUp;
    for (const OrderCol& c : columnsOf(m_model)) {
        // Nothing would ever fill this cell, and its null name cannot be used for an element.
        if (!c.name) continue;
        Element* e = d.addText(QString::fromLatin1(c.name), {c.x, 3, c.w, 16}, QString(),
                               arial(10, bold ? Bold : Regular), c.align | Qt::AlignTop);
        // a designation, a reference or a format wider than its column takes more lines
        if (QLatin1String(c.name) == QLatin1String("dbDesig") || QLatin1String(c.name) == QLatin1String("dbFormat") ||
            (QLatin1String(c.name) == QLatin1String("dbCode") && m_model == OrderModel::OrderRef))
            e->wrap = true;
    }
    if (m_model == OrderModel::Request) {
        d.addRect(QStringLiteral("shpPU"), {488, 1, 93, 21}, 1, QColor(), 6);
        d.addRect(QStringLiteral("shpTotal"), {588, 1, 109, 21}, 1, QColor(), 6);
    }
    for (double x : rulesOf(m_model)) d.addLine(QStringLiteral("dRule%1").arg(int(x)), {x, 0, 1, 22});
    // The heights and rules given above are only starting values; this handler sets the height for
    // each row and sizeRules() the depth of the rules.
    d.beforePrint = [this](Band& b, bool&) { detailBeforePrint(b); };
}

void TOrderLayout::buildSummary() {
    double h = 127;
    switch (m_model) {
    case OrderModel::Order: h = 127; break;
    case OrderModel::OrderRef: h = 190; break;
    case OrderModel::PickUp: h = 164; break;
    case OrderModel::Request: h = 47; break;
    }
    bdSummary = m_report.addBand(BandKind::Summary, h, QStringLiteral("bdSummary"));
    // Keeps the remarks and the stamp at the foot of the page, whatever the number of lines above.
    bdSummary->alignToBottom = true;
    Band& s = *bdSummary;
    s.addLine(QStringLiteral("ruleSummary"), {0, 0, m_width, 1});
    const bool pickUp = m_model == OrderModel::PickUp;
    Element* nb = s.addText(QStringLiteral("lNB"), pickUp ? QRectF(4, 10, 373, 75) : QRectF(4, 10, 697, 31), QString(),
                            arial(9, Bold));
    nb->wrap = true;
    if (pickUp) {
        s.addText(QStringLiteral("lVisa"), {529, 16, 104, 16}, QStringLiteral("Visa du client"),
                  arial(9, Bold | Underline), C | Qt::AlignTop);
        s.addPicture(QStringLiteral("imgCachet"), {476, 44, 227, 76}, QImage());
    }
    s.beforePrint = [this](Band& b, bool& print) { summaryBeforePrint(b, print); };
}

void TOrderLayout::buildFooter() {
    double h = 24;
    if (m_model == OrderModel::OrderRef) h = 34;
    if (m_model == OrderModel::Request) h = 30;
    pgFooter = m_report.addBand(BandKind::PageFooter, h, QStringLiteral("pgFooter"));
    pgFooter->addLine(QStringLiteral("ruleTop"), {0, 0, m_width, 1});
    // The 80-wide box is centred by starting 40 left of the middle: on the 728 width it runs from
    // 324 to 404.
    pgFooter->addSystem(QStringLiteral("lPage"), {m_width / 2 - 40, 5, 80, 16}, SystemData::PageNumber, QString(),
                        arial(10), C | Qt::AlignTop);
    pgFooter->beforePrint = [this](Band& b, bool& print) { footerBeforePrint(b, print); };
}

// Runs at each generation, so a report printed after its preview starts again from fresh data. The
// order counts: the header gives the supplier's and driver's ids, and the line count is needed
// before the row height and rule depth can be chosen.
void TOrderLayout::reportStart() {
    const WorkingContext& wc = WC();
    m_logo = LoadLogo();
    m_lineCounter = 0;
    pgFooter->enabled = true;
    // The pick-up order has its vertical rules whatever the setting says; the other models follow
    // PrintVertLines.
    const bool rules = m_model == OrderModel::PickUp || wc.PrintVertLines;
    for (const auto& e : bdTitle->elements())
        if (e->name.startsWith(QLatin1String("hRule"))) e->visible = rules;
    for (const auto& e : DetailBand->elements())
        if (e->name.startsWith(QLatin1String("dRule"))) e->visible = rules;
    // header and supplier
    qEnt->query().SetSQL(headerSql());
    qEnt->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    qEnt->load();
    // A supplier not found prints no name (never a placeholder a shop would
    // send out on its order).
    m_supplierName.clear();
    // Cleared before the lookup, so that a missing header or supplier leaves blanks and not the
    // values of the previous run.
    m_supplierAddress.clear();
    m_supplierCode.clear();
    m_driver.clear();
    if (!qEnt->eof()) {
        // The left join still returns a supplier whose ID_WIL matches no row. The address is then
        // ADR followed by a space and no place name.
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT ID_FOUR, CODE_CLT, NOM, ADR, A.ID_WIL, LIBELLE FROM FFR A "
                                   "LEFT JOIN FWIL B ON A.ID_WIL=B.ID_WIL WHERE ID_FOUR=:ID_FOUR"));
        q.ParamByName(QStringLiteral("ID_FOUR")).AsInteger(qEnt->integer(QStringLiteral("ID_FOUR")));
        q.Open();
        if (!q.Eof()) {
            m_supplierName = q.FieldByName(QStringLiteral("NOM")).AsString().trimmed();
            m_supplierAddress = q.FieldByName(QStringLiteral("ADR")).AsString().trimmed() + QLatin1Char(' ') +
                q.FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed();
            m_supplierCode = q.FieldByName(QStringLiteral("CODE_CLT")).AsString().trimmed();
        }
        q.Close();
        // An order without a driver prints none (never the name of a missing row).
        const qint64 driver = qEnt->integer(QStringLiteral("ID_CHAUF"));
        if (m_model == OrderModel::PickUp && driver > 0) {
            fb::Query d(DM()->NARDEX, QStringLiteral("SELECT NOM FROM FCHAUF WHERE ID_CHAUF=:ID_CHAUF"));
            d.ParamByName(QStringLiteral("ID_CHAUF")).AsInteger(driver);
            d.Open();
            if (!d.Eof()) m_driver = d.FieldByIndex(0).AsString().trimmed();
        }
    }
    // lines, row height and frame depth
    qDet->query().SetSQL(lineSql());
    qDet->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    // Only their count is needed before page 1: the lines are read as the
    // pages are laid out.
    CountLinesBeforeReading(
        *qDet, m_model == OrderModel::Request ? QStringLiteral("FDET_DP") : QStringLiteral("FDET_C"), IdFact);
    qDet->load();
    const int n = qDet->rowCount();
    switch (m_model) {
    case OrderModel::Order:
    case OrderModel::OrderRef:
        m_rowHeight = InvoiceRowHeight(n);
        // Rule depth for the first page: 24 to 28 lines take 704, more than 32 take 722, and other
        // counts take 572. footerBeforePrint() replaces it for what follows.
        m_frameDepth = (n >= 24 && n <= 28) ? 704 : (n > 32 ? 722 : 572);
        break;
    case OrderModel::PickUp:
        m_rowHeight = 24;
        m_frameDepth = 600;
        break;
    case OrderModel::Request:
        m_rowHeight = 23;
        m_frameDepth = 722;
        break;
    }
    sizeRules(m_frameDepth);
    m_report.source = qDet.get();
}

// Changes the band's own elements, so the depth holds for the rows printed afterwards until the
// next call.
void TOrderLayout::sizeRules(double depth) {
    for (const auto& e : DetailBand->elements())
        if (e->name.startsWith(QLatin1String("dRule"))) e->rect.setHeight(depth);
}

void TOrderLayout::titleBeforePrint(Band& b) {
    const WorkingContext& wc = WC();
    m_lineCounter = 0;
    // An empty image is passed on purpose and the logo is placed separately below, hidden when
    // there is none.
    FillLetterhead(b, QImage()); // the name and activity keep their full width
    Element& img = b[QStringLiteral("imgLogo")];
    img.picture = m_logo;
    img.visible = !m_logo.isNull();
    const QString nofact = qEnt->str(QStringLiteral("NOFACT")).trimmed();
    const QDate d = qEnt->field(QStringLiteral("DFACT")).toDate();
    // The pick-up order writes the year in full and the others only its last two digits: for 2005,
    // "/2005" against "/05". Padding keeps the zero that the remainder 5 would lose.
    if (m_model == OrderModel::PickUp) {
        b[QStringLiteral("vNo")].text =
            nofact + QLatin1Char('/') + QString::number(wc.ExerciseYear).rightJustified(4, QLatin1Char('0'));
        b[QStringLiteral("vCodeClient")].text = m_supplierCode;
    } else {
        b[QStringLiteral("vNo")].text =
            nofact + QLatin1Char('/') + QString::number(wc.ExerciseYear % 100).rightJustified(2, QLatin1Char('0'));
    }
    b[QStringLiteral("vDate")].text = FormatDate(d);
    b[QStringLiteral("lNomFour")].text = m_supplierName;
    b[QStringLiteral("lAdrFour")].text = m_supplierAddress;
}

// CTL decides what the row holds: "1" is an article, "2" a line of free text, "5" a subtotal.
// Since one set of elements serves all rows, the texts, height, position, alignment and font are
// put back first; otherwise a row would keep the look of the one before it.
void TOrderLayout::detailBeforePrint(Band& b) {
    const QString ctl = qDet->str(QStringLiteral("CTL")).trimmed();
    const bool article = ctl == QLatin1String("1");
    const bool text = ctl == QLatin1String("2");
    const bool subTotal = ctl == QLatin1String("5");
    // Models do not have the same cells, so a value for a cell this model lacks is dropped without
    // error.
    auto set = [&](const char* n, const QString& v) {
        if (Element* e = b.find(QString::fromLatin1(n))) e->text = v;
    };
    for (const auto& e : b.elements())
        if (e->kind == ItemKind::Text) e->text.clear();
    b.height = m_rowHeight;
    Element& desig = b[QStringLiteral("dbDesig")];
    desig.rect.moveTop(3);
    desig.align = Qt::AlignLeft | Qt::AlignTop;
    const bool pickUp = m_model == OrderModel::PickUp;
    desig.font = arial(pickUp ? 10 : 9, pickUp ? Bold : Regular);
    for (const char* n : {"shpPU", "shpTotal"})
        if (Element* e = b.find(QString::fromLatin1(n))) e->visible = article;
    if (article) {
        const QString name = qDet->str(QStringLiteral("DESIG_ART")).trimmed();
        desig.text = name;
        // A long name first drops to 8 points. This must happen before the height is measured
        // below, so that the row grows only if the smaller text still does not fit.
        if (!pickUp && ReportTextWidth(desig.font, name) > 300) desig.font.setPointSizeF(8);
        // Only articles are numbered: an article, a text line and another article print 1, nothing
        // and 2.
        ++m_lineCounter;
        set("dbNo", QString::number(m_lineCounter));
        const Money qte = qDet->money(QStringLiteral("QTE"));
        if (pickUp) {
            set("dbChauf", m_driver);
            set("dbMatricule", qEnt->str(QStringLiteral("MATRICULE")).trimmed());
            set("dbFormat", qDet->str(QStringLiteral("REF")).trimmed());
            set("dbQte", qte.toString());
        } else {
            set("dbCode",
                m_model == OrderModel::OrderRef ? qDet->str(QStringLiteral("REF")).trimmed()
                                                : qDet->str(QStringLiteral("ID_ART")));
            set("dbQte", QuantityText(qte));
            set("dbUM", qDet->str(QStringLiteral("UM")).trimmed());
        }
    } else if (text) {
        desig.text = qDet->str(QStringLiteral("DESIG_DET")).trimmed();
        desig.font = arial(10, Bold);
    } else if (subTotal && m_model != OrderModel::Request) {
        desig.font = arial(10, Bold | Underline);
        desig.align = Qt::AlignRight | Qt::AlignTop;
        desig.rect.moveTop(4);
        b.height = 30;
    }
    // the row grows with the texts wider than their column, their lines kept
    // inside the row
    double grow = 0;
    for (const auto& e : b.elements()) {
        if (e->kind != ItemKind::Text || !e->wrap) continue;
        // Undoes the growth left by an earlier row; without it a short row would keep tall cells.
        e->rect.setHeight(16);
        if (!e->text.isEmpty()) grow = std::max(grow, ReportTextHeight(e->font, e->text, e->rect.width()) - 16);
    }
    if (grow > 0) {
        for (const auto& e : b.elements())
            if (e->kind == ItemKind::Text && e->wrap) e->rect.setHeight(16 + grow);
        b.height += grow;
    }
}

void TOrderLayout::summaryBeforePrint(Band& b, bool&) {
    const QString nb = qEnt->str(QStringLiteral("NB"));
    Element& e = b[QStringLiteral("lNB")];
    e.text = nb.trimmed();
    e.visible = !nb.trimmed().isEmpty();
    // Only the pick-up order has this element, so the other models skip the file access.
    if (Element* stamp = b.find(QStringLiteral("imgCachet"))) {
        // read at every printing; a missing or unreadable file leaves it empty, silently
        QImage img;
        const QString file = StampFile();
        if (QFileInfo::exists(file)) img.load(file);
        stamp->picture = img;
        stamp->visible = !img.isNull();
    }
}

void TOrderLayout::footerBeforePrint(Band&, bool& print) {
    // The first page has no footer, and so no page number; numbering is seen from page 2.
    print = m_report.pageNumber() > 1;
    if (m_model == OrderModel::PickUp) return;
    // Set even when the footer itself is not printed, so the first page's footer already prepares
    // the deeper rules for the pages after it, which have no title band. reportStart() brings back
    // the first-page depth at the next generation. The pick-up order has left above and keeps 600
    // throughout.
    m_frameDepth = 966;
    sizeRules(m_frameDepth);
}
