#include "reports/Register.h"

#include "reports/URptListVrsD.h"

void RegisterReportsListings() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterListVrsD();
}
