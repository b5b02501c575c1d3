/*
 * Ties the customer and supplier menu items to modal windows, each built on the stack for a single
 * showing. It also supplies the callback through which the document filter picks a party, using
 * the same two list windows in their pick mode.
 */
#include "masterdata/RegisterParties.h"

#include "core/MenuRegistry.h"
#include "documents/UFilterFact.h"
#include "masterdata/UListClient.h"
#include "masterdata/UListFour.h"
#include "masterdata/UPvClient.h"
#include "masterdata/UPvClient_G.h"
#include "masterdata/UQuota_Client_G.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

void RegisterPartiesMenu() {
    RegisterMenuHandler(QStringLiteral("mnListClient"), [](QWidget* main) {
        TfrmListClient dlg(main);
        ShowModal(&dlg);
    });
    RegisterMenuHandler(QStringLiteral("mnFournisseur"), [](QWidget* main) {
        TfrmListFour dlg(main);
        ShowModal(&dlg);
    });
    RegisterMenuHandler(QStringLiteral("mnPxVente_Client"), [](QWidget* main) {
        TfrmPvClient dlg(main);
        ShowModal(&dlg);
    });
    RegisterMenuHandler(QStringLiteral("mnPxVente_Client_G"), [](QWidget* main) {
        TfrmPvClient_G dlg(main);
        ShowModal(&dlg);
    });
    RegisterMenuHandler(QStringLiteral("mnQuota_Clt"), [](QWidget* main) {
        TfrmQuota_Client_G dlg(main);
        ShowModal(&dlg);
    });
    // One callback serves both sides. The id goes in as the party to start from; id and name are
    // overwritten only after OK, so a cancel returns false and leaves the caller's choice
    // untouched.
    SetPartyPicker([](bool supplierSide, int& id, QString& name) {
        if (supplierSide) {
            TfrmListFour dlg;
            dlg.PickMode = true;
            dlg.IdFour = id;
            if (ShowModal(&dlg) != mrOk) return false;
            id = dlg.IdFour;
            name = dlg.FourName;
            return true;
        }
        TfrmListClient dlg;
        dlg.PickMode = true;
        dlg.IdClient = id;
        if (ShowModal(&dlg) != mrOk) return false;
        id = dlg.IdClient;
        name = dlg.ClientName;
        return true;
    });
}
