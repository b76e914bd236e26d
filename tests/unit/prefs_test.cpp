/*
 * Checks the preference store against real SQLite files: typed reads, exact round trips, batched
 * saving, damaged files and shared use. A test usually writes through a store, lets flush(),
 * tick() or the destructor commit, and reads the result through a second store or a separate
 * read-only connection. The inner blocks matter, because leaving one destroys the store and saves
 * what is still pending. The last test starts pairs of writer processes, follows their reports
 * through pipes, kills them at random moments and compares the file with the last balance each one
 * reported.
 */
#include "platform/core/log.hpp"
#include "platform/prefs/prefs.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using rl::PrefStore;

namespace {

// A scratch directory per test, removed afterwards.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ =
            fs::temp_directory_path() / ("redline_prefs_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "prefs.db").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Entries beside the store whose names start with "prefs.db.corrupt-".
    std::vector<fs::path> asideFiles() const {
        // rfind with position 0 is a "starts with" test. Names containing "-wal" are left out, so
        // a journal kept beside a damaged file does not count as a second one.
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0 &&
                e.path().filename().string().find("-wal") == std::string::npos)
                out.push_back(e.path());
        return out;
    }

    fs::path dir_;
    std::string path_;
};

// Comparing bits tells apart what == does not: 0.0 equals -0.0, and a NaN is unequal even to
// itself.
std::uint32_t bitsOf(float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof f);
    return u;
}

float floatOf(std::uint32_t u) {
    float f = 0.0f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Runs one query on the file through a separate connection, as another process would see it.
std::string queryText(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    // Marks a failed open, a failed query or an empty result. An SQL NULL gives an empty string
    // instead, so the two can be told apart.
    std::string out = "<error>";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(s, 0);
            // Copied into a string here, because the column's text is gone once the statement is
            // finalized.
            out = t != nullptr ? reinterpret_cast<const char*>(t) : "";
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

// If the query fails, std::stoi throws on "<error>", which fails the test instead of passing off
// an error as a count.
int rowCount(const std::string& path) {
    return std::stoi(queryText(path, "SELECT count(*) FROM prefs"));
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST_F(PrefsTest, KindsDefaultsAndMismatches) {
    PrefStore s; // memory only: the rules do not depend on the file
    EXPECT_FALSE(s.isPersistent());
    EXPECT_EQ(s.getInt("absent"), 0);
    EXPECT_EQ(s.getInt("absent", 7), 7);
    EXPECT_EQ(s.getFloat("absent"), 0.0f);
    EXPECT_EQ(s.getFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(s.getString("absent"), "");
    EXPECT_EQ(s.getString("absent", "x"), "x");
    EXPECT_FALSE(s.hasKey("absent"));

    s.setInt("i", 42);
    s.setFloat("f", 1.25f);
    s.setString("s", "hello");
    EXPECT_EQ(s.getInt("i"), 42);
    EXPECT_EQ(s.getFloat("f"), 1.25f);
    EXPECT_EQ(s.getString("s"), "hello");

    // No conversion between kinds: a read of another kind gets its default.
    EXPECT_EQ(s.getFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(s.getString("i", "d"), "d");
    // A float is not cut down to an int: reading 1.25 gives the default -1, not 1.
    EXPECT_EQ(s.getInt("f", -1), -1);
    EXPECT_EQ(s.getString("f"), "");
    EXPECT_EQ(s.getInt("s", -1), -1);
    EXPECT_EQ(s.getFloat("s"), 0.0f);
    EXPECT_TRUE(s.hasKey("i") && s.hasKey("f") && s.hasKey("s"));

    // Keys are case-sensitive.
    EXPECT_FALSE(s.hasKey("I"));

    // Writing another kind replaces kind and value.
    s.setString("i", "now text");
    EXPECT_EQ(s.getInt("i", -5), -5);
    EXPECT_EQ(s.getString("i"), "now text");
    s.setFloat("s", 3.0f);
    // The old text "hello" is gone, and 3.0 is not turned into text either, so the default comes
    // back.
    EXPECT_EQ(s.getString("s", "gone"), "gone");
    EXPECT_EQ(s.getFloat("s"), 3.0f);

    s.deleteKey("i");
    EXPECT_FALSE(s.hasKey("i"));
    EXPECT_EQ(s.getString("i"), "");
    s.deleteAll();
    EXPECT_FALSE(s.hasKey("f") || s.hasKey("s"));
}

TEST_F(PrefsTest, ValuesSurviveReopenExactly) {
    // Values that a detour through text, or a comparison with ==, could change or hide: negative
    // zero, the smallest denormal, the largest float, an infinity and a NaN with a payload.
    // 16777217 is 2^24 + 1, which a float cannot hold, so 16777216 is what gets stored.
    const std::vector<std::uint32_t> floatBits = {bitsOf(0.1f),
                                                  bitsOf(-0.0f),
                                                  bitsOf(std::numeric_limits<float>::denorm_min()),
                                                  bitsOf(std::numeric_limits<float>::max()),
                                                  bitsOf(-std::numeric_limits<float>::infinity()),
                                                  0x7fc01234u /* NaN with a payload */,
                                                  bitsOf(16777217.0f),
                                                  bitsOf(1.0f / 3.0f)};
    // The length has to be given, as a plain C string would end at the NUL and leave just "a". The
    // result serves as key and value, so both must be stored by length.
    const std::string withNul("a\0b", 3);
    {
        PrefStore s;
        ASSERT_TRUE(s.open(path_));
        EXPECT_TRUE(s.isPersistent());
        for (std::size_t i = 0; i < floatBits.size(); ++i)
            s.setFloat("f" + std::to_string(i), floatOf(floatBits[i]));
        s.setInt("max", std::numeric_limits<int>::max());
        s.setInt("min", std::numeric_limits<int>::min());
        s.setInt("zero", 0);
        s.setString("text", "Straße ✓");
        s.setString("empty", "");
        s.setString(withNul, withNul);
        s.setInt("", 5);
        // A key that would end the SQL statement if it were pasted into it. It comes back only if
        // keys are passed as data.
        s.setInt("'; DROP TABLE prefs; --", 9);
        s.setInt("gone", 1);
        s.flush();
        // The row is already on disk after the flush, so the deletion has to reach the file too;
        // dropping a pending write would not be enough.
        s.deleteKey("gone");
        s.setInt("late", 3); // left to the destructor's flush
    }
    PrefStore s;
    ASSERT_TRUE(s.open(path_));
    // The default 99 is not in the list, so a lost key cannot look like a match.
    for (std::size_t i = 0; i < floatBits.size(); ++i)
        EXPECT_EQ(bitsOf(s.getFloat("f" + std::to_string(i), 99.0f)), floatBits[i]) << "float " << i;
    EXPECT_EQ(s.getInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(s.getInt("min"), std::numeric_limits<int>::min());
    EXPECT_TRUE(s.hasKey("zero"));
    EXPECT_EQ(s.getString("text"), "Straße ✓");
    EXPECT_TRUE(s.hasKey("empty"));
    // The default "d" tells a saved empty string from a missing key.
    EXPECT_EQ(s.getString("empty", "d"), "");
    EXPECT_EQ(s.getString(withNul), withNul);
    EXPECT_EQ(s.getInt(""), 5);
    EXPECT_EQ(s.getInt("'; DROP TABLE prefs; --"), 9);
    EXPECT_FALSE(s.hasKey("gone"));
    EXPECT_EQ(s.getInt("late"), 3);
    // SQLite records WAL mode in the file itself, so a separate connection sees it as well.
    EXPECT_EQ(queryText(path_, "PRAGMA journal_mode"), "wal");
}

TEST_F(PrefsTest, DeleteAllReachesTheFile) {
    {
        PrefStore s;
        ASSERT_TRUE(s.open(path_));
        s.setInt("a", 1);
        s.setInt("b", 2);
        s.flush();
        // Both rows are on disk by now. The wipe and the write after it are saved together, and
        // their order must hold: with the wipe applied last, "c" would be lost too.
        s.deleteAll();
        s.setInt("c", 3); // written after the wipe, so it stays
    }
    PrefStore s;
    ASSERT_TRUE(s.open(path_));
    EXPECT_FALSE(s.hasKey("a") || s.hasKey("b"));
    EXPECT_EQ(s.getInt("c"), 3);
}

TEST_F(PrefsTest, UnchangedValuesAreNotPending) {
    PrefStore s;
    ASSERT_TRUE(s.open(path_));
    s.setInt("i", 1);
    s.setFloat("f", 0.5f);
    s.setString("s", "x");
    // A NaN is unequal to itself, so a store comparing with == would see a change at each write
    // and save this key again and again.
    s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    s.flush();
    const auto commits = s.commitCount();
    EXPECT_EQ(s.pendingChanges(), 0u);

    s.setInt("i", 1);
    s.setFloat("f", 0.5f);
    s.setString("s", "x");
    s.setFloat("nan", std::numeric_limits<float>::quiet_NaN()); // the same bits: no change
    s.deleteKey("never-set");
    EXPECT_EQ(s.pendingChanges(), 0u);
    s.flush();
    EXPECT_EQ(s.commitCount(), commits);

    // Same number, other kind or other bits: real changes.
    s.setFloat("i", 1.0f);
    s.setFloat("f", 0.5000001f);
    s.setFloat("zero", 0.0f);
    s.setFloat("zero", -0.0f);
    // The count is of keys, not of writes: "i" changed its kind, "f" its bits, and "zero" is new
    // and counts once although it was written twice.
    EXPECT_EQ(s.pendingChanges(), 3u);
}

TEST_F(PrefsTest, ChangesCoalesceIntoOneTransaction) {
    PrefStore s;
    ASSERT_TRUE(s.open(path_));
    // A baseline, so the checks below count only the transactions made from here on.
    const auto start = s.commitCount();
    // A busy frame: many writes, several to the same key.
    for (int i = 0; i < 500; ++i) {
        s.setFloat("valueOfX", static_cast<float>(i) / 500.0f);
        s.setInt("k" + std::to_string(i % 50), i);
    }
    // The loop makes 1000 writes, but to just 51 keys: k0 to k49 and valueOfX. Only the last value
    // of each is left to save.
    EXPECT_EQ(s.pendingChanges(), 51u);
    s.tick(); // too soon
    EXPECT_EQ(s.commitCount(), start);
    EXPECT_EQ(rowCount(path_), 0); // nothing on disk yet

    // Slightly more than the 0.1 s that must pass before tick() commits.
    std::this_thread::sleep_for(std::chrono::milliseconds(110));
    s.tick();
    EXPECT_EQ(s.commitCount(), start + 1);
    EXPECT_EQ(s.pendingChanges(), 0u);
    EXPECT_EQ(rowCount(path_), 51);

    // Frames that keep changing one key pay one transaction per 0.1 s, not one per frame.
    const auto before = s.commitCount();
    const auto t0 = std::chrono::steady_clock::now();
    int frames = 0;
    // 350 ms leave room for about three commits at one per 0.1 s. The bounds of 2 and 4 allow for
    // timing, while a commit per frame would go far beyond them.
    while (std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(350)) {
        s.setFloat("valueOfX", static_cast<float>(++frames));
        s.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(frames, 10);
    EXPECT_GE(s.commitCount() - before, 2u);
    EXPECT_LE(s.commitCount() - before, 4u);

    // flush() does not wait.
    s.setInt("now", 1);
    s.flush();
    EXPECT_EQ(queryText(path_, "SELECT value FROM prefs WHERE key = 'now'"), "1");
    // The pending count shows that nothing is left over from the flush before.
    s.flush(); // nothing left: no empty transaction
    EXPECT_EQ(s.pendingChanges(), 0u);
}

TEST_F(PrefsTest, AddIntSaturates) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // Adding this to kMax overflows even 64 bits, and so does adding -kHuge - 1, the smallest long
    // long, to kMin. Clamping a plain 64-bit sum afterwards would come too late for these cases.
    constexpr long long kHuge = std::numeric_limits<long long>::max();
    struct Case {
        int start;
        long long delta;
        int expected;
    };
    const Case cases[] = {
        {0, 50, 50},
        {100, -250, -150},
        {kMax - 10, 50, kMax},
        {kMax, 1, kMax},
        {kMin + 5, -200, kMin},
        {kMax, kHuge, kMax},
        {kMin, -kHuge - 1, kMin},
        {kMin, kHuge, kMax},
        {5, 0, 5},
    };
    PrefStore s;
    for (const Case& c : cases) {
        s.setInt("totalMoney", c.start);
        // The returned value and the stored one are both checked. For example, kMax - 10 plus 50
        // would be 40 too high and stops at kMax.
        EXPECT_EQ(s.addIntSaturating("totalMoney", c.delta), c.expected) << c.start << " + " << c.delta;
        EXPECT_EQ(s.getInt("totalMoney"), c.expected);
    }
    // An absent key, or one of another kind, counts from 0 and becomes an int.
    EXPECT_EQ(s.addIntSaturating("fresh", 5000), 5000);
    // Text is not read as a number: the result is 0 + 3 = 3, not 12 + 3 = 15.
    s.setString("text", "12");
    EXPECT_EQ(s.addIntSaturating("text", 3), 3);
    EXPECT_EQ(s.getInt("text"), 3);
}

TEST_F(PrefsTest, DamagedFilesAreMovedAsideAndTheStoreStartsFresh) {
    // A real store with enough entries to span many pages, to cut in half below.
    std::string goodBytes;
    {
        const std::string tmp = (dir_ / "good.db").string();
        {
            // The file is read only after this block, because closing the store moves the journal
            // into the main file. Read earlier, the bytes could lack part of the entries.
            PrefStore s;
            ASSERT_TRUE(s.open(tmp));
            for (int i = 0; i < 2000; ++i)
                s.setString("key" + std::to_string(i), std::string(100, 'v'));
        }
        std::ifstream f(tmp, std::ios::binary);
        goodBytes.assign(std::istreambuf_iterator<char>(f), {});
        ASSERT_GT(goodBytes.size(), 100000u);
    }
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    std::string noise(8192, '\0');
    for (char& c : noise)
        c = static_cast<char>(rng());

    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // The damage ranges from bytes that are no database at all, through a file cut in half or down
    // to its first 100 bytes, to a folder in the file's place. The folder has something inside, so
    // removing it like a plain file would not work.
    const Case cases[] = {
        {"random bytes", [&](const std::string& p) { writeBytes(p, noise); }},
        {"short text", [&](const std::string& p) { writeBytes(p, "not a database"); }},
        {"truncated",
         [&](const std::string& p) { writeBytes(p, goodBytes.substr(0, goodBytes.size() / 2)); }},
        {"header only", [&](const std::string& p) { writeBytes(p, goodBytes.substr(0, 100)); }},
        {"directory", [&](const std::string& p) { fs::create_directories(fs::path(p) / "inside"); }},
        {"foreign table",
         [&](const std::string& p) {
             // This file is a sound SQLite database, but its prefs table has other columns. SQLite
             // itself finds nothing wrong, so the store has to notice that the table is not its
             // own.
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE prefs(a, b)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ / "prefs.db");
        // Each case expects exactly one file set aside, so those of the case before must go.
        // remove_all is needed because the directory case leaves a folder behind.
        for (const auto& p : asideFiles())
            fs::remove_all(p);
        c.make(path_);

        const auto mark = rl::log::nextSeq();
        {
            PrefStore s;
            ASSERT_TRUE(s.open(path_));
            EXPECT_TRUE(s.isPersistent());
            // key0 exists in the good file, so this also shows that the truncated copy is not
            // taken over in part.
            EXPECT_FALSE(s.hasKey("key0"));
            s.setInt("after", 1);
        }
        EXPECT_EQ(rl::log::countContaining("corrupt or unreadable", mark), 1u);
        const auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        // The damaged file is kept as it was, for whoever wants to look at it.
        if (std::string(c.name) == "random bytes") {
            std::ifstream f(aside[0], std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), noise);
        }
        // The replacement must be a healthy file: it opens with the saved value, is not set aside
        // in turn, and the message count stays at one.
        PrefStore again;
        ASSERT_TRUE(again.open(path_));
        EXPECT_EQ(again.getInt("after"), 1);
        EXPECT_EQ(rl::log::countContaining("corrupt or unreadable", mark), 1u);
    }
}

TEST_F(PrefsTest, EmptyFileAndMissingFoldersAreFine) {
    // SQLite takes a file of zero length for a new, empty database, so it is not damage: nothing
    // may be moved aside or logged.
    writeBytes(path_, "");
    const auto mark = rl::log::nextSeq();
    {
        PrefStore s;
        ASSERT_TRUE(s.open(path_));
        s.setInt("x", 1);
    }
    EXPECT_TRUE(asideFiles().empty());
    EXPECT_EQ(rl::log::countContaining("prefs:", mark), 0u);

    // None of the folders a, b and c exists yet; open() has to create the whole chain.
    const std::string deep = (dir_ / "a" / "b" / "c" / "prefs.db").string();
    {
        PrefStore s;
        ASSERT_TRUE(s.open(deep));
        s.setInt("y", 2);
    }
    PrefStore s;
    ASSERT_TRUE(s.open(deep));
    EXPECT_EQ(s.getInt("y"), 2);
}

TEST_F(PrefsTest, TwoStoresOnOneFile) {
    PrefStore a;
    PrefStore b;
    ASSERT_TRUE(a.open(path_));
    ASSERT_TRUE(b.open(path_));
    a.setInt("onlyA", 1);
    a.setInt("shared", 10);
    a.flush();
    b.setInt("onlyB", 2);
    b.setInt("shared", 20); // the later writer of this key
    b.flush();
    // A still has 10 for "shared" in memory and knows nothing of B's 20. Its second commit may
    // write only the key that changed since the first; saving everything would bring the 10 back.
    a.setInt("onlyA", 3); // A's later commit must not undo B's keys
    a.flush();

    PrefStore c;
    ASSERT_TRUE(c.open(path_));
    EXPECT_EQ(c.getInt("onlyA"), 3);
    EXPECT_EQ(c.getInt("onlyB"), 2);
    EXPECT_EQ(c.getInt("shared"), 20);
    EXPECT_EQ(queryText(path_, "PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(asideFiles().empty());
}

TEST_F(PrefsTest, ALockedFileKeepsChangesPendingUntilItFrees) {
    PrefStore s;
    ASSERT_TRUE(s.open(path_));
    s.setInt("coins", 5);
    s.flush();

    // Another program holds the write lock past the store's patience.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // Takes the write lock at once without changing anything. In WAL mode readers can go on, so
    // only the store's saving is blocked.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto mark = rl::log::nextSeq();
    s.setInt("coins", 6);
    // Returns once the wait for the lock has run out. The failure is logged once, and the change
    // stays both readable and pending.
    s.flush();
    EXPECT_EQ(s.pendingChanges(), 1u);
    EXPECT_EQ(s.getInt("coins"), 6);
    EXPECT_EQ(rl::log::countContaining("could not save", mark), 1u);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // No new write is needed: the kept change goes out with this flush.
    s.flush();
    EXPECT_EQ(s.pendingChanges(), 0u);
    EXPECT_EQ(queryText(path_, "SELECT value FROM prefs WHERE key = 'coins'"), "6");
}

// ---------------------------------------------------------------------------------------------------
// Crash safety: two writer processes on one file, killed at random moments, over and over. After each
// round the file must open cleanly, pass SQLite's integrity check, hold at least every balance a writer
// reported as committed, and show no half-written transaction.

namespace {

// The parent's view of one child process. The child prints "ready" and then numbers, one per line,
// each a balance it has committed; -1 means none has been reported yet.
struct Writer {
    pid_t pid = -1;
    int out = -1; // read end of the child's stdout
    // Holds the start of a line whose end has not arrived yet.
    std::string buffer;
    long long lastCommitted = -1;
    bool ready = false;

    // Reads whatever the child printed; waits up to `waitMs` for something to arrive.
    bool pump(int waitMs) {
        // A timeout returns true, meaning the child may still print something. False comes only
        // from the read below, at the end of the pipe or on an error.
        pollfd p{out, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0) return true;
        char chunk[4096];
        const ssize_t n = ::read(out, chunk, sizeof chunk);
        if (n <= 0) return false; // the child is gone
        buffer.append(chunk, static_cast<std::size_t>(n));
        std::size_t nl;
        // Only finished lines count. After "12\n13" the last balance is 12 and "13" stays in the
        // buffer, so a number cut off by the kill is not taken for a report.
        while ((nl = buffer.find('\n')) != std::string::npos) {
            const std::string line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            if (line == "ready")
                ready = true;
            else
                lastCommitted = std::stoll(line);
        }
        return true;
    }
};

// Finds the helper beside the running test program through Linux's /proc, whatever the working
// directory is.
fs::path helperPath(const char* name) {
    return fs::read_symlink("/proc/self/exe").parent_path() / name;
}

Writer spawnWriter(const std::string& exe, const std::string& store, const std::string& prefix) {
    int fds[2];
    // Both ends close by themselves when the child starts its program. The copy made on its stdout
    // below does not carry that flag, so stdout is the child's only hold on the pipe.
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<std::string> args = {exe, store, prefix};
    // These pointers lead into the strings of `args`, which must stay unchanged until posix_spawn
    // returns. The null pointer at the end marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Writer w;
    if (posix_spawn(&w.pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) w.pid = -1;
    // The parent's own write end is closed next. If it stayed open, reading would not reach the
    // end of the pipe after the child's death, and the loop in killAndReap() would not finish.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    w.out = fds[0];
    return w;
}

// The pid must belong to a started child: kill() with -1 would signal all processes this user may
// signal. A child that was already killed may be killed again, since its pid is not reused before
// waitpid().
void killAndReap(Writer& w) {
    ::kill(w.pid, SIGKILL);
    int status = 0;
    ::waitpid(w.pid, &status, 0);
    // Reports written just before the kill are still in the pipe and count as committed. pump()
    // also returns true on a timeout, so the loop relies on the dead child's end being closed.
    while (w.pump(0)) {
    }
    ::close(w.out);
}

// Checks one writer's keys in a freshly opened store: consistent with each other and not behind.
void expectWhole(const PrefStore& s, const std::string& prefix, long long reported) {
    // The reported balance is only a lower limit, because a writer can be killed after a commit
    // and before printing it.
    const int balance = s.getInt(prefix + "balance", -1);
    if (reported >= 0) {
        EXPECT_GE(balance, reported) << prefix << ": a reported commit was lost";
    }
    // Without a positive balance there is nothing to compare the other keys with.
    if (balance <= 0) return;
    // The flags repeat the four lowest bits of the balance: 13 is 1101 in binary, so flags 0 to 3
    // are 1, 0, 1, 1. A flag from another transaction would give a half-written one away.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.getInt(prefix + "flag" + std::to_string(i), -1), (balance >> i) & 1)
            << prefix << " flag " << i;
    EXPECT_EQ(s.getString(prefix + "mirror"), std::to_string(balance)) << prefix;
    // The remainder keeps the number small enough for a float to hold its half exactly, so == is
    // fair: 1000003 gives 3 and then 1.5.
    EXPECT_EQ(s.getFloat(prefix + "half", -1.0f), static_cast<float>(balance % 1000000) * 0.5f) << prefix;
}

} // namespace

TEST_F(PrefsTest, KilledWritersNeverLoseCommitsOrCorruptTheFile) {
    const std::string exe = helperPath("prefs_killer").string();
    ASSERT_TRUE(fs::exists(exe)) << exe;
    // The seed repeats the choices and delays, but not the exact moment in the writers' work at
    // which a kill lands.
    std::mt19937 rng(20240611u);
    const std::string prefixes[2] = {"a.", "b."};
    // Kept across the rounds: the highest balance each writer has ever reported as committed.
    long long reported[2] = {-1, -1};
    int kills = 0;
    int rounds = 0;
    // Room for slow builds (sanitizers) on a busy machine; a normal build finishes its rounds in ~10 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);

    while (rounds < 300 && std::chrono::steady_clock::now() < deadline) {
        ++rounds;
        // Both writers share one file but use their own key prefix, so they compete for the lock
        // and not for values.
        Writer w[2] = {spawnWriter(exe, path_, prefixes[0]), spawnWriter(exe, path_, prefixes[1])};
        ASSERT_GT(w[0].pid, 0);
        ASSERT_GT(w[1].pid, 0);
        // Now and then kill while the store is still being opened (or even created).
        const bool early = rng() % 8 == 0;
        for (Writer& x : w) {
            // Each writer gets up to five seconds to report ready, checked in steps of 50 ms. In
            // an early round the loop is skipped and the kill may hit the opening.
            const auto waitUntil = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!early && !x.ready && std::chrono::steady_clock::now() < waitUntil) {
                ASSERT_TRUE(x.pump(50)) << "writer exited before it was ready";
            }
            ASSERT_TRUE(early || x.ready) << "writer never became ready";
        }
        // Chance decides who dies first. The other one runs on for a while and has to cope with a
        // file whose second user has just vanished.
        const int first = static_cast<int>(rng() % 2);
        for (int k = 0; k < 2; ++k) {
            Writer& x = w[(first + k) % 2];
            const auto runFor = std::chrono::microseconds(rng() % (early ? 8000 : 15000));
            const auto until = std::chrono::steady_clock::now() + runFor;
            // Both pipes are emptied all the while; a full pipe would stop a writer in its output
            // instead of letting it commit.
            while (std::chrono::steady_clock::now() < until) {
                w[0].pump(0);
                w[1].pump(0);
            }
            ::kill(x.pid, SIGKILL);
        }
        for (int k = 0; k < 2; ++k) {
            killAndReap(w[k]);
            ++kills;
            // Reports only ever move forward: the store never went back behind a commit.
            if (w[k].lastCommitted >= 0) {
                EXPECT_GT(w[k].lastCommitted, reported[k]);
                // A writer killed before its first report leaves the older value in place, and
                // that still has to hold in the checks below.
                reported[k] = w[k].lastCommitted;
            }
        }

        // Both writers are dead by now, so this is the state the kills left behind, looked at
        // before a store opens the file.
        ASSERT_EQ(queryText(path_, "PRAGMA integrity_check"), "ok") << "round " << rounds;
        PrefStore check;
        ASSERT_TRUE(check.open(path_));
        expectWhole(check, prefixes[0], reported[0]);
        expectWhole(check, prefixes[1], reported[1]);
        ASSERT_TRUE(asideFiles().empty()) << "a healthy file was taken for a damaged one";
        // The EXPECT checks do not end the test by themselves. Stopping here keeps the first
        // broken round from being buried under later ones.
        if (::testing::Test::HasFailure()) break;
    }
    // Two kills a round make this at least 50 rounds, so a run that the deadline cuts off too
    // early does not count as a pass.
    EXPECT_GE(kills, 100);
    EXPECT_GT(reported[0], 0);
    EXPECT_GT(reported[1], 0);
    std::printf("prefs kill test: %d rounds, %d kills, balances %lld / %lld\n", rounds, kills, reported[0],
                reported[1]);
}
