// The supervisor's editor of the report catalogue on a real dossier database,
// driven through its controls with scripted answers: the proposals of a new
// row, the page check, the visibility values, the supervisor-only writes, the
// id a new row is given, the sort on the grid's columns.
#include <QComboBox>
#include <algorithm>
#include <functional>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include "core/MenuRegistry.h"
#include "core/WorkingContext.h"
#include "reports/Register.h"
#include "reports/ReportGroups.h"
#include "reports/URapport.h"
#include "support/SessionFixture.h"
#include "support/TestEnv.h"
#include "ui/UDBGrid.h"
#include "ui/UListFrame.h"
#include "ui/UQueryModel.h"
#include "ui/URecordFrame.h"

namespace {

const QString kDenied = QStringLiteral("Alerte de sécurité : Ecriture non autorisée !");
const QString kPageMissing = QStringLiteral("La Page est manquante !");

class RapportTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // The tests start with the supervisor's rights; the one on refusals takes them away
        // itself.
        WC().IsSupervisor = true;
        openDataModule(true);
    }

    // The editor, shown (its opening reads the rows) on the row `id` when given.
    std::unique_ptr<TfrmRapport> open(qint64 id = -1) {
        auto f = std::make_unique<TfrmRapport>();
        f->show();
        if (id >= 0) f->Refresh(id);
        return f;
    }
    // The title goes into the SQL text as it is, so the caller doubles its apostrophes: "Listing
    // d''essai" finds "Listing d'essai".
    qint64 idOf(const QString& titre) {
        return sqltest::scalar(conn(), QStringLiteral("SELECT ID_RAPPORT FROM RAPPORT WHERE TITRE = '%1'").arg(titre),
                               sqltest::Read::Fresh);
    }
    // Reads through another attachment, which sees committed rows only: a count taken here tells
    // what was really stored, not what the editor has pending.
    qint64 fresh(const QString& sql) { return sqltest::scalar(conn(), sql, sqltest::Read::Fresh); }
    // Types the entry as a user would, replacing what the fields held. CODE is left out: it
    // depends on the family, so a test that wants one double clicks after this.
    static void fill(TfrmRapport& f, const QString& groupe, const QString& titre, const QString& page) {
        typeInto(&f, QStringLiteral("dbGroupe"), groupe);
        typeInto(&f, QStringLiteral("dbTitre"), titre);
        typeInto(&f, QStringLiteral("dbRapport"), QStringLiteral("RPT_ESSAI"));
        typeInto(&f, QStringLiteral("dbNoPage"), page);
    }
    // The field's values in the order the list shows them, trimmed to compare with TRIM in SQL.
    static QStringList column(TfrmRapport& f, const char* field) {
        QStringList l;
        for (int r = 0; r < f.List->rowCount(); ++r)
            l << f.List->value(r, QString::fromLatin1(field)).toString().trimmed();
        return l;
    }
    // The first column's background stands for the row's; the variant can be invalid when the
    // model gives no colour.
    static QVariant background(TfrmRapport& f, int row) {
        QAbstractItemModel* m = f.grdRapport->model();
        return m->data(m->index(row, 0), Qt::BackgroundRole);
    }
};

} // namespace

// The proposals are worked out from the rows present, so they are tried on the seeded catalogue
// and then on an empty table. Both insertions are cancelled, and no message may appear in either.
TEST_F(RapportTest, NewRowProposalsOnAFilledAndAnEmptyTable) {
    MsgBoxScript boxes;
    {
        // The seeded catalogue: the next report number and, per family, the
        // next code ten past the family's greatest.
        auto f = open();
        const qint64 maxNo = fresh(QStringLiteral("SELECT MAX(NO_RAPPORT) FROM RAPPORT"));
        const qint64 maxCode3 = fresh(QStringLiteral("SELECT MAX(CODE) FROM RAPPORT WHERE GROUPE_ID = 3"));
        // Guards the seeded part: on an empty table the maximum would prove nothing about the next
        // number.
        ASSERT_GT(maxNo, 0);
        // A double click on CODE outside an insertion changes nothing.
        const QString shownCode = f->dbCode->text();
        f->dbCodeDblClick();
        EXPECT_EQ(f->dbCode->text(), shownCode);

        f->Record->newRecord();
        EXPECT_EQ(f->State(), QStringLiteral("I"));
        EXPECT_EQ(f->dbNoRapport->text(), QString::number(maxNo + 1));
        for (QLineEdit* e : {f->dbPaper, f->dbPeriode, f->dbNumDeb, f->dbNumFin})
            EXPECT_EQ(e->text(), QStringLiteral("0"));
        for (QLineEdit* e : {f->dbGroupe, f->dbCode, f->dbTitre, f->dbRapport, f->dbNoPage})
            EXPECT_TRUE(e->text().isEmpty());
        EXPECT_EQ(f->cmbVisible->currentText(), QStringLiteral("O U I"));
        EXPECT_TRUE(f->cmbVisible->isEnabled());
        EXPECT_EQ(f->focusWidget(), f->dbGroupe);

        typeInto(f.get(), QStringLiteral("dbGroupe"), QStringLiteral("3"));
        EXPECT_EQ(f->lGroupe->text(), ReportGroupName(3));
        // A real double click on the field once, to test the connection; the later ones call the
        // handler directly.
        QTest::mouseDClick(f->dbCode, Qt::LeftButton);
        // Family 3's greatest code plus ten; the codes of other families do not count.
        EXPECT_EQ(f->dbCode->text(), QString::number(maxCode3 + 10));
        // A family without rows, and no family typed at all: the first code.
        typeInto(f.get(), QStringLiteral("dbGroupe"), QStringLiteral("6"));
        f->dbCodeDblClick();
        EXPECT_EQ(f->dbCode->text(), QStringLiteral("10"));
        typeInto(f.get(), QStringLiteral("dbGroupe"), QString());
        f->dbCodeDblClick();
        EXPECT_EQ(f->dbCode->text(), QStringLiteral("10"));
        f->Record->cancel();
    }
    exec(QStringLiteral("DELETE FROM RAPPORT"));
    // Committed, so that reads outside this transaction find the table empty too.
    conn().Commit();
    {
        auto f = open();
        EXPECT_EQ(f->List->rowCount(), 0);
        // -1 is the current id when the list has no row.
        EXPECT_EQ(f->CurrentId(), -1);
        f->Record->newRecord();
        EXPECT_EQ(f->dbNoRapport->text(), QStringLiteral("1"));
        typeInto(f.get(), QStringLiteral("dbGroupe"), QStringLiteral("1"));
        f->dbCodeDblClick();
        EXPECT_EQ(f->dbCode->text(), QStringLiteral("10"));
        f->Record->cancel();
    }
    EXPECT_TRUE(boxes.calls.empty());
}

// Follows one row through its life: insertion, read back under the generated id, change, refused
// and then accepted deletion. The counts are taken afresh after each step, against the one taken
// before.
TEST_F(RapportTest, AStoredRowIsReadBackWithTheIdItsTriggerGave) {
    MsgBoxScript boxes;
    auto f = open();
    const qint64 before = fresh(QStringLiteral("SELECT COUNT(*) FROM RAPPORT"));
    f->Record->newRecord();
    fill(*f, QStringLiteral("2"), QStringLiteral("Listing d'essai"), QStringLiteral("4"));
    // Must come after the family is typed: the code proposed is that of the family in the field.
    f->dbCodeDblClick();
    ASSERT_TRUE(f->Record->saveAction());
    EXPECT_TRUE(boxes.calls.empty()) << boxes.texts().join(" | ").toStdString();
    EXPECT_EQ(f->State(), QStringLiteral("B"));

    // Committed (another attachment sees it), under the id the trigger gave,
    // and the grid stands on it.
    EXPECT_EQ(fresh(QStringLiteral("SELECT COUNT(*) FROM RAPPORT")), before + 1);
    const qint64 id = idOf(QStringLiteral("Listing d''essai"));
    ASSERT_GT(id, 0);
    // The id is the trigger's, not known to the entry form when it stores; the editor has to find
    // its row again after the insertion.
    EXPECT_EQ(f->CurrentId(), id);
    EXPECT_EQ(f->dbTitre->text(), QStringLiteral("Listing d'essai"));
    EXPECT_EQ(f->lGroupe->text(), QStringLiteral("C L I E N T S"));
    EXPECT_EQ(f->List->currentValue(QStringLiteral("LIB_GROUPE")).toString().trimmed(),
              QStringLiteral("C L I E N T S"));
    // The "O U I" proposed for a new row is stored as 1.
    EXPECT_EQ(fresh(QStringLiteral("SELECT VISIBLE FROM RAPPORT WHERE ID_RAPPORT = %1").arg(id)), 1);
    // The four proposed zeros checked in one read: in SQL a NULL in one of the columns would make
    // the whole sum NULL.
    EXPECT_EQ(
        fresh(QStringLiteral("SELECT PAPER + PERIODE + NUMDEB + NUMFIN FROM RAPPORT WHERE ID_RAPPORT = %1").arg(id)),
        0);
    // The new row is left out of the maximum, since it now holds the greatest code itself; with it
    // the comparison could not hold.
    EXPECT_EQ(
        fresh(QStringLiteral("SELECT CODE FROM RAPPORT WHERE ID_RAPPORT = %1").arg(id)),
        fresh(QStringLiteral("SELECT MAX(CODE) FROM RAPPORT WHERE GROUPE_ID = 2 AND ID_RAPPORT <> %1").arg(id)) + 10);

    // A change is stored on that row only.
    f->Record->editRecord();
    // Typed keys are ASCII only in tests: the accented title is set as pasted.
    f->dbTitre->setText(QStringLiteral("Listing renommé"));
    ASSERT_TRUE(f->Record->saveAction());
    EXPECT_EQ(f->CurrentId(), id);
    EXPECT_EQ(sqltest::text(conn(), QStringLiteral("SELECT TITRE FROM RAPPORT WHERE ID_RAPPORT = %1").arg(id),
                            sqltest::Read::Fresh),
              QStringLiteral("Listing renommé"));
    // Still one row more than at the start: the change updated the row and did not add another.
    EXPECT_EQ(fresh(QStringLiteral("SELECT COUNT(*) FROM RAPPORT")), before + 1);

    // Deleting asks first; Cancel keeps the row, OK deletes it and commits.
    boxes.push(mrCancel);
    f->Record->deleteRecord();
    EXPECT_EQ(fresh(QStringLiteral("SELECT COUNT(*) FROM RAPPORT WHERE ID_RAPPORT = %1").arg(id)), 1);
    boxes.push(mrOk);
    f->Record->deleteRecord();
    EXPECT_EQ(fresh(QStringLiteral("SELECT COUNT(*) FROM RAPPORT WHERE ID_RAPPORT = %1").arg(id)), 0);
    EXPECT_EQ(fresh(QStringLiteral("SELECT COUNT(*) FROM RAPPORT")), before);
    // One question per deletion, two in all: the stores before them asked nothing.
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Supprimer l'enregistrement ?"));
    // After the deletion the grid stands on another row.
    EXPECT_NE(f->CurrentId(), -1);
}

// Two refusals of different origin: the editor's own check of the page, an information message
// before anything is sent, and the engine's refusal, an error message. After both the window is
// still inserting, so one entry can be tried again and again.
TEST_F(RapportTest, APageThatIsNotANumberStopsTheStoreAndAnEngineRefusalKeepsTheEntry) {
    MsgBoxScript boxes;
    auto f = open();
    const qint64 before = fresh(QStringLiteral("SELECT COUNT(*) FROM RAPPORT"));
    f->Record->newRecord();
    // A lone minus is not empty, yet it is no number: both are refused with the same message.
    for (const char* page : {"", "-"}) {
        SCOPED_TRACE(page);
        // Cleared on each round, so that the count of one box below is this attempt's.
        boxes.calls.clear();
        fill(*f, QStringLiteral("1"), QStringLiteral("Sans page"), QString::fromLatin1(page));
        EXPECT_FALSE(f->Record->saveAction());
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, kPageMissing);
        EXPECT_EQ(boxes.calls[0].type, int(mtInformation));
        // The cursor is put on the field to correct.
        EXPECT_EQ(f->focusWidget(), f->dbNoPage);
        EXPECT_EQ(f->State(), QStringLiteral("I"));
    }
    EXPECT_EQ(fresh(QStringLiteral("SELECT COUNT(*) FROM RAPPORT")), before);

    // Without a family the table refuses the row: the engine's message is
    // shown, nothing is written and the entry stays as typed.
    boxes.calls.clear();
    // Page 0 passes the editor's check, so this refusal can come from the table only.
    fill(*f, QString(), QStringLiteral("Sans famille"), QStringLiteral("0"));
    EXPECT_FALSE(f->Record->saveAction());
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].type, int(mtError));
    EXPECT_EQ(f->State(), QStringLiteral("I"));
    EXPECT_EQ(f->dbTitre->text(), QStringLiteral("Sans famille"));
    EXPECT_EQ(fresh(QStringLiteral("SELECT COUNT(*) FROM RAPPORT")), before);

    // The same entry, completed, is stored.
    boxes.calls.clear();
    // Only the family is typed: the title and the page come from the refused entry, which shows
    // that it was kept.
    typeInto(f.get(), QStringLiteral("dbGroupe"), QStringLiteral("7"));
    EXPECT_TRUE(f->Record->saveAction());
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(fresh(QStringLiteral("SELECT COUNT(*) FROM RAPPORT")), before + 1);
    EXPECT_EQ(f->CurrentId(), idOf(QStringLiteral("Sans famille")));
}

// The list has two items, whose index is the value stored: 0 or 1. Other values, here -1 and 5,
// show no item, and storing the row without choosing one must leave them as they are.
TEST_F(RapportTest, VisibilityShowsOnlyZeroAndOneAndNoItemChosenKeepsTheStoredValue) {
    MsgBoxScript boxes;
    const qint64 seeded = idOf(QStringLiteral("Etat des ventes par articles"));
    const qint64 other = idOf(QStringLiteral("Etat des Stocks"));
    ASSERT_EQ(fresh(QStringLiteral("SELECT VISIBLE FROM RAPPORT WHERE ID_RAPPORT = %1").arg(seeded)), -1);
    // A value the list cannot show, next to the -1 found in the seeded row.
    exec(QStringLiteral("UPDATE RAPPORT SET VISIBLE = 5 WHERE ID_RAPPORT = %1").arg(other));
    conn().Commit();
    auto f = open();
    struct Case {
        qint64 id;
        int choose; // the item chosen before storing; -1 none
        int expected; // VISIBLE stored
        bool silver;
    };
    // The cases run in order on two rows and build on each other: the last expects 0 because the
    // one before it stored 0. The values -1 and 5 are not drawn silver; only 0 counts as hidden.
    const Case cases[] = {{seeded, -1, -1, false}, {other, -1, 5, false}, {seeded, 0, 0, true},
                          {seeded, 1, 1, false},   {other, 0, 0, true},   {other, -1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " choose " << c.choose);
        f->Refresh(c.id);
        ASSERT_EQ(f->CurrentId(), c.id);
        // Read before the change: it is the value the list has to show now, not the one expected
        // after the store.
        const qint64 stored = fresh(QStringLiteral("SELECT VISIBLE FROM RAPPORT WHERE ID_RAPPORT = %1").arg(c.id));
        EXPECT_EQ(f->cmbVisible->currentIndex(), stored == 0 || stored == 1 ? int(stored) : -1);
        // The choice is open during an edit only; it is locked while browsing.
        EXPECT_FALSE(f->cmbVisible->isEnabled());
        f->Record->editRecord();
        EXPECT_TRUE(f->cmbVisible->isEnabled());
        // With -1 the list is not touched at all, which is the case of a user who changes nothing.
        if (c.choose >= 0) f->cmbVisible->setCurrentIndex(c.choose);
        ASSERT_TRUE(f->Record->saveAction());
        EXPECT_EQ(fresh(QStringLiteral("SELECT VISIBLE FROM RAPPORT WHERE ID_RAPPORT = %1").arg(c.id)), c.expected);
        EXPECT_EQ(f->CurrentId(), c.id);
        // Hidden rows are drawn silver.
        const QVariant bg = background(*f, f->List->currentRow());
        EXPECT_EQ(bg.isValid() && bg.value<QColor>() == QColor(0xC0, 0xC0, 0xC0), c.silver);
    }
    EXPECT_TRUE(boxes.calls.empty());
}

// Two barriers are tried: the menu handler, which refuses before the window opens, and the
// editor's own writes, for a window made without the menu.
TEST_F(RapportTest, OnlyTheSupervisorOpensTheEditorOrWritesThroughIt) {
    // The registration has to come first: the handler fetched below is looked up by its menu name.
    RegisterReportsListings();
    const MenuHandler handler = RegisteredMenuHandler(QStringLiteral("mnRapport"));
    ASSERT_TRUE(bool(handler));
    const qint64 rows = fresh(QStringLiteral("SELECT COUNT(*) FROM RAPPORT"));
    {
        // The supervisor's menu item opens the window.
        ModalScript modals;
        // The two scripts keep what was shown, windows and messages apart, so a block can tell an
        // opening from a refusal.
        MsgBoxScript boxes;
        handler(nullptr);
        EXPECT_EQ(modals.shown, QStringList{QStringLiteral("frmRapport")});
        EXPECT_TRUE(boxes.calls.empty());
    }
    // The handler fetched before is used again: the right is checked when it runs, not when it is
    // registered.
    WC().IsSupervisor = false;
    {
        // Anyone else is refused before the window opens...
        ModalScript modals;
        MsgBoxScript boxes;
        handler(nullptr);
        EXPECT_TRUE(modals.shown.isEmpty());
        EXPECT_EQ(boxes.texts(), QStringList{kDenied});
    }
    // ...and a window reached another way writes nothing.
    auto f = open();
    const qint64 id = f->CurrentId();
    // The window must stand on a row, or the edit and the deletion would have nothing to act on.
    ASSERT_GE(id, 0);
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {{"new", [&] { f->Record->newRecord(); }},
                          {"edit", [&] { f->Record->editRecord(); }},
                          {"delete", [&] { f->Record->deleteRecord(); }}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // An OK is ready for the deletion's question. The question must not come: the refusal is
        // the one text expected, and the row count after the loop shows that nothing was deleted.
        MsgBoxScript boxes({mrOk});
        // RunAction gives false for an action that was refused, and the window stays in browsing.
        EXPECT_FALSE(RunAction(s.run));
        EXPECT_EQ(boxes.texts(), QStringList{kDenied});
        EXPECT_EQ(f->State(), QStringLiteral("B"));
    }
    EXPECT_EQ(fresh(QStringLiteral("SELECT COUNT(*) FROM RAPPORT")), rows);
}

TEST_F(RapportTest, ATitleClickedTwiceSortsDescendingAndAThirdTimeAscendingAgain) {
    MsgBoxScript boxes;
    auto f = open();
    // The catalogue's own order first.
    QStringList byGroup;
    for (int r = 0; r < f->List->rowCount(); ++r) byGroup << f->List->value(r, QStringLiteral("GROUPE_ID")).toString();
    QStringList sortedGroups = byGroup;
    // Sorted by number, as texts would put 10 before 2. Rows of one group have the same text here,
    // so their order among themselves does not matter.
    std::stable_sort(sortedGroups.begin(), sortedGroups.end(),
                     [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(byGroup, sortedGroups);

    // The expected orders are asked of the database, so they follow its collation. Equal titles go
    // by ascending id in both directions: the descending list is not the ascending one reversed.
    const QStringList ascending =
        sqltest::column(conn(), QStringLiteral("SELECT TRIM(TITRE) FROM RAPPORT ORDER BY TITRE, ID_RAPPORT"));
    const QStringList descending =
        sqltest::column(conn(), QStringLiteral("SELECT TRIM(TITRE) FROM RAPPORT ORDER BY TITRE DESC, ID_RAPPORT"));
    // With an empty or very short list the comparisons below would hold without proving a sort.
    ASSERT_GT(ascending.size(), 10);
    // Through the column title itself, then as the window's command.
    QHeaderView* header = f->grdRapport->horizontalHeader();
    const int titre = f->grdRapport->columnOfField(QStringLiteral("TITRE"));
    ASSERT_GE(titre, 0);
    // The signal a click on the title sends. The two SortOn calls after it continue the same
    // sequence: the first turns the order round, the second turns it back.
    Q_EMIT header->sectionClicked(titre);
    EXPECT_EQ(column(*f, "TITRE"), ascending);
    EXPECT_TRUE(f->SortOn(QStringLiteral("TITRE")));
    EXPECT_EQ(column(*f, "TITRE"), descending);
    EXPECT_TRUE(f->SortOn(QStringLiteral("TITRE")));
    EXPECT_EQ(column(*f, "TITRE"), ascending);

    // The family label is computed and a hidden column is not the grid's: no sort.
    EXPECT_FALSE(f->SortOn(QStringLiteral("LIB_GROUPE")));
    EXPECT_FALSE(f->SortOn(QStringLiteral("VISIBLE")));
    EXPECT_EQ(column(*f, "TITRE"), ascending);
    EXPECT_TRUE(boxes.calls.empty());
}
