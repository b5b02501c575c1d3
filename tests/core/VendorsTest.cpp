// Till operators: created and changed through the record window without the
// password ever showing, the checks on saving, MANAGER, deletion with the till
// rights, the forced log-off from the list, and the write right.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <gtest/gtest.h>
#include "core/UVendors.h"
#include "ui/UListFrame.h"
#include "RightsFixture.h"
#include "support/Rows.h"

namespace {

// Every text a window shows: edits (as displayed and as held), labels, buttons,
// grid cells, status bars and the title.
QStringList shownTexts(QWidget* w) {
    QStringList t{w->windowTitle()};
    // displayText() is what stands on the screen, so a masked edit adds only its mask characters.
    // text() is added for normal edits alone, because a masked field rightly holds the password
    // while it is typed and would otherwise count as showing it.
    for (auto* e : w->findChildren<QLineEdit*>()) {
        t << e->displayText();
        if (e->echoMode() == QLineEdit::Normal) t << e->text();
    }
    for (auto* l : w->findChildren<QLabel*>()) t << l->text();
    for (auto* b : w->findChildren<QAbstractButton*>()) t << b->text();
    for (auto* s : w->findChildren<QStatusBar*>()) t << s->currentMessage();
    for (auto* g : w->findChildren<QTableView*>()) {
        QAbstractItemModel* m = g->model();
        // A grid may have no model yet, so m is tested before rowCount() is called. data() is
        // asked without a role, which gives the display text of the cell.
        for (int r = 0; m && r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c) t << m->data(m->index(r, c)).toString();
    }
    return t;
}

// Case is ignored because the password is typed in one form and stored in another: searching for
// "s3cret" also finds "S3CRET", the form kept in T_VENDORS.
bool showsText(QWidget* w, const QString& secret) {
    for (const QString& s : shownTexts(w))
        if (s.contains(secret, Qt::CaseInsensitive)) return true;
    return false;
}

class VendorsTest : public AdmTest {
protected:
    // VendorId is given before show(), so the window already knows its record when it appears. One
    // round of the event loop then lets the work posted by the showing finish before a test reads
    // or clicks anything.
    std::unique_ptr<TfrmVendor> openRecord(int id = -1) {
        auto f = std::make_unique<TfrmVendor>();
        f->VendorId = id;
        f->show();
        QApplication::processEvents();
        return f;
    }
    std::unique_ptr<TfrmListVendor> openList() {
        auto f = std::make_unique<TfrmListVendor>();
        f->show();
        QApplication::processEvents();
        return f;
    }
    // First name and remark are fixed and in lower case, so a test that reads them back sees the
    // change to capitals. A null password leaves both password fields empty. Nothing is saved
    // here; the caller clicks btnSave.
    void fill(QWidget* f, const QString& nom, const QString& code, const QString& pw, const QString& pw2) {
        typeInto(f, QStringLiteral("edNom"), nom);
        typeInto(f, QStringLiteral("edPrenom"), QStringLiteral("ali"));
        typeInto(f, QStringLiteral("edInfos"), QStringLiteral("caisse du fond"));
        typeInto(f, QStringLiteral("edCode"), code);
        typeInto(f, QStringLiteral("edPassword"), pw);
        typeInto(f, QStringLiteral("edPassword2"), pw2);
    }
    // The row goes straight into the table, past the window's checks and its change to capitals,
    // so callers must give code, name and password in their stored form. A null password is
    // written as an empty string.
    void addVendor(int id, const QString& code, const QString& nom, const QString& pw, int loggedOn = 0) {
        rows::Insert(conn(), QStringLiteral("T_VENDORS"),
                     {{QStringLiteral("ID_VENDOR"), id},
                      {QStringLiteral("USER_ID"), code},
                      {QStringLiteral("PW"), pw.isNull() ? QStringLiteral("") : pw},
                      {QStringLiteral("NOM"), nom},
                      {QStringLiteral("PRENOM"), QStringLiteral("P")},
                      {QStringLiteral("LOGGED_ON"), loggedOn}});
    }
    // The argument is what follows FROM: a table name alone, or a table with its condition, as in
    // "T_VENDORS WHERE ID_VENDOR=5".
    qint64 count(const QString& where) { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + where); }
};

TEST_F(VendorsTest, CreatedFromTheListWithoutThePasswordEverShowing) {
    auto list = openList();
    // The flags start at false and the id at -1, so the checks after the block fail if the script
    // never ran.
    bool typedHidden = false;
    bool savedHidden = false;
    int newId = -1;
    {
        // The script has to be in place before btnEdit is clicked further down: the list opens the
        // record window modally, and the click returns only once that window has closed.
        ModalScript modal({[&](QDialog* d) {
            clickButton(d, QStringLiteral("btnNew"));
            auto* rec = static_cast<TfrmVendor*>(d);
            EXPECT_EQ(rec->State(), QStringLiteral("I"));
            EXPECT_EQ(rec->StatusBar1->currentMessage(), QStringLiteral("Insertion"));
            // The blanks around "dupont" are there for the trimming: the stored name is compared
            // below as DUPONT, with none left.
            fill(d, QStringLiteral("  dupont "), QStringLiteral("caisse1"), QStringLiteral("s3cret"),
                 QStringLiteral("s3cret"));
            typedHidden = !showsText(d, QStringLiteral("s3cret"));
            clickButton(d, QStringLiteral("btnSave"));
            EXPECT_EQ(rec->State(), QStringLiteral("B"));
            savedHidden = !showsText(d, QStringLiteral("s3cret"));
            // After the save the masked fields must be really empty. showsText() would not notice
            // a password left in them, since it reads only the mask of such a field.
            for (auto* e : d->findChildren<QLineEdit*>())
                if (e->echoMode() != QLineEdit::Normal) {
                    EXPECT_TRUE(e->text().isEmpty());
                }
            // The save has put the new key in VendorId; it is copied here because the window is at
            // hand only inside the script.
            newId = rec->VendorId;
            // The script ends with Rejected although a record was saved, and the list is still
            // expected to stand on the new operator afterwards.
            return int(QDialog::Rejected);
        }});
        MsgBoxScript answers;
        clickButton(list.get(), QStringLiteral("btnEdit"));
        // No answers were scripted, and none may be needed: a valid entry is saved without a
        // single message box.
        EXPECT_TRUE(answers.calls.empty());
    }
    EXPECT_TRUE(typedHidden);
    EXPECT_TRUE(savedHidden);
    // An assertion rather than an expectation, as the query and the list check below mean nothing
    // without a real key.
    ASSERT_GT(newId, 0);
    // Stored as the till program reads it: upper case, trimmed.
    EXPECT_EQ(text(QStringLiteral("SELECT NOM || '|' || PRENOM || '|' || INFOS || '|' || USER_ID || '|' || PW || '|' "
                                  "|| IS_BLOQUED FROM T_VENDORS WHERE ID_VENDOR=%1")
                       .arg(newId)),
              QStringLiteral("DUPONT|ALI|CAISSE DU FOND|CAISSE1|S3CRET|0"));
    // The list found the new operator and shows no password.
    EXPECT_EQ(list->currentId(), newId);
    EXPECT_FALSE(showsText(list.get(), QStringLiteral("s3cret")));
}

TEST_F(VendorsTest, EditingKeepsOrReplacesThePassword) {
    addVendor(5, QStringLiteral("C5"), QStringLiteral("BRAHIMI"), QStringLiteral("OLDPW"));
    auto f = openRecord(5);
    EXPECT_FALSE(showsText(f.get(), QStringLiteral("OLDPW")));
    // The label tells that a password exists, which the user could not guess from the empty
    // fields.
    EXPECT_EQ(f->lPassword->text(), QStringLiteral("Mot de passe enregistré"));

    // An empty password field keeps the stored password.
    clickButton(f.get(), QStringLiteral("btnEdit"));
    EXPECT_EQ(f->State(), QStringLiteral("E"));
    EXPECT_FALSE(showsText(f.get(), QStringLiteral("OLDPW")));
    typeInto(f.get(), QStringLiteral("edNom"), QStringLiteral("brahimi-b"));
    // The box is ticked from the keyboard, as a user would do it. The space bar turns it on, and
    // the save below writes 1 to IS_BLOQUED.
    f->cbBloquer->setFocus();
    QTest::keyClick(f->cbBloquer, Qt::Key_Space);
    clickButton(f.get(), QStringLiteral("btnSave"));
    EXPECT_EQ(text(QStringLiteral("SELECT NOM || '|' || PW || '|' || IS_BLOQUED FROM T_VENDORS WHERE ID_VENDOR=5")),
              QStringLiteral("BRAHIMI-B|OLDPW|1"));

    // Two different entries: refused, nothing written, the fields emptied.
    clickButton(f.get(), QStringLiteral("btnEdit"));
    typeInto(f.get(), QStringLiteral("edPassword"), QStringLiteral("new1"));
    typeInto(f.get(), QStringLiteral("edPassword2"), QStringLiteral("new2"));
    {
        MsgBoxScript answers;
        clickButton(f.get(), QStringLiteral("btnSave"));
        // The count is asserted before calls[0] is read, since indexing an empty list would be
        // undefined.
        ASSERT_EQ(answers.calls.size(), 1u);
        EXPECT_EQ(answers.calls[0].type, mtWarning);
    }
    // The refusal leaves the edit open, which is why the next entry is typed without clicking
    // btnEdit again.
    EXPECT_EQ(f->State(), QStringLiteral("E"));
    // Since the refused entry has been wiped, the password must be typed in both fields again
    // before the next save.
    EXPECT_TRUE(f->edPassword->text().isEmpty());
    EXPECT_EQ(text(QStringLiteral("SELECT PW FROM T_VENDORS WHERE ID_VENDOR=5")), QStringLiteral("OLDPW"));

    // The same entry twice replaces it.
    typeInto(f.get(), QStringLiteral("edPassword"), QStringLiteral("new1"));
    typeInto(f.get(), QStringLiteral("edPassword2"), QStringLiteral("new1"));
    clickButton(f.get(), QStringLiteral("btnSave"));
    // The new password is put in capitals like the other texts: "new1" is stored as NEW1.
    EXPECT_EQ(text(QStringLiteral("SELECT PW FROM T_VENDORS WHERE ID_VENDOR=5")), QStringLiteral("NEW1"));
    EXPECT_FALSE(showsText(f.get(), QStringLiteral("new1")));
}

TEST_F(VendorsTest, SavingChecksNameCodeAndUniqueness) {
    addVendor(5, QStringLiteral("C5"), QStringLiteral("BRAHIMI"), QString());
    addVendor(6, QStringLiteral("C6"), QStringLiteral("SAIDI"), QString());
    // One refused save: insert chooses between btnNew and btnEdit, and focused is the object name
    // of the field where the cursor must land, so that the user can correct it at once.
    struct Case {
        const char* name;
        bool insert;
        QString nom, code;
        QString message;
        const char* focused;
    };
    // Each case breaks one rule only, so the message can be tied to it. Blanks count as missing,
    // and "c5" in lower case must collide with the stored C5, which shows that the code is
    // compared in its stored form.
    const Case cases[] = {
        {"no name", true, QStringLiteral("   "), QStringLiteral("X1"),
         QStringLiteral("Le Nom du vendeur est manquant !"), "edNom"},
        {"no code", true, QStringLiteral("NOUVEAU"), QStringLiteral(" "),
         QStringLiteral("Le Code Vendeur est manquant !"), "edCode"},
        {"code taken, insert", true, QStringLiteral("NOUVEAU"), QStringLiteral("c5"),
         QStringLiteral("Ce Code vendeur existe déjà !"), "edCode"},
        {"code of another, edit", false, QStringLiteral("BRAHIMI"), QStringLiteral("C6"),
         QStringLiteral("Ce Code vendeur existe déjà !"), "edCode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new window on operator 5, so nothing typed in one case reaches the
        // next. The insertions start from that record too.
        auto f = openRecord(5);
        clickButton(f.get(), c.insert ? QStringLiteral("btnNew") : QStringLiteral("btnEdit"));
        fill(f.get(), c.nom, c.code, QString(), QString());
        MsgBoxScript answers;
        clickButton(f.get(), QStringLiteral("btnSave"));
        ASSERT_EQ(answers.calls.size(), 1u);
        EXPECT_EQ(answers.calls[0].text, c.message);
        EXPECT_EQ(answers.calls[0].type, mtWarning);
        EXPECT_EQ(f->State(), c.insert ? QStringLiteral("I") : QStringLiteral("E"));
        // With no focused widget the name becomes an empty string, so the comparison fails with a
        // readable message instead of following a null pointer.
        EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                  QString::fromLatin1(c.focused));
        // Two rows and an unchanged C5 show that neither the refused insertions nor the refused
        // edit wrote anything.
        EXPECT_EQ(count(QStringLiteral("T_VENDORS")), 2);
        EXPECT_EQ(text(QStringLiteral("SELECT USER_ID FROM T_VENDORS WHERE ID_VENDOR=5")), QStringLiteral("C5"));
        // The entry is given up before the window goes, so that it is not destroyed in the middle
        // of an insertion or an edit.
        f->btnCancelClick();
    }
    // Keeping one's own code in edit is fine.
    auto f = openRecord(5);
    // The search for a duplicate has to leave out the record being edited: C5 does exist in the
    // table, but at id 5 itself.
    clickButton(f.get(), QStringLiteral("btnEdit"));
    typeInto(f.get(), QStringLiteral("edInfos"), QStringLiteral("matin"));
    clickButton(f.get(), QStringLiteral("btnSave"));
    EXPECT_EQ(f->State(), QStringLiteral("B"));
    EXPECT_EQ(text(QStringLiteral("SELECT INFOS FROM T_VENDORS WHERE ID_VENDOR=5")), QStringLiteral("MATIN"));
}

TEST_F(VendorsTest, ManagerAccountAsksOnCreationAndThenStays) {
    // The table is empty and no id is given, so the window opens without a record; btnNew must
    // work from there.
    auto f = openRecord();
    clickButton(f.get(), QStringLiteral("btnNew"));
    // The code is typed in lower case and still has to be recognised as MANAGER. Both password
    // fields stay empty, which does not prevent the creation.
    fill(f.get(), QStringLiteral("chef"), QStringLiteral("manager"), QString(), QString());
    {
        // No cancels the save but not the entry: the second click on btnSave below works on the
        // same fields, without retyping them.
        MsgBoxScript answers({mrNo});
        clickButton(f.get(), QStringLiteral("btnSave"));
        ASSERT_EQ(answers.calls.size(), 1u);
        EXPECT_TRUE(answers.calls[0].text.startsWith(
            QStringLiteral("Vous êtes en train de créer le compte manager (Superviseur)")));
        EXPECT_EQ(answers.calls[0].type, mtConfirmation);
    }
    EXPECT_EQ(count(QStringLiteral("T_VENDORS")), 0);
    {
        MsgBoxScript answers({mrYes});
        clickButton(f.get(), QStringLiteral("btnSave"));
    }
    EXPECT_EQ(count(QStringLiteral("T_VENDORS WHERE USER_ID='MANAGER'")), 1);
    EXPECT_EQ(f->State(), QStringLiteral("B"));
    EXPECT_FALSE(f->btnEdit->isEnabled());
    EXPECT_FALSE(f->btnDelete->isEnabled());
    // The handler is called directly, because a disabled button would swallow the click. The state
    // staying at B shows that the method refuses by itself and does not rely on the button.
    f->btnEditClick();
    EXPECT_EQ(f->State(), QStringLiteral("B"));

    auto list = openList();
    EXPECT_FALSE(list->btnDelete->isEnabled());
    // The same direct call on the list. MANAGER is the only row, hence the current one, and it
    // must still be there afterwards.
    list->btnDeleteClick();
    EXPECT_EQ(count(QStringLiteral("T_VENDORS")), 1);
}

TEST_F(VendorsTest, DeletingRemovesTheTillRightsFirst) {
    addVendor(5, QStringLiteral("C5"), QStringLiteral("BRAHIMI"), QString());
    addVendor(6, QStringLiteral("C6"), QStringLiteral("SAIDI"), QString());
    // Both operators get a till right, so the counts below can tell a deletion limited to operator
    // 5 from one that empties the table.
    exec(
        QStringLiteral("INSERT INTO T_SECUR_CS (ID_VENDOR, OBJECT_NAME, OBJECT_TYPE, TYPE_ACCES, TV_LEVEL, NB_CHILD) "
                       "VALUES (5, 'REMISE', 0, 2, 1, 0)"));
    exec(
        QStringLiteral("INSERT INTO T_SECUR_CS (ID_VENDOR, OBJECT_NAME, OBJECT_TYPE, TYPE_ACCES, TV_LEVEL, NB_CHILD) "
                       "VALUES (6, 'REMISE', 0, 2, 1, 0)"));
    auto list = openList();
    // btnDelete acts on the current row. Were another operator current, all the checks on id 5
    // below would be misleading, so the test stops here.
    ASSERT_EQ(list->currentId(), 5); // BRAHIMI first
    {
        MsgBoxScript answers({mrNo});
        clickButton(list.get(), QStringLiteral("btnDelete"));
        // at(0) throws if no question was asked, where plain indexing would read past the end.
        EXPECT_EQ(answers.calls.at(0).text, QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?"));
    }
    EXPECT_EQ(count(QStringLiteral("T_VENDORS")), 2);
    {
        MsgBoxScript answers({mrYes});
        clickButton(list.get(), QStringLiteral("btnDelete"));
    }
    EXPECT_EQ(count(QStringLiteral("T_VENDORS WHERE ID_VENDOR=5")), 0);
    EXPECT_EQ(count(QStringLiteral("T_SECUR_CS WHERE ID_VENDOR=5")), 0);
    EXPECT_EQ(count(QStringLiteral("T_SECUR_CS WHERE ID_VENDOR=6")), 1);
    // The list has been read again after the deletion and no longer holds the removed row.
    EXPECT_EQ(list->rowCount(), 1);

    // From the record window too.
    auto f = openRecord(6);
    {
        MsgBoxScript answers({mrYes});
        clickButton(f.get(), QStringLiteral("btnDelete"));
    }
    EXPECT_EQ(count(QStringLiteral("T_VENDORS")), 0);
    EXPECT_EQ(count(QStringLiteral("T_SECUR_CS")), 0);
}

TEST_F(VendorsTest, ForcedLogOffFromTheList) {
    addVendor(5, QStringLiteral("C5"), QStringLiteral("BRAHIMI"), QString(), 1);
    addVendor(6, QStringLiteral("C6"), QStringLiteral("SAIDI"), QString(), 0);
    // DATE_LOG_OFF is left out, so this log-on record counts as still open; the end of the test
    // checks that it stays so.
    exec(
        QStringLiteral("INSERT INTO T_LOGGING (ID_USER, DATE_LOG_ON, TIME_LOG_ON, PGM) VALUES (5, CURRENT_DATE, "
                       "'08:00:00', 'C')"));
    auto list = openList();
    // The rows are in name order, BRAHIMI at 0 and SAIDI at 1. Going to SAIDI and back makes the
    // button change both ways, so it must follow the LOGGED_ON of the current row.
    list->List->setCurrentRow(1); // SAIDI, not logged on
    EXPECT_FALSE(list->btnDisconnect->isEnabled());
    list->List->setCurrentRow(0);
    ASSERT_TRUE(list->btnDisconnect->isEnabled());
    {
        // One answer is enough for two boxes: Yes goes to the question, and the second box only
        // announces the result.
        MsgBoxScript answers({mrYes});
        clickButton(list.get(), QStringLiteral("btnDisconnect"));
        ASSERT_EQ(answers.calls.size(), 2u);
        EXPECT_EQ(answers.calls[0].text, QStringLiteral("Déconnecter BRAHIMI P ?"));
        EXPECT_EQ(answers.calls[1].text, QStringLiteral("Le vendeur est déconnecté !"));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT LOGGED_ON FROM T_VENDORS WHERE ID_VENDOR=5")), 0);
    // ID_USER is the user of the session, who forced the log-off, and ID_USER_LOGGED_OFF the
    // operator it was done to. Swapping the two would blame the wrong person.
    EXPECT_EQ(count(QStringLiteral("T_LOG_OFF WHERE ID_USER=1 AND ID_USER_LOGGED_OFF=5 AND PGM='C' "
                                   "AND DATE_LOG_OFF=CURRENT_DATE")),
              1);
    // The till program keeps its own log-on records.
    EXPECT_EQ(count(QStringLiteral("T_LOGGING WHERE ID_USER=5 AND DATE_LOG_OFF IS NULL")), 1);
    // The button goes off without any change of row, so the list must take in the new LOGGED_ON
    // right after the action.
    EXPECT_FALSE(list->btnDisconnect->isEnabled());
}

TEST_F(VendorsTest, WithoutTheWriteRightEveryChangeIsRefused) {
    // The operator is logged on, so a disabled btnDisconnect can only come from the missing right
    // and not from the state of the row.
    addVendor(5, QStringLiteral("C5"), QStringLiteral("BRAHIMI"), QStringLiteral("PW"), 1);
    // With this value both windows can still be opened and read, while CanWriteVendors() gives
    // false.
    setRight(1, QStringLiteral("MNVENDOR"), 1);
    auto list = openList();
    EXPECT_FALSE(list->CanWriteVendors());
    {
        // Yes is kept ready on purpose: if a confirmation were asked in spite of the missing
        // right, it would be accepted and the change would show up in the tables.
        MsgBoxScript answers({mrYes});
        EXPECT_FALSE(list->btnDelete->isEnabled());
        EXPECT_FALSE(list->btnDisconnect->isEnabled());
        // Whatever the way in (menu item, key, a call), the change is refused.
        EXPECT_FALSE(list->List->trigger(list->mnDelete));
        EXPECT_FALSE(list->List->trigger(list->mnDisconnect));
        // Two attempts, two boxes, both with the refusal text: the right is checked before any
        // confirmation is asked.
        ASSERT_EQ(answers.calls.size(), 2u);
        for (const auto& c : answers.calls) EXPECT_EQ(c.text, kDenied);
    }
    auto f = openRecord(5);
    {
        MsgBoxScript answers({mrYes});
        for (QPushButton* b : {f->btnNew, f->btnEdit, f->btnDelete}) EXPECT_FALSE(b->isEnabled());
        // The handlers run through RunAction, whose false result tells that the action was
        // refused. Each one adds its own refusal message, hence the three calls counted below.
        EXPECT_FALSE(RunAction([&] { f->btnNewClick(); }));
        EXPECT_FALSE(RunAction([&] { f->btnEditClick(); }));
        EXPECT_FALSE(RunAction([&] { f->btnDeleteClick(); }));
        EXPECT_EQ(f->State(), QStringLiteral("B"));
        ASSERT_EQ(answers.calls.size(), 3u);
        for (const auto& c : answers.calls) EXPECT_EQ(c.text, kDenied);
    }
    // Code and log-on flag are read as one text: C5 followed by 1 gives C51, so a changed code or
    // a forced log-off would both show.
    EXPECT_EQ(text(QStringLiteral("SELECT USER_ID || LOGGED_ON FROM T_VENDORS")), QStringLiteral("C51"));
    EXPECT_EQ(count(QStringLiteral("T_LOG_OFF")), 0);
}

TEST_F(VendorsTest, ClosingDuringAnEntryAsks) {
    addVendor(5, QStringLiteral("C5"), QStringLiteral("BRAHIMI"), QString());
    auto f = openRecord(5);
    clickButton(f.get(), QStringLiteral("btnEdit"));
    typeInto(f.get(), QStringLiteral("edNom"), QStringLiteral("autre"));
    {
        // Cancel takes back the closing itself: the window stays visible and the edit goes on,
        // with the typed name still pending.
        MsgBoxScript answers({mrCancel});
        clickButton(f.get(), QStringLiteral("btnClose"));
        ASSERT_EQ(answers.calls.size(), 1u);
        EXPECT_EQ(answers.calls[0].text,
                  QStringLiteral("Voulez-vous enregistrer les modifications apportées au vendeur ?"));
        EXPECT_EQ(answers.calls[0].buttons, mbYesNoCancel);
    }
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->State(), QStringLiteral("E"));
    {
        MsgBoxScript answers({mrNo});
        // No closes without saving, so the table keeps BRAHIMI.
        clickButton(f.get(), QStringLiteral("btnClose"));
    }
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(text(QStringLiteral("SELECT NOM FROM T_VENDORS")), QStringLiteral("BRAHIMI"));

    // Yes saves, then closes; Escape during an entry cancels it.
    auto g = openRecord(5);
    clickButton(g.get(), QStringLiteral("btnEdit"));
    typeInto(g.get(), QStringLiteral("edNom"), QStringLiteral("autre"));
    // A QDialog normally turns Escape into reject(). Here the key only ends the entry and puts the
    // stored name back in the field.
    QTest::keyClick(g.get(), Qt::Key_Escape);
    EXPECT_EQ(g->State(), QStringLiteral("B"));
    EXPECT_EQ(g->edNom->text(), QStringLiteral("BRAHIMI"));
    clickButton(g.get(), QStringLiteral("btnEdit"));
    typeInto(g.get(), QStringLiteral("edNom"), QStringLiteral("autre"));
    {
        MsgBoxScript answers({mrYes});
        // A direct reject() takes the closing path, question included, unlike the Escape key
        // above. Yes therefore saves first, which the stored AUTRE confirms.
        g->reject();
    }
    EXPECT_FALSE(g->isVisible());
    EXPECT_EQ(text(QStringLiteral("SELECT NOM FROM T_VENDORS")), QStringLiteral("AUTRE"));
}

} // namespace
