/*
 * Translates the catalogue window's criteria into checks and hand-over values, and assembles the
 * declared reports into one table. Checks and values are plain functions of the criteria, so a
 * declaration can refer to them by name. The checks matter before the values are used, because an
 * unreadable code is handed over as -1 and would no longer be told apart from a deliberate "every
 * row". The table is built once, sorted and verified; lookup, control visibility, listing
 * registration and row export all read it.
 */
#include "reports/CatalogueReport.h"
#include "ui/DateField.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/Format.h"
#include "reports/ListingFormat.h"

namespace catalogue {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// message added without its text. A value outside the enumeration falls through to the empty
// string.
QString MessageText(Message m) {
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

// The left operand is taken by value and extended, so neither list passed as an lvalue changes,
// and the right-hand fields follow the left-hand ones.
Fields operator+(Fields a, const Fields& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A field with a function computes its value from the criteria; the fixed text counts only when
// there is no function.
Value ValueFor(const Field& f, const Criteria& c) {
    if (f.value) return f.value(c);
    return QString::fromUtf8(f.text);
}

namespace {

QString dateText(const QDate& d) { return listing::DateText(d); }
QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
QString number(qint64 n) { return QString::number(n); }

// A code typed in an edit as the id it names: a number (IsNumber) that is a
// whole one; a fraction names nothing.
std::optional<qint64> idOf(const QString& text) {
    // The integer reading comes first because it is exact over the whole qint64 range. The double
    // reading is the fallback for a whole number written with decimals: "12.0" gives 12, "12.5"
    // gives nothing. The 9.0e15 bound stays below 2^53 (about 9.007e15), up to which a double
    // holds every whole number exactly.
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
// Blank or unreadable text becomes -1, the same result as a typed "-1". The distinction is lost
// here, so a bad code has to be refused by a check beforehand.
QString idOrAll(const QString& text) { return number(idOf(text).value_or(-1)); }
bool blank(const QString& text) { return text.trimmed().isEmpty(); }

// A date typed in one of page 7's edits.
QDate readDate(const QString& text) { return ReadTypedDate(text); }

// Page 7's two periods: the dates while they are enabled, else the month of
// the exercise year (its last day the day before the same day of the next month).
std::optional<std::pair<QDate, QDate>> page7Period(const QString& from, const QString& to, bool datesEnabled, int month,
                                                   int year) {
    // With the dates disabled the typed texts are not read at all. An empty result from the month
    // is passed on, which is what the month-missing checks test for.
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

// A code that names a row of its table: a whole number, not negative, that
// the dossier holds (when the criteria can look it up). "-1" or an unknown
// code would otherwise list every row, or nothing without a word.
using CodeTable = CatalogueCriteria::CodeTable;
bool names(const Criteria& c, CodeTable table, const QString& code) {
    const std::optional<qint64> id = idOf(code);
    // idOf accepts negative numbers, so the sign is tested separately: "-1" reads as an id but
    // names no row. The lookup then runs only for an id of zero or more.
    if (!id || *id < 0) return false;
    return !c.codeExists || c.codeExists(table, *id);
}

} // namespace

// ---- the checks ----

bool customerNotNumber(const Criteria& c) { return !names(c, CodeTable::Customer, c.customerCode); }
// Blank text fails as well, since it yields no id; this code is therefore mandatory wherever the
// check is used.
bool palmCustomerNotNumber(const Criteria& c) { return !names(c, CodeTable::Customer, c.palmCustomerCode); }
// A blank article is acceptable as long as a family is chosen, and the reverse. An unreadable
// article code passes here, and is caught by articleGivenNotNumber.
bool noArticleNoFamily(const Criteria& c) { return blank(c.articleCode) && c.palmFamily == -1; }
// For an optional article: blank passes, but anything typed must name an existing row.
// articleNotNumber is the stricter form, which refuses blank too.
bool articleGivenNotNumber(const Criteria& c) {
    return !blank(c.articleCode) && !names(c, CodeTable::Article, c.articleCode);
}
bool articleNotNumber(const Criteria& c) { return !names(c, CodeTable::Article, c.articleCode); }
// A blank code makes both this check and vcrNotNumber true, so the one tested first decides which
// message the user gets. The same holds for the vfr pair.
bool vcrEmpty(const Criteria& c) { return blank(c.vcrCode); }
bool vcrNotNumber(const Criteria& c) { return !names(c, CodeTable::Customer, c.vcrCode); }
bool vfrEmpty(const Criteria& c) { return blank(c.vfrCode); }
bool vfrNotNumber(const Criteria& c) { return !names(c, CodeTable::Supplier, c.vfrCode); }
// The packaging page's party: "-1" (or nothing) for every party, else a
// party of the side that the dossier holds; "'", "0" or an unknown number are
// refused, never taken as every party or as none.
bool packagingPartyRefused(const Criteria& c, CodeTable table) {
    const QString code = c.packagingPartyCode.trimmed();
    // The exact text "-1" is let through before names() would refuse it as negative. So "-1" and
    // "" pass, while "-2" and "0.5" are refused.
    if (code.isEmpty() || code == QLatin1String("-1")) return false;
    return !names(c, table, code);
}
bool packagingCustomerBad(const Criteria& c) { return packagingPartyRefused(c, CodeTable::Customer); }
bool packagingSupplierBad(const Criteria& c) { return packagingPartyRefused(c, CodeTable::Supplier); }
// The code is optional: blank passes and later becomes -1 in customerId, whereas a typed code must
// name a customer.
bool customerGivenNotNumber(const Criteria& c) {
    return !blank(c.customerCode) && !names(c, CodeTable::Customer, c.customerCode);
}
bool supplierGivenNotNumber(const Criteria& c) {
    return !blank(c.supplierCode) && !names(c, CodeTable::Supplier, c.supplierCode);
}
// The date checks and the month check exclude each other through salesDatesEnabled: a disabled
// date edit is not blamed for its content, and an enabled one makes the month irrelevant.
bool salesFromBad(const Criteria& c) { return c.salesDatesEnabled && !readDate(c.salesFromText).isValid(); }
bool salesToBad(const Criteria& c) { return c.salesDatesEnabled && !readDate(c.salesToText).isValid(); }
bool salesMonthMissing(const Criteria& c) { return !c.salesDatesEnabled && !salesPeriod(c); }
bool purchasesFromBad(const Criteria& c) { return c.purchasesDatesEnabled && !readDate(c.purchasesFromText).isValid(); }
bool purchasesToBad(const Criteria& c) { return c.purchasesDatesEnabled && !readDate(c.purchasesToText).isValid(); }
// When both purchase dates are enabled but unreadable, this stays false and purchasesFromBad and
// purchasesToBad report the trouble instead.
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
// Falls back on the text as typed when the end date did not read as a date, so the caption still
// shows what the user entered.
Value dueDateCaption(const Criteria& c) {
    return QStringLiteral("AU ") + (c.endDate.isValid() ? dateText(c.endDate) : c.dateFinText.trimmed());
}
Value paper(const Criteria& c) { return number(c.paper); }

Value family(const Criteria& c) { return number(c.family); }
Value familyName(const Criteria& c) { return c.familyName; }
Value excludedFamily(const Criteria& c) { return number(c.excludedFamily); }
Value filterText(const Criteria& c) { return c.filterText; }
Value letters(const Criteria& c) { return c.letters; }
// No depot gives an empty Value instead of the text "-1", unlike family, which hands its -1 over.
// commercialIfChosen makes the same distinction against commercial.
Value depotIfChosen(const Criteria& c) { return c.depot == -1 ? Value() : number(c.depot); }
Value depotName(const Criteria& c) { return c.depotName; }

Value customerId(const Criteria& c) { return idOrAll(c.customerCode); }
Value customerName(const Criteria& c) { return c.customerName; }
Value withDetail1(const Criteria& c) { return flag(c.withDetail1); }

Value withDetail(const Criteria& c) { return flag(c.withDetail); }
// Shifts the combo index down by one, so the first entry becomes -1 and the second becomes 0.
Value payModeFilter(const Criteria& c) { return number(c.typeFact - 1); }
Value typeFactText(const Criteria& c) { return c.typeFactText; }
Value caisse(const Criteria& c) { return number(c.caisse); }
// A key of "-1" is turned into empty text, so both ways of choosing no user reach the listing
// alike.
Value userKey(const Criteria& c) {
    const QString k = c.userKey.trimmed();
    return k == QLatin1String("-1") ? QString() : k;
}
Value userName(const Criteria& c) { return c.userName; }

Value sortByAmount(const Criteria& c) { return flag(c.sort == 1); }
Value supplierIdOrAll(const Criteria& c) { return idOrAll(c.supplierCode); }
// The name goes along only when the code reads as an id. With a code such as "abc" the id becomes
// -1, and a leftover supplier name would then label rows that are not limited to that supplier.
Value supplierNameIfId(const Criteria& c) { return isId(c.supplierCode) ? c.supplierName : QString(); }
Value familyNw(const Criteria& c) { return number(c.familyNw); }
Value profitArticle(const Criteria& c) { return number(c.profitArticle); }

Value expenseFamily(const Criteria& c) { return number(c.expenseFamily); }
Value expenseDetail(const Criteria& c) { return flag(c.expenseDetail); }

Value palmCustomerId(const Criteria& c) { return idOrAll(c.palmCustomerCode); }
Value palmCustomerName(const Criteria& c) { return c.palmCustomerName; }
Value articleIdOrAll(const Criteria& c) { return idOrAll(c.articleCode); }
Value articleName(const Criteria& c) { return c.articleName; }
// Same rule as supplierNameIfId; articleName is the variant that hands the name over regardless of
// the code.
Value articleNameIfId(const Criteria& c) { return isId(c.articleCode) ? c.articleName : QString(); }
Value palmFamily(const Criteria& c) { return number(c.palmFamily); }
Value palmFamilyName(const Criteria& c) { return c.palmFamilyName; }

Value detail7(const Criteria& c) { return flag(c.detail7); }
// The period is worked out afresh on each call. When there is none, a pair of invalid dates stands
// in, so the optional is not dereferenced while empty.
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
bool customerFieldsShown(const Criteria& c) { return c.vcrShown; }
bool supplierFieldsShown(const Criteria& c) { return c.vfrShown; }

// Blank and "-1" both come out as -1, matching the two texts packagingPartyRefused lets through.
Value packagingParty(const Criteria& c) { return idOrAll(c.packagingPartyCode); }
Value commercial(const Criteria& c) { return number(c.commercial); }
Value commercialName(const Criteria& c) { return c.commercialName; }
Value commercialIfChosen(const Criteria& c) { return c.commercial == -1 ? Value() : number(c.commercial); }
Value commercialNameIfChosen(const Criteria& c) { return c.commercial == -1 ? Value() : c.commercialName; }

// The three period lists use the same field names, DateD and DateF, and differ just in which
// reading of the period fills them. Joining two of them with + would hand each name over twice.
Fields periodA() { return {give("DateD", fromA), give("DateF", toA)}; }
Fields periodB() { return {give("DateD", fromB), give("DateF", toB)}; }
Fields periodC() { return {give("DateD", fromC), give("DateF", toC)}; }
Fields dateF() { return {give("DateF", endDate)}; }
Fields articleFilters() {
    return {give("DesigFilter", filterText), give("IdFam", family), give("IdFamEx", excludedFamily),
            give("Letters", letters), give("ReportPaper", paper)};
}
// The side is a constant of the declaration, while the party comes from the user. The packaging
// check chosen with it should look in the matching table, customers or suppliers.
Fields packagingOf(const char* side) { return {fixed("Side", side), give("IdParty", packagingParty)}; }

} // namespace catalogue

// ---------------------------------------------------------------- the declarations

const std::vector<CatalogueReport>& CatalogueReports() {
    // Built on the first call and kept for the life of the program, so references and pointers
    // into it stay valid. If a check below throws, the static remains uninitialised and the next
    // call builds it again.
    static const std::vector<CatalogueReport> all = [] {
        std::vector<CatalogueReport> v;
        // The vector returned by declared() lives until its inner loop ends, so its reports can be
        // moved out rather than copied.
        for (CatalogueDeclaration declared : ListingFileCatalogues())
            for (CatalogueReport& r : declared()) v.push_back(std::move(r));
        // The order by number serves twice: it puts duplicates next to each other for the check
        // that follows, and it is what the binary search in CatalogueReportFor requires.
        std::sort(v.begin(), v.end(),
                  [](const CatalogueReport& a, const CatalogueReport& b) { return a.number < b.number; });
        // one declaration per number, each with a variant that creates a listing
        for (size_t i = 0; i < v.size(); ++i) {
            // Comparing neighbours is enough after the sort: 4, 7, 7 fails at the third entry.
            if (i > 0 && v[i].number == v[i - 1].number)
                throw std::logic_error("catalogue report declared twice: " + std::to_string(v[i].number));
            if (v[i].variants.empty()) throw std::logic_error("catalogue report without listing");
        }
        // each row of a new dossier with an id of its own
        QSet<int> ids;
        for (const CatalogueReport& r : v)
            for (const catalogue::Row& row : r.rows) {
                // Upgrade rows are exempt: their ids are neither checked nor reserved, so one may
                // repeat the id of another row. The remaining rows need a positive id that is
                // unique across all reports, not just within their own.
                if (row.source == catalogue::RowSource::Upgrade) continue;
                if (row.id <= 0 || ids.contains(row.id))
                    throw std::logic_error("catalogue row without an id of its own: " + std::to_string(r.number));
                ids.insert(row.id);
            }
        return v;
    }();
    return all;
}

const CatalogueReport* CatalogueReportFor(int number) {
    const std::vector<CatalogueReport>& all = CatalogueReports();
    // lower_bound gives the first number not below the one sought, so the equality test is needed:
    // with 5 and 9 declared, asking for 7 lands on 9 and returns null.
    auto it =
        std::lower_bound(all.begin(), all.end(), number, [](const CatalogueReport& r, int n) { return r.number < n; });
    return it != all.end() && it->number == number ? &*it : nullptr;
}

unsigned CatalogueShownFor(const QString& code) {
    // The controls each declared code shows, read once.
    static const QHash<QString, unsigned> byCode = [] {
        QHash<QString, unsigned> shows, hides;
        for (const CatalogueReport& r : CatalogueReports())
            for (const catalogue::Row& row : r.rows) {
                // Several rows, even of different reports, may carry the same code; their masks
                // are merged, so the order of declaration does not matter.
                const QString c = QString::fromUtf8(row.code);
                shows[c] |= row.shows;
                hides[c] |= row.hides;
            }
        QHash<QString, unsigned> out;
        // Hiding wins over showing. With default bits 001, shows 010 and hides 001, the union 011
        // loses its lowest bit and leaves 010. Both tables received the same keys above, so
        // walking one covers every code.
        for (auto it = shows.cbegin(); it != shows.cend(); ++it)
            out[it.key()] = (catalogue::kShownUnlessHidden | it.value()) & ~hides.value(it.key());
        return out;
    }();
    // This lookup is case-sensitive, and a code that no row declares gets the default controls.
    unsigned shown = byCode.value(code, catalogue::kShownUnlessHidden);
    // the palmarès customer whatever the case the code is written in
    if (byCode.value(code.toUpper()) & catalogue::PalmCustomer) shown |= catalogue::PalmCustomer;
    return shown;
}

// Registers one creator per variant under the listing's own name. Reading the table here also
// triggers its checks, so a faulty declaration can surface as a logic_error from this call.
void RegisterCatalogueListings() {
    for (const CatalogueReport& r : CatalogueReports())
        for (const catalogue::Variant& v : r.variants)
            RegisterListing(QString::fromLatin1(v.listing.name), v.listing.create);
}

// Flattens the table into one record per row, by ascending report number and then in declaration
// order. Each record copies its report's number, because a row does not carry it.
std::vector<CatalogueRowData> DeclaredCatalogueRows() {
    std::vector<CatalogueRowData> rows;
    for (const CatalogueReport& r : CatalogueReports())
        for (const catalogue::Row& row : r.rows) {
            CatalogueRowData d;
            d.id = row.id;
            d.number = r.number;
            d.code = QString::fromUtf8(row.code);
            d.title = QString::fromUtf8(row.title);
            d.group = row.group;
            d.order = row.order;
            d.page = row.page;
            d.paper = row.paper;
            d.period = row.period;
            d.numdeb = row.numdeb;
            d.numfin = row.numfin;
            d.visible = row.visible;
            // The two flags are independent tests: a Seed row sets just seed, an Upgrade row just
            // upgrade, and a row whose source is neither sets both.
            d.seed = row.source != catalogue::RowSource::Upgrade;
            d.upgrade = row.source != catalogue::RowSource::Seed;
            rows.push_back(std::move(d));
        }
    return rows;
}

// Passes the function itself rather than its result, so the rows are built when the receiver calls
// it.
void RegisterCatalogueRowsOfReports() { RegisterCatalogueRows(DeclaredCatalogueRows); }
