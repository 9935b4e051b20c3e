// A stable sort that every compiler of the build takes: the standard one's temporary buffer is
// deprecated under one of them, so the positions break the ties of a plain sort instead.
// Threads: any thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

namespace marrowick {

// Sorts `values` by `less`, keeping the order of the values that compare equal.
template <class T, class Less>
void sort_keeping_ties(std::vector<T>& values, Less less) {
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (less(values[a], values[b])) return true;
        if (less(values[b], values[a])) return false;
        return a < b;
    });
    std::vector<T> sorted;
    sorted.reserve(values.size());
    for (size_t i : order)
        sorted.push_back(std::move(values[i]));
    values = std::move(sorted);
}

}  // namespace marrowick
