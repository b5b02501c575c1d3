/*
 * Defines the delivery note in its several models, nearly all of it as data: each constructor
 * takes a base DocStyle, changes what differs and hands it to TDocNoteLayout, which does the
 * drawing. The style is built in a lambda without captures because the base class needs it before
 * the model's own members exist. Three models also act at run time: one refreshes its serials
 * flag, one settles the tax-inclusive totals in prepare, and one fetches the customer's balances
 * in started.
 */
#include "printing/URptBL.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "printing/PaperBalance.h"
#include "printing/PaperStyle.h"
#include "printing/UTTC.h"
#include "ui/Modal.h"

using namespace report;
using namespace paper;

namespace {

// The band width follows from the side margins: 210 - 10 - 10 = 190 mm, or 718 at 96 units per
// inch. Each column lies between two neighbours of detailRules, as Désignation, 28 to 350, between
// 25 and 352. headerRules repeats them without the outer edges, and totalsRuleX and packRuleX must
// each equal one of them.
DocStyle noteStyle() {
    DocStyle s;
    s.reportTitle = QStringLiteral("Bon de Livraison");
    s.page = PageSetup::A4().margins(10, 10, 10, 5);
    s.bandWidth = 718;
    s.titleText = QStringLiteral("BON  DE  LIVRAISON");
    s.columns = {{ColKind::No, "No", 2, 22, C},
                 {ColKind::Desig, "Désignation", 28, 322, Lf},
                 {ColKind::Pack, "Colis", 356, 66, C},
                 {ColKind::Qty, "Quantité", 428, 56, C},
                 {ColKind::Unit, "U.M", 489, 56, C},
                 {ColKind::Price, "Px Unit. H.T", 548, 74, R},
                 {ColKind::Amount, "Total H.T ", 626, 87, R}};
    s.detailRules = {0, 25, 352, 425, 486, 545, 623, 715};
    s.headerRules = {25, 352, 425, 486, 545, 623};
    s.totalsRuleX = 623;
    s.packRuleX = 352;
    s.nextFrame = 600;
    return s;
}

// references, tax-inclusive and balance: A4 with 13 mm at the left, 707 wide
DocStyle narrowStyle() {
    // The columns inherited here reach 715, beyond the 707 band, so every style built on this one
    // must set its own columns and rules.
    DocStyle s = noteStyle();
    s.page = PageSetup::A4().margins(13, 10, 10, 5);
    s.bandWidth = 707;
    s.nextFrame = 990;
    s.versionInSummary = false;
    return s;
}

// Replaces the columns, their rules and the line font, and leaves the page, the summary and the
// rest as received. The last rule, at 703, fits the 707 band. With no Colis column, packRuleX is
// -1.
DocStyle ttcColumns(DocStyle s) {
    s.columns = {{ColKind::No, "No", 4, 27, C},
                 {ColKind::Desig, "Désignation", 41, 308, Lf},
                 {ColKind::Qty, "Quantité", 356, 62, C},
                 {ColKind::Unit, "U.M", 427, 66, C},
                 {ColKind::Price, "Px Unit. H.T", 504, 86, R},
                 {ColKind::Amount, "Total H.T ", 597, 100, R}};
    s.detailRules = {0, 35, 350, 422, 498, 595, 703};
    s.headerRules = {35, 350, 422, 498, 595};
    s.totalsRuleX = 595;
    s.packRuleX = -1;
    s.detailFamily = QStringLiteral("Verdana");
    s.detailFontPt = 9;
    return s;
}
} // namespace

TfrmRptBL::TfrmRptBL(QObject* owner)
    : TDocNoteLayout(
          [] {
              DocStyle s = noteStyle();
              s.serials = true;
              return s;
          }(),
          owner) {
    bind(QStringLiteral("WithSerials"), &WithSerials);
}

void TfrmRptBL::prepare() {
    // Must precede the base prepare: the style was fixed at construction, before WithSerials could
    // receive a bound value.
    m_style.serials = WithSerials;
    TDocNoteLayout::prepare();
}

TfrmRptBL_Ref::TfrmRptBL_Ref(QObject* owner)
    : TDocNoteLayout(
          [] {
              DocStyle s = narrowStyle();
              s.logoFitting = false;
              s.detailFontPt = 10;
              // Référence takes its room from Désignation, which is 261 wide here against 322 in
              // noteStyle, and Colis is dropped.
              s.columns = {{ColKind::No, "No", 1, 26, C},
                           {ColKind::Ref, "Référence", 31, 81, Lf},
                           {ColKind::Desig, "Désignation", 120, 261, Lf},
                           {ColKind::Qty, "Quantité", 385, 62, C},
                           {ColKind::Unit, "U.M", 464, 53, C},
                           {ColKind::Price, "Px Unit. H.T", 519, 76, R},
                           {ColKind::Amount, "Total H.T ", 597, 100, R}};
              s.detailRules = {0, 28, 116, 383, 449, 518, 595, 703};
              s.headerRules = {28, 116, 383, 449, 518, 595};
              s.totalsRuleX = 595;
              s.packRuleX = -1;
              return s;
          }(),
          owner) {}

TfrmRptBL_CB::TfrmRptBL_CB(QObject* owner)
    : TDocNoteLayout(
          [] {
              DocStyle s = narrowStyle();
              // Goes back to the 718 page, since the barcode column pushes the last rule to 715.
              // The other settings of narrowStyle remain, such as nextFrame 990.
              s.page = PageSetup::A4().margins(10, 10, 10, 5);
              s.bandWidth = 718;
              s.logoFitting = false;
              s.detailFontPt = 10;
              s.columns = {{ColKind::No, "No", 1, 26, C},
                           {ColKind::Barcode, "Code à barre", 31, 100, Lf},
                           {ColKind::Desig, "Désignation", 137, 261, Lf},
                           {ColKind::Qty, "Quantité", 402, 62, C},
                           {ColKind::Unit, "U.M", 481, 53, C},
                           {ColKind::Price, "Px Unit. H.T", 536, 76, R},
                           {ColKind::Amount, "Total H.T ", 614, 100, R}};
              s.detailRules = {0, 28, 132, 400, 466, 535, 612, 715};
              s.headerRules = {28, 132, 400, 466, 535, 612};
              s.totalsRuleX = 612;
              s.packRuleX = -1;
              return s;
          }(),
          owner) {}

TfrmRptBL_TTC::TfrmRptBL_TTC(QObject* owner)
    : TDocNoteLayout(
          [] {
              DocStyle s = ttcColumns(narrowStyle());
              s.summary = SummaryKind::NoteTtc;
              s.versionInSummary = true;
              return s;
          }(),
          owner) {}

void TfrmRptBL_TTC::prepare() {
    TDocNoteLayout::prepare();
    // While m_done is set, a further prepare keeps the amounts already settled instead of asking
    // the user again.
    if (m_done) return;
    // the document's own amounts, which the user may still change (not the stamp duty)
    const TtcFigures doc = DocumentTtcFigures(HeaderTable, IdFact);
    // An unattended run must not wait for an answer, so it takes its figures straight from the
    // document.
    const TtcFigures f = Unattended ? PrintedTtcFigures(doc) : ConfirmTtcFigures(doc, false);
    m_ttcHT = f.ht;
    m_ttcVAT = f.vat;
    m_ttcStamp = f.stamp;
    // Taken from the confirmed figures, not from doc, so the total follows what the user changed.
    m_ttcTotal = f.total();
    m_done = true;
}

TfrmRptBL_Sld::TfrmRptBL_Sld(QObject* owner)
    : TDocNoteLayout(
          [] {
              DocStyle s = ttcColumns(narrowStyle());
              s.askTotals = false;
              s.logoFitting = false;
              s.summary = SummaryKind::NoteBalance;
              return s;
          }(),
          owner) {
    bind(QStringLiteral("MtVerse"), &MtVerse);
}

void TfrmRptBL_Sld::started() {
    // Around this document only: what the customer owed before it, the
    // document, its own payment row and what he owes after it. A delivery
    // note keeps no payment row.
    const BalanceAroundDocument b =
        BalancesAroundDocument(PartySide::Customer, HeaderTable, IdFact,
                               HeaderTable == QLatin1String("FENT") ? QStringLiteral("F") : QString());
    // All four figures come from the same b, so the balance after agrees with the three printed
    // before it.
    m_balanceBefore = b.before;
    m_documentTotal = b.document;
    m_paid = b.paid;
    m_balanceAfter = b.after();
}

TfrmRptBL_Quorel::TfrmRptBL_Quorel(QObject* owner)
    : TDocNoteLayout(
          [] {
              DocStyle s = noteStyle();
              s.letterhead = LetterheadKind::Fixed;
              s.titleHeight = 357;
              s.titleFontPt = 18;
              s.client = ClientForm::CaptionedCode;
              s.columns = {{ColKind::No, "No", 4, 27, C},
                           {ColKind::Desig, "Désignation", 41, 307, Lf},
                           {ColKind::Qty, "Quantité", 352, 81, C}, // the cell between its header rules
                           {ColKind::Unit, "U.M", 438, 60, C},
                           {ColKind::Price, "Px Unit. H.T", 504, 85, R},
                           {ColKind::Amount, "Total H.T ", 597, 100, R}};
              s.detailFamily = QStringLiteral("Verdana");
              // The lines carry no vertical rules in this model; only the captions are separated,
              // by the headerRules below.
              s.detailRules = {};
              s.headerRules = {35, 350, 435, 498, 595};
              s.rulesAlways = true;
              s.totalsRuleX = -1;
              s.packRuleX = -1;
              s.frameFill = false;
              s.pageBands = false;
              s.defaultRowHeight = 21;
              s.desigArtAlways = true;
              s.suffixNumber = false;
              s.summary = SummaryKind::NoteFixed;
              s.versionInSummary = false;
              return s;
          }(),
          owner) {}

TfrmRptBL_Brunavel::TfrmRptBL_Brunavel(QObject* owner)
    : TDocNoteLayout(
          [] {
              DocStyle s = noteStyle();
              s.reportTitle = QStringLiteral("Bon de Livraison"); // a delivery note, not an invoice
              // Side margins of 12 and 7 mm leave 191 mm, which makes the 722 of bandWidth. Change
              // them together.
              s.page = PageSetup::A4().margins(12, 10, 7, 5);
              s.bandWidth = 722;
              s.letterhead = LetterheadKind::Framed;
              s.titleText = QStringLiteral("BON DE LIVRAISON");
              s.titleFontPt = 14;
              s.client = ClientForm::NameAddress;
              s.setColumns(CustomerSpecificColumns());
              // Set after setColumns, so that these two values hold whatever the shared columns
              // bring.
              s.totalsRuleX = -1;
              s.packRuleX = -1;
              s.askTotals = false;
              s.carryForward = true;
              s.footerCaption = QStringLiteral("B.L n° : ");
              s.nextFrame = 990;
              s.qty = QtyForm::Amount;
              s.summary = SummaryKind::OneTotal;
              s.versionInSummary = false;
              return s;
          }(),
          owner) {}
