/*
 * Builds pages as plain strings. appendHtml is the one place where characters become entities;
 * htmlText, htmlParagraphs, link and HtmlTable::text go through it, while HtmlTable::html, the
 * body given to page and a frame's root are written as they come, so their callers must hand over
 * finished markup. HtmlTable keeps a reference to the page text and writes straight into it, so
 * cells, endRow and end have to be called in the order they should appear.
 */
#include "commands/site/site_html.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

namespace zeb::commands::site {
namespace {

bool isPlainNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lower(c);
    return out;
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

void appendHtml(std::string& out, std::string_view text) {
    // Most texts need no entity at all: runs of plain characters are copied whole.
    static const auto kPlain = [] {
        std::array<bool, 256> plain{};
        // Bytes from 0x80 up stay plain, so UTF-8 sequences pass through unchanged. Indexes are
        // cast to unsigned char because char may be signed and would give a negative index.
        for (int c = 0; c < 256; ++c) plain[static_cast<std::size_t>(c)] = c >= 0x20 && c != 0x7f;
        for (const char c : {'&', '<', '>', '"', '\''}) plain[static_cast<unsigned char>(c)] = false;
        plain['\n'] = true;
        return plain;
    }();
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (kPlain[static_cast<unsigned char>(c)]) continue;
        // run marks the first character not copied yet: for "a<b", i is 1, so "a" is copied, the
        // entity follows and run becomes 2; the append after the loop adds "b".
        out.append(text, run, i - run);
        run = i + 1;
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += ' ';
        }
    }
    out.append(text, run, std::string_view::npos);
}

std::string htmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendHtml(out, text);
    return out;
}

std::string htmlParagraphs(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    // The <= gives one more pass after a final line break, and a single pass for an empty text,
    // which yields an empty paragraph.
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

std::vector<std::string> structurePageNames(const std::vector<std::string>& names) {
    std::unordered_map<std::string, int> byLowerCase;
    // Counts names without regard to case, because a file system that ignores case would take
    // "Order.html" and "ORDER.html" for one file. Both names count as 2 here, so both get a hash,
    // taken from the name as spelled.
    for (const std::string& name : names) ++byLowerCase[lowerCase(name)];
    std::vector<std::string> pages;
    pages.reserve(names.size());
    for (const std::string& name : names) {
        std::string plain;
        bool onlyPlain = !name.empty();
        for (const char c : name) {
            if (isPlainNameCharacter(c)) {
                plain += c;
            } else {
                onlyPlain = false;
                // A run of other bytes becomes a single dash: "Order (old)" gives "Order-old-".
                if (plain.empty() || plain.back() != '-') plain += '-';
            }
        }
        if (onlyPlain && byLowerCase[lowerCase(name)] == 1 && plain.size() <= 64) {
            pages.push_back(plain + ".html");
            continue;
        }
        // Cut to 48, a dash, 8 digits and ".html" make at most 62 characters. Only an empty name
        // leaves nothing here, and it starts with "s".
        if (plain.size() > 48) plain.resize(48);
        pages.push_back((plain.empty() ? std::string("s") : plain) + "-" + shortHash(name) + ".html");
    }
    return pages;
}

std::string link(std::string_view href, std::string_view text) {
    std::string out = "<a href=\"";
    appendHtml(out, href);
    out += "\">";
    appendHtml(out, text);
    out += "</a>";
    return out;
}

HtmlTable::HtmlTable(std::string& out, std::string_view caption, std::initializer_list<std::string_view> headings)
    : out_(out) {
    out_ += "<table>\n<caption>";
    appendHtml(out_, caption);
    out_ += "</caption>\n<thead><tr>";
    for (const std::string_view heading : headings) {
        out_ += "<th scope=\"col\">";
        appendHtml(out_, heading);
        out_ += "</th>";
    }
    out_ += "</tr></thead>\n<tbody>\n";
}

HtmlTable& HtmlTable::cell(bool open) {
    if (open) {
        out_ += cells_ == 0 ? "<tr><th scope=\"row\">" : "<td>";
    } else {
        out_ += cells_ == 0 ? "</th>" : "</td>";
        // Counted on closing, so the opening and closing tags of one cell see the same number and
        // the row's first cell is a header cell at both ends.
        ++cells_;
    }
    return *this;
}

HtmlTable& HtmlTable::text(std::string_view text) {
    cell(true);
    appendHtml(out_, text);
    return cell(false);
}

HtmlTable& HtmlTable::html(std::string_view html) {
    cell(true);
    out_ += html;
    return cell(false);
}

HtmlTable& HtmlTable::link(std::string_view href, std::string_view text) { return html(site::link(href, text)); }

void HtmlTable::endRow() {
    out_ += "</tr>\n";
    cells_ = 0;
}

void HtmlTable::end() { out_ += "</tbody>\n</table>\n"; }

std::string page(const PageFrame& frame, const std::string& body) {
    // The policy lets scripts and styles load only from the site itself, so an inline script in
    // body would not run.
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'self'; "
        "style-src 'self'; img-src 'self' data:\">\n<title>" +
        htmlText(frame.title) + " \u2013 zebdict</title>\n<link rel=\"stylesheet\" href=\"" + frame.root +
        "style.css\">\n</head>\n<body>\n<header>\n<nav aria-label=\"Where you are\"><ol class=\"trail\">";
    for (const auto& [href, text] : frame.trail) out += "<li>" + link(href, text) + "</li>";
    // The index script stands before search.js: plain scripts run in page order, so the index is
    // set by the time search.js runs.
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
