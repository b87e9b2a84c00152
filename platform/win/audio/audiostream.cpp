// Streaming of compressed sounds: one 16384-sample decode buffer split into four chunks
// (front 1, front 2 queued on the voice; back 1, back 2 being decoded), two chunks
// ahead of playback. The worker decodes; the main thread swaps and queues.
#include <algorithm>
#include <thread>

#include "platform/win/audio/audio.h"
#include "platform/win/audio/audiomanager.h"
#include "platform/win/audio/audiovoice.h"

namespace {
// The decode buffer's size in 16-bit samples: 32768 / 2 = 16384, the area the four chunks are
// carved from.
constexpr uint32_t kBufferSamples = wsAudioManager::kDecodeBufferBytes / 2;
}

bool wsAudio::takeDecodeBuffer() {
    // A stream that already holds a buffer keeps it. When the manager's pool is empty, the result
    // is false and the stream is left unchanged.
    if (stream.buffer) return true;
    int16_t* buffer = m_manager.takeDecodeBuffer();
    if (!buffer) return false;
    Stream& s = stream;
    s.buffer = buffer;
    // The chunks hold whole blocks. For example, with 512-sample blocks, 16384 / 512 = 32 blocks
    // give 8 per chunk and 4096 samples; with 1000-sample blocks, 4 blocks per chunk and 384
    // samples unused.
    s.blocksPerChunk = (kBufferSamples / s.params.blockSamples) / 4;
    s.chunkSamples = s.blocksPerChunk * s.params.blockSamples;
    s.front[0] = buffer;
    s.front[1] = buffer + s.chunkSamples;
    s.back[0] = buffer + 2 * s.chunkSamples;
    s.back[1] = buffer + 3 * s.chunkSamples;
    // A partial trailing block is not counted.
    s.totalBlocks = resource->dataSize / s.params.blockAlign;
    s.mustDecode = true;
    s.resident = false;
    s.asyncStarted = false;
    return true;
}

void wsAudio::returnDecodeBuffer() {
    if (!stream.buffer) return;
    m_manager.returnDecodeBuffer(stream.buffer);
    // Everything but the ADPCM parameters returns to defaults, since those describe the resource
    // rather than the buffer.
    wsAdpcmParams params = stream.params;
    stream = Stream();
    stream.params = params;
}

uint32_t wsAudio::decodeJob(const uint8_t* source, uint32_t blocks, int16_t* output, bool report, bool wake) {
    wsAudioManager::WorkItem job;
    job.report = report ? 1 : 0;
    job.source = source;
    job.blockCount = blocks;
    job.output = output;
    job.params = stream.params;
    return m_manager.submitDecodeJob(job, wake);
}

// An id of 0 means there is no job and returns at once.
void wsAudio::waitForJob(uint32_t id) {
    // Kept as is: servicing waits busily, the worker being at most two chunks behind.
    if (id == 0) return;
    while (!m_manager.isJobDone(id)) std::this_thread::yield();
}

void wsAudio::cancelJobs() {
    // Both jobs of a wrap-around pair are cancelled, so neither writes into a buffer
    // that has gone back to the stack.
    for (int n = 0; n < 2; ++n) {
        m_manager.cancelJob(stream.wrapJob[n]);
        m_manager.cancelJob(stream.job[n]);
        // Zeroed ids make later waits and jobsFinished treat both slots as idle.
        stream.wrapJob[n] = 0;
        stream.job[n] = 0;
    }
}

bool wsAudio::jobsFinished() {
    for (int n = 0; n < 2; ++n) {
        // For a wrap pair job[n] holds the later job, and the worker runs jobs in order, so one
        // check covers both.
        if (stream.job[n] != 0 && m_manager.isJobDone(stream.job[n])) {
            stream.job[n] = 0;
            stream.wrapJob[n] = 0;
        }
    }
    return stream.job[0] == 0 && stream.job[1] == 0;
}

void wsAudio::startDecode(bool synchronous) {
    Stream& s = stream;
    // A resident stream is decoded again only when mustDecode asks for it.
    if (s.resident && !s.mustDecode) return;
    bool decode = true;
    // Asynchronous jobs that are already running are awaited; if nothing asked for a fresh decode
    // since, their output is used as it is.
    if (synchronous && s.asyncStarted) {
        waitForJob(s.job[0]);
        waitForJob(s.job[1]);
        s.job[0] = s.job[1] = 0;
        s.asyncStarted = false;
        if (!s.mustDecode) decode = false;
    }
    if (decode) {
        // For example, with 20 blocks and 8 per chunk, the counts are 8 and 8 and decoding
        // continues at block 16; with 5 blocks, the counts are 5 and 0 and nothing remains.
        uint32_t first = std::min(s.totalBlocks, s.blocksPerChunk);
        uint32_t second = std::min(s.totalBlocks - first, s.blocksPerChunk);
        s.remaining = s.totalBlocks > 2 * s.blocksPerChunk ? resource->totalSamples - 2 * s.chunkSamples : 0;
        s.nextBlock = 2 * s.blocksPerChunk;
        const uint8_t* data = resource->data;
        if (synchronous) {
            for (uint32_t b = 0; b < first; ++b)
                decodeBlock(s.params, data + b * s.params.blockAlign, s.back[0] + b * s.params.blockSamples);
            for (uint32_t b = 0; b < second; ++b)
                decodeBlock(s.params, data + (first + b) * s.params.blockAlign, s.back[1] + b * s.params.blockSamples);
        } else {
            // Only the last job submitted wakes the worker: the first when it is alone, otherwise
            // the second.
            s.job[0] = decodeJob(data, first, s.back[0], true, second == 0);
            s.job[1] = second > 0 ? decodeJob(data + first * s.params.blockAlign, second, s.back[1], true, true) : 0;
            s.asyncStarted = true;
        }
        s.looped = looped;
        s.mustDecode = false;
        s.resident = false;
    }
    if (!synchronous) return;
    // The decoded chunks move to the front, and the old front halves become the targets for the
    // next decode.
    std::swap(s.front[0], s.back[0]);
    std::swap(s.front[1], s.back[1]);
    s.backSamples[0] = s.backSamples[1] = 0;
    if (s.remaining > 0) {
        refill(0);
        refill(1);
    }
    // Nothing decoded ahead means the whole sound fits in the two front chunks.
    if (s.backSamples[0] == 0 && s.backSamples[1] == 0) s.resident = true;
}

void wsAudio::submitInitial() {
    Stream& s = stream;
    voice->flushBuffers();
    // The flush raised the generation, so callbacks from earlier buffers no longer match these
    // contexts.
    s.lastServiced = 0;
    uint32_t gen = voice->generation.load();
    uint32_t total = resource->totalSamples;
    uint32_t channels = s.params.channels;
    auto submit = [&](uint32_t n, uint32_t samples, bool end, bool loopAll) {
        host::AudioBuffer b;
        b.audioData = reinterpret_cast<const uint8_t*>(s.front[n]);
        b.audioBytes = samples * 2;
        b.flags = end ? host::kBufferEndOfStream : 0;
        b.context = (gen << 28) | (n + 1);
        if (loopAll) {
            b.loopBegin = 0;
            // The loop length is in frames; for example, 3000 samples in stereo give 1500.
            b.loopLength = samples / channels;
            b.loopCount = host::kLoopInfinite;
        }
        if (samples > 0) voice->source->submitBuffer(b);
    };
    if (s.totalBlocks >= 2 * s.blocksPerChunk) {
        // With exactly two chunks of blocks, the second chunk is trimmed to the sound's real
        // length; for example, with chunk 4096 and total 8000, it is 3904.
        uint32_t second = std::min(s.chunkSamples, total - std::min(total, s.chunkSamples));
        bool exact = s.totalBlocks == 2 * s.blocksPerChunk;
        s.frontSamples[0] = s.chunkSamples;
        s.frontSamples[1] = exact ? second : s.chunkSamples;
        s.frontEnd[0] = false;
        s.frontEnd[1] = exact && !s.looped;
        submit(0, s.frontSamples[0], false, false);
        submit(1, s.frontSamples[1], s.frontEnd[1], false);
    } else if (s.totalBlocks > s.blocksPerChunk) {
        s.frontSamples[0] = s.chunkSamples;
        // For example, with a total of 6000 and chunk 4096, the second chunk is 1904 samples and
        // ends the stream unless the sound loops.
        s.frontSamples[1] = total - std::min(total, s.chunkSamples);
        s.frontEnd[0] = false;
        s.frontEnd[1] = !s.looped;
        submit(0, s.frontSamples[0], false, false);
        submit(1, s.frontSamples[1], s.frontEnd[1], false);
    } else {
        s.frontSamples[0] = total;
        s.frontSamples[1] = 0;
        s.frontEnd[0] = true;
        // A sound that fits in one chunk is a single buffer, which the mixer itself loops forever
        // when the sound is looped.
        submit(0, total, true, s.looped);
    }
}

void wsAudio::service() {
    Stream& s = stream;
    uint32_t finished = voice->lastFinished.load();
    // Only buffer numbers 1 or 2 that have not been handled yet are acted on.
    if (finished == 0 || finished == s.lastServiced || finished > 2) return;
    uint32_t n = finished - 1;
    // After this wait the back chunk is fully written before it is swapped in.
    waitForJob(s.job[n]);
    s.job[n] = 0;
    s.wrapJob[n] = 0;
    s.lastServiced = finished;
    if (s.resident) {
        // A resident sound queues its chunks again only while it loops; played once, it
        // is over when its last buffer ends.
        if (!s.looped || s.frontSamples[n] == 0) return;
    } else {
        // A slot with nothing decoded means the stream is draining, so there is nothing to queue.
        if (s.backSamples[n] == 0) return;
        std::swap(s.front[n], s.back[n]);
        s.frontSamples[n] = s.backSamples[n];
        s.frontEnd[n] = s.backEnd[n];
        // The half that just finished playing becomes the decode target for the next chunk.
        refill(n);
    }
    host::AudioBuffer b;
    b.audioData = reinterpret_cast<const uint8_t*>(s.front[n]);
    b.audioBytes = s.frontSamples[n] * 2;
    b.flags = s.frontEnd[n] ? host::kBufferEndOfStream : 0;
    b.context = voice->context(n + 1);
    voice->source->submitBuffer(b);
}

void wsAudio::refill(uint32_t n) {
    Stream& s = stream;
    // At the end of the data, a one-shot stream leaves the slot empty, while a looped stream
    // starts again at block 0.
    if (s.remaining == 0) {
        if (!s.looped) {
            s.backSamples[n] = 0;
            s.backEnd[n] = false;
            return;
        }
        s.nextBlock = 0;
        s.remaining = resource->totalSamples;
    }
    uint32_t blocks = s.blocksPerChunk;
    uint32_t samples = s.chunkSamples;
    bool end = false;
    if (s.nextBlock + blocks >= s.totalBlocks) {
        // For example, with 20 blocks, next block 16 and 8 blocks per chunk, 4 blocks are decoded
        // and samples take what remains.
        blocks = s.totalBlocks - std::min(s.nextBlock, s.totalBlocks);
        samples = std::min(s.remaining, s.chunkSamples);
        end = !s.looped;
    }
    bool wraps = s.looped && samples < s.chunkSamples;
    const uint8_t* data = resource->data;
    // The first job of a wrap pair does not report; the offset is computed in size_t.
    uint32_t id = decodeJob(data + static_cast<size_t>(s.nextBlock) * s.params.blockAlign, blocks, s.back[n], !wraps, true);
    s.job[n] = id;
    s.wrapJob[n] = 0;
    s.nextBlock += blocks;
    s.remaining -= std::min(s.remaining, samples);
    s.backSamples[n] = samples;
    s.backEnd[n] = end;
    if (wraps) {
        // The chunk's rest comes from the start of the sound; the worker runs jobs in
        // order, so waiting for the second job covers both.
        uint32_t more = std::min((s.chunkSamples - samples) / s.params.blockSamples, s.totalBlocks);
        // Whole frames only: the wrap continues from the end of the real samples.
        uint32_t second = decodeJob(data, more, s.back[n] + samples, true, true);
        // job[n] holds the later job so that waits cover both; wrapJob keeps the first so that it
        // can be cancelled.
        s.wrapJob[n] = id;
        s.job[n] = second;
        s.nextBlock = more;
        uint32_t used = std::min(more * s.params.blockSamples, resource->totalSamples);
        s.remaining = resource->totalSamples - used;
        s.backSamples[n] = samples + used;
    }
}
