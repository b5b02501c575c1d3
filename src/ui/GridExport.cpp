// Export of what a grid shows into an .xlsx workbook (libxlsxwriter), opened
// with the desktop's application for it.
#include "ui/GridExport.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableView>
#include <QUrl>
#include <algorithm>
#include <map>
#include <optional>
#include <xlsxwriter.h>

#include "fb/Query.h" // Money as a QVariant
#include "platform/SafeFiles.h"
#include "platform/WorkbookNumbers.h"
#include "platform/UserFolders.h"
#include "ui/UMsgBox.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"

namespace {

struct CursorGuard {
    CursorGuard() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorGuard() { QGuiApplication::restoreOverrideCursor(); }
};

// A cell holds at most 32767 characters.
QByteArray cellText(const QString& text) { return text.trimmed().left(32767).toUtf8(); }

// A date, a time or both of the grid as the workbook's date and time (days
// from 30 December 1899, the time as a fraction of the day) with the format
// showing what the grid shows; none for anything else. A text the grid shows
// as a date ("dd/MM/yyyy") is a date too.
struct DateCell {
    double serial = 0;
    const char* format = "dd/mm/yyyy";
};
std::optional<DateCell> dateOf(const QVariant& raw, const QString& shown) {
    if (!raw.isValid() || raw.isNull()) return std::nullopt;
    const qsizetype colons = shown.trimmed().count(QLatin1Char(':'));
    const bool seconds = colons >= 2;
    auto dayPart = [](const QTime& t) { return t.msecsSinceStartOfDay() / 86400000.0; };
    switch (raw.metaType().id()) {
    case QMetaType::QDate: return DateCell{WorkbookDateSerial(raw.toDate())};
    case QMetaType::QDateTime: {
        const QDateTime dt = raw.toDateTime();
        if (colons == 0) return DateCell{WorkbookDateSerial(dt.date())};
        return DateCell{WorkbookDateSerial(dt.date()) + dayPart(dt.time()),
                        seconds ? "dd/mm/yyyy hh:mm:ss" : "dd/mm/yyyy hh:mm"};
    }
    case QMetaType::QTime: return DateCell{dayPart(raw.toTime()), seconds ? "hh:mm:ss" : "hh:mm"};
    case QMetaType::QString:
        if (const QDate d = ReadPrintedDate(shown); d.isValid()) return DateCell{WorkbookDateSerial(d)};
        return std::nullopt;
    default: return std::nullopt;
    }
}

// A numeric value of the grid (an amount, a quantity, a number) as a number
// of the workbook, with the decimals the grid shows it with; anything else
// (texts, dates, codes held as text) is none and stays a text.
std::optional<std::pair<double, int>> numberOf(const QVariant& raw, const QString& shown) {
    if (!raw.isValid() || raw.isNull()) return std::nullopt;
    double value = 0;
    if (raw.metaType() == QMetaType::fromType<Money>()) {
        value = raw.value<Money>().toDouble();
    } else {
        switch (raw.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float: value = raw.toDouble(); break;
        default: return std::nullopt;
        }
    }
    const QString t = shown.trimmed();
    const qsizetype point = t.lastIndexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(std::min<qsizetype>(4, t.size() - point - 1));
    return std::make_pair(value, decimals);
}

QString defaultExportFile(const QString& tempDir) {
    QString dir = tempDir;
    if (dir.isEmpty()) dir = UserTempFolder();
    if (dir.isEmpty()) dir = QDir::tempPath();
    QDir().mkpath(dir);
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir +
        QStringLiteral("Export_%1.xlsx")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss_zzz")));
}

} // namespace

bool OpenExportedFile(const QString& file) {
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(file))) return true;
    InfoBox(QStringLiteral("Aucun programme n'a pu ouvrir le fichier.\rIl a été enregistré sous :\r") +
            QDir::toNativeSeparators(file));
    return false;
}

QString ExportGridToExcel(QAbstractItemView* grid, const QString& fileName, const QString& tempDir, QString* error) {
    // A caller that takes no message leaves it to be shown here.
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        else
            ErrorBox(message);
        return QString();
    };
    if (error) error->clear();
    if (!grid || !grid->model()) return QString();
    QAbstractItemModel* model = grid->model();
    CursorGuard busy;

    // Visible columns in the order the grid shows them.
    auto* table = qobject_cast<QTableView*>(grid);
    QList<int> columns;
    QList<int> widths;
    const int columnCount = model->columnCount();
    for (int visual = 0; visual < columnCount; ++visual) {
        int logical = visual;
        if (table) {
            logical = table->horizontalHeader()->logicalIndex(visual);
            if (logical < 0 || table->isColumnHidden(logical)) continue;
            widths << table->columnWidth(logical);
        } else {
            widths << 100;
        }
        columns << logical;
    }
    // Lists fetch their rows as they are shown: the export takes them all.
    while (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
    // A list whose reading failed (now or while it was scrolled) holds only part
    // of its rows: a partial workbook is never written.
    if (UQueryModel* qm = GridQueryModel(grid); qm && !qm->lastError().isEmpty()) {
        return fail(QStringLiteral("Toutes les lignes n'ont pas pu être lues : l'exportation est annulée.\r") +
                    qm->lastError());
    }

    const QString target = fileName.isEmpty() ? defaultExportFile(tempDir) : fileName;
    // The workbook holds the dossier's data: private to its user, and under
    // its name only once complete.
    QString failure;
    const bool written = WritePrivateFile(
        target,
        [&](const QString& partial) {
            const QByteArray path = QFile::encodeName(partial);
            lxw_workbook* wb = workbook_new(path.constData());
            if (!wb) return false;
            lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
            lxw_format* title = workbook_add_format(wb);
            format_set_bold(title);
            format_set_bottom(title, LXW_BORDER_THIN);
            lxw_format* text = workbook_add_format(wb);
            format_set_num_format(text, "@");
            // Amounts as the listings write them: numbers, grouped thousands and
            // the decimals shown (one format per count of decimals); whole
            // numbers without a grouped format are codes and ids ("0").
            std::map<int, lxw_format*> amountFormats;
            auto amountFormat = [&](int decimals) {
                lxw_format*& f = amountFormats[decimals];
                if (!f) {
                    f = workbook_add_format(wb);
                    format_set_num_format(f, WorkbookAmountFormat(decimals).constData());
                }
                return f;
            };
            lxw_format* whole = workbook_add_format(wb);
            format_set_num_format(whole, "0");
            std::map<QByteArray, lxw_format*> dateFormats;
            auto dateFormat = [&](const char* code) {
                lxw_format*& f = dateFormats[QByteArray(code)];
                if (!f) {
                    f = workbook_add_format(wb);
                    format_set_num_format(f, code);
                }
                return f;
            };

            for (int c = 0; c < columns.size(); ++c) {
                // Grid pixels to Excel character widths (about 7 pixels a character).
                const double w = std::clamp(widths[c] / 7.0, 4.0, 80.0);
                worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), w, text);
                const QString caption = model->headerData(columns[c], Qt::Horizontal, Qt::DisplayRole).toString();
                worksheet_write_string(ws, 0, lxw_col_t(c), cellText(caption).constData(), title);
            }
            // Row 2 stays empty; the data starts on row 3: numbers as numbers,
            // dates and times as dates, everything else as the text the grid shows.
            const int rows = std::min(model->rowCount(), int(LXW_ROW_MAX) - 3);
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns.size(); ++c) {
                    const QModelIndex at = model->index(r, columns[c]);
                    const QString value = at.data(Qt::DisplayRole).toString();
                    const QVariant raw = at.data(Qt::EditRole);
                    if (const auto n = numberOf(raw, value)) {
                        const bool integral = raw.metaType() != QMetaType::fromType<Money>() &&
                            raw.metaType().id() != QMetaType::Double && raw.metaType().id() != QMetaType::Float;
                        worksheet_write_number(ws, lxw_row_t(r + 2), lxw_col_t(c), n->first,
                                               integral ? whole : amountFormat(n->second));
                        continue;
                    }
                    if (const auto d = dateOf(raw, value)) {
                        worksheet_write_number(ws, lxw_row_t(r + 2), lxw_col_t(c), d->serial, dateFormat(d->format));
                        continue;
                    }
                    const QByteArray shown = cellText(value);
                    if (!shown.isEmpty())
                        worksheet_write_string(ws, lxw_row_t(r + 2), lxw_col_t(c), shown.constData(), text);
                }
            }
            const lxw_error err = workbook_close(wb);
            if (err != LXW_NO_ERROR) {
                // The library's words go to the log; the user reads what failed where.
                qWarning().noquote() << "Classeur non écrit :" << target << lxw_strerror(err);
                return false;
            }
            return ShortestWorkbookNumbers(partial, &failure);
        },
        &failure);
    if (!written) return fail(FileNotWrittenText(target, failure));
    if (fileName.isEmpty()) OpenExportedFile(target);
    return target;
}
