/*
 * Opens the two purchase-side editors modally on a given document and registers them as the
 * openers for FENT_C and FENT_DP.
 */
#include "purchasing/RegisterPurchaseOrders.h"

#include "purchasing/UBC.h"
#include "purchasing/UDProf.h"
#include "documents/DocOpeners.h"
#include "ui/Modal.h"

bool OpenPurchaseOrder(QWidget* parent, qint64 idFact) {
    TFrmBC frm(parent);
    frm.IdFact = idFact;
    // True for a real id such as 12, false for -1 or 0.
    frm.FromList = idFact > 0;
    ShowModal(&frm);
    return frm.Modified;
}

bool OpenQuoteRequest(QWidget* parent, qint64 idFact) {
    TfrmDProf frm(parent);
    frm.IdFact = idFact;
    frm.FromList = idFact > 0;
    ShowModal(&frm);
    // Read after the modal run, while frm still exists.
    return frm.Modified;
}

void RegisterPurchaseOrdersMenu() {
    RegisterDocOpener(QStringLiteral("FENT_C"),
                      [](QWidget* parent, qint64 id) { return OpenPurchaseOrder(parent, id); });
    RegisterDocOpener(QStringLiteral("FENT_DP"),
                      [](QWidget* parent, qint64 id) { return OpenQuoteRequest(parent, id); });
}
