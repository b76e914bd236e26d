#include "platform/scene/assets.hpp"

#include <cstdint>

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

namespace rl::assets {
namespace {
// Several loaders may serve one kind (settings files of different types): the first that
// succeeds, in registration order, gives the asset.
std::map<std::string, std::vector<Loader>>& loaders() {
    static std::map<std::string, std::vector<Loader>> m;
    return m;
}
std::map<std::type_index, SettingsFactory>& settingsFactories() {
    static std::map<std::type_index, SettingsFactory> m;
    return m;
}
std::map<std::pair<std::string, std::string>, std::unique_ptr<Asset>>& cache() {
    static std::map<std::pair<std::string, std::string>, std::unique_ptr<Asset>> m;
    return m;
}
std::map<std::type_index, std::string>& kindTypes() {
    static std::map<std::type_index, std::string> m;
    return m;
}

namespace fs = std::filesystem;

bool hasCatalogue(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "scenes" / "catalogue.json", ec);
}

// True when `path` lies inside `dir` (both absolute, symbolic links resolved).
bool isInside(const fs::path& path, const fs::path& dir) {
    const fs::path rel = path.lexically_relative(dir);
    return !rel.empty() && *rel.begin() != "..";
}

// The content folder of this program, found from where its executable lies. An installed program
// reads <prefix>/share/redline (reached from its bin folder, so a moved install tree still works);
// a program run from its build tree reads the source tree it was built from, and only then, so an
// installed copy never depends on a checkout that happens to sit on the same machine.
std::string findContentDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return "content";
    const fs::path installed = (exe.parent_path() / REDLINE_CONTENT_FROM_BIN).lexically_normal();
    if (hasCatalogue(installed)) return installed.string();
    const fs::path buildDir = fs::weakly_canonical(REDLINE_BUILD_DIR, ec);
    if (!ec && isInside(exe, buildDir)) return (fs::path(REDLINE_SOURCE_DIR) / "content").string();
    // Neither: name the installed place, so that the first file not found says where it was looked for.
    return installed.string();
}
} // namespace

void registerKindType(std::type_index type, const std::string& kind) {
    kindTypes()[type] = kind;
}

std::string kindOf(std::type_index type) {
    if (auto it = kindTypes().find(type); it != kindTypes().end()) return it->second;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string full = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    if (auto colon = full.rfind("::"); colon != std::string::npos) full = full.substr(colon + 2);
    return full;
}

bool hasLoader(const std::string& kind) {
    return loaders().count(kind) > 0;
}

bool registerLoader(const std::string& kind, Loader loader) {
    auto& list = loaders()[kind];
    list.push_back(std::move(loader));
    return list.size() == 1;
}

std::vector<std::string> kinds() {
    std::vector<std::string> out;
    for (auto& [k, l] : loaders())
        out.push_back(k);
    return out;
}

void registerSettingsFactory(std::type_index type, SettingsFactory make) {
    settingsFactories()[type] = std::move(make);
    registerKindType(type, "Settings");
}

std::unique_ptr<Asset> makeSettings(std::type_index type, void*& instance) {
    instance = nullptr;
    auto it = settingsFactories().find(type);
    return it == settingsFactories().end() ? nullptr : it->second(instance);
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
    std::unique_ptr<Asset> a;
    std::string firstError;
    for (const Loader& loader : l->second) {
        std::string why;
        a = loader(name, why);
        if (a) break;
        // Each loader says why the file is not its kind; all of them are worth reading.
        if (!why.empty() && firstError.find(why) == std::string::npos)
            firstError += (firstError.empty() ? "" : "; ") + why;
    }
    if (!a) {
        error = firstError.empty() ? "no " + kind + " named \"" + name + "\"" : firstError;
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
    // Where the executable lies does not change while it runs: looked up once.
    static const std::string found = findContentDir();
    return found;
}

namespace {
std::uint64_t cacheGeneration = 0;
} // namespace

void clearCache() {
    cache().clear();
    ++cacheGeneration;
}

std::uint64_t generation() {
    return cacheGeneration;
}

} // namespace rl::assets
