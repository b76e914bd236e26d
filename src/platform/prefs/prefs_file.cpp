#include "platform/prefs/prefs_file.hpp"

#include "platform/core/log.hpp"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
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

// SQLite turns a null text pointer into NULL; an empty key or value must stay an empty text.
const char* textPtr(std::string_view s) {
    return s.data() != nullptr ? s.data() : "";
}

// Busy: another copy of the game held a lock past the busy timeout while the file was being set up
// (switching to WAL needs a moment of exclusive access); worth another try.
enum class OpenResult { Ok, Damaged, Busy, Failed };

bool isDamageCode(int rc) {
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}

OpenResult classify(int rc) {
    if (isDamageCode(rc)) return OpenResult::Damaged;
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return OpenResult::Busy;
    return OpenResult::Failed;
}

std::string errorText(sqlite3* db, int rc) {
    std::string t = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return t + " (code " + std::to_string(rc) + ")";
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

} // namespace

struct PrefFile::Impl {
    DbPtr db;
    StmtPtr begin, commit, rollback, put, erase, eraseAll;
    std::string error;

    bool prepare(StmtPtr& out, const char* sql) {
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        out.reset(s);
        if (rc != SQLITE_OK) error = errorText(db.get(), rc);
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
        return rc;
    }

    // Runs SQL with no parameters; the first column of the first row (if any) lands in `firstValue`.
    int exec(const char* sql, std::string* firstValue = nullptr) {
        StmtPtr s;
        if (!prepare(s, sql)) return sqlite3_errcode(db.get());
        int rc = sqlite3_step(s.get());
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

    OpenResult tryOpen(const std::string& path, std::vector<std::pair<std::string, PrefValue>>& entries);
    bool readRow(sqlite3_stmt* s, std::pair<std::string, PrefValue>& out) const;
};

bool PrefFile::Impl::readRow(sqlite3_stmt* s, std::pair<std::string, PrefValue>& out) const {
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

OpenResult PrefFile::Impl::tryOpen(const std::string& path,
                                   std::vector<std::pair<std::string, PrefValue>>& entries) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (fs::exists(st) && !fs::is_regular_file(st) && !fs::is_symlink(st)) {
        error = "not a regular file";
        return OpenResult::Damaged;
    }

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) {
        error = errorText(raw, rc);
        return classify(rc);
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

    // The file's first read happens here: a file that is not a database fails now.
    std::string mode;
    if ((rc = exec("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return classify(rc);
    if (mode != "wal")
        log::warning("prefs: store '" + path + "' could not use WAL (journal mode " + mode + ")");
    if ((rc = exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return classify(rc);

    std::string check;
    if ((rc = exec("PRAGMA quick_check", &check)) != SQLITE_OK) return classify(rc);
    if (check != "ok") {
        error = "integrity check: " + check;
        return OpenResult::Damaged;
    }
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        error = "file is read-only";
        return OpenResult::Damaged;
    }
    if ((rc = exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type INT, value)")) != SQLITE_OK)
        return classify(rc);

    // A "prefs" table of another shape is a file we cannot use.
    StmtPtr select;
    if (!prepare(select, "SELECT key, type, value FROM prefs")) {
        const int code = sqlite3_errcode(db.get());
        return classify(code) == OpenResult::Busy ? OpenResult::Busy : OpenResult::Damaged;
    }
    std::size_t skipped = 0;
    std::pair<std::string, PrefValue> row;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        row.second = PrefValue{};
        if (readRow(select.get(), row))
            entries.push_back(row);
        else
            ++skipped;
    }
    if (rc != SQLITE_DONE) {
        error = errorText(db.get(), rc);
        return classify(rc);
    }
    if (skipped > 0)
        log::warning("prefs: ignored " + std::to_string(skipped) + " malformed entries in '" + path + "'");

    const bool ok =
        prepare(begin, "BEGIN IMMEDIATE") && prepare(commit, "COMMIT") && prepare(rollback, "ROLLBACK") &&
        prepare(put, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)") &&
        prepare(erase, "DELETE FROM prefs WHERE key = ?1") && prepare(eraseAll, "DELETE FROM prefs");
    return ok ? OpenResult::Ok : OpenResult::Failed;
}

PrefFile::PrefFile() : impl_(std::make_unique<Impl>()) {}
PrefFile::~PrefFile() {
    // Statements must go before the connection.
    impl_->begin.reset();
    impl_->commit.reset();
    impl_->rollback.reset();
    impl_->put.reset();
    impl_->erase.reset();
    impl_->eraseAll.reset();
}

bool PrefFile::open(const std::string& path,
                    const std::function<void(std::string_view, const PrefValue&)>& onEntry) {
    auto fresh = [&] {
        Impl& old = *impl_;
        old.begin.reset(), old.commit.reset(), old.rollback.reset();
        old.put.reset(), old.erase.reset(), old.eraseAll.reset();
        old.db.reset();
    };
    fresh();

    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    std::vector<std::pair<std::string, PrefValue>> entries;
    auto attempt = [&] {
        OpenResult res = impl_->tryOpen(path, entries);
        for (int tries = 1; res == OpenResult::Busy && tries < 8; ++tries) {
            fresh();
            entries.clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(25 * tries));
            res = impl_->tryOpen(path, entries);
        }
        return res;
    };
    OpenResult r = attempt();
    if (r == OpenResult::Damaged) {
        const std::string reason = impl_->error;
        fresh();
        entries.clear();
        const std::string aside = asideName(path);
        fs::rename(path, aside, ec);
        if (ec) {
            log::error("prefs: store '" + path + "' is unusable (" + reason +
                       ") and could not be moved aside: " + ec.message() +
                       "; keeping preferences in memory only");
            return false;
        }
        // The journal belongs to the damaged file; a fresh file must not pick it up.
        std::error_code ignore;
        fs::rename(path + "-wal", aside + "-wal", ignore);
        fs::remove(path + "-shm", ignore);
        log::error("prefs: store '" + path + "' is corrupt or unreadable (" + reason + "); moved aside to '" +
                   aside + "', starting fresh");
        r = attempt();
    }
    if (r != OpenResult::Ok) {
        log::error("prefs: cannot open store '" + path + "': " + impl_->error +
                   "; keeping preferences in memory only");
        fresh();
        return false;
    }
    for (const auto& [k, v] : entries)
        onEntry(k, v);
    return true;
}

bool PrefFile::isOpen() const {
    return impl_->db != nullptr;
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
        (void)impl_->run(impl_->rollback.get());
        impl_->error = keep;
    }
}

std::string PrefFile::lastError() const {
    return impl_->error;
}

} // namespace rl::prefs_detail
