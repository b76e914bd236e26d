#pragma once
// Loadable resources by kind and resource name, shared by the whole process and loaded on first use.
// Each asset kind's owner registers a loader from its own .cpp:
//
//   static const bool reg = rl::assets::registerLoader("AudioClip",
//       [](const std::string& name, std::string& error) -> std::unique_ptr<rl::Asset> { ... });
//
// A name is never a path: loaders map it into their own content folder and refuse names with
// separators or "..". Scene loading resolves { "asset": NAME } through here with the field's kind.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/asset.hpp"

namespace rl::assets {

using Loader = std::function<std::unique_ptr<Asset>(const std::string& name, std::string& error)>;

// More than one loader may serve a kind; they are tried in registration order. True for the first.
bool registerLoader(const std::string& kind, Loader loader);
[[nodiscard]] std::vector<std::string> kinds();

// Settings files, content/settings/<name>.json = { "type": "T", "fields": { ... } }: T is an asset
// class registered with the type registry (its fields) and here (how to make one). The fields are
// checked and filled as a scene's are.
//   static const bool reg = rl::assets::registerSettingsType<BrandSettings>();
// `make` creates one and gives the object as its registered type sees it.
using SettingsFactory = std::function<std::unique_ptr<Asset>(void*& instance)>;
void registerSettingsFactory(std::type_index type, SettingsFactory make);
template <class T> bool registerSettingsType() {
    registerSettingsFactory(typeid(T), [](void*& instance) {
        auto t = std::make_unique<T>();
        instance = t.get();
        return std::unique_ptr<Asset>(std::move(t));
    });
    return true;
}
[[nodiscard]] std::unique_ptr<Asset> makeSettings(std::type_index type, void*& instance);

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

// Where content lives: $REDLINE_CONTENT_DIR when set; else, for an installed program,
// <prefix>/share/redline beside its bin/ folder; else, for a program run from its build tree, the
// source tree's content/ folder.
std::string contentDir();

// Drops every cached asset (tests).
void clearCache();
// Changes whenever clearCache() dropped the assets: what holds pointers to them (parsed scene
// plans) is stale then.
[[nodiscard]] std::uint64_t generation();

} // namespace rl::assets
