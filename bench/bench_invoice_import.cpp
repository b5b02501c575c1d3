// Timing of the invoice editor's import of 20 delivery notes of 25 lines each,
// separated (a title, the lines and a blank line per note: 540 lines) and
// merged (500 lines), with its after-change sequence (lines read again, totals,
// header and payment row), beside the bare statements giving the same result on
// the same connection in one transaction: the notes' lines read and inserted
// row by row, the notes remembered with the invoice, its totals and payment row
// written (one statement each), and its lines read back whole as a window
// shows them.
//
// The bare statements do the work the import must do, no less:
// - every column the import writes: a separated note's title line names the
//   note and its date ("B.L n° 00001 du 18/12/2026"), read with the note's
//   lines; an article line carries the note line's discount and oil tax and
//   the depot the dossier's rule gives it (its default depot; none here);
//   merged lines leave their designation to the article's, as the import
//   writes them. Every column of every line is compared after each side.
// - the lines read back are every column the window shows (the designation,
//   pack and amount columns the engine computes), by the window's own line
//   statement, since a window that shows the invoice must read them.
// The import is timed from the command to the invoice painted again; the
// editor has painted the invoice before the command, as the user sees it.
//
//   bench_invoice_import [runs]      (default 20 runs of each measure; medians)
//
// Each run times the bare inserts then the import, one after the other, so
// that a loaded machine weighs on both alike; the ratio is the median of the
// runs' ratios.
//
// Target: the import within 1.5 times the bare inserts.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "documents/DocValues.h"
#include "documents/PaymentRow.h"
#include "sales/UFact.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"
#include "ui/UMsgBox.h"

using bench::median;
using bench::ms;

namespace {

constexpr int kNotes = 20;
constexpr int kLines = 25;
constexpr qint64 kInvoice = 1;

void createDossier(const QString& path) {
    fb::Connection c;
    // the schema written with forced writes off, then on as the program's dossiers
    bench::createBenchDossier(c, path);
    c.Close();
    c.Open(path, WC().DbUser, WC().DbPassword);
    c.ExecuteImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE N INTEGER; BEGIN "
        "WHILE (I <= 1000) DO BEGIN INSERT INTO FART (ID_ART, DESIG, P_VENTE, TVA, QT_ST) VALUES (:I, "
        "'ARTICLE ' || :I, 100, 19, 1000000); I = I + 1; END "
        "INSERT INTO FCL (ID_CLIENT, NOM, ADR) VALUES (1, 'CLIENT', 'ADRESSE'); "
        "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTREMISE, MTTMB, MT_TH, REMISE, "
        "MT_VERSE, ID_CHAUF, USERID) VALUES (1, '000001', CURRENT_DATE, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, -1, 'MANAGER'); "
        "I = 1; WHILE (I <= 20) DO BEGIN "
        "INSERT INTO FENT_L (ID_FACT, NOFACT, DFACT, ID_CLIENT, USERID) VALUES (:I, LPAD(:I, 5, '0'), CURRENT_DATE, 1, "
        "'MANAGER'); N = 1; WHILE (N <= 25) DO BEGIN INSERT INTO FDET_L (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, "
        "REMISE, AVOIR, CTL) VALUES (:I, :N, (:I - 1) * 25 + :N, 1 + MOD(:N, 5), 10 + MOD(:N, 90), 19, 0, 1, '1'); "
        "N = N + 1; END I = I + 1; END END"));
    c.Commit();
    c.Close();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = bench::runsArg(argc, argv, 20);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/IMPORT_NARDEX_2026.FDB");
    bench::managerSession();
    WC().StockShortageAction = 1;
    const QList<int> ids = bench::firstIds(kNotes);
    bool separate = true;
    bench::answerImportCommand(ids, separate);

    try {
        createDossier(path);
        TDM dm(nullptr, false);
        dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
        SetDM(&dm);
        bench::requireForcedWrites(dm.NARDEX);
        TFrmFact frm;
        frm.IdFact = kInvoice;
        frm.show();
        auto reset = [&] {
            dm.WriteStep([&] {
                fb::Query q(dm.NARDEX, QStringLiteral("DELETE FROM FDET WHERE ID_FACT=1"));
                q.ExecSQL();
            });
            frm.OpenDocument(kInvoice);
            // The invoice as the user sees it before his command.
            QApplication::processEvents();
        };
        // One import, timed from the command to the invoice shown again.
        auto importOnce = [&](bool sep) {
            separate = sep;
            reset();
            QElapsedTimer t;
            t.start();
            RunAction([&] { frm.mnImporteBLClick(); });
            QApplication::processEvents(); // the invoice shown again, imported
            return ms(t);
        };
        // The same result by the bench's own statements, in one transaction:
        // the notes' lines read and inserted row by row, the notes remembered,
        // the totals and the payment row written, the lines read back whole.
        const QString paymentId = PaymentRowId(frm.config().paymentRowPrefix, QStringLiteral("000001"));
        size_t shownValues = 0;
        int shownColumns = 0;
        auto bareOnce = [&](bool sep) {
            reset();
            const QString shownSql = frm.Grid->queryModel()->sql();
            QElapsedTimer t;
            t.start();
            dm.WriteStep([&] {
                // The depot the lines leave: the dossier's default one.
                fb::Query depot(dm.NARDEX, QStringLiteral("SELECT ID_DEPOT FROM V_COUNTER_DEPOT"));
                depot.Open();
                const qint64 idDepot = depot.Eof() ? -1 : depot.FieldByIndex(0).AsInteger();
                fb::Query src(dm.NARDEX,
                              QStringLiteral("SELECT A.ID_FACT, A.ID_ART, A.P_UNIT, A.TVA, A.QTE, A.CTL, B.DESIG, "
                                             "B.QT_ST, COALESCE(A.REMISE, 0) AS REMISE, COALESCE(A.TX_HUILE, 0) AS "
                                             "TX_HUILE, H.NOFACT, H.DFACT FROM FDET_L A JOIN FENT_L H ON "
                                             "H.ID_FACT=A.ID_FACT LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE "
                                             "A.ID_FACT BETWEEN 1 AND 20 ORDER BY A.ID_FACT, A.ID_ART, A.NUM"));
                fb::Query ins(dm.NARDEX,
                              QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, DESIG, P_UNIT, TVA, "
                                             "REMISE, AVOIR, CTL, ID_DEPOT, TX_HUILE) VALUES (1, :NUM, :ID_ART, :QTE, "
                                             ":DESIG, :P_UNIT, :TVA, :REMISE, 1, :CTL, :ID_DEPOT, :TX_HUILE)"));
                int num = 1;
                qint64 doc = -1;
                auto extra = [&](const QString& desig) {
                    ins.ParamByName(QStringLiteral("NUM")).AsInteger(num++);
                    ins.ParamByName(QStringLiteral("ID_ART")).AsInteger(-1);
                    ins.ParamByName(QStringLiteral("QTE")).AsDecimal(Money(0));
                    ins.ParamByName(QStringLiteral("DESIG")).AsString(desig);
                    ins.ParamByName(QStringLiteral("P_UNIT")).AsDecimal(Money(0));
                    ins.ParamByName(QStringLiteral("TVA")).AsDecimal(Money(0));
                    ins.ParamByName(QStringLiteral("CTL")).AsString(QStringLiteral("2"));
                    ins.ParamByName(QStringLiteral("REMISE")).AsDecimal(Money(0));
                    ins.ParamByName(QStringLiteral("ID_DEPOT")).AsInteger(-1);
                    ins.ParamByName(QStringLiteral("TX_HUILE")).AsDecimal(Money(0));
                    ins.ExecSQL();
                };
                for (src.Open(); !src.Eof(); src.Next()) {
                    const qint64 id = src.FieldByName(QStringLiteral("ID_FACT")).AsInteger();
                    if (sep && id != doc) {
                        if (doc != -1) extra(QString());
                        extra(QStringLiteral("B.L n° ") + src.FieldByName(QStringLiteral("NOFACT")).AsString() +
                              QStringLiteral(" du ") +
                              src.FieldByName(QStringLiteral("DFACT")).AsDate().toString(QStringLiteral("dd/MM/yyyy")));
                        doc = id;
                    }
                    ins.ParamByName(QStringLiteral("NUM")).AsInteger(num++);
                    ins.ParamByName(QStringLiteral("ID_ART"))
                        .AsInteger(src.FieldByName(QStringLiteral("ID_ART")).AsInteger());
                    ins.ParamByName(QStringLiteral("QTE"))
                        .AsDecimal(src.FieldByName(QStringLiteral("QTE")).AsDecimal());
                    // Merged lines leave their designation to the article's.
                    ins.ParamByName(QStringLiteral("DESIG"))
                        .AsString(sep ? src.FieldByName(QStringLiteral("DESIG")).AsString() : QString());
                    ins.ParamByName(QStringLiteral("P_UNIT"))
                        .AsDecimal(src.FieldByName(QStringLiteral("P_UNIT")).AsDecimal());
                    ins.ParamByName(QStringLiteral("TVA"))
                        .AsDecimal(src.FieldByName(QStringLiteral("TVA")).AsDecimal());
                    ins.ParamByName(QStringLiteral("CTL")).AsString(src.FieldByName(QStringLiteral("CTL")).AsString());
                    ins.ParamByName(QStringLiteral("REMISE"))
                        .AsDecimal(src.FieldByName(QStringLiteral("REMISE")).AsDecimal());
                    ins.ParamByName(QStringLiteral("ID_DEPOT")).AsInteger(idDepot);
                    ins.ParamByName(QStringLiteral("TX_HUILE"))
                        .AsDecimal(src.FieldByName(QStringLiteral("TX_HUILE")).AsDecimal());
                    ins.ExecSQL();
                }
                if (sep) extra(QString());
                // The notes remembered with the invoice, its totals and its
                // payment row, each by one statement.
                fb::Query marks(dm.NARDEX,
                                QStringLiteral("MERGE INTO T_FACT_IMPORT T USING (SELECT ID_FACT FROM FENT_L WHERE "
                                               "ID_FACT BETWEEN 1 AND 20) S ON T.DOC_KIND='L' AND T.ID_DOC=S.ID_FACT "
                                               "AND T.ID_FACT=1 WHEN MATCHED THEN UPDATE SET DATE_IMPORT="
                                               "CURRENT_TIMESTAMP, USERID='MANAGER' WHEN NOT MATCHED THEN INSERT "
                                               "(DOC_KIND, ID_DOC, ID_FACT, DATE_IMPORT, USERID) VALUES ('L', "
                                               "S.ID_FACT, 1, CURRENT_TIMESTAMP, 'MANAGER')"));
                marks.ExecSQL();
                fb::Query totals(
                    dm.NARDEX,
                    QStringLiteral("MERGE INTO FENT F USING (SELECT CAST(COALESCE(SUM(L.QTE * "
                                   "L.P_UNIT), 0) AS NUMERIC(18, 2)) AS HT, CAST(COALESCE(SUM(L.QTE * "
                                   "L.P_UNIT * L.TVA / 100), 0) AS NUMERIC(18, 2)) AS TVA FROM FDET L WHERE "
                                   "L.ID_FACT=1 AND L.CTL='1') S ON F.ID_FACT=1 WHEN MATCHED THEN UPDATE SET "
                                   "MTHT=S.HT, MTTVA=S.TVA"));
                totals.ExecSQL();
                fb::Query unpaid(dm.NARDEX, QStringLiteral("DELETE FROM FVCR WHERE ID=:ID AND ID_CLIENT=1"));
                unpaid.ParamByName(QStringLiteral("ID")).AsString(paymentId);
                unpaid.ExecSQL();
                fb::Query paid(
                    dm.NARDEX,
                    QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, DATE_VCR, TIME_VCR, LIBELLE, "
                                   "MONTANT, CHQ, USERID, DATEM) SELECT GEN_ID(GEN_ID_VCR, 1), 1, :ID, DFACT, "
                                   "CURRENT_TIME, 'Pmt Fact. N° 000001', MTHT + MTTVA, 0, 'MANAGER', "
                                   "CURRENT_TIMESTAMP FROM FENT WHERE ID_FACT=1"));
                paid.ParamByName(QStringLiteral("ID")).AsString(paymentId);
                paid.ExecSQL();
                // The invoice's lines read whole, every column the window
                // shows (its designation, pack and amount columns computed
                // by the engine), by the window's own line statement.
                fb::Query shown(dm.NARDEX, shownSql);
                shown.ParamByName(QStringLiteral("ID_FACT")).AsInteger(kInvoice);
                std::vector<QVariant> values;
                for (shown.Open(); !shown.Eof(); shown.Next())
                    for (int i = 0; i < shown.FieldCount(); ++i) values.push_back(shown.FieldByIndex(i).AsVariant());
                shownValues = values.size();
                shownColumns = shown.FieldCount();
            });
            return ms(t);
        };
        for (const bool sep : {true, false}) {
            // Import and bare inserts alternate, so that both meet the same
            // load; the first pair warms up.
            std::vector<double> imports, bares, ratios;
            for (int r = 0; r <= runs; ++r) {
                const double tBare = bareOnce(sep);
                const double tImport = importOnce(sep);
                if (r == 0) continue;
                imports.push_back(tImport);
                bares.push_back(tBare);
                ratios.push_back(tImport / tBare);
            }
            // What the import wrote, against what the bare inserts write.
            // Every column of every line.
            const QString written = QStringLiteral(
                "SELECT NUM, ID_ART, QTE, DESIG, P_UNIT, TVA, REMISE, AVOIR, CTL, ID_DEPOT, TX_HUILE "
                "FROM FDET WHERE ID_FACT=1 ORDER BY NUM");

            const QString count = QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=1");
            const bench::Fingerprint imported = bench::fingerprintOf(dm.NARDEX, written);
            const qint64 importedRows = bench::countOf(dm.NARDEX, count);
            const int lines = frm.LineCount;
            const QString total = frm.lblTotAPayer->text();
            const qint64 importedPaymentRows = bench::countOf(
                dm.NARDEX, QStringLiteral("SELECT COUNT(*) FROM FVCR WHERE ID='%1' AND ID_CLIENT=1").arg(paymentId));
            const qint64 importedMarks =
                bench::countOf(dm.NARDEX, QStringLiteral("SELECT COUNT(*) FROM T_FACT_IMPORT WHERE ID_FACT=1"));
            bareOnce(sep);
            const bench::Fingerprint bareRows = bench::fingerprintOf(dm.NARDEX, written);
            const qint64 bareCount = bench::countOf(dm.NARDEX, count);
            const QString what = sep ? QStringLiteral("separated import") : QStringLiteral("merged import");
            bench::sameCount(what + QStringLiteral(": invoice lines"), importedRows, bareCount);
            bench::sameRows(what + QStringLiteral(": the lines' columns"), imported, bareRows);

            bench::sameCount(what + QStringLiteral(": the editor's lines"), lines, bareCount);
            bench::sameCount(what + QStringLiteral(": the lines read back"), qint64(shownValues),
                             bareCount * shownColumns);
            const QString paymentRows =
                QStringLiteral("SELECT COUNT(*) FROM FVCR WHERE ID='%1' AND ID_CLIENT=1").arg(paymentId);
            const QString importMarks = QStringLiteral("SELECT COUNT(*) FROM T_FACT_IMPORT WHERE ID_FACT=1");
            bench::sameCount(what + QStringLiteral(": payment rows"), bench::countOf(dm.NARDEX, paymentRows),
                             importedPaymentRows);
            bench::sameCount(what + QStringLiteral(": notes remembered"), bench::countOf(dm.NARDEX, importMarks),
                             importedMarks);
            importOnce(sep); // the editor shows the import again for the after-change sequence
            // The after-change sequence alone on the imported lines.
            std::vector<double> after;
            for (int r = 0; r < runs; ++r) {
                QElapsedTimer t;
                t.start();
                frm.AfterLinesChanged();
                after.push_back(ms(t));
            }
            std::printf(
                "%s import of %d notes of %d lines (%d invoice lines, total %s): %.2f ms, bare inserts "
                "%.2f ms: x%.2f (median of the runs' ratios; target 1.5); the after-change sequence alone %.2f ms\n",
                sep ? "Separated" : "Merged", kNotes, kLines, lines, qPrintable(total), median(imports), median(bares),
                median(ratios), median(after));
            bench::verdict(sep ? "separated import / bare inserts" : "merged import / bare inserts", median(ratios),
                           1.5);
        }
        SetDM(nullptr);
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
