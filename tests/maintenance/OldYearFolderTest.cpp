// An earlier-edition year written as Paradox tables into a folder of the
// user's choice (NARDEX_OLD_YEAR_OUT=<folder>), to be migrated through the
// window as a shop would: the dossier's tables in <folder>, the year's in
// <folder>/A<year>. Without the variable the tables are written into a
// temporary folder and read back, so the fixture itself stays sound.
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include "OldTables.h"
#include "platform/ParadoxTable.h"

using namespace oldtables;

namespace {

void WriteOldYear(const QString& dossier, int year) {
    const QString y = QDir(dossier).filePath(QStringLiteral("A%1").arg(year));
    ASSERT_TRUE(QDir().mkpath(y));
    const auto day = [year](int m, int d) { return QDate(year, m, d); };
    writeTable(dossier, "FCL.DB", {{"CODE", A, 6}, {"NOM", A, 40}},
               {{"1", "ALI"}, {"2", "BOUZID"}, {"5", "CAFE DU PORT"}});
    writeTable(dossier, "FOUR.DB", kFourCols,
               {{"2", "ALPHA", "", "", "", "ALGER", "", "", "", ""}, {"3", "BETA", "", "", "", "", "", "", "", ""}});
    writeTable(dossier, "FF.DB", {{"CODE", A, 6}}, {{"2"}, {"3"}});
    writeTable(dossier, "FART.DB", kFartCols,
               {{"301", "SAVON", 19.0, 270.0, 8.0}, {"302", "LESSIVE", 9.0, 90.0, 20.0}});
    // Sales: 00003 was deleted; 00005 is a credit note refunded in cash.
    writeTable(y, "FENT.DB", kFentCols,
               {{"00001", day(1, 10), "1", "0", "", "", false, 200.0, 38.0, 0.0, 0.0},
                {"00002", day(1, 11), "2", "2", "", "", false, 500.0, 45.0, 0.0, 0.0},
                {"00004", day(1, 12), "5", "2", "", "", false, 500.0, 95.0, 0.0, 0.0},
                {"00005", day(1, 13), "1", "0", "", "", true, 100.0, 19.0, 0.0, 0.0}});
    writeTable(y, "FDET.DB", kFdetCols,
               {{"00001", "1", "301", "SAVON", 2.0, 100.0, 19.0},
                {"00002", "1", "302", "LESSIVE", 10.0, 50.0, 9.0},
                {"00004", "1", "301", "SAVON", 5.0, 100.0, 19.0},
                {"00005", "1", "301", "SAVON", 1.0, 100.0, 19.0}});
    writeTable(y, "VCR.DB", kVcrCols,
               {{"1", "Pmt Fact.", "F00001", day(1, 10), false, 238.0},
                {"2", "Vers. Espèces", "F00002", day(1, 11), false, 200.0},
                {"5", "Vers. Espèces", "F00004", day(1, 12), false, 500.0},
                {"1", "Remboursement", "F00005", day(1, 13), false, -119.0},
                {"5", "Versement", "", day(1, 20), false, 100.0}});
    writeTable(y, "SC.DB", kBalanceCols, {{"1", 150.0}, {"5", 690.0}});
    writeTable(y, "HFACT.DB", kHfactCols,
               {{"7", day(1, 5), "2", "A-7", day(1, 5), "0", "", "", 0.0, false, 800.0, 152.0, 0.0, 0.0},
                {"9", day(1, 6), "3", "B-9", day(1, 6), "2", "", "", 0.0, false, 1000.0, 90.0, 0.0, 0.0}});
    writeTable(y, "HFDETAIL.DB", kHfdetCols, {{"7", "301", 100.0, 8.0, 19.0, "1"}, {"9", "302", 50.0, 20.0, 9.0, "1"}});
    writeTable(y, "VFR.DB", kVfrCols,
               {{"2", "Pmt Achat", "H0007", day(1, 5), 952.0, "10:00:00"},
                {"3", "Vers. Espèces", "H0009", day(1, 6), 300.0, "10:00:00"}});
    writeTable(y, "SF.DB", kBalanceCols, {{"2", 1000.0}, {"3", 3760.0}});
    writeTable(y, "FENTP.DB", kFentpCols, {{"3", day(1, 14), "2", "2", 0.0, 100.0, 19.0, 0.0, 0.0}});
    writeTable(y, "FDETP.DB", kFdetpCols, {{"3", "1", "301", "SAVON", 1.0, 100.0, 19.0, ""}});
    writeTable(y, "FENTBL.DB", kFentblCols, {{"15", day(1, 15), "5", 60.0, 11.4, "Livré au dépôt"}});
    writeTable(y, "FDETBL.DB", kFdetblCols, {{"15", "302", "LESSIVE", 3.0, 20.0, 19.0, "1"}});
    writeTable(y, "SI.DB", kSiCols, {{"301", 137.0}, {"302", 44.0}});
    writeTable(y, "SLD_EMB.DB", kSldEmbCols, {{"C", 5.0, 1.0, 30.0}, {"F", 3.0, 1.0, -5.0}});
    writeTable(y, "CL_ENT.DB", kClEntCols, {{"1", day(1, 12), "09:30:00", "5"}});
    writeTable(y, "CL_DET.DB", kEmbDetCols, {{"1", "1", 6.0}});
    writeTable(y, "FR_ENT.DB", kFrEntCols, {{"8", day(1, 6), "", "3"}});
    writeTable(y, "FR_DET.DB", kEmbDetCols, {{"8", "1", 10.0}});
}

} // namespace

TEST(OldYearFolder, WritesAYearTheMigrationReads) {
    QTemporaryDir tmp;
    QString dossier = qEnvironmentVariable("NARDEX_OLD_YEAR_OUT");
    if (dossier.isEmpty()) dossier = tmp.path();
    const int year = QDate::currentDate().year();
    WriteOldYear(dossier, year);
    if (HasFatalFailure()) return;
    ParadoxTable t;
    QString error;
    ASSERT_TRUE(ReadParadoxTable(QDir(dossier).filePath(QStringLiteral("A%1/FENT.DB").arg(year)), t, &error))
        << error.toStdString();
    EXPECT_EQ(t.rows.size(), 4u);
}
