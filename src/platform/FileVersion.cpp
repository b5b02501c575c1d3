/*
 * Gives the version of the program's own file from numbers fixed at build time. FileVersionText
 * checks the file first, then takes the numbers from ProgramVersion and expands the format with
 * them; a failed check gives an empty text.
 */
#include "platform/FileVersion.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

bool ProgramVersion(FileVersionNumbers* out) {
#ifdef NARDEX_VERSION
    const QStringList parts = QString::fromLatin1(NARDEX_VERSION).split(QLatin1Char('.'));
    // Exactly four non-negative integers are accepted: "1.2.3" or "1.2.x.4" gives false and leaves
    // `out` untouched.
    if (parts.size() != 4) return false;
    int n[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        n[i] = parts[i].toInt(&ok);
        if (!ok || n[i] < 0) return false;
    }
    if (out) *out = FileVersionNumbers{n[0], n[1], n[2], n[3]};
    return true;
#else
    Q_UNUSED(out);
    return false;
#endif
}

QString FileVersionText(const QString& programFile, const QString& format) {
    QFileInfo file(programFile);
    if (!file.exists()) return QString();
    // The program's path needs an application object. Canonical paths let a symbolic link to the
    // program count as the program itself.
    if (QCoreApplication::instance()) {
        QFileInfo self(QCoreApplication::applicationFilePath());
        if (file.canonicalFilePath() != self.canonicalFilePath()) return QString();
    }
    FileVersionNumbers v;
    if (!ProgramVersion(&v)) return QString();
    const int numbers[4] = {v.major, v.minor, v.release, v.build};

    // The format is expanded by hand: it never reaches a printf-style routine.
    QString out;
    int used = 0;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar next = format.at(i + 1);
            if (next == QLatin1Char('d')) {
                out += used < 4 ? QString::number(numbers[used]) : QString();
                ++used;
                ++i;
                continue;
            }
            if (next == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
