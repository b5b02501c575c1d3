#include "core/UAbout.h"
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>
#include "core/WorkingContext.h"

namespace {
QString programVersion() {
    // The version computed at start-up; the one built into the program otherwise.
    return WC().AppVersion.isEmpty() ? QStringLiteral(NARDEX_VERSION) : WC().AppVersion;
}

bool windowSystemFades() {
    const QString p = QGuiApplication::platformName();
    return p != QLatin1String("offscreen") && p != QLatin1String("minimal") && !p.startsWith(QLatin1String("wayland"));
}
} // namespace

TfrmSplashEx::TfrmSplashEx(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSplashEx"));
    setWindowTitle(QStringLiteral("A propos ..."));
    const QString version = programVersion();
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(30, 24, 30, 24);
    lTitle = new QLabel(QStringLiteral("Nardex ") + version, this);
    lTitle->setObjectName(QStringLiteral("lTitle"));
    QFont tf = lTitle->font();
    tf.setPixelSize(28);
    tf.setBold(true);
    lTitle->setFont(tf);
    lSlogan = new QLabel(QStringLiteral("La Gestion commerciale simplifiée"), this);
    lSlogan->setObjectName(QStringLiteral("lSlogan"));
    lVersion = new QLabel(QStringLiteral("Version : ") + version, this);
    lVersion->setObjectName(QStringLiteral("lVersion"));
    for (QLabel* l : {lTitle, lSlogan, lVersion}) {
        l->setAlignment(Qt::AlignCenter);
        lay->addWidget(l);
    }
}

void TfrmSplashEx::done(int r) {
    if (m_closing) return;
    m_closing = true;
    if (isVisible() && windowSystemFades()) {
        for (int level = 250; level >= 10; level -= 5) {
            setWindowOpacity(level / 255.0);
            QElapsedTimer t;
            t.start();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (t.elapsed() < 4) QThread::msleep(4 - t.elapsed());
        }
    }
    QDialog::done(r);
    m_closing = false;
}
