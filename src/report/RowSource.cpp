/*
 * Walks a Qt item model with a row cursor and reads the current row's fields by name. Rows load on
 * demand: eof() fetches just far enough to settle the cursor's row, while rowCount() loads the
 * whole model.
 */
#include "report/RowSource.h"

namespace report {

ModelRows::ModelRows(const QAbstractItemModel* model, int role) : m_model(model), m_role(role) {}

void ModelRows::setFieldColumn(const QString& name, int column) { m_columns.insert(name.toUpper(), column); }

bool ModelRows::eof() const {
    if (!m_model) return true;
    // fetchMore() is not const, hence the cast. With 100 rows loaded, row 100 triggers a fetch
    // before the end is declared.
    auto* model = const_cast<QAbstractItemModel*>(m_model.data());
    while (m_row >= model->rowCount() && model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
    return m_row >= model->rowCount();
}

int ModelRows::rowCount() const {
    if (!m_model) return 0;
    auto* model = const_cast<QAbstractItemModel*>(m_model.data());
    while (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
    return model->rowCount();
}

int ModelRows::columnOf(const QString& name) const {
    // Names given with setFieldColumn win over header titles; -1 makes fieldAt return a null
    // value.
    auto it = m_columns.constFind(name.toUpper());
    if (it != m_columns.constEnd()) return it.value();
    if (!m_model) return -1;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->headerData(c, Qt::Horizontal).toString().compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

QVariant ModelRows::fieldAt(int column) const {
    if (eof() || column < 0 || column >= m_model->columnCount()) return {};
    return m_model->data(m_model->index(m_row, column), m_role);
}

QVariant ModelRows::field(const QString& name) const { return fieldAt(columnOf(name)); }

} // namespace report
