#include "platform/core/log.hpp"

#include <cstdio>
#include <deque>
#include <vector>

namespace rl::log {
namespace {
struct State {
    std::deque<LogLine> ring;
    std::size_t capacity = 20000;
    std::uint64_t seq = 0;
    std::uint64_t frame = 0;
    bool console = false;
    LogLevel consoleMin = LogLevel::Info;
    std::FILE* file = nullptr;
    struct Listening {
        std::uint64_t id;
        Listener fn;
        void* context;
    };
    std::vector<Listening> listeners;
    std::uint64_t nextListener = 1;
};
State& st() {
    static State s;
    return s;
}
const char* levelName(LogLevel l) {
    switch (l) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}
} // namespace

void write(LogLevel level, std::string_view text) {
    State& s = st();
    if (s.console && level >= s.consoleMin)
        std::fprintf(level >= LogLevel::Warning ? stderr : stdout, "[%s] %.*s\n", levelName(level),
                     static_cast<int>(text.size()), text.data());
    if (s.file)
        std::fprintf(s.file, "%llu [%s] %.*s\n", static_cast<unsigned long long>(s.frame), levelName(level),
                     static_cast<int>(text.size()), text.data());
    if (s.ring.size() >= s.capacity) s.ring.pop_front();
    s.ring.push_back(LogLine{s.seq++, s.frame, level, std::string(text)});
    for (const State::Listening& l : s.listeners)
        l.fn(l.context, s.ring.back());
}

std::uint64_t addListener(Listener listener, void* context) {
    State& s = st();
    s.listeners.push_back(State::Listening{s.nextListener, listener, context});
    return s.nextListener++;
}

void removeListener(std::uint64_t id) {
    std::erase_if(st().listeners, [id](const State::Listening& l) { return l.id == id; });
}

void setConsole(bool on, LogLevel minLevel) {
    st().console = on;
    st().consoleMin = minLevel;
}
bool openFile(const std::string& path) {
    closeFile();
    st().file = std::fopen(path.c_str(), "a");
    return st().file != nullptr;
}
void closeFile() {
    if (st().file) std::fclose(st().file);
    st().file = nullptr;
}
void setRingCapacity(std::size_t lines) {
    st().capacity = lines ? lines : 1;
}
void setFrame(std::uint64_t frame) {
    st().frame = frame;
}
std::uint64_t nextSeq() {
    return st().seq;
}
std::uint64_t oldestSeq() {
    return st().ring.empty() ? st().seq : st().ring.front().seq;
}
std::size_t ringCapacity() {
    return st().capacity;
}
std::vector<LogLine> since(std::uint64_t seq) {
    std::vector<LogLine> out;
    for (const LogLine& l : st().ring)
        if (l.seq >= seq) out.push_back(l);
    return out;
}
std::size_t countContaining(std::string_view text, std::uint64_t sinceSeq) {
    std::size_t n = 0;
    for (const LogLine& l : st().ring)
        if (l.seq >= sinceSeq && l.text.find(text) != std::string::npos) ++n;
    return n;
}
void clearRing() {
    st().ring.clear();
}
} // namespace rl::log
