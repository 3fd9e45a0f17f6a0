#pragma once
// The texts another tool stored in the dictionary files that the record buffers could not hold
// exactly, for the reports to print as stored: the field is found among the five files' buffers
// once, and its file asked for the text of the record in them each time it prints.
#include "runtime/core/field.h"
#include "runtime/reports/report.h"

zeb::Report::StoredTextLookup dictionaryStoredText(const zeb::FieldRef& field);
