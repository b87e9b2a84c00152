// Streamed music: the 3-minute 44.1 kHz stereo sample track through a music object's
// steps (overlapped reads, libvorbisfile on the streaming thread, four 32000-byte
// chunks queued per step; the chunks count as played right after each step) against a
// plain ov_read loop over the same file, and against oggdec decoding it to a file.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "platform/host/audio/audioengine.h"
#include "platform/host/audio/sourcevoice.h"
#include "platform/win/audio/audiomanager.h"
#include "platform/win/audio/audiovoice.h"
#include "platform/win/audio/music.h"
#include "platform/win/core/filemanager.h"
#include "tools/oggwrite/oggwriter.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Track {
    std::string root;
    std::string path;
};

const Track& track() {
    // The lambda runs once, on the first call; later calls return the same paths.
    static Track t = [] {
        Track made;
        // The process id in the folder name keeps runs on the same machine apart.
        made.root = "/tmp/pelmar-bench-music-" + std::to_string(getpid());
        std::filesystem::create_directories(made.root + "/audio/music");
        // The folder goes when the program ends.
        static struct Remover {
            // As a static local, the remover is built on the first call and destroyed at program
            // exit.
            std::string root;
            ~Remover() {
                std::error_code ignored;
                // Errors go to the error code instead of throwing, because a throw from a
                // destructor at exit would terminate the program.
                std::filesystem::remove_all(root, ignored);
            }
        } remover{made.root};
        made.path = made.root + "/audio/music/theme.ogg";
        // Only the sample entry named fe_theme is written. Without one, no file exists and
        // plainDecode returns 0.
        for (const SampleTrack& s : sampleTracks())
            if (s.name == "fe_theme") {
                std::vector<uint8_t> ogg = toneOgg(s.rate, s.channels, s.seconds, s.frequency);
                std::ofstream(made.path, std::ios::binary)
                    .write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
            }
        return made;
    }();
    return t;
}

double plainDecode(const std::string& path, size_t* bytes) {
    Clock::time_point t0 = Clock::now();
    OggVorbis_File vf;
    // Opening the file is inside the timing. A file that does not open yields 0 seconds and leaves
    // *bytes unchanged.
    if (ov_fopen(path.c_str(), &vf) != 0) return 0.0;
    static char buffer[32000];
    int bitstream = 0;
    size_t total = 0;
    for (;;) {
        // Decodes to little-endian, 16-bit signed samples. A return of 0 (end of stream) or a
        // negative one (an error) ends the loop.
        long r = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &bitstream);
        if (r <= 0) break;
        // For a 3-minute 44.1 kHz stereo track this totals 180 × 44100 × 2 × 2 = 31,752,000 bytes.
        total += static_cast<size_t>(r);
        benchmark::DoNotOptimize(buffer[0]);
    }
    ov_clear(&vf);
    if (bytes) *bytes = total;
    return seconds(t0, Clock::now());
}

double musicSteps(const std::string& root, size_t* steps) {
    host::AudioEngineConfig config;
    // The engine configuration is set before the manager is initialised: offline, with a 2-channel
    // 44.1 kHz device.
    config.offline = true;
    config.deviceChannels = 2;
    config.deviceRate = 44100;
    host::setAudioEngineConfig(config);
    wsFileManager files;
    files.setDataRoot(root);
    wsAudioManager manager;
    manager.initialise();
    // Manager setup is outside the timing, while creating the music is inside it.
    Clock::time_point t0 = Clock::now();
    elSSP<elMusic> m;
    manager.createMusic(m, elAudioName("music/theme"), true, 0, 0);
    wsMusic* music = static_cast<wsMusic*>(m.get());
    for (float& v : music->volume) v = 1.0f;
    music->play();
    size_t n = 0;
    // Steps until the music stops, with 100000 steps as a bound for a track that never ends.
    while (music->isPlaying() && n < 100000) {
        manager.update(1, 1.0f / 60.0f);
        if (music->voice) {
            // After each step the source's queued data is flushed. The last finished sequence is
            // then set to the newest one queued, so every chunk counts as played before the next
            // step.
            music->voice->source->flush();
            music->voice->lastFinished = music->nextSeq - 1;
        }
        ++n;
    }
    double t = seconds(t0, Clock::now());
    // The music is released before the manager goes out of scope.
    m.reset();
    if (steps) *steps = n;
    return t;
}

void BM_MusicStepsVsOvRead(benchmark::State& state) {
    const Track& t = track();
    double ours = 0, plain = 0;
    size_t steps = 0, bytes = 0;
    for (auto _ : state) {
        // The plain decode runs in every iteration, but only the music time is reported; both sums
        // meet in the ratio.
        plain += plainDecode(t.path, &bytes);
        double o = musicSteps(t.root, &steps);
        ours += o;
        state.SetIterationTime(o);
    }
    state.counters["steps"] = static_cast<double>(steps);
    // PCM bytes from the last decode, in millions.
    state.counters["pcm_mb"] = static_cast<double>(bytes) / 1e6;
    state.counters["ratio_vs_ov_read"] = ours / plain;
}

void BM_MusicStepsVsOggdec(benchmark::State& state) {
    const Track& t = track();
    double ours = 0, oggdec = 0;
    // The path is wrapped in single quotes for the shell.
    std::string command = "oggdec -Q -o /dev/null '" + t.path + "'";
    // command -v succeeds only when oggdec is on the shell's path.
    bool haveOggdec = std::system("command -v oggdec > /dev/null 2>&1") == 0;
    for (auto _ : state) {
        if (haveOggdec) {
            Clock::time_point t0 = Clock::now();
            // A failing run stops further oggdec runs, and the ratio is replaced by a label.
            if (std::system(command.c_str()) != 0) haveOggdec = false;
            oggdec += seconds(t0, Clock::now());
        }
        double o = musicSteps(t.root, nullptr);
        ours += o;
        state.SetIterationTime(o);
    }
    if (haveOggdec) state.counters["ratio_vs_oggdec"] = ours / oggdec;
    else state.SetLabel("oggdec not installed");
}

}  // namespace

BENCHMARK(BM_MusicStepsVsOvRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MusicStepsVsOggdec)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
