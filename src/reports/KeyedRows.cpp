/*
 * Groups one statement's rows by key in memory and plays back one key's group at a time. Fill it
 * with read, or reset and add, then call show for each master row; show only points into the map,
 * without copying.
 */
#include "reports/KeyedRows.h"

#include "fb/Query.h"

void KeyedRows::reset(const QStringList& names) {
    m_names = names;
    m_byKey.clear();
    // The pointer would dangle once the map is cleared; nothing shows until the next show.
    m_rows = nullptr;
    m_row = 0;
}

void KeyedRows::read(fb::Query& q, int keyParts, const QStringList& names) {
    reset(names);
    for (q.Open(); !q.Eof(); q.Next()) {
        // A row without its key belongs to no master row, as `= :KEY` matched none.
        if (q.FieldByIndex(0).IsNull() || (keyParts > 1 && q.FieldByIndex(1).IsNull())) continue;
        const Key key{q.FieldByIndex(0).AsInteger(), keyParts > 1 ? q.FieldByIndex(1).AsInteger() : 0};
        std::vector<QVariant> row;
        row.reserve(std::size_t(names.size()));
        // Fields follow the key: with keyParts 2, names[0] is column 2.
        for (int i = 0; i < names.size(); ++i) row.push_back(q.FieldByIndex(keyParts + i).AsVariant());
        m_byKey[key].push_back(std::move(row));
    }
    q.Close();
}

int KeyedRows::countOf(const Key& key) const {
    const auto it = m_byKey.find(key);
    return it == m_byKey.end() ? 0 : int(it->second.size());
}

void KeyedRows::show(const Key& key) {
    const auto it = m_byKey.find(key);
    m_rows = it == m_byKey.end() ? nullptr : &it->second;
    m_row = 0;
}

QVariant KeyedRows::field(const QString& name) const {
    const qsizetype i = m_names.indexOf(name);
    if (i < 0 || eof()) return {};
    return (*m_rows)[std::size_t(m_row)][std::size_t(i)];
}
