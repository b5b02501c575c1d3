#include "platform/Memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

// A 200,000-row listing builds some 500 MB of page items and frees them once
// written; a workbook's zip packaging allocates and frees buffers of a few
// hundred kilobytes. Given back to the system at once, that memory comes again
// page by page at the next output, and each first touch of a page (on a
// virtual machine above all) costs more than building what goes on it. So
// blocks up to 32 MB come from the heap, where they are reused, rather than
// from mappings of their own, and nothing is returned while less than 1 GB
// lies free at the top of the heap: a process that printed a very long
// listing keeps that memory for its next one.
void KeepFreedMemoryForLargeOutputs() {
#ifdef __GLIBC__
    static const bool kept = [] {
        return mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1 && mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024) == 1;
    }();
    (void)kept;
#endif
}
