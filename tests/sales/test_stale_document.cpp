// Two workstations on one invoice: the test's own attachment plays the other
// workstation (it deletes, changes, adds lines, deletes the customer), the
// editor on the data module plays the user whose screen has become old. A
// save, a line step or a deletion from that screen writes nothing, says why
// and offers the invoice as it now stands; the editor's own successive writes
// never stand in each other's way.
#include <QLineEdit>
#include <QPushButton>
#include "documents/DocKinds.h"
#include "documents/DocStamp.h"
#include "documents/LineWriter.h"
#include "sales/UFact.h"
#include "ui/UDBGrid.h"
#include "test_doc_fixture.h"

using namespace salestest;

namespace {

const QString kChanged = QStringLiteral(
    "Un autre poste a modifié ce document depuis son affichage : rien n'a été "
    "enregistré.\rVoulez-vous afficher les informations telles qu'elles sont "
    "enregistrées maintenant ?");
const QString kDeleted =
    QStringLiteral("Un autre poste a supprimé ce document depuis son affichage : rien n'a été enregistré.");

class StaleInvoice : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // Invoice 000001, paid in cash: 2 x 100.00 at 19 %.
        addInvoice(1001, QStringLiteral("000001"), today());
        addLine(QStringLiteral("FDET"), 1001, 1, "2", "100");
    }
    std::unique_ptr<TFrmFact> open() { return OpenEditor<TFrmFact>(1001); }
    QString header() {
        return text(
            QStringLiteral("SELECT MTHT || '|' || MTTVA || '|' || REMISE || '|' || TRIM(COALESCE(NB, '')) "
                           "FROM FENT WHERE ID_FACT=1001"));
    }
    qint64 count(const QString& sql) { return scalar(sql); }
    // What the other workstation's editor writes when it adds a line: the
    // line, then the header's totals.
    void otherAddsLine() {
        addLine(QStringLiteral("FDET"), 1001, 2, "1", "50");
        exec(QStringLiteral("UPDATE FENT SET MTHT=250, MTTVA=47.50 WHERE ID_FACT=1001"));
    }
    // Modifier, a note typed, saved (« Enregistrer la facture ? » Oui, then
    // the answers given).
    bool saveWithNote(TFrmFact& w, const QString& note, std::deque<int> answers, QStringList* said) {
        w.btnEditClick();
        typeInto(&w, QStringLiteral("edNB"), note);
        answers.push_front(mrYes);
        MsgBoxScript box(answers);
        const bool saved = w.btnSaveClick();
        if (said) *said = box.texts();
        return saved;
    }
};

} // namespace

TEST_F(StaleInvoice, ADeletedInvoiceIsNeverWrittenBackNorItsPaymentRow) {
    auto w = open();
    ASSERT_EQ(w->lblTotAPayer->text(), QStringLiteral("238.00"));
    // The other workstation deletes the invoice and its payment row.
    exec(QStringLiteral("DELETE FROM FDET WHERE ID_FACT=1001"));
    exec(QStringLiteral("DELETE FROM FENT WHERE ID_FACT=1001"));
    QStringList said;
    EXPECT_FALSE(saveWithNote(*w, QStringLiteral("versement"), {mrOk}, &said));
    EXPECT_EQ(said, (QStringList{QStringLiteral("Enregistrer la facture ?"), kDeleted}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FVCR")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FENT")), 0);
    // The window no longer shows it.
    EXPECT_FALSE(w->hasDocument());
    EXPECT_EQ(w->EditState, QStringLiteral("B"));
}

TEST_F(StaleInvoice, ADeletionFromAnOldScreenLeavesTheOtherWorkstationsInvoiceAndPaymentRow) {
    auto w = open();
    // The other workstation renumbers the invoice: its payment row follows.
    exec(QStringLiteral("UPDATE FENT SET NOFACT='000007' WHERE ID_FACT=1001"));
    exec(QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, MONTANT) VALUES (1, 1, 'F000007', 238)"));
    MsgBoxScript box({mrYes, mrYes, mrNo});
    w->btnDelFactClick();
    EXPECT_EQ(box.texts().value(2), kChanged);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FENT")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FDET")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FVCR WHERE ID='F000007'")), 1);
}

TEST_F(StaleInvoice, ASaveFromAScreenWithFewerLinesIsRefusedAndOffersTheInvoiceAsStored) {
    auto w = open();
    otherAddsLine();
    QStringList said;
    EXPECT_FALSE(saveWithNote(*w, QString(), {mrYes}, &said));
    EXPECT_EQ(said.value(1), kChanged);
    EXPECT_EQ(header(), QStringLiteral("250.00|47.50|0.00|"));
    // Shown again as stored, in browse state: both lines, their total.
    EXPECT_EQ(w->EditState, QStringLiteral("B"));
    EXPECT_EQ(w->LineCount, 2);
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("297.50"));
    // From there the user's own saves go through, one after the other.
    EXPECT_TRUE(saveWithNote(*w, QStringLiteral("un"), {}, nullptr));
    EXPECT_TRUE(saveWithNote(*w, QStringLiteral("deux"), {}, nullptr));
    EXPECT_EQ(header(), QStringLiteral("250.00|47.50|0.00|deux"));
    EXPECT_EQ(text(QStringLiteral("SELECT MONTANT || '' FROM FVCR WHERE ID='F000001'")), QStringLiteral("297.50"));
}

TEST_F(StaleInvoice, TheHeaderTakesItsTotalsFromTheLinesAsStored) {
    auto w = open();
    // A line written by a road that leaves the header alone.
    addLine(QStringLiteral("FDET"), 1001, 2, "1", "50");
    EXPECT_TRUE(saveWithNote(*w, QStringLiteral("note"), {}, nullptr));
    EXPECT_EQ(header(), QStringLiteral("250.00|47.50|0.00|note"));
    EXPECT_EQ(text(QStringLiteral("SELECT MONTANT || '' FROM FVCR WHERE ID='F000001'")), QStringLiteral("297.50"));
}

TEST_F(StaleInvoice, AnotherWorkstationsDiscountAndNoteAreNotWrittenOver) {
    auto w = open();
    exec(QStringLiteral("UPDATE FENT SET MTHT=200, MTTVA=38, REMISE=10, NB='note du poste 1' WHERE ID_FACT=1001"));
    QStringList said;
    EXPECT_FALSE(saveWithNote(*w, QStringLiteral("note du poste 2"), {mrNo}, &said));
    EXPECT_EQ(said.value(1), kChanged);
    EXPECT_EQ(header(), QStringLiteral("200.00|38.00|10.00|note du poste 1"));
    // Kept as typed, still to be saved; a second try is refused as well.
    EXPECT_EQ(w->EditState, QStringLiteral("E"));
    {
        MsgBoxScript box({mrYes, mrYes});
        EXPECT_FALSE(w->btnSaveClick());
    }
    EXPECT_EQ(w->edNB->text(), QStringLiteral("note du poste 1"));
    EXPECT_EQ(header(), QStringLiteral("200.00|38.00|10.00|note du poste 1"));
}

TEST_F(StaleInvoice, ALineStepFromAnOldScreenWritesNoLine) {
    auto w = open();
    // The user's own line steps follow each other.
    w->Grid->setCurrentRowIndex(0);
    {
        MsgBoxScript box({mrYes});
        w->btnDelLineClick();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FDET")), 0);
    addLine(QStringLiteral("FDET"), 1001, 1, "2", "100");
    // ... until the other workstation changes the header.
    exec(QStringLiteral("UPDATE FENT SET REMISE=10 WHERE ID_FACT=1001"));
    w->ReloadLines();
    w->Grid->setCurrentRowIndex(0);
    {
        MsgBoxScript box({mrYes, mrNo});
        w->btnDelLineClick();
        EXPECT_EQ(box.texts().value(1), kChanged);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FDET")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT REMISE || '' FROM FENT")), QStringLiteral("10.00"));
}

TEST_F(StaleInvoice, ACustomerDeletedMeanwhileIsNeverNamed) {
    auto w = open();
    // A new invoice typed for customer 3, whom the other workstation deletes.
    w->btnNewClick();
    w->edCdClient->setText(QStringLiteral("3")); // as the customer picker leaves it
    exec(QStringLiteral("DELETE FROM FCL WHERE ID_CLIENT=3"));
    {
        MsgBoxScript box({mrYes, mrOk});
        EXPECT_FALSE(w->btnSaveClick());
        EXPECT_EQ(box.texts().value(1), doc::PartyGoneMessage(false, 3));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FENT")), 1);
    // The same for a saved invoice given that customer.
    w->btnCancelClick();
    w->OpenDocument(1001);
    w->btnEditClick();
    w->edCdClient->setText(QStringLiteral("3")); // as the customer picker leaves it
    {
        MsgBoxScript box({mrYes, mrOk});
        EXPECT_FALSE(w->btnSaveClick());
        EXPECT_EQ(box.texts().value(1), doc::PartyGoneMessage(false, 3));
    }
    EXPECT_EQ(text(QStringLiteral("SELECT ID_CLIENT || '' FROM FENT")), QStringLiteral("1"));
}

TEST_F(StaleInvoice, ALineNeverNamesAnArticleDeletedMeanwhile) {
    exec(QStringLiteral("DELETE FROM FART WHERE ID_ART=%1").arg(article));
    doc::LineWrite lw;
    lw.table = QStringLiteral("FDET");
    lw.kind = doc::KindSale;
    lw.isNew = true;
    lw.idFact = 1001;
    lw.idArt = article;
    lw.ctl = doc::ctlArticle;
    lw.qte = Money(1);
    lw.pUnit = Money(10);
    try {
        doc::WriteLine(lw);
        ADD_FAILURE() << "the line was written";
    } catch (const fb::Error& e) {
        EXPECT_EQ(e.message(), doc::ArticleGoneMessage(article));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FDET")), 1);
}
