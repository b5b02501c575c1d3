// A backup through a Firebird server with a wrong password: gbak is refused,
// the failure is reported with its words and nothing is lost.
#include "MaintenanceFixture.h"
#include "maintenance/USaveRestore.h"
#include "support/FbServer.h"

using namespace mtest;

namespace {

// Makes one good backup of a copied dossier, then repeats it to the same file name with a bad
// password and compares what remains. The form gets its paths and credentials from the global
// working context, so these are set before it is used. Table digests judge the database, and raw
// bytes judge the backup file.
TEST(ServerBackupTest, AWrongPasswordReportsTheFailureAndKeepsTheEarlierBackup) {
    FbServer& server = FbServer::instance();
    ASSERT_TRUE(server.ok()) << "Serveur Firebird indisponible : " << server.error().toStdString();
    const QString path = server.copyDossier(QStringLiteral("backup.fdb"));
    ASSERT_FALSE(path.isEmpty());
    QTemporaryDir dir;
    // A copy, not a reference, because wc below alters the global object itself.
    WorkingContext saved = WC();
    WorkingContext& wc = WC();
    wc.AppDir = dir.path() + QStringLiteral("/app/");
    wc.TempDir = dir.path() + QStringLiteral("/temp/");
    QDir().mkpath(wc.AppDir);
    QDir().mkpath(wc.TempDir);
    wc.DatabaseName = server.connectionString(path);
    wc.DbUser = server.user();
    wc.DbPassword = server.password();
    SetDM(nullptr);

    // Connects with the server's own credentials rather than wc's, so it still works once
    // wc.DbPassword is wrong.
    auto digest = [&] {
        fb::Connection c;
        c.Open(server.connectionString(path), server.user(), server.password());
        auto d = tableDigests(c);
        c.Close();
        return d;
    };
    const auto before = digest();
    const QString file = dir.path() + QStringLiteral("/D01_NARDEX_2024_20250305.Fbk");
    MsgBoxScript box;
    TfrmSaveRestore frm;
    // The box count below covers both runs, so the successful one must leave no message.
    frm.ReportSuccess = false;
    ASSERT_TRUE(frm.BackupTo(file)) << frm.LastFailure.toStdString();
    const QByteArray earlier = fileBytes(file);
    ASSERT_FALSE(earlier.isEmpty());

    wc.DbPassword = QStringLiteral("not-the-password");
    EXPECT_FALSE(frm.BackupTo(file));
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_TRUE(box.calls[0].text.startsWith(QStringLiteral("La sauvegarde a échoué !\rL'outil gbak a signalé")));
    // gbak's English lines go to its log; the user reads the cause in French.
    EXPECT_TRUE(box.calls[0].text.contains(QStringLiteral("refusé l'utilisateur ou le mot de passe")))
        << box.calls[0].text.toStdString();
    EXPECT_FALSE(box.calls[0].text.contains(QStringLiteral("not-the-password")));
    EXPECT_EQ(fileBytes(file), earlier);
    // The exact list shows that the refused run left no partial file beside the backup and its
    // digest; QDir::Files leaves out the app and temp folders.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QFileInfo(file).fileName(), QFileInfo(BackupDigestFile(file)).fileName()}));
    EXPECT_EQ(digest(), before);
    WC() = saved;
}

} // namespace
