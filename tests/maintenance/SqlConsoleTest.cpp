// The SQL console: the supervisor only, its own transaction ended by Commit or
// Rollback, scripts with their own terminator, the closing question and the
// history of what was run.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryFile>
#include <thread>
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

namespace {

// Records the texts of the information windows shown while it lives.
class ShownInfos : public QObject {
public:
    ShownInfos() { qApp->installEventFilter(this); }
    ~ShownInfos() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow())
                for (QLabel* l : w->findChildren<QLabel*>())
                    if (!l->text().isEmpty()) texts << l->text();
        return false;
    }
};

} // namespace

// A transaction the console leaves open keeps the rows it wrote: a
// workstation's step on them says that it waits and gives up after a few
// waits with a sentence that says why; the console names its transaction to
// the supervisor, says that others wait on it, and offers to end it.
TEST_F(SqlConsoleTest, ATransactionLeftOpenMakesTheWaitsVisibleOnBothSides) {
    TfrmSql frm;
    type(frm, QStringLiteral("UPDATE FCL SET NOM = 'CONSOLE' WHERE ID_CLIENT = 5"));
    frm.btnExecClick();
    ASSERT_TRUE(frm.HasPendingWrites());

    // This workstation's step on the same row (a one-second lock timeout, so
    // that the test does not wait the program's ten).
    dm->NARDEX.SetLockTimeout(1);
    if (dm->NARDEX.InTransaction()) dm->NARDEX.Commit();
    {
        ShownInfos infos;
        MsgBoxScript box;
        QElapsedTimer waited;
        waited.start();
        QString refusal;
        try {
            dm->WriteStepRetried([&] {
                dm->NARDEX.ExecuteImmediate(QStringLiteral("UPDATE FCL SET NOM = 'POSTE' WHERE ID_CLIENT = 5"));
            });
            ADD_FAILURE() << "written over the console's open transaction";
        } catch (const fb::Error& e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, kLockHeldMessage);
        EXPECT_LT(waited.elapsed(), 8000) << "the step waited " << waited.elapsed() << " ms";
        EXPECT_TRUE(infos.texts.contains(kLockWaitText)) << infos.texts.join(QLatin1Char('|')).toStdString();
    }
    dm->NARDEX.SetLockTimeout(10);
    EXPECT_EQ(sharedName(5), "ÉPICERIE DU CENTRE");

    // Another workstation waits on the row meanwhile: the console tells it.
    std::atomic<bool> ended{false};
    QString otherOutcome;
    std::thread other([&] {
        try {
            fb::Connection c;
            c.SetLockTimeout(20);
            c.Open(WC().DatabaseName, WC().DbUser, WC().DbPassword);
            c.ExecuteImmediate(QStringLiteral("UPDATE FCL SET NOM = 'POSTE 2' WHERE ID_CLIENT = 5"));
            c.Commit();
            otherOutcome = QStringLiteral("written");
        } catch (const std::exception& e) {
            otherOutcome = QString::fromUtf8(e.what());
        }
        ended = true;
    });
    QStringList waiting;
    for (int i = 0; i < 60 && waiting.isEmpty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (i >= 25) waiting = frm.WaitingOthers();
    }
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_TRUE(waiting[0].startsWith(WC().DbUser.toUpper())) << waiting[0].toStdString();
    EXPECT_FALSE(ended);
    {
        const QString name = frm.TransactionName();
        EXPECT_TRUE(name.startsWith(QStringLiteral("La transaction N° "))) << name.toStdString();
        MsgBoxScript box({mrYes});
        frm.CheckWaiters();
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_TRUE(
            box.calls[0].text.startsWith(name + QStringLiteral(" garde des données que d'autres postes attendent :")))
            << box.calls[0].text.toStdString();
        EXPECT_TRUE(box.calls[0].text.endsWith(QStringLiteral("Voulez-vous l'enregistrer (Oui) ou l'annuler (Non) ?")));
    }
    // Yes committed it: the other workstation goes on.
    EXPECT_FALSE(frm.HasPendingWrites());
    other.join();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(otherOutcome.isEmpty());
    // The console's change is kept; the other workstation's follows it or
    // met it as a conflict, never lost silently.
    const QString now = sharedName(5);
    EXPECT_TRUE(now == QStringLiteral("POSTE 2") || now == QStringLiteral("CONSOLE")) << now.toStdString();
}
