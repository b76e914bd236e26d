#pragma once
// A button action for screens without a controller of their own: go to a named scene, at once or
// through the in-game loading screen.
#include <string>

#include "platform/core/component.hpp"

namespace rl {

class SceneButton : public Component {
public:
    void LoadDirect(std::string sceneName);
    void LoadWithLoadingScreen(std::string sceneName);
};

} // namespace rl
