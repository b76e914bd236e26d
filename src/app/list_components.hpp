#pragma once
// `redline --list-components`: the type registry as text, one line per registered type.
#include <cstdio>

namespace rl::app {
// Writes every registered type, sorted by name, as tab-separated columns: name, source file (from
// the source root), kind ("component", "component base" or "record"), registered base type, and the
// record types its own fields hold (comma-separated). An empty column is "-".
void listComponents(std::FILE* out);
} // namespace rl::app
