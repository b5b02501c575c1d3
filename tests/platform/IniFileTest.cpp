/*
 * Checks IniFile against files in a temporary folder: lookups, updates that leave the other bytes
 * alone, and defaults for what is absent. Results are read back as raw bytes or through a new
 * IniFile, so they show what reached the disk.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include "platform/IniFile.h"

TEST(IniFile, ReadsAndUpdatesAFileWrittenTheWindowsWay) {
    QTemporaryDir dir;
    QString fn = dir.path() + "/NARDEX.INI";
    {
        QFile f(fn);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Windows-1252 "é" (0xE9), CRLF, a comment and mixed case
        f.write("; r\xE9glages\r\n[Param]\r\nCd_Dossier=D07\r\nNOM_DOSSIER=Soci\xE9t\xE9\r\n\r\n[Other]\r\nX=1\r\n");
    }
    IniFile ini(fn);
    EXPECT_EQ(ini.ReadString("PARAM", "cd_dossier"), "D07");
    EXPECT_EQ(ini.ReadString("param", "NOM_DOSSIER"), QString::fromUtf8("Société"));
    EXPECT_EQ(ini.ReadInteger("OTHER", "x", 5), 1);
    EXPECT_EQ(ini.ReadInteger("OTHER", "missing", 5), 5);
    EXPECT_TRUE(ini.ReadBool("other", "X"));

    // The existing key keeps its place and its spelling, Cd_Dossier. EXER joins the end of
    // [Param], before the blank line, and the new section goes last with false stored as 0.
    ini.WriteString("PARAM", "CD_DOSSIER", "D08");
    ini.WriteString("param", "EXER", "2026");
    ini.WriteBool("NEW", "FLAG", false);

    QFile f(fn);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray out = f.readAll();
    EXPECT_EQ(out,
              QByteArray("; r\xE9glages\r\n[Param]\r\nCd_Dossier=D08\r\nNOM_DOSSIER=Soci\xE9t\xE9\r\nEXER=2026\r\n\r\n"
                         "[Other]\r\nX=1\r\n\r\n[NEW]\r\nFLAG=0\r\n"));
}

TEST(IniFile, MissingFileGivesDefaultsAndPrivateFilesAreOwnerOnly) {
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so the first write has to create it.
    QString fn = dir.path() + "/sub/A.INI";
    IniFile ini(fn);
    EXPECT_EQ(ini.ReadString("S", "K", "def"), "def");
    EXPECT_FALSE(ini.SectionExists("S"));
    ASSERT_TRUE(ini.WriteString("S", "K", "v"));
    EXPECT_EQ(QFile::permissions(fn) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    IniFile again(fn);
    // The section is found whatever its case.
    EXPECT_EQ(again.ReadSection("s"), QStringList{"K"});
    again.DeleteKey("S", "k");
    EXPECT_FALSE(IniFile(fn).ValueExists("S", "K"));
}
