// Rights administration: the tree, levels written to T_SECUR and honoured by the
// data module's checks, document rights, reset, and the window's own right.
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include "core/UMain.h"
#include "core/USecure.h"
#include "core/WorkingContext.h"
#include "RightsFixture.h"

namespace {

// Opens the rights window over a small menu bar built here and checks what its tree shows, what
// reaches T_SECUR and what the data module then answers. Report rows are inserted before a window
// opens, because the tree lists them beside the menu items. A test first picks a user with
// SelectUser, then chooses a node and triggers a level command, or clicks a box; level and
// rowCount read the table back by SQL, apart from what the window displays. User 1 is the one
// logged on, user 2 the usual subject, and user 3 mostly the control. The last test repeats the
// tree check on the main window's own menu.
QAction* item(QMenu* parent, const char* name, const char* caption, int tag = 0) {
    QAction* a = parent->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    // A Tag of 0 sets no property at all; a reader using property("Tag").toInt() still gets 0,
    // since an invalid QVariant converts to 0.
    if (tag) a->setProperty("Tag", tag);
    return a;
}

// The menu becomes a child of parent but is not shown in it: the caller must still pass it to
// addMenu. The object name and the Tag sit on the QMenu itself, not on the action that addMenu
// returns, so whoever lists the entries has to look at the menu as well.
QMenu* submenu(QWidget* parent, const char* name, const char* caption, int tag = 0) {
    auto* m = new QMenu(QString::fromUtf8(caption), parent);
    m->setObjectName(QString::fromLatin1(name));
    if (tag) m->setProperty("Tag", tag);
    return m;
}

// A menu bar shaped like the main window's: three levels, separators, items
// with Tags 100, 200 and 300, a long component name.
struct TestMenu {
    // Owns the whole structure through Qt parentage: each menu is a child of the bar or of a menu
    // below it, and goes when the bar goes.
    QMenuBar bar;
    TestMenu() {
        QMenu* fichier = submenu(&bar, "mnpFichier", "&Fichier");
        bar.addMenu(fichier);
        item(fichier, "mnSelectDossier", "Sélectionner un &Dossier");
        QMenu* saisies = submenu(fichier, "mnSaisies", "&Saisies et Mises à jour");
        fichier->addMenu(saisies);
        item(saisies, "mnListClient", "&Clients");
        item(saisies, "mnFam_Fcl", "Familles Clients");
        // This name has 29 characters. Its first 20 in capitals give MNARTICLESETFAMILLES, which
        // is what the tests look for; OBJECT_NAME in T_SECUR holds 20 characters.
        item(saisies, "mnArticlesEtFamillesEtMarques", "Articles, familles et marques");
        fichier->addSeparator();
        item(fichier, "Configurationdelimprimante1", "&Configuration de l'imprimante", 100);
        item(fichier, "mnClose", "&Quitter", 100);

        // The Tag of 300 is on the menu and on its item alike, so neither MNPCAISSE nor MNVENDOR
        // belongs in the tree.
        QMenu* caisse = submenu(&bar, "mnpCaisse", "Caisse", 300);
        bar.addMenu(caisse);
        item(caisse, "mnVendor", "Gestion des vendeurs", 300);

        // This menu has no Tag while one of its items has 200: the tree must drop that item and
        // still keep the menu with the two others.
        QMenu* outils = submenu(&bar, "mnOptions", "Outils");
        bar.addMenu(outils);
        item(outils, "mnSQL", "SQL", 200);
        item(outils, "mnSecure", "Gestion de la sécurité");
        item(outils, "mnConnectedUsers", "Utilisateurs connectés");

        // An action directly on the bar, with no menu under it; its Tag of 100 keeps it out of the
        // tree.
        QAction* about = bar.addAction(QStringLiteral("A propos ..."));
        about->setObjectName(QStringLiteral("mnAPropos"));
        about->setProperty("Tag", 100);
    }
};

// Visits the nodes at all depths, collapsed ones included, and gathers the object name recorded
// for each. The set ignores order and repetition, so the shape and the number of children are
// checked apart.
QSet<QString> treeObjects(const TfrmSecure& f) {
    QSet<QString> s;
    for (QTreeWidgetItemIterator it(f.tvRights); *it; ++it) s.insert(f.NodeRec(*it).ObjectName);
    return s;
}

class RightsTest : public AdmTest {
protected:
    // The base set-up goes first because exec needs the open dossier. The inserts leave out
    // ID_RAPPORT, a column that may not be null, so it has to be filled on the server; the tests
    // read the ids back instead of assuming them. The third row has VISIBLE at -1 and is expected
    // in the tree like the others.
    void SetUp() override {
        AdmTest::SetUp();
        // A few reports of the catalogue: the reports layer writes the dossier's
        // rows, and this program links no report.
        for (const char* sql :
             {"INSERT INTO RAPPORT (GROUPE_ID, CODE, TITRE, RAPPORT, NO_RAPPORT, NO_PAGE, PAPER, PERIODE, NUMDEB, "
              "NUMFIN, VISIBLE) VALUES (7, 900, 'Etat des bénéfices par famille', 'RPT_BEN_FAM', 47, 4, 1, 1, 0, 0, 1)",
              "INSERT INTO RAPPORT (GROUPE_ID, CODE, TITRE, RAPPORT, NO_RAPPORT, NO_PAGE, PAPER, PERIODE, NUMDEB, "
              "NUMFIN, VISIBLE) VALUES (3, 20, 'Etat des Stocks', 'RPT_ETAT_STOCK', 37, 1, 1, 1, 0, 0, 1)",
              "INSERT INTO RAPPORT (GROUPE_ID, CODE, TITRE, RAPPORT, NO_RAPPORT, NO_PAGE, PAPER, PERIODE, NUMDEB, "
              "NUMFIN, VISIBLE) VALUES (1, 140, 'Etat des ventes par articles', 'RPT_LIST_HV', 20, 6, 1, 1, 0, 0, -1)"})
            exec(QString::fromUtf8(sql));
    }
    // Opens the window as the main menu does (shown through ShowModal) on the test menu.
    std::unique_ptr<TfrmSecure> open() {
        // The caller owns the window, so a test can drop it with reset() and open another to see
        // what was really stored.
        auto f = std::make_unique<TfrmSecure>();
        // The bar is handed over before the window is shown; processEvents then delivers the
        // pending show events, so the caller gets a window that is filled and laid out.
        f->SetMenuBar(&menu.bar);
        f->show();
        QApplication::processEvents();
        return f;
    }
    // Give the object name as it is stored, in capitals and cut to 20 characters; it goes into the
    // SQL text as it stands. The tests read -1 as "no row for this object".
    int level(int user, const QString& object) {
        return int(scalar(QStringLiteral("SELECT TYPE_ACCES FROM T_SECUR WHERE ID_USER=%1 AND OBJECT_NAME='%2'")
                              .arg(user)
                              .arg(object)));
    }
    // Menu, report and document rights share T_SECUR, so all three kinds are in this count.
    int rowCount(int user) {
        return int(scalar(QStringLiteral("SELECT COUNT(*) FROM T_SECUR WHERE ID_USER=%1").arg(user)));
    }
    // The level commands act on the current node, so it is set before the trigger, and a user must
    // already be selected, as the commands are disabled until then. On a null node the ASSERT
    // leaves this helper and marks the test failed, but the caller goes on.
    void choose(TfrmSecure& f, QTreeWidgetItem* node, QAction* command) {
        ASSERT_NE(node, nullptr);
        f.tvRights->setCurrentItem(node);
        command->trigger();
    }

    // GoogleTest makes a new fixture object for each test, so each gets a new bar. As a member it
    // outlives the windows, which are local to the test bodies.
    TestMenu menu;
};

TEST_F(RightsTest, TreeListsTagBelowOneItemsReportsAndDocumentRights) {
    auto f = open();
    const qint64 reports = scalar(QStringLiteral("SELECT COUNT(*) FROM RAPPORT"));
    // With an empty catalogue the later comparisons of childCount would hold without a single
    // report having been shown.
    ASSERT_GT(reports, 0);

    // Stored names: in capitals, 20 characters at most. The printer item, mnClose, mnSQL,
    // mnpCaisse, mnVendor and mnAPropos are missing from the set, their Tags being 100, 200 or
    // 300.
    QSet<QString> expected{QStringLiteral("MNPFICHIER"),       QStringLiteral("MNSELECTDOSSIER"),
                           QStringLiteral("MNSAISIES"),        QStringLiteral("MNLISTCLIENT"),
                           QStringLiteral("MNFAM_FCL"),        QStringLiteral("MNARTICLESETFAMILLES"),
                           QStringLiteral("MNOPTIONS"),        QStringLiteral("MNSECURE"),
                           QStringLiteral("MNCONNECTEDUSERS"), QStringLiteral("REPORTS")};
    {
        fb::Query q(conn(), QStringLiteral("SELECT ID_RAPPORT FROM RAPPORT"));
        // A report is named by its ID_RAPPORT and not by its CODE, so the report of code 900
        // appears as REPORT_ followed by its id.
        for (q.Open(); !q.Eof(); q.Next()) expected.insert(QStringLiteral("REPORT_") + q.FieldByIndex(0).AsString());
    }
    EXPECT_EQ(treeObjects(*f), expected);

    // Shape: roots, third level under the second, captions without "&".
    QTreeWidgetItem* fichier = f->FindNode(QStringLiteral("mnpFichier"));
    ASSERT_NE(fichier, nullptr);
    EXPECT_EQ(fichier->parent(), nullptr);
    EXPECT_EQ(fichier->text(0), QStringLiteral("Fichier"));
    // FindNode is given the component's own spelling here and the stored name REPORTS further
    // down; both must lead to the node.
    QTreeWidgetItem* clients = f->FindNode(QStringLiteral("mnListClient"));
    ASSERT_NE(clients, nullptr);
    EXPECT_EQ(clients->parent(), f->FindNode(QStringLiteral("mnSaisies")));
    EXPECT_EQ(clients->parent()->parent(), fichier);
    EXPECT_EQ(clients->text(0), QStringLiteral("Clients"));
    QTreeWidgetItem* root = f->FindNode(QStringLiteral("REPORTS"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("Etats de sortie - Rapports"));
    EXPECT_EQ(root->childCount(), reports);
    EXPECT_TRUE(fichier->isExpanded());
    EXPECT_TRUE(f->FindNode(QStringLiteral("mnSaisies"))->isExpanded());
    EXPECT_GT(f->MarkerColumn(), 70);

    // The object filter.
    f->cmbObjects->setCurrentIndex(1);
    // Position 1 of the filter keeps the menu items and drops the reports, position 2 does the
    // reverse. Nodes leave the tree when the filter changes, so pointers taken before must not be
    // used after it.
    EXPECT_EQ(f->FindNode(QStringLiteral("REPORTS")), nullptr);
    EXPECT_NE(f->FindNode(QStringLiteral("mnSecure")), nullptr);
    f->cmbObjects->setCurrentIndex(2);
    EXPECT_EQ(f->tvRights->topLevelItemCount(), 1);
    EXPECT_EQ(f->FindNode(QStringLiteral("mnSecure")), nullptr);
    EXPECT_EQ(f->FindNode(QStringLiteral("REPORTS"))->childCount(), reports);

    // The five document rights, disabled until a user is chosen.
    const QStringList captions{QStringLiteral("Modifier la facture de vente aprés validation"),
                               QStringLiteral("Modifier les anciennes factures de vente"),
                               QStringLiteral("Modifier les versements clients"),
                               QStringLiteral("Modifier les anciennes factures d'Achats"),
                               QStringLiteral("Modifier les versements aux Fournis.")};
    // The order of DocRightDefs must match these captions, because the tests below address the
    // boxes by their position in it.
    for (int i = 0; i < 5; ++i) {
        auto* cb = findControl<QCheckBox>(f.get(), QString::fromLatin1(DocRightDefs[i].control));
        ASSERT_NE(cb, nullptr);
        EXPECT_EQ(cb->text(), captions[i]);
        EXPECT_FALSE(cb->isEnabled());
    }
    EXPECT_FALSE(f->btnReset->isEnabled());
    EXPECT_FALSE(f->mnDenied->isEnabled());
}

// MenuEntriesOf makes a flat list of name, caption, Tag and level, with no filter on the Tags:
// mnpCaisse with 300 is still in it. Levels count from 1 on the bar, so mnListClient is at 3,
// below mnpFichier and mnSaisies.
TEST_F(RightsTest, MenuEntriesAndObjectNames) {
    const auto entries = MenuEntriesOf(&menu.bar);
    // Separators are left out; Tags are read from the actions and their menus.
    QStringList names;
    for (const auto& e : entries) names << e.objectName;
    // A separator carries no object name, so an empty name would mean that one had slipped into
    // the list.
    EXPECT_FALSE(names.contains(QString()));
    for (const auto& e : entries) {
        if (e.objectName == QLatin1String("mnpCaisse")) {
            EXPECT_EQ(e.tag, 300);
        }
        if (e.objectName == QLatin1String("mnListClient")) {
            EXPECT_EQ(e.level, 3);
        }
        if (e.objectName == QLatin1String("mnAPropos")) {
            EXPECT_EQ(e.tag, 100);
        }
    }
    EXPECT_EQ(RightsObjectName(QStringLiteral("mnArticlesEtFamillesEtMarques")),
              QStringLiteral("MNARTICLESETFAMILLES"));
    EXPECT_EQ(RightsObjectName(QStringLiteral("mnSecure")), QStringLiteral("MNSECURE"));

    // Entries given directly build the same tree.
    TfrmSecure f;
    // The fields are object name, caption, Tag and level. Of the four entries two must vanish:
    // mnBA because its Tag is 200, and mnX because its caption is "-", the mark of a separator.
    f.SetMenuEntries({{QStringLiteral("mnpVente"), QStringLiteral("Ventes"), 0, 1},
                      {QStringLiteral("mnFact"), QStringLiteral("&Facture de Vente"), 0, 2},
                      {QStringLiteral("mnBA"), QStringLiteral("Bon d'Avoir"), 200, 2},
                      {QStringLiteral("mnX"), QStringLiteral("-"), 0, 2}});
    // The filter takes the reports out, which leaves just the entries given above to compare.
    f.cmbObjects->setCurrentIndex(1);
    EXPECT_EQ(treeObjects(f), (QSet<QString>{QStringLiteral("MNPVENTE"), QStringLiteral("MNFACT")}));
}

// A missing row means the full right. Choosing a user therefore shows read and write on all nodes
// and ticks the boxes without storing anything, which the final count of 0 confirms.
TEST_F(RightsTest, UserWithoutRowsIsAllGreenAndTicked) {
    auto f = open();
    ASSERT_TRUE(f->SelectUser(2));
    // The text is NOM, two spaces, then PRENOM; the reset questions below quote it in the same
    // form.
    EXPECT_EQ(f->SelectedUserText(), QStringLiteral("BENALI  SAMIA"));
    for (QTreeWidgetItemIterator it(f->tvRights); *it; ++it) {
        EXPECT_EQ(f->NodeRec(*it).Level, rlReadWrite);
        EXPECT_EQ((*it)->foreground(0).color(), QColor(0, 128, 0));
    }
    for (QCheckBox* cb : f->cbDocRight) {
        EXPECT_TRUE(cb->isEnabled());
        EXPECT_TRUE(cb->isChecked());
    }
    EXPECT_EQ(rowCount(2), 0);
}

// One command writes a row for the chosen node and one for each node below it. The levels build on
// each other through the test: the branch is denied, one item is raised, then a submenu, and the
// result is read again in a second window.
TEST_F(RightsTest, LevelsAreWrittenForTheNodeAndItsDescendantsAndChecked) {
    auto f = open();
    ASSERT_TRUE(f->SelectUser(2));
    choose(*f, f->FindNode(QStringLiteral("mnpFichier")), f->mnDenied);

    for (const char* o :
         {"MNPFICHIER", "MNSELECTDOSSIER", "MNSAISIES", "MNLISTCLIENT", "MNFAM_FCL", "MNARTICLESETFAMILLES"})
        EXPECT_EQ(level(2, QString::fromLatin1(o)), 0) << o;
    // mnpFichier plus its five descendants in the tree. The items that their Tag keeps out of the
    // tree get no row.
    EXPECT_EQ(rowCount(2), 6);
    EXPECT_EQ(rowCount(3), 0);
    {
        // The columns stored beside the level: OBJECT_TYPE is 0 here, TV_LEVEL is the node's depth
        // of 1, NB_CHILD stays 0 although the node has children, the description is empty, and
        // ID_SECUR has to be filled.
        fb::Query q(conn(),
                    QStringLiteral("SELECT OBJECT_TYPE, TV_LEVEL, NB_CHILD, OBJECT_DESC, ID_SECUR FROM T_SECUR "
                                   "WHERE ID_USER=2 AND OBJECT_NAME='MNPFICHIER'"));
        q.Open();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldByIndex(0).AsInteger(), 0);
        EXPECT_EQ(q.FieldByIndex(1).AsInteger(), 1);
        EXPECT_EQ(q.FieldByIndex(2).AsInteger(), 0);
        EXPECT_EQ(q.FieldByIndex(3).AsString(), QString());
        EXPECT_FALSE(q.FieldByIndex(4).IsNull());
    }
    EXPECT_EQ(f->FindNode(QStringLiteral("mnListClient"))->foreground(0).color(), QColor(255, 0, 0));

    // The data module's checks answer from those rows.
    EXPECT_FALSE(dm->CanRead(QStringLiteral("mnListClient"), 2));
    EXPECT_FALSE(dm->CanWrite(QStringLiteral("mnListClient"), 2));
    // User 3 has no row at all and user 2 has none for mnSecure, which lies outside the denied
    // branch; in both cases the missing row grants the right.
    EXPECT_TRUE(dm->CanRead(QStringLiteral("mnListClient"), 3));
    EXPECT_TRUE(dm->CanRead(QStringLiteral("mnSecure"), 2));

    // Read only on an item under a forbidden menu: the item is written, its
    // forbidden parents become read only so that it can be reached.
    choose(*f, f->FindNode(QStringLiteral("mnListClient")), f->mnReadOnly);
    // Only the way up to the item moves from 0 to 1: MNSAISIES and MNPFICHIER. The neighbours
    // MNFAM_FCL and MNSELECTDOSSIER keep their 0.
    EXPECT_EQ(level(2, QStringLiteral("MNLISTCLIENT")), 1);
    EXPECT_EQ(level(2, QStringLiteral("MNSAISIES")), 1);
    EXPECT_EQ(level(2, QStringLiteral("MNPFICHIER")), 1);
    EXPECT_EQ(level(2, QStringLiteral("MNFAM_FCL")), 0);
    EXPECT_EQ(level(2, QStringLiteral("MNSELECTDOSSIER")), 0);
    EXPECT_EQ(rowCount(2), 6); // updated, not added
    EXPECT_TRUE(dm->CanRead(QStringLiteral("mnListClient"), 2));
    EXPECT_FALSE(dm->CanWrite(QStringLiteral("mnListClient"), 2));

    // A report, and read and write given back.
    const QString report = f->NodeRec(f->FindNode(QStringLiteral("REPORTS"))->child(0)).ObjectName;
    choose(*f, f->FindNode(report), f->mnDenied);
    EXPECT_EQ(level(2, report), 0);
    EXPECT_FALSE(dm->CanWrite(report, 2));
    // The submenu's new level overwrites those of its items: mnListClient goes up from read only
    // and mnFam_Fcl from denied. The parent mnpFichier is left at read only, as the second window
    // shows.
    choose(*f, f->FindNode(QStringLiteral("mnSaisies")), f->mnReadWrite);
    EXPECT_TRUE(dm->CanWrite(QStringLiteral("mnListClient"), 2));
    EXPECT_TRUE(dm->CanWrite(QStringLiteral("mnFam_Fcl"), 2));

    // The supervisor has every right whatever the rows say.
    WC().IsSupervisor = true;
    // The stored level for this item and user is still 0, so the yes comes from the session's
    // supervisor flag, which takes precedence over the rows.
    EXPECT_TRUE(dm->CanRead(QStringLiteral("mnSelectDossier"), 2));
    WC().IsSupervisor = false;

    // Another window shows the stored levels.
    f.reset();
    // This window knows nothing of the first one, so the levels it shows must come from the table.
    auto g = open();
    ASSERT_TRUE(g->SelectUser(2));
    EXPECT_EQ(g->NodeRec(g->FindNode(QStringLiteral("mnSelectDossier"))).Level, rlDenied);
    EXPECT_EQ(g->NodeRec(g->FindNode(QStringLiteral("mnpFichier"))).Level, rlRead);
    EXPECT_EQ(g->NodeRec(g->FindNode(QStringLiteral("mnListClient"))).Level, rlReadWrite);
    EXPECT_EQ(g->NodeRec(g->FindNode(report)).Level, rlDenied);
    EXPECT_EQ(g->NodeRec(g->FindNode(QStringLiteral("mnSecure"))).Level, rlReadWrite);
}

// The boxes stand in this order: 0 FACT_ONCE_FV, 1 FACT_OLD_FV, 2 FACT_OLD_VCR, 3 FACT_OLD_HA, 4
// FACT_OLD_VFR. A stored 1 grants the right, 0 withdraws it, and no row grants it. The first two
// are linked: the right to old invoices cannot stand without the right to change after validation.
TEST_F(RightsTest, DocumentRightsAndTheirDependency) {
    auto f = open();
    ASSERT_TRUE(f->SelectUser(2));
    QCheckBox* once = f->cbDocRight[0];
    QCheckBox* old = f->cbDocRight[1];

    // Withdrawing changes after validation withdraws old invoices too.
    QTest::mouseClick(once, Qt::LeftButton);
    EXPECT_FALSE(once->isChecked());
    EXPECT_FALSE(old->isChecked());
    // Clearing a box writes 0 and does not delete the row, since a missing row would grant the
    // right again.
    EXPECT_EQ(level(2, QStringLiteral("FACT_ONCE_FV")), 0);
    EXPECT_EQ(level(2, QStringLiteral("FACT_OLD_FV")), 0);
    EXPECT_FALSE(dm->HasDocRight(QStringLiteral("FACT_ONCE_FV"), 2));
    EXPECT_FALSE(dm->HasDocRight(QStringLiteral("FACT_OLD_FV"), 2));

    // Granting old invoices grants changes after validation.
    QTest::mouseClick(old, Qt::LeftButton);
    EXPECT_TRUE(old->isChecked());
    EXPECT_TRUE(once->isChecked());
    EXPECT_EQ(level(2, QStringLiteral("FACT_ONCE_FV")), 1);
    EXPECT_EQ(level(2, QStringLiteral("FACT_OLD_FV")), 1);
    EXPECT_TRUE(dm->HasDocRight(QStringLiteral("FACT_OLD_FV"), 2));

    // The others stand alone.
    QTest::mouseClick(f->cbDocRight[3], Qt::LeftButton);
    EXPECT_EQ(level(2, QStringLiteral("FACT_OLD_HA")), 0);
    EXPECT_EQ(level(2, QStringLiteral("FACT_OLD_VCR")), -1);
    EXPECT_TRUE(dm->HasDocRight(QStringLiteral("FACT_OLD_VCR"), 2));

    // A stored level 2 is not the document right.
    setRight(3, QStringLiteral("FACT_OLD_VFR"), 2);
    // User 3 has this single row: box 4 is cleared by its level 2, while box 2, which has no row,
    // stays ticked.
    ASSERT_TRUE(f->SelectUser(3));
    EXPECT_FALSE(f->cbDocRight[4]->isChecked());
    EXPECT_TRUE(f->cbDocRight[2]->isChecked());
}

// The reset asks two questions and deletes after two yeses. The three blocks stop at the first
// question, stop at the second, then go through, with the row count read after each.
TEST_F(RightsTest, ResetRemovesTheUsersRowsOnly) {
    setRight(2, QStringLiteral("MNPFICHIER"), 0);
    setRight(2, QStringLiteral("FACT_OLD_HA"), 0);
    setRight(3, QStringLiteral("MNPFICHIER"), 0);
    auto f = open();
    ASSERT_TRUE(f->SelectUser(2));
    EXPECT_EQ(f->NodeRec(f->FindNode(QStringLiteral("mnpFichier"))).Level, rlDenied);
    EXPECT_FALSE(f->cbDocRight[3]->isChecked());

    {
        MsgBoxScript answers({mrNo});
        clickButton(f.get(), QStringLiteral("btnReset"));
        ASSERT_EQ(answers.calls.size(), 1u);
        EXPECT_EQ(answers.calls[0].text,
                  QStringLiteral("Etes-vous sûr de vouloir réinitialiser le système de sécurité de BENALI  SAMIA ?"));
        EXPECT_EQ(answers.calls[0].type, mtWarning);
    }
    EXPECT_EQ(rowCount(2), 2);
    {
        MsgBoxScript answers({mrYes, mrNo});
        clickButton(f.get(), QStringLiteral("btnReset"));
        ASSERT_EQ(answers.calls.size(), 2u);
        // The text is compared to the letter, including the two spaces in front of "de".
        EXPECT_EQ(answers.calls[1].text,
                  QStringLiteral("Confirmer la réinitialisation du système de sécurité  de BENALI  SAMIA ?"));
    }
    EXPECT_EQ(rowCount(2), 2);
    {
        MsgBoxScript answers({mrYes, mrYes});
        clickButton(f.get(), QStringLiteral("btnReset"));
    }
    EXPECT_EQ(rowCount(2), 0);
    EXPECT_EQ(rowCount(3), 1);
    // The window has reread the rights by itself: no SelectUser call comes between the reset and
    // these checks.
    EXPECT_EQ(f->NodeRec(f->FindNode(QStringLiteral("mnpFichier"))).Level, rlReadWrite);
    for (QCheckBox* cb : f->cbDocRight) EXPECT_TRUE(cb->isChecked());
}

// The logged-on user 1 gets level 1, read only, on the window's own object. The row has to be
// there before the window opens.
TEST_F(RightsTest, WithoutTheWriteRightNothingCanBeChangedOrWritten) {
    setRight(1, QStringLiteral("MNSECURE"), 1);
    auto f = open();
    EXPECT_FALSE(f->CanWriteRights());
    EXPECT_GT(f->tvRights->topLevelItemCount(), 0); // the tree is still shown

    // Lives to the end of the test, so the later refusals are gathered here too; calls is cleared
    // between the two halves.
    MsgBoxScript answers;
    f->cmbUsers->showPopup(); // the drop-down does not open
    f->cmbUsers->setFocus();
    QTest::keyClick(f->cmbUsers, Qt::Key_Down); // nor a keyboard choice
    EXPECT_EQ(f->SelectedUserId(), -1);
    clickButton(f.get(), QStringLiteral("btnUsers"));
    // At least the drop-down and the button must each be refused; the key press may add a message
    // of its own.
    EXPECT_GE(answers.calls.size(), 2u);
    for (const auto& c : answers.calls) EXPECT_EQ(c.text, kDenied);

    // Programmatic writes are refused as well.
    answers.calls.clear();
    {
        // With signals blocked the choice reaches the combo box without the window reacting to it.
        // That gives the command a user to write for while the document boxes stay disabled.
        const QSignalBlocker b(f->cmbUsers);
        f->cmbUsers->setCurrentIndex(f->cmbUsers->findData(2));
    }
    f->SetLevelClick(rlDenied);
    QTest::mouseClick(f->cbDocRight[2], Qt::LeftButton);
    EXPECT_EQ(answers.calls.size(), 1u); // the box is disabled; the command is refused
    EXPECT_EQ(rowCount(2), 0);

    // The supervisor may, whatever the rows say.
    f.reset();
    WC().IsSupervisor = true;
    // User 1 still has level 1 on MNSECURE; the supervisor flag, set before this window opens, is
    // what makes the difference.
    auto g = open();
    EXPECT_TRUE(g->CanWriteRights());
    EXPECT_TRUE(g->SelectUser(2));
}

// The script stands in for the person at the users' window: its function runs in place of the
// dialog, adds a user and returns Rejected. The list must be read again even after such a result.
TEST_F(RightsTest, UserAdministrationIsOpenedAndTheUsersReadAgain) {
    auto f = open();
    ASSERT_TRUE(f->SelectUser(2));
    const int before = f->cmbUsers->count();
    ModalScript modal({[&](QDialog*) {
        addUser(7, QStringLiteral("NOUVEAU"), QStringLiteral("AAA"), QStringLiteral("BBB"), 1);
        return int(QDialog::Rejected);
    }});
    clickButton(f.get(), QStringLiteral("btnUsers"));
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmListUsers")});
    EXPECT_EQ(f->cmbUsers->count(), before + 1);
    EXPECT_EQ(f->SelectedUserId(), 2); // the chosen user stays chosen
    EXPECT_GE(f->cmbUsers->findText(QStringLiteral("AAA  BBB")), 0);
}

// The main window's own menu: the tree lists exactly its items with a Tag below
// 1 (and their menus), and its items open the administration windows.
TEST_F(RightsTest, MainWindowMenuFeedsTheTreeAndOpensTheWindows) {
    WC().OptTarvo = true; // the till operators' item is offered with the till program
    auto frm = std::make_unique<TfrmMain>();
    // The working context and the data module pointer are shared by the whole program, so they are
    // set again once the main window has been built.
    WC().OptTarvo = true;
    WC().IsSupervisor = false;
    WC().CurrentUserId = 1;
    SetDM(dm.get());

    QSet<QString> expected{QStringLiteral("REPORTS")};
    {
        fb::Query q(conn(), QStringLiteral("SELECT ID_RAPPORT FROM RAPPORT"));
        for (q.Open(); !q.Eof(); q.Next()) expected.insert(QStringLiteral("REPORT_") + q.FieldByIndex(0).AsString());
    }
    // Works out the expected names from the live menu. It is a std::function because the lambda
    // calls itself. Levels stop at 3: an entry there is listed, but its own submenu is not
    // entered.
    std::function<void(const QList<QAction*>&, int)> walk = [&](const QList<QAction*>& actions, int level) {
        for (QAction* a : actions) {
            // The test on the Tag comes before the descent, so a tagged menu takes its whole
            // branch out with it.
            if (a->isSeparator() || a->property("Tag").toInt() >= 1) continue;
            expected.insert(a->objectName().toUpper().left(20));
            if (a->menu() && level < 3) walk(a->menu()->actions(), level + 1);
        }
    };
    walk(frm->menuBar()->actions(), 1);
    // The walk applies the same rule as the tree, so a few fixed names check the walk itself.
    // Configurationdelimprimante1, for one, would appear as CONFIGURATIONDELIMPR.
    for (const char* absent : {"MNCLOSE", "MNSQL", "MNAPROPOS", "MNRAPPORT", "CONFIGURATIONDELIMPR", "MNSUPERPW"})
        EXPECT_FALSE(expected.contains(QString::fromLatin1(absent))) << absent;
    for (const char* present : {"MNPFICHIER", "MNSECURE", "MNCONNECTEDUSERS", "MNLISTCLIENT", "MNUSERS"})
        EXPECT_TRUE(expected.contains(QString::fromLatin1(present))) << present;
    {
        TfrmSecure f;
        f.SetMenuBar(frm->menuBar());
        f.show();
        QApplication::processEvents();
        EXPECT_EQ(treeObjects(f), expected);
    }

    // The three items are offered and open their windows.
    ModalScript modal({[](QDialog*) { return int(QDialog::Rejected); }, [](QDialog*) { return int(QDialog::Rejected); },
                       [](QDialog*) { return int(QDialog::Rejected); }});
    MsgBoxScript answers;
    for (const char* name : {"mnSecure", "mnConnectedUsers", "mnVendor"}) {
        QAction* a = frm->MenuItem(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
        // Each scripted dialog ends before the next item is triggered, which is why the names must
        // come in this order.
        a->trigger();
    }
    EXPECT_EQ(modal.shown,
              (QStringList{QStringLiteral("frmSecure"), QStringLiteral("frmConnectedUsers"),
                           QStringLiteral("frmListVendor")}));
    EXPECT_TRUE(answers.calls.empty()) << answers.texts().join(QLatin1Char('|')).toStdString();
    WC().ForcedClose = true;
    frm.reset();
}

} // namespace
