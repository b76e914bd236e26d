#pragma once
// Internal to src/platform/scene: the limits every JSON file of the game is held to before it is
// parsed, so that no file can exhaust the stack (parsing is flat, but walking, copying and
// printing a value recurse into it) or memory.
#include <cstddef>
#include <string>
#include <string_view>

namespace rl::scene_detail {

// Lists and objects inside one another. Far beyond any real file, and beyond the object trees that the
// scene parser refuses with a message of its own (past 200 levels, two JSON levels each).
inline constexpr int kMaxJsonNesting = 1024;
// Scenes, templates and settings; the largest scene is a few hundred KiB.
inline constexpr std::size_t kMaxContentFileBytes = std::size_t{16} << 20;
// The scene catalogue.
inline constexpr std::size_t kMaxCatalogueBytes = std::size_t{1} << 20;

// True when no list or object in `text` lies more than `limit` levels deep. Only brackets outside
// strings count; the text need not be valid JSON (the parser says what else is wrong).
[[nodiscard]] bool nestingWithin(std::string_view text, int limit = kMaxJsonNesting);
// "nested deeper than 1024 levels", for messages that name the file.
[[nodiscard]] std::string nestingTooDeep();

} // namespace rl::scene_detail
