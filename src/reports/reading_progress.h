#pragma once
// The marks on the viewer's status line while a file loads: one more mark (a bullet) for every
// 100 lines read, starting over after 50 marks.
#include <cstdint>
#include <optional>
#include <string>

class ReadingProgress {
public:
    static constexpr std::uint64_t kLinesPerMark = 100;

    // The status line once the lines up to `position` (a line number) are read, or nullopt
    // when it does not change: one mark more for each hundred lines passed since the last call.
    std::optional<std::string> advance(std::uint64_t position) {
        std::optional<std::string> line;
        while (marked_ + kLinesPerMark <= position) {
            marked_ += kLinesPerMark;
            line = nextMark();
        }
        return line;
    }

private:
    std::string nextMark();

    int marks_ = 0;
    std::uint64_t marked_ = 0;  // the line number of the last mark
};
