#include "printing/QueryRows.h"

#include <algorithm>

QueryRows::QueryRows(fb::Connection& conn, const QString& sql) : m_query(conn, sql) {}

void QueryRows::first() {
    if (m_preloaded) {
        m_preloaded = false;
        m_row = 0;
        return;
    }
    load();
    m_preloaded = false;
}

void QueryRows::load() {
    m_preloaded = true;
    m_rows.clear();
    m_names.clear();
    m_row = 0;
    if (m_query.Active()) m_query.Close();
    m_query.Open();
    for (int i = 0; i < m_query.FieldCount(); ++i) m_names << m_query.FieldByIndex(i).Name().toUpper();
    for (; !m_query.Eof(); m_query.Next()) {
        std::vector<QVariant> row;
        row.reserve(m_names.size());
        for (int i = 0; i < m_names.size(); ++i) {
            fb::Field& f = m_query.FieldByIndex(i);
            row.push_back(f.IsNull() ? QVariant() : f.AsVariant());
        }
        m_rows.push_back(std::move(row));
    }
    m_query.Close();
    const int key = m_orderField.isEmpty() ? -1 : int(m_names.indexOf(m_orderField));
    if (key < 0) return;
    std::vector<std::pair<qint64, std::size_t>> order(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i) order[i] = {m_rows[i][std::size_t(key)].toLongLong(), i};
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::vector<QVariant>> sorted;
    sorted.reserve(m_rows.size());
    for (const auto& o : order) sorted.push_back(std::move(m_rows[o.second]));
    m_rows = std::move(sorted);
}

QVariant QueryRows::field(const QString& name) const {
    if (eof()) return {};
    // The names are kept upper-cased and callers nearly always ask for them so:
    // an exact match first spares an upper-cased copy of the name per call.
    int i = int(m_names.indexOf(name));
    if (i < 0) i = int(m_names.indexOf(name.toUpper()));
    return i < 0 ? QVariant() : m_rows[m_row][i];
}

Money QueryRows::money(const QString& name) const {
    QVariant v = field(name);
    if (!v.isValid() || v.isNull()) return Money();
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        return Money::fromDouble(v.toDouble());
    return Money::fromString(v.toString());
}

QString QueryRows::str(const QString& name) const {
    QVariant v = field(name);
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>().toString();
    return v.toString();
}

qint64 QueryRows::integer(const QString& name) const { return field(name).toLongLong(); }

bool QueryRows::isNull(const QString& name) const {
    QVariant v = field(name);
    return !v.isValid() || v.isNull();
}
