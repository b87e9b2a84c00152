/*
 * Checks the IMA ADPCM block decoder against sox's decoding of the same files. readWav walks a
 * RIFF file's chunks into a Wav. ourDecode runs decodeBlock over each whole block and trims the
 * result to the frame count from "fact". pcm reads sox's 16-bit output. The test compares the two
 * sample by sample for each fixture pair, allowing sox's output to run longer by less than one
 * block.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win/audio/adpcm.h"

namespace {

// tag is the format tag from "fmt "; the test expects 0x11 for ADPCM input and 1 for sox's PCM
// output. samplesPerBlock is read only for 0x11 files.
struct Wav {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint16_t blockAlign = 0;
    uint16_t samplesPerBlock = 0;
    uint32_t frames = 0;  // from "fact", or the data size for PCM
    std::vector<uint8_t> data;
};

// Little-endian reads. p[3] is widened before the 24-bit shift so a top byte of 0x80 or more
// cannot shift into an int's sign bit: bytes 01 00 00 80 give 0x80000001.
uint32_t get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Reads the whole file and fails if it does not start with "RIFF" or if a chunk claims more bytes
// than remain. A missing file reads as empty and fails the size check. Chunks other than "fmt ",
// "fact" and "data" are skipped.
bool readWav(const std::string& path, Wav& wav) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        uint32_t size = get32(&b[at + 4]);
        const uint8_t* body = &b[at + 8];
        if (at + 8 + size > b.size()) return false;
        if (!std::memcmp(&b[at], "fmt ", 4)) {
            wav.tag = get16(body);
            wav.channels = get16(body + 2);
            // In the fmt body, block align sits at offset 12 and the IMA samples-per-block word at
            // offset 18.
            wav.blockAlign = get16(body + 12);
            if (wav.tag == 0x11) wav.samplesPerBlock = get16(body + 18);
        } else if (!std::memcmp(&b[at], "fact", 4)) {
            wav.frames = get32(body);
        } else if (!std::memcmp(&b[at], "data", 4)) {
            wav.data.assign(body, body + size);
        }
        // Chunks are padded to an even size, so a 5-byte chunk advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    // For 16-bit stereo, blockAlign is 4, so 4000 data bytes give 1000 frames.
    if (wav.tag == 1) wav.frames = static_cast<uint32_t>(wav.data.size() / wav.blockAlign);
    return true;
}

// A trailing partial block is dropped by the integer division. The resize then cuts the padding of
// the last block. For example, 3 stereo blocks of 505 samples per channel decode to 3030 values,
// and 1400 frames keep 2800 of them.
std::vector<int16_t> ourDecode(const Wav& w) {
    wsAdpcmParams p{w.blockAlign, static_cast<uint32_t>(w.samplesPerBlock) * w.channels, w.channels};
    size_t blocks = w.data.size() / w.blockAlign;
    std::vector<int16_t> out(blocks * p.blockSamples);
    for (size_t b = 0; b < blocks; ++b) decodeBlock(p, &w.data[b * w.blockAlign], &out[b * p.blockSamples]);
    out.resize(static_cast<size_t>(w.frames) * w.channels);
    return out;
}

// Reads the data as little-endian int16 pairs; an odd last byte is ignored.
std::vector<int16_t> pcm(const Wav& w) {
    std::vector<int16_t> out(w.data.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(get16(&w.data[2 * i]));
    return out;
}

// Pairs of an IMA ADPCM file and sox's 16-bit decoding of it, made by the build.
TEST(SoxFixtures, OurDecodingEqualsSoxSampleForSample) {
    const char* binary = std::getenv("PELMAR_BINARY_DIR");
    ASSERT_TRUE(binary);
    const std::string dir = std::string(binary) + "/tests/platform/win/audio/sox/";
    const char* names[] = {"soxmono", "soxstereo", "mono36", "mono256", "mono1024", "stereo72", "stereo512", "stereo2048"};
    for (const char* name : names) {
        Wav adpcm, decoded;
        ASSERT_TRUE(readWav(dir + name + ".wav", adpcm)) << name;
        ASSERT_TRUE(readWav(dir + name + ".pcm.wav", decoded)) << name;
        ASSERT_EQ(adpcm.tag, 0x11) << name;
        ASSERT_EQ(decoded.tag, 1) << name;
        std::vector<int16_t> ours = ourDecode(adpcm);
        std::vector<int16_t> theirs = pcm(decoded);
        // sox decodes whole blocks and ignores the decoded length the file gives.
        ASSERT_GE(theirs.size(), ours.size()) << name;
        // The excess must stay under one block: with 505 samples per block in stereo, at most 1009
        // extra values.
        ASSERT_LT(theirs.size(), ours.size() + static_cast<size_t>(adpcm.samplesPerBlock) * adpcm.channels) << name;
        for (size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i], theirs[i]) << name << " sample " << i;
    }
}

}  // namespace
