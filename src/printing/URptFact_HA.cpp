/*
 * Turns the shared document layout into a purchase invoice or purchase credit note.
 * purchaseStyle() fills the style that the base constructor receives. The constructor here then
 * wraps the base's title and page header hooks and adds the oil-tax and supplier elements to the
 * summary band. fillSummary works later on those same elements by name, taking header fields and
 * the sums held in m_printedLines, m_oilTax and m_vat, and moves the rows according to which
 * amounts are zero. An element renamed in one place must be renamed in the other.
 */
#include "printing/URptFact_HA.h"
#include "printing/PaperStyle.h"
#include "platform/Format.h"
#include "ui/UMsgBox.h"

using namespace report;
using namespace paper;

namespace {

DocStyle purchaseStyle() {
    DocStyle s;
    s.invoice = true;
    s.fixedTables = true;
    s.supplierSide = true;
    s.askTotals = false;
    s.reportTitle = QStringLiteral("Facture d'Achat"); // a purchase, not a sale
    s.page = PageSetup::A4().margins(12, 10, 7, 5);
    s.bandWidth = 722;
    s.titleHeight = 335;
    s.titleText = QStringLiteral("A C H A T");
    s.creditTitleText = QStringLiteral("AVOIR SUR ACHAT");
    s.titleFontPt = 18;
    s.logoFitting = false;
    s.client = ClientForm::Coded;
    // fillSummary reads MTHT, MTTVA, MTREMISE, MTTMB, REMISE, NOFACTFOUR and DFACTFOUR from the
    // header, so these names have to stay in the list.
    s.headerFields = QStringLiteral(
        "ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, BNQ, CHQ, REMISE, MTHT, MTTVA, MTREMISE, AVOIR, MTTMB, "
        "NOFACTFOUR, DFACTFOUR, NB");
    s.columns = {{ColKind::No, "No", 4, 27, C},
                 {ColKind::Desig, "Désignation", 41, 308, Lf},
                 {ColKind::Qty, "Quantité", 352, 60, R},
                 {ColKind::Price, "Px Unit. H.T", 416, 86, R},
                 {ColKind::Discount, "Remise", 511, 50, C},
                 {ColKind::Rate, "TVA", 566, 40, R},
                 {ColKind::Amount, "Total H.T ", 612, 100, R}};
    // The inner rules stand in the gaps between the columns above: the quantity ends at 352 + 60 =
    // 412, the rule is at 414 and the price starts at 416. A column that is moved or widened needs
    // its rule moved here and in headerRules, which holds the same positions without the outer
    // edges 0 and 720.
    s.detailRules = {0, 35, 350, 414, 506, 562, 610, 720};
    s.headerRules = {35, 350, 414, 506, 562, 610};
    s.detailFontPt = 10;
    s.totalsRuleX = -1;
    s.packRuleX = -1;
    s.footerCaption = QStringLiteral("Fact. no : ");
    s.carryForward = true;
    s.firstFrame = 715;
    s.nextFrame = 950;
    s.versionInSummary = false;
    s.desigArtAlways = true; // the catalogue's designation, never the line's
    s.suffixNumber = false;
    s.summary = SummaryKind::InvoiceRef;
    s.dueDate = false;
    s.vatTable = true;
    s.summaryHeight = 190;
    return s;
}
} // namespace

TfrmRptFact_HA::TfrmRptFact_HA(QObject* owner) : TDocNoteLayout(purchaseStyle(), owner) {
    // the letterhead's right column stands further right; the title is narrower
    auto title = bdTitle->beforePrint;
    // The base's hook was copied before being replaced and runs first, so the positions set below
    // win over its own. Calling bdTitle->beforePrint from in here instead of the copy would
    // recurse without end.
    bdTitle->beforePrint = [this, title](Band& b, bool& print) {
        title(b, print);
        for (const char* n : {"lMF", "lAI", "lNIS", "lRC", "lRIB"}) {
            Element& e = b[QString::fromLatin1(n)];
            // The left edge goes first: setLeft keeps the right edge and so changes the width,
            // which setWidth then fixes at 230. The box ends at 717, inside the 722 units of the
            // band.
            e.rect.setLeft(487);
            e.rect.setWidth(230);
        }
        b[QStringLiteral("lNIS")].visible = true;
        b[QStringLiteral("lTitre")].rect = QRectF(15, 177, 270, 30);
    };
    // from page 2 on the page header carries only the carry-forward
    auto header = pgHeader->beforePrint;
    pgHeader->beforePrint = [header](Band& b, bool& print) {
        header(b, print);
        // Cleared after the base's hook, so that nothing it writes there gets printed.
        b[QStringLiteral("lHeaderRef")].text.clear();
    };
    // oil tax row and the supplier's invoice box
    Band& s = *bdSummary;
    // The oil-tax row takes its horizontal place and size from the pre-tax row. Its height on the
    // page is not final here, as fillSummary moves it on each fill.
    const QRectF cap = s[QStringLiteral("lHT")].rect, val = s[QStringLiteral("vHT")].rect;
    s.addText(QStringLiteral("lHuiles"), cap, QStringLiteral("Taxe/Huiles :"), arial(10), R | Qt::AlignTop);
    s.addText(QStringLiteral("vHuiles"), val, QString(), arial(10), R | Qt::AlignTop)->onPrint = [](QString& t) {
        t = t.trimmed();
    };
    s.addText(QStringLiteral("lFactFour"), {305, 76, 83, 16}, QStringLiteral("N° Fact. Four"), arial(10, Bold),
              C | Qt::AlignTop);
    s.addText(QStringLiteral("vFactFour"), {305, 96, 83, 16}, QString(), arial(10, Bold), C | Qt::AlignTop);
    s.addText(QStringLiteral("lDateFour"), {331, 116, 40, 16}, QStringLiteral("Date"), arial(10, Bold));
    s.addText(QStringLiteral("vDateFour"), {305, 136, 83, 16}, QString(), arial(10, Bold), C | Qt::AlignTop);
}

// Works out the amount to pay as lines + VAT + stamp - discount + oil tax. With 1000, 171, 10, 100
// and 5 the total is 1086; the discount prints as -100 and the net as 900.
void TfrmRptFact_HA::fillSummary(Band& s) {
    // Without its third argument this also makes the element visible, so hiding has to come after
    // it.
    auto set = [&](const char* n, const QString& t, bool vis = true) {
        Element& e = s[QString::fromLatin1(n)];
        e.text = t;
        e.visible = vis;
    };
    auto show = [&](std::initializer_list<const char*> names, bool vis) {
        for (const char* n : names) s[QString::fromLatin1(n)].visible = vis;
    };
    // moveTop shifts the box and keeps its height, where setTop would stretch it.
    auto move = [&](const char* cap, const char* val, double y) {
        s[QString::fromLatin1(cap)].rect.moveTop(y);
        s[QString::fromLatin1(val)].rect.moveTop(y);
    };
    // the lines print after their own discount: "Total H.T" is what they add
    // up to, the discount row the purchase's own
    const RowsOverNetLines rows = OverNetLines(m_printedLines, headerMoney("MTHT"), headerMoney("MTREMISE"));
    const Money ht = rows.ht;
    const Money tva = headerMoney("MTTVA");
    const Money remise = rows.discount;
    const Money tmb = headerMoney("MTTMB");
    // the header's oil-tax amount is not read: the lines' sum is the figure printed
    const Money total = ht + tva + tmb - remise + m_oilTax;
    // a credit note says what it gives
    const AmountToPay pay = ToPayOnPaper(total, m_creditSign);
    set("lLettres", AmountInWords(pay.amount));
    // An invoice keeps the caption it already has. The words above and the figure in vAPayer both
    // come from pay.amount, so they agree.
    if (m_creditSign != 0) set("lArretee", CreditNoteInWordsCaption());
    set("vHT", MoneyText(ht));
    set("vRemise", MoneyText(-remise));
    set("vNet", MoneyText(ht - remise));
    set("vTVA", MoneyText(tva));
    set("vHuiles", MoneyText(m_oilTax), !m_oilTax.isZero());
    show({"lHuiles"}, !m_oilTax.isZero());
    set("vTimbre", FormatMask(QVariant::fromValue(tmb), QStringLiteral("### ### ##0.00")), !tmb.isZero());
    show({"lTimbre"}, !tmb.isZero());
    set("lAPayer", pay.caption);
    set("vAPayer", MoneyText(pay.amount));
    // a credit note holds negative amounts: its discount shows as well
    const bool disc = !remise.isZero();
    // Must follow the set calls above, which have just made vRemise and vNet visible.
    show({"lRemise", "vRemise", "lNet", "vNet"}, disc);
    // t is the top of the amount to pay; the stamp row and the total's frame are placed from it.
    double t;
    if (disc) {
        move("lHT", "vHT", 11);
        move("lRemise", "vRemise", 36);
        move("lNet", "vNet", 56);
        move("lTVA", "vTVA", 75);
        move("lHuiles", "vHuiles", 94);
        t = 156;
    } else {
        move("lHT", "vHT", 16);
        move("lTVA", "vTVA", 36);
        move("lHuiles", "vHuiles", 55);
        t = 118;
    }
    // 19 is the height the oil-tax row takes up (94 - 75, or 55 - 36), given back when the row is
    // hidden. With a discount and no oil tax, t is 156 - 19 = 137, the stamp row is at 112 and the
    // frame at 132. A zero stamp hides its row but leaves its space.
    if (m_oilTax.isZero()) t -= 19;
    move("lTimbre", "vTimbre", t - 25);
    s[QStringLiteral("shpTotal")].rect.moveTop(t - 5);
    move("lAPayer", "vAPayer", t);
    // the supplier's own invoice number and date, only with a number
    const QString noFour = qEnt->str(QStringLiteral("NOFACTFOUR")).trimmed();
    const bool four = !noFour.isEmpty();
    set("vFactFour", noFour, four);
    set("vDateFour", FormatDate(qEnt->field(QStringLiteral("DFACTFOUR")).toDate()), four);
    show({"lFactFour", "lDateFour"}, four);
    // VAT breakdown by rate, the document discount applied to each base
    VatTable vat = m_vat;
    // finish works on a copy, so m_vat keeps its bases as gathered and another fill of the summary
    // starts from the same figures. It is given REMISE, not the amount MTREMISE used for the
    // total.
    vat.finish(qEnt->money(QStringLiteral("REMISE")));
    // Rows are numbered from 1 and columns from 0: the first rate fills vVat1_0 (base), vVat1_1
    // (rate) and vVat1_2 (VAT). An unused slot is blanked and hidden, so no earlier value stays
    // behind.
    for (int r = 0; r < 5; ++r) {
        const auto& slot = vat.slots()[r];
        const Money values[3] = {slot.base, slot.rate, slot.vat};
        for (int i = 0; i < 3; ++i)
            set(QStringLiteral("vVat%1_%2").arg(r + 1).arg(i).toLatin1().constData(),
                slot.used() ? MoneyText(values[i]) : QString(), slot.used());
    }
    // The message only informs: the summary is already filled and printing goes on. An unattended
    // run skips it, since nobody is there to close the box.
    if (m_vat.tooManyRates() && !Unattended)
        ErrorBox(
            QStringLiteral("Le Nombre de taux de TVA dépasse le maximum de 5 !\rLa récap. de la TVA ne devrait "
                           "pas être correcte."));
}
