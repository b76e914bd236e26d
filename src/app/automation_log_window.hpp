#pragma once
// The automation runner's log window: every line logged since the last "mark", counted by its text.
// The game's log ring keeps only the latest lines, and a level logs every frame, so a window over the
// ring would miss lines (an "expect nolog" passing on a warning that was merely dropped). Counting by
// text sees every line and stays small, since a game repeats its lines; only more different lines
// than kMaxDistinct since one mark overflow it, and then every expectation that needs the whole
// window fails, saying so.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rl {
struct LogLine;
}

namespace rl::automation {

class LogWindow {
public:
    static constexpr std::size_t kMaxDistinct = 100000;

    LogWindow(); // listens to the log from now on
    ~LogWindow();
    LogWindow(const LogWindow&) = delete;
    LogWindow& operator=(const LogWindow&) = delete;

    void mark(); // starts a new window
    // Lines since the mark containing `text`; nullopt once the window overflowed.
    [[nodiscard]] std::optional<std::size_t> count(std::string_view text) const;
    // Why count() has no answer: how many lines and different lines came since the mark.
    [[nodiscard]] std::string overflowText() const;
    [[nodiscard]] std::uint64_t lines() const { return lines_; }

private:
    static void onLine(void* self, const LogLine& line);

    std::unordered_map<std::string, std::uint64_t> counts_;
    std::uint64_t lines_ = 0;
    bool overflowed_ = false;
    std::uint64_t listener_ = 0;
};

} // namespace rl::automation
