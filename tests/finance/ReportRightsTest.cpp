// A listing of the catalogue that a window prints on its own (its print
// button) asks for the same right as the catalogue: the user who may not
// print the report "REPORT_" + ID_RAPPORT gets the refusal and no preview,
// whichever window he prints it from.
#include <QAction>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <functional>
#include "FinanceTestUtil.h"
#include "finance/UEtat104.h"
#include "finance/UListDep.h"
#include "finance/UListVCR.h"
#include "finance/UListVFR.h"
#include "finance/UListVRS_Glob.h"
#include "masterdata/UListFour.h"
#include "printing/RunLayout.h"
#include "reports/Register.h"
#include "sales/UListFact.h"
#include "ui/DateField.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"

using namespace fintest;

namespace {

class ReportRights : public FinanceTest {
public:
    using FinanceTest::day;
    void SetUp() override {
        FinanceTest::SetUp();
        RegisterReportsListings();
        SetLayoutRunner([this](TRptLayout&, QWidget*) { ++previews; });
        rows::Insert(conn(), QStringLiteral("FDEP"),
                     {{QStringLiteral("ID_DEP"), 1},
                      {QStringLiteral("DATE_DEP"), day(1, 10)},
                      {QStringLiteral("MONTANT"), QStringLiteral("500")},
                      {QStringLiteral("LIBELLE"), QStringLiteral("LOYER")}});
        payment(CustomerPayments(), 101, 7, day(1, 5), QStringLiteral("100"));
        payment(SupplierPayments(), 201, 5, day(1, 5), QStringLiteral("200"));
    }
    void TearDown() override {
        SetLayoutRunner(nullptr);
        FinanceTest::TearDown();
    }
    // The catalogue row of that code: its rights object.
    QString reportObject(const char* code) {
        return QStringLiteral("REPORT_") +
            text(QStringLiteral("SELECT ID_RAPPORT FROM RAPPORT WHERE RAPPORT = '%1'").arg(QLatin1String(code)));
    }
    int previews = 0;
    int printers = 0; // printers asked for by a window that prints without a preview
};

struct Road {
    const char* window;
    const char* code; // the catalogue row whose listing the window prints
    std::function<void(ReportRights&)> print;
};

TEST_F(ReportRights, EveryWindowThatPrintsACatalogueListingAsksForItsRight) {
    const auto paymentList = [](bool customer) {
        return [customer](ReportRights&) {
            std::unique_ptr<TPaymentList> w;
            if (customer)
                w = std::make_unique<TfrmListVCR>();
            else
                w = std::make_unique<TfrmListVFR>();
            w->IdParty = customer ? 7 : 5;
            w->Prepare();
            ASSERT_GT(w->List->rowCount(), 0);
            w->List->trigger(w->mnPrintList);
        };
    };
    const auto globalList = [](bool customer) {
        return [customer](ReportRights&) {
            TfrmListVRS_Glob w;
            w.Side = PaymentsOf(customer).code;
            w.Prepare();
            WaitForBackgroundWork();
            ASSERT_GT(w.List->rowCount(), 0);
            w.List->trigger(w.mnPrintListVrs);
        };
    };
    const std::vector<Road> roads = {
        {"the expenses", "RPT_LIST_RD",
         [](ReportRights& t) {
             TfrmListDep w;
             w.Prepare();
             w.edDateF->setDate(t.day(12, 31));
             w.LoadList();
             ASSERT_GT(w.List->rowCount(), 0);
             w.List->trigger(w.mnPrint);
         }},
        {"a customer's payments", "RPT_LIST_VCR_D", paymentList(true)},
        {"a supplier's payments", "RPT_LIST_VFR_D", paymentList(false)},
        {"the customers' payments", "RPT_LIST_VCR_D", globalList(true)},
        {"the suppliers' payments", "RPT_LIST_VFR_D", globalList(false)},
        {"the suppliers", "RPT_LIST_FOUR",
         [](ReportRights&) {
             TfrmListFour w;
             w.show();
             ASSERT_GT(w.List->rowCount(), 0);
             w.List->trigger(w.mnPrint);
         }},
        {"the invoices", "RPT_LIST_FACT",
         [](ReportRights&) {
             TfrmListFact w;
             w.show();
             w.List->trigger(w.mnPrint);
         }},
        {"the statement 104", "RPT_ET_CLT",
         [](ReportRights& t) {
             TfrmEtat104 w;
             w.SetUpPrinter = [&t](QPrinter&) {
                 ++t.printers;
                 return false;
             };
             QTest::mouseClick(w.btnPrint, Qt::LeftButton);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.window);
        const QString object = reportObject(road.code);
        ASSERT_NE(object, QStringLiteral("REPORT_"));
        // With the right, the window prints.
        previews = printers = 0;
        {
            MsgBoxScript box;
            road.print(*this);
            if (HasFatalFailure()) return;
        }
        EXPECT_EQ(previews + printers, 1);

        // Refused: the catalogue would not list it; the window says so and prints nothing.
        rows::Right(conn(), 1, object, 0);
        previews = printers = 0;
        {
            MsgBoxScript box;
            road.print(*this);
            if (HasFatalFailure()) return;
            EXPECT_EQ(box.texts(), QStringList{kDenied});
        }
        EXPECT_EQ(previews + printers, 0);
        exec(QStringLiteral("DELETE FROM T_SECUR WHERE OBJECT_NAME = '%1'").arg(object));
    }
}

} // namespace
