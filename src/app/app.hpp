#pragma once
// The program's entry: parses the command line and runs the window, headless or automation mode.
namespace rl::app {
int run(int argc, char** argv);
}
