/*
 * Opens the quantity-bracket prices of a picked article, and the promotions, from the main menu.
 */
#include "masterdata/RegisterPeripherals.h"

#include "core/MenuRegistry.h"
#include "masterdata/UListArticle.h"
#include "masterdata/UListPromo.h"
#include "masterdata/UOtherPrice.h"
#include "ui/Modal.h"

void RegisterPeripheralsMenu() {
    // From the menu the user first picks the article.
    RegisterMenuHandler(QStringLiteral("mnOtherPrice"), [](QWidget* main) {
        TfrmListArticle pick(main);
        pick.PickMode = true;
        pick.IdArt = -1;
        // Accepting without a choice leaves IdArt at -1, and the price window is not opened
        // without an article. The picker stays alive until the handler ends, since its IdArt and
        // Desig are read after it has closed.
        if (ShowModal(&pick) != QDialog::Accepted || pick.IdArt < 0) return;
        TfrmOtherPrice dlg(main);
        dlg.IdArt = pick.IdArt;
        dlg.lDesig->setText(pick.Desig);
        ShowModal(&dlg);
    });
    RegisterMenuHandler(QStringLiteral("mnPromo"), [](QWidget* main) {
        TfrmListPromo dlg(main);
        ShowModal(&dlg);
    });
}
