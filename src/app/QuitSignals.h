#pragma once
// SIGTERM and SIGINT end the program the way closing its window does. The
// signal handler only writes the signal's number into a pipe; the message loop
// reads it and calls `onSignal` on the GUI thread, where ending is safe. After
// the first one a second signal of the same kind ends the process at once, and
// a clean end that has not finished within a few seconds (a window that holds
// it up) gives way to an immediate one (exit code 3).
//
// Call it once the database engine is loaded (after the first attachment): the
// embedded engine installs handlers of its own for these signals when it
// loads, and the last installed wins.
#include <functional>

// Called again, it puts the handlers back (after the engine replaced them) and
// `onSignal` takes the place of the earlier one.
bool InstallQuitSignals(std::function<void(int signal)> onSignal);

// Ends every open modal dialog, innermost first, as cancelling it does (a
// message box gives the answer of its title bar's close button).
void RejectModalDialogs();
