#include "fb/RowBlocks.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include "fb/Error.h"
#include "fb/Query.h"
#include "platform/Win1252.h"

namespace fb {

namespace {
// Stands for the row's number in the row text until a block is written.
constexpr char16_t kRowMark = u'\x01';
} // namespace

RowBlocks::RowBlocks(Connection& c, QString rowSql, std::vector<Value> values, int maxRows, Tail tail)
    : m_conn(c), m_values(std::move(values)), m_maxRows(std::max(1, maxRows)), m_tail(tail) {
    // Every :NAME of the row text becomes :P<row>_NAME, in one pass so that
    // a name is never read inside one already replaced.
    QStringList names;
    for (const Value& v : m_values) names << QRegularExpression::escape(QString::fromLatin1(v.name));
    if (names.isEmpty()) {
        m_rowText = rowSql;
        return;
    }
    const QRegularExpression re(QStringLiteral(":(%1)\\b").arg(names.join(QLatin1Char('|'))),
                                QRegularExpression::CaseInsensitiveOption);
    qsizetype at = 0;
    for (auto it = re.globalMatch(rowSql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        m_rowText += QStringView(rowSql).mid(at, m.capturedStart() - at);
        for (const Value& v : m_values)
            if (m.captured(1).compare(QLatin1String(v.name), Qt::CaseInsensitive) == 0) {
                m_rowText += QStringLiteral(":P") + QChar(kRowMark) + QLatin1Char('_') + QLatin1String(v.name);
                break;
            }
        at = m.capturedEnd();
    }
    m_rowText += QStringView(rowSql).mid(at);
}

RowBlocks::RowBlocks(Connection& c, QString statement, std::vector<Value> values, int maxRows, SetStatement)
    : m_conn(c),
      m_rowText(std::move(statement)),
      m_values(std::move(values)),
      m_maxRows(std::max(1, maxRows)),
      m_tail(Tail::Split),
      m_rowSet(true) {}

RowBlocks::~RowBlocks() = default;

// A block of `rows` rows: the parameters P<row>_<name>, then the row text once
// per row with its names turned into that row's parameters. A padded block
// gives each row a last parameter R<row>, 1 when the row is run.
std::unique_ptr<Query> RowBlocks::prepare(int rows) {
    if (m_rowSet) {
        // The rows as a derived table: one select of the row's values, cast
        // to their types, per row.
        QStringList selects;
        for (int r = 0; r < rows; ++r) {
            QStringList columns;
            for (const Value& v : m_values)
                columns << QStringLiteral("CAST(? AS %1) AS %2").arg(QLatin1String(v.type), QLatin1String(v.name));
            selects << QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                    QStringLiteral(" FROM RDB$DATABASE");
        }
        const QString table = QStringLiteral("(") + selects.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(")");
        auto q = std::make_unique<Query>(m_conn, QString(m_rowText).replace(QStringLiteral("%ROWS%"), table));
        q->Prepare();
        ++m_prepared;
        return q;
    }
    QStringList params;
    QString body;
    for (int r = 0; r < rows; ++r) {
        const QString row = QString::number(r);
        for (const Value& v : m_values) {
            const QString param = QStringLiteral("P") + row + QLatin1Char('_') + QLatin1String(v.name);
            params << param + QLatin1Char(' ') + QLatin1String(v.type) + QStringLiteral(" = :") + param;
        }
        const QString text = QString(m_rowText).replace(QChar(kRowMark), row);
        if (m_tail == Tail::Padded) {
            params << QStringLiteral("R%1 SMALLINT = :R%1").arg(row);
            body += QStringLiteral("IF (:R%1 = 1) THEN BEGIN ").arg(row) + text + QStringLiteral(" END ");
        } else {
            body += text + QLatin1Char(' ');
        }
    }
    auto block = std::make_unique<Query>(m_conn,
                                         QStringLiteral("EXECUTE BLOCK (") + params.join(QStringLiteral(", ")) +
                                             QStringLiteral(") AS BEGIN ") + body + QStringLiteral("END"));
    block->Prepare();
    ++m_prepared;
    return block;
}

Query* RowBlocks::block(int rows) {
    const auto it = m_blocks.find(rows);
    if (it != m_blocks.end()) return it->second.get();
    try {
        Query* q = m_blocks.emplace(rows, prepare(rows)).first->second.get();
        if (rows == m_maxRows) m_blockRows = rows;
        return q;
    } catch (const Error&) {
        // The engine's limits on a statement and its parameters: the
        // largest block is halved until it prepares.
        if (rows == 1) throw;
        m_maxRows = rows / 2;
        return nullptr;
    }
}

void RowBlocks::run(Query& block, int firstValue, int rows, int size) {
    const int columns = int(m_values.size());
    if (m_tail == Tail::Split) {
        for (int i = 0; i < rows * columns; ++i) block.ParamByIndex(i).AsVariant(m_pending[firstValue + i]);
    } else {
        // The places left repeat the first row's values, skipped.
        int p = 0;
        for (int r = 0; r < size; ++r) {
            const int from = firstValue + (r < rows ? r * columns : 0);
            for (int i = 0; i < columns; ++i) block.ParamByIndex(p++).AsVariant(m_pending[from + i]);
            block.ParamByIndex(p++).AsInteger(r < rows ? 1 : 0);
        }
    }
    m_written += block.ExecSQL();
}

void RowBlocks::runPending(bool all) {
    const int columns = int(m_values.size());
    if (columns == 0 || m_pending.isEmpty()) return;
    const int rows = int(m_pending.size()) / columns;
    int done = 0;
    try {
        while (done < rows) {
            const int left = rows - done;
            int size = m_maxRows;
            int count = size;
            if (left < size) {
                if (!all) break;
                count = left;
                // The rest by blocks of a power of two rows, or in the full block.
                if (m_tail == Tail::Split) {
                    size = 1;
                    while (size * 2 <= left) size *= 2;
                    count = size;
                }
            }
            Query* q = block(size);
            if (!q) continue;
            run(*q, done * columns, count, size);
            done += count;
        }
    } catch (...) {
        m_pending.remove(0, qsizetype(done) * columns);
        throw;
    }
    m_pending.remove(0, qsizetype(done) * columns);
}

void RowBlocks::add(const QVariantList& row) {
    const int columns = int(m_values.size());
    for (int i = 0; i < columns; ++i) m_pending << (i < row.size() ? row[i] : QVariant());
    ++m_rows;
    if (m_pending.size() >= qsizetype(m_maxRows) * columns) runPending(false);
}

void RowBlocks::flush() { runPending(true); }

void RowBlocks::discard() {
    const int columns = int(m_values.size());
    if (columns > 0) m_rows -= m_pending.size() / columns;
    m_pending.clear();
}

// ---------------------------------------------------------------- RowSetBlocks

RowSetBlocks::RowSetBlocks(Connection& c, QString statement, std::vector<RowBlocks::Value> values, int maxRows)
    : m_blocks(c, std::move(statement), std::move(values), maxRows, RowBlocks::SetStatement{}) {}

QByteArray Win1252TextType(int length) {
    return QByteArrayLiteral("VARCHAR(") + QByteArray::number(std::max(1, length)) +
        QByteArrayLiteral(") CHARACTER SET OCTETS");
}

QVariant Win1252Text(const QVariant& text, int length) {
    if (!text.isValid() || text.isNull()) return QVariant();
    const QString s = text.toString();
    bool ok = true;
    QByteArray bytes = win1252::encode(s, &ok);
    // The C1 controls have no place of their own in the engine's code page.
    for (const QChar c : s)
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F) ok = false;
    if (!ok)
        throw Error(QStringLiteral("Le texte « %1 » contient un caractère que la base de données ne peut pas "
                                   "enregistrer (jeu de caractères Windows-1252).")
                        .arg(s),
                    -802);
    qsizetype n = bytes.size();
    while (n > length && bytes[n - 1] == ' ') --n;
    bytes.truncate(n);
    if (bytes.isNull()) bytes = QByteArray("", 0); // an empty text stays one, not NULL
    return bytes;
}

} // namespace fb
