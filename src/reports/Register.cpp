#include "reports/Register.h"

#include "core/MenuRegistry.h"
#include "reports/CatalogueReport.h"
#include "reports/UInvent.h"
#include "reports/UInventDet.h"
#include "reports/UPrint.h"
#include "reports/URapport.h"
#include "reports/URptBenCaisse.h"
#include "reports/URptEtat_Emballage.h"
#include "reports/URptInvent.h"
#include "reports/URptInventDet.h"
#include "reports/URptListFact.h"
#include "reports/URptListHa.h"
#include "reports/URptRecap_Caisse.h"
#include "reports/URptSitClient.h"
#include "sales/URecap_Caisse.h"
#include "ui/UMsgBox.h"

void RegisterReportsListings() {
    static bool done = false;
    if (done) return;
    done = true;
    // Every listing of the report catalogue and the catalogue's rows that the
    // schema writes, from the catalogue's declarations.
    RegisterCatalogueListings();
    RegisterCatalogueRowsOfReports();
    // the report catalogue: menu item, toolbar button and F9 of the main window
    RegisterMenuHandler(QStringLiteral("mnPrint"), [](QWidget* mainWindow) { OpenReportCatalogue(mainWindow); });
    // The purchase lists' and the customer-side document lists' listing entries.
    RegisterListHa();
    RegisterListFact();
    // The till recap's profit listings (cost of goods sold) and its profit
    // item: FIFO or line price / average.
    RegisterBenCaisse();
    SetTillProfitHandler([](TfrmRecap_Caisse& recap, const QDate& from, const QDate& to, int vendor) {
        if (MsgBox(QStringLiteral("Voulez-vous calculer avec la méthode FIFO ?"), mtConfirmation, mbYesNo) == mrYes) {
            TfrmRptBenCaisse_Fifo l;
            l.DateD = from;
            l.DateF = to;
            RunListing(l, &recap);
        } else {
            TfrmRptBenCaisse l;
            l.DateD = from;
            l.DateF = to;
            l.IdVendor = vendor;
            RunListing(l, &recap);
        }
    });
    // The till ticket recaps of the till recap window.
    RegisterTicketRecaps();
    // The supervisor's catalogue editor.
    RegisterMenuHandler(QStringLiteral("mnRapport"), [](QWidget* mw) { OpenRapport(mw); });
    // The account statements, the loan situation and the loan recap.
    RegisterSitListings();
    // The stock statement window and its print, the stock card and its print.
    RegisterMenuHandler(QStringLiteral("mnInventaire"), [](QWidget* mw) { OpenInvent(mw); });
    RegisterRptInvent();
    RegisterMenuHandler(QStringLiteral("mnInventDet"), [](QWidget* mw) { OpenInventDet(mw); });
    RegisterRptInventDet();
    // The packaging statement of one party and its note listing.
    RegisterEtatEmballage();
}
