#include "Subsystems.h"

#include "core/MenuRegistry.h"
#include "core/UMain.h"
#include "finance/Register.h"
#include "maintenance/Register.h"
#include "masterdata/Register.h"
#include "masterdata/RegisterParties.h"
#include "masterdata/RegisterPeripherals.h"
#include "masterdata/RegisterStockDocs.h"
#include "purchasing/RegisterPurchaseLists.h"
#include "purchasing/RegisterPurchaseOrders.h"
#include "purchasing/RegisterPurchases.h"
#include "sales/RegisterTill.h"
#include "sales/Register.h"
#include "sales/RegisterCounter.h"
#include "salesdocs/RegisterOldVouchers.h"
#include "salesdocs/RegisterProforma.h"
#include "purchasing/RegisterSupplierCredit.h"
#include "reports/Register.h"
#include "salesdocs/RegisterSalesDocLists.h"
#include "salesdocs/RegisterBL.h"
#include "salesdocs/RegisterPropCmd.h"

// Each subsystem gives one function, Register<Subsystem>Menu(), declared in its
// own header and defined in its own folder, that registers the handlers of its
// menu items (RegisterMenuHandler, core/MenuRegistry.h) and anything else it
// offers the main window (the exit backup: RegisterExitBackup). A new
// subsystem adds its include and one line below; the menu tree itself stays
// the main window's, and an item nobody registers stays greyed.
void RegisterSubsystems() {
    ResetMenuRegistry();
    RegisterCoreMenu();
    RegisterMasterdataMenu();
    RegisterPartiesMenu();
    RegisterPeripheralsMenu();
    RegisterStockDocsMenu();
    RegisterMaintenanceMenu();
    RegisterTillMenu();
    RegisterSalesMenu();
    RegisterCounterMenu();
    RegisterOldVouchersMenu();
    RegisterSalesDocListsMenu();
    RegisterProformaMenu();
    RegisterPurchaseListsMenu();
    RegisterSupplierCreditMenu();
    RegisterPurchaseOrdersMenu();
    RegisterDeliveryNotesMenu();
    RegisterPurchasesMenu();
    RegisterPropCmdMenu();
    RegisterReportsListings();
    RegisterFinanceMenu();
}
