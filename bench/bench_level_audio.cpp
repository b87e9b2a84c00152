// One level sound manager update (the sample car's three layers in both sets, its
// tyre loop and skid pair, 100 emitters) against 2 listeners, timed against a plain
// loop doing the same squared-distance tests and volume writes over arrays, in the
// same iterations; each side's fastest block of 200 frames is compared.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/audio/audiomanager.h"
#include "engine/core/singleton.h"
#include "game/audio/audiomanager.h"
#include "game/audio/levelsoundlink.h"
#include "game/audio/soundemitter.h"
#include "game/audio/soundmanager.h"
#include "game/audio/vehicleaudioconfig.h"
#include "game/vehicle/car.h"

namespace {

using Clock = std::chrono::steady_clock;
// Returns the time from a to b in seconds as a double; a b earlier than a gives a negative result.
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A sound that only records whether it is playing. play sets the flag, and pause and stop clear
// it. isPaused is always false and it reports no markers.
class quietSound : public elAudio {
public:
    void play() override { playing = true; }
    void pause() override { playing = false; }
    void stop() override { playing = false; }
    bool isPlaying() override { return playing; }
    bool isPaused() override { return false; }
    uint32_t markerCount() override { return 0; }
    bool playing = false;
};

// Two listeners and sounds that only hold their fields.
class benchEngine : public elAudioManager, public elSingleton<elAudioManager> {
public:
    // The object hands itself to the elSingleton<elAudioManager> base as well as being the audio
    // manager.
    benchEngine() : elSingleton<elAudioManager>(this) {}
    // Every sound made here is a new quietSound carrying the requested name, positional flag and
    // group mask, handed to the caller through out.
    void createSound(elSSP<elAudio>& out, const elAudioName& name, int32_t positional, uint32_t mask) override {
        quietSound* s = new quietSound();
        s->name = name;
        s->positional = positional;
        s->groupMask = mask;
        out = s;
    }
    // Behaves exactly like createSound.
    void createSound2(elSSP<elAudio>& out, const elAudioName& n, int32_t p, uint32_t m) override { createSound(out, n, p, m); }
    void createMusic(elSSP<elMusic>&, const elAudioName&, bool, int32_t, uint32_t) override {}
    void playSound(elSSP<elAudio>&, const elAudioName&, int32_t, float, float, const elVec3*, uint32_t,
                   const float*) override {}
    void playLoadingSound(elSSP<elAudio>&, const elAudioName&, int32_t, float, float, const elVec3*, uint32_t) override {}
    void setListenerCount(uint32_t) override {}
    uint32_t getListenerCount() override { return 2; }
    // Keeps only the translation row of the camera matrix, and only for listeners 0 and 1; any
    // other index is ignored.
    void setListener(uint32_t i, const elMatrix43& m) override {
        if (i < 2) listeners[i] = m.row[3];
    }
    // Returns the smallest squared distance from p to the two listeners, not a distance and not an
    // index, and never writes the index out-parameter. Starting at 3.4e38 lets any real distance
    // win.
    float nearestListener(const elVec3& p, uint32_t*) override {
        float best = 3.4e38f;
        for (const elVec3& l : listeners) {
            const elVec3 d = p - l;
            best = std::min(best, d.x * d.x + d.y * d.y + d.z * d.z);
        }
        return best;
    }
    void nearestListeners(const elVec3* points, size_t count, float* out) override {
        // The qualified call skips virtual dispatch, so each point costs the same two
        // squared-distance tests as the plain loop.
        for (size_t i = 0; i < count; ++i) out[i] = benchEngine::nearestListener(points[i], nullptr);
    }
    void prepareAll() override {}
    void preloadSound(const elAudioName&) override {}
    void loadBank(const char*) override {}
    void flush() override {}
    void unloadBank(const elAudioName&) override {}
    void setGroupVolume(uint32_t, float) override {}
    void setGroupVolumes(uint32_t, float) override {}
    float getGroupVolume(uint32_t) override { return 1.0f; }
    void setGroupPitch(uint32_t, float) override {}
    void fadeGroups(uint32_t, float, float) override {}
    void resumeGroups(uint32_t) override {}
    void pauseGroups(uint32_t) override {}
    void stopGroups(uint32_t) override {}
    void setReverb(bool, float, uint32_t, float) override {}
    void setLowPass(int32_t, uint32_t, float) override {}
    void resetVelocities() override {}
    void setReverbEnabled(bool) override {}
    void updateLoadingSounds(float) override {}
    elVec3 listeners[2];
};

class benchLink : public gaLevelSoundLink {
public:
    int32_t viewCount() override { return 2; }
    bool viewCamera(int32_t i, elMatrix43& out) override {
        // Camera i sits at x = 40 * i, height 2, so the two views land at (0, 2, 0) and (40, 2,
        // 0). These are the same points the plain loop uses as its listeners.
        out.row[3] = elVec3(static_cast<float>(i) * 40.0f, 2.0f, 0.0f);
        return true;
    }
    gaCar* firstPlayerCar() override { return car; }
    gaCar* car = nullptr;
};

void BM_LevelSoundUpdate(benchmark::State& state) {
    benchEngine engine;
    benchLink link;
    gaCar car;
    car.engineRpm = 2600.0f;
    car.inductionShare = 0.4f;
    car.skidAmount = 0.5f;
    car.velocity = elVec3(0, 0, 30);
    // Wheel slots that are null are skipped.
    for (gaCarWheel* w : car.wheel)
        if (w) w->state = 0;
    link.car = &car;
    // Set before the manager and the car audio are built, and cleared only after the manager is
    // released at the end.
    gaSetLevelSoundLink(&link);
    gaSoundManager manager;
    gaVehicleAudioConfig config;
    // Builds three layers at 1000, 3000 and 5000 rpm. The same descriptor goes into both the
    // engine and the induction sets, all naming one sample.
    for (float rpm : {1000.0f, 3000.0f, 5000.0f}) {
        gaVehicleAudioLayerDesc d;
        d.sample = "quontel";
        d.sourceRpm = rpm;
        config.engine.push_back(d);
        config.induction.push_back(d);
    }
    config.hasEngineVol = config.hasInductionVol = config.hasSkidVol = true;
    config.engineVol = config.inductionVol = config.skidVol = 0.8f;
    manager.carAudio = elSSP<gaCarAudio>(new gaCarAudio());
    manager.carAudio->loadFrom(&car, config);
    std::vector<elVec3> positions;
    for (int i = 0; i < 100; ++i) {
        // A 10 by 10 grid with 15 units between emitters, spanning 0 to 135 on x and z: emitter 57
        // sits at (105, 0, 75).
        const elVec3 at(static_cast<float>(i % 10) * 15.0f, 0.0f, static_cast<float>(i / 10) * 15.0f);
        positions.push_back(at);
        // Each emitter is given 10 and 60, whose squares (100 and 3600) are the plain loop's minSq
        // and maxSq. The last flag alternates, true for even i.
        manager.addEmitter(new gaSoundEmitter(elAudioName("SFX/Rotor"), 10.0f, 60.0f, at, true, i % 2 == 0));
    }
    // The plain loop's arrays: the same tests and writes.
    std::vector<float> minSq(100, 100.0f), maxSq(100, 3600.0f), volumes(100 * 4), layerVolumes(10 * 4);
    std::vector<uint8_t> playing(100);
    const elVec3 listeners[2] = {elVec3(0, 2, 0), elVec3(40, 2, 0)};
    // Short alternating blocks, each side's fastest block kept: a block that the
    // scheduler interrupted on a busy machine does not count.
    double ours = 1e30, plain = 1e30;
    // Each iteration runs 200 manager frames, then 200 plain-loop frames, so 2000 iterations give
    // 400,000 frames per side.
    for (auto _ : state) {
        const int rounds = 200;
        Clock::time_point a = Clock::now();
        for (int r = 0; r < rounds; ++r) manager.update();
        Clock::time_point b = Clock::now();
        for (int r = 0; r < rounds; ++r) {
            for (int i = 0; i < 100; ++i) {
                // Squared distance to the nearer listener, the same value nearestListener returns.
                float d = 3.4e38f;
                for (const elVec3& l : listeners) {
                    const elVec3 v = positions[static_cast<size_t>(i)] - l;
                    d = std::min(d, v.x * v.x + v.y * v.y + v.z * v.z);
                }
                const size_t k = static_cast<size_t>(i);
                playing[k] = d < maxSq[k];
                // Full volume inside minSq, then a straight fall in squared distance down to 0 at
                // maxSq: d = 1850 gives 1 - 1750 / 3500 = 0.5.
                const float v = d <= minSq[k] ? 1.0f : 1.0f - (d - minSq[k]) / (maxSq[k] - minSq[k]);
                // Four volume slots per emitter, all zero once it is out of range.
                for (int c = 0; c < 4; ++c) volumes[k * 4 + static_cast<size_t>(c)] = playing[k] ? v : 0.0f;
            }
            // Forty layer slots, set to 0.75 on odd rounds and 0 on even ones.
            for (size_t i = 0; i < layerVolumes.size(); ++i) layerVolumes[i] = 0.75f * static_cast<float>(r & 1);
            // Keeps the compiler from dropping writes whose results are never read.
            benchmark::DoNotOptimize(volumes.data());
            benchmark::DoNotOptimize(layerVolumes.data());
        }
        Clock::time_point c = Clock::now();
        // Only the fastest block of each side survives into the ratio.
        ours = std::min(ours, seconds(a, b));
        plain = std::min(plain, seconds(b, c));
        // The reported time per iteration is the manager's block alone; the plain loop shows only
        // in the ratio.
        state.SetIterationTime(seconds(a, b));
    }
    // Falls back to 0 when no plain block was timed or the fastest one timed as zero.
    state.counters["ratio_vs_plain_loop"] = plain > 0.0 && plain < 1e30 ? ours / plain : 0.0;
    manager.release();
    gaSetLevelSoundLink(nullptr);
}

}  // namespace

// Uses manual time with a fixed 2000 iterations, so every run times the same number of blocks.
BENCHMARK(BM_LevelSoundUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK_MAIN();
