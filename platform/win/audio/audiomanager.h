// The audio manager of this platform: made once by the main game thread, initialised
// after the packs are mounted, updated once a frame after the screen fades. It owns
// the mixer engine, every voice, the decode buffers and the decode worker.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/audiomanager.h"
#include "engine/core/singleton.h"
#include "platform/host/audio/audioengine.h"
#include "platform/host/audio/positional.h"
#include "platform/host/audio/reverb.h"
#include "platform/host/audio/wavcapture.h"
#include "platform/win/audio/adpcm.h"
#include "platform/win/audio/audiobatch.h"
#include "platform/win/core/workerthread.h"

class wsAudio;
class wsAudioObject;
class wsAudioVoice;

class wsAudioManager : public elAudioManager, public elSingleton<elAudioManager> {
public:
    // One decode job: blocks from source into output.
    struct WorkItem {
        uint32_t jobId = 0;
        uint8_t cancelled = 0;
        uint8_t report = 0;
        const uint8_t* source = nullptr;
        uint32_t blockCount = 0;
        int16_t* output = nullptr;
        wsAdpcmParams params;
    };
    static void adpcmDecodeProc(const WorkItem& job, wsWorkerThreadResponse& response);
    using Worker = wsWorkerThread<WorkItem, wsWorkerThreadResponse, &wsAudioManager::adpcmDecodeProc>;

    static constexpr uint32_t kDecodeBufferBytes = 32768;
    static constexpr uint32_t kDecodeBufferCount = 32;
    static constexpr uint32_t kGroups = 32;
    static constexpr uint32_t kMaxListeners = 4;

    static wsAudioManager* create();
    static wsAudioManager* instance() { return s_self; }

    wsAudioManager();
    ~wsAudioManager() override;

    // Start-up; the caller ignores the result. Failures leave the game running silent.
    bool init() { return initialise(); }
    bool initialise();
    void update(int32_t steps, float frameSeconds);
    void shutdown();

    // elAudioManager
    void createSound(elSSP<elAudio>& out, const elAudioName& name, int32_t positional, uint32_t groupMask) override;
    void createSound2(elSSP<elAudio>& out, const elAudioName& name, int32_t positional, uint32_t groupMask) override;
    void createMusic(elSSP<elMusic>& out, const elAudioName& name, bool streamed, int32_t manualVolume,
                     uint32_t groupMask) override;
    void playSound(elSSP<elAudio>& out, const elAudioName& name, int32_t positional, float volume, float pitch,
                   const elVec3* position, uint32_t groupMask, const float* distances) override;
    void playLoadingSound(elSSP<elAudio>& out, const elAudioName& name, int32_t positional, float volume, float pitch,
                          const elVec3* position, uint32_t groupMask) override;
    void setListenerCount(uint32_t count) override;
    uint32_t getListenerCount() override { return listenerCount; }
    void setListener(uint32_t index, const elMatrix43& transform) override;
    float nearestListener(const elVec3& point, uint32_t* index) override;
    void nearestListeners(const elVec3* points, size_t count, float* out) override;
    void prepareAll() override;
    void preloadSound(const elAudioName& name) override;
    void loadBank(const char* directory) override;
    void flush() override;
    void unloadBank(const elAudioName& name) override;
    void setGroupVolume(uint32_t group, float volume) override;
    void setGroupVolumes(uint32_t mask, float volume) override;
    float getGroupVolume(uint32_t group) override;
    void setGroupPitch(uint32_t mask, float pitch) override;
    void fadeGroups(uint32_t mask, float level, float seconds) override;
    void resumeGroups(uint32_t mask) override;
    void pauseGroups(uint32_t mask) override;
    void stopGroups(uint32_t mask) override;
    void setReverb(bool on, float amount, uint32_t groupMask, float unused) override;
    void setLowPass(int32_t mode, uint32_t groupMask, float unused) override;
    void resetVelocities() override;
    void setReverbEnabled(bool enabled) override { reverbEnabled = enabled; }
    void updateLoadingSounds(float frameSeconds) override;
    int32_t touchBatchRegistry();

    // Used by the sound objects.
    wsAudioVoice* acquireVoice(const host::WaveFormat& format);
    void releaseVoice(wsAudioVoice* voice);
    void registerObject(wsAudioObject* object, bool loading);
    void unregisterObject(wsAudioObject* object, bool loading);
    static elAudioName batchPathOf(const elAudioName& name);
    static elAudioName entryNameOf(const elAudioName& name);
    int16_t* takeDecodeBuffer();
    void returnDecodeBuffer(int16_t* buffer);
    uint32_t submitDecodeJob(const WorkItem& job, bool wake);
    bool isJobDone(uint32_t id);
    void cancelJob(uint32_t id);

    host::AudioEngine* engine() const { return m_engine; }
    uint16_t outputChannels() const { return m_outputChannels; }
    const host::PositionalContext& positional() const { return m_positional; }
    const host::SoundListener& listenerRecord(uint32_t i) const { return m_listenerRecords[i]; }
    const elMatrix43& listenerTransform(uint32_t i) const { return listeners[i]; }
    // Shows a start-up or voice failure, captioned with the game's title.
    void showMessage(const std::string& text);
    uint32_t idleVoiceCount();
    uint32_t freeDecodeBuffers();
    size_t objectCount() const { return m_objects.size(); }

    float distanceScale = 1.0f;
    elMatrix43 listeners[kMaxListeners];
    uint32_t listenerCount = 0;
    elVec3 previousPositions[kMaxListeners];
    bool focusMuted = false;
    // Set when the command line asks for silence; every volume is 0 then.
    std::atomic<uint8_t> muted{0};
    bool reverbOn = false;
    bool lowPassOn = false;
    bool reverbEnabled = true;
    uint32_t reverbMask = 0;
    uint32_t lowPassMask = 0;
    host::ReverbParams reverbParams;
    float groupVolume[kGroups];
    float fadeStart[kGroups];
    float fadeTarget[kGroups];
    float fadeDuration[kGroups] = {};
    float fadeElapsed[kGroups] = {};

    // The last message shown, for tests.
    std::string lastMessage;
    // Test hook: the decode worker fails to start.
    static inline bool s_failWorkerStart = false;

private:
    void checkFocus(std::vector<wsAudioObject*>& objects, bool withFireAndForget, bool& inBackground);
    void newSound(elSSP<elAudio>& out, const elAudioName& name, int32_t positional, uint32_t groupMask, bool loading);
    template <class F>
    void forSelected(uint32_t mask, F f);

    static inline wsAudioManager* s_self = nullptr;
    std::vector<elResourceHandle<wsAudioBatch>> m_banks;
    std::vector<wsAudioObject*> m_objects;
    std::vector<wsAudioObject*> m_loading;
    std::vector<elSSP<elAudio>> m_fireAndForget;
    host::AudioEngine* m_engine = nullptr;
    host::MasteringVoice* m_master = nullptr;
    std::vector<wsAudioVoice*> m_idle;
    host::PositionalContext m_positional;
    host::SoundListener m_listenerRecords[kMaxListeners];
    host::SoundCone m_cone;
    uint16_t m_outputChannels = 0;
    std::unique_ptr<Worker> m_worker;
    std::vector<int16_t*> m_decodeBuffers;
    // Guards what the loading-screen thread reaches while the main thread loads: the
    // loading list, the idle voices, the decode buffers and job submission.
    std::recursive_mutex m_shared;
    // Offline capture of everything the game plays (PELMAR_AUDIO_CAPTURE).
    host::WavCapture m_capture;
    // Offline, mixes `seconds` of sound (into the capture file when there is one).
    void renderOffline(double seconds);
    // Frames of the offline mix still owed, and the mix of the last pass; the
    // loading-screen thread mixes too while the main thread loads.
    std::mutex m_offlineLock;
    // The fixed-step switch: the frames mix the sound, with or without a capture.
    bool m_mixFrames = false;
    double m_captureFrames = 0.0;
    std::vector<float> m_offlineMix;
};
