// The game as tests of saved progress start it: the real program (same options, same store, same
// screens) with two more words for its automation files.
//   redline_harness [--full-disk] <redline options...>
//   disk full|free   from now on the disk is full / has room again (see faulty_disk.hpp);
//                    --full-disk: full from the very start, before the store opens
//   hold             prints "holding" on stdout and waits for a line on stdin, so that a test can run
//                    a second copy of the game while this one is in the middle of its file
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/automation_ext.hpp"
#include "faulty_disk.hpp"

int main(int argc, char** argv) {
    rl::test::FaultyDisk disk;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--full-disk")
            disk.setFull(true);
        else
            args.push_back(argv[i]);
    }
    args.push_back(nullptr);

    rl::automation::registerCommand("disk", [&disk](rl::automation::Context& c) {
        const auto& a = c.args();
        if (a.size() != 1 || (a[0] != "full" && a[0] != "free")) return c.error("usage: disk full|free");
        disk.setFull(a[0] == "full");
    });
    rl::automation::registerCommand("hold", [](rl::automation::Context& c) {
        if (!c.args().empty()) return c.error("usage: hold");
        std::fputs("holding\n", stdout);
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
    });
    return rl::app::run(static_cast<int>(args.size()) - 1, args.data());
}
