/*
 * Hands a layout to the installed runner when there is one, and otherwise opens its modal preview.
 */
#include "printing/RunLayout.h"

#include "printing/RptLayout.h"

namespace {
LayoutRunner& runner() {
    static LayoutRunner r;
    return r;
}
} // namespace

void SetLayoutRunner(LayoutRunner r) { runner() = std::move(r); }

void RunLayout(TRptLayout& layout, QWidget* owner) {
    if (runner()) {
        runner()(layout, owner);
        return;
    }
    layout.Preview(owner);
}
