#pragma once
// Opens a data file for shared use before a procedure first touches it: creates it when it is
// missing, rebuilds its keys when they are damaged, and ends the program with a message when
// the file cannot be used at all. Files stay open to the end of the run, so later calls return
// at once. Keys found damaged later, by a list, get the same rebuild (runtime/records/keys_repair.h).
#include "runtime/records/record_file.h"

// Exit statuses of a run ended by an unusable file.
inline constexpr int kExitOpenFailed = 1;
inline constexpr int kExitKeysUnrepairable = 46;
inline constexpr int kExitLayoutInvalid = 47;

void OpenFileGuard(zeb::RecordFile& file);
