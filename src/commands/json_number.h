#pragma once
// A number for a JSON document: a whole number as an integer ("30", not "30.0"), any other as
// the shortest form that reads back the same. Both read back as the same double.
#include <cmath>
#include <nlohmann/json.hpp>

namespace zeb::commands {

inline nlohmann::ordered_json jsonNumber(double value) {
    constexpr double kWholeLimit = 9007199254740992.0;  // 2^53: every whole double below is exact
    if (std::trunc(value) == value && std::fabs(value) < kWholeLimit) return static_cast<long long>(value);
    return value;
}

}  // namespace zeb::commands
