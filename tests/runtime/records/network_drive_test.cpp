// The SQLite driver refuses a data directory on a network file system, unless the one user of
// such a directory allows it. The machine running the tests has no network drive, so the tests
// make the driver believe in one through its file-system probe.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "model/files.h"
#include "support/report_fixture.h"
#include "runtime/records/network_drive.h"
#include "runtime/system/system.h"
#include "shell/open_file_guard.h"
#include "support/station.h"
#include "support/child_process.h"
#include "support/directory_names.h"
#include "support/recording_screen.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;

constexpr FileSystemType kNfs = 0x6969;
constexpr FileSystemType kExt4 = 0xEF53;

SqliteSettings onFileSystem(FileSystemType type) {
    SqliteSettings settings;
    settings.fileSystem = [type](const fs::path&) { return type; };
    return settings;
}

TEST(NetworkDrive, NetworkFileSystemsAreToldFromLocalOnes) {
    struct Case { FileSystemType type; std::string_view name; };
    const Case cases[] = {
        {0x6969, "nfs"},      {0xFF534D42, "cifs"}, {0xFE534D42, "smb2"}, {0x517B, "smb"},
        {0x01021997, "9p"},   {0x65735546, "fuse"}, {0x00C36400, "ceph"}, {0x6B414653, "afs"},
        // Local ones: ext4, xfs, btrfs, tmpfs, overlay, and "cannot tell".
        {kExt4, ""},          {0x58465342, ""},     {0x9123683E, ""},     {0x01021994, ""},
        {0x794C7630, ""},     {0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(networkFileSystemName(c.type), c.name) << std::hex << c.type;
}

TEST(NetworkDrive, TheProbeReadsTheRealFileSystem) {
    TempDir dir;
    EXPECT_NE(fileSystemTypeOf(dir.path()), 0u);
    EXPECT_EQ(fileSystemTypeOf(dir / "missing"), 0u);  // cannot be told: the usual errors follow
}

// Every way into a file is refused before anything is made in the directory, and the refusal
// names the file system and the setting that moves a team to the server.
TEST(NetworkDrive, TheDriverRefusesEveryWayIntoAFileAndTouchesNothing) {
    TempDir dir;
    {
        SqliteDriver local(dir.path(), onFileSystem(kExt4));
        ProjectStation made(local, ProjectLayout);
        ASSERT_EQ(made->create(), Status::Ok);
    }
    const std::vector<std::string> before = namesIn(dir.path());

    SqliteDriver nfs(dir.path(), onFileSystem(kNfs));
    ProjectStation pro(nfs, ProjectLayout);
    LibraryStation lib(nfs, LibraryLayout);  // no file yet
    struct Case { const char* what; std::function<Status()> run; };
    const Case cases[] = {
        {"open shared", [&] { return pro->open(OpenMode::Shared); }},
        {"open exclusive", [&] { return pro->open(OpenMode::Exclusive); }},
        {"rebuild keys of a closed file", [&] { return pro->buildKeys(); }},
        {"open a missing file", [&] { return lib->open(OpenMode::Shared); }},
        {"create", [&] { return lib->create(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.run(), Status::NetworkDrive);
        EXPECT_EQ(errorText(), "Data directory is on a network drive (nfs; for a team set ZEBDICT_DATABASE to a "
                               "PostgreSQL server)");
    }
    EXPECT_EQ(errorFile(), "LIBRARY");
    EXPECT_EQ(namesIn(dir.path()), before);
}

// Only "1" allows it; the setting is read at each open, so a run that sets it later is heard.
TEST(NetworkDrive, OneUserMayAllowIt) {
    TempDir dir;
    SqliteDriver nfs(dir.path(), onFileSystem(kNfs));
    ProjectStation pro(nfs, ProjectLayout);
    for (const char* notAllowed : {"0", "yes", ""}) {
        ScopedEnv setting("ZEBDICT_ALLOW_NETWORK_DRIVE", notAllowed);
        EXPECT_EQ(pro->create(), Status::NetworkDrive) << notAllowed;
    }
    ScopedEnv allowed("ZEBDICT_ALLOW_NETWORK_DRIVE", "1");
    ASSERT_EQ(pro->create(), Status::Ok) << errorText();
    ASSERT_EQ(pro->open(OpenMode::Shared), Status::Ok) << errorText();
    EXPECT_EQ(addProject(pro, 1, "On the share"), Status::Ok);
    EXPECT_EQ(pro->records(), 1);
}

// At the top the open-file guard tells the user the status and its cause, and the run ends as
// for any file that cannot be opened.
TEST(NetworkDrive, TheUserIsToldWhichSettingToUse) {
    TempDir dir;
    const fs::path shown = dir / "screens.txt";
    const fs::path data = dir / "data";
    fs::create_directory(data);
    const int status = runInChild([&] {
        auto& screen = useRecordingScreen();
        screen.press(key::Enter);
        addExitHook([&screen, shown] { std::ofstream(shown) << screen.allScreens(); });
        bindDictionaryFiles(std::make_unique<SqliteDriver>(data, onFileSystem(kNfs)));
        OpenFileGuard(ProjectFile());
        endProgram(90);  // the guard must not return
    });
    EXPECT_EQ(status, kExitOpenFailed);
    std::stringstream screens;
    screens << std::ifstream(shown).rdbuf();
    EXPECT_NE(screens.str().find("Error: 94 - Data directory is on a network drive"), std::string::npos)
        << screens.str();
    EXPECT_NE(screens.str().find("ZEBDICT_DATABASE"), std::string::npos) << screens.str();
    EXPECT_TRUE(fs::is_empty(data));
}

}  // namespace
}  // namespace zeb::test
