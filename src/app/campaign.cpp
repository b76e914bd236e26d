/*
 * Plays a whole chain unattended, alternating between its shops and its levels, and prints what
 * each level earned. run picks the store and the chain, then hands over to runPoints or runMoney,
 * which fill a Ledger with the goods on sale and walk the levels in order. Before each level
 * buyPoints or buyMoney spends the balance on whatever nextToBuy names, and the level is then
 * ridden by the autopilot. The balance is not kept here: it is read from the world's preferences
 * each time, so shops, levels and printouts share one number. The ledger's owned flags change only
 * after the shop has recorded a purchase.
 */
#include "app/campaign.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/autopilot_run.hpp"
#include "app/options.hpp"
#include "app/points_autopilot_run.hpp"
#include "gameplay/money/game_play_controller.hpp"
#include "gameplay/points/game_play.hpp"
#include "garage/money/bike_selections.hpp"
#include "garage/money/carousel_caption.hpp"
#include "garage/money/rider_selection.hpp"
#include "garage/points/bike_selection.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"

namespace rl::campaign {

namespace {

constexpr double kFrame = 1.0 / 60.0;
// These become the process exit status. A level that was ridden but not completed gives 1 and the
// campaign still goes on; 2 ends it at once, for a scene, shop or level that was not there or a
// purchase that was not recorded.
constexpr int kAllFinished = 0, kNotFinished = 1, kNotLoaded = 2;

void frames(World& w, int n) {
    for (int i = 0; i < n; ++i)
        w.runFrame(kFrame);
}

// A scene of the chain, loaded at once and started.
bool open(World& w, const char* scene) {
    if (!SceneManager::of(w).LoadScene(scene)) return false;
    // The requested scene switches in during a frame, not inside LoadScene, so lookups made before
    // these frames would still search the previous scene.
    frames(w, 2);
    return true;
}

// Looks for the text on the object itself first, then on a child called "Label". A null object or
// one without text gives an empty string, which describe leaves out of the printed line.
std::string textOn(const GameObject* go) {
    if (!go) return {};
    if (const Text* t = go->GetComponent<Text>()) return t->text;
    if (const Transform* label = go->transform().Find("Label"))
        if (const Text* t = label->gameObject().GetComponent<Text>()) return t->text;
    return {};
}

std::string describe(const Item& i) {
    std::string s = i.shop + " " + std::to_string(i.index);
    if (!i.name.empty()) s += " " + i.name;
    return s + " (" + std::to_string(i.price) + ")";
}

// The chain's balance and what it does with it.
struct Ledger {
    // The preference key of the chain's currency: keys::Points for the points chain,
    // keys::totalMoney for the money chain.
    const char* key;
    std::vector<Item> items;

    [[nodiscard]] int balance(World& w) const { return w.prefs().getInt(key); }

    // Items the balance reaches for the first time, after level `level`.
    void noteAffordable(World& w, int level, const char* when) {
        const int b = balance(w);
        // Each item is announced once at most: affordableAfter stays at -1 until the balance
        // reaches the price and is not touched again, even if the balance later drops below it.
        // Level 0 stands for the time before the first ride.
        for (Item& i : items)
            if (!i.owned && i.affordableAfter < 0 && i.price <= b) {
                i.affordableAfter = level;
                std::printf("  %s: %s is affordable\n", when, describe(i).c_str());
            }
    }

    // The highest index owned in one shop, which counts as the best. With nothing bought the
    // answer is 0, the free one, so callers can use it without checking.
    [[nodiscard]] int bestOwned(const char* shop) const {
        int best = 0;
        for (const Item& i : items)
            if (i.owned && i.shop == shop) best = std::max(best, i.index);
        return best;
    }
};

// Reads the balance from the store as it prints, so it has to be called after the shop has taken
// the price.
void printBought(World& w, const Ledger& l, const Item& i) {
    std::printf("  bought %s: balance %d\n", describe(i).c_str(), l.balance(w));
}

// ---------------------------------------------------------------- the points chain

// The points shop: the showcase click then the buy dialog's button, as a player buys. One purchase
// a frame: the shop reads the balance every frame, and buys with what it last read.
bool buyPoints(World& w, Ledger& l, int beforeLevel) {
    auto* shop = w.FindObjectOfType<BikeSelection>();
    if (!shop) return false;
    // The choice is made afresh after each purchase, because both the balance and the cheapest
    // unowned item have changed. With 700 in hand and prices of 300 and 500, the first is bought,
    // 400 is left and the loop ends. Every round marks one item owned, so it ends at the latest
    // when nextToBuy returns null.
    for (const Item* next = nextToBuy(l.items); next && next->price <= l.balance(w);
         next = nextToBuy(l.items)) {
        // nextToBuy hands out a const pointer into l.items; comparing addresses finds that same
        // element again as one that can be changed. It relies on the vector not growing or being
        // reordered here.
        Item& item = *std::find_if(l.items.begin(), l.items.end(), [&](const Item& i) { return &i == next; });
        shop->ClickedBikeNo(item.index);
        shop->OnPress(static_cast<int>(BikeSelection::ShopChoice::OpenBuyDialog));
        shop->OnPress(static_cast<int>(BikeSelection::ShopChoice::Buy));
        frames(w, 1);
        // The shop's own record decides whether the purchase went through; the ledger is updated
        // only after it reads 1. Otherwise the campaign stops rather than going round again for
        // the same item.
        if (w.prefs().getInt(("BikePurchased_" + std::to_string(item.index)).c_str()) != 1) return false;
        item.owned = true;
        item.boughtBefore = beforeLevel;
        printBought(w, l, item);
    }
    // Ride the best bike owned: its selector chooses it.
    shop->OnPress(l.bestOwned("bike"));
    return true;
}

// Expects the world's chain to be set to points already, since the scene names are the same in
// both chains. Every exit path returns one of the three statuses above.
int runPoints(World& world) {
    Ledger l{keys::Points, {}};
    if (!open(world, "BikeSelection") || !world.FindObjectOfType<BikeSelection>()) return kNotLoaded;
    const auto* shop = world.FindObjectOfType<BikeSelection>();
    // The list is indexed by bike number, so entry 0 is the free bike; the loop below starts at 1
    // because that one is not for sale.
    const std::vector<Ref<GameObject>> cards = {shop->_0, shop->_1, shop->_2, shop->_3, shop->_4};
    for (int b = 1; b < 5; ++b) {
        const Transform* card = cards[static_cast<std::size_t>(b)]
                                    ? cards[static_cast<std::size_t>(b)]->transform().Find("Card")
                                    : nullptr;
        // The two -1 values mean not yet affordable and not yet bought. A bike whose card is
        // missing is still sold, just without a name.
        l.items.push_back(
            {"bike", b, BikeSelection::kPrices[b], card ? textOn(&card->gameObject()) : "", false, -1, -1});
    }
    std::printf("points campaign: the tour's %d levels in order, buying the cheapest bike it can afford "
                "before each\n",
                GamePlay::kLevelCount);
    std::printf("start: balance %d\n", l.balance(world));
    l.noteAffordable(world, 0, "at the start");
    bool allComplete = true;
    for (int level = 1; level <= GamePlay::kLevelCount; ++level) {
        // The shop is already open for level 1, from reading the cards above. Later rounds come
        // back from a ridden level and have to load it again.
        if (level > 1 && !open(world, "BikeSelection")) return kNotLoaded;
        if (!buyPoints(world, l, level)) return kNotLoaded;
        // Read after the shopping and before the ride, so that the difference printed below is the
        // level's pay alone: 200 before and 750 after print as earned 550.
        const int before = l.balance(world);
        const autoplay::PointsLevelRun r = autoplay::ridePointsLevel(world, level);
        if (!r.loaded) return kNotLoaded;
        allComplete = allComplete && r.complete;
        std::printf("level %d (%s) on bike %d: %s, earned %d, balance %d\n", level,
                    autoplay::missionName(r.kind).c_str(), r.bike,
                    r.complete ? "complete"
                    : r.failed ? "failed"
                               : "unfinished",
                    r.points - before, r.points);
        l.noteAffordable(world, level, ("after level " + std::to_string(level)).c_str());
        std::fflush(stdout);
    }
    std::printf("bought:");
    for (const Item& i : l.items)
        if (i.owned)
            std::printf(" %s %d before level %d;", i.shop.c_str(), i.index, i.boughtBefore);
        else
            std::printf(" %s %d not yet;", i.shop.c_str(), i.index);
    std::printf(" final balance %d\n", l.balance(world));
    return allComplete ? kAllFinished : kNotFinished;
}

// ---------------------------------------------------------------- the money chain

std::vector<std::string> captions(World& w) {
    // One entry per caption, empty ones included, so that a position in the result remains the
    // bike's or rider's number. Without a CarouselCaption in the scene the list is empty.
    std::vector<std::string> out;
    if (const auto* c = w.FindObjectOfType<CarouselCaption>())
        for (const Ref<GameObject>& n : c->names)
            out.push_back(textOn(n.get()));
    return out;
}

// Buys, shop by shop, the cheapest item it can afford while it can: bikes with the bike shop's
// direct purchase buttons, riders with the rider shop's purchase buttons.
bool buyMoney(World& w, Ledger& l, int beforeLevel) {
    for (const Item* next = nextToBuy(l.items); next && next->price <= l.balance(w);
         next = nextToBuy(l.items)) {
        // The same lookup by address as in buyPoints: the element has to be writable to be marked
        // as owned.
        Item& item = *std::find_if(l.items.begin(), l.items.end(), [&](const Item& i) { return &i == next; });
        const bool bike = item.shop == "bike";
        // The shop scene is loaded again for every single purchase, even for two bikes in a row,
        // so each one starts from a freshly opened shop.
        if (!open(w, bike ? "BikeSelection" : "RiderSelection")) return false;
        if (bike) {
            auto* shop = w.FindObjectOfType<BikeSelections>();
            if (!shop) return false;
            // The purchase buttons are consecutive values starting at bike 1, so bike 3 is
            // BuyBike1 + 2.
            shop->bikeSelectionsControler(static_cast<int>(BikeSelections::ShopChoice::BuyBike1) +
                                          item.index - 1);
        } else {
            auto* shop = w.FindObjectOfType<RiderSelection>();
            if (!shop) return false;
            // The rider shop counts its locks from 0 while items count from 1: rider 1 is lock 0.
            shop->lockButtons(item.index - 1);
        }
        // No frame runs between the button and this check, so it depends on the shop writing its
        // record during the call itself.
        if (w.prefs().getInt(bike ? keys::BikeBought[item.index] : keys::PlayerBought[item.index]) != 1)
            return false;
        item.owned = true;
        item.boughtBefore = beforeLevel;
        printBought(w, l, item);
    }
    // Ride the best bike owned as the best rider owned: the carousels' next buttons reach them.
    if (!open(w, "BikeSelection")) return false;
    if (auto* shop = w.FindObjectOfType<BikeSelections>())
        for (int k = 0; k < l.bestOwned("bike"); ++k)
            shop->bikeSelectionsControler(static_cast<int>(BikeSelections::ShopChoice::NextBike));
    if (!open(w, "RiderSelection")) return false;
    if (auto* shop = w.FindObjectOfType<RiderSelection>())
        for (int k = 0; k < l.bestOwned("rider"); ++k)
            shop->riderSelectionControler(static_cast<int>(RiderSelection::ShopChoice::NextRider));
    return true;
}

// Visits both shops and the gameplay scene once before the first ride, only to collect names and
// the list of levels. The scene changes are why captions returns copies of the texts.
int runMoney(World& world) {
    Ledger l{keys::totalMoney, {}};
    if (!open(world, "BikeSelection")) return kNotLoaded;
    const std::vector<std::string> bikeNames = captions(world);
    if (!open(world, "RiderSelection")) return kNotLoaded;
    const std::vector<std::string> riderNames = captions(world);
    // A number past the end of the captions gives an empty name instead of reading outside the
    // list.
    auto nameOf = [](const std::vector<std::string>& names, int i) {
        return i < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i)] : std::string();
    };
    for (int b = 1; b < 4; ++b)
        l.items.push_back({"bike", b, BikeSelections::kDirectPrice[b], nameOf(bikeNames, b), false, -1, -1});
    // The two price tables are laid out differently: kDirectPrice is indexed by the bike's number,
    // kUnlockPrice by the rider's number less one.
    for (int r = 1; r < 4; ++r)
        l.items.push_back(
            {"rider", r, RiderSelection::kUnlockPrice[r - 1], nameOf(riderNames, r), false, -1, -1});
    // Which places of the level list hold a level.
    if (!open(world, "GamePlay")) return kNotLoaded;
    const auto* gp = world.FindObjectOfType<GamePlayController>();
    if (!gp) return kNotLoaded;
    std::vector<int> built;
    // Kept as a number because gp belongs to the scene opened above, which the shopping and the
    // rides replace; it is not used after the list of built levels is complete.
    const std::size_t places = gp->levelsList.size();
    for (int i = 0; i < static_cast<int>(places); ++i)
        if (gp->isBuiltLevel(i)) built.push_back(i);
    std::printf("money campaign: the %zu built levels in order, buying the cheapest bike or rider it can "
                "afford before each\n",
                built.size());
    std::printf("start: balance %d\n", l.balance(world));
    bool allComplete = true;
    // The values are places in levelsList, counted from 0, and places without a level are skipped.
    // With places 0, 1 and 3 built, the levels ridden are 0, 1 and 3.
    for (int level : built) {
        if (!buyMoney(world, l, level)) return kNotLoaded;
        const int before = l.balance(world);
        const autoplay::LevelRun r = autoplay::rideLevel(world, level);
        if (!r.loaded) return kNotLoaded;
        // One unfinished level settles the exit status, but the remaining levels are still played.
        allComplete = allComplete && r.complete;
        std::printf("level %d on bike %d: %s, earned %d, balance %d\n", level, l.bestOwned("bike"),
                    r.complete ? "complete"
                    : r.failed ? "failed"
                               : "unfinished",
                    r.coins - before, r.coins);
        l.noteAffordable(world, level, ("after level " + std::to_string(level)).c_str());
        std::fflush(stdout);
    }
    if (built.size() < places)
        std::printf("(%zu places of the level list hold no level yet)\n", places - built.size());
    std::printf("bought:");
    for (const Item& i : l.items)
        if (i.owned)
            std::printf(" %s %d before level %d;", i.shop.c_str(), i.index, i.boughtBefore);
        else
            std::printf(" %s %d not yet;", i.shop.c_str(), i.index);
    std::printf(" final balance %d\n", l.balance(world));
    return allComplete ? kAllFinished : kNotFinished;
}

} // namespace

const Item* nextToBuy(const std::vector<Item>& items) {
    const Item* best = nullptr;
    for (const Item& i : items) {
        if (i.owned) continue;
        // Equal prices are settled by shop name and then by number, which makes the order the same
        // on every run. "bike" sorts before "rider", so at an equal price bike 2 is chosen ahead
        // of rider 1.
        if (!best || i.price < best->price ||
            (i.price == best->price &&
             (i.shop < best->shop || (i.shop == best->shop && i.index < best->index))))
            best = &i;
    }
    return best;
}

int run(World& world, const app::AppOptions& options) {
    // A campaign must not play over a player's progress: a fresh store of its own in memory unless
    // a store folder is named.
    if (options.dataDir.empty()) world.setPrefs(std::make_shared<PrefStore>());
    world.profileFrames = false;
    // The scene requested at startup switches in on this frame, so it is out of the way before the
    // chain is set and the campaign loads its own scenes.
    frames(world, 1);
    const bool points = options.chain == "points";
    SceneManager::of(world).setChain(points ? "points" : "money");
    const int status = points ? runPoints(world) : runMoney(world);
    world.prefs().flush();
    return status;
}

} // namespace rl::campaign
