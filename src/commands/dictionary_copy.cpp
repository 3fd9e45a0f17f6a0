#include "commands/dictionary_copy.h"

#include <algorithm>
#include <memory>
#include <span>

#include "commands/counted.h"
#include "model/records.h"
#include "runtime/records/records_met.h"

namespace zeb::commands {
namespace {

using Result = CopyOutcome::Result;

// A record file bound to buffers of its own rather than to the program's global ones, so that a
// source file and a destination file can be used at once. It stays where it was made: the file
// holds spans of its bytes.
class OwnFile {
public:
    OwnFile(RecordDriver& driver, const RecordLayout& layout) : bytes_(layout.recordSize + layout.memo.size) {
        const std::span<std::byte> all{bytes_};
        file_ = driver.bind(layout, {all.first(layout.recordSize), all.subspan(layout.recordSize)});
    }
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;

    RecordFile* operator->() { return file_.get(); }
    std::string_view layoutName() const { return file_->layout().fileName; }
    RecordFile& operator*() { return *file_; }
    std::span<std::byte> bytes() { return bytes_; }  // the record, then the memo

private:
    std::vector<std::byte> bytes_;
    std::unique_ptr<RecordFile> file_;
};

// One of the five files on both sides.
struct FilePair {
    FilePair(RecordDriver& source, RecordDriver& destination, const RecordLayout& layout)
        : from(source, layout), to(destination, layout) {}
    OwnFile from;
    OwnFile to;
    bool sourceMissing = false;  // the source never made this file: it copies as an empty one
    bool reading = false;        // a transaction runs on the source file
    bool writing = false;        // ... and on the destination file
    std::vector<std::vector<std::byte>> replaced;  // the destination's records before, for an undo
    long copied = 0;
};

class DictionaryCopy {
public:
    DictionaryCopy(RecordDriver& source, RecordDriver& destination, const CopyOptions& options)
        : options_(options) {
        for (const RecordLayout* layout : dictionaryLayouts())
            pairs_.push_back(std::make_unique<FilePair>(source, destination, *layout));
    }
    ~DictionaryCopy() { abandon(); }

    CopyOutcome run() {
        // The sources first: a source that cannot be had leaves the destination untouched.
        for (auto& p : pairs_)
            if (!openSource(*p)) return outcome_;
        // A source that has none of the files is no dictionary (a misspelt schema, the wrong
        // directory): copied, it would empty the destination.
        if (std::ranges::all_of(pairs_, [](const auto& p) { return p->sourceMissing; })) {
            fail(Result::NoDictionary,
                 options_.sourceName + " holds none of the dictionary's files (" + fileNames() + "); nothing was copied");
            return outcome_;
        }
        for (auto& p : pairs_)
            if (!openDestination(*p)) return outcome_;
        if (!destinationMayBeWritten()) return outcome_;
        for (auto& p : pairs_)
            if (!begin(*p) || (options_.replace && !empty(*p)) || !copy(*p)) return outcome_;
        if (!commitAll()) return outcome_;
        for (auto& p : pairs_) outcome_.files.push_back({p->to->name(), p->copied});
        return outcome_;
    }

private:
    bool fail(Result result, std::string error) {
        abandon();
        outcome_.result = result;
        outcome_.error = std::move(error);
        return false;
    }
    // "PROJECT of the server: <what>: <the status's text>"
    bool failOn(Result result, OwnFile& file, const std::string& side, const std::string& what) {
        return fail(result, file->name() + " of " + side + ": " + what + ": " + errorText());
    }
    bool failOnSource(Result result, FilePair& p, const std::string& what) {
        return failOn(result, p.from, options_.sourceName, what);
    }
    bool failOnDestination(Result result, FilePair& p, const std::string& what) {
        return failOn(result, p.to, options_.destinationName, what);
    }

    std::string fileNames() const {
        std::string names;
        for (const auto& p : pairs_) names += (names.empty() ? "" : ", ") + std::string(p->from.layoutName());
        return names;
    }

    // Ends every transaction still running, so that nothing reaches the destination.
    void abandon() {
        for (auto& p : pairs_) {
            if (p->writing) p->to->rollback();
            if (p->reading) p->from->rollback();
            p->writing = p->reading = false;
        }
    }

    bool openSource(FilePair& p) {
        switch (p.from->open(OpenMode::Exclusive)) {
            case Status::Ok: return true;
            case Status::FileNotFound: p.sourceMissing = true; return true;
            default: return failOnSource(Result::FileError, p, "cannot be opened");
        }
    }

    bool openDestination(FilePair& p) {
        Status s = p.to->open(OpenMode::Exclusive);
        if (s == Status::FileNotFound && p.to->create() == Status::Ok) s = p.to->open(OpenMode::Exclusive);
        return s == Status::Ok || failOnDestination(Result::FileError, p, "cannot be opened");
    }

    // A destination that holds records is overwritten only when asked.
    bool destinationMayBeWritten() {
        std::string found;
        for (auto& p : pairs_) {
            const long records = p->to->records();
            if (lastStatus() != Status::Ok) return failOnDestination(Result::FileError, *p, "cannot be counted");
            outcome_.files.push_back({p->to->name(), records});
            if (records > 0) found += (found.empty() ? "" : ", ") + p->to->name() + " " + std::to_string(records);
        }
        if (found.empty() || options_.replace) {
            outcome_.files.clear();
            return true;
        }
        return fail(Result::NotEmpty, options_.destinationName + " already holds records (" + found + ")");
    }

    bool begin(FilePair& p) {
        if (!p.sourceMissing) {
            if (p.from->beginTransaction(options_.waitSeconds) != Status::Ok)
                return failOnSource(Result::Failed, p, "cannot be read in a transaction");
            p.reading = true;
        }
        if (p.to->beginTransaction(options_.waitSeconds) != Status::Ok)
            return failOnDestination(Result::Failed, p, "cannot be written in a transaction");
        p.writing = true;
        return true;
    }

    // Removes the destination's records, keeping them for an undo after a failed commit.
    bool empty(FilePair& p) {
        p.to->set(-1);
        Status s;
        RecordsMet met;
        while ((s = p.to->next()) == Status::Ok && (s = met.meet(*p.to)) == Status::Ok) {
            p.replaced.emplace_back(p.to.bytes().begin(), p.to.bytes().end());
            if (p.to->remove() != Status::Ok) return failOnDestination(Result::Failed, p, "a record cannot be removed");
        }
        if (s != Status::NoRecord) return failOnDestination(Result::Failed, p, "cannot be read");
        return true;
    }

    bool copy(FilePair& p) {
        if (!p.sourceMissing) {
            p.from->set(-1);
            Status s;
            RecordsMet met;
            while ((s = p.from->next()) == Status::Ok && (s = met.meet(*p.from)) == Status::Ok) {
                std::ranges::copy(p.from.bytes(), p.to.bytes().begin());
                if (p.to->addCopyOf(*p.from) != Status::Ok)
                    return failOnDestination(Result::Failed, p, "record " + std::to_string(p.copied + 1) +
                                                                    " cannot be added");
                ++p.copied;
            }
            if (s != Status::NoRecord) return failOnSource(Result::Failed, p, "cannot be read");
        }
        // What the destination counts must be what was read: a driver that lost a record
        // without a word must not pass for a copy.
        const long inDestination = p.to->records();
        if (inDestination != p.copied)
            return fail(Result::Failed, p.to->name() + " of " + options_.destinationName + ": " +
                                            counted(static_cast<std::size_t>(p.copied), "record was", "records were") +
                                            " added but it counts " + std::to_string(inDestination));
        return true;
    }

    // Every file has been written; now all five commits. Each file is its own transaction, so
    // a commit that fails after others succeeded leaves those to be undone.
    bool commitAll() {
        for (std::size_t i = 0; i < pairs_.size(); ++i) {
            FilePair& p = *pairs_[i];
            if (p.to->commit() == Status::Ok) {
                p.writing = false;
                continue;
            }
            const std::string error = p.to->name() + " of " + options_.destinationName +
                                      ": the commit failed: " + errorText();
            abandon();
            std::string lost;
            for (std::size_t j = 0; j < i; ++j)
                if (!restore(*pairs_[j])) lost += (lost.empty() ? "" : ", ") + pairs_[j]->to->name();
            if (lost.empty()) return fail(Result::Failed, error);
            return fail(Result::Inconsistent, error + "; " + lost + " already committed and could not be restored");
        }
        return true;
    }

    // Puts back what a committed file held before the copy.
    bool restore(FilePair& p) {
        if (p.to->beginTransaction(options_.waitSeconds) != Status::Ok) return false;
        p.writing = true;
        const std::vector<std::vector<std::byte>> before = std::move(p.replaced);
        if (!empty(p)) return false;
        for (const std::vector<std::byte>& record : before) {
            std::ranges::copy(record, p.to.bytes().begin());
            if (p.to->add() != Status::Ok) return false;
        }
        if (p.to->commit() != Status::Ok) return false;
        p.writing = false;
        return true;
    }

    CopyOptions options_;
    std::vector<std::unique_ptr<FilePair>> pairs_;
    CopyOutcome outcome_;
};

}  // namespace

CopyOutcome copyDictionary(RecordDriver& source, RecordDriver& destination, const CopyOptions& options) {
    return DictionaryCopy(source, destination, options).run();
}

}  // namespace zeb::commands
