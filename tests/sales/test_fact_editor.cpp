// The sales invoice editor driven as a user drives it: opening, new and save
// with each refusal and question in its order, modify, cancel, delete,
// navigation, find, the customer choice, closing, the rights from buttons and
// keys, and the header with its payment row written as one step.
#include "ui/DateField.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include "masterdata/UListClient.h"
#include "platform/Format.h"
#include "core/MenuRegistry.h"
#include "sales/Register.h"
#include "sales/UFact.h"
#include "ui/UDBGrid.h"
#include "test_doc_fixture.h"
#include "test_line_dialogs.h"
#include "documents/UFindFact.h"

using namespace salestest;

namespace {

// Drives the invoice window through its own fields, buttons and keys, then compares what it shows
// with the rows left in the tables. The path is the same throughout: seed FENT, FDET and FVCR,
// open a TFrmFact, act, then read the window and the database. Message boxes and modal dialogs are
// answered from scripts (MsgBoxScript, ModalScript), which must be in place before the action that
// raises them, and which keep the texts for checking. Header totals and the payment row are
// derived from the stored lines, so many expectations rest on one line of 1000.00 at 19 %, that is
// 1190.00 to pay.
class FactEditor : public SalesTest {
protected:
    // Without an id the window picks its own document, the one with the greatest number. avoir is
    // 1 for the sales invoice editor and -1 for the credit note editor.
    std::unique_ptr<TFrmFact> open(qint64 id = -1, int avoir = 1) { return OpenEditor<TFrmFact>(id, avoir); }
    // An invoice of one line 1000.00 at 19 %.
    void invoiceWithLine(qint64 id, const QString& no, int mp = 0) {
        // 1000.00 plus 190.00 of tax gives the 1190.00 expected further down. No payment row is
        // seeded here: a case that needs one inserts it in FVCR itself, under the id "F" plus the
        // number.
        addInvoice(id, no, today(), 1, mp);
        addLine(QStringLiteral("FDET"), id, 1, "1", "1000", "19");
    }
    // Counts the whole table without a filter, so a case that seeds two invoices must count both.
    qint64 count(const QString& table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
    // In SQL a null in one operand makes the whole concatenation null, so rows to be read here are
    // seeded with amount, label and cheque flag. The search is by ID alone, without the customer;
    // where two customers hold the same ID, another query is needed.
    QString row(const QString& id) {
        return text(QStringLiteral("SELECT MONTANT || '|' || LIBELLE || '|' || CHQ FROM FVCR WHERE ID='%1'").arg(id));
    }
    void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w, Qt::Key(k), mods); }
};

} // namespace

TEST_F(FactEditor, OpensOnTheGreatestNumberWhateverItsSignOrOnNothing) {
    {
        // With no document stored, New is the one button of the four that has something to work
        // on.
        auto w = open();
        EXPECT_FALSE(w->hasDocument());
        EXPECT_EQ(w->EditState, QStringLiteral("B"));
        EXPECT_TRUE(w->btnNew->isEnabled());
        EXPECT_FALSE(w->btnEdit->isEnabled());
        EXPECT_FALSE(w->btnDelFact->isEnabled());
        EXPECT_FALSE(w->btnSave->isEnabled());
    }
    invoiceWithLine(1001, QStringLiteral("000001"));
    // The greater number goes to a credit note (sign -1) of customer 3, so that a choice made by
    // sign would open 000001 instead.
    addInvoice(1002, QStringLiteral("000002"), today(), 3, 1, -1);
    auto w = open();
    EXPECT_EQ(w->IdFact, 1002);
    EXPECT_TRUE(w->chkAvoir->isVisible() && w->chkAvoir->isChecked());
    EXPECT_EQ(w->lClient->text(), QStringLiteral("CLIENT TROIS - ORAN"));
    // Going from the credit note back to an invoice must also hide the box again, not just load
    // the other number.
    w->btnPriorClick();
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("000001"));
    EXPECT_FALSE(w->chkAvoir->isVisible());
    // The totals are recomputed from the lines, whatever the header holds.
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("1 190.00"));
    // The count belongs to the document now shown: the credit note visited before it was seeded
    // without lines.
    EXPECT_EQ(w->LineCount, 1);
}

TEST_F(FactEditor, ACustomerWithoutAddressShowsHisNameAlone) {
    // No address, an empty one, blanks: the name and nothing after it.
    const QVariant addresses[] = {QVariant(), QStringLiteral(""), QStringLiteral("   ")};
    qint64 id = 1001;
    for (const QVariant& address : addresses) {
        // The customer takes the same id as his invoice, so the expected name can be worked out
        // from the id in the loop below.
        rows::Client(conn(), id, QStringLiteral("CLIENT %1").arg(id), {{QStringLiteral("ADR"), address}});
        // Pads the id to six digits, 1001 becoming 001001, so the numbers rise with the ids and
        // Next visits the invoices in the order of the addresses.
        addInvoice(id, QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0')), today(), int(id));
        ++id;
    }
    auto w = open(1001);
    for (qint64 shown = 1001; shown < id; ++shown) {
        SCOPED_TRACE(shown);
        // Stops at once if Next landed elsewhere; otherwise a navigation error would read as a
        // wrong customer label.
        ASSERT_EQ(w->IdFact, shown);
        EXPECT_EQ(w->lClient->text(), QStringLiteral("CLIENT %1").arg(shown));
        w->btnNextClick();
    }
}

TEST_F(FactEditor, NewDocumentIsSavedUnderItsNumberWithZeroTotals) {
    // Starting from 000005 tells the greatest number plus one (000006) from a mere count of
    // documents plus one (000002).
    addInvoice(1001, QStringLiteral("000005"), today());
    auto w = open();
    w->btnNewClick();
    EXPECT_EQ(w->EditState, QStringLiteral("I"));
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("000006"));
    EXPECT_EQ(w->edDFact->text(), FormatDate(today()));
    EXPECT_EQ(w->edCdClient->text(), QStringLiteral("1")); // the default customer
    EXPECT_EQ(w->cmbMP->currentIndex(), 0);
    // Another workstation stores the proposed number meanwhile: the save
    // takes the next free one without a word.
    addInvoice(1002, QStringLiteral("000006"), today());
    typeInto(w.get(), QStringLiteral("edNB"), QStringLiteral("livrer le matin"));
    // One answer for one question: the move from 000006 to 000007 must not raise a box of its own,
    // which the exact list of texts below confirms.
    MsgBoxScript box({mrYes});
    EXPECT_TRUE(w->btnSaveClick());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer la facture ?")});
    EXPECT_EQ(w->EditState, QStringLiteral("B"));
    // Modified tells whoever opened the window that stored data changed; a delete sets it as well.
    EXPECT_TRUE(w->Modified);
    // The COALESCE is needed because NOFACT1 is null under this number format, and a null would
    // blank the whole concatenated text.
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT || '|' || AVOIR || '|' || TRIM(USERID) || '|' || MTHT || '|' || MP "
                                  "|| '|' || NB || '|' || COALESCE(NOFACT1, 'null') FROM FENT WHERE ID_FACT=%1")
                       .arg(w->IdFact)),
              QStringLiteral("000007|1|MANAGER|0.00|0|livrer le matin|null"));
    EXPECT_EQ(count(QStringLiteral("FVCR")), 0); // a total of 0 has no payment row
    EXPECT_TRUE(w->btnEdit->isEnabled());
    // A number typed for a new invoice is kept, padded.
    w->btnNewClick();
    // 3 is stored as 000003. It lies below the numbers already taken, but those documents carry
    // the same date, so the question about number and date has no ground here.
    typeInto(w.get(), QStringLiteral("edNoFact"), QStringLiteral("3"));
    box.push(mrYes);
    EXPECT_TRUE(w->btnSaveClick());
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT FROM FENT WHERE ID_FACT=%1").arg(w->IdFact)),
              QStringLiteral("000003"));
}

TEST_F(FactEditor, NewCreditNoteTakesItsSignAndTheDailyNumber) {
    // Set before the window opens, because the format decides which of the two number fields is
    // shown.
    WC().DocNumberFormat = 1;
    auto w = open(-1, -1);
    EXPECT_TRUE(w->edNoFact1->isVisibleTo(w.get()));
    EXPECT_FALSE(w->edNoFact->isVisibleTo(w.get()));
    w->btnNewClick();
    EXPECT_TRUE(w->chkAvoir->isChecked());
    // The daily number is month, day and a three-digit counter: the first document of 5 March
    // would read 0305001.
    EXPECT_EQ(w->edNoFact1->text(), today().toString(QStringLiteral("MMdd")) + QStringLiteral("001"));
    MsgBoxScript box({mrYes});
    EXPECT_TRUE(w->btnSaveClick());
    // Both numbers are stored. The hidden running number still gets its 000001 although the user
    // sees the daily one.
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT || '|' || NOFACT1 || '|' || AVOIR FROM FENT")),
              QStringLiteral("000001|") + today().toString(QStringLiteral("MMdd")) + QStringLiteral("001|-1"));
    // The prefix is 18 characters long with its last blank; what follows it in the title is left
    // unchecked.
    EXPECT_EQ(w->windowTitle().left(18), QStringLiteral("Facture d'Avoir - "));
}

TEST_F(FactEditor, SaveChecksComeInTheirOrderAndWriteNothing) {
    // One refusal per case: type spoils a new document that is otherwise ready to save, answers
    // feeds the boxes, and messages is the complete list expected, so a question too many or too
    // early fails the case.
    struct Case {
        const char* name;
        std::function<void(TFrmFact&)> type;
        std::deque<int> answers;
        QStringList messages;
    };
    // The impossible date lies in the current year, so the day is its sole defect and the message
    // cannot come from the year check.
    const QString year = QString::number(today().year());
    const std::vector<Case> cases = {
        {"number missing", [](TFrmFact& w) { w.edNoFact->clear(); }, {}, {"le N° de facture est manquant !"}},
        {"impossible date",
         [&](TFrmFact& w) { w.edDFact->setText(QStringLiteral("31/02/") + year); },
         {},
         {ImpossibleDateMessage(QStringLiteral("31/02/") + year)}},
        {"another year",
         [&](TFrmFact& w) { w.edDFact->setText(FormatDate(today().addYears(-1))); },
         {},
         {"La date facture ne correspond pas à l'exercice en cours !"}},
        {"another month, not confirmed",
         [&](TFrmFact& w) { w.edDFact->setText(FormatDate(otherMonth())); },
         {mrNo},
         {"La date facture ne correspond pas au mois en cours !\rVoulez-vous continuer ?"}},
        {"customer missing", [](TFrmFact& w) { w.edCdClient->clear(); }, {}, {"Le code client est manquant !"}},
        {"due date of a term payment",
         [](TFrmFact& w) {
             // Mode 2 is the one that opens the due date field, so the mode is chosen before the
             // date is typed.
             w.cmbMP->setCurrentIndex(2);
             w.edDateEch->setText(QStringLiteral("45/13/2020"));
         },
         {},
         {ImpossibleDateMessage(QStringLiteral("45/13/2020"))}},
        {"the question answered No", [](TFrmFact&) {}, {mrNo}, {"Enregistrer la facture ?"}},
    };
    for (const Case& c : cases) {
        // A fresh window for each case keeps typed values from leaking into the next. The table
        // stays empty between cases because a refused save writes nothing.
        auto w = open();
        w->btnNewClick();
        c.type(*w);
        // Set up after New and the typing, so the texts compared are those of the save.
        MsgBoxScript box(c.answers);
        EXPECT_FALSE(w->btnSaveClick()) << c.name;
        EXPECT_EQ(box.texts(), c.messages) << c.name;
        // The window stays in insertion, so the user can correct the field and save again.
        EXPECT_EQ(w->EditState, QStringLiteral("I")) << c.name;
        EXPECT_EQ(count(QStringLiteral("FENT")), 0) << c.name;
    }
}

TEST_F(FactEditor, ASmallerNumberWithALaterDateAsksBeforeSaving) {
    // Keeps both dates in the current month. On the 10th they are the 11th and the 10th; on the
    // 31st, where tomorrow would fall in the next month, they are the 31st and the 30th.
    const QDate later = today().day() < 28 ? today().addDays(1) : today();
    const QDate earlier = later.addDays(-1);
    addInvoice(1001, QStringLiteral("000001"), later);
    auto w = open();
    // New proposes 000002. Dated before the existing 000001, it breaks the rule that dates rise
    // with numbers.
    w->btnNewClick();
    w->edDFact->setText(FormatDate(earlier));
    const bool otherMonthToo = earlier.month() != today().month();
    std::deque<int> no, yes;
    if (otherMonthToo) no.push_back(mrYes), yes.push_back(mrYes);
    no.push_back(mrNo);
    // Two yes answers: one for the clash of number and date, one for the usual question before
    // saving. The refusing script needs just the first, since a No ends the save there.
    yes.push_back(mrYes);
    yes.push_back(mrYes);
    {
        MsgBoxScript box(no);
        EXPECT_FALSE(w->btnSaveClick());
        EXPECT_EQ(box.texts().last(),
                  QStringLiteral("Incompatibilité entre le No de Facture et sa Date !\r\r"
                                 "Facture actuelle No : 000002, Datée du : ") +
                      FormatDate(earlier) +
                      QStringLiteral("\rFacture existante No : 000001,  "
                                     "Datée du : ") +
                      FormatDate(later) + QStringLiteral("\rContinuer ?"));
    }
    MsgBoxScript box(yes);
    // The same window is saved again without retyping: the refusal above left the number and date
    // as they were.
    EXPECT_TRUE(w->btnSaveClick());
    EXPECT_EQ(count(QStringLiteral("FENT")), 2);
}

TEST_F(FactEditor, ModifyingTheNumberMovesThePaymentRowAndStoresFreshTotals) {
    invoiceWithLine(1001, QStringLiteral("000001"));
    // The row ties to its invoice by text, "F" plus the number. That is why a change of number has
    // to move it.
    exec(
        QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, MONTANT, LIBELLE, CHQ) VALUES (500, 1, 'F000001', "
                       "1190, 'Pmt', 0)"));
    exec(QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR) VALUES (1002, '000002', "
                        "'%1', 1, 0, 1)")
             .arg(d(today())));
    auto w = open(1001);
    w->btnEditClick();
    EXPECT_EQ(w->EditState, QStringLiteral("E"));
    {
        // A number another document carries is refused.
        typeInto(w.get(), QStringLiteral("edNoFact"), QStringLiteral("2"));
        // The script holds no answers, as a number already taken brings a plain message and not a
        // question. The typed 2 is padded to 000002 before it is compared.
        MsgBoxScript box;
        EXPECT_FALSE(w->btnSaveClick());
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Ce N° de facture est déjà attribué !")});
    }
    typeInto(w.get(), QStringLiteral("edNoFact"), QStringLiteral("9"));
    // Mode 1 is paid through a bank, so the bank and cheque fields must open before they can be
    // typed into.
    w->cmbMP->setCurrentIndex(1);
    EXPECT_TRUE(w->edBnq->isEnabled());
    typeInto(w.get(), QStringLiteral("edBnq"), QStringLiteral("BDL"));
    typeInto(w.get(), QStringLiteral("edChq"), QStringLiteral("12"));
    MsgBoxScript box({mrYes});
    EXPECT_TRUE(w->btnSaveClick());
    EXPECT_EQ(w->EditState, QStringLiteral("B"));
    // LoadedNoFact has to move on with the save: it names the number under which the document is
    // now stored, no longer 000001.
    EXPECT_EQ(w->LoadedNoFact, QStringLiteral("000009"));
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT || '|' || MP || '|' || MTHT || '|' || MTTVA FROM FENT WHERE "
                                  "ID_FACT=1001")),
              QStringLiteral("000009|1|1000.00|190.00"));
    // The old row must be gone, not merely copied, or the customer would be credited twice for one
    // invoice.
    EXPECT_EQ(row(QStringLiteral("F000001")), QStringLiteral("<none>"));
    // The label is rebuilt from the typed bank and cheque number, and the flag turns to 1 for a
    // cheque. The amount is the fresh total of 1190.00.
    EXPECT_EQ(row(QStringLiteral("F000009")), QStringLiteral("1190.00|Chq. BDL N° 12|1"));
}

TEST_F(FactEditor, APaymentRowIsItsDocumentsNumberAndCustomer) {
    // Customer 3 holds a row under the number of customer 1's invoice, as a
    // year brought from elsewhere may leave it: no save, change of customer
    // or deletion of the invoice touches it.
    rows::Client(conn(), 4, QStringLiteral("CLIENT QUATRE"));
    invoiceWithLine(1001, QStringLiteral("000004"));
    exec(
        QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, MONTANT, LIBELLE, CHQ) VALUES (500, 3, 'F000004', "
                       "500, 'Autre', 0)"));
    // The customer's own row with a stale amount of 7: writing the payment must replace this one
    // and leave the 500.00 of customer 3, though both carry the same ID.
    exec(
        QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, MONTANT, LIBELLE, CHQ) VALUES (501, 1, 'F000004', "
                       "7, 'ancien', 0)"));
    // Gives one text such as 1:1190.00|3:500.00. The ordered inner query fixes the sequence, since
    // LIST itself sorts nothing.
    const QString rowsOf = QStringLiteral(
        "SELECT LIST(ID_CLIENT || ':' || MONTANT, '|') FROM (SELECT * FROM FVCR WHERE ID='F000004' "
        "ORDER BY ID_CLIENT, MONTANT)");
    auto w = open(1001);
    // Totals first, then the write, called directly while browsing: no edit state is needed and no
    // question is asked.
    w->ComputeTotals();
    EXPECT_TRUE(w->WriteTotalsAndPaymentRow());
    EXPECT_EQ(text(rowsOf), QStringLiteral("1:1190.00|3:500.00"));
    w->btnEditClick();
    {
        // More answers may be scripted than questions come. The outcome is judged by the rows and
        // not by the texts.
        MsgBoxScript box({mrYes, mrYes, mrYes});
        EXPECT_TRUE(w->btnSaveClick());
    }
    EXPECT_EQ(text(rowsOf), QStringLiteral("1:1190.00|3:500.00"));
    // Another customer: the row leaves the first one for the new one.
    w->btnEditClick();
    // The number stays the same here, so the row can be found again only by the customer the
    // invoice had before the change.
    w->edCdClient->setText(QStringLiteral("4"));
    {
        MsgBoxScript box({mrYes, mrYes, mrYes});
        EXPECT_TRUE(w->btnSaveClick());
    }
    EXPECT_EQ(text(rowsOf), QStringLiteral("3:500.00|4:1190.00"));
    // Deletion asks twice. Afterwards the row of customer 3 is still there, although its ID is
    // that of the deleted invoice.
    MsgBoxScript box({mrYes, mrYes});
    w->btnDelFactClick();
    EXPECT_EQ(text(rowsOf), QStringLiteral("3:500.00"));
}

TEST_F(FactEditor, PaymentRowAfterAChangeOfLinesFollowsTheMode) {
    // Stamp duty of one hundredth of the total with tax: 1190.00 gives 11.90. It is due in cash
    // mode (0) alone, as the stamp column of the table shows.
    WC().StampFormula = QStringLiteral("TTC*1/100");
    struct Case {
        int mp;
        // The amount paid on account, kept as text because it goes straight into an SQL statement.
        const char* verse;
        bool lines;
        // The word cash stands for a label that contains today's date, which a constant table
        // cannot hold; it is replaced in the loop.
        const char* expected; // FVCR row of F000001, "<none>" when there is none
        const char* stamp;
    };
    const QString cash = QStringLiteral("Pmt Fact. N° 000001 du ") + FormatDate(today());
    // Cash and cheque settle the whole total. A term payment (mode 2) has a row just for what was
    // paid on account: none for 0, 500.00 for 500. The two blanks in the cheque label come from
    // the empty bank name.
    const Case cases[] = {
        {0, "0", true, "cash", "11.90"},   {1, "0", true, "1190.00|Chq.  N° |1", "0.00"},
        {2, "0", true, "<none>", "0.00"},  {2, "500", true, "500.00|Vers. Espèces|0", "0.00"},
        {0, "0", false, "<none>", "0.00"}, // a total of 0: no row
    };
    for (const Case& c : cases) {
        // The turns share the id 1001 and the number 000001, so the three tables are emptied
        // before each.
        exec(QStringLiteral("DELETE FROM FDET"));
        exec(QStringLiteral("DELETE FROM FENT"));
        exec(QStringLiteral("DELETE FROM FVCR"));
        addInvoice(1001, QStringLiteral("000001"), today(), 1, c.mp);
        // No WHERE is needed: the header just added is the single one in the table.
        exec(QStringLiteral("UPDATE FENT SET MT_VERSE=%1").arg(QLatin1String(c.verse)));
        // An older row of the document is replaced.
        exec(
            QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, MONTANT, LIBELLE, CHQ) VALUES (500, 1, "
                           "'F000001', 7, 'ancien', 0)"));
        if (c.lines) addLine(QStringLiteral("FDET"), 1001, 1, "1", "1000", "19");
        auto w = open(1001);
        w->ComputeTotals();
        EXPECT_TRUE(w->WriteTotalsAndPaymentRow());
        // The cash row includes the duty: 1190.00 plus 11.90 makes 1201.90. The other expected
        // texts are read as UTF-8 because the degree sign takes two bytes there.
        const QString expected = QLatin1String(c.expected) == QLatin1String("cash")
            ? QStringLiteral("1201.90|") + cash + QStringLiteral("|0")
            : QString::fromUtf8(c.expected);
        EXPECT_EQ(row(QStringLiteral("F000001")), expected) << c.mp << " " << c.verse;
        // Appending an empty text turns the number into a string with its two decimals, so 0 reads
        // as 0.00.
        EXPECT_EQ(text(QStringLiteral("SELECT MTTMB || '' FROM FENT")), QLatin1String(c.stamp)) << c.mp;
        EXPECT_EQ(count(QStringLiteral("FVCR")), expected == QLatin1String("<none>") ? 0 : 1);
        // DocStampDuty is not a member of the window and outlives it, so each turn must overwrite
        // it: after the 11.90 of the cash case, the cheque case has to bring it back to 0.00.
        EXPECT_EQ(DocStampDuty, Money::fromString(QLatin1String(c.stamp))); // published for its readers
    }
}

TEST_F(FactEditor, HeaderAndPaymentRowAreOneStepAndAFailureKeepsTheTypedValues) {
    invoiceWithLine(1001, QStringLiteral("000001"));
    exec(
        QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, MONTANT, LIBELLE, CHQ) VALUES (500, 1, 'F000001', "
                       "1190, 'Pmt', 0)"));
    // Makes the engine refuse the payment row while the header itself remains acceptable. A header
    // written separately would then stay changed, which the mode read back below would reveal.
    exec(
        QStringLiteral("ALTER TABLE FVCR ADD CONSTRAINT CHK_TEST_BOOM CHECK (LIBELLE IS NULL OR LIBELLE NOT "
                       "CONTAINING 'BOOM')"));
    exec(QStringLiteral("ALTER TABLE FENT ADD CONSTRAINT CHK_TEST_NB CHECK (NB IS NULL OR NB NOT CONTAINING 'BOOM')"));
    auto w = open(1001);
    w->btnEditClick();
    w->cmbMP->setCurrentIndex(1);
    // The bank name enters the label of the payment row, and so runs into the constraint on FVCR.
    typeInto(w.get(), QStringLiteral("edBnq"), QStringLiteral("BOOM"));
    {
        MsgBoxScript box({mrYes});
        // RunAction turns the engine's error into a message and returns false, so the failure does
        // not leave the test as an exception.
        EXPECT_FALSE(RunAction([&] { w->btnSaveClick(); }));
        EXPECT_EQ(box.calls.size(), 2u); // the question, then the engine's message
    }
    // Neither the header nor the payment row changed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MP FROM FENT WHERE ID_FACT=1001")), 0);
    EXPECT_EQ(row(QStringLiteral("F000001")), QStringLiteral("1190.00|Pmt|0"));
    // Still editing, with the bank as typed: the failed step undoes the database, not the user's
    // input.
    EXPECT_EQ(w->EditState, QStringLiteral("E"));
    EXPECT_EQ(w->edBnq->text(), QStringLiteral("BOOM"));
    typeInto(w.get(), QStringLiteral("edBnq"), QStringLiteral("BDL"));
    {
        MsgBoxScript box({mrYes});
        // The same window saves once the bank is corrected, so nothing of the failed attempt
        // lingers. The cheque number was left empty, hence the label ending after its number sign.
        EXPECT_TRUE(w->btnSaveClick());
    }
    EXPECT_EQ(row(QStringLiteral("F000001")), QStringLiteral("1190.00|Chq. BDL N° |1"));

    // A new header that cannot be written leaves the window as typed.
    w->btnNewClick();
    // This time the constraint on the header itself refuses the write, so no invoice row may
    // appear and the window must remain in insertion.
    typeInto(w.get(), QStringLiteral("edNB"), QStringLiteral("BOOM"));
    {
        MsgBoxScript box({mrYes});
        RunAction([&] { w->btnSaveClick(); });
    }
    EXPECT_EQ(w->EditState, QStringLiteral("I"));
    EXPECT_EQ(w->edNB->text(), QStringLiteral("BOOM"));
    EXPECT_EQ(count(QStringLiteral("FENT")), 1);
    typeInto(w.get(), QStringLiteral("edNB"), QStringLiteral("ok"));
    MsgBoxScript box({mrYes});
    EXPECT_TRUE(w->btnSaveClick());
    EXPECT_EQ(count(QStringLiteral("FENT")), 2);
}

TEST_F(FactEditor, EnterInTheHeaderMovesOnAndNeverSaves) {
    auto w = open();
    w->btnNewClick();
    // An empty script used as a witness: a save started by Enter would raise its question and
    // leave a call here.
    MsgBoxScript box;
    w->edDFact->setFocus();
    key(w->edDFact, Qt::Key_Return);
    EXPECT_TRUE(box.calls.empty());
    // The window's focusWidget gives the child last focused inside it, so the check does not
    // depend on the window being active on the desktop.
    EXPECT_NE(w->focusWidget(), w->edDFact);
    EXPECT_EQ(w->EditState, QStringLiteral("I"));
    EXPECT_EQ(count(QStringLiteral("FENT")), 0);
}

TEST_F(FactEditor, CancelDropsWhatWasTyped) {
    invoiceWithLine(1001, QStringLiteral("000001"));
    auto w = open(1001);
    w->btnEditClick();
    typeInto(w.get(), QStringLiteral("edNB"), QStringLiteral("brouillon"));
    // F9 cancels from the keyboard; the note goes back to its stored, empty value.
    key(w.get(), Qt::Key_F9);
    EXPECT_EQ(w->EditState, QStringLiteral("B"));
    EXPECT_TRUE(w->edNB->text().isEmpty());
    w->btnNewClick();
    key(w.get(), Qt::Key_Escape); // Escape cancels first
    EXPECT_TRUE(w->isVisible());
    // Leaving a new document brings back the one that was shown before New.
    EXPECT_EQ(w->IdFact, 1001);
    EXPECT_EQ(w->EditState, QStringLiteral("B"));
}

TEST_F(FactEditor, DeleteAsksTwiceThenRemovesTheDocumentItsRowAndItsQuotaInOneStep) {
    invoiceWithLine(1001, QStringLiteral("000001"));
    invoiceWithLine(1002, QStringLiteral("000002"));
    exec(QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, MONTANT) VALUES (500, 1, 'F000001', 1190)"));
    // The quota starts with 4 in QTE_P. The invoice line carries a quantity of 1, so deleting it
    // must leave 3.
    exec(
        QStringLiteral("INSERT INTO T_QUOTA_CLT (ID_CLIENT, ID_ART, QTE_C, QTE_P) VALUES (1, %1, 10, 4)").arg(article));
    auto w = open(1001);
    // Two ways to refuse: No to the first question, or Yes and then No to the second. Either must
    // leave both invoices in place.
    for (const std::deque<int>& refused : {std::deque<int>{mrNo}, std::deque<int>{mrYes, mrNo}}) {
        MsgBoxScript box(refused);
        w->btnDelFactClick();
        EXPECT_EQ(count(QStringLiteral("FENT")), 2);
    }
    MsgBoxScript box({mrYes, mrYes});
    w->btnDelFactClick();
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette facture ?"),
                           QStringLiteral("Confirmer la suppression définitive de cette facture ?")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT WHERE ID_FACT=1001")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=1001")), 0);
    EXPECT_EQ(count(QStringLiteral("FVCR")), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT QTE_P FROM T_QUOTA_CLT")), QStringLiteral("3"));
    // Invoice 1002 is still stored, yet the window does not move on to it: after a deletion it
    // shows no document.
    EXPECT_FALSE(w->hasDocument());
    EXPECT_TRUE(w->Modified);
}

TEST_F(FactEditor, NavigationByButtonsAndKeys) {
    for (int i = 1; i <= 3; ++i) addInvoice(1000 + i, QStringLiteral("00000%1").arg(i), today());
    addInvoice(1004, QStringLiteral("000004"), today(), 1, 0, -1);
    auto w = open(1002);
    struct Step {
        std::function<void()> act;
        const char* shown;
    };
    // The steps form one walk, each starting where the one before stopped: from 000002 to 000003,
    // 000004 and so on. Changing the order changes the expected numbers.
    const Step steps[] = {
        {[&] { clickButton(w.get(), QStringLiteral("btnNext")); }, "000003"},
        {[&] { key(w.get(), Qt::Key_PageDown); }, "000004"}, // credit notes are visited too
        {[&] { key(w.get(), Qt::Key_PageDown); }, "000004"}, // the last one stays
        {[&] { key(w.get(), Qt::Key_Home); }, "000001"},
        {[&] { clickButton(w.get(), QStringLiteral("btnPrior")); }, "000001"},
        {[&] { key(w.get(), Qt::Key_End); }, "000004"},
        {[&] { key(w.get(), Qt::Key_PageUp); }, "000003"},
        {[&] { // the grid lets the document keys through
             w->Grid->setFocus();
             key(w->Grid, Qt::Key_PageUp);
         },
         "000002"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(w->edNoFact->text(), QLatin1String(s.shown));
    }
}

TEST_F(FactEditor, WithDocumentsByUserNavigationAndFindShowOnlyTheUsersOwn) {
    // ALI owns 000001 and 000003, the manager the other two, so each step of ALI has a foreign
    // document to skip.
    addInvoice(1001, QStringLiteral("000001"), today(), 1, 0, 1, QStringLiteral("ALI"));
    addInvoice(1002, QStringLiteral("000002"), today());
    addInvoice(1003, QStringLiteral("000003"), today(), 1, 0, 1, QStringLiteral("ALI"));
    addInvoice(1004, QStringLiteral("000004"), today());
    WC().DocsByUser = true;
    // Name and id of the current user are changed together, so the session stays consistent.
    WC().CurrentUserName = QStringLiteral("ALI");
    WC().CurrentUserId = 2;
    // Opens on 000003 although 000004 is greater, since that one is not ALI's. Next then stays on
    // 000003 for the same reason.
    auto w = open();
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("000003"));
    w->btnPriorClick();
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("000001"));
    w->btnNextClick();
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("000003"));
    w->btnNextClick();
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("000003"));
    {
        ModalScript modal({[](QDialog* d) {
            static_cast<TfrmFindFact*>(d)->edNoFact->setText(QStringLiteral("2"));
            return int(QDialog::Accepted);
        }});
        MsgBoxScript box;
        // 000002 exists but belongs to the manager. One text covers both missing and inaccessible
        // documents, so the user does not learn which it is.
        w->btnFindClick();
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Facture introuvable ou non accessible !")});
        EXPECT_EQ(w->edNoFact->text(), QStringLiteral("000003"));
    }
    // The manager sees every document.
    WC().CurrentUserName = QStringLiteral("MANAGER");
    WC().CurrentUserId = 1;
    // The setting for documents by user is still on; the change of user to MANAGER is what brings
    // the others back.
    auto m = open();
    EXPECT_EQ(m->edNoFact->text(), QStringLiteral("000004"));
    m->btnPriorClick();
    EXPECT_EQ(m->edNoFact->text(), QStringLiteral("000003"));
}

TEST_F(FactEditor, FindPadsTheNumberAndSendsDocumentsOfTheOtherSignToTheirMenu) {
    addInvoice(1001, QStringLiteral("000001"), today());
    addInvoice(1002, QStringLiteral("000002"), today());
    addInvoice(1003, QStringLiteral("000003"), today(), 1, 0, -1);
    // Builds one scripted answer to the search dialog: it types the number and accepts. The inner
    // function keeps just the pointer, which is sound because string literals are passed.
    auto find = [](const char* typed) {
        return [typed](QDialog* d) {
            auto* f = static_cast<TfrmFindFact*>(d);
            EXPECT_FALSE(f->edNoFactFour->isEnabled());
            f->edNoFact->setText(QLatin1String(typed));
            return int(QDialog::Accepted);
        };
    };
    auto w = open(1001);
    // One step is used up each time the dialog opens: 2 is found, 3 is a credit note, 77 does not
    // exist.
    ModalScript modal({find("2"), find("3"), find("77")});
    MsgBoxScript box;
    key(w.get(), Qt::Key_F3);
    EXPECT_EQ(w->IdFact, 1002);
    w->btnFindClick();
    EXPECT_EQ(w->IdFact, 1002); // stays on the document shown before
    w->btnFindClick();
    EXPECT_EQ(w->IdFact, 1002);
    // Two texts for three searches, as the successful one says nothing.
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("F A C T U R E   D ' A V O I R\r\rVeuillez exécuter le menu des factures "
                                          "d'avoir pour traiter cette facture !"),
                           QStringLiteral("Facture introuvable ou non accessible !")}));

    // From the credit-note editor, an invoice goes to the invoices' menu.
    auto c = open(1003, -1);
    ModalScript again({find("1")});
    MsgBoxScript box2;
    c->btnFindClick();
    EXPECT_EQ(c->IdFact, 1003);
    // value(0) gives an empty text when there was no message, so the check fails cleanly instead
    // of reading past the list.
    EXPECT_TRUE(box2.texts().value(0).startsWith(QStringLiteral("F A C T U R E   D E   V E N T E")));
}

TEST_F(FactEditor, TheCounterSaleCustomerIsRefused) {
    WC().DefaultClientId = -1;
    auto pick = [](int id, const char* name) {
        return [id, name](QDialog* d) {
            // static_cast does not check the type, so this step must meet the customer list and no
            // other dialog.
            auto* l = static_cast<TfrmListClient*>(d);
            EXPECT_TRUE(l->PickMode);
            l->IdClient = id;
            l->ClientName = QLatin1String(name);
            return int(QDialog::Accepted);
        };
    };
    auto w = open();
    // Two picks for two openings: the first is used by New, the second by F4.
    ModalScript modal({pick(2, "VENTE AU COMPTOIR"), pick(3, "CLIENT TROIS")});
    MsgBoxScript box;
    w->btnNewClick(); // no default customer: the picker opens at once
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Vous n'avez pas le droit d'utiliser ce client !")});
    // The refused choice must leave no trace: the code stays empty and the document can still be
    // given another customer.
    EXPECT_TRUE(w->edCdClient->text().isEmpty());
    key(w.get(), Qt::Key_F4);
    EXPECT_EQ(w->edCdClient->text(), QStringLiteral("3"));
    EXPECT_EQ(w->lClient->text(), QStringLiteral("CLIENT TROIS"));
}

TEST_F(FactEditor, ClosingWithUnsavedChangesAsksWithThreeAnswers) {
    invoiceWithLine(1001, QStringLiteral("000001"));
    auto w = open(1001);
    w->btnEditClick();
    typeInto(w.get(), QStringLiteral("edNB"), QStringLiteral("note"));
    {
        // Cancel keeps the window open with its changes, which the next block then saves.
        MsgBoxScript box({mrCancel});
        w->close();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(box.texts(),
                  QStringList{QStringLiteral("Les informations modifiées n'ont pas été enregistrées !\r"
                                             "Voulez-vous les enregistrer maintenant ?")});
    }
    {
        MsgBoxScript box({mrYes, mrYes}); // save now, then the save's own question
        w->close();
        // Saving on the way out uses up the request to close: the window remains open, back in
        // browsing, and has to be closed again.
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->EditState, QStringLiteral("B"));
        EXPECT_EQ(text(QStringLiteral("SELECT NB FROM FENT")), QStringLiteral("note"));
    }
    w->btnEditClick();
    typeInto(w.get(), QStringLiteral("edNB"), QStringLiteral("perdu"));
    // No drops the new note and closes, so the database still holds the text saved before.
    MsgBoxScript box({mrNo});
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(text(QStringLiteral("SELECT NB FROM FENT")), QStringLiteral("note"));
}

TEST_F(FactEditor, WithoutTheWriteRightEveryWritingEntryIsRefused) {
    invoiceWithLine(1001, QStringLiteral("000001"));
    // The right is withdrawn before the window opens; MayWrite is already false when the window is
    // first looked at.
    denyWrite(QStringLiteral("mnFact"));
    auto w = open(1001);
    EXPECT_FALSE(w->MayWrite);
    struct Entry {
        const char* name;
        std::function<void()> act;
    };
    // The entries stay live without the right and answer with the refusal message. Shortcuts and
    // menu items are tried next to the buttons because each is a separate way in.
    const Entry entries[] = {
        {"new button", [&] { clickButton(w.get(), QStringLiteral("btnNew")); }},
        {"F7", [&] { key(w.get(), Qt::Key_F7); }},
        {"new menu item", [&] { w->mnNew->trigger(); }},
        {"modify button", [&] { clickButton(w.get(), QStringLiteral("btnEdit")); }},
        {"delete button", [&] { clickButton(w.get(), QStringLiteral("btnDelFact")); }},
        {"delete menu item", [&] { w->mnDelFact->trigger(); }},
        {"Insert", [&] { key(w.get(), Qt::Key_Insert); }},
        {"F2", [&] { key(w.get(), Qt::Key_F2); }},
        {"Shift+Insert", [&] { key(w.get(), Qt::Key_Insert, Qt::ShiftModifier); }},
    };
    for (const Entry& e : entries) {
        // The two yes answers lie ready so that an entry which slipped past the check would go on
        // to its questions and show different texts.
        MsgBoxScript box({mrYes, mrYes});
        e.act();
        EXPECT_EQ(box.texts(), QStringList{kDenied}) << e.name;
        EXPECT_EQ(w->EditState, QStringLiteral("B")) << e.name;
    }
    EXPECT_EQ(count(QStringLiteral("FENT")), 1);
}

TEST_F(FactEditor, DocumentRightsGateChangeAndDeleteOfOthersAndSavedDocuments) {
    addInvoice(1001, QStringLiteral("000001"), today(), 1, 0, 1, QStringLiteral("ALI"));
    addInvoice(1002, QStringLiteral("000002"), today()); // the manager's
    addInvoice(1003, QStringLiteral("000003"), today(), 1, 0, 1, QStringLiteral("ALI"));
    WC().CurrentUserName = QStringLiteral("ALI");
    WC().CurrentUserId = 2;
    // Without this right a user may change just the latest document he entered himself.
    denyDocRight(QStringLiteral("FACT_OLD_FV"));
    struct Case {
        qint64 id;
        // True when the document may be changed. It is false for 1001 although ALI entered it,
        // because 1003 is his later one.
        bool own;
        const char* editRefusal;
        const char* deleteRefusal;
    };
    const Case cases[] = {
        {1002, false, "Sécurité : La facture ne peut pas être modifiée !",
         "Sécurité : La facture ne peut pas être supprimée !"}, // another user's
        {1001, false, "Sécurité : La facture ne peut pas être modifiée !",
         "Sécurité : La facture ne peut pas être supprimée !"}, // his own, not his latest
        {1003, true, nullptr, nullptr}, // his latest
    };
    for (const Case& c : cases) {
        auto w = open(c.id);
        EXPECT_EQ(w->btnEdit->isEnabled(), c.own) << c.id;
        EXPECT_EQ(w->btnDelFact->isEnabled(), c.own) << c.id;
        MsgBoxScript box({mrNo, mrNo});
        // The methods are called directly, bypassing the disabled buttons, so the check within
        // each of them is exercised too.
        w->btnEditClick();
        // Leaves the edit state that the allowed case has entered, so that the deletion starts
        // from browsing in all three cases.
        w->btnCancelClick();
        w->btnDelFactClick();
        if (c.editRefusal)
            EXPECT_EQ(box.texts(), (QStringList{QString::fromUtf8(c.editRefusal), QString::fromUtf8(c.deleteRefusal)}))
                << c.id;
        else
            EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette facture ?")});
    }
    // Without the right to change saved documents, not even his latest.
    denyDocRight(QStringLiteral("FACT_ONCE_FV"));
    auto w = open(1003);
    MsgBoxScript box;
    w->btnEditClick();
    w->btnDelFactClick();
    // These texts differ from the refusals above: they speak of the user's right, the others of
    // the document.
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Sécurité : Vous ne pouvez pas modifier cette facture !"),
                           QStringLiteral("Sécurité : Vous ne pouvez pas supprimer cette facture !")}));
    EXPECT_EQ(w->EditState, QStringLiteral("B"));
}

TEST_F(FactEditor, TheMainMenuItemsOpenTheInvoiceAndTheCreditNoteEditors) {
    addInvoice(1001, QStringLiteral("000001"), today());
    // The handlers must be registered before they can be looked up by item name.
    RegisterSalesMenu();
    struct Case {
        const char* item;
        int avoir;
        const char* caption;
    };
    const Case cases[] = {{"mnFact", 1, "Facture de Vente - "}, {"mnAvoir", -1, "Facture d'Avoir - "}};
    for (const Case& c : cases) {
        const MenuHandler handler = RegisteredMenuHandler(QLatin1String(c.item));
        // Stops here if the item has no handler, since the call further down would have nothing to
        // run.
        ASSERT_TRUE(bool(handler)) << c.item;
        // 0 is neither of the two signs, so a dialog that never opened cannot pass for either
        // editor.
        int avoir = 0;
        QString caption;
        qint64 shown = 0;
        // Runs while the editor is open. The values are copied out because the window belongs to
        // the handler and may be gone when that returns.
        ModalScript modal({[&](QDialog* d) {
            auto* f = qobject_cast<TFrmFact*>(d);
            EXPECT_NE(f, nullptr);
            if (f) {
                avoir = f->Avoir;
                caption = f->windowTitle();
                shown = f->IdFact;
            }
            return int(QDialog::Rejected);
        }});
        handler(nullptr);
        EXPECT_EQ(avoir, c.avoir) << c.item;
        EXPECT_TRUE(caption.startsWith(QString::fromUtf8(c.caption))) << caption.toStdString();
        // Document 1001 is an ordinary invoice, yet the credit note item opens on it as well: the
        // sign of the editor does not limit what is shown first.
        EXPECT_EQ(shown, 1001) << c.item; // the greatest number
    }
}

TEST_F(FactEditor, PaymentModeRulesOnTheHeaderFields) {
    struct Case {
        int mp;
        int avoir;
        // What the mode opens: bank and cheque number, due date with its button, and the amount
        // paid on account.
        bool bank, due, onAccount;
    };
    // Modes 1, 3 and 4 ask for a bank and mode 2 for a due date. The last row repeats mode 2 with
    // the sign -1, where the due date remains but the amount on account disappears.
    const Case cases[] = {
        {0, 1, false, false, false}, {1, 1, true, false, false}, {2, 1, false, true, true},
        {3, 1, true, false, false},  {4, 1, true, false, false}, {2, -1, false, true, false}, // no payment on account
    };
    for (const Case& c : cases) {
        auto w = open(-1, c.avoir);
        w->btnNewClick();
        w->cmbMP->setCurrentIndex(c.mp);
        EXPECT_EQ(w->edBnq->isEnabled(), c.bank) << c.mp;
        EXPECT_EQ(w->edChq->isEnabled(), c.bank) << c.mp;
        EXPECT_EQ(w->edDateEch->isEnabled(), c.due) << c.mp;
        EXPECT_EQ(w->btnDateEch->isEnabled(), c.due) << c.mp;
        // isVisibleTo tells whether the field would show inside the window, whatever the state of
        // the window on the screen.
        EXPECT_EQ(w->edMt_Verse->isVisibleTo(w.get()), c.onAccount) << c.mp << " " << c.avoir;
    }
    // With the payment delay, the delay takes the due date's place.
    WC().UsePaymentDelay = true;
    // Opened after the setting is changed, so the window lays out its fields for the delay.
    auto w = open();
    EXPECT_TRUE(w->edDelai_Pmt->isVisibleTo(w.get()));
    EXPECT_FALSE(w->edDateEch->isVisibleTo(w.get()));
    EXPECT_EQ(w->lblDateEch->text(), QStringLiteral("Délai Pmt : "));
}

TEST_F(FactEditor, AfterTheOnlyLineIsDeletedTheHeaderIsZeroAndThePaymentRowGoes) {
    invoiceWithLine(1001, QStringLiteral("000001"));
    auto w = open(1001);
    // No payment row was seeded, so this call creates it, along with the header totals.
    EXPECT_TRUE(w->AfterLinesChanged());
    EXPECT_EQ(row(QStringLiteral("F000001")),
              QStringLiteral("1190.00|Pmt Fact. N° 000001 du ") + FormatDate(today()) + QStringLiteral("|0"));
    // The line is removed by SQL, unseen by the window. The next call must therefore read the
    // lines again and not trust those it has loaded.
    exec(QStringLiteral("DELETE FROM FDET WHERE ID_FACT=1001"));
    EXPECT_TRUE(w->AfterLinesChanged());
    EXPECT_EQ(w->LineCount, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT || '|' || MTTVA || '|' || MTREMISE || '|' || MTTMB FROM FENT")),
              QStringLiteral("0.00|0.00|0.00|0.00"));
    EXPECT_EQ(count(QStringLiteral("FVCR")), 0);
    // The window follows the database: the total shown drops from 1 190.00 to 0.00 without
    // reopening.
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("0.00"));
}

TEST_F(FactEditor, TheHeaderDiscountStaysWithinAHundredOrTheLinesAndAnAmountPaidAboveTheTotalIsAskedFirst) {
    const QString beyond = QStringLiteral("La remise doit être comprise entre 0 et 100 % !");
    const QString paidAbove = QStringLiteral(
        "Le versement (999 999 999 999.00) dépasse le total à payer (1 190.00) !\rEnregistrer tout de même ?");
    // An amount discount never turns the invoice over.
    const QString aboveLines = QStringLiteral("La remise ne peut dépasser le total des lignes (1 190.00) !");
    struct Case {
        const char* name;
        int mp;
        QString remise, verse;
        std::deque<int> answers;
        // Left empty where the save meets no objection; the messages are then not compared.
        QString first; // the first message
        bool saved;
        // Refused cases expect 0.00|0.00, the values the invoice had before editing.
        const char* stored; // REMISE|MT_VERSE after
        bool asAmount = false; // the invoice's discount is an amount (TYPE_REM "G")
        bool lineless = false; // the invoice's line deleted first
    };
    // The bound of an amount discount is the lines' total with tax, itself included: 1190 passes,
    // 1190,01 is refused. A percentage stops at 100. Decimal commas and blanks between thousands
    // are accepted, so "1 000,50" is stored as 1000.50. Paying more than the total is allowed, but
    // takes two yes answers, one for the amount and one for the save.
    const Case cases[] = {
        {"discount of 150 %", 0, "150", "", {}, beyond, false, "0.00|0.00"},
        {"discount of 12,5 %", 0, "12,5", "", {mrYes}, QString(), true, "12.50|0.00"},
        {"paid above the total, No", 2, "0", "999 999 999 999", {mrNo}, paidAbove, false, "0.00|0.00"},
        {"paid above the total, Yes",
         2,
         "0",
         "999 999 999 999",
         {mrYes, mrYes},
         paidAbove,
         true,
         "0.00|999999999999.00"},
        {"paid below the total", 2, "0", "1 000,50", {mrYes}, QString(), true, "0.00|1000.50"},
        {"an amount discount above the lines", 0, "1 500", "", {}, aboveLines, false, "0.00|0.00", true},
        {"an amount discount a cent above the lines", 2, "1190,01", "", {}, aboveLines, false, "0.00|0.00", true},
        {"an amount discount of the whole lines", 2, "1190", "", {mrYes}, QString(), true, "1190.00|0.00", true},
        // A saved invoice whose lines are gone has nothing to take it off.
        {"an amount discount on an invoice without lines",
         0,
         "5",
         "",
         {},
         QStringLiteral("La remise ne peut dépasser le total des lignes (0.00) !"),
         false,
         "0.00|0.00",
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM FDET"));
        exec(QStringLiteral("DELETE FROM FVCR"));
        exec(QStringLiteral("DELETE FROM FENT"));
        invoiceWithLine(1001, QStringLiteral("000001"), c.mp);
        // Sets how the discount is read: G as an amount, T as a percentage. The same 150 would be
        // judged against a different bound.
        exec(QStringLiteral("UPDATE FENT SET TYPE_REM='%1' WHERE ID_FACT=1001").arg(c.asAmount ? "G" : "T"));
        // Done before opening, so the window loads an invoice whose lines total 0.00, and even a
        // discount of 5 exceeds it.
        if (c.lineless) exec(QStringLiteral("DELETE FROM FDET"));
        auto w = open(1001);
        w->btnEditClick();
        typeInto(w.get(), QStringLiteral("edRemise"), c.remise);
        // The amount paid is typed just where a case gives one, in mode 2, where its field is
        // shown.
        if (!c.verse.isEmpty()) typeInto(w.get(), QStringLiteral("edMt_Verse"), c.verse);
        MsgBoxScript box(c.answers);
        EXPECT_EQ(w->btnSaveClick(), c.saved);
        if (!c.first.isEmpty()) {
            // first() on an empty list is not allowed, so the case ends here if no message came.
            ASSERT_FALSE(box.texts().isEmpty());
            EXPECT_EQ(box.texts().first(), c.first);
        }
        EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(REMISE, 0) || '|' || COALESCE(MT_VERSE, 0) FROM FENT "
                                      "WHERE ID_FACT=1001")),
                  QLatin1String(c.stored));
    }
}

// An amount discount is bounded whatever the order the user works in: typed
// on a new invoice before its first line (the lines' total is then 0.00), or
// left standing while a line change takes the lines' total below it (the line
// deleted, the quantity lowered): refused with the field's message, nothing
// written, the invoice as it was.
TEST_F(FactEditor, AnAmountDiscountIsBoundedBeforeTheFirstLineAndByEveryLineChange) {
    // New invoices then take the discount as an amount: 150 is measured against the lines and not
    // against 100 %.
    WC().GlobalDiscountAsAmount = true;
    {
        auto w = open();
        w->btnNewClick();
        typeInto(w.get(), QStringLiteral("edRemise"), QStringLiteral("150"));
        MsgBoxScript box({mrYes});
        EXPECT_FALSE(w->btnSaveClick());
        ASSERT_FALSE(box.texts().isEmpty());
        EXPECT_EQ(box.texts().first(), QStringLiteral("La remise ne peut dépasser le total des lignes (0.00) !"));
        EXPECT_EQ(count(QStringLiteral("FENT")), 0);
    }
    // 1 x 1 000.00 at 19 % (1 190.00) and 1 x 100.00 (119.00) less 1 200.00.
    invoiceWithLine(1001, QStringLiteral("000001"), 2);
    addLine(QStringLiteral("FDET"), 1001, 2, "1", "100", "19");
    // The two lines make 1309.00 with tax, so 1200.00 fits at the start. It stops fitting as soon
    // as more than 109.00 is taken off the lines.
    exec(QStringLiteral("UPDATE FENT SET TYPE_REM='G', REMISE=1200 WHERE ID_FACT=1001"));
    auto w = open(1001);
    EXPECT_TRUE(w->AfterLinesChanged());
    // Net 1000.00 plus 100.00, tax 190.00 plus 19.00, and the discount. This text is compared
    // again at the end to show that the refused changes left the header alone.
    const QString stored = QStringLiteral("1100.00|209.00|1200.00");
    const QString header =
        QStringLiteral("SELECT MTHT || '|' || MTTVA || '|' || MTREMISE FROM FENT WHERE ID_FACT=1001");
    ASSERT_EQ(text(header), stored);
    // The second line deleted: 1 190.00 of lines under 1 200.00.
    {
        w->Grid->setCurrentRowIndex(1);
        // One answer for the question about the line; the refusal that follows is a message. The
        // deletion is thus agreed to first and stopped by the discount.
        MsgBoxScript box({mrYes});
        QTest::mouseClick(w->btnDelLine, Qt::LeftButton);
        EXPECT_EQ(box.texts(),
                  (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?"),
                               QStringLiteral("La remise ne peut dépasser le total des lignes "
                                              "(1 190.00) !")}));
    }
    // The first line's quantity lowered to 0.5: 714.00 of lines.
    {
        // Half of 1000.00 with tax is 595.00, plus 119.00 for the other line gives 714.00. The
        // 119.00 also shows that the deletion refused above left its line in place.
        ModalScript modal({quantity(QStringLiteral("0.5"), QStringLiteral("1000"))});
        MsgBoxScript box({mrYes});
        w->Grid->setCurrentRowIndex(0);
        clickButton(w.get(), QStringLiteral("btnModifLine"));
        EXPECT_TRUE(box.texts().contains(QStringLiteral("La remise ne peut dépasser le total des lignes (714.00) !")))
            << box.texts().join('|').toStdString();
    }
    // The cast gives the quantities two fixed decimals for a stable text. Both lines must still
    // hold 1.00, so neither attempt reached the table.
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(NUM || ':' || CAST(QTE AS NUMERIC(15, 2)), ',') FROM (SELECT NUM, QTE "
                                  "FROM FDET WHERE ID_FACT=1001 ORDER BY NUM)")),
              QStringLiteral("1:1.00,2:1.00"));
    EXPECT_EQ(text(header), stored);
    EXPECT_EQ(w->LineCount, 2);
}

TEST_F(FactEditor, AnEngineFailureBehindTheGridIsToldInFrenchWithoutTheStatement) {
    invoiceWithLine(1001, QStringLiteral("000001"));
    // Stored by an older version: the grid's line amount overflows in the engine.
    exec(QStringLiteral("UPDATE FDET SET QTE=99999999999, P_UNIT=99999 WHERE ID_FACT=1001"));
    // In place before the window opens, since the lines are read, and the failure raised, during
    // the opening itself.
    MsgBoxScript box;
    auto w = open(1001);
    ASSERT_FALSE(box.texts().isEmpty());
    // Goes through each message raised, as the statement or the engine's own wording could surface
    // in a second box after the proper one.
    for (const QString& t : box.texts()) {
        EXPECT_FALSE(t.contains(QStringLiteral("SELECT"))) << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("overflow"), Qt::CaseInsensitive)) << t.toStdString();
    }
    // The message also tells the user that nothing was changed, which holds because the failure
    // came from reading.
    EXPECT_TRUE(
        box.texts().contains(QStringLiteral("Un nombre dépasse la capacité de la base de données.\n"
                                            "Les données n'ont pas pu être lues ; rien n'a été modifié.")))
        << box.texts().join(QLatin1Char('|')).toStdString();
}
