// Timing of the exchange import: 1,000 sales invoices of 20 lines read from an
// exchange file into a dossier of 100,000 articles (each line's article found
// by its barcode), beside the bare statements: the same headers, payment rows
// and lines inserted on the same connection, one commit per document as the
// import writes them.
//
//   bench_exchange [runs]      (default 3 runs of each measure; medians)
//
// Target: the import within 1.5 times the bare inserts.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "maintenance/ExchangeKinds.h"
#include "maintenance/ExchangeRecords.h"
#include "maintenance/UImpFromNardex.h"

using bench::median;
using bench::ms;

namespace {

constexpr int kArticles = 100000;
constexpr int kDocuments = 1000;
constexpr int kLines = 20;

QString barcodeOf(int art) { return QStringLiteral("613%1").arg(art, 10, 10, QLatin1Char('0')); }

std::vector<exch::TExchangeDocRec> makeFile() {
    std::vector<exch::TExchangeDocRec> recs;
    for (int d = 0; d < kDocuments; ++d) {
        exch::TExchangeDocRec h;
        h.Kind = "V";
        h.NoFact = QString::number(d + 1);
        h.PartyId = 1 + d % 50;
        h.PartyName = QStringLiteral("CLIENT %1").arg(h.PartyId);
        h.MP = 0;
        h.Avoir = 1;
        h.MtHt = Money(2000);
        h.MtTva = Money(380);
        recs.push_back(h);
        for (int n = 1; n <= kLines; ++n) {
            const int art = 1 + (d * kLines + n * 37) % kArticles;
            exch::TExchangeDocRec l;
            l.Kind = "V";
            l.RecType = 1;
            l.Num = n;
            l.IdArt = art;
            l.CodeB = barcodeOf(art);
            l.Desig = QStringLiteral("ARTICLE %1").arg(art);
            l.FamLibelle = QStringLiteral("FAMILLE %1").arg(art % 40);
            l.Qte = Money(1 + n % 5);
            l.PrixVente = Money(100);
            l.Tva = Money(19);
            l.Ctl = "1";
            l.Avoir = 1;
            recs.push_back(l);
        }
    }
    return recs;
}

void fill(fb::Connection& c) {
    c.ExecuteImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
        "WHILE (I <= 100000) DO BEGIN INSERT INTO FART (ID_ART, CODE_B, DESIG, P_VENTE, TVA) VALUES (:I, "
        "'613' || LPAD(:I, 10, '0'), 'ARTICLE ' || :I, 100, 19); I = I + 1; END "
        "I = 0; WHILE (I < 40) DO BEGIN INSERT INTO FFAM (ID_FAM, LIBELLE) VALUES (0, 'FAMILLE ' || :I); "
        "I = I + 1; END "
        "I = 1; WHILE (I <= 50) DO BEGIN INSERT INTO FCL (ID_CLIENT, NOM) VALUES (:I, 'CLIENT ' || :I); "
        "I = I + 1; END END"));
    c.ExecuteImmediate(QStringLiteral("SET GENERATOR GEN_ID_ART TO 100000"));
    c.Commit();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = bench::runsArg(argc, argv, 3);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/EXCHANGE_NARDEX_2026.FDB");
    bench::managerSession();
    WC().ExerciseYear = SessionToday().year();
    try {
        {
            fb::Connection c;
            bench::createQuickDossier(c, path);
            fill(c);
            c.Close();
        }
        TDM dm(nullptr, false);
        dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
        SetDM(&dm);
        const std::vector<exch::TExchangeDocRec> recs = makeFile();
        const exch::ExchangeKind& kind = *exch::ExchangeKindOf(QStringLiteral("V"));
        auto reset = [&] {
            dm.WriteStep([&] {
                for (const char* sql : {"DELETE FROM FDET", "DELETE FROM FENT", "DELETE FROM FVCR"})
                    fb::Query(dm.NARDEX, QString::fromLatin1(sql)).ExecSQL();
            });
        };
        auto importOnce = [&] {
            reset();
            QElapsedTimer t;
            t.start();
            exch::ImportOutcome out;
            exch::ImportDocuments(dm, kind, recs, out);
            return ms(t);
        };
        // The same rows bare: articles known by id, numbers counted here.
        auto bareOnce = [&] {
            reset();
            QElapsedTimer t;
            t.start();
            fb::Query head(
                dm.NARDEX,
                QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, AVOIR, ID_CLIENT, NB, MTHT, "
                               "MTTVA, MTREMISE, MTTMB, MT_TH, MT_VERSE, MP, BNQ, CHQ, DATEM, USERID) "
                               "VALUES (:ID, :NO, CURRENT_DATE, CURRENT_TIME, 1, :CL, '', :HT, :TVA, 0, 0, "
                               "0, 0, 0, '', '', CURRENT_DATE, 'MANAGER')"));
            fb::Query pay(dm.NARDEX,
                          QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, DATE_VCR, TIME_VCR, LIBELLE, "
                                         "MONTANT, CHQ, USERID, DATEM) VALUES (:ID, :CL, :REF, CURRENT_DATE, "
                                         "CURRENT_TIME, 'Paiement', :M, 0, 'MANAGER', CURRENT_DATE)"));
            fb::Query line(dm.NARDEX,
                           QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, TX_HUILE, DESIG, "
                                          "P_UNIT, TVA, REMISE, AVOIR, CTL, ID_DEPOT) VALUES (:ID, :NUM, "
                                          ":ART, :QTE, 0, :DESIG, :PU, :TVA, 0, 1, '1', -1)"));
            qint64 id = 500000;
            for (size_t i = 0; i < recs.size();) {
                const auto& h = recs[i];
                ++id;
                dm.WriteStep([&] {
                    head.Bind({{"ID", id},
                               {"NO", QString::number(id).rightJustified(6, QLatin1Char('0'))},
                               {"CL", h.PartyId},
                               {"HT", h.MtHt},
                               {"TVA", h.MtTva}});
                    head.ExecSQL();
                    pay.Bind({{"ID", id}, {"CL", h.PartyId}, {"REF", QStringLiteral("F%1").arg(id)}, {"M", h.MtHt}});
                    pay.ExecSQL();
                    size_t j = i + 1;
                    for (; j < recs.size() && recs[j].RecType == 1; ++j) {
                        const auto& l = recs[j];
                        line.Bind({{"ID", id},
                                   {"NUM", l.Num},
                                   {"ART", l.IdArt},
                                   {"QTE", l.Qte},
                                   {"DESIG", l.Desig},
                                   {"PU", l.PrixVente},
                                   {"TVA", l.Tva}});
                        line.ExecSQL();
                    }
                    i = j;
                });
            }
            return ms(t);
        };
        std::vector<double> imports, bares, ratios;
        for (int r = 0; r <= runs; ++r) {
            const double tBare = bareOnce();
            const double tImport = importOnce();
            if (r == 0) continue;
            imports.push_back(tImport);
            bares.push_back(tBare);
            ratios.push_back(tImport / tBare);
        }
        std::printf(
            "Import of %d invoices of %d lines into %d articles: %.0f ms, bare inserts %.0f ms: x%.2f "
            "(median of the runs' ratios; target 1.5)\n",
            kDocuments, kLines, kArticles, median(imports), median(bares), median(ratios));
        bench::verdict("exchange import / bare inserts", median(ratios), 1.5);
        SetDM(nullptr);
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
