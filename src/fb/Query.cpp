/*
 * Runs SQL text against a Firebird attachment and converts values both ways. SetSQL turns :names
 * into ? marks; Prepare gets a statement and describes its input and output; execute lays the
 * bound values into one message buffer, runs the statement and leaves the first row in a second
 * buffer. Field accessors decode straight from that row buffer, so what they return changes with
 * each Next. A hook on the connection closes the cursor when the transaction ends and drops the
 * statement too on its other events, so the order is always cursor first, statement second.
 */
#include "fb/Query.h"

#include <QRegularExpression>
#include "fb/Internal.h"
#include <QDebug>
#include "platform/Win1252.h"
#include <ibase.h>
#include <cstring>
#include <cmath>

using namespace Firebird;

namespace fb {

using detail::Status;
using namespace detail;

namespace {

// A digit cannot start a name, so the colon in 10:30 begins no parameter. The $ is accepted only
// inside a word, which keeps RDB$NAME in one piece.
bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Gives 1 for n of zero or less. The result fits for n up to 18, the largest power of ten an
// int64_t can hold.
int64_t pow10i(int n) {
    int64_t r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// Exact decimal text of value * 10^scale (scale <= 0), trailing zeros dropped.
QString scaledToText(int64_t value, int scale) {
    if (scale >= 0) return QString::number(value);
    const int dec = -scale;
    const bool neg = value < 0;
    // The sign is removed in unsigned arithmetic because the lowest int64_t has no positive
    // counterpart.
    unsigned long long mag = neg ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    QString digits = QString::number(mag);
    while (digits.size() <= dec) digits.prepend(QLatin1Char('0'));
    // The padding above leaves at least one digit before the point: 5 at scale -2 becomes 005,
    // then 0 and 05, so 0.05. The value -1250 at scale -2 splits into 12 and 50 and ends as -12.5.
    QString ip = digits.left(digits.size() - dec), fp = digits.mid(digits.size() - dec);
    while (fp.endsWith(QLatin1Char('0'))) fp.chop(1);
    QString r = fp.isEmpty() ? ip : ip + QLatin1Char('.') + fp;
    return neg ? QLatin1Char('-') + r : r;
}

// The id labels the text bytes sent to the engine, so it has to name the set they were encoded in.
// A name other than these two counts as UTF-8.
unsigned charsetId(const QString& name) {
    if (name.compare(QLatin1String("WIN1252"), Qt::CaseInsensitive) == 0) return CS_WIN1252;
    if (name.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0) return CS_NONE;
    return CS_UTF8;
}

// First keyword of a statement, comments skipped.
QString firstWord(const QString& sql) {
    int i = 0, n = sql.size();
    // Spaces and comments can alternate, so both are skipped until neither is found. An unclosed
    // block comment swallows the rest and the word comes out empty, as it does for a text that
    // starts with a parenthesis.
    for (;;) {
        while (i < n && sql[i].isSpace()) ++i;
        if (i + 1 < n && sql[i] == QLatin1Char('-') && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
        } else if (i + 1 < n && sql[i] == QLatin1Char('/') && sql[i + 1] == QLatin1Char('*')) {
            int e = sql.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else {
            break;
        }
    }
    int s = i;
    while (i < n && isIdentChar(sql[i])) ++i;
    return sql.mid(s, i - s).toUpper();
}

// Where the body of an EXECUTE BLOCK begins (its AS outside the parentheses of
// the input and output declarations); -1 for any other statement.
int blockBodyStart(const QString& sql) {
    // EXECUTE PROCEDURE passes this test and is turned away by the pattern below; other statements
    // never reach the pattern.
    if (firstWord(sql) != QLatin1String("EXECUTE")) return -1;
    static const QRegularExpression head(QStringLiteral("\\bEXECUTE\\s+BLOCK\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    if (!m.hasMatch()) return -1;
    const int n = sql.size();
    int i = int(m.capturedEnd());
    // Declarations may hold an AS of their own: in EXECUTE BLOCK (D DATE = CAST(:D AS DATE)) AS
    // BEGIN the first AS is met at depth 2, the second at depth 0, and only that one starts the
    // body.
    int depth = 0;
    while (i < n) {
        const QChar c = sql[i];
        // Literals, quoted names and comments are jumped over, so a parenthesis or an AS inside
        // them does not count. An unclosed one runs to the end of the text and the answer is -1.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int e = sql.indexOf(c, i + 1);
            i = e < 0 ? n : e + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int e = sql.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? n : e;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int e = sql.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            --depth;
            ++i;
        } else if (isIdentChar(c)) {
            // The word is read whole before it is compared, so the letters AS within CASE do not
            // match. The index returned is that of the A, which puts the AS itself in the body
            // half.
            const int s = i;
            while (i < n && isIdentChar(sql[i])) ++i;
            if (depth == 0 && i - s == 2 && sql.mid(s, 2).compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0)
                return s;
        } else {
            ++i;
        }
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------- Param

void Param::AsString(const QString& v) {
    // A setter fills only the member its kind uses and leaves the others as they were; m_kind
    // alone tells shapeValue and writeValue which one to read.
    m_kind = Kind::String;
    m_str = v;
}
void Param::AsInteger(qint64 v) {
    m_kind = Kind::Integer;
    m_int = v;
}
void Param::AsDecimal(const Money& v) {
    m_kind = Kind::Decimal;
    // The raw number is later sent with a scale of -4, so it counts ten-thousandths: a raw 125000
    // reaches the engine as 12.5.
    m_int = v.raw();
}
void Param::AsDouble(double v) {
    m_kind = Kind::Double;
    m_dbl = v;
}
void Param::AsDate(const QDate& v) {
    // An invalid date is stored as NULL, since it has no year, month and day to encode. The time
    // and date-time setters follow the same rule.
    if (!v.isValid()) {
        SetNull();
        return;
    }
    m_kind = Kind::Date;
    m_date = v;
}
void Param::AsTime(const QTime& v) {
    if (!v.isValid()) {
        SetNull();
        return;
    }
    m_kind = Kind::Time;
    m_time = v;
}
void Param::AsDateTime(const QDateTime& v) {
    if (!v.isValid()) {
        SetNull();
        return;
    }
    m_kind = Kind::DateTime;
    // Date and time are taken as the value shows them in its own time zone; no conversion takes
    // place.
    m_date = v.date();
    m_time = v.time();
}
void Param::AsBlob(const QByteArray& v) {
    m_kind = Kind::Blob;
    m_bytes = v;
}
void Param::AsBoolean(bool v) {
    m_kind = Kind::Boolean;
    m_int = v ? 1 : 0;
}
void Param::SetNull() {
    // Lets go of text and bytes, while numbers and dates keep their last value, unread as long as
    // the kind is Null.
    m_kind = Kind::Null;
    m_str.clear();
    m_bytes.clear();
}

void Param::AsVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        SetNull();
        return;
    }
    // Money is not a built-in Qt type, so its id is no constant a case label could use. Without
    // this test it would drop into the text default below.
    if (v.metaType() == QMetaType::fromType<Money>()) {
        AsDecimal(v.value<Money>());
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Bool: AsBoolean(v.toBool()); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: AsInteger(v.toLongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: AsDouble(v.toDouble()); break;
    case QMetaType::QDate: AsDate(v.toDate()); break;
    case QMetaType::QTime: AsTime(v.toTime()); break;
    case QMetaType::QDateTime: AsDateTime(v.toDateTime()); break;
    case QMetaType::QByteArray: AsBlob(v.toByteArray()); break;
    // Types not listed travel as text, and the engine converts them to what the statement expects.
    default: AsString(v.toString()); break;
    }
}

// ---------------------------------------------------------------- Query

Query::Query(Connection& c, const QString& sql) : m_conn(&c) {
    // A prepared statement outlives its transaction but a cursor does not, hence the lighter
    // treatment of TransactionEnd. m_conn is cleared last because unprepare still consults it, and
    // clearing it keeps the destructor from calling removeHook on a destroyed connection. The
    // lambda holds this, so the query must stay at its address while hooked.
    m_hookId = c.addHook([this](Connection::HookEvent e) {
        releaseCursor(true);
        if (e != Connection::HookEvent::TransactionEnd) unprepare();
        if (e == Connection::HookEvent::Destroyed) m_conn = nullptr;
    });
    if (!sql.isEmpty()) SetSQL(sql);
}

Query::~Query() {
    // The cursor goes before the statement it came from. The hook is removed at the end; left in
    // place, it would call into a destroyed query.
    releaseCursor(true);
    unprepare();
    if (m_conn) m_conn->removeHook(m_hookId);
}

// Copies the text in one pass, replacing each :name by ?, and adds one entry to names per mark, in
// order. "A = :x OR B = :x OR C = ?" becomes "A = ? OR B = ? OR C = ?" with the names X, X and an
// empty one.
QString Query::parseParams(const QString& sql, QStringList& names) {
    QString out;
    out.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    // Copies unchanged from the current position up to end and moves there, so nothing inside a
    // skipped stretch is examined.
    auto copyUntil = [&](int end) {
        out += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        const QChar prev = i > 0 ? sql[i - 1] : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int e = sql.indexOf(c, i + 1);
            copyUntil(e < 0 ? n : e + 1); // a doubled quote reads as two adjacent literals
        } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'') &&
                   !isIdentChar(prev) && i + 2 < n) {
            // q'{...}' literal
            QChar open = sql[i + 2], close = open;
            // An opening bracket is closed by its partner, any other character by itself, and the
            // literal ends where that character is followed by a quote. So q'{it's :x}' is copied
            // whole: its inner apostrophe ends nothing and :x is no parameter.
            if (open == QLatin1Char('('))
                close = QLatin1Char(')');
            else if (open == QLatin1Char('['))
                close = QLatin1Char(']');
            else if (open == QLatin1Char('{'))
                close = QLatin1Char('}');
            else if (open == QLatin1Char('<'))
                close = QLatin1Char('>');
            int e = sql.indexOf(QString(close) + QLatin1Char('\''), i + 3);
            copyUntil(e < 0 ? n : e + 2);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // Comments are copied too, so a ? or :name in them makes no parameter. The newline is
            // left for the next round, which copies it like ordinary text.
            int e = sql.indexOf(QLatin1Char('\n'), i);
            copyUntil(e < 0 ? n : e);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            int e = sql.indexOf(QLatin1String("*/"), i + 2);
            copyUntil(e < 0 ? n : e + 2);
        } else if (c == QLatin1Char('?')) {
            // The empty name makes SetSQL give every bare ? a parameter of its own, reachable by
            // index and not by name.
            names << QString();
            out += c;
            ++i;
        } else if (c == QLatin1Char(':') && isIdentStart(next) && !isIdentChar(prev) && prev != QLatin1Char(':')) {
            // The condition above leaves alone a colon that follows a name, a digit or another
            // colon. Names are kept in upper case, so :id and :ID are one parameter.
            int s = i + 1, e = s;
            while (e < n && isIdentChar(sql[e])) ++e;
            names << sql.mid(s, e - s).toUpper();
            out += QLatin1Char('?');
            i = e;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

void Query::SetParamCheck(bool on) {
    // Parsing again discards the parameters and their values, so an unchanged setting must not
    // trigger it.
    if (m_paramCheck == on) return;
    m_paramCheck = on;
    if (!m_sql.isEmpty()) SetSQL(m_sql);
}

void Query::SetSQL(const QString& sql) {
    // Cursor and statement are let go while m_stmtText and the metadata still describe the old
    // text. The Param and Field objects are then destroyed, so references obtained from
    // ParamByName or FieldByName end here.
    releaseCursor(true);
    unprepare();
    m_sql = sql;
    m_params.clear();
    m_paramIndex.clear();
    m_positions.clear();
    m_fields.clear();
    m_fieldIndex.clear();
    const QString kw = firstWord(sql);
    // Procedure and trigger bodies use :names for their own variables, so statements that define
    // objects go to the engine as written.
    const bool scan = m_paramCheck && kw != QLatin1String("CREATE") && kw != QLatin1String("ALTER") &&
        kw != QLatin1String("RECREATE");
    // No position is recorded on this path, so Prepare accepts the text only when the engine finds
    // no ? in it.
    if (!scan) {
        m_engineSql = sql;
        return;
    }
    QStringList names;
    // In an EXECUTE BLOCK the body's :names are the block's own variables.
    const int body = blockBodyStart(sql);
    // Only the head is parsed. In EXECUTE BLOCK (N INTEGER = :N) AS BEGIN ... :V ... END the one
    // parameter is N, and :V reaches the engine untouched.
    m_engineSql = body < 0 ? parseParams(sql, names) : parseParams(sql.left(body), names) + sql.mid(body);
    // m_positions maps each ? to its parameter, and repeated names share one. The names X, Y, X
    // give two parameters and the positions 0, 1, 0, so setting X once fills the first and third
    // marks.
    for (const QString& name : names) {
        int idx;
        if (!name.isEmpty() && m_paramIndex.contains(name)) {
            idx = m_paramIndex.value(name);
        } else {
            idx = int(m_params.size());
            auto p = std::make_unique<Param>();
            p->m_name = name;
            m_params.push_back(std::move(p));
            if (!name.isEmpty()) m_paramIndex.insert(name, idx);
        }
        m_positions.push_back(idx);
    }
}

Param& Query::ParamByName(const QString& name) {
    // The name is raised to upper case to match the keys parseParams made.
    auto it = m_paramIndex.constFind(name.toUpper());
    if (it == m_paramIndex.constEnd()) throw Error(QStringLiteral("Paramètre inconnu : %1").arg(name));
    return *m_params[*it];
}

bool Query::HasParam(const QString& name) const { return m_paramIndex.contains(name.toUpper()); }

Query& Query::Bind(std::initializer_list<Binding> values) {
    // An unknown name throws midway, and the values listed before it stay bound.
    for (const Binding& b : values) ParamByName(b.name).AsVariant(b.value.value());
    return *this;
}

Param& Query::ParamByIndex(int i) {
    // The index counts distinct parameters, not ? marks: with :A, :B and :A again, index 2 is
    // unknown.
    if (i < 0 || i >= int(m_params.size())) throw Error(QStringLiteral("Paramètre inconnu : %1").arg(i));
    return *m_params[size_t(i)];
}

void Query::ensureConnection() const {
    // m_conn is null once the connection was destroyed, and that case gets the same message as a
    // closed one.
    if (!m_conn || !m_conn->IsOpen()) throw Error(QStringLiteral("La base de données n'est pas connectée."));
}

void Query::Prepare() {
    // Calling this again costs nothing while a statement is held; SetSQL or a connection event
    // drops it.
    if (m_stmt) return;
    ensureConnection();
    if (m_engineSql.trimmed().isEmpty()) throw Error(QStringLiteral("Requête vide."));
    // The encoded bytes are both what the engine receives and the key under which the connection
    // keeps a statement for reuse.
    QByteArray text = m_conn->encode(m_engineSql);
    Status st;
    // The same text prepared before on this attachment and let go of since
    // is taken as it was left.
    IStatement* stmt = m_conn->takePrepared(text);
    if (!stmt) {
        // The 3 is the SQL dialect, in which double quotes enclose identifiers. Prefetching brings
        // the input and output descriptions along with the statement, instead of one request for
        // each later on.
        stmt = m_conn->attachment()->prepare(&st.w, m_conn->transaction(), text.size(), text.constData(), 3,
                                             IStatement::PREPARE_PREFETCH_METADATA);
        st.check(m_sql);
    }
    // Stored before the calls that can throw, so that a failure further down leaves the statement
    // where unprepare will find it.
    m_stmt = stmt;
    m_stmtText = std::move(text);
    m_stmtType = stmt->getType(&st.w);
    st.check();
    m_inMeta = stmt->getInputMetadata(&st.w);
    st.check();
    m_outMeta = stmt->getOutputMetadata(&st.w);
    st.check();
    // Slots and values are indexed by m_positions while the message follows the engine's count, so
    // the two must agree before anything is written.
    if (m_inMeta->getCount(&st.w) != m_positions.size()) {
        // Read before unprepare, which releases m_inMeta.
        unsigned expected = m_inMeta->getCount(&st.w);
        unprepare();
        qWarning().noquote() << QStringLiteral("[base de données] paramètres : %1").arg(m_sql);
        throw Error(QStringLiteral("Nombre de paramètres incorrect (%1 attendus, %2 donnés).")
                        .arg(expected)
                        .arg(m_positions.size()));
    }
    m_flags = stmt->getFlags(&st.w);
    st.check();
    describeInput();
    describeOutput();
}

// Rebuilds the fields from the output description, so references to fields of an earlier
// preparation are no longer valid.
void Query::describeOutput() {
    Status st;
    m_fields.clear();
    m_fieldIndex.clear();
    const unsigned count = m_outMeta->getCount(&st.w);
    // One zeroed buffer holds a whole row; each field remembers its offset in it and the offset of
    // its NULL flag.
    m_outBuf.assign(m_outMeta->getMessageLength(&st.w), 0);
    for (unsigned i = 0; i < count; ++i) {
        auto f = std::make_unique<Field>();
        f->m_q = this;
        const char* alias = m_outMeta->getAlias(&st.w, i);
        const char* field = m_outMeta->getField(&st.w, i);
        // The alias is preferred, so COUNT(*) AS N is found under N; without one the column's own
        // name serves.
        f->m_name = QString::fromUtf8(alias && *alias ? alias : field);
        // The low bit of a Firebird type code marks a nullable column. It is cleared so that the
        // type compares equal to the SQL_ constants.
        f->m_type = m_outMeta->getType(&st.w, i) & ~1u;
        f->m_scale = m_outMeta->getScale(&st.w, i);
        f->m_subType = m_outMeta->getSubType(&st.w, i);
        f->m_charset = m_outMeta->getCharSet(&st.w, i);
        f->m_length = m_outMeta->getLength(&st.w, i);
        f->m_offset = m_outMeta->getOffset(&st.w, i);
        f->m_nullOffset = m_outMeta->getNullOffset(&st.w, i);
        const QString key = f->m_name.toUpper();
        // When two columns share a name, the first one answers to it and the other is reached by
        // index.
        if (!m_fieldIndex.contains(key)) m_fieldIndex.insert(key, int(i));
        m_fields.push_back(std::move(f));
    }
    st.check();
}

// A cursor must be closed before this runs. The fields stay in place and read as NULL, since
// m_hasRow is false.
void Query::unprepare() {
    m_active = false;
    m_eof = true;
    m_hasRow = false;
    // Without a message, the next buildInput has to lay one out again for the new statement.
    if (m_msgMeta) {
        m_msgMeta->release();
        m_msgMeta = nullptr;
    }
    m_inSlots.clear();
    m_flags = 0;
    if (m_inMeta) {
        m_inMeta->release();
        m_inMeta = nullptr;
    }
    if (m_outMeta) {
        m_outMeta->release();
        m_outMeta = nullptr;
    }
    if (m_stmt) {
        if (m_conn && m_conn->IsOpen() && m_stmtType != isc_info_sql_stmt_ddl) {
            // Kept prepared for the next query of the same text.
            m_conn->keepPrepared(m_stmtText, m_stmt);
        } else {
            Status st;
            // With the connection closed there is no attachment to free the statement on, so only
            // the local reference is dropped.
            if (m_conn && m_conn->IsOpen()) {
                m_stmt->free(&st.w); // releases the interface when it succeeds
                if (st.failed()) m_stmt->release();
            } else {
                m_stmt->release();
            }
        }
        // By now the statement belongs to the connection or is gone, so the pointer must not be
        // used again in either case.
        m_stmt = nullptr;
        m_stmtText.clear();
        m_stmtType = 0;
    }
}

void Query::releaseCursor(bool quiet) {
    // Reset even when no cursor is open, because a statement that returns a single row without a
    // cursor also leaves these set.
    m_active = false;
    m_eof = true;
    m_hasRow = false;
    if (!m_rs) return;
    Status st;
    m_rs->close(&st.w); // releases the interface when it succeeds
    // A failed close leaves the interface to be released here. m_rs is cleared before the error is
    // thrown, so the query can be used afterwards. Only Close asks for the error; destructor, hook
    // and a new run pass quiet, since they must carry on.
    if (st.failed()) {
        m_rs->release();
        m_rs = nullptr;
        if (!quiet) st.check();
        return;
    }
    m_rs = nullptr;
}

void Query::describeInput() {
    Status st;
    // There is one slot per ? rather than per parameter, as the same parameter may face columns of
    // different types.
    m_inSlots.assign(m_positions.size(), InSlot());
    for (unsigned i = 0; i < m_positions.size(); ++i) {
        InSlot& s = m_inSlots[i];
        s.declaredType = m_inMeta->getType(&st.w, i) & ~1u;
        s.declaredLength = m_inMeta->getLength(&st.w, i);
        s.declaredSubType = m_inMeta->getSubType(&st.w, i);
        s.declaredCharset = m_inMeta->getCharSet(&st.w, i);
    }
    st.check();
}

namespace {

// A blob of `data`, written in segments the engine accepts; its id in `id`.
void writeBlob(IAttachment* att, ITransaction* tra, const QByteArray& data, ISC_QUAD& id) {
    Status st;
    // createBlob fills in the id, which is what the message will carry. The blob is created in the
    // given transaction, the same one that runs the statement.
    IBlob* blob = att->createBlob(&st.w, tra, &id, 0, nullptr);
    st.check();
    // The error is copied out of the status before the blob is released; a plain check() would
    // throw and leave the blob held.
    const auto failWith = [&] {
        Error e = Error::fromStatus(&st.w);
        blob->release();
        throw e;
    };
    int pos = 0;
    while (pos < data.size()) {
        // A segment's length is a 16-bit number in the engine, so the data goes in pieces: 70000
        // bytes are sent as 32768, 32768 and 4464. Empty data writes no segment and gives an empty
        // blob, not NULL.
        const int chunk = std::min<int>(32768, int(data.size()) - pos);
        blob->putSegment(&st.w, unsigned(chunk), data.constData() + pos);
        if (st.failed()) failWith();
        pos += chunk;
    }
    blob->close(&st.w);
    if (st.failed()) failWith();
}

ISC_DATE engineDate(IUtil* util, const QDate& d) {
    return util->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}

ISC_TIME engineTime(IUtil* util, const QTime& t) {
    // The engine counts fractions in ten-thousandths of a second, so 250 ms is passed as 2500.
    return util->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()), unsigned(t.msec()) * 10);
}

} // namespace

// A value as it goes into the message: its encoded text or its blob's id.
struct Query::InValue {
    // The bytes wait here because their place in the buffer is unknown until every value has its
    // shape.
    QByteArray text;
    ISC_QUAD blob{};
};

void Query::InSlot::giveVarying(const QByteArray& bytes, unsigned cs) {
    // A text's room: its declared length when it fits there, so that texts of
    // one place keep one message.
    unsigned len = unsigned(std::max<qsizetype>(1, bytes.size()));
    // With 20 bytes declared, every text of up to 20 gets the length 20 and the message stays; one
    // of 25 gets 25, hence a new message. For a place declared as a number the text's own length
    // is used. The minimum of 1 avoids a zero-length place for an empty text.
    if ((declaredType == SQL_TEXT || declaredType == SQL_VARYING) && declaredLength > len) len = declaredLength;
    type = SQL_VARYING;
    length = len;
    scale = 0;
    subType = 0;
    charset = cs;
}

void Query::InSlot::giveFixed(unsigned t, unsigned len, int sc) {
    // The character set of these types is left as the message has it (as
    // declared, once built again).
    type = t;
    length = len;
    scale = sc;
    subType = 0;
}

void Query::shapeValue(const Param& p, InSlot& w, InValue& v) {
    switch (p.m_kind) {
    // The slot is left as copied: a place that never had a form keeps set at false, and
    // rebuildMessage then leaves its declared type alone.
    case Param::Kind::Null: return;
    case Param::Kind::String:
        v.text = m_conn->encode(p.m_str);
        if (w.declaredType == SQL_BLOB) {
            // The blob is written in the connection character set; the engine
            // converts it into the column's own set.
            writeBlob(m_conn->attachment(), m_conn->transaction(), v.text, v.blob);
            // Only the id travels in the message; the content is already in the blob written
            // above, anew at each execution.
            w.giveFixed(SQL_BLOB, sizeof(ISC_QUAD));
            w.subType = w.declaredSubType;
            w.charset = charsetId(m_conn->Charset());
        } else {
            w.giveVarying(v.text, charsetId(m_conn->Charset()));
        }
        break;
    // Integers go as 64 bits whatever the declared type, and the engine converts them. The form
    // therefore does not depend on how large the value is.
    case Param::Kind::Integer: w.giveFixed(SQL_INT64, 8); break;
    case Param::Kind::Decimal: w.giveFixed(SQL_INT64, 8, -4); break;
    case Param::Kind::Double: w.giveFixed(SQL_DOUBLE, 8); break;
    case Param::Kind::Date: w.giveFixed(SQL_TYPE_DATE, 4); break;
    case Param::Kind::Time: w.giveFixed(SQL_TYPE_TIME, 4); break;
    case Param::Kind::DateTime: w.giveFixed(SQL_TIMESTAMP, 8); break;
    case Param::Kind::Boolean: w.giveFixed(SQL_BOOLEAN, 1); break;
    case Param::Kind::Blob:
        if (w.declaredType == SQL_BLOB) {
            writeBlob(m_conn->attachment(), m_conn->transaction(), p.m_bytes, v.blob);
            w.giveFixed(SQL_BLOB, sizeof(ISC_QUAD));
            w.subType = w.declaredSubType;
            // Raw bytes are labelled with the column's own set, unlike text, which carries the
            // connection's.
            w.charset = w.declaredCharset;
        } else {
            v.text = p.m_bytes;
            // Sent as OCTETS, so the bytes are not taken for text in some character set.
            w.giveVarying(p.m_bytes, CS_OCTETS);
        }
        break;
    }
    w.set = true;
}

void Query::rebuildMessage(std::vector<InSlot>& wanted) {
    // The declared message with the places given a form changed to it.
    Status st;
    // The builder starts from the declared input each time, not from the previous message, so old
    // forms do not pile up.
    IMetadataBuilder* b = m_inMeta->getBuilder(&st.w);
    st.check();
    // Releases the builder on every way out, including the checks that throw.
    struct Rel {
        IMetadataBuilder* b;
        ~Rel() { b->release(); }
    } rel{b};
    const unsigned n = unsigned(wanted.size());
    for (unsigned i = 0; i < n; ++i) {
        const InSlot& w = wanted[i];
        if (!w.set) continue;
        b->setType(&st.w, i, w.type);
        b->setLength(&st.w, i, w.length);
        b->setScale(&st.w, i, w.scale);
        b->setSubType(&st.w, i, w.subType);
        if (w.type == SQL_VARYING || w.type == SQL_BLOB) b->setCharSet(&st.w, i, w.charset);
        st.check();
    }
    IMessageMetadata* meta = b->getMetadata(&st.w);
    st.check();
    // The old message is let go only once the new one exists, so a failure while building leaves
    // the previous message, buffer and slots in step.
    if (m_msgMeta) m_msgMeta->release();
    m_msgMeta = meta;
    m_inBuf.assign(meta->getMessageLength(&st.w), 0);
    for (unsigned i = 0; i < n; ++i) {
        InSlot& w = wanted[i];
        // The final forms and offsets are read back from the engine's layout. Places left as
        // declared also get set, so the next comparison covers them too.
        w.type = meta->getType(&st.w, i) & ~1u;
        w.length = meta->getLength(&st.w, i);
        w.scale = meta->getScale(&st.w, i);
        w.subType = meta->getSubType(&st.w, i);
        w.charset = meta->getCharSet(&st.w, i);
        w.offset = meta->getOffset(&st.w, i);
        w.nullOffset = meta->getNullOffset(&st.w, i);
        w.set = true;
    }
    st.check();
    m_inSlots = std::move(wanted);
}

void Query::writeValue(const Param& p, const InSlot& slot, const InValue& v) {
    unsigned char* const buf = m_inBuf.data();
    unsigned char* d = buf + slot.offset;
    // Firebird reads -1 as NULL and 0 as a value. The flag is written for both, because the buffer
    // still holds the flags of the previous execution.
    const short nullFlag = p.m_kind == Param::Kind::Null ? -1 : 0;
    std::memcpy(buf + slot.nullOffset, &nullFlag, sizeof nullFlag);
    IUtil* util = Connection::util();
    switch (p.m_kind) {
    case Param::Kind::Null: break;
    case Param::Kind::String:
    case Param::Kind::Blob:
        // The slot's type decides here, not the parameter's kind: text may have gone into a blob,
        // and bytes into a varying text.
        if (slot.type == SQL_BLOB) {
            std::memcpy(d, &v.blob, sizeof(ISC_QUAD));
        } else {
            const unsigned short len = (unsigned short)std::min<qsizetype>(v.text.size(), 65535);
            // A varying value is a two-byte length followed by its bytes: abc puts 3 at d and the
            // letters from d + 2.
            std::memcpy(d, &len, 2);
            std::memcpy(d + 2, v.text.constData(), len);
        }
        break;
    case Param::Kind::Integer:
    case Param::Kind::Decimal: {
        const int64_t i = p.m_int;
        std::memcpy(d, &i, 8);
        break;
    }
    case Param::Kind::Double: std::memcpy(d, &p.m_dbl, 8); break;
    case Param::Kind::Date: {
        const ISC_DATE date = engineDate(util, p.m_date);
        std::memcpy(d, &date, 4);
        break;
    }
    case Param::Kind::Time: {
        const ISC_TIME time = engineTime(util, p.m_time);
        std::memcpy(d, &time, 4);
        break;
    }
    case Param::Kind::DateTime: {
        ISC_TIMESTAMP ts;
        ts.timestamp_date = engineDate(util, p.m_date);
        ts.timestamp_time = engineTime(util, p.m_time);
        std::memcpy(d, &ts, sizeof ts);
        break;
    }
    case Param::Kind::Boolean: *d = p.m_int ? 1 : 0; break;
    }
}

void Query::buildInput() {
    // With no parameters there is no message at all, and execute passes null for both metadata and
    // buffer.
    if (m_positions.empty()) return;
    const size_t n = m_positions.size();
    std::vector<InValue> values(n);
    // The form each value takes; a NULL keeps the form its place has, or the
    // declared one, since the engine reads only its flag.
    std::vector<InSlot> wanted(m_inSlots);
    bool same = m_msgMeta != nullptr;
    for (size_t i = 0; i < n; ++i) {
        // A parameter used in two places is shaped for each, so a blob value is written once per
        // place.
        shapeValue(*m_params[size_t(m_positions[i])], wanted[i], values[i]);
        if (same && !(wanted[i] == m_inSlots[i])) same = false;
    }
    // All values are shaped before any is written, since one longer text moves every offset after
    // it. For a VARCHAR(20) place, abc, then NULL, then de all use the same message.
    if (!same) rebuildMessage(wanted);
    for (size_t i = 0; i < n; ++i) writeValue(*m_params[size_t(m_positions[i])], m_inSlots[i], values[i]);
}

void Query::execute(bool wantCursor) {
    // The previous cursor is closed first, as the statement is about to run again and its row
    // buffer to be filled anew.
    releaseCursor(true);
    Prepare();
    // A change of structure finds no table in use by a statement kept by
    // the connection.
    if (m_stmtType == isc_info_sql_stmt_ddl) m_conn->FreeKeptStatements();
    Status st;
    ITransaction* tra = m_conn->transaction();
    buildInput();
    IMessageMetadata* inMeta = m_positions.empty() ? nullptr : m_msgMeta;
    unsigned char* const inBuf = inMeta ? m_inBuf.data() : nullptr;
    // A SELECT yields a cursor, while a statement such as EXECUTE PROCEDURE hands back a single
    // output row; the flag tells the two apart.
    const bool hasCursor = (m_flags & IStatement::FLAG_HAS_CURSOR) != 0;
    const bool hasOutput = !m_fields.empty();
    if (hasCursor && wantCursor) {
        m_rs = m_stmt->openCursor(&st.w, tra, inMeta, inBuf, m_outMeta, 0);
        st.check(m_sql);
        m_active = true;
        // The first row is read at once, so after Open the query stands on a row or is already at
        // the end.
        fetch();
        return;
    }
    // The engine writes the single row directly into m_outBuf. There is no cursor to read from, so
    // the flags are set by hand below.
    m_stmt->execute(&st.w, tra, inMeta, inBuf, hasOutput ? m_outMeta : nullptr, hasOutput ? m_outBuf.data() : nullptr);
    st.check(m_sql);
    if (hasOutput) {
        m_active = true;
        m_hasRow = true;
        m_eof = false;
    }
}

void Query::fetch() {
    if (!m_rs) {
        m_hasRow = false;
        m_eof = true;
        return;
    }
    Status st;
    int r = m_rs->fetchNext(&st.w, m_outBuf.data());
    st.check(m_sql);
    // Anything other than RESULT_OK without an error means that no row is left.
    m_hasRow = r == IStatus::RESULT_OK;
    m_eof = !m_hasRow;
}

void Query::Open() { execute(true); }

void Query::Next() {
    if (m_rs)
        fetch();
    else {
        // Without a cursor the one row has been seen, so moving on always reaches the end.
        m_hasRow = false;
        m_eof = true;
    }
}

void Query::Close() { releaseCursor(false); }

qint64 Query::ExecSQL() {
    // Needed first, because the flags that say whether there is a cursor come from the prepared
    // statement.
    Prepare();
    Status st;
    const bool hasCursor = (m_flags & IStatement::FLAG_HAS_CURSOR) != 0;
    if (hasCursor) {
        // A statement with a cursor is opened as Open would do it and left on its first row, and
        // the count returned is 0.
        execute(true);
        return 0;
    }
    execute(false);
    qint64 n = qint64(m_stmt->getAffectedRecords(&st.w));
    // The statement has already run at this point, so failing to get the count is answered with 0
    // rather than an error.
    if (st.failed()) return 0;
    return n;
}

int Query::FieldCount() const { return int(m_fields.size()); }

Field& Query::FieldByIndex(int i) {
    // Lets a caller look at the columns before opening the query. It prepares but does not
    // execute, so the fields read as NULL until then.
    if (!m_stmt && m_fields.empty()) Prepare();
    if (i < 0 || i >= int(m_fields.size())) throw Error(QStringLiteral("Champ inconnu : %1").arg(i));
    return *m_fields[size_t(i)];
}

Field& Query::FieldByName(const QString& name) {
    if (!m_stmt && m_fields.empty()) Prepare();
    auto it = m_fieldIndex.constFind(name.toUpper());
    if (it == m_fieldIndex.constEnd()) throw Error(QStringLiteral("Champ inconnu : %1").arg(name));
    return *m_fields[size_t(*it)];
}

// Unlike FieldByName this does not prepare, so right after SetSQL it answers false for every name.
bool Query::HasField(const QString& name) const { return m_fieldIndex.contains(name.toUpper()); }

// ---------------------------------------------------------------- Field

const unsigned char* Field::data() const { return m_q->m_outBuf.data() + m_offset; }

bool Field::IsNull() const {
    // Before opening, past the last row and after closing, every field counts as NULL. The
    // accessors test this first, so a row left in the buffer is not read.
    if (!m_q->m_hasRow) return true;
    short flag;
    std::memcpy(&flag, m_q->m_outBuf.data() + m_nullOffset, sizeof flag);
    return flag != 0;
}

namespace {
// Values are copied out bytewise, since reading them through a cast pointer would break C++'s
// aliasing and alignment rules.
template <typename T>
T load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

QString decodeText(const QByteArray& b, unsigned cs) {
    switch (cs) {
    case CS_WIN1252: return win1252::decode(b);
    // Latin-1 gives each byte the character of the same code, so arbitrary bytes survive the
    // conversion.
    case CS_OCTETS: return QString::fromLatin1(b);
    default: return QString::fromUtf8(b);
    }
}

int64_t intValue(const unsigned char* d, unsigned type) {
    switch (type) {
    case SQL_SHORT: return load<int16_t>(d);
    case SQL_LONG: return load<int32_t>(d);
    case SQL_INT64: return load<int64_t>(d);
    default: return 0;
    }
}

// A NUMERIC column also arrives as one of these, with a negative scale: 12.50 may come as 1250
// with scale -2.
bool isInt(unsigned t) { return t == SQL_SHORT || t == SQL_LONG || t == SQL_INT64; }
} // namespace

QByteArray Field::AsBlob() const {
    if (IsNull()) return {};
    const unsigned char* d = data();
    switch (m_type) {
    // The full declared length is returned, padding included, whereas AsString trims it.
    case SQL_TEXT: return QByteArray(reinterpret_cast<const char*>(d), int(m_length));
    case SQL_VARYING: return QByteArray(reinterpret_cast<const char*>(d) + 2, load<uint16_t>(d));
    case SQL_BLOB: break;
    default: return AsString().toUtf8();
    }
    // The row holds only a blob's id, so unlike the other types its content needs the connection
    // to be open.
    m_q->ensureConnection();
    Connection& c = *m_q->m_conn;
    Status st;
    ISC_QUAD id = load<ISC_QUAD>(d);
    IBlob* blob = c.attachment()->openBlob(&st.w, c.transaction(), &id, 0, nullptr);
    st.check();
    QByteArray out;
    char buf[32768];
    for (;;) {
        unsigned len = 0;
        // RESULT_SEGMENT means the buffer was filled before the segment ended, so the next call
        // brings the rest; the loop stops when no data is left.
        int r = blob->getSegment(&st.w, sizeof buf, buf, &len);
        if (st.failed()) {
            Error e = Error::fromStatus(&st.w);
            blob->release();
            throw e;
        }
        if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
            out.append(buf, int(len));
        else
            break;
    }
    blob->close(&st.w);
    // The content is complete by now, so a failed close costs only the manual release and the
    // bytes are still returned.
    if (st.failed()) blob->release();
    return out;
}

QString Field::AsString() const {
    if (IsNull()) return QString();
    const unsigned char* d = data();
    switch (m_type) {
    case SQL_TEXT: {
        // A CHAR comes padded with spaces, and its length counts bytes, so a UTF-8 CHAR(5)
        // occupies 20. The spaces are cut after decoding, along with any the value itself ended
        // in; a VARCHAR keeps its own.
        QString s = decodeText(QByteArray(reinterpret_cast<const char*>(d), int(m_length)), m_charset);
        int n = int(s.size());
        while (n > 0 && s[n - 1] == QLatin1Char(' ')) --n;
        s.truncate(n);
        return s;
    }
    case SQL_VARYING: return decodeText(QByteArray(reinterpret_cast<const char*>(d) + 2, load<uint16_t>(d)), m_charset);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: return scaledToText(intValue(d, m_type), m_scale);
    // Seven digits for a float and fifteen for a double stay within what the types hold, so a
    // stored 0.1 shows as 0.1 without stray digits.
    case SQL_FLOAT: return QString::number(double(load<float>(d)), 'g', 7);
    case SQL_DOUBLE: return QString::number(load<double>(d), 'g', 15);
    case SQL_TYPE_DATE: return AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    case SQL_TYPE_TIME: return AsTime().toString(QStringLiteral("HH:mm:ss"));
    case SQL_TIMESTAMP: return AsDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case SQL_BOOLEAN: return *d ? QStringLiteral("True") : QStringLiteral("False");
    case SQL_BLOB: {
        QByteArray b = AsBlob();
        return m_subType == 1 ? decodeText(b, m_charset) : QString::fromUtf8(b);
    }
    default: return QString();
    }
}

qint64 Field::AsInteger() const {
    if (IsNull()) return 0;
    const unsigned char* d = data();
    if (isInt(m_type)) {
        int64_t v = intValue(d, m_type);
        if (m_scale >= 0) return v;
        // 1250 at scale -2 gives q = 12 and r = 50; twice 50 reaches 100, so the result is 13, and
        // -1250 gives -13. For 1249 twice 49 is 98 and the result stays 12.
        const int64_t p = pow10i(-m_scale);
        int64_t q = v / p, r = v % p;
        if (2 * (r < 0 ? -r : r) >= p) q += v < 0 ? -1 : 1; // half away from zero
        return q;
    }
    switch (m_type) {
    case SQL_FLOAT:
    case SQL_DOUBLE: return qint64(std::llround(AsDouble()));
    case SQL_BOOLEAN: return *d ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: {
        const QString s = AsString().trimmed();
        bool ok = false;
        // Whole numbers are read directly; other text goes through Money and is rounded to no
        // decimals. Text that neither can read throws instead of passing for 0.
        qint64 v = s.toLongLong(&ok);
        if (ok) return v;
        auto m = Money::parse(s);
        if (m) return m->roundDecimals(0).integerPart();
        throw Error(QStringLiteral("'%1' n'est pas un nombre entier valide").arg(s));
    }
    default: return 0;
    }
}

Money Field::AsDecimal() const {
    if (IsNull()) return Money();
    const unsigned char* d = data();
    // The integer and its number of decimals go over as they are, without a detour through double,
    // which could not hold every decimal exactly.
    if (isInt(m_type)) return Money::fromScaled(intValue(d, m_type), -m_scale);
    switch (m_type) {
    case SQL_FLOAT:
    case SQL_DOUBLE: return Money::fromDouble(AsDouble());
    case SQL_BOOLEAN: return Money(*d ? 1 : 0);
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: {
        const QString s = AsString().trimmed();
        // Empty text counts as zero here, while other unreadable text throws.
        if (s.isEmpty()) return Money();
        auto m = Money::parse(s);
        if (!m) throw Error(QStringLiteral("'%1' n'est pas un nombre valide").arg(s));
        return *m;
    }
    default: return Money();
    }
}

double Field::AsDouble() const {
    if (IsNull()) return 0;
    const unsigned char* d = data();
    if (isInt(m_type)) return double(intValue(d, m_type)) / double(pow10i(-m_scale));
    switch (m_type) {
    case SQL_FLOAT: return double(load<float>(d));
    case SQL_DOUBLE: return load<double>(d);
    case SQL_BOOLEAN: return *d ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: {
        QString s = AsString().trimmed();
        // A decimal comma is accepted. Text that is no number gives 0 here, where AsInteger and
        // AsDecimal throw.
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        return s.toDouble();
    }
    default: return 0;
    }
}

QDate Field::AsDate() const {
    if (IsNull()) return QDate();
    const unsigned char* d = data();
    unsigned y = 0, m = 0, dd = 0;
    switch (m_type) {
    case SQL_TYPE_DATE:
        Connection::util()->decodeDate(load<ISC_DATE>(d), &y, &m, &dd);
        return QDate(int(y), int(m), int(dd));
    case SQL_TIMESTAMP: return AsDateTime().date();
    case SQL_TEXT:
    case SQL_VARYING: {
        const QString s = AsString().trimmed();
        QDate r = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
        // Only ten characters are given to the ISO reading, so an ISO date followed by a time
        // still yields its date. When neither form fits, the result is an invalid date.
        if (!r.isValid()) r = QDate::fromString(s.left(10), Qt::ISODate);
        return r;
    }
    default: return QDate();
    }
}

QTime Field::AsTime() const {
    if (IsNull()) return QTime();
    const unsigned char* d = data();
    unsigned h = 0, m = 0, s = 0, f = 0;
    switch (m_type) {
    case SQL_TYPE_TIME: Connection::util()->decodeTime(load<ISC_TIME>(d), &h, &m, &s, &f); break;
    case SQL_TIMESTAMP: return AsDateTime().time();
    case SQL_TEXT:
    case SQL_VARYING: return QTime::fromString(AsString().trimmed(), QStringLiteral("HH:mm:ss"));
    default: return QTime();
    }
    // The fraction comes in ten-thousandths of a second: 2500 becomes 250 ms, and anything finer
    // than a millisecond is dropped.
    return QTime(int(h), int(m), int(s), int(f / 10));
}

QDateTime Field::AsDateTime() const {
    if (IsNull()) return QDateTime();
    const unsigned char* d = data();
    switch (m_type) {
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts = load<ISC_TIMESTAMP>(d);
        unsigned y = 0, mo = 0, dd = 0, h = 0, mi = 0, s = 0, f = 0;
        Connection::util()->decodeDate(ts.timestamp_date, &y, &mo, &dd);
        Connection::util()->decodeTime(ts.timestamp_time, &h, &mi, &s, &f);
        return QDateTime(QDate(int(y), int(mo), int(dd)), QTime(int(h), int(mi), int(s), int(f / 10)));
    }
    // A date alone becomes midnight of that day.
    case SQL_TYPE_DATE: return QDateTime(AsDate(), QTime(0, 0));
    case SQL_TYPE_TIME: return QDateTime(QDate(1899, 12, 30), AsTime());
    case SQL_TEXT:
    case SQL_VARYING: {
        const QString s = AsString().trimmed();
        QDateTime r = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        // Text with only a date is read as midnight; text in neither form gives an invalid value,
        // which Param::AsDateTime would store as NULL.
        if (!r.isValid()) r = QDateTime(QDate::fromString(s, QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
        return r;
    }
    default: return QDateTime();
    }
}

bool Field::AsBoolean() const {
    if (IsNull()) return false;
    if (m_type == SQL_BOOLEAN) return *data() != 0;
    if (m_type == SQL_TEXT || m_type == SQL_VARYING) {
        // Case and surrounding spaces do not matter, and any text outside this list is false.
        const QString s = AsString().trimmed().toUpper();
        return s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("1") ||
            s == QLatin1String("O");
    }
    // Numbers pass through AsInteger's rounding first, so 0.4 counts as false and 0.5 as true.
    return AsInteger() != 0;
}

QVariant Field::AsVariant() const {
    // NULL becomes an invalid variant, which Param::AsVariant turns back into NULL, so a field can
    // be bound to another query this way.
    if (IsNull()) return QVariant();
    switch (m_type) {
    case SQL_SHORT:
    case SQL_LONG:
        // Scaled integers leave as Money to keep their decimals exact, and Param::AsVariant
        // recognises that type on the way back.
        if (m_scale < 0) return QVariant::fromValue(AsDecimal());
        return QVariant(int(AsInteger()));
    case SQL_INT64:
        if (m_scale < 0) return QVariant::fromValue(AsDecimal());
        return QVariant(qlonglong(AsInteger()));
    case SQL_FLOAT:
    case SQL_DOUBLE: return QVariant(AsDouble());
    case SQL_TYPE_DATE: return QVariant(AsDate());
    case SQL_TYPE_TIME: return QVariant(AsTime());
    case SQL_TIMESTAMP: return QVariant(AsDateTime());
    case SQL_BOOLEAN: return QVariant(AsBoolean());
    // Subtype 1 is the engine's text blob and is decoded; the others are handed over as raw bytes.
    case SQL_BLOB: return m_subType == 1 ? QVariant(AsString()) : QVariant(AsBlob());
    default: return QVariant(AsString());
    }
}

} // namespace fb
