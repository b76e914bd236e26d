// The selection screens' own progress loader when the scene it is given cannot be had: the screen
// is given back to the player instead of staying under the loading panel.
#include <gtest/gtest.h>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/scene_manager.hpp"
#include "shared/screen_actions.hpp"

using namespace rl;

namespace {
struct Host : Component {};
} // namespace

TEST(ScreenLoader, ARefusedSceneHidesThePanelAgainAndTheScreenStays) {
    World w;
    w.makeCurrent();
    SceneManager& sm = SceneManager::of(w);
    ASSERT_TRUE(sm.setChain("test"));
    ASSERT_TRUE(sm.LoadScene("Empty", SceneManager::Timing::Now));
    GameObject& panel = w.CreateGameObject("LoadingScreen");
    panel.SetActive(false);
    GameObject& screen = w.CreateGameObject("Screen");
    Host& host = screen.AddComponent<Host>();
    w.runFrame(1.0 / 60);

    // A catalogued scene whose file is refused, and a name that is no scene at all (the main menu
    // it falls back to is not in this set either).
    for (const char* name : {"BadJson", "NoSuchScene"}) {
        host.StartCoroutine(screen::localProgressLoader(w, name, Ref<GameObject>(&panel), {}, {}));
        for (int i = 0; i < 10; ++i)
            w.runFrame(1.0 / 60);
        EXPECT_FALSE(panel.activeSelf()) << name;
        EXPECT_EQ(sm.activeScene(), "Empty") << name;
    }
}
