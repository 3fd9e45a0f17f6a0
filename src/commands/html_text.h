#pragma once
// Text in HTML and in the HTML-like labels of Graphviz: the five markup characters as entities,
// control characters but line breaks as blanks, so that no name can add markup of its own.
#include <string>
#include <string_view>

namespace zeb::commands {

void appendHtml(std::string& out, std::string_view text);
std::string htmlText(std::string_view text);

}  // namespace zeb::commands
