// The serial-number list: article lines, each followed by its serial numbers and
// a separator rule.
#include <gtest/gtest.h>
#include "printing/URptBon_Charge.h"
#include "test_bl_fixture.h"

using namespace report;

TEST_F(PapersDbTest, SerialListPrintsSerialsUnderTheirLineAndASeparatorAfterEach) {
    addInvoice(1, InvoiceHeader{},
               {Art("Moteur", "2"), TextLine("Texte"), Art("", "5", "20", 9002), SubTotal("Sous-total")});
    addSerial(1, 9001, QStringLiteral("SN-A1"));
    addSerial(1, 9001, QStringLiteral("SN-A2"));
    TfrmRptList_Serie frm;
    frm.IdFact = 1;
    const ReportPages pages = frm.Pages();
    const Page& p = pages.pages[0];
    EXPECT_EQ(AllNamed(pages, "dbNo"), (QStringList{"1", "2"}));
    // an empty line designation falls back to the article's
    EXPECT_EQ(AllNamed(pages, "dbDesig"), (QStringList{"Moteur", "Sucre 1kg"}));
    EXPECT_EQ(AllNamed(pages, "lNoSerie"), QStringList{QStringLiteral("SN-A1 - SN-A2 - ")});
    // both lines are followed by their rule, the second without serials too
    const auto rules = p.allNamed(QStringLiteral("ruleSeparator"));
    ASSERT_EQ(rules.size(), 2u);
    const auto rows = p.allNamed(QStringLiteral("dbNo"));
    EXPECT_LT(rows[0]->rect.top(), rules[0]->rect.top());
    EXPECT_LT(rules[0]->rect.top(), rows[1]->rect.top());
    EXPECT_LT(rows[1]->rect.top(), rules[1]->rect.top());
    EXPECT_EQ(TextOf(p, "vClient"), QStringLiteral("SARL CLIENT UN"));
    EXPECT_EQ(TextOf(p, "vNo"), QStringLiteral("000123/24"));
    EXPECT_FALSE(p.findText(QStringLiteral("Texte")));
}
