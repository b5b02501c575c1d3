// The supplier list, catalogue report 6: printed from the catalogue's dispatch
// and from the supplier list window, the same listing either way.
#include <QPushButton>
#include <QTest>
#include "SalesListingFixture.h"
#include "masterdata/UListFour.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "reports/CatalogueCriteria.h"
#include "reports/ReportDispatch.h"
#include "reports/URptListFour.h"
#include "ui/UListFrame.h"

using namespace saleslisting;

namespace {

class ListFourTest : public SalesListingTest {
protected:
    void SetUp() override {
        SalesListingTest::SetUp();
        rows::Supplier(conn(), 31, QStringLiteral("ZETA IMPORT"), {{QStringLiteral("ADR"), QStringLiteral("BLIDA")}});
        rows::Supplier(conn(), 30, QStringLiteral("ALPHA GROS"),
                       {{QStringLiteral("ADR"), QStringLiteral("12 RUE DES ORANGERS, ALGER")}});
        // No address here, so three suppliers give only two entries in the address check.
        rows::Supplier(conn(), 7, QStringLiteral("MEDIA PLUS"));
    }
};

// Gives one fill per detail band, so the result shows the number of rows as well as their
// alternation.
QList<QColor> supplierRowShades(const report::ReportPages& p) {
    QList<QColor> l;
    for (const report::Item* i : itemsNamed(p, "bdDetail.color")) l << i->fill;
    return l;
}

TEST_F(ListFourTest, TheCataloguePrintsEverySupplierByNameOnShadedRows) {
    CatalogueCriteria c;
    c.reportNo = 6;
    c.reportCode = QStringLiteral("RPT_LIST_FOUR");
    c.exerciseYear = 2024;
    DispatchOutcome o = PrepareCatalogueReport(c);
    ASSERT_EQ(o.kind, DispatchOutcome::Ready) << o.message.toStdString();
    EXPECT_EQ(o.listingClass, QStringLiteral("TfrmRptListFour"));
    EXPECT_TRUE(o.refusedFields.isEmpty());
    // Stops the test here on a null listing, which the next step dereferences.
    ASSERT_TRUE(o.listing);
    const auto pages = RunListingHeadless(*o.listing);
    ASSERT_TRUE(pages.has_value());
    const report::ReportPages& p = *pages;
    ASSERT_EQ(p.count(), 1);
    EXPECT_EQ(printedFirst(p, "lStatut"), QStringLiteral("SARL NARDEX TEST"));
    EXPECT_EQ(printedFirst(p, "lTitle"), QStringLiteral("Listing des Fournisseurs"));
    EXPECT_EQ(printed(p, "lblID_FOUR") + printed(p, "lblNOM") + printed(p, "lblADR"),
              QStringList({"Code", "Nom/Raison sociale", "Adresse"}));
    EXPECT_EQ(printed(p, "dbID_FOUR"), QStringList({"30", "7", "31"}));
    EXPECT_EQ(printed(p, "dbNOM"), QStringList({"ALPHA GROS", "MEDIA PLUS", "ZETA IMPORT"}));
    EXPECT_EQ(printed(p, "dbADR"), QStringList({"12 RUE DES ORANGERS, ALGER", "BLIDA"}));
    const QColor white(Qt::white), grey = TfrmRptListFour::EvenRowColor();
    EXPECT_EQ(grey, QColor(0xE5, 0xE5, 0xE5));
    // Three rows show that the shade returns to white after one grey row.
    EXPECT_EQ(supplierRowShades(p), QList<QColor>({white, grey, white}));
    // a second output starts white again
    EXPECT_EQ(supplierRowShades(o.listing->Pages()), QList<QColor>({white, grey, white}));
    // the page footer: the date and time on the left, the page number centred
    const auto page = itemsNamed(p, "lPage");
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0]->text, QStringLiteral("Page : 1"));
    EXPECT_TRUE(page[0]->align & Qt::AlignHCenter);
    const double width = p.pages[0].size.width();
    // The centre may be off by up to 5 % of the page width.
    EXPECT_NEAR(page[0]->rect.center().x(), width / 2, width * 0.05);
    const auto printedAt = itemsNamed(p, "lPrinted");
    ASSERT_EQ(printedAt.size(), 1u);
    // Only the date prefix is compared, since the time changes from run to run.
    EXPECT_TRUE(printedAt[0]->text.startsWith(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
        << printedAt[0]->text.toStdString();
    EXPECT_LT(printedAt[0]->rect.left(), width * 0.2);
}

TEST_F(ListFourTest, TheSupplierListWindowPrintsTheSameListing) {
    QString ran;
    QStringList names;
    SetLayoutRunner([&](TRptLayout& layout, QWidget*) {
        ran = QString::fromLatin1(layout.metaObject()->className());
        names = printed(layout.Pages(), QStringLiteral("dbNOM"));
    });
    // The runner holds references to ran and names. Declared after them, this guard is destroyed
    // first, and it also clears the runner when an ASSERT returns early.
    struct Restore {
        ~Restore() { SetLayoutRunner(nullptr); }
    } restore;
    TfrmListFour list;
    list.show();
    QPushButton* print = list.List->button(list.mnPrint);
    ASSERT_TRUE(print);
    ASSERT_TRUE(print->isEnabled());
    // The click is delivered before this call returns, so the recorded values can be checked
    // straight away.
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_EQ(ran, QStringLiteral("TfrmRptListFour"));
    EXPECT_EQ(names, QStringList({"ALPHA GROS", "MEDIA PLUS", "ZETA IMPORT"}));
}

} // namespace
