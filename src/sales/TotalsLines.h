#pragma once
// The lines of an open line grid as the totals read them.
#include <QObject>
#include <vector>
#include "documents/DocTotals.h"

class UQueryModel;

// Every row of a line grid's model with its QTE, P_UNIT, REMISE, TVA and
// TX_HUILE, kept beside the model, so that the totals after a line change
// read that line alone: rows changed, added or removed are read again as the
// model tells of them; a new reading, a reset or a move reads them all at the
// next use.
class TotalsLinesKept : public QObject {
public:
    explicit TotalsLinesKept(UQueryModel* model);
    // Every row (all fetched first); none when the model is not open.
    const std::vector<TotalsLine>& lines();

    // The model's columns the totals read.
    struct Columns {
        int qte = -1, pu = -1, rem = -1, tva = -1, th = -1;
    };

private:
    TotalsLine row(int r) const;
    void forget() { m_valid = false; }

    UQueryModel* m_model;
    std::vector<TotalsLine> m_lines;
    bool m_valid = false;
    Columns m_columns; // as read when the lines were last read whole
};
