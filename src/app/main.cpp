// Nardex: commercial management ("Gestion Commerciale").
#include <QApplication>
#include <QScreen>
#include <memory>
#include "QuitSignals.h"
#include "Subsystems.h"
#include "core/UDM.h"
#include "core/UMain.h"
#include "ui/UMsgBox.h"
#include "core/USplash.h"
#include "core/WorkingContext.h"
#include "platform/QtTranslations.h"
#include "printing/RptLayout.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Qt's standard dialogs and buttons speak French, as the program does.
    LoadQtFrenchTranslations();
    // "nardex --pdf <layout> <id> <file> [field=value ...]" writes a layout's
    // PDF and ends, without the splash or a window.
    const bool pdfOnly = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--pdf");
    if (!pdfOnly) ShowStartupSplash(2000);
    QApplication::setApplicationName(QStringLiteral("Gestion Commerciale"));

    // What the subsystems add to the menu, before the menu is built.
    RegisterSubsystems();
    // The main window first: its creation completes the working context that
    // the data module connects with.
    auto frmMain = std::make_unique<TfrmMain>();
    if (frmMain->StartupStatus == StartupResult::Fatal) return 1;
    // Then the data module, whose creation connects. Without a connection the
    // main window offers the reduced menu.
    auto dm = std::make_unique<TDM>();
    if (!WC().DbConnected && !dm->LastError.isEmpty()) ErrorBox(dm->LastError);
    frmMain->AttachDataModule(dm.get());
    if (pdfOnly) {
        const int rc = RunPdfCommand(QApplication::arguments().mid(2));
        frmMain.reset();
        dm.reset();
        return rc;
    }
    // The engine is loaded now: SIGTERM and SIGINT become a clean end.
    TfrmMain* window = frmMain.get();
    InstallQuitSignals([window](int) { window->EndOnSignal(); });

    // Without a window manager "maximised" means nothing: the frame then takes
    // the screen's free area itself.
    if (QScreen* screen = QGuiApplication::primaryScreen()) frmMain->setGeometry(screen->availableGeometry());
    frmMain->showMaximized();
    const int rc = app.exec();
    // The window goes before the data module it uses.
    frmMain.reset();
    dm.reset();
    return rc;
}
