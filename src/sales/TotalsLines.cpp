#include "sales/TotalsLines.h"

#include "ui/UQueryModel.h"

std::vector<TotalsLine> TotalsLinesOf(UQueryModel* m) {
    std::vector<TotalsLine> lines;
    if (!m || !m->isOpen()) return lines;
    m->fetchAll();
    const int cQte = m->fieldIndex(QStringLiteral("QTE")), cPu = m->fieldIndex(QStringLiteral("P_UNIT")),
              cRem = m->fieldIndex(QStringLiteral("REMISE")), cTva = m->fieldIndex(QStringLiteral("TVA")),
              cTh = m->fieldIndex(QStringLiteral("TX_HUILE"));
    const int n = m->rowCount();
    lines.reserve(n);
    for (int r = 0; r < n; ++r)
        lines.push_back(TotalsLine{m->cell(r, cQte).value<Money>(), m->cell(r, cPu).value<Money>(),
                                   m->cell(r, cRem).value<Money>(), m->cell(r, cTva).value<Money>(),
                                   m->cell(r, cTh).value<Money>()});
    return lines;
}
