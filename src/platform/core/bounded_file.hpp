#pragma once
// Reading a whole file that someone else may have made: content, automation files. Only regular files
// are read (a device such as /dev/zero never ends, a pipe may never answer; neither can stall the
// game), and only up to a size limit, so that a file cannot take all memory either.
#include <cstddef>
#include <cstdint>
#include <string>

namespace rl::files {

enum class ReadStatus : std::uint8_t { Ok, Missing, NotRegular, TooLarge, Failed };

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    std::string reason; // plain words for a message that names the file; empty when Ok
    [[nodiscard]] bool ok() const { return status == ReadStatus::Ok; }
};

// Reads the file at `path` into `out` when it is a regular file of at most `maxBytes`.
[[nodiscard]] ReadResult readRegularFile(const std::string& path, std::size_t maxBytes, std::string& out);

// "16 MiB", "512 KiB", "300 bytes".
[[nodiscard]] std::string sizeText(std::size_t bytes);

} // namespace rl::files
