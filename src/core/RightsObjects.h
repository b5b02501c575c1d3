#pragma once
// The rights objects the code names: T_SECUR rows are keyed by these names.
// A menu item's rights object is its component name in the main window's menu
// tree (kMenu, UMain_Menu.cpp); the document rights are the five rows of the
// rights window's "Documents" box. Code that checks a right, registers a menu
// handler or looks an item up uses these constants, never a typed string.
#include <QLatin1String>

// ---------- menu items ----------
// Fichier
inline constexpr QLatin1String kObjFileMenu("mnpFichier");
inline constexpr QLatin1String kObjConnexion("mnConnexion");
inline constexpr QLatin1String kObjSelectDossier("mnSelectDossier");
inline constexpr QLatin1String kObjDossier("mnDossier");
inline constexpr QLatin1String kObjChangerImage("mnChangerImage");
inline constexpr QLatin1String kObjRestaurerImage("mnRestaurerImage");
inline constexpr QLatin1String kObjMEP("mnMEP");
inline constexpr QLatin1String kObjPrint("mnPrint");
inline constexpr QLatin1String kObjPrinterSetup("Configurationdelimprimante1");
inline constexpr QLatin1String kObjClose("mnClose");
// Master data
inline constexpr QLatin1String kObjClients("mnListClient");
inline constexpr QLatin1String kObjSuppliers("mnFournisseur");
inline constexpr QLatin1String kObjArticles("mnListArt");
// Sales
inline constexpr QLatin1String kObjSalesMenu("mnpVente");
inline constexpr QLatin1String kObjCreditVoucher("mnBA");
inline constexpr QLatin1String kObjSalesInvoice("mnFact");
inline constexpr QLatin1String kObjSalesCreditNote("mnAvoir");
inline constexpr QLatin1String kObjCounterSale("mnV_Comptoir");
inline constexpr QLatin1String kObjInvoiceList("mnListFact");
// Till
inline constexpr QLatin1String kObjTill("mnpCaisse");
inline constexpr QLatin1String kObjVendors("mnVendor");
inline constexpr QLatin1String kObjDisplayCaCaisse("mnDisplayCa_Caisse");
// Stock
inline constexpr QLatin1String kObjTransfers("mnListTransfert");
inline constexpr QLatin1String kObjPendingTransfers("mnListTransfert_Att");
inline constexpr QLatin1String kObjFindSerial("mnFindNoSerie");
inline constexpr QLatin1String kObjStockUpdate("mnMajQteStk");
// Purchases
inline constexpr QLatin1String kObjPurchasesMenu("mnAchat");
inline constexpr QLatin1String kObjPurchaseInvoice("mnHa");
inline constexpr QLatin1String kObjPurchaseCreditNote("mnHa_Avoir");
// Outils
inline constexpr QLatin1String kObjParams("mnParam");
inline constexpr QLatin1String kObjChangeYear("mnChangeYear");
inline constexpr QLatin1String kObjBackup("mnSaveRestore");
inline constexpr QLatin1String kObjRestore("Restaurer1");
inline constexpr QLatin1String kObjConnection("mnConnection");
inline constexpr QLatin1String kObjChangePassWord("mnChangePassWord");
inline constexpr QLatin1String kObjUsers("mnUsers");
inline constexpr QLatin1String kObjSecure("mnSecure");
inline constexpr QLatin1String kObjSuperPW("mnSuperPW");
inline constexpr QLatin1String kObjConnectedUsers("mnConnectedUsers");
inline constexpr QLatin1String kObjActivateIndices("mnAvtateIndices");
// The menu bar's last item.
inline constexpr QLatin1String kObjAbout("mnAPropos");

// Every constant above, for the check that each names an item of the menu tree.
inline constexpr QLatin1String kMenuRightsObjects[] = {
    kObjFileMenu,
    kObjSalesMenu,
    kObjCreditVoucher,
    kObjPurchasesMenu,
    kObjConnexion,
    kObjSelectDossier,
    kObjDossier,
    kObjChangerImage,
    kObjRestaurerImage,
    kObjMEP,
    kObjPrint,
    kObjPrinterSetup,
    kObjClose,
    kObjClients,
    kObjSuppliers,
    kObjArticles,
    kObjSalesInvoice,
    kObjSalesCreditNote,
    kObjCounterSale,
    kObjInvoiceList,
    kObjTill,
    kObjVendors,
    kObjDisplayCaCaisse,
    kObjTransfers,
    kObjFindSerial,
    kObjStockUpdate,
    kObjParams,
    kObjChangeYear,
    kObjBackup,
    kObjRestore,
    kObjConnection,
    kObjChangePassWord,
    kObjUsers,
    kObjSecure,
    kObjSuperPW,
    kObjConnectedUsers,
    kObjActivateIndices,
    kObjAbout,
    kObjPendingTransfers,
    kObjPurchaseInvoice,
    kObjPurchaseCreditNote,
};

// ---------- document rights ----------
inline constexpr QLatin1String kRightFactOnceFV("FACT_ONCE_FV"); // change a sales invoice once validated
inline constexpr QLatin1String kRightFactOldFV("FACT_OLD_FV"); // change older sales invoices
inline constexpr QLatin1String kRightFactOldVCR("FACT_OLD_VCR"); // change customer payments
inline constexpr QLatin1String kRightFactOldHA("FACT_OLD_HA"); // change older purchase invoices
inline constexpr QLatin1String kRightFactOldVFR("FACT_OLD_VFR"); // change supplier payments
