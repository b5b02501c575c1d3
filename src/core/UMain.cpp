#include "core/UMain.h"

#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

#include "ui/Modal.h"
#include "core/UConnect.h"
#include "core/UDM.h"
#include "core/UInfos.h"
#include "ui/UMsgBox.h"
#include "ui/UListFrame.h"
#include "core/UOptions.h"
#include "core/MenuRegistry.h"
#include "core/RightsObjects.h"
#include "core/UPassWord.h"
#include "core/USession.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Background.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "platform/IniFile.h"
#include "platform/Busy.h"

namespace {

TfrmMain* g_mainForm = nullptr;

// The built-in background: a soft tile with the program's name, staggered so
// that the repeated tiles join without a seam.
QPixmap defaultBackground() {
    QPixmap pm(320, 160);
    pm.fill(QColor(0xE3, 0xE9, 0xF0));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(22);
    f.setBold(true);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(QColor(0xCC, 0xD6, 0xE1));
    const QString name = QStringLiteral("Nardex");
    p.drawText(QRect(0, 0, 160, 80), Qt::AlignCenter, name);
    p.drawText(QRect(160, 80, 160, 80), Qt::AlignCenter, name);
    return pm;
}

// Test-only: NARDEX_TEST_LOGIN="CODE:PASSWORD" makes the login dialog type
// that code and password and press OK, as a user would, once it shows; the
// dialog checks them as it checks typed ones (a wrong password is refused). The
// tests that start the program as a separate process use it; the program
// prints "nardex: session started" on its error output once the session runs.
constexpr const char* kScriptedLogin = "NARDEX_TEST_LOGIN";

void typeScriptedLogin(TfrmPassWord* dlg) {
    const QString script = qEnvironmentVariable(kScriptedLogin);
    const qsizetype colon = script.indexOf(QLatin1Char(':'));
    if (colon < 0) return;
    const QString code = script.left(colon);
    const QString password = script.mid(colon + 1);
    QPointer<TfrmPassWord> target(dlg);
    // Once the dialog has shown and prepared itself (its code and password
    // fields are filled then).
    QTimer::singleShot(300, dlg, [target, code, password] {
        if (!target || !target->isVisible()) return;
        target->edUser->setText(code);
        target->edPassWord->setText(password);
        target->btnOk->click();
    });
}

// Test-only, with the test login: NARDEX_TEST_THEN lists what the user does
// once the session runs, steps separated by ";": "menu:<item>" chooses the
// menu item of that name, "close" closes the main window as its close box
// does. The steps follow each other 300 ms apart, so that one that opens a
// dialog does not hold the next one back.
constexpr const char* kScriptedSteps = "NARDEX_TEST_THEN";

void runScriptedSteps(TfrmMain* frm) {
    const QStringList steps = qEnvironmentVariable(kScriptedSteps).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QPointer<TfrmMain> target(frm);
    int delay = 0;
    for (const QString& step : steps) {
        delay += 300;
        QTimer::singleShot(delay, frm, [target, step] {
            if (!target) return;
            if (step == QLatin1String("close")) {
                target->close();
            } else if (step.startsWith(QLatin1String("menu:"))) {
                if (QAction* a = target->MenuItem(step.mid(5))) a->trigger();
            }
        });
    }
}

QLabel* makeLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromUtf8(name));
    return l;
}

} // namespace

TfrmMain* MainForm() { return g_mainForm; }

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    g_mainForm = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Gestion Commerciale"));
    resize(1024, 720);

    auto* frame = new QWidget(this);
    FrameLayout = new QVBoxLayout(frame);
    FrameLayout->setContentsMargins(0, 0, 0, 0);
    FrameLayout->setSpacing(0);

    BuildMenu();
    BuildToolBar();
    pnlToolBar->setParent(frame);
    FrameLayout->addWidget(pnlToolBar);

    MdiArea = new QMdiArea(frame);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    FrameLayout->addWidget(MdiArea, 1);
    Image1 = defaultBackground();
    ApplyBackground();

    // Till turnover, hidden until its menu item shows it.
    pnlCaCaisse = new QWidget(frame);
    pnlCaCaisse->setObjectName(QStringLiteral("pnlCaCaisse"));
    pnlCaCaisse->setFixedHeight(34);
    {
        auto* row = new QHBoxLayout(pnlCaCaisse);
        row->setContentsMargins(8, 0, 8, 0);
        QFont amounts = font();
        amounts.setBold(true);
        amounts.setPixelSize(16);
        auto* t1 = new QLabel(QStringLiteral("Chiffre d'affaire du jour : "), pnlCaCaisse);
        lCaDay = makeLabel(pnlCaCaisse, "lCaDay");
        auto* t2 = new QLabel(QStringLiteral("Chiffre d'affaire total : "), pnlCaCaisse);
        lCaTot = makeLabel(pnlCaCaisse, "lCaTot");
        for (QLabel* l : {lCaDay, lCaTot}) {
            l->setFont(amounts);
            l->setStyleSheet(QStringLiteral("color: red;"));
        }
        row->addWidget(t1);
        row->addWidget(lCaDay);
        row->addSpacing(40);
        row->addWidget(t2);
        row->addWidget(lCaTot);
        row->addStretch(1);
    }
    pnlCaCaisse->hide();
    FrameLayout->addWidget(pnlCaCaisse);

    pnlBottom = new QWidget(frame);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(28);
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(6, 0, 6, 0);
    lDossier = makeLabel(pnlBottom, "lDossier");
    lClient = makeLabel(pnlBottom, "lClient");
    lClient->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(19);
    f.setBold(true);
    lClient->setFont(f);
    lExer = makeLabel(pnlBottom, "lExer");
    lExer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = font();
    bold.setBold(true);
    lDossier->setFont(bold);
    lExer->setFont(bold);
    bottom->addWidget(lDossier);
    bottom->addWidget(lClient, 1);
    bottom->addWidget(lExer);
    FrameLayout->addWidget(pnlBottom);
    setCentralWidget(frame);

    const int widths[StatusPanelCount] = {75, 40, 80, 40, 70, 40, 75, 700};
    // What each panel shows, said by its tooltip.
    const char* const tips[StatusPanelCount] = {"Date du jour",
                                                "Exercice",
                                                "Version du programme",
                                                "",
                                                "Utilisateur connecté",
                                                "Mode d'installation : NT (serveur) ou MONO (monoposte)",
                                                "Date d'ouverture de l'exercice",
                                                "Base de données"};
    for (int i = 0; i < StatusPanelCount; ++i) {
        auto* panel = new QLabel(statusBar());
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setToolTip(QString::fromUtf8(tips[i]));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // At least the panel's width; wider when its text needs it.
        panel->setMinimumWidth(widths[i]);
        statusBar()->addWidget(panel, i + 1 < StatusPanelCount ? 0 : 1);
        m_panels << panel;
    }

    Disconnect_Timer = new QTimer(this);
    Disconnect_Timer->setObjectName(QStringLiteral("Disconnect_Timer"));
    Disconnect_Timer->setInterval(3000);
    Disconnect_Timer->setSingleShot(true);
    connect(Disconnect_Timer, &QTimer::timeout, this, &TfrmMain::Disconnect_TimerTimer);

    FormCreate();
}

TfrmMain::~TfrmMain() {
    qApp->removeEventFilter(this);
    MainHooks() = MainWindowHooks{};
    if (TDM* dm = DM()) {
        dm->MenuLookup = nullptr;
        disconnect(dm, nullptr, this, nullptr);
    }
    // FormDestroy
    WC().GridFieldNames.clear();
    WC().GridFieldTitles.clear();
    if (g_mainForm == this) g_mainForm = nullptr;
}

QLabel* TfrmMain::StatusPanel(int index) const {
    return index >= 0 && index < m_panels.size() ? m_panels[index] : nullptr;
}

void TfrmMain::SetStatusPanelText(int index, const QString& text) {
    if (QLabel* p = StatusPanel(index)) p->setText(text);
}

void TfrmMain::FormCreate() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StartupStatus = LoadWorkingContext();
    if (StartupStatus != StartupResult::Fatal) {
        lClient->setText(WC().CompanyStatut);
        // "NT" once the dossier's settings folder exists, "MONO" once the
        // embedded engine's Temp folder exists too: a start-up that stopped at
        // the Temp folder still shows "NT".
        if (StartupStatus == StartupResult::Ok)
            SetStatusPanelText(5, WC().OptServerInstall ? QStringLiteral("NT") : QStringLiteral("MONO"));
        else if (!WC().DossierSettingsDir.isEmpty() && QFileInfo(WC().DossierSettingsDir).isDir())
            SetStatusPanelText(5, QStringLiteral("NT"));
    }
    QApplication::restoreOverrideCursor();
}

void TfrmMain::AttachDataModule(TDM* dm) {
    if (!dm) return;
    dm->MenuLookup = [this](const QString& name) { return MenuExists(name); };
    connect(dm, &TDM::ForcedLogOff, this, &TfrmMain::OnForcedLogOff, Qt::UniqueConnection);
    connect(dm, &TDM::TillTicketsChanged, this, [this] {
        if (!pnlCaCaisse->isHidden()) RunAction([this] { RefreshCaCaisse(); });
    });
}

// ---------------------------------------------------------------- showing

void TfrmMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        if (!m_sessionHeld) QTimer::singleShot(0, this, &TfrmMain::FormShow);
    }
}

void TfrmMain::HoldSessionStart() {
    m_sessionHeld = true;
    SetCaption();
    FillStatusBar();
    // Nothing to choose before the login.
    SetShortcutsEnabled(false);
    HideMenusAndButtons();
    ToolButton(QStringLiteral("btnClose"))->setVisible(false);
}

void TfrmMain::PrepareSessionDossier() {
    TDM* dm = DM();
    if (!dm || !WC().DbConnected) return;
    try {
        // A dossier without its settings row gets it from the session's start,
        // which says so when it cannot be written: nothing is written here.
        {
            fb::Query q(dm->NARDEX, QStringLiteral("SELECT FIRST 1 1 FROM T_PARAMS"));
            q.Open();
            if (q.Eof()) return;
        }
        m_dossierReady = LoadSessionDossier();
    } catch (const std::exception&) {
        // Read again, and any failure said, by the session's start.
        m_dossierReady = false;
        if (dm->NARDEX.InTransaction()) dm->NARDEX.Rollback();
    }
}

void TfrmMain::ReleaseSessionStart() {
    if (!std::exchange(m_sessionHeld, false)) return;
    ToolButton(QStringLiteral("btnClose"))->setVisible(true);
    if (m_shown) QTimer::singleShot(0, this, &TfrmMain::FormShow);
}

void TfrmMain::FormShow() {
    if (m_formShowRan) return;
    m_formShowRan = true;
    m_shown = true;
    SetCaption();
    FillStatusBar();
    SetMenusForConnection();
    if (SessionCancelled) return;
    SetCaption();
    FillStatusBar();
    lCaDay->clear();
    lCaTot->clear();
    pnlCaCaisse->hide();
    if (QAction* a = MenuItem(kObjDisplayCaCaisse)) a->setChecked(false);
    ProcessMessages();
}

void TfrmMain::SetCaption() {
    const WorkingContext& wc = WC();
    QString caption = QStringLiteral("Facturation - Nardex ") + wc.AppVersion;
    if (!wc.UnitName.trimmed().isEmpty())
        caption += QStringLiteral(" *** ") + QString::number(wc.UnitId) + QStringLiteral(" - ") + wc.UnitName;
    setWindowTitle(caption);
}

void TfrmMain::FillStatusBar() {
    const WorkingContext& wc = WC();
    lExer->setText(QString::number(wc.ExerciseYear));
    SetStatusPanelText(0, FormatDate(wc.DbConnected ? SessionToday() : QDate::currentDate()));
    SetStatusPanelText(1, QString::number(wc.ExerciseYear));
    SetStatusPanelText(2, QStringLiteral("Nardex ") + wc.AppVersion);
    SetStatusPanelText(3, QString());
    // Only a date after the first 2000 days of the date count means something.
    const QDate zero(1899, 12, 30);
    const QDate opened = wc.DateOpened;
    SetStatusPanelText(6, opened.isValid() && zero.daysTo(opened) > 2000 ? FormatDate(opened) : QString());
}

void TfrmMain::SetMenusForConnection() {
    const bool connected = WC().DbConnected;
    if (connected)
        StartSessionSafely();
    else
        ReduceMenuForNoConnection();
    if (SessionCancelled) return;
    // "Connexion" only without a connection.
    const bool offer = !WC().DbConnected;
    if (QAction* a = MenuItem(kObjConnexion)) a->setVisible(offer);
    if (QToolButton* b = ToolButton(QStringLiteral("btnConnexion"))) b->setVisible(offer);
}

bool TfrmMain::StartSessionSafely() {
    // A database error while the session starts (the settings, the rights, the
    // company identity) ends the start with the engine's message instead of
    // leaving the message loop: the connection is closed and the reduced menu
    // offers "Connexion" again.
    bool started = false;
    if (RunAction([this, &started] { started = StartSession(); })) return started;
    SetShortcutsEnabled(false);
    if (TDM* dm = DM()) dm->CloseDatabase();
    WC().DbConnected = false;
    ReduceMenuForNoConnection();
    return false;
}

bool TfrmMain::StartSession() {
    WorkingContext& wc = WC();
    TDM* dm = DM();
    // The dossier's settings (T_PARAMS, its first row written when the table is
    // empty, and [INFORMATIONS] of the dossier NARDEX.INI) and the company
    // identity: what the command line's printing loads too.
    if (!std::exchange(m_dossierReady, false)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            LoadSessionDossier();
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    }

    // Background picture.
    {
        IniFile ini(DossierIniFile());
        LoadBackgroundPicture(ini.ReadString(QStringLiteral("PARAMS"), QStringLiteral("IMAGE")));
    }

    // No shortcuts and no menu while the login runs.
    SetShortcutsEnabled(false);
    HideMenusAndButtons();
    int result = 0;
    {
        TfrmPassWord dlg(this);
        dlg.adjustSize();
        ProcessMessages();
        typeScriptedLogin(&dlg);
        result = ShowModal(&dlg);
    }
    if (result != 1) {
        // After a dossier switch the previous dossier comes back.
        if (std::function<bool()> fallback = std::exchange(MainHooks().LoginCancelled, nullptr)) {
            if (fallback()) return false;
        }
        // The login was abandoned: the program ends.
        SessionCancelled = true;
        if (dm) dm->CloseDatabase();
        close();
        // The program's event loop ends (only a running loop: an exit asked
        // outside one would end the next loop that starts).
        if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
        return false;
    }

    // The keyboard comes back to the main window (a window system without a
    // window manager would leave it nowhere once the login box is gone).
    activateWindow();
    raise();
    // Shortcuts on; the user and the database in the status bar.
    SetShortcutsEnabled(true);
    SetStatusPanelText(4, wc.CurrentUserName);
    SetStatusPanelText(7, wc.DatabaseName);
    SetStatusPanelText(0, FormatDate(SessionToday()));
    // The till mode and the user's rights.
    SetTillModeTags();
    ApplyRights();
    lClient->setVisible(!wc.HideCompanyName);
    lDossier->setText(wc.DossierCode + QStringLiteral(" - ") + wc.CompanyName);
    // The lists read their counts and totals on connections of their own,
    // kept while the session's connection is open: one is opened now, off
    // this thread, so that the first list finds it.
    if (dm && dm->NARDEX.IsOpen()) {
        fb::BackgroundWork::KeepWhileOpen(dm->NARDEX);
        fb::BackgroundWork::Warm(dm->NARDEX.Database(), wc.DbUser, wc.DbPassword);
        TListFrame::SetCountLogin(wc.DbUser, wc.DbPassword);
    }
    // What the schema upgrade of this opening could not do, said once.
    if (dm && !dm->UpgradeNotes.isEmpty()) {
        const QStringList notes = std::exchange(dm->UpgradeNotes, {});
        MsgBox(QStringLiteral("La mise à jour de la base de données n'a pas pu tout faire :\r") +
                   notes.join(QLatin1Char('\r')),
               mtWarning, mbOK);
    }
    if (!qEnvironmentVariableIsEmpty(kScriptedLogin)) {
        // The test that drives the program from outside waits for this line.
        std::fprintf(stderr, "nardex: session started\n");
        std::fflush(stderr);
        runScriptedSteps(this);
    }
    return true;
}

void TfrmMain::LoadBackgroundPicture(const QString& imageName) {
    if (imageName.trimmed().isEmpty()) return;
    // The picture lies in the dossier's settings folder: only its file name
    // counts.
    const QString file = WC().DossierSettingsDir + QFileInfo(StoredPath(imageName.trimmed())).fileName();
    QPixmap picture;
    if (!picture.load(file) || picture.isNull()) {
        MsgBox(QStringLiteral("Format d'image incorrect !"), mtWarning, mbOK);
        return;
    }
    Image1 = picture;
    ApplyBackground();
}

void TfrmMain::ApplyBackground() {
    // The picture repeats from the top-left corner over the whole client area.
    MdiArea->setBackground(QBrush(Image1));
}

// ---------------------------------------------------------------- till turnover

void TfrmMain::RefreshCaCaisse() {
    TDM* dm = DM();
    if (!dm || !dm->NARDEX.IsOpen()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        Money day, total;
        {
            fb::Query q(
                dm->NARDEX,
                QStringLiteral("SELECT SUM(MT_ESP + MT_CHQ - MT_REM) AS TOTAL FROM FENT_CS WHERE DFACT=:DFACT"));
            q.ParamByName(QStringLiteral("DFACT")).AsDate(SessionToday());
            q.Open();
            if (!q.Eof() && !q.FieldByName(QStringLiteral("TOTAL")).IsNull())
                day = q.FieldByName(QStringLiteral("TOTAL")).AsDecimal();
        }
        {
            fb::Query q(dm->NARDEX, QStringLiteral("SELECT SUM(MT_ESP + MT_CHQ - MT_REM) AS TOTAL FROM FENT_CS "));
            q.Open();
            if (!q.Eof() && !q.FieldByName(QStringLiteral("TOTAL")).IsNull())
                total = q.FieldByName(QStringLiteral("TOTAL")).AsDecimal();
        }
        lCaDay->setText(FormatCurrency(day));
        lCaTot->setText(FormatCurrency(total));
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- forced log-off

void TfrmMain::OnForcedLogOff(const QString& requester) {
    if (m_closing || WC().ForcedClose) return;
    // Nothing new may start while the message is up and until the window
    // closes: no shortcut, no menu, no toolbar.
    SetShortcutsEnabled(false);
    menuBar()->setEnabled(false);
    pnlToolBar->setEnabled(false);
    {
        TfrmInfos info(this);
        info.lInfos->setText(
            QStringLiteral("Vous serez déconnecté dans quelques secondes !\nAction déclenchée par : ") + requester);
        info.show();
        ProcessMessages();
        const QPalette normal = info.lInfos->palette();
        for (int i = 0; i < ForcedLogOffBlinks && !m_endOnSignal; ++i) {
            QPalette red = normal;
            red.setColor(QPalette::WindowText, Qt::red);
            info.lInfos->setPalette(red);
            ProcessMessagesFor(800);
            info.lInfos->setPalette(normal);
            ProcessMessagesFor(900);
        }
        info.close();
    }
    // A signal ended the program meanwhile: nothing left to do.
    if (m_endOnSignal) return;
    if (TDM* dm = DM(); dm && dm->NARDEX.IsOpen() && dm->NARDEX.InTransaction()) {
        try {
            dm->NARDEX.Commit();
        } catch (const std::exception&) {
            try {
                dm->NARDEX.Rollback();
            } catch (const std::exception&) {}
        }
    }
    Disconnect_Timer->start();
}

void TfrmMain::Disconnect_TimerTimer() {
    Disconnect_Timer->stop();
    WC().ForcedClose = true;
    // A modal window still open would go on working on a closed connection:
    // each one is rejected (no question asked), its modal loop then returns,
    // and the window closes once none is left.
    bool rejected = false;
    for (int guard = 0; guard < 100; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) break;
        if (auto* dlg = qobject_cast<QDialog*>(modal))
            dlg->done(QDialog::Rejected);
        else
            modal->hide();
        rejected = true;
    }
    if (rejected && m_modalRetries++ < 50) {
        // Back to the message loop first: the modal loops end and their
        // callers finish before the connection goes.
        Disconnect_Timer->start(50);
        return;
    }
    close();
    // Every message loop ends, the dialogs' own included, without asking any
    // window to close once more (quit() would: a window's close question would
    // then hold the end up). A loop that starts afterwards returns at once.
    if (m_endOnSignal) QCoreApplication::exit(0);
}

// ---------------------------------------------------------------- closing

void TfrmMain::closeEvent(QCloseEvent* e) {
    // Shown behind the start-up splash, before its session: the start goes on
    // (a signal ends it there).
    if (m_sessionHeld) {
        e->ignore();
        return;
    }
    WorkingContext& wc = WC();
    // [PARAM] of the program NARDEX.INI.
    WriteParamSection();
    TDM* dm = DM();
    const bool connected = wc.DbConnected && dm && dm->NARDEX.IsOpen();
    // The backup question for a local database closed by the user, asked of
    // a user who may make backups.
    bool mayBackup = false;
    if (connected && !wc.ForcedClose && wc.ServerAddress.isEmpty())
        RunAction([&] { mayBackup = dm->CanWrite(QString(kObjBackup), wc.CurrentUserId); });
    if (mayBackup) {
        const int answer = MsgBox(QStringLiteral("Voulez-vous faire une sauvegarde ?"), mtConfirmation, mbYesNoCancel);
        if (answer != mrYes && answer != mrNo) {
            e->ignore();
            return;
        }
        if (answer == mrYes) {
            if (ExitBackupHandler backup = RegisteredExitBackup()) {
                // A backup that was not made keeps the program open: the user
                // may try again or close without one.
                bool made = false;
                RunAction([&] { made = backup(this); });
                if (!made) {
                    e->ignore();
                    return;
                }
            } else {
                InfoBox(QStringLiteral("Aucune sauvegarde n'a été faite."));
            }
        }
    }
    m_closing = true;
    SetShortcutsEnabled(false);
    // The log-off record, then the connection.
    if (connected) {
        // Asked to end by a signal: what a step left uncommitted goes, it is
        // not saved by the log-off's own commit.
        if (m_endOnSignal && dm->NARDEX.InTransaction()) {
            try {
                dm->NARDEX.Rollback();
            } catch (const std::exception&) {}
        }
        try {
            dm->LogOff(wc.CurrentUserId);
        } catch (const std::exception&) {
            // Nothing more to do: the connection closes below.
        }
        dm->CloseDatabase();
    }
    ProcessMessages();
    e->accept();
    QMainWindow::closeEvent(e);
}

void TfrmMain::EndOnSignal() {
    if (m_endOnSignal) return;
    m_endOnSignal = true;
    // As a forced log-off ends: no question, open windows rejected, then the
    // main window closes; the message loop ends with it.
    WC().ForcedClose = true;
    SetShortcutsEnabled(false);
    menuBar()->setEnabled(false);
    pnlToolBar->setEnabled(false);
    Disconnect_Timer->stop();
    Disconnect_TimerTimer();
}
