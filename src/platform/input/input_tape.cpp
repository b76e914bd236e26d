/*
 * Packs one frame's InputState into a compact string of bytes and reads it back. The bytes carry
 * no field tags, so encode() and decode() must visit the fields in the same order, and a change to
 * either needs a new kLayout. Lists are written as a one-byte count followed by their entries, and
 * names as a one-byte length followed by their characters. Reader checks each read against the
 * bytes left, and decode() accepts a record only if it is used up exactly.
 */
#include "platform/input/input_tape.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/input/input.hpp"

namespace rl {

namespace {

void putU8(std::string& o, std::uint8_t v) {
    o.push_back(static_cast<char>(v));
}
// Copies the float's own bytes, so the value returns bit for bit; the byte order is that of the
// machine.
void putF(std::string& o, float f) {
    char b[sizeof f];
    std::memcpy(b, &f, sizeof f);
    o.append(b, sizeof f);
}
void putName(std::string& o, std::string_view n) {
    // The length must fit one byte, so it and the text are both cut at 255 characters to stay in
    // step.
    putU8(o, static_cast<std::uint8_t>(std::min<std::size_t>(n.size(), 255)));
    o.append(n.substr(0, 255));
}
template <class Set> void putSet(std::string& o, const Set& s) {
    putU8(o, static_cast<std::uint8_t>(std::min<std::size_t>(s.size(), 255)));
    if (s.empty()) return;
    std::vector<std::string_view> names(s.begin(), s.end());
    // An unordered set has no fixed iteration order; sorting makes equal states give equal bytes.
    std::sort(names.begin(), names.end());
    for (std::size_t i = 0; i < names.size() && i < 255; ++i)
        putName(o, names[i]);
}

// A read past the end gives zero or an empty name and sets ok to false, which no later read sets
// back. Callers can thus read a whole run of fields and test ok once.
struct Reader {
    std::string_view b;
    bool ok = true;
    std::uint8_t u8() {
        if (b.empty()) return ok = false, 0;
        const auto v = static_cast<std::uint8_t>(b.front());
        b.remove_prefix(1);
        return v;
    }
    float f() {
        float v = 0;
        if (b.size() < sizeof v) return ok = false, 0.0f;
        std::memcpy(&v, b.data(), sizeof v);
        b.remove_prefix(sizeof v);
        return v;
    }
    std::string name() {
        const std::size_t n = u8();
        if (b.size() < n) return ok = false, std::string();
        std::string s(b.substr(0, n));
        b.remove_prefix(n);
        return s;
    }
    template <class Set> void set(Set& s) {
        s.clear();
        const int n = u8();
        // Testing ok stops the loop at the first short read, whatever the count promised.
        for (int i = 0; i < n && ok; ++i)
            s.insert(name());
    }
};

// Layout version: bumped when the encoding changes, so an old recording is told apart.
constexpr std::uint8_t kLayout = 1;

} // namespace

// Replaces what o held. With nothing held, no axes and no touches, a record is 47 bytes where a
// float takes four: 11 single bytes and nine floats.
void InputTape::encode(const InputState& in, std::string& o) {
    o.clear();
    putU8(o, kLayout);
    putSet(o, in.held_);
    putSet(o, in.down_);
    putSet(o, in.up_);
    putSet(o, in.buttonsHeld_);
    putSet(o, in.buttonsDown_);
    putSet(o, in.buttonsUp_);
    std::vector<std::pair<std::string_view, float>> axes(in.axes_.begin(), in.axes_.end());
    std::sort(axes.begin(), axes.end());
    putU8(o, static_cast<std::uint8_t>(std::min<std::size_t>(axes.size(), 255)));
    for (std::size_t i = 0; i < axes.size() && i < 255; ++i) {
        putName(o, axes[i].first);
        putF(o, axes[i].second);
    }
    std::uint8_t mouse = 0;
    // Bits 0 to 2 are held and bits 3 to 5 went down: button 0 just pressed gives 1 + 8 = 9.
    for (int b = 0; b < 3; ++b)
        mouse |= static_cast<std::uint8_t>((in.mouseHeld_[b] ? 1 : 0) << b | (in.mouseDown_[b] ? 1 : 0)
                                                                                 << (b + 3));
    putU8(o, mouse);
    std::uint8_t mouseUp = 0;
    for (int b = 0; b < 3; ++b)
        mouseUp |= static_cast<std::uint8_t>((in.mouseUp_[b] ? 1 : 0) << b);
    putU8(o, mouseUp);
    for (float f : {in.mouse_.x, in.mouse_.y, in.screen_.x, in.screen_.y, in.accel_.x, in.accel_.y,
                    in.accel_.z, in.lastTouchPos_.x, in.lastTouchPos_.y})
        putF(o, f);
    putU8(o, static_cast<std::uint8_t>(std::min<std::size_t>(in.touches_.size(), 255)));
    for (std::size_t i = 0; i < in.touches_.size() && i < 255; ++i) {
        const Touch& t = in.touches_[i];
        putU8(o, static_cast<std::uint8_t>(t.fingerId));
        putU8(o, static_cast<std::uint8_t>(t.phase));
        for (float f : {t.position.x, t.position.y, t.deltaPosition.x, t.deltaPosition.y})
            putF(o, f);
    }
}

bool InputTape::decode(InputState& in, std::string_view bytes) {
    Reader r{bytes};
    // Empty input reads as layout 0 and is turned away here too.
    if (r.u8() != kLayout) {
        in.releaseAll();
        return false;
    }
    // The sets are filled directly rather than through setKey(), so the edges are the recorded
    // ones and none are worked out anew.
    r.set(in.held_);
    r.set(in.down_);
    r.set(in.up_);
    r.set(in.buttonsHeld_);
    r.set(in.buttonsDown_);
    r.set(in.buttonsUp_);
    in.axes_.clear();
    const int axes = r.u8();
    for (int i = 0; i < axes && r.ok; ++i) {
        // The name needs its own statement: in an assignment the right side is evaluated first, so
        // one line would read the value before the name.
        std::string n = r.name();
        in.axes_[n] = r.f();
    }
    const std::uint8_t mouse = r.u8(), mouseUp = r.u8();
    for (int b = 0; b < 3; ++b) {
        in.mouseHeld_[b] = (mouse >> b) & 1;
        in.mouseDown_[b] = (mouse >> (b + 3)) & 1;
        in.mouseUp_[b] = (mouseUp >> b) & 1;
    }
    in.mouse_.x = r.f();
    in.mouse_.y = r.f();
    in.screen_.x = r.f();
    in.screen_.y = r.f();
    in.accel_.x = r.f();
    in.accel_.y = r.f();
    in.accel_.z = r.f();
    in.lastTouchPos_.x = r.f();
    in.lastTouchPos_.y = r.f();
    in.touches_.clear();
    const int touches = r.u8();
    for (int i = 0; i < touches && r.ok; ++i) {
        Touch t;
        t.fingerId = r.u8();
        t.phase = static_cast<TouchPhase>(r.u8());
        t.position.x = r.f();
        t.position.y = r.f();
        t.deltaPosition.x = r.f();
        t.deltaPosition.y = r.f();
        in.touches_.push_back(t);
    }
    // Leftover bytes fail as well as missing ones. By now the fields of in have been overwritten,
    // so a failure lets go of what is held but does not bring back the earlier state.
    if (!r.ok || !r.b.empty()) {
        in.releaseAll();
        return false;
    }
    return true;
}

} // namespace rl
