// The counter's money as the cashier hands it over and the manager reads it:
// the tender takes nothing short of what is due, a sale is in the till once
// paid and not before, an unpaid sale is put aside (out of the stock) or taken
// up again by the cashier's word, and the next customer's scans never join
// another customer's sale unasked.
#include <QAction>
#include "documents/PaymentRow.h"
#include "money/TillFigures.h"
#include "test_counter_fixture.h"

using namespace countertest;

namespace {

class CounterTill : public CounterTest {
public:
    Money tillIn() {
        conn().Commit();
        const QDate today = SessionToday();
        const std::vector<till::TillDay> days = till::DailyTill(conn(), today, today);
        conn().Commit();
        return days.empty() ? Money() : days.front().in;
    }
    Money receipts() {
        conn().Commit();
        const QDate today = SessionToday();
        const Money r = till::ReceiptsExpenses(conn(), today, today, false).receipts;
        conn().Commit();
        return r;
    }
    Money stock(int art) { return amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=%1").arg(art)); }
    qint64 sales() { return scalar(QStringLiteral("SELECT COUNT(*) FROM FENT")); }
};

const QString kShort = QStringLiteral("Le montant reçu (%1) est inférieur au montant à payer (%2) !");

// The cash handed over must cover what is due and be an amount: otherwise the
// field's message, and no ticket.
TEST_F(CounterTill, TheTenderRefusesLessThanDueAndWhatIsNotAnAmount) {
    struct Case {
        const char* typed;
        QString told; // "*": the field's own message, naming it
        bool printed;
    } cases[] = {
        {"10.00", kShort.arg(QStringLiteral("10.00"), QStringLiteral("10.75")), false},
        {"0", kShort.arg(QStringLiteral("0.00"), QStringLiteral("10.75")), false},
        {"abc", QStringLiteral("*"), false},
        {"10,7.5", QStringLiteral("*"), false},
        {"", QStringLiteral("Tapez le montant reçu en espèces !"), false},
        {"10.75", QString(), true},
        {"1 000,00", QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TfrmReglement t;
        t.MtTotal = M("10.75");
        t.ClosePauseMs = 1;
        t.show();
        t.edMtEspece->setText(QString::fromUtf8(c.typed));
        MsgBoxScript box({}, mrOk);
        ModalScript modal; // the ticket's preview
        t.btnPrintClick();
        EXPECT_EQ(t.Printed(), c.printed);
        EXPECT_EQ(modal.shown.size(), c.printed ? 1 : 0);
        if (c.told == QLatin1String("*")) {
            ASSERT_EQ(box.texts().size(), 1);
            EXPECT_TRUE(box.texts().first().contains(QStringLiteral("Espèces"))) << box.texts().first().toStdString();
        } else if (c.told.isEmpty()) {
            EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join('|').toStdString();
        } else {
            EXPECT_EQ(box.texts(), QStringList{c.told});
        }
        if (!c.printed) {
            EXPECT_TRUE(t.isVisible());
        }
    }
}

// A day of three sales: one paid exactly, one left unpaid, one tendered short.
// The till and the cash book hold the cash handed over, and the sale left
// unpaid is out of the stock.
TEST_F(CounterTill, TheTillCountsWhatWasPaid) {
    open();
    MsgBoxScript box({}, mrYes);
    scan(QStringLiteral("111"));
    scan(QStringLiteral("222"));
    EXPECT_TRUE(payAtTender(QStringLiteral("11.92")));
    scan(QStringLiteral("222")); // the next customer, who leaves without paying
    EXPECT_EQ(w->AmountToPay, M("10.75"));
    QTest::keyClick(w->edCode_B, Qt::Key_F7); // the next one
    scan(QStringLiteral("333"));
    box.calls.clear();
    EXPECT_FALSE(payAtTender(QStringLiteral("2.00")));
    EXPECT_EQ(box.texts(), QStringList{kShort.arg(QStringLiteral("2.00"), QStringLiteral("2.50"))});
    EXPECT_FALSE(w->Paid);
    EXPECT_EQ(paymentRows(), 0);
    EXPECT_TRUE(payAtTender(QStringLiteral("2.50")));
    EXPECT_TRUE(w->Paid);

    const Money handed = M("11.92") + M("2.50");
    EXPECT_EQ(tillIn(), handed);
    EXPECT_EQ(receipts(), handed);
    EXPECT_EQ(stock(1), M("99"));
    EXPECT_EQ(stock(2), M("99")); // the first sale's only
    EXPECT_EQ(stock(3), M("99"));
    EXPECT_EQ(amount(QStringLiteral("SELECT SUM(MTHT + MTTVA + MTTMB - MTREMISE) FROM FENT")), handed);
}

// A sale's payment row stands right after the sale's own moment, and is there
// only once paid.
TEST_F(CounterTill, APaymentRowIsWrittenByTheTenderAtTheSalesMoment) {
    open();
    MsgBoxScript box({}, mrYes);
    scan(QStringLiteral("222"));
    EXPECT_EQ(paymentRows(), 0);
    EXPECT_TRUE(payAtTender(QStringLiteral("20")));
    fb::Query q(conn(),
                QStringLiteral("SELECT V.MONTANT, V.DATE_VCR, V.TIME_VCR, E.DFACT, E.HFACT FROM FVCR V "
                               "JOIN FENT E ON V.ID = 'F' || TRIM(E.NOFACT)"));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByIndex(0).AsDecimal(), M("10.75"));
    EXPECT_EQ(q.FieldByIndex(1).AsDate(), q.FieldByIndex(3).AsDate());
    EXPECT_EQ(q.FieldByIndex(2).AsTime(), PaymentRowTime(q.FieldByIndex(4).AsTime()));
    q.Close();
    conn().Commit();
    EXPECT_EQ(amount(QStringLiteral("SELECT MT_RECU FROM T_VENTE_REGLEE WHERE ID_FACT=%1").arg(w->IdFact)), M("20"));
}

// An unpaid sale shown at the opening (the program stopped before its question)
// is offered to the cashier at the next scan: taken up again, the scan joins
// it; cancelled, it is gone and its stock back; otherwise it is put aside and
// the scan starts the next customer's sale. Never joined unasked.
TEST_F(CounterTill, AnUnpaidSaleAtTheOpeningIsTakenUpOnlyByTheCashiersWord) {
    struct Case {
        const char* name;
        std::deque<int> answers; // take it up?, cancel it?
        Money toPay; // after the next customer's bread
        qint64 heldLines; // lines put aside
    } cases[] = {
        {"taken up", {mrYes}, M("14.42"), 0},
        {"cancelled", {mrNo, mrYes}, M("2.50"), 0},
        {"put aside", {mrNo, mrNo}, M("2.50"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM T_VENTE_ATTENTE"));
        exec(QStringLiteral("DELETE FROM FDET"));
        exec(QStringLiteral("DELETE FROM FENT"));
        exec(QStringLiteral("UPDATE FART SET QT_ST = 100"));
        {
            open();
            MsgBoxScript box({}, mrYes);
            scan(QStringLiteral("111"));
            scan(QStringLiteral("222"));
            w.reset(); // the program stopped with the sale unpaid
        }
        MsgBoxScript box(c.answers, mrNo);
        open();
        EXPECT_TRUE(box.texts().isEmpty()); // shown, asked at the next scan
        scan(QStringLiteral("333"));
        const QString unpaid = QStringLiteral("La vente N° 000001 (11.92) n'a pas été réglée.");
        QStringList asked{unpaid + QStringLiteral("\rVoulez-vous la reprendre ?")};
        if (c.answers.size() > 1)
            asked << unpaid + QStringLiteral("\rVoulez-vous l'annuler ?\r(Non : elle est mise en attente)");
        EXPECT_EQ(box.texts(), asked);
        EXPECT_EQ(w->AmountToPay, c.toPay);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_VENTE_ATTENTE")), c.heldLines);
        const bool joined = c.toPay == M("14.42");
        EXPECT_EQ(stock(1), joined ? M("99") : M("100"));
        EXPECT_EQ(stock(2), joined ? M("99") : M("100"));
        EXPECT_EQ(sales(), 1);
        MsgBoxScript closing({}, mrYes);
        w->CloseWindow();
        w.reset();
    }
}

// Leaving an unpaid sale (F7, closing) asks to put it aside: out of the
// documents, the stock and the till; taken up again it is a new sale with the
// same lines, and paid it is in the till.
TEST_F(CounterTill, AnUnpaidSaleIsPutAsideAndTakenUpAgain) {
    open();
    {
        MsgBoxScript box({mrNo}, mrYes);
        scan(QStringLiteral("222"));
        scan(QStringLiteral("111"));
        QTest::keyClick(w->edCode_B, Qt::Key_F7); // No: the cashier stays on it
        EXPECT_EQ(box.texts(),
                  QStringList{QStringLiteral("La vente N° 000001 (11.92) n'est pas réglée.\r"
                                             "Voulez-vous la mettre en attente ?")});
        EXPECT_EQ(w->AmountToPay, M("11.92"));
        EXPECT_EQ(sales(), 1);
        box.calls.clear();
        QTest::keyClick(w->edCode_B, Qt::Key_F7); // Yes: put aside, the next customer
        EXPECT_EQ(box.texts().size(), 1);
    }
    EXPECT_EQ(stock(1), M("100"));
    EXPECT_EQ(stock(2), M("100"));
    EXPECT_EQ(sales(), 1); // the next customer's, empty
    EXPECT_EQ(w->LineCount, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_VENTE_ATTENTE")), 2);
    MsgBoxScript box({}, mrYes);
    scan(QStringLiteral("333"));
    EXPECT_TRUE(payAtTender(QStringLiteral("2.50")));
    EXPECT_EQ(tillIn(), M("2.50"));

    // Taken up again from the window's menu: a new sale, the same lines.
    box.calls.clear();
    w->findChild<QAction*>(QStringLiteral("mnResume"))->trigger();
    ASSERT_EQ(box.texts().size(), 1);
    EXPECT_TRUE(box.texts().first().endsWith(QStringLiteral("2 article(s), 11.92.\rVoulez-vous la reprendre ?")))
        << box.texts().first().toStdString();
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("1|2|1|10.75"), QStringLiteral("2|1|1|1.17")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_VENTE_ATTENTE")), 0);
    EXPECT_EQ(stock(2), M("99"));
    EXPECT_TRUE(payAtTender(QStringLiteral("11.92")));
    EXPECT_EQ(tillIn(), M("14.42"));
    expectAgreement(M("11.92"));
    // Nothing left to take up.
    box.calls.clear();
    w->findChild<QAction*>(QStringLiteral("mnResume"))->trigger();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Aucune vente en attente.")});
}

// A return on a paid sale: reopened, a line taken off, the tender gives back
// the difference and the till keeps what the sale now comes to. The next
// customer's scan joins the reopened sale only by the cashier's word, and it
// cannot be left before it is settled.
TEST_F(CounterTill, AReturnOnAPaidSaleSettlesTheDifference) {
    open();
    MsgBoxScript box({}, mrYes);
    scan(QStringLiteral("111"));
    scan(QStringLiteral("222"));
    EXPECT_TRUE(payAtTender(QStringLiteral("11.92")));
    const qint64 first = w->IdFact;
    w->findChild<QAction*>(QStringLiteral("mnReopen"))->trigger();
    w->SetCurrentRow(0); // the battery comes back
    QTest::keyClick(w->grdFact_V_Cpt, Qt::Key_Delete);
    EXPECT_EQ(w->AmountToPay, M("10.75"));
    EXPECT_EQ(paymentAmount(), M("11.92")); // the till still has what was paid

    // Not left unsettled: neither F7 nor the next customer's scan unasked.
    box.calls.clear();
    QTest::keyClick(w->edCode_B, Qt::Key_F7);
    EXPECT_EQ(w->IdFact, first);
    ASSERT_EQ(box.texts().size(), 1);
    EXPECT_TRUE(box.texts().first().contains(QStringLiteral("il reste à rendre 1.17")))
        << box.texts().first().toStdString();
    box.calls.clear();
    box.push(mrNo);
    scan(QStringLiteral("333"));
    EXPECT_EQ(box.texts(),
              QStringList{QStringLiteral("La vente N° 000001 a déjà été réglée (11.92).\r"
                                         "Voulez-vous y ajouter cet article ?")});
    EXPECT_EQ(w->AmountToPay, M("10.75"));

    // The tender gives back the difference; nothing is handed over.
    EXPECT_TRUE(payAtTender(QStringLiteral("0")));
    EXPECT_EQ(textOf(lastTicket, "vAPayer"), QStringLiteral("10.75"));
    EXPECT_EQ(textOf(lastTicket, "vEspeces"), QStringLiteral("11.92"));
    EXPECT_EQ(textOf(lastTicket, "vRendu"), QStringLiteral("1.17"));
    EXPECT_TRUE(w->Paid);
    expectAgreement(M("10.75"));
    EXPECT_EQ(tillIn(), M("10.75"));
    EXPECT_EQ(stock(1), M("100"));
    scan(QStringLiteral("333")); // the next customer: his own sale
    EXPECT_NE(w->IdFact, first);
    EXPECT_EQ(w->AmountToPay, M("2.50"));
}

} // namespace
