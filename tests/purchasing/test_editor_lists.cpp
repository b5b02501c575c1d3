// "A&rticles" and the party list of every document editor: the article list
// in browse mode on the current line's article, and the party list in browse
// mode on the document's party, after which the document is read again.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include "documents/DocOpeners.h"
#include "masterdata/UListArticle.h"
#include "masterdata/UListClient.h"
#include "masterdata/UListFour.h"
#include "purchasing/UBC.h"
#include "purchasing/UDProf.h"
#include "purchasing/UFact_Avoir_F_FR.h"
#include "purchasing/UHA.h"
#include "sales/UFact.h"
#include "salesdocs/UBC_Client.h"
#include "salesdocs/UBL.h"
#include "salesdocs/UFactProf.h"
#include "salesdocs/UFact_Avoir_F.h"
#include "salesdocs/UPropCmd.h"
#include "sales/test_doc_fixture.h"
#include "support/TestEnv.h"

namespace {

template <class Editor>
std::unique_ptr<DocumentEditor> make() {
    return std::make_unique<Editor>();
}

struct EditorKind {
    const char* header;
    const char* lines;
    std::function<std::unique_ptr<DocumentEditor>()> open;
};
const EditorKind kEditors[] = {
    {"FENT", "FDET", make<TFrmFact>},          {"FENT_L", "FDET_L", make<TFrmBL>},
    {"FENT_P", "FDET_P", make<TFrmFactProf>},  {"FENT_C_CLT", "FDET_C_CLT", make<TfrmBC_Client>},
    {"FENT_PC", "FDET_PC", make<TfrmPropCmd>}, {"FENT_AF", "FDET_AF", make<TfrmFact_Avoir_F>},
    {"FENT_H", "FDET_H", make<TFrmHA>},        {"FENT_C", "FDET_C", make<TFrmBC>},
    {"FENT_DP", "FDET_DP", make<TfrmDProf>},   {"FENT_AF_FR", "FDET_AF_FR", make<TfrmFact_Avoir_F_FR>},
};

class EditorLists : public salestest::SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        rows::Supplier(conn(), 1, QStringLiteral("FOURNISSEUR UN"));
        rows::Article(conn(), 77, QStringLiteral("ARTICLE DE LA LIGNE"));
    }
    // Document 500 of the kind, on party 1, with one line of article 77.
    void addDocument(const EditorKind& k, const DocumentEditor& w) {
        const QString partyKey = w.config().supplierSide ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT");
        rows::Header(conn(), QLatin1String(k.header), 500, QStringLiteral("00500"), today(), {{partyKey, 1}});
        rows::Values line{{QStringLiteral("ID_FACT"), 500},
                          {QStringLiteral("NUM"), 1},
                          {QStringLiteral("ID_ART"), 77},
                          {QStringLiteral("QTE"), 2},
                          {QStringLiteral("CTL"), QStringLiteral("1")}};
        if (!w.config().quantitiesOnly) line.insert(QStringLiteral("P_UNIT"), 100);
        // (The customer order's and the proposal's lines have no AVOIR.)
        if (!QStringList{QStringLiteral("FDET_C_CLT"), QStringLiteral("FDET_PC")}.contains(QLatin1String(k.lines)))
            line.insert(QStringLiteral("AVOIR"), 1);
        rows::Insert(conn(), QLatin1String(k.lines), line);
    }
};

TEST_F(EditorLists, ArticlesAndThePartyListOpenOnTheDocumentInEveryEditor) {
    for (const EditorKind& k : kEditors) {
        SCOPED_TRACE(k.header);
        auto w = k.open();
        const bool supplier = w->config().supplierSide;
        const QString partyTable = supplier ? QStringLiteral("FFR") : QStringLiteral("FCL");
        const QString partyKey = supplier ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT");
        exec(QStringLiteral("UPDATE %1 SET NOM = 'NOM D''AVANT' WHERE %2 = 1").arg(partyTable, partyKey));
        addDocument(k, *w);
        w->IdFact = 500;
        w->show();
        ASSERT_TRUE(w->lClient->text().contains(QStringLiteral("NOM D'AVANT")));

        qint64 onArticle = 0;
        bool picking = true;
        {
            ModalScript modal({[&](QDialog* d) {
                auto* l = qobject_cast<TfrmListArticle*>(d);
                if (!l) return int(QDialog::Rejected);
                onArticle = l->IdArt;
                picking = l->PickMode;
                return int(QDialog::Rejected);
            }});
            ASSERT_TRUE(w->btnArticle->isEnabled());
            w->btnArticle->click();
            EXPECT_EQ(modal.shown.size(), 1u);
        }
        EXPECT_EQ(onArticle, 77);
        EXPECT_FALSE(picking);

        // The party button offers the list; the party renamed meanwhile shows
        // under its new name.
        ASSERT_TRUE(w->btnClient->isEnabled());
        QAction* list = nullptr;
        for (QAction* a : w->findChildren<QAction*>())
            if (a->isVisible() && a->text().startsWith(QStringLiteral("Mise à jour des "), Qt::CaseInsensitive) &&
                a->text().endsWith(supplier ? QStringLiteral("Fournisseurs") : QStringLiteral("Clients"),
                                   Qt::CaseInsensitive))
                list = a;
        ASSERT_NE(list, nullptr);
        int onParty = 0;
        picking = true;
        {
            ModalScript modal({[&](QDialog* d) {
                if (auto* c = qobject_cast<TfrmListClient*>(d)) {
                    onParty = c->IdClient;
                    picking = c->PickMode;
                } else if (auto* f = qobject_cast<TfrmListFour*>(d)) {
                    onParty = f->IdFour;
                    picking = f->PickMode;
                }
                exec(QStringLiteral("UPDATE %1 SET NOM = 'NOM CHANGÉ' WHERE %2 = 1").arg(partyTable, partyKey));
                return int(QDialog::Rejected);
            }});
            list->trigger();
            EXPECT_EQ(modal.shown.size(), 1u);
        }
        EXPECT_EQ(onParty, 1);
        EXPECT_FALSE(picking);
        EXPECT_TRUE(w->lClient->text().contains(QStringLiteral("NOM CHANGÉ"))) << w->lClient->text().toStdString();
    }
}

// A plain user who may not read the article, customer, payment and statement
// lists: the invoice does not offer them (buttons, menus nor Ctrl+C); the
// other editors refuse the article list as their main menu hides it, except
// the pro-forma and the customer order, which open it whatever the menu.
TEST_F(EditorLists, AUserWhoMayNotReadTheListsIsNotOfferedThem) {
    enum class Articles { Hidden, Refused, Opened };
    const std::map<QString, Articles> articles = {
        {QStringLiteral("FENT"), Articles::Hidden},
        {QStringLiteral("FENT_P"), Articles::Opened},
        {QStringLiteral("FENT_C_CLT"), Articles::Opened},
    };
    // The statement window, as its subsystem registers it.
    RegisterPartyOpener(kCustomerStatement, [](QWidget*, qint64, const QString&) {});
    for (const bool mayRead : {true, false}) {
        if (!mayRead)
            for (const char* item : {"mnListArt", "mnListClient", "mnListVCR", "mnSitClient"})
                secur(QLatin1String(item), 0);
        for (const EditorKind& k : kEditors) {
            SCOPED_TRACE(std::string(k.header) + (mayRead ? " may read" : " may not read"));
            auto w = k.open();
            if (mayRead) addDocument(k, *w);
            w->IdFact = 500;
            w->show();
            const auto it = articles.find(QLatin1String(k.header));
            const Articles expected = mayRead ? Articles::Opened
                : it != articles.end()        ? it->second
                                              : Articles::Refused;
            EXPECT_EQ(w->btnArticle->isVisibleTo(w.get()), expected != Articles::Hidden);
            if (expected != Articles::Hidden) {
                w->Grid->setCurrentRowIndex(0);
                ModalScript modal;
                MsgBoxScript box;
                w->btnArticle->click();
                EXPECT_EQ(modal.shown.size(), expected == Articles::Opened ? 1u : 0u);
                EXPECT_EQ(box.texts(), expected == Articles::Refused ? QStringList{salestest::kDenied} : QStringList{});
            }
            auto* invoice = dynamic_cast<TFrmFact*>(w.get());
            if (!invoice) continue;
            // The customer button, its menu, the "Client" submenu and Ctrl+C
            // go with the customer list; the payments and the statement with theirs.
            EXPECT_EQ(invoice->btnClient->isVisibleTo(invoice), mayRead);
            EXPECT_EQ(invoice->mnClient->menuAction()->isVisible(), mayRead);
            EXPECT_EQ(invoice->mnListVCR1->isVisible(), mayRead);
            EXPECT_EQ(invoice->mnSitClient->isVisible(), mayRead);
            ModalScript modal;
            QTest::keyClick(invoice, Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(modal.shown, mayRead ? QStringList{QStringLiteral("frmListClient")} : QStringList{});
        }
    }
    RegisterPartyOpener(kCustomerStatement, nullptr);
}

} // namespace
