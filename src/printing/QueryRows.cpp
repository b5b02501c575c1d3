/*
 * Feeds a report with the rows of a query in one of two ways: all read into memory, and sorted
 * there if asked, or one at a time from the open cursor. first() or load() goes through read(),
 * which chooses the way and fills the row count; next() then advances, and the typed getters look
 * at the row that current() gives. In cursor mode readCurrent() copies each row out and, at the
 * end, compares the rows read with a checked count. The SQL and its parameters must be set before
 * the first read.
 */
#include "printing/QueryRows.h"
#include "fb/Error.h"

#include <algorithm>

QueryRows::QueryRows(fb::Connection& conn, const QString& sql) : m_query(conn, sql) {}

QueryRows::~QueryRows() = default;

void QueryRows::setCountSql(const QString& sql, bool checked) {
    m_checked = checked && !sql.isEmpty();
    if (sql.isEmpty()) {
        m_count.reset();
        m_foundTotal = -1;
        return;
    }
    if (!m_count) m_count = std::make_unique<fb::Query>(m_query.connection());
    // Setting the same text again keeps the prepared statement and the corrected total, which a
    // run started again depends on. Only a different text drops that total.
    if (m_count->SQL() != sql) {
        m_count->SetSQL(sql);
        m_foundTotal = -1;
    }
    // A found count kept from a run that ended otherwise is checked again at
    // the last row like any other.
}

fb::Query& QueryRows::countQuery() {
    if (!m_count) throw fb::Error(QStringLiteral("Aucune requête de comptage n'est définie."));
    return *m_count;
}

// After load() the rows are already in place, so the first call only uses up that mark. A further
// call reads the database again.
void QueryRows::first() {
    if (m_preloaded) {
        m_preloaded = false;
        if (!cursorMode()) m_row = 0;
        return;
    }
    // Sorting needs every row in memory, so a source with an order field is not streamed.
    read(m_streamed && m_orderField.isEmpty());
    m_preloaded = false;
}

void QueryRows::load() { read(false); }

void QueryRows::read(bool stream) {
    m_preloaded = true;
    // Set before anything is read, because cursorMode() depends on it further down. A count
    // statement already implies cursor reading, so the two are kept apart.
    m_streaming = stream && !m_count;
    m_rows.clear();
    m_current.clear();
    m_names.clear();
    m_row = 0;
    if (m_query.Active()) m_query.Close();
    m_countWrong = false;
    if (m_count && m_foundTotal >= 0) {
        // the rows a checked count missed in the last run: this run uses them
        m_total = m_foundTotal;
        // Used for one run only. If the rows change again in between, the check at the last row
        // finds the new difference.
        m_foundTotal = -1;
    } else if (m_count) {
        m_count->Open();
        m_total = m_count->Eof() ? 0 : int(m_count->FieldByIndex(0).AsInteger());
        m_count->Close();
    }
    m_query.Open();
    for (int i = 0; i < m_query.FieldCount(); ++i) m_names << m_query.FieldByIndex(i).Name().toUpper();
    // In cursor mode only the first row is fetched here and the cursor stays open. The sort below
    // is not reached, so the rows keep the order of the query.
    if (cursorMode()) {
        readCurrent();
        return;
    }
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
    // A field that the query does not return gives -1, and the rows stay in the query's order.
    const int key = m_orderField.isEmpty() ? -1 : int(m_names.indexOf(m_orderField));
    if (key < 0) return;
    const std::size_t k = std::size_t(key);
    // One text value is enough to sort the whole column as text, where "10" comes before "9".
    // Otherwise the values compare as whole numbers.
    const bool byText = std::any_of(m_rows.begin(), m_rows.end(), [k](const std::vector<QVariant>& r) {
        return r[k].metaType().id() == QMetaType::QString;
    });
    std::vector<std::size_t> order(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (byText) {
        // NULL first, as the engine puts them in ascending order.
        std::vector<QString> texts(m_rows.size());
        for (std::size_t i = 0; i < m_rows.size(); ++i) texts[i] = m_rows[i][k].toString();
        // Positions are sorted, not the rows themselves, and each key is converted once
        // beforehand. Stability keeps rows of equal key in the query's order.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const bool na = m_rows[a][k].isNull(), nb = m_rows[b][k].isNull();
            if (na || nb) return na && !nb;
            return QStringView(texts[a]).compare(QStringView(texts[b]), Qt::CaseSensitive) < 0;
        });
    } else {
        std::vector<qint64> numbers(m_rows.size());
        for (std::size_t i = 0; i < m_rows.size(); ++i) numbers[i] = m_rows[i][k].toLongLong();
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return numbers[a] < numbers[b]; });
    }
    std::vector<std::vector<QVariant>> sorted;
    sorted.reserve(m_rows.size());
    // Each position occurs once in the order, so every row can be moved and none is read after it
    // was emptied.
    for (std::size_t o : order) sorted.push_back(std::move(m_rows[o]));
    m_rows = std::move(sorted);
}

void QueryRows::readCurrent() {
    m_current.clear();
    m_streamEof = m_query.Eof();
    if (m_streamEof) {
        m_query.Close();
        // At the end m_row equals the number of rows read. With a count of 10 and 8 rows read, the
        // count is marked wrong and 8 is kept as the total for the next run.
        if (m_checked && m_row != m_total) {
            m_countWrong = true;
            m_foundTotal = m_row;
        }
        return;
    }
    m_current.reserve(m_names.size());
    for (int i = 0; i < m_names.size(); ++i) {
        fb::Field& f = m_query.FieldByIndex(i);
        m_current.push_back(f.IsNull() ? QVariant() : f.AsVariant());
    }
}

void QueryRows::next() {
    if (!cursorMode()) {
        ++m_row;
        return;
    }
    // The cursor is closed at the end, so without this test a further call would take it for a
    // lost one and open the query again.
    if (m_streamEof) return;
    // Moved on: a first() now reads the rows again.
    m_preloaded = false;
    ++m_row;
    if (m_query.Active()) {
        m_query.Next();
    } else {
        // The cursor went with its transaction (a commit on the connection while
        // the preview showed the first pages): the query is opened again and the
        // rows already printed are skipped.
        m_query.Open();
        // m_row is already the new position: after the third row it is 3, and three steps lead to
        // the fourth. This holds only if the query returns its rows in the same order each time.
        for (int k = 0; k < m_row && !m_query.Eof(); ++k) m_query.Next();
    }
    readCurrent();
}

bool QueryRows::eof() const { return cursorMode() ? m_streamEof : m_row >= int(m_rows.size()); }

// The pointer is good only until the next move or read, which may refill or replace what it points
// to. Past the last row it is null, and field() then gives an invalid value.
const std::vector<QVariant>* QueryRows::current() const {
    if (cursorMode()) return m_streamEof ? nullptr : &m_current;
    return m_row < int(m_rows.size()) ? &m_rows[size_t(m_row)] : nullptr;
}

QVariant QueryRows::field(const QString& name) const {
    const std::vector<QVariant>* row = current();
    if (!row) return {};
    // The names are kept upper-cased and callers nearly always ask for them so:
    // an exact match first spares an upper-cased copy of the name per call.
    int i = int(m_names.indexOf(name));
    if (i < 0) i = int(m_names.indexOf(name.toUpper()));
    return i < 0 ? QVariant() : (*row)[size_t(i)];
}

Money QueryRows::money(const QString& name) const {
    QVariant v = field(name);
    if (!v.isValid() || v.isNull()) return Money();
    // Exact amounts pass through unchanged. Floating values have their own conversion, and whole
    // numbers and texts go through their text form.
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
