/*
 * Sets up the two A5 till vouchers by refining the half-page style, the one with references
 * starting from the plain A5 result, and passes each style to TVoucherBase.
 */
#include "printing/URptFact2A5.h"

VoucherStyle TfrmRptFact2A5::Layout() {
    VoucherStyle s = HalfPageVoucher();
    s.title = QStringLiteral("Bon de Caisse - A5");
    s.paper = VoucherPaper::A5;
    s.right = 3;
    s.bandWidth = 529;
    s.rowHeightByCount = true;
    s.fitDesignation = true;
    s.summary = VoucherSummary::A5;
    s.detailH = 20;
    s.headerY = 87;
    s.titleH = 118;
    s.no = {4, 25, 4, 28};
    s.desig = {40, 217, 36, 217};
    s.packCol = {257, 56, 257, 56};
    s.qty = {317, 53, 317, 53};
    s.pu = {373, 61, 373, 61};
    s.total = {438, 85, 438, 85};
    s.detailRules = {1, 33, 254, 314, 372, 435, 524};
    s.headerRules = {33, 254, 314, 372, 435};
    s.packRuleX = 254;
    s.qtyRuleX = 314;
    s.moves = {true, 40, 101, 162, 0, 99, 158, 40, 101, 270, 96};
    s.pos1PackOffDesigW = 273;
    s.company = {3, 0, 406, 18};
    s.companyFamily = QStringLiteral("Arial");
    s.customer = {228, 24, 297, 61};
    s.avoir = {414, -1};
    return s;
}

TfrmRptFact2A5::TfrmRptFact2A5(QObject* owner) : TVoucherBase(Layout(), owner) {}

VoucherStyle TfrmRptFact2A5_Ref::Layout() {
    // The helpers run on the finished A5 style, and the column figures below come last so that
    // they replace what the helpers leave.
    VoucherStyle s = SmallDesignation(WithReferences(TfrmRptFact2A5::Layout()));
    s.pack = VoucherPack::None;
    s.code_ = {37, 56, 37, 68};
    // 112 + 200 = 312: the designation also takes the room of the dropped pack column, up to the
    // rule at 314.
    s.desig = {112, 200, 112, 200};
    s.detailRules = {1, 33, 108, 314, 372, 435, 524};
    s.headerRules = {33, 108, 314, 372, 435};
    s.packRuleX = -1;
    s.slipPackRuleX = 108;
    return s;
}

TfrmRptFact2A5_Ref::TfrmRptFact2A5_Ref(QObject* owner) : TVoucherBase(Layout(), owner) {}
