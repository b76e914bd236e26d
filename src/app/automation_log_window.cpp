/*
 * Tallies log lines by their exact text from one mark to the next, so that a count can be answered
 * without keeping every line. The log calls onLine with the raw object pointer, which is why the
 * destructor must remove the listener.
 */
#include "app/automation_log_window.hpp"

#include "platform/core/log.hpp"

namespace rl::automation {

LogWindow::LogWindow() : listener_(log::addListener(&LogWindow::onLine, this)) {}

LogWindow::~LogWindow() {
    log::removeListener(listener_);
}

void LogWindow::mark() {
    counts_.clear();
    lines_ = 0;
    overflowed_ = false;
}

void LogWindow::onLine(void* self, const LogLine& line) {
    auto& w = *static_cast<LogWindow*>(self);
    ++w.lines_;
    if (w.overflowed_) return;
    if (const auto it = w.counts_.find(line.text); it != w.counts_.end()) {
        ++it->second;
        return;
    }
    // Only a new text gets here, so exactly kMaxDistinct texts fit and the next different one
    // overflows. lines_ keeps counting afterwards for overflowText().
    if (w.counts_.size() >= kMaxDistinct) {
        // The window no longer knows every line: drop the tally rather than answer from part of it.
        w.overflowed_ = true;
        w.counts_.clear();
        return;
    }
    w.counts_.emplace(line.text, 1);
}

std::optional<std::size_t> LogWindow::count(std::string_view text) const {
    if (overflowed_) return std::nullopt;
    std::size_t n = 0;
    for (const auto& [line, times] : counts_)
        if (line.find(text) != std::string::npos) n += static_cast<std::size_t>(times);
    return n;
}

std::string LogWindow::overflowText() const {
    return "the log window overflowed: " + std::to_string(lines_) + " lines since mark, more than " +
           std::to_string(kMaxDistinct) + " of them different; put a mark closer to what is checked";
}

} // namespace rl::automation
