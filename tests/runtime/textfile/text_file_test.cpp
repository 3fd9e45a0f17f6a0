/*
 * Checks the line-by-line reading of text files against real files in a temporary directory. A
 * test writes exact bytes, opens the file and steps with next(), after which the line, its true
 * length, its number and its byte offsets can be asked for. Files of more than three mebibytes
 * make lines fall across the edges of the read buffer. The offsets are then used to read the same
 * lines again out of order. Failures are told by the returned status.
 */
#include "runtime/textfile/text_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;

// What one next() gave, copied so that it outlives the following call. For a line over the limit,
// text is shorter than length, because length tells the size in the file.
struct ReadLine {
    std::string text;
    std::size_t length;
    std::uint64_t position;
    friend bool operator==(const ReadLine&, const ReadLine&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadLine. Without it a failed comparison would not print the fields in readable form.
void PrintTo(const ReadLine& line, std::ostream* os) {
    *os << "{\"" << line.text << "\", " << line.length << ", " << line.position << "}";
}

class TextFileTest : public ::testing::Test {
protected:
    // The temporary stream is closed at the end of its statement, so the bytes are in the file
    // before the path is returned. Binary mode keeps each CR and LF as given. A second call with
    // the same name replaces the file.
    fs::path write(const std::string& bytes, const std::string& name = "report.txt") {
        const fs::path path = dir_ / name;
        std::ofstream{path, std::ios::binary} << bytes;
        return path;
    }
    // Reads from the current place to the end. The status is checked after the loop because a read
    // error would also end it, and would otherwise pass for a short file.
    std::vector<ReadLine> readAll(TextFile& file) {
        std::vector<ReadLine> lines;
        while (file.next() == Status::Ok) {
            lines.push_back({std::string{file.line()}, file.length(), file.position()});
        }
        EXPECT_EQ(lastStatus(), Status::NoRecord);
        return lines;
    }
    test::TempDir dir_;
};

TEST_F(TextFileTest, LinesEndWithLfOrCrLfAndTheLastNeedsNoEnd) {
    TextFile file;
    // A CR that is not followed by LF belongs to the line: four, the CR and still four make 15
    // bytes. The empty line counts and gets number 3. Neither LF nor CR LF is part of the length.
    ASSERT_EQ(file.open(write("one\r\ntwo\n\nfour\rstill four\r\nlast").string()), Status::Ok);
    EXPECT_EQ(readAll(file), (std::vector<ReadLine>{{"one", 3, 1},
                                                    {"two", 3, 2},
                                                    {"", 0, 3},
                                                    {"four\rstill four", 15, 4},
                                                    {"last", 4, 5}}));
}

// Room for 255 characters of UTF-8, four bytes each at most.
TEST_F(TextFileTest, LongLinesKeep1020BytesAndTellTheirTrueLength) {
    // The lengths sit on both sides of the limit of 1020, which is 255 times 4. 1020 bytes are
    // kept whole; of 1021 the last is cut from the text, yet the length still says 1021.
    const std::string l150(150, 'a'), l151(151, 'b'), l1020(1020, 'c'), l1021(1021, 'd'), l1300(1300, 'e');
    TextFile file;
    ASSERT_EQ(file.open(write(l150 + "\n" + l151 + "\r\n" + l1020 + "\r\n" + l1021 + "\n" + l1300).string()), Status::Ok);
    EXPECT_EQ(readAll(file), (std::vector<ReadLine>{{l150, 150, 1},
                                                    {l151, 151, 2},
                                                    {l1020, 1020, 3},
                                                    {l1021.substr(0, 1020), 1021, 4},
                                                    {l1300.substr(0, 1020), 1300, 5}}));
}

TEST_F(TextFileTest, LinesAcrossTheReadBufferAreWhole) {
    // Lines of every length around the buffer's edge, CR LF split from its LF included.
    std::string bytes;
    std::vector<ReadLine> expected;
    std::uint64_t number = 0;
    // Three mebibytes of lines, about 600 bytes each on average.
    while (bytes.size() < (3u << 20)) {
        // 37 and 1200 have no common factor, so 1200 successive lines take every length from 1 to
        // 1200 once, beginning with 1, 38 and 75. Those over 1020 test the cut as well.
        const std::size_t length = 1 + (number * 37) % 1200;
        const std::string text(length, static_cast<char>('a' + number % 26));
        bytes += text + (number % 2 ? "\r\n" : "\n");
        // Raised after the letter and the line end are chosen, but before the line is recorded,
        // because positions count from 1.
        ++number;
        expected.push_back({text.substr(0, TextFile::kMaxLineBytes), length, number});
    }
    TextFile file;
    ASSERT_EQ(file.open(write(bytes).string()), Status::Ok);
    EXPECT_EQ(file.size(), bytes.size());
    const auto lines = readAll(file);
    // The counts must agree before the loop indexes both vectors. Inside it, ASSERT stops at the
    // first wrong line instead of reporting thousands that follow from it.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

// The places next() tells, read again with readLines, give the same lines, also where a line
// lies across the read buffer's edge.
TEST_F(TextFileTest, LinesReadAgainAtTheirPlacesAreTheLinesRead) {
    std::string bytes;
    for (std::uint64_t number = 0; bytes.size() < (3u << 20); ++number) {
        bytes += std::string(1 + (number * 37) % 1200, static_cast<char>('a' + number % 26));
        bytes += number % 2 ? "\r\n" : "\n";
    }
    bytes += "four\rstill four\r\n\nlast";
    TextFile file;
    ASSERT_EQ(file.open(write(bytes).string()), Status::Ok);
    std::string again;
    std::vector<std::string_view> lines;
    std::uint64_t expectedOffset = 0;
    std::size_t count = 0;
    while (file.next() == Status::Ok) {
        ++count;
        // The lines must adjoin without gaps: each starts where nextOffset() of the one before
        // pointed, past its line end.
        ASSERT_EQ(file.lineOffset(), expectedOffset) << "line " << count;
        // The reading again happens in the middle of the sequential pass and must not disturb it,
        // or the next next() would return a wrong line. lines holds only views, so they are
        // compared before the following call reuses again.
        ASSERT_EQ(file.readLines(file.lineOffset(), file.nextOffset(), 1, again, lines), Status::Ok);
        ASSERT_EQ(lines, std::vector<std::string_view>{file.line()}) << "line " << count;
        expectedOffset = file.nextOffset();
    }
    // The last line has no line end, so the offset after it is the size of the file.
    EXPECT_EQ(expectedOffset, bytes.size());
    // Several lines at once, and no more than asked for.
    const std::uint64_t tail = bytes.size() - std::string_view{"four\rstill four\r\n\nlast"}.size();
    ASSERT_EQ(file.readLines(tail, bytes.size(), 3, again, lines), Status::Ok);
    EXPECT_EQ(lines, (std::vector<std::string_view>{"four\rstill four", "", "last"}));
    ASSERT_EQ(file.readLines(tail, bytes.size(), 2, again, lines), Status::Ok);
    EXPECT_EQ(lines.size(), 2u);
    // A file that has shrunk since gives the lines still there.
    fs::resize_file(dir_ / "report.txt", tail + 5);
    // Five bytes of the tail are left, four and a CR. With its LF gone, the CR is part of the line
    // again. The end offset passed is still the old one, beyond the end of the file, and that is
    // no error.
    ASSERT_EQ(file.readLines(tail, bytes.size(), 3, again, lines), Status::Ok);
    EXPECT_EQ(lines, (std::vector<std::string_view>{"four\r"}));
}

TEST_F(TextFileTest, EmptyFileHasNoLines) {
    TextFile file;
    ASSERT_EQ(file.open(write("").string()), Status::Ok);
    EXPECT_EQ(file.size(), 0u);
    // With no line read, the position stays at 0, a number that no real line has.
    EXPECT_EQ(file.next(), Status::NoRecord);
    EXPECT_EQ(file.position(), 0u);
}

TEST_F(TextFileTest, SizeInBytesBeforeReading) {
    TextFile file;
    ASSERT_EQ(file.open(write(std::string(153601, 'x')).string()), Status::Ok);
    EXPECT_EQ(file.size(), 153601u);
}

TEST_F(TextFileTest, RewindStartsAgainAtLineOne) {
    TextFile file;
    ASSERT_EQ(file.open(write("a\nb\nc\n").string()), Status::Ok);
    ASSERT_EQ(file.next(), Status::Ok);
    ASSERT_EQ(file.next(), Status::Ok);
    // Two lines were read before, so both the place in the file and the line number have to go
    // back.
    ASSERT_EQ(file.rewind(), Status::Ok);
    ASSERT_EQ(file.next(), Status::Ok);
    EXPECT_EQ(file.line(), "a");
    EXPECT_EQ(file.position(), 1u);
}

TEST_F(TextFileTest, ReadOnlyFileOpens) {
    // The viewer only reads: a report on a read-only medium or with a read-only mode must open.
    const fs::path path = write("kept\n");
    ::chmod(path.c_str(), 0444);
    TextFile file;
    ASSERT_EQ(file.open(path.string()), Status::Ok);
    ASSERT_EQ(file.next(), Status::Ok);
    EXPECT_EQ(file.line(), "kept");
}

TEST_F(TextFileTest, OpenFailuresHaveTheirStatus) {
    TextFile file;
    // A missing file and a missing directory give the same status; only a path that leads through
    // a plain file is PathNotFound. A directory can be named but not read as text, hence
    // InvalidRequest. One object makes all the attempts, so it must be closed after each failure
    // and next() must refuse to run.
    EXPECT_EQ(file.open((dir_ / "missing.txt").string()), Status::FileNotFound);
    EXPECT_EQ(errorFile(), (dir_ / "missing.txt").string());
    EXPECT_EQ(file.open((dir_ / "missing" / "a.txt").string()), Status::FileNotFound);
    write("x", "plain");
    EXPECT_EQ(file.open((dir_ / "plain" / "a.txt").string()), Status::PathNotFound);
    EXPECT_EQ(file.open(dir_.path().string()), Status::InvalidRequest);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.next(), Status::InvalidRequest);
}

TEST_F(TextFileTest, UnreadableFileIsAccessDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores file modes";
    const fs::path path = write("secret\n");
    ::chmod(path.c_str(), 0200);
    TextFile file;
    EXPECT_EQ(file.open(path.string()), Status::AccessDenied);
}

TEST_F(TextFileTest, MovedFileKeepsTheLineJustRead) {
    TextFile file;
    ASSERT_EQ(file.open(write("ab").string()), Status::Ok);  // spans to the end: copied line
    ASSERT_EQ(file.next(), Status::Ok);
    // The line has to move along with the file: a view that still pointed into the old object
    // would not reliably show ab here.
    TextFile moved = std::move(file);
    EXPECT_EQ(moved.line(), "ab");
    // The object moved from is asked on purpose, as it must know that it no longer has a file.
    EXPECT_FALSE(file.isOpen());
}

}  // namespace
}  // namespace zeb
