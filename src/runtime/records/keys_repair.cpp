/*
 * Keeps one process-wide repair function; installing another replaces it, and null removes it.
 */
#include "runtime/records/keys_repair.h"

namespace zeb {
namespace {
KeysRepair installed = nullptr;
}  // namespace

void setKeysRepair(KeysRepair repair) { installed = repair; }
KeysRepair keysRepair() { return installed; }

}  // namespace zeb
