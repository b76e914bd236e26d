#pragma once
// The back key of a screen that returns to another scene: escape loads `BackSceneName` for the
// next frame, in every state of the screen; shortly after the screen starts, the ad banner is
// shown or hidden as this scene wants. The screens that use it differ only in the scene they go
// back to by default and in the lines they log around the load, which they give here.
#include <string>

#include "platform/core/component.hpp"

namespace rl {

class SceneBackHandler : public Component {
public:
    // Designer fields.
    std::string BackSceneName;
    bool ShowBannerInThisScene = false;

    void Start() override;
    void Update() override;
    void ShowingBannerStatus();

protected:
    // `beforeLoad` and `afterLoad` are logged just before and just after the load is asked for.
    SceneBackHandler(std::string defaultBackScene, const char* beforeLoad, const char* afterLoad);

private:
    const char* beforeLoad_;
    const char* afterLoad_;
};

} // namespace rl
