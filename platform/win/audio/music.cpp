/*
 * Plays an Ogg Vorbis track on its own streaming thread, decoding with libvorbisfile into a ring
 * of PCM chunks that are queued on a mixer voice. The game thread and the streaming thread
 * alternate in lockstep through two events: update sets m_go and blocks in waitStep until the
 * thread's step sets m_done, so the fields they share are touched by one side at a time. play,
 * pause and stop only record a request, which update hands over once a step has finished. Streamed
 * tracks read their file asynchronously in two halves, while other tracks read the whole file into
 * memory once. When a step needs a voice, it asks the game thread for one through the kVoiceWanted
 * request.
 */
#include "platform/win/audio/music.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/files/filemanager.h"
#include "engine/core/singleton.h"
#include "platform/win/audio/audiomanager.h"
#include "platform/win/audio/audiovoice.h"
#include "platform/win/core/filemanager.h"


wsMusic::wsMusic(wsAudioManager& manager, const elAudioName& track, bool isStreamed, int32_t manual,
                 uint32_t mask)
    : m_manager(manager) {
    name = track;
    streamed = isStreamed;
    manualVolume = manual;
    groupMask = mask;
    kind = 1;
    // The object is registered even if the thread then fails to start, so the destructor
    // unregisters it in either case.
    m_manager.registerObject(this, false);
    m_threadStarted = start(false);
    if (!m_threadStarted) {
        failed = true;
        return;
    }
    // The go event starts set: the thread runs its first step at once.
    waitStep();
}

wsMusic::~wsMusic() {
    // A detached object has already left the manager, and the thread is ended before the voice it
    // may use is deleted.
    if (!m_detached) m_manager.unregisterObject(this, false);
    endThread();
    // Music voices are never returned to the idle list.
    delete voice;
    voice = nullptr;
    file.reset();
}

// Setting go wakes a thread that is waiting for its next step, or one in startVorbis waiting for a
// voice; in both cases it sees quit and leaves, and waitForExit blocks until run returns.
void wsMusic::endThread() {
    if (!m_threadStarted) return;
    quit = 1;
    m_go.set();
    waitForExit(host::kWaitForever);
    m_threadStarted = false;
}

void wsMusic::detach() {
    if (m_detached) return;
    // The thread goes first, so no step touches the voice while it is freed; failed keeps update
    // from running steps again.
    endThread();
    delete voice;
    voice = nullptr;
    failed = true;
    m_detached = true;
}

void wsMusic::play() {
    // playingAnswer follows the request at once, but applied changes only in the first update
    // after a finished step.
    requested = kPlaying;
    requestPending = true;
    playingAnswer = true;
}

void wsMusic::pause() {
    requested = kPaused;
    requestPending = true;
    playingAnswer = false;
}

void wsMusic::stop() {
    requested = kStopped;
    requestPending = true;
    playingAnswer = false;
}

// This runs on the game thread and resumes the voice only when the applied state is playing.
void wsMusic::setFocusPaused(bool paused) {
    if (!voice) return;
    if (paused) {
        voice->source->stop(false);
        voice->playing = false;
    } else if (applied == kPlaying) {
        voice->source->start();
        voice->playing = true;
    }
}

// ---- game thread ----

void wsMusic::waitStep() {
    // The loop runs because a step can ask for a voice before it finishes. Any other request value
    // (kStepDone) ends the wait. The voice's default matrix is copied to m_base, which
    // applyVolumes scales; a null voice makes the waiting step fail.
    for (;;) {
        m_done.wait();
        if (threadRequest != kVoiceWanted) return;
        host::WaveFormat format =
            host::WaveFormat::pcm(static_cast<uint16_t>(streamChannels), streamRate, 16);
        format.channelMask = 0;
        voice = m_manager.acquireVoice(format);
        if (voice) std::copy(std::begin(voice->matrix), std::end(voice->matrix), m_base);
        threadRequest = kNoRequest;
        m_go.set();
    }
}

void wsMusic::update(float dt) {
    // The fade advances even for a failed object.
    advanceFade(dt);
    if (failed || !m_threadStarted) return;
    // The previous step has ended (waitStep): its results are ours to read.
    if (threadRequest == kStepDone) {
        // A pending request is applied only after a finished step, so the thread never sees
        // applied change during a step.
        if (requestPending) {
            applied = requested;
            requestPending = false;
        }
        // A track that stopped itself at its end clears playingAnswer here.
        if (applied == kStopped) playingAnswer = false;
    }
    threadRequest = kNoRequest;
    // Each update runs one step of the thread and blocks until it ends.
    m_go.set();
    waitStep();
}

// ---- streaming thread ----

uint32_t wsMusic::run() {
    // quit is checked before and after each step, so a quitting thread never reports a step. On
    // exit the decoder is closed and any read still pending is cancelled.
    for (;;) {
        m_go.wait();
        if (quit == 1) break;
        step();
        if (quit == 1) break;
        threadRequest = kStepDone;
        m_done.set();
    }
    closeVorbis();
    if (file) file->cancelRead();
    return 0;
}

void wsMusic::fail() {
    closeVorbis();
    failed = true;
}

void wsMusic::step() {
    if (failed) return;
    // The thread reacts to transitions from previous to applied. Playing after a stop reopens the
    // track when needsOpen is set. If the open left a streamed read in flight, the state becomes
    // kOpeningThenPlay and the voice starts only after the decoder is ready.
    if (applied == kPlaying && previous != kPlaying) {
        if (previous == kStopped && needsOpen) openTrack();
        if (applied == kOpening) {
            applied = kOpeningThenPlay;
        } else if (!failed && voice) {
            voice->source->start();
            voice->playing = true;
        }
    }
    if (applied == kStopped && previous != kStopped) {
        if (voice) {
            voice->source->stop(true);
            voice->playing = false;
        }
        // After a stop the next play starts the track from its beginning.
        needsOpen = true;
    }
    if (applied == kPaused && previous != kPaused && voice) {
        voice->source->stop(false);
        voice->playing = false;
    }
    if (!failed && applied == kPlaying && voice) {
        if (manualVolume == 0) applyVolumes();
        // queuePcm reports that no more data is coming; a voice that is idle or has an empty queue
        // has then played everything.
        if (queuePcm()) {
            if (!voice) {
                applied = kStopped;
            } else if (!voice->playing || voice->source->queuedBuffers() == 0) {
                // A track whose last chunk was full queues no end-of-stream buffer:
                // the empty queue is its end.
                applied = kStopped;
                needsOpen = true;
                voice->source->stop(true);
            }
        }
        if (voice) {
            // Reverb needs the global switch on and enabled, and a mask that is empty or shares a
            // bit with the music's groups; the low-pass uses the same mask rule.
            bool reverb = m_manager.reverbOn && m_manager.reverbEnabled &&
                          (m_manager.reverbMask == 0 || (groupMask & m_manager.reverbMask));
            voice->attachReverb(reverb, m_manager.reverbParams);
            voice->setLowPass(m_manager.lowPassOn &&
                              (m_manager.lowPassMask == 0 || (groupMask & m_manager.lowPassMask)));
        }
    }
    // previous is recorded before the opening check below, so when that check turns applied into
    // kPlaying, the next step sees the change and starts the voice.
    previous = applied;
    // With s_settleReads set, any outstanding streamed read completes within the step, both before
    // and after the opening check.
    if (s_settleReads) settleRead();
    // Opening completes once the first read has landed: the decoder starts, and the state becomes
    // playing or stopped depending on whether play arrived in the meantime.
    if (!failed && (applied == kOpening || applied == kOpeningThenPlay) && pollFirstRead()) {
        startVorbis();
        if (!failed) {
            applied = applied == kOpeningThenPlay ? kPlaying : kStopped;
            needsOpen = false;
        }
    }
    if (s_settleReads) settleRead();
}

void wsMusic::settleRead() {
    if (streamed && file && readInFlight) file->waitRead();
}

void wsMusic::applyVolumes() {
    // The gain is the product of the volumes of every group in the mask; for example, groups 0 and
    // 3 at 0.5 and 0.8 give 0.4. It is then scaled per source channel and by the object volume,
    // which is 0 when muted.
    float groupGain = 1.0f;
    for (uint32_t i = 0; i < wsAudioManager::kGroups; ++i)
        if (groupMask & (1u << i)) groupGain *= m_manager.groupVolume[i];
    float object = m_manager.muted ? 0.0f : objectVolume;
    const uint32_t src = voice->format.channels;
    const uint32_t out = voice->outputChannels;
    float matrix[64];
    for (uint32_t d = 0; d < out; ++d)
        for (uint32_t s = 0; s < src; ++s) {
            float gain = groupGain * volume[s] * object;
            matrix[d * src + s] = m_base[d * src + s] * gain;
        }
    if (src * out > 0) voice->source->setOutputMatrix(src, out, matrix);
    if (pitch != m_lastPitch) {
        // pitch is in octaves: 1 gives a frequency ratio of 2 and -1 gives 0.5. The ratio is sent
        // only when pitch changes.
        voice->source->setFrequencyRatio(std::exp2(pitch));
        m_lastPitch = pitch;
    }
}

void wsMusic::openTrack() {
    char path[300];
    // There are three paths. A streamed track reuses its open file by cancelling the read and
    // rewinding, or opens the file as a stream, then reads both halves and waits in kOpening. A
    // memory image that is already loaded only resets its read position. Otherwise the whole file
    // is read into memory once.
    if (streamed) {
        if (file && file->isOpen()) {
            file->cancelRead();
            file->rewind();
        } else {
            // snprintf cuts a path that would not fit in 300 bytes.
            std::snprintf(path, sizeof path, "audio/%s.ogg", name.c_str());
            wsFileManager* files = wsFileManager::instance();
            if (files) file = files->openStreamFile(path);
            if (!file || !file->isOpen()) {
                file.reset();
                fail();
                return;
            }
        }
        if (!readBuffer) readBuffer = std::make_unique<uint8_t[]>(kReadBytes);
        readInFlight = false;
        endOfData = false;
        starved = false;
        waitingForRead = false;
        startRead(0, kReadBytes, true);
        currentHalf = 0;
        bytesLeft = halfCount[0];
        applied = kOpening;
    } else if (imageRead) {
        bytesLeft = static_cast<uint32_t>(image.size());
        endOfData = false;
        starved = false;
    } else {
        std::snprintf(path, sizeof path, "raw:audio/%s.ogg", name.c_str());
        elFileManager* files = elSingleton<elFileManager>::instance();
        elSSP<elFile> f = files ? files->open(path, 1) : elSSP<elFile>();
        if (!f || !f->isOpen()) {
            fail();
            return;
        }
        uint32_t size = f->size();
        // Files larger than kMaxImageBytes are not loaded.
        if (size > kMaxImageBytes) {
            fail();
            return;
        }
        image.resize(size);
        uint32_t got = 0;
        // Reading stops at the first call that returns 0 or less, and the image keeps only the
        // bytes actually read.
        while (got < size) {
            int32_t n = f->read(image.data() + got, size - got);
            if (n <= 0) break;
            got += static_cast<uint32_t>(n);
        }
        image.resize(got);
        f.reset();
        imageRead = true;
        bytesLeft = got;
        endOfData = false;
        starved = false;
    }
    // The old decoder is always closed; a streamed open defers startVorbis to step, which calls it
    // once pollFirstRead succeeds.
    closeVorbis();
    if (applied != kOpening) startVorbis();
    if (!failed) needsOpen = false;
}

void wsMusic::startRead(uint32_t offset, uint32_t bytes, bool splitBoth) {
    // beginRead reports how many bytes it asked for, and only a non-zero request counts as a read
    // in flight.
    uint32_t asked = file->beginRead(bytes, readBuffer.get() + offset);
    if (asked > 0) {
        readInFlight = true;
        ++readsStarted;
    }
    if (splitBoth) {
        // A full-buffer read is split across the halves; for example, kHalfBytes + 100 bytes gives
        // kHalfBytes and 100. A single-half read sets only the count of the half at offset.
        halfCount[0] = std::min(asked, kHalfBytes);
        halfCount[1] = asked - halfCount[0];
    } else {
        halfCount[offset == 0 ? 0 : 1] = asked;
    }
}

bool wsMusic::pollFirstRead() {
    // This returns true when there is nothing to wait for, false while the read is still pending,
    // and marks the object failed when the read neither completed nor remains pending.
    if (!streamed || !file) return true;
    if (!readInFlight) return true;
    if (!file->completeRead()) {
        // A failed read leaves nothing pending: the object fails.
        if (!file->isReadPending()) fail();
        return false;
    }
    readInFlight = false;
    return true;
}

void wsMusic::closeVorbis() {
    if (vorbisOpen) ov_clear(&vorbis);
    vorbisOpen = false;
}

void wsMusic::startVorbis() {
    streamEnded = false;
    starved = false;
    if (!openVorbis()) {
        fail();
        return;
    }
    vorbis_info* info = ov_info(&vorbis, -1);
    // Only 1 to kMaxChannels channels and a positive rate are accepted.
    if (!info || info->channels < 1 || info->channels > static_cast<int>(kMaxChannels) || info->rate < 1) {
        fail();
        return;
    }
    if (!pcm) pcm = std::make_unique<uint8_t[]>(kChunkBytes * kChunks);
    uint32_t frame = static_cast<uint32_t>(info->channels) * 2;
    // The capacity rounds down to whole frames; for example, 6 channels make 12-byte frames, and
    // kChunkBytes % 12 bytes are left unused.
    chunkCapacity = kChunkBytes - kChunkBytes % frame;
    // The first start asks the game thread for a voice and blocks on m_go until it has one. Later
    // starts keep that voice, so the stream must match its channels and rate.
    if (!voice) {
        streamRate = static_cast<uint32_t>(info->rate);
        streamChannels = static_cast<uint32_t>(info->channels);
        threadRequest = kVoiceWanted;
        m_done.set();
        m_go.wait();
        if (quit == 1 || !voice) {
            fail();
            return;
        }
    } else if (voice->format.channels != info->channels ||
               voice->format.samplesPerSec != static_cast<uint32_t>(info->rate)) {
        fail();
        return;
    }
    // A voice keeps the last buffer number of its previous stream: start afresh.
    voice->flushBuffers();
    voice->lastFinished.store(0);
    // A sequence of 0 marks each chunk as free, since 0 is never above lastFinished. Chunks are
    // then filled in order until one comes back short.
    for (uint32_t i = 0; i < kChunks; ++i) chunkSeq[i] = 0;
    for (uint32_t i = 0; i < kChunks; ++i) {
        uint32_t got = decode(pcm.get() + i * kChunkBytes, chunkCapacity);
        if (failed) return;
        if (got > 0) submitChunk(i, got);
        if (got < chunkCapacity) break;
    }
}

bool wsMusic::openVorbis() {
    // libvorbisfile's read-only callbacks: no seek, close or tell, so the stream is
    // never seekable and loops by reopening.
    const ov_callbacks readOnly = {&wsMusic::readCallback, nullptr, nullptr, nullptr};
    readError = false;
    passBytes = 0;
    // Each open is checked by the guard from the start, and a refusal from readCallback fails the
    // open through readError.
    setupGuard.reset();
    if (ov_test_callbacks(this, &vorbis, nullptr, 0, readOnly) != 0) return false;  // cleared by the call
    vorbisOpen = true;
    return ov_test_open(&vorbis) == 0 && !readError;
}

bool wsMusic::submitChunk(uint32_t index, uint32_t bytes) {
    // Sequence numbers grow with every chunk queued, which lets queuePcm find the chunks the voice
    // has finished by comparing them with lastFinished.
    chunkSeq[index] = nextSeq++;
    host::AudioBuffer b;
    b.audioData = pcm.get() + index * kChunkBytes;
    b.audioBytes = bytes;
    b.context = voice->context(chunkSeq[index]);
    // Only a short final chunk, after the end of the data or starvation, carries the end-of-stream
    // flag.
    if (bytes < chunkCapacity && (streamEnded || starved)) b.flags = host::kBufferEndOfStream;
    voice->playing = true;
    return voice->source->submitBuffer(b) == host::AudioResult::Ok;
}

bool wsMusic::queuePcm() {
    // The result is true when no more data will come (end, starvation or failure) and false
    // otherwise. Because the voice plays its queue in order, any chunk numbered at or below the
    // last finished buffer can be refilled.
    if (starved || streamEnded) return true;
    uint32_t last = voice->lastFinished.load();
    for (uint32_t i = 0; i < kChunks; ++i) {
        if (chunkSeq[i] > last) continue;
        uint32_t got = decode(pcm.get() + i * kChunkBytes, chunkCapacity);
        if (failed) return true;
        if (got > 0) submitChunk(i, got);
        if (starved || streamEnded) return true;
        if (got == 0) break;  // waiting for a read: try again next step
    }
    return false;
}

uint32_t wsMusic::decode(uint8_t* out, uint32_t n) {
    uint32_t got = 0;
    uint32_t reopens = 0;
    while (got < n && vorbisOpen) {
        int bitstream = 0;
        // The arguments ask libvorbisfile for little-endian, 16-bit, signed samples; 0 means no
        // data from the callback or the end of the stream.
        long r = ov_read(&vorbis, reinterpret_cast<char*>(out + got), static_cast<int>(n - got), 0, 2, 1,
                         &bitstream);
        if (r < 0 || readError) {
            fail();
            return got;
        }
        if (r > 0) {
            vorbis_info* info = ov_info(&vorbis, -1);
            if (!info || static_cast<uint32_t>(info->channels) != streamChannels) {
                // A chained stream that changes its layout cannot go on one voice.
                fail();
                return got;
            }
            got += static_cast<uint32_t>(r);
            passBytes += static_cast<uint64_t>(r);
            continue;
        }
        // Nothing came: a read still in flight, or the end of the data.
        if (waitingForRead) return got;
        // A non-looping track sets both flags at its end, so queuePcm stops and submitChunk marks
        // the short chunk as the end.
        if (!loopingNow) {
            starved = true;
            streamEnded = true;
            return got;
        }
        // A looped track that decodes to nothing would be reopened for ever.
        if (passBytes == 0) {
            std::fprintf(stderr, "pelmar: music %s has no samples\n", name.c_str());
            fail();
            return got;
        }
        // Very short loops: a few passes per call, the rest in later steps, so one step
        // never rebuilds the decoder without end.
        if (++reopens > kMaxReopensPerDecode) return got;
        // The read begun by readStreamed's rewind must land first, because the new decoder's first
        // bytes come from it.
        if (streamed && readInFlight) {
            if (!file->completeRead()) {
                if (!file->isReadPending()) fail();
                return got;
            }
            readInFlight = false;
        }
        endOfData = false;
        closeVorbis();
        if (!openVorbis()) {
            fail();
            return got;
        }
        vorbis_info* info = ov_info(&vorbis, -1);
        // The reopened stream must still match the voice's format.
        if (!info || static_cast<uint32_t>(info->channels) != streamChannels ||
            static_cast<uint32_t>(info->rate) != streamRate) {
            fail();
            return got;
        }
    }
    return got;
}

size_t wsMusic::readCallback(void* out, size_t size, size_t count, void* self) {
    wsMusic* music = static_cast<wsMusic*>(self);
    if (size == 0 || count == 0) return 0;
    size_t bytes = size * count;
    uint8_t* to = static_cast<uint8_t*>(out);
    // Once the guard has refused, every later call returns nothing. Every byte passed to the
    // decoder goes through the guard, and the count is returned in items of size bytes.
    if (music->setupGuard.refused()) return 0;
    const size_t got = music->streamed ? music->readStreamed(to, bytes) : music->readMemory(to, bytes);
    if (!music->setupGuard.feed(to, got)) {
        std::fprintf(stderr, "pelmar: music %s refused: %s\n", music->name.c_str(), music->setupGuard.reason());
        music->readError = true;
        return 0;
    }
    return got / size;
}

size_t wsMusic::readMemory(uint8_t* out, size_t n) {
    if (endOfData) return 0;
    const uint32_t size = static_cast<uint32_t>(image.size());
    const uint32_t take = static_cast<uint32_t>(std::min<size_t>(n, bytesLeft));
    // The read offset is size - bytesLeft; for example, with 1000 bytes and 300 left, copying
    // starts at 700.
    if (take > 0) std::memcpy(out, image.data() + (size - bytesLeft), take);
    bytesLeft -= take;
    if (bytesLeft == 0) {
        loopingNow = looped;
        if (looped) {
            // The next call ends this pass (the decoder reopens); the one after it
            // reads from the start.
            bytesLeft = size;
            endOfData = true;
        }
    }
    return take;
}

size_t wsMusic::readStreamed(uint8_t* out, size_t n) {
    waitingForRead = false;
    // The outstanding read is finished on entry; a read that neither completed nor remains pending
    // is reported as an error.
    if (readInFlight) {
        if (file->completeRead()) {
            readInFlight = false;
        } else if (!file->isReadPending()) {
            readInFlight = false;
            readError = true;
            return 0;
        }
    }
    if (endOfData) return 0;
    size_t copied = 0;
    while (copied < n) {
        if (bytesLeft > 0) {
            const uint32_t take = static_cast<uint32_t>(std::min<size_t>(n - copied, bytesLeft));
            // Within the current half, the read position is that half's byte count minus what is
            // left of it.
            const uint8_t* from = readBuffer.get() + currentHalf * kHalfBytes + (halfCount[currentHalf] - bytesLeft);
            std::memcpy(out + copied, from, take);
            bytesLeft -= take;
            copied += take;
            continue;
        }
        if (readInFlight) {
            // The other half is still on its way: what there is now, the rest next step.
            waitingForRead = true;
            break;
        }
        // The half just used up is refilled in the background while the other half becomes the
        // current one.
        const uint32_t used = currentHalf;
        currentHalf ^= 1u;
        bytesLeft = halfCount[currentHalf];
        startRead(used * kHalfBytes, kHalfBytes, false);
        if (bytesLeft > 0) continue;
        // Both halves are empty: the file's real end.
        loopingNow = looped;
        if (looped) {
            // A looped track rewinds and reads both halves again; endOfData makes the decoder see
            // the end of this pass before the reopen.
            file->rewind();
            startRead(0, kReadBytes, true);
            currentHalf = 0;
            bytesLeft = halfCount[0];
            endOfData = true;
        }
        break;
    }
    return copied;
}
