#include "reports/ReportDispatch.h"

#include <QDebug>
#include <QSet>
#include <QWidget>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/Format.h"
#include "reports/Listing.h"
#include "reports/ListingFormat.h"
#include "ui/UMsgBox.h"

namespace catalogue_dispatch {

using Criteria = CatalogueCriteria;
// A field's value taken from the criteria; nullopt: the field is not handed over.
using Value = std::optional<QString>;
using ValueOf = Value (*)(const Criteria&);

// One hand-over field: its name in the listing and where its value comes
// from, either the criteria or a fixed text (UTF-8).
struct Field {
    const char* name;
    ValueOf value = nullptr;
    const char* text = nullptr;
};

enum Message {
    SelectCustomerPlease = 1,
    SelectCustomerPlease2,
    SelectArticleOrFamily,
    SelectArticle,
    ChooseCustomer,
    WrongCustomerCode,
    ChooseSupplier,
    WrongSupplierCode,
    BadCustomerCode,
    BadArticleCode,
    BadSupplierCode,
    SelectArticle2,
    BadStartDate,
    BadEndDate,
};

QString messageText(int m) {
    switch (m) {
    case SelectCustomerPlease: return QStringLiteral("Veuilles sélectionner un client SVP !");
    case SelectCustomerPlease2: return QStringLiteral("Veuillez sélectionner un client SVP !");
    case SelectArticleOrFamily: return QStringLiteral("Veuillez sélectionner un article ou une famille SVP !");
    case SelectArticle: return QStringLiteral("Veuillez sélectionner un article SVP !");
    case ChooseCustomer: return QStringLiteral("Il Faut choisir un client !");
    case WrongCustomerCode: return QStringLiteral("Code client erroné !");
    case ChooseSupplier: return QStringLiteral("Il Faut choisir un fournisseur !");
    case WrongSupplierCode: return QStringLiteral("Code fournisseur erroné !");
    case BadCustomerCode: return QStringLiteral("Code client incorrect !");
    case BadArticleCode: return QStringLiteral("Code article incorrect !");
    case BadSupplierCode: return QStringLiteral("Code fournisseur incorrect !");
    case SelectArticle2: return QStringLiteral("Veuillez seléctionner un article SVP !");
    case BadStartDate: return QStringLiteral("La Date de début période est incorrecte !");
    case BadEndDate: return QStringLiteral("La Date de fin période est incorrecte !");
    }
    return QString();
}

// A check: when `refuses` holds, the message is shown and the focus goes to
// the control named `focus`; nothing is created.
struct Check {
    bool (*refuses)(const Criteria&);
    Message message;
    const char* focus;
};

// What a routine does for one state of the window. A routine with several
// variants takes the first whose `applies` holds (null: always).
struct Variant {
    bool (*applies)(const Criteria&) = nullptr;
    std::vector<Check> checks;
    const char* listing = nullptr;
    std::vector<Field> fields;
};

using Routine = std::vector<Variant>; // empty: no routine for that number

// ---- reading the criteria ----

QString dateText(const QDate& d) { return listing::DateText(d); }
QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
QString number(qint64 n) { return QString::number(n); }

// A code typed in an edit as the id it names: a number (IsNumber) that is a
// whole one; a fraction names nothing.
std::optional<qint64> idOf(const QString& text) {
    if (!IsNumber(text)) return std::nullopt;
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (ok) return n;
    const double d = t.toDouble(&ok);
    if (!ok || d != std::floor(d) || std::fabs(d) > 9.0e15) return std::nullopt;
    return qint64(d);
}
bool isId(const QString& text) { return idOf(text).has_value(); }
QString idOrAll(const QString& text) { return number(idOf(text).value_or(-1)); }
bool blank(const QString& text) { return text.trimmed().isEmpty(); }

// A date typed in one of page 7's edits.
QDate readDate(const QString& text) {
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    return d;
}

// Page 7's two periods: the dates while they are enabled, else the month of
// the exercise year (its last day the day before the same day of the next month).
std::optional<std::pair<QDate, QDate>> page7Period(const QString& from, const QString& to, bool datesEnabled, int month,
                                                   int year) {
    if (!datesEnabled) return listing::MonthBounds(month, year);
    const QDate f = readDate(from), t = readDate(to);
    if (!f.isValid() || !t.isValid()) return std::nullopt;
    return std::make_pair(f, t);
}
std::optional<std::pair<QDate, QDate>> salesPeriod(const Criteria& c) {
    return page7Period(c.salesFromText, c.salesToText, c.salesDatesEnabled, c.salesMonth, c.exerciseYear);
}
std::optional<std::pair<QDate, QDate>> purchasesPeriod(const Criteria& c) {
    return page7Period(c.purchasesFromText, c.purchasesToText, c.purchasesDatesEnabled, c.purchasesMonth,
                       c.exerciseYear);
}

// ---- the checks ----

// A code that names a row of its table: a whole number, not negative, that
// the dossier holds (when the criteria can look it up). "-1" or an unknown
// code would otherwise list every row, or nothing without a word.
using CodeTable = CatalogueCriteria::CodeTable;
bool names(const Criteria& c, CodeTable table, const QString& code) {
    const std::optional<qint64> id = idOf(code);
    if (!id || *id < 0) return false;
    return !c.codeExists || c.codeExists(table, *id);
}
bool customerNotNumber(const Criteria& c) { return !names(c, CodeTable::Customer, c.customerCode); }
bool palmCustomerNotNumber(const Criteria& c) { return !names(c, CodeTable::Customer, c.palmCustomerCode); }
bool noArticleNoFamily(const Criteria& c) { return blank(c.articleCode) && c.palmFamily == -1; }
bool articleGivenNotNumber(const Criteria& c) {
    return !blank(c.articleCode) && !names(c, CodeTable::Article, c.articleCode);
}
bool articleNotNumber(const Criteria& c) { return !names(c, CodeTable::Article, c.articleCode); }
bool vcrEmpty(const Criteria& c) { return blank(c.vcrCode); }
bool vcrNotNumber(const Criteria& c) { return !names(c, CodeTable::Customer, c.vcrCode); }
bool vfrEmpty(const Criteria& c) { return blank(c.vfrCode); }
bool vfrNotNumber(const Criteria& c) { return !names(c, CodeTable::Supplier, c.vfrCode); }
bool customerGivenNotNumber(const Criteria& c) {
    return !blank(c.customerCode) && !names(c, CodeTable::Customer, c.customerCode);
}
bool supplierGivenNotNumber(const Criteria& c) {
    return !blank(c.supplierCode) && !names(c, CodeTable::Supplier, c.supplierCode);
}
bool salesFromBad(const Criteria& c) { return c.salesDatesEnabled && !readDate(c.salesFromText).isValid(); }
bool salesToBad(const Criteria& c) { return c.salesDatesEnabled && !readDate(c.salesToText).isValid(); }
bool salesMonthMissing(const Criteria& c) { return !c.salesDatesEnabled && !salesPeriod(c); }
bool purchasesFromBad(const Criteria& c) { return c.purchasesDatesEnabled && !readDate(c.purchasesFromText).isValid(); }
bool purchasesToBad(const Criteria& c) { return c.purchasesDatesEnabled && !readDate(c.purchasesToText).isValid(); }
bool purchasesMonthMissing(const Criteria& c) { return !c.purchasesDatesEnabled && !purchasesPeriod(c); }

// ---- the values handed over ----

Value fromA(const Criteria& c) { return dateText(c.periodA.from); }
Value toA(const Criteria& c) { return dateText(c.periodA.to); }
Value fromB(const Criteria& c) { return dateText(c.periodB.from); }
Value toB(const Criteria& c) { return dateText(c.periodB.to); }
Value fromC(const Criteria& c) { return dateText(c.periodC.from); }
Value toC(const Criteria& c) { return dateText(c.periodC.to); }
Value endDate(const Criteria& c) { return dateText(c.endDate); }
Value periodText(const Criteria& c) { return c.periodText; }
Value dueDateCaption(const Criteria& c) {
    return QStringLiteral("AU ") + (c.endDate.isValid() ? dateText(c.endDate) : c.dateFinText.trimmed());
}
Value paper(const Criteria& c) { return number(c.paper); }

Value family(const Criteria& c) { return number(c.family); }
Value familyName(const Criteria& c) { return c.familyName; }
Value excludedFamily(const Criteria& c) { return number(c.excludedFamily); }
Value filterText(const Criteria& c) { return c.filterText; }
Value letters(const Criteria& c) { return c.letters; }
Value depotIfChosen(const Criteria& c) { return c.depot == -1 ? Value() : number(c.depot); }
Value depotName(const Criteria& c) { return c.depotName; }

Value customerId(const Criteria& c) { return idOrAll(c.customerCode); }
Value customerName(const Criteria& c) { return c.customerName; }
Value withDetail1(const Criteria& c) { return flag(c.withDetail1); }

Value withDetail(const Criteria& c) { return flag(c.withDetail); }
Value payModeFilter(const Criteria& c) { return number(c.typeFact - 1); }
Value typeFactText(const Criteria& c) { return c.typeFactText; }
Value caisse(const Criteria& c) { return number(c.caisse); }
Value userKey(const Criteria& c) {
    const QString k = c.userKey.trimmed();
    return k == QLatin1String("-1") ? QString() : k;
}
Value userName(const Criteria& c) { return c.userName; }

Value sortByAmount(const Criteria& c) { return flag(c.sort == 1); }
Value supplierIdOrAll(const Criteria& c) { return idOrAll(c.supplierCode); }
Value supplierNameIfId(const Criteria& c) { return isId(c.supplierCode) ? c.supplierName : QString(); }
Value familyNw(const Criteria& c) { return number(c.familyNw); }
Value profitArticle(const Criteria& c) { return number(c.profitArticle); }

Value expenseFamily(const Criteria& c) { return number(c.expenseFamily); }
Value expenseDetail(const Criteria& c) { return flag(c.expenseDetail); }

Value palmCustomerId(const Criteria& c) { return idOrAll(c.palmCustomerCode); }
Value palmCustomerName(const Criteria& c) { return c.palmCustomerName; }
Value articleIdOrAll(const Criteria& c) { return idOrAll(c.articleCode); }
Value articleName(const Criteria& c) { return c.articleName; }
Value articleNameIfId(const Criteria& c) { return isId(c.articleCode) ? c.articleName : QString(); }
Value palmFamily(const Criteria& c) { return number(c.palmFamily); }
Value palmFamilyName(const Criteria& c) { return c.palmFamilyName; }

Value detail7(const Criteria& c) { return flag(c.detail7); }
Value salesFrom(const Criteria& c) { return dateText(salesPeriod(c).value_or(std::pair<QDate, QDate>()).first); }
Value salesTo(const Criteria& c) { return dateText(salesPeriod(c).value_or(std::pair<QDate, QDate>()).second); }
Value purchasesFrom(const Criteria& c) {
    return dateText(purchasesPeriod(c).value_or(std::pair<QDate, QDate>()).first);
}
Value purchasesTo(const Criteria& c) { return dateText(purchasesPeriod(c).value_or(std::pair<QDate, QDate>()).second); }

Value vcrId(const Criteria& c) { return idOrAll(c.vcrCode); }
Value vcrName(const Criteria& c) { return c.vcrName; }
Value vcrOutside(const Criteria& c) { return flag(c.vcrOutsideInvoices); }
Value paymentType(const Criteria& c) { return number(c.paymentType); }
Value vfrId(const Criteria& c) { return idOrAll(c.vfrCode); }
Value vfrName(const Criteria& c) { return c.vfrName; }
Value vfrOutside(const Criteria& c) { return flag(c.vfrOutsideInvoices); }

Value packagingParty(const Criteria& c) { return idOrAll(c.packagingPartyCode); }
Value commercial(const Criteria& c) { return number(c.commercial); }
Value commercialName(const Criteria& c) { return c.commercialName; }
Value commercialIfChosen(const Criteria& c) { return c.commercial == -1 ? Value() : number(c.commercial); }
Value commercialNameIfChosen(const Criteria& c) { return c.commercial == -1 ? Value() : c.commercialName; }

bool reportPurchasesByArticle(const Criteria& c) { return c.reportCode == QLatin1String("RPT_LIST_H_A"); }
Value salesOrPurchases(const Criteria& c) {
    return reportPurchasesByArticle(c) ? QStringLiteral("H") : QStringLiteral("V");
}
bool customerFieldsShown(const Criteria& c) { return c.vcrShown; }
bool supplierFieldsShown(const Criteria& c) { return c.vfrShown; }

// ---- the table ----

using Fields = std::vector<Field>;
Fields operator+(Fields a, const Fields& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Field give(const char* name, ValueOf v) { return Field{name, v, nullptr}; }
Field fixed(const char* name, const char* text) { return Field{name, nullptr, text}; }

Fields periodA() { return {give("DateD", fromA), give("DateF", toA)}; }
Fields periodB() { return {give("DateD", fromB), give("DateF", toB)}; }
Fields periodC() { return {give("DateD", fromC), give("DateF", toC)}; }
Fields dateF() { return {give("DateF", endDate)}; }
// The article and stock listings: designation filter, family kept and left
// out, the initial letters chosen, the catalogue's paper.
Fields articleFilters() {
    return {give("DesigFilter", filterText), give("IdFam", family), give("IdFamEx", excludedFamily),
            give("Letters", letters), give("ReportPaper", paper)};
}

Routine one(const char* listing, Fields fields, std::vector<Check> checks = {}) {
    return Routine{Variant{nullptr, std::move(checks), listing, std::move(fields)}};
}

// Entries 52 and 55: one routine with the kind letter.
Routine salesByUser(const char* kind) {
    return one("TfrmRptListFactByUser",
               Fields{fixed("Mode", kind), fixed("Title", "Listing des Ventes")} + periodA() +
                   Fields{give("PeriodText", periodText), give("WithDetail", withDetail),
                          give("TypeText", typeFactText), give("TypeFact", payModeFilter), give("PersonText", userName),
                          give("Source", caisse), give("PersonKey", userKey)});
}

// The packaging listings: the side and the party of edClt_Emb (-1 all).
Fields packagingOf(const char* side) { return {fixed("Side", side), give("IdParty", packagingParty)}; }

const std::array<Routine, 71>& routines() {
    static const std::array<Routine, 71> table = [] {
        std::array<Routine, 71> t;
        const Check customer{customerNotNumber, SelectCustomerPlease, "edCode"};
        const Check articleGiven{articleGivenNotNumber, BadArticleCode, "edCodeArt"};
        const Fields articleOrAll{give("IdArt", articleIdOrAll), give("ArticleName", articleNameIfId)};

        t[1] = one("TfrmRptEcatv", periodA() + Fields{give("PeriodText", periodText)});
        t[2] = one(
            "TfrmRptCFD",
            Fields{give("IdClient", customerId), give("ClientName", customerName), give("WithDetail", withDetail1)} +
                periodC(),
            {customer});
        t[3] = one("TfrmRptListArt", Fields{fixed("DeadStock", "0")} + articleFilters());
        t[4] = one("TfrmRptListArtEv",
                   Fields{give("IdFam", family), give("FamName", familyName), give("IdFamExcl", excludedFamily)} +
                       dateF() +
                       Fields{give("SearchText", filterText), give("Letters", letters), give("ReportPaper", paper)});
        t[5] = one("TfrmRptListClt", {});
        t[6] = one("TfrmRptListFour", {});
        t[7] = one("TfrmRptETCLT", {});
        t[8] = one(
            "TfrmRptListFact",
            Fields{fixed("Title", "Listing des Ventes"), fixed("HeaderTable", "FENT"), fixed("DetailTable", "FDET")} +
                periodA() +
                Fields{give("WithDetail", withDetail), fixed("OrderClause", "ORDER BY NOFACT"),
                       give("PayModeFilter", payModeFilter), give("PeriodText", periodText),
                       give("DocTypeText", typeFactText)});
        t[9] =
            one("TfrmrptListRD", Fields{give("WithDetail", expenseDetail), give("IdFam", expenseFamily)} + periodC());
        t[10] = one("TfrmRptBenArt", Fields{give("IdFam", familyNw), give("IdArt", profitArticle)} + periodB());
        t[11] = one("TfrmRptPalmares",
                    Fields{give("IdClient", palmCustomerId), give("IdArt", articleIdOrAll), give("IdFam", palmFamily),
                           give("ClientName", palmCustomerName), give("ArticleName", articleName),
                           give("FamName", palmFamilyName)} +
                        periodC() + Fields{give("PeriodText", periodText)},
                    {{palmCustomerNotNumber, SelectCustomerPlease2, "edCodeClt"},
                     {noArticleNoFamily, SelectArticleOrFamily, "cmbFam_Palm"},
                     {articleGivenNotNumber, SelectArticle, "edCodeArt"}});
        const Fields salesman{give("IdCom", commercialIfChosen), give("SalesmanName", commercialNameIfChosen),
                              give("ReportPaper", paper)};
        t[12] = one("TFrmRptSoldeClient",
                    Fields{fixed("Mode", "CA"), give("SortByAmount", sortByAmount)} + periodC() + salesman);
        t[13] = one("TfrmRptPalmArt",
                    Fields{give("IdArt", articleIdOrAll), give("ArticleName", articleName)} + periodB() +
                        Fields{give("PeriodText", periodText)},
                    {{articleNotNumber, SelectArticle, "edCodeArt"}});
        t[14] = one("TfrmRptListArtByRupture", periodC() + articleFilters());
        t[15] = one("TFrmRptSoldeClient",
                    Fields{fixed("Mode", "SLD"), give("SortByAmount", sortByAmount)} + dateF() + salesman);
        t[16] = one("TfrmRptListHa",
                    Fields{fixed("Title", "Listing des Achats"), fixed("HeaderTable", "FENT_H"),
                           fixed("DetailTable", "FDET_H")} +
                        periodA() +
                        Fields{fixed("IdFour", ""), give("PaymentMode", payModeFilter), give("PeriodText", periodText),
                               give("WithDetail", withDetail)});
        t[17] = one("TfrmRptSoldeFour",
                    Fields{fixed("Mode", "SLD"), give("SortByValue", sortByAmount)} + periodC() +
                        Fields{give("ReportPaper", paper)});
        // A code left empty lists every supplier (article, customer); one typed must name a row.
        const Check supplierGiven{supplierGivenNotNumber, BadSupplierCode, "edFour"};
        const Check customerGiven{customerGivenNotNumber, BadCustomerCode, "edCode"};
        t[18] = one("TfrmrptListHaDet",
                    Fields{give("IdFour", supplierIdOrAll)} + periodC() + Fields{give("PeriodText", periodText)},
                    {supplierGiven});
        t[19] = one("TfrmRptBenFact", Fields{fixed("Kind", "F")} + periodB());
        t[20] = one("TfrmRptListHV",
                    Fields{give("Side", salesOrPurchases), give("IdArt", articleIdOrAll), give("IdFam", palmFamily)} +
                        periodB(),
                    {articleGiven});
        t[21] = one("TfrmRptVente_Clt_Fam",
                    periodC() + Fields{give("IdClient", customerId), give("ClientName", customerName)}, {customer});
        t[22] = one("TfrmRptSoldeFour",
                    Fields{fixed("Mode", "CA"), give("SortByValue", sortByAmount)} + periodC() +
                        Fields{give("ReportPaper", paper)});
        t[23] = one("TfrmRptListArtPer", dateF() + articleFilters());
        t[24] = one("TfrmRptListArtRupture", articleFilters());
        t[25] = one("TfrmRptVenteFam", Fields{give("IdFam", familyNw)} + periodB());
        t[26] = one("TfrmRptSJ", periodC());
        t[27] = one("TfrmRptTmb", periodA() + Fields{give("PeriodText", periodText)});
        t[28] = one("TfrmRptSJFour", periodC());
        t[29] = one("TfrmRptCompVtHa",
                    {give("WithDetail", detail7), give("DateDV", salesFrom), give("DateFV", salesTo),
                     give("DateDH", purchasesFrom), give("DateFH", purchasesTo)},
                    {{salesFromBad, BadStartDate, "DateDebV"},
                     {salesToBad, BadEndDate, "DateFinV"},
                     {salesMonthMissing, BadStartDate, "cmbMoisV"},
                     {purchasesFromBad, BadStartDate, "DateDebH"},
                     {purchasesToBad, BadEndDate, "DateFinH"},
                     {purchasesMonthMissing, BadStartDate, "cmbMoisH"}});
        t[30] = Routine{
            Variant{customerFieldsShown,
                    {{vcrEmpty, ChooseCustomer, "edVCR"}, {vcrNotNumber, WrongCustomerCode, "edVCR"}},
                    "TfrmRptListVrsD",
                    periodB() +
                        Fields{give("IdParty", vcrId), fixed("Side", "C"), give("PartyName", vcrName),
                               give("ManualOnly", vcrOutside)}},
            Variant{
                nullptr,
                {},
                "TfrmRptListVrs",
                periodB() + Fields{give("ModePmt", paymentType), give("ManualOnly", vcrOutside), fixed("Side", "C")}}};
        t[31] = Routine{
            Variant{supplierFieldsShown,
                    {{vfrEmpty, ChooseSupplier, "edVFR"}, {vfrNotNumber, WrongSupplierCode, "edVFR"}},
                    "TfrmRptListVrsD",
                    periodB() +
                        Fields{give("IdParty", vfrId), fixed("Side", "F"), give("PartyName", vfrName),
                               give("ManualOnly", vfrOutside)}},
            Variant{
                nullptr, {}, "TfrmRptListVrs", periodB() + Fields{give("ManualOnly", vfrOutside), fixed("Side", "F")}}};
        t[32] = one("TfrmRptBenDet", Fields{give("IdFam", familyNw), give("IdArt", profitArticle)} + periodB());
        t[33] = one("TfrmRptEtat_Vente_CLT_ART",
                    Fields{fixed("Side", "C")} + periodC() + articleOrAll + Fields{give("IdTiers", customerId)},
                    {customerGiven, articleGiven});
        t[34] = one("TfrmRptEtat_Vente_CLT_ART",
                    Fields{fixed("Side", "F")} + periodC() + articleOrAll + Fields{give("IdTiers", supplierIdOrAll)},
                    {supplierGiven, articleGiven});
        t[35] = one("TfrmRptArtFour", {give("IdArt", articleIdOrAll), give("ArticleName", articleName)},
                    {{articleNotNumber, SelectArticle2, "edCodeArt"}});
        t[36] = one("TfrmRptEtatVentePrix",
                    Fields{give("IdFam", familyNw)} + periodB() + Fields{give("PeriodText", periodText)});
        t[37] =
            one("TfrmRptEtatStock",
                articleFilters() + Fields{give("IdDepot", depotIfChosen), give("DepotName", depotName)} + periodC());
        t[38] = one(
            "TfrmRptCumul_Cr_Emb",
            Fields{give("IdClient", packagingParty), give("IdCom", commercial), give("SalesmanName", commercialName)} +
                dateF() + Fields{give("ReportPaper", paper)});
        t[39] = one("TfrmRptSit_Consigne_G",
                    packagingOf("C") + Fields{give("IdCom", commercial), give("SalesmanName", commercialName)} +
                        dateF() + Fields{give("ReportPaper", paper)});
        t[40] = one("TfrmRptEtat_Pmt", Fields{fixed("Side", "C")} + periodC());
        t[41] = one("TfrmRptEtat_Pmt", Fields{fixed("Side", "F")} + periodC());
        t[42] = one("TfrmRptSit_Consigne_D",
                    packagingOf("C") + Fields{fixed("IdEmb", "-1")} + periodC() + Fields{give("ReportPaper", paper)});
        t[43] = one("TfrmRptVenteFam_Cum", Fields{give("IdFam", familyNw)} + periodB());
        t[44] = one(
            "TfrmRptAchatFam",
            Fields{give("IdFour", supplierIdOrAll), give("SupplierName", supplierNameIfId), give("IdFam", familyNw)} +
                periodB(),
            {supplierGiven});
        t[45] = one("TfrmRptAchatFam_Cum", Fields{give("IdFam", familyNw)} + periodB());
        t[46] = one("TfrmRptSit_Cons_G", Fields{fixed("Side", "C")} + dateF() + Fields{give("ReportPaper", paper)});
        t[47] = one("TfrmRptBenFam", Fields{give("IdFam", familyNw)} + periodB());
        t[48] = one("TfrmRptBenFact", Fields{fixed("Kind", "C")} + periodB());
        // 49: no routine.
        t[50] = one("TfrmRptVenteArt_Det",
                    Fields{give("IdArt", articleIdOrAll), give("ArticleName", articleName)} + periodB() +
                        Fields{give("PeriodText", periodText)},
                    {articleGiven});
        t[51] = one("TfrmrptListRem", Fields{give("IdClient", customerId)} + periodB(), {customerGiven});
        t[52] = salesByUser("F");
        t[53] = one("TfrmRptSit_Caisse", periodB());
        t[54] = one("TfrmRptListArt", Fields{fixed("DeadStock", "1")} + articleFilters() + periodA());
        t[55] = salesByUser("C");
        t[56] = one("TfrmRptBenFact", Fields{fixed("Kind", "H")} + periodB());
        t[57] = one("TfrmRptCtrbClient", periodC() + Fields{give("IdClient", customerId), give("ReportPaper", paper)},
                    {customer});
        t[58] =
            one("TfrmRptListFact",
                Fields{fixed("ByDueDate", "1"), fixed("Title", "Etat des Factures par échéance"),
                       fixed("HeaderTable", "FENT"), fixed("DetailTable", "FDET")} +
                    dateF() +
                    Fields{give("WithDetail", withDetail), fixed("OrderClause", "ORDER BY DATE_ECH"),
                           fixed("PayModeFilter", "-1"), give("PeriodText", dueDateCaption), fixed("DocTypeText", "")});
        t[59] = one("TfrmRptVenteFam_Clt", Fields{give("IdFam", familyNw)} + periodB());
        t[60] = one("TfrmRptEtat_Vrs_Chq", periodB());
        t[61] = one("TfrmRptSortie_Stk_Ev", articleFilters() + Fields{give("FamName", familyName)} + periodC());
        t[62] = one("TfrmRptSit_Cons_G", Fields{fixed("Side", "F")} + dateF() + Fields{give("ReportPaper", paper)});
        t[63] = one("TfrmRptSit_Consigne_G",
                    packagingOf("F") + Fields{fixed("IdCom", "-1")} + dateF() + Fields{give("ReportPaper", paper)});
        t[64] = one("TfrmRptSit_Consigne_D",
                    packagingOf("F") + Fields{fixed("IdEmb", "-1")} + dateF() + Fields{give("ReportPaper", paper)});
        t[65] = one("TfrmRptBenMonth", periodB());
        t[66] = one("TfrmRptDetailVente", Fields{fixed("Side", "C")} + periodC());
        t[67] = one("TfrmRptEtatCaisse", periodC());
        t[68] = one("TfrmRptVente_Fam_Client_D", Fields{give("IdFam", familyNw)} + periodB());
        t[69] = one("TfrmRptSortie_Clt_Art", periodB());
        t[70] = one("TfrmRptListCA_Vrs", Fields{fixed("Side", "C"), give("ModePmt", paymentType)} + periodB());
        return t;
    }();
    return table;
}

const Routine* routineFor(int reportNo) {
    if (reportNo < 1 || reportNo > 70) return nullptr;
    const Routine& r = routines()[size_t(reportNo)];
    return r.empty() ? nullptr : &r;
}

const Variant& variantFor(const Routine& r, const Criteria& c) {
    for (const Variant& v : r)
        if (!v.applies || v.applies(c)) return v;
    return r.back();
}

Value valueOf(const Field& f, const Criteria& c) {
    if (f.value) return f.value(c);
    return QString::fromUtf8(f.text);
}

// Hands the variant's fields to the listing; returns the names it refused.
QStringList handOver(TRptListing& listing, const Variant& v, const Criteria& c) {
    QStringList refused;
    for (const Field& f : v.fields) {
        const Value value = valueOf(f, c);
        if (!value) continue;
        if (!listing.SetField(QLatin1String(f.name), *value)) refused << QLatin1String(f.name);
    }
    return refused;
}

// Criteria as a user fills them, for checking that each listing takes what
// the table hands it.
Criteria filledSample() {
    Criteria c;
    const QDate d1(2024, 3, 1), d2(2024, 3, 31);
    c.exerciseYear = 2024;
    c.paper = 1;
    c.periodText = QStringLiteral("Mois de Mars 2024");
    c.dateDebText = dateText(d1);
    c.dateFinText = dateText(d2);
    c.periodA = c.periodB = c.periodC = {d1, d2};
    c.endDate = d2;
    c.family = c.excludedFamily = c.familyNw = c.palmFamily = c.expenseFamily = 3;
    c.depot = c.commercial = c.profitArticle = 2;
    c.familyName = c.palmFamilyName = c.depotName = c.commercialName = c.expenseFamilyName = QStringLiteral("X");
    c.filterText = QStringLiteral("ABC");
    c.letters = QStringLiteral("AB");
    c.customerCode = c.palmCustomerCode = c.supplierCode = c.articleCode = c.vcrCode = c.vfrCode =
        c.packagingPartyCode = QStringLiteral("12");
    c.customerName = c.palmCustomerName = c.supplierName = c.articleName = c.vcrName = c.vfrName =
        QStringLiteral("NOM");
    c.withDetail = c.withDetail1 = c.expenseDetail = c.detail7 = true;
    c.vcrOutsideInvoices = c.vfrOutsideInvoices = true;
    c.typeFact = 2;
    c.typeFactText = QStringLiteral("Chèque");
    c.caisse = 1;
    c.userKey = QStringLiteral("MANAGER");
    c.userName = QStringLiteral("MANAGER");
    c.sort = 1;
    c.paymentType = 1;
    c.salesFromText = c.purchasesFromText = dateText(d1);
    c.salesToText = c.purchasesToText = dateText(d2);
    return c;
}

} // namespace catalogue_dispatch

namespace cd = catalogue_dispatch;

QString DispatchNotYetMessage() { return QStringLiteral("Cet état n'est pas encore disponible dans cette version."); }

DispatchOutcome PrepareCatalogueReport(const CatalogueCriteria& criteria) {
    return PrepareCatalogueReport(criteria, [](const QString& name) { return CreateListing(name); });
}

DispatchOutcome PrepareCatalogueReport(const CatalogueCriteria& criteria, const DispatchListingCreator& create) {
    DispatchOutcome o;
    const cd::Routine* routine = cd::routineFor(criteria.reportNo);
    if (!routine) return o;
    const cd::Variant& v = cd::variantFor(*routine, criteria);
    for (const cd::Check& k : v.checks) {
        if (!k.refuses(criteria)) continue;
        o.kind = DispatchOutcome::Refused;
        o.message = cd::messageText(k.message);
        o.focus = QLatin1String(k.focus);
        return o;
    }
    o.listingClass = QLatin1String(v.listing);
    std::unique_ptr<TRptListing> listing = create ? create(o.listingClass) : nullptr;
    if (!listing) {
        o.kind = DispatchOutcome::NotYet;
        o.message = DispatchNotYetMessage();
        return o;
    }
    o.refusedFields = cd::handOver(*listing, v, criteria);
    if (!o.refusedFields.isEmpty())
        qWarning().noquote() << "Report dispatch: routine" << criteria.reportNo << "-" << o.listingClass
                             << "refuses the fields" << o.refusedFields.join(QStringLiteral(", "));
    o.kind = DispatchOutcome::Ready;
    o.listing = std::move(listing);
    return o;
}

DispatchOutcome DispatchCatalogueReport(const CatalogueCriteria& criteria, QWidget* parent) {
    return DispatchCatalogueReport(criteria, parent, [](const QString& name) { return CreateListing(name); });
}

DispatchOutcome DispatchCatalogueReport(const CatalogueCriteria& criteria, QWidget* parent,
                                        const DispatchListingCreator& create) {
    DispatchOutcome o = PrepareCatalogueReport(criteria, create);
    switch (o.kind) {
    case DispatchOutcome::Refused:
    case DispatchOutcome::NotYet:
        InfoBox(o.message);
        if (parent && !o.focus.isEmpty())
            if (auto* w = parent->findChild<QWidget*>(o.focus)) w->setFocus();
        break;
    case DispatchOutcome::Ready:
        RunListing(*o.listing, parent);
        o.listing.reset();
        break;
    case DispatchOutcome::Nothing: break;
    }
    return o;
}

QStringList DispatchListingClasses() {
    QStringList names;
    for (const cd::Routine& r : cd::routines())
        for (const cd::Variant& v : r)
            if (!names.contains(QLatin1String(v.listing))) names << QLatin1String(v.listing);
    return names;
}

QStringList DispatchFieldMismatches() {
    return DispatchFieldMismatches([](const QString& name) { return CreateListing(name); });
}

QStringList DispatchFieldMismatches(const DispatchListingCreator& create) {
    QStringList found;
    if (!create) return found;
    QSet<QString> seen;
    const cd::Criteria samples[] = {cd::filledSample(), cd::Criteria()};
    for (int no = 1; no <= 70; ++no) {
        const cd::Routine* r = cd::routineFor(no);
        if (!r) continue;
        for (const cd::Variant& v : *r) {
            std::unique_ptr<TRptListing> listing = create(QLatin1String(v.listing));
            if (!listing) continue;
            for (const cd::Criteria& c : samples) {
                for (const QString& field : cd::handOver(*listing, v, c)) {
                    const QString key = QLatin1String(v.listing) + QLatin1Char('.') + field;
                    if (seen.contains(key)) continue;
                    seen.insert(key);
                    found << QStringLiteral("%1 (routine %2)").arg(key).arg(no);
                }
            }
        }
    }
    if (!found.isEmpty())
        qWarning().noquote() << "Report dispatch: fields the listings refuse:" << found.join(QStringLiteral(", "));
    return found;
}
