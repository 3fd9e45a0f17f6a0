#pragma once
// The marks on the viewer's status line while a file loads: one more mark (a bullet) for every
// 100 lines read, starting over after 50 marks.
#include <cstdint>
#include <optional>
#include <string>

class ReadingProgress {
public:
    static constexpr std::uint64_t kLinesPerMark = 100;

    // The status line after the line at `position` (its line number) was read, or nullopt
    // when it does not change there. Inline, since it runs for every line of a file.
    std::optional<std::string> advance(std::uint64_t position) {
        if (position % kLinesPerMark != 0) return std::nullopt;
        return nextMark();
    }

private:
    std::string nextMark();

    int marks_ = 0;
};
