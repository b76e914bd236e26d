#pragma once
// A level's own sound: which riding piece the chain's sound controller plays while the level is
// ridden, and an ambience looped under it (the town, the open country, a crowd). The level
// dresser puts one on a level's root object; only an active level's is found, so the level being
// ridden decides. With none, or with its `music` empty, the controllers play their own
// `ingameMusic`, the standard riding loop.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class AudioClip;
class AudioSource;

class LevelMusic : public Component {
public:
    // Designer fields.
    Ref<AudioClip> music;            // the riding piece; empty: the controller's standard loop
    Ref<AudioClip> ambience;         // looped while the level is active; optional
    float ambienceVolume = 0.5f;     // of the ambience source
    Ref<AudioSource> ambienceSource; // made on this object when the scene names none

    // The riding piece for the level being played: the active level's choice, else `standard`.
    [[nodiscard]] static AudioClip* ridingPiece(const World& world, AudioClip* standard);

    void Awake() override;
    // The ambience is an effect: it starts with the level when the sound switch is on.
    void Start() override;

private:
    void makeSource();
};

} // namespace rl
