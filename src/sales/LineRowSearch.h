#pragma once
#include <algorithm>
#include <optional>
#include <utility>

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

// The line numbers changed since the grid was last read: `first` to `last`
// (-1: to the end) joined to those already noted, so one re-reading covers
// them all.
inline void NoteChangedLineRange(std::optional<std::pair<int, int>>& changed, int first, int last) {
    if (!changed) {
        changed = std::make_pair(first, last);
        return;
    }
    auto& [lo, hi] = *changed;
    lo = std::min(lo, first);
    hi = hi < 0 || last < 0 ? -1 : std::max(hi, last);
}
