// The company window (FDOS) and the dossier list file Nardex.dos.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include "ConnectTestEnv.h"
#include "core/UDossier.h"
#include "core/UDossierList.h"
#include "platform/Win1252.h"
#include "support/SavedWorkingContext.h"

using namespace admtest;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so the size checks
// of the tests fail on it.
QByteArray fileBytes(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Types text into an edit; text the test keyboard cannot type (accents) is
// pasted over the selection instead.
void enterText(QWidget* form, const char* name, const QString& value) {
    // One character at 128 or above sends the whole text to the paste branch: É is 201, so
    // "ÉTABLISSEMENTS" is pasted while "Blida" is typed. An empty value counts as ASCII.
    bool ascii = true;
    for (QChar ch : value) ascii = ascii && ch.unicode() < 128;
    if (ascii) {
        typeInto(form, QLatin1String(name), value);
        return;
    }
    auto* e = findControl<QLineEdit>(form, QLatin1String(name));
    if (!e) return;
    e->setFocus();
    // insert replaces the selection, so selecting everything first makes the value the whole
    // content instead of an addition to it.
    e->selectAll();
    e->insert(value);
}

// The literals are decoded as UTF-8, so accented names can be given directly. The order of the
// list is the order of the records in the file.
QList<DossierEntry> entries(std::initializer_list<std::pair<const char*, const char*>> list) {
    QList<DossierEntry> out;
    for (const auto& [code, name] : list) out << DossierEntry{QString::fromUtf8(code), QString::fromUtf8(name)};
    return out;
}

} // namespace

// ---------------------------------------------------------------- Nardex.dos

class DossierListFile : public ::testing::Test {
protected:
    // The static counter gives each test a folder of its own (dos1/, dos2/, ...), so a list
    // written by one test is not found by the next. AppDir keeps its trailing slash because file
    // names are appended to it directly.
    void SetUp() override {
        static int n = 0;
        dir = testHome() + QStringLiteral("dos%1/").arg(++n);
        QDir().mkpath(dir);
        WC().AppDir = dir;
        file = dir + QStringLiteral("Nardex.dos");
    }
    void TearDown() override { savedWc.restore(); }
    // As a member it is constructed before SetUp changes AppDir, and TearDown puts the context
    // back for the tests that follow.
    SavedWorkingContext savedWc;
    QString dir, file;
};

TEST_F(DossierListFile, CreatedWith99RecordsOfTheDocumentedLayout) {
    EXPECT_EQ(DossierListFileName(), file);
    ASSERT_TRUE(EnsureDossierList());
    const QByteArray bytes = fileBytes(file);
    // A record is 25 bytes: a length byte and 3 for the code, then a length byte and 20 for the
    // name. The 99 records make 2475 bytes, with no header.
    ASSERT_EQ(bytes.size(), 99 * 25);
    // Record 1: length 3, "D01", length 11, "Dossier - 1", zeros after the text.
    QByteArray first;
    // 1 + 3 + 1 + 11 bytes are used, so 9 zeros fill the record to 25.
    first.append(char(3)).append("D01").append(char(11)).append("Dossier - 1").append(QByteArray(9, '\0'));
    EXPECT_EQ(bytes.left(25), first);
    // Record 99 at offset 98 x 25.
    QByteArray last;
    // "Dossier - 99" is one character longer than the first name, so its length byte is 12 and
    // only 8 zeros follow.
    last.append(char(3)).append("D99").append(char(12)).append("Dossier - 99").append(QByteArray(8, '\0'));
    EXPECT_EQ(bytes.mid(98 * 25, 25), last);

    const auto read = ReadDossierList();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, DefaultDossierList());
    // An existing file is left alone.
    ASSERT_TRUE(WriteDossierList(entries({{"D01", "SARL ATLAS"}})));
    // The list now holds a single record, and the call must neither complete it to 99 nor rewrite
    // it: the size stays 25.
    ASSERT_TRUE(EnsureDossierList());
    EXPECT_EQ(fileBytes(file).size(), 25);
}

TEST_F(DossierListFile, NamesAreCutTo20CharactersInWin1252AndReadBack) {
    // The first 20 characters are "ÉTS BENALI & FILS — ", with a space at the end. The length byte
    // keeps that space when the name is read back.
    const QString longName = QStringLiteral("ÉTS BENALI & FILS — DISTRIBUTION");
    ASSERT_TRUE(WriteDossierList({DossierEntry{QStringLiteral("D07"), longName}}));
    const QByteArray bytes = fileBytes(file);
    ASSERT_EQ(bytes.size(), 25);
    EXPECT_EQ(quint8(bytes[4]), 20);
    // Win1252 stores É and the dash in one byte each, so 20 characters fill exactly 20 bytes. In
    // UTF-8 the same text would take 23 and overflow the field.
    EXPECT_EQ(bytes.mid(5, 20), win1252::encode(longName.left(20)));
    EXPECT_EQ(quint8(bytes[5]), 0xC9); // É in WIN1252
    const auto read = ReadDossierList();
    ASSERT_TRUE(read && read->size() == 1);
    EXPECT_EQ(read->at(0).Name, longName.left(20));
    // Lengths beyond the fields and a trailing partial record are not trusted.
    QByteArray odd = bytes;
    // 9 is more than the 3 bytes of the code and 200 more than the 20 of the name. Both are
    // limited to their field, so the record reads as before. The byte 200 would be -56 as a signed
    // char, so the reader has to take lengths as unsigned.
    odd[0] = char(9);
    odd[4] = char(200);
    // The file is now 27 bytes long: one whole record and two bytes that make no second one.
    odd.append("D0");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(odd);
    f.close();
    const auto again = ReadDossierList();
    ASSERT_TRUE(again && again->size() == 1);
    EXPECT_EQ(again->at(0).Code, QStringLiteral("D07"));
    EXPECT_EQ(again->at(0).Name, longName.left(20));
}

TEST_F(DossierListFile, RewriteKeepsEveryDossierAndRenamesTheCurrentOne) {
    ASSERT_TRUE(EnsureDossierList());
    QList<DossierEntry> list = DefaultDossierList();
    // The index is the dossier number less one, so this is D61. A name far from the rewritten
    // record shows whether the rest of the file survives the rewrite.
    list[60].Name = QStringLiteral("SUCCURSALE ORAN");
    ASSERT_TRUE(WriteDossierList(list));

    MsgBoxScript box;
    ASSERT_TRUE(RewriteDossierList(QStringLiteral("D07"), QStringLiteral("SARL ATLAS DISTRIBUTION ALGER")));
    EXPECT_TRUE(box.calls.empty());
    const auto read = ReadDossierList();
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 99);
    // Index 6 is D07. Its 29 characters are cut after the twentieth, in the middle of
    // "DISTRIBUTION".
    EXPECT_EQ(read->at(6).Name, QStringLiteral("SARL ATLAS DISTRIBUT"));
    EXPECT_EQ(read->at(60).Name, QStringLiteral("SUCCURSALE ORAN")); // D61 kept
    // The samples are both ends, the two neighbours of D07 and two records in the middle.
    // DefaultDossierEntry counts from 1, hence i + 1.
    for (int i : {0, 5, 7, 49, 50, 98}) EXPECT_EQ(read->at(i), DefaultDossierEntry(i + 1)) << i;
}

TEST_F(DossierListFile, RewriteOfAShortListCompletesItWithTheDefaults) {
    ASSERT_TRUE(WriteDossierList(entries({{"D01", "SIEGE"}, {"D02", "MAGASIN"}, {"D03", "DEPOT"}})));
    // Unlike EnsureDossierList, a rewrite fills a short list: the three records keep their place,
    // D02 takes its new name, and D04 to D99 are added with default names.
    ASSERT_TRUE(RewriteDossierList(QStringLiteral("D02"), QStringLiteral("MAGASIN CENTRAL")));
    const auto read = ReadDossierList();
    ASSERT_TRUE(read && read->size() == 99);
    EXPECT_EQ(read->at(0).Name, QStringLiteral("SIEGE"));
    EXPECT_EQ(read->at(1).Name, QStringLiteral("MAGASIN CENTRAL"));
    EXPECT_EQ(read->at(2).Name, QStringLiteral("DEPOT"));
    EXPECT_EQ(read->at(3), DefaultDossierEntry(4));
    // A missing file is created with the defaults, the dossier's record already named.
    QFile::remove(file);
    ASSERT_TRUE(RewriteDossierList(QStringLiteral("D02"), QStringLiteral("X")));
    QList<DossierEntry> expected = DefaultDossierList();
    expected[1].Name = QStringLiteral("X");
    // The whole list is compared, so no record other than D02 may differ from the defaults.
    EXPECT_EQ(*ReadDossierList(), expected);
}

TEST_F(DossierListFile, CodesThatCannotNameAFolderAreShownButCannotBeChosen) {
    // A crafted list: codes that would lead out of the program folder or name
    // something other than a dossier.
    ASSERT_TRUE(WriteDossierList(entries({{"D01", "SIEGE"},
                                          {"..", "REMONTE"},
                                          {"X/", "BARRE"},
                                          {"D/.", "POINT"},
                                          {"E04", "AUTRE LETTRE"},
                                          {"D00", "ZERO"},
                                          {"D.5", "DECIMAL"},
                                          {"D 8", "BLANC"},
                                          {"D09", "MAGASIN"}})));
    // Beyond the crafted codes, these cover the empty code, too few or too many digits ("D1",
    // "D100") and a lower case letter. "D00" has the right form but is below the first dossier,
    // D01.
    for (const char* bad : {"..", "X/", "D/.", "E04", "D00", "D.5", "D 8", "", "D1", "D100", "d01"})
        EXPECT_FALSE(IsUsableDossierCode(QString::fromUtf8(bad))) << bad;
    // The samples take in both ends of the range, D01 and D99, and the step from D09 to D10.
    for (const char* good : {"D01", "D09", "D10", "D99"})
        EXPECT_TRUE(IsUsableDossierCode(QString::fromUtf8(good))) << good;

    MsgBoxScript box;
    TfrmSelectDossier f;
    ASSERT_TRUE(f.ListRead);
    EXPECT_EQ(f.grdDossiers->item(1, 0)->text(), QStringLiteral("..")); // shown as the file holds it
    EXPECT_EQ(f.grdDossiers->item(2, 0)->text(), QStringLiteral("X/"));
    // Rows 1 to 7 hold the seven bad codes; row 0 (D01) and row 8 (D09) are well formed. Each
    // attempt must leave the dialog unaccepted and DossierCode empty, so that a caller never
    // receives such a code.
    for (int row = 1; row <= 7; ++row) {
        f.grdDossiers->selectRow(row);
        clickButton(&f, QStringLiteral("btnOk"));
        EXPECT_NE(f.result(), QDialog::Accepted) << row;
        EXPECT_TRUE(f.DossierCode.isEmpty()) << row;
    }
    // One message for each refused row. The count is checked again at the end, where it must still
    // be 7 because choosing D09 raises none.
    ASSERT_EQ(box.calls.size(), 7u);
    EXPECT_TRUE(box.calls[0].text.startsWith(QStringLiteral("Le code de ce dossier (« .. ») n'est pas valide")))
        << box.calls[0].text.toStdString();
    // A well-formed record of the same file can be chosen.
    f.SelectCode(QStringLiteral("D09"));
    clickButton(&f, QStringLiteral("btnOk"));
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.DossierCode, QStringLiteral("D09"));
    EXPECT_EQ(f.DossierName, QStringLiteral("MAGASIN"));
    EXPECT_EQ(box.calls.size(), 7u);
}

TEST_F(DossierListFile, PickerShowsTheFileThenTheDefaults) {
    QList<DossierEntry> ten;
    for (int n = 1; n <= 10; ++n) ten << DossierEntry{DefaultDossierEntry(n).Code, QStringLiteral("Société %1").arg(n)};
    ASSERT_TRUE(WriteDossierList(ten));
    TfrmSelectDossier f;
    EXPECT_TRUE(f.ListRead);
    // The file has only ten records, but the grid is completed to 99 rows.
    EXPECT_EQ(f.grdDossiers->rowCount(), 99);
    EXPECT_EQ(f.grdDossiers->horizontalHeaderItem(0)->text(), QStringLiteral("N° Dos."));
    // The title is not cut.
    EXPECT_GT(f.grdDossiers->columnWidth(0),
              f.grdDossiers->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("N° Dos.")));
    // Row 9 is the last one taken from the file and row 10 the first default, so the four checks
    // stand on both sides of the join.
    EXPECT_EQ(f.grdDossiers->item(9, 0)->text(), QStringLiteral("D10"));
    EXPECT_EQ(f.grdDossiers->item(9, 1)->data(Qt::UserRole).toString(), QStringLiteral("Société 10"));
    EXPECT_EQ(f.grdDossiers->item(10, 0)->text(), QStringLiteral("D11"));
    EXPECT_EQ(f.grdDossiers->item(10, 1)->data(Qt::UserRole).toString(), QStringLiteral("Dossier - 11"));
    // A double click chooses the row.
    f.SelectCode(QStringLiteral("D05"));
    // The signal is emitted directly in place of a real double click. D05 is in row 4, as rows
    // count from 0.
    Q_EMIT f.grdDossiers->cellDoubleClicked(4, 1);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.DossierCode, QStringLiteral("D05"));
    EXPECT_EQ(f.DossierName, QStringLiteral("Société 5"));
}

// The list file keeps its 20 characters; the picker shows each name whole
// where the dossier keeps it, and the record's where the record was renamed
// since (or the dossier keeps none).
TEST_F(DossierListFile, PickerShowsTheWholeNameTheDossierKeeps) {
    ASSERT_TRUE(EnsureDossierList());
    // The folders of the three dossiers are made before the rewrites, so these dossiers exist on
    // disk when their names are set.
    for (const char* code : {"D01", "D02", "D03"}) ASSERT_TRUE(QDir().mkpath(dir + QString::fromLatin1(code)));
    // This name has 31 characters. The record can keep only "Quincaillerie Nour S", so a picker
    // relying on the file alone could not show the rest.
    const QString nour = QStringLiteral("Quincaillerie Nour Sarl - Blida");
    ASSERT_TRUE(RewriteDossierList(QStringLiteral("D01"), nour));
    // The record first holds "Établissements Benal", the cut form of this name. Once it is changed
    // to "Magasin Central" below, it no longer matches the whole name, and the record's name is
    // the one to show.
    ASSERT_TRUE(RewriteDossierList(QStringLiteral("D02"), QStringLiteral("Établissements Benali et Fils")));
    // D02's record renamed afterwards by another workstation's list.
    auto list = ReadDossierList();
    ASSERT_TRUE(list.has_value());
    (*list)[1].Name = QStringLiteral("Magasin Central");
    // WriteDossierList changes only the list file, so the name kept by dossier D02 is now older
    // than its record.
    ASSERT_TRUE(WriteDossierList(*list));
    // The file itself is unchanged in form: 25 bytes a record, the name cut.
    EXPECT_EQ(fileBytes(file).size(), 99 * DossierRecordSize);
    EXPECT_EQ(ReadDossierList()->at(0).Name, QStringLiteral("Quincaillerie Nour S"));

    TfrmSelectDossier f;
    // One row for each outcome: D01 still matches its whole name, D02 was renamed in the list, and
    // D03 was never renamed, so its record supplies the name.
    struct Case {
        int row;
        QString shown;
    } cases[] = {
        {0, nour},
        {1, QStringLiteral("Magasin Central")},
        {2, QStringLiteral("Dossier - 3")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.grdDossiers->item(c.row, 1)->data(Qt::UserRole).toString(), c.shown) << c.row;
        // Whole in its column.
        EXPECT_LE(f.grdDossiers->fontMetrics().horizontalAdvance(f.grdDossiers->item(c.row, 1)->text()),
                  f.grdDossiers->columnWidth(1))
            << c.row;
    }
    f.SelectCode(QStringLiteral("D01"));
    Q_EMIT f.grdDossiers->cellDoubleClicked(0, 1);
    // The chosen name is the whole one as well, not the 20 characters of the record.
    EXPECT_EQ(f.DossierName, nour);
}

TEST_F(DossierListFile, UnreadableListShowsTheDefaultsAndIsNeverReplaced) {
    // The path exists but cannot be opened as a file. This differs from a missing file, which a
    // rewrite creates.
    QDir().mkpath(file); // a folder where the file should be
    TfrmSelectDossier f;
    EXPECT_FALSE(f.ListRead);
    // The heading depends on ListRead: "Code" when the list could not be read, "N° Dos." when it
    // was.
    EXPECT_EQ(f.grdDossiers->horizontalHeaderItem(0)->text(), QStringLiteral("Code"));
    EXPECT_EQ(f.grdDossiers->item(41, 0)->text(), QStringLiteral("D42"));
    // The rewrite must report failure and leave what is there alone, since writing the defaults
    // over an unread list would lose the names it holds.
    EXPECT_FALSE(RewriteDossierList(QStringLiteral("D01"), QStringLiteral("X")));
    EXPECT_TRUE(QFileInfo(file).isDir());
}

// ---------------------------------------------------------------- company window

class CompanyWindow : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function. Without this test the
        // rest would run on a half prepared fixture.
        if (HasFatalFailure()) return;
        // D07 is the current dossier in these tests, so its record is at index 6 of the list.
        WC().DossierCode = QStringLiteral("D07");
        ASSERT_TRUE(EnsureDossierList());
    }
};

TEST_F(CompanyWindow, SavesEveryFieldInOneStepAndFollowsTheName) {
    MsgBoxScript box;
    // This option enables the edLib fields. Where it is not set, as in the write right test,
    // edLib1 is disabled.
    WC().OptTarvo = true;
    TfrmDossier f;
    // State is "B" while browsing and "E" while editing; Modifier leads from the first to the
    // second, Valider and Annuler back.
    EXPECT_EQ(f.State(), QStringLiteral("B"));
    EXPECT_TRUE(f.edNom->isReadOnly());
    EXPECT_EQ(f.edRC->text(), QStringLiteral("R.C : ")); // the default row of a new dossier
    EXPECT_TRUE(f.edLib1->isEnabled());
    clickButton(&f, QStringLiteral("btnModifier"));
    ASSERT_EQ(f.State(), QStringLiteral("E"));
    // The statute is the installation's: it stays read-only while editing.
    EXPECT_TRUE(f.edStatut->isReadOnly());
    EXPECT_FALSE(f.edActivite->isReadOnly());

    // edStatut is typed into like the others although it is read-only, and the text must have no
    // effect. The spaces around edLib1 are there to be trimmed, and an empty edLib3 must be
    // accepted.
    const std::pair<const char*, QString> typed[] = {
        {"edNom", QStringLiteral("ÉTABLISSEMENTS BENALI ET FILS")},
        {"edStatut", QStringLiteral("n'importe quoi")},
        {"edActivite", QStringLiteral("Commerce de gros")},
        {"edCapital", QStringLiteral("1 000 000 DA")},
        {"edAdr", QStringLiteral("12, rue Larbi Ben M'hidi")},
        {"edVille", QStringLiteral("Blida")},
        {"edTel", QStringLiteral("025 41 22 33")},
        {"edFax", QStringLiteral("025 41 22 34")},
        {"edEmail", QStringLiteral("contact@benali.dz")},
        {"edWeb", QStringLiteral("www.benali.dz")},
        {"edRC", QStringLiteral("R.C : 09/00-0123456B12")},
        {"edMF", QStringLiteral("M.F : 000912345678901")},
        {"edAI", QStringLiteral("A.I : 09012345678")},
        {"edRIB", QStringLiteral("R.I.B : 00400123456789012345")},
        {"edNIS", QStringLiteral("N.I.S : 000912345678901")},
        {"edLib1", QStringLiteral("  Merci de votre visite  ")},
        {"edLib2", QStringLiteral("À bientôt")},
        {"edLib3", QString()},
    };
    for (const auto& [name, value] : typed) enterText(&f, name, value);
    const int blida = f.cmbWil->findText(QStringLiteral("BLIDA"));
    // findText gives -1 when the name is not in the list, and setting that index would clear the
    // selection.
    ASSERT_GE(blida, 0);
    f.cmbWil->setCurrentIndex(blida);
    clickButton(&f, QStringLiteral("btnValider"));
    EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f.State(), QStringLiteral("B"));

    fb::Connection& c = dm->NARDEX;
    // The save changes the existing row and adds no second one, so a plain SELECT on FDOS reads a
    // single company.
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM FDOS")), 1);
    fb::Query q(c, QStringLiteral("SELECT * FROM FDOS"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOM")).AsString(), QStringLiteral("ÉTABLISSEMENTS BENALI ET FILS"));
    // What is stored is the registered statute, not the text sent to the read-only field.
    EXPECT_EQ(q.FieldByName(QStringLiteral("STATUT")).AsString(), QStringLiteral("SARL NARDEX TEST"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ACTIVITE")).AsString(), QStringLiteral("Commerce de gros"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ADR")).AsString(), QStringLiteral("12, rue Larbi Ben M'hidi"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID_WIL")).AsInteger(), 9);
    EXPECT_EQ(q.FieldByName(QStringLiteral("RIB")).AsString(), QStringLiteral("R.I.B : 00400123456789012345"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("LIB1")).AsString(), QStringLiteral("Merci de votre visite"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("LIB2")).AsString(), QStringLiteral("À bientôt"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("TIMBRE")).AsString(), QStringLiteral("0"));
    q.Close();
    // This ends the transaction the checks were read in.
    c.Commit();
    // The window shows the stored row again (the statute is the registered one).
    EXPECT_EQ(f.edStatut->text(), QStringLiteral("SARL NARDEX TEST"));
    EXPECT_EQ(f.cmbWil->currentText(), QStringLiteral("BLIDA"));

    // The shared context is updated by the save itself, so the name, city and lines are current
    // without opening the dossier again. The line is the trimmed text, as stored.
    const WorkingContext& wc = WC();
    EXPECT_EQ(wc.CompanyName, QStringLiteral("ÉTABLISSEMENTS BENALI ET FILS"));
    EXPECT_EQ(wc.CompanyCity, QStringLiteral("Blida"));
    EXPECT_EQ(wc.CompanyLine1, QStringLiteral("Merci de votre visite"));
    EXPECT_EQ(wc.CompanyStatut, QStringLiteral("SARL NARDEX TEST"));
    // The list file follows, cut to 20 characters, the 99 dossiers kept.
    const auto list = ReadDossierList();
    ASSERT_TRUE(list && list->size() == 99);
    EXPECT_EQ(list->at(6).Name, QStringLiteral("ÉTABLISSEMENTS BENAL"));
    EXPECT_EQ(list->at(7), DefaultDossierEntry(8));
    f.reject();
}

TEST_F(CompanyWindow, EnterAfterTheNameLandsInTheActivityAndEveryFieldKeepsItsText) {
    MsgBoxScript box;
    TfrmDossier f;
    f.show();
    // Keyboard focus belongs to the active window, so the test waits for activation before it
    // relies on focusWidget.
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    clickButton(&f, QStringLiteral("btnModifier"));
    ASSERT_EQ(f.State(), QStringLiteral("E"));
    const QString statut = f.edStatut->text();
    f.edNom->setFocus();
    // The registered name is read-only: Enter passes it by, and the fields
    // after it get what is typed for them.
    const std::pair<QLineEdit*, QString> typed[] = {{f.edNom, QStringLiteral("BENALI")},
                                                    {f.edActivite, QStringLiteral("GROS")},
                                                    {f.edCapital, QStringLiteral("100 000")},
                                                    {f.edAdr, QStringLiteral("RUE 1")}};
    for (const auto& [edit, text] : typed) {
        // The focus is checked before each field is typed. If Enter had stopped on the read-only
        // statute, the loop would end here instead of sending each text to the field before its
        // own. edStatut is left out of the list for that reason.
        ASSERT_EQ(QApplication::focusWidget(), edit) << edit->objectName().toStdString();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // The texts are compared only after all the typing, so a key that landed late in an earlier
    // field is noticed too.
    for (const auto& [edit, text] : typed) EXPECT_EQ(edit->text(), text) << edit->objectName().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), f.edVille);
    EXPECT_EQ(f.edStatut->text(), statut);
}

TEST_F(CompanyWindow, ClosingWhileEditingAsksWhetherToSave) {
    const QString question = QStringLiteral(
        "Les informations modifiées n'ont pas été enregistrées !\r"
        "Voulez-vous les enregistrer maintenant ?");
    // The city is read from the database and not from the window. The read opens a transaction,
    // which the steps below end with a Commit.
    auto ville = [&] { return text(dm->NARDEX, QStringLiteral("SELECT VILLE FROM FDOS")).trimmed(); };
    TfrmDossier f;
    f.show();
    // Escape, Cancel: the window stays in edition with what was typed.
    {
        // Each step has its own script in its own block, so the scripted answer and the recorded
        // calls belong to that step alone.
        MsgBoxScript box({mrCancel});
        clickButton(&f, QStringLiteral("btnModifier"));
        typeInto(&f, QStringLiteral("edVille"), QStringLiteral("Oran"));
        QTest::keyClick(&f, Qt::Key_Escape);
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(box.calls[0].text, question);
        EXPECT_EQ(box.calls[0].buttons, mbYesNoCancel);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.State(), QStringLiteral("E"));
        EXPECT_EQ(f.edVille->text(), QStringLiteral("Oran"));
    }
    // Fermer, Yes: saved, and the window stays open on the stored row.
    {
        // The Cancel above left the window in edition with "Oran" typed, so this step goes
        // straight to Fermer.
        MsgBoxScript box({mrYes});
        clickButton(&f, QStringLiteral("btnClose"));
        EXPECT_EQ(box.texts(), QStringList{question});
        EXPECT_TRUE(f.isVisible());
        // Yes saves but does not close: the window returns to browse state, and a second Fermer
        // would be needed to leave.
        EXPECT_EQ(f.State(), QStringLiteral("B"));
        EXPECT_EQ(ville(), QStringLiteral("Oran"));
        dm->NARDEX.Commit();
    }
    // Fermer, No: closed, nothing saved.
    {
        MsgBoxScript box({mrNo});
        // The save put the window back in browse state, so Modifier is needed again before typing.
        clickButton(&f, QStringLiteral("btnModifier"));
        typeInto(&f, QStringLiteral("edVille"), QStringLiteral("Annaba"));
        clickButton(&f, QStringLiteral("btnClose"));
        EXPECT_EQ(box.texts(), QStringList{question});
        EXPECT_FALSE(f.isVisible());
        // "Oran" comes from the previous step, which shows that "Annaba" was dropped.
        EXPECT_EQ(ville(), QStringLiteral("Oran"));
        dm->NARDEX.Commit();
    }
    // In browse state Fermer closes without a word.
    TfrmDossier g;
    g.show();
    MsgBoxScript box;
    clickButton(&g, QStringLiteral("btnClose"));
    EXPECT_FALSE(g.isVisible());
    EXPECT_TRUE(box.calls.empty());
}

TEST_F(CompanyWindow, SaveWithoutTheListFileCreatesItWithTheName) {
    // SetUp has just created the list, so it is removed to make the save meet a missing file.
    ASSERT_TRUE(QFile::remove(DossierListFileName()));
    MsgBoxScript box;
    TfrmDossier f;
    clickButton(&f, QStringLiteral("btnModifier"));
    typeInto(&f, QStringLiteral("edNom"), QStringLiteral("SARL TASSILI"));
    clickButton(&f, QStringLiteral("btnValider"));
    EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
    const auto list = ReadDossierList();
    ASSERT_TRUE(list && list->size() == 99);
    EXPECT_EQ(list->at(6), (DossierEntry{QStringLiteral("D07"), QStringLiteral("SARL TASSILI")}));
    // The new file holds all 99 records; those around D07 and at both ends have their default
    // names.
    for (int i : {0, 5, 7, 98}) EXPECT_EQ(list->at(i), DefaultDossierEntry(i + 1)) << i;
    f.reject();
}

TEST_F(CompanyWindow, EmptyNameBecomesTheDossierNumberAndCancelRestores) {
    MsgBoxScript box;
    TfrmDossier f;
    clickButton(&f, QStringLiteral("btnModifier"));
    typeInto(&f, QStringLiteral("edVille"), QStringLiteral("Oran"));
    clickButton(&f, QStringLiteral("btnAnnuler"));
    EXPECT_EQ(f.State(), QStringLiteral("B"));
    // Annuler shows the stored row again, whose city is still empty.
    EXPECT_EQ(f.edVille->text(), QString());

    clickButton(&f, QStringLiteral("btnModifier"));
    // A name of spaces only counts as empty. It is replaced by one made with the two digits of the
    // code, "Dossier - 07", whereas the default records carry no leading zero ("Dossier - 1").
    typeInto(&f, QStringLiteral("edNom"), QStringLiteral("   "));
    clickButton(&f, QStringLiteral("btnValider"));
    EXPECT_EQ(text(dm->NARDEX, QStringLiteral("SELECT NOM FROM FDOS")), QStringLiteral("Dossier - 07"));
    dm->NARDEX.Commit();
    // The replacement name goes everywhere a typed one would: the row, the working context and the
    // list record.
    EXPECT_EQ(WC().CompanyName, QStringLiteral("Dossier - 07"));
    EXPECT_EQ(ReadDossierList()->at(6).Name, QStringLiteral("Dossier - 07"));
    EXPECT_TRUE(box.calls.empty());
    f.reject();
}

TEST_F(CompanyWindow, WithoutTheWriteRightNothingIsWritten) {
    // The access row below is looked up for a user who is not a supervisor, so both the flag and
    // the user number are set before the window is opened.
    WC().IsSupervisor = false;
    WC().CurrentUserId = 4;
    exec(dm->NARDEX,
         QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, "
                        "OBJECT_TYPE) VALUES (4, 'MNDOSSIER', 1, 0, 0, 0)"));
    // The whole file is kept for comparison, so a change to any record would show, not just one to
    // D07.
    const QByteArray listBefore = fileBytes(DossierListFileName());
    MsgBoxScript box;
    TfrmDossier f;
    EXPECT_FALSE(f.edLib1->isEnabled()); // no till program here
    clickButton(&f, QStringLiteral("btnModifier"));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Alerte de sécurité : Ecriture non autorisée !")});
    EXPECT_EQ(f.State(), QStringLiteral("B"));
    // Even a save reached some other way is refused.
    f.btnValider->setEnabled(true);
    f.edNom->setReadOnly(false);
    typeInto(&f, QStringLiteral("edNom"), QStringLiteral("PIRATE"));
    clickButton(&f, QStringLiteral("btnValider"));
    // The second message comes from the save, the first from Modifier.
    EXPECT_EQ(box.calls.size(), 2u);
    EXPECT_EQ(scalar(dm->NARDEX, QStringLiteral("SELECT COUNT(*) FROM FDOS WHERE NOM IS NOT NULL")), 0);
    dm->NARDEX.Commit();
    EXPECT_EQ(fileBytes(DossierListFileName()), listBefore);
    f.reject();
}

TEST_F(CompanyWindow, TextTheColumnsCannotHoldIsRefusedBeforeWriting) {
    MsgBoxScript box;
    TfrmDossier f;
    clickButton(&f, QStringLiteral("btnModifier"));
    typeInto(&f, QStringLiteral("edNom"), QStringLiteral("SARL ATLAS"));
    // Win1252 has no ☎, so the column cannot hold this text. As it is not ASCII, enterText pastes
    // it.
    enterText(&f, "edActivite", QStringLiteral("Import ☎ export"));
    clickButton(&f, QStringLiteral("btnValider"));
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_TRUE(box.calls[0].text.startsWith(QStringLiteral("Ce texte contient un caractère")));
    // Still editing, the typed text kept, nothing stored.
    EXPECT_EQ(f.State(), QStringLiteral("E"));
    EXPECT_EQ(f.edNom->text(), QStringLiteral("SARL ATLAS"));
    // The name typed beside it is valid but is not stored either: the texts are checked before the
    // row is written, so there is no partial save.
    EXPECT_EQ(scalar(dm->NARDEX, QStringLiteral("SELECT COUNT(*) FROM FDOS WHERE NOM IS NOT NULL")), 0);
    dm->NARDEX.Commit();
    f.reject();
}

TEST(CompanyIdentity, LoadsTheRowAndKeepsTheKnownNameWhenTheRowHasNone) {
    // This test has no fixture, so it saves the context itself before changing it and restores it
    // on its last line.
    SavedWorkingContext savedWc;
    DossierDb db;
    // NOM and FAX are left null on purpose, and STATUT holds a value that differs from the one in
    // the context.
    exec(db.conn(), QStringLiteral("INSERT INTO FDOS (STATUT, ADR, TEL, LIB3) VALUES ('X', 'Rue 1', '021', 'Fin')"));
    WC().CompanyName = QStringLiteral("Dossier - 3");
    WC().CompanyStatut = QStringLiteral("SARL ATLAS");
    // A null NOM keeps the name already known, but a null FAX must clear this older value, or the
    // fax of another company would stay in the context.
    WC().CompanyFax = QStringLiteral("ancien");
    LoadCompanyIdentity(db.conn());
    EXPECT_EQ(WC().CompanyName, QStringLiteral("Dossier - 3"));
    EXPECT_EQ(WC().CompanyAddress, QStringLiteral("Rue 1"));
    EXPECT_EQ(WC().CompanyPhone, QStringLiteral("021"));
    EXPECT_EQ(WC().CompanyLine3, QStringLiteral("Fin"));
    EXPECT_EQ(WC().CompanyFax, QString());
    // The 'X' of the row is ignored: the statute in the context is not taken from FDOS.
    EXPECT_EQ(WC().CompanyStatut, QStringLiteral("SARL ATLAS"));
    exec(db.conn(), QStringLiteral("UPDATE FDOS SET NOM = 'SARL ATLAS ALGER'"));
    LoadCompanyIdentity(db.conn());
    // As soon as the row has a name, it replaces the one that was kept.
    EXPECT_EQ(WC().CompanyName, QStringLiteral("SARL ATLAS ALGER"));
    // The reads may have left a transaction open; it is ended before db goes out of scope.
    if (db.conn().InTransaction()) db.conn().Commit();
    savedWc.restore();
}
