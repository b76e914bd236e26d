#pragma once
// Loadable resources by kind and resource name, shared by the whole process and loaded on first use.
// Each asset kind's owner registers a loader from its own .cpp:
//
//   static const bool reg = rl::assets::registerLoader("AudioClip",
//       [](const std::string& name, std::string& error) -> std::unique_ptr<rl::Asset> { ... });
//
// A name is never a path: loaders map it into their own content folder and refuse names with
// separators or "..". Scene loading resolves { "asset": NAME } through here with the field's kind.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "platform/core/asset.hpp"

namespace rl::assets {

using Loader = std::function<std::unique_ptr<Asset>(const std::string& name, std::string& error)>;

bool registerLoader(const std::string& kind, Loader loader);

// The asset, loaded once and kept; nullptr with `error` set when the kind is unknown or loading
// failed (failures are not cached, so a fixed file loads on the next try).
Asset* load(const std::string& kind, const std::string& name, std::string& error);

template <class T> T* load(const std::string& name, std::string& error) {
    return dynamic_cast<T*>(load(T::kKind, name, error));
}

// The kind an asset class loads as, for fields of type Ref<T>: the kind registered for the class,
// else the class's own name without namespaces (rl::Texture -> "Texture").
void registerKindType(std::type_index type, const std::string& kind);
[[nodiscard]] std::string kindOf(std::type_index type);
[[nodiscard]] bool hasLoader(const std::string& kind);

// True when `name` is a plain resource name: letters, digits, space, '_', '-', '.', never "..".
bool isSafeName(const std::string& name);

// Where content lives: $REDLINE_CONTENT_DIR, or the source tree's content/ folder.
std::string contentDir();

// Drops every cached asset (tests).
void clearCache();

} // namespace rl::assets
