/*
 * Turns the criteria chosen in the report catalogue into a listing ready to print, following
 * declared tables instead of code written per report. Preparation finds the report by number,
 * picks a variant, runs its checks, creates the listing by class name and hands the fields over.
 * Dispatching wraps that with what the user sees: a message and the focus, or the preview. The
 * remaining functions walk the same declarations to name the classes and to find fields a listing
 * does not take, using the very hand-over that printing uses.
 */
#include "reports/ReportDispatch.h"

#include <QDebug>
#include <QSet>
#include <QWidget>

#include "reports/CatalogueReport.h"
#include "reports/Listing.h"
#include "reports/ListingFormat.h"
#include "ui/UMsgBox.h"

namespace catalogue_dispatch {

using Criteria = CatalogueCriteria;
using catalogue::Variant;

// The first variant whose condition holds wins, so the order of declaration matters: one without a
// condition matches at once and hides those after it. When none applies the last one serves, which
// requires a report to declare at least one variant. The result refers into `r`, not to a copy.
const Variant& variantFor(const CatalogueReport& r, const Criteria& c) {
    for (const Variant& v : r.variants)
        if (!v.applies || v.applies(c)) return v;
    return r.variants.back();
}

// Hands the variant's fields to the listing; returns the names it refused.
QStringList handOver(TRptListing& listing, const Variant& v, const Criteria& c) {
    QStringList refused;
    for (const catalogue::Field& f : v.fields) {
        const catalogue::Value value = catalogue::ValueFor(f, c);
        // No value for this field under these criteria: the listing keeps what it already holds
        // there, and this does not count as a refusal.
        if (!value) continue;
        if (!listing.SetField(QLatin1String(f.name), *value)) refused << QLatin1String(f.name);
    }
    return refused;
}

// Criteria as a user fills them, for checking that each listing takes what
// the table hands it.
Criteria filledSample() {
    Criteria c;
    const QDate d1(2024, 3, 1), d2(2024, 3, 31);
    const auto dateText = [](const QDate& d) { return listing::DateText(d); };
    c.exerciseYear = 2024;
    c.paper = 1;
    c.periodText = QStringLiteral("Mois de Mars 2024");
    c.dateDebText = dateText(d1);
    c.dateFinText = dateText(d2);
    c.periodA = c.periodB = c.periodC = {d1, d2};
    c.endDate = d2;
    c.family = c.excludedFamily = c.familyNw = c.palmFamily = c.expenseFamily = 3;
    c.depot = c.commercial = c.profitArticle = 2;
    c.familyName = c.palmFamilyName = c.depotName = c.commercialName = c.expenseFamilyName = QStringLiteral("X");
    c.filterText = QStringLiteral("ABC");
    c.letters = QStringLiteral("AB");
    c.customerCode = c.palmCustomerCode = c.supplierCode = c.articleCode = c.vcrCode = c.vfrCode =
        c.packagingPartyCode = QStringLiteral("12");
    c.customerName = c.palmCustomerName = c.supplierName = c.articleName = c.vcrName = c.vfrName =
        QStringLiteral("NOM");
    c.withDetail = c.withDetail1 = c.expenseDetail = c.detail7 = true;
    c.vcrOutsideInvoices = c.vfrOutsideInvoices = true;
    c.typeFact = 2;
    c.typeFactText = QStringLiteral("Chèque");
    c.caisse = 1;
    c.userKey = QStringLiteral("MANAGER");
    c.userName = QStringLiteral("MANAGER");
    c.sort = 1;
    c.paymentType = 1;
    c.salesFromText = c.purchasesFromText = dateText(d1);
    c.salesToText = c.purchasesToText = dateText(d2);
    return c;
}

} // namespace catalogue_dispatch

namespace cd = catalogue_dispatch;

QString DispatchNotYetMessage() { return QStringLiteral("Cet état n'est pas encore disponible dans cette version."); }

DispatchOutcome PrepareCatalogueReport(const CatalogueCriteria& criteria) {
    return PrepareCatalogueReport(criteria, [](const QString& name) { return CreateListing(name); });
}

DispatchOutcome PrepareCatalogueReport(const CatalogueCriteria& criteria, const DispatchListingCreator& create) {
    DispatchOutcome o;
    const CatalogueReport* report = CatalogueReportFor(criteria.reportNo);
    if (!report) return o;
    const catalogue::Variant& v = cd::variantFor(*report, criteria);
    // Checks run in declared order and the first that refuses ends the preparation, before a
    // listing is created. Message and focus thus come from the same check, and a user with two
    // mistakes hears of them one at a time.
    for (const catalogue::Check& k : v.checks) {
        if (!k.refuses(criteria)) continue;
        o.kind = DispatchOutcome::Refused;
        o.message = catalogue::MessageText(k.message);
        o.focus = QLatin1String(k.focus);
        return o;
    }
    o.listingClass = QLatin1String(v.listing.name);
    // Calling an empty std::function would throw, so a missing creator is treated like one that
    // returned null: the outcome is NotYet.
    std::unique_ptr<TRptListing> listing = create ? create(o.listingClass) : nullptr;
    if (!listing) {
        o.kind = DispatchOutcome::NotYet;
        o.message = DispatchNotYetMessage();
        return o;
    }
    // A refused field does not stop the report: it is logged and returned in refusedFields, but
    // the outcome is still Ready and the listing runs without that value.
    o.refusedFields = cd::handOver(*listing, v, criteria);
    if (!o.refusedFields.isEmpty())
        qWarning().noquote() << "Report dispatch: routine" << criteria.reportNo << "-" << o.listingClass
                             << "refuses the fields" << o.refusedFields.join(QStringLiteral(", "));
    o.kind = DispatchOutcome::Ready;
    o.listing = std::move(listing);
    return o;
}

DispatchOutcome DispatchCatalogueReport(const CatalogueCriteria& criteria, QWidget* parent) {
    return DispatchCatalogueReport(criteria, parent, [](const QString& name) { return CreateListing(name); });
}

DispatchOutcome DispatchCatalogueReport(const CatalogueCriteria& criteria, QWidget* parent,
                                        const DispatchListingCreator& create) {
    DispatchOutcome o = PrepareCatalogueReport(criteria, create);
    switch (o.kind) {
    case DispatchOutcome::Refused:
    case DispatchOutcome::NotYet:
        InfoBox(o.message);
        // The focus moves after the message box has closed. For NotYet the name is empty, so
        // nothing moves; a name that matches no descendant of `parent` is passed over too, and the
        // caller still finds it in the outcome.
        if (parent && !o.focus.isEmpty())
            if (auto* w = parent->findChild<QWidget*>(o.focus)) w->setFocus();
        break;
    case DispatchOutcome::Ready:
        RunListing(*o.listing, parent);
        o.listing.reset();
        break;
    case DispatchOutcome::Nothing: break;
    }
    return o;
}

// Searching the list itself keeps the names in the order they are first met, which a hash set
// would lose.
QStringList DispatchListingClasses() {
    QStringList names;
    for (const CatalogueReport& r : CatalogueReports())
        for (const catalogue::Variant& v : r.variants)
            if (!names.contains(QLatin1String(v.listing.name))) names << QLatin1String(v.listing.name);
    return names;
}

QStringList DispatchFieldMismatches() {
    return DispatchFieldMismatches([](const QString& name) { return CreateListing(name); });
}

QStringList DispatchFieldMismatches(const DispatchListingCreator& create) {
    QStringList found;
    if (!create) return found;
    QSet<QString> seen;
    // handOver() skips fields without a value, so the filled criteria bring out the fields that
    // need one, while the default criteria try the values an untouched window would give.
    const cd::Criteria samples[] = {cd::filledSample(), cd::Criteria()};
    for (const CatalogueReport& r : CatalogueReports()) {
        const int no = r.number;
        for (const catalogue::Variant& v : r.variants) {
            std::unique_ptr<TRptListing> listing = create(QLatin1String(v.listing.name));
            if (!listing) continue;
            // The variant's own condition is not consulted, so a variant these samples would not
            // select is checked as well. One listing object receives both samples in turn.
            for (const cd::Criteria& c : samples) {
                for (const QString& field : cd::handOver(*listing, v, c)) {
                    // The key leaves the report number out: if routines 5 and 9 hand the same
                    // refused field to the same class, one entry appears, marked with routine 5.
                    const QString key = QLatin1String(v.listing.name) + QLatin1Char('.') + field;
                    if (seen.contains(key)) continue;
                    seen.insert(key);
                    found << QStringLiteral("%1 (routine %2)").arg(key).arg(no);
                }
            }
        }
    }
    if (!found.isEmpty())
        qWarning().noquote() << "Report dispatch: fields the listings refuse:" << found.join(QStringLiteral(", "));
    return found;
}
