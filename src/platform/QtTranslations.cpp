/*
 * Installs Qt's French texts on the running application, once; later calls return true without
 * loading again.
 */
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool LoadQtFrenchTranslations() {
    static QTranslator* installed = nullptr;
    if (installed) return true;
    // Without an application object nothing is remembered, so a later call can still succeed.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The application is its parent and deletes it.
    auto* translator = new QTranslator(app);
    // qtbase holds the widgets' and dialogs' texts; qt_fr gathers every module.
    if (!translator->load(QStringLiteral("qtbase_fr"), dir) && !translator->load(QStringLiteral("qt_fr"), dir)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}
