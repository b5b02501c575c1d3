/*
 * Lets the user set an hour and a minute with the keyboard, the mouse or arrow buttons. Buttons,
 * clicks on the numbers and the Up and Down keys all end in step(), which selects a part, changes
 * it and redraws both numbers through refresh(). The working hour and minute are loaded from
 * TimeValue when the dialog shows and written back in done(), so TimeValue has to be set before
 * showing. A timer runs between those two points to blink the selected number.
 */
#include "core/UGetTime.h"
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

TimePart::TimePart(QWidget* parent) : QWidget(parent) {
    setMinimumSize(110, 90);
    QFont f = font();
    f.setPixelSize(56);
    f.setBold(true);
    setFont(f);
}

void TimePart::setState(int value, bool selected, bool visible) {
    m_value = value;
    m_selected = selected;
    m_visible = visible;
    update();
}

void TimePart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int pw = m_selected ? 4 : 1;
    p.setPen(QPen(m_selected ? QColor(Qt::red) : QColor(Qt::black), pw));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()).adjusted(pw / 2.0 + 1, pw / 2.0 + 1, -pw / 2.0 - 1, -pw / 2.0 - 1), 10, 10);
    if (m_visible) {
        p.setPen(Qt::black);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
}

void TimePart::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        Q_EMIT clicked(1);
    else if (e->button() == Qt::RightButton)
        Q_EMIT clicked(-1);
}

TfrmGetTime::TfrmGetTime(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGetTime"));
    setWindowTitle(QStringLiteral("Heure"));
    TimeValue = QDateTime(QDate(1899, 12, 30), QTime(0, 0));

    auto* lay = new QGridLayout(this);
    auto* lh = new QLabel(QStringLiteral("Heure"), this);
    auto* lm = new QLabel(QStringLiteral("Minute"), this);
    auto* sep = new QLabel(QStringLiteral(":"), this);
    QFont sf = sep->font();
    sf.setPixelSize(48);
    sf.setBold(true);
    sep->setFont(sf);
    lh->setAlignment(Qt::AlignCenter);
    lm->setAlignment(Qt::AlignCenter);
    lHour = new TimePart(this);
    lHour->setObjectName(QStringLiteral("lHour"));
    lMinute = new TimePart(this);
    lMinute->setObjectName(QStringLiteral("lMinute"));

    auto mkButton = [this](const char* name, const QString& arrow, const QString& hint) {
        auto* b = new QPushButton(arrow, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        // Without focus or auto-default, a clicked button leaves the arrow keys and Enter to the
        // dialog's keyPressEvent.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        return b;
    };
    const QString up = QString(QChar(0x25B2)), down = QString(QChar(0x25BC));
    btnHourUp = mkButton("btnHourUp", up, QStringLiteral("Augmenter l'heure"));
    btnHourDown = mkButton("btnHourDown", down, QStringLiteral("Diminuer l'heure"));
    btnMinUp = mkButton("btnMinUp", up, QStringLiteral("Augmenter les minutes"));
    btnMinDown = mkButton("btnMinDown", down, QStringLiteral("Diminuer les minutes"));

    lay->addWidget(lh, 0, 0);
    lay->addWidget(lm, 0, 2);
    lay->addWidget(btnHourUp, 1, 0);
    lay->addWidget(btnMinUp, 1, 2);
    lay->addWidget(lHour, 2, 0);
    lay->addWidget(sep, 2, 1, Qt::AlignCenter);
    lay->addWidget(lMinute, 2, 2);
    lay->addWidget(btnHourDown, 3, 0);
    lay->addWidget(btnMinDown, 3, 2);

    connect(btnHourUp, &QPushButton::clicked, this, [this] { step(true, 1); });
    connect(btnHourDown, &QPushButton::clicked, this, [this] { step(true, -1); });
    connect(btnMinUp, &QPushButton::clicked, this, [this] { step(false, 1); });
    connect(btnMinDown, &QPushButton::clicked, this, [this] { step(false, -1); });
    connect(lHour, &TimePart::clicked, this, [this](int d) { step(true, d); });
    connect(lMinute, &TimePart::clicked, this, [this](int d) { step(false, d); });

    // The selected number blinks: 800 ms shown, 600 ms hidden.
    m_blink = new QTimer(this);
    // Single shot because the two phases differ in length: each timeout flips the phase and starts
    // the timer for the next one.
    m_blink->setSingleShot(true);
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        refresh();
        m_blink->start(m_blinkOn ? 800 : 600);
    });
    setFocusPolicy(Qt::StrongFocus);
}

// Each showing starts afresh from TimeValue, with the hour selected; an invalid time counts as
// 00:00.
void TfrmGetTime::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    const QTime t = TimeValue.time().isValid() ? TimeValue.time() : QTime(0, 0);
    m_hour = t.hour();
    m_minute = t.minute();
    m_hourSelected = true;
    m_blinkOn = true;
    refresh();
    m_blink->start(800);
    setFocus();
}

void TfrmGetTime::select(bool hourPart) {
    m_hourSelected = hourPart;
    m_blinkOn = true;
    refresh();
    // A running blink restarts with a full 800 ms shown phase, so the newly selected number is
    // seen at once. A stopped one stays stopped: only showEvent starts it.
    if (m_blink->isActive()) m_blink->start(800);
}

// Adding the full range before the modulo keeps a step below zero positive: hour 0 minus 1 gives
// 23 % 24 = 23, and minute 59 plus 1 gives 120 % 60 = 0. Minutes wrap without carrying into the
// hour. The delta must not go below minus one full range.
void TfrmGetTime::step(bool hourPart, int delta) {
    select(hourPart);
    if (hourPart)
        m_hour = (m_hour + delta + 24) % 24;
    else
        m_minute = (m_minute + delta + 60) % 60;
    // select() has already drawn the old number, so the changed one needs a second refresh.
    refresh();
}

void TfrmGetTime::refresh() {
    lHour->setState(m_hour, m_hourSelected, !m_hourSelected || m_blinkOn);
    lMinute->setState(m_minute, !m_hourSelected, m_hourSelected || m_blinkOn);
}

// With only two parts, Left and Right both switch to the other one. The result is 1 for OK and 2
// for Cancel, the value reject() gives too.
void TfrmGetTime::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Up: step(m_hourSelected, 1); return;
    case Qt::Key_Down: step(m_hourSelected, -1); return;
    case Qt::Key_Left:
    case Qt::Key_Right: select(!m_hourSelected); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: done(1); return;
    case Qt::Key_Escape: done(2); return;
    default: QDialog::keyPressEvent(e);
    }
}

// Accepting and cancelling both pass here, so the caller must look at the result before using
// TimeValue. With 09:05:30 given and 10 and 7 on screen, TimeValue becomes 10:07:30 and TimeText
// "10:07". An invalid date is replaced by 30/12/1899.
void TfrmGetTime::done(int r) {
    m_blink->stop();
    const QTime old = TimeValue.time().isValid() ? TimeValue.time() : QTime(0, 0);
    const QDate date = TimeValue.date().isValid() ? TimeValue.date() : QDate(1899, 12, 30);
    TimeValue = QDateTime(date, QTime(m_hour, m_minute, old.second(), old.msec()));
    TimeText = QStringLiteral("%1:%2").arg(m_hour, 2, 10, QLatin1Char('0')).arg(m_minute, 2, 10, QLatin1Char('0'));
    QDialog::done(r);
}
