#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "platform/Calculator.h"
#include "platform/IniFile.h"

namespace {
// A folder standing for PATH, holding the programs given.
struct FakePath {
    QTemporaryDir dir;
    void addProgram(const QString& name, bool executable = true) {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) p |= QFile::ExeOwner;
        f.setPermissions(p);
    }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    QStringList paths() const { return {dir.path()}; }
};
} // namespace

TEST(Calculator, ChoosesTheSettingThenTheUsualCalculators) {
    FakePath bin;
    // Nothing there at all.
    EXPECT_EQ(ChooseCalculator("gnome-calculator", bin.paths()), "");

    bin.addProgram("xcalc");
    bin.addProgram("galculator");
    EXPECT_EQ(ChooseCalculator("gnome-calculator", bin.paths()), bin.path("galculator"));
    EXPECT_EQ(ChooseCalculator("mycalc", bin.paths()), bin.path("galculator"));

    bin.addProgram("kcalc");
    EXPECT_EQ(ChooseCalculator("", bin.paths()), bin.path("kcalc"));
    EXPECT_EQ(ChooseCalculator(" xcalc ", bin.paths()), bin.path("xcalc")); // the setting comes first

    bin.addProgram("gnome-calculator");
    EXPECT_EQ(ChooseCalculator("mycalc", bin.paths()), bin.path("gnome-calculator"));

    // A full path is taken as it is, when it can run.
    FakePath other;
    other.addProgram("qalculate");
    other.addProgram("notes", false);
    EXPECT_EQ(ChooseCalculator(other.path("qalculate"), bin.paths()), other.path("qalculate"));
    EXPECT_EQ(ChooseCalculator(other.path("notes"), bin.paths()), bin.path("gnome-calculator"));
    EXPECT_EQ(ChooseCalculator(other.path("missing"), bin.paths()), bin.path("gnome-calculator"));
    // A program that is not executable is not a choice on PATH either.
    EXPECT_EQ(ChooseCalculator("notes", other.paths()), "");
}

TEST(Calculator, SettingOfTheProgramIniFile) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/NARDEX.INI";
    EXPECT_EQ(CalculatorSetting(ini), "gnome-calculator"); // no file
    IniFile f(ini);
    f.WriteString("INSTALLATION", "CALCULATOR", "kcalc");
    EXPECT_EQ(CalculatorSetting(ini), "kcalc");
    f.WriteString("INSTALLATION", "CALCULATOR", "  ");
    EXPECT_EQ(CalculatorSetting(ini), "gnome-calculator");
}
