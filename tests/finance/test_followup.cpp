// The customer and supplier follow-up: figures at a date against the engine's
// own sums, the date change, the search with quotes, % and _, and the
// supplier side's entries.
//
// Customer 7 ALPHA, opening balance 100:
//   invoice 12 (number 00002) 10/03 total 300; invoice 11 (number 00001) 20/03 total 200;
//   financial credit note 9 15/03 total -100, booked on credit (payment row
//   AF00009, 100); payment 50 on 12/03.
//   At 31/03: turnover 300 + 200 - 100 = 400, payments 50 (the note's row is no
//   payment), new balance 100 + 400 - 50 = 450 (the note counts once, through
//   its payment row); last document: the highest number, 10/03.
//   At 15/03: turnover 200, payments 50, new balance 250.
#include <QAction>
#include <QApplication>
#include "ui/DateField.h"
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include "FinanceTestUtil.h"
#include "core/WorkingContext.h"
#include "finance/USuivi_Tiers.h"
#include "money/FollowUp.h"
#include "platform/Format.h"
#include "ui/UDBGrid.h"
#include "ui/UListFrame.h"

using namespace fintest;

namespace {

class FollowUpTest : public FinanceTest {
protected:
    void SetUp() override {
        FinanceTest::SetUp();
        SetLocaleFormats();
        sqltest::exec(conn(), QStringLiteral("UPDATE FCL SET OLDSOLDE=100 WHERE ID_CLIENT=7"));
        header("FENT", 12, "00002", day(3, 10), "300", "N12");
        header("FENT", 11, "00001", day(3, 20), "200", "N11");
        header("FENT_AF", 9, "00009", day(3, 15), "-100", QString());
        payment(CustomerPayments(), 1, 7, day(3, 12), QStringLiteral("50"));
        payment(CustomerPayments(), 2, 7, day(3, 15), QStringLiteral("100"), QStringLiteral("AF00009"));
        for (const auto& [id, name] : std::vector<std::pair<int, QString>>{{20, QStringLiteral("O'BRIEN")},
                                                                           {21, QStringLiteral("100% BIO")},
                                                                           {22, QStringLiteral("1000 FLEURS")},
                                                                           {23, QStringLiteral("A_B")},
                                                                           {24, QStringLiteral("AXB")}})
            rows::Client(conn(), id, name);
    }
    void header(const QString& table, qint64 id, const char* no, const QDate& d, const char* ht, const QString& no1) {
        rows::Values v{{QStringLiteral("ID_CLIENT"), 7}, {QStringLiteral("AVOIR"), 1},
                       {QStringLiteral("MTHT"), ht},     {QStringLiteral("HFACT"), QTime(9, 0)},
                       {QStringLiteral("MTTVA"), 0},     {QStringLiteral("MT_TH"), 0},
                       {QStringLiteral("MTTMB"), 0},     {QStringLiteral("MTREMISE"), 0}};
        if (!no1.isEmpty()) v[QStringLiteral("NOFACT1")] = no1;
        if (table == QLatin1String("FENT_AF")) v[QStringLiteral("MP")] = 2; // "Terme"
        rows::Header(conn(), table, id, QString::fromLatin1(no), d, v);
    }
    std::unique_ptr<TfrmSuivi_Tiers> window(bool supplier) {
        auto w = std::make_unique<TfrmSuivi_Tiers>();
        w->IsSupplier = supplier;
        w->Prepare();
        return w;
    }
    // The engine's sums for customer 7 up to `d`.
    QString sqlFigures(const QDate& d) {
        const QString day = d.toString(Qt::ISODate);
        return text(QStringLiteral("SELECT ((SELECT COALESCE(SUM(MTHT+MTTVA+MT_TH+MTTMB-MTREMISE), 0) FROM FENT WHERE "
                                   "ID_CLIENT=7 AND DFACT<='%1') - (SELECT COALESCE(ABS(SUM(MTHT+MTTVA+MT_TH+MTTMB-"
                                   "MTREMISE)), 0) FROM FENT_AF WHERE ID_CLIENT=7 AND DFACT<='%1')) || '|' || "
                                   "(SELECT SUM(MONTANT) FROM FVCR WHERE ID_CLIENT=7 AND DATE_VCR<='%1' AND "
                                   "ID NOT STARTING WITH 'AF') "
                                   "FROM RDB$DATABASE")
                        .arg(day));
    }
    // The payments grid's rows: the sum of their amounts and their captions.
    static std::pair<Money, QStringList> paymentRows(TfrmSuivi_Tiers& w) {
        Money sum;
        QStringList captions;
        for (int r = 0; r < w.grdVrs->rowCount(); ++r) {
            sum += w.grdVrs->value(r, QStringLiteral("MONTANT")).value<Money>();
            captions << w.grdVrs->value(r, QStringLiteral("LIBELLE")).toString().trimmed();
        }
        return {sum, captions};
    }
    static QString figures(const FollowUpFigures& f) {
        return f.turnover.toString(2) + QStringLiteral("|") + f.paid.toString(2);
    }
    MsgBoxScript box;
};

// A year made from the year before shows the opening as provisional, side by
// side, until the closing wrote that side's openings.
TEST_F(FollowUpTest, TheOpeningIsProvisionalUntilTheClosingWroteIt) {
    const QString provisional =
        QStringLiteral("Provisoire : l'exercice %1 n'est pas encore clôturé").arg(WC().ExerciseYear - 1);
    struct Case {
        const char* pending; // the kinds the year waits for
        const char* customers;
        const char* suppliers;
    } cases[] = {
        {"1, 2, 4, 8", "P", "P"},
        {"2", "", "P"},
        {"1", "P", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending);
        sqltest::exec(conn(), QStringLiteral("DELETE FROM T_OPENING_PENDING"));
        for (const QString& kind : QString::fromLatin1(c.pending).split(QStringLiteral(", "), Qt::SkipEmptyParts))
            sqltest::exec(conn(), QStringLiteral("INSERT INTO T_OPENING_PENDING (KIND) VALUES (%1)").arg(kind));
        for (const bool supplier : {false, true}) {
            auto w = window(supplier);
            w->edDateF->setDate(day(3, 31));
            w->grdSuivi->refresh(QVariant(qint64(7)));
            const QLabel* note = w->findChild<QLabel*>(QStringLiteral("lOldSoldeNote"));
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(note->text(),
                      QLatin1String(supplier ? c.suppliers : c.customers).isEmpty() ? QString() : provisional);
        }
    }
}

TEST_F(FollowUpTest, FiguresAtTheDateAndAfterADateChange) {
    auto w = window(false);
    w->edDateF->setDate(day(3, 31));
    w->grdSuivi->refresh(QVariant(qint64(7)));
    ASSERT_EQ(w->grdSuivi->currentKey().toLongLong(), 7);
    EXPECT_EQ(figures(w->Figures()), sqlFigures(day(3, 31)));
    EXPECT_EQ(w->lOldSolde->text(), QStringLiteral("100.00"));
    EXPECT_EQ(w->lCA->text(), QStringLiteral("400.00"));
    EXPECT_EQ(w->lVrs->text(), QStringLiteral("50.00"));
    EXPECT_EQ(w->lSolde->text(), QStringLiteral("450.00"));
    EXPECT_EQ(w->lLastDate->text(), DateInWords(day(3, 10)));
    EXPECT_EQ(w->grdListFact->rowCount(), 2);
    EXPECT_EQ(w->grdVrs->rowCount(), 2);
    EXPECT_TRUE(w->mnShowFact->isEnabled());
    // The date moves: the same party's figures and lists follow.
    w->edDateF->setDate(day(3, 15));
    ASSERT_EQ(w->grdSuivi->currentKey().toLongLong(), 7);
    EXPECT_EQ(figures(w->Figures()), sqlFigures(day(3, 15)));
    EXPECT_EQ(w->lCA->text(), QStringLiteral("200.00"));
    EXPECT_EQ(w->lSolde->text(), QStringLiteral("250.00"));
    EXPECT_EQ(w->grdListFact->rowCount(), 1);
    // A party without documents: no last-document date.
    w->grdSuivi->refresh(QVariant(qint64(8)));
    EXPECT_TRUE(w->lLastDate->text().isEmpty());
    EXPECT_EQ(w->lSolde->text(), QStringLiteral("0.00"));
}

// Refunded in cash, the note of 100.00 is money given back to the customer:
// his balance stays at 550.00 and the figures still add up.
TEST_F(FollowUpTest, ARefundedCreditNoteIsMoneyGivenBackAndTheFiguresAddUp) {
    sqltest::exec(conn(), QStringLiteral("UPDATE FENT_AF SET MP=0 WHERE ID_FACT=9"));
    auto w = window(false);
    w->edDateF->setDate(day(3, 31));
    w->grdSuivi->refresh(QVariant(qint64(7)));
    const FollowUpFigures f = w->Figures();
    EXPECT_EQ(f.turnover, Money(400));
    EXPECT_EQ(f.paid, Money(50 - 100));
    EXPECT_EQ(f.balance, Money(550));
    EXPECT_EQ(f.opening + f.turnover - f.paid, f.balance);
    // the payments grid leads to "Total Versements": the payment, the refund
    // given back under the note's own caption
    const auto [rows, captions] = paymentRows(*w);
    EXPECT_EQ(rows, f.paid);
    EXPECT_TRUE(captions.contains(QStringLiteral("AVOIR FIN. N° 00009 remboursé"))) << captions.join('|').toStdString();
}

// A named customer's till tickets are his payments too (what he handed
// over): the payments grid shows each once under its caption, so that its
// rows still add up to "Total Versements".
TEST_F(FollowUpTest, TheTicketsOfACustomerAreAmongThePaymentsRows) {
    const auto ticket = [&](qint64 id, const char* customer, const QDate& d, const char* cash, const char* cheque,
                            const char* discount) {
        rows::Ticket(conn(), id, d,
                     {{QStringLiteral("ID_CLIENT"), QString::fromLatin1(customer)},
                      {QStringLiteral("HFACT"), QTime(11, 0)},
                      {QStringLiteral("MT_CHQ"), QString::fromLatin1(cheque)},
                      {QStringLiteral("MT_ESP"), QString::fromLatin1(cash)},
                      {QStringLiteral("MT_REM"), QString::fromLatin1(discount)}});
    };
    ticket(1, "7", day(3, 5), "40", "0", "0");
    ticket(2, "7", day(3, 25), "30", "10", "5"); // 25 in cash, 10 by cheque
    ticket(3, "8", day(3, 6), "99", "0", "0"); // another customer's
    ticket(4, "", day(3, 7), "12", "0", "0"); // the counter's, anonymous
    auto w = window(false);
    w->edDateF->setDate(day(3, 31));
    w->grdSuivi->refresh(QVariant(qint64(7)));
    const FollowUpFigures f = w->Figures();
    const auto [rows, captions] = paymentRows(*w);
    EXPECT_EQ(rows, f.paid);
    EXPECT_EQ(captions.filter(QStringLiteral("TICKET DE CAISSE")),
              (QStringList{QStringLiteral("TICKET DE CAISSE N° 2"), QStringLiteral("TICKET DE CAISSE N° 1")}));
}

// The follow-up reads a party's tables once, yet gives the balance and the
// turnover functions' own figures, each asked alone: customer 7 with till
// tickets (named as text, paid when made) and his note on credit, supplier 5
// with a credit note among his invoices and a note refunded in cash, a
// party without rows, and the day before the year.
TEST_F(FollowUpTest, OneReadingGivesTheBalanceAndTurnoverOfTheirOwnFunctions) {
    const auto ticket = [&](qint64 id, const QDate& d, const char* cash, const char* discount) {
        rows::Ticket(conn(), id, d,
                     {{QStringLiteral("ID_CLIENT"), QStringLiteral("7")},
                      {QStringLiteral("HFACT"), QTime(11, 0)},
                      {QStringLiteral("MT_CHQ"), 0},
                      {QStringLiteral("MT_ESP"), QString::fromLatin1(cash)},
                      {QStringLiteral("MT_REM"), QString::fromLatin1(discount)}});
    };
    ticket(1, day(3, 5), "40", "0");
    ticket(2, day(3, 25), "30", "5");
    const auto bought = [&](const QString& table, qint64 id, const char* no, const QDate& d, const char* ht, int mp) {
        rows::Header(conn(), table, id, QString::fromLatin1(no), d,
                     {{QStringLiteral("ID_FOUR"), 5},
                      {QStringLiteral("AVOIR"), 1},
                      {QStringLiteral("MP"), mp},
                      {QStringLiteral("MTHT"), QString::fromLatin1(ht)},
                      {QStringLiteral("MTTVA"), 0},
                      {QStringLiteral("MT_TH"), 0},
                      {QStringLiteral("MTTMB"), 0},
                      {QStringLiteral("MTREMISE"), 0}});
    };
    sqltest::exec(conn(), QStringLiteral("UPDATE FFR SET OLDSOLDE=70 WHERE ID_FOUR=5"));
    bought(QStringLiteral("FENT_H"), 21, "00021", day(3, 4), "500", 2);
    bought(QStringLiteral("FENT_H"), 22, "00022", day(3, 18), "-60", 2);
    bought(QStringLiteral("FENT_AF_FR"), 3, "00003", day(3, 19), "-80", 0); // refunded in cash
    payment(SupplierPayments(), 1, 5, day(3, 6), QStringLiteral("120"));
    payment(SupplierPayments(), 2, 5, day(3, 19), QStringLiteral("80"), QStringLiteral("AF_F00003"));
    const struct {
        PartySide side;
        qint64 party;
        QDate date;
        int documents;
        Money turnover, balance, paid;
    } cases[] = {
        // 300 + 200 - 100 + 40 + 25; 100 + 500 - 50 - 100 (the tickets paid
        // when made); 50 and the tickets' 65: the note's row is no payment
        {PartySide::Customer, 7, day(3, 31), 2, Money(465), Money(450), Money(115)},
        {PartySide::Customer, 7, day(3, 15), 1, Money(240), Money(250), Money(90)},
        {PartySide::Customer, 7, QDate(year() - 1, 12, 31), 0, Money(), Money(100), Money()},
        {PartySide::Customer, 8, day(3, 31), 0, Money(), Money(), Money()},
        // 500 - 60 - 80; 70 + 440 - 120 (the refunded note takes nothing off); 120 - 80 given back
        {PartySide::Supplier, 5, day(3, 31), 2, Money(360), Money(390), Money(40)},
        {PartySide::Supplier, 5, day(3, 10), 1, Money(500), Money(450), Money(120)},
        {PartySide::Supplier, 5, QDate(year() - 1, 12, 31), 0, Money(), Money(70), Money()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 at %3")
                         .arg(c.side == PartySide::Customer ? "customer" : "supplier")
                         .arg(c.party)
                         .arg(c.date.toString(Qt::ISODate))
                         .toStdString());
        FollowUp followUp(conn(), c.side, year());
        const FollowUpFigures f = followUp.At(c.party, c.date);
        EXPECT_EQ(f.balance, PartyBalanceAt(conn(), c.side, c.party, c.date, QTime(), year()));
        EXPECT_EQ(f.turnover, PartyTurnoverTo(conn(), c.side, c.party, c.date));
        EXPECT_EQ(f.documents, c.documents);
        EXPECT_EQ(f.turnover, c.turnover);
        EXPECT_EQ(f.balance, c.balance);
        EXPECT_EQ(f.paid, c.paid);
    }
}

// A supplier's financial credit note is stored positive by its window: it
// lowers his turnover as a customer's note lowers the customer's, and the
// window's three figures add up. Supplier 5: purchases 27 848.41, payments
// 1 900.00, a note of 100.00 on credit (its row AF_F00003).
TEST_F(FollowUpTest, ASupplierNoteStoredPositiveLowersHisTurnoverAndTheFiguresAddUp) {
    const auto bought = [&](const QString& table, qint64 id, const char* no, const char* ht, int mp) {
        rows::Header(conn(), table, id, QString::fromLatin1(no), day(3, 4),
                     {{QStringLiteral("ID_FOUR"), 5},
                      {QStringLiteral("AVOIR"), 1},
                      {QStringLiteral("MP"), mp},
                      {QStringLiteral("HFACT"), QTime(9, 0)},
                      {QStringLiteral("MTHT"), QString::fromLatin1(ht)},
                      {QStringLiteral("MTTVA"), 0},
                      {QStringLiteral("MT_TH"), 0},
                      {QStringLiteral("MTTMB"), 0},
                      {QStringLiteral("MTREMISE"), 0}});
    };
    bought(QStringLiteral("FENT_H"), 21, "00021", "27848.41", 2);
    bought(QStringLiteral("FENT_AF_FR"), 3, "00003", "100", 2);
    payment(SupplierPayments(), 1, 5, day(3, 6), QStringLiteral("1900"));
    payment(SupplierPayments(), 2, 5, day(3, 4), QStringLiteral("100"), QStringLiteral("AF_F00003"));
    auto w = window(true);
    w->edDateF->setDate(day(3, 31));
    w->grdSuivi->refresh(QVariant(qint64(5)));
    ASSERT_EQ(w->grdSuivi->currentKey().toLongLong(), 5);
    EXPECT_EQ(w->lCA->text(), QStringLiteral("27 748.41"));
    EXPECT_EQ(w->lVrs->text(), QStringLiteral("1 900.00"));
    EXPECT_EQ(w->lSolde->text(), QStringLiteral("25 848.41"));
    const FollowUpFigures f = w->Figures();
    EXPECT_EQ(f.opening + f.turnover - f.paid, f.balance);
    EXPECT_EQ(f.turnover, PartyTurnoverTo(conn(), PartySide::Supplier, 5, day(3, 31)));
}

TEST_F(FollowUpTest, TheSearchBindsTheTypedPrefix) {
    auto w = window(false);
    const struct {
        QString typed;
        QStringList names;
    } cases[] = {
        {QStringLiteral("o'b"), {QStringLiteral("O'BRIEN")}},
        {QStringLiteral("100%"), {QStringLiteral("100% BIO")}},
        {QStringLiteral("a_"), {QStringLiteral("A_B")}},
        {QStringLiteral("al"), {QStringLiteral("ALPHA")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        w->grdSuivi->setSearchText(c.typed);
        QStringList names;
        for (int r = 0; r < w->grdSuivi->rowCount(); ++r)
            names << w->grdSuivi->value(r, QStringLiteral("NOM")).toString().trimmed();
        EXPECT_EQ(names, c.names);
    }
    EXPECT_TRUE(box.calls.empty());
    // An empty search gives every customer back.
    w->grdSuivi->setSearchText(QString());
    EXPECT_EQ(w->grdSuivi->rowCount(), 7);
}

TEST_F(FollowUpTest, TheSupplierSideOpensTheSuppliersWindows) {
    auto w = window(true);
    w->grdSuivi->refresh(QVariant(qint64(5)));
    ModalScript shown;
    w->grdSuivi->execute(w->mnSitClient);
    w->grdSuivi->execute(w->mnVCR);
    EXPECT_EQ(shown.shown, (QStringList{QStringLiteral("frmSitFour"), QStringLiteral("frmListVFR")}));
    auto c = window(false);
    c->grdSuivi->refresh(QVariant(qint64(7)));
    ModalScript customer;
    c->grdSuivi->execute(c->mnSitClient);
    c->grdSuivi->execute(c->mnVCR);
    EXPECT_EQ(customer.shown, (QStringList{QStringLiteral("frmSitClient"), QStringLiteral("frmListVCR")}));
}

TEST_F(FollowUpTest, GridAmountsAreGroupedByThousands) {
    header("FENT", 13, "00003", day(3, 25), "1234567.5", QString());
    header("FENT", 14, "00004", day(3, 26), "-1500", QString());
    payment(CustomerPayments(), 3, 7, day(3, 27), QStringLiteral("2500"));
    auto w = window(false);
    w->edDateF->setDate(day(3, 31));
    w->grdSuivi->refresh(QVariant(qint64(7)));
    // What each grid shows in its amount column, row by row (latest first).
    auto shown = [](TListFrame* list, const QString& field) {
        TDBGrid* g = list->grid();
        const int col = g->columnOfField(field);
        QStringList texts;
        for (int r = 0; r < g->model()->rowCount(); ++r) texts << g->model()->index(r, col).data().toString();
        return texts;
    };
    EXPECT_EQ(shown(w->grdListFact, QStringLiteral("TOT")),
              (QStringList{QStringLiteral("-1 500.00"), QStringLiteral("1 234 567.50"), QStringLiteral("300.00"),
                           QStringLiteral("200.00")}));
    // the note on credit is no money: its amount in a column of its own
    EXPECT_EQ(shown(w->grdVrs, QStringLiteral("MONTANT")),
              (QStringList{QStringLiteral("2 500.00"), QString(), QStringLiteral("50.00")}));
    EXPECT_EQ(shown(w->grdVrs, QStringLiteral("AVOIR")), (QStringList{QString(), QStringLiteral("100.00"), QString()}));
}

TEST_F(FollowUpTest, KeysOpenMoveAndCloseTheSearch) {
    auto w = window(false);
    w->edDateF->setDate(day(3, 31));
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QWidget* grid = w->grdSuivi->grid();
    grid->setFocus();
    EXPECT_FALSE(w->pnlSearch->isVisible());
    const int everyone = w->grdSuivi->rowCount();
    // Typing in the party list opens the search with that character.
    QTest::keyClicks(grid, QStringLiteral("a"));
    ASSERT_TRUE(w->pnlSearch->isVisible());
    EXPECT_EQ(w->edSearch->text(), QStringLiteral("a"));
    EXPECT_TRUE(w->edSearch->hasFocus());
    EXPECT_EQ(w->edSearch->cursorPosition(), 1);
    ASSERT_EQ(w->grdSuivi->rowCount(), 3); // ALPHA, AXB, A_B
    // Down from the search box: the next party, its figures, the focus in the list.
    EXPECT_EQ(w->grdSuivi->currentRow(), 0);
    QTest::keyClick(w->edSearch, Qt::Key_Down);
    EXPECT_EQ(w->grdSuivi->currentRow(), 1);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_NE(w->grdSuivi->currentKey().toLongLong(), 7);
    EXPECT_EQ(w->lSolde->text(), QStringLiteral("0.00"));
    w->edSearch->setFocus();
    QTest::keyClick(w->edSearch, Qt::Key_Up);
    EXPECT_EQ(w->grdSuivi->currentRow(), 0);
    EXPECT_EQ(w->grdSuivi->currentKey().toLongLong(), 7);
    EXPECT_EQ(w->lSolde->text(), QStringLiteral("450.00"));
    // Escape steps back: from the list to the search box, then the search goes.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(w->edSearch->hasFocus());
    EXPECT_TRUE(w->pnlSearch->isVisible());
    QTest::keyClick(w->edSearch, Qt::Key_Escape);
    EXPECT_FALSE(w->pnlSearch->isVisible());
    EXPECT_TRUE(w->edSearch->text().isEmpty());
    EXPECT_EQ(w->grdSuivi->rowCount(), everyone);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_TRUE(w->isVisible());
    // F3 opens an empty search, whatever was typed before.
    QTest::keyClicks(grid, QStringLiteral("o"));
    EXPECT_EQ(w->grdSuivi->rowCount(), 1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F3);
    EXPECT_TRUE(w->pnlSearch->isVisible());
    EXPECT_TRUE(w->edSearch->text().isEmpty());
    EXPECT_TRUE(w->edSearch->hasFocus());
    EXPECT_EQ(w->grdSuivi->rowCount(), everyone);
    // With the search closed, Escape closes the window.
    QTest::keyClick(w->edSearch, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(box.calls.empty()) << box.texts().join('|').toStdString();
}

} // namespace
