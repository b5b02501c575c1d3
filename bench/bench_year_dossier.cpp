// The statements that a year of a shop's data makes slow, on the year's
// dossier (YearDossier.h) and on a small dossier of the same shape (1,000
// invoices, 1,000 articles): the payment row a document rewrites at each
// change, the counter's fallbacks for an unknown code, the article search in
// both modes, the basket count, the invoice list's period total, and the
// opening's schema upgrade on a current dossier. "before" is the former
// statement or the statement without its new index (the index switched off),
// "after" the program's; the two are timed in turns. The payment row's
// rewrite on the year against the small dossier, and the opening's upgrade
// against one attachment, are timed in turns as well; a ratio is the median
// of the pairs' ratios.
//
//   bench_year_dossier [runs]      (default 30; medians)
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/USchemaUpgrade.h"
#include "masterdata/ArticleSearchPanel.h"

using namespace bench;

namespace {

// Reads every row of `sql` with its parameters; returns the row count.
int readAll(fb::Connection& c, const QString& sql, const QVariantMap& params = {}) {
    fb::Query q(c, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) q.ParamByName(it.key()).AsVariant(it.value());
    int rows = 0;
    for (q.Open(); !q.Eof(); q.Next()) {
        for (int i = 0; i < q.FieldCount(); ++i) q.FieldByIndex(i).AsVariant();
        ++rows;
    }
    return rows;
}

void setIndexActive(fb::Connection& c, const char* index, bool active) {
    if (c.InTransaction()) c.Commit();
    c.ExecuteImmediate(QStringLiteral("ALTER INDEX %1 %2")
                           .arg(QLatin1String(index), active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
    c.Commit();
}

// "before" with the indexes switched off, "after" with them on (not in turns:
// switching an index rebuilds it).
PairTimes withAndWithoutIndexes(fb::Connection& c, int runs, std::initializer_list<const char*> indexes,
                                const std::function<void()>& f) {
    PairTimes p;
    for (const char* i : indexes) setIndexActive(c, i, false);
    p.b = timeIt(runs, f);
    for (const char* i : indexes) setIndexActive(c, i, true);
    p.a = timeIt(runs, f);
    return p;
}

struct Measures {
    PairTimes payment, fallback, basket, begins, contains, containsBare, total, upgrade;
    double beginsBare = 0;
};

QString searchSql(const QString& fragment, const QString& order = QStringLiteral("DESIG")) {
    return QStringLiteral(
               "SELECT FIRST 40 ID_ART, DESIG, REF, CODE_B, P_VENTE, QT_ST FROM FART WHERE (%1) "
               "ORDER BY %2")
        .arg(fragment, order);
}

// The payment row of an invoice in the middle of the dossier's `invoices`,
// deleted and written again as every change of its lines does.
std::function<void()> paymentRewrite(fb::Connection& c, int invoices) {
    const QString rowId = QStringLiteral("F") + QStringLiteral("%1").arg(invoices / 2, 6, 10, QLatin1Char('0'));
    return [&c, rowId] {
        fb::Query del(c, QStringLiteral("DELETE FROM FVCR WHERE ID=:ID"));
        del.ParamByName(QStringLiteral("ID")).AsString(rowId);
        del.ExecSQL();
        fb::Query ins(c,
                      QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, DATE_VCR, MONTANT, CHQ, LIBELLE) "
                                     "VALUES (GEN_ID(GEN_ID_VCR, 1), 1, :ID, CURRENT_DATE, 119, 0, 'Pmt')"));
        ins.ParamByName(QStringLiteral("ID")).AsString(rowId);
        ins.ExecSQL();
        c.Commit();
    };
}

Measures measure(const QString& path, int runs, int invoices) {
    Measures m;
    fb::Connection c;
    c.Open(path, WC().DbUser, WC().DbPassword);

    m.payment = withAndWithoutIndexes(c, runs, {"FVCR_IDX2"}, paymentRewrite(c, invoices));

    // A code the counter does not know: the extra barcodes, then the references.
    auto fallback = [&] {
        readAll(c, QStringLiteral("SELECT FIRST 1 ID_ART FROM CODE_B WHERE CODE_B=:CODE"), {{"CODE", "0000000000"}});
        readAll(c, QStringLiteral("SELECT FIRST 1 ID_ART, DESIG, P_VENTE FROM FART WHERE REF=:REF"),
                {{"REF", "0000000000"}});
        c.Commit();
    };
    m.fallback = withAndWithoutIndexes(c, runs, {"CODE_B_IDX1", "IDX_FART_REF"}, fallback);

    auto basket = [&] {
        readAll(c, QStringLiteral("SELECT COUNT(*) AS NBRE FROM FART WHERE TO_EXPORT=1"));
        c.Commit();
    };
    m.basket = withAndWithoutIndexes(c, runs, {"IDX_FART_TO_EXPORT"}, basket);

    // The article search, one keystroke: a rare text from the beginning, then
    // anywhere; the former "begins with" statement against the program's.
    const QString typed = QStringLiteral("huile article 7777");
    // The program counts the matches first, then reads the index in order or sorts them.
    const auto walks = [&] { return ArticleSearchWalksIndex(c, typed, QStringLiteral("DESIG"), false, false); };
    const bool walk = walks();
    const TListFrame::FilterTerm now = ArticleSearchTerm(typed, QStringLiteral("DESIG"), false, false, walk);
    QVariantMap nowParams;
    for (const auto& p : now.binds) nowParams[p.first] = p.second;
    const QString cast = QStringLiteral("CAST(:%1 AS VARCHAR(420) CHARACTER SET UTF8)");
    const QString former = QStringLiteral("DESIG LIKE %1 ESCAPE '\\' OR UPPER(DESIG) LIKE %2 ESCAPE '\\'")
                               .arg(cast.arg(QStringLiteral("S_TEXT")), cast.arg(QStringLiteral("S_UPPER")));
    const QVariantMap formerParams{{"S_TEXT", typed + QLatin1Char('%')},
                                   {"S_UPPER", typed.toUpper() + QLatin1Char('%')}};
    m.begins = timeAlternating(
        runs,
        [&] {
            walks();
            readAll(c, searchSql(now.fragment, ArticleListOrder(typed, QStringLiteral("DESIG"), false, false, walk)),
                    nowParams);
        },
        [&] { readAll(c, searchSql(former), formerParams); });
    m.beginsBare = timeIt(runs, [&] {
        readAll(c, QStringLiteral("SELECT ID_ART FROM FART WHERE UPPER(DESIG) STARTING WITH :S"),
                {{"S", typed.toUpper()}});
    });
    const QString rare = QStringLiteral("7777 rare");
    const TListFrame::FilterTerm has = ArticleSearchTerm(rare, QStringLiteral("DESIG"), true, false);
    QVariantMap hasParams;
    for (const auto& p : has.binds) hasParams[p.first] = p.second;
    m.contains = timeAlternating(
        runs, [&] { readAll(c, searchSql(has.fragment), hasParams); },
        [&] {
            readAll(c, searchSql(QStringLiteral("DESIG CONTAINING :S")), {{"S", rare}});
        });

    // The invoice list's total and count over a month.
    const QVariantMap month{{"DATE_D", QDate(2026, 6, 1)}, {"DATE_F", QDate(2026, 6, 30)}};
    m.total = timeAlternating(
        runs,
        [&] {
            readAll(c, QStringLiteral("SELECT COUNT(*), SUM(MTHT) FROM FENT WHERE DFACT BETWEEN :DATE_D AND :DATE_F"),
                    month);
        },
        [&] {
            readAll(c, QStringLiteral("SELECT COUNT(*), SUM(MTHT) FROM FENT WHERE DFACT+0 BETWEEN :DATE_D AND :DATE_F"),
                    month);
        });
    c.Commit();

    // The opening's upgrade on a current dossier, against the full upgrade it
    // ran at every opening before.
    m.upgrade = timeAlternating(
        qMax(3, runs / 10), [&] { UpgradeSchemaWhenOlder(c); }, [&] { UpgradeSchema(c); });
    c.Close();
    return m;
}

void print(const char* title, const Measures& m) {
    std::printf("%s\n", title);
    auto row = [](const char* what, const PairTimes& p) {
        std::printf("  %-44s before %9.2f ms  after %8.2f ms\n", what, p.b, p.a);
    };
    row("payment row rewritten by the document number", m.payment);
    row("unknown code at the counter (barcodes, refs)", m.fallback);
    row("basket count", m.basket);
    row("article search, begins with (first screen)", m.begins);
    std::printf("  %-44s bare   %9.2f ms\n", "  bare index range read", m.beginsBare);
    std::printf("  %-44s        %9.2f ms  bare CONTAINING %.2f ms\n", "article search, contains (first screen)",
                m.contains.a, m.contains.b);
    row("invoice list total of a month", m.total);
    row("opening's upgrade, current dossier", m.upgrade);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 30);
    QTemporaryDir dir;
    YearSizes small;
    small.articles = 1000;
    small.extraBarcodes = 200;
    small.customers = 100;
    small.customerPrices = 500;
    small.suppliers = 20;
    small.invoices = 1000;
    small.invoiceLines = 5000;
    small.payments = 1000;
    small.tickets = 500;
    small.ticketLines = 1500;
    small.purchases = 100;
    small.purchaseLines = 500;
    small.stockMoves = 250;
    small.transfers = 10;
    small.transferLines = 100;

    std::printf("The year's statements (median of %d, taskset as run)\n", runs);
    const QString year = yearDossierCopy(dir.path());
    const QString smallPath = dir.filePath(QStringLiteral("small.fdb"));
    detail::generate(smallPath, small);

    const Measures y = measure(year, runs, YearSizes().invoices);
    const Measures s = measure(smallPath, runs, small.invoices);
    print("Year of a shop (200,000 invoices, 100,000 articles):", y);
    print("Small dossier (1,000 invoices, 1,000 articles):", s);

    std::printf("Targets\n");
    verdict("article search, begins with, at 100,000 articles", y.begins.a, 2.0, " ms");
    verdict("article search, contains, against bare CONTAINING", y.contains.ratio(), 1.3);
    {
        // The two dossiers in turns: the commit's write to the disk weighs
        // more than the index, and other writers on the disk fall on both.
        fb::Connection cy, cs;
        cy.Open(year, WC().DbUser, WC().DbPassword);
        cs.Open(smallPath, WC().DbUser, WC().DbPassword);
        const PairTimes turns =
            timeAlternating(runs, paymentRewrite(cy, YearSizes().invoices), paymentRewrite(cs, small.invoices));
        std::printf("  payment row rewrite in turns: year %.2f ms, small dossier %.2f ms\n", turns.a, turns.b);
        verdict("payment row rewrite, year against small dossier", turns.ratio(), 1.2);
    }
    verdict("unknown code at the counter", y.fallback.a, 10.0, " ms");
    // A month's total reads that month's invoices: it grows with them, not
    // with the year (about 16,400 invoices a month against 82).
    std::printf("  invoice list month total, year against small: %.1fx for %.0fx the invoices\n",
                y.total.a / qMax(0.01, s.total.a), 200.0);
    // isql's own opening is about one attachment: the upgrade's check must
    // cost no more than that. The two in turns, on the year's dossier.
    {
        fb::Connection c;
        c.Open(year, WC().DbUser, WC().DbPassword);
        const PairTimes opening = timeAlternating(
            qMax(5, runs / 2), [&] { UpgradeSchemaWhenOlder(c); },
            [&] {
                fb::Connection a;
                a.Open(year, WC().DbUser, WC().DbPassword);
                a.Close();
            });
        c.Close();
        std::printf("  in turns: the upgrade's check %.2f ms, one attachment of the year's dossier %.2f ms\n",
                    opening.a, opening.b);
        verdict("opening's upgrade on a current dossier / one attachment", opening.ratio(), 2.0);
    }
    return bench::exitCode();
}
