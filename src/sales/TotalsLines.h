#pragma once
// The lines of an open line grid as the totals read them.
#include <QObject>
#include <vector>
#include "documents/DocTotals.h"

class UQueryModel;

// Every row of `lines` (all fetched first) with its QTE, P_UNIT, REMISE, TVA
// and TX_HUILE; none when the model is not open.
std::vector<TotalsLine> TotalsLinesOf(UQueryModel* lines);

// The same lines kept beside the grid's model, so that the totals after a
// line change read that line alone: rows changed, added or removed are read
// again as the model tells of them; a new reading, a reset or a move reads
// them all at the next use.
class TotalsLinesKept : public QObject {
public:
    explicit TotalsLinesKept(UQueryModel* model);
    // TotalsLinesOf(model), from what is kept.
    const std::vector<TotalsLine>& lines();

private:
    TotalsLine row(int r) const;
    void forget() { m_valid = false; }

    UQueryModel* m_model;
    std::vector<TotalsLine> m_lines;
    bool m_valid = false;
    int m_cQte = -1, m_cPu = -1, m_cRem = -1, m_cTva = -1, m_cTh = -1;
};
