/*
 * Resolves a calculator program, from the INI setting first and a fixed list second, and launches
 * it as a detached process. The search steps report failure as an empty string, which
 * StartCalculator turns into the user's message.
 */
#include "platform/Calculator.h"
#include "platform/IniFile.h"
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QStringList CalculatorFallbacks() {
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
            QStringLiteral("xcalc")};
}

QString CalculatorSetting(const QString& iniFileName) {
    const IniFile ini(iniFileName);
    const QString value =
        ini.ReadString(QStringLiteral("INSTALLATION"), QStringLiteral("CALCULATOR"), DefaultCalculator).trimmed();
    // A key that is present but holds only spaces trims to empty and gets the default here.
    return value.isEmpty() ? DefaultCalculator : value;
}

namespace {

QString findProgram(const QString& program, const QStringList& searchPaths) {
    if (program.isEmpty()) return QString();
    // A slash makes it a path, checked directly: neither searchPaths nor PATH is consulted.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo fi(program);
        return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program, searchPaths);
}

} // namespace

QString ChooseCalculator(const QString& setting, const QStringList& searchPaths) {
    QString found = findProgram(setting.trimmed(), searchPaths);
    if (!found.isEmpty()) return found;
    for (const QString& name : CalculatorFallbacks()) {
        found = findProgram(name, searchPaths);
        if (!found.isEmpty()) return found;
    }
    return QString();
}

bool StartCalculator(const QString& iniFileName, QString* error) {
    const QString program = ChooseCalculator(CalculatorSetting(iniFileName));
    if (program.isEmpty()) {
        if (error) *error = QStringLiteral("Aucune calculatrice n'a été trouvée sur ce poste.");
        return false;
    }
    // The setting is not split into arguments: "xcalc -rpn" would be looked up as one program
    // name. Success means only that the process started.
    if (!QProcess::startDetached(program, QStringList())) {
        if (error)
            *error = QStringLiteral("La calculatrice n'a pas pu être lancée :\r") + QFileInfo(program).fileName();
        return false;
    }
    return true;
}
