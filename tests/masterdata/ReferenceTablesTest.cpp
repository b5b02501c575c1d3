// The reference-table and wilaya windows on a real dossier database, driven
// through their controls with scripted answers.
#include <gtest/gtest.h>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include "MasterdataTestUtil.h"
#include "masterdata/TableDefs.h"
#include "masterdata/UListTable.h"
#include "masterdata/UListWilaya.h"
#include "masterdata/UTable.h"
#include "masterdata/UWilaya.h"
#include "ui/UListFrame.h"
#include "ui/URecordFrame.h"
#include "ui/Mnemonics.h"
#include "support/MainWindowFixture.h"
#include "support/Rows.h"
#include "support/UserRows.h"

using namespace mdtest;

namespace {

// Drives the reference-table and wilaya lists through their own actions, then compares what the
// windows show with what the tables hold. A test seeds rows, opens a list, queues answers in a
// MsgBoxScript or ModalScript and triggers an action. The script has to exist before the trigger,
// because the dialogs run inside that call. A record window is worked by a lambda that clicks its
// buttons and reads its state while the list is still open behind it. Some settings live both in
// the database and in the global WC(), so the depot tests set and check the two together.
const QString kAsk1 = QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?");
const QString kAsk2 = QStringLiteral("Confirmez la suppression définitive de cet enregistrement ?");

// Helpers for the TfrmListTable tests: one opens a list in the required order, the others read
// what an open list shows.
class RefTables : public MasterdataTest {
protected:
    // SetTable comes before Prepare, because Prepare throws unless the table, key and label names
    // form a known set. The caller owns the returned window.
    std::unique_ptr<TfrmListTable> open(const QString& table) {
        auto l = std::make_unique<TfrmListTable>();
        EXPECT_TRUE(l->SetTable(table));
        l->Prepare();
        return l;
    }
    // Finds the panel by object name. A missing panel gives an empty string, so a wrong name fails
    // the comparison instead of crashing on a null pointer.
    QString status(TfrmListTable& l, const QString& panel) {
        auto* p = l.List->statusBar()->findChild<QLabel*>(panel);
        return p ? p->text() : QString();
    }
    // Reads through LabelField, so the same code serves tables labelled by LIBELLE and those
    // labelled by NOM. Rows come in the order of the list, which callers compare, and values are
    // trimmed so that padding does not count.
    QStringList labels(TfrmListTable& l) {
        QStringList out;
        for (int r = 0; r < l.List->rowCount(); ++r) out << l.List->value(r, l.LabelField).toString().trimmed();
        return out;
    }
};

} // namespace

// Puts the tables through one cycle: open, move the sequence, add a row through the record window,
// then compare database and list. The key and label columns are part of the case because they do
// not follow from the table name: three tables share ID_FAM, and two keep their label in NOM.
TEST_F(RefTables, EachOfTheEightTablesOpensWithItsTitleAndAddsARowUnderTheTriggersKey) {
    struct Case {
        const char* table;
        const char* key;
        const char* label;
        const char* title;
    };
    const Case cases[] = {
        {"FFAM", "ID_FAM", "LIBELLE", "Familles Articles"},    {"FMARK", "ID_MARK", "LIBELLE", "Marques"},
        {"FFAM_FCL", "ID_FAM", "LIBELLE", "Familles Clients"}, {"FFAM_DEP", "ID_FAM", "LIBELLE", "Familles Dépenses"},
        {"FCOM", "ID_COM", "NOM", "Agents Commerciaux"},       {"FCHAUF", "ID_CHAUF", "NOM", "Chauffeurs"},
        {"FCAMION", "ID_CAMION", "LIBELLE", "Véhicules"},      {"FDEPOT", "ID_DEPOT", "LIBELLE", "Dépôts"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QLatin1String(c.table), key = QLatin1String(c.key), label = QLatin1String(c.label);
        // Counted rather than assumed, since a table may already hold rows. The panel must show
        // this number first and one more after the save.
        const qint64 before = scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        auto l = open(table);
        // Titles carry accents and are decoded as UTF-8, while the table and column names above
        // are plain ASCII and can go through QLatin1String.
        EXPECT_EQ(l->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(status(*l, QStringLiteral("pnlCount")), QStringLiteral("%1 Enregs").arg(before));
        MsgBoxScript box;
        // The generator is moved so that the window's own draw differs from the trigger's.
        exec(QStringLiteral("ALTER SEQUENCE GEN_ID_TABLE RESTART WITH 500"));
        // Runs while the record window is modal, which is why it can inspect both that window and
        // the list behind it.
        ModalScript modal({[&](QDialog* d) {
            auto& t = *qobject_cast<TfrmTable*>(d);
            EXPECT_EQ(t.windowTitle(), QStringLiteral("Fiche ") + QString::fromUtf8(c.title));
            clickButton(d, QStringLiteral("btnNew"));
            // The state letter tells whether the save went through: "I" after btnNew, "B" once
            // btnSave has written. A refused save would stay in its editing state, as the empty
            // label test shows with "E".
            EXPECT_EQ(t.State(), QStringLiteral("I"));
            // The text is 47 characters long in small letters. The stored label is its first 40 in
            // capitals, so it ends at "CAR".
            typeInto(d, QStringLiteral("edLibelle"), QStringLiteral("nouveau libelle qui depasse quarante caracteres"));
            clickButton(d, QStringLiteral("btnSave"));
            EXPECT_EQ(t.State(), QStringLiteral("B"));
            // The list behind shows the row saved while the record is still open.
            EXPECT_EQ(status(*l, QStringLiteral("pnlCount")), QStringLiteral("%1 Enregs").arg(before + 1));
            EXPECT_TRUE(labels(*l).contains(QStringLiteral("NOUVEAU LIBELLE QUI DEPASSE QUARANTE CAR")));
            return -1;
        }});
        l->List->trigger(l->mnEdit);
        // No answer was queued for this box: a save that succeeds must not ask or announce
        // anything.
        EXPECT_TRUE(box.calls.empty());
        const qint64 id = scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, table));
        // The sequence is restarted inside the loop, which is why the same id is right for each
        // table. With a single restart before the loop, the second table would get a higher one.
        EXPECT_EQ(id, 502); // 501 went to the window's draw, 502 to the trigger's
        EXPECT_EQ(text(QStringLiteral("SELECT %1 FROM %2 WHERE %3=%4").arg(label, table, key).arg(id)),
                  QStringLiteral("NOUVEAU LIBELLE QUI DEPASSE QUARANTE CAR"));
        // The list shows the row the database stored.
        EXPECT_EQ(l->CurrentId(), id);
        EXPECT_EQ(status(*l, QStringLiteral("pnlCount")), QStringLiteral("%1 Enregs").arg(before + 1));
    }
}

// Table and column names cannot be bound as SQL parameters, so they have to be checked against
// known names before they reach a query. Filling the three fields directly leaves SetTable out and
// shows that Prepare makes the check itself.
TEST_F(RefTables, OnlyTablesOfTheFixedListOpen) {
    MsgBoxScript box;
    TfrmListTable l;
    l.TableName = QStringLiteral("T_USERS");
    l.KeyField = QStringLiteral("ID_USER");
    l.LabelField = QStringLiteral("PW");
    EXPECT_ANY_THROW(l.Prepare());
    // Table and key are valid here and the label alone is foreign, so checking the table name
    // would not be enough.
    l.TableName = QStringLiteral("FFAM");
    l.KeyField = QStringLiteral("ID_FAM");
    l.LabelField = QStringLiteral("LIBELLE FROM FFAM; --");
    EXPECT_ANY_THROW(l.Prepare());
    // SetTable refuses by returning false where Prepare throws, so its callers must look at the
    // result. The text begins with a known name, which shows that the whole name has to match.
    EXPECT_FALSE(l.SetTable(QStringLiteral("FFAM; DROP TABLE FART")));
}

TEST_F(RefTables, TheRecordRefusesAnEmptyLabelAndEditsTheRowItWasOpenedOn) {
    // Two rows are seeded so that the test can tell whether the record opens on the current row
    // and whether the list stays on it after the save.
    const qint64 a =
        addRef(QStringLiteral("FMARK"), QStringLiteral("ID_MARK"), QStringLiteral("LIBELLE"), QStringLiteral("ALPHA"));
    addRef(QStringLiteral("FMARK"), QStringLiteral("ID_MARK"), QStringLiteral("LIBELLE"), QStringLiteral("BETA"));
    auto l = open(QStringLiteral("FMARK"));
    // An ASSERT, because everything below edits the current row. On another row the expectations
    // about ALPHA would mean nothing.
    ASSERT_EQ(l->CurrentId(), a);
    MsgBoxScript box;
    ModalScript modal({[&](QDialog* d) {
        auto& t = *qobject_cast<TfrmTable*>(d);
        EXPECT_EQ(t.edLibelle->text(), QStringLiteral("ALPHA"));
        // The label is read-only when the record opens, so btnEdit has to be clicked before
        // typing.
        EXPECT_FALSE(t.edLibelle->isReadOnly() == false);
        clickButton(d, QStringLiteral("btnEdit"));
        // Three spaces are refused just like an empty label, so a test on the length of the raw
        // text would not do.
        typeInto(d, QStringLiteral("edLibelle"), QStringLiteral("   "));
        clickButton(d, QStringLiteral("btnSave"));
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le libellé est obligatoire !")});
        // The refusal leaves the record in "E", so the next typing and save continue the same edit
        // without another click on btnEdit.
        EXPECT_EQ(t.State(), QStringLiteral("E"));
        typeInto(d, QStringLiteral("edLibelle"), QStringLiteral("alpha 2"));
        clickButton(d, QStringLiteral("btnSave"));
        return -1;
    }});
    l->List->trigger(l->mnEdit);
    // Typed as "alpha 2" and stored as "ALPHA 2": the label is put in capitals on its way to the
    // table.
    EXPECT_EQ(text(QStringLiteral("SELECT LIBELLE FROM FMARK WHERE ID_MARK=%1").arg(a)), QStringLiteral("ALPHA 2"));
    // The id is unchanged, so the save updated the row instead of adding one, and the list still
    // stands on it.
    EXPECT_EQ(l->CurrentId(), a);
}

// With no current row, mnEdit still opens the record, blank: New is enabled because it is the way
// to create the first row, and Edit is disabled because there is nothing to edit.
TEST_F(RefTables, OnAnEmptyListTheRecordOffersOnlyNew) {
    exec(QStringLiteral("DELETE FROM FCAMION"));
    auto l = open(QStringLiteral("FCAMION"));
    ModalScript modal({[&](QDialog* d) {
        auto& t = *qobject_cast<TfrmTable*>(d);
        EXPECT_TRUE(t.edLibelle->text().isEmpty());
        EXPECT_FALSE(t.Record->btnEdit->isEnabled());
        EXPECT_TRUE(t.Record->btnNew->isEnabled());
        return -1;
    }});
    l->List->trigger(l->mnEdit);
    // Proves that the record window opened. Without this line, a trigger that did nothing would
    // skip the expectations in the lambda and the test would pass.
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmTable")});
}

// Typed keys add up to one text that is compared with the start of the label, whatever the case:
// "aB" keeps ABEILLE, ABRICOT and Abstrait and drops BANANE. The steps build on each other, so
// their order matters.
TEST_F(RefTables, TypingFiltersOnTheLabelsBeginningAndEscapeClearsTheFilter) {
    // "Abstrait" is stored in mixed case, unlike labels saved through the record window, so the
    // comparison must ignore case in the stored text as well as in the typed one.
    for (const char* s : {"ABRICOT", "ABEILLE", "BANANE", "Abstrait"})
        addRef(QStringLiteral("FFAM"), QStringLiteral("ID_FAM"), QStringLiteral("LIBELLE"), QLatin1String(s));
    auto l = open(QStringLiteral("FFAM"));
    // Taken before any filter, as the figure that an ignored key or a cleared filter must bring
    // back.
    const int all = l->List->rowCount();
    // A zero or a space typed on an empty filter is ignored: the text stays empty and all rows
    // remain.
    l->TypeFilterKey(Qt::Key_0, QStringLiteral("0"));
    l->TypeFilterKey(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(l->FilterText(), QString());
    EXPECT_EQ(l->List->rowCount(), all);
    l->TypeFilterKey(Qt::Key_A, QStringLiteral("a"));
    l->TypeFilterKey(Qt::Key_B, QStringLiteral("B"));
    EXPECT_EQ(labels(*l),
              (QStringList{QStringLiteral("ABEILLE"), QStringLiteral("ABRICOT"), QStringLiteral("Abstrait")}));
    // The panel shows the keys as typed, "aB", although matching ignores their case.
    EXPECT_EQ(status(*l, QStringLiteral("pnlFilter")), QStringLiteral("Filtre ...aB"));
    l->TypeFilterKey(Qt::Key_R, QStringLiteral("r"));
    EXPECT_EQ(labels(*l), QStringList{QStringLiteral("ABRICOT")});
    // Backspace takes off one character, so "aBr" becomes "aB" again and the three rows return.
    l->TypeFilterKey(Qt::Key_Backspace, QString());
    EXPECT_EQ(l->List->rowCount(), 3);
    // A pattern character typed by the user is only a character.
    l->TypeFilterKey(Qt::Key_Underscore, QStringLiteral("_"));
    // In an SQL LIKE pattern an underscore stands for any one character, so an unescaped "aB_"
    // would match the same three rows. Zero rows shows that it is taken literally.
    EXPECT_EQ(l->List->rowCount(), 0);
    // The window must really be visible here, since visibility is what tells the first reject from
    // the second.
    l->show();
    l->reject(); // Escape: the filter goes, the window stays
    EXPECT_TRUE(l->isVisible());
    EXPECT_EQ(l->List->rowCount(), all);
    // With no filter left to clear, the same call now closes the window. Someone with a filter on
    // therefore needs Escape twice.
    l->reject();
    EXPECT_FALSE(l->isVisible());
}

// Each case is a row held by another kind of record. The deletion must be refused with the
// holder's name, and the row must survive.
TEST_F(RefTables, ARowStillNamedIsNotDeletedAndTheMessageSaysWhatHoldsIt) {
    const qint64 fam = addRef(QStringLiteral("FFAM"), QStringLiteral("ID_FAM"), QStringLiteral("LIBELLE"),
                              QStringLiteral("AAA FAMILLE"));
    exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, ID_FAM) VALUES (1, 'LAIT', %1)").arg(fam));
    const qint64 d1 = addRef(QStringLiteral("FDEPOT"), QStringLiteral("ID_DEPOT"), QStringLiteral("LIBELLE"),
                             QStringLiteral("AAA LIGNES"));
    const qint64 d2 = addRef(QStringLiteral("FDEPOT"), QStringLiteral("ID_DEPOT"), QStringLiteral("LIBELLE"),
                             QStringLiteral("AAB MOUVEMENTS"));
    const qint64 d3 = addRef(QStringLiteral("FDEPOT"), QStringLiteral("ID_DEPOT"), QStringLiteral("LIBELLE"),
                             QStringLiteral("AAC TRANSFERTS"));
    exec(QStringLiteral("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR, ID_DEPOT) VALUES (1, 1, 1, 2, 1, %1)")
             .arg(d1));
    exec(QStringLiteral("INSERT INTO MVT_STK (ID_MVT, ID_ART, DATE_MVT, SENS, QTE, ID_DEPOT) "
                        "VALUES (1, 1, CURRENT_DATE, 1, 3, %1)")
             .arg(d2));
    // d3 is named as destination alone, so that column must be checked as well as the source. d2
    // is named both here and by a stock movement, and its case expects the movement message, so
    // movements are looked at before transfers.
    exec(
        QStringLiteral("INSERT INTO FENT_TR (ID_FACT, ID_DEPOT_SRC, ID_DEPOT_DST) VALUES (1, %1, %2)").arg(d2).arg(d3));
    // A depot only a till ticket names.
    const qint64 d4 = addRef(QStringLiteral("FDEPOT"), QStringLiteral("ID_DEPOT"), QStringLiteral("LIBELLE"),
                             QStringLiteral("AAD TICKETS"));
    rows::Ticket(conn(), 1, QDate());
    // The quantity is 0 on purpose: a ticket line holds its depot even when it moves no stock.
    exec(QStringLiteral("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT, ID_DEPOT) VALUES (1, 1, 1, 0, 10, %1)")
             .arg(d4));
    struct Case {
        QString table;
        qint64 id;
        QString holder;
    };
    const Case cases[] = {{QStringLiteral("FFAM"), fam, QStringLiteral("des articles")},
                          {QStringLiteral("FDEPOT"), d1, QStringLiteral("des lignes de documents")},
                          {QStringLiteral("FDEPOT"), d2, QStringLiteral("des mouvements de stock")},
                          {QStringLiteral("FDEPOT"), d3, QStringLiteral("des transferts")},
                          {QStringLiteral("FDEPOT"), d4, QStringLiteral("des tickets de caisse")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder.toStdString());
        auto l = open(c.table);
        // Passing an id to refresh puts the list on that row. The ASSERT after it makes sure the
        // deletion is aimed at the row of this case.
        l->List->refresh(c.id);
        ASSERT_EQ(l->CurrentId(), c.id);
        // Two Yes answers are ready, so if the check for use were lost, the deletion would run to
        // its end and the count below would catch it.
        MsgBoxScript box({mrYes, mrYes});
        l->List->trigger(l->mnDelete);
        // One message and no confirmation: use is checked before the questions are asked.
        EXPECT_EQ(box.texts(), QStringList{TableInUseMessage(c.holder)});
        // The message alone would not prove that the row is still there. The key column depends on
        // the table: ID_FAM for FFAM, ID_DEPOT for the depot cases.
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=%3")
                       .arg(c.table,
                            c.table == QLatin1String("FFAM") ? QStringLiteral("ID_FAM") : QStringLiteral("ID_DEPOT"))
                       .arg(c.id)),
            1);
    }
}

// A depot that is the default and has an empty stock row can still be deleted, after two
// confirmations. The stock row goes with it and the default falls back to -1.
TEST_F(RefTables, DeletingAskTwiceAndTheDefaultDepotBecomesNone) {
    const qint64 d = addRef(QStringLiteral("FDEPOT"), QStringLiteral("ID_DEPOT"), QStringLiteral("LIBELLE"),
                            QStringLiteral("AAA DEFAUT"));
    exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (7, 'SUCRE')"));
    // A stock row with quantity 0 does not hold the depot; it is removed together with it.
    exec(QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (%1, 7, 0)").arg(d));
    // The default depot is kept in T_PARAMS and in WC(). Both are set here, because both must be
    // reset by the deletion.
    ASSERT_EQ(UpdateDossierParams(conn(), QStringLiteral("ID_DEPOT_DEF=%1").arg(d)), 1);
    WC().DefaultDepotId = int(d);
    auto l = open(QStringLiteral("FDEPOT"));
    l->List->refresh(d);
    {
        // Yes then No must leave the depot in place. The block gives this attempt its own script,
        // apart from the answers of the next one.
        MsgBoxScript box({mrYes, mrNo});
        l->List->trigger(l->mnDelete);
        EXPECT_EQ(box.texts(), (QStringList{kAsk1, kAsk2}));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDEPOT WHERE ID_DEPOT=%1").arg(d)), 1);
    }
    MsgBoxScript box({mrYes, mrYes});
    l->List->trigger(l->mnDelete);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDEPOT WHERE ID_DEPOT=%1").arg(d)), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QTE_IN_DEPOT WHERE ID_DEPOT=%1").arg(d)), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_PARAMS WHERE ID_DEPOT_DEF = -1")), 1);
    // The copy in memory must follow the table, or the running session would go on using a depot
    // that no longer exists.
    EXPECT_EQ(WC().DefaultDepotId, -1);
}

// The right is denied under the menu item's name, mnComm. A greyed button is not the only way to a
// command, so the test also triggers the actions behind the buttons and expects a refusal there.
TEST_F(RefTables, WithoutTheWriteRightNothingChanges) {
    const qint64 c =
        addRef(QStringLiteral("FCOM"), QStringLiteral("ID_COM"), QStringLiteral("NOM"), QStringLiteral("AGENT"));
    denyWrite(QStringLiteral("mnComm"));
    auto l = open(QStringLiteral("FCOM"));
    l->List->refresh(c);
    EXPECT_FALSE(l->List->button(l->mnDelete)->isEnabled());
    // Yes answers are queued, yet the refusal must be the only box: the right is checked before
    // any confirmation is asked.
    MsgBoxScript box({mrYes, mrYes});
    l->List->trigger(l->mnDelete);
    EXPECT_EQ(box.texts(), QStringList{kDenied});
    ModalScript modal({[&](QDialog* d) {
        EXPECT_FALSE(qobject_cast<TfrmTable*>(d)->Record->btnNew->isEnabled());
        d->findChild<QAction*>(QStringLiteral("mnNew"))->trigger(); // the Insert key
        return -1;
    }});
    // Forgets the refusal of the deletion, so that the next comparison sees just the boxes raised
    // from mnEdit onwards.
    box.calls.clear();
    l->List->trigger(l->mnEdit);
    EXPECT_EQ(box.texts(), QStringList{kDenied});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCOM WHERE ID_COM=%1").arg(c)), 1);
}

// ---------------------------------------------------------------- wilayas

namespace {
// Adds nothing to the base fixture; the separate name lets GoogleTest group and filter the wilaya
// tests.
class Wilayas : public MasterdataTest {};
} // namespace

// Wilaya 9 is named by a supplier and is refused; wilaya 10 is free and goes after one question,
// unlike the reference tables, which ask two. The count drops from 48 to 47.
TEST_F(Wilayas, AWilayaNamedByASupplierIsNotDeleted) {
    exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, ID_WIL) VALUES (3, 'GROSSISTE', 9)"));
    TfrmListWilaya l;
    EXPECT_EQ(l.windowTitle(), QStringLiteral("Listing des Wilayas"));
    EXPECT_EQ(l.List->statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("48 Wilayas"));
    l.Reload(9);
    ASSERT_EQ(l.CurrentId(), 9);
    MsgBoxScript box({mrYes});
    l.List->trigger(l.mnDelete);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Cet élement est déjà utilisé !\rSuppression impossible.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FWIL WHERE ID_WIL=9")), 1);
    l.Reload(10);
    // The recorded calls are dropped and a new Yes is queued, so the second deletion is judged on
    // its own question.
    box.calls.clear();
    box.push(mrYes);
    l.List->trigger(l.mnDelete);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FWIL WHERE ID_WIL=10")), 0);
    EXPECT_EQ(l.List->rowCount(), 47);
}

// One edit that keeps its code, then one addition refused three times before it is accepted. A
// refusal keeps the entry open, so a single click on btnAdd serves all four posts.
TEST_F(Wilayas, TheRecordChecksItsCodeAndKeepsTheNewWilaya) {
    TfrmListWilaya l;
    l.Reload(16);
    MsgBoxScript box;
    ModalScript modal({[&](QDialog* d) {
        auto& w = *qobject_cast<TfrmWilaya*>(d);
        EXPECT_EQ(w.edCode->text(), QStringLiteral("16"));
        // This limit is what turns "497", typed further down, into "49".
        EXPECT_EQ(w.edCode->maxLength(), 2);
        // Editing without changing the code is accepted.
        clickButton(d, QStringLiteral("btnEdit"));
        typeInto(d, QStringLiteral("edLib"), QStringLiteral("alger centre"));
        clickButton(d, QStringLiteral("btnPost"));
        // The check for duplicates must leave out the row being edited, otherwise keeping code 16
        // would be reported as already taken.
        EXPECT_TRUE(box.calls.empty());
        // The code shown just before "Nouvelle" is taken.
        clickButton(d, QStringLiteral("btnAdd"));
        typeInto(d, QStringLiteral("edCode"), QStringLiteral("16"));
        typeInto(d, QStringLiteral("edLib"), QStringLiteral("DOUBLON"));
        clickButton(d, QStringLiteral("btnPost"));
        // The label DOUBLON is still in place, so the empty code is the one thing wrong with this
        // post.
        typeInto(d, QStringLiteral("edCode"), QStringLiteral(""));
        clickButton(d, QStringLiteral("btnPost"));
        typeInto(d, QStringLiteral("edCode"), QStringLiteral("497"));
        EXPECT_EQ(w.edCode->text(), QStringLiteral("49"));
        typeInto(d, QStringLiteral("edLib"), QStringLiteral(" "));
        clickButton(d, QStringLiteral("btnPost"));
        // The three refusals in the order they were raised. The first quotes "ALGER CENTRE", which
        // also shows that the edit just before was stored in capitals.
        EXPECT_EQ(box.texts(),
                  (QStringList{QStringLiteral("Le code wilaya existe déjà !\r\rWilaya : 16 - ALGER CENTRE"),
                               QStringLiteral("Le code wilaya est manquant !"),
                               QStringLiteral("Le libellé de la wilaya est est manquant !")}));
        typeInto(d, QStringLiteral("edLib"), QStringLiteral("el mghair"));
        clickButton(d, QStringLiteral("btnPost"));
        EXPECT_EQ(w.State(), QStringLiteral("B"));
        return -1;
    }});
    l.List->trigger(l.mnModif);
    EXPECT_EQ(text(QStringLiteral("SELECT LIBELLE FROM FWIL WHERE ID_WIL=16")), QStringLiteral("ALGER CENTRE"));
    // Looked up by CODE, since the key need not equal the code. The id just has to lie beyond 48,
    // the number of wilayas before the addition.
    const qint64 id = scalar(QStringLiteral("SELECT ID_WIL FROM FWIL WHERE CODE='49'"));
    EXPECT_GT(id, 48);
    EXPECT_EQ(l.CurrentId(), id);
}

// The first sort on a column is ascending, a repeat on the same column reverses it, and a change
// of column starts ascending again: "01", then "48", then ADRAR.
TEST_F(Wilayas, SortingTwiceOnTheCodeIsDescendingThenTheLabelIsAscending) {
    TfrmListWilaya l;
    ASSERT_TRUE(l.List->sortBy(QStringLiteral("CODE")));
    EXPECT_EQ(cell(l.grdWil, 0, QStringLiteral("CODE")), QStringLiteral("01"));
    l.List->sortBy(QStringLiteral("CODE"));
    EXPECT_EQ(cell(l.grdWil, 0, QStringLiteral("CODE")), QStringLiteral("48"));
    l.List->sortBy(QStringLiteral("LIBELLE"));
    EXPECT_EQ(cell(l.grdWil, 0, QStringLiteral("LIBELLE")), QStringLiteral("ADRAR"));
    // An unknown sort name is refused with false. The text begins with a real column name, so the
    // whole name has to match.
    EXPECT_FALSE(l.List->sortBy(QStringLiteral("ID_WIL; DROP TABLE FWIL")));
}

// The first depot created becomes the default depot (the counter sells from
// it); the next ones leave it, and a default already set stays.
TEST_F(RefTables, TheFirstDepotCreatedBecomesTheDefaultDepot) {
    // No depot in the table and -1 in both copies of the setting: the state in which the next
    // depot created must become the default.
    exec(QStringLiteral("DELETE FROM FDEPOT"));
    exec(QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF = -1"));
    WC().DefaultDepotId = -1;
    auto l = open(QStringLiteral("FDEPOT"));
    // Runs one whole creation and returns the new id. The row is found by its exact label, so the
    // names passed in are already in capitals, as the record stores them.
    auto create = [&](const QString& name) {
        MsgBoxScript box;
        ModalScript modal({[&](QDialog* d) {
            clickButton(d, QStringLiteral("btnNew"));
            typeInto(d, QStringLiteral("edLibelle"), name);
            clickButton(d, QStringLiteral("btnSave"));
            return -1;
        }});
        // The call returns after the record has closed, so the SELECT below finds the saved row.
        l->List->trigger(l->mnEdit);
        return scalar(QStringLiteral("SELECT ID_DEPOT FROM FDEPOT WHERE LIBELLE = '%1'").arg(name));
    };
    const qint64 first = create(QStringLiteral("MAGASIN"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_DEPOT_DEF FROM T_PARAMS")), first);
    EXPECT_EQ(WC().DefaultDepotId, first);
    create(QStringLiteral("RESERVE"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_DEPOT_DEF FROM T_PARAMS")), first);
    EXPECT_EQ(WC().DefaultDepotId, first);
}

// Alt and a letter in the list are a button's key, never a letter of the
// filter: Alt+J and Alt+X leave every row shown, Alt and the letter of
// "Ajouter/Modifier" open the record.
TEST_F(RefTables, AltLettersReachTheButtonsNeverTheFilter) {
    // JUS and XERES begin with the letters pressed below. Taken as filter text, "J" would hide
    // XERES and ABRICOT, and "JX" would hide JUS too, so an unchanged row count is real evidence.
    for (const char* s : {"JUS", "XERES", "ABRICOT"})
        addRef(QStringLiteral("FFAM"), QStringLiteral("ID_FAM"), QStringLiteral("LIBELLE"), QLatin1String(s));
    TfrmListTable l;
    ASSERT_TRUE(l.SetTable(QStringLiteral("FFAM")));
    MsgBoxScript box;
    // Starting values that a good run cannot leave behind: if the lambda did not run, -1 rows and
    // the filter "?" would fail the checks at the end.
    int all = -1, afterJX = -1;
    QString filter = QStringLiteral("?");
    // Created empty and filled by push, because the lambda itself reads script.shown to learn when
    // the second window has opened.
    ModalScript script;
    script.push([&](QDialog* d) {
        // Qt gives button shortcuts to the active window, so activation and focus must come before
        // the key clicks.
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        l.List->grid()->setFocus();
        all = l.List->rowCount();
        for (const Qt::Key k : {Qt::Key_J, Qt::Key_X}) QTest::keyClick(l.List->grid(), k, Qt::AltModifier);
        afterJX = l.List->rowCount();
        filter = l.FilterText();
        // The letter is read from the button's own caption, so a change of mnemonic does not break
        // the test.
        const QString letter = MnemonicLetter(l.List->button(l.mnEdit)->text());
        EXPECT_FALSE(letter.isEmpty());
        if (!letter.isEmpty()) QTest::keyClick(l.List->grid(), Qt::Key(letter.at(0).unicode()), Qt::AltModifier);
        // The record may open a little after the key press, so this polls for the second window,
        // up to 50 waits of 20 ms, about one second.
        for (int i = 0; i < 50 && script.shown.size() < 2; ++i) QTest::qWait(20);
        return int(QDialog::Rejected);
    });
    ShowModal(&l);
    EXPECT_GE(all, 3);
    EXPECT_EQ(afterJX, all);
    EXPECT_EQ(filter, QString());
    EXPECT_EQ(script.shown, (QStringList{QStringLiteral("frmListTable"), QStringLiteral("frmTable")}));
}

namespace {
// The transfer item belongs to the main menu, so this test needs the main window and a login,
// which the list tests above do without.
class DepotMenu : public MainWindowFixture {};
} // namespace

// A second depot shows "Transfert inter-dépôts" at once, without a new
// session; deleting it hides the item again.
TEST_F(DepotMenu, ASecondDepotShowsTheTransferItemAtOnce) {
    // Leaves exactly one depot, so the item starts hidden. The commit is needed before login,
    // since another connection does not see uncommitted rows.
    openDossier([](fb::Connection& c) {
        InsertUser(c, {.id = 2, .code = QStringLiteral("ADMIN2"), .password = QStringLiteral("BOSS"), .type = 0});
        sqltest::exec(c, QStringLiteral("DELETE FROM QTE_IN_DEPOT"));
        sqltest::exec(c, QStringLiteral("DELETE FROM FDEPOT"));
        sqltest::exec(c, QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'PRINCIPAL')"));
        c.Commit();
    });
    showMainWindow([](QDialog* d) {
        answerLogin(d, QStringLiteral("ADMIN2"), QStringLiteral("BOSS"));
        return -1;
    });
    ASSERT_FALSE(frm->SessionCancelled);
    QAction* item = frm->MenuItem(QStringLiteral("mnListTransfert"));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isVisible());
    // Both answers are meant for the deletion. If the creation asked anything, the count of two
    // boxes at the end would be wrong.
    MsgBoxScript box({mrYes, mrYes});
    TfrmListTable l(frm.get());
    ASSERT_TRUE(l.SetTable(QStringLiteral("FDEPOT")));
    l.Prepare();
    {
        ModalScript modal({[](QDialog* d) {
            clickButton(d, QStringLiteral("btnNew"));
            typeInto(d, QStringLiteral("edLibelle"), QStringLiteral("MAGASIN"));
            clickButton(d, QStringLiteral("btnSave"));
            return -1;
        }});
        l.List->trigger(l.mnEdit);
    }
    EXPECT_TRUE(WC().MultiDepot);
    EXPECT_TRUE(item->isVisible());
    // The list stands on the depot just saved, so this deletes MAGASIN and leaves PRINCIPAL alone,
    // back to a single depot.
    l.List->trigger(l.mnDelete);
    EXPECT_EQ(sqltest::scalar(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) FROM FDEPOT")), 1);
    EXPECT_FALSE(item->isVisible());
    EXPECT_TRUE(box.texts().size() == 2) << box.texts().join(QLatin1Char('|')).toStdString();
}
