#pragma once
// Another station in a forked child that opens one of the structure's forms (elements, keys)
// on structure (project, name) of the files in `where`, tells the parent once the form is up,
// and leaves it with `leave` when the parent tells it to. It ends with 0 when its window showed
// `shows`, 2 when its script ran out (the form asked for more keys), 3 when the structure is
// missing, 5 when the window never showed.
#include <filesystem>
#include <memory>
#include <string>

#include "model/files.h"
#include "support/station.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/screen/keys.h"
#include "shell/open_file_guard.h"
#include "support/recording_screen.h"

namespace zeb::test {

inline std::unique_ptr<Child> formInChild(const std::filesystem::path& where, double project, std::string name,
                                          void (*form)(), std::string shows, KeyCode leave, int waitMs) {
    return std::make_unique<Child>([=](Child& c) {
        bindDictionaryFiles(testDriver(where));
        InitRecordBuffers();
        RecordingBackend& ui = useRecordingScreen();
        OpenFileGuard(StructureFile());
        STR.PROJECT_NO = project;
        setText(STR.STRUCTURE, name);
        if (StructureFile().getByKey(STR_STRUCTURE_KEY) != Status::Ok) return 3;
        ui.then([&] {
              c.tellParent();
              c.heardFromParent(waitMs);
          })
            .press(leave);
        try {
            form();
        } catch (const ScriptExhausted&) {
            return 2;
        }
        return ui.showed(shows) ? 0 : 5;
    });
}

}  // namespace zeb::test
