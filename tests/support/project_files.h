#pragma once
// A PROJECT file in a fresh directory, bound as the program's files, with the recording screen
// installed; a second station on the same directory to seed and read back projects.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/files.h"
#include "support/station.h"
#include "runtime/core/date.h"
#include "runtime/records/sqlite_driver.h"
#include "shell/open_file_guard.h"
#include "support/recording_screen.h"
#include "support/temp_dir.h"

namespace zeb::test {

struct StoredProject {
    double number = 0;
    std::string name;
    std::int32_t started = 0;
    std::int32_t completed = 0;
    std::string milestone;
    std::string comments;
};

class ProjectFiles : public ::testing::Test {
protected:
    void SetUp() override {
        bindDictionaryFiles(testDriver(dir.path()));
        InitRecordBuffers();
        ui = &useRecordingScreen();
    }
    void TearDown() override {
        // Closes the program's files before the directory goes.
        bindDictionaryFiles(testDriver(dir.path()));
    }

    // A station of its own on the same files, opened (the file created when missing).
    std::unique_ptr<ProjectStation> station() {
        auto s = std::make_unique<ProjectStation>(driver, ProjectLayout);
        if ((*s)->open(OpenMode::Shared) == Status::FileNotFound) {
            (*s)->create();
            (*s)->open(OpenMode::Shared);
        }
        return s;
    }

    void seed(const std::vector<std::pair<double, std::string>>& projects) {
        auto s = station();
        for (const auto& [number, name] : projects) ASSERT_EQ(addProject(*s, number, name), Status::Ok);
        (*s)->close();
    }

    std::vector<StoredProject> stored() {
        std::vector<StoredProject> out;
        auto s = station();
        (*s)->set(PRO_PROJECT_KEY);
        while ((*s)->next() == Status::Ok) {
            out.push_back({s->buf.PROJECT_NO, trimmed(text(s->buf.PROJECT_NAME)), s->buf.DATE_OF_PROJECT,
                           s->buf.DATE_COMPLETED, trimmed(text(s->buf.PROJECT_MILES)),
                           trimmed(text(s->buf.PROJECT_TEXT))});
        }
        (*s)->close();
        return out;
    }

    std::vector<double> numbers() {
        std::vector<double> out;
        for (const StoredProject& p : stored()) out.push_back(p.number);
        return out;
    }

    // Puts project `number` into the PROJECT buffers, as the list does for the highlighted one.
    void loadProject(double number) {
        OpenFileGuard(ProjectFile());
        PRO.PROJECT_NO = number;
        ASSERT_EQ(ProjectFile().getByKey(PRO_PROJECT_KEY), Status::Ok);
    }

    TempDir dir;
    TestDriver driver{dir.path()};
    RecordingBackend* ui = nullptr;
};

inline std::int32_t day(int y, int m, int d) { return *dayNumber(y, m, d); }

}  // namespace zeb::test
