// Window opacity effects, where the window system shows them.
#include "ui/WindowEffects.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include "platform/Busy.h"

bool WindowSystemFades() {
    const QString p = QGuiApplication::platformName();
    return p != QLatin1String("offscreen") && p != QLatin1String("minimal") && !p.startsWith(QLatin1String("wayland"));
}

void FadeOut(QWidget* window, int from, int step, int stepMs) {
    if (!window->isVisible() || !WindowSystemFades()) return;
    // `step` must be above zero for the loop to end. From 250 by 60 the levels are 250, 190, 130,
    // 70 and 10, and the window stays at the last one.
    for (int level = from; level >= 10; level -= step) {
        window->setWindowOpacity(level / 255.0);
        QElapsedTimer t;
        t.start();
        ProcessMessages(UserInput::Held);
        // Event handling counts as part of the step: what is left of `stepMs` is slept.
        if (t.elapsed() < stepMs) QThread::msleep(stepMs - t.elapsed());
    }
}
