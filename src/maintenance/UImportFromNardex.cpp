#include "maintenance/UImportFromNardex.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include "core/UConnect.h"
#include "core/USchemaUpgrade.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "documents/LineChecks.h"
#include "documents/PaymentRow.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "fb/RowBlocks.h"
#include "maintenance/ImportTotals.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "platform/ParadoxTable.h"
#include "platform/Win1252.h"
#include "platform/XlsSheet.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"
#include "platform/SafeFiles.h"
#include "masterdata/NewArticles.h"
#include "masterdata/PartyRules.h"

namespace migr {

namespace {

std::function<void(int)>& migrationStepHook() {
    static std::function<void(int)> hook;
    return hook;
}

// An old table read whole, its columns found by name.
struct OldTable {
    QString name;
    ParadoxTable t;
    int col(const QString& column) const { return t.fieldIndex(column); }
    static QVariant at(const QVariantList& row, int col) { return col < 0 ? QVariant() : row.value(col); }
};

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

OldTable readOld(const QString& folder, const QString& file, const QStringList& required) {
    OldTable o;
    o.name = file;
    const QString path = FindFileNoCase(folder, file);
    if (path.isEmpty())
        fail(QStringLiteral("La table %1 de l'ancienne version est introuvable dans le dossier %2.").arg(file, folder));
    QString error;
    if (!ReadParadoxTable(path, o.t, &error)) {
        // The reader's own text (pxlib's, in English) is for the log.
        qWarning().noquote() << "Table de l'ancienne version illisible :" << path << ":" << error;
        fail(QStringLiteral("La table %1 de l'ancienne version est illisible : le fichier est endommagé ou d'un "
                            "format inconnu.")
                 .arg(file));
    }
    for (const QString& c : required)
        if (o.col(c) < 0)
            fail(QStringLiteral("La colonne %1 manque dans la table %2 de l'ancienne version.").arg(c, file));
    return o;
}

QString textOf(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == double(qint64(d))) return QString::number(qint64(d));
        return QString::number(d, 'f', 4);
    }
    if (v.typeId() == QMetaType::QDate) return FormatDate(v.toDate());
    return v.toString();
}

// A code of the old edition: its number, or -1 when it is not one.
qint64 codeOf(const QVariant& v) {
    const QString t = textOf(v).trimmed();
    if (t.isEmpty() || !IsNumber(t)) return -1;
    const std::optional<Money> m = Money::parse(t);
    return m ? m->integerPart() : -1;
}

Money moneyOf(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return Money();
    switch (v.typeId()) {
    case QMetaType::Double: return Money::fromDouble(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong: return Money(qint64(v.toLongLong()));
    default: return Money::fromString(v.toString().trimmed());
    }
}

bool boolOf(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    const QString t = textOf(v).trimmed().toUpper();
    return t == QLatin1String("T") || t == QLatin1String("TRUE") || t == QLatin1String("1") ||
        t == QLatin1String("O") || t == QLatin1String("OUI");
}

QTime timeOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QTime) return v.toTime();
    const QString t = textOf(v).trimmed();
    QTime time = QTime::fromString(t, QStringLiteral("hh:mm:ss"));
    if (!time.isValid()) time = QTime::fromString(t, QStringLiteral("hh:mm"));
    return time;
}

// The lines of a table grouped by their document's number (trimmed), each
// group in the table's order.
QHash<QString, std::vector<const QVariantList*>> byNumber(const OldTable& lines) {
    QHash<QString, std::vector<const QVariantList*>> groups;
    const int no = lines.col(QStringLiteral("NOFACT"));
    for (const QVariantList& row : lines.t.rows) groups[textOf(OldTable::at(row, no)).trimmed()].push_back(&row);
    return groups;
}

// A statement with its parameters bound by name from a map (column -> value).
void insertRow(fb::Connection& c, std::unique_ptr<fb::Query>& q, const QString& table, const QVariantMap& values) {
    if (!q) {
        QStringList cols, params;
        for (auto it = values.begin(); it != values.end(); ++it) {
            cols << it.key();
            params << QLatin1Char(':') + it.key();
        }
        q = std::make_unique<fb::Query>(c,
                                        QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                                            cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                            params.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    for (auto it = values.begin(); it != values.end(); ++it) q->ParamByName(it.key()).AsVariant(it.value());
    q->ExecSQL();
}

QVariant m(Money v) { return QVariant::fromValue(v); }

// Rows of one table given as maps (column -> value), inserted many at a time
// in the caller's transaction, in the order they were added. The columns are
// those of the first row; a row of other columns runs the rows gathered and
// starts a statement of its own.
class MapRows {
public:
    MapRows(fb::Connection& c, QString table) : m_c(c), m_table(std::move(table)) {}
    void add(const QVariantMap& values) {
        if (!m_blocks || !sameColumns(values)) {
            flush();
            m_names = values.keys();
            m_columns.clear();
            QStringList params;
            for (const QString& n : m_names) {
                m_columns.push_back({n.toLatin1(), "TYPE OF COLUMN " + m_table.toLatin1() + '.' + n.toLatin1()});
                params << QLatin1Char(':') + n;
            }
            std::vector<fb::RowBlocks::Value> decl;
            for (const auto& [name, type] : m_columns) decl.push_back({name.constData(), type.constData()});
            m_blocks = std::make_unique<fb::RowBlocks>(
                m_c,
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                    .arg(m_table, m_names.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                decl);
        }
        QVariantList row;
        for (auto it = values.begin(); it != values.end(); ++it) row << it.value();
        m_blocks->add(row);
    }
    void flush() {
        if (m_blocks) m_blocks->flush();
    }

private:
    bool sameColumns(const QVariantMap& values) const {
        if (values.size() != m_names.size()) return false;
        int i = 0;
        for (auto it = values.keyBegin(); it != values.keyEnd(); ++it, ++i)
            if (*it != m_names[i]) return false;
        return true;
    }
    fb::Connection& m_c;
    QString m_table;
    QStringList m_names;
    std::vector<std::pair<QByteArray, QByteArray>> m_columns;
    std::unique_ptr<fb::RowBlocks> m_blocks;
};

// The formats the old values are read with: those of the fields where they
// are typed, bounded by the columns they go into (four decimals: the old
// edition kept floating numbers).
NumericFormat oldFormat(const char* column, bool negative, int integerDigits, Money limit) {
    NumericFormat f;
    f.decimals = 4;
    f.negative = negative;
    f.integerDigits = integerDigits;
    f.limit = limit;
    f.caption = QString::fromLatin1(column);
    return f;
}

// One row of an old table, its values by column name. The values read for
// the new tables are checked as typing them would be: a value out of its
// range stops the migration before anything is written, naming the table,
// the row and the column.
struct OldRow {
    const OldTable& table;
    const QVariantList& row;
    QVariant operator()(const char* column) const { return OldTable::at(row, table.col(QLatin1String(column))); }

    // The row's place in its table, from 1.
    qint64 place() const { return qint64(&row - table.t.rows.data()) + 1; }
    [[noreturn]] void refuse(const QString& why) const {
        fail(QStringLiteral("Table %1 de l'ancienne version, ligne %2, colonne %3")
                 .arg(table.name)
                 .arg(place())
                 .arg(why));
    }
    Money number(const char* column, const NumericFormat& f) const {
        Money v;
        try {
            v = moneyOf((*this)(column));
        } catch (const std::overflow_error&) {
            refuse(
                QStringLiteral("%1 : la valeur ne peut dépasser %2 !").arg(f.caption, LimitText(f.limit, f.decimals)));
        }
        const TypedNumber t = ReadTypedNumber(v.toString(), f);
        if (t.refused()) refuse(t.refusal);
        return v;
    }
    // Amounts may be negative (credit notes); quantities too; prices and rates not.
    Money amount(const char* column) const { return number(column, oldFormat(column, true, 13, kLimitDec15_2)); }
    Money quantity(const char* column) const { return number(column, oldFormat(column, true, 11, kLimitDec15_4)); }
    Money price(const char* column) const { return number(column, oldFormat(column, false, 13, kLimitDec15_2)); }
    Money rate(const char* column) const { return number(column, oldFormat(column, false, 3, Money(100))); }
    // A code naming a row (-1 when it is not a number), within the range of its column.
    qint64 code(const char* column, qint64 most = 32767) const {
        const qint64 v = codeOf((*this)(column));
        if (v < -1 || v > most)
            refuse(QStringLiteral("%1 : %2 est hors des valeurs permises (0 à %3) !")
                       .arg(QString::fromLatin1(column))
                       .arg(v)
                       .arg(most));
        return v;
    }
    // A date, or none; a date outside the years the program accepts is refused.
    QVariant date(const char* column) const {
        const QDate d = (*this)(column).toDate();
        if (!d.isValid()) return QVariant();
        if (!IsAcceptedYear(d.year()))
            refuse(QStringLiteral("%1 : la date %2 est hors des années permises (%3 à %4) !")
                       .arg(QString::fromLatin1(column), FormatDate(d))
                       .arg(FirstAcceptedYear)
                       .arg(LastAcceptedYear()));
        return d;
    }
    // A payment mode: "Espèce" .. "Versement", or -1 when the old value is none.
    qint64 paymentMode(const char* column) const {
        const qint64 v = codeOf((*this)(column));
        if (v < -1 || v > 4)
            refuse(QStringLiteral("%1 : %2 n'est pas un mode de paiement (0 à 4) !")
                       .arg(QString::fromLatin1(column))
                       .arg(v));
        return v;
    }
};
constexpr qint64 kArticleIdMost = 2147483647; // FART.ID_ART is an INTEGER

// A kind of old document carried by the migration: its header and line
// tables, where they go, and the values proper to the kind. The loop fills
// what every kind shares (ids, dates, article, price, VAT); `head` adds the
// rest of the header and gives the sign of its quantities and amounts,
// `line` the rest of a line (given its place in the document, from 1).
struct DocumentStep {
    const char* title;
    const OldTable& heads;
    const OldTable& lines;
    const char* generator;
    const char* headTable;
    const char* lineTable;
    bool sortByNumber; // the headers in the order of their old numbers
    bool withTime; // the header carries the time of the migration
    std::function<Money(const OldRow&, qint64 id, const QString& oldNo, QVariantMap&)> head;
    std::function<void(const OldRow&, int place, Money sign, QVariantMap&)> line;
};

// A payment table of the earlier edition and the table it goes into.
struct PaymentStep {
    const char* title;
    const OldTable& table;
    const char* target;
    const char* generator;
    const char* key;
    const char* party;
    const char* oldParty;
    const char* date;
    const char* time;
    bool cheque; // the old CHQ flag is carried (customers) or 0 (suppliers)
    int digits; // the digits kept after the letter of the old id
};

// `count` ids of a generator drawn in one call: the first of them. The
// generator ends where drawing them one by one would have left it.
qint64 drawIds(fb::Connection& c, const char* generator, qint64 count) {
    if (count <= 0) return 0;
    fb::Query q(c, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(QLatin1String(generator)).arg(count));
    q.Open();
    return q.FieldByIndex(0).AsInteger() - count + 1;
}

// ------------------------------------------------- old codes and the dossier's ids

// What an old code names: a customer, a supplier or an article. The earlier
// edition's codes are not the dossier's ids: each old code is given the id of
// the row it matches in the dossier (or of the row made for it) once, that
// pair is kept in T_MIGR_CODE, and every migrated row that names the old code
// takes that id, whichever step or tool writes it and however often it runs.
enum class CodeKind { Customer, Supplier, Article };

struct KindInfo {
    const char* key; // T_MIGR_CODE.KIND
    const char* table; // the dossier's table
    const char* id; // its id column
    const char* name; // its name column
    const char* oldTable; // the earlier edition's table
    const char* words; // "le client"
    const char* plural; // "Les clients"
};

const KindInfo& info(CodeKind k) {
    static const KindInfo kinds[] = {
        {"C", "FCL", "ID_CLIENT", "NOM", "FCL.DB", "le client", "Les clients"},
        {"F", "FFR", "ID_FOUR", "NOM", "FOUR.DB", "le fournisseur", "Les fournisseurs"},
        {"A", "FART", "ID_ART", "DESIG", "FART.DB", "l'article", "Les articles"},
    };
    return kinds[int(k)];
}

QString upperFirst(const QString& s) { return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1); }

// An old customer, supplier or article: its code, its name (trimmed, cut to
// what the dossier's column keeps), its row.
struct OldEntry {
    qint64 code = -1;
    QString name;
    const QVariantList* row = nullptr;
};

// The entries of an old table whose code is a number, in the table's order;
// a code given twice counts once (its first row).
std::vector<OldEntry> oldEntries(const OldTable& t, const char* codeColumn, const char* nameColumn, int nameLength,
                                 qint64 most) {
    std::vector<OldEntry> out;
    QSet<qint64> seen;
    for (const QVariantList& row : t.t.rows) {
        const OldRow r{t, row};
        const qint64 code = r.code(codeColumn, most);
        if (code < 0 || seen.contains(code)) continue;
        seen.insert(code);
        out.push_back({code, textOf(r(nameColumn)).left(nameLength).trimmed(), &row});
    }
    return out;
}

// A code as the dossier's articles keep it in REF or CODE_B: its digits
// without leading zeros; empty when the text is not all digits.
QString codeKey(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || !std::all_of(t.begin(), t.end(), [](QChar ch) { return ch.isDigit(); })) return QString();
    int i = 0;
    while (i < t.size() - 1 && t[i] == QLatin1Char('0')) ++i;
    return t.mid(i);
}

// Two names of one article, as a user would tell them apart.
bool sameName(const QString& a, const QString& b) {
    return a.simplified().compare(b.simplified(), Qt::CaseInsensitive) == 0;
}

// The dossier's side of one kind: its rows by name, and (articles) by the
// code their reference or barcode holds.
struct DossierRows {
    QHash<QString, QList<qint64>> byName;
    QHash<QString, QList<qint64>> byCode;
    QHash<qint64, QString> names;
    void add(qint64 id, const QString& name, const QStringList& codes = {}) {
        names.insert(id, name);
        byName[name].append(id);
        for (const QString& c : codes) {
            const QString k = codeKey(c);
            if (!k.isEmpty() && !byCode[k].contains(id)) byCode[k].append(id);
        }
    }
};

DossierRows dossierRows(fb::Connection& c, CodeKind k) {
    const KindInfo& i = info(k);
    DossierRows rows;
    const bool article = k == CodeKind::Article;
    fb::Query q(c,
                QStringLiteral("SELECT %1, %2%3 FROM %4 ORDER BY %1")
                    .arg(QLatin1String(i.id), QLatin1String(i.name),
                         article ? QStringLiteral(", REF, CODE_B") : QString(), QLatin1String(i.table)));
    for (q.Open(); !q.Eof(); q.Next()) {
        QStringList codes;
        if (article) codes << q.FieldByIndex(2).AsString() << q.FieldByIndex(3).AsString();
        rows.add(q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsString().trimmed(), codes);
    }
    return rows;
}

// The pairs T_MIGR_CODE keeps for a kind whose row is still in the dossier.
QHash<qint64, qint64> recordedCodes(fb::Connection& c, CodeKind k) {
    const KindInfo& i = info(k);
    fb::Query q(c,
                QStringLiteral("SELECT M.OLD_CODE, M.NEW_ID FROM T_MIGR_CODE M WHERE M.KIND=:K AND EXISTS "
                               "(SELECT 1 FROM %1 X WHERE X.%2=M.NEW_ID)")
                    .arg(QLatin1String(i.table), QLatin1String(i.id)));
    q.ParamByName(QStringLiteral("K")).AsString(QLatin1String(i.key));
    QHash<qint64, qint64> out;
    for (q.Open(); !q.Eof(); q.Next()) out.insert(q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsInteger());
    return out;
}

QString idList(const QList<qint64>& ids) {
    QStringList t;
    for (const qint64 id : ids) t << QString::number(id);
    return t.join(QStringLiteral(", "));
}

// The old codes of one kind and the ids they book to.
struct CodeMap {
    CodeKind kind = CodeKind::Customer;
    QHash<qint64, qint64> ids;
    // The old entries the dossier does not hold yet (a tool that does not
    // create them), and what gives them their ids.
    QHash<qint64, OldEntry> missing;
    QString firstRun;
};

// Matches every old entry to the dossier: the code kept by an earlier run
// first; then, for an article, the code its reference or barcode holds (an
// article found by its code under another name is refused, naming both); then the
// name, exactly as written (trimmed). What matches nothing is made by
// `create` (its new id back) or, without it, listed as missing. A name that
// several rows of the dossier hold, or that several old codes share, is
// refused, naming them: nothing of either is booked to a row it may not be.
// Every pair is kept in T_MIGR_CODE.
CodeMap mapCodes(fb::Connection& c, CodeKind k, const std::vector<OldEntry>& old,
                 const std::function<qint64(const OldEntry&)>& create, const QString& firstRun = QString()) {
    const KindInfo& i = info(k);
    const QString words = QString::fromUtf8(i.words);
    CodeMap map;
    map.kind = k;
    map.firstRun = firstRun;
    const QHash<qint64, qint64> recorded = recordedCodes(c, k);
    DossierRows rows = dossierRows(c, k);
    QHash<QString, QList<qint64>> oldByName;
    for (const OldEntry& e : old)
        if (!e.name.isEmpty()) oldByName[e.name].append(e.code);
    fb::RowBlocks keep(c,
                       QStringLiteral("UPDATE OR INSERT INTO T_MIGR_CODE (KIND, OLD_CODE, NEW_ID) "
                                      "VALUES (:K, :C, :I) MATCHING (KIND, OLD_CODE);"),
                       {{"K", "TYPE OF COLUMN T_MIGR_CODE.KIND"},
                        {"C", "TYPE OF COLUMN T_MIGR_CODE.OLD_CODE"},
                        {"I", "TYPE OF COLUMN T_MIGR_CODE.NEW_ID"}});
    for (const OldEntry& e : old) {
        qint64 id = recorded.value(e.code, -1);
        if (k == CodeKind::Article) {
            const QList<qint64> byCode = id >= 0 ? QList<qint64>{id} : rows.byCode.value(QString::number(e.code));
            if (byCode.size() > 1)
                fail(QStringLiteral("Le code %1 de l'ancienne version est celui de plusieurs articles du dossier "
                                    "(N° %2) : rien ne peut lui être rattaché.")
                         .arg(e.code)
                         .arg(idList(byCode)));
            if (byCode.size() == 1) {
                id = byCode.first();
                if (!e.name.isEmpty() && !sameName(rows.names.value(id), e.name))
                    fail(QStringLiteral("L'article de code %1 de l'ancienne version (« %2 ») est déjà dans le "
                                        "dossier sous un autre nom : « %3 » (N° %4).")
                             .arg(e.code)
                             .arg(e.name, rows.names.value(id))
                             .arg(id));
            }
        }
        if (id < 0 && !e.name.isEmpty()) {
            const QList<qint64> byName = rows.byName.value(e.name);
            if (!byName.isEmpty()) {
                const QList<qint64> codes = oldByName.value(e.name);
                if (codes.size() > 1)
                    fail(QStringLiteral("%1 de codes %2 de l'ancienne version portent le même nom « %3 » : un seul "
                                        "du dossier ne peut les recevoir tous.")
                             .arg(QString::fromUtf8(i.plural), idList(codes), e.name));
                if (byName.size() > 1)
                    fail(QStringLiteral("%1 « %2 » (code %3 de l'ancienne version) porte le nom de plusieurs lignes "
                                        "du dossier (N° %4) : rien ne peut lui être rattaché.")
                             .arg(upperFirst(words), e.name)
                             .arg(e.code)
                             .arg(idList(byName)));
                id = byName.first();
            }
        }
        if (id < 0) {
            if (!create) {
                map.missing.insert(e.code, e);
                continue;
            }
            if (e.name.isEmpty())
                fail(QStringLiteral("%1 de code %2 de l'ancienne version n'a pas de nom : il ne peut être ni "
                                    "retrouvé ni créé.")
                         .arg(upperFirst(words))
                         .arg(e.code));
            id = create(e);
            rows.add(id, e.name);
        }
        map.ids.insert(e.code, id);
        keep.add({QString::fromLatin1(i.key), e.code, id});
    }
    keep.flush();
    return map;
}

// The id an old code books to. A code the migration has not given an id yet
// stops a tool that needs it, naming the code and what gives it its id; a
// code the old table does not hold stops it too (`where` names the row).
qint64 idOf(const CodeMap& map, qint64 code, const std::function<void(const QString&)>& refuse) {
    const auto it = map.ids.constFind(code);
    if (it != map.ids.constEnd()) return *it;
    const KindInfo& i = info(map.kind);
    const auto m = map.missing.constFind(code);
    if (m != map.missing.constEnd()) {
        const QString name = m->name.isEmpty() ? QString() : QStringLiteral(" « %1 »").arg(m->name);
        fail(QStringLiteral("%1%2 (code %3 de l'ancienne version) n'est pas encore dans le dossier : %4")
                 .arg(upperFirst(QString::fromUtf8(i.words)), name)
                 .arg(code)
                 .arg(map.firstRun));
    }
    refuse(QStringLiteral("%1 de code %2 n'est pas dans la table %3 de l'ancienne version !")
               .arg(QString::fromUtf8(i.words))
               .arg(code)
               .arg(QString::fromLatin1(i.oldTable)));
    return -1;
}

const QString kRunMigrationFirst = QStringLiteral("lancez d'abord la migration (OK).");
const QString kRunSuppliersFirst = QStringLiteral("lancez d'abord la migration (OK) ou « Fournisseurs ».");
const QString kRunArticlesFirst = QStringLiteral("lancez d'abord la migration (OK) ou « Apply ».");

// The id an old code of a row books to: -1 when the old value is not a code
// (as the earlier edition's documents without a party).
qint64 mappedId(const OldRow& r, const char* column, const CodeMap& map) {
    const qint64 code = r.code(column, map.kind == CodeKind::Article ? qint64(2147483647) : qint64(32767));
    if (code < 0) return -1;
    return idOf(map, code,
                [&](const QString& why) { r.refuse(QString::fromLatin1(column) + QStringLiteral(" : ") + why); });
}

// The depot migrated stock goes to: the one the counter sells from (the only
// depot, else the default depot), -1 when the dossier has none. Depots exist
// and none is the default one: refused, the migrated stock would be in none.
qint64 migrationDepot(fb::Connection& c) {
    fb::Query q(c,
                QStringLiteral("SELECT (SELECT ID_DEPOT FROM V_COUNTER_DEPOT), (SELECT COUNT(*) FROM FDEPOT) FROM "
                               "RDB$DATABASE"));
    q.Open();
    const qint64 depot = q.FieldByIndex(0).IsNull() ? -1 : q.FieldByIndex(0).AsInteger();
    const qint64 depots = q.FieldByIndex(1).AsInteger();
    q.Close();
    if (depot < 0 && depots > 0)
        fail(
            QStringLiteral("Plusieurs dépôts existent et aucun n'est le dépôt par défaut : le stock de l'ancienne "
                           "version ne sait pas dans quel dépôt entrer.\rChoisissez le dépôt par défaut (« Dépôt » "
                           "de l'onglet « Facturation » des Paramètres), puis recommencez."));
    return depot;
}

// A customer made for an old one: its name, the rest as a new customer's.
qint64 createCustomer(TDM& dm, const QString& name, const QDate& today, const QString& user) {
    const qint64 id = dm.GenId(QStringLiteral("GEN_ID_CLIENT"));
    NewPartyWriter(dm.NARDEX, PartySide::Customer, user).Write(id, name, today);
    return id;
}

// FFR.NOM holds 60 characters, FCL.NOM is compared on its first 100.
constexpr int kSupplierNameLength = 60, kCustomerNameLength = 100;

// A supplier's columns from a row of the old FOUR table.
QVariantMap supplierValues(const OldTable& four, const QVariantList& r) {
    auto v = [&](const char* col) { return textOf(OldTable::at(r, four.col(QLatin1String(col)))); };
    const QString wilaya = v("WIL_FR");
    return {{QStringLiteral("NOM"), v("NOM_FR").left(kSupplierNameLength).trimmed()},
            {QStringLiteral("CONTACT"), v("CONTACT").left(30)},
            {QStringLiteral("ADR"), v("ADR_FR").left(60)},
            {QStringLiteral("VILLE"), v("VILLE").left(20)},
            {QStringLiteral("ID_WIL"),
             wilaya == QLatin1String("ALGER")            ? 16
                 : wilaya == QLatin1String("TIZI OUZOU") ? 15
                                                         : -1},
            {QStringLiteral("TEL"), v("TPH_FR").left(30)},
            {QStringLiteral("FAX"), v("FAX_FR").left(30)},
            {QStringLiteral("MF"), v("MFI_FR").left(20)},
            {QStringLiteral("RC"), v("NRC_FR").left(20)}};
}

// A supplier made for an old one (or for a row of the old FOUR table).
qint64 createSupplier(TDM& dm, const QVariantMap& values, const QDate& today, const QString& user) {
    const qint64 id = dm.GenId(QStringLiteral("GEN_ID_FOUR"));
    NewPartyWriter(dm.NARDEX, PartySide::Supplier, user)
        .Write(id, values.value(QStringLiteral("NOM")).toString(), today, values);
    return id;
}

// What the migration needs of an article it makes: its code, name, VAT and prices.
struct NewArticle {
    qint64 code = -1;
    QString desig, ref, codeB, unit;
    qint64 family = -1;
    Money tva = Money(17), pHa, pVente, pv1, pv2;
};

qint64 createArticle(TDM& dm, const NewArticle& a, const QDate& today, const QString& user) {
    const qint64 id = dm.GenId(QStringLiteral("GEN_ID_ART"));
    NewArticleWriter(dm.NARDEX, user)
        .Write(id, today,
               {{QStringLiteral("CODE_B"), a.codeB},
                {QStringLiteral("DESIG"), a.desig},
                {QStringLiteral("ID_FAM"), a.family},
                {QStringLiteral("REF"), a.ref},
                {QStringLiteral("UM"), a.unit},
                {QStringLiteral("P_HA"), m(a.pHa)},
                {QStringLiteral("P_VENTE"), m(a.pVente)},
                {QStringLiteral("TVA"), m(a.tva)},
                {QStringLiteral("PV1"), m(a.pv1)},
                {QStringLiteral("PV2"), m(a.pv2)}});
    return id;
}

// The old edition's own tables of the dossier folder: customers, suppliers
// and articles, each read whole before anything is written.
struct OldDossier {
    OldTable fcl, four, fart;
};

OldDossier readOldDossier(const QString& dossierFolder) {
    return OldDossier{
        readOld(dossierFolder, QStringLiteral("FCL.DB"), {QStringLiteral("CODE"), QStringLiteral("NOM")}),
        readOld(dossierFolder, QStringLiteral("FOUR.DB"),
                {QStringLiteral("CODE"), QStringLiteral("NOM_FR"), QStringLiteral("CONTACT"), QStringLiteral("ADR_FR"),
                 QStringLiteral("VILLE"), QStringLiteral("WIL_FR"), QStringLiteral("TPH_FR"), QStringLiteral("FAX_FR"),
                 QStringLiteral("MFI_FR"), QStringLiteral("NRC_FR")}),
        readOld(dossierFolder, QStringLiteral("FART.DB"), {QStringLiteral("CODE"), QStringLiteral("DESIG")}),
    };
}

constexpr int kArticleNameLength = 200; // FART.DESIG

std::vector<OldEntry> oldCustomers(const OldTable& fcl) {
    return oldEntries(fcl, "CODE", "NOM", kCustomerNameLength, 32767);
}
std::vector<OldEntry> oldSuppliers(const OldTable& four) {
    return oldEntries(four, "CODE", "NOM_FR", kSupplierNameLength, 32767);
}
std::vector<OldEntry> oldArticles(const OldTable& fart) {
    return oldEntries(fart, "CODE", "DESIG", kArticleNameLength, 2147483647);
}

// An old article as the migration makes it: its name, its code as
// reference (and barcode), its VAT and prices as the old catalogue gives
// them (a column it lacks: the new article's default).
NewArticle newArticleOf(const OldTable& fart, const OldEntry& e) {
    const OldRow r{fart, *e.row};
    NewArticle a;
    a.code = e.code;
    a.desig = e.name;
    a.ref = QString::number(e.code);
    a.codeB = a.ref;
    if (fart.col(QStringLiteral("TVA")) >= 0) a.tva = r.rate("TVA");
    if (fart.col(QStringLiteral("P_HA")) >= 0) a.pHa = r.price("P_HA");
    if (fart.col(QStringLiteral("P_VENTE")) >= 0) a.pVente = r.price("P_VENTE");
    if (fart.col(QStringLiteral("UM")) >= 0) a.unit = textOf(r("UM")).trimmed().left(20);
    return a;
}

// The three maps of a migration, every old code given its id (made where the
// dossier has none).
struct IdMaps {
    CodeMap customers, suppliers, articles;
};

IdMaps mapAll(TDM& dm, const OldDossier& od, const QDate& today, const QString& user) {
    fb::Connection& c = dm.NARDEX;
    IdMaps maps;
    maps.customers = mapCodes(c, CodeKind::Customer, oldCustomers(od.fcl),
                              [&](const OldEntry& e) { return createCustomer(dm, e.name, today, user); });
    maps.suppliers = mapCodes(c, CodeKind::Supplier, oldSuppliers(od.four), [&](const OldEntry& e) {
        return createSupplier(dm, supplierValues(od.four, *e.row), today, user);
    });
    maps.articles = mapCodes(c, CodeKind::Article, oldArticles(od.fart), [&](const OldEntry& e) {
        return createArticle(dm, newArticleOf(od.fart, e), today, user);
    });
    return maps;
}

// How a tool writes the opening stock of an article that has one already.
enum class Written { Replace, Keep };

// The opening stock of the rows of an old table whose code is a number, each
// article in the migration's depot; the count of rows written, and in *kept
// the articles left as they were. However many of the tools that write it
// run, in whatever order, an article's opening stock is written once: the
// year's own opening stock (SI) takes the place of what the article held in
// that depot; the old articles' stock ("Sld Art", `Written::Keep`) is
// written only for articles that have none yet.
int insertOpeningStock(fb::Connection& c, const OldTable& si, const CodeMap& articles, qint64 depot,
                       const char* quantityColumn = "SI", const char* priceColumn = nullptr,
                       const QDate& date = QDate(), Written written = Written::Replace, int* kept = nullptr) {
    MapRows rows(c, QStringLiteral("T_STK_INIT"));
    fb::Query clear(c, QStringLiteral("DELETE FROM T_STK_INIT WHERE ID_ART=:A AND ID_DEPOT=:D"));
    fb::Query has(c, QStringLiteral("SELECT FIRST 1 1 FROM T_STK_INIT WHERE ID_ART=:A"));
    int n = 0;
    QSet<qint64> cleared, left;
    for (const QVariantList& row : si.t.rows) {
        const OldRow r{si, row};
        const qint64 art = mappedId(r, "CODE", articles);
        if (art < 0 || left.contains(art)) continue;
        if (written == Written::Keep && !cleared.contains(art)) {
            has.ParamByName(QStringLiteral("A")).AsInteger(art);
            has.Open();
            const bool already = !has.Eof();
            has.Close();
            if (already) {
                left.insert(art);
                continue;
            }
        }
        if (!cleared.contains(art)) {
            clear.ParamByName(QStringLiteral("A")).AsInteger(art);
            clear.ParamByName(QStringLiteral("D")).AsInteger(depot);
            clear.ExecSQL();
            cleared.insert(art);
        }
        rows.add({{QStringLiteral("ID_ART"), art},
                  {QStringLiteral("DATE_SLD"), date.isValid() ? QVariant(date) : QVariant()},
                  {QStringLiteral("QTE"), m(r.quantity(quantityColumn))},
                  {QStringLiteral("P_UNIT"), m(priceColumn ? r.price(priceColumn) : Money())},
                  {QStringLiteral("ID_DEPOT"), depot}});
        ++n;
    }
    rows.flush();
    if (kept) *kept = int(left.size());
    return n;
}

// The tables of an old year, each read whole: every table and column is
// checked before anything is written.
struct OldYear {
    OldTable fent, fdet, hfact, hfdet, fentp, fdetp, fentbl, fdetbl, si, vcr, vfr;
};

OldYear readOldYear(const QString& yearFolder) {
    const QString nf = QStringLiteral("NOFACT");
    return OldYear{
        readOld(yearFolder, QStringLiteral("FENT.DB"),
                {nf, "DFACT", "CLIENT", "MP", "BNQ", "CHQ", "AVOIR", "MTHT", "MTTVA", "MTREMISE", "MTTMB"}),
        readOld(yearFolder, QStringLiteral("FDET.DB"), {nf, "NO", "CODE", "DESIG", "QTE", "P_UNIT", "TVA"}),
        readOld(yearFolder, QStringLiteral("HFACT.DB"),
                {nf, "DFACT", "FOUR", "NOFACTFOUR", "DFACTFOUR", "MP", "BNQ", "CHQ", "REMISE", "AVOIR", "MTHT", "MTTVA",
                 "MTREMISE", "MTTMB"}),
        readOld(yearFolder, QStringLiteral("HFDETAIL.DB"), {nf, "CODE", "QTE", "P_UNIT", "TVA", "CTL"}),
        readOld(yearFolder, QStringLiteral("FENTP.DB"),
                {nf, "DFACT", "CLIENT", "MP", "REMISE", "MTHT", "MTTVA", "MTREMISE", "MTTMB"}),
        readOld(yearFolder, QStringLiteral("FDETP.DB"), {nf, "NO", "CODE", "DESIG", "QTE", "P_UNIT", "TVA", "CTL"}),
        readOld(yearFolder, QStringLiteral("FENTBL.DB"), {nf, "DFACT", "CLIENT", "MTHT", "MTTVA", "NB"}),
        readOld(yearFolder, QStringLiteral("FDETBL.DB"), {nf, "CODE", "DESIG", "QTE", "P_UNIT", "TVA", "CTL"}),
        readOld(yearFolder, QStringLiteral("SI.DB"), {"CODE", "SI"}),
        readOld(yearFolder, QStringLiteral("VCR.DB"), {"CD_CLIENT", "LIBELLE", "ID", "VDATE", "CHQ", "MONTANT"}),
        readOld(yearFolder, QStringLiteral("VFR.DB"), {"CD_FOUR", "LIBELLE", "ID", "VDATE", "MONTANT"}),
    };
}

// What every migrated row carries: the day and time of the migration, and its user.
struct MigrationStamp {
    QDate today;
    QTime time;
    QString user;
};

// A line's control flag, "1" when the old line has none.
QString ctlOf(const QVariant& v) {
    const QString t = textOf(v).trimmed();
    return t.isEmpty() ? QStringLiteral("1") : t;
}

// The line's own number, 10 when it is not one.
qint64 lineNumberOf(const OldRow& l) {
    const qint64 no = l.code("NO");
    return no < 0 ? qint64(10) : no;
}

// -1 for a credit note, 1 otherwise.
Money creditSign(const OldRow& r) { return boolOf(r("AVOIR")) ? Money(-1) : Money(1); }

// A sales or purchase header's payment, credit-note flag and amounts, the
// amounts signed like the document.
void putSettlementAndAmounts(const OldRow& r, Money sign, QVariantMap& h) {
    h[QStringLiteral("MP")] = r.paymentMode("MP");
    h[QStringLiteral("BNQ")] = textOf(r("BNQ"));
    h[QStringLiteral("CHQ")] = textOf(r("CHQ"));
    h[QStringLiteral("AVOIR")] = sign < Money() ? -1 : 1;
    h[QStringLiteral("REMISE")] = m(r.rate("REMISE"));
    h[QStringLiteral("MTHT")] = m(r.amount("MTHT") * sign);
    h[QStringLiteral("MTTVA")] = m(r.amount("MTTVA") * sign);
    h[QStringLiteral("MTREMISE")] = m(r.amount("MTREMISE") * sign);
    h[QStringLiteral("MTTMB")] = m(r.amount("MTTMB") * sign);
}

// The documents: each old header and its lines, by the old number; sales,
// purchases, pro formas, delivery notes.
std::vector<DocumentStep> documentSteps(const OldYear& y, const IdMaps& maps) {
    return {
        {"  -  Transfert des Ventes ", y.fent, y.fdet, "GEN_ID_FENT", "FENT", "FDET", false, true,
         [&maps](const OldRow& r, qint64 id, const QString& oldNo, QVariantMap& h) {
             const Money sign = creditSign(r);
             h[QStringLiteral("NOFACT")] = PadLeft(QString::number(id), QStringLiteral("0"), 6);
             h[QStringLiteral("NOFACT1")] = oldNo;
             h[QStringLiteral("ID_CLIENT")] = mappedId(r, "CLIENT", maps.customers);
             h[QStringLiteral("ID_CHAUF")] = -1;
             putSettlementAndAmounts(r, sign, h);
             h[QStringLiteral("MT_VERSE")] = m(Money());
             h[QStringLiteral("NB")] = QVariant();
             return sign;
         },
         [](const OldRow& l, int, Money sign, QVariantMap& d) {
             d[QStringLiteral("NUM")] = lineNumberOf(l);
             d[QStringLiteral("DESIG")] = textOf(l("DESIG")).trimmed().left(200);
             d[QStringLiteral("QTE")] = m(l.quantity("QTE") * sign);
             d[QStringLiteral("P_HA")] = m(Money());
             d[QStringLiteral("REMISE")] = m(l.rate("REMISE"));
             d[QStringLiteral("CTL")] = QStringLiteral("1");
         }},
        // Purchases in the order of their numbers.
        {"  -  Transfert des Achats ", y.hfact, y.hfdet, "GEN_ID_FENT_H", "FENT_H", "FDET_H", true, false,
         [&maps](const OldRow& r, qint64, const QString& oldNo, QVariantMap& h) {
             const Money sign = creditSign(r);
             h[QStringLiteral("NOFACT")] = PadLeft(oldNo, QStringLiteral("0"), 5);
             h[QStringLiteral("ID_FOUR")] = mappedId(r, "FOUR", maps.suppliers);
             h[QStringLiteral("NOFACTFOUR")] = textOf(r("NOFACTFOUR")).left(20);
             h[QStringLiteral("DFACTFOUR")] = r.date("DFACTFOUR");
             h[QStringLiteral("ID_CHAUF")] = -1;
             putSettlementAndAmounts(r, sign, h);
             h[QStringLiteral("NB")] = QVariant();
             return sign;
         },
         [](const OldRow& l, int num, Money sign, QVariantMap& d) {
             d[QStringLiteral("NUM")] = num;
             d[QStringLiteral("QTE")] = m(l.quantity("QTE") * sign);
             d[QStringLiteral("REMISE")] = m(l.rate("REMISE"));
             d[QStringLiteral("DLC")] = QVariant();
             d[QStringLiteral("CTL")] = ctlOf(l("CTL"));
             d[QStringLiteral("P_HA")] = m(Money());
             d[QStringLiteral("DESIG")] = QVariant();
         }},
        {"  -  Transfert des Proformas", y.fentp, y.fdetp, "GEN_ID_FENT_P", "FENT_P", "FDET_P", false, false,
         [&maps](const OldRow& r, qint64, const QString& oldNo, QVariantMap& h) {
             h[QStringLiteral("NOFACT")] = PadLeft(oldNo, QStringLiteral("0"), 5);
             h[QStringLiteral("ID_CLIENT")] = mappedId(r, "CLIENT", maps.customers);
             h[QStringLiteral("MP")] = r.paymentMode("MP");
             h[QStringLiteral("BNQ")] = QString();
             h[QStringLiteral("CHQ")] = QString();
             h[QStringLiteral("AVOIR")] = QStringLiteral("1");
             h[QStringLiteral("REMISE")] = m(r.rate("REMISE"));
             h[QStringLiteral("MTHT")] = m(r.amount("MTHT"));
             h[QStringLiteral("MTTVA")] = m(r.amount("MTTVA"));
             h[QStringLiteral("MTREMISE")] = m(r.amount("MTREMISE"));
             h[QStringLiteral("MTTMB")] = m(r.amount("MTTMB"));
             return Money(1);
         },
         [](const OldRow& l, int, Money, QVariantMap& d) {
             d[QStringLiteral("NUM")] = lineNumberOf(l);
             d[QStringLiteral("DESIG")] = textOf(l("DESIG")).trimmed().left(200);
             d[QStringLiteral("QTE")] = m(l.quantity("QTE"));
             d[QStringLiteral("P_HA")] = m(Money());
             d[QStringLiteral("REMISE")] = m(Money());
             d[QStringLiteral("CTL")] = ctlOf(l("CTL"));
         }},
        {"  -  Transfert des BLs", y.fentbl, y.fdetbl, "GEN_ID_FENT_L", "FENT_L", "FDET_L", false, false,
         [&maps](const OldRow& r, qint64, const QString& oldNo, QVariantMap& h) {
             h[QStringLiteral("NOFACT")] = PadLeft(oldNo, QStringLiteral("0"), 5);
             h[QStringLiteral("ID_CLIENT")] = mappedId(r, "CLIENT", maps.customers);
             h[QStringLiteral("MTHT")] = m(r.amount("MTHT"));
             h[QStringLiteral("MTTVA")] = m(r.amount("MTTVA"));
             h[QStringLiteral("NB")] = textOf(r("NB")).left(100);
             return Money(1);
         },
         [](const OldRow& l, int num, Money, QVariantMap& d) {
             d[QStringLiteral("NUM")] = num;
             d[QStringLiteral("DESIG")] = textOf(l("DESIG")).trimmed().left(200);
             d[QStringLiteral("QTE")] = m(l.quantity("QTE"));
             d[QStringLiteral("REMISE")] = m(Money());
             d[QStringLiteral("CTL")] = ctlOf(l("CTL"));
         }},
    };
}

Money moneyIn(const QVariantMap& row, const char* column) { return row.value(QLatin1String(column)).value<Money>(); }

// The totals an old header states, as written, held to those of its lines as
// written, by the documents' rule of the table they go into. The earlier
// edition counted in floating numbers: a cent per line (and one more) is
// allowed for its roundings, no more.
void checkTotals(const DocumentStep& doc, const OldRow& r, const QString& oldNo, const QVariantMap& h,
                 const std::vector<TotalsLine>& lines) {
    const QString lineTable = QString::fromLatin1(doc.lineTable);
    std::vector<TotalsStrategy> rules{LineTableTotals(lineTable)};
    if (lineTable == QLatin1String("FDET")) rules.push_back(TaxInclusiveSalesTotals()); // a counter sale
    imported::StatedTotals stated{moneyIn(h, "MTHT"), moneyIn(h, "MTTVA"), moneyIn(h, "MTREMISE"), Money(), {}};
    if (h.contains(QStringLiteral("REMISE"))) stated.discountPercent = moneyIn(h, "REMISE");
    const Money tolerance = Money::fromRaw(100 * (qint64(lines.size()) + 1));
    const QString why = imported::TotalsDisagreement(lines, rules, stated, tolerance);
    if (!why.isEmpty())
        fail(QStringLiteral("Table %1 de l'ancienne version, pièce N° %2 (ligne %3), colonne %4")
                 .arg(r.table.name, oldNo)
                 .arg(r.place())
                 .arg(why));
}

// A migrated document a payment row of the old edition may belong to.
struct MigratedDoc {
    qint64 id = -1;
    QString number; // its number in the dossier
    qint64 party = -1;
    qint64 mode = -1; // MP
};
// The documents of one kind by their old number (its digits, as codeKey
// reads them); a number the old table holds twice names no document.
using MigratedDocs = QHash<QString, std::optional<MigratedDoc>>;

// One kind of document: its headers under ids drawn at once, each with its
// lines, whose articles take their ids in the dossier and whose stock moves
// in the migration's depot.
MigratedDocs migrateDocuments(fb::Connection& c, const DocumentStep& doc, const MigrationStamp& stamp,
                              const CodeMap& articles, qint64 depot) {
    MigratedDocs migrated;
    const bool withDepot = QLatin1String(doc.lineTable) == QLatin1String("FDET") ||
        QLatin1String(doc.lineTable) == QLatin1String("FDET_H");
    const auto lines = byNumber(doc.lines);
    std::vector<const QVariantList*> heads;
    for (const QVariantList& r : doc.heads.t.rows) heads.push_back(&r);
    if (doc.sortByNumber) {
        const int cNo = doc.heads.col(QStringLiteral("NOFACT"));
        std::stable_sort(heads.begin(), heads.end(), [cNo](const QVariantList* a, const QVariantList* b) {
            return textOf(OldTable::at(*a, cNo)) < textOf(OldTable::at(*b, cNo));
        });
    }
    MapRows head(c, QString::fromLatin1(doc.headTable)), det(c, QString::fromLatin1(doc.lineTable));
    qint64 nextId = drawIds(c, doc.generator, qint64(heads.size()));
    const qint64 firstId = nextId;
    const QString headTable = QString::fromLatin1(doc.headTable);
    for (const QVariantList* rp : heads) {
        const OldRow r{doc.heads, *rp};
        const qint64 id = nextId++;
        const QString oldNo = textOf(r("NOFACT")).trimmed();
        QVariantMap h;
        h[QStringLiteral("ID_FACT")] = id;
        h[QStringLiteral("DFACT")] = r.date("DFACT");
        h[QStringLiteral("DATEM")] = stamp.today;
        h[QStringLiteral("USERID")] = stamp.user;
        if (doc.withTime) h[QStringLiteral("HFACT")] = stamp.time;
        const Money sign = doc.head(r, id, oldNo, h);
        head.add(h);
        const QString key = codeKey(oldNo);
        if (!key.isEmpty()) {
            const QString partyColumn =
                h.contains(QStringLiteral("ID_FOUR")) ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT");
            if (migrated.contains(key))
                migrated[key].reset();
            else
                migrated.insert(
                    key,
                    MigratedDoc{id, h.value(QStringLiteral("NOFACT")).toString(), h.value(partyColumn).toLongLong(),
                                h.value(QStringLiteral("MP"), -1).toLongLong()});
        }
        int num = 0;
        std::vector<TotalsLine> totalsLines;
        for (const QVariantList* lp : lines.value(oldNo)) {
            const OldRow l{doc.lines, *lp};
            QVariantMap d;
            d[QStringLiteral("ID_FACT")] = id;
            d[QStringLiteral("ID_ART")] = mappedId(l, "CODE", articles);
            if (withDepot) d[QStringLiteral("ID_DEPOT")] = depot;
            const Money price = l.price("P_UNIT");
            d[QStringLiteral("P_UNIT")] = m(price);
            d[QStringLiteral("TVA")] = m(l.rate("TVA"));
            doc.line(l, ++num, sign, d);
            // The line's amount as the editor holds a typed line to it.
            if (!doc::LineAmountWithinLimit(moneyIn(d, "QTE"), price))
                l.refuse(QStringLiteral("QTE × P_UNIT : ") + doc::LineAmountLimitMessage());
            totalsLines.push_back(
                TotalsLine{moneyIn(d, "QTE"), price, moneyIn(d, "REMISE"), moneyIn(d, "TVA"), Money()});
            det.add(d);
        }
        checkTotals(doc, r, oldNo, h, totalsLines);
    }
    head.flush();
    det.flush();
    // The old files do not tell a counter sale's tax-inclusive lines:
    // they are told as the upgrade tells them in an earlier dossier.
    if (headTable == QLatin1String("FENT") && nextId > firstId) {
        fb::Query prices(c,
                         QStringLiteral("UPDATE FENT SET PRIX_TTC = %1 WHERE ID_FACT BETWEEN :D AND :F")
                             .arg(CounterPricesOfStoredSale()));
        prices.ParamByName(QStringLiteral("D")).AsInteger(firstId);
        prices.ParamByName(QStringLiteral("F")).AsInteger(nextId - 1);
        prices.ExecSQL();
    }
    return migrated;
}

// One payment table. Each row's party takes its id in the dossier. A row
// that the earlier edition wrote for one of the migrated documents (its
// letter, then that document's old number, and the document's party) is
// written under the document's number in the dossier, as the document's
// editor finds it, deletes it and writes it again; any other row keeps its
// old id, widened by one "0" after its letter. A document on credit keeps
// what its rows paid on account (MT_VERSE), which its editor writes back.
void migratePayments(fb::Connection& c, const PaymentStep& pay, const MigrationStamp& stamp, const CodeMap& parties,
                     const MigratedDocs& docs, const char* docPrefix, const char* headTable) {
    MapRows rows(c, QLatin1String(pay.target));
    const int cHour = pay.table.col(QStringLiteral("VHOUR"));
    qint64 nextId = drawIds(c, pay.generator, qint64(pay.table.t.rows.size()));
    QHash<qint64, Money> paidOnAccount;
    const QString prefix = QLatin1String(docPrefix);
    for (const QVariantList& row : pay.table.t.rows) {
        const OldRow r{pay.table, row};
        const QTime hour = cHour >= 0 ? timeOf(OldTable::at(row, cHour)) : QTime();
        const QString oldId = textOf(r("ID")).trimmed();
        const qint64 party = mappedId(r, pay.oldParty, parties);
        const Money amount = r.amount("MONTANT");
        QString id = oldId.isEmpty() ? QString() : oldId.left(1) + QLatin1Char('0') + oldId.mid(1, pay.digits);
        if (oldId.startsWith(prefix, Qt::CaseInsensitive)) {
            const std::optional<MigratedDoc> doc = docs.value(codeKey(oldId.mid(prefix.size())));
            if (doc && doc->party == party) {
                id = PaymentRowId(prefix, doc->number);
                if (doc->mode == 2) paidOnAccount[doc->id] += amount;
            }
        }
        QVariantMap p;
        p[QLatin1String(pay.key)] = nextId++;
        p[QLatin1String(pay.party)] = party;
        p[QLatin1String(pay.date)] = r.date("VDATE");
        p[QLatin1String(pay.time)] = hour.isValid() ? hour : stamp.time;
        p[QStringLiteral("MONTANT")] = m(amount);
        p[QStringLiteral("CHQ")] = pay.cheque && boolOf(r("CHQ")) ? 1 : 0;
        p[QStringLiteral("LIBELLE")] = textOf(r("LIBELLE")).left(40);
        p[QStringLiteral("ID")] = id;
        p[QStringLiteral("DATEM")] = stamp.today;
        p[QStringLiteral("USERID")] = stamp.user;
        rows.add(p);
    }
    rows.flush();
    fb::Query paid(c, QStringLiteral("UPDATE %1 SET MT_VERSE=:M WHERE ID_FACT=:ID").arg(QLatin1String(headTable)));
    for (auto it = paidOnAccount.cbegin(); it != paidOnAccount.cend(); ++it) {
        paid.ParamByName(QStringLiteral("M")).AsDecimal(it.value());
        paid.ParamByName(QStringLiteral("ID")).AsInteger(it.key());
        paid.ExecSQL();
    }
}

} // namespace

void SetMigrationStepHook(std::function<void(int)> hook) { migrationStepHook() = std::move(hook); }

bool IsYearFolderName(const QString& name) {
    const QString n = name.trimmed();
    return !n.isEmpty() && n != QLatin1String(".") && n != QLatin1String("..") && !n.contains(QLatin1Char('/')) &&
        !n.contains(QLatin1Char('\\'));
}

void MigrateYear(TDM& dm, const QString& yearFolder, const std::function<void(const QString&)>& log) {
    auto say = [&log](const char* text) {
        if (log) log(QString::fromUtf8(text));
    };
    say("  -  Transfert des Articles");
    const OldYear old = readOldYear(yearFolder);
    // The customers, suppliers and articles the documents name, in the
    // dossier folder that holds the year folder.
    const OldDossier od = readOldDossier(QFileInfo(yearFolder).absolutePath());

    fb::Connection& c = dm.NARDEX;
    const QString user = WC().CurrentUserName.left(20);
    auto hook = [](int step) {
        if (migrationStepHook()) migrationStepHook()(step);
    };
    const bool ok = dm.WriteStep([&] {
        const QDateTime now = SessionNow();
        const MigrationStamp stamp{now.date(), WholeSeconds(now.time()), user};
        const qint64 depot = migrationDepot(c);
        // Every old code given its id before anything names it.
        const IdMaps maps = mapAll(dm, od, stamp.today, user);

        int stepNo = 1;
        MigratedDocs sales, purchases;
        for (const DocumentStep& doc : documentSteps(old, maps)) {
            say(doc.title);
            MigratedDocs docs = migrateDocuments(c, doc, stamp, maps.articles, depot);
            if (QLatin1String(doc.headTable) == QLatin1String("FENT")) sales = std::move(docs);
            if (QLatin1String(doc.headTable) == QLatin1String("FENT_H")) purchases = std::move(docs);
            hook(++stepNo);
        }

        // Opening stock: the rows whose code is a number.
        say("  -  Transfert des Stocks Initiaux ");
        insertOpeningStock(c, old.si, maps.articles, depot);
        hook(++stepNo);

        const PaymentStep payments[] = {
            {"  -  Transfert des Versements clients ", old.vcr, "FVCR", "GEN_ID_VCR", "ID_VCR", "ID_CLIENT",
             "CD_CLIENT", "DATE_VCR", "TIME_VCR", true, 5},
            {"  -  Transfert des Versements Fournis. ", old.vfr, "FVFR", "GEN_ID_VFR", "ID_VFR", "ID_FOUR", "CD_FOUR",
             "DATE_VFR", "TIME_VFR", false, 4},
        };
        say(payments[0].title);
        migratePayments(c, payments[0], stamp, maps.customers, sales, "F", "FENT");
        hook(++stepNo);
        say(payments[1].title);
        migratePayments(c, payments[1], stamp, maps.suppliers, purchases, "H", "FENT_H");
        hook(++stepNo);

        // The year is marked migrated in the database it went into.
        fb::Query mark(c, QStringLiteral("INSERT INTO T_MIGR_YEAR (FOLDER, DONE_ON) VALUES (:F, :D)"));
        mark.ParamByName(QStringLiteral("F")).AsString(QDir::cleanPath(yearFolder));
        mark.ParamByName(QStringLiteral("D")).AsDate(stamp.today);
        mark.ExecSQL();
    });
    if (!ok) throw SilentAbort();
}

QDate YearMigratedOn(TDM& dm, const QString& yearFolder) {
    fb::Query q(dm.NARDEX, QStringLiteral("SELECT MAX(DONE_ON) FROM T_MIGR_YEAR WHERE FOLDER=:F"));
    q.ParamByName(QStringLiteral("F")).AsString(QDir::cleanPath(yearFolder));
    q.Open();
    const QDate d = q.FieldByIndex(0).IsNull() ? QDate() : q.FieldByIndex(0).AsDate();
    q.Close();
    dm.NARDEX.Commit();
    return d;
}

// ---------------------------------------------------------------- the tools

namespace {
QHash<QString, Money> balances(const QString& yearFolder, const QString& file) {
    const OldTable t = readOld(yearFolder, file, {QStringLiteral("CODE"), QStringLiteral("SOLDE")});
    QHash<QString, Money> out;
    for (const QVariantList& r : t.t.rows) {
        const QString code = textOf(OldTable::at(r, t.col(QStringLiteral("CODE")))).trimmed();
        if (!out.contains(code)) out.insert(code, moneyOf(OldTable::at(r, t.col(QStringLiteral("SOLDE")))));
    }
    return out;
}

void step(TDM& dm, const std::function<void()>& body) {
    if (!dm.WriteStep(body)) throw SilentAbort();
}

bool allDigits(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar ch) { return ch.isDigit(); });
}
} // namespace

Money OldClientBalance(const QString& yearFolder, const QString& code) {
    return balances(yearFolder, QStringLiteral("SC.DB")).value(code.trimmed());
}

Money OldSupplierBalance(const QString& yearFolder, const QString& code) {
    return balances(yearFolder, QStringLiteral("SF.DB")).value(code.trimmed());
}

int ToolOpeningStock(TDM& dm, const QString& folder) {
    const OldTable si = readOld(folder, QStringLiteral("SI.DB"), {QStringLiteral("CODE"), QStringLiteral("SI")});
    int n = 0;
    step(dm, [&] {
        n = 0;
        fb::Connection& c = dm.NARDEX;
        const CodeMap articles = mapCodes(c, CodeKind::Article, oldArticles(si), {}, kRunArticlesFirst);
        const qint64 depot = migrationDepot(c);
        fb::Query(c, QStringLiteral("DELETE FROM T_STK_INIT")).ExecSQL();
        n = insertOpeningStock(c, si, articles, depot);
    });
    return n;
}

int ToolRepairPaymentIds(TDM& dm) {
    int n = 0;
    step(dm, [&] {
        n = 0;
        std::vector<std::pair<qint64, QString>> ids;
        {
            fb::Query q(dm.NARDEX, QStringLiteral("SELECT ID_VCR, ID FROM FVCR"));
            for (q.Open(); !q.Eof(); q.Next())
                ids.emplace_back(q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsString());
        }
        fb::Query u(dm.NARDEX, QStringLiteral("UPDATE FVCR SET ID=:ID WHERE ID_VCR=:ID_VCR"));
        for (const auto& [idVcr, id] : ids) {
            const QString t = id.trimmed();
            if (t.isEmpty()) continue;
            const QString repaired = t.left(1) + PadLeft(t.mid(1, 6), QStringLiteral("0"), 6);
            if (repaired == t) continue;
            u.ParamByName(QStringLiteral("ID")).AsString(repaired);
            u.ParamByName(QStringLiteral("ID_VCR")).AsInteger(idVcr);
            u.ExecSQL();
            ++n;
        }
    });
    return n;
}

QStringList CheckClients(TDM& dm, const QString& dossierFolder) {
    const OldTable old =
        readOld(dossierFolder, QStringLiteral("FCL.DB"), {QStringLiteral("CODE"), QStringLiteral("NOM")});
    QSet<QString> names;
    {
        fb::Query q(dm.NARDEX, QStringLiteral("SELECT NOM FROM FCL"));
        for (q.Open(); !q.Eof(); q.Next()) names.insert(q.FieldByIndex(0).AsString());
    }
    dm.NARDEX.Commit();
    std::vector<const QVariantList*> rows;
    for (const QVariantList& r : old.t.rows) rows.push_back(&r);
    const int code = old.col(QStringLiteral("CODE")), nom = old.col(QStringLiteral("NOM"));
    std::stable_sort(rows.begin(), rows.end(), [code](const QVariantList* a, const QVariantList* b) {
        return textOf(OldTable::at(*a, code)) < textOf(OldTable::at(*b, code));
    });
    QStringList found;
    for (const QVariantList* r : rows) {
        const QString name = textOf(OldTable::at(*r, nom)).left(100);
        if (names.contains(name)) found << name;
    }
    return found;
}

int ToolWidenPaymentIds(TDM& dm) {
    int n = 0;
    step(dm, [&] {
        n = 0;
        // Only ids still in the short form: a letter and five digits (customers)
        // or four (suppliers); widened and generated ids are longer.
        const struct {
            const char* select;
            const char* update;
            int digits;
        } tables[] = {
            {"SELECT ID_VCR, ID FROM FVCR", "UPDATE FVCR SET ID=:ID WHERE ID_VCR=:K", 5},
            {"SELECT ID_VFR, ID FROM FVFR", "UPDATE FVFR SET ID=:ID WHERE ID_VFR=:K", 4},
        };
        for (const auto& t : tables) {
            std::vector<std::pair<qint64, QString>> ids;
            {
                fb::Query q(dm.NARDEX, QString::fromLatin1(t.select));
                for (q.Open(); !q.Eof(); q.Next())
                    ids.emplace_back(q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsString().trimmed());
            }
            fb::Query u(dm.NARDEX, QString::fromLatin1(t.update));
            for (const auto& [key, id] : ids) {
                if (id.size() != t.digits + 1 || !id[0].isLetter() || !allDigits(id.mid(1))) continue;
                u.ParamByName(QStringLiteral("ID")).AsString(id.left(1) + QLatin1Char('0') + id.mid(1));
                u.ParamByName(QStringLiteral("K")).AsInteger(key);
                u.ExecSQL();
                ++n;
            }
        }
    });
    return n;
}

int ToolFamilyIds(const QString& dossierFolder, QString* kept) {
    const OldTable fam =
        readOld(dossierFolder, QStringLiteral("FAM.DB"), {QStringLiteral("CODE"), QStringLiteral("ID_FAM")});
    OldTable art =
        readOld(dossierFolder, QStringLiteral("FART.DB"), {QStringLiteral("FAMILLE"), QStringLiteral("ID_FAM")});
    QHash<QString, QVariant> ids;
    for (const QVariantList& r : fam.t.rows) {
        const QString code = textOf(OldTable::at(r, fam.col(QStringLiteral("CODE"))));
        if (!ids.contains(code)) ids.insert(code, OldTable::at(r, fam.col(QStringLiteral("ID_FAM"))));
    }
    const int cFam = art.col(QStringLiteral("FAMILLE")), cId = art.col(QStringLiteral("ID_FAM"));
    int n = 0;
    for (QVariantList& r : art.t.rows) {
        const auto it = ids.constFind(textOf(OldTable::at(r, cFam)));
        if (it == ids.constEnd()) continue;
        while (r.size() <= cId) r << QVariant();
        r[cId] = *it;
        ++n;
    }
    // Written beside the old table, which is kept under a dated name once the copy is complete.
    const QString path = FindFileNoCase(dossierFolder, QStringLiteral("FART.DB"));
    const QString fresh = path + QStringLiteral(".new");
    QString error;
    if (!WriteParadoxTable(fresh, art.t, &error)) {
        QFile::remove(fresh);
        fail(error);
    }
    const QString old =
        QDir(dossierFolder)
            .filePath(QStringLiteral("FART_") +
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".DB"));
    // The old table keeps its dated name beside the table's, then the copy
    // takes the table's name in one step: a kill leaves one table or the other.
    if (!KeepUnderName(path, old)) {
        QFile::remove(fresh);
        fail(QStringLiteral("Impossible de renommer la table %1.").arg(path));
    }
    if (!RenameOver(fresh, path)) {
        QFile::remove(old);
        QFile::remove(fresh);
        fail(QStringLiteral("Impossible de remplacer la table %1.").arg(path));
    }
    if (kept) *kept = old;
    return n;
}

int ToolCustomerBalances(TDM& dm, const QString& dossierFolder, const QString& yearFolder) {
    const OldTable old =
        readOld(dossierFolder, QStringLiteral("FCL.DB"), {QStringLiteral("CODE"), QStringLiteral("NOM")});
    const QHash<QString, Money> sc = balances(yearFolder, QStringLiteral("SC.DB"));
    int n = 0;
    step(dm, [&] {
        n = 0;
        const std::vector<OldEntry> entries = oldCustomers(old);
        const CodeMap map = mapCodes(dm.NARDEX, CodeKind::Customer, entries, {}, kRunMigrationFirst);
        fb::Query u(dm.NARDEX, QStringLiteral("UPDATE FCL SET OLDSOLDE=:SOLDE WHERE ID_CLIENT=:ID_CLIENT"));
        for (const OldEntry& e : entries) {
            const Money balance = sc.value(textOf(OldTable::at(*e.row, old.col(QStringLiteral("CODE")))).trimmed());
            // A customer the dossier lacks stops the tool when he has a balance to receive.
            if (!map.ids.contains(e.code) && balance.isZero()) continue;
            u.ParamByName(QStringLiteral("SOLDE")).AsDecimal(balance);
            u.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(idOf(map, e.code, [](const QString& why) {
                fail(why);
            }));
            u.ExecSQL();
            ++n;
        }
    });
    return n;
}

int ToolArticleStock(TDM& dm, const QString& dossierFolder, int* kept) {
    const OldTable art = readOld(dossierFolder, QStringLiteral("FART.DB"),
                                 {QStringLiteral("CODE"), QStringLiteral("QT_ST"), QStringLiteral("P_HA")});
    int n = 0;
    step(dm, [&] {
        n = 0;
        fb::Connection& c = dm.NARDEX;
        const CodeMap articles = mapCodes(c, CodeKind::Article, oldArticles(art), {}, kRunArticlesFirst);
        n = insertOpeningStock(c, art, articles, migrationDepot(c), "QT_ST", "P_HA", SessionToday(), Written::Keep,
                               kept);
    });
    return n;
}

int ToolSupplierBalances(TDM& dm, const QString& dossierFolder, const QString& yearFolder) {
    const OldTable ff = readOld(dossierFolder, QStringLiteral("FF.DB"), {QStringLiteral("CODE")});
    const OldTable four =
        readOld(dossierFolder, QStringLiteral("FOUR.DB"), {QStringLiteral("CODE"), QStringLiteral("NOM_FR")});
    const QHash<QString, Money> sf = balances(yearFolder, QStringLiteral("SF.DB"));
    int n = 0;
    step(dm, [&] {
        n = 0;
        const CodeMap map = mapCodes(dm.NARDEX, CodeKind::Supplier, oldSuppliers(four), {}, kRunSuppliersFirst);
        fb::Query u(dm.NARDEX, QStringLiteral("UPDATE FFR SET OLDSOLDE=:SOLDE WHERE ID_FOUR=:ID_FOUR"));
        for (const QVariantList& r : ff.t.rows) {
            const QString code = textOf(OldTable::at(r, ff.col(QStringLiteral("CODE")))).trimmed();
            const qint64 oldCode = codeOf(code);
            if (oldCode < 0)
                fail(QStringLiteral("Le code fournisseur « %1 » de l'ancienne version n'est pas un nombre.").arg(code));
            const Money balance = sf.value(code);
            if (!map.ids.contains(oldCode) && balance.isZero()) continue;
            const OldRow row{ff, r};
            u.ParamByName(QStringLiteral("SOLDE")).AsDecimal(balance);
            u.ParamByName(QStringLiteral("ID_FOUR")).AsInteger(idOf(map, oldCode, [&](const QString& why) {
                row.refuse(QStringLiteral("CODE : ") + why);
            }));
            u.ExecSQL();
            ++n;
        }
    });
    return n;
}

int ToolPackaging(TDM& dm, const QString& dossierFolder, const QString& yearFolder) {
    const OldTable sld = readOld(
        yearFolder, QStringLiteral("SLD_EMB.DB"),
        {QStringLiteral("TYPE_TIERS"), QStringLiteral("ID_TIERS"), QStringLiteral("ID_EMB"), QStringLiteral("QTE")});
    const QStringList headCols{QStringLiteral("NOFACT"), QStringLiteral("DFACT"), QStringLiteral("HFACT")};
    const OldTable clEnt =
        readOld(yearFolder, QStringLiteral("CL_ENT.DB"), headCols + QStringList{QStringLiteral("CLIENT")});
    const OldTable frEnt =
        readOld(yearFolder, QStringLiteral("FR_ENT.DB"), headCols + QStringList{QStringLiteral("FOUR")});
    const QStringList detCols{QStringLiteral("NOFACT"), QStringLiteral("CODE"), QStringLiteral("QTER")};
    const OldTable clDet = readOld(yearFolder, QStringLiteral("CL_DET.DB"), detCols);
    const OldTable frDet = readOld(yearFolder, QStringLiteral("FR_DET.DB"), detCols);
    const OldTable fcl =
        readOld(dossierFolder, QStringLiteral("FCL.DB"), {QStringLiteral("CODE"), QStringLiteral("NOM")});
    const OldTable four =
        readOld(dossierFolder, QStringLiteral("FOUR.DB"), {QStringLiteral("CODE"), QStringLiteral("NOM_FR")});
    int n = 0;
    step(dm, [&] {
        n = 0;
        fb::Connection& c = dm.NARDEX;
        // The balances and notes name the customers and suppliers by their ids in the dossier.
        const CodeMap customers = mapCodes(c, CodeKind::Customer, oldCustomers(fcl), {}, kRunMigrationFirst);
        const CodeMap suppliers = mapCodes(c, CodeKind::Supplier, oldSuppliers(four), {}, kRunSuppliersFirst);
        for (const char* t : {"SLD_EMB", "FDET_EMB_CL", "FENT_EMB_CL", "FDET_EMB_FR", "FENT_EMB_FR"})
            fb::Query(c, QStringLiteral("DELETE FROM ") + QLatin1String(t)).ExecSQL();
        std::unique_ptr<fb::Query> q;
        for (const QVariantList& r : sld.t.rows) {
            const OldRow row{sld, r};
            const QString type = textOf(row("TYPE_TIERS")).trimmed().toUpper().left(1);
            if (type != QLatin1String("C") && type != QLatin1String("F"))
                row.refuse(QStringLiteral("TYPE_TIERS : « %1 » n'est ni un client (C) ni un fournisseur (F) !")
                               .arg(textOf(row("TYPE_TIERS")).trimmed()));
            insertRow(c, q, QStringLiteral("SLD_EMB"),
                      {{QStringLiteral("TYPE_TIERS"), type},
                       {QStringLiteral("ID_TIERS"),
                        mappedId(row, "ID_TIERS", type == QLatin1String("C") ? customers : suppliers)},
                       {QStringLiteral("ID_EMB"), codeOf(row("ID_EMB"))},
                       {QStringLiteral("QTE"), codeOf(row("QTE"))}});
            ++n;
        }
        const QDate today = SessionToday();
        const QString user = WC().CurrentUserName.left(20);
        const int year = QDate::currentDate().year();
        for (const bool supplier : {false, true}) {
            const OldTable& ent = supplier ? frEnt : clEnt;
            const auto lines = byNumber(supplier ? frDet : clDet);
            const OldTable& det = supplier ? frDet : clDet;
            std::unique_ptr<fb::Query> head, line;
            for (const QVariantList& r : ent.t.rows) {
                const OldRow row{ent, r};
                auto v = [&](const char* col) { return row(col); };
                const QString oldNo = textOf(v("NOFACT")).trimmed();
                // FENT_EMB_CL.NOFACT and FENT_EMB_FR.NOFACT hold five characters.
                if (oldNo.size() > 5)
                    row.refuse(QStringLiteral("NOFACT : le numéro « %1 » a plus de 5 caractères !").arg(oldNo));
                const qint64 id =
                    dm.GenId(supplier ? QStringLiteral("GEN_ID_EMB_FR") : QStringLiteral("GEN_ID_EMB_CL"));
                QVariantMap h{
                    {QStringLiteral("ID_FACT"), id},
                    {QStringLiteral("NOFACT"), oldNo.isEmpty() ? QString() : PadLeft(oldNo, QStringLiteral("0"), 5)},
                    {QStringLiteral("DFACT"), v("DFACT").toDate()},
                    {QStringLiteral("HFACT"), timeOf(v("HFACT"))},
                    {QStringLiteral("ID_CHAUF"), -1},
                    {QStringLiteral("ID_CAMION"), -1},
                    {QStringLiteral("DATEM"), today},
                    {QStringLiteral("USERID"), user}};
                if (supplier) {
                    h[QStringLiteral("ANNEE")] = year;
                    h[QStringLiteral("ID_FOUR")] = mappedId(row, "FOUR", suppliers);
                } else {
                    h[QStringLiteral("ID_CLIENT")] = mappedId(row, "CLIENT", customers);
                }
                insertRow(c, head, supplier ? QStringLiteral("FENT_EMB_FR") : QStringLiteral("FENT_EMB_CL"), h);
                for (const QVariantList* l : lines.value(oldNo)) {
                    insertRow(c, line, supplier ? QStringLiteral("FDET_EMB_FR") : QStringLiteral("FDET_EMB_CL"),
                              {{QStringLiteral("ID_FACT"), id},
                               {QStringLiteral("ID_EMB"), codeOf(OldTable::at(*l, det.col(QStringLiteral("CODE"))))},
                               {QStringLiteral("QTE"), codeOf(OldTable::at(*l, det.col(QStringLiteral("QTER"))))}});
                }
                ++n;
            }
        }
    });
    return n;
}

int ToolSuppliers(TDM& dm, const QString& dossierFolder) {
    const OldTable four = readOld(dossierFolder, QStringLiteral("FOUR.DB"),
                                  {QStringLiteral("NOM_FR"), QStringLiteral("CONTACT"), QStringLiteral("ADR_FR"),
                                   QStringLiteral("VILLE"), QStringLiteral("WIL_FR"), QStringLiteral("TPH_FR"),
                                   QStringLiteral("FAX_FR"), QStringLiteral("MFI_FR"), QStringLiteral("NRC_FR")});
    int n = 0;
    step(dm, [&] {
        n = 0;
        fb::Connection& c = dm.NARDEX;
        const QDate today = SessionToday();
        const QString user = WC().CurrentUserName.left(20);
        qint64 last = 0;
        auto create = [&](const QVariantList& row) {
            last = createSupplier(dm, supplierValues(four, row), today, user);
            ++n;
            return last;
        };
        // The suppliers the migration already gave an id (by their code, then
        // their name) are not made again; the others are made once.
        if (four.col(QStringLiteral("CODE")) >= 0)
            mapCodes(c, CodeKind::Supplier, oldSuppliers(four), [&](const OldEntry& e) { return create(*e.row); });
        DossierRows rows = dossierRows(c, CodeKind::Supplier);
        for (const QVariantList& r : four.t.rows) {
            const OldRow row{four, r};
            if (four.col(QStringLiteral("CODE")) >= 0 && row.code("CODE") >= 0) continue; // mapped above
            const QString name = textOf(row("NOM_FR")).left(kSupplierNameLength).trimmed();
            const QList<qint64> same = rows.byName.value(name);
            if (same.size() > 1)
                fail(QStringLiteral("Le fournisseur « %1 » porte le nom de plusieurs lignes du dossier (N° %2) : rien "
                                    "ne peut lui être rattaché.")
                         .arg(name, idList(same)));
            if (!same.isEmpty()) continue;
            rows.add(create(r), name);
        }
        // 15 ids further than the last one drawn, and never below an id FFR holds.
        fb::Query mx(c, QStringLiteral("SELECT MAX(ID_FOUR) FROM FFR"));
        mx.Open();
        const qint64 restart = std::max(last + 15, mx.FieldByIndex(0).AsInteger());
        mx.Close();
        c.ExecuteImmediate(QStringLiteral("ALTER SEQUENCE GEN_ID_FOUR RESTART WITH ") + QString::number(restart));
    });
    return n;
}

namespace {
const QString kCatalogueSheet = QStringLiteral("Catalogue");
const QStringList kCatalogueColumns{QStringLiteral("CODE"),    QStringLiteral("DESIG"), QStringLiteral("DESIG1"),
                                    QStringLiteral("FAMILLE"), QStringLiteral("UM"),    QStringLiteral("P_HA"),
                                    QStringLiteral("P_VENTE"), QStringLiteral("PV1"),   QStringLiteral("PV2")};

// The catalogue sheet's rows that have a designation, each cell by column name.
struct Catalogue {
    QString workbook;
    XlsSheet sheet;
    std::vector<size_t> rows; // indexes into sheet.rows
    QString at(size_t row, const QString& column) const { return sheet.rows[row].value(sheet.column(column)); }
    // The row as the spreadsheet numbers it: the header is row 1.
    static int sheetRow(size_t row) { return int(row) + 2; }
    // A cell refused: the whole tool stops before writing anything.
    [[noreturn]] void refuse(size_t row, const QString& column, const QString& why) const {
        fail(QStringLiteral("Le classeur %1 est refusé, rien n'a été importé.\rFeuille « %2 », ligne %3, colonne %4 : "
                            "%5")
                 .arg(workbook, kCatalogueSheet)
                 .arg(sheetRow(row))
                 .arg(column, why));
    }
    // A text for a column of `length` characters of the code page the
    // database keeps: a longer one, or one with a character the code page
    // lacks, refused.
    QString fitted(size_t row, const QString& column, const QString& text, int length) const {
        if (text.size() > length)
            refuse(row, column,
                   QStringLiteral("le texte a %1 caractères, la colonne de la base en garde %2 au plus !")
                       .arg(text.size())
                       .arg(length));
        if (!win1252::canEncode(text))
            refuse(row, column, QStringLiteral("le texte contient un caractère que la base ne peut pas garder !"));
        return text;
    }
};

Catalogue readCatalogue(const QString& workbook) {
    Catalogue c;
    c.workbook = workbook;
    QString error;
    if (!ReadXlsSheet(workbook, kCatalogueSheet, c.sheet, &error)) fail(error);
    for (const QString& col : kCatalogueColumns)
        if (c.sheet.column(col) < 0)
            fail(QStringLiteral("La colonne %1 manque dans la feuille « Catalogue » du classeur %2.")
                     .arg(col, workbook));
    for (size_t r = 0; r < c.sheet.rows.size(); ++r)
        if (!c.at(r, QStringLiteral("DESIG")).isEmpty()) c.rows.push_back(r);
    return c;
}

// FFAM.LIBELLE, FART.DESIG, CODE_B, REF and UM.
constexpr int kFamilyLength = 60, kDesigLength = 200, kCodeLength = 20, kRefLength = 60, kUnitLength = 20;

// A row's family name, trimmed (empty: none).
QString familyOf(const Catalogue& cat, size_t row) {
    return cat.fitted(row, QStringLiteral("FAMILLE"), cat.at(row, QStringLiteral("FAMILLE")).trimmed(), kFamilyLength);
}

// The families of FFAM by their name as the tools compare them: trimmed, exact.
QHash<QString, qint64> familiesByName(fb::Connection& c) {
    QHash<QString, qint64> families;
    fb::Query q(c, QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM ORDER BY ID_FAM"));
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString name = q.FieldByIndex(1).AsString().trimmed();
        if (!families.contains(name)) families.insert(name, q.FieldByIndex(0).AsInteger());
    }
    return families;
}

// One catalogue row as the articles' tool writes it, every cell checked.
struct CatalogueArticle {
    QString codeB, ref, desig, family, unit;
    QString desig0; // DESIG alone, as the old article table names the article
    Money pHa, pVente, pv1, pv2;
};

CatalogueArticle articleOf(const Catalogue& cat, size_t row) {
    auto cell = [&](const char* column) { return cat.at(row, QLatin1String(column)); };
    CatalogueArticle a;
    const QString code = cell("CODE").trimmed();
    a.ref = cat.fitted(row, QStringLiteral("CODE"), code, kRefLength);
    if (IsNumber(code)) {
        if (code.size() > kCodeLength)
            cat.refuse(row, QStringLiteral("CODE"),
                       QStringLiteral("le code-barres a %1 caractères, la colonne de la base en garde %2 au plus !")
                           .arg(code.size())
                           .arg(kCodeLength));
        a.codeB = code;
    }
    const QString desig = (cell("DESIG").trimmed() + QLatin1Char(' ') + cell("DESIG1").trimmed()).trimmed();
    if (desig.size() > kDesigLength)
        cat.refuse(row, QStringLiteral("DESIG"),
                   QStringLiteral("la désignation (DESIG et DESIG1) a %1 caractères, la colonne de la base en garde "
                                  "%2 au plus !")
                       .arg(desig.size())
                       .arg(kDesigLength));
    a.desig = cat.fitted(row, QStringLiteral("DESIG"), desig, kDesigLength);
    a.desig0 = cell("DESIG").trimmed();
    a.family = familyOf(cat, row);
    a.unit = cat.fitted(row, QStringLiteral("UM"), cell("UM"), kUnitLength);
    const struct {
        const char* column;
        Money* into;
    } prices[] = {{"P_HA", &a.pHa}, {"P_VENTE", &a.pVente}, {"PV1", &a.pv1}, {"PV2", &a.pv2}};
    for (const auto& p : prices) {
        QString why;
        const std::optional<Money> v = WorkbookPrice(cell(p.column), &why);
        if (!v) cat.refuse(row, QLatin1String(p.column), why);
        *p.into = *v;
    }
    return a;
}
} // namespace

std::optional<Money> WorkbookPrice(const QString& cell, QString* refusal) {
    auto refused = [&](const QString& why) -> std::optional<Money> {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    // Read as a typed price (no caption: the caller names the cell).
    const TypedNumber t = ReadTypedNumber(cell, PriceFormat(QString(), 2));
    if (t.refused()) return refused(t.refusal);
    if (t.empty()) return Money();
    // The catalogue keeps ten times the price; the column keeps the cent.
    if (t.value->raw() % 1000 != 0)
        return refused(
            QStringLiteral("« %1 » divisé par dix donnerait un prix de plus de deux décimales !").arg(cell.trimmed()));
    return Money::fromRaw(t.value->raw() / 10);
}

int ToolWorkbookFamilies(TDM& dm, const QString& workbook) {
    const Catalogue cat = readCatalogue(workbook);
    // Each distinct name once (trimmed), in the order of their texts; an empty one names no family.
    QStringList names;
    {
        QSet<QString> seen;
        for (const size_t r : cat.rows) {
            const QString name = familyOf(cat, r);
            if (!name.isEmpty() && !seen.contains(name)) {
                seen.insert(name);
                names << name;
            }
        }
        std::sort(names.begin(), names.end());
    }
    int n = 0;
    step(dm, [&] {
        n = 0;
        // A family already there (an earlier run, or typed) is not added again.
        const QHash<QString, qint64> existing = familiesByName(dm.NARDEX);
        fb::Query q(dm.NARDEX, QStringLiteral("INSERT INTO FFAM (LIBELLE) VALUES (:LIBELLE)"));
        for (const QString& name : names) {
            if (existing.contains(name)) continue;
            q.ParamByName(QStringLiteral("LIBELLE")).AsString(name);
            q.ExecSQL();
            ++n;
        }
    });
    return n;
}

int ToolWorkbookArticles(TDM& dm, const QString& workbook, const QString& oldCatalogueFolder) {
    const Catalogue cat = readCatalogue(workbook);
    // Every row checked before anything is written.
    std::vector<CatalogueArticle> articles;
    articles.reserve(cat.rows.size());
    for (const size_t r : cat.rows) articles.push_back(articleOf(cat, r));
    // The VAT of each code as the old article table gives it, when there is one.
    QHash<QString, Money> oldVat;
    if (!oldCatalogueFolder.isEmpty() && !FindFileNoCase(oldCatalogueFolder, QStringLiteral("FART.DB")).isEmpty()) {
        const OldTable fart = readOld(oldCatalogueFolder, QStringLiteral("FART.DB"), {QStringLiteral("CODE")});
        if (fart.col(QStringLiteral("TVA")) >= 0)
            for (const QVariantList& row : fart.t.rows) {
                const OldRow r{fart, row};
                const QString key = codeKey(textOf(r("CODE")));
                if (!key.isEmpty() && !oldVat.contains(key)) oldVat.insert(key, r.rate("TVA"));
            }
    }
    int n = 0;
    step(dm, [&] {
        n = 0;
        fb::Connection& c = dm.NARDEX;
        const QHash<QString, qint64> families = familiesByName(c);
        const QHash<qint64, qint64> recorded = recordedCodes(c, CodeKind::Article);
        DossierRows rows = dossierRows(c, CodeKind::Article);
        const QDate today = SessionToday();
        const QString user = WC().CurrentUserName.left(20);
        fb::Query update(
            c,
            QStringLiteral("UPDATE FART SET ID_FAM=:ID_FAM, UM=:UM, P_HA=:P_HA, P_VENTE=:P_VENTE, "
                           "PV1=:PV1, PV2=:PV2, TVA=COALESCE(CAST(:TVA AS NUMERIC(15,2)), TVA), DATEM=:DATEM "
                           "WHERE ID_ART=:ID_ART"));
        fb::Query keep(c,
                       QStringLiteral("UPDATE OR INSERT INTO T_MIGR_CODE (KIND, OLD_CODE, NEW_ID) "
                                      "VALUES ('A', :C, :I) MATCHING (KIND, OLD_CODE)"));
        for (const CatalogueArticle& a : articles) {
            // The article of the code: the one an earlier run gave it, else the
            // one whose reference or barcode holds it, else the one of its name.
            const QString key = codeKey(a.ref);
            bool fits = false;
            const qint64 code = key.size() <= 10 ? key.toLongLong(&fits) : -1;
            const bool recordable = fits && code <= 2147483647;
            qint64 id = recordable ? recorded.value(code, -1) : -1;
            if (!key.isEmpty()) {
                const QList<qint64> byCode = id >= 0 ? QList<qint64>{id} : rows.byCode.value(key);
                if (byCode.size() > 1)
                    fail(QStringLiteral("Le code %1 du classeur est celui de plusieurs articles du dossier (N° %2) : "
                                        "rien n'a été importé.")
                             .arg(a.ref, idList(byCode)));
                if (byCode.size() == 1) {
                    id = byCode.first();
                    const QString there = rows.names.value(id);
                    if (!sameName(there, a.desig) && !sameName(there, a.desig0))
                        fail(QStringLiteral("Le code %1 du classeur (« %2 ») est déjà dans le dossier sous un autre "
                                            "nom : « %3 » (article N° %4). Rien n'a été importé.")
                                 .arg(a.ref, a.desig, there)
                                 .arg(id));
                }
            }
            if (id < 0) {
                const QList<qint64> byName = rows.byName.value(a.desig);
                if (byName.size() > 1)
                    fail(QStringLiteral("L'article « %1 » du classeur porte le nom de plusieurs articles du dossier "
                                        "(N° %2) : rien n'a été importé.")
                             .arg(a.desig, idList(byName)));
                if (!byName.isEmpty()) id = byName.first();
            }
            const std::optional<Money> vat =
                oldVat.contains(key) ? std::optional<Money>(oldVat.value(key)) : std::nullopt;
            if (id < 0) {
                NewArticle na;
                na.desig = a.desig;
                na.ref = a.ref;
                na.codeB = a.codeB;
                na.unit = a.unit;
                na.family = families.value(a.family, -1);
                na.tva = vat.value_or(Money(17));
                na.pHa = a.pHa;
                na.pVente = a.pVente;
                na.pv1 = a.pv1;
                na.pv2 = a.pv2;
                id = createArticle(dm, na, today, user);
                rows.add(id, a.desig, {a.ref, a.codeB});
            } else {
                // A second run, or an article already there: brought up to the catalogue.
                update.ParamByName(QStringLiteral("ID_FAM")).AsInteger(families.value(a.family, -1));
                update.ParamByName(QStringLiteral("UM")).AsString(a.unit);
                update.ParamByName(QStringLiteral("P_HA")).AsDecimal(a.pHa);
                update.ParamByName(QStringLiteral("P_VENTE")).AsDecimal(a.pVente);
                update.ParamByName(QStringLiteral("PV1")).AsDecimal(a.pv1);
                update.ParamByName(QStringLiteral("PV2")).AsDecimal(a.pv2);
                if (vat)
                    update.ParamByName(QStringLiteral("TVA")).AsDecimal(*vat);
                else
                    update.ParamByName(QStringLiteral("TVA")).SetNull();
                update.ParamByName(QStringLiteral("DATEM")).AsDate(today);
                update.ParamByName(QStringLiteral("ID_ART")).AsInteger(id);
                update.ExecSQL();
            }
            if (recordable) {
                keep.ParamByName(QStringLiteral("C")).AsInteger(code);
                keep.ParamByName(QStringLiteral("I")).AsInteger(id);
                keep.ExecSQL();
            }
            ++n;
        }
    });
    return n;
}

} // namespace migr

// ---------------------------------------------------------------- the window

namespace {
// Runs a migration step for the window: a failure is told in French, what
// failed and what was kept; the engine's own text goes to the log. False
// when it failed.
bool RunInFrench(const QString& failed, const QString& kept, const std::function<void()>& run,
                 const std::function<void(const QString&)>& log) {
    QString why;
    try {
        run();
        return true;
    } catch (const fb::Error& e) {
        qWarning().noquote() << failed << "Erreur du moteur" << e.sqlCode() << ":" << e.engineMessage();
        why = QStringLiteral("La base de données a refusé une des valeurs de l'ancienne version.");
    } catch (const std::overflow_error& e) {
        qWarning().noquote() << failed << e.what();
        why = QStringLiteral("Un montant de l'ancienne version dépasse les valeurs permises.");
    } catch (const std::runtime_error& e) {
        why = QString::fromUtf8(e.what());
    }
    log(failed);
    ErrorBox(failed + QStringLiteral("\r") + why + QStringLiteral("\r") + kept);
    return false;
}
} // namespace

TfrmImportFromNardex::TfrmImportFromNardex(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmImportFromNardex"));
    setWindowTitle(QStringLiteral("Importation depuis Nardex ancien"));
    resize(620, 420);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("Chemin"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    lPath = new QLabel(this);
    lPath->setObjectName(QStringLiteral("lPath"));
    edExer = new QLineEdit(QStringLiteral("A2015"), this);
    edExer->setObjectName(QStringLiteral("edExer"));
    edExer->setMaximumWidth(100);
    btnGo = new QPushButton(QStringLiteral("OK"), this);
    btnGo->setObjectName(QStringLiteral("btnGo"));
    top->addWidget(BitBtn1);
    top->addWidget(lPath, 1);
    top->addWidget(edExer);
    top->addWidget(btnGo);
    lay->addLayout(top);
    lCode = new QLabel(this);
    lCode->setObjectName(QStringLiteral("lCode"));
    lay->addWidget(lCode);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    lay->addWidget(ListBox1, 1);
    const struct {
        const char* caption;
        const char* hint;
    } tools[13] = {
        {"S.I", "Stocks initiaux depuis la table SI de l'exercice choisi (remplace T_STK_INIT)"},
        {"VCR", "Répare les identifiants des versements clients : une lettre et six chiffres"},
        {"Check client", "Liste les anciens clients dont le nom existe déjà"},
        {"Check four", "Aucune action"},
        {"Button5", "Élargit d'un « 0 » les identifiants de versements encore dans l'ancienne forme"},
        {"Button6", "Écrit les codes de famille dans une copie de l'ancienne table des articles"},
        {"Soldeclient", "Soldes initiaux des clients, depuis SC de l'exercice"},
        {"Sld Art", "Stocks initiaux depuis le stock des anciens articles (remplace ceux de ces articles)"},
        {"Sld Four", "Soldes initiaux des fournisseurs, depuis SF de l'exercice"},
        {"Emballage", "Soldes et bons d'emballages de l'exercice (remplace les tables d'emballages)"},
        {"Fam", "Familles depuis le classeur du catalogue"},
        {"Apply", "Articles depuis le classeur du catalogue"},
        {"Fournisseurs", "Fournisseurs depuis l'ancienne table FOUR"},
    };
    auto* toolRow = new QGridLayout;
    for (int i = 0; i < 13; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(tools[i].caption), this);
        b->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        b->setToolTip(QString::fromUtf8(tools[i].hint));
        toolRow->addWidget(b, i / 7, i % 7);
        Buttons[i] = b;
        const int n = i + 1;
        if (n == 4) {
            b->setEnabled(false);
            continue;
        }
        connect(b, &QPushButton::clicked, this, [this, n] {
            RunAction([this, n] {
                RunInFrench(
                    QStringLiteral("L'outil a échoué."),
                    QStringLiteral("Rien n'a été écrit : le dossier est resté tel qu'il était."),
                    [this, n] { ToolClick(n); }, [this](const QString& t) { addLog(t); });
            });
        });
    }
    lay->addLayout(toolRow);
    auto* notCarried = new QLabel(
        QStringLiteral("Les tickets de caisse et les prêts de l'ancienne version ne sont pas importés."), this);
    notCarried->setObjectName(QStringLiteral("lNotCarried"));
    lay->addWidget(notCarried);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { RunAction([this] { BitBtn1Click(); }); });
    connect(btnGo, &QPushButton::clicked, this, [this] { RunAction([this] { btnGoClick(); }); });
}

void TfrmImportFromNardex::addLog(const QString& text) {
    ListBox1->addItem(SessionNow().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + text);
    ProcessMessages(UserInput::Held);
}

void TfrmImportFromNardex::BitBtn1Click() {
    QFileDialog dlg(this, QStringLiteral("Choisir le chemin"));
    dlg.setObjectName(QStringLiteral("dlgChemin"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    const QString folder = dlg.selectedFiles().value(0, dlg.directory().absolutePath());
    if (!folder.isEmpty()) lPath->setText(QDir::cleanPath(folder));
}

void TfrmImportFromNardex::btnGoClick() {
    if (!WC().IsSupervisor) DenyWrite();
    const QString dossier = lPath->text();
    if (dossier.isEmpty()) {
        InfoBox(QStringLiteral("Choisissez d'abord le dossier de l'ancienne version (Chemin)."));
        return;
    }
    const QString year = edExer->text().trimmed();
    if (!migr::IsYearFolderName(year)) {
        ErrorBox(QStringLiteral("Le nom de l'exercice doit être le nom d'un seul dossier, sans \"/\" ni \"\\\"."));
        return;
    }
    OldYearFolder = QDir(dossier).filePath(year);
    if (!QFileInfo(OldYearFolder).isDir()) {
        ErrorBox(QStringLiteral("Le dossier %1 est introuvable.").arg(OldYearFolder));
        return;
    }
    // The mark is the open year's own: another year, or a new database, is not asked.
    const QDate doneOn = migr::YearMigratedOn(*DM(), OldYearFolder);
    if (doneOn.isValid() &&
        MsgBox(QStringLiteral("Les données de %1 ont déjà été importées le %2.\rLes importer une seconde fois ?")
                   .arg(OldYearFolder, FormatDate(doneOn)),
               mtConfirmation, mbYesNo) != mrYes)
        return;
    BusyCursor busy;
    ListBox1->clear();
    const bool done = RunInFrench(
        QStringLiteral("La migration de %1 a échoué.").arg(OldYearFolder),
        QStringLiteral("Rien n'a été importé : le dossier est resté tel qu'il était."),
        [this] { migr::MigrateYear(*DM(), OldYearFolder, [this](const QString& t) { addLog(t); }); },
        [this](const QString& t) { addLog(t); });
    if (!done) return;
    InfoBox(QStringLiteral("Transfert Terminé !"));
}

QString TfrmImportFromNardex::dossierFolder() const {
    const QString dossier = lPath->text();
    if (dossier.isEmpty()) throw std::runtime_error("Choisissez d'abord le dossier de l'ancienne version (Chemin).");
    return dossier;
}

QString TfrmImportFromNardex::yearFolder() const {
    const QString year = edExer->text().trimmed();
    if (!migr::IsYearFolderName(year))
        throw std::runtime_error("Le nom de l'exercice doit être le nom d'un seul dossier, sans \"/\" ni \"\\\".");
    return QDir(dossierFolder()).filePath(year);
}

void TfrmImportFromNardex::ToolClick(int n) {
    if (!WC().IsSupervisor) DenyWrite();
    TDM& dm = *DM();
    auto done = [](const char* text) { InfoBox(QString::fromUtf8(text)); };
    switch (n) {
    case 1: {
        const QString folder = yearFolder();
        if (MsgBox(QStringLiteral("Le contenu de la table T_STK_INIT sera remplacé par les stocks initiaux de %1.\r"
                                  "Continuer ?")
                       .arg(folder),
                   mtConfirmation, mbYesNo) != mrYes)
            return;
        addLog(QStringLiteral("  -  Transfert des Stocks Initiaux "));
        BusyCursor busy;
        migr::ToolOpeningStock(dm, folder);
        done("Terminé !");
        break;
    }
    case 2:
        migr::ToolRepairPaymentIds(dm);
        done("Terminé !");
        break;
    case 3:
        for (const QString& name : migr::CheckClients(dm, dossierFolder())) ListBox1->addItem(name);
        break;
    case 5:
        migr::ToolWidenPaymentIds(dm);
        done("Terminé !");
        break;
    case 6: {
        QString kept;
        migr::ToolFamilyIds(dossierFolder(), &kept);
        addLog(QStringLiteral("  -  Ancienne table des articles gardée sous ") + QFileInfo(kept).fileName());
        break;
    }
    case 7:
        OldYearFolder = yearFolder();
        addLog(QStringLiteral("  -  Transfert des Clients"));
        migr::ToolCustomerBalances(dm, dossierFolder(), OldYearFolder);
        done("Terminé !");
        break;
    case 8: {
        ListBox1->clear();
        addLog(QStringLiteral("  -  Transfert des Articles"));
        int kept = 0;
        migr::ToolArticleStock(dm, dossierFolder(), &kept);
        if (kept > 0)
            addLog(
                QStringLiteral("  -  %1 article(s) ayant déjà leur stock initial, laissé(s) tel(s) quel(s)").arg(kept));
        done("Terminé !");
        break;
    }
    case 9:
        OldYearFolder = yearFolder();
        addLog(QStringLiteral("  -  Transfert des Fournisseurs "));
        migr::ToolSupplierBalances(dm, dossierFolder(), OldYearFolder);
        done("Terminé !");
        break;
    case 10: {
        const QString folder = yearFolder();
        if (MsgBox(QStringLiteral("Les tables SLD_EMB, FENT_EMB_CL, FDET_EMB_CL, FENT_EMB_FR et FDET_EMB_FR seront "
                                  "vidées puis remplies depuis %1.\rContinuer ?")
                       .arg(folder),
                   mtConfirmation, mbYesNo) != mrYes)
            return;
        addLog(QStringLiteral("  -  Transfert des S.I Emballages "));
        BusyCursor busy;
        migr::ToolPackaging(dm, dossierFolder(), folder);
        done("Terminé !");
        break;
    }
    case 11:
    case 12: {
        QFileDialog dlg(this, QStringLiteral("Choisir le classeur du catalogue"));
        dlg.setObjectName(QStringLiteral("dlgClasseur"));
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setNameFilters({QStringLiteral("Classeur Excel 97-2003 (*.xls)"), QStringLiteral("Tous les fichiers (*)")});
        if (!lPath->text().isEmpty()) dlg.setDirectory(lPath->text());
        if (ShowModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
        const QString workbook = dlg.selectedFiles().first();
        {
            BusyCursor busy;
            if (n == 11)
                migr::ToolWorkbookFamilies(dm, workbook);
            else
                migr::ToolWorkbookArticles(dm, workbook, lPath->text());
        }
        done("Importation terminée !");
        break;
    }
    case 13:
        addLog(QStringLiteral("  -  Transfert des Fournisseurs "));
        migr::ToolSuppliers(dm, dossierFolder());
        done("Import terminé !");
        break;
    default: break;
    }
}
