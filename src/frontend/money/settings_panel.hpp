#pragma once
// The menu's settings panel: sound and music switches, with icons that show their state.
// The switches are the integer keys "IsSoundOn" and "IsMusicOn": 0 (or missing) is on, 1 is off.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Text;
class Image;
class SoundController;

class SettingsPanel : public Component {
public:
    Ref<Text> soundLabel; // "SOUND ON" / "SOUND OFF"
    Ref<Text> musicLabel;
    Ref<Image> soundIcon; // bright when on, dimmed when off
    Ref<Image> musicIcon;

    void OnEnable() override;
    void SoundButton();
    void MusicButton();
    void CloseButton();
    void RefreshIcons();

private:
    SoundController* sound();
    Ref<SoundController> sound_;
};

} // namespace rl
