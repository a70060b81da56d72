#pragma once

#include <limits>

namespace PelorinParser {

// Counts that can grow past any size anyone reads (matches of a grammar search, arrangements of
// let bindings, the total size of an answer) stop at a limit instead of wrapping.

/// a + b, or limit if the sum would pass it; for a and b between 0 and limit.
template <typename T>
constexpr T SaturatingAdd(T a, T b, T limit = std::numeric_limits<T>::max()) {
    return b > limit - a ? limit : a + b;
}

/// a * b, or limit if the product would pass it; for a and b between 0 and limit.
template <typename T>
constexpr T SaturatingMul(T a, T b, T limit = std::numeric_limits<T>::max()) {
    return b != 0 && a > limit / b ? limit : a * b;
}

} // namespace PelorinParser
