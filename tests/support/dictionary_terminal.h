#pragma once
// The real program in a real terminal (tmux) on a test's dictionary files: started at the
// menu, left from it, and its files read back with the sqlite3 shell.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/test_storage.h"
#include "support/tmux_session.h"

namespace zeb::test {

template <class Files>
class DictionaryTerminalOf : public Files {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        if (commandOutput("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
        ZEB_SQLITE_ONLY("the program in the terminal runs on the SQLite files of its directory");
        Files::SetUp();
    }
    // The program on the test's directory, at the menu bar; the program's own files are closed
    // first so that only the terminal's station uses them.
    std::unique_ptr<TmuxSession> start(const std::string& termType = "xterm-256color") {
        bindDictionaryFiles(std::make_unique<SqliteDriver>(this->dir.path()));
        // Under TERM=linux curses loads the console mouse library (libgpm), whose own small
        // leak the sanitizer would report at the end of the program.
        const std::string env = termType == "linux" ? "LSAN_OPTIONS=detect_leaks=0 " : "";
        auto term = std::make_unique<TmuxSession>(env + "'" + ZEB_BINARY + "'; echo zebdict-ended-$?; sleep 60",
                                                  this->dir.path().string(), 80, 25, termType);
        EXPECT_TRUE(term->waitFor("\u2580")) << term->screen();
        term->sendKeys("Space");
        EXPECT_TRUE(term->waitFor("Project Builder")) << term->screen();
        term->sendKeys("Enter");
        EXPECT_TRUE(term->waitFor("Step 1...  Project Name")) << term->screen();
        return term;
    }
    void quit(TmuxSession& term) {
        ASSERT_TRUE(term.waitFor("Project Builder")) << term.screen();
        term.sendKeys("x");
        ASSERT_TRUE(term.waitFor("zebdict-ended-0")) << term.screen();
    }
    std::string sql(const std::string& file, const std::string& query) {
        return commandOutput("sqlite3 -separator '|' '" + (this->dir / file).string() + "' \"" + query + "\"");
    }
};

}  // namespace zeb::test
