// What the command line prints of a stored name: nothing a terminal would act upon.
#include "runtime/text/printable.h"

#include <gtest/gtest.h>

namespace zeb {
namespace {

TEST(Printable, WritesOutWhatATerminalWouldActUpon) {
    struct Case {
        std::string_view text;
        const char* shown;
    };
    const Case cases[] = {
        {"orders", "orders"},
        {"a b\\c \"q\"", "a b\\c \"q\""},                                   // backslashes and quotes stay
        {"x\ny\rz\tw", "x\\ny\\rz\\tw"},
        {"\x1b]0;owned\x07title", "\\x1b]0;owned\\x07title"},             // a window-title sequence
        {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},                             // clear screen, cursor home
        {std::string_view("nul\0!", 5), "nul\\x00!"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b" "2J", "c1 \\u009b2J"},                              // CSI as a C1 control
        {"\xc2\x85next", "\\u0085next"},                                   // NEL
        {"Caf\xc3\xa9\xe2\x80\x93\xc3\x98st \xe6\x97\xa5 \xf0\x9f\x98\x80", "Caf\xc3\xa9\xe2\x80\x93\xc3\x98st \xe6\x97\xa5 \xf0\x9f\x98\x80"},
        {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},                                   // U+00A0 is no control
        {"lone \x9b" "2J", "lone \\x9b2J"},                                // an 8-bit CSI byte
        {"cut \xe2\x80", "cut \\xe2\\x80"},                                // a sequence cut short
        {"over \xc0\xaf", "over \\xc0\\xaf"},                              // an overlong slash
        {"sur \xed\xa0\x80", "sur \\xed\\xa0\\x80"},                       // a surrogate
        {"big \xf4\x90\x80\x80", "big \\xf4\\x90\\x80\\x80"},              // beyond U+10FFFF
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(printable(c.text), c.shown);
    }
}

}  // namespace
}  // namespace zeb
