#include "finance/DateTextEdit.h"

#include <QLineEdit>

#include "core/UCalendar.h"
#include "ui/UEditHelpers.h"

QLineEdit* DateTextEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaximumWidth(100);
    CalendarOnDoubleClick(e);
    DigitsBecomeDate(e);
    return e;
}
