#pragma once
// The lines of a text file, as the viewer's list box shows them and its printing prints them.
// The text is not kept: the lines are read again from the file through its line index, a
// group of them at a time (the group last read is kept, so scrolling and printing read each
// group once). Files hold UTF-8 text (reports written to files are UTF-8); the screen shows
// code page 437, so each line is converted when it comes into view.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/lists/list_source.h"
#include "runtime/textfile/line_index.h"
#include "runtime/textfile/text_file.h"

class TextLinesSource : public zeb::ListSource {
public:
    TextLinesSource(const zeb::TextFile& file, const zeb::LineIndex& index) : file_(file), index_(index) {}

    int count() override;
    std::string line(int n) override;

    // Line `index` (from 0) as the file holds it; nullopt past the last line indexed or when
    // the file cannot be read. Valid until the next call.
    std::optional<std::string_view> text(std::size_t index);
    // Forgets the lines read (the file or its index changed).
    void forget();

private:
    const zeb::TextFile& file_;
    const zeb::LineIndex& index_;
    std::size_t firstLine_ = 0;  // the group read: its first line and its lines
    std::vector<std::string_view> lines_;
    std::string bytes_;
};
