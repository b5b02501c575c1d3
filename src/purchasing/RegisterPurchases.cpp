/*
 * Puts purchases within reach of the program's menus and document lists. The two menu handlers ask
 * for id -1 with sign 1 or -1, while the FENT_H opener looks up the sign stored for the id; both
 * ways end in OpenPurchase. The window runs modally, so Modified is read after it closes.
 */
#include "purchasing/RegisterPurchases.h"

#include "core/MenuRegistry.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "purchasing/UHA.h"
#include "documents/DocOpeners.h"
#include "ui/Modal.h"

bool OpenPurchase(QWidget* parent, qint64 id, int avoir) {
    TFrmHA frm(parent);
    frm.IdFact = id;
    frm.Avoir = avoir;
    frm.FromList = id > 0;
    frm.setWindowTitle((avoir == -1 ? QStringLiteral("Facture d'Avoir - ") : QStringLiteral("Facture d'achat - ")) +
                       WC().CompanyName);
    ShowModal(&frm);
    return frm.Modified;
}

namespace {
// A stored purchase opens in the window of its own sign.
int StoredSign(qint64 id) {
    // A missing id, data module or row gives 1, as does a stored AVOIR other than -1.
    if (id <= 0 || !DM()) return 1;
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT AVOIR FROM FENT_H WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
    q.Open();
    return !q.Eof() && q.FieldByIndex(0).AsInteger() == -1 ? -1 : 1;
}
} // namespace

void RegisterPurchasesMenu() {
    RegisterMenuHandler(QStringLiteral("mnHa"), [](QWidget* main) { OpenPurchase(main, -1, 1); });
    RegisterMenuHandler(QStringLiteral("mnHa_Avoir"), [](QWidget* main) { OpenPurchase(main, -1, -1); });
    RegisterDocOpener(QStringLiteral("FENT_H"),
                      [](QWidget* parent, qint64 id) { return OpenPurchase(parent, id, StoredSign(id)); });
}
