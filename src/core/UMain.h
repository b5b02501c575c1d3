#pragma once
// The main window: a multiple-document frame whose client area shows the
// dossier's tiled background picture, with the main menu, the toolbar, the
// company label, the till-turnover panel and the status bar. Its creation fills
// the working context; its first showing starts the session (settings, login,
// rights, company identity); closing it writes [PARAM] back, offers the backup
// and records the log-off.
#include <QHash>
#include <QSet>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <functional>
#include "core/UStartup.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TDM;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The status bar's panels: 0 today's date, 1 the year, 2 the version,
    // 3 free, 4 the user, 5 "NT" / "MONO", 6 the date the year was opened,
    // 7 the database.
    static constexpr int StatusPanelCount = 8;
    QLabel* StatusPanel(int index) const;
    void SetStatusPanelText(int index, const QString& text);

    // ---------- session ----------
    // Hooks the data module up: its menu look-up, the forced log-off and the
    // till-ticket event. main() calls it once the data module exists.
    void AttachDataModule(TDM* dm);
    // First showing: the session or the reduced menu, caption and status bar.
    // Runs once; the first show event queues it.
    void FormShow();
    // While held, the window may show (behind the start-up splash) without
    // starting its session: its menus, buttons and shortcuts are off and it
    // does not close. ReleaseSessionStart() queues the first showing's work.
    void HoldSessionStart();
    void ReleaseSessionStart();
    // The session's dossier settings and company identity read ahead (behind
    // the splash) when nothing has to be written for them; the session's
    // start then takes them as read instead of reading them again.
    void PrepareSessionDossier();
    // With a connection starts the session, without one reduces the menu and
    // the toolbar to "&Fichier", "&Quitter", "A propos ..." and "Connexion".
    void SetMenusForConnection();
    // Settings, background picture, login, rights, company identity. False when
    // the login was cancelled: the database is closed and the program ends.
    bool StartSession();
    // StartSession for the message loop: an error is shown, the connection is
    // closed and the menu reduced; never throws. False unless the session started.
    bool StartSessionSafely();
    // The current user's rights on the menu, the toolbar and the document
    // rights, then the toolbar layout and the shortcuts.
    void ApplyRights();
    // The till-turnover labels from FENT_CS (today's and the total).
    void RefreshCaCaisse();
    // F5 and the document windows' own F5: the desktop's calculator.
    void RunCalculator();
    // The program was asked to end (SIGTERM, SIGINT): the windows close as a
    // close does, without the backup question; open modal windows are rejected
    // first, what is not committed is rolled back, the log-off recorded and the
    // connection closed, then the message loop ends.
    void EndOnSignal();

    // ---------- menu, toolbar, shortcuts ----------
    // The menu item (or sub-menu, as its action) with this component name,
    // compared without regard to case; null when there is none.
    QAction* MenuItem(const QString& name) const;
    QMenu* SubMenu(const QString& name) const;
    // Every named item of the menu bar, its sub-menus and their sub-menus.
    QList<QAction*> MenuItems() const;
    // True when the menu bar holds an item of that name on its three levels.
    bool MenuExists(const QString& name) const;
    // Tag of a menu item (100 always offered, 200 supervisor only, 300 the
    // till mode that is not installed).
    static int Tag(const QAction* item);
    // A visible item the user may open (its window exists and the rights show it).
    bool ItemOffered(const QString& name) const;
    // A visible item whose menus, up to the menu bar, are all visible and
    // enabled: what its toolbar button and its shortcut require.
    bool ItemReachable(const QString& name) const;
    // The user's rights hide the item (its read right or a menu's on its way,
    // or an item for the supervisor alone), not the dossier's settings: its
    // shortcut then says the user is denied it.
    bool ItemDeniedByRights(const QString& name) const;
    QToolButton* ToolButton(const QString& name) const;
    // True between a successful login and the end of the session.
    bool ShortcutsEnabled() const { return m_shortcutsOn; }

    // ---------- the core's own menu actions (RegisterCoreMenu) ----------
    void PrinterSetup();
    void ChangeBackgroundPicture();
    void RestoreBackgroundPicture();
    void ToggleCaCaisse();

    QMdiArea* MdiArea = nullptr;
    QWidget* pnlToolBar = nullptr;
    QWidget* pnlBottom = nullptr;
    QLabel* lDossier = nullptr;
    QLabel* lClient = nullptr;
    QLabel* lExer = nullptr;
    QWidget* pnlCaCaisse = nullptr;
    QLabel* lCaDay = nullptr;
    QLabel* lCaTot = nullptr;
    // The background picture tiled over the client area.
    QPixmap Image1;
    // Closes the window 3000 ms after a forced log-off.
    QTimer* Disconnect_Timer = nullptr;
    // What the working-context loading gave; Fatal means the program must end.
    StartupResult StartupStatus = StartupResult::Ok;
    // Set when the login was cancelled: the program ends.
    bool SessionCancelled = false;
    // Number of times the forced log-off message blinks (about 1.7 s each).
    int ForcedLogOffBlinks = 9;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    // The frame's layout, top to bottom: toolbar, client area, till-turnover
    // panel, bottom panel.
    QVBoxLayout* FrameLayout = nullptr;

private:
    void FormCreate();
    // UMain_Menu.cpp
    void BuildMenu();
    void BuildToolBar();
    // The hooks through which the connection, dossier and year windows call
    // the main window back.
    void InstallMainHooks();
    void SetShortcutsEnabled(bool on);
    void LayoutToolBar();
    void ReduceMenuForNoConnection();
    // Nothing to choose (before the login): only the exit button stays.
    void HideMenusAndButtons();
    void SetTillModeTags();
    void ShowCalendar();
    void AskQuit();

    // UMain.cpp
    void SetCaption();
    void FillStatusBar();
    void LoadDossierIniSettings();
    void LoadBackgroundPicture(const QString& imageName);
    void OnForcedLogOff(const QString& requester);
    void Disconnect_TimerTimer();
    void ApplyBackground();

    QList<QLabel*> m_panels;
    QHash<QString, QAction*> m_items; // upper-cased name -> item
    QHash<QString, QMenu*> m_menus; // upper-cased name -> sub-menu
    QHash<QString, QToolButton*> m_buttons; // upper-cased name -> button
    QHash<QString, std::function<void()>> m_handlers; // upper-cased item name
    QList<QAction*> m_keyActions; // F5, F6, Esc
    QSet<QString> m_deniedItems; // upper-cased names the user's rights hide
    QHash<QString, QAction*> m_deniedKeys; // upper-cased item name -> its key's refusal
    bool m_shown = false;
    bool m_formShowRan = false;
    bool m_sessionHeld = false;
    bool m_dossierReady = false; // PrepareSessionDossier read them
    bool m_shortcutsOn = false;
    bool m_closing = false;
    bool m_endOnSignal = false;
    int m_modalRetries = 0; // closing tries put off by modal windows (forced log-off)
};

// The program's main window (null before it is created).
TfrmMain* MainForm();

// Registers the handlers of the core's own menu items with the menu registry,
// the way each subsystem registers its items' handlers (once per process; the
// main window calls it too, so a window built without the program's entry
// still has them).
void RegisterCoreMenu();
