/*
 * Keeps the figures an editor's totals need in step with its line model, so that a change to one
 * line does not mean reading every row again. Model signals patch m_kept and m_keys, two lists
 * with one entry per model row in the same order. When a change cannot be followed, forget() drops
 * them and the next lines() call reads everything anew. keys() and totals() go through lines()
 * first, so they share that refresh.
 */
#include "sales/TotalsLines.h"

#include <algorithm>
#include "documents/DocKinds.h"
#include "ui/UQueryModel.h"

namespace {

using Columns = TotalsLinesKept::Columns;

// The values fill Columns by position, so their order must follow its members. A column the query
// lacks gives a negative index.
Columns columnsOf(const UQueryModel& m) {
    return {m.fieldIndex(QStringLiteral("QTE")),      m.fieldIndex(QStringLiteral("P_UNIT")),
            m.fieldIndex(QStringLiteral("REMISE")),   m.fieldIndex(QStringLiteral("TVA")),
            m.fieldIndex(QStringLiteral("TX_HUILE")), m.fieldIndex(QStringLiteral("ID_ART")),
            m.fieldIndex(QStringLiteral("CTL"))};
}

} // namespace

// The model is also the QObject parent: this object is destroyed with it.
TotalsLinesKept::TotalsLinesKept(UQueryModel* model) : QObject(model), m_model(model) {
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& tl, const QModelIndex& br) {
        if (!m_valid) return;
        try {
            // The range is cut to the rows kept, as a change may be told for rows not yet counted
            // here.
            for (int r = std::max(tl.row(), 0); r <= br.row() && r < m_kept.count(); ++r) {
                m_kept.replace(r, row(r));
                m_keys[size_t(r)] = key(r);
            }
        } catch (...) {
            forget(); // counted again from every row at the next use, where a failure is told
        }
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (!m_valid) return;
        // `first` equal to the count is an append: with 10 lines kept, rows 10 to 19 go at the
        // end. Beyond it there would be a gap, so everything is read anew.
        if (first < 0 || first > m_kept.count()) return forget();
        try {
            // Rows and keys are read completely before either list is touched, so a failed reading
            // does not leave them half extended.
            std::vector<TotalsLine> added;
            std::vector<Key> keys;
            for (int r = first; r <= last; ++r) {
                added.push_back(row(r));
                keys.push_back(key(r));
            }
            m_kept.insert(first, added);
            m_keys.insert(m_keys.begin() + first, keys.begin(), keys.end());
        } catch (...) {
            forget();
        }
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        if (!m_valid) return;
        if (first < 0 || last >= m_kept.count() || last < first) return forget();
        try {
            m_kept.remove(first, last);
            // The signal's `last` is included but erase() stops before its end, hence the + 1:
            // rows 2 to 4 remove three keys.
            m_keys.erase(m_keys.begin() + first, m_keys.begin() + last + 1);
        } catch (...) {
            forget();
        }
    });
    for (auto signal : {&QAbstractItemModel::modelAboutToBeReset, &QAbstractItemModel::modelReset})
        connect(model, signal, this, [this] { forget(); });
    // Reordered rows no longer match their place in the lists, and added or removed columns shift
    // the indexes held in m_columns.
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { forget(); });
    connect(model, &QAbstractItemModel::rowsMoved, this, [this] { forget(); });
    connect(model, &QAbstractItemModel::columnsInserted, this, [this] { forget(); });
    connect(model, &QAbstractItemModel::columnsRemoved, this, [this] { forget(); });
}

TotalsLinesKept::Key TotalsLinesKept::key(int r) const {
    Key k;
    if (m_columns.art >= 0) {
        const QVariant& a = m_model->cell(r, m_columns.art);
        // A null article is kept apart from an article whose id is 0.
        k.hasArticle = a.isValid() && !a.isNull();
        if (k.hasArticle) k.article = a.toLongLong();
    }
    if (m_columns.ctl >= 0) k.subTotal = m_model->cell(r, m_columns.ctl).toString().trimmed() == doc::ctlSubTotal;
    return k;
}

// Uses m_columns, so lines() must have set it. The fields are passed by position: quantity, unit
// price, discount, then the two taxes.
TotalsLine TotalsLinesKept::row(int r) const {
    const UQueryModel& m = *m_model;
    const Columns& c = m_columns;
    return TotalsLine{m.cell(r, c.qte).value<Money>(), m.cell(r, c.pu).value<Money>(), m.cell(r, c.rem).value<Money>(),
                      m.cell(r, c.tva).value<Money>(), m.cell(r, c.th).value<Money>()};
}

// Gives the current lines, reading all rows only when nothing valid is kept or the counts differ.
// A closed model gives an empty list.
const std::vector<TotalsLine>& TotalsLinesKept::lines() {
    if (!m_model->isOpen()) {
        m_kept.assign({});
        m_keys.clear();
        m_valid = false;
        return m_kept.lines();
    }
    // Rows still to come are added as they arrive (while the lines are kept).
    m_model->fetchAll();
    // A count that differs means a change the model did not tell: read anew.
    if (!m_valid || m_kept.count() != m_model->rowCount()) {
        // The indexes come first: row() and key() read through them.
        m_columns = columnsOf(*m_model);
        std::vector<TotalsLine> all;
        all.reserve(size_t(m_model->rowCount()));
        m_keys.clear();
        m_keys.reserve(size_t(m_model->rowCount()));
        for (int r = 0; r < m_model->rowCount(); ++r) {
            all.push_back(row(r));
            m_keys.push_back(key(r));
        }
        m_kept.assign(std::move(all));
        // Set once both lists are complete; from then on the signal handlers patch them instead of
        // returning at once.
        m_valid = true;
    }
    return m_kept.lines();
}

const std::vector<TotalsLinesKept::Key>& TotalsLinesKept::keys() {
    // Called for its refresh: m_keys is brought up to date together with the lines.
    lines();
    return m_keys;
}

DocTotalsValue TotalsLinesKept::totals(const TotalsInput& header) {
    lines();
    // The strategy comes from the header at each call and is set before the value is asked for.
    m_kept.setStrategy(header.strategy);
    return m_kept.value(header);
}
