/*
 * Passes the command line to rl::app::run and returns its result as the exit status.
 */
#include "app/app.hpp"

int main(int argc, char** argv) {
    return rl::app::run(argc, argv);
}
