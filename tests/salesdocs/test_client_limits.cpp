// A customer's limits on every road that sells to him: the quota of an article
// counted once whichever window writes, changes, moves or deletes the sale,
// and the credit ceiling checked, tax included, before anything is written.
// The customer: a ceiling of 1 000.00 over an opening balance of 900.00, a
// quota of 5 of the article; the ceiling set to refuse.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include "masterdata/UListClient.h"
#include "money/Figures.h"
#include "documents/DocModel.h"
#include "sales/LineEntryPanel.h"
#include "sales/UFact.h"
#include "sales/UGetProf.h"
#include "sales/test_doc_fixture.h"
#include "sales/test_line_dialogs.h"
#include "salesdocs/ProformaConfirm.h"
#include "salesdocs/UBL.h"
#include "ui/UDBGrid.h"
#include "ui/UInputQuery.h"

using namespace salestest;

namespace {

const QString kCeiling = QStringLiteral("Ce client a dépassé le seuil maximum autorisé !");
// The 5 is the quota that SetUp stores for customers 1 and 3. The windows put the article in front
// of this text, so the roads compare it with a prefix.
const QString kQuota = QStringLiteral("Ce client a dépassé la quantité prévue !\rQté prévue : 5");

// Documents are stored by direct inserts and then worked on through the real windows. A direct
// insert is not a counted sale, so a road that starts from an invoice already sold sets the quota
// counter itself, to the quantity on the line.
class ClientLimits : public SalesTest {
protected:
    // The opening balance leaves 100.00 under the ceiling. One article at 100.00 brings the
    // customer to exactly 1 000.00 before tax but to 1 019.00 with VAT at 19 %, so a check that
    // forgot the tax would be noticed. The base SetUp runs first because these updates need its
    // customers and its article.
    void SetUp() override {
        SalesTest::SetUp();
        WC().CreditLimitAction = 1;
        WC().StockShortageAction = 0;
        exec(QStringLiteral("UPDATE FCL SET CREDIT_MAX=1000, OLDSOLDE=900 WHERE ID_CLIENT=1"));
        exec(QStringLiteral("UPDATE FART SET CODE_B='6130000000017', TVA=19, P_VENTE=100 WHERE ID_ART=7"));
        // Customer 3 needs a counter row too, because an invoice is moved to him and another is
        // duplicated for him. setTaken is a plain UPDATE and would change nothing without a row.
        for (int client : {1, 3})
            exec(QStringLiteral("INSERT INTO T_QUOTA_CLT (ID_CLIENT, ID_ART, QTE_C, QTE_P) VALUES (%1, 7, 5, 0)")
                     .arg(client));
    }
    std::unique_ptr<TFrmFact> open(qint64 id) { return OpenEditor<TFrmFact>(id); }
    // What the customer has taken of his quota.
    QString taken(int client) {
        // Appending '' makes the server turn the number into text with its decimals, so a count of
        // 3 reads as "3.00", the form the steps expect.
        return text(QStringLiteral("SELECT QTE_P || '' FROM T_QUOTA_CLT WHERE ID_CLIENT=%1").arg(client));
    }
    void setTaken(int client, int qte) {
        exec(QStringLiteral("UPDATE T_QUOTA_CLT SET QTE_P=%1 WHERE ID_CLIENT=%2").arg(qte).arg(client));
    }
    Money balance(int client) {
        return PartyBalanceAt(conn(), PartySide::Customer, client, today(), QTime(), WC().ExerciseYear);
    }
    // An invoice with one line of the article, its totals and payment row
    // written by its editor as every line change writes them.
    void invoice(qint64 id, const QString& no, int client, int mp, const char* qte, const char* price) {
        // A null qte stores the header alone, and the price is then not read. The ASSERT leaves
        // this helper only: a caller goes on after a failure, which is still reported.
        addInvoice(id, no, today(), client, mp);
        if (qte) addLine(QStringLiteral("FDET"), id, 1, qte, price);
        auto w = open(id);
        ASSERT_TRUE(w->AfterLinesChanged());
    }
    // Stores a pro-forma or a delivery note of one article line at 100.00 with VAT 19, so a
    // quantity of 1 is worth 119.00. The payment mode is used for the pro-forma alone; for a
    // delivery note mp is ignored.
    void sourceDoc(const QString& header, qint64 id, int client, int mp, const char* qte) {
        addHeader(header, id, QStringLiteral("00012"), today(), client);
        // No WHERE is needed: the roads empty the table before they start, so this pro-forma is
        // its one row.
        if (header == QLatin1String("FENT_P")) exec(QStringLiteral("UPDATE FENT_P SET MP=%1").arg(mp));
        const QString lines = header == QLatin1String("FENT_L") ? QStringLiteral("FDET_L") : QStringLiteral("FDET_P");
        exec(
            QStringLiteral("INSERT INTO %1 (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES (%2, 1, "
                           "7, %3, 100, 19, 0, 1, '1')")
                .arg(lines)
                .arg(id)
                .arg(QLatin1String(qte)));
    }
    // Two questions are answered yes before the invoice goes. The count is checked here so that a
    // deletion that did not happen is not mistaken for a quota that was not given back.
    void deleteInvoice(qint64 id) {
        auto w = open(id);
        MsgBoxScript box({mrYes, mrYes});
        w->btnDelFactClick();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT WHERE ID_FACT=%1").arg(id)), 0);
    }
    // Plays the document picker: the choice travels through the global PickedDocIds, and Accepted
    // tells the window to read it. The ids are captured by copy because the step runs after this
    // function has returned.
    static ModalScript::Step pick(QList<int> ids) {
        return [ids](QDialog*) {
            PickedDocIds = ids;
            return int(QDialog::Accepted);
        };
    }
    static ModalScript::Step chooseClient(int id) {
        return [id](QDialog* d) {
            auto* p = qobject_cast<TfrmListClient*>(d);
            EXPECT_TRUE(p);
            // Another dialog than the customer list fails the test and is closed as cancelled,
            // instead of being used through a null pointer.
            if (!p) return int(QDialog::Rejected);
            p->IdClient = id;
            return int(QDialog::Accepted);
        };
    }
    // Opens the invoice's header for a change, lets `change` type it, saves.
    void changeHeader(qint64 id, const std::function<void(TFrmFact&)>& change, const QStringList& told) {
        // The header must be in edit mode before `change` types into it. The message script starts
        // after the typing, so the texts compared are those of the save: its question, then
        // whatever `told` adds.
        auto w = open(id);
        w->btnEditClick();
        change(*w);
        MsgBoxScript box({mrYes});
        w->btnSaveClick();
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer la facture ?")} + told);
    }
    // The keypad modifier is part of the key under test; it tells this + from the one on the main
    // keyboard.
    static void padPlus(TFrmFact& w) { QTest::keyClick(w.Grid, Qt::Key_Plus, Qt::KeypadModifier); }
    qint64 invoices() { return scalar(QStringLiteral("SELECT COUNT(*) FROM FENT")); }
};

} // namespace

// Each road adds, changes, moves or deletes a sale of the article; the quota
// counter of each customer is read back after every step.
TEST_F(ClientLimits, EveryRoadCountsTheQuotaOnceAndGivesBackWhatItCounted) {
    // The expected counters are texts with two decimals, compared as they are with what taken()
    // returns.
    struct Step {
        std::function<void()> act;
        const char *first, *third; // QTE_P of customers 1 and 3 after it
    };
    struct Road {
        const char* name;
        std::vector<Step> steps;
    };
    // The import and the pro-forma name the article with its id in front; the keypad road expects
    // the designation without it.
    const QString lead = QStringLiteral("7 - ARTICLE UN\r\r");
    // The steps of one road share the database, so a second step starts from what the first one
    // left. The lambdas capture by reference, which holds because they run before this test
    // returns.
    const std::vector<Road> roads{
        {"quantity dialog adds, the line deleted",
         {{[&] {
               invoice(1001, QStringLiteral("000001"), 1, 0, nullptr, nullptr);
               auto w = open(1001);
               // The dialogs are answered in the order they open: first the article, then its
               // quantity and price. The counter goes from 0 to 3, and deleting the line in the
               // next step must bring it back to 0.
               ModalScript modal({pickArticle(7), quantity(QStringLiteral("3"), QStringLiteral("100"))});
               w->btnAddLineClick();
           },
           "3.00", "0.00"},
          {[&] {
               auto w = open(1001);
               MsgBoxScript box({mrYes});
               w->btnDelLineClick();
           },
           "0.00", "0.00"}}},
        {"keypad + past the quota",
         {{[&] {
               invoice(1001, QStringLiteral("000001"), 1, 0, "5", "100");
               // The stored line already takes the whole quota. One more would make 6 against 5,
               // so both the line and the counter must stay at 5.
               setTaken(1, 5);
               auto w = open(1001);
               MsgBoxScript box;
               padPlus(*w);
               EXPECT_EQ(box.texts(), QStringList{QStringLiteral("ARTICLE UN\r\r") + kQuota});
               EXPECT_EQ(text(QStringLiteral("SELECT QTE || '' FROM FDET")), QStringLiteral("5.0000"));
           },
           "5.00", "0.00"}}},
        {"pro-forma confirmed, the invoice deleted",
         {{[&] {
               // Storing the pro-forma counts nothing; its confirmation makes the invoice and
               // counts the 3. The next step finds that invoice by the highest id, FENT having
               // been empty when the road began.
               sourceDoc(QStringLiteral("FENT_P"), 601, 1, 0, "3");
               ASSERT_TRUE(ConfirmProforma(*DM(), 601, today()));
           },
           "3.00", "0.00"},
          {[&] { deleteInvoice(scalar(QStringLiteral("SELECT MAX(ID_FACT) FROM FENT"))); }, "0.00", "0.00"}}},
        {"pro-forma past the quota refused",
         {{[&] {
               // 8 against a quota of 5 is refused as a whole: no invoice is left behind, not even
               // an empty one, and the counter stays at 0.
               sourceDoc(QStringLiteral("FENT_P"), 601, 1, 0, "8");
               MsgBoxScript box;
               EXPECT_FALSE(ConfirmProforma(*DM(), 601, today()));
               EXPECT_EQ(box.texts(), QStringList{lead + kQuota});
               EXPECT_EQ(invoices(), 0);
           },
           "0.00", "0.00"}}},
        {"delivery note's line deleted",
         {{[&] {
               // A delivery note does not count in the quota, so deleting its line must give
               // nothing back. Starting from 2 shows it: taking off the line's 3 would move the
               // counter away from 2.00.
               setTaken(1, 2);
               sourceDoc(QStringLiteral("FENT_L"), 501, 1, 0, "3");
               auto w = std::make_unique<TFrmBL>();
               w->IdFact = 501;
               w->show();
               MsgBoxScript box({mrYes});
               w->btnDelLineClick();
               EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_L")), 0);
           },
           "2.00", "0.00"}}},
        {"delivery note imported past the quota refused",
         {{[&] {
               invoice(1001, QStringLiteral("000001"), 1, 0, nullptr, nullptr);
               sourceDoc(QStringLiteral("FENT_L"), 501, 1, 0, "8");
               auto w = open(1001);
               ModalScript modal({pick({501})});
               // The one scripted answer accepts the import question; the refusal comes after it,
               // and no line may have reached the invoice.
               MsgBoxScript box({mrYes});
               w->mnImporteBL->trigger();
               EXPECT_EQ(box.texts(),
                         (QStringList{QStringLiteral("Etes-vous sûr de vouloir importer ce B.L ?"), lead + kQuota}));
               EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 0);
           },
           "0.00", "0.00"},
          {[&] {
               // The same note is cut to 4, within the quota of 5, and imported again into the
               // same invoice. This works only if the refused import left nothing that blocks a
               // second try.
               exec(QStringLiteral("UPDATE FDET_L SET QTE=4"));
               auto w = open(1001);
               ModalScript modal({pick({501})});
               MsgBoxScript box({mrYes});
               w->mnImporteBL->trigger();
           },
           "4.00", "0.00"}}},
        {"invoice moved to another customer, then deleted",
         {{[&] {
               invoice(1001, QStringLiteral("000001"), 1, 0, "4", "100");
               setTaken(1, 4);
               // Saving the new customer moves the count as well: customer 1 goes from 4 to 0 and
               // customer 3 from 0 to 4. The deletion that follows must then give back to customer
               // 3, who holds the invoice by that time.
               changeHeader(1001, [](TFrmFact& w) { w.edCdClient->setText(QStringLiteral("3")); }, {});
           },
           "0.00", "4.00"},
          {[&] { deleteInvoice(1001); }, "0.00", "0.00"}}},
        {"invoice duplicated for another customer",
         {{[&] {
               invoice(1001, QStringLiteral("000001"), 1, 0, "3", "100");
               // The original stays with customer 1, so his 3 must not move while the copy counts
               // 3 more for customer 3.
               setTaken(1, 3);
               auto w = open(1001);
               ModalScript modal({chooseClient(3)});
               MsgBoxScript box({mrYes});
               w->mnDupliqueFact->trigger();
               EXPECT_EQ(invoices(), 2);
           },
           "3.00", "3.00"}}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Document ids and numbers are used again from road to road, so the documents, payment
        // rows and import records of the previous road must go first, and both counters return to
        // 0.
        for (const char* t : {"FDET", "FENT", "FDET_L", "FENT_L", "FDET_P", "FENT_P", "FVCR", "T_FACT_IMPORT"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        setTaken(1, 0);
        setTaken(3, 0);
        int n = 0;
        for (const Step& s : road.steps) {
            SCOPED_TRACE(++n);
            s.act();
            EXPECT_EQ(taken(1), QLatin1String(s.first));
            EXPECT_EQ(taken(3), QLatin1String(s.third));
        }
    }
}

// Each road that grows what the customer owes on credit is refused, tax
// included, before anything is written: his balance is read back.
TEST_F(ClientLimits, EveryRoadThatGrowsWhatHeOwesHoldsTheCeilingTaxIncluded) {
    // `act` returns the messages instead of checking them, so the loop compares the texts and the
    // balance in one place for every road.
    struct Road {
        const char* name;
        std::function<QStringList()> act; // what the user was told
        QStringList told;
        const char* owed; // the customer's balance after
    };
    const QString importQuestion = QStringLiteral("Etes-vous sûr de vouloir importer ce B.L ?");
    const std::vector<Road> roads{
        {"quantity dialog: a line of 119.00 on credit",
         [&] {
             // The invoice is on credit and still empty, so the customer owes 900.00. The line
             // would make it 1 019.00, and after the refusal he must still owe 900.00.
             invoice(1001, QStringLiteral("000001"), 1, pmTerm, nullptr, nullptr);
             auto w = open(1001);
             ModalScript modal({pickArticle(7), quantity(QStringLiteral("1"), QStringLiteral("100"))});
             MsgBoxScript box;
             w->btnAddLineClick();
             return box.texts();
         },
         {kCeiling},
         "900"},
        {"quick-entry panel: a line of 100.00 before tax, 119.00 with it",
         [&] {
             invoice(1001, QStringLiteral("000001"), 1, pmTerm, nullptr, nullptr);
             auto w = open(1001);
             QTest::keyClick(w->Grid, Qt::Key_F2);
             LineEntryPanel* p = w->pnlSaisie;
             p->edCode->setFocus();
             QTest::keyClicks(p->edCode, QStringLiteral("6130000000017"));
             // Return ends the code entry, the code being the one SetUp gave the article. The
             // quantity and price are filled in afterwards, and the message script covers the save
             // button alone.
             QTest::keyClick(p->edCode, Qt::Key_Return);
             p->edQte->setText(QStringLiteral("1"));
             p->cmbPrix->setEditText(QStringLiteral("100"));
             MsgBoxScript box;
             p->btnSaveDet->click();
             return box.texts();
         },
         {kCeiling},
         "900"},
        {"keypad +: 4 x 23.80 grown to 5",
         [&] {
             // 4 x 20.00 is 80.00, or 95.20 with VAT: he owes 995.20, still under the ceiling. A
             // fifth unit adds 23.80 and would make 1 019.00, so the quantity stays at 4 and the
             // balance at 995.20.
             invoice(1001, QStringLiteral("000001"), 1, pmTerm, "4", "20");
             auto w = open(1001);
             MsgBoxScript box;
             padPlus(*w);
             EXPECT_EQ(text(QStringLiteral("SELECT QTE || '' FROM FDET")), QStringLiteral("4.0000"));
             return box.texts();
         },
         {kCeiling},
         "995.2"},
        {"one VAT rate for all the lines: 4 x 20.00 at 30 %",
         [&] {
             // No quantity or price changes here, only the tax. 80.00 at 30 % is 104.00, which
             // would make 1 004.00 where 19 % gave 995.20; the line must keep its old rate.
             invoice(1001, QStringLiteral("000001"), 1, pmTerm, "4", "20");
             auto w = open(1001);
             ModalScript modal({[](QDialog* d) {
                 auto* q = qobject_cast<TfrmInputQuery*>(d);
                 if (!q) return int(QDialog::Rejected);
                 q->edValue->setText(QStringLiteral("30"));
                 return int(QDialog::Accepted);
             }});
             MsgBoxScript box;
             w->mnApplyTvaClick();
             EXPECT_EQ(text(QStringLiteral("SELECT TVA || '' FROM FDET")), QStringLiteral("19.00"));
             return box.texts();
         },
         {kCeiling},
         "995.2"},
        {"a cash invoice of 476.00 changed to credit",
         [&] {
             // Paid in cash, the 476.00 is not owed, so the balance is 900.00 before the change.
             // On credit it would be 1 376.00; the stored mode must therefore still be cash after
             // the save.
             invoice(1001, QStringLiteral("000001"), 1, pmCash, "4", "100");
             auto w = open(1001);
             w->btnEditClick();
             w->cmbMP->setCurrentIndex(pmTerm);
             MsgBoxScript box({mrYes});
             w->btnSaveClick();
             EXPECT_EQ(scalar(QStringLiteral("SELECT MP FROM FENT")), pmCash);
             return box.texts();
         },
         {QStringLiteral("Enregistrer la facture ?"), kCeiling},
         "900"},
        {"a delivery note imported into a credit invoice",
         [&] {
             invoice(1001, QStringLiteral("000001"), 1, pmTerm, nullptr, nullptr);
             // The note is worth 119.00 with tax. The user accepts the import first and is refused
             // afterwards, and the invoice must still have no line.
             sourceDoc(QStringLiteral("FENT_L"), 501, 1, 0, "1");
             auto w = open(1001);
             ModalScript modal({pick({501})});
             MsgBoxScript box({mrYes});
             w->mnImporteBL->trigger();
             EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 0);
             return box.texts();
         },
         {importQuestion, kCeiling},
         "900"},
        {"a pro-forma on credit confirmed",
         [&] {
             sourceDoc(QStringLiteral("FENT_P"), 601, 1, pmTerm, "1");
             MsgBoxScript box;
             EXPECT_FALSE(ConfirmProforma(*DM(), 601, today()));
             EXPECT_EQ(invoices(), 0);
             return box.texts();
         },
         {kCeiling},
         "900"},
        {"a credit invoice duplicated for him",
         [&] {
             // The original belongs to customer 3, so it weighs nothing on customer 1 until the
             // copy is made for him. The copy would add 119.00 to his 900.00, so the original must
             // remain the only invoice.
             invoice(1001, QStringLiteral("000001"), 3, pmTerm, "1", "100");
             auto w = open(1001);
             ModalScript modal({chooseClient(1)});
             MsgBoxScript box({mrYes});
             w->mnDupliqueFact->trigger();
             EXPECT_EQ(invoices(), 1);
             return box.texts();
         },
         {QStringLiteral("Confirmer la duplication de la facture ?"), kCeiling},
         "900"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        for (const char* t : {"FDET", "FENT", "FDET_L", "FENT_L", "FDET_P", "FENT_P", "FVCR", "T_FACT_IMPORT"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        EXPECT_EQ(road.act(), road.told);
        // Compared as amounts and not as texts, so "995.2" equals 995.20. Read after the road has
        // closed its windows, the balance shows what was really stored.
        EXPECT_EQ(balance(1), Money::fromString(QLatin1String(road.owed)));
    }
}
