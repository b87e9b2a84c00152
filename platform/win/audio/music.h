// A music object: one Ogg Vorbis track ("audio/<name>.ogg" under the data root) decoded
// by libvorbisfile on a streaming thread of its own and queued on a voice in four PCM
// chunks. The track is either streamed from the loose file with overlapped reads into
// two 64 KB halves, or read whole into memory first.
//
// The game thread and the streaming thread take turns through the go and done events:
// each update hands over the requested state, lets the thread run one step and waits
// for that step to end, so a track sounds the same on every run (the voice it asks for
// is made on the game thread inside that wait). Reads started in a step are settled
// before the step ends for the same reason.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "engine/audio/music.h"
#include "engine/core/memory/ssp.h"
#include "platform/host/os/event.h"
#include "platform/win/audio/audioobject.h"
#include "platform/win/audio/vorbissetupguard.h"
#include "platform/win/core/rawfile.h"
#include "platform/win/core/thread.h"

class wsAudioManager;

class wsMusic : public elMusic, public wsAudioObject, public wsThread {
public:
    enum State : int32_t { kOpening = 0, kOpeningThenPlay = 1, kStopped = 2, kPlaying = 3, kPaused = 4 };
    enum Request : int32_t { kNoRequest = 0, kVoiceWanted = 3, kStepDone = 4 };

    static constexpr uint32_t kHalfBytes = 64 * 1024;
    static constexpr uint32_t kReadBytes = 2 * kHalfBytes;
    static constexpr uint32_t kChunkBytes = 32000;
    static constexpr uint32_t kChunks = 4;
    // Memory mode reads the whole file: a larger one fails the object.
    static constexpr uint32_t kMaxImageBytes = 64u * 1024u * 1024u;
    static constexpr uint32_t kMaxChannels = 4;
    // Times one decode call may start a looped track over.
    static constexpr uint32_t kMaxReopensPerDecode = 4;

    wsMusic(wsAudioManager& manager, const elAudioName& track, bool streamed, int32_t manualVolume,
            uint32_t groupMask);
    ~wsMusic() override;

    // elMusic and wsAudioObject
    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() override { return playingAnswer && !failed; }
    bool prepare(bool) override { return failed; }
    void update(float dt) override;
    void setVolume(float v) override { objectVolume = v; }
    uint32_t getGroupMask() override { return groupMask; }
    void setFocusPaused(bool paused) override;
    void detach() override;

    // wsThread
    uint32_t run() override;

    // Tests: leave overlapped reads to finish when they will (a slow disk).
    static inline bool s_settleReads = true;

    // Shared between the two threads (see the header comment); read by tests between
    // updates.
    bool streamed = false;
    bool failed = false;
    bool loopingNow = false;
    bool needsOpen = true;
    float objectVolume = 1.0f;
    int32_t requested = kStopped;
    bool requestPending = false;
    bool playingAnswer = false;
    int32_t applied = kStopped;
    int32_t previous = kStopped;
    int32_t threadRequest = kNoRequest;
    uint32_t streamRate = 0;
    uint32_t streamChannels = 0;
    std::atomic<int32_t> quit{0};

    // Streamed reader.
    elSSP<wsRawFile> file;
    std::unique_ptr<uint8_t[]> readBuffer;
    uint32_t halfCount[2] = {};
    uint32_t currentHalf = 0;
    uint32_t bytesLeft = 0;
    bool readInFlight = false;
    bool endOfData = false;
    bool starved = false;
    bool waitingForRead = false;  // the last reader call stopped at a read still in flight
    bool readError = false;
    // Refuses a stream declaring absurd codebooks before the decoder builds them.
    wsVorbisSetupGuard setupGuard;
    uint32_t readsStarted = 0;
    // Memory reader.
    std::vector<uint8_t> image;
    bool imageRead = false;

    // Decoder and PCM chunks.
    OggVorbis_File vorbis{};
    bool vorbisOpen = false;
    uint64_t passBytes = 0;  // PCM bytes decoded since the decoder was last opened
    bool streamEnded = false;
    std::unique_ptr<uint8_t[]> pcm;
    uint32_t chunkSeq[kChunks] = {};
    uint32_t nextSeq = 1;
    uint32_t chunkCapacity = kChunkBytes;  // whole frames of the stream in one chunk

private:
    // Streaming thread.
    void step();
    void openTrack();
    void startVorbis();
    void closeVorbis();
    bool openVorbis();
    bool queuePcm();
    bool submitChunk(uint32_t index, uint32_t bytes);
    uint32_t decode(uint8_t* out, uint32_t n);
    void applyVolumes();
    void startRead(uint32_t offset, uint32_t bytes, bool splitBoth);
    bool pollFirstRead();
    void settleRead();
    size_t readMemory(uint8_t* out, size_t n);
    size_t readStreamed(uint8_t* out, size_t n);
    static size_t readCallback(void* out, size_t size, size_t count, void* self);
    void fail();
    // Game thread.
    void waitStep();
    void endThread();

    wsAudioManager& m_manager;
    host::Event m_go{false, true};
    host::Event m_done{false, false};
    float m_base[64] = {};
    float m_lastPitch = -1000.0f;
    bool m_threadStarted = false;
    bool m_detached = false;
};
