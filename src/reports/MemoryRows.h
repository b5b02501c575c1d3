#pragma once
// The rows a listing makes itself and keeps in memory, in their printed
// order, as values of its own kind: field() gives a row's printed fields by
// name from the current one.
#include <cstddef>
#include <vector>
#include "report/RowSource.h"

template <class Row>
class MemoryRows : public report::RowSource {
public:
    std::vector<Row>& rows() { return m_rows; }
    void clear() { m_rows.clear(); }
    void append(Row row) { m_rows.push_back(std::move(row)); }
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= m_rows.size(); }
    int rowCount() const override { return int(m_rows.size()); }
    int recNo() const override { return int(m_row); }

protected:
    // The current row; null past the last.
    const Row* current() const { return m_row < m_rows.size() ? &m_rows[m_row] : nullptr; }

private:
    std::vector<Row> m_rows;
    std::size_t m_row = 0;
};
