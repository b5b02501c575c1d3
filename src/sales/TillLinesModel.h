#pragma once
// The line grid of the till-style windows (the counter sale, the till tickets):
// the query's rows, with the TOTAL column showing each line's amount as the
// totals and the papers count it (TaxInclusivePriceLineAmount of QTE, P_UNIT and,
// when the query gives it, REMISE), not the query's raw product.
#include <QStyledItemDelegate>
#include "platform/Money.h"
#include "ui/UQueryModel.h"

class TillLinesModel : public UQueryModel {
    Q_OBJECT
public:
    using UQueryModel::UQueryModel;

    // The amount of line `row` (0 outside the rows).
    Money lineAmount(int row) const;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// How the till windows paint their lines: the line whose NUM is under the
// deletion question (*deletedNum; -100 for none) in red and, with `stripes`,
// every second row on light grey.
class TillLineDelegate : public QStyledItemDelegate {
public:
    TillLineDelegate(const TillLinesModel* lines, const int* deletedNum, bool stripes, QObject* parent);

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override;

private:
    const TillLinesModel* m_lines;
    const int* m_deletedNum;
    bool m_stripes;
};
