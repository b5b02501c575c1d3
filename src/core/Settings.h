#pragma once
// The values the running program works with, grouped by what they describe and
// how long they live:
//   InstallationSettings  this installation ([INSTALLATION] of the program
//                         NARDEX.INI), for the life of the process;
//   DossierPlace          where the open dossier and its year are (folders, code,
//                         year, database file, server), until the next dossier
//                         or year change;
//   SessionState          who is logged on and what they may do, the session's
//                         "today", until the next login;
//   DossierSettings       the open dossier's own settings (the T_PARAMS row, the
//                         dossier NARDEX.INI [INFORMATIONS], the company
//                         identity), until the next session start.
// Each group loads and saves itself; code that needs one group takes it as a
// parameter. WorkingContext (WorkingContext.h) is the process's one copy of all
// four.
#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>
#include "core/StampDuty.h"
#include "platform/Money.h"

class IniFile;
namespace fb {
class Connection;
}

struct InstallationSettings {
    bool OptServerInstall = false; // SERVER_INSTALL
    // How the server machine of a server installation reaches its own server
    // (a host, or "host/port"): an empty IP_ADR there means that server.
    QString LocalServer = QStringLiteral("localhost"); // LOCAL_SERVER
    QString EngineGeneration = QStringLiteral("2.5"); // ENGINE: "2.5" or "2.0"
    QString DbProtocol; // worked out from the two above at start-up
    bool OptTarvo = false; // TARVO: the till program is installed
    int UnitId = 255; // UNIT_ID 0..255
    QString UnitName; // UNIT_NAME, 40 characters at most
    QString CompanyStatut; // COMPANY_STATUT
    bool OptQuorelLayouts = false; // QUOREL_LAYOUTS
    // Words of the registered company name (separated by "," or ";", matched
    // case-sensitively) that show the customer-specific print entries, and those
    // that print balances on the tax-inclusive voucher without asking.
    QString CustomerLayoutWords = QStringLiteral("DERVANICOR,BRUNAVEL"); // CUSTOMER_LAYOUT_WORDS
    QString BalancesUnaskedWords = QStringLiteral("KALVO"); // BALANCES_UNASKED_WORDS
    // Words that offer the cheque deposit slip in the customer payments window.
    QString DepositSlipWords = QStringLiteral("KESTAR,DODAVIDUD"); // DEPOSIT_SLIP_WORDS
    // Words of the company name under which the till situation starts without
    // an opening balance.
    QString TillNoOpeningWords = QStringLiteral("KESTAR,DODAVIDUD"); // TILL_NO_OPENING_WORDS
    // Whether CompanyStatut contains one of the words.
    bool CompanyStatutHas(const QString& words) const;
    QString ProgramPassword; // PROGRAM_PASSWORD, stored hashed; empty = none
    QString DbUser = QStringLiteral("SYSDBA"); // DB_USER
    QString DbPassword; // DB_PASSWORD
    QString AppVersion; // "1.0.0.1", of the executable

    // Reads [INSTALLATION]; missing keys are first written with their defaults so
    // an installer finds them, and the file is made readable by its owner only.
    void Load(IniFile& ini);
    // Writes every [INSTALLATION] key (the file stays private). False when the
    // file cannot be written.
    bool Save(IniFile& ini) const;

    friend bool operator==(const InstallationSettings&, const InstallationSettings&) = default;
};

struct DossierPlace {
    QString AppDir; // program folder, with a trailing "/"
    QString TempDir; // temporary folder
    QString DataPath; // [PARAM] DB_WORKDIR
    QString ConfiguredDataPath; // DB_WORKDIR as read at start-up: written back while the
        // local dossier folder stands in for an unreachable one
    QString ServerAddress; // [PARAM] IP_ADR, trimmed; empty = local
    QString DatabaseName; // connection string of the year's database ([PARAM] DB_PATH)
    QString DossierCode = QStringLiteral("D01"); // [PARAM] CD_DOSSIER
    QString CompanyName = QStringLiteral("Dossier - 1"); // [PARAM] NOM_DOSSIER
    int ExerciseYear = 0; // [PARAM] EXER
    QString DatabaseFileName; // D01_NARDEX_2026.FDB
    QString DossierSettingsDir; // AppDir + DossierCode + "/"
    QString DossierDataDir;
    QString WorkstationIP;
    QString WorkstationName;

    // Reads DB_WORKDIR, IP_ADR, DB_PATH, CD_DOSSIER, NOM_DOSSIER and EXER of
    // [PARAM] as stored ("\" read as "/"; the code cut to three characters); the
    // start-up checks them. ConfiguredDataPath takes DB_WORKDIR.
    void LoadFromIni(const IniFile& ini, int defaultYear);
    // Writes the same keys back. While the local dossier folder stands in for
    // the configured data folder, DB_WORKDIR keeps the configured one.
    bool SaveToIni(IniFile& ini) const;

    friend bool operator==(const DossierPlace&, const DossierPlace&) = default;
};

struct SessionState {
    // --- connection (data module) ---
    bool DbConnected = false;
    bool MultiDepot = false;

    // --- the user logged on ---
    QString CurrentUserName = QStringLiteral("MANAGER"); // [PARAM] USERID: the last one
    int CurrentUserId = -1;
    int CurrentUserType = 0;
    QString CurrentUserLastName;
    QString CurrentUserFirstName;
    bool IsSupervisor = false;
    bool IsAdministrator = false;
    // Document rights of the user (set when the rights are applied).
    bool RightFactOnceFV = true; // FACT_ONCE_FV
    bool RightFactOldFV = true; // FACT_OLD_FV
    bool RightFactOldVCR = true; // FACT_OLD_VCR
    bool RightFactOldHA = true; // FACT_OLD_HA
    bool RightFactOldVFR = true; // FACT_OLD_VFR

    // --- the session's "today" ---
    // Days between the date chosen at the login and the server's date: the
    // session dates everything with the server's date moved by this many days
    // (the workstation clock is never set). 0 = the server's own date.
    int SessionDayOffset = 0;
    // Days between the date chosen at the login and the workstation's own date:
    // SessionToday() and SessionNow() move the workstation's clock by this many
    // days. It differs from SessionDayOffset when the two clocks disagree.
    int WorkstationDayOffset = 0;

    // --- the running program's display state ---
    QColor EditableColor;
    QColor ReadOnlyColor = QColor(0xF2, 0xF2, 0xF2);
    QStringList GridFieldNames; // the column chooser's exchange with its grid
    QStringList GridFieldTitles;
    bool ShowRunningTotalOn = true;
    bool ForcedClose = false;

    // [PARAM] USERID: the user offered at the next login.
    void LoadFromIni(const IniFile& ini);
    bool SaveToIni(IniFile& ini) const;
};

struct DossierSettings {
    // --- T_PARAMS ---
    int AmountDecimals = 2; // NB_DECIMALS
    QString StampFormula; // TMB_FORMULE
    int StampDecimals = 2; // TMB_NB_DEC
    Money StampCeiling; // TMB_PLAFOND
    Money MaxMargin; // MARGE_MAX, percent
    Money DefaultTVA = 19; // DEF_TVA
    QString DocNumberSuffix; // SUFF_NOFACT
    bool UpperCaseDesignations = false; // USE_MAJ
    bool HideCompanyName = false; // HIDE_RS
    int StockShortageAction = 2; // DEC_STK: 0 invoice, 1 refuse, 2 ask
    int CreditLimitAction = 2; // DEC_CRD_MAX: likewise
    int DocNumberFormat = 0; // FMT_NO_FACT: 0 simple, 1 daily
    int DefaultPaymentMode = 2; // DEFAULT_MP: index in PaymentModeNames
    int DefaultClientId = -1; // ID_CLIENT_DEF
    int DefaultSupplierId = -1; // ID_FOUR_DEF
    int DefaultDepotId = -1; // ID_DEPOT_DEF
    bool DocsByUser = false; // FACT_BY_FACT
    bool ShowStockQty = true; // DISPLAY_QT_ST
    bool QuickArticleEntry = false; // SAISIE_RAPIDE
    bool UsePack = false; // USE_PACK
    bool EditDesignation = false; // MODIF_DESIG
    bool GlobalDiscountAsAmount = false; // REM_GLOB_MT
    bool UseSerialNumbers = false; // USE_NO_SERIE
    bool UsePaymentDelay = false; // DELAI_PMT
    bool UseTillVoucher = true; // USE_BON_CAISSE
    int QtyColumnPos = 1; // QTE_POS: 0 before, 1 after the designation
    bool PrintSlipHeader = false; // ENTETE
    bool PrintLineNumbers = false; // NORD_BON
    bool PrintSlipNumber = true; // NO_BON
    bool PrintOldBalance = false; // PRINT_OLD_SOLDE
    bool InventoryInPacks = false; // PRINT_PACK
    bool PrintPackOnSlip = true; // PRINT_PACK_B
    bool PrintTVAOnSlip = true; // PRINT_TVA
    bool PrintDiscountOnSlip = true; // PRINT_REM
    bool PrintPhoneOnSlip = false; // PRINT_TEL
    int TicketType = 0; // TYPE_TICKET: 0 80 mm, 1 58 mm
    bool BarcodeWithPrice = true; // PRINT_PU
    bool BarcodeWithDesignation = true; // PRINT_DESIG
    bool EditTickets = false; // MODIF_TICKET
    Money TillFixedDiscount; // REM_TARVO
    bool TillEditPrices = false; // MODIFY_PX_IN_TARVO
    bool TillVariableDiscount = false; // ENABLE_REM_TARVO
    Money LoyaltyPointTurnover; // CA_POINT
    Money LoyaltyPointValue; // VAL_POINT
    Money LoyaltyMinBonus; // MIN_BONUS
    bool LoyaltyAutoDiscount = false; // APPLY_REM_AUTO
    QDate DateOpened; // DATE_OPENED, written when the row is seeded
    QString LogoFileName; // LOGO (file name in DossierSettingsDir; the INI's LOGO wins)

    // --- [INFORMATIONS] of the dossier NARDEX.INI ---
    int SlipPaper = 1; // BONPAPER 0..4
    int LoadingNotePaper = 1; // BON_CHARGE 0..2
    int ListRowLimit = 500; // NB_PIECE
    bool PrintVertLines = true; // PRINTLINES
    bool PrintHorizLines = true; // PRINTHORIZLINES
    bool PrintIntegerQty = false; // INTQTE
    bool SortSlipByLocation = false; // TRIEMP
    bool PrintShelfOnLabel = false; // GOND_ON_ETIQ
    bool EditPurchasePrice = true; // MDIF_P_HA
    bool ShowExerciseBannerOn = false; // SHOWEXER
    QString BarcodeKeyboardLayout = QStringLiteral("0000040c"); // LANGUE: 0 "00010409", else "0000040c"
    double LabelWidth = 42.0; // ETIQ_WIDTH, mm
    double LabelHeight = 27.5; // ETIQ_HEIGTH, mm
    int LabelTop = 8; // ETIQ_TOP
    int LabelLeft = 6; // ETIQ_LEFT
    QString DefaultPrinterName; // DEF_PRINTER; empty = the system's default printer

    // --- company identity (the FDOS row, loaded at every session start) ---
    QString CompanyActivity, CompanyCapital, CompanyRC, CompanyRIB, CompanyMF, CompanyAI, CompanyNIS;
    QString CompanyAddress, CompanyCity, CompanyPhone, CompanyFax, CompanyEmail, CompanyWeb;
    QString CompanyLine1, CompanyLine2, CompanyLine3;

    // The values a new dossier's T_PARAMS row is seeded with: these defaults, a
    // stamp ceiling of 2500, opened `today`.
    static DossierSettings SeedValues(const QDate& today);

    // Reads the first T_PARAMS row as stored (texts trimmed, the logo reduced to
    // its file name; a NULL flag, amount or text reads as 0 or empty, a NULL
    // choice as its default; a column an older database lacks keeps its value).
    // False, nothing read, when the table is empty.
    bool LoadFromParams(fb::Connection& c);
    // Writes every column of the row (DATE_OPENED aside). Returns the rows
    // changed (0: the row is missing). No commit.
    qint64 SaveToParams(fb::Connection& c) const;
    // Writes the first row with every column from these values, only while the
    // table is still empty (a row another workstation seeded meanwhile is
    // kept). True when this call wrote it. No commit.
    bool SeedParams(fb::Connection& c) const;

    // Reads [INFORMATIONS] with its defaults; a paper choice out of range reads
    // as the first, a number of listed documents below 1 as 500, a printer
    // index of an older file as the installed printer's name. A LOGO key
    // replaces the T_PARAMS logo.
    void LoadFromIni(const IniFile& ini);
    // Writes every [INFORMATIONS] key. False when the file cannot be written.
    bool SaveToIni(IniFile& ini) const;

    // The stamp-duty rule of the dossier.
    StampRule Stamp() const { return StampRule{StampFormula, StampDecimals, StampCeiling}; }

    friend bool operator==(const DossierSettings&, const DossierSettings&) = default;
};

// One T_PARAMS column and the DossierSettings member it holds: the one list
// that loading, saving and seeding the row go through.
struct ParamColumn {
    const char* name;
    std::variant<int DossierSettings::*, bool DossierSettings::*, Money DossierSettings::*, QString DossierSettings::*,
                 QDate DossierSettings::*>
        member;
    bool saved = true; // written by SaveToParams (DATE_OPENED is written by the seeding only)
};
const std::vector<ParamColumn>& ParamColumns();

// The printer of [INFORMATIONS] DEF_PRINTER: a name; an older file's index is
// mapped onto the installed printers; "-1" or empty = the system's default.
QString DefaultPrinterFromIni(const QString& stored);
