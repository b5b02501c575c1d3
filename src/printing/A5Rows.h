#pragma once
// Row height of the detail rows of the A5 papers (delivery note, till vouchers
// and packaging vouchers on A5), chosen from the number of rows printed so that
// the page breaks fall between rows rather than through the footer.

// Height of a detail row for lineCount rows: 26 rows give 20, 27 give 19, 28 and
// 29 give 23, 30 to 32 give 21; any other count keeps designHeight (20 on the
// A5 layouts).
int A5RowHeight(int lineCount, int designHeight = 20);

// Counting the rows up to this many is enough to choose their height: every
// count from it on keeps the design height.
constexpr int A5RowHeightCountLimit = 33;
