/*
 * Keeps one registered opener for the last-prices window and forwards each request to it,
 * answering false while none is ready.
 */
#include "sales/LastPriceHook.h"
#include "core/HookSlots.h"

namespace {
HookSlot<LastPriceOpener> g_opener("LastPriceOpener");
} // namespace

void SetLastPriceOpener(LastPriceOpener o) { g_opener.set(std::move(o)); }
bool HasLastPriceOpener() { return bool(g_opener); }
bool OpenLastPrices(LastPriceRequest& request) {
    if (!g_opener.ready()) return false;
    LastPriceOpener o = g_opener.get();
    return o(request);
}
