/*
 * Ties the menu items for transfers and packaging to modal windows built afresh at each click.
 * Where customers and suppliers share one window class, a small table pairs the menu item with a
 * side code, and the handler sets that code before showing the window.
 */
#include "masterdata/RegisterStockDocs.h"

#include "core/MenuRegistry.h"
#include "masterdata/UListEmb.h"
#include "masterdata/UListEmballage.h"
#include "masterdata/UListTransfert.h"
#include "masterdata/UListTransfert_Att.h"
#include "masterdata/USld_Emballage.h"
#include "ui/Modal.h"

void RegisterStockDocsMenu() {
    RegisterMenuHandler(QStringLiteral("mnListTransfert"), [](QWidget* main) {
        TfrmListTransfert dlg(main);
        ShowModal(&dlg);
    });
    RegisterMenuHandler(QStringLiteral("mnListTransfert_Att"), [](QWidget* main) {
        TfrmListTransfert_Att dlg(main);
        ShowModal(&dlg);
    });
    RegisterMenuHandler(QStringLiteral("mnListEmballage"), [](QWidget* main) {
        TfrmListEmballage dlg(main);
        ShowModal(&dlg);
    });
    const struct {
        const char* item;
        const char* side;
    } balances[] = {{"mnSI_Emb_Clt", "C"}, {"mnSI_Emb_Four", "F"}};
    for (const auto& b : balances) {
        // Copied into strings the handler owns, since the table is local to this function.
        const QString item = QLatin1String(b.item), side = QLatin1String(b.side);
        RegisterMenuHandler(item, [item, side](QWidget* main) {
            TfrmSld_Emballage dlg(main);
            dlg.Side = side;
            // The menu item's name doubles as the right's name, so each side's balances answer to
            // their own right.
            dlg.RightName = item;
            ShowModal(&dlg);
        });
    }
    // These windows take the side alone, with no right name passed from here.
    const struct {
        const char* item;
        const char* side;
    } notes[] = {{"mnEmbClient", "C"}, {"mnEmbFour", "F"}};
    for (const auto& n : notes) {
        const QString side = QLatin1String(n.side);
        RegisterMenuHandler(QLatin1String(n.item), [side](QWidget* main) {
            TfrmListEmb dlg(main);
            dlg.Side = side;
            ShowModal(&dlg);
        });
    }
}
