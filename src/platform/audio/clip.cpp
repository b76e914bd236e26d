#include "platform/audio/clip.hpp"

#include <system_error>

#include "platform/scene/assets.hpp"

namespace rl {

AudioClip::AudioClip(SoundData data) : data_(std::move(data)) {
    name = data_.name();
}

std::unique_ptr<AudioClip> AudioClip::load(const std::filesystem::path& path, std::string* error) {
    auto sound = SoundData::load(path, error);
    if (!sound) return nullptr;
    return std::make_unique<AudioClip>(std::move(*sound));
}

namespace {

// Resource names map into content/sounds only; the asset cache has already refused names with
// separators or "..". WAV comes first: it is what our generator writes.
std::unique_ptr<Asset> loadClip(const std::string& resource, std::string& error) {
    const std::filesystem::path dir = std::filesystem::path(assets::contentDir()) / "sounds";
    for (const char* ext : {".wav", ".ogg"}) {
        const std::filesystem::path file = dir / (resource + ext);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        // Only the file's format is read now; the samples when the clip is first played.
        std::string why;
        auto sound = SoundData::load(file, SoundData::Keep::Deferred, &why);
        if (!sound) {
            error = "AudioClip \"" + resource + "\": " + why;
            return nullptr;
        }
        return std::make_unique<AudioClip>(std::move(*sound));
    }
    error =
        "no AudioClip named \"" + resource + "\" (looked for " + (dir / resource).string() + ".wav or .ogg)";
    return nullptr;
}

const bool registered = assets::registerLoader(AudioClip::kKind, loadClip);

} // namespace
} // namespace rl
