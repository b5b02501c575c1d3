// The text export of the listed articles (the file's bytes, skipped rows, the
// overwrite question, a file that cannot be written) and the copy of the
// basket into another dossier's database (the id rule, the marks, a failure
// half-way, the refusals).
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include "core/UDossierList.h"
#include "platform/Win1252.h"
#include "support/DossierDb.h"
#include "test_basket_fixture.h"

using namespace baskettest;
using namespace mdtest;

namespace {

// Two ways of taking articles out of a dossier are tested here, both started from the article
// list's basket. The text export writes the rows the list shows, marked or not, and is checked
// against the exact bytes of the file. The copy takes the marked articles into a second database,
// which the tests read through a connection of their own. Dialogs and message boxes are answered
// by scripts that must exist before the call that opens them.
QByteArray readAll(const QString& file) {
    QFile f(file);
    // A file that cannot be opened gives a text of its own, so a comparison can tell a missing
    // file from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    // In a helper this assertion ends the helper, not the calling test, and it needs a function
    // that returns void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class TextExport : public BasketTest {
protected:
    void SetUp() override {
        BasketTest::SetUp();
        const int y = WC().ExerciseYear;
        art(6, "  777  ", "", 0.25, QDate(y, 6, 1));
        // "CRÈME BRÛLÉE " has 13 characters and the padding adds 47, which makes exactly 60. TAIL
        // therefore starts at character 61 and must be missing from the exported line.
        exec(QStringLiteral("UPDATE FART SET DESIG='CRÈME BRÛLÉE ' || LPAD('', 47, 'X') || 'TAIL' WHERE ID_ART=6"));
        art(7, "888", "", 3, QDate(y, 6, 1)); // a code without designation
        // The designation becomes blanks, so this row must be skipped although it has a code.
        // Article 3 is the opposite case, a designation without a code.
        exec(QStringLiteral("UPDATE FART SET DESIG='   ' WHERE ID_ART=7"));
        // The name has no extension: the export adds ".txt" itself, and the tests read the file
        // under that longer name.
        file = WC().DossierSettingsDir + QStringLiteral("Nardex_Art");
        // A file left from an earlier run would bring up the overwrite question and upset the
        // expected messages.
        QFile::remove(file + QStringLiteral(".txt"));
    }
    QString file;
};

TEST(TextExportLine, TheFieldsAndTheirCuts) {
    struct Case {
        QString code, desig, price, line;
    };
    // Code and designation are trimmed, the designation is cut at 60 characters and trailing zeros
    // leave the price, so 125.50 becomes 125.5 and 3.0000 becomes 3. A blank code or designation
    // gives an empty line, which is how a row is skipped.
    const Case cases[] = {
        {QStringLiteral(" 613 "), QStringLiteral(" LAIT "), QStringLiteral("125.50"),
         QStringLiteral("613;LAIT;125.5;\r\n")},
        {QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("3.0000"), QStringLiteral("1;A;3;\r\n")},
        {QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("0"), QStringLiteral("1;A;0;\r\n")},
        {QStringLiteral("1"), QString(70, QLatin1Char('D')), QStringLiteral("1234567.25"),
         QStringLiteral("1;") + QString(60, QLatin1Char('D')) + QStringLiteral(";1234567.25;\r\n")},
        {QStringLiteral("  "), QStringLiteral("A"), QStringLiteral("1"), QString()},
        {QStringLiteral("1"), QStringLiteral("  "), QStringLiteral("1"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TArticleBasket::TextLine(c.code, c.desig, c.price), c.line) << c.code.toStdString();
}

TEST_F(TextExport, WritesTheListedRowsByteForByteThroughTheSaveDialog) {
    TfrmListArticle l;
    l.Prepare();
    // The list is put on an article in the middle so that the last check can tell whether the
    // export, which goes through all rows, returns to it.
    standOn(l, 4);
    ModalScript modal({[this](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        EXPECT_NE(fd, nullptr);
        if (!fd) return int(QDialog::Rejected);
        // The dialog must open in the dossier's settings folder with the default name already
        // filled in.
        EXPECT_EQ(QDir(fd->directory()).absolutePath() + QLatin1Char('/'), WC().DossierSettingsDir);
        EXPECT_EQ(QFileInfo(fd->selectedFiles().value(0)).fileName(), QStringLiteral("Nardex_Art"));
        fd->selectFile(file);
        return int(QDialog::Accepted);
    }});
    MsgBoxScript box;
    l.Basket->ExportText();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Exportation terminée !")});
    // The rows come in designation order, without articles 3 and 7. Accented letters are single
    // Windows-1252 bytes. The E after \xC9 is written \x45 because a plain E would be read as one
    // more hex digit of the escape.
    const QByteArray expected = QByteArray(
                                    "5449000000996;COCA COLA 1L;120;\r\n"
                                    "5449000131805;COCA FANTA;95.5;\r\n"
                                    "777;CR\xC8ME BR\xDBL\xC9\x45 ") +
        QByteArray(47, 'X') +
        QByteArray(";0.25;\r\n"
                   "613100;LAIT ENTIER;1250;\r\n"
                   "613200;ORANGE PRESSEE;12.5;\r\n");
    EXPECT_EQ(readAll(file + QStringLiteral(".txt")), expected);
    EXPECT_EQ(l.List->currentKey().toLongLong(), 4);
}

TEST_F(TextExport, AnExistingFileIsOverwrittenOnlyOnYes) {
    TfrmListArticle l;
    l.Prepare();
    // The search narrows the list to one article, and the yes case shows that the export follows
    // the filter.
    l.SetSearchText(QStringLiteral("orange"));
    const QString txt = file + QStringLiteral(".txt");
    struct Case {
        int answer;
        QStringList messages;
        QByteArray content;
    };
    const QString question =
        QStringLiteral("Le fichier Import/Export Existe déjà sur le support.\rVoulez-vous l'ecraser ?");
    // No and cancel both keep the old file; they differ in that cancel also reports the
    // interruption.
    const Case cases[] = {
        {mrNo, {question}, QByteArray("old")},
        {mrCancel, {question, QStringLiteral("Opération interrompue par l'utilisateur !")}, QByteArray("old")},
        {mrYes, {question, QStringLiteral("Exportation terminée !")}, QByteArray("613200;ORANGE PRESSEE;12.5;\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The old content is written afresh for each answer, so no case depends on the one before.
        writeFile(txt, "old");
        MsgBoxScript box({c.answer});
        // With the file name passed in, no save dialog has to be scripted.
        l.Basket->ExportText(file);
        EXPECT_EQ(box.texts(), c.messages);
        EXPECT_EQ(readAll(txt), c.content);
    }
}

TEST_F(TextExport, AFileThatCannotBeWrittenIsSaidAndNoSuccessFollows) {
    TfrmListArticle l;
    l.Prepare();
    MsgBoxScript box;
    l.Basket->ExportText(testHome() + QStringLiteral("no-such-folder/Nardex_Art"));
    // Exactly one message means no success text followed the failure. The assertion also protects
    // the access to the first call below.
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_TRUE(box.calls[0].text.startsWith(QStringLiteral("Le fichier "))) << box.calls[0].text.toStdString();
    EXPECT_TRUE(box.calls[0].text.contains(QStringLiteral("n'a pas pu être écrit")));
    // Why, in French: the folder is not there.
    EXPECT_TRUE(box.calls[0].text.endsWith(QStringLiteral("le dossier ") + testHome() +
                                           QStringLiteral("no-such-folder n'existe pas")))
        << box.calls[0].text.toStdString();
}

// ---------------------------------------------------------------- copy into another dossier

class CopyToDossier : public BasketTest {
protected:
    void SetUp() override {
        BasketTest::SetUp();
        WorkingContext& wc = WC();
        wc.AppDir = testHome();
        wc.DataPath = testHome() + QStringLiteral("data/");
        wc.DossierCode = QStringLiteral("D01");
        // An address here stands for a workstation, on which the copy is refused, so it must be
        // empty for the copies to run.
        wc.ServerAddress.clear();
        target = TDM::DossierDatabasePath(QStringLiteral("D02"));
        // The path is made of the data folder, the dossier code and the exercise year; the
        // template must be copied to the very place where the copy will look.
        ASSERT_EQ(target,
                  wc.DataPath + QStringLiteral("D02/D02_NARDEX_") + QString::number(wc.ExerciseYear) +
                      QStringLiteral(".FDB"));
        ASSERT_TRUE(CopyTemplateDossier(target));
        other = std::make_unique<fb::Connection>();
        other->Open(target, wc.DbUser, wc.DbPassword);
        // Without articles and with the generator at 0, the ids given by the copy can be
        // predicted.
        sqltest::exec(*other, QStringLiteral("DELETE FROM FART"));
        sqltest::exec(*other, QStringLiteral("ALTER SEQUENCE GEN_ID_ART RESTART WITH 0"));
    }
    void TearDown() override {
        // The connection goes first, since a database file still held open may not be removable.
        other.reset();
        QFile::remove(target);
        BasketTest::TearDown();
    }
    // The target's rows as "id:designation:mark", by id.
    QString targetRows() {
        // Ending an open transaction makes the query start a new one, which can see what the copy
        // has committed through its own connection.
        if (other->InTransaction()) other->Commit();
        QStringList out;
        fb::Query q(*other, QStringLiteral("SELECT ID_ART, DESIG, TO_EXPORT FROM FART ORDER BY ID_ART"));
        for (q.Open(); !q.Eof(); q.Next())
            out << QStringLiteral("%1:%2:%3")
                       .arg(q.FieldByIndex(0).AsInteger())
                       .arg(q.FieldByIndex(1).AsString().trimmed())
                       .arg(q.FieldByIndex(2).AsInteger());
        q.Close();
        other->Commit();
        return out.join(QLatin1Char(' '));
    }
    // The step runs after this function has returned, so it holds its own copy of the code. It
    // presses OK itself and returns -1, where other steps return a dialog result.
    static ModalScript::Step pick(const QString& code) {
        return [code](QDialog* d) {
            auto* s = qobject_cast<TfrmSelectDossier*>(d);
            s->SelectCode(code);
            s->btnOk->click();
            return -1;
        };
    }
    QString target;
    std::unique_ptr<fb::Connection> other;
};

TEST_F(CopyToDossier, TheBasketGoesToTheChosenDossierUnderTheTargetsIds) {
    mark({1, 2, 4});
    // The image is 13 bytes long, the length expected in the target, where article 2 arrives under
    // id 4.
    exec(QStringLiteral("UPDATE FART SET ART_IMAGE='PICTURE-BYTES' WHERE ID_ART=2"));
    TfrmListArticle l;
    l.Prepare();
    ModalScript modal({pick(QStringLiteral("D02"))});
    MsgBoxScript box;
    l.Basket->Transfer();
    // A successful copy shows no message at all.
    EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
    // An empty table and a generator at 0: the first id is 0 - 0 + 2, then each
    // row the highest + 2.
    EXPECT_EQ(targetRows(), QStringLiteral("2:COCA COLA 1L:0 4:COCA FANTA:0 6:LAIT ENTIER:0"));
    // A step of 0 reads the generator without moving it. It stands at 6, the last id given, so it
    // has kept up with the table.
    EXPECT_EQ(sqltest::scalar(*other, QStringLiteral("SELECT GEN_ID(GEN_ID_ART, 0) FROM RDB$DATABASE")), 6);
    EXPECT_EQ(marked(), QStringLiteral("1,2,4")); // the source keeps its marks
    // The other columns travel as they are.
    EXPECT_EQ(sqltest::text(*other,
                            QStringLiteral("SELECT CODE_B || '|' || CAST(P_VENTE AS VARCHAR(20)) FROM FART "
                                           "WHERE ID_ART=4"),
                            sqltest::Read::Fresh)
                  .trimmed(),
              QStringLiteral("5449000131805|95.50"));
    EXPECT_EQ(sqltest::scalar(*other, QStringLiteral("SELECT OCTET_LENGTH(ART_IMAGE) FROM FART WHERE ID_ART=4"),
                              sqltest::Read::Fresh),
              13);
}

TEST_F(CopyToDossier, TheIdRuleWithAGeneratorAheadOrBehindTheTable) {
    struct Case {
        const char* what;
        int highest, generator;
        QString ids;
    };
    // A generator ahead of the table gives its next value first: 50 leads to 51, then 51 + 2 = 53.
    // Otherwise the first id is the highest + 2: 100 leads to 102 and 104, and 7 to 9 and 11.
    const Case cases[] = {
        // Rows were deleted: the generator's next value, then past the new highest.
        {"generator ahead", 10, 50, QStringLiteral("10 51 53")},
        // Rows came in without the generator: past the highest.
        {"generator behind", 100, 5, QStringLiteral("100 102 104")},
        {"generator at the highest", 7, 7, QStringLiteral("7 9 11")},
    };
    mark({1, 5});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sqltest::exec(*other, QStringLiteral("DELETE FROM FART"));
        sqltest::exec(*other, QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (%1, 'OLD')").arg(c.highest));
        sqltest::exec(*other, QStringLiteral("ALTER SEQUENCE GEN_ID_ART RESTART WITH %1").arg(c.generator));
        // The copy is called without the window here, and its result is the number of rows copied,
        // one for each of the two marks.
        EXPECT_EQ(DM()->ExportToDossier(QStringLiteral("D02"), QStringLiteral("FART"), QStringLiteral("GEN_ID_ART"),
                                        QStringLiteral("ID_ART")),
                  2);
        // The connection's transaction is ended so that the next query reads the ids the copy has
        // just committed.
        other->Commit();
        EXPECT_EQ(
            sqltest::column(*other, QStringLiteral("SELECT ID_ART FROM FART ORDER BY ID_ART")).join(QLatin1Char(' ')),
            c.ids);
        other->Commit();
    }
    // The marks are set once before the loop and serve all three cases, because copying does not
    // clear them.
    EXPECT_EQ(marked(), QStringLiteral("1,5"));
}

TEST_F(CopyToDossier, AFailureHalfWayLeavesTheTargetUntouched) {
    other->ExecuteImmediate(QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'refused by the test'"));
    // The exception is committed first because the trigger created next refers to it by name.
    other->Commit();
    other->ExecuteImmediate(
        QStringLiteral("CREATE TRIGGER T_TEST_REFUSE FOR FART ACTIVE BEFORE INSERT AS BEGIN "
                       "IF (NEW.DESIG = 'LAIT ENTIER') THEN EXCEPTION E_TEST_REFUSED; END"));
    other->Commit();
    sqltest::exec(*other, QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (3, 'KEPT')"));
    // The trigger refuses article 4, the third in id order, so articles 1 and 2 come before the
    // failure.
    mark({1, 2, 4, 5});
    TfrmListArticle l;
    l.Prepare();
    ModalScript modal({pick(QStringLiteral("D02"))});
    MsgBoxScript box;
    // Going through the menu action also shows that the engine's error reaches the user as a
    // message.
    l.Basket->mnTransfer->trigger();
    ASSERT_EQ(box.calls.size(), 1u); // the engine's message
    EXPECT_TRUE(box.calls[0].text.contains(QStringLiteral("refused by the test"))) << box.calls[0].text.toStdString();
    // The row that was there before remains and neither of the first two articles does, so the
    // copy is undone as a whole.
    EXPECT_EQ(targetRows(), QStringLiteral("3:KEPT:0"));
    EXPECT_EQ(marked(), QStringLiteral("1,2,4,5"));
}

TEST_F(CopyToDossier, TheRefusalsCopyNothing) {
    mark({1});
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::deque<ModalScript::Step> modal;
        QStringList messages;
    };
    // Each case sets its context, scripts the picker and lists the messages expected. A plain
    // cancel is silent.
    const Case cases[] = {
        {"cancelled", [] {}, {[](QDialog*) { return int(QDialog::Rejected); }}, {}},
        {"the same dossier",
         [] {},
         {pick(QStringLiteral("D01"))},
         {QStringLiteral("Vous avez sélectionné le même dossier !")}},
        {"a workstation of a server",
         [] { WC().ServerAddress = QStringLiteral("192.168.1.10"); },
         {pick(QStringLiteral("D02"))},
         {QStringLiteral("Cette opération ne peut se faire que sur le Serveur !")}},
        // refused by the picker, which names the year it lacks
        {"no database",
         [] {},
         {pick(QStringLiteral("D03"))},
         {QStringLiteral("Le dossier D03 n'a pas encore de base de données pour l'exercice %1 : rien ne peut y être "
                         "copié.\rPour la créer, ouvrez ce dossier une fois (« Sélectionner un dossier »), puis "
                         "revenez dans ce dossier-ci et recommencez.")
              .arg(WC().ExerciseYear)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The workstation case sets an address, which would otherwise carry over into the case
        // after it.
        WC().ServerAddress.clear();
        c.prepare();
        TfrmListArticle l;
        l.Prepare();
        ModalScript modal(c.modal);
        MsgBoxScript box;
        l.Basket->Transfer();
        EXPECT_EQ(box.texts(), c.messages);
        // The target was emptied in the set-up, so an empty text means that nothing was copied.
        EXPECT_EQ(targetRows(), QString());
    }
}

} // namespace
