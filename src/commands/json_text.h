#pragma once
// A text as a JSON string, appended to a document that is written as it goes.
#include <string>
#include <string_view>

namespace zeb::commands {

// Most texts are printable ASCII without a quote or a backslash and are copied as they are;
// every other text is escaped by nlohmann-json. A text that is not UTF-8 is written with U+FFFD
// rather than ending the document.
void appendJsonText(std::string& out, std::string_view text);

}  // namespace zeb::commands
