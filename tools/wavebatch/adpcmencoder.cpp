/*
 * Encodes 16-bit PCM into IMA ADPCM blocks. Each block starts with 4 bytes per channel (the first
 * sample little-endian, the current step index, a zero) and then holds 4-bit codes for the other
 * samples. A State per channel keeps the predictor and step index. The predictor restarts at each
 * block's first sample, while the index carries over from the previous block.
 */
#include "tools/wavebatch/adpcmencoder.h"

#include <algorithm>

namespace {
const int16_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// How far the step index moves after each code. Magnitudes 0 to 3 lower it by one, and 4 to 7
// raise it by 2, 4, 6 or 8. The sign bit 8 has no effect.
const int8_t kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct State {
    int32_t predictor = 0;
    int32_t index = 0;

    // Splits the difference from the predictor into sign bit 8 and magnitude bits 4, 2 and 1 of
    // the step, then rebuilds it as a decoder would. Example at index 0 (step 7), predictor 0,
    // sample 20: bits 4, 2 and 1 are set, giving code 7. The rebuilt difference is 0 + 7 + 3 + 1 =
    // 11, so the predictor becomes 11 and the index 8.
    uint8_t encode(int32_t sample) {
        int32_t step = kStepTable[index];
        int32_t diff = sample - predictor;
        uint8_t nibble = 0;
        if (diff < 0) {
            nibble = 8;
            diff = -diff;
        }
        if (diff >= step) {
            nibble |= 4;
            diff -= step;
        }
        if (diff >= step >> 1) {
            nibble |= 2;
            diff -= step >> 1;
        }
        if (diff >= step >> 2) nibble |= 1;
        // Track exactly what a decoder will rebuild.
        int32_t d = step >> 3;
        if (nibble & 4) d += step;
        if (nibble & 2) d += step >> 1;
        if (nibble & 1) d += step >> 2;
        predictor = std::clamp(predictor + ((nibble & 8) ? -d : d), -32768, 32767);
        index = std::clamp(index + kIndexTable[nibble], 0, 88);
        return nibble;
    }
};
}  // namespace

uint16_t adpcmSamplesPerBlock(uint32_t channels, uint32_t blockAlign) {
    // Mono uses a 4-byte header and two codes per byte, plus the header sample. So 36 bytes hold
    // (36 - 4) * 2 + 1 = 65 samples.
    if (channels == 1) return blockAlign >= 5 && blockAlign <= 4096 ? static_cast<uint16_t>((blockAlign - 4) * 2 + 1) : 0;
    // Stereo's blockAlign - 8 code bytes carry two codes each for two channels, which gives
    // blockAlign - 8 samples per channel plus the header's one. So 72 bytes hold 65. The multiple
    // of 8 keeps the groups whole.
    if (channels == 2)
        return blockAlign >= 16 && (blockAlign - 8) % 8 == 0 && blockAlign <= 4096 ? static_cast<uint16_t>(blockAlign - 8 + 1)
                                                                                  : 0;
    return 0;
}

AdpcmEncoded encodeAdpcm(const int16_t* pcm, uint32_t frames, uint32_t channels, uint32_t blockAlign) {
    AdpcmEncoded out;
    uint16_t perBlock = adpcmSamplesPerBlock(channels, blockAlign);
    if (perBlock == 0) return out;
    out.samplesPerBlock = perBlock;
    out.totalSamples = frames * channels;
    uint32_t blocks = (frames + perBlock - 1) / perBlock;
    out.data.assign(static_cast<size_t>(blocks) * blockAlign, 0);
    // Frames past the end read as silence, which pads the last block.
    auto sampleAt = [&](uint32_t frame, uint32_t c) -> int32_t { return frame < frames ? pcm[frame * channels + c] : 0; };
    State state[2];
    for (uint32_t b = 0; b < blocks; ++b) {
        uint8_t* block = &out.data[static_cast<size_t>(b) * blockAlign];
        uint32_t first = b * perBlock;
        for (uint32_t c = 0; c < channels; ++c) {
            int32_t s = sampleAt(first, c);
            state[c].predictor = s;
            block[4 * c] = static_cast<uint8_t>(s & 0xFF);
            block[4 * c + 1] = static_cast<uint8_t>((s >> 8) & 0xFF);
            block[4 * c + 2] = static_cast<uint8_t>(state[c].index);
            block[4 * c + 3] = 0;
        }
        uint8_t* codes = block + 4 * channels;
        if (channels == 1) {
            for (uint32_t i = 1; i < perBlock; i += 2) {
                uint8_t lo = state[0].encode(sampleAt(first + i, 0));
                uint8_t hi = i + 1 < perBlock ? state[0].encode(sampleAt(first + i + 1, 0)) : 0;
                codes[(i - 1) / 2] = static_cast<uint8_t>(lo | (hi << 4));
            }
        } else {
            uint32_t groups = (perBlock - 1) / 8;
            for (uint32_t g = 0; g < groups; ++g)
                for (uint32_t c = 0; c < 2; ++c)
                    for (uint32_t k = 0; k < 4; ++k) {
                        // Group g covers samples 1 + 8g to 8 + 8g of the block. Each channel gets
                        // 4 bytes of the group, and byte k holds samples 2k and 2k + 1, low nibble
                        // first.
                        uint32_t i = first + 1 + g * 8 + k * 2;
                        uint8_t lo = state[c].encode(sampleAt(i, c));
                        uint8_t hi = state[c].encode(sampleAt(i + 1, c));
                        codes[g * 8 + c * 4 + k] = static_cast<uint8_t>(lo | (hi << 4));
                    }
        }
    }
    return out;
}
