// The groups of the working context loading and saving themselves: the dossier
// settings through the T_PARAMS row and the dossier NARDEX.INI, the installation
// and the dossier's place through the program NARDEX.INI. No data module, no
// window, no working context.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <type_traits>
#include "core/Settings.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "fb/Query.h"
#include "platform/IniFile.h"
#include "support/DossierDb.h"
#include "support/SavedWorkingContext.h"
#include "support/TestEnv.h"
#include "support/SqlHelpers.h"

namespace {

// Fixture for the tests that need T_PARAMS empty at the start. Each test plants its own row with
// SeedDossierSettings or SeedParams, changes it through exec() or SaveToParams, and reads it back
// through stored(). The SettingsIni tests further down work on ini files alone and do without it.
class SettingsStore : public DossierDbTest {
protected:
    // The delete comes after the base set-up because it goes through conn(). Without it a row
    // already in the test database would make the seeding test start from one row instead of none.
    void SetUp() override {
        DossierDbTest::SetUp();
        exec(QStringLiteral("DELETE FROM T_PARAMS"));
    }
    void exec(const QString& sql) { sqltest::exec(conn(), sql); }
    // The count is copied into n before the commit, which ends the read transaction so that the
    // next statement does not run inside it.
    qint64 rows() {
        fb::Query q(conn(), QStringLiteral("SELECT COUNT(*) FROM T_PARAMS"));
        q.Open();
        const qint64 n = q.FieldByIndex(0).AsInteger();
        conn().Commit();
        return n;
    }
    // Loads into a new object, so a test compares what the row gives and not values left from an
    // earlier load. A missing row is reported with EXPECT_TRUE, since gtest's ASSERT macros cannot
    // be used in a function that returns a value.
    DossierSettings stored() {
        DossierSettings s;
        EXPECT_TRUE(s.LoadFromParams(conn()));
        conn().Commit();
        return s;
    }
};

// Returns the path of a file that does not exist yet: the folder is made if needed and the file of
// an earlier run is removed, so no old key can satisfy a test.
QString freshIni(const QString& name) {
    const QString dir = testHome() + QStringLiteral("settings-test/");
    QDir().mkpath(dir);
    QFile::remove(dir + name);
    return dir + name;
}

} // namespace

TEST_F(SettingsStore, EveryColumnOfTheParamsRowIsListedOnce) {
    QSet<QString> listed;
    for (const ParamColumn& col : ParamColumns()) {
        const QString name = QLatin1String(col.name);
        // Checked before the insertion, because a set swallows a repeated name and the comparison
        // at the end would still pass.
        EXPECT_FALSE(listed.contains(name)) << col.name;
        listed.insert(name);
    }
    QSet<QString> table;
    // Firebird pads the names in its system tables with spaces; without TRIM they would not equal
    // the names of ParamColumns().
    fb::Query q(conn(),
                QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                               "WHERE RDB$RELATION_NAME='T_PARAMS'"));
    for (q.Open(); !q.Eof(); q.Next()) table.insert(q.FieldByIndex(0).AsString());
    // Columns of the first shape that nothing reads any more, and the
    // supervisor's password, which the session's check alone reads and writes.
    const QSet<QString> unused = {QStringLiteral("T_CTRL"), QStringLiteral("T_LETTER"), QStringLiteral("POS_QTE"),
                                  QStringLiteral("SUPERVISOR_PW")};
    // The equality works both ways: a table column without an entry in ParamColumns() fails, and
    // so does an entry without a column. Listing one of the unused columns fails too, as it is
    // taken out of the table's side only.
    EXPECT_EQ(table - unused, listed);
}

TEST_F(SettingsStore, SeedingWritesTheFirstRowWithoutAWindowAndOnlyOnce) {
    ASSERT_EQ(DM(), nullptr);
    // The session's settings (another dossier's) never enter the first row.
    SavedWorkingContext savedWc;
    // A formula that the seed values do not hold. If the seeding copied from WC(), the stored row
    // would carry it and differ from SeedValues.
    WC().StampFormula = QStringLiteral("HT*1/100");
    // topLevelWidgets() also counts hidden windows, so a window created but not shown would be
    // noticed.
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    EXPECT_TRUE(SeedDossierSettings(conn()));
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windowsBefore);
    EXPECT_EQ(rows(), 1);

    const DossierSettings expected = DossierSettings::SeedValues(QDate::currentDate());
    EXPECT_EQ(stored(), expected);
    // The comparison above would still pass if SeedValues itself changed, since both sides would
    // change together. These lines pin some of the values.
    EXPECT_EQ(expected.StampFormula, QString());
    EXPECT_EQ(expected.StampCeiling, Money(2500));
    EXPECT_EQ(expected.DefaultTVA, Money(19));
    EXPECT_EQ(expected.DefaultPaymentMode, 2);
    EXPECT_TRUE(expected.UseTillVoucher);

    // Another workstation got there first: its row stays the only one.
    exec(QStringLiteral("UPDATE T_PARAMS SET TMB_FORMULE = 'HT/100'"));
    // The row count is 1 whether the row was left alone or rewritten; the formula changed just
    // before is what tells the two apart.
    EXPECT_FALSE(SeedDossierSettings(conn()));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(stored().StampFormula, QStringLiteral("HT/100"));
}

TEST_F(SettingsStore, EveryColumnRoundTripsThroughTheParamsRow) {
    const DossierSettings seed = DossierSettings::SeedValues(QDate(2026, 3, 14));
    ASSERT_TRUE(seed.SeedParams(conn()));
    conn().Commit();
    DossierSettings changed = stored();
    ASSERT_EQ(changed, seed);

    // Every column a value of its own, other than the seeded one.
    int n = 0;
    // n numbers the columns from 1, so that two columns swapped in the load or the save show up.
    // Flags are the exception, as they can only be flipped.
    for (const ParamColumn& col : ParamColumns()) {
        ++n;
        // col.member is a variant of pointers to members of DossierSettings. The generic lambda is
        // compiled once for each member type, and changed.*member is the field itself, so writing
        // to v changes the settings object.
        std::visit(
            [&](auto member) {
                auto& v = changed.*member;
                using T = std::decay_t<decltype(v)>;
                // For the third column, an int seeded with 2 becomes 5, an amount of 19 becomes
                // 22.25, a text becomes T3, and 14 March becomes 17 March. The branches need if
                // constexpr: addDays would not compile for an int. A new member type lands in that
                // last branch and needs its own unless it has addDays.
                if constexpr (std::is_same_v<T, int>)
                    v += n;
                else if constexpr (std::is_same_v<T, bool>)
                    v = !v;
                else if constexpr (std::is_same_v<T, Money>)
                    v = v + Money::fromString(QStringLiteral("%1.25").arg(n));
                else if constexpr (std::is_same_v<T, QString>)
                    v = QStringLiteral("T%1").arg(n);
                else
                    v = v.addDays(n);
            },
            col.member);
    }
    EXPECT_EQ(changed.SaveToParams(conn()), 1);
    conn().Commit();
    DossierSettings expected = changed;
    // The loop moved DateOpened as well, so a save that wrote that column would store the moved
    // date and fail the comparison.
    expected.DateOpened = seed.DateOpened; // set once, by the seeding
    EXPECT_EQ(stored(), expected);
}

TEST_F(SettingsStore, ANullColumnReadsAsItsDocumentedValue) {
    ASSERT_TRUE(DossierSettings::SeedValues(QDate(2026, 1, 2)).SeedParams(conn()));
    conn().Commit();
    // The LOGO value is a full Windows path, of which the load is expected to keep the file name
    // alone.
    exec(
        QStringLiteral("UPDATE T_PARAMS SET QTE_POS=NULL, ID_DEPOT_DEF=NULL, PRINT_PACK_B=NULL, CA_POINT=NULL, "
                       "DEF_TVA=NULL, TMB_FORMULE=NULL, DATE_OPENED=NULL, LOGO='C:\\LOGOS\\entete.bmp'"));
    DossierSettings s;
    // Values planted before the load: if a null column were skipped instead of read as its
    // default, the 7 would still be there afterwards.
    s.LogoFileName = QStringLiteral("old.png");
    s.DefaultTVA = Money(7);
    ASSERT_TRUE(s.LoadFromParams(conn()));
    EXPECT_EQ(s.QtyColumnPos, 1); // a choice: its default
    EXPECT_EQ(s.DefaultDepotId, -1);
    EXPECT_FALSE(s.PrintPackOnSlip); // a flag: off
    EXPECT_EQ(s.LoyaltyPointTurnover, Money(0));
    EXPECT_EQ(s.DefaultTVA, Money(0)); // an amount: 0
    EXPECT_EQ(s.StampFormula, QString());
    EXPECT_FALSE(s.DateOpened.isValid());
    EXPECT_EQ(s.LogoFileName, QStringLiteral("entete.bmp"));

    // An empty table reads nothing and changes nothing.
    exec(QStringLiteral("DELETE FROM T_PARAMS"));
    DossierSettings untouched;
    untouched.AmountDecimals = 4;
    EXPECT_FALSE(untouched.LoadFromParams(conn()));
    EXPECT_EQ(untouched.AmountDecimals, 4);
}

TEST(SettingsIni, TheDossierOptionsRoundTripThroughTheDossierIni) {
    const QString path = freshIni(QStringLiteral("DOSSIER.INI"));
    DossierSettings s;
    s.SlipPaper = 3;
    s.LoadingNotePaper = 2;
    s.ListRowLimit = 1200;
    s.PrintVertLines = false;
    s.PrintHorizLines = false;
    s.PrintIntegerQty = true;
    s.SortSlipByLocation = true;
    s.PrintShelfOnLabel = true;
    s.EditPurchasePrice = false;
    s.ShowExerciseBannerOn = true;
    s.BarcodeKeyboardLayout = QStringLiteral("00010409");
    // The sizes with decimals check that the fraction survives being written as text and read
    // again.
    s.LabelWidth = 50.5;
    s.LabelHeight = 30.25;
    s.LabelTop = 3;
    s.LabelLeft = 9;
    s.DefaultPrinterName = QStringLiteral("Bureau");
    s.LogoFileName = QStringLiteral("entete.png");
    {
        // The block ends the writer before the file is read, and the reader below is a new object,
        // so the values come from the disk.
        IniFile ini(path);
        EXPECT_TRUE(s.SaveToIni(ini));
    }
    const IniFile ini(path);
    // The raw text is checked too, because a round trip alone would pass with any key or format on
    // which the save and the load agree.
    EXPECT_EQ(ini.ReadString(QStringLiteral("INFORMATIONS"), QStringLiteral("LANGUE")), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("INFORMATIONS"), QStringLiteral("PRINTLINES")), QStringLiteral("0"));
    DossierSettings back;
    back.LoadFromIni(ini);
    // Settings that are not kept in the ini have their default value in both objects, so the whole
    // can be compared.
    EXPECT_EQ(back, s);

    // Without a LOGO key the row's logo stays; the printer "-1" is the default one.
    IniFile edit(path);
    // edit is still alive when IniFile(path) reads the file below, so the test relies on each
    // change reaching the disk at once.
    edit.DeleteKey(QStringLiteral("INFORMATIONS"), QStringLiteral("LOGO"));
    edit.WriteString(QStringLiteral("INFORMATIONS"), QStringLiteral("DEF_PRINTER"), QStringLiteral("-1"));
    DossierSettings row;
    // Stands for values already loaded from the T_PARAMS row: the first has to survive the ini,
    // the second has to be replaced by an empty name.
    row.LogoFileName = QStringLiteral("ligne.png");
    row.DefaultPrinterName = QStringLiteral("Bureau");
    row.LoadFromIni(IniFile(path));
    EXPECT_EQ(row.LogoFileName, QStringLiteral("ligne.png"));
    EXPECT_EQ(row.DefaultPrinterName, QString());
}

TEST(SettingsIni, TheInstallationWritesItsMissingKeysPrivatelyAndRoundTrips) {
    const QString path = freshIni(QStringLiteral("PROGRAM.INI"));
    {
        IniFile ini(path);
        InstallationSettings defaults;
        // Load also writes: the file does not exist yet, and the missing keys are added to it with
        // their defaults. The check after the block opens the file again to see them.
        defaults.Load(ini);
        EXPECT_EQ(defaults.DbUser, QStringLiteral("SYSDBA"));
        EXPECT_EQ(defaults.UnitId, 255);
        EXPECT_EQ(defaults.EngineGeneration, QStringLiteral("2.5"));
    }
    EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("INSTALLATION"), QStringLiteral("UNIT_ID")),
              QStringLiteral("255"));
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    InstallationSettings s;
    s.OptServerInstall = true;
    s.EngineGeneration = QStringLiteral("2.0");
    s.OptTarvo = true;
    s.UnitId = 12;
    s.UnitName = QStringLiteral("CAISSE 2");
    s.CompanyStatut = QStringLiteral("SARL");
    s.OptQuorelLayouts = true;
    s.ProgramPassword = QStringLiteral("hash");
    s.DbUser = QStringLiteral("NARDEX");
    s.DbPassword = QStringLiteral("secret");
    {
        IniFile ini(path);
        EXPECT_TRUE(s.Save(ini));
    }
    IniFile ini(path);
    InstallationSettings back;
    back.Load(ini);
    EXPECT_EQ(back, s);
    // Checked again after Save, since a save that replaces the file could give it the default
    // permissions, and it holds the database password.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST(SettingsIni, TheDossierPlaceAndTheLastUserRoundTripThroughTheParamSection) {
    const QString path = freshIni(QStringLiteral("PLACE.INI"));
    DossierPlace p;
    p.AppDir = QStringLiteral("/opt/nardex/");
    p.DataPath = QStringLiteral("/srv/data/");
    // The load has one stored folder to fill both paths from, so they must be equal for the
    // comparison with back to hold.
    p.ConfiguredDataPath = p.DataPath;
    p.ServerAddress = QStringLiteral("10.0.0.5");
    p.DatabaseName = QStringLiteral("10.0.0.5:/srv/data/D02/D02_NARDEX_2025.FDB");
    p.DossierCode = QStringLiteral("D02");
    // The accented letters check that the ini file writes and reads text in the same encoding.
    p.CompanyName = QStringLiteral("Société Générale");
    p.ExerciseYear = 2025;
    SessionState user;
    user.CurrentUserName = QStringLiteral("CAISSIER");
    {
        IniFile ini(path);
        EXPECT_TRUE(p.SaveToIni(ini));
        // Both objects write to the same section of one file, so the second save must leave the
        // keys of the first in place.
        EXPECT_TRUE(user.SaveToIni(ini));
    }
    DossierPlace back;
    // Set by hand, so that the comparison does not depend on LoadFromIni filling it.
    back.AppDir = p.AppDir;
    // 2030 is the year to use when the file has none; here the stored 2025 has to win.
    back.LoadFromIni(IniFile(path), 2030);
    EXPECT_EQ(back, p);
    SessionState userBack;
    userBack.LoadFromIni(IniFile(path));
    EXPECT_EQ(userBack.CurrentUserName, QStringLiteral("CAISSIER"));

    // While the local folder stands in for an unreachable data folder, the
    // configured one is kept for the next start.
    p.DataPath = p.AppDir;
    {
        IniFile ini(path);
        EXPECT_TRUE(p.SaveToIni(ini));
    }
    EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("PARAM"), QStringLiteral("DB_WORKDIR")),
              QStringLiteral("/srv/data/"));
    // A missing year is the one the caller gives.
    IniFile(path).DeleteKey(QStringLiteral("PARAM"), QStringLiteral("EXER"));
    // back still holds 2025 from the first load, so this also shows that the fallback year
    // replaces an old value.
    back.LoadFromIni(IniFile(path), 2030);
    EXPECT_EQ(back.ExerciseYear, 2030);
}
