// One document total everywhere: the invoice list, the customer's record and
// the customer's balance count the same amount for invoices that carry an oil
// tax, a stamp duty and a discount.
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <ostream>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "masterdata/PartyRules.h"
#include "masterdata/UClient.h"
#include "money/Figures.h"
#include "platform/Format.h"
#include "sales/UListFact.h"
#include "support/TestEnv.h"
#include "test_doc_fixture.h"
#include "ui/UQueryModel.h"

#include "support/Printers.h"

using namespace salestest;

namespace {

class DocTotalAgreement : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        const int year = QDate::currentDate().year();
        // id, HT, VAT, oil tax, stamp duty, discount, sign
        const struct {
            int id;
            const char *ht, *tva, *th, *tmb, *remise;
            int avoir;
        } docs[] = {
            {1, "1000", "190", "35", "12", "50", 1}, // 1187
            {2, "250.50", "47.60", "4.25", "0", "12.52", 1}, // 289.83
            {3, "-100", "-19", "-2.50", "0", "-5", -1}, // a credit note: -116.50
        };
        for (const auto& d : docs) {
            addInvoice(d.id, QStringLiteral("00000%1").arg(d.id), QDate(year, 1, 10 + d.id), 1, 0, d.avoir);
            exec(QStringLiteral("UPDATE FENT SET MTHT=%1, MTTVA=%2, MT_TH=%3, MTTMB=%4, MTREMISE=%5 WHERE ID_FACT=%6")
                     .arg(QLatin1String(d.ht), QLatin1String(d.tva), QLatin1String(d.th), QLatin1String(d.tmb),
                          QLatin1String(d.remise))
                     .arg(d.id));
        }
    }
    const std::map<QString, Money> expected{{QStringLiteral("000001"), Money::fromString(QStringLiteral("1187"))},
                                            {QStringLiteral("000002"), Money::fromString(QStringLiteral("289.83"))},
                                            {QStringLiteral("000003"), Money::fromString(QStringLiteral("-116.50"))}};
    const Money sum = Money::fromString(QStringLiteral("1360.33"));
};

TEST_F(DocTotalAgreement, TheListTheRecordAndTheBalanceCountTheSameTotals) {
    // The invoice list: each row's total and the sum over the customer's rows.
    {
        TfrmListFact list;
        list.show();
        list.IdClient = 1;
        list.ApplyFilter();
        UQueryModel* m = list.List->model();
        m->fetchAll();
        ASSERT_EQ(m->rowCount(), 3);
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString no = m->fieldValue(r, QStringLiteral("NOFACT")).toString().trimmed();
            SCOPED_TRACE(no.toStdString());
            EXPECT_EQ(m->fieldValue(r, QStringLiteral("TOT")).value<Money>(), expected.at(no));
        }
        WaitForBackgroundWork();
        EXPECT_EQ(list.lTotFact->text(), QStringLiteral("Total :  ") + FormatCurrency(sum));
    }
    // The customer's record: the history's rows and total.
    {
        TfrmClient record;
        record.IdClient = 1;
        record.show();
        record.SetHistoryShown(true);
        ASSERT_EQ(record.grdFact->rowCount(), 3);
        for (int r = 0; r < record.grdFact->rowCount(); ++r) {
            const QString no = record.grdFact->item(r, 0)->text();
            SCOPED_TRACE(no.toStdString());
            EXPECT_EQ(record.grdFact->item(r, 3)->text(), FormatCurrency(expected.at(no)));
        }
        WaitForBackgroundWork();
        EXPECT_EQ(record.lTotFact->text(), QStringLiteral("Total : ") + FormatCurrency(sum));
    }
    // The balance (no opening balance, no payment) and the turnover.
    Figures f(DM()->NARDEX, WC().ExerciseYear);
    EXPECT_EQ(f.PartyBalanceAt(PartySide::Customer, 1, QDate::currentDate(), QTime()), sum);
    EXPECT_EQ(f.PartyTurnoverTo(PartySide::Customer, 1, QDate::currentDate()), sum);
    EXPECT_EQ(PartyBalanceToday(PartySide::Customer, 1), sum);
}

} // namespace
