#pragma once
// Linked GL programs kept between runs, for drivers that hand their binaries out: an entry per
// program in a folder (the data folder's cache), named by a key made of the driver's strings and
// both shader sources, so a new driver or a changed shader never finds an old entry. An entry
// carries that key, the driver's binary format, its length and a checksum of the bytes; one that
// does not match in every part is refused (and the program built from source again). No GL here:
// gl_shaders.cpp feeds the driver.
#include <cstdint>
#include <string>
#include <string_view>

namespace rl::render::programcache {

// The folder programs are kept in (empty, the default: not kept). Set before the window's first
// program is linked.
void setFolder(std::string dir);
[[nodiscard]] const std::string& folder();

// What the cache did this run: programs taken from it, stored in it, and entries refused.
struct Counts {
    int loaded = 0, stored = 0, refused = 0;
};
[[nodiscard]] Counts& counts();

// The key of a program: `driver` is what tells one driver build from another (vendor, renderer,
// version and GLSL version strings).
[[nodiscard]] std::uint64_t keyOf(std::string_view driver, std::string_view vertex,
                                  std::string_view fragment);

// The entry's file name in the cache folder.
[[nodiscard]] std::string fileName(std::uint64_t key);

// An entry as stored.
[[nodiscard]] std::string encode(std::uint64_t key, std::uint32_t format, std::string_view binary);

// The binary of an entry, when it is whole and made for `key`; false for anything else (too short,
// another file, another key, a length that does not add up, bytes that changed).
[[nodiscard]] bool decode(std::string_view entry, std::uint64_t key, std::uint32_t& format,
                          std::string_view& binary);

// Reads an entry file whole (false when it is missing or unreadable); writes one through a
// temporary file and a rename, so that a reader never sees half of it.
[[nodiscard]] bool readFile(const std::string& path, std::string& out);
bool writeFile(const std::string& dir, const std::string& name, std::string_view data);

} // namespace rl::render::programcache
