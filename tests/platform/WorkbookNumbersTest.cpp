// A workbook's numbers rewritten in their shortest form: the sheets are
// rewritten in place, texts kept, and a rewrite killed part-way leaves the
// workbook as it was and nothing beside it.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <zip.h>

#include "platform/WorkbookNumbers.h"
#include "support/StopPoint.h"

namespace {

const char kChildWorkbook[] = "NARDEX_TEST_WORKBOOK";

const QByteArray kSheet = QByteArrayLiteral(
    "<sheetData><row><c><v>0.10000000000000001</v></c><c t=\"s\"><v>7</v></c>"
    "<c><v>1234.560000000000002</v></c><c t=\"str\"><v>1.50 DA</v></c></row></sheetData>");

// A workbook of two sheets: the first with numbers to shorten, the second
// already in its shortest form.
void writeWorkbook(const QString& file) {
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    static const QByteArray second = QByteArrayLiteral("<sheetData><row><c><v>2.5</v></c></row></sheetData>");
    const std::pair<const char*, const QByteArray*> entries[] = {{"xl/worksheets/sheet1.xml", &kSheet},
                                                                 {"xl/worksheets/sheet2.xml", &second}};
    for (const auto& [name, data] : entries) {
        zip_source_t* src = zip_source_buffer(za, data->constData(), zip_uint64_t(data->size()), 0);
        ASSERT_NE(src, nullptr);
        ASSERT_GE(zip_file_add(za, name, src, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(za), 0);
}

QByteArray sheetOf(const QString& file, const char* name) {
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    if (!za) return "unreadable";
    QByteArray out;
    if (zip_file_t* f = zip_fopen(za, name, 0)) {
        char buffer[4096];
        zip_int64_t got = 0;
        while ((got = zip_fread(f, buffer, sizeof buffer)) > 0) out.append(buffer, qsizetype(got));
        zip_fclose(f);
    }
    zip_discard(za);
    return out;
}

} // namespace

// Run by the kill test below as a process of its own: rewrites the workbook
// named by the environment.
TEST(WorkbookNumbersChild, RewritesTheWorkbookNamedByTheEnvironment) {
    const QString file = qEnvironmentVariable(kChildWorkbook);
    if (file.isEmpty()) GTEST_SKIP() << "only as the workbook test's child process";
    QString why;
    EXPECT_TRUE(ShortestWorkbookNumbers(file, &why)) << why.toStdString();
}

TEST(WorkbookNumbers, ShortestNumbersInPlaceAndNothingLeftWhenKilled) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Liste.xlsx"));
    writeWorkbook(file);
    ASSERT_FALSE(HasFatalFailure());

    // Killed once its sheets are rewritten, before the workbook is: the
    // workbook is the one it was, and no sheet stays beside it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildWorkbook), file);
    const QString failure =
        KillChildAtStopPoint(QStringLiteral("WorkbookNumbersChild.RewritesTheWorkbookNamedByTheEnvironment"),
                             QStringLiteral("workbook-sheets-rewritten"), env);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Liste.xlsx")});
    EXPECT_EQ(sheetOf(file, "xl/worksheets/sheet1.xml"), kSheet);

    // Rewritten to the end: numbers at their shortest, texts and shared
    // strings' indexes as they were, the sheet already shortest untouched.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QString why;
    ASSERT_TRUE(ShortestWorkbookNumbers(file, &why)) << why.toStdString();
    EXPECT_EQ(sheetOf(file, "xl/worksheets/sheet1.xml"),
              QByteArrayLiteral("<sheetData><row><c><v>0.1</v></c><c t=\"s\"><v>7</v></c>"
                                "<c><v>1234.56</v></c><c t=\"str\"><v>1.50 DA</v></c></row></sheetData>"));
    EXPECT_EQ(sheetOf(file, "xl/worksheets/sheet2.xml"),
              QByteArrayLiteral("<sheetData><row><c><v>2.5</v></c></row></sheetData>"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Liste.xlsx")});
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}
