#pragma once
// What a list control shows: numbered lines 1..count(), the first of them possibly fixed
// heading lines (the list control is told how many). An in-memory list feeds it directly; the
// browse over a record file holds only the records in view and pages more in through shift().
#include <string>
#include <string_view>

namespace zeb {

class ListSource {
public:
    virtual ~ListSource() = default;

    // Lines available now, heading lines included.
    virtual int count() = 0;
    // Line n (1..count()) as code page 437 bytes; the list cuts or pads it to its width.
    virtual std::string line(int n) = 0;

    // A source that holds only part of a longer sequence moves its part by `delta` lines
    // (positive: toward the end) when the highlight would leave it, keeping its heading lines
    // in place, and returns how far it really moved (0 at either end). A very large delta
    // asks for the first or last part: at least kShiftToEnd. After a shift by s, the line that
    // was n is n - s. Sources that hold everything keep the default.
    static constexpr int kShiftToEnd = 1 << 20;
    virtual int shift(int delta);

    // The first line from `first` on whose text, leading blanks skipped, begins with `prefix`
    // (ASCII letters compared without case); 0 when none. The default reads the lines in turn.
    virtual int locate(std::string_view prefix, int first);
};

}  // namespace zeb
