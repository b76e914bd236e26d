#include "app/app.hpp"

#include <cstdio>

namespace rl::app {
int run(int, char**) {
    std::puts("redline: not yet runnable");
    return 1;
}
} // namespace rl::app
