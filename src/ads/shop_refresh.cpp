/*
 * Looks up the type, an open instance and the method in turn, giving false at the first one
 * missing; the method is then invoked without an instance.
 */
#include "ads/shop_refresh.hpp"

#include "platform/core/world.hpp"
#include "platform/reflect/registry.hpp"

namespace rl::ads {

bool refreshShopCoins() {
    World* world = World::current();
    const TypeInfo* shop = TypeRegistry::instance().find("BikeSelections");
    if (world == nullptr || shop == nullptr) return false;
    if (world->FindComponentByTypeName("BikeSelections") == nullptr) return false;
    const MethodInfo* refresh = shop->method("RewardedCash");
    if (refresh == nullptr) return false;
    refresh->invoke(nullptr, Value{});
    return true;
}

} // namespace rl::ads
