#include "platform/scene/assets.hpp"

#include <cstdlib>
#include <map>
#include <utility>

namespace rl::assets {
namespace {
std::map<std::string, Loader>& loaders() {
    static std::map<std::string, Loader> m;
    return m;
}
std::map<std::pair<std::string, std::string>, std::unique_ptr<Asset>>& cache() {
    static std::map<std::pair<std::string, std::string>, std::unique_ptr<Asset>> m;
    return m;
}
} // namespace

bool registerLoader(const std::string& kind, Loader loader) {
    return loaders().emplace(kind, std::move(loader)).second;
}

Asset* load(const std::string& kind, const std::string& name, std::string& error) {
    auto key = std::make_pair(kind, name);
    if (auto it = cache().find(key); it != cache().end()) return it->second.get();
    auto l = loaders().find(kind);
    if (l == loaders().end()) {
        error = "unknown asset kind " + kind;
        return nullptr;
    }
    if (!isSafeName(name)) {
        error = "bad resource name \"" + name + "\"";
        return nullptr;
    }
    std::unique_ptr<Asset> a = l->second(name, error);
    if (!a) {
        if (error.empty()) error = "no " + kind + " named \"" + name + "\"";
        return nullptr;
    }
    a->name = name;
    Asset* raw = a.get();
    cache().emplace(std::move(key), std::move(a));
    return raw;
}

bool isSafeName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name.find("..") != std::string::npos) return false;
    for (char ch : name) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                        ch == ' ' || ch == '_' || ch == '-' || ch == '.';
        if (!ok) return false;
    }
    return true;
}

std::string contentDir() {
    if (const char* env = std::getenv("REDLINE_CONTENT_DIR"); env != nullptr && *env != '\0') return env;
    return std::string(REDLINE_SOURCE_DIR) + "/content";
}

void clearCache() { cache().clear(); }

} // namespace rl::assets
