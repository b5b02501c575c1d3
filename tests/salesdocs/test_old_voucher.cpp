// The older credit vouchers on their Paradox table files written here with
// pxlib: opening on the last voucher with NBLIGNE rows, codes filling the
// article, decimals and commas, each refusal writing nothing, served marks
// and dates, removal and renumbering, numbering of a new voucher, find by the
// exact number, an over-long voucher kept whole, a failed save leaving the
// files as they were, the supervisor-only writes and the printed page.
#include "ui/DateField.h"
#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "documents/OldVouchers.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "printing/URptAvoir.h"
#include "salesdocs/UAvoir.h"
#include "support/SavedWorkingContext.h"
#include "support/TestEnv.h"
#include "ui/UMsgBox.h"

namespace {

// Type codes for the second value of each field in the tables SetUp writes. The third value is the
// field's width, from 5 to 60 for texts and 8 for each currency field.
constexpr char kAlpha = 0x01, kCurrency = 0x05;

// Each test works in its own temporary folder, which SetUp fills with settings, two customers, two
// articles and two vouchers. The tests then drive the window and read the result back through a
// fresh OldVoucherFiles, so they check what reached the disk and not what the window holds in
// memory.
class OldVoucherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The slash is part of the folder text, because file names are appended to it directly
        // here and in the helpers.
        folder = dir.path() + QLatin1Char('/');
        WorkingContext& wc = WC();
        wc.DossierSettingsDir = folder;
        // The year comes from the session's date, so today's date and the stored vouchers fall
        // inside the exercise. A voucher dated in another year is refused on saving.
        wc.ExerciseYear = SessionToday().year();
        wc.IsSupervisor = true;
        wc.CurrentUserName = QStringLiteral("MANAGER");
        IniFile ini(folder + QStringLiteral("NARDEX.INI"));
        // The grid has at least this many rows: voucher 0012 holds one line and still shows 5,
        // while a longer voucher gets a row for each of its lines.
        ini.WriteInteger(QStringLiteral("INFORMATIONS"), QStringLiteral("NBLIGNE"), 5);
        ParadoxTable fcl;
        fcl.fields = {{"Code", kAlpha, 5}, {"Nom", kAlpha, 30}, {"Adr", kAlpha, 40}};
        // The names run against the codes on purpose: ZOHRA is stored first but must be listed
        // second, so a list left in file order would fail the first test.
        fcl.rows = {{"C01", "ZOHRA", "ORAN"}, {"C02", "AMINE", "BLIDA"}};
        ParadoxTable fart;
        fart.fields = {{"Code", kAlpha, 30}, {"Desig", kAlpha, 60}, {"P_Vente", kCurrency, 8}, {"TVA", kCurrency, 8}};
        fart.rows = {{"12", "Huile d'olive", 450.0, 19.0}, {"13", "Café", 300.0, 19.0}};
        QString error;
        ASSERT_TRUE(WriteParadoxTable(folder + QStringLiteral("FCL.db"), fcl, &error)) << error.toStdString();
        ASSERT_TRUE(WriteParadoxTable(folder + QStringLiteral("FART.db"), fart, &error)) << error.toStdString();
        // Voucher 0007 with five lines (line 2 served earlier), voucher 0012 with one.
        OldVoucherFiles files(folder);
        ASSERT_TRUE(files.Load(&error));
        OldVoucher v{QStringLiteral("0007"),
                     QDate(wc.ExerciseYear, 2, 1),
                     QStringLiteral("C01"),
                     QDate(),
                     QDate(),
                     QString(),
                     {}};
        for (int i = 1; i <= 5; ++i)
            v.lines.push_back({QString::number(10 + i), QStringLiteral("ligne %1").arg(i), i + 0.5, 10.0 * i, i == 2,
                               i == 2 ? QDate(wc.ExerciseYear, 2, 3) : QDate()});
        ASSERT_TRUE(files.Save(v, &error)) << error.toStdString();
        // Stored with null dates after the customer and an empty text, so that a later save from
        // the window can be seen to fill in the user and dateC. As the highest number, it is the
        // voucher the window opens on.
        ASSERT_TRUE(files.Save({QStringLiteral("0012"),
                                QDate(wc.ExerciseYear, 3, 1),
                                QStringLiteral("C02"),
                                QDate(),
                                QDate(),
                                QString(),
                                {{QStringLiteral("13"), QStringLiteral("Café"), 1, 300, false, {}}}},
                               &error));
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The window is
    // handed back even when Open() fails, and the test is then marked as failed.
    std::unique_ptr<TFrmAvoir> open() {
        auto w = std::make_unique<TFrmAvoir>();
        EXPECT_TRUE(w->Open());
        return w;
    }
    // Loads the files anew on each call, so the answer reflects the last completed save. The
    // result of Find is not checked here; the callers' checks on the number of lines and their
    // contents do that.
    OldVoucher stored(const QString& no) {
        OldVoucherFiles files(folder);
        EXPECT_TRUE(files.Load(nullptr));
        OldVoucher v;
        files.Find(no, v);
        return v;
    }
    // One digest over the header file and then the line file. Equal digests before and after an
    // action mean that neither file changed, which is how the tests prove that a refusal wrote
    // nothing. The order and the spelling of the two names must stay fixed.
    QByteArray filesHash() {
        QCryptographicHash h(QCryptographicHash::Sha1);
        for (const char* f : {"FENTA.db", "FDETA.DB"}) {
            QFile file(folder + QLatin1String(f));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            h.addData(file.readAll());
        }
        return h.result();
    }
    // A cell without an item reads as an empty text, so the tests cannot tell it from a cell whose
    // item is blank.
    static QString cell(TFrmAvoir& w, int r, int c) {
        auto* it = w.grdDetail->item(r, c);
        return it ? it->text() : QString();
    }
    // Changing the item's text makes the grid emit its change signal, so the window reacts as it
    // does to a finished edit. The item must already exist, as there is no null check.
    static void type(TFrmAvoir& w, int r, int c, const QString& text) { w.grdDetail->item(r, c)->setText(text); }

    QTemporaryDir dir;
    QString folder;
    // Built with the fixture, hence before SetUp changes the WC() fields. Being the last member it
    // is destroyed first, while the temporary folder those fields point to still exists.
    SavedWorkingContext saved;
};

TEST_F(OldVoucherTest, OpensOnTheLastVoucherWithItsRowsAndKeepsDecimals) {
    auto w = open();
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("0012"));
    EXPECT_EQ(w->grdDetail->rowCount(), 5);
    // Voucher 0007 has quantities with decimals and a served line, which 0012 lacks, so the checks
    // on cell formats need this step back.
    w->Navigate(-1);
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("0007"));
    EXPECT_EQ(cell(*w, 0, TFrmAvoir::colQte), QStringLiteral("1.50"));
    EXPECT_EQ(cell(*w, 1, TFrmAvoir::colServi), QStringLiteral("Servi"));
    EXPECT_EQ(cell(*w, 4, TFrmAvoir::colDesig), QStringLiteral("ligne 5"));
    EXPECT_EQ(w->cbClient->currentText(), QStringLiteral("ZOHRA;C01"));
    EXPECT_EQ(w->cbClient->itemText(0), QStringLiteral("AMINE;C02")); // ordered by name
}

TEST_F(OldVoucherTest, TypedCodesFillTheArticleAndNumbersReadCommas) {
    auto w = open();
    // The space is dropped and the code read as 12. Filling a row from an article also sets the
    // quantity to 1.00 and the price to the article's 450.
    type(*w, 1, TFrmAvoir::colCode, QStringLiteral("1 2"));
    EXPECT_EQ(cell(*w, 1, TFrmAvoir::colDesig), QStringLiteral("Huile d'olive"));
    EXPECT_EQ(cell(*w, 1, TFrmAvoir::colQte), QStringLiteral("1.00"));
    EXPECT_EQ(cell(*w, 1, TFrmAvoir::colPrix), FormatCurrency(Money(450)));
    // The comma becomes a point but no zero is added: a typed quantity stays 2.5, whereas
    // quantities loaded from the file show two decimals, such as 1.50.
    type(*w, 1, TFrmAvoir::colQte, QStringLiteral("2,5"));
    EXPECT_EQ(cell(*w, 1, TFrmAvoir::colQte), QStringLiteral("2.5"));
    EXPECT_TRUE(w->LinesChanged);
    EXPECT_TRUE(w->btnPostLines->isEnabled());
    MsgBoxScript boxes;
    ASSERT_TRUE(w->SaveVoucher());
    const OldVoucher v = stored(QStringLiteral("0012"));
    // The grid has 5 rows, but the three blank ones are not stored: the original line and the
    // typed one remain.
    ASSERT_EQ(v.lines.size(), 2u);
    EXPECT_DOUBLE_EQ(v.lines[1].qte, 2.5);
    EXPECT_EQ(v.lines[1].desig, QStringLiteral("Huile d'olive"));
    EXPECT_EQ(v.user, QStringLiteral("MANAGER"));
    EXPECT_TRUE(v.dateC.isValid()); // its first save from the window
}

TEST_F(OldVoucherTest, ACellThatIsNoNumberIsToldAtOnceAndNeverBecomesZero) {
    const QByteArray before = filesHash();
    for (const int column : {TFrmAvoir::colQte, TFrmAvoir::colPrix}) {
        for (const QString& typed : {QStringLiteral("abc"), QStringLiteral("1,5,3")}) {
            SCOPED_TRACE(typed.toStdString());
            // A new window for each text, so that a wrong cell left by the previous round cannot
            // cause the message expected in this one.
            auto w = open();
            MsgBoxScript boxes;
            type(*w, 0, column, typed);
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Valeur non numérique !")});
            // The wrong text stays in the cell for the user to correct. Saving must then refuse it
            // again with a second message, because turning it into 0 would store a false quantity
            // or price.
            EXPECT_EQ(cell(*w, 0, column), typed);
            EXPECT_FALSE(w->SaveVoucher());
            EXPECT_EQ(boxes.texts().size(), 2);
            EXPECT_EQ(boxes.texts().last(), QStringLiteral("Valeur non numérique !"));
            EXPECT_EQ(filesHash(), before);
        }
    }
    auto w = open();
    MsgBoxScript boxes;
    // The space between thousands is dropped and the comma read as the decimal point, so this is
    // accepted without a message, unlike the text with two commas above.
    type(*w, 0, TFrmAvoir::colQte, QStringLiteral("1 234,5"));
    EXPECT_EQ(cell(*w, 0, TFrmAvoir::colQte), QStringLiteral("1234.5"));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// Each case makes one change to a voucher that could otherwise be saved. Comparing the whole list
// of messages shows that the save stops at that one refusal.
TEST_F(OldVoucherTest, EachRefusalShowsItsMessageAndWritesNothing) {
    const int year = WC().ExerciseYear;
    struct Case {
        const char* name;
        std::function<void(TFrmAvoir&)> change;
        QString message;
    };
    const std::vector<Case> cases = {
        // A price still in its cell's editor (not yet read back).
        {"price",
         [](TFrmAvoir& w) {
             // With the signals blocked, the window is not told of the new text and cannot
             // complain at once. The save itself has to read the cell and find the error.
             w.grdDetail->blockSignals(true);
             w.grdDetail->item(0, TFrmAvoir::colPrix)->setText(QStringLiteral("abc"));
             w.grdDetail->blockSignals(false);
         },
         QStringLiteral("Valeur non numérique !")},
        {"served date", [](TFrmAvoir& w) { type(w, 0, TFrmAvoir::colDate, QStringLiteral("32/01/2026")); },
         QStringLiteral("Date non Valide !")},
        {"date", [](TFrmAvoir& w) { w.edDFact->setText(QStringLiteral("xx")); },
         IncorrectDateMessage(QStringLiteral("xx"))},
        {"year", [year](TFrmAvoir& w) { w.edDFact->setText(QStringLiteral("01/01/%1").arg(year - 1)); },
         QStringLiteral("La date facture ne correspond pas à l'exercice en cours !")},
        {"customer", [](TFrmAvoir& w) { w.edClient->clear(); }, QStringLiteral("Le code client est manquant !")},
    };
    const QByteArray before = filesHash();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        c.change(*w);
        // Created after the change, so it records what the save says and not what typing the wrong
        // value may already have said.
        MsgBoxScript boxes;
        EXPECT_FALSE(w->SaveVoucher());
        EXPECT_EQ(boxes.texts(), QStringList{c.message});
        EXPECT_EQ(filesHash(), before);
    }
    // Only the supervisor writes.
    WC().IsSupervisor = false;
    auto w = open();
    MsgBoxScript boxes;
    EXPECT_FALSE(w->SaveVoucher());
    // Saving and starting a new voucher each refuse with a message of their own, hence the count
    // of 2. Opening stays possible without the supervisor's right.
    w->NewVoucher();
    EXPECT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(boxes.texts().first(), QStringLiteral("Alerte de sécurité : Ecriture non autorisée !"));
    EXPECT_EQ(filesHash(), before);
}

TEST_F(OldVoucherTest, ServedMarksRemovalAndRenumbering) {
    auto w = open();
    // Goes to 0007, the first voucher, although it lies just one place before the one shown.
    w->Navigate(-2);
    ASSERT_EQ(w->edNoFact->text(), QStringLiteral("0007"));
    w->AllServed();
    const QString today = FormatDate(SessionToday());
    EXPECT_EQ(cell(*w, 1, TFrmAvoir::colDate), FormatDate(QDate(WC().ExerciseYear, 2, 3))); // kept
    EXPECT_EQ(cell(*w, 0, TFrmAvoir::colDate), today);
    w->SetServed(0, false);
    EXPECT_EQ(cell(*w, 0, TFrmAvoir::colServi), QStringLiteral("Non servi"));
    EXPECT_TRUE(cell(*w, 0, TFrmAvoir::colDate).isEmpty());
    MsgBoxScript boxes({mrYes});
    w->DeleteRow(2);
    EXPECT_EQ(cell(*w, 2, TFrmAvoir::colDesig), QStringLiteral("ligne 4"));
    EXPECT_TRUE(cell(*w, 4, TFrmAvoir::colCode).isEmpty());
    EXPECT_EQ(cell(*w, 4, TFrmAvoir::colNo), QStringLiteral("5"));
    ASSERT_TRUE(w->SaveVoucher());
    const OldVoucher v = stored(QStringLiteral("0007"));
    ASSERT_EQ(v.lines.size(), 4u);
    EXPECT_EQ(v.lines[2].desig, QStringLiteral("ligne 4"));
    EXPECT_FALSE(v.lines[0].servi);
    EXPECT_TRUE(v.lines[3].servi);
    // Two rows of one code stay two lines.
    type(*w, 0, TFrmAvoir::colCode, QStringLiteral("14"));
    // Row 2 already holds code 14 from "ligne 4", so three of the four lines now share it. The
    // count of 4 after saving shows that lines are not merged or replaced by code.
    type(*w, 1, TFrmAvoir::colCode, QStringLiteral("14"));
    ASSERT_TRUE(w->SaveVoucher());
    EXPECT_EQ(stored(QStringLiteral("0007")).lines.size(), 4u);
}

TEST_F(OldVoucherTest, NewVouchersFindAndLeavingAsk) {
    auto w = open();
    MsgBoxScript boxes;
    w->NewVoucher();
    // The number follows the highest one stored, 0012, and keeps its four digits.
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("0013"));
    // A save is refused without a customer or with a date outside the exercise, so both are filled
    // in before the first save.
    w->edDFact->setText(FormatDate(SessionToday()));
    w->edClient->setText(QStringLiteral("C02"));
    type(*w, 0, TFrmAvoir::colCode, QStringLiteral("13"));
    ASSERT_TRUE(w->SaveVoucher());
    EXPECT_EQ(stored(QStringLiteral("0013")).lines.size(), 1u);
    // Searching "12" does not find "0012"; Cancel on leaving keeps the grid.
    ModalScript modals({[](QDialog* d) {
        d->findChild<QLineEdit*>()->setText(QStringLiteral("12"));
        return int(QDialog::Accepted);
    }});
    w->FindVoucher();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("12 : Ce No de Bon est introuvable ! "));
    // Typing makes the voucher differ from its stored state, which is what makes Navigate ask.
    // Cancel stays on 0013 with the typed code; No moves on to 0012 and drops it, so the file
    // still has one line.
    type(*w, 1, TFrmAvoir::colCode, QStringLiteral("12"));
    boxes.push(mrCancel);
    w->Navigate(-1);
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("0013"));
    EXPECT_EQ(cell(*w, 1, TFrmAvoir::colCode), QStringLiteral("12"));
    boxes.push(mrNo);
    w->Navigate(-1);
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("0012"));
    EXPECT_EQ(stored(QStringLiteral("0013")).lines.size(), 1u);
}

TEST_F(OldVoucherTest, AnOverLongVoucherIsShownAndKeptWhole) {
    OldVoucherFiles files(folder);
    ASSERT_TRUE(files.Load(nullptr));
    // The two lines are added through the files before the window opens, taking the voucher from 5
    // to 7 lines, two more than NBLIGNE.
    OldVoucher v = stored(QStringLiteral("0007"));
    v.lines.push_back({QStringLiteral("16"), QStringLiteral("ligne 6"), 1, 1, false, {}});
    v.lines.push_back({QStringLiteral("17"), QStringLiteral("ligne 7"), 1, 1, false, {}});
    ASSERT_TRUE(files.Save(v, nullptr));
    auto w = open();
    w->Navigate(-1);
    EXPECT_EQ(w->grdDetail->rowCount(), 7);
    MsgBoxScript boxes;
    type(*w, 0, TFrmAvoir::colDesig, QStringLiteral("changée"));
    ASSERT_TRUE(w->SaveVoucher());
    // A save limited to the configured 5 rows would silently lose the last two lines.
    EXPECT_EQ(stored(QStringLiteral("0007")).lines.size(), 7u);
}

TEST_F(OldVoucherTest, AFailedSaveLeavesTheFilesAsTheyWere) {
    const QByteArray before = filesHash();
    // A folder in the way of the lines' new file: the writing fails.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // The folder bears the name the save gives its temporary line file, process number included.
    // The "x" inside keeps it from being empty, so it cannot simply be removed or replaced by a
    // file.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("FDETA.DB.partiel-") + pid + QStringLiteral("/x")));
    auto w = open();
    type(*w, 0, TFrmAvoir::colDesig, QStringLiteral("changée"));
    MsgBoxScript boxes;
    EXPECT_FALSE(w->SaveVoucher());
    EXPECT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(filesHash(), before);
    // The header's temporary file must not stay behind when the writing of the lines fails.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("FENTA.db.partiel-") + pid));
    EXPECT_TRUE(w->LinesChanged); // the grid keeps what was typed
}

TEST_F(OldVoucherTest, ThePrintShowsTheVoucherChosenByItsNumber) {
    WC().CompanyStatut = QStringLiteral("SARL TEST");
    {
        // Saves 0007 once more under its own number, in a block that ends this object before the
        // report reads the folder. The report must still find one voucher on one page.
        OldVoucherFiles files(folder);
        files.Load(nullptr);
        OldVoucher v = stored(QStringLiteral("0007"));
        ASSERT_TRUE(files.Save(v, nullptr));
    }
    TfrmRptAvoir rpt;
    // Both folders and the number are set before the report is asked for anything. The customers'
    // folder is separate because their table may lie elsewhere; here it is the same.
    rpt.Folder = folder;
    rpt.CustomerFolder = folder;
    rpt.NoFact = QStringLiteral("0007");
    ASSERT_TRUE(rpt.DocumentExists());
    const report::ReportPages pages = rpt.Pages();
    ASSERT_EQ(pages.pages.size(), 1u);
    const QStringList texts = pages.pages[0].texts();
    for (const QString& t :
         {QStringLiteral("BON D'AVOIR"), QStringLiteral("N° : 0007"), QStringLiteral("SARL TEST"),
          QStringLiteral("Servi le ") + FormatDate(QDate(WC().ExerciseYear, 2, 3)), QStringLiteral("ligne 5")})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();
    // This article belongs to voucher 0012, so its absence shows that the lines are chosen by
    // voucher number.
    EXPECT_FALSE(texts.contains(QStringLiteral("Café")));
    // Searched in the joined texts because the name may be printed as part of a longer one, while
    // the texts above must match whole.
    EXPECT_TRUE(texts.join(QLatin1Char('|')).contains(QStringLiteral("ZOHRA")));
    // Numbers are compared as text: "7" does not stand for "0007".
    rpt.NoFact = QStringLiteral("7");
    EXPECT_FALSE(rpt.DocumentExists());
    // With PRINT on, the preview shows.
    auto w = open();
    ModalScript modals;
    w->PrintVoucher();
    EXPECT_EQ(modals.shown, QStringList{QStringLiteral("frmPreview")});
}

} // namespace
