#include "runtime/lists/line_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeb {
namespace {

// Lines of every interesting length: empty, short, just around the one- and two-byte length
// marks, and one longer than a whole block.
std::vector<std::string> sampleLines() {
    std::vector<std::string> lines;
    std::uint32_t seed = 7;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t length = (seed >> 16) % 151;  // viewer lines hold up to 150 bytes
        lines.push_back(std::string(length, static_cast<char>('a' + i % 26)) + std::to_string(i));
    }
    lines[5] = "";
    lines[6] = std::string(127, 'x');
    lines[7] = std::string(128, 'y');
    lines[8] = std::string(16384, 'z');
    lines[9000] = std::string(3 * 1024 * 1024, 'w');  // bigger than any block
    lines[9001] = "";
    lines.push_back(std::string(1, '\0') + "\x1a\xff");  // any byte may be in a line
    return lines;
}

TEST(LineListTest, EveryLineReadsBackAsAppended) {
    const auto lines = sampleLines();
    LineList list;
    for (const auto& line : lines) ASSERT_EQ(list.append(line), Status::Ok);
    ASSERT_EQ(list.count(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(list.line(i), lines[i]) << i;
    // and in reverse, as a viewer paging up reads them
    for (std::size_t i = lines.size(); i-- > 0;) ASSERT_EQ(list.line(i), lines[i]) << i;
    EXPECT_FALSE(list.line(lines.size()));
}

TEST(LineListTest, ClearEmptiesTheList) {
    LineList list;
    ASSERT_EQ(list.append("one"), Status::Ok);
    list.clear();
    EXPECT_EQ(list.count(), 0u);
    EXPECT_FALSE(list.line(0));
    ASSERT_EQ(list.append("two"), Status::Ok);
    EXPECT_EQ(list.line(0), "two");
}

// Memory against the size of the file the lines came from (each line plus its line end).
double memoryPerFileByte(const std::vector<std::string>& lines) {
    LineList list;
    std::size_t fileBytes = 0;
    for (const auto& line : lines) {
        EXPECT_EQ(list.append(line), Status::Ok);
        fileBytes += line.size() + 2;  // CR LF
    }
    return static_cast<double>(list.memoryBytes()) / static_cast<double>(fileBytes);
}

TEST(LineListTest, MemoryStaysCloseToTheFileSize) {
    std::vector<std::string> report;  // 8 MB of 78-column report lines
    for (int i = 0; i < 100000; ++i) report.push_back(std::string(78, 'r'));
    EXPECT_LT(memoryPerFileByte(report), 1.1);

    std::vector<std::string> empty(1'000'000);  // the worst case: nothing but line ends
    EXPECT_LT(memoryPerFileByte(empty), 1.5);

    LineList small;
    ASSERT_EQ(small.append("x"), Status::Ok);
    EXPECT_LT(small.memoryBytes(), 8192u);  // a short file does not cost a full block
}

TEST(LineListTest, RunningOutOfMemoryIsStatus8AndKeepsTheLinesSoFar) {
    LineList list(10000);
    std::size_t added = 0;
    Status s = Status::Ok;
    while ((s = list.append("a line of a report that fills the budget")) == Status::Ok) ++added;
    EXPECT_EQ(s, Status::NoMemory);
    EXPECT_EQ(code(lastStatus()), 8);
    EXPECT_GT(added, 100u);
    EXPECT_EQ(list.count(), added);
    EXPECT_LE(list.memoryBytes(), 10000u);
    for (std::size_t i = 0; i < added; ++i) ASSERT_EQ(list.line(i), "a line of a report that fills the budget");
    EXPECT_EQ(list.append(""), Status::Ok);  // a shorter line may still fit
}

// A large list keeps its text in mapped blocks of whole huge pages instead of heap blocks.
// Viewer lines of the sample repeated past that change, then one line longer than a huge page.
TEST(LineListTest, ALargeListReadsBackEveryLineAndStaysCloseToTheFileSize) {
    std::vector<std::string> lines;
    std::size_t fileBytes = 0;
    const auto sample = sampleLines();
    while (fileBytes < 40u * 1024 * 1024) {
        for (const auto& line : sample) {
            if (line.size() > 150 + 5) continue;
            lines.push_back(line);
            fileBytes += line.size() + 1;
        }
    }
    lines.push_back(std::string(5 * 1024 * 1024, 'h'));
    lines.push_back("after");
    fileBytes += lines[lines.size() - 2].size() + lines.back().size() + 2;

    LineList list;
    for (const auto& line : lines) ASSERT_EQ(list.append(line), Status::Ok);
    ASSERT_EQ(list.count(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(list.line(i), lines[i]) << i;
    EXPECT_LT(static_cast<double>(list.memoryBytes()) / static_cast<double>(fileBytes), 1.1);
    list.clear();
    EXPECT_EQ(list.memoryBytes(), 0u);
    ASSERT_EQ(list.append("again"), Status::Ok);
    EXPECT_EQ(list.line(0), "again");
}

// A budget that ends inside a huge page: the list fills up to it, never beyond.
TEST(LineListTest, ALargeListKeepsToItsBudget) {
    constexpr std::size_t kBudget = 21 * 1024 * 1024 + 12345;
    LineList list(kBudget);
    const std::string line(100, 'b');
    std::size_t added = 0;
    while (list.append(line) == Status::Ok) ++added;
    EXPECT_EQ(code(lastStatus()), 8);
    EXPECT_EQ(list.count(), added);
    EXPECT_LE(list.memoryBytes(), kBudget);
    EXPECT_GT(list.memoryBytes(), kBudget - 64 * 1024);  // the last, smaller blocks use the rest
    for (std::size_t i = 0; i < added; i += 997) ASSERT_EQ(list.line(i), line) << i;
    EXPECT_EQ(list.line(added - 1), line);
}

TEST(LineListTest, ALineLargerThanTheBudgetIsRefused) {
    LineList list(4096);
    EXPECT_EQ(list.append(std::string(5000, 'x')), Status::NoMemory);
    EXPECT_EQ(list.count(), 0u);
}

}  // namespace
}  // namespace zeb
