// The customer and supplier statements: the rows and figures built into the
// statement work table, the window's checks, rights, settings and detail, and
// the print read back from its page model.
//
// Customer 7 (ALPHA), opening balance of the year 100, period March:
//   before   10/02 invoice 1 (595)            15/02 payment 200      -> opening 495
//   05/03 10:00  invoice 2 (1000 + 190 - 10 + 11.90 stamp = 1191.90)  debit
//   05/03 10:00  payment 300 (same moment: shown 2'07" later)          credit
//   06/03 09:00  credit note 3 (-238)                                  credit 238
//   06/03 23:59  payment 50 (late in the day: stays on the day)        credit
//   07/03 12:00  payment -40                                           debit 40
//   08/03 11:00  financial credit note 9 booked (payment row AF00009) credit 100
//   09/03        financial credit note 10, not booked                  no row
//   05/04        invoice 4 (after the period)                          no row
//   debit 495 + 1191.90 + 40 = 1726.90, credit 300 + 238 + 50 + 100 = 688,
//   closing 1038.90.
// Supplier 5 (BETA), no opening balance, period March:
//   02/03 08:00 invoice 21 (400) debit; 02/03 08:00 payment 150 credit (after it);
//   03/03 invoice 22 stored with a negative total (-50) credit; 04/03 credit
//   note 23 (-80) credit; 05/03 financial credit note 24 (30) booked: credit 30.
//   closing 400 - 50 - 80 - 150 - 30 = 90.
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QLabel>
#include <algorithm>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include "FinanceTestUtil.h"
#include "documents/DocOpeners.h"
#include "fb/Background.h"
#include "fb/Query.h"
#include "finance/USitClient.h"
#include "finance/USitFour.h"
#include "money/Figures.h"
#include "money/FollowUp.h"
#include "money/GlobalSituation.h"
#include "money/TillFigures.h"
#include "money/Statement.h"
#include "platform/Format.h"
#include "printing/RunLayout.h"
#include "report/PageModel.h"
#include "reports/URptSitClient.h"
#include "reports/WorkTable.h"
#include "ui/Mnemonics.h"
#include "ui/Modal.h"
#include "ui/UListFrame.h"
#include "ui/UQueryModel.h"

using namespace fintest;

namespace {

struct Row {
    qint64 idFact;
    int num;
    QString type, label, debit, credit, balance;
};

class Statements : public FinanceTest {
protected:
    void SetUp() override {
        FinanceTest::SetUp();
        SetLocaleFormats();
        exec(QStringLiteral("UPDATE FCL SET OLDSOLDE=100 WHERE ID_CLIENT=7"));
        doc("FENT", 1, "000001", day(2, 10), QTime(9, 0), 7, 1, "500", "95");
        doc("FENT", 2, "000002", day(3, 5), QTime(10, 0), 7, 1, "1000", "190", "10", "11.90", "0305001");
        doc("FENT", 3, "000003", day(3, 6), QTime(9, 0), 7, -1, "-200", "-38");
        doc("FENT", 4, "000004", day(4, 5), QTime(9, 0), 7, 1, "70", "0");
        doc("FENT_AF", 9, "00009", day(3, 8), QTime(11, 0), 7, -1, "-100", "0");
        doc("FENT_AF", 10, "00010", day(3, 9), QTime(11, 0), 7, -1, "-70", "0");
        const PaymentSide& c = CustomerPayments();
        payment(c, 1, 7, day(2, 15), QStringLiteral("200"));
        payment(c, 2, 7, day(3, 5), QStringLiteral("300"), QString(), 0, QTime(10, 0));
        payment(c, 3, 7, day(3, 6), QStringLiteral("50"), QString(), 0, QTime(23, 59));
        payment(c, 4, 7, day(3, 7), QStringLiteral("-40"), QString(), 0, QTime(12, 0));
        payment(c, 5, 7, day(3, 8), QStringLiteral("100"), QStringLiteral("AF00009"), 0, QTime(11, 0));

        doc("FENT_H", 21, "H21", day(3, 2), QTime(8, 0), 5, 1, "400", "0");
        doc("FENT_H", 22, "H22", day(3, 3), QTime(8, 0), 5, 1, "-50", "0");
        doc("FENT_H", 23, "H23", day(3, 4), QTime(8, 0), 5, -1, "-80", "0");
        doc("FENT_AF_FR", 24, "00024", day(3, 5), QTime(8, 0), 5, 1, "30", "0");
        const PaymentSide& s = SupplierPayments();
        payment(s, 1, 5, day(3, 2), QStringLiteral("150"), QString(), 0, QTime(8, 0));
        payment(s, 2, 5, day(3, 5), QStringLiteral("30"), QStringLiteral("AF_F00024"), 0, QTime(9, 0));
    }
    void TearDown() override {
        SetLayoutRunner(nullptr);
        FinanceTest::TearDown();
    }
    void exec(const QString& sql) { sqltest::exec(conn(), sql); }
    void doc(const QString& table, qint64 id, const char* no, const QDate& date, const QTime& time, qint64 party,
             int avoir, const char* ht, const char* tva, const char* remise = "0", const char* tmb = "0",
             const char* no1 = "") {
        const bool supplier = table.endsWith(QLatin1String("_H")) || table.endsWith(QLatin1String("_FR"));
        rows::Values v{{QStringLiteral("HFACT"), time},
                       {supplier ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT"), party},
                       {QStringLiteral("AVOIR"), avoir},
                       {QStringLiteral("MTHT"), QString::fromLatin1(ht)},
                       {QStringLiteral("MTTVA"), QString::fromLatin1(tva)},
                       {QStringLiteral("MTREMISE"), QString::fromLatin1(remise)},
                       {QStringLiteral("MTTMB"), QString::fromLatin1(tmb)},
                       {QStringLiteral("MT_TH"), 0}};
        // NOFACT1 is unique: a document without a daily number gets one of its own.
        if (table == QLatin1String("FENT"))
            v[QStringLiteral("NOFACT1")] =
                *no1 ? QString::fromLatin1(no1) : QStringLiteral("D") + QString::fromLatin1(no);
        // The financial credit notes here are booked on credit ("Terme"): one
        // row each, credited.
        if (table.startsWith(QLatin1String("FENT_AF"))) v[QStringLiteral("MP")] = 2;
        rows::Header(conn(), table, id, QString::fromLatin1(no), date, v);
    }
    // The work table as the data module's connection holds it, in display order.
    // The work table's rows, in the print's order unless told another.
    std::vector<Row> table(const QString& order = QStringLiteral("DATE_SIT, TIME_SIT, TYPE_REC, NUM")) {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT * FROM W_SIT_TIERS ORDER BY ") + order);
        q.Open();
        std::vector<Row> r;
        while (!q.Eof()) {
            r.push_back({q.FieldByName(QStringLiteral("ID_FACT")).AsInteger(),
                         int(q.FieldByName(QStringLiteral("NUM")).AsInteger()),
                         q.FieldByName(QStringLiteral("TYPE_REC")).AsString().trimmed(),
                         q.FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed(),
                         q.FieldByName(QStringLiteral("MT_DB")).AsDecimal().toString(2),
                         q.FieldByName(QStringLiteral("MT_CR")).AsDecimal().toString(2),
                         q.FieldByName(QStringLiteral("MT_SLD")).AsDecimal().toString(2)});
            q.Next();
        }
        return r;
    }
    template <class W>
    std::unique_ptr<W> window(qint64 party, const QString& from, const QString& to) {
        auto w = std::make_unique<W>();
        w->IdParty = party;
        w->edCode->setText(QString::number(party));
        w->lName->setText(party == 5 ? QStringLiteral("BETA") : QStringLiteral("ALPHA"));
        w->DateDeb->setText(from);
        w->DateFin->setText(to);
        w->Prepare();
        return w;
    }
    QString march(int d) const { return FormatDate(day(3, d)); }
    MsgBoxScript box;
};

// The texts a column of the grid shows, row after row.
QStringList shownColumn(TListFrame* grid, const char* field) {
    QStringList texts;
    UQueryModel* m = grid->model();
    const int column = m->fieldIndex(QLatin1String(field));
    for (int r = 0; r < m->rowCount(); ++r) texts << m->data(m->index(r, column)).toString();
    return texts;
}

std::string show(const std::vector<Row>& rows) {
    std::string s;
    for (const Row& r : rows)
        s += (QStringLiteral("%1|%2|%3|%4|%5|%6|%7\n")
                  .arg(r.idFact)
                  .arg(r.num)
                  .arg(r.type, r.label, r.debit, r.credit, r.balance))
                 .toStdString();
    return s;
}

// A statement's rows as the table's rows.
std::vector<Row> rowsOf(const Statement& st) {
    std::vector<Row> rows;
    for (const StatementRow& r : st.rows)
        rows.push_back(
            {r.idFact, r.num, r.type, r.label, r.debit.toString(2), r.credit.toString(2), r.balance.toString(2)});
    return rows;
}

// The rows the grid holds, in its order, as the work table's rows.
std::vector<Row> gridRows(TListFrame* grid) {
    std::vector<Row> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        auto v = [&](const char* f) { return grid->value(r, QLatin1String(f)); };
        rows.push_back({v("ID_FACT").toLongLong(), v("NUM").toInt(), v("TYPE_REC").toString().trimmed(),
                        v("LIBELLE").toString().trimmed(), v("MT_DB").value<Money>().toString(2),
                        v("MT_CR").value<Money>().toString(2), v("MT_SLD").value<Money>().toString(2)});
    }
    return rows;
}

// The period's dates show whole at the window's own size, on both sides and
// in the loans' situation and recap that take the same edit.
TEST_F(Statements, ThePeriodsDatesShowWhole) {
    const auto whole = [](QLineEdit* e) {
        const int frame = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
        return e->width() - 2 * frame - 4 >= e->fontMetrics().horizontalAdvance(e->text());
    };
    auto supplier = window<TfrmSitFour>(5, QStringLiteral("01/01/2027"), QStringLiteral("31/12/2027"));
    auto customer = window<TfrmSitClient>(1, QStringLiteral("01/01/2027"), QStringLiteral("31/12/2027"));
    for (TStatementWindow* w :
         {static_cast<TStatementWindow*>(supplier.get()), static_cast<TStatementWindow*>(customer.get())}) {
        w->show();
        // As narrow as the window lets itself be made.
        w->resize(w->minimumSizeHint());
        QApplication::processEvents();
        for (QLineEdit* e : {w->DateDeb, w->DateFin})
            EXPECT_TRUE(whole(e)) << w->windowTitle().toStdString() << " " << e->objectName().toStdString() << " "
                                  << e->width();
        w->hide();
    }
}

TEST_F(Statements, CustomerStatementRowsColumnsAndRunningBalance) {
    auto w = window<TfrmSitClient>(7, march(1), march(31));
    clickButton(w.get(), QStringLiteral("btnOk"));
    ASSERT_TRUE(box.calls.empty()) << box.texts().join('|').toStdString();
    const QString before = FormatDate(day(2, 28));
    EXPECT_EQ(show(gridRows(w->grdSit)),
              show({
                  {-1, 1, "", "Situation au " + before + " ...", "495.00", "0.00", "495.00"},
                  {2, 2, "F", "FACTURE N° 000002", "1191.90", "0.00", "1686.90"},
                  {-1, 7, "V", "VERS. ESPECE", "0.00", "300.00", "1386.90"},
                  {3, 4, "F", "AVOIR N° 000003", "0.00", "238.00", "1148.90"},
                  {-1, 8, "V", "VERS. ESPECE", "0.00", "50.00", "1098.90"},
                  {-1, 9, "V", "VERS. ESPECE", "40.00", "0.00", "1138.90"},
                  {9, 10, "V", "AVOIR FIN. N° 00009", "0.00", "100.00", "1038.90"},
              }));
    EXPECT_EQ(w->lDB->text(), QStringLiteral("1 726.90"));
    EXPECT_EQ(w->lCr->text(), QStringLiteral("688.00"));
    EXPECT_EQ(w->lSolde->text(), QStringLiteral("1 038.90"));
    EXPECT_TRUE(w->btnPrint->isEnabled());
    // The closing balance is the balance functions' figure at the period's end.
    EXPECT_EQ(w->LastStatement().closing(), PartyBalanceAt(DM()->NARDEX, PartySide::Customer, 7, day(3, 31), QTime()));
    EXPECT_EQ(w->grdSit->rowCount(), 7);
    // The grid groups the amounts' thousands as the other lists do.
    EXPECT_EQ(shownColumn(w->grdSit, "MT_DB"),
              (QStringList{"495.00", "1 191.90", "0.00", "0.00", "0.00", "40.00", "0.00"}));
    EXPECT_EQ(shownColumn(w->grdSit, "MT_SLD"),
              (QStringList{"495.00", "1 686.90", "1 386.90", "1 148.90", "1 098.90", "1 138.90", "1 038.90"}));
}

// A financial credit note refunded in cash shows its refund right after
// it, the amount in the other column, numbered next, so the balance stays
// where it was; a row whose note is gone counts as refunded under its own
// label. The window's display, the statement read by the client and the work
// table filled by the engine all give these rows.
TEST_F(Statements, ARefundedCreditNoteShowsItsRefundRightAfterIt) {
    exec(QStringLiteral("UPDATE FENT_AF SET MP=0 WHERE ID_FACT=9"));
    payment(CustomerPayments(), 6, 7, day(3, 8), QStringLiteral("25"), QStringLiteral("AF00077"), 0, QTime(11, 0));
    exec(QStringLiteral("UPDATE FENT_AF_FR SET MP=0 WHERE ID_FACT=24"));
    const std::vector<Row> expected{
        {-1, 1, "", "Situation au " + FormatDate(day(2, 28)) + " ...", "495.00", "0.00", "495.00"},
        {2, 2, "F", "FACTURE N° 000002", "1191.90", "0.00", "1686.90"},
        {-1, 7, "V", "VERS. ESPECE", "0.00", "300.00", "1386.90"},
        {3, 4, "F", "AVOIR N° 000003", "0.00", "238.00", "1148.90"},
        {-1, 8, "V", "VERS. ESPECE", "0.00", "50.00", "1098.90"},
        {-1, 9, "V", "VERS. ESPECE", "40.00", "0.00", "1138.90"},
        {9, 10, "V", "AVOIR FIN. N° 00009", "0.00", "100.00", "1038.90"},
        {9, 11, "V", "REMB. AVOIR FIN. N° 00009", "100.00", "0.00", "1138.90"},
        {-1, 12, "V", "VERS. ESPECE", "0.00", "25.00", "1113.90"},
        {-1, 13, "V", "VERS. ESPECE", "25.00", "0.00", "1138.90"},
    };
    auto w = window<TfrmSitClient>(7, march(1), march(31));
    clickButton(w.get(), QStringLiteral("btnOk"));
    ASSERT_TRUE(box.calls.empty()) << box.texts().join('|').toStdString();
    EXPECT_EQ(show(gridRows(w->grdSit)), show(expected));
    const StatementRules rules = CustomerStatementRules(false);
    EXPECT_EQ(show(rowsOf(BuildStatement(DM()->NARDEX, rules, 7, day(3, 1), day(3, 31), year()))), show(expected));
    const Statement written = FillStatementTable(DM()->NARDEX, rules, 7, day(3, 1), day(3, 31), year());
    EXPECT_EQ(show(table()), show(expected));
    EXPECT_EQ(written.debit, Money::fromString(QStringLiteral("1851.90")));
    EXPECT_EQ(written.credit, Money(713));
    EXPECT_EQ(written.closing(), PartyBalanceAt(DM()->NARDEX, PartySide::Customer, 7, day(3, 31), QTime()));
    // The supplier's note refunded to the shop: the same two rows, and the
    // statement closes on his balance (400 - 50 - 80 - 150).
    const Statement supplier =
        FillStatementTable(DM()->NARDEX, SupplierStatementRules(), 5, day(3, 1), day(3, 31), year());
    const std::vector<Row> rows = table();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(show({rows.end() - 2, rows.end()}),
              show({{24, 9, "V", "AVOIR FIN. N° 00024", "0.00", "30.00", "90.00"},
                    {24, 10, "V", "REMB. AVOIR FIN. N° 00024", "30.00", "0.00", "120.00"}}));
    EXPECT_EQ(supplier.closing(), Money(120));
    EXPECT_EQ(supplier.closing(), PartyBalanceAt(DM()->NARDEX, PartySide::Supplier, 5, day(3, 31), QTime()));
}

TEST_F(Statements, PaymentTimesNumbersAndTheDailyNumbering) {
    // The late payment stays on its day; the one of the invoice's moment comes after it.
    EXPECT_EQ(ShiftedPaymentTime(QTime(10, 0)), QTime(10, 2, 7, 59));
    EXPECT_EQ(ShiftedPaymentTime(QTime(23, 59)).hour(), 23);
    EXPECT_EQ(ShiftedPaymentTime(QTime(23, 59, 59)), QTime(23, 59, 59, 999));
    // Daily numbering: the invoice shows its daily number, the credit note's row its own.
    const Statement daily =
        BuildStatement(DM()->NARDEX, CustomerStatementRules(true), 7, day(3, 1), day(3, 31), year());
    ASSERT_GE(daily.rows.size(), 2u);
    EXPECT_EQ(daily.rows[1].label, QStringLiteral("FACTURE N° 0305001"));
    EXPECT_EQ(daily.rows.back().label, QStringLiteral("AVOIR FIN. N° 00009"));
    // Without an opening balance the first document is row 1.
    const Statement fresh =
        BuildStatement(DM()->NARDEX, CustomerStatementRules(false), 7, day(1, 1), day(2, 12), year());
    ASSERT_EQ(fresh.rows.size(), 2u);
    EXPECT_EQ(fresh.rows[0].label,
              QStringLiteral("Situation au ") + FormatDate(QDate(year() - 1, 12, 31)) + QStringLiteral(" ..."));
    exec(QStringLiteral("UPDATE FCL SET OLDSOLDE=0 WHERE ID_CLIENT=7"));
    const Statement none =
        BuildStatement(DM()->NARDEX, CustomerStatementRules(false), 7, day(1, 1), day(2, 12), year());
    ASSERT_EQ(none.rows.size(), 1u);
    EXPECT_EQ(none.rows[0].num, 1);
    EXPECT_EQ(none.rows[0].type, QStringLiteral("F"));
}

TEST_F(Statements, RowsWithoutATimeOrADailyNumber) {
    // April, after March's closing 1038.90: invoice 4 on 05/04 09:00 (70); a
    // payment of 20 on 05/04 without a time (shown 00:02:07, before the
    // invoice); invoice 5 on 06/04 without a time nor a daily number (10):
    // without a time it comes first in the balance, right after the opening.
    // Documents are numbered by 2 in that order, payments after them.
    doc("FENT", 5, "000005", day(4, 6), QTime(9, 0), 7, 1, "10", "0");
    exec(QStringLiteral("UPDATE FENT SET HFACT=NULL, NOFACT1=NULL WHERE ID_FACT=5"));
    payment(CustomerPayments(), 6, 7, day(4, 5), QStringLiteral("20"));
    exec(QStringLiteral("UPDATE FVCR SET TIME_VCR=NULL WHERE ID_VCR=6"));
    const Statement st = BuildStatement(DM()->NARDEX, CustomerStatementRules(true), 7, day(4, 1), day(4, 30), year());
    std::vector<Row> rows;
    for (const StatementRow& r : st.rows)
        rows.push_back(
            {r.idFact, r.num, r.type, r.label, r.debit.toString(2), r.credit.toString(2), r.balance.toString(2)});
    EXPECT_EQ(show(rows),
              show({
                  {-1, 1, "", "Situation au " + march(31) + " ...", "1038.90", "0.00", "1038.90"},
                  {5, 2, "F", "FACTURE N° ", "10.00", "0.00", "1048.90"},
                  {-1, 7, "V", "VERS. ESPECE", "0.00", "20.00", "1028.90"},
                  {4, 4, "F", "FACTURE N° D000004", "70.00", "0.00", "1098.90"},
              }));
    ASSERT_EQ(st.rows.size(), 4u);
    EXPECT_FALSE(st.rows[1].time.isValid());
    EXPECT_EQ(st.rows[2].time, QTime(0, 2, 7, 59));
    EXPECT_EQ(st.closing(), PartyBalanceAt(DM()->NARDEX, PartySide::Customer, 7, day(4, 30), QTime()));
    // The window's fill puts the same rows and totals into the work table.
    const Statement filled =
        FillStatementTable(DM()->NARDEX, CustomerStatementRules(true), 7, day(4, 1), day(4, 30), year());
    EXPECT_EQ(filled.debit, st.debit);
    EXPECT_EQ(filled.credit, st.credit);
    for (Row& r : rows) r.label = r.label.trimmed();
    std::vector<Row> written = table();
    std::sort(written.begin(), written.end(), [](const Row& a, const Row& b) { return a.num < b.num; });
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.num < b.num; });
    EXPECT_EQ(show(written), show(rows));
}

TEST_F(Statements, SupplierStatementTakesTheColumnFromTheSign) {
    auto w = window<TfrmSitFour>(5, march(1), march(31));
    clickButton(w.get(), QStringLiteral("btnOk"));
    ASSERT_TRUE(box.calls.empty()) << box.texts().join('|').toStdString();
    EXPECT_EQ(show(gridRows(w->grdSit)),
              show({
                  {21, 1, "F", "FACTURE N° H21", "400.00", "0.00", "400.00"},
                  {-1, 8, "V", "VERS. ESPECE", "0.00", "150.00", "250.00"},
                  {22, 3, "F", "FACTURE N° H22", "0.00", "50.00", "200.00"},
                  {23, 5, "F", "AVOIR N° H23", "0.00", "80.00", "120.00"},
                  {24, 9, "V", "AVOIR FIN. N° 00024", "0.00", "30.00", "90.00"},
              }));
    EXPECT_EQ(w->lSolde->text(), QStringLiteral("90.00"));
    EXPECT_EQ(w->LastStatement().closing(), PartyBalanceAt(DM()->NARDEX, PartySide::Supplier, 5, day(3, 31), QTime()));
    EXPECT_FALSE(w->lSoldde->isVisible());
}

// An invoice of 1 x 100.00 less an amount discount of 150.00, stored at
// -50.00 before such discounts were refused, stands in the credit column as the
// balance takes it: paid in cash the statement closes on 0.00 (its payment row
// of -50.00 debited), on credit on -50.00. Customer 8 has nothing else.
TEST_F(Statements, ADocumentTurnedOverByItsDiscountStandsByTheSignOfItsTotal) {
    doc("FENT", 30, "000030", day(3, 10), QTime(10, 0), 8, 1, "100", "0", "150");
    const struct {
        const char* name;
        bool cash;
        const char* debit;
        const char* credit;
        Money closing;
    } cases[] = {
        {"paid in cash", true, "50.00", "50.00", Money()},
        {"on credit", false, "0.00", "50.00", Money(-50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM FVCR WHERE ID_CLIENT=8"));
        if (c.cash)
            payment(CustomerPayments(), 40, 8, day(3, 10), QStringLiteral("-50"), QStringLiteral("F000030"), 0,
                    QTime(10, 0, 1));
        const Statement st =
            BuildStatement(DM()->NARDEX, CustomerStatementRules(false), 8, day(3, 1), day(3, 31), year());
        ASSERT_FALSE(st.rows.empty());
        EXPECT_EQ(st.rows.front().label, QStringLiteral("FACTURE N° 000030"));
        EXPECT_EQ(st.rows.front().debit, Money());
        EXPECT_EQ(st.rows.front().credit, Money(50));
        EXPECT_EQ(st.debit.toString(2), QLatin1String(c.debit));
        EXPECT_EQ(st.credit.toString(2), QLatin1String(c.credit));
        EXPECT_EQ(st.closing(), c.closing);
        EXPECT_EQ(st.closing(), PartyBalanceAt(DM()->NARDEX, PartySide::Customer, 8, day(3, 31), QTime()));
    }
}

TEST_F(Statements, PeriodMessagesInTheirOrderLeaveTheRowsAlone) {
    auto w = window<TfrmSitClient>(7, march(1), march(31));
    clickButton(w.get(), QStringLiteral("btnOk"));
    const std::vector<Row> built = gridRows(w->grdSit), written = table();
    ASSERT_EQ(built.size(), 7u);
    const QString other = QStringLiteral("01/01/") + QString::number(year() - 1);
    const struct {
        QString from, to, message;
    } cases[] = {
        {QStringLiteral("31/02/2026"), march(31), QStringLiteral("La date de début période est incorrecte !")},
        {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("La date de début période est incorrecte !")},
        {march(1), QStringLiteral("1/13/") + QString::number(year()),
         QStringLiteral("La date de fin période est incorrecte !")},
        {march(31), march(1), QStringLiteral("La date de fin est inférieure à la date de début !")},
        {other, QStringLiteral("31/12/") + QString::number(year() - 1),
         QStringLiteral("La période est hors exercice !")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toStdString() + " " + c.to.toStdString());
        box.calls.clear();
        w->DateDeb->setText(c.from);
        w->DateFin->setText(c.to);
        clickButton(w.get(), QStringLiteral("btnOk"));
        EXPECT_EQ(box.texts(), QStringList{c.message});
        EXPECT_EQ(show(gridRows(w->grdSit)), show(built));
        EXPECT_EQ(show(table()), show(written));
    }
    // One end in the exercise year is enough.
    box.calls.clear();
    w->DateDeb->setText(QStringLiteral("01/12/") + QString::number(year() - 1));
    w->DateFin->setText(march(31));
    clickButton(w.get(), QStringLiteral("btnOk"));
    EXPECT_TRUE(box.calls.empty());
}

TEST_F(Statements, RightsOfEachSide) {
    // Read-only on the customer statement: no display, but the print runs.
    denyWrite(QStringLiteral("mnSitClient"));
    denyWrite(QStringLiteral("mnSitFour"));
    std::optional<report::ReportPages> pages;
    SetLayoutRunner([&pages](TRptLayout& l, QWidget*) { pages = l.Pages(); });
    auto c = window<TfrmSitClient>(7, march(1), march(31));
    clickButton(c.get(), QStringLiteral("btnOk"));
    EXPECT_EQ(box.texts(), QStringList{kDenied});
    c->grdSit->trigger(c->mnPrintSit);
    EXPECT_TRUE(pages.has_value());
    // The supplier statement refuses both.
    box.calls.clear();
    pages.reset();
    auto s = window<TfrmSitFour>(5, march(1), march(31));
    clickButton(s.get(), QStringLiteral("btnOk"));
    s->grdSit->trigger(s->mnPrintSit);
    EXPECT_EQ(box.texts(), (QStringList{kDenied, kDenied}));
    EXPECT_FALSE(pages.has_value());
    // "Vers." needs the payment list's read right on the customer side only.
    rows::Right(conn(), 1, QStringLiteral("MNLISTVCR"), 0);
    rows::Right(conn(), 1, QStringLiteral("MNLISTVFR"), 0);
    EXPECT_FALSE(window<TfrmSitClient>(7, march(1), march(31))->btnVerse->isEnabled());
    EXPECT_TRUE(window<TfrmSitFour>(5, march(1), march(31))->btnVerse->isEnabled());
    auto fromList = std::make_unique<TfrmSitFour>();
    fromList->FromPaymentList = true;
    fromList->Prepare();
    EXPECT_FALSE(fromList->btnVerse->isEnabled());
}

// Opened from a customer's payments, the statement shows his rows as it
// opens; Alt and the letter of OK runs it again on the period typed, which may
// end on 31 December before the year is over.
TEST_F(Statements, OpenedOnACustomerItShowsHisRowsAndAltOShowsThePeriodTyped) {
    const QString yearEnd = FormatDate(QDate(year(), 12, 31));
    auto asked = window<TfrmSitClient>(7, march(1), yearEnd);
    clickButton(asked.get(), QStringLiteral("btnOk"));
    const std::vector<Row> toYearEnd = gridRows(asked->grdSit);
    asked->reject();
    asked.reset();
    ASSERT_GT(toYearEnd.size(), 2u);

    int atOpening = -1;
    QString letter;
    std::vector<Row> afterAltO;
    ModalScript script;
    script.push([&](QDialog* d) {
        auto* w = static_cast<TStatementWindow*>(d);
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        atOpening = w->grdSit->rowCount();
        letter = MnemonicLetter(w->btnOk->text());
        w->DateDeb->setText(march(1));
        w->DateFin->setText(yearEnd);
        w->DateFin->setFocus();
        QTest::keyClick(w->DateFin, Qt::Key_O, Qt::AltModifier);
        // The button's letter clicks it a moment later, as the mouse would.
        for (int i = 0; i < 50 && w->grdSit->rowCount() == atOpening; ++i) QTest::qWait(20);
        afterAltO = gridRows(w->grdSit);
        return int(QDialog::Rejected);
    });
    // The period kept from the last statement is the whole exercise.
    {
        auto w = window<TfrmSitClient>(7, FormatDate(QDate(year(), 1, 1)), yearEnd);
        w->reject();
    }
    OpenStatement(true, nullptr, 7, QStringLiteral("ALPHA"), true);
    EXPECT_EQ(script.shown, QStringList{QStringLiteral("frmSitClient")});
    EXPECT_GT(atOpening, int(toYearEnd.size())); // February's rows too
    EXPECT_EQ(letter, QStringLiteral("O"));
    EXPECT_EQ(show(afterAltO), show(toYearEnd));
    EXPECT_TRUE(box.calls.empty()) << box.texts().join('|').toStdString();
}

// A code typed into the party's field and Entrée takes that party, on both
// sides, as the list does; a code no party has is refused by name and the
// party shown stays.
TEST_F(Statements, ACodeTypedWithEnterTakesTheParty) {
    struct Case {
        bool customer;
        qint64 shown, typed;
        QString name, refused;
    };
    for (const Case& c :
         {Case{true, 7, 8, QStringLiteral("GAMMA"), QStringLiteral("Le code client 99 n'existe pas !")},
          Case{false, 5, 6, QStringLiteral("DELTA"), QStringLiteral("Le code fournisseur 99 n'existe pas !")}}) {
        SCOPED_TRACE(c.customer ? "customer" : "supplier");
        std::unique_ptr<TStatementWindow> w;
        if (c.customer)
            w = window<TfrmSitClient>(c.shown, march(1), march(31));
        else
            w = window<TfrmSitFour>(c.shown, march(1), march(31));
        clickButton(w.get(), QStringLiteral("btnOk"));
        ASSERT_GT(w->grdSit->rowCount(), 0);
        box.calls.clear();
        typeInto(w.get(), w->edCode->objectName(), QString::number(c.typed));
        QTest::keyClick(w->edCode, Qt::Key_Return);
        EXPECT_TRUE(box.calls.empty()) << box.texts().join('|').toStdString();
        EXPECT_EQ(w->IdParty, c.typed);
        EXPECT_EQ(w->lName->text(), c.name);
        EXPECT_EQ(w->grdSit->rowCount(), 0); // the other party's rows are gone until "OK"
        EXPECT_TRUE(w->btnOk->isEnabled());
        // Unknown: refused, the party and its code as they were.
        typeInto(w.get(), w->edCode->objectName(), QStringLiteral("99"));
        QTest::keyClick(w->edCode, Qt::Key_Enter);
        EXPECT_EQ(box.texts(), QStringList{c.refused});
        EXPECT_EQ(w->IdParty, c.typed);
        EXPECT_EQ(w->edCode->text(), QString::number(c.typed));
        EXPECT_EQ(w->lName->text(), c.name);
    }
}

TEST_F(Statements, SettingsAreKeptAcrossOpeningsPerSide) {
    {
        auto w = window<TfrmSitClient>(7, march(2), march(20));
        w->reject();
    }
    {
        auto w = window<TfrmSitFour>(5, march(3), march(21));
        w->reject();
    }
    TfrmSitClient c;
    EXPECT_EQ(c.DateDeb->text(), march(2));
    EXPECT_EQ(c.DateFin->text(), march(20));
    EXPECT_EQ(c.IdClient, 7);
    EXPECT_EQ(c.lClient->text(), QStringLiteral("ALPHA"));
    TfrmSitFour f;
    EXPECT_EQ(f.DateDeb->text(), march(3));
    EXPECT_EQ(f.IdFour, 5);
    EXPECT_EQ(f.edCd_Four->text(), QStringLiteral("5"));
}

TEST_F(Statements, APeriodKeptFromTheClosedYearGivesWayToTheExercise) {
    {
        auto w = window<TfrmSitClient>(7, FormatDate(QDate(year() - 1, 1, 1)), FormatDate(QDate(year() - 1, 12, 31)));
        w->reject();
    }
    // After the change of year, the first display needs no correction.
    TfrmSitClient c;
    EXPECT_EQ(c.DateDeb->text(), FormatDate(QDate(year(), 1, 1)));
    EXPECT_EQ(ReadDateText(c.DateFin->text()).year(), year());
    EXPECT_EQ(c.IdClient, 7);
}

TEST_F(Statements, DetailOpensTheDocumentOrTheCreditNote) {
    std::vector<std::pair<QString, qint64>> opened;
    for (const char* t : {"FENT", "FENT_AF", "FENT_H", "FENT_AF_FR"}) {
        const QString table = QString::fromLatin1(t);
        RegisterDocOpener(table, [table, &opened](QWidget*, qint64 id) {
            opened.push_back({table, id});
            return false;
        });
    }
    auto c = window<TfrmSitClient>(7, march(1), march(31));
    clickButton(c.get(), QStringLiteral("btnOk"));
    for (int row : {0, 1, 2, 6}) {
        c->grdSit->setCurrentRow(row);
        c->grdSit->execute(c->mnDetail);
    }
    auto s = window<TfrmSitFour>(5, march(1), march(31));
    clickButton(s.get(), QStringLiteral("btnOk"));
    for (int row : {0, 4}) {
        s->grdSit->setCurrentRow(row);
        s->grdSit->execute(s->mnDetail);
    }
    for (const char* t : {"FENT", "FENT_AF", "FENT_H", "FENT_AF_FR"}) RegisterDocOpener(QString::fromLatin1(t), {});
    // The opening row and plain payments open nothing.
    const std::vector<std::pair<QString, qint64>> expected{{QStringLiteral("FENT"), 2},
                                                           {QStringLiteral("FENT_AF"), 9},
                                                           {QStringLiteral("FENT_H"), 21},
                                                           {QStringLiteral("FENT_AF_FR"), 24}};
    EXPECT_EQ(opened, expected);
}

TEST_F(Statements, ThePrintReadsTheLastDisplayAndItsTotals) {
    std::optional<report::ReportPages> pages;
    SetLayoutRunner([&pages](TRptLayout& l, QWidget*) { pages = l.Pages(); });
    auto w = window<TfrmSitClient>(7, march(1), march(31));
    clickButton(w.get(), QStringLiteral("btnOk"));
    // New dates without OK: the old rows under the new heading.
    w->DateDeb->setText(march(2));
    w->grdSit->trigger(w->mnPrintSit);
    ASSERT_TRUE(pages.has_value());
    QStringList balances, heading, sums;
    for (const report::Page& p : pages->pages) {
        for (const report::Item* i : p.allNamed(QStringLiteral("dbMT_SLD"))) balances << i->text;
        for (const report::Item* i : p.allNamed(QStringLiteral("lPeriode"))) heading << i->text;
        for (const report::Item* i : p.allNamed(QStringLiteral("vSum0"))) sums << i->text;
    }
    EXPECT_EQ(balances,
              (QStringList{"495.00", "1 686.90", "1 386.90", "1 148.90", "1 098.90", "1 138.90", "1 038.90"}));
    EXPECT_EQ(heading.value(0), QStringLiteral("Période du ") + march(2) + QStringLiteral("  au ") + march(31));
    // The printed balance against the engine's own sum of the rows.
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT SUM(MT_DB) - SUM(MT_CR) FROM W_SIT_TIERS"));
    q.Open();
    EXPECT_EQ(sums, QStringList{FormatCurrency(q.FieldByIndex(0).AsDecimal()).trimmed()});
    // With the lines: the invoice's article lines under its row, each at its
    // price and amount after its discount (3 x 100.00 less 10 %); its text line
    // prints no row.
    rows::Article(conn(), 50, QStringLiteral("HUILE"));
    rows::Line(conn(), QStringLiteral("FDET"), 2, 1, 50, QStringLiteral("2"), QStringLiteral("500"));
    rows::Line(conn(), QStringLiteral("FDET"), 2, 2, 50, QStringLiteral("3"), QStringLiteral("100"),
               {{QStringLiteral("REMISE"), QStringLiteral("10")}});
    rows::Line(conn(), QStringLiteral("FDET"), 2, 3, -1, QStringLiteral("0"), QStringLiteral("0"),
               {{QStringLiteral("CTL"), QStringLiteral("2")},
                {QStringLiteral("AVOIR"), 0},
                {QStringLiteral("DESIG"), QStringLiteral("B.L n° 000004")}});
    pages.reset();
    w->grdSit->trigger(w->mnPrintSit_D);
    ASSERT_TRUE(pages.has_value());
    QStringList lines, prices, codes;
    for (const report::Page& p : pages->pages) {
        for (const report::Item* i : p.allNamed(QStringLiteral("sdTOTAL"))) lines << i->text;
        for (const report::Item* i : p.allNamed(QStringLiteral("sdP_UNIT"))) prices << i->text;
        for (const report::Item* i : p.allNamed(QStringLiteral("sdID_ART"))) codes << i->text;
    }
    EXPECT_EQ(lines, (QStringList{QStringLiteral("1 000.00"), QStringLiteral("270.00")}));
    EXPECT_EQ(prices, (QStringList{QStringLiteral("500.00"), QStringLiteral("90.00")}));
    EXPECT_EQ(codes, (QStringList{QStringLiteral("50"), QStringLiteral("50")}));
}

} // namespace

namespace {

// A till ticket of the customer, as the till program writes it: the customer as text.
void ticket(fb::Connection& c, qint64 id, const QString& client, const QDate& date, const QTime& time,
            const char* cheque, const char* cash, const char* discount) {
    rows::Ticket(c, id, date,
                 {{QStringLiteral("ID_CLIENT"), client},
                  {QStringLiteral("HFACT"), time},
                  {QStringLiteral("MT_CHQ"), QString::fromLatin1(cheque)},
                  {QStringLiteral("MT_ESP"), QString::fromLatin1(cash)},
                  {QStringLiteral("MT_REM"), QString::fromLatin1(discount)}});
}

} // namespace

TEST_F(Statements, TillTicketsAreRowsPaidWhenMadeAndTheStatementClosesOnTheBalance) {
    // Customer 7's tickets: 20/02 (before the period: it leaves the opening
    // as it was), 05/03 10:00 at the invoice's and a payment's moment (after
    // the invoice, before the payment), 10/03 a refund ticket; each in both
    // columns, paid when made. Another customer's ticket and one of a
    // customer kept as "07" are not his.
    ticket(conn(), 31, QStringLiteral("7"), day(2, 20), QTime(15, 0), "0", "120", "0");
    ticket(conn(), 32, QStringLiteral("7"), day(3, 5), QTime(10, 0), "500", "110", "10");
    ticket(conn(), 33, QStringLiteral("7"), day(3, 10), QTime(9, 0), "0", "-25", "0");
    ticket(conn(), 34, QStringLiteral("8"), day(3, 11), QTime(9, 0), "0", "999", "0");
    ticket(conn(), 35, QStringLiteral("07"), day(3, 12), QTime(9, 0), "0", "777", "0");
    auto w = window<TfrmSitClient>(7, march(1), march(31));
    clickButton(w.get(), QStringLiteral("btnOk"));
    ASSERT_TRUE(box.calls.empty()) << box.texts().join('|').toStdString();
    const QString before = FormatDate(day(2, 28));
    EXPECT_EQ(show(gridRows(w->grdSit)),
              show({
                  {-1, 1, "", "Situation au " + before + " ...", "495.00", "0.00", "495.00"},
                  {2, 2, "F", "FACTURE N° 000002", "1191.90", "0.00", "1686.90"},
                  {32, 4, "T", "TICKET DE CAISSE N° 32", "600.00", "600.00", "1686.90"},
                  {-1, 11, "V", "VERS. ESPECE", "0.00", "300.00", "1386.90"},
                  {3, 6, "F", "AVOIR N° 000003", "0.00", "238.00", "1148.90"},
                  {-1, 12, "V", "VERS. ESPECE", "0.00", "50.00", "1098.90"},
                  {-1, 13, "V", "VERS. ESPECE", "40.00", "0.00", "1138.90"},
                  {9, 14, "V", "AVOIR FIN. N° 00009", "0.00", "100.00", "1038.90"},
                  {33, 8, "T", "TICKET DE CAISSE N° 33", "25.00", "25.00", "1038.90"},
              }));
    EXPECT_EQ(w->lSolde->text(), QStringLiteral("1 038.90"));
    // The statement closes on the balance service's figure.
    const Money balance = PartyBalanceAt(DM()->NARDEX, PartySide::Customer, 7, day(3, 31), QTime());
    EXPECT_EQ(balance, Money::fromString(QStringLiteral("1038.90")));
    EXPECT_EQ(w->LastStatement().closing(), balance);
    // Over the whole year, from the stored opening balance, as the closing carries it.
    const Statement whole =
        BuildStatement(DM()->NARDEX, CustomerStatementRules(false), 7, day(1, 1), day(12, 31), year());
    EXPECT_EQ(whole.closing(), PartyBalanceAt(DM()->NARDEX, PartySide::Customer, 7, day(12, 31), QTime()));
    EXPECT_EQ(std::count_if(whole.rows.begin(), whole.rows.end(),
                            [](const StatementRow& r) { return r.type == QLatin1String("T"); }),
              3);

    // A ticket's row opens the ticket; the print shows it without lines.
    std::vector<qint64> opened;
    RegisterDocOpener(QStringLiteral("FENT_CS"), [&opened](QWidget*, qint64 id) {
        opened.push_back(id);
        return false;
    });
    w->grdSit->setCurrentRow(2);
    w->grdSit->execute(w->mnDetail);
    RegisterDocOpener(QStringLiteral("FENT_CS"), {});
    EXPECT_EQ(opened, std::vector<qint64>{32});
    std::optional<report::ReportPages> pages;
    SetLayoutRunner([&pages](TRptLayout& l, QWidget*) { pages = l.Pages(); });
    rows::Article(conn(), 50, QStringLiteral("HUILE"));
    exec(QStringLiteral("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (32, 1, 50, 2, 300)"));
    w->grdSit->trigger(w->mnPrintSit_D);
    ASSERT_TRUE(pages.has_value());
    QStringList labels, lines, sums;
    for (const report::Page& p : pages->pages) {
        for (const report::Item* i : p.allNamed(QStringLiteral("dbLIBELLE"))) labels << i->text;
        for (const report::Item* i : p.allNamed(QStringLiteral("sdTOTAL"))) lines << i->text;
        for (const report::Item* i : p.allNamed(QStringLiteral("vSum0"))) sums << i->text;
    }
    EXPECT_TRUE(labels.contains(QStringLiteral("TICKET DE CAISSE N° 32")));
    EXPECT_TRUE(lines.isEmpty()); // the document lines are looked up for document rows only
    EXPECT_EQ(sums, QStringList{QStringLiteral("1 038.90")});
}

TEST_F(Statements, ANamedCustomersTicketIsHisPaymentAndTheTillsMoney) {
    // ALPHA's ticket of 12/03 paid 10.00 by cheque and 11.50 in cash, his
    // ticket of 13/03 of 20.00 less a discount of 2.00 paid in cash, and a
    // ticket of the counter customer (no name) of 5.00 in cash on 12/03.
    ticket(conn(), 61, QStringLiteral("7"), day(3, 12), QTime(10, 0), "10", "11.50", "0");
    ticket(conn(), 62, QStringLiteral("7"), day(3, 13), QTime(9, 0), "0", "20", "2");
    ticket(conn(), 63, QString(), day(3, 12), QTime(11, 0), "0", "5", "0");
    auto dz = [](const char* t) { return Money::fromString(QString::fromLatin1(t)); };

    // His balance, his statement and his follow-up: he owes nothing for what
    // he handed over; his purchases count in his turnover, his money in what
    // he paid.
    const Money withoutTickets = dz("1038.90");
    EXPECT_EQ(PartyBalanceAt(DM()->NARDEX, PartySide::Customer, 7, day(3, 31), QTime()), withoutTickets);
    auto w = window<TfrmSitClient>(7, march(1), march(31));
    clickButton(w.get(), QStringLiteral("btnOk"));
    ASSERT_TRUE(box.calls.empty()) << box.texts().join('|').toStdString();
    std::vector<Row> tickets;
    for (const Row& r : gridRows(w->grdSit))
        if (r.type == QLatin1String("T")) tickets.push_back(r);
    ASSERT_EQ(tickets.size(), 2u);
    EXPECT_EQ(tickets[0].label, QStringLiteral("TICKET DE CAISSE N° 61"));
    EXPECT_EQ(std::make_pair(tickets[0].debit, tickets[0].credit),
              std::make_pair(QStringLiteral("21.50"), QStringLiteral("21.50")));
    EXPECT_EQ(std::make_pair(tickets[1].debit, tickets[1].credit),
              std::make_pair(QStringLiteral("18.00"), QStringLiteral("18.00")));
    EXPECT_EQ(w->lSolde->text(), QStringLiteral("1 038.90"));
    EXPECT_EQ(w->LastStatement().closing(), withoutTickets);
    FollowUp follow(DM()->NARDEX, PartySide::Customer, year());
    const FollowUpFigures before = follow.At(7, day(3, 11)), after = follow.At(7, day(3, 13));
    EXPECT_EQ(after.turnover - before.turnover, dz("39.50"));
    EXPECT_EQ(after.paid - before.paid, dz("39.50"));
    EXPECT_EQ(after.balance, before.balance);
    // The payment situation of March adds up to his balance.
    {
        fb::Query q(DM()->NARDEX, till::PaymentSituationSql(PartySide::Customer));
        q.ParamByName(QStringLiteral("D")).AsDate(day(2, 28));
        q.ParamByName(QStringLiteral("D1")).AsDate(day(3, 1));
        q.ParamByName(QStringLiteral("D2")).AsDate(day(3, 31));
        q.Open();
        while (!q.Eof() && q.FieldByName(QStringLiteral("ID_PARTY")).AsInteger() != 7) q.Next();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldByName(QStringLiteral("OPENING")).AsDecimal() +
                      q.FieldByName(QStringLiteral("INVOICED")).AsDecimal() -
                      q.FieldByName(QStringLiteral("PAID")).AsDecimal(),
                  withoutTickets);
    }

    // The till: the tickets' cash on their day (11.50 + 5.00, then 20.00 -
    // 2.00), the cheque among the cheques, in every reader of the till.
    Figures figures(DM()->NARDEX, year());
    EXPECT_EQ(figures.TillBalanceAt(0, day(3, 12), QTime()) - figures.TillBalanceAt(0, day(3, 11), QTime()),
              dz("16.50"));
    EXPECT_EQ(figures.TillBalanceAt(0, day(3, 12), QTime(10, 30)) - figures.TillBalanceAt(0, day(3, 11), QTime()),
              dz("11.50"));
    const std::vector<till::TillDay> days = till::DailyTill(DM()->NARDEX, day(3, 12), day(3, 13));
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].in, dz("16.50"));
    EXPECT_EQ(days[1].in, dz("18.00"));
    EXPECT_EQ(till::ReceiptsExpenses(DM()->NARDEX, day(3, 12), day(3, 13), false).receipts, dz("34.50"));
    EXPECT_EQ(till::ReceiptsExpenses(DM()->NARDEX, day(3, 12), day(3, 13), true).receipts, dz("44.50"));
    {
        // The listing's rows hold the same receipts as its totals.
        fb::Query q(DM()->NARDEX, till::ReceiptsExpensesSql(false));
        q.ParamByName(QStringLiteral("D1")).AsDate(day(3, 12));
        q.ParamByName(QStringLiteral("D2")).AsDate(day(3, 13));
        Money in;
        for (q.Open(); !q.Eof(); q.Next())
            if (q.FieldByName(QStringLiteral("TYPE_DEP")).AsInteger() == 1)
                in += q.FieldByName(QStringLiteral("MONTANT")).AsDecimal();
        EXPECT_EQ(in, dz("34.50"));
    }
    EXPECT_EQ(till::ChequeBalanceBefore(DM()->NARDEX, day(3, 14)) - till::ChequeBalanceBefore(DM()->NARDEX, day(3, 12)),
              dz("10.00"));
    // "DISPONIBILITES": the tickets' money once, beside the customers' payments.
    const GlobalSituation at11 = ComputeGlobalSituation(DM()->NARDEX, day(3, 11)),
                          at13 = ComputeGlobalSituation(DM()->NARDEX, day(3, 13));
    EXPECT_EQ(at13.cash.total - at11.cash.total, dz("44.50"));
    Money ticketsLeaf;
    for (const SituationGroup& g : at13.cash.groups)
        for (const SituationLeaf& l : g.leaves)
            if (l.label == till::kTicketTakingsLabel) ticketsLeaf += l.amount;
    EXPECT_EQ(ticketsLeaf, dz("44.50"));
}

TEST_F(Statements, PaymentsNumberAfterTheDocumentsCountedInThePeriod) {
    // The payments' numbers start after the documents and tickets of the
    // period only: none in May (payments from 2 without an opening balance,
    // from 3 after one); in June two documents and a ticket of one moment
    // come before the two payments of that moment, each kind by its id.
    const PaymentSide& c = CustomerPayments();
    payment(c, 11, 7, day(5, 3), QStringLiteral("30"), QString(), 0, QTime(9, 0));
    payment(c, 12, 7, day(5, 3), QStringLiteral("20"), QString(), 0, QTime(9, 0));
    doc("FENT", 7, "000007", day(6, 2), QTime(9, 0), 7, 1, "100", "0");
    doc("FENT", 6, "000006", day(6, 2), QTime(9, 0), 7, -1, "-40", "0");
    ticket(conn(), 41, QStringLiteral("7"), day(6, 2), QTime(9, 0), "0", "15", "0");
    payment(c, 14, 7, day(6, 2), QStringLiteral("5"), QString(), 0, QTime(9, 0));
    payment(c, 13, 7, day(6, 2), QStringLiteral("-8"), QString(), 0, QTime(9, 0));
    const Statement may = BuildStatement(DM()->NARDEX, CustomerStatementRules(false), 7, day(5, 1), day(5, 31), year());
    const QString opening = may.opening.toString(2);
    ASSERT_NE(may.opening, Money());
    EXPECT_EQ(show(rowsOf(may)),
              show({{-1, 1, "", "Situation au " + FormatDate(day(4, 30)) + " ...", opening, "0.00", opening},
                    {-1, 3, "V", "VERS. ESPECE", "0.00", "30.00", (may.opening - Money(30)).toString(2)},
                    {-1, 4, "V", "VERS. ESPECE", "0.00", "20.00", (may.opening - Money(50)).toString(2)}}));
    exec(QStringLiteral("UPDATE FCL SET OLDSOLDE=0 WHERE ID_CLIENT=7"));
    exec(QStringLiteral("DELETE FROM FENT WHERE ID_FACT < 6"));
    exec(QStringLiteral("DELETE FROM FVCR WHERE ID_VCR < 11"));
    exec(QStringLiteral("DELETE FROM FENT_AF"));
    const Statement june =
        BuildStatement(DM()->NARDEX, CustomerStatementRules(false), 7, day(6, 1), day(6, 30), year());
    EXPECT_EQ(june.opening, Money(-50));
    EXPECT_EQ(show(rowsOf(june)),
              show({{-1, 1, "", "Situation au " + FormatDate(day(5, 31)) + " ...", "0.00", "50.00", "-50.00"},
                    {6, 2, "F", "AVOIR N° 000006", "0.00", "40.00", "-90.00"},
                    {7, 4, "F", "FACTURE N° 000007", "100.00", "0.00", "10.00"},
                    {41, 6, "T", "TICKET DE CAISSE N° 41", "15.00", "15.00", "10.00"},
                    {-1, 9, "V", "VERS. ESPECE", "8.00", "0.00", "18.00"},
                    {-1, 10, "V", "VERS. ESPECE", "0.00", "5.00", "13.00"}}));
    // The work table receives the same rows and totals.
    const Statement filled =
        FillStatementTable(DM()->NARDEX, CustomerStatementRules(false), 7, day(6, 1), day(6, 30), year());
    EXPECT_EQ(filled.debit, june.debit);
    EXPECT_EQ(filled.credit, june.credit);
    std::vector<Row> written = table(), expected = rowsOf(june);
    for (Row& r : expected) r.label = r.label.trimmed();
    auto byNum = [](const Row& a, const Row& b) { return a.num < b.num; };
    std::sort(written.begin(), written.end(), byNum);
    std::sort(expected.begin(), expected.end(), byNum);
    EXPECT_EQ(show(written), show(expected));
}

TEST_F(Statements, ATicketOutsideThePeriodLeavesTheRowsAsWithoutAny) {
    // Customer 7's only ticket is dated in April: the March statement reads
    // his tickets and finds none in the period; once the ticket is gone it
    // reads no ticket at all and counts the documents apart. Both give the
    // same rows, numbers, balances and work table totals.
    ticket(conn(), 51, QStringLiteral("7"), day(4, 2), QTime(9, 0), "0", "70", "0");
    const auto build = [this] {
        return BuildStatement(DM()->NARDEX, CustomerStatementRules(false), 7, day(3, 1), day(3, 31), year());
    };
    const auto fill = [this] {
        return FillStatementTable(DM()->NARDEX, CustomerStatementRules(false), 7, day(3, 1), day(3, 31), year());
    };
    const Statement withTicket = build();
    const Statement filledWith = fill();
    const std::vector<Row> tableWith = table();
    exec(QStringLiteral("DELETE FROM FENT_CS"));
    const Statement without = build();
    const Statement filledWithout = fill();
    ASSERT_EQ(withTicket.rows.size(), 7u);
    EXPECT_EQ(show(rowsOf(withTicket)), show(rowsOf(without)));
    EXPECT_EQ(withTicket.rows.back().num, 10); // the payments after the two documents' numbers
    EXPECT_EQ(filledWith.debit, filledWithout.debit);
    EXPECT_EQ(filledWith.credit, filledWithout.credit);
    EXPECT_EQ(show(tableWith), show(table()));
}

TEST_F(Statements, TheGridAndThePrintShowTheSameRowsThroughEveryDisplay) {
    // April adds, after March's closing, customer invoices and a till ticket
    // without a time, two of them on the 5th, and a supplier payment without
    // a time (the balance runs them first, by kind and number; the grid and
    // the print show them at their date, first in their day), and a payment
    // without a time, shown at 00:02:07.
    doc("FENT", 5, "000005", day(4, 6), QTime(9, 0), 7, 1, "10", "0");
    doc("FENT", 8, "000008", day(4, 5), QTime(9, 0), 7, 1, "5", "0");
    exec(QStringLiteral("UPDATE FENT SET HFACT=NULL WHERE ID_FACT IN (5, 8)"));
    ticket(conn(), 61, QStringLiteral("7"), day(4, 5), QTime(9, 0), "0", "12", "0");
    exec(QStringLiteral("UPDATE FENT_CS SET HFACT=NULL WHERE ID_FACT=61"));
    payment(CustomerPayments(), 6, 7, day(4, 5), QStringLiteral("20"));
    exec(QStringLiteral("UPDATE FVCR SET TIME_VCR=NULL WHERE ID_VCR=6"));
    doc("FENT_H", 25, "H25", day(4, 2), QTime(8, 0), 5, 1, "60", "0");
    payment(SupplierPayments(), 3, 5, day(4, 3), QStringLiteral("15"));
    exec(QStringLiteral("UPDATE FVFR SET TIME_VFR=NULL WHERE ID_VFR=3"));
    std::optional<report::ReportPages> pages;
    SetLayoutRunner([&pages](TRptLayout& l, QWidget*) { pages = l.Pages(); });
    const struct {
        bool customer;
        QString from, to;
        size_t rows;
    } cases[] = {
        {true, march(1), march(31), 7},
        {true, FormatDate(day(4, 1)), FormatDate(day(4, 30)), 6},
        {true, march(1), FormatDate(day(4, 30)), 12},
        {false, march(1), march(31), 5},
        {false, march(1), FormatDate(day(4, 30)), 7},
    };
    // One window of each side through every period: each display replaces
    // the rows of the one before, and the print follows the grid.
    auto c = window<TfrmSitClient>(7, march(1), march(31));
    auto f = window<TfrmSitFour>(5, march(1), march(31));
    for (const auto& k : cases) {
        SCOPED_TRACE((k.customer ? "customer " : "supplier ") + k.from.toStdString() + " " + k.to.toStdString());
        TStatementWindow* w = k.customer ? static_cast<TStatementWindow*>(c.get()) : f.get();
        w->DateDeb->setText(k.from);
        w->DateFin->setText(k.to);
        clickButton(w, QStringLiteral("btnOk"));
        ASSERT_TRUE(box.calls.empty()) << box.texts().join('|').toStdString();
        const std::vector<Row> shownRows = gridRows(w->grdSit);
        ASSERT_EQ(shownRows.size(), k.rows);
        EXPECT_EQ(w->grdSit->currentRow(), 0);
        // The totals are the columns' sums, the closing the balance functions' figure.
        Money debit, credit;
        for (const Row& r : shownRows) {
            debit += Money::fromString(r.debit);
            credit += Money::fromString(r.credit);
        }
        EXPECT_EQ(w->LastStatement().debit, debit);
        EXPECT_EQ(w->LastStatement().credit, credit);
        EXPECT_EQ(w->lDB->text(), FormatCurrency(debit).trimmed());
        EXPECT_EQ(w->lSolde->text(), FormatCurrency(debit - credit).trimmed());
        EXPECT_EQ(w->LastStatement().closing(),
                  PartyBalanceAt(DM()->NARDEX, k.customer ? PartySide::Customer : PartySide::Supplier,
                                 k.customer ? 7 : 5, ReadDateText(k.to), QTime()));
        // The print finds the same rows in the work table, read in its order.
        pages.reset();
        w->grdSit->trigger(w->mnPrintSit);
        ASSERT_TRUE(pages.has_value());
        EXPECT_EQ(show(table()), show(shownRows));
        QStringList printed, shown;
        for (const report::Page& p : pages->pages)
            for (const report::Item* i : p.allNamed(QStringLiteral("dbMT_SLD"))) printed << i->text;
        for (const Row& r : shownRows) shown << FormatCurrency(Money::fromString(r.balance)).trimmed();
        EXPECT_EQ(printed, shown);
    }
    // Sorted on a column, up then down, the grid shows the display's rows as
    // the engine orders the work table (the print writes them there) on that
    // column, then the number: a text in the code page's byte order ("€"
    // before "é"), a missing label first up, equal amounts by number. The
    // next display keeps the column's order.
    exec(QStringLiteral("UPDATE FVCR SET LIBELLE='\u00e9CHANGE' WHERE ID_VCR=6"));
    payment(CustomerPayments(), 7, 7, day(4, 7), QStringLiteral("3"));
    payment(CustomerPayments(), 8, 7, day(4, 8), QStringLiteral("4"));
    exec(QStringLiteral("UPDATE FVCR SET LIBELLE='\u20acSPECES' WHERE ID_VCR=7"));
    exec(QStringLiteral("UPDATE FVCR SET LIBELLE=NULL WHERE ID_VCR=8"));
    c->DateDeb->setText(march(1));
    c->DateFin->setText(FormatDate(day(4, 30)));
    clickButton(c.get(), QStringLiteral("btnOk"));
    const std::vector<Row> displayed = gridRows(c->grdSit);
    ASSERT_EQ(displayed.size(), 14u);
    pages.reset();
    c->grdSit->trigger(c->mnPrintSit);
    ASSERT_EQ(show(table()), show(displayed));
    for (const char* column : {"DATE_SIT", "LIBELLE", "MT_DB", "MT_CR", "MT_SLD"})
        for (const bool down : {false, true}) {
            SCOPED_TRACE(std::string(column) + (down ? " down" : " up"));
            ASSERT_TRUE(c->grdSit->sortBy(QLatin1String(column)));
            ASSERT_EQ(c->grdSit->sortDescending(), down);
            EXPECT_EQ(show(gridRows(c->grdSit)),
                      show(table(QLatin1String(column) + (down ? QStringLiteral(" DESC") : QString()) +
                                 QStringLiteral(", NUM"))));
            EXPECT_GE(c->grdSit->currentRow(), 0);
        }
    ASSERT_TRUE(c->grdSit->sortBy(QStringLiteral("LIBELLE")));
    const std::vector<Row> byLabel = gridRows(c->grdSit);
    EXPECT_EQ(byLabel.front().label, QString());
    const auto at = [&](const QString& label) {
        return std::find_if(byLabel.begin(), byLabel.end(), [&](const Row& r) { return r.label == label; });
    };
    EXPECT_LT(at(QStringLiteral("\u20acSPECES")), at(QStringLiteral("\u00e9CHANGE")));
    c->DateDeb->setText(FormatDate(day(4, 1)));
    clickButton(c.get(), QStringLiteral("btnOk"));
    const std::vector<Row> april = gridRows(c->grdSit);
    c->grdSit->trigger(c->mnPrintSit);
    EXPECT_EQ(show(april), show(table(QStringLiteral("LIBELLE, NUM"))));
}

namespace {

// Every column of every row the grid holds, read to its end as the view
// scrolls, one line a row.
QStringList scrolledRows(TStatementWindow& w) {
    UQueryModel* m = w.grdSit->model();
    while (m->canFetchMore()) m->fetchMore();
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (const char* f :
             {"ID_FACT", "NUM", "DATE_SIT", "TIME_SIT", "TYPE_REC", "LIBELLE", "MT_DB", "MT_CR", "MT_SLD"}) {
            const QVariant v = m->fieldValue(r, QLatin1String(f));
            cells << (v.canConvert<Money>() && v.userType() == qMetaTypeId<Money>() ? v.value<Money>().toString(2)
                                                                                    : v.toString().trimmed());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

void waitTotals() {
    while (fb::BackgroundWork::Pending() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

} // namespace

TEST_F(Statements, ACustomerWithManyTicketsReadAsTheGridScrollsShowsTheWholeReading) {
    // Tickets without a time on several days, their ids against their dates
    // (the balance runs them by id) or following each other (the 9th of
    // April), another customer's among them, with others of the day's documents and
    // payments; a ticket at an invoice's moment; documents and a payment
    // without a time; an opening balance and a financial credit note's row
    // (March), a note refunded (April). The window reading as it scrolls, a few rows at a time, gives
    // every row, number, balance and total of the whole reading, and the
    // sort and the print after it the same rows.
    ticket(conn(), 32, QStringLiteral("7"), day(3, 5), QTime(10, 0), "500", "110", "10");
    ticket(conn(), 33, QStringLiteral("7"), day(3, 10), QTime(9, 0), "0", "-25", "0");
    const struct {
        qint64 id;
        int month, day;
        const char* cash;
    } untimed[] = {{75, 3, 6, "11"}, {71, 3, 6, "7"}, {74, 3, 9, "-4"}, {72, 4, 2, "13"}, {79, 4, 5, "3"},
                   {70, 4, 5, "21"}, {76, 4, 9, "6"}, {73, 3, 6, "2"},  {77, 4, 9, "-5"}, {78, 4, 9, "8"}};
    for (const auto& t : untimed)
        ticket(conn(), t.id, QStringLiteral("7"), day(t.month, t.day), QTime(9, 0), "0", t.cash, "0");
    exec(QStringLiteral("UPDATE FENT_CS SET HFACT=NULL WHERE ID_FACT >= 70"));
    ticket(conn(), 80, QStringLiteral("8"), day(3, 6), QTime(), "0", "999", "0");
    exec(QStringLiteral("UPDATE FENT_CS SET HFACT=NULL WHERE ID_FACT=80"));
    doc("FENT", 5, "000005", day(4, 6), QTime(9, 0), 7, 1, "10", "0");
    doc("FENT", 8, "000008", day(4, 5), QTime(9, 0), 7, 1, "5", "0");
    exec(QStringLiteral("UPDATE FENT SET HFACT=NULL WHERE ID_FACT IN (5, 8)"));
    payment(CustomerPayments(), 6, 7, day(4, 5), QStringLiteral("20"));
    exec(QStringLiteral("UPDATE FVCR SET TIME_VCR=NULL WHERE ID_VCR=6"));
    // A financial credit note refunded in cash: the reading as scrolled takes
    // its refund as a row of its own, the whole reading writes it after it.
    doc("FENT_AF", 11, "00011", day(4, 9), QTime(9, 0), 7, -1, "-15", "0");
    exec(QStringLiteral("UPDATE FENT_AF SET MP=0 WHERE ID_FACT=11"));
    payment(CustomerPayments(), 9, 7, day(4, 9), QStringLiteral("15"), QStringLiteral("AF00011"), 0, QTime(9, 0));
    std::optional<report::ReportPages> pages;
    SetLayoutRunner([&pages](TRptLayout& l, QWidget*) { pages = l.Pages(); });
    const auto printedBalances = [&](TStatementWindow& w) {
        pages.reset();
        w.grdSit->trigger(w.mnPrintSit);
        QStringList printed;
        if (pages)
            for (const report::Page& p : pages->pages)
                for (const report::Item* i : p.allNamed(QStringLiteral("dbMT_SLD"))) printed << i->text;
        return printed;
    };
    const struct {
        QString from, to;
    } periods[] = {{march(1), march(31)},
                   {FormatDate(day(4, 1)), FormatDate(day(4, 30))},
                   {FormatDate(day(1, 1)), FormatDate(day(12, 31))},
                   {march(6), march(6)}};
    for (const auto& p : periods) {
        SCOPED_TRACE(p.from.toStdString() + " " + p.to.toStdString());
        auto whole = window<TfrmSitClient>(7, p.from, p.to);
        whole->ReadAsScrolledFrom = 1000000;
        clickButton(whole.get(), QStringLiteral("btnOk"));
        auto lazy = window<TfrmSitClient>(7, p.from, p.to);
        lazy->ReadAsScrolledFrom = 1;
        lazy->grdSit->model()->setFirstBatch(2);
        lazy->grdSit->model()->setBatchSize(3);
        clickButton(lazy.get(), QStringLiteral("btnOk"));
        ASSERT_TRUE(box.calls.empty()) << box.texts().join('|').toStdString();
        EXPECT_FALSE(whole->TotalsPending());
        EXPECT_EQ(lazy->grdSit->rowCount(), 2); // the rest comes as the grid scrolls
        waitTotals();
        EXPECT_FALSE(lazy->TotalsPending());
        const QStringList expected = scrolledRows(*whole);
        ASSERT_GT(expected.size(), 3);
        EXPECT_EQ(scrolledRows(*lazy).join(QLatin1Char('\n')).toStdString(),
                  expected.join(QLatin1Char('\n')).toStdString());
        for (QLabel* TStatementWindow::*l :
             {&TStatementWindow::lDB, &TStatementWindow::lCr, &TStatementWindow::lSolde, &TStatementWindow::lSoldde})
            EXPECT_EQ(((*lazy).*l)->text(), ((*whole).*l)->text());
        EXPECT_EQ(lazy->LastStatement().closing(),
                  PartyBalanceAt(DM()->NARDEX, PartySide::Customer, 7, ReadDateText(p.to), QTime()));
        // The print straight after the display reads every row first.
        auto printedFirst = window<TfrmSitClient>(7, p.from, p.to);
        printedFirst->ReadAsScrolledFrom = 1;
        printedFirst->grdSit->model()->setFirstBatch(2);
        clickButton(printedFirst.get(), QStringLiteral("btnOk"));
        const QStringList lazyPrint = printedBalances(*printedFirst);
        EXPECT_EQ(lazyPrint, printedBalances(*whole));
        EXPECT_EQ(lazyPrint.size(), expected.size());
        // Sorted on a column: every row, in the same order as the window that
        // read them all, whether the sort comes at once (the rows read
        // there and then) or once the background has read them.
        ASSERT_TRUE(whole->grdSit->sortBy(QStringLiteral("MT_SLD")));
        const QStringList sorted = scrolledRows(*whole);
        for (const bool atOnce : {true, false}) {
            SCOPED_TRACE(atOnce ? "at once" : "once read in the background");
            auto w = window<TfrmSitClient>(7, p.from, p.to);
            w->ReadAsScrolledFrom = 1;
            w->grdSit->model()->setFirstBatch(2);
            clickButton(w.get(), QStringLiteral("btnOk"));
            if (!atOnce) waitTotals();
            ASSERT_EQ(w->grdSit->rowCount(), 2);
            ASSERT_TRUE(w->grdSit->sortBy(QStringLiteral("MT_SLD")));
            EXPECT_EQ(w->grdSit->rowCount(), sorted.size());
            EXPECT_EQ(scrolledRows(*w).join(QLatin1Char('\n')).toStdString(),
                      sorted.join(QLatin1Char('\n')).toStdString());
            waitTotals();
            EXPECT_EQ(w->lSolde->text(), whole->lSolde->text());
            EXPECT_EQ(printedBalances(*w), printedBalances(*whole));
        }
        waitTotals();
    }
}
