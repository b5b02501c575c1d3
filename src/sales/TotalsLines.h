#pragma once
// The lines of an open line grid as the totals read them, and their totals.
#include <QObject>
#include <vector>
#include "documents/DocTotals.h"

class UQueryModel;

// Every row of a line grid's model with its QTE, P_UNIT, REMISE, TVA and
// TX_HUILE, kept beside the model with the sums of their totals, so that the
// totals after a line change read that line alone and take its old share off
// the sums and add its new one: rows changed, added or removed are read again
// as the model tells of them; a new reading, a reset or a move reads them all
// (and counts their sums again) at the next use.
class TotalsLinesKept : public QObject {
public:
    explicit TotalsLinesKept(UQueryModel* model);
    // Every row (all fetched first); none when the model is not open.
    const std::vector<TotalsLine>& lines();
    // The totals of every row under `header`'s strategy, discount, payment
    // mode and stamp rule (its lines are not read): what DocTotals gives for
    // lines() and that header.
    DocTotalsValue totals(const TotalsInput& header);
    // What the after-change sequence looks for among the rows that a change
    // did not read (the other lines of the changed articles, the sub-total
    // after them), kept with the lines: ID_ART (none when NULL) and whether
    // CTL marks a sub-total.
    struct Key {
        qint64 article = 0;
        bool hasArticle = false;
        bool subTotal = false;
    };
    // One per row of lines(), in the same order (read as lines() reads).
    const std::vector<Key>& keys();

    // The model's columns the totals and the keys read.
    struct Columns {
        int qte = -1, pu = -1, rem = -1, tva = -1, th = -1, art = -1, ctl = -1;
    };

private:
    TotalsLine row(int r) const;
    Key key(int r) const;
    void forget() { m_valid = false; }

    UQueryModel* m_model;
    KeptTotals m_kept;
    std::vector<Key> m_keys;
    bool m_valid = false;
    Columns m_columns; // as read when the lines were last read whole
};
