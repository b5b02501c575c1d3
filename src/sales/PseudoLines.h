#pragma once
// The lines a document editor writes itself, as its kind's configuration gives
// them (DocKindConfig::pseudoLines).
#include <QString>
#include <optional>

// The values of the lines the editor writes itself, per kind: a blank line and
// a sub-total. Columns the kind's line table lacks are left out; an empty
// `avoir` leaves AVOIR NULL.
struct PseudoLine {
    QString desig;
    std::optional<int> avoir;
    QString ctl;
};
struct PseudoLineTemplate {
    PseudoLine blank{QString(), 1, QString()};
    PseudoLine subTotal{QStringLiteral("            S/TOTAL"), 0, QStringLiteral("5")};
};
// The sales invoice's and the delivery note's: a blank line with AVOIR 1, a
// sub-total "            S/TOTAL" (12 blanks) with AVOIR 0 and CTL "5".
inline PseudoLineTemplate StandardPseudoLines() { return PseudoLineTemplate{}; }
