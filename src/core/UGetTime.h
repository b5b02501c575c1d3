#pragma once
// Time entry ("Heure"): hour and minute, one selected (blinking in a red frame).
// Up/Down change the selected part with wrap-around, Left/Right select the other
// part, Enter answers OK, Escape Cancel. Whatever the answer, TimeValue and
// TimeText take the hour and minute shown when the dialog closes.
#include <QDateTime>
#include <QDialog>

class QPushButton;
class QTimer;
class TimePart;

class TfrmGetTime : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGetTime(QWidget* parent = nullptr);

    // In: the time shown. Out: the chosen hour and minute, with the date, seconds
    // and milliseconds of the value given.
    QDateTime TimeValue;
    // Out: "HH:MM".
    QString TimeText;

    TimePart* lHour = nullptr;
    TimePart* lMinute = nullptr;
    QPushButton* btnHourUp = nullptr; // "Augmenter l'heure"
    QPushButton* btnHourDown = nullptr; // "Diminuer l'heure"
    QPushButton* btnMinUp = nullptr; // "Augmenter les minutes"
    QPushButton* btnMinDown = nullptr; // "Diminuer les minutes"

    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    bool hourSelected() const { return m_hourSelected; }

    void done(int r) override;
    void reject() override { done(2); }

    void step(bool hourPart, int delta); // selects the part and adds delta (wraps)

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void select(bool hourPart);
    void refresh();
    int m_hour = 0, m_minute = 0;
    bool m_hourSelected = true;
    bool m_blinkOn = true;
    QTimer* m_blink = nullptr;
};

// One of the two numbers: drawn large in its frame; a left click adds one, a
// right click subtracts one.
class TimePart : public QWidget {
    Q_OBJECT
public:
    explicit TimePart(QWidget* parent);
    void setState(int value, bool selected, bool visible);
    QString text() const { return QStringLiteral("%1").arg(m_value, 2, 10, QLatin1Char('0')); }
Q_SIGNALS:
    void clicked(int delta);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    int m_value = 0;
    bool m_selected = false, m_visible = true;
};
