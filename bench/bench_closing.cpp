// The year closing and the central export on a year built here: 20,000
// articles over two depots with an opening stock, 2,000 customers and 500
// suppliers, three packagings (articles sold and bought with them, packaging
// vouchers on both sides, opening packaging balances), 40,000 invoices of
// 200,000 lines, 20,000 purchase lines, 20,000 till tickets, moves,
// transfers, payments, expenses and loans; and the next year holding the same
// articles, parties and depots.
//
//   bench_closing [runs]     (default 3)
//
// Each step of the closing (maintenance/YearClosing: its grouped reading of
// the closed year and its writes into the next year, committed) beside the
// bare SQL of the same work: the same grouped SELECTs read, then the same rows
// written through prepared INSERTs and UPDATEs, committed; in turns. Then the
// central export of the year (its database created, filled and zipped) beside
// the same database created and filled by prepared statements copying the
// rows, then packed by `zip -9`.
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

#include "BenchDossier.h"
#include "BenchUtil.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/Script.h"
#include "maintenance/UExport_To_Central.h"
#include "maintenance/YearClosing.h"
#include "money/Figures.h"
#include "platform/Format.h"

using namespace bench;
using detail::Fill;

namespace {

constexpr int kArticles = 20000, kCustomers = 2000, kSuppliers = 500, kPackagings = 3, kLoanParties = 200;
constexpr int kInvoices = 40000, kLinesPerInvoice = 5, kPurchases = 4000, kLinesPerPurchase = 5;
constexpr int kTickets = 20000, kMoves = 10000, kTransfers = 500, kVouchers = 5000, kLoans = 2000;

// The rows both years hold: depots, packagings, articles, parties.
std::vector<Fill> masterFills() {
    return {
        {2,
         QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (:I, 'DEPOT ' || :I);"),
         0,
         {},
         QStringLiteral("DELETE FROM FDEPOT")},
        {kPackagings,
         QStringLiteral("INSERT INTO FEMB (ID_EMB, NO_ORD, DIMINUTIF, LIBELLE, PRIX) VALUES (:I, :I, 'E' || :I, "
                        "'CAISSE ' || :I, 50);"),
         0,
         {},
         QStringLiteral("DELETE FROM FEMB")},
        {kArticles,
         QStringLiteral("INSERT INTO FART (ID_ART, CODE_B, REF, DESIG, ID_FAM, P_VENTE, P_HA, TVA, QT_ST, VISIBLE, "
                        "COND, ID_EMBALLAGE, NOT_FIDEL, DATEC) VALUES (:I, '613' || LPAD(:I, 9, '0'), 'R' || :I, "
                        "'ARTICLE Été ' || :I, MOD(:I, 50) + 1, 10 + MOD(:I, 90), 5 + MOD(:I, 40), 19, 0, 1, "
                        "IIF(MOD(:I, 8) = 0, 0, 12), IIF(MOD(:I, 4) = 0, NULL, MOD(:I, 4)), MOD(:I, 2), "
                        "DATE '2026-01-01');")},
        {kCustomers,
         QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ID_CAT, OLDSOLDE, NB_POINT, OLD_NB_POINT) VALUES (:I, "
                        "'CLIENT ' || :I, -1, MOD(:I, 7) * 100, 0, 0);"),
         0,
         {},
         QStringLiteral("DELETE FROM FCL")},
        {kSuppliers,
         QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, OLDSOLDE) VALUES (:I, 'FOURNISSEUR ' || :I, 1000);")},
        {kLoanParties, QStringLiteral("INSERT INTO T_TIERS (ID_TIERS, NOM) VALUES (:I, 'TIERS ' || :I);")},
    };
}

// The closed year's movements.
std::vector<Fill> yearFills() {
    std::vector<Fill> f = masterFills();
    const std::vector<Fill> year{
        {kArticles, QString(), 2,
         QStringLiteral("INSERT INTO T_STK_INIT (ID_ART, ID_DEPOT, DATE_SLD, QTE, P_UNIT) VALUES (:I, :N, "
                        "DATE '2026-01-01', 40 + MOD(:I, 5), 4 + MOD(:I, 3));")},
        {kInvoices,
         QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTREMISE, "
                        "MTTMB, MT_TH, REMISE, MT_VERSE, ID_CHAUF, USERID) VALUES (:I, LPAD(:I, 6, '0'), %1, "
                        "TIME '10:00', MOD(:I, %2) + 1, 1, IIF(MOD(:I, 25) = 0, -1, 1), 100, 19, 0, 1, 0, 0, 0, -1, "
                        "'MANAGER');")
             .arg(dayOfRow(kInvoices))
             .arg(kCustomers),
         kLinesPerInvoice,
         QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, DESIG, P_UNIT, TVA, REMISE, AVOIR, CTL, P_HA, "
                        "ID_DEPOT, TX_HUILE) VALUES (:I, :N, MOD(:I * 13 + :N * 7919, %1) + 1, 1 + MOD(:N, 5), "
                        "'ARTICLE', 20, 19, 0, IIF(MOD(:I, 25) = 0, -1, 1), '1', 5, MOD(:N, 2) + 1, 0);")
             .arg(kArticles)},
        {kPurchases,
         QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA) VALUES (:I, "
                        "LPAD(:I, 6, '0'), %1, MOD(:I, %2) + 1, 0, 1, 100, 19);")
             .arg(dayOfRow(kPurchases))
             .arg(kSuppliers),
         kLinesPerPurchase,
         QStringLiteral("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, AVOIR, ID_DEPOT) VALUES (:I, :N, "
                        "MOD(:I * 19 + :N * 4001, %1) + 1, 24, 4 + MOD(:I + :N, 4), 19, 1, MOD(:I, 2) + 1);")
             .arg(kArticles)},
        {kTickets,
         QStringLiteral("INSERT INTO FENT_CS (ID_FACT, ID_CLIENT, DFACT, HFACT, MT_ESP, MT_CHQ, MT_REM) VALUES (:I, "
                        "MOD(:I, %1) + 1, %2, TIME '11:00', 60, 0, 0);")
             .arg(kCustomers)
             .arg(dayOfRow(kTickets)),
         3,
         QStringLiteral("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (:I, :N, "
                        "MOD(:I * 17 + :N, %1) + 1, 1, 20);")
             .arg(kArticles)},
        {kMoves,
         QStringLiteral("INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, P_UNIT, ID_DEPOT) VALUES (:I, %1, "
                        "MOD(:I * 23, %2) + 1, 1, IIF(MOD(:I, 2) = 0, 2, -1), 5, MOD(:I, 2) + 1);")
             .arg(dayOfRow(kMoves))
             .arg(kArticles)},
        {kTransfers,
         QStringLiteral("INSERT INTO FENT_TR (ID_FACT, NOFACT, DFACT, ID_DEPOT_SRC, ID_DEPOT_DST) VALUES (:I, "
                        "LPAD(:I, 5, '0'), %1, 1, 2);")
             .arg(dayOfRow(kTransfers)),
         10,
         QStringLiteral(
             "INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (:I, :N, MOD(:I * 29 + :N, %1) + 1, 2);")
             .arg(kArticles)},
        {kInvoices,
         QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, LIBELLE, ID, DATEM, "
                        "USERID) VALUES (:I, MOD(:I, %1) + 1, %2, TIME '10:00', 100, MOD(:I, 2), 'Pmt', "
                        "'F' || LPAD(:I, 6, '0'), %2, 'MANAGER');")
             .arg(kCustomers)
             .arg(dayOfRow(kInvoices))},
        {kPurchases * 2,
         QStringLiteral("INSERT INTO FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ, LIBELLE, ID, DATEM, "
                        "USERID) VALUES (:I, MOD(:I, %1) + 1, %2, TIME '10:00', 50, MOD(:I, 2), 'Pmt', 'V' || :I, "
                        "%2, 'MANAGER');")
             .arg(kSuppliers)
             .arg(dayOfRow(kPurchases * 2))},
        {kVouchers,
         QStringLiteral("INSERT INTO FENT_EMB_CL (ID_FACT, ID_CLIENT, DFACT, NOFACT) VALUES (:I, MOD(:I, %1) + 1, "
                        "%2, LPAD(:I, 5, '0'));")
             .arg(kCustomers)
             .arg(dayOfRow(kVouchers)),
         2,
         QStringLiteral("INSERT INTO FDET_EMB_CL (ID_FACT, ID_EMB, QTE, P_UNIT) VALUES (:I, MOD(:I + :N, 3) + 1, "
                        "2, 50);")},
        {kVouchers / 5,
         QStringLiteral("INSERT INTO FENT_EMB_FR (ID_FACT, ID_FOUR, ANNEE, DFACT, NOFACT) VALUES (:I, "
                        "MOD(:I, %1) + 1, 2026, %2, LPAD(:I, 5, '0'));")
             .arg(kSuppliers)
             .arg(dayOfRow(kVouchers / 5)),
         2,
         QStringLiteral("INSERT INTO FDET_EMB_FR (ID_FACT, ID_EMB, QTE, P_UNIT) VALUES (:I, MOD(:I + :N, 3) + 1, "
                        "5, 50);")},
        {kCustomers,
         QStringLiteral("INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('C', :I, MOD(:I, 3) + 1, "
                        "MOD(:I, 4) * 3);")},
        {kSuppliers,
         QStringLiteral("INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('F', :I, MOD(:I, 3) + 1, "
                        "20);")},
        {kLoans,
         QStringLiteral("INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, MONTANT, NOTA) "
                        "VALUES (:I, MOD(:I, %1) + 1, MOD(:I / 3, 2), MOD(:I, 3) / 2, %2, 100 + MOD(:I, 7) * 10, "
                        "'PRET');")
             .arg(kLoanParties)
             .arg(dayOfRow(kLoans))},
        {5000,
         QStringLiteral("INSERT INTO FDEP (ID_DEP, ID_FAM, DATE_DEP, TIME_DEP, MONTANT, LIBELLE) VALUES (:I, "
                        "MOD(:I, 12) + 1, %1, '10:00', MOD(:I, 500) + 1, 'DEPENSE ' || :I);")
             .arg(dayOfRow(5000))},
    };
    f.insert(f.end(), year.begin(), year.end());
    return f;
}

const QStringList kYearAfter{
    QStringLiteral("DELETE FROM SOLDE_CAISSE"),
    QStringLiteral("INSERT INTO SOLDE_CAISSE (ID_CAISSE, MT_SOLDE) VALUES (0, 15000)"),
    QStringLiteral("UPDATE T_PARAMS SET USE_PACK = 1, CA_POINT = 100, VAL_POINT = 1"),
    QStringLiteral("SET GENERATOR GEN_ID_FENT TO %1").arg(kInvoices),
};

// ---- the bare work of each step

using Rows = std::vector<std::vector<QVariant>>;

// Reads every row of `sql` (the parameters of `binds` it holds bound).
Rows readRows(fb::Connection& c, const QString& sql, const std::vector<fb::Binding>& binds = {}) {
    fb::Query q(c, sql);
    for (const fb::Binding& b : binds)
        if (q.HasParam(b.name)) q.ParamByName(b.name).AsVariant(b.value.value());
    Rows rows;
    for (q.Open(); !q.Eof(); q.Next()) {
        std::vector<QVariant> r;
        r.reserve(q.FieldCount());
        for (int i = 0; i < q.FieldCount(); ++i) r.push_back(q.FieldByIndex(i).AsVariant());
        rows.push_back(std::move(r));
    }
    return rows;
}

// Runs `sql` once per row of `rows`, each row's values bound in order.
void writeRows(fb::Connection& c, const QString& sql, const Rows& rows) {
    fb::Query q(c, sql);
    for (const std::vector<QVariant>& r : rows) {
        for (std::size_t i = 0; i < r.size(); ++i) q.ParamByIndex(int(i)).AsVariant(r[i]);
        q.ExecSQL();
    }
}

qint64 asId(const QVariant& v) { return v.toLongLong(); }
Money asMoney(const QVariant& v) { return v.canConvert<Money>() ? v.value<Money>() : Money(v.toLongLong()); }

const QDate kYearEnd(2026, 12, 31);

// The packaging balances of one side by (party, packaging), from its three
// grouped sources.
Rows barePackaging(fb::Connection& src, bool customers) {
    const QString type = customers ? QStringLiteral("C") : QStringLiteral("F");
    const QString party = customers ? QStringLiteral("ID_CLIENT") : QStringLiteral("ID_FOUR");
    const QString docs = customers ? QStringLiteral("FENT") : QStringLiteral("FENT_H");
    const QString lines = customers ? QStringLiteral("FDET") : QStringLiteral("FDET_H");
    const QString suffix = customers ? QStringLiteral("CL") : QStringLiteral("FR");
    std::map<std::pair<qint64, qint64>, qint64> balance;
    auto add = [&](const QString& sql, int sign) {
        for (const auto& r : readRows(src, sql, {{"TYPE", type}, {"D", kYearEnd}}))
            if (!r[1].isNull())
                balance[{asId(r[0]), asId(r[1])}] += sign * asMoney(r[2]).roundDecimals(0).integerPart();
    };
    add(QStringLiteral("SELECT ID_TIERS, ID_EMB, SUM(QTE) FROM SLD_EMB WHERE TYPE_TIERS = :TYPE GROUP BY 1, 2"), 1);
    add(QStringLiteral(
            "SELECT E.%1, A.ID_EMBALLAGE, SUM(L.QTE * L.AVOIR / A.COND) FROM %2 L JOIN %3 E ON E.ID_FACT "
            "= L.ID_FACT JOIN FART A ON A.ID_ART = L.ID_ART WHERE E.DFACT <= :D AND A.COND > 0 GROUP BY 1, 2")
            .arg(party, lines, docs),
        1);
    add(QStringLiteral("SELECT E.%1, L.ID_EMB, SUM(L.QTE) FROM FDET_EMB_%2 L JOIN FENT_EMB_%2 E ON E.ID_FACT = "
                       "L.ID_FACT WHERE E.DFACT <= :D GROUP BY 1, 2")
            .arg(party, suffix),
        -1);
    Rows out;
    for (const auto& [key, qty] : balance)
        if (qty != 0) out.push_back({type, key.first, key.second, qty});
    return out;
}

void bareParties(fb::Connection& src, fb::Connection& dst, bool customers) {
    const PartySide side = customers ? PartySide::Customer : PartySide::Supplier;
    const Rows balances = readRows(src, PartyBalancesSql(side, true), {{"D", kYearEnd}});
    Rows points;
    if (customers) {
        readRows(src, QStringLiteral("SELECT FIRST 1 CA_POINT, VAL_POINT FROM T_PARAMS"));
        const Rows turnover =
            readRows(src,
                     QStringLiteral("SELECT E.ID_CLIENT, SUM(L.QTE * L.P_UNIT) FROM FDET_CS L JOIN FENT_CS E ON "
                                    "E.ID_FACT = L.ID_FACT JOIN FART A ON A.ID_ART = L.ID_ART WHERE A.NOT_FIDEL = "
                                    "0 GROUP BY E.ID_CLIENT"));
        readRows(src, QStringLiteral("SELECT ID_CLIENT, SUM(MONTANT) FROM T_BONUS GROUP BY ID_CLIENT"));
        std::map<qint64, Money> byId;
        for (const auto& r : turnover) byId[r[0].toString().toLongLong()] += asMoney(r[1]);
        for (const auto& r : readRows(src, QStringLiteral("SELECT ID_CLIENT, OLD_NB_POINT FROM FCL")))
            points.push_back({asId(r[0]), QVariant::fromValue(asMoney(r[1]) + byId[asId(r[0])] / Money(100))});
    }
    const Rows packs = barePackaging(src, customers);
    const Rows till = customers ? readRows(src, TillBalanceSql(true), {{"ID", 0}, {"D", kYearEnd}}) : Rows();

    fb::Query del(dst, QStringLiteral("DELETE FROM SLD_EMB WHERE TYPE_TIERS = ?"));
    del.ParamByIndex(0).AsString(customers ? QStringLiteral("C") : QStringLiteral("F"));
    del.ExecSQL();
    if (customers) {
        std::map<qint64, QVariant> pointOf;
        for (const auto& p : points) pointOf[asId(p[0])] = p[1];
        Rows updates;
        for (const auto& r : balances) updates.push_back({r[1], pointOf[asId(r[0])], pointOf[asId(r[0])], r[0]});
        writeRows(dst,
                  QStringLiteral("UPDATE FCL SET OLDSOLDE = ?, NB_POINT = COALESCE(NB_POINT, 0) - "
                                 "COALESCE(OLD_NB_POINT, 0) + ?, OLD_NB_POINT = ? WHERE ID_CLIENT = ?"),
                  updates);
    } else {
        Rows updates;
        for (const auto& r : balances) updates.push_back({r[1], r[0]});
        writeRows(dst, QStringLiteral("UPDATE FFR SET OLDSOLDE = ? WHERE ID_FOUR = ?"), updates);
    }
    writeRows(dst, QStringLiteral("INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES (?, ?, ?, ?)"),
              packs);
    if (customers) {
        dst.ExecuteImmediate(QStringLiteral("DELETE FROM SOLDE_CAISSE WHERE ID_CAISSE = 0"));
        writeRows(dst, QStringLiteral("INSERT INTO SOLDE_CAISSE (ID_CAISSE, MT_SOLDE) VALUES (0, ?)"),
                  {{QVariant::fromValue(Money(15000))}});
    }
    dst.Commit();
    src.Commit();
}

void bareStock(fb::Connection& src, fb::Connection& dst, bool average) {
    const Rows quantities = readRows(
        src,
        QStringLiteral(
            "SELECT ID_ART, ID_DEPOT, SUM(Q) FROM ("
            " SELECT ID_ART, ID_DEPOT, SUM(QTE) AS Q FROM T_STK_INIT GROUP BY 1, 2"
            " UNION ALL SELECT L.ID_ART, L.ID_DEPOT, -SUM(L.QTE * L.AVOIR) FROM FDET L JOIN FENT E ON E.ID_FACT = "
            "L.ID_FACT WHERE E.DFACT <= :D GROUP BY 1, 2"
            " UNION ALL SELECT L.ID_ART, E.ID_DEPOT_SRC, -SUM(L.QTE) FROM FDET_TR L JOIN FENT_TR E ON E.ID_FACT = "
            "L.ID_FACT WHERE E.DFACT <= :D GROUP BY 1, 2"
            " UNION ALL SELECT L.ID_ART, L.ID_DEPOT, SUM(L.QTE * L.AVOIR) FROM FDET_H L JOIN FENT_H E ON E.ID_FACT = "
            "L.ID_FACT WHERE E.DFACT <= :D GROUP BY 1, 2"
            " UNION ALL SELECT L.ID_ART, E.ID_DEPOT_DST, SUM(L.QTE) FROM FDET_TR L JOIN FENT_TR E ON E.ID_FACT = "
            "L.ID_FACT WHERE E.DFACT <= :D GROUP BY 1, 2"
            " UNION ALL SELECT ID_ART, ID_DEPOT, SUM(QTE) FROM MVT_STK WHERE DATE_MVT <= :D GROUP BY 1, 2"
            ") GROUP BY 1, 2 HAVING SUM(Q) <> 0"),
        {{"D", kYearEnd}});
    const Rows prices = average
        ? readRows(src,
                   QStringLiteral("SELECT ID_ART, SUM(CAST(QTE * P_UNIT AS NUMERIC(18, 4))), SUM(QTE) "
                                  "FROM FDET_H WHERE QTE > 0 AND P_UNIT <> 0 GROUP BY ID_ART"))
        : readRows(src,
                   QStringLiteral("SELECT ID_ART, P_UNIT FROM (SELECT L.ID_ART, L.P_UNIT, ROW_NUMBER() "
                                  "OVER (PARTITION BY L.ID_ART ORDER BY E.DFACT DESC, E.HFACT DESC, "
                                  "L.ID_FACT DESC, L.NUM DESC) AS RN FROM FDET_H L JOIN FENT_H E ON "
                                  "E.ID_FACT = L.ID_FACT) WHERE RN = 1"));
    std::map<qint64, QVariant> priceOf;
    for (const auto& r : readRows(src, QStringLiteral("SELECT ID_ART, P_HA FROM FART"))) priceOf[asId(r[0])] = r[1];
    for (const auto& r : prices)
        priceOf[asId(r[0])] = average ? QVariant::fromValue(asMoney(r[1]) / asMoney(r[2])) : r[1];
    const QDate opening(2027, 1, 1);
    Rows inserts;
    inserts.reserve(quantities.size());
    for (const auto& r : quantities) inserts.push_back({r[0], r[1], opening, r[2], priceOf[asId(r[0])]});
    dst.ExecuteImmediate(QStringLiteral("DELETE FROM T_STK_INIT"));
    writeRows(dst,
              QStringLiteral("INSERT INTO T_STK_INIT (ID_ART, ID_DEPOT, DLC, DATE_SLD, QTE, P_UNIT) VALUES (?, ?, "
                             "NULL, ?, ?, ?)"),
              inserts);
    dst.Commit();
    src.Commit();
}

void bareLoans(fb::Connection& src, fb::Connection& dst) {
    const Rows sums = readRows(src,
                               QStringLiteral("SELECT ID_TIERS, PRET_EMPRUNT, SUM(IIF(COALESCE(TYPE_PRET, 0) = "
                                              "0, MONTANT, -MONTANT)) FROM T_PRET WHERE PRET_EMPRUNT IN (0, 1) "
                                              "GROUP BY 1, 2 HAVING SUM(IIF(COALESCE(TYPE_PRET, 0) = 0, "
                                              "MONTANT, -MONTANT)) <> 0"));
    Rows inserts;
    for (const auto& r : sums) {
        const Money m = asMoney(r[2]);
        inserts.push_back({r[0], r[1], m > Money() ? 0 : 1, QVariant::fromValue(m > Money() ? m : -m)});
    }
    dst.ExecuteImmediate(QStringLiteral("DELETE FROM T_PRET WHERE ID_PRET = 0"));
    writeRows(dst,
              QStringLiteral("INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, MONTANT, NOTA) "
                             "VALUES (0, ?, ?, ?, DATE '2026-01-01', ?, 'SOLDE ANNEE 2026')"),
              inserts);
    dst.Commit();
    src.Commit();
}

void bareOldPoints(fb::Connection& src, fb::Connection& dst) {
    readRows(src, QStringLiteral("SELECT FIRST 1 CA_POINT, VAL_POINT FROM T_PARAMS"));
    const Rows turnover =
        readRows(src,
                 QStringLiteral("SELECT E.ID_CLIENT, SUM(L.QTE * L.P_UNIT) FROM FDET_CS L JOIN FENT_CS E ON "
                                "E.ID_FACT = L.ID_FACT JOIN FART A ON A.ID_ART = L.ID_ART WHERE A.NOT_FIDEL = 0 "
                                "GROUP BY E.ID_CLIENT"));
    readRows(src, QStringLiteral("SELECT ID_CLIENT, SUM(MONTANT) FROM T_BONUS GROUP BY ID_CLIENT"));
    std::map<qint64, Money> byId;
    for (const auto& r : turnover) byId[r[0].toString().toLongLong()] += asMoney(r[1]);
    Rows updates;
    for (const auto& r : readRows(src, QStringLiteral("SELECT ID_CLIENT, OLD_NB_POINT FROM FCL")))
        updates.push_back(
            {qlonglong((asMoney(r[1]) + byId[asId(r[0])] / Money(100)).roundDecimals(0).integerPart()), r[0]});
    writeRows(dst, QStringLiteral("UPDATE FCL SET NB_POINT = COALESCE(NB_POINT, 0) + ? WHERE ID_CLIENT = ?"), updates);
    dst.Commit();
    src.Commit();
}

// ---- the export's bare copy

// Copies the rows of `columns` of `table` by one prepared statement.
void copyTable(fb::Connection& src, fb::Connection& dst, const QString& table, const QString& columns) {
    const int n = int(columns.count(QLatin1Char(','))) + 1;
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
    fb::Query s(src, QStringLiteral("SELECT %1 FROM %2").arg(columns, table));
    fb::Query ins(dst, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, marks.join(',')));
    for (s.Open(); !s.Eof(); s.Next()) {
        for (int i = 0; i < n; ++i) ins.ParamByIndex(i).AsVariant(s.FieldByIndex(i).AsVariant());
        ins.ExecSQL();
    }
}

// The columns each table of the export receives.
const std::vector<std::pair<const char*, const char*>> kExportColumns{
    {"FART",
     "ID_ART, CODE_B, IS_PERISSABLE, REF, ID_FAM, ID_MARK, DESIG, RAYON, COND, EMBALLAGE, ID_EMBALLAGE, UM, STK_AL, "
     "QT_ST, QT_SI, POIDS, PU_SI, P_HA, P_VENTE, TVA, TX_HUILE, PV1, PV2, PV3, PV4, PV5, QTE_IN, QTE_OUT, TO_EXPORT, "
     "VISIBLE, TEST_STK, TYPE_STK, DATEC, DATEM, ID_USER"},
    {"FCL",
     "ID_CLIENT, NOM, ID_COM, ID_CAT, ID_FAM, ADR, VILLE, ID_WIL, TEL, FAX, BLACKLIST, MF, RC, AI, CB, NIS, "
     "CREDIT_MAX, OLDSOLDE, CURSOLDE, MT_DIVERS, DATEC, DATEM, ID_USER"},
    {"FFR",
     "ID_FOUR, NOM, CONTACT, ACTIVITE, ADR, VILLE, ID_WIL, TEL, MOB, FAX, EMAIL, SITE, MF, RC, AI, CB, "
     "OLDSOLDE, CURSOLDE, MT_DIVERS, DATEC, DATEM, ID_USER"},
    {"FFAM", "ID_FAM, LIBELLE"},
    {"FFAM_DEP", "ID_FAM, LIBELLE"},
    {"FFAM_FCL", "ID_FAM, LIBELLE"},
    {"FENT",
     "ID_FACT, NOFACT, DFACT, HFACT, REMISE, ID_CLIENT, ID_CHAUF, MP, BNQ, CHQ, NB, AVOIR, MTHT, MTTVA, "
     "MTREMISE, MTTMB, MT_VERSE, MT_TH, DATE_ECH, DATEM, USERID"},
    {"FDET", "ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, ID_DEPOT, TX_HUILE"},
    {"FENT_H",
     "ID_FACT, NOFACT, DFACT, HFACT, REMISE, ID_FOUR, ID_CHAUF, MP, BNQ, CHQ, NB, AVOIR, MTHT, MTTVA, "
     "MTREMISE, MTTMB, MT_TH, NOFACTFOUR, DFACTFOUR, DATEM, USERID"},
    {"FDET_H", "ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, ID_DEPOT, TX_HUILE"},
    {"T_STK_INIT", "ID_ART, DLC, DATE_SLD, QTE, P_UNIT"},
    {"NET_R", "DATE_NET, MT_NET"},
    {"FVCR", "ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, LIBELLE, ID, DATEM, USERID"},
    {"FVFR", "ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ, LIBELLE, ID, DATEM, USERID"},
    {"MVT_STK", "ID_MVT, DATE_MVT, ID_ART, SENS, P_UNIT, QTE, LIBELLE, USERID, DATEM, ID_DEPOT"},
    {"FDEP", "ID_DEP, ID_FAM, DATE_DEP, TIME_DEP, MONTANT, LIBELLE, DATEC, DATEM, ID_USER"},
};

void bareExport(fb::Connection& src, const QString& databaseFile, const QString& archive) {
    QFile::remove(databaseFile);
    QFile::remove(archive);
    {
        fb::Connection exp;
        exp.Create(databaseFile, WC().DbUser, WC().DbPassword, 4096, QStringLiteral("WIN1252"));
        fb::Script(exp).Run(CentralExportSchema());
        if (exp.InTransaction()) exp.Commit();
        for (const auto& [table, columns] : kExportColumns)
            copyTable(src, exp, QString::fromLatin1(table), QString::fromLatin1(columns));
        exp.Commit();
        exp.Close();
    }
    src.Commit();
    QProcess::execute(QStringLiteral("zip"),
                      {QStringLiteral("-9"), QStringLiteral("-q"), QStringLiteral("-j"), archive, databaseFile});
    QFile::remove(databaseFile);
}

int countOf(fb::Connection& c, const char* sql) {
    fb::Query q(c, QString::fromLatin1(sql));
    q.Open();
    const int n = int(q.FieldByIndex(0).AsInteger());
    c.Commit();
    return n;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 3);
    SetLocaleFormats();
    managerSession();
    QTemporaryDir dir;
    const QString closedPath = dir.path() + QStringLiteral("/closed.fdb");
    const QString nextPath = dir.path() + QStringLiteral("/next.fdb");
    fb::Connection closed, next;
    QElapsedTimer built;
    built.start();
    buildDossier(closed, closedPath, yearFills(), kYearAfter);
    buildDossier(next, nextPath, masterFills());
    std::printf("dossiers built in %.1f s: %d articles, %d customers, %d suppliers, %d sale lines\n",
                built.nsecsElapsed() / 1e9, countOf(closed, "SELECT COUNT(*) FROM FART"),
                countOf(closed, "SELECT COUNT(*) FROM FCL"), countOf(closed, "SELECT COUNT(*) FROM FFR"),
                countOf(closed, "SELECT COUNT(*) FROM FDET"));
    std::fflush(stdout);

    // The bare side reads and writes through connections of its own, as the
    // closing does.
    fb::Connection bareSrc, bareDst;
    bareSrc.Open(closedPath, WC().DbUser, WC().DbPassword);
    bareDst.Open(nextPath, WC().DbUser, WC().DbPassword);
    YearClosing closing(closed, next, 2026);

    struct Step {
        const char* what;
        std::function<void()> feature, bare;
    };
    const std::vector<Step> steps{
        {"customers (balances, points, packaging, till)", [&] { closing.CarryClients(); },
         [&] { bareParties(bareSrc, bareDst, true); }},
        {"suppliers (balances, packaging)", [&] { closing.CarrySuppliers(); },
         [&] { bareParties(bareSrc, bareDst, false); }},
        {"stock at the last purchase price", [&] { closing.CarryStock(StockValuation::LastPrice); },
         [&] { bareStock(bareSrc, bareDst, false); }},
        {"stock at the average cost", [&] { closing.CarryStock(StockValuation::AverageCost); },
         [&] { bareStock(bareSrc, bareDst, true); }},
        {"loans and borrowings", [&] { closing.CarryLoans(); }, [&] { bareLoans(bareSrc, bareDst); }},
        {"old points added", [&] { closing.AddOldPoints(); }, [&] { bareOldPoints(bareSrc, bareDst); }},
    };
    bool allMet = true;
    std::printf("year closing, each step against its bare grouped reads and prepared writes (medians of %d)\n", runs);
    for (const Step& s : steps) {
        const PairTimes t = timeAlternating(runs, s.feature, s.bare);
        std::printf("  %-46s step %8.1f ms   bare %8.1f ms\n", s.what, t.a, t.b);
        allMet = verdict("step / bare", t.ratio(), 1.5) && allMet;
        std::fflush(stdout);
    }
    std::printf("  next year: %d opening-stock rows, %d packaging balances, %d loan rows\n",
                countOf(next, "SELECT COUNT(*) FROM T_STK_INIT"), countOf(next, "SELECT COUNT(*) FROM SLD_EMB"),
                countOf(next, "SELECT COUNT(*) FROM T_PRET WHERE ID_PRET = 0"));

    // The central export of the closed year.
    closed.SetReadSnapshot(false);
    const QString exportDb = dir.path() + QStringLiteral("/export.fdb");
    const QString archive = dir.path() + QStringLiteral("/NARDEX_1_2026.DAT");
    const QString bareDb = dir.path() + QStringLiteral("/bare.fdb");
    const QString bareArchive = dir.path() + QStringLiteral("/bare.zip");
    const PairTimes exp = timeAlternating(
        runs,
        [&] {
            ExportToCentral(closed, exportDb, archive);
            closed.Commit();
        },
        [&] { bareExport(closed, bareDb, bareArchive); });
    std::printf("central export of the year (%d sale lines): archive %lld bytes, bare archive %lld bytes\n",
                countOf(closed, "SELECT COUNT(*) FROM FDET"), QFile(archive).size(), QFile(bareArchive).size());
    std::printf("  export (created, filled, zipped)               %9.1f ms\n", exp.a);
    std::printf("  bare prepared copy plus zip -9                 %9.1f ms\n", exp.b);
    allMet = verdict("export / bare copy and zip", exp.ratio(), 1.3) && allMet;
    return allMet ? 0 : 1;
}
