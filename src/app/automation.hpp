#pragma once
// The automation runner: reads an automation file (docs/automation.md) line by line and drives a
// headless World with it. Failed expectations and errors are reported as "FILE:LINE: ..." on
// stderr; the run goes on, and the result is 0 only when every line held.
#include <cstddef>
#include <iosfwd>
#include <string>

namespace rl {
class World;
}

namespace rl::automation {

struct RunResult {
    int expectations = 0;
    int failed = 0; // failed expectations
    int errors = 0; // malformed lines, unknown commands or targets
    [[nodiscard]] bool ok() const { return failed == 0 && errors == 0; }
};

struct RunLimits {
    long maxFrames = -1; // frames the whole file may run; -1: no limit (fuzzing sets one)
};

// Runs `text` (the contents of `file`) against `world`; `out` receives the reports.
RunResult runScript(World& world, const std::string& file, const std::string& text, std::ostream& out,
                    const RunLimits& limits = {});
// Automation files are a few KiB; anything near this is not one.
inline constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;
// Reads and runs a file; a file that cannot be read (missing, not a regular file, larger than
// kMaxFileBytes) is one error.
RunResult runFile(World& world, const std::string& file, std::ostream& out);

} // namespace rl::automation
