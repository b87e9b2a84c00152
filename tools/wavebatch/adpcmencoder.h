// IMA ADPCM encoder for test fixtures and the sample data: 16-bit PCM frames into
// blocks of a chosen size, in the layout the wave batches store.
#pragma once
#include <cstdint>
#include <vector>

struct AdpcmEncoded {
    std::vector<uint8_t> data;
    uint16_t samplesPerBlock = 0;  // per channel
    uint32_t totalSamples = 0;     // all channels, the real ones (the last block is padded)
};

// Samples per block (per channel) a block of that size holds; 0 when the size does not
// fit the layout (mono: at least 5 bytes; stereo: 8 + a multiple of 8, at least 16).
uint16_t adpcmSamplesPerBlock(uint32_t channels, uint32_t blockAlign);

// Interleaved frames; channels 1 or 2. Empty data for a block size that does not fit.
AdpcmEncoded encodeAdpcm(const int16_t* pcm, uint32_t frames, uint32_t channels, uint32_t blockAlign);
