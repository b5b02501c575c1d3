// The README in step with the code: every layout it lists for the command line
// is one the program registers, and every setting key it names is one the
// program reads or writes.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include "printing/RptLayout.h"

void RegisterSubsystems();

namespace {

QString readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// The text of the README's section under `heading` ("## " + heading), up to
// the next section of the same level.
QString section(const QString& readme, const QString& heading) {
    const int start = readme.indexOf(QStringLiteral("\n## ") + heading + QLatin1Char('\n'));
    if (start < 0) return QString();
    const int end = readme.indexOf(QStringLiteral("\n## "), start + 4);
    return readme.mid(start, end < 0 ? -1 : end - start);
}

QStringList backticked(const QString& text, const QRegularExpression& shape) {
    QStringList names;
    const QRegularExpression tick(QStringLiteral("`([^`]+)`"));
    for (auto it = tick.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        // A default value ("(default `SYSDBA`)", "`D01` by default") is no key.
        const QString before = text.mid(qMax(0, m.capturedStart() - 9), qMin(9, m.capturedStart()));
        const QString after = text.mid(m.capturedEnd(), 11);
        if (before.endsWith(QLatin1String("default ")) || after.startsWith(QLatin1String(" by default"))) continue;
        if (shape.match(name).hasMatch() && !names.contains(name)) names << name;
    }
    return names;
}

const QString kSourceDir = QStringLiteral(NARDEX_SOURCE_DIR);

} // namespace

TEST(Readme, CommandLineLayoutsAreRegistered) {
    const QString readme = readFile(kSourceDir + QStringLiteral("/README.md"));
    ASSERT_FALSE(readme.isEmpty());
    const QString text = section(readme, QStringLiteral("Printing from the command line"));
    const QStringList layouts = backticked(text, QRegularExpression(QStringLiteral("^TfrmRpt\\w+$")));
    ASSERT_GE(layouts.size(), 10) << "the section lists the counter papers";
    RegisterSubsystems();
    const QStringList registered = RegisteredLayouts();
    for (const QString& l : layouts) EXPECT_TRUE(registered.contains(l)) << l.toStdString();
}

TEST(Readme, SettingKeysAreReadByTheProgram) {
    const QString readme = readFile(kSourceDir + QStringLiteral("/README.md"));
    ASSERT_FALSE(readme.isEmpty());
    const QString text = section(readme, QStringLiteral("Program folder and settings"));
    const QStringList keys = backticked(text, QRegularExpression(QStringLiteral("^[A-Z][A-Z0-9_]*$")));
    ASSERT_GE(keys.size(), 20);
    // Every quoted text of the program's sources.
    QSet<QString> literals;
    const QRegularExpression quoted(QStringLiteral("\"([A-Z][A-Z0-9_%]*)\""));
    for (QDirIterator it(kSourceDir + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                         QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString code = readFile(it.next());
        for (auto m = quoted.globalMatch(code); m.hasNext();) literals.insert(m.next().captured(1));
    }
    for (const QString& key : keys) {
        // "BANK_AGENCY_1 to BANK_AGENCY_3": the program builds the number.
        const QString stem = QString(key).remove(QRegularExpression(QStringLiteral("_\\d+$")));
        bool found = literals.contains(key);
        for (auto it = literals.cbegin(); !found && stem != key && it != literals.cend(); ++it)
            found = it->startsWith(stem + QLatin1Char('_'));
        EXPECT_TRUE(found) << key.toStdString();
    }
}
