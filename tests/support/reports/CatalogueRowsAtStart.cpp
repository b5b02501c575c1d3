// Linked into the test programs that link the reports: the catalogue rows of
// the reports' declarations are registered before any dossier is built, as
// the program registers them at start-up. The others write no catalogue row.
#include "reports/CatalogueReport.h"

namespace {
const bool g_registered = (RegisterCatalogueRowsOfReports(), true);
}
