/*
 * Builds Ogg Vorbis byte streams for tests and the sample music. makeToneTrack synthesises
 * interleaved 16-bit sine PCM, encodeOgg feeds it through libvorbisenc and libogg, and toneOgg
 * chains the two. truncated and garbage derive damaged or non-Ogg input. handmadeSetupPacket packs
 * a Vorbis setup header bit by bit, and handmadeSetupOgg puts it in place of the encoder's own
 * codebook packet. Both encoders share one fixed stream serial, so the same input gives the same
 * bytes.
 */
#include "tools/oggwrite/oggwriter.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>

std::vector<int16_t> makeToneTrack(uint32_t rate, uint32_t channels, float seconds, float frequency, float level) {
    // The frame count truncates toward zero: 22050 Hz × 0.25 s = 5512.5 gives 5512 frames.
    const size_t frames = static_cast<size_t>(static_cast<double>(rate) * seconds);
    std::vector<int16_t> out(frames * channels);
    const double twoPi = 6.283185307179586;
    for (size_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c) {
            // Phase comes from the sample index over the rate, and channel c multiplies the
            // frequency by c + 1. A stereo 220 Hz track therefore carries 220 Hz and 440 Hz.
            double v = std::sin(twoPi * frequency * (c + 1) * static_cast<double>(i) / rate) * level;
            // At level 0.5 the peaks are lround(0.5 × 32767) = ±16384.
            out[i * channels + c] = static_cast<int16_t>(std::lround(v * 32767.0));
        }
    return out;
}

namespace {
void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
}  // namespace

std::vector<uint8_t> encodeOgg(const std::vector<int16_t>& pcm, uint32_t channels, uint32_t rate, float quality) {
    std::vector<uint8_t> out;
    // Zero channels returns before any libvorbis state exists. It also keeps the division by
    // channels further down from dividing by zero.
    if (channels == 0) return out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // A nonzero result means the encoder refused these parameters. Only vi exists at this point,
    // so only vi is cleared.
    if (vorbis_encode_init_vbr(&vi, static_cast<long>(channels), static_cast<long>(rate), quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x50454c4d);

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing rather than paging out puts the three header packets on pages of their own, so
    // audio starts on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) appendPage(out, page);

    // A trailing partial frame is dropped: 7 samples at 2 channels give 3 frames.
    const size_t frames = pcm.size() / channels;
    const size_t block = 1024;
    size_t at = 0;
    bool eos = false;
    // Each pass submits up to 1024 frames; once all frames are in, it submits a zero-length write.
    // The loop ends only when a page flagged end-of-stream comes out, so the passes after the zero
    // write drain the last packets.
    while (!eos) {
        // For 5512 frames this yields five chunks of 1024, then one of 392, then 0.
        size_t n = std::min(block, frames - at);
        if (n == 0) {
            // A zero-length write tells libvorbis the input has ended, which leads to the final
            // packets and the end-of-stream page.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (uint32_t c = 0; c < channels; ++c)
                    buffer[c][i] = static_cast<float>(pcm[(at + i) * channels + c]) / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            at += n;
        }
        // Every analysed block passes through the bitrate manager. Each packet it releases goes
        // into the stream, and every page that fills is appended.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    appendPage(out, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    // Teardown runs in reverse order of initialisation.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<uint8_t> toneOgg(uint32_t rate, uint32_t channels, float seconds, float frequency) {
    // The level is fixed at 0.5 and the quality is encodeOgg's default.
    return encodeOgg(makeToneTrack(rate, channels, seconds, frequency, 0.5f), channels, rate);
}

std::vector<uint8_t> truncated(const std::vector<uint8_t>& ogg, size_t keep) {
    // A keep beyond the size returns a copy of the whole input.
    return std::vector<uint8_t>(ogg.begin(), ogg.begin() + static_cast<long>(std::min(keep, ogg.size())));
}

std::vector<uint8_t> garbage(size_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    // This is a 32-bit xorshift (shifts 13, 17, 5). Seed 0 becomes 1 because a zero state would
    // stay zero forever. Each byte is the low 8 bits of the state.
    uint32_t x = seed ? seed : 1;
    for (uint8_t& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return out;
}

namespace {
// Least-significant-bit-first packing, as Vorbis headers are packed.
struct bitWriter {
    std::vector<uint8_t> bytes;
    uint64_t bits = 0;
    // Fills each byte from bit 0 upward, adding a fresh zero byte at every byte boundary; bits of
    // value past 63 are written as 0. For example, put(5, 3) on an empty writer gives the byte
    // 0x05.
    void put(uint64_t value, int count) {
        for (int i = 0; i < count; ++i, ++bits) {
            if ((bits & 7) == 0) bytes.push_back(0);
            if (i < 64 && ((value >> i) & 1)) bytes.back() |= static_cast<uint8_t>(1u << (bits & 7));
        }
    }
};

// Returns the bits needed to hold v: 0 gives 0, 4 gives 3, 8 gives 4.
int bitLength(uint32_t v) {
    int r = 0;
    for (; v; v >>= 1) ++r;
    return r;
}
}  // namespace

std::vector<uint8_t> handmadeSetupPacket(uint32_t books, uint32_t dim, uint32_t entries) {
    bitWriter w;
    w.put(5, 8);
    for (const char c : std::string("vorbis")) w.put(static_cast<uint8_t>(c), 8);
    w.put(books - 1, 8);
    // A complete tree: `shorter` codes one bit shorter than the rest.
    const int longest = bitLength(entries - 1);
    // With entries = 5: longest = bitLength(4) = 3 and shorter = 8 − 5 = 3. That gives three 2-bit
    // codes and two 3-bit codes, which fill the tree exactly (3/4 + 2/8 = 1). A power of two such
    // as 8 gives shorter = 0 and all codes 3 bits long.
    const uint32_t shorter = (1u << longest) - entries;
    for (uint32_t b = 0; b < books; ++b) {
        w.put(0x564342, 24);
        w.put(dim, 16);
        w.put(entries, 24);
        w.put(1, 1);  // ordered lengths
        if (shorter > 0) {
            // In ordered form the first length is stored minus one. Each run count that follows
            // takes bitLength of the entries still unassigned.
            w.put(static_cast<uint32_t>(longest - 2), 5);
            w.put(shorter, bitLength(entries));
            w.put(entries - shorter, bitLength(entries - shorter));
        } else {
            w.put(static_cast<uint32_t>(longest - 1), 5);
            w.put(entries, bitLength(entries));
        }
        w.put(1, 4);   // lattice lookup
        w.put(0, 32);  // minimum 0
        w.put(0, 32);  // delta 0
        w.put(0, 4);   // one bit per value
        w.put(0, 1);
        uint32_t lattice = 1;
        while (std::pow(static_cast<double>(lattice + 1), static_cast<double>(dim)) <= entries) ++lattice;
        w.put(0, static_cast<int>(lattice));
    }
    // Each count from here on is stored minus one, so every 0 count means one item.
    w.put(0, 6);   // one time-domain entry
    w.put(0, 16);
    w.put(0, 6);   // one floor of type 1, no partitions
    w.put(1, 16);
    w.put(0, 5);
    w.put(0, 2);
    w.put(4, 4);
    w.put(0, 6);   // one residue of type 0 over nothing
    w.put(0, 16);
    w.put(0, 24);
    w.put(0, 24);
    w.put(0, 24);
    w.put(0, 6);
    w.put(0, 8);
    w.put(0, 3);
    w.put(0, 1);
    w.put(0, 6);   // one mapping: one submap, no coupling
    w.put(0, 16);
    w.put(0, 1);
    w.put(0, 1);
    w.put(0, 2);
    w.put(0, 8);
    w.put(0, 8);
    w.put(0, 8);
    w.put(0, 6);   // one mode
    w.put(0, 1);
    w.put(0, 16);
    w.put(0, 16);
    w.put(0, 8);
    // The framing bit ends the packet; the rest of the last byte stays zero.
    w.put(1, 1);   // framing
    return w.bytes;
}

// The encoder supplies only the identification and comment headers for 8 kHz mono. No vorbis_block
// is made because no audio is encoded.
std::vector<uint8_t> handmadeSetupOgg(uint32_t books, uint32_t dim, uint32_t entries) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, 8000, 0.2f) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    std::vector<uint8_t> setup = handmadeSetupPacket(books, dim, entries);
    // The packet points into setup, which stays in scope until the stream is cleared. e_o_s makes
    // the header stream end after this packet.
    codebooks.packet = setup.data();
    codebooks.bytes = static_cast<long>(setup.size());
    codebooks.e_o_s = 1;
    ogg_stream_state os;
    ogg_stream_init(&os, 0x50454c4d);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) appendPage(out, page);
    ogg_stream_clear(&os);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// The table is built on the first call and shared by every later one.
const std::vector<SampleTrack>& sampleTracks() {
    // Playlists in data/config/jukebox.lua name these; "fe_theme" is also the
    // 3-minute track the music benchmark streams.
    static const std::vector<SampleTrack> tracks = {
        {"fe_theme", 44100, 2, 180.0f, 220.0f}, {"green_a", 22050, 1, 6.0f, 330.0f},
        {"green_b", 44100, 2, 5.0f, 262.0f},    {"blue_a", 44100, 4, 4.0f, 196.0f},
        {"yellow_a", 22050, 2, 4.0f, 294.0f},   {"yellow_b", 22050, 1, 5.0f, 392.0f},
        {"yellow_c", 44100, 1, 3.0f, 440.0f},   {"red_a", 44100, 2, 6.0f, 247.0f},
        {"short", 22050, 1, 0.25f, 523.0f},
    };
    return tracks;
}
