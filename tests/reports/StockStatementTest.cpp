// The stock statement and the stock card on the hand-worked movements of
// StockFixture.h: the rules of each source and depot, the opening from the
// year's start or from the day before, the quantity texts, the window's grid,
// its stop and its print; the card's rows, opening, balance, totals, print
// and sources; both agree with the data module's stock.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QFont>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include "StockFixture.h"
#include "core/UInfos.h"
#include "money/Figures.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "reports/UInvent.h"
#include "reports/UInventDet.h"
#include "reports/URptEtatStock.h"
#include "reports/URptInvent.h"
#include "reports/URptInventDet.h"
#include "support/TestEnv.h"
#include "ui/UMsgBox.h"

using namespace stockfix;

namespace {

class StockStatementTest : public StockTest {
protected:
    StockStatementLine lineOf(const StockStatement& st, qint64 art) {
        for (int i = 0; i < st.size(); ++i)
            if (st.line(i).idArt == art) return st.line(i);
        ADD_FAILURE() << "article " << art << " absent";
        return {};
    }
    StockStatement statement(const QDate& from, const QDate& to, qint64 depot = -1, qint64 family = -1) {
        return StockStatement(DM()->NARDEX, StockStatementRequest{from, to, depot, family, 2024});
    }
    QStringList gridRow(const TfrmInvent& w, int r) {
        QStringList l;
        for (int c = 0; c < w.gridRows->columnCount(); ++c) {
            const QString shown = w.gridRows->index(r, c).data().toString();
            EXPECT_EQ(shown, w.gridRows->text(r, c));
            l << shown;
        }
        return l;
    }
};

const QDate kJan1(2024, 1, 1), kJul1(2024, 7, 1), kDec31(2024, 12, 31);

} // namespace

TEST_F(StockStatementTest, EachSourceAndDepotRuleGivesTheHandWorkedFigures) {
    struct Case {
        const char* what;
        QDate from;
        bool depotA, depotB;
        bool counterInA; // the ticket was sold from depot A (else from no depot)
        const char *initial, *in, *out, *final;
    } cases[] = {
        // opening stock 60; in: purchases 20+12-2 and move 4; out: sales 5+8-1, ticket 3, move 2.5
        {"all depots, the whole year", kJan1, false, false, false, "60", "34", "17.5", "76.5"},
        // stock at 30/06: 60 + 30 + 4 - 5 = 89
        {"all depots, from mid-year", kJul1, false, false, false, "89", "0", "12.5", "76.5"},
        // A: opening 50; in 20-2+4; out 5-1, the transfer 6 (the ticket left no depot)
        {"depot A, the whole year", kJan1, true, false, false, "50", "22", "10", "62"},
        // B: opening 10; in 12 + transfer 6; out 8, the move 2.5
        {"depot B, the whole year", kJan1, false, true, false, "10", "18", "10.5", "17.5"},
        // A at 30/06: 50 + 18 + 4 - 5 = 67; then 1 back, the transfer
        {"depot A, from mid-year", kJul1, true, false, false, "67", "0", "5", "62"},
        // the ticket sold from A: its 3 leave A, and A only
        {"depot A, the counter's, the whole year", kJan1, true, false, true, "50", "22", "13", "59"},
        {"depot A, the counter's, from mid-year", kJul1, true, false, true, "67", "0", "8", "59"},
        {"depot B beside the counter's, the whole year", kJan1, false, true, true, "10", "18", "10.5", "17.5"},
        {"all depots with the counter's, the whole year", kJan1, false, false, true, "60", "34", "17.5", "76.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 depot = c.depotA ? depotA : c.depotB ? depotB : -1;
        exec(QStringLiteral("UPDATE FDET_CS SET ID_DEPOT = %1").arg(c.counterInA ? depotA : -1));
        const StockStatement st = statement(c.from, kDec31, depot);
        const StockStatementLine l = lineOf(st, 1);
        EXPECT_EQ(l.initial, Money::fromString(QLatin1String(c.initial)));
        EXPECT_EQ(l.in, Money::fromString(QLatin1String(c.in)));
        EXPECT_EQ(l.out, Money::fromString(QLatin1String(c.out)));
        EXPECT_EQ(l.final, Money::fromString(QLatin1String(c.final)));
        EXPECT_EQ(st.OpeningIsYearStart(), c.from == kJan1);
    }
    EXPECT_EQ(statement(kJan1, kDec31).OpeningTitle(), QStringLiteral("Stock Initial"));
    EXPECT_EQ(statement(QDate(2024, 3, 15), kDec31).OpeningTitle(), QStringLiteral("Stk au 14/03/2024"));
}

// A period's closing is the next period's opening, for each depot and for all
// depots together, wherever the ticket was sold from; the depots add up to the
// article, and the card ends where the statement does.
TEST_F(StockStatementTest, APeriodClosesWhereTheNextOpensForEveryDepot) {
    const QDate cut(2024, 7, 1), next(2024, 7, 2); // the ticket is on the cut
    for (const bool counterInA : {false, true}) {
        SCOPED_TRACE(counterInA ? "the ticket sold from A" : "the ticket sold from no depot");
        exec(QStringLiteral("UPDATE FDET_CS SET ID_DEPOT = %1").arg(counterInA ? depotA : -1));
        Figures f(DM()->NARDEX, 2024);
        for (const QDate& end : {cut, kDec31}) {
            Money depotsTogether;
            for (const qint64 depot : {qint64(depotA), qint64(depotB), qint64(-1)}) {
                SCOPED_TRACE(depot);
                const Money closing = lineOf(statement(kJan1, end, depot), 1).final;
                EXPECT_EQ(closing, f.DepotStockAt(1, depot, end));
                const StockCardTotals card = BuildStockCard(DM()->NARDEX, {1, kJan1, end, depot, QTime(12, 0)});
                EXPECT_EQ(card.final(), closing);
                if (end == cut) {
                    EXPECT_EQ(lineOf(statement(next, kDec31, depot), 1).initial, closing);
                }
                if (depot != -1) depotsTogether += closing;
            }
            // What no depot holds is the ticket when the counter has none.
            EXPECT_EQ(depotsTogether + (counterInA || end < cut ? Money() : Money(-3)),
                      lineOf(statement(kJan1, end, -1), 1).final);
        }
    }
}

// Tickets sold from the counter's depot, A then B after the default depot
// changed: every reader of a depot (its stored stock, the money services, the
// statement, the card, the stock state listing) keeps each ticket where it
// was sold.
TEST_F(StockStatementTest, ATicketStaysInTheDepotThatSoldItForEveryReader) {
    for (const auto& [depot, qte] : {std::pair{depotA, "10"}, std::pair{depotB, "10"}}) opening(4, qte, depot);
    auto ticket = [&](int id, const QDate& d, const char* qte) {
        rows::Ticket(conn(), id, d, {{QStringLiteral("HFACT"), QTime(9, 0)}});
        rows::Insert(conn(), QStringLiteral("FDET_CS"),
                     {{QStringLiteral("ID_FACT"), id},
                      {QStringLiteral("NUM"), 1},
                      {QStringLiteral("ID_ART"), 4},
                      {QStringLiteral("QTE"), QString::fromLatin1(qte)},
                      {QStringLiteral("P_UNIT"), QStringLiteral("50")}});
    };
    exec(QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF = %1").arg(depotA));
    ticket(20, QDate(2024, 9, 1), "3");
    exec(QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF = %1").arg(depotB));
    ticket(21, QDate(2024, 9, 2), "1");
    Figures f(DM()->NARDEX, 2024);
    for (const auto& [depot, expected] : {std::pair{depotA, "7"}, std::pair{depotB, "9"}}) {
        SCOPED_TRACE(depot);
        const Money want = Money::fromString(QLatin1String(expected));
        EXPECT_EQ(Money::fromString(sqltest::text(
                      conn(),
                      QStringLiteral("SELECT QT_ST FROM QTE_IN_DEPOT WHERE ID_ART = 4 AND ID_DEPOT = %1").arg(depot))),
                  want);
        EXPECT_EQ(f.DepotStockAt(4, depot, kDec31), want);
        EXPECT_EQ(lineOf(statement(kJan1, kDec31, depot), 4).final, want);
        EXPECT_EQ(BuildStockCard(DM()->NARDEX, {4, kJan1, kDec31, depot, QTime(12, 0)}).final(), want);
        TfrmRptEtatStock rpt;
        rpt.DateD = kJan1;
        rpt.DateF = kDec31;
        rpt.IdDepot = depot;
        rpt.PrintHidden = true;
        rpt.Selection.IdFam = famGrocery;
        const auto p = RunListingHeadless(rpt);
        ASSERT_TRUE(p.has_value());
        const int row = shown(*p, "dbDESIG").indexOf(QStringLiteral("SUCRE"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(shown(*p, "dbSF").at(row), want.toString(2));
        // Each page dated: the stock shown is that of the moment printed.
        EXPECT_TRUE(shownFirst(*p, QStringLiteral("lPrinted"))
                        .startsWith(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
        EXPECT_EQ(shown(*p, QStringLiteral("lPrinted")).size(), shown(*p, QStringLiteral("lPage")).size());
    }
}

TEST_F(StockStatementTest, WithoutADepotEveryFinalQuantityIsTheDataModulesStockAtTheEnd) {
    Figures f(DM()->NARDEX, 2024);
    for (const QDate& from : {kJan1, kJul1, QDate(2024, 3, 16)})
        for (const QDate& to : {QDate(2024, 3, 15), QDate(2024, 7, 12), kDec31}) {
            if (to < from) continue;
            const StockStatement st = statement(from, to);
            for (int i = 0; i < st.size(); ++i) {
                const StockStatementLine l = st.line(i);
                EXPECT_EQ(l.final, f.ArticleStockAt(l.idArt, to))
                    << l.idArt << " " << from.toString().toStdString() << " " << to.toString().toStdString();
            }
        }
}

TEST_F(StockStatementTest, QuantityTextsFollowPacksWholeUnitsAndDecimals) {
    StockStatementLine l;
    l.cond = Money(12);
    l.pack = QStringLiteral("CARTON");
    struct Case {
        bool packs, whole;
        int decimals;
        const char* qty;
        bool finalColumn;
        const char* text;
    } cases[] = {
        {true, false, 2, "25", true, "2  CARTON"},
        {true, false, 2, "25", false, "2"},
        {true, false, 2, "-25", false, "-2"},
        {false, true, 2, "76.5", false, "76"},
        {false, false, 2, "1234.5", false, "1 234.50"},
        {false, false, 2, "-3", false, "-3.00"},
        // a weighed quantity keeps its grams in a dossier at two decimals
        {false, false, 2, "26.991", false, "26.991"},
        {false, false, 2, "-2.608", true, "-2.608"},
        {false, false, 3, "1234.5", false, "1 234.50"},
        {false, false, 2, "0", true, ""},
        {true, false, 2, "11", true, "0  CARTON"},
    };
    for (const Case& c : cases) {
        WC().InventoryInPacks = c.packs;
        WC().PrintIntegerQty = c.whole;
        WC().AmountDecimals = c.decimals;
        EXPECT_EQ(StatementQuantityText(Money::fromString(QLatin1String(c.qty)), l, c.finalColumn),
                  QString::fromUtf8(c.text))
            << c.qty;
    }
    // a pack of 0 counts as 1
    WC().InventoryInPacks = true;
    l.cond = Money();
    EXPECT_EQ(StatementQuantityText(Money(7), l, false), QStringLiteral("7"));
}

TEST_F(StockStatementTest, TheWindowFillsItsGridAndKeepsOnlyRowsWithFiguresForADepot) {
    TfrmInvent w;
    // two depots: the depot combo is offered
    EXPECT_GE(w.cmbDepot->count(), 3);
    EXPECT_EQ(w.DateDeb->text(), QStringLiteral("01/01/2024"));
    w.DateFin->setText(QStringLiteral("31/12/2024"));
    ASSERT_TRUE(w.btnOkClick());
    EXPECT_TRUE(w.btnPrint->isEnabled());
    // every article by designation, the row numbers in order, zero cells empty
    ASSERT_EQ(w.gridRows->rowCount(), 5); // the hidden article too
    EXPECT_EQ(gridRow(w, 0), QStringList({"1", "6", "BIERE", "", "", "25.00", "-25.00"}));
    EXPECT_EQ(gridRow(w, 1), QStringList({"2", "1", "CAFE 250G", "60.00", "34.00", "17.50", "76.50"}));
    EXPECT_EQ(gridRow(w, 2), QStringList({"3", "2", "EAU 1.5L", "30.00", "", "12.00", "18.00"}));
    EXPECT_EQ(gridRow(w, 3), QStringList({"4", "4", "SUCRE", "", "", "", ""}));
    EXPECT_EQ(gridRow(w, 4), QStringList({"5", "3", "THE VERT", "", "", "", ""}));
    EXPECT_EQ(w.gridRows->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Stock Initial"));
    // the looks the grid's cells had: figures right, the final stock bold, every second row shaded
    ASSERT_EQ(w.grdInvent->model(), w.gridRows);
    const auto look = [&](int r, int c, int role) { return w.gridRows->index(r, c).data(role); };
    EXPECT_EQ(look(0, 2, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(look(0, 3, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_TRUE(look(0, 6, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(look(0, 5, Qt::FontRole).isValid());
    EXPECT_EQ(look(0, 0, Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(look(1, 0, Qt::BackgroundRole).value<QColor>(), QColor(0xF4, 0xF4, 0xF4));

    // depot B from mid-year: the articles without a figure take no row, nor a number
    w.cmbDepot->setCurrentIndex(w.cmbDepot->findText(QStringLiteral("DEPOT B")));
    w.DateDeb->setText(QStringLiteral("01/07/2024"));
    ASSERT_TRUE(w.btnOkClick());
    EXPECT_EQ(w.gridRows->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Stk au 30/06/2024"));
    ASSERT_EQ(w.gridRows->rowCount(), 1);
    // B at 30/06: 10 + 12 = 22; in the transfer 6; out 8, the move 2.5 (the
    // ticket left no depot: the counter has none)
    EXPECT_EQ(gridRow(w, 0), QStringList({"1", "1", "CAFE 250G", "22.00", "6.00", "10.50", "17.50"}));

    // a family: its articles only
    w.cmbDepot->setCurrentIndex(0);
    w.cmbFam->setCurrentIndex(w.cmbFam->findText(QStringLiteral("BOISSONS")));
    w.cmbFamCloseUp();
    EXPECT_EQ(w.stBar->findChild<QLabel*>(QStringLiteral("stPanel3"))->text(), QStringLiteral("2 Articles"));
    ASSERT_TRUE(w.btnOkClick());
    EXPECT_EQ(w.gridRows->rowCount(), 2);
}

TEST_F(StockStatementTest, BadDatesAreRefusedWithTheirMessageAndNothingIsComputed) {
    struct Case {
        const char *from, *to, *message;
    } cases[] = {
        {"32/01/2024", "31/12/2024", "La date de début période est incorrecte !"},
        {"01/01/2024", "xx", "La date de fin période est incorrecte !"},
        {"01/02/2024", "31/01/2024", "La date de fin est inférieure à la date de début !"},
    };
    for (const Case& c : cases) {
        TfrmInvent w;
        QStringList messages;
        SetMsgBoxResponder([&](const MsgBoxCall& call) {
            messages << call.text;
            return mrOk;
        });
        w.DateDeb->setText(QString::fromLatin1(c.from));
        w.DateFin->setText(QString::fromLatin1(c.to));
        EXPECT_FALSE(w.btnOkClick());
        SetMsgBoxResponder(nullptr);
        EXPECT_EQ(messages, QStringList({QString::fromUtf8(c.message)}));
        EXPECT_EQ(w.gridRows->rowCount(), 0);
        EXPECT_FALSE(w.btnPrint->isEnabled());
    }
}

TEST_F(StockStatementTest, AStoppedRunShowsTheRowsComputedSoFarAndNothingOfAnEarlierRun) {
    // enough articles for the run to notice Escape
    for (int i = 0; i < 120; ++i)
        article(100 + i, QStringLiteral("ZZ %1").arg(i, 3, 10, QLatin1Char('0')).toLatin1().constData(), 2, "1", "",
                -1);
    TfrmInvent w;
    w.DateFin->setText(QStringLiteral("31/12/2024"));
    ASSERT_TRUE(w.btnOkClick());
    ASSERT_EQ(w.gridRows->rowCount(), 125);
    // the second run is stopped at the first question: Escape pressed at once
    int asked = 0;
    SetMsgBoxResponder([&](const MsgBoxCall& call) {
        ++asked;
        EXPECT_EQ(call.text, QStringLiteral("Voulez-vous vraiment arrêter le traitement ?"));
        return mrYes;
    });
    bool pressed = false;
    QTimer::singleShot(0, &w, [&] {
        for (TfrmInfos* info : w.findChildren<TfrmInfos*>())
            if (!pressed) {
                info->Cancelled = true;
                pressed = true;
            }
    });
    w.cmbFam->setCurrentIndex(w.cmbFam->findText(QStringLiteral("EPICERIE")));
    ASSERT_TRUE(w.btnOkClick());
    SetMsgBoxResponder(nullptr);
    EXPECT_EQ(asked, 1);
    // fewer rows than the family holds, all of this run, numbered from 1
    EXPECT_GT(w.gridRows->rowCount(), 0);
    EXPECT_LT(w.gridRows->rowCount(), 123);
    for (int r = 0; r < w.gridRows->rowCount(); ++r) {
        EXPECT_EQ(w.gridRows->text(r, 0), QString::number(r + 1));
        EXPECT_NE(w.gridRows->text(r, 2), QStringLiteral("BIERE")); // not of the family
    }
    EXPECT_TRUE(w.btnPrint->isEnabled());
    EXPECT_TRUE(w.btnOk->isEnabled());
}

// The window reaches its print by the listings' registry and hands it the
// rows it shows: a row taken off the grid is not printed, though the statement
// of the period has it.
TEST_F(StockStatementTest, ThePrintButtonHandsTheShownRowsToTheRegisteredPrint) {
    TfrmInvent w;
    w.DateFin->setText(QStringLiteral("31/12/2024"));
    ASSERT_TRUE(w.btnOkClick());
    bool removed = false;
    for (int r = 0; r < w.gridRows->rowCount() && !removed; ++r)
        if (w.gridRows->text(r, 1) == QStringLiteral("1")) {
            w.gridRows->removeRow(r);
            removed = true;
        }
    ASSERT_TRUE(removed);
    std::optional<report::ReportPages> pages;
    SetLayoutRunner([&pages](TRptLayout& l, QWidget*) { pages = l.Pages(); });
    MsgBoxScript boxes({mrNo});
    w.btnPrintClick();
    SetLayoutRunner(nullptr);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Voulez-vous imprimer les valeurs nulles ?")});
    EXPECT_EQ(shownFirst(*pages, "lPeriode"), QStringLiteral("Au 31/12/2024"));
    EXPECT_EQ(shown(*pages, "dbID_ART"), QStringList({"6", "2"})); // not 1, taken off the grid
    EXPECT_EQ(shown(*pages, "dbSF").mid(0, 1), QStringList{QStringLiteral("-25.00")});
}

TEST_F(StockStatementTest, ThePrintWalksTheSelectionWithTheGridFiguresAndTheZeroQuestion) {
    TfrmInvent w;
    w.DateFin->setText(QStringLiteral("31/12/2024"));
    ASSERT_TRUE(w.btnOkClick());
    for (const bool zero : {false, true}) {
        TfrmRptInvent rpt;
        rpt.DateFinText = w.DateFin->text();
        rpt.PrintZero = zero;
        QHash<QString, QStringList> rows;
        for (int r = 0; r < w.gridRows->rowCount(); ++r)
            rows.insert(
                w.gridRows->text(r, 1),
                {w.gridRows->text(r, 3), w.gridRows->text(r, 4), w.gridRows->text(r, 5), w.gridRows->text(r, 6)});
        rows.remove(QStringLiteral("2")); // an article without a grid row is not printed
        rpt.SetGridRows(rows);
        const auto pages = RunListingHeadless(rpt);
        ASSERT_TRUE(pages.has_value());
        EXPECT_EQ(shownFirst(*pages, "lTitle"), QStringLiteral("Inventaire Général"));
        EXPECT_EQ(shownFirst(*pages, "lPeriode"), QStringLiteral("Au 31/12/2024"));
        // the number counts every article of the selection, printed or not
        if (zero) {
            EXPECT_EQ(shown(*pages, "dbID_ART"), QStringList({"6", "1", "4", "3"}));
            EXPECT_EQ(shown(*pages, "dbNO"), QStringList({"1", "2", "4", "5"}));
        } else {
            EXPECT_EQ(shown(*pages, "dbID_ART"), QStringList({"6", "1"}));
        }
        EXPECT_EQ(shown(*pages, "dbSF").mid(0, 2), QStringList({"-25.00", "76.50"}));
    }
    // from the command line the print computes the statement itself
    QTemporaryDir dir;
    report::ReportPages written;
    QString msg;
    ASSERT_EQ(RunPdfCommand({QStringLiteral("TfrmRptInvent"), QStringLiteral("0"), dir.filePath("inv.pdf"),
                             QStringLiteral("DateD=01/07/2024"), QStringLiteral("DateF=31/12/2024"),
                             QStringLiteral("IdDepot=%1").arg(depotA)},
                            &msg, &written),
              0)
        << msg.toStdString();
    // depot A from mid-year: the beer -25, the coffee 67 - 5, the water 30 - 12
    EXPECT_EQ(shown(written, "dbSF"), QStringList({"-25.00", "62.00", "18.00"}));
}

// ---------------------------------------------------------------- the card

TEST_F(StockStatementTest, TheCardHasEachRowKindInTimeOrderWithItsBalanceAndTotals) {
    const StockCardTotals t = BuildStockCard(DM()->NARDEX, StockCardRequest{1, kJan1, kDec31, -1, QTime(12, 0)});
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT DATE_INV, NO_PIECE, LIBELLE, QT_DB, QT_CR, QT_SLD, ID_PIECE, "
                               "MT_DB, MT_CR FROM W_INVENT ORDER BY DATE_INV, TIME_INV, ID_INV"));
    q.Open();
    QStringList rowsRead;
    for (; !q.Eof(); q.Next())
        rowsRead << QStringList{q.FieldByIndex(0).AsDate().toString(QStringLiteral("dd/MM")),
                                q.FieldByIndex(1).AsString(),
                                q.FieldByIndex(2).AsString(),
                                q.FieldByIndex(3).AsDecimal().toString(),
                                q.FieldByIndex(4).AsDecimal().toString(),
                                q.FieldByIndex(5).AsDecimal().toString(),
                                QString::number(q.FieldByIndex(6).AsInteger()),
                                q.FieldByIndex(7).AsDecimal().toString(),
                                q.FieldByIndex(8).AsDecimal().toString()}
                        .join(QLatin1Char('|'));
    q.Close();
    EXPECT_EQ(rowsRead,
              QStringList({
                  "31/12||Stock au 31/12/2023|60|0|60|-1|0|0",
                  "10/01|H00001|GROSSISTE|20|0|80|1|0|0",
                  "05/02|M1|ENTREE|4|0|84|1|0|0",
                  "15/03|V000001|ALPHA|0|5|79|1|0|500",
                  "20/06|H00002|GROSSISTE|12|0|91|2|0|0",
                  "25/06|H00003|GROSSISTE|0|2|89|3|0|0",
                  // the ticket's 3 x 120 holds the tax: 360.00 less 57.47 of it
                  "01/07|CS1|BETA|0|3|86|1|0|302.53",
                  "10/07|V000002|BETA|0|8|78|2|0|800",
                  "12/07|V000003|ALPHA|1|0|79|3|100|0",
                  "20/07|M2|CASSE|0|2.5|76.5|2|0|0",
                  "21/07|M3|RIEN|0|0|76.5|3|0|0",
              }));
    EXPECT_EQ(t.in, Money(97));
    EXPECT_EQ(t.out, Money::fromString(QStringLiteral("20.5")));
    // the card's final stock is the statement's
    EXPECT_EQ(t.final(), lineOf(statement(kJan1, kDec31), 1).final);
    // for one depot the transfers appear, and the till ticket still goes out
    const StockCardTotals a = BuildStockCard(DM()->NARDEX, StockCardRequest{1, kJul1, kDec31, depotA, QTime(12, 0)});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM W_INVENT")), 0); // rows of the other connection
    EXPECT_EQ(sqltest::text(DM()->NARDEX, QStringLiteral("SELECT LIBELLE FROM W_INVENT WHERE NO_PIECE = 'S000001'")),
              QStringLiteral("***** Transfert sortant"));
    EXPECT_EQ(a.final(), lineOf(statement(kJul1, kDec31, depotA), 1).final);
}

TEST_F(StockStatementTest, TheOpeningRowStandsOnEitherSideOfZeroAndAMoveFollowsEarlierDocumentsOfItsDay) {
    // article 4: a sale of 5 on 05/01 gives -5 before February
    sale(10, "000010", QDate(2024, 1, 5), 10, 4, "5", "10", depotA);
    BuildStockCard(DM()->NARDEX, StockCardRequest{4, QDate(2024, 2, 1), kDec31, -1, QTime(12, 0)});
    EXPECT_EQ(sqltest::text(DM()->NARDEX,
                            QStringLiteral("SELECT LIBELLE || '|' || QT_DB || '|' || QT_CR || '|' || "
                                           "QT_SLD FROM W_INVENT")),
              QStringLiteral("Stock au 31/01/2024|0.0000|5.0000|-5.0000"));
    // a stock of 0 before the period: no opening row, no row at all
    BuildStockCard(DM()->NARDEX, StockCardRequest{4, QDate(2024, 1, 1), QDate(2024, 1, 4), -1, QTime(12, 0)});
    EXPECT_EQ(sqltest::scalar(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) FROM W_INVENT")), 0);
    // the move takes the time the card is built: after the 11:00 sale, before a 15:00 one
    sale(11, "000011", QDate(2024, 3, 15), 10, 1, "1", "10", depotA);
    exec(QStringLiteral("UPDATE FENT SET HFACT = '15:00' WHERE ID_FACT = 11"));
    move(9, QDate(2024, 3, 15), 1, "1", depotA, 1, "0", "MIDI");
    BuildStockCard(DM()->NARDEX, StockCardRequest{1, QDate(2024, 3, 15), QDate(2024, 3, 15), -1, QTime(12, 0)});
    EXPECT_EQ(sqltest::column(DM()->NARDEX,
                              QStringLiteral("SELECT NO_PIECE FROM W_INVENT WHERE NO_PIECE <> '' "
                                             "ORDER BY DATE_INV, TIME_INV, ID_INV")),
              QStringList({"V000001", "M9", "V000011"}));
}

TEST_F(StockStatementTest, TheWindowShowsTheCardOpensEachSourceAndPrintsTheSameFinalStock) {
    WC().UsePack = true;
    TfrmInventDet w;
    QStringList messages;
    SetMsgBoxResponder([&](const MsgBoxCall& call) {
        messages << call.text;
        return mrOk;
    });
    EXPECT_FALSE(w.btnOkClick());
    SetMsgBoxResponder(nullptr);
    EXPECT_EQ(messages, QStringList({"Veuillez sélectionner un article SVP !"}));
    w.SetArticle(1, QStringLiteral("CAFE 250G"));
    w.DateFin->setText(QStringLiteral("31/12/2024"));
    ASSERT_TRUE(w.btnOkClick());
    EXPECT_EQ(w.pnlIN->text(), QStringLiteral("97.00"));
    EXPECT_EQ(w.pnlOUT->text(), QStringLiteral("20.50"));
    EXPECT_EQ(w.pnlSF->text(), QStringLiteral("76.50"));
    // 76.5 / 12 = 6.375 packs
    EXPECT_EQ(w.lPack->text(), QStringLiteral("6.375  CARTON"));
    ASSERT_EQ(w.grdInv->rowCount(), 11);
    EXPECT_EQ(w.grdInv->item(3, 4)->text(), QStringLiteral("5.00"));
    EXPECT_EQ(w.grdInv->item(3, 3)->text(), QStringLiteral(" - "));

    // a double click opens each row's own source; the opening row nothing
    std::vector<std::pair<QString, qint64>> opened;
    w.OpenSource = [&](const QString& kind, qint64 id) { opened.emplace_back(kind, id); };
    for (int r = 0; r < w.grdInv->rowCount(); ++r) {
        w.grdInv->setCurrentCell(r, 0);
        w.grdInvDblClick();
    }
    const std::vector<std::pair<QString, qint64>> expected{{"H", 1},  {"M", 1}, {"V", 1}, {"H", 2}, {"H", 3},
                                                           {"CS", 1}, {"V", 2}, {"V", 3}, {"M", 2}, {"M", 3}};
    EXPECT_EQ(opened, expected);
    struct Source {
        const char* no;
        qint64 idPiece;
        const char* kind;
        qint64 id;
    } sources[] = {{"", -1, "", 0},        {"CS17", 17, "CS", 17}, {"CSX", 5, "CS", 0},   {"E000002", 8, "E", 8},
                   {"S000001", 1, "S", 1}, {"M4", 4, "M", 4},      {"V000003", 3, "V", 3}};
    for (const Source& s : sources) {
        const CardSource c = CardSourceOf(QString::fromLatin1(s.no), s.idPiece);
        EXPECT_EQ(c.kind, QString::fromLatin1(s.kind)) << s.no;
        EXPECT_EQ(c.id, s.id) << s.no;
    }
    EXPECT_EQ(CardPackText(Money(30), Money(12), QStringLiteral("PACK")), QStringLiteral("2.5  PACK"));
    EXPECT_EQ(CardPackText(Money(30), Money(), QStringLiteral("PACK")), QStringLiteral("???  PACK"));

    // the print: the rows with "-" for nothing, the same final stock
    TFrmrptInventDet rpt;
    rpt.ProductText = QStringLiteral("1 : CAFE 250G");
    rpt.PeriodText = QStringLiteral("Période du 01/01/2024  au 31/12/2024");
    const auto pages = RunListingHeadless(rpt);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(shownFirst(*pages, "lTitle"), QStringLiteral("Inventaire détaillé"));
    EXPECT_EQ(shown(*pages, "dbNO_PIECE").size(), 10); // the opening row has none
    EXPECT_EQ(shown(*pages, "dbQT_DB").mid(0, 4), QStringList({"60.00", "20.00", "4.00", "-"}));
    EXPECT_EQ(shownFirst(*pages, "vSum0"), QStringLiteral("76.50"));
}
