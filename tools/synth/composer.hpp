#pragma once
// Music at 44.1 kHz stereo: the instruments of the game's pieces (plucked and overdriven guitars,
// bass, drums, pads, synth voices) and a mixing desk that holds one loop of whole bars. Everything
// placed on the desk wraps round its end, and its reverb and echoes run round it twice, so the
// last bar's tails sound over the first exactly as they do when the piece repeats.
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "dsp.hpp"

namespace synth::music {

inline constexpr int kR = kMusicRate;

struct Stereo {
    Buffer l, r;
};

// ---------------------------------------------------------------- instruments (mono, at kR)

// A plucked string (Karplus-Strong) that rings down by 60 dB in `t60` seconds (short for palm
// muting); `bright` in 0..1 is the pick's attack.
[[nodiscard]] Buffer string(double hz, double seconds, double t60, double bright, Rng& rng);
// Root, fifth and octave strummed on two slightly detuned strings each, through an overdriven
// amplifier and a speaker cabinet. `muted` chugs short and dark.
[[nodiscard]] Buffer powerChord(double rootMidi, double seconds, bool muted, Rng& rng);
// A clean chord or single notes on a ringing guitar, through a brighter cabinet.
[[nodiscard]] Buffer cleanNote(double midi, double seconds, Rng& rng);
[[nodiscard]] Buffer bassNote(double midi, double seconds, bool synth);
struct LeadStyle {
    bool guitar = true;      // overdriven guitar lead; else a synth lead
    double vibrato = 0.15;   // semitones, arriving after the attack
    double brightness = 1.0; // scales the filter
};
[[nodiscard]] Buffer leadNote(double midi, double seconds, double slideFromMidi, const LeadStyle& style);
// A synth pluck for arpeggios: bright attack, filter closing fast.
[[nodiscard]] Buffer synthPluck(double midi, double seconds);
// A wide, slow pad of the chord's notes: a different detune in each ear.
[[nodiscard]] Stereo pad(const std::vector<double>& midis, double seconds, std::uint64_t seed);

[[nodiscard]] Buffer kick(double punch);
[[nodiscard]] Buffer snare(Rng& rng, double body);
[[nodiscard]] Buffer clap(Rng& rng);
[[nodiscard]] Buffer hat(Rng& rng, bool open);
[[nodiscard]] Buffer crash(Rng& rng);
[[nodiscard]] Buffer tom(double hz);

// ---------------------------------------------------------------- the desk

enum class Bus { Drums, Bass, Rhythm, Keys, Lead, Count };

struct BusSettings {
    double gain = 1.0;
    double reverb = 0.0; // send to the shared room
    double echo = 0.0;   // send to a stereo echo of `echoBeats`
};

class Desk {
public:
    // `swing` (0 = straight, 1/3 = triplet shuffle) delays the off-beat eighths.
    Desk(double bpm, int bars, double swing);
    [[nodiscard]] double beatSeconds() const { return beat_; }
    [[nodiscard]] std::size_t frames() const { return frames_; }
    [[nodiscard]] double seconds() const { return static_cast<double>(frames_) / kR; }
    [[nodiscard]] std::int64_t frameOf(double beat) const;

    // pan -1 (left) .. 1 (right), equal power.
    void put(Bus bus, const Buffer& mono, double beat, double gain, double pan);
    void put(Bus bus, const Stereo& s, double beat, double gain);
    BusSettings& settings(Bus bus) { return settings_[static_cast<int>(bus)]; }
    double echoBeats = 0.75;
    double roomSize = 0.8; // 0..1

    // Processes every bus and returns the sum (not yet levelled).
    [[nodiscard]] Stereo mix();

private:
    double beat_;
    double swing_;
    std::size_t frames_;
    Stereo buses_[static_cast<int>(Bus::Count)];
    BusSettings settings_[static_cast<int>(Bus::Count)];
};

// A cache of rendered notes, keyed by whatever makes them differ, so a riff played a hundred
// times is rendered once.
template <typename Key, typename Value> class Cache {
public:
    template <typename Make> const Value& get(const Key& k, Make make) {
        auto it = map_.find(k);
        if (it == map_.end()) it = map_.emplace(k, make()).first;
        return it->second;
    }

private:
    std::map<Key, Value> map_;
};

} // namespace synth::music
