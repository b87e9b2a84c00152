// Ogg Vorbis writer for test fixtures and the sample music: generated tones encoded
// with libvorbisenc into a byte array (a fixed stream serial, so the bytes are the same
// on every run), and damaged variants of an encoded file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Interleaved 16-bit tone: channel c plays frequency × (c + 1) at the given level.
std::vector<int16_t> makeToneTrack(uint32_t rate, uint32_t channels, float seconds, float frequency, float level);

// Encodes interleaved 16-bit PCM; empty on failure (e.g. a channel count the encoder
// refuses).
std::vector<uint8_t> encodeOgg(const std::vector<int16_t>& pcm, uint32_t channels, uint32_t rate,
                               float quality = 0.2f);

// The encoded tone in one call.
std::vector<uint8_t> toneOgg(uint32_t rate, uint32_t channels, float seconds, float frequency);

// The first `keep` bytes of a file (a track that ends early).
std::vector<uint8_t> truncated(const std::vector<uint8_t>& ogg, size_t keep);
// Bytes that are no Ogg stream at all.
std::vector<uint8_t> garbage(size_t size, uint32_t seed);

// A stream of the three headers only (8 kHz mono), whose setup header is written by
// hand: `books` codebooks of `entries` entries and `dim` dimensions each (a complete
// code tree, a one-value lattice lookup), one floor, residue, mapping and mode. Valid
// for the decoder at any size, so large sizes make a file that costs the decoder
// entries x dim values per codebook before the first sample.
std::vector<uint8_t> handmadeSetupOgg(uint32_t books, uint32_t dim, uint32_t entries);
// The setup packet of that stream on its own.
std::vector<uint8_t> handmadeSetupPacket(uint32_t books, uint32_t dim, uint32_t entries);

// One sample track of the build: loose file audio/music/<name>.ogg.
struct SampleTrack {
    std::string name;
    uint32_t rate;
    uint32_t channels;
    float seconds;
    float frequency;
};
const std::vector<SampleTrack>& sampleTracks();
