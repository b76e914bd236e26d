/*
 * Flips the sound and music preferences and mirrors them in labels and icons. Each button handler
 * writes its key, asks the sound controller for the matching effect if there is one, then calls
 * RefreshIcons, which rereads the stored keys. The display therefore follows the preferences and
 * not a copy held here, and enabling the panel picks up changes made elsewhere.
 */
#include "frontend/money/settings_panel.hpp"

#include "audio/money/sound_controller.hpp"
#include "platform/core/game_object.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"

namespace rl {
namespace {
bool switchOn(const char* key) {
    return PlayerPrefs::GetInt(key) == 0;
}

void show(const Ref<Text>& label, const Ref<Image>& icon, const char* what, bool on) {
    if (label) label->text = std::string(what) + (on ? " ON" : " OFF");
    // Only alpha changes, so the icon keeps the tint it was given.
    if (icon) icon->color.a = on ? 1.0f : 0.35f;
}
} // namespace

// The controller may arrive with a later scene than the panel: it is looked up again for as long
// as none is held (the handle reads as empty once the one held is gone).
SoundController* SettingsPanel::sound() {
    if (!sound_) sound_ = FindObjectOfType<SoundController>();
    return sound_.get();
}

void SettingsPanel::OnEnable() {
    RefreshIcons();
}

void SettingsPanel::SoundButton() {
    // The new value is the inverse of the state just read: on (0) becomes 1, off becomes 0. It is
    // stored before the click is requested, so the click comes after the new setting is in place.
    PlayerPrefs::SetInt(keys::IsSoundOn, switchOn(keys::IsSoundOn) ? 1 : 0);
    if (SoundController* s = sound()) s->ButtonClickPlay();
    RefreshIcons();
}

void SettingsPanel::MusicButton() {
    SoundController* s = sound();
    // The click is requested before the music is stopped or started.
    if (s != nullptr) s->ButtonClickPlay();
    if (switchOn(keys::IsMusicOn)) {
        PlayerPrefs::SetInt(keys::IsMusicOn, 1);
        if (s != nullptr) s->StopMusicPlay();
    } else {
        PlayerPrefs::SetInt(keys::IsMusicOn, 0);
        if (s != nullptr) s->MenuMusicPlay();
    }
    RefreshIcons();
}

void SettingsPanel::CloseButton() {
    if (SoundController* s = sound()) s->ButtonClickPlay();
    gameObject().SetActive(false);
}

void SettingsPanel::RefreshIcons() {
    show(soundLabel, soundIcon, "SOUND", switchOn(keys::IsSoundOn));
    show(musicLabel, musicIcon, "MUSIC", switchOn(keys::IsMusicOn));
}

static const Registrar<SettingsPanel> reg("SettingsPanel", [](TypeBuilder<SettingsPanel>& t) {
    t.field("soundLabel", &SettingsPanel::soundLabel);
    t.field("musicLabel", &SettingsPanel::musicLabel);
    t.field("soundIcon", &SettingsPanel::soundIcon);
    t.field("musicIcon", &SettingsPanel::musicIcon);
    t.method("SoundButton", &SettingsPanel::SoundButton);
    t.method("MusicButton", &SettingsPanel::MusicButton);
    t.method("CloseButton", &SettingsPanel::CloseButton);
    t.method("RefreshIcons", &SettingsPanel::RefreshIcons);
});

} // namespace rl
