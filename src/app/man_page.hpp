#pragma once
// `redline --print-man`: the manual page, in roff, made from the same option table as --help.
#include <iosfwd>

namespace CLI {
class App;
}

namespace rl::app {
// Writes the page redline(6): name, synopsis and description, then every option --help lists, each
// with the very name, argument and text that --help prints (they come from the parser's own
// formatter), then the files, environment and exit statuses the program uses.
void writeManPage(const CLI::App& cli, std::ostream& out);
} // namespace rl::app
