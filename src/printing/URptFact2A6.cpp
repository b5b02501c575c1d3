/*
 * Sets up the till voucher for the small paper by narrowing the half-page style to a band 427 wide
 * with six columns, and passes it to TVoucherBase.
 */
#include "printing/URptFact2A6.h"

VoucherStyle TfrmRptFact2A6::Layout() {
    VoucherStyle s = HalfPageVoucher();
    s.title = QStringLiteral("Bon de Caisse - A6");
    s.paper = VoucherPaper::Small;
    s.right = 4;
    s.bandWidth = 427;
    s.desigFromArticle = true;
    s.hasPricesTTC = false;
    s.hasIdChauf = false;
    s.vertRulesObey = false;
    s.phone = false;
    s.summary = VoucherSummary::Small;
    s.driverLine = false;
    s.valuePt = 8;
    s.desigFamily = QStringLiteral("Verdana");
    s.desigPt = 8;
    s.titleH = 119;
    s.no = {4, 20, 4, 20};
    s.desig = {30, 168, 30, 168};
    s.packCol = {202, 45, 202, 45};
    s.qty = {251, 50, 251, 50};
    s.pu = {305, 50, 305, 50};
    s.total = {359, 64, 359, 64};
    // The columns must fit between these rules: the designation ends at 30 + 168 = 198, before
    // 200, and the total at 359 + 64 = 423, before 425.
    s.detailRules = {1, 26, 200, 250, 304, 358, 425};
    s.headerRules = {26, 200, 250, 304, 358};
    // This and qtyRuleX repeat values from both rule lists, so they must change together.
    s.packRuleX = 200;
    s.qtyRuleX = 250;
    // without packs the designation widens to the rule in front of the unit price
    s.moves = {true, 30, 79, 134, 0, 77, 130, 29, 84, 304 - 84, 80};
    s.pos1PackOffDesigW = 250 - 30; // up to the rule in front of the quantity
    s.company = {3, 0, 420, 18};
    s.customer = {220, 31, 205, 49};
    s.avoir = {314, 3};
    s.dateValX = 55;
    s.payValX = 79;
    s.dateY = 43;
    return s;
}

TfrmRptFact2A6::TfrmRptFact2A6(QObject* owner) : TVoucherBase(Layout(), owner) {}
