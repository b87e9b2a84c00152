// Writes "audio.wavebatch" files and IMA ADPCM WAV files, and makes the damaged
// variants the reader must refuse.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/audio/audiotypes.h"

struct WaveBatchEntry {
    std::string name;
    host::WaveFormat format;
    std::vector<uint32_t> markers;
    std::vector<uint8_t> data;
    uint32_t totalSamples = 0;  // decoded 16-bit samples, all channels
};

// A PCM entry of 16-bit interleaved samples.
WaveBatchEntry pcmEntry(const std::string& name, const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate);
// An IMA ADPCM entry made by our encoder; an empty entry when the block size does not fit.
WaveBatchEntry adpcmEntry(const std::string& name, const std::vector<int16_t>& samples, uint16_t channels,
                          uint32_t rate, uint32_t blockAlign);

std::vector<uint8_t> writeWaveBatch(const std::vector<WaveBatchEntry>& entries);

// An ADPCM entry as an IMA ADPCM WAV file (format tag 0x11, "fact" chunk), or a PCM
// entry as a plain PCM WAV file.
std::vector<uint8_t> writeWav(const WaveBatchEntry& entry);

// Damage applied to a written batch (of at least one entry; the first one is damaged).
enum class BatchDamage {
    BigEndianMark,     // bytes FE FF
    Version3,
    DataOneByteShort,  // the file ends one byte early
    NameOutside,       // name offset past the names block
    NameUnterminated,  // the names block has no terminator after the name
    MarkersOutside,    // first marker + count past the table
    DataOutside,       // data offset + size past the sample data
    HugeCounts,        // entry and marker counts far beyond the file
    Adpcm3Channels,    // refused when bound
    BlockAlignZero,
    TooManySamplesPerBlock,
};
std::vector<uint8_t> damageWaveBatch(std::vector<uint8_t> bytes, BatchDamage damage);

// Test signals, 16-bit interleaved (the same signal on every channel, noise differs).
std::vector<int16_t> makeTone(uint32_t rate, uint16_t channels, float seconds, float frequency, float level);
std::vector<int16_t> makeSweep(uint32_t rate, uint16_t channels, float seconds, float from, float to, float level);
std::vector<int16_t> makeNoise(uint32_t rate, uint16_t channels, float seconds, float level, uint32_t seed);
