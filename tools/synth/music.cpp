// Two music loops built from whole bars: chords, bass, arpeggio or drums, and a melody. Notes whose
// tails run past the end of the loop wrap around to its start, exactly as they would sound when
// the loop repeats, so the seam is inaudible.
#include "instruments.hpp"
#include "sounds.hpp"

#include <cmath>

namespace synth {
namespace {

struct Note {
    double beat, beats, midi;
};

class Score {
public:
    Score(double bpm, int beats) : secondsPerBeat_(60.0 / bpm), out_(samplesFor(beats * 60.0 / bpm), 0.0) {}
    [[nodiscard]] double beatSeconds() const { return secondsPerBeat_; }
    void add(const Buffer& part, double beat, double gain) {
        mixWrapped(out_, part, static_cast<std::int64_t>(std::llround(beat * secondsPerBeat_ * kRate)), gain);
    }
    Buffer& buffer() { return out_; }

private:
    double secondsPerBeat_;
    Buffer out_;
};

// Feedback echo over a loop: runs twice so the echoes of the end land on the start.
void echoLoop(Buffer& buf, std::size_t delay, double feedback, double wet) {
    const Buffer dry = buf;
    Buffer y(buf.size(), 0.0);
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < buf.size(); ++i) {
            const std::size_t j = (i + buf.size() - delay % buf.size()) % buf.size();
            y[i] = dry[i] + feedback * y[j];
        }
    for (std::size_t i = 0; i < buf.size(); ++i)
        buf[i] = dry[i] + wet * (y[i] - dry[i]);
}

using Chord = std::vector<double>;

Buffer menuMusic() {
    Score s(120.0, 32);
    const std::vector<Chord> chords = {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60},
                                       {60, 64, 67}, {55, 59, 62}, {53, 57, 60}, {55, 59, 62}};
    const double bt = s.beatSeconds();
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const double b0 = 4.0 * static_cast<double>(bar);
        for (double m : chords[bar]) {
            Tone pad{.hz = midiToHz(m),
                     .held = 4.0 * bt,
                     .harmonics = sawHarmonics(8),
                     .env = {0.4, 0.6, 0.7, 0.6},
                     .vibratoHz = 4.5,
                     .vibratoDepth = 0.04,
                     .brightDecay = 0.6};
            s.add(render(pad), b0, 0.12);
        }
        const double root = chords[bar][0] - 12.0;
        s.add(render({.hz = midiToHz(root),
                      .held = 3.6 * bt,
                      .harmonics = {1.0, 0.25, 0.1},
                      .env = {0.02, 0.5, 0.6, 0.2}}),
              b0, 0.35);
        // Rolling arpeggio in eighths: 1-3-5-8 up and down.
        const double arp[] = {0, 1, 2, 3, 2, 1, 2, 1};
        for (int k = 0; k < 8; ++k) {
            const auto idx = static_cast<std::size_t>(arp[k]);
            const double m = idx < 3 ? chords[bar][idx] + 12.0 : chords[bar][0] + 24.0;
            s.add(pluck(midiToHz(m), 0.45), b0 + 0.5 * k, 0.12);
        }
    }
    const std::vector<Note> melody = {
        {0, 1.5, 76},    {1.5, 0.5, 74}, {2, 1, 72},   {3, 1, 67},     {4, 1.5, 74},    {5.5, 0.5, 76},
        {6, 1, 74},      {7, 1, 71},     {8, 1.5, 72}, {9.5, 0.5, 74}, {10, 1, 76},     {11, 1, 81},
        {12, 2, 79},     {14, 1, 77},    {15, 1, 76},  {16, 1, 76},    {17, 1, 79},     {18, 1.5, 84},
        {19.5, 0.5, 83}, {20, 1, 81},    {21, 1, 79},  {22, 2, 74},    {24, 1, 77},     {25, 1, 81},
        {26, 1, 79},     {27, 1, 77},    {28, 2, 76},  {30, 1.5, 74},  {31.5, 0.5, 71},
    };
    for (const Note& n : melody) {
        Tone lead{.hz = midiToHz(n.midi),
                  .held = n.beats * bt * 0.9,
                  .harmonics = triangleHarmonics(9),
                  .env = {0.01, 0.2, 0.6, 0.25},
                  .vibratoHz = 5.5,
                  .vibratoDepth = 0.1};
        s.add(render(lead), n.beat, 0.3);
        s.add(bell(midiToHz(n.midi), 0.6, 6.0), n.beat, 0.05);
    }
    Buffer& out = s.buffer();
    filterLoop(out, Biquad::Kind::LowPass, 5000.0);
    echoLoop(out, samplesFor(bt * 0.75), 0.35, 0.5);
    filterLoop(out, Biquad::Kind::HighPass, 30.0);
    normalize(out, 0.7);
    return out;
}

Buffer gameplayMusic() {
    Score s(128.0, 32);
    Rng rng(201);
    const std::vector<Chord> chords = {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62},
                                       {57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}};
    const double bt = s.beatSeconds();
    const Buffer kickDrum = kick();
    for (int beat = 0; beat < 32; ++beat) {
        s.add(kickDrum, beat, 0.8);
        if (beat % 2 == 1) s.add(snare(rng), beat, 0.45);
        s.add(hat(rng, 0.05), beat + 0.5, 0.18);
        s.add(hat(rng, 0.03), beat, 0.1);
    }
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const double b0 = 4.0 * static_cast<double>(bar);
        const double root = chords[bar][0] - 24.0;
        // Driving bass in eighths, jumping an octave on the off-beats.
        for (int k = 0; k < 8; ++k) {
            const double m = root + (k % 2 == 1 ? 12.0 : 0.0);
            s.add(render({.hz = midiToHz(m),
                          .held = 0.4 * bt,
                          .harmonics = sawHarmonics(6),
                          .env = {0.005, 0.1, 0.6, 0.05},
                          .brightDecay = 4.0}),
                  b0 + 0.5 * k, 0.32);
        }
        // Off-beat stabs of the chord.
        for (int k = 0; k < 4; ++k)
            for (double m : chords[bar])
                s.add(render({.hz = midiToHz(m),
                              .held = 0.25 * bt,
                              .harmonics = squareHarmonics(7),
                              .env = {0.005, 0.1, 0.4, 0.06},
                              .brightDecay = 3.0}),
                      b0 + k + 0.5, 0.06);
    }
    const std::vector<Note> melody = {
        {0, 0.5, 69},    {0.5, 0.5, 72}, {1, 1, 76},      {2, 0.5, 74},  {2.5, 0.5, 72},  {3, 1, 76},
        {4, 1, 77},      {5, 0.5, 76},   {5.5, 0.5, 74},  {6, 1.5, 72},  {7.5, 0.5, 69},  {8, 0.5, 67},
        {8.5, 0.5, 72},  {9, 1, 76},     {10, 1, 79},     {11, 1, 76},   {12, 1.5, 74},   {13.5, 0.5, 71},
        {14, 1, 74},     {15, 1, 79},    {16, 1, 81},     {17, 0.5, 79}, {17.5, 0.5, 76}, {18, 1, 72},
        {19, 1, 76},     {20, 0.5, 77},  {20.5, 0.5, 76}, {21, 1, 77},   {22, 1.5, 81},   {23.5, 0.5, 79},
        {24, 1, 76},     {25, 1, 79},    {26, 1, 84},     {27, 1, 79},   {28, 1, 83},     {29, 0.5, 81},
        {29.5, 0.5, 79}, {30, 1.5, 74},  {31.5, 0.5, 76},
    };
    for (const Note& n : melody) {
        Tone lead{.hz = midiToHz(n.midi),
                  .held = n.beats * bt * 0.85,
                  .harmonics = squareHarmonics(9),
                  .env = {0.008, 0.15, 0.55, 0.08},
                  .vibratoHz = 6.0,
                  .vibratoDepth = 0.08,
                  .brightDecay = 1.5};
        s.add(render(lead), n.beat, 0.2);
    }
    Buffer& out = s.buffer();
    filterLoop(out, Biquad::Kind::LowPass, 6000.0);
    echoLoop(out, samplesFor(bt * 0.5), 0.25, 0.3);
    filterLoop(out, Biquad::Kind::HighPass, 30.0);
    normalize(out, 0.75);
    return out;
}

} // namespace

std::vector<SoundRecipe> musicSounds() {
    return {{"menu_music", menuMusic}, {"gameplay_music", gameplayMusic}};
}

} // namespace synth
