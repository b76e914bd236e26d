// Automation words of the ad networks:
//   ads first interstitial|banner|rewarded ok|fail     outcome of the first network's later loads
//   ads second video|rewarded|banner ready|unready     readiness of the second network's placements
//   ads finish|skip|close                              the player acts on the ad on screen
//   expect ad first interstitial|banner|rewarded       shown since the last mark
//   expect ad second video|rewarded|banner
//   expect noad                                        nothing shown since the last mark
// and a probe component for the answer of ShowCorvaAdIncentivized(onVideoPlayed).
#include <string>
#include <vector>

#include "ads/ad_initializer.hpp"
#include "app/automation_ext.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/sdk/ad_networks.hpp"

namespace rl {

// Asks the second network's rewarded video with an answer callback and counts the answers.
class AdsAnswerProbe : public Component {
public:
    // Each counted answer raises this and exactly one of the two fields below, so answers ==
    // watched + notWatched holds after every callback.
    int answers = 0;
    int watched = 0;
    int notWatched = 0;

    // Each call makes one request. The callback holds a Ref instead of a bare this and tests it
    // first, so an answer that finds the Ref empty leaves the counters alone.
    void AskCorvaAdIncentivized() {
        Ref<AdsAnswerProbe> self(this);
        AdInitializer::ShowCorvaAdIncentivized([self](bool yes) {
            if (!self) return;
            ++self->answers;
            // The conditional yields the member itself, not a copy, so the increment lands in the
            // chosen field: a first answer of true gives answers 1, watched 1, notWatched 0.
            ++(yes ? self->watched : self->notWatched);
        });
    }
};

namespace {
// Registration happens during static initialization. The strings are separate from the C++ names,
// so renaming a member leaves its registered name as it was.
const Registrar<AdsAnswerProbe> probeReg("AdsAnswerProbe", [](TypeBuilder<AdsAnswerProbe>& t) {
    t.kept("answers", &AdsAnswerProbe::answers);
    t.kept("watched", &AdsAnswerProbe::watched);
    t.kept("notWatched", &AdsAnswerProbe::notWatched);
    t.method("AskCorvaAdIncentivized", &AdsAnswerProbe::AskCorvaAdIncentivized);
});

using automation::Context;
using sdk::AdFormat;
using sdk::AdNetworks;

// Joins the words from index `from` on with single spaces: {"first", "banner"} from 0 gives "first
// banner". A `from` at or past the end gives an empty string.
std::string join(const std::vector<std::string>& v, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < v.size(); ++i)
        out += (out.empty() ? "" : " ") + v[i];
    return out;
}

// Picks a form by argument count and first word together; each form returns once handled, so the
// error at the end catches whatever matched none.
void adsCommand(Context& c) {
    const auto& a = c.args();
    // ensure() is reached only with a current world; a null pointer here stands for having none.
    AdNetworks* n = World::current() != nullptr ? &AdNetworks::ensure() : nullptr;
    if (n == nullptr) {
        c.error("ads: no running world");
        return;
    }
    if (a.size() == 3 && a[0] == "first") {
        // Left unset on purpose: every branch below either assigns it or returns with an error
        // before it is used.
        sdk::FirstFormat f;
        if (a[1] == "interstitial")
            f = sdk::FirstFormat::Interstitial;
        else if (a[1] == "banner")
            f = sdk::FirstFormat::Banner;
        else if (a[1] == "rewarded")
            f = sdk::FirstFormat::Rewarded;
        else
            return c.error("ads first: expected interstitial, banner or rewarded, got \"" + a[1] + "\"");
        // Checked before the setter runs, so a line with a bad last word changes no outcome.
        if (a[2] != "ok" && a[2] != "fail")
            return c.error("ads first: expected ok or fail, got \"" + a[2] + "\"");
        n->setFirstOutcome(f, a[2] == "ok");
        return;
    }
    if (a.size() == 3 && a[0] == "second") {
        sdk::SecondPlacement p;
        if (a[1] == "video")
            p = sdk::SecondPlacement::Video;
        else if (a[1] == "rewarded")
            p = sdk::SecondPlacement::Rewarded;
        else if (a[1] == "banner")
            p = sdk::SecondPlacement::Banner;
        else
            return c.error("ads second: expected video, rewarded or banner, got \"" + a[1] + "\"");
        if (a[2] != "ready" && a[2] != "unready")
            return c.error("ads second: expected ready or unready, got \"" + a[2] + "\"");
        n->setSecondReadiness(p, a[2] == "ready" ? sdk::Readiness::Ready : sdk::Readiness::Unready);
        return;
    }
    if (a.size() == 1 && (a[0] == "finish" || a[0] == "skip" || a[0] == "close")) {
        // The test above admits just three words, so the last branch can only be "close". Exactly
        // one of the calls runs, and false from it becomes an error, not a failed expectation.
        const bool acted = a[0] == "finish" ? n->finish() : a[0] == "skip" ? n->skip() : n->close();
        if (!acted) c.error("ads " + a[0] + ": no ad on screen");
        return;
    }
    // A known first word with the wrong count also lands here: "ads first banner" has two
    // arguments and is quoted back as "first banner".
    c.error("ads: expected \"first FORMAT ok|fail\", \"second PLACEMENT ready|unready\" or "
            "finish|skip|close, got \"" +
            join(a, 0) + "\"");
}

// Keeps the order and any repeats of the list, so a format shown twice is named twice in the
// report.
std::string shownText(const std::vector<AdFormat>& shown) {
    if (shown.empty()) return "no ad";
    std::string out;
    for (AdFormat f : shown)
        out += (out.empty() ? "" : ", ") + std::string(sdk::adFormatName(f));
    return out;
}

// The joined arguments are compared whole with adFormatName, so those names define the accepted
// spelling. An unknown one is an error, not an expectation that fails.
void expectAd(Context& c) {
    const auto& a = c.args();
    const std::string wanted = join(a, 0);
    bool known = false;
    // Only a starting value; it is not read unless the loop finds a match and sets `known`.
    AdFormat format = AdFormat::FirstInterstitial;
    // A format added to AdFormat must be listed here too, or its name is rejected as unknown.
    for (AdFormat f : {AdFormat::FirstInterstitial, AdFormat::FirstBanner, AdFormat::FirstRewarded,
                       AdFormat::SecondVideo, AdFormat::SecondRewarded, AdFormat::SecondBanner})
        if (wanted == sdk::adFormatName(f)) {
            format = f;
            known = true;
        }
    if (!known)
        return c.error(
            "expect ad: expected first interstitial|banner|rewarded or second video|rewarded|banner");
    // Uses current(), not ensure(), and treats null as nothing shown: "expect ad" then fails and
    // "expect noad" holds.
    AdNetworks* n = AdNetworks::current();
    const auto shown = n != nullptr ? n->shownSinceMark() : std::vector<AdFormat>{};
    const bool held = std::find(shown.begin(), shown.end(), format) != shown.end();
    c.expectation(held, "ad " + wanted + " shown", shownText(shown));
}

// Arguments are refused, so "expect noad first banner" reports an error instead of passing for a
// check of one format.
void expectNoAd(Context& c) {
    if (!c.args().empty()) return c.error("expect noad takes no arguments");
    AdNetworks* n = AdNetworks::current();
    const auto shown = n != nullptr ? n->shownSinceMark() : std::vector<AdFormat>{};
    c.expectation(shown.empty(), "no ad shown", shownText(shown));
}

// The variable exists so that its initializer runs the registrations once, during static
// initialization.
const bool registered = [] {
    automation::registerCommand("ads", adsCommand);
    automation::registerExpectation("ad", expectAd);
    automation::registerExpectation("noad", expectNoAd);
    // Moves the point from which shownSinceMark() counts for both expectations; without a current
    // world there is nothing to mark.
    automation::registerMarkHook([] {
        if (World::current() != nullptr) AdNetworks::ensure().mark();
    });
    return true;
}();
} // namespace

} // namespace rl
