#include "reports/Register.h"

#include "core/MenuRegistry.h"
#include "reports/UPrint.h"
#include "reports/URapport.h"
#include "reports/URptListClt.h"
#include "reports/URptListFact.h"
#include "reports/URptListHa.h"
#include "reports/URptListVrsD.h"
#include "reports/URptSoldeClient.h"
#include "reports/URptSoldeFour.h"
#include "reports/URptTmb.h"
#include "reports/URptVenteCommon.h"

void RegisterReportsListings() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterListVrsD();
    // The purchase listings and the purchase lists' listing entries.
    RegisterListHa();

    // the report catalogue: menu item, toolbar button and F9 of the main window
    RegisterMenuHandler(QStringLiteral("mnPrint"), [](QWidget* mainWindow) { OpenReportCatalogue(mainWindow); });
    // the document listing, the stamp-duty statement and the customer list
    RegisterListFact();
    RegisterRptTmb();
    RegisterListClt();
    // the balance and turnover recaps
    RegisterSoldeFour();
    RegisterSoldeClient();
    // The sales analyses: by family, article, price, person and customer.
    RegisterSalesAnalysisListings();
    // The supervisor's catalogue editor.
    RegisterMenuHandler(QStringLiteral("mnRapport"), [](QWidget* mw) { OpenRapport(mw); });
}
