/*
 * Serves the rows of a database query to Qt views as a flat table, read in batches as a view
 * scrolls. A query is installed, its columns described, and its rows fetched from the cursor, each
 * row packed into one byte string of tagged values; cells are unpacked on demand through a small
 * cache of decoded rows. m_open and m_atEnd steer the reading: more rows are fetched only while
 * the first is set and the second is not, and replacing, rewriting, reordering or sorting rows
 * needs both set. When the rows are reset, a failure is held until endResetModel and then thrown
 * again, so that views see a completed reset.
 */
#include "ui/UQueryModel.h"

#include <ibase.h>

#include <QDateTime>
#include <algorithm>
#include <cstring>

#include "platform/Format.h"
#include "platform/Win1252.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "platform/Money.h"

namespace {

// The program's own display formats.
QString dateText(const QDate& d) { return FormatDate(d); }
QString timeText(const QTime& t) { return FormatTime(t); }
// "-4007.59" as "-4 007.59": the whole part's digits grouped by three.
QString grouped(const QString& plain) {
    // A leading minus is not a digit: with start at 1, "-400.59" stops at i = 1 and gets no blank
    // after its sign.
    const qsizetype start = plain.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype end = plain.indexOf(QLatin1Char('.'));
    if (end < 0) end = plain.size();
    QString out = plain;
    // Works from the right, so an insertion does not shift the places still to come: "1234567.00"
    // has end = 7, takes a blank at 4, then at 1, and gives "1 234 567.00".
    for (qsizetype i = end - 3; i > start; i -= 3) out.insert(i, QLatin1Char(' '));
    return out;
}

// Decides two things for a column: whether it is aligned right by default and whether its scale is
// kept as a number of decimals.
bool isNumericType(unsigned t) {
    switch (t) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return true;
    default: return false;
    }
}

// The kinds of value a kept row holds, each a byte before its bytes.
enum Tag : char {
    tNull, // an invalid QVariant (NULL)
    tInt, // int, 4 bytes
    tInt64, // qlonglong, 8 bytes
    tMoney, // Money's raw value, 8 bytes
    tDouble, // 8 bytes
    tDate, // julian day, 8 bytes
    tTime, // milliseconds of the day, 4 bytes
    tDateTime, // julian day and milliseconds (local time), 12 bytes
    tBool, // 1 byte
    tLatin1, // a text of Latin-1 characters: its length (4 bytes), a byte each
    tUtf16, // any other text: its length (4 bytes), two bytes each
    tNullString, // a null QString
    tBytes, // a QByteArray: its length (4 bytes), its bytes
    tExtra, // any other value: its index in m_extra (4 bytes)
};

// Writes the value in the machine's own byte order and without padding, so the bytes have meaning
// only to take() with the same type, within a running program.
template <typename T>
void put(QByteArray& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Copies with memcpy because a value may start at any offset in a row, where reading through a
// cast pointer could be misaligned.
template <typename T>
T take(const char*& p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

// Tells whether a text can be kept at one byte a character: "Prix" then takes 1 + 4 + 4 = 9 bytes
// in a row instead of 13.
bool isLatin1(const QString& s) {
    for (const QChar ch : s)
        if (ch.unicode() > 0xFF) return false;
    return true;
}

// Appends v; false when v is of a kind the rows do not encode.
bool encodeValue(QByteArray& out, const QVariant& v) {
    // When this function returns false it has written nothing to `out`, which lets encodeRow put a
    // tExtra entry at the same place. A new kind must make its checks before its first append.
    if (!v.isValid()) {
        out.append(char(tNull));
        return true;
    }
    const QMetaType type = v.metaType();
    // Money is tested apart from the switch because the id of a custom metatype is given at run
    // time and cannot be a case label.
    if (type == QMetaType::fromType<Money>()) {
        out.append(char(tMoney));
        put<qint64>(out, static_cast<const Money*>(v.constData())->raw());
        return true;
    }
    switch (type.id()) {
    case QMetaType::Int:
        out.append(char(tInt));
        put<qint32>(out, *static_cast<const int*>(v.constData()));
        return true;
    case QMetaType::LongLong:
        out.append(char(tInt64));
        put<qint64>(out, *static_cast<const qlonglong*>(v.constData()));
        return true;
    case QMetaType::Double:
        out.append(char(tDouble));
        put<double>(out, *static_cast<const double*>(v.constData()));
        return true;
    case QMetaType::Bool:
        out.append(char(tBool));
        out.append(char(*static_cast<const bool*>(v.constData()) ? 1 : 0));
        return true;
    case QMetaType::QDate: {
        const QDate d = *static_cast<const QDate*>(v.constData());
        // The julian day of an invalid date is a reserved number, so such a value is left to
        // m_extra, which keeps it as it is.
        if (!d.isValid()) return false;
        out.append(char(tDate));
        put<qint64>(out, d.toJulianDay());
        return true;
    }
    case QMetaType::QTime: {
        const QTime t = *static_cast<const QTime*>(v.constData());
        if (!t.isValid()) return false;
        out.append(char(tTime));
        put<qint32>(out, t.msecsSinceStartOfDay());
        return true;
    }
    case QMetaType::QDateTime: {
        const QDateTime& dt = *static_cast<const QDateTime*>(v.constData());
        // Decoding builds a local time from the day and the milliseconds alone, so a value in UTC
        // or with an offset would lose its time specification here.
        if (!dt.isValid() || dt.timeSpec() != Qt::LocalTime) return false;
        out.append(char(tDateTime));
        put<qint64>(out, dt.date().toJulianDay());
        put<qint32>(out, dt.time().msecsSinceStartOfDay());
        return true;
    }
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v.constData());
        // Null and empty texts are told apart, since sortKeyOf takes a null one for NULL. An empty
        // text passes isLatin1 and is written with the length 0.
        if (s.isNull()) {
            out.append(char(tNullString));
        } else if (isLatin1(s)) {
            out.append(char(tLatin1));
            put<quint32>(out, quint32(s.size()));
            // The offset is taken before the resize and the pointer after it, because resizing may
            // move the buffer.
            const qsizetype at = out.size();
            out.resize(at + s.size());
            char* p = out.data() + at;
            for (const QChar ch : s) *p++ = char(ch.unicode());
        } else {
            out.append(char(tUtf16));
            put<quint32>(out, quint32(s.size()));
            out.append(reinterpret_cast<const char*>(s.utf16()), s.size() * qsizetype(sizeof(char16_t)));
        }
        return true;
    }
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        out.append(char(tBytes));
        put<quint32>(out, quint32(b.size()));
        out.append(b);
        return true;
    }
    default: return false;
    }
}

// Reads the value at p (and moves p past it), or only moves past it when
// `v` is null.
void decodeValue(const char*& p, QVariant* v, const std::vector<QVariant>& extra) {
    // Each case must move p by exactly what encodeValue wrote for its tag, also when `v` is null.
    // One byte too many or too few and the following columns of the row are read from the wrong
    // place.
    const char tag = *p++;
    switch (tag) {
    case tNull:
        if (v) *v = QVariant();
        return;
    case tInt: {
        const qint32 x = take<qint32>(p);
        if (v) *v = QVariant(int(x));
        return;
    }
    case tInt64: {
        const qint64 x = take<qint64>(p);
        if (v) *v = QVariant(qlonglong(x));
        return;
    }
    case tMoney: {
        const qint64 x = take<qint64>(p);
        if (v) *v = QVariant::fromValue(Money::fromRaw(x));
        return;
    }
    case tDouble: {
        const double x = take<double>(p);
        if (v) *v = QVariant(x);
        return;
    }
    case tBool: {
        const char x = *p++;
        if (v) *v = QVariant(x != 0);
        return;
    }
    case tDate: {
        const qint64 x = take<qint64>(p);
        if (v) *v = QVariant(QDate::fromJulianDay(x));
        return;
    }
    case tTime: {
        const qint32 x = take<qint32>(p);
        if (v) *v = QVariant(QTime::fromMSecsSinceStartOfDay(x));
        return;
    }
    case tDateTime: {
        const qint64 d = take<qint64>(p);
        const qint32 t = take<qint32>(p);
        if (v) *v = QVariant(QDateTime(QDate::fromJulianDay(d), QTime::fromMSecsSinceStartOfDay(t)));
        return;
    }
    case tLatin1: {
        const quint32 n = take<quint32>(p);
        if (v) *v = QVariant(QString::fromLatin1(p, qsizetype(n)));
        p += n;
        return;
    }
    case tUtf16: {
        const quint32 n = take<quint32>(p);
        if (v) {
            QString s(qsizetype(n), Qt::Uninitialized);
            // The characters may lie at an odd address inside the row, hence a byte copy into the
            // string's own storage.
            std::memcpy(s.data(), p, size_t(n) * sizeof(char16_t));
            *v = QVariant(s);
        }
        p += size_t(n) * sizeof(char16_t);
        return;
    }
    case tNullString:
        if (v) *v = QVariant(QString());
        return;
    case tBytes: {
        const quint32 n = take<quint32>(p);
        if (v) *v = QVariant(QByteArray(p, qsizetype(n)));
        p += n;
        return;
    }
    case tExtra: {
        const quint32 i = take<quint32>(p);
        // The row holds only an index. An index past the end of the list gives an invalid value,
        // which reads as NULL.
        if (v) *v = i < extra.size() ? extra[i] : QVariant();
        return;
    }
    default: return;
    }
}

// Rows decoded at a time: the screens a view paints and the loops over rows
// stay within them.
constexpr size_t kDecodedRows = 64;

} // namespace

UQueryModel::UQueryModel(QObject* parent) : QAbstractTableModel(parent) {}

// The model itself neither prepares nor opens the query here; describe() or open() does that. The
// connection's address is remembered so that keepQuery can file the query under it later.
UQueryModel::UQueryModel(fb::Connection& conn, const QString& sql, QObject* parent) : QAbstractTableModel(parent) {
    m_query = std::make_unique<fb::Query>(conn, sql);
    m_queryConn = &conn;
}

// Goes through setQuery so that a query handed over already open has its first rows read at once.
UQueryModel::UQueryModel(std::unique_ptr<fb::Query> query, QObject* parent) : QAbstractTableModel(parent) {
    setQuery(std::move(query));
}

// Defined here, where fb::Query is a complete type, as unique_ptr needs it to be in order to
// delete the query.
UQueryModel::~UQueryModel() = default;

void UQueryModel::setQuery(fb::Connection& conn, const QString& sql) {
    // The current query is put away before the search, so setting the same text again on the same
    // connection finds the very statement just kept.
    keepQuery();
    std::unique_ptr<fb::Query> q = takeKept(conn, sql);
    if (!q) q = std::make_unique<fb::Query>(conn, sql);
    install(std::move(q), &conn);
}

// A query handed over this way is owned by the model but has no known connection, so it is
// destroyed rather than kept when the next one replaces it.
void UQueryModel::setQuery(std::unique_ptr<fb::Query> query) {
    keepQuery();
    install(std::move(query), nullptr);
}

void UQueryModel::keepQuery() {
    if (!m_query || !m_queryConn) return;
    std::unique_ptr<fb::Query> q = std::move(m_query);
    fb::Connection* conn = m_queryConn;
    m_queryConn = nullptr;
    // Marked closed at once, because making the next query may throw before install() runs; the
    // old rows then stay, but no reading is tried for them.
    m_open = false;
    m_atEnd = true;
    if (q->Active()) {
        try {
            q->Close();
        } catch (const fb::Error&) {
            return; // a cursor that does not close (a lost connection): not kept
        }
    }
    // The newest goes to the front, and takeKept removes what it hands out, so the last entry is
    // the one unused for the longest. Keeping a ninth query drops that one.
    m_kept.insert(m_kept.begin(), KeptQuery{conn, std::move(q)});
    // A list switches between a few texts (its search kinds, its sorts).
    constexpr size_t kKeptQueries = 8;
    if (m_kept.size() > kKeptQueries) m_kept.pop_back();
}

std::unique_ptr<fb::Query> UQueryModel::takeKept(fb::Connection& conn, const QString& sql) {
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        // A match needs the same connection object, by address, and the same text to the letter; a
        // change of case or spacing makes it another query.
        if (it->conn != &conn || it->query->SQL() != sql) continue;
        std::unique_ptr<fb::Query> q = std::move(it->query);
        m_kept.erase(it);
        // As a query made anew: every parameter NULL until set.
        for (int i = 0; i < q->ParamCount(); ++i) q->ParamByIndex(i).SetNull();
        // A statement whose connection object went (another one now at the
        // same address) refuses to prepare: a new query then.
        try {
            q->Prepare();
        } catch (const fb::Error&) {
            return nullptr;
        }
        return q;
    }
    return nullptr;
}

// Puts the new query in place of the old one within a single model reset. A closed query shows no
// rows until open(); one that is already open is described and its first batch read here.
void UQueryModel::install(std::unique_ptr<fb::Query> query, fb::Connection* conn) {
    // A statement of the same columns as the one it replaces (another kind of
    // search over the same list) keeps them described through the reset: the
    // views keep their columns as they stand instead of losing them all and
    // laying every one out anew.
    bool sameColumns = false;
    // An open query is left out of the comparison because it is described afresh further down;
    // with no columns held there is nothing to compare.
    if (query && !query->Active() && !m_fields.isEmpty()) {
        try {
            query->Prepare();
            const int n = query->FieldCount();
            sameColumns = n == m_fields.size();
            // Names, order, numeric kind and decimals must all agree. Stopping at the first
            // difference also keeps i within the three lists, whose sizes were found equal to n
            // first.
            for (int i = 0; sameColumns && i < n; ++i) {
                fb::Field& f = query->FieldByIndex(i);
                const bool num = isNumericType(f.sqlType());
                sameColumns = f.Name() == m_fields[i] && num == m_numeric[size_t(i)] &&
                    (num && f.scale() < 0 ? -f.scale() : 0) == m_scales[size_t(i)];
            }
        } catch (const fb::Error&) {
            sameColumns = false; // the reading says what failed
        }
    }
    beginResetModel();
    dropRows();
    // When the columns are kept, describe() finds them present and returns without doing anything.
    if (!sameColumns) {
        m_fields.clear();
        m_scales.clear();
        m_numeric.clear();
    }
    m_open = false;
    m_atEnd = true;
    m_cursorStarted = false;
    m_lastError.clear();
    m_query = std::move(query);
    m_queryConn = m_query ? conn : nullptr;
    // An exception leaving between beginResetModel and endResetModel would leave the views waiting
    // for the end of the reset, so it is stored and thrown after it.
    std::exception_ptr failure;
    if (m_query && m_query->Active()) {
        // Handed over open: read from its current row on.
        m_cursorStarted = true;
        m_open = true;
        m_atEnd = m_query->Eof();
        try {
            describeFields();
            readRows(m_firstBatch, m_rows);
        } catch (...) {
            // Ends the reading after a failure, so views ask for no more. The rows read before it
            // stay.
            m_atEnd = true;
            failure = std::current_exception();
        }
    }
    endResetModel();
    if (failure) std::rethrow_exception(failure);
}

// Empties everything tied to the current reading. Callers run it between beginResetModel and
// endResetModel, since it sends no signals of its own.
void UQueryModel::dropRows() {
    // The cache is keyed by row number alone, so an entry left valid would be served for the new
    // row of the same number.
    forgetDecoded();
    // The held source belongs to the reading that ends here, so one meant for the next reading has
    // to be set after this.
    m_heldSource = {};
    m_extra.clear();
    m_ready.clear();
    m_readyFrom = 0;
    m_run.clear();
    m_runValue = QVariant();
    m_given = 0;
    m_cursorDone = false;
    // Rows as many as a few screens are freed at once.
    constexpr size_t kDropLater = 2000;
    if (m_rows.size() <= kDropLater) {
        m_rows.clear();
        return;
    }
    // Rows still held from a drop with no turn of the loop since (a reading
    // without an event loop) are freed now: one long result waits at most.
    const bool due = !m_dropped.empty();
    m_dropped.clear();
    m_dropped.push_back(std::move(m_rows));
    m_rows = {};
    // When rows were already waiting, the call posted for them is still queued and will free these
    // too. Giving `this` as context makes Qt drop the call if the model is destroyed first.
    if (!due)
        QMetaObject::invokeMethod(
            this, [this] { m_dropped.clear(); }, Qt::QueuedConnection);
}

fb::Param& UQueryModel::ParamByName(const QString& name) {
    if (!m_query) throw fb::Error(QStringLiteral("Aucune requête n'est associée à la grille."));
    return m_query->ParamByName(name);
}

QString UQueryModel::sql() const { return m_query ? m_query->SQL() : QString(); }

void UQueryModel::describe() {
    // Does nothing once columns are held. After a failure the lists are empty again, so a later
    // call makes a new attempt.
    if (!m_query || !m_fields.isEmpty()) return;
    beginResetModel();
    std::exception_ptr failure;
    try {
        describeFields();
    } catch (...) {
        m_fields.clear();
        m_scales.clear();
        m_numeric.clear();
        failure = std::current_exception();
    }
    endResetModel();
    if (failure) std::rethrow_exception(failure);
}

// Fills three lists in step, one entry per column, which other methods index by the same column
// number. They must be cleared and filled together.
void UQueryModel::describeFields() {
    m_fields.clear();
    m_scales.clear();
    m_numeric.clear();
    if (!m_query) return;
    // Preparing is enough to learn the columns without running the statement; a query that is
    // already open has been prepared.
    if (!m_query->Active()) m_query->Prepare();
    const int n = m_query->FieldCount();
    for (int i = 0; i < n; ++i) {
        fb::Field& f = m_query->FieldByIndex(i);
        m_fields << f.Name();
        const bool num = isNumericType(f.sqlType());
        m_numeric.push_back(num);
        // The engine gives decimals as a negative scale: a column of scale -2 is kept here as 2
        // decimals, and one of scale 0 as 0.
        m_scales.push_back(num && f.scale() < 0 ? -f.scale() : 0);
    }
}

QByteArray UQueryModel::encodeRow(const std::vector<QVariant>& values) {
    QByteArray row;
    // Nine bytes are a tag and an eight-byte value. For an int, a date and a NULL, 27 bytes are
    // reserved and 5 + 9 + 1 = 15 used; squeeze() below gives back the rest, which matters for
    // rows held in large numbers.
    row.reserve(qsizetype(values.size()) * 9);
    for (const QVariant& v : values) {
        if (encodeValue(row, v)) continue;
        row.append(char(tExtra));
        // The index is the place the value is about to take, so it must be written before the
        // push_back.
        put<quint32>(row, quint32(m_extra.size()));
        m_extra.push_back(v);
    }
    row.squeeze();
    return row;
}

void UQueryModel::decodeRow(const QByteArray& row, std::vector<QVariant>& values) const {
    // Clearing keeps the vector's capacity, so a cache slot used again seldom allocates.
    values.clear();
    const char* p = row.constData();
    const char* end = p + row.size();
    // A row does not store its number of values; its end is found by the bytes alone.
    while (p < end) {
        values.emplace_back();
        decodeValue(p, &values.back(), m_extra);
    }
}

// Steps over the values before the wanted one without building them, and leaves the row cache
// alone, so a scan of a long list does not push out the rows on screen. A negative column, or one
// past the end, gives an invalid value.
QVariant UQueryModel::decodeCell(const QByteArray& row, int column) const {
    const char* p = row.constData();
    const char* end = p + row.size();
    for (int c = 0; p < end; ++c) {
        if (c == column) {
            QVariant v;
            decodeValue(p, &v, m_extra);
            return v;
        }
        decodeValue(p, nullptr, m_extra);
    }
    return QVariant();
}

// The row must be in range; callers check it. The reference holds good until another row of the
// same slot is decoded: rows 5 and 69 share slot 5, since 69 % 64 = 5. Code that needs both at
// once must copy the first.
const std::vector<QVariant>& UQueryModel::decoded(int row) const {
    if (m_decoded.size() != kDecodedRows) m_decoded.resize(kDecodedRows);
    DecodedRow& d = m_decoded[size_t(row) % kDecodedRows];
    if (d.row != row) {
        // The slot is marked empty while it is refilled, so an exception midway does not leave
        // half a row that passes for a whole one.
        d.row = -1;
        decodeRow(m_rows[size_t(row)], d.values);
        d.row = row;
    }
    return d.values;
}

// Needed whenever a row number comes to mean other contents. Adding rows at the end does not call
// for it, as the earlier numbers keep their rows.
void UQueryModel::forgetDecoded() const {
    for (DecodedRow& d : m_decoded) d.row = -1;
}

// Only the names are stored. They are looked up at each reading, and if either column is missing
// from the query the rows are taken in the cursor's order.
void UQueryModel::setRunOrder(const QString& runField, const QString& tieField) {
    m_runField = runField;
    m_tieField = tieField;
}

// Skips the rows already given by counting them, not by comparing them, so it relies on the query
// returning them again in the same order. A result that has become shorter simply ends at Eof.
void UQueryModel::reopenCursor(size_t given) {
    m_query->Open();
    m_cursorStarted = true;
    for (size_t k = 0; k < given && !m_query->Eof(); ++k) m_query->Next();
}

namespace {

// The engine's comparison of two texts of a binary collation: the shorter
// one taken as padded with blanks.
int paddedCompare(const QByteArray& a, const QByteArray& b) {
    // "AB" and "AB  " compare equal, while "AB" followed by a tab comes before "AB", a tab (9)
    // being less than the blank (32) it is set against.
    const qsizetype n = qMax(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // The bytes must be unsigned: as a signed char, an accented letter such as 0xE9 would be
        // negative and sort before the plain letters.
        const uchar x = i < a.size() ? uchar(a[i]) : uchar(' ');
        const uchar y = i < b.size() ? uchar(b[i]) : uchar(' ');
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace

// Orders the rows of one run by their tie value, NULL first, and moves them to the ready queue.
// The sort is stable, so rows with equal ties keep the order the cursor gave.
void UQueryModel::closeRun() {
    std::stable_sort(m_run.begin(), m_run.end(), [](const TiedRow& a, const TiedRow& b) {
        if (a.null != b.null) return a.null;
        return !a.null && paddedCompare(a.tie, b.tie) < 0;
    });
    // The ready list is a queue whose head is m_readyFrom. Once it is used up it is emptied, so
    // the rows already handed out do not pile up in it.
    if (m_readyFrom > 0 && m_readyFrom == m_ready.size()) {
        m_ready.clear();
        m_readyFrom = 0;
    }
    for (TiedRow& t : m_run) m_ready.push_back(std::move(t.row));
    m_run.clear();
}

// Expects the cursor to give equal run values together. Rows gather in m_run until the run value
// changes, then leave sorted by tie: for (A,3), (A,1), (B,2), reading the third row closes run A,
// which is given as 1 then 3, while B waits for its own end. A run is thus read whole even when it
// is longer than n.
void UQueryModel::readRuns(int n, std::vector<QByteArray>& out, int runColumn, int tieColumn) {
    const int cols = int(m_fields.size());
    std::vector<QVariant> row;
    row.reserve(size_t(cols));
    while (int(out.size()) < n) {
        if (m_readyFrom < m_ready.size()) {
            out.push_back(std::move(m_ready[m_readyFrom++]));
            continue;
        }
        // No further row can join the last run, so it is closed as it stands; when that has been
        // given too, the loop ends with fewer than n rows.
        if (m_cursorDone) {
            if (m_run.empty()) break;
            closeRun();
            continue;
        }
        // The cursor went with its transaction (a commit on the connection):
        // open the query again past the rows it gave.
        if (!m_query->Active()) reopenCursor(m_given);
        if (!m_query->Eof()) {
            row.clear();
            for (int c = 0; c < cols; ++c) row.push_back(m_query->FieldByIndex(c).AsVariant());
            // The run is closed before the new row is pushed, otherwise the first row of the next
            // run would be sorted among the rows of this one.
            if (!m_run.empty() && !(row[size_t(runColumn)] == m_runValue)) closeRun();
            m_runValue = row[size_t(runColumn)];
            const QVariant& tie = row[size_t(tieColumn)];
            // The tie is kept as WIN1252 bytes, the form paddedCompare orders, beside the packed
            // row, so sorting does not have to unpack anything.
            m_run.push_back(
                {!tie.isValid(), tie.isValid() ? win1252::encode(tie.toString()) : QByteArray(), encodeRow(row)});
            ++m_given;
            m_query->Next();
        }
        if (m_query->Eof()) {
            // Tells a cursor read to its end from one lost to a commit. Both are inactive, and
            // without this flag the finished query would be opened again.
            m_cursorDone = true;
            m_query->Close();
        }
    }
    if (m_readyFrom == m_ready.size()) {
        m_ready.clear();
        m_readyFrom = 0;
    }
    // The cursor may be finished while rows still wait here, so the end is reached only when both
    // lists are empty too.
    m_atEnd = m_cursorDone && m_ready.empty() && m_run.empty();
}

// Reads until `out` holds n rows, counting those it had at the start, so callers pass it empty to
// get n more. Returns false when nothing may be read, and database errors go through to the
// caller.
bool UQueryModel::readRows(int n, std::vector<QByteArray>& out) {
    if (!m_query || !m_open || m_atEnd) return false;
    if (!m_runField.isEmpty()) {
        const int runColumn = fieldIndex(m_runField), tieColumn = fieldIndex(m_tieField);
        if (runColumn >= 0 && tieColumn >= 0) {
            readRuns(n, out, runColumn, tieColumn);
            return true;
        }
    }
    if (!m_query->Active()) {
        // The cursor went with its transaction (a commit on the connection): open
        // the query again and skip what is already held.
        reopenCursor(m_rows.size());
    }
    const int cols = int(m_fields.size());
    std::vector<QVariant> row;
    row.reserve(size_t(cols));
    while (int(out.size()) < n && !m_query->Eof()) {
        row.clear();
        for (int c = 0; c < cols; ++c) row.push_back(m_query->FieldByIndex(c).AsVariant());
        out.push_back(encodeRow(row));
        m_query->Next();
    }
    // The query is closed as soon as its last row is read, so no finished cursor is left open.
    // m_atEnd then stops the next call from taking it for a lost cursor and opening it again.
    if (m_query->Eof()) {
        m_atEnd = true;
        m_query->Close();
    }
    return true;
}

// Forgets the rows and reads them again through `fill`, the query closed
// first; a failure leaves the model empty and at its end, then is thrown.
void UQueryModel::reopen(const std::function<void()>& fill) {
    if (!m_query) throw fb::Error(QStringLiteral("Aucune requête n'est associée à la grille."));
    beginResetModel();
    dropRows();
    m_lastError.clear();
    std::exception_ptr failure;
    try {
        if (m_query->Active()) m_query->Close();
        fill();
    } catch (...) {
        m_open = false;
        m_atEnd = true;
        // Rows read before the failure are dropped as well, so the caller does not get a partial
        // list from an opening that failed.
        m_rows.clear();
        failure = std::current_exception();
    }
    endResetModel();
    if (failure) std::rethrow_exception(failure);
}

void UQueryModel::open() {
    reopen([this] {
        m_query->Open();
        m_cursorStarted = true;
        // Both flags must be set before readRows, which returns at once on a model that is closed
        // or at its end.
        m_open = true;
        m_atEnd = false;
        describeFields();
        readRows(m_firstBatch, m_rows);
    });
}

// Shows rows the caller already has, without running the query. They must be the first rows of its
// result in the same order: with 200 rows given and `more` set, the first further reading opens
// the cursor and skips 200. With `more` false the query is only prepared.
void UQueryModel::openWith(const std::vector<std::vector<QVariant>>& rows, bool more) {
    reopen([&] {
        describeFields();
        m_rows.reserve(rows.size());
        for (const std::vector<QVariant>& r : rows) m_rows.push_back(encodeRow(r));
        // The cursor is opened at the first reading past them.
        m_cursorStarted = true;
        m_open = true;
        m_atEnd = !more;
        m_given = m_rows.size();
    });
}

// Drops the rows but keeps the query and its columns, so open() can run it again with the headers
// still in place.
void UQueryModel::close() {
    beginResetModel();
    dropRows();
    m_open = false;
    m_atEnd = true;
    if (m_query && m_query->Active()) {
        try {
            m_query->Close();
        } catch (const fb::Error&) {}
    }
    endResetModel();
}

// Runs the query again and returns the row to make current, or -1 for none. The row is found again
// by its key when a key field is set, else by its number.
int UQueryModel::refresh(int currentRow) {
    if (!m_query) return -1;
    QVariant key;
    const bool byKey =
        !m_keyField.isEmpty() && currentRow >= 0 && currentRow < int(m_rows.size()) && fieldIndex(m_keyField) >= 0;
    // The key has to be read now, since dropRows below takes the row away.
    if (byKey) key = fieldValue(currentRow, m_keyField);
    const int before = int(m_rows.size());

    beginResetModel();
    dropRows();
    m_lastError.clear();
    std::exception_ptr failure;
    try {
        if (m_query->Active()) m_query->Close();
        m_query->Open();
        m_cursorStarted = true;
        m_open = true;
        m_atEnd = false;
        describeFields();
        // Reads at least as many rows as were held, so a list scrolled down to row 340 does not
        // shrink to its first batch.
        readRows(qMax(m_firstBatch, before), m_rows);
    } catch (...) {
        m_open = false;
        m_atEnd = true;
        m_rows.clear();
        failure = std::current_exception();
    }
    endResetModel();
    if (failure) std::rethrow_exception(failure);

    if (byKey && key.isValid()) {
        const int r = findRow(m_keyField, key);
        if (r >= 0) return r;
    }
    if (currentRow < 0 || m_rows.empty()) return -1;
    // The row is gone or has no key: the same number is kept, held within the list. Row 9 of a
    // list now 5 rows long becomes row 4.
    return qMin(currentRow, int(m_rows.size()) - 1);
}

// Completes the list from a full set of packed rows instead of the cursor. When the source answers
// false it stays in place and is asked again at the next reading; once it has answered, it is let
// go whatever comes next.
bool UQueryModel::takeHeldRows() {
    std::vector<QByteArray> all;
    if (!m_heldSource(all)) return false;
    m_heldSource = {};
    // The rows shown must be the beginning of the full set, byte for byte, or the reading goes on
    // from the cursor. The same values encode to the same bytes, which makes this comparison
    // enough.
    if (!m_runField.isEmpty() || all.size() < m_rows.size() || !std::equal(m_rows.begin(), m_rows.end(), all.begin()))
        return false;
    if (m_query && m_query->Active()) m_query->Close();
    m_cursorDone = true;
    m_atEnd = true;
    const int first = int(m_rows.size());
    if (all.size() > m_rows.size()) {
        // With 200 rows shown and 1500 in the set, rows 200 to 1499 are announced. The first 200
        // are replaced by equal ones, so views and the row cache need no notice of them.
        beginInsertRows(QModelIndex(), first, int(all.size()) - 1);
        m_rows = std::move(all);
        endInsertRows();
    }
    return true;
}

void UQueryModel::appendRows(int n) {
    // A held source that answers gives the whole remainder at once, whatever n is.
    if (m_heldSource && m_open && !m_atEnd && takeHeldRows()) return;
    // Rows are gathered apart because beginInsertRows must be told how many come before m_rows
    // changes.
    std::vector<QByteArray> more;
    try {
        readRows(n, more);
    } catch (const fb::Error& e) {
        // Ending the reading here makes canFetchMore false; otherwise a view would ask again and
        // meet the same error on each scroll. Rows read before the error are still added below,
        // and the signal goes out after them.
        m_atEnd = true;
        m_lastError = e.message();
    }
    if (!more.empty()) {
        const int first = int(m_rows.size());
        beginInsertRows(QModelIndex(), first, first + int(more.size()) - 1);
        for (auto& r : more) m_rows.push_back(std::move(r));
        endInsertRows();
    }
    if (!m_lastError.isEmpty()) Q_EMIT fetchFailed(m_lastError);
}

// Puts the rows of `source` in place of `count` rows from `first`, sending the views only the
// changes. Returns false, with nothing touched, unless the whole result is held and the range lies
// within it.
bool UQueryModel::replaceRows(int first, int count, fb::Query& source) {
    const int held = int(m_rows.size());
    if (!m_open || !m_atEnd || first < 0 || count < 0 || first + count > held) return false;
    const int cols = int(m_fields.size());
    std::vector<QByteArray> fresh;
    source.Open();
    if (source.FieldCount() != cols) {
        source.Close();
        throw fb::Error(QStringLiteral("Les lignes relues n'ont pas les colonnes de la grille."));
    }
    const size_t extras = m_extra.size();
    try {
        std::vector<QVariant> row;
        row.reserve(size_t(cols));
        for (; !source.Eof(); source.Next()) {
            row.clear();
            for (int c = 0; c < cols; ++c) row.push_back(source.FieldByIndex(c).AsVariant());
            fresh.push_back(encodeRow(row));
        }
    } catch (...) {
        // Takes back the values that the discarded new rows had added. Those of replaced rows stay
        // in m_extra until the rows are dropped or rewritten, since removing them would shift the
        // indexes other rows hold.
        m_extra.resize(extras);
        throw;
    }
    source.Close();
    forgetDecoded();
    const int n = int(fresh.size());
    // Overlapping rows are overwritten and the difference inserted or removed. Replacing 3 rows by
    // 5 changes 3 and inserts at first + 3 and first + 4; replacing 3 by 1 changes 1 and removes
    // first + 1 and first + 2.
    const int same = qMin(n, count);
    for (int i = 0; i < same; ++i) m_rows[size_t(first + i)] = std::move(fresh[size_t(i)]);
    if (same > 0) Q_EMIT dataChanged(index(first, 0), index(first + same - 1, qMax(cols - 1, 0)));
    if (n > count) {
        beginInsertRows(QModelIndex(), first + count, first + n - 1);
        m_rows.insert(m_rows.begin() + (first + count), std::make_move_iterator(fresh.begin() + count),
                      std::make_move_iterator(fresh.end()));
        endInsertRows();
    } else if (n < count) {
        beginRemoveRows(QModelIndex(), first + n, first + count - 1);
        m_rows.erase(m_rows.begin() + (first + n), m_rows.begin() + (first + count));
        endRemoveRows();
    }
    return true;
}

// Hands the rows, unpacked, to `change`, which may edit, add or remove them, then packs the result
// again. All of them exist unpacked for that time, so the memory used grows well above the usual.
bool UQueryModel::rewriteRows(const std::function<void(std::vector<std::vector<QVariant>>&)>& change) {
    if (!m_open || !m_atEnd) return false;
    beginResetModel();
    std::exception_ptr failure;
    std::vector<std::vector<QVariant>> rows(m_rows.size());
    for (size_t r = 0; r < m_rows.size(); ++r) decodeRow(m_rows[r], rows[r]);
    try {
        change(rows);
    } catch (...) {
        failure = std::current_exception();
    }
    // What `change` did up to a failure is kept, as when the rows were its own.
    forgetDecoded();
    m_rows.clear();
    // Can be emptied only because the rows have already been decoded out of it; encodeRow fills it
    // again as they are packed.
    m_extra.clear();
    m_rows.reserve(rows.size());
    for (auto& r : rows) {
        m_rows.push_back(encodeRow(r));
        // Frees each unpacked row as soon as it is packed, so the two forms of the list do not
        // both stand in full.
        r = {};
    }
    // The rows no longer answer to a query. From here refresh() returns -1 and open() throws until
    // another query is set.
    m_query.reset();
    m_queryConn = nullptr;
    endResetModel();
    if (failure) std::rethrow_exception(failure);
    return true;
}

// order[i] is the old number of the row that goes to place i: {2, 0, 1} brings the old row 2 to
// the top. As with rewriteRows, the query is given up.
bool UQueryModel::reorderRows(const std::vector<int>& order) {
    if (!m_open || !m_atEnd || order.size() != m_rows.size()) return false;
    // The order must name each row exactly once. Rows are moved and not copied, so a number given
    // twice would yield an empty row the second time, and one left out would be lost.
    std::vector<bool> seen(order.size(), false);
    for (const int i : order) {
        if (i < 0 || size_t(i) >= order.size() || seen[size_t(i)]) return false;
        seen[size_t(i)] = true;
    }
    beginResetModel();
    std::vector<QByteArray> rows;
    rows.reserve(order.size());
    for (const int i : order) rows.push_back(std::move(m_rows[size_t(i)]));
    m_rows = std::move(rows);
    forgetDecoded();
    m_query.reset();
    endResetModel();
    return true;
}

namespace {

// A value as the engine's ORDER BY compares it.
struct SortKey {
    // The order of these names counts: compareKeys uses it for values of different kinds, and Null
    // must stay first for NULLs to sort first.
    enum Kind : char { Null, Whole, Real, Text } kind = Null;
    qint64 whole = 0; // integers, amounts (their raw value), dates, times
    double real = 0;
    QByteArray text; // WIN1252
};

SortKey sortKeyOf(const QVariant& v) {
    SortKey k;
    if (!v.isValid()) return k;
    if (v.metaType() == QMetaType::fromType<Money>()) {
        k.kind = SortKey::Whole;
        // Comparing the raw integer keeps amounts exact, with no passage through a double.
        k.whole = v.value<Money>().raw();
        return k;
    }
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        k.kind = SortKey::Whole;
        k.whole = v.toLongLong();
        break;
    case QMetaType::QDate:
        k.kind = SortKey::Whole;
        k.whole = v.toDate().toJulianDay();
        break;
    case QMetaType::QTime:
        k.kind = SortKey::Whole;
        k.whole = v.toTime().msecsSinceStartOfDay();
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        k.kind = SortKey::Whole;
        // Joins day and time into one count of milliseconds: julian day 2460000 at 00:00:01 gives
        // 2460000 * 86400000 + 1000 = 212544000001000, well within 64 bits.
        k.whole = dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay();
        break;
    }
    case QMetaType::Double:
        k.kind = SortKey::Real;
        k.real = v.toDouble();
        break;
    case QMetaType::QByteArray:
        k.kind = SortKey::Text;
        k.text = v.toByteArray();
        break;
    default:
        // A null text is a NULL to the engine.
        if (v.metaType().id() == QMetaType::QString && v.toString().isNull()) return k;
        k.kind = SortKey::Text;
        // The order follows the WIN1252 bytes and not Unicode: the euro sign is 0x80 there and
        // comes before "é" (0xE9), while its Unicode number is the higher of the two.
        k.text = win1252::encode(v.toString());
        break;
    }
    return k;
}

// -1, 0, 1 as the engine orders two values up: NULL first.
int compareKeys(const SortKey& a, const SortKey& b) {
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
    case SortKey::Null: return 0;
    // Compared and not subtracted, as the difference of two 64-bit numbers can overflow.
    case SortKey::Whole: return a.whole < b.whole ? -1 : a.whole > b.whole ? 1 : 0;
    case SortKey::Real: return a.real < b.real ? -1 : a.real > b.real ? 1 : 0;
    case SortKey::Text: return paddedCompare(a.text, b.text);
    }
    return 0;
}

} // namespace

// Sorts the rows in memory, which is possible only once the whole result is held. On return
// *followRow holds the new place of the row it named. Since it ends in reorderRows, the model has
// no query afterwards.
bool UQueryModel::sortRows(int column, bool descending, int tieColumn, int* followRow) {
    if (!m_open || !m_atEnd || !hasColumn(column)) return false;
    if (!hasColumn(tieColumn) || tieColumn == column) tieColumn = -1;
    const size_t n = m_rows.size();
    // The keys are worked out once per row beforehand, because the sort compares a row many times
    // and each key means walking a packed row.
    std::vector<SortKey> keys(n), ties(tieColumn >= 0 ? n : 0);
    for (size_t r = 0; r < n; ++r) {
        keys[r] = sortKeyOf(decodeCell(m_rows[r], column));
        if (tieColumn >= 0) ties[r] = sortKeyOf(decodeCell(m_rows[r], tieColumn));
    }
    std::vector<int> order(n);
    for (size_t r = 0; r < n; ++r) order[r] = int(r);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = compareKeys(keys[size_t(a)], keys[size_t(b)]);
        // Descending turns round the main column only; ties go up in both directions. Sorting
        // (5,x), (9,b), (9,a) downwards gives (9,a), (9,b), (5,x), so `order` is {2, 1, 0} and a
        // followed row 0 becomes 2.
        if (c != 0) return descending ? c > 0 : c < 0;
        return tieColumn >= 0 && compareKeys(ties[size_t(a)], ties[size_t(b)]) < 0;
    });
    if (followRow && *followRow >= 0 && size_t(*followRow) < n) {
        const auto at = std::find(order.begin(), order.end(), *followRow);
        *followRow = int(at - order.begin());
    }
    return reorderRows(order);
}

// Packs a row without a model, giving the same bytes as encodeRow. A value that would need m_extra
// makes it return false, and `out` then holds only the values before it.
bool UQueryModel::EncodeRow(const std::vector<QVariant>& values, QByteArray& out) {
    out.clear();
    out.reserve(qsizetype(values.size()) * 9);
    for (const QVariant& v : values)
        if (!encodeValue(out, v)) return false;
    out.squeeze();
    return true;
}

// Reads at least 1000 rows at a time, to send the views fewer insertions than small batches would.
// The loop also ends on a database error, because appendRows then sets m_atEnd; the result is
// false in that case.
bool UQueryModel::fetchAll() {
    while (m_open && !m_atEnd) appendRows(qMax(m_batchSize, 1000));
    return m_lastError.isEmpty();
}

// ---------------------------------------------------------------- columns

int UQueryModel::fieldIndex(const QString& name) const {
    // Case does not count, and when two columns share a name the first one is found.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString UQueryModel::fieldName(int column) const { return hasColumn(column) ? m_fields[column] : QString(); }

bool UQueryModel::isNumericField(int column) const {
    return column >= 0 && column < int(m_numeric.size()) && m_numeric[size_t(column)];
}

// Attributes are filed under the upper-case field name, not the column number, so they outlast a
// change of query or of column order. This creates a missing entry, so callers first check that
// the column exists.
UQueryModel::ColumnAttr& UQueryModel::attr(int column) { return m_attrs[fieldName(column).toUpper()]; }

void UQueryModel::columnChanged(int column, int role) {
    // With no rows there is no valid index to send, and nothing on screen to repaint.
    if (!m_rows.empty()) Q_EMIT dataChanged(index(0, column), index(int(m_rows.size()) - 1, column), {role});
}

const UQueryModel::ColumnAttr* UQueryModel::attrOf(int column) const {
    auto it = m_attrs.constFind(fieldName(column).toUpper());
    return it == m_attrs.constEnd() ? nullptr : &*it;
}

QString UQueryModel::title(int column) const {
    const ColumnAttr* a = attrOf(column);
    // A null title means none was set and shows the field name; an empty one that is not null
    // shows a blank header.
    return a && !a->title.isNull() ? a->title : fieldName(column);
}

void UQueryModel::setTitle(int column, const QString& title) {
    if (!hasColumn(column)) return;
    // The same title again (a list read again at each keystroke): the header
    // has nothing to lay out anew.
    if (const ColumnAttr* a = attrOf(column); a && a->title.isNull() == title.isNull() && a->title == title) return;
    attr(column).title = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void UQueryModel::setTitle(const QString& field, const QString& title) {
    const int c = fieldIndex(field);
    if (c >= 0)
        setTitle(c, title);
    else
        m_attrs[field.toUpper()].title = title; // applies once the query describes it
}

Qt::Alignment UQueryModel::alignment(int column) const {
    const ColumnAttr* a = attrOf(column);
    if (a && a->align) return *a->align;
    return isNumericField(column) ? Qt::AlignRight : Qt::AlignLeft;
}

void UQueryModel::setAlignment(int column, Qt::Alignment al) {
    if (!hasColumn(column)) return;
    // Keeps the horizontal part alone; data() and headerData() add the vertical centring
    // themselves.
    attr(column).align = al & Qt::AlignHorizontal_Mask;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    columnChanged(column, Qt::TextAlignmentRole);
}

std::optional<QColor> UQueryModel::columnColor(int column) const {
    const ColumnAttr* a = attrOf(column);
    return a ? a->color : std::nullopt;
}

void UQueryModel::setColumnColor(int column, std::optional<QColor> c) {
    if (!hasColumn(column)) return;
    attr(column).color = c;
    columnChanged(column, Qt::BackgroundRole);
}

std::optional<QColor> UQueryModel::columnFontColor(int column) const {
    const ColumnAttr* a = attrOf(column);
    return a ? a->fontColor : std::nullopt;
}

void UQueryModel::setColumnFontColor(int column, std::optional<QColor> c) {
    if (!hasColumn(column)) return;
    attr(column).fontColor = c;
    columnChanged(column, Qt::ForegroundRole);
}

std::optional<QFont> UQueryModel::columnFont(int column) const {
    const ColumnAttr* a = attrOf(column);
    return a ? a->font : std::nullopt;
}

void UQueryModel::setColumnFont(int column, std::optional<QFont> f) {
    if (!hasColumn(column)) return;
    attr(column).font = f;
    columnChanged(column, Qt::FontRole);
}

int UQueryModel::columnCharset(int column) const {
    const ColumnAttr* a = attrOf(column);
    return a ? a->charset : 1;
}

void UQueryModel::setColumnCharset(int column, int charset) {
    if (!hasColumn(column)) return;
    // No signal is sent, since data() answers no role that depends on the charset.
    attr(column).charset = charset;
}

// Takes a field name so that it can be called before the columns are known. It changes the text
// shown and not the value, which sorting and EditRole still get in full.
void UQueryModel::setDisplayDecimals(const QString& field, int decimals) {
    m_attrs[field.toUpper()].decimals = decimals;
    const int c = fieldIndex(field);
    if (c >= 0) columnChanged(c, Qt::DisplayRole);
}

// Here `decimals` is the fewest to show; displayText adds more when the value has them.
void UQueryModel::setDisplayQuantity(const QString& field, int decimals) {
    ColumnAttr& a = m_attrs[field.toUpper()];
    a.decimals = decimals;
    a.quantity = true;
    const int c = fieldIndex(field);
    if (c >= 0) columnChanged(c, Qt::DisplayRole);
}

void UQueryModel::setDisplayGrouped(const QString& field) {
    m_attrs[field.toUpper()].grouped = true;
    const int c = fieldIndex(field);
    if (c >= 0) columnChanged(c, Qt::DisplayRole);
}

// ---------------------------------------------------------------- values

QVariant UQueryModel::value(int row, int column) const { return cell(row, column); }

// Returns a reference into the row cache, valid only until another row takes that slot. value()
// gives a copy, which can be kept. Out of range, the reference is to a shared invalid value.
const QVariant& UQueryModel::cell(int row, int column) const {
    static const QVariant none;
    if (row < 0 || row >= int(m_rows.size())) return none;
    const auto& r = decoded(row);
    if (column < 0 || column >= int(r.size())) return none;
    return r[size_t(column)];
}

// Uses the cached row when it is there but does not decode one into the cache, so references
// obtained from cell() stay good across this call.
QVariant UQueryModel::peek(int row, int column) const {
    if (row < 0 || row >= int(m_rows.size()) || column < 0) return QVariant();
    if (m_decoded.size() == kDecodedRows) {
        const DecodedRow& d = m_decoded[size_t(row) % kDecodedRows];
        if (d.row == row) return column < int(d.values.size()) ? d.values[size_t(column)] : QVariant();
    }
    return decodeCell(m_rows[size_t(row)], column);
}

QVariant UQueryModel::fieldValue(int row, const QString& name) const { return value(row, fieldIndex(name)); }

QString UQueryModel::displayText(int row, int column) const {
    const QVariant v = value(row, column);
    if (!v.isValid() || v.isNull()) return QString();
    if (v.metaType() == QMetaType::fromType<Money>()) {
        const Money m = v.value<Money>();
        const ColumnAttr* a = attrOf(column);
        // Grouped display is tested first, so it prevails over the quantity format when a field
        // has both.
        if (a && a->grouped) return FormatAmount(1, m, a->decimals ? *a->decimals : 2);
        if (a && a->quantity) {
            // The decimals the value holds (of the four kept), never fewer than set.
            int held = 4;
            // Counts down trailing zeros: raw 25000 (2.5) goes 4, 3, 2, 1 and stops at 25, so one
            // decimal is held and, with 2 set, "2.50" is shown; raw 12345 keeps all four. The test
            // held > 0 ends the loop for zero, which divides for ever.
            for (qint64 r = m.raw(); held > 0 && r % 10 == 0; r /= 10) --held;
            return grouped(m.toString(qBound(0, qMax(held, a->decimals.value_or(2)), 4)));
        }
        int decimals = (a && a->decimals) ? *a->decimals : m_scales[size_t(column)];
        if (!(a && a->decimals) && decimals > 2) decimals = -1; // quantities: shortest text
        // Amounts (two decimals) with their thousands grouped: "4 007.59".
        if (decimals == 2) return grouped(m.toString(2));
        return decimals < 0 ? m.toString() : m.toString(qMin(decimals, 4));
    }
    switch (v.metaType().id()) {
    case QMetaType::QDate: return dateText(v.toDate());
    case QMetaType::QTime: return timeText(v.toTime());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dateText(dt.date()) + QLatin1Char(' ') + timeText(dt.time());
    }
    case QMetaType::QByteArray: return QStringLiteral("(BLOB)");
    // Fifteen significant digits hide the binary rounding of a double: the sum of 0.1 and 0.2
    // shows as 0.3.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

// Returns the first row whose field matches, or -1. With readMore it goes on fetching batches
// until a match, the end, or maxRows rows; a maxRows of 0 sets no limit.
int UQueryModel::findRow(const QString& field, const QVariant& wanted, bool readMore, int maxRows) {
    const int c = fieldIndex(field);
    if (c < 0) return -1;
    auto same = [&](const QVariant& v) {
        if (v.metaType() == QMetaType::fromType<Money>() && wanted.metaType() == QMetaType::fromType<Money>())
            return v.value<Money>() == wanted.value<Money>();
        // The comparison by text lets a key of another type match, as the text "12" does an
        // integer 12. Two invalid values are equal, but an invalid one is not matched by its text.
        return v == wanted || (v.isValid() && wanted.isValid() && v.toString() == wanted.toString());
    };
    size_t from = 0;
    for (;;) {
        for (size_t r = from; r < m_rows.size(); ++r)
            if (same(decodeCell(m_rows[r], c))) return int(r);
        // The next turn starts at the rows just added, so none is compared twice.
        from = m_rows.size();
        if (!readMore || !m_open || m_atEnd) return -1;
        if (maxRows > 0 && int(from) >= maxRows) return -1;
        // Asks for no more than the limit leaves: with a batch of 500, a limit of 1200 and 1000
        // rows held, it asks for 200.
        appendRows(maxRows > 0 ? qMin(m_batchSize, maxRows - int(from)) : m_batchSize);
        // No row came, through the end or an error, so another turn would find nothing new.
        if (m_rows.size() == from) return -1;
    }
}

// ---------------------------------------------------------------- model

int UQueryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int UQueryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_fields.size()); }

QVariant UQueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole: return displayText(index.row(), c);
    case Qt::EditRole:
    // Both roles give the typed value, for code that needs the amount or the date itself and not
    // its display text.
    case Qt::UserRole: return value(index.row(), c);
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignment(c) | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        auto col = columnColor(c);
        return col ? QVariant(*col) : QVariant();
    }
    case Qt::ForegroundRole: {
        auto col = columnFontColor(c);
        return col ? QVariant(*col) : QVariant();
    }
    case Qt::FontRole: {
        auto f = columnFont(c);
        return f ? QVariant(*f) : QVariant();
    }
    default: return QVariant();
    }
}

QVariant UQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // Rows are numbered from 1 on screen and from 0 in the model.
        if (role == Qt::DisplayRole) return section + 1;
        return QVariant();
    }
    if (!hasColumn(section)) return QVariant();
    switch (role) {
    case Qt::DisplayRole: return title(section);
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignment(section) | Qt::AlignVCenter);
    case FieldNameRole: return fieldName(section);
    default: return QVariant();
    }
}

bool UQueryModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || !hasColumn(section)) return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        setTitle(section, value.toString());
        return true;
    }
    if (role == Qt::TextAlignmentRole) {
        // Goes through setAlignment, which drops the vertical flags the caller may have included.
        setAlignment(section, Qt::Alignment(value.toInt()));
        return true;
    }
    return false;
}

Qt::ItemFlags UQueryModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// Views ask this when they near the last row. It turns false at the end of the result and after a
// reading error, which stops further calls to fetchMore.
bool UQueryModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && m_open && !m_atEnd; }

void UQueryModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    appendRows(m_batchSize);
}
