#include "sales/TotalsLines.h"

#include "ui/UQueryModel.h"

namespace {

using Columns = TotalsLinesKept::Columns;

Columns columnsOf(const UQueryModel& m) {
    return {m.fieldIndex(QStringLiteral("QTE")), m.fieldIndex(QStringLiteral("P_UNIT")),
            m.fieldIndex(QStringLiteral("REMISE")), m.fieldIndex(QStringLiteral("TVA")),
            m.fieldIndex(QStringLiteral("TX_HUILE"))};
}

} // namespace

TotalsLinesKept::TotalsLinesKept(UQueryModel* model) : QObject(model), m_model(model) {
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& tl, const QModelIndex& br) {
        if (!m_valid) return;
        for (int r = tl.row(); r <= br.row(); ++r)
            if (r >= 0 && r < int(m_lines.size())) m_lines[size_t(r)] = row(r);
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (!m_valid) return;
        if (first < 0 || first > int(m_lines.size())) return forget();
        std::vector<TotalsLine> added;
        for (int r = first; r <= last; ++r) added.push_back(row(r));
        m_lines.insert(m_lines.begin() + first, added.begin(), added.end());
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        if (!m_valid) return;
        if (first < 0 || last >= int(m_lines.size())) return forget();
        m_lines.erase(m_lines.begin() + first, m_lines.begin() + last + 1);
    });
    for (auto signal : {&QAbstractItemModel::modelAboutToBeReset, &QAbstractItemModel::modelReset})
        connect(model, signal, this, [this] { forget(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { forget(); });
    connect(model, &QAbstractItemModel::rowsMoved, this, [this] { forget(); });
    connect(model, &QAbstractItemModel::columnsInserted, this, [this] { forget(); });
    connect(model, &QAbstractItemModel::columnsRemoved, this, [this] { forget(); });
}

TotalsLine TotalsLinesKept::row(int r) const {
    const UQueryModel& m = *m_model;
    const Columns& c = m_columns;
    return TotalsLine{m.cell(r, c.qte).value<Money>(), m.cell(r, c.pu).value<Money>(), m.cell(r, c.rem).value<Money>(),
                      m.cell(r, c.tva).value<Money>(), m.cell(r, c.th).value<Money>()};
}

const std::vector<TotalsLine>& TotalsLinesKept::lines() {
    if (!m_model->isOpen()) {
        m_lines.clear();
        m_valid = false;
        return m_lines;
    }
    // Rows still to come are added as they arrive (while the lines are kept).
    m_model->fetchAll();
    // A count that differs means a change the model did not tell: read anew.
    if (!m_valid || int(m_lines.size()) != m_model->rowCount()) {
        m_columns = columnsOf(*m_model);
        m_lines.clear();
        m_lines.reserve(size_t(m_model->rowCount()));
        for (int r = 0; r < m_model->rowCount(); ++r) m_lines.push_back(row(r));
        m_valid = true;
    }
    return m_lines;
}
