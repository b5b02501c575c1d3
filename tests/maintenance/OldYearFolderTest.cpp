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
    writeShopYear(dossier, y, year, true);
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
