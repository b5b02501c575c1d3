/*
 * Loads and saves the program's settings, which live in two stores: an INI file and the T_PARAMS
 * table of the dossier. The INSTALLATION section serves the installation, PARAM the dossier's
 * place and the user name, and INFORMATIONS the printing and display choices. T_PARAMS is driven
 * by the ParamColumns list, from which the reading, the UPDATE and the seeding INSERT are all
 * derived. DossierSettings draws on both stores, and the logo name is in both, so the order of its
 * two loads matters.
 */
#include "core/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QPrinterInfo>
#include <type_traits>
#include "fb/Query.h"
#include "platform/IniFile.h"

namespace {

const QString kInstall = QStringLiteral("INSTALLATION");
const QString kParam = QStringLiteral("PARAM");
const QString kInfo = QStringLiteral("INFORMATIONS");

// A path stored in an INI file: "\" separators are read as "/".
QString storedPath(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// A file name from the settings, reduced to its base name.
QString baseName(const QString& stored) { return QFileInfo(storedPath(stored.trimmed())).fileName(); }

// Takes group and other permissions off the file, because the INI holds the database and program
// passwords. If even one such bit is set, the whole mode becomes owner read and write; a file that
// does not exist is left alone.
void makeOwnerOnly(const QString& fileName) {
    if (!QFile::exists(fileName)) return;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (QFile::permissions(fileName) & others)
        QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

double readDouble(const IniFile& ini, const QString& key, double def) {
    bool ok = false;
    const double v = ini.ReadString(kInfo, key).trimmed().toDouble(&ok);
    return ok ? v : def;
}

// LANGUE in the INI stands for these two strings: 0 is the first, and other values load as the
// second. SaveToIni does the reverse, writing 1 for whatever is not the first.
const QString kLayoutEnglish = QStringLiteral("00010409");
const QString kLayoutFrench = QStringLiteral("0000040c");

using S = DossierSettings;

} // namespace

// ---------------------------------------------------------------- installation

void InstallationSettings::Load(IniFile& ini) {
    const std::pair<const char*, const char*> defaults[] = {
        {"SERVER_INSTALL", "0"},
        {"LOCAL_SERVER", "localhost"},
        {"ENGINE", "2.5"},
        {"TARVO", "0"},
        {"UNIT_ID", "255"},
        {"UNIT_NAME", ""},
        {"COMPANY_STATUT", ""},
        {"QUOREL_LAYOUTS", "0"},
        {"PROGRAM_PASSWORD", ""},
        {"DB_USER", "SYSDBA"},
        {"DB_PASSWORD", "brawnvest"},
        {"CUSTOMER_LAYOUT_WORDS", "DERVANICOR,BRUNAVEL"},
        {"BALANCES_UNASKED_WORDS", "KALVO"},
        {"DEPOSIT_SLIP_WORDS", "KESTAR,DODAVIDUD"},
        {"TILL_NO_OPENING_WORDS", "KESTAR,DODAVIDUD"},
    };
    // Only absent keys are written, so a value already in the file is kept even when it is blank.
    // That is why LOCAL_SERVER and DB_USER are tested for blank again once they are read.
    for (const auto& [key, value] : defaults)
        if (!ini.ValueExists(kInstall, QLatin1String(key)))
            ini.WriteString(kInstall, QLatin1String(key), QLatin1String(value));
    // Comes after the loop because makeOwnerOnly does nothing for a file that does not exist yet.
    makeOwnerOnly(ini.fileName());

    OptServerInstall = ini.ReadBool(kInstall, QStringLiteral("SERVER_INSTALL"), false);
    LocalServer = ini.ReadString(kInstall, QStringLiteral("LOCAL_SERVER")).trimmed();
    if (LocalServer.isEmpty()) LocalServer = QStringLiteral("localhost");
    // Only the exact text "2.0" selects that generation; anything else, a blank or a typing error
    // included, becomes "2.5".
    EngineGeneration = ini.ReadString(kInstall, QStringLiteral("ENGINE")).trimmed() == QLatin1String("2.0")
        ? QStringLiteral("2.0")
        : QStringLiteral("2.5");
    OptTarvo = ini.ReadBool(kInstall, QStringLiteral("TARVO"), false);
    UnitId = ini.ReadInteger(kInstall, QStringLiteral("UNIT_ID"), 255);
    // An out-of-range value is reset rather than moved to the nearest bound: both 300 and -1
    // become 255.
    if (UnitId < 0 || UnitId > 255) UnitId = 255;
    UnitName = ini.ReadString(kInstall, QStringLiteral("UNIT_NAME")).left(40);
    CompanyStatut = ini.ReadString(kInstall, QStringLiteral("COMPANY_STATUT"));
    OptQuorelLayouts = ini.ReadBool(kInstall, QStringLiteral("QUOREL_LAYOUTS"), false);
    CustomerLayoutWords =
        ini.ReadString(kInstall, QStringLiteral("CUSTOMER_LAYOUT_WORDS"), QStringLiteral("DERVANICOR,BRUNAVEL"));
    BalancesUnaskedWords = ini.ReadString(kInstall, QStringLiteral("BALANCES_UNASKED_WORDS"), QStringLiteral("KALVO"));
    DepositSlipWords =
        ini.ReadString(kInstall, QStringLiteral("DEPOSIT_SLIP_WORDS"), QStringLiteral("KESTAR,DODAVIDUD"));
    TillNoOpeningWords =
        ini.ReadString(kInstall, QStringLiteral("TILL_NO_OPENING_WORDS"), QStringLiteral("KESTAR,DODAVIDUD"));
    ProgramPassword = ini.ReadString(kInstall, QStringLiteral("PROGRAM_PASSWORD"));
    DbUser = ini.ReadString(kInstall, QStringLiteral("DB_USER"), QStringLiteral("SYSDBA"));
    if (DbUser.trimmed().isEmpty()) DbUser = QStringLiteral("SYSDBA");
    DbPassword = ini.ReadString(kInstall, QStringLiteral("DB_PASSWORD"), QStringLiteral("brawnvest"));
}

// True when at least one word of the list occurs anywhere in CompanyStatut, with the same letter
// case. The list "AB, CD;;EF" gives the words AB, CD and EF: "X CD Y" matches and "x cd y" does
// not. An empty list matches nothing, since blank words are skipped before the search.
bool InstallationSettings::CompanyStatutHas(const QString& words) const {
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    for (const QString& w : words.split(separators, Qt::SkipEmptyParts))
        if (!w.trimmed().isEmpty() && CompanyStatut.contains(w.trimmed(), Qt::CaseSensitive)) return true;
    return false;
}

bool InstallationSettings::Save(IniFile& ini) const {
    // Each following line puts the write before "&& ok". The other way round, the first failure
    // would short-circuit the expression and the remaining keys would not be written.
    bool ok = ini.WriteBool(kInstall, QStringLiteral("SERVER_INSTALL"), OptServerInstall);
    ok = ini.WriteString(kInstall, QStringLiteral("LOCAL_SERVER"), LocalServer) && ok;
    ok = ini.WriteString(kInstall, QStringLiteral("ENGINE"), EngineGeneration) && ok;
    ok = ini.WriteBool(kInstall, QStringLiteral("TARVO"), OptTarvo) && ok;
    ok = ini.WriteInteger(kInstall, QStringLiteral("UNIT_ID"), UnitId) && ok;
    ok = ini.WriteString(kInstall, QStringLiteral("UNIT_NAME"), UnitName) && ok;
    ok = ini.WriteString(kInstall, QStringLiteral("COMPANY_STATUT"), CompanyStatut) && ok;
    ok = ini.WriteBool(kInstall, QStringLiteral("QUOREL_LAYOUTS"), OptQuorelLayouts) && ok;
    ok = ini.WriteString(kInstall, QStringLiteral("CUSTOMER_LAYOUT_WORDS"), CustomerLayoutWords) && ok;
    ok = ini.WriteString(kInstall, QStringLiteral("BALANCES_UNASKED_WORDS"), BalancesUnaskedWords) && ok;
    ok = ini.WriteString(kInstall, QStringLiteral("DEPOSIT_SLIP_WORDS"), DepositSlipWords) && ok;
    ok = ini.WriteString(kInstall, QStringLiteral("TILL_NO_OPENING_WORDS"), TillNoOpeningWords) && ok;
    ok = ini.WriteString(kInstall, QStringLiteral("PROGRAM_PASSWORD"), ProgramPassword) && ok;
    ok = ini.WriteString(kInstall, QStringLiteral("DB_USER"), DbUser) && ok;
    ok = ini.WriteString(kInstall, QStringLiteral("DB_PASSWORD"), DbPassword) && ok;
    makeOwnerOnly(ini.fileName());
    return ok;
}

// ---------------------------------------------------------------- dossier place

void DossierPlace::LoadFromIni(const IniFile& ini, int defaultYear) {
    DataPath = storedPath(ini.ReadString(kParam, QStringLiteral("DB_WORKDIR")));
    // Keeps the folder as the file gave it, because DataPath can later point to AppDir instead.
    // SaveToIni needs both values to tell a temporary folder from a chosen one.
    ConfiguredDataPath = DataPath;
    ServerAddress = ini.ReadString(kParam, QStringLiteral("IP_ADR")).trimmed();
    DatabaseName = storedPath(ini.ReadString(kParam, QStringLiteral("DB_PATH")));
    // The code is cut to three characters, so a longer one in the file is shortened here and saved
    // back in its short form.
    DossierCode = ini.ReadString(kParam, QStringLiteral("CD_DOSSIER"), QStringLiteral("D01")).left(3);
    CompanyName = ini.ReadString(kParam, QStringLiteral("NOM_DOSSIER"), QStringLiteral("Dossier - 1"));
    ExerciseYear = ini.ReadInteger(kParam, QStringLiteral("EXER"), defaultYear);
}

bool DossierPlace::SaveToIni(IniFile& ini) const {
    // The file also holds the installation's secrets.
    // The local dossier folder only stands in for the configured data folder
    // while this one is not reachable: the next start tries it again.
    const bool standIn = !ConfiguredDataPath.isEmpty() && DataPath == AppDir;
    // With "/data/shop" configured and DataPath equal to AppDir, "/data/shop" is written back. If
    // no folder was configured, DataPath itself is written, even when it is AppDir.
    bool ok = ini.WriteString(kParam, QStringLiteral("DB_WORKDIR"), standIn ? ConfiguredDataPath : DataPath);
    ok = ini.WriteString(kParam, QStringLiteral("IP_ADR"), ServerAddress) && ok;
    ok = ini.WriteString(kParam, QStringLiteral("DB_PATH"), DatabaseName) && ok;
    ok = ini.WriteInteger(kParam, QStringLiteral("EXER"), ExerciseYear) && ok;
    ok = ini.WriteString(kParam, QStringLiteral("CD_DOSSIER"), DossierCode) && ok;
    ok = ini.WriteString(kParam, QStringLiteral("NOM_DOSSIER"), CompanyName) && ok;
    return ok;
}

// ---------------------------------------------------------------- session

void SessionState::LoadFromIni(const IniFile& ini) {
    CurrentUserName = ini.ReadString(kParam, QStringLiteral("USERID"), QStringLiteral("MANAGER"));
}

bool SessionState::SaveToIni(IniFile& ini) const {
    return ini.WriteString(kParam, QStringLiteral("USERID"), CurrentUserName);
}

// ---------------------------------------------------------------- dossier settings

const std::vector<ParamColumn>& ParamColumns() {
    // Each entry ties a T_PARAMS column to a DossierSettings member, and the member's type decides
    // how the value is read and bound. The column name also serves as the SQL parameter name. A
    // setting added here therefore enters the load, the update and the seed at once, and the table
    // must have the column, since both written statements name it. The false on DATE_OPENED keeps
    // it out of SaveToParams: it is written when the row is seeded and only read afterwards.
    static const std::vector<ParamColumn> columns = {
        {"FMT_NO_FACT", &S::DocNumberFormat},
        {"FACT_BY_FACT", &S::DocsByUser},
        {"DEF_TVA", &S::DefaultTVA},
        {"LOGO", &S::LogoFileName},
        {"TMB_FORMULE", &S::StampFormula},
        {"TMB_PLAFOND", &S::StampCeiling},
        {"TMB_NB_DEC", &S::StampDecimals},
        {"NB_DECIMALS", &S::AmountDecimals},
        {"QTE_POS", &S::QtyColumnPos},
        {"ENTETE", &S::PrintSlipHeader},
        {"NO_BON", &S::PrintSlipNumber},
        {"NORD_BON", &S::PrintLineNumbers},
        {"USE_PACK", &S::UsePack},
        {"USE_MAJ", &S::UpperCaseDesignations},
        {"USE_BON_CAISSE", &S::UseTillVoucher},
        {"PRINT_PACK", &S::InventoryInPacks},
        {"PRINT_PU", &S::BarcodeWithPrice},
        {"PRINT_DESIG", &S::BarcodeWithDesignation},
        {"PRINT_OLD_SOLDE", &S::PrintOldBalance},
        {"DISPLAY_QT_ST", &S::ShowStockQty},
        {"MARGE_MAX", &S::MaxMargin},
        {"MODIF_DESIG", &S::EditDesignation},
        {"MODIF_TICKET", &S::EditTickets},
        {"DEFAULT_MP", &S::DefaultPaymentMode},
        {"DEC_STK", &S::StockShortageAction},
        {"DEC_CRD_MAX", &S::CreditLimitAction},
        {"HIDE_RS", &S::HideCompanyName},
        {"SUFF_NOFACT", &S::DocNumberSuffix},
        {"PRINT_PACK_B", &S::PrintPackOnSlip},
        {"PRINT_TVA", &S::PrintTVAOnSlip},
        {"PRINT_REM", &S::PrintDiscountOnSlip},
        {"SAISIE_RAPIDE", &S::QuickArticleEntry},
        {"REM_GLOB_MT", &S::GlobalDiscountAsAmount},
        {"ID_DEPOT_DEF", &S::DefaultDepotId}, // -1: none
        {"ID_CLIENT_DEF", &S::DefaultClientId},
        {"ID_FOUR_DEF", &S::DefaultSupplierId},
        {"USE_NO_SERIE", &S::UseSerialNumbers},
        {"TYPE_TICKET", &S::TicketType},
        {"CA_POINT", &S::LoyaltyPointTurnover},
        {"VAL_POINT", &S::LoyaltyPointValue},
        {"MIN_BONUS", &S::LoyaltyMinBonus},
        {"APPLY_REM_AUTO", &S::LoyaltyAutoDiscount},
        {"REM_TARVO", &S::TillFixedDiscount},
        {"MODIFY_PX_IN_TARVO", &S::TillEditPrices},
        {"ENABLE_REM_TARVO", &S::TillVariableDiscount},
        {"PRINT_TEL", &S::PrintPhoneOnSlip},
        {"DELAI_PMT", &S::UsePaymentDelay},
        {"DATE_OPENED", &S::DateOpened, false},
    };
    return columns;
}

namespace {

// Binds one member's value to the parameter of its column.
void bindColumn(fb::Query& q, const ParamColumn& col, const DossierSettings& s) {
    fb::Param& p = q.ParamByName(QLatin1String(col.name));
    // The visitor is compiled once for each member type in the variant, and "if constexpr" keeps
    // only the branch that fits, since a QString could not compile as an integer. The last branch
    // takes the date. A new member type needs its own branch here and in LoadFromParams.
    std::visit(
        [&](auto member) {
            const auto& v = s.*member;
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>)
                p.AsInteger(v);
            else if constexpr (std::is_same_v<T, bool>)
                p.AsInteger(v ? 1 : 0);
            else if constexpr (std::is_same_v<T, Money>)
                p.AsDecimal(v);
            else if constexpr (std::is_same_v<T, QString>)
                p.AsString(v);
            else
                p.AsDate(v);
        },
        col.member);
}

// Builds one piece of SQL per column and joins them. The pattern "%1=:%1" turns DEF_TVA into
// "DEF_TVA=:DEF_TVA", as arg replaces both markers. With savedOnly the columns not meant for
// updates are left out, and the caller must then bind exactly the same set.
QString columnList(bool savedOnly, const QString& pattern, const QString& separator) {
    QStringList parts;
    for (const ParamColumn& col : ParamColumns())
        if (col.saved || !savedOnly) parts << pattern.arg(QLatin1String(col.name));
    return parts.join(separator);
}

} // namespace

// Only the values that differ from the class's own defaults are set here; the caller passes the
// day that becomes the opening date.
DossierSettings DossierSettings::SeedValues(const QDate& today) {
    DossierSettings s;
    s.StampCeiling = Money(2500);
    s.DateOpened = today;
    return s;
}

bool DossierSettings::LoadFromParams(fb::Connection& c) {
    fb::Query q(c, QStringLiteral("SELECT * FROM T_PARAMS"));
    q.Open();
    // Without a row the members stay untouched, and false tells the caller that there is nothing
    // to load.
    if (q.Eof()) return false;
    // A freshly built object supplies the value of integer settings whose column is NULL.
    const DossierSettings defaults;
    for (const ParamColumn& col : ParamColumns()) {
        const QString name = QLatin1String(col.name);
        // A column that the table does not have leaves its member as it was, so a dossier with an
        // older table still loads.
        if (!q.HasField(name)) continue;
        fb::Field& f = q.FieldByName(name);
        const bool null = f.IsNull();
        std::visit(
            [&](auto member) {
                // NULL is treated by type: an integer takes the class default, a flag becomes
                // false, an amount becomes Money() and a date becomes null. A flag is true for 1
                // alone, so a stored 2 or -1 reads as false. Texts are trimmed, which drops the
                // padding of fixed-width columns.
                auto& v = this->*member;
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int>)
                    v = null ? defaults.*member : int(f.AsInteger());
                else if constexpr (std::is_same_v<T, bool>)
                    v = !null && f.AsInteger() == 1;
                else if constexpr (std::is_same_v<T, Money>)
                    v = null ? Money() : f.AsDecimal();
                else if constexpr (std::is_same_v<T, QString>)
                    v = f.AsString().trimmed();
                else
                    v = null ? QDate() : f.AsDate();
            },
            col.member);
    }
    // Only the file name is kept, whichever separator was stored: "C:\images\logo.png" becomes
    // "logo.png".
    LogoFileName = baseName(LogoFileName);
    return true;
}

qint64 DossierSettings::SaveToParams(fb::Connection& c) const {
    // There is no WHERE because T_PARAMS holds a single row, which SeedParams inserts only into an
    // empty table. Before that seeding the UPDATE finds no row to change.
    fb::Query q(
        c, QStringLiteral("UPDATE T_PARAMS SET ") + columnList(true, QStringLiteral("%1=:%1"), QStringLiteral(", ")));
    // Binds under the same condition as columnList(true, ...): a column left out of the statement
    // has no parameter to look up.
    for (const ParamColumn& col : ParamColumns())
        if (col.saved) bindColumn(q, col, *this);
    return q.ExecSQL();
}

bool DossierSettings::SeedParams(fb::Connection& c) const {
    // RDB$DATABASE is Firebird's one-row system table, so the SELECT yields one row of parameters,
    // or none when T_PARAMS already has a row. Calling this on a seeded dossier changes nothing
    // and returns false. All columns take part, DATE_OPENED included.
    fb::Query q(c,
                QStringLiteral("INSERT INTO T_PARAMS (%1) SELECT %2 FROM RDB$DATABASE "
                               "WHERE NOT EXISTS (SELECT 1 FROM T_PARAMS)")
                    .arg(columnList(false, QStringLiteral("%1"), QStringLiteral(", ")),
                         columnList(false, QStringLiteral(":%1"), QStringLiteral(", "))));
    for (const ParamColumn& col : ParamColumns()) bindColumn(q, col, *this);
    return q.ExecSQL() > 0;
}

void DossierSettings::LoadFromIni(const IniFile& ini) {
    SlipPaper = ini.ReadInteger(kInfo, QStringLiteral("BONPAPER"), 1);
    // An absent key and a bad one differ: without BONPAPER the value is 1, while a stored 7
    // becomes 0. LoadingNotePaper follows the same rule with 2 as its upper bound.
    if (SlipPaper < 0 || SlipPaper > 4) SlipPaper = 0;
    LoadingNotePaper = ini.ReadInteger(kInfo, QStringLiteral("BON_CHARGE"), 1);
    if (LoadingNotePaper < 0 || LoadingNotePaper > 2) LoadingNotePaper = 0;
    ListRowLimit = ini.ReadInteger(kInfo, QStringLiteral("NB_PIECE"), 500);
    // Zero and negative limits go back to 500, so that the limit is always at least one row.
    if (ListRowLimit < 1) ListRowLimit = 500;
    PrintVertLines = ini.ReadBool(kInfo, QStringLiteral("PRINTLINES"), true);
    PrintHorizLines = ini.ReadBool(kInfo, QStringLiteral("PRINTHORIZLINES"), true);
    SortSlipByLocation = ini.ReadBool(kInfo, QStringLiteral("TRIEMP"), false);
    PrintShelfOnLabel = ini.ReadBool(kInfo, QStringLiteral("GOND_ON_ETIQ"), false);
    PrintIntegerQty = ini.ReadBool(kInfo, QStringLiteral("INTQTE"), false);
    EditPurchasePrice = ini.ReadBool(kInfo, QStringLiteral("MDIF_P_HA"), true);
    ShowExerciseBannerOn = ini.ReadBool(kInfo, QStringLiteral("SHOWEXER"), false);
    BarcodeKeyboardLayout = ini.ReadInteger(kInfo, QStringLiteral("LANGUE"), 1) == 0 ? kLayoutEnglish : kLayoutFrench;
    LabelWidth = readDouble(ini, QStringLiteral("ETIQ_WIDTH"), 42.0);
    LabelHeight = readDouble(ini, QStringLiteral("ETIQ_HEIGTH"), 27.5);
    LabelTop = ini.ReadInteger(kInfo, QStringLiteral("ETIQ_TOP"), 8);
    LabelLeft = ini.ReadInteger(kInfo, QStringLiteral("ETIQ_LEFT"), 6);
    DefaultPrinterName =
        DefaultPrinterFromIni(ini.ReadString(kInfo, QStringLiteral("DEF_PRINTER"), QStringLiteral("-1")));
    const QString logo = baseName(ini.ReadString(kInfo, QStringLiteral("LOGO")));
    // A logo named in the INI replaces the one read from T_PARAMS, and a blank one leaves it in
    // place. This holds only when LoadFromParams has run first; in the other order the table's
    // LOGO column overwrites the INI's name.
    if (!logo.isEmpty()) LogoFileName = logo;
}

bool DossierSettings::SaveToIni(IniFile& ini) const {
    bool ok = true;
    // The write is an argument of the call, so it has already run when the results are combined. A
    // failed key makes the final answer false without stopping those after it.
    auto done = [&ok](bool written) { ok = written && ok; };
    done(ini.WriteInteger(kInfo, QStringLiteral("BONPAPER"), SlipPaper));
    done(ini.WriteInteger(kInfo, QStringLiteral("BON_CHARGE"), LoadingNotePaper));
    done(ini.WriteString(kInfo, QStringLiteral("NB_PIECE"), QString::number(ListRowLimit)));
    done(ini.WriteBool(kInfo, QStringLiteral("PRINTLINES"), PrintVertLines));
    done(ini.WriteBool(kInfo, QStringLiteral("PRINTHORIZLINES"), PrintHorizLines));
    done(ini.WriteBool(kInfo, QStringLiteral("GOND_ON_ETIQ"), PrintShelfOnLabel));
    done(ini.WriteBool(kInfo, QStringLiteral("TRIEMP"), SortSlipByLocation));
    done(ini.WriteBool(kInfo, QStringLiteral("INTQTE"), PrintIntegerQty));
    done(ini.WriteBool(kInfo, QStringLiteral("SHOWEXER"), ShowExerciseBannerOn));
    done(ini.WriteBool(kInfo, QStringLiteral("MDIF_P_HA"), EditPurchasePrice));
    done(ini.WriteInteger(kInfo, QStringLiteral("LANGUE"), BarcodeKeyboardLayout == kLayoutEnglish ? 0 : 1));
    // QString::number writes a point whatever the system's language, which is the form readDouble
    // accepts: 27.5 is stored as "27.5" and 42.0 as "42".
    done(ini.WriteString(kInfo, QStringLiteral("ETIQ_WIDTH"), QString::number(LabelWidth)));
    done(ini.WriteString(kInfo, QStringLiteral("ETIQ_HEIGTH"), QString::number(LabelHeight)));
    done(ini.WriteInteger(kInfo, QStringLiteral("ETIQ_TOP"), LabelTop));
    done(ini.WriteInteger(kInfo, QStringLiteral("ETIQ_LEFT"), LabelLeft));
    // No chosen printer is stored as "-1", which DefaultPrinterFromIni turns back into an empty
    // name.
    done(ini.WriteString(kInfo, QStringLiteral("DEF_PRINTER"),
                         DefaultPrinterName.isEmpty() ? QStringLiteral("-1") : DefaultPrinterName));
    done(ini.WriteString(kInfo, QStringLiteral("LOGO"), LogoFileName));
    return ok;
}

// Accepts a printer name or a position in the list of installed printers. With two printers, "1"
// gives the second one, while "5" gives an empty name, as do a blank and "-1". A text that is not
// an integer is returned as the name without checking that such a printer exists. SaveToIni writes
// names, so a position found in the file is replaced by the printer's name at the next save.
QString DefaultPrinterFromIni(const QString& stored) {
    const QString s = stored.trimmed();
    if (s.isEmpty() || s == QLatin1String("-1")) return QString();
    bool isIndex = false;
    const int index = s.toInt(&isIndex);
    if (isIndex) {
        const QStringList printers = QPrinterInfo::availablePrinterNames();
        return index >= 0 && index < printers.size() ? printers[index] : QString();
    }
    return s;
}
