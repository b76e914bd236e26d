#include "platform/replay/recording.hpp"

#include <zstd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <system_error>

#include "platform/core/log.hpp"

namespace rl::replay {

#ifndef REDLINE_BUILD_ID
#define REDLINE_BUILD_ID "unknown"
#endif

std::string_view buildIdentity() {
    return REDLINE_BUILD_ID;
}

void Recording::addFrame(float dt, std::string_view input) {
    if (inputs.empty() || frameInput.empty() || inputs[frameInput.back()] != input)
        inputs.emplace_back(input);
    frameTimes.push_back(dt);
    frameInput.push_back(static_cast<std::uint32_t>(inputs.size() - 1));
}

namespace {

std::int32_t millimetres(float metres) {
    const double mm = std::round(static_cast<double>(metres) * 1000.0);
    return static_cast<std::int32_t>(std::clamp(mm, -2.0e9, 2.0e9));
}

std::int16_t unitShort(float v) {
    return static_cast<std::int16_t>(
        std::lround(std::clamp(v, -1.0f, 1.0f) * static_cast<float>(PoseTrack::kTurnUnit)));
}

// a times b, quaternions (x, y, z, w) in the track's units (times kTurnUnit), in whole numbers so a
// file decodes to the same numbers on every build.
void product(const std::int64_t* a, const std::int64_t* b, std::int64_t* out) {
    const std::int64_t v[4] = {
        a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
        a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
        a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
        a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2],
    };
    constexpr std::int64_t unit = PoseTrack::kTurnUnit, half = unit / 2;
    for (int k = 0; k < 4; ++k)
        out[k] = v[k] >= 0 ? (v[k] + half) / unit : -((-v[k] + half) / unit);
}

// A part's rotation at `sample` if it turns on as it turned from the sample before last to the
// last: a spinning wheel is then foreseen to within a few units. `last` and `before` are the
// part's two samples before (read only where they exist).
void predictRotation(std::size_t sample, const std::int16_t* last, const std::int16_t* before,
                     std::int64_t* out) {
    if (sample == 0) {
        std::fill_n(out, 4, 0);
        return;
    }
    std::int64_t l[4], b[4], turn[4];
    for (int k = 0; k < 4; ++k)
        l[k] = last[k], b[k] = sample >= 2 ? before[k] : last[k];
    b[0] = -b[0], b[1] = -b[1], b[2] = -b[2]; // the inverse of a unit quaternion
    product(b, l, turn);
    product(l, turn, out);
    for (int k = 0; k < 4; ++k)
        out[k] = std::clamp<std::int64_t>(out[k], -PoseTrack::kTurnUnit, PoseTrack::kTurnUnit);
}

// A ride's track grows for as long as the ride lasts, 30 samples a second: by a quarter at a time
// rather than double, so a long ride holds at most a quarter more than its samples (and while it
// grows, old and new together are 2.25 times the track, not 3).
template <class V> void roomFor(V& v, std::size_t more) {
    if (v.size() + more <= v.capacity()) return;
    v.reserve(v.capacity() + v.capacity() / 4 + more);
}
} // namespace

void PoseTrack::add(std::span<const PartPose> poses) {
    if (poses.size() != parts) return;
    const bool first = positions.empty();
    const std::size_t sample = samples();
    roomFor(positions, std::size_t{3} * parts);
    roomFor(rotations, std::size_t{4} * parts);
    for (std::uint32_t p = 0; p < parts; ++p) {
        const PartPose& pose = poses[p];
        for (float v : pose.position)
            positions.push_back(millimetres(v));
        // q and -q are one rotation: the one nearer what the part's turning foretells keeps the
        // file's differences small and playback's blend short.
        float sign = 1;
        if (!first) {
            const std::int16_t* last = &rotations[((sample - 1) * parts + p) * 4];
            const std::int16_t* before = sample >= 2 ? &rotations[((sample - 2) * parts + p) * 4] : last;
            std::int64_t foretold[4];
            predictRotation(sample, last, before, foretold);
            float dot = 0;
            for (int k = 0; k < 4; ++k)
                dot += pose.rotation[k] * static_cast<float>(foretold[k]);
            if (dot < 0) sign = -1;
        }
        for (float v : pose.rotation)
            rotations.push_back(unitShort(sign * v));
    }
}

PartPose PoseTrack::pose(std::size_t sample, std::uint32_t part) const {
    PartPose out;
    const std::size_t at = sample * parts + part;
    for (int k = 0; k < 3; ++k)
        out.position[k] = static_cast<float>(positions[at * 3 + static_cast<std::size_t>(k)]) * 0.001f;
    for (int k = 0; k < 4; ++k)
        out.rotation[k] = static_cast<float>(rotations[at * 4 + static_cast<std::size_t>(k)]) /
                          static_cast<float>(kTurnUnit);
    return out;
}

namespace {

constexpr char kMagic[4] = {'R', 'L', 'R', 'P'};
// 2 added the pose track at the end; a file of layout 1 reads as a run without one.
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kOldestVersion = 1;
// A ghost has a few moving parts (body, wheels, handlebar, rider, limbs); more is not a track of ours.
constexpr std::uint32_t kMaxParts = 64;

struct Writer {
    std::string o;
    template <class T> void raw(T v) {
        char b[sizeof v];
        std::memcpy(b, &v, sizeof v);
        o.append(b, sizeof v);
    }
    void u32(std::uint32_t v) { raw(v); }
    void str(std::string_view s) {
        u32(static_cast<std::uint32_t>(s.size()));
        o.append(s);
    }
    // Small numbers in few bytes: seven bits a byte, sign folded into the lowest bit.
    void signedVarint(std::int64_t v) {
        auto u = (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
        while (u >= 0x80) {
            o.push_back(static_cast<char>((u & 0x7f) | 0x80));
            u >>= 7;
        }
        o.push_back(static_cast<char>(u));
    }
};

struct Reader {
    std::string_view b;
    bool ok = true;
    template <class T> T raw() {
        T v{};
        if (b.size() < sizeof v) return ok = false, v;
        std::memcpy(&v, b.data(), sizeof v);
        b.remove_prefix(sizeof v);
        return v;
    }
    std::uint32_t u32() { return raw<std::uint32_t>(); }
    std::string str() {
        const std::uint32_t n = u32();
        if (!ok || b.size() < n) return ok = false, std::string();
        std::string s(b.substr(0, n));
        b.remove_prefix(n);
        return s;
    }
    std::int64_t signedVarint() {
        std::uint64_t u = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (b.empty()) return ok = false, 0;
            const auto byte = static_cast<unsigned char>(b.front());
            b.remove_prefix(1);
            u |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0)
                return static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
        }
        return ok = false, 0;
    }
    // A count of items at least `each` bytes long must fit in what is left.
    std::uint32_t count(std::size_t each) {
        const std::uint32_t n = u32();
        if (!ok || n > b.size() / std::max<std::size_t>(each, 1)) return ok = false, 0;
        return n;
    }
};

} // namespace

namespace {

// Each channel (one number of one part) over the whole run, as what it differs by from going on as
// it went (the last value plus the last change): a bike moves smoothly, so the differences are a
// few units, and the parts that sit still on the bike pack into runs of zeros.
std::int64_t predicted(std::size_t sample, std::int64_t last, std::int64_t before) {
    return sample == 0 ? 0 : sample == 1 ? last : 2 * last - before;
}

void writeTrack(Writer& w, const PoseTrack& t) {
    const std::uint32_t parts = t.empty() ? 0 : t.parts;
    w.u32(parts);
    w.u32(static_cast<std::uint32_t>(parts ? t.pieces.size() : 0));
    if (parts == 0) return;
    w.raw(t.rideStart);
    for (std::uint32_t p = 0; p < parts; ++p)
        w.raw(p < t.parents.size() ? t.parents[p] : std::uint8_t{0});
    for (const PosePiece& p : t.pieces) {
        w.raw(p.part);
        w.raw(p.builtin);
        w.str(p.mesh);
        for (float f : p.color)
            w.raw(f);
        for (float f : p.local)
            w.raw(f);
    }
    const std::size_t samples = std::min(t.samples(), t.rotations.size() / (4 * parts));
    w.u32(static_cast<std::uint32_t>(samples));
    for (std::size_t c = 0; c < parts * 3; ++c) {
        std::int64_t last = 0, before = 0;
        for (std::size_t s = 0; s < samples; ++s) {
            const std::int64_t v = t.positions[s * parts * 3 + c];
            w.signedVarint(v - predicted(s, last, before));
            before = last;
            last = v;
        }
    }
    // Rotations by what their turning foretells (a spinning wheel), each part as a whole.
    std::vector<std::int64_t> missed(t.rotations.size());
    for (std::size_t s = 0; s < samples; ++s)
        for (std::size_t p = 0; p < parts; ++p) {
            const std::size_t at = (s * parts + p) * 4;
            std::int64_t foretold[4];
            predictRotation(s, s >= 1 ? &t.rotations[at - parts * 4] : nullptr,
                            s >= 2 ? &t.rotations[at - parts * 8] : nullptr, foretold);
            for (std::size_t k = 0; k < 4; ++k)
                missed[at + k] = t.rotations[at + k] - foretold[k];
        }
    for (std::size_t c = 0; c < parts * 4; ++c)
        for (std::size_t s = 0; s < samples; ++s)
            w.signedVarint(missed[s * parts * 4 + c]);
}

bool readTrack(Reader& in, PoseTrack& t) {
    t.parts = in.u32();
    const std::uint32_t pieces = in.count(2 + 4 + 16 + 48);
    if (!in.ok || t.parts > kMaxParts || (t.parts == 0 && pieces != 0)) return false;
    if (t.parts == 0) return true;
    t.rideStart = in.raw<double>();
    if (!std::isfinite(t.rideStart) || t.rideStart < 0) in.ok = false;
    for (std::uint32_t p = 0; in.ok && p < t.parts; ++p) {
        t.parents.push_back(in.raw<std::uint8_t>());
        if (p > 0 && t.parents.back() >= p) in.ok = false; // an earlier part, so one pass poses them all
    }
    t.pieces.reserve(pieces);
    for (std::uint32_t i = 0; in.ok && i < pieces; ++i) {
        PosePiece p;
        p.part = in.raw<std::uint8_t>();
        p.builtin = in.raw<std::uint8_t>();
        p.mesh = in.str();
        for (float& f : p.color)
            f = in.raw<float>();
        for (float& f : p.local)
            f = in.raw<float>();
        if (p.part >= t.parts) in.ok = false;
        t.pieces.push_back(std::move(p));
    }
    // Every number takes at least one byte.
    const std::uint32_t samples = in.count(static_cast<std::size_t>(t.parts) * 7);
    if (!in.ok) return false;
    t.positions.assign(static_cast<std::size_t>(samples) * t.parts * 3, 0);
    t.rotations.assign(static_cast<std::size_t>(samples) * t.parts * 4, 0);
    for (std::size_t c = 0; in.ok && c < t.parts * 3; ++c) {
        std::int64_t last = 0, before = 0;
        for (std::size_t s = 0; in.ok && s < samples; ++s) {
            const std::int64_t v = predicted(s, last, before) + in.signedVarint();
            before = last;
            last = v;
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
                in.ok = false;
            t.positions[s * t.parts * 3 + c] = static_cast<std::int32_t>(v);
        }
    }
    std::vector<std::int64_t> missed(t.rotations.size());
    for (std::size_t c = 0; in.ok && c < t.parts * 4; ++c)
        for (std::size_t s = 0; in.ok && s < samples; ++s)
            missed[s * t.parts * 4 + c] = in.signedVarint();
    for (std::size_t s = 0; in.ok && s < samples; ++s)
        for (std::size_t p = 0; p < t.parts; ++p) {
            const std::size_t at = (s * t.parts + p) * 4;
            std::int64_t foretold[4];
            predictRotation(s, s >= 1 ? &t.rotations[at - t.parts * 4] : nullptr,
                            s >= 2 ? &t.rotations[at - t.parts * 8] : nullptr, foretold);
            for (std::size_t k = 0; k < 4; ++k) {
                const std::int64_t v = foretold[k] + missed[at + k];
                if (v < -PoseTrack::kTurnUnit || v > PoseTrack::kTurnUnit) in.ok = false;
                t.rotations[at + k] = static_cast<std::int16_t>(
                    std::clamp<std::int64_t>(v, -PoseTrack::kTurnUnit, PoseTrack::kTurnUnit));
            }
        }
    return in.ok;
}

} // namespace

namespace {

// The run as bytes, with the given pose track in the place of its own (a saved everyday run goes
// without one, and must not copy the run to drop it).
std::string serializeWith(const Recording& r, const PoseTrack& poses) {
    Writer w;
    w.o.append(kMagic, sizeof kMagic);
    w.u32(kVersion);
    w.str(r.buildId);
    w.str(r.chain);
    w.str(r.scene);
    w.raw(r.level);
    w.raw(r.bike);
    w.str(r.driver);
    w.u32(r.driverFrame);
    w.str(r.startedAt);
    w.u32(static_cast<std::uint32_t>(r.store.size()));
    for (const StoreEntry& e : r.store) {
        w.str(e.key);
        w.raw(e.kind);
        w.raw(e.i);
        w.str(e.s);
    }
    // Field by field: the struct's padding is no part of the file.
    const Clock& c = r.clock;
    for (double d : {c.time, c.fixedTime, c.levelLoadTime, c.realtimeSinceStartup})
        w.raw(d);
    for (float f : {c.fixedDeltaTime, c.maximumDeltaTime, c.timeScale})
        w.raw(f);
    w.raw(c.frameCount);
    w.raw(c.fixedStepCount);
    w.raw(r.levelTimer);
    w.u32(static_cast<std::uint32_t>(r.inputs.size()));
    for (const std::string& in : r.inputs)
        w.str(in);
    w.u32(static_cast<std::uint32_t>(r.frameTimes.size()));
    for (std::size_t i = 0; i < r.frameTimes.size(); ++i) {
        w.raw(r.frameTimes[i]);
        w.u32(r.frameInput[i]);
    }
    w.u32(static_cast<std::uint32_t>(r.samples.size()));
    for (const StateSample& s : r.samples) {
        w.u32(s.second);
        w.raw(s.bodies);
        w.raw(s.transforms);
        w.raw(s.timer);
        w.raw(s.score);
        w.raw(s.outcome);
    }
    w.raw(r.outcome);
    w.raw(r.timeLeft);
    w.raw(r.score);
    w.raw(r.seconds);
    writeTrack(w, poses);
    return std::move(w.o);
}

bool saveBytes(const std::string& raw, const std::string& path, std::string& error);

} // namespace

std::string serialize(const Recording& r) {
    return serializeWith(r, r.poses);
}

bool deserialize(std::string_view bytes, Recording& r, std::string& error) {
    r = Recording{};
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a recorded run";
        return false;
    }
    Reader in{bytes.substr(sizeof kMagic)};
    const std::uint32_t version = in.u32();
    if (!in.ok || version < kOldestVersion || version > kVersion) {
        error = "a recording of layout " + std::to_string(version) + ", this build reads layouts " +
                std::to_string(kOldestVersion) + " to " + std::to_string(kVersion);
        return false;
    }
    r.buildId = in.str();
    r.chain = in.str();
    r.scene = in.str();
    r.level = in.raw<std::int32_t>();
    r.bike = in.raw<std::int32_t>();
    r.driver = in.str();
    r.driverFrame = in.u32();
    r.startedAt = in.str();
    for (std::uint32_t n = in.count(10); in.ok && n > 0; --n) {
        StoreEntry e;
        e.key = in.str();
        e.kind = in.raw<std::uint8_t>();
        e.i = in.raw<std::int32_t>();
        e.s = in.str();
        r.store.push_back(std::move(e));
    }
    for (double* d :
         {&r.clock.time, &r.clock.fixedTime, &r.clock.levelLoadTime, &r.clock.realtimeSinceStartup})
        *d = in.raw<double>();
    for (float* f : {&r.clock.fixedDeltaTime, &r.clock.maximumDeltaTime, &r.clock.timeScale})
        *f = in.raw<float>();
    r.clock.frameCount = in.raw<std::uint64_t>();
    r.clock.fixedStepCount = in.raw<std::uint64_t>();
    r.levelTimer = in.raw<float>();
    for (std::uint32_t n = in.count(4); in.ok && n > 0; --n)
        r.inputs.push_back(in.str());
    const std::uint32_t frames = in.count(8);
    r.frameTimes.reserve(frames);
    r.frameInput.reserve(frames);
    for (std::uint32_t i = 0; in.ok && i < frames; ++i) {
        r.frameTimes.push_back(in.raw<float>());
        const std::uint32_t input = in.u32();
        if (input >= r.inputs.size()) in.ok = false;
        r.frameInput.push_back(input);
    }
    for (std::uint32_t n = in.count(29); in.ok && n > 0; --n) {
        StateSample s;
        s.second = in.u32();
        s.bodies = in.raw<std::uint64_t>();
        s.transforms = in.raw<std::uint64_t>();
        s.timer = in.raw<float>();
        s.score = in.raw<std::int32_t>();
        s.outcome = in.raw<Outcome>();
        r.samples.push_back(s);
    }
    r.outcome = in.raw<Outcome>();
    r.timeLeft = in.raw<float>();
    r.score = in.raw<std::int32_t>();
    r.seconds = in.raw<double>();
    if (in.ok && version >= 2 && !readTrack(in, r.poses)) in.ok = false;
    if (!in.ok || !in.b.empty()) {
        error = "the recording is damaged (cut short or with stray bytes)";
        return false;
    }
    return true;
}

bool save(const Recording& r, const std::string& path, std::string& error) {
    return saveBytes(serialize(r), path, error);
}

namespace {

bool saveBytes(const std::string& raw, const std::string& path, std::string& error) {
    std::string packed(ZSTD_compressBound(raw.size()), '\0');
    // Level 9 with its own tables for a run of several hundred KB takes about 7 MB while it packs: the
    // largest thing a headless run holds. A run repeats itself frame after frame, so small tables
    // and a 256 KB window pack it about as tight for a tenth of that.
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    std::size_t n = cctx ? 0 : static_cast<std::size_t>(-1);
    if (cctx) {
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, 9);
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, 18);
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_hashLog, 16);
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_chainLog, 16);
        n = ZSTD_compress2(cctx, packed.data(), packed.size(), raw.data(), raw.size());
        ZSTD_freeCCtx(cctx);
    }
    if (ZSTD_isError(n)) {
        error = std::string("compression failed: ") + ZSTD_getErrorName(n);
        return false;
    }
    packed.resize(n);
    // Written beside and renamed, so a run cut off mid-write never leaves half a file.
    const std::string tmp = path + ".part";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(packed.data(), static_cast<std::streamsize>(packed.size()));
        if (!f) {
            error = "cannot write " + tmp;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        error = "cannot write " + path + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace

bool load(const std::string& path, Recording& r, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read " + path;
        return false;
    }
    const std::string packed((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const unsigned long long size = ZSTD_getFrameContentSize(packed.data(), packed.size());
    // A recording holds at most a few MB; a header claiming more is not one of ours.
    if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN || size > (256ull << 20)) {
        error = path + " is not a recorded run";
        return false;
    }
    std::string raw(static_cast<std::size_t>(size), '\0');
    const std::size_t n = ZSTD_decompress(raw.data(), raw.size(), packed.data(), packed.size());
    if (ZSTD_isError(n) || n != size) {
        error = path + " is damaged: " + (ZSTD_isError(n) ? ZSTD_getErrorName(n) : "short");
        return false;
    }
    if (!deserialize(raw, r, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool better(const Recording& a, const Recording& b) {
    const bool aDone = a.outcome == Outcome::Complete, bDone = b.outcome == Outcome::Complete;
    if (aDone != bDone) return aDone;
    if (a.timeLeft != b.timeLeft) return a.timeLeft > b.timeLeft;
    return a.score > b.score;
}

namespace {

std::string stamp() {
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return std::to_string(ms);
}

} // namespace

std::string Library::bestPath(std::string_view chain, int level) const {
    return (std::filesystem::path(folder) /
            ("best-" + std::string(chain) + "-" + std::to_string(level) + ".rlr"))
        .string();
}

std::vector<std::string> Library::runs() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("run-", 0) == 0 && e.path().extension() == ".rlr") out.push_back(e.path().string());
    }
    // The names start with the time in milliseconds, zero-padded: newest first by name.
    std::sort(out.rbegin(), out.rend());
    return out;
}

std::string Library::add(const Recording& r, std::string& error) const {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string t = stamp();
    t.insert(0, t.size() < 16 ? 16 - t.size() : 0, '0');
    std::string path;
    // Two runs in the same millisecond (tests) get distinct names.
    for (int n = 0; path.empty() || std::filesystem::exists(path); ++n)
        path = (std::filesystem::path(folder) / ("run-" + t + "-" + std::to_string(n) + "-" + r.chain + "-" +
                                                 std::to_string(r.level) + ".rlr"))
                   .string();
    // Only a level's best run is raced as a ghost, so only the best file keeps the pose track: the
    // many everyday runs stay a few KB a minute, the track is ten times that.
    if (!saveBytes(serializeWith(r, PoseTrack{}), path, error)) return {};
    const std::vector<std::string> all = runs();
    for (std::size_t i = static_cast<std::size_t>(std::max(keepRuns, 0)); i < all.size(); ++i)
        std::filesystem::remove(all[i], ec);
    const std::string best = bestPath(r.chain, r.level);
    std::string ignored;
    // The best is the player's own: a run the autopilot rode (the menu's idle demo records too) never
    // takes the place of one the player rode, whatever its time, and the player's first finished run
    // takes the place of the autopilot's. The old best (pose track and all) is gone before the new
    // one is packed: a long ride's end is the most memory a level holds.
    const auto replaces = [&] {
        Recording old;
        if (!load(best, old, ignored)) return true;
        const bool mine = r.driver == "player", oldMine = old.driver == "player";
        if (mine != oldMine) return mine;
        return old.buildId != r.buildId || better(r, old);
    };
    if (r.outcome == Outcome::Complete && replaces())
        if (!save(r, best, ignored)) log::warning("replay: the level's best run was not kept: " + ignored);
    return path;
}

} // namespace rl::replay
