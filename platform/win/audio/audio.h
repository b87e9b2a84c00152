// A sound object: binds its wave-batch entry and a voice on its first start, applies
// play/pause/stop requests once a frame, and streams compressed entries through the
// decode worker in four chunks of one decode buffer.
#pragma once
#include <cstdint>

#include "engine/audio/audio.h"
#include "platform/win/audio/adpcm.h"
#include "platform/win/audio/audiobatch.h"
#include "platform/win/audio/audioobject.h"

class wsAudioManager;

class wsAudio : public elAudio, public wsAudioObject {
public:
    enum State : int32_t { kStopped = 0, kPaused = 1, kPlaying = 2 };

    wsAudio(wsAudioManager& manager, const elAudioName& name, int32_t positional, uint32_t groupMask, bool loading);
    ~wsAudio() override;

    // elAudio
    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() override { return !failed && requested == kPlaying; }
    bool isPaused() override { return requested == kPaused; }
    uint32_t markerCount() override { return resource ? resource->markerCount : 0; }

    // wsAudioObject
    bool prepare(bool startDecoding) override;
    void update(float dt) override;
    void setVolume(float v) override { objectVolume = v; }
    uint32_t getGroupMask() override { return groupMask; }
    void setFocusPaused(bool paused) override;
    void detach() override;

    int32_t requested = kStopped;
    int32_t applied = kStopped;
    float objectVolume = 1.0f;
    wsAudioBatchHandle batch;
    elSSP<wsAudioResource> resource;
    uint32_t updateCounter = 0;
    int64_t stopCounter = -1;
    bool restartRequest = false;
    bool failed = false;
    bool adpcm = false;
    bool inLoadingList = false;
    bool detached = false;

    // Compressed streaming state.
    struct Stream {
        wsAdpcmParams params;
        int16_t* buffer = nullptr;
        int16_t* front[2] = {};
        int16_t* back[2] = {};
        uint32_t blocksPerChunk = 0;
        uint32_t chunkSamples = 0;
        uint32_t totalBlocks = 0;
        uint32_t frontSamples[2] = {};
        uint32_t backSamples[2] = {};
        bool frontEnd[2] = {};  // end-of-stream flags
        bool backEnd[2] = {};
        uint32_t nextBlock = 0;
        uint32_t remaining = 0;
        uint32_t job[2] = {};      // the job each back chunk waits for
        uint32_t wrapJob[2] = {};  // the first job of a wrap-around pair
        uint32_t lastServiced = 0;
        bool looped = false;
        bool mustDecode = true;
        bool resident = false;
        bool asyncStarted = false;
    } stream;

private:
    void submitPcm();
    void applyVolumeAndPosition(float dt);
    void place3d(float gain, float exponent, const elVec3& position, float dt);
    // Compressed streaming (audiostream.cpp).
    bool takeDecodeBuffer();
    void returnDecodeBuffer();
    void startDecode(bool synchronous);
    void submitInitial();
    void service();
    void refill(uint32_t n);
    uint32_t decodeJob(const uint8_t* source, uint32_t blocks, int16_t* output, bool report, bool wake);
    void waitForJob(uint32_t id);
    void cancelJobs();
    bool jobsFinished();

    wsAudioManager& m_manager;
};
