// The sales analyses on a year's dossier (bench/YearDossier.h: 1,000,000
// invoice lines, 300,000 till-ticket lines, 100,000 articles, with families
// spread over the articles and hours given to the tickets): the sales by
// family, the sales by price and the sales-with-margin window, each beside the
// bare grouped SQL aggregates that give the same figures, in turns.
//
//   bench_sales_analysis [runs] [family|price|margin]
//
// runs defaults to 3; a section's name runs that section alone.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "finance/UEtat_Vente_Art.h"
#include "documents/SalesLine.h"
#include "reports/SalesFigures.h"
#include "platform/Format.h"
#include "report/Outputs.h"
#include "report/PageModel.h"
#include "reports/URptEtatVentePrix.h"
#include "reports/URptVenteFam.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {

int readAll(fb::Connection& c, const QStringList& sqls, const QDate& from, const QDate& to) {
    int rows = 0;
    for (const QString& sql : sqls) {
        fb::Query q(c, sql);
        if (q.HasParam(QStringLiteral("DATE_D"))) q.ParamByName(QStringLiteral("DATE_D")).AsDate(from);
        if (q.HasParam(QStringLiteral("DATE_F"))) q.ParamByName(QStringLiteral("DATE_F")).AsDate(to);
        for (q.Open(); !q.Eof(); q.Next()) {
            for (int i = 0; i < q.FieldCount(); ++i) (void)q.FieldByIndex(i).AsVariant();
            ++rows;
        }
    }
    c.Commit();
    return rows;
}

// A listing to PDF beside the bare aggregates plus its own pages painted
// straight to PDF, in turns; prints both and the verdict.
template <class Listing>
bool listingToPdf(const char* what, int runs, const QTemporaryDir& dir, fb::Connection& c, const QStringList& bare,
                  const QDate& from, const QDate& to) {
    auto setUp = [&](Listing& r) {
        r.Unattended = true;
        r.DateD = from;
        r.DateF = to;
    };
    report::ReportPages model;
    {
        Listing r;
        setUp(r);
        model = r.Pages();
    }
    const PairTimes t = timeAlternating(
        runs,
        [&] {
            Listing r;
            setUp(r);
            r.WritePdf(dir.filePath(QStringLiteral("listing.pdf")));
        },
        [&] {
            readAll(c, bare, from, to);
            report::WritePdf(model, dir.filePath(QStringLiteral("straight.pdf")));
        });
    std::printf("  listing to PDF %9.1f ms, bare aggregates + pages straight to PDF %9.1f ms\n", t.a, t.b);
    return verdict(what, t.ratio(), 1.3);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 3);
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    auto section = [&only](const char* name) { return only.isEmpty() || only == QLatin1String(name); };
    SetLocaleFormats();
    QTemporaryDir dir;
    const QString path = yearDossierCopy(dir.path());
    managerSession();
    WC().CompanyStatut = QStringLiteral("SARL BENCH");
    TDM dm(nullptr, false);
    dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(&dm);
    fb::Connection& c = dm.NARDEX;
    // forty families over the articles
    c.ExecuteImmediate(QStringLiteral("DELETE FROM FFAM"));
    c.ExecuteImmediate(
        QStringLiteral("INSERT INTO FFAM (ID_FAM, LIBELLE) SELECT DISTINCT MOD(ID_ART, 40) + 1, "
                       "'FAMILLE ' || (MOD(ID_ART, 40) + 1) FROM FART"));
    // the insert trigger numbers the families: the articles take the ids it gave
    c.ExecuteImmediate(
        QStringLiteral("UPDATE FART A SET ID_FAM = (SELECT MIN(ID_FAM) FROM FFAM F WHERE F.LIBELLE = "
                       "'FAMILLE ' || (MOD(A.ID_ART, 40) + 1))"));
    // the year's tickets carry no hour: they take one between 07:00 and 21:00,
    // so the margin window's daily time window keeps them all, as a shop's day
    c.ExecuteImmediate(QStringLiteral("UPDATE FENT_CS SET HFACT = CAST('07:00:00' AS TIME) + MOD(ID_FACT, 50400)"));
    c.Commit();
    const QDate from(2026, 1, 1), to(2026, 12, 31);
    bool allMet = true;

    // sales by family
    if (section("family")) {
        const QStringList bare = {
            QStringLiteral("SELECT F.ID_FAM, SUM(%1) FROM FENT B JOIN FDET A ON A.ID_FACT = B.ID_FACT JOIN FART F "
                           "ON F.ID_ART = A.ID_ART WHERE B.DFACT BETWEEN :DATE_D AND :DATE_F GROUP BY F.ID_FAM")
                .arg(sales_line_sql::Ttc(QStringLiteral("A"), QStringLiteral("B"))),
            QStringLiteral("SELECT F.ID_FAM, SUM(%1) FROM FENT_CS B JOIN FDET_CS A ON A.ID_FACT = B.ID_FACT JOIN "
                           "FART F ON F.ID_ART = A.ID_ART WHERE B.DFACT BETWEEN :DATE_D AND :DATE_F GROUP BY F.ID_FAM")
                .arg(sales_line_sql::TicketTtc(QStringLiteral("A"))),
            // the row of the discounts and roundings: each invoice's lines by
            // rate, as the journal settles them, and the tickets' discounts
            QStringLiteral("SELECT A.ID_FACT, MAX(A.ID_CLIENT), MAX(IIF(%1, 1, 0)), COALESCE(B.TVA, 0), SUM(%2), "
                           "SUM(%3), MAX(COALESCE(A.REMISE, 0)), MAX(TRIM(COALESCE(A.TYPE_REM, ''))) FROM FENT A "
                           "JOIN FDET B ON B.ID_FACT = A.ID_FACT WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F "
                           "GROUP BY A.ID_FACT, COALESCE(B.TVA, 0) ORDER BY 1")
                .arg(sales_line_sql::TaxInclusive(QStringLiteral("A")), sales_line_sql::Amount(QStringLiteral("B")),
                     sales_line_sql::Ttc(QStringLiteral("B"), QStringLiteral("A"))),
            QStringLiteral("SELECT SUM(COALESCE(MT_REM, 0)) FROM FENT_CS WHERE DFACT BETWEEN :DATE_D AND :DATE_F")};
        int pages = 0;
        const PairTimes t = timeAlternating(
            runs,
            [&] {
                TfrmRptVenteFam r;
                r.Unattended = true;
                r.DateD = from;
                r.DateF = to;
                pages = r.Pages().count();
            },
            [&] { readAll(c, bare, from, to); });
        std::printf("sales by family: %d pages\n  listing %9.1f ms, bare aggregates %9.1f ms\n", pages, t.a, t.b);
        allMet = verdict("sales by family / bare grouped aggregates", t.ratio(), 1.3) && allMet;
        allMet = listingToPdf<TfrmRptVenteFam>("sales by family to PDF / (aggregates + painting)", runs, dir, c, bare,
                                               from, to) &&
            allMet;
    }
    // sales by price
    if (section("price")) {
        // the pre-tax prices, as the listing prints them: the lines summed by
        // what the price is made of, the price worked out per group
        const QString g = QStringLiteral("G");
        const QStringList bare = {
            QStringLiteral("SELECT G.ID_ART, %1, SUM(G.QTE) FROM (SELECT D.ID_ART, D.P_UNIT, D.TVA, E.PRIX_TTC, "
                           "SUM(D.QTE) QTE FROM FDET D JOIN FENT E ON D.ID_FACT = E.ID_FACT WHERE E.DFACT BETWEEN "
                           ":DATE_D AND :DATE_F GROUP BY 1, 2, 3, 4) G GROUP BY 1, 2 ORDER BY 1, 2 DESC")
                .arg(InvoicePreTaxUnitPriceSql(g, g)),
            QStringLiteral("SELECT G.ID_ART, %1, SUM(G.QTE) FROM (SELECT D.ID_ART, D.P_UNIT, D.TVA, SUM(D.QTE) QTE "
                           "FROM FDET_CS D JOIN FENT_CS E ON D.ID_FACT = E.ID_FACT WHERE E.DFACT BETWEEN :DATE_D AND "
                           ":DATE_F GROUP BY 1, 2, 3) G LEFT JOIN FART F ON F.ID_ART = G.ID_ART GROUP BY 1, 2 "
                           "ORDER BY 1, 2 DESC")
                .arg(PreTaxUnitPriceSql(g, QStringLiteral("TRUE"), QStringLiteral("COALESCE(G.TVA, F.TVA)"))),
            QStringLiteral("SELECT ID_ART, DESIG FROM FART ORDER BY DESIG")};
        int pages = 0;
        const PairTimes t = timeAlternating(
            runs,
            [&] {
                TfrmRptEtatVentePrix r;
                r.Unattended = true;
                r.DateD = from;
                r.DateF = to;
                pages = r.Pages().count();
            },
            [&] { readAll(c, bare, from, to); });
        std::printf("sales by price: %d pages\n  listing %9.1f ms, bare aggregates %9.1f ms\n", pages, t.a, t.b);
        allMet = verdict("sales by price / bare grouped aggregates", t.ratio(), 1.3) && allMet;
        allMet = listingToPdf<TfrmRptEtatVentePrix>("sales by price to PDF / (aggregates + painting)", runs, dir, c,
                                                    bare, from, to) &&
            allMet;
    }
    // sales with margin
    if (section("margin")) {
        // The window's rows, in its order, from the engine alone: the tickets'
        // lines counted by article, quantity, price and rate, each group's
        // pre-tax amount (rounded per line, at the article's rate, read with
        // the group, where the line has none) times its count; the invoices'
        // lines each rounded to the cent, a tax-inclusive invoice's at its
        // pre-tax amount, the others with the line's and the invoice's
        // discount; then the designations, and the order origin, designation,
        // article.
        const QString g = QStringLiteral("G");
        const QStringList bare = {
            QStringLiteral(
                "SELECT Y.ID_ART, TRIM(F.DESIG), Y.QTE, Y.TOT_VT, Y.TOT_HA, Y.TOT_VT - Y.TOT_HA, Y.ORIGINE FROM ("
                "SELECT X.ID_ART, X.QTE, CAST(COALESCE(X.VT, X.QTE * 0) AS DECIMAL(15, 2)) TOT_VT, "
                "CAST(COALESCE(X.HA, X.QTE * 0) AS DECIMAL(15, 2)) TOT_HA, X.ORIGINE FROM ("
                "SELECT G.ID_ART, CAST(SUM(G.Q) AS DECIMAL(15, 2)) QTE, CAST(SUM(%1 * G.N) AS DECIMAL(15, 2)) VT, "
                "CAST(SUM(G.HA) AS DECIMAL(15, 2)) HA, CAST('C' AS CHAR(1)) ORIGINE FROM ("
                "SELECT A.ID_ART, A.QTE, A.P_UNIT, A.TVA, COALESCE(A.TVA, (SELECT C.TVA FROM FART C WHERE C.ID_ART = "
                "A.ID_ART)) RATE, COUNT(*) N, SUM(A.QTE) Q, "
                "SUM(CAST(A.QTE * A.P_HA AS NUMERIC(18, 4))) HA FROM FDET_CS A JOIN FENT_CS B ON A.ID_FACT = "
                "B.ID_FACT WHERE B.DFACT BETWEEN :DATE_D AND :DATE_F AND B.HFACT BETWEEN '00:00' AND '23:59' "
                "GROUP BY 1, 2, 3, 4) G GROUP BY G.ID_ART "
                "UNION ALL SELECT COALESCE(A.ID_ART, -1), CAST(SUM(CAST(A.QTE AS DECIMAL(15, 2))) AS DECIMAL(15, 2)), "
                "CAST(SUM(IIF(%2, %3, CAST(CAST(A.QTE * A.P_UNIT * (100 - (COALESCE(A.REMISE, 0) + CASE WHEN "
                "B.REMISE = B.MTREMISE THEN 0 ELSE COALESCE(B.REMISE, 0) END)) / 100 AS NUMERIC(18, 4)) AS "
                "DECIMAL(15, 2)))) AS DECIMAL(15, 2)), "
                "CAST(SUM(CAST(CAST(A.QTE * A.P_HA AS NUMERIC(18, 4)) AS DECIMAL(15, 2))) AS DECIMAL(15, 2)), 'F' "
                "FROM FDET A JOIN FENT B ON A.ID_FACT = B.ID_FACT WHERE B.DFACT BETWEEN :DATE_D AND :DATE_F "
                "GROUP BY A.ID_ART) X) Y LEFT JOIN FART F ON F.ID_ART = Y.ID_ART "
                "ORDER BY Y.ORIGINE, F.DESIG, Y.ID_ART")
                .arg(sales_line_sql::TicketHt(g, QStringLiteral("G.RATE")),
                     sales_line_sql::TaxInclusive(QStringLiteral("B")),
                     sales_line_sql::Ht(QStringLiteral("A"), QStringLiteral("B")))};
        // the year's ticket lines hold no price, cost or rate: they take some,
        // a few prices an article, every fifth ticket's lines without their
        // own rate (the article's then counts)
        c.ExecuteImmediate(QStringLiteral(
            "UPDATE FDET_CS SET P_UNIT = 50 + MOD(ID_ART, 200) + MOD(ID_FACT, 3) * 0.5, QTE = 1 + MOD(ID_FACT, 4) * "
            "0.25, P_HA = 30 + MOD(ID_ART, 120), TVA = IIF(MOD(ID_FACT, 5) = 0, NULL, 19)"));
        c.Commit();
        TfrmEtat_Vente_Art w;
        w.edDateD->setText(from.toString(QStringLiteral("dd/MM/yyyy")));
        w.edDateF->setText(to.toString(QStringLiteral("dd/MM/yyyy")));
        w.edTimeD->setText(QStringLiteral("00:00"));
        w.edTimeF->setText(QStringLiteral("23:59"));
        w.chkIncNardex->setChecked(true);
        // the bare rows are the window's, value for value
        auto sameRows = [&](const char* data) {
            w.Display();
            const UQueryModel* m = w.grdEtatVente_Art->queryModel();
            fb::Query q(c, bare.front());
            q.ParamByName(QStringLiteral("DATE_D")).AsDate(from);
            q.ParamByName(QStringLiteral("DATE_F")).AsDate(to);
            int row = 0, differ = -1;
            for (q.Open(); !q.Eof(); q.Next(), ++row) {
                for (int i = 0; differ < 0 && i < q.FieldCount(); ++i) {
                    const QVariant a = m->value(row, i), b = q.FieldByIndex(i).AsVariant();
                    if (a.isNull() != b.isNull() || a.toString() != b.toString() ||
                        (a.metaType() == QMetaType::fromType<Money>() && a.value<Money>() != b.value<Money>()))
                        differ = row;
                }
            }
            if (differ < 0 && row == w.RowCount()) return;
            std::printf("sales with margin, %s: the bare rows differ from the window's (row %d; %d against %d)\n", data,
                        differ, row, w.RowCount());
            allMet = false;
        };
        sameRows("the year's data");
        c.Commit();
        // the year holds no tax-inclusive invoice and no discount: some of
        // each, for the check alone
        c.ExecuteImmediate(QStringLiteral("UPDATE FENT SET PRIX_TTC = 1 WHERE MOD(ID_FACT, 7) = 0"));
        c.ExecuteImmediate(QStringLiteral("UPDATE FENT SET REMISE = 3, MTREMISE = 0 WHERE MOD(ID_FACT, 11) = 0"));
        c.ExecuteImmediate(QStringLiteral("UPDATE FDET SET REMISE = 2.5 WHERE MOD(ID_FACT, 13) = 0"));
        sameRows("with tax-inclusive invoices and discounts");
        c.Rollback();
        const PairTimes t = timeAlternating(
            runs, [&] { w.Display(); }, [&] { readAll(c, bare, from, to); });
        std::printf("sales with margin: %d rows (load %s)\n  window %9.1f ms, bare aggregates %9.1f ms\n", w.RowCount(),
                    qPrintable(machineLoad()), t.a, t.b);
        allMet = verdict("sales with margin / bare grouped aggregates", t.ratio(), 1.3) && allMet;
    }
    SetDM(nullptr);
    return bench::exitCode(allMet);
}
