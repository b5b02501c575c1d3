/*
 * Gives three A4 till vouchers their geometry and options as VoucherStyle values, which the
 * constructors hand to TVoucherBase. The barcode and reference forms copy the plain form's style
 * and overwrite what differs, so a field they leave alone follows a change made to the plain one.
 * Layout is static because it runs before the base object exists.
 */
#include "printing/URptFact2A4.h"

VoucherStyle TfrmRptFact2A4::Layout() {
    VoucherStyle s;
    s.title = QStringLiteral("Bon de Caisse - A4");
    s.paper = VoucherPaper::A4OrLetter;
    s.no = {4, 25, 4, 25};
    s.tickX = 35;
    s.code_ = {64, 39, 64, 39};
    s.desig = {108, 253, 108, 253};
    s.packCol = {365, 66, 365, 66};
    s.qty = {435, 71, 435, 71};
    s.pu = {509, 71, 509, 71};
    s.rem = {584, 43, 584, 43};
    // Two pairs of left edge and width: 628 + 99 and 630 + 97 both end at 727, inside the outer
    // rule at 730.
    s.total = {628, 99, 630, 97};
    // A moved column needs its rules moved too: the quantity ends at 435 + 71 = 506, before the
    // rule at 508, and the unit price starts after it at 509.
    s.detailRules = {1, 32, 57, 104, 363, 433, 508, 581, 627, 730};
    s.headerRules = {32, 104, 363, 433, 508, 581, 627};
    s.numberRulesDetail = {32, 57};
    s.numberRulesHeader = {32, 104};
    s.codeRuleX = 104;
    s.packRuleX = 363;
    s.qtyRuleX = 433;
    s.moves = {true, 108, 177, 252, 253, 176, 250, 108, 188, 317, 183};
    s.pos1PackOffDesigW = 323;
    return s;
}

TfrmRptFact2A4::TfrmRptFact2A4(QObject* owner) : TVoucherBase(Layout(), owner) {}

VoucherStyle TfrmRptFact2A4_CB::Layout() {
    VoucherStyle s = TfrmRptFact2A4::Layout();
    s.paper = VoucherPaper::A4;
    s.code = VoucherCode::Barcode;
    s.forcePricesTTC = true;
    s.hasPrintBalances = false;
    s.phone = false;
    s.summary = VoucherSummary::Barcode;
    s.no = {3, 22, 3, 22};
    s.tickX = 30;
    s.code_ = {55, 78, 59, 93}; // the codes start clear of the number column's rule
    s.desig = {156, 248, 156, 248};
    s.desigPt = 8;
    s.packCol = {407, 48, 407, 48};
    s.qty = {457, 59, 457, 59};
    s.pu = {521, 58, 521, 58};
    s.rem = {586, 47, 586, 47};
    s.total = {637, 90, 637, 90};
    s.detailRules = {1, 27, 57, 154, 406, 455, 518, 582, 635, 730};
    s.headerRules = {27, 154, 406, 455, 518, 582, 635};
    s.numberRulesDetail = {27, 57};
    s.numberRulesHeader = {27, 154};
    s.codeRuleX = 154;
    s.packRuleX = 406;
    s.qtyRuleX = 455;
    s.moves = {true, 64, 135, 204, 290, 132, 197, 64, 132, 360, 126};
    // without packs the designation takes the pack column, up to the
    // quantity's rule
    s.pos1PackOffDesigW = 297;
    return s;
}

TfrmRptFact2A4_CB::TfrmRptFact2A4_CB(QObject* owner) : TVoucherBase(Layout(), owner) {}

VoucherStyle TfrmRptFact2A4_Ref::Layout() {
    // WithReferences works on the copied style first, so the assignments below win over it.
    VoucherStyle s = WithReferences(TfrmRptFact2A4::Layout());
    s.pack = VoucherPack::UsePackAlone;
    s.desigFamily = QStringLiteral("Verdana");
    s.code_ = {58, 65, 58, 74};
    s.desig = {136, 245, 136, 245};
    s.packCol = {387, 58, 387, 58};
    s.qty = {452, 65, 452, 65};
    s.pu = {522, 65, 522, 65};
    s.rem = {591, 43, 591, 43};
    s.total = {637, 90, 637, 90};
    s.detailRules = {1, 32, 57, 133, 384, 448, 519, 588, 635, 730};
    s.headerRules = {32, 133, 384, 448, 519, 588, 635};
    s.numberRulesDetail = {32, 57, 133};
    s.numberRulesHeader = {32, 133};
    // the pack column's rules whatever the vertical lines setting
    s.packRuleX = 384;
    s.packRule2X = 448;
    s.packRulesIgnoreVert = true;
    // 136 + 310 = 446, which takes the designation to just before the second pack rule at 448.
    s.packOffDesigW = 310;
    return s;
}

TfrmRptFact2A4_Ref::TfrmRptFact2A4_Ref(QObject* owner) : TVoucherBase(Layout(), owner) {}
