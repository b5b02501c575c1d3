// The stock and packaging statements on a year's dossier (bench/YearDossier.h:
// 100,000 articles, three depots, 1,000,000 invoice lines, 300,000 till-ticket
// lines, purchases, stock moves and transfers), with 10,000 articles in one
// family, packaging types on the articles, opening packaging balances and
// return notes, and 2,000 customers under one representative added.
//
//   bench_stock [runs]        (default 5)
//   bench_stock runs year     the stock state of the year alone, to PDF and
//                             through the program
//
// Each statement (the window's computation, a listing's pages) beside the
// bare grouped SQL aggregates giving the same figures, in turns; the stock
// state of the year to PDF beside the same aggregates plus its own pages
// painted straight to PDF; and the card of an article with 5,000 movements.
#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchUtil.h"
#include "ProgramRun.h"
#include "StockSql.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "platform/Format.h"
#include "report/Outputs.h"
#include "report/PageModel.h"
#include "reports/ListingFormat.h"
#include "reports/StockSums.h"
#include "reports/UInvent.h"
#include "reports/UInventDet.h"
#include "reports/URptEtatStock.h"
#include "reports/URptSit_Consigne.h"

using namespace bench;

namespace {

// Runs each statement with the parameters it names bound and reads every row.
int readAll(fb::Connection& c, const QStringList& sqls, const std::map<QString, QVariant>& params) {
    int rows = 0;
    for (const QString& sql : sqls) {
        fb::Query q(c, sql);
        for (const auto& [name, v] : params)
            if (q.HasParam(name)) q.ParamByName(name).AsVariant(v);
        for (q.Open(); !q.Eof(); q.Next()) {
            for (int i = 0; i < q.FieldCount(); ++i) (void)q.FieldByIndex(i).AsVariant();
            ++rows;
        }
    }
    c.Commit();
    return rows;
}

// The detail rows of the stock state's pages: designation, the stock before,
// in, out and the final stock, as printed.
std::vector<QVariantList> printedStockRows(const report::ReportPages& pages) {
    std::vector<QVariantList> rows;
    const QStringList fields{QStringLiteral("dbDESIG"), QStringLiteral("dbSI"), QStringLiteral("dbQIN"),
                             QStringLiteral("dbQOUT"), QStringLiteral("dbSF")};
    for (const report::Page& page : pages.pages)
        for (const report::Item& item : page.items) {
            // every row starts with its number
            if (item.name == QLatin1String("dbNO"))
                rows.push_back(QVariantList{QString(), QString(), QString(), QString(), QString()});
            const int f = int(fields.indexOf(item.name));
            if (f >= 0 && !rows.empty()) rows.back()[f] = item.text.trimmed();
        }
    return rows;
}

// The pages of a PDF the program wrote: its page objects.
qint64 pdfPageCount(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray pdf = f.readAll();
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return QString::fromLatin1(pdf).count(page);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 5);
    const bool yearOnly = argc > 2 && QLatin1String(argv[2]) == QLatin1String("year");
    SetLocaleFormats();
    QTemporaryDir dir;
    const QString path = yearDossierCopy(dir.path());
    managerSession();
    WC().CompanyStatut = QStringLiteral("SARL BENCH");
    WC().ExerciseYear = 2026;
    TDM dm(nullptr, false);
    dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(&dm);
    fb::Connection& c = dm.NARDEX;
    // one family of 10,000 articles, six packaging types, 2,000 customers under
    // one representative, openings and return notes, an article with 5,000 moves
    for (const char* sql :
         {"DELETE FROM FFAM", "INSERT INTO FFAM (ID_FAM, LIBELLE) VALUES (1, 'BENCH')",
          "INSERT INTO FFAM (ID_FAM, LIBELLE) VALUES (2, 'AUTRES')",
          "UPDATE FART SET ID_FAM = IIF(ID_ART <= 10000, 1, 2), COND = MOD(ID_ART, 24) + 1, "
          "ID_EMBALLAGE = IIF(MOD(ID_ART, 7) = 0, -1, MOD(ID_ART, 7))",
          "DELETE FROM FEMB",
          "INSERT INTO FEMB (ID_EMB, NO_ORD, DIMINUTIF, LIBELLE) SELECT ID_DEPOT, ID_DEPOT, 'E' || ID_DEPOT, "
          "'EMB ' || ID_DEPOT FROM FDEPOT",
          "INSERT INTO FEMB (ID_EMB, NO_ORD, DIMINUTIF, LIBELLE) SELECT ID_DEPOT + 3, ID_DEPOT + 3, "
          "'F' || ID_DEPOT, 'EMB ' || (ID_DEPOT + 3) FROM FDEPOT",
          "UPDATE FCL SET ID_COM = IIF(ID_CLIENT <= 2000, 1, 2)",
          "INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) SELECT 'C', ID_CLIENT, MOD(ID_CLIENT, 6) + 1, 10 "
          "FROM FCL",
          "INSERT INTO FENT_EMB_CL (ID_FACT, ID_CLIENT, DFACT, NOFACT) SELECT ID_FACT, ID_CLIENT, DFACT, "
          "SUBSTRING(NOFACT FROM 1 FOR 5) FROM FENT WHERE MOD(ID_FACT, 10) = 0",
          "INSERT INTO FDET_EMB_CL (ID_FACT, ID_EMB, QTE) SELECT ID_FACT, MOD(ID_FACT, 6) + 1, 2 FROM FENT_EMB_CL",
          "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 5000) DO BEGIN "
          "INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, ID_DEPOT) VALUES (900000 + :I, "
          "DATEADD(DAY, MOD(:I, 365), DATE '2026-01-01'), 1, IIF(MOD(:I, 2) = 0, 1, -1), "
          "IIF(MOD(:I, 2) = 0, 3, -2), 1); I = I + 1; END END"})
        c.ExecuteImmediate(QString::fromLatin1(sql));
    c.Commit();

    const QDate yearStart(2026, 1, 1), midYear(2026, 7, 1), yearEnd(2026, 12, 31);
    bool allMet = true;

    // the stock statement from mid-year, the family of 10,000 articles
    if (!yearOnly) {
        const std::map<QString, QVariant> p{{QStringLiteral("D"), midYear.addDays(-1)},
                                            {QStringLiteral("DD"), midYear},
                                            {QStringLiteral("DF"), yearEnd},
                                            {QStringLiteral("ID_FAM"), 1}};
        const QStringList bare{bareStockAtSql(), bareStockSumsSql(), bareArticlesSql(true)};
        int lines = 0;
        Fingerprint statementRows;
        const PairTimes t = timeAlternating(
            runs,
            [&] {
                const StockStatement st(c, StockStatementRequest{midYear, yearEnd, -1, 1, 2026});
                lines = st.size();
                const bool keep = statementRows.rows() == 0;
                for (int i = 0; i < st.size(); ++i) {
                    const StockStatementLine l = st.line(i);
                    (void)StatementTexts(l);
                    if (keep) statementRows.addRow(stockLineRow(l.idArt, l.initial, l.in, l.out, l.final));
                }
                c.Commit();
            },
            [&] { readAll(c, bare, p); });
        // the statement's figures against the same figures from the bare statements
        Fingerprint bareRows;
        for (const BareStockLine& l : bareStockLines(c, midYear, yearEnd, 2026, 1))
            bareRows.addRow(stockLineRow(l.idArt, l.initial, l.in, l.out, l.final));
        c.Commit();
        sameRows(QStringLiteral("stock statement from 01/07: its lines against the bare figures"), statementRows,
                 bareRows);
        std::printf("stock statement from 01/07: %d articles\n", lines);
        std::printf("  statement (sums, articles, texts)   %9.1f ms\n", t.a);
        std::printf("  bare grouped aggregates             %9.1f ms\n", t.b);
        allMet = verdict("statement / bare grouped aggregates", t.ratio(), 1.3) && allMet;
    }
    // the stock state listing, the same family over the year
    if (!yearOnly) {
        const std::map<QString, QVariant> p{{QStringLiteral("D"), yearStart.addDays(-1)},
                                            {QStringLiteral("DD"), yearStart},
                                            {QStringLiteral("DF"), yearEnd},
                                            {QStringLiteral("ID_FAM"), 1}};
        // opening at 31/12 of the year before: the opening stock alone
        const QStringList bare{bareOpeningSql(), bareStockSumsSql(true),
                               QStringLiteral("SELECT ID_ART, DESIG, COND FROM FART WHERE ID_FAM = :ID_FAM")};
        int pages = 0;
        const PairTimes t = timeAlternating(
            runs,
            [&] {
                TfrmRptEtatStock rpt;
                rpt.Unattended = true;
                rpt.PrintHidden = true;
                rpt.DateD = yearStart;
                rpt.DateF = yearEnd;
                rpt.Selection.IdFam = 1;
                pages = rpt.Pages().count();
                c.Commit();
            },
            [&] { readAll(c, bare, p); });
        std::printf("stock state listing: %d pages\n", pages);
        std::printf("  listing (sums, articles, pages)     %9.1f ms\n", t.a);
        std::printf("  bare grouped aggregates             %9.1f ms\n", t.b);
        allMet = verdict("listing / bare grouped aggregates", t.ratio(), 1.3) && allMet;
    }
    // the stock state of the year, every article, to PDF as it is printed,
    // beside its floor: the bare statements of the same figures (the stock at
    // the end of the day before the period, then the period's sums) plus the
    // same pages painted straight to PDF by a bare writer
    const std::map<QString, QVariant> yearParams{{QStringLiteral("D"), yearStart.addDays(-1)},
                                                 {QStringLiteral("DD"), yearStart},
                                                 {QStringLiteral("DF"), yearEnd}};
    const QStringList yearBare{bareStockAtSql(), bareStockSumsSql(true), bareArticlesSql(false)};
    auto makeYearState = [&] {
        auto rpt = std::make_unique<TfrmRptEtatStock>();
        rpt->Unattended = true;
        rpt->PrintHidden = true;
        rpt->DateD = yearStart;
        rpt->DateF = yearEnd;
        return rpt;
    };
    const report::ReportPages yearModel = makeYearState()->Pages();
    c.Commit();
    {
        // its printed rows against the bare figures
        Fingerprint printed, bareRows;
        for (const QVariantList& row : printedStockRows(yearModel)) printed.addRow(row);
        for (const BareStockLine& l : bareStockLines(c, yearStart, yearEnd, 2026, -1, BareLines::StockState))
            bareRows.addRow({l.desig.trimmed(), listing::MoneyText(l.initial), listing::MoneyText(l.in),
                             listing::MoneyText(l.out), listing::MoneyText(l.final)});
        c.Commit();
        sameRows(QStringLiteral("the year's stock state: its printed rows against the bare figures"), printed,
                 bareRows);
    }
    {
        const QString listingPdf = dir.filePath(QStringLiteral("stock.pdf"));
        const QString straightPdf = dir.filePath(QStringLiteral("straight.pdf"));
        int bareRows = 0;
        const PairTimes t = timeAlternating(
            runs,
            [&] {
                makeYearState()->WritePdf(listingPdf);
                c.Commit();
            },
            [&] {
                bareRows = readAll(c, yearBare, yearParams);
                report::WritePdf(yearModel, straightPdf);
            });
        measuredRows(QStringLiteral("the year's stock state pages"), yearModel.count());
        measuredRows(QStringLiteral("the year's stock state's bare rows"), bareRows);
        check(QStringLiteral("the year's stock state to PDF"), QFileInfo(listingPdf).size() > 0,
              QStringLiteral("no file written"));
        std::printf("stock state of the year to PDF: %d pages (load %s)\n", yearModel.count(),
                    qPrintable(machineLoad()));
        std::printf("  listing to PDF                      %9.1f ms\n", t.a);
        std::printf("  bare statements + pages to PDF      %9.1f ms\n", t.b);
        allMet = verdict("listing to PDF / (bare statements + painting)", t.ratio(), 1.5) && allMet;
    }
    // the per-party packaging situation of 2,000 customers
    if (!yearOnly) {
        const std::map<QString, QVariant> p{{QStringLiteral("D"), yearEnd},
                                            {QStringLiteral("TYPE"), QStringLiteral("C")}};
        const QStringList bare{
            QStringLiteral("SELECT ID_TIERS, ID_EMB, SUM(QTE) FROM SLD_EMB WHERE TYPE_TIERS = :TYPE GROUP BY 1, 2"),
            QStringLiteral(
                "SELECT E.ID_CLIENT, A.ID_EMBALLAGE, SUM(L.QTE * L.AVOIR) FROM FDET L JOIN FENT E ON "
                "E.ID_FACT = L.ID_FACT JOIN FART A ON A.ID_ART = L.ID_ART WHERE E.DFACT <= :D GROUP BY 1, 2"),
            QStringLiteral("SELECT E.ID_CLIENT, L.ID_EMB, SUM(L.QTE) FROM FDET_EMB_CL L JOIN FENT_EMB_CL E ON "
                           "E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D GROUP BY 1, 2"),
            QStringLiteral("SELECT ID_CLIENT, ID_COM, NOM FROM FCL WHERE ID_COM = 1")};
        int pages = 0;
        const PairTimes t = timeAlternating(
            runs,
            [&] {
                TfrmRptSit_Consigne_G rpt;
                rpt.Unattended = true;
                rpt.DateF = yearEnd;
                rpt.IdCom = 1;
                pages = rpt.Pages().count();
                c.Commit();
            },
            [&] { readAll(c, bare, p); });
        std::printf("packaging situation of 2,000 customers: %d pages\n", pages);
        std::printf("  listing (balances, parties, pages)  %9.1f ms\n", t.a);
        std::printf("  bare grouped aggregates             %9.1f ms\n", t.b);
        allMet = verdict("listing / bare grouped aggregates", t.ratio(), 1.3) && allMet;
    }
    // the card of an article with 5,000 movements (and its documents)
    if (!yearOnly) {
        StockCardTotals totals;
        const double ms = timeIt(runs, [&] {
            totals = BuildStockCard(c, StockCardRequest{1, yearStart, yearEnd, -1, QTime(12, 0)});
        });
        std::printf("stock card of article 1: %d rows in %.1f ms\n", totals.rows, ms);
    }
    // the same stock state printed by the program as a user prints it
    // (`nardex --pdf`, a process of its own: its start, its session, its
    // statements, its pages) beside its floor: a fresh attachment reading the
    // bare statements, then the same pages painted by a bare writer
    {
        dm.NARDEX.Close();
        const QString home = dir.filePath(QStringLiteral("home"));
        const QString db = programFolder(home, path, 2026);
        check(QStringLiteral("the program folder"), !db.isEmpty(), home);
        const QString programPdf = dir.filePath(QStringLiteral("program.pdf"));
        const QString straightPdf = dir.filePath(QStringLiteral("straight.pdf"));
        ChildRun run;
        int bareRows = 0;
        const PairTimes t = timeAlternating(
            runs,
            [&] {
                run = runProgram(programPath(),
                                 {QStringLiteral("--pdf"), QStringLiteral("TfrmRptEtatStock"), QStringLiteral("0"),
                                  programPdf, QStringLiteral("DateD=01/01/2026"), QStringLiteral("DateF=31/12/2026"),
                                  QStringLiteral("PrintHidden=1")},
                                 {QStringLiteral("NARDEX_HOME=") + home, QStringLiteral("QT_QPA_PLATFORM=offscreen")});
            },
            [&] {
                fb::Connection fresh;
                fresh.Open(db, WC().DbUser, WC().DbPassword);
                bareRows = readAll(fresh, yearBare, yearParams);
                fresh.Close();
                report::WritePdf(yearModel, straightPdf);
            });
        check(QStringLiteral("the program printed the year's stock state"),
              run.status == 0 && QFileInfo(programPdf).size() > 0,
              QStringLiteral("exit %1, %2 bytes").arg(run.status).arg(QFileInfo(programPdf).size()));
        sameCount(QStringLiteral("the program's pages against the listing's"), pdfPageCount(programPdf),
                  yearModel.count());
        measuredRows(QStringLiteral("the year's stock state's bare rows"), bareRows);
        std::printf("stock state of the year through the program: %d pages (load %s)\n", yearModel.count(),
                    qPrintable(machineLoad()));
        std::printf("  nardex --pdf                        %9.1f ms\n", t.a);
        std::printf("  attach + bare statements + painting %9.1f ms\n", t.b);
        allMet = verdict("nardex --pdf / (attach + bare statements + painting)", t.ratio(), 1.5) && allMet;
    }
    std::fflush(stdout);
    SetDM(nullptr);
    return bench::exitCode(allMet);
}
