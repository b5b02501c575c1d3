/*
 * Lets the user move the open dossier to another year's database. The arrows, the keyboard and
 * clicks on the big number all go through TUpDown, whose Changed signal redraws the year.
 * Confirming points the working context at the new file and reopens the connection, going back to
 * the captured one on failure. The dialog returns no verdict of its own: the menu handler compares
 * the context's year before and after, then asks for a login and reloads the company identity.
 */
#include "core/UExercice.h"

#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include "ui/Modal.h"
#include "core/UConnect.h"
#include "core/UDM.h"
#include "core/UDossier.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "platform/Busy.h"

// ---------------------------------------------------------------- up-down

TUpDown::TUpDown(int min, int max, QWidget* parent) : QWidget(parent), m_min(min), m_max(max), m_position(min) {
    // The position starts at the minimum and no signal is sent for it, so the owner must set the
    // real value and draw it once.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    btnDown = new QToolButton(this);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setArrowType(Qt::LeftArrow);
    btnDown->setAutoRepeat(true);
    btnUp = new QToolButton(this);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnUp->setArrowType(Qt::RightArrow);
    btnUp->setAutoRepeat(true);
    layout->addWidget(btnDown);
    layout->addWidget(btnUp);
    connect(btnDown, &QToolButton::clicked, this, [this] { SetPosition(m_position - 1); });
    connect(btnUp, &QToolButton::clicked, this, [this] { SetPosition(m_position + 1); });
}

void TUpDown::SetPosition(int position) {
    // Clamping comes before the comparison: a step past either end falls back on the current value
    // and returns without a Changed signal.
    position = std::clamp(position, m_min, m_max);
    if (position == m_position) return;
    m_position = position;
    Q_EMIT Changed(m_position);
}

// ---------------------------------------------------------------- dialog

TfrmChangeYear::TfrmChangeYear(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChangeYear"));
    setWindowTitle(QStringLiteral("Changer l'Exercice"));

    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("Cliquer sur les flèches pour changer l'exercice"), this);
    hint->setToolTip(QStringLiteral("Au clavier : flèches ou + et -, puis Entrée"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setStyleSheet(QStringLiteral("#Shape1 { border: 2px solid red; border-radius: 12px; }"));
    auto* shapeLayout = new QVBoxLayout(Shape1);
    lYear = new QLabel(Shape1);
    lYear->setObjectName(QStringLiteral("lYear"));
    lYear->setAlignment(Qt::AlignCenter);
    QFont f = lYear->font();
    f.setPixelSize(64);
    f.setBold(true);
    lYear->setFont(f);
    // A label has no click signal, so its mouse presses are caught in eventFilter.
    lYear->installEventFilter(this);
    shapeLayout->addWidget(lYear);
    layout->addWidget(Shape1, 1);

    // Only the years the program accepts can be reached.
    UpDown1 = new TUpDown(FirstAcceptedYear, LastAcceptedYear(), this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    // A context year outside the accepted range would be brought to the nearest limit here.
    UpDown1->SetPosition(WC().ExerciseYear);
    layout->addWidget(UpDown1, 0, Qt::AlignHCenter);

    layout->addLayout(OkCancelRow(this, btnOk, btnCancel, EnterKey::None));

    StatusBar = FormStatusBar(this, "StatusBar");
    StatusBar->addWidget(new QLabel(WC().CurrentUserName.trimmed(), StatusBar));
    StatusBar->addWidget(new QLabel(QString::number(WC().ExerciseYear), StatusBar));
    layout->addWidget(StatusBar);
    setFixedSize(236, 274);

    // The keyboard drives the year whatever holds the focus: the arrow
    // buttons take none, the OK and Annuler buttons pass the year's keys on.
    UpDown1->btnDown->setFocusPolicy(Qt::NoFocus);
    UpDown1->btnUp->setFocusPolicy(Qt::NoFocus);
    btnOk->installEventFilter(this);
    btnCancel->installEventFilter(this);
    btnOk->setFocus();

    connect(UpDown1, &TUpDown::Changed, this, &TfrmChangeYear::ShowYear);
    connect(btnOk, &QPushButton::clicked, this, &TfrmChangeYear::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The position was set before Changed was connected, so the first display has to be asked for.
    ShowYear();
}

QString TfrmChangeYear::YearFile(int year) {
    // Directory and file name are joined without a separator, so DossierDataDir must end with one.
    // With a server, the same path is later sent after the server's address.
    return WC().DossierDataDir + DossierDatabaseFileName(WC().DossierCode, year);
}

bool TfrmChangeYear::YearIsMissing(int year) {
    // The file test means something only for local databases; with a server the year is never
    // reported missing and is therefore never greyed.
    return WC().ServerAddress.isEmpty() && !QFileInfo::exists(YearFile(year));
}

void TfrmChangeYear::ShowYear() {
    const int year = UpDown1->Position();
    lYear->setText(QString::number(year));
    const bool silver = YearIsMissing(year);
    lYear->setStyleSheet(silver ? QStringLiteral("color: #C0C0C0;") : QStringLiteral("color: black;"));
}

// True means the key was used up, even when the position is already at its limit and does not
// move. False lets the caller pass the key on, which keeps Space working on the buttons and Esc on
// the dialog.
bool TfrmChangeYear::yearKey(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Minus: UpDown1->SetPosition(UpDown1->Position() - 1); return true;
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Plus: UpDown1->SetPosition(UpDown1->Position() + 1); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter confirms, even from Annuler: Esc is the key that cancels.
        btnOkClick();
        return true;
    default: return false;
    }
}

void TfrmChangeYear::keyPressEvent(QKeyEvent* e) {
    if (!yearKey(e)) QDialog::keyPressEvent(e); // Esc cancels
}

bool TfrmChangeYear::eventFilter(QObject* watched, QEvent* e) {
    // The focused button receives keys before the dialog does. Without this, arrows would move the
    // focus between the buttons and the year would not follow.
    if ((watched == btnOk || watched == btnCancel) && e->type() == QEvent::KeyPress)
        return yearKey(static_cast<QKeyEvent*>(e));
    // Left adds a year and right removes one; other buttons do nothing but are still consumed.
    if (watched == lYear && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton)
            UpDown1->SetPosition(UpDown1->Position() + 1);
        else if (me->button() == Qt::RightButton)
            UpDown1->SetPosition(UpDown1->Position() - 1);
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmChangeYear::btnOkClick() {
    // The dialog closes whether the year changed, was refused or could not be opened.
    // ChangeYearMenuClick finds out which by looking at the context.
    RunAction([this] { ChangeYear(); });
    accept();
}

void TfrmChangeYear::ChangeYear() {
    WorkingContext& wc = WC();
    const int year = UpDown1->Position();
    const bool local = wc.ServerAddress.isEmpty();
    const QString file = YearFile(year);
    // With a server this is true without a test, so the creation questions below concern local
    // files only.
    const bool existed = !local || QFileInfo::exists(file);
    // Checked before the context is touched, so a refusal leaves nothing to restore.
    if (!IsAcceptedYear(year)) {
        InfoBox(YearOutOfRangeMessage());
        return;
    }

    // A missing year is created only when the user says so: outside January the
    // warning below asks it; in January the plain question does.
    if (!existed && QDate::currentDate().month() == 1 && !ConfirmDatabaseCreation(file, wc.DossierCode, year)) return;
    if (!existed && QDate::currentDate().month() != 1) {
        const int answer =
            MsgBox(QStringLiteral("Vous êtes sur le point d'initialiser un nouvel exercice !\r\r"
                                  "Cette opération devrait se faire début janvier. Si vous le faites maintenant, vous "
                                  "aurez des problèmes de manque d'informations dans l'exercice prochain.\r\r"
                                  "Voulez-vous continuer, malgré tout ?"),
                   mtWarning, mbYesNo);
        if (answer != mrYes) return;
        // The agreement names one exact file. A missing year implies a local database, so this is
        // the same path that DatabaseName takes below.
        if (DM()) DM()->CreationAgreed = file;
    }

    // Must be captured before the three assignments below, as it is what ReopenOrRestore goes back
    // to when the new year does not open.
    const ConnectionContext previous = ConnectionContext::Capture();
    wc.ExerciseYear = year;
    wc.DatabaseFileName = DossierDatabaseFileName(wc.DossierCode, year);
    // A local database is named by its path alone, a remote one as "server:path", the form
    // Firebird expects.
    wc.DatabaseName = local ? file : wc.ServerAddress + QLatin1Char(':') + file;

    QString error;
    if (!ReopenOrRestore(previous, &error)) {
        // A server never creates a year; a local one that could not be created
        // or opened is not taken either.
        QString text = QStringLiteral("Impossible de changer l'exercice ! Il n'est, peut être, pas initialisé.\r");
        // After a failure the context tells which case applies: still connected means the earlier
        // year is back and its number is shown; otherwise the user is told the connection is gone.
        if (wc.DbConnected)
            text += QStringLiteral("Vous êtes remis sur l'exercice ") + QString::number(wc.ExerciseYear);
        else
            text += NoLongerConnectedMessage();
        if (!error.trimmed().isEmpty()) text += QStringLiteral("\r") + error.trimmed();
        InfoBox(text);
        return;
    }
    // A year just created gets its log-on from the login that follows.
    if (existed) LogOnAgain();
    ShowTimedInformation(QStringLiteral("Vous êtes sur l'exercice ") + QString::number(year), 1500);
}

void ChangeYearMenuClick(QWidget* owner) {
    const int before = WC().ExerciseYear;
    {
        // The inner block destroys the dialog before the login hook can open a window of its own.
        TfrmChangeYear f(owner);
        ShowModal(&f);
    }
    // A changed year is the only sign of success. Cancelling, a refusal, a restored connection and
    // confirming the year already open all leave it equal and take the other branch.
    if (WC().ExerciseYear != before) {
        MainWindowHooks& hooks = MainHooks();
        // An unset Login hook counts as a login that passed. When the user's login fails, the
        // database is closed before the program is told to end, and the status refresh is skipped.
        if (hooks.Login && !hooks.Login()) {
            if (DM()) DM()->CloseDatabase();
            if (hooks.EndProgram) hooks.EndProgram();
            return;
        }
        // The schema was upgraded by the opening; the company row is the new year's.
        RunAction([] { LoadCompanyIdentity(DM()->NARDEX); });
    } else {
        MenusAfterFailedChange();
    }
    if (MainHooks().RefreshStatus) MainHooks().RefreshStatus();
}
