/*
 * Plays a shopping run against campaign::nextToBuy: each pick is checked, marked as owned and the
 * list asked again, until nothing is left to buy.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "app/campaign.hpp"

namespace rl {
namespace {

using campaign::Item;

TEST(Campaign, BuysTheCheapestItemNotOwnedBikesFirstAtOnePrice) {
    // The money chain's shops: three bikes and three riders.
    std::vector<Item> items;
    for (const auto& [shop, index, price] : {std::tuple{"bike", 1, 10000},
                                             {"bike", 2, 20000},
                                             {"bike", 3, 50000},
                                             {"rider", 1, 10000},
                                             {"rider", 2, 15000},
                                             {"rider", 3, 20000}}) {
        Item item;
        item.shop = shop;
        item.index = index;
        item.price = price;
        items.push_back(item);
    }
    // Prices along this order run 10000, 10000, 15000, 20000, 20000, 50000; at both ties, 10000
    // and 20000, the bike precedes the rider.
    const std::vector<std::pair<const char*, int>> order = {{"bike", 1}, {"rider", 1}, {"rider", 2},
                                                            {"bike", 2}, {"rider", 3}, {"bike", 3}};
    for (const auto& [shop, index] : order) {
        const Item* next = campaign::nextToBuy(items);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->shop, shop);
        EXPECT_EQ(next->index, index);
        // Owning the pick is what moves the next call on; the cast is legal because items itself
        // is not const.
        const_cast<Item*>(next)->owned = true;
    }
    // With all six owned, the answer is null rather than a repeat.
    EXPECT_EQ(campaign::nextToBuy(items), nullptr);
}

} // namespace
} // namespace rl
