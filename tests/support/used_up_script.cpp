// Every test program checks, after each test, that the scripted screen has been used up. Keys
// or screen checks left in the script mean the program stopped asking for input earlier than
// the test expects, so the test no longer drives what it claims to; the entries are dropped so
// that none of them runs in a later test.
//
// The test programs link the support objects whole (tests/CMakeLists.txt), so this file's
// registration runs in every one of them although nothing refers to it.
#include <gtest/gtest.h>

#include "runtime/screen/headless_backend.h"
#include "runtime/screen/screen.h"

namespace zeb::test {
namespace {

class UsedUpScriptCheck : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override {
        auto* scripted = dynamic_cast<HeadlessBackend*>(&screen().backend());
        if (!scripted) return;
        const std::size_t left = scripted->discardScript();
        // A test that failed or was skipped on the way has told why already.
        if (left == 0 || test.result()->Failed() || test.result()->Skipped()) return;
        ADD_FAILURE() << "the headless screen script was not used up: " << left
                      << (left == 1 ? " entry was" : " entries were") << " left when the test ended";
    }
};

// End events reach the listeners in reverse order, so this check runs before the result
// printer reports the test.
const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new UsedUpScriptCheck);
    return true;
}();

}  // namespace
}  // namespace zeb::test
