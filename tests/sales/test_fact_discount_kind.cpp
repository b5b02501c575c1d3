// A document discount typed as an amount, through the invoice editor: it
// carries the document's sign on a credit note, and a saved document keeps the
// discount type it was saved with whatever the setting "Remise globale en
// montant" says later (shown, re-totalled after a line change, saved again).
#include <map>
#include <QComboBox>
#include <QLabel>
#include "money/Figures.h"
#include "sales/UFact.h"
#include "test_doc_fixture.h"

using namespace salestest;

namespace {

class FactDiscountKind : public SalesTest {
protected:
    std::unique_ptr<TFrmFact> open(qint64 id = -1, int avoir = 1) { return OpenEditor<TFrmFact>(id, avoir); }
    // A new document saved through the editor, on credit ("Terme"); its id.
    // Its discount is typed once it has lines (an amount discount is bounded
    // by them): at the first afterLines.
    qint64 saveNew(int avoir, const QString& discount) {
        auto w = open(-1, avoir);
        w->btnNewClick();
        w->cmbMP->setCurrentIndex(2);
        MsgBoxScript box({mrYes});
        EXPECT_TRUE(w->btnSaveClick());
        m_discounts[w->IdFact] = discount;
        return w->IdFact;
    }
    // The lines are written, then the editor counts the document again as
    // after any line operation (header totals and payment row).
    Money afterLines(qint64 id, int avoir = 1) {
        auto w = open(id, avoir);
        const auto typed = m_discounts.find(id);
        if (typed != m_discounts.end()) {
            w->btnEditClick();
            typeInto(w.get(), QStringLiteral("edRemise"), typed->second);
            MsgBoxScript box({mrYes});
            EXPECT_TRUE(w->btnSaveClick());
            m_discounts.erase(typed);
        }
        EXPECT_TRUE(w->AfterLinesChanged());
        return w->TotalToPay;
    }
    std::map<qint64, QString> m_discounts; // typed once the document has lines
    Money stored(qint64 id) {
        return Money::fromString(
            text(QStringLiteral("SELECT MTHT + MTTVA + MTTMB - MTREMISE FROM FENT WHERE ID_FACT=%1").arg(id)));
    }
    QString kind(qint64 id) { return text(QStringLiteral("SELECT TYPE_REM FROM FENT WHERE ID_FACT=%1").arg(id)); }
    Money balance() {
        return PartyBalanceAt(DM()->NARDEX, PartySide::Customer, 1, today(), QTime(23, 59, 59, 999), WC().ExerciseYear);
    }
};

} // namespace

TEST_F(FactDiscountKind, TheFullCreditNoteOfAnInvoiceLessAnAmountGivesBackWhatTheInvoiceAsked) {
    WC().GlobalDiscountAsAmount = true;
    const qint64 invoice = saveNew(1, QStringLiteral("100"));
    addLine(QStringLiteral("FDET"), invoice, 1, "1", "1000", "0");
    EXPECT_EQ(afterLines(invoice), Money(900));
    const qint64 credit = saveNew(-1, QStringLiteral("100"));
    addLine(QStringLiteral("FDET"), credit, 1, "-1", "1000", "0");
    EXPECT_EQ(afterLines(credit, -1), Money(-900));
    EXPECT_EQ(stored(credit), Money(-900));
    EXPECT_EQ(Money::fromString(text(QStringLiteral("SELECT MTREMISE FROM FENT WHERE ID_FACT=%1").arg(credit))),
              Money(-100));
    auto w = open(credit, -1);
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("-900.00"));
    EXPECT_EQ(balance(), Money(0)); // the customer owes nothing
}

TEST_F(FactDiscountKind, ASavedInvoiceKeepsItsAmountDiscountOnceTheSettingIsSwitchedOff) {
    WC().GlobalDiscountAsAmount = true;
    const qint64 id = saveNew(1, QStringLiteral("150"));
    EXPECT_EQ(kind(id), QStringLiteral("G"));
    addLine(QStringLiteral("FDET"), id, 1, "1", "1200", "19");
    addLine(QStringLiteral("FDET"), id, 2, "1", "500", "9");
    EXPECT_EQ(afterLines(id), Money(1823));

    WC().GlobalDiscountAsAmount = false;
    {
        auto w = open(id);
        EXPECT_EQ(w->TotalToPay, Money(1823));
        EXPECT_EQ(w->lblRem->text(), QStringLiteral("150.00"));
    }
    // A line change counts it again by its own type.
    exec(QStringLiteral("UPDATE FDET SET QTE = 2 WHERE ID_FACT=%1 AND NUM=2").arg(id));
    EXPECT_EQ(afterLines(id), Money(2368)); // 1 200 + 228 + 1 000 + 90 - 150
    exec(QStringLiteral("UPDATE FDET SET QTE = 1 WHERE ID_FACT=%1 AND NUM=2").arg(id));
    EXPECT_EQ(afterLines(id), Money(1823));
    EXPECT_EQ(stored(id), Money(1823));
    EXPECT_EQ(balance(), Money(1823));
    // Its header saved again keeps its type.
    {
        auto w = open(id);
        w->btnEditClick();
        typeInto(w.get(), QStringLiteral("edNB"), QStringLiteral("revu"));
        MsgBoxScript box({mrYes});
        EXPECT_TRUE(w->btnSaveClick());
    }
    EXPECT_EQ(kind(id), QStringLiteral("G"));
    EXPECT_EQ(stored(id), Money(1823));

    // The setting changes the new documents only: 10 % of each base.
    const qint64 next = saveNew(1, QStringLiteral("10"));
    EXPECT_EQ(kind(next), QStringLiteral("T"));
    addLine(QStringLiteral("FDET"), next, 1, "1", "1000", "19");
    EXPECT_EQ(afterLines(next), Money::fromString(QStringLiteral("1071.00")));
}

TEST_F(FactDiscountKind, AHeaderWrittenWithoutATypeTakesTheSettingOfItsMoment) {
    for (const auto& [setting, expected] : {std::pair{1, "G"}, std::pair{0, "T"}}) {
        exec(QStringLiteral("DELETE FROM FENT"));
        exec(QStringLiteral("UPDATE T_PARAMS SET REM_GLOB_MT=%1").arg(setting));
        addInvoice(1001, QStringLiteral("000001"), today());
        EXPECT_EQ(kind(1001), QLatin1String(expected));
    }
}

TEST_F(FactDiscountKind, TheDiscountCaptionFollowsTheDocumentsOwnType) {
    const QString percent = QStringLiteral("Remise  % : "), amount = QStringLiteral("Remise : ");
    auto caption = [](QWidget* w) {
        auto* l = w->findChild<QLabel*>(QStringLiteral("lblRemise"));
        return l ? l->text() : QStringLiteral("<none>");
    };
    WC().GlobalDiscountAsAmount = true;
    qint64 asAmount = -1;
    {
        // A new document takes the setting, before and after its save.
        auto w = open();
        w->btnNewClick();
        EXPECT_EQ(caption(w.get()), amount);
        w->cmbMP->setCurrentIndex(2);
        MsgBoxScript box({mrYes});
        ASSERT_TRUE(w->btnSaveClick());
        EXPECT_EQ(caption(w.get()), amount);
        asAmount = w->IdFact;
    }
    EXPECT_EQ(kind(asAmount), QStringLiteral("G"));
    WC().GlobalDiscountAsAmount = false;
    {
        // Saved as an amount, it is shown so once the setting is off, in
        // browsing and in editing; a new document then takes the setting.
        auto w = open(asAmount);
        EXPECT_EQ(caption(w.get()), amount);
        w->btnEditClick();
        EXPECT_EQ(caption(w.get()), amount);
        w->btnCancelClick();
        EXPECT_EQ(caption(w.get()), amount);
        w->btnNewClick();
        EXPECT_EQ(caption(w.get()), percent);
    }
    exec(QStringLiteral("UPDATE FENT SET TYPE_REM='T' WHERE ID_FACT=%1").arg(asAmount));
    conn().Commit();
    WC().GlobalDiscountAsAmount = true;
    auto w = open(asAmount);
    EXPECT_EQ(caption(w.get()), percent);
}
