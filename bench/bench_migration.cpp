// Timing of the migration from the earlier edition into a copy of the year's
// dossier (bench/YearDossier.h): an old dossier in Paradox tables (written
// here with pxlib, as the tests write theirs), its customers, suppliers and
// articles under the old edition's codes, which are not the dossier's ids,
// and a year of it of the year's size (200,000 sales invoices of 1,000,000
// lines, 20,000 purchases of 100,000 lines, the opening stock of the 100,000
// articles, 200,000 payments on each side, many of them the payments of an
// invoice or a purchase by its old number) and of a tenth of it, carried into the dossier,
// beside the best statements giving the same rows.
//
// The best statements: the old tables are Paradox files, which the engine
// cannot read, and Firebird 3 has no INSERT ... SELECT between two databases
// (EXECUTE STATEMENT ON EXTERNAL fetches row by row through a client
// anyway). So the best is the client's: the same tables read once with
// pxlib, each old code matched to the dossier's row as the migration matches
// it (the pair an earlier run kept, an article's reference or barcode, the
// name: the dossier's ids and names read once) and the pairs kept, and the
// same rows (same columns, same values, the same ids the codes were given,
// ids drawn by ranges, the stock in the default depot, an invoice's payments
// under its new number, the counter-price update) written with row blocks
// through the same triggers, in one transaction. The dossier has forced
// writes on, as the program's dossiers have them, and names its default
// depot. After each run the rows written are fingerprinted, ids taken from
// the first one: both sides must give the same.
//
//   bench_migration [runs] [tenth|year|both]    (default 2 runs, both; medians)
//
// Target: the migration within 1.5 times those statements.
#include <cmath>
#include <functional>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/USchemaUpgrade.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/RowBlocks.h"
#include "maintenance/UImportFromNardex.h"
#include "platform/Format.h"
#include "platform/ParadoxTable.h"

using bench::median;
using bench::ms;

namespace {

constexpr char A = 0x01, D = 0x02, N = 0x06, L = 0x09; // alpha, date, number, logical

struct Col {
    const char* name;
    char type;
    int length;
};

ParadoxTable table(std::initializer_list<Col> cols) {
    ParadoxTable t;
    for (const Col& c : cols) t.fields.push_back({QString::fromLatin1(c.name), c.type, c.length});
    return t;
}

void write(const QString& folder, const char* file, const ParadoxTable& t) {
    QString error;
    if (!WriteParadoxTable(QDir(folder).filePath(QString::fromLatin1(file)), t, &error))
        throw std::runtime_error(error.toStdString());
}

QString padded(int n, int width) { return QString::number(n).rightJustified(width, QLatin1Char('0')); }

// The old edition's codes: the dossier's customer k was the old code k + 7,
// its supplier k the code k + 3, its article k the code k + 1000. The old
// tables name each by its code and by the dossier's name of it.
constexpr int kCustomerShift = 7, kSupplierShift = 3, kArticleShift = 1000;
QString customerCode(int k) { return QString::number(k + kCustomerShift); }
QString supplierCode(int k) { return QString::number(k + kSupplierShift); }
QString articleCode(int k) { return QString::number(k + kArticleShift); }

// The first `count` rows of a dossier table: id and name.
std::vector<std::pair<qint64, QString>> dossierNames(fb::Connection& c, const char* table, const char* id,
                                                     const char* name, int count) {
    std::vector<std::pair<qint64, QString>> out;
    fb::Query q(c,
                QStringLiteral("SELECT FIRST %1 %2, %3 FROM %4 WHERE %2 > 0 ORDER BY %2")
                    .arg(count)
                    .arg(QLatin1String(id), QLatin1String(name), QLatin1String(table)));
    for (q.Open(); !q.Eof(); q.Next()) out.emplace_back(q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsString());
    q.Close();
    c.Commit();
    return out;
}

// The old dossier's customers, suppliers and articles: the dossier's first
// ones of the sizes, under their old codes.
void writeDossier(const QString& folder, const bench::YearSizes& n, fb::Connection& c) {
    {
        ParadoxTable fcl = table({{"CODE", A, 6}, {"NOM", A, 40}});
        for (const auto& [id, name] : dossierNames(c, "FCL", "ID_CLIENT", "NOM", n.customers))
            fcl.rows.push_back({customerCode(int(id)), name});
        write(folder, "FCL.DB", fcl);
    }
    {
        ParadoxTable four = table({{"CODE", A, 6},
                                   {"NOM_FR", A, 40},
                                   {"CONTACT", A, 20},
                                   {"ADR_FR", A, 30},
                                   {"VILLE", A, 20},
                                   {"WIL_FR", A, 20},
                                   {"TPH_FR", A, 15},
                                   {"FAX_FR", A, 15},
                                   {"MFI_FR", A, 15},
                                   {"NRC_FR", A, 15}});
        for (const auto& [id, name] : dossierNames(c, "FFR", "ID_FOUR", "NOM", n.suppliers))
            four.rows.push_back({supplierCode(int(id)), name, QString(), QString(), QString(), QString(), QString(),
                                 QString(), QString(), QString()});
        write(folder, "FOUR.DB", four);
    }
    {
        ParadoxTable fart = table({{"CODE", A, 8}, {"DESIG", A, 40}, {"TVA", N, 8}});
        for (const auto& [id, name] : dossierNames(c, "FART", "ID_ART", "DESIG", n.articles))
            fart.rows.push_back({articleCode(int(id)), name, 19.0});
        write(folder, "FART.DB", fart);
    }
}

// The old year folder of the given sizes: sales invoices, purchases, the
// opening stock of every article, the payments (every other one of the
// first ones an invoice's or a purchase's, by its old number and party);
// pro formas and delivery notes empty (the year's dossier holds none).
// Codes stay within the old dossier's customers, suppliers and articles.
// A document's pre-tax total and its VAT at one rate, as its lines give them
// (the migration holds each header to its lines).
struct OldTotals {
    double ht = 0;
    double tva = 0;
};
std::vector<OldTotals> totalsOfLines(int documents, int lines, double rate,
                                     const std::function<std::pair<double, double>(int)>& qtyPrice) {
    std::vector<OldTotals> t(static_cast<size_t>(documents));
    const int per = lines / documents;
    for (int l = 0; l < lines; ++l) {
        const auto [q, p] = qtyPrice(l);
        t[size_t(l / per)].ht += q * p;
    }
    for (OldTotals& d : t) {
        d.ht = std::round(d.ht * 100) / 100;
        d.tva = std::floor(d.ht * rate + 1e-6) / 100;
    }
    return t;
}

void writeYear(const QString& y, const bench::YearSizes& n) {
    const QDate first(2015, 1, 1);
    const auto saleLine = [](int l) { return std::make_pair(double(1 + l % 7), 250.1); };
    const auto purchaseLine = [](int l) { return std::make_pair(double(10 + l % 11), 160.0); };
    const std::vector<OldTotals> sales = totalsOfLines(n.invoices, n.invoiceLines, 19, saleLine);
    const std::vector<OldTotals> purchases = totalsOfLines(n.purchases, n.purchaseLines, 19, purchaseLine);
    {
        ParadoxTable fent = table({{"NOFACT", A, 6},
                                   {"DFACT", D, 4},
                                   {"CLIENT", A, 6},
                                   {"MP", A, 2},
                                   {"BNQ", A, 20},
                                   {"CHQ", A, 20},
                                   {"AVOIR", L, 1},
                                   {"MTHT", N, 8},
                                   {"MTTVA", N, 8},
                                   {"MTREMISE", N, 8},
                                   {"MTTMB", N, 8}});
        for (int i = 0; i < n.invoices; ++i)
            fent.rows.push_back({padded(i + 1, 6), first.addDays(i * 360LL / n.invoices),
                                 customerCode(1 + i % n.customers),
                                 i % 3 == 0 ? QStringLiteral("2") : QStringLiteral("0"), QString(), QString(),
                                 i % 50 == 0, sales[size_t(i)].ht, sales[size_t(i)].tva, 0.0, 12.5});
        write(y, "FENT.DB", fent);
    }
    {
        ParadoxTable fdet = table({{"NOFACT", A, 6},
                                   {"NO", A, 3},
                                   {"CODE", A, 8},
                                   {"DESIG", A, 40},
                                   {"QTE", N, 8},
                                   {"P_UNIT", N, 8},
                                   {"TVA", N, 8}});
        const int per = n.invoiceLines / n.invoices;
        for (int l = 0; l < n.invoiceLines; ++l) {
            const int art = 1 + int((l * 37LL) % n.articles);
            fdet.rows.push_back({padded(l / per + 1, 6), QString::number(1 + l % per), articleCode(art),
                                 QStringLiteral("ARTICLE %1").arg(art), saleLine(l).first, saleLine(l).second, 19.0});
        }
        write(y, "FDET.DB", fdet);
    }
    {
        ParadoxTable hfact = table({{"NOFACT", A, 6},
                                    {"DFACT", D, 4},
                                    {"FOUR", A, 6},
                                    {"NOFACTFOUR", A, 10},
                                    {"DFACTFOUR", D, 4},
                                    {"MP", A, 2},
                                    {"BNQ", A, 20},
                                    {"CHQ", A, 20},
                                    {"REMISE", N, 8},
                                    {"AVOIR", L, 1},
                                    {"MTHT", N, 8},
                                    {"MTTVA", N, 8},
                                    {"MTREMISE", N, 8},
                                    {"MTTMB", N, 8}});
        for (int i = 0; i < n.purchases; ++i) {
            const QDate d = first.addDays(i * 360LL / n.purchases);
            hfact.rows.push_back(
                {padded(i + 1, 5), d, supplierCode(1 + i % n.suppliers), QStringLiteral("F%1").arg(i + 1), d,
                 i % 3 == 0 ? QStringLiteral("2") : QStringLiteral("1"), QStringLiteral("BEA"), QString::number(i), 0.0,
                 i % 40 == 0, purchases[size_t(i)].ht, purchases[size_t(i)].tva, 0.0, 80.0});
        }
        write(y, "HFACT.DB", hfact);
    }
    {
        ParadoxTable hfdet =
            table({{"NOFACT", A, 6}, {"CODE", A, 8}, {"QTE", N, 8}, {"P_UNIT", N, 8}, {"TVA", N, 8}, {"CTL", A, 1}});
        const int per = n.purchaseLines / n.purchases;
        for (int l = 0; l < n.purchaseLines; ++l)
            hfdet.rows.push_back({padded(l / per + 1, 5), articleCode(1 + int((l * 53LL) % n.articles)),
                                  purchaseLine(l).first, purchaseLine(l).second, 19.0, QStringLiteral("1")});
        write(y, "HFDETAIL.DB", hfdet);
    }
    write(y, "FENTP.DB",
          table({{"NOFACT", A, 6},
                 {"DFACT", D, 4},
                 {"CLIENT", A, 6},
                 {"MP", A, 2},
                 {"REMISE", N, 8},
                 {"MTHT", N, 8},
                 {"MTTVA", N, 8},
                 {"MTREMISE", N, 8},
                 {"MTTMB", N, 8}}));
    write(y, "FDETP.DB",
          table({{"NOFACT", A, 6},
                 {"NO", A, 3},
                 {"CODE", A, 8},
                 {"DESIG", A, 40},
                 {"QTE", N, 8},
                 {"P_UNIT", N, 8},
                 {"TVA", N, 8},
                 {"CTL", A, 1}}));
    write(y, "FENTBL.DB",
          table({{"NOFACT", A, 6}, {"DFACT", D, 4}, {"CLIENT", A, 6}, {"MTHT", N, 8}, {"MTTVA", N, 8}, {"NB", A, 30}}));
    write(y, "FDETBL.DB",
          table({{"NOFACT", A, 6},
                 {"CODE", A, 8},
                 {"DESIG", A, 40},
                 {"QTE", N, 8},
                 {"P_UNIT", N, 8},
                 {"TVA", N, 8},
                 {"CTL", A, 1}}));
    {
        ParadoxTable si = table({{"CODE", A, 8}, {"SI", N, 8}});
        for (int a = 1; a <= n.articles; ++a) si.rows.push_back({articleCode(a), double(10 + a % 13)});
        write(y, "SI.DB", si);
    }
    {
        ParadoxTable vcr = table(
            {{"CD_CLIENT", A, 6}, {"LIBELLE", A, 40}, {"ID", A, 8}, {"VDATE", D, 4}, {"CHQ", L, 1}, {"MONTANT", N, 8}});
        ParadoxTable vfr =
            table({{"CD_FOUR", A, 6}, {"LIBELLE", A, 40}, {"ID", A, 8}, {"VDATE", D, 4}, {"MONTANT", N, 8}});
        for (int i = 0; i < n.payments; ++i) {
            const QDate d = first.addDays(i * 360LL / n.payments);
            // Payment i of an even i is invoice i's (and purchase i's), of its party.
            const bool sale = i % 2 == 0 && i < n.invoices, purchase = i % 2 == 0 && i < n.purchases;
            vcr.rows.push_back(
                {customerCode(1 + i % n.customers), QStringLiteral("VERSEMENT %1").arg(i + 1),
                 sale ? QStringLiteral("F") + padded(i + 1, 5) : QStringLiteral("V") + padded(i % 100000, 5), d,
                 i % 3 == 0, 1500.0 + i % 100});
            vfr.rows.push_back(
                {supplierCode(1 + i % n.suppliers), QStringLiteral("REGLEMENT %1").arg(i + 1),
                 purchase ? QStringLiteral("H") + padded(i + 1, 4) : QStringLiteral("R") + padded(i % 10000, 4), d,
                 2500.0 + i % 100});
        }
        write(y, "VCR.DB", vcr);
        write(y, "VFR.DB", vfr);
    }
}

// The old dossier folder of those sizes and its year folder A2015, written
// once (pxlib writes a million lines in minutes) and kept in the timing
// programs' cache folder; the year folder comes back. Named after the year's
// dossier it was written from.
constexpr int kOldYearVersion = 3;
QString oldYearFolder(const bench::YearSizes& n, fb::Connection& c) {
    const QString folder = bench::benchCacheDir() +
        QStringLiteral("/old_dossier_p%1_g%2_i%3")
            .arg(kOldYearVersion)
            .arg(bench::kYearGeneratorVersion)
            .arg(n.invoices);
    const QString year = folder + QStringLiteral("/A2015");
    QLockFile lock(folder + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    lock.lock();
    if (QFileInfo::exists(year + QStringLiteral("/VFR.DB"))) return year;
    const QString partial = folder + QStringLiteral(".tmp");
    QDir(partial).removeRecursively();
    QDir().mkpath(partial + QStringLiteral("/A2015"));
    QElapsedTimer t;
    t.start();
    writeDossier(partial, n, c);
    writeYear(partial + QStringLiteral("/A2015"), n);
    QDir(folder).removeRecursively();
    QDir().rename(partial, folder);
    std::printf("  old dossier written in %.1f s into %s\n", t.nsecsElapsed() / 1e9, qPrintable(folder));
    return year;
}

const char* const kFiles[] = {"FENT.DB",   "FDET.DB",   "HFACT.DB", "HFDETAIL.DB", "FENTP.DB", "FDETP.DB",
                              "FENTBL.DB", "FDETBL.DB", "SI.DB",    "VCR.DB",      "VFR.DB"};

// A table the migration writes, its key and the key's last value before it.
struct Written {
    const char* table;
    const char* key; // nullptr: every row (the dossier holds none before)
    qint64 base = 0;
};

qint64 scalar(fb::Connection& c, const QString& sql) {
    fb::Query q(c, sql);
    q.Open();
    const qint64 v = q.FieldByIndex(0).IsNull() ? 0 : q.FieldByIndex(0).AsInteger();
    q.Close();
    return v;
}

QString beyond(const Written& w) {
    return w.key ? QStringLiteral(" WHERE %1 > %2").arg(QLatin1String(w.key)).arg(w.base) : QString();
}

// The rows written beyond the base, as a count and a sum of each row's hash;
// keys (and the sales number made of the key) counted from the first row,
// the migration's time of day left out (each run has its own), and of a
// change stamp only whether the row has one.
QString fingerprint(fb::Connection& c, const Written& w) {
    const qint64 first = w.key
        ? scalar(c,
                 QStringLiteral("SELECT MIN(%1) FROM %2").arg(QLatin1String(w.key), QLatin1String(w.table)) + beyond(w))
        : 0;
    QStringList parts;
    {
        fb::Query q(c,
                    QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                   ":T ORDER BY RDB$FIELD_POSITION"));
        q.ParamByName(QStringLiteral("T")).AsString(QString::fromLatin1(w.table));
        for (q.Open(); !q.Eof(); q.Next()) {
            const QString f = q.FieldByIndex(0).AsString();
            if (f == QLatin1String("HFACT") || f.startsWith(QLatin1String("TIME_"))) continue;
            QString e = f;
            if (w.key && f == QLatin1String(w.key)) e = f + QStringLiteral(" - %1");
            if (QLatin1String(w.table) == QLatin1String("FENT") && f == QLatin1String("NOFACT"))
                e = QStringLiteral("CAST(NOFACT AS BIGINT) - %1");
            // A change stamp's value is the dossier's count of changes: whether the row has one counts.
            if (f == QLatin1String("CPT_MODIF")) e = QStringLiteral("IIF(CPT_MODIF IS NULL, 0, 1)");
            parts << QStringLiteral("COALESCE(CAST(%1 AS VARCHAR(250)), '~')").arg(e);
        }
    }
    fb::Query q(c,
                QStringLiteral("SELECT COUNT(*), SUM(MOD(HASH(%1), 1000000007)) FROM %2%3")
                    .arg(w.key ? parts.join(QStringLiteral(" || '|' || ")).arg(first)
                               : parts.join(QStringLiteral(" || '|' || ")),
                         QLatin1String(w.table), beyond(w)));
    q.Open();
    const QString out = QStringLiteral("%1:%2/%3")
                            .arg(QLatin1String(w.table))
                            .arg(q.FieldByIndex(0).AsInteger())
                            .arg(q.FieldByIndex(1).IsNull() ? 0 : q.FieldByIndex(1).AsInteger());
    q.Close();
    return out;
}

// Row blocks inserting `cols` into `table`, each value typed as its column.
std::unique_ptr<fb::RowBlocks> inserter(fb::Connection& c, const char* table, const QStringList& cols,
                                        std::vector<QByteArray>& keep) {
    QStringList params;
    std::vector<fb::RowBlocks::Value> decl;
    for (const QString& col : cols) {
        params << QLatin1Char(':') + col;
        keep.push_back(col.toLatin1());
        keep.push_back("TYPE OF COLUMN " + QByteArray(table) + '.' + col.toLatin1());
    }
    for (size_t i = keep.size() - 2 * size_t(cols.size()); i < keep.size(); i += 2)
        decl.push_back({keep[i].constData(), keep[i + 1].constData()});
    return std::make_unique<fb::RowBlocks>(
        c,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
            .arg(QLatin1String(table), cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
        decl);
}

qint64 drawIds(fb::Connection& c, const char* generator, qint64 count) {
    return scalar(c,
                  QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(QLatin1String(generator)).arg(count)) -
        count + 1;
}

QVariant m(Money v) { return QVariant::fromValue(v); }
Money money(const QVariant& v) { return Money::fromDouble(v.toDouble()); }
qint64 code(const QVariant& v) {
    bool ok = false;
    const qint64 c = v.toString().trimmed().toLongLong(&ok);
    return ok ? c : -1;
}
// A code or number as the dossier's references, barcodes and the old numbers
// are compared: its digits without leading zeros (empty: not all digits).
QString digits(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || !std::all_of(t.begin(), t.end(), [](QChar ch) { return ch.isDigit(); })) return QString();
    int i = 0;
    while (i < t.size() - 1 && t[i] == QLatin1Char('0')) ++i;
    return t.mid(i);
}

// The old codes of one kind given the dossier's ids, as the migration gives
// them: the pair an earlier run kept, then (articles) the code a reference or
// barcode holds, then the name; every pair kept in T_MIGR_CODE.
QHash<qint64, qint64> codesToIds(fb::Connection& c, fb::RowBlocks& keep, const char* kind, const char* table,
                                 const char* id, const char* name, const ParadoxTable& old, int nameLength) {
    const bool article = QLatin1String(kind) == QLatin1String("A");
    QHash<qint64, qint64> recorded;
    {
        fb::Query q(c,
                    QStringLiteral("SELECT M.OLD_CODE, M.NEW_ID FROM T_MIGR_CODE M WHERE M.KIND=:K AND EXISTS "
                                   "(SELECT 1 FROM %1 X WHERE X.%2=M.NEW_ID)")
                        .arg(QLatin1String(table), QLatin1String(id)));
        q.ParamByName(QStringLiteral("K")).AsString(QLatin1String(kind));
        for (q.Open(); !q.Eof(); q.Next())
            recorded.insert(q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsInteger());
    }
    QHash<QString, qint64> byName, byCode;
    {
        fb::Query q(c,
                    QStringLiteral("SELECT %1, %2%3 FROM %4 ORDER BY %1")
                        .arg(QLatin1String(id), QLatin1String(name),
                             article ? QStringLiteral(", REF, CODE_B") : QString(), QLatin1String(table)));
        for (q.Open(); !q.Eof(); q.Next()) {
            const qint64 key = q.FieldByIndex(0).AsInteger();
            byName.insert(q.FieldByIndex(1).AsString().trimmed(), key);
            if (article)
                for (int f : {2, 3}) {
                    const QString k = digits(q.FieldByIndex(f).AsString());
                    if (!k.isEmpty() && !byCode.contains(k)) byCode.insert(k, key);
                }
        }
    }
    QHash<qint64, qint64> ids;
    for (const QVariantList& r : old.rows) {
        const qint64 oldCode = code(r[0]);
        if (oldCode < 0 || ids.contains(oldCode)) continue;
        qint64 newId = recorded.value(oldCode, -1);
        if (newId < 0 && article) newId = byCode.value(QString::number(oldCode), -1);
        if (newId < 0) newId = byName.value(r[1].toString().left(nameLength).trimmed(), -1);
        if (newId < 0) throw std::runtime_error("an old code matches no row of the dossier");
        ids.insert(oldCode, newId);
        keep.add({QString::fromLatin1(kind), oldCode, newId});
    }
    return ids;
}

qint64 idOf(const QHash<qint64, qint64>& ids, const QVariant& oldCode) {
    const qint64 c = code(oldCode);
    return c < 0 ? -1 : ids.value(c, -1);
}

// A migrated document an old payment row may belong to.
struct Doc {
    qint64 id = -1;
    QString number;
    qint64 party = -1;
    qint64 mode = -1;
    bool twice = false;
};

// The best statements: the old tables read once, the old codes matched, the
// same rows written by row blocks.
void bareMigration(TDM& dm, const QString& year) {
    std::vector<ParadoxTable> old(std::size(kFiles));
    for (size_t i = 0; i < std::size(kFiles); ++i) {
        QString error;
        if (!ReadParadoxTable(QDir(year).filePath(QString::fromLatin1(kFiles[i])), old[i], &error))
            throw std::runtime_error(error.toStdString());
    }
    const QString dossier = QFileInfo(year).absolutePath();
    ParadoxTable fcl, four, fart;
    for (auto [file, t] : {std::pair{"FCL.DB", &fcl}, std::pair{"FOUR.DB", &four}, std::pair{"FART.DB", &fart}}) {
        QString error;
        if (!ReadParadoxTable(QDir(dossier).filePath(QString::fromLatin1(file)), *t, &error))
            throw std::runtime_error(error.toStdString());
    }
    const ParadoxTable &fent = old[0], &fdet = old[1], &hfact = old[2], &hfdet = old[3], &si = old[8], &vcr = old[9],
                       &vfr = old[10];
    fb::Connection& c = dm.NARDEX;
    const QDateTime now = SessionNow();
    const QDate today = now.date();
    const QTime time = WholeSeconds(now.time());
    const QString user = WC().CurrentUserName.left(20);
    auto byNumber = [](const ParadoxTable& lines) {
        QHash<QString, std::vector<const QVariantList*>> g;
        for (const QVariantList& l : lines.rows) g[l[0].toString().trimmed()].push_back(&l);
        return g;
    };
    auto remember = [](QHash<QString, Doc>& docs, const QString& oldNo, Doc doc) {
        const QString key = digits(oldNo);
        if (key.isEmpty()) return;
        if (docs.contains(key))
            docs[key].twice = true;
        else
            docs.insert(key, doc);
    };
    dm.WriteStep([&] {
        std::vector<QByteArray> keep;
        qint64 depot = -1;
        {
            fb::Query q(c, QStringLiteral("SELECT ID_DEPOT FROM V_COUNTER_DEPOT"));
            q.Open();
            depot = q.FieldByIndex(0).AsInteger();
        }
        QHash<qint64, qint64> customers, suppliers, articles;
        {
            auto pairs = inserter(c, "T_MIGR_CODE", {"KIND", "OLD_CODE", "NEW_ID"}, keep);
            // (the table is empty before each run: its rows are inserted)
            customers = codesToIds(c, *pairs, "C", "FCL", "ID_CLIENT", "NOM", fcl, 100);
            suppliers = codesToIds(c, *pairs, "F", "FFR", "ID_FOUR", "NOM", four, 60);
            articles = codesToIds(c, *pairs, "A", "FART", "ID_ART", "DESIG", fart, 200);
            pairs->flush();
        }
        QHash<QString, Doc> sales, purchases;
        {
            auto head = inserter(
                c, "FENT",
                {"ID_FACT", "NOFACT", "NOFACT1", "DFACT",  "HFACT", "DATEM", "USERID",   "ID_CLIENT", "ID_CHAUF", "MP",
                 "BNQ",     "CHQ",    "AVOIR",   "REMISE", "MTHT",  "MTTVA", "MTREMISE", "MTTMB",     "MT_VERSE", "NB"},
                keep);
            auto line = inserter(
                c, "FDET",
                {"ID_FACT", "NUM", "ID_ART", "ID_DEPOT", "DESIG", "QTE", "P_HA", "P_UNIT", "TVA", "REMISE", "CTL"},
                keep);
            const auto lines = byNumber(fdet);
            const qint64 firstId = drawIds(c, "GEN_ID_FENT", qint64(fent.rows.size()));
            qint64 id = firstId;
            for (const QVariantList& h : fent.rows) {
                const QString no = h[0].toString().trimmed();
                const Money sign = h[6].toBool() ? Money(-1) : Money(1);
                const QString number = padded(int(id), 6);
                const qint64 customer = idOf(customers, h[2]);
                remember(sales, no, Doc{id, number, customer, code(h[3])});
                head->add({id,
                           number,
                           no,
                           h[1].toDate(),
                           time,
                           today,
                           user,
                           customer,
                           -1,
                           code(h[3]),
                           h[4].toString(),
                           h[5].toString(),
                           sign < Money() ? -1 : 1,
                           m(Money()),
                           m(money(h[7]) * sign),
                           m(money(h[8]) * sign),
                           m(money(h[9]) * sign),
                           m(money(h[10]) * sign),
                           m(Money()),
                           QVariant()});
                for (const QVariantList* l : lines.value(no))
                    line->add({id, code((*l)[1]), idOf(articles, (*l)[2]), depot, (*l)[3].toString().trimmed(),
                               m(money((*l)[4]) * sign), m(Money()), m(money((*l)[5])), m(money((*l)[6])), m(Money()),
                               QStringLiteral("1")});
                ++id;
            }
            head->flush();
            line->flush();
            fb::Query prices(c,
                             QStringLiteral("UPDATE FENT SET PRIX_TTC = %1 WHERE ID_FACT BETWEEN :D AND :F")
                                 .arg(CounterPricesOfStoredSale()));
            prices.Bind({{"D", firstId}, {"F", id - 1}});
            prices.ExecSQL();
        }
        {
            auto head = inserter(
                c, "FENT_H",
                {"ID_FACT", "NOFACT", "DFACT", "DATEM", "USERID", "ID_FOUR", "NOFACTFOUR", "DFACTFOUR", "ID_CHAUF",
                 "MP", "BNQ", "CHQ", "AVOIR", "REMISE", "MTHT", "MTTVA", "MTREMISE", "MTTMB", "NB"},
                keep);
            auto line = inserter(c, "FDET_H",
                                 {"ID_FACT", "NUM", "ID_ART", "ID_DEPOT", "P_UNIT", "TVA", "QTE", "REMISE", "DLC",
                                  "CTL", "P_HA", "DESIG"},
                                 keep);
            const auto lines = byNumber(hfdet);
            std::vector<const QVariantList*> heads;
            for (const QVariantList& h : hfact.rows) heads.push_back(&h);
            std::stable_sort(heads.begin(), heads.end(), [](const QVariantList* a, const QVariantList* b) {
                return (*a)[0].toString() < (*b)[0].toString();
            });
            qint64 id = drawIds(c, "GEN_ID_FENT_H", qint64(heads.size()));
            for (const QVariantList* hp : heads) {
                const QVariantList& h = *hp;
                const QString no = h[0].toString().trimmed();
                const Money sign = h[9].toBool() ? Money(-1) : Money(1);
                const QString number = no.rightJustified(5, QLatin1Char('0'));
                const qint64 supplier = idOf(suppliers, h[2]);
                remember(purchases, no, Doc{id, number, supplier, code(h[5])});
                head->add({id, number, h[1].toDate(), today, user, supplier, h[3].toString().left(20), h[4].toDate(),
                           -1, code(h[5]), h[6].toString(), h[7].toString(), sign < Money() ? -1 : 1, m(money(h[8])),
                           m(money(h[10]) * sign), m(money(h[11]) * sign), m(money(h[12]) * sign),
                           m(money(h[13]) * sign), QVariant()});
                int num = 0;
                for (const QVariantList* l : lines.value(no))
                    line->add({id, ++num, idOf(articles, (*l)[1]), depot, m(money((*l)[3])), m(money((*l)[4])),
                               m(money((*l)[2]) * sign), m(Money()), QVariant(), (*l)[5].toString().trimmed(),
                               m(Money()), QVariant()});
                ++id;
            }
            head->flush();
            line->flush();
        }
        {
            // Each article's opening stock in the depot takes the place of what it held there.
            QList<qint64> ids;
            for (const QVariantList& r : si.rows)
                if (const qint64 a = idOf(articles, r[0]); a >= 0 && !ids.contains(a)) ids << a;
            auto clear = std::make_unique<fb::RowBlocks>(
                c, QStringLiteral("DELETE FROM T_STK_INIT WHERE ID_ART = :A AND ID_DEPOT = :D;"),
                std::vector<fb::RowBlocks::Value>{{"A", "TYPE OF COLUMN T_STK_INIT.ID_ART"},
                                                  {"D", "TYPE OF COLUMN T_STK_INIT.ID_DEPOT"}});
            for (const qint64 a : ids) clear->add({a, depot});
            clear->flush();
            auto rows = inserter(c, "T_STK_INIT", {"ID_ART", "DATE_SLD", "QTE", "P_UNIT", "ID_DEPOT"}, keep);
            for (const QVariantList& r : si.rows)
                if (const qint64 a = idOf(articles, r[0]); a >= 0)
                    rows->add({a, QVariant(), m(money(r[1])), m(Money()), depot});
            rows->flush();
        }
        // A payment row of a migrated document is written under its new
        // number when it is of the document's party; what a document on
        // credit was paid on account is written on it.
        struct PaymentSide {
            const char* table;
            const char* generator;
            const ParadoxTable& rows;
            const QHash<qint64, qint64>& parties;
            const QHash<QString, Doc>& docs;
            const char* prefix;
            const char* head;
            int digits;
            bool cheque;
        };
        const PaymentSide sides[] = {
            {"FVCR", "GEN_ID_VCR", vcr, customers, sales, "F", "FENT", 5, true},
            {"FVFR", "GEN_ID_VFR", vfr, suppliers, purchases, "H", "FENT_H", 4, false},
        };
        for (const PaymentSide& side : sides) {
            const bool customer = side.cheque;
            QStringList cols{"ID_VCR", "ID_CLIENT", "DATE_VCR", "TIME_VCR", "MONTANT",
                             "CHQ",    "LIBELLE",   "ID",       "DATEM",    "USERID"};
            if (!customer) {
                cols.replaceInStrings(QStringLiteral("VCR"), QStringLiteral("VFR"));
                cols[1] = QStringLiteral("ID_FOUR");
            }
            auto rows = inserter(c, side.table, cols, keep);
            QHash<qint64, Money> paid;
            qint64 id = drawIds(c, side.generator, qint64(side.rows.rows.size()));
            for (const QVariantList& r : side.rows.rows) {
                const QString oldId = r[2].toString().trimmed();
                const qint64 party = idOf(side.parties, r[0]);
                const Money amount = money(customer ? r[5] : r[4]);
                QString rowId =
                    oldId.isEmpty() ? QString() : oldId.left(1) + QLatin1Char('0') + oldId.mid(1, side.digits);
                if (oldId.startsWith(QLatin1String(side.prefix), Qt::CaseInsensitive)) {
                    const auto doc = side.docs.constFind(digits(oldId.mid(1)));
                    if (doc != side.docs.constEnd() && !doc->twice && doc->party == party) {
                        rowId = QLatin1String(side.prefix) + doc->number;
                        if (doc->mode == 2) paid[doc->id] += amount;
                    }
                }
                rows->add({id++, party, r[3].toDate(), time, m(amount), customer && r[4].toBool() ? 1 : 0,
                           r[1].toString().left(40), rowId, today, user});
            }
            rows->flush();
            fb::RowBlocks onAccount(
                c, QStringLiteral("UPDATE %1 SET MT_VERSE = :M WHERE ID_FACT = :I;").arg(QLatin1String(side.head)),
                {{"M", "TYPE OF COLUMN FENT.MT_VERSE"}, {"I", "TYPE OF COLUMN FENT.ID_FACT"}});
            for (auto it = paid.cbegin(); it != paid.cend(); ++it) onAccount.add({m(it.value()), it.key()});
            onAccount.flush();
        }
        fb::Query mark(c, QStringLiteral("INSERT INTO T_MIGR_YEAR (FOLDER, DONE_ON) VALUES (:F, :D)"));
        mark.Bind({{"F", QDir::cleanPath(year)}, {"D", today}});
        mark.ExecSQL();
    });
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = bench::runsArg(argc, argv, 2);
    const QByteArray which = argc > 2 ? QByteArray(argv[2]) : QByteArray("both");
    bench::managerSession();
    QTemporaryDir dir;
    bool ok = true;
    try {
        const QString path = bench::yearDossierCopy(dir.path());
        // The program migrates into a dossier with forced writes on, each
        // page synced as the engine writes it: both sides pay it.
        bench::setForcedWrites(path, true);
        TDM dm(nullptr, false);
        dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
        SetDM(&dm);
        fb::Connection& c = dm.NARDEX;
        // The migrated stock goes to the default depot of this dossier of several.
        bench::nameDefaultDepot(c);
        std::vector<Written> written = {{"FENT", "ID_FACT"},   {"FDET", "ID_FACT"},      {"FENT_H", "ID_FACT"},
                                        {"FDET_H", "ID_FACT"}, {"T_STK_INIT", nullptr},  {"FVCR", "ID_VCR"},
                                        {"FVFR", "ID_VFR"},    {"T_MIGR_CODE", nullptr}, {"T_MIGR_YEAR", nullptr}};
        for (Written& w : written) {
            if (w.key) {
                w.base = scalar(
                    c, QStringLiteral("SELECT MAX(%1) FROM %2").arg(QLatin1String(w.key), QLatin1String(w.table)));
            } else if (scalar(c, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(w.table)) != 0) {
                // The copy's own opening stock is set aside: the migration
                // brings the old year's, and a run is undone by emptying it.
                fb::Query(c, QStringLiteral("DELETE FROM ") + QLatin1String(w.table)).ExecSQL();
                c.Commit();
            }
        }
        // Lines follow their headers' bases.
        written[1].base = written[0].base;
        written[3].base = written[2].base;
        // The generators go back too: the sales numbers are the ids, six digits.
        std::vector<std::pair<QString, qint64>> generators;
        for (const char* g : {"GEN_ID_FENT", "GEN_ID_FENT_H", "GEN_ID_VCR", "GEN_ID_VFR"})
            generators.push_back(
                {QLatin1String(g),
                 scalar(c, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(QLatin1String(g)))});
        c.Commit();
        auto undo = [&] {
            dm.WriteStep([&] {
                for (const Written& w : written)
                    fb::Query(c, QStringLiteral("DELETE FROM ") + QLatin1String(w.table) + beyond(w)).ExecSQL();
            });
            for (const auto& [g, v] : generators)
                c.ExecuteImmediate(QStringLiteral("SET GENERATOR %1 TO %2").arg(g).arg(v));
            if (c.InTransaction()) c.Commit();
            // The deleted rows and the articles' older versions collected
            // now, not by the next run's reads.
            for (const char* t :
                 {"FENT", "FDET", "FENT_H", "FDET_H", "T_STK_INIT", "FVCR", "FVFR", "FART", "T_MIGR_CODE"})
                scalar(c, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t));
            c.Commit();
        };
        auto prints = [&] {
            QStringList f;
            for (const Written& w : written) f << fingerprint(c, w);
            c.Commit();
            return f.join(QLatin1Char(' '));
        };
        std::vector<std::pair<const char*, bench::YearSizes>> sizes;
        if (bench::quickMode())
            sizes.push_back({"a hundredth of the year (quick run)", bench::hundredth(bench::YearSizes())});
        else {
            if (which != "year") sizes.push_back({"a tenth of the year", bench::tenthOfYear()});
            if (which != "tenth") sizes.push_back({"the year", bench::YearSizes()});
        }
        for (const auto& [name, n] : sizes) {
            const QString year = oldYearFolder(n, c);
            std::printf(
                "Old year of %s: %d invoices of %d lines, %d purchases of %d lines, %d opening stocks, %d "
                "payments on each side\n",
                name, n.invoices, n.invoiceLines, n.purchases, n.purchaseLines, n.articles, n.payments);
            std::fflush(stdout);
            std::vector<double> migrations, bares;
            QString migrated, bare;
            for (int r = 0; r <= runs; ++r) {
                // Alternated, after one warming run of each; which goes first alternates too.
                for (int side = 0; side < 2; ++side) {
                    const bool program = (side + r) % 2 == 0;
                    QElapsedTimer t;
                    t.start();
                    if (program)
                        migr::MigrateYear(dm, year);
                    else
                        bareMigration(dm, year);
                    const double elapsed = ms(t);
                    (program ? migrated : bare) = prints();
                    std::printf("  %s %.0f ms (load %s)\n", program ? "migration   " : "row blocks  ", elapsed,
                                qPrintable(bench::machineLoad()));
                    std::fflush(stdout);
                    undo();
                    if (r > 0) (program ? migrations : bares).push_back(elapsed);
                }
            }
            const bool same = migrated == bare;
            std::printf("  rows written: %s\n", qPrintable(migrated));
            // The two sides must give the same rows, in the quick run too.
            bench::check(QStringLiteral("the same rows on both sides"), same,
                         QStringLiteral("row blocks gave %1").arg(bare));
            const double ratio = median(migrations) / median(bares);
            std::printf(
                "Migration of %s: %.0f ms, its tables read and the same rows written by row blocks %.0f "
                "ms: x%.2f (load %s)\n",
                name, median(migrations), median(bares), ratio, qPrintable(bench::machineLoad()));
            ok = bench::verdict(qPrintable(QStringLiteral("migration of %1 / row blocks").arg(QLatin1String(name))),
                                ratio, 1.5) &&
                ok && same;
        }
        SetDM(nullptr);
        dm.NARDEX.Close();
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    return bench::exitCode(ok);
}
