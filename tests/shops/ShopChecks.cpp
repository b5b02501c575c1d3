/*
 * Compares figures that one shop's year gives in several ways: stored columns, the balance and
 * stock services, printed papers and listings, and the openings in the next year's database. The
 * check functions hand pairs of amounts to the verdict with a check name, a subject and a label
 * for either side, and report a paper or listing that could not be made as missing. Reports run
 * without a window, and their amounts are read back from the printed items by item name or by
 * caption, so the names in the layouts matter here. Reads are followed by a commit on the
 * connection used. Working-context settings changed for a run are put back afterwards.
 */
#include "ShopChecks.h"

#include <QDate>
#include <QTemporaryDir>
#include <map>
#include <set>
#include "core/WorkingContext.h"
#include "documents/DocTotals.h"
#include "documents/SalesLine.h"
#include "printing/VoucherChoice.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "money/FollowUp.h"
#include "money/Statement.h"
#include "report/PageModel.h"
#include "printing/DocNote.h"
#include "printing/RptLayout.h"
#include "printing/URptFact.h"
#include "printing/URptTicket.h"
#include "reports/UInventDet.h"
#include "sales/UFact.h"
#include "sales/UFact_Extra.h"
#include "purchasing/UFact_Avoir_F_FR.h"
#include "purchasing/UHA.h"
#include "salesdocs/UBL.h"
#include "salesdocs/UFactProf.h"
#include "salesdocs/UFact_Avoir_F.h"
#include "support/XlsxSheet.h"
#include "reports/URptEcatv.h"
#include "reports/URptEtatStock.h"
#include "reports/URptListArtEv.h"
#include "reports/URptSit_Caisse.h"
#include "reports/URptCumul_Cr_Emb.h"
#include "reports/URptSit_Cons_G.h"
#include "reports/URptSit_Consigne.h"
#include "support/ListingRun.h"
#include "support/PaperRows.h"
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <functional>
#include <iostream>
#include <optional>
#include "core/UDM.h"
#include "platform/Format.h"
#include "printing/RunLayout.h"
#include "reports/CatalogueCriteria.h"
#include "reports/ReportDispatch.h"
#include "support/TestEnv.h"
#include "ui/UMsgBox.h"

namespace shops {

namespace {

// Shared reader of printed amounts. The VAT breakdown sums further down also pass it the empty
// text of rows a paper leaves out, so they count on an empty text reading as zero.
Money printedMoney(const QString& text) { return paperrows::PrintedMoney(text); }

// The last text printed under `name` (empty when none is printed).
QString namedText(const report::ReportPages& pages, const char* name) {
    // Walks the pages from the last to the first and stops at the first page that has the name, so
    // a total repeated on pages 1 and 3 is read from page 3. Within that page the first item of
    // the name is taken.
    for (auto p = pages.pages.rbegin(); p != pages.pages.rend(); ++p)
        for (const report::Item* i : p->allNamed(QLatin1String(name))) return i->text;
    // An empty result does not tell an item left out from one printed with no text. Callers that
    // test for it, such as the VAT breakdown in CheckPapers, treat the two alike.
    return QString();
}


// Rows of one query as (key, amount) pairs; the key's columns joined by "/".
std::map<QString, Money> amounts(fb::Connection& c, const QString& sql, int keys) {
    // The key columns must come first in the query and the amount right after them. With keys = 2,
    // "ID_DEPOT, ID_ART, QT_ST" takes columns 0 and 1 as the key, for example "3/17", and column 2
    // as the amount.
    std::map<QString, Money> out;
    fb::Query q(c, sql);
    for (q.Open(); !q.Eof(); q.Next()) {
        QStringList k;
        for (int i = 0; i < keys; ++i) k << q.FieldByIndex(i).AsString().trimmed();
        // A NULL amount counts as zero. A repeated key overwrites the earlier row instead of
        // adding to it, so a query whose key columns are not unique has to group by them, as the
        // sum over the depots does.
        out[k.join(QLatin1Char('/'))] = q.FieldByIndex(keys).IsNull() ? Money() : q.FieldByIndex(keys).AsDecimal();
    }
    // The cursor is closed before the commit that ends the transaction it reads in.
    q.Close();
    c.Commit();
    return out;
}

Money at(const std::map<QString, Money>& m, const QString& key) {
    // A missing key reads as zero, so an article without a stock row agrees with a stored quantity
    // of zero and differs from anything else. find() also leaves the const map as it is, which
    // operator[] could not.
    const auto it = m.find(key);
    return it == m.end() ? Money() : it->second;
}

// The cells of each printed row, by the row's item named `keyName`: the items
// named `cellName` that stand on the same line.
std::map<QString, std::vector<QString>> printedRows(const report::ReportPages& pages, const QString& keyName,
                                                    const QString& cellName) {
    // Key and cell are matched within one page, so rows at the same height on two pages do not
    // mix. Rows whose key text is the same share one entry, their cells in page order, and a key
    // with no cell on its line gets no entry. The 0.5 allows for small differences in the tops of
    // two items of one row.
    std::map<QString, std::vector<QString>> rows;
    for (const report::Page& p : pages.pages)
        for (const report::Item* key : p.allNamed(keyName))
            for (const report::Item* cell : p.allNamed(cellName))
                if (qAbs(cell->rect.top() - key->rect.top()) < 0.5) rows[key->text.trimmed()].push_back(cell->text);
    return rows;
}

// The texts keep the page order. Callers use first() or last() to choose which printing of a total
// they read, and test for an empty list before doing so.
QStringList printedTexts(const report::ReportPages& pages, const QString& name) {
    QStringList l;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(name)) l << i->text;
    return l;
}

// A listing's printed total of `field` against the sum of its printed rows.
void TotalIsSumOfRows(Verdict& v, const report::ReportPages& pages, const QString& listing, const QString& field) {
    // Relies on the listings' naming: the column's rows are items called "db" plus the field and
    // its total "tot" plus the field. For MONTANT these are dbMONTANT and totMONTANT. The last
    // printed total is the one compared, since the rows are added over the whole listing.
    Money rows;
    int count = 0;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(QStringLiteral("db") + field)) {
            rows += printedMoney(i->text);
            ++count;
        }
    const QStringList total = printedTexts(pages, QStringLiteral("tot") + field);
    // With neither rows nor a total there is nothing to hold. Rows without a total are still
    // compared, against zero, so a lost total shows as a difference unless the rows cancel out.
    if (total.isEmpty() && count == 0) return;
    v.same(QStringLiteral("listing.total_is_sum_of_rows"), listing + QLatin1Char(' ') + field,
           QStringLiteral("printed total"), total.isEmpty() ? Money() : printedMoney(total.last()),
           QStringLiteral("sum of printed rows"), rows);
}

} // namespace

// Runs the same valued listing twice, on this year's database at 31 December and on the next
// year's at 1 January, and expects one value. Each run also has its printed total held against its
// own rows by TotalIsSumOfRows.
void CheckStockValue(Verdict& v, fb::Connection& c, fb::Connection& next, const Shop& shop) {
    // The listing at the weighted average purchase cost, the closing's
    // valuation of the carried stock.
    auto valued = [&](fb::Connection& conn, const QDate& day, const QString& name) -> Money {
        // The exercise year lives in the shared working context, so it is switched to the year of
        // the valuation day for the run and put back right after it, before the early return. For
        // a shop of 2026 the second call runs with 2027, to match the next year's database.
        const int year = WC().ExerciseYear;
        WC().ExerciseYear = day.year();
        TfrmRptListArtEv r(&conn);
        r.DateF = day;
        r.Basis = QStringLiteral("H");
        r.PurchaseAverage = true;
        r.Unattended = true;
        const auto pages = RunListingHeadless(r);
        WC().ExerciseYear = year;
        conn.Commit();
        // The missing listing is recorded here and the value becomes zero. The final comparison is
        // still made, so a single failed run also shows there as a difference from the other
        // year's value.
        if (!pages) {
            v.missing(QStringLiteral("stock.value_next_opening"), name, QStringLiteral("Articles Evalués"));
            return Money();
        }
        TotalIsSumOfRows(v, *pages, QStringLiteral("Articles Evalués ") + name, QStringLiteral("MONTANT"));
        const QStringList total = printedTexts(*pages, QStringLiteral("totMONTANT"));
        // The total is the last one printed, read from the pages as a user would see it and not
        // from the report object.
        return total.isEmpty() ? Money() : printedMoney(total.last());
    };
    const Money closing = valued(c, QDate(shop.year, 12, 31), QStringLiteral("31/12"));
    const Money opening = valued(next, QDate(shop.year + 1, 1, 1), QStringLiteral("next year 01/01"));
    v.same(QStringLiteral("stock.value_next_opening"), QStringLiteral("stock valued (CUMP)"),
           QStringLiteral("valued at 31/12"), closing, QStringLiteral("next year's opening valued at 01/01"), opening);
}

// The stored quantities, FART.QT_ST for an article and QTE_IN_DEPOT for a depot, are the
// reference. Each is held against the stock service at year end, the last balance of the stock
// card, the printed stock statement and the quantity that opens the next year. The articles are
// checked over all depots first, then depot by depot.
void CheckStock(Verdict& v, fb::Connection& c, fb::Connection& next, const Shop& shop) {
    const QDate start(shop.year, 1, 1), end(shop.year, 12, 31);
    const auto articleStock = amounts(c, QStringLiteral("SELECT ID_ART, QT_ST FROM FART"), 1);
    const auto depotSums = amounts(c, QStringLiteral("SELECT ID_ART, SUM(QT_ST) FROM QTE_IN_DEPOT GROUP BY ID_ART"), 1);
    // The two-column keys have the form "depot/article" and must match the key built in the depot
    // loop below: depot 2 and article 15 give "2/15" on both sides.
    const auto depotStock = amounts(c, QStringLiteral("SELECT ID_DEPOT, ID_ART, QT_ST FROM QTE_IN_DEPOT"), 2);
    const auto nextArticle = amounts(next, QStringLiteral("SELECT ID_ART, QT_ST FROM FART"), 1);
    const auto nextDepot = amounts(next, QStringLiteral("SELECT ID_DEPOT, ID_ART, QT_ST FROM QTE_IN_DEPOT"), 2);
    Figures figures(c, shop.year);

    // "Etat des Stocks": the final stock column, by designation.
    auto statement = [&](qint64 depot) {
        // The statement is read back by the printed designation, as its rows are matched on
        // dbDESIG. The shop's articles therefore need distinct designations: two alike would share
        // one entry, of which the first printed stock is kept.
        std::map<QString, Money> finals;
        TfrmRptEtatStock r(&c);
        r.DateD = start;
        r.DateF = end;
        // A depot of -1 asks for the statement over all depots and carries no depot name. Numbers
        // from 0 up select one depot.
        r.IdDepot = depot;
        r.DepotName = depot >= 0 ? QStringLiteral("DEPOT %1").arg(depot) : QString();
        r.PrintHidden = true;
        r.Unattended = true;
        const auto pages = RunListingHeadless(r);
        // Without pages the map stays empty and each article then reads as zero, so the failure
        // shows as a difference for the articles that hold stock.
        if (!pages) return finals;
        for (const auto& [desig, cells] : printedRows(*pages, QStringLiteral("dbDESIG"), QStringLiteral("dbSF")))
            if (!cells.empty()) finals[desig] = printedMoney(cells.front());
        return finals;
    };
    const auto allDepots = statement(-1);
    for (const ShopArticle& a : shop.articles) {
        const QString id = QString::number(a.id);
        const QString what = QStringLiteral("article %1").arg(a.id);
        const Money stored = at(articleStock, id);
        // For a shop flagged as having sold without a depot, the depots' rows are not expected to
        // add up to the article's own stock, so this comparison is left out. The other article
        // checks still apply.
        if (!shop.soldWithoutDepot)
            v.same(QStringLiteral("stock.article_is_sum_of_depots"), what, QStringLiteral("FART.QT_ST"), stored,
                   QStringLiteral("sum of QTE_IN_DEPOT"), at(depotSums, id));
        v.same(QStringLiteral("stock.article_at_year_end"), what, QStringLiteral("FART.QT_ST"), stored,
               QStringLiteral("ArticleStockAt"), figures.ArticleStockAt(a.id, end));
        // The card is built from 1 January to 31 December, with -1 again for all depots. Its final
        // balance comes from going through the movements, which makes it a separate route to the
        // stored quantity.
        v.same(QStringLiteral("stock.article_card_end"), what, QStringLiteral("FART.QT_ST"), stored,
               QStringLiteral("stock card"), BuildStockCard(c, {a.id, start, end, -1, QTime(12, 0)}).final());
        c.Commit();
        // The statement prints every decimal the stock holds.
        v.same(QStringLiteral("stock.article_statement"), what, QStringLiteral("FART.QT_ST"), stored,
               QStringLiteral("Etat des Stocks"), at(allDepots, a.desig));
        v.same(QStringLiteral("stock.article_next_opening"), what, QStringLiteral("FART.QT_ST"), stored,
               QStringLiteral("next year's QT_ST"), at(nextArticle, id));
    }
    // Stock lives in the depots of the dossier only: its rows, the depot a
    // line or ticket line left, the next year's opening.
    // A document's text line (a title, a blank) moves no stock: only its
    // article lines must name a depot.
    auto unknownDepots = [&](fb::Connection& conn, const QString& table) {
        // "FDET" and "FDET_CS" match the prefix and get the extra condition on ID_ART.
        // QTE_IN_DEPOT and MVT_STK do not, so their rows are counted whatever the article.
        const bool lines = table.startsWith(QLatin1String("FDET"));
        // The table name is selected as a literal to serve as the map key. A COUNT(*) without
        // GROUP BY returns exactly one row even when nothing matches, so begin() can be
        // dereferenced. The count is returned by value, before the temporary map goes away.
        return amounts(conn,
                       QStringLiteral("SELECT '%1', COUNT(*) FROM %1 T WHERE T.ID_DEPOT IS NOT NULL AND NOT EXISTS "
                                      "(SELECT 1 FROM FDEPOT D WHERE D.ID_DEPOT = T.ID_DEPOT)%2")
                           .arg(table, lines ? QStringLiteral(" AND T.ID_ART > 0") : QString()),
                       1)
            .begin()
            ->second;
    };
    // The expected count is zero for these tables. Rows with a NULL depot are not counted: the
    // condition looks for a depot that is named but does not exist in FDEPOT.
    for (const char* table : {"QTE_IN_DEPOT", "FDET", "FDET_CS", "MVT_STK"})
        v.same(QStringLiteral("stock.depot_exists"), QStringLiteral("%1 rows").arg(QLatin1String(table)),
               QStringLiteral("naming no depot of the dossier"), unknownDepots(c, QString::fromLatin1(table)),
               QStringLiteral("expected"), Money());
    v.same(QStringLiteral("stock.depot_exists"), QStringLiteral("next year's QTE_IN_DEPOT rows"),
           QStringLiteral("naming no depot of the dossier"), unknownDepots(next, QStringLiteral("QTE_IN_DEPOT")),
           QStringLiteral("expected"), Money());
    for (qint64 depot : shop.depots) {
        // The statement is run once per depot and then read for each article, because a whole
        // listing is printed on every call.
        const auto ofDepot = statement(depot);
        for (const ShopArticle& a : shop.articles) {
            const QString key = QStringLiteral("%1/%2").arg(depot).arg(a.id);
            const QString what = QStringLiteral("depot %1 article %2").arg(depot).arg(a.id);
            const Money stored = at(depotStock, key);
            v.same(QStringLiteral("stock.depot_at_year_end"), what, QStringLiteral("QTE_IN_DEPOT"), stored,
                   QStringLiteral("DepotStockAt"), figures.DepotStockAt(a.id, depot, end));
            v.same(QStringLiteral("stock.depot_card_end"), what, QStringLiteral("QTE_IN_DEPOT"), stored,
                   QStringLiteral("depot's stock card"),
                   BuildStockCard(c, {a.id, start, end, depot, QTime(12, 0)}).final());
            c.Commit();
            v.same(QStringLiteral("stock.depot_statement"), what, QStringLiteral("QTE_IN_DEPOT"), stored,
                   QStringLiteral("Etat des Stocks"), at(ofDepot, a.desig));
            v.same(QStringLiteral("stock.depot_next_opening"), what, QStringLiteral("QTE_IN_DEPOT"), stored,
                   QStringLiteral("next year's QTE_IN_DEPOT"), at(nextDepot, key));
        }
    }
}

// Reads the printed sales journal of the year once and holds it three ways: its total against its
// own rows, its rows against each document or ticket, and its VAT and tax-inclusive totals against
// sums built from the database while the documents are gone through.
void CheckJournal(Verdict& v, fb::Connection& c, const Shop& shop) {
    TfrmRptEcatv journal(&c);
    journal.DateD = QDate(shop.year, 1, 1);
    journal.DateF = QDate(shop.year, 12, 31);
    journal.Unattended = true;
    const auto pages = RunListingHeadless(journal);
    // Everything below reads the journal's pages, so one missing entry stands for the whole check.
    if (!pages) {
        v.missing(QStringLiteral("journal.document_pre_tax"), QStringLiteral("the year"),
                  QStringLiteral("the sales journal"));
        return;
    }
    const auto rows = printedRows(*pages, QStringLiteral("dbNOFACT"), QStringLiteral("dbTCA"));
    // A document may stand on several journal rows, so its amounts are added up. A number the
    // journal does not list gives zero and shows as a difference unless the document's own net is
    // zero.
    auto journalled = [&](const QString& number) {
        Money sum;
        const auto it = rows.find(number);
        if (it != rows.end())
            for (const QString& t : it->second) sum += printedMoney(t);
        return sum;
    };
    // Built from the same number-and-amount pairs as the document checks, so an amount printed on
    // a line without a document number is not part of it.
    Money rowsTotal;
    for (const auto& [no, cells] : rows)
        for (const QString& t : cells) rowsTotal += printedMoney(t);
    const QStringList printedTotal = printedTexts(*pages, QStringLiteral("lTotCAG"));
    v.same(QStringLiteral("journal.total_is_sum_of_rows"), QStringLiteral("pre-tax total"),
           QStringLiteral("printed total"), printedTotal.isEmpty() ? Money() : printedMoney(printedTotal.first()),
           QStringLiteral("sum of printed rows"), rowsTotal);

    Money vat;
    // The net before tax is the gross less the discount amount: MTHT 1000 and MTREMISE 50 must
    // appear in the journal as 950.
    const auto headers = amounts(c, QStringLiteral("SELECT ID_FACT, MTHT - MTREMISE FROM FENT"), 1);
    const auto headerVat = amounts(c, QStringLiteral("SELECT ID_FACT, MTTVA FROM FENT"), 1);
    const auto ticketDiscounts = amounts(c, QStringLiteral("SELECT ID_FACT, COALESCE(MT_REM, 0) FROM FENT_CS"), 1);
    // The journal's tax-inclusive total: the documents' net and VAT, the
    // tickets' lines less their own discount, as the balances take them.
    Money inclusive;
    // Invoices and credit notes come from FENT, till tickets from FENT_CS. Documents of other
    // tables add nothing to the expected totals.
    for (const ShopDoc& d : shop.docs) {
        if (d.table == QLatin1String("FENT")) {
            const QString id = QString::number(d.id);
            v.same(
                QStringLiteral("journal.document_pre_tax"),
                QStringLiteral("%1 %2%3").arg(d.table, d.number, d.counter ? QStringLiteral(" (counter)") : QString()),
                QStringLiteral("header MTHT - MTREMISE"), at(headers, id), QStringLiteral("journal"),
                journalled(d.number));
            vat += at(headerVat, id);
            inclusive += at(headers, id) + at(headerVat, id);
        } else if (d.table == QLatin1String("FENT_CS")) {
            // A ticket's net and VAT are not taken from its header but worked out again from its
            // lines, with the totals rule that belongs to FDET_CS. That gives the journal a
            // reference of its own.
            TotalsInput in;
            in.strategy = LineTableTotals(QStringLiteral("FDET_CS"));
            fb::Query q(c, QStringLiteral("SELECT QTE, P_UNIT, TVA FROM FDET_CS WHERE ID_FACT=:ID ORDER BY NUM"));
            q.ParamByName(QStringLiteral("ID")).AsInteger(d.id);
            for (q.Open(); !q.Eof(); q.Next())
                in.lines.push_back({q.FieldByIndex(0).AsDecimal(), q.FieldByIndex(1).AsDecimal(), Money(),
                                    q.FieldByIndex(2).AsDecimal(), Money()});
            q.Close();
            c.Commit();
            const DocTotalsValue t = DocTotals(in);
            const Money discount = at(ticketDiscounts, QString::number(d.id));
            // A ticket's own discount comes off its row: how it is split
            // between the rates is the journal's, its total is held below.
            if (discount.isZero())
                v.same(QStringLiteral("journal.ticket_pre_tax"), QStringLiteral("ticket %1").arg(d.number),
                       QStringLiteral("ticket's lines by the rule"), t.netHT(), QStringLiteral("journal"),
                       journalled(d.number));
            vat += t.amountTVA;
            // The ticket's discount comes off the tax-inclusive total and leaves the VAT whole.
            // Lines of 1000 net with 190 VAT and a discount of 90 add 1100 here, while the VAT sum
            // grows by the full 190.
            inclusive += t.netHT() + t.amountTVA - discount;
        }
    }
    const QStringList printedInclusive = printedTexts(*pages, QStringLiteral("lTotTTCG"));
    v.same(QStringLiteral("journal.total_ttc"), QStringLiteral("T.T.C of the year"),
           QStringLiteral("documents and tickets net of their discounts"), inclusive,
           QStringLiteral("journal's TOTAL TTC"),
           printedInclusive.isEmpty() ? Money() : printedMoney(printedInclusive.first()));
    const QStringList printedVat = printedTexts(*pages, QStringLiteral("lTotTVAG"));
    v.same(QStringLiteral("journal.total_vat"), QStringLiteral("VAT of the year"),
           QStringLiteral("headers and tickets"), vat, QStringLiteral("journal's TOTAL TVA"),
           printedVat.isEmpty() ? Money() : printedMoney(printedVat.first()));
}

// Goes through the customers, the counter's customer and the suppliers, and holds for each the
// money balance and the crate balance of the services against the statement, the follow-up, the
// listings and the next year's openings. The listings are run once before the loop, and the crates
// added up in it are compared with the listing per type at the end.
void CheckParties(Verdict& v, fb::Connection& c, fb::Connection& next, const Shop& shop) {
    const QDate start(shop.year, 1, 1), end(shop.year, 12, 31);
    Figures figures(c, shop.year);
    const auto nextClients = amounts(next, QStringLiteral("SELECT ID_CLIENT, OLDSOLDE FROM FCL"), 1);
    const auto nextSuppliers = amounts(next, QStringLiteral("SELECT ID_FOUR, OLDSOLDE FROM FFR"), 1);
    // Three key columns: the party's side, its id and the packaging. Customer 12 with packaging 1
    // is found under "C/12/1", the form built at the end of the party loop.
    const auto nextPacks = amounts(next, QStringLiteral("SELECT TYPE_TIERS, ID_TIERS, ID_EMB, QTE FROM SLD_EMB"), 3);
    // The packaging and receivables listings are matched by the printed name, so the ids have to
    // be turned into names first. The names are trimmed because printedRows trims its keys, and
    // two parties of one side with the same name could not be told apart.
    auto namesOf = [&](const QString& sql) {
        std::map<qint64, QString> names;
        fb::Query q(c, sql);
        for (q.Open(); !q.Eof(); q.Next())
            names[q.FieldByIndex(0).AsInteger()] = q.FieldByIndex(1).AsString().trimmed();
        q.Close();
        c.Commit();
        return names;
    };
    // These two maps are not const because the party loop reads them with operator[], which adds
    // an empty name for an id that has none.
    auto clientNames = namesOf(QStringLiteral("SELECT ID_CLIENT, NOM FROM FCL"));
    auto supplierNames = namesOf(QStringLiteral("SELECT ID_FOUR, NOM FROM FFR"));
    // Prints the packaging situation of one side, "C" or "F", and returns the dbEMB1 cells by
    // party name. With no pages the map is empty, so each party reads as holding no crates and the
    // ones that do hold some show as differences.
    auto situation = [&](const QString& side) {
        TfrmRptSit_Consigne_G r(&c);
        r.DateF = end;
        r.Side = side;
        r.Unattended = true;
        const auto pages = RunListingHeadless(r);
        c.Commit();
        if (!pages) return std::map<QString, std::vector<QString>>();
        TotalIsSumOfRows(v, *pages, QStringLiteral("packaging situation ") + side, QStringLiteral("EMB1"));
        return printedRows(*pages, QStringLiteral("dbNOM"), QStringLiteral("dbEMB1"));
    };
    const auto customerPacks = situation(QStringLiteral("C"));
    const auto supplierPacks = situation(QStringLiteral("F"));
    // The cumulative receivables of the customers: the crates and the amount due.
    std::map<QString, std::vector<QString>> cumulativePacks, cumulativeDue;
    {
        TfrmRptCumul_Cr_Emb r(&c);
        r.DateF = end;
        r.Unattended = true;
        const auto pages = RunListingHeadless(r);
        c.Commit();
        // Both maps come from one run of the listing. Without pages they stay empty: the crates
        // then compare as zero, while the amount due is not compared at all, since that check
        // needs a printed cell.
        if (pages) {
            cumulativePacks = printedRows(*pages, QStringLiteral("dbNOM"), QStringLiteral("dbEMB1"));
            cumulativeDue = printedRows(*pages, QStringLiteral("dbNOM"), QStringLiteral("dbRESTE"));
        }
    }
    // The situation per packaging type: one row per type, the side's sum.
    auto perType = [&](const QString& side) {
        // Reads the balance from the row labelled "CAISSE", so the shop's packaging must carry
        // that label in the listing. No such row, or no listing, gives zero.
        TfrmRptSit_Cons_G r(&c);
        r.DateF = end;
        r.Side = side;
        r.Unattended = true;
        const auto pages = RunListingHeadless(r);
        c.Commit();
        if (!pages) return Money();
        const auto rows = printedRows(*pages, QStringLiteral("dbLIBELLE"), QStringLiteral("dbSOLDE"));
        const auto it = rows.find(QStringLiteral("CAISSE"));
        return it == rows.end() || it->second.empty() ? Money() : printedMoney(it->second.front());
    };
    Money customerCrates, supplierCrates;
    struct Party {
        PartySide side;
        qint64 id;
    };
    // A party must be in this list once: its crates are added to its side's total, which is later
    // compared with the listing per type.
    std::vector<Party> parties;
    // One follow-up per side is built before the loop and asked for each party of that side at
    // both dates.
    FollowUp customersFollowed(c, PartySide::Customer, shop.year), suppliersFollowed(c, PartySide::Supplier, shop.year);
    for (qint64 id : shop.clients) parties.push_back({PartySide::Customer, id});
    parties.push_back({PartySide::Customer, shop.counterClient});
    for (qint64 id : shop.suppliers) parties.push_back({PartySide::Supplier, id});
    for (const Party& p : parties) {
        const bool customer = p.side == PartySide::Customer;
        const QString what = QStringLiteral("%1 %2").arg(customer ? "customer" : "supplier").arg(p.id);
        // This year-end balance is the reference for the statement, the follow-up and the next
        // year's opening. The customer statement's rules also depend on the document number format
        // in the working context.
        const Money balance = figures.PartyBalanceAt(p.side, p.id, end, QTime());
        const Statement s =
            BuildStatement(c, customer ? CustomerStatementRules(WC().DocNumberFormat == 1) : SupplierStatementRules(),
                           p.id, start, end, shop.year);
        c.Commit();
        v.same(QStringLiteral("party.statement_closing"), what, QStringLiteral("statement's closing"), s.closing(),
               QStringLiteral("balance service"), balance);
        // The follow-up reads each table once for its balance and turnover:
        // the services' figures, at mid-year and at the year's end.
        for (const QDate& d : {QDate(shop.year, 6, 30), end}) {
            const FollowUpFigures followed = (customer ? customersFollowed : suppliersFollowed).At(p.id, d);
            const QString when = what + QStringLiteral(" at ") + d.toString(Qt::ISODate);
            // At the year's end the balance already computed is used again; the mid-year one is
            // asked of the service.
            v.same(QStringLiteral("party.follow_up"), when, QStringLiteral("balance service"),
                   d == end ? balance : figures.PartyBalanceAt(p.side, p.id, d, QTime()),
                   QStringLiteral("follow-up's new balance"), followed.balance);
            v.same(QStringLiteral("party.follow_up"), when + QStringLiteral(" turnover"),
                   QStringLiteral("turnover service"), figures.PartyTurnoverTo(p.side, p.id, d),
                   QStringLiteral("follow-up's turnover"), followed.turnover);
        }
        // The opening is compared at two decimals: a balance of 100.456 is expected as 100.46 in
        // OLDSOLDE.
        v.same(QStringLiteral("party.next_opening"), what, QStringLiteral("balance service"), balance.roundDecimals(2),
               QStringLiteral("next year's OLDSOLDE"),
               at(customer ? nextClients : nextSuppliers, QString::number(p.id)));
        // The service gives a whole number of crates. It is wrapped in Money below because the
        // verdict compares amounts.
        const qint64 packs = figures.PackagingBalance(p.side, p.id, end, shop.packaging);
        // The per-party packaging situation ("Situation des emballages"): an
        // empty cell or a party left out holds none.
        const QString name = (customer ? clientNames : supplierNames)[p.id];
        const auto& listed = customer ? customerPacks : supplierPacks;
        const auto row = listed.find(name);
        v.same(QStringLiteral("packaging.listing_per_party"), what + QStringLiteral(" crates"),
               QStringLiteral("packaging balance"), Money(packs), QStringLiteral("per-party situation"),
               row == listed.end() || row->second.empty() ? Money() : printedMoney(row->second.front()));
        (customer ? customerCrates : supplierCrates) += Money(packs);
        // The cumulative receivables listing covers customers, so suppliers skip it.
        if (customer) {
            const auto cumulative = cumulativePacks.find(name);
            v.same(QStringLiteral("packaging.listing_cumulative"), what + QStringLiteral(" crates"),
                   QStringLiteral("packaging balance"), Money(packs), QStringLiteral("cumulative receivables"),
                   cumulative == cumulativePacks.end() || cumulative->second.empty()
                       ? Money()
                       : printedMoney(cumulative->second.front()));
            // The amount due is compared when the listing prints a cell for the customer; one left
            // out is not reported here. The balance is asked again for the last moment of the
            // closing day, 23:59:59.990, and rounded to the two decimals it is compared at.
            const auto due = cumulativeDue.find(name);
            if (due != cumulativeDue.end() && !due->second.empty())
                v.same(QStringLiteral("party.listing_cumulative"), what, QStringLiteral("balance service"),
                       figures.PartyBalanceAt(p.side, p.id, end, QTime(23, 59, 59, 990)).roundDecimals(2),
                       QStringLiteral("cumulative receivables' amount due"), printedMoney(due->second.front()));
        }
        v.same(QStringLiteral("packaging.next_opening"), what + QStringLiteral(" crates"),
               QStringLiteral("packaging balance"), Money(packs), QStringLiteral("next year's SLD_EMB"),
               at(nextPacks, QStringLiteral("%1/%2/%3").arg(customer ? "C" : "F").arg(p.id).arg(shop.packaging)));
    }
    // The crates added up over the parties must equal the single row per type. This has to come
    // after the loop, once both sums are complete.
    v.same(QStringLiteral("packaging.listing_per_type"), QStringLiteral("customers' crates"),
           QStringLiteral("sum of the balances"), customerCrates, QStringLiteral("situation per type"),
           perType(QStringLiteral("C")));
    v.same(QStringLiteral("packaging.listing_per_type"), QStringLiteral("suppliers' crates"),
           QStringLiteral("sum of the balances"), supplierCrates, QStringLiteral("situation per type"),
           perType(QStringLiteral("F")));
}

// Prints each FENT document on the A4 layouts, on the road invoice and in the Excel export, and a
// counter sale also on both roll tickets. The printed amounts are held against the stored header,
// which is read once per document.
void CheckPapers(Verdict& v, fb::Connection& c, const Shop& shop) {
    // The A4 layouts a sales document prints on, whatever its prices.
    static const char* const kLayouts[] = {"TfrmRptFact",        "TfrmRptFact_Ref",      "TfrmRptFact_CB",
                                           "TfrmRptFact_Quorel", "TfrmRptFact_Brunavel", "TfrmRptBL"};
    const auto lastText = namedText;
    auto sumOf = [](const report::ReportPages& pages, const char* name) {
        Money s;
        for (const report::Page& p : pages.pages)
            for (const report::Item* i : p.allNamed(QLatin1String(name))) s += printedMoney(i->text);
        return s;
    };
    for (const ShopDoc& d : shop.docs) {
        if (d.table != QLatin1String("FENT")) continue;
        // NULL columns count as zero in these amounts.
        Money ht, tva, remise, tmb, th, headerDiscount;
        QString discountKind;
        {
            fb::Query q(c,
                        QStringLiteral("SELECT MTHT, MTTVA, MTREMISE, MTTMB, MT_TH, REMISE, TYPE_REM FROM FENT "
                                       "WHERE ID_FACT=:ID"));
            q.ParamByName(QStringLiteral("ID")).AsInteger(d.id);
            q.Open();
            auto m = [&](int i) { return q.FieldByIndex(i).IsNull() ? Money() : q.FieldByIndex(i).AsDecimal(); };
            // The indexes follow the SELECT above. MTREMISE (2) is the discount as an amount and
            // enters the totals; REMISE (5) is the discount as entered, a rate or an amount
            // according to TYPE_REM, and serves to tell whether there is one.
            ht = m(0), tva = m(1), remise = m(2), tmb = m(3), th = m(4), headerDiscount = m(5);
            discountKind = q.FieldByIndex(6).AsString();
            q.Close();
            c.Commit();
        }
        // What the document asks for: 1000 before tax, 190 VAT and a stamp of 10 less a discount
        // of 100 give 1100 to pay, and a net of 900.
        const Money toPay = ht + tva + th + tmb - remise;
        const Money net = ht - remise;
        const QString doc =
            QStringLiteral("FENT %1%2").arg(d.number, d.counter ? QStringLiteral(" (counter)") : QString());
        for (const char* name : kLayouts) {
            // An unknown layout name gives no layout. It is recorded as missing and the remaining
            // layouts still run.
            std::unique_ptr<TRptLayout> l = CreateLayout(QString::fromLatin1(name));
            if (!l) {
                v.missing(QStringLiteral("paper.to_pay"), doc, QString::fromLatin1(name));
                continue;
            }
            // The document's id has to be set on the concrete type, hence the casts. The note
            // layouts must also be told to print their totals, and TfrmRptBL is pointed at FENT
            // and FDET because the document is an invoice here, not a delivery note.
            if (auto* f = dynamic_cast<TfrmRptFact*>(l.get())) {
                f->IdFact = d.id;
            } else if (auto* n = dynamic_cast<TDocNoteLayout*>(l.get())) {
                n->IdFact = d.id;
                n->PrintTotals = true;
                if (QLatin1String(name) == QLatin1String("TfrmRptBL")) {
                    n->HeaderTable = QStringLiteral("FENT");
                    n->DetailTable = QStringLiteral("FDET");
                }
            }
            const report::ReportPages pages = l->Pages();
            const QString what = doc + QStringLiteral(" on ") + QString::fromLatin1(name);
            // A credit note's paper names its total "Total de l'avoir" and
            // prints what the customer receives, without the sign its rows
            // are stored with: the amount is the header's, unsigned.
            const bool creditTotal = lastText(pages, "lAPayer").startsWith(QStringLiteral("Total de l'avoir"));
            // A credit note stored as -1190 is held against a printed 1190 when the paper says
            // "Total de l'avoir". With the ordinary caption the sign must be printed as stored.
            v.same(QStringLiteral("paper.to_pay"), what,
                   creditTotal ? QStringLiteral("header's total to pay, unsigned")
                               : QStringLiteral("header's total to pay"),
                   creditTotal ? toPay.abs() : toPay, QStringLiteral("printed vAPayer"),
                   printedMoney(lastText(pages, "vAPayer")));
            // The lines add up to the net amount (tax-inclusive for a counter
            // sale); a document discount is not spread over the lines.
            // The VAT breakdown, where the layout prints one, gives the
            // document's VAT.
            if (!lastText(pages, "vVat1_2").isEmpty()) {
                // The breakdown has up to five rates, and the second index 2 is the VAT amount.
                // Rates that are not printed come back as an empty text and add nothing.
                Money vat;
                for (int r = 1; r <= 5; ++r)
                    vat += printedMoney(lastText(pages, QStringLiteral("vVat%1_2").arg(r).toLatin1().constData()));
                v.same(QStringLiteral("paper.vat"), what, QStringLiteral("header's T.V.A"), tva,
                       QStringLiteral("VAT breakdown's amounts"), vat);
            }
            // With a net of 1000 and 190 VAT, a counter sale's lines must add up to 1190 and an
            // invoice's to 1000. An invoice with a document discount is skipped, a counter sale is
            // held with or without one.
            if (d.counter || headerDiscount.isZero())
                v.same(QStringLiteral("paper.lines"), what,
                       d.counter ? QStringLiteral("header's TTC") : QStringLiteral("header's net HT"),
                       d.counter ? net + tva : net, QStringLiteral("printed lines"), sumOf(pages, "dbTotal"));
        }
        // The road invoice made from the document, before anything is changed
        // in it: it prints every line at the one rate its window proposes, so
        // its pre-tax amount is what it must carry over.
        {
            TfrmFact_Extra road;
            road.IdFact = d.id;
            // Prepare has to succeed before the totals are computed and the paper is printed from
            // FENT_XT and FDET_XT. If it fails, one missing entry stands for all the road invoice
            // checks of this document.
            if (road.Prepare()) {
                road.ComputeTotals();
                v.same(QStringLiteral("paper.road_pre_tax"), doc + QStringLiteral(" on the road invoice"),
                       QStringLiteral("header's net HT"), net, QStringLiteral("road invoice's net HT"),
                       road.Totals.netHT());
                // Its paper, as "Imprimer" prints it: the lines add up to the
                // printed net H.T (a document discount is not spread over the
                // lines), and the VAT breakdown to the printed H.T and T.V.A.
                TfrmRptFact paper;
                paper.IdFact = d.id;
                paper.HeaderTable = QStringLiteral("FENT_XT");
                paper.DetailTable = QStringLiteral("FDET_XT");
                const report::ReportPages pages = paper.Pages();
                const QString what = doc + QStringLiteral(" on the road invoice's paper");
                const QString printedNet = lastText(pages, "vNet");
                // The net row is preferred; a paper that prints no vNet is held by its vHT
                // instead.
                const Money netHT = printedMoney(printedNet.isEmpty() ? lastText(pages, "vHT") : printedNet);
                if (d.counter || headerDiscount.isZero())
                    v.same(QStringLiteral("paper.road_lines"), what, QStringLiteral("printed H.T"), netHT,
                           QStringLiteral("printed lines"), sumOf(pages, "dbTotal"));
                // In the names vVat1_0 to vVat5_2 the first number is the rate's row and the
                // second the column: 0 for the base, 2 for the VAT amount. The temporary byte
                // array behind constData() lives until the end of the statement, which is long
                // enough for the lookup.
                Money bases, vat;
                for (int r = 1; r <= 5; ++r) {
                    bases += printedMoney(lastText(pages, QStringLiteral("vVat%1_0").arg(r).toLatin1().constData()));
                    vat += printedMoney(lastText(pages, QStringLiteral("vVat%1_2").arg(r).toLatin1().constData()));
                }
                // a discount given as an amount comes off the total, the VAT
                // bases left whole
                // (by the document's own type, with the document's sign)
                const bool amount = DiscountIsAmount(discountKind);
                // With a net of 900 after a discount of 100 given as an amount, the bases must add
                // up to 1000. For a credit note the discount takes the minus sign, so -900 goes
                // with bases of -1000. A discount given as a rate is already in the bases, and the
                // printed net is compared as it stands.
                v.same(QStringLiteral("paper.road_vat"), what,
                       amount ? QStringLiteral("printed H.T + the discount's amount") : QStringLiteral("printed H.T"),
                       amount ? netHT + SignedAmountDiscount(headerDiscount, ht < Money() ? -1 : 1) : netHT,
                       QStringLiteral("VAT breakdown's bases"), bases);
                v.same(QStringLiteral("paper.road_vat"), what, QStringLiteral("printed T.V.A"),
                       printedMoney(lastText(pages, "vTVA")), QStringLiteral("VAT breakdown's amounts"), vat);
            } else {
                v.missing(QStringLiteral("paper.road_pre_tax"), doc, QStringLiteral("the road invoice"));
            }
            c.Commit();
        }
        // The editor's Excel export of the document.
        {
            // The export is written into this temporary folder, which is deleted at the end of the
            // block, so the sheet must be read inside it. The document and the folder are given to
            // the editor before it is shown.
            QTemporaryDir dir;
            TFrmFact editor;
            editor.IdFact = d.id;
            editor.Avoir = d.avoir;
            editor.ExportFolder = dir.path();
            editor.show();
            const QString file = editor.mnPrintExcelClick(false);
            const SheetRead sheet = ReadSheet(file);
            // The amount beside "TOTAL A PAYER" (column G; the amount in I).
            QString total;
            // The amount stands in the same row, two columns further: the caption in G42 sends the
            // lookup to I42, mid(1) dropping the one-letter column. If the caption is not found
            // the total stays empty.
            for (const auto& [ref, text] : sheet.cells)
                if (ref.startsWith(QLatin1Char('G')) && text.trimmed() == QLatin1String("TOTAL A PAYER :"))
                    total = sheet.at(QLatin1Char('I') + ref.mid(1));
            v.same(QStringLiteral("paper.to_pay"), doc + QStringLiteral(" in the Excel export"),
                   QStringLiteral("header's total to pay"), toPay, QStringLiteral("sheet's TOTAL A PAYER"),
                   printedMoney(total));
            c.Commit();
        }
        // The roll tickets below are for counter sales; other invoices end here.
        if (!d.counter) continue;
        // The counter's roll tickets.
        TfrmRptTicket t80;
        t80.SetField(QStringLiteral("IdFact"), QString::number(d.id));
        // The ticket is asked whether it finds the document before its pages are made, so an
        // unknown one is reported as missing and not as a wrong amount.
        if (t80.DocumentExists())
            v.same(QStringLiteral("paper.to_pay"), doc + QStringLiteral(" on TfrmRptTicket"),
                   QStringLiteral("header's total to pay"), toPay, QStringLiteral("printed vAPayer"),
                   printedMoney(lastText(t80.Pages(), "vAPayer")));
        else
            v.missing(QStringLiteral("paper.to_pay"), doc, QStringLiteral("TfrmRptTicket"));
        TfrmRptTicket_58 t58;
        t58.IdFact = d.id;
        // This ticket prints the amount inside the caption itself, so the text after the first
        // colon is taken: "A payer : 1250,00" gives "1250,00".
        const QString aPayer = lastText(t58.Pages(), "lAPayer");
        v.same(QStringLiteral("paper.to_pay"), doc + QStringLiteral(" on TfrmRptTicket_58"),
               QStringLiteral("header's total to pay"), toPay, QStringLiteral("printed A payer"),
               printedMoney(aPayer.section(QLatin1Char(':'), 1)));
        c.Commit();
    }
}

// Holds till 0 at the year's end against the till situation and the next year's opening, and the
// cheque statement against itself from two starting days.
void CheckTill(Verdict& v, fb::Connection& c, fb::Connection& next, const Shop& shop) {
    Figures figures(c, shop.year);
    const Money balance = figures.TillBalanceAt(0, QDate(shop.year, 12, 31), QTime());
    // The till situation of the year: every cash movement from the opening.
    TfrmRptSit_Caisse situation(&c);
    situation.DateD = QDate(shop.year, 1, 1);
    situation.DateF = QDate(shop.year, 12, 31);
    situation.Unattended = true;
    const auto pages = RunListingHeadless(situation);
    c.Commit();
    if (pages) {
        // FinalBalance() is read from the report object after its run, so the listing has to be
        // run first. The two amount columns are then checked on the printed pages.
        v.same(QStringLiteral("till.situation_closing"), QStringLiteral("till 0"),
               QStringLiteral("till situation's closing"), situation.FinalBalance(),
               QStringLiteral("TillBalanceAt(31/12)"), balance);
        TotalIsSumOfRows(v, *pages, QStringLiteral("till situation"), QStringLiteral("MT_D"));
        TotalIsSumOfRows(v, *pages, QStringLiteral("till situation"), QStringLiteral("MT_R"));
    } else {
        v.missing(QStringLiteral("till.situation_closing"), QStringLiteral("till 0"), QStringLiteral("till situation"));
    }
    // The cheque statement closes on the same balance whatever day it starts:
    // a later start opens with the cheques dated before it.
    std::optional<Money> wholeYear;
    // The first start day that gives a statement sets the reference, and a later one is compared
    // with it. With both runs made, the statement from 1 July must close where the one from 1
    // January did.
    for (const QDate& from : {QDate(shop.year, 1, 1), QDate(shop.year, 7, 1)}) {
        const QString what = QStringLiteral("cheques from ") + from.toString(QStringLiteral("dd/MM/yyyy"));
        TfrmRptEtat_Vrs_Chq cheques(&c);
        cheques.DateD = from;
        cheques.DateF = QDate(shop.year, 12, 31);
        cheques.Unattended = true;
        const auto chequePages = RunListingHeadless(cheques);
        c.Commit();
        if (!chequePages) {
            v.missing(QStringLiteral("cheques.closing"), what, QStringLiteral("cheque statement"));
            continue;
        }
        TotalIsSumOfRows(v, *chequePages, QStringLiteral("cheque statement ") + what, QStringLiteral("MT_D"));
        TotalIsSumOfRows(v, *chequePages, QStringLiteral("cheque statement ") + what, QStringLiteral("MT_R"));
        if (!wholeYear)
            wholeYear = cheques.FinalBalance();
        else
            v.same(QStringLiteral("cheques.closing"), what, QStringLiteral("statement of the whole year"), *wholeYear,
                   QStringLiteral("statement from its day"), cheques.FinalBalance());
    }
    const auto nextTill = amounts(next, QStringLiteral("SELECT ID_CAISSE, MT_SOLDE FROM SOLDE_CAISSE"), 1);
    // The opening of the till is expected at two decimals, as for the parties' balances.
    v.same(QStringLiteral("till.next_opening"), QStringLiteral("till 0"), QStringLiteral("TillBalanceAt(31/12)"),
           balance.roundDecimals(2), QStringLiteral("next year's SOLDE_CAISSE"), at(nextTill, QStringLiteral("0")));
}

} // namespace shops

namespace shops {

namespace {

// The papers an invoice editor's print pop-up prints for one document, each
// entry triggered as the user clicks it (every question answered yes, every
// dialog accepted as it opens).
struct MenuPaper {
    // The entry is the menu action's object name and the layout the class name of the paper
    // printed. Both go into the subject of a check, and HoldPaper also uses the layout's name to
    // recognise a till voucher.
    QString entry, layout;
    report::ReportPages pages;
};

// Lists the entries to leave out by exact object name. An entry added to a menu is therefore
// triggered and its paper held, unless its name is put here.
bool NotAPaperOfAmounts(const QString& entry) {
    static const QStringList skipped{QStringLiteral("mnPrintExcel"),       QStringLiteral("mnPrintFactRoute"),
                                     QStringLiteral("mnPrintBon_Charge"),  QStringLiteral("mnPrintBon_Charge_Tkt"),
                                     QStringLiteral("mnSitEmb"),           QStringLiteral("mnPrintList_Serie"),
                                     QStringLiteral("mnPrintPrempQuorel1")};
    return skipped.contains(entry);
}

// Every entry of `menu` that prints a paper of amounts, triggered as the user
// clicks it: the papers it printed, by entry. The shop's readers then close
// every other window unanswered, as before.
std::vector<MenuPaper> TriggerPrintMenu(QMenu* menu) {
    std::vector<MenuPaper> out;
    QString layout;
    std::optional<report::ReportPages> pages;
    // Takes the place of the usual handling of a layout: the class name and the pages are kept and
    // nothing is shown. The lambda writes into the two locals above, so it must not outlive this
    // call.
    SetLayoutRunner([&](TRptLayout& l, QWidget*) {
        layout = QString::fromLatin1(l.metaObject()->className());
        pages = l.Pages();
    });
    // Removes the runner on every way out, an exception included. It is declared after the
    // captured locals and so destroyed before them.
    struct Restore {
        ~Restore() { SetLayoutRunner(nullptr); }
    } restore;
    for (QAction* a : menu->actions()) {
        // Separators and actions without an object name are passed over, since an entry is
        // identified by that name.
        if (a->isSeparator() || a->objectName().isEmpty() || NotAPaperOfAmounts(a->objectName())) continue;
        // Cleared before each click, so that an entry that prints nothing is not given the paper
        // of the one before it. It also drops the pages moved out in the previous round.
        pages.reset();
        {
            // The scripted answers last for this one click: message boxes get yes and dialogs are
            // accepted, and the block takes both away before the next entry.
            MsgBoxScript box({}, mrYes);
            SetModalResponder([](QDialog*) { return int(QDialog::Accepted); });
            a->trigger();
            SetModalResponder(nullptr);
        }
        // An entry that ran several layouts keeps the last one. An entry that ran none adds
        // nothing, and no missing paper is recorded for it.
        if (pages) out.push_back({a->objectName(), layout, std::move(*pages)});
    }
    SetModalResponder([](QDialog*) { return int(QDialog::Rejected); });
    DM()->NARDEX.Commit();
    return out;
}

std::vector<MenuPaper> MenuPapers(const ShopDoc& d) {
    TFrmFact editor;
    OpenInEditor(editor, d);
    // The menu belongs to the editor, so it is triggered while the editor is still in scope. An
    // editor without a print menu gives no papers.
    if (!editor.PopMenuPrint) return {};
    return TriggerPrintMenu(editor.PopMenuPrint);
}

// The papers of another editor's print menu for one of its documents, each
// entry triggered as the user clicks it.
template <class Editor>
std::vector<MenuPaper> EditorMenuPapers(const ShopDoc& d, QMenu* Editor::*menu) {
    Editor editor;
    editor.IdFact = d.id;
    // The editors do not all have an Avoir member, so the sign is passed on where the type has
    // one. The requires test is settled at compile time, which lets one template serve them all.
    if constexpr (requires { editor.Avoir; }) editor.Avoir = d.avoir;
    {
        // Opening the editor may already ask questions. These scripts answer them and end with the
        // block, before TriggerPrintMenu sets up its own answers.
        MsgBoxScript box({}, mrYes);
        ModalScript modal;
        editor.show();
    }
    QMenu* m = editor.*menu;
    if (!m) return {};
    return TriggerPrintMenu(m);
}

// The papers of the print menu of the editor of `d` (not an invoice).
std::vector<MenuPaper> OtherMenuPapers(const ShopDoc& d) {
    // Each table has its own editor class and its own menu member. A table not listed here gives
    // no papers; the caller has already passed over FENT and FENT_CS.
    if (d.table == QLatin1String("FENT_H")) return EditorMenuPapers<TFrmHA>(d, &TFrmHA::PopupPrint);
    if (d.table == QLatin1String("FENT_L")) return EditorMenuPapers<TFrmBL>(d, &TFrmBL::PopupPrint);
    if (d.table == QLatin1String("FENT_P")) return EditorMenuPapers<TFrmFactProf>(d, &TFrmFactProf::PrintMenu);
    if (d.table == QLatin1String("FENT_AF")) return EditorMenuPapers<TfrmFact_Avoir_F>(d, &TfrmFact_Avoir_F::PrintMenu);
    if (d.table == QLatin1String("FENT_AF_FR"))
        return EditorMenuPapers<TfrmFact_Avoir_F_FR>(d, &TfrmFact_Avoir_F_FR::PrintMenu);
    return {};
}

// Writes each text with its item name and its position cut to whole numbers, in reading order.
// This shows which names and captions a check can look for.
void DumpPages(const QString& title, const report::ReportPages& pages) {
    std::cout << "---- " << title.toStdString() << " (" << pages.count() << " pages)" << std::endl;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.textsInReadingOrder())
            std::cout << "   [" << i->name.toStdString() << "] " << int(i->rect.left()) << "," << int(i->rect.top())
                      << " " << i->text.toStdString() << std::endl;
}

// A listing of the catalogue for the whole year, as its print button makes it.
std::optional<report::ReportPages> CatalogueListing(int number, const QString& code, int year,
                                                    const std::function<void(CatalogueCriteria&)>& more = {}) {
    // Fills the criteria as the catalogue's window would for 1 January to 31 December: the dates
    // both as text and as values, and the three periods set to the same range.
    CatalogueCriteria c;
    c.reportNo = number;
    c.reportCode = code;
    c.exerciseYear = year;
    const QDate from(year, 1, 1), to(year, 12, 31);
    c.dateDebText = FormatDate(from);
    c.dateFinText = FormatDate(to);
    c.dateDebEnabled = true;
    c.periodA = c.periodB = c.periodC = {from, to};
    c.endDate = to;
    c.periodText = QStringLiteral("Du %1 au %2").arg(c.dateDebText, c.dateFinText);
    c.paymentType = 2;
    // Called after the defaults are set, so a caller can override what it needs before the report
    // is prepared.
    if (more) more(c);
    DispatchOutcome o = PrepareCatalogueReport(c);
    // Nothing is returned when the dispatch is not ready or made no listing, and the run after it
    // may come back empty too. Callers have one kind of failure to handle.
    if (o.kind != DispatchOutcome::Ready || !o.listing) return std::nullopt;
    o.listing->Unattended = true;
    auto pages = RunListingHeadless(*o.listing);
    DM()->NARDEX.Commit();
    return pages;
}

// A printed amount by its caption: the first text whose caption (before
// its colon, without accents' case) is one of `captions`, and the amount on
// the same line to its right (or after the colon of the caption's own text).
struct Printed {
    bool found = false; // the caption is printed
    bool blank = false; // ... with no amount beside it
    // Zero both when the caption is absent and when it stands alone, so found and blank have to be
    // tested before this is taken as a printed amount.
    Money amount;
    // Counted from 0 at the front of the paper, and -1 while nothing is found; above() compares it
    // before the height.
    int page = -1; // where the caption stands
    double top = 0;
    // printed above `other` on the paper
    bool above(const Printed& other) const { return page < other.page || (page == other.page && top < other.top); }
};
QString captionKey(const QString& text) { return paperrows::CaptionKey(text); }
bool readsAsMoney(const QString& text) { return paperrows::ReadsAsMoney(text); }
Printed printedByCaption(const report::ReportPages& pages, const QStringList& captions) {
    Printed out;
    // The last page is searched first, so a caption repeated on each page is read where the paper
    // ends. On one page the first matching item in the page's order wins.
    for (auto page = pages.pages.rbegin(); page != pages.pages.rend(); ++page) {
        for (const report::Item& cap : page->items) {
            // an amount's caption ends with a colon (a column's title has none)
            if (cap.kind != report::ItemKind::Text || !cap.text.contains(QLatin1Char(':')) ||
                !captions.contains(captionKey(cap.text)))
                continue;
            out.found = true;
            // Turns the reverse iterator into an index from the front: on a paper of three pages
            // the last page is 3 steps from rend(), which gives 2.
            out.page = int(std::distance(page, pages.pages.rend())) - 1;
            out.top = cap.rect.top();
            const QString after = cap.text.section(QLatin1Char(':'), 1).trimmed();
            if (readsAsMoney(after)) {
                out.amount = printedMoney(after);
                return out;
            }
            // Otherwise the nearest amount to the right is taken: of two amounts on the caption's
            // line starting at 80 and 120, the one at 80. The centres may differ by less than 6,
            // which allows for a caption and an amount of different heights.
            const report::Item* best = nullptr;
            for (const report::Item& val : page->items)
                if (val.kind == report::ItemKind::Text && &val != &cap && readsAsMoney(val.text) &&
                    qAbs(val.rect.center().y() - cap.rect.center().y()) < 6 && val.rect.left() > cap.rect.left() &&
                    (!best || val.rect.left() < best->rect.left()))
                    best = &val;
            if (best) {
                out.amount = printedMoney(best->text);
                return out;
            }
            // A caption without an amount ends the search as blank. Earlier pages are not tried,
            // so a blank total on the last page is seen as such.
            out.blank = true;
            return out;
        }
    }
    return out;
}

} // namespace

// Prints papers and listings to the console and gives no verdict. It takes the print menu of the
// first FENT document and a fixed set of catalogue reports, to show the item names and captions
// the checks depend on.
void ProbePapers(fb::Connection& c, const Shop& shop) {
    for (const ShopDoc& d : shop.docs) {
        if (d.table != QLatin1String("FENT")) continue;
        for (const MenuPaper& p : MenuPapers(d))
            DumpPages(d.number + QLatin1Char(' ') + p.entry + QLatin1Char(' ') + p.layout, p.pages);
        break;
    }
    // Report number and code go together: 30 and 31 share one code and are told apart by the
    // number.
    static const std::pair<int, const char*> kListings[] = {{18, "RPT_LIST_HA_DET"},  {47, "RPT_BEN_FAM"},
                                                            {50, "RPT_V_ART_DET"},    {10, "RPT_BEN_ART"},
                                                            {19, "RPT_BEN"},          {32, "RPT_BEN_DET"},
                                                            {48, "RPT_BEN_CLT"},      {65, "RPT_BEN_MOIS"},
                                                            {25, "RPT_VENTE_FAM"},    {59, "RPT_VENTE_FAM_CLT"},
                                                            {68, "RPT_VT_FAM_CLT_D"}, {30, "RPT_LIST_VRS"},
                                                            {31, "RPT_LIST_VRS"},     {70, ""},
                                                            {17, "RPT_SOLDE_FOUR"},   {28, "RPT_RECAP_FOUR"},
                                                            {41, "RPT_ETAT_PMT"}};
    for (const auto& [n, code] : kListings) {
        const auto pages = CatalogueListing(n, QString::fromLatin1(code), shop.year);
        if (pages)
            DumpPages(QStringLiteral("report %1").arg(n), *pages);
        else
            std::cout << "---- report " << n << " gave nothing" << std::endl;
    }
    c.Commit();
}

} // namespace shops

namespace shops {

namespace {

// What a paper is held against, whatever the document's table. ReadOtherHeader leaves the date,
// time and party at their defaults, and HoldPaper then skips the balance checks, which need a
// party above 0 and a valid date.
struct Header {
    // The total is the signed amount stored, negative for a credit note held with a minus sign.
    // The discount is REMISE as entered, and here it matters whether it is zero, not how large it
    // is.
    Money toPay, discount;
    QString number;
    QDate date;
    QTime time;
    qint64 party = 0;
    bool credit = false; // AVOIR -1
    bool taxInclusive = false; // its lines hold tax-inclusive prices (a counter sale)
};

// A purchase's or a financial credit note's header: its total, whether it is
// a credit note.
Header ReadOtherHeader(fb::Connection& c, const QString& table, qint64 id) {
    Header h;
    // the table is one of the shop's own names, never typed
    // a delivery note has no discount, stamp nor sign of its own
    const bool note = table == QLatin1String("FENT_L");
    // Both forms return the same four columns, so one piece of code reads them: for a delivery
    // note the constants 1 and 0 stand for the sign and the discount. The id is a parameter, while
    // the table name has to be part of the text.
    fb::Query q(c,
                (note ? QStringLiteral("SELECT COALESCE(MTHT, 0) + COALESCE(MTTVA, 0) + COALESCE(MT_TH, 0), NOFACT, "
                                       "1, 0 FROM ")
                      : QStringLiteral("SELECT COALESCE(MTHT, 0) + COALESCE(MTTVA, 0) + COALESCE(MT_TH, 0) + "
                                       "COALESCE(MTTMB, 0) - COALESCE(MTREMISE, 0), NOFACT, COALESCE(AVOIR, 0), "
                                       "COALESCE(REMISE, 0) FROM ")) +
                    table + QStringLiteral(" WHERE ID_FACT = :ID"));
    q.ParamByName(QStringLiteral("ID")).AsInteger(id);
    q.Open();
    // An id that is not found leaves the header at its defaults, with a total of zero and no
    // number.
    if (!q.Eof()) {
        h.toPay = q.FieldByIndex(0).AsDecimal();
        h.number = q.FieldByIndex(1).AsString().trimmed();
        // The prefix covers both FENT_AF and FENT_AF_FR, whose documents count as credit notes
        // whatever their AVOIR column says. In the other tables AVOIR -1 marks one.
        h.credit = table.startsWith(QLatin1String("FENT_AF")) || q.FieldByIndex(2).AsInteger() == -1;
        h.discount = q.FieldByIndex(3).AsDecimal();
    }
    q.Close();
    c.Commit();
    return h;
}

// Reads an invoice's header with what the balance checks need on top of the totals: the date, the
// time and the customer.
Header ReadHeader(fb::Connection& c, qint64 id) {
    Header h;
    fb::Query q(c,
                QStringLiteral("SELECT MTHT + MTTVA + COALESCE(MT_TH, 0) + COALESCE(MTTMB, 0) - "
                               "COALESCE(MTREMISE, 0), COALESCE(REMISE, 0), NOFACT, DFACT, HFACT, ID_CLIENT, AVOIR, "
                               "COALESCE(PRIX_TTC, 0) FROM FENT WHERE ID_FACT = :ID"));
    q.ParamByName(QStringLiteral("ID")).AsInteger(id);
    q.Open();
    if (!q.Eof()) {
        h.toPay = q.FieldByIndex(0).AsDecimal();
        h.discount = q.FieldByIndex(1).AsDecimal();
        h.number = q.FieldByIndex(2).AsString().trimmed();
        h.date = q.FieldByIndex(3).AsDate();
        // A missing time is passed on as a null QTime, and a missing customer as 0, which turns
        // the balance checks off.
        h.time = q.FieldByIndex(4).IsNull() ? QTime() : q.FieldByIndex(4).AsTime();
        h.party = q.FieldByIndex(5).IsNull() ? 0 : q.FieldByIndex(5).AsInteger();
        h.credit = q.FieldByIndex(6).AsInteger() == -1;
        h.taxInclusive = q.FieldByIndex(7).AsInteger() == 1;
    }
    q.Close();
    c.Commit();
    return h;
}

// Returns the first column of the first row, and zero when there is no row or the value is NULL.
// SUM over no rows gives NULL, so an absent payment reads as zero; callers also use it for a COUNT
// or a single column.
Money Sum(fb::Connection& c, const QString& sql, const std::vector<std::pair<QString, QVariant>>& params = {}) {
    fb::Query q(c, sql);
    for (const auto& [name, value] : params) q.ParamByName(name).AsVariant(value);
    q.Open();
    const Money m = q.Eof() || q.FieldByIndex(0).IsNull() ? Money() : q.FieldByIndex(0).AsDecimal();
    q.Close();
    c.Commit();
    return m;
}

// Adds up the line totals, whose item is named in either of two spellings depending on the layout.
// Texts that do not read as an amount are passed over, and `any` tells a paper without lines from
// one whose lines add up to zero.
Money Lines(const report::ReportPages& pages, bool& any) {
    Money sum;
    any = false;
    for (const report::Page& p : pages.pages)
        for (const report::Item& i : p.items)
            if ((i.name == QLatin1String("dbTotal") || i.name == QLatin1String("dbTOTAL")) && readsAsMoney(i.text)) {
                sum += printedMoney(i.text);
                any = true;
            }
    return sum;
}

// Each paper's rows add up to what it prints under them: the lines to the
// first total row (what they add up to), that row with the discount, VAT,
// oil tax and stamp rows printed under it to each sub-total and to the last
// amount (a credit note's "Total de l'avoir" being what the rows give, with
// its sign turned). A credit note speaks of itself one way: no "DOIT", no
// amount to pay below zero, its own caption and amount.
void RowsLeadToTotal(Verdict& v, const QString& what, const report::ReportPages& pages, const Header& h, bool voucher) {
    // a counter sale's lines print tax-inclusive amounts over the pre-tax
    // rows of the A4 invoices: those papers are held from their first total on
    const std::vector<paperrows::Row> rows = paperrows::AmountRows(pages);
    const bool preTaxRows = std::any_of(rows.begin(), rows.end(), [](const paperrows::Row& r) {
        return r.caption == QLatin1String("total h.t") || r.caption == QLatin1String("total hors taxes");
    });
    // Each step brings its own wording, the amount expected and the amount printed, so a paper
    // gives as many comparisons as it has total rows to lead to.
    for (const paperrows::Step& s : paperrows::RowSteps(pages, voucher, !(h.taxInclusive && preTaxRows)))
        v.same(QStringLiteral("paper.rows_lead_to_total"), what + QStringLiteral(": \"") + s.caption + QLatin1Char('"'),
               s.from, s.expected, QStringLiteral("printed ") + s.caption, s.printed);
    if (!h.credit) return;
    const paperrows::CreditWords w = paperrows::CreditWordsOf(pages);
    // The number of times "DOIT" is printed is passed as an amount and must be zero.
    v.same(QStringLiteral("paper.credit_note_one_way"), what + QStringLiteral(": DOIT"), QStringLiteral("none"),
           Money(), QStringLiteral("DOIT printed"), Money(w.doit));
    // An amount to pay is held when it is printed and negative. A credit note without such a row
    // has nothing to answer for here.
    if (w.toPayFound && w.toPay < Money())
        v.same(QStringLiteral("paper.credit_note_one_way"), what + QStringLiteral(": amount to pay"),
               QStringLiteral("never below zero"), Money(), QStringLiteral("printed amount to pay"), w.toPay);
    // A voucher that prints no "Total de l'avoir" is let through. Another paper without it is
    // compared as zero, so a credit note of -500 shows a difference of 500.
    if (!voucher || w.givenFound)
        v.same(QStringLiteral("paper.credit_note_one_way"), what + QStringLiteral(": Total de l'avoir"),
               QStringLiteral("what the note gives"), h.toPay.abs(),
               w.givenFound ? QStringLiteral("printed Total de l'avoir") : QStringLiteral("no Total de l'avoir"),
               w.givenFound ? w.given : Money());
}

// One paper against its document: the amount to pay, the amount rows, the
// balance rows.
void HoldPaper(Verdict& v, fb::Connection& c, const QString& what, const QString& layout,
               const report::ReportPages& pages, const Header& h) {
    // A till voucher prints the document's total as "Total Net" / "Total"
    // and, under "A Payer", the customer's balance after it.
    const bool voucher =
        layout.startsWith(QLatin1String("TfrmRptFact2")) || layout.startsWith(QLatin1String("TfrmRptFact_Consigne"));
    // The captions are written as captionKey returns them, in lower case and without the colon.
    const QStringList payCaptions = voucher
        ? QStringList{QStringLiteral("total net"), QStringLiteral("total")}
        : QStringList{QStringLiteral("total a payer"), QStringLiteral("a payer"), QStringLiteral("montant total ttc"),
                      QStringLiteral("net a payer")};
    RowsLeadToTotal(v, what, pages, h, voucher);
    const Printed pay = printedByCaption(pages, payCaptions);
    // Credit notes are left out here because RowsLeadToTotal has already held their amount without
    // its sign.
    if (pay.found && !h.credit)
        v.same(QStringLiteral("paper.menu_to_pay"), what, QStringLiteral("document's total to pay"), h.toPay,
               pay.blank ? QStringLiteral("printed amount to pay (blank)") : QStringLiteral("printed amount to pay"),
               pay.amount);

    const Printed gross = printedByCaption(pages,
                                           {QStringLiteral("total brut"), QStringLiteral("total h.t"),
                                            QStringLiteral("total hors taxes"), QStringLiteral("total t.t.c brut")});
    const Printed disc = printedByCaption(pages, {QStringLiteral("remise"), QStringLiteral("total remise")});
    const Printed net = printedByCaption(
        pages, {QStringLiteral("total net"), QStringLiteral("h.t net"), QStringLiteral("total t.t.c net")});
    const Printed vat = printedByCaption(pages, {QStringLiteral("t.v.a")});
    const Printed stamp = printedByCaption(pages, {QStringLiteral("timbre"), QStringLiteral("droit de timbre")});
    auto shown = [](const Printed& p) { return p.found && !p.blank; };
    // what tax-inclusive lines lack of the document's VAT, on its row under them
    const Printed rounding = printedByCaption(pages, {QStringLiteral("arrondi t.v.a")});
    const Money roundingAmount = shown(rounding) ? rounding.amount : Money();
    // Brings an amount nearer to zero by the discount, whichever sign the paper prints it with:
    // 1000 and 100 give 900, and -1000 with 100 or -100 gives -900.
    auto less = [](Money a, Money b) { return a < Money() ? a + b.abs() : a - b.abs(); };
    // Tax-inclusive amounts by their captions (a tax-inclusive paper that
    // splits its total into H.T and T.V.A prints them as pre-tax rows).
    const bool inclusive =
        printedByCaption(pages, {QStringLiteral("total t.t.c brut"), QStringLiteral("total t.t.c net")}).found ||
        (voucher && !shown(vat));
    // a VAT or stamp duty row printed between the discount and the net is in the net
    const Money stampAbove = shown(stamp) && shown(net) && stamp.above(net) ? stamp.amount : Money();
    const Money vatAbove = shown(vat) && shown(net) && vat.above(net) ? vat.amount : Money();
    // With a gross of 1000, a discount of 100 and a VAT row of 171 printed above the net, the net
    // must be 1071. With the VAT printed below it, the net must be 900.
    if (shown(gross) && shown(disc) && shown(net))
        v.same(QStringLiteral("paper.rows_add_up"), what + QStringLiteral(": gross less discount"),
               stampAbove.isZero() && vatAbove.isZero() ? QStringLiteral("printed gross - discount")
                                                        : QStringLiteral("printed gross - discount + VAT + stamp"),
               less(gross.amount + roundingAmount, disc.amount) + vatAbove + stampAbove, QStringLiteral("printed net"),
               net.amount);
    // The VAT and stamp already inside the net are taken out again so that they count once: a net
    // of 1071 holding 171 of VAT, with a stamp of 10 under it, gives 1071 + 171 - 171 + 10 = 1081.
    // Vouchers are left out because their caption for the total is also the one read as the net.
    if (shown(pay) && !voucher) {
        const Money stampAmount = shown(stamp) ? stamp.amount : Money();
        // On a paper with tax-inclusive amounts the VAT is already in the net or gross, so adding
        // the printed row would count it twice.
        const Money vatAmount = inclusive || !shown(vat) ? Money() : vat.amount;
        if (shown(net))
            v.same(QStringLiteral("paper.rows_add_up"), what + QStringLiteral(": net + VAT + stamp"),
                   QStringLiteral("printed net + VAT + stamp"),
                   net.amount + vatAmount - vatAbove + stampAmount - stampAbove,
                   QStringLiteral("printed amount to pay"), pay.amount);
        else if (shown(gross))
            v.same(QStringLiteral("paper.rows_add_up"), what + QStringLiteral(": gross - discount + VAT + stamp"),
                   QStringLiteral("printed rows"),
                   less(gross.amount + roundingAmount, shown(disc) ? disc.amount : Money()) + vatAmount + stampAmount,
                   QStringLiteral("printed amount to pay"), pay.amount);
    }
    // The lines add up to the printed totals (a counter sale's lines are
    // tax-inclusive on every paper); a document discount is not spread over
    // the lines.
    bool anyLine = false;
    const Money lines = Lines(pages, anyLine);
    // Skipped when the document has a discount of its own, since its lines then add up to more
    // than the net. It also needs at least one line and a net or gross row to compare with.
    if (anyLine && h.discount.isZero() && (shown(net) || shown(gross))) {
        // the printed net, gross or gross less the line discounts, with or
        // without the VAT and the stamp printed apart
        std::vector<Money> totals;
        if (shown(net)) totals.push_back(net.amount);
        if (shown(gross)) totals.push_back(gross.amount);
        if (shown(gross) && shown(disc)) totals.push_back(less(gross.amount, disc.amount));
        bool either = false;
        // Layouts differ in whether lines and totals include the tax, so each printed total is
        // tried with the VAT added, taken off or left out, and with or without the stamp. Lines of
        // 1190 match a net of 1000 with VAT 190 because 1190 - 190 = 1000.
        for (Money t : totals)
            for (Money vatPart : {Money(), shown(vat) ? vat.amount : Money(), shown(vat) ? -vat.amount : Money()})
                for (Money stampPart : {Money(), shown(stamp) ? stamp.amount : Money()})
                    if (lines + vatPart + stampPart == t) either = true;
        // The verdict takes one pair of amounts, so on a match the expected amount is passed on
        // both sides. Without one, the real sum of the lines is passed and shows in the report.
        v.same(QStringLiteral("paper.rows_add_up"), what + QStringLiteral(": lines"),
               shown(net) ? QStringLiteral("printed net") : QStringLiteral("printed gross"),
               shown(net) ? net.amount : gross.amount, QStringLiteral("printed lines"),
               either ? (shown(net) ? net.amount : gross.amount) : lines);
    }
    // The balance after this document: the balance before it + the document
    // - its own payment; later documents never enter it.
    const Printed before = printedByCaption(pages, {QStringLiteral("ancien solde")});
    const Printed after = printedByCaption(
        pages, voucher ? QStringList{QStringLiteral("a payer")} : QStringList{QStringLiteral("reste a payer")});
    // (a customer's balance: the papers of the invoice editor)
    if ((shown(before) || shown(after)) && h.party > 0 && h.date.isValid()) {
        Figures figures(c, h.date.year());
        // The balance is asked for the document's own date and time, which leaves out what the
        // customer did later in the year.
        const Money balanceBefore = figures.PartyBalanceAt(PartySide::Customer, h.party, h.date, h.time);
        // its own payment row: "F" + its number
        const Money paid =
            Sum(c, QStringLiteral("SELECT SUM(MONTANT) FROM FVCR WHERE ID = :NO AND ID_CLIENT = :P"),
                {{QStringLiteral("NO"), QStringLiteral("F") + h.number}, {QStringLiteral("P"), h.party}});
        // The old balance is held wherever the paper prints it, on vouchers as on invoices.
        if (shown(before))
            v.same(QStringLiteral("paper.balance_after"), what + QStringLiteral(": balance before"),
                   QStringLiteral("balance before the document"), balanceBefore, QStringLiteral("printed old balance"),
                   before.amount);
        // a half-page voucher printed without the balances says what it
        // leaves to pay: the document less what it prints as paid on it
        const bool halfPage = what.contains(QLatin1String("2A5")) || what.contains(QLatin1String("2A6"));
        // False for a half-page voucher whose vSolde is empty. The half-page test looks for "2A5"
        // or "2A6" in the subject, so the subject has to contain the layout's name.
        const bool balances = !voucher || !halfPage || !namedText(pages, "vSolde").isEmpty();
        const Printed versed = printedByCaption(pages, {QStringLiteral("verse")});
        // With 300 owed before, a document of 1190 and a payment of 500, the paper must show 990.
        // A half-page voucher without balances must show 1190 - 500 = 690, the 500 being what it
        // prints as paid and not what the database holds.
        if (shown(after) && balances)
            v.same(QStringLiteral("paper.balance_after"), what, QStringLiteral("balance before + document - payment"),
                   balanceBefore + h.toPay - paid, QStringLiteral("printed balance after"), after.amount);
        else if (shown(after))
            v.same(QStringLiteral("paper.balance_after"), what, QStringLiteral("document - what it prints as paid"),
                   h.toPay - (shown(versed) ? versed.amount : Money()), QStringLiteral("printed amount to pay"),
                   after.amount);
    }
}

} // namespace

// Works in passes: the invoice editor's menu for a few chosen documents, the purchase and credit
// note papers and the till tickets from the command line, the menus of the other editors, and last
// a ticket that does not exist.
void CheckPrintMenus(Verdict& v, fb::Connection& c, const Shop& shop) {
    // A few documents of each shop: the first cash invoice, the first other
    // invoice, the first credit note and the first counter sale; the till
    // vouchers on a slip paper chosen by the seed.
    std::vector<const ShopDoc*> sample;
    bool cash = false, other = false, note = false, counter = false;
    for (const ShopDoc& d : shop.docs) {
        if (d.table != QLatin1String("FENT")) continue;
        // The order of the tests decides the kind: a counter sale counts as one even when it is a
        // credit note, and mode 0 is looked at for the remaining invoices. The reference lets the
        // flag that was chosen be set below.
        bool& taken = d.counter ? counter : d.avoir < 0 ? note : d.mode == 0 ? cash : other;
        if (taken) continue;
        taken = true;
        // Points into shop.docs, which is const here and does not move. The next loop compares
        // these addresses to avoid taking a document twice.
        sample.push_back(&d);
    }
    // and the first invoice with a line discount and a discount of its own
    // (the rows between lines printed after their discount and the total)
    for (const ShopDoc& d : shop.docs) {
        if (d.table != QLatin1String("FENT") || d.counter ||
            std::find(sample.begin(), sample.end(), &d) != sample.end())
            continue;
        // Uses the count as a yes or no: the id selects at most one header, so the result is 1
        // when the header and at least one of its lines have a discount, and 0 otherwise.
        const Money both = Sum(c,
                               QStringLiteral("SELECT COUNT(*) FROM FENT H WHERE H.ID_FACT = :ID AND "
                                              "COALESCE(H.REMISE, 0) <> 0 AND EXISTS (SELECT 1 FROM FDET L WHERE "
                                              "L.ID_FACT = H.ID_FACT AND COALESCE(L.REMISE, 0) <> 0)"),
                               {{QStringLiteral("ID"), d.id}});
        if (both.isZero()) continue;
        sample.push_back(&d);
        break;
    }
    // Both settings belong to the shared working context. They are kept here and put back after
    // the sample, so that the later passes print with the shop's own.
    const int slipPaper = WC().SlipPaper, ticketType = WC().TicketType;
    static const int kPapers[] = {PaperA5, PaperA4, PaperA6, PaperTicket};
    // The seed sets where the rotation starts and each document moves it on by one. A seed of 5
    // gives the first document PaperA4 with ticket type 1 and the second PaperA6 with type 0.
    int k = int(shop.seed);
    for (const ShopDoc* d : sample) {
        // Set before MenuPapers opens the editor and triggers its menu, so that the papers are
        // made with these settings.
        WC().SlipPaper = kPapers[k % 4];
        WC().TicketType = k % 2;
        ++k;
        const Header h = ReadHeader(c, d->id);
        const QString doc =
            QStringLiteral("FENT %1%2").arg(d->number, d->counter ? QStringLiteral(" (counter)") : QString());
        for (const MenuPaper& p : MenuPapers(*d))
            HoldPaper(v, c, QStringLiteral("%1 on %2 (%3)").arg(doc, p.entry, p.layout), p.layout, p.pages, h);
    }
    WC().SlipPaper = slipPaper;
    WC().TicketType = ticketType;
    // The papers of the purchase editor's print menu for its first purchase
    // and its first credit note, and the financial credit notes' paper of
    // each side, from the command line.
    QTemporaryDir papers;
    // One flag per kind of paper, so that the first document of each is printed and later ones are
    // passed over.
    bool purchase = false, purchaseCredit = false, customerNote = false, supplierNote = false;
    for (const ShopDoc& d : shop.docs) {
        QStringList layouts;
        QStringList fields;
        if (d.table == QLatin1String("FENT_H")) {
            bool& taken = d.avoir < 0 ? purchaseCredit : purchase;
            if (taken) continue;
            taken = true;
            layouts = {QStringLiteral("TfrmRptFact_HA"), QStringLiteral("TfrmRptBR"),
                       QStringLiteral("TfrmRptFact2A4_HA"), QStringLiteral("TfrmRptFact2A5_HA")};
        } else if (d.table == QLatin1String("FENT_AF") || d.table == QLatin1String("FENT_AF_FR")) {
            const bool supplier = d.table == QLatin1String("FENT_AF_FR");
            bool& taken = supplier ? supplierNote : customerNote;
            if (taken) continue;
            taken = true;
            layouts = {QStringLiteral("TfrmRptFact_Avoir_F")};
            // Both sides' credit notes use one layout, and the Side field tells it which table's
            // document is meant. It is passed after the file name in the command.
            fields = {supplier ? QStringLiteral("Side=F") : QStringLiteral("Side=C")};
        } else {
            continue;
        }
        const Header h = ReadOtherHeader(c, d.table, d.id);
        for (const QString& layout : layouts) {
            report::ReportPages pages;
            QString message;
            // The pages come back through the last argument, so the same file name serves for each
            // run and the PDF itself is not read.
            const int rc = RunPdfCommand(QStringList{layout, QString::number(d.id), papers.filePath("p.pdf")} + fields,
                                         &message, &pages);
            c.Commit();
            const QString what = QStringLiteral("%1 %2 on %3").arg(d.table, h.number, layout);
            if (rc != 0) {
                v.missing(QStringLiteral("paper.rows_lead_to_total"), what, message);
                continue;
            }
            if (qEnvironmentVariableIsSet("NARDEX_SHOP_DUMP_OTHER")) DumpPages(what, pages);
            // These papers are held by their rows alone here. The amount to pay and the other rows
            // are held in the pass over the other editors' menus.
            RowsLeadToTotal(v, what, pages, h, layout.startsWith(QLatin1String("TfrmRptFact2")));
        }
    }
    // The till tickets' papers from the command line: the invoice's amount to
    // pay is the ticket's lines less its own discount, and its rows add up to
    // it; the delivery note prints the lines and no total.
    QTemporaryDir dir;
    int tickets = 0;
    for (const ShopDoc& d : shop.docs) {
        // The count goes up for tickets alone, as the second test is not reached for other
        // documents. The first two tickets are held.
        if (d.table != QLatin1String("FENT_CS") || ++tickets > 2) continue;
        Money lines;
        fb::Query q(c, QStringLiteral("SELECT QTE, P_UNIT FROM FDET_CS WHERE ID_FACT = :ID"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(d.id);
        // The ticket's prices include tax, so each line is worked out by that rule and added up,
        // as a reference taken from the database and not from the paper.
        for (q.Open(); !q.Eof(); q.Next())
            lines += TaxInclusivePriceLineAmount(q.FieldByIndex(0).AsDecimal(), q.FieldByIndex(1).AsDecimal());
        q.Close();
        c.Commit();
        const Money discount =
            Sum(c, QStringLiteral("SELECT MT_REM FROM FENT_CS WHERE ID_FACT = :ID"), {{QStringLiteral("ID"), d.id}});
        for (const char* layout : {"TfrmRptFact_CS", "TfrmRptBL_CS"}) {
            report::ReportPages pages;
            QString message;
            const int rc = RunPdfCommand({QString::fromLatin1(layout), QString::number(d.id), dir.filePath("t.pdf")},
                                         &message, &pages);
            c.Commit();
            const QString what = QStringLiteral("ticket %1 on %2").arg(d.number, QLatin1String(layout));
            if (rc != 0) {
                v.missing(QStringLiteral("paper.menu_to_pay"), what, message);
                continue;
            }
            bool anyLine = false;
            const Money printedLines = Lines(pages, anyLine);
            v.same(QStringLiteral("paper.rows_add_up"), what + QStringLiteral(": lines"),
                   QStringLiteral("ticket's lines"), lines, QStringLiteral("printed lines"), printedLines);
            // The delivery note ends here after its lines; the total and the discount are held on
            // the invoice.
            if (QLatin1String(layout) != QLatin1String("TfrmRptFact_CS")) continue;
            // its captions stand apart from their amounts, without a colon
            const QString toPay = namedText(pages, "vAPayer");
            v.same(QStringLiteral("paper.menu_to_pay"), what, QStringLiteral("ticket's lines less its discount"),
                   lines - discount, QStringLiteral("printed amount to pay"), printedMoney(toPay));
            // The gross and the discount are compared when the ticket has a discount.
            const QString gross = namedText(pages, "vBrut");
            if (!discount.isZero())
                v.same(QStringLiteral("paper.rows_add_up"), what + QStringLiteral(": gross less discount"),
                       QStringLiteral("printed gross - discount"),
                       printedMoney(gross) - printedMoney(namedText(pages, "vRemise")),
                       QStringLiteral("printed amount to pay"), printedMoney(toPay));
        }
    }
    // Every entry of the print menus of the other editors, for the first
    // document of each kind (a purchase and a purchase credit note, each
    // side's financial credit note, a delivery note and a pro-forma an
    // invoice was made of).
    std::set<QString> kinds;
    // A copy that joins the shop's documents with those its invoices were made from, so the
    // delivery notes and pro-formas are gone through in the same loop.
    std::vector<ShopDoc> others(shop.docs.begin(), shop.docs.end());
    others.insert(others.end(), shop.sources.begin(), shop.sources.end());
    for (const ShopDoc& d : others) {
        if (d.table == QLatin1String("FENT") || d.table == QLatin1String("FENT_CS")) continue;
        // A credit note gets a key of its own by the added minus sign: "FENT_H" and "FENT_H-" are
        // two kinds. insert() reports false for a kind already seen, which skips its later
        // documents.
        if (!kinds.insert(d.table + (d.avoir < 0 ? QStringLiteral("-") : QString())).second) continue;
        // This header has no party or date, so HoldPaper checks the amounts and rows of these
        // papers but not the balances.
        const Header h = ReadOtherHeader(c, d.table, d.id);
        for (const MenuPaper& p : OtherMenuPapers(d)) {
            if (qEnvironmentVariableIsSet("NARDEX_SHOP_DUMP_OTHER"))
                DumpPages(d.table + QLatin1Char(' ') + p.entry, p.pages);
            HoldPaper(v, c, QStringLiteral("%1 %2 on %3 (%4)").arg(d.table, h.number, p.entry, p.layout), p.layout,
                      p.pages, h);
        }
    }
    // A ticket that does not exist prints nothing.
    for (const char* layout : {"TfrmRptFact_CS", "TfrmRptBL_CS"}) {
        // The check needs 999 to be an id that no ticket of the shop has.
        QString message;
        const int rc = RunPdfCommand({QString::fromLatin1(layout), QStringLiteral("999"), dir.filePath("u.pdf")},
                                     &message, nullptr);
        c.Commit();
        // The verdict compares amounts, so a refusal is put as 1 and a success as 0. The exact
        // exit code does not matter as long as it is not 0.
        v.same(QStringLiteral("paper.unknown_refused"), QStringLiteral("ticket 999 on %1").arg(QLatin1String(layout)),
               QStringLiteral("refused"), Money(1), QStringLiteral("exit code not 0"), Money(rc != 0 ? 1 : 0));
    }
}

} // namespace shops

namespace shops {

namespace {

// Rows and totals of a listing in reading order: each group's rows (dbX) add
// up to its sub-total (gtotX), the sub-totals (or the rows, without groups)
// to the total (totX).
void GroupsAddUp(Verdict& v, const report::ReportPages& pages, const QString& listing, const QString& field,
                 const QString& rowName = QString()) {
    const QString row = rowName.isEmpty() ? QStringLiteral("db") + field : rowName;
    const QString group = QStringLiteral("gtot") + field, total = QStringLiteral("tot") + field;
    // Three running sums: the rows since the last sub-total, the printed sub-totals, and all rows
    // for a listing without groups.
    Money rows, groups, all;
    int rowCount = 0, groupCount = 0, groupNo = 0;
    std::optional<Money> printedTotal;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.textsInReadingOrder()) {
            // A sub-total closes the rows printed before it, which is why the items are taken in
            // reading order. The sums carry over from page to page, so a group may run over a page
            // break.
            if (i->name == row && readsAsMoney(i->text)) {
                rows += printedMoney(i->text);
                all += printedMoney(i->text);
                ++rowCount;
            } else if (i->name == group) {
                ++groupNo;
                v.same(QStringLiteral("listing.rows_add_up"),
                       QStringLiteral("%1 %2 group %3").arg(listing, field).arg(groupNo),
                       QStringLiteral("printed sub-total"), printedMoney(i->text),
                       QStringLiteral("sum of its printed rows"), rows);
                // The printed sub-total is added and not the rows' sum, so a wrong sub-total is
                // reported for its group and the grand total is still held to what is printed.
                // Rows of 100 and 50 and then 30 lead to sub-totals of 150 and 30 and a total of
                // 180.
                groups += printedMoney(i->text);
                ++groupCount;
                rows = Money();
            } else if (i->name == total) {
                printedTotal = printedMoney(i->text);
            }
        }
    // Without a printed total the grand total is not compared, though sub-totals met on the way
    // have been. A total standing alone, with no rows and no sub-totals, is passed over too.
    if (!printedTotal || (rowCount == 0 && groupCount == 0)) return;
    v.same(QStringLiteral("listing.rows_add_up"), listing + QLatin1Char(' ') + field, QStringLiteral("printed total"),
           *printedTotal,
           groupCount ? QStringLiteral("sum of printed sub-totals") : QStringLiteral("sum of printed rows"),
           groupCount ? groups : all);
}

Money LastPrinted(const report::ReportPages& pages, const QString& name) {
    const QStringList t = printedTexts(pages, name);
    return t.isEmpty() ? Money() : printedMoney(t.last());
}

// The "vSumN" rows of a summary listing by their "lSumN" caption.
std::map<QString, Money> SummaryRows(const report::ReportPages& pages) {
    std::map<QString, Money> out;
    for (const report::Page& p : pages.pages)
        for (int n = 0; n < 40; ++n) {
            const report::Item* cap = p.findNamed(QStringLiteral("lSum%1").arg(n));
            const report::Item* val = p.findNamed(QStringLiteral("vSum%1").arg(n));
            if (cap && val) out[cap->text.trimmed()] = printedMoney(val->text);
        }
    return out;
}

} // namespace

// Runs the catalogue's listings for the whole year, holds each to its own rows and sub-totals, and
// then holds listings that state the same figure to one another or to the services: profit, sales,
// payments and suppliers' balances.
void CheckListings(Verdict& v, fb::Connection& c, const Shop& shop) {
    const int year = shop.year;
    // Records a listing that could not be made and returns nothing. The calls below are wrapped in
    // an if, so one failure leaves the other listings to be checked.
    auto run = [&](int number, const char* code, const std::function<void(CatalogueCriteria&)>& more = {}) {
        auto pages = CatalogueListing(number, QString::fromLatin1(code), year, more);
        if (!pages)
            v.missing(QStringLiteral("listing.rows_add_up"), QStringLiteral("the year"),
                      QStringLiteral("report %1").arg(number));
        return pages;
    };
    const QString agree = QStringLiteral("listing.agree");
    // Purchases with their lines: the lines of each purchase add up to its
    // sub-total.
    if (const auto p = run(18, "RPT_LIST_HA_DET"))
        GroupsAddUp(v, *p, QStringLiteral("report 18"), QStringLiteral("TOTAL"));
    if (const auto p = run(50, "RPT_V_ART_DET"))
        GroupsAddUp(v, *p, QStringLiteral("report 50"), QStringLiteral("TOTAL"));
    // The profit listings: their rows add up, and they give one profit.
    std::vector<std::pair<QString, Money>> profits;
    static const std::pair<int, const char*> kProfits[] = {
        {10, "RPT_BEN_ART"}, {19, "RPT_BEN"}, {32, "RPT_BEN_DET"}, {48, "RPT_BEN_CLT"}, {65, "RPT_BEN_MOIS"}};
    for (const auto& [number, code] : kProfits)
        if (const auto p = run(number, code)) {
            const QString name = QStringLiteral("report %1").arg(number);
            GroupsAddUp(v, *p, name, QStringLiteral("MARGE"));
            // The printed total of each listing is kept with its name, to be compared once all the
            // profit listings have run.
            profits.emplace_back(name, LastPrinted(*p, QStringLiteral("totMARGE")));
        }
    // This listing is a summary with numbered caption and amount items, so it cannot go through
    // GroupsAddUp. Captions that begin with "Total" make the total and the other rows the
    // families.
    if (const auto p = run(47, "RPT_BEN_FAM")) {
        const auto rows = SummaryRows(*p);
        Money families, total;
        for (const auto& [caption, amount] : rows)
            (caption.startsWith(QLatin1String("Total")) ? total : families) += amount;
        v.same(QStringLiteral("listing.rows_add_up"), QStringLiteral("report 47 MARGE"),
               QStringLiteral("printed total"), total, QStringLiteral("sum of the families' rows"), families);
        profits.emplace_back(QStringLiteral("report 47"), total);
    }
    // The first listing that could be made is the reference for the others, whichever it is. With
    // fewer than two, nothing is compared.
    for (size_t i = 1; i < profits.size(); ++i)
        v.same(agree, QStringLiteral("profit of the year"), profits[0].first, profits[0].second, profits[i].first,
               profits[i].second);
    // The sales analyses print tax-inclusive amounts: they are held to the
    // journal's tax-inclusive total. The analyses by customer leave the till
    // tickets out: theirs is the journal's total less the tickets' rows, each
    // ticket's row being its lines less its own discount.
    Money journal, journalDocs;
    {
        TfrmRptEcatv j(&c);
        j.DateD = QDate(year, 1, 1);
        j.DateF = QDate(year, 12, 31);
        j.Unattended = true;
        if (const auto p = RunListingHeadless(j)) {
            journal = printedMoney(printedTexts(*p, QStringLiteral("lTotTTCG")).value(0));
            // The join repeats a ticket's header on each of its lines, so MAX takes its discount
            // once: with three lines and a discount of 50, a SUM would take off 150. The LEFT JOIN
            // keeps tickets without lines, and the grouping by ticket gives one row each.
            const Money tickets =
                Sum(c,
                    QStringLiteral("SELECT SUM(T) FROM (SELECT COALESCE(SUM(%1), 0) - MAX(COALESCE(A.MT_REM, 0)) AS T "
                                   "FROM FENT_CS A LEFT JOIN FDET_CS B ON B.ID_FACT = A.ID_FACT "
                                   "WHERE A.DFACT BETWEEN :D AND :F GROUP BY A.ID_FACT)")
                        .arg(sales_line_sql::Amount(QStringLiteral("B"), false)),
                    {{QStringLiteral("D"), QDate(year, 1, 1)}, {QStringLiteral("F"), QDate(year, 12, 31)}});
            journalDocs = journal - tickets;
        }
        c.Commit();
    }
    // With ticketsApart set, a report may agree with the journal less its tickets or with the
    // whole journal. For a journal of 5000 with 800 of tickets, report 59 may print 4200 or 5000,
    // but report 25 has to print 5000. A figure that fits neither is shown against the whole
    // journal.
    auto sameSales = [&](const QString& report, Money total, bool ticketsApart) {
        v.same(agree, QStringLiteral("sales of the year"),
               ticketsApart && total == journalDocs ? QStringLiteral("journal's documents") : QStringLiteral("journal"),
               ticketsApart && total == journalDocs ? journalDocs : journal, report, total);
    };
    if (const auto p = run(25, "RPT_VENTE_FAM")) {
        GroupsAddUp(v, *p, QStringLiteral("report 25"), QStringLiteral("TOT"));
        sameSales(QStringLiteral("report 25"), LastPrinted(*p, QStringLiteral("totTOT")), false);
    }
    if (const auto p = run(59, "RPT_VENTE_FAM_CLT")) {
        GroupsAddUp(v, *p, QStringLiteral("report 59"), QStringLiteral("TOT"));
        sameSales(QStringLiteral("report 59"), LastPrinted(*p, QStringLiteral("totTOT")), true);
    }
    if (const auto p = run(68, "RPT_VT_FAM_CLT_D")) {
        GroupsAddUp(v, *p, QStringLiteral("report 68"), QStringLiteral("TOTAL"));
        sameSales(QStringLiteral("report 68"), LastPrinted(*p, QStringLiteral("totTOTAL")), true);
    }
    // The payments listings: the money received and paid, a financial credit
    // note's row never among them.
    const Money received =
        Sum(c, QStringLiteral("SELECT SUM(MONTANT) FROM FVCR WHERE COALESCE(ID, '') NOT STARTING WITH 'AF'"));
    // COALESCE keeps the payments whose ID is NULL: the NOT STARTING WITH test on NULL is neither
    // true nor false, and those rows would drop out of the sum.
    const Money paid =
        Sum(c, QStringLiteral("SELECT SUM(MONTANT) FROM FVFR WHERE COALESCE(ID, '') NOT STARTING WITH 'AF'"));
    if (const auto p = run(30, "RPT_LIST_VRS")) {
        GroupsAddUp(v, *p, QStringLiteral("report 30"), QStringLiteral("MONTANT"));
        v.same(agree, QStringLiteral("customers' payments"), QStringLiteral("payments received"), received,
               QStringLiteral("report 30"), LastPrinted(*p, QStringLiteral("totMONTANT")));
    }
    // Held to the same sum as report 30, so the two listings of customers' payments also agree
    // with each other.
    if (const auto p = run(70, "")) {
        GroupsAddUp(v, *p, QStringLiteral("report 70"), QStringLiteral("MONTANT"));
        v.same(agree, QStringLiteral("customers' payments"), QStringLiteral("payments received"), received,
               QStringLiteral("report 70"), LastPrinted(*p, QStringLiteral("totMONTANT")));
    }
    if (const auto p = run(31, "RPT_LIST_VRS")) {
        GroupsAddUp(v, *p, QStringLiteral("report 31"), QStringLiteral("MONTANT"));
        v.same(agree, QStringLiteral("suppliers' payments"), QStringLiteral("payments made"), paid,
               QStringLiteral("report 31"), LastPrinted(*p, QStringLiteral("totMONTANT")));
    }
    // The suppliers' balances: the balance service, reports 17 and 41.
    Money balances;
    {
        // Adds up the service's year-end balance over the shop's suppliers. Reports 17 and 41
        // print one total for their suppliers, so the shop's list has to cover those they include.
        Figures figures(c, year);
        for (qint64 id : shop.suppliers)
            balances += figures.PartyBalanceAt(PartySide::Supplier, id, QDate(year, 12, 31), QTime());
    }
    if (const auto p = run(17, "RPT_SOLDE_FOUR")) {
        GroupsAddUp(v, *p, QStringLiteral("report 17"), QStringLiteral("SOLDE"));
        v.same(agree, QStringLiteral("suppliers' balances"), QStringLiteral("balance service"), balances,
               QStringLiteral("report 17"), LastPrinted(*p, QStringLiteral("totSOLDE")));
    }
    if (const auto p = run(41, "RPT_ETAT_PMT")) {
        // The four columns are first held to their own rows. RESTE is then compared with the
        // suppliers' balances and PAID with the payments summed from FVFR.
        for (const char* f : {"OPENING", "INVOICED", "PAID", "RESTE"})
            GroupsAddUp(v, *p, QStringLiteral("report 41"), QString::fromLatin1(f));
        v.same(agree, QStringLiteral("suppliers' balances"), QStringLiteral("balance service"), balances,
               QStringLiteral("report 41"), LastPrinted(*p, QStringLiteral("totRESTE")));
        v.same(agree, QStringLiteral("suppliers' payments"), QStringLiteral("payments made"), paid,
               QStringLiteral("report 41"), LastPrinted(*p, QStringLiteral("totPAID")));
    }
    c.Commit();
}

} // namespace shops
