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
// the sales journal, the customer recaps and palmares, statement 104, the comparison, purchases by family
#include "reports/URptAchatFam.h"
#include "reports/URptAchatFam_Cum.h"
#include "reports/URptCFD.h"
#include "reports/URptCompVtHa.h"
#include "reports/URptETCLT.h"
#include "reports/URptEcatv.h"
#include "reports/URptPalmArt.h"
#include "reports/URptPalmares.h"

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
    // The supervisor's catalogue editor.
    RegisterMenuHandler(QStringLiteral("mnRapport"), [](QWidget* mw) { OpenRapport(mw); });
    // The sales journal, the customer recaps and palmares, statement 104, the
    // purchases and sales comparison, the purchases by family.
    RegisterRptEcatv();
    RegisterRptCFD();
    RegisterRptPalmares();
    RegisterRptPalmArt();
    RegisterRptETCLT();
    RegisterRptCompVtHa();
    RegisterRptAchatFam();
    RegisterRptAchatFam_Cum();
}
