#pragma once
// A police bike's light bar: red and blue lamp groups flashing in turn and a siren, while on.
// The camera's police-light handler switches `isOn`; the lights go dark and the siren stops when
// it is cleared.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class AudioSource;
class Light;

class PoliceLight : public Component {
public:
    // Designer fields.
    std::vector<Ref<Light>> redLights;
    std::vector<Ref<Light>> blueLights;
    Ref<AudioSource> siren; // looped while on
    float flashRate = 4;    // colour changes per second
    float intensity = 6;    // of a lit lamp
    bool isOn = false;      // the on-flag

    // Working state.
    bool wasOn = false;
    float phaseTime = 0;

    void Update() override;
    // Which group is lit `t` seconds after switching on: 0 red, 1 blue.
    [[nodiscard]] static int litGroup(float t, float rate);

private:
    void setGroup(const std::vector<Ref<Light>>& group, float value);
};

} // namespace rl
