#pragma once
// The whole input state of a frame as bytes, for run recordings: what every producer (window,
// automation, tests) left in InputState before the frame, read back into an InputState exactly,
// edges included, so a replayed frame sees the keys, axes, buttons, touches and tilt the recorded
// one saw.
#include <string>
#include <string_view>

namespace rl {

class InputState;

struct InputTape {
    // Appends the state to `out` (cleared first). Names are sorted, so equal states give equal bytes.
    static void encode(const InputState& in, std::string& out);
    // Sets `in` to the encoded state. False for bytes that are not one (then `in` is released).
    static bool decode(InputState& in, std::string_view bytes);
};

} // namespace rl
