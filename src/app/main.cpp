// Nardex: commercial management ("Gestion Commerciale").
#include <QApplication>
#include <QScreen>
#include <memory>
#include "core/UMain.h"
#include "core/USplash.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ShowStartupSplash(2000);
    QApplication::setApplicationName(QStringLiteral("Gestion Commerciale"));

    // The main window first: its creation completes the working context that
    // the data module connects with.
    auto frmMain = std::make_unique<TfrmMain>();
    if (frmMain->StartupStatus == StartupResult::Fatal) return 1;
    // Without a window manager "maximised" means nothing: the frame then takes
    // the screen's free area itself.
    if (QScreen* screen = QGuiApplication::primaryScreen()) frmMain->setGeometry(screen->availableGeometry());
    frmMain->showMaximized();
    return app.exec();
}
