#include "station_run.h"

#include <poll.h>
#include <unistd.h>

#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/files.h"
#include "projects/update_project.h"
#include "runtime/records/postgres_driver.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/screen/headless_backend.h"
#include "runtime/screen/keys.h"
#include "runtime/screen/screen.h"
#include "shell/open_file_guard.h"
#include "station_state.h"
#include "structures/update_structures.h"

namespace zeb::soak {
namespace {

// The structure form's Cancel button (window column 62 at screen column 63, row 24): it shares
// its hot letter with Add and its key with Exit, so a user clicks it.
constexpr int kCancelRow = 24;
constexpr int kCancelCol = 63;
constexpr std::size_t kMostStructures = 8;
constexpr std::size_t kMostExtras = 4;
constexpr int kMostRecoveries = 12;  // steps after a lost connection before the form must close

enum class Form { Home, Add, Delete, Structures };
const char* formName(Form f) {
    switch (f) {
        case Form::Home: return "home";
        case Form::Add: return "add";
        case Form::Delete: return "delete";
        case Form::Structures: return "structures";
    }
    return "?";
}

class Station {
public:
    explicit Station(const StationRun& run) : run_(run), rng_(run.seed) {}

    int run() {
        // Keeping both files open for the station's life means no recovery of theirs can take
        // in a commit cut short while the station works from what it read.
        std::unique_ptr<test::RawDb> projects, structures;
        if (!test::onPostgres()) {
            projects = std::make_unique<test::RawDb>(run_.dir / "PROJECT.db");
            structures = std::make_unique<test::RawDb>(run_.dir / "STRUCTURE.db");
            projects->scalar("SELECT count(*) FROM PROJECT");
            structures->scalar("SELECT count(*) FROM STRUCTURE");
        }
        if (faults()) {
            bindDictionaryFiles(std::make_unique<PostgresDriver>(run_.server, PostgresSettings{.schema = test::testSchema(run_.dir)}));
        } else {
            bindDictionaryFiles(test::testDriver(run_.dir));
        }
        InitRecordBuffers();
        ui_ = &useHeadlessScreen();
        // With faults the files the forms use are opened now, once: an open that met a lost
        // connection in a session would end the program (as any failed open does).
        if (faults())
            for (zeb::RecordFile* f : usedFiles())
                if (f->open(OpenMode::Shared) != Status::Ok && f->open(OpenMode::Shared) != Status::Ok) {
                    report("E cannot open " + f->name() + ": " + errorText());
                    return 1;
                }
        state_ = read();
        for (long r = 0; r < run_.rounds && !toldToStop(); ++r) {
            ++round_;
            if (!session()) return 1;
        }
        report("D");
        return 0;
    }

private:
    bool faults() const { return !run_.server.empty(); }
    // The files the two forms use (an add's next project number reads all four).
    static std::vector<zeb::RecordFile*> usedFiles() { return {&ProjectFile(), &StructureFile(), &ElementsFile(), &KeysIndxFile()}; }

    bool session() {
        if (faults()) {
            // A connection lost after the last session is met here, as the user's first try.
            for (zeb::RecordFile* f : usedFiles())
                if (f->records(); lastStatus() == Status::IoError) f->records();
        }
        lost_ = false;
        recoveries_ = 0;
        next_ = Next::Cancel;
        const Form form = pick();
        const bool commit = chance(0.75);
        StationState intended = state_;
        bool ready = false;
        report(std::string("S ") + formName(form));
        // The session's setting up waits for keys too (a file that will not open shows a message):
        // a wait with no keys left is reported like the form's own, never left to end the station.
        try {
            switch (form) {
                case Form::Home: ready = home(intended); break;
                case Form::Add: ready = add(intended); break;
                case Form::Delete: ready = remove(intended); break;
                case Form::Structures: ready = structures(intended); break;
            }
            if (!ready) return false;
            const StationState expected = commit ? intended : state_;
            ui_->then([this, expected] { reportAndWait("I " + encode(expected)); });
            finish(form, commit);
            if (faults()) ui_->then([this, form] { recover(form); });
            if (form == Form::Structures) {
                UpdateStructures();
            } else {
                UpdateProject();
            }
        } catch (const ScriptExhausted&) {
            return fail(std::string("the ") + formName(form) + " form asked for more keys than a user gives it");
        }
        // With faults the recovery step stays in the script when nothing needed it.
        if (const std::size_t left = ui_->discardScript(); left != (faults() ? 1u : 0u))
            return fail(std::string("the ") + formName(form) + " form returned with " + std::to_string(left) +
                        " scripted entries unused");
        // The coordinator judges the reading: it knows of commits cut short elsewhere that
        // the files may still take in.
        state_ = read();
        report(std::string(lost_ ? "L " : commit ? "A " : "C ") + encode(state_));
        return true;
    }

    // With faults, when the form still waits after its script: a message about a failed commit
    // is acknowledged and Commit pressed again, any other message is acknowledged and the form
    // cancelled, as a user would.
    void recover(Form form) {
        const std::string shown = shownText();
        if (++recoveries_ > kMostRecoveries) {
            report("E the form would not close after a lost connection; it shows: " + shown);
            ::_exit(1);
        }
        if (messageShown()) {
            // "Try again." or "Make any necessary changes and try again.": the list is intact.
            // Any other message ends the session without its work.
            const bool tryAgain = shown.find("Unable to save your changes at this time.") != std::string::npos &&
                                  shown.find("ry again.") != std::string::npos;
            next_ = tryAgain ? Next::Commit : Next::Cancel;
            lost_ = lost_ || !tryAgain;
            ui_->press(key::Enter);
        } else if (next_ == Next::Commit) {
            next_ = Next::Cancel;
            ui_->press(kCommitKey);
        } else {
            lost_ = true;
            if (form == Form::Structures) {
                ui_->click(kCancelRow, kCancelCol);
            } else {
                ui_->press(key::Esc);
            }
        }
        ui_->then([this, form] { recover(form); });
    }

    // One draw is tested against rising bounds, and a form that is not possible passes its share
    // on. With r = 0.3 and four extras, Add is refused and Delete is taken; with r = 0.4 and no
    // extras, the draw falls through to Structures.
    Form pick() {
        const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
        if (r < 0.2) return Form::Home;
        if (r < 0.35 && state_.extras.size() < kMostExtras) return Form::Add;
        if (r < 0.45 && !state_.extras.empty()) return Form::Delete;
        return Form::Structures;
    }

    // The form's request and the current record, and the start of its script.
    bool start(Form form, KeyCode request, double number) {
        OpenFileGuard(ProjectFile());
        if (request == key::Insert) {
            clearBuffers(ProjectFile());
        } else {
            PRO.PROJECT_NO = number;
            Status s = ProjectFile().getByKey(PRO_PROJECT_KEY);
            if (s == Status::IoError && faults()) s = ProjectFile().getByKey(PRO_PROJECT_KEY);
            if (s != Status::Ok)
                return fail("project " + std::to_string(number) + " cannot be read");
        }
        screen().setLastKey(request);
        ui_->then([this, form] {
            reportAndWait(std::string("B ") + formName(form));
            // With faults the form may not have come up: a message says why, and the rest of
            // the script is for a form that is not there.
            if (faults() && messageShown()) {
                ui_->discardScript();
                lost_ = true;
                ui_->press(key::Enter).then([this, form] { recover(form); });
            }
        });
        return true;
    }

    std::string shownText() const {
        std::string shown;
        for (int row = 0; row < 25; ++row) shown += ui_->rowText(row) + "\n";
        return shown;
    }
    // A message window is up: its Ok button is on the screen (padded by two blanks, unlike the
    // "Select OK to delete" of the project form's title).
    bool messageShown() const {
        const std::string shown = shownText();
        return shown.find("  Ok  ") != std::string::npos || shown.find("  OK  ") != std::string::npos;
    }

    bool home(StationState& intended) {
        if (!start(Form::Home, key::Enter, homeNumber(run_.station))) return false;
        // Station 2 in incarnation 1, round 5, gets the name s2h1.5.
        intended.home = "s" + std::to_string(run_.station) + "h" + tag();
        ui_->retype(intended.home);
        return true;
    }

    bool add(StationState& intended) {
        if (!start(Form::Add, key::Insert, 0)) return false;
        const std::string name = extraPrefix(run_.station) + tag();
        intended.extras.insert(name);
        ui_->type(name);
        return true;
    }

    bool remove(StationState& intended) {
        auto it = intended.extras.begin();
        std::advance(it, below(intended.extras.size()));
        test::RawSql db{run_.dir, "PROJECT"};
        const std::string number = db.scalar("SELECT PROJECT_NO FROM PROJECT WHERE PROJECT_NAME = '" + *it + "'");
        if (number.empty()) return fail("project " + *it + " is missing");
        intended.extras.erase(it);
        return start(Form::Delete, key::Delete, std::stod(number));
    }

    // One edit on the work list: an add, a rename or a removal of the k-th structure.
    bool structures(StationState& intended) {
        OpenFileGuard(StructureFile());
        if (!start(Form::Structures, key::Enter, homeNumber(run_.station))) return false;
        const std::size_t n = intended.structures.size();
        const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
        const std::string name = "s" + std::to_string(run_.station) + "n" + tag();
        // An empty list always gets an add. With three structures, r = 0.3 adds, 0.5 removes and
        // 0.8 renames.
        if (n == 0 || (r < 0.4 && n < kMostStructures)) {
            ui_->press(key::alt('a')).type(name).press(key::Enter);
            intended.structures.insert(name);
            return true;
        }
        // Relies on the work list showing names in the order of the sorted set, starting on the
        // first. With s0n0.1, s0seed0 and s0seed1, k = 1 presses Down once and edits s0seed0.
        const std::size_t k = below(n);
        for (std::size_t i = 0; i < k; ++i) ui_->press(key::Down);
        auto it = intended.structures.begin();
        std::advance(it, k);
        intended.structures.erase(it);
        if (r < 0.7 || n >= kMostStructures) {
            ui_->press(key::Delete);
        } else {
            ui_->press(key::alt('u')).retype(name, 20).press(key::Enter);
            // A rename is the old name erased above and the new one inserted.
            intended.structures.insert(name);
        }
        return true;
    }

    void finish(Form form, bool commit) {
        if (form == Form::Structures) {
            if (commit) {
                ui_->press(kCommitKey);
            } else {
                ui_->click(kCancelRow, kCancelCol);
            }
        } else {
            ui_->press(commit ? key::Enter : key::Esc);
        }
    }

    StationState read() {
        std::vector<std::string> oddities;
        StationState s = readStationState(run_.dir, run_.station, oddities);
        for (const std::string& o : oddities) report("E " + o);
        // The oddities are reported first, then the process ends at once, since no session can be
        // planned from such a reading.
        if (!oddities.empty()) ::_exit(1);
        return s;
    }

    // The coordinator's word: 'g' lets the station go on (it may kill it instead), 's' asks it to
    // stop after its session.
    bool toldToStop() {
        // The zero timeout takes only words already waiting. A closed pipe also wakes poll, and
        // hear() then ends the process.
        pollfd p{run_.controlFd, POLLIN, 0};
        while (!stop_ && ::poll(&p, 1, 0) == 1) hear();
        return stop_;
    }
    char hear() {
        char c = 0;
        // Blocks until a word comes. End of file means the coordinator's end is closed, so the
        // station exits instead of lingering.
        if (::read(run_.controlFd, &c, 1) != 1) ::_exit(4);
        if (c == 's') stop_ = true;
        return c;
    }
    void reportAndWait(const std::string& line) {
        report(line);
        // An 's' received here is remembered in stop_ but does not release the wait; the session
        // still needs its 'g'.
        while (hear() != 'g') {
        }
    }

    bool fail(const std::string& what) {
        report("E " + what);
        return false;
    }

    void report(const std::string& line) {
        const std::string text = line + "\n";
        std::size_t done = 0;
        while (done < text.size()) {
            // A pipe may take only part of a line, so the rest is written in further turns.
            const ssize_t n = ::write(run_.reportFd, text.data() + done, text.size() - done);
            if (n <= 0) ::_exit(3);
            done += static_cast<std::size_t>(n);
        }
    }

    // round_ starts again in each new process, so the incarnation keeps names distinct after a
    // restart. The dot separates 1.23 from 12.3.
    std::string tag() const { return std::to_string(run_.incarnation) + "." + std::to_string(round_); }
    // Needs n > 0.
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

    StationRun run_;
    std::mt19937_64 rng_;
    HeadlessBackend* ui_ = nullptr;
    StationState state_;
    long round_ = 0;
    bool stop_ = false;
    // With faults: what the next recovery step presses, how many steps this session took, and
    // whether the session could only be cancelled.
    enum class Next { Commit, Cancel };
    Next next_ = Next::Cancel;
    int recoveries_ = 0;
    bool lost_ = false;
};

}  // namespace

// The result becomes the process's exit status.
int runStation(const StationRun& run) { return Station(run).run(); }

}  // namespace zeb::soak
