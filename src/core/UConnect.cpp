/*
 * Moves the program from one database to another while keeping the shared WorkingContext in step
 * with the connection. The connection dialog and the dossier switch follow the same path: capture
 * the context, ask before a missing local database is created, write the new target into the
 * context, then call ReopenOrRestore, which opens it or puts the previous context back. In the
 * dialog, OK is enabled by a successful test of the current fields and disabled by the next edit.
 * The main window is reached through the callbacks in MainHooks, so menus, login and status are
 * refreshed without this code knowing the window.
 */
#include "core/UConnect.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include "ui/Modal.h"
#include "core/UDM.h"
#include "core/UDossier.h"
#include "core/UDossierList.h"
#include "ui/UFormHelpers.h"
#include "core/UInfos.h"
#include "ui/UMsgBox.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "platform/Busy.h"
#include "platform/IniFile.h"

namespace {

const QString kParamSection = QStringLiteral("PARAM");

// The closing slash lets callers append a dossier code directly. An empty path stays empty rather
// than becoming "/", the root folder; FieldsTarget relies on that to fall back to AppDir.
QString connectTrailingSlash(const QString& path) {
    QString p = StoredPath(path.trimmed());
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

// A folder that exists and can be written, or whose nearest existing parent is
// a folder that can be written (the opening creates the rest).
bool folderUsable(const QString& dir) {
    // Climbs until something exists. If only /srv is there, /srv/nardex/X01/ is judged by whether
    // /srv can be written.
    QString path = QDir::cleanPath(QDir(dir).absolutePath());
    while (!QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).path();
        // The root is its own parent; without this test the loop would not end for a path with no
        // existing ancestor.
        if (parent == path) return false;
        path = parent;
    }
    const QFileInfo fi(path);
    // What exists may be a plain file, under which no folder can be created.
    return fi.isDir() && fi.isWritable();
}

QString dossierNameOf(const QString& code) {
    if (const auto list = ReadDossierList())
        for (const DossierEntry& e : *list)
            if (e.Code.trimmed() == code.trimmed()) return e.Name;
    // Reached when the list cannot be read as well as when it lacks the code. The number is taken
    // from the second and third characters: "X07" gives 7 and the default name of entry 7. A code
    // without a number there serves as its own name.
    bool ok = false;
    const int n = code.mid(1, 2).toInt(&ok);
    return ok ? DefaultDossierEntry(n).Name : code;
}

void refreshStatus() {
    if (MainHooks().RefreshStatus) MainHooks().RefreshStatus();
}

} // namespace

MainWindowHooks& MainHooks() {
    // Built on the first call and shared by the whole program. A callback may be empty, so it is
    // tested before it is called.
    static MainWindowHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------- context

ConnectionContext ConnectionContext::Capture() {
    // Has to run before the first context field is changed, since Restore can only bring back what
    // was copied here.
    const WorkingContext& wc = WC();
    ConnectionContext c;
    c.DataPath = wc.DataPath;
    c.ServerAddress = wc.ServerAddress;
    c.DatabaseName = wc.DatabaseName;
    c.DatabaseFileName = wc.DatabaseFileName;
    c.DossierCode = wc.DossierCode;
    c.CompanyName = wc.CompanyName;
    c.DossierSettingsDir = wc.DossierSettingsDir;
    c.DossierDataDir = wc.DossierDataDir;
    c.ExerciseYear = wc.ExerciseYear;
    // Asks the connection itself; ReopenOrRestore uses the answer to decide whether there is a
    // database to go back to.
    c.WasConnected = DM() && DM()->NARDEX.IsOpen();
    return c;
}

void ConnectionContext::Restore() const {
    // Puts back the fields only. The connection is left as it is, so a caller that needs the
    // database open again must reopen it afterwards.
    WorkingContext& wc = WC();
    wc.DataPath = DataPath;
    wc.ServerAddress = ServerAddress;
    wc.DatabaseName = DatabaseName;
    wc.DatabaseFileName = DatabaseFileName;
    wc.DossierCode = DossierCode;
    wc.CompanyName = CompanyName;
    wc.DossierSettingsDir = DossierSettingsDir;
    wc.DossierDataDir = DossierDataDir;
    wc.ExerciseYear = ExerciseYear;
}

void LogOnAgain() {
    // A negative id means no user has logged in, so there is no session to renew.
    if (WC().CurrentUserId < 0 || !DM() || !DM()->NARDEX.IsOpen()) return;
    // An exception stops here, so ReopenOrRestore still returns normally and its caller can report
    // why the new database did not open.
    try {
        DM()->LogOn(WC().CurrentUserId);
    } catch (...) {}
}

// The context must already name the new target, and `previous` must have been captured before
// that. True means the new database is open. False means the context is the previous one again,
// but not that its database is open: the reopening can fail too, so callers look at DbConnected.
bool ReopenOrRestore(const ConnectionContext& previous, QString* error) {
    TDM* dm = DM();
    if (!dm) {
        previous.Restore();
        // An empty error makes ConnectFailureMessage leave out the detail line.
        if (error) error->clear();
        return false;
    }
    BusyCursor busy;
    dm->CloseDatabase();
    if (dm->OpenDatabase()) {
        if (error) error->clear();
        return true;
    }
    // Copied before the second opening below, which is a new attempt with its own outcome.
    if (error) *error = dm->LastError;
    previous.Restore();
    if (previous.WasConnected) {
        // Back on the database the session was using.
        if (dm->OpenDatabase()) LogOnAgain();
    }
    return false;
}

void ShowTimedInformation(const QString& text, int ms) {
    TfrmInfos info;
    info.lInfos->setText(text);
    info.show();
    // The window is not modal, so events have to be processed here for it to be painted. User
    // input is held meanwhile, so that a click cannot start another action in the middle of the
    // caller's.
    ProcessMessages(UserInput::Held);
    // The caller is blocked for `ms` milliseconds. On the offscreen platform nobody sees the
    // window, so the wait is skipped.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) ProcessMessagesFor(ms, UserInput::Held);
    info.close();
    ProcessMessages(UserInput::Held);
}

QString NoLongerConnectedMessage() {
    return QStringLiteral(
        "La base de données précédente n'a pas pu être rouverte : le programme n'est plus connecté "
        "à aucune base de données.\rUtilisez « Connexion » pour en choisir une.");
}

void MenusAfterFailedChange() {
    // When the change failed but the previous database is open again, the menus still fit and are
    // left alone.
    if (!WC().DbConnected && MainHooks().SetMenusForConnection) MainHooks().SetMenusForConnection();
}

QString ConnectFailureMessage(const QString& databaseName, const QString& error) {
    QString text =
        QStringLiteral("Impossible de se connecter à la base de données :\rBase de données : ") + databaseName;
    // The detail is optional: btnTestClick passes none when the folder cannot be used.
    if (!error.trimmed().isEmpty()) text += QStringLiteral("\r") + error.trimmed();
    return text;
}

// Worked out from the clock at each call: during 2025 the last accepted year is 2026. Both bounds
// are included.
int LastAcceptedYear() { return QDate::currentDate().year() + 1; }

bool IsAcceptedYear(int year) { return year >= FirstAcceptedYear && year <= LastAcceptedYear(); }

QString YearOutOfRangeMessage() {
    return QStringLiteral("L'exercice doit être compris entre %1 et %2 !")
        .arg(FirstAcceptedYear)
        .arg(LastAcceptedYear());
}

bool ConfirmDatabaseCreation(const QString& databaseName, const QString& dossierCode, int year) {
    // True means go on, whether or not a question was asked; false comes only when the user does
    // not answer Yes.
    const QString path = StoredPath(databaseName);
    // A server's path is not this workstation's to look at; an existing file is opened.
    if (path.isEmpty() || !WC().ServerAddress.isEmpty() || QFileInfo::exists(path)) return true;
    QString text = QStringLiteral(
                       "La base de données de l'exercice %1 du dossier %2 n'existe pas.\r"
                       "Voulez-vous la créer ?\rBase de données : %3")
                       .arg(year)
                       .arg(dossierCode, path);
    // The year before, else the year after, seeds a new year (users, rights,
    // master data).
    const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    // For 2025 the files of 2024 and 2026 are looked for in the same folder. The warning about an
    // empty database is added only when both are missing.
    if (!QFileInfo::exists(folder + DossierDatabaseFileName(dossierCode, year - 1)) &&
        !QFileInfo::exists(folder + DossierDatabaseFileName(dossierCode, year + 1)))
        text += QStringLiteral(
                    "\rL'exercice %1 n'existe pas : la nouvelle base sera vide, sans utilisateurs ni "
                    "droits.")
                    .arg(year - 1);
    if (MsgBox(text, mtConfirmation, mbYesNo) != mrYes) return false;
    // The opening that follows builds it without asking again.
    if (DM()) DM()->CreationAgreed = path;
    return true;
}

// ---------------------------------------------------------------- dossier switch

bool SwitchDossier(const QString& code, const QString& name) {
    // Until the context is written further down, nothing shared has changed, so the early returns
    // have nothing to restore.
    WorkingContext& wc = WC();
    const ConnectionContext previous = ConnectionContext::Capture();
    // The code names a folder and a file: only a well-formed one is taken.
    if (!IsUsableDossierCode(code)) {
        InfoBox(UnusableDossierCodeMessage(code));
        return false;
    }

    // A dossier without a database for the year is created only when the user
    // says so; on No nothing is created, not even the settings folder.
    if (wc.ServerAddress.isEmpty() &&
        !ConfirmDatabaseCreation(wc.DataPath + code + QLatin1Char('/') + DossierDatabaseFileName(code, wc.ExerciseYear),
                                 code, wc.ExerciseYear))
        return false;

    const QString settingsDir = wc.AppDir + code + QLatin1Char('/');
    if (!QFileInfo(settingsDir).isDir() && !QDir().mkpath(settingsDir)) {
        ErrorBox(QStringLiteral("Impossible de créer le dossier : ") + settingsDir + QStringLiteral("\r"));
        return false;
    }
    // From here the context names the new dossier. All these fields must be set before
    // ReopenOrRestore, which is given no target of its own and opens what the context says.
    wc.DossierCode = code;
    wc.CompanyName = name;
    wc.DossierSettingsDir = settingsDir;
    wc.DossierDataDir = wc.DataPath + code + QLatin1Char('/');
    wc.DatabaseFileName = DossierDatabaseFileName(code, wc.ExerciseYear);
    wc.DatabaseName = wc.DossierDataDir + wc.DatabaseFileName;
    // A server's database is named address:path, so with address PC1 the name starts with "PC1:".
    // DossierDataDir keeps the bare path.
    if (!wc.ServerAddress.isEmpty()) wc.DatabaseName = wc.ServerAddress + QLatin1Char(':') + wc.DatabaseName;
    // Copied because a failed opening restores the context, after which wc.DatabaseName is the
    // previous database and no longer the one that was refused.
    const QString target = wc.DatabaseName;

    QString error;
    if (!ReopenOrRestore(previous, &error)) {
        QString text = ConnectFailureMessage(target, error);
        // The context is already restored at this point; still not connected means there is no
        // previous database to work on either.
        if (!WC().DbConnected) text += QStringLiteral("\r\r") + NoLongerConnectedMessage();
        InfoBox(text);
        return false;
    }
    try {
        LoadCompanyIdentity(DM()->NARDEX);
    } catch (const std::exception&) {
        // The session start reads the row again.
    }
    return true;
}

void SelectDossierClick(QWidget* owner) {
    QString code, name;
    bool chosen = false;
    {
        // The inner block destroys the dialog before the switch starts, so its answers are copied
        // out first.
        TfrmSelectDossier f(owner);
        f.SelectCode(WC().DossierCode);
        chosen = ShowModal(&f) == QDialog::Accepted;
        code = f.DossierCode.trimmed().left(3);
        name = f.DossierName;
    }
    // Cancelling, or choosing the dossier already in use, only refreshes the status.
    if (chosen && !code.isEmpty() && code != WC().DossierCode) {
        // Read before SwitchDossier overwrites them; the callback below captures them by value.
        const QString previousCode = WC().DossierCode;
        const QString previousName = WC().CompanyName;
        const bool wasConnected = WC().DbConnected;
        if (SwitchDossier(code, name)) {
            // Annuler at the new dossier's login goes back to the previous
            // dossier and its login, rather than ending the program.
            if (wasConnected)
                MainHooks().LoginCancelled = [previousCode, previousName] {
                    // The way back is a full switch and can fail like any other; false then
                    // reports that the previous dossier was not reopened.
                    if (!SwitchDossier(previousCode, previousName)) return false;
                    if (MainHooks().SetMenusForConnection) MainHooks().SetMenusForConnection();
                    return true;
                };
            if (MainHooks().SetMenusForConnection) MainHooks().SetMenusForConnection();
            // The way back is offered only during the call above. Left in place, a login cancelled
            // later would jump to a dossier that has nothing to do with it.
            MainHooks().LoginCancelled = nullptr;
        } else {
            // Neither the new dossier nor the old one: the reduced menu.
            MenusAfterFailedChange();
        }
    }
    refreshStatus();
    ProcessMessages(UserInput::Held);
}

void ConnectButtonClick(QWidget* owner) {
    {
        TfrmConnect f(owner);
        ShowModal(&f);
    }
    // Called whatever the dialog answered.
    if (MainHooks().SetMenusForConnection) MainHooks().SetMenusForConnection();
}

void ConnectionMenuClick(QWidget* owner) {
    int result = QDialog::Rejected;
    {
        TfrmConnect f(owner);
        result = ShowModal(&f);
    }
    // Cancelling ends the program only when no database is open; otherwise the session goes on as
    // it was.
    if (result != QDialog::Accepted) {
        if (!WC().DbConnected && MainHooks().EndProgram) MainHooks().EndProgram();
        return;
    }
    // Runs once the dialog is destroyed, so the login does not appear over it.
    if (MainHooks().StartSession) MainHooks().StartSession();
    refreshStatus();
}

// ---------------------------------------------------------------- dialog

TfrmConnect::TfrmConnect(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmConnect"));
    setWindowTitle(QStringLiteral("Connexion"));

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;

    cmbServer = new QComboBox(this);
    cmbServer->setObjectName(QStringLiteral("cmbServer"));
    cmbServer->addItems({QStringLiteral("Local"), QStringLiteral("Distant")});
    lMonoposte = new QLabel(QStringLiteral("Monoposte"), this);
    lMonoposte->setObjectName(QStringLiteral("lMonoposte"));
    lMonoposte->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    grid->addWidget(new QLabel(QStringLiteral("Serveur : "), this), row, 0);
    grid->addWidget(cmbServer, row, 1);
    grid->addWidget(lMonoposte, row++, 2);

    lAdrIP = new QLabel(QStringLiteral("Adresse : "), this);
    lAdrIP->setObjectName(QStringLiteral("lAdrIP"));
    edAdrIP = new QLineEdit(this);
    edAdrIP->setObjectName(QStringLiteral("edAdrIP"));
    grid->addWidget(lAdrIP, row, 0);
    grid->addWidget(edAdrIP, row++, 1, 1, 2);
    grid->addWidget(
        new QLabel(QStringLiteral("L'adresse IP ou le Nom de l'ordinateur où se trouve la base de données"), this),
        row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("ex : 192.168.0.17 ou PC_ SERVEUR"), this), row++, 1, 1, 2);

    edPath = new QLineEdit(this);
    edPath->setObjectName(QStringLiteral("edPath"));
    btnPath = new QToolButton(this);
    btnPath->setObjectName(QStringLiteral("btnPath"));
    btnPath->setText(QStringLiteral("..."));
    btnPath->setToolTip(QStringLiteral("Sélectionner le chemin de la base de données"));
    grid->addWidget(new QLabel(QStringLiteral("Chemin : "), this), row, 0);
    grid->addWidget(edPath, row, 1);
    grid->addWidget(btnPath, row++, 2);
    grid->addWidget(new QLabel(QStringLiteral("Le disque et le dossier où se trouve la base de données"), this), row++,
                    1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("ex : /srv/nardex/"), this), row++, 1, 1, 2);

    cmbDossier = new QComboBox(this);
    cmbDossier->setObjectName(QStringLiteral("cmbDossier"));
    grid->addWidget(new QLabel(QStringLiteral("Dossier : "), this), row, 0);
    grid->addWidget(cmbDossier, row++, 1);
    cmbExer = new QComboBox(this);
    cmbExer->setObjectName(QStringLiteral("cmbExer"));
    grid->addWidget(new QLabel(QStringLiteral("Exercice : "), this), row, 0);
    grid->addWidget(cmbExer, row++, 1);
    layout->addLayout(grid);

    btnTest = FormButton(this, "btnTest", QStringLiteral("Tester"));
    btnTest->setToolTip(QStringLiteral("Tester la connection à la base de données indiquée"));
    QHBoxLayout* buttons = OkCancelRow(this, btnOk, btnCancel, EnterKey::None);
    buttons->insertWidget(0, btnTest);
    layout->addLayout(buttons);

    StatusBar = FormStatusBar(this, "StatusBar");
    layout->addWidget(StatusBar);
    // The size is fixed to what the layout asks for, and at least 480 pixels wide.
    setFixedSize(sizeHint().expandedTo(QSize(480, 0)));

    // Runs before the signals are connected, so filling the fields does not trigger FieldChanged.
    FormShow();

    connect(btnTest, &QPushButton::clicked, this, [this] { RunAction([this] { btnTestClick(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnPath, &QToolButton::clicked, this, [this] { RunAction([this] { btnPathClick(); }); });
    connect(cmbServer, &QComboBox::currentIndexChanged, this, &TfrmConnect::FieldChanged);
    connect(cmbDossier, &QComboBox::currentIndexChanged, this, &TfrmConnect::FieldChanged);
    connect(cmbExer, &QComboBox::currentIndexChanged, this, &TfrmConnect::FieldChanged);
    connect(edAdrIP, &QLineEdit::textChanged, this, &TfrmConnect::FieldChanged);
    connect(edPath, &QLineEdit::textChanged, this, &TfrmConnect::FieldChanged);
}

void TfrmConnect::FormShow() {
    const WorkingContext& wc = WC();
    // Appends to the lists without clearing them, so a second call would show each entry twice.
    for (int n = 1; n <= MaxDossierCount; ++n) cmbDossier->addItem(DefaultDossierEntry(n).Code);
    // The years are added in order without a gap because FieldsTarget computes the year from the
    // position in the list.
    for (int y = FirstAcceptedYear; y <= LastAcceptedYear(); ++y) cmbExer->addItem(QString::number(y));

    // The dossier and the year of the database the program is on.
    const QString base = QFileInfo(StoredPath(wc.DatabaseName)).completeBaseName();
    bool ok = false;
    // The last four characters of the file's base name are read as the year: a name ending in 2024
    // selects 2024. When they are not a number, the context's year is used.
    int year = base.right(4).toInt(&ok);
    if (!ok) year = wc.ExerciseYear;
    // findText gives -1 for an unlisted code, which leaves the box without a choice; FieldsTarget
    // then asks for one.
    cmbDossier->setCurrentIndex(cmbDossier->findText(base.left(3)));
    cmbExer->setCurrentIndex(cmbExer->findText(QString::number(year)));

    IniFile ini(ProgramIniFile());
    cmbServer->setEnabled(wc.OptServerInstall);
    lMonoposte->setVisible(!wc.OptServerInstall);
    edPath->setText(wc.DataPath);
    // Without the server option the stored SERVER value is ignored and the dialog stays on
    // "Local". With it, 1 means remote and any other value local.
    const int server = wc.OptServerInstall ? ini.ReadInteger(kParamSection, QStringLiteral("SERVER"), 0) : 0;
    cmbServer->setCurrentIndex(server == 1 ? 1 : 0);
    edAdrIP->setText(ini.ReadString(kParamSection, QStringLiteral("IP_ADR")));
    edAdrIP->setEnabled(cmbServer->currentIndex() == 1);
    lAdrIP->setEnabled(cmbServer->currentIndex() == 1);

    StatusBar->addWidget(new QLabel(wc.CurrentUserName, StatusBar));
    StatusBar->addWidget(new QLabel(QString::number(wc.ExerciseYear), StatusBar));
    // Only btnTestClick enables OK, so a target has to be tested before it can be accepted.
    btnOk->setEnabled(false);
}

void TfrmConnect::FieldChanged() {
    // A test result holds only for the values it was made with, so any change of field takes OK
    // away again.
    const bool remote = cmbServer->currentIndex() == 1;
    edAdrIP->setEnabled(remote);
    lAdrIP->setEnabled(remote);
    btnOk->setEnabled(false);
}

TfrmConnect::Target TfrmConnect::FieldsTarget() {
    // `valid` is set on the last step only. Each early return has already told the user what is
    // missing, so callers just stop. The context is not changed here; the caller decides whether
    // to apply the result.
    Target t;
    t.remote = cmbServer->currentIndex() == 1;
    t.address = edAdrIP->text().trimmed();
    if (t.remote && t.address.isEmpty()) {
        InfoBox(QStringLiteral("L'adresse du serveur est manquante !"));
        edAdrIP->setFocus();
        return t;
    }
    if (cmbDossier->currentIndex() < 0 || cmbExer->currentIndex() < 0) {
        InfoBox(QStringLiteral("Choisissez le dossier et l'exercice !"));
        (cmbDossier->currentIndex() < 0 ? cmbDossier : cmbExer)->setFocus();
        return t;
    }
    t.dataPath = connectTrailingSlash(edPath->text());
    if (t.dataPath.isEmpty()) t.dataPath = WC().AppDir;
    t.dossier = cmbDossier->currentText().left(3);
    // The inverse of the list filled in FormShow: position 0 is FirstAcceptedYear, position 3 is
    // three years later.
    t.year = FirstAcceptedYear + cmbExer->currentIndex();
    t.dossierDataDir = t.dataPath + t.dossier + QLatin1Char('/');
    t.fileName = DossierDatabaseFileName(t.dossier, t.year);
    t.databaseName = t.dossierDataDir + t.fileName;
    // Added last, so that dossierDataDir and the local file test work with a plain path.
    if (t.remote) t.databaseName = t.address + QLatin1Char(':') + t.databaseName;
    t.valid = true;
    return t;
}

void TfrmConnect::btnTestClick() {
    const Target t = FieldsTarget();
    if (!t.valid) return;
    // A missing local year is created by the opening, as the dossier's first
    // year or seeded from the year before: it can be chosen when its folder can
    // be written.
    if (!t.remote && !QFileInfo::exists(t.databaseName)) {
        // Nothing is created yet: the folder is only judged, and the question is asked when OK is
        // pressed.
        if (folderUsable(t.dossierDataDir)) {
            InfoBox(QStringLiteral("Cette base de données n'existe pas encore : elle sera créée.\rBase de données : ") +
                    t.databaseName);
            btnOk->setEnabled(true);
        } else {
            InfoBox(ConnectFailureMessage(t.databaseName));
        }
        return;
    }
    // The test connection takes exactly what the program's own connection takes.
    bool ok = false;
    QString error;
    {
        BusyCursor busy;
        // A connection of its own, so the session's database stays open whatever the test gives.
        // The busy cursor ends with this block, before a message box is shown.
        fb::Connection test;
        try {
            test.Open(AttachName(t.databaseName), WC().DbUser, WC().DbPassword);
            ok = test.IsOpen();
            test.Close();
        } catch (const fb::Error& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (ok) {
        InfoBox(QStringLiteral("Nardex peut se connecter à cette base de données."));
        btnOk->setEnabled(true);
    } else {
        InfoBox(ConnectFailureMessage(t.databaseName, error));
    }
}

void TfrmConnect::btnOkClick() {
    // Read again rather than kept from the test, so the target is built from what the fields hold
    // now.
    const Target t = FieldsTarget();
    if (!t.valid) return;
    WorkingContext& wc = WC();
    const ConnectionContext previous = ConnectionContext::Capture();

    // A missing local database is created only when the user says so.
    if (!t.remote && !ConfirmDatabaseCreation(t.databaseName, t.dossier, t.year)) return;

    const QString settingsDir = wc.AppDir + t.dossier + QLatin1Char('/');
    if (!QFileInfo(settingsDir).isDir() && !QDir().mkpath(settingsDir)) {
        ErrorBox(QStringLiteral("Impossible de créer le dossier : ") + settingsDir + QStringLiteral("\r"));
        return;
    }
    // Must come before DossierCode is replaced below, or the comparison would always find them
    // equal. When the dossier stays the same, the name already known is kept.
    if (t.dossier != wc.DossierCode) wc.CompanyName = dossierNameOf(t.dossier);
    wc.DataPath = t.dataPath;
    // An empty address is how the rest of the program recognises a local database, so one left in
    // the disabled field must not be copied.
    wc.ServerAddress = t.remote ? t.address : QString();
    wc.DossierCode = t.dossier;
    wc.ExerciseYear = t.year;
    wc.DossierSettingsDir = settingsDir;
    wc.DossierDataDir = t.dossierDataDir;
    wc.DatabaseFileName = t.fileName;
    wc.DatabaseName = t.databaseName;

    QString error;
    // On failure the context is back to `previous`, so the message takes the refused name from
    // `t`.
    if (!ReopenOrRestore(previous, &error)) {
        InfoBox(ConnectFailureMessage(t.databaseName, error));
        return; // the dialog stays open
    }
    // The folder the dialog accepted is the one every later start opens: it is
    // written to the program's settings at once.
    wc.ConfiguredDataPath = wc.DataPath;
    WriteParamSection();
    ShowTimedInformation(QStringLiteral("Vous êtes connecté à la base de données : ") + t.databaseName, 2000);
    // The program is on the new database now: whatever the company row says,
    // the dialog closes so that the session start (login, rights, company
    // identity) follows.
    RunAction([] { LoadCompanyIdentity(DM()->NARDEX); });
    accept();
}

void TfrmConnect::btnPathClick() {
    QFileDialog dlg(this, QStringLiteral("Choisir le chemin de la BDD"), edPath->text());
    dlg.setObjectName(QStringLiteral("dlgPath"));
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    const QStringList chosen = dlg.selectedFiles();
    // Setting the text goes through FieldChanged, so a newly chosen path has to be tested again.
    if (!chosen.isEmpty()) edPath->setText(connectTrailingSlash(chosen.first()));
}

void TfrmConnect::done(int r) {
    // accept and reject both end in done, so the server kind and address are remembered even when
    // the dialog is cancelled. The data path is not: only btnOkClick takes it over, after a
    // successful opening. The flag keeps a second call from writing the settings again.
    if (!m_closed) {
        m_closed = true;
        IniFile ini(ProgramIniFile());
        ini.WriteInteger(kParamSection, QStringLiteral("SERVER"), cmbServer->currentIndex());
        ini.WriteString(kParamSection, QStringLiteral("IP_ADR"), edAdrIP->text());
    }
    QDialog::done(r);
}
