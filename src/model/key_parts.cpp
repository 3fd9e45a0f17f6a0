/*
 * Translates between a key record's texts and lists of IndexColumn, so that keyColumnsOf reads
 * back the names and directions keyColumnsText wrote. Both rest on splitDirection: the reader uses
 * it to take a direction word off a piece, the writer to refuse a name that such reading would
 * split. On writing, the first column's direction becomes the record's default. Nothing is kept
 * between calls.
 */
#include "commands/ddl_key_columns.h"

#include "runtime/text/strings.h"

namespace zeb::commands {
namespace {

constexpr std::string_view kAscending = "Ascending";
constexpr std::string_view kDescending = "Descending";

// The direction word a column ends with, if any: the name before it and whether it is DESC.
std::optional<std::pair<std::string_view, bool>> splitDirection(std::string_view column) {
    // The blank is part of each word, so a column named "nodesc" is not split; the size test keeps
    // at least one character in front of it.
    for (const auto& [word, descending] : {std::pair<std::string_view, bool>{" desc", true}, {" asc", false}}) {
        if (column.size() > word.size() && lower(column.substr(column.size() - word.size())) == word)
            return std::pair{trim(column.substr(0, column.size() - word.size())), descending};
    }
    return std::nullopt;
}

}  // namespace

std::vector<IndexColumn> keyColumnsOf(std::string_view element, std::string_view ascDesc) {
    const bool descendingByDefault = beginsWithIgnoringCase(trim(ascDesc), "desc");
    std::vector<IndexColumn> out;
    for (;;) {
        const std::size_t comma = element.find(',');
        const std::string_view piece = trim(element.substr(0, comma));
        if (!piece.empty()) {
            if (const auto split = splitDirection(piece))
                out.push_back({std::string(split->first), split->second});
            else
                out.push_back({std::string(piece), descendingByDefault});
        }
        if (comma == std::string_view::npos) return out;
        element.remove_prefix(comma + 1);
    }
}

IndexKind keyKindOf(std::string_view typeOfIndex) {
    const std::string t = lower(trim(typeOfIndex));
    // Tested before "unique", so a text such as "primary, unique" counts as the primary key.
    if (t.starts_with("primary")) return IndexKind::Primary;
    if (t.find("unique") != std::string::npos) return IndexKind::Unique;
    return IndexKind::Plain;
}

const char* keyTypeText(IndexKind kind) {
    switch (kind) {
        case IndexKind::Primary: return "Primary key";
        case IndexKind::Unique: return "Unique";
        case IndexKind::Plain: return "Index";
    }
    return "Index";
}

std::optional<KeyColumnsText> keyColumnsText(const std::vector<IndexColumn>& columns, std::string& why) {
    if (columns.empty()) {
        why = "it has no columns";
        return std::nullopt;
    }
    KeyColumnsText out;
    const bool firstDescending = columns.front().descending;
    out.ascDesc = std::string(firstDescending ? kDescending : kAscending);
    for (const IndexColumn& c : columns) {
        if (trim(c.name).empty() || trim(c.name).size() != c.name.size() || c.name.find(',') != std::string::npos ||
            splitDirection(c.name)) {
            why = "its column \"" + c.name + "\" cannot be listed in a key's element (a comma, an ASC or DESC word, or surrounding blanks)";
            return std::nullopt;
        }
        if (!out.element.empty()) out.element += ", ";
        out.element += c.name;
        // Only a departure from the first column's direction is written: a descending, b ascending
        // gives "Descending" and "a, b ASC".
        if (c.descending != firstDescending) out.element += c.descending ? " DESC" : " ASC";
    }
    return out;
}

}  // namespace zeb::commands
