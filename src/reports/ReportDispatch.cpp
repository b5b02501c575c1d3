#include "reports/ReportDispatch.h"

#include "reports/Listing.h"

DispatchOutcome PrepareCatalogueReport(const CatalogueCriteria& /*criteria*/) { return {}; }

DispatchOutcome DispatchCatalogueReport(const CatalogueCriteria& criteria, QWidget* parent) {
    DispatchOutcome o = PrepareCatalogueReport(criteria);
    if (o.kind == DispatchOutcome::Ready && o.listing) {
        RunListing(*o.listing, parent);
        o.listing.reset();
    }
    return o;
}
