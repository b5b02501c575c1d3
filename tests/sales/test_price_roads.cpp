// One price and one stock rule on every road that writes a sales line: the
// same shop (an article at 100.00 before tax, VAT 19 %, levels 91 to 94, a
// bracket of 85.00 from 10 units, a customer's own price of 88.00, a cost of
// 60.00, two depots of which the default one is empty) sold by the quantity
// dialog and its picker, the barcode entry, the quick-entry window, the
// invoice's panel, the keypad and the counter; each road is held to the
// same proposed price and the same stock answer under each setting.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include "DocHarness.h"
#include "core/Settings.h"
#include "sales/LineEntryPanel.h"
#include "sales/UAddArt.h"
#include "sales/UAddArt_Quick.h"
#include "sales/UFact.h"
#include "sales/UFact_V_Comptoir.h"
#include "sales/UQte.h"
#include "sales/UQte_Code_B.h"
#include "ui/UDBGrid.h"
#include "ui/UListFrame.h"
#include "ui/UQueryModel.h"

using namespace docharness;

namespace {

// Windows are driven through their own fields and keys, against one small shop that the fixture
// lays down afresh for each test. The by... helpers open a window on one customer's invoice, type
// quantities and return the price shown as Money, without saving, so a single table of rules can
// be crossed with a table of windows. The stock tests go further: they save, then judge by the
// FDET rows written and by the texts MsgBoxScript collected. Settings live in the shared WC(), so
// a test sets the ones it depends on before it opens a window. Invoices are numbered 1000 plus the
// customer's id throughout.
constexpr int kRoadArt = 1;
// The invoices of the three customers: plain (category 0), category 2, and
// the one with his own price.
constexpr int kRoadPlain = 2, kRoadCategory = 3, kRoadOwn = 4;

// Takes out the plain blanks that group thousands, so a shown "1 234.50" reaches Money::fromString
// as "1234.50". The blanks are removed from a copy, since remove() changes the string it is called
// on.
Money roadMoney(const QString& s) { return Money::fromString(QString(s).remove(QLatin1Char(' '))); }

// The shop's prices are all different, so the figure a window shows tells which rule supplied it:
// 100 is the article's own, 92 the second level, 88 the customer's and 85 the bracket. A new price
// added to the shop should keep that property, or a wrong choice could pass for the right one.
class PriceRoads : public DocTest {
protected:
    // Two depots, MAGASIN (1) the dossier's default and RESERVE (2).
    void twoDepotsTheFirstTheDefault() {
        exec(QStringLiteral("DELETE FROM FDEPOT"));
        exec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')"));
        exec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'RESERVE')"));
        // Sets the ids again from the names, so MAGASIN is 1 and RESERVE is 2 whatever numbers the
        // two inserts ended up storing. The tests write these ids as literals.
        exec(QStringLiteral("UPDATE FDEPOT SET ID_DEPOT=IIF(LIBELLE='MAGASIN', 1, 2)"));
        // The seeding comes before the update because an UPDATE on a T_PARAMS without a row would
        // succeed and change nothing.
        DossierSettings().SeedParams(conn());
        exec(QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF=1"));
        // The context in memory is set by hand as well: the SQL just above changes the table, not
        // the values already held in WC().
        WC().DefaultDepotId = 1;
        WC().MultiDepot = true;
    }

    // The base set-up runs first because the statements here need its connection. The article and
    // the customers go in before the price rows and invoices that carry their ids.
    void SetUp() override {
        DocTest::SetUp();
        WorkingContext& wc = WC();
        wc.UsePack = false;
        // With 0 a shortage is let through without a message. The article starts with a stock of
        // 0, so any other value would bring the stock rule into the price tests.
        wc.StockShortageAction = 0;
        wc.CreditLimitAction = 0;
        wc.OptTarvo = false;
        wc.StampFormula.clear();
        wc.DocNumberFormat = 0;
        // Both price tables are emptied so that the one bracket and the one own price inserted
        // below are the only special prices a window can find.
        exec(QStringLiteral("DELETE FROM T_OTHER_PRICE"));
        exec(QStringLiteral("DELETE FROM PV_CLT"));
        addArticle(kRoadArt, QStringLiteral("ARTICLE"), 100, 60, 0,
                   {{QStringLiteral("CODE_B"), QStringLiteral("1001")},
                    {QStringLiteral("TVA"), 19.0},
                    {QStringLiteral("PV1"), 91.0},
                    {QStringLiteral("PV2"), 92.0},
                    {QStringLiteral("PV3"), 93.0},
                    {QStringLiteral("PV4"), 94.0}});
        addClient(kRoadPlain, QStringLiteral("PLAIN"));
        // Category 2 leads to PV2, hence the 92.00 expected for this customer.
        addClient(kRoadCategory, QStringLiteral("CATEGORIE"), {{QStringLiteral("ID_CAT"), 2}});
        addClient(kRoadOwn, QStringLiteral("PRIX PROPRE"));
        // 88 lies between the bracket's 85 and the article's 100. At 10 units the customer could
        // get either 88 or 85, and the two figures show which rule came first.
        insert(QStringLiteral("PV_CLT"), {{"ID_CLIENT", kRoadOwn}, {"ID_ART", kRoadArt}, {"P_VENTE", 88.0}});
        insert(QStringLiteral("T_OTHER_PRICE"),
               {{"ID_PRICE", 1}, {"ID_ART", kRoadArt}, {"QTE_MIN", 10.0}, {"QTE_MAX", 999.0}, {"PRIX", 85.0}});
        for (int c : {kRoadPlain, kRoadCategory, kRoadOwn}) addDocument(QStringLiteral("FENT"), 1000 + c, c);
    }
    // Repeats the ID_CAT given to the customers in SetUp, for the windows whose ClientCategory a
    // test fills itself. The two must change together. The panel needs no such help: it is given
    // only the invoice number.
    static int category(int client) { return client == kRoadCategory ? 2 : 0; }

    // The price each road shows for a customer's line after the quantities
    // typed one after the other.
    using Road = std::function<Money(int client, const QList<int>& quantities)>;

    // Goes through the picker, not straight to the dialog: the picker's current row is what
    // FillQuantityDialog works from, so the price rule is exercised with the customer, category
    // and article the picker knows. The dialog is only shown and hidden, so no line is written.
    Money byDialog(int client, const QList<int>& quantities) {
        TfrmAddArt p;
        p.DocKind = QStringLiteral("V");
        p.DetailTable = QStringLiteral("FDET");
        p.IdFact = 1000 + client;
        p.IdParty = client;
        p.ClientCategory = category(client);
        UQueryModel lines(dm->NARDEX, QStringLiteral("SELECT * FROM FDET WHERE ID_FACT=%1").arg(1000 + client));
        lines.open();
        // The picker is handed the address of a local query, which therefore has to stay open and
        // in place for as long as the picker is used.
        p.DetailQuery = &lines;
        p.Prepare();
        p.List->refresh(QVariant(kRoadArt));
        TfrmQte q;
        p.FillQuantityDialog(q, p.List->currentRow());
        q.show();
        // The quantities go one after the other into the same open dialog. With {10, 9} the price
        // must drop to 85 and then climb back to 100, which a fresh dialog for each quantity would
        // not show.
        for (int n : quantities) typeInto(&q, QStringLiteral("edQte"), QString::number(n));
        const Money shown = roadMoney(q.cmbPrix->currentText());
        q.hide();
        return shown;
    }
    // Return in the code box is what brings the article in, so it has to come before the
    // quantities: the price follows the quantity of a known article.
    Money byBarcode(int client, const QList<int>& quantities) {
        auto w = std::make_unique<TfrmQte_Code_B>();
        w->DocKind = QStringLiteral("V");
        w->DetailTable = QStringLiteral("FDET");
        w->IdFact = 1000 + client;
        w->IdParty = client;
        w->ClientCategory = category(client);
        w->show();
        typeInto(w.get(), QStringLiteral("edCode"), QStringLiteral("1001"));
        QTest::keyClick(w->edCode, Qt::Key_Return);
        for (int n : quantities) typeInto(w.get(), QStringLiteral("edQte"), QString::number(n));
        return roadMoney(w->cmbPrix->currentText());
    }
    Money byQuickWindow(int client, const QList<int>& quantities) {
        auto w = std::make_unique<TfrmAddArt_Quick>();
        w->DocKind = QStringLiteral("V");
        w->DetailTable = QStringLiteral("FDET");
        w->IdFact = 1000 + client;
        w->IdParty = client;
        w->ClientCategory = category(client);
        w->Avoir = 1;
        w->show();
        // The row is looked up by article id, so the test does not depend on how the grid is
        // sorted. Making it current takes the place of typing a code.
        w->grid->setCurrentRowIndex(w->articles->findRow(QStringLiteral("ID_ART"), kRoadArt));
        for (int n : quantities) typeInto(w.get(), QStringLiteral("edQte"), QString::number(n));
        return roadMoney(w->edPrix->text());
    }
    // Uses the real invoice window: F2 in the grid starts the entry, then the code and Return
    // bring the article in. The price is read before the window closes, while the panel still
    // holds the line.
    Money byPanel(int client, const QList<int>& quantities) {
        auto w = std::make_unique<TFrmFact>();
        w->IdFact = 1000 + client;
        w->show();
        LineEntryPanel* p = w->pnlSaisie;
        QTest::keyClick(w->Grid, Qt::Key_F2);
        typeInto(p, QStringLiteral("edCode"), QStringLiteral("1001"));
        QTest::keyClick(p->edCode, Qt::Key_Return);
        for (int n : quantities) typeInto(p, QStringLiteral("edQte"), QString::number(n));
        const Money shown = roadMoney(p->cmbPrix->currentText());
        // Answers No to a question raised by the close, in place of the Yes given by the calling
        // test. The line typed in the panel has not been saved at that point.
        MsgBoxScript box({}, mrNo);
        w->close();
        return shown;
    }
};

} // namespace

// Roads x price rules: every road proposes the price the one rule gives, and
// follows the quantity both ways.
TEST_F(PriceRoads, EveryRoadProposesThePriceOfTheOneRule) {
    struct Rule {
        const char* name;
        int client;
        QList<int> quantities;
        const char* price;
    } rules[] = {
        {"the article's price", kRoadPlain, {1}, "100.00"},
        {"the customer's category", kRoadCategory, {1}, "92.00"},
        {"the customer's own price", kRoadOwn, {1}, "88.00"},
        {"the bracket at 10 units", kRoadPlain, {10}, "85.00"},
        {"back under the bracket", kRoadPlain, {10, 9}, "100.00"},
        {"the own price before the bracket", kRoadOwn, {10}, "88.00"},
    };
    const std::pair<const char*, Road> roads[] = {
        {"quantity dialog", [this](int c, const QList<int>& q) { return byDialog(c, q); }},
        {"barcode entry", [this](int c, const QList<int>& q) { return byBarcode(c, q); }},
        {"quick window", [this](int c, const QList<int>& q) { return byQuickWindow(c, q); }},
        {"panel", [this](int c, const QList<int>& q) { return byPanel(c, q); }},
    };
    MsgBoxScript box({}, mrYes);
    for (const auto& [road, price] : roads)
        for (const Rule& r : rules) {
            // Names the window and the rule in a failure. Without it, the one EXPECT below would
            // not tell which of the 24 combinations (4 windows x 6 rules) went wrong.
            SCOPED_TRACE(std::string(road) + " / " + r.name);
            EXPECT_EQ(price(r.client, r.quantities), roadMoney(QString::fromLatin1(r.price)));
        }
}

// The counter keeps tax-inclusive prices: the same rule, the VAT on top, and
// its bracket follows the quantity both ways (scans, "-", a typed quantity).
TEST_F(PriceRoads, TheCountersBracketFollowsTheQuantityBothWays) {
    exec(QStringLiteral("DELETE FROM FDEPOT"));
    auto w = std::make_unique<TfrmFact_V_Comptoir>();
    w->show();
    MsgBoxScript box({}, mrYes);
    auto price = [&] {
        return amount(QStringLiteral("SELECT P_UNIT FROM FDET WHERE ID_FACT=%1 AND NUM=1").arg(w->IdFact));
    };
    auto scan = [&] {
        w->edCode_B->setText(QStringLiteral("1001"));
        QTest::keyClick(w->edCode_B, Qt::Key_Return);
    };
    scan();
    // 100.00 before tax becomes 119.00 with 19 % VAT, the figure stored in P_UNIT for a counter
    // sale.
    EXPECT_EQ(price(), roadMoney(QStringLiteral("119.00")));
    // Nine more scans on top of the first make exactly 10 units, the lowest quantity of the
    // bracket.
    for (int i = 1; i < 10; ++i) scan();
    EXPECT_EQ(price(), roadMoney(QStringLiteral("101.15"))); // 85.00 + 19 %
    w->SetCurrentRow(0);
    w->StepLineQuantity(-1);
    EXPECT_EQ(price(), roadMoney(QStringLiteral("119.00"))); // 9 units: under the bracket again
    w->StepLineQuantity(1);
    EXPECT_EQ(price(), roadMoney(QStringLiteral("101.15")));
    EXPECT_TRUE(w->SetLineQuantity(Money(2)));
    EXPECT_EQ(price(), roadMoney(QStringLiteral("119.00")));
    // The counter customer's own price stands before the bracket.
    const qint64 counter = CounterClientId(dm->NARDEX);
    // Inserted only now, because an own price present earlier would have hidden the bracket in the
    // checks above. NewSale then starts a sale in which it applies from the first scan.
    insert(QStringLiteral("PV_CLT"), {{"ID_CLIENT", counter}, {"ID_ART", kRoadArt}, {"P_VENTE", 88.0}});
    w->NewSale();
    for (int i = 0; i < 10; ++i) scan();
    EXPECT_EQ(price(), roadMoney(QStringLiteral("104.72"))); // 88.00 + 19 %, at 10 units too
    w->CloseWindow();
}

// Roads x stock settings: with two depots, the default one empty and the
// other holding 10, each road checks the depot its line leaves, never the
// article's total.
TEST_F(PriceRoads, EveryRoadChecksTheStockOfItsDepot) {
    twoDepotsTheFirstTheDefault();
    addSupplier(1, QStringLiteral("FOURNI"));
    addDocument(QStringLiteral("FENT_H"), 900, 1);
    addLine(QStringLiteral("FDET_H"), 900, 1, kRoadArt, 10, 50, {{"ID_DEPOT", 2}, {"AVOIR", 1}, {"TVA", 19.0}});
    // The total of 10 covers the 4 units asked, while the default depot holds 0. A window that
    // looked at the total would let the sale through, so this figure is what gives the test its
    // meaning.
    ASSERT_EQ(amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=1")), Money(10));
    const QString shortage = QStringLiteral("La Quantité en stock est insuffisante dans ce dépôt !");
    auto linesOf = [&](int idFact) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=%1 AND ID_ART=1").arg(idFact));
    };
    // Each road sells 4 units to the plain customer from the default depot;
    // true when a line was written.
    using Sale = std::function<bool()>;
    const std::pair<const char*, Sale> roads[] = {
        {"quantity dialog",
         [&] {
             TfrmQte q;
             q.DocKind = QStringLiteral("V");
             q.DetailTable = QStringLiteral("FDET");
             q.IdFact = 1000 + kRoadPlain;
             q.IdParty = kRoadPlain;
             q.IdArt = kRoadArt;
             q.IdDepot = 1;
             // The dialog is told the article's total of 10 and the empty depot 1 together; it
             // must go by the depot.
             q.QtSt = Money(10);
             q.Tva = Money(19);
             q.cmbPrix->addItem(QStringLiteral("100.00"));
             q.show();
             typeInto(&q, QStringLiteral("edQte"), QStringLiteral("4"));
             const qint64 before = linesOf(1000 + kRoadPlain);
             q.OkAction();
             return linesOf(1000 + kRoadPlain) > before;
         }},
        {"barcode entry",
         [&] {
             auto w = std::make_unique<TfrmQte_Code_B>();
             w->DocKind = QStringLiteral("V");
             w->DetailTable = QStringLiteral("FDET");
             w->IdFact = 1000 + kRoadPlain;
             w->IdParty = kRoadPlain;
             w->show();
             typeInto(w.get(), QStringLiteral("edCode"), QStringLiteral("1001"));
             QTest::keyClick(w->edCode, Qt::Key_Return);
             typeInto(w.get(), QStringLiteral("edQte"), QStringLiteral("4"));
             // Counted just before the save, so the comparison that follows sees only what
             // OkAction adds.
             const qint64 before = linesOf(1000 + kRoadPlain);
             w->OkAction();
             return linesOf(1000 + kRoadPlain) > before;
         }},
        {"quick window",
         [&] {
             auto w = std::make_unique<TfrmAddArt_Quick>();
             w->DocKind = QStringLiteral("V");
             w->DetailTable = QStringLiteral("FDET");
             w->IdFact = 1000 + kRoadPlain;
             w->IdParty = kRoadPlain;
             w->Avoir = 1;
             w->CheckStock = true;
             w->show();
             w->grid->setCurrentRowIndex(w->articles->findRow(QStringLiteral("ID_ART"), kRoadArt));
             typeInto(w.get(), QStringLiteral("edQte"), QStringLiteral("4"));
             const qint64 before = linesOf(1000 + kRoadPlain);
             w->OkAction();
             return linesOf(1000 + kRoadPlain) > before;
         }},
        {"panel",
         [&] {
             auto w = std::make_unique<TFrmFact>();
             w->IdFact = 1000 + kRoadPlain;
             w->show();
             LineEntryPanel* p = w->pnlSaisie;
             QTest::keyClick(w->Grid, Qt::Key_F2);
             typeInto(p, QStringLiteral("edCode"), QStringLiteral("1001"));
             QTest::keyClick(p->edCode, Qt::Key_Return);
             typeInto(p, QStringLiteral("edQte"), QStringLiteral("4"));
             const qint64 before = linesOf(1000 + kRoadPlain);
             p->SaveEntryLine();
             return linesOf(1000 + kRoadPlain) > before;
         }},
        {"keypad +",
         [&] {
             // A line of 1 unit already taken from the default depot (its
             // stock then -1), grown by one.
             addLine(QStringLiteral("FDET"), 1000 + kRoadCategory, 1, kRoadArt, 1, 100,
                     {{"ID_DEPOT", 1}, {"AVOIR", 1}, {"CTL", QStringLiteral("1")}, {"TVA", 19.0}});
             auto w = std::make_unique<TFrmFact>();
             w->IdFact = 1000 + kRoadCategory;
             w->show();
             w->Grid->setCurrentRowIndex(0);
             w->StepLineQuantity(1);
             const Money q = amount(QStringLiteral("SELECT QTE FROM FDET WHERE ID_FACT=%1").arg(1000 + kRoadCategory));
             exec(QStringLiteral("DELETE FROM FDET WHERE ID_FACT=%1").arg(1000 + kRoadCategory));
             return q == Money(2);
         }},
        {"counter scan",
         [&] {
             auto w = std::make_unique<TfrmFact_V_Comptoir>();
             w->show();
             w->NewSale();
             w->edCode_B->setText(QStringLiteral("1001"));
             QTest::keyClick(w->edCode_B, Qt::Key_Return);
             // One scan asks for 1 unit, already more than the default depot has. The count is
             // taken while the window is open and IdFact names its sale.
             const bool written = linesOf(w->IdFact) > 0;
             w->CloseWindow();
             return written;
         }},
    };
    // Three outcomes: 0 writes and says nothing, 1 refuses and says why, 2 asks, and the No given
    // by the script leaves the line unwritten.
    struct Setting {
        int action;
        bool written;
        bool told;
    } settings[] = {{0, true, false}, {1, false, true}, {2, false, true}}; // 2: asked, answered No
    for (const auto& [road, sell] : roads)
        for (const Setting& s : settings) {
            SCOPED_TRACE(std::string(road) + " / action " + std::to_string(s.action));
            exec(QStringLiteral("DELETE FROM FDET WHERE ID_FACT=%1").arg(1000 + kRoadPlain));
            WC().StockShortageAction = s.action;
            MsgBoxScript box({}, mrNo);
            ModalScript modal;
            EXPECT_EQ(sell(), s.written);
            bool told = false;
            // Searches the collected texts for the wording about the depot. A message about the
            // article's total has different words and would not count as the expected one.
            for (const QString& t : box.texts()) told = told || t.contains(shortage);
            EXPECT_EQ(told, s.told) << box.texts().join(QLatin1Char('|')).toStdString();
        }
}

// The article picker looks first at the stock of the depot the line would
// leave, as the quantity dialog then does: an article short in another depot
// (its total below zero) but in stock in the counter's depot is sold from it.
TEST_F(PriceRoads, ThePickerLooksAtTheStockOfTheDepotTheLineLeaves) {
    twoDepotsTheFirstTheDefault();
    WC().StockShortageAction = 1;
    addSupplier(1, QStringLiteral("FOURNI"));
    addDocument(QStringLiteral("FENT_H"), 900, 1);
    addLine(QStringLiteral("FDET_H"), 900, 1, kRoadArt, 5, 50, {{"ID_DEPOT", 1}, {"AVOIR", 1}, {"TVA", 19.0}});
    addLine(QStringLiteral("FDET"), 1000 + kRoadCategory, 1, kRoadArt, 8, 100,
            {{"ID_DEPOT", 2}, {"AVOIR", 1}, {"CTL", QStringLiteral("1")}, {"TVA", 19.0}});
    // 5 bought into depot 1 and 8 sold from depot 2 give 5 - 8 = -3 overall, while depot 1 alone
    // still has 5. Under setting 1 a check of the total would refuse the 2 units.
    ASSERT_EQ(amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=1")), Money(-3));
    auto w = std::make_unique<TFrmFact>();
    w->IdFact = 1000 + kRoadPlain;
    w->show();
    MsgBoxScript box({}, mrYes);
    // The steps are used in the order the windows open. The second runs while the first is still
    // inside ChooseCurrent, which opens the quantity dialog; the picker is let go only after that
    // dialog has closed.
    ModalScript modal({[](QDialog* d) {
                           auto* p = qobject_cast<TfrmAddArt*>(d);
                           if (!p) return int(QDialog::Rejected);
                           p->List->refresh(QVariant(kRoadArt));
                           p->ChooseCurrent();
                           return int(QDialog::Rejected);
                       },
                       [](QDialog* d) {
                           auto* q = qobject_cast<TfrmQte*>(d);
                           if (!q) return int(QDialog::Rejected);
                           typeInto(q, QStringLiteral("edQte"), QStringLiteral("2"));
                           return int(q->OkAction() ? QDialog::Accepted : QDialog::Rejected);
                       }});
    w->btnAddLineClick();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT QTE || '|' || ID_DEPOT FROM FDET WHERE ID_FACT=%1").arg(1000 + kRoadPlain)),
              QStringLiteral("2.0000|1"));
}
