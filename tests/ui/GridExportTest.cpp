// Export of what a grid shows into an .xlsx workbook.
#include <gtest/gtest.h>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTableView>
#include <QDesktopServices>
#include <QTextBrowser>
#include <QUrl>
#include <unistd.h>
#include <sys/stat.h>
#include <zip.h>

#include "fb/Query.h"
#include "support/DossierDb.h"
#include "support/TestEnv.h"
#include "support/XlsxSheet.h"
#include "platform/UserFolders.h"
#include "ui/GridExport.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

class GridExportTest : public DossierDbTest {};

QString zipEntry(const QString& file, const char* entry) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &err);
    if (!z) return QString();
    QByteArray out;
    if (zip_file_t* f = zip_fopen(z, entry, 0)) {
        char buf[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, int(n));
        zip_fclose(f);
    }
    zip_close(z);
    return QString::fromUtf8(out);
}

TEST_F(GridExportTest, WritesTheVisibleColumnsAsText) {
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Code "), QStringLiteral("Désignation"), QStringLiteral("Caché")});
    const char* cells[2][3] = {{"A1 ", "Eau minérale", "x1"}, {"B2", "Jus d'orange", "x2"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) model.setItem(r, c, new QStandardItem(QString::fromUtf8(cells[r][c])));
    QTableView view;
    view.setModel(&model);
    view.setColumnHidden(2, true);
    view.setColumnWidth(1, 210);

    const QString file = testHome() + QStringLiteral("export-test.xlsx");
    EXPECT_EQ(ExportGridToExcel(&view, file), file);
    const QString strings = zipEntry(file, "xl/sharedStrings.xml");
    const QString sheet = zipEntry(file, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(strings.isEmpty());
    // each text as shown, without a blank before it
    const SheetRead read = ReadSheet(file);
    const std::pair<const char*, const char*> texts[] = {{"A1", "Code"}, {"B1", "Désignation"},
                                                         {"A3", "A1"},   {"B3", "Eau minérale"},
                                                         {"A4", "B2"},   {"B4", "Jus d'orange"}};
    for (const auto& [ref, text] : texts) EXPECT_EQ(read.at(QString::fromLatin1(ref)), QString::fromUtf8(text)) << ref;
    EXPECT_FALSE(strings.contains(QStringLiteral("Caché")));
    EXPECT_FALSE(strings.contains(QStringLiteral("x1")));
    // Titles on row 1, row 2 empty, data from row 3.
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"A1\"")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"A2\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"B4\"")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"C3\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<cols>")));
}

// The article list's amounts: shown with their thousands grouped and two
// decimals, exported as numbers with the listings' format (a spreadsheet adds
// them up), quantities with the decimals they show; texts stay texts.
TEST_F(GridExportTest, AmountsShowGroupedAndGoOutAsNumbersWithTheListingsFormat) {
    conn().ExecuteImmediate(QStringLiteral(
        "INSERT INTO FART (ID_ART, REF, DESIG, P_VENTE, QT_ST) VALUES (9001, '007', 'Eau minérale', 4007.59, 95.5)"));
    conn().ExecuteImmediate(
        QStringLiteral("INSERT INTO FART (ID_ART, REF, DESIG, P_VENTE, QT_ST) VALUES (9002, '12', 'Jus', 320, 290)"));
    conn().Commit();
    QTableView view;
    auto* model = new UQueryModel(conn(),
                                  QStringLiteral("SELECT ID_ART, REF, DESIG, P_VENTE, QT_ST FROM FART "
                                                 "WHERE ID_ART >= 9001 ORDER BY ID_ART"),
                                  &view);
    model->open();
    view.setModel(model);
    EXPECT_EQ(model->index(0, 3).data().toString(), QStringLiteral("4 007.59"));
    EXPECT_EQ(model->index(1, 3).data().toString(), QStringLiteral("320.00"));
    EXPECT_EQ(model->index(0, 4).data().toString(), QStringLiteral("95.5"));

    const QString file = testHome() + QStringLiteral("amounts.xlsx");
    ASSERT_EQ(ExportGridToExcel(&view, file), file);
    const SheetRead sheet = ReadSheet(file);
    struct Cell {
        const char* ref;
        const char* value;
        bool number;
        const char* format;
    } cells[] = {
        {"A3", "9001", true, "0"},          {"B3", "007", false, "@"}, // a code keeps its zeros
        {"C3", "Eau minérale", false, "@"}, {"D3", "4007.59", true, "#,##0.00"}, {"D4", "320", true, "#,##0.00"},
        {"E3", "95.5", true, "#,##0.0"},    {"E4", "290", true, "#,##0"},
    };
    for (const Cell& c : cells) {
        const QString ref = QString::fromLatin1(c.ref);
        EXPECT_EQ(sheet.at(ref), QString::fromUtf8(c.value)) << c.ref;
        EXPECT_EQ(sheet.styles.at(ref).number, c.number) << c.ref;
        EXPECT_EQ(sheet.styles.at(ref).numFmt, QString::fromLatin1(c.format)) << c.ref;
    }
}

// Dates and times go out as the workbook's dates, shown as the grid shows
// them, a date the grid holds as text too; a text shown with blanks around it
// goes out without them.
TEST_F(GridExportTest, DatesAndTimesAreDatesAndTextsHaveNoLeadingBlank) {
    QStandardItemModel model(1, 5);
    model.setHorizontalHeaderLabels({QStringLiteral("Client"), QStringLiteral("Date"), QStringLiteral("Saisie"),
                                     QStringLiteral("Heure"), QStringLiteral("Echéance")});
    const QDate day(2026, 12, 16);
    const QVariant values[] = {QStringLiteral(" CLIENT 1"), day, QDateTime(day, QTime(14, 30)), QTime(9, 15, 30),
                               QStringLiteral("31/01/2027")};
    for (int c = 0; c < 5; ++c) {
        auto* item = new QStandardItem;
        item->setData(values[c], Qt::EditRole);
        model.setItem(0, c, item);
    }
    QTableView view;
    view.setModel(&model);
    const QString file = testHome() + QStringLiteral("dates.xlsx");
    ASSERT_EQ(ExportGridToExcel(&view, file), file);
    const SheetRead sheet = ReadSheet(file);
    const double serial = QDate(1899, 12, 30).daysTo(day);
    struct Cell {
        const char* ref;
        double value; // a number, or -1: a text
        const char* format;
    } cells[] = {{"B3", serial, "dd/mm/yyyy"},
                 {"C3", serial + (14 * 60 + 30) / 1440.0, "dd/mm/yyyy hh:mm:ss"},
                 {"D3", (9 * 3600 + 15 * 60 + 30) / 86400.0, "hh:mm:ss"},
                 {"E3", double(QDate(1899, 12, 30).daysTo(QDate(2027, 1, 31))), "dd/mm/yyyy"}};
    EXPECT_EQ(sheet.at(QStringLiteral("A3")), QStringLiteral("CLIENT 1"));
    EXPECT_FALSE(sheet.styles.at(QStringLiteral("A3")).number);
    for (const Cell& c : cells) {
        const QString ref = QString::fromLatin1(c.ref);
        EXPECT_TRUE(sheet.styles.at(ref).number) << c.ref;
        EXPECT_NEAR(sheet.at(ref).toDouble(), c.value, 1e-9) << c.ref;
        EXPECT_EQ(sheet.styles.at(ref).numFmt, QString::fromLatin1(c.format)) << c.ref;
    }
}

TEST_F(GridExportTest, AListWhoseReadingFailsIsNotWrittenInPart) {
    auto execDm = [&](const QString& sql) { fb::Query(conn(), sql).ExecSQL(); };
    for (int id = 1; id <= 10; ++id)
        execDm(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, CODE_B) VALUES (%1, 'Article %1', '%1')").arg(id));
    // The sixth row cannot be computed: the list reads its first rows, then fails
    // on a later batch.
    UQueryModel model(conn(), QStringLiteral("SELECT ID_ART, DESIG, 100 / (ID_ART - 6) AS Q FROM FART"));
    model.setFirstBatch(2);
    model.setBatchSize(2);
    QTableView view;
    view.setModel(&model);
    model.open();
    ASSERT_EQ(model.rowCount(), 2);

    // The export tells its caller why, and shows nothing itself.
    MsgBoxScript boxes;
    const QString file = testHome() + QStringLiteral("export-partial.xlsx");
    QString error;
    EXPECT_EQ(ExportGridToExcel(&view, file, QString(), &error), QString());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("Toutes les lignes n'ont pas pu être lues : l'exportation est annulée.\r")))
        << error.toStdString();
    EXPECT_LT(model.rowCount(), 10);

    // Read again in full, the list exports.
    execDm(QStringLiteral("DELETE FROM FART WHERE ID_ART = 6"));
    model.open();
    EXPECT_EQ(ExportGridToExcel(&view, file, QString(), &error), file);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(model.rowCount(), 9);
}

} // namespace

// The export holds the dossier's data: its owner's only whatever the umask,
// also over a file readable by others.
TEST_F(GridExportTest, IsWrittenForItsOwnerOnlyWhateverTheUmask) {
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("Eau")));
    QTableView view;
    view.setModel(&model);
    const QString file = testHome() + QStringLiteral("export-private.xlsx");
    QFile::remove(file);
    const mode_t old = ::umask(0);
    const QString first = ExportGridToExcel(&view, file);
    struct stat st {};
    ::stat(QFile::encodeName(file).constData(), &st);
    const unsigned firstMode = st.st_mode & 0777;
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    const QString again = ExportGridToExcel(&view, file);
    ::umask(old);
    EXPECT_EQ(first, file);
    EXPECT_EQ(again, file);
    EXPECT_EQ(firstMode, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// An export without a file name goes into the user's own temporary folder
// (private to him, never one folder shared by every user) and is opened
// there; where no application opens it, the user is told where it was written.
TEST_F(GridExportTest, TheExportGoesToTheUsersOwnFolderAndSaysWhereWhenItCannotBeOpened) {
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("A1")));
    QTableView view;
    view.setModel(&model);
    const QString own = UserTempFolder();
    ASSERT_FALSE(own.isEmpty());
    EXPECT_TRUE(QFileInfo(own).fileName().startsWith(QStringLiteral("nardex-"))) << own.toStdString();
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(own).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());

    // The desktop's opening, taken by a browser of our own (its setSource slot).
    QTextBrowser opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "setSource");
    MsgBoxScript box;
    const QString file = ExportGridToExcel(&view);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(own).absoluteFilePath());
    EXPECT_EQ(opened.source().toLocalFile(), file);
    EXPECT_TRUE(box.calls.empty());
    QFile::remove(file);

    // No application for it (a handler that cannot open anything): the
    // message names the file.
    QObject none;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &none, "noApplication");
    const bool openedAnyway = OpenExportedFile(own + QStringLiteral("/absent.xlsx"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_FALSE(openedAnyway);
    ASSERT_EQ(box.texts().size(), 1);
    EXPECT_TRUE(box.texts().front().contains(own + QStringLiteral("/absent.xlsx")))
        << box.texts().front().toStdString();
}
