/*
 * Reads sound files through libsndfile and hands their frames out, either as whole sample vectors
 * or piece by piece. SoundData::load checks the file and its loop tags, then returns decoded
 * samples or just a description of where the sound lies in its file. A deferred description
 * becomes samples through decoded(), which runs load again; a streamed one is read by SoundStream,
 * which keeps its own copy of the sound and its own open file. Within a stream, read drives
 * readFrom and calls wrap between passes, and these steps rely on the file position and position_
 * moving together.
 */
#include "platform/audio/sound_data.hpp"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace rl {

// The counter is atomic, so sounds made on several threads still get distinct ids. Counting starts
// at 1, which leaves 0 for a value not yet given an id.
std::uint64_t SoundData::nextId() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// The channel test has to come before the remainder, which would otherwise divide by zero. An
// empty sound passes; 5 samples in stereo throw, being two and a half frames.
void SoundData::check(int sampleRate, int channels, std::size_t samples) {
    if (sampleRate <= 0) throw std::invalid_argument("sound data: sample rate must be positive");
    if (channels != 1 && channels != 2)
        throw std::invalid_argument("sound data: only mono and stereo clips play");
    if (samples % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("sound data: sample count is not a whole number of frames");
}

SoundData SoundData::fromSamples(std::string name, int sampleRate, int channels,
                                 std::vector<std::int16_t> samples) {
    // The check needs the sample count, so it runs before the vector is moved away below.
    check(sampleRate, channels, samples.size());
    SoundData c;
    c.name_ = std::move(name);
    c.sampleRate_ = sampleRate;
    c.channels_ = channels;
    c.format_ = SampleFormat::Int16;
    c.int16_ = std::move(samples);
    c.id_ = nextId();
    return c;
}

SoundData SoundData::fromSamples(std::string name, int sampleRate, int channels, std::vector<float> samples) {
    check(sampleRate, channels, samples.size());
    SoundData c;
    c.name_ = std::move(name);
    c.sampleRate_ = sampleRate;
    c.channels_ = channels;
    c.format_ = SampleFormat::Float32;
    c.float_ = std::move(samples);
    c.id_ = nextId();
    return c;
}

std::size_t SoundData::frames() const {
    if (channels_ == 0) return 0;
    // File-backed sounds hold no samples, so their length is the one noted at load, without the
    // padding. Counting the empty vectors would give 0.
    if (!file_.empty()) return fileFrames_;
    const std::size_t n = format_ == SampleFormat::Int16 ? int16_.size() : float_.size();
    return n / static_cast<std::size_t>(channels_);
}

double SoundData::lengthSeconds() const {
    return sampleRate_ > 0 ? static_cast<double>(frames()) / sampleRate_ : 0.0;
}

namespace {
struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

// Looks at the sample encoding alone; the mask drops the container type, so the same encoding
// gives the same answer in any container.
bool keepsInt16(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
        return true;
    default:
        return false;
    }
}

// The loop tags of an Ogg file, from its comment header near the start. Vorbis comments are
// plain "KEY=value" strings, so a look for the two keys finds them.
struct LoopTags {
    std::size_t start = 0, length = 0;
};
// Only the first 64 KiB are searched, and a file cut off sooner is searched as far as it goes.
// Nothing comes back unless both tags are present and usable, and the caller then takes the whole
// file as the sound.
std::optional<LoopTags> loopTags(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::string head(4, '\0');
    f.read(head.data(), 4);
    if (f.gcount() != 4 || head != "OggS") return std::nullopt; // a WAV file: nothing more to read
    head.resize(64 * 1024);
    f.read(head.data() + 4, static_cast<std::streamsize>(head.size() - 4));
    head.resize(4 + static_cast<std::size_t>(f.gcount()));
    auto number = [&](const std::string& key) -> std::optional<std::size_t> {
        const auto at = head.find(key);
        if (at == std::string::npos) return std::nullopt;
        std::size_t i = at + key.size(), v = 0, digits = 0;
        // A key with no digit right after it counts as absent.
        if (i >= head.size() || head[i] < '0' || head[i] > '9') return std::nullopt;
        for (; i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i, ++digits)
            v = v * 10 + static_cast<std::size_t>(head[i] - '0');
        // A long run of digits may have wrapped v by now; that is harmless for an unsigned type,
        // because the value is thrown away here.
        if (digits > 12) return std::nullopt; // no sound is that long; a damaged tag
        return v;
    };
    const auto start = number("LOOPSTART="), length = number("LOOPLENGTH=");
    if (!start || !length || *length == 0) return std::nullopt;
    return LoopTags{*start, *length};
}

} // namespace

std::optional<SoundData> SoundData::load(const std::filesystem::path& path, std::string* error) {
    return load(path, Keep::Auto, error);
}

std::optional<SoundData> SoundData::load(const std::filesystem::path& path, Keep keep, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<SoundData> {
        if (error) *error = path.string() + ": " + why;
        return std::nullopt;
    };
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    // With no handle to ask, a null argument makes libsndfile report why the last open failed.
    if (!file) return fail(sf_strerror(nullptr));
    if (info.channels != 1 && info.channels != 2)
        return fail("has " + std::to_string(info.channels) + " channels; only mono and stereo play");
    if (info.samplerate <= 0 || info.frames < 0) return fail("has no valid sample rate or length");
    auto offset = std::size_t{0};
    auto frames = static_cast<std::size_t>(info.frames);
    auto padding = std::size_t{0};
    if (const auto tags = loopTags(path)) {
        // The start is tested first so that the subtraction cannot wrap below zero. With 10000
        // frames, start 2000 and length 7000, the sound passes and leaves 1000 frames of padding
        // after its end.
        if (tags->start > frames || tags->length > frames - tags->start)
            return fail("its loop tags reach past its end");
        offset = tags->start;
        padding = frames - tags->start - tags->length;
        frames = tags->length;
    }
    const auto total = frames * static_cast<std::size_t>(info.channels);
    const std::string name = path.stem().string();
    // What a decode keeps: 16-bit where the file is (and no seam has to be faded in), else float.
    const bool int16 = keepsInt16(info.format) && padding == 0;
    // The total counts samples without padding: 600000 stereo frames are 1200000 samples, above
    // the limit of 1048576, and stream, while the same length in mono does not.
    const bool stream = keep != Keep::Decoded && total > kStreamAboveSamples;
    if (stream || keep == Keep::Deferred) {
        SoundData c;
        c.name_ = name;
        c.sampleRate_ = info.samplerate;
        c.channels_ = info.channels;
        // For a deferred sound this must foretell the format a later full decode will produce,
        // since decoded() refuses a mismatch. Streams are read as float whatever the file holds.
        c.format_ = !stream && int16 ? SampleFormat::Int16 : SampleFormat::Float32;
        c.file_ = path;
        c.fileOffset_ = offset;
        c.filePadding_ = padding;
        c.fileFrames_ = frames;
        c.deferred_ = !stream;
        c.id_ = nextId();
        return c;
    }
    // Vorbis seeks land near, not on, the frame asked for: the padding is read and dropped.
    if (offset > 0) {
        std::vector<float> skip(offset * static_cast<std::size_t>(info.channels));
        if (sf_readf_float(file.get(), skip.data(), static_cast<sf_count_t>(offset)) !=
            static_cast<sf_count_t>(offset))
            return fail("is shorter than its loop tags say");
    }
    if (int16) {
        std::vector<std::int16_t> samples(total);
        const sf_count_t got = sf_readf_short(file.get(), samples.data(), static_cast<sf_count_t>(frames));
        // A file that ends early gives a shorter sound, not a failure, and a negative count is
        // taken as nothing read.
        samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(got, 0)) *
                       static_cast<std::size_t>(info.channels));
        return fromSamples(name, info.samplerate, info.channels, std::move(samples));
    }
    const auto ch = static_cast<std::size_t>(info.channels);
    // The fade can be no longer than the padding that feeds it or the sound itself: with 500
    // frames of padding, it spans 500.
    const std::size_t seam = std::min({kSeamFrames, padding, frames});
    std::vector<float> samples((frames + seam) * ch);
    const sf_count_t got = sf_readf_float(file.get(), samples.data(), static_cast<sf_count_t>(frames + seam));
    const auto have = static_cast<std::size_t>(std::max<sf_count_t>(got, 0));
    if (seam > 0 && have == frames + seam) // the start faded in from its copy after the end
        for (std::size_t i = 0; i < seam; ++i) {
            // The weight starts at 0, so the first frame is wholly the copy that follows the end
            // and joins the last frame without a step. Halfway, at 1024 of 2048, both count
            // equally.
            const float w = static_cast<float>(i) / static_cast<float>(seam);
            for (std::size_t c = 0; c < ch; ++c)
                samples[i * ch + c] = samples[(frames + i) * ch + c] * (1.0f - w) + samples[i * ch + c] * w;
        }
    // The extra frames read for the fade are cut off again, leaving only the sound.
    samples.resize(std::min(have, frames) * ch);
    return fromSamples(name, info.samplerate, info.channels, std::move(samples));
}

std::optional<SoundData> SoundData::decoded(std::string* error) const {
    if (!deferred_) return *this;
    std::optional<SoundData> d = load(file_, Keep::Decoded, error);
    if (!d) return std::nullopt;
    // The file was read for its format when the sound was loaded; one rewritten since as another
    // kind of sound is refused rather than played at the wrong rate or width.
    if (d->channels_ != channels_ || d->sampleRate_ != sampleRate_ || d->format_ != format_) {
        if (error) *error = file_.string() + ": is no longer the sound it was when loaded";
        return std::nullopt;
    }
    d->name_ = name_;
    // The decode drew a fresh id; the old one is put back so that buffers keyed by it still match
    // this sound.
    d->id_ = id_;
    return d;
}

// ---------------------------------------------------------------- streams

struct SoundStream::File {
    // Closes the file with the stream; stays null when the open failed.
    std::unique_ptr<SNDFILE, SndfileCloser> handle;
};

// Until a branch below sets it, ok_ is false and read gives nothing. A deferred sound is decoded
// whole here and then served from memory, with no file_.
SoundStream::SoundStream(const SoundData& sound) : sound_(sound), channels_(sound.channels()) {
    if (sound_.deferred()) {
        std::optional<SoundData> whole = sound_.decoded();
        if (!whole) return; // not ok: reads nothing
        sound_ = std::move(*whole);
    }
    if (!sound_.streamed()) {
        ok_ = sound_.frames() > 0;
        return;
    }
    SF_INFO info{};
    file_ = std::make_unique<File>();
    file_->handle.reset(sf_open(sound_.file().c_str(), SFM_READ, &info));
    // The file is opened anew, so its channel count is compared again: every buffer size and
    // offset in the stream is worked out from it.
    ok_ = file_->handle && info.channels == channels_ && sound_.frames() > 0;
    headFrames_ = std::min({SoundData::kSeamFrames, sound_.filePadding(), sound_.frames()});
    if (ok_ && headFrames_ > 0) {
        // Once the head is read, the file stands just behind it while position_ is still 0;
        // readFrom serves the head from memory first and then carries on from the file.
        ok_ = skip(sound_.fileOffset());
        head_.resize(headFrames_ * static_cast<std::size_t>(channels_));
        ok_ =
            ok_ && sf_readf_float(file_->handle.get(), head_.data(), static_cast<sf_count_t>(headFrames_)) ==
                       static_cast<sf_count_t>(headFrames_);
    } else if (ok_) {
        ok_ = skip(sound_.fileOffset());
    }
}

// Defined here because File must be a complete type where its unique_ptr is destroyed.
SoundStream::~SoundStream() = default;

// Goes in blocks to keep the scratch buffer small: 10000 frames are read as 4096, 4096 and 1808.
// False means the file ended first.
bool SoundStream::skip(std::size_t frames) {
    std::vector<float> scratch(4096 * static_cast<std::size_t>(channels_));
    while (frames > 0) {
        const auto n = static_cast<sf_count_t>(std::min<std::size_t>(frames, 4096));
        if (sf_readf_float(file_->handle.get(), scratch.data(), n) != n) return false;
        frames -= static_cast<std::size_t>(n);
    }
    return true;
}

// Back to the sound's first frame. Vorbis seeks are exact only to the very start of a file, so
// the stream seeks there and reads the padding (and the kept head) away.
void SoundStream::rewind() {
    position_ = 0;
    // Sounds in memory need only the position reset.
    if (!file_ || !file_->handle) return;
    ok_ = sf_seek(file_->handle.get(), 0, SEEK_SET) == 0 && skip(sound_.fileOffset() + headFrames_);
}

// At the end of a pass: the first time round, the padding after the end is read on and the kept
// head is faded in from it; then back to the start.
void SoundStream::wrap() {
    // Relies on the file standing right after the sound's last frame, so it must run before rewind
    // moves it. The fade is made once; later passes reuse the blended head, whereas the first pass
    // played it as decoded.
    if (file_ && headFrames_ > 0 && !headBlended_) {
        const auto ch = static_cast<std::size_t>(channels_);
        std::vector<float> after(headFrames_ * ch);
        if (sf_readf_float(file_->handle.get(), after.data(), static_cast<sf_count_t>(headFrames_)) ==
            static_cast<sf_count_t>(headFrames_))
            for (std::size_t i = 0; i < headFrames_; ++i) {
                const float w = static_cast<float>(i) / static_cast<float>(headFrames_);
                for (std::size_t c = 0; c < ch; ++c)
                    head_[i * ch + c] = after[i * ch + c] * (1.0f - w) + head_[i * ch + c] * w;
            }
        headBlended_ = true;
    }
    rewind();
}

// Takes from one source per call and may return less than asked, so read calls it repeatedly. With
// a head of 2048 frames, a request for 3000 from the start gets 2048 from memory, then 952 from
// the file. Zero means the end of the sound.
std::size_t SoundStream::readFrom(float* out, std::size_t frames) {
    frames = std::min(frames, sound_.frames() - position_);
    if (frames == 0) return 0;
    const auto ch = static_cast<std::size_t>(channels_);
    std::size_t got = 0;
    if (position_ < headFrames_) {
        got = std::min(frames, headFrames_ - position_);
        std::copy_n(head_.begin() + static_cast<std::ptrdiff_t>(position_ * ch), got * ch, out);
    } else if (file_) {
        const sf_count_t n = sf_readf_float(file_->handle.get(), out, static_cast<sf_count_t>(frames));
        got = static_cast<std::size_t>(std::max<sf_count_t>(n, 0));
        if (got < frames) {
            // Moving to the end makes the next call return 0, which read takes as the end of the
            // pass.
            position_ = sound_.frames(); // a short file ends the sound where it ends
            return got;
        }
    } else if (sound_.format() == SampleFormat::Float32) {
        const auto src = sound_.floatSamples().subspan(position_ * ch, frames * ch);
        std::copy(src.begin(), src.end(), out);
        got = frames;
    } else {
        const auto src = sound_.int16Samples().subspan(position_ * ch, frames * ch);
        // Maps -32768 to exactly -1 and 16384 to 0.5, so the result stays within -1 and just under
        // 1.
        for (std::size_t i = 0; i < src.size(); ++i)
            out[i] = static_cast<float>(src[i]) / 32768.0f;
        got = frames;
    }
    position_ += got;
    return got;
}

std::size_t SoundStream::read(std::span<float> out, bool loop) {
    if (!ok_ || channels_ == 0) return 0;
    // Only whole frames are filled: room for 5 stereo samples takes 2 frames, and the last sample
    // is left untouched.
    const std::size_t want = out.size() / static_cast<std::size_t>(channels_);
    std::size_t done = 0;
    bool wrapped = false; // twice round with nothing read: a file that gives nothing
    // ok_ is tested on each turn because wrap can clear it when the file cannot be brought back to
    // the start.
    while (done < want && ok_) {
        const std::size_t got =
            readFrom(out.data() + done * static_cast<std::size_t>(channels_), want - done);
        done += got;
        if (got > 0) {
            // Any frame read allows another wrap, so a short loop can go round many times in one
            // call: 2500 frames of a 1000-frame sound come as 1000, 1000 and 500.
            wrapped = false;
            continue;
        }
        if (!loop || wrapped) break; // the end of the sound
        wrap();
        wrapped = true;
    }
    return done;
}

} // namespace rl
