/*
 * Builds a small dialog that shows the program name, a slogan and the version, and fades out when
 * it closes. The constructor asks for the version once, so the title and the version label show
 * the same text.
 */
#include "core/UAbout.h"
#include <QLabel>
#include <QVBoxLayout>
#include "core/WorkingContext.h"
#include "core/global.h"

namespace {
QString programVersion() {
    // The version computed at start-up; the one built into the program otherwise.
    return WC().AppVersion.isEmpty() ? QStringLiteral(NARDEX_VERSION) : WC().AppVersion;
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

// While FadeOut runs, a second call returns at once, so the fade is not started twice and the
// first r stands. Clearing the flag afterwards lets the same dialog be shown and closed again.
void TfrmSplashEx::done(int r) {
    if (m_closing) return;
    m_closing = true;
    FadeOut(this, 250, 5, 4);
    QDialog::done(r);
    m_closing = false;
}
