// The list frame on a real database: the search box's matching, sorting on the
// list's own columns, row colours, and the commands with their rights.
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "support/DossierDb.h"
#include "support/TestEnv.h"
#include "ui/UDBGrid.h"
#include "ui/UListFrame.h"
#include "ui/UQueryModel.h"

namespace {

// Drives a TListFrame over a small table the way a user would, by typing, clicking and pressing
// Enter, and also through its methods, then compares the rows, the SQL, the labels and the
// commands with what is expected. The fixture makes six rows whose texts tell a literal match from
// a wildcard match, and ids() turns the current reading into a list of keys, so that both
// filtering and order can be checked at once. Message boxes are collected by MsgBoxScript; this
// constant is the one expected when a command that writes is refused. A frame has to be refreshed
// before its rows, its current key or its command states mean anything.
const QString kDenied = QStringLiteral("Alerte de sécurité : Ecriture non autorisée !");

class ListFrameTest : public DossierDbTest {
protected:
    void SetUp() override {
        DossierDbTest::SetUp();
        conn().ExecuteImmediate(
            QStringLiteral("CREATE TABLE T_LIST_PROBE (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40) CHARACTER "
                           "SET WIN1252, CODE VARCHAR(10), SECRET VARCHAR(10))"));
        // The table must be committed before Firebird lets the inserts below refer to it.
        conn().Commit();
        // Ids follow this order, from 1 to 6. The pairs matter: an unescaped "_" would make "c_1"
        // find C21 as well as C_1, and "bon_" find Bonxprix as well as Bon_Prix. Only row 3 holds
        // a percent sign and only row 6 a backslash, which is a single character in the stored
        // text.
        const std::vector<std::pair<QString, QString>> rows = {
            {QStringLiteral("Café Alger"), QStringLiteral("C_1")}, {QStringLiteral("CAFE ORAN"), QStringLiteral("C21")},
            {QStringLiteral("100% coton"), QStringLiteral("X")},   {QStringLiteral("Bon_Prix"), QStringLiteral("B1")},
            {QStringLiteral("Bonxprix"), QStringLiteral("B2")},    {QStringLiteral("Dar\\Beida"), QStringLiteral("D1")},
        };
        int id = 1;
        for (const auto& [name, code] : rows) {
            fb::Query q(conn(), QStringLiteral("INSERT INTO T_LIST_PROBE VALUES (:ID, :NAME, :CODE, 'hidden')"));
            q.ParamByName(QStringLiteral("ID")).AsInteger(id++);
            q.ParamByName(QStringLiteral("NAME")).AsString(name);
            q.ParamByName(QStringLiteral("CODE")).AsString(code);
            q.ExecSQL();
        }
        conn().Commit();
    }
    static TListFrame::Config config() {
        TListFrame::Config cfg;
        // ID and SECRET are read but left out of the columns below; the sorting test relies on
        // this to show that being in the SELECT is not enough to be sortable.
        cfg.select = QStringLiteral("SELECT ID, NAME, CODE, SECRET FROM T_LIST_PROBE");
        cfg.orderBy = QStringLiteral("ID");
        cfg.keyField = QStringLiteral("ID");
        cfg.columns = {{QStringLiteral("NAME"), QStringLiteral("Nom")},
                       {QStringLiteral("CODE"), QStringLiteral("Code")}};
        cfg.searchFields = {QStringLiteral("NAME"), QStringLiteral("CODE")};
        return cfg;
    }
    // Lists the keys in the order of the rows, but only of those read so far: rowCount() can be
    // lower than the full result on a long list.
    static QStringList ids(const TListFrame& f) {
        QStringList out;
        for (int r = 0; r < f.rowCount(); ++r) out << f.value(r, QStringLiteral("ID")).toString();
        return out;
    }
};

TEST_F(ListFrameTest, SearchFindsTheTextInAnySearchFieldWhateverTheCaseAndTakesWildcardsAsTyped) {
    TListFrame f(&conn(), config());
    f.refresh();
    EXPECT_EQ(ids(f), QStringList({"1", "2", "3", "4", "5", "6"}));
    ASSERT_NE(f.searchEdit(), nullptr);
    struct Case {
        QString typed;
        QStringList found;
    };
    const Case cases[] = {
        {QStringLiteral("alger"), {"1"}},
        {QStringLiteral("cafe"), {"2"}},
        {QStringLiteral("café"), {"1"}}, // accented letters too
        {QStringLiteral("bon_"), {"4"}}, // "_" is a letter here, not any character
        {QStringLiteral("c_1"), {"1"}}, // in the code: not C21
        {QStringLiteral("100%"), {"3"}},
        {QStringLiteral("%"), {"3"}},
        {QStringLiteral("r\\b"), {"6"}},
        {QStringLiteral("x' OR '1'='1"), {}},
        {QStringLiteral("  "), {"1", "2", "3", "4", "5", "6"}},
    };
    MsgBoxScript box; // an error would show here
    // The test on toLatin1() and toUtf8() is true for pure ASCII only: "é" takes one byte in the
    // first and two in the second. Of these cases only "café" therefore goes through
    // setSearchText().
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Typed as a user types it.
        f.searchEdit()->setFocus();
        f.searchEdit()->selectAll();
        // Clears the text of the previous case, which would otherwise be joined to the keys typed
        // next.
        QTest::keyClick(f.searchEdit(), Qt::Key_Delete);
        // (QTest types ASCII only; the rest goes in as a paste would.)
        if (c.typed.toLatin1() == c.typed.toUtf8())
            QTest::keyClicks(f.searchEdit(), c.typed);
        else
            f.setSearchText(c.typed);
        EXPECT_EQ(ids(f), c.found);
        // The typed text must travel as a bound value, never inside the statement. The blank case
        // is left out because every string contains the empty one. For "%" this also means that
        // the statement itself holds no percent sign.
        EXPECT_FALSE(f.currentSql().contains(c.typed.trimmed()) && !c.typed.trimmed().isEmpty());
    }
    EXPECT_TRUE(box.calls.empty()) << box.texts().join(QStringLiteral(" | ")).toStdString();
    // The backslash is doubled as well, since it is the escape character: a%b_c\d becomes
    // a\%b\_c\\d.
    EXPECT_EQ(TListFrame::likeEscaped(QStringLiteral("a%b_c\\d")), QStringLiteral("a\\%b\\_c\\\\d"));
}

TEST_F(ListFrameTest, SortsOnlyOnTheListsOwnColumnsAndKeepsTheCurrentRow) {
    MsgBoxScript box;
    TListFrame f(&conn(), config());
    // The argument is a key, not a row number: the list is read and then placed on the row whose
    // ID is 4.
    f.refresh(4);
    EXPECT_EQ(f.currentKey().toInt(), 4);
    const QString before = f.currentSql();
    // Fields outside the shown columns, or anything else, never reach the SQL.
    for (const QString& name :
         {QStringLiteral("SECRET"), QStringLiteral("ID"), QStringLiteral("NAME; DROP TABLE X"), QStringLiteral("1")}) {
        // A refused name must leave the statement exactly as it was. "1" is among them because SQL
        // would take it as a column position in ORDER BY.
        EXPECT_FALSE(f.sortBy(name)) << name.toStdString();
        EXPECT_EQ(f.currentSql(), before);
    }
    // The field name is accepted in any case. The codes come out as B1, B2, C21, C_1, D1, X: "2"
    // sorts before "_", so row 2 precedes row 1.
    EXPECT_TRUE(f.sortBy(QStringLiteral("code")));
    EXPECT_EQ(ids(f), QStringList({"4", "5", "2", "1", "6", "3"}));
    EXPECT_EQ(f.currentKey().toInt(), 4); // still on the same row
    EXPECT_TRUE(f.sortBy(QStringLiteral("CODE"))); // again: reversed
    EXPECT_TRUE(f.sortDescending());
    EXPECT_EQ(ids(f), QStringList({"3", "6", "1", "2", "5", "4"}));

    // A click on a column header sorts on its field.
    const int nameColumn = f.model()->fieldIndex(QStringLiteral("NAME"));
    // Calling the signal stands for a click on the header, without having to work out where the
    // section is on the screen.
    f.grid()->horizontalHeader()->sectionClicked(nameColumn);
    EXPECT_EQ(f.sortField(), QStringLiteral("NAME"));
    // A newly chosen field starts upwards, even though the sort on CODE was left downwards.
    EXPECT_FALSE(f.sortDescending());
    EXPECT_EQ(f.value(0, QStringLiteral("NAME")).toString(), QStringLiteral("100% coton"));
    // Only the configured columns show, in their order, with their titles.
    EXPECT_EQ(f.grid()->visibleFieldNames(), QStringList({"NAME", "CODE"}));
    EXPECT_EQ(f.grid()->columnTitle(nameColumn), QStringLiteral("Nom"));
}

TEST_F(ListFrameTest, EverySecondRowIsGreyUnlessTheWindowColoursIt) {
    TListFrame f(&conn(), config());
    // An empty optional leaves the row to the frame's own colouring; a colour returned here takes
    // its place.
    f.rowColor = [&](int row) -> std::optional<QColor> {
        if (f.value(row, QStringLiteral("CODE")).toString() == QStringLiteral("X")) return QColor(Qt::red);
        return std::nullopt;
    };
    MsgBoxScript box;
    f.refresh();
    QAbstractItemModel* m = f.grid()->model();
    auto background = [&](int row) { return m->data(m->index(row, 1), Qt::BackgroundRole).value<QColor>(); };
    // The first row gives no background at all, rather than an explicit white.
    EXPECT_FALSE(m->data(m->index(0, 1), Qt::BackgroundRole).isValid());
    EXPECT_EQ(background(1), QColor(0xF5, 0xF5, 0xF5)); // 16119285 as $BBGGRR
    // Row index 2 is ID 3, the only one with code X.
    EXPECT_EQ(background(2), QColor(Qt::red));
    EXPECT_EQ(background(3), QColor(0xF5, 0xF5, 0xF5));
}

TEST_F(ListFrameTest, CommandsCheckTheRightAndTheRowWhateverTheWayIn) {
    MsgBoxScript box;
    bool canWrite = false;
    int opened = 0, deleted = 0, exported = 0;
    TListFrame f(&conn(), config());
    f.canWrite = [&] { return canWrite; };
    QAction* open = f.addCommand(QStringLiteral("Edit"), QStringLiteral("Ajouter/Modifier"), 0, [&] { ++opened; });
    // The two flags are checked separately: without a row the command quietly does nothing,
    // without the write right it is refused with a message. The commands given 0 need neither.
    QAction* del = f.addCommand(QStringLiteral("Delete"), QStringLiteral("Supprimer l'enregistrement"),
                                TListFrame::NeedsRow | TListFrame::Writes, [&] { ++deleted; });
    // The last argument is a further condition on the current row, evaluated again when the
    // current row changes.
    QAction* special = f.addCommand(
        QStringLiteral("Special"), QStringLiteral("Spécial"), TListFrame::NeedsRow, [] {},
        [&] { return f.currentValue(QStringLiteral("CODE")).toString() == QStringLiteral("X"); });
    // Adds 1 only if the grid handed over is this frame's own.
    f.exportGrid = [&](TDBGrid* g) { exported += g == f.grid(); };
    QAction* exp = f.addExportCommand();
    f.setOpenCommand(open);
    // Called once the commands are added; the button and the menu action are then found under the
    // command's name, "Delete" giving btnDelete and mnDelete.
    f.finishButtonRow({});
    ASSERT_NE(f.findChild<QPushButton*>(QStringLiteral("btnDelete")), nullptr);
    ASSERT_NE(f.findChild<QPushButton*>(QStringLiteral("btnMenu")), nullptr);
    EXPECT_EQ(f.findChild<QAction*>(QStringLiteral("mnDelete")), del);

    f.refresh(3);
    EXPECT_TRUE(open->isEnabled());
    EXPECT_FALSE(del->isEnabled()); // no right
    EXPECT_FALSE(f.button(del)->isEnabled());
    EXPECT_TRUE(special->isEnabled()); // row 3 has code X
    // Row 0 has code C_1, so the move alone, without a new reading, must switch the command off.
    f.setCurrentRow(0);
    EXPECT_FALSE(special->isEnabled());
    // A disabled action can still be asked for through trigger(), so the right is checked there
    // too: the call returns false and shows the refusal.
    EXPECT_FALSE(f.trigger(del));
    EXPECT_EQ(box.texts(), QStringList{kDenied});
    EXPECT_EQ(deleted, 0);
    canWrite = true;
    // Nothing tells the frame that canWrite would now answer otherwise; the commands keep their
    // old state until this call.
    f.updateCommands();
    EXPECT_TRUE(del->isEnabled());
    QTest::mouseClick(f.button(del), Qt::LeftButton);
    EXPECT_EQ(deleted, 1);

    // Double click and Enter open the current row.
    const QModelIndex cell = f.grid()->model()->index(1, f.model()->fieldIndex(QStringLiteral("NAME")));
    f.grid()->doubleClicked(cell);
    f.grid()->setFocus();
    QTest::keyClick(f.grid(), Qt::Key_Return);
    // One opening from the double click and one from Enter.
    EXPECT_EQ(opened, 2);
    f.trigger(exp);
    EXPECT_EQ(exported, 1);

    // An empty list: the row commands are off, and a call does nothing.
    f.setSearchText(QStringLiteral("nothing like this"));
    EXPECT_EQ(f.rowCount(), 0);
    EXPECT_FALSE(del->isEnabled());
    EXPECT_FALSE(exp->isEnabled());
    EXPECT_TRUE(open->isEnabled());
    // With no row the call counts as handled and returns true, unlike a refusal, but the handler
    // does not run: deleted stays at 1.
    EXPECT_TRUE(f.trigger(del));
    EXPECT_EQ(deleted, 1);
    // The single box is still the refusal from before the right was given.
    EXPECT_EQ(box.calls.size(), 1u);
}

TEST_F(ListFrameTest, TheCountSaysTheRowsTheListHoldsWhateverTheGridReadOfThem) {
    // 256 rows: more than the first screen the grid reads.
    conn().ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 7; BEGIN WHILE (I <= 256) DO BEGIN "
                       "INSERT INTO T_LIST_PROBE VALUES (:I, 'ROW ' || :I, 'R', 'hidden'); I = I + 1; END END"));
    // The commit is also what lets a separate counting connection see the added rows.
    conn().Commit();
    for (const bool aside : {false, true}) {
        SCOPED_TRACE(aside ? "counted on a connection of its own" : "counted on the list's connection");
        // The login is shared by all frames, not held by one: an empty user name means that the
        // list's own connection does the counting. It is emptied again at the end so that later
        // tests do not inherit it.
        TListFrame::SetCountLogin(aside ? WC().DbUser : QString(), aside ? WC().DbPassword : QString());
        TListFrame::Config cfg = config();
        cfg.countSuffix = QStringLiteral(" Enregs");
        TListFrame f(&conn(), cfg);
        std::vector<qint64> heard;
        QObject::connect(&f, &TListFrame::rowsCounted, [&heard](qint64 rows) { heard.push_back(rows); });
        // The count may come from background work, so the label is read only after that work has
        // ended.
        const auto count = [&f] {
            WaitForBackgroundWork();
            return f.statusPanel(QStringLiteral("pnlCount"))->text();
        };
        f.refresh();
        EXPECT_LT(f.rowCount(), 256);
        // Counted aside, the first screen shows before the count.
        if (aside) {
            // -1 stands for a number of rows not known yet, as distinct from 0 for an empty list.
            EXPECT_EQ(f.listedRows(), -1);
        }
        EXPECT_EQ(count(), QStringLiteral("256 Enregs"));
        EXPECT_EQ(f.listedRows(), 256);
        // The signal must come exactly once for the reading, with the full number.
        EXPECT_EQ(heard, std::vector<qint64>({256}));
        // ROW 10 to 19 and ROW 100 to 199, the typed text bound.
        f.setSearchText(QStringLiteral("row 1"));
        // 10 + 100 = 110. There is no "ROW 1" to add, since the generated rows begin at 7.
        EXPECT_EQ(count(), QStringLiteral("110 Enregs"));
        f.setSearchText(QString());
        // IDs run from 1 to 256 without a gap, the six rows of the fixture included, so a maximum
        // of 150 keeps 150 rows.
        f.setFilter({{QStringLiteral("ID <= :F_MAX"), {{QStringLiteral("F_MAX"), 150}}}});
        EXPECT_EQ(count(), QStringLiteral("150 Enregs"));
        f.clearFilter();
        // Held to a number of rows, the list holds no more.
        f.setRowLimit(120);
        f.refresh();
        EXPECT_EQ(count(), QStringLiteral("120 Enregs"));
        // 0 lifts the limit.
        f.setRowLimit(0);
        // A reading that held every row is counted at once.
        f.setSearchText(QStringLiteral("alger"));
        // Read without waiting for background work, unlike the counts above: the one row found is
        // already in the grid, so its number is known.
        EXPECT_EQ(f.statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("1 Enregs"));
    }
    TListFrame::SetCountLogin(QString(), QString());
}

TEST(ListFrameNoDatabase, SaysSoInsteadOfReading) {
    TListFrame::Config cfg;
    cfg.select = QStringLiteral("SELECT 1 AS X FROM RDB$DATABASE");
    TListFrame f(nullptr, cfg);
    MsgBoxScript box;
    // RunAction() gives false because the refresh fails for want of a connection; the failure
    // reaches the user as the message box checked next.
    EXPECT_FALSE(RunAction([&] { f.refresh(); }));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Aucune base de données n'est connectée.")});
    EXPECT_EQ(f.rowCount(), 0);
}

} // namespace

// A "Menu..." whose popup holds no command would open nothing: it shows only
// while a command of its popup is visible, whenever that command comes or goes.
TEST_F(ListFrameTest, TheMenuButtonShowsOnlyWhileItsPopupHoldsACommand) {
    QWidget window;
    auto* f = new TListFrame(&conn(), config(), &window);
    f->finishButtonRow({});
    // A widget counts as visible only when its window is shown too, so without this the checks for
    // a visible button could not succeed.
    window.show();
    QPushButton* menu = f->menuButton();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isVisible());
    f->popupMenu()->addSeparator();
    // A separator is an action of the menu as well, but not a command, so it must not bring the
    // button out.
    EXPECT_FALSE(menu->isVisible());
    QAction* a = f->popupMenu()->addAction(QStringLiteral("Fermer"));
    // No update is asked for between the change and the check: the frame has to follow its popup
    // by itself.
    EXPECT_TRUE(menu->isVisible());
    a->setVisible(false);
    EXPECT_FALSE(menu->isVisible());
    QAction* c = f->addCommand(QStringLiteral("Edit"), QStringLiteral("Ajouter/Modifier"), 0, [] {});
    EXPECT_TRUE(menu->isVisible());
    // "Fermer" is still in the popup at this point, but hidden, so taking this command out leaves
    // nothing visible.
    f->popupMenu()->removeAction(c);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(ListFrameTest, ASearchRunsTheSameStatementAgainAndSurvivesTheConnectionOpenedAgain) {
    TListFrame f(&conn(), config());
    f.refresh();
    f.setSearchText(QStringLiteral("caf"));
    const UQueryModel* model = f.model();
    const QString sql = model->sql();
    f.setSearchText(QStringLiteral("cafe"));
    EXPECT_EQ(ids(f), QStringList({"2"}));
    // The same SQL for "caf" and "cafe" shows that only the bound value changed from one search to
    // the next.
    EXPECT_EQ(model->sql(), sql);
    // The dossier closed and opened again: the search still reads.
    conn().Close();
    // The same connection object is opened again, so the frame's pointer to it stays good, but
    // whatever was prepared before the close is gone and the next search has to cope with that.
    conn().Open(db->path(), WC().DbUser, WC().DbPassword);
    f.setSearchText(QStringLiteral("bon"));
    EXPECT_EQ(ids(f), QStringList({"4", "5"}));
}
