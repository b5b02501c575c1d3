/*
 * Runs pdftotext and pdfinfo as child processes and turns their standard output into text,
 * positioned words or a page count, and reads zip members through libzip. Failures come back as an
 * empty result or -1 and not as test failures, so the calling test has to check for them. PdfWords
 * supplies the boxes that PdfWordOverlaps compares; the other functions stand alone.
 */
#include "support/PdfFiles.h"
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <zip.h>

QString PdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // False when the program could not be started as well as after 30 seconds, so a missing tool
    // also gives the empty result.
    if (!p.waitForFinished(30000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::vector<PdfWord> PdfWords(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // One pattern matches both page openings and words, so the matches arrive in document order
    // and each word belongs to the last page counted.
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        QString text = m.captured(5);
        // The ampersand is decoded last: the text "&amp;lt;" must become "&lt;", and decoding it
        // first would turn it into "<".
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&#39;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        words.push_back(
            {page, QRectF(x0, y0, m.captured(3).toDouble() - x0, m.captured(4).toDouble() - y0), std::move(text)});
    }
    return words;
}

QStringList PdfWordOverlaps(const std::vector<PdfWord>& words) {
    std::vector<const PdfWord*> sorted;
    for (const PdfWord& w : words) sorted.push_back(&w);
    // With each page sorted by top edge, the inner loop below can stop at the first word starting
    // at or under the current word's bottom, since every later one lies lower still.
    std::sort(sorted.begin(), sorted.end(), [](const PdfWord* a, const PdfWord* b) {
        return a->page != b->page ? a->page < b->page : a->box.top() < b->box.top();
    });
    QStringList out;
    for (size_t a = 0; a < sorted.size(); ++a)
        for (size_t b = a + 1;
             b < sorted.size() && sorted[b]->page == sorted[a]->page && sorted[b]->box.top() < sorted[a]->box.bottom();
             ++b) {
            const QRectF both = sorted[a]->box.intersected(sorted[b]->box);
            const double lower = std::min(sorted[a]->box.height(), sorted[b]->box.height());
            // Boxes that merely touch are let through: for words 10 and 12 points high, the shared
            // area must be over 1 point wide and over 4 points high.
            if (both.width() > 1 && both.height() > 0.4 * lower)
                out << QStringLiteral("page %1: '%2' over '%3'")
                           .arg(sorted[a]->page)
                           .arg(sorted[a]->text, sorted[b]->text);
        }
    return out;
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
