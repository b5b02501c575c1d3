// The SQL console: the supervisor only, its own transaction ended by Commit or
// Rollback, scripts with their own terminator, the closing question and the
// history of what was run.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include "MaintenanceFixture.h"
#include "core/MenuRegistry.h"
#include "maintenance/Register.h"
#include "maintenance/USql.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"

using namespace mtest;

namespace {

class SqlConsoleTest : public MaintenanceTest {
protected:
    // The client's name as the shared connection sees it (committed rows only).
    QString sharedName(int id) {
        fb::Query q(dm->NARDEX, QStringLiteral("SELECT NOM FROM FCL WHERE ID_CLIENT = %1").arg(id));
        q.Open();
        const QString name = q.Eof() ? QString() : q.FieldByIndex(0).AsString();
        q.Close();
        dm->NARDEX.Commit();
        return name;
    }
    qint64 triggerCount(const QString& name) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = '") + name +
                      QStringLiteral("'"));
    }
    static void type(TfrmSql& frm, const QString& text) { frm.Memo1->setPlainText(text); }
};

TEST_F(SqlConsoleTest, RefusedToAnyoneButTheSupervisorWhateverOpensIt) {
    WC().IsSupervisor = false;
    RegisterMaintenanceMenu();
    // The four items of this subsystem have their handlers (enabled in the menu).
    for (const char* item : {"mnCloture", "mnDataTransfert", "mnExportToCentral"})
        EXPECT_TRUE(RegisteredMenuHandler(QString::fromLatin1(item))) << item;
    MenuHandler open = RegisteredMenuHandler(QStringLiteral("mnSQL"));
    ASSERT_TRUE(open);
    MsgBoxScript box;
    ModalScript modal;
    open(nullptr);
    EXPECT_TRUE(modal.shown.isEmpty()) << "the console opened for a user";
    ASSERT_EQ(box.texts(), QStringList{QStringLiteral("Alerte de sécurité : Ecriture non autorisée !")});

    // Created by any other path, the window itself runs nothing for him.
    TfrmSql frm;
    type(frm, QStringLiteral("UPDATE FCL SET NOM = 'X' WHERE ID_CLIENT = 5"));
    EXPECT_FALSE(frm.btnExec->isEnabled());
    EXPECT_FALSE(frm.btnOpen->isEnabled());
    EXPECT_FALSE(frm.btnSqlProc->isEnabled());
    frm.btnExecClick();
    EXPECT_FALSE(frm.connection().IsOpen());
    EXPECT_EQ(sharedName(5), "ÉPICERIE DU CENTRE");

    // The supervisor gets the window.
    WC().IsSupervisor = true;
    box.calls.clear();
    modal.push([](QDialog* d) { return qobject_cast<TfrmSql*>(d) ? int(QDialog::Rejected) : -1; });
    open(nullptr);
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmSql")});
    EXPECT_TRUE(box.calls.empty());
}

TEST_F(SqlConsoleTest, WritesStayInTheConsolesTransactionUntilCommitOrRollback) {
    MsgBoxScript box;
    TfrmSql frm;
    ASSERT_TRUE(frm.connection().IsOpen());
    type(frm, QStringLiteral("UPDATE FCL SET NOM = 'CHANGÉ' WHERE ID_CLIENT = 5"));
    frm.btnExecClick();
    ASSERT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(frm.HasPendingWrites());
    EXPECT_EQ(frm.stPanels[0]->text(), "Transaction en cours");
    EXPECT_TRUE(frm.btnRollback->isEnabled());
    EXPECT_EQ(sharedName(5), "ÉPICERIE DU CENTRE") << "the shared connection saw an uncommitted write";

    // A commit on the shared connection does not carry the console's write.
    exec(QStringLiteral("UPDATE FFR SET NOM = 'AUTRE' WHERE ID_FOUR = 3"));
    frm.btnRollbackClick();
    EXPECT_FALSE(frm.HasPendingWrites());
    EXPECT_TRUE(frm.stPanels[0]->text().isEmpty());
    EXPECT_EQ(sharedName(5), "ÉPICERIE DU CENTRE");

    frm.btnExecClick();
    frm.btnCommitClick();
    EXPECT_EQ(sharedName(5), "CHANGÉ");
    EXPECT_FALSE(frm.btnCommit->isEnabled());

    // A query shows its rows in the grid, read in the console's transaction.
    type(frm, QStringLiteral("SELECT ID_CLIENT, NOM FROM FCL WHERE ID_CLIENT = 5"));
    frm.btnOpenClick();
    auto* model = qobject_cast<UQueryModel*>(frm.grdSQL->model());
    ASSERT_TRUE(model);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), "CHANGÉ");
    EXPECT_FALSE(frm.HasPendingWrites()) << "a query is not a write";

    // An engine error reaches the error box; the times are still shown.
    type(frm, QStringLiteral("UPDATE NO_SUCH_TABLE SET X = 1"));
    frm.btnExecClick();
    EXPECT_EQ(box.calls.size(), 1u);
    EXPECT_FALSE(frm.stPanels[2]->text().isEmpty());
    EXPECT_FALSE(frm.stPanels[3]->text().isEmpty());
}

TEST_F(SqlConsoleTest, ScriptWithATerminatorChangeRunsAsOneAndRollsBackAsOne) {
    const QString script = QStringLiteral(
        "UPDATE FCL SET NOM = 'PAR SCRIPT' WHERE ID_CLIENT = 5;\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER T_CONSOLE_TEST FOR FFR BEFORE UPDATE AS\n"
        "BEGIN\n"
        "  NEW.CONTACT = 'VU';\n"
        "END^\n"
        "SET TERM ; ^\n");
    MsgBoxScript box;
    TfrmSql frm;
    type(frm, script);
    frm.btnSqlProcClick();
    ASSERT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(frm.HasPendingWrites());
    EXPECT_EQ(triggerCount(QStringLiteral("T_CONSOLE_TEST")), 0);
    frm.btnRollbackClick();
    EXPECT_EQ(triggerCount(QStringLiteral("T_CONSOLE_TEST")), 0);
    EXPECT_EQ(sharedName(5), "ÉPICERIE DU CENTRE");

    frm.btnSqlProcClick();
    frm.btnCommitClick();
    EXPECT_EQ(triggerCount(QStringLiteral("T_CONSOLE_TEST")), 1);
    EXPECT_EQ(sharedName(5), "PAR SCRIPT");
    exec(QStringLiteral("UPDATE FFR SET NOM = 'X' WHERE ID_FOUR = 3"));
    fb::Query q(dm->NARDEX, QStringLiteral("SELECT CONTACT FROM FFR WHERE ID_FOUR = 3"));
    q.Open();
    EXPECT_EQ(q.FieldByIndex(0).AsString(), "VU");
}

TEST_F(SqlConsoleTest, ClosingWithWritesPendingAsksToKeepDropOrStay) {
    struct Case {
        int answer;
        bool closed;
        const char* name; // committed name, when closed
    } cases[] = {
        {mrCancel, false, nullptr},
        {mrNo, true, "ÉPICERIE DU CENTRE"},
        {mrYes, true, "FERMÉ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        MsgBoxScript box({c.answer});
        TfrmSql frm;
        frm.show();
        type(frm, QStringLiteral("UPDATE FCL SET NOM = 'FERMÉ' WHERE ID_CLIENT = 5"));
        frm.btnExecClick();
        frm.reject(); // Escape
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(box.calls[0].buttons, mbYesNoCancel);
        EXPECT_EQ(frm.isVisible(), !c.closed);
        if (!c.closed) {
            EXPECT_TRUE(frm.connection().InTransaction());
            EXPECT_EQ(sharedName(5), "ÉPICERIE DU CENTRE");
            frm.btnRollbackClick();
        } else {
            EXPECT_EQ(sharedName(5), QString::fromUtf8(c.name));
        }
    }
    // Only read: the window closes without a question.
    MsgBoxScript box;
    TfrmSql frm;
    frm.show();
    type(frm, QStringLiteral("SELECT * FROM FCL"));
    frm.btnOpenClick();
    frm.reject();
    EXPECT_TRUE(box.calls.empty());
    EXPECT_FALSE(frm.isVisible());
}

TEST_F(SqlConsoleTest, ButtonsFollowTheTextAndTheHistoryShowsTheLastStatementFirst) {
    MsgBoxScript box;
    TfrmSql frm;
    type(frm, QStringLiteral("   \n  "));
    for (QPushButton* b : {frm.btnOpen, frm.btnExec, frm.btnSqlProc, frm.btnPrior, frm.btnNext})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    const QStringList statements = {QStringLiteral("SELECT 1 FROM RDB$DATABASE"),
                                    QStringLiteral("SELECT 2 FROM RDB$DATABASE")};
    for (const QString& s : statements) {
        type(frm, s);
        EXPECT_TRUE(frm.btnOpen->isEnabled());
        frm.btnOpenClick();
    }
    EXPECT_EQ(frm.SqlHistory, statements);
    EXPECT_TRUE(frm.btnPrior->isEnabled());
    EXPECT_FALSE(frm.btnNext->isEnabled());
    frm.btnPriorClick();
    EXPECT_EQ(frm.Memo1->toPlainText(), statements[1]);
    frm.btnPriorClick();
    EXPECT_EQ(frm.Memo1->toPlainText(), statements[0]);
    EXPECT_FALSE(frm.btnPrior->isEnabled());
    EXPECT_TRUE(frm.btnNext->isEnabled());
    frm.btnNextClick();
    EXPECT_EQ(frm.Memo1->toPlainText(), statements[1]);
    EXPECT_FALSE(frm.btnNext->isEnabled());

    // A file's lines replace the text; one that cannot be read is said so.
    QTemporaryFile f;
    ASSERT_TRUE(f.open());
    f.write("SELECT 3\r\nFROM RDB$DATABASE\r\n");
    f.close();
    frm.LoadFile(f.fileName());
    EXPECT_EQ(frm.Memo1->toPlainText(), "SELECT 3\nFROM RDB$DATABASE\n");
    frm.LoadFile(root.path() + QStringLiteral("/missing.txt"));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Mauvais format de fichier !")});
    EXPECT_TRUE(box.calls.size() == 1);
}

} // namespace
