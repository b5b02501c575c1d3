// The purchase-side lists: the purchase list with its running total of the
// conditions in force, its supplier-name typing, colours and filter choices;
// the order list re-read on the order tables' event; the request list on its
// fixed period; the supplier credit-note list; the main window's items.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include "core/MenuRegistry.h"
#include "documents/UFilterFact.h"
#include "fb/Connection.h"
#include "platform/Format.h"
#include "purchasing/RegisterPurchaseLists.h"
#include "purchasing/RegisterPurchaseOrders.h"
#include "purchasing/UPurchaseLists.h"
#include "documents/DocOpeners.h"
#include "support/TestEnv.h"
#include "salesdocs/test_doc_list_fixture.h"
#include "ui/UDBGrid.h"

using namespace doclisttest;

namespace {

// One row of FENT_H to insert. Amounts are text that goes into the statement as written, so a
// credit note carries its own minus sign ("-50") besides avoir = -1. The defaults leave out the
// taxes and date the row on the first of the month.
struct Purchase {
    qint64 id;
    const char* no;
    int four, mp, avoir;
    const char* ht;
    const char* tva = "0";
    const char* th = "0"; // oil tax: in the row's total and in the running total
    int daysBack = 0; // before the first of the month when above 0
};

// Every test starts from the four suppliers below and adds its own documents. The windows read the
// same database, so rows have to be inserted before show(), or be followed by something that makes
// the list read again.
class PurchaseLists : public DocListTest {
protected:
    // The names differ in case on purpose: typing "ab" has to find 'abris du nord' as typed and
    // 'ABC FOURNITURES' in capitals, while 'Abeille', in mixed case, matches neither form.
    void SetUp() override {
        DocListTest::SetUp();
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (51, 'ABC FOURNITURES')"));
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (52, 'XYZ SARL')"));
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (53, 'abris du nord')"));
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (54, 'Abeille')"));
    }
    // Dates hang on the first of the month and not on today, so a row with daysBack 0 is in the
    // current month whatever day the tests run; 3 gives the third day before the month starts.
    QDate dayOf(int daysBack) const { return daysBack > 0 ? monthStart().addDays(-daysBack) : monthStart(); }
    // The discount and MTTMB columns are stored as 0, so a row's expected total is simply ht + tva
    // + th: purchase 4 of the example gives 400 + 0 + 7 = 407.
    void purchase(const Purchase& p) {
        exec(QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA, MT_TH, "
                            "MTREMISE, MTTMB) VALUES (%1, '%2', '%3', %4, %5, %6, %7, %8, %9, 0, 0)")
                 .arg(p.id)
                 .arg(QLatin1String(p.no), salestest::d(dayOf(p.daysBack)))
                 .arg(p.four)
                 .arg(p.mp)
                 .arg(p.avoir)
                 .arg(QLatin1String(p.ht), QLatin1String(p.tva), QLatin1String(p.th)));
    }
    // Five purchases of the month (one a credit note) and one of the month before.
    void example() {
        // Totals of the month's rows are 119, 200, -50, 407 and 1000, which make the 1676.00 the
        // tests expect. Purchase 6 is dated three days before the month; if the period let it in,
        // its 5000 would show at once in the sum. Changing an amount, mode or supplier here means
        // recomputing the expectations of most tests below.
        purchase({1, "000001", 51, 0, 1, "100", "19"});
        purchase({2, "000002", 52, 1, 1, "200"});
        purchase({3, "000003", 53, 2, -1, "-50"});
        purchase({4, "000004", 54, 3, 1, "400", "0", "7"});
        purchase({5, "000005", 52, 2, 1, "1000"});
        purchase({6, "000000", 51, 0, 1, "5000", "0", "0", 3});
    }
    // The label's text for an amount, in the program's money format.
    static QString total(const char* amount) {
        return QStringLiteral("Total : ") + FormatCurrency(Money::fromString(QLatin1String(amount))).trimmed();
    }
    // Reads the colour from the row's first column. A role the model leaves unset comes back as an
    // invalid QColor, which equals QColor(); the colour test relies on this for credit notes.
    static QColor role(TfrmDocList& w, int row, int r) {
        auto* m = w.List->grid()->model();
        return m->data(m->index(row, 0), r).value<QColor>();
    }
    // Prepares the answer to the filter dialog: set fills in its fields, then 1
    // (QDialog::Accepted) closes it as confirmed. The cast is unchecked, so the next dialog shown
    // must be the filter. Callers keep the returned script in a variable and create it before
    // clicking the filter button.
    static ModalScript filterWith(std::function<void(TfrmFilterFact*)> set) {
        return ModalScript({[set](QDialog* d) {
            set(static_cast<TfrmFilterFact*>(d));
            return 1;
        }});
    }
};

TEST_F(PurchaseLists, ThePurchaseListShowsThePeriodWithItsTotalAndCount) {
    example();
    TfrmListHa w;
    show(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Listing des achats"));
    // The month only, highest number first; the sum is the total column's, oil tax included.
    EXPECT_EQ(ids(w), (QStringList{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(w.panel(1)->text(), QStringLiteral("5 Factures"));
    // The running total is read off the window's thread, so the label can be compared only after
    // this wait.
    WaitForBackgroundWork();
    EXPECT_EQ(w.lTotFact->text(), total("1676.00"));
    // Row 1 is the second from the top, purchase 4.
    EXPECT_EQ(w.List->value(1, QStringLiteral("TOT")).value<Money>(), Money(407));
    // A sort reads the whole period: the smallest total first.
    w.SortBy(QStringLiteral("TOT"));
    EXPECT_EQ(ids(w).first(), QStringLiteral("3"));
}

// A purchase number of six digits and a date are shown whole in their columns.
TEST_F(PurchaseLists, TheNumberAndTheDateAreShownWhole) {
    purchase({1, "019180", 51, 0, 1, "100"});
    TfrmListHa w;
    show(w);
    auto* g = w.List->grid();
    auto* m = g->model();
    ASSERT_EQ(m->rowCount(), 1);
    for (const char* field : {"NOFACT", "DFACT"}) {
        const int c = w.List->model()->fieldIndex(QLatin1String(field));
        ASSERT_GE(c, 0) << field;
        const QString text = m->data(m->index(0, c)).toString();
        // The width is measured with the grid's own font, so the check holds on a machine with
        // other fonts; the 8 pixels leave room around the text.
        const int need = g->fontMetrics().horizontalAdvance(text) + 8;
        EXPECT_GE(g->columnWidth(c), need) << field << " '" << text.toStdString() << "'";
    }
}

// More purchases than the first screen: the count of the conditions comes
// with the running total, read in the same pass off the window's thread.
TEST_F(PurchaseLists, BeyondTheFirstScreenTheCountComesWithTheTotal) {
    exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 250) DO BEGIN "
                        "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA, MT_TH, "
                        "MTREMISE, MTTMB) VALUES (:I, LPAD(:I, 6, '0'), '%1', IIF(MOD(:I, 5) = 0, 52, 51), "
                        "MOD(:I, 4), 1, 2, 0, 0, 0, 0); I = I + 1; END END")
             .arg(salestest::d(monthStart())));
    TfrmListHa w;
    show(w);
    // Without this the test would prove nothing: if all rows were loaded at once, the count could
    // come from the grid and not from the background pass.
    ASSERT_LT(w.List->rowCount(), 250);
    WaitForBackgroundWork();
    EXPECT_EQ(w.panel(1)->text(), QStringLiteral("250 Factures"));
    EXPECT_EQ(w.lTotFact->text(), total("500.00"));
    auto modal = filterWith([&](TfrmFilterFact* f) { f->MPIndex = 1; });
    w.btnFilterClick();
    WaitForBackgroundWork();
    EXPECT_EQ(w.panel(1)->text(), QStringLiteral("63 Factures"));
    EXPECT_EQ(w.lTotFact->text(), total("126.00"));
    // Counted on the window's thread when asked before the total comes.
    w.mnCancelFilterClick();
    // No wait precedes this call, so the count must be right on return. The total arriving
    // afterwards must leave the same 250 in the panel.
    w.FinishCount();
    EXPECT_EQ(w.panel(1)->text(), QStringLiteral("250 Factures"));
    WaitForBackgroundWork();
    EXPECT_EQ(w.panel(1)->text(), QStringLiteral("250 Factures"));
}

TEST_F(PurchaseLists, FiltersBindTheirValuesAndTheTotalFollowsThem) {
    example();
    // Mode 255 stands for no choice of mode, and a bound of 0 for no bound: with min 0 and max 150
    // the -50 credit note still appears, giving -50 + 119 = 69. Ids are in list order, highest
    // number first.
    const struct {
        int mp;
        int min, max;
        QStringList ids;
        const char* total;
    } cases[] = {
        {0, 0, 0, {"1"}, "119.00"},
        {1, 0, 0, {"2"}, "200.00"},
        {2, 0, 0, {"5", "3"}, "950.00"}, // a credit note in Terme counts among Terme
        {3, 0, 0, {"4"}, "407.00"},
        {4, 0, 0, {"3"}, "-50.00"}, // "A v o i r": credit notes only
        {255, 150, 0, {"5", "4", "2"}, "1607.00"},
        {255, 0, 150, {"3", "1"}, "69.00"},
        {255, 150, 500, {"4", "2"}, "607.00"}, // the bound and the sum count the oil tax
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1 min %2 max %3").arg(c.mp).arg(c.min).arg(c.max).toStdString());
        // A fresh window for each case, so that neither a filter nor a typed name carries over
        // from the one before.
        TfrmListHa w;
        show(w);
        auto modal = filterWith([&](TfrmFilterFact* f) {
            EXPECT_EQ(f->DocKind, QStringLiteral("H"));
            f->MPIndex = c.mp;
            f->MtMin = Money(c.min);
            f->MtMax = Money(c.max);
        });
        w.btnFilterClick();
        w.FinishCount();
        EXPECT_EQ(ids(w), c.ids);
        WaitForBackgroundWork();
        EXPECT_EQ(w.lTotFact->text(), total(c.total));
        EXPECT_EQ(w.panel(1)->text(), QString::number(c.ids.size()) + QStringLiteral(" Factures"));
        // Cancelling has to bring back the whole month's sum, which shows that no condition or
        // bound value of the case stays behind.
        w.mnCancelFilterClick();
        WaitForBackgroundWork();
        EXPECT_EQ(w.lTotFact->text(), total("1676.00"));
    }
    // A supplier chosen in the filter, with a name that would break a spliced statement.
    exec(QStringLiteral("UPDATE FFR SET NOM='O''BRIEN' WHERE ID_FOUR=52"));
    TfrmListHa w;
    show(w);
    // Supplier 52 has purchases 2 and 5: 200 + 1000 = 1200.
    auto modal = filterWith([](TfrmFilterFact* f) {
        f->IdParty = 52;
        f->PartyName = QStringLiteral("O'BRIEN");
    });
    w.btnFilterClick();
    EXPECT_EQ(ids(w), (QStringList{"5", "2"}));
    WaitForBackgroundWork();
    EXPECT_EQ(w.lTotFact->text(), total("1200.00"));
}

TEST_F(PurchaseLists, RowsTakeTheirColourFromThePaymentModeAndCreditNotesTheirBackground) {
    example();
    // It has the highest number, so it takes row 0 and moves the five others down by one.
    purchase({7, "000007", 51, 9, 1, "1"}); // a mode out of the list
    TfrmListHa w;
    show(w);
    const QColor green(0, 128, 0), yellow(251, 231, 170);
    // Row 3 is a credit note in mode 2, the mode that turns row 1 red: being a credit note takes
    // precedence over the payment mode.
    const struct {
        int row;
        QColor text;
        bool onYellow;
    } cases[] = {{0, Qt::red, false}, // 7, MP 9
                 {1, Qt::red, false}, // 5, Terme
                 {2, green, false}, // 4, Virement
                 {3, QColor(), true}, // 3, credit note: the window's text colour
                 {4, green, false}, // 2, Chèque
                 {5, Qt::black, false}}; // 1, Espèce
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(role(w, c.row, Qt::ForegroundRole), c.text);
        // Only equality with the yellow is compared, so ordinary rows may have any other
        // background.
        EXPECT_EQ(role(w, c.row, Qt::BackgroundRole) == yellow, c.onYellow);
    }
}

TEST_F(PurchaseLists, TypingASupplierNameRestrictsTheRowsAndANewOpeningStartsEmpty) {
    example();
    {
        TfrmListHa w;
        show(w);
        // The keys are sent to the grid itself, since a name is typed straight over the list and
        // not into an edit field.
        w.List->grid()->setFocus();
        QTest::keyClicks(w.List->grid(), QStringLiteral("ab"));
        // As typed or in capitals: "Abeille" is not found.
        EXPECT_EQ(ids(w), (QStringList{"3", "1"}));
        EXPECT_EQ(w.panel(3)->text(), QStringLiteral("ab"));
        WaitForBackgroundWork();
        EXPECT_EQ(w.lTotFact->text(), total("1676.00")); // typing leaves the total
        QTest::keyClicks(w.List->grid(), QStringLiteral("c"));
        EXPECT_EQ(ids(w), QStringList{"1"});
        // A quote is only a character of the name.
        w.TypePartyName(QLatin1Char('\''));
        EXPECT_TRUE(ids(w).isEmpty());
        // Four characters were typed in all, a, b, c and the quote; removing them one by one must
        // end with the empty text and the five rows of the month.
        for (int i = 0; i < 4; ++i) QTest::keyClick(w.List->grid(), Qt::Key_Backspace);
        EXPECT_TRUE(w.PartySearchText.isEmpty());
        EXPECT_EQ(ids(w).size(), 5);
        QTest::keyClicks(w.List->grid(), QStringLiteral("x"));
        EXPECT_EQ(ids(w), (QStringList{"5", "2"}));
    }
    TfrmListHa again;
    show(again);
    EXPECT_TRUE(again.PartySearchText.isEmpty());
    EXPECT_EQ(ids(again).size(), 5);
    // The first window was left with "x" typed. Had the text been shared between windows, this
    // would read "xa".
    QTest::keyClicks(again.List->grid(), QStringLiteral("a"));
    EXPECT_EQ(again.PartySearchText, QStringLiteral("a"));
}

TEST_F(PurchaseLists, AfterAnEditorChangeTheTotalKeepsTheFilterInForce) {
    example();
    qint64 opened = -1;
    // Takes the place of the purchase editor: it notes which document the list asks for and stores
    // a purchase as a user might. Returning true reports a change, and the list is expected to
    // read its rows and total again.
    RegisterDocOpener(QStringLiteral("FENT_H"), [&](QWidget*, qint64 id) {
        opened = id;
        purchase({8, "000008", 51, 0, 1, "30"});
        return true;
    });
    TfrmListHa w;
    show(w);
    auto modal = filterWith([](TfrmFilterFact* f) { f->MPIndex = 0; });
    w.btnFilterClick();
    WaitForBackgroundWork();
    EXPECT_EQ(w.lTotFact->text(), total("119.00"));
    // Under the mode 0 filter purchase 1 is the single row. Purchase 8 is also mode 0, so it joins
    // the list and the total becomes 119 + 30 = 149.
    w.List->setCurrentRow(0);
    w.btnEditClick();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ids(w), (QStringList{"8", "1"}));
    WaitForBackgroundWork();
    EXPECT_EQ(w.lTotFact->text(), total("149.00"));
}

TEST_F(PurchaseLists, TheGridGoesToAWorkbook) {
    example();
    QTemporaryDir dir;
    TfrmListHa w;
    show(w);
    const QString file = QDir(dir.path()).filePath(QStringLiteral("achats.xlsx"));
    EXPECT_EQ(w.mnSendToExcelClick(file), file);
    EXPECT_GT(QFileInfo(file).size(), 0);
    EXPECT_TRUE(w.mnSitEmb->isEnabled()); // the packaging statement
    EXPECT_EQ(w.mnAddAll->objectName(), QStringLiteral("Ajoutertout1"));
}

TEST_F(PurchaseLists, TheOrderListIsRereadOnAnOrderLineWrittenByAnotherConnection) {
    exec(QStringLiteral(
             "INSERT INTO FENT_C (ID_FACT, NOFACT, DFACT, ID_FOUR, MTHT, MTTVA, ID_CHAUF) VALUES (1, '00001', '%1', "
             "51, 100, 19, -1)")
             .arg(salestest::d(monthStart())));
    TfrmListBC w;
    show(w);
    EXPECT_EQ(ids(w), QStringList{"1"});
    EXPECT_EQ(w.panel(1)->text(), QStringLiteral("1 B.Cs"));
    EXPECT_EQ(role(w, 0, Qt::BackgroundRole), QColor(254, 254, 254));
    // A connection of its own, with its own transaction, plays the other workstation; the list's
    // connection cannot see these rows until they are committed.
    fb::Connection other;
    other.Open(db->path(), WC().DbUser, WC().DbPassword);
    fb::Query h(other,
                QStringLiteral("INSERT INTO FENT_C (ID_FACT, NOFACT, DFACT, ID_FOUR, MTHT, MTTVA, ID_CHAUF) "
                               "VALUES (2, '00002', :D, 52, 5, 0, -1)"));
    h.ParamByName(QStringLiteral("D")).AsDate(monthStart());
    h.ExecSQL();
    fb::Query l(other,
                QStringLiteral("INSERT INTO FDET_C (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, AVOIR) "
                               "VALUES (2, 1, %1, 1, 5, 0, 1)")
                    .arg(article));
    l.ExecSQL();
    // Firebird delivers events at commit, so the list can hear of the header and its line only
    // from here on.
    other.Commit();
    // Nothing in the test asks the list to refresh. The wait keeps the event loop running so that
    // the notice can be handled, and ends as soon as the second row appears or after five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.List->rowCount() == 2; }, 5000));
    EXPECT_EQ(ids(w), (QStringList{"2", "1"}));
}

TEST_F(PurchaseLists, TheRequestListKeepsTheMonthAndItsFilterTakesNoModeNorAmounts) {
    exec(QStringLiteral("INSERT INTO FENT_DP (ID_FACT, NOFACT, DFACT, ID_FOUR) VALUES (1, '00001', '%1', 51)")
             .arg(salestest::d(monthStart().addDays(-2))));
    TfrmListDProf w;
    show(w);
    EXPECT_TRUE(ids(w).isEmpty()); // no widening
    EXPECT_EQ(w.panel(1)->text(), QStringLiteral("0 B.Cs"));
    EXPECT_FALSE(w.edSearch->isVisible());
    exec(QStringLiteral("INSERT INTO FENT_DP (ID_FACT, NOFACT, DFACT, ID_FOUR) VALUES (2, '00002', '%1', 52)")
             .arg(salestest::d(monthStart())));
    // The dialog is given a mode and a minimum of 1000 that would exclude both requests if they
    // counted. Both are listed, so just the earlier start date took effect, and the stored filter
    // still has mode 255.
    auto modal = filterWith([&](TfrmFilterFact* f) {
        EXPECT_EQ(f->MPIndex, 255);
        f->MPIndex = 1;
        f->MtMin = Money(1000);
        f->DateD = monthStart().addMonths(-1);
    });
    w.btnFilterClick();
    EXPECT_EQ(ids(w), (QStringList{"2", "1"}));
    EXPECT_EQ(w.ListFilter.MPIndex, 255);
}

TEST_F(PurchaseLists, TheSupplierCreditNoteListFiltersByMode) {
    TfrmListFact_Avoir_F_FR probe; // makes the tables where the dossier lacks them
    show(probe);
    probe.close();
    // The index serves as id, number and payment mode: 2 gives document 2, number '00002', mode 2.
    // The filter on mode 1 below must therefore leave document 1 alone.
    for (int i = 1; i <= 2; ++i)
        exec(QStringLiteral("INSERT INTO FENT_AF_FR (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, MTHT, MTTVA, MT_TH, "
                            "MTREMISE, MTTMB) VALUES (%1, '0000%1', '%2', 51, %3, 10, 0, 0, 0, 0)")
                 .arg(i)
                 .arg(salestest::d(monthStart()))
                 .arg(i));
    TfrmListFact_Avoir_F_FR w;
    show(w);
    EXPECT_EQ(ids(w), (QStringList{"2", "1"}));
    EXPECT_EQ(w.panel(1)->text(), QStringLiteral("2 Avoirs"));
    auto modal = filterWith([](TfrmFilterFact* f) { f->MPIndex = 1; });
    w.btnFilterClick();
    EXPECT_EQ(ids(w), QStringList{"1"});
}

TEST_F(PurchaseLists, TheMenuItemsOpenTheListsBeforeTheEditorsClaimThem) {
    // The order of these two calls is part of what is tested: after both, the four items must
    // still open the lists.
    RegisterPurchaseListsMenu();
    RegisterPurchaseOrdersMenu();
    // With no answers scripted, it serves here to record the names of the windows shown, in order.
    ModalScript modal;
    for (const char* item : {"mnListHA", "mnBC", "mnDProf", "mnListAvoir_F_FR"}) {
        MenuHandler h = RegisteredMenuHandler(QLatin1String(item));
        ASSERT_TRUE(bool(h)) << item;
        h(nullptr);
    }
    EXPECT_EQ(modal.shown, (QStringList{"frmListHa", "frmListBC", "frmListDProf", "frmListFact_Avoir_F_FR"}));
}

} // namespace
