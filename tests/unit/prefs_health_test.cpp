// The preference store never gives up a healthy file: a full disk, missing rights or a second copy
// keep the file as it is, the store plays on in memory, says why, and saves everything once it can.
// The whole game against the same faults: progress_faults_test.cpp.
#include "../helpers/faulty_disk.hpp"
#include "platform/core/log.hpp"
#include "platform/prefs/prefs.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using rl::PrefHealth;
using rl::PrefOpenOptions;
using rl::PrefProblem;
using rl::PrefStore;

namespace {

// Each test starts with a closed, healthy store file holding three values, in a folder of its own.
// saved(), bytes() and nothingSetAside() look at the disk without going through a store, so they
// show what was really written rather than what a store remembers.
class PrefsHealth : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep parallel runs out of each other's folders.
        // remove_all then clears leftovers of an earlier process that had the same id.
        dir_ =
            fs::temp_directory_path() / ("redline_health_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Under root the tests go on as another user, and that user must be able to create files
        // here, such as SQLite's journal files. Setting the rights explicitly also undoes whatever
        // the umask took away.
        fs::permissions(dir_, fs::perms::all);
        path_ = (dir_ / "prefs.sqlite").string();
        // This store lives only until SetUp returns. Its destructor writes the three values and
        // closes the file, so a test finds them on disk and no connection left open.
        PrefStore s;
        ASSERT_TRUE(s.open(path_));
        s.setInt("totalMoney", 1234);
        s.setInt("unLockLevels", 5);
        s.setString("redline.chain", "money");
    }
    void TearDown() override {
        std::error_code ec;
        // A test may leave the folder read-only, and entries of such a folder cannot be deleted
        // without root rights. The rights therefore come back first, and the error_code overloads
        // keep a failed cleanup from throwing.
        fs::permissions(dir_, fs::perms::all, ec);
        fs::remove_all(dir_, ec);
    }

    // The saved values, read through a connection of its own.
    int saved(const char* key) const {
        sqlite3* db = nullptr;
        // Stays -1 when the file cannot be opened, the query fails or the key has no row, so a
        // missing value cannot pass for one of the expected numbers.
        int out = -1;
        if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr) ==
                SQLITE_OK) {
                sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
                if (sqlite3_step(s) == SQLITE_ROW) out = sqlite3_column_int(s, 0);
            }
            // Finalizing a null statement does nothing, so this also covers a failed prepare. The
            // connection is closed even after a failed open, because SQLite usually hands out a
            // handle then too.
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        return out;
    }

    [[nodiscard]] bool nothingSetAside() const {
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos) return false;
        return true;
    }

    // Reads the main database file only. Changes still sitting in a -wal file beside it would not
    // show up here.
    std::string bytes() const {
        std::ifstream f(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    fs::path dir_;
    std::string path_;
};

// File rights apply to this process while it lives: as root, the effective user becomes "nobody".
class Unprivileged {
public:
    // Root passes over file rights, so the tests on rights would prove nothing without this
    // switch. Only the effective ids change; the real user stays root, which is what lets the
    // destructor and asOwner() switch back.
    Unprivileged() {
        if (::geteuid() != 0) {
            ok_ = true;
            return;
        }
        // The group goes first: once the user is no longer root, the change to a foreign group
        // would be refused.
        ok_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
        // Set even if one of the two calls failed, so that the destructor also takes back a switch
        // that was only half done.
        switched_ = true;
    }
    ~Unprivileged() {
        if (switched_) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
    }
    // A copy's destructor would give root rights back while the original still counts on being
    // without them.
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;
    [[nodiscard]] bool ok() const { return ok_; }
    // Runs `f` as the files' owner (who changes their rights), then goes back.
    template <class F> void asOwner(F&& f) {
        // SetUp created the files as root, and only their owner or root may change the rights.
        // Without a switch the process owns the files itself and `f` simply runs.
        if (switched_) (void)::seteuid(0);
        f();
        if (switched_) (void)::seteuid(65534);
    }

private:
    bool ok_ = false;
    bool switched_ = false;
};

constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kReadWrite =
    kReadOnly | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
// The execute bits let the folder be passed through. Without them the file inside could not be
// reached at all, and the case would be about an unreadable file instead of a read-only folder.
constexpr fs::perms kFolderReadOnly =
    kReadOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

} // namespace

TEST_F(PrefsHealth, AFullDiskKeepsTheFileAndSavesOnceThereIsRoom) {
    struct Case {
        const char* name;
        bool fullBeforeOpen;
    };
    for (const Case c : {Case{"full before the store opens", true}, Case{"fills while it is open", false}}) {
        SCOPED_TRACE(c.name);
        // Declared before the store, so it is destroyed after it: the store's last save still runs
        // with this disk in place.
        rl::test::FaultyDisk disk;
        disk.setFull(c.fullBeforeOpen);
        const auto mark = rl::log::nextSeq();
        PrefStore s;
        // open() returns false when the store cannot save, yet the values were loaded, as the next
        // two reads show.
        EXPECT_EQ(s.open(path_), !c.fullBeforeOpen);
        EXPECT_EQ(s.getInt("totalMoney"), 1234);
        EXPECT_EQ(s.getInt("unLockLevels"), 5);
        // Repeats the setting in the first case; in the second the disk fills only now. From here
        // on both cases must behave alike.
        disk.setFull(true);
        s.setInt("totalMoney", 1434);
        s.flush();
        EXPECT_FALSE(s.isPersistent());
        EXPECT_EQ(s.health().problem, PrefProblem::DiskFull);
        EXPECT_NE(rl::describeProblem(s.health()).find("the disk is full"), std::string::npos);
        // One pending key: only totalMoney differs from the file. The values merely loaded from it
        // do not wait to be saved.
        EXPECT_EQ(s.pendingChanges(), 1u);
        EXPECT_EQ(s.getInt("totalMoney"), 1434);
        // Shows that the simulated fault was really met, so the checks above did not pass for some
        // other reason.
        EXPECT_GT(disk.refusals(), 0);
        EXPECT_EQ(rl::log::countContaining("corrupt or unreadable", mark), 0u);
        EXPECT_TRUE(nothingSetAside());

        // The version moves only when the health changes. A repeated failure of the same kind
        // leaves it alone, while the recovery below raises it.
        const auto version = s.healthVersion();
        s.flush(); // still full: no change to report
        EXPECT_EQ(s.healthVersion(), version);

        disk.setFull(false);
        s.flush();
        EXPECT_TRUE(s.isPersistent());
        EXPECT_EQ(s.health().problem, PrefProblem::None);
        EXPECT_GT(s.healthVersion(), version);
        EXPECT_EQ(s.pendingChanges(), 0u);
        EXPECT_EQ(saved("totalMoney"), 1434);
        EXPECT_EQ(saved("unLockLevels"), 5);
        s.setInt("totalMoney", 1234); // the next case starts from the same progress
    }
}

TEST_F(PrefsHealth, ReadOnlyFileAndFolderKeepTheValuesAndSaveOnceWritable) {
    struct Case {
        const char* name;
        fs::perms file;
        fs::perms folder;
        PrefProblem problem;
        const char* words;
    };
    // The second case keeps the file itself writable. Saving still fails there, because SQLite has
    // to create its journal files in the folder.
    const Case cases[] = {
        {"read-only file", kReadOnly, fs::perms::all, PrefProblem::ReadOnlyFile,
         "the progress file is read-only"},
        {"read-only folder", kReadWrite, kFolderReadOnly, PrefProblem::ReadOnlyFolder,
         "the progress folder is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::permissions(path_, c.file);
        fs::permissions(dir_, c.folder);
        const std::string before = bytes();
        {
            // Declared before the store, so the store is also closed without root rights. The
            // block ends before the checks below, which run as the original user again.
            Unprivileged user;
            if (!user.ok()) GTEST_SKIP() << "cannot become an unprivileged user";
            PrefStore s;
            EXPECT_FALSE(s.open(path_, PrefOpenOptions{.ownFolder = true}));
            EXPECT_EQ(s.health().problem, c.problem);
            EXPECT_NE(rl::describeProblem(s.health()).find(c.words), std::string::npos);
            EXPECT_EQ(s.getInt("totalMoney"), 1234);
            EXPECT_EQ(s.getInt("unLockLevels"), 5);
            // 1234 + 200 = 1434 is held in memory only, as the unchanged bytes of the file show.
            s.addIntSaturating("totalMoney", 200);
            s.flush();
            EXPECT_EQ(s.pendingChanges(), 1u);
            EXPECT_EQ(bytes(), before);

            // The rights come back while the game runs: the next attempt saves everything.
            user.asOwner([&] {
                fs::permissions(path_, kReadWrite);
                fs::permissions(dir_, fs::perms::all);
            });
            s.flush();
            EXPECT_EQ(s.health().problem, PrefProblem::None) << s.health().detail;
            EXPECT_EQ(s.pendingChanges(), 0u);
        }
        EXPECT_EQ(saved("totalMoney"), 1434);
        EXPECT_EQ(saved("unLockLevels"), 5);
        EXPECT_TRUE(nothingSetAside());
        // Puts 1234 back for the next case; the destructor saves it at the end of the iteration.
        PrefStore reset;
        ASSERT_TRUE(reset.open(path_));
        reset.setInt("totalMoney", 1234);
    }
}

TEST_F(PrefsHealth, AnUnreadableStartLetsTheSavedProgressWinOverChangesMadeMeanwhile) {
    fs::permissions(path_, fs::perms::none);
    // Comes after the rights are taken away, since the new user would not be allowed to change
    // them.
    Unprivileged user;
    if (!user.ok()) GTEST_SKIP() << "cannot become an unprivileged user";
    PrefStore s;
    EXPECT_FALSE(s.open(path_));
    EXPECT_EQ(s.health().problem, PrefProblem::Unreadable) << s.health().detail;
    EXPECT_EQ(s.getInt("totalMoney", -1), -1); // nothing could be read
    s.setInt("totalMoney", 50);                // played on from nothing
    s.setInt("BikeSelect", 2);                 // a key the file does not have
    s.flush();
    EXPECT_EQ(s.pendingChanges(), 2u);

    user.asOwner([&] { fs::permissions(path_, kReadWrite); });
    // This store had never read the file, so on recovery the file wins for keys it holds: the 50
    // gives way to 1234. BikeSelect has no row there and its 2 is saved. In the read-only test the
    // values were loaded first, and there the change wins.
    s.flush();
    EXPECT_EQ(s.health().problem, PrefProblem::None);
    EXPECT_EQ(s.getInt("totalMoney"), 1234);
    EXPECT_EQ(s.getInt("unLockLevels"), 5);
    EXPECT_EQ(s.getInt("BikeSelect"), 2);
    EXPECT_EQ(saved("totalMoney"), 1234);
    EXPECT_EQ(saved("BikeSelect"), 2);
}

TEST_F(PrefsHealth, OneStorePerFolderTheOtherPlaysApart) {
    PrefStore first;
    ASSERT_TRUE(first.open(path_, PrefOpenOptions{.ownFolder = true}));
    EXPECT_EQ(first.health().problem, PrefProblem::None);

    {
        PrefStore second;
        EXPECT_FALSE(second.open(path_, PrefOpenOptions{.ownFolder = true}));
        EXPECT_EQ(second.health().problem, PrefProblem::OtherCopy);
        // Both stores live in this process, so the reported owner is the process itself. The lock
        // works between two stores, not just between two processes.
        EXPECT_EQ(second.health().otherCopyPid, static_cast<long>(::getpid()));
        EXPECT_NE(rl::describeProblem(second.health()).find("Another copy of Redline (process "),
                  std::string::npos);
        EXPECT_EQ(second.getInt("totalMoney"), 1234);
        // These values must not reach the file at the flush, nor when the store is destroyed at
        // the end of the block. The two saved() checks after it cover both.
        second.setInt("totalMoney", 99999);
        second.setInt("unLockLevels", 19);
        second.flush();
        EXPECT_FALSE(second.isPersistent());

        first.addIntSaturating("totalMoney", 200);
        first.flush();
        EXPECT_EQ(second.getInt("totalMoney"), 99999); // kept apart: the other's changes stay out too
    }
    EXPECT_EQ(saved("totalMoney"), 1434);
    EXPECT_EQ(saved("unLockLevels"), 5);

    // A store without the option (tools, tests) may share the file; the folder's owner still saves.
    PrefStore tool;
    ASSERT_TRUE(tool.open(path_));
    EXPECT_EQ(tool.getInt("totalMoney"), 1434);
}

TEST_F(PrefsHealth, TheFolderIsFreeOnceItsOwnerIsGone) {
    {
        PrefStore first;
        ASSERT_TRUE(first.open(path_, PrefOpenOptions{.ownFolder = true}));
    }
    PrefStore next;
    EXPECT_TRUE(next.open(path_, PrefOpenOptions{.ownFolder = true}));
    EXPECT_EQ(next.health().problem, PrefProblem::None);
    // Reopening the same folder from the same store lets go of the old lock first.
    EXPECT_TRUE(next.open(path_, PrefOpenOptions{.ownFolder = true}));
    EXPECT_EQ(next.health().problem, PrefProblem::None);
}

TEST_F(PrefsHealth, AFileOfAnUnknownFormatIsSetAsideAndSaid) {
    // The store from SetUp is closed, so SQLite has moved its journal into the main file. These
    // bytes are therefore complete, and no leftover journal can cover up the change below.
    std::string b = bytes();
    b[44] = 0, b[45] = 0, b[46] = 0, b[47] = 9; // schema format number of a later SQLite
    {
        std::ofstream f(path_, std::ios::binary | std::ios::trunc);
        f.write(b.data(), static_cast<std::streamsize>(b.size()));
    }
    PrefStore s;
    // Succeeds because a fresh file takes the old one's place. The problem is None, while setAside
    // and its reason still tell what happened.
    EXPECT_TRUE(s.open(path_));
    EXPECT_FALSE(s.hasKey("totalMoney"));
    const PrefHealth& h = s.health();
    EXPECT_EQ(h.problem, PrefProblem::None);
    ASSERT_FALSE(h.setAside.empty());
    EXPECT_NE(h.setAsideReason.find("unsupported file format"), std::string::npos);
    std::ifstream kept(h.setAside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), b);
    const std::string said = rl::describeSetAside(h);
    EXPECT_NE(said.find("newer or unknown format"), std::string::npos) << said;
    EXPECT_NE(said.find(fs::path(h.setAside).filename().string()), std::string::npos) << said;
    s.setInt("after", 1);
    s.flush();
    EXPECT_EQ(saved("after"), 1);
}

TEST(PrefsMessages, EveryProblemIsSaidInPlainWords) {
    // The list is kept by hand: a new kind of problem is tested only once it is added here.
    const PrefProblem all[] = {
        PrefProblem::DiskFull,       PrefProblem::ReadOnlyFile, PrefProblem::Unreadable,
        PrefProblem::ReadOnlyFolder, PrefProblem::ReadOnlyDisk, PrefProblem::Busy,
        PrefProblem::OtherCopy,      PrefProblem::Unusable,     PrefProblem::WriteError};
    std::vector<std::string> seen;
    for (PrefProblem p : all) {
        PrefHealth h;
        h.problem = p;
        // The detail deliberately contains the word "code", so the check below notices if the
        // technical text slips into the player's message.
        h.detail = "disk I/O error (code 10)";
        const std::string m = rl::describeProblem(h);
        EXPECT_FALSE(m.empty());
        EXPECT_EQ(m.find("code"), std::string::npos) << "no SQLite words for the player: " << m;
        for (const std::string& other : seen)
            EXPECT_NE(m, other);
        seen.push_back(m);
    }
    // With nothing wrong both texts are empty, so a caller can tell from the text alone whether
    // there is something to show.
    EXPECT_TRUE(rl::describeProblem(PrefHealth{}).empty());
    EXPECT_TRUE(rl::describeSetAside(PrefHealth{}).empty());
}

TEST_F(PrefsHealth, WhileSavingFailsTheFrameTickTriesAgainAboutOnceASecond) {
    rl::test::FaultyDisk disk;
    PrefStore s;
    ASSERT_TRUE(s.open(path_));
    disk.setFull(true);
    s.setInt("totalMoney", 1434);
    s.flush();
    ASSERT_EQ(s.health().problem, PrefProblem::DiskFull);
    disk.setFull(false);
    // Unlike flush(), which tries at once, tick() holds back after a failure even though the disk
    // has room by now.
    s.tick(); // too soon after the failure: no new attempt yet
    EXPECT_EQ(s.health().problem, PrefProblem::DiskFull);
    EXPECT_EQ(s.pendingChanges(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    s.tick();
    EXPECT_EQ(s.health().problem, PrefProblem::None);
    EXPECT_EQ(s.pendingChanges(), 0u);
    EXPECT_EQ(saved("totalMoney"), 1434);
}

TEST_F(PrefsHealth, ADamagedFileHiddenByAFullDiskIsSetAsideOnceThereIsRoom) {
    std::string b = bytes();
    b[44] = 0, b[45] = 0, b[46] = 0, b[47] = 9; // of a later SQLite: unreadable here
    {
        std::ofstream f(path_, std::ios::binary | std::ios::trunc);
        f.write(b.data(), static_cast<std::streamsize>(b.size()));
    }
    rl::test::FaultyDisk disk;
    disk.setFull(true);
    PrefStore s;
    // The full disk hides the damage, so the store reports only that and leaves the file where it
    // is. The change made below waits in memory.
    EXPECT_FALSE(s.open(path_));
    EXPECT_EQ(s.health().problem, PrefProblem::DiskFull);
    EXPECT_TRUE(s.health().setAside.empty()); // nothing known to be damaged yet
    EXPECT_TRUE(nothingSetAside());
    s.setInt("totalMoney", 200);
    const auto version = s.healthVersion();

    disk.setFull(false);
    // With room again, one flush finds the bad format, moves the file aside, starts a fresh one
    // and writes the waiting 200 into it.
    s.flush();
    EXPECT_EQ(s.health().problem, PrefProblem::None);
    ASSERT_FALSE(s.health().setAside.empty());
    EXPECT_GT(s.healthVersion(), version);
    std::ifstream kept(s.health().setAside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), b);
    EXPECT_EQ(saved("totalMoney"), 200);
}
