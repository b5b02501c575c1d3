// The pro-forma and delivery-note picker: the client's documents, several
// selected and handed back in PickedDocIds, the refusal without selection, and
// the print and view commands on the current row's document.
#include <gtest/gtest.h>
#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include "core/LoginTestUtil.h"
#include "documents/DocOpeners.h"
#include "documents/DocValues.h"
#include "printing/DocNote.h"
#include "printing/RunLayout.h"
#include "sales/UGetProf.h"

namespace {

// Fixture for the picker's tests. The pro-forma and delivery-note tables receive the same four
// documents, so a test can loop over both kinds and expect the same ids. Client 7 owns 11, 12 and
// 14, client 8 owns only 13, and another client number gives an empty list. PickedDocIds is shared
// state that outlives a window, hence the clearing before and after each test.
class GetProf : public logintest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        PickedDocIds.clear();
        const int y = QDate::currentDate().year();
        for (const char* table : {"FENT_P", "FENT_L"}) {
            // Number 00011 is dated after 00012, so a list sorted by date differs from one sorted
            // by number or id.
            doc(table, 11, "00011", QDate(y, 3, 5), 7, 1000, 190);
            doc(table, 12, "00012", QDate(y, 1, 20), 7, 250.5, 47.6);
            doc(table, 13, "00013", QDate(y, 2, 1), 8, 99, 0); // another client
            doc(table, 14, "00014", QDate(y, 6, 1), 7, 1234567.8, 0);
        }
    }
    // The runner and openers registered by the print and view test hold a reference to a vector
    // local to its body. They are reset here, so that no later test can call them once that vector
    // is gone.
    void TearDown() override {
        SetLayoutRunner(nullptr);
        RegisterDocOpener(QStringLiteral("FENT_P"), nullptr);
        RegisterDocOpener(QStringLiteral("FENT_L"), nullptr);
        PickedDocIds.clear();
        SessionTest::TearDown();
    }
    // Writes one header row through the same statement for both tables. Only FENT_P takes the
    // extra MP column, with a literal 0: its text ends in "MTTVA, MP) VALUES (..., :TVA, 0)",
    // while for FENT_L both insertions are empty. The table name is put in the text because SQL
    // parameters can carry values only.
    void doc(const char* table, int id, const char* no, const QDate& d, int client, double ht, double tva) {
        fb::Query q(conn(),
                    QStringLiteral("INSERT INTO %1 (ID_FACT, NOFACT, DFACT, ID_CLIENT, MTHT, MTTVA%2) VALUES "
                                   "(:ID, :NO, :D, :C, :HT, :TVA%3)")
                        .arg(QLatin1String(table),
                             QLatin1String(table) == QLatin1String("FENT_P") ? QStringLiteral(", MP") : QString(),
                             QLatin1String(table) == QLatin1String("FENT_P") ? QStringLiteral(", 0") : QString()));
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        q.ParamByName(QStringLiteral("NO")).AsString(QLatin1String(no));
        q.ParamByName(QStringLiteral("D")).AsDate(d);
        q.ParamByName(QStringLiteral("C")).AsInteger(client);
        q.ParamByName(QStringLiteral("HT")).AsDouble(ht);
        q.ParamByName(QStringLiteral("TVA")).AsDouble(tva);
        q.ExecSQL();
        conn().Commit();
    }
    // Adds whole rows to the selection without clearing what was selected, and leaves the current
    // row where it was. On an empty grid the index is invalid and nothing gets selected.
    static void select(TfrmGetProf& w, std::initializer_list<int> rows) {
        for (int r : rows)
            w.grdDocs->selectionModel()->select(w.grdDocs->model()->index(r, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Column 0 from top to bottom, that is, the document numbers in displayed order. Each row must
    // have an item in that column.
    static QStringList numbers(TfrmGetProf& w) {
        QStringList n;
        for (int r = 0; r < w.grdDocs->rowCount(); ++r) n << w.grdDocs->item(r, 0)->text();
        return n;
    }
};

} // namespace

TEST_F(GetProf, EachKindListsTheClientsDocumentsByDateAndReturnsTheSelectedOnes) {
    struct Case {
        QString kind, caption, view;
    } cases[] = {
        {QStringLiteral("P"), QStringLiteral("Listing des Proformas"), QStringLiteral("Voir la proforma")},
        {QStringLiteral("L"), QStringLiteral("Listing des B.Ls"), QStringLiteral("Voir le B.L")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        // The previous kind left its ids here; without clearing, a picker that returned nothing
        // could still pass.
        PickedDocIds.clear();
        TfrmGetProf w;
        w.Kind = c.kind;
        w.IdClient = 7;
        w.lNomClient->setText(QStringLiteral("CLIENT 7"));
        w.show();
        EXPECT_EQ(w.windowTitle(), c.caption);
        EXPECT_EQ(w.mnView->text(), c.view);
        // 20 January, 5 March, then 1 June; 00013 belongs to client 8 and must not appear.
        EXPECT_EQ(numbers(w), (QStringList{QStringLiteral("00012"), QStringLiteral("00011"), QStringLiteral("00014")}));
        // Row 2 is document 00014: 1234567.8 is shown with spaced thousands and two decimals.
        EXPECT_EQ(w.grdDocs->item(2, 2)->text(), QStringLiteral("1 234 567.80"));
        EXPECT_EQ(w.grdDocs->item(1, 3)->text(), QStringLiteral("190.00"));
        // Selected in another order than the grid's: the ids come in the grid's.
        select(w, {2, 0});
        MsgBoxScript box;
        clickButton(&w, QStringLiteral("btnOk"));
        EXPECT_TRUE(box.calls.empty());
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
        EXPECT_EQ(PickedDocIds, (QList<int>{12, 14}));
    }
}

// Client 7 serves for the refusal because several documents leave the selection empty on opening;
// client 8's single document would be selected already.
TEST_F(GetProf, ImportWithoutSelectionIsRefusedAndCancelReturnsNothing) {
    struct Case {
        QString kind, message;
        int client;
    } cases[] = {
        {QStringLiteral("P"), QStringLiteral("Veuillez sélectionner, au moins, une Proforma S.V.P !"), 7},
        {QStringLiteral("L"), QStringLiteral("Veuillez sélectionner, au moins, un B.L S.V.P !"), 7},
        {QStringLiteral("P"), QStringLiteral("Veuillez sélectionner, au moins, une Proforma S.V.P !"), 99}, // none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        TfrmGetProf w;
        w.Kind = c.kind;
        w.IdClient = c.client;
        w.show();
        MsgBoxScript box;
        // The direct call and the menu action must each refuse, which is why the same message is
        // expected twice.
        EXPECT_FALSE(w.Import());
        w.mnImport->trigger();
        EXPECT_EQ(box.texts(), (QStringList{c.message, c.message}));
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(PickedDocIds.isEmpty());
        if (c.client == 99) {
            EXPECT_EQ(w.grdDocs->rowCount(), 0);
        }
        // For client 7 this selects a real row, so the cancel shows that a selection alone does
        // not fill PickedDocIds. For client 99 it selects nothing.
        select(w, {0});
        clickButton(&w, QStringLiteral("btnCancel"));
        EXPECT_EQ(w.result(), int(QDialog::Rejected));
        EXPECT_TRUE(PickedDocIds.isEmpty());
    }
}

TEST_F(GetProf, PrintAndViewTakeTheCurrentRowsDocumentInItsLayoutAndEditor) {
    struct Shown {
        QString what;
        qint64 id;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
    // Records the layout's class and document instead of printing. The cast is to a reference, so
    // a layout of another family throws rather than being recorded.
    SetLayoutRunner([&](TRptLayout& layout, QWidget*) {
        shown.push_back(
            {QLatin1String(layout.metaObject()->className()), dynamic_cast<TDocNoteLayout&>(layout).IdFact});
    });
    for (const char* table : {"FENT_P", "FENT_L"})
        RegisterDocOpener(QLatin1String(table), [&shown, table](QWidget*, qint64 id) {
            shown.push_back({QLatin1String(table), id});
            return false;
        });
    struct Case {
        // Order matters in the comparison: the print entry comes first, then the view entry.
        QString kind;
        std::vector<Shown> expected;
    } cases[] = {
        {QStringLiteral("P"), {{QStringLiteral("TfrmRptFactProf"), 11}, {QStringLiteral("FENT_P"), 11}}},
        {QStringLiteral("L"), {{QStringLiteral("TfrmRptBL"), 11}, {QStringLiteral("FENT_L"), 11}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        shown.clear();
        TfrmGetProf w;
        w.Kind = c.kind;
        w.IdClient = 7;
        w.show();
        EXPECT_FALSE(w.btnPrint->isEnabled()); // nothing selected yet
        EXPECT_FALSE(w.mnPrint->isEnabled());
        // Viewing needs no selection, unlike printing.
        EXPECT_TRUE(w.mnView->isEnabled());
        select(w, {0, 2});
        // NoUpdate moves the current row without touching the selection. Rows 0 and 2 (ids 12 and
        // 14) stay selected while row 1 (id 11) is current, so the expected 11 can only come from
        // the current row.
        w.grdDocs->setCurrentCell(1, 0, QItemSelectionModel::NoUpdate);
        EXPECT_TRUE(w.btnPrint->isEnabled());
        EXPECT_TRUE(w.mnPrint->isEnabled());
        clickButton(&w, QStringLiteral("btnPrint"));
        w.mnView->trigger();
        EXPECT_EQ(shown, c.expected);
    }
}

TEST_F(GetProf, ASingleDocumentIsChosenAlreadyAndEnterImportsTheCurrentRow) {
    struct Case {
        QString kind, hint;
        int client;
        QList<int> picked;
    } cases[] = {
        {QStringLiteral("L"),
         QStringLiteral("Maintenir la touche Ctrl enfoncée et cliquer sur les B.Ls à sélectionner"),
         8,
         {13}},
        {QStringLiteral("P"),
         QStringLiteral("Maintenir la touche Ctrl enfoncée et cliquer sur les proformas à sélectionner"),
         8,
         {13}},
        {QStringLiteral("L"),
         QStringLiteral("Maintenir la touche Ctrl enfoncée et cliquer sur les B.Ls à sélectionner"),
         7,
         {12}}, // several: none chosen, Enter takes the first, current row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString() + " " + std::to_string(c.client));
        PickedDocIds.clear();
        TfrmGetProf w;
        w.Kind = c.kind;
        w.IdClient = c.client;
        w.show();
        EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lHint"))->text(), c.hint);
        // Client 8's only document is selected on opening; client 7's three are not.
        EXPECT_EQ(w.grdDocs->selectionModel()->selectedRows().size(), c.client == 8 ? 1 : 0);
        MsgBoxScript box;
        // With nothing selected for client 7, Enter still accepts and returns row 0, id 12, where
        // the import command in the same state refuses.
        QTest::keyClick(w.grdDocs, Qt::Key_Return);
        EXPECT_TRUE(box.calls.empty());
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
        EXPECT_EQ(PickedDocIds, c.picked);
    }
}
