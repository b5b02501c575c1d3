/*
 * Connects the maintenance windows to the rest of the program through registered callbacks, so
 * that the menu, the document lists and the counter sale can open them without including them.
 * RegisterMaintenanceMenu installs the exchange hooks first, then one handler per menu item, then
 * the backup run at exit. The handlers build their window only when called.
 */
#include "maintenance/Register.h"

#include "core/MenuRegistry.h"
#include "documents/ExchangeWindows.h"
#include "maintenance/ExchangeKinds.h"
#include "maintenance/UAutoSave.h"
#include "maintenance/UCloture.h"
#include "maintenance/UDataTransfert.h"
#include "maintenance/UExport_To_Central.h"
#include "maintenance/USql.h"
#include "maintenance/UExpToNardex.h"
#include "maintenance/UImpFromNardex.h"
#include "maintenance/UImportFromNardex.h"
#include "core/WorkingContext.h"
#include "maintenance/USaveRestore.h"
#include "sales/CounterSale.h"
#include "salesdocs/UDocList.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

namespace {

void openSaveRestore(QWidget* mainWindow, TfrmSaveRestore::Mode mode) {
    TfrmSaveRestore frm(mainWindow);
    frm.SetMode(mode);
    ShowModal(&frm);
}

// Exchange files: the export of a kind, and the import into a kind's own
// tables (from the fixed map of the kinds).
bool runExchangeExport(QWidget* parent, const QString& kind) {
    // The window lives on the stack and is read after the modal loop, so Confirmed tells how the
    // user left it.
    TfrmExpToNardex frm(parent);
    frm.DocKind = kind;
    ShowModal(&frm);
    return frm.Confirmed;
}

qint64 runExchangeImport(QWidget* parent, const QString& kind) {
    const exch::ExchangeKind* k = exch::ExchangeKindOf(kind);
    // An unknown kind gives -1 before a window opens. The table and generator names below come
    // from the map's entry, not from the caller.
    if (!k) return -1;
    TfrmImpFromNardex frm(parent);
    frm.DocKind = kind;
    frm.HeaderTable = exch::Str(k->headerTable);
    frm.DetailTable = exch::Str(k->lineTable);
    frm.GenName = exch::Str(k->generator);
    ShowModal(&frm);
    return frm.ImportedId;
}

void registerExchangeWindows() {
    doc::SetExchangeWindows({runExchangeExport, runExchangeImport});
    SetBasketExporter(runExchangeExport);
    // This hook passes no kind, so the counter sale's export is fixed to "V" here, and its result
    // is dropped.
    SetCounterExchangeExport([](QWidget* parent) { runExchangeExport(parent, QStringLiteral("V")); });
}

} // namespace

void RegisterMaintenanceMenu() {
    registerExchangeWindows();
    // The migration from the earlier edition: the supervisor's tool.
    RegisterMenuHandler(QStringLiteral("mnImportFromNardex"), [](QWidget* mw) {
        RunAction([mw] {
            // The right is checked before the window is built, so a refused user does not see it.
            if (!WC().IsSupervisor) DenyWrite();
            TfrmImportFromNardex frm(mw);
            ShowModal(&frm);
        });
    });
    RegisterMenuHandler(QStringLiteral("mnSaveRestore"),
                        [](QWidget* mw) { openSaveRestore(mw, TfrmSaveRestore::Mode::Save); });
    RegisterMenuHandler(QStringLiteral("Restaurer1"),
                        [](QWidget* mw) { openSaveRestore(mw, TfrmSaveRestore::Mode::Restore); });
    // The result is handed back, so the code that runs the exit backup learns whether a file was
    // made.
    RegisterExitBackup([](QWidget* mw) { return RunExitBackup(mw); });

    // SQL console, year closing, master-data copy and central export.
    RegisterMenuHandler(QStringLiteral("mnSQL"), [](QWidget* mw) { OpenSqlConsole(mw); });
    RegisterMenuHandler(QStringLiteral("mnCloture"), [](QWidget* mw) { OpenYearClosing(mw); });
    RegisterMenuHandler(QStringLiteral("mnDataTransfert"), [](QWidget* mw) { OpenDataTransfert(mw); });
    RegisterMenuHandler(QStringLiteral("mnExportToCentral"), [](QWidget* mw) { OpenExportToCentral(mw); });
}
