// `nardex --pdf` prints with the dossier a session prints with: T_PARAMS, the
// dossier's NARDEX.INI and the company identity. One layout of each family is
// printed from the command line's path, then from a logged-on session, and the
// two page models must be the same.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "core/Settings.h"
#include "core/UMain.h"
#include "core/WorkingContext.h"
#include "platform/IniFile.h"
#include "core/UStartup.h"
#include "printing/RptLayout.h"
#include "report/PageModel.h"
#include "support/MainWindowFixture.h"
#include "support/SmallDisk.h"
#include "support/Rows.h"
#include "support/SqlHelpers.h"
#include "support/UserRows.h"

namespace {

using report::Item;
using report::ReportPages;

struct LayoutCase {
    const char* layout;
    qint64 id;
};

// Letterhead address, number suffix, printed balance, the purchase voucher's paper.
const LayoutCase kCases[] = {
    {"TfrmRptFact", 1},
    {"TfrmRptFact_Ref", 1},
    {"TfrmRptFact2A4", 1},
    {"TfrmRptFact2A4_HA", 7},
};

class PdfCommandSession : public MainWindowFixture {
protected:
    void openPreparedDossier() {
        openDossier([](fb::Connection& c) {
            InsertUser(c,
                       {.id = 1,
                        .code = QStringLiteral("CAISSE"),
                        .password = QStringLiteral("PW"),
                        .nom = QStringLiteral("NOM"),
                        .prenom = QStringLiteral("PRENOM"),
                        .type = 0});
            // The dossier's own settings, as its settings window stores them.
            DossierSettings::SeedValues(QDate::currentDate()).SeedParams(c);
            sqltest::exec(c, QStringLiteral("UPDATE T_PARAMS SET SUFF_NOFACT = 'A', PRINT_OLD_SOLDE = 1"));
            sqltest::exec(c, QStringLiteral("DELETE FROM FDOS"));
            rows::Insert(c, QStringLiteral("FDOS"),
                         {{"NOM", "SARL ALPHA"},
                          {"STATUT", "SARL ALPHA"},
                          {"ADR", "12 rue des Oliviers"},
                          {"VILLE", "Blida"},
                          {"TEL", "025 11 22 33"},
                          {"RC", "09/00-1234567B11"}});
            rows::Client(c, 500, QStringLiteral("SARL CLIENT UN"), {{"OLDSOLDE", "1000"}});
            rows::Supplier(c, 600, QStringLiteral("FOURNISSEUR UN"));
            rows::Article(c, 9001, QStringLiteral("Huile de table 5L"), {{"TVA", "19"}});
            rows::Header(c, QStringLiteral("FENT"), 1, QStringLiteral("000123"), QDate(2026, 3, 2),
                         {{"ID_CLIENT", 500}, {"MTHT", "200"}, {"MTTVA", "38"}, {"MP", 2}, {"AVOIR", 1}});
            rows::Line(c, QStringLiteral("FDET"), 1, 1, 9001, "2", "100", {{"TVA", "19"}});
            rows::Header(c, QStringLiteral("FENT_H"), 7, QStringLiteral("000007"), QDate(2026, 3, 2),
                         {{"ID_FOUR", 600}, {"MTHT", "300"}, {"MTTVA", "57"}, {"AVOIR", 1}});
            rows::Line(c, QStringLiteral("FDET_H"), 7, 1, 9001, "3", "100", {{"TVA", "19"}});
            // The dossier's NARDEX.INI: the vouchers on A4 (Letter without it).
            QDir().mkpath(WC().DossierSettingsDir);
            IniFile ini(DossierIniFile());
            ini.WriteString(QStringLiteral("INFORMATIONS"), QStringLiteral("BONPAPER"), QStringLiteral("0"));
        });
    }

    // The command line's pages of one case, as `nardex --pdf` makes them.
    ReportPages commandLine(const LayoutCase& c) {
        QTemporaryDir dir;
        ReportPages pages;
        QString msg;
        EXPECT_EQ(
            RunPdfCommandLine({QLatin1String(c.layout), QString::number(c.id), dir.filePath("out.pdf")}, &msg, &pages),
            0)
            << msg.toStdString();
        return pages;
    }

    // The same layout printed inside the session, as a window hands it over.
    static ReportPages session(const LayoutCase& c) {
        auto l = CreateLayout(QLatin1String(c.layout));
        EXPECT_TRUE(l);
        if (!l) return {};
        l->Unattended = true;
        EXPECT_TRUE(l->SetField(QStringLiteral("IdFact"), QString::number(c.id)));
        EXPECT_TRUE(l->DocumentExists());
        return l->Pages();
    }
};

QString allText(const ReportPages& p) { return p.allTexts().join(QLatin1Char('|')); }

// Everything printed, item by item; a clock time printed at generation is
// compared by its place only.
void expectSamePages(const ReportPages& a, const ReportPages& b) {
    ASSERT_EQ(a.count(), b.count());
    EXPECT_EQ(a.setup.paper, b.setup.paper);
    static const QRegularExpression clock(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
    for (int p = 0; p < a.count(); ++p) {
        const auto& x = a.pages[p].items;
        const auto& y = b.pages[p].items;
        ASSERT_EQ(x.size(), y.size()) << "page " << p;
        for (size_t i = 0; i < x.size(); ++i) {
            SCOPED_TRACE(x[i].name.toStdString());
            EXPECT_EQ(x[i].rect, y[i].rect);
            if (!x[i].text.contains(clock)) {
                EXPECT_EQ(x[i].text, y[i].text);
            }
        }
    }
}

TEST_F(PdfCommandSession, CommandLinePrintsWhatTheSessionPrints) {
    openPreparedDossier();
    // The command line first: nothing of the dossier is loaded yet.
    std::vector<ReportPages> fromCommand;
    for (const LayoutCase& c : kCases) fromCommand.push_back(commandLine(c));

    // Each family's own setting is there.
    EXPECT_TRUE(allText(fromCommand[0]).contains(QStringLiteral("Adresse : 12 rue des Oliviers, Blida")));
    EXPECT_TRUE(allText(fromCommand[0]).contains(QStringLiteral("SARL ALPHA")));
    EXPECT_TRUE(allText(fromCommand[1]).contains(QStringLiteral("A-000123")));
    EXPECT_TRUE(fromCommand[2].pages[0].findNamed(QStringLiteral("vSolde"))); // the printed balance
    EXPECT_EQ(fromCommand[3].setup.paper, report::Paper::A4);

    showMainWindow([](QDialog* d) {
        answerLogin(d, QStringLiteral("CAISSE"), QStringLiteral("PW"));
        return -1;
    });
    ASSERT_FALSE(frm->SessionCancelled);
    for (size_t i = 0; i < std::size(kCases); ++i) {
        SCOPED_TRACE(kCases[i].layout);
        expectSamePages(fromCommand[i], session(kCases[i]));
    }
}

} // namespace

// `nardex --pdf` onto a disk that fills up: no paper cut short under its
// name, the reason said with the folder, a failing exit, and yesterday's paper
// of that name left as it was.
TEST_F(PdfCommandSession, OnAFullDiskTheCommandLineFailsAndKeepsTheEarlierPaper) {
    const SmallDiskRun run = RunOnSmallDisk(QStringLiteral("PdfCommandSession.OnASmallDisk"), QStringLiteral("1m"));
    if (run.unavailable) GTEST_SKIP() << "no user namespace here: " << run.failure.toStdString();
    EXPECT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
}

// Into a folder that does not exist: the reason in French, naming it.
TEST_F(PdfCommandSession, IntoAMissingFolderTheCommandLineSaysSoInFrench) {
    openPreparedDossier();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("absent/facture.pdf"));
    QString msg;
    EXPECT_EQ(RunPdfCommandLine({QStringLiteral("TfrmRptFact"), QStringLiteral("1"), file}, &msg), 1);
    EXPECT_EQ(msg,
              QStringLiteral("Impossible d'écrire le fichier : ") + file + QStringLiteral("\rLe dossier ") +
                  dir.filePath(QStringLiteral("absent")) +
                  QStringLiteral(" n'existe pas.\rAucun fichier n'a été créé."));
}

TEST_F(PdfCommandSession, OnASmallDisk) {
    const QString small = SmallDiskFolder();
    if (small.isEmpty()) GTEST_SKIP() << "run by the full-disk case in a namespace of its own";
    openPreparedDossier();
    const QString earlier = small + QStringLiteral("/facture.pdf");
    const QString fresh = small + QStringLiteral("/nouvelle.pdf");
    {
        QFile out(earlier);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("la facture d'hier");
    }
    ASSERT_TRUE(FillDiskBut(small, 8 * 1024));
    const QString full = QStringLiteral("\rLe disque est plein dans le dossier ") + small + QLatin1Char('.');
    QString msg;
    EXPECT_EQ(RunPdfCommandLine({QStringLiteral("TfrmRptFact"), QStringLiteral("1"), earlier}, &msg), 1);
    EXPECT_EQ(msg,
              QStringLiteral("Impossible d'écrire le fichier : ") + earlier + full +
                  QStringLiteral("\rLe fichier qui portait déjà ce nom est inchangé."));
    QFile in(earlier);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("la facture d'hier"));
    EXPECT_EQ(RunPdfCommandLine({QStringLiteral("TfrmRptFact"), QStringLiteral("1"), fresh}, &msg), 1);
    EXPECT_EQ(msg,
              QStringLiteral("Impossible d'écrire le fichier : ") + fresh + full +
                  QStringLiteral("\rAucun fichier n'a été créé."));
    EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("facture.pdf"), QStringLiteral("filler")}));
}
