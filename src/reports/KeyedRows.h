#pragma once
// A listing's sub-detail rows read in one statement and shown by slices: each
// master row shows the rows that carry its key (a ticket's lines sold below
// cost, a customer's moves of one packaging). A statement per master row
// would read a work table, which has no index, once for every master row.
#include <QStringList>
#include <QVariant>
#include <map>
#include <utility>
#include <vector>
#include "report/RowSource.h"

namespace fb {
class Query;
}

class KeyedRows final : public report::RowSource {
public:
    using Key = std::pair<qint64, qint64>; // a one-part key leaves the second 0

    // Opens `q` and reads every row: its first `keyParts` columns (1 or 2)
    // make the key, the next ones the fields `names`. The rows keep the
    // statement's order within their key.
    void read(fb::Query& q, int keyParts, const QStringList& names);
    // No rows, of the fields `names`; then the rows made in memory, each
    // added after the earlier ones of its key.
    void reset(const QStringList& names);
    void add(const Key& key, std::vector<QVariant> row) { m_byKey[key].push_back(std::move(row)); }
    // The rows of `key`, how many.
    int countOf(const Key& key) const;
    // The rows shown from now on: those of `key` (none when it has none).
    void show(const Key& key);

    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return !m_rows || m_row >= int(m_rows->size()); }
    QVariant field(const QString& name) const override;
    int rowCount() const override { return m_rows ? int(m_rows->size()) : 0; }
    int recNo() const override { return m_row; }
    qint64 integer(const QString& name) const { return field(name).toLongLong(); }

private:
    using Rows = std::vector<std::vector<QVariant>>;
    QStringList m_names;
    std::map<Key, Rows> m_byKey;
    const Rows* m_rows = nullptr;
    int m_row = 0;
};
