#pragma once
// SQL statements with named parameters (:NAME) and the rows they return.
// A query created per use and freed at the end of the call is the normal way.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QDate>
#include <QTime>
#include <QDateTime>
#include <QByteArray>
#include <QHash>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>
#include "fb/Connection.h"
#include "fb/Error.h"
#include "platform/Money.h"

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace fb {

class Query;

class Param {
public:
    enum class Kind { Null, String, Integer, Decimal, Double, Date, Time, DateTime, Blob, Boolean };

    void AsString(const QString& v);
    void AsInteger(qint64 v);
    void AsDecimal(const Money& v);
    void AsDouble(double v);
    void AsDate(const QDate& v); // invalid date = NULL
    void AsTime(const QTime& v); // invalid time = NULL
    void AsDateTime(const QDateTime& v); // invalid = NULL
    void AsBlob(const QByteArray& v);
    void AsBoolean(bool v);
    void SetNull();
    void AsVariant(const QVariant& v); // null QVariant = NULL

    QString Name() const { return m_name; }
    Kind kind() const { return m_kind; }
    bool IsNull() const { return m_kind == Kind::Null; }

private:
    friend class Query;
    QString m_name;
    Kind m_kind = Kind::Null;
    QString m_str;
    QByteArray m_bytes;
    qint64 m_int = 0;
    double m_dbl = 0;
    QDate m_date;
    QTime m_time;
};

class Field {
public:
    QString Name() const { return m_name; }
    bool IsNull() const;
    QString AsString() const; // CHAR: trailing blanks trimmed; NULL = ""
    qint64 AsInteger() const; // NULL = 0
    Money AsDecimal() const; // exact; NULL = 0
    double AsDouble() const;
    QDate AsDate() const;
    QTime AsTime() const;
    QDateTime AsDateTime() const;
    QByteArray AsBlob() const; // BLOB content; text fields as UTF-8
    bool AsBoolean() const;
    QVariant AsVariant() const; // NUMERIC/DECIMAL as QVariant::fromValue(Money)

    // Engine type (SQL_*), scale (<= 0), sub type and character set id.
    unsigned sqlType() const { return m_type; }
    int scale() const { return m_scale; }
    int subType() const { return m_subType; }

private:
    friend class Query;
    const unsigned char* data() const;
    Query* m_q = nullptr;
    QString m_name;
    unsigned m_type = 0;
    int m_scale = 0;
    int m_subType = 0;
    unsigned m_charset = 0;
    unsigned m_length = 0;
    unsigned m_offset = 0;
    unsigned m_nullOffset = 0;
};

// A parameter's value for Query::Bind: text, a whole number, an amount
// (Money), a double, a date, a time, a date and time, a boolean, bytes (a
// BLOB), or nullptr for NULL; it is bound as Param::AsVariant binds it.
class BindValue {
public:
    BindValue(std::nullptr_t) {}
    BindValue(const Money& v) : m_value(QVariant::fromValue(v)) {}
    template <class T>
    requires(std::is_constructible_v<QVariant, T> && !std::is_same_v<std::decay_t<T>, Money> &&
             !std::is_same_v<std::decay_t<T>, std::nullptr_t>) BindValue(T&& v)
        : m_value(std::forward<T>(v)) {}
    const QVariant& value() const { return m_value; }

private:
    QVariant m_value;
};

// One named parameter and its value.
struct Binding {
    QString name;
    BindValue value;
};

class Query {
public:
    explicit Query(Connection& c, const QString& sql = QString());
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Named parameters :NAME (a name may repeat; "?" gives an unnamed one).
    // ":" inside string literals, quoted names and comments is left alone.
    void SetSQL(const QString& sql);
    QString SQL() const { return m_sql; }
    // Off: the text goes to the engine unchanged (PSQL bodies). CREATE, ALTER and
    // RECREATE statements are never scanned for parameters.
    void SetParamCheck(bool on);

    Param& ParamByName(const QString& name); // case-insensitive; fb::Error if unknown
    bool HasParam(const QString& name) const;
    int ParamCount() const { return int(m_params.size()); }
    Param& ParamByIndex(int i); // distinct parameters, in order of first use
    // Several parameters in one call, each as ParamByName(name).AsVariant:
    //   q.Bind({{"ID_USER", id}, {"PGM", pgm}, {"DATE_LOG_OFF", nullptr}});
    Query& Bind(std::initializer_list<Binding> values);

    void Open();
    bool Eof() const { return m_eof; }
    void Next();
    void Close();
    bool Active() const { return m_active; }
    // Rows affected; also runs EXECUTE PROCEDURE / ... RETURNING (the returned
    // values become the current row). A SELECT is opened.
    qint64 ExecSQL();
    void Prepare();

    int FieldCount() const;
    Field& FieldByIndex(int i);
    Field& FieldByName(const QString& name); // case-insensitive; fb::Error if unknown
    bool HasField(const QString& name) const;

    Connection& connection() const { return *m_conn; }

    // Converts ":NAME" to "?"; names receives one upper-cased entry per
    // placeholder (empty for a "?"). Exposed for tests.
    static QString parseParams(const QString& sql, QStringList& names);

private:
    friend class Field;
    void unprepare();
    void ensureConnection() const;
    void execute(bool wantCursor);
    // The input message of the values bound: m_inBuf under m_msgMeta, which
    // stays from one execute to the next while the values keep their types.
    void buildInput();
    struct InSlot;
    struct InValue;
    // The form a bound value takes in the message (its text encoded, its blob
    // written); the message built again for new forms; a value written into it.
    void shapeValue(const Param& p, InSlot& slot, InValue& value);
    void rebuildMessage(std::vector<InSlot>& wanted);
    void writeValue(const Param& p, const InSlot& slot, const InValue& value);
    void describeInput();
    void describeOutput();
    void fetch();
    void releaseCursor(bool quiet);

    Connection* m_conn;
    int m_hookId = 0;
    QString m_sql;
    QString m_engineSql;
    bool m_paramCheck = true;
    std::vector<std::unique_ptr<Param>> m_params;
    QHash<QString, int> m_paramIndex; // upper-cased name -> m_params index
    std::vector<int> m_positions; // placeholder -> m_params index

    Firebird::IStatement* m_stmt = nullptr;
    QByteArray m_stmtText; // the text m_stmt was prepared from
    unsigned m_stmtType = 0; // isc_info_sql_stmt_*
    Firebird::IMessageMetadata* m_inMeta = nullptr;
    Firebird::IMessageMetadata* m_outMeta = nullptr;
    Firebird::IResultSet* m_rs = nullptr;
    unsigned m_flags = 0; // the statement's (IStatement::FLAG_*)

    // What the statement declares of each placeholder, and the form each
    // takes in the input message: the type, length, scale, sub type and
    // character set given to the engine, and where its value and its null
    // flag stand. A text goes as VARYING of at least its declared length, so
    // that texts of a column keep one message whatever their lengths.
    struct InSlot {
        unsigned declaredType = 0, declaredLength = 0, declaredCharset = 0;
        int declaredSubType = 0;
        unsigned type = 0, length = 0, charset = 0;
        int scale = 0, subType = 0;
        unsigned offset = 0, nullOffset = 0;
        bool set = false; // a form was given to the message
        void giveVarying(const QByteArray& bytes, unsigned charset);
        void giveFixed(unsigned type, unsigned length, int scale = 0);
        bool operator==(const InSlot& o) const {
            return type == o.type && length == o.length && charset == o.charset && scale == o.scale &&
                subType == o.subType;
        }
    };
    std::vector<InSlot> m_inSlots;

    Firebird::IMessageMetadata* m_msgMeta = nullptr;
    std::vector<unsigned char> m_inBuf;
    std::vector<unsigned char> m_outBuf;
    std::vector<std::unique_ptr<Field>> m_fields;
    QHash<QString, int> m_fieldIndex;
    bool m_active = false;
    bool m_eof = true;
    bool m_hasRow = false;
};

} // namespace fb

Q_DECLARE_METATYPE(Money)
