#include "reports/Register.h"

#include "reports/URptListVrsD.h"
#include "reports/URptSoldeClient.h"
#include "reports/URptSoldeFour.h"

void RegisterReportsListings() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterListVrsD();
    // the balance and turnover recaps
    RegisterSoldeFour();
    RegisterSoldeClient();
}
