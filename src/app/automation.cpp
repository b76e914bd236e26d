#include "app/automation.hpp"

#include <cmath>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "app/automation_ext.hpp"
#include "app/automation_target.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/reflect/binding.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/widgets.hpp"

namespace rl::automation {

namespace {

struct Token {
    std::string text;
    bool quoted = false;
};

// Splits a line into words; "double quotes" keep spaces (\" and \\ inside them), # starts a comment.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        char ch = line[i];
        if (ch == ' ' || ch == '\t' || ch == '\r') {
            ++i;
            continue;
        }
        if (ch == '#') break;
        Token t;
        if (ch == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    t.text += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    t.text += c;
                }
            }
            if (!closed) {
                error = "unterminated string";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.text += line[i++];
        }
        out.push_back(std::move(t));
    }
    return true;
}

enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
bool parseOp(const std::string& s, Op& op) {
    static const std::map<std::string, Op> ops = {{"==", Op::Eq}, {"!=", Op::Ne}, {"<", Op::Lt},
                                                  {"<=", Op::Le}, {">", Op::Gt},  {">=", Op::Ge}};
    auto it = ops.find(s);
    if (it == ops.end()) return false;
    op = it->second;
    return true;
}
const char* opText(Op op) {
    switch (op) {
    case Op::Eq: return "==";
    case Op::Ne: return "!=";
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Gt: return ">";
    case Op::Ge: return ">=";
    }
    return "?";
}
template <class T> bool compare(const T& a, Op op, const T& b) {
    switch (op) {
    case Op::Eq: return a == b;
    case Op::Ne: return !(a == b);
    case Op::Lt: return a < b;
    case Op::Le: return a <= b;
    case Op::Gt: return a > b;
    case Op::Ge: return a >= b;
    }
    return false;
}
bool compareFloat(float a, Op op, float b) {
    const bool eq = std::fabs(a - b) <= 1e-4f;
    switch (op) {
    case Op::Eq: return eq;
    case Op::Ne: return !eq;
    case Op::Lt: return a < b && !eq;
    case Op::Le: return a < b || eq;
    case Op::Gt: return a > b && !eq;
    case Op::Ge: return a > b || eq;
    }
    return false;
}

// Vectors and colours equal within 1e-4 a component; rotations when they turn alike (q and -q too).
bool nearlyEqual(const Value& a, const Value& b) {
    auto close = [](float x, float y) { return std::fabs(x - y) <= 1e-4f; };
    if (auto* p = std::get_if<Vec2>(&a)) {
        const Vec2& q = std::get<Vec2>(b);
        return close(p->x, q.x) && close(p->y, q.y);
    }
    if (auto* p = std::get_if<Vec3>(&a)) {
        const Vec3& q = std::get<Vec3>(b);
        return close(p->x, q.x) && close(p->y, q.y) && close(p->z, q.z);
    }
    if (auto* p = std::get_if<Color>(&a)) {
        const Color& q = std::get<Color>(b);
        return close(p->r, q.r) && close(p->g, q.g) && close(p->b, q.b) && close(p->a, q.a);
    }
    if (auto* p = std::get_if<Quat>(&a)) {
        const Quat& q = std::get<Quat>(b);
        return std::fabs(p->w * q.w + p->x * q.x + p->y * q.y + p->z * q.z) > 1 - 1e-6f;
    }
    return valueToString(a) == valueToString(b);
}

bool parseFloat(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}
bool parseInt(const std::string& s, int& out) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || end != s.c_str() + s.size() || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

class Runner;
using Builtin = void (Runner::*)();

class Runner final : public Context {
public:
    Runner(World& world, std::string file, std::ostream& out, const RunLimits& limits)
        : world_(world), file_(std::move(file)), out_(out), limits_(limits) {}

    RunResult run(const std::string& text) {
        SceneManager::of(world_);  // joins the world's frame systems before any frame runs
        markSeq_ = log::nextSeq();
        runMarkHooks();
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            ++line_;
            tokens_.clear();
            std::string error;
            if (!tokenize(line, tokens_, error)) {
                this->error(error);
                continue;
            }
            if (tokens_.empty()) continue;
            dispatch();
        }
        return result_;
    }

    // ------------------------------------------------------------ Context
    World& world() override { return world_; }
    const std::vector<std::string>& args() const override { return args_; }
    void error(const std::string& message) override {
        ++result_.errors;
        out_ << file_ << ":" << line_ << ": error: " << message << "\n";
    }
    void expectation(bool held, const std::string& expected, const std::string& got) override {
        ++result_.expectations;
        if (held) return;
        ++result_.failed;
        out_ << file_ << ":" << line_ << ": expected " << expected << ", got " << got << "\n";
    }
    std::uint64_t markLogSeq() const override { return markSeq_; }
    Component* component(const std::string& target) override {
        Resolved r = resolve(world_, target);
        if (!r.ok()) {
            error(r.error);
            return nullptr;
        }
        if (!r.component) {
            error("\"" + target + "\" is not a component");
            return nullptr;
        }
        return r.component;
    }
    GameObject* object(const std::string& target) override {
        Resolved r = resolve(world_, target);
        if (!r.ok()) {
            error(r.error);
            return nullptr;
        }
        if (!r.object) {
            error("\"" + target + "\" is not an object in the scene");
            return nullptr;
        }
        return r.object;
    }
    bool read(const std::string& expr, Value& out) override {
        Resolved r = resolve(world_, expr);
        if (!r.ok()) {
            error(r.error);
            return false;
        }
        if (!r.slot) {
            error("\"" + expr + "\" is not a field");
            return false;
        }
        out = readSlot(r.slot);
        return true;
    }

private:
    // ------------------------------------------------------------ dispatch
    void dispatch() {
        static const std::map<std::string, Builtin> builtins = {
            {"chain", &Runner::cmdChain},     {"start", &Runner::cmdStart},   {"prefs", &Runner::cmdPrefs},
            {"screen", &Runner::cmdScreen},   {"load", &Runner::cmdLoad},     {"frames", &Runner::cmdFrames},
            {"advance", &Runner::cmdAdvance}, {"framerate", &Runner::cmdFramerate},
            {"call", &Runner::cmdCall},       {"key", &Runner::cmdKey},       {"axis", &Runner::cmdAxis},
            {"touch", &Runner::cmdTouch},     {"mouse", &Runner::cmdMouse},   {"set", &Runner::cmdSet},
            {"mark", &Runner::cmdMark},       {"expect", &Runner::cmdExpect},
        };
        const std::string& word = tokens_[0].text;
        args_.clear();
        for (size_t i = 1; i < tokens_.size(); ++i) args_.push_back(tokens_[i].text);
        if (auto it = builtins.find(word); it != builtins.end()) {
            (this->*(it->second))();
            return;
        }
        if (const Handler* h = findCommand(word)) {
            (*h)(*this);
            return;
        }
        error("unknown command \"" + word + "\"");
    }

    bool need(size_t n, const char* usage) {
        if (args_.size() >= n) return true;
        error(std::string("usage: ") + usage);
        return false;
    }
    bool exactly(size_t n, const char* usage) {
        if (args_.size() == n) return true;
        error(std::string("usage: ") + usage);
        return false;
    }

    // A VALUE: a literal, or $TARGET.FIELD read now.
    bool valueText(const std::string& arg, std::string& out) {
        if (arg.size() > 1 && arg[0] == '$') {
            Value v;
            if (!read(arg.substr(1), v)) return false;
            out = valueToString(v);
            if (auto* f = std::get_if<float>(&v)) {
                // Full precision, so that "$X.speed" compares equal to itself.
                std::ostringstream ss;
                ss.precision(9);
                ss << *f;
                out = ss.str();
            }
            return true;
        }
        out = arg;
        return true;
    }

    // One frame of the clock; false once the run's frame budget is spent.
    bool frame() {
        if (limits_.maxFrames >= 0 && framesRun_ >= limits_.maxFrames) {
            if (framesRun_++ == limits_.maxFrames)
                error("the run's budget of " + std::to_string(limits_.maxFrames) + " frames is spent");
            return false;
        }
        ++framesRun_;
        world_.runFrame(dt_);
        return true;
    }

    // ------------------------------------------------------------ commands
    void cmdChain() {
        if (!exactly(1, "chain money|points|test")) return;
        if (!SceneManager::of(world_).setChain(args_[0])) error("no scene set \"" + args_[0] + "\"");
    }

    void cmdStart() {
        if (!exactly(0, "start")) return;
        SceneManager& sm = SceneManager::of(world_);
        const std::string first = sm.firstScene();
        if (first.empty()) {
            error("the set \"" + sm.chain() + "\" has no first scene");
            return;
        }
        if (!sm.LoadScene(first)) {
            error("scene \"" + first + "\" did not load (see the log)");
            return;
        }
        frame();
    }

    void cmdPrefs() {
        PrefStore& p = world_.prefs();
        if (args_.size() == 1 && args_[0] == "clear") {
            p.deleteAll();
            return;
        }
        if (args_.size() != 4 || args_[0] != "set") {
            error("usage: prefs clear | prefs set int|float|string KEY VALUE");
            return;
        }
        std::string v;
        if (!valueText(args_[3], v)) return;
        const std::string& kind = args_[1];
        if (kind == "int") {
            int i = 0;
            if (!parseInt(v, i)) return error("\"" + v + "\" is not an integer");
            p.setInt(args_[2], i);
        } else if (kind == "float") {
            float f = 0;
            if (!parseFloat(v, f)) return error("\"" + v + "\" is not a number");
            p.setFloat(args_[2], f);
        } else if (kind == "string") {
            p.setString(args_[2], v);
        } else {
            error("prefs set takes int, float or string, not \"" + kind + "\"");
        }
    }

    void cmdScreen() {
        float w = 0, h = 0;
        if (!exactly(2, "screen W H")) return;
        if (!parseFloat(args_[0], w) || !parseFloat(args_[1], h) || w <= 0 || h <= 0)
            return error("screen needs a positive width and height");
        world_.input().setScreenSize(Vec2(w, h));
    }

    void cmdLoad() {
        if (!exactly(1, "load SCENE")) return;
        if (!SceneManager::of(world_).LoadScene(args_[0])) {
            error("scene \"" + args_[0] + "\" did not load (see the log)");
            return;
        }
        frame();
    }

    void cmdFrames() {
        int n = 0;
        if (!exactly(1, "frames N")) return;
        if (!parseInt(args_[0], n) || n < 0) return error("frames needs a count of 0 or more");
        for (int i = 0; i < n && frame(); ++i) {
        }
    }

    void cmdAdvance() {
        float s = 0;
        if (!exactly(1, "advance SECONDS")) return;
        if (!parseFloat(args_[0], s) || s < 0) return error("advance needs seconds, 0 or more");
        const long n = std::lround(std::ceil(s / dt_ - 1e-6));
        for (long i = 0; i < n && frame(); ++i) {
        }
    }

    void cmdFramerate() {
        float f = 0;
        if (!exactly(1, "framerate F")) return;
        if (!parseFloat(args_[0], f) || f <= 0) return error("framerate needs frames per second above 0");
        dt_ = 1.0 / f;
    }

    void cmdCall() {
        if (args_.size() < 2 || args_.size() > 3) return error("usage: call TARGET METHOD [ARG]");
        std::string arg;
        if (args_.size() == 3 && !valueText(args_[2], arg)) return;
        const std::string& target = args_[0];
        const std::string& method = args_[1];
        // A bare type name with a class-wide method: no live component needed.
        if (const TypeInfo* t = TypeRegistry::instance().find(target)) {
            if (const MethodInfo* m = t->method(method); m && m->isStatic) {
                Value v;
                if (!argumentValue(*m, arg, v)) return;
                m->invoke(nullptr, v);
                return;
            }
        }
        Resolved r = resolve(world_, target);
        if (!r.ok()) return error(r.error);
        Component* comp = r.component;
        if (!comp && r.object) {
            for (auto& c : r.object->components())
                if (c->alive() && c->typeInfo() && c->typeInfo()->method(method)) {
                    comp = c.get();
                    break;
                }
        }
        if (!comp) {
            if (r.type) return error("no live " + r.type->name + " in the scene");
            return error("\"" + target + "\" has no component with a method " + method);
        }
        const MethodInfo* m = comp->typeInfo() ? comp->typeInfo()->method(method) : nullptr;
        if (!m) return error(comp->typeName() + " has no method " + method);
        Value v;
        if (!argumentValue(*m, arg, v)) return;
        m->invoke(m->isStatic ? nullptr : instancePointer(*comp->typeInfo(), comp), v);
    }

    bool argumentValue(const MethodInfo& m, const std::string& text, Value& out) {
        if (!m.arg) {
            if (!text.empty()) {
                error(m.name + " takes no argument");
                return false;
            }
            return true;
        }
        SlotOps ops;
        ops.kind = *m.arg;
        std::string err;
        if (text.empty() && *m.arg != FieldKind::String) {
            error(m.name + " needs an argument");
            return false;
        }
        if (!parseForSlot(world_, ops, text, out, err)) {
            error(err + " (argument of " + m.name + ")");
            return false;
        }
        return true;
    }

    void cmdKey() {
        if (args_.size() < 2) return error("usage: key down|up|tap NAME");
        std::string name;
        for (size_t i = 1; i < args_.size(); ++i) name += (i > 1 ? " " : "") + args_[i];
        InputState& in = world_.input();
        const std::string& how = args_[0];
        // A tap is down and up before the next frame: that frame sees both edges.
        if (how == "down") in.setKey(name, true);
        else if (how == "up") in.setKey(name, false);
        else if (how == "tap") {
            in.setKey(name, true);
            in.setKey(name, false);
        } else error("key takes down, up or tap, not \"" + how + "\"");
    }

    void cmdAxis() {
        if (!exactly(2, "axis NAME VALUE|off")) return;
        if (args_[1] == "off") {
            world_.input().clearAxis(args_[0]);
            return;
        }
        std::string v;
        float f = 0;
        if (!valueText(args_[1], v)) return;
        if (!parseFloat(v, f)) return error("\"" + v + "\" is not a number");
        world_.input().setAxis(args_[0], f);
    }

    bool point(size_t at, Vec2& p) {
        float x = 0, y = 0;
        if (!parseFloat(args_[at], x) || !parseFloat(args_[at + 1], y)) {
            error("a point is two numbers, X Y in screen pixels");
            return false;
        }
        p = Vec2(x, y);
        return true;
    }

    void cmdTouch() {
        if (!exactly(3, "touch begin|move|end|cancel X Y")) return;
        Vec2 p;
        if (!point(1, p)) return;
        InputState& in = world_.input();
        const std::string& how = args_[0];
        if (how == "begin") in.touchBegin(p);
        else if (how == "move") in.touchMove(p);
        else if (how == "end" || how == "cancel") {
            if (in.touchCount() == 0) return error("no touch to " + how);
            in.touchMove(p);
            in.touchEnd(how == "cancel");
        } else error("touch takes begin, move, end or cancel, not \"" + how + "\"");
    }

    void cmdMouse() {
        if (!exactly(3, "mouse down|up X Y")) return;
        Vec2 p;
        if (!point(1, p)) return;
        InputState& in = world_.input();
        in.setMousePosition(p);
        if (args_[0] == "down") in.setMouseButton(0, true);
        else if (args_[0] == "up") in.setMouseButton(0, false);
        else error("mouse takes down or up, not \"" + args_[0] + "\"");
    }

    void cmdSet() {
        if (args_.size() < 2) return error("usage: set TARGET.FIELD VALUE");
        Resolved r = resolve(world_, args_[0]);
        if (!r.ok()) return error(r.error);
        if (!r.slot) return error("\"" + args_[0] + "\" is not a field");
        std::string text;
        for (size_t i = 1; i < args_.size(); ++i) {
            std::string part;
            if (!valueText(args_[i], part)) return;
            text += (i > 1 ? " " : "") + part;
        }
        Value v;
        std::string err;
        if (!parseForSlot(world_, *r.slot.ops, text, v, err)) return error(err);
        if (!writeSlot(r.slot, v)) error("cannot write \"" + text + "\" to " + args_[0]);
    }

    void cmdMark() {
        if (!exactly(0, "mark")) return;
        markSeq_ = log::nextSeq();
        runMarkHooks();
    }

    // ------------------------------------------------------------ expectations
    void cmdExpect() {
        if (args_.empty()) return error("usage: expect WHAT ...");
        static const std::map<std::string, Builtin> builtins = {
            {"scene", &Runner::expScene},   {"pref", &Runner::expPref},
            {"active", &Runner::expActive}, {"field", &Runner::expField},
            {"text", &Runner::expText},     {"interactable", &Runner::expInteractable},
            {"timescale", &Runner::expTimescale}, {"log", &Runner::expLog},
            {"nolog", &Runner::expLog},     {"logcount", &Runner::expLog},
        };
        const std::string word = args_[0];
        args_.erase(args_.begin());
        if (auto it = builtins.find(word); it != builtins.end()) {
            expectWord_ = word;
            (this->*(it->second))();
            return;
        }
        if (const Handler* h = findExpectation(word)) {
            (*h)(*this);
            return;
        }
        error("unknown expectation \"" + word + "\"");
    }

    void expScene() {
        if (!exactly(1, "expect scene NAME")) return;
        const std::string& active = SceneManager::of(world_).activeScene();
        expectation(active == args_[0], "scene \"" + args_[0] + "\"", "\"" + active + "\"");
    }

    void expPref() {
        PrefStore& p = world_.prefs();
        if (args_.size() == 2 && args_[0] == "absent") {
            expectation(!p.hasKey(args_[1]), "no pref \"" + args_[1] + "\"", "one");
            return;
        }
        if (args_.size() != 4) return error("usage: expect pref int|float|string KEY OP VALUE | expect pref absent KEY");
        Op op;
        if (!parseOp(args_[2], op)) return error("unknown comparison \"" + args_[2] + "\"");
        std::string v;
        if (!valueText(args_[3], v)) return;
        const std::string& key = args_[1];
        const std::string what = "pref " + key + " " + opText(op) + " " + v;
        if (args_[0] == "int") {
            int want = 0;
            if (!parseInt(v, want)) return error("\"" + v + "\" is not an integer");
            int got = p.getInt(key);
            expectation(compare(got, op, want), what, std::to_string(got));
        } else if (args_[0] == "float") {
            float want = 0;
            if (!parseFloat(v, want)) return error("\"" + v + "\" is not a number");
            float got = p.getFloat(key);
            expectation(compareFloat(got, op, want), what, valueToString(Value(got)));
        } else if (args_[0] == "string") {
            std::string got = p.getString(key);
            expectation(compare(got, op, v), "pref " + key + " " + opText(op) + " \"" + v + "\"", "\"" + got + "\"");
        } else {
            error("expect pref takes int, float, string or absent, not \"" + args_[0] + "\"");
        }
    }

    bool parseBool(const std::string& s, bool& out) {
        if (s == "true") out = true;
        else if (s == "false") out = false;
        else {
            error("\"" + s + "\" is not true or false");
            return false;
        }
        return true;
    }

    void expActive() {
        if (!exactly(2, "expect active TARGET true|false")) return;
        bool want = false;
        if (!parseBool(args_[1], want)) return;
        Resolved r = resolve(world_, args_[0]);
        if (!r.ok()) {
            // A type with no live component reads as "not active".
            if (r.type == nullptr && r.error.rfind("no live", 0) != 0) return error(r.error);
        }
        bool got = r.object && r.object->activeInHierarchy();
        if (!r.object && !r.type && r.ok()) return error("\"" + args_[0] + "\" is not an object");
        expectation(got == want, args_[0] + " active " + args_[1], got ? "true" : "false");
    }

    void expField() {
        if (args_.size() != 3) return error("usage: expect field TARGET.FIELD OP VALUE");
        Resolved r = resolve(world_, args_[0]);
        if (!r.ok()) return error(r.error);
        if (!r.slot) return error("\"" + args_[0] + "\" is not a field");
        Op op;
        if (!parseOp(args_[1], op)) return error("unknown comparison \"" + args_[1] + "\"");
        std::string text;
        if (!valueText(args_[2], text)) return;
        Value got = readSlot(r.slot);
        const std::string what = args_[0] + " " + opText(op) + " " + text;
        const SlotOps& ops = *r.slot.ops;
        if (ops.kind == FieldKind::List) {
            int want = 0;
            if (!parseInt(text, want)) return error("a list compares by its size, an integer");
            expectation(compare(std::get<int>(got), op, want), what + " (size)", valueToString(got));
            return;
        }
        if (ops.kind == FieldKind::Record) return error("\"" + args_[0] + "\" is a record; name one of its fields");
        Value want;
        std::string err;
        if (!parseForSlot(world_, ops, text, want, err)) return error(err);
        bool held = false;
        if (auto* g = std::get_if<float>(&got)) held = compareFloat(*g, op, std::get<float>(want));
        else if (auto* gi = std::get_if<int>(&got)) held = compare(*gi, op, std::get<int>(want));
        else if (auto* gb = std::get_if<bool>(&got)) {
            if (op != Op::Eq && op != Op::Ne) return error("bools compare with == or !=");
            held = compare(*gb, op, std::get<bool>(want));
        } else if (auto* gs = std::get_if<std::string>(&got)) {
            held = compare(*gs, op, std::get<std::string>(want));
        } else if (auto* gr = std::get_if<Ref<Object>>(&got)) {
            if (op != Op::Eq && op != Op::Ne) return error("references compare with == or !=");
            held = compare(gr->get(), op, std::get<Ref<Object>>(want).get());
        } else {
            if (op != Op::Eq && op != Op::Ne) return error("vectors, rotations and colours compare with == or !=");
            held = nearlyEqual(got, want) == (op == Op::Eq);
        }
        expectation(held, what, valueToString(got));
    }

    void expText() {
        if (!exactly(2, "expect text TARGET \"TEXT\"")) return;
        Resolved r = resolve(world_, args_[0]);
        if (!r.ok()) return error(r.error);
        Text* t = dynamic_cast<Text*>(r.component);
        if (!t && r.object) t = r.object->GetComponent<Text>();
        if (!t) return error("\"" + args_[0] + "\" has no text");
        std::string want;
        if (!valueText(args_[1], want)) return;
        expectation(t->text == want, args_[0] + " text \"" + want + "\"", "\"" + t->text + "\"");
    }

    void expInteractable() {
        if (!exactly(2, "expect interactable TARGET true|false")) return;
        bool want = false;
        if (!parseBool(args_[1], want)) return;
        Resolved r = resolve(world_, args_[0]);
        if (!r.ok()) return error(r.error);
        GameObject* go = r.object;
        bool got = false;
        if (auto* b = dynamic_cast<Button*>(r.component); b || (go && go->GetComponent<Button>())) {
            got = (b ? b : go->GetComponent<Button>())->interactable;
        } else if (auto* s = dynamic_cast<Slider*>(r.component); s || (go && go->GetComponent<Slider>())) {
            got = (s ? s : go->GetComponent<Slider>())->interactable;
        } else if (auto* t = dynamic_cast<Toggle*>(r.component); t || (go && go->GetComponent<Toggle>())) {
            got = (t ? t : go->GetComponent<Toggle>())->interactable;
        } else {
            return error("\"" + args_[0] + "\" has no button, slider or toggle");
        }
        expectation(got == want, args_[0] + " interactable " + args_[1], got ? "true" : "false");
    }

    void expTimescale() {
        if (!exactly(2, "expect timescale OP VALUE")) return;
        Op op;
        if (!parseOp(args_[0], op)) return error("unknown comparison \"" + args_[0] + "\"");
        std::string v;
        float want = 0;
        if (!valueText(args_[1], v)) return;
        if (!parseFloat(v, want)) return error("\"" + v + "\" is not a number");
        float got = world_.time().timeScale;
        expectation(compareFloat(got, op, want), std::string("timescale ") + opText(op) + " " + v,
                    valueToString(Value(got)));
    }

    void expLog() {
        const std::string& word = expectWord_;
        if (word == "logcount") {
            int want = 0;
            if (args_.size() != 2 || !parseInt(args_[1], want)) return error("usage: expect logcount \"TEXT\" N");
            size_t n = log::countContaining(args_[0], markSeq_);
            expectation(static_cast<int>(n) == want, std::to_string(want) + " log lines with \"" + args_[0] + "\"",
                        std::to_string(n));
            return;
        }
        if (args_.size() != 1) return error("usage: expect " + word + " \"TEXT\"");
        size_t n = log::countContaining(args_[0], markSeq_);
        if (word == "log") expectation(n > 0, "a log line with \"" + args_[0] + "\"", "none");
        else expectation(n == 0, "no log line with \"" + args_[0] + "\"", std::to_string(n));
    }

    World& world_;
    std::string file_;
    std::ostream& out_;
    int line_ = 0;
    double dt_ = 1.0 / 60.0;
    std::uint64_t markSeq_ = 0;
    std::vector<Token> tokens_;
    std::vector<std::string> args_;
    std::string expectWord_;
    RunResult result_;
    RunLimits limits_;
    long framesRun_ = 0;
};

} // namespace

RunResult runScript(World& world, const std::string& file, const std::string& text, std::ostream& out,
                    const RunLimits& limits) {
    Runner r(world, file, out, limits);
    return r.run(text);
}

RunResult runFile(World& world, const std::string& file, std::ostream& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out << file << ":0: error: cannot read the automation file\n";
        RunResult r;
        r.errors = 1;
        return r;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return runScript(world, file, ss.str(), out);
}

} // namespace rl::automation
