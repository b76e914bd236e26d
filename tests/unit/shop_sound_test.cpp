// The money chain's screens hold the sound controller they found when they started. The
// controller can go away while a screen stays (a scene that destroys it, the end of a run); a
// screen's button must then play nothing instead of reaching a freed controller.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "audio/money/sound_controller.hpp"
#include "frontend/money/main_menu_my.hpp"
#include "frontend/money/settings_panel.hpp"
#include "garage/money/bike_selections.hpp"
#include "garage/money/rider_selection.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"

using namespace rl;

namespace {

std::unique_ptr<AudioClip> click() {
    std::vector<std::int16_t> s(800);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(8000.0 * std::sin(0.3 * static_cast<double>(i)));
    return std::make_unique<AudioClip>(SoundData::fromSamples("click", 8000, 1, std::move(s)));
}

// A screen of the table: builds its component on `go` and presses one of its buttons that plays
// the click.
struct Screen {
    const char* name;
    std::function<std::function<void()>(GameObject& go)> build;
};

const Screen kScreens[] = {
    {"bike shop, next bike",
     [](GameObject& go) {
         auto& c = go.AddComponent<BikeSelections>();
         return std::function<void()>([&c] { c.bikeSelectionsControler(2); });
     }},
    {"rider shop, next rider",
     [](GameObject& go) {
         auto& c = go.AddComponent<RiderSelection>();
         return std::function<void()>([&c] { c.riderSelectionControler(2); });
     }},
    {"main menu, settings",
     [](GameObject& go) {
         auto& c = go.AddComponent<MainMenu_My>();
         return std::function<void()>([&c] { c.mainMenuController(2); });
     }},
    {"settings panel, music switch",
     [](GameObject& go) {
         auto& c = go.AddComponent<SettingsPanel>();
         return std::function<void()>([&c] { c.MusicButton(); });
     }},
};

void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.name;
}

class ShopSound : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        World::resetStatics();
        w.makeCurrent();
    }
    void TearDown() override { World::resetStatics(); }

    // The controller with its one-shot source, as the menu scenes carry it.
    GameObject& soundController() {
        GameObject& go = w.CreateDormant("SoundController");
        auto& s = go.AddComponent<SoundController>();
        s.audioPlayOneShoot = &go.AddComponent<AudioSource>();
        s.audioPlayOneShoot->playOnAwake = false;
        s.audioLoop = &go.AddComponent<AudioSource>();
        s.audioLoop->playOnAwake = false;
        s.btnClickSound = clip_.get();
        w.bringToLife({&go});
        return go;
    }
    std::size_t clicksSince(std::uint64_t seq) const {
        std::size_t n = 0;
        for (const AudioEvent& e : audiolog::since(seq))
            n += e.started && e.oneShot && e.clip == "click" ? 1 : 0;
        return n;
    }

    World w;
    std::unique_ptr<AudioClip> clip_ = click();
};

TEST_P(ShopSound, AButtonAfterTheControllerIsGonePlaysNothing) {
    GameObject& controller = soundController();
    std::function<void()> press = GetParam().build(w.CreateGameObject("Screen"));
    w.runFrame(1.0 / 60); // the screen starts and finds the controller

    std::uint64_t mark = audiolog::nextSeq();
    press();
    ASSERT_EQ(clicksSince(mark), 1u) << "the button clicks while the controller is there";

    w.Destroy(&controller);
    w.runFrame(1.0 / 60);
    ASSERT_EQ(SoundController::instance_, nullptr);
    mark = audiolog::nextSeq();
    press();
    EXPECT_EQ(clicksSince(mark), 0u);
}

INSTANTIATE_TEST_SUITE_P(Screens, ShopSound, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& i) {
                             std::string n;
                             for (const char* p = i.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
                             return n;
                         });

} // namespace
