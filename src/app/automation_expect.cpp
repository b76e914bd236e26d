// The automation language's built-in expectations: scene, store, activity, fields, widget text
// and interactability, time scale and log lines since the last mark.
#include <cstdint>
#include <optional>

#include "app/automation_ext.hpp"
#include "app/automation_target.hpp"
#include "app/automation_values.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/widgets.hpp"

namespace rl::automation {
namespace {

// Compares the whole name, case included, with the scene that is active at the moment the line
// runs; part of a name does not match.
void expScene(Context& c) {
    const auto& a = c.args();
    if (!exactly(c, 1, "expect scene NAME")) return;
    const std::string& active = SceneManager::of(c.world()).activeScene();
    c.expectation(active == a[0], "scene \"" + a[0] + "\"", "\"" + active + "\"");
}

void expPref(Context& c) {
    const auto& a = c.args();
    PrefStore& p = c.world().prefs();
    // This form is tried before the four-argument check below, since it has neither comparison nor
    // value. It asks only whether the key exists, whatever type was stored under it.
    if (a.size() == 2 && a[0] == "absent") {
        c.expectation(!p.hasKey(a[1]), "no pref \"" + a[1] + "\"", "one");
        return;
    }
    if (a.size() != 4)
        return c.error("usage: expect pref int|float|string KEY OP VALUE | expect pref absent KEY");
    Op op;
    if (!parseOp(a[2], op)) return c.error("unknown comparison \"" + a[2] + "\"");
    std::string v;
    if (!valueText(c, a[3], v)) return;
    const std::string& key = a[1];
    const std::string what = "pref " + key + " " + opText(op) + " " + v;
    // The first word picks both the getter and the parser for the expected text, so 10 is a number
    // for int and float but plain characters for string. A text that does not parse is an error in
    // the line, not a failed expectation.
    if (a[0] == "int") {
        int want = 0;
        if (!parseInt(v, want)) return c.error("\"" + v + "\" is not an integer");
        int got = p.getInt(key);
        c.expectation(compare(got, op, want), what, std::to_string(got));
    } else if (a[0] == "float") {
        float want = 0;
        if (!parseFloat(v, want)) return c.error("\"" + v + "\" is not a number");
        float got = p.getFloat(key);
        c.expectation(compareFloat(got, op, want), what, valueToString(Value(got)));
    } else if (a[0] == "string") {
        std::string got = p.getString(key);
        c.expectation(compare(got, op, v), "pref " + key + " " + opText(op) + " \"" + v + "\"",
                      "\"" + got + "\"");
    } else {
        c.error("expect pref takes int, float, string or absent, not \"" + a[0] + "\"");
    }
}

void expActive(Context& c) {
    const auto& a = c.args();
    if (!exactly(c, 2, "expect active TARGET true|false")) return;
    bool want = false;
    if (!parseBool(c, a[1], want)) return;
    Resolved r = resolve(c.world(), a[0]);
    if (!r.ok()) {
        // A type with no live component reads as "not active".
        if (r.type == nullptr && r.error.rfind("no live", 0) != 0) return c.error(r.error);
    }
    // Having no object counts as not active: for a component type with nothing live in the scene,
    // "expect active TYPE false" holds and "true" fails.
    bool got = r.object && r.object->activeInHierarchy();
    // A target that resolved to neither an object nor a type, such as a reference field holding
    // null, is neither active nor inactive, so the line is an error rather than a plain false.
    if (!r.object && !r.type && r.ok()) return c.error("\"" + a[0] + "\" is not an object");
    c.expectation(got == want, a[0] + " active " + a[1], got ? "true" : "false");
}

// Reads the field into a Value, parses the expected text according to the same field's kind, and
// compares the two as the type the value holds. Mistakes in the line end in error(); only a real
// comparison reaches expectation().
void expField(Context& c) {
    const auto& a = c.args();
    if (a.size() != 3) return c.error("usage: expect field TARGET.FIELD OP VALUE");
    Resolved r = resolve(c.world(), a[0]);
    if (!r.ok()) return c.error(r.error);
    // The target may resolve and still have no slot, when it ends on an object, a component or a
    // bare type.
    if (!r.slot) return c.error("\"" + a[0] + "\" is not a field");
    Op op;
    if (!parseOp(a[1], op)) return c.error("unknown comparison \"" + a[1] + "\"");
    std::string text;
    if (!valueText(c, a[2], text)) return;
    Value got = readSlot(r.slot);
    const std::string what = a[0] + " " + opText(op) + " " + text;
    const SlotOps& ops = *r.slot.ops;
    // Lists must be handled before parseForSlot, which refuses them. Reading a list slot gives its
    // size as an int, so "expect field Car.wheels == 4" checks for four elements and never looks
    // at what they hold.
    if (ops.kind == FieldKind::List) {
        int want = 0;
        if (!parseInt(text, want)) return c.error("a list compares by its size, an integer");
        c.expectation(compare(std::get<int>(got), op, want), what + " (size)", valueToString(got));
        return;
    }
    if (ops.kind == FieldKind::Record) return c.error("\"" + a[0] + "\" is a record; name one of its fields");
    Value want;
    std::string err;
    if (!parseForSlot(c.world(), ops, text, want, err)) return c.error(err);
    bool held = false;
    // The value read picks the branch and std::get takes the same alternative from the parsed one.
    // It throws if reading and parsing ever produce different alternatives for a kind, so a new
    // field kind has to agree in both. Enums are parsed to int and compare as such.
    if (auto* g = std::get_if<float>(&got))
        held = compareFloat(*g, op, std::get<float>(want));
    else if (auto* gi = std::get_if<int>(&got))
        held = compare(*gi, op, std::get<int>(want));
    else if (auto* gb = std::get_if<bool>(&got)) {
        if (op != Op::Eq && op != Op::Ne) return c.error("bools compare with == or !=");
        held = compare(*gb, op, std::get<bool>(want));
    } else if (auto* gs = std::get_if<std::string>(&got)) {
        held = compare(*gs, op, std::get<std::string>(want));
    } else if (auto* gr = std::get_if<Ref<Object>>(&got)) {
        if (op != Op::Eq && op != Op::Ne) return c.error("references compare with == or !=");
        // References compare by identity: two different objects with equal contents are not equal,
        // and a null reference equals the word null.
        held = compare(gr->get(), op, std::get<Ref<Object>>(want).get());
    } else {
        if (op != Op::Eq && op != Op::Ne)
            return c.error("vectors, rotations and colours compare with == or !=");
        // One line serves both operators. Nearly equal values give true == true for ==, which
        // holds, and true == false for !=, which does not.
        held = nearlyEqual(got, want) == (op == Op::Eq);
    }
    c.expectation(held, what, valueToString(got));
}

void expText(Context& c) {
    const auto& a = c.args();
    if (!exactly(c, 2, "expect text TARGET \"TEXT\"")) return;
    Resolved r = resolve(c.world(), a[0]);
    if (!r.ok()) return c.error(r.error);
    // The target may name the text component itself or just an object. The cast gives null for a
    // null component too, so both cases fall through to the search on the object.
    Text* t = dynamic_cast<Text*>(r.component);
    if (!t && r.object) t = r.object->GetComponent<Text>();
    if (!t) return c.error("\"" + a[0] + "\" has no text");
    std::string want;
    if (!valueText(c, a[1], want)) return;
    // The whole text has to match, not a part of it, unlike the log expectations.
    c.expectation(t->text == want, a[0] + " text \"" + want + "\"", "\"" + t->text + "\"");
}

void expInteractable(Context& c) {
    const auto& a = c.args();
    if (!exactly(c, 2, "expect interactable TARGET true|false")) return;
    bool want = false;
    if (!parseBool(c, a[1], want)) return;
    Resolved r = resolve(c.world(), a[0]);
    if (!r.ok()) return c.error(r.error);
    GameObject* go = r.object;
    bool got = false;
    // The kinds are tried in the order button, slider, toggle, each first as the named component
    // and then on its object, and the first one found decides. Only that widget's own flag is
    // read, not whether its object is active.
    if (auto* b = dynamic_cast<Button*>(r.component); b || (go && go->GetComponent<Button>())) {
        got = (b ? b : go->GetComponent<Button>())->interactable;
    } else if (auto* s = dynamic_cast<Slider*>(r.component); s || (go && go->GetComponent<Slider>())) {
        got = (s ? s : go->GetComponent<Slider>())->interactable;
    } else if (auto* t = dynamic_cast<Toggle*>(r.component); t || (go && go->GetComponent<Toggle>())) {
        got = (t ? t : go->GetComponent<Toggle>())->interactable;
    } else {
        return c.error("\"" + a[0] + "\" has no button, slider or toggle");
    }
    c.expectation(got == want, a[0] + " interactable " + a[1], got ? "true" : "false");
}

void expTimescale(Context& c) {
    const auto& a = c.args();
    if (!exactly(c, 2, "expect timescale OP VALUE")) return;
    Op op;
    if (!parseOp(a[0], op)) return c.error("unknown comparison \"" + a[0] + "\"");
    std::string v;
    float want = 0;
    if (!valueText(c, a[1], v)) return;
    if (!parseFloat(v, want)) return c.error("\"" + v + "\" is not a number");
    // The comparison comes first in this line and there is no target, as in "expect timescale ==
    // 0".
    float got = c.world().time().timeScale;
    c.expectation(compareFloat(got, op, want), std::string("timescale ") + opText(op) + " " + v,
                  valueToString(Value(got)));
}

// Every line since the mark must be seen: when the window cannot say, the expectation fails and says
// why, rather than answer from the lines that happen to be left.
void expLog(Context& c, const std::string& word) {
    // One handler serves three words, because they differ only in what they ask of the same count:
    // log needs at least one line, nolog none, logcount exactly N.
    const auto& a = c.args();
    if (word == "logcount") {
        int want = 0;
        if (a.size() != 2 || !parseInt(a[1], want)) return c.error("usage: expect logcount \"TEXT\" N");
        const std::string what = std::to_string(want) + " log lines with \"" + a[0] + "\"";
        const std::optional<std::size_t> n = c.logLinesSinceMark(a[0]);
        if (!n) return c.expectation(false, what, c.logWindowOverflow());
        c.expectation(static_cast<int>(*n) == want, what, std::to_string(*n));
        return;
    }
    if (a.size() != 1) return c.error("usage: expect " + word + " \"TEXT\"");
    const std::optional<std::size_t> n = c.logLinesSinceMark(a[0]);
    if (word == "log") {
        // Without a full count the log's own ring is asked instead. It covers only the lines it
        // still holds, so a hit settles the matter and a miss is reported as an overflow.
        const bool seen = n ? *n > 0 : log::countContaining(a[0], c.markLogSeq()) > 0;
        // A line still in sight is proof enough; its absence is not, once lines were dropped.
        c.expectation(seen, "a log line with \"" + a[0] + "\"", n ? "none" : c.logWindowOverflow());
    } else {
        const std::string what = "no log line with \"" + a[0] + "\"";
        if (!n) return c.expectation(false, what, c.logWindowOverflow());
        c.expectation(*n == 0, what, std::to_string(*n));
    }
}

// The chain stops at the first registration that returns false, which happens when the word is
// already taken; the words after it would then stay unregistered. Each word therefore has to be
// unique across all source files.
const bool registered = registerExpectation("scene", expScene) && registerExpectation("pref", expPref) &&
                        registerExpectation("active", expActive) && registerExpectation("field", expField) &&
                        registerExpectation("text", expText) &&
                        registerExpectation("interactable", expInteractable) &&
                        registerExpectation("timescale", expTimescale) &&
                        registerExpectation("log", [](Context& c) { expLog(c, "log"); }) &&
                        registerExpectation("nolog", [](Context& c) { expLog(c, "nolog"); }) &&
                        registerExpectation("logcount", [](Context& c) { expLog(c, "logcount"); });

} // namespace
} // namespace rl::automation
