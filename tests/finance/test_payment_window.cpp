/*
 * Drives the customer and supplier payment windows through their own buttons and fields, then
 * compares the messages shown and the rows left in the database. PaymentSide supplies the table
 * and column names, so a single test body can serve both windows, with chequeDetails switching on
 * the cheque steps. Rows, rights and company settings are put in place before open(), which builds
 * the window and loads it with Prepare(). The fixture's box answers questions from a queue and
 * records their texts, so several tests clear its calls just before the step they measure. The
 * printing tests swap in a layout runner that records instead of previewing, and reset it to null
 * afterwards.
 */
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include "FinanceTestUtil.h"
#include "finance/UVCR.h"
#include "finance/UVFR.h"
#include "platform/Format.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "printing/URptRecuVFR.h"
#include "ui/DateField.h"
#include "ui/URecordFrame.h"

using namespace fintest;

namespace {

// GoogleTest builds a new fixture for each test, so box starts empty there, but it is shared by
// the passes of a loop inside one test. Texts from the customer pass are still recorded in the
// supplier pass unless calls is cleared.
class PaymentWindow : public FinanceTest {
protected:
    // Chooses the concrete window from s.customer and returns it through the common base, so the
    // tests need no casts. The caller owns the window, and a scope block is enough to destroy it.
    // The default id of -1 names no payment; for a party without payments IdPayment is still -1
    // afterwards.
    std::unique_ptr<TPaymentWindow> open(const PaymentSide& s, qint64 id = -1) {
        std::unique_ptr<TPaymentWindow> w;
        if (s.customer)
            w = std::make_unique<TfrmVCR>();
        else
            w = std::make_unique<TfrmVFR>();
        // Party, payment and name must be set before Prepare(), because the tests expect the
        // window to show the requested payment as soon as open() returns.
        w->IdParty = party(s);
        w->IdPayment = id;
        w->lNom->setText(partyName(s));
        w->Prepare();
        return w;
    }
    // Counts the whole table, not one party's rows, so the expected numbers hold only while the
    // test knows about each payment inserted on that side.
    qint64 rowsOf(const PaymentSide& s) { return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(s.table)); }
    MsgBoxScript box;
};

// Pointers keep the loops working on the same side objects that the helper functions return,
// without copying them.
const PaymentSide* const kSides[] = {&CustomerPayments(), &SupplierPayments()};

// Each click on save follows the repair of just one fault, so the recorded texts give the order of
// the checks: impossible date, wrong year, zero amount, then cheque number and bank where the side
// has them. A save that reported two faults at once, or checked in another order, would change the
// list.
TEST_F(PaymentWindow, SaveChecksRunInOrderAndNothingIsWrittenUntilTheyPass) {
    for (const PaymentSide* s : kSides) {
        SCOPED_TRACE(s->table.toStdString());
        auto w = open(*s);
        // A party without payments: empty fields, only "Nouveau" among the editing commands.
        EXPECT_EQ(w->IdPayment, -1);
        EXPECT_TRUE(w->edDate->text().isEmpty());
        EXPECT_TRUE(w->Record->btnNew->isEnabled());
        EXPECT_FALSE(w->Record->btnEdit->isEnabled());
        EXPECT_FALSE(w->Record->btnDelete->isEnabled());
        clickButton(w.get(), QStringLiteral("btnNew"));
        // "I" is the state during a new entry, "E" during a change and "B" once back to browsing.
        // The test stops here if the entry did not open, since the later steps all type into it.
        ASSERT_EQ(w->State(), QStringLiteral("I"));
        EXPECT_EQ(w->edLibelle->text(), QStringLiteral("VERS. ESPECE"));
        EXPECT_EQ(w->edDate->text(), FormatDate(QDate::currentDate()));
        box.calls.clear();
        // 31 February exists in no year, so with the current exercise year in the text the refusal
        // can only come from the day itself.
        typeInto(w.get(), QStringLiteral("edDate"), QStringLiteral("31/02/%1").arg(year()));
        clickButton(w.get(), QStringLiteral("btnSave"));
        // A valid date of another year gets the exercise message, not the date one.
        typeInto(w.get(), QStringLiteral("edDate"), QStringLiteral("15/03/%1").arg(year() - 1));
        clickButton(w.get(), QStringLiteral("btnSave"));
        // The date now passes both date checks while the amount is still untouched, which lets
        // this save reach the amount check.
        typeInto(w.get(), QStringLiteral("edDate"), FormatDate(day(3, 15)));
        clickButton(w.get(), QStringLiteral("btnSave"));
        // The first message quotes the date exactly as typed, so it is built from the same text
        // that went into the field.
        QStringList expected{ImpossibleDateMessage(QStringLiteral("31/02/%1").arg(year())),
                             QStringLiteral("La date du versement ne correspond pas à l'exercice en cours !"),
                             QStringLiteral("Le montant doit être <> 0 !")};
        // Typed with a space for thousands and a decimal comma; the same amount is stored as
        // 1234.50 and shown again as "1 234.50".
        typeInto(w.get(), QStringLiteral("edMontant"), QStringLiteral("1 234,50"));
        if (s->chequeDetails) {
            // Ticking the cheque box replaces the proposed cash label with a prefix that has no
            // number yet. The save completes it, giving "CHQ N° 778899" in the stored row.
            w->chkChq->click();
            EXPECT_EQ(w->edLibelle->text(), QStringLiteral("CHQ N° "));
            clickButton(w.get(), QStringLiteral("btnSave"));
            // Number and bank are both missing at the first of these saves, yet only the number is
            // reported. The bank message appears once the number is filled in.
            typeInto(w.get(), QStringLiteral("edChq"), QStringLiteral("778899"));
            clickButton(w.get(), QStringLiteral("btnSave"));
            // Entered in lower case on purpose: the row is expected to hold BNA.
            typeInto(w.get(), QStringLiteral("edBnq"), QStringLiteral("bna"));
            expected << QStringLiteral("Le N° de chèque est manquant !") << QStringLiteral("La banque est manquante !");
        }
        // Three texts for a side without cheque details and five with them, one for each refused
        // save.
        EXPECT_EQ(box.texts(), expected);
        EXPECT_EQ(w->State(), QStringLiteral("I"));
        EXPECT_EQ(rowsOf(*s), 0);
        // The drawer may stay empty.
        clickButton(w.get(), QStringLiteral("btnSave"));
        // Comparing with the same list again shows that the successful save added no message of
        // its own.
        EXPECT_EQ(box.texts(), expected);
        EXPECT_EQ(w->State(), QStringLiteral("B"));
        ASSERT_EQ(rowsOf(*s), 1);
        // Joining the columns into one string checks the row in a single comparison. In SQL a null
        // operand makes the whole concatenation null, so ID and TIREUR must be stored as empty
        // strings for this to match. The cheque columns bring their own leading separator, which
        // is why %5 and %6 touch in the expected text and a cash row ends after DATEM.
        EXPECT_EQ(text(QStringLiteral("SELECT %1 || '|' || %2 || '|' || MONTANT || '|' || CHQ || '|' || LIBELLE || '|' "
                                      "|| ID || '|' || USERID || '|' || DATEM %3 FROM %4")
                           .arg(s->partyField, s->dateField,
                                s->chequeDetails ? QStringLiteral("|| '|' || NO_CHQ || '|' || BNQ || '|' || TIREUR")
                                                 : QString(),
                                s->table)),
                  QStringLiteral("%1|%2|1234.50|%3|%4||MANAGER|%5%6")
                      .arg(party(*s))
                      .arg(day(3, 15).toString(Qt::ISODate))
                      .arg(s->chequeDetails ? 1 : 0)
                      // The cheque's label left as proposed takes its number.
                      .arg(s->chequeDetails ? QStringLiteral("CHQ N° 778899") : QStringLiteral("VERS. ESPECE"))
                      .arg(QDate::currentDate().toString(Qt::ISODate))
                      .arg(s->chequeDetails ? QStringLiteral("|778899|BNA|") : QString()));
        // The id came from the side's generator and is shown.
        EXPECT_EQ(w->IdPayment, scalar(QStringLiteral("SELECT %1 FROM %2").arg(s->idField, s->table)));
        EXPECT_EQ(w->edMontant->text(), QStringLiteral("1 234.50"));
    }
}

// An edit keeps the row's identity (party, id, empty document number) but stamps it with the
// current user, date and time. Only a zero amount is refused, so a negative one goes through.
TEST_F(PaymentWindow, ModifyRewritesTimeDateAndUserKeepsPartyAndIdAndAcceptsANegativeAmount) {
    for (const PaymentSide* s : kSides) {
        SCOPED_TRACE(s->table.toStdString());
        // The time of 00:00:01 is a marker: the last check looks for it to learn whether the save
        // replaced the stored time.
        payment(*s, 9001, party(*s), day(2, 1), QStringLiteral("300"), QString(), 0, QTime(0, 0, 1));
        auto w = open(*s, 9001);
        clickButton(w.get(), QStringLiteral("btnEdit"));
        ASSERT_EQ(w->State(), QStringLiteral("E"));
        typeInto(w.get(), QStringLiteral("edMontant"), QStringLiteral("-75,5"));
        clickButton(w.get(), QStringLiteral("btnSave"));
        // The box is not cleared in this test, so this also covers opening the window and pressing
        // the edit button, on both sides.
        EXPECT_TRUE(box.texts().isEmpty());
        EXPECT_EQ(
            text(QStringLiteral("SELECT %1 || '|' || MONTANT || '|' || ID || '|' || USERID || '|' || DATEM FROM "
                                "%2 WHERE %3=9001")
                     .arg(s->partyField, s->table, s->idField)),
            QStringLiteral("%1|-75.50||MANAGER|%2").arg(party(*s)).arg(QDate::currentDate().toString(Qt::ISODate)));
        // The new time depends on the clock and cannot be predicted, so the check is that no row
        // with this id still carries the marker. The placeholders are numbered by argument, not by
        // position in the text.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %2 WHERE %3=9001 AND %1=TIME '00:00:01'")
                             .arg(s->timeField, s->table, s->idField)),
                  0);
    }
}

// A payment whose ID column holds a document number counts as generated, and both changing and
// deleting it are refused with a message. Two number forms are tried on each side.
TEST_F(PaymentWindow, RowsWrittenByDocumentsAreShownButNeverChanged) {
    const struct {
        const PaymentSide* side;
        const char* docId;
    } cases[] = {{&CustomerPayments(), "F000012"},
                 {&CustomerPayments(), "AF000003"},
                 {&SupplierPayments(), "H000004"},
                 {&SupplierPayments(), "AF_F00001"}};
    qint64 id = 9100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.docId);
        const PaymentSide& s = *c.side;
        // Pre-incrementing gives the cases ids 9101 to 9104, so two rows in the same table never
        // collide.
        payment(s, ++id, party(s), day(4, 2), QStringLiteral("80"), QString::fromLatin1(c.docId));
        auto w = open(s, id);
        ASSERT_TRUE(w->IsGenerated());
        box.calls.clear();
        // Yes is queued as a trap: a window that asked for confirmation instead of refusing would
        // be told to delete, and the row count below would drop to 0.
        box.push(mrYes);
        clickButton(w.get(), QStringLiteral("btnEdit"));
        clickButton(w.get(), QStringLiteral("btnDelete"));
        // The refusal to change is the same text on both sides, while the refusal to delete
        // belongs to the side.
        EXPECT_EQ(box.texts(), (QStringList{kGeneratedNoChange, s.generatedDelete}));
        EXPECT_EQ(w->State(), QStringLiteral("B"));
        // Filtering on the amount as well as the id lets one count detect both a deleted row and
        // an altered one.
        EXPECT_EQ(
            scalar(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=%3 AND MONTANT=80").arg(s.table, s.idField).arg(id)),
            1);
    }
    // The customer's message points to the invoice's payment mode, the supplier's is short.
    EXPECT_TRUE(CustomerPayments().generatedDelete.contains(QStringLiteral("Terme")));
    EXPECT_EQ(SupplierPayments().generatedDelete, kGeneratedNoDeleteShort);
}

// Rights are taken away in stages on the same saved payment, and each stage opens a new window
// after the change. The denials add up within a side but must not reach the other one, because the
// supplier pass begins by expecting the right to be there.
TEST_F(PaymentWindow, TheRightToChangeSavedPaymentsAndTheWriteRight) {
    for (const PaymentSide* s : kSides) {
        SCOPED_TRACE(s->table.toStdString());
        payment(*s, 9201, party(*s), day(5, 5), QStringLiteral("40"));
        {
            // No rights row: allowed; the deletion asks first.
            auto w = open(*s, 9201);
            EXPECT_TRUE(w->RightFactOld());
            EXPECT_TRUE(w->Record->btnDelete->isEnabled());
            box.calls.clear();
            // Answering No keeps payment 9201 alive for the two stages that follow.
            box.push(mrNo);
            clickButton(w.get(), QStringLiteral("btnDelete"));
            EXPECT_EQ(box.texts(), QStringList{kConfirmDelete});
            EXPECT_EQ(rowsOf(*s), 1);
        }
        denyOldRight(*s);
        {
            // Without the right: new payments still, saved ones neither changed nor deleted.
            auto w = open(*s, 9201);
            EXPECT_FALSE(w->RightFactOld());
            EXPECT_FALSE(w->Record->btnEdit->isEnabled());
            box.calls.clear();
            // The edit button is disabled here, so a click could not reach the check. Calling the
            // methods directly shows that they refuse by themselves and do not rely on the
            // buttons.
            RunAction([&] { w->Modify(); });
            RunAction([&] { w->Delete(); });
            EXPECT_EQ(box.texts(), (QStringList{kRightRefusesChange, kRightRefusesDelete}));
            // A new entry remains possible, which takes the count from 1 to 2; the last stage
            // expects it to stay at 2.
            clickButton(w.get(), QStringLiteral("btnNew"));
            typeInto(w.get(), QStringLiteral("edMontant"), QStringLiteral("10"));
            clickButton(w.get(), QStringLiteral("btnSave"));
            EXPECT_EQ(rowsOf(*s), 2);
        }
        // The earlier denial is still in force, so a kRightRefusesChange or kRightRefusesDelete in
        // the next list would mean that the write right was checked too late.
        denyWrite(s->oneListRight);
        {
            // Without the write right every change is refused first, before the other checks.
            auto w = open(*s, 9201);
            box.calls.clear();
            RunAction([&] { w->Record->newRecord(); });
            RunAction([&] { w->Modify(); });
            RunAction([&] { w->Delete(); });
            EXPECT_EQ(box.texts(), (QStringList{kDenied, kDenied, kDenied}));
            // The first refused call asked for a new entry; "I" here would mean that the entry
            // opened in spite of the message.
            EXPECT_EQ(w->State(), QStringLiteral("B"));
            EXPECT_EQ(rowsOf(*s), 2);
        }
    }
}

// Unticking the box during an edit must clear the number, bank and drawer in the saved row as well
// as on screen, and bring back the cash label.
TEST_F(PaymentWindow, UncheckingTheChequeEmptiesItsDetails) {
    const PaymentSide& s = CustomerPayments();
    // The row is inserted column by column because the test needs a number, a bank and a drawer to
    // start with; otherwise finding them empty at the end would prove nothing.
    rows::Insert(conn(), s.table,
                 {{"ID_VCR", 9301},
                  {"ID_CLIENT", 7},
                  {"DATE_VCR", day(6, 1)},
                  {"TIME_VCR", QTime(9, 0)},
                  {"MONTANT", "500"},
                  {"CHQ", 1},
                  {"LIBELLE", "CHQ N° 12"},
                  {"ID", ""},
                  {"NO_CHQ", "12"},
                  {"BNQ", "BEA"},
                  {"TIREUR", "ALPHA"}});
    auto w = open(s, 9301);
    EXPECT_TRUE(w->chkChq->isChecked());
    EXPECT_EQ(w->edBnq->text(), QStringLiteral("BEA"));
    clickButton(w.get(), QStringLiteral("btnEdit"));
    w->chkChq->click();
    EXPECT_EQ(w->edLibelle->text(), QStringLiteral("VERS. ESPECE"));
    clickButton(w.get(), QStringLiteral("btnSave"));
    // The four bars separate five values: 0, three empty strings and the label. A detail saved as
    // null would make the whole expression null and fail the comparison.
    EXPECT_EQ(text(QStringLiteral("SELECT CHQ || '|' || NO_CHQ || '|' || BNQ || '|' || TIREUR || '|' || LIBELLE "
                                  "FROM FVCR WHERE ID_VCR=9301")),
              QStringLiteral("0||||VERS. ESPECE"));
}

// Walks back one payment, starts an entry and then tries to leave, answering the close question
// first with Cancel and then with No.
TEST_F(PaymentWindow, CancelAndTheCloseQuestionKeepTheDatabaseAsItWas) {
    const PaymentSide& s = CustomerPayments();
    payment(s, 9401, 7, day(1, 10), QStringLiteral("20"));
    payment(s, 9402, 7, day(1, 11), QStringLiteral("30"));
    auto w = open(s, 9402);
    EXPECT_EQ(w->edMontant->text(), QStringLiteral("30.00"));
    // Walked by date: prior goes to the earlier payment.
    clickButton(w.get(), QStringLiteral("btnPrior"));
    // The window now stands on the older payment. This matters later: returning to 9401 after the
    // dropped entry shows that the window remembers its place and does not jump to the latest
    // payment.
    EXPECT_EQ(w->IdPayment, 9401);
    clickButton(w.get(), QStringLiteral("btnNew"));
    typeInto(w.get(), QStringLiteral("edMontant"), QStringLiteral("99"));
    // The close question: Cancel stays, No drops the entry.
    box.push(mrCancel);
    // False means that the window must stay open, and the unfinished entry is kept with it.
    EXPECT_FALSE(w->Record->queryClose());
    EXPECT_EQ(w->State(), QStringLiteral("I"));
    box.push(mrNo);
    // With No the close is allowed and the entry is dropped, so the window shows the payment it
    // had before "Nouveau".
    EXPECT_TRUE(w->Record->queryClose());
    EXPECT_EQ(w->IdPayment, 9401);
    // value(0) yields an empty string if no question was recorded, so a missing question fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(box.texts().value(0),
              QStringLiteral("Les informations modifiées n'ont pas été enregistrées !\rVoulez-vous les enregistrer "
                             "maintenant ?"));
    EXPECT_EQ(rowsOf(s), 2);
}

// One word found inside the company name is enough to show the item. In the last case the list
// splits at the semicolon, BETA is not in "SARL ALPHA", but ALPHA is.
TEST_F(PaymentWindow, TheDepositSlipItemFollowsTheCompanyNameWords) {
    const struct {
        const char* statut;
        const char* words; // nullptr: the default words
        bool shown;
    } cases[] = {{"SARL KESTAR DISTRIBUTION", nullptr, true},
                 {"ETS DODAVIDUD", nullptr, true},
                 {"sarl kestar", nullptr, false}, // the words are matched as written
                 {"SARL ALPHA", nullptr, false},
                 {"SARL ALPHA", "BETA;ALPHA", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statut);
        WC().CompanyStatut = QString::fromLatin1(c.statut);
        // The settings object is shared between the cases, so the words are set on each pass. A
        // null entry takes them from a newly built InstallationSettings, which holds the defaults.
        WC().DepositSlipWords = c.words ? QString::fromLatin1(c.words) : InstallationSettings().DepositSlipWords;
        auto w = open(CustomerPayments());
        // For a QAction, isVisible() reports its own flag, so the window need not be on screen.
        EXPECT_EQ(w->mnPrintBordereau->isVisible(), c.shown);
    }
    // The words of the last case are still set and would show the item for a customer. The null
    // pointer therefore means that the supplier window has no such item at all, whatever the
    // words.
    auto f = open(SupplierPayments());
    EXPECT_EQ(f->mnPrintBordereau, nullptr);
    EXPECT_EQ(f->edChq, nullptr);
}

// Follows the printed fields back to the stored rows, for the customer receipt, the deposit slip
// and the supplier receipt in that order.
TEST_F(PaymentWindow, ReceiptsCarryTheRowAndTheSupplierReceiptAlwaysPrintsCash) {
    std::vector<std::map<QString, QString>> printed;
    // Stands in for the preview: it notes the layout's class and the text of its fields, with an
    // empty string for a field that has none. It holds a reference to printed, so it must be
    // removed before that vector goes away.
    SetLayoutRunner([&](TRptLayout& l, QWidget*) {
        std::map<QString, QString> f;
        f[QStringLiteral("class")] = QString::fromLatin1(l.metaObject()->className());
        for (const QString& n : l.FieldNames()) f[n] = l.FieldText(n).value_or(QString());
        printed.push_back(f);
    });
    rows::Insert(conn(), QStringLiteral("FVCR"),
                 {{"ID_VCR", 9501},
                  {"ID_CLIENT", 7},
                  {"DATE_VCR", day(7, 1)},
                  {"TIME_VCR", QTime(9, 30)},
                  {"MONTANT", "250"},
                  {"CHQ", 1},
                  {"ID", ""},
                  {"NO_CHQ", "55"},
                  {"BNQ", "CPA"},
                  {"TIREUR", "X"}});
    // This supplier payment is stored with CHQ at 1. The "ESPECES" and the slashes expected below
    // therefore come from the receipt itself and not from the row.
    payment(SupplierPayments(), 9502, 5, day(7, 2), QStringLiteral("125"), QString(), 1);
    WC().CompanyStatut = QStringLiteral("KESTAR");
    auto c = open(CustomerPayments(), 9501);
    c->PrintRecu();
    c->PrintBordereau();
    auto f = open(SupplierPayments(), 9502);
    f->PrintRecu();
    // Reset before the assertions, because a failing ASSERT leaves the test at once and would skip
    // a later reset.
    SetLayoutRunner(nullptr);
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[0][QStringLiteral("class")], QStringLiteral("TfrmRptRecuVersement"));
    EXPECT_EQ(printed[0][QStringLiteral("ModeText")], QStringLiteral("CHEQUE"));
    EXPECT_EQ(printed[0][QStringLiteral("Bank")], QStringLiteral("CPA"));
    EXPECT_EQ(printed[0][QStringLiteral("ChequeNo")], QStringLiteral("55"));
    EXPECT_EQ(printed[0][QStringLiteral("PartyName")], QStringLiteral("ALPHA"));
    EXPECT_EQ(printed[1][QStringLiteral("class")], QStringLiteral("TfrmRptBord_VCR"));
    EXPECT_EQ(printed[1][QStringLiteral("Drawer")], QStringLiteral("X"));
    EXPECT_EQ(printed[2][QStringLiteral("class")], QStringLiteral("TfrmRptRecuVFR"));
    EXPECT_EQ(printed[2][QStringLiteral("ModeText")], QStringLiteral("ESPECES"));
    EXPECT_EQ(printed[2][QStringLiteral("BankText")], QStringLiteral("/"));
    EXPECT_EQ(printed[2][QStringLiteral("ChequeText")], QStringLiteral("/"));
    // The supplier receipt's page: two copies, its own title, no balance.
    TfrmRptRecuVFR r;
    // The layout is filled by hand, without a window or a row, so these checks concern only the
    // texts it places on the page.
    r.NoVrs = QStringLiteral("9502");
    r.DateVrs = day(7, 2);
    r.PartyName = QStringLiteral("BETA");
    r.Montant = Money::fromString(QStringLiteral("125"));
    r.ModeText = QStringLiteral("ESPECES");
    r.BankText = r.ChequeText = QStringLiteral("/");
    const QStringList texts = r.Pages().pages.at(0).texts();
    EXPECT_EQ(texts.count(QStringLiteral("R E C U   DE VERSEMENT FOURNISSEUR")), 2);
    EXPECT_EQ(texts.count(QStringLiteral("ESPECES")), 2);
    EXPECT_FALSE(texts.contains(QStringLiteral("Ancien solde")));
}

// The deposit slip goes to the bank with a cheque: a cash payment is refused
// with its message and nothing is previewed; a cheque prints its slip.
TEST_F(PaymentWindow, TheDepositSlipPrintsForAChequeAndIsRefusedForCash) {
    std::vector<QStringList> printed; // the texts of each page model previewed
    // The texts are copied out during the call, while the layout exists, so that they can be
    // compared after the menu command has returned.
    SetLayoutRunner([&](TRptLayout& l, QWidget*) { printed.push_back(l.Pages().allTexts()); });
    payment(CustomerPayments(), 9601, 7, day(2, 10), QStringLiteral("200"));
    rows::Insert(conn(), QStringLiteral("FVCR"),
                 {{"ID_VCR", 9602},
                  {"ID_CLIENT", 7},
                  {"DATE_VCR", day(2, 11)},
                  {"TIME_VCR", QTime(9, 30)},
                  {"MONTANT", "300"},
                  {"CHQ", 1},
                  {"ID", ""},
                  {"NO_CHQ", "4455"},
                  {"BNQ", "BADR"},
                  {"TIREUR", "M. SAIDI"}});
    // The item must be visible for trigger() to follow the path a user takes, and its visibility
    // depends on the company name when the window opens.
    WC().CompanyStatut = QStringLiteral("KESTAR");
    const struct {
        qint64 id;
        QStringList told;
        bool previewed;
    } cases[] = {
        {9601,
         {QStringLiteral("Ce versement est en espèces : le bordereau de versement ne s'imprime que pour un chèque.")},
         false},
        {9602, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        printed.clear();
        auto w = open(CustomerPayments(), c.id);
        ASSERT_TRUE(w->mnPrintBordereau->isVisible());
        // The item is enabled for the cash payment too: the refusal comes when it is chosen, as a
        // message, and not by greying it out.
        ASSERT_TRUE(w->mnPrintBordereau->isEnabled());
        // A script of its own for each case starts with no recorded texts, so the comparison
        // covers this command alone.
        MsgBoxScript told;
        w->mnPrintBordereau->trigger();
        EXPECT_EQ(told.texts(), c.told);
        // Stops the test if nothing was previewed, since front() on an empty vector is undefined.
        ASSERT_EQ(printed.size(), c.previewed ? 1u : 0u);
        if (c.previewed) {
            const QStringList& texts = printed.front();
            EXPECT_EQ(texts.count(QStringLiteral("BORDEREAU DE VERSEMENT DE CHEQUES")), 2);
            EXPECT_EQ(texts.count(QStringLiteral("BADR")), 2);
            EXPECT_EQ(texts.count(QStringLiteral("4455")), 2);
            EXPECT_EQ(texts.count(QStringLiteral("M. SAIDI")), 2);
            EXPECT_EQ(texts.count(QStringLiteral("300.00")), 4); // the row and the total, twice
        }
    }
    SetLayoutRunner(nullptr);
}

} // namespace

// The status bar names the user logged in, never the database's own account.
TEST_F(PaymentWindow, TheStatusBarNamesTheUserLoggedIn) {
    WC().CurrentUserName = QStringLiteral("KARIM");
    for (const PaymentSide* s : kSides) {
        auto w = open(*s);
        // Found by object name, so the label must keep the name pnlUser for this test to reach it.
        auto* user = w->findChild<QLabel*>(QStringLiteral("pnlUser"));
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->text(), QStringLiteral("KARIM"));
    }
}

// The payment's date typed as its digits alone is the day typed.
TEST_F(PaymentWindow, ADateTypedAsDigitsAloneIsSavedAsThatDay) {
    for (const PaymentSide* s : kSides) {
        SCOPED_TRACE(s->table.toStdString());
        auto w = open(*s);
        clickButton(w.get(), QStringLiteral("btnNew"));
        // "Nouveau" has already proposed today's date, and the digits must go into an empty field.
        w->edDate->clear();
        // Sends single key presses instead of setting the text, so the field's own handling of
        // typed input runs. For 2025 the keys are 15032025 and the field must then read as
        // FormatDate writes 15 March.
        QTest::keyClicks(w->edDate, day(3, 15).toString(QStringLiteral("ddMMyyyy")));
        EXPECT_EQ(w->edDate->text(), FormatDate(day(3, 15)));
        typeInto(w.get(), QStringLiteral("edMontant"), QStringLiteral("250"));
        // Keeps the entry a cash payment, for which no cheque number or bank is demanded.
        if (s->chequeDetails) w->chkChq->setChecked(false);
        box.calls.clear();
        clickButton(w.get(), QStringLiteral("btnSave"));
        EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(text(QStringLiteral("SELECT %1 FROM %2").arg(s->dateField, s->table)), FormatDate(day(3, 15)));
    }
}
