#include "reports/Register.h"

#include "core/MenuRegistry.h"
#include "reports/URapport.h"
#include "reports/URptListVrsD.h"

void RegisterReportsListings() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterListVrsD();
    // The supervisor's catalogue editor.
    RegisterMenuHandler(QStringLiteral("mnRapport"), [](QWidget* mw) { OpenRapport(mw); });
}
