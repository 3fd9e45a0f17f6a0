// `cmake --install` into a fresh prefix, then the installed program started from a directory
// of its own: the program under bin/, its start-up picture under share/zebdict/, and the logo
// drawn from there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using zeb::test::TempDir;
using zeb::test::TmuxSession;

TEST(Install, PutsTheProgramAndItsLogoWhereTheProgramLooksForThem) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    TempDir prefix;
    TempDir data;
    const fs::path build = fs::path(ZEB_BINARY).parent_path();
    const std::string install =
        "cmake --install '" + build.string() + "' --prefix '" + prefix.path().string() + "' > /dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    ASSERT_TRUE(fs::exists(prefix / "bin" / "zebdict"));
    ASSERT_TRUE(fs::exists(prefix / "share" / "zebdict" / "Logo.pcx"));
    EXPECT_FALSE(fs::exists(prefix / "bin" / "Logo.pcx")) << "the picture is found under share/, not beside the program";

    TmuxSession term("'" + (prefix / "bin" / "zebdict").string() + "'", data.path().string());
    // The logo is drawn with half-block characters; without the picture the screen stays empty.
    ASSERT_TRUE(term.waitFor("\u2580")) << term.screen();
    term.sendKeys("Space");
    ASSERT_TRUE(term.waitFor("Project Builder")) << term.screen();
    term.sendKeys("Escape");
    term.sendKeys("x");
    EXPECT_TRUE(term.waitForExit().has_value()) << term.screen();
}

}  // namespace
