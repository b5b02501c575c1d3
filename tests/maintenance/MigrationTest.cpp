// The migration of a year of the earlier edition: Paradox tables written here
// with pxlib, each step's rows and conversions, a missing column named before
// anything is written, a failure leaving the dossier as it was, and the
// window's folder rules; the catalogue workbook's tools on an .xls written here.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <functional>
#include <optional>
#include "core/UConnect.h"
#include "core/Settings.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "maintenance/UImportFromNardex.h"
#include "platform/IniFile.h"
#include "platform/ParadoxTable.h"
#include "support/DossierDb.h"
#include "support/SavedWorkingContext.h"
#include "support/Rows.h"
#include "support/SqlHelpers.h"
#include "support/TestEnv.h"
#include "OldTables.h"
#include "XlsFixture.h"
#include "ui/UMsgBox.h"

using namespace oldtables;

namespace {

// The dossier folder's customers, suppliers and articles the year names.
void writeOldDossier(const QString& dossier) {
    // Customer 12 is the only one written. The credit note 00124 in writeOldYear names C7, which
    // no row here carries, so its invoice is expected with ID_CLIENT -1.
    writeTable(dossier, "FCL.DB", {{"CODE", A, 6}, {"NOM", A, 40}}, {{"12", "ÉPICERIE BENALI"}});
    writeTable(dossier, "FOUR.DB", kFourCols, {{"4", "SARL ATLAS", "", "", "", "ALGER", "", "", "", ""}});
    // Article 303 has a VAT of 9 here while its invoice line in writeOldYear says 19. The article
    // is expected at 9.00, which shows that an article made by the migration takes its rate from
    // this table and not from the lines that sell it.
    writeTable(
        dossier, "FART.DB", kFartCols,
        {{"301", "Savon", 19.0, 0.0, 0.0}, {"302", "Lessive", 19.0, 0.0, 0.0}, {"303", "Éponge", 9.0, 0.0, 0.0}});
}

// The year of the earlier edition: two sales invoices (one a credit note), two
// purchase invoices written out of order, a pro-forma, a delivery note,
// opening stock and payments.
void writeOldYear(const QString& y, bool withProformaStamp = true) {
    // One date serves every document of the year. It has to fall within the years the migration
    // accepts, which start at 2000.
    const QDate d(2015, 3, 4);
    // The customers, suppliers and articles live one level above the year: for .../OLD/A2015 they
    // go into .../OLD. The path must be given without a trailing slash, or absolutePath() would
    // return the year's own folder.
    writeOldDossier(QFileInfo(y).absolutePath());
    // The amounts agree with the lines written just below, because a header that differs from its
    // lines is refused: 2 x 250.25 + 1 x 0 = 500.50 for 00123, and 4 x 250 + 1 x 0 = 1000 for
    // 00124. Change a price or a quantity and the header must follow.
    writeTable(y, "FENT.DB", kFentCols,
               {{"00123", d, "12", "1", "BNA", "55", false, 500.5, 95.1, 0.0, 6.0},
                {"00124", d, "C7", "x", "", "", true, 1000.0, 190.0, 10.0, 0.0}});
    writeTable(y, "FDET.DB", kFdetCols,
               {{"00123", "1", "301", "  Savon  ", 2.0, 250.25, 19.0},
                {"00124", "1", "302", "Lessive", 4.0, 250.0, 19.0},
                {"00124", "B", "XX", "Remise", 1.0, 0.0, 0.0},
                {"00123 ", "2", "303", "Éponge", 1.0, 0.0, 19.0}});
    // Number 9 comes before number 7, so the step has to sort them itself to give 7 the smaller
    // id. The totals again match the lines: 10 x 8 = 80 for 9, and 5 x 8 + 1 x 0 = 40 for 7.
    writeTable(y, "HFACT.DB",
               {{"NOFACT", A, 6},
                {"DFACT", D, 4},
                {"FOUR", A, 6},
                {"NOFACTFOUR", A, 10},
                {"DFACTFOUR", D, 4},
                {"MP", A, 2},
                {"BNQ", A, 20},
                {"CHQ", A, 20},
                {"REMISE", N, 8},
                {"AVOIR", L, 1},
                {"MTHT", N, 8},
                {"MTTVA", N, 8},
                {"MTREMISE", N, 8},
                {"MTTMB", N, 8}},
               {{"9", d, "4", "F-88", d, "0", "", "", 0.0, false, 80.0, 15.2, 0.0, 0.0},
                {"7", d, "4", "F-77", d, "0", "", "", 2.0, true, 40.0, 7.6, 0.0, 0.0}});
    writeTable(
        y, "HFDETAIL.DB",
        {{"NOFACT", A, 6}, {"CODE", A, 8}, {"QTE", N, 8}, {"P_UNIT", N, 8}, {"TVA", N, 8}, {"CTL", A, 1}},
        {{"7", "301", 5.0, 8.0, 19.0, ""}, {"7", "302", 1.0, 0.0, 19.0, "2"}, {"9", "301", 10.0, 8.0, 19.0, "1"}});
    // The two branches write the same pro-forma and differ only in the MTTMB column. Without it
    // every other table of the year is still complete, so a refusal can only come from that one
    // missing column.
    if (withProformaStamp)
        writeTable(y, "FENTP.DB",
                   {{"NOFACT", A, 6},
                    {"DFACT", D, 4},
                    {"CLIENT", A, 6},
                    {"MP", A, 2},
                    {"REMISE", N, 8},
                    {"MTHT", N, 8},
                    {"MTTVA", N, 8},
                    {"MTREMISE", N, 8},
                    {"MTTMB", N, 8}},
                   {{"3", d, "12", "2", 0.0, 100.0, 19.0, 0.0, 1.0}});
    else
        writeTable(y, "FENTP.DB",
                   {{"NOFACT", A, 6},
                    {"DFACT", D, 4},
                    {"CLIENT", A, 6},
                    {"MP", A, 2},
                    {"REMISE", N, 8},
                    {"MTHT", N, 8},
                    {"MTTVA", N, 8},
                    {"MTREMISE", N, 8}},
                   {{"3", d, "12", "2", 0.0, 100.0, 19.0, 0.0}});
    // One line of 1 x 100 at 19 %, which gives the 100.00 and 19.00 of the pro-forma's header.
    writeTable(y, "FDETP.DB",
               {{"NOFACT", A, 6},
                {"NO", A, 3},
                {"CODE", A, 8},
                {"DESIG", A, 40},
                {"QTE", N, 8},
                {"P_UNIT", N, 8},
                {"TVA", N, 8},
                {"CTL", A, 1}},
               {{"3", "1", "301", "Savon", 1.0, 100.0, 19.0, ""}});
    writeTable(y, "FENTBL.DB",
               {{"NOFACT", A, 6}, {"DFACT", D, 4}, {"CLIENT", A, 6}, {"MTHT", N, 8}, {"MTTVA", N, 8}, {"NB", A, 30}},
               {{"15", d, "12", 60.0, 11.4, "Livré au dépôt"}});
    // The single line gives the delivery note's header, 3 x 20 = 60 and 11.40 of VAT. There is no
    // line number column here either; the line is expected back as number 1.
    writeTable(y, "FDETBL.DB",
               {{"NOFACT", A, 6},
                {"CODE", A, 8},
                {"DESIG", A, 40},
                {"QTE", N, 8},
                {"P_UNIT", N, 8},
                {"TVA", N, 8},
                {"CTL", A, 1}},
               {{"15", "302", "Lessive", 3.0, 20.0, 19.0, "1"}});
    // A12 is not a number, so its 3.0 is dropped and only 301 gets an opening stock. The row is
    // skipped without stopping the migration.
    writeTable(y, "SI.DB", {{"CODE", A, 8}, {"SI", N, 8}}, {{"301", 12.5}, {"A12", 3.0}});
    // F12345 is the old form, a letter and five digits, and is expected back as F012345. The
    // second payment has no id, and it must stay without one instead of being padded with zeros.
    writeTable(
        y, "VCR.DB",
        {{"CD_CLIENT", A, 6}, {"LIBELLE", A, 30}, {"ID", A, 7}, {"VDATE", D, 4}, {"CHQ", L, 1}, {"MONTANT", N, 8}},
        {{"12", "Versement", "F12345", d, true, 300.0}, {"12", "A la main", "", d, false, 20.0}});
    // Supplier ids are one digit shorter than customer ones: H1234 becomes H01234. VHOUR is text
    // in the old table and has to come back as a time of day.
    writeTable(
        y, "VFR.DB",
        {{"CD_FOUR", A, 6}, {"LIBELLE", A, 30}, {"ID", A, 7}, {"VDATE", D, 4}, {"MONTANT", N, 8}, {"VHOUR", A, 8}},
        {{"4", "Règlement", "H1234", d, 55.0, "10:15:30"}});
}

// An article id read back as the old code the migration made it for
// (-1: none), from a row aliased X.
const QString kCode = QStringLiteral("COALESCE((SELECT TRIM(A.REF) FROM FART A WHERE A.ID_ART=X.ID_ART), '-1')");

// Gives each test an empty old year folder, a dossier database of its own, and a TDM opened on
// that database and registered as the current one. Tests write Paradox tables or a workbook into
// the temporary folder, run a migr function or the window, then read the result back with scalar,
// text and rows through the same connection.
class MigrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        WorkingContext& wc = WC();
        wc.IsSupervisor = true;
        wc.CurrentUserName = QStringLiteral("MANAGER");
        wc.SessionDayOffset = 0;
        wc.WorkstationDayOffset = 0;
        // The slash at the end is needed: the window test appends NARDEX.INI straight to this
        // value.
        wc.DossierSettingsDir = dir.filePath("settings") + QLatin1Char('/');
        QDir().mkpath(wc.DossierSettingsDir);
        // The year sits inside OLD because the migration finds the customers, suppliers and
        // articles in the year's parent folder. OLD is also the folder the tools are given as the
        // dossier.
        year = dir.filePath("OLD/A2015");
        ASSERT_TRUE(QDir().mkpath(year));
        dm = std::make_unique<TDM>(nullptr, false);
        dm->MenuLookup = [](const QString&) { return true; };
        dm->NARDEX.Open(db.path(), WC().DbUser, WC().DbPassword);
        // The import window is built without being handed a data module, while the tests read its
        // effects through dm. Registering dm as the current module is what makes both work on the
        // same database.
        SetDM(dm.get());
    }
    // The step hook is global, so one left in place would make the next test's migration fail too.
    // The current module is cleared before dm is destroyed, so that DM() never returns a dead
    // object, and only when it is still this fixture's own.
    void TearDown() override {
        migr::SetMigrationStepHook(nullptr);
        if (DM() == dm.get()) SetDM(nullptr);
        dm.reset();
    }
    qint64 scalar(const QString& sql) { return sqltest::scalar(dm->NARDEX, sql, sqltest::Read::Fresh); }
    QString text(const QString& sql) { return sqltest::text(dm->NARDEX, sql, sqltest::Read::Fresh); }
    // Joining '' to the count makes it text, so a test can chain the counts of several tables with
    // + and compare one string before and after a run.
    QString rows(const QString& table) { return text("SELECT COUNT(*) || '' FROM " + table); }

    QTemporaryDir dir;
    SavedWorkingContext savedWc;
    // Declared before dm, so it is destroyed after it: the connection is gone before the database
    // it is opened on.
    DossierDb db;
    std::unique_ptr<TDM> dm;
    QString year;
};

} // namespace

// Runs the whole migration once over writeOldYear's tables, then reads back each kind of document.
// The old values were picked so that each expected string shows a conversion: padding, sign, a
// code that is not a number, an order or a missing value.
TEST_F(MigrationTest, EachStepCarriesItsRowsWithTheirConversions) {
    writeOldYear(year);
    // The counter holds the last number used, so the two sales invoices are expected under 57 and
    // 58. Starting away from zero shows that the new number comes from the dossier's counter and
    // not from the old 00123.
    sqltest::exec(dm->NARDEX, "ALTER SEQUENCE GEN_ID_FENT RESTART WITH 56");
    QStringList log;
    migr::MigrateYear(*dm, year, [&log](const QString& t) { log << t; });
    // The callback receives eight messages for a complete year, the same number the window's list
    // is expected to show.
    EXPECT_EQ(log.size(), 8);

    // Sales: the new number is the id; the old one is kept in NOFACT1. The
    // customer and the articles are the dossier's, made for the old codes.
    EXPECT_EQ(text("SELECT TRIM(NOFACT) || '/' || TRIM(NOFACT1) || '/' || C.NOM || '/' || MP || '/' || AVOIR "
                   "FROM FENT F JOIN FCL C ON C.ID_CLIENT=F.ID_CLIENT WHERE ID_FACT=57"),
              "000057/00123/ÉPICERIE BENALI/1/1");
    // The inner SELECT does the sorting because LIST takes the rows in the order they reach it.
    // Its alias must be X, the name kCode refers to.
    EXPECT_EQ(text("SELECT LIST(NUM || ':' || " + kCode +
                   " || ':' || TRIM(DESIG) || ':' || QTE, '|') FROM "
                   "(SELECT * FROM FDET WHERE ID_FACT=57 ORDER BY NUM) X"),
              "1:301:Savon:2.0000|2:303:Éponge:1.0000");
    // The articles did not exist in the dossier before: these three rows were made from the old
    // FART.DB, with the old code kept in REF.
    EXPECT_EQ(text("SELECT LIST(TRIM(REF) || ':' || TRIM(DESIG) || ':' || TVA, '|') FROM (SELECT * FROM FART "
                   "WHERE REF IN ('301', '302', '303') ORDER BY REF)"),
              "301:Savon:19.00|302:Lessive:19.00|303:Éponge:9.00");
    // A credit note: amounts and quantities negated, codes that are not numbers -1, a line number that is not one 10.
    EXPECT_EQ(text("SELECT AVOIR || '/' || MTHT || '/' || MTREMISE || '/' || ID_CLIENT || '/' || MP FROM FENT "
                   "WHERE ID_FACT=58"),
              "-1/-1000.00/-10.00/-1/-1");
    // On a credit note's lines only the quantity changes sign: 4 becomes -4 while the line's AVOIR
    // stays 1. The -1 is carried by the header alone. Article XX has no article in the dossier, so
    // kCode gives '-1' for it.
    EXPECT_EQ(text("SELECT LIST(NUM || ':' || " + kCode +
                   " || ':' || QTE || ':' || AVOIR, '|') FROM "
                   "(SELECT * FROM FDET WHERE ID_FACT=58 ORDER BY NUM) X"),
              "1:302:-4.0000:1|10:-1:-1.0000:1");
    // Purchases by number: 7 (a credit note) first, its lines numbered in order, an empty CTL read as "1".
    EXPECT_EQ(text("SELECT LIST(TRIM(NOFACT) || ':' || AVOIR || ':' || MTHT || ':' || TRIM(NOFACTFOUR), '|') FROM "
                   "(SELECT * FROM FENT_H ORDER BY ID_FACT)"),
              "00007:-1:-40.00:F-77|00009:1:80.00:F-88");
    // The lines follow their document by its new five-digit number: old number 7 is looked up as
    // 00007. Being a credit note, its 5 and 1 come back as -5 and -1.
    EXPECT_EQ(text("SELECT LIST(NUM || ':' || " + kCode +
                   " || ':' || CAST(QTE AS NUMERIC(15,2)) || ':' || TRIM(CTL), "
                   "'|') FROM (SELECT L.* FROM FDET_H L JOIN FENT_H H ON H.ID_FACT=L.ID_FACT WHERE H.NOFACT='00007' "
                   "ORDER BY NUM) X"),
              "1:301:-5.00:1|2:302:-1.00:2");
    // Pro-formas, delivery notes and purchases keep their old number, padded to five digits (3
    // gives 00003, 15 gives 00015). Sales invoices are the ones that take a new number, of six
    // digits.
    EXPECT_EQ(text("SELECT TRIM(NOFACT) || '/' || AVOIR || '/' || MTTMB FROM FENT_P"), "00003/1/1.00");
    EXPECT_EQ(text("SELECT TRIM(NOFACT) || '/' || TRIM(NB) FROM FENT_L"), "00015/Livré au dépôt");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FDET_L L JOIN FART A ON A.ID_ART=L.ID_ART WHERE NUM=1 AND A.REF='302'"), 1);
    // Opening stock: A12 is not a code. The stock goes to the counter's depot.
    EXPECT_EQ(text("SELECT LIST(" + kCode +
                   " || ':' || QTE || ':' || (ID_DEPOT - (SELECT ID_DEPOT FROM "
                   "V_COUNTER_DEPOT))) FROM T_STK_INIT X"),
              "301:12.5000:0");
    // Payments: ids widened by one 0, a hand-made payment keeps its empty id.
    EXPECT_EQ(text("SELECT LIST(TRIM(COALESCE(ID, '')) || ':' || CHQ || ':' || MONTANT, '|') FROM "
                   "(SELECT * FROM FVCR ORDER BY ID_VCR)"),
              "F012345:1:300.00|:0:20.00");
    EXPECT_EQ(text("SELECT TRIM(ID) || '/' || TIME_VFR || '/' || TRIM(S.NOM) FROM FVFR P JOIN FFR S ON "
                   "S.ID_FOUR=P.ID_FOUR"),
              "H01234/10:15:30.0000/SARL ATLAS");
}

// Two refusals in a row, one for a missing column and one for a missing table. The row counts are
// taken once before both and compared after both, so either attempt writing a sale, a purchase or
// a customer payment would show.
TEST_F(MigrationTest, AMissingTableOrColumnIsNamedBeforeAnythingIsWritten) {
    writeOldYear(year, false);
    const QString before = rows("FENT") + rows("FENT_H") + rows("FVCR");
    try {
        migr::MigrateYear(*dm, year);
        // FAIL() returns from the test, so the rest is reached only after the exception was
        // thrown. Without it a migration that went through would pass unnoticed.
        FAIL() << "migrated";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "La colonne MTTMB manque dans la table FENTP.DB de l'ancienne version.");
    }
    // Writes the complete year again. The FENTP.DB left by the first half still lacks its column,
    // and that refusal could hide the one for the missing table.
    writeOldYear(year);
    QFile::remove(QDir(year).filePath("VFR.DB"));
    try {
        migr::MigrateYear(*dm, year);
        FAIL() << "migrated";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("La table VFR.DB de l'ancienne version est introuvable"));
    }
    EXPECT_EQ(rows("FENT") + rows("FENT_H") + rows("FVCR"), before);
}

// Stops the migration after most steps have run, so invoices, purchases and stock are already
// under way. The counts must be unchanged afterwards, which holds only if all the steps are undone
// together.
TEST_F(MigrationTest, AFailureInALateStepLeavesTheDossierAsItWas) {
    writeOldYear(year);
    const QString before = rows("FENT") + rows("FDET") + rows("FENT_H") + rows("T_STK_INIT") + rows("FVCR");
    // The hook is called with the number of the step, and throwing from it stands for a database
    // failure at that point. TearDown removes it.
    migr::SetMigrationStepHook([](int step) {
        if (step == 7) throw fb::Error(QStringLiteral("panne simulée"));
    });
    EXPECT_THROW(migr::MigrateYear(*dm, year), fb::Error);
    EXPECT_EQ(rows("FENT") + rows("FDET") + rows("FENT_H") + rows("T_STK_INIT") + rows("FVCR"), before);
}

// Drives the window through three clicks of "OK": a year name with a path in it, a valid one, then
// the same year again. Each click shows one box, read back by its position in boxes.
TEST_F(MigrationTest, WindowKeepsItsFolderAndAsksBeforeASecondRun) {
    writeOldYear(year);
    TfrmImportFromNardex frm;
    EXPECT_EQ(frm.windowTitle(), "Importation depuis Nardex ancien");
    // What it does not carry, it says.
    const QLabel* notCarried = frm.findChild<QLabel*>("lNotCarried");
    ASSERT_NE(notCarried, nullptr);
    EXPECT_EQ(notCarried->text(), "Les tickets de caisse et les prêts de l'ancienne version ne sont pas importés.");
    frm.lPath->setText(dir.filePath("OLD"));
    // The answers are used in the order of the boxes: OK to the refused year name, OK to the end
    // message, No to the question about a year already migrated.
    MsgBoxScript boxes({mrOk, mrOk, mrNo});
    // A year is a plain folder name under the chosen folder. With "../" it would lead out of it,
    // so it must be refused by its form, before any table is looked for.
    frm.edExer->setText("../A2015");
    frm.btnGo->click();
    EXPECT_TRUE(boxes.texts().value(0).startsWith("Le nom de l'exercice")) << boxes.texts().join('|').toStdString();
    frm.edExer->setText("A2015");
    frm.btnGo->click();
    EXPECT_EQ(boxes.texts().value(1), "Transfert Terminé !");
    EXPECT_EQ(frm.lPath->text(), dir.filePath("OLD")); // the folder chosen stays
    EXPECT_EQ(frm.ListBox1->count(), 8);
    const qint64 invoices = scalar("SELECT COUNT(*) FROM FENT");
    // The same year again: asked first; No writes nothing.
    frm.btnGo->click();
    EXPECT_TRUE(boxes.texts().value(2).contains("ont déjà été importées")) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT"), invoices);
    // The mark is the year's database's own: the settings file says nothing.
    EXPECT_EQ(migr::YearMigratedOn(*dm, year), QDate::currentDate());
    EXPECT_TRUE(IniFile(WC().DossierSettingsDir + "NARDEX.INI").ReadString("IMPORT_NARDEX", year).isEmpty());
    // Another year's database (a new one) is not asked about it.
    DossierDb fresh;
    TDM other(nullptr, false);
    other.NARDEX.Open(fresh.path(), WC().DbUser, WC().DbPassword);
    // An invalid date is how YearMigratedOn says that no migration is recorded. The path is the
    // same one as above; only the database differs.
    EXPECT_FALSE(migr::YearMigratedOn(other, year).isValid());
}

// Both tools rewrite payment ids in place, so what matters most is the ids they leave alone. Each
// row gives an id before, after the widening and after the repair.
TEST_F(MigrationTest, PaymentIdToolsTouchOnlyWhatTheyShould) {
    fb::Connection& c = dm->NARDEX;
    const struct {
        int id;
        const char* before;
        const char* afterRepair; // "VCR": a letter and six digits
        const char* afterWiden; // Button5: short forms only
    } vcr[] = {
        {1, "F12345", "F012345", "F012345"},
        {2, "F012345", "F012345", "F012345"},
        {3, "F000057", "F000057", "F000057"}, // a number the program generated
        {4, "", "", ""},
        {5, "AF00012", "AF00012", "AF00012"}, // a credit note's row: not in the short form
    };
    // ID_VCR is set by hand so that each row can be read back by the same number after every run.
    // The customer and the amount play no part.
    for (const auto& r : vcr)
        sqltest::exec(c,
                      QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, MONTANT) VALUES (%1, 1, '%2', 1)")
                          .arg(r.id)
                          .arg(QLatin1String(r.before)));
    // For suppliers the short form is a letter and four digits. H1234 is widened to H01234, while
    // H00012 already has five digits and stays: adding a 0 to every id would break it.
    sqltest::exec(c, "INSERT INTO FVFR (ID_VFR, ID_FOUR, ID, MONTANT) VALUES (1, 1, 'H1234', 1)");
    sqltest::exec(c, "INSERT INTO FVFR (ID_VFR, ID_FOUR, ID, MONTANT) VALUES (2, 1, 'H00012', 1)");
    migr::ToolWidenPaymentIds(*dm);
    migr::ToolWidenPaymentIds(*dm); // a second run changes nothing more
    for (const auto& r : vcr)
        EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(TRIM(ID), '') FROM FVCR WHERE ID_VCR=%1").arg(r.id)),
                  QLatin1String(r.afterWiden))
            << r.before;
    EXPECT_EQ(text("SELECT LIST(TRIM(ID)) FROM (SELECT ID FROM FVFR ORDER BY ID_VFR)"), "H01234,H00012");
    // The repair pads the digits after the letter to six.
    sqltest::exec(c, "UPDATE FVCR SET ID='F12345' WHERE ID_VCR=1");
    // Row 1 was put back to F12345 just before, since the widening had already made it F012345 and
    // the repair would have had nothing to pad. The other rows come out of the repair as they went
    // in.
    migr::ToolRepairPaymentIds(*dm);
    for (const auto& r : vcr)
        EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(TRIM(ID), '') FROM FVCR WHERE ID_VCR=%1").arg(r.id)),
                  QLatin1String(r.afterRepair))
            << r.before;
}

// What a tool refused, "" when it ran.
template <typename F>
std::string refusal(F run) {
    // Lets a test compare a refusal as plain text. A tool that runs when it should refuse gives an
    // empty string, which differs from the expected sentence and so fails the check. Exceptions of
    // other types are not caught here.
    try {
        run();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// Two tools fill T_STK_INIT: "S.I" from the year's SI.DB and "Sld Art" from the old FART.DB. The
// first replaces the table, the second only adds the articles it does not find there, so running
// them in this order keeps the year's own figures.
TEST_F(MigrationTest, OpeningStockToolsReadTheYearChosenAndWriteEachArticleOnce) {
    const QString dossier = dir.filePath("OLD");
    fb::Connection& c = dm->NARDEX;
    const qint64 depot = rows::Depot(c, "MAGASIN");
    writeTable(year, "SI.DB", kSiCols, {{"301", 12.5}, {"A12", 3.0}});
    writeTable(dossier, "FART.DB", kFartCols,
               {{"301", "Savon", 19.0, 133.0, 10.0}, {"302", "Lessive", 9.0, 46.0, 20.0}});
    // A row for an article outside the old tables, used as a witness. It must survive the two
    // refusals and be gone after "S.I" succeeds, because that tool replaces the whole opening
    // stock.
    sqltest::exec(c, "INSERT INTO T_STK_INIT (ID_ART, QTE) VALUES (999, 1)");
    const QString stock =
        "SELECT LIST(ID_ART || ':' || QTE || ':' || ID_DEPOT, '|') FROM (SELECT * FROM T_STK_INIT "
        "ORDER BY ID_ART)";
    // Before the articles are in the dossier, the tools say which step gives them.
    EXPECT_EQ(refusal([&] { migr::ToolOpeningStock(*dm, year); }),
              "L'article (code 301 de l'ancienne version) n'est pas encore dans le dossier : lancez d'abord la "
              "migration (OK) ou « Apply ».");
    // This tool reads FART.DB and can name the article as well as its code. The one before reads
    // only the year's SI.DB, so its message has the code alone.
    EXPECT_EQ(refusal([&] { migr::ToolArticleStock(*dm, dossier); }),
              "L'article « Savon » (code 301 de l'ancienne version) n'est pas encore dans le dossier : lancez "
              "d'abord la migration (OK) ou « Apply ».");
    EXPECT_EQ(text(stock), "999:1.0000:-1");
    // The articles as the shop typed them, the old codes as their references.
    rows::Article(c, 7001, "Savon", {{"REF", "301"}});
    // Old article 302 "Lessive" must be found here although the barcode has a leading zero and the
    // name is in capitals. The "Sld Art" run below relies on it to book 46 on 7002.
    rows::Article(c, 7002, "LESSIVE", {{"CODE_B", "0302"}});
    // "S.I" from the window reads the year typed (there is no A2010 folder).
    TfrmImportFromNardex frm;
    frm.lPath->setText(dossier);
    frm.edExer->setText("A2015");
    // The second pass shows that the tool replaces and does not add: the stock stays 12.5 and does
    // not become 25. Each pass answers Yes to the question asked first, then OK to the end
    // message.
    for (int run = 0; run < 2; ++run) {
        MsgBoxScript boxes({mrYes, mrOk});
        frm.button(1)->click();
        EXPECT_EQ(boxes.texts().value(1), "Terminé !") << boxes.texts().join('|').toStdString();
        EXPECT_EQ(text(stock), QStringLiteral("7001:12.5000:%1").arg(depot));
    }
    // "Sld Art" writes only the articles without an opening stock: 301 keeps the year's.
    int kept = 0;
    // The result counts the articles written and kept counts those left alone. Here 302 is written
    // with 46 and 301 keeps its 12.5 although FART.DB gives 133. On the next run both have a
    // stock, so 0 are written and 2 kept.
    EXPECT_EQ(migr::ToolArticleStock(*dm, dossier, &kept), 1);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(text(stock), QStringLiteral("7001:12.5000:%1|7002:46.0000:%1").arg(depot));
    EXPECT_EQ(migr::ToolArticleStock(*dm, dossier, &kept), 0);
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(text(stock), QStringLiteral("7001:12.5000:%1|7002:46.0000:%1").arg(depot));
    // The article's own stock follows the opening stock that was kept, 12.5, and not the 133 of
    // the old catalogue.
    EXPECT_EQ(text("SELECT QT_ST FROM FART WHERE ID_ART=7001"), "12.5");
}

// With two depots and no default there is no right place for the stock, so all three ways of
// bringing it in must refuse with the same sentence. Once a default is chosen the same year goes
// through.
TEST_F(MigrationTest, StockWaitsForTheDefaultDepotWhenSeveralDepotsExist) {
    writeOldYear(year);
    const QString dossier = dir.filePath("OLD");
    fb::Connection& c = dm->NARDEX;
    rows::Depot(c, "MAGASIN");
    const int reserve = rows::Depot(c, "RESERVE");
    rows::Article(c, 7001, "Savon", {{"REF", "301"}});
    const QString before = rows("FENT") + rows("FDET") + rows("FENT_H") + rows("T_STK_INIT") + rows("FCL");
    // Neither the only depot nor the default one: no road guesses where the stock goes.
    const std::string refused =
        "Plusieurs dépôts existent et aucun n'est le dépôt par défaut : le stock de l'ancienne version ne sait pas "
        "dans quel dépôt entrer.\rChoisissez le dépôt par défaut (« Dépôt » de l'onglet « Facturation » des "
        "Paramètres), puis recommencez.";
    // The label is there only to name the failing road in a test report. The lambdas hold
    // references to dm, year and dossier and run within this test.
    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"OK", [&] { migr::MigrateYear(*dm, year); }},
        {"S.I", [&] { migr::ToolOpeningStock(*dm, year); }},
        {"Sld Art", [&] { migr::ToolArticleStock(*dm, dossier); }},
    };
    for (const auto& [road, run] : roads) EXPECT_EQ(refusal(run), refused) << road;
    EXPECT_EQ(rows("FENT") + rows("FDET") + rows("FENT_H") + rows("T_STK_INIT") + rows("FCL"), before);
    // The default depot chosen, the lines and the opening stock go there.
    DossierSettings().SeedParams(c);
    // An UPDATE changes only rows that exist, which is why the parameters are seeded first. The
    // second depot is made the default, so stock going simply to the first one would be noticed.
    sqltest::exec(c, QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF=%1").arg(reserve));
    migr::MigrateYear(*dm, year);
    // Sales lines, purchase lines and opening stock are put together. A single id in the list
    // means that none of them went to MAGASIN or was left without a depot.
    EXPECT_EQ(text("SELECT LIST(DISTINCT ID_DEPOT) FROM (SELECT ID_DEPOT FROM FDET UNION ALL SELECT ID_DEPOT FROM "
                   "FDET_H UNION ALL SELECT ID_DEPOT FROM T_STK_INIT)"),
              QString::number(reserve));
}

// Follows the old codes to the ids they have in the dossier, first for customers and then for
// suppliers. None of the new ids equals its old code, so a balance booked straight on the old code
// would land on no one or on the wrong party.
TEST_F(MigrationTest, BalanceToolsBookToTheIdTheOldCodeWasGiven) {
    const QString dossier = dir.filePath("OLD");
    fb::Connection& c = dm->NARDEX;
    writeTable(dossier, "FCL.DB", {{"CODE", A, 6}, {"NOM", A, 40}},
               {{"1", "Épicerie Benali"}, {"2", "BOULANGERIE ZIANI"}, {"3", "Sans solde"}});
    writeTable(year, "SC.DB", kBalanceCols, {{"1", 1500.75}, {"2", 80.0}});
    sqltest::exec(c, "INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (501, 'Épicerie Benali', 0)");
    // The name differs from the old "BOULANGERIE ZIANI" only by its letter case, and that is
    // enough for the balance tool not to recognise him. He needs a row in T_MIGR_CODE, while 501
    // is found by his identical name.
    sqltest::exec(c, "INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (502, 'Boulangerie Ziani', 0)");
    // This customer has no row in SC.DB but holds 7 in the dossier. He must end at 0.00: the tool
    // sets the balance of every old customer, also of one the old year has no balance for.
    sqltest::exec(c, "INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (503, 'Sans solde', 7)");
    const QString balances =
        "SELECT LIST(ID_CLIENT || ':' || OLDSOLDE) FROM (SELECT * FROM FCL WHERE ID_CLIENT > "
        "500 ORDER BY ID_CLIENT)";
    // A customer with a balance the dossier does not hold: named, nothing written.
    EXPECT_EQ(refusal([&] { migr::ToolCustomerBalances(*dm, dossier, year); }),
              "Le client « BOULANGERIE ZIANI » (code 2 de l'ancienne version) n'est pas encore dans le dossier : "
              "lancez d'abord la migration (OK).");
    EXPECT_EQ(text(balances), "501:0.00,502:0.00,503:7.00");
    // The code an earlier run gave him books his balance.
    sqltest::exec(c, "INSERT INTO T_MIGR_CODE (KIND, OLD_CODE, NEW_ID) VALUES ('C', 2, 502)");
    // Three customers are updated, the one brought down to zero included, although SC.DB has only
    // two rows.
    EXPECT_EQ(migr::ToolCustomerBalances(*dm, dossier, year), 3);
    EXPECT_EQ(text(balances), "501:1500.75,502:80.00,503:0.00");
    EXPECT_EQ(migr::OldClientBalance(year, "1"), Money::fromString("1500.75"));
    EXPECT_EQ(migr::OldClientBalance(year, "9"), Money());

    // Suppliers from an empty FOUR table: the generator restarts at 15, or at the greatest id FFR holds.
    writeTable(dossier, "FOUR.DB", kFourCols, {});
    // FFR is emptied so that no existing id decides where the generator goes, which leaves the
    // starting value of 15. GEN_ID with a step of 0 reads the generator without moving it.
    sqltest::exec(c, "DELETE FROM FFR");
    EXPECT_EQ(migr::ToolSuppliers(*dm, dossier), 0);
    EXPECT_EQ(scalar("SELECT GEN_ID(GEN_ID_FOUR, 0) FROM RDB$DATABASE"), 15);
    sqltest::exec(c, "INSERT INTO FFR (ID_FOUR, NOM) VALUES (40, 'Existant')");
    writeTable(dossier, "FOUR.DB", kFourCols,
               {{"2", "Sarl Atlas", "M. Kaci", "Zone 2", "Rouiba", "ALGER", "021", "", "MF1", "RC1"},
                {"3", "Ets Amrani", "", "", "Azazga", "TIZI OUZOU", "", "", "", ""}});
    writeTable(year, "SF.DB", kBalanceCols, {{"2", 99.5}, {"3", 12.0}});
    writeTable(dossier, "FF.DB", {{"CODE", A, 6}}, {{"2"}, {"3"}});
    // "Sld Four" before "Fournisseurs": said, nothing written.
    EXPECT_EQ(refusal([&] { migr::ToolSupplierBalances(*dm, dossier, year); }),
              "Le fournisseur « Sarl Atlas » (code 2 de l'ancienne version) n'est pas encore dans le dossier : "
              "lancez d'abord la migration (OK) ou « Fournisseurs ».");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FFR"), 1);
    // Made once: a second run finds them.
    for (const int made : {2, 0}) {
        // The ids follow the generator left at 15, so old codes 2 and 3 become 16 and 17. ID_WIL
        // is found from the town's name: ALGER gives 16 and TIZI OUZOU 15. The second run finds
        // both suppliers and makes none.
        EXPECT_EQ(migr::ToolSuppliers(*dm, dossier), made);
        EXPECT_EQ(text("SELECT LIST(ID_FOUR || ':' || TRIM(NOM) || ':' || ID_WIL) FROM (SELECT * FROM FFR WHERE "
                       "ID_FOUR IN (16, 17) ORDER BY ID_FOUR)"),
                  "16:Sarl Atlas:16,17:Ets Amrani:15");
    }
    EXPECT_EQ(scalar("SELECT GEN_ID(GEN_ID_FOUR, 0) FROM RDB$DATABASE"), 40);
    // Balances on the ids the codes were given (old code 2 is supplier 16, not 2).
    EXPECT_EQ(migr::ToolSupplierBalances(*dm, dossier, year), 2);
    EXPECT_EQ(text("SELECT LIST(ID_FOUR || ':' || OLDSOLDE) FROM (SELECT * FROM FFR WHERE ID_FOUR IN (16, 17) "
                   "ORDER BY ID_FOUR)"),
              "16:99.50,17:12.00");
    // A code that is not a number stops the tool with nothing written.
    writeTable(dossier, "FF.DB", {{"CODE", A, 6}}, {{"3"}, {"X9"}});
    // The 5 is a witness. Code 3, which is supplier 17, comes before the bad X9 in FF.DB, so a
    // tool that wrote as it read would already have put 12.00 here.
    sqltest::exec(c, "UPDATE FFR SET OLDSOLDE=5 WHERE ID_FOUR=17");
    EXPECT_THROW(migr::ToolSupplierBalances(*dm, dossier, year), std::runtime_error);
    EXPECT_EQ(text("SELECT OLDSOLDE FROM FFR WHERE ID_FOUR=17"), "5");
}

// This tool works on the old tables alone and never touches the dossier, hence no data module in
// its arguments. It fills the article table's ID_FAM from the family codes.
TEST_F(MigrationTest, FamilyIdsGoIntoACopyThatReplacesTheOldTable) {
    const QString dossier = dir.filePath("OLD");
    writeTable(dossier, "FAM.DB", {{"CODE", A, 6}, {"ID_FAM", N, 8}}, {{"BOI", 4.0}, {"LAI", 7.0}});
    // Two rows have an empty ID_FAM and a known family. The middle one has an unknown family and
    // an id already set, to check that a failed lookup does not erase it.
    writeTable(dossier, "FART.DB", {{"CODE", A, 8}, {"FAMILLE", A, 6}, {"ID_FAM", N, 8}},
               {{"301", "BOI", QVariant()}, {"302", "XXX", 1.0}, {"303", "LAI", QVariant()}});
    QString kept;
    // The result counts the rows given an id, 301 and 303. kept receives the path of the previous
    // table, which must still be readable with its empty ids; rows[n][2] below is the ID_FAM
    // column.
    EXPECT_EQ(migr::ToolFamilyIds(dossier, &kept), 2);
    ParadoxTable now, old;
    ASSERT_TRUE(ReadParadoxTable(QDir(dossier).filePath("FART.DB"), now, nullptr));
    ASSERT_TRUE(ReadParadoxTable(kept, old, nullptr));
    EXPECT_EQ(now.rows[0][2].toDouble(), 4.0);
    EXPECT_EQ(now.rows[1][2].toDouble(), 1.0); // its family is unknown: left as it was
    EXPECT_EQ(now.rows[2][2].toDouble(), 7.0);
    EXPECT_TRUE(old.rows[0][2].isNull());
}

// Covers the packaging balances and the customer and supplier notes together. They are replaced as
// a whole, so the tool can be run again without doubling anything, and it needs both parties to be
// in the dossier first.
TEST_F(MigrationTest, PackagingToolReplacesBalancesAndNotesOnTheIdsTheCodesWereGiven) {
    const QDate d(2015, 6, 1);
    const QString dossier = dir.filePath("OLD");
    writeTable(dossier, "FCL.DB", {{"CODE", A, 6}, {"NOM", A, 40}}, {{"12", "ÉPICERIE BENALI"}});
    writeTable(dossier, "FOUR.DB", kFourCols, {{"4", "SARL ATLAS", "", "", "", "", "", "", "", ""}});
    writeTable(year, "SLD_EMB.DB", kSldEmbCols, {{"C", 12.0, 1.0, 30.0}, {"F", 4.0, 1.0, -5.0}});
    writeTable(year, "CL_ENT.DB", kClEntCols, {{"1", d, "09:30:00", "12"}});
    // Note 1 has two lines with different packaging codes. Code 2 appears in no balance, so its
    // type can only come from this line.
    writeTable(year, "CL_DET.DB", kEmbDetCols, {{"1", "1", 6.0}, {"1", "2", 2.0}});
    writeTable(year, "FR_ENT.DB", kFrEntCols, {{"8", d, "", "4"}});
    writeTable(year, "FR_DET.DB", kEmbDetCols, {{"8", "1", 10.0}});
    // Neither party is in the dossier yet: said, nothing written.
    sqltest::exec(dm->NARDEX, "INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('C', 1, 1, 3)");
    EXPECT_EQ(refusal([&] { migr::ToolPackaging(*dm, dossier, year); }),
              "Le client « ÉPICERIE BENALI » (code 12 de l'ancienne version) n'est pas encore dans le dossier : "
              "lancez d'abord la migration (OK).");
    // The row entered by hand is still there after the refusal. After the runs below it must be
    // gone, replaced by the old year's balances.
    EXPECT_EQ(text("SELECT LIST(TYPE_TIERS || ID_TIERS || ':' || QTE) FROM SLD_EMB"), "C1:3");
    sqltest::exec(dm->NARDEX, "INSERT INTO FCL (ID_CLIENT, NOM) VALUES (601, 'ÉPICERIE BENALI')");
    sqltest::exec(dm->NARDEX, "INSERT INTO FFR (ID_FOUR, NOM) VALUES (602, 'SARL ATLAS')");
    // Both passes expect exactly the same rows. A second run that added its notes or its types
    // again would show in the lists and in the counts.
    for (int run = 0; run < 2; ++run) {
        migr::ToolPackaging(*dm, dossier, year);
        EXPECT_EQ(text("SELECT LIST(TYPE_TIERS || ID_TIERS || ':' || QTE) FROM SLD_EMB"), "C601:30,F602:-5");
        // The old packaging codes 1 and 2 name no type of the dossier: each
        // gets one, made once.
        EXPECT_EQ(text("SELECT LIST(E.ID_CLIENT || ':' || E.NOFACT || ':' || TRIM(T.LIBELLE) || ':' || "
                       "CAST(D.QTE AS INTEGER)) FROM FENT_EMB_CL E JOIN FDET_EMB_CL D ON D.ID_FACT=E.ID_FACT "
                       "JOIN FEMB T ON T.ID_EMB=D.ID_EMB"),
                  "601:00001:EMBALLAGE 1:6,601:00001:EMBALLAGE 2:2");
        // Two types in all, one for each old code. The second pass must find those the first one
        // made.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM FEMB"), 2);
        EXPECT_EQ(text("SELECT LIST(ID_FOUR || ':' || NOFACT) FROM FENT_EMB_FR"), "602:00008");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM FDET_EMB_FR"), 1);
    }
}

TEST_F(MigrationTest, WorkbookPricesAreReadAsTypedPricesThenDividedByTen) {
    // Each price is the cell's value divided by ten, with no rounding: "1 250,00" is 1250.00 and
    // gives 125, and "95,5" gives 9.55. "95.55" would give 9.555, so it is refused. So are a
    // negative price, text around the number and a cell that uses both a point and a comma.
    const struct {
        const char* cell;
        const char* price; // nullptr: refused
    } cases[] = {
        {"1 250,00", "125"}, // a comma read as the decimal mark, blanks between thousands
        {"1250.5", "125.05"}, // a number cell's decimal text
        {"95,5", "9.55"},      {"", "0"}, // an empty cell
        {"abc", nullptr},      {"12 DA", nullptr},
        {"gratuit", nullptr},  {"1e400", nullptr},
        {"-50", nullptr},      {"12345678901234567890", nullptr},
        {"1.234,50", nullptr}, {"1,234.50", nullptr},
        {"95.55", nullptr}, // its tenth would need three decimals
    };
    for (const auto& c : cases) {
        QString why;
        const std::optional<Money> v = migr::WorkbookPrice(QString::fromUtf8(c.cell), &why);
        if (c.price) {
            ASSERT_TRUE(v.has_value()) << c.cell << ": " << why.toStdString();
            EXPECT_EQ(v->toString(), c.price) << c.cell;
        } else {
            // The text after << is built only when the check fails, that is when v does hold a
            // value, so reading it here is allowed.
            EXPECT_FALSE(v.has_value()) << c.cell << " read as " << v->toString().toStdString();
            EXPECT_FALSE(why.isEmpty()) << c.cell;
        }
    }
}

// Runs the families' tool and then the articles' tool on the same workbook, in that order because
// an article gets its family by looking its name up in FFAM.
TEST_F(MigrationTest, WorkbookToolsAddFamiliesThenArticlesFoundByName) {
    const QString xls = dir.filePath("ARTICLE.xls");
    auto t = [](const char* s) { return QVariant(QString::fromUtf8(s)); };
    const QVariantList header{t("CODE"), t("DESIG"),   t("DESIG1"), t("FAMILLE"), t("UM"),
                              t("P_HA"), t("P_VENTE"), t("PV1"),    t("PV2")};
    // The first row has blanks around its texts and a price typed as text, the second has number
    // cells and a code with a letter, and the last has neither code nor prices. The row with no
    // designation must bring neither an article nor its family "Ignorée".
    ASSERT_TRUE(xlsfixture::writeXls(
        xls, "Catalogue",
        {header,
         {t("6130001"), t(" Savon "), t("vert "), t(" Hygiène"), t("U"), t("1 250,00"), 1500.0, QVariant(), QVariant()},
         {t("A-12"), t("Lessive"), QVariant(), t("Entretien"), t("KG"), 80.0, 95.5, 90.0, 85.0},
         {t("99"), t(""), t(""), t("Ignorée"), t(""), 1.0, 1.0, 1.0, 1.0}, // no designation: not counted
         {QVariant(), t("Eponge"), t("jaune"), t("Inconnue "), t("U"), QVariant(), QVariant(), QVariant(),
          QVariant()}}));
    sqltest::exec(dm->NARDEX, "DELETE FROM FFAM");
    EXPECT_EQ(migr::ToolWorkbookFamilies(*dm, xls), 3);
    // In the order of their names, trimmed.
    EXPECT_EQ(text("SELECT LIST(TRIM(LIBELLE), '|') FROM (SELECT LIBELLE FROM FFAM ORDER BY ID_FAM)"),
              "Entretien|Hygiène|Inconnue");
    // A family is found by its exact name: letter case counts.
    sqltest::exec(dm->NARDEX, "UPDATE FFAM SET LIBELLE='INCONNUE' WHERE LIBELLE='Inconnue'");
    // Reads the generator without moving it. The new articles are then expected at last + 1, + 2
    // and + 3, in the order of the sheet.
    const qint64 last = scalar("SELECT GEN_ID(GEN_ID_ART, 0) FROM RDB$DATABASE");
    EXPECT_EQ(migr::ToolWorkbookArticles(*dm, xls), 3);
    // Shows an article on one line. When no family is joined the raw ID_FAM is shown in its place,
    // so an article without a family reads -1.
    auto article = [&](qint64 id) {
        return text(
            "SELECT TRIM(COALESCE(A.CODE_B, '')) || ':' || TRIM(A.REF) || ':' || TRIM(A.DESIG) || ':' || "
            "COALESCE(TRIM(F.LIBELLE), '' || A.ID_FAM) || ':' || TRIM(A.UM) || ':' || A.P_HA || ':' || "
            "A.P_VENTE || ':' || A.PV1 || ':' || A.PV2 || ':' || A.TVA || ':' || A.COND FROM FART A LEFT "
            "JOIN FFAM F ON F.ID_FAM=A.ID_FAM WHERE A.ID_ART=" +
            QString::number(id));
    };
    // DESIG and DESIG1 are trimmed and joined with one blank. A code made of digits goes into both
    // CODE_B and REF. The prices are a tenth of the cells, 1250 giving 125 and 1500 giving 150;
    // empty ones are 0. With no old catalogue passed, the VAT is 17.
    EXPECT_EQ(article(last + 1), "6130001:6130001:Savon vert:Hygiène:U:125.0000:150.00:0.00:0.00:17.00:1.00");
    // A-12 is not all digits, so it is kept as the reference and the barcode stays empty. The
    // prices 80, 95.5, 90 and 85 become 8, 9.55, 9 and 8.50.
    EXPECT_EQ(article(last + 2), ":A-12:Lessive:Entretien:KG:8.0000:9.55:9.00:8.50:17.00:1.00");
    // Its family was renamed to capitals above and is no longer found, hence -1. The missing code
    // and prices do not stop the row: the code stays empty and the prices are 0.
    EXPECT_EQ(article(last + 3), "::Eponge jaune:-1:U:0.0000:0.00:0.00:0.00:17.00:1.00");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FART WHERE ID_ART > " + QString::number(last)), 3);
}

// With the old dossier's folder given, the tool takes the VAT from its FART.DB, and it updates an
// article already there instead of adding a second one. A code that stands for another article
// stops the whole import.
TEST_F(MigrationTest, TheArticlesToolFindsEachCodeOnceAndTakesTheOldCataloguesVat) {
    const QString xls = dir.filePath("ARTICLE.xls");
    const QString dossier = dir.filePath("OLD");
    fb::Connection& c = dm->NARDEX;
    auto t = [](const char* s) { return QVariant(QString::fromUtf8(s)); };
    const QVariantList header{t("CODE"), t("DESIG"),   t("DESIG1"), t("FAMILLE"), t("UM"),
                              t("P_HA"), t("P_VENTE"), t("PV1"),    t("PV2")};
    writeTable(dossier, "FART.DB", kFartCols, {{"301", "Savon", 19.0, 0.0, 0.0}, {"302", "Lessive", 9.0, 0.0, 0.0}});
    // The shop typed one of the catalogue's articles already, under its barcode.
    rows::Article(c, 7001, QStringLiteral("SEL FIN"),
                  {{QStringLiteral("CODE_B"), QStringLiteral("6130001")}, {QStringLiteral("TVA"), 9}});
    // Selects by the old references or by the shop's barcode, so a duplicate made under either one
    // would appear as an extra entry in the list.
    const QString articles =
        "SELECT LIST(TRIM(COALESCE(REF, '')) || '/' || TRIM(COALESCE(CODE_B, '')) || ':' || "
        "TRIM(DESIG) || ':' || P_HA || ':' || TVA, '|') FROM (SELECT * FROM FART WHERE REF IN "
        "('301', '302') OR CODE_B='6130001' ORDER BY COALESCE(REF, ''))";
    // Only article 301's price changes between the two runs: 1000 gives 100.0000 and 1500 gives
    // 150.0000. "Sel" and "fin" join into "Sel fin", which matches the shop's "SEL FIN" despite
    // the case; that article keeps its name, its empty reference and its VAT of 9.
    for (const char* price : {"1000", "1500"}) {
        ASSERT_TRUE(xlsfixture::writeXls(
            xls, "Catalogue",
            {header,
             {t("301"), t("Savon"), QVariant(), QVariant(), t("U"), t(price), QVariant(), QVariant(), QVariant()},
             {t("302"), t("Lessive"), QVariant(), QVariant(), t("U"), t("200"), QVariant(), QVariant(), QVariant()},
             {t("6130001"), t("Sel"), t("fin"), QVariant(), t("KG"), t("50"), QVariant(), QVariant(), QVariant()}}));
        // The result counts the rows brought in, whether made or updated, so it is 3 on both runs.
        EXPECT_EQ(migr::ToolWorkbookArticles(*dm, xls, dossier), 3);
        // Each code once, a second run bringing it up to the catalogue.
        EXPECT_EQ(text(articles),
                  QStringLiteral("/6130001:SEL FIN:5.0000:9.00|301/301:Savon:%1:19.00|302/302:Lessive:"
                                 "20.0000:9.00")
                      .arg(QLatin1String(price) == QLatin1String("1000") ? "100.0000" : "150.0000"));
    }
    // A code the dossier holds under another name: both named, nothing written.
    ASSERT_TRUE(xlsfixture::writeXls(
        xls, "Catalogue",
        {header,
         {t("302"), t("Lessive"), QVariant(), QVariant(), t("U"), t("900"), QVariant(), QVariant(), QVariant()},
         {t("6130001"), t("Sucre"), QVariant(), QVariant(), t("KG"), t("70"), QVariant(), QVariant(), QVariant()}}));
    // Row 302 stands before the refused one and carries a new price of 900. Had it been written
    // before the conflict was found, it would show as 90.0000 here.
    const QString before = text(articles);
    EXPECT_EQ(refusal([&] { migr::ToolWorkbookArticles(*dm, xls, dossier); }),
              "Le code 6130001 du classeur (« Sucre ») est déjà dans le dossier sous un autre nom : « SEL FIN » "
              "(article N° 7001). Rien n'a été importé.");
    EXPECT_EQ(text(articles), before);
}

// Each case spoils one cell of an otherwise good row. The message must give the sheet, the line
// and the column, and the good row before it must not be written either.
TEST_F(MigrationTest, AWorkbookCellThatIsNotItsColumnsValueIsNamedAndNothingIsWritten) {
    const QString xls = dir.filePath("ARTICLE.xls");
    auto t = [](const QString& s) { return QVariant(s); };
    const QVariantList header{t("CODE"), t("DESIG"),   t("DESIG1"), t("FAMILLE"), t("UM"),
                              t("P_HA"), t("P_VENTE"), t("PV1"),    t("PV2")};
    const QVariantList good{t("6130001"), t("Savon"), t("vert"), t("Hygiène"), t("U"), 100.0, 150.0, 140.0, 130.0};
    const struct {
        int column; // of the catalogue's nine
        QVariant cell;
        const char* name;
        bool familiesToo; // the families' tool reads it as well
    } cases[] = {
        {5, t("abc"), "P_HA", false},
        {5, 1e300, "P_HA", false}, // a number cell
        {6, t("1e400"), "P_VENTE", false},
        {6, t("-50"), "P_VENTE", false},
        {7, t("12345678901234567890"), "PV1", false},
        {8, t("1.234,50"), "PV2", false},
        {8, t("1,234.50"), "PV2", false},
        {1, t(QString(500, QLatin1Char('D'))), "DESIG", false},
        {3, t(QString(61, QLatin1Char('F'))), "FAMILLE", true},
        {0, t(QString(30, QLatin1Char('7'))), "CODE", false},
        {4, t(QString(21, QLatin1Char('U'))), "UM", false},
        {1, t(QStringLiteral("Savon \u4e2d")), "DESIG", false}, // a character the code page lacks
    };
    sqltest::exec(dm->NARDEX, "DELETE FROM FFAM");
    const qint64 articles = scalar("SELECT COUNT(*) FROM FART");
    for (const auto& c : cases) {
        QVariantList bad = good;
        bad[c.column] = c.cell;
        ASSERT_TRUE(xlsfixture::writeXls(xls, "Catalogue", {header, good, bad}));
        // Tool 0 is the families' and tool 1 the articles'. The first one runs only when the
        // spoiled column is one it reads, since it would otherwise succeed and add a family.
        for (int tool = c.familiesToo ? 0 : 1; tool < 2; ++tool) {
            try {
                if (tool == 0)
                    migr::ToolWorkbookFamilies(*dm, xls);
                else
                    migr::ToolWorkbookArticles(*dm, xls);
                // Records the failure and goes on, unlike FAIL(), so one wrong case does not hide
                // the results of the others.
                ADD_FAILURE() << c.name << " " << c.cell.toString().left(30).toStdString() << ": taken";
            } catch (const std::runtime_error& e) {
                const QString m = QString::fromUtf8(e.what());
                EXPECT_TRUE(m.contains(QStringLiteral("rien n'a été importé"))) << m.toStdString();
                EXPECT_TRUE(m.contains(
                    QStringLiteral("Feuille « Catalogue », ligne 3, colonne %1 : ").arg(QLatin1String(c.name))))
                    << m.toStdString();
            }
        }
        // The good row before it was not written either.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM FART"), articles) << c.name;
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM FFAM"), 0) << c.name;
    }
}

// Adding families twice would give one name several ids, and articles could then be split between
// them. Names are compared after trimming, both within the workbook and against those already in
// FFAM.
TEST_F(MigrationTest, TheFamiliesToolRunTwiceAddsEachFamilyOnce) {
    const QString xls = dir.filePath("ARTICLE.xls");
    auto t = [](const char* s) { return QVariant(QString::fromUtf8(s)); };
    const QVariantList header{t("CODE"), t("DESIG"),   t("DESIG1"), t("FAMILLE"), t("UM"),
                              t("P_HA"), t("P_VENTE"), t("PV1"),    t("PV2")};
    ASSERT_TRUE(xlsfixture::writeXls(xls, "Catalogue",
                                     {header,
                                      {t("1"), t("Savon"), QVariant(), t("Hygiène"), t("U")},
                                      {t("2"), t("Shampoing"), QVariant(), t(" Hygiène "), t("U")},
                                      {t("3"), t("Lessive"), QVariant(), t("Entretien"), t("U")}}));
    sqltest::exec(dm->NARDEX, "DELETE FROM FFAM");
    sqltest::exec(dm->NARDEX, "INSERT INTO FFAM (LIBELLE) VALUES ('Entretien')");
    // "Hygiène" and " Hygiène " are one family and "Entretien" is already in the dossier, so one
    // is added on the first run and none on the second.
    EXPECT_EQ(migr::ToolWorkbookFamilies(*dm, xls), 1);
    EXPECT_EQ(migr::ToolWorkbookFamilies(*dm, xls), 0);
    EXPECT_EQ(text("SELECT LIST(TRIM(LIBELLE), '|') FROM (SELECT LIBELLE FROM FFAM ORDER BY ID_FAM)"),
              "Entretien|Hygiène");
    // The articles find each family under its one id.
    EXPECT_EQ(migr::ToolWorkbookArticles(*dm, xls), 3);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT A.ID_FAM) FROM FART A JOIN FFAM F ON F.ID_FAM=A.ID_FAM "
                     "WHERE F.LIBELLE='Hygiène'"),
              1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FART WHERE ID_FAM=-1 AND DESIG IN ('Savon', 'Shampoing', 'Lessive')"), 0);
}

// Checks the form of the workbook rather than its values: a sheet under another name, a column
// left out, and at last a file that is no longer a workbook. Neither table may gain a row.
TEST_F(MigrationTest, WorkbookToolsNameAMissingSheetOrColumnAndWriteNothing) {
    const QString xls = dir.filePath("ARTICLE.xls");
    QVariantList noPv2;
    for (const char* col : {"CODE", "DESIG", "DESIG1", "FAMILLE", "UM", "P_HA", "P_VENTE", "PV1"})
        noPv2 << QString::fromLatin1(col);
    // The first case also lacks PV2, but it must be refused for its sheet: columns can only be
    // looked for once the sheet is found.
    const struct {
        const char* sheet;
        QVariantList header;
        const char* message;
    } cases[] = {
        {"Feuil1", noPv2, "La feuille « Catalogue » manque dans le classeur"},
        {"Catalogue", noPv2, "La colonne PV2 manque dans la feuille « Catalogue » du classeur"},
    };
    const qint64 families = scalar("SELECT COUNT(*) FROM FFAM"), articles = scalar("SELECT COUNT(*) FROM FART");
    for (const auto& c : cases) {
        ASSERT_TRUE(xlsfixture::writeXls(
            xls, c.sheet, {c.header, {QStringLiteral("1"), QStringLiteral("A"), QVariant(), QStringLiteral("F")}}));
        // Both tools must refuse, the families' one included, although it takes nothing from the
        // price columns. The whole header is required before either one starts.
        for (int tool = 0; tool < 2; ++tool) {
            try {
                if (tool == 0)
                    migr::ToolWorkbookFamilies(*dm, xls);
                else
                    migr::ToolWorkbookArticles(*dm, xls);
                ADD_FAILURE() << "read " << c.sheet;
            } catch (const std::runtime_error& e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8(c.message))) << e.what();
            }
        }
    }
    QFile(xls).resize(100); // not a workbook any more
    EXPECT_THROW(migr::ToolWorkbookArticles(*dm, xls), std::runtime_error);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FFAM"), families);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FART"), articles);
}

// Each case writes a good year, spoils one table and tries the migration twice, once directly and
// once through the window. Both must give the same sentence, and neither may add an invoice, a
// line or a payment.
TEST_F(MigrationTest, ValuesOutOfRangeAndDamagedTablesAreRefusedInFrenchWithNothingWritten) {
    const QDate d(2015, 3, 4);
    const QString counts = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM FENT) || '|' || (SELECT COUNT(*) FROM FDET) "
        "|| '|' || (SELECT COUNT(*) FROM FVCR) FROM RDB$DATABASE");
    const QString before = text(counts);
    struct Case {
        const char* what;
        std::function<void()> spoil;
        QString expected;
    } cases[] = {
        {"huge amount",
         [&] {
             writeTable(year, "FENT.DB", kFentCols,
                        {{"00123", d, "12", "1", "", "", false, 500.5, 95.1, 0.0, 6.0},
                         {"00124", d, "12", "1", "", "", false, 922337203685477.58, 0.0, 0.0, 0.0}});
         },
         "Table FENT.DB de l'ancienne version, ligne 2, colonne MTHT : la valeur ne peut dépasser 9 999 999 999 999,99 "
         "!"},
        {"negative customer",
         [&] {
             writeTable(year, "FENT.DB", kFentCols, {{"00123", d, "-5", "1", "", "", false, 500.5, 95.1, 0.0, 6.0}});
         },
         "Table FENT.DB de l'ancienne version, ligne 1, colonne CLIENT : -5 est hors des valeurs permises (0 à 32767) "
         "!"},
        {"1000 % VAT",
         [&] {
             writeTable(year, "FDET.DB", kFdetCols, {{"00123", "1", "301", "Savon", 2.0, 250.25, 1000.0}});
         },
         "Table FDET.DB de l'ancienne version, ligne 1, colonne TVA : la valeur ne peut dépasser 100 !"},
        // Each value within its column's range, their product beyond what a line holds.
        {"overflowing line",
         [&] {
             writeTable(year, "FDET.DB", kFdetCols,
                        {{"00123", "1", "301", "Savon", 99999999999.0, 9000000000000.0, 19.0}});
         },
         "Table FDET.DB de l'ancienne version, ligne 1, colonne QTE × P_UNIT : Le montant de la ligne (Quantité × "
         "Prix Unitaire) ne peut dépasser 99 999 999,99 !"},
        // The header says 100 where its lines (2 x 250.25) give 500.50.
        {"totals that differ",
         [&] {
             writeTable(year, "FENT.DB", kFentCols, {{"00123", d, "12", "1", "", "", false, 100.0, 95.1, 0.0, 6.0}});
         },
         "Table FENT.DB de l'ancienne version, pièce N° 00123 (ligne 1), colonne Montant HT : l'en-tête de la pièce "
         "indique 100.00 alors que ses lignes donnent 500.50 !"},
        {"payment mode 77",
         [&] {
             // A number outside the known modes is refused. This differs from a mode that is not a
             // number at all, such as the "x" of writeOldYear, which is carried over as -1.
             writeTable(year, "FENT.DB", kFentCols, {{"00123", d, "12", "77", "", "", false, 500.5, 95.1, 0.0, 6.0}});
         },
         "Table FENT.DB de l'ancienne version, ligne 1, colonne MP : 77 n'est pas un mode de paiement (0 à 4) !"},
        {"year 9999",
         [&] {
             writeTable(year, "FENT.DB", kFentCols,
                        {{"00123", QDate(9999, 1, 1), "12", "1", "", "", false, 500.5, 95.1, 0.0, 6.0}});
         },
         QStringLiteral("Table FENT.DB de l'ancienne version, ligne 1, colonne DFACT : la date 01/01/9999 est hors des "
                        "années permises (2000 à %1) !")
             .arg(LastAcceptedYear())},
        {"damaged table",
         [&] {
             // The file keeps its name but no longer has a Paradox table's content, so the table
             // is found and then reported as unreadable, not as missing.
             QFile f(QDir(year).filePath("FDETP.DB"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(64, '\0'));
         },
         "La table FDETP.DB de l'ancienne version est illisible : le fichier est endommagé ou d'un format inconnu."},
    };
    TfrmImportFromNardex frm;
    frm.lPath->setText(dir.filePath("OLD"));
    frm.edExer->setText("A2015");
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        // Rewrites all the tables first, so that what the previous case spoiled is whole again and
        // only this case's fault remains.
        writeOldYear(year);
        cs.spoil();
        try {
            migr::MigrateYear(*dm, year);
            ADD_FAILURE() << "migrated";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), cs.expected);
        }
        EXPECT_EQ(text(counts), before);
        // The window says what failed and what was kept, in French only.
        MsgBoxScript boxes;
        frm.btnGo->click();
        // Exactly one box. A second one could be the question about a year already migrated, which
        // would mean that a refused attempt had left its mark.
        ASSERT_EQ(boxes.texts().size(), 1);
        const QString shown = boxes.texts()[0];
        // Both texts are given to a single arg() call, which fills %1 and %2 in one pass, so a
        // percent sign in the path or the message is not taken for a place to fill.
        EXPECT_EQ(shown,
                  QStringLiteral("La migration de %1 a échoué.\r%2\rRien n'a été importé : le dossier est resté "
                                 "tel qu'il était.")
                      .arg(year, cs.expected));
        EXPECT_FALSE(shown.contains("Paradox file")) << shown.toStdString();
        EXPECT_EQ(text(counts), before);
    }
    // After all these refusals the year still counts as not migrated, so a corrected year can be
    // run without being asked about first.
    EXPECT_FALSE(migr::YearMigratedOn(*dm, year).isValid());
}
