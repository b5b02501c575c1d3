/*
 * Describes the variants of the A4 sales invoice as data: each one starts from invoiceStyle(),
 * directly or through refStyle() or ttcStyle(), overrides some fields and hands the result to the
 * document base, which does the printing. Styles are passed by value, so an override stays within
 * its own form, while a change in invoiceStyle() reaches every form that does not override that
 * field. The blank letterhead page at the end stands apart: it builds its own bands and feeds
 * itself a single row.
 */
#include "printing/URptFact_Ref.h"
#include "printing/Letterhead.h"
#include "printing/PaperStyle.h"

using namespace report;
using namespace paper;

namespace {

// Sets no columns, so a form that does not choose its own keeps those DocStyle starts with.
DocStyle invoiceStyle() {
    DocStyle s;
    s.invoice = true;
    s.fixedTables = true;
    s.askTotals = false;
    s.reportTitle = QStringLiteral("Facture de vente");
    s.page = PageSetup::A4().margins(12, 10, 7, 5);
    s.bandWidth = 722;
    s.titleHeight = 335;
    s.titleText = QStringLiteral("F A C T U R E");
    s.titleFontPt = 18;
    s.client = ClientForm::Full;
    s.headerFields = QStringLiteral(
        "ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, BNQ, CHQ, REMISE, MTHT, MTTVA, "
        "MTREMISE, DELAI_PMT, DATE_ECH, MT_VERSE, AVOIR, MTTMB, NB, ID_CHAUF, MT_TH");
    s.footerCaption = QStringLiteral("Fact. no : ");
    s.carryForward = true;
    s.nextFrame = 950;
    s.versionInSummary = false;
    s.detailFontPt = 10;
    s.totalsRuleX = -1;
    s.packRuleX = -1;
    return s;
}

// The flag decides three things: the column set, the wording of the payment and the due date.
// Without barcodes the payment is PaymentNames::Words and the due date is on; with them it is
// PaymentNames::Standard and the due date is off.
DocStyle refStyle(bool barcode) {
    DocStyle s = invoiceStyle();
    s.reportTitle = QStringLiteral("Facture avec références");
    s.logoFitting = false;
    s.noNisLine = true;
    s.setColumns(ReferenceInvoiceColumns(barcode));
    s.frameByLineCount = true;
    // Replaces the 950 from invoiceStyle(), so it has to come after that call, like the other
    // overrides.
    s.nextFrame = 990;
    s.suffixAsInvoiceRef = true;
    s.payment = barcode ? PaymentNames::Standard : PaymentNames::Words;
    s.creditNumberCaption = false;
    s.client = ClientForm::Doit;
    s.qty = QtyForm::Untrimmed;
    s.summary = SummaryKind::InvoiceRef;
    s.dueDate = !barcode;
    return s;
}

// Has no VAT rate column, as its prices and totals include the tax. It serves two forms, so a
// change here also alters the fixed-letterhead one.
DocStyle ttcStyle() {
    DocStyle s = invoiceStyle();
    s.columns = {{ColKind::No, "No", 4, 27, C},
                 {ColKind::Desig, "Désignation", 41, 314, Lf},
                 {ColKind::Qty, "Quantité ", 360, 85, R},
                 {ColKind::Price, "Px Unit. T.T.C ", 456, 90, R},
                 {ColKind::Discount, "Remise", 555, 50, C},
                 {ColKind::Amount, "Total T.T.C ", 612, 100, R}};
    // These follow the columns by hand: the quantity ends at 360 + 85 = 445, the rule is at 450
    // and the price begins at 456. headerRules repeats the inner positions, so a column change
    // touches all three lists.
    s.detailRules = {0, 35, 355, 450, 550, 607, 720};
    s.headerRules = {35, 355, 450, 550, 607};
    s.payment = PaymentNames::Words;
    s.qty = QtyForm::Amount;
    s.summary = SummaryKind::InvoiceTtc;
    s.weight = true;
    return s;
}
} // namespace

TfrmRptFact_Ref::TfrmRptFact_Ref(QObject* owner) : TDocNoteLayout(refStyle(false), owner) {}

// Differs from the form with references only by this flag.
TfrmRptFact_CB::TfrmRptFact_CB(QObject* owner) : TDocNoteLayout(refStyle(true), owner) {}

TfrmRptFact_TTC::TfrmRptFact_TTC(QObject* owner) : TDocNoteLayout(ttcStyle(), owner) {}

// The lambda is called on the spot because the base constructor needs the finished style before
// this class's own part of the object exists. It captures nothing, so it cannot reach members that
// are not built yet.
TfrmRptFact_Quorel::TfrmRptFact_Quorel(QObject* owner)
    : TDocNoteLayout(
          [] {
              DocStyle s = invoiceStyle();
              s.reportTitle = QStringLiteral("Facture de vente - Quorel");
              s.page = PageSetup::A4().margins(10, 10, 5, 10);
              // The width goes with the margins: 210 mm less 10 and 5 leaves 195 mm, about 737
              // units at 96 to the inch. Change one and the other has to follow.
              s.bandWidth = 737;
              s.letterhead = LetterheadKind::Fixed;
              s.titleHeight = 357;
              s.client = ClientForm::Captioned;
              s.columns = {{ColKind::No, "No", 4, 27, C},          {ColKind::Desig, "Désignation", 41, 332, Lf},
                           {ColKind::Qty, "Quantité", 376, 71, R}, {ColKind::Price, "Px Unit. H.T", 460, 86, R},
                           {ColKind::Rate, "TVA", 559, 40, R},     {ColKind::Amount, "Total H.T ", 612, 100, R}};
              // Emptied on purpose, so that no rule positions from the default style remain under
              // these different columns.
              s.detailRules = {};
              s.headerRules = {};
              s.frameFill = false;
              s.pageBands = false;
              // Has to be switched off explicitly, because invoiceStyle() switches it on.
              s.carryForward = false;
              s.rowTable = false;
              s.defaultRowHeight = 21;
              s.detailFontPt = 11;
              s.desigArtAlways = true;
              s.qty = QtyForm::Untrimmed;
              s.payment = PaymentNames::Words;
              s.creditTitle = false;
              s.summary = SummaryKind::InvoiceQuorel;
              s.summaryHeight = 185;
              s.vatTable = true;
              s.vatTableMessage = true;
              s.fixedQuestionDate = true;
              return s;
          }(),
          owner) {}

// Built on the tax-inclusive style, not on the other fixed-letterhead form, so it keeps that
// style's columns and rules. The letterhead kind and the title height of 357 are repeated here and
// must be kept equal by hand. The weight that ttcStyle() turns on is turned off again.
TfrmRptFact_TTC_Quorel::TfrmRptFact_TTC_Quorel(QObject* owner)
    : TDocNoteLayout(
          [] {
              DocStyle s = ttcStyle();
              s.letterhead = LetterheadKind::Fixed;
              s.titleHeight = 357;
              s.client = ClientForm::DoitCoded;
              s.desigArtAlways = true;
              s.summary = SummaryKind::InvoiceTtcQuorel;
              s.dueDate = false;
              s.weight = false;
              return s;
          }(),
          owner) {}

TfrmRptFact_Brunavel::TfrmRptFact_Brunavel(QObject* owner)
    : TDocNoteLayout(
          [] {
              DocStyle s = invoiceStyle();
              s.letterhead = LetterheadKind::Framed;
              s.client = ClientForm::NameAddress;
              s.setColumns(CustomerSpecificColumns());
              s.nextFrame = 990;
              s.payment = PaymentNames::None;
              s.creditTitle = false;
              // creditTitle is off for this form, so this caption is what carries the word AVOIR.
              s.creditNumberText = QStringLiteral("AVOIR N° : ");
              s.suffixAsInvoiceRef = true;
              s.qty = QtyForm::Amount;
              s.summary = SummaryKind::OneTotal;
              return s;
          }(),
          owner) {}

TfrmRptPreImp_Quorel::TfrmRptPreImp_Quorel(QObject* owner) : TRptLayout(owner) {
    // The value is accepted and dropped, so a caller that passes an id like for the other invoice
    // forms gets no refusal.
    bind(QStringLiteral("IdFact"), [](const QString&) { return true; }); // the command line's id: no document

    m_report.title = QStringLiteral("Préimprimé Quorel");
    m_report.page = PageSetup::A4().margins(10, 10, 5, 5);
    // Read after the page is set, because the letterhead is laid out to this width.
    const double W = m_report.page.printableWidth();
    Band* title = m_report.addBand(BandKind::Title, 153, QStringLiteral("bdTitle"));
    AddFixedLetterhead(*title, W);
    title->beforePrint = [](Band& b, bool&) { FillFixedLetterhead(b); };
    // Holds no elements: its height is the empty space to write in.
    m_report.addBand(BandKind::Detail, 640, QStringLiteral("DetailBand"));
    m_report.addBand(BandKind::Summary, 39, QStringLiteral("bdSummary"));
    // Set again at each start. moreData takes m_left from 1 to 0 for the single row and then to -1
    // when it answers no, so without this a second generation would find no row at all.
    m_report.onStart = [this] { m_left = 1; };
    m_report.moreData = [this] { return m_left-- > 0; };
}
