// Row heights of the A5 papers by number of rows.
#include <gtest/gtest.h>
#include "printing/A5Rows.h"

TEST(A5RowHeight, ChosenFromTheRowCountAroundThePageBreaks) {
    struct Case {
        int rows, height;
    } cases[] = {{0, 20},  {1, 20},  {25, 20}, {26, 20}, {27, 19}, {28, 23},
                 {29, 23}, {30, 21}, {31, 21}, {32, 21}, {33, 20}, {100, 20}};
    for (const Case& c : cases) EXPECT_EQ(A5RowHeight(c.rows), c.height) << c.rows << " rows";
}

// The second argument is the height a layout asks for: 10 and 33 rows give that 18 back, while 27
// rows give 19 with or without it.
TEST(A5RowHeight, OtherCountsKeepTheLayoutsDesignHeight) {
    EXPECT_EQ(A5RowHeight(10, 18), 18);
    EXPECT_EQ(A5RowHeight(33, 18), 18);
    EXPECT_EQ(A5RowHeight(27, 18), 19);
}
