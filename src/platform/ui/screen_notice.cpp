/*
 * Holds one message until a deadline in real time, and a history from which the notices after a
 * mark are read.
 */
#include "platform/ui/screen_notice.hpp"

#include "platform/core/log.hpp"
#include "platform/core/world.hpp"

namespace rl::ui {

void ScreenNotice::show(std::string text, float seconds) {
    log::info("notice: " + text);
    // Copied into the history first, because the next line moves the text away.
    shown_.push_back(text);
    text_ = std::move(text);
    until_ = world_.time().realtimeSinceStartup + static_cast<double>(seconds);
}

std::string_view ScreenNotice::current() const {
    if (text_.empty() || world_.time().realtimeSinceStartup >= until_) return {};
    return text_;
}

std::vector<std::string> ScreenNotice::sinceMark() const {
    return {shown_.begin() + static_cast<std::ptrdiff_t>(std::min(mark_, shown_.size())), shown_.end()};
}

} // namespace rl::ui
