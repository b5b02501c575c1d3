#pragma once
// The families of the report catalogue (RAPPORT.GROUPE_ID), as the catalogue's
// tree and its editor label them.
#include <QString>

// The label of a family: 1 "V E N T E S" ... 7 "D I V E R S"; family 6 has an
// empty label, and so has any number outside 1..7.
inline QString ReportGroupName(int groupId) {
    switch (groupId) {
    case 1: return QStringLiteral("V E N T E S");
    case 2: return QStringLiteral("C L I E N T S");
    case 3: return QStringLiteral("S T O C K S");
    case 4: return QStringLiteral("A C H A T S");
    case 5: return QStringLiteral("F O U R N I S.");
    case 7: return QStringLiteral("D I V E R S");
    default: return QString();
    }
}

// The families that have a label slot (family 6 among them).
inline constexpr int kReportGroupFirst = 1;
inline constexpr int kReportGroupLast = 7;
