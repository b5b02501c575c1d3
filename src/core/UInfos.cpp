/*
 * Shows a small white message window in the centre of the screen and keeps the hourglass up while
 * it is visible. Showing may push an override cursor; hiding or destroying the window takes back
 * that one cursor, with m_cursorSet recording whether there is one to take back. Escape only
 * raises a flag and leaves the window open.
 */
#include "core/UInfos.h"
#include "platform/Busy.h"
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TfrmInfos::TfrmInfos(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmInfos"));
    setWindowTitle(QStringLiteral("Informations"));
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(12, 10, 12, 8);
    lInfos = new QLabel(this);
    lInfos->setObjectName(QStringLiteral("lInfos"));
    lInfos->setWordWrap(true);
    lInfos->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(13);
    lInfos->setFont(f);
    lay->addWidget(lInfos, 1);

    pBar = new QProgressBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setTextVisible(false);
    pBar->setRange(0, 100);
    pBar->setValue(0);
    pBar->setVisible(false);
    lay->addWidget(pBar);

    lEsc = new QLabel(QStringLiteral("Appuyer sur ESC pour annuler"), this);
    lEsc->setObjectName(QStringLiteral("lEsc"));
    lEsc->setAlignment(Qt::AlignCenter);
    lEsc->setVisible(false);
    lay->addWidget(lEsc);

    resize(420, 135);
}

// Covers a window destroyed while still visible: by the time the base class hides it, this class's
// hideEvent can no longer run.
TfrmInfos::~TfrmInfos() { restoreCursor(); }

void TfrmInfos::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The hourglass, unless the caller already put it up.
    const QCursor* c = QGuiApplication::overrideCursor();
    if (!m_cursorSet && !(c && c->shape() == Qt::WaitCursor)) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
    // The height depends on whether pBar is hidden at this moment, so the caller shows the bar
    // before the window.
    setFixedHeight(pBar->isHidden() ? 135 : 150);
    if (QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect sg = scr->availableGeometry();
        // On a 1920 x 1080 area, a 420 x 135 window goes to (959 - 210, 539 - 67) = (749, 472).
        move(sg.center() - QPoint(width() / 2, height() / 2));
    }
}

void TfrmInfos::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    restoreCursor();
}

// Override cursors form a stack. Clearing the flag first makes a second call, as when hiding is
// followed by destruction, do nothing instead of removing the caller's cursor.
void TfrmInfos::restoreCursor() {
    if (!m_cursorSet) return;
    m_cursorSet = false;
    QGuiApplication::restoreOverrideCursor();
}

void TfrmInfos::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        Cancelled = true;
        ProcessMessages();
        return;
    }
    QWidget::keyPressEvent(e);
}
