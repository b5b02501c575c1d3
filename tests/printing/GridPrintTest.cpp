// The run-time grid printout over a window's grid.
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "printing/UPreview.h"
#include "printing/URptDyn_List.h"
#include "support/TestEnv.h"
#include "PrintingTestUtil.h"

using namespace report;

namespace {
struct Grid {
    QStandardItemModel model;
    QTableView view;
    explicit Grid(int rows) {
        FillRows(model, rows);
        view.setModel(&model);
        for (int c = 0; c < 4; ++c) view.setColumnWidth(c, 100);
    }
};
} // namespace

TEST(GridPrint, VisibleColumnsInDisplayOrderWithoutGaps) {
    Grid g(5);
    g.view.setColumnHidden(1, true); // DESIG
    g.view.horizontalHeader()->moveSection(3, 0); // PRIX first
    TfrmRptDyn_List frm;
    frm.Grid = &g.view;
    frm.lTitle = QStringLiteral("Liste des articles");
    frm.lPeriode = QStringLiteral("Du 01/01/2024 au 31/01/2024");
    WC().CompanyStatut = QStringLiteral("SARL TEST");
    ReportPages pages = frm.Pages();
    ASSERT_EQ(pages.count(), 1);
    const Page& p = pages.pages[0];
    EXPECT_EQ(pages.title, QStringLiteral("Liste des articles"));
    EXPECT_TRUE(p.findText(QStringLiteral("SARL TEST")));
    EXPECT_TRUE(p.findText(QStringLiteral("Du 01/01/2024 au 31/01/2024")));
    const double left = MmToUnits(10);
    const Item* prix = p.findText(QStringLiteral("PRIX"));
    const Item* code = p.findText(QStringLiteral("CODE"));
    const Item* fam = p.findText(QStringLiteral("FAM"));
    ASSERT_TRUE(prix && code && fam);
    EXPECT_FALSE(p.findText(QStringLiteral("DESIG")));
    EXPECT_FALSE(p.findText(QStringLiteral("Article 1")));
    EXPECT_NEAR(prix->rect.left(), left + 12, 0.01);
    EXPECT_NEAR(code->rect.left(), left + 122, 0.01);
    EXPECT_NEAR(fam->rect.left(), left + 232, 0.01);
    EXPECT_NEAR(p.findText(QStringLiteral("A003"))->rect.left(), left + 122, 0.01);
    EXPECT_EQ(p.findText(QStringLiteral("CODE"))->font.bold(), true);
    EXPECT_FALSE(pages.setup.landscape);
    EXPECT_TRUE(p.findText(QStringLiteral("Nardex 6 - v. ") + WC().AppVersion));
    EXPECT_EQ(frm.ColumnCount(), 3);
}

TEST(GridPrint, TooWideTurnsLandscapeNotCountingTheGaps) {
    struct Case {
        int widths[4];
        bool landscape;
    } cases[] = {
        {{200, 200, 200, 137}, false}, // 737 exactly, with 12 + 3 x 10 of gaps beyond the band
        {{200, 200, 200, 138}, true},
        {{300, 0, 300, 300}, true},
    };
    for (const Case& c : cases) {
        Grid g(3);
        for (int i = 0; i < 4; ++i) g.view.setColumnWidth(i, c.widths[i]);
        if (c.widths[1] == 0) g.view.setColumnHidden(1, true);
        TfrmRptDyn_List frm;
        frm.Grid = &g.view;
        frm.lTitle = QStringLiteral("Large");
        ReportPages pages = frm.Pages();
        EXPECT_EQ(pages.setup.landscape, c.landscape) << c.widths[3];
        EXPECT_NEAR(pages.pages[0].size.width(), MmToUnits(c.landscape ? 297 : 210), 0.01);
    }
}

TEST(GridPrint, ASecondGenerationAddsNoColumnsAndNoSummaryWithoutHeight) {
    Grid g(70);
    TfrmRptDyn_List frm;
    frm.Grid = &g.view;
    frm.lTitle = QStringLiteral("Liste");
    ReportPages a = frm.Pages();
    ReportPages b = frm.Pages();
    EXPECT_EQ(a.allTexts(), b.allTexts());
    EXPECT_EQ(frm.ColumnCount(), 4);
    EXPECT_EQ(b.pages[0].allNamed(QStringLiteral("QRLabel0")).size(), 1u);
    EXPECT_FALSE(b.pages.back().findText(QStringLiteral("Ancien solde")));
    EXPECT_GE(a.count(), 2);
    EXPECT_TRUE(b.pages[1].findText(QStringLiteral("CODE"))); // captions on every page

    frm.SummaryHeight = 56;
    frm.dbOldSld = QStringLiteral("1 000.00");
    ReportPages s = frm.Pages();
    EXPECT_TRUE(s.pages.back().findText(QStringLiteral("Ancien solde")));
    EXPECT_TRUE(s.pages.back().findText(QStringLiteral("1 000.00")));
}

TEST(GridPrint, PrintGridPreviewsTheGrid) {
    Grid g(3);
    QStringList texts;
    SetModalResponder([&](QDialog* d) {
        if (auto* frm = qobject_cast<TfrmPreview*>(d)) {
            frm->Generate();
            texts = frm->Pages().allTexts();
            EXPECT_EQ(frm->windowTitle(), QStringLiteral("Liste des clients - 1 page"));
        }
        return int(QDialog::Rejected);
    });
    PrintGrid(&g.view, QStringLiteral("Liste des clients"));
    SetModalResponder(nullptr);
    EXPECT_TRUE(texts.contains(QStringLiteral("A002")));
}
