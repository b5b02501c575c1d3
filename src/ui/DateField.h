#pragma once
// The program's date field, and the one reading of a date a user types.
//
// A date is shown and typed "dd/MM/yyyy". What the user types is what the
// field holds: a day that does not exist ("31/02/2026") is never made another
// day, a day typed is never dropped or moved, and the field's date is read
// from its text, never from a value kept beside it.
#include <QDate>
#include <QLineEdit>
#include <QString>
#include <optional>

class QCalendarWidget;

// Typing a date part by part, over what the field shows: the part where the
// cursor stands, or the one clicked (the day when the whole field is
// selected, as after Tab or Shift+Tab), is replaced by the digits typed; a
// part complete ("30") moves on to the next one, a separator ("/", "-", ".")
// too, and a separator typed right after such a move is that move. Parts of
// one digit are completed with a 0 when a separator follows ("1/2/2026" is
// 01/02/2026). Digits alone ("31122026") fill the three parts. Typed into an
// empty field, the separators come by themselves.
class DateTyping {
public:
    // Handles a key typed into `ed`; false when it is not a key of the date's
    // parts (the line edit's own editing then applies).
    bool key(QLineEdit* ed, const QString& typed);
    // The next key starts again from where the cursor stands.
    void reset() { m_active = false; }
    bool typing() const { return m_typing; }

private:
    bool start(QLineEdit* ed);
    void render(QLineEdit* ed);
    bool m_active = false; // a run of typed keys is under way
    bool m_typing = false; // the text is being changed by a key
    int m_section = 0; // 0 day, 1 month, 2 year
    bool m_replace = true; // the next digit replaces the part
    bool m_moved = false; // the part was reached by itself: a separator now is that move
    QString m_parts[3];
};

// The date a user typed: "dd/MM/yyyy", parts of one digit ("1/2/2026"),
// "-" or "." between the parts, or the eight digits alone ("31122026").
// Invalid when the text is empty or no date, with the reason in `refusal`
// (ImpossibleDateMessage for a day that does not exist).
QDate ReadTypedDate(const QString& text, QString* refusal = nullptr);
// The message of a typed date that does not exist.
QString ImpossibleDateMessage(const QString& typed);
// The message of a text that is not a whole date.
QString IncorrectDateMessage(const QString& typed);
// The message of a date field left empty.
QString MissingDateMessage();

// The date a window reads from a date field (a DateField or a line edit of
// dates) when it applies what was typed: the date, or nothing once the
// refusal is told (ReadTypedDate's message) and the focus put back in the
// field, its text kept as typed.
std::optional<QDate> CheckedDate(QLineEdit* ed);
// The same for a date that may be left out (a due date, the supplier's
// invoice date): an empty field gives no date (an invalid QDate); any other
// text is read and refused as CheckedDate reads and refuses it.
std::optional<QDate> CheckedOptionalDate(QLineEdit* ed);
// The same for a date the window cannot do without: an empty field is
// refused with the window's own `missing` message, any other text as
// CheckedDate refuses it.
std::optional<QDate> CheckedDate(QLineEdit* ed, const QString& missing);

// The program's date field: a line edit of dates typed as DateTyping says,
// with a calendar to pick from (the button at its end, or Alt+Down / F4).
// Leaving it by Tab, Shift+Tab, Enter or a click elsewhere while it holds
// no date (a day that does not exist, a date not whole) is refused with its
// message; the text stays as typed, the focus with it.
class DateField : public QLineEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);
    // The date the field shows; invalid while it shows none. A window that
    // applies what was typed reads it through CheckedDate.
    QDate date() const;
    // Shows `date` ("dd/MM/yyyy"); an invalid date empties the field.
    void setDate(const QDate& date);
    // Why the text is not a date (empty: it is one, or the field is empty).
    QString refusal() const;
    // The calendar, open while the user picks a date.
    QCalendarWidget* calendar() const { return m_calendar; }
    void showCalendar();

Q_SIGNALS:
    // The field shows another whole date ("dd/MM/yyyy"), or none any more
    // (invalid) while one is being typed.
    void dateChanged(const QDate& date);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // Tells why the text is no date and keeps it; true when refused.
    bool refuse();
    DateTyping m_typing;
    QCalendarWidget* m_calendar = nullptr;
    QDate m_shown; // the date last told by dateChanged
    bool m_telling = false;
};

// The program's date field named `name`, showing `date`.
DateField* DateEdit(QWidget* parent, const char* name, const QDate& date);
// What a date field holds that is not a date (its message); empty when it
// holds one.
QString DateEditRefusal(const DateField* ed);
// A line edit of dates ("dd/MM/yyyy" as text, empty allowed) typed as the
// date field: parts replaced as typed, digits alone read as the date.
void DigitsBecomeDate(QLineEdit* ed);

// The two dates of a period, each read through CheckedDate (the first
// refused is told); their order is the window's to check.
struct DatePeriod {
    QDate from, to;
};
std::optional<DatePeriod> CheckedPeriod(QLineEdit* from, QLineEdit* to);
