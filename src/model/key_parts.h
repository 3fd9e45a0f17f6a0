#pragma once
// How a key/index record names its columns. A KEYS_INDX record is one key of a structure (its
// name is unique within the structure), so a key on several columns lists them all in ELEMENT,
// in index order, separated by commas; a column may carry its own direction as a trailing ASC or
// DESC word:
//     ELEMENT "last_name, first_name DESC"   ASC_DESC "Ascending"
// A column without a word of its own takes ASC_DESC ("Descending" makes it descending, anything
// else ascending). A one-column key is just the element's name. TYPE_OF_INDEX tells the kind:
// a text beginning with "primary" is the primary key, one that holds "unique" a unique index,
// anything else (blank included) a plain index; import writes "Primary key", "Unique" and
// "Index".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/live_schema.h"

namespace zeb::commands {

std::vector<IndexColumn> keyColumnsOf(std::string_view element, std::string_view ascDesc);

IndexKind keyKindOf(std::string_view typeOfIndex);
const char* keyTypeText(IndexKind kind);  // "Primary key", "Unique", "Index"

struct KeyColumnsText {
    std::string element;  // for ELEMENT
    std::string ascDesc;  // for ASC_DESC: "Ascending" or "Descending"
};

// The texts that read back as `columns`; nullopt with the reason in `why` when a column name
// cannot be listed (it holds a comma, ends in an ASC or DESC word, or is blank).
std::optional<KeyColumnsText> keyColumnsText(const std::vector<IndexColumn>& columns, std::string& why);

}  // namespace zeb::commands
