#include "platform/WorkbookNumbers.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
#include <zip.h>
#include "platform/SafeFiles.h"

QByteArray WorkbookAmountFormat(int decimals) {
    QByteArray pattern("#,##0");
    if (decimals > 0) pattern += '.' + QByteArray(decimals, '0');
    return pattern;
}

QByteArray WorkbookDateFormat() { return QByteArrayLiteral("dd/mm/yyyy"); }

double WorkbookDateSerial(const QDate& date) { return double(QDate(1899, 12, 30).daysTo(date)); }

std::optional<PrintedNumber> ReadPrintedNumber(const QString& text, bool wholeNumbers) {
    static const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}(?: \\d{3})+(?:\\.(\\d{1,4}))?$"));
    static const QRegularExpression plain(QStringLiteral("^-?\\d+(?:\\.(\\d{1,4}))?$"));
    QString t = text.trimmed();
    t.replace(QChar(0x2212), QLatin1Char('-'));
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    t.replace(QChar(0x202F), QLatin1Char(' '));
    QRegularExpressionMatch m = grouped.match(t);
    if (!m.hasMatch()) {
        m = plain.match(t);
        if (!m.hasMatch()) return std::nullopt;
        if (!wholeNumbers && m.captured(1).isEmpty()) return std::nullopt;
    }
    // Leading zeros are a code's ("007", "007.5" are no figures the program prints).
    const QString digits = t.startsWith(QLatin1Char('-')) ? t.mid(1) : t;
    if (digits.size() > 1 && digits.at(0) == QLatin1Char('0') && digits.at(1).isDigit()) return std::nullopt;
    bool ok = false;
    const double v = QString(t).remove(QLatin1Char(' ')).toDouble(&ok);
    if (!ok) return std::nullopt;
    return PrintedNumber{v, int(m.captured(1).size())};
}

QDate ReadPrintedDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() != 10) return QDate();
    return QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
}

namespace {

// `xml` with every "<v>number</v>" in its shortest form, appended to `out`;
// true when a number changed. Every "<v>" of `xml` is closed in it.
bool appendShortest(const QByteArray& xml, QByteArray& out) {
    static const QByteArray open = QByteArrayLiteral("<v>"), close = QByteArrayLiteral("</v>");
    bool changed = false;
    qsizetype copied = 0, at = 0;
    while ((at = xml.indexOf(open, at)) >= 0) {
        const qsizetype from = at + open.size();
        const qsizetype to = xml.indexOf(close, from);
        if (to < 0) break;
        at = to + close.size();
        const char* first = xml.constData() + from;
        const char* last = xml.constData() + to;
        double value = 0;
        const auto read = std::from_chars(first, last, value);
        if (read.ec != std::errc() || read.ptr != last) continue; // a text, not a number
        char shortest[64];
        const auto written = std::to_chars(shortest, shortest + sizeof shortest, value);
        if (written.ec != std::errc()) continue;
        const qsizetype length = written.ptr - shortest;
        if (length == to - from && std::memcmp(shortest, first, size_t(length)) == 0) continue;
        out.append(xml.constData() + copied, from - copied);
        out.append(shortest, length);
        copied = to;
        changed = true;
    }
    out.append(xml.constData() + copied, xml.size() - copied);
    return changed;
}

// A file without a name in `folder`, open for reading and writing: what a
// rewrite killed part-way had written goes with its process, and nothing is
// left beside the workbook. Where the file system has no such files, a named
// one is made and its name removed at once. -1 when none can be made.
int namelessFileIn(const QString& folder) {
    const QByteArray dir = QFile::encodeName(folder);
    const int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    QByteArray name = dir + "/.feuille-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0) ::unlink(name.constData());
    return named;
}

bool isSheet(const char* name) {
    static const char prefix[] = "xl/worksheets/sheet";
    const size_t n = std::strlen(name);
    return std::strncmp(name, prefix, sizeof prefix - 1) == 0 && n > 4 && std::strcmp(name + n - 4, ".xml") == 0;
}

// Reads the sheet `f` a part at a time and writes it, numbers shortened, to
// `into`; *changed tells whether a number changed. A year's listing is never
// held whole in memory.
bool rewriteSheet(zip_file_t* f, QFile& into, bool* changed) {
    constexpr qsizetype kPart = 1 << 20;
    static const QByteArray open = QByteArrayLiteral("<v>"), close = QByteArrayLiteral("</v>");
    QByteArray pending, out;
    std::vector<char> buffer(static_cast<size_t>(kPart));
    *changed = false;
    for (;;) {
        const zip_int64_t got = zip_fread(f, buffer.data(), zip_uint64_t(kPart));
        if (got < 0) return false;
        pending.append(buffer.data(), qsizetype(got));
        // What is written now ends after the last "</v>"; an unclosed "<v>"
        // (or the start of one) waits for the next part.
        qsizetype cut = pending.size();
        if (got > 0) {
            const qsizetype lastClose = pending.lastIndexOf(close);
            cut = lastClose >= 0 ? lastClose + close.size() : 0;
            if (pending.indexOf(open, cut) < 0) cut = std::max(cut, pending.size() - (open.size() - 1));
        }
        out.clear();
        if (appendShortest(pending.left(cut), out)) *changed = true;
        if (into.write(out) != out.size()) return false;
        pending.remove(0, cut);
        if (got == 0) return true;
    }
}

} // namespace

bool ShortestWorkbookNumbers(const QString& fileName, QString* why) {
    auto fail = [&](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    const QString unreadable = QStringLiteral("le classeur %1 ne peut pas être relu.").arg(fileName);
    // A disk that filled up is said as such, naming the folder.
    const auto unwritableNow = [&fileName] {
        return NoRoomLeft(fileName) ? WriteFailureReason(fileName)
                                    : QStringLiteral("le classeur %1 ne peut pas être réécrit.").arg(fileName);
    };
    int error = 0;
    const QByteArray path = QFile::encodeName(fileName);
    zip_t* za = zip_open(path.constData(), 0, &error);
    if (!za) return fail(unreadable);
    // The rewritten sheets wait beside the workbook, in files without a name,
    // until the archive is written.
    const QString folder = QFileInfo(fileName).absolutePath();
    int replaced = 0;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(za, zip_uint64_t(i), 0);
        if (!name || !isSheet(name)) continue;
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!f) {
            zip_discard(za);
            return fail(unreadable);
        }
        const int fd = namelessFileIn(folder);
        QFile sheet;
        bool shortened = false;
        const bool ok = fd >= 0 && sheet.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle) &&
            rewriteSheet(f, sheet, &shortened) && sheet.flush();
        zip_fclose(f);
        if (!ok) {
            if (fd >= 0 && !sheet.isOpen()) ::close(fd);
            zip_discard(za);
            return fail(unwritableNow());
        }
        if (!shortened) continue;
        // The archive reads the sheet through a handle of its own, closed
        // when it is done with it.
        const int own = ::dup(fd);
        std::FILE* stream = own >= 0 && ::lseek(own, 0, SEEK_SET) == 0 ? ::fdopen(own, "rb") : nullptr;
        if (!stream && own >= 0) ::close(own);
        zip_source_t* src = stream ? zip_source_filep(za, stream, 0, -1) : nullptr;
        if (!src && stream) std::fclose(stream);
        if (!src || zip_file_replace(za, zip_uint64_t(i), src, 0) != 0) {
            if (src) zip_source_free(src);
            zip_discard(za);
            return fail(unwritableNow());
        }
        ++replaced;
    }
    if (replaced == 0) {
        zip_discard(za);
        return true;
    }
    StopPoint("workbook-sheets-rewritten");
    // libzip writes the archive to a file beside it and renames it over it;
    // the workbook keeps its private mode.
    const QFileDevice::Permissions mode = QFile::permissions(fileName);
    // Test hook: a stop while the archive is written, its temporary name
    // ("<workbook>.XXXXXX") beside the workbook.
    zip_register_progress_callback_with_state(
        za, 0.5, [](zip_t*, double done, void*) { StopPoint(done > 0 ? "workbook-archive-writing" : ""); }, nullptr,
        nullptr);
    if (zip_close(za) != 0) {
        const int system = zip_error_code_system(zip_get_error(za));
        zip_discard(za);
        if (system == ENOSPC || NoRoomLeft(fileName))
            return fail(WriteFailureReason(fileName, QString::fromLocal8Bit(std::strerror(system))));
        return fail(unwritableNow());
    }
    QFile::setPermissions(fileName, mode);
    return true;
}
