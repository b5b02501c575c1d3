#pragma once
#include <QProcess>
#include <QStandardItemModel>
#include <QString>
#include <zip.h>
#include "report/PageModel.h"

// Text of a PDF file as pdftotext reads it (layout kept); empty when it fails.
inline QString PdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int PdfPageCount(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(30000)) return -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// One member of a zip file (an .xlsx part).
inline QByteArray ZipMember(const QString& file, const char* member) {
    int err = 0;
    zip_t* z = zip_open(file.toLocal8Bit().constData(), ZIP_RDONLY, &err);
    if (!z) return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, member, 0, &st) == 0) {
        zip_file_t* f = zip_fopen(z, member, 0);
        if (f) {
            out.resize(qsizetype(st.size));
            zip_fread(f, out.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(z);
    return out;
}

// A model of n rows: CODE "A001".., DESIG "Article n", FAM "F" + n/10, PRIX n.
inline void FillArticles(QStandardItemModel& m, int n) {
    m.clear();
    m.setHorizontalHeaderLabels(
        {QStringLiteral("CODE"), QStringLiteral("DESIG"), QStringLiteral("FAM"), QStringLiteral("PRIX")});
    for (int i = 1; i <= n; ++i) {
        QList<QStandardItem*> row;
        row << new QStandardItem(QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0')))
            << new QStandardItem(QStringLiteral("Article %1").arg(i))
            << new QStandardItem(QStringLiteral("F%1").arg((i - 1) / 10)) << new QStandardItem(QString::number(i));
        m.appendRow(row);
    }
}

inline int CountTexts(const report::Page& p, const QString& prefix) {
    int n = 0;
    for (const auto& it : p.items)
        if (it.kind == report::ItemKind::Text && it.text.startsWith(prefix)) ++n;
    return n;
}
