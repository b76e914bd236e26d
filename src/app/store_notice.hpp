#pragma once
// What the player is told about saving. While progress cannot be saved, a line over every screen
// says why in plain words; for a few seconds after start it says that a damaged file was set aside,
// and after a time of not saving, that saving works again. The line is an object of its own kept
// across scene loads ("ProgressNotice", its text on the child "Message"), on a canvas above every
// other, that takes no pointer input, so the screens below play on as usual.
#include <cstdint>
#include <string>

#include "platform/core/object.hpp"
#include "platform/core/world.hpp"

namespace rl {
class GameObject;
class Text;
} // namespace rl

namespace rl::app {

class StoreNotice : public IFrameSystem {
public:
    static constexpr const char* kObjectName = "ProgressNotice";
    static constexpr const char* kMessageName = "Message";

    explicit StoreNotice(World& world);
    ~StoreNotice() override;
    StoreNotice(const StoreNotice&) = delete;
    StoreNotice& operator=(const StoreNotice&) = delete;

    // Joins the world's frame systems (before its first frame) and follows world.prefs() from then on.
    static StoreNotice& install(World& world);

    void afterUpdate(World& world) override;
    // What the player reads now; empty when nothing is shown.
    [[nodiscard]] const std::string& message() const { return shown_; }

private:
    void show(const std::string& text);

    World& world_;
    const void* store_ = nullptr; // the store last looked at (the world's store can be replaced)
    std::uint64_t version_ = 0;
    bool wasFailing_ = false;
    std::string problem_;
    std::string setAside_; // the damaged file last told about
    std::string passing_;  // a message shown for a while
    double passingUntil_ = 0;
    std::string shown_;
    Ref<GameObject> root_;
    Ref<Text> text_;
};

} // namespace rl::app
