/*
 * Tests the ADPCM block decoder and its format checks against blocks made by the encoder tool.
 * Tones, sweeps and noise are encoded, decoded back and compared, either sample by sample or by
 * signal-to-noise ratio. decodeAll walks an encoded buffer block by block with the parameters a
 * player would build, then trims the tail. Hand-built blocks probe step-index clamping, and a
 * table of format fields pins down which layouts adpcmParamsFor accepts or rejects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/win/audio/adpcm.h"
#include "tools/wavebatch/adpcmencoder.h"
#include "tools/wavebatch/wavebatchwriter.h"

namespace {

// blockSamples counts interleaved samples, so it is frames per block times channels; stereo with
// 65 frames gives 130. The output is sized for every whole block, and each block is decoded
// straight into its own slice.
std::vector<int16_t> decodeAll(const AdpcmEncoded& enc, uint32_t channels, uint32_t blockAlign) {
    wsAdpcmParams p{blockAlign, static_cast<uint32_t>(enc.samplesPerBlock) * channels, channels};
    // Integer division drops any partial block at the end of the data.
    uint32_t blocks = static_cast<uint32_t>(enc.data.size() / blockAlign);
    std::vector<int16_t> out(static_cast<size_t>(blocks) * p.blockSamples);
    for (uint32_t b = 0; b < blocks; ++b) decodeBlock(p, &enc.data[b * blockAlign], &out[b * p.blockSamples]);
    // The last block is padded past the end of the source, so the decoded tail beyond totalSamples
    // is cut off.
    out.resize(enc.totalSamples);
    return out;
}

// A 36-byte mono block and a 72-byte stereo block each hold 65 frames, so encoding exactly 65
// frames must give one block.
TEST(Adpcm, BlockSizesGiveTheSampleCounts) {
    std::vector<int16_t> mono = makeTone(22050, 1, 0.01f, 440, 0.5f);
    AdpcmEncoded m = encodeAdpcm(mono.data(), 65, 1, 36);
    ASSERT_EQ(m.samplesPerBlock, 65);
    ASSERT_EQ(m.data.size(), 36u);
    std::vector<int16_t> stereo = makeTone(22050, 2, 0.01f, 440, 0.5f);
    AdpcmEncoded s = encodeAdpcm(stereo.data(), 65, 2, 72);
    ASSERT_EQ(s.samplesPerBlock, 65);
    ASSERT_EQ(s.data.size(), 72u);

    // A sentinel after the block shows that exactly 65 samples (frames) are written.
    std::vector<int16_t> out(131, 0x5555);
    decodeBlock({36, 65, 1}, m.data.data(), out.data());
    // The first decoded sample must match the source exactly, because the block header carries it
    // verbatim.
    EXPECT_EQ(out[0], mono[0]);
    EXPECT_EQ(out[65], 0x5555);
    decodeBlock({72, 130, 2}, s.data.data(), out.data());
    EXPECT_EQ(out[0], stereo[0]);
    EXPECT_EQ(out[1], stereo[1]);
    EXPECT_EQ(out[130], 0x5555);
    for (int i = 80; i < 130; ++i) EXPECT_NEAR(out[i], stereo[i], 2000) << i;  // once the step has adapted
}

// Block sizes run from the smallest to large ones for both channel counts. Noise must keep 10 dB
// of signal-to-noise ratio and sweeps 20 dB.
TEST(Adpcm, EncodedSignalsDecodeCloseToTheirSource) {
    struct Case {
        uint32_t channels;
        uint32_t blockAlign;
        bool noise;
    } cases[] = {{1, 36, false}, {1, 256, false}, {1, 1024, true}, {2, 72, false}, {2, 512, true}, {2, 2048, false}};
    for (const Case& c : cases) {
        std::vector<int16_t> pcm = c.noise ? makeNoise(22050, static_cast<uint16_t>(c.channels), 0.3f, 0.3f, 5)
                                           : makeSweep(22050, static_cast<uint16_t>(c.channels), 0.3f, 100, 3000, 0.6f);
        // The frame count is the interleaved sample count divided by channels.
        AdpcmEncoded enc = encodeAdpcm(pcm.data(), static_cast<uint32_t>(pcm.size() / c.channels), c.channels, c.blockAlign);
        std::vector<int16_t> back = decodeAll(enc, c.channels, c.blockAlign);
        ASSERT_EQ(back.size(), pcm.size());
        double err = 0, sig = 0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            // err sums squared differences and sig sums squared source samples, so
            // 10·log10(sig/err) is the ratio in dB.
            err += std::pow(back[i] - pcm[i], 2);
            sig += std::pow(pcm[i], 2);
        }
        EXPECT_GT(10 * std::log10(sig / err), c.noise ? 10.0 : 20.0) << c.channels << " " << c.blockAlign;
    }
}

// 0x77 packs two codes of 7 per byte. Decoding with index 200 must equal decoding with index 88,
// which shows an out-of-range index is clamped to the last table entry.
TEST(Adpcm, StepIndexAboveTheTableIsHeld) {
    // Header: sample 0, step index 200; codes all 7 (largest positive step).
    std::vector<uint8_t> block(36, 0x77);
    block[0] = block[1] = 0;
    block[2] = 200;
    std::vector<int16_t> out(65);
    decodeBlock({36, 65, 1}, block.data(), out.data());
    // Index 88 (step 32767) saturates at once.
    EXPECT_EQ(out[1], 32767);
    block[2] = 88;
    std::vector<int16_t> same(65);
    decodeBlock({36, 65, 1}, block.data(), same.data());
    EXPECT_EQ(out, same);
}

// For mono, a 36-byte block has 4 header bytes and 32 code bytes. That gives 64 codes plus the
// header sample, so 65 frames pass and 66 fail. Channels outside one or two, align 0, more than
// 4096 frames, or totals the blocks cannot hold or that are not whole frames are rejected. An
// empty data chunk with a zero total passes.
TEST(Adpcm, BindChecksOnTheFormat) {
    auto format = [](uint16_t channels, uint16_t align, uint16_t perBlock) {
        host::WaveFormat f;
        f.channels = channels;
        f.samplesPerSec = 22050;
        f.blockAlign = align;
        f.samples = perBlock;
        return f;
    };
    struct Case {
        host::WaveFormat f;
        uint32_t dataSize;
        uint32_t total;
        bool ok;
    } cases[] = {
        {format(1, 36, 65), 360, 650, true},
        {format(2, 72, 65), 720, 1300, true},
        {format(3, 72, 65), 720, 1300, false},    // 3 channels
        {format(1, 0, 65), 360, 650, false},      // block align 0
        {format(1, 4, 1), 360, 10, false},        // no code byte
        {format(2, 8, 1), 360, 10, false},
        {format(1, 36, 66), 360, 660, false},     // more than the block holds
        {format(1, 2052, 4097), 20520, 100, false},  // over 4096 block samples
        {format(2, 2056, 2049), 20560, 100, false},
        {format(1, 36, 65), 360, 651, false},     // more samples than the blocks give
        {format(2, 72, 65), 720, 1299, false},    // not whole frames
        {format(2, 15, 8), 150, 16, false},       // two channels: the codes past a whole pair of turns
        {format(2, 23, 16), 230, 32, false},
        {format(2, 23, 9), 230, 18, true},
        {format(1, 36, 65), 0, 0, true},
    };
    for (const Case& c : cases) {
        wsAdpcmParams p;
        EXPECT_EQ(adpcmParamsFor(c.f, c.dataSize, c.total, &p), c.ok) << c.f.channels << " " << c.f.blockAlign << " " << c.f.samples;
    }
    // The PCM format derived for playback is 16-bit, so stereo gives 4 bytes per frame and 4 ×
    // 22050 bytes a second.
    host::WaveFormat pcm = adpcmPcmFormat(format(2, 72, 65));
    EXPECT_TRUE(pcm.isPlayablePcm());
    EXPECT_EQ(pcm.blockAlign, 4);
    EXPECT_EQ(pcm.avgBytesPerSec, 4u * 22050);
}

}  // namespace
