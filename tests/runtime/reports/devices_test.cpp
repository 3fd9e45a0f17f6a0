/*
 * Prints a small two-page report to ports, files, pipes and commands, and checks the bytes that
 * arrive or the status and wording of the failure. Most tests go through printTwoLinesTo, which
 * opens a report on a device name, puts each text into the shared buffer printedLine, prints it
 * and closes. A port is steered to its target by an environment variable that ScopedEnv sets for
 * one scope, so it has to be in place before the port is used. Ports mapped to a path get a
 * printer's bytes, while plain files and print commands get the system's text.
 */
#include "runtime/reports/devices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/report_fixture.h"
#include "runtime/reports/report.h"
#include "runtime/system/system.h"
#include "runtime/system/unique_fd.h"
#include "support/temp_dir.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::ScopedEnv;

// The layout's field refers to this buffer instead of holding a text, so a caller fills it before
// each print. It has static storage and so outlives every layout and report.
char printedLine[8];

// One line a page.
ReportLayout lineLayout() {
    ReportLayout layout;
    // A page holds one line and the detail section takes one, so the second print starts a new
    // page. That is where the form feed in the expected texts comes from.
    layout.pageLength = 1;
    layout.sections.push_back({SectionRole::Detail, 1, {fieldItem(1, 1, stringField(printedLine))}});
    return layout;
}

// Two pages: "first" and "école" (with a code page 437 letter).
Status printTwoLinesTo(std::string_view device) {
    Report report(lineLayout());
    if (report.open(device) != Status::Ok) return lastStatus();
    // The literal is split because a hex escape takes in all hex digits that follow: written in
    // one piece, the c of "cole" would become part of the escape.
    for (const char* text : {"first", "\x82" "cole"}) {
        assignString(reinterpret_cast<std::byte*>(printedLine), sizeof printedLine, text);
        if (report.print(1) != Status::Ok) return lastStatus();
    }
    // The result of close is passed on because some failures show only here, such as a full disk
    // or a print command's exit status.
    return report.close();
}

// The same two pages in both forms. The é is the single byte 82 in code page 437 and the two bytes
// C3 A9 in UTF-8, and lines end in CR LF for a printer but in LF alone for a file. The form feed
// stands between the pages, with none after the last.
constexpr const char* kDeviceText = "first\r\n\f\x82" "cole\r\n";  // a printer's bytes
constexpr const char* kFileText = "first\n\f\xc3\xa9" "cole\n";     // the system's text

class DevicesTest : public ::testing::Test {
protected:
    test::TempDir dir_;
};

TEST(PortName, OnlyTheEightPortsInAnyCase) {
    struct Case {
        const char* typed;
        const char* port;  // nullptr: a file name
    };
    // Blanks around a name and its case do not matter, and the result is the name in capitals. A
    // number outside 1 to 4, or anything after the digit, makes it a file name.
    const std::vector<Case> cases{
        {"LPT1", "LPT1"}, {"lpt2", "LPT2"}, {"Lpt4", "LPT4"}, {"COM1", "COM1"}, {"com3", "COM3"},
        {"  LPT3  ", "LPT3"}, {"LPTX", nullptr}, {"LPT", nullptr}, {"LPT5", nullptr}, {"COM0", nullptr},
        {"LPT1.TXT", nullptr}, {"LPT12", nullptr}, {"report.txt", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto port = portName(c.typed);
        if (c.port) EXPECT_EQ(port, std::optional<std::string>{c.port}) << c.typed;
        else EXPECT_EQ(port, std::nullopt) << c.typed;
    }
}

TEST(PortSettingTest, DefaultsToThePortsUsualDevices) {
    // Settings from the environment of the test run would hide the defaults. Ports count from 1
    // and the system's devices from 0, so LPT4 becomes /dev/lp3.
    for (const char* name : {"ZEB_LPT1", "ZEB_LPT4", "ZEB_COM1", "ZEB_COM3"}) ::unsetenv(name);
    EXPECT_EQ(portSetting("LPT1").target, "/dev/lp0");
    EXPECT_EQ(portSetting("LPT4").target, "/dev/lp3");
    EXPECT_EQ(portSetting("COM1").target, "/dev/ttyS0");
    EXPECT_EQ(portSetting("COM3").target, "/dev/ttyS2");
    // A leading bar marks a command; the target is the rest of the setting without the bar.
    const ScopedEnv command("ZEB_LPT1", "|lp -d office");
    EXPECT_EQ(portSetting("LPT1").kind, PortSetting::Kind::Command);
    EXPECT_EQ(portSetting("LPT1").target, "lp -d office");
}

TEST_F(DevicesTest, PortMappedToARegularFileCollectsReports) {
    const fs::path tray = dir_ / "tray";
    { std::ofstream{tray} << "earlier\r\n\f"; }
    const ScopedEnv port("ZEB_LPT2", tray.string());
    EXPECT_TRUE(portReady("lpt2"));
    EXPECT_TRUE(printerReady("LPT2"));
    ASSERT_EQ(printTwoLinesTo("lpt2"), Status::Ok) << errorText();
    // The earlier content is still there: a port mapped to a regular file adds to it, where a
    // report printed to a file name replaces what the file held.
    EXPECT_EQ(readBytes(tray), std::string{"earlier\r\n\f"} + kDeviceText);
}

TEST_F(DevicesTest, PortMappedToAFifoReachesItsReader) {
    const fs::path fifo = dir_ / "printer";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ScopedEnv port("ZEB_COM1", fifo.string());
    // A blocking open of a FIFO for writing would wait until a reader comes, so both the probe and
    // the report have to fail here instead of waiting.
    EXPECT_FALSE(portReady("COM1"));                       // nobody reads: not ready
    EXPECT_NE(printTwoLinesTo("COM1"), Status::Ok);          // and no hang

    // One reader stays open from here to the end, so the readiness probe and the report both
    // find it whenever they open the port. A spare write end keeps the reader from seeing the
    // end of the data when the probe or the report closes theirs; closing it after the report
    // lets the drain finish.
    const UniqueFd in{::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    ASSERT_TRUE(in) << std::strerror(errno);
    // This open returns at once because the reader above already exists. The reader was opened
    // without blocking for the same reason, as no writer was there yet.
    UniqueFd spare{::open(fifo.c_str(), O_WRONLY | O_CLOEXEC)};
    ASSERT_TRUE(spare) << std::strerror(errno);
    // Back to blocking reads: otherwise a read from the empty FIFO would fail at once, and the
    // drain would stop before the report arrives.
    ASSERT_EQ(::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK), 0);
    std::string received;
    std::thread drain([&] {
        char buffer[256];
        ssize_t n;
        while ((n = ::read(in.get(), buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<std::size_t>(n));
    });

    EXPECT_TRUE(portReady("COM1"));
    // EXPECT and not ASSERT while the thread runs: an early return would destroy a thread that is
    // not joined, which ends the whole program.
    EXPECT_EQ(printTwoLinesTo("COM1"), Status::Ok) << errorText();
    spare.reset();  // the report has closed its end too: the reader sees the end of the data
    // `received` belongs to the thread until this join; only then may it be compared.
    drain.join();
    EXPECT_EQ(received, kDeviceText);
}

TEST_F(DevicesTest, PortWhoseDeviceCannotBeOpenedIsNotReady) {
    const ScopedEnv port("ZEB_LPT3", (dir_ / "no-such-device").string());
    EXPECT_FALSE(portReady("LPT3"));
    EXPECT_FALSE(printerReady("lpt3"));
    // The status tells that the device is missing, and the error names the port as its file. A
    // device path is not created the way a report file would be.
    EXPECT_EQ(printTwoLinesTo("LPT3"), Status::FileNotFound);
    EXPECT_NE(errorText().find("no such device"), std::string::npos) << errorText();
    EXPECT_NE(errorFile().find("LPT3"), std::string::npos) << errorFile();
    EXPECT_FALSE(fs::exists(dir_ / "no-such-device"));  // nothing created
}

TEST_F(DevicesTest, NamesThatAreNoPortsAreFilesEvenWithASetting) {
    // The names below are relative, so the files they create land in the test's directory.
    test::ScopedCurrentDir here(dir_.path());
    const ScopedEnv lptx("ZEB_LPTX", "|touch ran");
    // LPTX is no port, so its setting is ignored. A bar starts a command only in a port's setting;
    // in a device name it is an ordinary character of the file name.
    for (const char* name : {"LPTX", "LPT", "|touch ran"}) {
        ASSERT_EQ(printTwoLinesTo(name), Status::Ok) << name << ": " << errorText();
        EXPECT_EQ(readBytes(dir_ / name), kFileText) << name;
    }
    EXPECT_FALSE(fs::exists(dir_ / "ran"));  // nothing was run
    EXPECT_FALSE(printerReady("LPTX"));
}

TEST_F(DevicesTest, PrintCommandGetsTheReportOnItsInput) {
    const fs::path out = dir_ / "printed";
    const ScopedEnv port("ZEB_LPT1", "|cat > '" + out.string() + "'");
    EXPECT_TRUE(portReady("LPT1"));
    ASSERT_EQ(printTwoLinesTo("LPT1"), Status::Ok) << errorText();
    // The output is compared right after the report closes, so close has to wait until the command
    // has finished writing.
    EXPECT_EQ(readBytes(out), kFileText);
}

TEST_F(DevicesTest, PrintCommandReadyWhenItsProgramIsFound) {
    struct Case {
        std::string setting;
        bool ready;
    };
    // Readiness depends on the command's first word, after any blanks behind the bar: it is looked
    // up as a program, or taken as a path if it has a slash. A bar alone names no program.
    const std::vector<Case> cases{{"|cat", true},
                                  {"|  cat -u > x", true},
                                  {"|/bin/sh -c true", true},
                                  {"|zeb-no-such-print-program -d office", false},
                                  {"|/nonexistent/lp", false},
                                  {"|", false}};
    for (const auto& c : cases) {
        const ScopedEnv port("ZEB_LPT4", c.setting);
        EXPECT_EQ(portReady("LPT4"), c.ready) << c.setting;
    }
}

TEST_F(DevicesTest, FailingPrintCommandIsToldInWords) {
    struct Case {
        std::string setting;
        std::string said;
    };
    // The second command reads all its input and fails only afterwards, so its exit status and
    // what it wrote to standard error have to reach the error text. In the other two the shell
    // itself reports the trouble.
    const std::vector<Case> cases{
        {"|cat > /nonexistent-dir/x", "/nonexistent-dir/x"},
        {"|cat >/dev/null; echo paper jam >&2; exit 3", "exit status 3: paper jam"},
        {"|zeb-no-such-print-program", "zeb-no-such-print-program"},
    };
    for (const auto& c : cases) {
        const ScopedEnv port("ZEB_COM2", c.setting);
        EXPECT_EQ(printTwoLinesTo("COM2"), Status::IoError) << c.setting;
        EXPECT_NE(errorText().find(c.said), std::string::npos) << c.setting << ": " << errorText();
    }
}

TEST_F(DevicesTest, CommandThatStopsReadingFailsWithoutKillingTheProgram) {
    // The shell exits without reading. Writing to a pipe with no reader raises SIGPIPE, which by
    // default ends the process, so reaching the checks below is part of the test.
    const ScopedEnv port("ZEB_COM4", "|exit 0");
    Report report(lineLayout());
    ASSERT_EQ(report.open("COM4"), Status::Ok);
    Status status = Status::Ok;
    // Early prints may succeed while the shell is still running or the output is buffered, so the
    // loop goes on until one fails. If none does, close has to report the failure.
    for (int i = 0; i < 100000 && status == Status::Ok; ++i) status = report.print(1);
    if (status == Status::Ok) status = report.close();
    EXPECT_EQ(status, Status::IoError);
    EXPECT_NE(errorText().find("stopped reading"), std::string::npos) << errorText();
}

TEST_F(DevicesTest, LongFileNamesAreNeverCut) {
    const fs::path deep = dir_ / "a-directory-with-a-long-name" / "and-a-report-file-name-as-long.txt";
    fs::create_directories(deep.parent_path());
    // Makes sure that the path really is longer than 64 characters, whatever the length of the
    // temporary directory's name.
    ASSERT_GT(deep.string().size(), 64u);
    ASSERT_EQ(printTwoLinesTo(deep.string()), Status::Ok) << errorText();
    EXPECT_EQ(readBytes(deep), kFileText);
}

TEST_F(DevicesTest, FileThatCannotBeWrittenIsRefusedWithAClearText) {
    EXPECT_EQ(printTwoLinesTo((dir_ / "missing" / "report.txt").string()), Status::PathNotFound);
    EXPECT_NE(errorText().find("the directory does not exist"), std::string::npos) << errorText();
    EXPECT_EQ(printTwoLinesTo(dir_.path().string()), Status::InvalidRequest);
    EXPECT_NE(errorText().find("directory"), std::string::npos) << errorText();
    // Root may write regardless of permission bits, so the refusal can be tested only as another
    // user.
    if (::geteuid() != 0) {
        fs::create_directory(dir_ / "locked");
        ::chmod((dir_ / "locked").c_str(), 0555);
        EXPECT_EQ(printTwoLinesTo((dir_ / "locked" / "report.txt").string()), Status::AccessDenied);
        EXPECT_NE(errorText().find("no permission"), std::string::npos) << errorText();
        ::chmod((dir_ / "locked").c_str(), 0755);
    }
}

TEST_F(DevicesTest, FullDiskShowsAtTheLatestOnClose) {
    // On Linux each write to /dev/full fails as if the disk were full. The report may buffer its
    // lines, so the error can come from a print or from close; printTwoLinesTo returns either.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const ScopedEnv port("ZEB_LPT1", "/dev/full");
    EXPECT_EQ(printTwoLinesTo("LPT1"), Status::IoError);
    EXPECT_NE(errorText().find("disk is full"), std::string::npos) << errorText();
}

// The data directory is shared: a name someone else prepared is never followed or emptied.
TEST_F(DevicesTest, FileNameThatIsALinkOrNoRegularFileIsRefusedAndLeftAlone) {
    const fs::path victim = dir_ / "victim.db";
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, dir_ / "report.txt");
    // The target does not exist, so following this link would create it; the check after the loop
    // shows that it was not made.
    fs::create_symlink(dir_ / "made-elsewhere.txt", dir_ / "dangling.txt");
    fs::create_symlink(dir_ / "sub", dir_ / "linked-dir");
    // Nobody reads this FIFO, so the name has to be refused without an open that waits for a
    // reader.
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0644), 0);
    struct Case { fs::path name; const char* said; };
    // Devices and FIFOs are accepted as the target of a port's setting but refused when given as a
    // file name, as /dev/null shows.
    const Case cases[] = {
        {dir_ / "report.txt", "that is a symbolic link"},
        {dir_ / "dangling.txt", "that is a symbolic link"},
        {dir_ / "pipe", "that is not a regular file"},
        {"/dev/null", "that is not a regular file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printTwoLinesTo(c.name.string()), Status::InvalidRequest) << c.name;
        EXPECT_EQ(errorFile(), c.name.string());
        EXPECT_NE(errorText().find(c.said), std::string::npos) << c.name << ": " << errorText();
    }
    EXPECT_EQ(readBytes(victim), "precious");
    EXPECT_FALSE(fs::exists(dir_ / "made-elsewhere.txt"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "report.txt"));

    // A regular file is still emptied and written, a link on the way to it still followed.
    fs::create_directory(dir_ / "sub");
    // The old text is longer than the report, so leftovers would show at the end if the file were
    // not emptied first.
    std::ofstream(dir_ / "sub" / "old.txt") << "a much longer text than the report";
    // Only the last part of the path must not be a link: linked-dir leads to sub, and the report
    // lands in sub/old.txt.
    ASSERT_EQ(printTwoLinesTo((dir_ / "linked-dir" / "old.txt").string()), Status::Ok) << errorText();
    EXPECT_EQ(readBytes(dir_ / "sub" / "old.txt"), kFileText);
}

}  // namespace
}  // namespace zeb
