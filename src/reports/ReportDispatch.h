#pragma once
// The catalogue's print routines: for the selected row's NO_RAPPORT, the
// checks of its criteria, the listing it creates and what it hands over.
//
// The routines are the reports' declarations (CatalogueReport.h, one beside
// each listing class): per report number its checks (message and the control
// that takes the focus, in order), the listing's class (or the choice of one
// by a shown page), and the fields handed over, each a value of the criteria.
// The listing receives them through SetField by the names it binds.
#include <QString>
#include <QStringList>
#include <functional>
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
    QString listingClass; // the class the routine creates (NotYet and Ready)
    std::unique_ptr<TRptListing> listing;
    // Hand-over fields the listing refused (a name it does not bind, a value
    // its field does not take): a programming error, also written as a warning.
    QStringList refusedFields;
};

// How the dispatch creates a listing by its class name (null: not in this
// version). The catalogue uses the registry (CreateListing).
using DispatchListingCreator = std::function<std::unique_ptr<TRptListing>(const QString& className)>;

// The routine's checks and hand-over, without showing anything.
DispatchOutcome PrepareCatalogueReport(const CatalogueCriteria& criteria);
DispatchOutcome PrepareCatalogueReport(const CatalogueCriteria& criteria, const DispatchListingCreator& create);
// The same, then the refusal or the modal preview of the listing. Returns the
// outcome (its listing already freed) so the window can put the focus back
// (done here already when `parent` holds the control).
DispatchOutcome DispatchCatalogueReport(const CatalogueCriteria& criteria, QWidget* parent);
DispatchOutcome DispatchCatalogueReport(const CatalogueCriteria& criteria, QWidget* parent,
                                        const DispatchListingCreator& create);

// The message of a routine whose listing comes in a later version.
QString DispatchNotYetMessage();

// Every listing class the declarations name, in number order, without repeats.
QStringList DispatchListingClasses();
// For every class the declarations name that `create` can create (the registry by
// default): the hand-over fields it refuses, as "Class.Field (routine N)";
// empty when every listing binds what its declaration hands it.
QStringList DispatchFieldMismatches();
QStringList DispatchFieldMismatches(const DispatchListingCreator& create);
