// Stands in for <zstd.h> in game and program code, which does not compress anything itself: it
// belongs to src/platform/replay. Use the recorded runs' files (platform/replay/recording.hpp).
#error "<zstd.h> is zstd, private to src/platform/replay: game code saves and loads runs through platform/replay/recording.hpp"
