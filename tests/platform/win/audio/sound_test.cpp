/*
 * Checks sound objects played from wave batch entries on the AudioFixture's manager. PCM entries
 * must reach the mix as exact levels, and markers must shape the intro and loop spans. Pitch,
 * placement for one or two listeners, reverb and low-pass masks, group fades, mute, backgrounding,
 * fire-and-forget and loading-thread sounds, and sounds held past the manager are covered too.
 * Each test makes sounds with sound(), addBatch() and pcmEntry(), calls play, stop or pause, steps
 * manager->update, and compares render() output with level() of the source samples times the
 * expected gain. The Compressed suite builds ADPCM entries, checks the output against its own
 * block decode, and watches the pool of decode buffers.
 */
#include <chrono>
#include <cmath>
#include <thread>

#include "audiofixture.h"
#include "platform/win/audio/adpcm.h"
#include "platform/win/core/system.h"
#include "tools/wavebatch/adpcmencoder.h"

namespace {

// One update step, a sixtieth of a second.
constexpr float kFrame = 1.0f / 60.0f;

class Sounds : public AudioFixture {
protected:
    // Every Sounds test has one batch with tone, ramp, the marked loop entry and a four-channel
    // entry.
    void SetUp() override {
        AudioFixture::SetUp();
        tone = makeTone(22050, 1, 0.25f, 441, 0.5f);
        ramp.resize(4000);
        // Each ramp sample is i*7+1, from 1 up to 27994, so every frame has its own value and any
        // skipped or repeated frame changes the output.
        for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i * 7 + 1);
        WaveBatchEntry looped = pcmEntry("loop", ramp, 1, 22050);
        // The four markers sit at frames 0, 1000, 3000 and 100; the tests pick them by index.
        looped.markers = {0, 1000, 3000, 100};
        // 100 frames of four channels, all at the constant 1000.
        WaveBatchEntry quad = pcmEntry("quad", std::vector<int16_t>(400, 1000), 4, 22050);
        addBatch("audio/test/audio.wavebatch", {pcmEntry("tone", tone, 1, 22050), pcmEntry("ramp", ramp, 1, 22050),
                                                looped, quad});
    }
    std::vector<int16_t> tone;
    std::vector<int16_t> ramp;
};

TEST_F(Sounds, PlaysTheEntryAtTheTwoDimensionalGain) {
    wsAudio* s = sound("test/ramp");
    s->volume[0] = 0.5f;
    s->play();
    manager->update(1, kFrame);
    EXPECT_TRUE(s->isPlaying());
    std::vector<float> out = render(4100);
    // Exact equality: volume 0.5 gives level × 0.5 × 0.45 on every frame, and frame 4000, just
    // past the end, is zero.
    for (size_t i = 0; i < ramp.size(); ++i) ASSERT_EQ(out[i], level(ramp[i]) * (0.5f * 0.45f)) << i;
    EXPECT_EQ(out[4000], 0.0f);
    manager->update(1, kFrame);
    // The finished sound is only reported as stopped on the update after its end rendered.
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(Sounds, FullScaleToneLevelAndPitch) {
    std::vector<int16_t> full = makeTone(22050, 1, 0.5f, 441, 1.0f);
    addBatch("audio/full/audio.wavebatch", {pcmEntry("tone", full, 1, 22050)});
    wsAudio* s = sound("full/tone");
    s->play();
    manager->update(1, kFrame);
    std::vector<float> out = render(11025);
    double rms = 0;
    for (float v : out) rms += v * v;
    rms = std::sqrt(rms / out.size());
    // A sine's RMS is its peak over √2, so this checks the peak reaches 0.45 within 0.1 dB.
    EXPECT_NEAR(20 * std::log10(rms / std::sqrt(0.5)), 20 * std::log10(0.45), 0.1);

    // One octave up: twice the frequency, so the tone's half-second lasts a quarter.
    host::SourceVoice* source = s->voice->source;
    // The stop is applied on update before the pitch changes, so the new play starts with it.
    s->stop();
    manager->update(1, kFrame);
    s->pitch = 1.0f;
    s->play();
    manager->update(1, kFrame);
    EXPECT_EQ(source->frequencyRatio(), 2.0f);
    // Writing the source directly shows update only sets the ratio when pitch changes.
    source->setFrequencyRatio(1.5f);  // set only on change: the same pitch leaves it
    manager->update(1, kFrame);
    EXPECT_EQ(source->frequencyRatio(), 1.5f);
    s->pitch = 0.0f;
    manager->update(1, kFrame);
    // A pitch of 0 brings the ratio back to 1.0.
    EXPECT_EQ(source->frequencyRatio(), 1.0f);
}

TEST_F(Sounds, PlayRightAfterStopStartsOver) {
    wsAudio* s = sound("test/ramp");
    s->play();
    manager->update(1, kFrame);
    render(1000);
    s->stop();
    // Stop and play in the same frame must restart at ramp[0] rather than go on from frame 1000.
    s->play();
    manager->update(1, kFrame);
    std::vector<float> out = render(10);
    EXPECT_EQ(out[0], level(ramp[0]) * 0.45f);

    // Pause and play: carries on.
    render(990);
    s->pause();
    manager->update(1, kFrame);
    EXPECT_TRUE(s->isPaused());
    EXPECT_EQ(render(10)[0], 0.0f);
    s->play();
    manager->update(1, kFrame);
    // 10 + 990 frames rendered before the pause, so play resumes exactly at ramp[1000].
    EXPECT_EQ(render(1)[0], level(ramp[1000]) * 0.45f);

    // Stop, then play a frame later: a new generation from the start; the old
    // buffer's late report is ignored.
    uint32_t generation = s->voice->generation;
    s->stop();
    manager->update(1, kFrame);
    s->play();
    manager->update(1, kFrame);
    // The generation is a 4-bit counter: 15 is followed by 0.
    EXPECT_EQ(s->voice->generation, (generation + 1) & 0xF);
    EXPECT_EQ(render(1)[0], level(ramp[0]) * 0.45f);
    // lastFinished is reset with the new generation, so the old buffer's report does not end it.
    EXPECT_EQ(s->voice->lastFinished, 0u);
    EXPECT_TRUE(s->voice->playing);
}

TEST_F(Sounds, UnknownNamesStaySilentForGood) {
    // An entry missing from a batch, a batch that is not there, and an empty name.
    for (const char* name : {"test/nothing", "missing/tone", ""}) {
        wsAudio* s = sound(name);
        s->play();
        manager->update(1, kFrame);
        EXPECT_FALSE(s->isPlaying()) << name;
        // failed stays set, so a second play does nothing either.
        EXPECT_TRUE(s->failed);
        s->play();
        manager->update(1, kFrame);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(s->markerCount(), 0u);
    }
}

TEST_F(Sounds, LoopedWithIntroKeepsLoopingTheLoopSection) {
    wsAudio* s = sound("test/loop");
    s->looped = true;
    s->startMarker = 0;
    s->loopStartMarker = 1;  // 1000
    s->endMarker = 2;        // 3000
    s->play();
    manager->update(1, kFrame);
    EXPECT_EQ(s->markerCount(), 4u);
    std::vector<float> out = render(9000);
    for (size_t i = 0; i < out.size(); ++i) {
        // The intro plays 0..2999, then 1000..2999 repeats with a span of 2000. For example,
        // output 5500 is 1000 + 2500 % 2000 = frame 1500.
        size_t frame = i < 3000 ? i : 1000 + (i - 3000) % 2000;
        ASSERT_EQ(out[i], level(ramp[frame]) * 0.45f) << i;
    }
}

TEST_F(Sounds, MarkerEdgeCases) {
    struct Case {
        int32_t start, loopStart, end;
        size_t first, loopFirst, loopEnd;
    } cases[] = {
        {0, 0, -1, 0, 0, 4000},       // whole entry looped
        {2, 2, -1, 3000, 3000, 4000}, // from 3000 to the end
        {2, 2, 3, 0, 0, 4000},        // start past the end: the whole entry
        {-5, -5, 9, 0, 0, 4000},      // absent markers
    };
    for (const Case& c : cases) {
        wsAudio* s = sound("test/loop");
        s->looped = true;
        s->startMarker = c.start;
        s->loopStartMarker = c.loopStart;
        s->endMarker = c.end;
        s->play();
        manager->update(1, kFrame);
        std::vector<float> out = render(9000);
        for (size_t i = 0; i < out.size(); ++i) {
            size_t span = c.loopEnd - c.loopFirst;
            // For case two, output 1000 gives 3000 + 1000 = 4000, the loop end, which wraps to
            // 3000 + 0 % 1000 = 3000.
            size_t frame = c.first + i < c.loopEnd ? c.first + i : c.loopFirst + (c.first + i - c.loopEnd) % span;
            ASSERT_EQ(out[i], level(ramp[frame]) * 0.45f) << i << " case " << c.start << "," << c.end;
        }
        s->stop();
        manager->update(1, kFrame);
        // Stop, update and render 2000 frames, so the next case starts with an empty mix.
        render(2000);
    }
}

TEST_F(Sounds, LoopedSoundThatRanDryRestartsAtItsStart) {
    wsAudio* s = sound("test/ramp");
    s->looped = true;
    s->play();
    manager->update(1, kFrame);
    render(100);
    // Empties the source and marks the voice as not playing, as if its buffers had run out.
    s->voice->source->flush();  // the voice runs dry
    s->voice->source->stop(false);
    s->voice->playing = false;
    manager->update(1, kFrame);
    manager->update(1, kFrame);
    EXPECT_TRUE(s->isPlaying());
    // A looped sound found dry is started again from frame 0, not left silent.
    EXPECT_EQ(render(1)[0], level(ramp[0]) * 0.45f);
}

TEST_F(Sounds, PositionalPlacementAndListenerAveraging) {
    start(2, 22050);
    addBatch("audio/test/audio.wavebatch", {pcmEntry("tone", tone, 1, 22050)});
    // start(2, 22050) rebuilt the manager with a stereo device, so the batch is added again.
    wsAudio* s = sound("test/tone", 1);
    s->position = elVec3(3, 0, 0);
    s->play();
    manager->update(1, kFrame);
    host::Vector3 at = s->voice->emitter.position;
    EXPECT_FLOAT_EQ(at.x, -0.1f);
    EXPECT_FLOAT_EQ(at.y, 0.0f);
    EXPECT_FLOAT_EQ(at.z, 0.0f);
    // The checked emitter values for a sound at world x = 3.
    EXPECT_FLOAT_EQ(s->voice->emitter.curveDistanceScaler, 65.0f);
    float one[2];
    s->voice->source->getOutputMatrix(1, 2, one);
    // The world is right-handed: +x lies to the left of a listener facing +z with +y up.
    EXPECT_GT(one[0], one[1]);

    // Two listeners, the sound right of one and left of the other: the same level on both.
    elMatrix43 a, b;
    a.row[3] = elVec3(-20, 0, 0);
    b.row[3] = elVec3(20, 0, 0);
    // Two listeners, 40 apart, with the sound halfway between them.
    manager->setListenerCount(2);
    manager->setListener(0, a);
    manager->setListener(1, b);
    s->position = elVec3(0, 0, 0);
    manager->update(1, kFrame);
    float two[2];
    s->voice->source->getOutputMatrix(1, 2, two);
    // Right of one listener and left of the other, the two channel levels come out equal and above
    // zero.
    EXPECT_NEAR(two[0], two[1], 1e-5);
    EXPECT_GT(two[0], 0.0f);
    EXPECT_NEAR(s->voice->dsp.distance, 15.0f, 1e-4);
}

TEST_F(Sounds, ReverbAndLowPassFollowTheirMasks) {
    // The third argument is the mask the reverb and low-pass settings are matched against.
    wsAudio* a = sound("test/tone", 0, 0x1);
    wsAudio* b = sound("test/tone", 0, 0x2);
    a->looped = b->looped = true;
    a->play();
    b->play();
    // The reverb mask 0x2 reaches only b; the mix 0.5 appears as a wetDryMix of 50.
    manager->setReverb(true, 0.5f, 0x2, 0.0f);
    // The low-pass mask 0x1 reaches only a.
    manager->setLowPass(1, 0x1, 0.0f);
    manager->update(1, kFrame);
    EXPECT_FALSE(a->voice->reverbAttached);
    EXPECT_TRUE(b->voice->reverbAttached);
    EXPECT_EQ(b->voice->source->effect(), b->voice->reverb);
    EXPECT_EQ(b->voice->reverb->parameters().wetDryMix, 50.0f);
    EXPECT_TRUE(a->voice->lowPassOn);
    EXPECT_FALSE(b->voice->lowPassOn);
    // The coefficient 2·sin(π·f/rate) for a 640 Hz cutoff at 22050 Hz, about 0.182.
    EXPECT_NEAR(a->voice->source->filter().frequency, 2.0f * std::sin(3.14159265f * 640.0f / 22050.0f), 1e-6);
    manager->setReverbEnabled(false);
    manager->setLowPass(0, 0, 0.0f);
    manager->update(1, kFrame);
    EXPECT_FALSE(b->voice->reverbAttached);
    EXPECT_EQ(b->voice->source->effect(), nullptr);
    // With the low-pass off, the coefficient is back to 1.0, an open filter.
    EXPECT_EQ(a->voice->source->filter().frequency, 1.0f);

    // Sources of more than two channels never get the reverb.
    wsAudio* q = sound("test/quad", 0, 0x2);
    manager->setReverbEnabled(true);
    q->play();
    manager->update(1, kFrame);
    // Its mask matches the reverb, but four channels rule the reverb out.
    EXPECT_FALSE(q->voice->reverbAttached);
}

TEST_F(Sounds, FourChannelSourceIntoEightOutputsKeepsItsWholeMatrix) {
    start(8, 22050);
    addBatch("audio/test/audio.wavebatch", {pcmEntry("quad", std::vector<int16_t>(400, 1000), 4, 22050)});
    wsAudio* q = sound("test/quad");
    q->play();
    manager->update(1, kFrame);
    ASSERT_TRUE(q->voice);
    // The matrix has 4 sources × 8 outputs = 32 entries.
    EXPECT_EQ(q->voice->matrixSize, 32u);
    float m[32];
    q->voice->source->getOutputMatrix(4, 8, m);
    for (uint32_t d = 0; d < 8; ++d)
        for (uint32_t s = 0; s < 4; ++s) EXPECT_EQ(m[d * 4 + s], d < 2 ? 1.0f : 0.0f) << d << " " << s;
}

TEST_F(Sounds, GroupFadeLowersTheRenderedLevelLinearly) {
    // 16384 is half scale, so the unfaded level is 0.5 × 0.45 = 0.225.
    std::vector<int16_t> flat(22050 * 2, 16384);
    addBatch("audio/flat/audio.wavebatch", {pcmEntry("dc", flat, 1, 22050)});
    wsAudio* s = sound("flat/dc", 0, 0x4);
    s->play();
    // A zero-length step starts the voice before the fade begins.
    manager->update(1, 0.0f);
    manager->fadeGroups(0x4, 0.0f, 1.0f);
    float previous = 1.0f;
    for (int step = 1; step <= 12; ++step) {
        manager->update(1, 0.1f);
        float v = render(2205)[0];
        // Each 0.1 s step takes off a tenth: step 4 gives 0.225 × 0.6 = 0.135, and from step 10 on
        // the level is 0.
        float expected = step >= 10 ? 0.0f : 0.5f * 0.45f * (1.0f - 0.1f * step);
        EXPECT_NEAR(v, expected, 1e-5) << step;
        EXPECT_LE(v, previous);
        previous = v;
    }
}

TEST_F(Sounds, BackgroundStopsEveryVoiceAndTheFrontRestartsThePlayingOnes) {
    wsSystem* system = wsSystem::create();
    wsAudio* playing = sound("test/ramp");
    wsAudio* paused = sound("test/tone");
    playing->looped = paused->looped = true;
    playing->play();
    paused->play();
    manager->update(1, kFrame);
    paused->pause();
    manager->update(1, kFrame);
    // Per the test's name, this puts the app in the background.
    system->setWindowFlags(false, false);
    uint32_t counter = playing->updateCounter;
    manager->update(1, kFrame);
    manager->update(1, kFrame);
    // updateCounter stays the same, so the two updates made while in the background touched
    // nothing.
    EXPECT_EQ(playing->updateCounter, counter);  // nothing updated
    EXPECT_FALSE(playing->voice->source->started());
    EXPECT_EQ(render(10)[5], 0.0f);
    system->setWindowFlags(true, false);
    manager->update(1, kFrame);
    EXPECT_TRUE(playing->voice->source->started());
    // Coming back restarts only sounds that were playing; the paused one stays stopped.
    EXPECT_FALSE(paused->voice->source->started());
    delete system;
}

TEST_F(Sounds, MuteSilencesEverything) {
    manager->muted = 1;
    wsAudio* s = sound("test/ramp");
    s->play();
    manager->update(1, kFrame);
    EXPECT_TRUE(s->isPlaying());
    // A muted manager still reports the sound as playing, but renders zeros.
    EXPECT_EQ(render(100)[50], 0.0f);
}

TEST_F(Sounds, FireAndForgetSoundsGoWhenDoneAndFlushEmptiesTheIdleVoices) {
    elSSP<elAudio> s;
    float distances[2] = {1.0f, 10.0f};
    // A 0.5 volume and distances {1, 10} given to playSound.
    manager->playSound(s, elAudioName("test/ramp"), 0, 0.5f, 0.0f, nullptr, 0, distances);
    // maxDistance is taken from the second distance.
    EXPECT_EQ(s->maxDistance, 10.0f);
    EXPECT_EQ(s->volume[3], 0.5f);
    size_t objects = manager->objectCount();
    // The manager keeps a fire-and-forget sound alive after the caller drops it.
    s.reset();
    manager->update(1, kFrame);
    EXPECT_EQ(render(1)[0], level(ramp[0]) * 0.5f * 0.45f);
    render(4000);
    manager->update(1, kFrame);
    manager->update(1, kFrame);
    // Once the ramp's 4000 frames are done, two updates remove the object and send its voice to
    // the idle pool.
    EXPECT_EQ(manager->objectCount(), objects - 1);
    EXPECT_EQ(manager->idleVoiceCount(), 1u);
    // flush() destroys the idle voices.
    manager->flush();
    EXPECT_EQ(manager->idleVoiceCount(), 0u);
}

TEST_F(Sounds, LoadingSoundsRunFromASecondThread) {
    elSSP<elAudio> s;
    manager->playLoadingSound(s, elAudioName("test/ramp"), 0, 1.0f, 0.0f, nullptr, 0);
    std::thread loader([&] {
        // updateLoadingSounds runs only on this thread, while the main thread calls update
        // alongside it.
        for (int i = 0; i < 5; ++i) manager->updateLoadingSounds(kFrame);
    });
    // The main thread keeps making and dropping sounds meanwhile.
    for (int i = 0; i < 20; ++i) {
        wsAudio* other = sound("test/tone");
        other->play();
        manager->update(1, kFrame);
        // Drops the fixture's reference to the newest sound each round.
        sounds.pop_back();
    }
    loader.join();
    EXPECT_TRUE(s->isPlaying());
    // Nothing has been rendered yet, so the loading sound starts at ramp[0].
    EXPECT_EQ(render(1)[0], level(ramp[0]) * 0.45f);
}

TEST_F(Sounds, SoundsHeldPastTheManagerFallSilentSafely) {
    wsAudio* s = sound("test/ramp");
    s->looped = true;
    s->play();
    manager->update(1, kFrame);
    // Keeps a reference of its own, so the sound outlives both the fixture list and the manager.
    elSSP<elAudio> held = sounds.back();
    sounds.clear();
    manager.reset();
    EXPECT_FALSE(held->isPlaying());
    // stop and play on an orphaned sound must not reach the manager that is gone.
    held->stop();
    held->play();
    held.reset();
}

// ---- compressed sounds ----

class Compressed : public AudioFixture {
protected:
    // A mono entry of blockAlign 256 (505 samples per block); a chunk is 8 blocks.
    static constexpr uint32_t kAlign = 256;
    // Mono IMA ADPCM packs a 4-byte header holding one sample, plus 252 bytes at two samples a
    // byte: 1 + 504 = 505.
    static constexpr uint32_t kPerBlock = 505;
    // 8 × 505 = 4040 samples per chunk.
    static constexpr uint32_t kChunk = 8 * kPerBlock;

    std::vector<int16_t> decoded(const WaveBatchEntry& e) {
        wsAdpcmParams p{kAlign, kPerBlock, 1};
        // Decodes whole blocks, then trims to totalSamples, dropping the padding in the last
        // block.
        std::vector<int16_t> out(e.data.size() / kAlign * kPerBlock);
        for (size_t b = 0; b < e.data.size() / kAlign; ++b) decodeBlock(p, &e.data[b * kAlign], &out[b * kPerBlock]);
        out.resize(e.totalSamples);
        return out;
    }
    void check(const char* label, uint32_t samples, bool looped, uint32_t renderFrames) {
        // A sweep of exactly samples frames, so the length lands on chosen chunk boundaries.
        std::vector<int16_t> pcm = makeSweep(22050, 1, samples / 22050.0f, 200, 2000, 0.7f);
        pcm.resize(samples);
        WaveBatchEntry e = adpcmEntry("s", pcm, 1, 22050, kAlign);
        // Each call gets its own batch folder, c1, c2 and so on, so the cases do not collide.
        std::string dir = "c" + std::to_string(++m_cases);
        addBatch(("audio/" + dir + "/audio.wavebatch").c_str(), {e});
        std::vector<int16_t> expect = decoded(e);
        wsAudio* s = sound((dir + "/s").c_str());
        s->looped = looped;
        s->play();
        manager->update(1, kFrame);
        ASSERT_TRUE(s->isPlaying()) << label;
        size_t at = 0;
        while (at < renderFrames) {
            std::vector<float> out = render(1000);
            for (size_t i = 0; i < out.size() && at < renderFrames; ++i, ++at) {
                float want = 0.0f;
                if (looped)
                    want = level(expect[at % expect.size()]) * 0.45f;
                else if (at < expect.size())
                    want = level(expect[at]) * 0.45f;
                ASSERT_EQ(out[i], want) << label << " frame " << at;
            }
            // One update after each 1000-frame render gives the streamer its chance to refill.
            manager->update(1, kFrame);
        }
        EXPECT_EQ(s->isPlaying(), looped) << label;
        sounds.clear();
        manager->update(1, kFrame);
    }
    int m_cases = 0;
};

TEST_F(Compressed, ShortTwoChunkAndLongSoundsPlayTheirDecodedSamples) {
    // 3340, 8080, 28403 and 20521 samples; each length is rendered past its end or over its loop
    // point.
    check("under one chunk", kChunk - 700, false, kChunk + 2000);
    check("under one chunk looped", kChunk - 700, true, 3 * kChunk);
    check("two chunks", 2 * kChunk, false, 3 * kChunk);
    check("two chunks looped", 2 * kChunk, true, 5 * kChunk);
    check("long", 7 * kChunk + 123, false, 8 * kChunk);
    check("long looped", 5 * kChunk + 321, true, 12 * kChunk);
}

TEST_F(Compressed, UnderOneChunkLoopsWithoutRefills) {
    std::vector<int16_t> pcm = makeTone(22050, 1, 0.1f, 300, 0.5f);
    addBatch("audio/c/audio.wavebatch", {adpcmEntry("s", pcm, 1, 22050, kAlign)});
    wsAudio* s = sound("c/s");
    s->looped = true;
    s->play();
    manager->update(1, kFrame);
    // 2205 samples, under one 4040-sample chunk, stay resident in a single buffer.
    EXPECT_TRUE(s->stream.resident);
    EXPECT_EQ(s->voice->source->queuedBuffers(), 1u);
    render(20000);
    manager->update(1, kFrame);
    EXPECT_EQ(s->voice->source->queuedBuffers(), 1u);
    // No decode job was ever issued during 20000 frames of looping.
    EXPECT_EQ(s->stream.job[0], 0u);
}

TEST_F(Compressed, TheThirtyThirdSoundWaitsForADecodeBuffer) {
    std::vector<int16_t> pcm = makeTone(22050, 1, 1.0f, 300, 0.5f);
    addBatch("audio/c/audio.wavebatch", {adpcmEntry("s", pcm, 1, 22050, kAlign)});
    std::vector<wsAudio*> all;
    // 33 looped one-second sounds, one more than there are decode buffers.
    for (int i = 0; i < 33; ++i) {
        wsAudio* s = sound("c/s");
        s->looped = true;
        s->play();
        all.push_back(s);
    }
    manager->update(1, kFrame);
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(all[i]->isPlaying()) << i;
    EXPECT_FALSE(all[32]->isPlaying());
    // The 33rd waits for a buffer rather than failing.
    EXPECT_FALSE(all[32]->failed);
    EXPECT_EQ(manager->freeDecodeBuffers(), 0u);
    all[0]->stop();
    manager->update(1, kFrame);
    // Two updates after the stop are what hand the first sound's buffer back.
    manager->update(1, kFrame);
    all[32]->play();
    manager->update(1, kFrame);
    EXPECT_TRUE(all[32]->isPlaying());
}

TEST_F(Compressed, DestroyedMidStreamGivesEverythingBack) {
    std::vector<int16_t> pcm = makeSweep(22050, 1, 3.0f, 100, 900, 0.5f);
    addBatch("audio/c/audio.wavebatch", {adpcmEntry("s", pcm, 1, 22050, kAlign)});
    for (int round = 0; round < 20; ++round) {
        wsAudio* s = sound("c/s");
        s->looped = true;
        s->play();
        manager->update(1, kFrame);
        // Each round is destroyed at a different point, from 1000 frames up in steps of 3301.
        render(static_cast<uint32_t>(1000 + round * 3301));
        manager->update(1, kFrame);
        sounds.clear();  // destroyed with jobs possibly pending
        // Each destroyed sound's buffer is back in the pool, whatever jobs were pending.
        EXPECT_EQ(manager->freeDecodeBuffers(), wsAudioManager::kDecodeBufferCount);
    }
}

TEST_F(Compressed, BufferOfASoundDestroyedDuringAWrapAroundStaysIntactOnceReused) {
    // 20 blocks: two chunks and a half, so the first refills queue a wrap-around pair.
    std::vector<int16_t> pcm = makeSweep(22050, 1, 20.0f * kPerBlock / 22050, 100, 900, 0.5f);
    // 20 × 505 = 10100 samples, two and a half chunks.
    pcm.resize(20 * kPerBlock);
    addBatch("audio/w/audio.wavebatch", {adpcmEntry("s", pcm, 1, 22050, kAlign)});
    for (int round = 0; round < 50; ++round) {
        wsAudio* s = sound("w/s");
        s->looped = true;
        s->play();
        manager->update(1, kFrame);
        ASSERT_NE(s->stream.wrapJob[0], 0u);
        sounds.clear();  // both jobs of the pair cancelled, the running one waited for
        int16_t* buffer = manager->takeDecodeBuffer();
        ASSERT_TRUE(buffer);
        // Fills 16384 samples of the buffer with a known pattern.
        for (uint32_t i = 0; i < 16384; ++i) buffer[i] = static_cast<int16_t>(i * 31 + 7);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // After 1 ms the pattern must be untouched: a decode belonging to the destroyed sound must
        // not write into the reused buffer.
        for (uint32_t i = 0; i < 16384; ++i) ASSERT_EQ(buffer[i], static_cast<int16_t>(i * 31 + 7)) << round;
        manager->returnDecodeBuffer(buffer);
    }
}

}  // namespace
