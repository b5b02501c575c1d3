// The document listing on a year's dossier (bench/YearDossier.h).
//
//   bench_doc_listing [runs]     (default 3)
//
// Each side is warmed by one run, then both run in turns, `runs` of each; the
// ratio is the median of the pairs' ratios (one pair alone is at the mercy of
// the machine's load for minutes on end).
//
// The year's 200,000 invoices, one row each, to PDF, beside the time of one
//    statement of the documents with their customers' names (every field
//    read) plus painting the same pages straight to PDF.
// A month of invoices with their article lines, to PDF, beside the statements
//    a careful engineer would write for them (the documents with their
//    customers, the period's lines in one statement) plus painting.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "report/Outputs.h"
#include "reports/URptListFact.h"

using namespace bench;

namespace {

void readAll(fb::Query& q) {
    for (q.Open(); !q.Eof(); q.Next())
        for (int i = 0; i < q.FieldCount(); ++i) (void)q.FieldByIndex(i).AsVariant();
    q.Close();
}

// What a careful engineer would write for the same pages, independent of the
// listing's statements: the documents of the period with their customers'
// names in one statement, and (with the detail) every line of the period's
// documents in a second one, in the documents' order. Returns the documents read.
qint64 bareQueries(fb::Connection& c, const QDate& first, const QDate& last, bool lines) {
    fb::Query h(c,
                QStringLiteral("SELECT E.ID_FACT, E.NOFACT, E.DFACT, E.DATE_ECH, E.ID_CLIENT, E.MTHT, E.MTTVA, "
                               "E.MTREMISE, E.MTTMB, E.MT_TH, C.NOM FROM FENT E LEFT JOIN FCL C ON C.ID_CLIENT = "
                               "E.ID_CLIENT WHERE E.DFACT BETWEEN :D AND :F ORDER BY E.NOFACT, E.ID_FACT"));
    h.ParamByName(QStringLiteral("D")).AsDate(first);
    h.ParamByName(QStringLiteral("F")).AsDate(last);
    qint64 documents = 0;
    for (h.Open(); !h.Eof(); h.Next()) {
        for (int i = 0; i < h.FieldCount(); ++i) (void)h.FieldByIndex(i).AsVariant();
        ++documents;
    }
    h.Close();
    if (!lines) return documents;
    fb::Query l(c,
                QStringLiteral("SELECT A.ID_FACT, A.NUM, B.DESIG, A.QTE, A.P_UNIT, A.REMISE, A.TVA FROM FENT E "
                               "JOIN FDET A ON A.ID_FACT = E.ID_FACT LEFT JOIN FART B ON B.ID_ART = A.ID_ART "
                               "WHERE E.DFACT BETWEEN :D AND :F AND A.CTL = '1' ORDER BY E.NOFACT, E.ID_FACT, "
                               "A.NUM, A.ID_ART"));
    l.ParamByName(QStringLiteral("D")).AsDate(first);
    l.ParamByName(QStringLiteral("F")).AsDate(last);
    readAll(l);
    return documents;
}

struct Figure {
    int documents = 0;
    int pages = 0;
    PairTimes t;
};

Figure measure(fb::Connection& c, const QTemporaryDir& dir, int runs, const QDate& first, const QDate& last,
               bool detail) {
    auto setUp = [&](TfrmRptListFact& l) {
        l.HeaderTable = QStringLiteral("FENT");
        l.DetailTable = QStringLiteral("FDET");
        l.DateD = first;
        l.DateF = last;
        l.OrderClause = QStringLiteral("ORDER BY NOFACT");
        l.WithDetail = detail;
    };
    Figure f;
    report::ReportPages model;
    {
        TfrmRptListFact l;
        setUp(l);
        model = l.Pages();
        f.pages = model.count();
        f.documents = l.RowsRead();
    }
    sameCount(QStringLiteral("the listing's documents"), f.documents, bareQueries(c, first, last, detail));
    measuredRows(QStringLiteral("the listing's pages"), f.pages);
    f.t = timeAlternating(
        runs,
        [&] {
            TfrmRptListFact l;
            setUp(l);
            l.WritePdf(dir.filePath(QStringLiteral("listing.pdf")));
        },
        [&] {
            bareQueries(c, first, last, detail);
            report::WritePdf(model, dir.filePath(QStringLiteral("straight.pdf")));
        });
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 3);
    SetLocaleFormats();
    QTemporaryDir dir;
    const QString path = yearDossierCopy(dir.path());
    WC().CompanyStatut = QStringLiteral("SARL BENCH");
    TDM dm(nullptr, false);
    dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(&dm);
    fb::Connection& c = dm.NARDEX;

    QDate first, last;
    {
        fb::Query q(c, QStringLiteral("SELECT MIN(DFACT), MAX(DFACT) FROM FENT"));
        q.Open();
        first = q.FieldByIndex(0).AsDate();
        last = q.FieldByIndex(1).AsDate();
    }
    WC().ExerciseYear = first.year();

    const Figure year = measure(c, dir, runs, first, last, false);
    std::printf("document listing: %d documents, %d pages\n", year.documents, year.pages);
    std::printf("  listing to PDF                  %9.1f ms\n", year.t.a);
    std::printf("  queries + pages straight to PDF %9.1f ms\n", year.t.b);
    verdict("listing / (queries + painting)", year.t.ratio(), 1.3);

    const QDate monthEnd = first.addMonths(1).addDays(-1);
    const Figure month = measure(c, dir, runs, first, monthEnd, true);
    const qint64 lines = [&] {
        fb::Query q(c,
                    QStringLiteral("SELECT COUNT(*) FROM FDET A JOIN FENT F ON F.ID_FACT = A.ID_FACT "
                                   "WHERE F.DFACT BETWEEN :D AND :F AND A.CTL = '1'"));
        q.ParamByName(QStringLiteral("D")).AsDate(first);
        q.ParamByName(QStringLiteral("F")).AsDate(monthEnd);
        q.Open();
        return q.FieldByIndex(0).AsInteger();
    }();
    std::printf("with the article lines: %d documents, %lld lines, %d pages\n", month.documents, lines, month.pages);
    std::printf("  listing to PDF                  %9.1f ms\n", month.t.a);
    std::printf("  queries + pages straight to PDF %9.1f ms\n", month.t.b);
    verdict("listing / (queries + painting)", month.t.ratio(), 1.3);
    SetDM(nullptr);
    return bench::exitCode();
}
