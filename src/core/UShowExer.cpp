/*
 * Builds a frameless, always-on-top banner around one label, which reads the year from the working
 * context once, at construction, and sizes and centres itself to fit.
 */
#include "core/UShowExer.h"
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include "core/WorkingContext.h"

TfrmShowExer::TfrmShowExer(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmShowExer"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QLabel(QStringLiteral("EXERCICE  ") + QString::number(WC().ExerciseYear), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setAutoFillBackground(true);
    QFont f(QStringLiteral("DS-Digital"));
    // Steers Qt to a fixed-width substitute where the named face is not installed.
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(53);
    f.setBold(true);
    Panel1->setFont(f);
    Panel1->setStyleSheet(QStringLiteral("background-color: black; color: lime;"));
    lay->addWidget(Panel1);
    const QSize text = QFontMetrics(f).size(0, Panel1->text());
    resize(text.width() + 60, text.height() + 40);
    if (QScreen* scr = QGuiApplication::primaryScreen()) {
        const QRect sg = scr->availableGeometry();
        // Uses the size set by the resize above: a 400 x 100 banner on a 1920 x 1080 area at the
        // origin lands at (759, 489).
        move(sg.center() - QPoint(width() / 2, height() / 2));
    }
}
