/*
 * Flashes two lamp groups in turn from one phase clock and runs the siren with them. Update
 * compares the on-flag with the value it last saw, so the clock restarts and the siren starts or
 * stops just once per switch.
 */
#include "riding/police_light.hpp"

#include <cmath>

#include "platform/audio/audio_source.hpp"
#include "platform/core/time.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/render_components.hpp"

namespace rl {

int PoliceLight::litGroup(float t, float rate) {
    if (rate <= 0) return 0;
    // At 4 changes a second, t = 0.3 gives floor(1.2) = 1, blue, and t = 0.5 gives 2 % 2 = 0, red.
    return static_cast<int>(std::floor(t * rate)) % 2;
}

void PoliceLight::setGroup(const std::vector<Ref<Light>>& group, float value) {
    for (const Ref<Light>& l : group)
        if (l) l->intensity = value;
}

void PoliceLight::Update() {
    if (isOn != wasOn) {
        wasOn = isOn;
        phaseTime = 0;
        if (siren) {
            if (isOn) {
                siren->setLoop(true);
                siren->Play();
            } else {
                siren->Stop();
            }
        }
    }
    // Written every frame while off, so lamps that begin with some intensity go dark too.
    if (!isOn) {
        setGroup(redLights, 0);
        setGroup(blueLights, 0);
        return;
    }
    phaseTime += Time::deltaTime();
    const int lit = litGroup(phaseTime, flashRate);
    setGroup(redLights, lit == 0 ? intensity : 0);
    setGroup(blueLights, lit == 1 ? intensity : 0);
}

static const Registrar<PoliceLight> reg("PoliceLight", [](TypeBuilder<PoliceLight>& t) {
    t.field("redLights", &PoliceLight::redLights);
    t.field("blueLights", &PoliceLight::blueLights);
    t.field("siren", &PoliceLight::siren);
    t.field("flashRate", &PoliceLight::flashRate);
    t.field("intensity", &PoliceLight::intensity);
    t.field("isOn", &PoliceLight::isOn);
    t.kept("wasOn", &PoliceLight::wasOn);
    t.kept("phaseTime", &PoliceLight::phaseTime);
});

} // namespace rl
