#include "reports/Register.h"

#include "core/MenuRegistry.h"
#include "reports/UPrint.h"
#include "reports/URptListVrsD.h"

void RegisterReportsListings() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterListVrsD();

    // the report catalogue: menu item, toolbar button and F9 of the main window
    RegisterMenuHandler(QStringLiteral("mnPrint"), [](QWidget* mainWindow) { OpenReportCatalogue(mainWindow); });
}
