#include "reports/Register.h"

#include "core/MenuRegistry.h"
#include "reports/UPrint.h"
#include "reports/URapport.h"
#include "reports/URptBen.h"
#include "reports/URptBenCaisse.h"
#include "reports/URptListArtEv.h"
#include "reports/URptSortie_Clt_Art.h"
#include "sales/URecap_Caisse.h"
#include "ui/UMsgBox.h"
#include "reports/URptListClt.h"
#include "reports/URptListFour.h"
#include "reports/URptListFact.h"
#include "reports/URptListHa.h"
#include "reports/URptListVrs.h"
#include "reports/URptListVrsD.h"
#include "reports/URptRecap_Caisse.h"
#include "reports/URptSJ.h"
#include "reports/URptSit_Caisse.h"
#include "reports/URptSoldeClient.h"
#include "reports/URptSitClient.h"
#include "reports/URptSoldeFour.h"
#include "reports/URptTmb.h"
// the stock and packaging statements
#include "reports/UInvent.h"
#include "reports/UInventDet.h"
#include "reports/URptInventDet.h"
#include "reports/URptArtFour.h"
#include "reports/URptEtatStock.h"
#include "reports/URptInvent.h"
#include "reports/URptCumul_Cr_Emb.h"
#include "reports/URptEtat_Emballage.h"
#include "reports/URptListArt.h"
#include "reports/URptListArtByRupture.h"
#include "reports/URptListArtPer.h"
#include "reports/URptSit_Cons_G.h"
#include "reports/URptSit_Consigne.h"
#include "reports/URptSit_Consigne_D.h"
#include "reports/URptSortie_Stk_Ev.h"
// the sales journal, the customer recaps and palmares, statement 104, the comparison, purchases by family
#include "reports/URptAchatFam.h"
#include "reports/URptAchatFam_Cum.h"
#include "reports/URptCFD.h"
#include "reports/URptCompVtHa.h"
#include "reports/URptETCLT.h"
#include "reports/URptEcatv.h"
#include "reports/URptPalmArt.h"
#include "reports/URptPalmares.h"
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
    // the document listing, the stamp-duty statement, the customer and supplier lists
    RegisterListFact();
    RegisterRptTmb();
    RegisterListClt();
    RegisterListFour();
    // the balance and turnover recaps
    RegisterSoldeFour();
    RegisterSoldeClient();
    // The profit listings (cost of goods sold).
    RegisterBenListings();
    RegisterListArtEv();
    RegisterBenCaisse();
    RegisterSortieCltArt();
    // The till recap's profit item: FIFO or line price / average.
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
    // Till, expenses and money recaps: the till situation, daily till and
    // cheque statement; the payment listings, payment situation and expenses;
    // the periodic recaps; the till ticket recaps of the till recap window.
    RegisterTillListings();
    RegisterMoneyListings();
    RegisterPeriodicRecaps();
    RegisterTicketRecaps();
    // The sales analyses: by family, article, price, person and customer.
    RegisterSalesAnalysisListings();
    // The supervisor's catalogue editor.
    RegisterMenuHandler(QStringLiteral("mnRapport"), [](QWidget* mw) { OpenRapport(mw); });
    // The account statements, the loan situation and the loan recap.
    RegisterSitListings();
    // The stock and packaging statements: the stock statement window and its
    // print, the article and stock listings.
    RegisterMenuHandler(QStringLiteral("mnInventaire"), [](QWidget* mw) { OpenInvent(mw); });
    RegisterRptInvent();
    RegisterMenuHandler(QStringLiteral("mnInventDet"), [](QWidget* mw) { OpenInventDet(mw); });
    RegisterRptInventDet();
    RegisterListArt();
    RegisterListArtPer();
    RegisterListArtByRupture();
    RegisterEtatStock();
    RegisterSortieStkEv();
    RegisterArtFour();
    // the packaging situations
    RegisterSitConsigne();
    RegisterSitConsigneD();
    RegisterCumulCrEmb();
    RegisterSitConsG();
    RegisterEtatEmballage();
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
