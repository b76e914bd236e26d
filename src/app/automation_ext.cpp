/*
 * Holds the tables that connect words of the automation language to their handlers, along with the
 * hooks run at a mark. Source files fill them during static initialisation, and lookups return
 * pointers into them. The default log queries also live here: they answer from the log's ring, and
 * only while it reaches back to the mark.
 */
#include "app/automation_ext.hpp"

#include <map>

#include "platform/core/log.hpp"

namespace rl::automation {
namespace {
// Function-local statics: registrations run during static initialisation of other files.
std::map<std::string, Handler>& commands() {
    static std::map<std::string, Handler> m;
    return m;
}
std::map<std::string, Handler>& expectations() {
    static std::map<std::string, Handler> m;
    return m;
}
std::vector<std::function<void()>>& markHooks() {
    static std::vector<std::function<void()>> v;
    return v;
}
} // namespace

std::optional<std::size_t> Context::logLinesSinceMark(const std::string& text) const {
    if (log::oldestSeq() > markLogSeq()) return std::nullopt; // lines since the mark were dropped
    return log::countContaining(text, markLogSeq());
}

std::string Context::logWindowOverflow() const {
    // The sequence numbers are unsigned, so the test keeps the subtraction from wrapping: oldest
    // 150 and mark 100 give 50, oldest 80 gives 0.
    const std::uint64_t dropped = log::oldestSeq() > markLogSeq() ? log::oldestSeq() - markLogSeq() : 0;
    return "the log window overflowed: " + std::to_string(dropped) +
           " lines since mark were dropped (it holds " + std::to_string(log::ringCapacity()) +
           "); put a mark closer to what is checked";
}

bool registerCommand(const std::string& word, Handler handler) {
    // For a duplicate word the first handler stays and the result is false.
    return commands().emplace(word, std::move(handler)).second;
}
bool registerExpectation(const std::string& word, Handler handler) {
    return expectations().emplace(word, std::move(handler)).second;
}
bool registerMarkHook(std::function<void()> hook) {
    markHooks().push_back(std::move(hook));
    return true;
}
const Handler* findCommand(const std::string& word) {
    auto it = commands().find(word);
    return it == commands().end() ? nullptr : &it->second;
}
const Handler* findExpectation(const std::string& word) {
    auto it = expectations().find(word);
    return it == expectations().end() ? nullptr : &it->second;
}
void runMarkHooks() {
    // A hook must not register another one, as growing the vector would invalidate this loop.
    for (auto& h : markHooks())
        h();
}
} // namespace rl::automation
