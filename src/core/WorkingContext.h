#pragma once
// Process-wide values of the running program: folders, dossier, year, database,
// installation settings, session user, dossier settings. Filled at start-up and
// changed by the connection dialog, the year change and the login.
#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include "platform/Money.h"

struct WorkingContext {
    // --- folders and database (start-up) ---
    QString AppDir; // program folder, with a trailing "/"
    QString TempDir; // temporary folder
    QString DataPath; // [PARAM] DB_WORKDIR
    QString ConfiguredDataPath; // DB_WORKDIR as read at start-up: written back while the
        // local dossier folder stands in for an unreachable one
    QString ServerAddress; // [PARAM] IP_ADR, trimmed; empty = local
    QString DatabaseName; // connection string of the year's database
    QString DossierCode = QStringLiteral("D01");
    QString CompanyName = QStringLiteral("Dossier - 1");
    int ExerciseYear = 0;
    QString DatabaseFileName; // D01_NARDEX_2026.FDB
    QString DossierSettingsDir; // AppDir + DossierCode + "/"
    QString DossierDataDir;
    QString WorkstationIP;
    QString WorkstationName;
    QString AppVersion; // "1.0.0.1"
    QColor EditableColor;
    QColor ReadOnlyColor = QColor(0xF2, 0xF2, 0xF2);
    QStringList GridFieldNames;
    QStringList GridFieldTitles;
    bool EditPurchasePrice = true;
    bool ShowRunningTotalOn = true;
    bool ShowExerciseBannerOn = false; // [INFORMATIONS] SHOWEXER of the dossier
    bool ForcedClose = false;

    // --- company identity (the FDOS row, loaded at every session start) ---
    QString CompanyActivity, CompanyCapital, CompanyRC, CompanyRIB, CompanyMF, CompanyAI, CompanyNIS;
    QString CompanyAddress, CompanyCity, CompanyPhone, CompanyFax, CompanyEmail, CompanyWeb;
    QString CompanyLine1, CompanyLine2, CompanyLine3;

    // --- document rights of the session user (set when the rights are applied) ---
    bool RightFactOnceFV = true; // FACT_ONCE_FV
    bool RightFactOldFV = true; // FACT_OLD_FV
    bool RightFactOldVCR = true; // FACT_OLD_VCR
    bool RightFactOldHA = true; // FACT_OLD_HA
    bool RightFactOldVFR = true; // FACT_OLD_VFR

    // --- installation settings ([INSTALLATION] of the program NARDEX.INI) ---
    bool OptServerInstall = false;
    QString EngineGeneration = QStringLiteral("2.5");
    QString DbProtocol;
    bool OptTarvo = false;
    int UnitId = 255;
    QString UnitName;
    QString CompanyStatut;
    bool OptQuorelLayouts = false;
    QString ProgramPassword; // stored hashed; empty = none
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
    // Days between the date chosen at the login and the workstation's own date:
    // SessionToday() and SessionNow() move the workstation's clock by this many
    // days. It differs from SessionDayOffset when the two clocks disagree.
    int WorkstationDayOffset = 0;

    // --- dossier settings (T_PARAMS) used by the helper routines ---
    int AmountDecimals = 2;
    QString StampFormula;
    int StampDecimals = 2;
    Money StampCeiling;

    // --- dossier settings (settings window, session start: LoadDossierSettings) ---
    // T_PARAMS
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
    bool PrintPhoneOnSlip = false; // PRINT_TEL
    int TicketType = 0; // TYPE_TICKET: 0 80 mm, 1 58 mm
    bool BarcodeWithPrice = true; // PRINT_PU
    bool BarcodeWithDesignation = true; // PRINT_DESIG
    bool EditTickets = false; // MODIF_TICKET
    Money LoyaltyPointTurnover; // CA_POINT
    QDate DateOpened; // DATE_OPENED
    QString LogoFileName; // LOGO (file name in DossierSettingsDir)
    // [INFORMATIONS] of the dossier NARDEX.INI
    int SlipPaper = 1; // BONPAPER 0..4
    int LoadingNotePaper = 1; // BON_CHARGE 0..2
    int ListRowLimit = 500; // NB_PIECE
    bool PrintVertLines = true; // PRINTLINES
    bool PrintHorizLines = true; // PRINTHORIZLINES
    bool PrintIntegerQty = false; // INTQTE
    bool SortSlipByLocation = false; // TRIEMP
    bool PrintShelfOnLabel = false; // GOND_ON_ETIQ
    QString BarcodeKeyboardLayout = QStringLiteral("0000040c"); // LANGUE: 0 "00010409", else "0000040c"
    double LabelWidth = 42.0; // ETIQ_WIDTH, mm
    double LabelHeight = 27.5; // ETIQ_HEIGTH, mm
    int LabelTop = 8; // ETIQ_TOP
    int LabelLeft = 6; // ETIQ_LEFT
    QString DefaultPrinterName; // DEF_PRINTER; empty = the system's default printer
};

// The one working context of the process.
WorkingContext& WC();
