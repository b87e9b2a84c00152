/*
 * Builds wave-batch entries and writes them out. pcmEntry and adpcmEntry turn interleaved samples
 * from makeTone, makeSweep or makeNoise into an entry with a format and bytes. writeWaveBatch lays
 * all entries into one little-endian file, and writeWav writes a single entry as a RIFF WAVE file.
 * damageWaveBatch breaks a written batch in one chosen way. The batch holds a 24-byte header,
 * zero-terminated names, 32-bit markers, one fixed-size record per entry and then all the data,
 * with records pointing into the tables by offset.
 */
#include "tools/wavebatch/wavebatchwriter.h"

#include <cmath>
#include <cstring>

#include "tools/wavebatch/adpcmencoder.h"

namespace {
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
// The 8 bytes of magic, byte-order mark and version, followed by four 4-byte values: entry count,
// name table size, marker count and data size.
constexpr size_t kHeader = 24;
}  // namespace

WaveBatchEntry pcmEntry(const std::string& name, const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate) {
    WaveBatchEntry e;
    e.name = name;
    e.format = host::WaveFormat::pcm(channels, rate, 16);
    // Two little-endian bytes per sample. totalSamples counts every channel's samples, so 100
    // stereo frames give 200.
    e.data.resize(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        e.data[2 * i] = static_cast<uint8_t>(samples[i] & 0xFF);
        e.data[2 * i + 1] = static_cast<uint8_t>((samples[i] >> 8) & 0xFF);
    }
    e.totalSamples = static_cast<uint32_t>(samples.size());
    return e;
}

WaveBatchEntry adpcmEntry(const std::string& name, const std::vector<int16_t>& samples, uint16_t channels,
                          uint32_t rate, uint32_t blockAlign) {
    WaveBatchEntry e;
    e.name = name;
    // Only whole frames are passed on.
    AdpcmEncoded enc = encodeAdpcm(samples.data(), static_cast<uint32_t>(samples.size() / channels), channels, blockAlign);
    if (enc.data.empty()) return e;
    host::WaveFormat& f = e.format;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.blockAlign = static_cast<uint16_t>(blockAlign);
    f.bitsPerSample = 4;
    f.samples = enc.samplesPerBlock;
    // Computed in 64 bits so rate times blockAlign cannot wrap. 22050 Hz with 256-byte blocks of
    // 505 samples gives 11177.
    f.avgBytesPerSec = static_cast<uint32_t>(static_cast<uint64_t>(rate) * blockAlign / enc.samplesPerBlock);
    f.channelMask = host::standardChannelMask(channels);
    std::memcpy(f.subFormat, host::kSubFormatAdpcm, 16);
    e.data = std::move(enc.data);
    e.totalSamples = enc.totalSamples;
    return e;
}

std::vector<uint8_t> writeWaveBatch(const std::vector<WaveBatchEntry>& entries) {
    std::vector<uint8_t> names;
    std::vector<uint32_t> markers;
    std::vector<uint8_t> data;
    std::vector<uint8_t> records;
    for (const WaveBatchEntry& e : entries) {
        uint8_t format[host::WaveFormat::kBytes];
        e.format.write(format);
        records.insert(records.end(), format, format + sizeof format);
        // Offsets are taken before this entry is appended. Entry 2's name offset is therefore the
        // length of the earlier names plus their zeros. The marker offset counts markers, not
        // bytes.
        put32(records, static_cast<uint32_t>(names.size()));
        names.insert(names.end(), e.name.begin(), e.name.end());
        names.push_back(0);
        put32(records, static_cast<uint32_t>(markers.size()));
        put32(records, static_cast<uint32_t>(e.markers.size()));
        markers.insert(markers.end(), e.markers.begin(), e.markers.end());
        put32(records, static_cast<uint32_t>(data.size()));
        put32(records, static_cast<uint32_t>(e.data.size()));
        data.insert(data.end(), e.data.begin(), e.data.end());
        put32(records, e.totalSamples);
        put32(records, 0);
    }
    // Byte 6 holds version 4. Bytes 4 and 5 are the byte-order mark that BigEndianMark swaps.
    std::vector<uint8_t> out = {'T', 'A', 'B', 'X', 0xFF, 0xFE, 4, 0};
    put32(out, static_cast<uint32_t>(entries.size()));
    put32(out, static_cast<uint32_t>(names.size()));
    put32(out, static_cast<uint32_t>(markers.size()));
    put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), names.begin(), names.end());
    for (uint32_t m : markers) put32(out, m);
    out.insert(out.end(), records.begin(), records.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> writeWav(const WaveBatchEntry& e) {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    const host::WaveFormat& f = e.format;
    if (f.isAdpcm()) {
        // This is the IMA ADPCM fmt chunk: tag 0x11, 4 bits per sample and 2 extra bytes holding
        // samples per block. The fact chunk that follows holds frames, so 1000 stereo samples give
        // 500.
        put32(out, 20);
        put16(out, 0x11);
        put16(out, f.channels);
        put32(out, f.samplesPerSec);
        put32(out, f.avgBytesPerSec);
        put16(out, f.blockAlign);
        put16(out, 4);
        put16(out, 2);
        put16(out, f.samples);
        out.insert(out.end(), {'f', 'a', 'c', 't'});
        put32(out, 4);
        put32(out, e.totalSamples / f.channels);
    } else {
        put32(out, 16);
        put16(out, 1);
        put16(out, f.channels);
        put32(out, f.samplesPerSec);
        put32(out, f.avgBytesPerSec);
        put16(out, f.blockAlign);
        put16(out, f.bitsPerSample);
    }
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, static_cast<uint32_t>(e.data.size()));
    out.insert(out.end(), e.data.begin(), e.data.end());
    // The pad byte makes the length even. It is outside the data chunk's size but inside the RIFF
    // size patched next, which is the total minus 8.
    if (out.size() % 2) out.push_back(0);
    set32(out, 4, static_cast<uint32_t>(out.size() - 8));
    return out;
}

std::vector<uint8_t> damageWaveBatch(std::vector<uint8_t> b, BatchDamage damage) {
    uint32_t namesSize = get32(b, 12);
    uint32_t markerCount = get32(b, 16);
    uint32_t dataSize = get32(b, 20);
    // Start of the first record, which all cases but the header ones change. After its 40-byte
    // format come the name offset (40), marker index (44), marker count (48), data offset (52) and
    // data size (56).
    size_t entry = kHeader + namesSize + 4ull * markerCount;
    switch (damage) {
        case BatchDamage::BigEndianMark:
            b[4] = 0xFE;
            b[5] = 0xFF;
            break;
        case BatchDamage::Version3:
            b[6] = 3;
            break;
        case BatchDamage::DataOneByteShort:
            b.pop_back();
            break;
        case BatchDamage::NameOutside:
            set32(b, entry + 40, namesSize);
            break;
        case BatchDamage::NameUnterminated:
            for (size_t i = kHeader; i < kHeader + namesSize; ++i) b[i] = 'x';
            break;
        case BatchDamage::MarkersOutside:
            // The range starts at the end of its table and has a length of 1, so it ends past the
            // table. DataOutside does the same with the data.
            set32(b, entry + 44, markerCount);
            set32(b, entry + 48, 1);
            break;
        case BatchDamage::DataOutside:
            set32(b, entry + 52, dataSize);
            set32(b, entry + 56, 1);
            break;
        case BatchDamage::HugeCounts:
            set32(b, 8, 0x7FFFFFFF);
            set32(b, 16, 0x3FFFFFFF);
            break;
        case BatchDamage::Adpcm3Channels:
            b[entry + 2] = 3;
            break;
        case BatchDamage::BlockAlignZero:
            b[entry + 12] = 0;
            b[entry + 13] = 0;
            break;
        case BatchDamage::TooManySamplesPerBlock: {
            uint32_t spb = b[entry + 18] | (b[entry + 19] << 8);
            spb += 2;
            b[entry + 18] = static_cast<uint8_t>(spb);
            b[entry + 19] = static_cast<uint8_t>(spb >> 8);
            break;
        }
    }
    return b;
}

std::vector<int16_t> makeTone(uint32_t rate, uint16_t channels, float seconds, float frequency, float level) {
    return makeSweep(rate, channels, seconds, frequency, frequency, level);
}

std::vector<int16_t> makeSweep(uint32_t rate, uint16_t channels, float seconds, float from, float to, float level) {
    uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
    double phase = 0.0;
    for (uint32_t i = 0; i < frames; ++i) {
        // t runs from 0 to 1 over the frames, so the frequency moves linearly from 'from' to 'to'.
        // The phase accumulates, so the wave stays continuous while the frequency changes. At 8000
        // Hz and 440 Hz, each frame adds about 0.346 radians.
        double t = frames > 1 ? static_cast<double>(i) / (frames - 1) : 0.0;
        double f = from + (to - from) * t;
        phase += 2.0 * M_PI * f / rate;
        int16_t s = static_cast<int16_t>(std::lrint(32767.0 * level * std::sin(phase)));
        for (uint16_t c = 0; c < channels; ++c) out[static_cast<size_t>(i) * channels + c] = s;
    }
    return out;
}

std::vector<int16_t> makeNoise(uint32_t rate, uint16_t channels, float seconds, float level, uint32_t seed) {
    uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
    // A zero seed becomes 1. Each sample, on every channel, takes its own step, so channels
    // differ, unlike in makeSweep.
    uint32_t state = seed ? seed : 1;
    for (int16_t& s : out) {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state divided by 2^23 give 0 up to just under 2. So v runs from
        // -1 to just under 1 before level scales it.
        float v = (static_cast<float>(state >> 8) / 8388608.0f - 1.0f) * level;
        s = static_cast<int16_t>(std::lrint(v * 32767.0f));
    }
    return out;
}
