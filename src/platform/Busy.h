#pragma once
// Hourglass cursor for long work, and letting window messages run between its
// steps.

// Shows the wait cursor for its lifetime; restored also when the work throws.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Whether the messages let run between the steps of long work include the
// user's clicks and keys. A progress window holds them back, so that nothing
// else starts while its work goes on; painting and timers still run.
enum class UserInput { Allowed, Held };

// Lets pending window messages (painting, timers and, unless held, input) run.
// With maxMs > 0, spends at most that long on them.
void ProcessMessages(UserInput input = UserInput::Allowed, int maxMs = 0);

// Waits `ms` milliseconds while window messages run: a pause (a blinking
// message, a wait for another window) that keeps every window alive.
void ProcessMessagesFor(int ms, UserInput input = UserInput::Allowed);
