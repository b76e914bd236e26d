// Stands in for the window mode until window_runner.cpp is part of the build; the real definition
// replaces this weak one at link time.
#include <cstdio>

#include "app/window_runner.hpp"

namespace rl::app {
__attribute__((weak)) int runWindow(const AppOptions&, World&, void (*)(World&, const AppOptions&)) {
    std::fputs("redline: this build has no window mode; run with --headless (see --help)\n", stderr);
    return 3;
}
} // namespace rl::app
