/*
 * Counts outside 26 to 32 fall through to the height the caller gives.
 */
#include "printing/A5Rows.h"

int A5RowHeight(int lineCount, int designHeight) {
    if (lineCount == 26) return 20;
    if (lineCount == 27) return 19;
    if (lineCount == 28 || lineCount == 29) return 23;
    if (lineCount >= 30 && lineCount <= 32) return 21;
    return designHeight;
}
