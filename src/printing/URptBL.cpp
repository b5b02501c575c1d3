#include "printing/URptBL.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "money/Figures.h"
#include "printing/PaperStyle.h"
#include "printing/UTTC.h"
#include "ui/Modal.h"

using namespace report;
using namespace paper;

namespace {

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
    DocStyle s = noteStyle();
    s.page = PageSetup::A4().margins(13, 10, 10, 5);
    s.bandWidth = 707;
    s.nextFrame = 990;
    s.versionInSummary = false;
    return s;
}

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
    m_style.serials = WithSerials;
    TDocNoteLayout::prepare();
}

TfrmRptBL_Ref::TfrmRptBL_Ref(QObject* owner)
    : TDocNoteLayout(
          [] {
              DocStyle s = narrowStyle();
              s.logoFitting = false;
              s.detailFontPt = 10;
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
    if (m_done) return;
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT MTHT FROM ") + HeaderTable + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    const Money t = q.Eof() ? Money() : q.FieldByIndex(0).AsDecimal();
    q.Close();
    const TtcSplit split = SplitTaxInclusive(t, WC().DefaultTVA);
    m_ttcHT = split.ht;
    m_ttcVAT = split.vat;
    m_ttcTotal = t;
    if (!Unattended) {
        TfrmTTC dlg;
        dlg.edTotTmb->setEnabled(false);
        TfrmTTC::setValue(dlg.edTotTmb, Money());
        TfrmTTC::setValue(dlg.edTotHt, split.ht);
        TfrmTTC::setValue(dlg.edTotHT_Arr, split.exactHt, 4);
        TfrmTTC::setValue(dlg.edTotTva, split.vat);
        TfrmTTC::setValue(dlg.edTotTva_Arr, split.exactVat, 4);
        TfrmTTC::setValue(dlg.edTotTTC, t);
        if (ShowModal(&dlg) == QDialog::Accepted) {
            m_ttcHT = TfrmTTC::value(dlg.edTotHt);
            m_ttcVAT = TfrmTTC::value(dlg.edTotTva);
        }
    }
    // The four-decimal figures of the copy button print to the cent, and add up.
    const TtcPrinted printed = PrintedTaxInclusive(m_ttcHT, m_ttcVAT);
    m_ttcHT = printed.ht;
    m_ttcVAT = printed.vat;
    m_ttcTotal = printed.total;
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
    const qint64 client = qEnt->integer(QStringLiteral("ID_CLIENT"));
    const QDate d = qEnt->field(QStringLiteral("DFACT")).toDate();
    const QTime h = qEnt->field(QStringLiteral("HFACT")).toTime();
    fb::Connection& conn = DM()->NARDEX;
    m_balanceBefore =
        PartyBalanceAt(conn, PartySide::Customer, client, d, h.isValid() ? h : QTime(0, 0, 1), WC().ExerciseYear);
    m_balanceAfter = PartyBalanceAt(conn, PartySide::Customer, client, QDate(), QTime(), WC().ExerciseYear);
    if (MtVerse) {
        m_paid = *MtVerse;
    } else if (HeaderTable == QLatin1String("FENT")) {
        fb::Query q(conn,
                    QStringLiteral("SELECT MP, MT_VERSE, MTHT, MTTVA, MTTMB, MTREMISE, MT_TH FROM FENT WHERE "
                                   "ID_FACT=:ID_FACT"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.Open();
        if (!q.Eof()) {
            auto m = [&](const char* n) { return q.FieldByName(QString::fromLatin1(n)).AsDecimal(); };
            m_paid = q.FieldByName(QStringLiteral("MP")).AsInteger() == 2
                ? m("MT_VERSE")
                : m("MTHT") + m("MTTVA") + m("MTTMB") - m("MTREMISE") + m("MT_TH");
        }
    } else {
        m_paid = Money();
    }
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
              s.page = PageSetup::A4().margins(12, 10, 7, 5);
              s.bandWidth = 722;
              s.letterhead = LetterheadKind::Framed;
              s.titleText = QStringLiteral("BON DE LIVRAISON");
              s.titleFontPt = 14;
              s.client = ClientForm::NameAddress;
              s.setColumns(CustomerSpecificColumns());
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
