// The game's music: for each chain a menu piece and two riding pieces, each a loop of 1.5 to 2.5
// minutes with a form (an intro, sections that come back varied, a bridge, an outro whose fill
// lands on the intro again). A piece is described as data (key, tempo, groove, the instruments,
// the sections with their chords and energy) and the arranger below turns it into parts on the
// desk: drums, bass, rhythm guitar or synth, pads and arpeggios, and a lead whose tunes are built
// from a two-bar motif per tune, moved onto each chord and answered.
#include <algorithm>
#include <cmath>

#include "composer.hpp"
#include "sounds.hpp"

namespace synth {
namespace {

using namespace music;

// The choice reaches past the drums: it also sets the echo spacing and room size, the bass figure,
// the chug accents and whether pads sound at energy 2. Soft limits motifs to two of the five
// rhythms as well.
enum class Groove { Rock, Shuffle, Floor, Break, Soft };
// Chug plays strummed power chords and leaves the rhythm part early. Clean and Synth share the
// arpeggio code after it, and Synth also switches the bass voice.
enum class Rhythm { Chug, Clean, Synth };

// The forms fill this by position, so field order matters: {8, {5, 6, 0, 0}, 3, 2, true} means 8
// bars, energy 3, tune 2, answered. The chord list restarts with the section and must not be
// empty, because bars index it modulo its size.
struct Section {
    int bars;
    std::vector<int> chords; // natural-minor scale degree (0 = i .. 6 = VII) per bar, repeated
    int energy;              // 0 sparse, 1 light, 2 full, 3 full with crashes and open chords
    // The number feeds the motif's seed, so two sections of a song with the same number share one
    // motif.
    int tune = -1;           // which tune the lead plays; -1: none
    bool answer = false;     // the tune comes back varied: answered higher, rhythm pushed
    // Overrides the energy's patterns: the snare moves to the third beat, bass and guitar hold
    // long notes, and the keys arpeggio stays out.
    bool halfTime = false;
};

struct Song {
    double bpm;
    // Handed to the desk as it is; the parts below write their beats on a straight grid, even in
    // the shuffle.
    double swing;
    // The other registers hang from this one: with 40, the bass plays the home chord's root at 28
    // and the lead's degree 0 is 64.
    int tonic; // the key's root in the bass octave (MIDI)
    Groove groove;
    Rhythm rhythm;
    LeadStyle lead;
    bool pads;
    bool arp;
    // Drives the drum takes, the velocities, the motifs and the per-note guitar generators, so
    // changing it changes the tunes along with the sound.
    std::uint64_t seed;
    std::vector<Section> form;
    double drums = 0.9; // the drum bus: lower under a menu's calm
};

// Semitones above the tonic, indexed by degree 0 to 6; noteOf folds other degrees into that range
// first.
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// A scale degree (any integer) as a MIDI note above `tonic`.
int noteOf(int tonic, int degree) {
    // Rounds down, where plain integer division would round toward zero and leave a negative table
    // index. Degree -1 gives octave -1 and d = 6, so tonic - 12 + 10, two semitones under the
    // tonic; degree 8 gives octave 1 and d = 1, so tonic + 14.
    const int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    const int d = degree - 7 * octave;
    return tonic + 12 * octave + kMinor[d];
}

// The beat counts from the start of the section, and the degree is measured from the key's tonic,
// not from the chord.
struct Note {
    double beat, beats;
    int degree;
};

// Rhythms of a two-bar phrase (start, length in beats).
const std::vector<std::vector<std::pair<double, double>>> kRhythms = {
    {{0, 1.5}, {1.5, 0.5}, {2, 1}, {3, 1}, {4, 1.5}, {5.5, 0.5}, {6, 2}},
    {{0, 0.5}, {0.5, 0.5}, {1, 1}, {2, 0.5}, {2.5, 1.5}, {4, 0.5}, {4.5, 0.5}, {5, 1}, {6, 1}, {7, 1}},
    {{0, 2}, {2, 1}, {3, 1}, {4, 3}, {7, 1}},
    {{0.5, 0.5}, {1, 0.5}, {1.5, 1}, {2.5, 0.5}, {3, 1}, {4.5, 0.5}, {5, 0.5}, {5.5, 0.5}, {6, 2}},
    {{0, 0.75}, {0.75, 0.75}, {1.5, 0.5}, {2, 2}, {4, 0.75}, {4.75, 0.75}, {5.5, 0.5}, {6, 1.5}},
};

// The steps run parallel to kRhythms[rhythm], one for one; tuneFor indexes both with the same k.
struct Motif {
    std::size_t rhythm;
    std::vector<int> steps; // scale steps from the chord's root, one per note
};

// A random walk along the scale, fixed by the seed. The draws come in a set order (rhythm,
// starting step, then one per note), so an extra draw in between would change the rest of the
// tune.
Motif makeMotif(std::uint64_t seed, bool slow) {
    Rng rng(seed);
    Motif m;
    // Slow songs choose between entries 2 and 0, which have five and seven notes. For the others
    // the modulo keeps the index inside the table even for a draw of exactly 1.
    m.rhythm = slow ? (rng.uniform() < 0.5 ? 2 : 0) : static_cast<std::size_t>(rng.uniform() * 5.0) % 5;
    int at = static_cast<int>(rng.uniform() * 3.0) * 2; // start on root, third or fifth
    for (std::size_t k = 0; k < kRhythms[m.rhythm].size(); ++k) {
        m.steps.push_back(at);
        const double u = rng.uniform();
        // Out of 100 draws about 30 go up one step, 25 down one, 15 up two, 15 down two and 15
        // repeat the note, so the line moves mostly by neighbours.
        const int step = u < 0.3 ? 1 : u < 0.55 ? -1 : u < 0.7 ? 2 : u < 0.85 ? -2 : 0;
        // Keeps the walk between a third below the chord's root and the octave above it.
        at = std::clamp(at + step, -2, 7);
    }
    return m;
}

// Compares within one octave. The second modulo handles degrees below the root: degree -3 over
// root 0 gives -3, then 4, which is the fifth.
bool isChordTone(int degree, int root) {
    const int d = ((degree - root) % 7 + 7) % 7;
    return d == 0 || d == 2 || d == 4;
}

// The lead's notes for a section: the motif on each two-bar phrase, moved onto that phrase's
// chord; strong beats land on chord tones; every second phrase answers and comes home.
std::vector<Note> tuneFor(const Song& song, const Section& s) {
    // The seed leaves out the answer flag, so a tune and its varied return start from the same
    // motif.
    const Motif m =
        makeMotif(song.seed * 131 + static_cast<std::uint64_t>(s.tune), song.groove == Groove::Soft);
    std::vector<Note> out;
    // A generator of its own for the variations, so the splits below leave the motif's draws
    // untouched.
    Rng rng(song.seed * 977 + static_cast<std::uint64_t>(s.tune) * 7 + (s.answer ? 1 : 0));
    // Phrases are two bars long, so a section needs an even bar count for the tune to end with it;
    // the forms below keep to that.
    for (int phrase = 0; phrase * 2 < s.bars; ++phrase) {
        const int bar = phrase * 2;
        // The motif is moved by the chord of the phrase's first bar, while the chord-tone test
        // further down uses the chord of the bar the note falls in.
        const int root = s.chords[static_cast<std::size_t>(bar) % s.chords.size()];
        const auto& rhythm = kRhythms[m.rhythm];
        const bool last = phrase % 2 == 1;
        for (std::size_t k = 0; k < rhythm.size(); ++k) {
            const auto [start, len] = rhythm[k];
            const int barOfNote = bar + (start >= 4 ? 1 : 0);
            const int chord = s.chords[static_cast<std::size_t>(barOfNote) % s.chords.size()];
            // An answered tune sits two scale steps higher, a third, before the strong beats are
            // corrected.
            int degree = root + m.steps[k] + (s.answer ? 2 : 0);
            // True for starts 0, 2, 4 and 6: the first and third beat of both bars.
            const bool strong = std::fmod(start, 2.0) == 0.0;
            if (strong)
                for (int nudge : {0, 1, -1, 2, -2})
                    if (isChordTone(degree + nudge, chord)) {
                        // Zero is tried first, so a chord tone stays put, and up comes before
                        // down. Over chord 5, degree 6 is one step above the root and moves to 7,
                        // the third; degree 10 is five steps above and falls back to 9, the fifth.
                        degree += nudge;
                        break;
                    }
            // Replaces whatever the motif and the nudge gave: every second phrase ends on the root
            // of the current chord, an octave higher when answered. Over chord 4 that is degree 4,
            // or 11.
            if (last && k + 1 == rhythm.size()) degree = (s.answer ? 7 : 0) + (chord == 0 ? 0 : chord);
            // An answered tune also breaks a long note into a pickup.
            if (s.answer && len >= 1.5 && rng.uniform() < 0.5) {
                // The pickup takes half a beat from the note itself, one scale step below it, so
                // the total length holds: 1.5 beats become 0.5 and 1.0.
                out.push_back({bar * 4.0 + start, 0.5, degree - 1});
                out.push_back({bar * 4.0 + start + 0.5, len - 0.5, degree});
            } else {
                out.push_back({bar * 4.0 + start, len, degree});
            }
        }
    }
    return out;
}

// Serves one song for one pass: the constructor sets the buses and makes the drum sounds, then
// play() walks the form and places the parts on the desk. The drum takes and velocities draw from
// one shared generator, so reordering the calls changes the levels of later notes.
class Arranger {
public:
    Arranger(const Song& song, int bars) : song_(song), desk_(song.bpm, bars, song.swing), rng_(song.seed) {
        // The lead carries the tune: it sits a little over the guitars, whose dense chords would
        // otherwise bury it.
        desk_.settings(Bus::Drums) = {song.drums, 0.12, 0.0};
        desk_.settings(Bus::Bass) = {0.85, 0.0, 0.0};
        desk_.settings(Bus::Rhythm) = {0.55, 0.1, 0.0};
        desk_.settings(Bus::Keys) = {0.45, 0.35, 0.15};
        desk_.settings(Bus::Lead) = {0.85, 0.25, 0.3};
        // Two thirds of a beat is where the second of two triplet-swung eighths falls; elsewhere
        // the echo comes a dotted eighth later. At 124 bpm the shuffle's echo is about 0.32
        // seconds.
        desk_.echoBeats = song.groove == Groove::Shuffle ? 2.0 / 3.0 : 0.75;
        desk_.roomSize = song.groove == Groove::Soft ? 0.9 : 0.7;
        kick_ = kick(song.groove == Groove::Floor || song.groove == Groove::Break ? 1.0 : 0.6);
        // Several takes of the same drum, rotated by the drum part so that repeated hits don't
        // sound stamped out.
        for (int i = 0; i < 4; ++i) {
            snares_.push_back(snare(rng_, song.groove == Groove::Soft ? 0.3 : 0.6));
            hats_.push_back(hat(rng_, false));
        }
        openHat_ = hat(rng_, true);
        crash_ = crash(rng_);
        clap_ = clap(rng_);
        for (double hz : {220.0, 165.0, 120.0})
            toms_.push_back(tom(hz));
    }

    // `bar` is the first bar of the current section within the piece and `b` the bar within the
    // section. Timing needs their sum; chords, crashes and fills go by `b`.
    Stereo play() {
        int bar = 0;
        for (const Section& s : song_.form) {
            for (int b = 0; b < s.bars; ++b) {
                const int chord = s.chords[static_cast<std::size_t>(b) % s.chords.size()];
                const bool lastBar = b == s.bars - 1;
                drums(s, bar + b, b, lastBar);
                bass(s, bar + b, chord, lastBar);
                rhythm(s, bar + b, chord);
                keys(s, bar + b, chord, b);
            }
            // Runs once per section rather than per bar, because tuneFor returns the whole
            // section's notes with beats counted from its start.
            if (s.tune >= 0) lead(s, bar);
            bar += s.bars;
        }
        return desk_.mix();
    }

private:
    // Each call uses up a draw and yields a gain factor from 0.85 to 1.0.
    double vel() { return 0.85 + 0.15 * rng_.uniform(); }

    void hit(const Buffer& b, double beat, double gain, double pan = 0.0) {
        desk_.put(Bus::Drums, b, beat, gain * vel(), pan);
    }

    // Walks the bar in half-beat steps and hands the last two beats of a section to a fill. Energy
    // 0 leaves the drums out entirely.
    void drums(const Section& s, int bar, int inSection, bool lastBar) {
        if (s.energy == 0) return;
        const double b0 = bar * 4.0;
        const bool full = s.energy >= 2;
        // A full section opens with a crash; at energy 3 it returns every four bars, so a 16-bar
        // chorus has it on bars 0, 4, 8 and 12.
        if (full && (inSection == 0 || (s.energy == 3 && inSection % 4 == 0))) hit(crash_, b0, 0.5, 0.35);
        const bool fill = lastBar && s.energy >= 1;
        const double end = fill ? 2.0 : 4.0; // the fill takes the last two beats
        const double soft = song_.groove == Groove::Soft ? 0.6 : 1.0;
        for (double beat = 0; beat < end; beat += 0.5) {
            const bool on = std::fmod(beat, 1.0) == 0.0;
            const int whole = static_cast<int>(beat);
            // Kick.
            bool k = false;
            switch (song_.groove) {
            case Groove::Floor:
                k = on;
                break;
            case Groove::Break:
                k = beat == 0.0 || beat == 1.5 || (full && beat == 2.5);
                break;
            case Groove::Shuffle:
            case Groove::Rock:
                k = beat == 0.0 || beat == 2.0 || (full && beat == 2.5) || (s.energy == 3 && beat == 1.5);
                break;
            case Groove::Soft:
                k = beat == 0.0 || (full && beat == 2.5);
                break;
            }
            // Replaces the groove's kick rather than adding to it.
            if (s.halfTime) k = beat == 0.0 || beat == 2.5;
            if (k) hit(kick_, b0 + beat, 1.0 * soft);
            // Snare or clap on the backbeat.
            const bool back = s.halfTime ? beat == 2.0 : (on && (whole == 1 || whole == 3));
            // At energy 1 the backbeat stays out, apart from the Soft groove and half-time
            // sections.
            if (back && (full || song_.groove == Groove::Soft || s.halfTime)) {
                // Bar 0 takes snares 1 and 3, bar 1 takes 2 and 0, so neighbouring backbeats use
                // different takes.
                const Buffer& sn = snares_[static_cast<std::size_t>(bar + whole) % snares_.size()];
                // For Floor the clap replaces the snare only in a half-time section below energy
                // 2, since the test above lets no other light Floor backbeat through. At full
                // energy the clap is layered on the snare instead.
                hit(song_.groove == Groove::Floor && !full ? clap_ : sn, b0 + beat, 0.75 * soft, -0.05);
                if (song_.groove == Groove::Floor && full) hit(clap_, b0 + beat, 0.35, 0.1);
            }
            // Hats: eighths, sixteenths when the groove drives, open on the last off-beat.
            const Buffer& h =
                hats_[static_cast<std::size_t>(bar * 8 + static_cast<int>(beat * 2)) % hats_.size()];
            // The off-beat open hat takes the closed hat's place, and the added sixteenth is
            // skipped with it.
            if (song_.groove == Groove::Floor && !on) {
                hit(openHat_, b0 + beat, 0.28, 0.3);
            } else if (s.energy >= 1) {
                hit(h, b0 + beat, (on ? 0.32 : 0.22) * soft, 0.3);
                if ((song_.groove == Groove::Break || (song_.groove == Groove::Floor && s.energy == 3)) &&
                    !s.halfTime)
                    hit(h, b0 + beat + 0.25, 0.14, 0.35);
            }
            // Beat 3.5 is not reached in a fill bar, where the loop stops at beat 2.
            if (full && beat == 3.5 && song_.groove == Groove::Rock) hit(openHat_, b0 + beat, 0.22, 0.3);
        }
        if (fill) {
            // Sixteenths that grow across the snare and down the toms into the next bar.
            for (int i = 0; i < 8; ++i) {
                const double at = b0 + 2.0 + 0.25 * i;
                // Rises from 0.4 to 0.89 over the eight hits, before softening and velocity.
                const double g = 0.4 + 0.07 * i;
                if (i < 4)
                    hit(snares_[static_cast<std::size_t>(i) % snares_.size()], at, g * soft, -0.05);
                else
                    hit(toms_[static_cast<std::size_t>(i - 4) % toms_.size()], at, g * soft,
                        -0.4 + 0.25 * (i - 4));
            }
            // Marks the third beat, which the loop above no longer reaches in a fill bar.
            hit(kick_, b0 + 2.0, 0.9 * soft);
        }
    }

    int bassRoot(int chord) const { return noteOf(song_.tonic, chord) - 12; }

    // Light and half-time bars get two long notes, fuller ones run in eighths. At energy 0 the
    // bass plays in the Soft groove alone.
    void bass(const Section& s, int bar, int chord, bool lastBar) {
        if (s.energy == 0 && song_.groove != Groove::Soft) return;
        const double b0 = bar * 4.0;
        const int root = bassRoot(chord);
        const bool synth = song_.rhythm == Rhythm::Synth || song_.groove == Groove::Floor;
        auto note = [&](double beat, double beats, int midi, double gain) {
            // Notes are rendered once per pitch, length and voice. The length is keyed in quarter
            // beats (0.5 becomes 2, 1.5 becomes 6), so lengths must be multiples of a quarter beat
            // to stay distinct. Gain and velocity are applied on placing, outside the cached
            // buffer.
            const Buffer& b = bassNotes_.get(std::make_tuple(midi, static_cast<int>(beats * 4), synth), [&] {
                return bassNote(midi, beats * desk_.beatSeconds() * 0.92, synth);
            });
            desk_.put(Bus::Bass, b, b0 + beat, gain * vel(), 0.0);
        };
        if (s.energy <= 1 || s.halfTime) {
            note(0, 2, root, 0.8);
            // The last bar shortens this note by half a beat to make room for the pickup on the
            // fifth at beat 3.5.
            note(2, lastBar ? 1.5 : 2, root + (s.halfTime ? 7 : 0), 0.7);
            if (lastBar) note(3.5, 0.5, root + 7, 0.7);
            return;
        }
        for (int e = 0; e < 8; ++e) {
            int m = root;
            // Leaves the beats themselves to the kick, which this groove plays on every one of
            // them.
            if (song_.groove == Groove::Floor && e % 2 == 0) continue; // the off-beat bass of a floor groove
            // One interval per beat: root, fifth, major sixth, root. The sixth lies outside the
            // natural minor table, so it is added in semitones.
            if (song_.groove == Groove::Shuffle) m = root + (e == 2 || e == 3 ? 7 : e == 4 || e == 5 ? 9 : 0);
            if (song_.groove == Groove::Rock && e == 7) m = root + 12;
            // Must follow the Rock line, because it overrides that octave jump: the section's last
            // beat climbs through the fifth and the minor seventh toward the next root.
            if (lastBar && e >= 6) m = root + (e == 6 ? 7 : 10);
            note(e * 0.5, 0.5, m, e % 2 == 0 ? 0.85 : 0.7);
        }
    }

    void rhythm(const Section& s, int bar, int chord) {
        const double b0 = bar * 4.0;
        int root = noteOf(song_.tonic, chord);
        // Keeps guitar roots at 40 or above. With tonic 36, chord 0 moves from 36 to 48, while
        // chord 3 stays at 41.
        if (root < 40) root += 12;
        if (song_.rhythm == Rhythm::Chug) {
            if (s.energy == 0) return;
            auto strum = [&](double beat, double beats, bool muted, double gain) {
                // The part is doubled: two takes with different seeds sit on opposite sides, the
                // right one 0.012 beats late, so they spread wide instead of merging in the
                // middle.
                for (int take = 0; take < 2; ++take) {
                    const Buffer& b =
                        chords_.get(std::make_tuple(root, static_cast<int>(beats * 4), muted, take), [&] {
                            // A generator seeded by pitch and take, not the shared rng_, so the
                            // sound doesn't depend on when the chord is first needed and a cache
                            // hit doesn't disturb the velocity draws.
                            Rng r(song_.seed * 7919 + static_cast<std::uint64_t>(root * 31 + take));
                            return powerChord(root, beats * desk_.beatSeconds(), muted, r);
                        });
                    desk_.put(Bus::Rhythm, b, b0 + beat + (take == 1 ? 0.012 : 0.0), gain * vel(),
                              take == 0 ? -0.75 : 0.75);
                }
            };
            // The four strums last 1.5, 1, 0.5 and 1 beats and fill the bar; the short one is
            // muted to set off the last.
            if (s.energy == 3 && !s.halfTime) {
                strum(0, 1.5, false, 0.8);
                strum(1.5, 1.0, false, 0.7);
                strum(2.5, 0.5, true, 0.6);
                strum(3, 1, false, 0.7);
            } else if (s.halfTime) {
                strum(0, 4, false, 0.7);
            } else {
                for (int e = 0; e < 8; ++e) {
                    const bool accent =
                        e == 0 || (song_.groove == Groove::Shuffle ? e == 5 : e == 3 || e == 6);
                    // Accents ring open from energy 2 up. Below that they are still louder, but
                    // every eighth stays muted.
                    strum(e * 0.5, 0.5, !(accent && s.energy >= 2), accent ? 0.75 : 0.55);
                }
            }
            return;
        }
        // Arpeggios over the chord's three notes and the octave.
        const int deg[] = {chord, chord + 2, chord + 4, chord + 7};
        // Eight steps up and down the four notes: once a bar in eighths, twice in sixteenths.
        const int pattern[] = {0, 1, 2, 3, 2, 1, 2, 1};
        const double step = (song_.rhythm == Rhythm::Synth && s.energy >= 2) ? 0.25 : 0.5;
        if (s.energy == 0 && song_.rhythm == Rhythm::Synth) return;
        int k = 0;
        for (double beat = 0; beat < 4.0; beat += step, ++k) {
            // Two octaves above the tonic: with tonic 45 and chord 0 the four notes are 69, 72, 76
            // and 81.
            const int midi = noteOf(song_.tonic + 24, deg[pattern[k % 8]]);
            if (song_.rhythm == Rhythm::Clean) {
                // Cached by pitch alone, which suffices because the length is fixed and the
                // generator is seeded from the pitch.
                const Buffer& b = cleanNotes_.get(midi, [&] {
                    Rng r(song_.seed * 31337 + static_cast<std::uint64_t>(midi));
                    return cleanNote(midi, 1.2, r);
                });
                desk_.put(Bus::Rhythm, b, b0 + beat, (s.energy == 0 ? 0.5 : 0.6) * vel(),
                          k % 2 == 0 ? -0.5 : 0.5);
            } else {
                const Buffer& b =
                    plucks_.get(midi, [&] { return synthPluck(midi, step * desk_.beatSeconds()); });
                desk_.put(Bus::Rhythm, b, b0 + beat, 0.5 * vel(), k % 2 == 0 ? -0.6 : 0.6);
            }
        }
    }

    void keys(const Section& s, int bar, int chord, int inSection) {
        const double b0 = bar * 4.0;
        // Pads drop out at energy 2 and return at 3, which makes the chorus open up; half-time
        // sections and the Soft groove keep them throughout.
        const bool padHere = song_.pads && (s.energy != 2 || s.halfTime || song_.groove == Groove::Soft);
        // A pad is rendered two bars long, so it starts on every second bar of the section.
        if (padHere && inSection % 2 == 0) {
            std::vector<double> notes;
            for (int d : {chord, chord + 2, chord + 4})
                notes.push_back(noteOf(song_.tonic + 12, d));
            // The chord alone tells pads apart: the other key parts are constant, and tonic, tempo
            // and seed are fixed for this Arranger.
            const Stereo& p = pads_.get(std::make_tuple(chord, 0, 0, 0), [&] {
                return pad(notes, 2 * 4 * desk_.beatSeconds(),
                           song_.seed + static_cast<std::uint64_t>(chord));
            });
            desk_.put(Bus::Keys, p, b0, 0.5);
        }
        if (song_.arp && s.energy == 3 && !s.halfTime) {
            const int deg[] = {chord + 7, chord + 9, chord + 11, chord + 14};
            for (int k = 0; k < 16; ++k) {
                // Stepping by three modulo four visits the notes as 0, 3, 2, 1: the octave, the
                // one above it, then down through the fifth and the third.
                const int midi = noteOf(song_.tonic + 12, deg[(k * 3) % 4]);
                const Buffer& b =
                    plucks_.get(midi, [&] { return synthPluck(midi, 0.25 * desk_.beatSeconds()); });
                // The sine moves the notes across the stereo field, within 0.8 of the centre.
                desk_.put(Bus::Keys, b, b0 + 0.25 * k, 0.35 * vel(), std::sin(k * 0.7) * 0.8);
            }
        }
    }

    void lead(const Section& s, int bar) {
        const int top = song_.tonic + 24;
        double lastMidi = 0;
        for (const Note& n : tuneFor(song_, s)) {
            const int midi = noteOf(top, n.degree);
            const double seconds = n.beats * desk_.beatSeconds() * 0.92;
            // Guitar leads slide into notes of a beat or more from a pitch at most two semitones
            // away. Zero stands for no slide, and as lastMidi starts at zero, a section's first
            // note has none.
            const double slide =
                (song_.lead.guitar && lastMidi > 0 && std::abs(lastMidi - midi) <= 2 && n.beats >= 1)
                    ? lastMidi
                    : 0.0;
            // Rendered afresh for each note rather than cached, as pitch, length and slide all
            // vary.
            desk_.put(Bus::Lead, leadNote(midi, seconds, slide, song_.lead), bar * 4.0 + n.beat, 0.8 * vel(),
                      0.1);
            lastMidi = midi;
        }
    }

    // A reference, so the Song must outlive the Arranger; render() keeps both within one call.
    const Song& song_;
    Desk desk_;
    Rng rng_;
    Buffer kick_, openHat_, crash_, clap_;
    std::vector<Buffer> snares_, hats_, toms_;
    // The caches belong to one song, so their keys can leave out tempo, tonic and seed.
    Cache<std::tuple<int, int, bool>, Buffer> bassNotes_;
    Cache<std::tuple<int, int, bool, int>, Buffer> chords_;
    Cache<int, Buffer> cleanNotes_, plucks_;
    Cache<std::tuple<int, int, int, int>, Stereo> pads_;
};

// The bars are summed first because the desk takes the piece's length when it is built.
Sound render(const Song& song) {
    int bars = 0;
    for (const Section& s : song.form)
        bars += s.bars;
    Arranger a(song, bars);
    Stereo mix = a.play();
    return Sound{kMusicRate, {std::move(mix.l), std::move(mix.r)}};
}

// ---------------------------------------------------------------- the pieces

// Money chain, menus: a relaxed ride out of town. Clean ringing guitar over pads, brushed drums.
Sound menuMusic() {
    // 44 bars of four beats at 92 bpm come to about 115 seconds. The intro has no drums at energy
    // 0, but the Soft groove keeps the bass in under the guitar and pads.
    return render({.bpm = 92,
                   .swing = 0,
                   .tonic = 45,
                   .groove = Groove::Soft,
                   .rhythm = Rhythm::Clean,
                   .lead = {.guitar = true, .vibrato = 0.25, .brightness = 0.75},
                   .pads = true,
                   .arp = false,
                   .seed = 11,
                   .form = {{4, {0, 5}, 0},
                            {8, {0, 5, 2, 6}, 1, 1},
                            {8, {5, 6, 0, 0}, 2, 2},
                            {8, {0, 5, 2, 6}, 2, 1, true},
                            {4, {3, 4}, 1, -1, false, true},
                            {8, {5, 6, 0, 0}, 3, 2, true},
                            {4, {0, 5}, 1}}});
}

// Money chain, riding: hard rock in E minor, palm-muted chugs that open into the chorus.
Sound gameplayMusic() {
    // 80 bars at 144 bpm, about 133 seconds. The four-chord lists go round four times in a 16-bar
    // section.
    return render({.bpm = 144,
                   .swing = 0,
                   .tonic = 40,
                   .groove = Groove::Rock,
                   .rhythm = Rhythm::Chug,
                   .lead = {.guitar = true, .vibrato = 0.3, .brightness = 1.0},
                   .pads = false,
                   .arp = false,
                   .seed = 23,
                   .form = {{8, {0, 0, 5, 6}, 1},
                            {16, {0, 0, 5, 6}, 2, 1},
                            {16, {5, 2, 6, 0}, 3, 2},
                            {8, {0, 0, 5, 6}, 2, 1, true},
                            {8, {3, 5, 3, 4}, 1, 3, false, true},
                            {16, {5, 2, 6, 0}, 3, 2, true},
                            {8, {0, 0, 5, 6}, 2}}});
}

// Money chain, riding: a desert-highway shuffle in A minor, blues changes, swung eighths.
Sound gameplayMusic2() {
    // The 12-bar sections spell out all twelve chords, so nothing repeats within them. The swing
    // of a third goes with the two-thirds echo the Arranger picks for this groove.
    return render({.bpm = 124,
                   .swing = 1.0 / 3.0,
                   .tonic = 45,
                   .groove = Groove::Shuffle,
                   .rhythm = Rhythm::Chug,
                   .lead = {.guitar = true, .vibrato = 0.35, .brightness = 0.9},
                   .pads = false,
                   .arp = false,
                   .seed = 37,
                   .form = {{4, {0, 0, 3, 4}, 1},
                            {12, {0, 0, 0, 0, 3, 3, 0, 0, 4, 3, 0, 4}, 2, 1},
                            {12, {3, 3, 0, 0, 3, 3, 0, 0, 4, 3, 0, 4}, 3, 2},
                            {12, {0, 0, 0, 0, 3, 3, 0, 0, 4, 3, 0, 4}, 2, 1, true},
                            {8, {5, 6, 5, 4}, 1, 3, false, true},
                            {12, {3, 3, 0, 0, 3, 3, 0, 0, 4, 3, 0, 4}, 3, 2, true},
                            {4, {0, 0, 3, 4}, 2}}});
}

// Points chain, menus: night-drive synths in D minor, arpeggios over wide pads.
Sound pointsMenuMusic() {
    // At energy 0 this combination silences drums, bass and the synth arpeggio, so the intro is
    // pads alone.
    return render({.bpm = 108,
                   .swing = 0,
                   .tonic = 38,
                   .groove = Groove::Break,
                   .rhythm = Rhythm::Synth,
                   .lead = {.guitar = false, .vibrato = 0.2, .brightness = 0.9},
                   .pads = true,
                   .arp = false,
                   .seed = 41,
                   .form = {{4, {0, 5}, 0},
                            {8, {0, 5, 2, 6}, 1, 1},
                            {8, {3, 0, 5, 4}, 2, 2},
                            {8, {0, 5, 2, 6}, 2, 1, true},
                            {4, {5, 6}, 1, -1, false, true},
                            {8, {3, 0, 5, 4}, 3, 2, true},
                            {4, {0, 5}, 1}},
                   .drums = 0.55});
}

// Points chain, riding: breakbeat and guitars in F sharp minor with a synth lead and arpeggios.
Sound pointsGameplayMusic() {
    // The arpeggio flag takes effect in the two energy 3 sections; the energy 2 sections have
    // neither it nor the pads.
    return render({.bpm = 150,
                   .swing = 0,
                   .tonic = 42,
                   .groove = Groove::Break,
                   .rhythm = Rhythm::Chug,
                   .lead = {.guitar = false, .vibrato = 0.15, .brightness = 1.0},
                   .pads = true,
                   .arp = true,
                   .seed = 53,
                   .form = {{8, {0, 6, 5, 6}, 1},
                            {16, {0, 6, 5, 6}, 2, 1},
                            {16, {5, 3, 0, 4}, 3, 2},
                            {8, {0, 6, 5, 6}, 2, 1, true},
                            {8, {2, 6, 3, 4}, 1, 3, false, true},
                            {16, {5, 3, 0, 4}, 3, 2, true},
                            {8, {0, 6, 5, 6}, 2}}});
}

// Points chain, riding: four on the floor in C minor, big chords, an arpeggio over the chorus.
Sound pointsGameplayMusic2() {
    // The lowest tonic of the set: the bass reaches 24 on the home chord, and the guitar's root is
    // lifted to 48.
    return render({.bpm = 132,
                   .swing = 0,
                   .tonic = 36,
                   .groove = Groove::Floor,
                   .rhythm = Rhythm::Chug,
                   .lead = {.guitar = true, .vibrato = 0.25, .brightness = 0.95},
                   .pads = true,
                   .arp = true,
                   .seed = 67,
                   .form = {{8, {0, 0, 6, 5}, 1},
                            {16, {0, 0, 6, 5}, 2, 1},
                            {16, {5, 6, 0, 0}, 3, 2},
                            {8, {0, 0, 6, 5}, 2, 1, true},
                            {8, {3, 4, 5, 4}, 1, 3, false, true},
                            {16, {5, 6, 0, 0}, 3, 2, true},
                            {8, {0, 0, 6, 5}, 2}}});
}

} // namespace

// Holds functions, not finished audio: a piece is rendered when its recipe's make is called. The
// name becomes the file name, the key for choosing a single sound and the source of the Ogg serial
// number, so renaming a piece changes its bytes too.
std::vector<SoundRecipe> musicSounds() {
    return {
        {"menu_music", Kind::Music, true, "money chain, menus: clean guitar and pads, 92 bpm, A minor",
         menuMusic},
        {"gameplay_music", Kind::Music, true, "money chain, riding: hard rock, 144 bpm, E minor",
         gameplayMusic},
        {"gameplay_music_2", Kind::Music, true, "money chain, riding: desert shuffle, 124 bpm, A minor",
         gameplayMusic2},
        {"points_menu_music", Kind::Music, true, "points chain, menus: night synths, 108 bpm, D minor",
         pointsMenuMusic},
        {"points_gameplay_music", Kind::Music, true,
         "points chain, riding: breakbeat rock, 150 bpm, F# minor", pointsGameplayMusic},
        {"points_gameplay_music_2", Kind::Music, true,
         "points chain, riding: four to the floor, 132 bpm, C minor", pointsGameplayMusic2},
    };
}

} // namespace synth
