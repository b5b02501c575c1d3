#pragma once
// What the papers share in their look: the type faces at a size and style, the
// alignments under the short names the layouts' tables use, the grey of the
// shaded boxes. A layout takes them with `using namespace paper;`.
#include <QColor>
#include <QFont>
#include <QString>
#include "report/ReportUnits.h"

namespace paper {

inline QFont arial(double pt, int styles = report::Regular) {
    return report::ReportFont(QStringLiteral("Arial"), pt, styles);
}
inline QFont arialBold(double pt) { return report::ReportFont(QStringLiteral("Arial"), pt, report::Bold); }
inline QFont verdana(double pt, int styles = report::Regular) {
    return report::ReportFont(QStringLiteral("Verdana"), pt, styles);
}

constexpr auto C = Qt::AlignHCenter;
constexpr auto R = Qt::AlignRight;
constexpr auto Lf = Qt::AlignLeft;

// The shaded title boxes and column heads.
inline const QColor Shade{0xD8, 0xD8, 0xD8};

// A text of the sources (UTF-8) as a QString.
inline QString L(const char* s) { return QString::fromUtf8(s); }

} // namespace paper
