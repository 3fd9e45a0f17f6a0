#pragma once
// Text from files and databases as the command line prints it to a terminal. A name another
// tool stored may hold control characters or escape sequences; printed as they are, they would
// move the cursor, recolour or retitle the user's terminal, or forge lines of output. Every
// line a command prints that holds such text passes here.
#include <string>
#include <string_view>

namespace zeb {

// `text` (UTF-8) with every character that a terminal acts upon written out: line feed,
// carriage return and tab as `\n`, `\r`, `\t`; the other C0 controls and DEL as `\x1b`; the C1
// controls (U+0080 to U+009F, which some terminals take as escape sequences) as `\u009b`; and
// each byte that is not part of valid UTF-8 as `\xff`. Everything else, backslashes included,
// stays as it is.
std::string printable(std::string_view text);

}  // namespace zeb
