#include "ShopChecks.h"

#include <QDate>
#include <QTemporaryDir>
#include <map>
#include "core/WorkingContext.h"
#include "documents/DocTotals.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "money/Statement.h"
#include "report/PageModel.h"
#include "printing/DocNote.h"
#include "printing/RptLayout.h"
#include "printing/URptFact.h"
#include "printing/URptTicket.h"
#include "reports/UInventDet.h"
#include "sales/UFact.h"
#include "sales/UFact_Extra.h"
#include "support/XlsxSheet.h"
#include "reports/URptEcatv.h"
#include "reports/URptEtatStock.h"
#include "reports/URptListArtEv.h"
#include "reports/URptSit_Caisse.h"
#include "reports/URptCumul_Cr_Emb.h"
#include "reports/URptSit_Cons_G.h"
#include "reports/URptSit_Consigne.h"
#include "support/ListingRun.h"

namespace shops {

namespace {

Money printedMoney(const QString& text) { return Money::fromString(QString(text).remove(QLatin1Char(' '))); }

// Rows of one query as (key, amount) pairs; the key's columns joined by "/".
std::map<QString, Money> amounts(fb::Connection& c, const QString& sql, int keys) {
    std::map<QString, Money> out;
    fb::Query q(c, sql);
    for (q.Open(); !q.Eof(); q.Next()) {
        QStringList k;
        for (int i = 0; i < keys; ++i) k << q.FieldByIndex(i).AsString().trimmed();
        out[k.join(QLatin1Char('/'))] = q.FieldByIndex(keys).IsNull() ? Money() : q.FieldByIndex(keys).AsDecimal();
    }
    q.Close();
    c.Commit();
    return out;
}

Money at(const std::map<QString, Money>& m, const QString& key) {
    const auto it = m.find(key);
    return it == m.end() ? Money() : it->second;
}

// The cells of each printed row, by the row's item named `keyName`: the items
// named `cellName` that stand on the same line.
std::map<QString, std::vector<QString>> printedRows(const report::ReportPages& pages, const QString& keyName,
                                                    const QString& cellName) {
    std::map<QString, std::vector<QString>> rows;
    for (const report::Page& p : pages.pages)
        for (const report::Item* key : p.allNamed(keyName))
            for (const report::Item* cell : p.allNamed(cellName))
                if (qAbs(cell->rect.top() - key->rect.top()) < 0.5) rows[key->text.trimmed()].push_back(cell->text);
    return rows;
}

QStringList printedTexts(const report::ReportPages& pages, const QString& name) {
    QStringList l;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(name)) l << i->text;
    return l;
}

// A listing's printed total of `field` against the sum of its printed rows.
void TotalIsSumOfRows(Verdict& v, const report::ReportPages& pages, const QString& listing, const QString& field) {
    Money rows;
    int count = 0;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(QStringLiteral("db") + field)) {
            rows += printedMoney(i->text);
            ++count;
        }
    const QStringList total = printedTexts(pages, QStringLiteral("tot") + field);
    if (total.isEmpty() && count == 0) return;
    v.same(QStringLiteral("listing.total_is_sum_of_rows"), listing + QLatin1Char(' ') + field,
           QStringLiteral("printed total"), total.isEmpty() ? Money() : printedMoney(total.last()),
           QStringLiteral("sum of printed rows"), rows);
}

} // namespace

void CheckStockValue(Verdict& v, fb::Connection& c, fb::Connection& next, const Shop& shop) {
    // The listing at the weighted average purchase cost, the closing's
    // valuation of the carried stock.
    auto valued = [&](fb::Connection& conn, const QDate& day, const QString& name) -> Money {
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
        if (!pages) {
            v.missing(QStringLiteral("stock.value_next_opening"), name, QStringLiteral("Articles Evalués"));
            return Money();
        }
        TotalIsSumOfRows(v, *pages, QStringLiteral("Articles Evalués ") + name, QStringLiteral("MONTANT"));
        const QStringList total = printedTexts(*pages, QStringLiteral("totMONTANT"));
        return total.isEmpty() ? Money() : printedMoney(total.last());
    };
    const Money closing = valued(c, QDate(shop.year, 12, 31), QStringLiteral("31/12"));
    const Money opening = valued(next, QDate(shop.year + 1, 1, 1), QStringLiteral("next year 01/01"));
    v.same(QStringLiteral("stock.value_next_opening"), QStringLiteral("stock valued (CUMP)"),
           QStringLiteral("valued at 31/12"), closing, QStringLiteral("next year's opening valued at 01/01"), opening);
}

void CheckStock(Verdict& v, fb::Connection& c, fb::Connection& next, const Shop& shop) {
    const QDate start(shop.year, 1, 1), end(shop.year, 12, 31);
    const auto articleStock = amounts(c, QStringLiteral("SELECT ID_ART, QT_ST FROM FART"), 1);
    const auto depotSums = amounts(c, QStringLiteral("SELECT ID_ART, SUM(QT_ST) FROM QTE_IN_DEPOT GROUP BY ID_ART"), 1);
    const auto depotStock = amounts(c, QStringLiteral("SELECT ID_DEPOT, ID_ART, QT_ST FROM QTE_IN_DEPOT"), 2);
    const auto nextArticle = amounts(next, QStringLiteral("SELECT ID_ART, QT_ST FROM FART"), 1);
    const auto nextDepot = amounts(next, QStringLiteral("SELECT ID_DEPOT, ID_ART, QT_ST FROM QTE_IN_DEPOT"), 2);
    Figures figures(c, shop.year);

    // "Etat des Stocks": the final stock column, by designation.
    auto statement = [&](qint64 depot) {
        std::map<QString, Money> finals;
        TfrmRptEtatStock r(&c);
        r.DateD = start;
        r.DateF = end;
        r.IdDepot = depot;
        r.DepotName = depot >= 0 ? QStringLiteral("DEPOT %1").arg(depot) : QString();
        r.PrintHidden = true;
        r.Unattended = true;
        const auto pages = RunListingHeadless(r);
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
        if (!shop.soldWithoutDepot)
            v.same(QStringLiteral("stock.article_is_sum_of_depots"), what, QStringLiteral("FART.QT_ST"), stored,
                   QStringLiteral("sum of QTE_IN_DEPOT"), at(depotSums, id));
        v.same(QStringLiteral("stock.article_at_year_end"), what, QStringLiteral("FART.QT_ST"), stored,
               QStringLiteral("ArticleStockAt"), figures.ArticleStockAt(a.id, end));
        v.same(QStringLiteral("stock.article_card_end"), what, QStringLiteral("FART.QT_ST"), stored,
               QStringLiteral("stock card"), BuildStockCard(c, {a.id, start, end, -1, QTime(12, 0)}).final());
        c.Commit();
        // The statement prints two decimals.
        v.same(QStringLiteral("stock.article_statement"), what, QStringLiteral("FART.QT_ST"), stored.roundDecimals(2),
               QStringLiteral("Etat des Stocks"), at(allDepots, a.desig));
        v.same(QStringLiteral("stock.article_next_opening"), what, QStringLiteral("FART.QT_ST"), stored,
               QStringLiteral("next year's QT_ST"), at(nextArticle, id));
    }
    for (qint64 depot : shop.depots) {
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
            v.same(QStringLiteral("stock.depot_statement"), what, QStringLiteral("QTE_IN_DEPOT"),
                   stored.roundDecimals(2), QStringLiteral("Etat des Stocks"), at(ofDepot, a.desig));
            v.same(QStringLiteral("stock.depot_next_opening"), what, QStringLiteral("QTE_IN_DEPOT"), stored,
                   QStringLiteral("next year's QTE_IN_DEPOT"), at(nextDepot, key));
        }
    }
}

void CheckJournal(Verdict& v, fb::Connection& c, const Shop& shop) {
    TfrmRptEcatv journal(&c);
    journal.DateD = QDate(shop.year, 1, 1);
    journal.DateF = QDate(shop.year, 12, 31);
    journal.Unattended = true;
    const auto pages = RunListingHeadless(journal);
    if (!pages) {
        v.missing(QStringLiteral("journal.document_pre_tax"), QStringLiteral("the year"),
                  QStringLiteral("the sales journal"));
        return;
    }
    const auto rows = printedRows(*pages, QStringLiteral("dbNOFACT"), QStringLiteral("dbTCA"));
    auto journalled = [&](const QString& number) {
        Money sum;
        const auto it = rows.find(number);
        if (it != rows.end())
            for (const QString& t : it->second) sum += printedMoney(t);
        return sum;
    };
    Money rowsTotal;
    for (const auto& [no, cells] : rows)
        for (const QString& t : cells) rowsTotal += printedMoney(t);
    const QStringList printedTotal = printedTexts(*pages, QStringLiteral("lTotCAG"));
    v.same(QStringLiteral("journal.total_is_sum_of_rows"), QStringLiteral("pre-tax total"),
           QStringLiteral("printed total"), printedTotal.isEmpty() ? Money() : printedMoney(printedTotal.first()),
           QStringLiteral("sum of printed rows"), rowsTotal);

    Money vat;
    const auto headers = amounts(c, QStringLiteral("SELECT ID_FACT, MTHT - MTREMISE FROM FENT"), 1);
    const auto headerVat = amounts(c, QStringLiteral("SELECT ID_FACT, MTTVA FROM FENT"), 1);
    for (const ShopDoc& d : shop.docs) {
        if (d.table == QLatin1String("FENT")) {
            const QString id = QString::number(d.id);
            v.same(
                QStringLiteral("journal.document_pre_tax"),
                QStringLiteral("%1 %2%3").arg(d.table, d.number, d.counter ? QStringLiteral(" (counter)") : QString()),
                QStringLiteral("header MTHT - MTREMISE"), at(headers, id), QStringLiteral("journal"),
                journalled(d.number));
            vat += at(headerVat, id);
        } else if (d.table == QLatin1String("FENT_CS")) {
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
            v.same(QStringLiteral("journal.ticket_pre_tax"), QStringLiteral("ticket %1").arg(d.number),
                   QStringLiteral("ticket's lines by the rule"), t.netHT(), QStringLiteral("journal"),
                   journalled(d.number));
            vat += t.amountTVA;
        }
    }
    const QStringList printedVat = printedTexts(*pages, QStringLiteral("lTotTVAG"));
    v.same(QStringLiteral("journal.total_vat"), QStringLiteral("VAT of the year"),
           QStringLiteral("headers and tickets"), vat, QStringLiteral("journal's TOTAL TVA"),
           printedVat.isEmpty() ? Money() : printedMoney(printedVat.first()));
}

void CheckParties(Verdict& v, fb::Connection& c, fb::Connection& next, const Shop& shop) {
    const QDate start(shop.year, 1, 1), end(shop.year, 12, 31);
    Figures figures(c, shop.year);
    const auto nextClients = amounts(next, QStringLiteral("SELECT ID_CLIENT, OLDSOLDE FROM FCL"), 1);
    const auto nextSuppliers = amounts(next, QStringLiteral("SELECT ID_FOUR, OLDSOLDE FROM FFR"), 1);
    const auto nextPacks = amounts(next, QStringLiteral("SELECT TYPE_TIERS, ID_TIERS, ID_EMB, QTE FROM SLD_EMB"), 3);
    auto namesOf = [&](const QString& sql) {
        std::map<qint64, QString> names;
        fb::Query q(c, sql);
        for (q.Open(); !q.Eof(); q.Next())
            names[q.FieldByIndex(0).AsInteger()] = q.FieldByIndex(1).AsString().trimmed();
        q.Close();
        c.Commit();
        return names;
    };
    auto clientNames = namesOf(QStringLiteral("SELECT ID_CLIENT, NOM FROM FCL"));
    auto supplierNames = namesOf(QStringLiteral("SELECT ID_FOUR, NOM FROM FFR"));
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
        if (pages) {
            cumulativePacks = printedRows(*pages, QStringLiteral("dbNOM"), QStringLiteral("dbEMB1"));
            cumulativeDue = printedRows(*pages, QStringLiteral("dbNOM"), QStringLiteral("dbRESTE"));
        }
    }
    // The situation per packaging type: one row per type, the side's sum.
    auto perType = [&](const QString& side) {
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
    std::vector<Party> parties;
    for (qint64 id : shop.clients) parties.push_back({PartySide::Customer, id});
    parties.push_back({PartySide::Customer, shop.counterClient});
    for (qint64 id : shop.suppliers) parties.push_back({PartySide::Supplier, id});
    for (const Party& p : parties) {
        const bool customer = p.side == PartySide::Customer;
        const QString what = QStringLiteral("%1 %2").arg(customer ? "customer" : "supplier").arg(p.id);
        const Money balance = figures.PartyBalanceAt(p.side, p.id, end, QTime());
        const Statement s =
            BuildStatement(c, customer ? CustomerStatementRules(WC().DocNumberFormat == 1) : SupplierStatementRules(),
                           p.id, start, end, shop.year);
        c.Commit();
        v.same(QStringLiteral("party.statement_closing"), what, QStringLiteral("statement's closing"), s.closing(),
               QStringLiteral("balance service"), balance);
        v.same(QStringLiteral("party.next_opening"), what, QStringLiteral("balance service"), balance.roundDecimals(2),
               QStringLiteral("next year's OLDSOLDE"),
               at(customer ? nextClients : nextSuppliers, QString::number(p.id)));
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
        if (customer) {
            const auto cumulative = cumulativePacks.find(name);
            v.same(QStringLiteral("packaging.listing_cumulative"), what + QStringLiteral(" crates"),
                   QStringLiteral("packaging balance"), Money(packs), QStringLiteral("cumulative receivables"),
                   cumulative == cumulativePacks.end() || cumulative->second.empty()
                       ? Money()
                       : printedMoney(cumulative->second.front()));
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
    v.same(QStringLiteral("packaging.listing_per_type"), QStringLiteral("customers' crates"),
           QStringLiteral("sum of the balances"), customerCrates, QStringLiteral("situation per type"),
           perType(QStringLiteral("C")));
    v.same(QStringLiteral("packaging.listing_per_type"), QStringLiteral("suppliers' crates"),
           QStringLiteral("sum of the balances"), supplierCrates, QStringLiteral("situation per type"),
           perType(QStringLiteral("F")));
}

void CheckPapers(Verdict& v, fb::Connection& c, const Shop& shop) {
    // The A4 layouts a sales document prints on, whatever its prices.
    static const char* const kLayouts[] = {"TfrmRptFact",        "TfrmRptFact_Ref",      "TfrmRptFact_CB",
                                           "TfrmRptFact_Quorel", "TfrmRptFact_Brunavel", "TfrmRptBL"};
    auto lastText = [](const report::ReportPages& pages, const char* name) {
        for (auto p = pages.pages.rbegin(); p != pages.pages.rend(); ++p)
            for (const report::Item* i : p->allNamed(QLatin1String(name))) return i->text;
        return QString();
    };
    auto sumOf = [](const report::ReportPages& pages, const char* name) {
        Money s;
        for (const report::Page& p : pages.pages)
            for (const report::Item* i : p.allNamed(QLatin1String(name))) s += printedMoney(i->text);
        return s;
    };
    for (const ShopDoc& d : shop.docs) {
        if (d.table != QLatin1String("FENT")) continue;
        Money ht, tva, remise, tmb, th, headerDiscount;
        {
            fb::Query q(c,
                        QStringLiteral("SELECT MTHT, MTTVA, MTREMISE, MTTMB, MT_TH, REMISE FROM FENT "
                                       "WHERE ID_FACT=:ID"));
            q.ParamByName(QStringLiteral("ID")).AsInteger(d.id);
            q.Open();
            auto m = [&](int i) { return q.FieldByIndex(i).IsNull() ? Money() : q.FieldByIndex(i).AsDecimal(); };
            ht = m(0), tva = m(1), remise = m(2), tmb = m(3), th = m(4), headerDiscount = m(5);
            q.Close();
            c.Commit();
        }
        const Money toPay = ht + tva + th + tmb - remise;
        const Money net = ht - remise;
        const QString doc =
            QStringLiteral("FENT %1%2").arg(d.number, d.counter ? QStringLiteral(" (counter)") : QString());
        for (const char* name : kLayouts) {
            std::unique_ptr<TRptLayout> l = CreateLayout(QString::fromLatin1(name));
            if (!l) {
                v.missing(QStringLiteral("paper.to_pay"), doc, QString::fromLatin1(name));
                continue;
            }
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
            v.same(QStringLiteral("paper.to_pay"), what, QStringLiteral("header's total to pay"), toPay,
                   QStringLiteral("printed vAPayer"), printedMoney(lastText(pages, "vAPayer")));
            // The lines add up to the net amount (tax-inclusive for a counter
            // sale); a document discount is not spread over the lines.
            // The VAT breakdown, where the layout prints one, gives the
            // document's VAT.
            if (!lastText(pages, "vVat1_2").isEmpty()) {
                Money vat;
                for (int r = 1; r <= 5; ++r)
                    vat += printedMoney(lastText(pages, QStringLiteral("vVat%1_2").arg(r).toLatin1().constData()));
                v.same(QStringLiteral("paper.vat"), what, QStringLiteral("header's T.V.A"), tva,
                       QStringLiteral("VAT breakdown's amounts"), vat);
            }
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
                const Money netHT = printedMoney(printedNet.isEmpty() ? lastText(pages, "vHT") : printedNet);
                if (d.counter || headerDiscount.isZero())
                    v.same(QStringLiteral("paper.road_lines"), what, QStringLiteral("printed H.T"), netHT,
                           QStringLiteral("printed lines"), sumOf(pages, "dbTotal"));
                Money bases, vat;
                for (int r = 1; r <= 5; ++r) {
                    bases += printedMoney(lastText(pages, QStringLiteral("vVat%1_0").arg(r).toLatin1().constData()));
                    vat += printedMoney(lastText(pages, QStringLiteral("vVat%1_2").arg(r).toLatin1().constData()));
                }
                // a discount given as an amount comes off the total, the VAT
                // bases left whole
                const bool amount = WC().GlobalDiscountAsAmount;
                v.same(QStringLiteral("paper.road_vat"), what,
                       amount ? QStringLiteral("printed H.T + the discount's amount") : QStringLiteral("printed H.T"),
                       amount ? netHT + headerDiscount : netHT, QStringLiteral("VAT breakdown's bases"), bases);
                v.same(QStringLiteral("paper.road_vat"), what, QStringLiteral("printed T.V.A"),
                       printedMoney(lastText(pages, "vTVA")), QStringLiteral("VAT breakdown's amounts"), vat);
            } else {
                v.missing(QStringLiteral("paper.road_pre_tax"), doc, QStringLiteral("the road invoice"));
            }
            c.Commit();
        }
        // The editor's Excel export of the document.
        {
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
            for (const auto& [ref, text] : sheet.cells)
                if (ref.startsWith(QLatin1Char('G')) && text.trimmed() == QLatin1String("TOTAL A PAYER :"))
                    total = sheet.at(QLatin1Char('I') + ref.mid(1));
            v.same(QStringLiteral("paper.to_pay"), doc + QStringLiteral(" in the Excel export"),
                   QStringLiteral("header's total to pay"), toPay, QStringLiteral("sheet's TOTAL A PAYER"),
                   printedMoney(total));
            c.Commit();
        }
        if (!d.counter) continue;
        // The counter's roll tickets.
        TfrmRptTicket t80;
        t80.SetField(QStringLiteral("IdFact"), QString::number(d.id));
        if (t80.DocumentExists())
            v.same(QStringLiteral("paper.to_pay"), doc + QStringLiteral(" on TfrmRptTicket"),
                   QStringLiteral("header's total to pay"), toPay, QStringLiteral("printed vAPayer"),
                   printedMoney(lastText(t80.Pages(), "vAPayer")));
        else
            v.missing(QStringLiteral("paper.to_pay"), doc, QStringLiteral("TfrmRptTicket"));
        TfrmRptTicket_58 t58;
        t58.IdFact = d.id;
        const QString aPayer = lastText(t58.Pages(), "lAPayer");
        v.same(QStringLiteral("paper.to_pay"), doc + QStringLiteral(" on TfrmRptTicket_58"),
               QStringLiteral("header's total to pay"), toPay, QStringLiteral("printed A payer"),
               printedMoney(aPayer.section(QLatin1Char(':'), 1)));
        c.Commit();
    }
}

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
        v.same(QStringLiteral("till.situation_closing"), QStringLiteral("till 0"),
               QStringLiteral("till situation's closing"), situation.FinalBalance(),
               QStringLiteral("TillBalanceAt(31/12)"), balance);
        TotalIsSumOfRows(v, *pages, QStringLiteral("till situation"), QStringLiteral("MT_D"));
        TotalIsSumOfRows(v, *pages, QStringLiteral("till situation"), QStringLiteral("MT_R"));
    } else {
        v.missing(QStringLiteral("till.situation_closing"), QStringLiteral("till 0"), QStringLiteral("till situation"));
    }
    const auto nextTill = amounts(next, QStringLiteral("SELECT ID_CAISSE, MT_SOLDE FROM SOLDE_CAISSE"), 1);
    v.same(QStringLiteral("till.next_opening"), QStringLiteral("till 0"), QStringLiteral("TillBalanceAt(31/12)"),
           balance.roundDecimals(2), QStringLiteral("next year's SOLDE_CAISSE"), at(nextTill, QStringLiteral("0")));
}

} // namespace shops
