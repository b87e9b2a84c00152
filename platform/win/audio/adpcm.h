// IMA ADPCM blocks to 16-bit PCM, as the wave batches store them: per channel a 4-byte
// header (first sample, step index, one unused byte), then 4-bit codes, low nibble
// first; stereo interleaves 4 bytes of left and 4 of right.
#pragma once
#include <cstdint>

#include "platform/host/audio/audiotypes.h"

struct wsAdpcmParams {
    uint32_t blockAlign = 0;    // bytes per block
    uint32_t blockSamples = 0;  // samples per block × channels
    uint32_t channels = 0;      // 1 or 2
};

// The largest block the streaming takes: four chunks must fit 16384 samples.
constexpr uint32_t kAdpcmMaxBlockSamples = 4096;

// Decodes one block: writes blockSamples samples to out (never more, even when the
// block's codes would give one more).
void decodeBlock(const wsAdpcmParams& params, const uint8_t* source, int16_t* out);

// The checks a bound entry passes before anything is decoded: 1 or 2 channels, a
// block of at least one header and one code byte per channel, no more samples per
// block than the block holds and at most 4096 block samples, and a decoded length
// that the blocks can give. Fills params when it passes.
bool adpcmParamsFor(const host::WaveFormat& format, uint32_t dataSize, uint32_t totalSamples, wsAdpcmParams* params);

// The same entry's format as 16-bit PCM for the voice.
host::WaveFormat adpcmPcmFormat(const host::WaveFormat& format);
