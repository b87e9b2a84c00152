// The mixer's fast paths (fixed-point resampling in 128- and 256-bit vectors, stereo
// low-passes run side by side, the one-run identity mix) against its general
// per-frame paths: over a table of rates, ratios, matrices, filters, voice counts and
// buffer layouts, the two give the same output bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/audio/audioengine.h"
#include "platform/host/audio/sourcevoice.h"

using namespace host;

namespace {

std::vector<int16_t> noise(size_t samples, uint32_t seed) {
    std::vector<int16_t> s(samples);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < samples; ++i) {
        x = x * 1664525u + 1013904223u;
        s[i] = static_cast<int16_t>(static_cast<int32_t>(x >> 16) - 32768);
    }
    return s;
}

struct Case {
    const char* name;
    uint16_t channels;
    uint32_t sourceRate;
    uint32_t deviceRate;
    float ratio;
    float laterRatio;  // set after the first part of the render
    bool fullMatrix;
    FilterParams filter;
    uint32_t voices;
    bool looped;      // a loop region, endlessly
    bool twoBuffers;  // two short buffers one after the other
    bool lastIdle = false;  // the last voice never started
};

const float kGameCutoff = 2.0f * std::sin(3.14159265f * 640.0f / 44100.0f);

const Case kCases[] = {
    {"one voice, identity", 2, 48000, 48000, 1.0f, 1.0f, false, {}, 1, false, true},
    {"identity, the last voice idle", 2, 48000, 48000, 1.0f, 1.0f, false, {}, 3, false, false, true},
    {"low-passes, the last voice idle", 2, 48000, 48000, 1.37f, 1.0f, true, {0.3f, 0.7f}, 4, false, false, true},
    {"equal rates, identity", 2, 48000, 48000, 1.0f, 1.0f, false, {}, 3, false, false},
    {"bench-like ratio, full, low-pass", 2, 48000, 48000, 1.37f, 1.37f, true, {0.3f, 0.7f}, 17, false, false},
    {"bench-like ratio, loops", 2, 48000, 48000, 1.37f, 1.37f, true, {0.3f, 0.7f}, 9, true, false},
    {"half ratio, two buffers", 2, 48000, 48000, 0.5f, 0.75f, false, {0.5f, 1.0f}, 5, false, true},
    {"44.1 into 48, game cutoff", 2, 44100, 48000, 1.0f, 1.26f, true, {kGameCutoff, 0.5f}, 12, false, false},
    {"22.05 into 48, pitch", 2, 22050, 48000, 1.2599211f, 0.8908987f, true, {0.3f, 0.7f}, 7, true, false},
    {"ratio change into fixed point", 2, 44100, 44100, 1.1f, 1.5f, true, {0.3f, 0.7f}, 16, false, true},
    {"large ratio", 2, 48000, 48000, 7.75f, 10.5f, false, {0.9f, 1.5f}, 2, true, false},
    {"mono, bench-like ratio", 1, 48000, 48000, 1.37f, 0.625f, true, {0.3f, 0.7f}, 6, false, false},
    {"mono, 44.1 into 48", 1, 44100, 48000, 1.0f, 1.37f, false, {kGameCutoff, 0.5f}, 4, true, true},
    {"stereo into 44.1", 2, 22050, 44100, 2.0f, 1.37f, true, {0.3f, 0.7f}, 1, false, true},
};

// Renders the case into a stereo output, in two parts with the ratio changed between.
std::vector<float> renderCase(const Case& c) {
    AudioEngineConfig config;
    config.offline = true;
    config.deviceChannels = 2;
    config.deviceRate = c.deviceRate;
    setAudioEngineConfig(config);
    AudioEngine* engine = nullptr;
    EXPECT_EQ(AudioEngine::create(&engine), AudioResult::Ok);
    MasteringVoice* master = nullptr;
    EXPECT_EQ(engine->createMasteringVoice(&master), AudioResult::Ok);
    const uint32_t frames = c.twoBuffers ? 1500 : 9000;
    std::vector<std::vector<int16_t>> pcm;
    for (uint32_t v = 0; v < c.voices; ++v) pcm.push_back(noise(size_t{frames} * c.channels, v + 1));
    std::vector<SourceVoice*> voices;
    for (uint32_t v = 0; v < c.voices; ++v) {
        SourceVoice* s = nullptr;
        EXPECT_EQ(engine->createSourceVoice(&s, WaveFormat::pcm(c.channels, c.sourceRate, 16), 11.0f, nullptr),
                  AudioResult::Ok);
        s->setFrequencyRatio(c.ratio * (1.0f + 0.0625f * static_cast<float>(v % 3)));
        if (c.fullMatrix) {
            float stereo[4] = {0.8f, 0.3f, 0.2f, 0.9f};
            float mono[2] = {0.7f, 0.4f};
            EXPECT_EQ(s->setOutputMatrix(c.channels, 2, c.channels == 2 ? stereo : mono), AudioResult::Ok);
        }
        // Every other voice filtered, and one with a filter of its own.
        if (v % 2 == 1) EXPECT_EQ(s->setFilter(c.filter), AudioResult::Ok);
        if (v == 4) EXPECT_EQ(s->setFilter({0.05f, 1.2f}), AudioResult::Ok);
        s->setVolume(1.0f / static_cast<float>(c.voices + 1));
        AudioBuffer b;
        b.audioData = reinterpret_cast<const uint8_t*>(pcm[v].data());
        b.audioBytes = static_cast<uint32_t>(pcm[v].size() * 2);
        if (c.looped) {
            b.loopBegin = 100 + v;
            b.loopLength = frames / 2 + 37 * v;
            b.loopCount = kLoopInfinite;
        }
        EXPECT_EQ(s->submitBuffer(b), AudioResult::Ok);
        if (c.twoBuffers) {
            b.playBegin = 3 * v;
            EXPECT_EQ(s->submitBuffer(b), AudioResult::Ok);
        }
        if (!c.lastIdle || v + 1 < c.voices) s->start();
        voices.push_back(s);
    }
    std::vector<float> out(2 * 9000);
    EXPECT_EQ(engine->render(out.data(), 3001), AudioResult::Ok);
    for (uint32_t v = 0; v < c.voices; ++v) voices[v]->setFrequencyRatio(c.laterRatio);
    EXPECT_EQ(engine->render(out.data() + 2 * 3001, 9000 - 3001), AudioResult::Ok);
    delete engine;
    return out;
}

class MixerPaths : public ::testing::Test {
protected:
    void TearDown() override {
        SourceVoice::s_plainPaths = false;
        SourceVoice::s_narrowVectors = false;
    }
};

TEST_F(MixerPaths, FastPathsGiveTheGeneralPathsSamplesBitForBit) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SourceVoice::s_plainPaths = true;
        const std::vector<float> plain = renderCase(c);
        SourceVoice::s_plainPaths = false;
        // Something sounds in every part, so the comparison is not of silences.
        size_t sounding = 0;
        for (float x : plain) sounding += x != 0.0f;
        EXPECT_GT(sounding, plain.size() / 4);
        for (bool narrow : {false, true}) {
            SCOPED_TRACE(narrow ? "128-bit vectors" : "the widest vectors");
            SourceVoice::s_narrowVectors = narrow;
            const std::vector<float> fast = renderCase(c);
            ASSERT_EQ(plain.size(), fast.size());
            for (size_t i = 0; i < plain.size(); ++i) {
                uint32_t a, b;
                std::memcpy(&a, &plain[i], 4);
                std::memcpy(&b, &fast[i], 4);
                ASSERT_EQ(a, b) << "sample " << i << ": " << plain[i] << " against " << fast[i];
            }
        }
        SourceVoice::s_narrowVectors = false;
    }
}

// A callback at the end of a voice's pass (or of a later voice's) changes what the
// voice mixes with from the next pass on; the pass already made keeps the volume,
// matrix and filter it was made with, however the voices' work is ordered.
TEST_F(MixerPaths, ChangesMadeInPassEndCallbacksTakeEffectOnTheNextPass) {
    for (bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "general paths" : "fast paths");
        SourceVoice::s_plainPaths = plain;
        AudioEngineConfig config;
        config.offline = true;
        config.deviceChannels = 2;
        config.deviceRate = 48000;
        setAudioEngineConfig(config);
        AudioEngine* engine = nullptr;
        ASSERT_EQ(AudioEngine::create(&engine), AudioResult::Ok);
        MasteringVoice* master = nullptr;
        ASSERT_EQ(engine->createMasteringVoice(&master), AudioResult::Ok);
        const std::vector<int16_t> pcm(2 * 4800, 8192);  // a steady quarter level
        struct Changer : VoiceCallback {
            SourceVoice* target = nullptr;
            int passes = 0;
            void onPassEnd() override {
                if (++passes == 1) {
                    target->setVolume(0.0f);
                    target->setFilter({1.0f, 1.0f});
                }
            }
        };
        Changer first, second;
        SourceVoice* a = nullptr;
        SourceVoice* b = nullptr;
        ASSERT_EQ(engine->createSourceVoice(&a, WaveFormat::pcm(2, 48000, 16), 2.0f, &first), AudioResult::Ok);
        ASSERT_EQ(engine->createSourceVoice(&b, WaveFormat::pcm(2, 48000, 16), 2.0f, &second), AudioResult::Ok);
        first.target = a;   // a silences itself
        second.target = a;  // and b silences a again, after a's pass
        AudioBuffer buffer;
        buffer.audioData = reinterpret_cast<const uint8_t*>(pcm.data());
        buffer.audioBytes = static_cast<uint32_t>(pcm.size() * 2);
        for (SourceVoice* v : {a, b}) {
            ASSERT_EQ(v->setFilter({0.3f, 0.7f}), AudioResult::Ok);
            ASSERT_EQ(v->submitBuffer(buffer), AudioResult::Ok);
            v->start();
        }
        b->setVolume(0.0f);
        std::vector<float> out(2 * 960);
        ASSERT_EQ(engine->render(out.data(), 960), AudioResult::Ok);  // two passes of 480
        // The first pass: a filtered at full volume, rising towards 0.25.
        float low = 0, band = 0;
        for (uint32_t f = 0; f < 480; ++f) {
            low += 0.3f * band;
            const float high = 0.25f - low - 0.7f * band;
            band += 0.3f * high;
            ASSERT_EQ(out[2 * f], low) << f;
        }
        // The second: a at volume 0.
        for (uint32_t f = 480; f < 960; ++f) ASSERT_EQ(out[2 * f], 0.0f) << f;
        delete engine;
    }
}

}  // namespace
