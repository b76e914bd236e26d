/*
 * Slides its own object by the tilt and stores full left, full right or straight in valueOfX.
 * LateUpdate does not call steeringFor but repeats its rule, so a change to the dead zone belongs
 * in both.
 */
#include "riding/tilt_control.hpp"

#include "platform/core/format.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "progress/keys.hpp"

namespace rl {

float tiltControl::steeringFor(float x) {
    float v = 0;
    if (x > 0) v = 1;
    if (x < 0) v = -1;
    const double d = x;
    // 0.1f widened to double is slightly above 0.1, so a tilt of 0.1f falls outside the dead zone
    // and steers.
    if (d > -0.1 && d < 0.1) v = 0;
    return v;
}

void tiltControl::LateUpdate() {
    transform().Translate(Vec3(Input::acceleration().x, 0, 0));
    log::info("value of x is " + fmt::num(Input::acceleration().x));

    // A small tilt first stores full steering and then straight, both in this frame.
    if (Input::acceleration().x > 0) PlayerPrefs::SetFloat(keys::valueOfX, 1.0f);
    if (Input::acceleration().x < 0) PlayerPrefs::SetFloat(keys::valueOfX, -1.0f);
    const double x = Input::acceleration().x;
    if (x > -0.1 && x < 0.1) {
        PlayerPrefs::SetFloat(keys::valueOfX, 0.0f);
        log::info("calling ");
    }
}

static const Registrar<tiltControl> reg("tiltControl", nullptr);

} // namespace rl
