#include "finance/DateTextEdit.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QLineEdit>

#include "core/UCalendar.h"
#include "money/Statement.h"
#include "platform/Format.h"
#include "ui/Modal.h"

namespace {
class CalendarOnDoubleClick : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonDblClick) return false;
        auto* edit = static_cast<QLineEdit*>(o);
        TfrmCalendar cal(edit->window());
        const QDate d = ReadDateText(edit->text());
        if (d.isValid()) cal.myCalend->setSelectedDate(d);
        if (ShowModal(&cal) == QDialog::Accepted) edit->setText(FormatDate(cal.myCalend->selectedDate()));
        return true;
    }
};
} // namespace

QLineEdit* DateTextEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaximumWidth(100);
    e->installEventFilter(new CalendarOnDoubleClick(e));
    return e;
}
