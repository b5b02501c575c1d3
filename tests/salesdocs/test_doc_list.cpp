// The customer-side document lists: the opening period and its widening, the
// filter (party, payment mode, amounts, period) and its cancelling, the sort
// toggles, the search by number prefix, counts and enabled items, the editor
// round trip, and the credit-note list on a database without its tables.
#include <QApplication>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include "core/MenuRegistry.h"
#include "documents/UFilterFact.h"
#include "fb/Query.h"
#include "masterdata/UClient.h"
#include "platform/Format.h"
#include "documents/DocOpeners.h"
#include "salesdocs/RegisterSalesDocLists.h"
#include "test_doc_list_fixture.h"

using namespace doclisttest;

namespace {

class DocList : public DocListTest {
protected:
    void TearDown() override {
        RegisterDocOpener(QStringLiteral("FENT_L"), nullptr);
        RegisterDocOpener(QStringLiteral("FENT_C_CLT"), nullptr);
        RegisterDocTablesCheck(QStringLiteral("FENT_AF"), nullptr);
        DocListTest::TearDown();
    }
    // A filter dialog answered with OK after `set` changed its fields.
    static ModalScript::Step filterWith(std::function<void(TfrmFilterFact&)> set) {
        return [set](QDialog* d) {
            auto* f = static_cast<TfrmFilterFact*>(d);
            EXPECT_EQ(f->DocKind, QStringLiteral("V"));
            set(*f);
            return 1;
        };
    }
};

struct Member {
    const char* name;
    std::function<DocListConfig()> config;
    const char* table;
    const char* caption;
    const char* count; // count text with one row
    int widenBelow;
};

const Member kMembers[] = {
    {"BL", ListBLConfig, "FENT_L", "Listing des BLs", "1 BLs", 1},
    {"Prof", ListFactProfConfig, "FENT_P", "Listing des Proformas", "1 Proformas", 200},
    {"BC_Client", ListBC_ClientConfig, "FENT_C_CLT", "Listing des BCs Client", "1 BLs", 1},
    {"Avoir_F", ListFact_Avoir_FConfig, "FENT_AF", "Listing des Avoirs financiers", "1 Avoirs", 200},
};

} // namespace

TEST_F(DocList, EachMemberOpensOnTheServersMonthOfTheYearWidenedAsItsRuleSays) {
    if (today().month() < 3) GTEST_SKIP() << "the widening needs two earlier months";
    const QDate jan(today().year(), 1, 5), prev(today().year(), today().month() - 1, 3);
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        const QString t = QLatin1String(m.table);
        exec(QStringLiteral("DELETE FROM ") + t);
        // Only January holds a document: every list widens back to January.
        doc(t, {101, "00001", jan});
        {
            TfrmDocList w(m.config());
            show(w);
            EXPECT_EQ(w.windowTitle(), QLatin1String(m.caption));
            EXPECT_EQ(w.ListFilter.DateD, QDate(today().year(), 1, 1));
            EXPECT_EQ(w.ListFilter.DateF, QDate::currentDate());
            EXPECT_EQ(ids(w), QStringList{"101"});
            EXPECT_EQ(w.panel(1)->text(), QLatin1String(m.count));
            EXPECT_EQ(w.panel(2)->text(), QString::number(today().year()));
        }
        // A document this month: "while no row" stops at once, "fewer than 200" goes on to January.
        doc(t, {102, "00002", monthStart()});
        doc(t, {103, "00003", prev});
        TfrmDocList w(m.config());
        show(w);
        const QDate expected = m.widenBelow == 1 ? monthStart() : QDate(today().year(), 1, 1);
        EXPECT_EQ(w.ListFilter.DateD, expected);
        EXPECT_EQ(ids(w), m.widenBelow == 1 ? QStringList{"102"} : (QStringList{"103", "102", "101"}));
    }
}

TEST_F(DocList, AnEmptyListDisablesItsRowItemsButTheFilterButtonStillOpensTheDialog) {
    TfrmListBL w;
    show(w);
    EXPECT_EQ(w.ListFilter.DateD, QDate(today().year(), 1, 1)); // widened to January, still empty
    EXPECT_EQ(w.panel(1)->text(), QStringLiteral("0 BLs"));
    EXPECT_FALSE(w.mnFilter->isEnabled());
    EXPECT_FALSE(w.mnPrint->isEnabled());
    EXPECT_FALSE(w.mnAdd->isEnabled());
    EXPECT_FALSE(w.mnAddAll->isEnabled());
    EXPECT_FALSE(w.mnRetire->isEnabled()); // disabled at creation
    EXPECT_TRUE(w.btnFilter->isEnabled());
    ModalScript modal;
    w.btnFilter->click();
    EXPECT_EQ(modal.shown.size(), 1u);
    // The pro-forma list keeps its basket removals and its prints enabled.
    TfrmListFactProf p;
    show(p);
    EXPECT_TRUE(p.mnRetire->isEnabled());
    EXPECT_TRUE(p.mnPrint->isEnabled());
    EXPECT_TRUE(p.mnAdd->isEnabled());
    EXPECT_FALSE(p.mnFilter->isEnabled());
}

TEST_F(DocList, FilterTermsCombineAndBindTheirValuesCancellingKeepsTheLastPeriod) {
    const QDate d1 = monthStart();
    struct Row {
        qint64 id;
        const char* no;
        int client;
        const char* ht;
        int mp;
    };
    const Row rows[] = {{1, "00001", 1, "100", 0},
                        {2, "00002", 1, "500", 1},
                        {3, "00003", 3, "500", 1},
                        {4, "00004", 3, "1000", 2},
                        {5, "00005", 1, "2000", 3}};
    for (const Row& r : rows) {
        doc(QStringLiteral("FENT_P"), {r.id, r.no, d1, r.client, r.ht, "0", r.mp});
        doc(QStringLiteral("FENT_L"), {r.id, r.no, d1, r.client, r.ht, "0", 0});
    }
    struct Case {
        const char* name;
        int party, mp;
        const char *min, *max;
        QStringList prof, bl; // the delivery-note list never applies the payment mode
    };
    const Case cases[] = {
        {"party", 1, 255, "0", "0", {"5", "2", "1"}, {"5", "2", "1"}},
        {"payment mode", -1, 1, "0", "0", {"3", "2"}, {"5", "4", "3", "2", "1"}},
        {"amounts", -1, 255, "500", "1000", {"4", "3", "2"}, {"4", "3", "2"}},
        {"all together", 3, 1, "200", "0", {"3"}, {"4", "3"}},
        {"fifth choice adds nothing", -1, 4, "0", "0", {"5", "4", "3", "2", "1"}, {"5", "4", "3", "2", "1"}},
    };
    TfrmListFactProf prof;
    show(prof);
    TfrmListBL bl;
    show(bl);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (TfrmDocList* w : {static_cast<TfrmDocList*>(&prof), static_cast<TfrmDocList*>(&bl)}) {
            ModalScript modal({filterWith([&](TfrmFilterFact& f) {
                f.IdParty = c.party;
                f.MPIndex = c.mp;
                f.MtMin = Money::fromString(QLatin1String(c.min));
                f.MtMax = Money::fromString(QLatin1String(c.max));
            })});
            w->btnFilterClick();
            EXPECT_EQ(ids(*w), w == &prof ? c.prof : c.bl);
        }
    }
    // A narrower period, then the cancelling: the period stays, party and the rest are dropped but kept.
    exec(QStringLiteral("UPDATE FENT_P SET DFACT=DFACT+1 WHERE ID_FACT=5"));
    ModalScript modal({filterWith([&](TfrmFilterFact& f) {
        f.IdParty = 1;
        f.DateD = d1;
        f.DateF = d1;
    })});
    prof.btnFilterClick();
    EXPECT_EQ(ids(prof), (QStringList{"2", "1"})); // 5 now outside the period
    // The values are bound, never pasted into the statement.
    EXPECT_TRUE(prof.List->currentSql().contains(QStringLiteral("ID_CLIENT=:ID_PARTY")));
    EXPECT_FALSE(prof.List->currentSql().contains(salestest::d(d1)));
    prof.mnCancelFilterClick();
    EXPECT_EQ(prof.ListFilter.DateF, d1);
    EXPECT_EQ(ids(prof), (QStringList{"4", "3", "2", "1"}));
    EXPECT_EQ(prof.panel(1)->text(), QStringLiteral("4 Proformas"));
    EXPECT_EQ(prof.ListFilter.IdParty, 1);
}

TEST_F(DocList, TitleClicksToggleTheSortAndSortAndFilterKeepEachOther) {
    const QDate d1 = monthStart();
    exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (4, 'AAA PREMIER')"));
    doc(QStringLiteral("FENT_P"), {1, "00003", d1, 1, "300", "0", 2}); // CLIENT UN
    doc(QStringLiteral("FENT_P"), {2, "00001", d1, 3, "100", "0", 0}); // CLIENT TROIS
    doc(QStringLiteral("FENT_P"), {3, "00002", d1, 4, "200", "0", 1}); // AAA PREMIER
    TfrmListFactProf w;
    show(w);
    EXPECT_EQ(ids(w), (QStringList{"1", "3", "2"})); // NOFACT descending
    const struct {
        const char* field;
        QStringList order;
    } clicks[] = {
        {"NOFACT", {"2", "3", "1"}}, // ascending first, though the list opened descending
        {"NOFACT", {"1", "3", "2"}}, {"NOFACT", {"2", "3", "1"}}, {"NOM", {"3", "2", "1"}}, // by the name shown
        {"LMP", {"2", "3", "1"}}, // by the payment mode's code
        {"LMP", {"1", "3", "2"}},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.field);
        w.SortBy(QLatin1String(c.field));
        EXPECT_EQ(ids(w), c.order);
    }
    // A filter keeps the sort (LMP descending); a sort keeps the filter.
    ModalScript modal({filterWith([](TfrmFilterFact& f) { f.MtMin = Money(150); })});
    w.btnFilterClick();
    EXPECT_EQ(ids(w), (QStringList{"1", "3"}));
    w.SortBy(QStringLiteral("TOT"));
    EXPECT_EQ(ids(w), (QStringList{"3", "1"}));
    w.mnCancelFilterClick();
    EXPECT_EQ(ids(w), (QStringList{"2", "3", "1"}));
    // A name from anywhere else never reaches the statement.
    w.SortBy(QStringLiteral("ID_FACT; DROP TABLE FCL"));
    EXPECT_EQ(ids(w), (QStringList{"2", "3", "1"}));
}

// A sort without index over a long period says which period it sorts.
TEST_F(DocList, ALongSortWithoutIndexSaysWhichPeriodItSorts) {
    const QDate d1 = monthStart();
    exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                        "INSERT INTO FENT_L (ID_FACT, NOFACT, DFACT, ID_CLIENT, MTHT, MTTVA, MT_TH) "
                        "VALUES (:I, LPAD(:I, 6, '0'), DATE '%2', 1, MOD(:I, 97), 0, 0); I = I + 1; END END")
             .arg(TListFrame::kLongSortRows + 1)
             .arg(d1.toString(QStringLiteral("yyyy-MM-dd"))));
    TfrmListBL w;
    show(w);
    QLabel* note = w.List->statusPanel(QStringLiteral("pnlSort"));
    const QString text = QStringLiteral("Tri limité à la période affichée : du %1 au %2")
                             .arg(FormatDate(w.ListFilter.DateD), FormatDate(w.ListFilter.DateF));
    const struct {
        const char* field;
        bool said;
    } clicks[] = {{"TOT", true}, {"DFACT", false}, {"NOM", true}, {"NOFACT", false}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.field);
        w.SortBy(QLatin1String(c.field));
        EXPECT_EQ(note->text(), c.said ? text : QString());
    }
    // Filtered down to a few rows, the same sort says nothing.
    w.SortBy(QStringLiteral("TOT"));
    w.ListFilter.MtMin = Money(96);
    w.ApplyFilter();
    EXPECT_TRUE(note->text().isEmpty());
}

TEST_F(DocList, SearchGoesToTheFirstNumberBeginningWithTheTextInTheListedOrder) {
    const QDate d1 = monthStart();
    const char* numbers[] = {"00012", "00013", "00110", "00021"};
    for (int i = 0; i < 4; ++i) doc(QStringLiteral("FENT_L"), {i + 1, numbers[i], d1});
    TfrmListBL w;
    show(w);
    w.SortBy(QStringLiteral("NOFACT")); // ascending: 00012, 00013, 00021, 00110
    const struct {
        const char* typed;
        const char* id; // the current row afterwards
    } cases[] = {{"0001", "1"}, {"00013", "2"}, {"12", "2"}, {"0011", "3"}, {"9", "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        w.SearchNumber(QLatin1String(c.typed));
        EXPECT_EQ(currentId(w), QLatin1String(c.id));
    }
    EXPECT_FALSE(w.edSearch->isReadOnly());
}

TEST_F(DocList, TheEditorOpensOnTheRowAndTheListRereadsAndStaysOnItWhenSomethingWasWritten) {
    const QDate d1 = monthStart();
    doc(QStringLiteral("FENT_C_CLT"), {11, "00001", d1});
    doc(QStringLiteral("FENT_C_CLT"), {12, "00002", d1});
    std::vector<qint64> opened;
    RegisterDocOpener(QStringLiteral("FENT_C_CLT"), [&](QWidget*, qint64 id) {
        opened.push_back(id);
        // The editor writes a new order inside the period.
        doc(QStringLiteral("FENT_C_CLT"), {13, "00003", d1});
        return true;
    });
    TfrmListBC_Client w;
    show(w);
    w.List->setCurrentRow(1); // order 00001
    w.btnEdit->click();
    EXPECT_EQ(opened, std::vector<qint64>{11});
    EXPECT_EQ(ids(w), (QStringList{"13", "12", "11"}));
    EXPECT_EQ(currentId(w), QStringLiteral("11"));
    // The count above follows what the editor wrote.
    QApplication::processEvents();
    EXPECT_EQ(w.panel(1)->text(), QStringLiteral("3 BLs"));
    // An empty list hands the editor the id 0; its first document is counted
    // and its row items come on.
    exec(QStringLiteral("DELETE FROM FENT_C_CLT"));
    TfrmListBC_Client empty;
    show(empty);
    ASSERT_EQ(empty.panel(1)->text(), QStringLiteral("0 BLs"));
    ASSERT_FALSE(empty.mnFilter->isEnabled());
    opened.clear();
    empty.btnEditClick();
    EXPECT_EQ(opened, std::vector<qint64>{0});
    EXPECT_EQ(ids(empty), QStringList{"13"});
    EXPECT_EQ(currentId(empty), QStringLiteral("13"));
    QApplication::processEvents();
    EXPECT_EQ(empty.panel(1)->text(), QStringLiteral("1 BLs"));
    EXPECT_TRUE(empty.mnFilter->isEnabled());
}

TEST_F(DocList, TheCreditNoteListCreatesItsTablesBeforeItsFirstQuery) {
    exec(QStringLiteral("DROP TABLE FDET_AF"));
    exec(QStringLiteral("DROP TABLE FENT_AF"));
    conn().Commit();
    int ensured = 0;
    RegisterDocTablesCheck(QStringLiteral("FENT_AF"), [&] {
        ++ensured;
        fb::Query probe(DM()->NARDEX, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:T"));
        probe.ParamByName(QStringLiteral("T")).AsString(QStringLiteral("FENT_AF"));
        probe.Open();
        if (!probe.Eof()) return;
        probe.Close();
        fb::Query(DM()->NARDEX,
                  QStringLiteral("CREATE TABLE FENT_AF (ID_FACT INTEGER NOT NULL, NOFACT CHAR(5) NOT NULL, DFACT DATE, "
                                 "HFACT TIME, ID_CLIENT SMALLINT NOT NULL, MP SMALLINT NOT NULL, MTHT DECIMAL(15,2), "
                                 "MTTVA DECIMAL(15,2), MTREMISE DECIMAL(15,2), MTTMB DECIMAL(15,2), "
                                 "MT_TH DECIMAL(15,2))"))
            .ExecSQL();
        DM()->Commit();
    });
    TfrmListFact_Avoir_F w;
    MsgBoxScript box;
    show(w);
    EXPECT_EQ(ensured, 1);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.panel(1)->text(), QStringLiteral("0 Avoirs"));
}

TEST_F(DocList, MenuItemsOpenTheirListsAndTheOrderEditorRegistersItsOpener) {
    RegisterSalesDocListsMenu();
    EXPECT_TRUE(HasDocOpener(QStringLiteral("FENT_C_CLT")));
    const struct {
        const char* item;
        const char* window;
    } items[] = {{"mnListBL", "frmListBL"},
                 {"mnListProf", "frmListFactProf"},
                 {"mnBC_C", "frmListBC_Client"},
                 {"mnListAvoir_F", "frmListFact_Avoir_F"}};
    for (const auto& i : items) {
        SCOPED_TRACE(i.item);
        MenuHandler h = RegisteredMenuHandler(QLatin1String(i.item));
        ASSERT_TRUE(bool(h));
        ModalScript modal;
        h(nullptr);
        EXPECT_EQ(modal.shown, QStringList{QLatin1String(i.window)});
    }
}

TEST_F(DocList, AnEarlierYearOpensOnTheServersMonthOfThatYearUpToItsLastDay) {
    const int year = today().year() - 1;
    WC().ExerciseYear = year;
    doc(QStringLiteral("FENT_L"), {1, "00001", QDate(year, today().month(), 10)});
    doc(QStringLiteral("FENT_L"), {2, "00002", QDate(year, 12, 31)});
    TfrmListBL w;
    show(w);
    EXPECT_EQ(w.ListFilter.DateD, QDate(year, today().month(), 1));
    EXPECT_EQ(w.ListFilter.DateF, QDate(year, 12, 31)); // the year's own last day, not today
    EXPECT_EQ(ids(w), (QStringList{"2", "1"})); // the month to the year's end
}

TEST_F(DocList, PrintsTheListingAndTheCustomerCardTakeTheCurrentRow) {
    const QDate d1 = monthStart();
    DocListConfig cfg = ListFactProfConfig();
    std::vector<std::pair<int, qint64>> printed;
    for (size_t i = 0; i < cfg.prints.size(); ++i)
        cfg.prints[i].print = [&printed, i](QWidget*, qint64 id) { printed.emplace_back(int(i), id); };
    {
        // An empty list: "La proforma" does nothing, "La proforma avec Réferences" hands over the id 0.
        TfrmDocList empty(cfg);
        show(empty);
        empty.mnPrints[0]->trigger();
        empty.mnPrints[1]->trigger();
        EXPECT_EQ(printed, (std::vector<std::pair<int, qint64>>{{1, 0}}));
    }
    doc(QStringLiteral("FENT_P"), {41, "00001", d1, 3});
    TfrmDocList w(cfg);
    show(w);
    printed.clear();
    w.mnPrints[0]->trigger();
    EXPECT_EQ(printed, (std::vector<std::pair<int, qint64>>{{0, 41}}));
    // The listing is offered; until its window registers it says so when used
    // (another table's listing is not this list's); then it gets the listed rows.
    EXPECT_TRUE(w.btnPrint->isEnabled());
    std::vector<DocListingRequest> listings;
    SetDocListingPrinter(QStringLiteral("FENT_BL"), [&](QWidget*, const DocListingRequest&) { ADD_FAILURE(); });
    {
        MsgBoxScript box;
        w.btnPrint->click();
        ASSERT_EQ(box.texts().size(), 1);
        EXPECT_TRUE(box.texts().first().startsWith(QStringLiteral("Cette commande n'est pas installée")));
    }
    SetDocListingPrinter(QStringLiteral("FENT_BL"), nullptr);
    SetDocListingPrinter(QStringLiteral("FENT_P"),
                         [&](QWidget*, const DocListingRequest& r) { listings.push_back(r); });
    w.mnCancelFilterClick();
    EXPECT_TRUE(w.btnPrint->isEnabled());
    w.btnPrint->click();
    SetDocListingPrinter(QStringLiteral("FENT_P"), nullptr);
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_EQ(listings[0].title, QStringLiteral("Listing des Proformas"));
    EXPECT_EQ(listings[0].detailTable, QStringLiteral("FDET_P"));
    EXPECT_EQ(listings[0].sql, w.List->currentSql());
    EXPECT_EQ(listings[0].periodText,
              QStringLiteral("Période du ") + w.ListFilter.DateD.toString("dd/MM/yyyy") + QStringLiteral("  au ") +
                  w.ListFilter.DateF.toString("dd/MM/yyyy"));
    // The customer card of the row's customer.
    int shownFor = -1;
    SetModalResponder([&](QDialog* d) {
        if (auto* c = qobject_cast<TfrmClient*>(d)) shownFor = c->IdClient;
        return 0;
    });
    w.mnClient->trigger();
    EXPECT_EQ(shownFor, 3);
}

// Sorted on the numbers, a period is read from its highest number down (or
// from its lowest up): numbers given out of date order, an empty number and a
// document dated into the period afterwards list as a plain reading of the
// period lists them. Among so few numbers the reading from the end of the
// index is short: the bound is the index's own end, for the same rows and
// the same statement.
TEST_F(DocList, APeriodSortedOnTheNumbersListsTheSameRowsFromItsBound) {
    struct WalkGuard {
        qint64 saved = TListFrame::shortNumberWalk;
        ~WalkGuard() { TListFrame::shortNumberWalk = saved; }
    } walk;
    const int y = today().year() - 1;
    doc(QStringLiteral("FENT_L"), {1, "000010", QDate(y, 2, 10)}); // before
    doc(QStringLiteral("FENT_L"), {2, "000050", QDate(y, 2, 20)}); // before, above the period's numbers
    doc(QStringLiteral("FENT_L"), {3, "000020", QDate(y, 3, 5)});
    doc(QStringLiteral("FENT_L"), {4, "000005", QDate(y, 3, 10)}); // below every number dated before
    doc(QStringLiteral("FENT_L"), {5, "000030", QDate(y, 3, 31)});
    doc(QStringLiteral("FENT_L"), {6, "000040", QDate(y, 4, 2)}); // after, below a number dated before
    doc(QStringLiteral("FENT_L"), {7, "000001", QDate(y, 4, 5)}); // after, below the period's numbers
    TfrmListBL w;
    show(w);
    w.ListFilter.DateD = QDate(y, 3, 1);
    w.ListFilter.DateF = QDate(y, 3, 31);
    // The bound's term as "NAME=value", or empty.
    auto bound = [&] {
        for (const auto& t : w.List->filter())
            for (const auto& [name, value] : t.binds)
                if (name.startsWith(QLatin1String("NO_"))) {
                    EXPECT_TRUE(w.List->currentSql().contains(QStringLiteral("NOFACT") +
                                                              (name == QLatin1String("NO_TO") ? "<=:" : ">=:") + name));
                    return name + QLatin1Char('=') + value.toString();
                }
        return QString();
    };
    // The filter in the default order (down the numbers), then sorted up them.
    auto downThenUp = [&](const char* down, const char* up) {
        w.ApplyFilter();
        EXPECT_EQ(ids(w), (QStringList{"5", "3", "4"}));
        EXPECT_EQ(bound(), QLatin1String(down));
        const QString sql = w.List->currentSql();
        w.SortBy(QStringLiteral("NOFACT"));
        EXPECT_EQ(ids(w), (QStringList{"4", "3", "5"}));
        EXPECT_EQ(bound(), QLatin1String(up));
        w.SortBy(QStringLiteral("NOFACT"));
        EXPECT_EQ(w.List->currentSql(), sql);
    };

    // A few numbers from either end of the index to the period: bounded by the
    // index's ends.
    downThenUp("NO_TO=000050", "NO_FROM=000001");
    TListFrame::shortNumberWalk = 0; // every reading from the end of the index counts as long
    downThenUp("NO_TO=000030", "NO_FROM=000005");
    EXPECT_EQ(ids(w), (QStringList{"5", "3", "4"}));
    EXPECT_EQ(bound(), QLatin1String("NO_TO=000030"));
    // A document dated into the period with a number past the bound.
    exec(QStringLiteral("UPDATE FENT_L SET DFACT = '%1' WHERE ID_FACT = 6").arg(QDate(y, 3, 20).toString(Qt::ISODate)));
    w.EventReread();
    EXPECT_EQ(ids(w), (QStringList{"6", "5", "3", "4"}));
    exec(QStringLiteral("UPDATE FENT_L SET DFACT = '%1' WHERE ID_FACT = 7").arg(QDate(y, 3, 21).toString(Qt::ISODate)));
    w.SortBy(QStringLiteral("NOFACT"));
    EXPECT_EQ(ids(w), (QStringList{"7", "4", "3", "5", "6"}));
    // An empty number comes first up the numbers.
    exec(QStringLiteral("UPDATE FENT_L SET NOFACT = '' WHERE ID_FACT = 3"));
    w.ApplyFilter();
    EXPECT_EQ(ids(w), (QStringList{"3", "7", "4", "5", "6"}));
    EXPECT_EQ(bound(), QLatin1String("NO_FROM="));
    w.SortBy(QStringLiteral("NOFACT"));
    EXPECT_EQ(ids(w), (QStringList{"6", "5", "4", "7", "3"}));
    // Another sort: no bound.
    w.SortBy(QStringLiteral("TOT"));
    EXPECT_EQ(bound(), QString());
}

// The invoices' daily numbering gives the invoices a second number; delivery
// notes keep their one sequence: sorted on the numbers, a period is still read
// from its own bound, for the same rows in the same order.
TEST_F(DocList, TheInvoicesDailyNumberingLeavesThePeriodReadFromItsBound) {
    struct Guard {
        qint64 walk = TListFrame::shortNumberWalk;
        int format = WC().DocNumberFormat;
        ~Guard() {
            TListFrame::shortNumberWalk = walk;
            WC().DocNumberFormat = format;
        }
    } guard;
    TListFrame::shortNumberWalk = 0; // every reading from the end of the index counts as long
    WC().DocNumberFormat = 1;
    const int y = today().year() - 1;
    doc(QStringLiteral("FENT_L"), {1, "000050", QDate(y, 2, 20)}); // before, above the period's numbers
    doc(QStringLiteral("FENT_L"), {2, "000020", QDate(y, 3, 5)});
    doc(QStringLiteral("FENT_L"), {3, "000005", QDate(y, 3, 10)});
    doc(QStringLiteral("FENT_L"), {4, "000030", QDate(y, 3, 31)});
    doc(QStringLiteral("FENT_L"), {5, "000001", QDate(y, 4, 5)}); // after, below the period's numbers
    TfrmListBL w;
    show(w);
    w.ListFilter.DateD = QDate(y, 3, 1);
    w.ListFilter.DateF = QDate(y, 3, 31);
    auto bound = [&] {
        QStringList b;
        for (const auto& t : w.List->filter())
            for (const auto& [name, value] : t.binds)
                if (name.startsWith(QLatin1String("NO_"))) b << t.fragment + QLatin1Char(' ') + value.toString();
        return b.join(QLatin1String(", "));
    };
    w.ApplyFilter();
    EXPECT_EQ(ids(w), (QStringList{"4", "2", "3"}));
    EXPECT_EQ(bound(), QStringLiteral("NOFACT<=:NO_TO 000030"));
    w.SortBy(QStringLiteral("NOFACT"));
    EXPECT_EQ(ids(w), (QStringList{"3", "2", "4"}));
    EXPECT_EQ(bound(), QStringLiteral("NOFACT>=:NO_FROM 000005"));
}

// Back in front after the editor, the list has already read its rows again
// on the document it opened: it does not read them a second time. Back from
// a window after which it read nothing, it reads them (another window may have
// written some).
TEST_F(DocList, BackInFrontAfterTheEditorTheListIsNotReadASecondTime) {
    const QDate d1 = monthStart();
    doc(QStringLiteral("FENT_C_CLT"), {11, "00001", d1});
    doc(QStringLiteral("FENT_C_CLT"), {12, "00002", d1});
    RegisterDocOpener(QStringLiteral("FENT_C_CLT"), [&](QWidget*, qint64) {
        doc(QStringLiteral("FENT_C_CLT"), {13, "00003", d1});
        return true;
    });
    TfrmListBC_Client w;
    show(w);
    w.List->setCurrentRow(1); // order 00001
    int readings = 0;
    QObject::connect(w.List->model(), &QAbstractItemModel::modelReset, [&] { ++readings; });
    auto away = [&](const std::function<void()>& meanwhile) {
        QEvent left(QEvent::WindowDeactivate), back(QEvent::WindowActivate);
        QApplication::sendEvent(&w, &left);
        meanwhile();
        QApplication::sendEvent(&w, &back);
    };
    away([&] { w.btnEditClick(); });
    EXPECT_EQ(readings, 1);
    EXPECT_EQ(ids(w), (QStringList{"13", "12", "11"}));
    EXPECT_EQ(currentId(w), QStringLiteral("11"));
    // Another order written while a window without reading stood in front.
    doc(QStringLiteral("FENT_C_CLT"), {14, "00004", d1});
    away([] {});
    EXPECT_EQ(readings, 2);
    EXPECT_EQ(ids(w), (QStringList{"14", "13", "12", "11"}));
    EXPECT_EQ(currentId(w), QStringLiteral("11"));
}
