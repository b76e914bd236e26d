#include "platform/prefs/prefs_file.hpp"

#include "platform/core/log.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace rl::prefs_detail {
namespace {

namespace fs = std::filesystem;

// Another copy of the game may hold the write lock for the length of one small transaction; waiting
// this long covers that with a wide margin and still never hangs the game.
constexpr int kBusyTimeoutMs = 2000;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;
using Entries = std::vector<std::pair<std::string, PrefValue>>;

// SQLite turns a null text pointer into NULL; an empty key or value must stay an empty text.
const char* textPtr(std::string_view s) {
    return s.data() != nullptr ? s.data() : "";
}

// Damaged: the file itself is bad and may be moved aside. Unavailable: the file may be fine, but it
// cannot be used for writing now; it is kept.
enum class Step { Ok, Damaged, Unavailable };

// Only what SQLite says about the file's content counts as damage: never an I/O error, a full disk,
// missing rights or a lock, all of which can hit a perfectly healthy file.
bool isDamage(int rc, const std::string& message) {
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    case SQLITE_ERROR:
        // A file of a newer format (its schema format number is beyond what this SQLite reads): it has
        // no code of its own, only these words.
        return message.find("unsupported file format") != std::string::npos;
    default:
        return false;
    }
}

std::string errorText(sqlite3* db, int rc) {
    std::string t = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return t + " (code " + std::to_string(rc) + ")";
}

bool onReadOnlyDisk(const std::string& path) {
    struct statvfs st {};
    const fs::path p = fs::path(path);
    const std::string dir = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    return ::statvfs(dir.c_str(), &st) == 0 && (st.f_flag & ST_RDONLY) != 0;
}

// Rights as they apply to this process (its effective user), as the opens below will meet them.
bool allowed(const std::string& path, int mode) {
    return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

bool writableByUs(const std::string& path) {
    return allowed(path, W_OK);
}

// What a failure means for the player, from SQLite's code, the system error behind it and the file's
// rights. `openedReadOnly`: SQLite could open the file for reading only.
PrefProblem problemOf(int rc, int sysErrno, const std::string& path, bool openedReadOnly) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_FULL || sysErrno == ENOSPC || sysErrno == EDQUOT) return PrefProblem::DiskFull;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return PrefProblem::Busy;
    const bool denied = openedReadOnly || primary == SQLITE_READONLY || primary == SQLITE_PERM ||
                        primary == SQLITE_CANTOPEN || primary == SQLITE_AUTH || sysErrno == EACCES ||
                        sysErrno == EPERM || sysErrno == EROFS;
    if (!denied) return PrefProblem::WriteError;
    if (sysErrno == EROFS || onReadOnlyDisk(path)) return PrefProblem::ReadOnlyDisk;
    if (openedReadOnly) return PrefProblem::ReadOnlyFile;
    // The journal (or the shared-memory index beside it) could not be made next to the file.
    if (rc == SQLITE_READONLY_CANTINIT || rc == SQLITE_READONLY_DIRECTORY) return PrefProblem::ReadOnlyFolder;
    std::error_code ec;
    if (fs::exists(path, ec) && !writableByUs(path)) return PrefProblem::ReadOnlyFile;
    const fs::path parent = fs::path(path).parent_path();
    if (!writableByUs(parent.empty() ? std::string(".") : parent.string()))
        return PrefProblem::ReadOnlyFolder;
    return primary == SQLITE_READONLY ? PrefProblem::ReadOnlyFile : PrefProblem::WriteError;
}

// A free name next to the file for keeping a damaged store, so that nobody's data is ever deleted.
std::string asideName(const std::string& path) {
    const std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::error_code ec;
    std::string name = base;
    for (int n = 1; fs::exists(fs::symlink_status(name, ec)) && n < 1000; ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// The journal and the shared-memory index that SQLite made beside the file while it could only be
// read carry the file's rights of that time. Once the file can be written again, a read-only
// companion would keep every write failing, so it gets the file's own rights back (only when it is
// ours to change; otherwise SQLite reports the failure as usual).
void restoreCompanionRights(const std::string& path) {
    struct stat db {};
    if (::stat(path.c_str(), &db) != 0) return;
    for (const char* suffix : {"-shm", "-wal"}) {
        const std::string companion = path + suffix;
        struct stat st {};
        if (::lstat(companion.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (writableByUs(companion)) continue;
        (void)::chmod(companion.c_str(), db.st_mode & 0777);
    }
}

// "file:" URI of a path, for opening with URI parameters.
std::string fileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool readRow(sqlite3_stmt* s, std::pair<std::string, PrefValue>& out) {
    if (sqlite3_column_type(s, 0) == SQLITE_NULL) return false;
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    out.first.assign(k != nullptr ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    const sqlite3_int64 kind = sqlite3_column_int64(s, 1);
    const int storage = sqlite3_column_type(s, 2);
    PrefValue& v = out.second;
    v.kind = static_cast<std::uint8_t>(kind);
    if (kind == 0 || kind == 1) {
        if (kind == 1 && storage == SQLITE_FLOAT) {
            // Written by hand or by another tool: take the number rather than the bit pattern.
            const float f = static_cast<float>(sqlite3_column_double(s, 2));
            std::memcpy(&v.i, &f, sizeof f);
            return true;
        }
        if (storage != SQLITE_INTEGER) return false;
        const sqlite3_int64 n = sqlite3_column_int64(s, 2);
        if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
            return false;
        v.i = static_cast<std::int32_t>(n);
        return true;
    }
    if (kind == 2 && (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
        const auto* t = static_cast<const char*>(sqlite3_column_blob(s, 2));
        v.s.assign(t != nullptr ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
        return true;
    }
    return false;
}

// Reads every entry of the "prefs" table. SQLITE_OK with the entries, or the code of the failure;
// a file without the table has no entries. `shapeError`: the table exists in another shape.
int readEntries(sqlite3* db, const std::string& path, Entries& out, bool& shapeError) {
    shapeError = false;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &raw, nullptr);
    StmtPtr select(raw);
    if (rc != SQLITE_OK) {
        const std::string msg = sqlite3_errmsg(db);
        if ((rc & 0xff) == SQLITE_ERROR && msg.rfind("no such table", 0) == 0) return SQLITE_OK;
        shapeError = (rc & 0xff) == SQLITE_ERROR && !isDamage(rc, msg);
        return rc;
    }
    std::size_t skipped = 0;
    std::pair<std::string, PrefValue> row;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        row.second = PrefValue{};
        if (readRow(select.get(), row))
            out.push_back(row);
        else
            ++skipped;
    }
    if (rc != SQLITE_DONE) return rc;
    if (skipped > 0)
        log::warning("prefs: ignored " + std::to_string(skipped) + " malformed entries in '" + path + "'");
    return SQLITE_OK;
}

} // namespace

struct PrefFile::Impl {
    DbPtr db;
    StmtPtr begin, commit, rollback, put, erase, eraseAll;
    std::string path;
    std::string error;
    int lastRc = SQLITE_OK;
    int lastErrno = 0;
    bool readOnly = false; // SQLite opened the file for reading only
    bool entriesRead = false;

    void closeDb() {
        begin.reset(), commit.reset(), rollback.reset();
        put.reset(), erase.reset(), eraseAll.reset();
        db.reset();
        readOnly = false;
    }

    // Notes a failure; returns how to take it.
    Step fail(int rc) {
        lastRc = rc;
        lastErrno = db != nullptr ? sqlite3_system_errno(db.get()) : 0;
        if (error.empty()) error = errorText(db.get(), rc);
        return isDamage(rc, error) ? Step::Damaged : Step::Unavailable;
    }

    bool prepare(StmtPtr& out, const char* sql) {
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        out.reset(s);
        if (rc != SQLITE_OK) {
            error = errorText(db.get(), rc);
            lastRc = rc;
            lastErrno = sqlite3_system_errno(db.get());
        }
        return rc == SQLITE_OK;
    }

    // Runs a prepared statement to completion. Returns the SQLite code of the failure, or SQLITE_OK.
    int run(sqlite3_stmt* s) {
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (rc == SQLITE_DONE) return SQLITE_OK;
        error = errorText(db.get(), rc);
        lastRc = rc;
        lastErrno = sqlite3_system_errno(db.get());
        return rc;
    }

    // Runs SQL with no parameters; the first column of the first row (if any) lands in `firstValue`.
    int exec(const char* sql, std::string* firstValue = nullptr) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr);
        StmtPtr s(raw);
        if (rc != SQLITE_OK) {
            error = errorText(db.get(), rc);
            return rc;
        }
        rc = sqlite3_step(s.get());
        if (rc == SQLITE_ROW && firstValue != nullptr) {
            const auto* t = sqlite3_column_text(s.get(), 0);
            *firstValue = t != nullptr ? reinterpret_cast<const char*>(t) : "";
        }
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(s.get());
        if (rc == SQLITE_DONE) return SQLITE_OK;
        error = errorText(db.get(), rc);
        return rc;
    }

    Step tryOpen(Entries& entries);
    Step attempt(Entries& entries, bool waitWhileBusy);
    bool readSnapshot(Entries& entries);
};

Step PrefFile::Impl::tryOpen(Entries& entries) {
    closeDb();
    error.clear();
    lastRc = SQLITE_OK;
    lastErrno = 0;
    entriesRead = false;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (fs::exists(st) && !fs::is_regular_file(st) && !fs::is_symlink(st)) {
        error = "not a regular file";
        return Step::Damaged;
    }

    if (fs::exists(st) && !writableByUs(path)) {
        // Not opened for writing at all: SQLite would make its shared-memory index beside a read-only
        // file read-only too, and that index would keep the file unwritable after its rights come back.
        lastErrno = errno;
        lastRc = SQLITE_READONLY;
        readOnly = true;
        error = "the file can only be read";
        return Step::Unavailable;
    }
    restoreCompanionRights(path);

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    readOnly = sqlite3_db_readonly(db.get(), "main") == 1;

    // The file's first read happens here: a file that is not a database fails now.
    std::string mode;
    if ((rc = exec("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc);
    if ((rc = exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);

    std::string check;
    if ((rc = exec("PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        error = "integrity check: " + check;
        return Step::Damaged;
    }
    if (readOnly) {
        // Readable but not writable: take what it holds and keep it as it is.
        bool shape = false;
        rc = readEntries(db.get(), path, entries, shape);
        entriesRead = rc == SQLITE_OK;
        if (!entriesRead) entries.clear();
        error = "the file can only be read";
        lastRc = SQLITE_READONLY;
        return Step::Unavailable;
    }
    if (mode != "wal")
        log::warning("prefs: store '" + path + "' could not use WAL (journal mode " + mode + ")");
    if ((rc = exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type INT, value)")) != SQLITE_OK)
        return fail(rc);

    // A "prefs" table of another shape is a file we cannot use.
    bool shape = false;
    rc = readEntries(db.get(), path, entries, shape);
    if (rc != SQLITE_OK) {
        entries.clear();
        const Step s = fail(rc);
        return shape ? Step::Damaged : s;
    }
    entriesRead = true;

    const bool ok =
        prepare(begin, "BEGIN IMMEDIATE") && prepare(commit, "COMMIT") && prepare(rollback, "ROLLBACK") &&
        prepare(put, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)") &&
        prepare(erase, "DELETE FROM prefs WHERE key = ?1") && prepare(eraseAll, "DELETE FROM prefs");
    return ok ? Step::Ok : Step::Unavailable;
}

Step PrefFile::Impl::attempt(Entries& entries, bool waitWhileBusy) {
    Step s = tryOpen(entries);
    // Busy: another copy of the game held a lock past the busy timeout while the file was being set
    // up (switching to WAL needs a moment of exclusive access); worth a few more tries.
    auto busy = [&] { return (lastRc & 0xff) == SQLITE_BUSY || (lastRc & 0xff) == SQLITE_LOCKED; };
    for (int tries = 1; waitWhileBusy && s == Step::Unavailable && busy() && tries < 8; ++tries) {
        entries.clear();
        closeDb();
        std::this_thread::sleep_for(std::chrono::milliseconds(25 * tries));
        s = tryOpen(entries);
    }
    return s;
}

// The entries of a file that cannot be opened for writing: read-only first (a read-only file, a lock
// held elsewhere), then as an unchanging file, which needs nothing beside it (a full disk or a
// read-only folder, where the shared-memory index cannot be made).
bool PrefFile::Impl::readSnapshot(Entries& entries) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (!fs::exists(st)) return true; // nothing saved yet: nothing to miss
    if (!fs::is_regular_file(st) && !fs::is_symlink(st)) return false;
    // Read as unchanging, the file shows nothing of what its journal holds: only worth it when the
    // journal is empty, or the values read would be older than the saved ones.
    const auto journal = fs::file_size(path + "-wal", ec);
    const bool journalEmpty = ec || journal == 0;
    // With an empty journal, reading it as unchanging comes first: it needs nothing made beside the
    // file (a read of a read-only file in a writable folder would leave a read-only index behind).
    const std::string immutable = fileUri(path) + "?immutable=1";
    std::vector<std::string> names;
    if (journalEmpty) names.push_back(immutable);
    names.push_back(path);
    for (const std::string& name : names) {
        entries.clear();
        sqlite3* raw = nullptr;
        const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX |
                          (&name == &names.front() && journalEmpty ? SQLITE_OPEN_URI : 0);
        const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
        DbPtr snap(raw);
        if (rc != SQLITE_OK) continue;
        sqlite3_extended_result_codes(snap.get(), 1);
        sqlite3_busy_timeout(snap.get(), kBusyTimeoutMs);
        bool shape = false;
        if (readEntries(snap.get(), path, entries, shape) == SQLITE_OK) return true;
    }
    entries.clear();
    return false;
}

PrefFile::PrefFile() : impl_(std::make_unique<Impl>()) {}
PrefFile::~PrefFile() {
    // Statements must go before the connection.
    impl_->closeDb();
}

void PrefFile::close() {
    impl_->closeDb();
}

OpenReport PrefFile::open(const std::string& path, OpenMode mode,
                          const std::function<void(std::string_view, const PrefValue&)>& onEntry) {
    Impl& f = *impl_;
    f.closeDb();
    f.path = path;
    OpenReport rep;

    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && mode != OpenMode::ReadOnly) fs::create_directories(parent, ec);

    Entries entries;
    if (mode != OpenMode::ReadOnly) {
        Step s = f.attempt(entries, mode == OpenMode::Repair);
        if (s == Step::Damaged) {
            const std::string reason = f.error;
            f.closeDb();
            entries.clear();
            const std::string aside = asideName(path);
            fs::rename(path, aside, ec);
            if (ec) {
                log::error("prefs: store '" + path + "' is unusable (" + reason +
                           ") and could not be moved aside: " + ec.message() +
                           "; keeping preferences in memory only");
                rep.problem = PrefProblem::Unusable;
                rep.detail = reason + "; could not be moved aside: " + ec.message();
                return rep;
            }
            // The journal belongs to the damaged file; a fresh file must not pick it up.
            std::error_code ignore;
            fs::rename(path + "-wal", aside + "-wal", ignore);
            fs::remove(path + "-shm", ignore);
            log::error("prefs: store '" + path + "' is corrupt or unreadable (" + reason +
                       "); moved aside to '" + aside + "', starting fresh");
            rep.setAside = aside;
            rep.damage = reason;
            s = f.attempt(entries, mode == OpenMode::Repair);
        }
        if (s == Step::Ok) {
            rep.writable = true;
            rep.loaded = true;
            for (const auto& [k, v] : entries)
                onEntry(k, v);
            return rep;
        }
        rep.problem =
            s == Step::Damaged ? PrefProblem::Unusable : problemOf(f.lastRc, f.lastErrno, path, f.readOnly);
        rep.detail = f.error;
        rep.loaded = s != Step::Damaged && f.entriesRead;
        f.closeDb();
    }
    if (!rep.loaded) {
        entries.clear();
        rep.loaded = f.readSnapshot(entries);
        if (!rep.loaded && mode != OpenMode::ReadOnly && !allowed(path, R_OK) && errno == EACCES)
            rep.problem = PrefProblem::Unreadable;
    }
    if (rep.loaded)
        for (const auto& [k, v] : entries)
            onEntry(k, v);
    return rep;
}

bool PrefFile::isOpen() const {
    return impl_->db != nullptr && impl_->begin != nullptr;
}

bool PrefFile::begin() {
    return isOpen() && impl_->run(impl_->begin.get()) == SQLITE_OK;
}
bool PrefFile::eraseAll() {
    return impl_->run(impl_->eraseAll.get()) == SQLITE_OK;
}

bool PrefFile::put(std::string_view key, const PrefValue& v) {
    sqlite3_stmt* s = impl_->put.get();
    sqlite3_bind_text(s, 1, textPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, v.kind);
    if (v.kind == 2)
        sqlite3_bind_text(s, 3, textPtr(v.s), static_cast<int>(v.s.size()), SQLITE_STATIC);
    else
        sqlite3_bind_int(s, 3, v.i);
    return impl_->run(s) == SQLITE_OK;
}

bool PrefFile::erase(std::string_view key) {
    sqlite3_stmt* s = impl_->erase.get();
    sqlite3_bind_text(s, 1, textPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
    return impl_->run(s) == SQLITE_OK;
}

bool PrefFile::commit() {
    return impl_->run(impl_->commit.get()) == SQLITE_OK;
}

void PrefFile::rollback() {
    if (isOpen() && sqlite3_get_autocommit(impl_->db.get()) == 0) {
        const std::string keep = impl_->error;
        const int rc = impl_->lastRc;
        const int err = impl_->lastErrno;
        (void)impl_->run(impl_->rollback.get());
        impl_->error = keep;
        impl_->lastRc = rc;
        impl_->lastErrno = err;
    }
}

std::string PrefFile::lastError() const {
    return impl_->error;
}

PrefProblem PrefFile::lastProblem() const {
    return problemOf(impl_->lastRc, impl_->lastErrno, impl_->path, impl_->readOnly);
}

// ---------------------------------------------------------------- the folder lock

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

FolderLock::Result FolderLock::acquire(const std::string& path) {
    if (fd_ >= 0) return Result::Held;
    // Close-on-exec: an opened browser must not go on holding the game's lock.
    bool canWrite = true;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (fd < 0) {
        // A read-only folder or lock file still lets a reader take the lock.
        canWrite = false;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    }
    if (fd < 0) return Result::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        return e == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
    }
    fd_ = fd;
    if (canWrite) {
        // Who holds it, for the other copy's message.
        const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
        if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
            // The pid is only a courtesy; the lock holds without it.
        }
    }
    return Result::Held;
}

long FolderLock::holderPid(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return 0;
    char buf[32] = {};
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(buf, &end, 10);
    return pid > 0 && end != buf ? pid : 0;
}

} // namespace rl::prefs_detail
