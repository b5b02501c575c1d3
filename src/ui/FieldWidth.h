#pragma once
// A field never narrower than the text it is made for, at the font it shows.
#include <QLineEdit>
#include <QStyle>

// Sets the field's minimum width so that `sample` ("00/00/0000", an amount)
// shows whole: the text, Qt's own margins, the text margins and the frame.
inline void WidenForText(QLineEdit* e, const QString& sample) {
    const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
    const QMargins m = e->textMargins();
    const int need = e->fontMetrics().horizontalAdvance(sample) + 4 + m.left() + m.right() + 2 * frame + 2;
    if (e->minimumWidth() < need) e->setMinimumWidth(need);
}

// The samples of the program's formatted values.
inline QString DateSample() { return QStringLiteral("00/00/0000"); }
inline QString AmountSample() { return QStringLiteral("000 000 000.00"); }
