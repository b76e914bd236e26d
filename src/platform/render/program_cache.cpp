/*
 * Packs program binaries into checked entries and moves them to and from disk. To load, keyOf
 * hashes the driver and sources, fileName turns the key into a name, readFile fetches the bytes
 * and decode checks them; to store, encode builds the entry and writeFile puts it in place. The
 * folder and the counters are process-wide state that these steps do not consult themselves, so
 * the caller joins them up.
 */
#include "platform/render/program_cache.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace rl::render::programcache {
namespace {

constexpr char kMagic[8] = {'R', 'L', 'P', 'R', 'O', 'G', '1', '\n'};
// Magic, key, format, length, checksum.
constexpr std::size_t kHeader = sizeof kMagic + 8 + 4 + 4 + 8;
// A linked program's binary is tens of KB; anything far bigger is not one of ours.
constexpr std::size_t kMaxBinary = std::size_t{64} << 20;

// FNV-1a, 64 bits: stable across builds and runs (std::hash is not promised to be).
std::uint64_t fnv(std::string_view bytes, std::uint64_t h = 14695981039346656037ull) {
    for (const char c : bytes) {
        // Through unsigned char, so bytes above 127 hash alike whether char is signed or not.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

template <class T> void put(std::string& out, T v) {
    char b[sizeof v];
    // Copies the value in the machine's own byte order, which get reads back the same way.
    std::memcpy(b, &v, sizeof v);
    out.append(b, sizeof v);
}

template <class T> T get(std::string_view in, std::size_t at) {
    T v;
    // A copy rather than a cast, because the offset may be unaligned. The caller must have checked
    // that the bytes are there.
    std::memcpy(&v, in.data() + at, sizeof v);
    return v;
}

std::string& folderSetting() {
    static std::string dir;
    return dir;
}

} // namespace

void setFolder(std::string dir) {
    folderSetting() = std::move(dir);
}

const std::string& folder() {
    return folderSetting();
}

Counts& counts() {
    static Counts c;
    return c;
}

std::uint64_t keyOf(std::string_view driver, std::string_view vertex, std::string_view fragment) {
    // Each part's length goes in too, so that moving text from one part to the next changes the key.
    std::uint64_t h = fnv("redline program cache 1");
    // The parts "ab" and "c" hash as "2:ab1:c", while "a" and "bc" hash as "1:a2:bc".
    for (const std::string_view part : {driver, vertex, fragment}) {
        h = fnv(std::to_string(part.size()) + ":", h);
        h = fnv(part, h);
    }
    return h;
}

std::string fileName(std::uint64_t key) {
    char name[32];
    // Sixteen hex digits padded with zeros, plus the suffix, make 23 characters, which fit the
    // buffer with the terminator.
    std::snprintf(name, sizeof name, "%016llx.glprog", static_cast<unsigned long long>(key));
    return name;
}

std::string encode(std::uint64_t key, std::uint32_t format, std::string_view binary) {
    // The order and widths of these fields must match the offsets decode steps through and the sum
    // in kHeader.
    std::string out(kMagic, sizeof kMagic);
    put(out, key);
    put(out, format);
    put(out, static_cast<std::uint32_t>(binary.size()));
    put(out, fnv(binary));
    out.append(binary);
    return out;
}

// The outputs are written only on success. The binary is a view into the entry, so the entry's
// storage must outlive it.
bool decode(std::string_view entry, std::uint64_t key, std::uint32_t& format, std::string_view& binary) {
    if (entry.size() < kHeader || std::memcmp(entry.data(), kMagic, sizeof kMagic) != 0) return false;
    std::size_t at = sizeof kMagic;
    if (get<std::uint64_t>(entry, at) != key) return false;
    at += 8;
    const auto fmt = get<std::uint32_t>(entry, at);
    at += 4;
    const auto length = get<std::uint32_t>(entry, at);
    at += 4;
    const auto sum = get<std::uint64_t>(entry, at);
    at += 8;
    // The first check makes this subtraction safe from wrapping. The header is 32 bytes, so a
    // 1000-byte binary needs an entry of exactly 1032.
    if (length == 0 || length > kMaxBinary || entry.size() - kHeader != length) return false;
    const std::string_view bytes = entry.substr(kHeader);
    if (fnv(bytes) != sum) return false;
    format = fmt;
    binary = bytes;
    return true;
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Checked before the buffer grows, so an oversized file costs no memory.
    if (ec || size > kMaxBinary + kHeader) return false;
    out.resize(static_cast<std::size_t>(size));
    in.read(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<std::size_t>(in.gcount()) == out.size();
}

bool writeFile(const std::string& dir, const std::string& name, std::string_view data) {
    std::error_code ec;
    // The error is not looked at here: if the folder cannot be made, opening the temporary file
    // below fails.
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path path = std::filesystem::path(dir) / name;
    // The temporary is this process's own: two copies of the game writing the same entry each
    // rename a whole file into place.
    const std::filesystem::path temp = path.string() + "." + std::to_string(getpid()) + ".tmp";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    // The temporary file sits in the same folder, so the rename stays within one file system.
    std::filesystem::rename(temp, path, ec);
    if (!ec) return true;
    std::filesystem::remove(temp, ec);
    return false;
}

} // namespace rl::render::programcache
