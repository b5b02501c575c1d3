// A paper or a listing written to a disk that fills up is refused with the
// reason, naming the folder, and leaves an earlier file of its name as it was;
// a listing's workbook killed while it is written leaves nothing once the next
// file is written in its folder.
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>
#include "platform/SafeFiles.h"
#include "report/Outputs.h"
#include "report/PageStore.h"
#include "report/Report.h"
#include "ReportTestUtil.h"
#include "support/SmallDisk.h"
#include "support/StopPoint.h"
#include "support/XlsxSheet.h"

using namespace report;

namespace {

const char kKilledWorkbook[] = "NARDEX_TEST_WORKBOOK";

// A listing of `count` pages, a row of articles a line.
struct LongListing {
    QStandardItemModel model;
    ModelRows rows{&model};
    Report r;
    explicit LongListing(int count) {
        FillArticles(model, 48 * count);
        r.title = QStringLiteral("Liste des articles");
        r.addBand(BandKind::PageHeader, 40)
            ->addText("t", {0, 10, 400, 20}, QStringLiteral("Liste des articles"), ReportFont("Arial", 12, Bold));
        Band* d = r.addBand(BandKind::Detail, 20);
        d->addField("c", {0, 2, 80, 16}, [this] { return rows.field("CODE"); });
        d->addField("d", {90, 2, 200, 16}, [this] { return rows.field("DESIG"); });
        d->addField(
            "p", {300, 2, 100, 16}, [this] { return rows.field("PRIX"); }, ReportFont(), Qt::AlignRight);
        r.source = &rows;
    }
};

// Pages whose amounts libxlsxwriter writes with sixteen digits ("65.10" as
// 65.09999999999999): the workbook's archive is rewritten after it is written.
ReportPages amountPages() {
    ReportPages pages;
    pages.title = QStringLiteral("Montants");
    for (int p = 0; p < 3; ++p) {
        Page page;
        page.size = QSizeF(794, 1123);
        for (int i = 0; i < 40; ++i) {
            Item it;
            it.rect = QRectF(0, 20 + 25 * i, 100, 16);
            it.text = QStringLiteral("%1.10").arg(65 + i);
            page.items.push_back(it);
        }
        pages.pages.push_back(page);
    }
    return pages;
}

QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(FullDiskOutput, PapersAndWorkbooksOnAFullDiskAreRefusedAndTheEarlierFileKept) {
    const SmallDiskRun run = RunOnSmallDisk(QStringLiteral("FullDiskOutputChild.OnASmallDisk"), QStringLiteral("6m"));
    if (run.unavailable) GTEST_SKIP() << "no user namespace here: " << run.failure.toStdString();
    EXPECT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
}

TEST(FullDiskOutputChild, OnASmallDisk) {
    const QString small = SmallDiskFolder();
    if (small.isEmpty()) GTEST_SKIP() << "run by FullDiskOutput in a namespace of its own";
    LongListing listing(300);
    const ReportPages pages = listing.r.generate();
    ASSERT_GT(pages.count(), 250);
    PageStore store;
    listing.r.generateTo(store);

    const QString pdf = small + QStringLiteral("/liste.pdf");
    const QString xlsx = small + QStringLiteral("/liste.xlsx");
    for (const QString& f : {pdf, xlsx}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("la liste d'hier");
    }
    ASSERT_TRUE(FillDiskBut(small, 64 * 1024));
    const QString full = QStringLiteral("le disque est plein dans le dossier ") + small;
    const QStringList before{QStringLiteral("filler"), QStringLiteral("liste.pdf"), QStringLiteral("liste.xlsx")};

    struct Output {
        const char* what;
        std::function<bool(QString*)> write;
        QString file;
    } outputs[] = {
        {"pdf, pages in memory", [&](QString* why) { return WritePdf(pages, pdf, why); }, pdf},
        {"pdf, pages from a store", [&](QString* why) { return WritePdf(store, pdf, why); }, pdf},
        {"pdf, a range of the store", [&](QString* why) { return WritePdf(store, pdf, 1, 0, 2, why); }, pdf},
        {"pdf, as generated", [&](QString* why) { return WritePdf(listing.r, pdf, why); }, pdf},
        {"xlsx, pages in memory", [&](QString* why) { return WriteXlsx(pages, xlsx, why); }, xlsx},
        {"xlsx, pages from a store", [&](QString* why) { return WriteXlsx(store, xlsx, why); }, xlsx},
    };
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.what);
        QString why;
        EXPECT_FALSE(o.write(&why));
        EXPECT_EQ(why, full);
        EXPECT_EQ(bytesOf(o.file), QByteArray("la liste d'hier"));
        EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden), before);
        EXPECT_EQ(FileNotWrittenText(o.file, why),
                  QStringLiteral("Impossible d'écrire le fichier : ") + o.file +
                      QStringLiteral("\rLe disque est plein dans le dossier ") + small +
                      QStringLiteral(".\rLe fichier qui portait déjà ce nom est inchangé."));
    }

    // With room again, the same papers are written whole.
    ASSERT_TRUE(QFile::remove(small + QStringLiteral("/filler")));
    QString why;
    ASSERT_TRUE(WritePdf(store, pdf, &why)) << why.toStdString();
    EXPECT_EQ(PdfPageCount(pdf), pages.count());
    ASSERT_TRUE(WriteXlsx(store, xlsx, &why)) << why.toStdString();
    EXPECT_EQ(ReadSheet(xlsx).at(QStringLiteral("A1")), QStringLiteral("Liste des articles"));
}

// Run by the kill test below as a process of its own: writes the workbook
// named by the environment.
TEST(WorkbookKillChild, WritesTheWorkbookNamedByTheEnvironment) {
    const QString file = qEnvironmentVariable(kKilledWorkbook);
    if (file.isEmpty()) GTEST_SKIP() << "only as the kill test's child process";
    EXPECT_TRUE(WriteXlsx(amountPages(), file));
}

TEST(FullDiskOutput, WhatAKilledWriterLeftGoesAtTheNextFileWrittenInItsFolder) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("liste.xlsx"));
    // Killed while libzip writes the workbook's archive under a name of its
    // own, beside the workbook's partial.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kKilledWorkbook), file);
    const QString failure =
        KillChildAtStopPoint(QStringLiteral("WorkbookKillChild.WritesTheWorkbookNamedByTheEnvironment"),
                             QStringLiteral("workbook-archive-writing"), env);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 2) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(left[0].startsWith(QStringLiteral("liste.xlsx.partiel-"))) << left[0].toStdString();
    EXPECT_TRUE(left[1].startsWith(left[0] + QLatin1Char('.'))) << left[1].toStdString();

    // A partial of another file, of a program that ended, and one of a
    // program still running (this one: its own partial is never touched).
    const QString dead = dir.filePath(QStringLiteral("facture.pdf.partiel-%1").arg(EndedProcessId()));
    const QString running = dir.filePath(QStringLiteral("journal.pdf.partiel-%1.Ab12Cd").arg(::getpid()));
    for (const QString& f : {dead, running}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }

    // The next paper written in that folder, under another name.
    LongListing listing(1);
    ASSERT_TRUE(WritePdf(listing.r.generate(), dir.filePath(QStringLiteral("autre.pdf"))));
    left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, (QStringList{QStringLiteral("autre.pdf"), QFileInfo(running).fileName()}));
}
