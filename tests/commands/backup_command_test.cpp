// `zebdict backup DIR`: a copy of one moment of every file, taken while another station is in
// the middle of a transaction, that opens as a data directory as it is; and the command as a
// user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/station.h"
#include "runtime/records/sqlite_backup.h"
#include "support/directory_names.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;

// Names every file of the dictionary, including those the fixture never creates, so that a backup
// also has files to report as missing.
std::vector<std::string> fileNames() {
    std::vector<std::string> names;
    for (const RecordLayout* layout : dictionaryLayouts()) names.emplace_back(layout->fileName);
    return names;
}

// Gives each test a fresh directory with three projects and one structure of project 1 already
// stored. The other dictionary files are left uncreated on purpose.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Status::Ok, projects->create());
        ASSERT_EQ(Status::Ok, projects->open(OpenMode::Shared));
        for (int n = 1; n <= 3; ++n) ASSERT_EQ(Status::Ok, addProject(projects, n, "P" + std::to_string(n), "memo " + std::to_string(n)));
        ASSERT_EQ(Status::Ok, structures->create());
        ASSERT_EQ(Status::Ok, structures->open(OpenMode::Shared));
        structures.buf.PROJECT_NO = 1;
        setText(structures.buf.STRUCTURE, "Orders");
        setText(structures.buf.NARRATIVE, "What was ordered.");
        ASSERT_EQ(Status::Ok, structures->add());
    }
    // The order of these members matters: the driver is built from the directory and the stations
    // from the driver, and destruction runs the other way, so the directory goes last.
    TempDir dir;
    SqliteDriver driver{dir.path()};
    ProjectStation projects{driver, ProjectLayout};
    Station<StructureBuffer> structures{driver, StructureLayout};
};

// The backup runs between two signals: the child has added projects 100 to 399 and says so, then
// waits to commit until the copy is made. The copy must therefore hold the 3 projects of SetUp,
// while the source ends with 3 + 300 = 303.
TEST_F(BackupTest, CopiesWhatWasCommittedWhileAStationIsInATransactionAndOpensAsADataDirectory) {
    // The return value tells which step failed: 1 for opening or beginning the transaction, 2 for
    // an add, 3 for no word from the parent, 4 for the commit.
    Child writer([&](Child& c) {
        SqliteDriver d{dir.path()};
        ProjectStation s{d, ProjectLayout};
        if (s->open(OpenMode::Shared) != Status::Ok || s->beginTransaction(1) != Status::Ok) return 1;
        for (int n = 100; n < 400; ++n)
            if (addProject(s, n, "uncommitted", std::string(2000, 'u')) != Status::Ok) return 2;
        c.tellParent();
        if (!c.heardFromParent(30000)) return 3;
        return s->commit() == Status::Ok ? 0 : 4;
    });
    ASSERT_TRUE(writer.heardFromChild(30000));
    const fs::path target = dir / "copy";
    const BackupOutcome out = backupDatabases(dir.path(), fileNames(), target);
    // The child is released and waited for before the outcome is checked; a failed assertion on
    // the backup would otherwise leave the test while the child still waits.
    writer.tellChild();
    ASSERT_EQ(0, writer.wait());
    ASSERT_EQ(Status::Ok, out.status) << out.detail;
    EXPECT_EQ((std::vector<std::string>{"PROJECT.db", "STRUCTURE.db"}), out.copied);
    EXPECT_EQ((std::vector<std::string>{"ELEMENTS.db", "KEYS_INDX.db", "LIBRARY.db"}), out.missing);
    EXPECT_EQ((std::vector<std::string>{"PROJECT.db", "STRUCTURE.db"}), namesIn(target));  // no scratch left

    SqliteDriver copyDriver{target};
    ProjectStation copy{copyDriver, ProjectLayout};
    ASSERT_EQ(Status::Ok, copy->open(OpenMode::Shared));
    EXPECT_EQ(3, copy->records());
    copy.buf.PROJECT_NO = 2;
    ASSERT_EQ(Status::Ok, copy->getByKey(PRO_PROJECT_KEY));
    EXPECT_EQ("P2", trimmed(text(copy.buf.PROJECT_NAME)));
    EXPECT_EQ("memo 2", trimmed(text(copy.buf.PROJECT_TEXT)));
    // Reading alone would not show that the copy works as a data directory, so a record is also
    // held and a new one added.
    EXPECT_EQ(Status::Ok, copy->hold(0));
    EXPECT_EQ(Status::Ok, addProject(copy, 4, "added to the copy"));
    Station<StructureBuffer> copiedStructures{copyDriver, StructureLayout};
    ASSERT_EQ(Status::Ok, copiedStructures->open(OpenMode::Shared));
    copiedStructures.buf.PROJECT_NO = 1;
    setText(copiedStructures.buf.STRUCTURE, "Orders");
    ASSERT_EQ(Status::Ok, copiedStructures->getByKey(STR_STRUCTURE_KEY));
    EXPECT_EQ("What was ordered.", trimmed(text(copiedStructures.buf.NARRATIVE)));
    EXPECT_EQ(303, projects->records());  // the source went on meanwhile
}

// The status stays -1 when the command could not be started or did not exit normally, which
// matches no expected status.
struct BinaryRun {
    int status = -1;
    std::string out, err;
};

// Runs the program through the shell from inside the given directory, so a relative DIR lands
// there. The arguments are not quoted, so the shell splits them into words. popen passes on
// standard output only; standard error goes through a file that is removed once read, to leave no
// extra file among the data.
BinaryRun runBinary(const fs::path& where, const std::string& arguments) {
    const fs::path errFile = where / "stderr.txt";
    const std::string command = "cd '" + where.string() + "' && '" + ZEB_BINARY + "' " + arguments + " 2>'" + errFile.string() + "'";
    BinaryRun r;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;) r.out.append(chunk, n);
        const int status = ::pclose(p);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    r.err = commandOutput("cat '" + errFile.string() + "'");
    fs::remove(errFile);
    return r;
}

TEST_F(BackupTest, TheCommandCopiesOnceAndRefusesToOverwrite) {
    struct Case {
        const char* arguments;
        int status;
        const char* output;  // on standard output, or standard error when the status is not 0
    };
    // The order counts, since all cases share one directory: the second creates "saved", and the
    // third is refused because of it.
    const Case cases[] = {
        {"backup", 2, "DIR is required"},
        {"backup saved", 0, "copied PROJECT.db\ncopied STRUCTURE.db\n"},
        {"backup saved", 2, "saved/PROJECT.db already exists"},
        {"backup --help", 0, "Copies the five data files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const BinaryRun r = runBinary(dir.path(), c.arguments);
        EXPECT_EQ(c.status, r.status) << r.err;
        EXPECT_NE(std::string::npos, (c.status == 0 ? r.out : r.err).find(c.output)) << r.out << r.err;
    }
    SqliteDriver copyDriver{dir / "saved"};
    ProjectStation copy{copyDriver, ProjectLayout};
    ASSERT_EQ(Status::Ok, copy->open(OpenMode::Shared));
    EXPECT_EQ(3, copy->records());  // the refused second run left the first copy as it was
}

}  // namespace
}  // namespace zeb::test
