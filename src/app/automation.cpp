/*
 * Runs a text script of commands against a World, one line at a time, and counts errors and failed
 * expectations. Each line is cut into words; the first picks a built-in command or a registered
 * handler, and the rest become its arguments. Built-in commands let game time pass only by running
 * frames, so input set on one line is seen by the frames a later line runs. A line that fails is
 * reported with its file and number, and the script goes on with the next. Registered handlers
 * reach the run through the Context interface.
 */
#include "app/automation.hpp"

#include <cmath>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "app/automation_ext.hpp"
#include "app/automation_log_window.hpp"
#include "app/automation_target.hpp"
#include "app/automation_values.hpp"
#include "platform/core/bounded_file.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_manager.hpp"

namespace rl::automation {

namespace {

struct Token {
    std::string text;
    bool quoted = false;
};

// Splits a line into words; "double quotes" keep spaces (\" and \\ inside them), # starts a comment.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& error) {
    // A closing quote ends the word at once, so "a"b gives two words. Inside an unquoted word,
    // quotes and # are plain characters: a#b stays one word.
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
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                t.text += line[i++];
        }
        out.push_back(std::move(t));
    }
    return true;
}

// Declared ahead because Builtin, the member pointer type used by the command table inside the
// class, has to name it.
class Runner;
using Builtin = void (Runner::*)();

// One instance serves one script: the frame length, mark, counts and frame budget carry over from
// line to line, while tokens_ and args_ are refilled. It holds references to the world and the
// output stream, so both must outlive it.
class Runner final : public Context {
public:
    Runner(World& world, std::string file, std::ostream& out, const RunLimits& limits)
        : world_(world), file_(std::move(file)), out_(out), limits_(limits) {}

    RunResult run(const std::string& text) {
        SceneManager::of(world_); // joins the world's frame systems before any frame runs
        // The script begins with a mark of its own, so expectations made before the first mark
        // command measure from here and not from older log lines.
        markSeq_ = log::nextSeq();
        logWindow_.mark();
        runMarkHooks();
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            // Counted before anything can skip the line, so blank and comment lines count too and
            // messages match the file's numbering, which starts at 1.
            ++line_;
            tokens_.clear();
            std::string error;
            if (!tokenize(line, tokens_, error)) {
                // The local string hides the method of the same name, hence this->.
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
    // The reference is to storage that the next command line overwrites, so a handler must copy
    // what it wants to keep.
    const std::vector<std::string>& args() const override { return args_; }
    // Counts and prints, but stops nothing: the caller has to return by itself afterwards.
    void error(const std::string& message) override {
        ++result_.errors;
        out_ << file_ << ":" << line_ << ": error: " << message << "\n";
    }
    // A failed expectation adds to failed and not to errors, so a result can tell a check that did
    // not hold from a line that could not be carried out.
    void expectation(bool held, const std::string& expected, const std::string& got) override {
        ++result_.expectations;
        if (held) return;
        ++result_.failed;
        out_ << file_ << ":" << line_ << ": expected " << expected << ", got " << got << "\n";
    }
    std::uint64_t markLogSeq() const override { return markSeq_; }
    std::optional<std::size_t> logLinesSinceMark(const std::string& text) const override {
        return logWindow_.count(text);
    }
    std::string logWindowOverflow() const override { return logWindow_.overflowText(); }
    // A target can resolve without an error and still not be a component, which gets its own
    // message. On null the error is already reported, so the caller should add none.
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
    // out is written only on success; on false the error has been reported.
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
        // Searched before the registered commands, so a command registered under one of these
        // names is not reached from a script.
        static const std::map<std::string, Builtin> builtins = {
            {"chain", &Runner::cmdChain},     {"start", &Runner::cmdStart},
            {"prefs", &Runner::cmdPrefs},     {"screen", &Runner::cmdScreen},
            {"load", &Runner::cmdLoad},       {"frames", &Runner::cmdFrames},
            {"advance", &Runner::cmdAdvance}, {"framerate", &Runner::cmdFramerate},
            {"call", &Runner::cmdCall},       {"key", &Runner::cmdKey},
            {"axis", &Runner::cmdAxis},       {"touch", &Runner::cmdTouch},
            {"mouse", &Runner::cmdMouse},     {"set", &Runner::cmdSet},
            {"mark", &Runner::cmdMark},       {"expect", &Runner::cmdExpect},
        };
        const std::string& word = tokens_[0].text;
        // The command word is left out: args_[0] is the first argument.
        args_.clear();
        for (size_t i = 1; i < tokens_.size(); ++i)
            args_.push_back(tokens_[i].text);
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

    // Checks the argument count and reports the usage line itself, so commands just return on
    // false. They call it before they index args_.
    bool exactly(size_t n, const char* usage) {
        if (args_.size() == n) return true;
        error(std::string("usage: ") + usage);
        return false;
    }

    bool valueText(const std::string& arg, std::string& out) {
        return automation::valueText(*this, arg, out);
    }

    // One frame of the clock; false once the run's frame budget is spent.
    bool frame() {
        // A negative maxFrames means no budget. With a budget of 2, two frames run and leave
        // framesRun_ at 2; the third call reports the error and raises it to 3, so later calls are
        // refused silently. The script itself goes on.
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
        // The requested scene switches in on the next frame, so one is run here and the following
        // line already finds it in place.
        frame();
    }

    void cmdPrefs() {
        PrefStore& p = world_.prefs();
        if (args_.size() == 1 && args_[0] == "clear") {
            p.deleteAll();
            return;
        }
        // The value has to be a single word here, so a string with spaces must be quoted.
        if (args_.size() != 4 || args_[0] != "set") {
            error("usage: prefs clear | prefs set int|float|string KEY VALUE");
            return;
        }
        std::string v;
        if (!valueText(args_[3], v)) return;
        const std::string& kind = args_[1];
        if (kind == "int") {
            int i = 0;
            // error returns void, as the command does, so this reports and leaves in one
            // statement.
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
        // The work is done in the condition: frame() returns false once the budget is spent, which
        // ends the loop early.
        for (int i = 0; i < n && frame(); ++i) {
        }
    }

    void cmdAdvance() {
        float s = 0;
        if (!exactly(1, "advance SECONDS")) return;
        if (!parseFloat(args_[0], s) || s < 0) return error("advance needs seconds, 0 or more");
        // Part of a frame counts as a whole one, and the small subtraction absorbs rounding. At 60
        // frames a second, 0.1 read as a float gives about 6.00000009, which would round up to 7;
        // less 1e-6 it gives 6.
        const double frames = std::ceil(s / dt_ - 1e-6);
        // Checked before the conversion, so the count fits in a long even where that has 32 bits.
        if (frames > 1e9) return error("advance covers at most a billion frames");
        const long n = std::lround(frames);
        for (long i = 0; i < n && frame(); ++i) {
        }
    }

    void cmdFramerate() {
        float f = 0;
        if (!exactly(1, "framerate F")) return;
        if (!parseFloat(args_[0], f) || f <= 0) return error("framerate needs frames per second above 0");
        // Holds for all later frames and for how advance counts them: after framerate 30, advance
        // 0.5 runs 15 frames instead of 30.
        dt_ = 1.0 / f;
    }

    void cmdCall() {
        if (args_.size() < 2 || args_.size() > 3) return error("usage: call TARGET METHOD [ARG]");
        // Stays empty when no argument is given, so argumentValue cannot tell a missing argument
        // from an empty one.
        std::string arg;
        if (args_.size() == 3 && !valueText(args_[2], arg)) return;
        const std::string& target = args_[0];
        const std::string& method = args_[1];
        // A bare type name with a class-wide method: no live component needed.
        if (const TypeInfo* t = TypeRegistry::instance().find(target)) {
            // An instance method falls through to the lookup below, which has to lead to a live
            // component.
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
        // The target named an object rather than a component: the first live component whose type
        // has the method takes the call, so with two such components the order in the object
        // decides.
        if (!comp && r.object) {
            for (auto& c : r.object->components())
                if (c->alive() && c->typeInfo() && c->typeInfo()->method(method)) {
                    comp = c.get();
                    break;
                }
        }
        if (!comp) {
            // A type that resolved without a component means the name was right but nothing of
            // that type is live, which deserves a clearer message than a missing method.
            if (r.type) return error("no live " + r.type->name + " in the scene");
            return error("\"" + target + "\" has no component with a method " + method);
        }
        // A component named directly has not been checked for the method yet, and it may have no
        // type information.
        const MethodInfo* m = comp->typeInfo() ? comp->typeInfo()->method(method) : nullptr;
        if (!m) return error(comp->typeName() + " has no method " + method);
        Value v;
        if (!argumentValue(*m, arg, v)) return;
        m->invoke(m->isStatic ? nullptr : instancePointer(*comp->typeInfo(), comp), v);
    }

    // Turns the text into the kind of value the method declares. For a method without an argument,
    // out stays as the caller made it, and text that is not empty is an error.
    bool argumentValue(const MethodInfo& m, const std::string& text, Value& out) {
        if (!m.arg) {
            if (!text.empty()) {
                error(m.name + " takes no argument");
                return false;
            }
            return true;
        }
        // parseForSlot expects the operations of a field; an argument has no field behind it, so
        // only the kind is filled in.
        SlotOps ops;
        ops.kind = *m.arg;
        std::string err;
        // Empty text is a valid string, so only the other kinds insist on an argument.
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
        // The remaining words are joined with single spaces, so a key name of two words needs no
        // quotes.
        std::string name;
        for (size_t i = 1; i < args_.size(); ++i)
            name += (i > 1 ? " " : "") + args_[i];
        InputState& in = world_.input();
        const std::string& how = args_[0];
        // A tap is down and up before the next frame: that frame sees both edges.
        if (how == "down")
            in.setKey(name, true);
        else if (how == "up")
            in.setKey(name, false);
        else if (how == "tap") {
            in.setKey(name, true);
            in.setKey(name, false);
        } else
            error("key takes down, up or tap, not \"" + how + "\"");
    }

    void cmdAxis() {
        if (!exactly(2, "axis NAME VALUE|off")) return;
        // Tested before the value is read: off is a keyword that clears the axis, which differs
        // from setting it to 0.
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

    // Reads args_[at] and the one after it, so callers check the argument count first. p is left
    // alone on failure.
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
        if (how == "begin")
            in.touchBegin(p);
        else if (how == "move")
            in.touchMove(p);
        else if (how == "end" || how == "cancel") {
            if (in.touchCount() == 0) return error("no touch to " + how);
            // The touch is moved to the given point first, so that it ends there and not where the
            // last move left it.
            in.touchMove(p);
            in.touchEnd(how == "cancel");
        } else
            error("touch takes begin, move, end or cancel, not \"" + how + "\"");
    }

    void cmdMouse() {
        if (!exactly(3, "mouse down|up X Y")) return;
        Vec2 p;
        if (!point(1, p)) return;
        InputState& in = world_.input();
        // The position is set before the button, so the press or release happens at the new point.
        in.setMousePosition(p);
        if (args_[0] == "down")
            in.setMouseButton(0, true);
        else if (args_[0] == "up")
            in.setMouseButton(0, false);
        else
            error("mouse takes down or up, not \"" + args_[0] + "\"");
    }

    void cmdSet() {
        if (args_.size() < 2) return error("usage: set TARGET.FIELD VALUE");
        Resolved r = resolve(world_, args_[0]);
        if (!r.ok()) return error(r.error);
        if (!r.slot) return error("\"" + args_[0] + "\" is not a field");
        std::string text;
        // Each word is worked out on its own and the results are joined with spaces, so a field of
        // several numbers can be written as 1 2 3 without quotes.
        for (size_t i = 1; i < args_.size(); ++i) {
            std::string part;
            if (!valueText(args_[i], part)) return;
            text += (i > 1 ? " " : "") + part;
        }
        Value v;
        std::string err;
        // Parsed in full before anything is written, so text that does not fit the field's kind
        // leaves the field unchanged.
        if (!parseForSlot(world_, *r.slot.ops, text, v, err)) return error(err);
        if (!writeSlot(r.slot, v)) error("cannot write \"" + text + "\" to " + args_[0]);
    }

    void cmdMark() {
        if (!exactly(0, "mark")) return;
        // The sequence number and the log window must move together, since expectations may read
        // either one; run() does the same three steps at the start.
        markSeq_ = log::nextSeq();
        logWindow_.mark();
        runMarkHooks();
    }

    // ------------------------------------------------------------ expectations
    // Every "expect WORD" is registered (automation_expect.cpp has the built-in ones).
    void cmdExpect() {
        if (args_.empty()) return error("usage: expect WHAT ...");
        // A copy, because the erase below shifts the arguments. After it the handler finds its own
        // first argument at args_[0], just as a command does.
        const std::string word = args_[0];
        args_.erase(args_.begin());
        if (const Handler* h = findExpectation(word)) {
            (*h)(*this);
            return;
        }
        error("unknown expectation \"" + word + "\"");
    }

    World& world_;
    std::string file_;
    std::ostream& out_;
    int line_ = 0;
    // Seconds of game time per frame, 1/60 until framerate changes it.
    double dt_ = 1.0 / 60.0;
    std::uint64_t markSeq_ = 0;
    LogWindow logWindow_;
    std::vector<Token> tokens_;
    std::vector<std::string> args_;
    RunResult result_;
    RunLimits limits_;
    // Frames run so far, plus the refused ones once the budget is spent.
    long framesRun_ = 0;
};

} // namespace

// Each call makes a new runner, so marks, the frame length and the frame count do not carry over
// between scripts; whatever the script did to the world does.
RunResult runScript(World& world, const std::string& file, const std::string& text, std::ostream& out,
                    const RunLimits& limits) {
    Runner r(world, file, out, limits);
    return r.run(text);
}

RunResult runFile(World& world, const std::string& file, std::ostream& out) {
    std::string text;
    if (const files::ReadResult r = files::readRegularFile(file, kMaxFileBytes, text); !r.ok()) {
        out << file << ":0: error: cannot read the automation file: " << r.reason << "\n";
        RunResult result;
        result.errors = 1;
        return result;
    }
    return runScript(world, file, text, out);
}

} // namespace rl::automation
