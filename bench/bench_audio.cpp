// Audio hot paths against references timed in the same iterations:
// - IMA ADPCM: 10 MB of blocks (mono and stereo) through decodeBlock, and through the
//   decode worker in chunks two ahead as a playing sound asks, against a plain
//   per-nibble decoder loop over the same blocks; and decodeBlock against sox decoding
//   the same blocks as an IMA ADPCM WAV file.
// - Mixing 1, 16, 64 and 256 stereo voices for 1 s at 48 kHz (ratio 1.0 and identity
//   matrices; ratio 1.37, full matrices and half of them low-passed) against a plain
//   loop adding gain × sample over the same samples.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/audio/audioengine.h"
#include "platform/host/audio/sourcevoice.h"
#include "platform/win/audio/adpcm.h"
#include "platform/win/audio/audiomanager.h"
#include "tools/wavebatch/adpcmencoder.h"
#include "tools/wavebatch/wavebatchwriter.h"

namespace {

using Clock = std::chrono::steady_clock;
// Returns the span from a to b in seconds; callers pass the earlier time first.
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// 10 << 20 is 10,485,760 bytes of encoded data for each channel layout. With the block sizes
// chosen in blocks(), that is 10240 blocks for mono and 5120 for stereo.
constexpr size_t kAdpcmBytes = 10u << 20;

// One encoded test clip for one channel count, along with the path of the WAV copy of it that sox
// reads.
struct Blocks {
    uint32_t channels;
    uint32_t blockAlign;
    AdpcmEncoded encoded;
    std::string wavPath;
};

// The WAV files the runs write go when the program ends.
struct TempFiles {
    std::vector<std::string> paths;
    // Runs when the function-local static in tempFiles() is destroyed at exit, so every WAV
    // written during the run stays until then. Failures from std::remove are ignored.
    ~TempFiles() {
        for (const std::string& path : paths) std::remove(path.c_str());
    }
};
TempFiles& tempFiles() {
    // Made on first use, so the list exists before blocks() pushes the first path into it.
    static TempFiles files;
    return files;
}

// Builds the clip once for each channel count and caches it. Every benchmark with that count then
// decodes the same bytes, and only the first call pays for encoding and writing the WAV.
Blocks& blocks(uint32_t channels) {
    // Indexed directly by channel count, so slots 1 and 2 hold mono and stereo and slot 0 stays
    // empty.
    static Blocks* made[3] = {};
    if (!made[channels]) {
        // 1024 bytes for mono and 2048 for stereo, which keeps 1024 bytes per channel in each
        // block.
        Blocks* b = new Blocks{channels, channels == 1 ? 1024u : 2048u, {}, {}};
        uint16_t perBlock = adpcmSamplesPerBlock(channels, b->blockAlign);
        // Whole blocks that fit in kAdpcmBytes, times frames per block. For mono, 10,485,760 /
        // 1024 = 10240 blocks, and the remainder is dropped before multiplying.
        uint32_t frames = static_cast<uint32_t>(kAdpcmBytes / b->blockAlign * perBlock);
        // The length in seconds is frames / 44100, so at 44100 Hz the sweep has as many frames as
        // the blocks can hold.
        std::vector<int16_t> pcm = makeSweep(44100, static_cast<uint16_t>(channels), frames / 44100.0f, 50, 8000, 0.7f);
        // pcm is interleaved, so its size divided by channels is the frame count.
        b->encoded = encodeAdpcm(pcm.data(), static_cast<uint32_t>(pcm.size() / channels), channels, b->blockAlign);
        WaveBatchEntry e;
        e.format.channels = static_cast<uint16_t>(channels);
        e.format.samplesPerSec = 44100;
        e.format.blockAlign = static_cast<uint16_t>(b->blockAlign);
        e.format.samples = b->encoded.samplesPerBlock;
        // Bytes per second is 44100 × blockAlign / frames per block, truncated. With 2041 frames
        // in a 1024-byte block this gives 22125.
        e.format.avgBytesPerSec = 44100u * b->blockAlign / perBlock;
        std::memcpy(e.format.subFormat, host::kSubFormatAdpcm, 16);
        e.data = b->encoded.data;
        e.totalSamples = b->encoded.totalSamples;
        std::vector<uint8_t> wav = writeWav(e);
        // The process id and channel count in the name keep concurrent runs and the two layouts
        // from writing the same file.
        b->wavPath = "/tmp/pelmar-bench-adpcm-" + std::to_string(getpid()) + "-" + std::to_string(channels) + ".wav";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // any sox run opens it.
        std::ofstream(b->wavPath, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                          static_cast<std::streamsize>(wav.size()));
        tempFiles().paths.push_back(b->wavPath);
        // The pointer is stored only after the clip and the file are both ready, so a later call
        // never sees a half-built entry.
        made[channels] = b;
    }
    return *made[channels];
}

// The reference: the published algorithm written out plainly, one nibble at a time.
const int kSteps[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
                        25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
                        88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
                        307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
                        1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
                        3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
                        12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Index change for each 4-bit code. Bit 8 only sets the sign, so the second half repeats the
// first.
const int kIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Decodes one nibble. The difference is step/8, plus step for bit 4, step/2 for bit 2 and step/4
// for bit 1, and bit 8 negates it. The predictor is clamped to the int16 range and the index to
// 0..88, the 89 table entries. Example: index 0 (step 7) with nibble 5 gives diff 0 + 7 + 1 = 8,
// so the predictor rises by 8 and the index becomes 4.
int16_t plainNibble(int& predictor, int& index, int nibble) {
    int step = kSteps[index];
    int diff = step >> 3;
    if (nibble & 4) diff += step;
    if (nibble & 2) diff += step >> 1;
    if (nibble & 1) diff += step >> 2;
    predictor += (nibble & 8) ? -diff : diff;
    predictor = predictor > 32767 ? 32767 : predictor < -32768 ? -32768 : predictor;
    index += kIndex[nibble];
    index = index < 0 ? 0 : index > 88 ? 88 : index;
    return static_cast<int16_t>(predictor);
}

// Decodes every block into interleaved output, with frame i of channel c at i × channels + c and
// block k starting at k × perBlock × channels. Each channel's 4-byte header holds a little-endian
// int16 predictor, which is emitted as the first frame, and an index byte clamped to 88.
void plainDecode(const Blocks& b, int16_t* out) {
    uint32_t perBlock = b.encoded.samplesPerBlock;
    size_t count = b.encoded.data.size() / b.blockAlign;
    for (size_t k = 0; k < count; ++k) {
        const uint8_t* block = &b.encoded.data[k * b.blockAlign];
        int16_t* o = out + k * perBlock * b.channels;
        for (uint32_t c = 0; c < b.channels; ++c) {
            int predictor = static_cast<int16_t>(block[4 * c] | (block[4 * c + 1] << 8));
            int index = block[4 * c + 2] > 88 ? 88 : block[4 * c + 2];
            o[c] = static_cast<int16_t>(predictor);
            for (uint32_t i = 1; i < perBlock; ++i) {
                uint32_t n = i - 1;
                int nibble;
                if (b.channels == 1) {
                    // Mono data starts after the 4-byte header, low nibble first, so frame i comes
                    // from byte 4 + (i − 1) / 2.
                    nibble = (block[4 + n / 2] >> ((n & 1) * 4)) & 15;
                } else {
                    uint32_t group = n / 8, within = n % 8;
                    // Stereo data starts after both 8 header bytes and alternates 4 bytes (8
                    // nibbles) per channel. Example: channel 1, n = 10 gives group 1 and within 2,
                    // which is byte 8 + 8 + 4 + 1 = 21, low nibble.
                    nibble = (block[8 + group * 8 + c * 4 + within / 2] >> ((within & 1) * 4)) & 15;
                }
                o[i * b.channels + c] = plainNibble(predictor, index, nibble);
            }
        }
    }
}

void ourDecode(const Blocks& b, int16_t* out) {
    // blockSamples counts samples across all channels, so block k's output starts at k ×
    // blockSamples. That matches plainDecode's layout, which lets the two outputs be compared
    // element for element.
    wsAdpcmParams p{b.blockAlign, static_cast<uint32_t>(b.encoded.samplesPerBlock) * b.channels, b.channels};
    size_t count = b.encoded.data.size() / b.blockAlign;
    for (size_t k = 0; k < count; ++k) decodeBlock(p, &b.encoded.data[k * b.blockAlign], out + k * p.blockSamples);
}

wsAudioManager& manager() {
    // The offline engine config is set before the manager is built and initialised, so the manager
    // starts with it. The manager is created once and reused by every worker run.
    static wsAudioManager* m = [] {
        host::AudioEngineConfig config;
        config.offline = true;
        host::setAudioEngineConfig(config);
        auto* made = new wsAudioManager();
        made->initialise();
        return made;
    }();
    return *m;
}

// As a playing sound asks: chunks of a quarter decode buffer, two jobs in flight,
// waited for as a sound waits (wsAudio::waitForJob: polling, giving the processor up
// between polls; a bare spin takes processor time from the worker it waits for).
void workerDecode(const Blocks& b, int16_t* out) {
    wsAudioManager& m = manager();
    wsAdpcmParams p{b.blockAlign, static_cast<uint32_t>(b.encoded.samplesPerBlock) * b.channels, b.channels};
    // A quarter of a 16384-sample buffer, in whole blocks. With 2041 frames per block, mono gives
    // (16384 / 2041) / 4 = 2 blocks per job and stereo gives (16384 / 4082) / 4 = 1. The loop
    // needs this to be at least 1 to advance.
    uint32_t perChunk = (16384 / p.blockSamples) / 4;
    size_t count = b.encoded.data.size() / b.blockAlign;
    // Job ids for two slots, where zero means the slot is empty.
    uint32_t pending[2] = {};
    int slot = 0;
    for (size_t k = 0; k < count; k += perChunk) {
        // Before a slot is reused, waits for the job submitted two chunks earlier, so at most two
        // jobs are ever in flight.
        if (pending[slot])
            while (!m.isJobDone(pending[slot])) std::this_thread::yield();
        wsAudioManager::WorkItem job;
        job.report = 1;
        job.source = &b.encoded.data[k * b.blockAlign];
        // The last job takes only the blocks that remain.
        job.blockCount = static_cast<uint32_t>(std::min<size_t>(perChunk, count - k));
        job.output = out + k * p.blockSamples;
        job.params = p;
        pending[slot] = m.submitDecodeJob(job, true);
        slot ^= 1;
    }
    // Drains both slots, so the timed span covers all decoding and the output is complete before
    // runDecode compares it.
    for (uint32_t id : pending)
        if (id)
            while (!m.isJobDone(id)) std::this_thread::yield();
}

// In each iteration, times the decoder under test and then plainDecode on the same blocks. Only
// the first time is reported as the iteration time; both are summed for the ratio.
void runDecode(benchmark::State& state, uint32_t channels, void (*ours)(const Blocks&, int16_t*)) {
    Blocks& b = blocks(channels);
    size_t samples = b.encoded.data.size() / b.blockAlign * b.encoded.samplesPerBlock * channels;
    std::vector<int16_t> a(samples), r(samples);
    double oursTime = 0, plainTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ours(b, a.data());
        auto t1 = Clock::now();
        plainDecode(b, r.data());
        auto t2 = Clock::now();
        oursTime += seconds(t0, t1);
        plainTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(r.data());
    }
    // Compared once, after the last iteration, when both buffers hold that iteration's output.
    if (a != r) state.SkipWithError("decodings differ");
    // Counts encoded input bytes, not decoded samples.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.encoded.data.size()));
    state.counters["ratio_vs_plain_loop"] = oursTime / plainTime;
}

void BM_DecodeBlockMono(benchmark::State& s) { runDecode(s, 1, ourDecode); }
void BM_DecodeBlockStereo(benchmark::State& s) { runDecode(s, 2, ourDecode); }
void BM_WorkerMono(benchmark::State& s) { runDecode(s, 1, workerDecode); }
void BM_WorkerStereo(benchmark::State& s) { runDecode(s, 2, workerDecode); }

// Each iteration times decodeBlock and then a whole sox process, including its start-up and file
// reading. sox's output goes to /dev/null and is never compared. A non-zero exit ends the run with
// an error and no ratio.
void runSox(benchmark::State& state, uint32_t channels) {
    Blocks& b = blocks(channels);
    size_t samples = b.encoded.data.size() / b.blockAlign * b.encoded.samplesPerBlock * channels;
    std::vector<int16_t> a(samples);
    std::string command = "sox -q " + b.wavPath + " -t raw -e signed-integer -b 16 /dev/null";
    double oursTime = 0, soxTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ourDecode(b, a.data());
        auto t1 = Clock::now();
        // Runs through the shell, so the path is used unquoted, as built above.
        int rc = std::system(command.c_str());
        auto t2 = Clock::now();
        if (rc != 0) {
            state.SkipWithError("sox did not run");
            return;
        }
        oursTime += seconds(t0, t1);
        soxTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["ratio_vs_sox"] = oursTime / soxTime;
}

void BM_DecodeBlockVsSoxMono(benchmark::State& s) { runSox(s, 1); }
void BM_DecodeBlockVsSoxStereo(benchmark::State& s) { runSox(s, 2); }

// ---- mixing ----

void runMix(benchmark::State& state, bool heavy) {
    // The number of voices comes from the Arg values: 1, 16, 64 or 256.
    const uint32_t voices = static_cast<uint32_t>(state.range(0));
    const uint32_t rate = 48000;
    host::AudioEngineConfig config;
    config.offline = true;
    config.deviceChannels = 2;
    config.deviceRate = rate;
    // Set before create, so the engine renders offline to 2 channels at 48 kHz.
    host::setAudioEngineConfig(config);
    host::AudioEngine* engine = nullptr;
    host::AudioEngine::create(&engine);
    host::MasteringVoice* master = nullptr;
    engine->createMasteringVoice(&master);
    // A single noise buffer shared by every voice. The reference reads its first 2 × rate samples,
    // so the buffer must hold at least that many.
    std::vector<int16_t> pcm = makeNoise(rate, 2, 3.0f, 0.05f, 11);
    std::vector<host::SourceVoice*> sources;
    for (uint32_t v = 0; v < voices; ++v) {
        host::SourceVoice* s = nullptr;
        engine->createSourceVoice(&s, host::WaveFormat::pcm(2, rate, 16), 2.0f, nullptr);
        if (heavy) {
            s->setFrequencyRatio(1.37f);
            float m[4] = {0.8f, 0.3f, 0.2f, 0.9f};
            s->setOutputMatrix(2, 2, m);
            // Only odd voices get the filter, so half of them are filtered.
            if (v % 2) s->setFilter({0.3f, 0.7f});
        }
        host::AudioBuffer b;
        b.audioData = reinterpret_cast<const uint8_t*>(pcm.data());
        // The buffer length in bytes is samples × 2, since samples are int16.
        b.audioBytes = static_cast<uint32_t>(pcm.size() * 2);
        // Infinite looping keeps every voice playing through all the renders.
        b.loopCount = host::kLoopInfinite;
        s->submitBuffer(b);
        // Volume 0.5 matches the reference's 0.5 gain.
        s->setVolume(0.5f);
        s->start();
        sources.push_back(s);
    }
    // One second of interleaved stereo: 2 × 48000 floats.
    std::vector<float> out(2 * rate), ref(2 * rate);
    double mixTime = 0, plainTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine->render(out.data(), rate);
        auto t1 = Clock::now();
        std::fill(ref.begin(), ref.end(), 0.0f);
        for (uint32_t v = 0; v < voices; ++v)
            for (size_t i = 0; i < ref.size(); ++i) ref[i] += 0.5f * (pcm[i] / 32768.0f);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(ref.data());
        mixTime += seconds(t0, t1);
        plainTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["ratio_vs_plain_sum"] = mixTime / plainTime;
    delete engine;
}

void BM_MixIdentity(benchmark::State& s) { runMix(s, false); }
void BM_MixFullMatricesLowPass(benchmark::State& s) { runMix(s, true); }

BENCHMARK(BM_DecodeBlockMono)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DecodeBlockStereo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WorkerMono)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WorkerStereo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DecodeBlockVsSoxMono)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeBlockVsSoxStereo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MixIdentity)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MixFullMatricesLowPass)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
