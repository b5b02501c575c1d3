#include "core/USplash.h"
#include "platform/Busy.h"
#include "ui/ProgramEnding.h"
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
#include <QWindow>
#include <algorithm>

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

namespace {

// How long the fade-out lasts, whatever the speed of the message pump.
constexpr int kFadeMs = 100;

// The longest wait for the window system to put the splash on the screen
// before the program's loading holds the message pump.
constexpr int kExposeWaitMs = 300;

// Window systems without a display, which neither set a window's opacity (the
// fade is there only its time) nor stack windows.
bool onADisplay() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

// Any other window that shows while the splash is up (a question, a message,
// a progress window) takes its place at once: nothing waits under a window
// that stays on top.
class StartupSplash::GiveWay : public QObject {
public:
    explicit GiveWay(StartupSplash* owner) : m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && w != m_owner->m_splash.data() && w != m_owner->m_under.data()) m_owner->CloseNow();
        }
        return false;
    }

private:
    StartupSplash* m_owner;
};

StartupSplash::StartupSplash() {
    m_splash = new TfrmSplash;
    m_splash->show();
    m_shown.start();
    // The splash painted before the loading starts behind it.
    QWindow* window = m_splash->windowHandle();
    QElapsedTimer wait;
    wait.start();
    while (window && !window->isExposed() && wait.elapsed() < kExposeWaitMs) ProcessMessages(UserInput::Allowed, 10);
    ProcessMessages();
    if (m_splash) m_splash->repaint();
    m_giveWay = std::make_unique<GiveWay>(this);
    qApp->installEventFilter(m_giveWay.get());
}

StartupSplash::~StartupSplash() {
    if (m_giveWay) qApp->removeEventFilter(m_giveWay.get());
    m_giveWay.reset();
    delete m_splash.data();
}

void StartupSplash::CloseNow() {
    if (m_giveWay) {
        qApp->removeEventFilter(m_giveWay.get());
        // Deleted later: this may run inside its own filter.
        m_giveWay.release()->deleteLater();
    }
    if (m_splash) {
        m_splash->hide();
        m_splash->deleteLater();
        m_splash.clear();
    }
}

void StartupSplash::ShowUnder(QWidget* window, const std::function<void()>& show) {
    m_under = window;
    show();
    // A window system without a window manager stacks the last window shown
    // on top.
    if (m_splash && onADisplay()) m_splash->raise();
}

void StartupSplash::Finish(int minimumMs) {
    // A program asked to end (a signal) does not wait.
    while (m_splash && !ProgramEnding() && m_shown.elapsed() < minimumMs) {
        ProcessMessages(UserInput::Allowed, 20);
        QThread::msleep(quint64(std::clamp<qint64>(minimumMs - m_shown.elapsed(), 0, 10)));
    }
    if (m_giveWay) {
        qApp->removeEventFilter(m_giveWay.get());
        m_giveWay.reset();
    }
    // Fade out: alpha 255, 252, ... 3, the messages running after each step,
    // the steps spread over kFadeMs.
    const bool fade = onADisplay();
    constexpr int steps = 85;
    QElapsedTimer t;
    t.start();
    int step = 0;
    for (int alpha = 255; alpha > 1 && m_splash && !ProgramEnding(); alpha -= 3, ++step) {
        if (fade) m_splash->setWindowOpacity(alpha / 255.0);
        ProcessMessages();
        const qint64 due = qint64(step + 1) * kFadeMs / steps;
        if (t.elapsed() < due) QThread::msleep(quint64(due - t.elapsed()));
    }
    if (m_splash) m_splash->close();
    m_splash.clear();
    ProcessMessages();
}
