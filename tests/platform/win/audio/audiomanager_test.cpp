/*
 * Drives the audio manager on the offline fixture. It injects start-up faults at each engine call
 * and checks mastering-voice fallbacks and channel limits. It also covers listener queries and
 * motion, group volume fades, batch path naming, and capture of the mix to a WAV file. Cases that
 * rebuild the manager call stopManager first, so faults and batches from the previous case are
 * gone.
 */
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "audiofixture.h"

namespace {

using Manager = AudioFixture;

// The Count row injects no engine fault; only the worker start fails. In every row the engine
// stays null, yet all later manager and sound calls must return normally and nothing plays.
TEST_F(Manager, EachStartUpFailureShowsItsTextAndLeavesEveryCallWorkingSilently) {
    struct Case {
        host::AudioCall call;
        uint32_t count;
        bool worker;
        const char* text;
    } cases[] = {
        {host::AudioCall::CreateEngine, 1, false, "XAudio2Create() failed: AUDIO_INJECTED_FAULT"},
        {host::AudioCall::MasteringVoice, 3, false,
         "Audio disabled - createMasteringVoice() failed: AUDIO_INJECTED_FAULT"},
        {host::AudioCall::DeviceDetails, 1, false, "GetDeviceDetails() failed: AUDIO_INJECTED_FAULT"},
        {host::AudioCall::Count, 0, true, "CreateEvent() failed: "},
    };
    for (const Case& c : cases) {
        stopManager();
        if (c.call != host::AudioCall::Count) host::audioInjectFault(c.call, c.count);
        wsAudioManager::s_failWorkerStart = c.worker;
        manager = std::make_unique<wsAudioManager>();
        EXPECT_FALSE(manager->initialise());
        // rfind(text, 0) == 0 checks that the message begins with the text. The worker row fixes
        // only the prefix.
        EXPECT_EQ(manager->lastMessage.rfind(c.text, 0), 0u) << manager->lastMessage;
        EXPECT_EQ(manager->engine(), nullptr);
        // Everything still answers; nothing plays.
        wsAudio* s = sound("ui/menunav");
        s->play();
        manager->update(1, 1.0f / 60);
        EXPECT_FALSE(s->isPlaying());
        manager->fadeGroups(0, 0.5f, 1.0f);
        manager->setListenerCount(2);
        manager->flush();
        manager->update(1, 1.0f / 60);
    }
}

// One createMasteringVoice failure falls back to stereo at 48000 Hz, and two failures fall back to
// stereo at 44100 Hz.
TEST_F(Manager, MasteringVoiceFallsBackInOrder) {
    for (uint32_t failures = 1; failures <= 2; ++failures) {
        stopManager();
        host::audioInjectFault(host::AudioCall::MasteringVoice, failures);
        manager = std::make_unique<wsAudioManager>();
        ASSERT_TRUE(manager->initialise());
        EXPECT_EQ(manager->engine()->masteringVoice()->channels(), 2u);
        EXPECT_EQ(manager->engine()->masteringVoice()->sampleRate(), failures == 1 ? 48000u : 44100u);
    }
}

// Ten device channels are capped at eight outputs, and the mask 255 has one bit for each.
TEST_F(Manager, TenChannelDeviceGivesEightOutputs) {
    start(10, 48000);
    ASSERT_TRUE(initialised);
    EXPECT_EQ(manager->outputChannels(), 8);
    EXPECT_EQ(manager->positional().channelMask, 255u);
}

// Distances are squared: the listener at x = 10 gives 100 and the one at y = 3 gives 9. Slot 4 is
// ignored and a count of 7 reads back as 4, so there are four listener slots.
TEST_F(Manager, NearestListener) {
    uint32_t index = 99;
    EXPECT_EQ(manager->nearestListener(elVec3(1, 2, 3), &index), FLT_MAX);
    EXPECT_EQ(index, 0u);
    elMatrix43 a, b, c;
    a.row[3] = elVec3(10, 0, 0);
    b.row[3] = elVec3(-10, 0, 0);
    c.row[3] = elVec3(0, 3, 0);
    manager->setListener(0, a);
    manager->setListener(1, b);
    manager->setListener(2, c);
    manager->setListener(4, c);  // no such slot: ignored
    manager->setListenerCount(2);
    EXPECT_EQ(manager->nearestListener(elVec3(0, 0, 0), &index), 100.0f);
    EXPECT_EQ(index, 0u);  // a tie goes to the lower index
    manager->setListenerCount(3);
    EXPECT_EQ(manager->nearestListener(elVec3(0, 0, 0), nullptr), 9.0f);
    manager->setListenerCount(7);
    EXPECT_EQ(manager->getListenerCount(), 4u);
}

// The block query gives, bit for bit, what the single query gives for each point,
// with no listener, one, and several (ties and a NaN point included).
TEST_F(Manager, NearestListenersMatchOneByOne) {
    const elVec3 points[] = {elVec3(0, 0, 0),        elVec3(1, 2, 3),     elVec3(-7.25f, 0.5f, 1e6f),
                             elVec3(10, 0, 0),       elVec3(0, 3, 0.1f),  elVec3(std::nanf(""), 0, 0),
                             elVec3(-1e-30f, 5, -5)};
    constexpr size_t kCount = sizeof points / sizeof points[0];
    elMatrix43 a, b, c;
    a.row[3] = elVec3(10, 0, 0);
    b.row[3] = elVec3(-10, 0, 0);
    c.row[3] = elVec3(0.5f, 3, -2);
    manager->setListener(0, a);
    manager->setListener(1, b);
    manager->setListener(2, c);
    for (uint32_t listeners : {0u, 1u, 3u}) {
        manager->setListenerCount(listeners);
        float block[kCount];
        manager->nearestListeners(points, kCount, block);
        for (size_t i = 0; i < kCount; ++i) {
            const float one = manager->nearestListener(points[i], nullptr);
            // memcmp compares bits rather than values, so a NaN result must match itself and a
            // zero's sign must agree.
            EXPECT_EQ(std::memcmp(&block[i], &one, sizeof one), 0) << "listeners " << listeners << " point " << i;
        }
    }
}

// Mask 0 in fadeGroups reaches all 32 groups, and mask 1 reaches group 0 only. A fade from 1.0 to
// 0.5 over 1 s stands at 0.875 after 0.25 s. Four counted steps of 0.0625 s add 0.25 s more,
// giving 0.75, and a 10 s step finishes at 0.5.
TEST_F(Manager, GroupVolumesAndFades) {
    manager->fadeGroups(0, 0.5f, 0.0f);
    for (uint32_t g = 0; g < 32; ++g) EXPECT_EQ(manager->getGroupVolume(g), 0.5f);
    manager->fadeGroups(0, 1.0f, 0.0f);
    manager->fadeGroups(1, 0.5f, 1.0f);
    manager->update(1, 0.25f);
    EXPECT_FLOAT_EQ(manager->getGroupVolume(0), 0.875f);
    EXPECT_EQ(manager->getGroupVolume(1), 1.0f);
    manager->update(7, 0.25f / 4);  // 7 steps count as 4
    EXPECT_FLOAT_EQ(manager->getGroupVolume(0), 0.75f);
    manager->update(0, 0.25f);  // no time: nothing advances
    EXPECT_FLOAT_EQ(manager->getGroupVolume(0), 0.75f);
    manager->update(1, 10.0f);
    EXPECT_EQ(manager->getGroupVolume(0), 0.5f);

    // Mask 0 leaves groups 1 to 31 at 1.0, and mask 0x6 sets groups 1 and 2 only. Group 32 is out
    // of range, so the write is dropped and the read gives 1.0.
    manager->setGroupVolumes(0, 0.3f);
    for (uint32_t g = 1; g < 32; ++g) EXPECT_EQ(manager->getGroupVolume(g), 1.0f);
    manager->setGroupVolumes(0x6, 0.3f);
    EXPECT_EQ(manager->getGroupVolume(1), 0.3f);
    EXPECT_EQ(manager->getGroupVolume(2), 0.3f);
    EXPECT_EQ(manager->getGroupVolume(3), 1.0f);
    manager->setGroupVolume(32, 0.1f);
    EXPECT_EQ(manager->getGroupVolume(32), 1.0f);
}

// Velocity is displacement over at most four steps of dt. Moving 4 units over 7 steps of 0.1 s
// counts as 0.4 s, giving 10, stored as −10 since x is negated. A move of 200 units in a second is
// dropped to zero while the position still updates, and dt 0 also gives zero.
TEST_F(Manager, ListenerVelocityUsesAtMostFourStepsAndDropsFastMoves) {
    elMatrix43 m;
    manager->setListenerCount(1);
    manager->setListener(0, m);
    manager->update(1, 0.1f);
    m.row[3] = elVec3(4, 0, 0);
    manager->setListener(0, m);
    manager->update(7, 0.1f);  // dt 0.4 s
    EXPECT_FLOAT_EQ(manager->listenerRecord(0).velocity.x, -10.0f);  // x negated
    m.row[3] = elVec3(204, 0, 0);
    manager->setListener(0, m);
    manager->update(1, 1.0f);  // 200 units in a second
    EXPECT_EQ(manager->listenerRecord(0).velocity.x, 0.0f);
    EXPECT_EQ(manager->listenerRecord(0).position.x, -204.0f);
    manager->update(0, 1.0f);  // dt 0: zero velocity
    EXPECT_EQ(manager->listenerRecord(0).velocity.x, 0.0f);
}

// Directories are lowercased into audio/<dirs>/audio.wavebatch and the last part, lowercased,
// becomes the entry. A bare name uses audio/audio.wavebatch.
TEST_F(Manager, BatchNaming) {
    struct Case {
        const char* name;
        const char* batch;
        const char* entry;
    } cases[] = {{"driving/skid_light", "audio/driving/audio.wavebatch", "skid_light"},
                 {"foo", "audio/audio.wavebatch", "foo"},
                 {"A/B/Thing", "audio/a/b/audio.wavebatch", "thing"}};
    for (const Case& c : cases) {
        EXPECT_EQ(wsAudioManager::batchPathOf(elAudioName(c.name)), elAudioName(c.batch)) << c.name;
        EXPECT_EQ(wsAudioManager::entryNameOf(elAudioName(c.name)), elAudioName(c.entry)) << c.name;
    }
}


// At 22050 Hz a 1/60 s frame is 367.5 samples. Five frames give 1837.5, so 1837 samples are
// written and the half is carried over. The file is a 44-byte header plus 2 bytes per sample.
TEST_F(Manager, CaptureRendersEachFramesTimeToAFile) {
    // The process id keeps runs in parallel from sharing one file.
    std::string path = ::testing::TempDir() + "pelmar-capture-" + std::to_string(::getpid()) + ".wav";
    ::setenv("PELMAR_AUDIO_CAPTURE", path.c_str(), 1);
    start(1, 22050);
    ::unsetenv("PELMAR_AUDIO_CAPTURE");
    ASSERT_TRUE(initialised);
    addBatch("audio/cap/audio.wavebatch", {pcmEntry("dc", std::vector<int16_t>(22050, 16384), 1, 22050)});
    wsAudio* s = sound("cap/dc");
    s->play();
    for (int i = 0; i < 3; ++i) manager->update(1, 1.0f / 60);  // 367.5 frames each
    manager->update(2, 1.0f / 60);
    stopManager();
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    ASSERT_EQ(b.size(), 44u + 2 * 1837);  // 5 frames' time, the half frames carried over
    // The data chunk size is read little-endian from bytes 40 to 43 of the header.
    uint32_t dataBytes = b[40] | (b[41] << 8) | (b[42] << 16) | (b[43] << 24);
    EXPECT_EQ(dataBytes, 2u * 1837);
    // The first frame's time was rendered before the sound started; then 0.5 × 0.45.
    int16_t last = static_cast<int16_t>(b[b.size() - 2] | (b[b.size() - 1] << 8));
    EXPECT_NEAR(last, std::lrint(0.225 * 32767), 1);
}

}  // namespace
