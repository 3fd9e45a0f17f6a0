#pragma once
// The lines of a text file, as the viewer's list box shows them. Files hold UTF-8 text (reports
// written to files are UTF-8); the screen shows code page 437, so each line is converted when
// it comes into view, never while the file loads.
#include <string>

#include "runtime/lists/line_list.h"
#include "runtime/screen/list_source.h"

class TextLinesSource : public zeb::ListSource {
public:
    explicit TextLinesSource(const zeb::LineList& lines) : lines_(lines) {}

    int count() override;
    std::string line(int n) override;

private:
    const zeb::LineList& lines_;
};
