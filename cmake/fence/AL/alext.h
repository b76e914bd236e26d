// Stands in for <AL/alext.h> in game and program code, which does not use OpenAL: it belongs to
// src/platform/audio. Use audio sources and the audio system (platform/audio/).
#error "<AL/alext.h> is OpenAL, private to src/platform/audio: game code uses audio sources and the audio system (platform/audio/)"
