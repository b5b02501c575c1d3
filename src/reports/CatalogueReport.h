#pragma once
// A report of the catalogue, declared once beside its listing class: its
// number (NO_RAPPORT), the catalogue rows that select it (code, title,
// family, page, paper, period, and the criteria controls the row's page shows),
// the checks it makes before anything is created (the refusal and the control
// that takes the focus) and what it hands over to its listing.
//
// Everything else derives from the declarations: the dispatch
// (ReportDispatch.h), the criteria page of the catalogue window (UPrint.h),
// the listings' registration (Register.cpp), and the catalogue rows that a new
// dossier and the schema upgrade write (RegisterCatalogueRowsOfReports).
//
// A new report: one declaration in its listing's file (a Both row with the
// next free id, so that new dossiers and upgraded ones both get it), and its
// listing class.
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include "core/CatalogueRows.h"
#include "reports/CatalogueCriteria.h"
#include "reports/Listing.h"

namespace catalogue {

using Criteria = CatalogueCriteria;

// The criteria controls a row's page shows beyond the page's own (and the
// set-ups the selection makes for them). Depot and PalmFamily show unless the
// row hides them; the others only for the rows that ask for them.
enum Shown : unsigned {
    Depot = 1u << 0, // cmbDepot on the articles page (and only with several depots)
    PalmFamily = 1u << 1, // cmbFam_Palm on the palmarès page
    Family = 1u << 2, // cmbFamNw on the period page
    ProfitArticle = 1u << 3, // btnGetArt and its designation
    InvoicingUser = 1u << 4, // cmbUser and cmbCaisse, the till switch on "Factues de ventes"
    Driver = 1u << 5, // cmbUser listing the drivers
    Sort = 1u << 6, // cmbTri
    SalesmanOnPeriodPage = 1u << 7, // the commercial moved onto the period page
    ArticleOnCustomerPage = 1u << 8, // the article fields moved onto the customer page
    ArticleOnPeriodPage = 1u << 9, // ... onto the period page
    Supplier = 1u << 10, // edFour and its picker
    CustomerPayments = 1u << 11, // edVCR: the payments of one customer
    SupplierPayments = 1u << 12, // edVFR: the payments of one supplier
    CustomerDetail = 1u << 13, // chkWithDetail1
    PalmCustomer = 1u << 14, // edCodeClt (the code compared upper-cased)
    EndDateOnly = 1u << 15, // the end date alone, today; the hidden start on 1 January
    NoDocumentType = 1u << 16, // cmbTypeFact greyed
    PackagingSuppliers = 1u << 17, // the packaging party is a supplier
};
constexpr unsigned kShownUnlessHidden = Depot | PalmFamily;

// Which schema step writes a row: the seed script of a new dossier, the
// upgrade when the number is missing, or both with the same values.
enum class RowSource { Seed, Upgrade, Both };

// A row of table RAPPORT. Titles are UTF-8.
struct Row {
    int id = 0; // ID_RAPPORT in a new dossier (the Seed and Both rows)
    const char* code = ""; // RAPPORT
    const char* title = ""; // TITRE
    int group = 0; // GROUPE_ID
    int order = 0; // CODE
    int page = 0; // NO_PAGE
    int paper = 0; // PAPER
    int period = 0; // PERIODE
    int numdeb = 0, numfin = 0;
    int visible = 1;
    RowSource source = RowSource::Seed;
    unsigned shows = 0; // Shown
    unsigned hides = 0; // Shown (of kShownUnlessHidden)
};

// The refusals of the checks, as the user reads them.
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
QString MessageText(Message m);

// A check: when `refuses` holds, the message is shown and the focus goes to
// the control named `focus`; nothing is created.
struct Check {
    bool (*refuses)(const Criteria&);
    Message message;
    const char* focus;
};

// A field's value taken from the criteria; nullopt: the field is not handed over.
using Value = std::optional<QString>;
using ValueOf = Value (*)(const Criteria&);

// One hand-over field: its name in the listing and where its value comes
// from, the criteria or a fixed text (UTF-8).
struct Field {
    const char* name;
    ValueOf value = nullptr;
    const char* text = nullptr;
};
using Fields = std::vector<Field>;
Fields operator+(Fields a, const Fields& b);
inline Field give(const char* name, ValueOf v) { return Field{name, v, nullptr}; }
inline Field fixed(const char* name, const char* text) { return Field{name, nullptr, text}; }
// The value a field takes from the criteria.
Value ValueFor(const Field& f, const Criteria& c);

// The listing a report creates: its class name and how it is made.
struct ListingRef {
    const char* name = nullptr;
    ListingFactory create;
};
template <class L>
ListingRef listingOf(const char* className) {
    return {className, [] { return std::unique_ptr<TRptListing>(std::make_unique<L>()); }};
}

// What a report does for one state of the window. A report with several
// variants takes the first whose `applies` holds (null: always).
struct Variant {
    bool (*applies)(const Criteria&) = nullptr;
    std::vector<Check> checks;
    ListingRef listing;
    Fields fields;
};
inline Variant one(ListingRef l, Fields fields, std::vector<Check> checks = {}) {
    return Variant{nullptr, std::move(checks), std::move(l), std::move(fields)};
}

// ---- the periods (the catalogue window has already written a chosen month
// into the two dates) ----
Value fromA(const Criteria& c); // DateDeb and DateFin when DateDeb holds a text, else the month
Value toA(const Criteria& c);
Value fromB(const Criteria& c); // the same, tested on DateDeb being enabled
Value toB(const Criteria& c);
Value fromC(const Criteria& c); // the two dates as they stand
Value toC(const Criteria& c);
Value endDate(const Criteria& c); // DateFin
Fields periodA();
Fields periodB();
Fields periodC();
Fields dateF();
Value periodText(const Criteria& c);
Value dueDateCaption(const Criteria& c); // "AU " + the end date
Value paper(const Criteria& c); // cmbPaper's index, 255 when the row keeps its paper

// ---- the articles page ----
Value family(const Criteria& c);
Value familyName(const Criteria& c);
Value excludedFamily(const Criteria& c);
Value filterText(const Criteria& c);
Value letters(const Criteria& c);
Value depotIfChosen(const Criteria& c);
Value depotName(const Criteria& c);
// The article and stock listings: designation filter, family kept and left
// out, the initial letters chosen, the catalogue's paper.
Fields articleFilters();

// ---- the customer and invoices pages ----
Value customerId(const Criteria& c); // edCode's id, -1 when it names none
Value customerName(const Criteria& c);
Value withDetail1(const Criteria& c);
Value withDetail(const Criteria& c);
Value payModeFilter(const Criteria& c); // cmbTypeFact's index - 1
Value typeFactText(const Criteria& c);
Value caisse(const Criteria& c);
Value userKey(const Criteria& c);
Value userName(const Criteria& c);

// ---- the period page ----
Value sortByAmount(const Criteria& c);
Value supplierIdOrAll(const Criteria& c);
Value supplierNameIfId(const Criteria& c);
Value familyNw(const Criteria& c);
Value profitArticle(const Criteria& c);

// ---- the expenses page ----
Value expenseFamily(const Criteria& c);
Value expenseDetail(const Criteria& c);

// ---- the palmarès page and the article fields ----
Value palmCustomerId(const Criteria& c);
Value palmCustomerName(const Criteria& c);
Value articleIdOrAll(const Criteria& c);
Value articleName(const Criteria& c);
Value articleNameIfId(const Criteria& c);
Value palmFamily(const Criteria& c);
Value palmFamilyName(const Criteria& c);

// ---- the sales against purchases page ----
Value detail7(const Criteria& c);
Value salesFrom(const Criteria& c);
Value salesTo(const Criteria& c);
Value purchasesFrom(const Criteria& c);
Value purchasesTo(const Criteria& c);

// ---- the payments pages ----
Value vcrId(const Criteria& c);
Value vcrName(const Criteria& c);
Value vcrOutside(const Criteria& c);
Value paymentType(const Criteria& c);
Value vfrId(const Criteria& c);
Value vfrName(const Criteria& c);
Value vfrOutside(const Criteria& c);
bool customerFieldsShown(const Criteria& c);
bool supplierFieldsShown(const Criteria& c);

// ---- the packaging page ----
Value packagingParty(const Criteria& c);
Value commercial(const Criteria& c);
Value commercialName(const Criteria& c);
Value commercialIfChosen(const Criteria& c);
Value commercialNameIfChosen(const Criteria& c);
// The packaging listings: the side and the party of edClt_Emb (-1 all).
Fields packagingOf(const char* side);

// ---- the checks' tests ----
bool customerNotNumber(const Criteria& c);
bool customerGivenNotNumber(const Criteria& c);
bool palmCustomerNotNumber(const Criteria& c);
bool noArticleNoFamily(const Criteria& c);
bool articleNotNumber(const Criteria& c);
bool articleGivenNotNumber(const Criteria& c);
bool supplierGivenNotNumber(const Criteria& c);
bool vcrEmpty(const Criteria& c);
bool vcrNotNumber(const Criteria& c);
bool vfrEmpty(const Criteria& c);
bool vfrNotNumber(const Criteria& c);
bool salesFromBad(const Criteria& c);
bool salesToBad(const Criteria& c);
bool salesMonthMissing(const Criteria& c);
bool purchasesFromBad(const Criteria& c);
bool purchasesToBad(const Criteria& c);
bool purchasesMonthMissing(const Criteria& c);
// The checks several reports make: a customer that must be chosen, a
// customer, supplier or article code that must name a row when one is typed.
inline const Check kCustomer{customerNotNumber, SelectCustomerPlease, "edCode"};
inline const Check kCustomerGiven{customerGivenNotNumber, BadCustomerCode, "edCode"};
inline const Check kSupplierGiven{supplierGivenNotNumber, BadSupplierCode, "edFour"};
inline const Check kArticleGiven{articleGivenNotNumber, BadArticleCode, "edCodeArt"};
// The packaging page's party, when one is typed, of the listing's side.
bool packagingCustomerBad(const Criteria& c);
bool packagingSupplierBad(const Criteria& c);
inline const Check kPackagingCustomer{packagingCustomerBad, BadCustomerCode, "edClt_Emb"};
inline const Check kPackagingSupplier{packagingSupplierBad, BadSupplierCode, "edClt_Emb"};

} // namespace catalogue

// One report of the catalogue.
struct CatalogueReport {
    int number = 0; // NO_RAPPORT
    std::vector<catalogue::Row> rows;
    std::vector<catalogue::Variant> variants;
};

// Every declared report, by number.
const std::vector<CatalogueReport>& CatalogueReports();
// The report of a number; null when none is declared (0, 49, above 70).
const CatalogueReport* CatalogueReportFor(int number);
// The criteria controls the page of a row with that RAPPORT code shows
// (catalogue::Shown): those of every declared row of the code; for a code no
// declaration knows, the controls shown unless hidden.
unsigned CatalogueShownFor(const QString& code);
// Registers every declared report's listing under its class name.
void RegisterCatalogueListings();

// The declarations, one function per listing file that begins a line of the
// file with `std::vector<CatalogueReport> <Name>Catalogue() {`: the build
// lists them (CatalogueList.cmake), so a new file needs no list of its own.
using CatalogueDeclaration = std::vector<CatalogueReport> (*)();
const std::vector<CatalogueDeclaration>& ListingFileCatalogues();

// The catalogue rows (table RAPPORT) of every declaration, as the schema
// writes them: a new dossier the Seed and Both rows with their ids, the
// upgrade the Upgrade and Both rows whose number is missing.
std::vector<CatalogueRowData> DeclaredCatalogueRows();
// Hands them to the schema (core/CatalogueRows.h). Every program that links
// this layer calls it at start-up, before it creates or opens a dossier.
void RegisterCatalogueRowsOfReports();
