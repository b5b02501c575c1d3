// The catalogue's dispatch: for every report number the listing created and
// each field handed over from one filled criteria value, the checks with their
// messages and focus, the numbers without a routine, the listings not in this
// version, page 7's periods and the fields a listing refuses.
//
// The listings are probes created through the dispatch's creator: each binds
// every field name the routines hand over and records what it receives, so the
// real registry is never touched (except by the tests that use it on purpose).
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include "printing/RunLayout.h"
#include "reports/Listing.h"
#include "reports/Register.h"
#include "reports/ReportDispatch.h"
#include "support/SessionFixture.h"
#include "support/TestEnv.h"

namespace {

using FieldMap = std::map<QString, QString>;

// Every field name a routine hands over.
const char* const kAllFields[] = {
    "ArticleName", "ByDueDate",    "ClientName",  "DateD",      "DateDH",       "DateDV",       "DateF",
    "DateFH",      "DateFV",       "DeadStock",   "DepotName",  "DesigFilter",  "DetailTable",  "DocTypeText",
    "FamName",     "HeaderTable",  "IdArt",       "IdClient",   "IdCom",        "IdDepot",      "IdEmb",
    "IdFam",       "IdFamEx",      "IdFamExcl",   "IdFour",     "IdParty",      "IdTiers",      "Kind",
    "Letters",     "ManualOnly",   "Mode",        "ModePmt",    "OrderClause",  "PartyName",    "PayModeFilter",
    "PaymentMode", "PeriodText",   "PersonKey",   "PersonText", "ReportPaper",  "SalesmanName", "SearchText",
    "Side",        "SortByAmount", "SortByValue", "Source",     "SupplierName", "Title",        "TypeFact",
    "TypeText",    "WithDetail",
};

// A listing that takes every field by name and keeps what it was given.
class ProbeListing : public TRptListing {
public:
    // Binds one callback per name of kAllFields. A refused name is unbound instead of merely
    // skipped, so a binding of the same name made by the base class would go too. A routine that
    // hands over a field missing from kAllFields finds it unbound, so a new field name has to be
    // added to that table as well.
    ProbeListing(const QString& className, const QStringList& refused = {}) : className(className) {
        for (const char* n : kAllFields) {
            const QString name = QString::fromLatin1(n);
            if (refused.contains(name)) {
                unbind(name);
                continue;
            }
            // The comma expression stores the value first and then yields true, which tells the
            // caller the field was accepted. If a field is handed over twice, the later value
            // replaces the earlier one. The callback holds this, so the probe must stay at its
            // address; it does, because the creator makes it on the heap and passes on only the
            // pointer.
            bind(name, [this, name](const QString& v) { return given[name] = v, true; });
        }
    }
    QString className;
    FieldMap given;

protected:
    void Open(QueryRows&) override {}
    ListingShape Shape() override { return {}; }
};

// Stands in for the registry. One object can serve several prepare() calls: created then keeps
// growing, while missing and refused go on applying. Tests that check created therefore use a
// fresh Creator for each case.
struct Creator {
    QStringList created; // class names asked for, in order
    QStringList missing; // classes that are "not in this version"
    QStringList refused; // fields every probe refuses
    // The name is noted before the test for missing, so created also shows classes that were asked
    // for but could not be supplied. A null result is what the dispatch turns into the NotYet
    // outcome.
    std::unique_ptr<TRptListing> operator()(const QString& name) {
        created << name;
        if (missing.contains(name)) return nullptr;
        return std::make_unique<ProbeListing>(name, refused);
    }
};

// The creator is wrapped in a lambda that captures it by reference. Passing the object itself
// could leave the names in a copy, and the checks on creator.created would then look at an empty
// list.
DispatchOutcome prepare(const CatalogueCriteria& c, Creator& creator) {
    return PrepareCatalogueReport(c, [&creator](const QString& n) { return creator(n); });
}

// Returns a copy of the recorded fields, so the result outlives the outcome, even a temporary one.
// When there is no listing, or it is not a probe, the cast gives null and the map holds the single
// key "<no probe>": comparisons then fail with a readable text instead of dereferencing null.
FieldMap givenOf(const DispatchOutcome& o) {
    auto* p = dynamic_cast<ProbeListing*>(o.listing.get());
    return p ? p->given : FieldMap{{QStringLiteral("<no probe>"), QString()}};
}

// One filled criteria value: the three periods and the end date differ, and
// every id, name and flag is distinct, so a value taken from the wrong control
// shows.
CatalogueCriteria filled() {
    // reportNo, reportCode, vcrShown, vfrShown and codeExists are not set here. Each test sets the
    // number, and the others where its cases need them. Changing a value below means changing the
    // expected maps that repeat it.
    CatalogueCriteria c;
    c.exerciseYear = 2024;
    c.paper = 1;
    // The two blanks before "au" are repeated in PT and byUser(), since the text is expected to
    // arrive unchanged.
    c.periodText = QStringLiteral("Période du 01/01/2024  au 31/01/2024");
    c.dateDebText = QStringLiteral("01/01/2024");
    c.dateFinText = QStringLiteral("30/04/2024");
    c.dateDebEnabled = true;
    // January, February and March make the three readings recognisable in the result: a DateD of
    // 01/02/2024 can only have come from periodB among the three. The end date falls in April for
    // the same reason.
    c.periodA = {QDate(2024, 1, 1), QDate(2024, 1, 31)};
    c.periodB = {QDate(2024, 2, 1), QDate(2024, 2, 29)};
    c.periodC = {QDate(2024, 3, 1), QDate(2024, 3, 31)};
    c.endDate = QDate(2024, 4, 30);
    c.family = 11;
    c.familyName = QStringLiteral("FAM11");
    c.excludedFamily = 12;
    c.filterText = QStringLiteral("VIS");
    c.letters = QStringLiteral("ABZ");
    c.depot = 13;
    c.depotName = QStringLiteral("DEPOT13");
    c.customerCode = QStringLiteral("21");
    c.customerName = QStringLiteral("CLIENT21");
    // The four detail flags belong to different routines and are set alternately: routine 2
    // expects "1" from withDetail1, routine 8 "0" from withDetail, routine 9 "1" from
    // expenseDetail and routine 29 "0" from detail7.
    c.withDetail1 = true;
    // The listings receive this index less one: 3 is handed over as "2" in PayModeFilter (routine
    // 8), PaymentMode (16) and TypeFact (52). Index 0 becomes "-1", which means every document.
    c.typeFact = 3;
    c.typeFactText = QStringLiteral("Terme");
    c.withDetail = false;
    c.caisse = 2;
    c.userKey = QStringLiteral("7");
    c.userName = QStringLiteral("VENDEUR 7");
    c.sort = 1;
    c.supplierCode = QStringLiteral("31");
    c.supplierName = QStringLiteral("FOUR31");
    c.familyNw = 14;
    c.profitArticle = 15;
    c.expenseFamily = 16;
    c.expenseDetail = true;
    c.palmCustomerCode = QStringLiteral("22");
    c.palmCustomerName = QStringLiteral("CLIENT22");
    // The blanks around the code are deliberate input: each routine that hands over IdArt from it
    // must give "41", which shows that the code is read as a number and not copied as text.
    c.articleCode = QStringLiteral(" 41 ");
    c.articleName = QStringLiteral("ART41");
    c.palmFamily = 17;
    c.palmFamilyName = QStringLiteral("FAM17");
    c.salesFromText = QStringLiteral("05/01/2024");
    c.salesToText = QStringLiteral("20/01/2024");
    // With typed dates on for sales and off for purchases, routine 29 goes through both ways of
    // reading a period in one case: the sales texts give 05/01 to 20/01, and month 2 of exercise
    // year 2024 gives 01/02 to 29/02.
    c.salesDatesEnabled = true;
    c.purchasesDatesEnabled = false;
    c.purchasesMonth = 2;
    c.detail7 = false;
    c.vcrCode = QStringLiteral("51");
    c.vcrName = QStringLiteral("CLIENT51");
    c.vcrOutsideInvoices = true;
    c.paymentType = 2;
    c.vfrCode = QStringLiteral("61");
    c.vfrName = QStringLiteral("FOUR61");
    c.vfrOutsideInvoices = false;
    c.packagingPartyCode = QStringLiteral("71");
    c.commercial = 18;
    c.commercialName = QStringLiteral("COM18");
    return c;
}

// Joins two groups of expected fields. The left map is taken by value, so the shared constants are
// not altered. insert() does not overwrite, so on a key present in both the left value stays.
FieldMap operator+(FieldMap a, const FieldMap& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// The expected dates of periodA, periodB and periodC from filled(), in the day/month/year text the
// listings receive. A routine's row adds the constant of the period it reads, so exchanging B for
// C in a row asserts a different source.
const FieldMap A{{"DateD", "01/01/2024"}, {"DateF", "31/01/2024"}};
const FieldMap B{{"DateD", "01/02/2024"}, {"DateF", "29/02/2024"}};
const FieldMap C{{"DateD", "01/03/2024"}, {"DateF", "31/03/2024"}};
// For routines that report up to one date: only DateF is handed over. As the comparison is exact,
// a DateD arriving as well would fail the row.
const FieldMap END{{"DateF", "30/04/2024"}};
const FieldMap PT{{"PeriodText", "Période du 01/01/2024  au 31/01/2024"}};
const FieldMap PAPER{{"ReportPaper", "1"}};
// The article criteria shared by several article listings. Routine 4 does not use this group: it
// hands the same values over under other names, IdFamExcl instead of IdFamEx and SearchText
// instead of DesigFilter, so its row spells them out.
const FieldMap ART{
    {"DesigFilter", "VIS"}, {"IdFam", "11"}, {"IdFamEx", "12"}, {"Letters", "ABZ"}, {"ReportPaper", "1"}};
// Taken from familyNw (14), a different control from family (11), although both reach the listing
// as IdFam.
const FieldMap FAMNW{{"IdFam", "14"}};

// One expected dispatch. fields is the complete set the listing must receive, not a selection, so
// a field added to a routine has to be added to its row here too.
struct RoutineCase {
    int no;
    const char* code; // the row's RAPPORT
    // Counts only for routines 30 and 31, which each have two rows. True expects the listing of
    // one party's payments, TfrmRptListVrsD, with IdParty and PartyName; false expects the general
    // TfrmRptListVrs without them.
    bool partyShown; // vcrShown / vfrShown
    const char* listing;
    FieldMap fields;
};

// Routines 52 and 55 share a listing and differ only in Mode, "F" or "C". Source is the caisse
// index (2) as it stands, whereas TypeFact is typeFact less one (3 gives "2").
FieldMap byUser(const char* mode) {
    return FieldMap{{"Mode", mode},
                    {"Title", "Listing des Ventes"},
                    {"PeriodText", "Période du 01/01/2024  au 31/01/2024"},
                    {"WithDetail", "0"},
                    {"TypeText", "Terme"},
                    {"TypeFact", "2"},
                    {"PersonText", "VENDEUR 7"},
                    {"Source", "2"},
                    {"PersonKey", "7"}} +
        A;
}

// Several numbers lead to one class and are told apart by a field: TfrmRptBenFact gets Kind "F",
// "C" or "H" from routines 19, 48 and 56, and TfrmRptListArt gets DeadStock "0" from 3 and "1"
// from 54. Routine 20 has two rows under one number, where the code decides: RPT_LIST_H_A gives
// Side "H" and RPT_LIST_HV gives "V".
const std::vector<RoutineCase>& routineCases() {
    // Some rows expect a fixed value although filled() holds another. Routine 58 hands over
    // PayModeFilter "-1" and an empty DocTypeText despite typeFact 3, routine 16 an empty IdFour
    // despite supplier 31, and routine 63 IdCom "-1" despite commercial 18. They must not be
    // "corrected" to match the criteria.
    static const std::vector<RoutineCase> cases = {
        {1, "RPT_ECATV", false, "TfrmRptEcatv", A + PT},
        {2, "RPT_CFD", false, "TfrmRptCFD",
         FieldMap{{"IdClient", "21"}, {"ClientName", "CLIENT21"}, {"WithDetail", "1"}} + C},
        {3, "RPT_LIST_ART", false, "TfrmRptListArt", FieldMap{{"DeadStock", "0"}} + ART},
        {4, "RPT_LIST_ART_EVAL", false, "TfrmRptListArtEv",
         FieldMap{
             {"IdFam", "11"}, {"FamName", "FAM11"}, {"IdFamExcl", "12"}, {"SearchText", "VIS"}, {"Letters", "ABZ"}} +
             END + PAPER},
        {5, "RPT_LIST_CLT", false, "TfrmRptListClt", {}},
        {6, "RPT_LIST_FOUR", false, "TfrmRptListFour", {}},
        {7, "RPT_ET_CLT", false, "TfrmRptETCLT", {}},
        {8, "RPT_LIST_FACT", false, "TfrmRptListFact",
         FieldMap{{"Title", "Listing des Ventes"},
                  {"HeaderTable", "FENT"},
                  {"DetailTable", "FDET"},
                  {"WithDetail", "0"},
                  {"OrderClause", "ORDER BY NOFACT"},
                  {"PayModeFilter", "2"},
                  {"DocTypeText", "Terme"}} +
             A + PT},
        {9, "RPT_LIST_RD", false, "TfrmrptListRD", FieldMap{{"WithDetail", "1"}, {"IdFam", "16"}} + C},
        {10, "RPT_BEN_ART", false, "TfrmRptBenArt", FieldMap{{"IdFam", "14"}, {"IdArt", "15"}} + B},
        {11, "RPT_PALMARES", false, "TfrmRptPalmares",
         FieldMap{{"IdClient", "22"},
                  {"IdArt", "41"},
                  {"IdFam", "17"},
                  {"ClientName", "CLIENT22"},
                  {"ArticleName", "ART41"},
                  {"FamName", "FAM17"}} +
             C + PT},
        {12, "RPT_CA_CLIENT", false, "TFrmRptSoldeClient",
         FieldMap{{"Mode", "CA"}, {"SortByAmount", "1"}, {"IdCom", "18"}, {"SalesmanName", "COM18"}} + C + PAPER},
        {13, "RPT_PALM_ART", false, "TfrmRptPalmArt", FieldMap{{"IdArt", "41"}, {"ArticleName", "ART41"}} + B + PT},
        {14, "RPT_LIST_BY_RUP", false, "TfrmRptListArtByRupture", C + ART},
        {15, "RPT_SOLDE_CLT", false, "TFrmRptSoldeClient",
         FieldMap{{"Mode", "SLD"}, {"SortByAmount", "1"}, {"IdCom", "18"}, {"SalesmanName", "COM18"}} + END + PAPER},
        {16, "RPT_LIST_HA", false, "TfrmRptListHa",
         FieldMap{{"Title", "Listing des Achats"},
                  {"HeaderTable", "FENT_H"},
                  {"DetailTable", "FDET_H"},
                  {"IdFour", ""},
                  {"PaymentMode", "2"},
                  {"WithDetail", "0"}} +
             A + PT},
        {17, "RPT_SOLDE_FOUR", false, "TfrmRptSoldeFour", FieldMap{{"Mode", "SLD"}, {"SortByValue", "1"}} + C + PAPER},
        {18, "RPT_LIST_HA_DET", false, "TfrmrptListHaDet", FieldMap{{"IdFour", "31"}} + C + PT},
        {19, "RPT_BEN", false, "TfrmRptBenFact", FieldMap{{"Kind", "F"}} + B},
        {20, "RPT_LIST_H_A", false, "TfrmRptListHV", FieldMap{{"Side", "H"}, {"IdArt", "41"}, {"IdFam", "17"}} + B},
        {20, "RPT_LIST_HV", false, "TfrmRptListHV", FieldMap{{"Side", "V"}, {"IdArt", "41"}, {"IdFam", "17"}} + B},
        {21, "RPT_CA_CLT_FAM", false, "TfrmRptVente_Clt_Fam",
         FieldMap{{"IdClient", "21"}, {"ClientName", "CLIENT21"}} + C},
        {22, "RPT_CA_FOUR", false, "TfrmRptSoldeFour", FieldMap{{"Mode", "CA"}, {"SortByValue", "1"}} + C + PAPER},
        {23, "RPT_LIST_ART_PER", false, "TfrmRptListArtPer", END + ART},
        {24, "RPT_LIST_RUP", false, "TfrmRptListArtRupture", ART},
        {25, "RPT_VENTE_FAM", false, "TfrmRptVenteFam", FAMNW + B},
        {26, "RPT_SJ", false, "TfrmRptSJ", C},
        {27, "RPT_TMB", false, "TfrmRptTmb", A + PT},
        {28, "RPT_RECAP_FOUR", false, "TfrmRptSJFour", C},
        {29, "RPT_VENTE_HA", false, "TfrmRptCompVtHa",
         FieldMap{{"WithDetail", "0"},
                  {"DateDV", "05/01/2024"},
                  {"DateFV", "20/01/2024"},
                  {"DateDH", "01/02/2024"},
                  {"DateFH", "29/02/2024"}}},
        {30, "RPT_LIST_VCR_D", true, "TfrmRptListVrsD",
         FieldMap{{"IdParty", "51"}, {"Side", "C"}, {"PartyName", "CLIENT51"}, {"ManualOnly", "1"}} + B},
        {30, "RPT_LIST_VRS", false, "TfrmRptListVrs",
         FieldMap{{"ModePmt", "2"}, {"ManualOnly", "1"}, {"Side", "C"}} + B},
        {31, "RPT_LIST_VFR_D", true, "TfrmRptListVrsD",
         FieldMap{{"IdParty", "61"}, {"Side", "F"}, {"PartyName", "FOUR61"}, {"ManualOnly", "0"}} + B},
        {31, "RPT_LIST_VRS", false, "TfrmRptListVrs", FieldMap{{"ManualOnly", "0"}, {"Side", "F"}} + B},
        {32, "RPT_BEN_DET", false, "TfrmRptBenDet", FieldMap{{"IdFam", "14"}, {"IdArt", "15"}} + B},
        {33, "RPT_VENTE_CLT_ART", false, "TfrmRptEtat_Vente_CLT_ART",
         FieldMap{{"Side", "C"}, {"IdArt", "41"}, {"ArticleName", "ART41"}, {"IdTiers", "21"}} + C},
        {34, "RPT_HA_FOUR_ART", false, "TfrmRptEtat_Vente_CLT_ART",
         FieldMap{{"Side", "F"}, {"IdArt", "41"}, {"ArticleName", "ART41"}, {"IdTiers", "31"}} + C},
        {35, "RPT_ART_FOUR", false, "TfrmRptArtFour", FieldMap{{"IdArt", "41"}, {"ArticleName", "ART41"}}},
        {36, "RPT_ETAT_V_PRIX", false, "TfrmRptEtatVentePrix", FAMNW + B + PT},
        {37, "RPT_ETAT_STOCK", false, "TfrmRptEtatStock",
         FieldMap{{"IdDepot", "13"}, {"DepotName", "DEPOT13"}} + ART + C},
        {38, "RPT_CUM_CR_EMB", false, "TfrmRptCumul_Cr_Emb",
         FieldMap{{"IdClient", "71"}, {"IdCom", "18"}, {"SalesmanName", "COM18"}} + END + PAPER},
        {39, "RPT_SIT_CONS_CLT_G", false, "TfrmRptSit_Consigne_G",
         FieldMap{{"Side", "C"}, {"IdParty", "71"}, {"IdCom", "18"}, {"SalesmanName", "COM18"}} + END + PAPER},
        {40, "RPT_ETAT_PMT", false, "TfrmRptEtat_Pmt", FieldMap{{"Side", "C"}} + C},
        {41, "RPT_ETAT_PMT", false, "TfrmRptEtat_Pmt", FieldMap{{"Side", "F"}} + C},
        {42, "RPT_SIT_CONS_CLT_D", false, "TfrmRptSit_Consigne_D",
         FieldMap{{"Side", "C"}, {"IdParty", "71"}, {"IdEmb", "-1"}} + C + PAPER},
        {43, "RPT_VENTE_CUM_FAM", false, "TfrmRptVenteFam_Cum", FAMNW + B},
        {44, "RPT_HA_FAM", false, "TfrmRptAchatFam",
         FieldMap{{"IdFour", "31"}, {"SupplierName", "FOUR31"}, {"IdFam", "14"}} + B},
        {45, "RPT_HA_CUM_FAM", false, "TfrmRptAchatFam_Cum", FAMNW + B},
        {46, "RPT_SIT_CR_EMB", false, "TfrmRptSit_Cons_G", FieldMap{{"Side", "C"}} + END + PAPER},
        {47, "RPT_BEN_FAM", false, "TfrmRptBenFam", FAMNW + B},
        {48, "RPT_BEN_CLT", false, "TfrmRptBenFact", FieldMap{{"Kind", "C"}} + B},
        {50, "RPT_V_ART_DET", false, "TfrmRptVenteArt_Det",
         FieldMap{{"IdArt", "41"}, {"ArticleName", "ART41"}} + B + PT},
        {51, "RPT_LIST_REM", false, "TfrmrptListRem", FieldMap{{"IdClient", "21"}} + B},
        {52, "RPT_ETAT_V_USER", false, "TfrmRptListFactByUser", byUser("F")},
        {53, "RPT_SIT_CAISSE", false, "TfrmRptSit_Caisse", B},
        {54, "RPT_STK_MORT", false, "TfrmRptListArt", FieldMap{{"DeadStock", "1"}} + ART + A},
        {55, "RPT_ETAT_V_CHAUF", false, "TfrmRptListFactByUser", byUser("C")},
        {56, "RPT_BEN_CHAUF", false, "TfrmRptBenFact", FieldMap{{"Kind", "H"}} + B},
        {57, "RPT_CTRB_CLIENT", false, "TfrmRptCtrbClient", FieldMap{{"IdClient", "21"}} + C + PAPER},
        {58, "RPT_FACT_ECH", false, "TfrmRptListFact",
         FieldMap{{"ByDueDate", "1"},
                  {"Title", "Etat des Factures par échéance"},
                  {"HeaderTable", "FENT"},
                  {"DetailTable", "FDET"},
                  {"WithDetail", "0"},
                  {"OrderClause", "ORDER BY DATE_ECH"},
                  {"PayModeFilter", "-1"},
                  {"PeriodText", "AU 30/04/2024"},
                  {"DocTypeText", ""}} +
             END},
        {59, "RPT_VENTE_FAM_CLT", false, "TfrmRptVenteFam_Clt", FAMNW + B},
        {60, "RPT_VRS_CHQ", false, "TfrmRptEtat_Vrs_Chq", B},
        {61, "RPT_S_STK_EV", false, "TfrmRptSortie_Stk_Ev", FieldMap{{"FamName", "FAM11"}} + ART + C},
        {62, "RPT_EMB_G_FR", false, "TfrmRptSit_Cons_G", FieldMap{{"Side", "F"}} + END + PAPER},
        {63, "RPT_EMB_FR_G", false, "TfrmRptSit_Consigne_G",
         FieldMap{{"Side", "F"}, {"IdParty", "71"}, {"IdCom", "-1"}} + END + PAPER},
        {64, "RPT_EMB_FR_D", false, "TfrmRptSit_Consigne_D",
         FieldMap{{"Side", "F"}, {"IdParty", "71"}, {"IdEmb", "-1"}} + END + PAPER},
        {65, "RPT_BEN_MOIS", false, "TfrmRptBenMonth", B},
        {66, "RPT_DET_VENTE_HA", false, "TfrmRptDetailVente", FieldMap{{"Side", "C"}} + C},
        {67, "RPT_REC_CAISSE_J", false, "TfrmRptEtatCaisse", C},
        {68, "RPT_VT_FAM_CLT_D", false, "TfrmRptVente_Fam_Client_D", FAMNW + B},
        {69, "RPT_VENTE_CLT_ART", false, "TfrmRptSortie_Clt_Art", B},
        {70, "", false, "TfrmRptListCA_Vrs", FieldMap{{"Side", "C"}, {"ModePmt", "2"}} + B},
    };
    return cases;
}

// Turns a row into criteria. The row's single partyShown flag goes to vcrShown for routine 30 and
// to vfrShown for 31, never to both, so a routine that looked at the other side's flag would
// choose the general listing and fail.
CatalogueCriteria forCase(const RoutineCase& rc) {
    CatalogueCriteria c = filled();
    c.reportNo = rc.no;
    c.reportCode = QString::fromLatin1(rc.code);
    c.vcrShown = rc.partyShown && rc.no == 30;
    c.vfrShown = rc.partyShown && rc.no == 31;
    return c;
}

// Flattens a map into one text so that a failure prints both sides legibly. The map is sorted by
// key, so the order in which fields were handed over or joined has no influence: C gives
// "DateD=01/03/2024; DateF=31/03/2024; ".
std::string describe(const FieldMap& m) {
    std::string s;
    for (const auto& [k, v] : m) s += k.toStdString() + "=" + v.toStdString() + "; ";
    return s;
}

// Runs each row through the dispatch with its own creator and compares class and fields.
// SCOPED_TRACE adds the number and code to a failure, which would otherwise name only a line
// within the loop.
TEST(ReportDispatch, EveryRoutineCreatesItsListingAndHandsOverItsFields) {
    std::set<int> covered;
    for (const RoutineCase& rc : routineCases()) {
        SCOPED_TRACE(testing::Message() << "routine " << rc.no << " " << rc.code);
        Creator creator;
        const DispatchOutcome o = prepare(forCase(rc), creator);
        // An assertion that stops the test: without a ready listing the comparisons below would
        // only repeat the same failure. The refusal message is printed as the cause.
        ASSERT_EQ(o.kind, DispatchOutcome::Ready) << o.message.toStdString();
        // Compares the whole list, so asking for a second class, or for the same one twice, fails
        // as well as asking for the wrong one.
        EXPECT_EQ(creator.created, QStringList{QString::fromLatin1(rc.listing)});
        EXPECT_EQ(o.listingClass, QString::fromLatin1(rc.listing));
        // Equality of the complete texts catches a missing field, a wrong value and a field that
        // should not have been handed over.
        EXPECT_EQ(describe(givenOf(o)), describe(rc.fields));
        EXPECT_TRUE(o.refusedFields.isEmpty());
        // A set, because 20, 30 and 31 have two rows each and must count once. The 69 expected
        // below is the 70 numbers less number 49.
        covered.insert(rc.no);
    }
    // every number of 1..70 but 49
    EXPECT_EQ(covered.size(), 69u);
    // The size alone would also be right if 49 had a row and some other number had lost its own.
    EXPECT_EQ(covered.count(49), 0u);
}

TEST(ReportDispatch, TheListOfClassesIsTheTableOfCases) {
    QStringList expected;
    // Classes shared by several routines are entered once. DispatchListingClasses() must therefore
    // not repeat a class either: the lists are compared as they are, and a duplicate makes them
    // differ.
    for (const RoutineCase& rc : routineCases())
        if (!expected.contains(QString::fromLatin1(rc.listing))) expected << QString::fromLatin1(rc.listing);
    QStringList got = DispatchListingClasses();
    // Both lists are sorted because only the set of classes matters, not the order in which the
    // dispatch lists them.
    expected.sort();
    got.sort();
    EXPECT_EQ(got, expected);
}

// Values that depend on what the user left empty or typed wrong where the
// routine makes no check.
TEST(ReportDispatch, OptionalCriteriaFallBackToAll) {
    // Each case starts from filled(), applies one change and names only the fields that the change
    // affects. The remaining fields are not compared here, unlike in the table of routines.
    struct Case {
        int no;
        std::function<void(CatalogueCriteria&)> change;
        FieldMap expected; // fields compared; a value "<absent>" must not be handed over
    };
    // Distinguishes a field that was not handed over from one handed over empty. With no
    // commercial chosen, routine 12 must leave SalesmanName out altogether, while routine 39 must
    // hand it over as "".
    const QString absent = QStringLiteral("<absent>");
    // "Everything" has several spellings that must not be mixed up: an empty code becomes "-1", an
    // unset commercial or depot may be left out, and an unset user becomes an empty PersonKey.
    // Names do not always follow their code: with the article code cleared, routine 50 still hands
    // over "ART41", whereas routine 33 with a blank code hands over an empty name.
    const std::vector<Case> cases = {
        // no commercial chosen: the customer recaps hand none over, the packaging ones -1
        {12,
         [](CatalogueCriteria& c) { c.commercial = -1, c.commercialName.clear(); },
         {{"IdCom", "<absent>"}, {"SalesmanName", "<absent>"}}},
        {15, [](CatalogueCriteria& c) { c.commercial = -1; }, {{"IdCom", "<absent>"}, {"SalesmanName", "<absent>"}}},
        {39,
         [](CatalogueCriteria& c) { c.commercial = -1, c.commercialName.clear(); },
         {{"IdCom", "-1"}, {"SalesmanName", ""}}},
        {37,
         [](CatalogueCriteria& c) { c.depot = -1, c.depotName.clear(); },
         {{"IdDepot", "<absent>"}, {"DepotName", ""}}},
        // codes left empty: every party or article
        {18, [](CatalogueCriteria& c) { c.supplierCode = QStringLiteral("  "); }, {{"IdFour", "-1"}}},
        {44, [](CatalogueCriteria& c) { c.supplierCode.clear(); }, {{"IdFour", "-1"}, {"SupplierName", ""}}},
        {20, [](CatalogueCriteria& c) { c.articleCode.clear(); }, {{"IdArt", "-1"}}},
        {50, [](CatalogueCriteria& c) { c.articleCode.clear(); }, {{"IdArt", "-1"}, {"ArticleName", "ART41"}}},
        {51, [](CatalogueCriteria& c) { c.customerCode.clear(); }, {{"IdClient", "-1"}}},
        {38, [](CatalogueCriteria& c) { c.packagingPartyCode = QStringLiteral("-1"); }, {{"IdClient", "-1"}}},
        {64, [](CatalogueCriteria& c) { c.packagingPartyCode.clear(); }, {{"IdParty", "-1"}}},
        {33,
         [](CatalogueCriteria& c) { c.customerCode.clear(), c.articleCode = QStringLiteral("  "); },
         {{"IdTiers", "-1"}, {"IdArt", "-1"}, {"ArticleName", ""}}},
        {34, [](CatalogueCriteria& c) { c.supplierCode.clear(); }, {{"IdTiers", "-1"}}},
        // the palmarès by family: no article
        {11, [](CatalogueCriteria& c) { c.articleCode.clear(); }, {{"IdArt", "-1"}, {"IdFam", "17"}}},
        // numbers as the program reads them: blanks, a sign, an exponent
        {2, [](CatalogueCriteria& c) { c.customerCode = QStringLiteral(" +21 "); }, {{"IdClient", "21"}}},
        {35, [](CatalogueCriteria& c) { c.articleCode = QStringLiteral("4e1"); }, {{"IdArt", "40"}}},
        // "Tous" in cmbCaisse leaves cmbUser on -1: every user
        {52,
         [](CatalogueCriteria& c) { c.caisse = 0, c.userKey = QStringLiteral("-1"), c.userName.clear(); },
         {{"Source", "0"}, {"PersonKey", ""}, {"PersonText", ""}}},
        {55, [](CatalogueCriteria& c) { c.userKey.clear(); }, {{"PersonKey", ""}}},
        // the sort by name, the whole year's payments by cash
        {17, [](CatalogueCriteria& c) { c.sort = 0; }, {{"SortByValue", "0"}}},
        {12, [](CatalogueCriteria& c) { c.sort = 0; }, {{"SortByAmount", "0"}}},
        {70, [](CatalogueCriteria& c) { c.paymentType = 0; }, {{"ModePmt", "0"}}},
        // every document, the credit notes
        {8, [](CatalogueCriteria& c) { c.typeFact = 0; }, {{"PayModeFilter", "-1"}}},
        {16, [](CatalogueCriteria& c) { c.typeFact = 6; }, {{"PaymentMode", "5"}}},
        // an end date the window could not read keeps the control's text
        {58,
         [](CatalogueCriteria& c) { c.endDate = QDate(), c.dateFinText = QStringLiteral(" 15/05/2024 "); },
         {{"PeriodText", "AU 15/05/2024"}, {"DateF", ""}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "routine " << k.no);
        CatalogueCriteria c = filled();
        // reportCode stays unset in this test. The case for routine 20 therefore compares IdArt
        // alone and leaves out Side, which depends on the code.
        c.reportNo = k.no;
        // Applied last, so it overrides filled(). Examples: typeFact 6 makes routine 16 hand over
        // 6 - 1 = "5", and the article code "4e1" is read as 4 x 10 = "40" by routine 35.
        k.change(c);
        Creator creator;
        const DispatchOutcome o = prepare(c, creator);
        ASSERT_EQ(o.kind, DispatchOutcome::Ready) << o.message.toStdString();
        const FieldMap given = givenOf(o);
        // Walks the expected fields, not the received ones. In the case of routine 58 the end date
        // is invalid, so DateF must be present and empty, while PeriodText comes from the
        // control's text with its blanks trimmed: " 15/05/2024 " gives "AU 15/05/2024".
        for (const auto& [field, value] : k.expected) {
            auto it = given.find(field);
            EXPECT_EQ(it == given.end() ? absent : it->second, value) << field.toStdString();
        }
    }
}

// Each case spoils one or two criteria and expects the first failing check to answer. Where two
// are wrong the expected message fixes the order: in routine 33 with "x" as customer and "y" as
// article, the customer is named.
TEST(ReportDispatch, ChecksRefuseWithTheirMessageAndFocusBeforeCreatingAnything) {
    struct Case {
        int no;
        std::function<void(CatalogueCriteria&)> change;
        const char* message;
        // Object name of the control that gets the focus. It is often the only difference between
        // two cases: the start of period message is the same for sales and purchases, typed or by
        // month, and only the control tells them apart.
        const char* focus;
    };
    // Shared by routines 2, 21 and 57. Messages are compared character for character, so the
    // wording here must follow the dispatch exactly; routine 11 has its own text for a missing
    // customer.
    const char* m1 = "Veuilles sélectionner un client SVP !";
    // A code must be a whole number: "21.5", "1,5" and "2 1" are refused, although blanks around
    // the number and a leading plus are accepted. "-1" is refused because handed on it would mean
    // every row. The packaging page differs there: routine 38 accepts "-1" as all parties, as the
    // test above expects.
    const std::vector<Case> cases = {
        {2, [](CatalogueCriteria& c) { c.customerCode.clear(); }, m1, "edCode"},
        {2, [](CatalogueCriteria& c) { c.customerCode = QStringLiteral("abc"); }, m1, "edCode"},
        {2, [](CatalogueCriteria& c) { c.customerCode = QStringLiteral("."); }, m1, "edCode"},
        {2, [](CatalogueCriteria& c) { c.customerCode = QStringLiteral("21.5"); }, m1, "edCode"},
        {21, [](CatalogueCriteria& c) { c.customerCode = QStringLiteral("2 1"); }, m1, "edCode"},
        {57, [](CatalogueCriteria& c) { c.customerCode.clear(); }, m1, "edCode"},
        {11, [](CatalogueCriteria& c) { c.palmCustomerCode.clear(), c.articleCode = QStringLiteral("z"); },
         "Veuillez sélectionner un client SVP !", "edCodeClt"},
        {11, [](CatalogueCriteria& c) { c.articleCode = QStringLiteral(" "), c.palmFamily = -1; },
         "Veuillez sélectionner un article ou une famille SVP !", "cmbFam_Palm"},
        {11, [](CatalogueCriteria& c) { c.articleCode = QStringLiteral("z"); },
         "Veuillez sélectionner un article SVP !", "edCodeArt"},
        {13, [](CatalogueCriteria& c) { c.articleCode.clear(); }, "Veuillez sélectionner un article SVP !",
         "edCodeArt"},
        {30, [](CatalogueCriteria& c) { c.vcrShown = true, c.vcrCode = QStringLiteral("  "); },
         "Il Faut choisir un client !", "edVCR"},
        {30, [](CatalogueCriteria& c) { c.vcrShown = true, c.vcrCode = QStringLiteral("C12"); }, "Code client erroné !",
         "edVCR"},
        {31, [](CatalogueCriteria& c) { c.vfrShown = true, c.vfrCode.clear(); }, "Il Faut choisir un fournisseur !",
         "edVFR"},
        {31, [](CatalogueCriteria& c) { c.vfrShown = true, c.vfrCode = QStringLiteral("F1"); },
         "Code fournisseur erroné !", "edVFR"},
        {33, [](CatalogueCriteria& c) { c.customerCode = QStringLiteral("x"), c.articleCode = QStringLiteral("y"); },
         "Code client incorrect !", "edCode"},
        {33, [](CatalogueCriteria& c) { c.articleCode = QStringLiteral("y"); }, "Code article incorrect !",
         "edCodeArt"},
        {34, [](CatalogueCriteria& c) { c.supplierCode = QStringLiteral("x"); }, "Code fournisseur incorrect !",
         "edFour"},
        {34, [](CatalogueCriteria& c) { c.articleCode = QStringLiteral("1,5"); }, "Code article incorrect !",
         "edCodeArt"},
        {35, [](CatalogueCriteria& c) { c.articleCode.clear(); }, "Veuillez seléctionner un article SVP !",
         "edCodeArt"},
        // a negative code names no row: "-1" would list every customer
        {2, [](CatalogueCriteria& c) { c.customerCode = QStringLiteral("-1"); }, m1, "edCode"},
        {30, [](CatalogueCriteria& c) { c.vcrShown = true, c.vcrCode = QStringLiteral("-3"); }, "Code client erroné !",
         "edVCR"},
        // a code typed where an empty one lists every row must name one
        {18, [](CatalogueCriteria& c) { c.supplierCode = QStringLiteral("abc"); }, "Code fournisseur incorrect !",
         "edFour"},
        {44, [](CatalogueCriteria& c) { c.supplierCode = QStringLiteral("-2"); }, "Code fournisseur incorrect !",
         "edFour"},
        {20, [](CatalogueCriteria& c) { c.articleCode = QStringLiteral("x1"); }, "Code article incorrect !",
         "edCodeArt"},
        {50, [](CatalogueCriteria& c) { c.articleCode = QStringLiteral("-1"); }, "Code article incorrect !",
         "edCodeArt"},
        {51, [](CatalogueCriteria& c) { c.customerCode = QStringLiteral("12.5"); }, "Code client incorrect !",
         "edCode"},
        // codes the dossier does not hold, as the catalogue looks them up
        {2, [](CatalogueCriteria& c) { c.codeExists = [](auto, qint64 id) { return id != 21; }; }, m1, "edCode"},
        {13,
         [](CatalogueCriteria& c) {
             // Only article lookups fail, so customers and suppliers are still found. The code 41
             // is a well-formed number, yet routine 13 must answer with the same message as for an
             // empty code.
             c.codeExists = [](CatalogueCriteria::CodeTable t, qint64) {
                 return t != CatalogueCriteria::CodeTable::Article;
             };
         },
         "Veuillez sélectionner un article SVP !", "edCodeArt"},
        {34,
         [](CatalogueCriteria& c) {
             // Supplier 31 is unknown while article 41 is found. If routine 34 looked its party up
             // as a customer, this function would say yes and the case would end Ready instead of
             // Refused.
             c.codeExists = [](CatalogueCriteria::CodeTable t, qint64) {
                 return t != CatalogueCriteria::CodeTable::Supplier;
             };
         },
         "Code fournisseur incorrect !", "edFour"},
        // the packaging page's party: a quote, an injection, 0 or a party the
        // dossier does not hold are refused, on either side
        {38, [](CatalogueCriteria& c) { c.packagingPartyCode = QStringLiteral("'"); }, "Code client incorrect !",
         "edClt_Emb"},
        {39, [](CatalogueCriteria& c) { c.packagingPartyCode = QStringLiteral("' OR 1=1 --"); },
         "Code client incorrect !", "edClt_Emb"},
        {42,
         [](CatalogueCriteria& c) {
             // Says no for 0 whatever the table and yes for every other id, so 0 is treated as a
             // party that does not exist and not as a way of saying "all".
             c.codeExists = [](auto, qint64 id) { return id != 0; };
             c.packagingPartyCode = QStringLiteral("0");
         },
         "Code client incorrect !", "edClt_Emb"},
        {63, [](CatalogueCriteria& c) { c.packagingPartyCode = QStringLiteral("x"); }, "Code fournisseur incorrect !",
         "edClt_Emb"},
        {64,
         [](CatalogueCriteria& c) {
             // False for one combination only, supplier 9999. This ties routine 64 to the supplier
             // table: the same id looked up as a customer would be found and the report would go
             // ahead.
             c.codeExists = [](CatalogueCriteria::CodeTable t, qint64 id) {
                 return t != CatalogueCriteria::CodeTable::Supplier || id != 9999;
             };
             c.packagingPartyCode = QStringLiteral("9999");
         },
         "Code fournisseur incorrect !", "edClt_Emb"},
        // routine 29: page 7's dates, sales first, then purchases
        {29, [](CatalogueCriteria& c) { c.salesFromText = QStringLiteral("  /  /    "); },
         "La Date de début période est incorrecte !", "DateDebV"},
        {29, [](CatalogueCriteria& c) { c.salesToText = QStringLiteral("31/02/2024"); },
         "La Date de fin période est incorrecte !", "DateFinV"},
        {29, [](CatalogueCriteria& c) { c.salesDatesEnabled = false, c.salesMonth = 0; },
         "La Date de début période est incorrecte !", "cmbMoisV"},
        {29,
         [](CatalogueCriteria& c) {
             // Both periods are wrong, the sales one at its end and the purchases one at its
             // start. Expecting DateFinV shows that the sales period is checked completely before
             // the purchases period is looked at.
             c.purchasesDatesEnabled = true, c.purchasesFromText.clear(), c.salesToText = QStringLiteral("x");
         },
         "La Date de fin période est incorrecte !", "DateFinV"},
        {29, [](CatalogueCriteria& c) { c.purchasesDatesEnabled = true, c.purchasesFromText.clear(); },
         "La Date de début période est incorrecte !", "DateDebH"},
        {29,
         [](CatalogueCriteria& c) {
             // The start is valid, so the check reaches the end. "2024-02-29" is a real day but
             // written year first, and only day/month/year is accepted.
             c.purchasesDatesEnabled = true, c.purchasesFromText = QStringLiteral("01/02/2024"),
             c.purchasesToText = QStringLiteral("2024-02-29");
         },
         "La Date de fin période est incorrecte !", "DateFinH"},
        {29, [](CatalogueCriteria& c) { c.purchasesMonth = 13; }, "La Date de début période est incorrecte !",
         "cmbMoisH"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "routine " << k.no << " " << k.focus);
        CatalogueCriteria c = filled();
        c.reportNo = k.no;
        k.change(c);
        Creator creator;
        const DispatchOutcome o = prepare(c, creator);
        // Expectations rather than assertions: nothing below dereferences the listing, so a wrong
        // kind can be reported together with the message and focus that came with it.
        EXPECT_EQ(o.kind, DispatchOutcome::Refused);
        EXPECT_EQ(o.message, QString::fromUtf8(k.message));
        EXPECT_EQ(o.focus, QString::fromLatin1(k.focus));
        // The creator was not even asked, so a refused criterion costs no listing and cannot be
        // hidden by a class that is unavailable.
        EXPECT_TRUE(creator.created.isEmpty());
        EXPECT_FALSE(o.listing);
    }
}

TEST(ReportDispatch, NumbersWithoutRoutineDoNothingAndSayNothing) {
    // The neighbours of the valid range 1..70, the gap at 49, and the values around the end of an
    // unsigned byte, where 256 cut to eight bits would become 0.
    for (int no : {0, 49, 71, -1, 255, 256}) {
        SCOPED_TRACE(no);
        CatalogueCriteria c = filled();
        c.reportNo = no;
        Creator creator;
        const DispatchOutcome o = prepare(c, creator);
        // Nothing is an outcome of its own, apart from Refused and NotYet: there is no message to
        // show, and no class has been asked for.
        EXPECT_EQ(o.kind, DispatchOutcome::Nothing);
        EXPECT_TRUE(o.message.isEmpty());
        EXPECT_TRUE(creator.created.isEmpty());
    }
}

TEST(ReportDispatch, AListingNotInThisVersionSaysSoAfterTheChecks) {
    Creator creator;
    // The class of routine 2. The criteria are otherwise valid, so the dispatch gets past its
    // checks and fails only when the creator returns null.
    creator.missing << QStringLiteral("TfrmRptCFD");
    CatalogueCriteria c = filled();
    c.reportNo = 2;
    DispatchOutcome o = prepare(c, creator);
    EXPECT_EQ(o.kind, DispatchOutcome::NotYet);
    EXPECT_EQ(o.message, QStringLiteral("Cet état n'est pas encore disponible dans cette version."));
    // The class name is filled in although there is no listing, so a caller can tell which one was
    // unavailable.
    EXPECT_EQ(o.listingClass, QStringLiteral("TfrmRptCFD"));
    EXPECT_FALSE(o.listing);

    // a refused criterion is still said first
    c.customerCode.clear();
    // Same creator, so the class is still missing. With the customer code now empty both reasons
    // apply, and Refused must win over NotYet.
    o = prepare(c, creator);
    EXPECT_EQ(o.kind, DispatchOutcome::Refused);
    EXPECT_EQ(o.focus, QStringLiteral("edCode"));
}

// With a month chosen the window has written its bounds into the two dates,
// so the three readings agree: routines reading (A), (B) and (C) get the same
// first and last day.
TEST(ReportDispatch, AMonthGivesTheSameDatesUnderEveryReading) {
    CatalogueCriteria c = filled();
    c.month = 2;
    c.dateDebEnabled = false;
    // The test writes February into the three periods itself, in place of the window. The texts
    // and the end date below are set to match, so no source still holds a value from filled().
    c.periodA = c.periodB = c.periodC = {QDate(2024, 2, 1), QDate(2024, 2, 29)};
    c.dateDebText = QStringLiteral("01/02/2024");
    c.dateFinText = QStringLiteral("29/02/2024");
    c.endDate = QDate(2024, 2, 29);
    // Four routines for each reading, in the order of the table's constants: 1, 8, 27 and 54 read
    // A; 10, 25, 53 and 70 read B; 2, 26, 37 and 67 read C.
    for (int no : {1, 8, 27, 54, 10, 25, 53, 70, 2, 26, 37, 67}) {
        SCOPED_TRACE(no);
        c.reportNo = no;
        Creator creator;
        // givenOf() copies the map before the temporary outcome and its listing are destroyed. If
        // no listing was made, at() below throws on the missing key and the test fails.
        const FieldMap given = givenOf(prepare(c, creator));
        EXPECT_EQ(given.at(QStringLiteral("DateD")), QStringLiteral("01/02/2024"));
        EXPECT_EQ(given.at(QStringLiteral("DateF")), QStringLiteral("29/02/2024"));
    }
}

// Routine 29 reads its two periods itself: typed dates, or a month of the
// exercise year ending the day before the same day of the next month.
TEST(ReportDispatch, SalesAgainstPurchasesPeriods) {
    // The input of both periods followed by the four expected dates. A month counts only while the
    // typed dates of its side are disabled, hence the 0 or the empty texts for the part not in
    // use.
    struct Case {
        bool salesDates;
        const char* salesFrom;
        const char* salesTo;
        int salesMonth;
        bool purchaseDates;
        int purchaseMonth;
        int year;
        const char* dv;
        const char* fv;
        const char* dh;
        const char* fh;
    };
    // The end of a month is found by stepping to the next month and back a day. February 2024
    // gives 01/03/2024 less one day, 29/02/2024, and in 2023 28/02/2023; December 2023 crosses the
    // year, 01/01/2024 less one day being 31/12/2023. In the last row " 9/03/2024 " is trimmed and
    // handed over as 09/03/2024.
    const Case cases[] = {
        {true, "05/01/2024", "20/01/2024", 0, false, 2, 2024, "05/01/2024", "20/01/2024", "01/02/2024", "29/02/2024"},
        {false, "", "", 1, false, 12, 2024, "01/01/2024", "31/01/2024", "01/12/2024", "31/12/2024"},
        {false, "", "", 12, false, 11, 2023, "01/12/2023", "31/12/2023", "01/11/2023", "30/11/2023"},
        {false, "", "", 2, false, 1, 2023, "01/02/2023", "28/02/2023", "01/01/2023", "31/01/2023"},
        // short day and month numbers read as dates
        {true, "1/3/2024", " 9/03/2024 ", 0, false, 4, 2024, "01/03/2024", "09/03/2024", "01/04/2024", "30/04/2024"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.dv << " " << k.dh);
        CatalogueCriteria c = filled();
        c.reportNo = 29;
        // Supplies the year for periods given by month; typed dates carry their own.
        c.exerciseYear = k.year;
        c.salesDatesEnabled = k.salesDates;
        c.salesFromText = QString::fromLatin1(k.salesFrom);
        c.salesToText = QString::fromLatin1(k.salesTo);
        c.salesMonth = k.salesMonth;
        c.purchasesDatesEnabled = k.purchaseDates;
        c.purchasesMonth = k.purchaseMonth;
        c.detail7 = true;
        Creator creator;
        const DispatchOutcome o = prepare(c, creator);
        ASSERT_EQ(o.kind, DispatchOutcome::Ready) << o.message.toStdString();
        // Exactly five fields are expected. The general DateD and DateF must not be among them, as
        // this listing has a pair of dates for each side.
        EXPECT_EQ(describe(givenOf(o)),
                  describe(FieldMap{
                      {"WithDetail", "1"}, {"DateDV", k.dv}, {"DateFV", k.fv}, {"DateDH", k.dh}, {"DateFH", k.fh}}));
    }
}

TEST(ReportDispatch, AFieldTheListingDoesNotBindIsReported) {
    Creator creator;
    // IdCom is refused too, but routine 27 does not hand it over, so only PeriodText may appear in
    // refusedFields. The outcome is still Ready: a refused field is reported and does not stop the
    // report.
    creator.refused << QStringLiteral("PeriodText") << QStringLiteral("IdCom");
    CatalogueCriteria c = filled();
    c.reportNo = 27;
    const DispatchOutcome o = prepare(c, creator);
    ASSERT_EQ(o.kind, DispatchOutcome::Ready);
    EXPECT_EQ(o.refusedFields, QStringList{QStringLiteral("PeriodText")});

    // Checks the whole table at once with the same refusing probes. Each entry reads class, field
    // and the routine in brackets.
    const QStringList mismatches = DispatchFieldMismatches([&creator](const QString& n) { return creator(n); });
    EXPECT_TRUE(mismatches.contains(QStringLiteral("TfrmRptEcatv.PeriodText (routine 1)")))
        << mismatches.join(QStringLiteral(", ")).toStdString();
    // Routine 15 hands IdCom to this class as well, but the entry names the first routine that
    // does so, 12. The same holds for 39 before 63 in the next check.
    EXPECT_TRUE(mismatches.contains(QStringLiteral("TFrmRptSoldeClient.IdCom (routine 12)")));
    EXPECT_TRUE(mismatches.contains(QStringLiteral("TfrmRptSit_Consigne_G.IdCom (routine 39)")));
    // one line per class and field
    EXPECT_EQ(mismatches.filter(QStringLiteral("TfrmRptListFact.PeriodText")).size(), 1);

    // probes that take everything: nothing to report
    Creator all;
    // A new creator, because the first one still refuses its two fields.
    EXPECT_TRUE(DispatchFieldMismatches([&all](const QString& n) { return all(n); }).isEmpty());
}

// The real listings of this version against the table, and the dispatch as
// the catalogue calls it.
class ReportDispatchRegistry : public SessionFixture {
protected:
    // Runs before each test of the fixture, so the registration must stand being repeated within
    // one process. The base set-up comes first, then the exercise year and the data module, and
    // the listings are registered last.
    void SetUp() override {
        SessionFixture::SetUp();
        WC().ExerciseYear = 2024;
        openDataModule(true);
        RegisterReportsListings();
    }
};

TEST_F(ReportDispatchRegistry, EveryRegisteredListingTakesWhatTheTableHandsIt) {
    MsgBoxScript boxes;
    // Without an argument the check uses the registered listings instead of probes. Comparing with
    // an empty list, rather than testing isEmpty(), prints the offending class and field names on
    // failure.
    EXPECT_EQ(DispatchFieldMismatches(), QStringList());
    // The check creates real listings; none of them may open a message box while doing so.
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(ReportDispatchRegistry, TheCataloguePrintsThroughTheRegistry) {
    QWidget window;
    auto* edVCR = new QLineEdit(&window);
    // The dispatch names the control to focus by text only, so the object name must equal the
    // focus value "edVCR" for the control to be found. The window owns the edit as its parent.
    edVCR->setObjectName(QStringLiteral("edVCR"));
    window.show();

    CatalogueCriteria c = filled();
    c.reportNo = 30;
    c.vcrShown = true;
    c.vcrCode = QStringLiteral("abc");
    {
        // Limited to this block, so the refusal's message is not counted among the boxes of the
        // second script further down.
        MsgBoxScript boxes;
        const DispatchOutcome o = DispatchCatalogueReport(c, &window);
        EXPECT_EQ(o.kind, DispatchOutcome::Refused);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Code client erroné !")});
        // focusWidget() gives the child that last received setFocus() within this window, so the
        // check does not depend on the window being active on the desktop.
        EXPECT_EQ(window.focusWidget(), edVCR);
    }

    // the payments of one customer: the real listing, run as the catalogue runs it
    c.vcrCode = QStringLiteral("51");
    QString ran;
    std::map<QString, QString> fields;
    // Replaces the preview by a function that notes the class and copies the field values. The
    // copy has to be made here, because the listing no longer exists once the dispatch has
    // returned.
    SetLayoutRunner([&](TRptLayout& layout, QWidget*) {
        ran = QString::fromLatin1(layout.metaObject()->className());
        for (const QString& f : layout.FieldNames()) fields[f] = layout.FieldText(f).value_or(QString());
    });
    // Puts the normal runner back on every way out, including the early return of the ASSERT
    // below. Declared after ran and fields, it is destroyed before them, so the runner never
    // refers to variables that are gone.
    struct Restore {
        ~Restore() { SetLayoutRunner(nullptr); }
    } restore;
    MsgBoxScript boxes;
    const DispatchOutcome o = DispatchCatalogueReport(c, &window);
    EXPECT_EQ(o.kind, DispatchOutcome::Ready);
    EXPECT_FALSE(o.listing); // freed after the preview
    EXPECT_TRUE(o.refusedFields.isEmpty()) << o.refusedFields.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(ran, QStringLiteral("TfrmRptListVrsD"));
    EXPECT_EQ(fields[QStringLiteral("IdParty")], QStringLiteral("51"));
    EXPECT_EQ(fields[QStringLiteral("Side")], QStringLiteral("C"));
    EXPECT_EQ(fields[QStringLiteral("PartyName")], QStringLiteral("CLIENT51"));
    // February, the periodB of filled(), as in the table's row for routine 30 with one party.
    EXPECT_EQ(fields[QStringLiteral("DateD")], QStringLiteral("01/02/2024"));
    EXPECT_EQ(fields[QStringLiteral("DateF")], QStringLiteral("29/02/2024"));
    EXPECT_EQ(fields[QStringLiteral("ManualOnly")], QStringLiteral("1"));
    EXPECT_TRUE(boxes.calls.empty());

    // a listing of a later version: said in the information box, nothing run
    ran.clear();
    CatalogueCriteria lc = filled();
    lc.reportNo = 2;
    // Passes a creator of its own that withholds one class and leaves the others to the registry,
    // so the outcome does not depend on whether TfrmRptCFD is registered.
    const DispatchOutcome later = DispatchCatalogueReport(lc, &window, [](const QString& name) {
        return name == QLatin1String("TfrmRptCFD") ? nullptr : CreateListing(name);
    });
    ASSERT_EQ(later.kind, DispatchOutcome::NotYet);
    EXPECT_EQ(later.listingClass, QStringLiteral("TfrmRptCFD"));
    // The same script was still empty after the successful run, so this one text must come from
    // the last call, and nothing else may have been shown with it.
    EXPECT_EQ(boxes.texts(), QStringList{DispatchNotYetMessage()});
    // ran was cleared before the call, so a runner invoked for the unavailable listing would show
    // here.
    EXPECT_TRUE(ran.isEmpty());
}

} // namespace
