// Packaging notes of both sides (editor, returned-packaging dialog, list) and
// the packaging balance they feed.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include "MasterdataTestUtil.h"
#include "masterdata/UDetEmb.h"
#include "masterdata/UEmballage.h"
#include "masterdata/UListClient.h"
#include "masterdata/UListEmb.h"
#include "masterdata/UListFour.h"
#include "money/Figures.h"
#include "ui/UInputQuery.h"
#include "ui/UListFrame.h"
#include "ui/URecordFrame.h"

using namespace mdtest;

namespace {

// Fixture for the packaging notes: one customer and one supplier, two packaging types and a
// message script. The tests click the editor's buttons, answer the dialogs through queued steps,
// then compare the rows stored and the balance worked out from them.
class PackagingNotes : public MasterdataTest {
protected:
    // Customer and supplier both get id 7 on purpose: a balance or a note read from the wrong side
    // would still find a party, and the differing quantities then show the mix-up. A driver is on
    // file too, though no test picks one.
    void SetUp() override {
        MasterdataTest::SetUp();
        caisse = addType(1, QStringLiteral("CAISSE"));
        palette = addType(2, QStringLiteral("PALETTE"));
        exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (7, 'ALPHA')"));
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (7, 'GAMMA')"));
        const qint64 chauf = addRef(QStringLiteral("FCHAUF"), QStringLiteral("ID_CHAUF"), QStringLiteral("NOM"),
                                    QStringLiteral("KARIM"));
        (void)chauf;
        conn().Commit();
    }
    // Inserts with ID_EMB 0 and hands back the ID_EMB that the insert returns. The tests build
    // their SQL and expected strings from that value, so they do not depend on which ids the two
    // types receive.
    qint64 addType(int order, const QString& label) {
        return rows::InsertReturning(conn(), QStringLiteral("FEMB"),
                                     {{QStringLiteral("ID_EMB"), 0},
                                      {QStringLiteral("NO_ORD"), order},
                                      {QStringLiteral("LIBELLE"), label},
                                      {QStringLiteral("PRIX"), 5}},
                                     QStringLiteral("ID_EMB"));
    }
    // The party picker: chooses the first row.
    static ModalScript::Step pickParty() {
        // Serves both sides: the cast tells which picker opened, party 7 is written straight into
        // its fields, and the step answers Accepted. A dialog that is neither picker is accepted
        // unchanged.
        return [](QDialog* d) {
            if (auto* c = qobject_cast<TfrmListClient*>(d)) {
                c->IdClient = 7;
                c->ClientName = QStringLiteral("ALPHA");
            } else if (auto* f = qobject_cast<TfrmListFour*>(d)) {
                f->IdFour = 7;
                f->FourName = QStringLiteral("GAMMA");
            }
            return int(QDialog::Accepted);
        };
    }
    // The returned-packaging dialog answered with these quantities (by type).
    static ModalScript::Step returned(std::vector<std::pair<qint64, QString>> typed) {
        // Rows are matched on the type id in column 1 and the quantity goes into column 3; types
        // not listed keep what Prepare loaded. The list is captured by copy because the step runs
        // after this function has returned. The dialog's own result is passed on, so an OK that
        // was refused is not reported as accepted.
        return [typed](QDialog* d) {
            auto* det = qobject_cast<TfrmDetEmb*>(d);
            det->Prepare();
            for (const auto& [emb, qte] : typed)
                for (int r = 0; r < det->grdEmb->rowCount(); ++r)
                    if (det->grdEmb->item(r, 1)->text() == QString::number(emb)) det->grdEmb->item(r, 3)->setText(qte);
            clickButton(d, QStringLiteral("btnOk"));
            return d->result();
        };
    }
    // A new note saved on the editor's side, number as proposed unless typed.
    void newNote(TFrmEmballage& e, ModalScript& modal, const QString& number = QString()) {
        // The step has to be queued before the click, because btnNew opens the party picker at
        // once and the click returns after the picker has closed.
        modal.push(pickParty());
        clickButton(&e, QStringLiteral("btnNew"));
        if (!number.isEmpty()) typeInto(&e, QStringLiteral("edNoFact"), number);
        clickButton(&e, QStringLiteral("btnSave"));
    }
    // Builds a new Figures on each call, so a balance read after a save or a delete cannot reuse
    // one read earlier. The party is fixed at 7; the side decides whether that means ALPHA or
    // GAMMA.
    qint64 balance(PartySide side, const QDate& d, qint64 emb) {
        return Figures(DM()->NARDEX, WC().ExerciseYear).PackagingBalance(side, 7, d, emb);
    }
    // Gives one "type=quantity" string per line, for instance "1=6" for six of type 1. The cast
    // drops the decimals of the stored quantity so that the strings compare simply.
    QStringList lines(const QString& table) {
        return sqltest::column(conn(),
                               QStringLiteral("SELECT ID_EMB || '=' || CAST(QTE AS INTEGER) FROM %1 "
                                              "ORDER BY ID_FACT, ID_EMB")
                                   .arg(table));
    }
    qint64 caisse = 0, palette = 0;
    // Collects every message of the test. Its calls add up until a test clears them, so a check of
    // the exact texts needs a clear beforehand if earlier messages were expected.
    MsgBoxScript box;
};

} // namespace

// The refusals are provoked one at a time: each step corrects what the step before was refused
// for, so the single message it gets shows which check comes next.
TEST_F(PackagingNotes, SaveChecksInOrderThenNumbersPaddedAndUniquePerSide) {
    TFrmEmballage e;
    e.Side = QStringLiteral("C");
    e.Prepare();
    EXPECT_EQ(e.IdFact, -1);
    ModalScript modal;
    modal.push([](QDialog*) { return int(QDialog::Rejected); }); // the picker closed without a party
    clickButton(&e, QStringLiteral("btnNew"));
    // Closing the picker without a choice does not abandon the new note. The entry stays open
    // without a party, which is what lets the last step below reach the missing customer message.
    EXPECT_EQ(e.State(), QStringLiteral("I"));
    EXPECT_EQ(e.edNoFact->text(), QStringLiteral("00001"));
    const int year = WC().ExerciseYear;
    // The first step leaves the date empty as well, yet only the number is complained of, so the
    // number is checked before the date. Day 32 does not exist, while 1 January of the next year
    // is a real date that fails on the year alone.
    const struct {
        const char* number;
        QString date;
        QString message;
    } steps[] = {
        {" ", QString(), QStringLiteral("le N° du Bon est manquant !")},
        {"1", QStringLiteral("32/01/%1").arg(year), QStringLiteral("La Date du Bon est invalide !")},
        {"1", QStringLiteral("01/01/%1").arg(year + 1),
         QStringLiteral("La Date du Bon ne correspond pas à l'exercice en cours !\rVeuillez vérifier la date de "
                        "votre système.")},
        {"1", QStringLiteral("01/01/%1").arg(year), QStringLiteral("Le code client est manquant !")},
    };
    for (const auto& s : steps) {
        // Cleared on every pass because the comparison below wants exactly one message: a second
        // complaint in the same save would fail it.
        box.calls.clear();
        typeInto(&e, QStringLiteral("edNoFact"), QLatin1String(s.number));
        typeInto(&e, QStringLiteral("edDate"), s.date);
        clickButton(&e, QStringLiteral("btnSave"));
        EXPECT_EQ(box.texts(), QStringList{s.message});
    }
    modal.push(pickParty());
    clickButton(&e, QStringLiteral("btnParty"));
    typeInto(&e, QStringLiteral("edNoFact"), QStringLiteral("12"));
    clickButton(&e, QStringLiteral("btnSave"));
    EXPECT_EQ(e.State(), QStringLiteral("B"));
    // The typed 12 is stored filled up to five digits. The driver and the truck were left
    // unchosen, which is stored as -1 and not as null.
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT || '|' || ID_CLIENT || '|' || ID_CHAUF || '|' || ID_CAMION "
                                  "FROM FENT_EMB_CL")),
              QStringLiteral("00012|7|-1|-1"));
    // A typed 12 again is refused, whichever note was shown.
    box.calls.clear();
    modal.push(pickParty());
    clickButton(&e, QStringLiteral("btnNew"));
    // With 00012 as the one stored note the proposal is 13: it follows the stored number, not the
    // count of notes, which would give 2.
    EXPECT_EQ(e.edNoFact->text(), QStringLiteral("00013"));
    // The text "12" differs from the stored "00012", yet it is refused, so the comparison does not
    // rest on the raw text. A number typed by the user is refused; only a proposed one moves on,
    // as the last test of this group shows.
    typeInto(&e, QStringLiteral("edNoFact"), QStringLiteral("12"));
    clickButton(&e, QStringLiteral("btnSave"));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Ce N° de Bon est déjà attribué !")});
    clickButton(&e, QStringLiteral("btnCancel"));
    // The supplier side may use the same number; its year is the session's.
    TFrmEmballage f;
    f.Side = QStringLiteral("F");
    f.Prepare();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Bons d'Emballage - Fournisseur"));
    // The same script answers again, this time with the supplier picker. The customer's 00012 does
    // not stand in the way, since the supplier notes have their own table.
    newNote(f, modal, QStringLiteral("12"));
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT || '|' || ID_FOUR || '|' || ANNEE FROM FENT_EMB_FR")),
              QStringLiteral("00012|7|%1").arg(QDate::currentDate().year()));
}

// Follows one balance through every change of a note. It is the opening quantity, plus what went
// out on invoices, minus what the notes say came back; each expected figure below is that sum at
// that moment.
TEST_F(PackagingNotes, ReturnedQuantitiesAndTheBalanceThroughSaveChangeAndDeleteOnBothSides) {
    const QDate today = QDate::currentDate();
    // Opening balances and what went out on an invoice line of an article of that packaging.
    exec(QStringLiteral("INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('C', 7, %1, 10)").arg(caisse));
    exec(QStringLiteral("INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('F', 7, %1, 4)").arg(caisse));
    // The article carries the packaging type and a COND of 1, so the 5 units sold further down
    // count as 5 packagings out: 10 + 5 = 15.
    exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, COND, ID_EMBALLAGE) VALUES (1, 'BIERE', 1, %1)").arg(caisse));
    exec(
        QStringLiteral("INSERT INTO FENT (ID_FACT, ID_CLIENT, DFACT, AVOIR, MP, NOFACT) VALUES (1, 7, '%1', 1, 0, '1')")
            .arg(today.toString(Qt::ISODate)));
    exec(QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR) VALUES (1, 1, 1, 5, 1)"));
    conn().Commit();
    EXPECT_EQ(balance(PartySide::Customer, today, caisse), 15);

    ModalScript modal;
    TFrmEmballage e;
    e.Side = QStringLiteral("C");
    e.Prepare();
    newNote(e, modal);
    ASSERT_GT(e.IdFact, 0);
    // Whole numbers only: a decimal or a text is refused and nothing is written.
    for (const char* bad : {"2.5", "x"}) {
        box.calls.clear();
        modal.push([&, bad](QDialog* d) {
            auto* det = qobject_cast<TfrmDetEmb*>(d);
            det->Prepare();
            det->grdEmb->item(0, 3)->setText(QLatin1String(bad));
            clickButton(d, QStringLiteral("btnOk"));
            EXPECT_EQ(det->grdEmb->currentRow(), 0);
            return int(QDialog::Rejected);
        });
        clickButton(&e, QStringLiteral("btnRendu"));
        // "2.5" is a number but not a whole one, "x" is no number at all; the two cases have
        // separate messages.
        EXPECT_EQ(box.texts(),
                  QStringList{bad[0] == 'x' ? QStringLiteral("Quantité rendue non numérique !")
                                            : QStringLiteral("La quantité rendue doit être un nombre entier !")});
    }
    EXPECT_EQ(lines(QStringLiteral("FDET_EMB_CL")), QStringList());
    // A negative return is accepted and raises the balance: the pallets start at 0, and 0 - (-2) =
    // 2. The crates go from 15 to 15 - 6 = 9.
    modal.push(returned({{caisse, QStringLiteral("6")}, {palette, QStringLiteral("-2")}}));
    clickButton(&e, QStringLiteral("btnRendu"));
    EXPECT_EQ(lines(QStringLiteral("FDET_EMB_CL")),
              (QStringList{QStringLiteral("%1=6").arg(caisse), QStringLiteral("%1=-2").arg(palette)}));
    EXPECT_EQ(e.LineCount(), 2);
    EXPECT_EQ(balance(PartySide::Customer, today, caisse), 9);
    EXPECT_EQ(balance(PartySide::Customer, today, palette), 2);
    // Yesterday neither today's invoice nor today's note counts, so the opening 10 is left alone.
    EXPECT_EQ(balance(PartySide::Customer, today.addDays(-1), caisse), 10); // dated by the note
    // Changed, then 0 deletes the line.
    modal.push(returned({{caisse, QStringLiteral("8")}, {palette, QStringLiteral("0")}}));
    clickButton(&e, QStringLiteral("btnRendu"));
    EXPECT_EQ(lines(QStringLiteral("FDET_EMB_CL")), QStringList{QStringLiteral("%1=8").arg(caisse)});
    EXPECT_EQ(balance(PartySide::Customer, today, caisse), 7);
    EXPECT_EQ(balance(PartySide::Customer, today, palette), 0);
    // Deleting the note gives the quantities back to the balance.
    box.push(mrYes);
    clickButton(&e, QStringLiteral("btnDelete"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_EMB_CL")), 0);
    EXPECT_EQ(lines(QStringLiteral("FDET_EMB_CL")), QStringList());
    EXPECT_EQ(balance(PartySide::Customer, today, caisse), 15);

    // The supplier side, on its own tables.
    TFrmEmballage f;
    f.Side = QStringLiteral("F");
    f.Prepare();
    newNote(f, modal);
    modal.push(returned({{caisse, QStringLiteral("3")}}));
    clickButton(&f, QStringLiteral("btnRendu"));
    EXPECT_EQ(lines(QStringLiteral("FDET_EMB_FR")), QStringList{QStringLiteral("%1=3").arg(caisse)});
    // 4 - 3 = 1 on the supplier side, while the customer with the same id 7 keeps 15.
    EXPECT_EQ(balance(PartySide::Supplier, today, caisse), 1);
    EXPECT_EQ(balance(PartySide::Customer, today, caisse), 15);
    // The line deleted from the editor.
    box.push(mrYes);
    clickButton(&f, QStringLiteral("btnDelLine"));
    EXPECT_EQ(lines(QStringLiteral("FDET_EMB_FR")), QStringList());
    EXPECT_EQ(balance(PartySide::Supplier, today, caisse), 4);
}

TEST_F(PackagingNotes, OpeningPositionsFindAndTheListOfASide) {
    const int year = WC().ExerciseYear;
    // The days run against the numbers: by date the order is 00001 (5th), 00003 (7th), 00002
    // (9th). Moving by id or by number would therefore stop on a different note than moving by
    // date.
    for (const auto& [id, no, day] : {std::tuple{1, "00001", 5}, std::tuple{2, "00002", 9}, std::tuple{3, "00003", 7}})
        exec(QStringLiteral("INSERT INTO FENT_EMB_CL (ID_FACT, ID_CLIENT, NOFACT, DFACT) VALUES (%1, 7, '%2', '%3')")
                 .arg(id)
                 .arg(QLatin1String(no), QDate(year, 1, day).toString(Qt::ISODate)));
    conn().Commit();
    {
        // Side is not set here, and the customer notes appear all the same: that is the editor's
        // default side.
        TFrmEmballage e; // -1: the oldest date
        e.Prepare();
        EXPECT_EQ(e.IdFact, 1);
        clickButton(&e, QStringLiteral("btnPrior")); // towards newer dates
        EXPECT_EQ(e.IdFact, 3);
    }
    TFrmEmballage e; // an unknown id: the newest
    e.IdFact = 99;
    e.Prepare();
    EXPECT_EQ(e.IdFact, 2);
    EXPECT_EQ(e.lNom->text(), QStringLiteral("ALPHA"));
    // Returns a step, not a result: the text is kept by copy until btnFind opens the query dialog
    // and the step types it there.
    auto find = [](const QString& t) {
        return [t](QDialog* d) {
            qobject_cast<TfrmInputQuery*>(d)->edValue->setText(t);
            return int(QDialog::Accepted);
        };
    };
    // One step is used up by each btnFind, in this order. "3" finds 00003 without its zeros,
    // "00001" is found as written, and "44" matches nothing.
    ModalScript modal({find(QStringLiteral("3")), find(QStringLiteral("00001")), find(QStringLiteral("44"))});
    clickButton(&e, QStringLiteral("btnFind"));
    EXPECT_EQ(e.IdFact, 3);
    clickButton(&e, QStringLiteral("btnFind"));
    EXPECT_EQ(e.IdFact, 1);
    clickButton(&e, QStringLiteral("btnFind"));
    // The message quotes the text as typed, not padded to 00044, and the note shown before the
    // failed search stays on screen.
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("44 : Ce No de Bon est introuvable ! ")});
    EXPECT_EQ(e.IdFact, 1);

    TfrmListEmb l;
    l.Side = QStringLiteral("C");
    l.Prepare();
    EXPECT_EQ(l.windowTitle(), QStringLiteral("Bons d'Emballage - Client"));
    ASSERT_EQ(l.List->rowCount(), 3);
    // The list runs from the newest date down, so row 0 is 00002 and row 1, deleted below, is
    // 00003.
    EXPECT_EQ(cell(l.List->grid(), 0, QStringLiteral("NOFACT")), QStringLiteral("00002"));
    EXPECT_EQ(cell(l.List->grid(), 0, QStringLiteral("NOM")), QStringLiteral("ALPHA"));
    l.List->setCurrentRow(1);
    box.calls.clear();
    box.push(mrYes);
    clickButton(&l, QStringLiteral("btnDelete"));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer ce Bon ?")});
    EXPECT_EQ(sqltest::column(conn(), QStringLiteral("SELECT NOFACT FROM FENT_EMB_CL ORDER BY NOFACT")),
              (QStringList{QStringLiteral("00001"), QStringLiteral("00002")}));
    TfrmListEmb s;
    s.Side = QStringLiteral("F");
    s.Prepare();
    // No supplier note was inserted, so an empty list shows that this side does not read the
    // customer table.
    EXPECT_EQ(s.List->rowCount(), 0);
}

// Tries each way of changing a note in turn: buttons, pop-up menu, the commands themselves, the
// dialog's save and the list. The seeded line of 2 and its header must still be there at the end.
TEST_F(PackagingNotes, WithoutTheWriteRightOfItsSideNoNoteChanges) {
    exec(QStringLiteral("INSERT INTO FENT_EMB_CL (ID_FACT, ID_CLIENT, NOFACT, DFACT) VALUES (1, 7, '00001', '%1')")
             .arg(QDate::currentDate().toString(Qt::ISODate)));
    exec(QStringLiteral("INSERT INTO FDET_EMB_CL (ID_FACT, ID_EMB, QTE) VALUES (1, %1, 2)").arg(caisse));
    conn().Commit();
    // The right is taken away after the rows are committed and before the editor is opened, so its
    // buttons are already disabled when they are examined.
    denyWrite(QStringLiteral("mnEmbClient"));
    TFrmEmballage e;
    e.Prepare();
    ASSERT_EQ(e.IdFact, 1);
    for (const char* b : {"btnNew", "btnEdit", "btnDelete", "btnRendu", "btnDelLine"})
        EXPECT_FALSE(findControl<QPushButton>(&e, QLatin1String(b))->isEnabled()) << b;
    ModalScript modal;
    box.calls.clear();
    // Triggering the menu entries must not even produce a refusal: without any message, none of
    // them got as far as a command.
    for (QAction* a : e.popup->actions()) a->trigger();
    EXPECT_EQ(box.calls.size(), 0u);
    // Called directly, past the disabled buttons, to prove that the commands check the right
    // themselves.
    for (auto f : {&TFrmEmballage::EnterReturned, &TFrmEmballage::DeleteLine}) RunAction([&] { (e.*f)(); });
    RunAction([&] { e.Record->deleteRecord(); });
    TfrmDetEmb det;
    det.Side = QStringLiteral("C");
    det.IdFact = 1;
    det.Prepare();
    det.grdEmb->item(0, 3)->setText(QStringLiteral("9"));
    RunAction([&] { det.Save(); });
    TfrmListEmb l;
    l.Side = QStringLiteral("C");
    l.Prepare();
    l.List->trigger(l.mnDelete);
    // Five refusals: the returned quantities, the line deletion, the record deletion, the dialog's
    // Save and the list's delete. The 9 typed into the dialog therefore does not reach the table.
    EXPECT_EQ(box.texts(), (QStringList{kDenied, kDenied, kDenied, kDenied, kDenied}));
    EXPECT_EQ(lines(QStringLiteral("FDET_EMB_CL")), QStringList{QStringLiteral("%1=2").arg(caisse)});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_EMB_CL")), 1);
}

TEST_F(PackagingNotes, AProposedNumberTakenMeanwhileMovesOn) {
    TFrmEmballage e;
    e.Prepare();
    ModalScript modal({pickParty()});
    clickButton(&e, QStringLiteral("btnNew"));
    EXPECT_EQ(e.edNoFact->text(), QStringLiteral("00001"));
    // The row is stored between the proposal and the save, as another workstation could do. The
    // editor still shows 00001 at this point.
    exec(
        QStringLiteral("INSERT INTO FENT_EMB_CL (ID_FACT, ID_CLIENT, NOFACT, DFACT) VALUES (900, 7, '00001', "
                       "CURRENT_DATE)"));
    conn().Commit();
    clickButton(&e, QStringLiteral("btnSave"));
    // No message at all: unlike a typed duplicate, a proposal that has been taken is replaced by
    // the next number without troubling the user. Both notes end up stored.
    EXPECT_EQ(box.texts(), QStringList());
    EXPECT_EQ(e.edNoFact->text(), QStringLiteral("00002"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_EMB_CL")), 2);
}
