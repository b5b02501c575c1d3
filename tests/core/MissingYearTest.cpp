// The start that finds no year database: what a restore left is offered back,
// a year is built only at the first run of a new dossier or after a question
// naming it, and a year whose build was cut off is moved aside under a dated
// name, never deleted.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "DMTestUtil.h"
#include "core/UDM.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "support/DossierDb.h"
#include "support/TestEnv.h"
#include "ui/MsgBoxDefault.h"

using namespace dmtest;

namespace {

class MissingYear : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        folder = root.path() + QStringLiteral("/D21/");
        ASSERT_TRUE(QDir().mkpath(folder));
        WorkingContext& wc = WC();
        wc.DossierCode = QStringLiteral("D21");
        wc.ExerciseYear = 2026;
        wc.ServerAddress.clear();
        wc.DossierDataDir = folder;
        wc.DatabaseFileName = DossierDatabaseFileName(wc.DossierCode, 2026);
        wc.DatabaseName = folder + wc.DatabaseFileName;
        wc.CurrentUserId = -1;
        db = wc.DatabaseName;
    }
    // A complete year at `path` whose customer 1 is named `name`.
    void yearWith(const QString& path, const QString& name) {
        ASSERT_TRUE(CopyTemplateDossier(path));
        fb::Connection c;
        c.Open(path, WC().DbUser, WC().DbPassword);
        exec(c, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (1, '%1')").arg(name));
        c.Close();
    }
    static QString customerOf(TDM& dm) {
        return text(dm.NARDEX, QStringLiteral("SELECT NOM FROM FCL WHERE ID_CLIENT = 1"));
    }
    QStringList filesOfFolder() const {
        QStringList f = QDir(folder).entryList(QDir::Files);
        f.removeIf([](const QString& n) { return n.endsWith(QLatin1String(".verrou")); });
        return f;
    }

    SavedWorkingContext guard;
    QTemporaryDir root;
    QString folder;
    QString db;
};

} // namespace

// A restore that was cut off between its renames (an older edition did that)
// left the replaced database and the restored one, and no live file: the start
// says so and offers the replaced one back; nothing is built from the year
// next to it.
TEST_F(MissingYear, WhatARestoreLeftIsOfferedBackNeverAnEmptyYear) {
    yearWith(folder + DossierDatabaseFileName(QStringLiteral("D21"), 2027), QStringLiteral("ANNEE SUIVANTE"));
    const QString kept = db + QStringLiteral(".avant-restauration-20260310-101500");
    const QString older = db + QStringLiteral(".avant-restauration-20260101-090000");
    const QString restored = db + QStringLiteral(".restauration");
    yearWith(kept, QStringLiteral("AVANT"));
    yearWith(older, QStringLiteral("BIEN AVANT"));
    yearWith(restored, QStringLiteral("RESTAUREE"));

    {
        // No: nothing is created, nothing is moved.
        MsgBoxScript box({mrNo});
        TDM dm;
        EXPECT_FALSE(WC().DbConnected);
        ASSERT_EQ(box.calls.size(), 1u);
        const QString question = box.calls[0].text;
        EXPECT_TRUE(question.startsWith(QStringLiteral("La base de données de l'exercice 2026 est absente :\r") + db))
            << question.toStdString();
        EXPECT_TRUE(question.contains(kept + QStringLiteral(" (la base de données remplacée par la restauration)")));
        EXPECT_TRUE(question.contains(restored + QStringLiteral(" (la base restaurée)")));
        EXPECT_TRUE(question.endsWith(QStringLiteral("Remettre en place ") + kept + QStringLiteral(" ?")));
        EXPECT_TRUE(dm.LastError.contains(QStringLiteral("les fichiers laissés par la restauration sont conservés")));
        EXPECT_FALSE(QFileInfo::exists(db));
        EXPECT_TRUE(QFileInfo::exists(kept));
    }
    // Yes: the newest replaced database is the year again.
    MsgBoxScript box({mrYes});
    TDM dm;
    ASSERT_TRUE(WC().DbConnected) << dm.LastError.toStdString();
    EXPECT_FALSE(dm.NewDatabaseThisStart);
    EXPECT_EQ(box.calls.size(), 1u);
    EXPECT_EQ(customerOf(dm), QStringLiteral("AVANT"));
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_TRUE(QFileInfo::exists(older));
    EXPECT_TRUE(QFileInfo::exists(restored));
}

// A missing year beside another year of the dossier is built only when the
// user says so, after a question naming it; the first run of a new dossier
// (nothing of it in its folder) builds it without one.
TEST_F(MissingYear, AYearIsBuiltOnlyAtTheFirstRunOrAfterAQuestionNamingIt) {
    {
        MsgBoxScript box;
        TDM dm;
        ASSERT_TRUE(WC().DbConnected) << dm.LastError.toStdString();
        EXPECT_TRUE(dm.NewDatabaseThisStart);
        EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
        dm.CloseDatabase();
    }
    ASSERT_TRUE(QFile::rename(db, folder + DossierDatabaseFileName(QStringLiteral("D21"), 2025)));
    {
        MsgBoxScript box({mrNo});
        TDM dm;
        EXPECT_FALSE(WC().DbConnected);
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(box.calls[0].text,
                  QStringLiteral("L'exercice 2026 n'existe pas dans le dossier D21 :\r") + db +
                      QStringLiteral("\r\rLe créer ?"));
        EXPECT_EQ(AskedDefaultButton(), mbNo);
        EXPECT_FALSE(QFileInfo::exists(db));
        EXPECT_EQ(filesOfFolder(), QStringList{DossierDatabaseFileName(QStringLiteral("D21"), 2025)});
    }
    {
        MsgBoxScript box({mrYes});
        TDM dm;
        ASSERT_TRUE(WC().DbConnected) << dm.LastError.toStdString();
        EXPECT_TRUE(dm.NewDatabaseThisStart);
        EXPECT_EQ(box.calls.size(), 1u);
        dm.CloseDatabase();
        // A question answered Yes elsewhere (a change of year) is not asked again.
        QFile::remove(db);
        dm.CreationAgreed = db;
        MsgBoxScript box2;
        ASSERT_TRUE(dm.OpenDatabase()) << dm.LastError.toStdString();
        EXPECT_TRUE(box2.calls.empty());
    }
}

// A year whose build marker says the build was cut off is moved aside under
// a dated name (the user is told where) and built again only when the user
// agrees; the file is never deleted.
TEST_F(MissingYear, AnInterruptedBuildIsMovedAsideNeverDeleted) {
    yearWith(folder + DossierDatabaseFileName(QStringLiteral("D21"), 2025), QStringLiteral("ANNEE PRECEDENTE"));
    yearWith(db, QStringLiteral("INACHEVEE"));
    {
        fb::Connection c;
        c.Open(db, WC().DbUser, WC().DbPassword);
        exec(c, QStringLiteral("UPDATE T_YEAR_BUILD SET BUILD_STATE = 0"));
        c.Close();
    }
    {
        MsgBoxScript box({mrNo});
        TDM dm;
        EXPECT_FALSE(WC().DbConnected);
        ASSERT_EQ(box.calls.size(), 1u);
    }
    QStringList aside = QDir(folder).entryList(
        {DossierDatabaseFileName(QStringLiteral("D21"), 2026) + QStringLiteral(".interrompu-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << filesOfFolder().join(QLatin1Char(' ')).toStdString();
    const QString asideFile = folder + aside[0];
    EXPECT_FALSE(QFileInfo::exists(db));
    {
        fb::Connection c;
        c.Open(asideFile, WC().DbUser, WC().DbPassword);
        EXPECT_EQ(text(c, QStringLiteral("SELECT NOM FROM FCL WHERE ID_CLIENT = 1")), QStringLiteral("INACHEVEE"));
        c.Close();
    }
    // Put back as it was, then Yes: moved aside again and built anew.
    ASSERT_TRUE(QFile::rename(asideFile, db));
    MsgBoxScript box({mrYes});
    TDM dm;
    ASSERT_TRUE(WC().DbConnected) << dm.LastError.toStdString();
    EXPECT_TRUE(dm.NewDatabaseThisStart);
    ASSERT_EQ(box.calls.size(), 1u);
    aside = QDir(folder).entryList(
        {DossierDatabaseFileName(QStringLiteral("D21"), 2026) + QStringLiteral(".interrompu-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(box.calls[0].text.startsWith(
        QStringLiteral("La création de l'exercice 2026 avait été interrompue avant la fin.\rLa base inachevée est "
                       "mise de côté sous le nom :\r") +
        folder + aside[0] + QStringLiteral("\r\rL'exercice 2026 n'existe pas dans le dossier D21 :\r") + db))
        << box.calls[0].text.toStdString();
    EXPECT_TRUE(box.calls[0].text.endsWith(QStringLiteral("Le créer ?")));
    EXPECT_NE(customerOf(dm), QStringLiteral("INACHEVEE"));
}

namespace {

// Gives the year at `path` `count` invoices (the last dated `last`) and, when
// `interrupted`, the build mark of a cut-off build.
void addInvoices(const QString& path, int count, const QDate& last, bool interrupted) {
    fb::Connection c;
    c.Open(path, WC().DbUser, WC().DbPassword);
    for (int i = 1; i <= count; ++i) {
        fb::Query q(c,
                    QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR, DFACT) "
                                   "VALUES (:ID, :NO, 1, 0, 1, :D)"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(i);
        q.ParamByName(QStringLiteral("NO")).AsString(QString::number(i).rightJustified(6, QLatin1Char('0')));
        q.ParamByName(QStringLiteral("D")).AsDate(last.addDays(i - count));
        q.ExecSQL();
    }
    if (interrupted) exec(c, QStringLiteral("UPDATE T_YEAR_BUILD SET BUILD_STATE = 0"));
    c.Commit();
    c.Close();
}

} // namespace

// A year set aside (by an earlier start, after a cut-off build) that holds
// documents is offered back at every start, before any empty year: named with
// its date and what it holds, beside the kept files that hold none.
TEST_F(MissingYear, ASetAsideYearWithDocumentsIsOfferedBackAtEveryStart) {
    yearWith(folder + DossierDatabaseFileName(QStringLiteral("D21"), 2025), QStringLiteral("ANNEE PRECEDENTE"));
    const QString worked = db + QStringLiteral(".interrompu-20261201-083000");
    const QString empty = db + QStringLiteral(".interrompu-20261215-180000");
    yearWith(worked, QStringLiteral("TRAVAILLEE"));
    addInvoices(worked, 3, QDate(2026, 11, 30), true);
    yearWith(empty, QStringLiteral("VIDE"));
    const QString expectedList = QStringLiteral("\r - ") + empty +
        QStringLiteral(" (mise de côté après une création interrompue), du 15/12/2026 18:00 : aucune pièce\r - ") +
        worked +
        QStringLiteral(" (mise de côté après une création interrompue), du 01/12/2026 08:30 : 3 pièce(s), la "
                       "dernière du 30/11/2026");

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        MsgBoxScript box({mrNo});
        TDM dm;
        EXPECT_FALSE(WC().DbConnected);
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(box.calls[0].text,
                  QStringLiteral("La base de données de l'exercice 2026 est absente :\r") + db +
                      QStringLiteral("\r\rDes fichiers de cet exercice sont conservés dans le "
                                     "même dossier :") +
                      expectedList + QStringLiteral("\r\rRemettre en place ") + worked + QStringLiteral(" ?"));
        EXPECT_FALSE(QFileInfo::exists(db));
        EXPECT_TRUE(QFileInfo::exists(worked));
    }
    // Yes: the year with its documents opens as the year, without a second
    // question, and counts as complete from now on.
    {
        MsgBoxScript box({mrYes});
        TDM dm;
        ASSERT_TRUE(WC().DbConnected) << dm.LastError.toStdString();
        EXPECT_FALSE(dm.NewDatabaseThisStart);
        EXPECT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(customerOf(dm), QStringLiteral("TRAVAILLEE"));
        EXPECT_EQ(scalar(dm.NARDEX, QStringLiteral("SELECT COUNT(*) FROM FENT")), 3);
        dm.CloseDatabase();
        MsgBoxScript none;
        ASSERT_TRUE(dm.OpenDatabase()) << dm.LastError.toStdString();
        EXPECT_TRUE(none.calls.empty()) << none.texts().join(QLatin1Char('|')).toStdString();
        dm.CloseDatabase();
    }
    EXPECT_TRUE(QFileInfo::exists(empty));
}

// A year whose build mark says interrupted but that holds documents is never
// set aside on the mark's word: the user says whether it opens as it is.
TEST_F(MissingYear, AnInterruptedMarkOnAYearWithDocumentsIsAQuestion) {
    yearWith(folder + DossierDatabaseFileName(QStringLiteral("D21"), 2025), QStringLiteral("ANNEE PRECEDENTE"));
    yearWith(db, QStringLiteral("EN SERVICE"));
    addInvoices(db, 300, QDate(2026, 12, 14), true);
    {
        MsgBoxScript box({mrNo});
        TDM dm;
        EXPECT_FALSE(WC().DbConnected);
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_TRUE(box.calls[0].text.startsWith(
            QStringLiteral("La base de données de l'exercice 2026 porte la marque d'une création interrompue, mais "
                           "elle contient 300 pièce(s), la dernière du 14/12/2026 :\r") +
            db))
            << box.calls[0].text.toStdString();
        EXPECT_TRUE(dm.LastError.contains(QStringLiteral("Rien n'a été modifié"))) << dm.LastError.toStdString();
        EXPECT_EQ(filesOfFolder(),
                  (QStringList{DossierDatabaseFileName(QStringLiteral("D21"), 2025),
                               DossierDatabaseFileName(QStringLiteral("D21"), 2026)}));
    }
    MsgBoxScript box({mrYes});
    TDM dm;
    ASSERT_TRUE(WC().DbConnected) << dm.LastError.toStdString();
    EXPECT_FALSE(dm.NewDatabaseThisStart);
    EXPECT_EQ(box.calls.size(), 1u);
    EXPECT_EQ(customerOf(dm), QStringLiteral("EN SERVICE"));
    EXPECT_EQ(scalar(dm.NARDEX, QStringLiteral("SELECT COUNT(*) FROM FENT")), 300);
    EXPECT_EQ(scalar(dm.NARDEX, QStringLiteral("SELECT COUNT(*) FROM T_YEAR_BUILD WHERE BUILD_STATE = 0")), 0);
}
