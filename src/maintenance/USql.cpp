/*
 * An SQL console in a window of its own: text typed, loaded from a file or recalled from the
 * history runs on a connection that belongs to the window, and rows go to a grid. The run buttons
 * hand their work to run(), which times it and then has showTransactionState() bring the first
 * status panel, the buttons and a timer in line with the transaction. That method works from
 * m_pendingWrites, which the run actions set. While writes are pending, the timer looks through a
 * second connection for other users held up by them. Pending work ends by commit, rollback or the
 * question asked at closing.
 */
#include "maintenance/USql.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "core/WorkingContext.h"
#include "fb/Attachments.h"
#include "fb/Query.h"
#include "fb/Script.h"
#include "platform/Busy.h"
#include "printing/URptDyn_List.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UInputQuery.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

const QString kPendingText = QStringLiteral("Transaction en cours");
// Takes the place of kPendingText while a check finds somebody waiting; the next check that finds
// nobody puts the plain text back.
const QString kWaitedText = QStringLiteral("Transaction en cours : d'autres postes attendent sa fin");
// How long another attachment's statement runs before it counts as waiting.
constexpr int kWaitingAfterSeconds = 2;
// Time between two checks, in milliseconds. With the 2 seconds above, a waiting statement is
// normally noticed 2 to 7 seconds after it started.
constexpr int kWaitersCheckMs = 5000;

// What a statement of a script asks of the transaction itself.
enum class TransactionWord { None, Commit, Rollback };

// Tells whether a statement does nothing but end the transaction, so that the caller uses the
// connection's own Commit or Rollback rather than sending the text. "commit work" gives Commit;
// "COMMIT RETAIN" gives None and goes to the engine as typed.
TransactionWord transactionWord(const QString& statement) {
    // \A and \z tie the pattern to the whole statement, so the word COMMIT inside a longer one,
    // such as a procedure body, does not count.
    static const QRegularExpression commit(QStringLiteral("\\A\\s*COMMIT(\\s+WORK)?\\s*\\z"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rollback(QStringLiteral("\\A\\s*ROLLBACK(\\s+WORK)?\\s*\\z"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString s = fb::Script::StripLeadingComments(statement);
    if (commit.match(s).hasMatch()) return TransactionWord::Commit;
    if (rollback.match(s).hasMatch()) return TransactionWord::Rollback;
    return TransactionWord::None;
}

QString timeText(const QTime& t) { return t.toString(QStringLiteral("hh:mm:ss")); }

} // namespace

// Read from the working context at each call and not kept, so a change of user counts from the
// next button update or run.
bool TfrmSql::Allowed() { return WC().IsSupervisor; }

// Builds the window first and opens the attachment last. While that attachment is not open,
// UpdateButtons leaves the run buttons disabled, so the window can exist without a connection.
TfrmSql::TfrmSql(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSql"));
    setWindowTitle(QStringLiteral("SQL"));
    resize(820, 600);

    auto* top = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto makeButton = [this, buttons](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter
        // pressed outside the text could run a statement or commit.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnOpen = makeButton("btnOpen", QStringLiteral("Open"), QString());
    btnExec = makeButton("btnExec", QStringLiteral("Exec"), QString());
    btnSqlProc = makeButton("btnSqlProc", QStringLiteral("SqlProc"), QString());
    btnPrior = makeButton("btnPrior", QStringLiteral("<"), QStringLiteral("Localiser la PPO précédente"));
    btnNext = makeButton("btnNext", QStringLiteral(">"), QStringLiteral("Localiser la PPO suivante"));
    buttons->addStretch();
    btnCommit = makeButton("btnCommit", QStringLiteral("Commit"), QStringLiteral("Valider la transaction"));
    btnRollback = makeButton("btnRollback", QStringLiteral("Rollback"), QStringLiteral("Annuler la transaction"));
    top->addLayout(buttons);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    Memo1->setFont(mono);
    // Mouse events of a scroll area arrive at its viewport, so the filter for the double click has
    // to sit there and not on Memo1 itself.
    Memo1->viewport()->installEventFilter(this);
    top->addWidget(Memo1, 2);

    grdSQL = new TDBGrid(this);
    grdSQL->setObjectName(QStringLiteral("grdSQL"));
    top->addWidget(grdSQL, 3);

    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    // Panel 0 tells the transaction's state, 1 the start time of the last run, 2 its end time and
    // 3 its duration.
    for (int i = 0; i < 4; ++i) {
        stPanels[i] = new QLabel(this);
        stPanels[i]->setObjectName(QStringLiteral("stPanel%1").arg(i));
        stPanels[i]->setMinimumWidth(i == 0 ? 160 : 110);
        stBar->addWidget(stPanels[i], i == 0 ? 0 : 1);
    }
    top->addWidget(stBar);

    popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("popup"));
    mnOpen = popup->addAction(QStringLiteral("Ouvrir"));
    mnExec = popup->addAction(QStringLiteral("Exécuter"));
    mnProc = popup->addAction(QStringLiteral("Processor"));
    popup->addSeparator();
    mnLoad = popup->addAction(QStringLiteral("Charger un fichier"));
    mnSave = popup->addAction(QStringLiteral("Sauvegarder"));
    mnPrint = popup->addAction(QStringLiteral("Imprimer"));
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popup->exec(Memo1->mapToGlobal(p)); });
    grdSQL->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdSQL, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popup->exec(grdSQL->viewport()->mapToGlobal(p)); });

    connect(btnOpen, &QPushButton::clicked, this, [this] { btnOpenClick(); });
    connect(btnExec, &QPushButton::clicked, this, [this] { btnExecClick(); });
    connect(btnSqlProc, &QPushButton::clicked, this, [this] { btnSqlProcClick(); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { btnPriorClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnCommit, &QPushButton::clicked, this, [this] { btnCommitClick(); });
    connect(btnRollback, &QPushButton::clicked, this, [this] { btnRollbackClick(); });
    connect(mnOpen, &QAction::triggered, this, [this] { btnOpenClick(); });
    connect(mnExec, &QAction::triggered, this, [this] { btnExecClick(); });
    connect(mnProc, &QAction::triggered, this, [this] { btnSqlProcClick(); });
    connect(mnLoad, &QAction::triggered, this, [this] { LoadFile(); });
    connect(mnPrint, &QAction::triggered, this, [this] { PrintResult(); });
    // Emptying the text, or leaving only blanks, must disable the run buttons at once.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { UpdateButtons(); });

    // The console's own attachment: its transaction holds only what is run
    // here, whatever the other windows commit on the shared connection.
    if (Allowed()) {
        RunAction([this] {
            const WorkingContext& wc = WC();
            m_conn.Open(AttachName(wc.DatabaseName), wc.DbUser, wc.DbPassword);
            fb::Query q(m_conn, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
            q.Open();
            // WaitingOthers needs this number to leave the console's own statements out of its
            // search.
            m_ownAttachment = q.FieldByIndex(0).AsInteger();
            q.Close();
            // Ends the transaction used to read the number, so the window starts with none and
            // Commit and Rollback are disabled.
            m_conn.Rollback();
        });
    }
    // Created stopped: showTransactionState starts it when writes become pending and stops it when
    // they end.
    m_waitersTimer = new QTimer(this);
    m_waitersTimer->setInterval(kWaitersCheckMs);
    connect(m_waitersTimer, &QTimer::timeout, this, [this] { CheckWaiters(); });
    UpdateButtons();
    showTransactionState();
}

TfrmSql::~TfrmSql() {
    // The order matters: the grid lets go of the model before it is destroyed, and the model,
    // built on m_conn, goes before the connection closes.
    grdSQL->setModel(nullptr);
    m_model.reset();
    // Whatever is still pending was either answered by the closing question
    // or belongs to a window that was never closed: it is not kept.
    if (m_conn.IsOpen()) {
        // An exception leaving a destructor would end the program, so failures are swallowed here.
        try {
            if (m_conn.InTransaction()) m_conn.Rollback();
            m_conn.Close();
        } catch (...) {}
    }
}

// Works out each button from the present state, so it can be called at any moment. HistoryPos runs
// from 0 to the history's size: after three recorded runs it is 3, which enables "<" (entry 2
// comes next) and disables ">" because 3 is not below 2.
void TfrmSql::UpdateButtons() {
    const bool hasText = !Memo1->toPlainText().trimmed().isEmpty();
    const bool usable = Allowed() && m_conn.IsOpen();
    for (QPushButton* b : {btnOpen, btnExec, btnSqlProc}) b->setEnabled(hasText && usable);
    for (QAction* a : {mnOpen, mnExec, mnProc}) a->setEnabled(hasText && usable);
    btnNext->setEnabled(!SqlHistory.isEmpty() && HistoryPos < SqlHistory.size() - 1);
    btnPrior->setEnabled(!SqlHistory.isEmpty() && HistoryPos > 0);
    const bool inTransaction = m_conn.IsOpen() && m_conn.InTransaction();
    btnCommit->setEnabled(inTransaction);
    btnRollback->setEnabled(inTransaction);
}

// To be called after anything that may have started or ended the console's transaction: the panel,
// the timer and the buttons all follow from what it finds.
void TfrmSql::showTransactionState() {
    // The run actions set the flag even for a COMMIT or ROLLBACK; it is dropped here once the
    // connection has no transaction left.
    if (m_pendingWrites && !m_conn.InTransaction()) m_pendingWrites = false;
    // The number is asked for only while it is 0, in the pending transaction itself. The time is
    // taken here, once the run has ended.
    if (m_pendingWrites && m_transactionId == 0) {
        try {
            fb::Query q(m_conn, QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"));
            q.Open();
            m_transactionId = q.FieldByIndex(0).AsInteger();
        } catch (const fb::Error&) {}
        m_pendingSince = QTime::currentTime();
    }
    // Both numbers are cleared together, so the next pending transaction gets its own number and
    // may be asked about in its turn.
    if (!m_pendingWrites) {
        m_transactionId = 0;
        m_askedFor = 0;
    }
    stPanels[0]->setText(m_pendingWrites ? kPendingText : QString());
    // Started only when idle: start() on a running QTimer begins its interval again, so statements
    // run less than 5 seconds apart would keep putting the check off.
    if (m_waitersTimer) {
        if (m_pendingWrites && !m_waitersTimer->isActive())
            m_waitersTimer->start();
        else if (!m_pendingWrites)
            m_waitersTimer->stop();
    }
    UpdateButtons();
}

// Opening words of the questions about waiting users, for example "La transaction N° 1542 de la
// console, ouverte à 14:03:07". It has a number and a time to show only after showTransactionState
// has set them.
QString TfrmSql::TransactionName() const {
    return QStringLiteral("La transaction N° %1 de la console, ouverte à %2")
        .arg(m_transactionId)
        .arg(m_pendingSince.toString(QStringLiteral("hh:mm:ss")));
}

// Lists the other users whose statement has been active for more than kWaitingAfterSeconds, one
// line each with the time it started. Waiting is inferred from that duration alone, so a statement
// that is merely slow is listed too. Errors reach the caller, which must catch them.
QStringList TfrmSql::WaitingOthers() {
    QStringList others;
    if (!m_conn.IsOpen()) return others;
    const WorkingContext& wc = WC();
    // A separate connection is needed: Firebird's monitoring tables keep one snapshot for a whole
    // transaction, so repeated looks from the console's pending transaction would go on showing
    // the first state.
    fb::Connection look;
    look.Open(AttachName(wc.DatabaseName), wc.DbUser, wc.DbPassword);
    {
        // AttachmentWhoColumns must supply exactly four columns: the grouping names 1 to 4, the
        // sort uses column 5, and the loop reads that oldest start time as field index 4.
        fb::Query q(
            look,
            QStringLiteral("SELECT %1, MIN(S.MON$TIMESTAMP) FROM MON$STATEMENTS S JOIN MON$ATTACHMENTS A "
                           "ON A.MON$ATTACHMENT_ID = S.MON$ATTACHMENT_ID "
                           "WHERE S.MON$STATE = 1 AND %2 AND S.MON$ATTACHMENT_ID <> :OWN "
                           "AND S.MON$TIMESTAMP < DATEADD(-%3 SECOND TO CURRENT_TIMESTAMP) "
                           "GROUP BY 1, 2, 3, 4 ORDER BY 5")
                .arg(fb::AttachmentWhoColumns(QStringLiteral("A")), fb::OtherUserAttachments(QStringLiteral("A")))
                .arg(kWaitingAfterSeconds));
        q.ParamByName(QStringLiteral("OWN")).AsInteger(m_ownAttachment);
        for (q.Open(); !q.Eof(); q.Next())
            others << fb::AttachmentWho(q, 0) + QStringLiteral(", en attente depuis ") +
                    q.FieldByIndex(4).AsDateTime().time().toString(QStringLiteral("hh:mm:ss"));
    }
    // The block above has ended, so the query is gone before its transaction and connection are.
    look.Commit();
    look.Close();
    return others;
}

// Run by the timer. It refreshes the panel at each tick but puts the question once per transaction
// number; after Cancel the transaction stays open and only the panel goes on telling of the wait.
void TfrmSql::CheckWaiters() {
    if (!m_pendingWrites || !m_conn.IsOpen() || !m_conn.InTransaction()) return;
    QStringList others;
    try {
        others = WaitingOthers();
    } catch (const std::exception&) {
        return; // nothing to say when the dossier cannot be looked at
    }
    stPanels[0]->setText(others.isEmpty() ? kPendingText : kWaitedText);
    if (others.isEmpty() || m_askedFor == m_transactionId) return;
    // Noted before the box opens: the box runs its own event loop, in which the timer ticks again
    // and would otherwise open a second one.
    m_askedFor = m_transactionId;
    const int answer = MsgBox(
        TransactionName() + QStringLiteral(" garde des données que d'autres postes attendent :\r") +
            others.join(QLatin1Char('\r')) + QStringLiteral("\r\rVoulez-vous l'enregistrer (Oui) ou l'annuler (Non) ?"),
        mtWarning, mbYesNoCancel);
    if (answer == mrYes)
        btnCommitClick();
    else if (answer == mrNo)
        btnRollbackClick();
}

// Common frame of the three run buttons: start time, optional history entry, the action, then end
// time and duration. The closing steps also follow a failed action, because statements before the
// failure may have left writes pending.
void TfrmSql::run(const std::function<void()>& action, bool recordHistory) {
    const QTime start = QTime::currentTime();
    // The duration comes from a monotonic timer, not from the two displayed times, so a change of
    // the system clock does not falsify it.
    QElapsedTimer timer;
    timer.start();
    stPanels[1]->setText(timeText(start));
    stPanels[2]->clear();
    stPanels[3]->clear();
    if (recordHistory) {
        // Recorded before the action, so a statement that fails can be called back and corrected.
        // Running the same text twice gives two entries.
        SqlHistory << Memo1->toPlainText();
        // The position stands past the last entry: "previous" shows the
        // statement just run first.
        HistoryPos = int(SqlHistory.size());
        UpdateButtons();
    }
    {
        BusyCursor busy;
        RunAction([&] {
            if (!Allowed()) DenyWrite();
            action();
        });
    }
    stPanels[2]->setText(timeText(QTime::currentTime()));
    // The elapsed milliseconds are added to midnight to get a clock format: 83450 ms shows as
    // 00:01:23.450. A run of 24 hours or more would start again from zero.
    stPanels[3]->setText(QTime(0, 0).addMSecs(int(timer.elapsed())).toString(QStringLiteral("hh:mm:ss.zzz")));
    showTransactionState();
}

void TfrmSql::btnOpenClick() {
    if (!btnOpen->isEnabled()) return;
    const QString sql = Memo1->toPlainText();
    run(
        [this, sql] {
            // The old model is destroyed by the assignment that follows, so the grid must leave it
            // first. If the new query fails, the grid stays empty.
            grdSQL->setModel(nullptr);
            m_model = std::make_unique<UQueryModel>(m_conn, sql);
            m_model->open();
            // Every row is read now: the grid keeps them when the transaction
            // ends, and no later fetch starts a transaction of its own.
            m_model->fetchAll();
            grdSQL->setModel(m_model.get());
            // A selectable procedure may write as well.
            if (!sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) m_pendingWrites = true;
        },
        true);
}

void TfrmSql::btnExecClick() {
    if (!btnExec->isEnabled()) return;
    const QString sql = Memo1->toPlainText();
    run(
        [this, sql] {
            // Set before the statement runs, since one that fails can still leave the transaction
            // open. For a COMMIT or ROLLBACK, showTransactionState takes the flag away again.
            m_pendingWrites = true;
            switch (transactionWord(sql)) {
            case TransactionWord::Commit: m_conn.Commit(); break;
            case TransactionWord::Rollback: m_conn.Rollback(); break;
            case TransactionWord::None: m_conn.ExecuteImmediate(sql); break;
            }
        },
        true);
}

// Runs the text as a script, without a history entry. An error ends the loop: the statements
// already run stay in the transaction and wait for Commit or Rollback. A COMMIT within the script
// makes what precedes it final, so a later Rollback undoes only what came after.
void TfrmSql::btnSqlProcClick() {
    if (!btnSqlProc->isEnabled()) return;
    const QString script = Memo1->toPlainText();
    run(
        [this, script] {
            // The script's own terminators (SET TERM) are read by the script
            // runner; each statement then runs in the console's transaction,
            // schema changes included, until Commit or Rollback.
            const QStringList statements = fb::Script::SplitStatements(script);
            for (const QString& statement : statements) {
                m_pendingWrites = true;
                switch (transactionWord(statement)) {
                case TransactionWord::Commit: m_conn.Commit(); break;
                case TransactionWord::Rollback: m_conn.Rollback(); break;
                case TransactionWord::None: m_conn.ExecuteImmediate(statement); break;
                }
            }
            ProcessMessagesFor(500);
        },
        false);
}

// Steps back and shows that entry without running it. With three entries and the position at 3,
// successive clicks show entries 2, 1 and 0, then nothing more happens.
void TfrmSql::btnPriorClick() {
    if (HistoryPos <= 0 || SqlHistory.isEmpty()) return;
    HistoryPos = qMin(HistoryPos - 1, int(SqlHistory.size()) - 1);
    Memo1->setPlainText(SqlHistory.at(HistoryPos));
    UpdateButtons();
}

// Stops at the last entry; only a new recorded run moves the position past it.
void TfrmSql::btnNextClick() {
    if (HistoryPos + 1 >= SqlHistory.size()) return;
    ++HistoryPos;
    Memo1->setPlainText(SqlHistory.at(HistoryPos));
    UpdateButtons();
}

// True when the work is committed or there was nothing to commit; mayClose relies on false to keep
// the window open.
bool TfrmSql::btnCommitClick() {
    if (!m_conn.IsOpen() || !m_conn.InTransaction()) return true;
    const bool ok = RunAction([this] {
        try {
            m_conn.Commit();
        } catch (const fb::Error& e) {
            // The engine refused the commit: nothing of it is kept.
            try {
                // A rollback that fails as well must not hide the commit's error, which is the one
                // the user needs to read.
                m_conn.Rollback();
            } catch (...) {}
            // Cleared by hand: if the rollback failed too, the connection may still report a
            // transaction, and showTransactionState would then keep the flag.
            m_pendingWrites = false;
            throw fb::Error(
                e.message() +
                QStringLiteral("\rLes informations n'ont pas été enregistrées ! Elles ont été restaurées."));
        }
    });
    showTransactionState();
    return ok;
}

// Does nothing without a transaction. The grid is not touched: its rows were fully read
// beforehand, so it may go on showing data that has just been undone.
void TfrmSql::btnRollbackClick() {
    if (!m_conn.IsOpen() || !m_conn.InTransaction()) return;
    RunAction([this] { m_conn.Rollback(); });
    m_pendingWrites = false;
    showTransactionState();
}

// Loads the named file, or asks for one when the name is empty. The text in Memo1 is replaced only
// once a file has been opened and read; a cancelled dialog or a failed opening leaves it alone.
void TfrmSql::LoadFile(const QString& fileName) {
    QString file = fileName;
    if (file.isEmpty()) {
        QFileDialog dlg(this);
        dlg.setObjectName(QStringLiteral("OpenDialog1"));
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setDirectory(WC().AppDir);
        dlg.setNameFilters({QStringLiteral("Fichiers texte (*.txt)"), QStringLiteral("Tous les fichiers (*)")});
        if (ShowModal(&dlg) != QDialog::Accepted) return;
        file = dlg.selectedFiles().value(0);
        if (file.isEmpty()) return;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        InfoBox(QStringLiteral("Mauvais format de fichier !"));
        return;
    }
    const QByteArray bytes = f.readAll();
    // Scripts written on Windows are in its code page; UTF-8 ones are read as such.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The stateless decoder also counts a sequence cut off at the end as an error. An "é" from
    // Windows is the single byte E9, which is not valid UTF-8 before an ordinary letter, so such a
    // file takes the branch below. Plain ASCII reads the same either way.
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder cp1252("windows-1252");
        // Qt may have been built without this code page. Latin-1 then stands in; it differs only
        // for bytes 80 to 9F, such as the euro sign.
        text = cp1252.isValid() ? cp1252.decode(bytes) : QString::fromLatin1(bytes);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo1->setPlainText(text);
    UpdateButtons();
}

void TfrmSql::PrintResult() {
    QString title = QStringLiteral("Listing des ...");
    // A cancelled box keeps the proposal.
    InputQuery(QStringLiteral("Impression"), QStringLiteral("Tapez le titre du rapport SVP"), title, this);
    RunAction([this, &title] { PrintGrid(grdSQL, title, QString(), this); });
}

// Both ways of closing pass through here. Yes needs a successful commit, No rolls back, and Cancel
// keeps the window and its transaction as they are.
bool TfrmSql::mayClose() {
    if (m_closing) return true;
    if (m_conn.IsOpen() && m_conn.InTransaction()) {
        if (m_pendingWrites) {
            QStringList others;
            // A failed look at the other users must not block closing: the question is then asked
            // without naming them.
            try {
                others = WaitingOthers();
            } catch (const std::exception&) {}
            const QString waited = others.isEmpty()
                ? QString()
                : TransactionName() + QStringLiteral(" garde des données que d'autres postes attendent :\r") +
                    others.join(QLatin1Char('\r')) + QStringLiteral("\r");
            const int answer = MsgBox(waited +
                                          QStringLiteral("Une transaction est en cours.\rVoulez-vous enregistrer les "
                                                         "modifications (Oui) ou les annuler (Non) ?"),
                                      mtConfirmation, mbYesNoCancel);
            if (answer == mrYes) {
                // A refused commit keeps the window open: its message was shown.
                if (!btnCommitClick()) return false;
            } else if (answer == mrNo) {
                btnRollbackClick();
            } else {
                return false;
            }
        } else {
            // Only reads: nothing to keep.
            RunAction([this] { m_conn.Rollback(); });
        }
    }
    // QDialog::closeEvent calls reject(), which comes back to mayClose; the flag lets that second
    // pass through without asking again.
    m_closing = true;
    return true;
}

// Escape arrives here without a close event, so the pending transaction has to be settled here
// too.
void TfrmSql::reject() {
    if (mayClose()) QDialog::reject();
}

void TfrmSql::closeEvent(QCloseEvent* e) {
    if (mayClose())
        QDialog::closeEvent(e);
    else
        e->ignore();
}

bool TfrmSql::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Memo1->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        LoadFile();
        // Stops the event here, so the editor does not also select the word under the pointer.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void OpenSqlConsole(QWidget* parent) {
    RunAction([parent] {
        // The console is the supervisor's, whatever opened it (menu or keys).
        if (!TfrmSql::Allowed()) DenyWrite();
        // Lives on the stack for the length of the modal loop: leaving this block destroys it,
        // which closes the console's attachment.
        TfrmSql frm(parent);
        ShowModal(&frm);
    });
}
