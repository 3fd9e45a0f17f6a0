// A station killed at the worst moment of a commit: its log, commit frame included, is on the
// disk, but the shared index of the log was never told. The commit stays unseen by the stations
// that keep the file open; the file's next recovery (an open with nobody else on it) takes it in
// whole, unless a later write overwrote it first. Either way every record is whole and the file
// sound. The soak tool judges its readings by this.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>

#include "support/station.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

// A file system layer over the default one that ends the process with status kCutShort right
// after the log's commit frame has been written and synced.
constexpr int kCutShort = 77;

struct CutShortFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool isLog;
    bool commitWritten;
};

sqlite3_vfs* realVfs = nullptr;
sqlite3_io_methods cutShortMethods;

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<CutShortFile*>(f)->real; }

int cutShortWrite(sqlite3_file* f, const void* data, int n, sqlite3_int64 offset) {
    auto* file = reinterpret_cast<CutShortFile*>(f);
    // A frame header is 24 bytes; its second word is the database size after a commit, 0 else.
    if (file->isLog && n == 24) {
        const auto* b = static_cast<const unsigned char*>(data);
        if ((b[4] | b[5] | b[6] | b[7]) != 0) file->commitWritten = true;
    }
    return file->real->pMethods->xWrite(file->real, data, n, offset);
}

int cutShortSync(sqlite3_file* f, int flags) {
    auto* file = reinterpret_cast<CutShortFile*>(f);
    const int rc = file->real->pMethods->xSync(file->real, flags);
    if (file->isLog && file->commitWritten) ::_exit(kCutShort);
    return rc;
}

int cutShortClose(sqlite3_file* f) {
    const int rc = realOf(f)->pMethods->xClose(realOf(f));
    sqlite3_free(realOf(f));
    return rc;
}

int cutShortOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<CutShortFile*>(f);
    file->real = static_cast<sqlite3_file*>(sqlite3_malloc(realVfs->szOsFile));
    if (!file->real) return SQLITE_NOMEM;
    std::memset(file->real, 0, static_cast<std::size_t>(realVfs->szOsFile));
    const int rc = realVfs->xOpen(realVfs, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK || !file->real->pMethods) {
        sqlite3_free(file->real);
        f->pMethods = nullptr;
        return rc;
    }
    const sqlite3_io_methods* m = file->real->pMethods;
    cutShortMethods = *m;
    cutShortMethods.xClose = cutShortClose;
    cutShortMethods.xRead = [](sqlite3_file* g, void* d, int n, sqlite3_int64 o) { return realOf(g)->pMethods->xRead(realOf(g), d, n, o); };
    cutShortMethods.xWrite = cutShortWrite;
    cutShortMethods.xTruncate = [](sqlite3_file* g, sqlite3_int64 s) { return realOf(g)->pMethods->xTruncate(realOf(g), s); };
    cutShortMethods.xSync = cutShortSync;
    cutShortMethods.xFileSize = [](sqlite3_file* g, sqlite3_int64* s) { return realOf(g)->pMethods->xFileSize(realOf(g), s); };
    cutShortMethods.xLock = [](sqlite3_file* g, int l) { return realOf(g)->pMethods->xLock(realOf(g), l); };
    cutShortMethods.xUnlock = [](sqlite3_file* g, int l) { return realOf(g)->pMethods->xUnlock(realOf(g), l); };
    cutShortMethods.xCheckReservedLock = [](sqlite3_file* g, int* r) { return realOf(g)->pMethods->xCheckReservedLock(realOf(g), r); };
    cutShortMethods.xFileControl = [](sqlite3_file* g, int op, void* a) { return realOf(g)->pMethods->xFileControl(realOf(g), op, a); };
    cutShortMethods.xSectorSize = [](sqlite3_file* g) { return realOf(g)->pMethods->xSectorSize(realOf(g)); };
    cutShortMethods.xDeviceCharacteristics = [](sqlite3_file* g) { return realOf(g)->pMethods->xDeviceCharacteristics(realOf(g)); };
    cutShortMethods.xShmMap = [](sqlite3_file* g, int r, int s, int e, void volatile** p) { return realOf(g)->pMethods->xShmMap(realOf(g), r, s, e, p); };
    cutShortMethods.xShmLock = [](sqlite3_file* g, int o, int n, int fl) { return realOf(g)->pMethods->xShmLock(realOf(g), o, n, fl); };
    cutShortMethods.xShmBarrier = [](sqlite3_file* g) { realOf(g)->pMethods->xShmBarrier(realOf(g)); };
    cutShortMethods.xShmUnmap = [](sqlite3_file* g, int d) { return realOf(g)->pMethods->xShmUnmap(realOf(g), d); };
    cutShortMethods.xFetch = nullptr;
    cutShortMethods.xUnfetch = nullptr;
    cutShortMethods.iVersion = 2;
    file->isLog = (flags & SQLITE_OPEN_WAL) != 0;
    file->commitWritten = false;
    f->pMethods = &cutShortMethods;
    return SQLITE_OK;
}

// Makes the layer the default in this (child) process.
void cutCommitsShort() {
    static sqlite3_vfs vfs;
    realVfs = sqlite3_vfs_find(nullptr);
    vfs = *realVfs;
    vfs.szOsFile = sizeof(CutShortFile);
    vfs.zName = "cut-short";
    vfs.xOpen = cutShortOpen;
    sqlite3_vfs_register(&vfs, 1);
}

struct Case {
    const char* name;
    bool writtenOver;     // the station that kept the file open writes to it afterwards
    bool lastIsKilled;    // it is then killed too, instead of closing the file
    bool takenIn;         // whether the next open finds the commit cut short
};

class CommitCutShort : public ::testing::TestWithParam<Case> {};

TEST_P(CommitCutShort, StaysUnseenWhileTheFileIsOpenThenIsTakenInWholeOrDropped) {
    const Case c = GetParam();
    TempDir dir;
    SqliteDriver driver{dir.path()};
    {
        ProjectStation a{driver, ProjectLayout};
        ASSERT_EQ(Status::Ok, a->create());
        ASSERT_EQ(Status::Ok, a->open(OpenMode::Shared));
        ASSERT_EQ(Status::Ok, addProject(a, 1, "kept", "memo one"));
    }
    // The station that keeps the file open through the kill.
    Child keeper([&](Child& k) {
        SqliteDriver d{dir.path()};
        ProjectStation s{d, ProjectLayout};
        if (s->open(OpenMode::Shared) != Status::Ok || s->records() != 1) return 1;
        k.tellParent();
        if (!k.heardFromParent(30000)) return 2;
        const long seen = s->records();
        if (c.writtenOver && addProject(s, 3, "later") != Status::Ok) return 3;
        k.tellParent();
        if (!k.heardFromParent(30000)) return 4;
        return seen == 1 && s->close() == Status::Ok ? 0 : 5;
    });
    ASSERT_TRUE(keeper.heardFromChild(30000));
    Child cut([&](Child&) {
        cutCommitsShort();
        SqliteDriver d{dir.path()};
        ProjectStation s{d, ProjectLayout};
        if (s->open(OpenMode::Shared) != Status::Ok) return 1;
        addProject(s, 2, "cut short", std::string(2000, 'm'));
        return 2;  // the commit came back: the layer never cut it
    });
    ASSERT_EQ(kCutShort, cut.wait());
    keeper.tellChild();
    ASSERT_TRUE(keeper.heardFromChild(30000));
    if (c.lastIsKilled) {
        keeper.kill();
    } else {
        keeper.tellChild();
        ASSERT_EQ(0, keeper.wait()) << "the keeper saw the commit cut short";
    }

    // Nobody has the file open now: the next open recovers it.
    ProjectStation fresh{driver, ProjectLayout};
    ASSERT_EQ(Status::Ok, fresh->open(OpenMode::Exclusive));
    fresh.buf.PROJECT_NO = 2;
    if (c.takenIn) {
        ASSERT_EQ(Status::Ok, fresh->getByKey(PRO_PROJECT_KEY));
        EXPECT_EQ("cut short", trimmed(text(fresh.buf.PROJECT_NAME)));
        EXPECT_EQ(std::string(2000, 'm'), trimmed(text(fresh.buf.PROJECT_TEXT)));
    } else {
        EXPECT_EQ(Status::RecordNotFound, fresh->getByKey(PRO_PROJECT_KEY));
    }
    EXPECT_EQ(1 + (c.takenIn ? 1 : 0) + (c.writtenOver ? 1 : 0), fresh->records());
    fresh.buf.PROJECT_NO = 1;
    ASSERT_EQ(Status::Ok, fresh->getByKey(PRO_PROJECT_KEY));
    EXPECT_EQ(Status::Ok, fresh->hold(0));  // the killed stations hold nothing
    ASSERT_EQ(Status::Ok, fresh->close());
    RawDb raw{dir / "PROJECT.db"};
    EXPECT_EQ("ok", raw.scalar("PRAGMA integrity_check"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CommitCutShort,
                         ::testing::Values(Case{"TheLastStationOnItIsKilledToo", false, true, true},
                                           Case{"TheLastStationOnItClosesIt", false, false, false},
                                           Case{"ALaterWriteOverwritesIt", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zeb::test
