#include "fb/RowBlocks.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include "fb/Error.h"
#include "fb/Query.h"

namespace fb {

RowBlocks::RowBlocks(Connection& c, QString rowSql, std::vector<Value> values, int maxRows)
    : m_conn(c), m_rowSql(std::move(rowSql)), m_values(std::move(values)), m_maxRows(std::max(1, maxRows)) {}

RowBlocks::~RowBlocks() = default;

// A block of `rows` rows: the parameters P<row>_<name>, then the row text once
// per row with its names turned into that row's parameters.
std::unique_ptr<Query> RowBlocks::prepare(int rows) {
    QStringList params;
    QString body;
    for (int r = 0; r < rows; ++r) {
        QString text = m_rowSql;
        for (const Value& v : m_values) {
            const QString name = QString::fromLatin1(v.name);
            const QString param = QStringLiteral("P%1_%2").arg(r).arg(name);
            params << param + QLatin1Char(' ') + QString::fromLatin1(v.type) + QStringLiteral(" = :") + param;
            text.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(QRegularExpression::escape(name)),
                                            QRegularExpression::CaseInsensitiveOption),
                         QLatin1Char(':') + param);
        }
        body += text + QLatin1Char(' ');
    }
    auto block = std::make_unique<Query>(m_conn,
                                         QStringLiteral("EXECUTE BLOCK (") + params.join(QStringLiteral(", ")) +
                                             QStringLiteral(") AS BEGIN ") + body + QStringLiteral("END"));
    block->Prepare();
    return block;
}

void RowBlocks::run(Query& block, int firstValue, int rows) {
    const int n = rows * int(m_values.size());
    for (int i = 0; i < n; ++i) block.ParamByIndex(i).AsVariant(m_pending[firstValue + i]);
    block.ExecSQL();
}

void RowBlocks::add(const QVariantList& row) {
    const int columns = int(m_values.size());
    for (int i = 0; i < columns; ++i) m_pending << (i < row.size() ? row[i] : QVariant());
    ++m_rows;
    if (m_blockRows == 0) {
        if (m_pending.size() < m_maxRows * columns) return;
        // The largest block the engine takes (its statement text and its
        // parameters have limits): halved until it prepares.
        for (int rows = m_maxRows; rows >= 1 && !m_block; rows /= 2) {
            try {
                m_block = prepare(rows);
                m_blockRows = rows;
            } catch (const Error&) {
                if (rows == 1) throw;
            }
        }
    }
    if (m_pending.size() >= m_blockRows * columns) flush();
}

void RowBlocks::flush() {
    const int columns = int(m_values.size());
    if (columns == 0 || m_pending.isEmpty()) return;
    const int rows = int(m_pending.size()) / columns;
    int done = 0;
    if (m_block)
        for (; rows - done >= m_blockRows; done += m_blockRows) run(*m_block, done * columns, m_blockRows);
    if (done < rows && !m_single) m_single = prepare(1);
    for (; done < rows; ++done) run(*m_single, done * columns, 1);
    m_pending.clear();
}

} // namespace fb
