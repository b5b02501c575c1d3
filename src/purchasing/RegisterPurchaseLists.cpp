/*
 * Ties four main menu items to the purchase-side list windows, each handler opening its own list
 * type through one shared template.
 */
#include "purchasing/RegisterPurchaseLists.h"

#include "core/MenuRegistry.h"
#include "purchasing/UPurchaseLists.h"
#include "ui/Modal.h"

namespace {
template <class List>
void showList(QWidget* main) {
    // The list lives on the stack, so every opening builds a fresh window that is destroyed when
    // showList returns.
    List w(main);
    ShowModal(&w);
}
} // namespace

void RegisterPurchaseListsMenu() {
    RegisterMenuHandler(QStringLiteral("mnListHA"), [](QWidget* main) { showList<TfrmListHa>(main); });
    RegisterMenuHandler(QStringLiteral("mnBC"), [](QWidget* main) { showList<TfrmListBC>(main); });
    RegisterMenuHandler(QStringLiteral("mnDProf"), [](QWidget* main) { showList<TfrmListDProf>(main); });
    RegisterMenuHandler(QStringLiteral("mnListAvoir_F_FR"),
                        [](QWidget* main) { showList<TfrmListFact_Avoir_F_FR>(main); });
}
