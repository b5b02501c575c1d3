/*
 * Lays out and prints a sale or purchase voucher whose geometry and options come from a
 * VoucherStyle. The constructor builds the bands once, with named elements; reportStart then
 * places the columns again for each generation, chooses the price basis and opens the lines. The
 * detail handler formats a line and adds it to running sums, from which the summary handler
 * derives the rows that lead to the document's total. The page footer looks at the same line
 * reader to know whether lines remain. Header values come from the caller or, where not given,
 * from DocumentExists.
 */
#include "printing/VoucherBase.h"
#include <algorithm>
#include <tuple>
#include "printing/DocBlocks.h"
#include "printing/PaperStyle.h"
#include "printing/VoucherChoice.h"
#include "core/UDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "documents/DocTotals.h"
#include "printing/PaperBalance.h"
#include "platform/Format.h"
#include "printing/A5Rows.h"
#include "printing/DocBlocks.h"

using namespace report;
using namespace paper;

namespace {
QFont font(const QString& family, double pt, int styles = Regular) { return ReportFont(family, pt, styles); }
// The title captions' design font has no free twin: the report font map gives its substitute.
QFont ariLet(double pt) { return ReportFont(QStringLiteral("AriLET"), pt, Bold); }
// The name carries the design position cut to a whole number, so 44.0 with "ruleRow" gives
// "ruleRow44". Later code finds a rule again through this name, even after the rule has been
// moved. Two rules of one band under the same prefix must therefore differ in their whole part.
QString ruleName(const char* prefix, double x) { return QString::fromLatin1(prefix) + QString::number(int(x)); }
// Compares the doubles exactly: a rule counts as listed when the style repeats the very same value
// in both lists.
bool has(const std::vector<double>& v, double x) { return std::find(v.begin(), v.end(), x) != v.end(); }
// The paper's own smaller sizes for a text that may not have the room: from
// `from` one point at a time down to `floor`, the largest at which it fits its
// box (a figure of the usual length keeps `from`).

} // namespace

// Codes 0 to 2 have their own word and every other value, negative ones included, prints VIREMENT,
// so a new payment code needs a case of its own here.
QString VoucherPaymentWord(int mp) {
    switch (mp) {
    case 0: return QStringLiteral("ESPECES");
    case 1: return QStringLiteral("CHEQUE");
    case 2: return QStringLiteral("TERME");
    default: return QStringLiteral("VIREMENT");
    }
}

// Starts from the style's defaults and changes what the half page needs. The value columns start
// at 84 because the date and payment captions, drawn from x 3 with a width of valX - 4, then end
// at 83, just before them.
VoucherStyle HalfPageVoucher() {
    VoucherStyle s;
    s.top = 5;
    s.bottom = 5;
    s.left = 5;
    s.numberAlways = true;
    s.code = VoucherCode::None;
    s.discount = false;
    s.tick = false;
    s.shortNumber = true;
    s.headerH = 31;
    s.headerRounded = true;
    s.customerPt = 10;
    s.capW = 77;
    s.valueX = 84;
    s.dateValX = 84;
    s.payValX = 84;
    s.numberCapPt = 12;
    return s;
}

// Works on a copy, so it can be chained with the other style functions. Setting codeRuleX and
// qtyRuleX to -1 takes those rules out of the special cases in reportStart, and a
// pos1PackOffDesigW of 0 leaves the designation's width to packOffDesigW when the pack column is
// off.
VoucherStyle WithReferences(VoucherStyle s) {
    s.code = VoucherCode::Ref;
    s.desigFromArticle = true;
    s.hasIdChauf = false;
    s.phone = false;
    s.driverLine = false;
    s.codeRuleX = -1;
    s.qtyRuleX = -1;
    s.moves = VoucherMoves();
    s.pos1PackOffDesigW = 0;
    return s;
}

// The purchase flag switches the tables read (FENT_H and FDET_H), the balance side (supplier) and
// the price basis (pre-tax). The driver and PrintBalances are no longer bound as parameters; for a
// purchase summaryBeforePrint does not consult PrintBalances.
VoucherStyle OnPurchase(VoucherStyle s) {
    s.purchase = true;
    s.desigFromArticle = true;
    s.hasIdChauf = false;
    s.hasPrintBalances = false;
    s.driverLine = false;
    return s;
}

// Fitting has to be off for the 8 points to hold: detailBeforePrint would otherwise start the
// designation again from 10. A long text then wraps and makes its row taller.
VoucherStyle SmallDesignation(VoucherStyle s) {
    s.fitDesignation = false;
    s.desigPt = 8;
    return s;
}

// The fields are bound by name so that DocumentExists can ask given() which of them the caller
// supplied and leave those alone. A field the style does not use is not bound. The bands are built
// here once; anything that depends on the settings or on the document waits for reportStart and
// the print handlers.
TVoucherBase::TVoucherBase(const VoucherStyle& style, QObject* owner) : TRptLayout(owner), m_style(style) {
    m_report.title = m_style.title;
    qDet = std::make_unique<QueryRows>(DM()->NARDEX);
    if (m_style.forcePricesTTC) PricesTTC = true;
    bind(QStringLiteral("IdFact"), &IdFact);
    bind(QStringLiteral("NoFact"), &NoFact);
    bind(QStringLiteral("DFact"), &DFact);
    bind(QStringLiteral("HFact"), &HFact);
    bind(QStringLiteral("IdClient"), &IdClient);
    bind(QStringLiteral("ClientName"), &ClientName);
    if (m_style.hasIdChauf) bind(QStringLiteral("IdChauf"), &IdChauf);
    bind(QStringLiteral("MP"), &MP);
    bind(QStringLiteral("NB"), &NB);
    bind(QStringLiteral("MtHT"), &MtHT);
    bind(QStringLiteral("MtTVA"), &MtTVA);
    bind(QStringLiteral("MtRemise"), &MtRemise);
    bind(QStringLiteral("MtTH"), &MtTH);
    bind(QStringLiteral("MtTmb"), &MtTmb);
    bind(QStringLiteral("MtVerse"), &MtVerse);
    bind(QStringLiteral("Avoir"), &Avoir);
    if (m_style.hasPrintBalances) bind(QStringLiteral("PrintBalances"), &PrintBalances);
    if (m_style.hasPricesTTC) bind(QStringLiteral("PricesTTC"), &PricesTTC);
    buildTitle();
    buildColumns();
    buildSummary();
    pgFooter = m_report.addBand(BandKind::PageFooter, 29, QStringLiteral("pgFooter"));
    pgFooter->addLine(QStringLiteral("ruleFooter"), {0, 0, m_style.bandWidth - 3, 2}, 2);
    pgFooter->addText(QStringLiteral("lFooterRef"), {2, 4, 198, 12}, QString(), verdana(7, Italic));
    pgFooter->addSystem(QStringLiteral("lPage"), {309, 3, 117, 16}, SystemData::PageNumber, QStringLiteral("Page : "),
                        arial(10), Qt::AlignHCenter | Qt::AlignTop);
    pgFooter->beforePrint = [this](Band& b, bool& print) { footerBeforePrint(b, print); };
    m_report.onStart = [this] { reportStart(); };
}

TVoucherBase::~TVoucherBase() = default;

// Creates the title's elements at their design places. Texts left empty here are filled by
// titleBeforePrint, and the column captions are placed again and shown or hidden by reportStart,
// which finds them by name.
void TVoucherBase::buildTitle() {
    const VoucherStyle& s = m_style;
    bdTitle = m_report.addBand(BandKind::Title, s.titleH, QStringLiteral("bdTitle"));
    Band& t = *bdTitle;
    t.addText(QStringLiteral("lCompany"), s.company, QString(), font(s.companyFamily, 10, Bold | Underline));
    Element* cl = t.addText(QStringLiteral("lClient"), s.customer, QString(),
                            font(s.customerFamily, s.customerPt, Bold | Underline), Qt::AlignHCenter | Qt::AlignTop);
    cl->wrap = true;
    t.addText(QStringLiteral("lAvoir"), {s.avoir.x(), s.avoir.y(), 105, 25}, QStringLiteral("=> AVOIR"),
              arial(16, Bold), Qt::AlignHCenter | Qt::AlignTop);
    t.addText(QStringLiteral("lNoCap"), {s.capX, s.noY, s.capW, 18}, QStringLiteral("Bon N° : "), ariLet(s.numberCapPt),
              Qt::AlignRight | Qt::AlignTop);
    t.addText(QStringLiteral("vNo"), {s.valueX, s.noY, 210, 18}, QString(), arial(s.numberValPt, Bold));
    t.addText(QStringLiteral("lDateCap"), {3, s.dateY, s.dateValX - 4, 16}, QStringLiteral("Date : "), ariLet(10),
              Qt::AlignRight | Qt::AlignTop);
    t.addText(QStringLiteral("vDate"), {s.dateValX, s.dateY, 210, 16}, QString(), arial(10, Bold));
    t.addText(QStringLiteral("lPayCap"), {3, s.payY, s.payValX - 4, 16}, QStringLiteral("Paiement : "), ariLet(9),
              Qt::AlignRight | Qt::AlignTop);
    t.addText(QStringLiteral("vPay"), {s.payValX, s.payY, 210, 16}, QString(), arial(10, Bold));
    // the column header row
    if (s.headerRounded) {
        t.addRect(QStringLiteral("shpHeader"), {1, s.headerY, s.bandWidth - 9, s.headerH}, 1, QColor(0xD8, 0xD8, 0xD8),
                  6);
        t.addLine(QStringLiteral("ruleHeader"), {1, s.headerY + 19, s.bandWidth - 9, 2}, 2);
    } else {
        t.addRect(QStringLiteral("shpHeader"), {1, s.headerY, s.bandWidth - 3, s.headerH}, 1);
    }
    const QFont cap = verdana(8, Bold);
    const double y = s.headerY + 3;
    // A caption without a width is not created, so reportStart and fitCaptions look captions up
    // with find and skip the absent ones. The exception is cPU, which reportStart indexes
    // directly: the unit price column needs a caption width above 0.
    auto caption = [&](const char* name, const QString& text, const VoucherCol& c, Qt::Alignment a) {
        if (c.capW <= 0) return;
        t.addText(QString::fromLatin1(name), {c.capX, y, c.capW, 14}, text, cap, a | Qt::AlignTop);
    };
    caption("cNo", QStringLiteral("No"), s.no, Qt::AlignHCenter);
    const QString codeCap = s.code == VoucherCode::Barcode ? QStringLiteral("Code à barre")
        : s.code == VoucherCode::Ref                       ? QStringLiteral("Réfs")
                                                           : QStringLiteral("Code");
    if (s.code != VoucherCode::None) caption("cCode", codeCap, s.code_, Qt::AlignLeft);
    caption("cDesig", QStringLiteral("Désignation"), s.desig, Qt::AlignLeft);
    if (s.pack != VoucherPack::None) caption("cColis", QStringLiteral("Colis"), s.packCol, Qt::AlignHCenter);
    caption("cQte", QStringLiteral("Qté "), s.qty, Qt::AlignRight);
    caption("cPU", QStringLiteral("Px Unit. TTC"), s.pu, Qt::AlignRight);
    if (s.discount) caption("cRem", QStringLiteral("Rem."), s.rem, Qt::AlignRight);
    caption("cTotal", QStringLiteral("Total "), s.total, Qt::AlignRight);
    // The "hRule" prefix matters: fitCaptions collects these lines by it to learn where the
    // columns end. The horizontal ruleHeader does not start with it and so stays out.
    for (double x : s.headerRules) t.addLine(ruleName("hRule", x), {x, s.headerY, 1, s.headerH});
    t.beforePrint = [this](Band& b, bool&) { titleBeforePrint(b); };
}

void TVoucherBase::buildColumns() {
    const VoucherStyle& s = m_style;
    bdDetail = m_report.addBand(BandKind::Detail, s.detailH, QStringLiteral("bdDetail"));
    Band& d = *bdDetail;
    const QFont val = arial(s.valuePt, Bold);
    // A cell is 16 high and starts 1 below the row's top. detailBeforePrint counts a row's growth
    // from that same 16, so the two figures must change together.
    auto cell = [&](const char* name, const VoucherCol& c, const QFont& f, Qt::Alignment a) {
        d.addText(QString::fromLatin1(name), {c.cellX, 1, c.cellW, 16}, QString(), f, a | Qt::AlignTop);
    };
    cell("dbNo", s.no, verdana(s.valuePt), Qt::AlignHCenter);
    if (s.tick) d.addRect(QStringLiteral("shpTick"), {s.tickX, 0, 21, 18}, 2);
    if (s.code != VoucherCode::None)
        cell("dbCode", s.code_, s.code == VoucherCode::Barcode ? arial(9) : verdana(s.valuePt), Qt::AlignLeft);
    cell("dbDesig", s.desig, font(s.desigFamily, s.desigPt), Qt::AlignLeft);
    d[QStringLiteral("dbDesig")].wrap = true;
    if (s.pack != VoucherPack::None) cell("dbColis", s.packCol, val, Qt::AlignHCenter);
    cell("dbQte", s.qty, val, Qt::AlignRight);
    cell("dbPU", s.pu, val, Qt::AlignRight);
    if (s.discount) cell("dbRem", s.rem, val, Qt::AlignHCenter);
    cell("dbTotal", s.total, val, Qt::AlignRight);
    for (double x : s.detailRules) d.addLine(ruleName("dRule", x), {x, 0, 1, 20});
    // Its name begins with "dRow", not "dRule", which lets detailBeforePrint move this horizontal
    // line to the bottom of a grown row while it stretches the vertical ones.
    Element* row = d.addLine(QStringLiteral("dRowRule"), {1, s.detailH - 2, s.bandWidth - 5, 1});
    row->penColor = QColor(0xC0, 0xC0, 0xC0);
    d.beforePrint = [this](Band& b, bool&) { detailBeforePrint(b); };
}

// Each layout creates its own set of elements, using the same names for the same roles. The
// summary methods can thus serve several layouts, and those that touch an item some layout lacks
// go through setText and showItems, which skip it.
void TVoucherBase::buildSummary() {
    const VoucherStyle& s = m_style;
    bdSummary = m_report.addBand(BandKind::Summary, 95, QStringLiteral("bdSummary"));
    Band& b = *bdSummary;
    b.addLine(QStringLiteral("ruleSummary"), {0, 0, s.bandWidth - 3, 2}, 2);
    const QString check = QStringLiteral("Veuillez vérifier votre marchandise. Merci");
    auto balanceBox = [&](double w, double capW) {
        b.addRect(QStringLiteral("shpSolde"), {0, 5, w, 23}, 1);
        b.addText(QStringLiteral("lSolde"), {2, 10, capW, 14}, QString(), verdana(8, Italic),
                  Qt::AlignRight | Qt::AlignTop);
        b.addText(QStringLiteral("vSolde"), {capW + 6, 9, 97, 16}, QString(), arial(10, Bold | Italic),
                  Qt::AlignRight | Qt::AlignTop);
    };
    auto paidBox = [&](double x, double y, double w) {
        b.addRect(QStringLiteral("shpVerse"), {x, y, w, 23}, 1);
        b.addText(QStringLiteral("lVerse"), {x + 4, y + 5, 50, 14}, QStringLiteral("Versé : "), verdana(8, Italic));
        // the amount starts after its caption where the box is narrow (A5)
        const double valueX = std::max(x + w - 106, x + 50);
        // The box's right edge less 106 is the usual start: on the whole page 294 + 156 - 106 =
        // 344, leaving a width of 97. On A5 that would be 206 + 136 - 106 = 236, inside the
        // caption, so the start becomes 206 + 50 = 256 and the width 77.
        b.addText(QStringLiteral("vVerse"), {valueX, y + 4, x + w - 9 - valueX, 16}, QString(),
                  arial(10, Bold | Italic), Qt::AlignRight | Qt::AlignTop);
    };
    auto totalsRows = [&](double boxX, double boxW, double capX, double capW, double valX, double valW, double capPt,
                          double payPt) {
        b.addRect(QStringLiteral("shpTotals"), {boxX, 4, boxW, 89}, 1, QColor(), 8);
        // The divider stands 4 units before the figures. On A5 the captions end at 351 + 58 = 409
        // and the divider is at 416 - 4 = 412, so a wider caption column would run into it.
        b.addLine(QStringLiteral("ruleDivider"), {valX - 4, 4, 1, 89});
        struct Row {
            const char *cap, *val, *text;
            double y;
            int styles;
        } rows[] = {
            {"lBrut", "vBrut", "Total brut : ", 7, Bold},     {"lArrondi", "vArrondi", "Arrondi T.V.A : ", 28, Regular},
            {"lRemise", "vRemise", "Remise : ", 28, Regular}, {"lTVA", "vTVA", "T.V.A : ", 48, Regular},
            {"lTimbre", "vTimbre", "Timbre : ", 48, Regular}, {"lNet", "vNet", "Total Net : ", 48, Bold}};
        // Several rows share a height here, such as the 48 of T.V.A, Timbre and Total Net. These
        // are starting places: stackTotalsRows spreads the visible rows once the figures are
        // known.
        for (const Row& r : rows) {
            b.addText(QString::fromLatin1(r.cap), {capX, r.y, capW, 16}, QString::fromUtf8(r.text),
                      arial(capPt, r.styles), Qt::AlignRight | Qt::AlignTop);
            b.addText(QString::fromLatin1(r.val), {valX, r.y, valW, 16}, QString(), arial(10, r.styles),
                      Qt::AlignRight | Qt::AlignTop);
        }
        b.addText(QStringLiteral("lAPayer"), {capX, 71, capW, 16}, QStringLiteral("A Payer : "), verdana(payPt, Bold),
                  Qt::AlignRight | Qt::AlignTop);
        b.addText(QStringLiteral("vAPayer"), {valX, 72, valW, 18}, QString(), arial(12, Bold),
                  Qt::AlignRight | Qt::AlignTop);
        // The rules are later found as ruleRow44, ruleRow65, ruleRow86 and ruleRow107, so changing
        // a height here means changing those names in summaryTotalsBox and stackTotalsRows. The
        // rule at 24 is not switched by either and stays under the first row.
        for (double y : {24.0, 44.0, 65.0, 86.0, 107.0}) b.addLine(ruleName("ruleRow", y), {boxX, y, boxW, 1});
    };
    switch (s.summary) {
    case VoucherSummary::Model:
        totalsRows(516, 215, 520, 81, 607, 120, 9, 10);
        b.addText(QStringLiteral("lDriver"), {4, 33, 333, 16}, QString(), verdana(10, Bold | Italic));
        b.addText(QStringLiteral("lCheck"), {4, 51, 500, 16}, QStringLiteral("N.B : ") + check,
                  verdana(10, Bold | Italic));
        paidBox(294, 5, 156);
        balanceBox(253, 139);
        b.addText(QStringLiteral("lNB"), {4, s.nbTextY, 473, 16}, QString(), verdana(8, Bold));
        break;
    case VoucherSummary::A5:
        // the captions in 8 points, to end clear of the divider
        totalsRows(346, 179, 351, 58, 416, 105, 8, 8);
        b.addText(QStringLiteral("lDriver"), {4, 33, 330, 16}, QString(), verdana(10, Bold | Italic));
        b.addText(QStringLiteral("lCheckNB"), {4, 55, 40, 16}, QStringLiteral("N.B : "), verdana(10, Bold | Italic));
        b.addText(QStringLiteral("lCheck"), {44, 55, 300, 16}, check + QStringLiteral(" !"), verdana(8, Bold | Italic));
        balanceBox(200, 90);
        paidBox(206, 5, 136);
        break;
    case VoucherSummary::Small:
        b.addRect(QStringLiteral("shpTotals"), {257, 5, 169, 23}, 1, QColor(), 8);
        // pre-tax lines under a tax-inclusive total: the rows between them,
        // placed when the band prints
        for (const auto& [cap, val, text] :
             {std::tuple{"lBrut", "vBrut", "Total brut : "}, std::tuple{"lArrondi", "vArrondi", "Arrondi T.V.A : "},
              std::tuple{"lRemise", "vRemise", "Remise : "}, std::tuple{"lTVA", "vTVA", "T.V.A : "},
              std::tuple{"lTimbre", "vTimbre", "Timbre : "}}) {
            b.addText(QString::fromLatin1(cap), {240, 9, 80, 14}, QString::fromUtf8(text), arial(9),
                      Qt::AlignRight | Qt::AlignTop);
            b.addText(QString::fromLatin1(val), {322, 8, 100, 16}, QString(), arial(10), Qt::AlignRight | Qt::AlignTop);
        }
        b.addText(QStringLiteral("lNet"), {260, 9, 60, 14}, QStringLiteral("Total : "), arial(9, Bold),
                  Qt::AlignRight | Qt::AlignTop);
        b.addText(QStringLiteral("vNet"), {322, 8, 100, 16}, QString(), arial(10, Bold), Qt::AlignRight | Qt::AlignTop);
        b.addRect(QStringLiteral("shpAPayer"), {257, 33, 169, 25}, 2, QColor(), 8);
        b.addText(QStringLiteral("lAPayer"), {260, 38, 60, 14}, QStringLiteral("A Payer : "), verdana(8, Bold),
                  Qt::AlignRight | Qt::AlignTop);
        b.addText(QStringLiteral("vAPayer"), {322, 37, 100, 18}, QString(), arial(11, Bold),
                  Qt::AlignRight | Qt::AlignTop);
        balanceBox(201, 92);
        paidBox(2, 33, 199);
        b.addText(QStringLiteral("lCheckNB"), {4, 61, 40, 16}, QStringLiteral("N.B : "), verdana(9, Bold | Italic));
        b.addText(QStringLiteral("lCheck"), {44, 61, 380, 16}, check + QStringLiteral(" !"), verdana(8, Bold | Italic));
        break;
    case VoucherSummary::Barcode:
        // The height of 23 fits a single row of 21. summaryBarcodeTotals makes the box taller when
        // more rows print, and moves what stands below it.
        b.addRect(QStringLiteral("shpTotals"), {500, 5, 230, 23}, 1);
        // the lines' total, and when the document's differs from it, the rows
        // that lead from one to the other (placed when the band prints)
        for (const auto& [cap, val, text] :
             {std::tuple{"lBrut", "vBrut", "Total brut : "}, std::tuple{"lArrondi", "vArrondi", "Arrondi T.V.A : "},
              std::tuple{"lRemise", "vRemise", "Remise : "}, std::tuple{"lTimbre", "vTimbre", "Timbre : "},
              std::tuple{"lNet", "vNet", "Total : "}}) {
            b.addText(QString::fromLatin1(cap), {504, 10, 100, 14}, QString::fromUtf8(text), verdana(9),
                      Qt::AlignRight | Qt::AlignTop);
            b.addText(QString::fromLatin1(val), {607, 9, 120, 16}, QString(), arial(10, Bold),
                      Qt::AlignRight | Qt::AlignTop);
        }
        b.addRect(QStringLiteral("shpAPayer"), {500, 29, 230, 25}, 2);
        b.addText(QStringLiteral("lAPayer"), {504, 34, 92, 14}, QStringLiteral("A Payer : "), verdana(10, Bold),
                  Qt::AlignRight | Qt::AlignTop);
        // as wide as 999 999 999.99 with its tax
        b.addText(QStringLiteral("vAPayer"), {598, 33, 129, 18}, QString(), arial(12, Bold),
                  Qt::AlignRight | Qt::AlignTop);
        balanceBox(253, 139);
        paidBox(294, 5, 156);
        b.addText(QStringLiteral("lCheck"), {8, 35, 480, 16}, QStringLiteral("N.B : ") + check,
                  verdana(10, Bold | Italic));
        b.addLine(QStringLiteral("ruleNB"), {4, 54, 729, 2}, 2);
        b.addText(QStringLiteral("lNB"), {4, 62, 725, 16}, QString(), verdana(8, Bold));
        break;
    }
    b.beforePrint = [this](Band& band, bool&) { summaryBeforePrint(band); };
}

// Reads the header row of IdFact and fills the fields the caller did not give; false, with the
// fields untouched, when there is no such row. The purchase query names ID_FOUR as ID_CLIENT and
// repeats NOFACT as NOFACT1, so the code below reads both kinds of document by the same names. The
// left join keeps a document whose customer or supplier record is missing, with an empty name.
bool TVoucherBase::DocumentExists() {
    fb::Query q(DM()->NARDEX,
                m_style.purchase
                    ? QStringLiteral("SELECT A.NOFACT, A.NOFACT AS NOFACT1, A.DFACT, A.HFACT, A.ID_FOUR AS ID_CLIENT, "
                                     "A.ID_CHAUF, A.MP, A.NB, A.MTHT, A.MTTVA, A.MTREMISE, A.MT_TH, A.MTTMB, "
                                     "A.MT_VERSE, A.AVOIR, B.NOM FROM FENT_H A LEFT JOIN FFR B ON A.ID_FOUR=B.ID_FOUR "
                                     "WHERE A.ID_FACT=:ID_FACT")
                    : QStringLiteral("SELECT A.NOFACT, A.NOFACT1, A.DFACT, A.HFACT, A.ID_CLIENT, A.ID_CHAUF, A.MP, "
                                     "A.NB, A.MTHT, A.MTTVA, A.MTREMISE, A.MT_TH, A.MTTMB, A.MT_VERSE, A.AVOIR, B.NOM "
                                     "FROM FENT A LEFT JOIN FCL B ON A.ID_CLIENT=B.ID_CLIENT WHERE "
                                     "A.ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    if (q.Eof()) return false;
    // Goes by the field's address, not its value: a 0 or an empty text handed over by the caller
    // counts as given and is not replaced by the header's.
    auto unset = [&](const auto& field) { return !given(&field); };
    auto str = [&](const char* f) { return q.FieldByName(QString::fromLatin1(f)).AsString(); };
    auto mon = [&](const char* f) { return q.FieldByName(QString::fromLatin1(f)).AsDecimal(); };
    // The second number NOFACT1 is taken when the setting asks for it and it is not blank;
    // otherwise NOFACT prints, so a document without a second number still shows one.
    if (unset(NoFact))
        NoFact = (WC().DocNumberFormat == 1 && !str("NOFACT1").trimmed().isEmpty()) ? str("NOFACT1").trimmed()
                                                                                    : str("NOFACT").trimmed();
    if (unset(DFact)) DFact = q.FieldByName(QStringLiteral("DFACT")).AsDate();
    if (unset(HFact)) HFact = q.FieldByName(QStringLiteral("HFACT")).AsTime();
    if (unset(IdClient)) IdClient = q.FieldByName(QStringLiteral("ID_CLIENT")).AsInteger();
    if (unset(ClientName)) ClientName = str("NOM").trimmed();
    if (unset(IdChauf) && m_style.hasIdChauf) IdChauf = q.FieldByName(QStringLiteral("ID_CHAUF")).AsInteger();
    if (unset(MP)) MP = int(q.FieldByName(QStringLiteral("MP")).AsInteger());
    if (unset(NB)) NB = str("NB");
    if (unset(MtHT)) MtHT = mon("MTHT");
    if (unset(MtTVA)) MtTVA = mon("MTTVA");
    if (unset(MtRemise)) MtRemise = mon("MTREMISE");
    if (unset(MtTH)) MtTH = mon("MT_TH");
    if (unset(MtTmb)) MtTmb = mon("MTTMB");
    if (unset(MtVerse)) MtVerse = mon("MT_VERSE");
    if (unset(Avoir)) Avoir = int(q.FieldByName(QStringLiteral("AVOIR")).AsInteger());
    return true;
}

// reportStart keeps the answer in m_packOn and uses it for the column, its rules and the
// designation's width, so that these agree within one generation.
bool TVoucherBase::packColumnOn() const {
    const WorkingContext& wc = WC();
    switch (m_style.pack) {
    case VoucherPack::OnSlip: return wc.UsePack && wc.PrintPackOnSlip;
    case VoucherPack::UsePackAlone: return wc.UsePack;
    case VoucherPack::None: return false;
    }
    return false;
}

// The name serves for more than the query: it is also handed to the functions that count and share
// out the lines' amounts, so the rows read and the rules applied to them belong to the same table.
QString TVoucherBase::lineTable() const { return m_style.purchase ? QStringLiteral("FDET_H") : QStringLiteral("FDET"); }

QString TVoucherBase::lineSql() const {
    // A line number is unique within a document (its lines' key): in number
    // order the lines come down that key, the first at once, instead of all of
    // them being sorted first.
    const QString order =
        WC().SortSlipByLocation && !m_style.purchase ? QStringLiteral("RAYON, ID_ART") : QStringLiteral("A.NUM");
    // Purchases have one column list and stay in line-number order even when slips are sorted by
    // location.
    if (m_style.purchase)
        return QStringLiteral(
                   "SELECT ID_FACT, A.ID_ART, NUM, QTE, P_UNIT, A.TVA, REMISE, CTL, COND, B.DESIG FROM FDET_H A "
                   "LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE ID_FACT=:ID_FACT AND CTL=:CTL ORDER BY ") +
            order;
    QString cols;
    // For sales, REF and CODE_B are selected just for the styles whose code cell reads them. Where
    // DESIG comes from A it is the text kept on the line itself, which may be blank; from B it is
    // the article's current one. A column read in detailBeforePrint has to be selected here.
    if (m_style.code == VoucherCode::Ref)
        cols = QStringLiteral("A.TVA, REF, REMISE, CTL, COND, B.DESIG");
    else if (m_style.code == VoucherCode::Barcode)
        cols = QStringLiteral("A.TVA, REMISE, CTL, COND, A.DESIG, CODE_B");
    else if (m_style.desigFromArticle)
        cols = QStringLiteral("A.TVA, REMISE, CTL, COND, B.DESIG");
    else
        cols = QStringLiteral("A.TVA, REMISE, CTL, COND, A.DESIG");
    return QStringLiteral("SELECT ID_FACT, A.ID_ART, NUM, QTE, P_UNIT, ") + cols +
        QStringLiteral(
               " FROM FDET A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE ID_FACT=:ID_FACT AND CTL=:CTL "
               "ORDER BY ") +
        order;
}

// Prepares one generation: paper, column places and visibility, price basis, then the line query.
// The element rectangles live on between generations, so the design places are restored before any
// setting moves them; without that, a change of settings would start from the previous page's
// layout.
void TVoucherBase::reportStart() {
    const WorkingContext& wc = WC();
    const VoucherStyle& s = m_style;
    // paper
    PageSetup page;
    switch (s.paper) {
    // Letter only when the setting names it; every other setting (A5, A6, the
    // ticket: papers this form cannot take) prints the A4 form on A4.
    case VoucherPaper::A4OrLetter: page = wc.SlipPaper == PaperLetter ? PageSetup::Letter() : PageSetup::A4(); break;
    case VoucherPaper::A4: page = PageSetup::A4(); break;
    case VoucherPaper::A5: page = PageSetup::A5(); break;
    case VoucherPaper::Small: page = PageSetup::Voucher(); break;
    }
    m_report.page = page.margins(s.left, s.top, s.right, s.bottom);
    // Applied again after the constructor because the bound parameter may have been set since. The
    // second test comes last, so a style without tax-inclusive prices ends at false even if it
    // also forces them.
    if (s.forcePricesTTC) PricesTTC = true;
    if (!s.hasPricesTTC) PricesTTC = false;

    // columns: every position is set afresh, so each generation lays out the same page
    Band& t = *bdTitle;
    Band& d = *bdDetail;
    m_packOn = packColumnOn();
    const bool numbers = s.numberAlways || wc.PrintLineNumbers;
    const bool pos1 = wc.QtyColumnPos == 1;
    const bool vert = wc.PrintVertLines || !s.vertRulesObey;
    // Applies fn to a caption and to its cell, telling it which of the two it has, and passes over
    // one the style did not create.
    auto both = [&](const char* cap, const char* cellName, auto fn) {
        if (Element* e = t.find(QString::fromLatin1(cap))) fn(*e, true);
        if (Element* e = d.find(QString::fromLatin1(cellName))) fn(*e, false);
    };
    auto place = [&](const char* cap, const char* cellName, const VoucherCol& c) {
        both(cap, cellName, [&](Element& e, bool isCap) {
            e.rect.moveLeft(isCap ? c.capX : c.cellX);
            e.rect.setWidth(isCap ? c.capW : c.cellW);
        });
    };
    place("cNo", "dbNo", s.no);
    place("cCode", "dbCode", s.code_);
    place("cDesig", "dbDesig", s.desig);
    place("cColis", "dbColis", s.packCol);
    place("cQte", "dbQte", s.qty);
    both("cNo", "dbNo", [&](Element& e, bool) { e.visible = numbers; });
    both("cColis", "dbColis", [&](Element& e, bool) { e.visible = m_packOn; });
    // References always show. Another code shows just when the quantity column is in position 1,
    // since the other arrangement gives its place to the moved columns.
    const bool codeShown = s.code == VoucherCode::Ref || (s.code != VoucherCode::None && pos1);
    both("cCode", "dbCode", [&](Element& e, bool) { e.visible = codeShown; });
    // The column rules of the rows and of the header row: back at their place,
    // shown by the settings; the code column's rule only in the rows.
    auto placeRules = [&](Band& band, const char* prefix, const std::vector<double>& rules,
                          const std::vector<double>& numberRules, bool codeRule) {
        for (double x : rules) {
            Element& r = band[ruleName(prefix, x)];
            r.rect.moveLeft(x);
            // The tests run from general to particular and a later one overrides an earlier one. A
            // number rule also needs the numbers to print, the code rule follows the column
            // position alone, and a pack rule follows the pack column. So with vertical lines off,
            // a pack rule still shows if the pack column is on and packRulesIgnoreVert is set. A
            // position of -1 is how a style opts out of such a case.
            bool on = vert;
            if (has(numberRules, x)) on = on && numbers;
            if (codeRule && x == s.codeRuleX) on = pos1;
            if (x == s.packRuleX || x == s.packRule2X) on = m_packOn && (vert || s.packRulesIgnoreVert);
            if (x == s.slipPackRuleX) on = wc.PrintVertLines && wc.UsePack && wc.PrintPackOnSlip;
            r.visible = on;
        }
    };
    // The two bands have separate lists of number rules, as their rules need not stand at the same
    // positions.
    placeRules(d, "dRule", s.detailRules, s.numberRulesDetail, true);
    placeRules(t, "hRule", s.headerRules, s.numberRulesHeader, false);
    d[QStringLiteral("dRowRule")].visible = wc.PrintHorizLines;
    // the caption says tax-inclusive only over tax-inclusive prices
    m_prices = s.purchase ? LinePrices::PreTax : LinePricesOf(DM()->NARDEX, IdFact);
    // lines printed gross (their discount at the foot), or after their
    // discount for the kinds that keep no discount apart
    m_netLines = LineTableTotals(lineTable()).netLineAmounts;
    m_rounding = !s.purchase && PricesTTC ? TaxInclusiveRounding(lineTable(), IdFact, m_prices, m_netLines) : Money();
    // Depends on m_prices set just above. A counter sale's lines hold tax-inclusive prices
    // already, so its caption says TTC even when PricesTTC is false.
    t[QStringLiteral("cPU")].text = PricesTTC || m_prices == LinePrices::TaxInclusive ? QStringLiteral("Px Unit. TTC")
                                                                                      : QStringLiteral("Px Unit. H.T");
    auto setDesigW = [&](double w) { both("cDesig", "dbDesig", [&](Element& e, bool) { e.rect.setWidth(w); }); };
    // Looks the rule up by its design position, which its name keeps, so it is found wherever an
    // earlier generation left it. A from of -1 finds nothing and moves nothing.
    auto moveRule = [&](double from, double to) {
        if (Element* e = d.find(ruleName("dRule", from))) e->rect.moveLeft(to);
        if (Element* e = t.find(ruleName("hRule", from))) e->rect.moveLeft(to);
    };
    // With the quantity column elsewhere than position 1, the style's moves apply, in one set with
    // the pack column and another without it. A width of 0 in the moves means the designation
    // keeps its design width. The rules have to move with their columns, because the captions are
    // later fitted between the rules.
    if (!pos1 && s.moves.any) {
        const VoucherMoves& m = s.moves;
        if (m_packOn) {
            both("cColis", "dbColis", [&](Element& e, bool) { e.rect.moveLeft(m.packX); });
            both("cQte", "dbQte", [&](Element& e, bool) { e.rect.moveLeft(m.qtyX); });
            both("cDesig", "dbDesig", [&](Element& e, bool) { e.rect.moveLeft(m.desigX); });
            if (m.desigW > 0) setDesigW(m.desigW);
            moveRule(s.packRuleX, m.packRuleX);
            moveRule(s.qtyRuleX, m.qtyRuleX);
        } else {
            both("cQte", "dbQte", [&](Element& e, bool) { e.rect.moveLeft(m.offQtyX); });
            both("cDesig", "dbDesig", [&](Element& e, bool) { e.rect.moveLeft(m.offDesigX); });
            if (m.offDesigW > 0) setDesigW(m.offDesigW);
            moveRule(s.qtyRuleX, m.offQtyRuleX);
        }
    } else if (!m_packOn && s.pos1PackOffDesigW > 0) {
        setDesigW(s.pos1PackOffDesigW);
    } else if (!m_packOn && s.packOffDesigW > 0) {
        setDesigW(s.packOffDesigW);
    }

    // the lines
    qDet->query().SetSQL(lineSql());
    qDet->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    qDet->query().ParamByName(QStringLiteral("CTL")).AsString(QStringLiteral("1"));
    // Before page 1 no more of the lines is needed than whether they are few
    // enough to change the A5 row height: the lines are read as the pages are
    // laid out.
    CountArticleLinesForA5Height(*qDet, lineTable(), IdFact);
    // The row count used just below for the A5 height comes from the counting call before this
    // load, so the two stay in this order.
    qDet->load();
    bdDetail->height = s.rowHeightByCount ? A5RowHeight(qDet->rowCount(), int(s.detailH)) : s.detailH;
    // Keeps the plain row height apart, because detailBeforePrint changes the band's own height
    // for each row.
    m_rowHeight = bdDetail->height;
    m_report.source = qDet.get();
    m_lineCounter = 0;
    m_lineSum = Money();
    m_lineGross = Money();
}

// Fills the title from the header fields and the settings. It also sets the line counter and both
// sums back to zero, as reportStart does, so that the rows following a title are counted from
// nothing and a repeated pass does not add them twice.
void TVoucherBase::titleBeforePrint(Band& b) {
    const WorkingContext& wc = WC();
    const VoucherStyle& s = m_style;
    m_lineCounter = 0;
    m_lineSum = Money();
    m_lineGross = Money();
    QString company = wc.PrintSlipHeader ? PrintedCompanyName() : QString();
    // The phone is added even when the company name is switched off; it then stands alone on the
    // line.
    if (s.phone && wc.PrintPhoneOnSlip) company += QStringLiteral("   TéL.: ") + wc.CompanyPhone;
    b[QStringLiteral("lCompany")].text = company;
    b[QStringLiteral("lClient")].text = QString::number(IdClient) + QStringLiteral(" : ") + ClientName;
    if (s.purchase) b[QStringLiteral("lClient")].text += QStringLiteral("\n\n") + PartyAddress;
    // A long name takes a further line: the box grows down to the column
    // header, then up towards the company line.
    Element& client = b[QStringLiteral("lClient")];
    // Starts again from the design box, since an earlier print may have enlarged it.
    client.rect = s.customer;
    const double need = ReportTextHeight(client.font, client.text, client.rect.width());
    if (need > client.rect.height()) {
        // Say the column header is at 100, the box runs from 60 to 90 and the text needs 50: the
        // bottom goes to 98 and the top to 98 - 50 = 48. The top stops 1 unit under the company
        // line, however much the text needs, and never comes lower than its design place.
        const double bottom = std::max(s.customer.bottom(), s.headerY - 2);
        const double top = std::max(s.company.bottom() + 1, std::min(s.customer.top(), bottom - need));
        client.rect.setTop(top);
        client.rect.setBottom(bottom);
    }
    b[QStringLiteral("lAvoir")].visible = Avoir == -1;
    Element& cap = b[QStringLiteral("lNoCap")];
    Element& no = b[QStringLiteral("vNo")];
    // With the number printed, the caption shows and the value stands at valueX; without it, "Bon
    // de Caisse" takes the caption's place. Both branches set the position and the visibility, so
    // that switching the setting between two prints leaves nothing behind.
    if (wc.PrintSlipNumber) {
        cap.visible = true;
        no.rect.moveLeft(s.valueX);
        // The year is the document's own, in four digits: number 125 of 2024 prints 125/2024. The
        // short form leaves it out where the style allows it and the number format is 1.
        no.text = (s.shortNumber && wc.DocNumberFormat == 1)
            ? NoFact
            : NoFact + QLatin1Char('/') + QString::number(YearOfDate(DFact)).rightJustified(4, QLatin1Char('0'));
    } else {
        cap.visible = false;
        no.rect.moveLeft(s.capX);
        no.text = QStringLiteral("Bon de Caisse");
    }
    b[QStringLiteral("vDate")].text = FormatDate(DFact) + QStringLiteral(" à ") + FormatTime(HFact);
    b[QStringLiteral("vPay")].text = VoucherPaymentWord(MP);
    // Comes at the title's printing because it needs the rules where reportStart finally put them,
    // with their visibility settled.
    fitCaptions(b);
}

void TVoucherBase::fitCaptions(Band& b) {
    // The column captions stay inside their columns: 2 units clear of the rules
    // on either side, a half point smaller while wider than what is left.
    std::vector<double> rules;
    for (const auto& e : b.elements())
        if (e->kind == ItemKind::Line && e->visible && e->name.startsWith(QLatin1String("hRule")))
            rules.push_back(e->rect.center().x());
    for (const char* n : {"cNo", "cCode", "cDesig", "cColis", "cQte", "cPU", "cRem", "cTotal"}) {
        Element* e = b.find(QString::fromLatin1(n));
        if (!e || !e->visible) continue;
        double left = e->rect.left(), right = e->rect.right();
        for (double x : rules) {
            // The nearest visible rule on each side of the caption's middle sets the limit. A
            // caption from 100 to 160 with rules centred at 99 and 155 has its middle at 130: the
            // left edge becomes 101 and the right one 153. The rectangle is changed after the
            // loop, so the middle stays the same for all the rules compared.
            if (x <= e->rect.center().x()) left = std::max(left, x + 2);
            if (x >= e->rect.center().x()) right = std::min(right, x - 2);
        }
        // Rules too close together would leave no width; the caption then keeps its box.
        if (right > left) {
            e->rect.setLeft(left);
            e->rect.setRight(right);
        }
        SizeToLine(*e, 8, 5, 0.5);
    }
}

// Prints one line and adds it to the sums the summary starts from, so it has to run once for each
// line, in reading order. The number shown is a running count, not the line's NUM: sorted by
// location, the rows are still numbered 1, 2, 3.
void TVoucherBase::detailBeforePrint(Band& b) {
    const VoucherStyle& s = m_style;
    ++m_lineCounter;
    b[QStringLiteral("dbNo")].text = QString::number(m_lineCounter);
    const Money qte = qDet->money(QStringLiteral("QTE"));
    const Money pUnit = qDet->money(QStringLiteral("P_UNIT"));
    const Money remise = qDet->money(QStringLiteral("REMISE"));
    const Money tva = qDet->money(QStringLiteral("TVA"));
    const QString cond = qDet->str(QStringLiteral("COND")).trimmed();
    // A quantity of 24 with a COND of 12 prints the quotient 2, an x and the 12. A COND of zero
    // counts as 1, which avoids a division by zero. The dashes stay for a COND that is not a
    // number and for a quantity below one pack, so a negative quantity shows them too.
    if (Element* colis = b.find(QStringLiteral("dbColis"))) {
        colis->text = QStringLiteral("--");
        if (IsNumber(cond)) {
            Money size = Money::fromString(cond);
            if (size.isZero()) size = Money(1);
            if (qte >= size) colis->text = (qte / size).toString() + QLatin1Char('x') + size.toString();
        }
    }
    Element& qty = b[QStringLiteral("dbQte")];
    qty.text = QuantityText(qte);
    // the paper's smaller size for a quantity in the tens of thousands where
    // the column is narrow (A5)
    SizeToLine(qty, s.valuePt, s.valuePt - 1);
    // as its document counts the line: tax-inclusive, its gross amount with its VAT
    // (the discount comes off at the foot); else its amount after its discount
    // (a counter sale's lines hold their tax-inclusive prices already)
    const LineShare share = PrintedLineShare(*qDet, lineTable(), m_prices);
    // VAT is added just to pre-tax lines; a line whose price includes it already would be taxed
    // twice.
    const bool addVat = PricesTTC && m_prices == LinePrices::PreTax;
    // The discount goes in when this table's lines are counted net; otherwise zero is passed, the
    // line stays gross and the discount is left for the foot.
    const Money ttcLine = TaxInclusiveLineOf(qte, pUnit, m_netLines ? remise : Money(), tva);
    const Money amount = addVat ? ttcLine : PricesTTC ? share.ht : share.vatBase;
    // Two sums run side by side. m_lineSum adds exactly the amounts shown in the Total column,
    // whatever their basis; m_lineGross adds the tax-inclusive amounts even when the rows print
    // before tax. summaryTotalsBox picks the one that matches the rows, so an amount changed here
    // must change in its sum as well.
    m_lineSum += amount;
    m_lineGross += m_prices == LinePrices::PreTax ? ttcLine : share.ht;
    // without a discount column a line counted after its discount prints the
    // price after it, so that the row multiplies out
    Money unit = addVat ? TaxInclusiveUnitPrice(pUnit, tva) : pUnit;
    // A gross tax-inclusive line (addVat without m_netLines) keeps its full price, since its
    // amount was worked out without the discount; lowering the price alone would break the product
    // with the quantity.
    if (!s.discount && !remise.isZero()) {
        if (addVat && m_netLines)
            unit = TaxInclusiveNetUnitPrice(pUnit, remise, tva);
        else if (!PricesTTC)
            unit = NetUnitPrice(pUnit, remise);
    }
    b[QStringLiteral("dbPU")].text = PriceText(unit);
    b[QStringLiteral("dbTotal")].text = MoneyText(amount);
    // a price or an amount in the hundreds of millions where the columns are
    // narrow (the barcode voucher): the paper's smaller sizes
    SizeToLine(b[QStringLiteral("dbPU")], s.valuePt, s.valuePt - 2);
    SizeToLine(b[QStringLiteral("dbTotal")], s.valuePt, s.valuePt - 2);
    if (Element* rem = b.find(QStringLiteral("dbRem"))) rem->text = FormatMask(QVariant::fromValue(remise), "##0.00");
    if (Element* code = b.find(QStringLiteral("dbCode"))) {
        if (s.code == VoucherCode::Ref) {
            code->text = qDet->str(QStringLiteral("REF")).trimmed();
            // the reference shrinks one point at a time while too wide, not below 8 points
            SizeToLine(*code, 10, 8);
        } else if (s.code == VoucherCode::Barcode) {
            code->text = qDet->str(QStringLiteral("CODE_B")).trimmed();
        } else {
            code->text = qDet->str(QStringLiteral("ID_ART"));
        }
    }
    Element& desig = b[QStringLiteral("dbDesig")];
    QString text = qDet->str(QStringLiteral("DESIG")).trimmed();
    // A sale line may have no text of its own; the article's name is then fetched. Styles that
    // read the name from the article have no second source and print what the join gave.
    if (!s.desigFromArticle && text.isEmpty()) text = DM()->ArticleName(qDet->integer(QStringLiteral("ID_ART")));
    desig.text = text;
    if (s.fitDesignation) {
        SizeToLine(desig, 10, 8);
    }
    // a designation wider than its column takes more lines: the row grows,
    // its rules with it
    double grow = std::max(0.0, ReportTextHeight(desig.font, text, desig.rect.width()) - 16);
    // a reference still too wide at its smallest size breaks at its hyphens
    Element* code = s.code == VoucherCode::Ref ? b.find(QStringLiteral("dbCode")) : nullptr;
    // Wrapping comes after the size was reduced above, so the height is measured at the final
    // size. The taller of the two cells decides the growth of the row.
    if (code) {
        code->wrap = true;
        grow = std::max(grow, ReportTextHeight(code->font, code->text, code->rect.width()) - 16);
        code->rect.setHeight(16 + grow);
    }
    desig.rect.setHeight(16 + grow);
    // Counted from the plain height for each row, so a short row after a tall one returns to
    // normal. A text 30 high grows the row by 30 - 16 = 14: the band gains 14, the vertical rules
    // become 34 high and the row's rule moves to 2 above the new bottom.
    b.height = m_rowHeight + grow;
    for (const auto& e : b.elements()) {
        if (e->kind != ItemKind::Line) continue;
        if (e->name == QLatin1String("dRowRule"))
            e->rect.moveTop(b.height - 2);
        else if (e->name.startsWith(QLatin1String("dRule")))
            e->rect.setHeight(20 + grow);
    }
}

namespace {
// Both helpers pass over a name the current layout did not create: the Small summary has no
// lDriver, for one, and Model no lCheckNB.
void setText(Band& b, const char* name, const QString& text) {
    if (Element* e = b.find(QString::fromLatin1(name))) e->text = text;
}
void showItems(Band& b, std::initializer_list<const char*> names, bool on) {
    for (const char* n : names)
        if (Element* e = b.find(QString::fromLatin1(n))) e->visible = on;
}
} // namespace

void TVoucherBase::summaryBeforePrint(Band& b) {
    const WorkingContext& wc = WC();
    const VoucherStyle& s = m_style;
    // the document's total to pay
    const Money net = MtHT + MtTVA + MtTmb + MtTH - MtRemise;
    // The barcode and purchase vouchers always work out the balance after the document, and the
    // setting decides just whether the old balance shows. The others need both the setting and
    // PrintBalances for either figure.
    const bool balances =
        (s.summary == VoucherSummary::Barcode || s.purchase) ? true : (wc.PrintOldBalance && PrintBalances);
    const bool oldBalance = (s.summary == VoucherSummary::Barcode || s.purchase) ? wc.PrintOldBalance : balances;
    // The order counts. The balances write the amount to pay, the totals place the rows and write
    // the total, the credit note then replaces that total with its own caption and amount, and the
    // fitting comes last because it measures the final texts.
    summaryDriverLine(b);
    summaryBalances(b, net, balances, oldBalance);
    switch (s.summary) {
    case VoucherSummary::Model:
    case VoucherSummary::A5: summaryTotalsBox(b, net, balances); break;
    case VoucherSummary::Small: summarySmallTotals(b, net, balances); break;
    case VoucherSummary::Barcode: summaryBarcodeTotals(b); break;
    }
    summaryCreditNoteTotal(b);
    fitSummaryFigures(b);
}

// The driver's name is looked up when the style has the line and a driver is set; otherwise the
// line is emptied, so that no name remains from an earlier print. A purchase also hides the
// request to check the goods, which is meant for a customer.
void TVoucherBase::summaryDriverLine(Band& b) {
    const VoucherStyle& s = m_style;
    QString driver;
    if (s.driverLine && IdChauf > 0) driver = QStringLiteral("Chauffeur : ") + DM()->DriverName(IdChauf);
    setText(b, "lDriver", driver);
    showItems(b, {"lDriver"}, s.driverLine && !s.purchase);
    if (s.purchase) showItems(b, {"lCheck", "lCheckNB"}, false);
}

void TVoucherBase::summaryBalances(Band& b, Money net, bool balances, bool oldBalance) {
    const VoucherStyle& s = m_style;
    // balances: before the document, and after it with its own payment row
    // (later documents never enter them); the payment printed is that row,
    // so that the balance before, the total and the payment add up to the
    // balance after
    Money paid = MtVerse;
    // without the balances, "A Payer" is what this document leaves to pay:
    // its total less what was paid on it (a credit note leaves nothing to pay)
    setText(b, "vAPayer", MoneyText(net - paid));
    // summaryBeforePrint never asks for the old balance without the other. The reverse does occur,
    // on a barcode or purchase voucher with the setting off: the amount to pay is then the balance
    // after the document while the old balance box stays hidden.
    if (balances || oldBalance) {
        const BalanceAroundDocument around = s.purchase
            ? BalancesAroundDocument(PartySide::Supplier, QStringLiteral("FENT_H"), IdFact, QStringLiteral("H"))
            : BalancesAroundDocument(PartySide::Customer, QStringLiteral("FENT"), IdFact, QStringLiteral("F"));
        setText(b, "vSolde", MoneyText(around.before));
        if (balances) {
            setText(b, "vAPayer", MoneyText(around.after()));
            paid = around.paid;
        }
    }
    setText(b, "vVerse", MoneyText(paid));
    // Without a payment the whole box goes, caption and frame included, rather than print a zero.
    showItems(b, {"shpVerse", "lVerse", "vVerse"}, !paid.isZero());
    setText(b, "lSolde",
            (s.summary == VoucherSummary::Barcode || (s.purchase && s.summary == VoucherSummary::Model))
                ? QStringLiteral("Ancien Solde : ")
                : QStringLiteral("Solde au ") + FormatDate(DFact) +
                    (s.summary == VoucherSummary::Model ? QStringLiteral(" : ") : QString()));
    showItems(b, {"shpSolde", "lSolde", "vSolde"}, oldBalance);
}

void TVoucherBase::summaryTotalsBox(Band& b, Money net, bool balances) {
    const bool model = m_style.summary == VoucherSummary::Model;
    const bool credit = Avoir == -1;
    const QString nbText = NB.trimmed();
    // the gross the total is taken from: the lines' tax-inclusive amounts with
    // the oil tax and the stamp duty, so that the discount row is what the
    // document takes off them, with its VAT
    const Money gross = m_lineGross + MtTH + MtTmb;
    // The whole page shows the amount to pay just together with the balances. A5 shows it without
    // them too, except on a credit note.
    showItems(b, {"lAPayer", "vAPayer"}, model ? balances : balances || !credit);
    // the rows from what the lines print down to the document's total:
    // lines at pre-tax prices take its discount, its VAT and a cash
    // invoice's stamp duty; tax-inclusive lines its discount (with its
    // VAT) and the stamp duty, each on a row of its own, so that the rows
    // printed add up
    const bool preTaxLines = !PricesTTC && m_prices == LinePrices::PreTax;
    const Money vatRow = preTaxLines ? MtTVA : Money();
    const Money grossRow = preTaxLines ? m_lineSum + MtTH : gross - MtTmb;
    const Money roundingRow = preTaxLines ? Money() : m_rounding;
    // The discount is what remains once the other rows are taken from the total, so the column
    // adds up by construction. Pre-tax lines of 1000 with 171 of VAT and a discount of 100 have a
    // total of 1071, and the row is 1071 - 1000 - 171 = -100. The same lines printed at 1190 with
    // their VAT give 1071 - 1190 = -119 if there is no rounding row.
    const Money discountRow = net - grossRow - roundingRow - vatRow - MtTmb;
    const bool stamp = !MtTmb.isZero(), vat = !vatRow.isZero(), off = !discountRow.isZero();
    const bool rounding = !roundingRow.isZero();
    // False when the lines lead straight to the total; a single total row then stands in the box.
    const bool rows = off || stamp || vat || rounding;
    setText(b, "vBrut", MoneyText(grossRow));
    setText(b, "vArrondi", MoneyText(roundingRow));
    showItems(b, {"lArrondi", "vArrondi"}, rounding);
    setText(b, "vRemise", MoneyText(discountRow));
    setText(b, "vTVA", MoneyText(vatRow));
    setText(b, "vTimbre", MoneyText(MtTmb));
    setText(b, "vNet", MoneyText(net));
    showItems(b, {"lBrut", "vBrut", "ruleRow44"}, rows);
    showItems(b, {"lRemise", "vRemise"}, off);
    showItems(b, {"lTVA", "vTVA"}, vat);
    showItems(b, {"lTimbre", "vTimbre"}, stamp);
    // Has to follow the showItems calls, because it stacks the captions by their visibility.
    const double lastY = stackTotalsRows(b, rows);
    Element& lNet = b[QStringLiteral("lNet")];
    Element& vNet = b[QStringLiteral("vNet")];
    Element& lPay = b[QStringLiteral("lAPayer")];
    Element& vPay = b[QStringLiteral("vAPayer")];
    Element& box = b[QStringLiteral("shpTotals")];
    Element& divider = b[QStringLiteral("ruleDivider")];
    if (model) {
        // With gross, discount and total shown, the last row is at 48: the amount to pay goes to
        // 71 and 72, the box is 89 high and the band 95, which is the design. Further rows push
        // all of these down by the same distance.
        if (rows) {
            lNet.text = QStringLiteral("Total Net : ");
            lPay.rect.moveTop(lastY + 23);
            vPay.rect.moveTop(lastY + 24);
            box.rect.setHeight(lastY + 41);
            divider.rect.setHeight(lastY + 41);
        } else {
            lNet.text = QStringLiteral("Total : ");
            lNet.rect.moveTop(7);
            vNet.rect.moveTop(7);
            lPay.rect.moveTop(33);
            vPay.rect.moveTop(32);
            box.rect.setHeight(48);
            divider.rect.setHeight(47);
        }
        // Without rows the band shrinks to 55, unless a note prints and needs the full 95.
        b.height = rows ? lastY + 47 : !nbText.isEmpty() ? 95 : 55;
        setText(b, "lNB", nbText);
        showItems(b, {"lNB"}, !nbText.isEmpty());
        // The note prints as it was entered; the trimmed copy serves to tell whether there is one.
        b[QStringLiteral("lNB")].text = NB;
    } else {
        lNet.text = QStringLiteral("Total Net : ");
        // The same stacking as on the whole page, with a box 1 unit lower in height and 54 under
        // the last row, which makes a band of 102 for three rows.
        if (rows) {
            lPay.rect.moveTop(lastY + 23);
            vPay.rect.moveTop(lastY + 24);
            box.rect.setHeight(lastY + 40);
            divider.rect.setHeight(lastY + 40);
            b.height = lastY + 54;
        } else {
            lNet.rect.moveTop(9);
            vNet.rect.moveTop(9);
            lPay.rect.moveTop(41);
            vPay.rect.moveTop(38);
            box.rect.setHeight(60);
            divider.rect.setHeight(60);
            b.height = 82;
        }
    }
}

double TVoucherBase::stackTotalsRows(Band& b, bool rows) {
    // the rows shown, one under the other from the top of the box, a rule
    // under each (none without rows); gives the top of the last
    static const double kRowY[] = {7, 28, 48, 68, 89};
    // Five places are enough for six captions: the rounding row belongs to tax-inclusive lines and
    // the VAT row to pre-tax ones, so summaryTotalsBox never shows both.
    double lastY = kRowY[0];
    int shown = 0;
    if (rows)
        for (const char* cap : {"lBrut", "lArrondi", "lRemise", "lTVA", "lTimbre", "lNet"}) {
            // The figure's name is the caption's with its first letter changed, lBrut to vBrut, so
            // each pair must keep matching names. With lBrut, lRemise and lNet visible the rows go
            // to 7, 28 and 48, and the total's figure to 49.
            Element& c = b[QString::fromLatin1(cap)];
            if (!c.visible) continue;
            lastY = kRowY[shown++];
            c.rect.moveTop(lastY);
            b[QLatin1Char('v') + QString::fromLatin1(cap + 1)].rect.moveTop(lastY +
                                                                            (qstrcmp(cap, "lNet") == 0 ? 1 : 0));
        }
    // A rule shows when a row stands above it: three rows show the one at 65, a fourth adds 86 and
    // a fifth 107. Without rows the count is 0 and the three are hidden.
    showItems(b, {"ruleRow65"}, shown > 2);
    showItems(b, {"ruleRow86"}, shown > 3);
    showItems(b, {"ruleRow107"}, shown > 4);
    return lastY;
}

void TVoucherBase::summarySmallTotals(Band& b, Money net, bool balances) {
    // what the lines printed, then the document's discount, VAT and stamp
    // duty on rows of their own down to its total
    const bool credit = Avoir == -1;
    // Pre-tax lines hand over the VAT for a row of its own and no rounding; tax-inclusive lines do
    // the opposite, as their amounts already contain the VAT.
    const bool preTaxLines = !PricesTTC && m_prices == LinePrices::PreTax;
    const LinesToTotalPlace place{.top = 5, .step = 19, .captionDy = 4, .figureDy = 3};
    double y = PlaceLinesToTotalRows(b, true, m_lineSum, net, MtTmb, place, MoneyText, preTaxLines ? MtTVA : Money(),
                                     Money(), preTaxLines ? Money() : m_rounding);
    setText(b, "vNet", MoneyText(net));
    b[QStringLiteral("lNet")].rect.moveTop(y + place.captionDy);
    b[QStringLiteral("vNet")].rect.moveTop(y + place.figureDy);
    // If the rows before the total end at 5, the top, y becomes 5 + 19 + 4 = 28: the box gets its
    // design height of 23 and below is 0. For each 19 more, the items under the box move down by
    // 19 and the band grows with them.
    y += place.step + 4;
    b[QStringLiteral("shpTotals")].rect.setHeight(y - 5);
    // the amount to pay, the payment and the check line under the totals
    const double below = y - 28;
    b[QStringLiteral("shpAPayer")].rect.moveTop(33 + below);
    b[QStringLiteral("lAPayer")].rect.moveTop(38 + below);
    b[QStringLiteral("vAPayer")].rect.moveTop(37 + below);
    for (const char* n : {"lCheckNB", "lCheck"}) b[QString::fromLatin1(n)].rect.moveTop(61 + below);
    b[QStringLiteral("shpVerse")].rect.moveTop(33 + below);
    b[QStringLiteral("lVerse")].rect.moveTop(38 + below);
    b[QStringLiteral("vVerse")].rect.moveTop(37 + below);
    // A credit note without balances leaves nothing to collect, so the frame goes along with its
    // texts.
    showItems(b, {"shpAPayer", "lAPayer", "vAPayer"}, balances || !credit);
    b.height = 102 + below;
}

void TVoucherBase::summaryBarcodeTotals(Band& b) {
    // what the lines printed; the document's discount and stamp duty, when
    // its total differs, on rows of their own down to its total
    const QString nbText = NB.trimmed();
    const Money total = MtHT + MtTVA + MtTmb + MtTH - MtRemise;
    const LinesToTotalPlace place{.top = 5, .step = 21, .captionDy = 5, .figureDy = 4};
    // This layout has no T.V.A row, so zero is passed where the Small summary passes the VAT. The
    // rounding goes in just for tax-inclusive printing.
    double y = PlaceLinesToTotalRows(b, true, m_lineSum, total, MtTmb, place, MoneyText, Money(), Money(),
                                     PricesTTC ? m_rounding : Money());
    // then the total they lead to (the lines' own when none shows)
    showItems(b, {"lNet", "vNet"}, true);
    setText(b, "vNet", MoneyText(total));
    b[QStringLiteral("lNet")].rect.moveTop(y + place.captionDy);
    b[QStringLiteral("vNet")].rect.moveTop(y + place.figureDy);
    // With no row before the total y goes from 5 to 26: the box is 23 high and the amount to pay
    // stands at 29, both as designed.
    y += place.step;
    b[QStringLiteral("shpTotals")].rect.setHeight(y - 5 + 2);
    const double payTop = y + 3;
    b[QStringLiteral("shpAPayer")].rect.moveTop(payTop);
    b[QStringLiteral("lAPayer")].rect.moveTop(payTop + 5);
    b[QStringLiteral("vAPayer")].rect.moveTop(payTop + 4);
    // The frame of the amount to pay is 25 high, so the rule falls 2 units under it, and not above
    // 54 in any case.
    const double ruleY = std::max(54.0, payTop + 27);
    b[QStringLiteral("ruleNB")].rect.moveTop(ruleY);
    b[QStringLiteral("lNB")].rect.moveTop(ruleY + 8);
    showItems(b, {"ruleNB", "lNB"}, !nbText.isEmpty());
    setText(b, "lNB", NB);
    // The 41 units under the rule hold the note; without one the band closes just after the rule's
    // place.
    b.height = nbText.isEmpty() ? ruleY + 1 : ruleY + 41;
}

void TVoucherBase::summaryCreditNoteTotal(Band& b) {
    // A credit note's total is what it gives, under its own caption (the
    // caption takes the room it needs to its left).
    if (Avoir != -1) return;
    // The same sum as the document's total to pay, turned into a credit note's caption and amount
    // by passing -1.
    const AmountToPay pay = ToPayOnPaper(MtHT + MtTVA + MtTmb + MtTH - MtRemise, -1);
    Element& lNet = b[QStringLiteral("lNet")];
    lNet.text = pay.caption + QLatin1Char(' ');
    const double need = ReportTextWidth(lNet.font, lNet.text.trimmed()) + 2;
    // The right edge stays, so the caption remains aligned with its figure: a box 60 wide for a
    // text needing 85 starts 25 further left.
    if (lNet.rect.width() < need) lNet.rect.setLeft(lNet.rect.right() - need);
    setText(b, "vNet", MoneyText(pay.amount));
}

void TVoucherBase::fitSummaryFigures(Band& b) {
    // On the half-page papers a figure in the hundreds of millions has not
    // the room of its designed size: it takes the paper's smaller ones.
    // The balance to pay on a whole page: a point smaller past the billion.
    const VoucherSummary summary = m_style.summary;
    // The sizes given are the designed one and the smallest allowed, so a figure that fits keeps
    // its look. The barcode layout is not treated here and keeps its designed sizes.
    if (summary == VoucherSummary::Model)
        if (Element* e = b.find(QStringLiteral("vAPayer"))) SizeToLine(*e, 12, 11);
    if (summary == VoucherSummary::A5 || summary == VoucherSummary::Small) {
        const bool a5 = summary == VoucherSummary::A5;
        for (const char* n : {"vBrut", "vRemise", "vTVA", "vTimbre", "vNet", "vVerse"})
            if (Element* e = b.find(QString::fromLatin1(n))) SizeToLine(*e, 10, 8);
        if (Element* e = b.find(QStringLiteral("vAPayer"))) SizeToLine(*e, a5 ? 12 : 11, 9);
    }
}

// The reader not being at its end means lines remain for a further page. The items are hidden on
// the last page while the print argument is left as it came, so the band itself is not refused.
void TVoucherBase::footerBeforePrint(Band& b, bool&) {
    // on every page but the last: the lines are not yet all printed
    const bool on = !qDet->eof();
    // The year is the working year of the settings, not that of the document's date, in two
    // digits: 2005 gives 05.
    const int year = WC().ExerciseYear % 100;
    b[QStringLiteral("lFooterRef")].text = QStringLiteral("Bon No : ") + NoFact + QLatin1Char('/') +
        QString::number(year).rightJustified(2, QLatin1Char('0')) + QStringLiteral("  du ") + FormatDate(DFact);
    for (const char* n : {"lFooterRef", "lPage", "ruleFooter"}) b[QString::fromLatin1(n)].visible = on;
}
