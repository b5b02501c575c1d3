// Every catalogue listing with a quantity column, on a dossier whose
// quantities keep three decimals: each prints the quantities it reads with
// every decimal they hold (never cut or rounded to the cent, nor to whole
// units), and its quantity totals the same way. The stock statement's pack
// count is a count of its own (the stock over the pack size, cut to the cent).
//
// One article, 2024: opening stock 50.125; bought 46.085; invoiced 27.345
// (on a delivery run of driver 5, by ADMIN); sold 31.333 on a till ticket;
// 18.068 taken out by a stock move. Sold: 58.678; out: 76.746; stock at the
// end 19.464 (packs of 4: 4.86).
#include <QSet>
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "platform/Format.h"
#include "report/PageModel.h"
#include "reports/CatalogueCriteria.h"
#include "reports/Register.h"
#include "reports/ReportDispatch.h"
#include "support/ListingRun.h"
#include "support/Rows.h"
#include "support/TestEnv.h"
#include "support/SessionFixture.h"

namespace {

const char* const kQuantities[] = {"27.345", "31.333", "46.085", "18.068", "50.125", "58.678", "19.464", "76.746"};

class QuantityPrecisionTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        SetLocaleFormats();
        WorkingContext& wc = WC();
        wc.ExerciseYear = 2024;
        wc.AmountDecimals = 3;
        wc.PrintIntegerQty = false;
        // The precision is set in both places, the context in memory and the stored parameter,
        // before the data module opens.
        exec(QStringLiteral("UPDATE T_PARAMS SET NB_DECIMALS = 3"));
        rows::Insert(conn(), QStringLiteral("FFAM"), {{"ID_FAM", 1}, {"LIBELLE", "EPICERIE"}});
        // FFAM's ids come from a generator, so the 1 given on insertion may not be kept. This puts
        // it back, as the article below refers to family 1. There is no WHERE: a second family
        // would get the same id.
        exec(QStringLiteral("UPDATE FFAM SET ID_FAM = 1"));
        rows::Article(conn(), 5, QStringLiteral("RIZ VRAC"), {{"ID_FAM", 1}, {"P_HA", "60.00"}, {"COND", "4"}});
        rows::Client(conn(), 10, QStringLiteral("ALPHA"));
        rows::Supplier(conn(), 20, QStringLiteral("GROSSISTE"));
        rows::Insert(conn(), QStringLiteral("T_STK_INIT"), {{"ID_ART", 5}, {"QTE", "50.125"}, {"P_UNIT", "60.00"}});
        // The amounts of the documents follow from the quantities: 46.085 x 60 = 2765.10 here,
        // 27.345 x 100 = 2734.50 on the invoice, 31.333 x 100 = 3133.30 in cash on the ticket.
        rows::Header(
            conn(), QStringLiteral("FENT_H"), 1, QStringLiteral("00001"), QDate(2024, 2, 1),
            {{"ID_FOUR", 20}, {"AVOIR", 1}, {"MP", 0}, {"MTHT", "2765.10"}, {"MTTVA", "0"}, {"MTREMISE", "0"}});
        rows::Line(conn(), QStringLiteral("FDET_H"), 1, 1, 5, "46.085", "60.00");
        rows::Header(conn(), QStringLiteral("FENT"), 1, QStringLiteral("000001"), QDate(2024, 3, 5),
                     {{"ID_CLIENT", 10},
                      {"MP", 0},
                      {"AVOIR", 1},
                      {"USERID", "ADMIN"},
                      {"ID_CHAUF", 5},
                      {"MTHT", "2734.50"},
                      {"MTTVA", "0"},
                      {"MTREMISE", "0"},
                      {"MTTMB", "0"},
                      {"MT_TH", "0"}});
        rows::Line(conn(), QStringLiteral("FDET"), 1, 1, 5, "27.345", "100.00",
                   {{"REMISE", "0"}, {"TVA", "0"}, {"CTL", "1"}, {"AVOIR", 1}, {"P_HA", "60.00"}});
        rows::Ticket(conn(), 1, QDate(2024, 3, 8),
                     {{"HFACT", QTime(9, 0)},
                      {"ID_VENDOR", 1},
                      {"ID_CLIENT", "10"},
                      {"MT_ESP", "3133.30"},
                      {"MT_CHQ", "0"},
                      {"MT_REM", "0"}});
        rows::Insert(conn(), QStringLiteral("FDET_CS"),
                     {{"ID_FACT", 1},
                      {"NUM", 1},
                      {"ID_ART", 5},
                      {"QTE", "31.333"},
                      {"P_UNIT", "100.00"},
                      {"P_HA", "60.00"},
                      {"TVA", "0"}});
        // A move out is stored with a negative quantity besides SENS -1; the stock listing is
        // expected to print it as 18.068, without the sign.
        rows::Insert(conn(), QStringLiteral("MVT_STK"),
                     {{"ID_MVT", 1},
                      {"ID_ART", 5},
                      {"QTE", "-18.068"},
                      {"DATE_MVT", QDate(2024, 3, 9)},
                      {"P_UNIT", "60.00"},
                      {"SENS", -1},
                      {"LIBELLE", "CASSE"}});
        openDataModule(true);
        RegisterReportsListings();
    }

    // The listing of the catalogue over the year, as its print button makes it.
    std::optional<report::ReportPages> listing(int number, const char* code, bool detail) {
        CatalogueCriteria c;
        c.reportNo = number;
        c.reportCode = QString::fromLatin1(code);
        c.exerciseYear = 2024;
        const QDate from(2024, 1, 1), to(2024, 12, 31);
        c.dateDebText = FormatDate(from);
        c.dateFinText = FormatDate(to);
        c.dateDebEnabled = true;
        c.periodA = c.periodB = c.periodC = {from, to};
        c.endDate = to;
        c.periodText = QStringLiteral("Du %1 au %2").arg(c.dateDebText, c.dateFinText);
        c.paymentType = 2;
        c.withDetail = c.withDetail1 = detail;
        c.customerCode = QStringLiteral("10");
        c.customerName = QStringLiteral("ALPHA");
        DispatchOutcome o = PrepareCatalogueReport(c);
        if (o.kind != DispatchOutcome::Ready || !o.listing) {
            ADD_FAILURE() << "not printed: " << int(o.kind) << " " << o.message.toStdString();
            // ADD_FAILURE records and goes on, so the return is needed to keep from using an
            // absent listing.
            return std::nullopt;
        }
        o.listing->Unattended = true;
        return RunListingHeadless(*o.listing);
    }
};

// A quantity printed short: cut or rounded to the cent, or to its whole units.
QSet<QString> shortForms() {
    QSet<QString> s;
    for (const char* q : kQuantities) {
        const Money m = Money::parse(QString::fromLatin1(q)).value();
        s << m.truncDecimals(2).toString(2) << m.roundDecimals(2).toString(2);
    }
    return s;
}
// The integer part of each quantity, 58 for 58.678. These texts are common numbers, so the test
// looks for them in quantity cells alone.
QSet<QString> wholeForms() {
    QSet<QString> s;
    for (const char* q : kQuantities) s << QString::number(Money::parse(QString::fromLatin1(q)).value().integerPart());
    return s;
}

} // namespace

// For each listing two things must hold: no text is a shortened quantity, and the quantity named
// in the case appears whole at least once. The second keeps a listing that prints nothing from
// passing.
TEST_F(QuantityPrecisionTest, EveryListingPrintsItsQuantitiesWithTheirDecimals) {
    struct Case {
        int number;
        const char* code;
        bool detail;
        const char* shows; // one quantity the listing must print whole
    } cases[] = {
        {2, "RPT_CFD", true, "27.345"},
        {4, "RPT_LIST_ART_EVAL", false, "19.464"},
        {16, "RPT_LIST_HA", true, "46.085"},
        {20, "RPT_LIST_HV", false, "27.345"},
        {36, "RPT_ETAT_V_PRIX", false, "58.678"},
        {37, "RPT_ETAT_STOCK", false, "19.464"},
        {43, "RPT_VENTE_CUM_FAM", false, "58.678"},
        {45, "RPT_HA_CUM_FAM", false, "46.085"},
        {52, "RPT_ETAT_V_USER", true, "27.345"},
        {55, "RPT_ETAT_V_CHAUF", true, "27.345"},
        {61, "RPT_S_STK_EV", false, "18.068"},
        {66, "RPT_DET_VENTE_HA", false, "27.345"},
        {69, "RPT_VENTE_CLT_ART", false, "27.345"},
    };
    const QSet<QString> shortTexts = shortForms(), wholeTexts = wholeForms();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " " + c.code);
        MsgBoxScript boxes;
        const auto pages = listing(c.number, c.code, c.detail);
        // This ends the whole test, so the listings after a failed one are not tried; the message
        // boxes' texts are put in the failure to tell why.
        ASSERT_TRUE(pages.has_value()) << boxes.texts().join(QStringLiteral(" / ")).toStdString();
        bool shown = false;
        for (const report::Page& p : pages->pages)
            for (const report::Item* i : p.textsInReadingOrder()) {
                const QString t = i->text.trimmed();
                // Whole texts are compared, after trimming: a quantity inside a longer text is
                // neither found here nor refused below.
                if (t == QLatin1String(c.shows)) shown = true;
                EXPECT_FALSE(shortTexts.contains(t)) << i->name.toStdString() << " prints " << t.toStdString();
                // Quantity cells are known by their item's name: QTE anywhere in it, in either
                // case (dbQTE, lFamQte), or dbQV at its start. Elsewhere a bare 18 or 31 may be a
                // day or a number of another kind.
                const bool quantityCell = i->name.contains(QLatin1String("QTE"), Qt::CaseInsensitive) ||
                    i->name.startsWith(QLatin1String("dbQV"));
                EXPECT_FALSE(quantityCell && wholeTexts.contains(t))
                    << i->name.toStdString() << " prints " << t.toStdString();
            }
        EXPECT_TRUE(shown) << "no item prints " << c.shows;
    }
}
