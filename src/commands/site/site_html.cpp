#include "commands/site/site_html.h"

#include <cstdint>
#include <cstdio>

namespace zeb::commands::site {
namespace {

bool isPlainNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalButForCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// FNV-1a: short, stable across runs and machines, which is all a page name needs.
std::string shortHash(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", hash);
    return digits;
}

}  // namespace

std::string htmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            case '\n': out += '\n'; break;
            default: out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
        }
    }
    return out;
}

std::string htmlParagraphs(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out += (out.empty() ? "" : "<br>\n") + htmlText(line);
        start = end + 1;
    }
    return "<p class=\"memo\">" + out + "</p>\n";
}

std::string structurePageName(std::string_view name, const std::vector<std::string>& allNames) {
    std::string plain;
    bool onlyPlain = !name.empty();
    for (const char c : name) {
        if (isPlainNameCharacter(c)) {
            plain += c;
        } else {
            onlyPlain = false;
            if (plain.empty() || plain.back() != '-') plain += '-';
        }
    }
    int sameButForCase = 0;
    for (const std::string& other : allNames) sameButForCase += equalButForCase(other, name) ? 1 : 0;
    if (onlyPlain && sameButForCase <= 1 && plain.size() <= 64) return plain + ".html";
    if (plain.size() > 48) plain.resize(48);
    return (plain.empty() ? std::string("s") : plain) + "-" + shortHash(name) + ".html";
}

std::string link(std::string_view href, std::string_view text) {
    return "<a href=\"" + htmlText(href) + "\">" + htmlText(text) + "</a>";
}

std::string htmlTable(const HtmlTable& table) {
    std::string out = "<table>\n";
    if (!table.caption.empty()) out += "<caption>" + htmlText(table.caption) + "</caption>\n";
    out += "<thead><tr>";
    for (const std::string& heading : table.headings) out += "<th scope=\"col\">" + htmlText(heading) + "</th>";
    out += "</tr></thead>\n<tbody>\n";
    for (const std::vector<std::string>& row : table.rows) {
        out += "<tr>";
        for (std::size_t i = 0; i < row.size(); ++i)
            out += (i == 0 ? "<th scope=\"row\">" : "<td>") + row[i] + (i == 0 ? "</th>" : "</td>");
        out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
    return out;
}

std::string page(const PageFrame& frame, const std::string& body) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'self'; "
        "style-src 'self'; img-src 'self' data:\">\n<title>" +
        htmlText(frame.title) + " \u2013 zebdict</title>\n<link rel=\"stylesheet\" href=\"" + frame.root +
        "style.css\">\n</head>\n<body>\n<header>\n<nav aria-label=\"Where you are\"><ol class=\"trail\">";
    for (const auto& [href, text] : frame.trail) out += "<li>" + link(href, text) + "</li>";
    out += "</ol></nav>\n"
           "<form class=\"search\" role=\"search\" action=\"#\">\n"
           "<label for=\"search\">Search structures and elements</label>\n"
           "<input id=\"search\" type=\"search\" autocomplete=\"off\" data-root=\"" +
           frame.root +
           "\">\n<p id=\"search-status\" aria-live=\"polite\"></p>\n<ul id=\"search-results\"></ul>\n</form>\n"
           "</header>\n<main>\n<h1>" +
           htmlText(frame.title) + "</h1>\n" + body + "</main>\n<script src=\"" + frame.root +
           "search-index.js\"></script>\n<script src=\"" + frame.root + "search.js\"></script>\n</body>\n</html>\n";
    return out;
}

}  // namespace zeb::commands::site
