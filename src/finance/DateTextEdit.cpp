/*
 * Builds a line edit owned by its parent, sizes it from its own font and style, then attaches the
 * calendar and digit helpers.
 */
#include "finance/DateTextEdit.h"

#include <QLineEdit>
#include <QStyle>
#include <algorithm>

#include "core/UCalendar.h"
#include "ui/UEditHelpers.h"

QLineEdit* DateTextEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // The whole date, never cut by a narrow row ("./01/2027").
    const int whole = e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) +
        2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) + 8;
    e->setMinimumWidth(whole);
    // Keeps the maximum from falling below the minimum: a whole width of 120 fixes both at 120.
    e->setMaximumWidth(std::max(100, whole));
    CalendarOnDoubleClick(e);
    DigitsBecomeDate(e);
    return e;
}
