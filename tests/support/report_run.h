#pragma once
// The list of projects run as the user runs it: projects on file in a fresh directory (also
// the current directory), the destination dialog answered by a script, and the screens kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "model/files.h"
#include "reports/report_destination.h"
#include "reports/report_project_list.h"
#include "runtime/core/date.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/text/strings.h"
#include "shell/open_file_guard.h"
#include "support/report_script.h"
#include "support/recording_screen.h"
#include "support/temp_dir.h"

namespace zeb::test {

class ReportRun : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("ZEBTMP");
        bindDictionaryFiles(std::make_unique<SqliteDriver>(dir.path()));
        InitRecordBuffers();
        setText(ReportDestination, "");
        ui = &useRecordingScreen();
    }
    void TearDown() override {
        ::unsetenv("ZEBTMP");
        bindDictionaryFiles(std::make_unique<SqliteDriver>(dir.path()));  // closes the files
    }

    void addProject(double number, std::string_view name, std::int32_t started, std::int32_t completed,
                    std::string_view milestone, std::string_view comments) {
        OpenFileGuard(ProjectFile());
        clearBuffers(ProjectFile());
        PRO.PROJECT_NO = number;
        setText(PRO.PROJECT_NAME, name);
        PRO.DATE_OF_PROJECT = started;
        PRO.DATE_COMPLETED = completed;
        setText(PRO.PROJECT_MILES, milestone);
        setText(PRO.PROJECT_TEXT, comments);
        ASSERT_EQ(ProjectFile().add(), Status::Ok);
        clearBuffers(ProjectFile());
    }

    void chooseFile(std::string_view name) { zeb::test::chooseFile(*ui, name); }
    void chooseScreen() { zeb::test::chooseScreen(*ui); }
    void letRun(int records) { zeb::test::letRun(*ui, records); }

    // Whether any frame showed the text: the progress window is up only while the report looks
    // for Esc, never while the program waits for a key.
    bool shown(std::string_view text) const { return ui->showed(text); }

    TempDir dir;
    ScopedCurrentDir inDir{dir.path()};
    ProgressClockTickingEveryRecord clock;
    RecordingBackend* ui = nullptr;
};

inline std::int32_t day(int year, int month, int dayOfMonth) { return *dayNumber(year, month, dayOfMonth); }

}  // namespace zeb::test
