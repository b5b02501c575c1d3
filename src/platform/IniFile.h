#pragma once
// INI file with the semantics of the Windows profile API: sections and keys are
// case-insensitive, the file keeps its lines, comments and order as written,
// lines end in CRLF, text is Windows-1252, booleans are written "1"/"0".
// Every write goes to disk at once, like WritePrivateProfileString.
#include <QString>
#include <QStringList>


class IniFile {
public:
    explicit IniFile(const QString& fileName);

    const QString& fileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;
    int ReadInteger(const QString& section, const QString& key, int def = 0) const;
    bool ReadBool(const QString& section, const QString& key, bool def = false) const;

    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const; // key names
    QStringList ReadSections() const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // False when the last write could not reach the disk.
    bool lastWriteOk() const { return m_lastWriteOk; }

private:
    void load();
    bool save();
    int findSection(const QString& section) const; // index of header line, -1
    int sectionEnd(int headerIdx) const; // one past last line of section
    int findKey(int headerIdx, const QString& key) const; // line index, -1
    static QString lineKey(const QString& line); // trimmed key or empty

    QString m_fileName;
    QStringList m_lines;
    bool m_lastWriteOk = true;
};
