#pragma once
// The publishers a build can be uploaded under; selects the ad identifiers' brand and the store and
// privacy pages the link buttons open.
#include <cstdint>

namespace rl {

enum class Brand : std::int32_t { Orvo = 0, Orvo1 = 1, Orvo2 = 2, Orvo3 = 3, Orvo4 = 4, Orvo5 = 5 };

} // namespace rl
