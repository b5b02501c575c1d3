#pragma once
// A document grid's rows are in the order of their line numbers: the first row
// whose number (column `numColumn`) is at least `num` is found by halves;
// rowCount() when there is none. Any model with rowCount() and value(row,
// column) serves (the editors' query model, the counter's lines model).
template <class Model>
int FirstRowAtOrAbove(const Model& m, int numColumn, int num) {
    int lo = 0, hi = m.rowCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (m.value(mid, numColumn).toInt() < num)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}
