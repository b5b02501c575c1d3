/*
 * Fills a date field by letting the user pick a day. CalendarOnDoubleClick puts an event filter on
 * a line edit; a double click there reads the typed date, opens the modal calendar on it and, when
 * accepted, writes the picked day back as text. The dialog stores no result of its own: its
 * calendar widget's selected date is the answer, so it has to be read while the dialog still
 * exists.
 */
#include "core/UCalendar.h"
#include "ui/DateField.h"
#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "platform/Format.h"
#include "ui/Modal.h"
#include "ui/UFormHelpers.h"

TfrmCalendar::TfrmCalendar(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(QStringLiteral("Calendrier"));
    auto* lay = new QVBoxLayout(this);

    myCalend = new QCalendarWidget(this);
    myCalend->setObjectName(QStringLiteral("myCalend"));
    myCalend->setLocale(QLocale(QLocale::French, QLocale::France));
    myCalend->setFirstDayOfWeek(Qt::Saturday);
    myCalend->setGridVisible(true);
    // The session's "today" (the date chosen at the login) once connected.
    myCalend->setSelectedDate(WC().DbConnected ? SessionToday() : QDate::currentDate());
    lay->addWidget(myCalend);

    auto* months = new QHBoxLayout;
    btnPrevMonth = new QPushButton(QStringLiteral("Mois précédent"), this);
    btnPrevMonth->setObjectName(QStringLiteral("btnPrevMonth"));
    btnNextMonth = new QPushButton(QStringLiteral("Mois suivant"), this);
    btnNextMonth->setObjectName(QStringLiteral("btnNextMonth"));
    months->addWidget(btnPrevMonth);
    months->addWidget(btnNextMonth);
    lay->addLayout(months);

    lay->addLayout(OkCancelRow(this, btnOk, btnCancel, EnterKey::Focused));

    // Buttons in a dialog are auto-default; without this, Enter could move the month.
    for (auto* b : {btnPrevMonth, btnNextMonth}) b->setAutoDefault(false);
    // addMonths keeps the day number when it can: 31 March goes back to 28 or 29 February, and
    // forward again to 28 or 29 March.
    connect(btnPrevMonth, &QPushButton::clicked, this,
            [this] { myCalend->setSelectedDate(myCalend->selectedDate().addMonths(-1)); });
    connect(btnNextMonth, &QPushButton::clicked, this,
            [this] { myCalend->setSelectedDate(myCalend->selectedDate().addMonths(1)); });
    // 1 equals QDialog::Accepted; 2 is neither Accepted nor Rejected, so callers must test for
    // acceptance.
    connect(btnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    // Double click (or Enter) on a day.
    connect(myCalend, &QCalendarWidget::activated, this, [this](QDate) { done(1); });
}

QDate ReadDayText(const QString& text) { return ReadTypedDate(text); }

namespace {
class CalendarFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonDblClick) return false;
        // The cast holds because CalendarOnDoubleClick installs the filter on line edits only.
        auto* edit = static_cast<QLineEdit*>(o);
        const QDate d = ReadDayText(edit->text());
        TfrmCalendar cal(edit->window());
        if (d.isValid()) cal.myCalend->setSelectedDate(d);
        if (ShowModal(&cal) == QDialog::Accepted) edit->setText(FormatDate(cal.myCalend->selectedDate()));
        // Swallows the double click, which would otherwise select a word in the field.
        return true;
    }
};
} // namespace

// The field owns its filter, which is deleted with it.
void CalendarOnDoubleClick(QLineEdit* edit) { edit->installEventFilter(new CalendarFilter(edit)); }
