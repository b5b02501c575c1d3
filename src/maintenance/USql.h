#pragma once
// The supervisor's SQL console: a query shown in a grid, a single statement or
// a script of several, typed or loaded from a file, run on a connection of the
// console's own to the open dossier database. What is run stays in one
// transaction that the supervisor ends with "Commit" or "Rollback"; closing
// the window with writes pending asks what to do with them. While writes are
// pending, the console looks every few seconds whether other workstations
// wait on the dossier: it then says that its transaction keeps them waiting,
// names it, and offers to end it.
#include <QDialog>
#include <QStringList>
#include <QTime>
#include <memory>
#include "fb/Connection.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTimer;
class TDBGrid;
class UQueryModel;

class TfrmSql : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSql(QWidget* parent = nullptr);
    ~TfrmSql() override;

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnExec = nullptr;
    QPushButton* btnSqlProc = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCommit = nullptr;
    QPushButton* btnRollback = nullptr;
    TDBGrid* grdSQL = nullptr;
    QStatusBar* stBar = nullptr;
    // Status panels: 0 the transaction, 1 start time, 2 end time, 3 duration.
    QLabel* stPanels[4] = {};
    QMenu* popup = nullptr;
    QAction* mnOpen = nullptr; // "Ouvrir"
    QAction* mnExec = nullptr; // "Exécuter"
    QAction* mnProc = nullptr; // "Processor"
    QAction* mnLoad = nullptr; // "Charger un fichier"
    QAction* mnSave = nullptr; // "Sauvegarder" (no action)
    QAction* mnPrint = nullptr; // "Imprimer"

    QStringList SqlHistory;
    int HistoryPos = 0;

    // Whether the console may be used by the session's user (the supervisor).
    static bool Allowed();
    // The console's own connection (open while the window lives and the user
    // is the supervisor).
    fb::Connection& connection() { return m_conn; }
    // Statements run since the transaction last ended that may have written.
    bool HasPendingWrites() const { return m_pendingWrites; }

    void UpdateButtons();
    void btnOpenClick();
    void btnExecClick();
    void btnSqlProcClick();
    void btnPriorClick();
    void btnNextClick();
    // False when the engine refused the commit (rolled back, message shown).
    bool btnCommitClick();
    void btnRollbackClick();
    // Replaces the editor's text with a text file's lines; "Mauvais format de
    // fichier !" when it cannot be read. Without a name the file dialog asks.
    void LoadFile(const QString& fileName = QString());
    void PrintResult();

    // The other attachments whose statement has been running for a while
    // (a workstation waiting on a row this transaction keeps), each as
    // "user, program (process) depuis hh:mm:ss"; read on an attachment of
    // its own, so that it sees them as they are now.
    QStringList WaitingOthers();
    // With writes pending and others waiting: says so in the status bar and,
    // once per transaction, names the transaction and offers to commit (Yes)
    // or roll it back (No); Cancel keeps it. Run by the window's timer.
    void CheckWaiters();
    // "La transaction N° n de la console, ouverte à hh:mm:ss"
    QString TransactionName() const;

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Runs one of the three actions with its times in the status bar.
    void run(const std::function<void()>& action, bool recordHistory);
    void showTransactionState();
    // The closing question: true when the window may close.
    bool mayClose();
    fb::Connection m_conn;
    std::unique_ptr<UQueryModel> m_model;
    bool m_pendingWrites = false;
    bool m_closing = false;
    QTimer* m_waitersTimer = nullptr;
    qint64 m_transactionId = 0; // the transaction holding the pending writes
    QTime m_pendingSince;
    qint64 m_askedFor = 0; // the transaction whose waiters the user was asked about
    qint64 m_ownAttachment = 0;
};

// The menu item "S&QL" and its shortcut: refused to anyone but the supervisor,
// else the console shown modally.
void OpenSqlConsole(QWidget* parent);
