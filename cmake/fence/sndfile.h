// Stands in for <sndfile.h> in game and program code, which does not use libsndfile: it belongs to
// src/platform/audio. Use clips and sound data (platform/audio/clip.hpp, sound_data.hpp).
#error "<sndfile.h> is libsndfile, private to src/platform/audio: game code uses clips and sound data (platform/audio/clip.hpp, sound_data.hpp)"
