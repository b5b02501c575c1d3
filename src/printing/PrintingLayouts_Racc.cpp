// The article keys' printed list joins the layouts of this folder.
#include "printing/URptListRacc.h"

void RegisterRaccLayout() {
    RegisterLayout(QStringLiteral("TfrmRptListRacc"), [] { return std::make_unique<TfrmRptListRacc>(); });
}
