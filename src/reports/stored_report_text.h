#pragma once
// The texts another tool stored in the dictionary files that the record buffers could not hold
// exactly, for the reports to print as stored: the field is found among the five files' buffers.
#include <optional>
#include <string_view>

#include "runtime/core/field.h"

std::optional<std::string_view> dictionaryStoredText(const zeb::FieldRef& field);
