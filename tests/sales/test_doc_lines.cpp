// The line commands of the document frame, driven on the sales invoice as a
// user drives them: delete closing the gap, moves at both ends, the common guard from buttons and keys, and a
// failure part-way through a step leaving lines, totals and payment row as
// they were.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include "platform/Format.h"
#include "documents/LineStore.h"
#include "sales/UFact.h"
#include "ui/UDBGrid.h"
#include "test_doc_fixture.h"

using namespace salestest;

namespace {

// Each test starts from one stored invoice with three lines and drives either the TFrmFact window
// or the line store directly. Results are read back from the tables, so a window that merely looks
// right does not pass.
class DocLines : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // Three lines at 19 %: 1000, 200 and 30.
        addInvoice(1001, QStringLiteral("000001"), today());
        // The three lines differ in price alone, which lets the tests recognise a line by its
        // price after its number has changed. Together they make 1230.00 before tax, 233.70 of tax
        // and 1463.70 to pay.
        addLine(QStringLiteral("FDET"), 1001, 1, "1", "1000");
        addLine(QStringLiteral("FDET"), 1001, 2, "1", "200");
        addLine(QStringLiteral("FDET"), 1001, 3, "1", "30");
    }
    // IdFact is set before show() so that the window comes up on that invoice. The caller owns the
    // window, which closes when the pointer goes out of scope.
    std::unique_ptr<TFrmFact> open(qint64 id = 1001) {
        auto w = std::make_unique<TFrmFact>();
        w->IdFact = id;
        w->show();
        return w;
    }
    // The stored prices in line order, and whether the numbers run 1..n.
    QString order(qint64 id = 1001) {
        QStringList prices;
        const qint64 n = scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=%1").arg(id));
        for (qint64 num = 1; num <= n; ++num)
            prices << text(QStringLiteral("SELECT CAST(P_UNIT AS INTEGER) || '' FROM FDET WHERE ID_FACT=%1 AND "
                                          "NUM=%2")
                               .arg(id)
                               .arg(num));
        return prices.join(QLatin1Char(','));
    }
    QString header() { return text(QStringLiteral("SELECT MTHT || '|' || MTTVA FROM FENT WHERE ID_FACT=1001")); }
    // The payment row's key is the letter F followed by the invoice number 000001. Its amount
    // includes tax, so it must equal the sum of the two figures header() returns.
    QString payment() { return text(QStringLiteral("SELECT MONTANT || '' FROM FVCR WHERE ID='F000001'")); }
    void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w, Qt::Key(k), mods); }
};

} // namespace

// Deletes the middle line, first refused and then accepted, and follows the effect through the
// lines, header, payment row, quota and label. The button and Ctrl+Delete must both reach the same
// question.
TEST_F(DocLines, DeleteAsksThenClosesTheGapAndWritesTotalsPaymentRowAndQuota) {
    // The quota row starts at QTE_P 3. Deleting a line of quantity 1 has to give that quantity
    // back, hence the 2.00 expected further down.
    exec(
        QStringLiteral("INSERT INTO T_QUOTA_CLT (ID_CLIENT, ID_ART, QTE_C, QTE_P) VALUES (1, %1, 10, 3)").arg(article));
    auto w = open();
    ASSERT_TRUE(w->btnDelLine->isEnabled());
    w->Grid->setCurrentRowIndex(1);
    {
        MsgBoxScript box({mrNo});
        clickButton(w.get(), QStringLiteral("btnDelLine"));
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?")});
    }
    EXPECT_EQ(order(), QStringLiteral("1000,200,30"));
    EXPECT_EQ(w->DeleteMarkNum, -100);
    {
        MsgBoxScript box({mrYes});
        key(w->Grid, Qt::Key_Delete, Qt::ControlModifier);
    }
    EXPECT_EQ(order(), QStringLiteral("1000,30"));
    EXPECT_EQ(w->LineCount, 2);
    // Without the 200 line, 1030.00 remains, with 195.70 of tax at 19 %, so the payment row and
    // the label must both come to 1225.70.
    EXPECT_EQ(header(), QStringLiteral("1030.00|195.70"));
    EXPECT_EQ(payment(), QStringLiteral("1225.70"));
    EXPECT_EQ(text(QStringLiteral("SELECT QTE_P || '' FROM T_QUOTA_CLT")), QStringLiteral("2.00"));
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("1 225.70"));
    // The last line goes too; the numbers stay 1..n.
    w->Grid->setCurrentRowIndex(1);
    {
        MsgBoxScript box({mrYes});
        clickButton(w.get(), QStringLiteral("btnDelLine"));
    }
    EXPECT_EQ(order(), QStringLiteral("1000"));
    EXPECT_EQ(payment(), QStringLiteral("1190.00"));
}

TEST_F(DocLines, MovesSwapNeighboursAndDoNothingAtEitherEnd) {
    struct Case {
        const char* name;
        int row;
        bool up;
        bool byKey;
        const char* expected;
        int selectedNum;
    };
    const Case cases[] = {
        {"first up", 0, true, false, "1000,200,30", 1},    {"last down", 2, false, true, "1000,200,30", 3},
        {"middle up", 1, true, false, "200,1000,30", 1},   {"last up by key", 2, true, true, "1000,30,200", 2},
        {"first down", 0, false, false, "200,1000,30", 2},
    };
    for (const Case& c : cases) {
        // The swaps of the previous case are stored, so the prices are put back by line number
        // before the next window opens.
        exec(QStringLiteral("UPDATE FDET SET P_UNIT=CASE NUM WHEN 1 THEN 1000 WHEN 2 THEN 200 ELSE 30 END"));
        auto w = open();
        w->Grid->setCurrentRowIndex(c.row);
        // No answer is scripted, because a move must neither ask nor complain, even at the ends.
        MsgBoxScript box;
        if (c.byKey)
            key(w->Grid, c.up ? Qt::Key_Up : Qt::Key_Down, Qt::ControlModifier);
        else
            clickButton(w.get(), c.up ? QStringLiteral("btnDecal_Up") : QStringLiteral("btnDecal_Down"));
        EXPECT_TRUE(box.texts().isEmpty()) << c.name;
        EXPECT_EQ(order(), QLatin1String(c.expected)) << c.name;
        EXPECT_EQ(w->CurrentLineNum(), c.selectedNum) << c.name;
        // A move changes no amount.
        EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("1 463.70")) << c.name;
    }
}

// Calls the store functions without a window, on numbers with wide gaps and then at the upper
// limit.
TEST_F(DocLines, TheStoreNeverParksOnARealLineAndRefusesPastTheNumberLimit) {
    // Lines far apart: parking below zero keeps clear of every real number.
    exec(QStringLiteral("UPDATE FDET SET NUM=NUM*1000"));
    TDM& d = *DM();
    d.WriteStep([&] {
        // Starting from 1000, 2000 and 3000, opening at 2000 shifts the last two to 2001 and 3001.
        // The swap then puts price 1000 at 2001 and price 200 at 1000. Deleting 1000 brings the
        // rest down by one, leaving 2000:1000 and 3000:30.
        doc::OpenLineAt(d, QStringLiteral("FDET"), 1001, 2000);
        EXPECT_TRUE(doc::SwapLines(d, QStringLiteral("FDET"), 1001, 1000, 2001));
        EXPECT_FALSE(doc::SwapLines(d, QStringLiteral("FDET"), 1001, 1000, 2000)); // 2000 is free now
        doc::DeleteLineClosingGap(d, QStringLiteral("FDET"), 1001, 1000);
    });
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(NUM || ':' || CAST(P_UNIT AS INTEGER), ' ') FROM (SELECT NUM, "
                                  "P_UNIT FROM FDET ORDER BY NUM)")),
              QStringLiteral("2000:1000 3000:30"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE NUM<=0")), 0);

    exec(QStringLiteral("UPDATE FDET SET NUM=%1 WHERE NUM=2000").arg(doc::MaxLineNumber));
    try {
        // Opening at 1 would push the line at MaxLineNumber one past the limit, so the step must
        // throw.
        d.WriteStep([&] { doc::OpenLineAt(d, QStringLiteral("FDET"), 1001, 1); });
        ADD_FAILURE() << "a line past the limit was accepted";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nombre maximal de lignes")));
    }
    // A half-done shift would have left 3001 here; 3000 shows that the whole step was undone.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MIN(NUM) FROM FDET")), 3000);
}

// Runs seven ways of starting a line command under two different refusals. Each must give the one
// expected message, open no dialog and change no line.
TEST_F(DocLines, TheCommonGuardRefusesEveryLineCommandFromButtonsAndKeys) {
    struct Refusal {
        const char* name;
        QString message;
    };
    const Refusal refusals[] = {
        {"no write right", kDenied},
        {"saved invoices may not change", QStringLiteral("La facture ne peut pas être modifiée !")},
    };
    denyWrite(QStringLiteral("mnFact"));
    for (const Refusal& r : refusals) {
        if (r.message != kDenied) {
            // Clears the refusal set up for the first case, so that the second message comes from
            // the document right alone.
            exec(QStringLiteral("DELETE FROM T_SECUR"));
            denyDocRight(QStringLiteral("FACT_ONCE_FV"));
        }
        auto w = open();
        // The middle line can move both ways, so a missing guard on either move would show in the
        // stored order.
        w->Grid->setCurrentRowIndex(1);
        struct Entry {
            const char* name;
            std::function<void()> act;
        };
        const Entry entries[] = {
            {"add button", [&] { clickButton(w.get(), QStringLiteral("btnAddLine")); }},
            {"Insert", [&] { key(w->Grid, Qt::Key_Insert); }},
            {"modify button", [&] { clickButton(w.get(), QStringLiteral("btnModifLine")); }},
            {"delete button", [&] { clickButton(w.get(), QStringLiteral("btnDelLine")); }},
            {"Ctrl+Delete", [&] { key(w->Grid, Qt::Key_Delete, Qt::ControlModifier); }},
            {"up button", [&] { clickButton(w.get(), QStringLiteral("btnDecal_Up")); }},
            {"Ctrl+Down", [&] { key(w->Grid, Qt::Key_Down, Qt::ControlModifier); }},
        };
        for (const Entry& e : entries) {
            // Insert without the right says so before anything; with it, the
            // add command's own guard speaks.
            MsgBoxScript box({mrYes, mrYes});
            ModalScript modal;
            e.act();
            // The list must hold exactly one message: a command that slipped past the guard would
            // add its own question, which the scripted yes answers would let through.
            EXPECT_EQ(box.texts(), QStringList{r.message}) << r.name << " / " << e.name;
            EXPECT_TRUE(modal.shown.isEmpty()) << r.name << " / " << e.name;
        }
        EXPECT_EQ(order(), QStringLiteral("1000,200,30")) << r.name;
    }
}

TEST_F(DocLines, AFailurePartWayThroughADeleteLeavesLinesTotalsAndPaymentRowAsTheyWere) {
    auto w = open();
    // Recalculates once so that the header and payment row hold the figures of all three lines
    // before the failure. The comparisons at the end rely on this starting point.
    ASSERT_TRUE(w->AfterLinesChanged());
    ASSERT_EQ(payment(), QStringLiteral("1463.70"));
    // The header cannot take the new totals: the whole step goes back.
    exec(QStringLiteral("ALTER TABLE FENT ADD CONSTRAINT CHK_TEST_HT CHECK (MTHT IS NULL OR MTHT <> 1030)"));
    // Row 1 is the 200 line, and 1230 less 200 is exactly the 1030 that the constraint refuses.
    w->Grid->setCurrentRowIndex(1);
    {
        MsgBoxScript box({mrYes, mrOk});
        clickButton(w.get(), QStringLiteral("btnDelLine"));
        EXPECT_EQ(box.calls.size(), 2u); // the question, then the engine's message
    }
    EXPECT_EQ(order(), QStringLiteral("1000,200,30"));
    EXPECT_EQ(header(), QStringLiteral("1230.00|233.70"));
    EXPECT_EQ(payment(), QStringLiteral("1463.70"));
    // The window must agree with the rolled-back tables, so its line count and amount to pay are
    // checked as well.
    EXPECT_EQ(w->LineCount, 3);
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("1 463.70"));
}
