// The payment fields block: fields after their captions in the order added (the
// tab order), a header row read and cleared without telling the editor, the
// user's changes told, and the bank and piece number kept for the modes that
// use them.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QWidget>
#include "ui/PaymentFields.h"

namespace {

// The position in this list is the mode number: 0 Espèce, 1 Chèque, 2 Terme, 3 Virement.
const QStringList kModes{QStringLiteral("Espèce"), QStringLiteral("Chèque"), QStringLiteral("Terme"),
                         QStringLiteral("Virement")};

// The order of the members matters: the layout is built on w, and the payment fields need both.
struct Panel {
    QWidget w;
    QGridLayout* g = new QGridLayout(&w);
    PaymentFields* p = new PaymentFields(&w, g);
    // Gives an empty text for an empty cell or one without a label, so a misplaced caption fails
    // the comparison instead of reading a null pointer.
    QString captionAt(int row, int column) const {
        auto* item = g->itemAtPosition(row, column);
        auto* l = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        return l ? l->text() : QString();
    }
};

TEST(PaymentFields, FieldsStandAfterTheirCaptionsAndTabInTheOrderAdded) {
    Panel panel;
    PaymentFields& p = *panel.p;
    p.addDiscount(0, 0);
    p.addMode(1, 0, kModes);
    p.addReference(1, 2);
    // The caption stands in column 4 and the field starts in column 5, two columns wide, so column
    // 6 must give the same field.
    p.addBank(1, 4, 2);
    p.addPaidOnAccount(2, 0);
    EXPECT_EQ(panel.captionAt(0, 0), QStringLiteral("Remise  % : "));
    EXPECT_EQ(panel.captionAt(1, 0), QStringLiteral("M.P : "));
    EXPECT_EQ(panel.captionAt(1, 2), QStringLiteral("N° Pce : "));
    EXPECT_EQ(panel.captionAt(1, 4), QStringLiteral("Banque : "));
    EXPECT_EQ(panel.captionAt(2, 0), QStringLiteral("Versement : "));
    EXPECT_EQ(panel.g->itemAtPosition(1, 6)->widget(), p.edBnq); // its span
    EXPECT_EQ(p.cmbMP->count(), 4);
    EXPECT_EQ(p.edChq->maxLength(), 20);
    EXPECT_EQ(p.edBnq->maxLength(), 20);
    const QStringList names{"edRemise", "cmbMP", "edChq", "edBnq", "edMt_Verse"};
    for (const QString& n : names) EXPECT_NE(panel.w.findChild<QWidget*>(n), nullptr) << n.toStdString();
    QStringList chain;
    // The focus chain is a ring that also holds other widgets, so just the five names are kept.
    // Starting at edRemise, each lap adds at least one name, which ends the loop even if a field
    // is out of the chain.
    for (QWidget* w = p.edRemise; chain.size() < names.size(); w = w->nextInFocusChain())
        if (names.contains(w->objectName())) chain << w->objectName();
    EXPECT_EQ(chain, names);
}

TEST(PaymentFields, ReadingAndClearingTellNothingAndTheUsersChangesAreTold) {
    Panel panel;
    PaymentFields& p = *panel.p;
    p.addMode(0, 0, kModes);
    p.addBank(0, 2);
    p.addReference(0, 4);
    p.addDiscount(1, 0);
    p.addPaidOnAccount(1, 2);
    // The spies start after the fields are added and before the first load, so they count what
    // load and clear tell and nothing from the building.
    QSignalSpy mode(&p, &PaymentFields::modeChanged), discount(&p, &PaymentFields::discountChanged);
    // The blanks around the stored bank and piece number are dropped, and the discount 2.5 is
    // shown with two decimals.
    p.load({{QStringLiteral("MP"), 3},
            {QStringLiteral("BNQ"), QStringLiteral(" BEA  ")},
            {QStringLiteral("CHQ"), QStringLiteral("0042 ")},
            {QStringLiteral("REMISE"), QVariant::fromValue(Money::fromString(QStringLiteral("2.5")))},
            {QStringLiteral("MT_VERSE"), QStringLiteral("100")}});
    EXPECT_EQ(p.mode(), 3);
    EXPECT_EQ(p.edBnq->text(), QStringLiteral("BEA"));
    EXPECT_EQ(p.edChq->text(), QStringLiteral("0042"));
    EXPECT_EQ(p.edRemise->text(), QStringLiteral("2.50"));
    EXPECT_EQ(p.paidOnAccount(), Money(100));
    // The other columns are absent from this row, and the discount goes back to 0.00 instead of
    // keeping the 2.50 loaded before.
    p.load({{QStringLiteral("MP"), 7}}); // a mode out of the list: none
    EXPECT_EQ(p.mode(), -1);
    EXPECT_EQ(p.edRemise->text(), QStringLiteral("0.00"));
    p.clear();
    EXPECT_EQ(p.edBnq->text(), QString());
    EXPECT_EQ(p.edMt_Verse->text(), QStringLiteral("0.00"));
    // Two loads and a clear changed the fields, yet neither signal was sent.
    EXPECT_EQ(mode.count(), 0);
    EXPECT_EQ(discount.count(), 0);
    // Stands for the user's choice. The index must really change, here from -1 to 1, for the combo
    // box to signal.
    p.cmbMP->setCurrentIndex(1);
    p.edRemise->setText(QStringLiteral("5"));
    EXPECT_EQ(mode.count(), 1);
    EXPECT_EQ(discount.count(), 1);
    EXPECT_EQ(p.discount(), Money(5));
    // Accepted at the save, the typed figures are shown as the document
    // shows them opened again, without a second change told.
    p.edMt_Verse->setText(QStringLiteral("120,5"));
    EXPECT_TRUE(p.checkTyped(true, Money(1000), Money(500)));
    EXPECT_EQ(p.edRemise->text(), QStringLiteral("5.00"));
    EXPECT_EQ(p.edMt_Verse->text(), QStringLiteral("120.50"));
    // The discount's text went from "5" to "5.00" in checkTyped, and the count stays at the one
    // change made above.
    EXPECT_EQ(discount.count(), 1);
}

TEST(PaymentFields, BankAndPieceNumberBelongToChequeTransferAndDeposit) {
    Panel panel;
    PaymentFields& p = *panel.p;
    // The added mode gets number 4, after the four of kModes.
    p.addMode(0, 0, kModes + QStringList{QStringLiteral("Versement")});
    p.addBank(0, 2);
    p.addReference(0, 4);
    // Starts at -1, no mode chosen, which must use neither field.
    for (int mode = -1; mode < 5; ++mode) {
        SCOPED_TRACE(mode);
        const bool kept = mode == 1 || mode == 3 || mode == 4;
        EXPECT_EQ(PaymentFields::UsesReferences(mode), kept);
        p.cmbMP->setCurrentIndex(mode);
        // Both fields are filled again in each round, because the round before may have emptied
        // them. setText also works on a field that round disabled.
        p.edBnq->setText(QStringLiteral("BNA"));
        p.edChq->setText(QStringLiteral("7"));
        p.clearUnusedReferences();
        EXPECT_EQ(p.edBnq->text().isEmpty(), !kept);
        EXPECT_EQ(p.edChq->text().isEmpty(), !kept);
        // Clearing and enabling are separate calls. The modes go from unused to used and back (0,
        // 1, 2, 3), so the fields are switched both ways.
        p.enableReferences(kept);
        EXPECT_EQ(p.edBnq->isEnabled(), kept);
        EXPECT_EQ(p.edChq->isEnabled(), kept);
    }
}

} // namespace
