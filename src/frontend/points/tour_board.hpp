#pragma once
// The points chain's level screen: the tour's ten levels in riding order, each marked done, next
// or locked. The tour is ridden in order (a completed level's NEXT button moves "LevelNo" on), so
// the level the stored "LevelNo" plays is next, the ones before it are done and the ones after it
// wait their turn. The screen offers no choice: PLAY on the bike shop starts the next level.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Image;
class Text;

class TourBoard : public Component {
public:
    // Designer fields, one entry per level number − 1.
    std::vector<Ref<Image>> tiles;      // each level's tile, tinted by its state
    std::vector<Ref<Text>> states;      // each level's state word
    std::vector<Ref<GameObject>> locks; // each level's lock icon, shown while the level is locked
    std::vector<std::string> names;     // each level's name, for the line under the title
    std::vector<std::string> kinds;     // each level's mission ("RACE", "FUEL", "RESCUE")
    Ref<Text> nextLine;                 // says which level PLAY starts
    Color doneColor{0.12f, 0.42f, 0.22f, 1};
    Color nextColor{0.93f, 0.26f, 0.16f, 1};
    Color lockedColor{0.16f, 0.17f, 0.22f, 1};
    Color lockedWordColor{0.65f, 0.68f, 0.74f, 1}; // done and next say so in white

    // Kept state.
    int nextLevel = 1; // the level PLAY starts

    enum class State { Done, Next, Locked };
    // The state of level `level` when the tour is at `next`.
    [[nodiscard]] static State stateOf(int level, int next);
    [[nodiscard]] static const char* wordOf(State s);

    void Start() override;
};

} // namespace rl
