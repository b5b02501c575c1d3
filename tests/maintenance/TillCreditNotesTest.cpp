// Financial credit notes and the till: every reader of the till (the till
// situation, the daily and periodic recaps, the till's balance and the
// closing's carry into the next year) on one dossier whose notes were saved
// by their own code: a customer's note refunded in cash is money out, one on
// credit moves nothing, one refunded by cheque stays out of the till; a
// supplier's note refunded in cash is money in.
#include <QApplication>
#include "MaintenanceFixture.h"
#include "documents/PaymentRow.h"
#include "maintenance/YearClosing.h"
#include "money/Figures.h"
#include "money/Statement.h"
#include "money/TillFigures.h"
#include "platform/Format.h"
#include "report/PageModel.h"
#include "reports/Register.h"
#include "reports/URptSJ.h"
#include "reports/URptListVrs.h"
#include "reports/URptSit_Caisse.h"
#include "reports/URptSoldeFour.h"
#include "salesdocs/UFact_Avoir_F.h"
#include "support/ListingRun.h"
#include "support/Rows.h"

using namespace mtest;

namespace {

const QDate kDay(2024, 3, 4);

Money M(const char* text) { return Money::fromString(QString::fromLatin1(text)); }

// The one text of the pages named `name`, as an amount.
Money printed(const report::ReportPages& pages, const char* name) {
    QStringList l;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(QString::fromLatin1(name))) l << i->text;
    EXPECT_EQ(l.size(), 1) << name;
    return l.isEmpty() ? Money() : Money::fromString(l.first().remove(QLatin1Char(' ')));
}

// Dossier 2024 (closed into 2025 beside it): the till opens at 1 000.00; on
// 04/03 customer 5 pays a cash sale of 238.00, an expense of 40.00 is paid,
// and two financial credit notes of that customer are saved: 119.00 refunded
// in cash and 500.00 on credit ("Terme"). The till's money is then
// 1 000 + 238 - 40 - 119 = 1 079.00.
class TillCreditNotes : public ClosingYearsTest {
protected:
    void SetUp() override {
        ClosingYearsTest::SetUp();
        if (HasFatalFailure()) return;
        WorkingContext& wc = WC();
        wc.CompanyStatut = QStringLiteral("SARL NARDEX TEST");
        wc.TillNoOpeningWords.clear();
        wc.StampFormula.clear();
        wc.CurrentUserName = QStringLiteral("MANAGER");
        RegisterReportsListings();
        exec(QStringLiteral("DELETE FROM SOLDE_CAISSE"));
        exec(QStringLiteral("INSERT INTO SOLDE_CAISSE (ID_CAISSE, MT_SOLDE) VALUES (0, 1000)"));
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (4, 'GROSSISTE OUEST')"));
        // The cash sale: the invoice and the payment row its editor writes.
        rows::Header(dm->NARDEX, QStringLiteral("FENT"), 50, QStringLiteral("000050"), kDay,
                     {{QStringLiteral("ID_CLIENT"), 5},
                      {QStringLiteral("MP"), 0},
                      {QStringLiteral("AVOIR"), 1},
                      {QStringLiteral("MTHT"), QStringLiteral("200")},
                      {QStringLiteral("MTTVA"), QStringLiteral("38")}});
        PaymentInput sale;
        sale.mode = 0;
        sale.number = QStringLiteral("000050");
        sale.today = kDay;
        sale.totalToPay = M("238");
        writePaymentRow(QStringLiteral("F"), sale.number, 5, false, PaymentRowFor(sale));
        exec(
            QStringLiteral("INSERT INTO FDEP (ID_DEP, DATE_DEP, TIME_DEP, MONTANT, LIBELLE) "
                           "VALUES (1, '2024-03-04', '11:00:00', 40, 'Loyer')"));
        customerNote(601, "00001", 0, "-1", "100", "19"); // 119.00 refunded in cash
        customerNote(602, "00002", 2, "-2", "250", "0"); // 500.00 on credit
    }

    // A customer's financial credit note of one line as the dialogs store it,
    // then booked by its window: totals and payment row written by its code.
    void customerNote(qint64 id, const char* no, int mode, const char* qte, const char* price, const char* tva) {
        rows::Header(dm->NARDEX, QStringLiteral("FENT_AF"), id, QLatin1String(no), kDay,
                     {{QStringLiteral("HFACT"), QTime(12, 0)},
                      {QStringLiteral("ID_CLIENT"), 5},
                      {QStringLiteral("MP"), mode},
                      {QStringLiteral("BNQ"), QStringLiteral("BNA")},
                      {QStringLiteral("CHQ"), QStringLiteral("77")},
                      {QStringLiteral("REMISE"), 0},
                      {QStringLiteral("AVOIR"), -1}});
        rows::Line(dm->NARDEX, QStringLiteral("FDET_AF"), id, 1, 3, QLatin1String(qte), QLatin1String(price),
                   {{QStringLiteral("TVA"), QLatin1String(tva)},
                    {QStringLiteral("REMISE"), 0},
                    {QStringLiteral("AVOIR"), 1},
                    {QStringLiteral("CTL"), QStringLiteral("1")}});
        book(id);
    }
    // Opens the note in its window and books it again (its totals and payment
    // row written by the window's code, by its mode as stored).
    void book(qint64 id) {
        TfrmFact_Avoir_F w;
        w.IdFact = id;
        w.FromList = true;
        w.show();
        ASSERT_TRUE(w.hasDocument()) << id;
        ASSERT_TRUE(w.BookAsPayment()) << id;
        w.close();
        QApplication::processEvents();
    }
    // A supplier's financial credit note of `total` (stored positive) and the
    // payment row its window writes, by the same functions.
    void supplierNote(qint64 id, const char* no, int mode, const char* total) {
        rows::Header(dm->NARDEX, QStringLiteral("FENT_AF_FR"), id, QLatin1String(no), kDay,
                     {{QStringLiteral("ID_FOUR"), 4},
                      {QStringLiteral("MP"), mode},
                      {QStringLiteral("AVOIR"), -1},
                      {QStringLiteral("MTHT"), QLatin1String(total)},
                      {QStringLiteral("MTTVA"), 0},
                      {QStringLiteral("MTREMISE"), 0},
                      {QStringLiteral("MTTMB"), 0},
                      {QStringLiteral("MT_TH"), 0}});
        PaymentInput in;
        in.mode = mode;
        in.number = QLatin1String(no);
        in.today = kDay;
        in.bank = QStringLiteral("BEA");
        in.reference = QStringLiteral("12");
        in.totalToPay = M(total);
        writePaymentRow(QStringLiteral("AF_F"), in.number, 4, true, CreditNotePaymentRow(in));
    }
    void writePaymentRow(const QString& prefix, const QString& number, qint64 party, bool supplier,
                         const PaymentRowValue& row) {
        PaymentRowWrite w;
        w.prefix = prefix;
        w.number = number;
        w.partyId = party;
        w.docDate = kDay;
        w.time = QTime(12, 0, 1);
        w.userName = QStringLiteral("MANAGER");
        w.today = kDay;
        w.supplier = supplier;
        w.row = row;
        ReplacePaymentRow(*dm, w);
        dm->NARDEX.Commit();
    }

    report::ReportPages run(TRptListing& listing) {
        auto pages = RunListingHeadless(listing);
        EXPECT_TRUE(pages.has_value());
        return pages.value_or(report::ReportPages());
    }

    // What every reader gives for the year 2024.
    struct Readings {
        Money situationIn, situationOut, situationEnd; // till situation (opening row included)
        Money dailyIn, dailyOut, dailyNet; // daily recap
        Money recapIn, recapOut, recapNet, recapSuppliers; // periodic recap: takings, expenses, net, supplier payments
        Money balance, carried; // the till's balance at 31/12, the next year's opening till
        Money chequesIn, chequesOut; // cheque statement
        Money comparedIn, comparedOut; // receipts against expenses, cheques left out
    };
    Readings readers() {
        Readings f;
        const QDate first(2024, 1, 1), last(2024, 12, 31);
        // A listing of the whole year.
        auto year = [&](TRptListing& r, QDate& from, QDate& to) {
            from = first;
            to = last;
            return run(r);
        };
        TfrmRptSit_Caisse situation;
        auto pages = year(situation, situation.DateD, situation.DateF);
        f.situationIn = printed(pages, "totMT_R");
        f.situationOut = printed(pages, "totMT_D");
        f.situationEnd = situation.FinalBalance();
        TfrmRptEtatCaisse daily;
        pages = year(daily, daily.DateD, daily.DateF);
        f.dailyIn = printed(pages, "totENTREES");
        f.dailyOut = printed(pages, "totSORTIES");
        f.dailyNet = printed(pages, "totNET");
        TfrmRptSJ recap;
        year(recap, recap.DateD, recap.DateF);
        f.recapIn = recap.GroupTotal(0) + recap.GroupTotal(1);
        f.recapOut = recap.Expenses();
        f.recapNet = recap.NetTheoretical();
        f.recapSuppliers = recap.GroupTotal(8);
        TfrmRptEtat_Vrs_Chq cheques;
        pages = year(cheques, cheques.DateD, cheques.DateF);
        f.chequesIn = printed(pages, "totMT_R");
        f.chequesOut = printed(pages, "totMT_D");
        const till::ReceiptsExpensesTotals compared = till::ReceiptsExpenses(dm->NARDEX, first, last, false);
        f.comparedIn = compared.receipts;
        f.comparedOut = compared.expenses;
        {
            // The comparison's rows add up to its totals.
            fb::Query q(dm->NARDEX, till::ReceiptsExpensesSql(false));
            q.ParamByName(QStringLiteral("D1")).AsDate(first);
            q.ParamByName(QStringLiteral("D2")).AsDate(last);
            Money in, out;
            for (q.Open(); !q.Eof(); q.Next())
                (q.FieldByName(QStringLiteral("TYPE_DEP")).AsInteger() == 1 ? in : out) +=
                    q.FieldByName(QStringLiteral("MONTANT")).AsDecimal();
            q.Close();
            dm->NARDEX.Commit();
            EXPECT_EQ(in, compared.receipts);
            EXPECT_EQ(out, compared.expenses);
        }
        f.balance = Figures(dm->NARDEX, 2024).TillBalanceAt(0, last, QTime());
        openNextYear();
        openClosedYear();
        YearClosing closing(closed, next, 2024);
        EXPECT_EQ(closing.CarryClients(), YearClosing::Outcome::Done);
        fb::Query q(next, QStringLiteral("SELECT MT_SOLDE FROM SOLDE_CAISSE WHERE ID_CAISSE = 0"));
        q.Open();
        f.carried = q.Eof() ? Money() : q.FieldByIndex(0).AsDecimal();
        q.Close();
        next.Commit();
        return f;
    }
    QString paymentRow(const QString& id) {
        fb::Query q(dm->NARDEX, QStringLiteral("SELECT MONTANT || '|' || CHQ FROM FVCR WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).AsString(id);
        q.Open();
        const QString s = q.Eof() ? QString() : q.FieldByIndex(0).AsString();
        q.Close();
        dm->NARDEX.Commit();
        return s;
    }
};

} // namespace

TEST_F(TillCreditNotes, ANoteRefundedInCashGoesOutOfTheTillAndOneOnCreditMovesNothingInEveryReader) {
    // The notes' rows as their window wrote them: the amount positive, in cash
    // both (CHQ 0), the one on credit as well.
    ASSERT_EQ(paymentRow(QStringLiteral("AF00001")), QStringLiteral("119.00|0"));
    ASSERT_EQ(paymentRow(QStringLiteral("AF00002")), QStringLiteral("500.00|0"));

    const Readings f = readers();
    // Money in: the cash sale; out: the expense and the refund; the note on
    // credit nowhere.
    EXPECT_EQ(f.situationIn, M("1238")); // with the opening row of 1 000.00
    EXPECT_EQ(f.situationOut, M("159"));
    EXPECT_EQ(f.situationEnd, M("1079"));
    EXPECT_EQ(f.dailyIn, M("238"));
    EXPECT_EQ(f.dailyOut, M("159"));
    EXPECT_EQ(f.dailyNet, M("79"));
    EXPECT_EQ(f.recapIn, M("238"));
    EXPECT_EQ(f.recapOut, M("159"));
    EXPECT_EQ(f.recapNet, M("79"));
    EXPECT_EQ(f.comparedIn, M("238"));
    EXPECT_EQ(f.comparedOut, M("159"));
    EXPECT_EQ(f.balance, M("1079"));
    EXPECT_EQ(f.carried, M("1079"));
    // No cheque moved.
    EXPECT_EQ(f.chequesIn, Money());
    EXPECT_EQ(f.chequesOut, Money());

    // A period that starts after the day opens at the till's money of its end.
    TfrmRptSit_Caisse later;
    later.DateD = kDay.addDays(1);
    later.DateF = QDate(2024, 12, 31);
    run(later);
    EXPECT_EQ(later.Opening(), M("1079"));
}

TEST_F(TillCreditNotes, ANoteChangedToCreditLeavesTheTillAndOneByChequeIsAChequeGivenBack) {
    // The note of 119.00 refunded by cheque, then the one of 500.00 changed
    // to cash: the till then gives back 500.00 and the cheques 119.00. The
    // supplier refunds 50.00 in cash; his note of 70.00 stays on credit.
    exec(QStringLiteral("UPDATE FENT_AF SET MP = 1 WHERE ID_FACT = 601"));
    exec(QStringLiteral("UPDATE FENT_AF SET MP = 0 WHERE ID_FACT = 602"));
    book(601);
    book(602);
    supplierNote(701, "00001", 0, "50");
    supplierNote(702, "00002", 2, "70");
    ASSERT_EQ(paymentRow(QStringLiteral("AF00001")), QStringLiteral("119.00|1"));
    ASSERT_EQ(paymentRow(QStringLiteral("AF00002")), QStringLiteral("500.00|0"));

    const Readings f = readers();
    // 1 000 + 238 + 50 - 40 - 500 = 748.00.
    EXPECT_EQ(f.situationIn, M("1288")); // opening, sale, the supplier's refund
    EXPECT_EQ(f.situationOut, M("540"));
    EXPECT_EQ(f.situationEnd, M("748"));
    EXPECT_EQ(f.balance, M("748"));
    EXPECT_EQ(f.carried, M("748"));
    // The two recaps leave the supplier payments out of their net.
    EXPECT_EQ(f.dailyIn, M("238"));
    EXPECT_EQ(f.dailyOut, M("540"));
    EXPECT_EQ(f.recapIn, M("238"));
    EXPECT_EQ(f.recapOut, M("540"));
    EXPECT_EQ(f.recapNet, M("-302"));
    EXPECT_EQ(f.recapSuppliers, M("-50")); // money that came back
    EXPECT_EQ(f.comparedIn, M("288")); // the supplier's refund comes in
    EXPECT_EQ(f.comparedOut, M("540"));
    // The cheque given back goes out of the cheques.
    EXPECT_EQ(f.chequesIn, Money());
    EXPECT_EQ(f.chequesOut, M("119"));
}

// A financial credit note gives its party the amount once: the customer's
// note of 119.00 refunded in cash and the supplier's of 50.00 refunded to the
// shop in cash leave their balances where they were (the refund is the money
// instead of the credit); the notes on credit (500.00, 70.00) lower them. The
// balance, the statement (the refunded note and its refund side by side), the
// recaps of balances and payments, the supplier's periodic recap and the next
// year's opening balances all say so.
TEST_F(TillCreditNotes, EachNoteGivesItsPartyTheAmountOnceInEveryBalance) {
    exec(QStringLiteral("UPDATE FFR SET OLDSOLDE = 300 WHERE ID_FOUR = 4"));
    supplierNote(701, "00001", 0, "50");
    supplierNote(702, "00002", 2, "70");
    const QDate first(2024, 1, 1), last(2024, 12, 31);
    // 0 + 238.00 - 238.00 - 500.00, and 300.00 - 70.00.
    const Money customer = M("-500"), supplier = M("230");

    Figures figures(dm->NARDEX, 2024);
    EXPECT_EQ(figures.PartyBalanceAt(PartySide::Customer, 5, last, QTime()), customer);
    EXPECT_EQ(figures.PartyBalanceAt(PartySide::Supplier, 4, last, QTime()), supplier);

    // The statement shows each note, and the refund after the refunded one.
    const Statement st = BuildStatement(dm->NARDEX, CustomerStatementRules(false), 5, first, last, 2024);
    QStringList rows;
    for (const StatementRow& r : st.rows)
        if (r.label.contains(QStringLiteral("AVOIR")))
            rows << r.label + QLatin1Char('|') + r.debit.toString(2) + QLatin1Char('|') + r.credit.toString(2);
    EXPECT_EQ(rows,
              QStringList({QStringLiteral("AVOIR FIN. N° 00001|0.00|119.00"),
                           QStringLiteral("REMB. AVOIR FIN. N° 00001|119.00|0.00"),
                           QStringLiteral("AVOIR FIN. N° 00002|0.00|500.00")}));
    EXPECT_EQ(st.closing(), customer);
    ASSERT_FALSE(st.rows.empty());
    EXPECT_EQ(st.rows.back().balance, customer);
    const Statement sf = BuildStatement(dm->NARDEX, SupplierStatementRules(), 4, first, last, 2024);
    EXPECT_EQ(sf.closing(), supplier);

    // The recap of the suppliers' balances (17), the payment situations (40,
    // 41), the supplier's periodic recap (28) from the opening balance.
    TfrmRptSoldeFour balances;
    balances.Mode = QStringLiteral("SLD");
    balances.DateF = last;
    balances.BalanceTime = QTime(23, 59, 59);
    EXPECT_EQ(printed(run(balances), "totSOLDE"), supplier);
    for (const char* side : {"C", "F"}) {
        TfrmRptEtat_Pmt situation;
        situation.Side = QLatin1String(side);
        situation.DateD = first;
        situation.DateF = last;
        EXPECT_EQ(printed(run(situation), "totRESTE"), *side == 'C' ? customer : supplier) << side;
    }
    TfrmRptSJFour recap;
    recap.DateD = first;
    recap.DateF = last;
    run(recap);
    EXPECT_EQ(M("300") + recap.Balance(), supplier);

    // The next year opens at those balances.
    openNextYear();
    openClosedYear();
    // The same parties as the closed year's (the year's build copies them).
    for (const char* party : {"UPDATE OR INSERT INTO FCL (ID_CLIENT, NOM) VALUES (5, 'ÉPICERIE DU CENTRE') "
                              "MATCHING (ID_CLIENT)",
                              "UPDATE OR INSERT INTO FFR (ID_FOUR, NOM) VALUES (4, 'GROSSISTE OUEST') "
                              "MATCHING (ID_FOUR)"}) {
        fb::Query q(next, QString::fromUtf8(party));
        q.ExecSQL();
    }
    next.Commit();
    YearClosing closing(closed, next, 2024);
    ASSERT_EQ(closing.CarryClients(), YearClosing::Outcome::Done);
    ASSERT_EQ(closing.CarrySuppliers(), YearClosing::Outcome::Done);
    for (const auto& [sql, expected] : {std::pair{"SELECT OLDSOLDE FROM FCL WHERE ID_CLIENT = 5", customer},
                                        std::pair{"SELECT OLDSOLDE FROM FFR WHERE ID_FOUR = 4", supplier}}) {
        fb::Query q(next, QLatin1String(sql));
        q.Open();
        ASSERT_FALSE(q.Eof()) << sql;
        EXPECT_EQ(q.FieldByIndex(0).AsDecimal(), expected) << sql;
        q.Close();
    }
    next.Commit();
}
