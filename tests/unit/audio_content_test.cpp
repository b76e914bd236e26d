// The game's own sounds, as the asset loader gives them to the game: every one loads, none is
// silent or clipped, and the loops join end to start without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/clip.hpp"
#include "platform/scene/assets.hpp"

using namespace rl;

namespace {

std::vector<float> samplesOf(const AudioClip& c) {
    std::vector<float> out;
    if (c.data().format() == SampleFormat::Int16)
        for (std::int16_t v : c.data().int16Samples())
            out.push_back(static_cast<float>(v) / 32768.0f);
    else
        out.assign(c.data().floatSamples().begin(), c.data().floatSamples().end());
    return out;
}

const char* const kLoops[] = {"engine_idle", "engine_low",       "engine_high", "nitro_loop",
                              "water_loop",  "police_horn_loop", "menu_music",  "gameplay_music",
                              "skid_street", "skid_sand",        "skid_dirt",   "dust_street",
                              "dust_sand",   "dust_dirt"};
const char* const kCues[] = {"gear_change",   "crash",     "button_click", "coin",          "check_point",
                             "explosion",     "death",     "fireworks",    "timer_warning", "game_over",
                             "game_complete", "countdown", "buffalo"};

} // namespace

TEST(SoundContent, EverySoundLoadsAndIsAudibleWithoutClipping) {
    std::vector<std::string> names(std::begin(kLoops), std::end(kLoops));
    names.insert(names.end(), std::begin(kCues), std::end(kCues));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string error;
        const AudioClip* c = assets::load<AudioClip>(name, error);
        ASSERT_NE(c, nullptr) << error;
        EXPECT_GT(c->length(), 0.05f);
        EXPECT_LT(c->length(), 20.0f);
        const std::vector<float> s = samplesOf(*c);
        float peak = 0;
        for (float v : s)
            peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.05f) << "audible";
        EXPECT_LT(peak, 0.999f) << "not clipped";
    }
}

// A click at the seam is a jump from the last sample to the first far bigger than the steps
// just before and after it. (Noise can hide a bad seam, but then it also hides the click.)
TEST(SoundContent, LoopsJoinWithoutAClick) {
    for (const char* name : kLoops) {
        SCOPED_TRACE(name);
        std::string error;
        const AudioClip* c = assets::load<AudioClip>(name, error);
        ASSERT_NE(c, nullptr) << error;
        ASSERT_EQ(c->channels(), 1);
        const std::vector<float> s = samplesOf(*c);
        constexpr std::size_t kNear = 32;
        ASSERT_GT(s.size(), 4 * kNear);
        double sum = 0;
        for (std::size_t i = 1; i <= kNear; ++i) {
            const double head = s[i] - s[i - 1], tail = s[s.size() - i] - s[s.size() - i - 1];
            sum += head * head + tail * tail;
        }
        const double localStep = std::sqrt(sum / (2 * kNear));
        const double seam = std::abs(s.front() - s.back());
        EXPECT_LE(seam, std::max(3.0 * localStep, 1e-3))
            << "seam step " << seam << ", steps around it " << localStep;
    }
}
