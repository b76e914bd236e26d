// The game's own sounds, as the asset loader gives them to the game: every sound the catalogue
// names loads, in the format its kind is made in, audible and unclipped, and every loop joins
// end to start without a click, as the player hears it going round (music streamed through its
// padded seam).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/clip.hpp"
#include "platform/scene/assets.hpp"

using namespace rl;

namespace {

struct Listed {
    std::string name, kind;
    bool loop = false;
};

std::vector<Listed> catalogue() {
    std::ifstream f(std::filesystem::path(assets::contentDir()) / "sounds" / "catalogue.tsv");
    std::vector<Listed> out;
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string file, loop;
        Listed l;
        std::getline(in, file, '\t');
        std::getline(in, l.kind, '\t');
        std::getline(in, loop, '\t');
        l.name = std::filesystem::path(file).stem().string();
        l.loop = loop == "1";
        out.push_back(l);
    }
    return out;
}

// One channel of what a player reads from the clip: `frames` frames from its start, going round
// when looping (streamed clips are read through their stream, as the device reads them).
std::vector<float> heard(const AudioClip& c, std::size_t frames, int channel, bool loop) {
    SoundStream s(c.data());
    std::vector<float> all(frames * static_cast<std::size_t>(c.channels()));
    const std::size_t got = s.read(all, loop);
    std::vector<float> out;
    for (std::size_t i = 0; i < got; ++i)
        out.push_back(all[i * static_cast<std::size_t>(c.channels()) + static_cast<std::size_t>(channel)]);
    return out;
}

} // namespace

TEST(SoundContent, TheCatalogueNamesEveryKindOfSound) {
    std::set<std::string> kinds;
    std::size_t music = 0;
    for (const Listed& l : catalogue()) {
        kinds.insert(l.kind);
        if (l.kind == "music") ++music;
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"cue", "loop", "engine", "music"}));
    EXPECT_GE(music, 6u) << "a menu piece and two riding pieces for each chain";
}

TEST(SoundContent, EverySoundLoadsInItsFormatAudibleWithoutClipping) {
    for (const Listed& l : catalogue()) {
        SCOPED_TRACE(l.name);
        std::string error;
        const AudioClip* c = assets::load<AudioClip>(l.name, error);
        ASSERT_NE(c, nullptr) << error;
        if (l.kind == "music") {
            EXPECT_EQ(c->channels(), 2);
            EXPECT_EQ(c->frequency(), 44100);
            EXPECT_GE(c->length(), 90.0f) << "a piece of a minute and a half at least";
            EXPECT_LE(c->length(), 180.0f) << "and three minutes at most";
            EXPECT_TRUE(c->data().streamed()) << "long pieces are decoded as they play";
        } else {
            EXPECT_EQ(c->channels(), 1);
            EXPECT_GT(c->length(), 0.05f);
            EXPECT_LT(c->length(), 20.0f);
            EXPECT_FALSE(c->data().streamed());
            EXPECT_TRUE(c->data().deferred()) << "effects are decoded when first played";
            EXPECT_TRUE(c->data().int16Samples().empty() && c->data().floatSamples().empty());
        }
        float peak = 0;
        for (int ch = 0; ch < c->channels(); ++ch)
            for (float v : heard(*c, c->samples(), ch, false))
                peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.05f) << "audible";
        EXPECT_LT(peak, 0.999f) << "not clipped";
    }
}

// A click at the seam is a jump from the last sample of one pass to the first of the next far
// bigger than the steps just before and after it. (Noise can hide a bad seam, but then it also
// hides the click.)
TEST(SoundContent, LoopsJoinWithoutAClick) {
    constexpr std::size_t kNear = 32;
    for (const Listed& l : catalogue()) {
        if (!l.loop) continue;
        SCOPED_TRACE(l.name);
        std::string error;
        const AudioClip* c = assets::load<AudioClip>(l.name, error);
        ASSERT_NE(c, nullptr) << error;
        const std::size_t n = c->samples();
        ASSERT_GT(n, 4 * kNear);
        for (int ch = 0; ch < c->channels(); ++ch) {
            // Once round and on into the second pass.
            const std::vector<float> s = heard(*c, n + kNear + 1, ch, true);
            ASSERT_EQ(s.size(), n + kNear + 1);
            double sum = 0;
            for (std::size_t i = 1; i <= kNear; ++i) {
                const double before = s[n - i] - s[n - i - 1], after = s[n + i] - s[n + i - 1];
                sum += before * before + after * after;
            }
            const double localStep = std::sqrt(sum / (2 * kNear));
            const double seam = std::abs(s[n] - s[n - 1]);
            EXPECT_LE(seam, std::max(3.0 * localStep, 1e-3))
                << "channel " << ch << ": seam step " << seam << ", steps around it " << localStep;
        }
    }
}
