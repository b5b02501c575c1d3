// Small shelf boards (positions, one cell per article, replacing, moving,
// swapping, removing, new and deleted boards, the write right) and the batch
// label window that remembers its values.
#include <gtest/gtest.h>
#include "ui/DateField.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include "MasterdataTestUtil.h"
#include "core/USession.h"
#include "masterdata/UEtiq_Lot.h"
#include "masterdata/USmallGondoles.h"
#include "platform/IniFile.h"
#include "test_basket_fixture.h"

using namespace mdtest;

namespace {

// Drives the shelf board window and the batch label window against the test database and checks
// both what they show and what they store. The board tests insert rows first, open a prepared
// window, call its actions, then read the table back as text, so a cell that looks right but was
// not written still fails. Message boxes are answered from a script that must exist before the
// action that raises them. The batch label test goes through an ini file instead: one window
// prints, a second one must find the values again.
class Boards : public MasterdataTest {
protected:
    void SetUp() override {
        MasterdataTest::SetUp();
        // The designation is built from the id, so the tests can expect "ARTICLE 3" for article 3.
        // These four rows are also the base of the counts in the search test.
        for (int i = 1; i <= 4; ++i)
            exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (%1, 'ARTICLE %1')").arg(i));
    }
    // The board's rows as "num:article", by position.
    QString rows(qint64 board) {
        // Sorting by NUM makes the text independent of the order of the writes: article 1 stored
        // at 10, then article 2 at 1, reads "1:2 10:1". A board without rows gives an empty
        // string.
        return sqltest::column(conn(),
                               QStringLiteral("SELECT NUM || ':' || ID_ART FROM T_SMALL_GOND WHERE "
                                              "ID_GOND=%1 ORDER BY NUM")
                                   .arg(board))
            .join(QLatin1Char(' '));
    }
    // Boards and denied rights have to be in place before this call, since the tests expect the
    // window to show them as soon as it is prepared.
    std::unique_ptr<TfrmSmallGondoles> open() {
        auto w = std::make_unique<TfrmSmallGondoles>();
        w->Prepare();
        return w;
    }
};

TEST(BoardPosition, RowsAndColumnsFromZero) {
    // The three cases fit row * 7 + column + 1: (1, 2) gives 7 + 2 + 1 = 10 and (7, 6) gives 49 +
    // 6 + 1 = 56, so a board has 8 rows of 7 cells.
    EXPECT_EQ(TfrmSmallGondoles::Position(0, 0), 1);
    EXPECT_EQ(TfrmSmallGondoles::Position(1, 2), 10); // row 2, column 3 counted from 1
    EXPECT_EQ(TfrmSmallGondoles::Position(7, 6), 56); // the last cell
}

TEST_F(Boards, ANewBoardIsStoredWithItsFirstArticleAndTakesEachArticleOnce) {
    auto w = open();
    // With no board stored, -1 stands for "no current board".
    EXPECT_EQ(w->IdGond, -1);
    EXPECT_EQ(w->BoardCount(), 0);
    // An increment of 0 reads the generator without advancing it. The new board must then get
    // exactly the next value, which shows that one id was drawn for it.
    const qint64 before = scalar(QStringLiteral("SELECT GEN_ID(GEN_ID_TABLE, 0) FROM RDB$DATABASE"));
    MsgBoxScript box;
    // The arguments are article, row and column; cell (1, 2) is position 10, hence "10:1" below.
    EXPECT_TRUE(w->DropArticle(1, 1, 2));
    const qint64 board = w->IdGond;
    EXPECT_EQ(board, before + 1);
    EXPECT_EQ(w->State, QStringLiteral("B"));
    EXPECT_EQ(w->CellText(1, 2), QStringLiteral("ARTICLE 1"));
    EXPECT_EQ(rows(board), QStringLiteral("10:1"));
    // The same article elsewhere on the board: refused.
    EXPECT_FALSE(w->DropArticle(1, 7, 6));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Cet article est déjà dans la grille !")});
    EXPECT_EQ(rows(board), QStringLiteral("10:1"));
    // Onto an occupied cell: the article there leaves the board.
    EXPECT_TRUE(w->DropArticle(2, 7, 6));
    // Article 3 takes position 56 and the row of article 2 disappears instead of moving elsewhere.
    // That is why article 2 passes the duplicate check when it is dropped on (0, 0) next.
    EXPECT_TRUE(w->DropArticle(3, 7, 6));
    EXPECT_EQ(rows(board), QStringLiteral("10:1 56:3"));
    EXPECT_TRUE(w->DropArticle(2, 0, 0)); // it may come back elsewhere
    EXPECT_EQ(rows(board), QStringLiteral("1:2 10:1 56:3"));
    // The later drops all went to the board created by the first one.
    EXPECT_EQ(w->BoardCount(), 1);
}

TEST_F(Boards, MovingACellToAnEmptyOneOrSwappingTwoAndRemoving) {
    exec(QStringLiteral("INSERT INTO T_SMALL_GOND (ID_GOND, NUM, ID_ART) VALUES (5, 1, 1)"));
    exec(QStringLiteral("INSERT INTO T_SMALL_GOND (ID_GOND, NUM, ID_ART) VALUES (5, 2, 2)"));
    // The ids 5 and 9 leave a gap, so the board number shown (1 or 2) cannot be confused with an
    // id. Board 9 also holds position 1, which would reveal an update that forgot to filter on the
    // board.
    exec(QStringLiteral("INSERT INTO T_SMALL_GOND (ID_GOND, NUM, ID_ART) VALUES (9, 1, 3)"));
    auto w = open();
    EXPECT_EQ(w->BoardNo, 2); // the last board shows, numbered by the count
    EXPECT_EQ(w->IdGond, 9);
    w->PriorBoard();
    ASSERT_EQ(w->IdGond, 5);
    EXPECT_EQ(w->lBoardNo->text(), QStringLiteral("1"));
    // The arguments are the source row and column, then the target ones. Cell (3, 3) is 3 * 7 + 3
    // + 1 = 25, so article 1 goes from position 1 to 25.
    w->DropCell(0, 0, 3, 3); // onto an empty cell: moved
    EXPECT_EQ(rows(5), QStringLiteral("2:2 25:1"));
    EXPECT_EQ(w->CellText(3, 3), QStringLiteral("ARTICLE 1"));
    EXPECT_EQ(w->CellText(0, 0), QString());
    w->DropCell(3, 3, 0, 1); // onto an occupied cell: exchanged
    EXPECT_EQ(rows(5), QStringLiteral("2:1 25:2"));
    EXPECT_EQ(rows(9), QStringLiteral("1:3")); // the other board untouched
    // This call takes a position, not a row and column: 2 is the cell (0, 1).
    w->RemoveCell(2);
    EXPECT_EQ(rows(5), QStringLiteral("25:2"));
    // RemoveSelected has no argument and works on the grid's current cell, which must be set
    // first.
    w->grdBoard->setCurrentCell(3, 3);
    w->RemoveSelected();
    EXPECT_EQ(rows(5), QString()); // the last cell gone: the board is gone
    EXPECT_EQ(w->CellText(3, 3), QString());
}

TEST_F(Boards, NewAndDeletedBoards) {
    exec(QStringLiteral("INSERT INTO T_SMALL_GOND (ID_GOND, NUM, ID_ART) VALUES (5, 1, 1)"));
    auto w = open();
    w->NewBoard();
    // State "I" is the entry of a new board, "B" is browsing. During entry the cells are blank, no
    // id is assigned, and only Cancel leads back, not another New.
    EXPECT_EQ(w->State, QStringLiteral("I"));
    EXPECT_EQ(w->IdGond, -1);
    EXPECT_EQ(w->CellText(0, 0), QString());
    EXPECT_FALSE(w->btnNew->isEnabled());
    EXPECT_TRUE(w->btnCancel->isEnabled());
    w->reject(); // Esc outside browsing: the board shown again
    EXPECT_EQ(w->State, QStringLiteral("B"));
    EXPECT_EQ(w->IdGond, 5);
    {
        // The block ends this script before the next one starts, so each deletion gets its own
        // answer.
        MsgBoxScript box({mrNo});
        w->DeleteBoard();
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer ce tableau ?")});
        EXPECT_EQ(rows(5), QStringLiteral("1:1"));
    }
    MsgBoxScript box({mrYes});
    w->DeleteBoard();
    EXPECT_EQ(rows(5), QString());
    // Board 5 was the only one, so its deletion leads back to the empty state, with nothing left
    // to delete.
    EXPECT_EQ(w->IdGond, -1);
    EXPECT_FALSE(w->btnDeleteBoard->isEnabled());
}

TEST_F(Boards, TheArticleSearchBindsItsText) {
    // The doubled quote is SQL escaping; the stored text is L'ORANGE 100%, with one quote and one
    // percent sign to search for.
    exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (5, 'L''ORANGE 100%')"));
    auto w = open();
    EXPECT_EQ(w->grdArticles->rowCount(), 5);
    EXPECT_EQ(w->statusBar->currentMessage(), QStringLiteral("5 Articles"));
    struct Case {
        const char* typed;
        int rows;
    };
    // The search ignores case and takes quotes as plain text. If the typed text were spliced into
    // the statement, the OR case would list all five articles instead of none. The empty text
    // comes last and brings the whole list back.
    for (const Case& c : {Case{"article 3", 1}, Case{"'ORANGE", 1}, Case{"100%", 1}, Case{"0%'", 0},
                          Case{"x' OR '1'='1", 0}, Case{"", 5}}) {
        // Setting the text is enough to refresh the list; no key or button is needed.
        w->edSearch->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(w->grdArticles->rowCount(), c.rows) << c.typed;
    }
}

TEST_F(Boards, WithoutTheWriteRightTheBoardStaysAsItIs) {
    exec(QStringLiteral("INSERT INTO T_SMALL_GOND (ID_GOND, NUM, ID_ART) VALUES (5, 1, 1)"));
    exec(QStringLiteral("INSERT INTO T_SMALL_GOND (ID_GOND, NUM, ID_ART) VALUES (5, 2, 2)"));
    denyWrite(QStringLiteral("mnListArt"));
    auto w = open();
    // Yes is queued for any question that might come up, so a write that slipped past the right
    // would go through and show in the rows.
    MsgBoxScript box(std::deque<int>(5, mrYes));
    RunAction([&] { w->DropArticle(3, 4, 4); });
    RunAction([&] { w->DropCell(0, 0, 0, 1); });
    RunAction([&] { w->RemoveCell(1); });
    RunAction([&] { w->DeleteBoard(); });
    // Four actions give four refusals and nothing else: the deletion is refused before its
    // confirmation is asked.
    EXPECT_EQ(box.texts(), QStringList(4, kDenied));
    EXPECT_EQ(rows(5), QStringLiteral("1:1 2:2"));
}

// ---------------------------------------------------------------- batch label

class BatchLabel : public MasterdataTest {};

TEST_F(BatchLabel, ProposesTodayThenRemembersWhatWasPrinted) {
    // The file must go before the first window is built, otherwise values kept from an earlier run
    // would replace the defaults checked here.
    QFile::remove(TfrmEtiq_Lot::IniFileName());
    const QDate today = SessionToday();
    {
        TfrmEtiq_Lot w;
        EXPECT_EQ(w.edLotNo->text(), QString());
        EXPECT_EQ(w.dtFab->date(), today);
        // Without remembered values the expiry is proposed 30 days after the manufacture date.
        EXPECT_EQ(w.dtExp->date(), today.addDays(30));
        baskettest::LayoutRecorder recorder;
        // The list of handed layouts is shared, so it is emptied before printing; entry 0 is then
        // this print.
        baskettest::handed().clear();
        w.edLotNo->setText(QStringLiteral("L-2026/07"));
        w.dtFab->setDate(QDate(2026, 7, 1));
        w.dtExp->setDate(QDate(2027, 1, 31));
        w.Print();
        ASSERT_EQ(baskettest::handed().size(), 1u);
        EXPECT_EQ(baskettest::handed()[0].layout, QStringLiteral("TfrmRptEtiq_Lot"));
        const auto& f = baskettest::handed()[0].fields;
        EXPECT_EQ(f.at(QStringLiteral("BatchNumber")), QStringLiteral("L-2026/07"));
        // The layout receives dates as day/month/year text, not as date values.
        EXPECT_EQ(f.at(QStringLiteral("ManufactureDate")), QStringLiteral("01/07/2026"));
        EXPECT_EQ(f.at(QStringLiteral("ExpiryDate")), QStringLiteral("31/01/2027"));
        w.reject();
    }
    // The first window is destroyed at the end of the block above, so what the second one shows
    // can only come from what was stored.
    const IniFile ini(TfrmEtiq_Lot::IniFileName());
    EXPECT_EQ(ini.ReadString(QStringLiteral("LOT"), QStringLiteral("DATE_FAB")), QStringLiteral("01/07/2026"));
    TfrmEtiq_Lot again;
    EXPECT_EQ(again.edLotNo->text(), QStringLiteral("L-2026/07"));
    EXPECT_EQ(again.dtFab->date(), QDate(2026, 7, 1));
    EXPECT_EQ(again.dtExp->date(), QDate(2027, 1, 31));
}

} // namespace
