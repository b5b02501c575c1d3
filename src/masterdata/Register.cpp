/*
 * Ties menu item names to the windows they open. A handler runs at each click and builds its
 * dialog on the stack, so a window starts afresh and is destroyed once it closes. The same
 * function hands the client-price window a callback that picks an article through the article
 * list.
 */
#include "masterdata/Register.h"

#include <QApplication>

#include "core/MenuRegistry.h"
#include "masterdata/UGetNoSerie.h"
#include "masterdata/UListArticle.h"
#include "masterdata/UListMvtStk.h"
#include "masterdata/UListTable.h"
#include "masterdata/UListWilaya.h"
#include "masterdata/UPvClient.h"
#include "ui/Modal.h"

void RegisterMasterdataMenu() {
    // The reference tables: each menu item opens the list of its table.
    const struct {
        const char* item;
        const char* table;
    } tables[] = {{"mnFamille", "FFAM"},     {"mnMarques", "FMARK"}, {"mnFam_Fcl", "FFAM_FCL"},
                  {"mnFam_Dep", "FFAM_DEP"}, {"mnComm", "FCOM"},     {"mnChauffeur", "FCHAUF"},
                  {"mnCamions", "FCAMION"},  {"mnDepots", "FDEPOT"}};
    for (const auto& t : tables) {
        // The handler keeps its own copy of the name, because the local array is gone by the time
        // the menu is used.
        const QString table = QLatin1String(t.table);
        RegisterMenuHandler(QLatin1String(t.item), [table](QWidget* main) { ShowReferenceTable(table, main); });
    }
    RegisterMenuHandler(QStringLiteral("mnListArt"), [](QWidget* main) {
        TfrmListArticle dlg(main);
        ShowModal(&dlg);
    });
    RegisterMenuHandler(QStringLiteral("mnRegulStock"), [](QWidget* main) {
        TfrmListMvtStk dlg(main);
        ShowModal(&dlg);
    });
    RegisterMenuHandler(QStringLiteral("mnFindNoSerie"), [](QWidget* main) {
        TfrmGetNoSerie dlg(main);
        ShowModal(&dlg);
    });
    RegisterMenuHandler(QStringLiteral("mnWilaya"), [](QWidget* main) {
        TfrmListWilaya dlg(main);
        ShowModal(&dlg);
    });
    // The client-price window adds articles through the article picker.
    SetClientPriceArticlePicker([](int& idArt, QString& desig, Money& pVente) {
        // The callback receives no parent, so the picker is placed over whichever window is
        // active.
        TfrmListArticle dlg(QApplication::activeWindow());
        dlg.PickMode = true;
        dlg.IdArt = -1;
        // -1 means no article chosen, so accepting without one counts as a cancel. The caller's
        // variables are written only after this test and stay as they were otherwise.
        if (ShowModal(&dlg) != QDialog::Accepted || dlg.IdArt < 0) return false;
        idArt = int(dlg.IdArt);
        desig = dlg.Desig;
        pVente = dlg.PVente;
        return true;
    });
}
