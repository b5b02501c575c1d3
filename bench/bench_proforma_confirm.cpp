// Confirming a pro-forma of 500 lines into a sales invoice, in a dossier of
// 200,000 invoices, against the bare SQL of the same reads and inserts (header
// and lines read, the next number, the invoice header, its 500 lines and its
// payment row, one commit). Target: within 1.5 times the bare SQL.
//
//   bench_proforma_confirm [runs]      (default 15 confirmations of each; medians)
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "salesdocs/ProformaConfirm.h"

using namespace bench;

namespace {


// 200,000 invoices of one line (a hundredth in the quick run) and a pro-forma of 500 lines.
void fill(fb::Connection& c, int year) {
    const int invoices = sized(200000, 2000);
    c.ExecuteImmediate(
        QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE, ID_CAT) VALUES (1, 'CLIENT UN', 0, 0)"));
    // Articles are numbered 1 to 1000 so that the invoice lines below, which pick MOD(I, 1000) +
    // 1, and the pro-forma lines, which use numbers up to 499, find their article.
    c.ExecuteImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
        "INSERT INTO FART (ID_ART, DESIG, P_VENTE, TVA, QT_ST) VALUES (:I, 'ARTICLE ' || :I, 100, 19, 1000000); "
        "I = I + 1; END END"));
    // The first arg fills %1 with the year and the second fills %2 with the invoice count. MOD(I,
    // 360) adds 0 to 359 days to 1 January, so each date stays within the year: invoice 360 falls
    // on 1 January again, invoice 361 on 2 January.
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D DATE; BEGIN WHILE (I <= %2) DO BEGIN "
                       "D = DATEADD(MOD(:I, 360) DAY TO DATE '%1-01-01'); "
                       "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTREMISE, "
                       "MTTMB, MT_TH) VALUES (:I, LPAD(:I, 6, '0'), :D, '10:00:00', 1, 2, 1, 100, 19, 0, 0, 0); "
                       "INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES "
                       "(:I, 1, MOD(:I, 1000) + 1, '', 1, 100, 19, 0, 1, '1'); I = I + 1; END END")
            .arg(year)
            .arg(invoices));
    // The rows above were given their ID_FACT explicitly, which does not move the generator.
    // Without this step the first generated invoice identifier would collide with one already
    // inserted.
    c.ExecuteImmediate(QStringLiteral("SET GENERATOR GEN_ID_FENT TO %1").arg(invoices));
    c.ExecuteImmediate(QStringLiteral(
        "INSERT INTO FENT_P (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, REMISE, MTHT, MTTVA) VALUES (1, '00001', "
        "CURRENT_DATE, 1, 0, 5, 0, 0)"));
    c.ExecuteImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE N INTEGER = 1; BEGIN WHILE (N <= 500) DO BEGIN "
        "INSERT INTO FDET_P (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, TX_HUILE) VALUES "
        "(1, :N, IIF(MOD(:N, 25) = 0, -1, :N), '', IIF(MOD(:N, 25) = 0, 0, 1 + MOD(:N, 4)), 100 + :N, "
        "IIF(MOD(:N, 3) = 0, 9, 19), MOD(:N, 10), 1, IIF(MOD(:N, 25) = 0, '2', '1'), 0); N = N + 1; END END"));
    c.Commit();
}

// The same reads and inserts written out by hand.
void bareSql(TDM& dm) {
    fb::Connection& c = dm.NARDEX;
    // The header is read for its cost alone: its values are not used, and the insert below writes
    // constants in their place.
    fb::Query h(c, QStringLiteral("SELECT ID_CLIENT, MP, BNQ, CHQ, NB, REMISE FROM FENT_P WHERE ID_FACT=1"));
    h.Open();
    h.Close();
    // The LEFT JOIN keeps the lines whose article is -1 even when FART has no such row; an inner
    // join could return fewer than the 500 lines to copy.
    fb::Query l(c,
                QStringLiteral("SELECT A.NUM, A.ID_ART, A.DESIG, A.QTE, A.P_UNIT, A.TVA, A.REMISE, A.CTL, "
                               "A.TX_HUILE, B.QT_ST, B.DESIG FROM FDET_P A LEFT JOIN FART B ON A.ID_ART=B.ID_ART "
                               "WHERE A.ID_FACT=1 ORDER BY A.NUM"));
    struct L {
        qint64 art;
        Money qte, pu, tva, rem;
        QString ctl;
    };
    std::vector<L> lines;
    // Every line is copied into memory and the cursor closed before the first insert. The indexes
    // follow the SELECT list, so index 2 (DESIG) is skipped and index 7 is CTL.
    for (l.Open(); !l.Eof(); l.Next())
        lines.push_back({l.FieldByIndex(1).AsInteger(), l.FieldByIndex(3).AsDecimal(), l.FieldByIndex(4).AsDecimal(),
                         l.FieldByIndex(5).AsDecimal(), l.FieldByIndex(6).AsDecimal(), l.FieldByIndex(7).AsString()});
    l.Close();
    const qint64 id = dm.GenId(QStringLiteral("GEN_ID_FENT"));
    // The number is padded with zeros to six digits, as in the filled invoices: 2001 becomes
    // 002001.
    const QString no = QStringLiteral("%1").arg(dm.NextDocNumber(QStringLiteral("FENT")), 6, 10, QLatin1Char('0'));
    fb::Query ins(c,
                  QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, "
                                 "MTTVA, MTREMISE, MTTMB, MT_TH, MT_VERSE) VALUES (:ID, :NO, CURRENT_DATE, "
                                 "CURRENT_TIME, 1, 0, 1, 1, 1, 1, 1, 0, 0)"));
    ins.ParamByName(QStringLiteral("ID")).AsInteger(id);
    ins.ParamByName(QStringLiteral("NO")).AsString(no);
    ins.ExecSQL();
    fb::Query det(c,
                  QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, DESIG, P_UNIT, TVA, REMISE, AVOIR, "
                                 "CTL, ID_DEPOT, TX_HUILE) VALUES (:ID, :NUM, :ART, :QTE, '', :PU, :TVA, :REM, 1, "
                                 ":CTL, -1, 0)"));
    int num = 0;
    // One query object serves all the lines, with its parameters set again before each execution.
    // The lines come in NUM order, so counting from 1 keeps the order of the pro-forma.
    for (const L& x : lines) {
        det.ParamByName(QStringLiteral("ID")).AsInteger(id);
        det.ParamByName(QStringLiteral("NUM")).AsInteger(++num);
        det.ParamByName(QStringLiteral("ART")).AsInteger(x.art);
        det.ParamByName(QStringLiteral("QTE")).AsDecimal(x.qte);
        det.ParamByName(QStringLiteral("PU")).AsDecimal(x.pu);
        det.ParamByName(QStringLiteral("TVA")).AsDecimal(x.tva);
        det.ParamByName(QStringLiteral("REM")).AsDecimal(x.rem);
        det.ParamByName(QStringLiteral("CTL")).AsString(x.ctl);
        det.ExecSQL();
    }
    fb::Query vcr(c,
                  QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, DATE_VCR, TIME_VCR, LIBELLE, MONTANT, "
                                 "CHQ) VALUES (:ID, 1, :NO, CURRENT_DATE, CURRENT_TIME, 'x', 1, 0)"));
    vcr.ParamByName(QStringLiteral("ID")).AsInteger(dm.GenId(QStringLiteral("GEN_ID_VCR")));
    // The payment row refers to the invoice by its number with an F in front, for example F002001,
    // not by its ID_FACT.
    vcr.ParamByName(QStringLiteral("NO")).AsString(QStringLiteral("F") + no);
    vcr.ExecSQL();
    // The commit belongs to the timed work, so the cost of making the rows durable counts in the
    // bare figure.
    c.Commit();
}

} // namespace

int main(int argc, char** argv) {
    // The platform must be chosen before QApplication is constructed, since Qt reads the variable
    // there. A value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 15);
    QTemporaryDir dir;
    const QDate today = QDate::currentDate();
    WorkingContext& wc = WC();
    wc.ExerciseYear = today.year();
    wc.CurrentUserName = QStringLiteral("MANAGER");
    wc.CurrentUserId = 1;
    wc.IsSupervisor = true;
    wc.DossierSettingsDir = dir.path() + QStringLiteral("/");
    wc.StockShortageAction = 0;
    wc.DocNumberFormat = 0;
    wc.StampFormula = QStringLiteral("TTC*1/100");
    try {
        const QString path = dir.path() + QStringLiteral("/BIG.FDB");
        {
            // filled with forced writes off, then set on as the program's dossiers
            fb::Connection c;
            createBenchDossier(c, path, false);
            fill(c, today.year());
            finishFill(c, path);
            // Forced writes change what a commit costs, so their state is checked before anything
            // is timed.
            check(QStringLiteral("forced writes"), forcedWritesOn(c));
            c.Close();
        }
        auto dm = std::make_unique<TDM>(nullptr, false);
        dm->NARDEX.Open(path, wc.DbUser, wc.DbPassword);
        SetDM(dm.get());
        std::vector<double> confirm, bare;
        // The two sides alternate, so that the load of the machine and the growth of the tables
        // weigh on both alike. No warm-up run is dropped; the median limits the effect of a slow
        // first one.
        for (int r = 0; r < runs; ++r) {
            bare.push_back(timeMs([&] { bareSql(*dm); }));
            confirm.push_back(timeMs([&] {
                // A refusal is turned into an error, which ends the program with code 1; otherwise
                // a run that confirmed nothing would enter the median as a very short time.
                if (!ConfirmProforma(*dm, 1, today)) throw fb::Error(QStringLiteral("confirmation refused"));
            }));
        }
        const double b = median(bare), c = median(confirm);
        std::printf("500-line pro-forma, %d invoices: confirmation %.2f ms, bare SQL %.2f ms (ratio %.2f)\n",
                    sized(200000, 2000), c, b, b > 0 ? c / b : 0.0);
        // The ratio divides the medians: 30 ms against 20 ms gives 1.5, the limit passed here. The
        // test on b avoids a division by zero.
        bench::verdict("pro-forma confirmation / bare SQL", b > 0 ? c / b : 0.0, 1.5);
        // The global pointer is cleared while dm still exists, because dm is destroyed at the end
        // of this block.
        SetDM(nullptr);
    } catch (const fb::Error& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
