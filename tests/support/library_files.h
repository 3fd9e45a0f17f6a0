#pragma once
// A LIBRARY file in a fresh directory, bound as the program's files, with the recording screen
// installed; a station of its own to seed entries and read them back as plain values, and the
// screen places of the item form, the maintenance list and the pop-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/files.h"
#include "support/station.h"
#include "runtime/core/decimal.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/screen/colours.h"
#include "runtime/screen/screen.h"
#include "shell/open_file_guard.h"
#include "support/recording_screen.h"
#include "support/temp_dir.h"

namespace zeb::test {

struct StoredEntry {
    std::string name;
    std::string datatype;  // as stored, a leading blank included
    std::string format;
    std::int64_t hundredths = 0;
    std::string text;
    friend bool operator==(const StoredEntry&, const StoredEntry&) = default;
};

inline void PrintTo(const StoredEntry& e, std::ostream* os) {
    *os << "{'" << e.name << "', '" << e.datatype << "', '" << e.format << "', " << e.hundredths << ", '" << e.text
        << "'}";
}

// Puts entry `e` into a LIBRARY buffer, cleared first.
inline void fill(LibraryBuffer& b, const StoredEntry& e) {
    clearRecord(LibraryLayout, buffersOf(b).record);
    clearMemo(buffersOf(b).memo);
    setText(b.FIELD_TYPE_DEF, e.name);
    setText(b.DATATYPE, e.datatype);
    setText(b.FORMAT, e.format);
    EXPECT_TRUE(storeDecimalHundredths(b.LENGTH, sizeof b.LENGTH, e.hundredths)) << e.hundredths;
    setText(b.TEXT, e.text);
}

// The item form (19 x 71, centred): window row r, column c stand at screen row r + 3, column c + 4.
namespace form {
constexpr int kTop = 4, kLeft = 5;
constexpr int row(int r) { return kTop + r - 1; }
constexpr int col(int c) { return kLeft + c - 1; }
}  // namespace form

// The pop-up (19 x 67, centred): its top left cell is screen row 4, column 7.
namespace popup {
constexpr int kTop = 4, kLeft = 7;
constexpr int row(int r) { return kTop + r - 1; }
constexpr int col(int c) { return kLeft + c - 1; }
constexpr int firstLine = row(5);  // the list at window row 3, below its two heading lines
}  // namespace popup

class LibraryFiles : public ::testing::Test {
protected:
    void SetUp() override {
        bindDictionaryFiles(testDriver(dir.path()));
        InitRecordBuffers();
        ui = &useRecordingScreen();
    }
    void TearDown() override { bindDictionaryFiles(testDriver(dir.path())); }

    std::unique_ptr<LibraryStation> station() {
        auto s = std::make_unique<LibraryStation>(driver, LibraryLayout);
        if ((*s)->open(OpenMode::Shared) == Status::FileNotFound) {
            (*s)->create();
            (*s)->open(OpenMode::Shared);
        }
        return s;
    }

    void seed(const std::vector<StoredEntry>& entries) {
        auto s = station();
        for (const StoredEntry& e : entries) {
            fill(s->buf, e);
            ASSERT_EQ((*s)->add(), Status::Ok);
        }
        (*s)->close();
    }

    static StoredEntry entryOf(const LibraryBuffer& b) {
        return {trimmed(text(b.FIELD_TYPE_DEF)), trimmed(text(b.DATATYPE)), trimmed(text(b.FORMAT)),
                loadDecimalHundredths(b.LENGTH, sizeof b.LENGTH).value_or(-1), trimmed(text(b.TEXT))};
    }
    // The program's LIBRARY buffers as an entry.
    static StoredEntry buffers() { return entryOf(LIB); }

    // Every entry in the order of `key`.
    std::vector<StoredEntry> stored(int key = LIB_LIB_KEY) {
        std::vector<StoredEntry> out;
        auto s = station();
        (*s)->set(key);
        while ((*s)->next() == Status::Ok) out.push_back(entryOf(s->buf));
        (*s)->close();
        return out;
    }

    // Puts the first entry named `name` into the LIBRARY buffers, as a list does for the
    // highlighted one, and asks the form for `request`.
    void load(const std::string& name, KeyCode request) {
        OpenFileGuard(LibraryFile());
        clearBuffers(LibraryFile());
        setText(LIB.FIELD_TYPE_DEF, name);
        ASSERT_EQ(LibraryFile().getByKey(LIB_LIB_KEY), Status::Ok);
        screen().setLastKey(request);
    }
    void requestAdd() {
        clearBuffers(LibraryFile());
        screen().setLastKey(key::Insert);
    }

    // Whether the item form's button at window (17, col) can be used, as drawn.
    bool formButtonUsable(int col) const {
        return ui->cell(form::row(17), form::col(col) + 1).attr != colours::kUnavailable;
    }

    TempDir dir;
    TestDriver driver{dir.path()};
    RecordingBackend* ui = nullptr;
};

inline const StoredEntry kEmptyEntry{};

}  // namespace zeb::test
