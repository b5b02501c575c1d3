/*
 * Builds a small dossier of stock and packaging rows in the test database before each test, and
 * gives the tests helpers to add more rows and to read back what a report printed. SetUp fixes the
 * working context, inserts the parties, articles and depots, then the documents that refer to
 * their ids, and opens the data module and registers the listings last. The row helpers used by
 * SetUp are the ones a test calls for extra movements, so such rows have the same shape as the
 * basic ones. Expected figures in the tests are literal, so a changed row here means working them
 * out again.
 */
#pragma once
// A small dossier of stock movements whose figures are worked out by hand, for
// the stock statement, the stock card and the article listings, and a few
// packaging movements for the packaging situations.
//
// Depots A and B; the financial year 2024.
//  art  designation  family     cond  pack     packaging     visible
//  1    CAFE 250G    EPICERIE   12    CARTON   -             1
//  2    EAU 1.5L     BOISSONS   6     PACK     1 (CAISSE)    1
//  3    THE VERT     EPICERIE   0     -        -             0 (hidden)
//  4    SUCRE        EPICERIE   1     -        -             1 (no movement)
//  6    BIERE        BOISSONS   12    -        2 (BOUTEILLE) 1
//
// Article 1 (the movements, depot in brackets):
//  opening stock    60 = 50 (A) + 10 (B)
//  10/01 purchase H00001 +20 (A)     05/02 move M +4 (A)      15/03 sale V1 5 (A)
//  20/06 purchase H00002 +12 (B)     25/06 supplier credit H00003 2 out (A)
//  01/07 till ticket 3               10/07 sale V2 8 (B)      12/07 credit note V3 1 back (A)
//  20/07 move -2.5 (B) at 10.33      21/07 move 0 (A)         01/08 transfer A -> B 6
//  stock 30/06: 89; 31/12: 76.5 (depot A 62, depot B 17.5; the till ticket
//  leaves no depot: the counter has none, two depots and no default one)
// Article 2: opening 30 (A); 15/03 sale V4 of 12 to ALPHA.
// Article 6: 15/03 sale V5 of 25 to ALPHA.
// Packaging: ALPHA (rep KARIM) opening 5 CAISSE, return note 1 on 15/03 of 3
// CAISSE; BETA (rep SAMI) opening 10 BOUTEILLE.
#include <QDate>
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "report/PageModel.h"
#include "reports/Register.h"
#include "support/ListingRun.h"
#include "support/Printers.h"
#include "support/Rows.h"
#include "support/SessionFixture.h"

namespace stockfix {

// Collects the texts of the items with this name, page after page, into one list. Two lists can be
// matched by index only when each printed row has both items: on the stock card the opening row
// has no piece number, so that list is one shorter than the rows.
inline QStringList shown(const report::ReportPages& pages, const QString& name) {
    QStringList l;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(name)) l << i->text;
    return l;
}

// A missing item gives "<absent>" rather than an empty text, so a failed comparison tells an item
// that was not printed from one printed empty.
inline QString shownFirst(const report::ReportPages& pages, const QString& name) {
    const QStringList l = shown(pages, name);
    return l.isEmpty() ? QStringLiteral("<absent>") : l.first();
}

// Tests derive from this class and start from the same dossier. A subclass with its own SetUp must
// call this one first, since the depot and family ids are 0 until it has run.
class StockTest : public SessionFixture {
protected:
    int depotA = 0, depotB = 0;
    // the ids the tables' triggers gave
    qint64 famDrinks = 0, famGrocery = 0, crate = 0, bottle = 0, karim = 0, sami = 0;

    void SetUp() override {
        SessionFixture::SetUp();
        SetLocaleFormats();
        // The context is reached by reference and tests change it, for instance to print in packs
        // or whole units, so the settings the expected texts depend on are put back here for each
        // test.
        WorkingContext& wc = WC();
        wc.ExerciseYear = 2024;
        wc.CompanyStatut = QStringLiteral("SARL NARDEX TEST");
        wc.PrintIntegerQty = false;
        wc.InventoryInPacks = false;
        wc.AmountDecimals = 2;
        wc.UsePack = false;
        depotA = rows::Depot(conn(), QStringLiteral("DEPOT A"));
        depotB = rows::Depot(conn(), QStringLiteral("DEPOT B"));
        // Families, packagings and reps get their ids from the database, so the returned values
        // are kept for the rows below; articles, parties and documents use fixed numbers the tests
        // can name.
        famDrinks =
            rows::InsertReturning(conn(), QStringLiteral("FFAM"),
                                  {{QStringLiteral("LIBELLE"), QStringLiteral("BOISSONS")}}, QStringLiteral("ID_FAM"));
        famGrocery =
            rows::InsertReturning(conn(), QStringLiteral("FFAM"),
                                  {{QStringLiteral("LIBELLE"), QStringLiteral("EPICERIE")}}, QStringLiteral("ID_FAM"));
        crate = rows::InsertReturning(conn(), QStringLiteral("FEMB"),
                                      {{QStringLiteral("NO_ORD"), 1},
                                       {QStringLiteral("DIMINUTIF"), QStringLiteral("CS")},
                                       {QStringLiteral("LIBELLE"), QStringLiteral("CAISSE")}},
                                      QStringLiteral("ID_EMB"));
        bottle = rows::InsertReturning(conn(), QStringLiteral("FEMB"),
                                       {{QStringLiteral("NO_ORD"), 2},
                                        {QStringLiteral("DIMINUTIF"), QStringLiteral("BT")},
                                        {QStringLiteral("LIBELLE"), QStringLiteral("BOUTEILLE")}},
                                       QStringLiteral("ID_EMB"));
        karim = rows::InsertReturning(conn(), QStringLiteral("FCOM"),
                                      {{QStringLiteral("NOM"), QStringLiteral("KARIM")}}, QStringLiteral("ID_COM"));
        sami = rows::InsertReturning(conn(), QStringLiteral("FCOM"), {{QStringLiteral("NOM"), QStringLiteral("SAMI")}},
                                     QStringLiteral("ID_COM"));
        // A packaging id of -1 means none. The pack sizes matter to the quantity texts: 76.5 of
        // article 1 at 12 a carton reads 6.375 cartons.
        article(1, "CAFE 250G", famGrocery, "12", "CARTON", -1);
        article(2, "EAU 1.5L", famDrinks, "6", "PACK", crate);
        // VISIBLE is passed here so that article() does not put its default of 1.
        article(3, "THE VERT", famGrocery, "0", "", -1, {{QStringLiteral("VISIBLE"), 0}});
        article(4, "SUCRE", famGrocery, "1", "", -1);
        article(6, "BIERE", famDrinks, "12", "", bottle);
        // The ids 10 and 11 are the ones the sales, the ticket and the packaging rows below refer
        // to.
        rows::Client(conn(), 10, QStringLiteral("ALPHA"), {{QStringLiteral("ID_COM"), karim}});
        rows::Client(conn(), 11, QStringLiteral("BETA"), {{QStringLiteral("ID_COM"), sami}});
        // purchase() writes supplier 20 in its headers, so this id must stay in step with it.
        rows::Supplier(conn(), 20, QStringLiteral("GROSSISTE"));

        opening(1, "50", depotA);
        opening(1, "10", depotB);
        opening(2, "30", depotA);
        // The third document is a credit: its quantity stays positive and the -1 turns it round.
        // The statement nets it within the entries, 20 + 12 - 2, with the move of 4 making 34,
        // while the stock card shows it as 2 going out.
        purchase(1, "00001", QDate(2024, 1, 10), 1, "20", depotA);
        purchase(2, "00002", QDate(2024, 6, 20), 1, "12", depotB);
        purchase(3, "00003", QDate(2024, 6, 25), 1, "2", depotA, -1);
        move(1, QDate(2024, 2, 5), 1, "4", depotA, 1, "0", "ENTREE");
        // The quantity carries its own sign and is not multiplied by the direction: -2.5 with -1
        // takes 2.5 out, bringing 79 down to 76.5.
        move(2, QDate(2024, 7, 20), 1, "-2.5", depotB, -1, "10.33", "CASSE");
        // A move of nothing still gets its row on the stock card, with the balance left at 76.5.
        move(3, QDate(2024, 7, 21), 1, "0", depotA, 1, "0", "RIEN");
        sale(1, "000001", QDate(2024, 3, 15), 10, 1, "5", "100", depotA);
        sale(2, "000002", QDate(2024, 7, 10), 11, 1, "8", "100", depotB);
        // A credit note, again by the -1 and not by a negative quantity: the statement counts
        // sales as 5 + 8 - 1 = 12 out.
        sale(3, "000003", QDate(2024, 7, 12), 10, 1, "1", "100", depotA, -1);
        sale(4, "000004", QDate(2024, 3, 15), 10, 2, "12", "50", depotA);
        sale(5, "000005", QDate(2024, 3, 15), 10, 6, "25", "40", depotA);
        rows::Ticket(conn(), 1, QDate(2024, 7, 1),
                     {{QStringLiteral("HFACT"), QTime(9, 0)}, {QStringLiteral("ID_CLIENT"), QStringLiteral("11")}});
        // A ticket an older dossier kept as leaving no depot (two depots and
        // none by default): such a line is refused now, the ones kept stay.
        conn().ExecuteImmediate(QStringLiteral("ALTER TRIGGER FDET_CS_BI0 INACTIVE"));
        // In Firebird a trigger change takes effect at the commit, so without this one the insert
        // below would still meet the active trigger.
        conn().Commit();
        // With depot -1 the 3 units lower the article's total but no depot's stock: 62 + 17.5 - 3
        // = 76.5.
        rows::Insert(conn(), QStringLiteral("FDET_CS"),
                     {{QStringLiteral("ID_FACT"), 1},
                      {QStringLiteral("NUM"), 1},
                      {QStringLiteral("ID_ART"), 1},
                      {QStringLiteral("QTE"), QStringLiteral("3")},
                      {QStringLiteral("P_UNIT"), QStringLiteral("120")},
                      {QStringLiteral("ID_DEPOT"), -1}});
        // The trigger must be active again for the tests that insert ticket lines without a depot
        // and expect the default one to be filled in.
        conn().ExecuteImmediate(QStringLiteral("ALTER TRIGGER FDET_CS_BI0 ACTIVE"));
        conn().Commit();
        // The header holds both depots and the line only the article and quantity. The 6 units
        // leave A and enter B, so they show in a statement for one depot and cancel out over all
        // depots.
        rows::Insert(conn(), QStringLiteral("FENT_TR"),
                     {{QStringLiteral("ID_FACT"), 1},
                      {QStringLiteral("NOFACT"), QStringLiteral("000001")},
                      {QStringLiteral("DFACT"), QDate(2024, 8, 1)},
                      {QStringLiteral("HFACT"), QTime(10, 0)},
                      {QStringLiteral("ID_DEPOT_SRC"), depotA},
                      {QStringLiteral("ID_DEPOT_DST"), depotB}});
        rows::Insert(conn(), QStringLiteral("FDET_TR"),
                     {{QStringLiteral("ID_FACT"), 1},
                      {QStringLiteral("NUM"), 1},
                      {QStringLiteral("ID_ART"), 1},
                      {QStringLiteral("QTE"), QStringLiteral("6")}});
        // packaging
        packOpening("C", 10, crate, 5);
        packOpening("C", 11, bottle, 10);
        // Header and line are tied by ID_FACT 1, as in the transfer above; the numbers can repeat
        // because each kind of document has its own tables.
        rows::Insert(conn(), QStringLiteral("FENT_EMB_CL"),
                     {{QStringLiteral("ID_FACT"), 1},
                      {QStringLiteral("ID_CLIENT"), 10},
                      {QStringLiteral("DFACT"), QDate(2024, 3, 15)},
                      {QStringLiteral("NOFACT"), QStringLiteral("00001")}});
        rows::Insert(conn(), QStringLiteral("FDET_EMB_CL"),
                     {{QStringLiteral("ID_FACT"), 1},
                      {QStringLiteral("ID_EMB"), crate},
                      {QStringLiteral("QTE"), QStringLiteral("3")}});
        // Comes after the rows are in place. The data module reads through DM()->NARDEX, a
        // connection other than conn(), so work rows written there, such as the card's, are not
        // seen from conn().
        openDataModule(true);
        // The print button and the PDF command find their listing through this registry, by class
        // name.
        RegisterReportsListings();
    }

    // Fills the columns common to the articles over those given in more. A value passed for one of
    // the columns set here is overwritten, except VISIBLE, which is kept when present.
    void article(qint64 id, const char* desig, qint64 fam, const char* cond, const char* pack, qint64 emb,
                 rows::Values more = {}) {
        more[QStringLiteral("ID_FAM")] = fam;
        more[QStringLiteral("COND")] = QString::fromLatin1(cond);
        more[QStringLiteral("EMBALLAGE")] = QString::fromLatin1(pack);
        more[QStringLiteral("ID_EMBALLAGE")] = emb;
        if (!more.contains(QStringLiteral("VISIBLE"))) more[QStringLiteral("VISIBLE")] = 1;
        more[QStringLiteral("P_VENTE")] = QStringLiteral("100");
        more[QStringLiteral("TVA")] = QStringLiteral("19");
        more[QStringLiteral("CODE_B")] = QStringLiteral("B%1").arg(id);
        more[QStringLiteral("UM")] = QStringLiteral("U");
        rows::Article(conn(), id, QString::fromLatin1(desig), more);
    }
    // Adds one opening row for an article in a depot; an article held in two depots takes two
    // calls, and their sum is its opening stock, 50 + 10 = 60 for article 1.
    void opening(qint64 art, const char* qte, int depot) {
        rows::Insert(conn(), QStringLiteral("T_STK_INIT"),
                     {{QStringLiteral("ID_ART"), art},
                      {QStringLiteral("QTE"), QString::fromLatin1(qte)},
                      {QStringLiteral("ID_DEPOT"), depot}});
    }
    // Writes a document of a single line, at 08:00 and at a unit price of 50. The avoir value, 1
    // for a purchase or -1 for a credit, goes on both header and line so that the two agree.
    void purchase(qint64 id, const char* no, const QDate& d, qint64 art, const char* qte, int depot, int avoir = 1,
                  const QDate& dlc = QDate()) {
        rows::Header(conn(), QStringLiteral("FENT_H"), id, QString::fromLatin1(no), d,
                     {{QStringLiteral("ID_FOUR"), 20},
                      {QStringLiteral("HFACT"), QTime(8, 0)},
                      {QStringLiteral("AVOIR"), avoir}});
        // Without an expiry date an empty QVariant is passed, rather than an invalid QDate.
        rows::Line(conn(), QStringLiteral("FDET_H"), id, 1, art, QString::fromLatin1(qte), QStringLiteral("50"),
                   {{QStringLiteral("ID_DEPOT"), depot},
                    {QStringLiteral("AVOIR"), avoir},
                    {QStringLiteral("DLC"), dlc.isValid() ? QVariant(dlc) : QVariant()}});
    }
    // Writes a sale of a single line, dated 11:00. The hour counts for the card's order: a card
    // built with the time 12:00 puts that day's moves after this sale.
    void sale(qint64 id, const char* no, const QDate& d, qint64 client, qint64 art, const char* qte, const char* pu,
              int depot, int avoir = 1) {
        rows::Header(conn(), QStringLiteral("FENT"), id, QString::fromLatin1(no), d,
                     {{QStringLiteral("NOFACT1"), QString::fromLatin1(no)},
                      {QStringLiteral("ID_CLIENT"), client},
                      {QStringLiteral("HFACT"), QTime(11, 0)},
                      {QStringLiteral("AVOIR"), avoir}});
        rows::Line(conn(), QStringLiteral("FDET"), id, 1, art, QString::fromLatin1(qte), QString::fromLatin1(pu),
                   {{QStringLiteral("ID_DEPOT"), depot}, {QStringLiteral("AVOIR"), avoir}});
    }
    // No hour is stored with a move; the stock card places it at the time given in its request.
    // The sign of qte must already say whether stock comes in or goes out, sens being only stored
    // beside it.
    void move(qint64 id, const QDate& d, qint64 art, const char* qte, int depot, int sens, const char* pu,
              const char* label) {
        rows::Insert(conn(), QStringLiteral("MVT_STK"),
                     {{QStringLiteral("ID_MVT"), id},
                      {QStringLiteral("DATE_MVT"), d},
                      {QStringLiteral("ID_ART"), art},
                      {QStringLiteral("QTE"), QString::fromLatin1(qte)},
                      {QStringLiteral("ID_DEPOT"), depot},
                      {QStringLiteral("SENS"), sens},
                      {QStringLiteral("P_UNIT"), QString::fromLatin1(pu)},
                      {QStringLiteral("LIBELLE"), QString::fromLatin1(label)}});
    }
    // The type goes with the party id, here "C" with the client ids 10 and 11.
    void packOpening(const char* type, qint64 party, qint64 emb, int qte) {
        rows::Insert(conn(), QStringLiteral("SLD_EMB"),
                     {{QStringLiteral("TYPE_TIERS"), QString::fromLatin1(type)},
                      {QStringLiteral("ID_TIERS"), party},
                      {QStringLiteral("ID_EMB"), emb},
                      {QStringLiteral("QTE"), qte}});
    }
    // A quantity summed by the database, as the listings print it.
    QString sqlQty(const QString& sql) {
        fb::Query q(conn(), sql);
        q.Open();
        // Reads the first field of the first row without testing for an end, so the query must
        // return a row, as a SUM without grouping does. Outer spaces are cut so that the text can
        // be compared with a printed item.
        return FormatCurrency(q.FieldByIndex(0).AsDecimal()).trimmed();
    }
};

} // namespace stockfix
