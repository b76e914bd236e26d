/*
 * Turns SDL events and polled controller axes into keys, mouse, touch, axes and tilt on one
 * InputState. handle() takes events as they arrive; update() then runs once a frame, polls the
 * first controller and eases the tilt. Both press named keys through setSourceKey(), which
 * remembers the sources holding each name. Mouse positions use the window scale stored by the last
 * update(), so events handled before it still see the previous size.
 */
#include "platform/input/sdl_input.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/input/input.hpp"

namespace rl::input {
namespace {

enum Source { Keyboard = 0, Pad = 1 };
constexpr float kDeadZone = 0.2f;

// Null gives an empty string. The cast is needed because std::tolower is undefined for negative
// values other than EOF, and char may be signed.
std::string lower(const char* s) {
    std::string out = s ? s : "";
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

const char* padButtonKey(int b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
        return "joystick button 0";
    case SDL_CONTROLLER_BUTTON_B:
        return "joystick button 1";
    case SDL_CONTROLLER_BUTTON_X:
        return "joystick button 2";
    case SDL_CONTROLLER_BUTTON_Y:
        return "joystick button 3";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return "joystick button 4";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return "joystick button 5";
    case SDL_CONTROLLER_BUTTON_BACK:
        return "joystick button 6";
    case SDL_CONTROLLER_BUTTON_START:
        return "joystick button 7";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return "joystick button 8";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return "joystick button 9";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return "joystick dpad up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return "joystick dpad down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return "joystick dpad left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return "joystick dpad right";
    default:
        return nullptr;
    }
}

// SDL reports -32768 to 32767, so full left comes out a hair below -1; triggers run from 0 to 1.
float axis(SDL_GameController* c, SDL_GameControllerAxis a) {
    return static_cast<float>(SDL_GameControllerGetAxis(c, a)) / 32767.0f;
}

} // namespace

std::string keyName(int code) {
    switch (code) {
    case SDLK_PAGEUP:
        return "page up";
    case SDLK_PAGEDOWN:
        return "page down";
    case SDLK_KP_ENTER:
        return "enter";
    case SDLK_KP_0:
        return "[0]";
    case SDLK_KP_1:
        return "[1]";
    case SDLK_KP_2:
        return "[2]";
    case SDLK_KP_3:
        return "[3]";
    case SDLK_KP_4:
        return "[4]";
    case SDLK_KP_5:
        return "[5]";
    case SDLK_KP_6:
        return "[6]";
    case SDLK_KP_7:
        return "[7]";
    case SDLK_KP_8:
        return "[8]";
    case SDLK_KP_9:
        return "[9]";
    default:
        return lower(SDL_GetKeyName(code));
    }
}

SdlInput::SdlInput(InputState& state) : state_(state) {}

SdlInput::~SdlInput() {
    for (auto& [id, c] : controllers_)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
}

// The key is down while its holder set is non-empty. With escape held by the keyboard (0) and by
// button B (2), releasing B leaves {0} and the key stays down. A repeated press from one source
// adds nothing to the set.
void SdlInput::setSourceKey(int source, const std::string& name, bool down) {
    auto& holders = keySources_[name];
    if (down)
        holders.insert(source);
    else
        holders.erase(source);
    state_.setKey(name, !holders.empty());
}

// With a 720-point window on a 1440-pixel drawable the scale is 2: y = 0 maps to 1440 and y = 700
// to 40.
Vec2 SdlInput::toScreen(int x, int y) const {
    // SDL counts from the top-left in window points; the game from the bottom-left in pixels.
    return {static_cast<float>(x) * windowToDrawable_.x,
            (windowH_ - static_cast<float>(y)) * windowToDrawable_.y};
}

void SdlInput::handle(const void* ev) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
    switch (e.type) {
    case SDL_QUIT:
        quit = true;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A repeat changes no key state, and would raise fullscreenToggled again while F11 is
        // held.
        if (e.key.repeat) break;
        const bool down = e.type == SDL_KEYDOWN;
        const std::string name = keyName(e.key.keysym.sym);
        if (name.empty()) break;
        if (down && e.key.keysym.sym == SDLK_F11) fullscreenToggled = true;
        if (down && e.key.keysym.sym == SDLK_F3) overlayToggled = true;
        if (down && e.key.keysym.sym == SDLK_F12) screenshotAsked = true;
        setSourceKey(Keyboard, name, down);
        break;
    }
    case SDL_MOUSEMOTION: {
        Vec2 p = toScreen(e.motion.x, e.motion.y);
        state_.setMousePosition(p);
        if (mouseDown_) state_.touchMove(p);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        Vec2 p = toScreen(e.button.x, e.button.y);
        state_.setMousePosition(p);
        state_.setMouseButton(b, down);
        if (b == 0) {
            // The left button is the first finger.
            if (down && !mouseDown_) state_.touchBegin(p);
            // The move comes first so that the touch ends where the button was let go. A release
            // without a recorded press, as after a focus loss, ends nothing.
            if (!down && mouseDown_) {
                state_.touchMove(p);
                state_.touchEnd();
            }
            mouseDown_ = down;
        }
        break;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Keys let go while another window has focus would otherwise stay held.
            keySources_.clear();
            // Holder sets and state are emptied together: a source left behind would keep its key
            // down when another source releases it. A stick still pushed is pressed again by the
            // next update().
            state_.releaseAll();
            mouseDown_ = false;
        }
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // Here `which` is a device index, but the removal event carries an instance id, so the map
        // is keyed by the latter.
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            controllers_[id] = c;
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
            SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
            controllers_.erase(it);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (const char* k = padButtonKey(e.cbutton.button)) setSourceKey(Pad, k, down);
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) state_.setButton("Jump", down);
        // B and Back get source ids of their own (1 + 1 = 2, 1 + 4 = 5), so letting go of one
        // keeps escape down while the other is held.
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B || e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
            setSourceKey(Pad + e.cbutton.button, "escape", down);
        break;
    }
    default:
        break;
    }
}

void SdlInput::update(int drawableW, int drawableH, int windowW, int windowH, float dt) {
    state_.setScreenSize(Vec2(static_cast<float>(drawableW), static_cast<float>(drawableH)));
    // A zero-sized window falls back to a ratio of 1 instead of dividing by zero.
    windowToDrawable_ =
        Vec2(windowW > 0 ? static_cast<float>(drawableW) / static_cast<float>(windowW) : 1.0f,
             windowH > 0 ? static_cast<float>(drawableH) / static_cast<float>(windowH) : 1.0f);
    windowH_ = static_cast<float>(windowH);

    // The first controller's stick and triggers; past the dead zone they override the keyboard.
    float sx = 0, sy = 0, lt = 0, rt = 0;
    if (!controllers_.empty()) {
        auto* c = static_cast<SDL_GameController*>(controllers_.begin()->second);
        sx = axis(c, SDL_CONTROLLER_AXIS_LEFTX);
        sy = -axis(c, SDL_CONTROLLER_AXIS_LEFTY);
        lt = axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        rt = axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        setSourceKey(Pad, "joystick axis left", sx < -0.5f);
        setSourceKey(Pad, "joystick axis right", sx > 0.5f);
        setSourceKey(Pad, "joystick axis up", sy > 0.5f);
        setSourceKey(Pad, "joystick axis down", sy < -0.5f);
        setSourceKey(Pad, "joystick left trigger", lt > 0.3f);
        setSourceKey(Pad, "joystick right trigger", rt > 0.3f);
    }
    if (std::abs(sx) > kDeadZone)
        state_.setAxis("Horizontal", sx);
    else
        state_.clearAxis("Horizontal");
    // Triggers win over the stick: rt 0.9 and lt 0.1 give 0.8, while a difference within 0.2
    // leaves the vertical axis to the stick.
    float v = std::abs(rt - lt) > kDeadZone ? rt - lt : sy;
    if (std::abs(v) > kDeadZone)
        state_.setAxis("Vertical", v);
    else
        state_.clearAxis("Vertical");

    // Tilt: the phone leans towards the steering direction, easing in as a hand would. The control
    // scheme says what leans it: the steering keys (and the stick), the stick alone, or the mouse
    // across the window (the middle is level, an edge a full lean).
    float target = 0.5f * state_.GetAxis("Horizontal");
    if (state_.bindings().scheme == ControlScheme::Gamepad)
        target = std::abs(sx) > kDeadZone ? 0.5f * sx : 0.0f;
    // At three quarters of the width `across` is 0.25 and the target 0.25, half of the full lean
    // of 0.5. The width check guards the division.
    if (state_.bindings().scheme == ControlScheme::Mouse && drawableW > 0) {
        const float across = state_.mousePosition().x / static_cast<float>(drawableW) - 0.5f;
        target = 0.5f * std::clamp(across * 2.0f, -1.0f, 1.0f);
    }
    // The lean changes by at most 3 a second: at dt = 0.05 a step is 0.15, so going from 0 to 0.5
    // takes four updates, the last landing exactly on the target. A negative dt counts as 0.
    const float step = 3.0f * std::max(dt, 0.0f);
    tiltX_ = std::abs(target - tiltX_) <= step ? target : tiltX_ + (target > tiltX_ ? step : -step);
    // z completes a unit vector: a lean of 0.5 gives about -0.866. The max() keeps the square
    // root's argument from going negative.
    state_.setAcceleration(Vec3(tiltX_, 0, -std::sqrt(std::max(0.0f, 1 - tiltX_ * tiltX_))));
}

} // namespace rl::input
