// The run-time grid printout over a window's grid.
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "printing/UPreview.h"
#include "printing/URptDyn_List.h"
#include "support/DossierDb.h"
#include "support/TestEnv.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"
#include "support/PdfFiles.h"

using namespace report;

namespace {
// A table view over the sample articles. The model is declared before the view, so it is destroyed
// after it and the view does not outlive its data.
struct Grid {
    QStandardItemModel model;
    QTableView view;
    explicit Grid(int rows) {
        FillArticles(model, rows);
        view.setModel(&model);
        // Equal widths of 100 make the expected positions easy to work out: with gaps of 10,
        // columns start 110 units apart.
        for (int c = 0; c < 4; ++c) view.setColumnWidth(c, 100);
    }
};
} // namespace

TEST(GridPrint, VisibleColumnsInDisplayOrderWithoutGaps) {
    // Columns are hidden by their index in the model, while moveSection takes visual positions, so
    // hiding and moving do not disturb each other.
    Grid g(5);
    g.view.setColumnHidden(1, true); // DESIG
    g.view.horizontalHeader()->moveSection(3, 0); // PRIX first
    TfrmRptDyn_List frm;
    frm.Grid = &g.view;
    frm.lTitle = QStringLiteral("Liste des articles");
    frm.lPeriode = QStringLiteral("Du 01/01/2024 au 31/01/2024");
    WC().CompanyStatut = QStringLiteral("SARL TEST");
    ReportPages pages = frm.Pages();
    // Asserted before the first page is indexed.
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
    // A hidden column must lose both its caption and its values.
    EXPECT_FALSE(p.findText(QStringLiteral("DESIG")));
    EXPECT_FALSE(p.findText(QStringLiteral("Article 1")));
    // The first column starts 12 units after the left margin and each next one 100 + 10 further:
    // 12, 122, 232. The hidden DESIG leaves no hole between CODE and FAM.
    EXPECT_NEAR(prix->rect.left(), left + 12, 0.01);
    EXPECT_NEAR(code->rect.left(), left + 122, 0.01);
    EXPECT_NEAR(fam->rect.left(), left + 232, 0.01);
    // A value sits under its caption, at the same left edge.
    EXPECT_NEAR(p.findText(QStringLiteral("A003"))->rect.left(), left + 122, 0.01);
    EXPECT_EQ(p.findText(QStringLiteral("CODE"))->font.bold(), true);
    EXPECT_FALSE(pages.setup.landscape);
    EXPECT_TRUE(p.findText(QStringLiteral("Nardex ") + WC().AppVersion));
    EXPECT_EQ(frm.ColumnCount(), 3);
}

// Every visible column prints within the page: portrait while the columns,
// their gaps and the start fit its band, landscape beyond, and narrower
// columns in smaller type when even the landscape band is too narrow.
TEST(GridPrint, EveryVisibleColumnFitsThePage) {
    struct Case {
        const char* what;
        int columns, width;
        bool landscape, smaller;
    } cases[] = {
        {"within the band: 12 + 4 x 173 + 3 gaps of 10 = 734", 4, 173, false, false},
        {"past the band by its gaps: 12 + 4 x 175 + 30 = 742", 4, 175, true, false},
        {"ten narrow columns whose gaps pass the portrait band", 10, 70, true, false},
        {"the article list's eighteen columns", 18, 100, true, true},
    };
    // At 96 units per inch a portrait A4 page is 793.7 units wide; less margins of 10 and 5 mm the
    // band is about 737. So 734 fits and 742 does not. The landscape band is about 1065.8: ten
    // columns of 70 need 802 and fit, eighteen of 100 need 1982 and must shrink.
    for (const Case& c : cases) {
        QStandardItemModel model(3, c.columns);
        // Captions and values carry the column number, so each can be found on the page by its
        // text alone.
        for (int col = 0; col < c.columns; ++col) {
            model.setHorizontalHeaderItem(col, new QStandardItem(QStringLiteral("COL%1").arg(col + 1)));
            for (int r = 0; r < 3; ++r) model.setItem(r, col, new QStandardItem(QStringLiteral("v%1").arg(col + 1)));
        }
        QTableView view;
        view.setModel(&model);
        for (int col = 0; col < c.columns; ++col) view.setColumnWidth(col, c.width);
        TfrmRptDyn_List frm;
        frm.Grid = &view;
        frm.lTitle = QStringLiteral("Large");
        ReportPages pages = frm.Pages();
        EXPECT_EQ(pages.setup.landscape, c.landscape) << c.what;
        const Page& p = pages.pages[0];
        EXPECT_NEAR(p.size.width(), MmToUnits(c.landscape ? 297 : 210), 0.01) << c.what;
        // The hundredth added absorbs floating-point error in the sums of widths.
        const double rightEdge = p.size.width() - MmToUnits(5) + 0.01; // the right margin
        for (int col = 0; col < c.columns; ++col) {
            const Item* title = p.findText(QStringLiteral("COL%1").arg(col + 1));
            const Item* value = p.findText(QStringLiteral("v%1").arg(col + 1));
            ASSERT_TRUE(title && value) << c.what << " column " << col + 1;
            EXPECT_LE(title->rect.right(), rightEdge) << c.what << " column " << col + 1;
            EXPECT_LE(value->rect.right(), rightEdge) << c.what << " column " << col + 1;
            if (col > 0) {
                // Compares with the right edge of the caption before it: columns may shrink but
                // must not touch or overlap.
                EXPECT_GT(title->rect.left(), p.findText(QStringLiteral("COL%1").arg(col))->rect.right())
                    << c.what << " column " << col + 1;
            }
        }
        const double points = p.findText(QStringLiteral("COL1"))->font.pointSizeF();
        if (c.smaller) {
            // Type may shrink below the usual 8 points but no further than 5.
            EXPECT_LT(points, 8) << c.what;
            EXPECT_GE(points, 5) << c.what;
        } else {
            EXPECT_EQ(points, 8) << c.what;
        }
    }
}

TEST(GridPrint, ASecondGenerationAddsNoColumnsAndNoSummaryWithoutHeight) {
    // Seventy rows are enough to need a second page, where the captions must be repeated.
    Grid g(70);
    TfrmRptDyn_List frm;
    frm.Grid = &g.view;
    frm.lTitle = QStringLiteral("Liste");
    ReportPages a = frm.Pages();
    ReportPages b = frm.Pages();
    EXPECT_EQ(a.allTexts(), b.allTexts());
    EXPECT_EQ(frm.ColumnCount(), 4);
    // If Pages() added its columns again on each call, the second result would hold two captions
    // named QRLabel0 on the page.
    EXPECT_EQ(b.pages[0].allNamed(QStringLiteral("QRLabel0")).size(), 1u);
    EXPECT_FALSE(b.pages.back().findText(QStringLiteral("Ancien solde")));
    EXPECT_GE(a.count(), 2);
    EXPECT_TRUE(b.pages[1].findText(QStringLiteral("CODE"))); // captions on every page

    // The summary band appears once it is given a height; the old balance is then printed on the
    // last page.
    frm.SummaryHeight = 56;
    frm.dbOldSld = QStringLiteral("1 000.00");
    ReportPages s = frm.Pages();
    EXPECT_TRUE(s.pages.back().findText(QStringLiteral("Ancien solde")));
    EXPECT_TRUE(s.pages.back().findText(QStringLiteral("1 000.00")));
}

TEST(GridPrint, PrintGridPreviewsTheGrid) {
    Grid g(3);
    QStringList texts;
    // The responder stands in for the user at modal dialogs. It has the preview generate its
    // pages, copies their texts while the dialog still exists, and answers Rejected to close it.
    SetModalResponder([&](QDialog* d) {
        if (auto* frm = qobject_cast<TfrmPreview*>(d)) {
            frm->Generate();
            texts = frm->Pages().allTexts();
            EXPECT_EQ(frm->windowTitle(), QStringLiteral("Liste des clients - 1 page"));
        }
        return int(QDialog::Rejected);
    });
    PrintGrid(&g.view, QStringLiteral("Liste des clients"));
    // The responder captures texts by reference, so it must be removed before this function
    // returns.
    SetModalResponder(nullptr);
    // Also proves that the preview was opened: without it the list would still be empty.
    EXPECT_TRUE(texts.contains(QStringLiteral("A002")));
}

class GridPrintDb : public DossierDbTest {};

TEST_F(GridPrintDb, DataGridColumnsKeepTheirTitlesAlignmentFontsAndColours) {
    conn().ExecuteImmediate(
        QStringLiteral("INSERT INTO FART (ID_ART, DESIG, P_VENTE) VALUES (9001, 'Huile 5L', 650.5)"));
    conn().ExecuteImmediate(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, P_VENTE) VALUES (9002, 'Sucre 1kg', 95)"));
    conn().Commit();
    TDBGrid grid;
    // The model is a child of the grid, a local of the test body, so it goes away before the
    // fixture is torn down.
    auto* model = new UQueryModel(conn(),
                                  QStringLiteral("SELECT ID_ART, DESIG, P_VENTE FROM FART WHERE ID_ART >= 9001 "
                                                 "ORDER BY ID_ART"),
                                  &grid);
    model->open();
    grid.setModel(model);
    // Column settings go by index, and the printed items carry the same index: QRLabel1 is the
    // caption, QRDBText1 the values and QRDBColor2 the coloured background of column 2.
    SetGridColumnTitle(&grid, 1, QStringLiteral("  Désignation "));
    SetGridColumnAlignment(&grid, 2, Qt::AlignRight | Qt::AlignVCenter);
    QFont big(QStringLiteral("Arial"));
    big.setPointSize(11);
    big.setBold(true);
    SetGridColumnFont(&grid, 1, big);
    SetGridColumnColor(&grid, 2, QColor(255, 255, 200));
    TfrmRptDyn_List frm;
    frm.Grid = &grid;
    frm.lTitle = QStringLiteral("Articles");
    // Copied, since Pages() returns a temporary; the item pointers below point into this copy.
    const Page p = frm.Pages().pages[0];
    EXPECT_TRUE(p.findText(QStringLiteral("Désignation"))); // trimmed
    auto desig = p.allNamed(QStringLiteral("QRDBText1"));
    ASSERT_EQ(desig.size(), 2u);
    EXPECT_EQ(desig[0]->text, QStringLiteral("Huile 5L"));
    // The grid asks for Arial, and the page is laid out with Liberation Sans, whose letter widths
    // are the same.
    EXPECT_EQ(desig[0]->font.family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(desig[0]->font.pointSizeF(), 11);
    EXPECT_TRUE(desig[0]->font.bold());
    const Item* price = p.findNamed(QStringLiteral("QRDBText2"));
    ASSERT_TRUE(price);
    EXPECT_TRUE(price->align & Qt::AlignRight);
    // The alignment set on a column applies to its caption as well as its values.
    EXPECT_TRUE(p.findNamed(QStringLiteral("QRLabel2"))->align & Qt::AlignRight);
    ASSERT_TRUE(p.findNamed(QStringLiteral("QRDBColor2")));
    EXPECT_EQ(p.findNamed(QStringLiteral("QRDBColor2"))->fill, QColor(255, 255, 200));
    // the tallest font sets the row: 11 points = 14.67 units + 10
    auto codes = p.allNamed(QStringLiteral("QRDBText0"));
    // Measured on column 0, whose own font was left alone: its rows are still 14.67 + 10 = 24.67
    // units apart.
    EXPECT_NEAR(codes[1]->rect.top() - codes[0]->rect.top(), 11 * 96.0 / 72 + 10, 0.01);
}
