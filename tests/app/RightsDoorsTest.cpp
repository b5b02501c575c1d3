// A user held to one right at a time, at every door the program offers to
// what that right names: the menu items' handlers as the main window runs
// them and the document openers other windows call, the commands of the
// windows they open (by objectName, as a user presses them), the exchange
// import, the pack size asked by a sale and the backup offered at the exit.
// Each door either refuses with the security alert and writes nothing, or,
// with the right given, goes on to its first question.
#include <QAction>
#include <QApplication>
#include <QDate>
#include <functional>
#include <gtest/gtest.h>
#include "core/MenuRegistry.h"
#include "core/RightsObjects.h"
#include "documents/DocOpeners.h"
#include "maintenance/ExchangeKinds.h"
#include "maintenance/ExchangeRecords.h"
#include "maintenance/UImpFromNardex.h"
#include "masterdata/UUpdatePack.h"
#include "support/MainWindowFixture.h"
#include "support/Rows.h"
#include "support/SqlHelpers.h"
#include "support/TestEnv.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

// The program's registration of every subsystem (src/app/Subsystems.cpp).
void RegisterSubsystems();

namespace {

const QString kDenied = QStringLiteral("Alerte de sécurité : Ecriture non autorisée !");

class RightsDoors : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        RegisterSubsystems();
        const QDate today = QDate::currentDate();
        openDossier([today](fb::Connection& c) {
            rows::Client(c, 1, QStringLiteral("CLIENT UN"));
            rows::Supplier(c, 1, QStringLiteral("FOURNISSEUR UN"));
            rows::Article(c, 10, QStringLiteral("ARTICLE DIX"), {{QStringLiteral("QT_ST"), 100}});
            const rows::Values sale{{QStringLiteral("ID_CLIENT"), 1}, {QStringLiteral("USERID"), "MANAGER"},
                                    {QStringLiteral("MP"), 2},        {QStringLiteral("REMISE"), 0},
                                    {QStringLiteral("MT_VERSE"), 0},  {QStringLiteral("ID_CHAUF"), -1}};
            auto signedSale = [&](int avoir) {
                rows::Values v = sale;
                v[QStringLiteral("AVOIR")] = avoir;
                return v;
            };
            rows::Header(c, QStringLiteral("FENT"), 1001, QStringLiteral("000001"), today, signedSale(1));
            rows::Line(c, QStringLiteral("FDET"), 1001, 1, 10, 2, 100);
            rows::Header(c, QStringLiteral("FENT"), 1002, QStringLiteral("000002"), today, signedSale(-1));
            rows::Line(c, QStringLiteral("FDET"), 1002, 1, 10, -1, 100, {{QStringLiteral("AVOIR"), -1}});
            const rows::Values purchase{{QStringLiteral("ID_FOUR"), 1}, {QStringLiteral("USERID"), "MANAGER"}};
            rows::Values credit = purchase;
            credit[QStringLiteral("AVOIR")] = -1;
            rows::Values bought = purchase;
            bought[QStringLiteral("AVOIR")] = 1;
            rows::Header(c, QStringLiteral("FENT_H"), 2001, QStringLiteral("00001"), today, bought);
            rows::Line(c, QStringLiteral("FDET_H"), 2001, 1, 10, 5, 60);
            rows::Header(c, QStringLiteral("FENT_H"), 2002, QStringLiteral("00002"), today, credit);
            rows::Line(c, QStringLiteral("FDET_H"), 2002, 1, 10, -1, 60, {{QStringLiteral("AVOIR"), -1}});
        });
        WorkingContext& wc = WC();
        wc.IsSupervisor = false;
        wc.CurrentUserId = 1;
        wc.CurrentUserName = QStringLiteral("MANAGER");
        wc.ExerciseYear = QDate::currentDate().year();
    }

    fb::Connection& c() { return dm->NARDEX; }
    qint64 scalar(const QString& sql) { return sqltest::scalar(c(), sql, sqltest::Read::Fresh); }
    // What the tables a door may write hold, to see that a refusal wrote nothing.
    QString snapshot() {
        QStringList parts;
        for (const char* sql :
             {"SELECT COUNT(*) FROM FENT", "SELECT COUNT(*) FROM FENT_H", "SELECT COUNT(*) FROM FCL",
              "SELECT COUNT(*) FROM FFR", "SELECT COUNT(*) FROM FART", "SELECT COUNT(*) FROM FENT_TR_ATT",
              "SELECT CAST(QT_ST AS INTEGER) FROM FART WHERE ID_ART=10",
              "SELECT COALESCE(CAST(COND AS INTEGER), -1) FROM FART WHERE ID_ART=10"})
            parts << QString::number(scalar(QString::fromLatin1(sql)));
        return parts.join(QLatin1Char(','));
    }
    // T_SECUR keeps the objects' names in capitals.
    void setRight(const char* object, int level) { rows::Right(c(), 1, QString::fromLatin1(object).toUpper(), level); }

    // Opens `item` as the main window runs it; `step` acts in the window it
    // shows (and `then` in the one that window opens, if any).
    void runItem(const char* item, ModalScript::Step step, ModalScript::Step then = {}) {
        MenuHandler h = RegisteredMenuHandler(QLatin1String(item));
        ASSERT_TRUE(bool(h)) << item;
        std::deque<ModalScript::Step> steps{std::move(step)};
        if (then) steps.push_back(std::move(then));
        ModalScript modal(steps);
        h(frm.get());
        QApplication::processEvents();
    }
    // Opens document `id` of `table` as another window opens it (the
    // openers' registry: a customer's history, a serial's lookup).
    void openDocument(const char* table, qint64 id, ModalScript::Step step) {
        ASSERT_TRUE(HasDocOpener(QLatin1String(table))) << table;
        ModalScript modal({std::move(step)});
        OpenDocumentOf(QLatin1String(table), frm.get(), id);
        QApplication::processEvents();
    }
    static ModalScript::Step press(const char* action) {
        return [action](QDialog* d) {
            QAction* a = d->findChild<QAction*>(QLatin1String(action));
            EXPECT_NE(a, nullptr) << action << " in " << d->objectName().toStdString();
            if (a) {
                EXPECT_TRUE(a->isEnabled()) << action;
                a->trigger();
            }
            QApplication::processEvents();
            return int(QDialog::Rejected);
        };
    }
};

// An exchange file of one sales document: `avoir` its sign, its customer and
// its article new to the dossier when asked.
std::vector<exch::TExchangeDocRec> salesFile(int avoir, bool newCustomer, bool newArticle) {
    exch::TExchangeDocRec h;
    h.Kind = QStringLiteral("V");
    h.NoFact = QStringLiteral("000077");
    h.PartyId = newCustomer ? 55 : 1;
    h.PartyName = newCustomer ? QStringLiteral("CLIENT NOUVEAU") : QStringLiteral("CLIENT UN");
    h.DFact = QDateTime(QDate::currentDate(), QTime(9, 0));
    h.MP = 0;
    h.Avoir = avoir;
    h.MtHt = Money(100 * avoir);
    h.MtTva = Money(19 * avoir);
    exch::TExchangeDocRec l;
    l.Kind = h.Kind;
    l.RecType = 1;
    l.Num = 1;
    l.Desig = newArticle ? QStringLiteral("ARTICLE NOUVEAU") : QStringLiteral("ARTICLE DIX");
    l.FamLibelle = QStringLiteral("FAMILLE");
    l.IdDepot = 0;
    l.Qte = Money(avoir);
    l.PrixVente = Money(100);
    l.Tva = Money(19);
    l.Ctl = QStringLiteral("1");
    l.Avoir = avoir;
    return {h, l};
}

TEST_F(RightsDoors, EachDoorChecksTheRightOfWhatItWrites) {
    struct Door {
        const char* name;
        std::vector<std::pair<const char*, int>> rights; // object, level (0 none, 1 read)
        std::function<void()> open; // the door, as a user goes through it
        const char* allowedQuestion; // the first question once the right is given; null: not tried
    };
    auto importFile = [this](std::vector<exch::TExchangeDocRec> recs) {
        return [this, recs] {
            exch::ImportOutcome out;
            RunAction([&] { exch::ImportDocuments(*dm, *exch::ExchangeKindOf(QStringLiteral("V")), recs, out); });
        };
    };
    const Door doors[] = {
        {"sales credit note deleted, credit notes read-only",
         {{"mnAvoir", 1}},
         [&] { runItem("mnAvoir", press("mnDelFact")); },
         "Etes-vous sûr de vouloir supprimer cette facture ?"},
        {"sales credit note duplicated, credit notes denied",
         {{"mnAvoir", 0}},
         [&] { runItem("mnAvoir", press("mnDupliqueFact")); },
         nullptr},
        {"invoice deleted by a user allowed credit notes only",
         {{"mnFact", 1}},
         [&] { openDocument("FENT", 1001, press("mnDelFact")); },
         "Etes-vous sûr de vouloir supprimer cette facture ?"},
        {"purchase credit note deleted, purchase credit notes read-only",
         {{"mnHa_Avoir", 1}},
         [&] { runItem("mnHa_Avoir", press("mnDelFact")); },
         nullptr},
        {"purchase deleted by a user allowed purchase credit notes only",
         {{"mnHa", 1}},
         [&] { openDocument("FENT_H", 2001, press("mnDelFact")); },
         nullptr},
        {"customer deleted from the invoice's customer list, customers read-only",
         {{"mnListClient", 1}},
         [&] { runItem("mnFact", press("mnClients"), press("mnDelete")); },
         "Ce Client a déjà des Factures !\rSuppression impossible."},
        {"pending transfer started, pending transfers read-only",
         {{"mnListTransfert_Att", 1}},
         [&] { runItem("mnListTransfert_Att", press("mnNew")); },
         nullptr},
        {"credit note imported from an exchange file, credit notes read-only",
         {{"mnAvoir", 1}},
         importFile(salesFile(-1, false, false)),
         nullptr},
        {"customer created by an exchange import, customers read-only",
         {{"mnListClient", 1}},
         importFile(salesFile(1, true, false)),
         nullptr},
        {"article created by an exchange import, articles read-only",
         {{"mnListArt", 1}},
         importFile(salesFile(1, false, true)),
         nullptr},
        {"pack size written from a sale, articles read-only",
         {{"mnListArt", 1}},
         [&] {
             TfrmUpdatePack pack;
             pack.IdArt = 10;
             pack.edEmb->setText(QStringLiteral("CARTON"));
             pack.edCond->setText(QStringLiteral("12"));
             pack.show();
             pack.btnOk->click();
             if (c().InTransaction()) c().Commit(); // the sale's step would commit it with its line
         },
         nullptr},
        {"backup at the exit, backups denied",
         {{"mnSaveRestore", 0}},
         [&] {
             ExitBackupHandler backup = RegisteredExitBackup();
             ASSERT_TRUE(bool(backup));
             bool made = true;
             EXPECT_FALSE(RunAction([&] { made = backup(frm.get()); }));
             EXPECT_TRUE(made); // never ran
         },
         nullptr},
    };
    for (const Door& door : doors) {
        SCOPED_TRACE(door.name);
        sqltest::exec(c(), QStringLiteral("DELETE FROM T_SECUR"));
        for (const auto& [object, level] : door.rights) setRight(object, level);
        const QString before = snapshot();
        {
            MsgBoxScript box({}, mrNo);
            door.open();
            EXPECT_EQ(box.texts(), QStringList{kDenied});
        }
        EXPECT_EQ(snapshot(), before);
        if (!door.allowedQuestion) continue;
        // The right given: the same door goes on to its own question.
        sqltest::exec(c(), QStringLiteral("DELETE FROM T_SECUR"));
        MsgBoxScript box({}, mrNo);
        door.open();
        EXPECT_TRUE(box.texts().contains(QString::fromUtf8(door.allowedQuestion)))
            << box.texts().join('|').toStdString();
        EXPECT_FALSE(box.texts().contains(kDenied));
        EXPECT_EQ(snapshot(), before);
    }
}

} // namespace
