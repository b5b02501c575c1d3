#include "core/USplash.h"
#include "platform/Busy.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>

TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(507, 277);

    lLoading = new QLabel(QStringLiteral("Chargement en cours..."), this);
    lLoading->setObjectName(QStringLiteral("lLoading"));
    QFont f = lLoading->font();
    f.setBold(true);
    f.setPointSize(11);
    lLoading->setFont(f);
    lLoading->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
    lLoading->adjustSize();
    lLoading->move(20, height() - lLoading->height() - 18);

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void TfrmSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, height());
    back.setColorAt(0.0, QColor(0x1F, 0x4E, 0x79));
    back.setColorAt(1.0, QColor(0xDD, 0xE8, 0xF3));
    p.fillRect(rect(), back);
    p.setPen(QColor(0x1F, 0x4E, 0x79));
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    QFont title(QStringLiteral("DejaVu Serif"));
    title.setPixelSize(58);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 40, width(), 80), Qt::AlignCenter, QStringLiteral("Nardex"));

    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(22);
    p.setFont(sub);
    p.setPen(QColor(0xF0, 0xF4, 0xF8));
    p.drawText(QRect(0, 118, width(), 36), Qt::AlignCenter, QStringLiteral("Gestion Commerciale"));
}

namespace {} // namespace

void ShowStartupSplash(int waitMs) {
    QPointer<TfrmSplash> splash = new TfrmSplash;
    splash->show();
    ProcessMessagesFor(waitMs);

    // Fade out: alpha 255, 252, ... 3. Window systems without a compositor
    // ignore the opacity; the splash then simply closes.
    for (int alpha = 255; alpha > 1 && splash; alpha -= 3) {
        splash->setWindowOpacity(alpha / 255.0);
        ProcessMessages();
        QThread::msleep(4);
    }
    if (splash) splash->close();
    ProcessMessages();
}
