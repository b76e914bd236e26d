#pragma once
// How subsystems add their own words to the automation language without the runner knowing them:
// the sound layer adds "expect played/notplayed/playing/silent", the ad layer "ads ..." and
// "expect ad/noad", the device layer "device ...", "expect url" and "expect quit".
//
// Handlers register at static-initialisation time from their own source file:
//     static const bool registered = rl::automation::registerCommand("ads", [](rl::automation::Context& c)
//     {...});
// The runner looks up a line's first word among commands, and for "expect WORD ..." among expectations.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/reflect/value.hpp"

namespace rl {
class World;
class Component;
class GameObject;
} // namespace rl

namespace rl::automation {

// What a handler sees of the line it runs and of the runner.
class Context {
public:
    virtual ~Context() = default;
    virtual World& world() = 0;
    // Tokens after the command word (after "expect WORD" for expectations); quotes removed.
    [[nodiscard]] virtual const std::vector<std::string>& args() const = 0;
    // A malformed line or an unknown target: reported with FILE:LINE and counted as a failure.
    virtual void error(const std::string& message) = 0;
    // Reports "FILE:LINE: expected <expected>, got <got>" when `held` is false.
    virtual void expectation(bool held, const std::string& expected, const std::string& got) = 0;
    // The log sequence number and the audio/ad/url sequence window opened by the last "mark".
    [[nodiscard]] virtual std::uint64_t markLogSeq() const = 0;
    // Log lines containing `text` since the last "mark": every one of them, or nullopt when that
    // cannot be known (the window overflowed; logWindowOverflow() says how). By default from the
    // log's ring, which answers only while it still holds every line since the mark.
    [[nodiscard]] virtual std::optional<std::size_t> logLinesSinceMark(const std::string& text) const;
    [[nodiscard]] virtual std::string logWindowOverflow() const;
    // Resolves a TARGET (type, Type.field path, @path, X:T) to a component or an object; nullptr
    // after reporting an error.
    virtual Component* component(const std::string& target) = 0;
    virtual GameObject* object(const std::string& target) = 0;
    // Reads TARGET.FIELD (or a class-wide Type.field) as a value; false after reporting an error.
    virtual bool read(const std::string& targetDotField, Value& out) = 0;
};

using Handler = std::function<void(Context&)>;

bool registerCommand(const std::string& word, Handler handler);
bool registerExpectation(const std::string& word, Handler handler);
// Runs at every "mark" and when a file starts, so subsystems can open their own windows.
bool registerMarkHook(std::function<void()> hook);

// Lookups for the runner.
const Handler* findCommand(const std::string& word);
const Handler* findExpectation(const std::string& word);
void runMarkHooks();

} // namespace rl::automation
