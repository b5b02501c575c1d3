#include "sales/Register.h"

#include "core/MenuRegistry.h"
#include "core/RightsObjects.h"
#include "core/UDM.h"
#include "fb/Query.h"
#include "documents/DocOpeners.h"
#include "sales/UFact.h"
#include "sales/UListFact.h"
#include "sales/ULastPrice.h"
#include "ui/Modal.h"

namespace {
// A stored sale opens in the window of its own sign, under its own right.
int StoredSign(qint64 id) {
    if (id <= 0 || !DM()) return 1;
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT AVOIR FROM FENT WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
    q.Open();
    return !q.Eof() && q.FieldByIndex(0).AsInteger() == -1 ? -1 : 1;
}
} // namespace

bool OpenSalesInvoice(QWidget* parent, qint64 idFact, int avoir) {
    TFrmFact frm(parent);
    frm.IdFact = idFact;
    frm.Avoir = avoir;
    frm.FromList = idFact > 0;
    ShowModal(&frm);
    return frm.Modified;
}

void RegisterSalesMenu() {
    // F7 in the quantity dialogs opens the last prices.
    RegisterLastPriceWindow();
    RegisterMenuHandler(QString(kObjSalesInvoice), [](QWidget* main) { OpenSalesInvoice(main, -1, 1); });
    RegisterMenuHandler(QString(kObjSalesCreditNote), [](QWidget* main) { OpenSalesInvoice(main, -1, -1); });
    RegisterMenuHandler(QString(kObjInvoiceList), [](QWidget* main) {
        TfrmListFact frm(main);
        ShowModal(&frm);
    });
    // A saved invoice or credit note opens with its own sign.
    RegisterDocOpener(QStringLiteral("FENT"),
                      [](QWidget* parent, qint64 id) { return OpenSalesInvoice(parent, id, StoredSign(id)); });
}
