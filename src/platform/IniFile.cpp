/*
 * Keeps an INI file in memory as a list of text lines and answers each read by searching them. The
 * constructor loads the lines once; later changes made to the file by others are not seen, and the
 * next write replaces them. Each change edits the list in place and then saves the whole of it, so
 * comments and unknown lines survive. Reads and writes share the same searches: the section's
 * header first, then the key between it and the next header.
 */
#include "platform/IniFile.h"
#include "platform/Win1252.h"
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include "platform/SafeFiles.h"

IniFile::IniFile(const QString& fileName) : m_fileName(fileName) { load(); }

void IniFile::load() {
    m_lines.clear();
    QFile f(m_fileName);
    // A file that cannot be opened leaves no lines, so reads give their defaults and the first
    // write creates the file.
    if (!f.open(QIODevice::ReadOnly)) return;
    QByteArray data = f.readAll();
    // A UTF-8 byte-order mark written by another editor is skipped.
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    QString text = win1252::decode(data);
    // CRLF goes first: replacing the lone CR before it would turn each CRLF into two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_lines = text.split(QLatin1Char('\n'));
    // The final line end leaves an empty last piece; kept, it would add a blank line at each load
    // and save.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty()) m_lines.removeLast();
}

bool IniFile::save() {
    QFileInfo fi(m_fileName);
    QDir().mkpath(fi.absolutePath());
    QString text;
    for (const QString& l : m_lines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    // Settings are the dossier's data: private to their user, whole or not at all.
    return m_lastWriteOk = WritePrivateFile(m_fileName, win1252::encode(text));
}

// Text after the "]" is ignored, so "[ Main ] ; note" is a header named "Main".
static bool isHeader(const QString& line, QString* name = nullptr) {
    QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('['))) return false;
    int close = t.indexOf(QLatin1Char(']'));
    if (close < 0) return false;
    if (name) *name = t.mid(1, close - 1).trimmed();
    return true;
}

// Blank lines, ";" comments and lines without a name before "=" give an empty key.
QString IniFile::lineKey(const QString& line) {
    QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) return QString();
    int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0) return QString();
    return t.left(eq).trimmed();
}

// When a section appears twice, the first one serves for reads and writes alike.
int IniFile::findSection(const QString& section) const {
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (isHeader(m_lines[i], &name) && name.compare(section.trimmed(), Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// The end is the next header or the end of the file, so blank lines and comments before that
// header belong to this section.
int IniFile::sectionEnd(int headerIdx) const {
    int i = headerIdx + 1;
    while (i < m_lines.size() && !isHeader(m_lines[i])) ++i;
    return i;
}

int IniFile::findKey(int headerIdx, const QString& key) const {
    int end = sectionEnd(headerIdx);
    for (int i = headerIdx + 1; i < end; ++i)
        if (lineKey(m_lines[i]).compare(key.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    int h = findSection(section);
    if (h < 0) return def;
    int k = findKey(h, key);
    if (k < 0) return def;
    const QString& l = m_lines[k];
    // Cut at the first "=", so a value may hold others: "a=b=c" gives "b=c".
    QString v = l.mid(l.indexOf(QLatin1Char('=')) + 1).trimmed();
    // Like the profile API, one pair of surrounding quotes is removed.
    if (v.size() >= 2 &&
        ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) ||
         (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
        v = v.mid(1, v.size() - 2);
    return v;
}

// Accepts decimal, "0x1F" and "$1F" (both 31). An empty, malformed or out-of-range value gives the
// default.
int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    QString v = ReadString(section, key, QString());
    if (v.isEmpty()) return def;
    bool ok = false;
    int r;
    if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        r = v.mid(2).toInt(&ok, 16);
    else if (v.startsWith(QLatin1Char('$')))
        r = v.mid(1).toInt(&ok, 16);
    else
        r = v.toInt(&ok);
    return ok ? r : def;
}

// Any non-zero integer is true; a word such as "yes" is no integer and gives the default.
bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

// Replaces the key's line, or adds the key to its section, or adds both at the end of the file,
// then saves.
bool IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    QString line = key.trimmed() + QLatin1Char('=') + value;
    int h = findSection(section);
    if (h < 0) {
        // A blank line sets the new section apart from the text before it.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty()) m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
        m_lines.append(line);
    } else {
        int k = findKey(h, key);
        if (k >= 0) {
            // keep the key's spelling as it stands in the file
            const QString& old = m_lines[k];
            m_lines[k] = old.left(old.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + value;
        } else {
            // Inserting before the trailing blank lines keeps the gap to the next section. With
            // the header at 0, a key at 1 and a blank at 2, the end is 3 and the new line goes in
            // at 2.
            int end = sectionEnd(h);
            // insert after the last non-blank line of the section
            int pos = end;
            while (pos > h + 1 && m_lines[pos - 1].trimmed().isEmpty()) --pos;
            m_lines.insert(pos, line);
        }
    }
    return save();
}

bool IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    return WriteString(section, key, QString::number(value));
}

bool IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::SectionExists(const QString& section) const { return findSection(section) >= 0; }

bool IniFile::ValueExists(const QString& section, const QString& key) const {
    int h = findSection(section);
    return h >= 0 && findKey(h, key) >= 0;
}

// Keys come in file order, spelled as written; a key present twice is listed twice.
QStringList IniFile::ReadSection(const QString& section) const {
    QStringList keys;
    int h = findSection(section);
    if (h < 0) return keys;
    int end = sectionEnd(h);
    for (int i = h + 1; i < end; ++i) {
        QString k = lineKey(m_lines[i]);
        if (!k.isEmpty()) keys << k;
    }
    return keys;
}

QStringList IniFile::ReadSections() const {
    QStringList out;
    for (const QString& l : m_lines) {
        QString name;
        if (isHeader(l, &name)) out << name;
    }
    return out;
}

// Removes the header and all lines up to the next one, comments included. When the section is
// absent, nothing is written.
void IniFile::EraseSection(const QString& section) {
    int h = findSection(section);
    if (h < 0) return;
    int end = sectionEnd(h);
    m_lines.erase(m_lines.begin() + h, m_lines.begin() + end);
    save();
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
    int h = findSection(section);
    if (h < 0) return;
    int k = findKey(h, key);
    if (k < 0) return;
    m_lines.removeAt(k);
    save();
}
