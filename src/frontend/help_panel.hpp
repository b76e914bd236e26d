#pragma once
// How to ride, one page per input device (the keyboard, a game controller, the mouse or a touch
// screen), reached from both chains' main menus and the pause panels. The keys shown are the ones
// the player bound (the options' CONTROLS page), and the page first shown is the one of the chosen
// control scheme.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Button;
class InputBindings;
class Text;

class HelpPanel : public Component {
public:
    // Designer fields.
    std::vector<Ref<Button>> tabs; // KEYBOARD, CONTROLLER, MOUSE / TOUCH
    Color tabColor{0.17f, 0.20f, 0.27f, 1};
    Color activeTabColor{0.93f, 0.26f, 0.16f, 1};
    Ref<Text> riding; // the riding controls of the page's device
    Ref<Text> menus;  // the menus and panels with that device

    // Kept state.
    int page = 0;
    bool bannerTakenDown = false; // the ad banner was up when the panel opened: back up on closing

    void OnEnable() override;
    void Open(); // the page of the chosen control scheme
    void Close();
    void ShowPage(int index);

    enum class Device { Keyboard = 0, Controller = 1, Pointer = 2 };
    // The texts of a page, from the player's keys: the riding controls, then the menus.
    [[nodiscard]] static std::string ridingText(Device d, const InputBindings& keys);
    [[nodiscard]] static std::string menusText(Device d);
};

} // namespace rl
