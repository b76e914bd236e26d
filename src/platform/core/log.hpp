#pragma once
// The game's log: levelled lines to an in-memory ring (tests and the automation runner query it),
// a file, and optionally the console. Cheap enough for components that log every frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

enum class LogLevel : std::uint8_t { Debug, Info, Warning, Error };

struct LogLine {
    std::uint64_t seq = 0; // increasing number of the line since start
    std::uint64_t frame = 0;
    LogLevel level = LogLevel::Info;
    std::string text;
};

namespace log {
void write(LogLevel level, std::string_view text);
inline void debug(std::string_view t) {
    write(LogLevel::Debug, t);
}
inline void info(std::string_view t) {
    write(LogLevel::Info, t);
}
inline void warning(std::string_view t) {
    write(LogLevel::Warning, t);
}
inline void error(std::string_view t) {
    write(LogLevel::Error, t);
}

// Sinks. The ring always records; file and console are optional.
void setConsole(bool on, LogLevel minLevel = LogLevel::Info);
[[nodiscard]] bool openFile(const std::string& path);
void closeFile();
void setRingCapacity(std::size_t lines);
void setFrame(std::uint64_t frame); // stamps following lines

// Queries over the ring.
[[nodiscard]] std::uint64_t nextSeq(); // seq the next line will get (a "mark")
// The seq of the oldest line the ring still holds (nextSeq() when it is empty): lines before it were
// dropped, so a query since an older seq cannot see all of them.
[[nodiscard]] std::uint64_t oldestSeq();
[[nodiscard]] std::size_t ringCapacity();
[[nodiscard]] std::vector<LogLine> since(std::uint64_t seq);
// Listeners see every line as it is written, whatever the ring keeps (the automation runner's log
// window counts them). The id removes it again.
using Listener = void (*)(void* context, const LogLine& line);
[[nodiscard]] std::uint64_t addListener(Listener listener, void* context);
void removeListener(std::uint64_t id);
[[nodiscard]] std::size_t countContaining(std::string_view text, std::uint64_t sinceSeq = 0);
void clearRing();
} // namespace log

} // namespace rl
