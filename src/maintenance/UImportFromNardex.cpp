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
#include <stdexcept>
#include "core/UConnect.h"
#include "core/USchemaUpgrade.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "documents/LineChecks.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "fb/RowBlocks.h"
#include "maintenance/ImportTotals.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/ParadoxTable.h"
#include "platform/Win1252.h"
#include "platform/XlsSheet.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"
#include "platform/SafeFiles.h"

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

// The opening stock of the rows of an old SI table whose code is a number.
int insertOpeningStock(fb::Connection& c, const OldTable& si) {
    MapRows rows(c, QStringLiteral("T_STK_INIT"));
    int n = 0;
    for (const QVariantList& row : si.t.rows) {
        const OldRow r{si, row};
        const qint64 art = r.code("CODE", kArticleIdMost);
        if (art < 0) continue;
        rows.add({{QStringLiteral("ID_ART"), art},
                  {QStringLiteral("DATE_SLD"), QVariant()},
                  {QStringLiteral("QTE"), m(r.quantity("SI"))},
                  {QStringLiteral("P_UNIT"), m(Money())},
                  {QStringLiteral("ID_DEPOT"), -1}});
        ++n;
    }
    rows.flush();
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
std::vector<DocumentStep> documentSteps(const OldYear& y) {
    return {
        {"  -  Transfert des Ventes ", y.fent, y.fdet, "GEN_ID_FENT", "FENT", "FDET", false, true,
         [](const OldRow& r, qint64 id, const QString& oldNo, QVariantMap& h) {
             const Money sign = creditSign(r);
             h[QStringLiteral("NOFACT")] = PadLeft(QString::number(id), QStringLiteral("0"), 6);
             h[QStringLiteral("NOFACT1")] = oldNo;
             h[QStringLiteral("ID_CLIENT")] = r.code("CLIENT");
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
         [](const OldRow& r, qint64, const QString& oldNo, QVariantMap& h) {
             const Money sign = creditSign(r);
             h[QStringLiteral("NOFACT")] = PadLeft(oldNo, QStringLiteral("0"), 5);
             h[QStringLiteral("ID_FOUR")] = r.code("FOUR");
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
         [](const OldRow& r, qint64, const QString& oldNo, QVariantMap& h) {
             h[QStringLiteral("NOFACT")] = PadLeft(oldNo, QStringLiteral("0"), 5);
             h[QStringLiteral("ID_CLIENT")] = r.code("CLIENT");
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
         [](const OldRow& r, qint64, const QString& oldNo, QVariantMap& h) {
             h[QStringLiteral("NOFACT")] = PadLeft(oldNo, QStringLiteral("0"), 5);
             h[QStringLiteral("ID_CLIENT")] = r.code("CLIENT");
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

// One kind of document: its headers under ids drawn at once, each with its lines.
void migrateDocuments(fb::Connection& c, const DocumentStep& doc, const MigrationStamp& stamp) {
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
        int num = 0;
        std::vector<TotalsLine> totalsLines;
        for (const QVariantList* lp : lines.value(oldNo)) {
            const OldRow l{doc.lines, *lp};
            QVariantMap d;
            d[QStringLiteral("ID_FACT")] = id;
            d[QStringLiteral("ID_ART")] = l.code("CODE", kArticleIdMost);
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
}

// One payment table: the old ids widened by one "0" after their letter.
void migratePayments(fb::Connection& c, const PaymentStep& pay, const MigrationStamp& stamp) {
    MapRows rows(c, QLatin1String(pay.target));
    const int cHour = pay.table.col(QStringLiteral("VHOUR"));
    qint64 nextId = drawIds(c, pay.generator, qint64(pay.table.t.rows.size()));
    for (const QVariantList& row : pay.table.t.rows) {
        const OldRow r{pay.table, row};
        const QTime hour = cHour >= 0 ? timeOf(OldTable::at(row, cHour)) : QTime();
        const QString oldId = textOf(r("ID")).trimmed();
        QVariantMap p;
        p[QLatin1String(pay.key)] = nextId++;
        p[QLatin1String(pay.party)] = r.code(pay.oldParty);
        p[QLatin1String(pay.date)] = r.date("VDATE");
        p[QLatin1String(pay.time)] = hour.isValid() ? hour : stamp.time;
        p[QStringLiteral("MONTANT")] = m(r.amount("MONTANT"));
        p[QStringLiteral("CHQ")] = pay.cheque && boolOf(r("CHQ")) ? 1 : 0;
        p[QStringLiteral("LIBELLE")] = textOf(r("LIBELLE")).left(40);
        p[QStringLiteral("ID")] =
            oldId.isEmpty() ? QString() : oldId.left(1) + QLatin1Char('0') + oldId.mid(1, pay.digits);
        p[QStringLiteral("DATEM")] = stamp.today;
        p[QStringLiteral("USERID")] = stamp.user;
        rows.add(p);
    }
    rows.flush();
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

    fb::Connection& c = dm.NARDEX;
    const QString user = WC().CurrentUserName.left(20);
    auto hook = [](int step) {
        if (migrationStepHook()) migrationStepHook()(step);
    };
    const bool ok = dm.WriteStep([&] {
        const QDateTime now = SessionNow();
        const MigrationStamp stamp{now.date(), WholeSeconds(now.time()), user};

        int stepNo = 1;
        for (const DocumentStep& doc : documentSteps(old)) {
            say(doc.title);
            migrateDocuments(c, doc, stamp);
            hook(++stepNo);
        }

        // Opening stock: the rows whose code is a number.
        say("  -  Transfert des Stocks Initiaux ");
        insertOpeningStock(c, old.si);
        hook(++stepNo);

        const PaymentStep payments[] = {
            {"  -  Transfert des Versements clients ", old.vcr, "FVCR", "GEN_ID_VCR", "ID_VCR", "ID_CLIENT",
             "CD_CLIENT", "DATE_VCR", "TIME_VCR", true, 5},
            {"  -  Transfert des Versements Fournis. ", old.vfr, "FVFR", "GEN_ID_VFR", "ID_VFR", "ID_FOUR", "CD_FOUR",
             "DATE_VFR", "TIME_VFR", false, 4},
        };
        for (const PaymentStep& pay : payments) {
            say(pay.title);
            ++stepNo;
            migratePayments(c, pay, stamp);
            hook(stepNo);
        }
    });
    if (!ok) throw SilentAbort();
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
        fb::Query(dm.NARDEX, QStringLiteral("DELETE FROM T_STK_INIT")).ExecSQL();
        n = insertOpeningStock(dm.NARDEX, si);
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
    QHash<QString, qint64> byName;
    {
        fb::Query q(dm.NARDEX, QStringLiteral("SELECT ID_CLIENT, NOM FROM FCL"));
        for (q.Open(); !q.Eof(); q.Next()) {
            const QString nom = q.FieldByIndex(1).AsString();
            if (!byName.contains(nom)) byName.insert(nom, q.FieldByIndex(0).AsInteger());
        }
    }
    int n = 0;
    step(dm, [&] {
        n = 0;
        fb::Query u(dm.NARDEX, QStringLiteral("UPDATE FCL SET OLDSOLDE=:SOLDE WHERE ID_CLIENT=:ID_CLIENT"));
        for (const QVariantList& r : old.t.rows) {
            // Matched by name, exactly as written (letter case counts).
            const QString name = textOf(OldTable::at(r, old.col(QStringLiteral("NOM")))).left(100).trimmed();
            const auto it = byName.constFind(name);
            if (it == byName.constEnd()) continue;
            const QString code = textOf(OldTable::at(r, old.col(QStringLiteral("CODE")))).trimmed();
            u.ParamByName(QStringLiteral("SOLDE")).AsDecimal(sc.value(code));
            u.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(*it);
            u.ExecSQL();
            ++n;
        }
    });
    return n;
}

int ToolArticleStock(TDM& dm, const QString& dossierFolder) {
    const OldTable art = readOld(dossierFolder, QStringLiteral("FART.DB"),
                                 {QStringLiteral("CODE"), QStringLiteral("QT_ST"), QStringLiteral("P_HA")});
    int n = 0;
    step(dm, [&] {
        n = 0;
        const QDateTime now = SessionNow();
        std::unique_ptr<fb::Query> q;
        for (const QVariantList& r : art.t.rows) {
            const qint64 code = codeOf(OldTable::at(r, art.col(QStringLiteral("CODE"))));
            if (code < 0) continue;
            insertRow(dm.NARDEX, q, QStringLiteral("T_STK_INIT"),
                      {{QStringLiteral("ID_ART"), code},
                       {QStringLiteral("DATE_SLD"), now.date()},
                       {QStringLiteral("QTE"), m(moneyOf(OldTable::at(r, art.col(QStringLiteral("QT_ST")))))},
                       {QStringLiteral("P_UNIT"), m(moneyOf(OldTable::at(r, art.col(QStringLiteral("P_HA")))))},
                       {QStringLiteral("ID_DEPOT"), -1}});
            ++n;
        }
    });
    return n;
}

int ToolSupplierBalances(TDM& dm, const QString& dossierFolder, const QString& yearFolder) {
    const OldTable ff = readOld(dossierFolder, QStringLiteral("FF.DB"), {QStringLiteral("CODE")});
    const QHash<QString, Money> sf = balances(yearFolder, QStringLiteral("SF.DB"));
    int n = 0;
    step(dm, [&] {
        n = 0;
        fb::Query u(dm.NARDEX, QStringLiteral("UPDATE FFR SET OLDSOLDE=:SOLDE WHERE ID_FOUR=:ID_FOUR"));
        for (const QVariantList& r : ff.t.rows) {
            const QString code = textOf(OldTable::at(r, ff.col(QStringLiteral("CODE")))).trimmed();
            const qint64 id = codeOf(code);
            if (id < 0)
                fail(QStringLiteral("Le code fournisseur « %1 » de l'ancienne version n'est pas un nombre.").arg(code));
            u.ParamByName(QStringLiteral("SOLDE")).AsDecimal(sf.value(code));
            u.ParamByName(QStringLiteral("ID_FOUR")).AsInteger(id);
            u.ExecSQL();
            ++n;
        }
    });
    return n;
}

int ToolPackaging(TDM& dm, const QString& yearFolder) {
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
    int n = 0;
    step(dm, [&] {
        n = 0;
        fb::Connection& c = dm.NARDEX;
        for (const char* t : {"SLD_EMB", "FDET_EMB_CL", "FENT_EMB_CL", "FDET_EMB_FR", "FENT_EMB_FR"})
            fb::Query(c, QStringLiteral("DELETE FROM ") + QLatin1String(t)).ExecSQL();
        std::unique_ptr<fb::Query> q;
        for (const QVariantList& r : sld.t.rows) {
            auto v = [&](const char* col) { return OldTable::at(r, sld.col(QLatin1String(col))); };
            insertRow(c, q, QStringLiteral("SLD_EMB"),
                      {{QStringLiteral("TYPE_TIERS"), textOf(v("TYPE_TIERS")).left(1)},
                       {QStringLiteral("ID_TIERS"), codeOf(v("ID_TIERS"))},
                       {QStringLiteral("ID_EMB"), codeOf(v("ID_EMB"))},
                       {QStringLiteral("QTE"), codeOf(v("QTE"))}});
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
                auto v = [&](const char* col) { return OldTable::at(r, ent.col(QLatin1String(col))); };
                const qint64 id =
                    dm.GenId(supplier ? QStringLiteral("GEN_ID_EMB_FR") : QStringLiteral("GEN_ID_EMB_CL"));
                QVariantMap h{{QStringLiteral("ID_FACT"), id},
                              {QStringLiteral("DFACT"), v("DFACT").toDate()},
                              {QStringLiteral("HFACT"), timeOf(v("HFACT"))},
                              {QStringLiteral("ID_CHAUF"), -1},
                              {QStringLiteral("ID_CAMION"), -1},
                              {QStringLiteral("DATEM"), today},
                              {QStringLiteral("USERID"), user}};
                if (supplier) {
                    h[QStringLiteral("ANNEE")] = year;
                    h[QStringLiteral("ID_FOUR")] = codeOf(v("FOUR"));
                } else {
                    h[QStringLiteral("ID_CLIENT")] = codeOf(v("CLIENT"));
                }
                insertRow(c, head, supplier ? QStringLiteral("FENT_EMB_FR") : QStringLiteral("FENT_EMB_CL"), h);
                for (const QVariantList* l : lines.value(textOf(v("NOFACT")).trimmed())) {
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
        const QDateTime now = SessionNow();
        const QString user = WC().CurrentUserName.left(20);
        std::unique_ptr<fb::Query> q;
        qint64 last = 0;
        for (const QVariantList& r : four.t.rows) {
            auto v = [&](const char* col) { return textOf(OldTable::at(r, four.col(QLatin1String(col)))); };
            const QString wilaya = v("WIL_FR");
            last = dm.GenId(QStringLiteral("GEN_ID_FOUR"));
            insertRow(c, q, QStringLiteral("FFR"),
                      {{QStringLiteral("ID_FOUR"), last},
                       {QStringLiteral("NOM"), v("NOM_FR").left(60)},
                       {QStringLiteral("CONTACT"), v("CONTACT").left(30)},
                       {QStringLiteral("ACTIVITE"), QString()},
                       {QStringLiteral("ADR"), v("ADR_FR").left(60)},
                       {QStringLiteral("VILLE"), v("VILLE").left(20)},
                       {QStringLiteral("ID_WIL"),
                        wilaya == QLatin1String("ALGER")            ? 16
                            : wilaya == QLatin1String("TIZI OUZOU") ? 15
                                                                    : -1},
                       {QStringLiteral("TEL"), v("TPH_FR").left(30)},
                       {QStringLiteral("FAX"), v("FAX_FR").left(30)},
                       {QStringLiteral("MOB"), QVariant()},
                       {QStringLiteral("EMAIL"), QString()},
                       {QStringLiteral("SITE"), QString()},
                       {QStringLiteral("MF"), v("MFI_FR").left(20)},
                       {QStringLiteral("RC"), v("NRC_FR").left(20)},
                       {QStringLiteral("AI"), QString()},
                       {QStringLiteral("CB"), QString()},
                       {QStringLiteral("OLDSOLDE"), m(Money())},
                       {QStringLiteral("CURSOLDE"), m(Money())},
                       {QStringLiteral("DATEC"), now.date()},
                       {QStringLiteral("DATEM"), now.date()},
                       {QStringLiteral("ID_USER"), user}});
            ++n;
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

int ToolWorkbookArticles(TDM& dm, const QString& workbook) {
    const Catalogue cat = readCatalogue(workbook);
    // Every row checked before anything is written.
    std::vector<CatalogueArticle> articles;
    articles.reserve(cat.rows.size());
    for (const size_t r : cat.rows) articles.push_back(articleOf(cat, r));
    int n = 0;
    step(dm, [&] {
        n = 0;
        fb::Connection& c = dm.NARDEX;
        const QHash<QString, qint64> families = familiesByName(c);
        const QDate today = SessionToday();
        const QString user = WC().CurrentUserName.left(20);
        fb::Query q(c,
                    QStringLiteral("INSERT INTO FART (ID_ART, CODE_B, DESIG, ID_FAM, REF, VISIBLE, ID_MARK, RAYON, "
                                   "COND, EMBALLAGE, POIDS, ID_EMBALLAGE, UM, QT_ST, STK_AL, P_HA, P_VENTE, "
                                   "IS_PERISSABLE, TVA, PV1, PV2, PV3, PV4, TX_HUILE, ID_USER, DATEC, DATEM) "
                                   "VALUES (:ID_ART, :CODE_B, :DESIG, :ID_FAM, :REF, 1, -1, '', 1, '', 0, -1, :UM, "
                                   "0, 1, :P_HA, :P_VENTE, 0, 17, :PV1, :PV2, 0, 0, 0, :ID_USER, :DATEC, :DATEM)"));
        for (const CatalogueArticle& a : articles) {
            q.ParamByName(QStringLiteral("ID_ART")).AsInteger(dm.GenId(QStringLiteral("GEN_ID_ART")));
            q.ParamByName(QStringLiteral("CODE_B")).AsString(a.codeB);
            q.ParamByName(QStringLiteral("DESIG")).AsString(a.desig);
            q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(families.value(a.family, -1));
            q.ParamByName(QStringLiteral("REF")).AsString(a.ref);
            q.ParamByName(QStringLiteral("UM")).AsString(a.unit);
            q.ParamByName(QStringLiteral("P_HA")).AsDecimal(a.pHa);
            q.ParamByName(QStringLiteral("P_VENTE")).AsDecimal(a.pVente);
            q.ParamByName(QStringLiteral("PV1")).AsDecimal(a.pv1);
            q.ParamByName(QStringLiteral("PV2")).AsDecimal(a.pv2);
            q.ParamByName(QStringLiteral("ID_USER")).AsString(user);
            q.ParamByName(QStringLiteral("DATEC")).AsDate(today);
            q.ParamByName(QStringLiteral("DATEM")).AsDate(today);
            q.ExecSQL();
            ++n;
        }
    });
    return n;
}

} // namespace migr

// ---------------------------------------------------------------- the window

namespace {
const QString kMigrationSection = QStringLiteral("IMPORT_NARDEX");
QString dossierIni() { return WC().DossierSettingsDir + QStringLiteral("NARDEX.INI"); }
} // namespace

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
        {"S.I", "Stocks initiaux depuis la table SI du dossier A2010 (remplace T_STK_INIT)"},
        {"VCR", "Répare les identifiants des versements clients : une lettre et six chiffres"},
        {"Check client", "Liste les anciens clients dont le nom existe déjà"},
        {"Check four", "Aucune action"},
        {"Button5", "Élargit d'un « 0 » les identifiants de versements encore dans l'ancienne forme"},
        {"Button6", "Écrit les codes de famille dans une copie de l'ancienne table des articles"},
        {"Soldeclient", "Soldes initiaux des clients (par nom), depuis SC de l'exercice"},
        {"Sld Art", "Stocks initiaux depuis le stock des anciens articles"},
        {"Sld Four", "Soldes initiaux des fournisseurs (par code), depuis SF de l'exercice"},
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
    IniFile ini(dossierIni());
    const QString doneOn = ini.ReadString(kMigrationSection, OldYearFolder);
    if (!doneOn.isEmpty() &&
        MsgBox(QStringLiteral("Les données de %1 ont déjà été importées le %2.\rLes importer une seconde fois ?")
                   .arg(OldYearFolder, doneOn),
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
    ini.WriteString(kMigrationSection, OldYearFolder, FormatDate(SessionToday()));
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
        const QString folder = QDir(dossierFolder()).filePath(QStringLiteral("A2010"));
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
    case 8:
        ListBox1->clear();
        addLog(QStringLiteral("  -  Transfert des Articles"));
        migr::ToolArticleStock(dm, dossierFolder());
        done("Terminé !");
        break;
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
        migr::ToolPackaging(dm, folder);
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
                migr::ToolWorkbookArticles(dm, workbook);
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
