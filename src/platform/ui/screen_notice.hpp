#pragma once
// A short message over everything, for a few seconds: what the game could not do for the player
// (a link with no web browser to open it). world.service<ui::ScreenNotice>(); headless it is plain
// state, which `expect notice` reads; in a window the UI draws it near the bottom of the screen.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rl {
class World;
}

namespace rl::ui {

class ScreenNotice {
public:
    explicit ScreenNotice(World& world) : world_(world) {}

    // Shows `text` for `seconds` of real time, in place of the one shown before.
    void show(std::string text, float seconds = 6);
    // The text on screen now; empty when none is.
    [[nodiscard]] std::string_view current() const;

    // Every notice since the last mark, oldest first (automation).
    [[nodiscard]] std::vector<std::string> sinceMark() const;
    void mark() { mark_ = shown_.size(); }

private:
    World& world_;
    std::string text_;
    double until_ = 0; // realtime since startup
    std::vector<std::string> shown_;
    std::size_t mark_ = 0;
};

} // namespace rl::ui
