#include "sales/SheetWriter.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QUrl>
#include <xlsxwriter.h>

bool WriteSheetCells(const SheetCells& m, const QString& fileName, QString* why) {
    if (why) why->clear();
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook* wb = workbook_new(path.constData());
    auto fail = [&](const QString& reason) {
        QFile::remove(fileName);
        if (why) *why = reason;
        return false;
    };
    if (!wb) return fail(QStringLiteral("le fichier ne peut pas être créé."));
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    std::map<SheetStyle, lxw_format*> formats;
    auto formatOf = [&](const SheetStyle& st) -> lxw_format* {
        if (st.plain()) return nullptr;
        auto it = formats.find(st);
        if (it != formats.end()) return it->second;
        lxw_format* f = workbook_add_format(wb);
        if (st.bold) format_set_bold(f);
        if (st.italic) format_set_italic(f);
        if (st.size) format_set_font_size(f, st.size);
        if (st.align == 1) format_set_align(f, LXW_ALIGN_LEFT);
        if (st.align == 2) format_set_align(f, LXW_ALIGN_RIGHT);
        if (st.bottom) format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
        if (st.bTop) format_set_top(f, LXW_BORDER_THICK);
        if (st.bLeft) format_set_left(f, LXW_BORDER_THICK);
        if (st.bRight) format_set_right(f, LXW_BORDER_THICK);
        if (st.bBottom) format_set_bottom(f, LXW_BORDER_THICK);
        formats[st] = f;
        return f;
    };
    lxw_error e = LXW_NO_ERROR;
    for (const auto& [w, width] : m.widths) {
        e = worksheet_set_column(ws, lxw_col_t(w), lxw_col_t(w), width, nullptr);
        if (e != LXW_NO_ERROR) break;
    }
    for (const auto& [pos, cell] : m.cells()) {
        if (e != LXW_NO_ERROR) break;
        const lxw_row_t r = lxw_row_t(pos.first - 1);
        const lxw_col_t c = lxw_col_t(pos.second);
        lxw_format* f = formatOf(cell.style);
        switch (cell.kind) {
        case SheetCell::Text:
            if (cell.text.isEmpty()) {
                if (f) e = worksheet_write_blank(ws, r, c, f);
            } else {
                e = worksheet_write_string(ws, r, c, cell.text.left(32767).toUtf8().constData(), f);
            }
            break;
        case SheetCell::Number: e = worksheet_write_number(ws, r, c, cell.number, f); break;
        case SheetCell::Blank:
            if (f) e = worksheet_write_blank(ws, r, c, f);
            break;
        }
    }
    const lxw_error closed = workbook_close(wb);
    if (e != LXW_NO_ERROR) return fail(QString::fromUtf8(lxw_strerror(e)));
    if (closed != LXW_NO_ERROR) return fail(QString::fromUtf8(lxw_strerror(closed)));
    return true;
}

void ReadShownGrid(QTableView* grid, QList<ShownColumn>& columns, QList<QStringList>& rows) {
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model) return;
    while (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
    QList<int> logical;
    QHeaderView* header = grid->horizontalHeader();
    for (int v = 0; v < model->columnCount(); ++v) {
        const int l = header->logicalIndex(v);
        if (l < 0 || grid->isColumnHidden(l)) continue;
        logical << l;
        columns << ShownColumn{model->headerData(l, Qt::Horizontal).toString(), grid->columnWidth(l)};
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList texts;
        for (int l : logical) texts << model->index(r, l).data(Qt::DisplayRole).toString();
        rows << texts;
    }
}

QString NewSheetFileName(const QString& dir, const QString& prefix) {
    QDir().mkpath(dir);
    return QDir(dir).filePath(
        QStringLiteral("%1_%2.xlsx")
            .arg(prefix, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss_zzz"))));
}

void OpenSheetFile(const QString& fileName) { QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)); }
