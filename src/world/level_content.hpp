#pragma once
// A level's heavy content (roads, kerbs, trees, buildings, pick-ups), written by the level dresser
// into a file of its own, content/templates/levels/<content>.json, and built under this object the
// first time the object is active. A scene that holds twenty levels then reads and builds only the
// level being played, when it is shown; everything the controllers refer to (marks, arrows, mission
// objects, start poses) stays in the scene itself, so their references resolve when the scene loads.
#include <string>

#include "platform/core/component.hpp"

namespace rl {

class LevelContent : public Component {
public:
    std::string content; // resource name of the content file (letters, digits, '_', '-', '.')
    bool built = false;  // kept: the content stands under this object

    void Awake() override;

    // Builds the content now unless it already stands; false (and one logged error naming the
    // file) when the file is missing or refused. Tools that look into a level without showing it
    // call this.
    bool build();

    // Where a content name's file lives.
    [[nodiscard]] static std::string pathOf(const std::string& name);
    // Forgets the content files read so far, so the next build reads its file again (tests that
    // rewrite one; the benchmark of a level's first showing).
    static void forgetFiles();
};

} // namespace rl
