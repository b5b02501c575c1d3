// The list frame and the user's grid layout: loaded on the first reading, kept
// through every later reading, stored when the window closes, and changed by the
// grid commands.
#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include "fb/Query.h"
#include "support/DossierDb.h"
#include "support/TestEnv.h"
#include "ui/GridLayouts.h"
#include "ui/UDBGrid.h"
#include "ui/UListFrame.h"

namespace {

// Runs a TListFrame inside a dialog on a four-row table made afresh for each test, and checks
// which columns its grid shows, with which titles and widths. A Window ties its frame to a user
// name through a GridLayoutStore on the test's connection, so two windows opened for the same user
// meet only through the rows of T_GRID. The tests call refresh() before they look at the grid or
// save its columns, since the first reading is what brings in the stored layout. From there,
// searches, sorts, reloads, closing and the grid commands act on the same frame, and the grid is
// read back through shown(), width() and title().
class ListFrameLayoutTest : public DossierDbTest {
protected:
    void SetUp() override {
        DossierDbTest::SetUp();
        conn().ExecuteImmediate(QStringLiteral(
            "CREATE TABLE T_LAYOUT_PROBE (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), CODE VARCHAR(10), "
            "PRICE INTEGER)"));
        // Firebird makes a new table usable by other statements only once its creation is
        // committed, so the inserts below need this commit first.
        conn().Commit();
        // Each row is derived from its id: row 3 is "Article 3", "C3", 300. That is why a search
        // for "article 3" finds exactly one row.
        for (int id = 1; id <= 4; ++id) {
            fb::Query q(conn(), QStringLiteral("INSERT INTO T_LAYOUT_PROBE VALUES (:ID, :NAME, :CODE, :PRICE)"));
            q.ParamByName(QStringLiteral("ID")).AsInteger(id);
            q.ParamByName(QStringLiteral("NAME")).AsString(QStringLiteral("Article %1").arg(id));
            q.ParamByName(QStringLiteral("CODE")).AsString(QStringLiteral("C%1").arg(id));
            q.ParamByName(QStringLiteral("PRICE")).AsInteger(100 * id);
            q.ExecSQL();
        }
        conn().Commit();
    }
    static TListFrame::Config config() {
        TListFrame::Config cfg;
        cfg.select = QStringLiteral("SELECT ID, NAME, CODE, PRICE FROM T_LAYOUT_PROBE");
        cfg.orderBy = QStringLiteral("ID");
        cfg.keyField = QStringLiteral("ID");
        // ID and PRICE are selected but not listed here: they start hidden, yet a stored layout,
        // the chooser or the default grid can still show them.
        cfg.columns = {{QStringLiteral("NAME"), QStringLiteral("Nom")},
                       {QStringLiteral("CODE"), QStringLiteral("Code")}};
        cfg.searchFields = {QStringLiteral("NAME")};
        cfg.gridName = QStringLiteral("grdProbe");
        return cfg;
    }
    GridLayoutStore store(const QString& user) { return GridLayoutStore{&conn(), user, {}}; }
    // A window holding a frame, as the list windows do.
    struct Window {
        // The lambda given to canWrite keeps a pointer to this Window, so a Window must stay where
        // it was built. It reads mayWrite at each call, which lets a test take the right away
        // after the frame is set up.
        Window(ListFrameLayoutTest& t, const QString& user) {
            dlg.resize(600, 300);
            auto* lay = new QVBoxLayout(&dlg);
            // The dialog is the frame's parent and deletes it, so the plain pointer in Window owns
            // nothing.
            frame = new TListFrame(&t.conn(), config(), &dlg);
            frame->gridStore = t.store(user);
            frame->canWrite = [this] { return mayWrite; };
            lay->addWidget(frame);
        }
        QStringList shown() const { return frame->grid()->visibleFieldNames(); }
        int width(const char* field) const {
            return frame->grid()->columnWidth(frame->grid()->columnOfField(QLatin1String(field)));
        }
        QString title(const char* field) const {
            return GridColumnTitle(frame->grid(), frame->grid()->columnOfField(QLatin1String(field)));
        }
        QDialog dlg;
        TListFrame* frame = nullptr;
        bool mayWrite = true;
    };
    // Counts the layout rows of one user for this grid. The name is compared in capitals although
    // the configuration says grdProbe. A stored layout takes one row per shown column, so NAME and
    // PRICE count as 2.
    qint64 storedRows(const QString& user) {
        fb::Query q(conn(),
                    QStringLiteral("SELECT COUNT(*) FROM T_GRID WHERE USER_NAME = :U AND GRID_NAME = 'GRDPROBE'"));
        q.ParamByName(QStringLiteral("U")).AsString(user);
        q.Open();
        return q.FieldByIndex(0).AsInteger();
    }
};

TEST_F(ListFrameLayoutTest, WithoutAStoredLayoutTheConfiguredColumnsShow) {
    Window w(*this, QStringLiteral("ALICE"));
    w.frame->refresh();
    EXPECT_EQ(w.shown(), (QStringList{"NAME", "CODE"}));
    // An empty field list is how the frame tells that no layout was found for this user.
    EXPECT_TRUE(w.frame->layoutFields().isEmpty());
    EXPECT_EQ(w.title("NAME"), QStringLiteral("Nom"));
}

TEST_F(ListFrameLayoutTest, AStoredLayoutHoldsThroughSearchesAndRefreshesAndIsStoredOnClose) {
    {
        // ALICE's layout: the name, with its own title, then the price.
        Window w(*this, QStringLiteral("ALICE"));
        w.frame->refresh();
        // The two lists pair up by position: NAME goes with "Désignation", PRICE with "Prix". The
        // inner block ends this window before the next one opens, so the next can learn the layout
        // only from the database.
        ASSERT_TRUE(SaveChosenColumns(store(QStringLiteral("ALICE")), w.frame->grid(),
                                      GridFieldList{{"NAME", "PRICE"}, {"Désignation", "Prix"}}));
    }
    Window w(*this, QStringLiteral("ALICE"));
    w.dlg.show();
    w.frame->refresh();
    EXPECT_EQ(w.shown(), (QStringList{"NAME", "PRICE"}));
    EXPECT_EQ(w.frame->layoutFields().names, (QStringList{"NAME", "PRICE"}));
    EXPECT_EQ(w.title("NAME"), QStringLiteral("Désignation"));
    // This width is set on the grid alone. Finding 230 after the reload shows that readings keep
    // it; finding it again in a new window shows that closing stored it.
    w.frame->grid()->setColumnWidth(w.frame->grid()->columnOfField(QStringLiteral("NAME")), 230);

    // A search per keystroke, a sort, a reload: the user's columns stay as they are.
    w.frame->setSearchText(QStringLiteral("article 3"));
    EXPECT_EQ(w.frame->rowCount(), 1);
    w.frame->setSearchText(QString());
    w.frame->sortBy(QStringLiteral("NAME"));
    w.frame->reload();
    // All four rows are back because the search text was emptied before the sort and the reload.
    EXPECT_EQ(w.frame->rowCount(), 4);
    EXPECT_EQ(w.shown(), (QStringList{"NAME", "PRICE"}));
    EXPECT_EQ(w.width("NAME"), 230);
    EXPECT_EQ(w.title("NAME"), QStringLiteral("Désignation"));

    // Closing stores what the grid shows; the next opening shows it again.
    w.dlg.reject();
    Window again(*this, QStringLiteral("ALICE"));
    again.frame->refresh();
    EXPECT_EQ(again.shown(), (QStringList{"NAME", "PRICE"}));
    EXPECT_EQ(again.width("NAME"), 230);

    // Another user keeps the configured columns.
    Window bob(*this, QStringLiteral("BOB"));
    bob.frame->refresh();
    EXPECT_EQ(bob.shown(), (QStringList{"NAME", "CODE"}));
}

TEST_F(ListFrameLayoutTest, GridCommandsChooseTheColumnsAndPutBackTheDefaultGrid) {
    Window w(*this, QStringLiteral("ALICE"));
    // Unlike the configured NAME and CODE, this layout holds ID, so the check for ID and NAME
    // further down cannot pass on the configured columns.
    w.frame->defaultLayout = {{QStringLiteral("ID"), QStringLiteral("N°")},
                              {QStringLiteral("NAME"), QStringLiteral("Nom")}};
    w.frame->addGridCommands(true);
    EXPECT_EQ(w.frame->chooseColumnsCommand()->text(), QStringLiteral("Sélectionner les colonnes à afficher"));
    EXPECT_EQ(w.frame->configGridCommand()->text(), QStringLiteral("Configurer la grille"));
    EXPECT_EQ(w.frame->defaultGridCommand()->text(), QStringLiteral("Afficher la grille par défaut"));
    w.frame->refresh();

    // The chooser: the code taken away, the price added.
    {
        ModalScript modal;
        // trigger() does not return while the chooser is open, so the steps to take in it have to
        // be queued beforehand.
        modal.push([&](QDialog* d) {
            auto* left = findControl<QListWidget>(d, "lstAvailable");
            auto* right = findControl<QListWidget>(d, "lstChosen");
            // The chosen list starts as NAME, CODE, so row 1 is the code.
            right->setCurrentRow(1);
            clickButton(d, "btnRemove");
            // The place of PRICE among the available fields is not assumed: it is looked for by
            // the field name, held either as the item's data or as its text.
            for (int i = 0; i < left->count(); ++i)
                if (left->item(i)->data(Qt::UserRole).toString() == QLatin1String("PRICE") ||
                    left->item(i)->text() == QLatin1String("PRICE"))
                    left->setCurrentRow(i);
            clickButton(d, "btnAdd");
            clickButton(d, "btnOk");
            return -1;
        });
        ASSERT_TRUE(w.frame->trigger(w.frame->chooseColumnsCommand()));
    }
    EXPECT_EQ(w.shown(), (QStringList{"NAME", "PRICE"}));
    // One stored row for NAME and one for PRICE.
    EXPECT_EQ(storedRows(QStringLiteral("ALICE")), 2);
    w.frame->setSearchText(QStringLiteral("article"));
    EXPECT_EQ(w.shown(), (QStringList{"NAME", "PRICE"}));

    // Without the write right the chooser is refused; the default grid is not.
    w.mayWrite = false;
    {
        MsgBoxScript boxes;
        EXPECT_FALSE(w.frame->trigger(w.frame->chooseColumnsCommand()));
    }
    ASSERT_TRUE(w.frame->trigger(w.frame->defaultGridCommand()));
    EXPECT_EQ(w.shown(), (QStringList{"ID", "NAME"}));
    EXPECT_EQ(w.title("ID"), QStringLiteral("N°"));
    // A reading after the default grid must not bring back the layout chosen earlier, NAME and
    // PRICE.
    w.frame->reload();
    EXPECT_EQ(w.shown(), (QStringList{"ID", "NAME"}));
    EXPECT_EQ(storedRows(QStringLiteral("ALICE")), 2);
}

} // namespace
