// A paper that prints a balance around a document prints on reprint what it
// printed first. Customer 1 owes 1 357.00 from last year; today invoice A
// (000001, cash, 101.00 at 19 %: 120.19) then invoice B (000002, cash, 200.00
// at 19 %: 238.00), each with its payment row a second after it, as the editor
// writes them. "Bon de Livraison avec solde" of each is printed; then A is
// corrected (a line added, still cash) and saved again through "Modifier":
// both papers print the same balances as before.
#include <QTest>
#include "printing/URptBL.h"
#include "report/PageModel.h"
#include "sales/UFact.h"
#include "support/TestEnv.h"
#include "test_doc_fixture.h"

using namespace salestest;

namespace {

class ReprintBalance : public SalesTest {
protected:
    // The invoice's header at `time`, its totals and its cash payment row one
    // second later.
    void cashInvoice(qint64 id, const QString& no, const char* pu, const char* ht, const char* tva, const char* total,
                     const char* time, const char* rowTime) {
        addInvoice(id, no, today(), 1, 0);
        addLine(QStringLiteral("FDET"), id, 1, "1", pu, "19");
        exec(QStringLiteral("UPDATE FENT SET HFACT='%1', MTHT=%2, MTTVA=%3, MTREMISE=0, MTTMB=0, MT_TH=0 "
                            "WHERE ID_FACT=%4")
                 .arg(QLatin1String(time), QLatin1String(ht), QLatin1String(tva))
                 .arg(id));
        exec(QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, DATE_VCR, TIME_VCR, MONTANT, LIBELLE, CHQ) "
                            "VALUES (%1, 1, 'F%2', '%3', '%4', %5, 'Pmt Fact.', 0)")
                 .arg(id)
                 .arg(no, d(today()), QLatin1String(rowTime), QLatin1String(total)));
    }
    // What the paper of the invoice prints: the balance before it, the amount
    // paid and the balance after it.
    QString paper(qint64 id) {
        TfrmRptBL_Sld frm;
        frm.Unattended = true;
        frm.IdFact = id;
        frm.HeaderTable = QStringLiteral("FENT");
        frm.DetailTable = QStringLiteral("FDET");
        const report::ReportPages pages = frm.Pages();
        if (pages.pages.empty()) return QStringLiteral("<no page>");
        const report::Page& p = pages.pages.back();
        QStringList texts;
        for (const char* name : {"vAncien", "vVerse", "vAPayer"}) {
            const report::Item* i = p.findNamed(QLatin1String(name));
            texts << (i ? i->text : QStringLiteral("<absent>"));
        }
        return texts.join(QLatin1Char('|'));
    }
    QString rowTime(const QString& id) {
        return text(
            QStringLiteral("SELECT CAST(TIME_VCR AS VARCHAR(13)) || '|' || MONTANT FROM FVCR WHERE ID='%1'").arg(id));
    }
};

} // namespace

TEST_F(ReprintBalance, ACorrectedEarlierInvoiceLeavesThePapersOfTheDayAsTheyWerePrinted) {
    if (QTime::currentTime() < QTime(0, 0, 30)) GTEST_SKIP() << "the day's first seconds hold the invoices' times";
    exec(QStringLiteral("UPDATE FCL SET OLDSOLDE=1357 WHERE ID_CLIENT=1"));
    cashInvoice(1001, QStringLiteral("000001"), "101", "101", "19.19", "120.19", "00:00:01", "00:00:02");
    cashInvoice(1002, QStringLiteral("000002"), "200", "200", "38", "238", "00:00:03", "00:00:04");
    const QString firstA = paper(1001), firstB = paper(1002);
    EXPECT_EQ(firstB, QStringLiteral("1 357.00|238.00|1 357.00"));
    EXPECT_EQ(firstA, QStringLiteral("1 357.00|120.19|1 357.00"));

    // A corrected: a line added, its totals and payment row written again.
    addLine(QStringLiteral("FDET"), 1001, 2, "1", "101", "19");
    {
        auto w = OpenEditor<TFrmFact>(1001);
        w->ComputeTotals();
        ASSERT_TRUE(w->WriteTotalsAndPaymentRow());
    }
    EXPECT_EQ(rowTime(QStringLiteral("F000001")), QStringLiteral("00:00:02.0000|240.38"));
    EXPECT_EQ(paper(1002), firstB);
    EXPECT_EQ(paper(1001), QStringLiteral("1 357.00|240.38|1 357.00"));

    // Saved again through "Modifier": the header keeps its moment of the day.
    {
        auto w = OpenEditor<TFrmFact>(1001);
        w->btnEditClick();
        typeInto(w.get(), QStringLiteral("edNB"), QStringLiteral("CORRIGE"));
        MsgBoxScript box({mrYes, mrYes});
        ASSERT_TRUE(w->btnSaveClick());
    }
    EXPECT_EQ(text(QStringLiteral("SELECT CAST(HFACT AS VARCHAR(13)) FROM FENT WHERE ID_FACT=1001")),
              QStringLiteral("00:00:01.0000"));
    EXPECT_EQ(rowTime(QStringLiteral("F000001")), QStringLiteral("00:00:02.0000|240.38"));
    EXPECT_EQ(paper(1002), firstB);
    EXPECT_EQ(paper(1001), QStringLiteral("1 357.00|240.38|1 357.00"));
}
