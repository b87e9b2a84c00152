/*
 * Gives each mixer result a printable name, maps channel counts to standard speaker masks, and
 * converts wave formats. pcm builds an extensible integer format; read and write move a format to
 * and from the 40-byte little-endian stored layout; isPlayablePcm checks it against the mixer's
 * limits. Equality compares the written bytes, so read, write and operator== must keep the same
 * field order and offsets.
 */
#include "platform/host/audio/audiotypes.h"

namespace host {

// isPlayablePcm and isAdpcm compare all 16 bytes, so only an exact match counts.
const uint8_t kSubFormatPcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                   0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
const uint8_t kSubFormatAdpcm[16] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                     0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

const char* audioResultName(AudioResult result) {
    switch (result) {
        case AudioResult::Ok: return "OK";
        case AudioResult::InvalidCall: return "AUDIO_INVALID_CALL";
        case AudioResult::UnsupportedFormat: return "AUDIO_UNSUPPORTED_FORMAT";
        case AudioResult::OutOfRange: return "AUDIO_OUT_OF_RANGE";
        case AudioResult::QueueFull: return "AUDIO_QUEUE_FULL";
        case AudioResult::DeviceFailed: return "AUDIO_DEVICE_FAILED";
        case AudioResult::EngineFailed: return "AUDIO_ENGINE_FAILED";
        case AudioResult::InjectedFault: return "AUDIO_INJECTED_FAULT";
    }
    // Reached only for a value outside the enumerators, such as an int32_t cast from stored data.
    return "AUDIO_UNKNOWN_ERROR";
}

uint32_t standardChannelMask(uint32_t channels) {
    switch (channels) {
        case 1: return 0x4;    // front centre
        case 2: return 0x3;    // front left, right
        case 4: return 0x33;   // front and back pairs
        case 6: return 0x3F;   // 5.1
        case 8: return 0xFF;   // 7.1 with front-of-centre pair
        default: return 0;
    }
}

namespace {
// Assembles bytes one at a time, so the stored layout reads the same on any host byte order or
// alignment.
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

WaveFormat WaveFormat::pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    WaveFormat f;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    // Worked: 2 channels of 16 bits give blockAlign 4, and at 48000 Hz avgBytesPerSec is 192000.
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = f.blockAlign * rate;
    f.samples = bits;
    // Counts without a standard mask, such as 3, 5 or 7, leave channelMask 0.
    f.channelMask = standardChannelMask(channels);
    // formatTag and extraSize keep their extensible defaults, 0xFFFE and 22.
    std::memcpy(f.subFormat, kSubFormatPcm, 16);
    return f;
}

// b must hold kBytes bytes. No field is checked here; isPlayablePcm is where a format is rejected.
WaveFormat WaveFormat::read(const uint8_t* b) {
    WaveFormat f;
    f.formatTag = get16(b);
    f.channels = get16(b + 2);
    f.samplesPerSec = get32(b + 4);
    f.avgBytesPerSec = get32(b + 8);
    f.blockAlign = get16(b + 12);
    f.bitsPerSample = get16(b + 14);
    f.extraSize = get16(b + 16);
    f.samples = get16(b + 18);
    f.channelMask = get32(b + 20);
    std::memcpy(f.subFormat, b + 24, 16);
    return f;
}

void WaveFormat::write(uint8_t* b) const {
    put16(b, formatTag);
    put16(b + 2, channels);
    put32(b + 4, samplesPerSec);
    put32(b + 8, avgBytesPerSec);
    put16(b + 12, blockAlign);
    put16(b + 14, bitsPerSample);
    put16(b + 16, extraSize);
    put16(b + 18, samples);
    put32(b + 20, channelMask);
    std::memcpy(b + 24, subFormat, 16);
}

bool WaveFormat::isPlayablePcm() const {
    // An extensible format counts as PCM only by its sub-format. A plain PCM tag skips the
    // sub-format check.
    if (formatTag == kWaveTagExtensible) {
        if (std::memcmp(subFormat, kSubFormatPcm, 16) != 0) return false;
    } else if (formatTag != kWaveTagPcm) {
        return false;
    }
    if (channels < 1 || channels > kMaxChannels) return false;
    if (bitsPerSample != 8 && bitsPerSample != 16) return false;
    if (samplesPerSec < kMinSampleRate || samplesPerSec > kMaxSampleRate) return false;
    // Worked: 2 channels of 8 bits need blockAlign exactly 2, so padded blocks are refused.
    // avgBytesPerSec is not checked.
    return blockAlign == channels * bitsPerSample / 8;
}

// Comparing the serialised bytes makes every stored field count, including the whole subFormat,
// and leaves out any struct padding.
bool operator==(const WaveFormat& a, const WaveFormat& b) {
    uint8_t x[WaveFormat::kBytes];
    uint8_t y[WaveFormat::kBytes];
    a.write(x);
    b.write(y);
    return std::memcmp(x, y, sizeof x) == 0;
}

}  // namespace host
