/*
 * Renders source voices through an offline audio engine into float buffers and checks the samples
 * against values worked out by hand. It covers resampling and interpolation, loops, channel
 * matrices, volume, clipping, the low-pass filter, reverb tails, buffer callbacks, argument
 * checks, injected faults and device masks. Before each test the Mixer fixture opens an offline
 * engine with a mastering voice, and a test can call open again to switch the channel count or
 * rate. voice, buffer and render wrap the calls the tests repeat. Recorder turns callbacks into
 * strings so their order can be compared as a single list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/host/audio/audioengine.h"
#include "platform/host/audio/reverb.h"
#include "platform/host/audio/sourcevoice.h"

using namespace host;

namespace {

// Logs each callback as text, with the buffer context printed in decimal. When voice is set, it
// also records how many buffers that voice still holds at each buffer end.
struct Recorder : VoiceCallback {
    std::vector<std::string> events;
    SourceVoice* voice = nullptr;
    std::vector<uint32_t> queuedAtEnd;
    void onBufferEnd(uint32_t c) override {
        events.push_back("end " + std::to_string(c));
        if (voice) queuedAtEnd.push_back(voice->queuedBuffers());
    }
    void onStreamEnd() override { events.push_back("stream"); }
    void onLoopEnd(uint32_t c) override { events.push_back("loop " + std::to_string(c)); }
};

class Mixer : public ::testing::Test {
protected:
    // Every test starts from a mono 48 kHz offline device; tests that need another layout call
    // open again.
    void SetUp() override { open(1, 48000); }
    void TearDown() override {
        delete engine;
        // Clearing injected faults here stops a fault left active by one test from failing calls
        // in later tests.
        audioClearFaults();
    }
    void open(uint32_t channels, uint32_t rate) {
        // Deleting the previous engine first lets open be called repeatedly in one test, as the
        // per-case loops do; on the first call engine is null and the delete does nothing.
        delete engine;
        AudioEngineConfig config;
        // Offline mode is what makes render usable; PlaysThroughTheDummyDriver shows render is
        // refused without it.
        config.offline = true;
        config.deviceChannels = channels;
        config.deviceRate = rate;
        setAudioEngineConfig(config);
        ASSERT_EQ(AudioEngine::create(&engine), AudioResult::Ok);
        ASSERT_EQ(engine->createMasteringVoice(&master), AudioResult::Ok);
    }
    // maxRatio defaults to 11, which FrequencyRatioIsHeldToItsRange shows becomes the upper limit
    // for setFrequencyRatio.
    SourceVoice* voice(uint16_t channels, uint32_t rate, VoiceCallback* cb = nullptr, float maxRatio = 11.0f) {
        SourceVoice* v = nullptr;
        EXPECT_EQ(engine->createSourceVoice(&v, WaveFormat::pcm(channels, rate, 16), maxRatio, cb), AudioResult::Ok);
        return v;
    }
    std::vector<float> render(uint32_t frames) {
        // Holds one interleaved float per frame per output channel, sized from the mastering voice
        // so it follows the channel count given to open.
        std::vector<float> out(static_cast<size_t>(frames) * master->channels());
        EXPECT_EQ(engine->render(out.data(), frames), AudioResult::Ok);
        return out;
    }
    // Only the pointer to samples is stored, so the vector must outlive every render that reads
    // this buffer; audioBytes counts two bytes per 16-bit sample.
    static AudioBuffer buffer(const std::vector<int16_t>& samples, uint32_t context, uint32_t flags = 0) {
        AudioBuffer b;
        b.audioData = reinterpret_cast<const uint8_t*>(samples.data());
        b.audioBytes = static_cast<uint32_t>(samples.size() * 2);
        b.context = context;
        b.flags = flags;
        return b;
    }
    static std::vector<int16_t> ramp(size_t n, int start = 1) {
        std::vector<int16_t> s(n);
        // Sample i is (start + i) * 7, so start 1 gives 7, 14, 21 and so on; the largest value any
        // test asks for is 7000, well inside int16.
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>((start + static_cast<int>(i)) * 7);
        return s;
    }
    // Expected float for a 16-bit sample, scaled by 1/32768: 24576 gives 0.75.
    static float level(int16_t s) { return static_cast<float>(s) / 32768.0f; }

    AudioEngine* engine = nullptr;
    MasteringVoice* master = nullptr;
};

TEST_F(Mixer, RatioOneGivesTheSamplesBackAndRatioTwoUsesHalfTheFrames) {
    std::vector<int16_t> data = ramp(1000);
    Recorder rec;
    SourceVoice* v = voice(1, 48000, &rec);
    ASSERT_EQ(v->submitBuffer(buffer(data, 1, kBufferEndOfStream)), AudioResult::Ok);
    v->start();
    // The render asks for 1200 frames, 200 more than the buffer holds, so the extra frames must
    // come out as silence.
    std::vector<float> out = render(1200);
    for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(out[i], level(data[i])) << i;
    for (size_t i = data.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f);

    SourceVoice* fast = voice(1, 48000, &rec);
    fast->setFrequencyRatio(2.0f);
    ASSERT_EQ(fast->submitBuffer(buffer(data, 2, kBufferEndOfStream)), AudioResult::Ok);
    // Destroying v leaves fast as the only voice, so the output below holds fast alone.
    v->destroy();
    fast->start();
    // rec is shared by both voices, so the events from v's buffer are dropped before fast plays.
    rec.events.clear();
    // At ratio 2, output frame i reads source frame 2i, so 1000 source frames last 500 output
    // frames; after 499 the buffer has not finished and no callback may have fired.
    out = render(499);
    EXPECT_TRUE(rec.events.empty());
    for (size_t i = 0; i < 499; ++i) ASSERT_EQ(out[i], level(data[2 * i])) << i;
    // The 500th frame reads the last source frames, and then the buffer end and the stream end are
    // reported, in that order.
    render(1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"end 2", "stream"}));
    EXPECT_EQ(fast->queuedBuffers(), 0u);
}

TEST_F(Mixer, HalfRatioInterpolatesAcrossBuffersAndLoops) {
    std::vector<int16_t> a = ramp(40), b = ramp(40, 200);
    SourceVoice* v = voice(1, 48000);
    // At ratio 0.5 each source frame spans two output frames: the even one is the frame itself and
    // the odd one is the midpoint to the next frame.
    v->setFrequencyRatio(0.5f);
    AudioBuffer first = buffer(a, 1);
    // A loop over frames 10..19, repeated once, so a plays 0..19 and then 10..39 (50 frames)
    // before b's 40.
    first.loopBegin = 10;
    first.loopLength = 10;
    first.loopCount = 1;
    v->submitBuffer(first);
    v->submitBuffer(buffer(b, 2));
    v->start();
    std::vector<float> out = render(200);
    // Source frames in play order: 0..19, 10..39 of a, then 0..39 of b.
    std::vector<float> frames;
    for (int i = 0; i < 20; ++i) frames.push_back(level(a[i]));
    for (int i = 10; i < 40; ++i) frames.push_back(level(a[i]));
    for (int i = 0; i < 40; ++i) frames.push_back(level(b[i]));
    // Interpolation crosses both the loop jump and the change of buffer. At k=19 the midpoint lies
    // between a[19] and a[10]; at k=49 it lies between a[39] and b[0].
    for (size_t k = 0; k + 1 < frames.size(); ++k) {
        ASSERT_EQ(out[2 * k], frames[k]) << k;
        ASSERT_FLOAT_EQ(out[2 * k + 1], frames[k] + (frames[k + 1] - frames[k]) * 0.5f) << k;
    }
    EXPECT_EQ(out[2 * frames.size() - 1], frames.back() * 0.5f);  // the last frame fades to silence
    EXPECT_EQ(out[2 * frames.size()], 0.0f);
}

TEST_F(Mixer, EightBitAndStereoThroughAnIdentityMatrix) {
    // Reopened as stereo at 22050 Hz so both voices play at their own rate with ratio one.
    open(2, 22050);
    std::vector<int16_t> stereo = {1000, -2000, 3000, -4000};
    SourceVoice* v = voice(2, 22050);
    v->submitBuffer(buffer(stereo, 0));
    SourceVoice* v8 = nullptr;
    ASSERT_EQ(engine->createSourceVoice(&v8, WaveFormat::pcm(1, 22050, 8), 2.0f, nullptr), AudioResult::Ok);
    // 8-bit samples are unsigned around 128: byte 128 adds nothing to the first frame, and byte
    // 192 gives 64/128 = 0.5 in the second.
    std::vector<uint8_t> bytes = {128, 192};
    AudioBuffer b8;
    b8.audioData = bytes.data();
    // Two bytes make two mono frames of one byte each.
    b8.audioBytes = 2;
    v8->submitBuffer(b8);
    v->start();
    v8->start();
    // Each voice has two frames, so the third output frame (out[4], out[5]) must be silent.
    std::vector<float> out = render(3);
    EXPECT_FLOAT_EQ(out[0], level(1000));
    EXPECT_FLOAT_EQ(out[1], level(-2000));
    EXPECT_FLOAT_EQ(out[2], level(3000) + 0.5f);  // mono 8-bit reaches both outputs
    EXPECT_FLOAT_EQ(out[3], level(-4000) + 0.5f);
    EXPECT_EQ(out[4], 0.0f);
}

// Stereo into stereo: each output is (left x its gain + right x its gain) x
// volume, exactly, whether the matrix is the identity or not.
TEST_F(Mixer, StereoMatricesMixExactly) {
    struct Case {
        const char* name;
        float m[4];
    } cases[] = {{"identity", {1, 0, 0, 1}},
                 {"swapped", {0, 1, 1, 0}},
                 {"one side", {1, 0, 0, 0}},
                 {"mixed", {0.8f, 0.3f, 0.2f, 0.9f}}};
    const uint32_t frames = 1500;  // several quanta
    std::vector<int16_t> pcm(2 * frames);
    // A fixed pattern spread over -15000..14999. The subtraction wraps in unsigned arithmetic, but
    // the cast to int16_t still yields the value minus 15000.
    for (uint32_t i = 0; i < 2 * frames; ++i) pcm[i] = static_cast<int16_t>((i * 7919) % 30000 - 15000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each case, so no voice from an earlier case adds to the output.
        open(2, 48000);
        SourceVoice* v = voice(2, 48000);
        ASSERT_EQ(v->setOutputMatrix(2, 2, c.m), AudioResult::Ok);
        v->setVolume(0.75f);
        v->submitBuffer(buffer(pcm, 0));
        v->start();
        const std::vector<float> out = render(frames);
        for (uint32_t f = 0; f < frames; ++f) {
            const float l = level(pcm[2 * f]), r = level(pcm[2 * f + 1]);
            // Exact equality, not a tolerance: the mix must produce this float expression, in this
            // order of operations, bit for bit.
            ASSERT_EQ(out[2 * f], (l * c.m[0] + r * c.m[1]) * 0.75f) << f;
            ASSERT_EQ(out[2 * f + 1], (l * c.m[2] + r * c.m[3]) * 0.75f) << f;
        }
    }
}

TEST_F(Mixer, EndlessLoopRepeatsTheRegionExactly) {
    std::vector<int16_t> data = ramp(100);
    SourceVoice* v = voice(1, 48000);
    AudioBuffer b = buffer(data, 5);
    b.loopBegin = 20;
    b.loopLength = 30;
    b.loopCount = kLoopInfinite;
    ASSERT_EQ(v->submitBuffer(b), AudioResult::Ok);
    v->start();
    std::vector<float> out = render(2000);
    for (size_t i = 0; i < out.size(); ++i) {
        // Frames 0..49 play straight through to the loop end at 50, and then the output cycles
        // over 20..49, so output 80 is frame 20 again.
        size_t frame = i < 50 ? i : 20 + (i - 50) % 30;
        ASSERT_EQ(out[i], level(data[frame])) << i;
    }
    // An endless loop never finishes its buffer, so the buffer is still queued after 2000 frames.
    EXPECT_EQ(v->queuedBuffers(), 1u);
}

TEST_F(Mixer, CountedLoopThenTheRestOfTheBuffer) {
    std::vector<int16_t> data = ramp(10);
    Recorder rec;
    SourceVoice* v = voice(1, 48000, &rec);
    AudioBuffer b = buffer(data, 9, kBufferEndOfStream);
    b.loopBegin = 2;
    b.loopLength = 3;
    b.loopCount = 2;
    v->submitBuffer(b);
    v->start();
    std::vector<float> out = render(20);
    // A loop count of 2 plays region 2..4 twice more after the first pass: 5 + 3 + 3 frames plus
    // the remaining 5 gives 16.
    std::vector<size_t> frames = {0, 1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 5, 6, 7, 8, 9};
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(out[i], level(data[frames[i]])) << i;
    EXPECT_EQ(out[16], 0.0f);
    // Each finished repeat reports onLoopEnd with the buffer's context, before the buffer end and
    // the stream end.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"loop 9", "loop 9", "end 9", "stream"}));
}

TEST_F(Mixer, BuffersEndInOrderThenTheStreamAndFlushedOnesReportTheirContexts) {
    std::vector<int16_t> a = ramp(300), b = ramp(200, 50), c = ramp(100, 90);
    Recorder rec;
    SourceVoice* v = voice(1, 48000, &rec);
    // Setting voice lets Recorder read queuedBuffers from inside each callback.
    rec.voice = v;
    v->submitBuffer(buffer(a, 0xA));
    v->submitBuffer(buffer(b, 0xB));
    v->submitBuffer(buffer(c, 0xC, kBufferEndOfStream));
    EXPECT_EQ(v->queuedBuffers(), 3u);
    v->start();
    std::vector<float> out = render(700);
    // Contexts 0xA, 0xB and 0xC are printed in decimal as 10, 11 and 12.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"end 10", "end 11", "end 12", "stream"}));
    // Read inside the callbacks: the ended buffer is no longer counted.
    EXPECT_EQ(rec.queuedAtEnd, (std::vector<uint32_t>{2, 1, 0}));
    // Buffers follow one another with no gap: a covers output 0..299, b covers 300..499, and c
    // starts at 500.
    EXPECT_EQ(out[299], level(a[299]));
    EXPECT_EQ(out[300], level(b[0]));
    EXPECT_EQ(out[500], level(c[0]));

    rec.events.clear();
    // With the voice stopped, the flush below removes both newly queued buffers.
    v->stop(false);
    v->submitBuffer(buffer(a, 1));
    v->submitBuffer(buffer(b, 2));
    ASSERT_EQ(v->flush(), AudioResult::Ok);
    EXPECT_EQ(v->queuedBuffers(), 0u);
    EXPECT_TRUE(rec.events.empty());  // reported by the mixer thread, at its next pass
    render(10);
    // Flushed buffers report onBufferEnd with their contexts, but there is no stream end.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"end 1", "end 2"}));
}

TEST_F(Mixer, FlushWhilePlayingKeepsTheBufferInPlay) {
    std::vector<int16_t> a = ramp(300), b = ramp(300);
    Recorder rec;
    SourceVoice* v = voice(1, 48000, &rec);
    v->submitBuffer(buffer(a, 1));
    v->submitBuffer(buffer(b, 2));
    v->start();
    // After 100 frames, a is still playing, so the flush removes only b.
    render(100);
    v->flush();
    EXPECT_EQ(v->queuedBuffers(), 1u);
    std::vector<float> out = render(300);
    // a's remaining 200 frames fill output 0..199, and nothing follows them.
    EXPECT_EQ(out[199], level(a[299]));
    EXPECT_EQ(out[200], 0.0f);
    // The flushed b is reported first; a only ends 200 frames into this render.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"end 2", "end 1"}));
}

TEST_F(Mixer, RefusesFormatsRegionsMatricesAndValuesItCannotTake) {
    SourceVoice* v = nullptr;
    // The rejected formats are zero and nine channels, rates 999 and 200001, 24-bit samples, and a
    // 16-bit format whose sub-format is replaced with the ADPCM one; the next create shows that
    // 200000 itself is accepted.
    WaveFormat bad[] = {WaveFormat::pcm(0, 48000, 16), WaveFormat::pcm(9, 48000, 16), WaveFormat::pcm(1, 999, 16),
                        WaveFormat::pcm(1, 200001, 16), WaveFormat::pcm(1, 48000, 24), WaveFormat::pcm(1, 48000, 16)};
    std::memcpy(bad[5].subFormat, kSubFormatAdpcm, 16);
    for (const WaveFormat& f : bad) EXPECT_EQ(engine->createSourceVoice(&v, f, 2.0f, nullptr), AudioResult::UnsupportedFormat);
    EXPECT_EQ(engine->createSourceVoice(&v, WaveFormat::pcm(1, 200000, 16), 2.0f, nullptr), AudioResult::Ok);
    v->destroy();

    v = voice(2, 48000);
    std::vector<int16_t> data = ramp(20);  // 10 stereo frames
    AudioBuffer b = buffer(data, 0);
    b.loopCount = 1;
    b.loopBegin = 5;
    b.loopLength = 6;
    // A loop starting at frame 5 with length 6 would reach past the 10-frame buffer; length 5 ends
    // exactly at the end and is accepted.
    EXPECT_EQ(v->submitBuffer(b), AudioResult::OutOfRange);
    b.loopLength = 5;
    EXPECT_EQ(v->submitBuffer(b), AudioResult::Ok);
    b.loopCount = 0;
    // playBegin 10 equals the frame count, which leaves nothing to play.
    b.playBegin = 10;
    EXPECT_EQ(v->submitBuffer(b), AudioResult::OutOfRange);
    AudioBuffer odd = buffer(data, 0);
    // 6 bytes is one and a half stereo 16-bit frames of 4 bytes each, so the call is refused.
    odd.audioBytes = 6;
    EXPECT_EQ(v->submitBuffer(odd), AudioResult::InvalidCall);

    float m1[2] = {1, 1};
    EXPECT_EQ(v->setOutputMatrix(1, 1, m1), AudioResult::InvalidCall);  // voice has 2 channels
    float m2[4] = {1, NAN, 0, 0};
    EXPECT_EQ(v->setOutputMatrix(2, 1, m2), AudioResult::InvalidCall);  // not finite
    EXPECT_EQ(v->setOutputMatrix(2, 2, m2), AudioResult::InvalidCall);  // master has 1 output

    EXPECT_EQ(v->setVolume(INFINITY), AudioResult::InvalidCall);
    // A refused call leaves the previous value in place, here the default volume of 1.
    EXPECT_EQ(v->volume(), 1.0f);
    EXPECT_EQ(v->setFilter({NAN, 1.0f}), AudioResult::InvalidCall);
    // A oneOverQ of zero is refused just as a NaN coefficient is; the filter keeps frequency 1.
    EXPECT_EQ(v->setFilter({0.5f, 0.0f}), AudioResult::InvalidCall);
    EXPECT_EQ(v->filter().frequency, 1.0f);
}

TEST_F(Mixer, FrequencyRatioIsHeldToItsRange) {
    SourceVoice* v = voice(1, 48000);
    // Each case starts from the value the previous case left: the NaN case keeps 1/1024 and the
    // infinity case keeps 3.
    struct Case {
        float asked;
        float held;
        AudioResult result;
    } cases[] = {{20.0f, 11.0f, AudioResult::Ok},
                 {1.0f / 2000.0f, 1.0f / 1024.0f, AudioResult::Ok},
                 {NAN, 1.0f / 1024.0f, AudioResult::InvalidCall},
                 {3.0f, 3.0f, AudioResult::Ok},
                 {INFINITY, 3.0f, AudioResult::InvalidCall}};
    for (const Case& c : cases) {
        // Finite ratios outside [1/1024, maxRatio] are clamped and still return Ok; non-finite
        // ratios are refused and change nothing.
        EXPECT_EQ(v->setFrequencyRatio(c.asked), c.result) << c.asked;
        EXPECT_EQ(v->frequencyRatio(), c.held) << c.asked;
    }
}

TEST_F(Mixer, GainAboveOneIsClippedOnlyAtTheOutput) {
    open(2, 48000);
    std::vector<int16_t> loud(200, 24576);  // 0.75
    SourceVoice* a = voice(1, 48000);
    SourceVoice* b = voice(1, 48000);
    float left[2] = {1, 0};
    float right[2] = {0, 1};
    a->setOutputMatrix(1, 2, left);
    b->setOutputMatrix(1, 2, right);
    a->setVolume(4.0f);   // 3.0 inside the mix
    b->setVolume(-1.0f);  // -0.75
    a->submitBuffer(buffer(loud, 0));
    b->submitBuffer(buffer(loud, 0));
    SourceVoice* c = voice(1, 48000);
    // c sends its sample inverted to the left and unchanged to the right.
    float both[2] = {-1.0f, 1.0f};
    c->setOutputMatrix(1, 2, both);
    c->setVolume(3.0f);  // -2.25 on the left, +2.25 on the right
    c->submitBuffer(buffer(loud, 0));
    for (SourceVoice* v : {a, b, c}) v->start();
    std::vector<float> out = render(10);
    EXPECT_FLOAT_EQ(out[0], 0.75f);  // 3.0 - 2.25: no clipping inside the mix
    EXPECT_FLOAT_EQ(out[1], 1.0f);   // -0.75 + 2.25 = 1.5, clipped
}

TEST_F(Mixer, LowPassAtTheCutoffTheGameUses) {
    open(1, 44100);
    // Plays one second of a sine wave through the filter and returns output power over input power
    // in decibels, measured over the second half so the filter's start-up has settled.
    auto levelAfter = [&](float frequencyHz, float coefficient, float oneOverQ) {
        const uint32_t n = 44100;
        std::vector<int16_t> tone(n);
        for (uint32_t i = 0; i < n; ++i)
            tone[i] = static_cast<int16_t>(16000 * std::sin(2 * M_PI * frequencyHz * i / 44100.0));
        SourceVoice* v = voice(1, 44100);
        EXPECT_EQ(v->setFilter({coefficient, oneOverQ}), AudioResult::Ok);
        v->submitBuffer(buffer(tone, 0));
        v->start();
        std::vector<float> out = render(n);
        v->destroy();
        double in = 0, got = 0;
        for (uint32_t i = n / 2; i < n; ++i) {
            in += std::pow(level(tone[i]), 2);
            got += std::pow(out[i], 2);
        }
        return 10 * std::log10(got / in);
    };
    // The coefficient for a 640 Hz cutoff at 44.1 kHz, written as 2 sin(pi f / rate), is about
    // 0.091.
    float cutoff = 2.0f * std::sin(static_cast<float>(M_PI) * 640.0f / 44100.0f);
    // 10 kHz lies far above the cutoff and must drop by more than 20 dB, while 100 Hz passes
    // within 1 dB.
    EXPECT_LT(levelAfter(10000, cutoff, 0.5f), -20.0);
    EXPECT_NEAR(levelAfter(100, cutoff, 0.5f), 0.0, 1.0);
    // With coefficient 1 and oneOverQ 1, both tones come through within 0.01 dB.
    EXPECT_NEAR(levelAfter(10000, 1.0f, 1.0f), 0.0, 0.01);
    EXPECT_NEAR(levelAfter(100, 1.0f, 1.0f), 0.0, 0.01);
}

// Each channel of a stereo voice runs its own filter state, carried from one
// mixing quantum to the next: the output is exactly the filter's recurrence
// worked through per channel.
TEST_F(Mixer, StereoLowPassKeepsEachChannelsStateAcrossQuanta) {
    open(2, 48000);
    const uint32_t frames = 2000;  // several quanta
    std::vector<int16_t> pcm(2 * frames);
    for (uint32_t i = 0; i < frames; ++i) {
        pcm[2 * i] = static_cast<int16_t>(14000 * std::sin(i * 0.3));
        pcm[2 * i + 1] = static_cast<int16_t>((i * 7919) % 20000 - 10000);
    }
    const float fc = 0.3f, q = 0.7f;
    SourceVoice* v = voice(2, 48000);
    ASSERT_EQ(v->setFilter({fc, q}), AudioResult::Ok);
    v->submitBuffer(buffer(pcm, 0));
    v->start();
    std::vector<float> out = render(frames);
    for (uint32_t c = 0; c < 2; ++c) {
        // The reference recurrence: low is updated from the previous band, then high from the
        // input, then band from high; the expected output is low clamped to [-1, 1], restarted
        // from zero for each channel.
        float low = 0, band = 0;
        for (uint32_t f = 0; f < frames; ++f) {
            low += fc * band;
            const float high = level(pcm[2 * f + c]) - low - q * band;
            band += fc * high;
            ASSERT_EQ(out[2 * f + c], std::clamp(low, -1.0f, 1.0f)) << "channel " << c << " frame " << f;
        }
    }
}

TEST_F(Mixer, StopWithTailsKeepsADecayingTailAndStopAtOnceDoesNot) {
    std::vector<float> renders[2];
    // 9600 frames (0.2 s) before the stop and one second after it.
    const uint32_t before = 9600, after = 48000;
    std::vector<int16_t> tone(48000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(12000 * std::sin(i * 0.05));
    // The effects outlive their voices' destroy calls and are deleted at the end of the test.
    ReverbEffect* effects[2] = {};
    for (int tails = 0; tails < 2; ++tails) {
        SourceVoice* v = voice(1, 48000);
        ASSERT_EQ(engine->createReverb(&effects[tails]), AudioResult::Ok);
        ASSERT_EQ(v->setEffect(effects[tails]), AudioResult::Ok);
        ReverbParams params;
        params.wetDryMix = 50.0f;
        ASSERT_EQ(v->setEffectParameters(params), AudioResult::Ok);
        v->submitBuffer(buffer(tone, 0));
        v->start();
        std::vector<float> head = render(before);
        // Run 0 stops at once and run 1 stops with tails; everything else is identical between the
        // two runs.
        v->stop(tails == 1);
        std::vector<float> tail = render(after);
        head.insert(head.end(), tail.begin(), tail.end());
        renders[tails] = head;
        v->destroy();
    }
    // Before the stop both runs match sample for sample; after it, the run that stopped at once
    // stays silent for the whole second.
    for (uint32_t i = 0; i < before; ++i) ASSERT_EQ(renders[0][i], renders[1][i]) << i;
    for (uint32_t i = before; i < before + after; ++i) ASSERT_EQ(renders[0][i], 0.0f) << i;
    // The tail sounds, and window by window it never grows.
    double previous = 1e9;
    bool heard = false;
    const uint32_t window = 4800;
    // Ten windows of 4800 frames; each window's energy may exceed the previous one's only by a
    // 0.01% margin, and the first compares against 1e9.
    for (uint32_t w = before; w + window <= before + after; w += window) {
        double energy = 0;
        for (uint32_t i = w; i < w + window; ++i) energy += renders[1][i] * renders[1][i];
        if (energy > 1e-6) heard = true;
        EXPECT_LE(energy, previous * 1.0001) << w;
        previous = energy;
    }
    EXPECT_TRUE(heard);
    delete effects[0];
    delete effects[1];
}

TEST_F(Mixer, ReverbRefusesParametersOutOfRange) {
    ReverbEffect effect;
    ReverbParams p;
    // Default parameters are accepted, and reading them back shows roomFilterFreq 5000 and
    // decayTime 1.
    EXPECT_TRUE(effect.setParameters(p));
    EXPECT_EQ(effect.parameters().roomFilterFreq, 5000.0f);
    EXPECT_EQ(effect.parameters().decayTime, 1.0f);
    p.wetDryMix = NAN;
    EXPECT_FALSE(effect.setParameters(p));
    // wetDryMix is refused when it is NaN or above 100, and after both refusals the stored mix is
    // still its default of 100.
    p.wetDryMix = 101.0f;
    EXPECT_FALSE(effect.setParameters(p));
    EXPECT_EQ(effect.parameters().wetDryMix, 100.0f);
}

TEST_F(Mixer, InjectedFaultsFailTheNamedCallsOnly) {
    // With this fault set, the first creation below succeeds, the next two fail, and the fourth
    // succeeds.
    audioInjectFault(AudioCall::MasteringVoice, 2, 1);
    MasteringVoice* m = nullptr;
    master->destroy();
    EXPECT_EQ(engine->createMasteringVoice(&m), AudioResult::Ok);
    m->destroy();
    EXPECT_EQ(engine->createMasteringVoice(&m), AudioResult::InjectedFault);
    EXPECT_EQ(engine->createMasteringVoice(&m, 2, 48000), AudioResult::InjectedFault);
    EXPECT_EQ(engine->createMasteringVoice(&m, 2, 44100), AudioResult::Ok);
    // master now points at the surviving voice, whose 2 channels at 44100 Hz come from the call's
    // arguments rather than the mono 48 kHz device.
    master = m;
    EXPECT_EQ(m->channels(), 2u);
    EXPECT_EQ(m->sampleRate(), 44100u);
    EXPECT_STREQ(audioResultName(AudioResult::InjectedFault), "AUDIO_INJECTED_FAULT");
}

TEST_F(Mixer, DeviceDetailsGiveTheStandardMasks) {
    // A channel count with no standard mask, such as 10, reports mask 0.
    struct Case {
        uint32_t channels;
        uint32_t mask;
    } cases[] = {{1, 0x4}, {2, 0x3}, {4, 0x33}, {6, 0x3F}, {8, 0xFF}, {10, 0}};
    for (const Case& c : cases) {
        open(c.channels, 48000);
        AudioDeviceDetails d;
        ASSERT_EQ(engine->getDeviceDetails(0, &d), AudioResult::Ok);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_EQ(d.channelMask, c.mask);
        EXPECT_EQ(master->channels(), c.channels);
    }
}

// Without offline set, the engine runs through a driver; render is refused, but voices can still
// be created, started and destroyed.
TEST(MixerDevice, PlaysThroughTheDummyDriver) {
    AudioEngineConfig config;
    setAudioEngineConfig(config);
    AudioEngine* engine = nullptr;
    ASSERT_EQ(AudioEngine::create(&engine), AudioResult::Ok);
    MasteringVoice* master = nullptr;
    ASSERT_EQ(engine->createMasteringVoice(&master, 2, 48000), AudioResult::Ok);
    std::vector<float> out(16);
    EXPECT_EQ(engine->render(out.data(), 8), AudioResult::InvalidCall);  // only offline
    SourceVoice* v = nullptr;
    ASSERT_EQ(engine->createSourceVoice(&v, WaveFormat::pcm(2, 44100, 16), 11.0f, nullptr), AudioResult::Ok);
    v->start();
    v->destroy();
    delete engine;
}

}  // namespace
