/*
 * Carries the balances of the open year into the next year's database, one step at a time or four
 * steps side by side. FormShow opens the next year and enables the buttons only once that database
 * is complete and has the program's schema; until then m_connected keeps the step runners from
 * starting. The runners share m_running and StopRequested with keyPressEvent and reject, so Escape
 * or closing asks for a stop while work is under way. A committed step is dated in the dossier's
 * settings, and leaving through reject ends the lowered writes first.
 */
#include "maintenance/UCloture.h"

#include <QApplication>
#include <QFileInfo>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/UDM.h"
#include "core/UExercice.h"
#include "core/UInfos.h"
#include "core/USchemaUpgrade.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "fb/Error.h"
#include "platform/Busy.h"
#include "platform/IniFile.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

namespace {

const QString kRightObject = QStringLiteral("mnCloture");

// The setting keys of the steps, in the window's order.
const char* const kStepKeys[] = {"CLIENTS", "FOURNISSEURS", "ARTICLES", "PRETS", "POINTS"};
// Shared by recordDone, which writes the marks, and loadDone, which parses them: a change makes
// the marks already stored unreadable. laterYearNote also relies on the date filling the first ten
// characters.
const QString kDoneFormat = QStringLiteral("dd/MM/yyyy hh:mm:ss");

// The dossier settings' section of the marks of one closed year.
QString doneSection(int year) { return QStringLiteral("CLOTURE_") + QString::number(year); }

} // namespace

// Builds the window with its step buttons disabled; nothing is opened here. The connection to the
// next year waits for the first show, since FormShow may have to put questions to the user.
TfrmCloture::TfrmCloture(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCloture"));
    setWindowTitle(QStringLiteral("Clôture de l'exercice ") + QString::number(closedYear()));
    resize(520, 420);

    auto* top = new QVBoxLayout(this);
    lExer = new QLabel(QString::number(closedYear()), this);
    lExer->setObjectName(QStringLiteral("lExer"));
    QFont big = lExer->font();
    big.setPointSize(28);
    big.setBold(true);
    lExer->setFont(big);
    lExer->setAlignment(Qt::AlignCenter);
    top->addWidget(lExer);

    pnlMain = new QFrame(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto* main = new QGridLayout(pnlMain);
    main->setColumnStretch(0, 1);
    int row = 0;
    // Adds one row: the button in the first column, its mark in the second. A step that can run
    // side by side also gets a bar in the mark's cell, so only one of the two may be visible at a
    // time. Old Point passes no bar, as it is not among the steps run together.
    auto makeStep = [this, main, &row](const char* name, const QString& caption, const char* doneName, QLabel*& done,
                                       QProgressBar** bar = nullptr, const char* barName = nullptr) {
        auto* b = new QPushButton(caption, pnlMain);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        done = new QLabel(pnlMain);
        done->setObjectName(QString::fromLatin1(doneName));
        done->setStyleSheet(QStringLiteral("color: #1B7A2E; font-weight: bold;"));
        // The width is reserved from a sample text, so the buttons do not shrink when a first mark
        // appears.
        done->setMinimumWidth(done->fontMetrics().horizontalAdvance(QStringLiteral("✓ Fait le 00/00/0000 à 00:00")) +
                              8);
        main->addWidget(b, row, 0);
        main->addWidget(done, row, 1);
        if (bar) {
            // In the mark's place while the steps run side by side.
            *bar = new QProgressBar(pnlMain);
            (*bar)->setObjectName(QString::fromLatin1(barName));
            (*bar)->setMinimum(0);
            (*bar)->hide();
            main->addWidget(*bar, row, 1);
        }
        ++row;
        return b;
    };
    btnClient = makeStep("btnClient", QStringLiteral("Transférer les soldes &clients"), "lClientDone", lClientDone,
                         &pbClient, "pbClient");
    btnFour = makeStep("btnFour", QStringLiteral("Transférer les soldes &fournisseurs"), "lFourDone", lFourDone,
                       &pbFour, "pbFour");
    BtnArt = makeStep("BtnArt", QStringLiteral("Transférer les stocks finaux &articles"), "lArtDone", lArtDone, &pbArt,
                      "pbArt");
    btnPret = makeStep("btnPret", QStringLiteral("Transférer les soldes &Prêts/Emprunts"), "lPretDone", lPretDone,
                       &pbPret, "pbPret");
    btnOldPoint = makeStep("btnOldPoint", QStringLiteral("&Old Point"), "lOldPointDone", lOldPointDone);
    btnAll =
        new QPushButton(QStringLiteral("&Tout transférer (clients, fournisseurs, articles, Prêts/Emprunts)"), pnlMain);
    btnAll->setObjectName(QStringLiteral("btnAll"));
    btnAll->setAutoDefault(false);
    btnAll->setToolTip(
        QStringLiteral("Les quatre transferts, en même temps quand l'ordinateur a des processeurs libres, chacun "
                       "avec sa barre"));
    main->addWidget(btnAll, row, 0, 1, 2);
    top->addWidget(pnlMain);

    pnlEval = new QFrame(this);
    pnlEval->setObjectName(QStringLiteral("pnlEval"));
    pnlEval->setFrameShape(QFrame::StyledPanel);
    auto* eval = new QVBoxLayout(pnlEval);
    eval->addWidget(new QLabel(QStringLiteral("Choisissez à quel prix évaluer le stock final "), pnlEval));
    rdLastPrice = new QRadioButton(QStringLiteral("&Dernier prix d'achat"), pnlEval);
    rdLastPrice->setObjectName(QStringLiteral("rdLastPrice"));
    rdFichePrice = new QRadioButton(QStringLiteral("Prix d'achat de la fic&he"), pnlEval);
    rdFichePrice->setObjectName(QStringLiteral("rdFichePrice"));
    rdCump = new QRadioButton(QStringLiteral("C.U.&M.P"), pnlEval);
    rdCump->setObjectName(QStringLiteral("rdCump"));
    // The three buttons share a parent, so Qt keeps at most one checked. OK is enabled by the
    // first choice and need not be disabled again, since an exclusive group does not go back to
    // having none checked.
    for (QRadioButton* r : {rdLastPrice, rdFichePrice, rdCump}) {
        eval->addWidget(r);
        // Chosen by the mouse, its letter, or the arrows and Space.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) btnOk->setEnabled(true);
        });
    }
    auto* evalButtons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("&OK"), pnlEval);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Annuler"), pnlEval);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    evalButtons->addStretch();
    evalButtons->addWidget(btnOk);
    evalButtons->addWidget(btnCancel);
    eval->addLayout(evalButtons);
    pnlEval->hide();
    top->addWidget(pnlEval);
    top->addStretch();

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    btnClose = new QPushButton(QStringLiteral("Fermer"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setToolTip(QStringLiteral("Fermer cet écran (Echap)"));
    btnClose->setAutoDefault(false);
    closeRow->addWidget(btnClose);
    top->addLayout(closeRow);

    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    top->addWidget(stBar);

    connect(btnClient, &QPushButton::clicked, this, [this] { btnClientClick(); });
    connect(btnFour, &QPushButton::clicked, this, [this] { btnFourClick(); });
    connect(BtnArt, &QPushButton::clicked, this, [this] { BtnArtClick(); });
    connect(btnPret, &QPushButton::clicked, this, [this] { btnPretClick(); });
    connect(btnOldPoint, &QPushButton::clicked, this, [this] { btnOldPointClick(); });
    connect(btnAll, &QPushButton::clicked, this, [this] { btnAllClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });

    // Hiding the button is not the only guard: btnOldPointClick tests the supervisor again.
    btnOldPoint->setVisible(WC().IsSupervisor);
    for (QPushButton* b : {btnClient, btnFour, BtnArt, btnPret, btnOldPoint, btnAll}) b->setEnabled(false);
    // No price is preselected: the user must choose how the stock is valued before OK can be
    // pressed.
    btnOk->setEnabled(false);
    // Comes last because it writes into the labels made above.
    loadDone();
}

// Two separate try blocks, so that a failure to end the lowered writes does not keep the
// connection from being closed, and no exception leaves the destructor, which would end the
// program. The writes are ended first, while the connection is still open.
TfrmCloture::~TfrmCloture() {
    // Nothing a step left is kept: each step commits itself when complete.
    try {
        m_writes.End(false);
    } catch (...) {}
    try {
        if (NwNardex.IsOpen()) NwNardex.Close();
    } catch (...) {}
}

void TfrmCloture::endClosing() {
    // Nothing to do when no step lowered the writes, as when the window is opened and closed
    // without a transfer.
    if (!m_writes.Lowered()) return;
    BusyCursor busy;
    try {
        m_writes.End(false);
    } catch (const std::exception& e) {
        // The database's own error carries a QString message; other exceptions offer only what(),
        // read here as UTF-8. The failure is told but does not stop the window from closing.
        const auto* fe = dynamic_cast<const fb::Error*>(&e);
        ErrorBox((fe ? fe->message() : QString::fromUtf8(e.what())) + QStringLiteral("\r") +
                 QStringLiteral("Ce qui a été transféré sera écrit sur le disque à la prochaine ouverture de "
                                "l'exercice ") +
                 QString::number(closedYear() + 1) + QStringLiteral("."));
    }
    // Its connection went with it: the window is closing.
    m_connected = false;
    for (QPushButton* b : {btnClient, btnFour, BtnArt, btnPret, btnOldPoint, btnAll}) b->setEnabled(false);
}

// Read from the working context at each call, not kept in the window: the year being closed is the
// one the program has open.
int TfrmCloture::closedYear() const { return WC().ExerciseYear; }

void TfrmCloture::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Qt sends a show event each time the window is shown again, and the next year must be opened
    // only once.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmCloture::offerNextYear(const QString& notReady, int year) {
    const QString next = QString::number(year + 1);
    const QString text = notReady +
        QStringLiteral("\r\rPour le créer : menu « Outils », « Changer Exercice » (F8), choisir ") + next +
        QStringLiteral(" avec les flèches et valider par Entrée ; revenir ensuite sur l'exercice ") +
        QString::number(year) + QStringLiteral(" (F8) pour clôturer.\r\rOuvrir « Changer Exercice » maintenant ?");
    if (MsgBox(text, mtInformation, mbYesNo) != mrYes) return;
    // This window closes first (it may be opening still), then the year
    // dialog opens over the main window.
    QPointer<QWidget> owner = parentWidget();
    QTimer::singleShot(0, this, [this] { reject(); });
    // Tied to the application and not to this window, which may already be destroyed when the call
    // runs. A timer bound to the window would be dropped with it, and the year dialog would not
    // open.
    QTimer::singleShot(0, qApp, [owner] { ChangeYearMenuClick(owner); });
}

// Each early return leaves m_connected false and the buttons disabled, so the window can then only
// be closed. The checks go from the cheapest to the surest: the file exists, the database opens,
// its build was completed, its schema is up to date.
void TfrmCloture::FormShow() {
    m_shown = true;
    const int year = closedYear();
    const WorkingContext& wc = WC();
    NextYearName = YearDatabaseName(year + 1);
    const QString notReady = QStringLiteral("L'exercice ") + QString::number(year + 1) + QStringLiteral(" - ") +
        NextYearName + QStringLiteral(" n'est pas encore initialisé !") + QStringLiteral("\r") +
        QStringLiteral("Impossible de clôturer l'exercice :") + QString::number(year);
    // The file can be looked for only when the database is on this machine. With a server address,
    // the attempt to open it is what tells.
    const bool local = wc.ServerAddress.trimmed().isEmpty();
    if (local && !QFileInfo::exists(NextYearName)) {
        offerNextYear(notReady, year);
        return;
    }
    try {
        YearClosing::OpenNextYear(NwNardex, NextYearName, wc.DbUser, wc.DbPassword);
    } catch (const std::exception&) {
        InfoBox(QStringLiteral("Impossible de se connecter à la base de données : ") + NextYearName +
                QStringLiteral("\r") + QStringLiteral("Clôture impossible."));
        return;
    }
    try {
        // A year whose build was cut off is no year to carry anything into.
        if (!YearDatabaseComplete(NwNardex)) {
            // Closed before the offer, so that this window holds no attachment to a year the user
            // may be about to create again.
            NwNardex.Close();
            offerNextYear(notReady, year);
            return;
        }
        // The next year gets the program's schema before anything is written.
        UpgradeSchemaWhenOlder(NwNardex);
        // Ends a transaction the checks or the upgrade may have left open, so that the steps do
        // not begin inside it.
        if (NwNardex.InTransaction()) NwNardex.Commit();
    } catch (const std::exception& e) {
        // A failure to close is swallowed, so that the user is told the first error and not this
        // one.
        try {
            NwNardex.Close();
        } catch (...) {}
        const auto* fe = dynamic_cast<const fb::Error*>(&e);
        InfoBox(QStringLiteral("Impossible de se connecter à la base de données : ") + NextYearName +
                QStringLiteral("\r") + (fe ? fe->message() + QStringLiteral("\r") : QString()) +
                QStringLiteral("Clôture impossible."));
        return;
    }
    // Set only now that the year is open, complete and upgraded: this flag lets runStep,
    // BtnArtClick and runSideBySide go ahead.
    m_connected = true;
    for (QPushButton* b : {btnClient, btnFour, BtnArt, btnPret, btnOldPoint, btnAll}) b->setEnabled(true);
    stBar->showMessage(QStringLiteral("Exercice ") + QString::number(year + 1) + QStringLiteral(" : ") + NextYearName);
    // Kept in a field because doneNotes repeats it after the transfers. In the status bar it takes
    // the place of the database name.
    LaterYearNote = laterYearNote(year);
    if (!LaterYearNote.isEmpty()) {
        stBar->showMessage(LaterYearNote);
        InfoBox(LaterYearNote);
    }
}

// Closing year N writes into N+1, so the question is whether N+2 exists already. The result is
// empty when it does not; otherwise the text also gives the date N+1 was closed, if a mark of it
// is found.
QString TfrmCloture::laterYearNote(int year) const {
    // A year made from the next one opens with the next year's figures as
    // they stood when it was closed: this closing changes them, and only a
    // closing of the next year carries the change on.
    const WorkingContext& wc = WC();
    const QString later = YearDatabaseName(year + 2);
    bool exists = false;
    if (wc.ServerAddress.trimmed().isEmpty()) {
        exists = QFileInfo::exists(later);
    } else {
        // On a server, existence is tested by opening the database. A failure of whatever kind
        // counts as absent, which leaves out the warning but does not hinder the closing.
        try {
            fb::Connection probe;
            probe.Open(later, wc.DbUser, wc.DbPassword);
            exists = true;
        } catch (const std::exception&) {}
    }
    if (!exists) return QString();
    const QString next = QString::number(year + 1), last = QString::number(year + 2);
    QString closedOn;
    if (!wc.DossierSettingsDir.isEmpty()) {
        const IniFile ini(DossierIniFile());
        // The date comes from the first step that has a mark, in the order of kStepKeys, not from
        // the latest one. Only its day is kept, without the time.
        for (const char* key : kStepKeys) {
            const QString when = ini.ReadString(doneSection(year + 1), QString::fromLatin1(key)).trimmed();
            if (!when.isEmpty()) {
                closedOn = when.left(10);
                break;
            }
        }
    }
    return QStringLiteral("L'exercice ") + last + QStringLiteral(" existe déjà") +
        (closedOn.isEmpty()
             ? QString()
             : QStringLiteral(" et l'exercice ") + next + QStringLiteral(" y a été clôturé le ") + closedOn) +
        QStringLiteral(" : ce que cette clôture change dans l'exercice ") + next +
        QStringLiteral(" n'atteint l'exercice ") + last + QStringLiteral(" qu'en clôturant ensuite l'exercice ") +
        next + QStringLiteral(" (F8 sur ") + next + QStringLiteral(", puis « Clôturer Exercice »).");
}

QString TfrmCloture::differencesNote(YearClosing& closing) {
    // Told once a window: what the closing does not carry and the two years
    // now hold differently.
    if (m_differencesTold) return QString();
    // Set before the comparison is tried, so a failure also counts as told and the comparison is
    // not run again after the next step.
    m_differencesTold = true;
    QStringList differences;
    try {
        differences = closing.Differences();
    } catch (const std::exception&) {
        return QString();
    }
    if (differences.isEmpty()) return QString();
    const QString year = QString::number(closedYear()), next = QString::number(closedYear() + 1);
    return QStringLiteral("\r\rDifférent entre les exercices ") + year + QStringLiteral(" et ") + next +
        QStringLiteral(" (changé dans l'un ou l'autre depuis la création de ") + next +
        QStringLiteral("), ce que la clôture ne reporte pas :\r- ") + differences.join(QStringLiteral("\r- ")) +
        QStringLiteral("\rVérifiez-le dans l'exercice ") + next + QStringLiteral(".");
}

QString TfrmCloture::doneNotes(const QStringList& notes) const {
    QString out;
    if (!notes.isEmpty()) {
        // With 18 notes, 15 are listed and the text ends with "... et 3 autres.", which keeps the
        // message box on the screen.
        const int shown = std::min<int>(int(notes.size()), 15);
        out += QStringLiteral("\r\r") + notes.mid(0, shown).join(QStringLiteral("\r"));
        if (notes.size() > shown)
            out += QStringLiteral("\r... et ") + QString::number(notes.size() - shown) + QStringLiteral(" autres.");
    }
    if (!LaterYearNote.isEmpty()) out += QStringLiteral("\r\r") + LaterYearNote;
    return out;
}

// btnOkClick casts these codes to StockValuation, so they must keep to its values. C.U.M.P is what
// remains when neither of the other two is checked, which is also the answer when nothing is.
int TfrmCloture::StockValuationCode() const {
    if (rdLastPrice->isChecked()) return 0;
    if (rdFichePrice->isChecked()) return 1;
    return 2;
}

bool TfrmCloture::askStop() {
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir arrêter le traitement ?"), mtConfirmation, mbYesNo) == mrYes)
        return true;
    // Without this, a refused stop would be asked again at the next row. After a yes the flag
    // stays set, and the next run clears it.
    StopRequested = false;
    return false;
}

// Runs one step from its guards to its closing message. `step` does the transfer and calls
// `progress` as it goes; a true answer from `progress` asks it to stop. The key names the step's
// mark, both in the settings and among the labels.
void TfrmCloture::runStep(const QString& stepKey, const QString& question, const QString& progressText,
                          const QString& doneText,
                          const std::function<YearClosing::Outcome(YearClosing&, const YearClosing::Progress&)>& step) {
    // Messages are processed while a step runs, so a second click can arrive in the middle of it;
    // m_running turns it away.
    if (m_running || !m_connected) return;
    RunAction([&] {
        const WorkingContext& wc = WC();
        TDM* dm = DM();
        if (!wc.IsSupervisor && dm && !dm->CanWrite(kRightObject, wc.CurrentUserId)) DenyWrite();
        if (!question.isEmpty() && MsgBox(question, mtConfirmation, mbYesNo) != mrYes) return;

        m_running = true;
        StopRequested = false;
        // The flag falls when the block is left by whatever way, an exception included. Otherwise
        // one failed step would block the others and the closing of the window.
        struct Running {
            bool& flag;
            ~Running() { flag = false; }
        } running{m_running};
        BusyCursor busy;
        TfrmInfos infos;
        infos.lInfos->setText(progressText);
        infos.pBar->setMinimum(0);
        infos.pBar->setVisible(true);
        infos.lEsc->setVisible(true);
        infos.show();
        ProcessMessages();

        // The closed year is read through an attachment of its own, one
        // snapshot per step.
        fb::Connection closed;
        closed.Open(AttachName(wc.DatabaseName), wc.DbUser, wc.DbPassword);
        // Reads from `closed` and writes to the next year's connection. m_writes belongs to the
        // window, so the lowered writes last from one step to the next until endClosing.
        YearClosing closing(closed, NwNardex, closedYear(), m_writes);
        // The bar and the messages (Escape) are seen to some thirty times a
        // second, not at each of the year's hundreds of thousands of rows.
        QElapsedTimer shown;
        bool noted = false;
        const YearClosing::Progress progress = [this, &infos, &shown, &noted, &progressText](int done, int total) {
            // True on the first call, after 30 ms, at the end and when the total changes. At one
            // row per millisecond, the bar is redrawn about every thirtieth row, and the last row
            // is still shown.
            const bool due =
                !shown.isValid() || shown.elapsed() >= 30 || done >= total || infos.pBar->maximum() != total;
            if (!noted) {
                // The next year could not be written with forced writes off:
                // the user knows why the step takes longer.
                noted = true;
                if (const QString note = m_writes.SlowerNote(); !note.isEmpty()) {
                    infos.lInfos->setText(progressText + QLatin1Char('\n') + note);
                    stBar->showMessage(note);
                }
            }
            if (due) {
                if (infos.pBar->maximum() != total) infos.pBar->setMaximum(total);
                infos.pBar->setValue(done);
            }
            // Called for each progress report, unlike the bar, which follows `due`.
            if (OnRow) OnRow(done);
            if (due) {
                ProcessMessages();
                // Restarted after the messages were processed, so the time they took does not
                // count towards the next 30 ms.
                shown.start();
            }
            // A stop can come from this window (Escape or closing) or from the progress window.
            // False lets the step go on.
            if (!StopRequested && !infos.Cancelled) return false;
            infos.Cancelled = false;
            // The progress window makes way for the question and comes back whatever the answer.
            // Its own flag was cleared just before, so one request asks once.
            infos.hide();
            const bool stop = askStop();
            infos.show();
            return stop;
        };
        const YearClosing::Outcome outcome = step(closing, progress);
        infos.hide();
        // Gathered while `closing` and its connection still exist. The years are compared only
        // after a completed step, so a stopped one does not use up the single telling.
        const QString notes =
            doneNotes(closing.Notes()) + (outcome == YearClosing::Outcome::Done ? differencesNote(closing) : QString());
        // The step committed its transaction: it is marked done before its
        // closing message.
        if (outcome == YearClosing::Outcome::Done) recordDone(stepKey, QDateTime::currentDateTime());
        // Old Point passes no closing text, so it ends in silence unless the closing has notes;
        // "Transfert terminé." then introduces them.
        if (outcome == YearClosing::Outcome::Stopped)
            InfoBox(QStringLiteral("Traitement arrêté : rien n'a été transféré dans l'exercice ") +
                    QString::number(closedYear() + 1) + QStringLiteral("."));
        else if (!doneText.isEmpty() || !closing.Notes().isEmpty())
            InfoBox((doneText.isEmpty() ? QStringLiteral("Transfert terminé.") : doneText) + notes);
    });
    ProcessMessages();
}

namespace {

// `what` holds accented French such as "Prêts/Emprunts", hence the reading as UTF-8.
QString confirmation(const char* what, int year) {
    return QStringLiteral("Etes-vous sûr de vouloir transférer les soldes ") + QString::fromUtf8(what) +
        QStringLiteral(" \rde l'exercice   ") + QString::number(year) + QStringLiteral("  vers l'exercice ") +
        QString::number(year + 1) + QStringLiteral(" ?");
}

} // namespace

void TfrmCloture::btnClientClick() {
    runStep(QStringLiteral("CLIENTS"), confirmation("clients", closedYear()),
            QStringLiteral("Transfert des soldes clients, patientez ..."),
            QStringLiteral("Le transfert des soldes clients est terminé !"),
            [](YearClosing& c, const YearClosing::Progress& p) { return c.CarryClients(p); });
}

void TfrmCloture::btnFourClick() {
    runStep(QStringLiteral("FOURNISSEURS"), confirmation("fournisseurs", closedYear()),
            QStringLiteral("Transfert des soldes fournisseurs, patientez ..."),
            QStringLiteral("Le transfert des soldes fournisseurs est terminé !"),
            [](YearClosing& c, const YearClosing::Progress& p) { return c.CarrySuppliers(p); });
}

// Transfers nothing yet: it opens the price panel, and btnOkClick goes on from there. The main
// panel is disabled meanwhile, so another step cannot be started while the choice is open.
void TfrmCloture::BtnArtClick() {
    if (m_running || !m_connected) return;
    pnlMain->setEnabled(false);
    pnlEval->show();
    // The keyboard goes on in the panel: the arrows and Space (or a price's
    // letter) choose, Enter confirms, Escape goes back.
    btnOk->setDefault(true);
    // Focus goes back to the price chosen earlier in this window, or to the last purchase price at
    // first. Focus alone checks nothing, so OK still waits for a real choice the first time.
    QRadioButton* chosen = rdCump->isChecked() ? rdCump : rdFichePrice->isChecked() ? rdFichePrice : rdLastPrice;
    chosen->setFocus();
}

void TfrmCloture::btnAllClick() {
    BtnArtClick();
    // The same panel serves both uses, and this flag tells btnOkClick which one it answers. When
    // BtnArtClick refused to open the panel, the flag keeps its value.
    m_evalForAll = m_running || !m_connected ? m_evalForAll : true;
}

// Also called by btnOkClick to put the panel away. The main panel is enabled before the focus
// moves, because a disabled button cannot take it. OK stops being the default, so Enter no longer
// reaches it.
void TfrmCloture::btnCancelClick() {
    m_evalForAll = false;
    pnlEval->hide();
    btnOk->setDefault(false);
    pnlMain->setEnabled(true);
    BtnArt->setFocus();
}

void TfrmCloture::btnOkClick() {
    // Guards a call made without a click, since a disabled button sends none.
    if (!btnOk->isEnabled()) return;
    const auto valuation = StockValuation(StockValuationCode());
    // Tested before btnCancelClick, which clears the flag. The valuation was read above and is
    // passed by value.
    if (m_evalForAll) {
        // The panel goes first: the steps' bars are in the main panel.
        btnCancelClick();
        runSideBySide(valuation);
        return;
    }
    runStep(QStringLiteral("ARTICLES"), confirmation("articles", closedYear()),
            QStringLiteral("Transfert des stocks initiaux, patientez ..."),
            QStringLiteral("Le transfert des soldes Articles est terminé !"),
            [valuation](YearClosing& c, const YearClosing::Progress& p) { return c.CarryStock(valuation, p); });
    // Reached after a stopped or declined transfer as well, so the user returns to the main panel
    // each time.
    btnCancelClick();
}

void TfrmCloture::btnPretClick() {
    runStep(QStringLiteral("PRETS"), confirmation("Prêts/Emprunts", closedYear()),
            QStringLiteral("Transfert des soldes Prêts/Emprunts, patientez ..."),
            QStringLiteral("Le transfert des soldes Prêts/Emprunts est terminé !"),
            [](YearClosing& c, const YearClosing::Progress& p) { return c.CarryLoans(p); });
}

void TfrmCloture::btnOldPointClick() {
    if (!WC().IsSupervisor) return;
    // A second carry of the points adds them again: the year is named first.
    runStep(QStringLiteral("POINTS"),
            QStringLiteral("Etes-vous sûr de vouloir ajouter une nouvelle fois les points de fidélité de "
                           "l'exercice ") +
                QString::number(closedYear()) + QStringLiteral(" à ceux de l'exercice ") +
                QString::number(closedYear() + 1) + QStringLiteral(" ?"),
            QStringLiteral("Transfert des soldes clients, patientez ..."), QString(),
            [](YearClosing& c, const YearClosing::Progress& p) { return c.AddOldPoints(p); });
}

// m_sideBySide points to a local object of runSideBySide and is null outside it, so this is false
// when no such run is under way.
bool TfrmCloture::SideBySideStopping() const { return m_sideBySide && m_sideBySide->Stopping(); }

// A step run side by side, as the window shows it.
struct TfrmCloture::Lane {
    // One of kStepKeys: doneLabel and the settings find the step's mark by it.
    const char* key;
    QString what; // as the messages name it
    QProgressBar* bar;
    QLabel* done;
    SideBySideClosing::Step run;
};

// The position in this list is the step's number: barsTeller and reportSideBySide use it to match
// a step with its bar and its result. Old Point is left out, since repeating it adds the points
// again. The valuation is captured by value because the step runs later, on another thread.
std::vector<TfrmCloture::Lane> TfrmCloture::sideBySideLanes(StockValuation valuation) const {
    return {
        {"CLIENTS", QStringLiteral("soldes clients"), pbClient, lClientDone,
         [](YearClosing& c, const YearClosing::Progress& p) { return c.CarryClients(p); }},
        {"FOURNISSEURS", QStringLiteral("soldes fournisseurs"), pbFour, lFourDone,
         [](YearClosing& c, const YearClosing::Progress& p) { return c.CarrySuppliers(p); }},
        {"ARTICLES", QStringLiteral("stocks finaux articles"), pbArt, lArtDone,
         [valuation](YearClosing& c, const YearClosing::Progress& p) { return c.CarryStock(valuation, p); }},
        {"PRETS", QStringLiteral("soldes Prêts/Emprunts"), pbPret, lPretDone,
         [](YearClosing& c, const YearClosing::Progress& p) { return c.CarryLoans(p); }},
    };
}

bool TfrmCloture::confirmSideBySide(int year) {
    return MsgBox(QStringLiteral("Etes-vous sûr de vouloir transférer les soldes clients, fournisseurs, articles et "
                                 "Prêts/Emprunts \rde l'exercice   ") +
                      QString::number(year) + QStringLiteral("  vers l'exercice ") + QString::number(year + 1) +
                      QStringLiteral(" ?"),
                  mtConfirmation, mbYesNo) == mrYes;
}

SideBySideClosing::Told TfrmCloture::barsTeller(const std::vector<Lane>& lanes) {
    // Each step tells its bar from its own thread, through this window's
    // event queue, some thirty times a second at most.
    struct Pace {
        QElapsedTimer shown;
        int total = -1;
    };
    // Shared, so that copies of the returned function keep one pace per step. A step touches only
    // its own entry, so no lock is needed. `lanes` is held by reference and must outlive the run.
    auto paces = std::make_shared<std::vector<Pace>>(lanes.size());
    return [this, &lanes, paces](int step, int done, int total) {
        // Comes before the thinning out below, so it sees each report, on the thread of the step
        // that makes it.
        if (OnStepRow) OnStepRow(QString::fromLatin1(lanes[size_t(step)].key), done);
        Pace& pace = (*paces)[size_t(step)];
        // Drops a report that comes within 30 ms of the last one shown, unless it is the step's
        // last or brings a new total. Without this, the window's event queue would fill faster
        // than it is emptied.
        if (pace.shown.isValid() && pace.shown.elapsed() < 30 && done < total && total == pace.total) return;
        pace.shown.start();
        pace.total = total;
        // Widgets may be touched only on the window's thread. The queued call runs there later,
        // when the bar may be gone, so it is held by a guarded pointer and tested again.
        QPointer<QProgressBar> bar = lanes[size_t(step)].bar;
        QMetaObject::invokeMethod(
            bar,
            [bar, done, total] {
                if (!bar) return;
                bar->setMaximum(total);
                bar->setValue(done);
            },
            Qt::QueuedConnection);
    };
}

// results[i] belongs to lanes[i]. `notes` comes in with the closing's own notes, and those of the
// steps are added in the lanes' order.
void TfrmCloture::reportSideBySide(const std::vector<Lane>& lanes,
                                   const std::vector<SideBySideClosing::Result>& results, QStringList notes, int year) {
    // Each step that committed is marked, whatever the others did.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList transferred, stopped, failed;
    for (size_t i = 0; i < lanes.size(); ++i) {
        notes << results[i].notes;
        const QString named = QStringLiteral("« ") + lanes[i].what + QStringLiteral(" »");
        if (results[i].outcome == YearClosing::Outcome::Done) {
            recordDone(QString::fromLatin1(lanes[i].key), now);
            transferred << named;
        } else if (results[i].Failed()) {
            failed << QStringLiteral("Le transfert des ") + lanes[i].what + QStringLiteral(" a échoué : ") +
                    results[i].error.trimmed();
        } else {
            stopped << named;
        }
    }
    const QString next = QString::number(year + 1);
    QString summary;
    // Built only when something is missing. With clients done and articles stopped, it says that
    // nothing was transferred for the articles, then lists the clients as transferred.
    if (!stopped.isEmpty() || !failed.isEmpty()) {
        if (!stopped.isEmpty())
            summary += QStringLiteral("Rien n'a été transféré dans l'exercice ") + next + QStringLiteral(" pour : ") +
                stopped.join(QStringLiteral(", ")) + QStringLiteral(".");
        if (!transferred.isEmpty())
            summary += (summary.isEmpty() ? QString() : QStringLiteral("\r")) + QStringLiteral("Transférés : ") +
                transferred.join(QStringLiteral(", ")) + QStringLiteral(".");
    }
    // A failure outranks a stop: with both, the user gets the error box, and the stopped steps
    // appear in its summary.
    if (!failed.isEmpty())
        ErrorBox(failed.join(QStringLiteral("\r")) + QStringLiteral("\r") + summary);
    else if (!stopped.isEmpty())
        InfoBox(QStringLiteral("Traitement arrêté.\r") + summary);
    else {
        const WorkingContext& wc = WC();
        // Comparing the two years needs a YearClosing, and so an attachment to the closed year,
        // opened here for that reading alone.
        fb::Connection closedYearDb;
        closedYearDb.Open(AttachName(wc.DatabaseName), wc.DbUser, wc.DbPassword);
        YearClosing reading(closedYearDb, NwNardex, year, m_writes);
        InfoBox(QStringLiteral("Le transfert des soldes clients, fournisseurs, articles et Prêts/Emprunts est "
                               "terminé !") +
                doneNotes(notes) + differencesNote(reading));
    }
}

// Runs the four transfers through SideBySideClosing while this window stays responsive. The right
// and the confirmation come first, so a refusal leaves the window as it was.
void TfrmCloture::runSideBySide(StockValuation valuation) {
    if (m_running || !m_connected) return;
    RunAction([&] {
        const WorkingContext& wc = WC();
        TDM* dm = DM();
        if (!wc.IsSupervisor && dm && !dm->CanWrite(kRightObject, wc.CurrentUserId)) DenyWrite();
        const int year = closedYear();
        if (!confirmSideBySide(year)) return;
        // Declared before the guard and the run, which both keep references to it.
        const std::vector<Lane> lanes = sideBySideLanes(valuation);

        m_running = true;
        StopRequested = false;
        pnlMain->setEnabled(false);
        for (const Lane& l : lanes) {
            // The mark and the bar share a grid cell, so one is hidden before the other is shown.
            l.done->hide();
            // Empty until the step starts (on a busy machine the steps run
            // one after the other), then busy until its first figures.
            l.bar->setMaximum(1);
            // Value 0 of 1 draws an empty bar; Qt would draw a maximum of 0 as a busy one.
            l.bar->setValue(0);
            l.bar->show();
        }
        // Puts the window back even when an exception leaves the block. Without it, m_sideBySide
        // would go on pointing to a destroyed object and the main panel would stay disabled.
        struct Running {
            TfrmCloture& w;
            const std::vector<Lane>& lanes;
            ~Running() {
                w.m_running = false;
                w.m_sideBySide = nullptr;
                w.pnlMain->setEnabled(true);
                for (const Lane& l : lanes) {
                    l.bar->hide();
                    l.done->show();
                }
            }
        } running{*this, lanes};
        // Lowered here, before the steps' attachments open: the user knows at
        // once when it could not be, and why the closing takes longer.
        m_writes.Lower();
        if (const QString note = m_writes.SlowerNote(); !note.isEmpty()) stBar->showMessage(note);
        ProcessMessages();

        SideBySideClosing closing(wc.DatabaseName, NextYearName, year, m_writes);
        // Lets SideBySideStopping answer while the run lasts.
        m_sideBySide = &closing;
        std::vector<SideBySideClosing::Step> steps;
        for (const Lane& l : lanes) steps.push_back(l.run);
        // Escape (or "Fermer") asks whether to stop; the steps go on meanwhile.
        const std::vector<SideBySideClosing::Result> results =
            closing.RunBeside(steps, barsTeller(lanes), [this, &closing] {
                // Once a stop is under way, further presses of Escape are ignored, so the question
                // does not come back while the steps wind down.
                if (!StopRequested || closing.Stopping()) return;
                if (askStop()) closing.Stop();
                // Cleared after either answer, since the stop itself is held by `closing` from
                // here on.
                StopRequested = false;
            });
        reportSideBySide(lanes, results, closing.Notes(), year);
    });
    ProcessMessages();
}

// Escape has three meanings, tried in this order: ask for a stop while work runs, leave the price
// panel, close the window through QDialog. The first two return early, because QDialog would close
// the window.
void TfrmCloture::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && m_running) {
        StopRequested = true;
        ProcessMessages();
        return;
    }
    if (e->key() == Qt::Key_Escape && !pnlEval->isHidden()) {
        btnCancelClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

QLabel* TfrmCloture::doneLabel(const QString& stepKey) const {
    // In the same order as kStepKeys, since a label is found by the position of its key. A new
    // step needs an entry in both, and a new loop bound.
    QLabel* const labels[] = {lClientDone, lFourDone, lArtDone, lPretDone, lOldPointDone};
    for (int i = 0; i < 5; ++i)
        if (stepKey == QLatin1String(kStepKeys[i])) return labels[i];
    return nullptr;
}

void TfrmCloture::showDone(const QString& stepKey, const QDateTime& when) {
    QLabel* label = doneLabel(stepKey);
    if (!label) return;
    // loadDone passes an invalid date when the setting is missing or cannot be parsed; the label
    // then stays empty, which DoneSteps reads as not done.
    if (!when.isValid()) {
        label->clear();
        return;
    }
    label->setText(QStringLiteral("✓ Fait le ") + when.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
                   when.toString(QStringLiteral("hh:mm")));
    label->setToolTip(QStringLiteral("Transfert terminé le ") + when.toString(QStringLiteral("dd/MM/yyyy")) +
                      QStringLiteral(" à ") + when.toString(QStringLiteral("hh:mm:ss")) +
                      QStringLiteral(" ; il peut être refait : il remplace alors ce qu'il avait écrit."));
}

void TfrmCloture::loadDone() {
    // Without a settings folder there is nowhere to read marks from, and the labels stay empty.
    if (WC().DossierSettingsDir.isEmpty()) return;
    const IniFile ini(DossierIniFile());
    for (const char* key : kStepKeys)
        showDone(QString::fromLatin1(key),
                 QDateTime::fromString(ini.ReadString(doneSection(closedYear()), QString::fromLatin1(key)).trimmed(),
                                       kDoneFormat));
}

void TfrmCloture::recordDone(const QString& stepKey, const QDateTime& when) {
    // The label comes first, so the mark shows for this session even when there is no settings
    // folder to store it in.
    showDone(stepKey, when);
    if (WC().DossierSettingsDir.isEmpty()) return;
    IniFile ini(DossierIniFile());
    ini.WriteString(doneSection(closedYear()), stepKey, when.toString(kDoneFormat));
}

// Reads the labels and not the settings, so it agrees with what the user sees. The keys come from
// kStepKeys, for which doneLabel has a label each time.
QStringList TfrmCloture::DoneSteps() const {
    QStringList done;
    for (const char* key : kStepKeys)
        if (!doneLabel(QString::fromLatin1(key))->text().isEmpty()) done << QString::fromLatin1(key);
    return done;
}

void TfrmCloture::reject() {
    // While work runs, closing only asks for a stop. The window stays open afterwards and must be
    // closed again, so the connection is not taken from a running step.
    if (m_running) {
        StopRequested = true;
        return;
    }
    // Ended before the dialog closes, so that a failure can still be told over the open window.
    endClosing();
    QDialog::reject();
}

void OpenYearClosing(QWidget* parent) {
    TfrmCloture frm(parent);
    ShowModal(&frm);
}
