// The central export: the archive unzipped and opened, rows and amounts of
// each table against the dossier, accented names, the unit row, a failure
// that keeps the earlier archive, the right.
#include <QPushButton>
#include <zip.h>
#include "MaintenanceFixture.h"
#include "maintenance/UExport_To_Central.h"
#include "support/PdfFiles.h"
#include "support/Rows.h"

using namespace mtest;

namespace {

// The unit number goes into the name as a signed byte: 127 is the highest value that stays
// positive, and 255 wraps to -1. So a dossier without a unit gets an archive called -1, which the
// first export test below relies on.
TEST(CentralExportNameTest, UnitAsASignedByteAndTheYear) {
    EXPECT_EQ(CentralExportFileName(255, 2024), "NARDEX_-1_2024.DAT");
    EXPECT_EQ(CentralExportFileName(3, 2024), "NARDEX_3_2024.DAT");
    EXPECT_EQ(CentralExportFileName(127, 2031), "NARDEX_127_2031.DAT");
}

// Fixture of a 2024 dossier with one invoice, one customer payment and one expense of known
// amounts, plus accented texts, so that both sums and characters can be compared after the trip
// through the archive.
class ExportToCentralTest : public MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function. Without this check the
        // statements below would run on a dossier that was never opened.
        if (HasFatalFailure()) return;
        WC().UnitName = QStringLiteral("SUCCURSALE ÉTÉ");
        // The date is the one expected later in the unit row as 02/05/2024, and the amounts give
        // FENT a sum of 75.86 to compare.
        exec(QStringLiteral("UPDATE FENT SET DFACT = '2024-05-02', MTHT = 63.75, MTTVA = 12.11 WHERE ID_FACT = 1"));
        exec(
            QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, MONTANT, CHQ, LIBELLE) "
                           "VALUES (1, 5, '2024-05-03', 40.5, 0, 'VERSEMENT REÇU')"));
        exec(
            QStringLiteral("INSERT INTO FDEP (ID_DEP, DATE_DEP, MONTANT, LIBELLE) VALUES (1, '2024-05-04', 12.25, "
                           "'ÉLECTRICITÉ')"));
        // The destination is a folder of its own, so that the tests can list it and find the
        // archive and nothing else.
        folder = root.path() + QStringLiteral("/export");
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    // The archive's database, unpacked and opened.
    void openExport(const QString& archive, const char* member, fb::Connection& c) {
        const QByteArray bytes = ZipMember(archive, member);
        ASSERT_FALSE(bytes.isEmpty()) << "no " << member << " in the archive";
        const QString file = root.path() + QStringLiteral("/unpacked.DAT");
        // The same unpacked name serves each call. A caller that opens a second archive must first
        // close the connection to the earlier file.
        QFile::remove(file);
        ASSERT_TRUE(writeFile(file, bytes));
        c.Open(file, WC().DbUser, WC().DbPassword);
    }
    // Returns the first row as one string, its fields separated by bars. A null is spelled out, so
    // it can be told from an empty text: the unit row below ends in an empty NO_HA and a null
    // DATE_H.
    static QString text(fb::Connection& c, const QString& sql) {
        fb::Query q(c, sql);
        q.Open();
        QStringList vals;
        for (int i = 0; i < q.FieldCount(); ++i)
            vals << (q.FieldByIndex(i).IsNull() ? QStringLiteral("null") : q.FieldByIndex(i).AsString());
        return vals.join(QLatin1Char('|'));
    }
    QString folder;
};

TEST_F(ExportToCentralTest, TheArchiveHoldsTheYearsRowsAndTheUnit) {
    WC().UnitId = 3;
    MsgBoxScript box;
    TfrmExport_To_Central frm;
    ASSERT_TRUE(frm.btnExport->isEnabled());
    ASSERT_TRUE(frm.ExportTo(folder));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Exportation terminée !")});
    const QString archive = folder + QStringLiteral("/NARDEX_3_2024.zip");
    ASSERT_TRUE(QFileInfo::exists(archive));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files) == QStringList{QStringLiteral("NARDEX_3_2024.zip")});
    // The database went with the export.
    EXPECT_TRUE(QDir(WC().TempDir)
                    .entryList({QStringLiteral("*.DAT")}, QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot)
                    .isEmpty());

    fb::Connection exp;
    openExport(archive, "NARDEX_3_2024.DAT", exp);
    // The ASSERTs inside openExport only leave that helper, so the test checks for itself that
    // there is a database to query.
    ASSERT_TRUE(exp.IsOpen());
    struct Sum {
        const char* table;
        const char* figure;
    } sums[] = {{"FART", "COUNT(*)"},          {"FCL", "COUNT(*)"},       {"FFR", "COUNT(*)"},
                {"FENT", "SUM(MTHT + MTTVA)"}, {"FDET", "SUM(QTE)"},      {"FENT_H", "COUNT(*)"},
                {"FVCR", "SUM(MONTANT)"},      {"FDEP", "SUM(MONTANT)"},  {"MVT_STK", "COUNT(*)"},
                {"FFAM", "COUNT(*)"},          {"T_STK_INIT", "COUNT(*)"}};
    for (const Sum& s : sums) {
        const QString sql =
            QStringLiteral("SELECT COUNT(*), %1 FROM %2").arg(QLatin1String(s.figure), QLatin1String(s.table));
        // The same statement runs on both databases, so the expected figures come from the dossier
        // itself. The row count is paired with a sum where amounts matter, as a copy could have
        // the right number of rows with wrong values.
        EXPECT_EQ(text(exp, sql), text(dm->NARDEX, sql)) << s.table;
    }
    // Accented names travel whole.
    EXPECT_EQ(text(exp, QStringLiteral("SELECT NOM FROM FCL WHERE ID_CLIENT = 5")), "ÉPICERIE DU CENTRE");
    EXPECT_EQ(text(exp, QStringLiteral("SELECT LIBELLE FROM FDEP")), "ÉLECTRICITÉ");
    // The unit row: no purchase invoice this year.
    EXPECT_EQ(text(exp, QStringLiteral("SELECT ID_UNITE, LIBELLE, NO_VT, DATE_V, NO_HA, DATE_H FROM T_UNITE")),
              "3|SUCCURSALE ÉTÉ|000001|02/05/2024||null");
    EXPECT_EQ(text(exp, QStringLiteral("SELECT ID_CHAUF, TX_HUILE FROM FENT JOIN FDET ON FDET.ID_FACT = FENT.ID_FACT")),
              "0|0");
    // Closed before the second export is unpacked, because that replaces the file this connection
    // has open.
    exp.Close();

    // No unit: -1, in an archive of its own name.
    WC().UnitId = 255;
    ASSERT_TRUE(frm.ExportTo(folder));
    openExport(folder + QStringLiteral("/NARDEX_-1_2024.zip"), "NARDEX_-1_2024.DAT", exp);
    EXPECT_EQ(text(exp, QStringLiteral("SELECT ID_UNITE FROM T_UNITE")), "-1");
}

TEST_F(ExportToCentralTest, AFailedExportKeepsTheEarlierArchiveAndSaysSo) {
    WC().UnitId = 3;
    const QString archive = folder + QStringLiteral("/NARDEX_3_2024.zip");
    TfrmExport_To_Central frm;
    {
        MsgBoxScript box;
        ASSERT_TRUE(frm.ExportTo(folder));
    }
    // The bytes are kept, not just the file's presence, since a rewritten archive would have the
    // same name.
    const QByteArray earlier = fileBytes(archive);
    {
        // Asked first; No writes nothing.
        MsgBoxScript box({mrNo});
        // Changes the data after the first export, so that an archive written despite the No would
        // differ from the earlier one.
        exec(QStringLiteral("UPDATE FCL SET NOM = 'CHANGÉ' WHERE ID_CLIENT = 5"));
        EXPECT_FALSE(frm.ExportTo(folder));
        // One box means the question alone: after a No there is neither a success nor a failure
        // message.
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(box.calls[0].buttons, mbYesNo);
        EXPECT_EQ(fileBytes(archive), earlier);
    }
    // An article number the export's tables cannot hold fails the copy.
    exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (40000, 'TROP GRAND')"));
    // Yes accepts the replacement, so the export really starts. The error is therefore the second
    // box, after the question.
    MsgBoxScript box({mrYes});
    EXPECT_FALSE(frm.ExportTo(folder));
    ASSERT_EQ(box.calls.size(), 2u);
    EXPECT_EQ(box.calls[1].type, mtError);
    // The message names the article and its number.
    EXPECT_EQ(box.calls[1].text,
              QStringLiteral("L'exportation a échoué : L'article « TROP GRAND » porte le n° 40000 (ID_ART) : le "
                             "fichier de la centralisation garde ce numéro en petit entier, de -32 768 à 32 767.\r"
                             "Aucune archive n'a été écrite : l'archive précédente est conservée."));
    EXPECT_FALSE(box.texts().contains(QStringLiteral("Exportation terminée !")));
    EXPECT_EQ(fileBytes(archive), earlier);
    // The folder holds the earlier archive alone, with no half-written file beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("NARDEX_3_2024.zip")});
    EXPECT_TRUE(QDir(WC().TempDir)
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .filter(QStringLiteral("export"))
                    .isEmpty());
    // The failure must leave the form usable for another attempt.
    EXPECT_TRUE(frm.btnExport->isEnabled());
}

TEST_F(ExportToCentralTest, WithoutTheWriteRightTheExportIsOff) {
    WC().IsSupervisor = false;
    WC().CurrentUserId = 5;
    // The right is stored before the form is built, because the button's state is read straight
    // after construction.
    rows::Right(dm->NARDEX, 5, QStringLiteral("MNEXPORTTOCENTRAL"), 1);
    MsgBoxScript box;
    TfrmExport_To_Central frm;
    EXPECT_FALSE(frm.btnExport->isEnabled());
    // ExportTo is called directly, past the disabled button, to show that the method refuses by
    // itself.
    EXPECT_FALSE(frm.ExportTo(folder));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

} // namespace
