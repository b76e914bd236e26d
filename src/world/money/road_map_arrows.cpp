/*
 * Steps through a list of arrows, with arrowNum as the index of the current one. Each call of
 * arrowsEnable hides that arrow, moves the index on and shows the next.
 */
#include "world/money/road_map_arrows.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

Vec3 RoadMapArrows::vecPostion{0, 0, 0};

// Only resets the index; it does not switch the first arrow on.
void RoadMapArrows::Start() {
    arrowNum = 0;
}

GameObject* RoadMapArrows::currentArrow() const {
    if (arrowNum < 0 || arrowNum >= static_cast<int>(arrowsList.size())) return nullptr;
    return arrowsList[static_cast<std::size_t>(arrowNum)].get();
}

// With three arrows, the third call hides the last one and leaves arrowNum at 3, where
// currentArrow gives null, so further calls change nothing.
void RoadMapArrows::arrowsEnable() {
    log::info("check point number" + std::to_string(arrowNum));
    if (GameObject* a = currentArrow()) a->SetActive(false);
    // Past the last arrow there is nothing left to point at: none is shown and the count stops.
    if (arrowNum < static_cast<int>(arrowsList.size())) arrowNum += 1;
    if (GameObject* a = currentArrow()) a->SetActive(true);
    log::info("next Arrow");
}

static const Registrar<RoadMapArrows> reg("RoadMapArrows", [](TypeBuilder<RoadMapArrows>& t) {
    t.field("arrowsList", &RoadMapArrows::arrowsList);
    t.field("easyMode", &RoadMapArrows::easyMode);
    t.field("challangedMode", &RoadMapArrows::challangedMode);
    t.kept("arrowNum", &RoadMapArrows::arrowNum);
    t.staticField("vecPostion", &RoadMapArrows::vecPostion);
    t.method("arrowsEnable", &RoadMapArrows::arrowsEnable);
});

} // namespace rl
