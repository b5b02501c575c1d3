#pragma once
// A listing run headless, as its creator runs it: the listing's check, then
// the preview, whose place takes a runner that generates the pages instead of
// showing a window. Header only: it serves the test programs that link the
// listings (test_reports and above).
#include <optional>
#include "printing/RunLayout.h"
#include "report/PageModel.h"
#include "reports/Listing.h"

// The pages the listing's preview would show; nullopt when its check refused
// (the refusal went to the message box, which the test scripts).
inline std::optional<report::ReportPages> RunListingHeadless(TRptListing& listing) {
    std::optional<report::ReportPages> pages;
    SetLayoutRunner([&pages](TRptLayout& layout, QWidget*) { pages = layout.Pages(); });
    struct Restore {
        ~Restore() { SetLayoutRunner(nullptr); }
    } restore;
    RunListing(listing, nullptr);
    return pages;
}
