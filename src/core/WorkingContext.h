#pragma once
// Process-wide values of the running program: folders, dossier, year, database,
// installation settings, session user, dossier settings. Filled at start-up and
// changed by the connection dialog, the year change and the login.
#include <QColor>
#include <QString>
#include <QStringList>
#include "platform/Money.h"

struct WorkingContext {
    // --- folders and database (start-up) ---
    QString AppDir;             // program folder, with a trailing "/"
    QString TempDir;            // temporary folder
    QString DataPath;           // [PARAM] DB_WORKDIR
    QString ServerAddress;      // [PARAM] IP_ADR, trimmed; empty = local
    QString DatabaseName;       // connection string of the year's database
    QString DossierCode = QStringLiteral("D01");
    QString CompanyName = QStringLiteral("Dossier - 1");
    // Company identity: the FDOS row, loaded after each connection and each
    // edit of the company window (CompanyStatut is the installation's own).
    QString CompanyActivity, CompanyCapital, CompanyAddress, CompanyCity, CompanyPhone, CompanyFax,
        CompanyEmail, CompanyWeb, CompanyRC, CompanyMF, CompanyAI, CompanyRIB, CompanyNIS,
        CompanyLine1, CompanyLine2, CompanyLine3;
    int ExerciseYear = 0;
    QString DatabaseFileName;   // D01_NARDEX_2026.FDB
    QString DossierSettingsDir; // AppDir + DossierCode + "/"
    QString DossierDataDir;
    QString WorkstationIP;
    QString WorkstationName;
    QString AppVersion;         // "1.0.0.1"
    QColor EditableColor;
    QColor ReadOnlyColor = QColor(0xF2, 0xF2, 0xF2);
    QStringList GridFieldNames;
    QStringList GridFieldTitles;
    bool EditPurchasePrice = true;
    bool ShowRunningTotalOn = true;
    bool ShowExerciseBannerOn = false;  // [INFORMATIONS] SHOWEXER of the dossier
    bool ForcedClose = false;

    // --- installation settings ([INSTALLATION] of the program NARDEX.INI) ---
    bool OptServerInstall = false;
    QString EngineGeneration = QStringLiteral("2.5");
    QString DbProtocol;
    bool OptTarvo = false;
    int UnitId = 255;
    QString UnitName;
    QString CompanyStatut;
    bool OptQuorelLayouts = false;
    QString ProgramPassword;    // stored hashed; empty = none
    QString DbUser = QStringLiteral("SYSDBA");
    QString DbPassword;

    // --- connection (data module) ---
    bool DbConnected = false;
    bool MultiDepot = false;

    // --- session user (login) ---
    QString CurrentUserName = QStringLiteral("MANAGER");
    int CurrentUserId = -1;
    int CurrentUserType = 0;
    QString CurrentUserLastName;
    QString CurrentUserFirstName;
    bool IsSupervisor = false;
    bool IsAdministrator = false;
    // Days between the date chosen at the login and the server's date: the
    // session dates everything with the server's date moved by this many days
    // (the workstation clock is never set). 0 = the server's own date.
    int SessionDayOffset = 0;

    // --- dossier settings (T_PARAMS) used by the helper routines ---
    int AmountDecimals = 2;
    QString StampFormula;
    int StampDecimals = 2;
    Money StampCeiling;
};

// The one working context of the process.
WorkingContext& WC();
