// Serial numbers of a document line: the traceability rules for each type and
// order, the line's maximum, the cut serial, the deletion rule, the write
// right, and the lookup of a serial bought and sold.
#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>
#include "MasterdataTestUtil.h"
#include "documents/DocOpeners.h"
#include "masterdata/UGetNoSerie.h"
#include "masterdata/UListNoSerie.h"
#include "platform/Format.h"

using namespace mdtest;

namespace {

// Checks how serial numbers are entered, refused, deleted, searched and looked up for purchase,
// sales and regularisation lines. Each line window stands for one document, and several are open
// at once on the same table, so a rule must take account of rows written by another window. Entry
// goes through the field and the Enter key, and the tests compare the messages with the rows
// stored. The order counts: a serial is bought before it is sold, and its sale is removed before
// its purchase.
class Serials : public MasterdataTest {
protected:
    void SetUp() override {
        MasterdataTest::SetUp();
        // The ids 7, 3 and 4 are the ones that line() puts in the window as article, supplier and
        // customer.
        exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (7, 'TELEPHONE')"));
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (3, 'GROSSISTE')"));
        exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (4, 'CLIENT A')"));
    }
    // A line window as the purchase (0), sales (1) or regularisation (2)
    // editor sets it up, opened.
    std::unique_ptr<TfrmListNoSerie> line(int type, qint64 idFact, const QString& noFact, const QDate& date,
                                          int qte = 5) {
        // Everything is assigned before Prepare, as the title and the list depend on the type and
        // the document.
        auto w = std::make_unique<TfrmListNoSerie>();
        w->IsSale = type;
        w->IdFact = idFact;
        w->IdArt = 7;
        w->Desig = QStringLiteral("TELEPHONE");
        w->Qte = qte;
        // Only a purchase refers to the supplier; a regularisation carries the customer, as a sale
        // does.
        w->IdParty = type == 0 ? 3 : 4;
        w->NoFact = noFact;
        w->DFact = date;
        // Sales and regularisations share one right, so denying "mnHa" affects purchases only.
        w->RightName = type == 0 ? QStringLiteral("mnHa") : QStringLiteral("mnFact");
        w->Prepare();
        return w;
    }
    // Types a serial and presses Enter; returns the messages shown.
    static QStringList enter(TfrmListNoSerie& w, const QString& serial) {
        // The script must exist before the key press, since the messages come up while the key is
        // handled.
        MsgBoxScript box;
        w.edNoSerie->setText(serial);
        QTest::keyClick(w.edNoSerie, Qt::Key_Return);
        return box.texts();
    }
    // Three different dates, so that a message quoting the date of the wrong document is noticed.
    const QDate d1{2026, 3, 2}, d2{2026, 4, 15}, d3{2026, 5, 20};
};

TEST_F(Serials, TheRulesForEachTypeAndOrder) {
    auto buy = line(0, 100, QStringLiteral("000012"), d1);
    EXPECT_EQ(buy->windowTitle(), QStringLiteral("N° de série - Achats"));
    // The blanks around the serial are dropped: the query below finds it as 'SN-1'.
    EXPECT_EQ(enter(*buy, QStringLiteral("  SN-1  ")), QStringList());
    EXPECT_EQ(enter(*buy, QStringLiteral("SN-2")), QStringList());
    EXPECT_EQ(text(QStringLiteral("SELECT NO_SERIE || '|' || NOFACT || '|' || ID_TIERS || '|' || TYPE_ID FROM "
                                  "T_NO_SERIE WHERE NO_SERIE='SN-1'")),
              QStringLiteral("SN-1|000012|3|0"));

    // These windows are opened before any sale is entered, yet the second sale must be refused
    // because of the first. The distinct document ids make every clash one between two documents.
    auto sale = line(1, 200, QStringLiteral("000034"), d2);
    auto otherSale = line(1, 201, QStringLiteral("000035"), d3);
    auto otherBuy = line(0, 101, QStringLiteral("000013"), d3);
    auto regul = line(2, 300, QStringLiteral("000001"), d3);
    EXPECT_EQ(regul->windowTitle(), QStringLiteral("N° de série - Régul. Stock"));
    const QString byPurchase =
        QStringLiteral("Ce n° de série a déjà été saisi pour l'achat N° 000012  Du ") + FormatDate(d1);
    const QString bySale =
        QStringLiteral("Ce n° de série a déjà été saisi pour la vente N° 000034  Du ") + FormatDate(d2);
    const QString neverBought = QStringLiteral("Ce n° de série n'a pas été saisi dans un achat");
    struct Case {
        const char* what;
        TfrmListNoSerie* w;
        const char* serial;
        QStringList messages;
    };
    // The cases build on each other and cannot be reordered: the second one sells SN-1, which is
    // what makes the third one fail. SN-2 stays unsold, so it shows that a purchase alone also
    // blocks a second purchase.
    const Case cases[] = {
        {"selling a serial never bought", sale.get(), "SN-9", {neverBought}},
        {"selling a bought serial", sale.get(), "SN-1", {}},
        {"selling it again in another invoice", otherSale.get(), "SN-1", {bySale}},
        // Its purchase row is still there: that purchase is named.
        {"buying again a sold serial", otherBuy.get(), "SN-1", {byPurchase}},
        {"buying again a serial only bought", otherBuy.get(), "SN-2", {byPurchase}},
        {"a regularisation of a bought serial", regul.get(), "SN-2", {}},
        {"a regularisation of a serial never bought", regul.get(), "SN-8", {neverBought}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 before = scalar(QStringLiteral("SELECT COUNT(*) FROM T_NO_SERIE"));
        EXPECT_EQ(enter(*c.w, QString::fromLatin1(c.serial)), c.messages);
        // An accepted serial adds exactly one row and a refused one adds none.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_NO_SERIE")), before + (c.messages.isEmpty() ? 1 : 0));
    }
    // A purchase row deleted by hand: the sale's row now names the sale.
    exec(QStringLiteral("DELETE FROM T_NO_SERIE WHERE TYPE_ID=0 AND NO_SERIE='SN-1'"));
    // While both rows existed the purchase was named; with only the sale left, buying the serial
    // is still refused, now with the number and date of the sale.
    EXPECT_EQ(enter(*otherBuy, QStringLiteral("SN-1")), QStringList{bySale});
}

TEST_F(Serials, TheLineHoldsAtMostItsQuantityAndASerialIsCutTo30) {
    auto buy = line(0, 100, QStringLiteral("000012"), d1, 3);
    for (const char* s : {"A1", "A2", "A3"}) EXPECT_EQ(enter(*buy, QString::fromLatin1(s)), QStringList());
    // The line was opened for a quantity of 3, so the fourth serial is refused and the count stays
    // at 3.
    EXPECT_EQ(enter(*buy, QStringLiteral("A4")),
              QStringList{QStringLiteral("Le nombre max de n° de série est atteint !")});
    EXPECT_EQ(buy->SerialCount(), 3);
    EXPECT_TRUE(buy->statusBar->currentMessage().startsWith(QStringLiteral("3 Enregs")));
    auto other = line(0, 102, QStringLiteral("000014"), d1, 1);
    // 35 characters are cut to 30 without any message.
    EXPECT_EQ(enter(*other, QString(35, QLatin1Char('Z'))), QStringList());
    EXPECT_EQ(text(QStringLiteral("SELECT NO_SERIE FROM T_NO_SERIE WHERE ID_FACT=102")), QString(30, QLatin1Char('Z')));
    // This line already holds its one serial, so the absence of the maximum message shows that an
    // empty entry is dropped before the quantity is checked.
    EXPECT_EQ(enter(*other, QString()), QStringList()); // nothing typed: nothing done
}

TEST_F(Serials, ASoldSerialStaysOnItsPurchaseUntilTheSaleLetsItGo) {
    auto buy = line(0, 100, QStringLiteral("000012"), d1);
    enter(*buy, QStringLiteral("SN-1"));
    auto sale = line(1, 200, QStringLiteral("000034"), d2);
    enter(*sale, QStringLiteral("SN-1"));
    // The purchase window was filled before the sale was entered, so it is read again before the
    // deletion.
    buy->Refresh();
    {
        // Two Yes answers are ready, but only the refusal appears: the check on the sale comes
        // before both questions.
        MsgBoxScript box({mrYes, mrYes});
        buy->DeleteSerial();
        EXPECT_EQ(
            box.texts(),
            QStringList{QStringLiteral("Ce N° de série est déjà utilisé dans la gestion !\rSuppression impossible.")});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_NO_SERIE")), 2);
    }
    {
        // Deleting takes two confirmations; a No to the second one must keep the row.
        MsgBoxScript box({mrYes, mrNo}); // the confirmation answered No
        sale->DeleteSerial();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_NO_SERIE")), 2);
    }
    {
        MsgBoxScript box({mrYes, mrYes});
        sale->DeleteSerial();
        EXPECT_EQ(box.texts(),
                  (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer ce N° de série ?"),
                               QStringLiteral("Confirmez la suppression définitive de ce N° de série ?")}));
    }
    {
        // The same call that was refused above goes through now that the sale's row is gone, which
        // leaves the table empty.
        MsgBoxScript box({mrYes, mrYes});
        buy->DeleteSerial();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_NO_SERIE")), 0);
}

TEST_F(Serials, WithoutTheDocumentsWriteRightNothingIsWritten) {
    // The row is inserted directly, as the window could not write it, so that the deletion has
    // something to refuse.
    exec(QStringLiteral("INSERT INTO T_NO_SERIE (ID_FACT, TYPE_ID, ID_ART, NO_SERIE) VALUES (100, 0, 7, 'OLD')"));
    denyWrite(QStringLiteral("mnHa"));
    auto buy = line(0, 100, QStringLiteral("000012"), d1);
    EXPECT_EQ(enter(*buy, QStringLiteral("SN-1")), QStringList{kDenied});
    MsgBoxScript box({mrYes, mrYes});
    RunAction([&] { buy->DeleteSerial(); });
    EXPECT_EQ(box.texts(), QStringList{kDenied});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_NO_SERIE")), 1);
}

TEST_F(Serials, TheSearchMovesToTheSerialOrToTheFirstRow) {
    auto buy = line(0, 100, QStringLiteral("000012"), d1);
    // Entered out of order on purpose, so that the sorted grid differs from the order of entry.
    for (const char* s : {"B", "A", "C"}) enter(*buy, QString::fromLatin1(s));
    EXPECT_EQ(buy->grdSeries->item(0, 0)->text(), QStringLiteral("A")); // by serial
    ModalScript modal({[](QDialog* d) {
                           d->findChild<QLineEdit*>(QStringLiteral("edValue"))->setText(QStringLiteral("C"));
                           return int(QDialog::Accepted);
                       },
                       [](QDialog* d) {
                           d->findChild<QLineEdit*>(QStringLiteral("edValue"))->setText(QStringLiteral("Z"));
                           return int(QDialog::Accepted);
                       }});
    // The first step finds C, which moves the current row away from the top. Only then does the
    // failed search for Z show that it goes back to the first row instead of staying where it was.
    buy->SearchSerial();
    EXPECT_EQ(buy->CurrentSerial(), QStringLiteral("C"));
    MsgBoxScript box;
    buy->SearchSerial();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("N° de série introuvable !")});
    EXPECT_EQ(buy->CurrentSerial(), QStringLiteral("A"));
}

TEST_F(Serials, TheLookupShowsThePurchaseAndTheSale) {
    auto buy = line(0, 100, QStringLiteral("000012"), d1);
    enter(*buy, QStringLiteral("SN-1"));
    auto sale = line(1, 200, QStringLiteral("000034"), d2);
    enter(*sale, QStringLiteral("SN-1"));
    // One list records both openers: purchases as positive ids, sales as negative ones. {100,
    // -200} therefore proves which opener was called, with which id and in which order.
    std::vector<int> opened;
    RegisterDocOpener(QStringLiteral("FENT_H"), [&](QWidget*, qint64 id) {
        opened.push_back(int(id));
        return false;
    });
    RegisterDocOpener(QStringLiteral("FENT"), [&](QWidget*, qint64 id) {
        opened.push_back(-int(id));
        return false;
    });
    TfrmGetNoSerie g;
    // The lookup drops surrounding blanks just as the entry does.
    g.edNoSerie->setText(QStringLiteral(" SN-1 "));
    g.Search();
    EXPECT_EQ(g.lNoFactA->text(), QStringLiteral("000012"));
    EXPECT_EQ(g.lFour->text(), QStringLiteral("GROSSISTE"));
    EXPECT_EQ(g.lNoFactV->text(), QStringLiteral("000034"));
    EXPECT_EQ(g.lDateV->text(), FormatDate(d2));
    EXPECT_EQ(g.lClient->text(), QStringLiteral("CLIENT A"));
    g.ShowPurchase();
    g.ShowSale();
    EXPECT_EQ(opened, (std::vector<int>{100, -200}));
    // The registered functions hold a reference to the local list, so they must be removed before
    // the test ends; a later call would write to a destroyed object.
    RegisterDocOpener(QStringLiteral("FENT_H"), nullptr);
    RegisterDocOpener(QStringLiteral("FENT"), nullptr);
}

} // namespace
