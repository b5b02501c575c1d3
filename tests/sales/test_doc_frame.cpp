// The document frame with a second kind configured by data alone: the
// delivery-note tables, 5-digit numbers, its own words, net line amounts, no stamp
// duty and no payment row. Nothing of the invoice shows through.
#include <QTest>
#include "sales/DocumentEditor.h"
#include "test_doc_fixture.h"
#include "documents/UFindFact.h"

using namespace salestest;

namespace {

// The editor is built here from DeliveryNoteConfig(), which OpenEditor cannot do because it
// default-constructs its editor. SetUp has already stored the session's settings, so open() does
// not store them again.
class DocFrame : public SalesTest {
protected:
    // With -1 the editor shows the note with the greatest number.
    std::unique_ptr<DocumentEditor> open(qint64 id = -1) {
        auto w = std::make_unique<DocumentEditor>(DeliveryNoteConfig());
        w->IdFact = id;
        w->show();
        return w;
    }
    // One line is enough to tell net from gross: 9.99 less 15 % is 8.4915, cut to 8.49 before the
    // quantity applies, so the pre-tax amount is 84.90 and not 84.92.
    void note(qint64 id, const QString& no) {
        addHeader(QStringLiteral("FENT_L"), id, no, today());
        addLine(QStringLiteral("FDET_L"), id, 1, "10", "9.99", "19", "15");
    }
};

} // namespace

TEST_F(DocFrame, ASecondKindSavesInItsOwnTablesWithItsOwnWidthAndWords) {
    note(1001, QStringLiteral("00007"));
    // Same ID_FACT as the note but number 99: an editor reading FENT would propose a number after
    // 99 below, not 00008.
    addInvoice(1001, QStringLiteral("000099"), today()); // the invoices are another sequence
    auto w = open();
    EXPECT_EQ(w->IdFact, 1001);
    // 10 x 9.99 less 15 %: 10 x 8.49 = 84.90 as the grid shows it, + VAT 16.13
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("101.03"));
    EXPECT_FALSE(w->lblRem->isVisibleTo(w.get()));
    EXPECT_FALSE(w->lblTimbre->isVisibleTo(w.get()));
    // With no default client the new note has no party, and cancelling the picker leaves the code
    // empty, which the first refused save needs.
    WC().DefaultClientId = -1;
    ModalScript modal; // the party picker opens at once and is cancelled
    w->btnNewClick();
    EXPECT_EQ(modal.shown.size(), 1u);
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("00008"));
    {
        // No answer is scripted because each refusal must come before the save question; the exact
        // list of one text proves that for the missing client.
        MsgBoxScript box;
        EXPECT_FALSE(w->btnSaveClick());
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le code client est manquant !")});
        w->edCdClient->setText(QStringLiteral("1"));
        // The client is filled in first, since the missing client is reported before the number is
        // looked at.
        typeInto(w.get(), QStringLiteral("edNoFact"), QString());
        EXPECT_FALSE(w->btnSaveClick());
        EXPECT_EQ(box.texts().last(), QStringLiteral("le N° du BL est manquant !"));
        // 7 must collide with the stored 00007, so the duplicate check cannot compare the raw text
        // typed.
        typeInto(w.get(), QStringLiteral("edNoFact"), QStringLiteral("7"));
        EXPECT_FALSE(w->btnSaveClick());
        EXPECT_EQ(box.texts().last(), QStringLiteral("Ce N° du BL est déjà attribué !"));
    }
    typeInto(w.get(), QStringLiteral("edNoFact"), QStringLiteral("12"));
    MsgBoxScript box({mrYes});
    EXPECT_TRUE(w->btnSaveClick());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer le B.L ?")});
    // The kind keeps the number typed, padded to its width.
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT FROM FENT_L WHERE ID_FACT=%1").arg(w->IdFact)),
              QStringLiteral("00012"));
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("00012"));
    // Still only the invoice added at the start: the save put nothing in FENT.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT")), 1);
}

TEST_F(DocFrame, TotalsAfterAChangeGoToTheHeaderAndNoPaymentRowIsWritten) {
    note(1001, QStringLiteral("00001"));
    auto w = open(1001);
    EXPECT_TRUE(w->WriteTotalsAndPaymentRow());
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT || '|' || MTTVA FROM FENT_L")), QStringLiteral("84.90|16.13"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FVCR")), 0);
    EXPECT_EQ(DocAmountHT, Money::fromString(QStringLiteral("84.90")));
}

TEST_F(DocFrame, FindTakesTheNumberAsTypedAndDeleteAsksWithTheKindsWords) {
    note(1001, QStringLiteral("00005"));
    note(1002, QStringLiteral("00006"));
    auto w = open(1002);
    // Builds a handler for one search dialog: it types the number and accepts. The cast holds only
    // while the Find button opens a TfrmFindFact.
    auto find = [](const char* typed) {
        return [typed](QDialog* d) {
            static_cast<TfrmFindFact*>(d)->edNoFact->setText(QLatin1String(typed));
            return int(QDialog::Accepted);
        };
    };
    // One handler per click, in order. Unlike the save, the search does not pad: 5 misses the
    // stored 00005.
    ModalScript modal({find("5"), find("00005")});
    {
        MsgBoxScript box;
        w->btnFindClick();
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("N° de B.L introuvable !")});
        // A failed search leaves the shown note in place.
        EXPECT_EQ(w->IdFact, 1002);
        w->btnFindClick();
        EXPECT_EQ(w->IdFact, 1001);
    }
    MsgBoxScript box({mrYes, mrYes});
    w->btnDelFactClick();
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer ce BL ?"),
                           QStringLiteral("Confirmer la suppression définitive de ce BL ?")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_L WHERE ID_FACT=1001")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_L")), 1);
    // After the deletion the editor shows no note, although 1002 remains.
    EXPECT_FALSE(w->hasDocument());
    // Next from no document shows the smallest number.
    w->btnNextClick();
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("00006"));
}

TEST_F(DocFrame, TheKindsRightsObjectGatesItsWrites) {
    note(1001, QStringLiteral("00001"));
    // Level 1 leaves the object readable but not writable; F7 must still start a new note, state
    // I.
    denyWrite(QStringLiteral("mnFact")); // the invoice's right is not this kind's
    {
        auto w = open(1001);
        ModalScript modal;
        QTest::keyClick(w.get(), Qt::Key_F7);
        EXPECT_EQ(w->EditState, QStringLiteral("I"));
    }
    denyWrite(QStringLiteral("mnListBL"));
    auto w = open(1001);
    MsgBoxScript box;
    QTest::keyClick(w.get(), Qt::Key_F7);
    clickButton(w.get(), QStringLiteral("btnEdit"));
    // One refusal for F7 and one for the button, and the state stays B.
    EXPECT_EQ(box.texts(), (QStringList{kDenied, kDenied}));
    EXPECT_EQ(w->EditState, QStringLiteral("B"));
}
