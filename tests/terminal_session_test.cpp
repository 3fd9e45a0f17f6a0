/*
 * Runs the built program in a real terminal from logo to menu to project form and out again,
 * taking text on the screen as the sign that a step was reached.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

using zeb::test::TempDir;
using zeb::test::TmuxSession;

TEST(TerminalSession, StartsShowsTheMenuAndExitsCleanly) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    // Declared before the session, so the directory is removed only after tmux has been stopped.
    TempDir data;
    // The echo puts the exit status on the screen, and the sleep keeps the shell alive for the
    // queries at the end.
    TmuxSession term(std::string("'") + ZEB_BINARY + "'; echo zebdict-ended-$?; sleep 60", data.path().string());

    // The logo: the picture is drawn with half-block characters.
    ASSERT_TRUE(term.waitFor("\u2580")) << term.screen();
    term.sendKeys("Space");  // a key ends the logo early

    ASSERT_TRUE(term.waitFor("Project Builder   Reports   Library Maintenance   Exit to dos")) << term.screen();
    EXPECT_EQ(term.screen().find("Project Builder"), 2u) << "the menu bar is on row 1";

    term.sendKeys("Enter");
    ASSERT_TRUE(term.waitFor("Step 1...  Project Name")) << term.screen();
    EXPECT_TRUE(term.waitFor("Step 4...  Key / Indexes"));
    term.sendKeys("Escape");
    term.sendKeys("x");

    ASSERT_TRUE(term.waitFor("zebdict-ended-0")) << term.screen();
    EXPECT_EQ(term.query("#{alternate_on}"), "0") << "the terminal is back in its normal screen";
    EXPECT_EQ(term.query("#{cursor_flag}"), "1") << "the cursor is visible again";
}

}  // namespace
