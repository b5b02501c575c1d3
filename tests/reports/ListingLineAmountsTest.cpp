// Every catalogue listing of sales or purchases, printed on one small shop,
// against the documents it stores: a line prints its amount after its own
// discount by the lines' one rule (the net unit price cut to the cent, then
// times the quantity, cut), a till ticket's line by the tickets' rule with
// the VAT in it, the documents' own discounts count where a listing speaks of
// what was sold or bought, a credit note nets what it gives back, and title,
// sub-total and blank lines print no row.
//
// 2024, articles 5 HUILE and 6 SUCRE (family 1, VAT 19 %), customer 10 ALPHA,
// supplier 20 GROSSISTE; headers totalled by the program's own totals:
//   FENT 1 000001 05/03, 5 % off the document: an import's title line (article
//        -1), HUILE 2 x 650.15 less 10 % (585.13 a unit: 1 170.26), SUCRE
//        3 x 100.00, a blank line; pre-tax 1 396.75 after 73.51 off, VAT 265.38
//   FENT 2 000002 10/03, credit note: HUILE -1 x 650.15 less 10 % = -585.13
//   FENT_CS 1 08/03, customer "10": HUILE 4.3 x 518.05 tax included = 2 227.61
//        (2 227.615 cut), VAT 355.66, pre-tax 1 871.95
//   FENT_H 1 00001 01/02, 3 % off the document: HUILE 10 x 475.55 less 2 %
//        (466.03 a unit: 4 660.30), SUCRE 20 x 60.125 = 1 202.50, a sub-total
//        line; pre-tax 5 686.92 after 175.88 off, VAT 1 080.51
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "documents/DocTotals.h"
#include "platform/Format.h"
#include "report/PageModel.h"
#include "reports/CatalogueCriteria.h"
#include "reports/ListingFormat.h"
#include "reports/Register.h"
#include "reports/ReportDispatch.h"
#include "support/ListingRun.h"
#include "support/Rows.h"
#include "support/SessionFixture.h"
#include "support/TestEnv.h"

namespace listing_line_amounts {

Money M(const char* text) { return Money::fromString(QLatin1String(text)); }

struct DocLine {
    qint64 art; // -1: a title, sub-total or blank line
    const char* qte;
    const char* pu;
    const char* remise;
    const char* ctl;
    const char* desig;
};

class ListingLineAmountsTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        SetLocaleFormats();
        WorkingContext& wc = WC();
        wc.ExerciseYear = 2024;
        wc.PrintIntegerQty = false;
        wc.DocNumberFormat = 0;
        wc.GlobalDiscountAsAmount = false;
        rows::Insert(conn(), QStringLiteral("FFAM"), {{"ID_FAM", 1}, {"LIBELLE", "EPICERIE"}});
        exec(QStringLiteral("UPDATE FFAM SET ID_FAM = 1"));
        rows::Article(conn(), 5, QStringLiteral("HUILE"), {{"ID_FAM", 1}, {"TVA", "19"}, {"P_HA", "400.00"}});
        rows::Article(conn(), 6, QStringLiteral("SUCRE"), {{"ID_FAM", 1}, {"TVA", "19"}, {"P_HA", "50.00"}});
        rows::Client(conn(), 10, QStringLiteral("ALPHA"));
        rows::Supplier(conn(), 20, QStringLiteral("GROSSISTE"));
        rows::Insert(conn(), QStringLiteral("T_VENDORS"), {{"ID_VENDOR", 1}, {"NOM", "KARIM"}, {"PRENOM", "ALI"}});
        document("FENT", "FDET", 1, "000001", QDate(2024, 3, 5), 1, "5",
                 {{-1, "0", "0", "0", "2", "B.L n° 000007 du 01/03/2024"},
                  {5, "2", "650.15", "10", "1", ""},
                  {6, "3", "100.00", "0", "1", ""},
                  {-1, "0", "0", "0", "2", ""}});
        document("FENT", "FDET", 2, "000002", QDate(2024, 3, 10), -1, "0", {{5, "-1", "650.15", "10", "1", ""}});
        rows::Ticket(conn(), 1, QDate(2024, 3, 8),
                     {{"HFACT", QTime(9, 0)},
                      {"ID_VENDOR", 1},
                      {"ID_CLIENT", "10"},
                      {"MT_ESP", "2227.61"},
                      {"MT_CHQ", "0"},
                      {"MT_REM", "0"}});
        rows::Insert(conn(), QStringLiteral("FDET_CS"),
                     {{"ID_FACT", 1},
                      {"NUM", 1},
                      {"ID_ART", 5},
                      {"QTE", "4.3"},
                      {"P_UNIT", "518.05"},
                      {"P_HA", "400.00"},
                      {"TVA", "19"}});
        document("FENT_H", "FDET_H", 1, "00001", QDate(2024, 2, 1), 1, "3",
                 {{5, "10", "475.55", "2", "1", ""},
                  {6, "20", "60.125", "0", "1", ""},
                  {-1, "0", "0", "0", "5", "            S/TOTAL"}});
        openDataModule(true);
        RegisterReportsListings();
    }

    // A document whose header holds what the program's totals make of its lines.
    void document(const char* header, const char* lines, qint64 id, const char* no, const QDate& date, int sign,
                  const char* remise, std::initializer_list<DocLine> docLines) {
        const QString h = QString::fromLatin1(header), l = QString::fromLatin1(lines);
        TotalsInput in;
        in.strategy = LineTableTotals(l);
        in.discount = M(remise);
        in.sign = sign;
        in.paymentMode = 2;
        int num = 0;
        for (const DocLine& d : docLines) {
            const bool article = d.art > 0;
            rows::Line(conn(), l, id, ++num, d.art, QLatin1String(d.qte), QLatin1String(d.pu),
                       {{"REMISE", QLatin1String(d.remise)},
                        {"TVA", article ? "19" : "0"},
                        {"CTL", QLatin1String(d.ctl)},
                        {"DESIG", QString::fromUtf8(d.desig)},
                        {"AVOIR", article ? sign : 0}});
            in.lines.push_back({M(d.qte), M(d.pu), M(d.remise), article ? M("19") : Money(), Money()});
        }
        const DocTotalsValue t = DocTotals(in);
        rows::Values v{{"AVOIR", sign},
                       {"MP", 2},
                       {"REMISE", QLatin1String(remise)},
                       {"MTHT", t.amountHT.toString(2)},
                       {"MTTVA", t.amountTVA.toString(2)},
                       {"MTREMISE", t.discount.toString(2)},
                       {"MTTMB", "0"},
                       {"MT_TH", "0"}};
        if (h == QLatin1String("FENT")) {
            v.insert(QStringLiteral("ID_CLIENT"), 10);
            v.insert(QStringLiteral("USERID"), QStringLiteral("ADMIN"));
            v.insert(QStringLiteral("ID_CHAUF"), 5);
            v.insert(QStringLiteral("TYPE_REM"), QStringLiteral("T"));
            v.insert(QStringLiteral("PRIX_TTC"), 0);
        } else {
            v.insert(QStringLiteral("ID_FOUR"), 20);
        }
        rows::Header(conn(), h, id, QString::fromLatin1(no), date, v);
    }

    // A sum over the stored headers.
    Money stored(const QString& expression, const QString& table) {
        fb::Query q(conn(), QStringLiteral("SELECT SUM(%1) FROM %2").arg(expression, table));
        q.Open();
        return q.FieldByIndex(0).AsDecimal();
    }

    // The listing of the catalogue over the year, as its print button makes it.
    std::optional<report::ReportPages> listing(int number, const char* code,
                                               const std::function<void(CatalogueCriteria&)>& more) {
        CatalogueCriteria c;
        c.reportNo = number;
        c.reportCode = QString::fromLatin1(code);
        c.exerciseYear = 2024;
        const QDate from(2024, 1, 1), to(2024, 12, 31);
        c.dateDebText = c.salesFromText = c.purchasesFromText = FormatDate(from);
        c.dateFinText = c.salesToText = c.purchasesToText = FormatDate(to);
        c.dateDebEnabled = true;
        c.periodA = c.periodB = c.periodC = {from, to};
        c.endDate = to;
        c.periodText = QStringLiteral("Du %1 au %2").arg(c.dateDebText, c.dateFinText);
        c.customerCode = QStringLiteral("10");
        c.customerName = QStringLiteral("ALPHA");
        if (more) more(c);
        DispatchOutcome o = PrepareCatalogueReport(c);
        if (o.kind != DispatchOutcome::Ready || !o.listing) {
            ADD_FAILURE() << "not printed: " << int(o.kind) << " " << o.message.toStdString();
            return std::nullopt;
        }
        o.listing->Unattended = true;
        return RunListingHeadless(*o.listing);
    }
};

QStringList texts(const report::ReportPages& pages, const char* name) {
    QStringList out;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(QLatin1String(name))) out << i->text.trimmed();
    return out;
}

QSet<QString> allTexts(const report::ReportPages& pages) {
    QSet<QString> out;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.textsInReadingOrder()) out << i->text.trimmed();
    return out;
}

TEST_F(ListingLineAmountsTest, EveryListingPrintsTheLinesAndTotalsItsDocumentsHold) {
    // What the documents store: the invoices' pre-tax amount after every
    // discount and their VAT; the purchase's.
    const Money salesNet = stored(QStringLiteral("MTHT - MTREMISE"), QStringLiteral("FENT"));
    const Money salesVat = stored(QStringLiteral("MTTVA"), QStringLiteral("FENT"));
    const Money buyNet = stored(QStringLiteral("MTHT - MTREMISE"), QStringLiteral("FENT_H"));
    const Money buyVat = stored(QStringLiteral("MTTVA"), QStringLiteral("FENT_H"));
    ASSERT_EQ(salesNet, M("811.62")); // 1 396.75 - 585.13
    ASSERT_EQ(buyNet, M("5686.92"));
    const Money ticketVat = M("355.66"), ticketNet = M("1871.95");
    auto text = [](Money m) { return listing::MoneyText(m); };
    auto article = [](CatalogueCriteria& c) {
        c.articleCode = QStringLiteral("5");
        c.articleName = QStringLiteral("HUILE");
    };
    auto detail = [](CatalogueCriteria& c) { c.withDetail = c.withDetail1 = true; };

    struct Case {
        int number;
        const char* code;
        std::function<void(CatalogueCriteria&)> criteria;
        const char* rows; // the item printing the line amounts
        int count; // how many it prints: the article lines (and the discounts' row)
        QStringList shown; // among them
        QStringList absent; // printed nowhere
        std::vector<std::pair<const char*, QString>> totals; // item, its text
    } cases[] = {
        // the sales detail: the line after its 10 %, at its net unit price; HUILE's
        // total nets the credit note
        {66,
         "RPT_DET_VENTE_HA",
         nullptr,
         "dbMONTANT",
         3,
         {"1 170.26", "300.00", "-585.13"},
         {"1 300.30", "-650.15", "650.15", "-1 - ????", "B.L n° 000007 du 01/03/2024"},
         // under the lines, the invoice's 5 % and what is left: the invoices'
         {{"gtotMONTANT", "585.13"}, {"totMONTANT", "885.13"}, {"vSum0", "-73.51"}, {"vSum1", text(salesNet)}}},
        // the customer's recap: the ticket's VAT under "Taxes", its pre-tax
        // part under "Montant H. T", each line pre-tax after its discount
        {2,
         "RPT_CFD",
         detail,
         "sdTOTAL",
         4,
         {"1 170.26", "300.00", "-585.13", "1 871.95"},
         {"1 300.30", "2 227.62"},
         {{"totMT_HT", text(salesNet + ticketNet)}, {"totTAXES", text(salesVat + ticketVat)}}},
        {8, "RPT_LIST_FACT", detail, "sdTOTAL", 3, {"1 170.26", "300.00", "-585.13"}, {"1 300.30"}, {}},
        {16, "RPT_LIST_HA", detail, "sdTOTAL", 2, {"4 660.30", "1 202.50"}, {"4 755.50", "S/TOTAL"}, {}},
        {52,
         "RPT_ETAT_V_USER",
         detail,
         "sdTOTAL",
         4,
         {"1 170.26", "300.00", "-585.13", "1 871.95"},
         {"1 300.30", "2 227.62"},
         {}},
        {55, "RPT_ETAT_V_CHAUF", detail, "sdTOTAL", 3, {"1 170.26", "300.00", "-585.13"}, {"1 300.30"}, {}},
        // the lines by article: the net unit price cut before the quantity
        // (1 170.27 and 222.35 otherwise), no row for the title or blank line
        {20,
         "RPT_LIST_HV",
         nullptr,
         "dbTTC",
         3,
         {"1 392.60", "357.00", "-696.30"},
         {"1 392.62", "************", "-1"},
         {}},
        {20, "RPT_LIST_H_A", nullptr, "dbTTC", 2, {"5 545.75", "1 430.97"}, {"5 545.86", "************", "-1"}, {}},
        // the purchases by family, their own discount in a row of its own
        {44, "RPT_HA_FAM", nullptr, "dbTOT_FAM", 2, {"6 976.72", "-209.29"}, {}, {{"vSum0", text(buyNet + buyVat)}}},
        // every invoice line pre-tax, then the invoices' own discount
        {50,
         "RPT_V_ART_DET",
         nullptr,
         "dbTOTAL",
         4,
         {"1 170.26", "300.00", "-585.13", "-73.51"},
         {"1 300.30"},
         {{"totTOTAL", text(salesNet)}}},
        // the customer's palmarès of one article: its credit note nets it
        {11,
         "RPT_PALMARES",
         [article](CatalogueCriteria& c) {
             article(c);
             c.palmCustomerCode = QStringLiteral("10");
             c.palmCustomerName = QStringLiteral("ALPHA");
         },
         "dbTOTAL",
         2,
         {"1 170.26", "-585.13"},
         {"1 300.30"},
         {{"lblTotQ", "1.00"}, {"lblTotG", "585.13"}}},
        // the article's palmarès: the invoices at their net price, the ticket pre-tax
        {13, "RPT_PALM_ART", article, "dbTOTAL", 2, {"585.13", "1 871.95"}, {"650.15"}, {{"lblTotG", "2 457.08"}}},
        // the comparison: the ticket's VAT among the sales'
        {29,
         "RPT_VENTE_HA",
         nullptr,
         "dbMT_TVA",
         4,
         {"355.66"},
         {},
         {{"lTotHtV", text(salesNet + ticketNet)},
          {"lTotTvaV", text(salesVat + ticketVat)},
          {"lTotHtH", text(buyNet)},
          {"lTotTvaH", text(buyVat)},
          {"lDifTva", text(salesVat + ticketVat - buyVat)}}},
        // the sales at average cost: the invoices' article lines only
        {69, "RPT_VENTE_CLT_ART", nullptr, "dbID_ART", 3, {"5", "6"}, {"-1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " " + c.code);
        MsgBoxScript boxes;
        const auto pages = listing(c.number, c.code, c.criteria);
        ASSERT_TRUE(pages.has_value()) << boxes.texts().join(QStringLiteral(" / ")).toStdString();
        const QStringList rows = texts(*pages, c.rows);
        EXPECT_EQ(rows.size(), c.count) << rows.join(QStringLiteral(" | ")).toStdString();
        for (const QString& t : c.shown) EXPECT_TRUE(rows.contains(t)) << c.rows << " lacks " << t.toStdString();
        const QSet<QString> everything = allTexts(*pages);
        for (const QString& t : c.absent) EXPECT_FALSE(everything.contains(t)) << "prints " << t.toStdString();
        for (const auto& [name, total] : c.totals) {
            const QStringList printed = texts(*pages, name);
            EXPECT_EQ(printed.value(0), total) << name;
        }
    }
}

} // namespace listing_line_amounts
