#include "platform/render/render_components.hpp"
#include "platform/render/textures.hpp"
#include "platform/scene/assets.hpp"

namespace rl {
namespace {
// A material named after a built-in texture: that texture on white, so scenes can say
// { "asset": "asphalt" } for a material as well as for a texture.
const bool registered =
    assets::registerLoader(Material::kKind, [](const std::string& name, std::string& error) {
        std::string texError;
        auto* tex = assets::load<Texture>(name, texError);
        if (tex == nullptr) {
            error = "no material named \"" + name + "\"";
            return std::unique_ptr<Asset>();
        }
        auto m = std::make_unique<Material>();
        m->mainTexture = tex;
        return std::unique_ptr<Asset>(std::move(m));
    });
} // namespace
} // namespace rl
