// The main-menu items this subsystem answers.
#include <gtest/gtest.h>
#include "core/MenuRegistry.h"
#include "masterdata/Register.h"

// Registers the handlers, then looks up twelve menu item names; each must give a callable handler,
// and a failure prints the name that has none.
TEST(MasterdataMenu, EveryItemOfArticlesTablesWilayasAndStockMovesHasAHandler) {
    RegisterMasterdataMenu();
    for (const char* item : {"mnListArt", "mnFamille", "mnMarques", "mnFam_Fcl", "mnFam_Dep", "mnComm", "mnChauffeur",
                             "mnCamions", "mnDepots", "mnWilaya", "mnRegulStock", "mnFindNoSerie"})
        EXPECT_TRUE(bool(RegisteredMenuHandler(QLatin1String(item)))) << item;
}
