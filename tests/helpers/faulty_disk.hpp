#pragma once
// A disk that can fill up, for tests of the preference store: an SQLite file system (VFS) wrapped
// around the default one and installed as the default, so that every connection the store opens goes
// through it. While `full` is set it behaves as a full disk does: a write that needs new space fails
// with SQLITE_FULL, a shared-memory index cannot grow (SQLITE_IOERR_SHMSIZE), and the system error
// behind a failure reads ENOSPC; overwriting space a file already has still works, as it does on a
// real disk. Nothing else changes.
//
//     rl::test::FaultyDisk disk;   // installed until it goes out of scope
//     disk.setFull(true);
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rl::test {

class FaultyDisk {
public:
    FaultyDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "redline-faulty-disk";
        vfs_.pAppData = this;
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = &FaultyDisk::open;
        vfs_.xGetLastError = &FaultyDisk::lastError;
        sqlite3_vfs_register(&vfs_, 1);
        active() = this;
    }
    ~FaultyDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
        active() = nullptr;
    }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    void setFull(bool full) {
        full_ = full;
        if (!full) lastErrno_ = 0;
    }
    [[nodiscard]] bool full() const { return full_; }
    // Writes refused so far, for tests that want to see the disk was in the way.
    [[nodiscard]] int refusals() const { return refusals_; }

    static FaultyDisk*& active() {
        static FaultyDisk* disk = nullptr;
        return disk;
    }

private:
    // Our file, followed in memory by the wrapped file system's own (SQLite aligns files to 8 bytes,
    // and so does this struct's size).
    struct File {
        sqlite3_file base;
        FaultyDisk* disk;
        int shmRegions; // regions of the shared-memory index this file has mapped
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static_assert(sizeof(File) % 8 == 0 && alignof(File) <= 8);

    static File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

    int refuse(int code) {
        ++refusals_;
        lastErrno_ = ENOSPC;
        return code;
    }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* disk = static_cast<FaultyDisk*>(vfs->pAppData);
        File* f = of(file);
        f->base.pMethods = nullptr;
        f->disk = disk;
        f->shmRegions = 0;
        const int rc = disk->real_->xOpen(disk->real_, name, f->real(), flags, outFlags);
        if (rc != SQLITE_OK) return rc;
        if (f->real()->pMethods == nullptr) return rc;
        f->base.pMethods = &methods();
        return rc;
    }

    static int lastError(sqlite3_vfs* vfs, int n, char* out) {
        auto* disk = static_cast<FaultyDisk*>(vfs->pAppData);
        if (disk->full_ && disk->lastErrno_ != 0) return disk->lastErrno_;
        return disk->real_->xGetLastError(disk->real_, n, out);
    }

    static const sqlite3_io_methods* realMethods(sqlite3_file* f) { return of(f)->real()->pMethods; }

    static const sqlite3_io_methods& methods() {
        static const sqlite3_io_methods m = [] {
            sqlite3_io_methods io{};
            io.iVersion = 3;
            io.xClose = [](sqlite3_file* f) { return realMethods(f)->xClose(of(f)->real()); };
            io.xRead = [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
                return realMethods(f)->xRead(of(f)->real(), buf, n, at);
            };
            io.xWrite = [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
                File* ff = of(f);
                if (ff->disk->full_) {
                    sqlite3_int64 size = 0;
                    if (realMethods(f)->xFileSize(ff->real(), &size) != SQLITE_OK || at + n > size)
                        return ff->disk->refuse(SQLITE_FULL);
                }
                return realMethods(f)->xWrite(ff->real(), buf, n, at);
            };
            io.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                File* ff = of(f);
                sqlite3_int64 now = 0;
                if (ff->disk->full_ && realMethods(f)->xFileSize(ff->real(), &now) == SQLITE_OK && size > now)
                    return ff->disk->refuse(SQLITE_FULL);
                return realMethods(f)->xTruncate(ff->real(), size);
            };
            io.xSync = [](sqlite3_file* f, int flags) { return realMethods(f)->xSync(of(f)->real(), flags); };
            io.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return realMethods(f)->xFileSize(of(f)->real(), size);
            };
            io.xLock = [](sqlite3_file* f, int l) { return realMethods(f)->xLock(of(f)->real(), l); };
            io.xUnlock = [](sqlite3_file* f, int l) { return realMethods(f)->xUnlock(of(f)->real(), l); };
            io.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return realMethods(f)->xCheckReservedLock(of(f)->real(), out);
            };
            io.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                File* ff = of(f);
                // Growing a file ahead of time needs space too.
                if (ff->disk->full_ && op == SQLITE_FCNTL_SIZE_HINT) return ff->disk->refuse(SQLITE_FULL);
                return realMethods(f)->xFileControl(ff->real(), op, arg);
            };
            io.xSectorSize = [](sqlite3_file* f) { return realMethods(f)->xSectorSize(of(f)->real()); };
            io.xDeviceCharacteristics = [](sqlite3_file* f) {
                return realMethods(f)->xDeviceCharacteristics(of(f)->real());
            };
            io.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
                File* ff = of(f);
                if (realMethods(f)->iVersion < 2) return SQLITE_IOERR;
                if (ff->disk->full_ && extend != 0 && region >= ff->shmRegions) {
                    *out = nullptr;
                    return ff->disk->refuse(SQLITE_IOERR_SHMSIZE);
                }
                const int rc = realMethods(f)->xShmMap(ff->real(), region, size, extend, out);
                if (rc == SQLITE_OK && *out != nullptr) ff->shmRegions = std::max(ff->shmRegions, region + 1);
                return rc;
            };
            io.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return realMethods(f)->xShmLock(of(f)->real(), offset, n, flags);
            };
            io.xShmBarrier = [](sqlite3_file* f) { realMethods(f)->xShmBarrier(of(f)->real()); };
            io.xShmUnmap = [](sqlite3_file* f, int del) {
                of(f)->shmRegions = 0;
                return realMethods(f)->xShmUnmap(of(f)->real(), del);
            };
            io.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
                if (realMethods(f)->iVersion < 3) {
                    *out = nullptr;
                    return SQLITE_OK;
                }
                return realMethods(f)->xFetch(of(f)->real(), at, n, out);
            };
            io.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
                if (realMethods(f)->iVersion < 3) return SQLITE_OK;
                return realMethods(f)->xUnfetch(of(f)->real(), at, p);
            };
            return io;
        }();
        return m;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    bool full_ = false;
    int lastErrno_ = 0;
    int refusals_ = 0;
};

} // namespace rl::test
