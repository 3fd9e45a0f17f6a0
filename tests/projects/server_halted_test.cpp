// A station whose PostgreSQL server stops at once (pg_ctl stop -m immediate) under the open
// project list: the operation that meets it says that the connection to the database server
// was lost, with the server's own reason, and the list still draws as it should. The server is
// the test's own, so that stopping it disturbs no other test.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/files.h"
#include "projects/browse_projects.h"
#include "support/station.h"
#include "runtime/records/postgres_driver.h"
#include "support/private_server.h"
#include "support/recording_screen.h"

namespace zeb::test {
namespace {

// The text of a message box whose lines stand in columns col..col+width-1, rows joined with
// blanks so that a message wrapped over rows reads on.
std::string boxText(const RecordingBackend::Wait& wait, int col, int width) {
    std::string text;
    for (int row = 1; row <= 25; ++row) {
        std::string line = wait.bytesAt(row, col, width);
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        line = line.substr(start, line.find_last_not_of(' ') - start + 1);
        text += line + " ";
    }
    return text;
}

TEST(ServerHalted, TheProjectListTellsTheLostConnectionAndKeepsDrawing) {
    PrivateServer server{PrivateServer::Kind::Single};
    if (server.missing()) GTEST_SKIP() << "PostgreSQL server programs are not installed: " << server.why();
    ASSERT_TRUE(server.started()) << server.why();
    {
        PostgresDriver seeding{server.conninfo()};
        ProjectStation s{seeding, ProjectLayout};
        ASSERT_EQ(Status::Ok, s->create()) << errorText();
        ASSERT_EQ(Status::Ok, s->open(OpenMode::Shared)) << errorText();
        ASSERT_EQ(Status::Ok, addProject(s, 1, "Alpha"));
    }
    bindDictionaryFiles(std::make_unique<PostgresDriver>(server.conninfo()));
    InitRecordBuffers();
    RecordingBackend& ui = useRecordingScreen();

    // Every message the loss brings (the list's reads, and any form's, meet it in an order
    // that depends on timing) is acknowledged and kept; each stands whole over the list, which
    // stays drawn around it; then the list stands alone again.
    std::vector<std::string> messages;
    std::function<void()> acknowledge = [&] {
        const RecordingBackend::Wait& w = ui.lastWait();
        EXPECT_EQ("Project Development Software Screen", w.bytesAt(1, 23, 35));
        EXPECT_EQ(0xDA, w.cell(3, 3).ch) << "the list's frame is whole";
        EXPECT_EQ("  Add  ", w.bytesAt(23, 11, 7));
        const bool box = w.rowOf("Unable to READ keyed record") != 0 || w.rowOf("could not be read") != 0;
        if (!box || messages.size() >= 5) {
            EXPECT_FALSE(box) << "a message after every acknowledged one";
            // The list alone again, its frame and buttons drawn: the user leaves it.
            EXPECT_EQ(0xD9, w.cell(14, 54).ch);
            ui.press(key::Esc);
            return;
        }
        messages.push_back(boxText(w, 18, 45) + "|" + boxText(w, 4, 74));
        ui.press(key::Enter).then(acknowledge);
    };
    ui.then([&] {
          ASSERT_NE(0, ui.lastWait().rowOf("Alpha")) << "the list is up";
          server.halt();
      })
        .press(key::Down)  // the list reads on from the server
        .then(acknowledge);
    BrowseProjects();
    EXPECT_TRUE(ui.scriptEmpty());
    ASSERT_GE(messages.size(), 1u);
    // The first says what happened, in the README's words and with the server's reason.
    EXPECT_NE(std::string::npos, messages[0].find("the connection to the database server was lost")) << messages[0];
    EXPECT_NE(std::string::npos, messages[0].find("terminating connection due to immediate shutdown command"))
        << messages[0];
    for (std::size_t i = 1; i < messages.size(); ++i) {
        // Each later operation tries to connect again, in vain, and says so instead of calling
        // the file "not open".
        EXPECT_NE(std::string::npos, messages[i].find("connecting again failed")) << messages[i];
        EXPECT_EQ(std::string::npos, messages[i].find("File not open")) << messages[i];
    }
    EXPECT_FALSE(ui.showed("WARNING")) << "no server text is drawn";
    bindDictionaryFiles(std::make_unique<PostgresDriver>(server.conninfo()));  // closes the files
}

}  // namespace
}  // namespace zeb::test
