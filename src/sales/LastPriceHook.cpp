#include "sales/LastPriceHook.h"

namespace {
LastPriceOpener& opener() {
    static LastPriceOpener o;
    return o;
}
} // namespace

void SetLastPriceOpener(LastPriceOpener o) { opener() = std::move(o); }
bool HasLastPriceOpener() { return bool(opener()); }
bool OpenLastPrices(LastPriceRequest& request) {
    if (!opener()) return false;
    LastPriceOpener o = opener();
    return o(request);
}
