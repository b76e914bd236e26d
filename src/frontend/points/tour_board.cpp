/*
 * Draws the points chain's level board once, when the screen starts. Start turns the stored level
 * number into the next level, then walks the levels from 1 upwards and dresses tile, lock and word
 * by comparing each number with it. The comparison and the wording are static functions that touch
 * no component, so Start alone reads the store and changes the widgets.
 */
#include "frontend/points/tour_board.hpp"

#include "gameplay/points/game_play.hpp"
#include "platform/core/game_object.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"

namespace rl {

// With next = 4, level 3 is Done, level 4 is Next and level 5 is Locked.
TourBoard::State TourBoard::stateOf(int level, int next) {
    if (level < next) return State::Done;
    return level == next ? State::Next : State::Locked;
}

const char* TourBoard::wordOf(State s) {
    switch (s) {
    case State::Done:
        return "DONE";
    case State::Next:
        return "NEXT";
    case State::Locked:
        return "LOCKED";
    }
    // Reached only by a value outside the three states; the switch has no default.
    return "";
}

void TourBoard::Start() {
    // The level the level manager will play: an absent or unknown number is level 1.
    nextLevel = GamePlay::playableLevel(PlayerPrefs::GetInt(keys::LevelNo));
    for (int n = 1; n <= GamePlay::kLevelCount; ++n) {
        // Levels count from 1 and the designer lists from 0, so level 1 uses entry 0.
        const std::size_t i = static_cast<std::size_t>(n - 1);
        const State s = stateOf(n, nextLevel);
        // Each list is measured separately, so a short list or an unbound entry skips just that
        // widget.
        if (i < tiles.size())
            if (Image* tile = tiles[i].get())
                tile->color = s == State::Done ? doneColor : s == State::Next ? nextColor : lockedColor;
        if (i < locks.size())
            if (GameObject* lock = locks[i].get()) lock->SetActive(s == State::Locked);
        if (i < states.size())
            if (Text* t = states[i].get()) {
                t->text = wordOf(s);
                t->color = s == State::Locked ? lockedWordColor : Color{1, 1, 1, 1};
            }
    }
    // Needs nextLevel to be at least 1: a 0 would wrap to a huge index and the line would lose its
    // name and mission.
    const std::size_t i = static_cast<std::size_t>(nextLevel - 1);
    if (Text* line = nextLine.get()) {
        std::string text = "Next: level " + std::to_string(nextLevel);
        if (i < names.size()) text += ", " + names[i];
        if (i < kinds.size()) text += " (" + kinds[i] + ")";
        line->text = text + ". Choose a bike and ride it.";
    }
}

static const Registrar<TourBoard> reg("TourBoard", [](TypeBuilder<TourBoard>& t) {
    t.field("tiles", &TourBoard::tiles);
    t.field("states", &TourBoard::states);
    t.field("locks", &TourBoard::locks);
    t.field("names", &TourBoard::names);
    t.field("kinds", &TourBoard::kinds);
    t.field("nextLine", &TourBoard::nextLine);
    t.field("doneColor", &TourBoard::doneColor);
    t.field("nextColor", &TourBoard::nextColor);
    t.field("lockedColor", &TourBoard::lockedColor);
    t.field("lockedWordColor", &TourBoard::lockedWordColor);
    t.kept("nextLevel", &TourBoard::nextLevel);
});

} // namespace rl
