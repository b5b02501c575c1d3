#include "reports/Register.h"

#include "core/MenuRegistry.h"
#include "reports/UPrint.h"
#include "reports/URapport.h"
#include "reports/URptListClt.h"
#include "reports/URptListFact.h"
#include "reports/URptListHa.h"
#include "reports/URptListVrs.h"
#include "reports/URptListVrsD.h"
#include "reports/URptRecap_Caisse.h"
#include "reports/URptSJ.h"
#include "reports/URptSit_Caisse.h"
#include "reports/URptSoldeClient.h"
#include "reports/URptSoldeFour.h"
#include "reports/URptTmb.h"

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
    // Till, expenses and money recaps: the till situation, daily till and
    // cheque statement; the payment listings, payment situation and expenses;
    // the periodic recaps; the till ticket recaps of the till recap window.
    RegisterTillListings();
    RegisterMoneyListings();
    RegisterPeriodicRecaps();
    RegisterTicketRecaps();
    // The supervisor's catalogue editor.
    RegisterMenuHandler(QStringLiteral("mnRapport"), [](QWidget* mw) { OpenRapport(mw); });
}
