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

// Lets pending window messages (painting, input) run.
void ProcessMessages();
