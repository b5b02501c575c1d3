// The main window's repair items: "Mise à jour des quantités en stock" and
// "Activer les index" run their work, under the item's write right.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include "core/UDM.h"
#include "core/UMain.h"
#include "ui/UMsgBox.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "support/DossierDb.h"
#include "support/MainWindowFixture.h"
#include "support/TestEnv.h"

namespace {

// Drives two commands of the main window through their menu actions and judges them by the message
// boxes they raise and by the stock figure read back from the database. A responder set up before
// each test collects the box texts in messages, and openDossier builds the dossier, with or
// without the denying row. The tests then trigger the items and count messages, so an extra or
// missing box fails them.
class RecalcStockMenuTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        SetMsgBoxResponder([this](const MsgBoxCall& c) {
            messages << c.text;
            return mrOk;
        });
    }
    void TearDown() override {
        // The window closes while the responder is still in place, so a box raised on closing gets
        // its answer. The responder captures this and must be gone before the fixture is.
        closeMainWindow();
        SetMsgBoxResponder(nullptr);
        MainWindowFixture::TearDown();
    }

    // The main window and its data module on a copy of the template dossier
    // holding one article whose stock has drifted (2 instead of 5).
    void openDossier(bool denyRecalc) {
        MainWindowFixture::openDossier([denyRecalc](fb::Connection& c) {
            // The order matters: the drift is written last, because the opening stock of 5 already
            // moves QT_ST through the triggers.
            for (const char* sql :
                 {"INSERT INTO FART (ID_ART, DESIG) VALUES (1, 'Huile')",
                  "INSERT INTO T_STK_INIT (ID_ART, QTE) VALUES (1, 5)", "UPDATE FART SET QT_ST = 2 WHERE ID_ART = 1"}) {
                fb::Query q(c, QString::fromUtf8(sql));
                q.ExecSQL();
            }
            // The row names the menu item in capitals and user 3, the same id set as current user
            // below.
            if (denyRecalc) {
                fb::Query q(c,
                            QStringLiteral("INSERT INTO T_SECUR (ID_SECUR, ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, "
                                           "NB_CHILD, OBJECT_TYPE) "
                                           "VALUES (101, 3, 'MNMAJQTESTK', 1, 0, 0, 0)"));
                q.ExecSQL();
            }
        });
        if (HasFatalFailure()) return;
        WC().CurrentUserId = 3;
    }
    QString stock() {
        fb::Query q(dm->NARDEX, QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART = 1"));
        q.Open();
        const QString s = q.FieldByIndex(0).AsDecimal().toString();
        q.Close();
        // Ends the transaction the read ran in, so a later call starts afresh.
        dm->NARDEX.Commit();
        return s;
    }

    QStringList messages;
};

TEST_F(RecalcStockMenuTest, ItemsRunTheirWork) {
    openDossier(false);
    QAction* recalc = frm->MenuItem(QStringLiteral("mnMajQteStk"));
    QAction* indexes = frm->MenuItem(QStringLiteral("mnAvtateIndices"));
    ASSERT_TRUE(recalc && indexes);
    EXPECT_TRUE(recalc->isEnabled());
    EXPECT_TRUE(indexes->isEnabled());

    recalc->trigger();
    EXPECT_EQ(stock(), QStringLiteral("5"));
    // Each command ends by saying what it did.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Mise à jour terminée : les quantités en stock de ")))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("article(s) ont été recalculées.")));
    indexes->trigger();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Activation des index terminée : ")))
        << messages[1].toStdString();
    // The count follows the colon directly, so this prefix matches only a count of zero.
    EXPECT_FALSE(messages[1].startsWith(QStringLiteral("Activation des index terminée : 0 ")));
}

// The single message is the refusal, and the stock still at 2 shows that the work did not run.
TEST_F(RecalcStockMenuTest, RecalculationNeedsTheWriteRight) {
    openDossier(true);
    frm->MenuItem(QStringLiteral("mnMajQteStk"))->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Alerte de sécurité : Ecriture non autorisée !"));
    EXPECT_EQ(stock(), QStringLiteral("2"));
}

} // namespace
