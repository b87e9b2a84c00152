/*
 * Turns IMA ADPCM blocks into 16-bit PCM and checks a wave entry's format before any decoding.
 * adpcmParamsFor checks a format against its data and fills the wsAdpcmParams that decodeBlock
 * then needs for every block, and adpcmPcmFormat gives the PCM format the decoded samples are
 * played as. Each channel keeps its own predictor and step index, seeded from its block header and
 * carried code by code through Channel::step.
 */
#include "platform/win/audio/adpcm.h"

#include <cstring>

namespace {
const int16_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Step index change per 4-bit code; the sign bit (8) does not matter, so codes 0-3 step down by
// one and 4-7 step up by 2, 4, 6 or 8.
const int8_t kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct Channel {
    int32_t predictor;
    int32_t index;

    // Adds step/8, plus step, step/2 and step/4 for code bits 4, 2 and 1, negated when bit 8 is
    // set. Example: index 0 (step 7) with code 7 gives 0+7+3+1 = 11 and index 8; code 15 gives
    // -11. The predictor is held to int16 and the index to 0..88.
    int16_t step(uint32_t nibble) {
        int32_t s = kStepTable[index];
        int32_t diff = s >> 3;
        if (nibble & 4) diff += s;
        if (nibble & 2) diff += s >> 1;
        if (nibble & 1) diff += s >> 2;
        predictor += (nibble & 8) ? -diff : diff;
        if (predictor > 32767) predictor = 32767;
        if (predictor < -32768) predictor = -32768;
        index += kIndexTable[nibble & 15];
        if (index < 0) index = 0;
        if (index > 88) index = 88;
        return static_cast<int16_t>(predictor);
    }
};

// A header's step index may be anything up to 255: held to the table like every code.
Channel readHeader(const uint8_t* p) {
    Channel c;
    c.predictor = static_cast<int16_t>(p[0] | (p[1] << 8));
    c.index = p[2] > 88 ? 88 : p[2];
    return c;
}
}  // namespace

void decodeBlock(const wsAdpcmParams& params, const uint8_t* source, int16_t* out) {
    uint32_t limit = params.blockSamples;
    if (limit == 0) return;
    if (params.channels == 1) {
        Channel c = readHeader(source);
        out[0] = static_cast<int16_t>(c.predictor);
        uint32_t n = 1;
        const uint8_t* codes = source + 4;
        uint32_t bytes = params.blockSamples / 2;
        // Low nibble first; the n < limit checks stop at blockSamples, so a high nibble past it is
        // dropped.
        for (uint32_t i = 0; i < bytes && n < limit; ++i) {
            out[n++] = c.step(codes[i] & 15);
            if (n < limit) out[n++] = c.step(codes[i] >> 4);
        }
        return;
    }
    // Anything other than one channel is decoded as two.
    Channel left = readHeader(source);
    Channel right = readHeader(source + 4);
    out[0] = static_cast<int16_t>(left.predictor);
    if (limit > 1) out[1] = static_cast<int16_t>(right.predictor);
    const uint8_t* group = source + 8;
    // Each 8-byte group gives 8 samples per channel, 16 interleaved values after the two header
    // samples; blockSamples 18 takes one group.
    uint32_t groups = params.blockSamples / 16;
    for (uint32_t g = 0; g < groups; ++g, group += 8) {
        uint32_t base = 2 + g * 16;
        for (uint32_t k = 0; k < 4; ++k) {
            // Left byte k fills left frames 2k and 2k+1 (even slots i and i+2), and right byte 4+k
            // fills the odd slots i+1 and i+3.
            uint32_t i = base + k * 4;
            if (i < limit) out[i] = left.step(group[k] & 15);
            if (i + 2 < limit) out[i + 2] = left.step(group[k] >> 4);
            if (i + 1 < limit) out[i + 1] = right.step(group[4 + k] & 15);
            if (i + 3 < limit) out[i + 3] = right.step(group[4 + k] >> 4);
        }
    }
}

bool adpcmParamsFor(const host::WaveFormat& f, uint32_t dataSize, uint32_t totalSamples, wsAdpcmParams* params) {
    if (f.channels != 1 && f.channels != 2) return false;
    uint32_t ch = f.channels;
    if (f.blockAlign < 4 * ch + 1) return false;
    if (f.samples == 0) return false;
    // Each channel: its header sample and two per code byte. Two channels take
    // their codes in turns of four bytes each, and the decoder reads whole
    // turns: a block's bytes past its last whole pair of turns give nothing
    // (counting them let a block be read one turn past its end).
    uint64_t perChannel = ch == 1 ? 1 + 2ull * (f.blockAlign - 4) : 1 + 8ull * ((f.blockAlign - 8) / 8);
    if (f.samples > perChannel) return false;
    uint32_t blockSamples = static_cast<uint32_t>(f.samples) * ch;
    if (blockSamples > kAdpcmMaxBlockSamples) return false;
    if (f.samplesPerSec < host::kMinSampleRate || f.samplesPerSec > host::kMaxSampleRate) return false;
    uint64_t blocks = dataSize / f.blockAlign;
    // A partial block at the data's end is not counted; totalSamples counts interleaved values, so
    // it must be a whole number of frames.
    if (totalSamples > blocks * blockSamples) return false;
    if (totalSamples % ch != 0) return false;
    params->blockAlign = f.blockAlign;
    params->blockSamples = blockSamples;
    params->channels = ch;
    return true;
}

host::WaveFormat adpcmPcmFormat(const host::WaveFormat& f) {
    host::WaveFormat pcm = f;
    pcm.bitsPerSample = 16;
    pcm.blockAlign = static_cast<uint16_t>(f.channels * 2);
    pcm.avgBytesPerSec = pcm.blockAlign * f.samplesPerSec;
    // samples is set to 16 along with bitsPerSample, and the PCM sub-format replaces the ADPCM
    // one.
    pcm.samples = 16;
    std::memcpy(pcm.subFormat, host::kSubFormatPcm, 16);
    return pcm;
}
