#include "reports/URptVenteCommon.h"

TRptSalesListing::TRptSalesListing(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    TakesPeriod(&DateD, &DateF);
}

namespace salesrpt {

Money WholeQuantity(Money q) { return q.roundDecimals(0); }

} // namespace salesrpt

#include "reports/URptCtrbClient.h"
#include "reports/URptDetailVente.h"
#include "reports/URptEtatVentePrix.h"
#include "reports/URptEtat_Vente_CLT_ART.h"
#include "reports/URptListFactByUser.h"
#include "reports/URptListHV.h"
#include "reports/URptListRem.h"
#include "reports/URptVenteArt.h"
#include "reports/URptVenteFam.h"

void RegisterSalesAnalysisListings() {
    RegisterListing(QStringLiteral("TfrmRptVenteFam"), [] { return std::make_unique<TfrmRptVenteFam>(); });
    RegisterListing(QStringLiteral("TfrmRptListHV"), [] { return std::make_unique<TfrmRptListHV>(); });
    RegisterListing(QStringLiteral("TfrmRptListFactByUser"), [] { return std::make_unique<TfrmRptListFactByUser>(); });
    RegisterListing(QStringLiteral("TfrmRptEtatVentePrix"), [] { return std::make_unique<TfrmRptEtatVentePrix>(); });
    RegisterListing(QStringLiteral("TfrmRptEtat_Vente_CLT_ART"),
                    [] { return std::make_unique<TfrmRptEtat_Vente_CLT_ART>(); });
    RegisterListing(QStringLiteral("TfrmRptVenteFam_Cum"), [] { return std::make_unique<TfrmRptVenteFam_Cum>(); });
    RegisterListing(QStringLiteral("TfrmRptVenteArt_Det"), [] { return std::make_unique<TfrmRptVenteArt_Det>(); });
    RegisterListing(QStringLiteral("TfrmRptDetailVente"), [] { return std::make_unique<TfrmRptDetailVente>(); });
    RegisterListing(QStringLiteral("TfrmrptListRem"), [] { return std::make_unique<TfrmrptListRem>(); });
    RegisterListing(QStringLiteral("TfrmRptVente_Clt_Fam"), [] { return std::make_unique<TfrmRptVente_Clt_Fam>(); });
    RegisterListing(QStringLiteral("TfrmRptVenteFam_Clt"), [] { return std::make_unique<TfrmRptVenteFam_Clt>(); });
    RegisterListing(QStringLiteral("TfrmRptVente_Fam_Client_D"),
                    [] { return std::make_unique<TfrmRptVente_Fam_Client_D>(); });
    RegisterListing(QStringLiteral("TfrmRptCtrbClient"), [] { return std::make_unique<TfrmRptCtrbClient>(); });
}
