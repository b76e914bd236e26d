// A child process for the preference store's crash test: it hammers a store until the test kills it.
//   prefs_killer <store path> <key prefix>
// Every step raises "<prefix>balance" by one and writes values derived from it (four flags, a text and
// a float), so a reader can tell a half-written transaction from a whole one. After each commit it
// prints the balance it knows is on disk, one line per commit, straight to the pipe (no buffering that
// a SIGKILL could swallow or split). It prints "ready" once the store is open.
#include "platform/prefs/prefs.hpp"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

void say(const std::string& line) {
    const std::string out = line + "\n";
    // Lines are far shorter than PIPE_BUF, so each write lands whole.
    if (::write(STDOUT_FILENO, out.data(), out.size()) < 0) _exit(3);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: prefs_killer <store path> <key prefix>\n");
        return 1;
    }
    const std::string prefix = argv[2];
    const std::string balanceKey = prefix + "balance";
    const std::string flagKeys[4] = {prefix + "flag0", prefix + "flag1", prefix + "flag2", prefix + "flag3"};
    const std::string mirrorKey = prefix + "mirror";
    const std::string halfKey = prefix + "half";

    rl::PrefStore store;
    if (!store.open(argv[1]) || !store.isPersistent()) return 2;
    say("ready");

    std::uint64_t seen = store.commitCount();
    for (unsigned long step = 0;; ++step) {
        const int balance = store.addIntSaturating(balanceKey, 1);
        for (int i = 0; i < 4; ++i)
            store.setInt(flagKeys[i], (balance >> i) & 1);
        store.setString(mirrorKey, std::to_string(balance));
        store.setFloat(halfKey, static_cast<float>(balance % 1000000) * 0.5f);
        // Mostly frame-paced commits, with frequent explicit flushes so commits are dense enough for
        // random kills to land inside them.
        if (step % 29 == 0)
            store.flush();
        else
            store.tick();
        if (store.commitCount() != seen) {
            seen = store.commitCount();
            say(std::to_string(balance));
        }
    }
}
