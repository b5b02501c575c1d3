#pragma once
// SIGTERM and SIGINT end the program the way closing its window does. The
// signal handler only writes the signal's number into a pipe; the message loop
// reads it and calls `onSignal` on the GUI thread, where ending is safe. After
// the first one a second signal of the same kind ends the process at once.
//
// Call it once the database engine is loaded (after the first attachment): the
// embedded engine installs handlers of its own for these signals when it
// loads, and the last installed wins.
#include <functional>

bool InstallQuitSignals(std::function<void(int signal)> onSignal);
