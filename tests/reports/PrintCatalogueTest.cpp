// The report catalogue window on a real dossier: the tree each user sees, the
// page and extra controls of every seeded row, the period, month, family and
// letter rules, [PRINT] across two openings, the print button's checks and the
// criteria value it hands over, the keys and the menu item.
#include <QApplication>
#include <QTabBar>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include "core/MenuRegistry.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "masterdata/UListClient.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "printing/RunLayout.h"
#include "reports/Register.h"
#include "reports/ReportDispatch.h"
#include "reports/UPrint.h"
#include "ui/KeyboardPath.h"
#include "support/Rows.h"
#include "support/SessionFixture.h"
#include "support/TestEnv.h"

namespace {

// The colour the window gives a greyed field's Base role. silver() compares it exactly, so another
// shade of grey counts as not greyed.
const QColor kSilverColour(0xC0, 0xC0, 0xC0);

// The tests share one pattern: write rows through conn(), commit, set the user in WC(), then
// open() the window and read its public controls. Rights and visibility have to be in place before
// open(), because the tree is built from them and is not refreshed until BuildReportTree() runs
// again.
class PrintCatalogueTest : public SessionFixture {
protected:
    // The base SetUp comes first because conn() and exec() are used right after it. The working
    // context is shared by the whole program, so each field a test may change, such as the
    // supervisor flag or the program password, is set again here.
    void SetUp() override {
        SessionFixture::SetUp();
        SetLocaleFormats();
        WorkingContext& wc = WC();
        // A leap year, and the tests rely on it: February must end on 29/02/2024 in the period
        // checks.
        wc.ExerciseYear = 2024;
        wc.IsSupervisor = true;
        wc.CurrentUserId = 0;
        wc.ProgramPassword.clear();
        // The trailing slash is needed: the tests append NARDEX.INI straight onto this string.
        wc.DossierSettingsDir = home.path() + QStringLiteral("/");
        // Two depots, because the depot choice is hidden when there is only one. Tests of the
        // single-depot case delete DEPOT NORD.
        rows::Depot(conn(), QStringLiteral("DEPOT CENTRAL"));
        rows::Depot(conn(), QStringLiteral("DEPOT NORD"));
        // Two families are the minimum for the keep and leave-out test, which picks index 0 in one
        // lookup and index 1 in the other.
        exec("INSERT INTO FFAM (ID_FAM, LIBELLE) VALUES (1, 'BOISSONS')");
        exec("INSERT INTO FFAM (ID_FAM, LIBELLE) VALUES (2, 'CONSERVES')");
        // Key 7 is looked up later as the text "7" in the user combo, once the till switch stands
        // on the seller.
        exec("INSERT INTO T_VENDORS (ID_VENDOR, USER_ID, NOM, PRENOM) VALUES (7, 'CAISSE1', 'VENDEUR', 'UN')");
        conn().Commit();
        openDataModule(true);
        // A runner that does nothing: a layout handed to it ends here, so tests can press the
        // print button with valid criteria without a preview or a printer.
        SetLayoutRunner([](TRptLayout&, QWidget*) {});
    }
    void TearDown() override {
        // The runner is held outside the fixture, so it is taken back here, or it would still be
        // installed when the next test starts.
        SetLayoutRunner(nullptr);
        SessionFixture::TearDown();
    }

    // A user of the program who is not the supervisor.
    void asUser(int id) {
        // Call this before open(), or follow it with BuildReportTree(): a tree that is already
        // built does not react to the change.
        WC().IsSupervisor = false;
        WC().CurrentUserId = id;
    }
    // Finds the id by title because the tests insert rows with ID_RAPPORT 0 and do not know the
    // number in advance. Quotes are doubled for SQL, so L'ETAT is searched as L''ETAT. With FIRST
    // 1 and no ORDER BY, a title held by two rows could give either one; use it for titles that
    // occur once.
    qint64 reportId(const QString& title) {
        return scalar(QStringLiteral("SELECT FIRST 1 ID_RAPPORT FROM RAPPORT WHERE TITRE = '%1'")
                          .arg(QString(title).replace(QLatin1Char('\''), QStringLiteral("''"))));
    }
    // The right is held on an object named after the report's id: report 12 is REPORT_12. Calling
    // it again for the same user and title adds a further row behind the first, which the rights
    // test needs. Nothing is committed here; the caller does that.
    void right(int user, const QString& title, int level) {
        rows::Right(conn(), user, QStringLiteral("REPORT_") + QString::number(reportId(title)), level);
    }

    // Events are processed after show() so that the window has settled before a test reads
    // visibility or focus. The caller owns the window, and leaving the scope destroys it.
    std::unique_ptr<TfrmPrint> open() {
        auto w = std::make_unique<TfrmPrint>();
        w->show();
        QApplication::processEvents();
        return w;
    }
    // The search is recursive and exact, so it covers roots as well as reports and returns the
    // first match, or null when the title is not in the tree.
    static QTreeWidgetItem* node(TfrmPrint& w, const QString& title) {
        const auto found = w.TVReport->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Must return void because ASSERT_NE does. A missing title ends only this helper, and the test
    // that called it goes on with the previous selection. Selecting the node that is already
    // current raises no change signal in Qt, so the page is then not set up again.
    static void select(TfrmPrint& w, const QString& title) {
        QTreeWidgetItem* n = node(w, title);
        ASSERT_NE(n, nullptr) << title.toStdString();
        w.TVReport->setCurrentItem(n);
    }
    // The roots' captions, and for each root its report titles.
    static QStringList roots(TfrmPrint& w) {
        QStringList l;
        for (int i = 0; i < w.TVReport->topLevelItemCount(); ++i) l << w.TVReport->topLevelItem(i)->text(0);
        return l;
    }
    // Keeps tree order and duplicates, so the size of the list can be compared with a COUNT(*) on
    // the table.
    static QStringList reports(TfrmPrint& w) {
        QStringList l;
        for (int i = 0; i < w.TVReport->topLevelItemCount(); ++i)
            for (int j = 0; j < w.TVReport->topLevelItem(i)->childCount(); ++j)
                l << w.TVReport->topLevelItem(i)->child(j)->text(0);
        return l;
    }
    static bool silver(QWidget* w) { return w->palette().color(QPalette::Base) == kSilverColour; }
    // Plays a user's choice. The order matters: opening the list clears the lookup, so the index
    // has to be set after showPopup(). An index of -1 stands for a list that was opened and closed
    // without a choice.
    static void chooseFrom(TLookupCombo* c, int index) {
        c->showPopup();
        c->setCurrentIndex(index);
        c->hidePopup();
        QApplication::processEvents();
    }

    // GoogleTest builds a new fixture object for each test, so each one starts with an empty
    // settings folder, and the NARDEX.INI written by one is not read by the next.
    QTemporaryDir home;
};

// ---------------------------------------------------------------- the tree

TEST_F(PrintCatalogueTest, SupervisorSeesEveryVisibleRowByFamilyWithTheFamilyLabelsAndDrawing) {
    // No family 6 appears in the expected list because the seeded catalogue gives it no root; a
    // later test adds a row there and then finds one.
    auto w = open();
    EXPECT_EQ(roots(*w),
              QStringList({"1 - V E N T E S", "2 - C L I E N T S", "3 - S T O C K S", "4 - A C H A T S",
                           "5 - F O U R N I S.", "7 - D I V E R S"}));
    const QStringList shown = reports(*w);
    // The count would also match if one hidden row had replaced a visible one, so two hidden
    // titles are checked by name as well.
    EXPECT_EQ(shown.size(), scalar("SELECT COUNT(*) FROM RAPPORT WHERE VISIBLE = 1"));
    EXPECT_FALSE(shown.contains(QStringLiteral("Etat des ventes par articles")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Récap. des Paiements - Clients")));
    // by CODE within the family
    const QTreeWidgetItem* sales = w->TVReport->topLevelItem(0);
    EXPECT_EQ(sales->child(0)->text(0), QStringLiteral("Récap. Périodique - Ventes"));
    EXPECT_EQ(sales->child(1)->text(0), QStringLiteral("Journal des Ventes"));
    EXPECT_TRUE(sales->isExpanded());
    EXPECT_FALSE(w->TVReport->topLevelItem(1)->isExpanded());

    const QFont rootFont = sales->font(0);
    EXPECT_TRUE(rootFont.bold() && rootFont.underline());
    EXPECT_EQ(rootFont.pointSize(), 10);
    EXPECT_EQ(sales->foreground(0).color(), QColor(Qt::red));
    EXPECT_EQ(sales->child(0)->font(0).pointSize(), 9);
    EXPECT_FALSE(sales->child(0)->font(0).bold());

    // the node at position 1 is selected and shown
    EXPECT_EQ(w->TVReport->currentItem(), sales->child(0));
    // Position 1 counts the nodes from top to bottom: the first root is 0 and its first report 1.
    // Opening the window therefore already runs the selection, and the report fields are filled
    // without a click.
    EXPECT_EQ(w->SelectedReportCode, QStringLiteral("RPT_SJ"));
    EXPECT_TRUE(w->btnPrint->isEnabled());
    // a root selects nothing
    w->TVReport->setCurrentItem(w->TVReport->topLevelItem(2));
    // A root carries no report, so both the button and the pages go grey and the criteria of the
    // previous report cannot be printed by mistake.
    EXPECT_FALSE(w->btnPrint->isEnabled());
    EXPECT_FALSE(w->pgControl->isEnabled());
}

// Level 2 on the first row shows the report, levels 0 and 1 hide it, and no row at all shows it.
// Only the first row counts: {2, 0} is shown although the second row refuses, and {0, 2} stays
// hidden although the second row allows.
TEST_F(PrintCatalogueTest, AUserSeesTheReportsHeMayWriteTheFirstRowOfAnObjectDeciding) {
    struct Case {
        const char* title;
        std::vector<int> levels; // the user's rows on the report's object, in order
        bool shown;
    };
    const Case cases[] = {
        {"Journal des Ventes", {}, true}, {"Listing des Factures", {2}, true},  {"Etat des Stocks", {1}, false},
        {"Palmarès Article", {0}, false}, {"Listing des Achats", {2, 0}, true}, {"Listing des Clients", {0, 2}, false},
    };
    // The rows are inserted in the order of the levels vector, which is what makes the first level
    // the deciding one.
    for (const Case& c : cases)
        for (int level : c.levels) right(5, QString::fromUtf8(c.title), level);
    // rows of another user and other objects change nothing
    right(6, QStringLiteral("Journal des Ventes"), 0);
    // This right is on the object MNPRINT, not on a report, so it must not filter the tree even at
    // level 0.
    rows::Right(conn(), 5, QStringLiteral("MNPRINT"), 0);
    conn().Commit();
    asUser(5);
    auto w = open();
    const QStringList shown = reports(*w);
    for (const Case& c : cases) EXPECT_EQ(shown.contains(QString::fromUtf8(c.title)), c.shown) << c.title;
    // Three of the six cases are refused: Etat des Stocks, Palmarès Article and Listing des
    // Clients. The exact difference also proves that the many reports without a rights row are
    // still listed.
    EXPECT_EQ(shown.size(), scalar("SELECT COUNT(*) FROM RAPPORT WHERE VISIBLE = 1") - 3);

    // the supervisor sees them whatever his rows say
    WC().IsSupervisor = true;
    // The user id is still 5 and his refusing rows are still in the table, so only the supervisor
    // flag can bring the report back. The tree has to be rebuilt to read it.
    w->BuildReportTree();
    EXPECT_TRUE(reports(*w).contains(QStringLiteral("Etat des Stocks")));
}

TEST_F(PrintCatalogueTest, HiddenRowsEmptyFamiliesAndFamiliesWithoutLabel) {
    // family 5: every row refused -> its root stays, empty
    fb::Query q(conn(), QStringLiteral("SELECT ID_RAPPORT FROM RAPPORT WHERE GROUPE_ID = 5"));
    QList<qint64> five;
    // The ids are collected first and the query closed, so that no cursor is open on the table
    // while the rights are written on the same connection.
    for (q.Open(); !q.Eof(); q.Next()) five << q.FieldByIndex(0).AsInteger();
    q.Close();
    for (qint64 id : five) rows::Right(conn(), 5, QStringLiteral("REPORT_") + QString::number(id), 1);
    // family 4: every row VISIBLE 0 -> no root; family 3: every row -1 -> an empty root
    exec("UPDATE RAPPORT SET VISIBLE = 0 WHERE GROUPE_ID = 4");
    // With family 5 above, this separates the two rules: a root depends on the VISIBLE column of
    // its rows and not on the user's rights, while a report node needs VISIBLE 1 and the right as
    // well.
    exec("UPDATE RAPPORT SET VISIBLE = -1 WHERE GROUPE_ID = 3");
    // families without a label, one of two digits
    exec(
        "INSERT INTO RAPPORT (ID_RAPPORT, GROUPE_ID, CODE, TITRE, RAPPORT, NO_RAPPORT, NO_PAGE, PAPER, PERIODE, "
        "NUMDEB, NUMFIN, VISIBLE) VALUES (0, 12, 1, 'Etat maison', 'RPT_MAISON', 5, 3, 0, 1, 0, 0, 1)");
    // Family 6 gets a row of its own so that a caption without a label is tested with one digit as
    // well as with two.
    exec(
        "INSERT INTO RAPPORT (ID_RAPPORT, GROUPE_ID, CODE, TITRE, RAPPORT, NO_RAPPORT, NO_PAGE, PAPER, PERIODE, "
        "NUMDEB, NUMFIN, VISIBLE) VALUES (0, 6, 1, 'Etat six', 'RPT_SIX', 5, 0, 1, 0, 0, 0, 1)");
    conn().Commit();
    asUser(5);
    auto w = open();
    // The order is numeric: 12 comes last, where a sort by text would put it right after 1. A
    // family without a label shows its bare number.
    EXPECT_EQ(roots(*w),
              QStringList({"1 - V E N T E S", "2 - C L I E N T S", "3 - S T O C K S", "5 - F O U R N I S.", "6",
                           "7 - D I V E R S", "12"}));
    // Family 4 has no root, so index 2 is family 3 and index 3 is family 5.
    EXPECT_EQ(w->TVReport->topLevelItem(2)->childCount(), 0);
    EXPECT_EQ(w->TVReport->topLevelItem(3)->childCount(), 0);
    EXPECT_EQ(ReportGroupCaption(0), QStringLiteral("0"));

    // a node of a two-digit family finds its row
    select(*w, QStringLiteral("Etat maison"));
    // Finding the row again needs the whole family number. If only the first digit of 12 were
    // read, the search would run in family 1, which has no such title.
    EXPECT_EQ(w->SelectedReportCode, QStringLiteral("RPT_MAISON"));
    // The inserted row has NO_PAGE 3, which is the invoice page, and PAPER 0, which greys the
    // paper choice two lines below.
    EXPECT_EQ(w->pgControl->currentWidget(), w->tbFact);
    EXPECT_TRUE(w->btnPrint->isEnabled());
    EXPECT_FALSE(w->cmbPaper->isEnabled());
    EXPECT_EQ(w->Criteria().reportId, reportId(QStringLiteral("Etat maison")));

    // a title changed elsewhere: its node no longer finds a row
    exec("UPDATE RAPPORT SET TITRE = 'Etat renomme' WHERE TITRE = 'Etat six'");
    conn().Commit();
    select(*w, QStringLiteral("Etat six"));
    EXPECT_FALSE(w->btnPrint->isEnabled());
}

TEST_F(PrintCatalogueTest, TwoRowsOfOneTitleInAFamilyTakeTheFirst) {
    // CODE 999 puts the new row behind the seeded one of the same title in family 1.
    exec(
        "INSERT INTO RAPPORT (ID_RAPPORT, GROUPE_ID, CODE, TITRE, RAPPORT, NO_RAPPORT, NO_PAGE, PAPER, PERIODE, "
        "NUMDEB, NUMFIN, VISIBLE) VALUES (0, 1, 999, 'Journal des Ventes', 'RPT_AUTRE', 26, 5, 1, 1, 0, 0, 1)");
    conn().Commit();
    auto w = open();
    const auto both =
        w->TVReport->findItems(QStringLiteral("Journal des Ventes"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(both.size(), 2);
    w->TVReport->setCurrentItem(both.last());
    // The second node was selected, yet the code is that of the seeded row: a node is matched by
    // family and title, and among equals the first row wins. RPT_AUTRE is therefore not reachable
    // through the tree.
    EXPECT_EQ(w->SelectedReportCode, QStringLiteral("RPT_ECATV"));
}

// ---------------------------------------------------------------- the pages

// Every row of the catalogue (the hidden ones made visible): the page shown
// with the row's title, the paper and period controls, and the extra
// controls its code shows, written here code by code.
TEST_F(PrintCatalogueTest, EverySeededRowShowsItsPageAndTheControlsOfItsCode) {
    // The loop below looks for each row of the table in the tree, so the hidden ones must be made
    // visible first.
    exec("UPDATE RAPPORT SET VISIBLE = 1");
    conn().Commit();
    // what each code shows beyond the depot and the palmarès family, which
    // every code shows unless "-" says otherwise
    const QHash<QString, QStringList> extras = {
        {"RPT_ETAT_V_PRIX", {"famNw"}},
        {"RPT_LIST_ART_PER", {"famNw", "endOnly"}},
        {"RPT_LIST_ART_EVAL", {"famNw", "endOnly"}},
        {"RPT_HA_FAM", {"famNw", "four"}},
        {"RPT_HA_CUM_FAM", {"famNw"}},
        {"RPT_VENTE_FAM", {"famNw"}},
        {"RPT_VENTE_CUM_FAM", {"famNw"}},
        {"RPT_VT_FAM_CLT_D", {"famNw"}},
        {"RPT_BEN_DET", {"famNw", "getArt"}},
        {"RPT_BEN_ART", {"famNw", "getArt"}},
        {"RPT_BEN_FAM", {"famNw"}},
        {"RPT_ETAT_STOCK", {"famNw"}},
        {"RPT_ETAT_V_USER", {"user", "caisse"}},
        {"RPT_ETAT_V_CHAUF", {"user"}},
        {"RPT_SOLDE_CLT", {"tri", "comOnPeriode"}},
        {"RPT_CA_CLIENT", {"tri", "comOnPeriode"}},
        {"RPT_SOLDE_FOUR", {"tri", "endOnly"}},
        {"RPT_CA_FOUR", {"tri"}},
        {"RPT_VENTE_CLT_ART", {"artOnClient"}},
        {"RPT_HA_FOUR_ART", {"artOnPeriode", "four"}},
        {"RPT_LIST_HA_DET", {"four"}},
        {"RPT_LIST_VCR_D", {"vcr"}},
        {"RPT_LIST_VFR_D", {"vfr"}},
        {"RPT_CFD", {"detail1"}},
        {"RPT_PALMARES", {"palmClient"}},
        {"RPT_FACT_ECH", {"endOnly", "noType"}},
        {"RPT_PALM_ART", {"-depot", "-famPalm"}},
        {"RPT_LIST_ART", {"-depot"}},
        {"RPT_V_ART_DET", {"-famPalm"}},
        {"RPT_ART_FOUR", {"-famPalm"}},
    };
    auto w = open();
    struct Row {
        QString title, code;
        int page, paper, periode, no;
    };
    std::vector<Row> all;
    // The rows are copied out and the query closed before the first selection, since selecting a
    // node makes the window read the table itself. The texts are trimmed because padding blanks
    // would break the exact comparisons.
    fb::Query q(conn(),
                QStringLiteral("SELECT TITRE, RAPPORT, NO_PAGE, PAPER, PERIODE, NO_RAPPORT, GROUPE_ID FROM "
                               "RAPPORT ORDER BY GROUPE_ID, CODE, ID_RAPPORT"));
    for (q.Open(); !q.Eof(); q.Next())
        all.push_back({q.FieldByIndex(0).AsString().trimmed(), q.FieldByIndex(1).AsString().trimmed(),
                       int(q.FieldByIndex(2).AsInteger()), int(q.FieldByIndex(3).AsInteger()),
                       int(q.FieldByIndex(4).AsInteger()), int(q.FieldByIndex(5).AsInteger())});
    q.Close();
    // Guards against an empty or cut-down catalogue, for which the loop would pass without having
    // checked anything.
    ASSERT_GE(all.size(), 70u);
    QSet<QString> seenCodes;
    for (const Row& r : all) {
        SCOPED_TRACE(r.title.toStdString());
        const auto same = w->TVReport->findItems(r.title, Qt::MatchExactly | Qt::MatchRecursive);
        // The node is found by title alone, so a title must occur once in the whole tree; with
        // two, r might describe another row than the one selected.
        ASSERT_EQ(same.size(), 1);
        w->TVReport->setCurrentItem(same.first());
        seenCodes << r.code;
        EXPECT_EQ(w->SelectedReportNo, r.no);
        EXPECT_EQ(w->SelectedReportCode, r.code);

        // NO_PAGE is used directly as the index of the page, and that page's tab takes the
        // report's title.
        QWidget* page = w->pgControl->widget(r.page);
        EXPECT_EQ(w->pgControl->currentIndex(), r.page);
        EXPECT_EQ(w->pgControl->tabText(r.page), r.title);
        // The report decides the page, so exactly one tab is visible and the user cannot move to
        // another report's criteria.
        for (int i = 0; i < w->pgControl->count(); ++i) EXPECT_EQ(w->pgControl->isTabVisible(i), i == r.page);
        EXPECT_EQ(w->cmbPaper->isEnabled(), r.paper == 1);
        EXPECT_EQ(w->DateFin->isEnabled(), r.periode == 1);
        // The label is checked and not the month combo, because the combo is also grey whenever a
        // date is filled in, whatever PERIODE says.
        EXPECT_EQ(w->lblMois->isEnabled(), r.periode == 1);
        if (r.periode == 1) {
            // There is one set of period controls for several pages. Selecting a report moves them
            // onto its page, so the parent has to be checked and not only the enabled state.
            EXPECT_TRUE(page->isAncestorOf(w->DateFin));
        }
        // The search text is shared in the same way between pages 0 and 1 and must have moved to
        // the one on show.
        if (r.page <= 1) {
            EXPECT_TRUE(page->isAncestorOf(w->edTextSearch));
        }

        const QStringList x = extras.value(r.code);
        auto shown = [&](const char* flag) { return x.contains(QLatin1String(flag)); };
        // isHidden() tells whether the control itself was hidden. isVisible() would also be false
        // for a control on a page that is not on show, and several of those checked here sit on
        // other pages.
        EXPECT_EQ(!w->cmbDepot->isHidden(), !shown("-depot"));
        EXPECT_EQ(!w->lDepot->isHidden(), !shown("-depot"));
        EXPECT_EQ(!w->cmbFam_Palm->isHidden(), !shown("-famPalm"));
        EXPECT_EQ(!w->cmbFamNw->isHidden(), shown("famNw"));
        EXPECT_EQ(!w->btnGetArt->isHidden(), shown("getArt"));
        EXPECT_EQ(!w->shpArt->isHidden(), shown("getArt"));
        EXPECT_EQ(!w->cmbUser->isHidden(), shown("user"));
        EXPECT_EQ(!w->cmbCaisse->isHidden(), shown("caisse"));
        EXPECT_EQ(!w->cmbTri->isHidden(), shown("tri"));
        EXPECT_EQ(!w->edFour->isHidden(), shown("four"));
        EXPECT_EQ(!w->btnFindFour->isHidden(), shown("four"));
        EXPECT_EQ(!w->edVCR->isHidden(), shown("vcr"));
        EXPECT_EQ(!w->edVFR->isHidden(), shown("vfr"));
        EXPECT_EQ(!w->chkWithDetail1->isHidden(), shown("detail1"));
        EXPECT_EQ(!w->edCodeClt->isHidden(), shown("palmClient"));
        EXPECT_EQ(!w->lClient1->isHidden(), shown("palmClient"));
        // The commercial combo has one of two parents. Checking both after each row proves that it
        // goes back to the packaging page when a report that borrowed it is left.
        EXPECT_EQ(w->tbPeriode->isAncestorOf(w->cmbCom), shown("comOnPeriode"));
        EXPECT_EQ(w->pgEmb->isAncestorOf(w->cmbCom), !shown("comOnPeriode"));
        // The article field moves between three pages; the palmarès page is its home when neither
        // flag is set.
        QWidget* articlePage = shown("artOnClient") ? w->tbClient
            : shown("artOnPeriode")                 ? w->tbPeriode
                                                    : w->tbPalmares;
        EXPECT_TRUE(articlePage->isAncestorOf(w->edCodeArt));
        EXPECT_EQ(w->DateDeb->isHidden(), shown("endOnly"));
        EXPECT_EQ(w->cmbMois->isHidden(), shown("endOnly"));
        EXPECT_EQ(w->cmbTypeFact->isEnabled(), !shown("noType"));
        // Each selection puts the sort order back to the first entry, so a choice made for one
        // report is not carried to the next.
        EXPECT_EQ(w->cmbTri->currentIndex(), 0);
    }
    // every code of the table is a seeded one
    for (auto it = extras.cbegin(); it != extras.cend(); ++it)
        EXPECT_TRUE(seenCodes.contains(it.key())) << it.key().toStdString();
}

TEST_F(PrintCatalogueTest, TheDepotIsOfferedOnlyWithMoreThanOneDepot) {
    // The row goes before the window opens, so only one depot is left. Etat des Stocks is among
    // the reports that offer the depot otherwise.
    exec("DELETE FROM FDEPOT WHERE LIBELLE = 'DEPOT NORD'");
    conn().Commit();
    auto w = open();
    select(*w, QStringLiteral("Etat des Stocks"));
    EXPECT_TRUE(w->cmbDepot->isHidden());
    EXPECT_TRUE(w->lDepot->isHidden());
}

TEST_F(PrintCatalogueTest, EndDateOnlySetupAndBack) {
    auto w = open();
    // The month is set away from 0 first, so that the 0 checked below can only come from selecting
    // the report.
    w->cmbMois->setCurrentIndex(3);
    select(*w, QStringLiteral("Recap. des soldes Fournisseurs"));
    // The exercise's own days: to today inside it, else to its 31 December.
    const int year = WC().ExerciseYear;
    // With exercise 2024, a session day of 10/03/2024 gives 10/03/2024, and a session day in 2025
    // gives 31/12/2024.
    const QDate today = SessionToday().year() == year ? SessionToday() : QDate(year, 12, 31);
    EXPECT_EQ(w->DateFin->text(), FormatDate(today));
    EXPECT_EQ(w->DateDeb->text(), FormatDate(QDate(year, 1, 1)));
    EXPECT_EQ(w->cmbMois->currentIndex(), 0);
    for (QWidget* c : std::initializer_list<QWidget*>{w->DateDeb, w->btnDateD, w->lblDu, w->cmbMois, w->lblMois})
        EXPECT_TRUE(c->isHidden()) << c->objectName().toStdString();
    EXPECT_FALSE(w->DateFin->isHidden());
    EXPECT_TRUE(w->DateFin->isEnabled());
    // the hidden start date still counts: the period runs from the first of January
    const CatalogueCriteria c = w->Criteria();
    // Without the start date written into the hidden field, the period would have no beginning.
    EXPECT_EQ(c.periodC.from, QDate(year, 1, 1));
    EXPECT_EQ(c.endDate, today);

    // The end-date setup belongs to the report and not to the window, so an ordinary report must
    // bring back each control it had hidden.
    select(*w, QStringLiteral("Récap. Périodique - Ventes"));
    for (QWidget* c : std::initializer_list<QWidget*>{w->DateDeb, w->btnDateD, w->lblDu, w->cmbMois, w->lblMois})
        EXPECT_FALSE(c->isHidden()) << c->objectName().toStdString();

    // the due-date statement greys the document type, the next report gives it back
    select(*w, QStringLiteral("Etat des Factures par échéance"));
    EXPECT_FALSE(w->cmbTypeFact->isEnabled());
    EXPECT_FALSE(w->lTypeFact->isEnabled());
    select(*w, QStringLiteral("Listing des Factures"));
    EXPECT_TRUE(w->cmbTypeFact->isEnabled());
}

// Tab from the tree reaches the period first, then the page's own criteria,
// whichever page the blocks were moved onto last.
TEST_F(PrintCatalogueTest, TabFromTheTreeReachesThePeriodThenThePageCriteria) {
    auto w = open();
    // The first report is selected again at the end because moving the shared blocks to another
    // page and back is what can upset the tab order.
    for (const char* title : {"Listing des Factures", "Etat des Stocks", "Listing des Factures"}) {
        select(*w, QString::fromUtf8(title));
        QApplication::processEvents();
        const std::vector<QWidget*> chain = TabChain(w.get());
        // Gives a widget's place in the chain, or the length of the chain when it is absent. That
        // is why the tree's own place is asserted before it is used as an index.
        const auto at = [&](QWidget* x) { return std::find(chain.begin(), chain.end(), x) - chain.begin(); };
        ASSERT_LT(at(w->TVReport), std::ptrdiff_t(chain.size())) << title;
        EXPECT_EQ(chain[size_t(at(w->TVReport)) + 1], w->DateDeb) << title;
        EXPECT_LT(at(w->DateDeb), at(w->DateFin)) << title;
        EXPECT_LT(at(w->DateFin), at(w->cmbMois)) << title;
        EXPECT_LT(at(w->cmbMois), at(w->btnPrint)) << title;
        // The document type and the detail box are criteria of this page, so their place is
        // checked only when it is the one on show.
        if (QString::fromUtf8(title) == QLatin1String("Listing des Factures")) {
            EXPECT_LT(at(w->cmbMois), at(w->cmbTypeFact)) << title;
            EXPECT_LT(at(w->cmbTypeFact), at(w->chkWithDetail)) << title;
        }
        // The report chosen in the tree decides the page, so the tab bar would be a useless stop
        // on the way to the criteria.
        for (QWidget* x : chain) EXPECT_NE(x, static_cast<QWidget*>(w->pgControl->tabBar())) << title;
    }
}

// ---------------------------------------------------------------- rules

TEST_F(PrintCatalogueTest, AMonthExcludesTheDatesAndTheDatesTheMonth) {
    auto w = open();
    select(*w, QStringLiteral("Journal des Ventes"));
    w->cmbMois->setCurrentIndex(2);
    // Any month other than index 0 takes over the period, so the date fields and their calendar
    // buttons are refused together. Index 0 gives them back.
    for (QWidget* d : std::initializer_list<QWidget*>{w->DateDeb, w->DateFin, w->btnDateD, w->btnDateF})
        EXPECT_FALSE(d->isEnabled()) << d->objectName().toStdString();
    EXPECT_TRUE(silver(w->DateDeb));
    w->cmbMois->setCurrentIndex(0);
    EXPECT_TRUE(w->DateDeb->isEnabled());
    EXPECT_FALSE(silver(w->DateDeb));

    // One date is enough to refuse the month. The start date is empty here, which is why clearing
    // the end date alone frees the month again.
    typeInto(w.get(), QStringLiteral("DateFin"), QStringLiteral("31/01/2024"));
    EXPECT_FALSE(w->cmbMois->isEnabled());
    EXPECT_TRUE(silver(w->cmbMois));
    typeInto(w.get(), QStringLiteral("DateFin"), QString());
    EXPECT_TRUE(w->cmbMois->isEnabled());

    // a report without a period greys them all; they stay where they were
    select(*w, QStringLiteral("Etat des Stocks"));
    EXPECT_TRUE(w->tbArt->isAncestorOf(w->DateDeb));
    // This report has no period, so the date block is greyed but not moved: it stays on the
    // article page, where the previous report had put it.
    select(*w, QStringLiteral("Listing des Articles"));
    EXPECT_FALSE(w->DateDeb->isEnabled());
    EXPECT_FALSE(w->cmbMois->isEnabled());
    EXPECT_TRUE(silver(w->DateDeb));
    EXPECT_TRUE(w->tbArt->isAncestorOf(w->DateDeb));
    select(*w, QStringLiteral("Listing des Clients"));
    EXPECT_TRUE(w->tbArt->isAncestorOf(w->DateDeb));
    // The search text follows the page even when the period block does not, so the two are moved
    // independently.
    EXPECT_TRUE(w->tbDefault->isAncestorOf(w->edTextSearch));

    // selecting a row with a period applies the month rule once
    w->cmbMois->setCurrentIndex(5);
    select(*w, QStringLiteral("Journal des Ventes"));
    EXPECT_TRUE(w->cmbMois->isEnabled());
    EXPECT_FALSE(w->DateDeb->isEnabled());
}

TEST_F(PrintCatalogueTest, SalesAgainstPurchasesPageTakesTheMonthAfterThePurchases) {
    auto w = open();
    select(*w, QStringLiteral("Etat Comparatif Ventes/Achats"));
    EXPECT_TRUE(w->chkDetail->isChecked());
    struct Case {
        int purchases, sales;
    };
    // The sales month is the purchases month plus one, held at 12: 3 gives 4, 12 stays 12 and does
    // not become 13, and 0, no month, gives 1. As the sales month is set in each case, the sales
    // dates stay refused, while the purchases dates are free only at 0.
    for (const Case c : {Case{3, 4}, Case{12, 12}, Case{0, 1}}) {
        w->cmbMoisH->setCurrentIndex(c.purchases);
        EXPECT_EQ(w->cmbMoisV->currentIndex(), c.sales) << c.purchases;
        EXPECT_EQ(w->DateDebH->isEnabled(), c.purchases == 0);
        EXPECT_FALSE(w->DateDebV->isEnabled());
        EXPECT_FALSE(w->btnDateFinV->isEnabled());
    }
    // The sales month can be put back to 0 by hand, which frees the sales dates. The two halves
    // then follow their own month and date rule, so a typed sales date refuses the sales month
    // only.
    w->cmbMoisV->setCurrentIndex(0);
    EXPECT_TRUE(w->DateFinV->isEnabled());
    typeInto(w.get(), QStringLiteral("DateDebV"), QStringLiteral("01/02/2024"));
    EXPECT_FALSE(w->cmbMoisV->isEnabled());
    EXPECT_TRUE(w->cmbMoisH->isEnabled());
    const CatalogueCriteria c = w->Criteria();
    EXPECT_EQ(c.salesFromText, QStringLiteral("01/02/2024"));
    EXPECT_TRUE(c.salesDatesEnabled);
    // Still the 0 left by the last case of the loop: typing a sales date did not touch the
    // purchases side.
    EXPECT_EQ(c.purchasesMonth, 0);
}

TEST_F(PrintCatalogueTest, FamiliesLettersLookupsAndTheTillSwitch) {
    auto w = open();
    select(*w, QStringLiteral("Etat des Stocks"));
    // the family to keep and the one to leave out exclude each other
    chooseFrom(w->cmbFam, 0);
    EXPECT_FALSE(w->cmbFamEx->isEnabled());
    EXPECT_TRUE(silver(w->cmbFamEx));
    // Opening the list dropped family index 0, and nothing was picked afterwards, so the key is -1
    // and both lookups are free again.
    chooseFrom(w->cmbFam, -1); // dropped down, closed without a choice
    EXPECT_EQ(w->cmbFam->Key(), -1);
    EXPECT_TRUE(w->cmbFamEx->isEnabled());
    chooseFrom(w->cmbFamEx, 1);
    EXPECT_FALSE(w->cmbFam->isEnabled());
    // dropping a lookup down clears it
    w->cmbFamEx->showPopup();
    // Checked while the list is still open: index 1 was chosen above, so it is the opening and not
    // the closing that clears it.
    EXPECT_EQ(w->cmbFamEx->currentIndex(), -1);
    w->cmbFamEx->hidePopup();

    // letters: red while down; no letter while a filter is typed
    QToolButton* a = w->LetterButtons.front();
    QToolButton* z = w->LetterButtons.back();
    a->click();
    z->click();
    EXPECT_EQ(a->palette().color(QPalette::ButtonText), QColor(Qt::red));
    // The letters of the buttons that are down are joined into one text, so several can be asked
    // for at the same time.
    EXPECT_EQ(w->Criteria().letters, QStringLiteral("AZ"));
    z->click();
    EXPECT_NE(z->palette().color(QPalette::ButtonText), QColor(Qt::red));
    typeInto(w.get(), QStringLiteral("edTextSearch"), QStringLiteral("coca "));
    EXPECT_FALSE(a->isEnabled());
    // The filter is handed over trimmed and in capitals: "coca " becomes "COCA".
    EXPECT_EQ(w->Criteria().filterText, QStringLiteral("COCA"));
    typeInto(w.get(), QStringLiteral("edTextSearch"), QString());
    EXPECT_TRUE(a->isEnabled());

    // the till switch of the sales by invoicing user
    select(*w, QStringLiteral("Etat des ventes par Facturier"));
    EXPECT_EQ(w->cmbCaisse->currentIndex(), 1);
    EXPECT_EQ(w->lUser->text(), QStringLiteral("Facturier : "));
    w->cmbCaisse->setCurrentIndex(2);
    // In Qt, setCurrentIndex() does not raise activated(), which only a user's choice does. It is
    // raised by hand here so that the label and the user list follow the switch.
    Q_EMIT w->cmbCaisse->activated(2);
    EXPECT_EQ(w->lUser->text(), QStringLiteral("Vendeur : "));
    // The key 7 is the seller inserted in SetUp.
    chooseFrom(w->cmbUser, w->cmbUser->findData(QStringLiteral("7")));
    EXPECT_EQ(w->Criteria().userKey, QStringLiteral("7"));
    w->cmbCaisse->setCurrentIndex(0);
    Q_EMIT w->cmbCaisse->activated(0);
    // At position 0 the report is not limited to one person: the lookup is refused and the key is
    // empty, although 7 had been chosen just before.
    EXPECT_FALSE(w->cmbUser->isEnabled());
    EXPECT_TRUE(w->Criteria().userKey.isEmpty());
    select(*w, QStringLiteral("Etat des ventes par Chauffeur"));
    EXPECT_EQ(w->lUser->text(), QStringLiteral("Chauffeur : "));
    // The drivers' report has no till switch, so it must free the lookup that the previous report
    // left refused.
    EXPECT_TRUE(w->cmbUser->isEnabled());

    // a chosen palmarès family clears the article
    select(*w, QStringLiteral("Palmarès Client"));
    // Code and name are written directly, as if an article had been picked. Both have to go, or
    // the page would name an article that is no longer asked for.
    w->edCodeArt->setText(QStringLiteral("12"));
    w->lArticle->setText(QStringLiteral("COCA 1L"));
    chooseFrom(w->cmbFam_Palm, 0);
    EXPECT_TRUE(w->edCodeArt->text().isEmpty());
    EXPECT_TRUE(w->lArticle->text().isEmpty());
}

TEST_F(PrintCatalogueTest, PickersFillTheirFieldsOnlyOnOk) {
    rows::Client(conn(), 41, QStringLiteral("SARL CLIENT"));
    conn().Commit();
    auto w = open();
    select(*w, QStringLiteral("Récap. des Ventes par client"));
    {
        // cancelled: every customer
        ModalScript modal({[](QDialog*) { return int(QDialog::Rejected); }});
        w->btnFind->click();
        EXPECT_EQ(modal.shown, QStringList({"frmListClient"}));
    }
    EXPECT_TRUE(w->edCode->text().isEmpty()); // every customer, as an empty code says
    EXPECT_EQ(w->ledClient->text(), QStringLiteral("Tous les Clients"));
    {
        // The picker's result is read from its own fields once it returns Accepted, so the script
        // fills them before it returns.
        ModalScript modal({[](QDialog* d) {
            auto* l = static_cast<TfrmListClient*>(d);
            l->IdClient = 41;
            l->ClientName = QStringLiteral("SARL CLIENT");
            return int(QDialog::Accepted);
        }});
        w->btnFind->click();
    }
    EXPECT_EQ(w->edCode->text(), QStringLiteral("41"));
    EXPECT_EQ(w->ledClient->text(), QStringLiteral("SARL CLIENT"));

    // the packaging party: suppliers for the suppliers' rows
    select(*w, QStringLiteral("Situation des emballages Four. - Globale"));
    {
        // No answer is scripted, and the dialog is not accepted. The packaging page then writes
        // the code -1 for every party, where the customer page above leaves its code empty.
        ModalScript modal;
        w->btnClt_Emb->click();
        EXPECT_EQ(modal.shown, QStringList({"frmListFour"}));
    }
    EXPECT_EQ(w->edClt_Emb->text(), QStringLiteral("-1"));
    EXPECT_EQ(w->lClt_Emb->text(), QStringLiteral("Tous les fournisseurs"));

    // the calendar writes the chosen date
    {
        // Returning 1 is the same as QDialog::Accepted. The date comes back into the field as
        // day/month/year.
        ModalScript modal({[](QDialog* d) {
            d->findChild<QCalendarWidget*>(QStringLiteral("myCalend"))->setSelectedDate(QDate(2024, 5, 17));
            return 1;
        }});
        w->btnDateDebH->click();
    }
    EXPECT_EQ(w->DateDebH->text(), QStringLiteral("17/05/2024"));
}

// ---------------------------------------------------------------- [PRINT]

TEST_F(PrintCatalogueTest, TheCriteriaComeBackAtTheNextOpening) {
    {
        // The block closes and destroys the first window before the second is built, so the values
        // can only travel through the file.
        auto w = open();
        w->DateDeb->setText(QStringLiteral("01/03/2024"));
        w->DateFin->setText(QStringLiteral("15/03/2024"));
        w->cmbMois->setCurrentIndex(4);
        w->cmbTypeFact->setCurrentIndex(2);
        w->edCode->setText(QStringLiteral("41"));
        w->ledClient->setText(QStringLiteral("SARL CLIENT"));
        w->edCodeClt->setText(QStringLiteral("42"));
        w->lClient->setText(QStringLiteral("EURL PALMARES"));
        w->edCodeArt->setText(QStringLiteral("9"));
        w->lArticle->setText(QStringLiteral("EAU 1.5L"));
        w->edFour->setText(QStringLiteral("7"));
        w->lFour->setText(QStringLiteral("ETS FOURNISSEUR"));
        // Closing is what writes the [PRINT] section; nothing has been printed in this test.
        w->close();
    }
    const IniFile ini(WC().DossierSettingsDir + QStringLiteral("NARDEX.INI"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("PRINT"), QStringLiteral("MOIS")), QStringLiteral("4"));
    // A lookup without a choice is stored as -1 and not left out.
    EXPECT_EQ(ini.ReadString(QStringLiteral("PRINT"), QStringLiteral("IDFAM_PALM")), QStringLiteral("-1"));
    // Closing writes MOIS but not LSTPRINT, which the next test uses as the fallback for a missing
    // month.
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("PRINT"), QStringLiteral("LSTPRINT")));

    auto w = open();
    // Month and dates are restored side by side, although in the window the one refuses the other:
    // the stored values win over that rule at opening.
    EXPECT_EQ(w->DateDeb->text(), QStringLiteral("01/03/2024"));
    EXPECT_EQ(w->DateFin->text(), QStringLiteral("15/03/2024"));
    EXPECT_EQ(w->cmbMois->currentIndex(), 4);
    EXPECT_EQ(w->cmbTypeFact->currentIndex(), 2);
    EXPECT_EQ(w->edCode->text(), QStringLiteral("41"));
    EXPECT_EQ(w->ledClient->text(), QStringLiteral("SARL CLIENT"));
    EXPECT_EQ(w->edCodeClt->text(), QStringLiteral("42"));
    EXPECT_EQ(w->lClient->text(), QStringLiteral("EURL PALMARES"));
    EXPECT_EQ(w->edCodeArt->text(), QStringLiteral("9"));
    EXPECT_EQ(w->lArticle->text(), QStringLiteral("EAU 1.5L"));
    EXPECT_EQ(w->edFour->text(), QStringLiteral("7"));
    EXPECT_EQ(w->lFour->text(), QStringLiteral("ETS FOURNISSEUR"));
}

TEST_F(PrintCatalogueTest, WithoutAStoredMonthTheLastPrintedReportGivesIt) {
    IniFile ini(WC().DossierSettingsDir + QStringLiteral("NARDEX.INI"));
    // The settings folder is new, so MOIS is missing and 6 has to come from this key.
    ini.WriteInteger(QStringLiteral("PRINT"), QStringLiteral("LSTPRINT"), 6);
    auto w = open();
    EXPECT_EQ(w->cmbMois->currentIndex(), 6);
}

// ---------------------------------------------------------------- the print button

TEST_F(PrintCatalogueTest, ThePrintButtonChecksBothDatesAndPutsTheFocusOnTheWrongOne) {
    auto w = open();
    select(*w, QStringLiteral("Journal des Ventes"));
    struct Case {
        const char* from;
        const char* to;
        const char* message;
        const char* focus;
    };
    // An empty text, a day that does not exist and a date in another notation are refused alike,
    // and each message goes with the field at fault.
    const Case cases[] = {
        {"", "31/01/2024", "La Date de début période est incorrecte !", "DateDeb"},
        {"31/02/2024", "31/03/2024", "La Date de début période est incorrecte !", "DateDeb"},
        {"01/01/2024", "", "La Date de fin période est incorrecte !", "DateFin"},
        {"01/01/2024", "2024-01-31", "La Date de fin période est incorrecte !", "DateFin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + std::string(" / ") + c.to);
        // Without this a chosen month would supply the period, and the two dates under test would
        // not be checked.
        w->cmbMois->setCurrentIndex(0);
        w->DateDeb->setText(QString::fromUtf8(c.from));
        w->DateFin->setText(QString::fromUtf8(c.to));
        // A marker text: it must survive a refused print, which shows that the caption is only
        // written once both dates are accepted.
        w->PeriodText = QStringLiteral("avant");
        // The focus is moved away first; otherwise the place left by the previous case could
        // satisfy the check.
        w->btnPrint->setFocus();
        MsgBoxScript box;
        w->btnPrintClick();
        EXPECT_EQ(box.texts(), QStringList(QString::fromUtf8(c.message)));
        EXPECT_EQ(w->focusWidget() ? w->focusWidget()->objectName() : QString(), QString::fromLatin1(c.focus));
        EXPECT_EQ(w->PeriodText, QStringLiteral("avant"));
    }

    MsgBoxScript box;
    w->DateDeb->setText(QStringLiteral("01/02/2024"));
    w->DateFin->setText(QStringLiteral("29/02/2024"));
    w->btnPrintClick();
    // Only the absence of the refusal is checked, since the print goes on after the date checks
    // and may raise other messages.
    EXPECT_FALSE(box.texts().contains(QStringLiteral("La Date de début période est incorrecte !")));
    EXPECT_EQ(w->PeriodText, QStringLiteral("Période du 01/02/2024  au 29/02/2024"));
    const CatalogueCriteria c = w->Criteria();
    EXPECT_EQ(c.periodText, w->PeriodText);
    EXPECT_EQ(c.periodA.from, QDate(2024, 2, 1));
    EXPECT_EQ(c.periodA.to, QDate(2024, 2, 29));

    // without a period the dates are not checked and the caption stays
    select(*w, QStringLiteral("Listing des Articles"));
    // The field is greyed for this report, so even a text that is no date must not stop the print.
    w->DateDeb->setText(QStringLiteral("n'importe"));
    // Emptied so that the texts read below belong to the next click alone.
    box.calls.clear();
    w->btnPrintClick();
    EXPECT_FALSE(box.texts().contains(QStringLiteral("La Date de début période est incorrecte !")));
    EXPECT_EQ(w->PeriodText, QStringLiteral("Période du 01/02/2024  au 29/02/2024"));
}

TEST_F(PrintCatalogueTest, AChosenMonthGivesTheSamePeriodEveryWayAndTheCriteriaValue) {
    auto w = open();
    select(*w, QStringLiteral("Etat des Stocks"));
    w->cmbMois->setCurrentIndex(2); // "Février" of the exercise year
    w->LetterButtons[1]->click(); // B
    w->cmbPaper->setCurrentIndex(1);
    // The blanks are deliberate: the criteria value hands the code over as it stands in the field.
    w->edCodeArt->setText(QStringLiteral(" 12 "));
    MsgBoxScript box;
    w->btnPrintClick();
    EXPECT_EQ(w->PeriodText, QStringLiteral("Mois de Février 2024"));
    // Printing writes the month's first and last day into the date fields: index 2 of exercise
    // 2024 gives 01/02/2024 to 29/02/2024.
    EXPECT_EQ(w->DateDeb->text(), QStringLiteral("01/02/2024"));
    EXPECT_EQ(w->DateFin->text(), QStringLiteral("29/02/2024"));
    EXPECT_FALSE(w->cmbMois->isEnabled()); // greyed until another report is selected
    EXPECT_EQ(w->ReportPaper, 1);

    const CatalogueCriteria c = w->Criteria();
    EXPECT_EQ(c.reportNo, 37);
    EXPECT_EQ(c.reportCode, QStringLiteral("RPT_ETAT_STOCK"));
    EXPECT_EQ(c.title, QStringLiteral("Etat des Stocks"));
    EXPECT_EQ(c.exerciseYear, 2024);
    EXPECT_EQ(c.paper, 1);
    EXPECT_EQ(c.month, 2);
    // The month is still chosen, so the start date remains refused even though printing has just
    // filled it.
    EXPECT_FALSE(c.dateDebEnabled);
    // The three periods are worked out in different ways and agree here only because printing has
    // filled the date fields. The last part of this test shows them apart.
    for (const CataloguePeriod& p : {c.periodA, c.periodB, c.periodC}) {
        EXPECT_EQ(p.from, QDate(2024, 2, 1));
        EXPECT_EQ(p.to, QDate(2024, 2, 29));
    }
    EXPECT_EQ(c.endDate, QDate(2024, 2, 29));
    EXPECT_EQ(c.letters, QStringLiteral("B"));
    EXPECT_EQ(c.articleCode, QStringLiteral(" 12 "));
    // -1 is the key of a lookup where nothing was chosen, so none of these criteria limits the
    // report.
    for (qint64 id : {c.family, c.excludedFamily, c.depot, c.familyNw, c.profitArticle, c.expenseFamily, c.palmFamily,
                      c.commercial})
        EXPECT_EQ(id, -1);
    EXPECT_EQ(c.packagingPartyCode, QStringLiteral("-1"));
    EXPECT_TRUE(c.detail7);

    // the paper a row keeps: 255
    select(*w, QStringLiteral("Listing des Articles en Rupture"));
    w->btnPrintClick();
    // The paper combo still stands at 1, so 255 comes from the row and not from the user's choice.
    EXPECT_EQ(w->ReportPaper, 255);
    EXPECT_EQ(w->Criteria().paper, 255);

    // period (B) follows whether the start date is enabled; (A) whether it holds a text
    select(*w, QStringLiteral("Journal des Ventes"));
    w->DateDeb->clear();
    w->DateFin->clear();
    // The dates are empty and March is chosen: (A) takes the month because the start date holds no
    // text, (B) because that field is refused. (C) reads the fields themselves, and with nothing
    // printed yet they are empty, so its start is not a valid date.
    w->cmbMois->setCurrentIndex(3);
    const CatalogueCriteria m = w->Criteria();
    EXPECT_EQ(m.periodA.from, QDate(2024, 3, 1));
    EXPECT_EQ(m.periodB.to, QDate(2024, 3, 31));
    EXPECT_FALSE(m.periodC.from.isValid());
}

TEST_F(PrintCatalogueTest, KeysAndDoubleClickPrintEscapeCloses) {
    auto w = open();
    select(*w, QStringLiteral("Journal des Ventes"));
    w->cmbMois->setCurrentIndex(0);
    // An impossible start date makes each attempt to print end in the same refusal, so counting
    // the messages counts the attempts.
    w->DateDeb->setText(QStringLiteral("faux"));
    const QString refusal = QStringLiteral("La Date de début période est incorrecte !");
    {
        MsgBoxScript box;
        QTest::keyClick(w.get(), Qt::Key_F9);
        QTest::keyClick(w->TVReport, Qt::Key_Return);
        QTest::keyClick(w->DateFin, Qt::Key_Enter);
        // Three messages for three keys: each key printed once, and none was handled twice on its
        // way from the field to the window.
        EXPECT_EQ(box.texts(), QStringList({refusal, refusal, refusal}));
    }
    {
        MsgBoxScript box;
        Q_EMIT w->TVReport->itemDoubleClicked(w->TVReport->currentItem(), 0);
        Q_EMIT w->TVReport->itemDoubleClicked(w->TVReport->topLevelItem(0), 0); // a root prints nothing
        EXPECT_EQ(box.texts(), QStringList({refusal}));
    }
    // Sent to a date field and not to the window, to show that Escape also closes it from inside a
    // criterion.
    QTest::keyClick(w->DateFin, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

// ---------------------------------------------------------------- the menu item

TEST_F(PrintCatalogueTest, TheMenuItemAsksTheProgramPasswordAndKeepsTheWindowWhileOpen) {
    // The handler only exists in the menu registry after this call, so it has to come before the
    // lookup.
    RegisterReportsListings();
    const MenuHandler handler = RegisteredMenuHandler(QStringLiteral("mnPrint"));
    ASSERT_TRUE(bool(handler));
    bool seenOpen = false;
    {
        // The global frmPrint can be compared with the dialog only while the dialog runs, so the
        // result is kept in seenOpen and read afterwards. After the handler returns, the global
        // must be null again.
        ModalScript modal({[&](QDialog* d) {
            seenOpen = frmPrint == d;
            return int(QDialog::Rejected);
        }});
        handler(nullptr);
        EXPECT_EQ(modal.shown, QStringList({"frmPrint"}));
    }
    EXPECT_TRUE(seenOpen);
    EXPECT_EQ(frmPrint, nullptr);

    WC().ProgramPassword = QStringLiteral("secret");
    ModalScript modal; // the password refused
    handler(nullptr);
    // One entry only: the refused password stopped the handler before the catalogue window was
    // shown.
    EXPECT_EQ(modal.shown, QStringList({"frmAwalProto"}));
}

} // namespace

TEST_F(PrintCatalogueTest, CodesAreLookedUpAndANegativeOrUnknownOneIsRefused) {
    rows::Client(conn(), 41, QStringLiteral("SARL CLIENT"));
    rows::Supplier(conn(), 5, QStringLiteral("BETA"));
    rows::Article(conn(), 9, QStringLiteral("Savon"));
    conn().Commit();
    auto w = open();
    // The table holds pointers to the window's own fields, so it can only be built after open().
    struct Case {
        const char* title;
        QLineEdit* edit;
        const char* code;
        const char* message; // empty: the checks let it through
    };
    // Customer 41 and article 9 exist, while 42, 10, 99999 and x1 do not. An empty article code
    // means no restriction in the detailed sales and passes. The refusal's wording depends on the
    // report and not on the code alone.
    const Case cases[] = {
        // "-1" listed every customer
        {"Récap. des Ventes par client", w->edCode, "-1", "Veuilles sélectionner un client SVP !"},
        {"Récap. des Ventes par client", w->edCode, "42", "Veuilles sélectionner un client SVP !"},
        {"Récap. des Ventes par client", w->edCode, "41", ""},
        // an unknown article listed every line, or none
        {"Etat des ventes par articles - détaillé", w->edCodeArt, "99999", "Code article incorrect !"},
        {"Etat des ventes par articles - détaillé", w->edCodeArt, "x1", "Code article incorrect !"},
        {"Etat des ventes par articles - détaillé", w->edCodeArt, "", ""}, // every article
        {"Etat des ventes par articles - détaillé", w->edCodeArt, "9", ""},
        {"Listing des Fournisseurs/Article", w->edCodeArt, "-9", "Veuillez seléctionner un article SVP !"},
        {"Listing des Fournisseurs/Article", w->edCodeArt, "10", "Veuillez seléctionner un article SVP !"},
        {"Listing des Fournisseurs/Article", w->edCodeArt, "9", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " / " + c.code);
        select(*w, QString::fromUtf8(c.title));
        // The month is cleared and both dates are valid, so a refusal can only come from the code
        // under test.
        w->cmbMois->setCurrentIndex(0);
        w->DateDeb->setText(QStringLiteral("01/01/2024"));
        w->DateFin->setText(QStringLiteral("31/12/2024"));
        c.edit->setText(QString::fromLatin1(c.code));
        // The check is called directly first, to read the outcome's kind and field name; the
        // button is then pressed on the same criteria to show that the window acts on them.
        const DispatchOutcome o = PrepareCatalogueReport(w->Criteria());
        if (*c.message) {
            EXPECT_EQ(o.kind, DispatchOutcome::Refused);
            EXPECT_EQ(o.message, QString::fromUtf8(c.message));
            EXPECT_EQ(o.focus, c.edit->objectName());
            // The print button says it and puts the focus on the code.
            MsgBoxScript box;
            w->btnPrintClick();
            EXPECT_EQ(box.texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(w->focusWidget(), c.edit);
        } else {
            // Only a refusal is excluded. What else the outcome may be depends on the rows in the
            // dossier, which this test does not look at.
            EXPECT_NE(o.kind, DispatchOutcome::Refused) << o.message.toStdString();
        }
    }
}

// The catalogue's period fields take a date typed as its digits alone, as
// every date field does; the report receives the days typed.
TEST_F(PrintCatalogueTest, PeriodDatesTypedAsDigitsAloneAreTheDaysTyped) {
    auto w = open();
    select(*w, QStringLiteral("Listing des Factures"));
    const int year = WC().ExerciseYear;
    // The fields are emptied first because the keys are added to what is already there.
    for (QLineEdit* e : {w->DateDeb, w->DateFin}) e->clear();
    // For 2024 the keys are 01022024, which must read as 01/02/2024. Real key strokes are sent
    // because setText() would bypass what the field does while typing.
    QTest::keyClicks(w->DateDeb, QStringLiteral("0102%1").arg(year));
    QTest::keyClicks(w->DateFin, QStringLiteral("2803%1").arg(year));
    EXPECT_EQ(w->DateDeb->text(), QStringLiteral("01/02/%1").arg(year));
    const CatalogueCriteria c = w->Criteria();
    EXPECT_EQ(c.periodC.from, QDate(year, 2, 1));
    EXPECT_EQ(c.periodC.to, QDate(year, 3, 28));
    select(*w, QStringLiteral("Etat Comparatif Ventes/Achats"));
    // The sales dates are refused while a sales month is chosen, and a disabled field drops the
    // keys sent to it.
    w->cmbMoisV->setCurrentIndex(0);
    w->DateDebV->clear();
    QTest::keyClicks(w->DateDebV, QStringLiteral("0102%1").arg(year));
    EXPECT_EQ(w->Criteria().salesFromText, QStringLiteral("01/02/%1").arg(year));
}
