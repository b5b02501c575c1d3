#pragma once
// The case watchdog of every test program (NARDEX_TEST_CASE_TIMEOUT,
// TestMain.cpp) counts a case's own work. While a WatchdogPause lives, its
// clock stands still: a case waiting for something outside it (another
// program's lock, a server starting on a loaded machine) is not stopped for
// that wait. Pauses may nest; outside a test program they do nothing.
class WatchdogPause {
public:
    WatchdogPause();
    ~WatchdogPause();
    WatchdogPause(const WatchdogPause&) = delete;
    WatchdogPause& operator=(const WatchdogPause&) = delete;
};
