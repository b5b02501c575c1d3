/*
 * Opens the workbook, finds the sheet by its name, selects it and copies its cells row by row,
 * cellText turning each into text by its type. The first row becomes the header that column()
 * searches, the others the data rows. A Handle on the stack closes the workbook however the
 * reading ends. Rows are stored while they are read, so after a failure the sheet may be partly
 * filled.
 */
#include "platform/XlsSheet.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <freexl.h>

int XlsSheet::column(const QString& name) const {
    // Of two headers with the same name the first wins.
    for (int i = 0; i < header.size(); ++i)
        if (header[i].compare(name.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

namespace {

// A number cell's value as the shortest decimal text that gives it back.
QString numberText(double v) {
    // Without this, 100000 would match at one digit as "1e+05" and be printed with ten decimals.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    // 65.1 fails with one digit ("7e+01") and with two ("65") and stops at three; 17 digits are
    // enough to give back any finite double.
    for (int digits = 1; digits <= 17; ++digits) {
        const QString t = QString::number(v, 'g', digits);
        if (t.toDouble() == v) return t.contains(QLatin1Char('e')) ? QString::number(v, 'f', 10) : t;
    }
    return QString::number(v, 'f', 10);
}

QString cellText(const FreeXL_CellValue& c) {
    switch (c.type) {
    case FREEXL_CELL_INT: return QString::number(c.value.int_value);
    case FREEXL_CELL_DOUBLE: return numberText(c.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return c.value.text_value ? QString::fromUtf8(c.value.text_value) : QString();
    default: return QString();
    }
}

struct Handle {
    const void* h = nullptr;
    ~Handle() {
        if (h) freexl_close(h);
    }
};

} // namespace

bool ReadXlsSheet(const QString& path, const QString& sheetName, XlsSheet& sheet, QString* error) {
    auto failed = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    // Emptied first, so that nothing of an earlier read stays when this one fails.
    sheet = XlsSheet();
    if (!QFileInfo(path).isFile()) return failed(QStringLiteral("Le classeur %1 est introuvable.").arg(path));
    Handle x;
    const QByteArray file = QFile::encodeName(path);
    if (freexl_open(file.constData(), &x.h) != FREEXL_OK)
        return failed(QStringLiteral("Le classeur %1 ne peut pas être lu (fichier Excel 97-2003 attendu).").arg(path));
    unsigned int count = 0;
    // A count that cannot be had is taken as zero and ends in the missing sheet message.
    if (freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) count = 0;
    int found = -1;
    for (unsigned int i = 0; i < count && found < 0; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(x.h, static_cast<unsigned short>(i), &name) == FREEXL_OK && name &&
            QString::fromUtf8(name).compare(sheetName, Qt::CaseInsensitive) == 0)
            found = int(i);
    }
    if (found < 0) return failed(QStringLiteral("La feuille « %1 » manque dans le classeur %2.").arg(sheetName, path));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(x.h, static_cast<unsigned short>(found)) != FREEXL_OK ||
        freexl_worksheet_dimensions(x.h, &rows, &cols) != FREEXL_OK)
        return failed(QStringLiteral("La feuille « %1 » du classeur %2 ne peut pas être lue.").arg(sheetName, path));
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(x.h, r, c, &v) != FREEXL_OK)
                return failed(QStringLiteral("La cellule %1, %2 de la feuille « %3 » ne peut pas être lue.")
                                  .arg(r + 1)
                                  .arg(c + 1)
                                  .arg(sheetName));
            row << cellText(v);
        }
        // A sheet without rows never gets here: the result is true, with an empty header.
        if (r == 0) {
            for (QString& h : row) h = h.trimmed();
            sheet.header = row;
        } else {
            sheet.rows.push_back(row);
        }
    }
    return true;
}
