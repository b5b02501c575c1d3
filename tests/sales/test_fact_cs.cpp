// The till-ticket editor on tickets written the way the counter program writes
// them: the save's checks and questions, line changes with the cash part and
// the loyalty points, rights from buttons and keys, deletion, find.
#include "ui/DateField.h"
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include "DocHarness.h"
#include "documents/DocStamp.h"
#include "documents/UFindFact.h"
#include "printing/UPreview.h"
#include "printing/URptFact_CS.h"
#include "sales/UAddArt.h"
#include "sales/UFact_CS.h"
#include "ui/UListFrame.h"
#include "sales/UQte.h"

using namespace docharness;

namespace {

// Runs the ticket window against tickets written straight into FENT_CS and FDET_CS, then compares
// the stored rows, the customer's points and the window's labels with worked amounts. A test
// stores its ticket first, opens the window on that id, queues the answers to message boxes and
// dialogs, and only then triggers the action, because the scripts must exist before a modal call
// blocks. Lines given as article, quantity and unit price fix the gross, and cash, points and
// totals are derived from that gross. The window, the customer's 50 points and the session
// settings are shared through the fixture, so tests that loop over cases put back what an earlier
// case may have changed.
struct TicketLine {
    int art;
    double qte, pu;
};

// Holds one customer, three articles and a single window at a time. With the turnover per point at
// 100, the expected point figures can be read off the gross: a ticket of 1 000.00 is worth 10
// points.
class FactCs : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        exec(QStringLiteral("DELETE FROM FDET_CS"));
        exec(QStringLiteral("DELETE FROM FENT_CS"));
        WorkingContext& wc = WC();
        // Ticket editing is switched on for the fixture; the rights test sets it to false itself
        // to see the window refuse changes.
        wc.EditTickets = true;
        wc.LoyaltyPointTurnover = Money(100);
        wc.ProgramPassword.clear();
        // Ticket dates are built from the exercise year because the save refuses a date outside
        // it, as the 1999 case of SaveChecksInOrder expects.
        year = wc.ExerciseYear;
        addClient(1, QStringLiteral("ALPHA"), {{QStringLiteral("NB_POINT"), 50}});
        addArticle(10, QStringLiteral("PAIN"), 100, 50, 100);
        // NOT_FIDEL takes this article out of the loyalty count: its amount enters the gross and
        // the cash part but moves no points. ExcludedArticlesDoNotMovePoints depends on it.
        addArticle(11, QStringLiteral("CARTE CADEAU"), 250, 0, 100, {{QStringLiteral("NOT_FIDEL"), 1}});
        addArticle(12, QStringLiteral("LAIT"), 250, 200, 100);
    }
    // The window is destroyed before the base class tears down, so that its destructor runs while
    // what DocTest set up still stands.
    void TearDown() override {
        w.reset();
        DocTest::TearDown();
    }

    // A ticket as the counter program stores it: till C02, vendor 1, the
    // payments equal to the lines.
    void tarvoTicket(int id, const QString& client, QDate date, double chq, double esp, double rem,
                     const std::vector<TicketLine>& lines) {
        rows::Ticket(conn(), id, date,
                     {{QStringLiteral("ID_CLIENT"), client},
                      {QStringLiteral("ID_VENDOR"), 1},
                      {QStringLiteral("ID_CAISSE"), QStringLiteral("C02")},
                      {QStringLiteral("NO_CHQ"), QStringLiteral("CHQ-77")},
                      {QStringLiteral("MT_CHQ"), chq},
                      {QStringLiteral("MT_ESP"), esp},
                      {QStringLiteral("MT_REM"), rem}});
        int num = 1;
        for (const TicketLine& l : lines) addLine(QStringLiteral("FDET_CS"), id, num++, l.art, l.qte, l.pu);
    }
    // The standard ticket: 1 000.00 gross, 100.00 discount, 400 by cheque.
    void standardTicket(int id = 7) {
        // The gross is 200 + 500 + 100 + 200 = 1 000, which the 400 by cheque and 600 in cash
        // cover exactly. The discount of 100 is held apart and is not taken off the payments; it
        // lowers the net to 900.
        tarvoTicket(id, QStringLiteral("1"), QDate(year, 3, 10), 400, 600, 100,
                    {{10, 2, 100}, {12, 2, 250}, {10, 1, 100}, {10, 2, 100}});
    }
    // Sets IdFact before show(), so the window already knows its ticket when it appears. The
    // fixture keeps ownership and the returned pointer is for immediate use: the next open() or
    // reset() destroys that window. On a repeated call the new window is built before the old one
    // goes.
    TfrmFact_CS* open(qint64 id) {
        w = std::make_unique<TfrmFact_CS>();
        w->IdFact = id;
        w->show();
        return w.get();
    }
    // Takes the write right on the ticket list from user 1. Opening and printing stay possible,
    // which the rights test relies on. The row must be in place before the action that is expected
    // to raise the alert.
    void deny() {
        insert(QStringLiteral("T_SECUR"),
               {{"ID_SECUR", 1}, {"ID_USER", 1}, {"OBJECT_NAME", QStringLiteral("MNLISTTICKET")}, {"TYPE_ACCES", 1}});
    }
    qint64 points() { return amount(QStringLiteral("SELECT NB_POINT FROM FCL WHERE ID_CLIENT=1")).integerPart(); }
    // Gives each stored line as "number|article|quantity", in line order, so a comparison catches
    // a gap in the numbering as well as a wrong quantity.
    QStringList lines(int id) {
        return rows(QStringLiteral("SELECT NUM, ID_ART, QTE FROM FDET_CS WHERE ID_FACT=%1 ORDER BY NUM").arg(id));
    }
    int year = 0;

public:
    // Public because the actions of LineChangeIsOneWritingStep reach the window through a FactCs
    // pointer, and C++ refuses a derived test class access to a protected member through a pointer
    // to its base.
    std::unique_ptr<TfrmFact_CS> w;
};

// The two payments are compared with the gross, not the net: 400 + 600 is accepted on the standard
// ticket although its net is 900, while 500 + 600 brings this message.
const QString Mismatch = QStringLiteral("Le total (Espèces + Chèque) est différent du total ticket !");
const QString Confirm = QStringLiteral("Enregistrer le ticket ?");

TEST_F(FactCs, LoadShowsTheTicketItsTotalsAndTheCustomer) {
    standardTicket();
    open(7);
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("7"));
    EXPECT_EQ(w->lClient->text(), QStringLiteral("ALPHA"));
    EXPECT_EQ(w->lNbPoint->text(), QStringLiteral("50"));
    EXPECT_EQ(w->lIdCaisse->text(), QStringLiteral("C02"));
    EXPECT_EQ(w->lTotBrut->text(), QStringLiteral("1 000.00"));
    EXPECT_EQ(w->lTotRem->text(), QStringLiteral("100.00"));
    EXPECT_EQ(w->lTotNet->text(), QStringLiteral("900.00"));
    EXPECT_EQ(w->LineCount, 4);
    // The status text counts lines, not units: the four lines hold 2 + 2 + 1 + 2 = 7 units.
    EXPECT_EQ(w->stLines->text(), QStringLiteral("4 Articles"));
    EXPECT_TRUE(w->btnEdit->isEnabled());
    EXPECT_FALSE(w->btnSave->isEnabled());
    // The New button is disabled on a loaded ticket, yet F7 starts a new one from the same state,
    // as NewTicketFromF7StoresTheTypedDate shows.
    EXPECT_FALSE(w->btnNew->isEnabled());
}

TEST_F(FactCs, TicketWithoutCustomerCannotBeSavedUntilOneIsPicked) {
    tarvoTicket(8, QString(), QDate(year, 3, 10), 0, 100, 0, {{10, 1, 100}});
    open(8);
    EXPECT_EQ(w->lClient->text(), QString());
    EXPECT_EQ(w->lNbPoint->text(), QStringLiteral("0"));
    // With Yes as the standing answer, a save that went past the customer check would also show
    // the Confirm question. Finding one text in the list proves that it stopped before that.
    MsgBoxScript box({}, mrYes);
    w->Edit();
    EXPECT_FALSE(w->Save());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le code client est manquant !")});
}

// Each check of the save stops with its message and writes nothing.
TEST_F(FactCs, SaveChecksInOrder) {
    // Each refused case breaks one rule and keeps the other values valid, so its message points to
    // one check. The year replaces %1; the 1999 date has no marker and stays as written.
    struct Case {
        const char* date;
        const char* chq;
        const char* esp;
        QString message; // empty: saved
    } cases[] = {
        {"10/03/%1", "400.00", "600.00", QString()},
        {"10/03/%1", "500.00", "600.00", Mismatch},
        {"31/02/%1", "400.00", "600.00", ImpossibleDateMessage(QStringLiteral("31/02/%1").arg(year))},
        {"10/03/1999", "400.00", "600.00",
         QStringLiteral("La date du ticket ne correspond pas à l'exercice en cours !")},
        {"10/03/%1", "1 000.00", "0", QString()},
        {"1003%1", "400.00", "600.00", QString()}, // digits alone are the date
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.chq);
        exec(QStringLiteral("DELETE FROM FDET_CS"));
        exec(QStringLiteral("DELETE FROM FENT_CS"));
        // Rebuilt for each case, since a saved case changes the payments and the next one must
        // again start from 400 and 600.
        standardTicket();
        open(7);
        MsgBoxScript box({}, mrYes);
        w->Edit();
        ASSERT_EQ(w->State, QStringLiteral("E"));
        // Typed as a user types it.
        w->edDFact->clear();
        // The date is sent as keystrokes instead of setText so that the field's handling of typing
        // takes part. This matters for the last case, where eight digits without separators must
        // be read as 10 March.
        QTest::keyClicks(w->edDFact, QString::fromLatin1(c.date).arg(year));
        w->edMt_Chq->setText(QString::fromLatin1(c.chq));
        w->edMt_Esp->setText(QString::fromLatin1(c.esp));
        const bool saved = w->Save();
        EXPECT_EQ(saved, c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_EQ(box.texts(), QStringList{Confirm});
            EXPECT_EQ(w->State, QStringLiteral("B"));
            EXPECT_TRUE(w->Modified);
            // Whichever way the date was typed, an accepted case must leave 10 March in the row.
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_CS WHERE DFACT = '%1-03-10'").arg(year)), 1);
        } else {
            EXPECT_EQ(box.texts(), QStringList{c.message});
            EXPECT_EQ(w->State, QStringLiteral("E"));
        }
        // A refused save must leave the stored 400|600|100. A saved one must hold the typed
        // payments, with "1 000.00" read through Money so that its spacing and decimals do not
        // disturb the comparison. The discount stays 100 in both.
        EXPECT_EQ(rows(QStringLiteral("SELECT MT_CHQ, MT_ESP, MT_REM FROM FENT_CS")),
                  QStringList{saved ? QStringLiteral("%1|%2|100")
                                          .arg(Money::fromString(QString::fromLatin1(c.chq)).toString(),
                                               Money::fromString(QString::fromLatin1(c.esp)).toString())
                                    : QStringLiteral("400|600|100")});
    }
}

// On an existing ticket a typed date of the right year passes the checks and the save succeeds,
// but the row keeps day 10. A new ticket differs: there the typed date is what gets stored.
TEST_F(FactCs, ADifferentDateInTheYearKeepsTheStoredDate) {
    standardTicket();
    open(7);
    MsgBoxScript box({}, mrYes);
    w->Edit();
    w->edDFact->setText(QStringLiteral("20/03/%1").arg(year));
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(scalar(QStringLiteral("SELECT EXTRACT(DAY FROM DFACT) FROM FENT_CS WHERE ID_FACT=7")), 10);
}

TEST_F(FactCs, NumberAndDateQuestion) {
    // Ticket 3 is dated 1 May and ticket 7 is dated 10 March, so the lower number carries the
    // later date. That is the conflict the save must ask about.
    tarvoTicket(3, QStringLiteral("1"), QDate(year, 5, 1), 0, 100, 0, {{10, 1, 100}});
    standardTicket(7); // dated 10 March: older number 3 is dated later
    // No has to come first: it expects CHQ-77 still in the row, which the Yes pass then overwrites
    // with NEW-REF.
    for (int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        open(7);
        // The first answer goes to the number and date question, the second to Confirm. After No
        // the save ends and the second answer is left unused.
        MsgBoxScript box({answer, mrYes});
        w->Edit();
        w->edNoChq->setText(QStringLiteral("NEW-REF"));
        const bool saved = w->Save();
        ASSERT_GE(box.texts().size(), 1);
        EXPECT_EQ(box.texts()[0],
                  QStringLiteral("Incompatibilité entre le No du ticket et sa Date !\r\r"
                                 "Ticket actuel No : 7, Datée du : 10/03/%1\r"
                                 "Ticket existant No : 3,  Datée du : 01/05/%1\rContinuer ?")
                      .arg(year));
        EXPECT_EQ(saved, answer == mrYes);
        EXPECT_EQ(text(QStringLiteral("SELECT NO_CHQ FROM FENT_CS WHERE ID_FACT=7")),
                  answer == mrYes ? QStringLiteral("NEW-REF") : QStringLiteral("CHQ-77"));
    }
}

TEST_F(FactCs, NewTicketFromF7StoresTheTypedDate) {
    standardTicket();
    open(7);
    QTest::keyClick(w.get(), Qt::Key_F7);
    ASSERT_EQ(w->State, QStringLiteral("I"));
    // A new ticket starts with customer code 0, so the test types a real code before saving.
    EXPECT_EQ(w->edCdClient->text(), QStringLiteral("0"));
    w->edDFact->setText(QStringLiteral("02/01/%1").arg(year));
    w->edCdClient->setText(QStringLiteral("1"));
    MsgBoxScript box({}, mrYes);
    QTest::keyClick(w.get(), Qt::Key_F8);
    // The typed 2 January lies before the 10 March of the ticket already stored, yet Confirm is
    // the one question expected here.
    EXPECT_EQ(box.texts(), QStringList{Confirm});
    EXPECT_EQ(w->State, QStringLiteral("B"));
    ASSERT_GT(w->IdFact, 0);
    // A ticket made in this window gets till C01, origin C and no vendor, whereas the fixture's
    // tickets carry till C02 and vendor 1.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_CLIENT, ID_CAISSE, ORIGINE, EXTRACT(MONTH FROM DFACT), "
                                  "EXTRACT(DAY FROM DFACT), ID_VENDOR FROM FENT_CS WHERE ID_FACT=%1")
                       .arg(w->IdFact)),
              QStringList{QStringLiteral("1|C01|C|1|2|null")});
}

// Deleting line 2 of 4 renumbers the rest, sets the cash part to the new gross
// less the cheque part and moves the points by the gross lost.
TEST_F(FactCs, DeleteLineRenumbersFollowsUpCashAndPoints) {
    // The gross falls from 1 000 to 500, and the points lost are the difference of two cut
    // quotients. At 300 per point that is 1 - 3 = -2, where dividing the 500 lost would give -1.
    // At 1 000 it is 0 - 1 = -1, and a turnover of 0 moves nothing.
    struct Case {
        double turnover;
        qint64 points;
    } cases[] = {{100, 50 - 5}, {300, 50 - 2}, {0, 50}, {1000, 50 - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turnover);
        exec(QStringLiteral("DELETE FROM FDET_CS"));
        exec(QStringLiteral("DELETE FROM FENT_CS"));
        exec(QStringLiteral("UPDATE FCL SET NB_POINT=50"));
        // Set before the window opens, so that loading and deletion both work with this case's
        // turnover.
        WC().LoyaltyPointTurnover = Money::fromDouble(c.turnover);
        standardTicket();
        open(7);
        w->SetCurrentRow(1); // line 2: LAIT 2 x 250
        MsgBoxScript box({mrYes});
        QTest::keyClick(w.get(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?")});
        EXPECT_EQ(lines(7),
                  (QStringList{QStringLiteral("1|10|2"), QStringLiteral("2|10|1"), QStringLiteral("3|10|2")}));
        // The new gross of 500 less the 400 by cheque leaves 100 in cash. The cheque part itself
        // is not touched.
        EXPECT_EQ(amount(QStringLiteral("SELECT MT_ESP FROM FENT_CS WHERE ID_FACT=7")), Money(100));
        EXPECT_EQ(amount(QStringLiteral("SELECT MT_CHQ FROM FENT_CS WHERE ID_FACT=7")), Money(400));
        EXPECT_EQ(points(), c.points);
        EXPECT_EQ(w->lTotBrut->text(), QStringLiteral("500.00"));
        EXPECT_EQ(w->DeletedNum, -100);
    }
}

TEST_F(FactCs, ExcludedArticlesDoNotMovePoints) {
    // Deleting the gift card line lowers the gross from 600 to 100 and the cash with it. If the
    // article counted for points, the customer would drop from 50 to 45.
    tarvoTicket(9, QStringLiteral("1"), QDate(year, 3, 10), 0, 600, 0, {{10, 1, 100}, {11, 2, 250}});
    open(9);
    w->SetCurrentRow(1);
    MsgBoxScript box({mrYes});
    w->DeleteLine();
    EXPECT_EQ(points(), 50);
    EXPECT_EQ(amount(QStringLiteral("SELECT MT_ESP FROM FENT_CS WHERE ID_FACT=9")), Money(100));
}

TEST_F(FactCs, PointsChangeRoundsHalvesToEvenAndCutsTheQuotient) {
    // Amounts are given as the total now, the total before and the turnover for one point, in the
    // order PointsChange takes them. The first row tells two methods apart: 7 - 10 = -3 is
    // expected, while cutting -250 / 100 would give -2. The row with 1251.50 does the same for
    // rounding: 626 - 500 = 126, where rounding down would give 125.
    struct Case {
        const char *now, *prev, *turnover;
        qint64 points;
    } cases[] = {
        {"750", "1000", "100", -3}, // a line of 250 taken off: the ticket earns 7 where it earned 10
        {"1099", "1000", "100", 0}, // a line of 99 added
        {"1250.50", "1000", "125", 2}, // 250.5 rounds to 250
        {"1251.50", "1000", "2", 126}, // 251.5 rounds to 252
        {"1000", "997.50", "1", 2}, // 2.5 rounds to 2
        {"997.50", "1000", "1", -2}, // -2.5 rounds to -2
        {"1500", "1000", "0", 0}, // no turnover: no points
        {"1500", "1000", "0.40", 0}, // rounds to 0: no points
        {"1500", "1000", "1.50", 250}, // 1.5 rounds to 2
        {"1500", "1000", "2.50", 250}, // 2.5 rounds to 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(TfrmFact_CS::PointsChange(Money::fromString(QString::fromLatin1(c.now)),
                                            Money::fromString(QString::fromLatin1(c.prev)),
                                            Money::fromString(QString::fromLatin1(c.turnover))),
                  c.points);
    }
}

// A ticket of 198.00 earned one point: deleted whole or line by line, it
// gives that point back, and never more than the customer still holds.
TEST_F(FactCs, DeletionsGiveBackThePointsTheTicketEarnedNeverBelowZero) {
    // At 100 per point, 198 earns 1. Removing the first line of 99 goes from 1 to 0 and gives the
    // point back; removing the second goes from 0 to 0. The total is therefore the same as for
    // deleting the whole ticket. With no points held, the result stops at 0.
    struct Case {
        const char* name;
        bool lineByLine;
        int held, after;
    } cases[] = {
        {"whole ticket", false, 51, 50},
        {"line by line", true, 51, 50},
        {"whole ticket, its point spent", false, 0, 0},
        {"line by line, its point spent", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM FDET_CS"));
        exec(QStringLiteral("DELETE FROM FENT_CS"));
        exec(QStringLiteral("UPDATE FCL SET NB_POINT=%1 WHERE ID_CLIENT=1").arg(c.held));
        tarvoTicket(8, QStringLiteral("1"), QDate(year, 3, 10), 0, 198, 0, {{10, 1, 99}, {12, 1, 99}});
        open(8);
        if (c.lineByLine) {
            for (int i = 0; i < 2; ++i) {
                // Row 0 in both rounds, because the remaining line moves up once the first is
                // gone.
                w->SetCurrentRow(0);
                MsgBoxScript box({mrYes});
                w->DeleteLine();
            }
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_CS WHERE ID_FACT=8")), 0);
        } else {
            // Deleting a whole ticket asks twice, deleting a line once, hence two answers here.
            MsgBoxScript box({mrYes, mrYes});
            w->DeleteTicket();
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_CS WHERE ID_FACT=8")), 0);
        }
        EXPECT_EQ(points(), c.after);
        w.reset();
    }
}

TEST_F(FactCs, ModifyLineWritesLineCashAndPointsTogether) {
    standardTicket();
    open(7);
    w->SetCurrentRow(0); // PAIN 2 x 100
    ModalScript modal({[](QDialog* d) {
        auto* q = static_cast<TfrmQte*>(d);
        EXPECT_EQ(q->Mode, QStringLiteral("E"));
        EXPECT_EQ(q->DocKind, QStringLiteral("S"));
        EXPECT_EQ(q->cmbPrix->itemText(0), QStringLiteral("100.00"));
        // The quantity goes from 2 to 5 at 100, so the gross becomes 1 300. Less the 400 by cheque
        // that leaves 900 in cash, and 13 points instead of 10 bring the customer to 53.
        typeInto(q, QStringLiteral("edQte"), QStringLiteral("5"));
        return q->OkAction() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    }});
    MsgBoxScript box({}, mrYes);
    QTest::keyClick(w.get(), Qt::Key_F2);
    EXPECT_EQ(modal.shown.size(), 1);
    EXPECT_EQ(lines(7).value(0), QStringLiteral("1|10|5"));
    EXPECT_EQ(amount(QStringLiteral("SELECT MT_ESP FROM FENT_CS WHERE ID_FACT=7")), Money(900));
    EXPECT_EQ(points(), 53);
    EXPECT_EQ(w->lNbPoint->text(), QStringLiteral("53"));
    EXPECT_TRUE(w->Modified);
}

TEST_F(FactCs, CancelledLineDialogWritesNothing) {
    standardTicket();
    open(7);
    w->SetCurrentRow(0);
    // The quantity is typed before the dialog is dismissed, so the test shows that the dialog's
    // result decides, not the content of its fields.
    ModalScript modal({[](QDialog* d) {
        typeInto(d, QStringLiteral("edQte"), QStringLiteral("5"));
        return int(QDialog::Rejected);
    }});
    w->ModifyLine();
    EXPECT_EQ(lines(7).value(0), QStringLiteral("1|10|2"));
    EXPECT_EQ(amount(QStringLiteral("SELECT MT_ESP FROM FENT_CS WHERE ID_FACT=7")), Money(600));
    EXPECT_EQ(points(), 50);
    EXPECT_FALSE(w->Modified);
}

TEST_F(FactCs, AddedLinesFollowUpCashAndPoints) {
    standardTicket();
    open(7);
    // Declared empty and filled afterwards because its first step must refer to the script itself
    // in order to queue the second.
    ModalScript modal;
    modal.push([&modal](QDialog* d) {
        auto* p = static_cast<TfrmAddArt*>(d);
        EXPECT_EQ(p->DocKind, QStringLiteral("S"));
        EXPECT_EQ(p->DetailTable, QStringLiteral("FDET_CS"));
        // The picker receives the gross of the ticket, 1 000, not the net of 900.
        EXPECT_EQ(p->DocTotal, Money(1000));
        p->Prepare();
        p->List->refresh(QVariant(12));
        // The quantity dialog opens from inside ChooseCurrent(), while the picker is still
        // running. Its step must be queued before that call, or the nested dialog would have no
        // answer.
        modal.push([](QDialog* q) {
            typeInto(q, QStringLiteral("edQte"), QStringLiteral("2"));
            static_cast<TfrmQte*>(q)->cmbPrix->setEditText(QStringLiteral("250"));
            return static_cast<TfrmQte*>(q)->OkAction() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        p->ChooseCurrent();
        // The picker is closed as rejected, and the line is still expected in the table: it was
        // written when the article was chosen, independent of how the picker ends.
        return int(QDialog::Rejected);
    });
    MsgBoxScript box({}, mrYes);
    QTest::keyClick(w.get(), Qt::Key_Insert);
    EXPECT_EQ(modal.shown.size(), 2);
    EXPECT_EQ(lines(7).value(4), QStringLiteral("5|12|2"));
    // Two units at 250 raise the gross to 1 500. The cash part becomes 1 500 - 400 = 1 100 and the
    // points rise by 15 - 10 = 5.
    EXPECT_EQ(amount(QStringLiteral("SELECT MT_ESP FROM FENT_CS WHERE ID_FACT=7")), Money(1100));
    EXPECT_EQ(points(), 55);
    EXPECT_EQ(w->lTotBrut->text(), QStringLiteral("1 500.00"));
}

TEST_F(FactCs, PrintsHandTheWindowsLinesAndAmounts) {
    standardTicket();
    open(7);
    TicketLineRows rows(w->PrintLines());
    TfrmRptFact_CS r;
    w->FillA4Layout(r);
    // The report keeps a pointer to the rows, so they must live until Pages() has been built.
    r.Lines = &rows;
    const report::ReportPages pages = r.Pages();
    ASSERT_EQ(pages.count(), 1);
    const report::Page& p = pages.pages[0];
    EXPECT_EQ(p.allNamed(QStringLiteral("dbDesig")).size(), 4u);
    EXPECT_EQ(p.findNamed(QStringLiteral("lNo"))->text, QStringLiteral("FACTURE N° : 7/%1").arg(year));
    EXPECT_EQ(p.findNamed(QStringLiteral("lNom"))->text, QStringLiteral("ALPHA"));
    // The amount to pay is the net, 1 000 less the discount of 100. Both payment parts are above
    // zero, so the settlement line names cash and cheque together.
    EXPECT_EQ(p.findNamed(QStringLiteral("vAPayer"))->text, QStringLiteral("900.00"));
    EXPECT_EQ(p.findNamed(QStringLiteral("lReglement"))->text,
              QStringLiteral("REGLEMENT : ESPECES + CHEQUE N° : CHQ-77"));
}

// F10 prints the 80 mm ticket on the window's lines, each line's amount
// being its quantity times its unit price.
TEST_F(FactCs, F10PreviewsTheRollTicketOfTheWindowsLines) {
    standardTicket();
    open(7);
    // Starts at -1 so that a preview that never opened cannot be mistaken for one that printed no
    // lines.
    int designations = -1;
    QString noFact;
    ModalScript modal({[&](QDialog* d) {
        auto* p = qobject_cast<TfrmPreview*>(d);
        EXPECT_NE(p, nullptr);
        if (!p) return int(QDialog::Rejected);
        // The pages are generated explicitly before they are read, since the scripted step runs in
        // place of a user looking at the preview.
        p->Generate();
        designations = int(p->Pages().pages[0].allNamed(QStringLiteral("dbDesig")).size());
        return int(QDialog::Rejected);
    }});
    QTest::keyClick(w.get(), Qt::Key_F10);
    EXPECT_EQ(modal.shown.size(), 1);
    EXPECT_EQ(designations, 4);
}

// A line whose amount does not fall on a cent: the grid, the gross and the
// 80 mm ticket all show it cut to the cent.
TEST_F(FactCs, LineAmountsAgreeInGridTotalsAndTicket) {
    // 2.5 x 1.17 is 2.925, cut to 2.92; with 0.99 the gross is 3.91. Rounding the line up would
    // give 3.92, and the cash part of 3.91 would no longer match.
    tarvoTicket(9, QStringLiteral("1"), QDate(year, 3, 10), 0, 3.91, 0, {{10, 2.5, 1.17}, {12, 1, 0.99}});
    open(9);
    const int total = w->qDet->fieldIndex(QStringLiteral("TOTAL"));
    EXPECT_EQ(w->qDet->index(0, total).data().toString(), QStringLiteral("2.92")); // 2.925 cut
    EXPECT_EQ(w->lTotBrut->text(), QStringLiteral("3.91"));
    QStringList amounts;
    QString brut;
    ModalScript modal({[&](QDialog* d) {
        if (auto* p = qobject_cast<TfrmPreview*>(d)) {
            p->Generate();
            for (const auto* item : p->Pages().pages[0].allNamed(QStringLiteral("dbTotal"))) amounts << item->text;
            brut = p->Pages().pages[0].findNamed(QStringLiteral("vBrut"))->text;
        }
        return int(QDialog::Rejected);
    }});
    QTest::keyClick(w.get(), Qt::Key_F10);
    EXPECT_EQ(amounts, (QStringList{QStringLiteral("2.92"), QStringLiteral("0.99")}));
    EXPECT_EQ(brut, QStringLiteral("3.91"));
}

// A line change, its cash part and its points stand or fall together: when
// the points cannot be written, the line and the cash part stay as they were.
TEST_F(FactCs, LineChangeIsOneWritingStep) {
    exec(QStringLiteral("CREATE EXCEPTION E_NO_POINTS 'points refused'"));
    // Makes each update of a customer row fail, which is how the points write is broken without
    // touching the ticket tables. The exception is created first because the trigger names it.
    exec(QStringLiteral("CREATE TRIGGER T_NO_POINTS FOR FCL BEFORE UPDATE AS BEGIN EXCEPTION E_NO_POINTS; END"));
    struct Action {
        const char* name;
        std::function<void(FactCs*)> run;
    };
    const std::vector<Action> actions{
        {"delete line",
         [](FactCs* t) {
             MsgBoxScript box({mrYes});
             t->w->DeleteLine();
             EXPECT_EQ(box.calls.size(), 2u); // the question, then the engine's message
         }},
        {"modify line",
         [](FactCs* t) {
             ModalScript modal({[](QDialog* d) {
                 typeInto(d, QStringLiteral("edQte"), QStringLiteral("5"));
                 return static_cast<TfrmQte*>(d)->OkAction() ? int(QDialog::Accepted) : int(QDialog::Rejected);
             }});
             MsgBoxScript box({}, mrYes);
             t->w->ModifyLine();
             EXPECT_FALSE(box.calls.empty());
         }},
    };
    // Stored once for both actions: if the first one left a trace, the second pass would also fail
    // its comparison.
    standardTicket();
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        open(7);
        w->SetCurrentRow(0);
        a.run(this);
        EXPECT_EQ(lines(7),
                  (QStringList{QStringLiteral("1|10|2"), QStringLiteral("2|12|2"), QStringLiteral("3|10|1"),
                               QStringLiteral("4|10|2")}));
        EXPECT_EQ(amount(QStringLiteral("SELECT MT_ESP FROM FENT_CS WHERE ID_FACT=7")), Money(600));
        EXPECT_EQ(points(), 50);
        // The window must agree with the tables after the failure, so its line count and gross are
        // checked as well as the rows.
        EXPECT_EQ(w->LineCount, 4);
        EXPECT_EQ(w->lTotBrut->text(), QStringLiteral("1 000.00"));
    }
}

// Every writing action, from its button or its key: with tickets not
// editable nothing happens; without the write right the security alert.
TEST_F(FactCs, RightsFromButtonsAndKeys) {
    const QString alert = QStringLiteral("Alerte de sécurité : Ecriture non autorisée !");
    struct Action {
        const char* name;
        std::function<void(TfrmFact_CS*)> run;
    };
    const std::vector<Action> actions{
        {"Edit button", [](TfrmFact_CS* f) { f->btnEdit->click(); }},
        {"F7", [](TfrmFact_CS* f) { QTest::keyClick(f, Qt::Key_F7); }},
        {"F8 after edit",
         [](TfrmFact_CS* f) {
             // The state is set by hand because Edit would already be stopped by the missing
             // right. This way F8 is tested on its own, as if editing had begun earlier.
             f->State = QStringLiteral("E");
             f->ApplyEnableRule();
             QTest::keyClick(f, Qt::Key_F8);
         }},
        {"Insert", [](TfrmFact_CS* f) { QTest::keyClick(f, Qt::Key_Insert); }},
        {"F2", [](TfrmFact_CS* f) { QTest::keyClick(f, Qt::Key_F2); }},
        {"Ctrl+Del", [](TfrmFact_CS* f) { QTest::keyClick(f, Qt::Key_Delete, Qt::ControlModifier); }},
        {"Delete ticket", [](TfrmFact_CS* f) { f->DeleteTicket(); }},
    };
    deny();
    standardTicket();
    for (bool editable : {false, true}) {
        // The setting is examined before the right: with editing off no alert appears, with
        // editing on and the right missing each action gives exactly one.
        WC().EditTickets = editable;
        for (const Action& a : actions) {
            SCOPED_TRACE(std::string(a.name) + (editable ? " editable" : " not editable"));
            open(7);
            // The button follows the setting and not the right, so a user without the right can
            // still press it and is told why nothing happens.
            EXPECT_EQ(w->btnEdit->isEnabled(), editable);
            EXPECT_TRUE(w->btnPrint->isEnabled());
            // Yes is the standing answer on purpose: an action that slipped past the guard would
            // have its questions accepted and would then show up in the row counts below.
            MsgBoxScript box({}, mrYes);
            ModalScript modal;
            a.run(w.get());
            EXPECT_TRUE(modal.shown.isEmpty());
            EXPECT_EQ(box.texts(), editable ? QStringList{alert} : QStringList{});
            EXPECT_NE(w->State, QStringLiteral("I"));
            EXPECT_EQ(lines(7).size(), 4);
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_CS")), 1);
            EXPECT_FALSE(w->Modified);
        }
    }
}

TEST_F(FactCs, DeletingTheTicketTakesBackItsPoints) {
    standardTicket();
    open(7);
    MsgBoxScript box({mrYes, mrYes});
    w->btnDelFact->click();
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer ce ticket ?"),
                           QStringLiteral("Confirmer la suppression définitive de ce ticket ?")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_CS")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_CS")), 0);
    // The 10 points of the 1 000 gross are taken back from 50. Counting the net of 900 would take
    // back 9 and leave 41.
    EXPECT_EQ(points(), 40);
    EXPECT_EQ(w->IdFact, -1);
    EXPECT_TRUE(w->Modified);
}

TEST_F(FactCs, DeleteTicketSecondQuestionNoKeepsEverything) {
    standardTicket();
    open(7);
    MsgBoxScript box({mrYes, mrNo});
    w->DeleteTicket();
    // The first Yes must not have removed the lines or moved points before the second question was
    // answered.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_CS")), 4);
    EXPECT_EQ(points(), 50);
}

TEST_F(FactCs, FindOfAnUnknownTicketEmptiesTheWindow) {
    standardTicket();
    tarvoTicket(12, QStringLiteral("1"), QDate(year, 3, 11), 0, 100, 0, {{10, 1, 100}});
    open(7);
    // Both searches start from ticket 7, so the emptied window after 999 shows that the earlier
    // ticket is not left on screen.
    for (const char* no : {"12", "999"}) {
        SCOPED_TRACE(no);
        ModalScript modal({[no](QDialog* d) {
            auto* f = static_cast<TfrmFindFact*>(d);
            EXPECT_EQ(f->lTypeFact->text(), QStringLiteral("Chercher un ticket ..."));
            EXPECT_FALSE(f->edNoFactFour->isEnabled());
            f->edNoFact->setText(QString::fromLatin1(no));
            return mrOk;
        }});
        MsgBoxScript box;
        QTest::keyClick(w.get(), Qt::Key_F3);
        if (QLatin1String(no) == QLatin1String("12")) {
            EXPECT_TRUE(box.texts().isEmpty());
            EXPECT_EQ(w->IdFact, 12);
            EXPECT_EQ(w->LineCount, 1);
        } else {
            EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Ticket introuvable !")});
            EXPECT_EQ(w->IdFact, -1);
            EXPECT_EQ(w->LineCount, 0);
            EXPECT_EQ(w->edNoFact->text(), QString());
        }
    }
}

TEST_F(FactCs, ClosingWhileEditingAsksToSave) {
    const QString question = QStringLiteral(
        "Les informations modifiées n'ont pas été enregistrées !\r"
        "Voulez-vous les enregistrer maintenant ?");
    // Cancel keeps the window open with nothing stored, and No closes it and drops the change. Yes
    // stores the change, but the window stays open afterwards.
    struct Case {
        int answer;
        bool open;
        const char* chq;
    } cases[] = {{mrCancel, true, "CHQ-77"}, {mrNo, false, "CHQ-77"}, {mrYes, true, "NEW"}};
    standardTicket();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        open(7);
        w->Edit();
        w->edNoChq->setText(QStringLiteral("NEW"));
        // The second Yes serves the Confirm question that the save asks when the first answer was
        // Yes.
        MsgBoxScript box({c.answer, mrYes});
        w->close();
        EXPECT_EQ(box.texts().value(0), question);
        EXPECT_EQ(w->isVisible(), c.open);
        EXPECT_EQ(text(QStringLiteral("SELECT NO_CHQ FROM FENT_CS WHERE ID_FACT=7")), QString::fromLatin1(c.chq));
        // Puts the reference back so that each case begins with CHQ-77 in the row.
        exec(QStringLiteral("UPDATE FENT_CS SET NO_CHQ='CHQ-77'"));
    }
}

TEST_F(FactCs, CustomerTurnoverAddsGrossAmountsUpToTheDate) {
    // The limit is the date of the ticket on screen, 10 March, included. The sum is 1 000 + 300 =
    // 1 300: the February ticket counts without deducting its discount of 50, and the 200 of April
    // is left out.
    standardTicket(); // 1 000 gross, 10 March
    tarvoTicket(8, QStringLiteral("1"), QDate(year, 2, 1), 0, 300, 50, {{10, 3, 100}});
    tarvoTicket(9, QStringLiteral("1"), QDate(year, 4, 1), 0, 200, 0, {{10, 2, 100}});
    open(7);
    MsgBoxScript box;
    w->mnTurnover->trigger();
    EXPECT_EQ(box.texts(),
              QStringList{QStringLiteral("Le chiffre d'affaire du client, au 10/03/%1, est de : 1 300.00").arg(year)});
}

} // namespace

// The ticket holds tax-inclusive prices, as the counter sells: the editor
// proposes them (its picker and its line dialog) and writes the article's
// rate with a new line.
TEST_F(FactCs, LinesAreProposedAndWrittenAtTaxInclusivePrices) {
    // The article's own prices are without VAT: 50 + 9 % gives 54.50, and the PV1 of 48 gives
    // 52.32. The stored line already holds 54.50, so adding the VAT a second time would show at
    // once.
    addArticle(13, QStringLiteral("SUCRE"), 50, 40, 100, {{QStringLiteral("TVA"), 9.0}, {QStringLiteral("PV1"), 48.0}});
    tarvoTicket(9, QStringLiteral("1"), QDate(year, 3, 10), 0, 109, 0, {{13, 2, 54.5}});
    open(9);
    QStringList picked, changed;
    ModalScript modal;
    modal.push([&](QDialog* d) {
        auto* p = static_cast<TfrmAddArt*>(d);
        p->Prepare();
        p->List->refresh(QVariant(13));
        modal.push([&](QDialog* q) {
            auto* qte = static_cast<TfrmQte*>(q);
            for (int i = 0; i < qte->cmbPrix->count(); ++i) picked << qte->cmbPrix->itemText(i);
            typeInto(q, QStringLiteral("edQte"), QStringLiteral("3"));
            return qte->OkAction() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        p->ChooseCurrent();
        return int(QDialog::Rejected);
    });
    MsgBoxScript box({}, mrYes);
    QTest::keyClick(w.get(), Qt::Key_Insert);
    // Guards the call to first() below, which requires a list that is not empty.
    ASSERT_FALSE(picked.isEmpty());
    EXPECT_EQ(picked.first(), QStringLiteral("54.50"));
    // The existing line keeps its empty rate; the one added through the picker carries 9. Together
    // they make 109 + 163.50 = 272.50, wholly in cash as the ticket has no cheque.
    EXPECT_EQ(rows(QStringLiteral("SELECT NUM, QTE, P_UNIT, TVA FROM FDET_CS WHERE ID_FACT=9 ORDER BY NUM")),
              (QStringList{QStringLiteral("1|2|54.5|null"), QStringLiteral("2|3|54.5|9")}));
    EXPECT_EQ(amount(QStringLiteral("SELECT MT_ESP FROM FENT_CS WHERE ID_FACT=9")), Money::fromString("272.50"));
    // The line dialog offers the levels with their VAT too.
    w->SetCurrentRow(0);
    ModalScript edit({[&](QDialog* d) {
        auto* q = static_cast<TfrmQte*>(d);
        for (int i = 0; i < q->cmbPrix->count(); ++i) changed << q->cmbPrix->itemText(i);
        return int(QDialog::Rejected);
    }});
    QTest::keyClick(w.get(), Qt::Key_F2);
    EXPECT_EQ(changed.mid(0, 2), (QStringList{QStringLiteral("54.50"), QStringLiteral("52.32")})); // 48.00 + 9 %
}

// A line deleted from a ticket paid mostly by cheque would leave its cash part
// below zero: the deletion is refused and the ticket stays as it was.
TEST_F(FactCs, ALineChangeNeverLeavesTheCashPartBelowZero) {
    // Without the line of 247 the gross would be 100, and 100 less the 300 by cheque would put the
    // cash part at -200.
    tarvoTicket(10, QStringLiteral("1"), QDate(year, 3, 10), 300, 47, 0, {{10, 1, 100}, {12, 1, 247}});
    open(10);
    w->SetCurrentRow(1);
    MsgBoxScript box({mrYes});
    QTest::keyClick(w.get(), Qt::Key_Delete, Qt::ControlModifier);
    // The user's confirmation comes first and the refusal second. The size is asserted because the
    // next check reads the second text.
    ASSERT_EQ(box.texts().size(), 2);
    EXPECT_TRUE(box.texts().at(1).startsWith(QStringLiteral("Le montant en espèces du ticket deviendrait négatif")))
        << box.texts().at(1).toStdString();
    EXPECT_EQ(lines(10), (QStringList{QStringLiteral("1|10|1"), QStringLiteral("2|12|1")}));
    EXPECT_EQ(amount(QStringLiteral("SELECT MT_ESP FROM FENT_CS WHERE ID_FACT=10")), Money(47));
    EXPECT_EQ(points(), 50);
    EXPECT_EQ(w->lTotBrut->text(), QStringLiteral("347.00"));
}

// Another workstation (the till program, another user of this window) changes
// or deletes the ticket this window shows: a save, a line step or the
// deletion from the old screen writes nothing, says why, and shows the ticket
// as stored when it is gone or when the user asks for it.
TEST_F(FactCs, AStepFromAnOldScreenWritesNothingOnTheTicket) {
    const StaleWords words = doc::DocStaleWords();
    const QString changed = words.changed + QLatin1Char('\r') + kStaleReloadQuestion;
    struct Case {
        const char* name;
        const char* other; // what the other workstation runs
        const char* step; // "save", "line", "ticket"
    } cases[] = {
        {"save after a change", "UPDATE FENT_CS SET MT_REM=50, MT_ESP=650 WHERE ID_FACT=7", "save"},
        {"line after a change", "UPDATE FENT_CS SET MT_REM=50, MT_ESP=650 WHERE ID_FACT=7", "line"},
        {"deletion after a change", "UPDATE FENT_CS SET MT_REM=50, MT_ESP=650 WHERE ID_FACT=7", "ticket"},
        {"save after a deletion", "DELETE FROM FENT_CS WHERE ID_FACT=7", "save"},
        {"line after a deletion", "DELETE FROM FENT_CS WHERE ID_FACT=7", "line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM FDET_CS"));
        exec(QStringLiteral("DELETE FROM FENT_CS"));
        exec(QStringLiteral("UPDATE FCL SET NB_POINT=50"));
        standardTicket();
        open(7);
        const bool deleted = QString::fromLatin1(c.other).startsWith(QLatin1String("DELETE"));
        if (QLatin1String(c.step) == QLatin1String("save")) {
            MsgBoxScript none;
            // Editing starts before the other change is made, so the window holds the older
            // version of the ticket when it saves.
            w->Edit();
        }
        // The case's own statement removes just the ticket row, so its lines are deleted here
        // first.
        if (deleted) exec(QStringLiteral("DELETE FROM FDET_CS WHERE ID_FACT=7"));
        exec(QString::fromLatin1(c.other));
        // Taken after the other workstation's change: the step under test must preserve that
        // state, not the one the window first loaded.
        const QStringList before = rows(QStringLiteral("SELECT ID_FACT, MT_CHQ, MT_ESP, MT_REM FROM FENT_CS")) +
            rows(QStringLiteral("SELECT ID_FACT, NUM, ID_ART, QTE FROM FDET_CS ORDER BY NUM"));
        MsgBoxScript box({}, mrYes);
        if (QLatin1String(c.step) == QLatin1String("save")) {
            // 300 + 700 matches the gross of 1 000, so the save is not stopped by the payment
            // check, and both values differ from the stored ones, so a write would be noticed.
            w->edMt_Chq->setText(QStringLiteral("300.00"));
            w->edMt_Esp->setText(QStringLiteral("700.00"));
            EXPECT_FALSE(w->Save());
        } else if (QLatin1String(c.step) == QLatin1String("line")) {
            w->SetCurrentRow(0);
            w->DeleteLine();
        } else {
            w->DeleteTicket();
        }
        // The last message is compared because a deletion can ask its own questions beforehand. On
        // an empty list value() returns an empty string, so the check fails cleanly instead of
        // reading out of range.
        EXPECT_EQ(box.texts().value(box.texts().size() - 1), deleted ? words.deleted : changed)
            << box.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT ID_FACT, MT_CHQ, MT_ESP, MT_REM FROM FENT_CS")) +
                      rows(QStringLiteral("SELECT ID_FACT, NUM, ID_ART, QTE FROM FDET_CS ORDER BY NUM")),
                  before);
        EXPECT_EQ(points(), 50);
        // Shown as stored.
        if (deleted)
            EXPECT_EQ(w->IdFact, -1);
        else
            EXPECT_EQ(w->edMt_Esp->text(), QStringLiteral("650.00"));
        // Closes the window before the next case clears and rebuilds the ticket it was showing.
        w.reset();
    }
}
