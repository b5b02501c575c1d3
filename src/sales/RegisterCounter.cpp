/*
 * Opens the counter sale window from the main menu, from a stored document or from the invoice
 * editor, all through OpenCounterSale.
 */
#include "sales/RegisterCounter.h"

#include "core/MenuRegistry.h"
#include "core/RightsObjects.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "documents/DocOpeners.h"
#include "sales/UFact_V_Comptoir.h"
#include "sales/UListFact.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

bool OpenCounterSale(QWidget* parent, qint64 idFact) {
    TfrmFact_V_Comptoir frm(parent);
    // Both fields are set before ShowModal(), and Modified is read after it, while the window
    // object still exists.
    frm.IdFact = idFact;
    frm.FromList = idFact > 0;
    ShowModal(&frm);
    return frm.Modified;
}

void RegisterCounterMenu() {
    RegisterMenuHandler(QString(kObjCounterSale), [](QWidget* main) { OpenCounterSale(main, -1); });
    // The invoice list opens the counter customer's documents here.
    RegisterDocOpener(kCounterSaleOpener, [](QWidget* parent, qint64 id) { return OpenCounterSale(parent, id); });
}

void OpenCounterSaleFromInvoice(QWidget* parent) {
    const WorkingContext& wc = WC();
    // The tests run from the cheapest: the user's right is asked for only when the user is not a
    // supervisor. A refusal is silent.
    if (wc.OptTarvo) return;
    if (!wc.IsSupervisor && !DM()->CanRead(QString(kObjCounterSale), wc.CurrentUserId)) return;
    RunAction([parent] { OpenCounterSale(parent, -1); });
}
