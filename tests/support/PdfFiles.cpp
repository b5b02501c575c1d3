#include "support/PdfFiles.h"
#include <QProcess>
#include <zip.h>

QString PdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PdfPageCount(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(30000)) return -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

QByteArray ZipMember(const QString& file, const char* member) {
    int err = 0;
    zip_t* z = zip_open(file.toLocal8Bit().constData(), ZIP_RDONLY, &err);
    if (!z) return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, member, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(z, member, 0)) {
            out.resize(qsizetype(st.size));
            zip_fread(f, out.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(z);
    return out;
}

void FillArticles(QStandardItemModel& m, int n) {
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
