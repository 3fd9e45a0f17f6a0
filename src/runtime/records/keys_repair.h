#pragma once
// What the program does when a read finds a file's keys damaged (status 46) after the file was
// opened: the open-file guard, which rebuilds damaged keys at an open, installs its rebuild here,
// so that a list that meets the damage later gets the same repair. Without one, the read's
// status is reported as it is.
#include "runtime/records/record_file.h"

namespace zeb {

using KeysRepair = void (*)(RecordFile& file);

void setKeysRepair(KeysRepair repair);
KeysRepair keysRepair();  // null when none is installed

}  // namespace zeb
