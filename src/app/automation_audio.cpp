// The sound words of the automation language:
//   expect played CLIP / expect notplayed CLIP   a clip started (or not) since the last "mark"
//   expect playing SOURCE CLIP / expect silent SOURCE   what a source plays now
// CLIP is a field that holds a clip (SoundController.checkPointSound, X:T.field, @path:T.field)
// or a clip's resource name (coin); SOURCE is a target resolving to an AudioSource.
#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>

#include "app/automation_ext.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/assets.hpp"

namespace rl {
namespace {

std::uint64_t g_windowStart = 1; // first audio event of the window opened by the last "mark"

const bool markHook = automation::registerMarkHook([] { g_windowStart = audiolog::nextSeq(); });

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

// A field reference rather than a resource name: @path, X:T, or a registered type before the
// first '.' or '['. Resource names never contain ':' or start with '@'.
bool namesAField(const std::string& s) {
    if (s.front() == '@' || s.find(':') != std::string::npos) return true;
    const auto cut = s.find_first_of(".[");
    return cut != std::string::npos && TypeRegistry::instance().find(s.substr(0, cut)) != nullptr;
}

// The resource name of the clip an argument stands for; false after reporting an error.
bool clipNamed(automation::Context& c, std::string arg, std::string& name) {
    if (!arg.empty() && arg.front() == '$') arg.erase(0, 1);
    if (arg.empty()) {
        c.error("a clip is missing");
        return false;
    }
    if (!namesAField(arg)) {
        // A typo must not pass "notplayed" silently: the name has to be a real clip.
        std::string why;
        if (!assets::load<AudioClip>(arg, why)) {
            c.error("unknown clip " + inQuotes(arg) + ": " + why);
            return false;
        }
        name = arg;
        return true;
    }
    Value v;
    if (!c.read(arg, v)) return false;
    const auto* ref = std::get_if<Ref<Object>>(&v);
    const auto* clip = ref ? dynamic_cast<const AudioClip*>(ref->get()) : nullptr;
    if (!clip) {
        c.error(arg + " holds no audio clip (" + valueToString(v) + ")");
        return false;
    }
    name = clip->name;
    return true;
}

AudioSource* sourceNamed(automation::Context& c, const std::string& target) {
    Component* comp = c.component(target);
    if (!comp) return nullptr; // the runner has reported it
    auto* s = dynamic_cast<AudioSource*>(comp);
    if (!s) c.error(target + " is a " + comp->typeName() + ", not an AudioSource");
    return s;
}

std::string clipOf(const AudioSource::Voice& v) {
    return v.clip ? inQuotes(v.clip->name) : std::string("no clip");
}

// "playing "music" (loop), one-shots "coin"" / "paused on "music"" / "silent".
std::string describe(const AudioSource& s) {
    std::string out;
    const AudioSource::Voice& m = s.mainVoice();
    if (s.isPlaying())
        out = "playing " + clipOf(m) + (s.loop ? " (loop)" : "");
    else if (m.playing && m.paused)
        out = "paused on " + clipOf(m);
    std::string shots;
    for (const AudioSource::Voice& v : s.oneShots())
        shots += (shots.empty() ? "" : ", ") + clipOf(v) + (v.paused ? " (paused)" : "");
    if (!shots.empty()) out += (out.empty() ? "" : ", ") + std::string("one-shots ") + shots;
    if (!s.isActiveAndEnabled()) out += out.empty() ? "silent (inactive)" : " (inactive)";
    return out.empty() ? "silent" : out;
}

// Who started `clip` since the mark, as "coin by Player, coin by Pickup (one-shot)".
std::string startsOf(const std::string& clip, int& count) {
    std::string who;
    count = 0;
    for (const AudioEvent& e : audiolog::since(g_windowStart)) {
        if (!e.started || e.clip != clip) continue;
        ++count;
        if (count <= 5)
            who +=
                (who.empty() ? "" : ", ") + ("by " + inQuotes(e.source)) + (e.oneShot ? " (one-shot)" : "");
    }
    if (count > 5) who += ", ...";
    return who;
}

// Every clip started since the mark, for the report when the expected one did not.
std::string allStarts() {
    std::string out;
    int n = 0;
    for (const AudioEvent& e : audiolog::since(g_windowStart)) {
        if (!e.started) continue;
        if (++n > 8) {
            out += ", ...";
            break;
        }
        out += (out.empty() ? "" : ", ") + inQuotes(e.clip);
    }
    return out.empty() ? "no clip started" : "started " + out;
}

bool wantArgs(automation::Context& c, std::size_t n, const char* usage) {
    if (c.args().size() == n) return true;
    c.error(std::string("usage: expect ") + usage);
    return false;
}

const bool played = automation::registerExpectation("played", [](automation::Context& c) {
    std::string clip;
    if (!wantArgs(c, 1, "played CLIP") || !clipNamed(c, c.args()[0], clip)) return;
    int count = 0;
    startsOf(clip, count);
    c.expectation(count > 0, "clip " + inQuotes(clip) + " played since mark", allStarts());
});

const bool notPlayed = automation::registerExpectation("notplayed", [](automation::Context& c) {
    std::string clip;
    if (!wantArgs(c, 1, "notplayed CLIP") || !clipNamed(c, c.args()[0], clip)) return;
    int count = 0;
    const std::string who = startsOf(clip, count);
    c.expectation(count == 0, "clip " + inQuotes(clip) + " not played since mark",
                  "played " + std::to_string(count) + (count == 1 ? " time " : " times ") + who);
});

const bool playing = automation::registerExpectation("playing", [](automation::Context& c) {
    if (!wantArgs(c, 2, "playing SOURCE CLIP")) return;
    AudioSource* s = sourceNamed(c, c.args()[0]);
    std::string clip;
    if (!s || !clipNamed(c, c.args()[1], clip)) return;
    const auto plays = [&](const AudioSource::Voice& v) {
        return v.playing && !v.paused && v.clip && v.clip->name == clip;
    };
    const bool held = (s->isPlaying() && plays(s->mainVoice())) ||
                      std::any_of(s->oneShots().begin(), s->oneShots().end(), plays);
    c.expectation(held, c.args()[0] + " playing " + inQuotes(clip), describe(*s));
});

const bool silent = automation::registerExpectation("silent", [](automation::Context& c) {
    if (!wantArgs(c, 1, "silent SOURCE")) return;
    AudioSource* s = sourceNamed(c, c.args()[0]);
    if (!s) return;
    c.expectation(!s->isSounding(), c.args()[0] + " silent", describe(*s));
});

} // namespace
} // namespace rl
