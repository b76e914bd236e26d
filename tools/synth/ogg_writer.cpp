// Ogg Vorbis through libvorbisenc directly rather than libsndfile: libsndfile gives every stream
// a random serial number, and the committed music must be exactly what the generator writes.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>

#include "dsp.hpp"

namespace synth {

namespace {
void writePage(std::ofstream& f, const ogg_page& page) {
    f.write(reinterpret_cast<const char*>(page.header), page.header_len);
    f.write(reinterpret_cast<const char*>(page.body), page.body_len);
}
} // namespace

void writeOgg(const std::filesystem::path& path, const Sound& input, double quality, std::uint32_t serial,
              bool loop) {
    // A codec cannot rebuild the first and last instants of a stream as exactly as the middle: the
    // first block has nothing before it. A loop is therefore stored with the end of the piece before
    // its start and the start again after its end, and its tags say where the piece itself lies, so
    // that a player looping there crosses the seam in the middle of the stream.
    Sound padded;
    const Sound* use = &input;
    const std::size_t pad = loop ? std::min<std::size_t>(kLoopPadding, input.frames()) : 0;
    if (pad > 0) {
        padded.rate = input.rate;
        for (const Buffer& ch : input.channels) {
            Buffer b;
            b.reserve(ch.size() + 2 * pad);
            b.insert(b.end(), ch.end() - static_cast<std::ptrdiff_t>(pad), ch.end());
            b.insert(b.end(), ch.begin(), ch.end());
            b.insert(b.end(), ch.begin(), ch.begin() + static_cast<std::ptrdiff_t>(pad));
            padded.channels.push_back(std::move(b));
        }
        use = &padded;
    }
    const Sound& sound = *use;
    const int channels = static_cast<int>(sound.channels.size());
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, sound.rate, static_cast<float>(quality)) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("vorbis: cannot encode " + path.string());
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "redline_synth");
    if (pad > 0) {
        vorbis_comment_add_tag(&comment, "LOOPSTART", std::to_string(pad).c_str());
        vorbis_comment_add_tag(&comment, "LOOPLENGTH", std::to_string(input.frames()).c_str());
    }
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial & 0x7fffffff));

    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + path.string());
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(f, page);

    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    writePage(f, page);
            }
        }
    };
    constexpr std::size_t kChunk = 4096;
    const std::size_t frames = sound.frames();
    for (std::size_t at = 0; at < frames; at += kChunk) {
        const std::size_t n = std::min(kChunk, frames - at);
        float** buf = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (int c = 0; c < channels; ++c)
            for (std::size_t i = 0; i < n; ++i)
                buf[c][i] = static_cast<float>(
                    std::clamp(sound.channels[static_cast<std::size_t>(c)][at + i], -1.0, 1.0));
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(f, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (!f) throw std::runtime_error("write failed: " + path.string());
}

} // namespace synth
