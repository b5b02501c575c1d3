/*
 * Types, reads and checks dates held as plain text in line edits. Keys go through DateTyping,
 * which keeps the three parts, rebuilds the whole text after each key and sets the cursor or
 * selection for the next one; DateField feeds it from its own event handlers, DateTypingFilter
 * does so for an ordinary QLineEdit. Both end the run of keys whenever the text, focus or cursor
 * changes by other means, and the next key then starts from what the field shows. Reading passes
 * through ReadTypedDate, on which the Checked functions and DateField's refusal on leaving are
 * built.
 */
#include "ui/DateField.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QStyle>
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"

namespace {

const QString kTypedDateFormat = QStringLiteral("dd/MM/yyyy");
// With two slashes these widths make the 10 characters of a full date, the field's maximum length.
constexpr int kDatePartWidth[3] = {2, 2, 4}; // digits of the day, the month, the year

// Compares with ASCII digits on purpose of form: QChar::isDigit would also accept the digits of
// other scripts.
bool isDateDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isDateSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.'); }

// The parts of a text shaped as a date being typed ("14/12/2026", "05/",
// "05/0"): one to three parts of digits, none longer than its own width.
bool dateShapeOf(const QString& text, QString parts[3]) {
    // split keeps empty parts: "05/" gives "05" and "", and an empty text gives one empty part, so
    // it counts as shaped. Text with "-" or "." does not, as neither is a digit. On false, parts
    // may be partly filled.
    const QStringList split = text.split(QLatin1Char('/'));
    if (split.isEmpty() || split.size() > 3) return false;
    for (int i = 0; i < 3; ++i) {
        const QString p = i < split.size() ? split[i] : QString();
        if (p.size() > kDatePartWidth[i]) return false;
        for (const QChar c : p)
            if (!isDateDigit(c)) return false;
        parts[i] = p;
    }
    return true;
}

// The part the position `pos` of a shaped text stands in.
int dateSectionAt(const QString& text, int pos) {
    const int first = int(text.indexOf(QLatin1Char('/')));
    // A cursor just before a slash belongs to the part on its left. In "14/12/2026", positions 0
    // to 2 are the day, 3 to 5 the month, 6 and beyond the year.
    if (first < 0 || pos <= first) return 0;
    const int second = int(text.indexOf(QLatin1Char('/'), first + 1));
    return second < 0 || pos <= second ? 1 : 2;
}

// Where part `section` of a shaped text begins.
int dateSectionStart(const QString parts[3], int section) {
    int pos = 0;
    // The 1 is the slash after each part: in "14/12/2026" the year starts at 3 + 3 = 6.
    for (int i = 0; i < section; ++i) pos += int(parts[i].size()) + 1;
    return pos;
}

// A click leaves the cursor inside a part: the part is selected, so that
// typing replaces it as after Tab.
void selectClickedPart(QLineEdit* ed) {
    QString parts[3];
    // A selection the user made, by dragging for instance, is kept.
    if (ed->hasSelectedText() || !dateShapeOf(ed->text(), parts)) return;
    const int section = dateSectionAt(ed->text(), ed->cursorPosition());
    if (parts[section].isEmpty()) return;
    ed->setSelection(dateSectionStart(parts, section), int(parts[section].size()));
}

// A key of the date's parts: a digit or a separator, without Ctrl or Alt.
QString typedDateKey(const QKeyEvent* e) {
    // Shift is let through, since some layouts, French AZERTY among them, need it for the digits.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return QString();
    const QString t = e->text();
    return t.size() == 1 && (isDateDigit(t[0]) || isDateSeparator(t[0])) ? t : QString();
}

// The typing of the date parts on a line edit of dates (DigitsBecomeDate).
class DateTypingFilter : public QObject {
public:
    explicit DateTypingFilter(QLineEdit* ed) : QObject(ed), m_ed(ed) {
        // A change that does not come from render makes the remembered parts stale, so the run
        // ends.
        QObject::connect(ed, &QLineEdit::textChanged, this, [this] {
            if (!m_typing.typing()) m_typing.reset();
        });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != m_ed) return false;
        switch (e->type()) {
        case QEvent::KeyPress: {
            const QString t = typedDateKey(static_cast<QKeyEvent*>(e));
            // Returning true keeps the key from the line edit, which would otherwise insert it a
            // second time.
            if (!t.isEmpty() && !m_ed->isReadOnly() && m_typing.key(m_ed, t)) return true;
            // Other keys, such as the arrows or Backspace, may move the cursor or alter the text;
            // the next digit has to look at the field again.
            if (t.isEmpty()) m_typing.reset();
            return false;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress: m_typing.reset(); return false;
        case QEvent::MouseButtonRelease:
            // The filter sees the release before the line edit does, so the selection waits for
            // the event loop. With this as context, the call is dropped if the filter is destroyed
            // meanwhile.
            QMetaObject::invokeMethod(
                this, [ed = m_ed] { selectClickedPart(ed); }, Qt::QueuedConnection);
            return false;
        default: return false;
        }
    }

private:
    QLineEdit* m_ed;
    DateTyping m_typing;
};

} // namespace

// ------------------------------------------------------------------ typing

bool DateTyping::start(QLineEdit* ed) {
    const QString text = ed->text();
    const bool whole = ed->hasSelectedText() && ed->selectedText().size() == text.size();
    QString parts[3];
    const bool shaped = dateShapeOf(text, parts);
    // Nothing worth keeping: the field is blank, or all of it is selected and it is no date shape.
    // Typing starts on an empty day.
    if (text.trimmed().isEmpty() || (whole && !shaped)) {
        for (QString& p : m_parts) p.clear();
        m_section = 0;
        m_replace = true;
    } else if (!shaped) {
        return false; // no date shape: the line edit's own editing
    } else {
        for (int i = 0; i < 3; ++i) m_parts[i] = parts[i];
        if (whole) {
            m_section = 0;
            m_replace = true;
        } else if (ed->hasSelectedText()) {
            // A partial selection counts by where it begins: that part is replaced whole, even if
            // the selection covers less or runs further.
            m_section = dateSectionAt(text, ed->selectionStart());
            m_replace = true;
        } else {
            // The cursor at the end of a part not yet whole goes on with it.
            const int pos = ed->cursorPosition();
            m_section = dateSectionAt(text, pos);
            const int end = dateSectionStart(m_parts, m_section) + int(m_parts[m_section].size());
            // In "05/1" with the cursor at 4, the month ends at 3 + 1 = 4 and has one digit of
            // two, so a "2" gives "05/12". With the cursor at 2 the day is already whole, and the
            // next digit replaces it.
            m_replace = !(pos == end && m_parts[m_section].size() < kDatePartWidth[m_section]);
        }
    }
    m_moved = false;
    m_active = true;
    return true;
}

// True means the key is used up, even when it changes nothing, as with a fifth digit of the year.
// Typing "31122026" fills the day with "31", moves to the month, fills "12", moves to the year and
// fills "2026".
bool DateTyping::key(QLineEdit* ed, const QString& typed) {
    if (typed.size() != 1) return false;
    const QChar c = typed[0];
    const bool digit = isDateDigit(c);
    if (!digit && !isDateSeparator(c)) return false;
    // The field is examined only at the start of a run; within it m_parts and m_section are the
    // reference.
    if (!m_active && !start(ed)) return false;
    if (digit) {
        QString& part = m_parts[m_section];
        if (m_replace) {
            part = typed;
            m_replace = false;
        } else if (part.size() < kDatePartWidth[m_section]) {
            part += typed;
        } else {
            return true; // the year is whole: nothing more goes in
        }
        m_moved = false;
        // The year never moves on, which keeps m_section within 0 to 2, the bounds of m_parts.
        if (part.size() == kDatePartWidth[m_section] && m_section < 2) {
            ++m_section;
            m_replace = true;
            m_moved = true;
        }
    } else if (m_moved) {
        // After "14" the month is already current, so this "/" is absorbed; a second one would go
        // on to the year.
        m_moved = false; // the move the part's last digit made
    } else if (m_section < 2) {
        QString& part = m_parts[m_section];
        // Pads a part being typed, "5" to "05". A part merely selected and skipped over keeps its
        // text.
        if (!m_replace && part.size() == 1) part.prepend(QLatin1Char('0'));
        ++m_section;
        m_replace = true;
    }
    render(ed);
    return true;
}

void DateTyping::render(QLineEdit* ed) {
    // Writes up to the current part or the last filled one, whichever is further. A day "14" just
    // completed gives "14/", while a day retyped in a full date keeps its month and year.
    int last = m_section;
    for (int i = 0; i < 3; ++i)
        if (!m_parts[i].isEmpty()) last = std::max(last, i);
    QString text = m_parts[0];
    for (int i = 1; i <= last; ++i) text += QLatin1Char('/') + m_parts[i];
    // textChanged fires inside setText; the flag tells its listeners that the run goes on.
    m_typing = true;
    ed->setText(text);
    m_typing = false;
    // Typed by the user, as the line edit's own editing says it.
    Q_EMIT ed->textEdited(ed->text());
    // setText leaves the cursor at the end and drops the selection, so both are set afterwards. A
    // part to be replaced is shown selected; an empty one just receives the cursor.
    const int start = dateSectionStart(m_parts, m_section);
    const int size = int(m_parts[m_section].size());
    if (m_replace && size > 0)
        ed->setSelection(start, size);
    else
        ed->setCursorPosition(start + size);
}

// ------------------------------------------------------------------ reading

QString ImpossibleDateMessage(const QString& typed) {
    return QStringLiteral("La date « %1 » n'existe pas : corrigez le jour ou le mois !").arg(typed);
}

QString IncorrectDateMessage(const QString& typed) {
    return QStringLiteral("La date « %1 » est incorrecte : tapez le jour, le mois et l'année (jj/mm/aaaa) !")
        .arg(typed);
}

QString MissingDateMessage() { return QStringLiteral("La date est manquante !"); }

QDate ReadTypedDate(const QString& text, QString* refusal) {
    // Gives the invalid date that all refusals return, and stores the reason if the caller asked
    // for one.
    auto refuse = [refusal](const QString& why) {
        if (refusal) *refusal = why;
        return QDate();
    };
    const QString t = text.trimmed();
    if (t.isEmpty()) return refuse(MissingDateMessage());
    static const QRegularExpression withSeparators(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})$"));
    // Eight digits exactly, as fewer could be split in several ways. The groups match those of the
    // other pattern, so the code below serves both.
    static const QRegularExpression digitsAlone(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    QRegularExpressionMatch m = withSeparators.match(t);
    if (!m.hasMatch()) m = digitsAlone.match(t);
    if (!m.hasMatch()) return refuse(IncorrectDateMessage(t));
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int year = m.captured(3).toInt();
    // The messages quote the padded form: "31/2/2026" is reported as "31/02/2026".
    const QString shown = QStringLiteral("%1/%2/%3")
                              .arg(m.captured(1).rightJustified(2, QLatin1Char('0')),
                                   m.captured(2).rightJustified(2, QLatin1Char('0')), m.captured(3));
    // "0000" fits the patterns, but QDate has no year 0; it is answered as an incorrect entry
    // rather than as a day that does not exist.
    if (year < 1) return refuse(IncorrectDateMessage(shown));
    const QDate date(year, month, day);
    if (!date.isValid()) return refuse(ImpossibleDateMessage(shown));
    // Clears a reason left in the caller's string by an earlier reading.
    if (refusal) refusal->clear();
    return date;
}

std::optional<QDate> CheckedDate(QLineEdit* ed) {
    QString why;
    const QDate date = ReadTypedDate(ed->text(), &why);
    if (date.isValid()) {
        // Shown as it was read ("5/3/2026" or "05032026" is 05/03/2026).
        const QString shown = date.toString(kTypedDateFormat);
        if (ed->text() != shown && !ed->isReadOnly()) ed->setText(shown);
        return date;
    }
    // The focus is set after the box has closed, so that the user comes back to this field.
    InfoBox(why);
    ed->setFocus();
    return std::nullopt;
}

std::optional<QDate> CheckedDate(QLineEdit* ed, const QString& missing) {
    if (!ed->text().trimmed().isEmpty()) return CheckedDate(ed);
    InfoBox(missing);
    ed->setFocus();
    return std::nullopt;
}

// Two kinds of "no date" come back: an optional holding an invalid QDate means left out, an empty
// optional means refused. Callers have to test both.
std::optional<QDate> CheckedOptionalDate(QLineEdit* ed) {
    if (ed->text().trimmed().isEmpty()) return QDate();
    return CheckedDate(ed);
}

// ------------------------------------------------------------------ field

DateField::DateField(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(10);
    // The whole date beside the calendar's button.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 40);
    QAction* pick = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("actCalendar"));
    pick->setToolTip(QStringLiteral("Calendrier (Alt+Bas)"));
    connect(pick, &QAction::triggered, this, &DateField::showCalendar);
    // Typing, pasting, setDate and the calendar all change the text, so this one handler covers
    // them.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_typing.typing()) m_typing.reset();
        // A date told once whole: "3/12/2026" on the way to 31/12/2026 is none.
        const QDate shown = text().size() == kTypedDateFormat.size() ? date() : QDate();
        // Retyping the day of 14/12/2026 as 31 gives "3/12/2026" first, 9 characters, told once as
        // invalid, then "31/12/2026", told as a date. Further incomplete texts stay silent.
        if (shown == m_shown) return;
        // Stored before the signal, so a slot that sets the same date again does not trigger
        // another one.
        m_shown = shown;
        Q_EMIT dateChanged(shown);
    });
}

// More lenient than dateChanged: "5/3/2026" is a date here although the signal waits for ten
// characters.
QDate DateField::date() const { return ReadTypedDate(text()); }

void DateField::setDate(const QDate& date) { setText(date.isValid() ? date.toString(kTypedDateFormat) : QString()); }

QString DateField::refusal() const {
    // ReadTypedDate would call an empty text missing; here an empty field is no refusal.
    if (text().trimmed().isEmpty()) return QString();
    QString why;
    ReadTypedDate(text(), &why);
    return why;
}

void DateField::showCalendar() {
    if (isReadOnly() || !isEnabled()) return;
    // Built on first use and kept for later ones; as a child of the field it is deleted with it.
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(QStringLiteral("myCalend"));
        m_calendar->setWindowFlags(Qt::Popup);
        // the program speaks French whatever the machine's language
        m_calendar->setLocale(QLocale(QLocale::French, QLocale::Algeria));
        m_calendar->setFirstDayOfWeek(Qt::Saturday);
        m_calendar->setGridVisible(true);
        auto picked = [this](const QDate& d) {
            m_calendar->close();
            setDate(d);
            setFocus(Qt::PopupFocusReason);
            selectAll();
        };
        // A click raises clicked, Enter or a double click raises activated. Should both arrive,
        // the second sets the same date and dateChanged is not repeated.
        connect(m_calendar, &QCalendarWidget::clicked, this, picked);
        connect(m_calendar, &QCalendarWidget::activated, this, picked);
    }
    const QDate shown = date();
    // A field without a date opens the calendar on today.
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    m_calendar->adjustSize();
    m_calendar->move(mapToGlobal(rect().bottomLeft()));
    m_calendar->show();
    m_calendar->setFocus();
}

bool DateField::refuse() {
    // Read as typed: "5/3/2026" and "05032026" are shown 05/03/2026.
    const QString t = text().trimmed();
    if (t.isEmpty()) return false; // the window says whether it needs one
    QString why;
    const QDate d = ReadTypedDate(t, &why);
    if (d.isValid()) {
        if (text() != d.toString(kTypedDateFormat)) setDate(d);
        return false;
    }
    // While the message is up, focusOutEvent sees this flag and does not start a second refusal.
    m_telling = true;
    InfoBox(why);
    m_telling = false;
    setFocus();
    return true;
}

// Tab and Shift+Tab leave the field for the next or the previous one once it
// holds a date.
bool DateField::event(QEvent* e) {
    // QWidget::event uses Tab to move the focus before keyPressEvent is reached, so the check has
    // to be made here.
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Shift+Tab may arrive as Backtab or as Tab with Shift held.
        const bool back =
            k->key() == Qt::Key_Backtab || (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ShiftModifier));
        const bool tab = k->key() == Qt::Key_Tab && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // Returning true consumes the key, and the focus stays in the field.
        if ((tab || back) && refuse()) return true;
    }
    return QLineEdit::event(e);
}

void DateField::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (refuse()) {
            // An ignored key would travel on to the parent, where Enter could press a dialog's
            // default button.
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
        return;
    }
    if ((e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)) || e->key() == Qt::Key_F4) {
        showCalendar();
        e->accept();
        return;
    }
    const QString t = typedDateKey(e);
    // False here means the text has no date shape; the key then falls through to the ordinary
    // editing below.
    if (!t.isEmpty() && !isReadOnly() && m_typing.key(this, t)) {
        e->accept();
        return;
    }
    m_typing.reset();
    QLineEdit::keyPressEvent(e);
}

void DateField::focusInEvent(QFocusEvent* e) {
    m_typing.reset();
    QLineEdit::focusInEvent(e);
}

// A click into another field is a leave as Tab is; a click on a button is
// left to what the button does (its window reads the date through
// CheckedDate).
void DateField::focusOutEvent(QFocusEvent* e) {
    m_typing.reset();
    QLineEdit::focusOutEvent(e);
    // Tab is dealt with in event(); changes for other reasons, such as a popup or another window,
    // are not a leave.
    if (m_telling || e->reason() != Qt::MouseFocusReason) return;
    // Qt has already named the new focus widget when focusOutEvent runs, so this is the field
    // clicked.
    QWidget* next = QApplication::focusWidget();
    if (next && next != this && IsTypingField(next) && !isAncestorOf(next)) refuse();
}

void DateField::mousePressEvent(QMouseEvent* e) {
    m_typing.reset();
    QLineEdit::mousePressEvent(e);
}

void DateField::mouseReleaseEvent(QMouseEvent* e) {
    // The base goes first so that the cursor and any dragged selection are settled before a part
    // is selected.
    QLineEdit::mouseReleaseEvent(e);
    selectClickedPart(this);
}

DateField* DateEdit(QWidget* parent, const char* name, const QDate& date) {
    auto* ed = new DateField(parent);
    ed->setObjectName(QLatin1String(name));
    ed->setDate(date);
    return ed;
}

QString DateEditRefusal(const DateField* ed) { return ed->refusal(); }

// The filter is a child of the line edit and is deleted with it.
void DigitsBecomeDate(QLineEdit* ed) { ed->installEventFilter(new DateTypingFilter(ed)); }

std::optional<DatePeriod> CheckedPeriod(QLineEdit* from, QLineEdit* to) {
    const std::optional<QDate> d = CheckedDate(from);
    // Stops at the first refusal, so the user gets one message at a time and the focus stays in
    // the field it concerns.
    if (!d) return std::nullopt;
    const std::optional<QDate> f = CheckedDate(to);
    if (!f) return std::nullopt;
    return DatePeriod{*d, *f};
}
