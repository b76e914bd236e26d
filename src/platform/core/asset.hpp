#pragma once
// Base of loadable resources (clips, textures, meshes, materials, templates, settings).
// Assets are referenced from designer fields by resource name and held through Ref<T>.
#include <string>

#include "platform/core/object.hpp"

namespace rl {

class Asset : public Object {
public:
    std::string name;
    // The kind of asset as scene files name it ("AudioClip", "Texture", ...).
    [[nodiscard]] virtual const char* assetKind() const = 0;
};

} // namespace rl
