#include "sales/TotalsLines.h"

#include "ui/UQueryModel.h"

namespace {

struct Columns {
    int qte, pu, rem, tva, th;
};

Columns columnsOf(const UQueryModel& m) {
    return {m.fieldIndex(QStringLiteral("QTE")), m.fieldIndex(QStringLiteral("P_UNIT")),
            m.fieldIndex(QStringLiteral("REMISE")), m.fieldIndex(QStringLiteral("TVA")),
            m.fieldIndex(QStringLiteral("TX_HUILE"))};
}

TotalsLine lineAt(const UQueryModel& m, int r, const Columns& c) {
    return TotalsLine{m.cell(r, c.qte).value<Money>(), m.cell(r, c.pu).value<Money>(), m.cell(r, c.rem).value<Money>(),
                      m.cell(r, c.tva).value<Money>(), m.cell(r, c.th).value<Money>()};
}

} // namespace

std::vector<TotalsLine> TotalsLinesOf(UQueryModel* m) {
    std::vector<TotalsLine> lines;
    if (!m || !m->isOpen()) return lines;
    m->fetchAll();
    const Columns c = columnsOf(*m);
    const int n = m->rowCount();
    lines.reserve(n);
    for (int r = 0; r < n; ++r) lines.push_back(lineAt(*m, r, c));
    return lines;
}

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
    return lineAt(*m_model, r, Columns{m_cQte, m_cPu, m_cRem, m_cTva, m_cTh});
}

const std::vector<TotalsLine>& TotalsLinesKept::lines() {
    if (!m_model->isOpen()) {
        m_lines.clear();
        m_valid = false;
        return m_lines;
    }
    if (m_valid) m_model->fetchAll(); // rows still to come are added as they arrive
    // A count that differs means a change the model did not tell: read anew.
    if (!m_valid || int(m_lines.size()) != m_model->rowCount()) {
        const Columns c = columnsOf(*m_model);
        m_cQte = c.qte, m_cPu = c.pu, m_cRem = c.rem, m_cTva = c.tva, m_cTh = c.th;
        m_lines = TotalsLinesOf(m_model);
        m_valid = true;
    }
    return m_lines;
}
