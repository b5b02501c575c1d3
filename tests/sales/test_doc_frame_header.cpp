// The header side of the document frame on the delivery-note kind: the number
// proposed and kept (typed, padded, taken meanwhile, past the column), the save
// checks in their order, previous and next asking before a typed header is
// dropped, and a failed save that keeps what was typed.
#include <QTest>
#include "ui/DateField.h"
#include "ui/UMsgBox.h"
#include "platform/Format.h"
#include "sales/DocumentEditor.h"
#include "test_doc_fixture.h"

using namespace salestest;

namespace {

class DocFrameHeader : public SalesTest {
protected:
    std::unique_ptr<DocumentEditor> open(qint64 id = -1) {
        auto w = std::make_unique<DocumentEditor>(DeliveryNoteConfig());
        w->IdFact = id;
        w->show();
        return w;
    }
    void note(qint64 id, const QString& no, const QDate& date) { addHeader(QStringLiteral("FENT_L"), id, no, date); }
    // New, the picker cancelled, customer 1.
    void startNew(DocumentEditor* w) {
        ModalScript modal;
        w->btnNewClick();
        w->edCdClient->setText(QStringLiteral("1"));
    }
    int notes() { return scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_L")); }
};

} // namespace

TEST_F(DocFrameHeader, TheProposalFollowsTheGreatestValueAndStopsAtTheColumnsEnd) {
    // FENT_L.NOFACT holds six characters: a five-digit kind goes on past 99999.
    struct Case {
        QStringList stored;
        const char* proposed; // empty: "new" is refused
    };
    const Case cases[] = {
        {{}, "00001"},         {{"00007", "X12"}, "00008"},
        {{"99999"}, "100000"}, {{"99999", "100000"}, "100001"}, // the value, not the text order
        {{"999999"}, ""},
    };
    qint64 id = 100;
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM FENT_L"));
        for (const QString& no : c.stored) note(++id, no, today());
        dm->NARDEX.Commit();
        auto w = open();
        MsgBoxScript box;
        ModalScript modal;
        w->btnNewClick();
        const std::string label = c.stored.join(',').toStdString();
        if (*c.proposed) {
            EXPECT_EQ(w->EditState, QStringLiteral("I")) << label;
            EXPECT_EQ(w->edNoFact->text(), QLatin1String(c.proposed)) << label;
            EXPECT_TRUE(box.calls.empty()) << label;
        } else {
            EXPECT_EQ(w->EditState, QStringLiteral("B")) << label;
            EXPECT_EQ(box.texts(),
                      QStringList{QStringLiteral("Tous les numéros de BL sont utilisés (le dernier est 999999) !\r"
                                                 "Aucun nouveau document ne peut être enregistré.")})
                << label;
            EXPECT_TRUE(modal.shown.empty()) << label; // not even the picker
        }
    }
    // A six-digit proposal is stored as it is.
    exec(QStringLiteral("DELETE FROM FENT_L"));
    note(200, QStringLiteral("99999"), today());
    auto w = open();
    startNew(w.get());
    MsgBoxScript box({mrYes});
    ASSERT_TRUE(w->btnSaveClick());
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT FROM FENT_L WHERE ID_FACT=%1").arg(w->IdFact)),
              QStringLiteral("100000"));
}

TEST_F(DocFrameHeader, AKeptProposalTakenMeanwhileMovesOnATypedOneIsRefused) {
    note(1001, QStringLiteral("00004"), today());
    auto w = open();
    startNew(w.get());
    ASSERT_EQ(w->edNoFact->text(), QStringLiteral("00005"));
    // Another workstation stores the proposal before this one saves.
    note(1002, QStringLiteral("00005"), today());
    dm->NARDEX.Commit();
    {
        MsgBoxScript box({mrYes});
        ASSERT_TRUE(w->btnSaveClick());
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer le B.L ?")});
    }
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("00006"));
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT FROM FENT_L WHERE ID_FACT=%1").arg(w->IdFact)),
              QStringLiteral("00006"));

    // A number the user typed is never replaced by another one.
    startNew(w.get());
    typeInto(w.get(), QStringLiteral("edNoFact"), QStringLiteral("5"));
    MsgBoxScript box({mrYes});
    EXPECT_FALSE(w->btnSaveClick());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Ce N° du BL est déjà attribué !")});
    EXPECT_EQ(w->EditState, QStringLiteral("I"));
    EXPECT_EQ(notes(), 3);
}

TEST_F(DocFrameHeader, TheTypedNumberIsInsertedOrRefusedInTheSameStep) {
    // The check and the insert are one step: a typed number stored between
    // them is refused by the insert itself, nothing written.
    note(1001, QStringLiteral("00004"), today());
    NumberingRule rule{QStringLiteral("FENT_L"), QStringLiteral("GEN_ID_FENT_L"), 5, false, QStringLiteral("BL")};
    rule.columnLength = 6;
    const QVariantMap values{{QStringLiteral("DFACT"), today()}, {QStringLiteral("ID_CLIENT"), 1}};
    struct Case {
        const char* number;
        bool typed;
        const char* stored; // empty: refused
        bool taken;
    };
    const Case cases[] = {
        {"00004", true, "", true}, // typed and used: refused
        {"00004", false, "00005", false}, // the kept proposal moves on
        {"00009", true, "00009", false}, // typed and free
        {"1234567", true, "", false}, // longer than the column
    };
    for (const Case& c : cases) {
        QString refusal;
        bool taken = false;
        const auto h =
            InsertNumberedDocHeader(*dm, rule, values, today(), &refusal,
                                    NumberChoice{QLatin1String(c.number), c.typed, QString(), false}, &taken);
        EXPECT_EQ(taken, c.taken) << c.number;
        if (*c.stored) {
            ASSERT_TRUE(h) << c.number;
            EXPECT_EQ(h->number, QLatin1String(c.stored));
        } else {
            EXPECT_FALSE(h) << c.number;
            EXPECT_EQ(refusal.isEmpty(), c.taken) << c.number;
        }
    }
    EXPECT_EQ(notes(), 3);
}

TEST_F(DocFrameHeader, SaveChecksComeInOrderAndTheFirstFailureWritesNothing) {
    const int year = today().year();
    const QDate stored(year, 6, 15), earlier(year, 6, 1), later(year, 7, 1);
    note(1001, QStringLiteral("00007"), stored);
    struct Case {
        const char* number;
        QString date;
        const char* client;
        std::deque<int> answers;
        QStringList expected; // the messages, in order
        bool saved;
    };
    const Case cases[] = {
        {"", FormatDate(later), "1", {}, {QStringLiteral("le N° du BL est manquant !")}, false},
        {"7", FormatDate(later), "1", {}, {QStringLiteral("Ce N° du BL est déjà attribué !")}, false},
        {"8",
         QStringLiteral("31/02/%1").arg(year),
         "1",
         {},
         {ImpossibleDateMessage(QStringLiteral("31/02/%1").arg(year))},
         false},
        {"8",
         FormatDate(QDate(year - 1, 6, 1)),
         "1",
         {},
         {QStringLiteral("La date du BL ne correspond pas à l'exercice en cours !")},
         false},
        // A greater number dated before a smaller one asks.
        {"8",
         FormatDate(earlier),
         "1",
         {mrNo},
         {QStringLiteral("Incompatibilité entre le No du BL et sa Date !\r\rBL actuel No : 00008, Daté du : ") +
          FormatDate(earlier) + QStringLiteral("\rBL existant No : 00007,  Daté du : ") + FormatDate(stored) +
          QStringLiteral("\rContinuer ?")},
         false},
        {"8", FormatDate(later), "", {}, {QStringLiteral("Le code client est manquant !")}, false},
        {"8", FormatDate(later), "1", {mrNo}, {QStringLiteral("Enregistrer le B.L ?")}, false},
        // A smaller number dated after a greater one asks nothing.
        {"6", FormatDate(later), "1", {mrYes}, {QStringLiteral("Enregistrer le B.L ?")}, true},
    };
    auto w = open(1001);
    for (const Case& c : cases) {
        if (w->EditState == QLatin1String("B")) {
            ModalScript modal;
            w->btnNewClick();
        }
        typeInto(w.get(), QStringLiteral("edNoFact"), QLatin1String(c.number));
        typeInto(w.get(), QStringLiteral("edDFact"), c.date);
        w->edCdClient->setText(QLatin1String(c.client));
        MsgBoxScript box(c.answers);
        EXPECT_EQ(w->btnSaveClick(), c.saved) << c.number;
        EXPECT_EQ(box.texts(), c.expected) << c.number;
        EXPECT_EQ(notes(), c.saved ? 2 : 1) << c.number;
    }
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT || '|' || MTHT || '|' || TRIM(USERID) FROM FENT_L WHERE ID_FACT=%1")
                       .arg(w->IdFact)),
              QStringLiteral("00006|0.00|MANAGER"));
    EXPECT_EQ(w->EditState, QStringLiteral("B"));
    EXPECT_TRUE(w->btnAddLine->isEnabled()); // ready for its lines
}

// The header's date is read as the user typed it: a day that does not exist
// is told and kept for correction (never made the month's last day), digits
// alone are the date, a day typed over the whole field selected is kept.
TEST_F(DocFrameHeader, TheDateIsSavedAsTypedOrRefusedWithItsMessage) {
    const int year = today().year();
    const QString y = QString::number(year);
    struct Case {
        QString typed;
        bool overSelection; // typed over the whole field selected (as after Tab), nothing deleted first
        QString shown; // the field afterwards
        QDate saved; // invalid: refused
        QString message; // the refusal
    };
    const Case cases[] = {
        {"31/02/" + y, false, "31/02/" + y, QDate(), ImpossibleDateMessage("31/02/" + y)},
        {"31/04/" + y, true, "31/04/" + y, QDate(), ImpossibleDateMessage("31/04/" + y)},
        {"3112" + y, false, "31/12/" + y, QDate(year, 12, 31), QString()},
        {"05/03/" + y, true, "05/03/" + y, QDate(year, 3, 5), QString()},
        {"5/3/" + y, false, "05/03/" + y, QDate(year, 3, 5), QString()},
        {"05/3/" + y, true, "05/03/" + y, QDate(year, 3, 5), QString()},
    };
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM FENT_L"));
        dm->NARDEX.Commit();
        auto w = open();
        startNew(w.get());
        if (c.overSelection) {
            w->edDFact->setFocus();
            w->edDFact->selectAll();
            QTest::keyClicks(w->edDFact, c.typed);
        } else {
            typeInto(w.get(), QStringLiteral("edDFact"), c.typed);
        }
        const std::string label = c.typed.toStdString();
        MsgBoxScript box({mrYes});
        EXPECT_EQ(w->btnSaveClick(), c.saved.isValid()) << label;
        EXPECT_EQ(w->edDFact->text(), c.shown) << label;
        if (c.saved.isValid()) {
            EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer le B.L ?")}) << label;
            EXPECT_EQ(text(QStringLiteral(
                          "SELECT LPAD(EXTRACT(DAY FROM DFACT), 2, '0') || '/' || "
                          "LPAD(EXTRACT(MONTH FROM DFACT), 2, '0') || '/' || EXTRACT(YEAR FROM DFACT) FROM FENT_L")),
                      FormatDate(c.saved))
                << label;
        } else {
            EXPECT_EQ(box.texts(), QStringList{c.message}) << label;
            EXPECT_EQ(notes(), 0) << label;
            EXPECT_EQ(w->EditState, QStringLiteral("I")) << label;
            EXPECT_EQ(w->focusWidget(), w->edDFact) << label;
        }
    }
}

TEST_F(DocFrameHeader, PreviousAndNextAskBeforeDroppingATypedHeader) {
    note(1001, QStringLiteral("00001"), today());
    note(1002, QStringLiteral("00002"), today());
    note(1003, QStringLiteral("00003"), today());
    struct Case {
        bool fromNew; // else a change of the shown document
        bool next;
        std::deque<int> answers;
        const char* shown; // the number shown afterwards
        const char* state;
        int notes;
    };
    const Case cases[] = {
        {false, false, {mrCancel}, "00002", "E", 3}, // stays, typed values kept
        {false, false, {mrNo}, "00001", "B", 3}, // dropped, previous shown
        {false, true, {mrYes, mrYes}, "00003", "B", 3}, // saved, then next
        {true, false, {mrNo}, "00003", "B", 3}, // previous of the proposal 00004
        {true, false, {mrYes, mrYes}, "00003", "B", 4}, // the new note saved, then its previous
    };
    for (const Case& c : cases) {
        auto w = open(1002);
        if (c.fromNew) {
            ModalScript modal;
            w->btnNewClick();
            w->edCdClient->setText(QStringLiteral("1"));
        } else {
            w->btnEditClick();
        }
        typeInto(w.get(), QStringLiteral("edNB"), QStringLiteral("tape"));
        MsgBoxScript box(c.answers);
        QTest::keyClick(w.get(), c.next ? Qt::Key_PageDown : Qt::Key_PageUp);
        ASSERT_FALSE(box.texts().isEmpty());
        EXPECT_EQ(box.texts().first(),
                  QStringLiteral("Les informations modifiées n'ont pas été enregistrées !\r"
                                 "Voulez-vous les enregistrer maintenant ?"));
        EXPECT_EQ(w->edNoFact->text(), QLatin1String(c.shown));
        EXPECT_EQ(w->EditState, QLatin1String(c.state));
        if (QLatin1String(c.state) == QLatin1String("E")) {
            EXPECT_EQ(w->edNB->text(), QStringLiteral("tape"));
        }
        EXPECT_EQ(notes(), c.notes);
    }
    EXPECT_EQ(text(QStringLiteral("SELECT NB FROM FENT_L WHERE ID_FACT=1002")), QStringLiteral("tape"));
    // In browse state nothing is asked.
    auto w = open(1002);
    MsgBoxScript box;
    w->btnNextClick();
    EXPECT_TRUE(box.calls.empty());
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("00003"));
}

TEST_F(DocFrameHeader, AFailedSaveRollsBackAndKeepsTheTypedHeader) {
    note(1001, QStringLiteral("00001"), today());
    exec(QStringLiteral("CREATE EXCEPTION E_TEST_PANNE 'panne'"));
    dm->NARDEX.Commit();
    exec(
        QStringLiteral("CREATE TRIGGER TEST_FENT_L_PANNE FOR FENT_L BEFORE INSERT OR UPDATE AS BEGIN "
                       "IF (NEW.NB = 'PANNE') THEN EXCEPTION E_TEST_PANNE; END"));
    dm->NARDEX.Commit();
    auto w = open(1001);
    for (const bool creating : {false, true}) {
        if (creating) {
            startNew(w.get());
        } else {
            w->btnEditClick();
        }
        typeInto(w.get(), QStringLiteral("edNB"), QStringLiteral("PANNE"));
        const QString number = w->edNoFact->text();
        {
            MsgBoxScript box({mrYes});
            RunAction([&] { w->btnSaveClick(); });
            EXPECT_EQ(box.calls.size(), 2u); // the question, then the engine's message
            EXPECT_EQ(w->EditState, QLatin1String(creating ? "I" : "E"));
            EXPECT_EQ(w->edNB->text(), QStringLiteral("PANNE"));
            EXPECT_EQ(w->edNoFact->text(), number);
            EXPECT_EQ(notes(), 1);
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_L WHERE NB='PANNE'")), 0);
        }
        // Mended, the same window saves.
        typeInto(w.get(), QStringLiteral("edNB"), QStringLiteral("repare"));
        MsgBoxScript box({mrYes});
        EXPECT_TRUE(w->btnSaveClick());
        EXPECT_EQ(w->EditState, QStringLiteral("B"));
    }
    EXPECT_EQ(notes(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_L WHERE NB='repare'")), 2);
}
