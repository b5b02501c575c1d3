#include "reports/Register.h"

#include "reports/URptListHa.h"
#include "reports/URptListVrsD.h"

void RegisterReportsListings() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterListVrsD();
    // The purchase listings and the purchase lists' listing entries.
    RegisterListHa();
}
