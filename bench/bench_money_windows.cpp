// The money windows on a copy of the year's dossier (bench/YearDossier.h)
// with 200,000 expenses added, opened as the program opens a dossier (its
// schema upgraded): each interaction as the user does it, offscreen, beside
// the bare statements giving the same rows on the same connection, in turns
// (medians, the machine's load printed). The one-party payment lists and the
// payment windows on the busiest customer and supplier (open, a month then the
// year again, a new payment saved; they keep their date order, a click on a
// title sorts nothing: checked, not timed), the global payment
// lists (open and a new period, each until the first screen of rows and until
// the count and total read in the background are shown; a month sorted), the
// expense list and record (open,
// period, a month sorted, a new expense saved) and the customer and supplier
// statements of the year and of a month (customer 1 holds the year's 100,000
// till tickets), and the loans: 50,000 movements over 500 parties (the list:
// open, a month then one party's year, a sort on the amount; the movement:
// open, a new one saved; the situation of one party and of every party).
// Target: no interaction above 100 ms.
//
//   bench_money_windows [runs] [sections]   (default 9 runs of each measure;
//   medians; sections: a comma list of payments, global, expenses, loans,
//   statements, compare, every one by default)
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Background.h"
#include "fb/Query.h"
#include "money/DocTotalSql.h"
#include "platform/Format.h"
#include "finance/PaymentSide.h"
#include "finance/UDep.h"
#include "finance/UListDep.h"
#include "finance/UListVCR.h"
#include "finance/UListVFR.h"
#include "finance/UListPret.h"
#include "finance/UListVRS_Glob.h"
#include "finance/UPret.h"
#include "finance/USitPret.h"
#include "finance/USitClient.h"
#include "finance/USitFour.h"
#include "finance/UVCR.h"
#include "finance/UVFR.h"
#include "printing/RunLayout.h"
#include "ui/DateField.h"
#include "ui/Modal.h"
#include "ui/UListFrame.h"
#include "ui/UQueryModel.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

using namespace bench;

namespace {

fb::Connection& conn() { return DM()->NARDEX; }

// Runs `sql` with `binds`, reads every field of at most `rows` rows.
int readRows(const QString& sql, const std::vector<std::pair<QString, QVariant>>& binds, int rows = 1 << 30) {
    fb::Query q(conn(), sql);
    for (const auto& [n, v] : binds) {
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            q.ParamByName(n).AsInteger(v.toLongLong());
        else
            q.ParamByName(n).AsVariant(v);
    }
    int n = 0;
    for (q.Open(); !q.Eof() && n < rows; q.Next(), ++n)
        for (int f = 0; f < q.FieldCount(); ++f) q.FieldByIndex(f).AsVariant();
    return n;
}

qint64 scalar(const QString& sql) {
    fb::Query q(conn(), sql);
    q.Open();
    return q.Eof() ? 0 : q.FieldByIndex(0).AsInteger();
}

bool allMet = true;

void report(const char* what, const PairTimes& t) {
    std::printf("  %-44s %8.1f ms   bare %8.1f ms\n", what, t.a, t.b);
    allMet = verdict(what, t.a, 100, " ms") && allMet;
    std::fflush(stdout);
}

// A wait that follows what the user already sees (figures read in the
// background): the time and its ratio to the bare statement, no target.
void reportFollow(const char* what, const PairTimes& t) {
    std::printf("  %-44s %8.1f ms   bare %8.1f ms   %.2fx\n", what, t.a, t.b, t.ratio());
    std::fflush(stdout);
}

QString loadavg() {
    std::ifstream f("/proc/loadavg");
    std::string s;
    std::getline(f, s);
    return QString::fromStdString(s);
}

// The loans: 50,000 movements over 500 parties, both sides, the year spread.
void benchLoans(int runs) {
    fb::Connection& c = conn();
    const qint64 base = scalar(QStringLiteral("SELECT COALESCE(MAX(ID_TIERS), 0) FROM T_TIERS"));
    c.Commit();
    c.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO BEGIN "
                                      "INSERT INTO T_TIERS (ID_TIERS, NOM) VALUES (%1 + :I, 'TIERS ' || (1000 - :I)); "
                                      "I = I + 1; END END")
                           .arg(base));
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 50000) DO BEGIN "
                       "INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, TIME_P, MONTANT, "
                       "NOTA) VALUES (:I, %1 + MOD(:I, 500) + 1, MOD(:I / 500, 2), IIF(MOD(:I, 3) = 0, 1, 0), "
                       "DATEADD(DAY, ((:I - 1) * 365) / 50000, DATE '2026-01-01'), '09:00', MOD(:I, 997) * 10 + "
                       "100, 'MOUVEMENT ' || :I); I = I + 1; END END")
            .arg(base));
    c.ExecuteImmediate(QStringLiteral("SET GENERATOR GEN_ID_PRET TO 50000"));
    c.Commit();
    QStringList indexes;
    {
        fb::Query q(c,
                    QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME IN "
                                   "('T_PRET', 'T_TIERS')"));
        for (q.Open(); !q.Eof(); q.Next()) indexes << q.FieldByIndex(0).AsString();
    }
    c.Commit();
    for (const QString& i : indexes) c.ExecuteImmediate(QStringLiteral("SET STATISTICS INDEX %1").arg(i));
    c.Commit();
    std::printf("T_PRET loans (50,000 over 500 parties); indexes: %s\n",
                qPrintable(indexes.join(QStringLiteral(", "))));
    const QDate y0(2026, 1, 1), y1(2026, 12, 31), m0(2026, 5, 1), m1(2026, 5, 31);
    const qint64 party = base + 17;

    TfrmListPret probe;
    probe.Prepare();
    const int batch = probe.List->model()->firstBatch();
    const QString cols = QStringLiteral(
        "SELECT A.ID_PRET, A.ID_TIERS, A.DATE_P, A.TYPE_PRET, A.MONTANT, A.NOTA, B.NOM "
        "FROM T_PRET A LEFT JOIN T_TIERS B ON A.ID_TIERS=B.ID_TIERS WHERE A.PRET_EMPRUNT=0");
    // The best statements for the first screen: the side's movements down
    // its descending date index, read to the end of the last day shown (its
    // names then put in order, as the list does).
    auto firstDays = [&] {
        fb::Query q(c, cols + QStringLiteral(" ORDER BY A.DATE_P DESC"));
        std::vector<std::pair<QString, qint64>> day;
        QDate last;
        int n = 0;
        for (q.Open(); !q.Eof(); q.Next(), ++n) {
            const QDate d = q.FieldByIndex(2).AsDate();
            if (n >= batch && d != last) break;
            if (d != last) day.clear();
            last = d;
            for (int f = 0; f < q.FieldCount(); ++f) q.FieldByIndex(f).AsVariant();
            day.emplace_back(q.FieldByIndex(6).AsVariant().toString(), q.FieldByIndex(0).AsInteger());
        }
        std::stable_sort(day.begin(), day.end());
        return n;
    };
    report("T_PRET list: open",
           timeAlternating(
               runs,
               [&] {
                   TfrmListPret w;
                   w.Prepare();
               },
               firstDays));
    report("T_PRET list: open, against the whole sort",
           timeAlternating(
               runs,
               [&] {
                   TfrmListPret w;
                   w.Prepare();
               },
               [&] { readRows(cols + QStringLiteral(" ORDER BY A.DATE_P DESC, B.NOM"), {}, batch); }));
    LoanFilter month = probe.Filter, partyYear = probe.Filter;
    month.dateD = m0;
    month.dateF = m1;
    partyYear.dateD = y0;
    partyYear.dateF = y1;
    partyYear.idTiers = party;
    const QString inMonth = cols + QStringLiteral(" AND A.DATE_P BETWEEN :D AND :F");
    const QString ofParty = inMonth + QStringLiteral(" AND A.ID_TIERS = :P");
    bool m = false, bm = false;
    report(
        "T_PRET list: a month, then a party's year",
        timeAlternating(
            runs,
            [&] {
                m = !m;
                probe.ApplyFilter(m ? month : partyYear);
            },
            [&] {
                bm = !bm;
                if (bm)
                    readRows(inMonth + QStringLiteral(" ORDER BY A.DATE_P DESC, B.NOM"), {{"D", m0}, {"F", m1}}, batch);
                else
                    readRows(ofParty + QStringLiteral(" ORDER BY A.DATE_P DESC, B.NOM"),
                             {{"D", y0}, {"F", y1}, {"P", party}}, batch);
            }));
    probe.ApplyFilter(month);
    // A first click on the title sorts up, the next one down: each timed
    // click starts from the order that leads to it (set untimed).
    for (const bool down : {false, true}) {
        report(down ? "T_PRET list: sort a month on amount, down" : "T_PRET list: sort a month on amount, up",
               timeAlternating(
                   runs, [&] { probe.List->sortBy(QStringLiteral("MONTANT")); },
                   [&] {
                       readRows(inMonth +
                                    (down ? QStringLiteral(" ORDER BY A.MONTANT DESC, ID_PRET")
                                          : QStringLiteral(" ORDER BY A.MONTANT, ID_PRET")),
                                {{"D", m0}, {"F", m1}}, batch);
                   },
                   [&] {
                       probe.List->sortBy(QStringLiteral("NOTA"));
                       if (down) probe.List->sortBy(QStringLiteral("MONTANT"));
                   }));
    }
    c.Commit();

    // The movement window on the movement 30,001 (its party's, side 0).
    const qint64 idPret = 30001;
    const qint64 idTiers = scalar(QStringLiteral("SELECT ID_TIERS FROM T_PRET WHERE ID_PRET = 30001"));
    const int side = int(scalar(QStringLiteral("SELECT PRET_EMPRUNT FROM T_PRET WHERE ID_PRET = 30001")));
    c.Commit();
    const QString one = QStringLiteral("SELECT * FROM T_PRET WHERE ID_PRET=:ID AND ID_TIERS=:P AND PRET_EMPRUNT=:S");
    report("T_PRET record: open",
           timeAlternating(
               runs,
               [&] {
                   TfrmPret w;
                   w.Emprunt = side == 1;
                   w.IdPret = idPret;
                   w.IdTiers = idTiers;
                   w.Prepare();
               },
               [&] {
                   readRows(one, {{"ID", idPret}, {"P", idTiers}, {"S", side}});
               }));
    TfrmPret w;
    w.Emprunt = side == 1;
    w.IdPret = idPret;
    w.IdTiers = idTiers;
    w.Prepare();
    // The party picker a new movement opens is left as cancelled: the party
    // the window holds stays.
    SetModalResponder([](QDialog*) { return int(QDialog::Rejected); });
    report("T_PRET record: save a new movement",
           timeAlternating(
               runs,
               [&] {
                   w.Record->newRecord();
                   w.IdTiers = idTiers;
                   w.cmbType->setCurrentIndex(0);
                   w.edDate->setText(QStringLiteral("30/12/2026"));
                   w.edMontant->setText(QStringLiteral("5000"));
                   w.Record->save();
               },
               [&] {
                   DM()->WriteStep([&] {
                       fb::Query q(c,
                                   QStringLiteral("INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, "
                                                  "DATE_P, TIME_P, MONTANT, NOTA) VALUES (NEXT VALUE FOR "
                                                  "GEN_ID_PRET, :P, :S, 0, :D, '10:00', 5000, '') "
                                                  "RETURNING ID_PRET"));
                       q.Bind({{"P", idTiers}, {"S", side}, {"D", QDate(2026, 12, 30)}});
                       q.ExecSQL();
                   });
                   readRows(one, {{"ID", 50001}, {"P", idTiers}, {"S", side}});
               },
               [&] {
                   c.ExecuteImmediate(QStringLiteral("DELETE FROM T_PRET WHERE ID_PRET > 50000"));
                   c.Commit();
               }));
    SetModalResponder(nullptr);
    std::printf("  movement saved by the window: %s\n", w.Shown() && w.IdPret > 50000 ? "yes" : "NO");
    c.Commit();

    // The situation: one party's year, then every party's month.
    TfrmSitPret sit;
    sit.Prepare();
    bool sp = false, bsp = false;
    const QString mv = QStringLiteral(
        "SELECT A.ID_PRET, A.ID_TIERS, A.TYPE_PRET, A.DATE_P, A.TIME_P, A.MONTANT, A.NOTA FROM T_PRET A "
        "WHERE A.PRET_EMPRUNT = 0 AND A.DATE_P BETWEEN :D AND :F");
    const QString before = QStringLiteral(
        "SELECT SUM(IIF(TYPE_PRET=0, MONTANT, -MONTANT)) FROM T_PRET WHERE PRET_EMPRUNT=0 AND DATE_P<:D");
    report("T_PRET situation: a party's year, then a month",
           timeAlternating(
               runs,
               [&] {
                   sp = !sp;
                   sit.edIdTiers->setText(sp ? QString::number(party) : QString());
                   sit.DateDeb->setText(sp ? QStringLiteral("01/01/2026") : QStringLiteral("01/05/2026"));
                   sit.DateFin->setText(sp ? QStringLiteral("31/12/2026") : QStringLiteral("31/05/2026"));
                   sit.Display();
               },
               [&] {
                   bsp = !bsp;
                   if (bsp) {
                       readRows(before + QStringLiteral(" AND ID_TIERS=:P"), {{"D", y0}, {"P", party}});
                       readRows(mv + QStringLiteral(" AND A.ID_TIERS=:P ORDER BY A.DATE_P, A.TIME_P"),
                                {{"D", y0}, {"F", y1}, {"P", party}});
                   } else {
                       readRows(before, {{"D", m0}});
                       readRows(QStringLiteral("SELECT S.*, B.NOM FROM (%1) S LEFT JOIN T_TIERS B ON "
                                               "B.ID_TIERS = S.ID_TIERS ORDER BY S.DATE_P, S.TIME_P")
                                    .arg(mv),
                                {{"D", m0}, {"F", m1}});
                   }
               }));
    std::printf("  rows shown: %d\n", sit.grdSitPret->rowCount());
    c.Commit();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 9);
    const QStringList sections = argc > 2 ? QString::fromLocal8Bit(argv[2]).split(QLatin1Char(',')) : QStringList();
    auto want = [&](const char* s) { return sections.isEmpty() || sections.contains(QLatin1String(s)); };
    QTemporaryDir dir;
    WC().AppDir = dir.path() + QLatin1Char('/');
    const QString path = yearDossierCopy(dir.path());
    managerSession();
    SetMsgBoxResponder([](const MsgBoxCall& c) {
        std::printf("  message: %s\n", qPrintable(c.text));
        return int(mrOk);
    });
    auto dm = std::make_unique<TDM>(nullptr, false);
    dm->NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(dm.get());
    // As the program opens a dossier: the schema brought to the program's.
    dm->UpgradeSchema();
    WC().WorkstationDayOffset = lastDayOffset(conn(), QStringLiteral("FENT"));
    fb::Connection& c = conn();
    for (const char* sql :
         {"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 12) DO BEGIN "
          "INSERT INTO FFAM_DEP (ID_FAM, LIBELLE) VALUES (:I, 'FAMILLE ' || :I); I = I + 1; END END",
          "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 200000) DO BEGIN "
          "INSERT INTO FDEP (ID_DEP, ID_FAM, DATE_DEP, TIME_DEP, MONTANT, LIBELLE) VALUES (:I, MOD(:I, 12) + 1, "
          "DATEADD(DAY, ((:I - 1) * 365) / 200000, DATE '2026-01-01'), '10:00', MOD(:I, 500) + 1, 'DEPENSE ' || :I); "
          "I = I + 1; END END",
          "SET GENERATOR GEN_ID_DEP TO 200000"})
        c.ExecuteImmediate(QString::fromLatin1(sql));
    c.Commit();
    // The statistics of the expenses' indexes, as the dossier's generator
    // leaves every other index.
    QStringList indexes;
    {
        fb::Query q(c, QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'FDEP'"));
        for (q.Open(); !q.Eof(); q.Next()) indexes << q.FieldByIndex(0).AsString();
    }
    c.Commit();
    for (const QString& i : indexes) c.ExecuteImmediate(QStringLiteral("SET STATISTICS INDEX %1").arg(i));
    c.Commit();
    std::printf("Indexes of the expenses: %s\n", qPrintable(indexes.join(QStringLiteral(", "))));
    std::printf("Load before: %s\n", qPrintable(loadavg()));

    const QDate y0(2026, 1, 1), y1(2026, 12, 31), m0(2026, 5, 1), m1(2026, 5, 31);
    // The busiest customer and supplier of the year's payments.
    const qint64 client =
        scalar(QStringLiteral("SELECT FIRST 1 ID_CLIENT FROM FVCR GROUP BY ID_CLIENT ORDER BY COUNT(*) DESC"));
    const qint64 four =
        scalar(QStringLiteral("SELECT FIRST 1 ID_FOUR FROM FVFR GROUP BY ID_FOUR ORDER BY COUNT(*) DESC"));
    c.Commit();

    // ---- the one-party payment lists
    for (const PaymentSide* s : {&CustomerPayments(), &SupplierPayments()}) {
        if (!want("payments")) break;
        const qint64 party = s->customer ? client : four;
        std::printf("%s list of party %lld\n", qPrintable(s->table), party);
        const QString rows = QStringLiteral(
                                 "SELECT %1, %2, %3, LIBELLE, MONTANT, ID, CHQ FROM %4 WHERE %5=:P AND "
                                 "%2 BETWEEN :D AND :F ORDER BY %2 DESC")
                                 .arg(s->idField, s->dateField, s->timeField, s->table, s->partyField);
        const QString figs =
            QStringLiteral("SELECT COUNT(*), SUM(MONTANT) FROM %1 WHERE %2=:P AND %3 BETWEEN :D AND :F")
                .arg(s->table, s->partyField, s->dateField);
        auto bare = [&](const QDate& d, const QDate& f) {
            readRows(rows, {{"P", party}, {"D", d}, {"F", f}});
            readRows(figs, {{"P", party}, {"D", d}, {"F", f}});
        };
        auto open = [&] {
            std::unique_ptr<TPaymentList> w;
            if (s->customer)
                w = std::make_unique<TfrmListVCR>();
            else
                w = std::make_unique<TfrmListVFR>();
            w->IdParty = party;
            w->Prepare();
        };
        report(qPrintable(s->table + QStringLiteral(" list: open")),
               timeAlternating(runs, open, [&] { bare(y0, y1); }));
        std::unique_ptr<TPaymentList> w;
        if (s->customer)
            w = std::make_unique<TfrmListVCR>();
        else
            w = std::make_unique<TfrmListVFR>();
        w->IdParty = party;
        w->Prepare();
        bool month = false, bareMonth = false;
        report(qPrintable(s->table + QStringLiteral(" list: period")),
               timeAlternating(
                   runs,
                   [&] {
                       month = !month;
                       w->edDateD->setDate(month ? m0 : y0);
                       w->edDateF->setDate(month ? m1 : y1);
                       w->RunList();
                   },
                   [&] {
                       bareMonth = !bareMonth;
                       bareMonth ? bare(m0, m1) : bare(y0, y1);
                   }));
        w->edDateD->setDate(y0);
        w->edDateF->setDate(y1);
        w->RunList();
        // The one-party list keeps its date order (a click on a title does
        // nothing): there is no sort on the amount to time here.
        {
            const QDate newest = w->List->value(0, s->dateField).toDate();
            fb::Query q(conn(),
                        QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3=:P AND %1 BETWEEN :D AND :F")
                            .arg(s->dateField, s->table, s->partyField));
            q.ParamByName(QStringLiteral("P")).AsInteger(party);
            q.ParamByName(QStringLiteral("D")).AsDate(y0);
            q.ParamByName(QStringLiteral("F")).AsDate(y1);
            q.Open();
            check(s->table + QStringLiteral(" list: its newest payment first"),
                  newest.isValid() && newest == q.FieldByIndex(0).AsDate());
        }
        c.Commit();

        // ---- the payment window: open, save a new payment
        auto openWindow = [&] {
            std::unique_ptr<TPaymentWindow> p;
            if (s->customer)
                p = std::make_unique<TfrmVCR>();
            else
                p = std::make_unique<TfrmVFR>();
            p->IdParty = party;
            p->Prepare();
            return p;
        };
        const QString ids = QStringLiteral("SELECT %1 FROM %2 WHERE %3=:P ORDER BY %4, %5, %1")
                                .arg(s->idField, s->table, s->partyField, s->dateField, s->timeField);
        const QString one = QStringLiteral("SELECT * FROM %1 WHERE %2=:ID").arg(s->table, s->idField);
        const qint64 firstId = scalar(QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE %3=%4 ORDER BY %5, %6, %1")
                                          .arg(s->idField, s->table, s->partyField)
                                          .arg(party)
                                          .arg(s->dateField, s->timeField));
        report(qPrintable(s->table + QStringLiteral(" record: open")),
               timeAlternating(
                   runs, [&] { openWindow(); },
                   [&] {
                       readRows(ids, {{"P", party}});
                       readRows(one, {{"ID", firstId}});
                   }));
        auto p = openWindow();
        const QString del = QStringLiteral("DELETE FROM %1 WHERE %2 > %3")
                                .arg(s->table, s->idField)
                                .arg(scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(s->idField, s->table)));
        c.Commit();
        const QString ins = QStringLiteral(
                                "INSERT INTO %1 (%2, %3, %4, %5, ID, LIBELLE, MONTANT, CHQ, USERID, DATEM) "
                                "VALUES (NEXT VALUE FOR %6, :P, :D, '10:00', '', 'VERS. ESPECE', 50, 0, "
                                "'MANAGER', :D)")
                                .arg(s->table, s->idField, s->partyField, s->dateField, s->timeField, s->generator);
        report(qPrintable(s->table + QStringLiteral(" record: save a new payment")),
               timeAlternating(
                   runs,
                   [&] {
                       p->Record->newRecord();
                       p->edMontant->setText(QStringLiteral("50"));
                       p->Record->save();
                   },
                   [&] {
                       DM()->WriteStep([&] {
                           fb::Query q(c, ins);
                           q.Bind({{"P", party}, {"D", QDate(2026, 12, 30)}});
                           q.ExecSQL();
                       });
                       readRows(ids, {{"P", party}});
                       readRows(one, {{"ID", firstId}});
                   },
                   [&] {
                       c.ExecuteImmediate(del);
                       c.Commit();
                   }));
    }

    // ---- the global payment list
    // The rows come first; the count and total follow from the background
    // (a connection and thread of their own). Two waits, each beside its bare
    // statement: until the window shows its first screen of rows, and until
    // it shows the figures.
    const auto waitFigures = [] {
        while (fb::BackgroundWork::Pending() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    };
    for (const PaymentSide* s : {&CustomerPayments(), &SupplierPayments()}) {
        if (!want("global")) break;
        std::printf("%s global list (load %s)\n", qPrintable(s->table), qPrintable(machineLoad()));
        TfrmListVRS_Glob probe;
        probe.Side = s->code;
        probe.Prepare();
        waitFigures();
        const int batch = probe.List->model()->firstBatch();
        const QString rows =
            QStringLiteral(
                "SELECT A.%1, A.%2, A.%3, A.LIBELLE, A.MONTANT, A.ID, A.CHQ, B.NOM FROM %4 A LEFT JOIN %5 B "
                "ON A.%2 = B.%2 WHERE A.%3 BETWEEN :D AND :F ORDER BY A.%3 DESC")
                .arg(s->idField, s->partyField, s->dateField, s->table, s->partyTable);
        const QString figs = QStringLiteral("SELECT COUNT(*), SUM(MONTANT) FROM %1 WHERE %2 BETWEEN :D AND :F")
                                 .arg(s->table, s->dateField);
        // The year's count and total through the date index and by a
        // natural scan (not the window: which one reads less).
        const PairTimes plans = timeAlternating(
            runs,
            [&] {
                readRows(figs, {{"D", y0}, {"F", y1}});
            },
            [&] {
                readRows(QStringLiteral("SELECT COUNT(*), SUM(MONTANT) FROM %1 WHERE %2+0 BETWEEN :D AND :F")
                             .arg(s->table, s->dateField),
                         {{"D", y0}, {"F", y1}});
            });
        std::printf("  %-44s %8.1f ms   natural %5.1f ms\n", "year's figures through the date index", plans.a, plans.b);
        // Each opening is shown as the menu shows it; the window is closed
        // untimed, once its figures have arrived.
        std::unique_ptr<TfrmListVRS_Glob> w;
        const auto open = [&] {
            w = std::make_unique<TfrmListVRS_Glob>();
            w->Side = s->code;
            w->show();
            QCoreApplication::processEvents();
        };
        const auto close = [&] {
            waitFigures();
            w.reset();
        };
        report(qPrintable(s->table + QStringLiteral(" global: open, first screen")),
               timeAlternating(
                   runs, open,
                   [&] {
                       readRows(rows, {{"D", y0}, {"F", y1}}, batch);
                   },
                   close));
        reportFollow(qPrintable(s->table + QStringLiteral(" global: open, figures shown")),
                     timeAlternating(
                         runs,
                         [&] {
                             open();
                             waitFigures();
                         },
                         [&] {
                             readRows(figs, {{"D", y0}, {"F", y1}});
                         },
                         close));
        std::printf("  (load %s)\n", qPrintable(machineLoad()));
        // A month, then the year again.
        bool month = false, bareMonth = false;
        const auto period = [&] {
            month = !month;
            probe.edDateD->setDate(month ? m0 : y0);
            probe.edDateF->setDate(month ? m1 : y1);
            probe.RunList();
            QCoreApplication::processEvents();
        };
        const auto barePeriod = [&](const QString& sql, int atMost) {
            bareMonth = !bareMonth;
            readRows(sql, {{"D", bareMonth ? m0 : y0}, {"F", bareMonth ? m1 : y1}}, atMost);
        };
        report(qPrintable(s->table + QStringLiteral(" global: period, first screen")),
               timeAlternating(
                   runs, period, [&] { barePeriod(rows, batch); }, waitFigures));
        reportFollow(qPrintable(s->table + QStringLiteral(" global: period, figures shown")),
                     timeAlternating(
                         runs,
                         [&] {
                             period();
                             waitFigures();
                         },
                         [&] { barePeriod(figs, 1); }));
        std::printf("  (load %s)\n", qPrintable(machineLoad()));
        probe.edDateD->setDate(m0);
        probe.edDateF->setDate(m1);
        probe.RunList();
        // The names read for the rows fetched only: the engine sorts the
        // payments alone (the same rows as joined to the parties).
        const QString sorted =
            QStringLiteral(
                "SELECT A.%1, A.%2, A.%3, A.LIBELLE, A.MONTANT, A.ID, A.CHQ, (SELECT FIRST 1 B.NOM FROM %5 B "
                "WHERE B.%6 = A.%6) AS NOM FROM %4 A WHERE A.%2 BETWEEN :D AND :F ORDER BY A.MONTANT %7, A.%1")
                .arg(s->idField, s->dateField, s->timeField, s->table, s->partyTable, s->partyField);
        // A first click on the title sorts up, the next one down: each timed
        // click starts from the order that leads to it (set untimed).
        for (const bool down : {false, true}) {
            report(
                qPrintable(s->table +
                           (down ? QStringLiteral(" global: sort a month on amount, down")
                                 : QStringLiteral(" global: sort a month on amount, up"))),
                timeAlternating(
                    runs, [&] { probe.List->sortBy(QStringLiteral("MONTANT")); },
                    [&] {
                        readRows(sorted.arg(down ? QStringLiteral("DESC") : QString()), {{"D", m0}, {"F", m1}}, batch);
                    },
                    [&] {
                        probe.List->sortBy(QStringLiteral("LIBELLE"));
                        if (down) probe.List->sortBy(QStringLiteral("MONTANT"));
                    }));
        }
        c.Commit();
    }

    // ---- expenses
    if (want("expenses")) {
        std::printf("FDEP expenses (200,000)\n");
        TfrmListDep probe;
        probe.Prepare();
        const int batch = probe.List->model()->firstBatch();
        const QString rows = QStringLiteral(
            "SELECT ID_DEP, ID_FAM, DATE_DEP, LIBELLE, MONTANT FROM FDEP WHERE "
            "DATE_DEP >= :D AND DATE_DEP <= :F ORDER BY DATE_DEP DESC, ID_DEP DESC");
        const QString tot = QStringLiteral("SELECT SUM(MONTANT) FROM FDEP WHERE DATE_DEP >= :D AND DATE_DEP <= :F");
        // The rows come first; the total follows from the background. Two
        // waits, each beside its bare statement: until the first screen of
        // rows, and until the total is shown.
        const auto waitTotal = [] {
            while (fb::BackgroundWork::Pending() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        };
        std::unique_ptr<TfrmListDep> list;
        const auto open = [&] {
            list = std::make_unique<TfrmListDep>();
            list->Prepare();
        };
        const auto close = [&] {
            waitTotal();
            list.reset();
        };
        const QDate d0 = probe.edDateD->date(), d1 = probe.edDateF->date();
        report("FDEP list: open, first screen",
               timeAlternating(
                   runs, open,
                   [&] {
                       readRows(rows, {{"D", d0}, {"F", d1}}, batch);
                   },
                   close));
        reportFollow("FDEP list: open, total shown",
                     timeAlternating(
                         runs,
                         [&] {
                             open();
                             waitTotal();
                         },
                         [&] {
                             readRows(rows, {{"D", d0}, {"F", d1}}, batch);
                             readRows(tot, {{"D", d0}, {"F", d1}});
                         },
                         close));
        bool month = false, bareMonth = false;
        const auto period = [&] {
            month = !month;
            probe.edDateD->setDate(month ? m0 : d0);
            probe.edDateF->setDate(month ? m1 : d1);
            probe.LoadList();
        };
        report("FDEP list: period, first screen",
               timeAlternating(
                   runs, period,
                   [&] {
                       bareMonth = !bareMonth;
                       readRows(rows, {{"D", bareMonth ? m0 : d0}, {"F", bareMonth ? m1 : d1}}, batch);
                   },
                   waitTotal));
        reportFollow("FDEP list: period, total shown",
                     timeAlternating(
                         runs,
                         [&] {
                             period();
                             waitTotal();
                         },
                         [&] {
                             bareMonth = !bareMonth;
                             const QDate d = bareMonth ? m0 : d0, f = bareMonth ? m1 : d1;
                             readRows(rows, {{"D", d}, {"F", f}}, batch);
                             readRows(tot, {{"D", d}, {"F", f}});
                         }));
        waitTotal();
        {
            fb::Query q(c, tot);
            q.Bind({{"D", probe.edDateD->date()}, {"F", probe.edDateF->date()}});
            q.Open();
            std::printf("  total shown: %s, by the engine: %s\n", qPrintable(probe.lTot->text()),
                        qPrintable(FormatCurrency(q.FieldByIndex(0).AsDecimal()).trimmed()));
        }
        probe.edDateD->setDate(m0);
        probe.edDateF->setDate(m1);
        probe.LoadList();
        // Each sort the first click after the month was read (its first
        // screen shown, the rest not yet read): the month read again, not
        // timed, after each measure.
        report("FDEP list: sort a month on amount",
               timeAlternating(
                   runs, [&] { probe.List->sortBy(QStringLiteral("MONTANT")); },
                   [&] {
                       readRows(QStringLiteral("SELECT ID_DEP, ID_FAM, DATE_DEP, LIBELLE, MONTANT FROM FDEP WHERE "
                                               "DATE_DEP >= :D AND DATE_DEP <= :F ORDER BY MONTANT"),
                                {{"D", m0}, {"F", m1}}, batch);
                   },
                   [&] {
                       probe.LoadList();
                       waitTotal();
                   }));
        c.Commit();
        const QString one =
            QStringLiteral("SELECT ID_DEP, ID_FAM, DATE_DEP, LIBELLE, MONTANT FROM FDEP WHERE ID_DEP=:ID");
        report("FDEP record: open",
               timeAlternating(
                   runs,
                   [&] {
                       TfrmDep w;
                       w.IdDep = 150000;
                       w.Prepare();
                   },
                   [&] {
                       readRows(QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM_DEP ORDER BY LIBELLE"), {});
                       readRows(one, {{"ID", 150000}});
                   }));
        TfrmDep w;
        w.IdDep = 150000;
        w.Prepare();
        report("FDEP record: save a new expense",
               timeAlternating(
                   runs,
                   [&] {
                       w.Record->newRecord();
                       w.cmbFam->setCurrentIndex(1);
                       w.edDateDep->setText(QStringLiteral("30/12/2026"));
                       w.edNature->setText(QStringLiteral("LOYER"));
                       w.edMontant->setText(QStringLiteral("5000"));
                       w.Record->save();
                   },
                   [&] {
                       DM()->WriteStep([&] {
                           fb::Query q(c,
                                       QStringLiteral("INSERT INTO FDEP (ID_DEP, ID_FAM, DATE_DEP, TIME_DEP, "
                                                      "MONTANT, LIBELLE) VALUES (NEXT VALUE FOR GEN_ID_DEP, 2, "
                                                      ":D, '10:00', 5000, 'LOYER') RETURNING ID_DEP"));
                           q.Bind({{"D", QDate(2026, 12, 30)}});
                           q.ExecSQL();
                       });
                       readRows(one, {{"ID", 200001}});
                   },
                   [&] {
                       c.ExecuteImmediate(QStringLiteral("DELETE FROM FDEP WHERE ID_DEP > 200000"));
                       c.Commit();
                   }));
    }
    c.Commit();

    if (want("expenses")) {
        // One save more, kept: the window's save did write.
        TfrmDep w;
        w.Prepare();
        w.Record->newRecord();
        w.cmbFam->setCurrentIndex(1);
        w.edDateDep->setText(QStringLiteral("30/12/2026"));
        w.edNature->setText(QStringLiteral("LOYER"));
        w.edMontant->setText(QStringLiteral("5000"));
        const bool saved = w.Record->save();
        std::printf("  expense saved by the window: %s, %lld expenses after 200,000\n", saved ? "yes" : "NO",
                    scalar(QStringLiteral("SELECT COUNT(*) FROM FDEP WHERE ID_DEP > 200000")));
        c.Commit();
    }

    if (want("loans")) benchLoans(runs);

    // ---- the statements of the busiest customer and supplier, the year
    for (const bool customer : {true, false}) {
        if (!want("statements")) break;
        const qint64 party = customer ? client : four;
        const QString docs = customer ? QStringLiteral("FENT") : QStringLiteral("FENT_H");
        const QString partyField = customer ? QStringLiteral("ID_CLIENT") : QStringLiteral("ID_FOUR");
        const PaymentSide& s = PaymentsOf(customer);
        std::printf("%s statement of party %lld\n", customer ? "Customer" : "Supplier", party);
        auto make = [&]() -> std::unique_ptr<TStatementWindow> {
            if (customer) return std::make_unique<TfrmSitClient>();
            return std::make_unique<TfrmSitFour>();
        };
        auto show = [&](TStatementWindow& w, const QDate& d, const QDate& f) {
            w.IdParty = party;
            w.DateDeb->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
            w.DateFin->setText(f.toString(QStringLiteral("dd/MM/yyyy")));
            w.Display();
        };
        // The statement's rows bare: the party's documents, till tickets and
        // payments of the period in one reading sorted on the moment, the kind
        // and the id (a customer's payment two minutes after its time, as the
        // statement shows it), with the labels and amounts it shows; and the
        // sums before the period that make its opening.
        auto bare = [&](const QDate& d, const QDate& f, int rows = 1 << 30) {
            QStringList parts;
            parts << QStringLiteral(
                         "SELECT DFACT AS D, HFACT AS T, 'F' AS K, ID_FACT AS I, CAST(IIF(AVOIR = -1, "
                         "'AVOIR N° ', 'FACTURE N° ') || TRIM(NOFACT) AS VARCHAR(60)) AS L, %1 AS M FROM "
                         "%2 WHERE %3=:P AND DFACT BETWEEN :D AND :F")
                         .arg(DocTotalSqlOf(docs), docs, partyField);
            if (customer)
                parts << QStringLiteral(
                             "SELECT DFACT, HFACT, 'T', ID_FACT, CAST('TICKET DE CAISSE N° ' || ID_FACT AS "
                             "VARCHAR(60)), %1 FROM FENT_CS WHERE ID_CLIENT=:PT AND DFACT BETWEEN :D AND :F")
                             .arg(TicketTotalSql());
            parts << QStringLiteral(
                         "SELECT %1, %2, 'V', %3, LIBELLE, MONTANT FROM %4 WHERE %5=:P AND %1 BETWEEN :D "
                         "AND :F")
                         .arg(s.dateField,
                              customer ? QStringLiteral("COALESCE(%1, TIME '00:00') + 127.059").arg(s.timeField)
                                       : s.timeField,
                              s.idField, s.table, s.partyField);
            readRows(QStringLiteral("SELECT D, T, K, I, L, M FROM (") + parts.join(QStringLiteral(" UNION ALL ")) +
                         QStringLiteral(") ORDER BY D, T, K, I"),
                     customer ? std::vector<std::pair<QString, QVariant>>{{"P", party},
                                                                          {"PT", QString::number(party)},
                                                                          {"D", d},
                                                                          {"F", f}}
                              : std::vector<std::pair<QString, QVariant>>{{"P", party}, {"D", d}, {"F", f}},
                     rows);
            if (customer)
                readRows(QStringLiteral("SELECT SUM(%1) FROM FENT_CS WHERE ID_CLIENT=:P AND DFACT < :D")
                             .arg(TicketTotalSql()),
                         {{"P", QString::number(party)}, {"D", d}});
            readRows(QStringLiteral("SELECT SUM(MTHT) FROM %1 WHERE %2=:P AND DFACT < :D").arg(docs, partyField),
                     {{"P", party}, {"D", d}});
            readRows(QStringLiteral("SELECT SUM(MONTANT) FROM %1 WHERE %2=:P AND %3 < :D")
                         .arg(s.table, s.partyField, s.dateField),
                     {{"P", party}, {"D", d}});
        };
        // A customer with many tickets gets his first screen at once and his
        // totals from the background: the first screen beside the bare
        // statement's first rows, the totals shown beside the whole reading.
        const auto waitTotals = [] {
            while (fb::BackgroundWork::Pending() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        };
        const int batch = make()->grdSit->model()->firstBatch();
        std::unique_ptr<TStatementWindow> opened;
        report(customer ? "customer statement: open and show the year" : "supplier statement: open and show the year",
               timeAlternating(
                   runs,
                   [&] {
                       opened = make();
                       opened->Prepare();
                       show(*opened, y0, y1);
                   },
                   [&] { bare(y0, y1, batch); },
                   [&] {
                       waitTotals();
                       opened.reset();
                   }));
        reportFollow(customer ? "customer statement: year, totals shown" : "supplier statement: year, totals shown",
                     timeAlternating(
                         runs,
                         [&] {
                             opened = make();
                             opened->Prepare();
                             show(*opened, y0, y1);
                             // Until the totals show (the rows read whole
                             // in the background for a sort go on).
                             while (opened->TotalsPending()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                         },
                         [&] { bare(y0, y1); },
                         [&] {
                             waitTotals();
                             opened.reset();
                         }));
        auto w = make();
        w->Prepare();
        bool month = false, bareMonth = false;
        report(customer ? "customer statement: period" : "supplier statement: period",
               timeAlternating(
                   runs,
                   [&] {
                       month = !month;
                       month ? show(*w, m0, m1) : show(*w, y0, y1);
                   },
                   [&] {
                       bareMonth = !bareMonth;
                       bareMonth ? bare(m0, m1, batch) : bare(y0, y1, batch);
                   },
                   waitTotals));
        std::printf("  rows shown: %d (totals %s)\n", w->grdSit->rowCount(), qPrintable(w->lSolde->text()));
        c.Commit();
    }

    // ---- the statement read as the grid scrolls against the whole reading:
    // every column of every row (read to the end) and the totals, customer 1
    // over the year and a month, customer 2 with a few tickets added (read as
    // it scrolls from his first ticket), the supplier.
    if (want("compare")) {
        c.ExecuteImmediate(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 12) DO BEGIN INSERT INTO FENT_CS (ID_FACT, "
            "ID_CLIENT, DFACT, HFACT, MT_CHQ, MT_ESP, MT_REM) VALUES (GEN_ID(GEN_ID_FENT_CS, 1), '2', "
            "DATEADD(DAY, :I * 29, DATE '2026-01-03'), IIF(MOD(:I, 2) = 0, NULL, TIME '10:00'), 0, :I * 100 - 450, "
            "0); I = I + 1; END END"));
        c.Commit();
        const struct {
            bool customer;
            qint64 party;
            QDate from, to;
        } cases[] = {{true, client, y0, y1},
                     {true, client, m0, m1},
                     {true, 2, y0, y1},
                     {true, 2, m0, m1},
                     {false, four, y0, y1}};
        const auto cells = [](TStatementWindow& w) {
            UQueryModel* m = w.grdSit->model();
            while (m->canFetchMore()) m->fetchMore();
            QStringList rows;
            for (int r = 0; r < m->rowCount(); ++r) {
                QStringList v;
                for (int col = 0; col < m->columnCount(); ++col) v << m->displayText(r, col);
                rows << v.join(QLatin1Char('|'));
            }
            return rows;
        };
        for (const auto& k : cases) {
            std::unique_ptr<TStatementWindow> whole, lazy;
            double wholeMs = 0, lazyMs = 0; // the display and the scroll to the end
            bool scrolled = false;
            for (auto* w : {&whole, &lazy}) {
                QElapsedTimer clock;
                clock.start();
                if (k.customer)
                    *w = std::make_unique<TfrmSitClient>();
                else
                    *w = std::make_unique<TfrmSitFour>();
                (*w)->Prepare();
                (*w)->ReadAsScrolledFrom = w == &whole ? 1 << 30 : 1;
                (*w)->IdParty = k.party;
                (*w)->DateDeb->setText(k.from.toString(QStringLiteral("dd/MM/yyyy")));
                (*w)->DateFin->setText(k.to.toString(QStringLiteral("dd/MM/yyyy")));
                (*w)->Display();
                if (w == &lazy) scrolled = lazy->TotalsPending();
                UQueryModel* m = (*w)->grdSit->model();
                while (m->canFetchMore()) m->fetchMore();
                (w == &whole ? wholeMs : lazyMs) = clock.nsecsElapsed() / 1e6;
            }
            while (fb::BackgroundWork::Pending() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const QStringList a = cells(*whole), b = cells(*lazy);
            int differ = 0;
            for (int r = 0; r < std::min(a.size(), b.size()); ++r) differ += a[r] != b[r];
            const bool totals = whole->lDB->text() == lazy->lDB->text() && whole->lCr->text() == lazy->lCr->text() &&
                whole->lSolde->text() == lazy->lSolde->text() && whole->lSoldde->text() == lazy->lSoldde->text();
            std::printf("  (every row read: whole %.1f ms, as scrolled %.1f ms)\n", wholeMs, lazyMs);
            std::printf("  %s %lld %s-%s: %lld rows whole, %lld %s; %d differ; totals %s (%s)%s\n",
                        k.customer ? "customer" : "supplier", k.party, qPrintable(k.from.toString(Qt::ISODate)),
                        qPrintable(k.to.toString(Qt::ISODate)), qint64(a.size()), qint64(b.size()),
                        scrolled ? "read as scrolled" : "read whole", differ, totals ? "same" : "DIFFERENT",
                        qPrintable(lazy->lSolde->text()), a == b && totals ? "" : "  DIFFERENT");
            allMet = allMet && a == b && totals;
        }
        // A sort on a column after the display of customer 1's year, the
        // rows ordered in memory: the window that read every row; the one
        // reading as it scrolls, sorted at once (every row read there and
        // then) and once the background has read them (the user looking at
        // the first screen); medians of 3, in turns. Each side's rows are
        // compared with the engine's ORDER BY of the same rows in the work
        // table (written by the print), on the balance up and down and on
        // the label. Target: the settled sort within 100 ms.
        enum Mode { Whole, AtOnce, Settled };
        std::vector<double> sortMs[3];
        bool sameOrder = true;
        const auto engineOrder = [&](const QString& order) {
            fb::Query q(c,
                        QStringLiteral("SELECT ID_FACT, NUM, DATE_SIT, TIME_SIT, TYPE_REC, LIBELLE, MT_DB, MT_CR, "
                                       "MT_SLD FROM W_SIT_TIERS ORDER BY ") +
                            order);
            q.Open();
            QStringList rows;
            while (!q.Eof()) {
                QStringList v;
                for (int col = 0; col < 9; ++col) v << q.FieldByIndex(col).AsVariant().toString();
                rows << v.join(QLatin1Char('|'));
                q.Next();
            }
            return rows;
        };
        const auto heldRows = [](TStatementWindow& w) {
            UQueryModel* m = w.grdSit->model();
            QStringList rows;
            for (int r = 0; r < m->rowCount(); ++r) {
                QStringList v;
                for (int col = 0; col < m->columnCount(); ++col) v << m->value(r, col).toString();
                rows << v.join(QLatin1Char('|'));
            }
            return rows;
        };
        for (int run = 0; run < 3; ++run)
            for (const Mode mode : {Whole, AtOnce, Settled}) {
                TfrmSitClient w;
                w.Prepare();
                w.ReadAsScrolledFrom = mode == Whole ? 1 << 30 : 1;
                w.IdParty = client;
                w.DateDeb->setText(y0.toString(QStringLiteral("dd/MM/yyyy")));
                w.DateFin->setText(y1.toString(QStringLiteral("dd/MM/yyyy")));
                w.Display();
                if (mode == Settled)
                    while (fb::BackgroundWork::Pending() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                QElapsedTimer clock;
                clock.start();
                w.grdSit->sortBy(QStringLiteral("MT_SLD"));
                sortMs[mode].push_back(clock.nsecsElapsed() / 1e6);
                while (fb::BackgroundWork::Pending() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                if (run == 0) {
                    // The print writes the display's rows into the work table.
                    SetLayoutRunner([](TRptLayout&, QWidget*) {});
                    w.grdSit->trigger(w.mnPrintSit);
                    SetLayoutRunner(nullptr);
                    const QStringList up = heldRows(w);
                    w.grdSit->sortBy(QStringLiteral("MT_SLD"));
                    const QStringList down = heldRows(w);
                    w.grdSit->sortBy(QStringLiteral("LIBELLE"));
                    const bool same = up == engineOrder(QStringLiteral("MT_SLD, NUM")) &&
                        down == engineOrder(QStringLiteral("MT_SLD DESC, NUM")) &&
                        heldRows(w) == engineOrder(QStringLiteral("LIBELLE, NUM"));
                    std::printf("  (%s: %lld rows sorted; the engine's order: %s)\n",
                                mode == Whole        ? "whole"
                                    : mode == AtOnce ? "sorted at once"
                                                     : "sorted settled",
                                qint64(up.size()), same ? "same" : "DIFFERENT");
                    // Customer 1 holds the year's charged tickets (one in ten).
                    sameOrder = sameOrder && same && up.size() > qsizetype(sized(10000, 100));
                }
                c.Commit();
            }
        for (auto& v : sortMs) std::sort(v.begin(), v.end());
        std::printf(
            "  (customer 1's year sorted on the balance after the display: whole %.1f ms, as scrolled at once "
            "%.1f ms)\n",
            sortMs[Whole][1], sortMs[AtOnce][1]);
        // Each figure against its target on a line of its own, and counted.
        allMet = verdict("customer statement: year sorted, settled", sortMs[Settled][1], 100, " ms") && allMet;
        allMet = verdict("customer statement: year sorted, whole", sortMs[Whole][1], 100, " ms") && allMet;
        check(QStringLiteral("customer 1's year sorted: the engine's order"), sameOrder);
        c.Commit();
    }
    std::printf("Load after: %s\n", qPrintable(loadavg()));
    SetDM(nullptr);
    dm.reset();
    return bench::exitCode(allMet);
}
