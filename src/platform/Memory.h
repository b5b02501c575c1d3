#pragma once
// The allocator's policy for the program's large outputs (listings of
// thousands of pages, workbooks): memory they free is kept for the next one
// instead of being handed back to the system and faulted in again page by
// page. Set once per process, before the first such output; idempotent.
void KeepFreedMemoryForLargeOutputs();
