// Nardex: commercial management ("Gestion Commerciale").
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <cstdio>
#include <memory>
#include <optional>
#include "QuitSignals.h"
#include "Subsystems.h"
#include "core/DossierLock.h"
#include "core/UDM.h"
#include "core/UMain.h"
#include "ui/ProgramEnding.h"
#include "ui/TextLimit.h"
#include "ui/UMsgBox.h"
#include "core/USplash.h"
#include "core/WorkingContext.h"
#include "platform/QtTranslations.h"
#include "printing/RptLayout.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Qt's standard dialogs and buttons speak French, as the program does.
    LoadQtFrenchTranslations();
    // A full text field says so when more is typed.
    InstallTextLimitWord();
    // "nardex --pdf <layout> <id> <file> [field=value ...]" writes a layout's
    // PDF and ends, without the splash or a window.
    const bool pdfOnly = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--pdf");
    // Without windows nothing may wait on a box nobody sees: its message goes
    // to the standard error. Otherwise the splash shows while the program
    // loads behind it (the main window, the connection), and goes once it has
    // been shown two seconds.
    std::optional<StartupSplash> splash;
    if (pdfOnly)
        SetWithoutWindows();
    else
        splash.emplace();
    QApplication::setApplicationName(QStringLiteral("Gestion Commerciale"));

    // What the subsystems add to the menu, before the menu is built.
    RegisterSubsystems();
    // The main window first: its creation completes the working context that
    // the data module connects with.
    auto frmMain = std::make_unique<TfrmMain>();
    if (frmMain->StartupStatus == StartupResult::Fatal) return 1;
    // SIGTERM and SIGINT end the program cleanly from here on: before the
    // session runs, by cancelling the dialog that is open.
    static QPointer<TfrmMain> running;
    static bool quitAsked = false;
    auto onQuitSignal = [](int) {
        // From now on no window opens and no question is asked: nothing holds
        // the end up.
        SetProgramEnding();
        if (running) {
            running->EndOnSignal();
        } else {
            quitAsked = true;
            RejectModalDialogs();
        }
    };
    InstallQuitSignals(onQuitSignal);
    // Then the data module, whose creation connects. Without a connection the
    // main window offers the reduced menu.
    auto dm = std::make_unique<TDM>();
    // The embedded engine, loaded by the first attachment, put handlers of its
    // own in place of ours.
    InstallQuitSignals(onQuitSignal);
    // Another program of this workstation works on this dossier: the user
    // closes it there and tries again, or this one ends.
    const bool local = WC().ServerAddress.trimmed().isEmpty();
    while (!WC().DbConnected && local && DossierLock::HeldElsewhere(WC().DatabaseName)) {
        if (pdfOnly) {
            std::fprintf(stderr, "%s\n", dm->LastError.toLocal8Bit().constData());
            return 1;
        }
        if (MsgBox(dm->LastError +
                       QStringLiteral("\r\rFermez-le dans l'autre programme, puis choisissez Retenter ; "
                                      "Annuler ferme ce programme."),
                   mtWarning, mbRetry | mbCancel) != mrRetry) {
            frmMain.reset();
            dm.reset();
            return 1;
        }
        dm->OpenDatabase();
        InstallQuitSignals(onQuitSignal);
    }
    if (pdfOnly && !WC().DbConnected) {
        if (!dm->LastError.isEmpty())
            std::fprintf(
                stderr, "%s\n",
                QString(dm->LastError).replace(QLatin1Char('\r'), QLatin1Char('\n')).toLocal8Bit().constData());
        frmMain.reset();
        dm.reset();
        return 1;
    }
    // Without a window manager "maximised" means nothing: the frame then takes
    // the screen's free area itself.
    auto showMain = [&frmMain] {
        if (QScreen* screen = QGuiApplication::primaryScreen()) frmMain->setGeometry(screen->availableGeometry());
        frmMain->showMaximized();
    };
    // Connected, the main window is drawn behind the splash while it stays
    // its time; the session (the login) starts once the splash has gone.
    const bool mainUnderSplash = splash && WC().DbConnected && !quitAsked;
    if (mainUnderSplash) {
        frmMain->HoldSessionStart();
        splash->ShowUnder(frmMain.get(), showMain);
    }
    if (splash) splash->Finish(2000);
    splash.reset();
    if (!WC().DbConnected && !dm->LastError.isEmpty() && !quitAsked) ErrorBox(dm->LastError);
    // Asked to end while the program started: it ends here.
    if (quitAsked) {
        frmMain.reset();
        dm.reset();
        return 0;
    }
    frmMain->AttachDataModule(dm.get());
    if (pdfOnly) {
        const int rc = RunPdfCommandLine(QApplication::arguments().mid(2));
        frmMain.reset();
        dm.reset();
        return rc;
    }
    // From now on a signal ends the session as a forced log-off does.
    running = frmMain.get();

    if (mainUnderSplash)
        frmMain->ReleaseSessionStart();
    else
        showMain();
    const int rc = app.exec();
    // The window goes before the data module it uses.
    frmMain.reset();
    dm.reset();
    return rc;
}
