/*
 * Connects four menu items to modal document lists and registers the opener for customer orders.
 * The lists share one template, while OpenCustomerOrder handles a single order and reports whether
 * it was changed.
 */
#include "salesdocs/RegisterSalesDocLists.h"

#include "core/CreditNoteTables.h"
#include "core/MenuRegistry.h"
#include "core/UDM.h"
#include "documents/DocOpeners.h"
#include "salesdocs/UBC_Client.h"
#include "salesdocs/UDocList.h"
#include "ui/Modal.h"

namespace {
template <class List>
void showList(QWidget* main) {
    // The list lives on the stack, so each menu click builds a new one.
    List w(main);
    ShowModal(&w);
}
} // namespace

bool OpenCustomerOrder(QWidget* parent, qint64 idFact) {
    TfrmBC_Client frm(parent);
    frm.IdFact = idFact;
    // Set whatever the id, 0 included.
    frm.FromList = true;
    ShowModal(&frm);
    return frm.Modified;
}

void RegisterSalesDocListsMenu() {
    RegisterMenuHandler(QStringLiteral("mnListBL"), [](QWidget* main) { showList<TfrmListBL>(main); });
    RegisterMenuHandler(QStringLiteral("mnListProf"), [](QWidget* main) { showList<TfrmListFactProf>(main); });
    RegisterMenuHandler(QStringLiteral("mnBC_C"), [](QWidget* main) { showList<TfrmListBC_Client>(main); });
    RegisterMenuHandler(QStringLiteral("mnListAvoir_F"), [](QWidget* main) { showList<TfrmListFact_Avoir_F>(main); });
    RegisterDocOpener(QStringLiteral("FENT_C_CLT"), &OpenCustomerOrder);
    // The credit-note list makes its tables where an older dossier lacks them.
    RegisterDocTablesCheck(QStringLiteral("FENT_AF"), [] { EnsureTables(DM()->NARDEX, CreditNoteSide::Customer); });
}
