#include "maintenance/Register.h"

#include "core/MenuRegistry.h"
#include "maintenance/UAutoSave.h"
#include "maintenance/UCloture.h"
#include "maintenance/UDataTransfert.h"
#include "maintenance/UExport_To_Central.h"
#include "maintenance/USaveRestore.h"
#include "maintenance/USql.h"
#include "ui/Modal.h"

namespace {

void openSaveRestore(QWidget* mainWindow, TfrmSaveRestore::Mode mode) {
    TfrmSaveRestore frm(mainWindow);
    frm.SetMode(mode);
    ShowModal(&frm);
}

} // namespace

void RegisterMaintenanceMenu() {
    RegisterMenuHandler(QStringLiteral("mnSaveRestore"),
                        [](QWidget* mw) { openSaveRestore(mw, TfrmSaveRestore::Mode::Save); });
    RegisterMenuHandler(QStringLiteral("Restaurer1"),
                        [](QWidget* mw) { openSaveRestore(mw, TfrmSaveRestore::Mode::Restore); });
    RegisterExitBackup([](QWidget* mw) { return RunExitBackup(mw); });

    // SQL console, year closing, master-data copy and central export.
    RegisterMenuHandler(QStringLiteral("mnSQL"), [](QWidget* mw) { OpenSqlConsole(mw); });
    RegisterMenuHandler(QStringLiteral("mnCloture"), [](QWidget* mw) { OpenYearClosing(mw); });
    RegisterMenuHandler(QStringLiteral("mnDataTransfert"), [](QWidget* mw) { OpenDataTransfert(mw); });
    RegisterMenuHandler(QStringLiteral("mnExportToCentral"), [](QWidget* mw) { OpenExportToCentral(mw); });
}
