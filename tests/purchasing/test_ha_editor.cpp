// The purchase editor driven as a user drives it: opening by window sign, new
// and save with each refusal in its order, the document rights, find of either
// kind, the window without sign, and each write refused without the right.
#include "ui/DateField.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include "core/MenuRegistry.h"
#include "documents/UFindFact.h"
#include "platform/Format.h"
#include "purchasing/RegisterPurchases.h"
#include "sales/UAddArt.h"
#include "sales/UQte.h"
#include "ui/UDBGrid.h"
#include "documents/DocOpeners.h"
#include "test_ha_fixture.h"

using namespace hatest;

namespace {
// Drives the purchase window TFrmHA through its buttons, keys and handlers, then checks its state,
// the messages it shows and the rows it stores. Purchases are written straight to FENT_H and
// FDET_H before a window opens on them, and open() sets IdFact and Avoir before showing it. While
// a step runs, a MsgBoxScript supplies queued answers and records the message texts, and a
// ModalScript answers dialogs such as the pickers, so both must be created before the action they
// serve. EditState ties the checks together: "B" while browsing, "I" for a new purchase, "E" while
// changing one.
class HaEditor : public HaTest {};

// The find dialog answered with a number or a supplier's number.
ModalScript::Step findAnswer(const QString& no, const QString& four) {
    // The strings are captured by value because the step runs later, when the find dialog opens,
    // after the caller's temporaries are gone. A dialog of another class is cancelled.
    return [no, four](QDialog* d) {
        auto* f = qobject_cast<TfrmFindFact*>(d);
        if (!f) return int(QDialog::Rejected);
        EXPECT_TRUE(f->edNoFactFour->isEnabled());
        f->edNoFact->setText(no);
        f->edNoFactFour->setText(four);
        return int(QDialog::Accepted);
    };
}
} // namespace

// Opening with id -1 lets the window choose its document by its sign; the same database is then
// opened with both signs to show that the choice differs.
TEST_F(HaEditor, OpensOnTheGreatestNumberAndACreditNoteWindowOnlyOnCreditNotes) {
    {
        auto w = open(-1, -1);
        EXPECT_FALSE(w->hasDocument()); // no purchase at all
        EXPECT_TRUE(w->btnNew->isEnabled());
        EXPECT_EQ(w->windowTitle().left(18), QStringLiteral("Facture d'Avoir - "));
    }
    addPurchase(11, QStringLiteral("00009"), today());
    addPurchase(12, QStringLiteral("00010"), today(), 2, 2, -1);
    addPurchase(13, QStringLiteral("00011"), today());
    {
        auto w = open(-1, -1);
        // Numbers 00009, 00010 and 00011 are stored and only 00010, id 12, has sign -1. Invoice
        // 00011 is greater but is passed over.
        EXPECT_EQ(w->IdFact, 12); // the greatest credit note, never an invoice
        EXPECT_TRUE(w->chkAvoir->isChecked());
        EXPECT_EQ(w->lClient->text(), QStringLiteral("FOURNISSEUR DEUX - SETIF"));
    }
    auto w = open(-1, 1);
    EXPECT_EQ(w->IdFact, 13);
    EXPECT_EQ(w->EditState, QStringLiteral("B"));
    // The sign only picks the first document: stepping back from 00011 in an invoice window lands
    // on 00010, a credit note.
    w->btnPriorClick();
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("00010")); // invoices and credit notes browsed together
    // With the only credit note gone, two invoices remain. A credit-note window must then open
    // empty, not fall back on one of them.
    exec(QStringLiteral("DELETE FROM FENT_H WHERE ID_FACT=12"));
    auto none = open(-1, -1);
    EXPECT_FALSE(none->hasDocument());
}

TEST_F(HaEditor, NewPurchaseTakesTheNextNumberTermModeTheDefaultSupplierAndTheWindowsSign) {
    addPurchase(11, QStringLiteral("09999"), today());
    addPurchase(12, QStringLiteral("10000"), today());
    // Both signs draw on one number sequence: the invoice is saved as 10001, so the credit note
    // made in the second pass gets 10002.
    for (int sign : {1, -1}) {
        auto w = open(-1, sign);
        w->btnNewClick();
        EXPECT_EQ(w->EditState, QStringLiteral("I"));
        EXPECT_EQ(w->cmbMP->currentIndex(), 2); // "Terme", whatever the dossier's default
        EXPECT_EQ(w->edCdClient->text(), QStringLiteral("1"));
        EXPECT_EQ(w->chkAvoir->isChecked(), sign == -1);
        EXPECT_EQ(w->edDFact->text(), FormatDate(today()));
        // The spaces around the typed number are deliberate: the stored NOFACTFOUR is expected as
        // FA-77 without them.
        typeInto(w.get(), QStringLiteral("edNoFactFour"), QStringLiteral(" FA-77 "));
        MsgBoxScript box({mrYes});
        EXPECT_TRUE(w->btnSaveClick());
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer l'achat ?")});
        EXPECT_EQ(w->EditState, QStringLiteral("B"));
        EXPECT_TRUE(w->Modified);
        // Joining the columns checks the whole header in one comparison. For the first pass it
        // reads 10001|1|2|1|FA-77|0.00|MANAGER: number, sign, term mode, supplier 1, supplier's
        // number, zero total and user.
        EXPECT_EQ(text(QStringLiteral("SELECT NOFACT || '|' || AVOIR || '|' || MP || '|' || ID_FOUR || '|' || "
                                      "NOFACTFOUR || '|' || MTHT || '|' || TRIM(USERID) FROM FENT_H WHERE ID_FACT=%1")
                           .arg(w->IdFact)),
                  QStringLiteral("%1|%2|2|1|FA-77|0.00|MANAGER").arg(sign == 1 ? "10001" : "10002").arg(sign));
        EXPECT_TRUE(w->btnAddLine->isEnabled()); // ready for its lines
    }
    EXPECT_EQ(count(QStringLiteral("FVFR")), 0); // no payment row before the lines
}

// The add-line button has two outcomes on an unsaved purchase, both decided by the answer to the
// save question, so the same window is clicked twice: first declined, then accepted.
TEST_F(HaEditor, PlusOnANewPurchaseSavesItsHeaderAsValiderDoesThenOpensThePicker) {
    auto w = open(-1, 1);
    EXPECT_FALSE(w->hasDocument());
    EXPECT_FALSE(w->btnAddLine->isEnabled()); // nothing to add to yet
    w->btnNewClick();
    ASSERT_EQ(w->EditState, QStringLiteral("I"));
    EXPECT_TRUE(w->btnAddLine->isEnabled()); // the first article while the header is typed
    EXPECT_TRUE(w->btnAddLine_CB->isEnabled());
    // Refused by the save's question: nothing written, no picker.
    {
        MsgBoxScript box({mrNo});
        ModalScript modal;
        w->btnAddLine->click();
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer l'achat ?")});
        EXPECT_TRUE(modal.shown.isEmpty());
        EXPECT_EQ(count(QStringLiteral("FENT_H")), 0);
        // Staying in "I" keeps the typed header, which is what lets the second click below try the
        // save again.
        EXPECT_EQ(w->EditState, QStringLiteral("I"));
    }
    // Accepted: the header is saved, then the picker opens on it.
    MsgBoxScript box({mrYes});
    // Zero is no stored id, so a picker that never opened, or was of another class, cannot pass
    // the final comparison with IdFact.
    qint64 pickedFor = 0;
    ModalScript modal({[&](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("frmAddArt"));
        // The id is read while the picker is open, which shows that the header had its id before
        // the picker was shown and that the picker was given it.
        if (auto* p = qobject_cast<TfrmAddArt*>(d)) pickedFor = p->IdFact;
        // Cancelling the picker does not undo the save: the header remains, without lines, and the
        // window is back in "B".
        return int(QDialog::Rejected);
    }});
    w->btnAddLine->click();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer l'achat ?")});
    ASSERT_EQ(modal.shown.size(), 1u);
    EXPECT_EQ(count(QStringLiteral("FENT_H")), 1);
    EXPECT_EQ(w->EditState, QStringLiteral("B"));
    EXPECT_GT(w->IdFact, 0);
    EXPECT_EQ(pickedFor, w->IdFact);
}

TEST_F(HaEditor, WithoutDefaultSupplierNewOpensTheSupplierPicker) {
    // Must be set before open(), which stores the session settings the window works on. -1 stands
    // for no default supplier.
    WC().DefaultSupplierId = -1;
    auto w = open();
    ModalScript modal({[](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("frmListFour"));
        return int(QDialog::Rejected);
    }});
    w->btnNewClick();
    EXPECT_EQ(modal.shown.size(), 1u);
    EXPECT_TRUE(w->edCdClient->text().isEmpty());
}

// Each case starts from a header that would pass, spoils it, and expects exactly one message. The
// cases follow the order of the checks, so a refusal also shows that the later ones were not
// reached.
TEST_F(HaEditor, SaveChecksComeInTheirOrderAndWriteNothing) {
    // 00007 dated on the last day of the year makes the next number 00008 and leaves no later date
    // in the year, so only an earlier date can upset the order of numbers and dates.
    addPurchase(11, QStringLiteral("00007"), QDate(today().year(), 12, 31));
    // type spoils the header, answers are the replies queued for the questions, and messages are
    // the exact texts expected, in order.
    struct Case {
        const char* name;
        std::function<void(TFrmHA&)> type;
        std::deque<int> answers;
        QStringList messages;
    };
    const QString year = QString::number(today().year());
    const std::vector<Case> cases = {
        {"number missing", [](TFrmHA& w) { w.edNoFact->clear(); }, {}, {"le N° de facture est manquant !"}},
        {"number taken",
         [](TFrmHA& w) { w.edNoFact->setText(QStringLiteral("7")); },
         {},
         {"Ce N° de facture est déjà attribué !"}},
        {"impossible date",
         [&](TFrmHA& w) { w.edDFact->setText(QStringLiteral("31/02/") + year); },
         {},
         {ImpossibleDateMessage(QStringLiteral("31/02/") + year)}},
        {"another year",
         [&](TFrmHA& w) { w.edDFact->setText(FormatDate(today().addYears(-1))); },
         {},
         {"La date facture ne correspond pas à l'exercice en cours !"}},
        {"supplier's date",
         [&](TFrmHA& w) {
             // Two faults at once: the supplier is missing too, yet only the date message is
             // expected, which fixes the order of these two checks.
             w.edDFactFour->setText(QStringLiteral("30/02/") + year);
             w.edCdClient->clear(); // checked later
         },
         {},
         {ImpossibleDateMessage(QStringLiteral("30/02/") + year)}},
        {"number and date order, not confirmed",
         [&](TFrmHA& w) { w.edDFact->setText(QStringLiteral("01/01/") + year); },
         {mrNo},
         {QStringLiteral("Incompatibilité entre le No de Facture et sa Date !\r\rFacture actuelle No : 00008, Datée "
                         "du : 01/01/%1\rFacture existante No : 00007,  Datée du : 31/12/%1\rContinuer ?")
              .arg(year)}},
        {"supplier missing", [](TFrmHA& w) { w.edCdClient->clear(); }, {}, {"Le code fournisseur est manquant !"}},
        {"question declined", [](TFrmHA&) {}, {mrNo}, {"Enregistrer l'achat ?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open(11);
        w->btnNewClick();
        // The new purchase gets the same date as 00007. Left at today's date, it would usually
        // precede 31/12 and raise the number and date question in cases meant for something else.
        // The case's own change comes afterwards so that it can replace this date.
        w->edDFact->setText(QStringLiteral("31/12/") + year);
        c.type(*w);
        MsgBoxScript box(c.answers);
        EXPECT_FALSE(w->btnSaveClick());
        EXPECT_EQ(box.texts(), c.messages);
        EXPECT_EQ(w->EditState, QStringLiteral("I"));
        // The one header is the seeded 00007; a refused save must not leave a second.
        EXPECT_EQ(count(QStringLiteral("FENT_H")), 1);
    }
    // A bank and number typed for a mode without them are emptied on saving.
    auto w = open(11);
    w->btnNewClick();
    w->edDFact->setText(QStringLiteral("31/12/") + year);
    // A new purchase starts in term mode, index 2, which takes neither a bank nor a cheque number.
    w->edBnq->setText(QStringLiteral("BNA"));
    w->edChq->setText(QStringLiteral("123"));
    MsgBoxScript box({mrYes});
    EXPECT_TRUE(w->btnSaveClick());
    // COALESCE lets either NULL or an empty string count as emptied; both give a bare "|".
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(BNQ, '') || '|' || COALESCE(CHQ, '') FROM FENT_H WHERE "
                                  "ID_FACT=%1")
                       .arg(w->IdFact)),
              QStringLiteral("|"));
}

// Without FACT_OLD_HA, what may be changed depends on who stored the purchase. The same window
// class is tried on the user's own purchase 11, then on 12, stored by AUTRE.
TEST_F(HaEditor, ChangingOrDeletingNeedsTheRightOrOnesOwnLastPurchase) {
    denyDocRight(QStringLiteral("FACT_OLD_HA"));
    addPurchase(11, QStringLiteral("00001"), today(), 1, 2, 1, QStringLiteral("MANAGER"));
    addPurchaseLine(11, 1, article, "2", "100");
    addPurchase(12, QStringLiteral("00002"), today(), 1, 2, 1, QStringLiteral("AUTRE"));
    addPurchaseLine(12, 1, article, "3", "100");
    {
        // The user's own latest purchase: header and lines may change.
        auto w = open(11);
        EXPECT_FALSE(w->RightFactOldHA);
        // Purchase 12 is later, but it belongs to AUTRE: "last" is counted among the user's own
        // purchases, so 11 still qualifies.
        EXPECT_TRUE(w->OwnLastDoc);
        EXPECT_TRUE(w->btnEdit->isEnabled());
        EXPECT_TRUE(w->btnDelLine->isEnabled());
        w->btnEditClick();
        EXPECT_EQ(w->EditState, QStringLiteral("E"));
        // Returns to browsing, so that the line deletion below starts from "B" and not from an
        // open header.
        w->btnCancelClick();
        MsgBoxScript box({mrYes});
        w->Grid->setCurrentRowIndex(0);
        w->btnDelLine->click();
        EXPECT_EQ(count(QStringLiteral("FDET_H")), 1);
        // Puts the deleted line back so that both purchases have one line again; the final count
        // of 2 relies on it.
        addPurchaseLine(11, 1, article, "2", "100");
    }
    // Another user's purchase: nothing of it changes, from any entry point.
    auto w = open(12);
    EXPECT_FALSE(w->OwnLastDoc);
    EXPECT_FALSE(w->btnEdit->isEnabled());
    EXPECT_FALSE(w->btnDelFact->isEnabled());
    EXPECT_FALSE(w->btnAddLine->isEnabled());
    EXPECT_FALSE(w->mnInsBlankLine->isEnabled());
    // The yes answers are there to expose a missed refusal: if a confirmation were asked, it would
    // be accepted and the counts below would change.
    MsgBoxScript box({mrYes, mrYes});
    // The handlers are called directly because click() does nothing on a disabled button. This
    // shows that the refusal lies in the handlers as well as in the disabled controls.
    w->btnEditClick();
    w->btnDelFactClick();
    w->btnDelLineClick();
    RunAction([&] { w->InsertPseudoLine(false); });
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Sécurité : La facture d'achat ne peut pas être modifiée !"),
                           QStringLiteral("Sécurité : La facture d'achat ne peut pas être supprimée !"),
                           QStringLiteral("Sécurité : La facture d'achat ne peut pas être modifiée !"),
                           QStringLiteral("Sécurité : La facture d'achat ne peut pas être modifiée !")}));
    EXPECT_EQ(w->EditState, QStringLiteral("B"));
    EXPECT_EQ(count(QStringLiteral("FDET_H")), 2);
    EXPECT_EQ(count(QStringLiteral("FENT_H")), 2);
}

// Here the user lacks the write right for the whole menu item, not the right to change old
// purchases. The window still opens for reading and each way in answers with the same denial.
TEST_F(HaEditor, EveryWriteIsRefusedWithoutTheWriteRightFromButtonAndKey) {
    addPurchase(11, QStringLiteral("00001"), today());
    addPurchaseLine(11, 1, article, "2", "100");
    addPurchaseLine(11, 2, article, "1", "100");
    // Denied before open(), so the window already has the restriction when it is shown.
    denyWrite(QStringLiteral("mnHa"));
    auto w = open(11);
    EXPECT_FALSE(w->MayWrite);
    struct Entry {
        const char* name;
        std::function<void()> run;
    };
    // click() and trigger() do nothing on a disabled control, so an entry that yields the denial
    // also shows that its control stays enabled and that the handler refuses.
    const std::vector<Entry> entries = {
        {"new button", [&] { w->btnNew->click(); }},
        {"F7", [&] { key(w.get(), Qt::Key_F7); }},
        {"edit button", [&] { w->btnEdit->click(); }},
        {"delete button", [&] { w->btnDelFact->click(); }},
        {"Insert", [&] { key(w->Grid, Qt::Key_Insert); }},
        {"barcode button", [&] { w->btnAddLine_CB->click(); }},
        {"Ctrl+Del", [&] { key(w->Grid, Qt::Key_Delete, Qt::ControlModifier); }},
        {"Ctrl+Down", [&] { key(w->Grid, Qt::Key_Down, Qt::ControlModifier); }},
        {"modify line", [&] { w->btnModifLine->click(); }},
        {"blank line", [&] { w->mnInsBlankLine->trigger(); }},
        {"sub-total", [&] { w->mnInsS_Tot->trigger(); }},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        // Queued yes answers would let a question through. Expecting exactly one text means that
        // nothing is asked after the denial.
        MsgBoxScript box({mrYes, mrYes});
        ModalScript modal;
        e.run();
        EXPECT_EQ(box.texts(), QStringList{kDenied});
        EXPECT_TRUE(modal.shown.isEmpty());
        EXPECT_EQ(w->EditState, QStringLiteral("B"));
    }
    EXPECT_EQ(count(QStringLiteral("FENT_H")), 1);
    // "1:1,2:1" is NUM:CTL for the two seeded lines: none was removed, renumbered or added by the
    // eleven entries.
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(NUM || ':' || CTL, ',') FROM FDET_H")), QStringLiteral("1:1,2:1"));
}

// Purchases 11 and 13 are invoices sharing the supplier's number F-55, and 12 is a credit note, so
// one data set covers duplicates and the sign check.
TEST_F(HaEditor, FindByNumberOrSuppliersNumberWithTheKindCheck) {
    addPurchase(11, QStringLiteral("00012"), today());
    addPurchase(12, QStringLiteral("00013"), today(), 1, 2, -1);
    addPurchase(13, QStringLiteral("00014"), today());
    exec(QStringLiteral("UPDATE FENT_H SET NOFACTFOUR='F-55' WHERE ID_FACT IN (11, 13)"));
    // window is the sign the window opens with, no and four are typed in the find dialog, and
    // shown is the id displayed afterwards.
    struct Case {
        const char* name;
        int window;
        QString no, four;
        qint64 shown;
        QStringList messages;
    };
    const std::vector<Case> cases = {
        {"unpadded number finds nothing", 1, "12", "", 13, {}},
        {"number", 1, "00012", "", 11, {}},
        {"supplier's number, the first purchase bearing it", 1, "", "F-55", 11, {}},
        {"a credit note from an invoice window",
         1,
         "00013",
         "",
         13,
         {"F A C T U R E   D ' A V O I R\r\rVeuillez exécuter le menu des factures d'avoir pour traiter cette "
          "facture !"}},
        {"an invoice from a credit-note window",
         -1,
         "00012",
         "",
         12,
         {"F A C T U R E   D E   V E N T E\r\rVeuillez exécuter le menu des factures de vente pour traiter cette "
          "facture !"}},
        {"a window without sign shows either kind", 0, "00013", "", 12, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window starts on a document of its own kind: 12 for a credit-note window, otherwise
        // 13. In the cases where nothing is found or the kind is refused, shown equals this
        // starting id, meaning the window did not move.
        auto w = open(c.window == -1 ? 12 : 13, c.window);
        MsgBoxScript box;
        ModalScript modal({findAnswer(c.no, c.four)});
        w->btnFind->click();
        EXPECT_EQ(w->IdFact, c.shown);
        EXPECT_EQ(box.texts(), c.messages);
    }
}

// Covers both sides of the sign: a window with sign 0 cannot create, since it has no sign to give,
// while changing a line relies on the document's sign and not the window's.
TEST_F(HaEditor, AWindowWithoutSignOffersNoNewAndLinesTakeTheShownDocumentsSign) {
    addPurchase(12, QStringLiteral("00013"), today(), 1, 2, -1);
    auto w = open(12, 0);
    EXPECT_FALSE(w->btnNew->isEnabled());
    // The key is tried as well as the button, since a shortcut could reach the handler by another
    // way; the window must stay in "B".
    key(w.get(), Qt::Key_F7);
    EXPECT_EQ(w->EditState, QStringLiteral("B"));
    // A credit note's line changed from an invoice window keeps the credit note's sign.
    addPurchaseLine(12, 1, article, "-5", "10");
    // Opened after the line is stored so that the grid has it, and with sign 1 on purpose: the
    // document's own sign is -1.
    auto inv = open(12, 1);
    // The fixture stocks 100 and the stored quantity is signed, so a line of -5 leaves 95.
    EXPECT_EQ(stock(article), QStringLiteral("95.00"));
    ModalScript modal({[](QDialog* d) {
        auto* q = qobject_cast<TfrmQte*>(d);
        if (!q) return int(QDialog::Rejected);
        EXPECT_EQ(q->Qte, Money(5)); // typed as a positive quantity
        // The dialog gets the credit note's sign although the window was opened with 1; this is
        // what turns the typed 7 back into a negative quantity.
        EXPECT_EQ(q->Avoir, -1);
        q->show();
        q->edQte->setText(QStringLiteral("7"));
        // Closing follows OkAction's verdict, so a quantity it refuses ends as a cancel and the
        // stored line would stay at -5.
        return q->OkAction() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    }});
    MsgBoxScript box;
    inv->Grid->setCurrentRowIndex(0);
    inv->btnModifLine->click();
    // With serial numbers on, a credit note's changed line brings the frame's reminder.
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("N'oubliez pas de mettre à jour les n° de série !")});
    // The cast fixes two decimals whatever the column's scale. The typed 7 is stored as -7, so
    // stock goes from 95 to 93 (100 - 7) and the first depot to 53 (60 - 7).
    EXPECT_EQ(text(QStringLiteral("SELECT CAST(QTE AS NUMERIC(15,2)) || '' FROM FDET_H")), QStringLiteral("-7.00"));
    EXPECT_EQ(stock(article), QStringLiteral("93.00"));
    EXPECT_EQ(depotStock(1, article), QStringLiteral("53.00"));
}

TEST_F(HaEditor, TheMenuItemsAndTheOpenerAreRegistered) {
    // Registration has to come first: the handlers and the FENT_H opener looked up below are
    // expected from this call.
    RegisterPurchasesMenu();
    EXPECT_TRUE(bool(RegisteredMenuHandler(QStringLiteral("mnHa"))));
    EXPECT_TRUE(bool(RegisteredMenuHandler(QStringLiteral("mnHa_Avoir"))));
    EXPECT_TRUE(HasDocOpener(QStringLiteral("FENT_H")));
    addPurchase(12, QStringLiteral("00013"), today(), 1, 2, -1);
    // The opener runs its window modally, so its fields are checked inside the step, while it
    // exists; Rejected then closes it and lets OpenDocumentOf return.
    ModalScript modal({[](QDialog* d) {
        auto* w = qobject_cast<TFrmHA*>(d);
        if (!w) return int(QDialog::Rejected);
        EXPECT_EQ(w->Avoir, -1); // a stored credit note opens in a credit-note window
        EXPECT_EQ(w->IdFact, 12);
        EXPECT_TRUE(w->FromList);
        return int(QDialog::Rejected);
    }});
    OpenDocumentOf(QStringLiteral("FENT_H"), nullptr, 12);
    EXPECT_EQ(modal.shown.size(), 1u);
}

// The header fields show their whole formatted text at the default font, at
// the size the window opens with: the dates and the payment are not cut.
TEST_F(HaEditor, HeaderFieldsShowTheirWholeText) {
    // Long values on purpose: a full date and a payment of nine digits with decimals are the texts
    // most likely to outgrow their fields.
    addPurchase(11, QStringLiteral("000011"), QDate(2026, 12, 31), 1, 1, 1, QStringLiteral("MANAGER"), "123456789.00");
    exec(QStringLiteral("UPDATE FENT_H SET DFACTFOUR='2026-12-28', NOFACTFOUR='FR-2026-000123' WHERE ID_FACT=11"));
    auto w = open(11);
    // Lets pending layout and resize events run first; widths read earlier might not be the ones
    // the user sees.
    QApplication::processEvents();
    int checked = 0;
    for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
        // Hidden fields, empty ones and those that do not echo their text plainly have nothing to
        // measure.
        if (!e->isVisibleTo(w.get()) || e->displayText().isEmpty() || e->echoMode() != QLineEdit::Normal) continue;
        if (!e->objectName().startsWith(QLatin1String("ed"))) continue; // a grid's or a combo's own editor
        const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
        // Room for text is the width less both frame sides, 4 more pixels and the text margins. A
        // field 100 wide with a frame of 2 and no margins leaves 100 - 4 - 4 = 92.
        const int room = e->width() - 2 * frame - 4 - e->textMargins().left() - e->textMargins().right();
        EXPECT_LE(e->fontMetrics().horizontalAdvance(e->displayText()), room)
            << e->objectName().toStdString() << " cuts " << e->displayText().toStdString();
        ++checked;
    }
    // Without a minimum, filters that skipped every field would let the test pass with nothing
    // measured.
    EXPECT_GE(checked, 3);
    EXPECT_EQ(w->edMt_Verse->text(), QStringLiteral("123456789.00"));
}

// Dates typed as their digits alone, as in every other date field: the
// header's date and the supplier's invoice date are stored as typed; a day
// that does not exist is still refused with the field's message.
TEST_F(HaEditor, DatesTypedAsDigitsAloneAreSavedAsTyped) {
    // Dated early in the year so that the new purchase, dated 1 December, follows it and raises no
    // number and date question.
    addPurchase(11, QStringLiteral("00007"), QDate(today().year(), 1, 2));
    const QString year = QString::number(today().year());
    auto w = open(11);
    w->btnNewClick();
    // A new purchase already holds today's date; it is cleared so that the digits do not mix with
    // it.
    w->edDFact->clear();
    // Real key presses are sent, since setText would bypass the handling of typed input. Day comes
    // first: 0112 and the year must read 01/12.
    QTest::keyClicks(w->edDFact, QStringLiteral("0112") + year);
    w->edDFactFour->clear();
    QTest::keyClicks(w->edDFactFour, QStringLiteral("2811") + year);
    EXPECT_EQ(w->edDFact->text(), QStringLiteral("01/12/") + year);
    {
        MsgBoxScript box({mrYes, mrYes});
        // On failure the collected messages are printed, which tells which check refused the save.
        EXPECT_TRUE(w->btnSaveClick()) << box.texts().join(QLatin1Char('|')).toStdString();
    }
    // The database gives dates year first, so 0112 comes back as 12-01 and 2811 as 11-28; a swap
    // of day and month would show here.
    EXPECT_EQ(text(QStringLiteral("SELECT DFACT || '|' || DFACTFOUR FROM FENT_H WHERE ID_FACT=%1").arg(w->IdFact)),
              QStringLiteral("%1-12-01|%1-11-28").arg(year));
    // An impossible day typed so stays as typed and is refused.
    auto again = open(11);
    again->btnNewClick();
    again->edDFact->clear();
    QTest::keyClicks(again->edDFact, QStringLiteral("3102") + year);
    MsgBoxScript box;
    EXPECT_FALSE(again->btnSaveClick());
    // The message quotes 31/02 with its slashes: the digits are laid out as a date even when the
    // day does not exist, and are not replaced by a nearby valid one.
    EXPECT_EQ(box.texts(), QStringList({ImpossibleDateMessage(QStringLiteral("31/02/") + year)}));
}
