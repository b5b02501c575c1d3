#pragma once
// The desktop's calculator, started by F5. The program to run is a setting:
// key CALCULATOR of [INSTALLATION] in the program's NARDEX.INI (a program name
// looked up on PATH, or a full path). When it cannot be found, the first of the
// usual desktop calculators found on PATH is used.
#include <QString>
#include <QStringList>

inline const QString DefaultCalculator = QStringLiteral("gnome-calculator");

// The calculators tried after the setting, in this order.
QStringList CalculatorFallbacks();

// The setting of the INI file given, DefaultCalculator when missing or blank.
QString CalculatorSetting(const QString& iniFileName);

// The program to start for the given setting: the setting itself when it names
// an executable, else the first fall-back found. searchPaths replaces PATH when
// not empty. Empty when there is none.
QString ChooseCalculator(const QString& setting, const QStringList& searchPaths = {});

// Starts the chosen calculator detached (an argument list, never a shell).
// On failure returns false with a French message for the user in *error.
bool StartCalculator(const QString& iniFileName, QString* error = nullptr);
