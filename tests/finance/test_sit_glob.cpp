// The global situation's window and its print.
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include "finance/FinanceTestUtil.h"
#include "finance/USit_Glob.h"
#include "report/PageModel.h"

using namespace fintest;

namespace {

class SitGlob : public FinanceTest {
protected:
    void SetUp() override {
        FinanceTest::SetUp();
        rows::Insert(conn(), QStringLiteral("FFAM"), {{"ID_FAM", 1}, {"LIBELLE", "OUTILS"}});
        exec("UPDATE FFAM SET ID_FAM = 1"); // numbered by its trigger
        rows::Article(conn(), 1, QStringLiteral("VIS"), {{"ID_FAM", 1}, {"P_HA", "2.50"}});
        rows::Insert(conn(), QStringLiteral("T_STK_INIT"), {{"ID_ART", 1}, {"QTE", "4"}, {"P_UNIT", "2.00"}});
        exec("UPDATE FCL SET OLDSOLDE = 10 WHERE ID_CLIENT = 7");
    }
    QStringList texts(const report::ReportPages& pages, const QString& name) {
        QStringList l;
        for (const report::Page& p : pages.pages)
            for (const report::Item* i : p.allNamed(name)) l << i->text;
        return l;
    }
};

} // namespace

TEST_F(SitGlob, BuildsTheTreeAndTheBoxesAndPrintsWithOrWithoutDetail) {
    TfrmSit_Glob w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Situation Globale"));
    EXPECT_FALSE(w.btnPrint->isEnabled());
    EXPECT_EQ(w.lCreance->text(), QStringLiteral("0.00"));
    {
        MsgBoxScript boxes;
        w.edDateSF->setText(QStringLiteral("31/02/2024"));
        w.Build();
        EXPECT_EQ(boxes.texts(), QStringList({"La date « 31/02/2024 » n'existe pas : corrigez le jour ou le mois !"}));
        EXPECT_EQ(w.myTV->topLevelItemCount(), 0);
    }
    w.edDateSF->setText(day(12, 31).toString(QStringLiteral("dd/MM/yyyy")));
    w.Build();
    ASSERT_EQ(w.myTV->topLevelItemCount(), 4);
    EXPECT_EQ(w.myTV->topLevelItem(0)->text(0), SituationRootText(QStringLiteral("S T O C K S"), Money(8)));
    EXPECT_TRUE(w.myTV->topLevelItem(0)->text(0).startsWith(QStringLiteral("S T O C K S      = ")));
    // 4 x 2.00 under its family; ALPHA's opening 10.00 under the receivables
    ASSERT_EQ(w.myTV->topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(w.myTV->topLevelItem(0)->child(0)->child(0)->text(0).startsWith(QStringLiteral("VIS")));
    EXPECT_EQ(w.lCreance->text(), QStringLiteral("18.00"));
    EXPECT_EQ(w.lDette->text(), QStringLiteral("0.00"));
    EXPECT_EQ(w.lEcart->text(), QStringLiteral("18.00"));
    EXPECT_TRUE(w.btnPrint->isEnabled());
    // NARDEX_TEST_SHOT_DIR keeps a picture of the window to look at
    if (qEnvironmentVariableIsSet("NARDEX_TEST_SHOT_DIR")) {
        w.resize(900, 600);
        w.grab().save(qEnvironmentVariable("NARDEX_TEST_SHOT_DIR") + QStringLiteral("/sit_glob.png"));
    }

    for (bool detail : {false, true}) {
        SCOPED_TRACE(detail);
        TfrmRptSit_Glob rpt(w.Lines(), w.edDateSF->text(), w.lCreance->text(), w.lDette->text(), w.lEcart->text());
        rpt.Detail = detail;
        const auto pages = rpt.Pages();
        const QStringList labels = texts(pages, QStringLiteral("lDesig"));
        // the roots, the groups, and the articles and parties with the detail
        EXPECT_EQ(labels.filter(QStringLiteral("VIS")).size(), detail ? 1 : 0);
        EXPECT_EQ(labels.first(), QStringLiteral("S T O C K S"));
        EXPECT_TRUE(labels.contains(QStringLiteral("    1 - OUTILS")));
        EXPECT_EQ(texts(pages, QStringLiteral("vSum0")), QStringList({"18.00"}));
        EXPECT_EQ(texts(pages, QStringLiteral("lSum2")), QStringList({"ECART"}));
        EXPECT_EQ(texts(pages, QStringLiteral("lDate")), QStringList({"Au " + w.edDateSF->text()}));
    }
}

// A year's figures run to billions: the boxes widen, the date beside them
// still shows whole at the window's own size.
TEST_F(SitGlob, DateStaysWholeBesideAYearsAmounts) {
    TfrmSit_Glob w;
    w.lCreance->setText(QStringLiteral("2 192 460 056.77"));
    w.lDette->setText(QStringLiteral("-17 116 186.50"));
    w.lEcart->setText(QStringLiteral("2 209 576 243.27"));
    w.show();
    w.layout()->activate();
    QApplication::processEvents();
    const QString date = w.edDateSF->text();
    EXPECT_GE(w.edDateSF->contentsRect().width() - 4, w.edDateSF->fontMetrics().horizontalAdvance(date))
        << "field " << w.edDateSF->width() << " px for " << qPrintable(date);
}

// The situation is proposed at the session's day, the one chosen at the login
// (a day of the year worked in), not at the workstation's clock.
TEST_F(SitGlob, ProposesTheSessionsDay) {
    WorkingContext& wc = WC();
    const int kept = wc.WorkstationDayOffset;
    wc.WorkstationDayOffset = int(QDate::currentDate().daysTo(day(12, 20)));
    TfrmSit_Glob w;
    wc.WorkstationDayOffset = kept;
    EXPECT_EQ(w.edDateSF->text(), day(12, 20).toString(QStringLiteral("dd/MM/yyyy")));
}
