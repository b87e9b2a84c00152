/*
 * Checks that music objects, streamed from a file or read into memory, render exactly the samples
 * libvorbisfile decodes from the same Ogg bytes. Each test calls play(), stop() or pause(), steps
 * the manager with update(), and pulls frames from the offline mixer with render() or play(). It
 * then compares the output with level() of the reference decode, or reads the music's state
 * fields: applied, failed, starved, voice and readsStarted. Some tests turn off
 * wsMusic::s_settleReads and hold host async reads with hostAsyncHoldForTests, so that a read can
 * be caught while it is still pending. The fixture's TearDown puts both back for the next test.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "musicfixture.h"

namespace {

// Every test here shares one five-second stereo noise track and its reference decode, built again
// for each test in SetUp.
class Music : public MusicFixture {
protected:
    // Stereo noise at the mixer's rate: several 64 KB halves of file.
    void SetUp() override {
        MusicFixture::SetUp();
        // 44100 Hz for five seconds over two channels gives 220500 frames, or 441000 interleaved
        // samples, before encoding.
        noise = encodeOgg(noiseTrack(44100, 2, 5.0f, 9), 2, 44100, 0.9f);
        root.add("noise", noise);
        // The reference comes from libvorbisfile, not from the code under test, so any dropped,
        // repeated or shifted sample shows up as a mismatch.
        reference = decodeWhole(noise);
        // The file must span more than three halves, so streamed playback has to read past the
        // first two halves.
        ASSERT_GT(noise.size(), 3u * wsMusic::kHalfBytes);
    }
    // Compares rendered stereo frames with the decode, from `offset` samples on.
    static void expectSamples(const std::vector<float>& out, const std::vector<int16_t>& ref, size_t count,
                              size_t offset = 0) {
        // The index wraps modulo ref.size(), so output longer than the decode is checked against
        // the decode repeated end to end; that is how looped playback is verified. For example,
        // with offset 0, output sample ref.size()+5 must equal reference sample 5.
        ASSERT_GE(out.size(), count);
        for (size_t i = 0; i < count; ++i)
            ASSERT_NEAR(out[i], level(ref[(offset + i) % ref.size()]), 1e-6f) << "sample " << i;
    }
    // Encoded Ogg bytes of the noise track, also written to the data root as music/noise.
    std::vector<uint8_t> noise;
    // Interleaved stereo 16-bit decode of noise: frame f is samples 2f and 2f+1.
    std::vector<int16_t> reference;
};

// With reads unsettled and async work held, the first read cannot finish. applied must stay
// kOpeningThenPlay across updates while isPlaying() already answers true.
TEST_F(Music, PlayDuringTheFirstReadStartsWhenTheReadCompletes) {
    wsMusic::s_settleReads = false;
    hostAsyncHoldForTests(true);
    wsMusic* m = music("music/noise", true);
    m->play();
    update();
    EXPECT_EQ(m->applied, wsMusic::kOpeningThenPlay);
    update();
    update();
    EXPECT_EQ(m->applied, wsMusic::kOpeningThenPlay);
    EXPECT_TRUE(m->isPlaying());
    hostAsyncHoldForTests(false);
    // Polls at most 500 times, 1 ms apart, after the hold is released, until the pending read
    // lands and applied moves on.
    for (int i = 0; i < 500 && m->applied == wsMusic::kOpeningThenPlay; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        update();
    }
    EXPECT_EQ(m->applied, wsMusic::kPlaying);
    // One more update after kPlaying is what starts the voice's source.
    update();
    ASSERT_TRUE(m->voice);
    EXPECT_TRUE(m->voice->source->started());
}

// One run of the MusicModes tests. streamed picks the file reader or the in-memory reader, and
// name becomes the test's suffix.
struct LoopCase {
    bool streamed;
    const char* name;
};

class MusicModes : public Music, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(MusicModes, LoopedTrackRendersTheDecodeTwiceInARow) {
    wsMusic* m = music("music/noise", GetParam().streamed);
    m->looped = true;
    m->play();
    ASSERT_TRUE(untilStarted(m));
    // Frames, not samples: the reference is interleaved stereo, so its size is halved.
    const uint32_t frames = static_cast<uint32_t>(reference.size() / 2);
    // Two full passes plus 4410 frames (0.1 s at 44100 Hz). Because expectSamples wraps, the third
    // pass must start right after the second ends, with no gap.
    std::vector<float> out = play(frames * 2 + 4410);
    expectSamples(out, reference, out.size());
    EXPECT_TRUE(m->isPlaying());
    EXPECT_FALSE(m->failed);
}

TEST_P(MusicModes, NonLoopedEndStopsAnsweringPlayingAtTheNextStep) {
    wsMusic* m = music("music/noise", GetParam().streamed);
    m->play();
    ASSERT_TRUE(untilStarted(m));
    const uint32_t frames = static_cast<uint32_t>(reference.size() / 2);
    // 441 frames past the end. The first reference.size() samples must match, and the 882 samples
    // after them must be exact zeros.
    std::vector<float> out = play(frames + 441);
    expectSamples(out, reference, reference.size());
    for (size_t i = reference.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
    // isPlaying() only turns false on the steps after the end has rendered, hence two updates.
    update();
    update();
    EXPECT_FALSE(m->isPlaying());
    EXPECT_FALSE(m->failed);
    EXPECT_EQ(m->applied, wsMusic::kStopped);
}

TEST_P(MusicModes, StopThenPlayRestartsAtTheFirstSample) {
    wsMusic* m = music("music/noise", GetParam().streamed);
    m->play();
    ASSERT_TRUE(untilStarted(m));
    play(30000);
    m->stop();
    update();
    EXPECT_FALSE(m->isPlaying());
    // The already-queued audio is rendered away before play, so the next render starts with the
    // new playback.
    render(4410);  // the tail plays out
    m->play();
    for (int i = 0; i < 4; ++i) update();
    // After a stop, play must begin again at reference sample 0, not where the 30000 rendered
    // frames left off.
    std::vector<float> out = render(2000);
    expectSamples(out, reference, out.size());
}

TEST_P(MusicModes, TrackUnderOneChunkIsOneBufferWithTheEnd) {
    std::vector<uint8_t> shortTrack = toneOgg(44100, 2, 0.1f, 440.0f);
    root.add("tiny", shortTrack);
    std::vector<int16_t> ref = decodeWhole(shortTrack);
    // ref.size()*2 is the decode in bytes of 16-bit samples. Keeping it under one chunk means the
    // whole track fits in a single buffer.
    ASSERT_LT(ref.size() * 2, wsMusic::kChunkBytes);
    wsMusic* m = music("music/tiny", GetParam().streamed);
    m->play();
    ASSERT_TRUE(untilStarted(m));
    EXPECT_EQ(m->voice->source->queuedBuffers(), 1u);
    std::vector<float> out = render(static_cast<uint32_t>(ref.size() / 2) + 100);
    expectSamples(out, ref, ref.size());
    // The voice itself stops once its only buffer has played, because that buffer was marked as
    // the end.
    EXPECT_FALSE(m->voice->playing);  // the buffer carried the end of the stream
    update();
    update();
    EXPECT_FALSE(m->isPlaying());
}

TEST_P(MusicModes, LoopedTrackWithoutSamplesFailsInsteadOfReopeningForEver) {
    root.add("empty", handmadeSetupOgg(2, 2, 16));
    wsMusic* m = music("music/empty", GetParam().streamed);
    m->looped = true;
    m->play();
    // A looped track that decodes to nothing must settle into failed within six updates, rather
    // than reopen the file on every pass.
    for (int i = 0; i < 6; ++i) update();
    EXPECT_TRUE(m->failed);
    EXPECT_FALSE(m->isPlaying());
}

TEST_P(MusicModes, VeryShortLoopKeepsPlayingAcrossSteps) {
    // 20 ms a pass: a chunk needs dozens of passes, spread over the steps.
    std::vector<uint8_t> blip = toneOgg(44100, 2, 0.02f, 440.0f);
    root.add("blip", blip);
    ASSERT_FALSE(decodeWhole(blip).empty());
    wsMusic* m = music("music/blip", GetParam().streamed);
    m->looped = true;
    m->play();
    ASSERT_TRUE(untilStarted(m));
    std::vector<float> out = play(44100);
    EXPECT_TRUE(m->isPlaying());
    EXPECT_FALSE(m->failed);
    float loudest = 0.0f;
    // Only the second half of the one-second render is checked, so the loop must still be sounding
    // late, not just at its start.
    for (size_t i = out.size() / 2; i < out.size(); ++i) loudest = std::max(loudest, std::fabs(out[i]));
    EXPECT_GT(loudest, 0.05f);
}

// Runs each MusicModes test twice, with the suffixes streamed and memory.
INSTANTIATE_TEST_SUITE_P(Readers, MusicModes,
                         ::testing::Values(LoopCase{true, "streamed"}, LoopCase{false, "memory"}),
                         [](const ::testing::TestParamInfo<LoopCase>& info) { return info.param.name; });

TEST_F(Music, ReusedVoiceWithAStaleBufferNumberPlaysFromItsStart) {
    // The same 2-channel 44100 Hz 16-bit format a music voice asks for, so the voice released
    // below is the one reused.
    host::WaveFormat format = host::WaveFormat::pcm(2, 44100, 16);
    format.channelMask = 0;
    wsAudioVoice* stale = manager->acquireVoice(format);
    ASSERT_TRUE(stale);
    manager->releaseVoice(stale);
    // A buffer number left over from earlier use. Reuse must not let it skip or end the new
    // stream.
    stale->lastFinished = 99;
    ASSERT_EQ(manager->idleVoiceCount(), 1u);

    wsMusic* m = music("music/noise", true);
    m->play();
    ASSERT_TRUE(untilStarted(m));
    // The music must take the single idle voice rather than make a new one.
    EXPECT_EQ(m->voice, stale);
    std::vector<float> out = play(44100);
    expectSamples(out, reference, out.size());
}

TEST_F(Music, ReadInFlightAtAHalfsEndWaitsInsteadOfEnding) {
    wsMusic::s_settleReads = false;
    wsMusic* m = music("music/noise", true);
    m->play();
    // Waits, at most 500 updates 1 ms apart, for the voice to start, because reads are not settled
    // synchronously here.
    for (int i = 0; i < 500 && !(m->voice && m->voice->source->started()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        update();
    }
    ASSERT_TRUE(m->voice && m->voice->source->started());
    hostAsyncHoldForTests(true);
    std::vector<float> heard;
    auto take = [&](const std::vector<float>& out) {
        // Zero samples are dropped, so silence while the refill is held back does not count
        // against the comparison.
        for (float v : out)
            if (v != 0.0f) heard.push_back(v);
    };
    // Far past what the first two halves hold: the refill is held back.
    const uint32_t readsBefore = m->readsStarted;
    // 40 pieces of 4410 frames is four seconds of rendering, while only one read may start and
    // none may finish.
    for (int i = 0; i < 40; ++i) take(play(4410));
    EXPECT_TRUE(m->isPlaying());
    EXPECT_EQ(m->applied, wsMusic::kPlaying);
    EXPECT_FALSE(m->starved);
    EXPECT_FALSE(m->failed);
    // Exactly one new read began, and it stayed pending instead of the stream being taken as
    // ended.
    EXPECT_EQ(m->readsStarted, readsBefore + 1);
    hostAsyncHoldForTests(false);
    const uint32_t frames = static_cast<uint32_t>(reference.size() / 2);
    // Once released, renders in pieces of about 1% of the track, 200 µs apart, at most 400 times,
    // until playing stops.
    for (int i = 0; i < 400 && m->isPlaying(); ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        take(play(frames / 100 + 1));
    }
    std::vector<float> expected;
    // The reference's zeros are dropped as well, so heard must be the whole decode in order, with
    // nothing lost or repeated after the wait.
    for (int16_t s : reference)
        if (s != 0) expected.push_back(level(s));
    ASSERT_EQ(heard.size(), expected.size());
    for (size_t i = 0; i < heard.size(); ++i) ASSERT_NEAR(heard[i], expected[i], 1e-6f) << i;
}

TEST_F(Music, ChannelVolumesGroupsAndPitchReachTheVoice) {
    wsMusic* m = music("music/noise", false);
    // Volumes combine by product. Left is 0.5 × 0.5 group volume = 0.25, and right is 0.25 × 0.5 =
    // 0.125.
    m->groupMask = 4;
    m->volume[0] = 0.5f;
    m->volume[1] = 0.25f;
    manager->setGroupVolumes(4, 0.5f);
    m->pitch = 1.0f;
    m->play();
    ASSERT_TRUE(untilStarted(m));
    float matrix[4];
    // Four matrix entries for 2 sources and 2 outputs; indices 0 and 3 are the diagonal.
    m->voice->source->getOutputMatrix(2, 2, matrix);
    EXPECT_FLOAT_EQ(matrix[0], 0.25f);   // left to left
    EXPECT_FLOAT_EQ(matrix[3], 0.125f);  // right to right
    // A pitch of 1.0 gives a frequency ratio of 2.0.
    EXPECT_EQ(m->voice->source->frequencyRatio(), 2.0f);
    // Manual volume: the streamer leaves them alone.
    m->manualVolume = 1;
    m->volume[0] = 1.0f;
    update();
    m->voice->source->getOutputMatrix(2, 2, matrix);
    // With manualVolume set, update does not rebuild the matrix, so volume[0] = 1 leaves the left
    // gain at 0.25.
    EXPECT_FLOAT_EQ(matrix[0], 0.25f);
}

TEST_F(Music, PauseStopsTheVoiceAndPlayGoesOn) {
    wsMusic* m = music("music/noise", true);
    m->play();
    ASSERT_TRUE(untilStarted(m));
    // 8820 frames, or 0.2 s, before the pause; first holds 17640 samples.
    std::vector<float> first = play(8820);
    m->pause();
    update();
    EXPECT_FALSE(m->isPlaying());
    EXPECT_FALSE(m->voice->source->started());
    std::vector<float> silent = render(1000);
    // A pause must stop the source outright, so the mix holds exact zeros.
    for (float v : silent) ASSERT_EQ(v, 0.0f);
    m->play();
    update();
    std::vector<float> more = render(1000);
    // Play after pause carries on. The next output must match the reference from first.size()
    // samples on, not from the start.
    expectSamples(more, reference, more.size(), first.size());
}

struct BadCase {
    const char* name;
    bool streamed;
};

// Writes unreadable tracks for each reader: random bytes, a six-channel tone, an empty file and a
// tone cut to 200 bytes.
class BadTracks : public MusicFixture, public ::testing::WithParamInterface<BadCase> {
protected:
    void SetUp() override {
        MusicFixture::SetUp();
        root.add("garbage", garbage(3000, 5));
        root.add("six", toneOgg(22050, 6, 0.5f, 300.0f));
        root.add("empty", {});
        std::vector<uint8_t> whole = toneOgg(22050, 2, 1.0f, 300.0f);
        root.add("headers", truncated(whole, 200));
    }
};

TEST_P(BadTracks, FailSilentlyAfterOneUpdate) {
    // music/missing was never written, so it covers a file that does not exist.
    for (const char* track : {"music/missing", "music/garbage", "music/six", "music/headers"}) {
        wsMusic* m = music(track, GetParam().streamed);
        m->play();
        // play() answers true at once; the failure shows only after the update that opens the
        // file.
        EXPECT_TRUE(m->isPlaying());
        update();
        EXPECT_FALSE(m->isPlaying()) << track;
        EXPECT_TRUE(m->failed) << track;
        EXPECT_EQ(m->voice, nullptr) << track;
        update();
        // stop() then play() must not retry a track that has failed.
        m->stop();
        m->play();
        update();
        EXPECT_FALSE(m->isPlaying()) << track;
    }
}

TEST_P(BadTracks, TruncatedTrackEndsWithoutHarm) {
    std::vector<uint8_t> whole = encodeOgg(noiseTrack(44100, 2, 2.0f, 3), 2, 44100, 0.9f);
    // Half of a two-second noise file, so decoding runs out partway.
    root.add("cut", truncated(whole, whole.size() / 2));
    wsMusic* m = music("music/cut", GetParam().streamed);
    m->play();
    ASSERT_TRUE(untilStarted(m));
    // Three seconds at 44100 Hz, longer than the whole untruncated track, so the cut must end
    // playback.
    play(44100 * 3);
    update();
    update();
    EXPECT_FALSE(m->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Readers, BadTracks,
                         ::testing::Values(BadCase{"streamed", true}, BadCase{"memory", false}),
                         [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

TEST_F(Music, FocusLossStopsTheVoiceAndReturnRestartsOnlyWhilePlaying) {
    wsMusic* m = music("music/noise", false);
    m->play();
    ASSERT_TRUE(untilStarted(m));
    // Focus loss acts directly on the source, with no update needed in between.
    m->setFocusPaused(true);
    EXPECT_FALSE(m->voice->source->started());
    m->setFocusPaused(false);
    EXPECT_TRUE(m->voice->source->started());
    m->pause();
    update();
    m->setFocusPaused(true);
    m->setFocusPaused(false);
    // After a user pause, getting focus back must leave the voice stopped.
    EXPECT_FALSE(m->voice->source->started());
}

TEST_F(Music, ManagerGoingFirstLeavesASilentObject) {
    wsMusic* m = music("music/noise", true);
    m->play();
    ASSERT_TRUE(untilStarted(m));
    // The manager goes while the music still holds its voice; afterwards the object must answer
    // not playing, and stop() must still be callable.
    manager.reset();
    EXPECT_FALSE(m->isPlaying());
    m->stop();
    // Drops the last references to the music with no manager left to release them to.
    musics.clear();
}

}  // namespace
