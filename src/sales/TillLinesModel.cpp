/*
 * Computes the TOTAL column of the till line grids from each row's own fields and colours the
 * rows. The model answers for TOTAL itself and leaves other columns to UQueryModel; the delegate
 * reads NUM from the same model to find the line to mark.
 */
#include "sales/TillLinesModel.h"

#include "documents/DocTotals.h"

namespace {
// A cell may already hold a Money, taken as it is; any other type is parsed from its text.
Money tillMoneyOf(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    return Money::fromString(v.toString());
}
} // namespace

Money TillLinesModel::lineAmount(int row) const {
    if (row < 0 || row >= rowCount()) return Money();
    // A query without REMISE gives -1 here, and the line counts with no discount.
    const int remise = fieldIndex(QStringLiteral("REMISE"));
    return TaxInclusivePriceLineAmount(tillMoneyOf(fieldValue(row, QStringLiteral("QTE"))),
                                       tillMoneyOf(fieldValue(row, QStringLiteral("P_UNIT"))),
                                       remise < 0 ? Money() : tillMoneyOf(value(row, remise)));
}

QVariant TillLinesModel::data(const QModelIndex& index, int role) const {
    if (index.isValid() && index.column() == fieldIndex(QStringLiteral("TOTAL"))) {
        switch (role) {
        // The view gets text with two decimals, while the edit and user roles give the Money
        // itself, not rounded for display.
        case Qt::DisplayRole: return lineAmount(index.row()).toString(2);
        case Qt::EditRole:
        case Qt::UserRole: return QVariant::fromValue(lineAmount(index.row()));
        default: break;
        }
    }
    return UQueryModel::data(index, role);
}

// Both pointers are kept, not copied: the model and the number must outlive the delegate. The
// number is read again at each painting.
TillLineDelegate::TillLineDelegate(const TillLinesModel* lines, const int* deletedNum, bool stripes, QObject* parent)
    : QStyledItemDelegate(parent), m_lines(lines), m_deletedNum(deletedNum), m_stripes(stripes) {}

void TillLineDelegate::initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const {
    // The base class fills the option first; the background set afterwards then holds. Red wins
    // over the stripe, and the first row stays unstriped.
    QStyledItemDelegate::initStyleOption(o, i);
    if (*m_deletedNum != -100 && m_lines->fieldValue(i.row(), QStringLiteral("NUM")).toInt() == *m_deletedNum)
        o->backgroundBrush = QColor(Qt::red);
    else if (m_stripes && i.row() % 2 == 1)
        o->backgroundBrush = QColor(0xEF, 0xEF, 0xEF);
}
