/*
 * Inserts test rows with only the columns a test cares about, filling in the other mandatory ones
 * from the database's own system tables. The table helpers build a value map and end in the
 * internal insert, which reads the column kinds, composes the SQL, binds each value according to
 * its column and commits. SortedTexts goes the other way and turns a query's result into
 * comparable strings. The schema is read again at each insert, so a changed table needs no change
 * here.
 */
#include "support/Rows.h"

#include <QStringList>
#include <algorithm>
#include "fb/Query.h"
#include "platform/Money.h"

namespace rows {

namespace {

// How a column takes a value, from its field's type.
enum class Kind { Integer, Decimal, Float, Text, Date, Time, Timestamp, Other };

struct Column {
    Kind kind = Kind::Other;
    bool required = false; // NOT NULL without a default
};

// Firebird stores NUMERIC and DECIMAL as scaled integers, so a negative scale is what tells an
// amount from a whole number: with scale -2, a stored 12345 means 123.45.
Kind kindOf(int type, int scale) {
    switch (type) {
    case 7: // SMALLINT
    case 8: // INTEGER
    case 16: // BIGINT
        return scale < 0 ? Kind::Decimal : Kind::Integer;
    case 10: // FLOAT
    case 27: // DOUBLE PRECISION
        return Kind::Float;
    case 14: // CHAR
    case 37: // VARCHAR
        return Kind::Text;
    case 12: return Kind::Date;
    case 13: return Kind::Time;
    case 35: return Kind::Timestamp;
    default: return Kind::Other;
    }
}

QMap<QString, Column> columnsOf(fb::Connection& c, const QString& table) {
    QMap<QString, Column> cols;
    // The NOT NULL flag and the default may sit on the column or on its domain, so both places are
    // looked at. Computed columns are left out because they cannot be inserted into. TRIM removes
    // the padding of the system names, which would otherwise spoil the lookups by key.
    fb::Query q(
        c,
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SCALE, 0), "
                       "IIF(COALESCE(RF.RDB$NULL_FLAG, 0) = 1 OR COALESCE(F.RDB$NULL_FLAG, 0) = 1, 1, 0), "
                       "IIF(RF.RDB$DEFAULT_SOURCE IS NULL AND F.RDB$DEFAULT_SOURCE IS NULL, 0, 1) "
                       "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = :T AND F.RDB$COMPUTED_BLR IS NULL"));
    q.ParamByName(QStringLiteral("T")).AsString(table.toUpper());
    for (q.Open(); !q.Eof(); q.Next()) {
        Column col;
        col.kind = kindOf(int(q.FieldByIndex(1).AsInteger()), int(q.FieldByIndex(2).AsInteger()));
        col.required = q.FieldByIndex(3).AsInteger() == 1 && q.FieldByIndex(4).AsInteger() == 0;
        cols.insert(q.FieldByIndex(0).AsString(), col);
    }
    q.Close();
    return cols;
}

// These are pieces of SQL text placed straight in the VALUES list, not bound parameters, hence the
// quotes inside the text one. A single character fits even a CHAR(1) column.
QString neutral(Kind kind) {
    switch (kind) {
    case Kind::Date: return QStringLiteral("CURRENT_DATE");
    case Kind::Time: return QStringLiteral("CURRENT_TIME");
    case Kind::Timestamp: return QStringLiteral("CURRENT_TIMESTAMP");
    case Kind::Text: return QStringLiteral("'0'");
    default: return QStringLiteral("0");
    }
}

// The value's own type picks the branch first, and the column's kind then settles the conversion.
// A string for a decimal column goes straight to Money, without passing through a double.
void bind(fb::Param& p, const QVariant& v, Kind kind) {
    if (v.isNull()) {
        p.SetNull();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        if (kind == Kind::Decimal)
            p.AsDecimal(Money::fromString(v.toString()));
        else if (kind == Kind::Integer)
            p.AsInteger(v.toString().toLongLong());
        else if (kind == Kind::Float)
            p.AsDouble(v.toString().toDouble());
        else
            p.AsString(v.toString());
        return;
    case QMetaType::QDate: p.AsDate(v.toDate()); return;
    case QMetaType::QTime: p.AsTime(v.toTime()); return;
    case QMetaType::QDateTime: p.AsDateTime(v.toDateTime()); return;
    case QMetaType::Double:
    case QMetaType::Float:
        // A double meant for a column that is not floating point is rounded to four decimals
        // first: 1.0 / 3 is bound as 0.3333.
        if (kind == Kind::Float)
            p.AsDouble(v.toDouble());
        else
            p.AsDecimal(Money::fromString(QString::number(v.toDouble(), 'f', 4)));
        return;
    default:
        if (kind == Kind::Text)
            p.AsString(v.toString());
        else
            p.AsInteger(v.toLongLong());
    }
}

// For a table with a mandatory column A and a given value B, the statement becomes INSERT INTO T
// (A,B) VALUES (0,:B). Keys must be spelled as the system tables hold them, upper case for
// ordinary names, because the lookups are case-sensitive.
qint64 insert(fb::Connection& c, const QString& table, const Values& values, const QString& returning) {
    const QMap<QString, Column> cols = columnsOf(c, table);
    QStringList names, params;
    for (auto it = cols.begin(); it != cols.end(); ++it) {
        // A given column is skipped here, or it would be listed twice. An explicit null counts as
        // given and is bound as null, not replaced by the neutral value.
        if (!it->required || values.contains(it.key())) continue;
        names << it.key();
        params << neutral(it->kind);
    }
    for (auto it = values.begin(); it != values.end(); ++it) {
        names << it.key();
        params << QLatin1Char(':') + it.key();
    }
    // An empty column list is not valid SQL, so a row with nothing to set takes the DEFAULT VALUES
    // form.
    QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(table, names.join(QLatin1Char(',')), params.join(QLatin1Char(',')));
    if (!returning.isEmpty()) sql += QStringLiteral(" RETURNING ") + returning;
    fb::Query q(c, sql);
    for (auto it = values.begin(); it != values.end(); ++it)
        bind(q.ParamByName(it.key()), it.value(), cols.value(it.key()).kind);
    q.ExecSQL();
    // The returned value is read while the query is still open, before the close and the commit.
    const qint64 id = returning.isEmpty() ? 0 : q.FieldByIndex(0).AsInteger();
    q.Close();
    // Committed at once, so that other attachments can see the row.
    c.Commit();
    return id;
}

} // namespace

void Insert(fb::Connection& c, const QString& table, const Values& values) { insert(c, table, values, QString()); }

qint64 InsertReturning(fb::Connection& c, const QString& table, const Values& values, const QString& column) {
    return insert(c, table, values, column);
}

// The named arguments are written over the copy of the extra values, so they win when both give
// the same column. The helpers below follow the same rule.
void Article(fb::Connection& c, qint64 id, const QString& desig, const Values& more) {
    Values v = more;
    v[QStringLiteral("ID_ART")] = id;
    v[QStringLiteral("DESIG")] = desig;
    Insert(c, QStringLiteral("FART"), v);
}

void Client(fb::Connection& c, qint64 id, const QString& name, const Values& more) {
    Values v = more;
    v[QStringLiteral("ID_CLIENT")] = id;
    v[QStringLiteral("NOM")] = name;
    Insert(c, QStringLiteral("FCL"), v);
}

void Supplier(fb::Connection& c, qint64 id, const QString& name, const Values& more) {
    Values v = more;
    v[QStringLiteral("ID_FOUR")] = id;
    v[QStringLiteral("NOM")] = name;
    Insert(c, QStringLiteral("FFR"), v);
}

// The id is sent as 0 and read back through RETURNING, so the result is the id actually stored,
// whatever the database made of the 0.
int Depot(fb::Connection& c, const QString& name) {
    return int(InsertReturning(c, QStringLiteral("FDEPOT"),
                               {{QStringLiteral("ID_DEPOT"), 0}, {QStringLiteral("LIBELLE"), name}},
                               QStringLiteral("ID_DEPOT")));
}

void Header(fb::Connection& c, const QString& table, qint64 id, const QString& no, const QDate& date,
            const Values& more) {
    Values v = more;
    v[QStringLiteral("ID_FACT")] = id;
    v[QStringLiteral("NOFACT")] = no;
    v[QStringLiteral("DFACT")] = date;
    Insert(c, table, v);
}

void Ticket(fb::Connection& c, qint64 id, const QDate& date, const Values& more) {
    Values v = more;
    v[QStringLiteral("ID_FACT")] = id;
    // Without a valid date, DFACT is left to the extra values, then to the column's default, or to
    // today's date if it is mandatory without one.
    if (date.isValid()) v[QStringLiteral("DFACT")] = date;
    Insert(c, QStringLiteral("FENT_CS"), v);
}

void Line(fb::Connection& c, const QString& table, qint64 idFact, int num, qint64 art, const QVariant& qte,
          const QVariant& price, const Values& more) {
    Values v = more;
    v[QStringLiteral("ID_FACT")] = idFact;
    v[QStringLiteral("NUM")] = num;
    v[QStringLiteral("ID_ART")] = art;
    v[QStringLiteral("QTE")] = qte;
    // An invalid price leaves P_UNIT out altogether, whereas an invalid quantity is still sent, as
    // null.
    if (price.isValid()) v[QStringLiteral("P_UNIT")] = price;
    // AVOIR and CTL are only fallbacks, so unlike the arguments above they give way to the extra
    // values.
    if (!v.contains(QStringLiteral("AVOIR"))) v[QStringLiteral("AVOIR")] = 1;
    if (!v.contains(QStringLiteral("CTL"))) v[QStringLiteral("CTL")] = QStringLiteral("1");
    Insert(c, table, v);
}

void Serial(fb::Connection& c, qint64 idFact, int type, qint64 art, const QString& serial, const Values& more) {
    Values v = more;
    v[QStringLiteral("ID_FACT")] = idFact;
    v[QStringLiteral("TYPE_ID")] = type;
    v[QStringLiteral("ID_ART")] = art;
    v[QStringLiteral("NO_SERIE")] = serial;
    Insert(c, QStringLiteral("T_NO_SERIE"), v);
}

void Right(fb::Connection& c, int userId, const QString& object, int level, int tvLevel) {
    Insert(c, QStringLiteral("T_SECUR"),
           {{QStringLiteral("ID_USER"), userId},
            {QStringLiteral("OBJECT_NAME"), object},
            {QStringLiteral("TYPE_ACCES"), level},
            {QStringLiteral("TV_LEVEL"), tvLevel},
            {QStringLiteral("NB_CHILD"), 0},
            {QStringLiteral("OBJECT_TYPE"), 0}});
}

// Fields are joined with a bar and a null shows as <null>, so it differs from an empty text: 3 and
// null give "3|<null>". Sorting is done on the finished strings, which makes the result
// independent of the query's order but puts "10" before "9". Duplicate rows are kept.
QStringList SortedTexts(fb::Connection& c, const QString& sql) {
    QStringList out;
    fb::Query q(c, sql);
    for (q.Open(); !q.Eof(); q.Next()) {
        QStringList vals;
        for (int i = 0; i < q.FieldCount(); ++i)
            vals << (q.FieldByIndex(i).IsNull() ? QStringLiteral("<null>") : q.FieldByIndex(i).AsString());
        out << vals.join(QLatin1Char('|'));
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace rows
