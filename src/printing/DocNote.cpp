/*
 * Lays out and fills the papers of a commercial document: delivery notes, invoices, pro-formas and
 * credit notes, from one DocStyle that says which blocks a paper has. The constructor builds the
 * bands with named, mostly empty elements; while the report runs, callbacks find those elements by
 * name and fill them. prepare settles the questions, then reportStart clears the running sums and
 * reads the header, the party and the lines. As the lines print, detailBeforePrint adds up
 * amounts, oil tax, weight and VAT bases, and the summary reads those sums, so it is right only
 * after the last line. The vertical rules are drawn too long on purpose and cut by clipRules once
 * the pages exist.
 */
#include "printing/DocNote.h"
#include <algorithm>
#include "core/UDossier.h"
#include <span>
#include <stdexcept>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "documents/DocTotals.h"
#include "platform/Format.h"
#include "printing/GrowingText.h"
#include "printing/Letterhead.h"
#include "printing/PaperStyle.h"
#include "ui/UMsgBox.h"

using namespace report;
using namespace paper;

namespace {
// Accepts whole pairs, not single names: FENT with FDET_L is refused although both names are
// known. The names later become part of SQL text, where a parameter can't stand, so an exact match
// on fixed strings is what limits them.
bool known(const QString& h, const QString& d, bool supplierSide) {
    if (supplierSide) return h == QLatin1String("FENT_H") && d == QLatin1String("FDET_H");
    return (h == QLatin1String("FENT") && d == QLatin1String("FDET")) ||
        (h == QLatin1String("FENT_L") && d == QLatin1String("FDET_L"));
}
// The blocks the summaries of the document papers are made of, placed on the
// summary band.
struct NoteSummaryBlocks {
    // The band is held by reference and the blocks are added straight to it, so an object of this
    // type needs to live no longer than the building of the summary.
    Band& s;
    const DocStyle& st;
    // Width of the band. Totals are measured back from this right edge, while the words, the note
    // and the VAT recap are measured from the left.
    double W;

    // A caption and its value, right-aligned from the band's right edge.
    void row(const char* cap, const char* val, const char* text, double y, int styles = Regular, double pt = 10) {
        // With W at 720 the caption runs from 400 to 600 and the value from 602 to 714: both end
        // at their right edge, two units apart, so the figures line up whatever their length.
        s.addText(QString::fromLatin1(cap), {W - 320, y, 200, 16}, L(text), arial(pt, styles),
                  Qt::AlignRight | Qt::AlignTop);
        // The value starts empty. The fill methods find it later by the name given here, so a name
        // changed in one place must change in the other.
        Element* v = s.addText(QString::fromLatin1(val), {W - 118, y, 112, 16}, QString(), arial(pt, styles),
                               Qt::AlignRight | Qt::AlignTop);
        // Right alignment counts trailing blanks as part of the text, so the value is trimmed at
        // the moment it prints to keep the last digits in one column.
        v->onPrint = [](QString& t) { t = t.trimmed(); };
    }
    // The total to pay in its shaded rounded box.
    void totalBox(const char* caption, double y) {
        // The box starts 5 above the row it frames. The fill methods keep that distance when they
        // move the total: moveTotalFrame gets the row's place less 5.
        s.addRect(QStringLiteral("shpTotal"), {W - 283, y - 5, 277, 29}, 2, Shade, 6);
        row("lAPayer", "vAPayer", caption, y, Bold, 12);
        // inside the box's rounded edge, the amount as wide as a total of
        // 999 999 999.99 with its tax, the caption keeping its gap before it
        s[QStringLiteral("vAPayer")].rect.adjust(-8 - 24, 0, -8, 0);
        // The value's left edge has moved 32 and its right edge 8, which widens it from 112 to
        // 136. Moving the caption by the same 32 keeps the two units between them: with W at 720
        // the caption ends at 568 and the value starts at 570.
        s[QStringLiteral("lAPayer")].rect.translate(-8 - 24, 0);
    }
    // The total in words.
    void words(double y) {
        // The sentence is the invoice's wording. Pro-formas replace it when the summary is built,
        // and a credit note gets its own caption, so the element's name matters more than this
        // first text.
        s.addText(QStringLiteral("lArretee"), {12, y, 445, 15},
                  QStringLiteral("Arrêtée la présente facture à la somme de :"), arial(9, Bold | Italic));
        Element* w = s.addText(QStringLiteral("lLettres"), {12, y + 16, 445, 40}, QString(), arial(9, Italic));
        // An amount in words easily outgrows one line of 445, so it wraps within the 40 units of
        // height.
        w->wrap = true;
    }
    // The driver's line and the document's note, on the left.
    void noteLeft(double driverY, double nbY) {
        // This element also acts as a switch: fillSummary fills the driver and the note when it
        // finds lChauffeur in the band, so a summary built without this block skips that lookup.
        s.addText(QStringLiteral("lChauffeur"), {4, driverY, 380, 16}, QString(), arial(9, Bold));
        Element* nb = s.addText(QStringLiteral("lNB"), {4, nbY, 380, 59}, QString(), arial(9));
        // The note is free text from the header and may take several lines.
        nb->wrap = true;
    }
    // Placed from the band's planned height, 16 above its foot, so it follows a style with a
    // taller or lower summary.
    void version() {
        s.addText(QStringLiteral("lVersion"), {4, st.summaryHeight - 16, 300, 12}, QString(),
                  ReportFont(QStringLiteral("Verdana"), 7, Italic));
    }
    // Adding these two elements is what makes a due date possible: fillDueDate leaves at once when
    // either is absent. The value starts 122 after the caption, 4 past its end.
    void dueDate(double x, double y) {
        s.addText(QStringLiteral("lEcheance"), {x, y, 118, 16}, QStringLiteral("Date d'Echeance :"), arial(10, Bold));
        s.addText(QStringLiteral("vEcheance"), {x + 122, y, 160, 16}, QString(), arial(10, Bold));
    }
    // The total to pay as the Quorel papers show it: caption and value in
    // boxes of their own.
    void quorelTotal() {
        // These boxes stay at 95 for good. The fill method for the papers that use them returns
        // before it moves the total, so the rows above must end before 95.
        s.addRect(QStringLiteral("shpTotalCap"), {W - 262, 95, 118, 29}, 1);
        s.addText(QStringLiteral("lAPayer"), {W - 260, 100, 114, 18}, QStringLiteral("Total à payer :"),
                  arial(11, Bold), Qt::AlignHCenter | Qt::AlignTop);
        s.addRect(QStringLiteral("shpTotal"), {W - 143, 95, 140, 29}, 1, Shade);
        s.addText(QStringLiteral("vAPayer"), {W - 141, 100, 134, 18}, QString(), arial(11, Bold),
                  Qt::AlignRight | Qt::AlignTop)
            ->onPrint = [](QString& t) { t = t.trimmed(); };
    }

    // The invoices' summary: the total in words, the due date and the weight
    // where the paper has them, the totals and the VAT recap.
    void invoice() {
        words(7);
        // The two tax-inclusive kinds share captions and rows; InvoiceRef and InvoiceQuorel take
        // the pre-tax ones. The choice is made here once, and the fill methods later set the
        // values under the same element names.
        const bool ttc = st.summary == SummaryKind::InvoiceTtc || st.summary == SummaryKind::InvoiceTtcQuorel;
        if (st.summary == SummaryKind::InvoiceRef && st.dueDate) dueDate(10, 82);
        if (st.summary == SummaryKind::InvoiceTtc) {
            if (st.dueDate) dueDate(6, 70);
            s.addRect(QStringLiteral("shpPoids"), {6, 99, 221, 20}, 1, Shade);
            s.addText(QStringLiteral("lPoids"), {16, 101, 125, 16}, QStringLiteral("Poids total : "), arial(10, Bold),
                      Qt::AlignRight | Qt::AlignTop);
            s.addText(QStringLiteral("vPoids"), {142, 101, 83, 16}, QString(), arial(10, Bold),
                      Qt::AlignHCenter | Qt::AlignTop);
        }
        row("lHT", "vHT", ttc ? "Total T.T.C Brut :" : "Total H.T :", 11, Bold);
        // Shares the place 36 with the discount for now. fillTaxInclusiveInvoiceTotals hides this
        // row when there is no rounding and otherwise moves the discount below it.
        if (ttc) row("lArrondi", "vArrondi", "Arrondi T.V.A :", 36);
        row("lRemise", "vRemise", "Total Remise :", 36);
        row("lNet", "vNet", ttc ? "Total T.T.C Net :" : "H.T Net :", 56, Bold);
        // A tax-inclusive paper has its VAT inside the amounts and so gets no VAT row; it has an
        // oil tax row instead.
        if (!ttc) row("lTVA", "vTVA", "T.V.A :", 76);
        if (ttc) row("lHuiles", "vHuiles", "Taxe/Huiles :", 77);
        row("lTimbre", "vTimbre", "Timbre :", 96);
        if (st.summary == SummaryKind::InvoiceTtcQuorel) {
            quorelTotal();
        } else {
            totalBox("Total à payer :", 121);
        }
        if (st.vatTable) vatRecap();
    }

    // The VAT recap: base, rate and VAT of five rates at most.
    void vatRecap() {
        // The columns touch: 12 + 93 gives 105, and 105 + 45 gives 150. A change of one width has
        // to be carried into the starts after it.
        const double vx[3] = {12, 105, 150}, vw[3] = {93, 45, 83};
        const char* vcap[3] = {"Chiffre d'Af.", "TVA %", "Montant"};
        for (int i = 0; i < 3; ++i) {
            s.addRect(QStringLiteral("shpVatH%1").arg(i), {vx[i], 71, vw[i], 18}, 1, Shade);
            s.addText(QStringLiteral("lVatH%1").arg(i), {vx[i], 73, vw[i], 14}, L(vcap[i]),
                      ReportFont(QStringLiteral("Verdana"), 7, Bold), Qt::AlignHCenter | Qt::AlignTop);
        }
        // The first row sits right under the caption boxes (71 + 18 = 89) and the next ones follow
        // every 17. The cell names count rows from 1 and columns from 0, as in vVat1_0, and
        // fillVatRecap builds the same names.
        const double rowY[5] = {89, 106, 123, 140, 157};
        for (int r = 0; r < 5; ++r)
            for (int i = 0; i < 3; ++i)
                s.addText(QStringLiteral("vVat%1_%2").arg(r + 1).arg(i), {vx[i] + 2, rowY[r], vw[i] - 5, 14}, QString(),
                          arial(9), Qt::AlignRight | Qt::AlignTop);
    }
};

} // namespace

// Lowers the size one point at a time until the wrapped text is no taller than the limit, or the
// size is down to 6, where it stops even if the text is still too tall. It can't enlarge, so
// callers set the full size first; otherwise a long name would leave its small size to the next
// document.
void FitNameFont(Element& name, double limit) {
    while (name.font.pointSizeF() > 6 && ReportTextHeight(name.font, name.text.trimmed(), name.rect.width()) > limit)
        name.font.setPointSizeF(name.font.pointSizeF() - 1);
}

// Gives the quantity as packs times pack size: 24 with a pack of 12 gives the quotient 2, an x,
// then 12. Two dashes stand for a pack text that is not a number and for a quantity smaller than
// one pack.
QString PackText(Money qte, const QString& condText) {
    const QString cond = condText.trimmed();
    if (!IsNumber(cond)) return QStringLiteral("--");
    Money c = Money::fromString(cond);
    // A pack size of zero counts as one, which keeps the division below from dividing by zero: 5
    // then reads as 5 packs of 1.
    if (c.isZero()) c = Money(1);
    // A negative quantity, as on a return, is below any pack size of one or more and also gives
    // the dashes.
    if (qte < c) return QStringLiteral("--");
    return (qte / c).toString() + QLatin1Char('x') + c.toString();
}

// The tables are chosen first, in rising priority: the invoice pair, then the supplier pair, then
// the style's own pair, each overwriting the one before. The style is moved into m_style, so the
// rest of the body reads m_style and not the parameter.
TDocNoteLayout::TDocNoteLayout(DocStyle style, QObject* owner) : TRptLayout(owner), m_style(std::move(style)) {
    if (m_style.defaultInvoiceTables || m_style.fixedTables) {
        HeaderTable = QStringLiteral("FENT");
        DetailTable = QStringLiteral("FDET");
    }
    if (m_style.supplierSide) {
        HeaderTable = QStringLiteral("FENT_H");
        DetailTable = QStringLiteral("FDET_H");
    }
    // The first own pair is the default. The others stay allowed, because checkTables compares
    // with the whole list.
    if (!m_style.ownTables.empty()) {
        HeaderTable = m_style.ownTables.front().first;
        DetailTable = m_style.ownTables.front().second;
    }
    // A set value means the question is settled: prepare asks about totals only while PrintTotals
    // is still empty.
    if (!m_style.askTotals) PrintTotals = true;
    bind(QStringLiteral("IdFact"), &IdFact);
    // With fixed tables the names are not bound as parameters, so the pair chosen above stands
    // unless code sets the members directly.
    if (!m_style.fixedTables) {
        bind(QStringLiteral("HeaderTable"), &HeaderTable, Text::Upper);
        bind(QStringLiteral("DetailTable"), &DetailTable, Text::Upper);
    }
    if (m_style.askTotals) bind(QStringLiteral("PrintTotals"), &PrintTotals);
    if (m_style.fixedQuestionDate) bind(QStringLiteral("PrintDate"), &m_printDate);
    m_report.title = m_style.reportTitle;
    m_report.page = m_style.page;
    fb::Connection& conn = DM()->NARDEX;
    // Both row sets belong to the layout and are kept for its lifetime, because the report is
    // later given a bare pointer to qDet and the callbacks read qEnt and qDet through this object.
    qEnt = std::make_unique<QueryRows>(conn);
    qDet = std::make_unique<QueryRows>(conn);
    // Page bands are optional, which is why later code tests pgFooter before using it.
    if (m_style.pageBands) buildPageBands();
    buildTitle();
    buildDetail();
    buildSummary();
    // The callbacks hold this object's address. The layout must therefore stay alive and in place
    // for as long as its report can run.
    m_report.onPrepare = [this] { prepare(); };
    m_report.onStart = [this] { reportStart(); };
    m_report.onFinish = [this](ReportPages& p) { clipRules(p); };
}

TDocNoteLayout::~TDocNoteLayout() = default;

// Gives the stem shared by a column's caption and its cell: Qty becomes cQte in the title and
// dbQte in the lines. Since the name comes from the kind alone, a style should hold a kind at most
// once, or two elements would answer to one name. reportStart also spells dbDesig out in full.
QString TDocNoteLayout::colName(ColKind k) const {
    switch (k) {
    case ColKind::No: return QStringLiteral("No");
    case ColKind::Ref: return QStringLiteral("Ref");
    case ColKind::Barcode: return QStringLiteral("CB");
    case ColKind::Desig: return QStringLiteral("Desig");
    case ColKind::Pack: return QStringLiteral("Colis");
    case ColKind::Qty: return QStringLiteral("Qte");
    case ColKind::Unit: return QStringLiteral("UM");
    case ColKind::Price: return QStringLiteral("PU");
    case ColKind::Discount: return QStringLiteral("Rem");
    case ColKind::Rate: return QStringLiteral("TVA");
    case ColKind::Amount: return QStringLiteral("Total");
    }
    return QString();
}

// Two conditions meet here: the style must have a pack column and the working context must use
// packs. The title and the lines both ask this method, so caption, rule and cell appear or vanish
// together.
bool TDocNoteLayout::packShown() const {
    for (const DocColumn& c : m_style.columns)
        if (c.kind == ColKind::Pack) return WC().UsePack;
    return false;
}

// Builds the bands for papers that run over several pages. The footer's callback prepares what the
// next page's header shows, so the two depend on the footer of a page printing before the header
// of the page after it.
void TDocNoteLayout::buildPageBands() {
    const double W = m_style.bandWidth;
    pgHeader = m_report.addBand(BandKind::PageHeader, 40, QStringLiteral("pgHeader"));
    pgHeader->addText(QStringLiteral("lHeaderRef"), {2, 10, 400, 14}, QString(),
                      ReportFont(QStringLiteral("Verdana"), 7, Italic));
    if (m_style.carryForward) {
        pgHeader->addRect(QStringLiteral("shpReport"), {W - 207, 7, 203, 23}, 2, QColor(), 0, Qt::DashLine);
        pgHeader->addText(QStringLiteral("lReport"), {W - 203, 10, 80, 16}, QStringLiteral("Report  : "),
                          arial(10, Bold | Underline));
        // The field is evaluated when it prints, so it shows the carry as it stands at the top of
        // that page. The carry is fed line by line through the expression set in buildDetail.
        pgHeader->addField(
            QStringLiteral("exReport"), {W - 128, 9, 119, 16}, [this] { return QVariant::fromValue(m_report.carry()); },
            arial(10, Bold), Qt::AlignRight | Qt::AlignTop, QStringLiteral("### ### ##0.00"));
    }
    pgHeader->addLine(QStringLiteral("ruleBottom"), {0, 39, W, 1});
    // The first page already has the title, so this band stays out there. Later pages take the
    // reference that the previous footer left in m_headerLeft, or nothing where the style does not
    // want it.
    pgHeader->beforePrint = [this](Band& b, bool& print) {
        print = m_report.pageNumber() > 1;
        b[QStringLiteral("lHeaderRef")].text = m_style.invoice && m_style.headerRefOnPages ? m_headerLeft : QString();
    };

    pgFooter = m_report.addBand(BandKind::PageFooter, 34, QStringLiteral("pgFooter"));
    pgFooter->addLine(QStringLiteral("ruleTop"), {0, 0, W, 1});
    pgFooter->addText(QStringLiteral("lRef"), {2, 9, 320, 14}, QString(),
                      ReportFont(QStringLiteral("Verdana"), 7, Italic));
    pgFooter->addText(QStringLiteral("lVersion"), {2, 22, 300, 12}, QString(),
                      ReportFont(QStringLiteral("Verdana"), 7, Italic));
    // The box is 51 wide and starts 26 left of the middle, so the centred number stands in the
    // middle of the page: with W at 720 it covers 334 to 385.
    pgFooter->addSystem(QStringLiteral("lPage"), {W / 2 - 26, 9, 51, 16}, SystemData::PageNumber, QString(), arial(10),
                        Qt::AlignHCenter | Qt::AlignTop);
    if (m_style.carryForward) {
        pgFooter->addRect(QStringLiteral("shpReporter"), {W - 239, 7, 235, 23}, 2, QColor(), 0, Qt::DashLine);
        pgFooter->addText(QStringLiteral("lReporter"), {W - 235, 10, 105, 16}, QStringLiteral("A reporter  : "),
                          arial(10, Bold | Underline));
        // Same source as the header's field: what is carried out at the foot of one page is
        // carried in at the top of the next.
        pgFooter->addField(
            QStringLiteral("exReporter"), {W - 128, 9, 119, 16},
            [this] { return QVariant::fromValue(m_report.carry()); }, arial(10, Bold), Qt::AlignRight | Qt::AlignTop,
            QStringLiteral("### ### ##0.00"));
    }
    // Besides its own text, this sets two things for the page to come: the reference for its
    // header, and the frame depth, which starts afresh from nextFrame because the lines of the
    // finished page have used up theirs.
    pgFooter->beforePrint = [this](Band& b, bool&) {
        b[QStringLiteral("lRef")].text = m_style.footerCaption + docRef();
        m_headerLeft = b[QStringLiteral("lRef")].text;
        m_frameHeight = m_style.nextFrame;
        sizeRules(m_frameHeight);
    };
}

// Builds, from top to bottom, the letterhead, the document's title and number, the party's block
// and the column captions. titleBeforePrint follows the same switches of the style and looks up
// the same names, so a new form needs a branch in both methods.
void TDocNoteLayout::buildTitle() {
    const DocStyle& st = m_style;
    const double W = st.bandWidth;
    const double H = st.titleHeight;
    bdTitle = m_report.addBand(BandKind::Title, H, QStringLiteral("bdTitle"));
    Band& t = *bdTitle;
    switch (st.letterhead) {
    case LetterheadKind::Company: AddLetterhead(t); break;
    case LetterheadKind::Fixed: AddFixedLetterhead(t, W); break;
    case LetterheadKind::Framed: {
        const QString times = QStringLiteral("Times New Roman");
        t.addText(QStringLiteral("lStatut"), {32, 3, 644, 32}, QString(),
                  ReportFont(times, 20, Bold | Italic | Underline), Qt::AlignHCenter | Qt::AlignTop);
        t.addText(QStringLiteral("lActivite"), {32, 38, 644, 32}, QString(), ReportFont(times, 20, Italic | Underline),
                  Qt::AlignHCenter | Qt::AlignTop);
        t.addRect(QStringLiteral("shpLetterhead"), {25, 89, 660, 106}, 2);
        // Five rows 19 apart, at 93, 112, 131, 150 and 169, inside a frame that ends at 195. The
        // telephone and fax share the first two rows on the right until a long address pushes them
        // down.
        const char* left[] = {"lAdresse", "lRIB", "lRC", "lMF", "lAI"};
        for (int i = 0; i < 5; ++i)
            t.addText(QString::fromLatin1(left[i]), {32, 93.0 + i * 19, 310, 17}, QString(), ReportFont(times, 11));
        t.addText(QStringLiteral("lTel"), {346, 93, 330, 17}, QString(), ReportFont(times, 11));
        t.addText(QStringLiteral("lFax"), {346, 112, 330, 17}, QString(), ReportFont(times, 11));
        break;
    }
    }
    // title and document box
    const bool framed = st.letterhead == LetterheadKind::Framed;
    // The framed letterhead puts the title inside the document box, hence the lower place and the
    // smaller area.
    t.addText(QStringLiteral("lTitre"), framed ? QRectF(46, 209, 260, 26) : QRectF(12, 177, 340, 28), st.titleText,
              arial(st.titleFontPt, framed ? Bold | Underline : Bold));
    if (framed) {
        t.addRect(QStringLiteral("shpDocBox"), {25, 206, 290, 95}, 1, QColor(), 8);
        t.addText(QStringLiteral("lNo"), {36, 240, 100, 20}, QStringLiteral("N° : "), arial(12, Bold));
        t.addText(QStringLiteral("vNo"), {136, 240, 170, 20}, QString(), arial(12, Bold));
        t.addText(QStringLiteral("lDate"), {36, 266, 100, 20}, QStringLiteral("Date : "), arial(12, Bold));
        t.addText(QStringLiteral("vDate"), {136, 266, 170, 20}, QString(), arial(12, Bold));
    } else {
        // The payment cell exists on invoices whose style names payments. Without it there is no
        // vReglement, and titleBeforePrint then leaves the payment fields of the header unread.
        const int cells = (st.invoice && st.payment != PaymentNames::None) ? 3 : 2;
        // The cells join edge to edge: 12 + 108 = 120 and 120 + 101 = 221.
        const double cx[3] = {12, 120, 221}, cw[3] = {108, 101, 100};
        const char* caps[3] = {"N°", "Date", "Règlement"};
        const char* lnames[3] = {"lNo", "lDate", "lReglement"};
        const char* vnames[3] = {"vNo", "vDate", "vReglement"};
        for (int i = 0; i < cells; ++i) {
            t.addRect(QStringLiteral("shpH%1").arg(i), {cx[i], 207, cw[i], 26}, 1, Shade);
            t.addText(QString::fromLatin1(lnames[i]), {cx[i], 211, cw[i], 18}, L(caps[i]),
                      arial(i == 0 ? 11 : 10, Bold), Qt::AlignHCenter | Qt::AlignTop);
            t.addRect(QStringLiteral("shpV%1").arg(i), {cx[i], 233, cw[i], 29}, 1);
            t.addText(QString::fromLatin1(vnames[i]), {cx[i], 238, cw[i], 20}, QString(),
                      arial(i == 0 ? 12 : (i == 1 ? 11 : 10), Bold), Qt::AlignHCenter | Qt::AlignTop);
        }
        if (st.invoice) {
            t.addText(QStringLiteral("lRefPaiement"), {12, 264, 361, 16}, QString(), arial(10, Bold));
            Element* nb = t.addText(QStringLiteral("lNBTitle"), {12, 280, 359, 32}, QString(), arial(10, Bold));
            nb->wrap = true;
        }
    }
    // client block
    switch (st.client) {
    case ClientForm::Full: AddClientBlock(t); break;
    case ClientForm::Coded:
    case ClientForm::Doit:
    case ClientForm::DoitCoded: {
        // The whole block hangs on this one offset, so box, shadow, name, address and numbers move
        // together.
        const double x = st.client == ClientForm::Coded ? 387 : 399;
        t.addText(QStringLiteral("lCode"), {x, 175, 250, 16}, QString(),
                  ReportFont(QStringLiteral("Verdana"), 10, Bold));
        // The shadow is added before the white box and lies 3 to the right and 3 lower, so that a
        // strip of it shows on two sides. In the reverse order it would cover the box.
        t.addRect(QStringLiteral("shpClientShadow"), {x + 3, 196, 315, 117}, 0, Qt::black);
        t.addRect(QStringLiteral("shpClient"), {x, 193, 315, 117}, 1, Qt::white);
        Element* nom = t.addText(QStringLiteral("lNom"), {x + 2, 199, 310, 44}, QString(), arial(12, Bold),
                                 Qt::AlignHCenter | Qt::AlignTop);
        nom->wrap = true;
        Element* adr = t.addText(QStringLiteral("lAdrClient"), {x + 2, 245, 310, 30}, QString(), arial(10),
                                 Qt::AlignHCenter | Qt::AlignTop);
        adr->wrap = true;
        // the registration numbers (20 characters) one under the other, below
        // the address: placed when filled, the ones given standing first
        const QFont cap = ReportFont(QStringLiteral("Verdana"), 8), val = arial(9);
        for (const char* key : {"RC", "MF", "AI"}) {
            const QString k = QLatin1String(key);
            // The caption is made from the key: RC becomes R.C with its colon. All three pairs
            // start at the same height; titleBeforePrint spreads the filled ones and hides the
            // rest.
            t.addText(QStringLiteral("cap") + k, {x + 7, 271, 40, 13},
                      k.left(1) + QLatin1Char('.') + k.mid(1) + QStringLiteral(" : "), cap);
            t.addText(QStringLiteral("v") + k, {x + 45, 271, 265, 13}, QString(), val);
        }
        break;
    }
    case ClientForm::Captioned:
    case ClientForm::CaptionedCode: {
        t.addRect(QStringLiteral("shpClient"), {399, 188, 321, 134}, 1);
        // The two captioned forms differ in rows as well as heading: with the code there is no
        // "Doit", and the registration numbers are left out.
        const bool code = st.client == ClientForm::CaptionedCode;
        t.addText(QStringLiteral("lDoit"), {403, 170, 120, 18}, code ? QString() : QStringLiteral("Doit : "),
                  arial(12, Underline));
        struct R {
            const char *cap, *val, *text;
            double y, h;
        };
        // with the code: code, name and address; without: name, address and
        // the registration numbers (20 characters) one a line
        static const R coded[] = {{"capCode", "vCode", "Code : ", 192, 16},
                                  {"capNom", "vNom", "Nom/R.S : ", 209, 47},
                                  {"capAdr", "vAdr", "Adresse : ", 256, 30}};
        static const R plain[] = {{"capNom", "vNom", "Nom/R.S : ", 192, 47},
                                  {"capAdr", "vAdr", "Adresse : ", 240, 30},
                                  {"capRC", "vRC", "R.C : ", 272, 14},
                                  {"capMF", "vMF", "M.F : ", 287, 14},
                                  {"capAI", "vAI", "A.I : ", 302, 14}};
        // The two tables have different lengths, 3 and 5, so a span lets one loop serve both. They
        // are static, which keeps the data the span points to alive.
        const auto rows = code ? std::span<const R>(coded) : std::span<const R>(plain);
        for (const R& r : rows) {
            const bool nom = QLatin1String(r.val) == QLatin1String("vNom");
            t.addText(QString::fromLatin1(r.cap), {403, r.y, 65, 16}, L(r.text), arial(9));
            Element* v = t.addText(QString::fromLatin1(r.val), {468, r.y, 249, r.h}, QString(),
                                   arial(nom ? 10 : 9, nom ? Bold : Regular));
            v->wrap = true;
        }
        break;
    }
    case ClientForm::NameAddress: {
        t.addRect(QStringLiteral("shpClient"), {360, 210, 326, 95}, 1, QColor(), 8);
        Element* nom = t.addText(QStringLiteral("lNom"), {365, 216, 316, 44}, QString(), arial(12, Bold),
                                 Qt::AlignHCenter | Qt::AlignTop);
        nom->wrap = true;
        Element* adr = t.addText(QStringLiteral("lAdrClient"), {365, 262, 316, 36}, QString(), arial(10),
                                 Qt::AlignHCenter | Qt::AlignTop);
        adr->wrap = true;
        break;
    }
    }
    // column header row
    if (!st.columns.empty()) {
        // The captions take the last 20 units of the title band, so they sit right above the first
        // line whatever the title's height.
        t.addRect(QStringLiteral("shpColumns"), {0, H - 20, W, 20}, 1, Shade);
        for (const DocColumn& c : st.columns)
            t.addText(QStringLiteral("c") + colName(c.kind), {c.x, H - 17, c.w, 14}, L(c.caption), arial(8, Bold),
                      c.align | Qt::AlignTop);
        // The name keeps the whole part of the position: rules at 120.2 and 120.8 would both be
        // hRule120. Two rules of a style must therefore differ in their whole part. The same holds
        // for the rules of the lines.
        for (double x : st.headerRules) t.addLine(QStringLiteral("hRule%1").arg(int(x)), {x, H - 20, 1, 20});
    }
    t.beforePrint = [this](Band& b, bool&) { titleBeforePrint(b); };
}

// Makes one cell for each column of the style, with the vertical rules and, where wanted, the
// child band for serial numbers. The cells are shared by all lines of the document, so
// detailBeforePrint has to reset what an earlier line changed.
void TDocNoteLayout::buildDetail() {
    const DocStyle& st = m_style;
    DetailBand = m_report.addBand(BandKind::Detail, st.defaultRowHeight, QStringLiteral("DetailBand"));
    for (const DocColumn& c : st.columns) {
        QFont f = ReportFont(st.detailFamily, st.detailFontPt);
        if (c.kind == ColKind::Barcode) f = arial(9);
        Element* e = DetailBand->addText(QStringLiteral("db") + colName(c.kind), {c.x, 3, c.w, 16}, QString(), f,
                                         c.align | Qt::AlignTop);
        // a designation or a reference longer than its column takes more lines
        if (c.kind == ColKind::Desig || c.kind == ColKind::Ref) e->wrap = e->stretch = true;
        // These two are right-aligned figures, trimmed like the values of the summary so that
        // blanks do not shift them.
        if (c.kind == ColKind::Price || c.kind == ColKind::Amount)
            e->onPrint = [](QString& s) { s = s.trimmed(); }; // lblMontantPrint
    }
    // The height of 22 is a start value. On papers that fill the frame, sizeRules replaces it
    // before the lines print.
    for (double x : st.detailRules) DetailBand->addLine(QStringLiteral("dRule%1").arg(int(x)), {x, 0, 1, 22});
    DetailBand->beforePrint = [this](Band& b, bool&) { detailBeforePrint(b); };
    if (st.carryForward)
        m_report.carryExpression = [this] {
            // Just article lines count towards the carry. A sub-total or a text line gives zero;
            // adding a sub-total would count its lines twice.
            if (qDet->str(QStringLiteral("CTL")).trimmed() != QLatin1String("1")) return Money();
            return PrintedLineShare(*qDet, DetailTable, m_prices).vatBase; // the line's printed amount
        };
    if (st.serials) {
        bdSerial = m_report.addBand(BandKind::Child, 17, QStringLiteral("bdNoSerie"));
        Element* s = bdSerial->addText(QStringLiteral("lNoSerie"), {40, 1, 305, 14}, QString(), arial(8));
        s->wrap = s->stretch = true;
        bdSerial->beforePrint = [this](Band& b, bool& print) { serialBeforePrint(b, print); };
        // Attaching the band as a child makes it follow its line. Its own callback then decides,
        // line by line, whether it prints.
        DetailBand->child = bdSerial;
    }
}

// Places the elements each kind of summary needs. Many of the heights are provisional and some
// rows even share one, because the rows that really show are known only when fillSummary has the
// amounts; it then hides, stacks and moves them.
void TDocNoteLayout::buildSummary() {
    const DocStyle& st = m_style;
    const double W = st.bandWidth;
    bdSummary = m_report.addBand(BandKind::Summary, st.summaryHeight, QStringLiteral("bdSummary"));
    // The summary stands at the foot of the page, which can leave space under the last line. The
    // vertical rules run on through that space down to the summary.
    bdSummary->alignToBottom = true;
    Band& s = *bdSummary;
    // clipRules looks for this line by its name and ends the vertical rules at it.
    s.addLine(QStringLiteral("ruleSummary"), {0, 0, W, 3}, st.summary == SummaryKind::OneTotal ? 1 : 3);
    NoteSummaryBlocks b{s, st, W};
    switch (st.summary) {
    case SummaryKind::Note:
    case SummaryKind::NoteTtc:
        b.noteLeft(16, 53);
        b.row("lHT", "vHT", "Total Hors Taxes :", 6, Bold);
        // Discount and VAT both start at 25. fillNoteTotals stacks the rows that show, so they
        // don't print over each other.
        b.row("lRemise", "vRemise", "Remise :", 25);
        b.row("lTVA", "vTVA", "T.V.A :", 25);
        b.row("lHuiles", "vHuiles", "Taxe/Huiles :", 44);
        b.row("lTimbre", "vTimbre", "Timbre :", 63);
        b.totalBox("Total à payer :", 74);
        b.version();
        break;
    case SummaryKind::NoteBalance:
        s.addText(QStringLiteral("lAncien"), {4, 8, 110, 16}, QStringLiteral("Ancien solde :"), arial(10, Bold));
        s.addText(QStringLiteral("vAncien"), {116, 8, 130, 16}, QString(), arial(10, Bold));
        b.noteLeft(30, 53);
        b.row("lHT", "vHT", "Total Hors Taxes :", 6, Bold);
        b.row("lRemise", "vRemise", "Remise :", 25);
        b.row("lTVA", "vTVA", "T.V.A :", 25);
        b.row("lHuiles", "vHuiles", "Taxe/Huiles :", 44);
        b.row("lTimbre", "vTimbre", "Timbre :", 44);
        b.row("lTTC", "vTTC", "Total à payer :", 44, Bold);
        b.row("lVerse", "vVerse", "Versement :", 63, Underline);
        // The boxed figure is the balance after the document and its payment. The document's own
        // total has a row above it, under vTTC.
        b.totalBox("Reste à payer :", 92);
        b.version();
        break;
    case SummaryKind::NoteFixed:
        // Driver and note share one place here. That works because fillDriverAndNote leaves the
        // driver out for this kind of summary.
        b.noteLeft(16, 16);
        b.row("lHT", "vHT", "Total Hors Taxes :", 6, Bold);
        b.row("lRemise", "vRemise", "Remise :", 25);
        b.row("lTVA", "vTVA", "T.V.A :", 25);
        b.row("lHuiles", "vHuiles", "Taxe/Huiles :", 44);
        b.row("lTimbre", "vTimbre", "Timbre :", 44);
        b.totalBox("Total à payer :", 54);
        break;
    case SummaryKind::OneTotal:
        if (st.invoice) {
            b.words(7);
            // The words get a narrower and much taller area than words() gives them, 384 by 110,
            // as the total box takes the right side.
            s[QStringLiteral("lLettres")].rect = QRectF(25, 27, 384, 110);
        }
        // the rows from the lines to the total, placed when the band prints
        b.row("lBrut", "vBrut", "Total lignes :", 6);
        b.row("lRemise", "vRemise", "Remise :", 6);
        b.row("lTVA", "vTVA", "T.V.A :", 6);
        b.row("lHuiles", "vHuiles", "Taxe/Huiles :", 6);
        b.row("lTimbre", "vTimbre", "Timbre :", 6);
        // The shift of 35 brings the rows in line with the total's box, whose right edge is at W -
        // 35: the values end at W - 41 and the total at W - 37.
        for (const char* n : {"lBrut", "lRemise", "lTVA", "lHuiles", "lTimbre"})
            s[QString::fromLatin1(n)].rect.translate(-35, 0);
        for (const char* n : {"vBrut", "vRemise", "vTVA", "vHuiles", "vTimbre"})
            s[QString::fromLatin1(n)].rect.translate(-35, 0);
        // room for the greatest total (1 189 999 999.98) beside its caption
        s.addRect(QStringLiteral("shpTotal"), {W - 306, 1, 271, 28}, 1, QColor(), 0, Qt::DashLine);
        s.addText(QStringLiteral("lAPayer"), {W - 302, 6, 140, 17}, QStringLiteral("Montant Total TTC :"),
                  ReportFont(QStringLiteral("Times New Roman"), 11, Bold));
        s.addText(QStringLiteral("vAPayer"), {W - 160, 6, 123, 17}, QString(), arial(11, Bold),
                  Qt::AlignRight | Qt::AlignTop)
            ->onPrint = [](QString& t) { t = t.trimmed(); };
        break;
    case SummaryKind::InvoiceRef:
    case SummaryKind::InvoiceTtc:
    case SummaryKind::InvoiceQuorel:
    case SummaryKind::InvoiceTtcQuorel: b.invoice(); break;
    case SummaryKind::Proforma:
    case SummaryKind::ProformaTtc:
    case SummaryKind::CreditNote:
        // The words block comes with the invoice's sentence, so the text is replaced right after
        // it is added.
        b.words(7);
        s[QStringLiteral("lArretee")].text = st.summary == SummaryKind::CreditNote
            ? CreditNoteInWordsCaption()
            : QStringLiteral("Arrêtée la présente proforma à la somme de :");
        b.row("lHT", "vHT", "Total H.T :", 16, Bold);
        b.row("lRemise", "vRemise", "Total Remise :", 36);
        b.row("lNet", "vNet", "H.T Net :", 56, Bold);
        b.row("lTVA", "vTVA", "T.V.A :", 36);
        b.row("lHuiles", "vHuiles", "Taxe/Huiles :", 55);
        b.row("lTimbre", "vTimbre", "Timbre :", 74);
        b.totalBox("Total à payer :", 99);
        if (st.summary != SummaryKind::CreditNote) b.version();
        break;
    case SummaryKind::ProformaTtcQuorel:
        b.words(7);
        s[QStringLiteral("lArretee")].text = QStringLiteral("Arrêtée la présente facture à la somme de :");
        b.row("lHT", "vHT", "Total T.T.C Brut :", 11, Bold);
        b.row("lArrondi", "vArrondi", "Arrondi T.V.A :", 33);
        b.row("lRemise", "vRemise", "Total Remise :", 33);
        b.row("lNet", "vNet", "Total T.T.C Net :", 54, Bold);
        b.row("lTimbre", "vTimbre", "Timbre :", 74);
        // This paper has no VAT or oil tax row. The fill methods pass over names they do not find,
        // so the absent rows need no test there.
        b.quorelTotal();
        break;
    case SummaryKind::NoteOnly: {
        Element* nb = s.addText(QStringLiteral("lNB"), {8, 11, 397, 64}, QString(), arial(12, Bold));
        nb->wrap = true;
        break;
    }
    }
    if (st.offerTexts) {
        s.addText(QStringLiteral("lModPmt"), {10, 58, 335, 16}, QStringLiteral("Modalités de paiement :"),
                  arial(9, Bold | Underline));
        s.addText(QStringLiteral("vModPmt"), {10, 76, 335, 33}, QString(), arial(10, Bold))->wrap = true;
        s.addText(QStringLiteral("lValOffre"), {10, 115, 297, 16}, QStringLiteral("Validité de l'offre : "),
                  arial(9, Bold | Underline));
        s.addText(QStringLiteral("vValOffre"), {10, 132, 335, 38}, QString(), arial(12, Bold))->wrap = true;
    }
    // The summary is filled at the moment it prints, after the lines, because the printed lines,
    // weight, oil tax and VAT bases are complete only then.
    s.beforePrint = [this](Band& b, bool&) { fillSummary(b); };
    s.afterPrint = [this](Band&) {
        // Once the summary is out, the page being finished is the last, so switching the footer
        // off here drops it from that page alone. reportStart switches it on again; without that a
        // second run would have no footers at all.
        if (pgFooter && !m_style.footerOnLastPage) pgFooter->enabled = false;
    };
}

// Refuses table names outside the expected pairs before they reach SQL text. If the style lists
// its own pairs, those alone count, and FENT with FDET passes only if it is among them. It is
// called wherever a run can begin, since the names are members that may change in between.
void TDocNoteLayout::checkTables() const {
    const bool own = std::any_of(m_style.ownTables.begin(), m_style.ownTables.end(),
                                 [&](const auto& t) { return t.first == HeaderTable && t.second == DetailTable; });
    if (m_style.ownTables.empty() ? !known(HeaderTable, DetailTable, m_style.supplierSide) : !own)
        throw std::invalid_argument(
            QStringLiteral("Tables de document inconnues : %1 / %2").arg(HeaderTable, DetailTable).toStdString());
}

// The check comes first, so an unknown pair throws instead of being reported as a document that
// does not exist.
bool TDocNoteLayout::DocumentExists() {
    checkTables();
    return DocumentHeaderExists(HeaderTable, IdFact);
}

// Settles the open questions before anything is read or laid out. The answers stay in the members,
// so running the same layout again does not ask again.
void TDocNoteLayout::prepare() {
    checkTables();
    // An unattended run counts as yes and shows no box: the test stops at Unattended, so the
    // message is not reached.
    if (!PrintTotals.has_value())
        PrintTotals = Unattended ||
            MsgBox(QStringLiteral("Voulez-vous imprimer les totaux ?"), mtConfirmation, MsgButtons(mbYes | mbNo)) ==
                mrYes;
    if (m_style.fixedQuestionDate && !m_printDate.has_value())
        m_printDate = Unattended ||
            MsgBox(QStringLiteral("Imprimer la date facture ?"), mtConfirmation, MsgButtons(mbYes | mbNo)) == mrYes;
}

Money TDocNoteLayout::headerMoney(const char* name) const { return qEnt->money(QString::fromLatin1(name)); }

// The neutral heading for a credit note, where "Doit" would say that the party owes the amount. It
// is used when m_creditSign is not zero.
QString TDocNoteLayout::partyCaption() const {
    return m_style.supplierSide || m_supplierParty ? QStringLiteral("FOURNISSEUR :") : QStringLiteral("CLIENT :");
}

// The suffixed form needs suffixNumber together with either suffixAsInvoiceRef or a paper that is
// not an invoice. An invoice with suffixNumber alone still prints its plain number.
QString TDocNoteLayout::numberText() const {
    const QString no = qEnt->str(QStringLiteral("NOFACT")).trimmed();
    if (!m_style.suffixNumber) return PlainNumberOnPaper(no);
    if (m_style.suffixAsInvoiceRef || !m_style.invoice) return NumberOnPaper(no);
    return PlainNumberOnPaper(no);
}

// Joins the number, the last two digits of the working year and the document's date. The year is
// padded, so 2007 gives 07 and not 7. It comes from the working context, not from the date.
QString TDocNoteLayout::docRef() const {
    return qEnt->str(QStringLiteral("NOFACT")).trimmed() + QLatin1Char('/') +
        QString::number(WC().ExerciseYear % 100).rightJustified(2, QLatin1Char('0')) + QStringLiteral("  du ") +
        FormatDate(qEnt->field(QStringLiteral("DFACT")).toDate());
}

// Gives the rules the depth still free in the frame, so that the rules of the last line reach down
// to the summary. The depth can fall below zero when the lines take more than the frame, hence the
// floor at zero.
void TDocNoteLayout::sizeRules(double h) {
    if (!m_style.frameFill) return;
    for (double x : m_style.detailRules)
        (*DetailBand)[QStringLiteral("dRule%1").arg(int(x))].rect.setHeight(std::max(0.0, h));
}

// Brings the layout to a fresh state and reads the document. The order counts: the kind of prices
// is needed for the rounding and the captions, the header row gives the party's key, and the
// number of lines sets the row height and the frame before the report gets its source.
void TDocNoteLayout::reportStart() {
    checkTables();
    const WorkingContext& wc = WC();
    const DocStyle& st = m_style;
    // If no answer has been stored, totals are printed.
    const bool totals = PrintTotals.value_or(true);
    if (st.letterhead == LetterheadKind::Company) m_logo = LoadLogo();
    if (pgFooter) {
        pgFooter->enabled = true;
        (*pgFooter)[QStringLiteral("lVersion")].text =
            st.versionInFooter ? QStringLiteral("Nardex ") + wc.AppVersion : QString();
    }
    // These sums grow while the lines print. They start from nothing on each run, or printing
    // after a preview would show everything doubled.
    m_lineCounter = 0;
    m_oilTax = Money();
    m_subTotal = Money();
    m_printedLines = Money();
    m_weight = Money();
    m_vat.clear();
    m_headerLeft.clear();
    // Just the FENT and FDET pair is asked how its prices are held; lines of the other tables
    // count as pre-tax.
    m_prices = HeaderTable == QLatin1String("FENT") && DetailTable == QLatin1String("FDET")
        ? LinePricesOf(DM()->NARDEX, IdFact)
        : LinePrices::PreTax;
    m_rounding = Money();
    // The rounding matters to the tax-inclusive papers alone. It is worked out from the stored
    // lines here, before a single line has printed; elsewhere it stays zero.
    if (st.summary == SummaryKind::InvoiceTtc || st.summary == SummaryKind::InvoiceTtcQuorel ||
        st.summary == SummaryKind::ProformaTtcQuorel)
        m_rounding = TaxInclusiveRounding(DetailTable, IdFact, m_prices);
    // rules
    const bool pack = packShown();
    auto ruleVisible = [&](double x) {
        // A rule shows if the style insists or the user's setting asks for it, and then only if
        // the column it closes is there too. The positions are compared exactly, so totalsRuleX
        // and packRuleX must hold the very values listed among the rules.
        if (!(st.rulesAlways || wc.PrintVertLines)) return false;
        if (x == st.totalsRuleX && !totals) return false;
        if (x == st.packRuleX && !pack) return false;
        return true;
    };
    for (double x : st.headerRules) (*bdTitle)[QStringLiteral("hRule%1").arg(int(x))].visible = ruleVisible(x);
    for (double x : st.detailRules) (*DetailBand)[QStringLiteral("dRule%1").arg(int(x))].visible = ruleVisible(x);
    // price columns, pack column
    for (const DocColumn& c : st.columns) {
        Element* cap = bdTitle->find(QStringLiteral("c") + colName(c.kind));
        if (!cap) continue;
        if (c.kind == ColKind::Price || c.kind == ColKind::Amount) {
            cap->visible = totals;
            // Tax-inclusive lines (a counter sale's) print as they are held,
            // under tax-inclusive captions.
            cap->text = L(c.caption);
            // The caption has just been put back to the style's text, so the change does not last:
            // a pre-tax document run after a counter sale gets its H.T caption again.
            if (m_prices == LinePrices::TaxInclusive) cap->text.replace(QStringLiteral("H.T"), QStringLiteral("T.T.C"));
        }
        if (c.kind == ColKind::Pack) cap->visible = pack;
        if (c.kind == ColKind::Desig && pack == false &&
            std::any_of(st.columns.begin(), st.columns.end(),
                        [](const DocColumn& d) { return d.kind == ColKind::Pack; })) {
            // With the pack column hidden, the designation takes over its space. Caption and cell
            // get the same width so that they stay aligned.
            cap->rect.setWidth(395);
            (*DetailBand)[QStringLiteral("dbDesig")].rect.setWidth(395);
        } else if (c.kind == ColKind::Desig) {
            // Gives the column its own width back, in case an earlier run with packs hidden had
            // widened it.
            cap->rect.setWidth(c.w);
            (*DetailBand)[QStringLiteral("dbDesig")].rect.setWidth(c.w);
        }
    }
    // Some summaries grow while they are filled, so the planned height is restored before each
    // run.
    bdSummary->height = st.summaryHeight;
    // header
    QString hf = st.headerFields;
    // An empty list means the columns common to the header tables. A style with its own list must
    // name the columns its blocks read, such as the payment fields.
    if (hf.isEmpty()) {
        hf = QStringLiteral("ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MTHT, MTTVA, MT_TH, NB");
        if (HeaderTable == QLatin1String("FENT")) hf += QStringLiteral(", ID_CHAUF, MTREMISE, MTTMB");
    }
    // a credit note speaks of itself on every paper
    if ((HeaderTable == QLatin1String("FENT") || HeaderTable == QLatin1String("FENT_H")) &&
        !hf.contains(QLatin1String("AVOIR")))
        hf += QStringLiteral(", AVOIR");
    // how the discount is given: the invoices' own column
    if (HeaderKeepsDiscountKind(HeaderTable) && hf.contains(QLatin1String("REMISE")) &&
        !hf.contains(QLatin1String("TYPE_REM")))
        hf += QStringLiteral(", TYPE_REM");
    // Table and columns go in as text, since SQL parameters can't stand for names; checkTables has
    // limited the table names at the top of this method. The document's key goes in as a
    // parameter.
    qEnt->query().SetSQL(QStringLiteral("SELECT ") + hf + QStringLiteral(" FROM ") + HeaderTable +
                         QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
    qEnt->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    qEnt->first();
    // Zero means no credit note or no header row. The captions of the party and of the total are
    // chosen by this sign.
    m_creditSign = qEnt->eof() ? 0 : CreditSignOf(HeaderTable, qEnt->integer(QStringLiteral("AVOIR")));
    // customer
    m_client = ClientData();
    // Emptied before the lookup, so a document without a party does not show the one of the run
    // before.
    m_clientId.clear();
    if (!qEnt->eof()) {
        const bool supplierParty = st.supplierSide || m_supplierParty;
        // The supplier query returns its key as ID_CLIENT and an empty NIS, so the code below
        // reads both kinds of party under the same names. The LEFT JOIN keeps a party whose ID_WIL
        // has no match.
        fb::Query qClient(
            DM()->NARDEX,
            supplierParty
                ? QStringLiteral("SELECT ID_FOUR AS ID_CLIENT, NOM, ADR, A.ID_WIL, MF, RC, AI, '' AS NIS, LIBELLE, "
                                 "ACTIVITE FROM FFR A LEFT JOIN FWIL B ON A.ID_WIL=B.ID_WIL WHERE ID_FOUR=:ID_CLIENT")
                : QStringLiteral("SELECT ID_CLIENT, NOM, ADR, A.ID_WIL, MF, RC, AI, NIS, LIBELLE, ACTIVITE "
                                 "FROM FCL A LEFT JOIN FWIL B ON A.ID_WIL=B.ID_WIL WHERE ID_CLIENT=:ID_CLIENT"));
        // The header has to bring ID_FOUR for a supplier and ID_CLIENT for a customer. The default
        // column list holds the latter, so a supplier style names its own columns.
        qClient.ParamByName(QStringLiteral("ID_CLIENT"))
            .AsInteger(qEnt->integer(supplierParty ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT")));
        qClient.Open();
        if (!qClient.Eof()) {
            auto f = [&](const char* n) { return qClient.FieldByName(QString::fromLatin1(n)).AsString().trimmed(); };
            m_client.found = true;
            m_clientId = f("ID_CLIENT");
            m_client.name = f("NOM");
            // Trimming the joined text removes the blank left over when either part is empty.
            m_client.address = (f("ADR") + QLatin1Char(' ') + f("LIBELLE")).trimmed();
            m_client.activity = f("ACTIVITE");
            m_client.rc = f("RC");
            m_client.nis = f("NIS");
            m_client.mf = f("MF");
            m_client.ai = f("AI");
        }
        qClient.Close();
    }
    // lines
    qDet->query().SetSQL(
        QStringLiteral("SELECT ID_FACT, A.ID_ART, NUM, A.DESIG AS DESIG_DET, QTE, P_UNIT, A.TVA, A.REMISE, CTL, "
                       "B.DESIG AS DESIG_ART, UM, B.COND, B.REF, B.CODE_B, B.POIDS, A.TX_HUILE FROM ") +
        DetailTable +
        QStringLiteral(" A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE ID_FACT=:ID_FACT ORDER BY NUM, ID_ART"));
    // The LEFT JOIN above keeps lines without a matching article, such as text lines and
    // sub-totals. The order by NUM matters beyond looks: a sub-total covers the lines that come
    // before it.
    qDet->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    // The row height and the frame need the count of lines only: the lines
    // are read as the pages are laid out, so the preview shows page 1 at once.
    CountLinesBeforeReading(*qDet, DetailTable, IdFact);
    qDet->load();
    const int n = qDet->rowCount();
    m_rowHeight = st.defaultRowHeight;
    if (st.rowTable) {
        m_rowHeight = InvoiceRowHeight(n);
        // A height of 22 from the table stands for the normal row and gives way to the style's
        // own; other heights are used as they come.
        if (m_rowHeight == 22) m_rowHeight = st.defaultRowHeight;
    }
    m_frameHeight = st.firstFrame;
    // The depth depends on the number of lines: 26 lines give 704, 40 give 722, and both 10 and 30
    // give 572.
    if (st.frameByLineCount) m_frameHeight = (n >= 24 && n <= 28) ? 704 : (n > 32 ? 722 : 572);
    sizeRules(m_frameHeight);
    // The report gets a bare pointer; the layout keeps ownership of the rows.
    m_report.source = qDet.get();
    started();
}

// Fills the title band from the header row and the party read by reportStart. It puts texts,
// places and font sizes back before adjusting them, because the same elements serve each run.
void TDocNoteLayout::titleBeforePrint(Band& b) {
    const WorkingContext& wc = WC();
    const DocStyle& st = m_style;
    m_lineCounter = 0;
    switch (st.letterhead) {
    case LetterheadKind::Company: {
        FillLetterhead(b, m_logo);
        if (st.noNisLine) b[QStringLiteral("lNIS")].visible = false;
        // Where the style does not fit the letterhead to the page, fixed values replace what
        // FillLetterhead did, so this must come after it.
        if (!st.logoFitting)
            for (const char* nm : {"lStatut", "lActivite"}) {
                Element& e = b[QString::fromLatin1(nm)];
                e.rect.setLeft(4);
                e.rect.setWidth(713);
                // The second letter tells the two names apart: the S of lStatut gives 18 points,
                // lActivite gets 14.
                e.font.setPointSizeF(nm[1] == 'S' ? 18 : 14);
            }
        break;
    }
    case LetterheadKind::Fixed: FillFixedLetterhead(b); break;
    case LetterheadKind::Framed:
        b[QStringLiteral("lActivite")].text = wc.CompanyActivity;
        b[QStringLiteral("lRIB")].text = wc.CompanyRIB;
        b[QStringLiteral("lRC")].text = wc.CompanyRC;
        b[QStringLiteral("lMF")].text = wc.CompanyMF;
        b[QStringLiteral("lAI")].text = wc.CompanyAI;
        b[QStringLiteral("lTel")].text = QStringLiteral("Tél. : ") + wc.CompanyPhone;
        b[QStringLiteral("lFax")].text = QStringLiteral("Fax  : ") + wc.CompanyFax;
        fillFramedNameAndAddress(b);
        break;
    }
    // title and document box
    const bool credit = st.invoice && qEnt->integer(QStringLiteral("AVOIR")) == -1;
    Element& title = b[QStringLiteral("lTitre")];
    // keepTitleText leaves a title set from elsewhere alone. A credit note's title, set on the
    // next line, still takes precedence over it.
    if (!st.keepTitleText) title.text = st.titleText;
    if (credit && st.creditTitle) title.text = st.creditTitleText;
    if (Element* lno = b.find(QStringLiteral("lNo"))) {
        // The caption is written in both cases, not just for a credit note, so an ordinary
        // document printed afterwards gets its own caption back.
        if (st.letterhead == LetterheadKind::Framed)
            lno->text = credit && st.creditNumberCaption ? st.creditNumberText : QStringLiteral("N° : ");
        else
            lno->text = credit && st.creditNumberCaption ? st.creditNumberText : QStringLiteral("N°");
    }
    b[QStringLiteral("vNo")].text = numberText();
    const QString date = FormatDate(qEnt->field(QStringLiteral("DFACT")).toDate());
    // The date is left blank only if the question belongs to this style and was answered no; an
    // unanswered question counts as yes.
    b[QStringLiteral("vDate")].text = (st.fixedQuestionDate && !m_printDate.value_or(true)) ? QString() : date;
    if (Element* reg = b.find(QStringLiteral("vReglement"))) {
        const QVariant mp = qEnt->field(QStringLiteral("MP"));
        if (st.payment == PaymentNames::Words) {
            // cash, cheque and term by their own words, in capitals; every
            // other mode (transfer, payment into the account) as a transfer
            static const char* words[] = {"ESPECES", "CHEQUE", "TERME"};
            bool ok = false;
            const int m = mp.toString().trimmed().toInt(&ok);
            // 1 gives CHEQUE, while 3, an empty field or a text that is not a number all give
            // VIREMENT. The range test also keeps the index within the three words.
            reg->text = ok && m >= 0 && m <= 2 ? QString::fromLatin1(words[m]) : QStringLiteral("VIREMENT");
        } else {
            reg->text = PaymentModeText(mp);
        }
        bool isNum = false;
        const int mpValue = mp.toString().toInt(&isNum);
        Element& ref = b[QStringLiteral("lRefPaiement")];
        // Bank and number print for modes 1 and 3 alone. The text is filled in any case, but the
        // element stays hidden.
        ref.visible = isNum && (mpValue == 1 || mpValue == 3);
        ref.text = qEnt->str(QStringLiteral("BNQ")).trimmed() + QStringLiteral("  -  N° : ") +
            qEnt->str(QStringLiteral("CHQ")).trimmed();
    }
    if (Element* nb = b.find(QStringLiteral("lNBTitle"))) {
        nb->text = qEnt->str(QStringLiteral("NB")).trimmed();
        nb->visible = !nb->text.isEmpty();
    }
    // client block
    const ClientData& c = m_client;
    switch (st.client) {
    case ClientForm::Full:
        FillClientBlock(b, c);
        // Set after the block is filled, so this caption is the one that prints.
        b[QStringLiteral("lDoit")].text = m_creditSign != 0 ? partyCaption() : QStringLiteral("DOIT :");
        break;
    case ClientForm::Coded:
    case ClientForm::Doit:
    case ClientForm::DoitCoded: {
        // The forms differ when the party is not found: Coded still prints its "CODE" caption with
        // nothing after it, while DoitCoded falls back to the heading of the plain form.
        Element& code = b[QStringLiteral("lCode")];
        if (st.client == ClientForm::Coded)
            code.text = QStringLiteral("CODE : ") + (c.found ? m_clientId : QString());
        else if (st.client == ClientForm::DoitCoded && c.found)
            code.text = QStringLiteral("CODE : ") + m_clientId;
        else
            code.text = m_creditSign != 0 ? partyCaption() : QStringLiteral("DOIT : ");
        Element& nom = b[QStringLiteral("lNom")];
        nom.text = c.found ? c.name : QStringLiteral("???");
        b[QStringLiteral("lAdrClient")].text = c.address;
        // the numbers given, one a line at the foot of the box; the name and
        // the address share what they leave
        const std::pair<const char*, QString> regs[] = {{"RC", c.rc}, {"MF", c.mf}, {"AI", c.ai}};
        const auto shown =
            std::count_if(std::begin(regs), std::end(regs), [](const auto& r) { return !r.second.isEmpty(); });
        // Works up from 307, just inside the box's foot at 310, with 13 for each number given.
        // Three numbers start at 268 and follow at 281 and 294; a single one stands at 294.
        double y = 307 - 13.0 * double(shown);
        const double addressBottom = y;
        for (const auto& [key, v] : regs) {
            Element& capEl = b[QStringLiteral("cap") + QLatin1String(key)];
            Element& valEl = b[QStringLiteral("v") + QLatin1String(key)];
            capEl.visible = valEl.visible = !v.isEmpty();
            valEl.text = v;
            // An empty number is hidden and takes no place, so the ones that follow close up.
            if (v.isEmpty()) continue;
            capEl.rect.moveTop(y);
            valEl.rect.moveTop(y);
            y += 13;
        }
        // With numbers below, the name gets 40 units from 196, and the address runs from 236 to
        // the first number: 32 high for three numbers, 58 for one. Without numbers the name gets
        // 75 from 199, and the address has 274 to 307.
        const double nameHeight = shown ? 40 : 75;
        nom.rect.moveTop(shown ? 196 : 199);
        nom.rect.setHeight(nameHeight);
        Element& adr = b[QStringLiteral("lAdrClient")];
        adr.rect.moveTop(nom.rect.bottom());
        adr.rect.setHeight(std::max(15.0, addressBottom - nom.rect.bottom()));
        // Back to full size first, since FitNameFont can only reduce it.
        nom.font.setPointSizeF(12);
        FitNameFont(nom, nameHeight - 2);
        break;
    }
    case ClientForm::Captioned:
    case ClientForm::CaptionedCode:
        // The heading is written for the plain captioned form. With the code it stays empty, as
        // the code has a row of its own.
        if (Element* d = b.find(QStringLiteral("lDoit")); d && st.client == ClientForm::Captioned)
            d->text = m_creditSign != 0 ? partyCaption() : QStringLiteral("Doit : ");
        // The rows differ between the two forms, so the code and the registration numbers are
        // looked up and filled only where they exist.
        if (Element* v = b.find(QStringLiteral("vCode"))) v->text = c.found ? m_clientId : QString();
        b[QStringLiteral("vNom")].text = c.found ? c.name : QStringLiteral("???");
        b[QStringLiteral("vAdr")].text = c.address;
        if (Element* v = b.find(QStringLiteral("vRC"))) v->text = c.rc;
        if (Element* v = b.find(QStringLiteral("vMF"))) v->text = c.mf;
        if (Element* v = b.find(QStringLiteral("vAI"))) v->text = c.ai;
        break;
    case ClientForm::NameAddress: {
        Element& nom = b[QStringLiteral("lNom")];
        nom.text = c.found ? c.name : QStringLiteral("???");
        b[QStringLiteral("lAdrClient")].text = c.address;
        nom.font.setPointSizeF(12);
        FitNameFont(nom, 42);
        break;
    }
    }
    // A depth chosen by the number of lines in reportStart is kept; otherwise the first page
    // starts from the style's figure.
    m_frameHeight = st.frameByLineCount ? m_frameHeight : st.firstFrame;
    sizeRules(m_frameHeight);
}

// The framed letterhead's name and address. A name too long for its line
// takes the band's whole width, then the letterhead's smaller sizes; an
// address too long for its half of the frame takes the frame's first row
// whole, the telephone and the fax a row lower on the right, where the frame
// has room.
void TDocNoteLayout::fillFramedNameAndAddress(Band& b) {
    const WorkingContext& wc = WC();
    Element& name = b[QStringLiteral("lStatut")];
    name.text = PrintedCompanyName();
    // Normal place and size come first, so the measurement below does not depend on what an
    // earlier run left behind.
    name.rect = {32, 3, 644, 32};
    name.font.setPointSizeF(20);
    if (ReportTextWidth(name.font, name.text.trimmed()) > name.rect.width()) {
        name.rect = {0, 3, m_style.bandWidth, 32};
        SizeToLine(name, 20, 16);
    }
    Element& adr = b[QStringLiteral("lAdresse")];
    adr.text = QStringLiteral("Adresse : ") + wc.CompanyAddress + QStringLiteral(", ") + wc.CompanyCity;
    adr.rect.setWidth(310);
    // Measured against the half width of 310. When the address spreads to 644 it crosses the
    // telephone's column, which starts at 346, so telephone and fax move from 93 and 112 to 112
    // and 131.
    const bool wide = ReportTextWidth(adr.font, adr.text.trimmed()) > adr.rect.width();
    if (wide) adr.rect.setWidth(644);
    b[QStringLiteral("lTel")].rect.moveTop(wide ? 112 : 93);
    b[QStringLiteral("lFax")].rect.moveTop(wide ? 131 : 112);
}

// Fills one line according to its CTL: 1 is an article, 2 a heading, 5 a sub-total; other values
// leave the cells empty. It also adds the line to the running sums, so it has to run once for each
// line, in order.
void TDocNoteLayout::detailBeforePrint(Band& b) {
    const DocStyle& st = m_style;
    const bool totals = PrintTotals.value_or(true);
    const bool pack = packShown();
    auto el = [&](ColKind k) { return b.find(QStringLiteral("db") + colName(k)); };
    Element* qte = el(ColKind::Qty);
    Element* desig = el(ColKind::Desig);
    Element* amount = el(ColKind::Amount);
    b.height = m_rowHeight;
    // The elements still hold the previous line. Emptying and hiding all texts first means a
    // branch has to show just what it needs, and nothing is left over from the line above.
    for (const auto& e : b.elements())
        if (e->kind == ItemKind::Text) {
            e->text.clear();
            e->visible = false;
        }
    // A sub-total moves its two cells and changes their style, so place, weight and alignment are
    // put back here before the kind of line is known.
    const double top = qte ? qte->rect.top() : 3;
    for (Element* e : {desig, amount})
        if (e) {
            e->rect.moveTop(top);
            e->font.setBold(false);
            e->font.setUnderline(false);
            e->align = Qt::AlignLeft | Qt::AlignTop;
        }
    if (amount) amount->align = Qt::AlignRight | Qt::AlignTop;
    const QString ctl = qDet->str(QStringLiteral("CTL")).trimmed();
    if (ctl == QLatin1String("5")) {
        if (desig) {
            desig->visible = true;
            desig->text = qDet->str(QStringLiteral("DESIG_DET")).trimmed();
        }
        if (amount && totals) {
            amount->visible = true;
            amount->text = MoneyText(m_subTotal); // the printed amounts since the previous sub-total
        }
        // Restarts even when totals are not printed, so the next group begins at zero: 100 and 50
        // followed by a sub-total give 150, and a 30 after it gives 30 at the next one.
        m_subTotal = Money();
        for (Element* e : {desig, amount})
            if (e) {
                e->font.setBold(true);
                e->font.setUnderline(true);
                e->align = Qt::AlignRight | Qt::AlignTop;
                e->rect.moveTop(4);
            }
        b.height = 30;
    } else if (ctl == QLatin1String("2")) {
        if (desig) {
            desig->visible = true;
            desig->text = qDet->str(QStringLiteral("DESIG_DET")).trimmed();
            desig->font.setBold(true);
            // An article with a long designation may have left the font a point smaller.
            desig->font.setPointSizeF(st.detailFontPt);
        }
    } else if (ctl == QLatin1String("1")) {
        const Money q = qDet->money(QStringLiteral("QTE"));
        const Money p = qDet->money(QStringLiteral("P_UNIT"));
        const Money r = qDet->money(QStringLiteral("REMISE"));
        const Money rate = qDet->money(QStringLiteral("TVA"));
        // An empty quantity is not the same as zero: such a line prints no quantity, and its
        // share, oil tax, weight and VAT stay out of the sums.
        const bool hasQty = !qDet->isNull(QStringLiteral("QTE"));
        // The line's own wording comes first and the article's name fills in when it is blank;
        // desigArtAlways goes straight to the article's name.
        QString d = st.desigArtAlways ? QString() : qDet->str(QStringLiteral("DESIG_DET")).trimmed();
        if (d.isEmpty()) d = qDet->str(QStringLiteral("DESIG_ART")).trimmed();
        if (desig) {
            desig->visible = true;
            desig->text = d;
            desig->font.setPointSizeF(st.detailFontPt);
            // One point less is tried for a text wider than 300. If that is not enough, the
            // wrapping at the end of the method gives it more lines.
            if (ReportTextWidth(desig->font, d) > 300) desig->font.setPointSizeF(st.detailFontPt - 1);
        }
        // Counts articles alone, so headings and sub-totals leave no gap in the numbering.
        ++m_lineCounter;
        // the line's part of the document's HT, as its kind counts it, and its VAT base
        const LineShare share = hasQty ? PrintedLineShare(*qDet, DetailTable, m_prices) : LineShare();
        const Money lineAmount = share.vatBase;
        m_subTotal += lineAmount;
        if (hasQty) {
            m_oilTax += qDet->money(QStringLiteral("TX_HUILE")) * q;
            m_weight += q * qDet->money(QStringLiteral("POIDS"));
            // A line without value is not entered, so a free article does not use up one of the
            // few places in the VAT recap.
            if (!(q * p).isZero()) m_vat.add(rate, share.vatBase, share.vatBase);
        }
        const QString qtyText = hasQty ? QuantityText(q) : QString();
        // The tax-inclusive papers print a pre-tax line with its VAT; a line
        // that holds a tax-inclusive price prints as it is held.
        const bool ttcPrices = m_prices == LinePrices::PreTax &&
            (st.summary == SummaryKind::InvoiceTtc || st.summary == SummaryKind::InvoiceTtcQuorel ||
             st.summary == SummaryKind::ProformaTtcQuorel);
        const Money printedAmount = ttcPrices ? TaxInclusiveLineOf(q, p, r, rate) : lineAmount;
        // What the lines showed is kept apart from the document's own amounts. The summary starts
        // from this sum to explain how the printed lines lead to the total.
        m_printedLines += printedAmount;
        const bool discountColumn = std::any_of(st.columns.begin(), st.columns.end(),
                                                [](const DocColumn& c) { return c.kind == ColKind::Discount; });
        for (const DocColumn& c : st.columns) {
            Element* e = el(c.kind);
            if (!e) continue;
            switch (c.kind) {
            case ColKind::No:
                e->text = QString::number(m_lineCounter);
                e->visible = true;
                break;
            case ColKind::Ref:
                e->text = qDet->str(QStringLiteral("REF")).trimmed();
                e->visible = true;
                break;
            case ColKind::Barcode:
                e->text = qDet->str(QStringLiteral("CODE_B")).trimmed();
                e->visible = true;
                break;
            case ColKind::Pack:
                // Visible depends on packShown, not on the text: without a quantity the cell still
                // prints its dashes.
                e->visible = pack;
                e->text = hasQty ? PackText(q, qDet->str(QStringLiteral("COND"))) : QStringLiteral("--");
                break;
            case ColKind::Qty:
                e->text = qtyText;
                e->visible = true;
                break;
            case ColKind::Unit:
                e->text = qDet->str(QStringLiteral("UM")).trimmed();
                e->visible = true;
                break;
            case ColKind::Price: {
                e->visible = totals;
                // without a discount column the price after the line's
                // discount, so that the row multiplies out
                Money unit = ttcPrices ? TaxInclusiveUnitPrice(p, rate) : p;
                // The discount goes into the price when no column shows it. A price of 100 with 10
                // off, taken twice, prints as 90, and 2 times 90 matches the line's 180.
                if (!discountColumn && !r.isZero())
                    unit = ttcPrices ? TaxInclusiveNetUnitPrice(p, r, rate) : NetUnitPrice(p, r);
                e->text = PriceText(unit);
                break;
            }
            case ColKind::Discount:
                e->text = r.isZero() ? QStringLiteral("-") : MoneyText(r);
                e->visible = true;
                break;
            case ColKind::Rate:
                e->text = MoneyText(rate);
                e->visible = true;
                break;
            case ColKind::Amount:
                e->visible = totals;
                e->text = MoneyText(printedAmount);
                break;
            case ColKind::Desig: break;
            }
        }
    }
    // A designation wider than its column takes the lines it needs.
    if (desig && desig->visible) paper::WrapInBand(b, *desig, 16);
    // frame fill
    if (!st.fixedFrameDepth) m_frameHeight -= b.height;
    // The depth is reduced by the band's height after wrapping, not before, so a designation on
    // several lines counts in full: a row of 22 takes 572 down to 550. With a fixed depth nothing
    // is taken off and clipRules does the cutting.
    sizeRules(m_frameHeight);
}

// Lists the serial numbers of the line's article in the child band. print starts as false, so each
// early return leaves the band out without taking any height.
void TDocNoteLayout::serialBeforePrint(Band& b, bool& print) {
    print = false;
    const WorkingContext& wc = WC();
    if (!(m_style.serials && wc.UseSerialNumbers && HeaderTable == QLatin1String("FENT"))) return;
    // Headings and sub-totals have no article to look up.
    if (qDet->str(QStringLiteral("CTL")).trimmed() != QLatin1String("1")) return;
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT NO_SERIE FROM T_NO_SERIE WHERE (ID_FACT=:ID_FACT) AND "
                               "(ID_ART=:ID_ART) AND (TYPE_ID=:TYPE_ID)"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(qDet->integer(QStringLiteral("ID_ART")));
    q.ParamByName(QStringLiteral("TYPE_ID")).AsInteger(1);
    q.Open();
    QString text;
    // The text stays empty when no row is found, and the test below relies on that to skip the
    // band.
    for (; !q.Eof(); q.Next())
        text += q.FieldByName(QStringLiteral("NO_SERIE")).AsString().trimmed() + QStringLiteral(" - ");
    q.Close();
    if (text.isEmpty()) return;
    b[QStringLiteral("lNoSerie")].text = text;
    print = true;
}

// The rows of a delivery note's summary from its top: each shown row takes
// the next place, and the total's box stands under the last of them.
namespace {
// Places rows from 6 downwards, 19 apart, and leaves y at the next free place. Three shown rows
// stand at 6, 25 and 44 and leave y at 63. A hidden row is passed over and leaves no gap.
struct RowStack {
    Band& s;
    double y = 6;
    void place(const char* cap, const char* val, bool shown) {
        if (!shown) return;
        for (const char* n : {cap, val})
            if (Element* e = s.find(QString::fromLatin1(n))) e->rect.moveTop(y);
        y += 19;
    }
};
} // namespace

// The summary band's elements by name, with the header's amounts the summary
// prints: what each paper's summary fills.
struct TDocNoteLayout::SummaryFields {
    // The band is a reference, the amounts are copies: fillSummary can adjust them without
    // touching the header row. They are filled by position, so their order must match the list
    // there.
    Band& s;
    Money ht, tva, th, remise, tmb;

    // A name the band doesn't have is passed over, which lets one fill method serve papers with
    // different rows. Since vis defaults to true, a plain call also shows an element that was
    // hidden before.
    void set(const char* n, const QString& t, bool vis = true) {
        if (Element* e = s.find(QString::fromLatin1(n))) {
            e->text = t;
            e->visible = vis;
        }
    }
    void show(std::initializer_list<const char*> names, bool vis) {
        for (const char* n : names)
            if (Element* e = s.find(QString::fromLatin1(n))) e->visible = vis;
    }
    void move(const char* cap, const char* val, double y) {
        if (Element* e = s.find(QString::fromLatin1(cap))) e->rect.moveTop(y);
        if (Element* e = s.find(QString::fromLatin1(val))) e->rect.moveTop(y);
    }
    // Unlike the rows, the box is not tested for, so this is meant for summaries built with
    // shpTotal.
    void moveTotalFrame(double y) { s[QStringLiteral("shpTotal")].rect.moveTop(y); }
    // The document's total under its caption ("Total de l'avoir" for a credit
    // note), in figures and in words.
    int creditSign = 0;
    void toPay(Money total, bool vis = true) {
        // Figures and words both come from this one result, so they can't disagree, also when a
        // credit note turns the amount round.
        const AmountToPay pay = ToPayOnPaper(total, creditSign, QString());
        if (Element* c = s.find(QStringLiteral("lAPayer"))) {
            // An ordinary document keeps the caption it already has. Callers that set a caption of
            // their own must do so before toPay, or they would overwrite the credit note's.
            if (creditSign != 0) c->text = pay.caption;
            c->visible = vis;
        }
        set("vAPayer", MoneyText(pay.amount), vis);
        if (s.find(QStringLiteral("lLettres"))) set("lLettres", AmountInWords(pay.amount));
        if (creditSign != 0 && s.find(QStringLiteral("lArretee"))) set("lArretee", CreditNoteInWordsCaption());
    }
};

// Takes the header's amounts, adjusts them to what the lines printed and hands them to the method
// for the paper's kind. Kinds with a simple layout are filled here directly.
void TDocNoteLayout::fillSummary(Band& s) {
    const WorkingContext& wc = WC();
    const DocStyle& st = m_style;
    const bool totals = PrintTotals.value_or(true);
    if (Element* v = s.find(QStringLiteral("lVersion")))
        v->text = st.versionInSummary ? QStringLiteral("Nardex ") + wc.AppVersion : QString();
    SummaryFields f{s,
                    headerMoney("MTHT"),
                    headerMoney("MTTVA"),
                    headerMoney("MT_TH"),
                    headerMoney("MTREMISE"),
                    headerMoney("MTTMB")};
    // The list above fills the band and five amounts and leaves the sign at zero, so it has to be
    // set before toPay is reached.
    f.creditSign = m_creditSign;
    // Pre-tax lines print after their own discount: the summary's first row is
    // what they add up to, its discount row the document's own.
    if (m_prices == LinePrices::PreTax) {
        // Done before the switch, so that each kind below works with the adjusted first row and
        // discount together and not with one old and one new figure.
        const RowsOverNetLines rows = OverNetLines(m_printedLines, f.ht, f.remise);
        f.ht = rows.ht;
        f.remise = rows.discount;
    }
    const Money &ht = f.ht, &tva = f.tva, &remise = f.remise, &tmb = f.tmb;
    if (s.find(QStringLiteral("lChauffeur"))) fillDriverAndNote(f);
    if (st.offerTexts) {
        const QString terms = qEnt->str(QStringLiteral("MOD_PMT")), offer = qEnt->str(QStringLiteral("VAL_OFFRE"));
        // Caption and text share one flag, so a caption does not stand alone over an empty field.
        const bool t = !terms.trimmed().isEmpty(), o = !offer.trimmed().isEmpty();
        f.set("vModPmt", terms, t);
        f.show({"lModPmt"}, t);
        f.set("vValOffre", offer, o);
        f.show({"lValOffre"}, o);
    }
    switch (st.summary) {
    case SummaryKind::Note:
    case SummaryKind::NoteTtc: fillNoteTotals(f, totals); break;
    case SummaryKind::NoteBalance: fillNoteBalance(f); break;
    case SummaryKind::NoteFixed: {
        // the rows the document has, down to its total to pay
        const bool disc = totals && !remise.isZero(), oil = totals && !f.th.isZero(), stamp = totals && !tmb.isZero();
        f.set("vHT", MoneyText(ht), totals);
        f.set("lHT", QStringLiteral("Total Hors Taxes :"), totals);
        f.set("vRemise", MoneyText(-remise), disc);
        f.set("lRemise", QStringLiteral("Remise :"), disc);
        f.set("vTVA", MoneyText(tva), totals);
        f.set("lTVA", QStringLiteral("T.V.A :"), totals);
        f.set("vHuiles", MoneyText(f.th), oil);
        f.set("lHuiles", QStringLiteral("Taxe/Huiles :"), oil);
        f.set("vTimbre", MoneyText(tmb), stamp);
        f.set("lTimbre", QStringLiteral("Timbre :"), stamp);
        RowStack rows{f.s};
        rows.place("lHT", "vHT", totals);
        rows.place("lRemise", "vRemise", disc);
        rows.place("lTVA", "vTVA", totals);
        rows.place("lHuiles", "vHuiles", oil);
        rows.place("lTimbre", "vTimbre", stamp);
        // The box follows 11 below the stack but does not rise above 54. First row, discount and
        // VAT leave y at 63 and give 74; with all five rows y is 101 and the total stands at 112.
        const double totalY = std::max(54.0, rows.y + 11);
        f.moveTotalFrame(totalY - 5);
        f.move("lAPayer", "vAPayer", totalY);
        // Written before toPay, which replaces it on a credit note.
        f.set("lAPayer", QStringLiteral("Total à payer :"), totals);
        f.toPay(ht - remise + tva + f.th + tmb, totals);
        f.show({"shpTotal"}, totals);
        break;
    }
    case SummaryKind::OneTotal: {
        // the document's total to pay: a cash invoice's stamp duty and the oil
        // tax are in it, as on every other paper of the same sale
        const Money oil = st.invoice ? m_oilTax : f.th;
        const Money total = ht + tva + tmb - remise + oil;
        f.toPay(total);
        // pre-tax lines under the tax-inclusive total: the lines, the
        // document's discount, its VAT, oil tax and stamp duty on rows of their
        // own above it (a counter sale's lines hold the VAT already)
        const bool preTax = m_prices == LinePrices::PreTax;
        const double y = PlaceLinesToTotalRows(s, true, m_printedLines, total, tmb, {.top = 6, .step = 19}, MoneyText,
                                               preTax ? tva : Money(), oil);
        // Turns the place after the last row into a shift. With no rows y stays 6 and nothing
        // moves; three rows of 19 give 63, and the extra 6 separates the total from them, so the
        // shift is 63.
        const double down = y - 6 + (y > 6 ? 6 : 0);
        s[QStringLiteral("shpTotal")].rect.moveTop(1 + down);
        f.move("lAPayer", "vAPayer", 6 + down);
        // The band grows with the shift so the box stays inside it: a shift of 63 asks for 103,
        // unless the planned height is already more.
        s.height = std::max(st.summaryHeight, 40 + down);
        break;
    }
    case SummaryKind::InvoiceRef:
    case SummaryKind::InvoiceQuorel: fillInvoiceTotals(f); break;
    case SummaryKind::Proforma:
    case SummaryKind::ProformaTtc:
    case SummaryKind::CreditNote: fillProformaTotals(f); break;
    case SummaryKind::NoteOnly: {
        const QString nb = qEnt->str(QStringLiteral("NB")).trimmed();
        f.set("lNB", nb, !nb.isEmpty());
        break;
    }
    case SummaryKind::InvoiceTtc:
    case SummaryKind::InvoiceTtcQuorel:
    case SummaryKind::ProformaTtcQuorel: fillTaxInclusiveInvoiceTotals(f); break;
    }
}

// The driver's line (sales invoices) and the document's note.
void TDocNoteLayout::fillDriverAndNote(SummaryFields& f) {
    QString driver;
    // Drivers are looked up for the sales table alone. NoteFixed is left out because its note
    // occupies the same place.
    if (HeaderTable == QLatin1String("FENT") && m_style.summary != SummaryKind::NoteFixed) {
        try {
            fb::Query q(DM()->NARDEX, QStringLiteral("SELECT NOM FROM FCHAUF WHERE ID_CHAUF=:ID_CHAUF"));
            q.ParamByName(QStringLiteral("ID_CHAUF")).AsInteger(qEnt->integer(QStringLiteral("ID_CHAUF")));
            q.Open();
            if (!q.Eof()) driver = QStringLiteral("Chauffeur : ") + q.FieldByIndex(0).AsString().trimmed();
        } catch (const std::exception&) {
            driver.clear(); // a failed lookup only leaves the line out
        }
    }
    f.set("lChauffeur", driver, !driver.isEmpty());
    const QString nb = qEnt->str(QStringLiteral("NB")).trimmed();
    f.set("lNB", nb, !nb.isEmpty());
}


// A delivery note's totals, pre-tax or tax-inclusive, each row shown only when
// the totals are printed; an invoice's stamp duty as a row of its own, in the
// total to pay.
void TDocNoteLayout::fillNoteTotals(SummaryFields& f, bool totals) {
    // Works on local copies, because the tax-inclusive note replaces header amounts with those of
    // the split. The split must be known before the summary prints.
    const SummaryKind kind = m_style.summary;
    const Money &ht = f.ht, &tva = f.tva, &th = f.th;
    Money sht = ht, remise = f.remise, stva = tva, stmb = f.tmb, total;
    if (kind == SummaryKind::NoteTtc) {
        // the pre-tax lines as printed, then the discount that takes them to
        // the split's pre-tax amount (a counter sale's lines print their
        // tax-inclusive amounts: the split's amount alone)
        sht = m_prices == LinePrices::PreTax ? m_printedLines : m_ttcHT;
        // The discount is the difference between what the lines add up to and the split: 1000
        // printed against 950 gives 50, shown as -50. For a counter sale both sides are the same
        // amount, so the row vanishes.
        remise = sht - m_ttcHT;
        stva = m_ttcVAT;
        stmb = m_ttcStamp;
        total = m_ttcTotal + th; // the oil tax adds to the total after OK as after Cancel
    } else {
        total = ht - remise + tva + th + stmb;
    }
    const bool disc = !remise.isZero();
    f.set("lHT", QStringLiteral("Total Hors Taxes :"), totals);
    f.set("vHT", MoneyText(sht), totals);
    f.set("lRemise", QStringLiteral("Remise :"), totals && disc);
    f.set("vRemise", MoneyText(-remise), totals && disc);
    f.set("lTVA", QStringLiteral("T.V.A :"), totals);
    f.set("vTVA", MoneyText(stva), totals);
    f.set("lHuiles", QStringLiteral("Taxe/Huiles :"), !th.isZero());
    f.set("vHuiles", MoneyText(th), !th.isZero());
    f.set("lTimbre", QStringLiteral("Timbre :"), totals && !stmb.isZero());
    f.set("vTimbre", MoneyText(stmb), totals && !stmb.isZero());
    RowStack rows{f.s};
    rows.place("lHT", "vHT", totals);
    rows.place("lRemise", "vRemise", totals && disc);
    rows.place("lTVA", "vTVA", totals);
    rows.place("lHuiles", "vHuiles", !th.isZero());
    rows.place("lTimbre", "vTimbre", totals && !stmb.isZero());
    // At least 74, or 11 below the last row. Two rows end at 44 and keep 74; four end at 82 and
    // push the total to 93.
    const double totalY = std::max(74.0, rows.y + 11);
    f.moveTotalFrame(totalY - 5);
    f.move("lAPayer", "vAPayer", totalY);
    f.set("lAPayer", QStringLiteral("Total à payer :"), totals);
    f.toPay(total, totals);
    f.show({"shpTotal"}, totals);
}

// A delivery note with the customer's balance before it, the document, its
// own payment and the balance after it: the rows add up to the last.
void TDocNoteLayout::fillNoteBalance(SummaryFields& f) {
    const Money &ht = f.ht, &tva = f.tva, &th = f.th, &remise = f.remise, &tmb = f.tmb;
    const bool disc = !remise.isZero();
    // The balances, the payment and the document's total are members set before printing; this
    // method only shows them and does not check the sum.
    f.set("vAncien", MoneyText(m_balanceBefore));
    f.set("vHT", MoneyText(ht));
    f.set("vRemise", MoneyText(-remise), disc);
    f.set("lRemise", QStringLiteral("Remise :"), disc);
    f.set("vTVA", MoneyText(tva));
    f.set("vHuiles", MoneyText(th), !th.isZero());
    f.set("lHuiles", QStringLiteral("Taxe/Huiles :"), !th.isZero());
    f.set("vTimbre", MoneyText(tmb), !tmb.isZero());
    f.set("lTimbre", QStringLiteral("Timbre :"), !tmb.isZero());
    // a credit note's own total is what it gives; the balance after it still
    // takes it off
    const AmountToPay doc = ToPayOnPaper(m_documentTotal, m_creditSign);
    f.set("lTTC", doc.caption);
    f.set("vTTC", MoneyText(doc.amount));
    f.set("vVerse", MoneyText(m_paid));
    // Written directly and not through toPay: this is a balance, so it keeps its own caption and
    // sign even on a credit note.
    f.set("vAPayer", MoneyText(m_balanceAfter));
    RowStack rows{f.s};
    rows.place("lHT", "vHT", true);
    rows.place("lRemise", "vRemise", disc);
    rows.place("lTVA", "vTVA", true);
    rows.place("lHuiles", "vHuiles", !th.isZero());
    rows.place("lTimbre", "vTimbre", !tmb.isZero());
    rows.place("lTTC", "vTTC", true);
    rows.place("lVerse", "vVerse", true);
    // Four rows show in every case, which already gives 93; with all seven the stack ends at 139
    // and the total stands at 150.
    const double totalY = std::max(92.0, rows.y + 11);
    f.moveTotalFrame(totalY - 5);
    f.move("lAPayer", "vAPayer", totalY);
}

// The reference invoice's totals (with its due date) and the Quorel invoice's
// (with its VAT recap).
void TDocNoteLayout::fillInvoiceTotals(SummaryFields& f) {
    const Money &ht = f.ht, &tva = f.tva, &remise = f.remise, &tmb = f.tmb;
    const Money total = ht + tva + tmb - remise;
    f.set("vHT", MoneyText(ht));
    f.set("vRemise", MoneyText(-remise));
    f.set("vNet", MoneyText(ht - remise));
    f.set("vTVA", MoneyText(tva));
    f.set("vTimbre", MoneyText(tmb));
    f.toPay(total);
    // a discount row shows whenever there is a discount (a credit note's is negative)
    const bool disc = !remise.isZero();
    // The net repeats the first row when there is no discount, so both rows go together.
    f.show({"lRemise", "vRemise", "lNet", "vNet"}, disc);
    f.show({"lTimbre", "vTimbre"}, !tmb.isZero());
    // Two fixed arrangements. Without a discount VAT, stamp and total move up to close the gap
    // left by the two hidden rows. In both, the frame stays 5 above the total.
    if (disc) {
        f.move("lHT", "vHT", 11);
        f.move("lTVA", "vTVA", 76);
        f.move("lTimbre", "vTimbre", 96);
        f.moveTotalFrame(116);
        f.move("lAPayer", "vAPayer", 121);
    } else {
        f.move("lHT", "vHT", 16);
        f.move("lTVA", "vTVA", 36);
        f.move("lTimbre", "vTimbre", 56);
        f.moveTotalFrame(76);
        f.move("lAPayer", "vAPayer", 81);
    }
    if (m_style.summary == SummaryKind::InvoiceRef) fillDueDate(f.s);
    if (m_style.summary == SummaryKind::InvoiceQuorel) fillVatRecap(f);
}

// The VAT recap by rate, five rates at most, and the VAT caption naming the
// document's own rates.
void TDocNoteLayout::fillVatRecap(SummaryFields& f) {
    // finish works on a copy, so the bases gathered from the lines stay as they are and the
    // summary can be filled again with the same result.
    VatTable vat = m_vat;
    vat.finish(DiscountRateOfBases(*qEnt), m_prices);
    QStringList rates;
    for (int r = 0; r < 5; ++r) {
        const auto& slot = vat.slots()[r];
        if (slot.used()) rates << slot.rate.toString() + QLatin1Char('%');
        const Money values[3] = {slot.base, slot.rate, slot.vat};
        // Builds the names given in vatRecap, rows counted from 1. The temporary byte array lives
        // until the call ends, so the pointer taken from it is valid inside set. An unused place
        // is emptied and hidden.
        for (int i = 0; i < 3; ++i)
            f.set(QStringLiteral("vVat%1_%2").arg(r + 1).arg(i).toLatin1().constData(),
                  slot.used() ? MoneyText(values[i]) : QString(), slot.used());
    }
    // the caption names the document's own rates
    f.set("lTVA",
          rates.isEmpty() ? QStringLiteral("T.V.A :")
                          : QStringLiteral("T.V.A (") + rates.join(QStringLiteral(" / ")) + QStringLiteral(") :"));
    // Tested on the gathered table. The recap is printed with the rates that found a place, and
    // the message tells the user about it.
    if (m_vat.tooManyRates())
        ErrorBox(
            QStringLiteral("Le Nombre de taux de TVA dépasse le maximum de 5 !\rLa récap. de la TVA "
                           "ne devrait pas être correcte."));
}

// The pro-forma's totals, pre-tax or tax-inclusive, and the credit note's:
// what the lines printed, the discount that takes them to the net pre-tax
// amount (the tax-inclusive split's, confirmed in the prepare step), the net.
void TDocNoteLayout::fillProformaTotals(SummaryFields& f) {
    const Money &tva = f.tva, &th = f.th, &tmb = f.tmb;
    const bool ttc = m_style.summary == SummaryKind::ProformaTtc;
    // The tax-inclusive pro-forma starts from the printed lines and ends at the split's pre-tax
    // amount; the other papers start from the header's amount and take off its discount.
    const Money gross = ttc ? m_printedLines : f.ht, net = ttc ? m_ttcHT : f.ht - f.remise;
    // a discount row shows whenever there is a discount (a credit note's is negative)
    const bool disc = gross != net;
    const Money stva = ttc ? m_ttcVAT : tva, stmb = ttc ? m_ttcStamp : tmb;
    // the tax-inclusive split already holds the document discount; the oil tax adds
    // to the total after OK as after Cancel
    const Money total = ttc ? m_ttcTotal + th : net + tva + tmb + th;
    f.set("vHT", MoneyText(gross));
    // The row shows the step from first row to net with a minus: 500 down to 450 prints as -50.
    f.set("vRemise", MoneyText(-(gross - net)));
    f.set("vNet", MoneyText(net));
    f.set("vTVA", MoneyText(stva));
    f.set("vHuiles", MoneyText(th));
    f.set("vTimbre", MoneyText(stmb));
    f.toPay(total);
    f.show({"lRemise", "vRemise", "lNet", "vNet"}, disc);
    f.show({"lHuiles", "vHuiles"}, !th.isZero());
    f.show({"lTimbre", "vTimbre"}, !tmb.isZero());
    f.move("lHT", "vHT", disc ? 11 : 16);
    // The lower places make room for the discount and net rows, which end at 56.
    const double tvaY = disc ? 75 : 36, thY = disc ? 94 : 55;
    f.move("lTVA", "vTVA", tvaY);
    f.move("lHuiles", "vHuiles", thY);
    // stamp, frame and total follow the last row with the same spacing in every case
    const double stampY = (th.isZero() ? tvaY : thY) + 19;
    // With discount and oil tax the stamp stands at 113, the frame at 133 and the total at 138.
    // With neither, these are 55, 75 and 80.
    f.move("lTimbre", "vTimbre", stampY);
    f.moveTotalFrame(stampY + 20);
    f.move("lAPayer", "vAPayer", stampY + 25);
}

// The tax-inclusive invoice's totals: gross, discount, net, oil tax and stamp
// rows, each shown and placed by what the invoice carries (the Quorel paper
// keeps fixed rows).
void TDocNoteLayout::fillTaxInclusiveInvoiceTotals(SummaryFields& f) {
    const Money &ht = f.ht, &tva = f.tva, &remise = f.remise, &tmb = f.tmb;
    const bool quorel =
        m_style.summary == SummaryKind::InvoiceTtcQuorel || m_style.summary == SummaryKind::ProformaTtcQuorel;
    const Money net = ht - remise + tva;
    // gross: what the lines printed; what they lack of the document's VAT,
    // taken on each rate's base, on a row of its own; the discount row takes
    // the paper from there to the document's net amount
    const Money gross = m_printedLines;
    const Money rounding = m_rounding;
    const bool A = !rounding.isZero();
    const Money total = net + tmb + m_oilTax;
    f.set("vHT", MoneyText(gross));
    f.set("vArrondi", MoneyText(rounding));
    f.show({"lArrondi", "vArrondi"}, A);
    // Chosen so that the column adds up: gross plus rounding plus this row gives the net. With
    // 1180 printed, a rounding of 1 and a net of 1081, it shows -100.
    f.set("vRemise", MoneyText(-(gross + rounding - net)));
    f.set("vNet", MoneyText(net));
    f.set("vHuiles", MoneyText(m_oilTax));
    f.set("vTimbre", MoneyText(tmb));
    f.toPay(total);
    if (quorel) {
        // fixed rows, nothing hidden; closer together with the rounding's row
        f.move("lHT", "vHT", 11);
        f.move("lArrondi", "vArrondi", 28);
        f.move("lRemise", "vRemise", A ? 45 : 33);
        f.move("lNet", "vNet", A ? 62 : 54);
        f.move("lTimbre", "vTimbre", A ? 79 : 74);
        f.show({"lHuiles", "vHuiles"}, false);
        return;
    }
    // R, T and H say whether discount, stamp duty and oil tax have a row, and steer both what
    // shows and where it stands.
    const bool R = gross + rounding != net, T = tmb > Money(0), H = m_oilTax > Money(0);
    // "Brut" makes sense only if a discount or a rounding follows. If nothing at all follows, the
    // first row would repeat the total and is hidden.
    f.set("lHT", R || A ? QStringLiteral("Total T.T.C Brut :") : QStringLiteral("Total T.T.C :"), R || T || H || A);
    f.show({"vHT"}, R || T || H || A);
    f.show({"lRemise", "vRemise"}, R);
    // After a discount alone the net equals the total to pay, so it shows only when stamp duty or
    // oil tax comes after it.
    f.show({"lNet", "vNet"}, R && (T || H));
    f.show({"lHuiles", "vHuiles"}, H);
    f.show({"lTimbre", "vTimbre"}, !tmb.isZero());
    // placement by discount, stamp duty and oil tax; with all three the rows keep
    // their order and spacing: first row, discount, net, oil tax, stamp, total
    f.move("lHT", "vHT", R ? 11 : 16);
    f.move("lRemise", "vRemise", 36);
    f.move("lNet", "vNet", 56);
    f.move("lHuiles", "vHuiles", 77);
    f.move("lTimbre", "vTimbre", 97);
    // These are the places for all three rows together. The cases below move up just the rows that
    // show, so a hidden row may keep an unused place.
    double totalY = 126;
    if (!R && !T && !H)
        totalY = 21;
    else if (R && !T && !H)
        totalY = 71;
    else if (!R && T && !H) {
        f.move("lTimbre", "vTimbre", 36);
        totalY = 71;
    } else if (!R && !T && H) {
        f.move("lHuiles", "vHuiles", 36);
        totalY = 71;
    } else if (R && T && !H) {
        f.move("lTimbre", "vTimbre", 77);
        totalY = 105;
    } else if (R && !T && H)
        totalY = 105;
    else if (!R && T && H) {
        f.move("lHuiles", "vHuiles", 36);
        f.move("lTimbre", "vTimbre", 56);
        totalY = 85;
    }
    if (A) {
        // the rounding's row under the first, the rows after it a row lower
        if (!R && !T && !H)
            totalY = 71;
        else {
            for (const auto& [cap, val] : {std::pair{"lRemise", "vRemise"}, std::pair{"lNet", "vNet"},
                                           std::pair{"lHuiles", "vHuiles"}, std::pair{"lTimbre", "vTimbre"}}) {
                // Relies on the visibility set above, so the rows must be shown or hidden before
                // this loop. Discount and stamp with a rounding end at 56, 76 for the net, 97 for
                // the stamp, and the total goes from 105 to 125.
                Element* c = f.s.find(QString::fromLatin1(cap));
                if (c && c->visible) f.move(cap, val, c->rect.top() + 20);
            }
            totalY += 20;
        }
        f.move("lArrondi", "vArrondi", 36);
        // The box reaches 24 below the total's place, so 30 keeps it inside the band. The height
        // only grows here; reportStart restores it.
        f.s.height = std::max(f.s.height, totalY + 30);
    }
    f.moveTotalFrame(totalY - 5);
    f.move("lAPayer", "vAPayer", totalY);
    // due date and weight
    fillDueDate(f.s);
    f.show({"shpPoids", "lPoids", "vPoids"}, !m_weight.isZero());
    f.set("vPoids", MoneyText(m_weight) + QStringLiteral("KG"), !m_weight.isZero());
}

void TDocNoteLayout::fillDueDate(Band& s) {
    Element* lEch = s.find(QStringLiteral("lEcheance"));
    Element* vEch = s.find(QStringLiteral("vEcheance"));
    // Papers without a due date have no such elements, so callers need not test the style.
    if (!lEch || !vEch) return;
    const QVariant dateEch = qEnt->field(QStringLiteral("DATE_ECH"));
    vEch->text = dateEch.isNull() || !dateEch.toDate().isValid() ? QString() : FormatDate(dateEch.toDate());
    lEch->text = QStringLiteral("Date d'Echeance :");
    const qint64 delai = qEnt->integer(QStringLiteral("DELAI_PMT"));
    // A payment delay takes the place of the date, caption included: 30 prints as "30 jours" even
    // if a due date is stored.
    if (delai > 0) {
        lEch->text = QStringLiteral("Délai paiement : ");
        vEch->text = QString::number(delai) + QStringLiteral(" jours");
    }
    // With neither a delay nor a valid date, the caption goes too.
    lEch->visible = vEch->visible = !vEch->text.isEmpty();
}

// Cuts the vertical rules where the frame really ends. This has to wait for the finished pages,
// because the place of the summary is unknown while the lines print and their rules are drawn to
// the full remaining depth.
void TDocNoteLayout::clipRules(ReportPages& pages) {
    if (!m_style.frameFill) return;
    for (Page& p : pages.pages) {
        const Item* top = p.findNamed(QStringLiteral("ruleSummary"));
        // a fixed depth hangs below every row: it also stops at the page footer
        if (!top && m_style.fixedFrameDepth) top = p.findNamed(QStringLiteral("ruleTop"));
        // A page with no limit to stop at, such as a middle page on a paper without fixed depth,
        // keeps its rules as drawn.
        if (!top) continue;
        const double limit = top->rect.top();
        // Rules are shortened, not lengthened: one from 600 to 900 with the limit at 750 ends at
        // 750. A rule that starts below the limit ends at its own top, so its height can't become
        // negative.
        for (Item& it : p.items)
            if (it.name.startsWith(QLatin1String("dRule")) && it.rect.bottom() > limit)
                it.rect.setBottom(std::max(it.rect.top(), limit));
    }
}
