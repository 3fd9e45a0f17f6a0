#pragma once
// A count with its noun as a person writes it: "1 key", "2 keys", "0 records".
#include <cstddef>
#include <string>
#include <string_view>

namespace zeb::commands {

// `singular` and `plural` are the noun's two forms ("key", "keys"); one takes the first.
inline std::string counted(std::size_t count, std::string_view singular, std::string_view plural) {
    return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

}  // namespace zeb::commands
