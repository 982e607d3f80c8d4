// Whether a JSON number fits the type it is read into. nlohmann's get<T>()
// converts without a check: 4294967297 read as an int becomes 1, and 1e300
// read as a float becomes infinity.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <utility>

namespace ink {

/// True when `j` is a number that V holds: a whole number within V's range
/// for integer types, a finite number within V's range for floating types.
template <class V>
bool NumberFits(const nlohmann::json& j) {
    if constexpr (std::is_integral_v<V>) {
        if (j.is_number_unsigned())
            return std::in_range<V>(j.get<std::uint64_t>());
        return j.is_number_integer() && std::in_range<V>(j.get<std::int64_t>());
    } else {
        return j.is_number() && std::isfinite(j.get<double>()) &&
               std::abs(j.get<double>()) <= static_cast<double>(std::numeric_limits<V>::max());
    }
}

}  // namespace ink
