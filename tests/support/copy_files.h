#pragma once
// The copy tests' ground: a source directory holding the small dictionary with every kind of
// value (every code page 437 byte, full memos, negative and fractional numbers, dates, packed
// decimals, gaps in the record ids, library entries of equal keys), and the five files of a
// driver as bytes, to compare two sides byte for byte.
#include <algorithm>
#include <vector>

#include "support/command_files.h"
#include "runtime/core/decimal.h"

namespace zeb::test {

// One file's records, each its record bytes followed by its memo bytes.
using FileBytes = std::vector<std::vector<std::byte>>;

// The records of a file in the order of `key` (-1: record ids); none when the file is missing.
inline FileBytes recordsOf(RecordDriver& driver, const RecordLayout& layout, int key = -1) {
    std::vector<std::byte> bytes(layout.recordSize + layout.memo.size);
    const std::span<std::byte> all{bytes};
    auto file = driver.bind(layout, {all.first(layout.recordSize), all.subspan(layout.recordSize)});
    FileBytes out;
    if (file->open(OpenMode::Shared) != Status::Ok) return out;
    file->set(key);
    while (file->next() == Status::Ok) out.push_back(bytes);
    return out;
}

// Every file of a driver in the order of each of its keys and of its record ids.
inline std::vector<FileBytes> everyOrderOf(RecordDriver& driver) {
    std::vector<FileBytes> out;
    for (const RecordLayout* layout : dictionaryLayouts())
        for (int key = -1; key < static_cast<int>(layout->keys.size()); ++key)
            out.push_back(recordsOf(driver, *layout, key));
    return out;
}

class CopyFiles : public CommandFiles {
protected:
    void seedEveryKindOfValue() {
        seedSmallDictionary();
        seedLibrary({
            {"Amount", " Numeric", "@n10.2", -99999, "Money, negative allowed"},
            {"Amount", " Numeric", "@n8.2", 12345, "the same name again"},
            {"Code", " Alphanumeric", "@s10", 99999, ""},
            {"Amount", " Numeric", "@n6.2", 1, "and a third"},
        });
        auto pro = openStation<ProjectStation>(ProjectLayout);
        // A project whose every byte counts: all non-blank code page 437 characters, a memo
        // filled to its last character, dates and a fractional number.
        pro->clear();
        pro->buf.PROJECT_NO = 7.5;
        std::string everyByte;
        for (int c = 1; c < 256; ++c)
            if (c != ' ') everyByte += static_cast<char>(c);
        setText(pro->buf.PROJECT_NAME, everyByte.substr(0, 60));
        setText(pro->buf.PROJECT_MILES, everyByte.substr(60, 40));
        std::string memo;
        while (memo.size() < PROJECT_TEXT_SIZE) memo += everyByte;
        setText(pro->buf.PROJECT_TEXT, memo.substr(0, PROJECT_TEXT_SIZE));
        pro->buf.DATE_OF_PROJECT = day(1801, 1, 1);
        pro->buf.DATE_COMPLETED = day(2026, 12, 22);
        ASSERT_EQ((*pro)->add(), Status::Ok) << errorText();
        // Gaps in the record ids: projects added and deleted again.
        ASSERT_EQ(addProject(*pro, 8, "Deleted later"), Status::Ok);
        ASSERT_EQ(addProject(*pro, -3, "Negative"), Status::Ok);
        pro->buf.PROJECT_NO = 8;
        ASSERT_EQ((*pro)->getByKey(PRO_PROJECT_KEY), Status::Ok);
        ASSERT_EQ((*pro)->remove(), Status::Ok);
    }
};

}  // namespace zeb::test
