/*
 * Builds the pro-forma invoice in six layouts, each a TDocNoteLayout made from a DocStyle and,
 * where the style is not enough, from handlers wrapped around those of the bands. proformaStyle
 * gives the plain form, and the other layouts start from it and overwrite fields. The base
 * constructor takes the finished style and leaves the bands in place, so the constructor bodies
 * can then bind hand-over values, add elements or wrap beforePrint. A wrapper calls the earlier
 * handler first and then corrects what it filled in. One tax-inclusive layout also overrides
 * prepare, to settle its amounts once.
 */
#include "printing/URptFactProf.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "platform/Format.h"
#include "printing/PaperStyle.h"
#include "printing/UTTC.h"
#include "ui/Modal.h"

using namespace report;
using namespace paper;

namespace {

// The two literals are joined into one list, so the first must end in a comma and a space. Code
// below relies on some of these columns: DFACT for the date of the unit price schedule, MTHT and
// MTREMISE for the summary that can print before tax.
const QString HeaderFields = QStringLiteral(
    "ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, BNQ, CHQ, REMISE, MTHT, MTTVA, MTREMISE, MTTMB, MT_TH, NB, "
    "VAL_OFFRE, MOD_PMT");

// The other layouts copy this style, so a field changed here reaches those that do not set it
// themselves. Lists such as columns and detailRules are replaced whole, not merged.
DocStyle proformaStyle() {
    DocStyle s;
    s.invoice = true;
    s.ownTables = {{QStringLiteral("FENT_P"), QStringLiteral("FDET_P")}};
    s.fixedTables = true;
    s.askTotals = false;
    s.reportTitle = QStringLiteral("Facture Proforma");
    s.page = PageSetup::A4().margins(12, 10, 7, 5);
    // The band fills the width between the side margins: 210 mm less 12 and 7 leaves 191 mm, which
    // is 722 units at 96 to the inch. A layout that changes the side margins needs a new width, as
    // 195 mm gives 737.
    s.bandWidth = 722;
    s.titleHeight = 346;
    s.titleText = QStringLiteral("P R O F O R M A");
    s.client = ClientForm::Coded;
    s.headerFields = HeaderFields;
    s.columns = {{ColKind::No, "No", 6, 22, C},
                 {ColKind::Desig, "Désignation", 32, 312, Lf},
                 {ColKind::Qty, "Quantité", 348, 60, R},
                 {ColKind::Unit, "U. Mesure", 412, 63, C},
                 {ColKind::Price, "Px Unit. H.T", 479, 76, R},
                 {ColKind::Discount, "Rem.", 559, 35, C},
                 {ColKind::Rate, "TVA", 597, 35, R},
                 {ColKind::Amount, "Total H.T ", 635, 83, R}};
    // Each rule falls in the gap between two columns: the designation ends at 32 + 312 = 344, the
    // rule stands at 346 and the quantity starts at 348. The header list is the same without the
    // outer edges 0 and 720.
    s.detailRules = {0, 29, 346, 409, 477, 557, 595, 633, 720};
    s.headerRules = {29, 346, 409, 477, 557, 595, 633};
    s.firstFrame = 715;
    s.nextFrame = 990;
    s.carryForward = true;
    s.headerRefOnPages = false;
    s.footerCaption = QStringLiteral("Fact. no : ");
    s.keepTitleText = true;
    s.suffixAsInvoiceRef = true;
    s.creditTitle = false;
    s.creditNumberCaption = false;
    s.summary = SummaryKind::Proforma;
    s.offerTexts = true;
    s.dueDate = false;
    return s;
}

// The client block's header reads "CLIENT : " instead of a code.
void clientHeader(Band* title) {
    auto prev = title->beforePrint;
    // The earlier handler is captured by value, because assigning the new one replaces the only
    // copy the band holds. It runs first, so that its own text for lCode does not overwrite this
    // one.
    title->beforePrint = [prev](Band& b, bool& print) {
        prev(b, print);
        b[QStringLiteral("lCode")].text = QStringLiteral("CLIENT : ");
    };
}
} // namespace

TfrmRptFactProf::TfrmRptFactProf(QObject* owner) : TDocNoteLayout(proformaStyle(), owner) {
    // The pointer must be set before the bindings below, which take the address of its text and
    // change its font. The title element therefore has to stay the same object for the life of the
    // report.
    lProforma = &(*bdTitle)[QStringLiteral("lTitre")];
    bind(QStringLiteral("Title"), &lProforma->text);
    // TitleSize goes through a pair of functions because the size sits inside the font and arrives
    // as text. The setter reads it with a decimal point whatever the locale: " 18.5 " is accepted,
    // while "18,5", an empty text or 0 returns false and leaves the font as it was.
    bind(
        QStringLiteral("TitleSize"),
        [this](const QString& v) {
            bool ok = false;
            const double pt = v.trimmed().toDouble(&ok);
            if (!ok || pt <= 0) return false; // a size must be a positive number
            lProforma->font.setPointSizeF(pt);
            return true;
        },
        [this] {
            // Qt gives -1 as the point size of a font that was set in pixels, and an empty text is
            // returned then instead of a negative size.
            const double pt = lProforma->font.pointSizeF();
            return pt > 0 ? QString::number(pt) : QString();
        });
}

// The style is built by a lambda called on the spot, since the base constructor needs it complete
// before this body runs.
TfrmRptFactProf_Ref::TfrmRptFactProf_Ref(QObject* owner)
    : TDocNoteLayout(
          [] {
              DocStyle s = proformaStyle();
              s.reportTitle = QStringLiteral("Facture Proforma avec références");
              s.logoFitting = false;
              s.noNisLine = true;
              s.client = ClientForm::Doit;
              // the invoice with references' columns, under rules of its own
              s.columns = ReferenceInvoiceColumns(false).columns;
              // Only the columns come from ReferenceInvoiceColumns. If their positions change
              // there, these rules and the header's must be moved to match.
              s.detailRules = {0, 27, 132, 393, 456, 511, 588, 626, 720};
              s.headerRules = {27, 132, 393, 456, 511, 588, 626};
              s.footerCaption = QStringLiteral("Prof. no : ");
              s.summary = SummaryKind::InvoiceRef;
              s.versionInSummary = false;
              return s;
          }(),
          owner) {
    clientHeader(bdTitle);
}

TfrmRptFactProf_TTC::TfrmRptFactProf_TTC(QObject* owner)
    : TDocNoteLayout(
          [] {
              DocStyle s = proformaStyle();
              s.reportTitle = QStringLiteral("Proforma");
              s.keepTitleText = false;
              s.payment = PaymentNames::Words;
              s.summary = SummaryKind::ProformaTtc;
              s.versionInSummary = false;
              return s;
          }(),
          owner) {
    // These three stay unset unless a caller hands them over, and prepare tells an unset value
    // from a given zero.
    bind(QStringLiteral("TtcHT"), &m_givenHT);
    bind(QStringLiteral("TtcTVA"), &m_givenVAT);
    bind(QStringLiteral("TtcTimbre"), &m_givenStamp);
}

void TfrmRptFactProf_TTC::prepare() {
    TDocNoteLayout::prepare();
    // While m_done is set, a further call keeps the figures already settled, so the user is not
    // asked twice and a second pass prints the same amounts.
    if (m_done) return;
    // the pro-forma's own amounts, which the user may still change
    TtcFigures f = DocumentTtcFigures(QStringLiteral("FENT_P"), IdFact);
    // One given amount is enough to skip the dialog, and the others keep the document's value.
    // With only the VAT given as 190, the amount before tax and the stamp still come from FENT_P.
    if (m_givenHT || m_givenVAT || m_givenStamp) {
        f.ht = m_givenHT.value_or(f.ht);
        f.vat = m_givenVAT.value_or(f.vat);
        f.stamp = m_givenStamp.value_or(f.stamp);
        f = PrintedTtcFigures(f);
    } else if (Unattended) {
        // Nobody is there to answer in an unattended run, so the document's amounts take the same
        // path as given ones, without a dialog.
        f = PrintedTtcFigures(f);
    } else {
        m_shown = true;
        f = ConfirmTtcFigures(f, true);
    }
    m_ttcHT = f.ht;
    m_ttcVAT = f.vat;
    m_ttcStamp = f.stamp;
    // The total is taken from the final figures, after the given or confirmed amounts have
    // replaced the document's, so it agrees with the three lines above.
    m_ttcTotal = f.total();
    // Set last, so that an exception on the way leaves the figures unsettled and the next call
    // starts again.
    m_done = true;
}

TfrmRptFactProf_Quorel::TfrmRptFactProf_Quorel(QObject* owner)
    : TDocNoteLayout(
          [] {
              DocStyle s = proformaStyle();
              s.reportTitle = QStringLiteral("Facture Proforma - Quorel");
              s.page = PageSetup::A4().margins(10, 5, 5, 0);
              s.bandWidth = 737;
              s.letterhead = LetterheadKind::Fixed;
              s.titleHeight = 357;
              s.titleFontPt = 20;
              s.keepTitleText = false;
              s.client = ClientForm::CaptionedCode;
              s.columns = {{ColKind::No, "No", 4, 27, C},          {ColKind::Desig, "Désignation", 41, 332, Lf},
                           {ColKind::Qty, "Quantité", 384, 63, R}, {ColKind::Price, "Px Unit. H.T", 460, 86, R},
                           {ColKind::Rate, "TVA", 559, 40, R},     {ColKind::Amount, "Total H.T ", 612, 100, R}};
              // No rules are drawn from this list in the rows, only the header has its own. Frame
              // fill, page bands and carry-forward are switched off along with it, so turning one
              // back on means supplying the matching rules and heights.
              s.detailRules = {};
              s.headerRules = {35, 377, 454, 552, 603};
              s.rulesAlways = true;
              s.frameFill = false;
              s.pageBands = false;
              s.carryForward = false;
              s.rowTable = false;
              s.defaultRowHeight = 21;
              s.desigArtAlways = true;
              s.suffixNumber = false;
              s.payment = PaymentNames::Words;
              s.summary = SummaryKind::InvoiceQuorel;
              s.summaryHeight = 212;
              s.offerTexts = false;
              return s;
          }(),
          owner) {
    bind(QStringLiteral("PrintHT"), &PrintHT);

    auto prev = bdSummary->beforePrint;
    bdSummary->beforePrint = [this, prev](Band& s, bool& print) {
        prev(s, print);
        // Moves a caption and its value to the same height and leaves their horizontal places
        // alone, so that the pair cannot drift apart.
        auto move = [&](const char* cap, const char* val, double y) {
            s[QString::fromLatin1(cap)].rect.moveTop(y);
            s[QString::fromLatin1(val)].rect.moveTop(y);
        };
        const Money ht = headerMoney("MTHT"), remise = headerMoney("MTREMISE");
        // A discount adds rows to the column, so the box of the amount to pay goes lower. Its text
        // sits 5 units under the top of the box, 126 against 121, and the before-tax form below
        // keeps that distance.
        if (!remise.isZero()) {
            s[QStringLiteral("shpTotal")].rect.moveTop(121);
            move("lAPayer", "vAPayer", 126);
        }
        if (!PrintHT) return;
        // the HT-only form: the amount before tax at the top of the column; a
        // discount keeps its rows above it (the lines' total and the
        // discount), so that what the paper prints adds up to its total
        s[QStringLiteral("lAPayer")].text = QStringLiteral("TOTAL H.T : ");
        // Figure and words use the same difference and must stay equal. With 1000 before tax and a
        // discount of 100, both give 900, under rows that show the 1000 and the 100.
        s[QStringLiteral("vAPayer")].text = MoneyText(ht - remise);
        s[QStringLiteral("lLettres")].text = AmountInWords(ht - remise);
        for (const char* n : {"lNet", "vNet", "lTVA", "vTVA", "lTimbre", "vTimbre"})
            s[QString::fromLatin1(n)].visible = false;
        for (const char* n : {"lHT", "vHT", "lRemise", "vRemise"}) s[QString::fromLatin1(n)].visible = !remise.isZero();
        // Without a discount the total stands alone, so its box rises to 24. With one, the two
        // rows at 11 and 36 come first and the box starts at 56. Either way this replaces the
        // position set further up.
        if (remise.isZero()) {
            s[QStringLiteral("shpTotal")].rect.moveTop(24);
            move("lAPayer", "vAPayer", 29);
        } else {
            move("lHT", "vHT", 11);
            move("lRemise", "vRemise", 36);
            s[QStringLiteral("shpTotal")].rect.moveTop(56);
            move("lAPayer", "vAPayer", 61);
        }
    };
}

TfrmRptProf_TTC_Quorel::TfrmRptProf_TTC_Quorel(QObject* owner)
    : TDocNoteLayout(
          [] {
              DocStyle s = proformaStyle();
              s.reportTitle = QStringLiteral("Proforma");
              s.page = PageSetup::A4().margins(12, 5, 7, 5);
              s.letterhead = LetterheadKind::Fixed;
              s.titleHeight = 357;
              s.titleFontPt = 20;
              s.keepTitleText = false;
              s.client = ClientForm::DoitCoded;
              s.columns = {{ColKind::No, "No", 4, 27, C},
                           {ColKind::Desig, "Désignation", 41, 314, Lf},
                           {ColKind::Qty, "Quantité ", 360, 85, R},
                           {ColKind::Price, "Px Unit. T.T.C ", 456, 90, R},
                           {ColKind::Discount, "Remise", 555, 50, C},
                           {ColKind::Amount, "Total T.T.C ", 612, 100, R}};
              // The tax-inclusive columns leave out the unit and the VAT rate. The page margins
              // differ from the plain form's only at the top, so the inherited width of 722 still
              // fits these rules, which end at 720.
              s.detailRules = {0, 35, 357, 451, 550, 610, 720};
              s.headerRules = {35, 357, 451, 550, 610};
              s.nextFrame = 950;
              s.headerRefOnPages = true;
              s.footerCaption = QString();
              s.desigArtAlways = true;
              s.suffixNumber = false;
              s.payment = PaymentNames::Words;
              s.qty = QtyForm::Amount;
              s.summary = SummaryKind::ProformaTtcQuorel;
              s.offerTexts = false;
              s.versionInSummary = false;
              return s;
          }(),
          owner) {
    // the footer holds the carry-forward and the page number; the page header names the document
    auto prev = pgFooter->beforePrint;
    pgFooter->beforePrint = [this, prev](Band& b, bool& print) {
        prev(b, print);
        // An empty caption in the style is not enough, since the earlier handler may still put the
        // document's reference in lRef. The reference goes to m_headerLeft instead, after that
        // handler has run.
        b[QStringLiteral("lRef")].text.clear();
        m_headerLeft = QStringLiteral("Fact. no : ") + docRef();
    };
}

TfrmRptFactProf_Devis::TfrmRptFactProf_Devis(QObject* owner)
    : TDocNoteLayout(
          [] {
              DocStyle s = proformaStyle();
              s.reportTitle = QStringLiteral("Facture Proforma avec références");
              s.page = PageSetup::A4().margins(8, 10, 7, 5);
              s.bandWidth = 737;
              s.logoFitting = false;
              s.noNisLine = true;
              s.keepTitleText = false;
              s.titleText = QStringLiteral("BORDEREAU DES PRIX UNITAIRES");
              s.client = ClientForm::Doit;
              s.columns = {{ColKind::No, "No", 3, 23, C},
                           {ColKind::Desig, "Désignation", 31, 260, Lf},
                           {ColKind::Qty, "Quantité", 294, 60, R},
                           {ColKind::Unit, "U. Mes.", 357, 48, C},
                           {ColKind::Price, "Px Unit. H.T", 408, 78, R}};
              s.detailRules = {0, 27, 292, 355, 406, 486, 735};
              s.headerRules = {27, 292, 355, 406, 486};
              s.carryForward = false;
              s.footerCaption = QString();
              s.footerOnLastPage = true;
              s.payment = PaymentNames::None;
              s.summary = SummaryKind::NoteOnly;
              s.offerTexts = false;
              s.versionInSummary = false;
              return s;
          }(),
          owner) {
    // The price in words is computed, not read from a column, so it is not in s.columns and is
    // placed by hand. Caption and text share left edge 492 and width 241, which ends at 733,
    // between the rules at 486 and 735. The caption's bottom is 3 units above the end of the title
    // band.
    const double H = m_style.titleHeight;
    bdTitle->addText(QStringLiteral("cLettres"), {492, H - 17, 241, 14}, QStringLiteral("Prix en lettre"),
                     ReportFont(QStringLiteral("Arial"), 8, Bold), Qt::AlignLeft | Qt::AlignTop);
    Element* words = DetailBand->addText(QStringLiteral("dbLettres"), {492, 3, 241, 16}, QString(),
                                         ReportFont(QStringLiteral("Arial"), 8), Qt::AlignLeft | Qt::AlignTop);
    // A long amount wraps and makes its row taller instead of being cut at 16 units.
    words->wrap = words->stretch = true;
    auto prevTitle = bdTitle->beforePrint;
    bdTitle->beforePrint = [this, prevTitle](Band& b, bool& print) {
        prevTitle(b, print);
        b[QStringLiteral("lCode")].text = QStringLiteral("CLIENT : ");
        // no document box: the date alone
        for (const char* n : {"shpH0", "shpH1", "shpV0", "shpV1", "lNo", "vNo", "lDate"})
            b[QString::fromLatin1(n)].visible = false;
        // The date element is reused outside its box, so the text gets its own "Date : " in place
        // of the hidden caption. It starts at 258, below the title, which ends at 192 + 53 = 245.
        Element& d = b[QStringLiteral("vDate")];
        d.text = QStringLiteral("Date : ") + FormatDate(qEnt->field(QStringLiteral("DFACT")).toDate());
        d.rect = QRectF(12, 258, 260, 20);
        d.align = Qt::AlignLeft | Qt::AlignTop;
        b[QStringLiteral("lTitre")].rect = QRectF(12, 192, 217, 53);
        b[QStringLiteral("lTitre")].wrap = true;
    };
    pgFooter->height = 24;
    auto prevFooter = pgFooter->beforePrint;
    pgFooter->beforePrint = [prevFooter](Band& b, bool& print) {
        prevFooter(b, print);
        b[QStringLiteral("lRef")].text.clear(); // the page number only
    };
    auto prevDetail = DetailBand->beforePrint;
    DetailBand->beforePrint = [this, prevDetail](Band& b, bool& print) {
        prevDetail(b, print);
        Element& w = b[QStringLiteral("dbLettres")];
        // Only lines whose CTL is 1 carry a price to spell out. The same element serves each row,
        // so on other lines the text is emptied as well as hidden, or the words of the row before
        // would stay in it.
        const bool article = qDet->str(QStringLiteral("CTL")).trimmed() == QLatin1String("1");
        w.visible = article;
        // The unit price is spelled out, not the line's amount: 3 pieces at 100 give the words for
        // 100.
        w.text = article ? AmountInWords(qDet->money(QStringLiteral("P_UNIT"))) : QString();
    };
}
