#pragma once
// A number read from a row taken as a whole number of a given width: only a finite value with
// no fractional part that the width holds. Anything else is refused, never wrapped, rounded or
// cut into another number (a visit 70000 must not become visit 4464).

#include <cmath>
#include <limits>
#include <optional>

namespace platform {

template <class Int>
std::optional<Int> whole_number(double value)
{
    static_assert(std::numeric_limits<Int>::is_integer);
    if (!std::isfinite(value) || std::trunc(value) != value)
        return std::nullopt;
    // Both bounds exact as doubles: the lowest is 0 or minus a power of two, and the highest is
    // compared as "below the next power of two" (int64's highest itself rounds up to 2^63).
    constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double beyond = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    if (value < lowest || value >= beyond)
        return std::nullopt;
    return static_cast<Int>(value);
}

// An absent number stays absent (nullopt), as a refused one is.
template <class Int>
std::optional<Int> whole_number(std::optional<double> value)
{
    return value ? whole_number<Int>(*value) : std::nullopt;
}

}  // namespace platform
