// Names that another tool stored with control characters and escape sequences reach the user's
// terminal only written out, whichever command prints them and on whichever stream.
#include <gtest/gtest.h>

#include "support/command_files.h"
#include "support/ddl_test_databases.h"

namespace zeb::test {
namespace {

// A window-title sequence, a clear-screen sequence and a line break that would forge a line.
constexpr const char* kTitle = "evil\x1b]0;owned\x07";
constexpr const char* kClear = "wipe\x1b[2J";
constexpr const char* kForged = "two\nadded fake";

bool holdsRawControls(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n') return true;
    return false;
}

class HostileNames : public CommandFiles {
protected:
    void SetUp() override {
        CommandFiles::SetUp();
        ZEB_SQLITE_ONLY("stores the names in the SQLite files as another tool would");
        seed({{1, "Shop"}});
        const std::string sql = std::string("CREATE TABLE \"") + kTitle + "\" (\"" + kClear + "\" INTEGER);" +
                                "CREATE TABLE \"" + kForged + "\" (id INTEGER);";
        ASSERT_EQ(runSqlite(dir / "hostile.db", sql), "");
        seedStructures({{1, "plain", "", "Table", 1, ""}});
        // The same names in the dictionary, as another tool could have stored them.
        RawDb raw{dir / "STRUCTURE.db"};
        ASSERT_EQ(raw.exec(std::string("UPDATE STRUCTURE SET STRUCTURE = '") + kTitle + "' WHERE STRUCTURE = 'plain'"),
                  SQLITE_OK);
        seedElements({element(1, "other", "x", "", " Numeric", "", 4, "", 1, "", "")});
        RawDb elements{dir / "ELEMENTS.db"};
        ASSERT_EQ(elements.exec(std::string("UPDATE ELEMENTS SET STRUCTURE = '") + kClear + "', ELEMENT = '" + kForged +
                                "'"),
                  SQLITE_OK);
    }
};

TEST_F(HostileNames, EveryCommandWritesThemOut) {
    struct Case {
        const char* arguments;
        const char* shown;  // the name as it must appear, written out
    };
    const Case cases[] = {
        {"import --project 1 --dry-run hostile.db", "evil\\x1b]0;owned\\x07"},
        {"diff --project 1 hostile.db", "two\\nadded fake"},
        {"ddl --project 1 --dialect sqlite", "evil\\x1b]0;owned\\x07"},
        {"lint", "wipe\\x1b[2J"},
        {"lint", "two\\nadded fake"},
        // Markdown and DBML escape the backslash in turn; Mermaid's names cannot hold one.
        {"export --project 1 --format markdown", "evil\\\\x1b\\]0;owned\\\\x07"},
        {"export --project 1 --format dbml", "evil\\\\x1b]0;owned\\\\x07"},
        {"export --project 1 --format mermaid", "\"evil_]0;owned_\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandRun r = runProgram(c.arguments);
        EXPECT_FALSE(holdsRawControls(r.out)) << r.out;
        EXPECT_FALSE(holdsRawControls(r.err)) << r.err;
        EXPECT_EQ(r.out.find("\nadded fake"), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find("\nadded fake"), std::string::npos) << r.err;
        EXPECT_NE((r.out + r.err).find(c.shown), std::string::npos) << r.out << r.err;
    }
}

}  // namespace
}  // namespace zeb::test
