/*
 * Lists the recorded runs of a folder and plays the chosen one, a frame at a time. openList fills
 * runs_ through savedRuns, listFrame moves the selection and calls play, and play goes through
 * openRun, which sets theatre_. Whether theatre_ is set decides what frame and drawOver work on:
 * the theatre with its bar, or the list. frame returns false once the watcher has left altogether.
 * The audio device moves between sound_ and the open theatre, so it can serve one run after
 * another.
 */
#include "app/theatre_screen.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "app/replay_run.hpp"
#include "app/theatre_style.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/overlay_painter.hpp"

namespace rl::app {

namespace {

// Nine rows of 48 units from 96 down end at 528, above the hint line at 556 on the 600-unit card;
// more rows need a taller card.
constexpr std::size_t kRowsShown = 9;

// Binary mode keeps the bytes exact for the comparison in savedRuns; a file that cannot be opened
// gives an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The list's card on a screen of `width` x `height`, and its rows.
struct ListLayout {
    float x, y, w, h, s, rowsTop, rowH;
    // At 1280 x 720 the card is 1000 wide at x 140, y 60, with rows from y 156. listFrame and
    // drawList both use this layout, so clicks match what is drawn.
    static ListLayout of(int width, int height) {
        ListLayout l{};
        l.s = std::max(0.5f, static_cast<float>(height) / 720.0f);
        l.w = std::min(static_cast<float>(width) - 40 * l.s, 1000 * l.s);
        l.h = 600 * l.s;
        l.x = (static_cast<float>(width) - l.w) * 0.5f;
        l.y = (static_cast<float>(height) - l.h) * 0.5f;
        l.rowsTop = l.y + 96 * l.s;
        l.rowH = 48 * l.s;
        return l;
    }
};

using namespace theatre_style;

constexpr Color kCard{0.09f, 0.1f, 0.13f, 0.94f};
constexpr Color kRow{0.24f, 0.27f, 0.34f, 0.55f};

} // namespace

// Each best- file is matched by content to a run, which then carries the best mark. The final sort
// compares startedAt as text, so newest first holds only while that text starts with the year and
// pads its numbers.
std::vector<SavedRun> savedRuns(const std::string& folder) {
    std::vector<std::string> files = replay::Library{folder}.runs();
    std::vector<std::string> bests;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives no entries instead of throwing.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("best-", 0) == 0 && e.path().extension() == ".rlr") bests.push_back(e.path().string());
    }
    std::sort(bests.begin(), bests.end());
    // A best run is a copy of one of the runs: the same bytes.
    std::vector<std::string> bestBytes;
    for (const std::string& b : bests)
        bestBytes.push_back(fileBytes(b));
    std::vector<bool> bestListed(bests.size(), false);
    std::vector<SavedRun> out;
    auto read = [&](const std::string& path, bool best) {
        replay::Recording r;
        std::string error;
        // A file that does not load is skipped, while one that loads but is refused for replay
        // stays listed with replayable false.
        if (!replay::load(path, r, error)) return;
        SavedRun s;
        s.path = path;
        s.chain = r.chain;
        s.driver = r.driver;
        s.startedAt = r.startedAt;
        s.level = r.level;
        s.outcome = r.outcome;
        s.timeLeft = r.timeLeft;
        s.score = r.score;
        s.seconds = r.seconds;
        s.best = best;
        s.replayable = replay::replayRefusal(r).empty();
        out.push_back(std::move(s));
    };
    for (const std::string& f : files) {
        bool best = false;
        if (!bests.empty()) {
            const std::string bytes = fileBytes(f);
            // The loop does not stop at a match: best files with the same bytes are all claimed by
            // this run, and a second identical run gets no mark.
            for (std::size_t i = 0; i < bests.size(); ++i)
                if (!bestListed[i] && bestBytes[i] == bytes) best = bestListed[i] = true;
        }
        read(f, best);
    }
    // A best run that matched none of the runs still gets a row of its own.
    for (std::size_t i = 0; i < bests.size(); ++i)
        if (!bestListed[i]) read(bests[i], true);
    // Newest first; runs of one second keep the library's order (newest first too).
    std::stable_sort(out.begin(), out.end(),
                     [](const SavedRun& a, const SavedRun& b) { return a.startedAt > b.startedAt; });
    return out;
}

std::string describeRun(const SavedRun& r) {
    std::string s =
        upper(r.chain) + "  LEVEL " + std::to_string(r.level) + "   " + r.startedAt.substr(0, 16) + "   ";
    char b[64];
    // A completed run shows the time left, the others the time ridden: timeLeft 65.2 gives
    // "COMPLETE, 1:05.2 left".
    switch (r.outcome) {
    case replay::Outcome::Complete:
        std::snprintf(b, sizeof b, "COMPLETE, %s left", theatreClock(r.timeLeft).c_str());
        break;
    case replay::Outcome::Failed:
        std::snprintf(b, sizeof b, "FAILED after %s", theatreClock(r.seconds).c_str());
        break;
    case replay::Outcome::Running:
        std::snprintf(b, sizeof b, "UNFINISHED, %s ridden", theatreClock(r.seconds).c_str());
        break;
    }
    s += b;
    s += (r.chain == "money" ? "   coins " : "   points ") + std::to_string(r.score);
    return s;
}

// Without an open theatre the device waits in sound_ until openRun hands it on.
void TheatreScreen::giveSound(std::unique_ptr<AudioDevice> device) {
    if (theatre_)
        theatre_->attachSound(std::move(device));
    else
        sound_ = std::move(device);
}

// On failure theatre_ is null, so frame goes on with the list, and the device stays in sound_ for
// the next try. On success the sound is attached before theatreOpened runs.
bool TheatreScreen::openRun(const std::string& path, std::string& error) {
    theatre_ = replay::openTheatre(path, error);
    if (!theatre_) return false;
    if (sound_) theatre_->attachSound(std::move(sound_));
    if (theatreOpened) theatreOpened(*theatre_);
    return true;
}

void TheatreScreen::openList(const std::string& folder) {
    listed_ = true;
    folder_ = folder;
    runs_ = savedRuns(folder);
    selected_ = first_ = 0;
}

void TheatreScreen::play(std::size_t index) {
    if (index >= runs_.size()) return;
    std::string error;
    if (!openRun(runs_[index].path, error)) {
        message_ = runs_[index].replayable
                       ? "This run cannot be watched: " + error
                       : "This run was recorded by another build of the game: it cannot be "
                         "replayed by this one.";
        log::warning("theatre: " + runs_[index].path + ": " + error);
    } else {
        message_.clear();
    }
}

bool TheatreScreen::frame(const InputState& live, double wallSeconds, int width, int height) {
    if (!theatre_) return listed_ && listFrame(live, width, height);
    if (!controls_.apply(*theatre_, live, width, height, wallSeconds)) {
        // The order matters: theatreClosed runs while the theatre still exists, and the device is
        // taken back before reset() destroys the theatre.
        if (theatreClosed) theatreClosed();
        sound_ = theatre_->detachSound();
        theatre_.reset();
        return listed_;
    }
    theatre_->advance(wallSeconds);
    return true;
}

bool TheatreScreen::listFrame(const InputState& in, int width, int height) {
    if (in.GetKeyDown("escape")) return false;
    // An empty list answers only Escape; past this line runs_.size() - 1 cannot wrap around.
    if (runs_.empty()) return true;
    auto down = [&](std::initializer_list<const char*> keys) {
        return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return in.GetKeyDown(k); });
    };
    if (down({"down", "s", "joystick dpad down", "joystick axis down"}) && selected_ + 1 < runs_.size())
        ++selected_;
    if (down({"up", "w", "joystick dpad up", "joystick axis up"}) && selected_ > 0) --selected_;
    // With 20 runs, page down from index 14 gives min(19, 23) = 19; page up has to compare first
    // because the index is unsigned.
    if (down({"page down"})) selected_ = std::min(runs_.size() - 1, selected_ + kRowsShown);
    if (down({"page up"})) selected_ = selected_ > kRowsShown ? selected_ - kRowsShown : 0;
    // Scrolls just enough to keep the selection in view: selected_ 9 with first_ 0 makes first_ 1,
    // showing indexes 1 to 9.
    if (selected_ < first_) first_ = selected_;
    if (selected_ >= first_ + kRowsShown) first_ = selected_ + 1 - kRowsShown;
    if (down({"return", "enter", "space", "joystick button 0"})) {
        play(selected_);
        // Stops here so that a click in the same frame cannot open a second run.
        return true;
    }
    if (in.GetMouseButtonDown(0)) {
        const ListLayout l = ListLayout::of(width, height);
        const Vec2 m = in.mousePosition();
        const float y = static_cast<float>(height) - m.y;
        // The test against rowsTop also keeps the quotient below from being negative, which must
        // not be cast to an unsigned type. At 1280 x 720, y 260 gives 104 / 48, so row 2.
        if (m.x >= l.x && m.x <= l.x + l.w && y >= l.rowsTop) {
            const auto row = static_cast<std::size_t>((y - l.rowsTop) / l.rowH);
            if (row < kRowsShown && first_ + row < runs_.size()) {
                selected_ = first_ + row;
                play(selected_);
            }
        }
    }
    return true;
}

// The bar takes the form barShown gives now, which the next apply reads again for its clicks. The
// note appears only with the theatre, not over the list.
void TheatreScreen::drawOver(void* dl, int width, int height, const std::string& note) {
    if (theatre_)
        drawTheatreBar(dl, *theatre_, width, height, note, controls_.barShown(*theatre_));
    else
        drawList(dl, width, height);
}

void TheatreScreen::drawList(void* dl, int width, int height) {
    ui::OverlayPainter p(dl);
    if (!p.ready()) return;
    using ui::OverlayPainter;
    const ListLayout l = ListLayout::of(width, height);
    const float s = l.s;
    p.rect(Vec2(0, 0), Vec2(static_cast<float>(width), static_cast<float>(height)), Color{0, 0, 0, 0.45f});
    p.rect(Vec2(l.x, l.y), Vec2(l.x + l.w, l.y + l.h), kCard, 14 * s);
    p.rect(Vec2(l.x + 14 * s, l.y), Vec2(l.x + l.w - 14 * s, l.y + 8 * s), kAccent, 4 * s);
    const std::string title = "SAVED RUNS";
    const float tp = 38 * s;
    p.text(Vec2(l.x + (l.w - OverlayPainter::textWidth(tp, true, title)) * 0.5f, l.y + 26 * s), tp, true,
           kWhite, title);
    const float px = 19 * s;
    if (runs_.empty())
        p.text(Vec2(l.x + 40 * s, l.rowsTop + 10 * s), px, false, kGrey,
               "No runs yet: every level ridden is recorded, and shows here.");
    for (std::size_t i = first_; i < runs_.size() && i < first_ + kRowsShown; ++i) {
        const SavedRun& r = runs_[i];
        const float y = l.rowsTop + static_cast<float>(i - first_) * l.rowH;
        const Vec2 a(l.x + 30 * s, y + 4 * s), b(l.x + l.w - 30 * s, y + l.rowH - 4 * s);
        p.rect(a, b, kRow, 8 * s);
        if (i == selected_) p.outline(a, b, Color{1, 0.85f, 0.3f, 1}, 8 * s, 3 * s);
        p.text(Vec2(a.x + 16 * s, y + 13 * s), px, false, r.replayable ? kWhite : kGrey, describeRun(r));
        if (!r.replayable) {
            const std::string other = "OTHER BUILD";
            const float ow = OverlayPainter::textWidth(15 * s, true, other);
            // Leaves 110 units on the right when the BEST plate stands there, else 20.
            p.text(Vec2(b.x - ow - (r.best ? 110 : 20) * s, y + 15 * s), 15 * s, true, kGrey, other);
        }
        if (r.best) {
            const float bw = OverlayPainter::textWidth(px, true, "BEST") + 20 * s;
            p.rect(Vec2(b.x - bw - 10 * s, y + 10 * s), Vec2(b.x - 10 * s, b.y - 6 * s), kGold, 6 * s);
            p.text(Vec2(b.x - bw, y + 12 * s), px, true, Color{0.1f, 0.08f, 0.02f, 1}, "BEST");
        }
    }
    const std::string more = runs_.size() > kRowsShown
                                 ? std::to_string(selected_ + 1) + " of " + std::to_string(runs_.size())
                                 : std::string();
    const float hy = l.y + l.h - 44 * s;
    p.text(Vec2(l.x + 40 * s, hy), 17 * s, false, kGrey,
           "UP DOWN choose    ENTER / A watch    ESC / B back" + (more.empty() ? "" : "    " + more));
    if (!message_.empty()) p.text(Vec2(l.x + 40 * s, hy - 30 * s), 17 * s, false, kAccent, message_);
}

} // namespace rl::app
