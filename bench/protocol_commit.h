#pragma once
// The commit of a changed project as the single-record forms do it: hold the record, read it
// again, compare it with the snapshot taken when the form opened, and write it. One commit per
// iteration, on project `number` of `file` (whatever its driver).
#include <benchmark/benchmark.h>

#include <string>

#include "model/records.h"
#include "model/saved_record.h"
#include "model/update_snapshots.h"
#include "runtime/records/record_file.h"

namespace zeb::bench {

inline void protocolCommits(benchmark::State& state, zeb::RecordFile& file, ProjectBuffer& buf, double number) {
    buf.PROJECT_NO = number;
    if (file.getByKey(PRO_PROJECT_KEY) != zeb::Status::Ok) state.SkipWithError("no project to change");
    const std::string position = file.position(PRO_PROJECT_KEY);
    SavedRecord saved(ProjectLayout);
    UpdateSnapshots snapshots(ProjectLayout, zeb::MemoryList::kUnlimited);
    saved.copyFrom(file.buffers());
    snapshots.insert(1, saved);
    snapshots.insert(2, saved);
    long n = 0;
    for (auto _ : state) {
        setText(buf.PROJECT_NAME, "Renamed " + std::to_string(++n));
        saved.copyFrom(file.buffers());
        snapshots.insert(2, saved);
        snapshots.load(1, saved);
        file.reset(PRO_PROJECT_KEY, position);
        file.hold(2);
        if (file.next() != zeb::Status::Ok || !saved.same(file.buffers())) {
            state.SkipWithError("the record changed under the benchmark");
            break;
        }
        snapshots.load(2, saved);
        saved.copyTo(file.buffers());
        if (file.put() != zeb::Status::Ok) {
            state.SkipWithError("the write failed");
            break;
        }
        // The written record is the baseline of the next change, as after a new form opens.
        snapshots.clear();
        snapshots.insert(1, saved);
        snapshots.insert(2, saved);
    }
}

}  // namespace zeb::bench
