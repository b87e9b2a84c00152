// An audio manager on an offline mixer over in-memory wave batches.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/host/audio/audioengine.h"
#include "platform/win/audio/audio.h"
#include "platform/win/audio/audiomanager.h"
#include "platform/win/audio/audiovoice.h"
#include "support/memoryfiles.h"
#include "tools/wavebatch/wavebatchwriter.h"

// Every test starts on an offline one-channel engine at 22050 Hz. start can be called again to
// restart with another device layout. stopManager clears the batch registry, injected faults and
// the worker-start switch, so no state leaks into the next test or case.
class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override { start(1, 22050); }
    void TearDown() override { stopManager(); }

    void start(uint32_t channels, uint32_t rate) {
        stopManager();
        host::AudioEngineConfig config;
        config.offline = true;
        config.deviceChannels = channels;
        config.deviceRate = rate;
        host::setAudioEngineConfig(config);
        manager = std::make_unique<wsAudioManager>();
        // The result is stored, not asserted, so start-up failure tests can inspect it.
        initialised = manager->initialise();
    }
    void stopManager() {
        // Sound handles are dropped before the manager that created them is reset.
        sounds.clear();
        manager.reset();
        if (wsAudioBatchRegistry::exists()) {
            wsAudioBatchRegistry::instance().freeAll(true);
            wsAudioBatchRegistry::destroyInstance();
        }
        host::audioClearFaults();
        wsAudioManager::s_failWorkerStart = false;
    }
    void addBatch(const char* path, const std::vector<WaveBatchEntry>& entries) {
        files.add(path, writeWaveBatch(entries));
    }
    // The handle is kept in sounds, so the returned raw pointer stays valid until stopManager.
    wsAudio* sound(const char* name, int32_t positional = 0, uint32_t mask = 0) {
        elSSP<elAudio> s;
        manager->createSound(s, elAudioName(name), positional, mask);
        sounds.push_back(s);
        return static_cast<wsAudio*>(s.get());
    }
    std::vector<float> render(uint32_t frames) {
        host::AudioEngine* engine = manager->engine();
        // The buffer holds frames × mastering channels interleaved floats.
        std::vector<float> out(static_cast<size_t>(frames) * engine->masteringVoice()->channels());
        EXPECT_EQ(engine->render(out.data(), frames), host::AudioResult::Ok);
        return out;
    }
    static float level(int16_t s) { return static_cast<float>(s) / 32768.0f; }

    memoryFileManager files;
    std::unique_ptr<wsAudioManager> manager;
    std::vector<elSSP<elAudio>> sounds;
    bool initialised = false;
};
