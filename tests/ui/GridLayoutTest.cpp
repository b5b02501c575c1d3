// Per-user grid column layouts (T_GRID), the column chooser and the appearance
// dialog.
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QHeaderView>
#include <QListWidget>
#include <QSet>
#include <QSpinBox>
#include <QThread>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "fb/Script.h"
#include "ui/GridLayouts.h"
#include "ui/TextColumn.h"
#include "ui/Modal.h"
#include "ui/UConfig_Fact_Grid.h"
#include "ui/UDBGrid.h"
#include "ui/UGet_Fields.h"
#include "ui/UQueryModel.h"
#include "support/DossierDb.h"
#include "support/TestEnv.h"

namespace {

// A grid of articles as a window would build it, with its own model.
struct ArticleGrid {
    // The order matters: the object name is what the layout rows are keyed on (grdArt is stored as
    // GRDART), and the model is attached before open() so the grid receives the query's columns.
    // The five fields get logical indexes 0 to 4 in SELECT order, which the expected NUM values
    // below rely on.
    explicit ArticleGrid(fb::Connection& c)
        : model(c, QStringLiteral("SELECT ID_ART, CODE_B, DESIG, P_VENTE, QT_ST FROM FART ORDER BY ID_ART")) {
        grid.setObjectName(QStringLiteral("grdArt"));
        grid.setModel(&model);
        model.open();
    }
    QStringList shown() const { return grid.visibleFieldNames(); }
    // Gives the logical index, which stays the same when the user drags the column elsewhere.
    int col(const char* field) const { return grid.columnOfField(QLatin1String(field)); }
    // Gives the place on screen, counting hidden columns too. With CODE_B hidden, DESIG is still
    // at 2, not at 1.
    int pos(const char* field) const { return grid.horizontalHeader()->visualIndex(col(field)); }

    // Declared before the grid so that it is destroyed after it: the view never outlives the model
    // it shows.
    UQueryModel model;
    TDBGrid grid;
};

// Gives each test its own connection to the test database and one article to list. The helpers
// read T_GRID with plain SQL, so what a save wrote is checked without going through the layout
// code that wrote it.
class GridLayoutTest : public DossierDbTest {
protected:
    void SetUp() override {
        // The base goes first: the next line takes the path from the db it provides.
        DossierDbTest::SetUp();
        conn.Open(db->path(), WC().DbUser, WC().DbPassword);
        fb::Query q(
            conn, QStringLiteral("INSERT INTO FART (ID_ART, CODE_B, DESIG, P_VENTE) VALUES (1, '613', 'Huile', 250)"));
        q.ExecSQL();
    }
    void TearDown() override {
        // Closed before the base tears down, while the database it is attached to is still there.
        conn.Close();
        DossierDbTest::TearDown();
    }
    // The layouts of one user on the test's connection.
    GridLayoutStore as(const QString& user) { return GridLayoutStore{&conn, user, {}}; }
    // Reads the first field of the first row without testing Eof, so it suits queries that always
    // give a row, such as SELECT COUNT(*).
    qint64 scalarOf(const QString& sql) {
        fb::Query q(conn, sql);
        q.Open();
        return q.FieldByIndex(0).AsInteger();
    }
    // Each row comes back as six strings, which the tests address by position: 0 place, 1 field, 2
    // title, 3 width, 4 alignment, 5 font style. The user is compared as given, so callers pass
    // the upper-case name under which layouts are stored, and the grid is fixed to GRDART, the
    // name of ArticleGrid.
    std::vector<QStringList> rowsOf(const QString& user) {
        std::vector<QStringList> rows;
        fb::Query q(conn,
                    QStringLiteral("SELECT NUM, FLD_NAME, FLD_TITLE, FLD_WIDTH, FLD_ALIGN, FLD_FONT_STYLE FROM T_GRID "
                                   "WHERE USER_NAME = :U AND GRID_NAME = 'GRDART' ORDER BY NUM"));
        q.ParamByName(QStringLiteral("U")).AsString(user);
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList r;
            for (int i = 0; i < q.FieldCount(); ++i) r << q.FieldByIndex(i).AsString();
            rows.push_back(r);
        }
        return rows;
    }
    fb::Connection conn;
};

// Two users store different layouts for the same grid name, then fresh grids load them back. The
// user's name is written in several cases on purpose (alice, Alice, ALICE): all must lead to the
// same layout.
TEST_F(GridLayoutTest, LayoutsAreSavedAndRestoredPerUser) {
    {
        ArticleGrid a(conn);
        // Alice hides the second and fifth columns and dresses the designation.
        a.grid.setColumnHidden(a.col("CODE_B"), true);
        a.grid.setColumnHidden(a.col("QT_ST"), true);
        a.grid.setColumnWidth(a.col("DESIG"), 260);
        a.grid.setColumnTitle(a.col("DESIG"), QStringLiteral("Désignation"));
        QFont f = a.grid.font();
        f.setBold(true);
        f.setUnderline(true);
        SetGridColumnFont(&a.grid, a.col("DESIG"), f);
        SetGridColumnColor(&a.grid, a.col("DESIG"), QColor(255, 255, 0));
        SetGridColumnAlignment(&a.grid, a.col("P_VENTE"), Qt::AlignHCenter);
        SaveGridLayout(as(QStringLiteral("alice")), &a.grid);

        // Bob shows the price before the designation, and nothing else.
        ArticleGrid b(conn);
        for (const char* f : {"ID_ART", "CODE_B", "QT_ST"}) b.grid.setColumnHidden(b.col(f), true);
        // moveSection() takes visual positions, hence pos() and not col(). The order becomes
        // P_VENTE, ID_ART, CODE_B, DESIG, QT_ST; with three of them hidden, Bob sees the price,
        // then the designation.
        b.grid.horizontalHeader()->moveSection(b.pos("P_VENTE"), 0);
        SaveGridLayout(as(QStringLiteral("BOB")), &b.grid);
    }
    const auto alice = rowsOf(QStringLiteral("ALICE"));
    // Hidden columns are not stored: five columns less CODE_B and QT_ST leave three rows.
    ASSERT_EQ(alice.size(), 3u);
    EXPECT_EQ(alice[0].mid(0, 2), (QStringList{"0", "ID_ART"}));
    // NUM is the place on screen with hidden columns counted, so DESIG keeps 2 although CODE_B at
    // 1 has no row. In the style text, bold with underline gives 1010; italic alone gives 0100, as
    // the appearance test shows.
    EXPECT_EQ(alice[1], (QStringList{"2", "DESIG", "Désignation", "260", "0", "1010"}));
    EXPECT_EQ(alice[2].mid(0, 2), (QStringList{"3", "P_VENTE"}));
    // Alignment is stored as a number: 0 is the plain default here, 1 centred, 2 right.
    EXPECT_EQ(alice[2][4], QStringLiteral("1"));
    EXPECT_EQ(rowsOf(QStringLiteral("BOB")).size(), 2u);

    // New grids, so that nothing seen below can be left over from the ones that were saved.
    ArticleGrid a(conn), b(conn), c(conn);
    EXPECT_TRUE(GridLayoutExists(as(QStringLiteral("Alice")), &a.grid));
    EXPECT_FALSE(GridLayoutExists(as(QStringLiteral("CAROL")), &c.grid));
    const GridFieldList aliceFields = LoadGridLayout(as(QStringLiteral("alice")), &a.grid);
    EXPECT_EQ(a.shown(), (QStringList{"ID_ART", "DESIG", "P_VENTE"}));
    EXPECT_EQ(aliceFields.names, (QStringList{"ID_ART", "DESIG", "P_VENTE"}));
    EXPECT_EQ(aliceFields.titles[1], QStringLiteral("Désignation"));
    EXPECT_EQ(a.pos("ID_ART"), 0);
    // The gap in the stored places is kept on loading: the hidden CODE_B still sits at 1, between
    // ID_ART and DESIG.
    EXPECT_EQ(a.pos("DESIG"), 2);
    EXPECT_EQ(a.pos("P_VENTE"), 3);
    // The designation's own width; on screen it also fills the grid's free room.
    EXPECT_EQ(GridColumnStoredWidth(&a.grid, a.col("DESIG")), 260);
    EXPECT_GE(a.grid.columnWidth(a.col("DESIG")), 260);
    EXPECT_EQ(a.grid.columnTitle(a.col("DESIG")), QStringLiteral("Désignation"));
    const QFont f = GridColumnFont(&a.grid, a.col("DESIG"));
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.underline());
    EXPECT_FALSE(f.italic());
    EXPECT_EQ(GridColumnColor(&a.grid, a.col("DESIG")), QColor(255, 255, 0));
    EXPECT_EQ(GridColumnAlignment(&a.grid, a.col("P_VENTE")), Qt::AlignHCenter);
    // The colour must also come out of the model's background role, since that is where the view
    // asks for it when it paints a cell.
    EXPECT_EQ(a.model.data(a.model.index(0, a.col("DESIG")), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));

    LoadGridLayout(as(QStringLiteral("BOB")), &b.grid);
    EXPECT_EQ(b.shown(), (QStringList{"P_VENTE", "DESIG"}));

    // Without a layout the grid keeps its own columns.
    EXPECT_TRUE(LoadGridLayout(as(QStringLiteral("CAROL")), &c.grid).isEmpty());
    EXPECT_EQ(c.shown().size(), 5);
}

TEST_F(GridLayoutTest, AStoredFieldTheGridNoLongerHasIsLeftOut) {
    // OLD_FIELD is not in the grid's query. It stands for a field that a stored layout still names
    // after the query has dropped it.
    const GridFieldList chosen{QStringList{"DESIG", "OLD_FIELD", "P_VENTE"},
                               QStringList{"Désignation", "Ancien", "Prix"}};
    {
        ArticleGrid a(conn);
        a.grid.setColumnWidth(a.col("DESIG"), 180);
        EXPECT_TRUE(SaveChosenColumns(as(QStringLiteral("ALICE")), &a.grid, chosen));
    }
    const auto rows = rowsOf(QStringLiteral("ALICE"));
    ASSERT_EQ(rows.size(), 3u);
    // For a chosen list, NUM is the place in the list and the title comes from the list, while the
    // width is taken from the grid's column: DESIG is third in the grid but stored at 0, with its
    // 180 pixels.
    EXPECT_EQ(rows[0], (QStringList{"0", "DESIG", "Désignation", "180", "0", "0000"}));
    // With no column to take a width from, the field is still stored, 40 wide and with plain
    // alignment and style.
    EXPECT_EQ(rows[1], (QStringList{"1", "OLD_FIELD", "Ancien", "40", "0", "0000"}));
    EXPECT_EQ(rows[2][4], QStringLiteral("2")); // a price column is right-aligned

    ArticleGrid a(conn);
    LoadGridLayout(as(QStringLiteral("ALICE")), &a.grid);
    // Loading skips the row that matches no column and goes on with the next one, so the price at
    // NUM 2 still follows the designation.
    EXPECT_EQ(a.shown(), (QStringList{"DESIG", "P_VENTE"}));
    EXPECT_EQ(a.grid.columnTitle(a.col("P_VENTE")), QStringLiteral("Prix"));

    // "Restaurer la grille": every column back, 100 pixels wide.
    ResetGridColumns(&a.grid);
    EXPECT_EQ(a.shown().size(), 5);
    EXPECT_EQ(a.grid.columnWidth(a.col("CODE_B")), 100);

    // An empty chosen list writes nothing.
    EXPECT_TRUE(SaveChosenColumns(as(QStringLiteral("ALICE")), &a.grid, GridFieldList()));
    // The call answers true, yet the three rows from before are still there: an empty choice does
    // not clear the layout.
    EXPECT_EQ(rowsOf(QStringLiteral("ALICE")).size(), 3u);
}

// A grid has columns only once its query was described: a window whose query
// failed to open, or never opened, must not wipe the user's layout on closing.
TEST_F(GridLayoutTest, AGridWithoutColumnsKeepsTheStoredLayout) {
    const QString sql = QStringLiteral("SELECT ID_ART, CODE_B, DESIG, P_VENTE, QT_ST FROM FART ORDER BY ID_ART");
    {
        ArticleGrid a(conn);
        a.grid.setColumnHidden(a.col("CODE_B"), true);
        a.grid.setColumnWidth(a.col("DESIG"), 260);
        SaveGridLayout(as(QStringLiteral("ALICE")), &a.grid);
    }
    ASSERT_EQ(rowsOf(QStringLiteral("ALICE")).size(), 4u);
    {
        UQueryModel failed(conn, QStringLiteral("SELECT NO_SUCH_FIELD FROM FART"));
        TDBGrid grid;
        grid.setObjectName(QStringLiteral("grdArt"));
        grid.setModel(&failed);
        // The query cannot be prepared because its field does not exist, so the model never gets
        // columns. The grid has the same name as the stored layout, which is what puts that layout
        // at risk in the two saves below.
        EXPECT_THROW(failed.open(), fb::Error);
        LoadGridLayout(as(QStringLiteral("ALICE")), &grid);
        EXPECT_EQ(GridColumnCount(&grid), 0);
        SaveGridLayout(as(QStringLiteral("ALICE")), &grid);
        // The list is not empty here, so it is the grid's lack of columns that must stop this
        // write, not the empty-list rule.
        SaveChosenColumns(as(QStringLiteral("ALICE")), &grid, GridFieldList{{"DESIG"}, {"Désignation"}});
    }
    {
        UQueryModel never(conn, sql);
        TDBGrid grid;
        grid.setObjectName(QStringLiteral("grdArt"));
        grid.setModel(&never);
        // Saved without any load before it: a load would describe the query and give the grid its
        // columns, as the end of this test shows.
        SaveGridLayout(as(QStringLiteral("ALICE")), &grid);
    }
    const auto rows = rowsOf(QStringLiteral("ALICE"));
    ASSERT_EQ(rows.size(), 4u);
    // Row 1 is DESIG because CODE_B was hidden when the layout was saved; its width of 260 shows
    // that the original rows are still in place.
    EXPECT_EQ(rows[1].mid(1, 1), QStringList{"DESIG"});
    EXPECT_EQ(rows[1][3], QStringLiteral("260"));

    // Loaded before the first open, the layout describes the query's columns and
    // stays through the open.
    UQueryModel model(conn, sql);
    TDBGrid grid;
    grid.setObjectName(QStringLiteral("grdArt"));
    grid.setModel(&model);
    LoadGridLayout(as(QStringLiteral("ALICE")), &grid);
    EXPECT_FALSE(model.isOpen());
    EXPECT_EQ(grid.visibleFieldNames(), (QStringList{"ID_ART", "DESIG", "P_VENTE", "QT_ST"}));
    model.open();
    EXPECT_EQ(model.rowCount(), 1);
    // Checked again after open(): receiving the rows must not bring the hidden CODE_B back.
    EXPECT_EQ(grid.visibleFieldNames(), (QStringList{"ID_ART", "DESIG", "P_VENTE", "QT_ST"}));
    EXPECT_EQ(GridColumnStoredWidth(&grid, grid.columnOfField(QStringLiteral("DESIG"))), 260);
}

// A hidden column has no width on screen; chosen again it is stored with a
// width it can be seen at.
TEST_F(GridLayoutTest, AHiddenColumnChosenAgainIsNeverStoredZeroWide) {
    ArticleGrid a(conn);
    a.grid.setColumnWidth(a.col("CODE_B"), 150);
    a.grid.setColumnHidden(a.col("CODE_B"), true);
    // Qt reports 0 for a hidden section whatever width it had before. Storing that figure would
    // give a column that is chosen but cannot be seen.
    ASSERT_EQ(a.grid.columnWidth(a.col("CODE_B")), 0);
    // The expected width is the header's default, not the 150 set before the column was hidden.
    const QString defaultWidth = QString::number(a.grid.horizontalHeader()->defaultSectionSize());

    ModalScript modal;
    // The script runs while ShowModal() below has the dialog open, so it has to be pushed first.
    // Returning -1 leaves the result to the button that was clicked; the colour and font scripts
    // further down return a result of their own.
    modal.push([&](QDialog* d) {
        findControl<QListWidget>(d, "lstAvailable")->setCurrentRow(1); // CODE_B
        clickButton(d, "btnAdd");
        clickButton(d, "btnOk");
        return -1;
    });
    TfrmGet_Fields frm;
    frm.Grid = &a.grid;
    frm.Store = as(QStringLiteral("ALICE"));
    ASSERT_EQ(ShowModal(&frm), int(QDialog::Accepted));
    auto rows = rowsOf(QStringLiteral("ALICE"));
    ASSERT_EQ(rows.size(), 5u);
    // The added field goes to the end of the chosen list, hence row 4 after the four columns that
    // were shown.
    EXPECT_EQ(rows[4].mid(1, 1), QStringList{"CODE_B"});
    EXPECT_EQ(rows[4][3], defaultWidth);

    // The same rule without the dialog: a direct call must also replace the zero width by the
    // default.
    SaveChosenColumns(as(QStringLiteral("ALICE")), &a.grid,
                      GridFieldList{{"CODE_B", "DESIG"}, {"Code", "Désignation"}});
    rows = rowsOf(QStringLiteral("ALICE"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][3], defaultWidth);
    LoadGridLayout(as(QStringLiteral("ALICE")), &a.grid);
    EXPECT_GT(a.grid.columnWidth(a.col("CODE_B")), 0);
}

// A layout may name a field with its table ("FART.DESIG"): the column is found,
// and the appearance dialog works on it.
TEST_F(GridLayoutTest, ATableQualifiedFieldNameLeadsToItsColumn) {
    // Only the fields the test needs are set; price starts as a copy of desig, so whatever is not
    // overwritten is the same in both rows.
    GridLayoutRow desig;
    desig.num = 0;
    desig.fieldName = QStringLiteral("FART.DESIG");
    desig.title = QStringLiteral("Désignation");
    desig.width = 150;
    GridLayoutRow price = desig;
    price.num = 1;
    price.fieldName = QStringLiteral("P_VENTE");
    price.title = QStringLiteral("Prix");
    price.width = 90;
    // Written straight to the table code, since a save from a grid would not give a name with its
    // table in front.
    ReplaceGridLayout(conn, QStringLiteral("ALICE"), QStringLiteral("GRDART"), {desig, price});

    ArticleGrid a(conn);
    const GridFieldList fields = LoadGridLayout(as(QStringLiteral("ALICE")), &a.grid);
    EXPECT_EQ(a.shown(), (QStringList{"DESIG", "P_VENTE"}));
    // The loaded list gives the grid's own field names, without the table, so that the appearance
    // dialog can find the columns by them.
    EXPECT_EQ(fields.names, (QStringList{"DESIG", "P_VENTE"}));

    ModalScript modal;
    modal.push([&](QDialog* d) {
        EXPECT_EQ(findControl<QListWidget>(d, "lstColumns")->currentRow(), 0);
        // An enabled title box shows that the dialog found the column behind the first field of
        // the list.
        EXPECT_TRUE(findControl<QLineEdit>(d, "edTitle")->isEnabled());
        EXPECT_EQ(findControl<QLineEdit>(d, "edTitle")->text(), QStringLiteral("Désignation"));
        auto* width = findControl<QSpinBox>(d, "edWidth");
        EXPECT_EQ(width->value(), 150);
        width->setValue(210);
        // Escape closes the dialog but takes nothing back: the 210 typed just before is still
        // expected on the grid afterwards.
        QTest::keyClick(d, Qt::Key_Escape);
        return -1;
    });
    TfrmConfig_Fact_Grid frm;
    frm.Grid = &a.grid;
    frm.Fields = fields;
    ShowModal(&frm);
    EXPECT_EQ(GridColumnStoredWidth(&a.grid, a.col("DESIG")), 210);
}

// Takes the chooser through its buttons and the double click, with ALICE's layout as the result.
// The left list holds all five fields in query order; the right one starts with the four shown:
// ID_ART, DESIG, P_VENTE, QT_ST.
TEST_F(GridLayoutTest, ColumnChooserThroughShowModal) {
    ArticleGrid a(conn);
    a.grid.setColumnTitle(a.col("DESIG"), QStringLiteral("Désignation"));
    a.grid.setColumnHidden(a.col("CODE_B"), true);
    a.grid.setColumnWidth(a.col("DESIG"), 222);
    MsgBoxScript boxes;
    ModalScript modal;
    modal.push([&](QDialog* d) {
        auto* left = findControl<QListWidget>(d, "lstAvailable");
        auto* right = findControl<QListWidget>(d, "lstChosen");
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Configuration de la grille"));
        EXPECT_EQ(left->count(), 5);
        EXPECT_EQ(right->count(), 4); // the shown columns
        EXPECT_EQ(right->item(1)->text(), QStringLiteral("Désignation"));

        // A column already chosen: refused with its message, nothing added.
        left->setCurrentRow(2);
        // The button is off for a field already chosen, so the double click below is the way to
        // reach the message.
        EXPECT_FALSE(findControl<QPushButton>(d, "btnAdd")->isEnabled());
        // visualItemRect() is in viewport coordinates, which is why the mouse events go to the
        // viewport and not to the list itself.
        const QPoint at = left->visualItemRect(left->item(2)).center();
        QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(left->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("La colonne est déjà sélectionnée !")});
        EXPECT_EQ(right->count(), 4);

        // Add the bar code, move it to the top, take the stock away.
        left->setCurrentRow(1);
        clickButton(d, "btnAdd");
        EXPECT_EQ(right->count(), 5);
        EXPECT_EQ(left->currentRow(), 2); // the selection moved down
        // The new field is added at row 4 and becomes the current one, so four moves up bring it
        // to row 0. The order is then CODE_B, ID_ART, DESIG, P_VENTE, QT_ST, and row 4 is the
        // stock.
        for (int i = 0; i < 4; ++i) clickButton(d, "btnUp");
        EXPECT_EQ(right->item(0)->text(), QStringLiteral("CODE_B"));
        right->setCurrentRow(4);
        clickButton(d, "btnRemove");
        EXPECT_EQ(right->count(), 4);
        // Add all brings the stock back once, at the end.
        left->setCurrentRow(4);
        clickButton(d, "btnAddAll");
        // Four fields were chosen and one was missing: the count goes to 5, not 9, because those
        // already there are not added twice.
        EXPECT_EQ(right->count(), 5);
        right->setCurrentRow(4);
        clickButton(d, "btnRemove");
        clickButton(d, "btnOk");
        return -1;
    });
    TfrmGet_Fields frm;
    frm.OwnerForm = nullptr;
    frm.Grid = &a.grid;
    frm.Store = as(QStringLiteral("ALICE"));
    ASSERT_EQ(ShowModal(&frm), int(QDialog::Accepted));
    EXPECT_EQ(frm.Chosen.names, (QStringList{"CODE_B", "ID_ART", "DESIG", "P_VENTE"}));

    const auto rows = rowsOf(QStringLiteral("ALICE"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2], (QStringList{"2", "DESIG", "Désignation", "222", "0", "0000"}));
    LoadGridLayout(as(QStringLiteral("ALICE")), &a.grid);
    EXPECT_EQ(a.shown(), (QStringList{"CODE_B", "ID_ART", "DESIG", "P_VENTE"}));

    // Remove all leaves nothing to accept: OK is off.
    ModalScript again;
    again.push([&](QDialog* d) {
        clickButton(d, "btnRemoveAll");
        EXPECT_FALSE(findControl<QPushButton>(d, "btnOk")->isEnabled());
        EXPECT_FALSE(findControl<QPushButton>(d, "btnRemove")->isEnabled());
        clickButton(d, "btnCancel");
        return -1;
    });
    TfrmGet_Fields frm2;
    frm2.Grid = &a.grid;
    frm2.Store = as(QStringLiteral("ALICE"));
    EXPECT_EQ(ShowModal(&frm2), int(QDialog::Rejected));
    // Emptying the list and cancelling leaves the stored rows as they were.
    EXPECT_EQ(rowsOf(QStringLiteral("ALICE")).size(), 4u);
}

TEST_F(GridLayoutTest, AppearanceDialogChangesTheColumnsAtOnce) {
    ArticleGrid a(conn);
    // Stored and loaded first so that the grid shows just these two columns and the dialog
    // receives their list.
    SaveChosenColumns(as(QStringLiteral("ALICE")), &a.grid,
                      GridFieldList{{"DESIG", "P_VENTE"}, {"Désignation", "Prix"}});
    const GridFieldList fields = LoadGridLayout(as(QStringLiteral("ALICE")), &a.grid);
    const int gridPoints = a.grid.font().pointSize();

    ModalScript modal;
    // Three scripts, used in the order the dialogs open: the clicks on btnColor and btnFont inside
    // this one open the other two dialogs, which take the second and third script before this one
    // goes on.
    modal.push([&](QDialog* d) {
        auto* list = findControl<QListWidget>(d, "lstColumns");
        EXPECT_EQ(list->count(), 2);
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(findControl<QLineEdit>(d, "edTitle")->text(), QStringLiteral("Désignation"));
        list->setCurrentRow(1);
        typeInto(d, "edTitle", QStringLiteral("Prix TTC"));
        auto* width = findControl<QSpinBox>(d, "edWidth");
        EXPECT_EQ(width->maximum(), 30000);
        width->setValue(135);
        findControl<QComboBox>(d, "cmbAlign")->setCurrentIndex(1); // "Centré"
        clickButton(d, "btnColor");
        clickButton(d, "btnFont");
        QTest::keyClick(d, Qt::Key_Escape);
        return -1;
    });
    modal.push([](QDialog* d) { // the colour dialog
        static_cast<QColorDialog*>(d)->setCurrentColor(QColor(0, 128, 255));
        return int(QDialog::Accepted);
    });
    modal.push([&](QDialog* d) { // the font dialog
        QFont f = static_cast<QFontDialog*>(d)->currentFont();
        f.setPointSize(gridPoints + 6);
        f.setItalic(true);
        static_cast<QFontDialog*>(d)->setCurrentFont(f);
        return int(QDialog::Accepted);
    });
    TfrmConfig_Fact_Grid frm;
    frm.Grid = &a.grid;
    frm.Fields = fields;
    ShowModal(&frm);
    EXPECT_EQ(modal.shown, (QStringList{"frmConfig_Fact_Grid", "dlgColor", "dlgFont"}));

    const int price = a.col("P_VENTE");
    EXPECT_EQ(a.grid.columnTitle(price), QStringLiteral("Prix TTC"));
    // Set through the dialog's width box and already on the grid, with no OK or save in between.
    EXPECT_EQ(a.grid.columnWidth(price), 135);
    EXPECT_EQ(GridColumnAlignment(&a.grid, price), Qt::AlignHCenter);
    EXPECT_EQ(GridColumnColor(&a.grid, price), QColor(0, 128, 255));
    EXPECT_TRUE(GridColumnFont(&a.grid, price).italic());
    // The size goes to the whole grid, while the italic checked above belongs to the price column.
    EXPECT_EQ(a.grid.font().pointSize(), gridPoints + 6); // the grid's font grew
    // Nothing was written: the window saves its layout when it closes.
    EXPECT_EQ(rowsOf(QStringLiteral("ALICE"))[1][2], QStringLiteral("Prix"));
    SaveGridLayout(as(QStringLiteral("ALICE")), &a.grid);
    const auto rows = rowsOf(QStringLiteral("ALICE"));
    // The save picks up what the dialog left on the grid: centred is 1, and italic alone is 0100.
    EXPECT_EQ(rows[1], (QStringList{"1", "P_VENTE", "Prix TTC", "135", "1", "0100"}));
}

// A layout write the database refuses is reported to the caller, who shows it:
// the stored layout stays whole and nothing is shown from the data code. The
// column chooser shows the message and stays open.
TEST_F(GridLayoutTest, ARefusedWriteIsReportedAndKeepsTheStoredLayout) {
    {
        ArticleGrid a(conn);
        a.grid.setColumnHidden(a.col("CODE_B"), true);
        ASSERT_TRUE(SaveGridLayout(as(QStringLiteral("ALICE")), &a.grid));
    }
    ASSERT_EQ(rowsOf(QStringLiteral("ALICE")).size(), 4u);
    // The trigger refuses any row for QT_ST, so a write fails or passes depending on whether the
    // stock is shown. It is created after the first save, which stored such a row. SET TERM
    // changes the end mark so that the semicolons inside the trigger's body do not cut the
    // statement short.
    fb::Script(conn).Run(
        QStringLiteral("CREATE EXCEPTION E_GRID_REFUSED 'Grille refusée';\n"
                       "SET TERM ^ ;\n"
                       "CREATE TRIGGER TR_GRID_REFUSE FOR T_GRID ACTIVE BEFORE INSERT OR UPDATE AS BEGIN\n"
                       "  IF (NEW.FLD_NAME = 'QT_ST') THEN EXCEPTION E_GRID_REFUSED;\n"
                       "END^\n"
                       "SET TERM ; ^\n"
                       "COMMIT;\n"));

    MsgBoxScript boxes;
    ArticleGrid a(conn);
    QString error;
    EXPECT_FALSE(SaveGridLayout(as(QStringLiteral("ALICE")), &a.grid, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Grille refusée"))) << error.toStdString();
    EXPECT_FALSE(SaveChosenColumns(as(QStringLiteral("ALICE")), &a.grid,
                                   GridFieldList{{"DESIG", "QT_ST"}, {"Désignation", "Stock"}}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Grille refusée")));
    EXPECT_TRUE(boxes.calls.empty());
    // The failed writes must leave no transaction open on the connection, or their half-done work
    // could be committed by whatever runs next.
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(rowsOf(QStringLiteral("ALICE")).size(), 4u);

    // Through a caller's writing step: the step's own answer.
    int steps = 0;
    GridLayoutStore viaStep = as(QStringLiteral("ALICE"));
    // With a writeStep the caller runs the write and ends the transaction itself, hence the
    // Commit() here.
    viaStep.writeStep = [&](const std::function<void()>& step) {
        ++steps;
        step();
        conn.Commit();
        return true;
    };
    // With the stock hidden the trigger has nothing to refuse. Four rows are stored again, but not
    // the same four: CODE_B is now shown and takes the place of QT_ST.
    a.grid.setColumnHidden(a.col("QT_ST"), true);
    EXPECT_TRUE(SaveGridLayout(viaStep, &a.grid, &error));
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(rowsOf(QStringLiteral("ALICE")).size(), 4u);
    a.grid.setColumnHidden(a.col("QT_ST"), false);
    EXPECT_FALSE(SaveGridLayout(viaStep, &a.grid, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Grille refusée")));
    // The transaction of a refused step is the caller's to end, so the test undoes it before the
    // dialog uses the same connection.
    conn.Rollback();

    ModalScript modal;
    modal.push([&](QDialog* d) {
        // The refused write must not close the dialog; it takes the Cancel below to end it, which
        // is why the result is Rejected.
        clickButton(d, "btnOk"); // every shown column, the stock among them
        EXPECT_TRUE(d->isVisible());
        clickButton(d, "btnCancel");
        return -1;
    });
    TfrmGet_Fields frm;
    frm.Grid = &a.grid;
    frm.Store = as(QStringLiteral("ALICE"));
    EXPECT_EQ(ShowModal(&frm), int(QDialog::Rejected));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("Grille refusée")));
    EXPECT_EQ(rowsOf(QStringLiteral("ALICE")).size(), 4u);
}

// The same user on two workstations stores a grid's layout at the same moment
// (two editors opened and closed together): the second write waits for the
// first, meets its rows, and is run again instead of failing; the layout is
// stored once, as the last write left it.
TEST_F(GridLayoutTest, TwoWorkstationsOfOneUserStoreALayoutTogetherWithoutConflict) {
    // Builds rows whose width tells who wrote them: 50 for the layout stored beforehand, 70 for
    // the first workstation, 90 for the second.
    auto layout = [](int width, const QStringList& fields) {
        std::vector<GridLayoutRow> rows;
        for (int i = 0; i < fields.size(); ++i) {
            GridLayoutRow r;
            r.num = i;
            r.fieldName = fields[i];
            r.title = fields[i].toLower();
            r.width = width;
            rows.push_back(r);
        }
        return rows;
    };
    struct Case {
        const char* name;
        bool storedBefore;
    } cases[] = {{"a layout already stored", true}, {"no layout yet", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fb::Query(conn, QStringLiteral("DELETE FROM T_GRID")).ExecSQL();
        // Committed so that the second connection also sees the table empty.
        conn.Commit();
        if (c.storedBefore) {
            ASSERT_TRUE(StoreGridLayoutRows(as(QStringLiteral("ALICE")), QStringLiteral("GRDART"),
                                            layout(50, {"ID_ART", "CODE_B", "DESIG", "P_VENTE", "QT_ST"})));
        }
        std::unique_ptr<fb::Connection> other = db->openAnother();
        bool otherStored = false;
        QString otherError;
        // The first workstation's write is under way (its rows written, not
        // committed) when the second one writes.
        GridLayoutStore first = as(QStringLiteral("ALICE"));
        // Puts the second write in the middle of the first: step() writes the rows, the thread
        // then tries to store the same layout on its own connection, and Commit() comes only after
        // that. The second store names the user in lower case and has no writeStep, so it ends its
        // own transaction.
        first.writeStep = [&](const std::function<void()>& step) {
            step();
            std::thread second([&] {
                otherStored = StoreGridLayoutRows(GridLayoutStore{other.get(), QStringLiteral("alice"), {}},
                                                  QStringLiteral("GRDART"), layout(90, {"DESIG", "P_VENTE", "QT_ST"}),
                                                  &otherError);
            });
            // Leaves the other thread time to reach the uncommitted rows before they are released.
            QThread::msleep(600);
            conn.Commit();
            // Joined after the commit, since the second write may be waiting for it: joining first
            // would block both. The join also makes otherStored and otherError ready to be read by
            // this thread.
            second.join();
            return true;
        };
        QString error;
        EXPECT_TRUE(StoreGridLayoutRows(first, QStringLiteral("GRDART"),
                                        layout(70, {"CODE_B", "DESIG", "QT_ST", "ID_ART"}), &error))
            << error.toStdString();
        EXPECT_TRUE(otherStored) << otherError.toStdString();
        EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
        EXPECT_FALSE(other->InTransaction());
        other->Close();
        // Each place of the layout once: the last write's when the rows were
        // there to wait on; a fresh layout written twice at once still reads
        // as one layout.
        const std::vector<GridLayoutRow> stored =
            ReadGridLayout(conn, QStringLiteral("ALICE"), QStringLiteral("GRDART"));
        conn.Commit();
        QList<int> nums;
        for (const GridLayoutRow& r : stored) nums << r.num;
        // A set drops duplicates, so equal sizes mean that no place was read twice.
        EXPECT_EQ(QSet<int>(nums.begin(), nums.end()).size(), nums.size());
        if (c.storedBefore) {
            QStringList fields;
            for (const GridLayoutRow& r : stored) fields << r.fieldName + QLatin1Char('/') + QString::number(r.width);
            // The second write came last and replaced the whole layout: three fields at 90, with
            // nothing left of the four at 70.
            EXPECT_EQ(fields, (QStringList{"DESIG/90", "P_VENTE/90", "QT_ST/90"}));
        } else {
            // With no stored rows there is nothing for the second write to wait on, so which of
            // the two is read is left open: one has four fields and the other three. What must
            // hold is that no field is shown twice.
            EXPECT_GE(stored.size(), 3u);
            ArticleGrid a(conn);
            const GridFieldList shown = LoadGridLayout(as(QStringLiteral("ALICE")), &a.grid);
            EXPECT_EQ(QSet<QString>(shown.names.begin(), shown.names.end()).size(), shown.names.size())
                << shown.names.join(QLatin1Char(' ')).toStdString();
        }
    }
}

// A grid that keeps no layout (no name) still gets its choice: OK accepts and
// leaves the chosen fields to the caller, nothing is stored.
TEST_F(GridLayoutTest, TheChooserOfAGridWithoutLayoutReturnsTheChoiceOnly) {
    ArticleGrid a(conn);
    // The object name is the key of a layout; emptied, the grid has none to store under, even
    // though the chooser is given a store.
    a.grid.setObjectName(QString());
    ModalScript modal;
    modal.push([&](QDialog* d) {
        auto* right = findControl<QListWidget>(d, "lstChosen");
        right->setCurrentRow(0);
        clickButton(d, "btnRemove");
        clickButton(d, "btnOk");
        return -1;
    });
    TfrmGet_Fields frm;
    frm.Grid = &a.grid;
    frm.Store = as(QStringLiteral("ALICE"));
    ASSERT_EQ(ShowModal(&frm), int(QDialog::Accepted));
    EXPECT_EQ(frm.Chosen.names, (QStringList{"CODE_B", "DESIG", "P_VENTE", "QT_ST"}));
    // Counts the whole table, so a row stored under an empty or other grid name would be noticed
    // too.
    EXPECT_EQ(scalarOf(QStringLiteral("SELECT COUNT(*) FROM T_GRID")), 0);
}

} // namespace
