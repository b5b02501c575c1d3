// The A4 layouts of the counter program's tickets, registered under their class names.
#include "printing/URptFact_CS.h"

void RegisterTicketLayouts() {
    RegisterLayout(QStringLiteral("TfrmRptFact_CS"), [] { return std::make_unique<TfrmRptFact_CS>(); });
    RegisterLayout(QStringLiteral("TfrmRptBL_CS"), [] { return std::make_unique<TfrmRptBL_CS>(); });
}
