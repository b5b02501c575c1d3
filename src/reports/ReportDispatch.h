#pragma once
// The catalogue's print routines: for the selected row's NO_RAPPORT, the
// checks of its criteria, the listing it creates and what it hands over.
#include <QString>
#include <memory>
#include "reports/CatalogueCriteria.h"

class QWidget;
class TRptListing;

struct DispatchOutcome {
    enum Kind {
        Nothing, // no routine for that number (0, 49, above 70): nothing said
        Refused, // a check failed: `message` shown, focus on `focus` (a control's objectName)
        NotYet, // the routine's listing is not in this version: `message` says so
        Ready, // `listing` holds the created listing with its criteria handed over
    };
    Kind kind = Nothing;
    QString message;
    QString focus;
    std::unique_ptr<TRptListing> listing;
};

// The routine's checks and hand-over, without showing anything.
DispatchOutcome PrepareCatalogueReport(const CatalogueCriteria& criteria);
// The same, then the refusal or the modal preview of the listing. Returns the
// outcome (its listing already freed) so the window can put the focus back.
DispatchOutcome DispatchCatalogueReport(const CatalogueCriteria& criteria, QWidget* parent);
