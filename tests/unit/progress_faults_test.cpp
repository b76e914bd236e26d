// Saved progress against what the machine does to it: a full disk (at start and in play), a read-only
// file, a read-only folder, a file of an unknown format and a second copy of the game. Each test runs
// the real program on a data folder with a player's progress (tests/store/seed.auto), does the harm,
// plays through an automation file that checks what the player is told on screen, and afterwards
// checks that the previous coins and unlocked levels are all there.
//
// The read-only cases need a user whom file rights apply to: run as root, the game is started as
// "nobody" (setpriv); where that cannot be done they are skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kStoreDir = std::string(REDLINE_TEST_DIR) + "/store/";

struct Outcome {
    int status = -1; // exit status, or -1 when the program did not end normally
    std::string output;
};

// A started program with its stdin and its stdout and stderr (together) on pipes.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = out[0];
    }
    ~Child() {
        if (in_ >= 0) ::close(in_);
        if (out_ >= 0) ::close(out_);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads until `text` has appeared (true) or the program closed its output (false).
    bool readUntil(const std::string& text) {
        while (output_.find(text) == std::string::npos)
            if (!readSome()) return false;
        return true;
    }
    void say(const std::string& line) {
        const std::string l = line + "\n";
        if (in_ >= 0 && ::write(in_, l.data(), l.size()) < 0) {
            // The program is gone; finish() reports how it ended.
        }
    }
    Outcome finish() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
        while (readSome()) {
        }
        Outcome r;
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status))
            r.status = WEXITSTATUS(status);
        pid_ = -1;
        r.output = output_;
        return r;
    }

private:
    bool readSome() {
        if (out_ < 0) return false;
        char chunk[4096];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n <= 0) return false;
        output_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string output_;
};

Outcome run(const std::vector<std::string>& args) {
    Child c(args);
    return c.finish();
}

std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class ProgressFaults : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("redline_progress_" + std::to_string(::getpid()) + "_" + info->name());
        restoreRights();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Room for the unprivileged user of the read-only cases.
        fs::permissions(dir_, fs::perms::all);
        ASSERT_EQ(game("seed.auto").status, 0) << last_;
        ASSERT_TRUE(fs::exists(store()));
    }
    void TearDown() override {
        restoreRights();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void restoreRights() {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::all, ec);
        for (const auto& e : fs::directory_iterator(dir_, ec))
            fs::permissions(e.path(),
                            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::group_write | fs::perms::others_read | fs::perms::others_write,
                            ec);
    }

    [[nodiscard]] fs::path store() const { return dir_ / "prefs.sqlite"; }

    std::vector<std::string> command(const std::string& exe, const std::string& file,
                                     const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> args = {exe};
        args.insert(args.end(), extra.begin(), extra.end());
        for (const char* a : {"--headless", "--scenario"})
            args.emplace_back(a);
        args.push_back(kStoreDir + file);
        args.emplace_back("--data-dir");
        args.push_back(dir_.string());
        return args;
    }

    Outcome game(const std::string& file) { return remember(run(command(REDLINE_EXE, file))); }
    Outcome harness(const std::string& file, const std::vector<std::string>& extra = {}) {
        return remember(run(command(REDLINE_HARNESS_EXE, file, extra)));
    }
    // As a user whom file rights apply to.
    Outcome gameAsUser(const std::string& file) {
        std::vector<std::string> args = command(REDLINE_EXE, file);
        if (::geteuid() == 0)
            args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        return remember(run(args));
    }
    // False when no such user can run the game here.
    bool canRunAsUser() {
        if (::geteuid() != 0) return true;
        return run({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", REDLINE_EXE, "--help"})
                   .status == 0;
    }

    Outcome remember(Outcome r) {
        last_ = r.output;
        return r;
    }

    [[nodiscard]] std::vector<fs::path> setAside() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0 &&
                e.path().filename().string().find("-wal") == std::string::npos)
                out.push_back(e.path());
        return out;
    }

    fs::path dir_;
    std::string last_;
};

} // namespace

TEST_F(ProgressFaults, ADiskFullAtStartReadsTheProgressAndSavesItOnceThereIsRoom) {
    EXPECT_EQ(harness("disk_full_at_start.auto", {"--full-disk"}).status, 0) << last_;
    EXPECT_TRUE(setAside().empty()) << "a healthy file was moved aside";
    EXPECT_EQ(game("verify_earned.auto").status, 0) << last_;
}

TEST_F(ProgressFaults, ADiskThatFillsInPlayKeepsWhatWasSaved) {
    EXPECT_EQ(harness("disk_fills_in_play.auto").status, 0) << last_;
    EXPECT_NE(last_.find("could not save"), std::string::npos) << last_;
    EXPECT_TRUE(setAside().empty()) << "a healthy file was moved aside";
    EXPECT_EQ(game("verify_seed.auto").status, 0) << last_;
    // Nothing about the file is left broken: the next run saves as usual.
    EXPECT_EQ(game("earn.auto").status, 0) << last_;
    EXPECT_EQ(game("verify_earned.auto").status, 0) << last_;
}

TEST_F(ProgressFaults, ReadOnlyFileOrFolderKeepsTheProgressAndSavesOnceWritable) {
    if (!canRunAsUser()) GTEST_SKIP() << "no unprivileged user can run the game here";
    struct Case {
        const char* name;
        const char* file;
        fs::perms folder;
        fs::perms store;
    };
    const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                         fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
    const fs::perms r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms rx = r | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const Case cases[] = {
        {"read-only file", "read_only_file.auto", fs::perms::all, r},
        {"read-only folder", "read_only_folder.auto", rx, rw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restoreRights();
        const std::string before = readAll(store());
        fs::permissions(store(), c.store);
        fs::permissions(dir_, c.folder);
        EXPECT_EQ(gameAsUser(c.file).status, 0) << last_;
        restoreRights();
        EXPECT_EQ(readAll(store()), before) << "the file changed";
        EXPECT_TRUE(setAside().empty()) << "a healthy file was moved aside";
        EXPECT_EQ(gameAsUser("verify_seed.auto").status, 0) << last_;
    }
    // With its rights back, the same folder saves again.
    EXPECT_EQ(gameAsUser("earn.auto").status, 0) << last_;
    EXPECT_EQ(gameAsUser("verify_earned.auto").status, 0) << last_;
}

TEST_F(ProgressFaults, AFileOfAnUnknownFormatIsSetAsideUntouchedAndANewOneMade) {
    // The schema format number (bytes 44..47) of a later SQLite.
    std::string bytes = readAll(store());
    ASSERT_GT(bytes.size(), 48u);
    bytes[44] = 0, bytes[45] = 0, bytes[46] = 0, bytes[47] = 9;
    {
        std::ofstream f(store(), std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_EQ(game("unsupported_format.auto").status, 0) << last_;
    EXPECT_NE(last_.find("unsupported file format"), std::string::npos) << last_;
    const auto aside = setAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readAll(aside[0]), bytes) << "the old file must be kept exactly as it was";
    EXPECT_EQ(game("verify_fresh.auto").status, 0) << last_;
    EXPECT_EQ(setAside().size(), 1u) << "the new store is healthy";
}

TEST_F(ProgressFaults, ASecondCopyNeitherLosesNorOverwritesTheFirstsProgress) {
    Child first(command(REDLINE_HARNESS_EXE, "first_copy.auto"));
    ASSERT_TRUE(first.readUntil("holding")) << first.finish().output;
    EXPECT_EQ(game("second_copy.auto").status, 0) << last_;
    first.say("go on");
    const Outcome r = first.finish();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(game("verify_first_copy.auto").status, 0) << last_;
    EXPECT_TRUE(setAside().empty());
}
