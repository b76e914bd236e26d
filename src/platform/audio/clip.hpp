#pragma once
// A sound the game refers to by resource name: scene fields ({ "asset": "coin" }) and code hold
// it as Ref<AudioClip>. The "AudioClip" loader reads content/sounds/<name>.wav (or .ogg): only its
// format and length when the clip is loaded, its samples when it is first played (SoundData's
// deferred sounds).
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio/sound_data.hpp"
#include "platform/core/asset.hpp"

namespace rl {

class AudioClip : public Asset {
public:
    static constexpr const char* kKind = "AudioClip";

    // The clip takes its name from the sound data.
    explicit AudioClip(SoundData data);
    [[nodiscard]] const char* assetKind() const override { return kKind; }

    [[nodiscard]] const SoundData& data() const { return data_; }
    [[nodiscard]] float length() const { return static_cast<float>(data_.lengthSeconds()); } // seconds
    [[nodiscard]] int channels() const { return data_.channels(); }
    [[nodiscard]] int frequency() const { return data_.sampleRate(); }
    [[nodiscard]] std::size_t samples() const { return data_.frames(); } // per channel

    // A clip decoded from a file (tests and tools; the game goes through the asset loader).
    [[nodiscard]] static std::unique_ptr<AudioClip> load(const std::filesystem::path& path,
                                                         std::string* error = nullptr);

private:
    SoundData data_;
};

} // namespace rl
