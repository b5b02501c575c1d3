// The texts of the program's sources that a user may read (every
// QStringLiteral: captions, messages, papers, file filters) hold no English
// and none of the misspellings once found in them. A caption kept in its
// documented spelling because a user may look for it would be listed here as
// kept; none is yet.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString kSourcesRoot = QStringLiteral(NARDEX_SOURCE_DIR);

struct Literal {
    QString file;
    int line = 0;
    QString text;
};

// Every QStringLiteral of the sources, its adjacent pieces joined.
std::vector<Literal> sourceLiterals() {
    static const QRegularExpression literal(
        QStringLiteral("QStringLiteral\\(((?:\\s*\"(?:[^\"\\\\\\n]|\\\\.)*\")+)\\s*\\)"));
    static const QRegularExpression piece(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    std::vector<Literal> found;
    QDirIterator it(kSourcesRoot + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString source = QString::fromUtf8(f.readAll());
        for (auto m = literal.globalMatch(source); m.hasNext();) {
            const QRegularExpressionMatch lit = m.next();
            QString text;
            for (auto p = piece.globalMatch(lit.captured(1)); p.hasNext();) text += p.next().captured(1);
            found.push_back({path.mid(kSourcesRoot.size() + 1),
                             int(source.left(lit.capturedStart()).count(QLatin1Char('\n'))) + 1, text});
        }
    }
    return found;
}

} // namespace

TEST(SourceWords, UserTextsHoldNoEnglishNorKnownMisspellings) {
    const struct {
        const char* pattern;
        const char* why;
    } faults[] = {
        // English where a French user reads
        {"\\b(?:[Ff]iles? \\(|All files|Text files)", "an English file filter"},
        {"^(?:Error|Warning|Cancel)$", "an English word alone"},
        {"\\b(?:No such file|Permission denied|Cannot transliterate|arithmetic exception)\\b",
         "the system's or the engine's English"},
        // misspellings found in the papers and windows
        {"(?i)\\bsitiuation\\b", "« situation » misspelt"},
        {"(?i)\\btransferer\\b", "« transférer » without its accent"},
        {"(?i)\\bsuccés\\b", "« succès » misspelt"},
        {"(?i)\\bspur\\b", "« sûr » misspelt"},
        {"cases des correspondant", "« les cases correspondant »"},
        {"Nardex 6\\b", "a version the program is not"},
    };
    const std::vector<Literal> literals = sourceLiterals();
    ASSERT_GT(literals.size(), 5000u) << "the sources were not read";
    QStringList met;
    for (const auto& f : faults) {
        const QRegularExpression re(QString::fromUtf8(f.pattern));
        ASSERT_TRUE(re.isValid()) << f.pattern;
        for (const Literal& l : literals)
            if (re.match(l.text).hasMatch())
                met << QStringLiteral("%1:%2: « %3 » (%4)")
                           .arg(l.file)
                           .arg(l.line)
                           .arg(l.text, QString::fromUtf8(f.why));
    }
    EXPECT_TRUE(met.isEmpty()) << met.join(QLatin1Char('\n')).toStdString();
}
