// redline_loudness: measures the game's sounds and holds them to their loudness bands.
//
//   redline_loudness check <sounds folder>          exit 1 naming every sound out of its band
//   redline_loudness notes <sounds folder> <docs>   write <docs>/sounds.md and <docs>/sounds/*.png
//
// The sounds folder's catalogue.tsv (written by redline_synth) says what each file is: a cue, a
// loop, an engine layer or music. Every file in the folder must be in it.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "loudness.hpp"
#include "spectrogram.hpp"

namespace fs = std::filesystem;
using loudness::Channels;
using loudness::Kind;

namespace {

// One catalogue line. The kind picks the band the file is held to, while loop decides whether its
// loudness and true peak are measured across the seam.
struct Entry {
    std::string file, about;
    Kind kind = Kind::Cue;
    bool loop = false;
};

// A decoded sound, one vector per channel, holding just the frames that belong to it: for a padded
// loop the padding is gone and the seam fade is already applied. An empty ch means that nothing
// could be read, and notes() relies on that to skip the sound.
struct Audio {
    int rate = 0;
    Channels ch;
    std::size_t clipped = 0; // samples at full scale
};

// Reads tab-separated lines in the order file, kind, loop, description. Failure is reported
// through error, which stays empty on success, so the caller must test the string and not whether
// the list is empty. One unknown kind discards the whole list, so a damaged catalogue is never
// half used.
std::vector<Entry> readCatalogue(const fs::path& dir, std::string& error) {
    std::ifstream f(dir / "catalogue.tsv");
    std::vector<Entry> out;
    if (!f) {
        error = "no catalogue.tsv in " + dir.string();
        return out;
    }
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        Entry e;
        std::string kind, loop;
        std::getline(in, e.file, '\t');
        std::getline(in, kind, '\t');
        std::getline(in, loop, '\t');
        // Read without a tab delimiter, so the description takes the rest of the line, further
        // tabs included.
        std::getline(in, e.about);
        if (!loudness::kindFromName(kind, e.kind)) {
            error = "catalogue.tsv: unknown kind \"" + kind + "\" for " + e.file;
            return {};
        }
        // Just the exact text 1 marks a loop; a missing or different column leaves the entry a
        // one-shot.
        e.loop = loop == "1";
        out.push_back(e);
    }
    return out;
}

// A padded loop's place in its Ogg file (the LOOPSTART and LOOPLENGTH comments, in frames):
// the sound is those frames, as the game plays it.
std::pair<sf_count_t, sf_count_t> loopSpan(const fs::path& path, sf_count_t frames) {
    // The comments are looked for as plain text in the first 64 KiB, without parsing the Ogg
    // pages. A shorter file is normal: the buffer is cut to what was actually read, so the search
    // never runs into filler.
    std::ifstream f(path, std::ios::binary);
    std::string head(64 * 1024, '\0');
    f.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(f.gcount()));
    // Gives -1 when the key is absent or the file does not begin with the Ogg signature, so a WAV
    // whose bytes happen to contain the key is still taken whole. The conversion stops at the
    // first character that is not a digit.
    auto number = [&](const std::string& key) -> sf_count_t {
        const auto at = head.find(key);
        if (at == std::string::npos || head.compare(0, 4, "OggS") != 0) return -1;
        return std::atoll(head.c_str() + at + key.size());
    };
    const sf_count_t start = number("LOOPSTART="), length = number("LOOPLENGTH=");
    // Missing, empty or impossible spans fall back to the whole file. With start 1000 and length
    // 5000, a file of 8000 frames gives {1000, 5000}, but one of 5500 frames gives {0, 5500}
    // because the span would end at 6000.
    if (start < 0 || length <= 0 || start + length > frames) return {0, frames};
    return {start, length};
}

// Decodes a file into the frames the game plays. The order matters: cut the leading padding, blend
// the start with the copy after the loop's end, and only then drop that copy, since the blend
// reads from it. Returns nullopt if the file cannot be opened.
std::optional<Audio> readAudio(const fs::path& path) {
    // libsndfile wants the format field zeroed before a file is opened for reading, hence the
    // braces.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return std::nullopt;
    const auto [start, frames] = loopSpan(path, info.frames);
    // Read from the top and drop the padding: Vorbis seeks are not exact to the frame.
    std::vector<float> all(static_cast<std::size_t>(info.frames * info.channels));
    // The count returned may be less than the header promised, so the later steps work from got
    // and not from info.frames.
    sf_count_t got = sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    all.erase(all.begin(), all.begin() + start * info.channels);
    // From here got counts frames after the loop start, including any copy that lies past the
    // loop's end.
    got = std::max<sf_count_t>(got - start, 0);
    // As the game plays a padded loop: its first frames faded in from their copy after the end
    // (see SoundData in src/platform/audio), so the seam measured is the one heard.
    const sf_count_t seam = std::min<sf_count_t>({2048, got - frames, frames});
    // The weight is 0 at the first frame, which therefore becomes exactly the frame that follows
    // the loop's last one, and rises until the original takes over. With start 1000, length 5000
    // and 8000 frames in the file, 7000 remain after the cut and the fade lasts min(2048, 2000,
    // 5000) = 2000 frames; frame 1000 is an even mix. A file without padding has nothing after its
    // end, so the loop body does not run.
    for (sf_count_t i = 0; i < seam; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(seam);
        for (int c = 0; c < info.channels; ++c) {
            float& x = all[static_cast<std::size_t>(i * info.channels + c)];
            x = all[static_cast<std::size_t>((frames + i) * info.channels + c)] * (1.0f - w) + x * w;
        }
    }
    // Drops the copy after the end now that the fade has used it; left in, it would be measured as
    // part of the loop.
    got = std::min<sf_count_t>(got, frames);
    Audio a;
    a.rate = info.samplerate;
    a.ch.assign(static_cast<std::size_t>(info.channels), std::vector<double>(static_cast<std::size_t>(got)));
    for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i)
        for (std::size_t c = 0; c < a.ch.size(); ++c) {
            const float v = all[i * a.ch.size() + c];
            a.ch[c][i] = v;
            // 32767/32768 is the largest positive 16-bit sample once scaled to float, so a
            // positive peak at the 16-bit limit counts as well as a negative one at -1.0. Each
            // channel's sample counts separately, and it is the faded signal that is tested.
            if (std::abs(v) >= 32767.0f / 32768.0f) ++a.clipped;
        }
    return a;
}

// The result for one catalogue entry. Each string in problems is a reason to fail the check; an
// empty list means the file was read and kept every limit. If the file could not be read, the
// numbers stay 0 and mean nothing.
struct Measured {
    Entry entry;
    Audio audio;
    double lufs = 0, truePeak = 0, samplePeak = 0;
    double seconds = 0;
    std::vector<std::string> problems;
};

// Measures one file against the band of its kind. Problems are collected and not returned at the
// first one, so a single run names everything wrong with a sound.
Measured measure(const fs::path& dir, const Entry& e) {
    Measured m;
    // Stored before reading, so a file that cannot be read is still reported by name.
    m.entry = e;
    const auto audio = readAudio(dir / e.file);
    if (!audio) {
        m.problems.push_back("cannot be read");
        return m;
    }
    m.audio = *audio;
    m.seconds = m.audio.ch.empty() ? 0 : static_cast<double>(m.audio.ch[0].size()) / m.audio.rate;
    m.lufs = loudness::integrated(m.audio.ch, m.audio.rate, e.loop);
    m.truePeak = loudness::truePeakDb(m.audio.ch, e.loop);
    m.samplePeak = loudness::samplePeakDb(m.audio.ch);
    const loudness::Band band = loudness::bandFor(e.kind);
    char buf[160];
    // Written as a negated "within" test so that a value which is not a number fails too. Silence
    // measures -inf, whose distance from the target is infinite, and so it is out of band as well.
    if (!(std::abs(m.lufs - band.target) <= band.tolerance)) {
        std::snprintf(buf, sizeof buf, "integrated %.1f LUFS, outside %.1f +- %.1f", m.lufs, band.target,
                      band.tolerance);
        m.problems.push_back(buf);
    }
    if (m.truePeak > band.maxTruePeak) {
        std::snprintf(buf, sizeof buf, "true peak %.2f dBTP, over %.1f", m.truePeak, band.maxTruePeak);
        m.problems.push_back(buf);
    }
    if (m.audio.clipped > 0) m.problems.push_back(std::to_string(m.audio.clipped) + " samples at full scale");
    return m;
}

// Measures every catalogue entry, then looks for audio files the catalogue leaves out. ok covers
// just the catalogue and the folder: it turns false for a bad catalogue or an unlisted file, while
// problems of single sounds stay in their Measured for the caller to judge. A folder that cannot
// be listed throws, which main() catches.
std::vector<Measured> measureAll(const fs::path& dir, bool& ok) {
    std::string error;
    const std::vector<Entry> entries = readCatalogue(dir, error);
    ok = error.empty();
    if (!ok) std::fprintf(stderr, "redline_loudness: %s\n", error.c_str());
    std::vector<Measured> out;
    std::set<std::string> listed;
    for (const Entry& e : entries) {
        // Listed even if measuring fails, so an unreadable file is not also reported as missing
        // from the catalogue.
        listed.insert(e.file);
        out.push_back(measure(dir, e));
    }
    for (const auto& f : fs::directory_iterator(dir)) {
        const std::string ext = f.path().extension().string();
        // Only these two extensions, in lower case, are held to the catalogue; the catalogue
        // itself and other files in the folder pass unnoticed.
        if ((ext == ".wav" || ext == ".ogg") && !listed.count(f.path().filename().string())) {
            std::fprintf(stderr, "%s: not in catalogue.tsv\n", f.path().filename().string().c_str());
            ok = false;
        }
    }
    return out;
}

// Prints a row for each sound to stdout and each reason for failure to stderr, then folds the
// sounds' problems into ok. The exit code is 0 only if the catalogue, the folder and every sound
// pass.
int check(const fs::path& dir) {
    bool ok = true;
    const auto all = measureAll(dir, ok);
    for (const Measured& m : all) {
        std::printf("%-28s %-6s %7.1f LUFS %6.2f dBTP%s\n", m.entry.file.c_str(),
                    std::string(loudness::kindName(m.entry.kind)).c_str(), m.lufs, m.truePeak,
                    m.problems.empty() ? "" : "  <-- out of band");
        for (const std::string& p : m.problems) {
            std::fprintf(stderr, "%s: %s\n", m.entry.file.c_str(), p.c_str());
            ok = false;
        }
    }
    std::printf("%zu sounds, %s\n", all.size(), ok ? "all in their bands" : "some out of their bands");
    return ok ? 0 : 1;
}

// ---------------------------------------------------------------- the notes

std::string fixed(double v, int digits) {
    // Anything that is not finite is written as -inf, the value the loudness measure gives for
    // silence.
    if (!std::isfinite(v)) return "-inf";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// The largest step across a loop's seam against the steps near it: near 1 is a seam like any
// other sample step; a click shows as a big ratio.
double seamRatio(const Channels& ch) {
    double worst = 0;
    for (const auto& c : ch) {
        const std::size_t n = c.size();
        // The loop below reads 33 samples from each end; this minimum keeps the two stretches
        // apart. Shorter channels are skipped and add nothing to the result.
        if (n < 80) continue;
        double sum = 0;
        for (std::size_t i = 1; i <= 32; ++i) {
            const double head = c[i] - c[i - 1], tail = c[n - i] - c[n - i - 1];
            sum += head * head + tail * tail;
        }
        // Root mean square of 64 steps, 32 from each end, with the seam's own step left out. If
        // they average 0.01 and the seam jumps by 0.1, the ratio is 10. The floor of 1e-9 below
        // avoids dividing by zero when both ends are flat.
        const double local = std::sqrt(sum / 64.0);
        worst = std::max(worst, std::abs(c.front() - c.back()) / std::max(local, 1e-9));
    }
    return worst;
}

// The strongest repetition rate of a sound's loudness envelope, between 6 and 200 a second: for
// an engine layer, its firing rhythm (for an uneven twin, the whole cycle) at pitch 1.
double pulseRate(const Audio& a) {
    const int step = std::max(1, a.rate / 4000); // the envelope at about 4 kHz
    std::vector<double> env;
    double smooth = 0;
    // One-pole smoothing with a time constant of 0.7 ms: it flattens the waveform's fast detail
    // but follows pulses at the rates searched for.
    const double k = 1.0 - std::exp(-1.0 / (0.0007 * a.rate));
    for (std::size_t i = 0; i < a.ch[0].size(); ++i) {
        double v = 0;
        for (const auto& c : a.ch)
            v = std::max(v, std::abs(c[i]));
        smooth += k * (v - smooth);
        if (i % static_cast<std::size_t>(step) == 0) env.push_back(smooth);
    }
    double mean = 0;
    for (double v : env)
        mean += v;
    mean /= static_cast<double>(std::max<std::size_t>(1, env.size()));
    // Without removing the mean, the envelope's constant part would correlate strongly at every
    // lag and hide the rhythm.
    for (double& v : env)
        v -= mean;
    const double envRate = static_cast<double>(a.rate) / step;
    const auto minLag = std::max<std::size_t>(1, static_cast<std::size_t>(envRate / 200.0));
    // Capped at half the envelope so that every lag in the search is averaged over a good number
    // of pairs.
    const auto maxLag = std::min(env.size() / 2, static_cast<std::size_t>(envRate / 6.0));
    std::vector<double> r(maxLag + 2, 0.0);
    double best = 0;
    // Runs one lag past maxLag because the peak test below compares each lag with its right-hand
    // neighbour; that extra value is kept out of best. Dividing by the number of pairs stops long
    // lags from scoring lower merely for overlapping less.
    for (std::size_t lag = minLag; lag <= maxLag + 1; ++lag) {
        double sum = 0;
        for (std::size_t i = 0; i + lag < env.size(); ++i)
            sum += env[i] * env[i + lag];
        r[lag] = sum / static_cast<double>(env.size() - lag);
        if (lag <= maxLag) best = std::max(best, r[lag]);
    }
    // The period is the shortest lag that repeats nearly as well as the best; its multiples
    // repeat as well, and must not be taken for it.
    for (std::size_t lag = minLag + 1; lag <= maxLag; ++lag)
        if (r[lag] >= 0.85 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])
            return envRate / static_cast<double>(lag);
    // No lag was both a local peak and within 85% of the best. Where one is, a 40 Hz pulse in a
    // 4009 Hz envelope peaks near lags 100, 200 and 300; the first is taken and gives 40.1 Hz.
    return 0.0;
}

// Attack: time from the start to the first moment within 3 dB of the peak (one-shots).
double attackSeconds(const Audio& a) {
    double peak = 0;
    for (const auto& c : a.ch)
        for (double v : c)
            peak = std::max(peak, std::abs(v));
    // 0.707 is 3 dB down in amplitude. With a peak of 0.8 the threshold is about 0.566, and if any
    // channel first reaches it at frame 441 of a 44100 Hz sound, the attack is 10 ms.
    const double near = peak * 0.707;
    for (std::size_t i = 0; i < a.ch[0].size(); ++i)
        for (const auto& c : a.ch)
            if (std::abs(c[i]) >= near) return static_cast<double>(i) / a.rate;
    return 0;
}

// Measures everything, builds the page in memory, writes the pictures and writes the page last, so
// an exception on the way leaves the previous sounds.md untouched. A sound outside its band does
// not change the exit code here, as that is the job of check().
int notes(const fs::path& dir, const fs::path& docs) {
    bool ok = true;
    const auto all = measureAll(dir, ok);
    fs::create_directories(docs / "sounds");
    std::ostringstream md;
    md << "# The game's sounds\n\n"
       << "Written by `redline_loudness notes content/sounds docs` from the committed files (CTest\n"
       << "`docs/sounds_up_to_date` keeps it current); the sounds themselves are made by `redline_synth`\n"
       << "(tools/synth), which levels each one with the same measure.\n\n"
       << "## How loud\n\n"
       << "Integrated loudness is K-weighted and gated the broadcast way (400 ms blocks every 100 ms,\n"
       << "absolute gate -70 LUFS, relative gate -10 LU); a loop is measured as it sounds repeating, its\n"
       << "blocks running across the seam, and a one-shot shorter than a block counts as one block of its\n"
       << "own length. Mono counts once. True peak is the largest value of the signal reconstructed at 4x\n"
       << "the sample rate. CTest `content/sounds_loudness` fails when a committed file leaves its band:\n\n"
       << "| kind | target | band | true peak at most | played at (source volume) |\n|---|---|---|---|---|\n";
    // Indexed by the numeric value of Kind, so the order must match the enum: Cue, Loop, Engine,
    // Music. A new kind needs its entry here and in the loops over kinds below.
    const char* played[] = {"1.0 on the controllers' one-shot source",
                            "0.5 to 1.0 (dust, skids), 0.8 (siren)", "0.1 to 0.2 (the bike's engine mix)",
                            "0.6 on the controllers' loop source"};
    for (Kind k : {Kind::Cue, Kind::Loop, Kind::Engine, Kind::Music}) {
        const loudness::Band b = loudness::bandFor(k);
        md << "| " << loudness::kindName(k) << " | " << fixed(b.target, 0) << " LUFS | +-"
           << fixed(b.tolerance, 0) << " LU | " << fixed(b.maxTruePeak, 0) << " dBTP | "
           << played[static_cast<int>(k)] << " |\n";
    }
    // These levels are fixed text, not computed, and need editing by hand when a band or a source
    // volume changes. Halving a volume takes off 6 dB, which is why the engine's 0.2 and 0.1 are
    // given as -24 and -30.
    md << "\nAs played, the cues sit at -16 LUFS, the music at about -24 (its loop source plays it at 0.6),\n"
       << "the engine on load at about -24 (0.2) and at idle about -30 (0.1), a full skid at -18 and "
          "rolling\n"
       << "dust at -24 (0.5).\n\n";
    md << "## Which piece a level plays\n\n"
       << "The controllers' `menuMusic` and `ingameMusic` are the standard menu and riding loops. A level\n"
       << "chooses its own riding piece, and an ambience under it, with a `LevelMusic` component on its\n"
       << "root object (src/audio/level_music.hpp): `music` and `ambience` name sounds below, for example\n"
       << "`{\"type\": \"LevelMusic\", \"fields\": {\"music\": {\"asset\": \"gameplay_music_2\"}, "
          "\"ambience\": "
          "{\"asset\": \"ambience_city\"}}}`.\n"
       << "Only the active level's is heard; without one the standard loop plays.\n\n"
       << "## What is checked\n\n"
       << "The numbers below stand in for a listening test. Every file is in its band\n"
       << "and none has a sample at full scale. Every loop's seam steps no more than the samples around\n"
       << "it, music included as the game plays it (its start faded in from the copy after its end). The\n"
       << "surfaces differ in where their energy lies (a street skid's squeal, dirt's lower crunch, sand's\n"
       << "high hiss; rolling hum, rumble and swish). Each engine's pulse is its own firing rhythm, and the\n"
       << "overrun layers carry more high energy (pops, clatter) than the on-load ones. The music's "
          "short-term\n"
       << "loudness rises and falls with its sections; the spectrograms show the intro, the sections and "
          "the\n"
       << "bridge.\n\n";
    md << "## Every sound\n\n"
       << "Centre is the spectrum's centre of mass, 90% the frequency under which nine tenths of the\n"
       << "energy lie, low the share under 250 Hz. Seam compares the step from a loop's last sample to\n"
       << "its first with the steps around it (about 1 is seamless; a click reads 10 or more). Attack is\n"
       << "the time a one-shot takes to come within 3 dB of its peak. Pulse is the strongest repetition\n"
       << "rate of an engine layer's envelope at pitch 1: its firing rhythm, or for the uneven engines the\n"
       << "whole crank cycle; the bike plays the on-load and overrun layers at pitch 1.2 (idle revs) to\n"
       << "2.2 (where the automatic gearbox shifts up) and up to 3 at the limiter, the idle layer at pitch "
          "1.\n\n";
    for (Kind k : {Kind::Music, Kind::Engine, Kind::Loop, Kind::Cue}) {
        // Header, separator and rows are put together in different places and must agree on the
        // columns: ten for each kind, plus an eleventh for the engines' pulse.
        md << "### "
           << (k == Kind::Music    ? "Music"
               : k == Kind::Engine ? "Engines"
               : k == Kind::Loop   ? "Loops"
                                   : "Cues")
           << "\n\n| sound | what | length | format | LUFS | dBTP | centre | 90% | low | "
           << (k == Kind::Cue ? "attack" : "seam") << (k == Kind::Engine ? " | pulse |\n" : " |\n")
           << "|---|---|---|---|---|---|---|---|---|---|" << (k == Kind::Engine ? "---|\n" : "\n");
        for (const Measured& m : all) {
            // Unreadable sounds have no channels; skipping them also protects the helpers below,
            // which index the first channel.
            if (m.entry.kind != k || m.audio.ch.empty()) continue;
            const loudness::Spectrum s = loudness::spectrumOf(m.audio.ch, m.audio.rate);
            md << "| " << m.entry.file << " | " << m.entry.about << " | " << fixed(m.seconds, 2) << " s | "
               << m.audio.rate << " Hz " << (m.audio.ch.size() == 2 ? "stereo" : "mono") << " | "
               << fixed(m.lufs, 1) << " | " << fixed(m.truePeak, 1) << " | " << fixed(s.centroidHz, 0)
               << " Hz | " << fixed(s.rolloffHz, 0) << " Hz | " << fixed(100.0 * s.lowShare, 0) << "% | "
               << (k == Kind::Cue ? fixed(1000.0 * attackSeconds(m.audio), 0) + " ms"
                                  : fixed(seamRatio(m.audio.ch), 1))
               << (k == Kind::Engine ? " | " + fixed(pulseRate(m.audio), 1) + " Hz" : std::string())
               << " |\n";
        }
        md << "\n";
    }
    md << "## Music: the form in loudness\n\n"
       << "Short-term loudness (3 s windows, a second apart) across each piece, as the sections come and\n"
       << "go: quietest, median and loudest window, and the range between the 10th and 95th percentile.\n\n"
       << "| piece | quietest | median | loudest | range |\n|---|---|---|---|---|\n";
    for (const Measured& m : all) {
        if (m.entry.kind != Kind::Music || m.audio.ch.empty()) continue;
        // Music is always measured as a loop here, whatever its catalogue entry says. Sorting then
        // turns the windows into ranks, so their order in time is lost.
        std::vector<double> st = loudness::shortTerm(m.audio.ch, m.audio.rate, true);
        std::sort(st.begin(), st.end());
        if (st.empty()) continue;
        // Takes the window at the rank rounded down, without interpolating. With 100 windows the
        // 10th percentile is index 9, the median 49 and the 95th 94. It needs a sorted list that
        // is not empty, which the lines above ensure.
        auto pct = [&](double p) {
            return st[static_cast<std::size_t>(p * static_cast<double>(st.size() - 1))];
        };
        md << "| " << m.entry.file << " | " << fixed(st.front(), 1) << " | " << fixed(pct(0.5), 1) << " | "
           << fixed(st.back(), 1) << " | " << fixed(pct(0.95) - pct(0.10), 1) << " LU |\n";
    }
    md << "\n## Spectrograms\n\n"
       << "Time runs left to right over the whole sound, frequency up from 40 Hz to half the sample rate\n"
       << "on a log scale; colour is level in 5 dB steps over 80 dB, black to pale yellow.\n\n";
    for (const Measured& m : all) {
        if (m.audio.ch.empty()) continue;
        // The picture is named after the stem alone, so catalogue files need different stems, not
        // just different extensions.
        const std::string stem = fs::path(m.entry.file).stem().string();
        const bool wide = m.entry.kind == Kind::Music;
        loudness::writeSpectrogram(docs / "sounds" / (stem + ".png"), m.audio.ch, m.audio.rate,
                                   wide ? 480 : 240, 96);
        md << "**" << m.entry.file << "** (" << fixed(m.seconds, 1) << " s)\n\n![" << stem << "](sounds/"
           << stem << ".png)\n\n";
    }
    std::ofstream f(docs / "sounds.md", std::ios::trunc);
    f << md.str();
    // A failed open also leaves the stream in a failed state, so this one test after writing
    // covers it.
    if (!f) {
        std::fprintf(stderr, "redline_loudness: cannot write %s\n", (docs / "sounds.md").string().c_str());
        return 1;
    }
    return ok ? 0 : 1;
}

} // namespace

// Exit codes: 0 for success, 1 for a failed run, 2 for wrong usage. Exceptions from the filesystem
// calls or the picture writer end up here as a message and code 1.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "check" && argc == 3) return check(argv[2]);
        if (mode == "notes" && argc == 4) return notes(argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "redline_loudness: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: %s check <sounds folder>\n       %s notes <sounds folder> <docs folder>\n",
                 argv[0], argv[0]);
    return 2;
}
