// What another workstation changed in the dossier's settings holds in this
// workstation's next invoice: the invoice window reads its settings again
// when it opens and the default customer at each new invoice, whatever this
// session read at its login. The test's own attachment plays the other
// workstation.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include "documents/DocStamp.h"
#include "sales/UFact.h"
#include "support/DossierDb.h"
#include "test_doc_fixture.h"

using namespace salestest;

namespace {

class InvoiceSettings : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // The dossier's settings as this session read them at its login.
        WorkingContext& wc = WC();
        wc.DefaultClientId = 3;
        DossierSettings stored = wc;
        if (!stored.SaveToParams(conn())) stored.SeedParams(conn());
        conn().Commit();
    }
    // The invoice window as the menu opens it (the session's settings are
    // not written into the dossier first).
    std::unique_ptr<TFrmFact> openWindow() {
        auto w = std::make_unique<TFrmFact>();
        w->IdFact = -1;
        w->Avoir = 1;
        w->show();
        return w;
    }
    // "Nouveau": the customer picker, which opens when no customer is
    // proposed, is closed without a choice.
    void newInvoice(TFrmFact& w, bool* pickerOpened) {
        ModalScript pick({[pickerOpened](QDialog*) {
            *pickerOpened = true;
            return int(QDialog::Rejected);
        }});
        MsgBoxScript box;
        w.btnNewClick();
    }
};

} // namespace

TEST_F(InvoiceSettings, ADefaultCustomerDeletedOnAnotherWorkstationIsNeitherProposedNorSaved) {
    auto w = openWindow();
    {
        // Proposed while he exists.
        bool picker = false;
        newInvoice(*w, &picker);
        EXPECT_EQ(w->edCdClient->text(), QStringLiteral("3"));
        EXPECT_FALSE(picker);
    }
    // The other workstation deletes him: its customer window also takes him
    // out of the settings. The invoice typed meanwhile is refused at the save.
    exec(QStringLiteral("DELETE FROM FCL WHERE ID_CLIENT=3"));
    exec(QStringLiteral("UPDATE T_PARAMS SET ID_CLIENT_DEF=-1"));
    {
        MsgBoxScript box({mrYes, mrOk});
        EXPECT_FALSE(w->btnSaveClick());
        EXPECT_EQ(box.texts().value(1), doc::PartyGoneMessage(false, 3));
    }
    w->btnCancelClick();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT")), 0);

    // The next invoice proposes nobody: the customer is chosen.
    const struct {
        const char* name;
        const char* params; // what the dossier's settings then name
    } cases[] = {
        {"the default customer reset", "ID_CLIENT_DEF=-1"},
        {"the default customer still named, deleted", "ID_CLIENT_DEF=3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(UpdateDossierParams(conn(), QString::fromLatin1(c.params)), 1);
        bool picker = false;
        newInvoice(*w, &picker);
        EXPECT_TRUE(w->edCdClient->text().isEmpty()) << w->edCdClient->text().toStdString();
        EXPECT_NE(w->lClient->text(), QStringLiteral("????"));
        EXPECT_TRUE(picker);
        w->btnCancelClick();
    }
}

TEST_F(InvoiceSettings, SettingsChangedOnAnotherWorkstationHoldWhenTheInvoiceWindowOpens) {
    ASSERT_EQ(UpdateDossierParams(conn(),
                                  QStringLiteral("DEFAULT_MP=1, TMB_FORMULE='TTC*1/100', TMB_PLAFOND=2500.75, "
                                                 "NB_DECIMALS=3, TMB_NB_DEC=1, MARGE_MAX=30")),
              1);
    // This session still holds what it read at its login.
    ASSERT_EQ(WC().DefaultPaymentMode, 0);
    ASSERT_TRUE(WC().StampFormula.isEmpty());
    auto w = openWindow();
    const WorkingContext& wc = WC();
    EXPECT_EQ(wc.DefaultPaymentMode, 1);
    EXPECT_EQ(wc.StampFormula, QStringLiteral("TTC*1/100"));
    EXPECT_EQ(wc.StampCeiling, Money(2500)); // whole dinars
    EXPECT_EQ(wc.AmountDecimals, 3);
    EXPECT_EQ(wc.StampDecimals, 1);
    EXPECT_EQ(wc.MaxMargin, Money(30));
    // A new invoice takes the payment mode the dossier now holds.
    bool picker = false;
    newInvoice(*w, &picker);
    EXPECT_EQ(w->cmbMP->currentIndex(), 1);
    w->btnCancelClick();

    // A cash invoice shown then carries the stamp the other workstation's carry:
    // 2 x 100.00 at 19 % = 238.00, 1 % cut to one decimal.
    addInvoice(1001, QStringLiteral("000001"), today());
    addLine(QStringLiteral("FDET"), 1001, 1, "2", "100");
    auto shown = OpenEditor<TFrmFact>(1001);
    shown->ComputeTotals();
    EXPECT_EQ(DocStampDuty, Money::fromString(QStringLiteral("2.3")));
}
