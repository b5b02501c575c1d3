#include "reports/Register.h"

#include "reports/URptListClt.h"
#include "reports/URptListFact.h"
#include "reports/URptListVrsD.h"
#include "reports/URptTmb.h"

void RegisterReportsListings() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterListVrsD();
    // the document listing, the stamp-duty statement and the customer list
    RegisterListFact();
    RegisterRptTmb();
    RegisterListClt();
}
