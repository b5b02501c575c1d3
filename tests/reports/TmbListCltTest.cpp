// The stamp-duty statement on the hand-worked invoices of
// SalesListingFixture.h (cash only, credit notes with their stored amounts,
// both totals against the database, the total in words, the same pages at
// every output) and the customer list's shading, which restarts with every
// output and runs on across pages.
#include <QTemporaryDir>
#include "SalesListingFixture.h"
#include "core/USession.h"
#include "printing/RptLayout.h"
#include "reports/URptListClt.h"
#include "reports/URptTmb.h"

using namespace saleslisting;

namespace {

// Gives these tests a suite name of their own while they use the shared fixture unchanged.
class TmbListCltTest : public SalesListingTest {};

// Collects the fill of each shading band in the order itemsNamed returns them, over all pages of
// the output. One entry per printed row is expected, so the index in the list stands for the row
// number.
QList<QColor> shades(const report::ReportPages& p) {
    QList<QColor> l;
    for (const report::Item* i : itemsNamed(p, "bdDetail.color")) l << i->fill;
    return l;
}

} // namespace

// Checks one run for March from three sides: literal figures worked by hand, sums asked of the
// database, and a second output from the same report object.
TEST_F(TmbListCltTest, StampStatementListsCashInvoicesWithBothTotalsAndTheStampTotalInWords) {
    TfrmRptTmb rpt;
    rpt.DateD = QDate(2024, 3, 1);
    rpt.DateF = QDate(2024, 3, 31);
    rpt.PeriodText = QStringLiteral("Mois de Mars 2024");
    const auto pages = RunListingHeadless(rpt);
    // Stops the test here when the run yields no pages, since the optional is dereferenced on the
    // next line.
    ASSERT_TRUE(pages.has_value());
    const report::ReportPages& p = *pages;
    EXPECT_EQ(printedFirst(p, "lTitle"), QStringLiteral("ETAT DES TIMBRES PAYES SUR ETAT"));
    EXPECT_EQ(printedFirst(p, "lStatut"), QStringLiteral("SARL NARDEX TEST"));
    EXPECT_EQ(printedFirst(p, "lAdr"), QStringLiteral("12 RUE DES ORANGERS"));
    EXPECT_EQ(printedFirst(p, "lPeriode"), QStringLiteral("Mois de Mars 2024"));
    // the cheque invoice carries a stamp but is not listed; the credit note is, negative
    EXPECT_EQ(printed(p, "dbNOFACT"), QStringList({"000001", "000004"}));
    EXPECT_EQ(printed(p, "dbDFACT"), QStringList({"05/03/2024", "25/03/2024"}));
    EXPECT_EQ(printed(p, "dbTTC"), QStringList({"1 140.00", "-238.00"}));
    // Each stamp is one hundredth of the amount above: 1 140.00 gives 11.40, and the credit note's
    // -238.00 gives -2.38.
    EXPECT_EQ(printed(p, "dbMTTMB"), QStringList({"11.40", "-2.38"}));
    EXPECT_TRUE(printed(p, "dbOBS").isEmpty());
    EXPECT_EQ(printedFirst(p, "lTotal"), QStringLiteral("TOTAUX "));
    // BETWEEN takes in both end dates, and MP = 0 keeps the cheque invoice out, so these sums
    // cover the same rows as the listing.
    const QString cash = QStringLiteral("FENT WHERE MP = 0 AND DFACT BETWEEN '2024-03-01' AND '2024-03-31'");
    EXPECT_EQ(printedFirst(p, "totTTC"), QStringLiteral("902.00"));
    // The literal pins the figure (1 140.00 - 238.00 = 902.00), while the query ties it to the
    // stored rows. The expression leaves MTTMB out, so the stamp is not part of this total.
    EXPECT_EQ(printedFirst(p, "totTTC"), sqlSum(QStringLiteral("MTHT+MTTVA-MTREMISE"), cash));
    EXPECT_EQ(printedFirst(p, "totMTTMB"), QStringLiteral("9.02"));
    EXPECT_EQ(printedFirst(p, "totMTTMB"), sqlSum(QStringLiteral("MTTMB"), cash));
    EXPECT_EQ(printedFirst(p, "lArrete"), QStringLiteral("Arrêté le présent état à la somme de :"));
    // The words spell the stamp total, 9.02, and not the 902.00 of the invoices. The cents stay as
    // two digits.
    EXPECT_EQ(printedFirst(p, "lblToLetter"), QStringLiteral("Neuf Dinars et 02 Cts"));
    EXPECT_TRUE(itemsNamed(p, "lblToLetter").front()->font.italic());
    // The expected date comes from SessionToday(), so the check does not depend on the day the
    // test runs.
    EXPECT_EQ(printedFirst(p, "lblDate"), QStringLiteral("BLIDA, le  ") + FormatDate(SessionToday()));

    // printing again from the preview: the query again, the totals from 0
    const report::ReportPages again = rpt.Pages();
    EXPECT_EQ(again.allTexts(), p.allTexts());
    // The count stays at 1 after two outputs: calling Pages() again does not add to it.
    EXPECT_EQ(rpt.Computations(), 1);

    // without a caption the period's own; the whole year by default
    TfrmRptTmb year;
    const auto y = RunListingHeadless(year);
    ASSERT_TRUE(y.has_value());
    EXPECT_EQ(printedFirst(*y, "lPeriode"), QStringLiteral("Période du 01/01/2024  au 31/12/2024"));
    // Compared with the database alone, so the check holds whatever cash invoices the fixture has
    // outside March.
    EXPECT_EQ(printedFirst(*y, "totMTTMB"),
              sqlSum(QStringLiteral("MTTMB"),
                     QStringLiteral("FENT WHERE MP = 0 AND DFACT BETWEEN '2024-01-01' AND "
                                    "'2024-12-31'")));
}

TEST_F(TmbListCltTest, CustomerListShadesEveryOtherRowFromWhiteAtEveryOutput) {
    // A third client makes the row count odd, which the restart check below relies on. It has a
    // phone but no address, which also exercises blank fields.
    rows::Client(conn(), 12, QStringLiteral("GAMMA"), {{QStringLiteral("TEL"), QStringLiteral("0555 12 34 56")}});
    const QColor white(Qt::white), grey = TfrmRptListClt::EvenRowColor();
    TfrmRptListClt rpt;
    const auto first = RunListingHeadless(rpt);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(printedFirst(*first, "lTitle"), QStringLiteral("Listing des Clients"));
    EXPECT_EQ(printed(*first, "dbID_CLIENT"), QStringList({"10", "11", "12"}));
    EXPECT_EQ(printed(*first, "dbNOM"), QStringList({"ALPHA SARL", "BETA EURL", "GAMMA"}));
    // Three rows but two addresses: a blank field adds no entry, so positions in this list do not
    // match row numbers. The same goes for the phones.
    EXPECT_EQ(printed(*first, "dbADR"), QStringList({"ALGER", "ORAN"}));
    EXPECT_EQ(printed(*first, "dbTEL"), QStringList({"021", "0555 12 34 56"}));
    EXPECT_EQ(printed(*first, "lblNOM"), QStringList({"Nom/Raison sociale"}));
    EXPECT_EQ(shades(*first), QList<QColor>({white, grey, white}));
    // an odd count of rows: a second output that went on counting would start grey
    EXPECT_EQ(shades(rpt.Pages()), QList<QColor>({white, grey, white}));

    // across pages the shading runs on
    for (int i = 0; i < 80; ++i)
        rows::Client(conn(), 100 + i, QStringLiteral("ZZ CLIENT %1").arg(i, 3, 10, QLatin1Char('0')));
    TfrmRptListClt many;
    const auto p = RunListingHeadless(many);
    ASSERT_TRUE(p.has_value());
    // Without a page break the shading check below would prove nothing about running on across
    // pages.
    ASSERT_GE(p->count(), 2);
    const QList<QColor> s = shades(*p);
    // The 3 clients already listed plus the 80 just added.
    ASSERT_EQ(s.size(), 83);
    // The parity is taken over the whole document, not per page; the streamed index names the row
    // that fails.
    for (int i = 0; i < s.size(); ++i) EXPECT_EQ(s[i], i % 2 == 0 ? white : grey) << i;
    EXPECT_EQ(printedFirst(*p, "lPage"), QStringLiteral("Page : 1"));
}

// Runs both reports through RunPdfCommand, which takes the report class, a second argument, the
// output path and then optional Name=value fields. It returns 0 on success and 1 for a refused
// field.
TEST_F(TmbListCltTest, BothRenderFromTheCommandLineWithAndWithoutFields) {
    QTemporaryDir dir;
    report::ReportPages written;
    QString msg;
    ASSERT_EQ(RunPdfCommand({QStringLiteral("TfrmRptTmb"), QStringLiteral("0"), dir.filePath("tmb.pdf"),
                             QStringLiteral("DateD=01/03/2024"), QStringLiteral("DateF=31/03/2024")},
                            &msg, &written),
              0)
        << msg.toStdString();
    // The same total as the March run above, which shows that the date fields were read day first
    // and reached the report.
    EXPECT_EQ(printedFirst(written, "totMTTMB"), QStringLiteral("9.02"));
    EXPECT_EQ(printedFirst(written, "lPeriode"), QStringLiteral("Période du 01/03/2024  au 31/03/2024"));
    ASSERT_EQ(RunPdfCommand({QStringLiteral("TfrmRptTmb"), QStringLiteral("0"), dir.filePath("tmb2.pdf")}, &msg), 0)
        << msg.toStdString();
    ASSERT_EQ(
        RunPdfCommand({QStringLiteral("TfrmRptListClt"), QStringLiteral("0"), dir.filePath("clt.pdf")}, &msg, &written),
        0)
        << msg.toStdString();
    // Only the fixture's two clients appear; rows added by the other test do not carry over.
    EXPECT_EQ(printed(written, "dbNOM"), QStringList({"ALPHA SARL", "BETA EURL"}));
    // DateD is accepted for the stamp statement but not for the customer list, so the command
    // fails instead of ignoring the field.
    EXPECT_EQ(RunPdfCommand({QStringLiteral("TfrmRptListClt"), QStringLiteral("0"), dir.filePath("x.pdf"),
                             QStringLiteral("DateD=01/01/2024")},
                            &msg),
              1);
}
