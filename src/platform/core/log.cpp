#include "platform/core/log.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace rl::log {
namespace {
struct State {
    // The ring, oldest first from `head`: once it holds `capacity` lines, each new line is written
    // over the oldest, reusing its text's storage, so a game that logs every frame stops
    // allocating for its log once the ring has filled.
    std::vector<LogLine> ring;
    std::size_t head = 0;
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

    const LogLine& at(std::size_t i) const { return ring[(head + i) % ring.size()]; } // 0: oldest
    // Puts the oldest line first again (a capacity change appends from the end).
    void straighten() {
        std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(head), ring.end());
        head = 0;
    }
    template <class F> void forEach(F&& f) const {
        for (std::size_t i = 0; i < ring.size(); ++i)
            f(at(i));
    }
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
    LogLine* line;
    if (s.ring.size() < s.capacity) {
        // Room for the whole ring at once: its pages are only touched as lines come, and a ring
        // that never moves holds no second copy of itself while it grows.
        if (s.ring.size() == s.ring.capacity()) s.ring.reserve(s.capacity);
        line = &s.ring.emplace_back();
    } else {
        // Full (a lowered capacity keeps the lines it had): the oldest line's place takes it.
        line = &s.ring[s.head];
        s.head = (s.head + 1) % s.ring.size();
    }
    line->seq = s.seq++;
    line->frame = s.frame;
    line->level = level;
    line->text.assign(text);
    for (const State::Listening& l : s.listeners)
        l.fn(l.context, *line);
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
    st().straighten();
    st().capacity = lines ? lines : 1;
}
void setFrame(std::uint64_t frame) {
    st().frame = frame;
}
std::uint64_t nextSeq() {
    return st().seq;
}
std::uint64_t oldestSeq() {
    return st().ring.empty() ? st().seq : st().at(0).seq;
}
std::size_t ringCapacity() {
    return st().capacity;
}
std::vector<LogLine> since(std::uint64_t seq) {
    std::vector<LogLine> out;
    st().forEach([&](const LogLine& l) {
        if (l.seq >= seq) out.push_back(l);
    });
    return out;
}
std::size_t countContaining(std::string_view text, std::uint64_t sinceSeq) {
    std::size_t n = 0;
    st().forEach([&](const LogLine& l) {
        if (l.seq >= sinceSeq && l.text.find(text) != std::string::npos) ++n;
    });
    return n;
}
void clearRing() {
    st().ring.clear();
    st().head = 0;
}
} // namespace rl::log
