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
    // The menu items at each registration of the program (it starts by
    // forgetting every handler); the listings' own registries once.
    RegisterMenuHandler(QStringLiteral("mnPrint"), [](QWidget* mainWindow) { OpenReportCatalogue(mainWindow); });
    RegisterMenuHandler(QStringLiteral("mnRapport"), [](QWidget* mw) { OpenRapport(mw); });
    RegisterMenuHandler(QStringLiteral("mnInventaire"), [](QWidget* mw) { OpenInvent(mw); });
    RegisterMenuHandler(QStringLiteral("mnInventDet"), [](QWidget* mw) { OpenInventDet(mw); });
    static bool done = false;
    if (done) return;
    done = true;
    // Every listing of the report catalogue and the catalogue's rows that the
    // schema writes, from the catalogue's declarations.
    RegisterCatalogueListings();
    RegisterCatalogueRowsOfReports();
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
    // The account statements, the loan situation and the loan recap.
    RegisterSitListings();
    // The stock statement window and its print, the stock card and its print.
    RegisterRptInvent();
    RegisterRptInventDet();
    // The packaging statement of one party and its note listing.
    RegisterEtatEmballage();
}
