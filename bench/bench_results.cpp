// Ghost recordings and race snapshots:
// - recording and playing back 10,000 frames of a driven car (straights and bends,
//   steering, suspension and the driver's pose layers moving in the bends), against
//   a plain loop that writes and reads back the full quantised state every frame:
//   prints the time ratio ratio_vs_plain and the bytes ratio bytes_vs_plain (ours /
//   plain);
// - capturing 5,000 visuals of a view (3D visuals, some animated, some in groups, and
//   decals) into a snapshot entry, against copying the same records into a
//   std::vector: prints ratio_vs_vector (ours / vector).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/visual/animation/skeletal.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualgroup.h"
#include "engine/visual/visualkinds.h"
#include "game/ghost/ghost.h"
#include "game/ghost/ghoststream.h"
#include "game/results/snapshotvisuals.h"

namespace {

// The ratios use this thread's processor time, so that other work on the machine
// does not move them.
struct clock_type {
    using time_point = std::chrono::duration<double>;
    static time_point now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9);
    }
};
constexpr int kFrames = 10000;
constexpr float kStep = 1.0f / 60.0f;

double seconds(clock_type::time_point a, clock_type::time_point b) { return (b - a).count(); }

// A car lapping a course of 6 s straights and 4 s bends at 25 m/s, as a local
// player's car is recorded: the suspension moves in the bends and rests on the
// straights, and the driver's three pose layers run all the time (body pitch, turn
// and lean: pose tables held at a frame, moved toward the steering's frame over a
// quarter of a second when the steering changes; the weights follow the speed,
// which is steady).
std::vector<gaGhostSample> drivenCar() {
    constexpr int32_t kPitchLayer = 1, kTurnLayer = 2, kLeanLayer = 3;
    std::vector<gaGhostSample> run(kFrames);
    float heading = 0.0f;
    float pose = 50.0f;
    elVec3 at(0.0f, 0.5f, 0.0f);
    for (int f = 0; f < kFrames; ++f) {
        const float t = float(f) * kStep;
        const bool bend = std::fmod(t, 10.0f) >= 6.0f;
        const float steer = bend ? 0.25f : 0.0f;
        heading += bend ? 0.4f * kStep : 0.0f;
        const elVec3 forward(std::sin(heading), 0.0f, std::cos(heading));
        at = at + forward * (25.0f * kStep);
        gaGhostSample& s = run[size_t(f)];
        s.state.rows[1] = elVec3(0.0f, 1.0f, 0.0f);
        s.state.rows[2] = forward;
        s.state.rows[0] = elVec3(forward.z, 0.0f, -forward.x);
        s.state.position = at;
        s.state.heading = heading;
        s.state.steer = steer;
        for (int w = 0; w < 4; ++w)
            s.state.wheels[w] = bend ? 0.05f + 0.02f * std::sin(t * 7.0f + float(w)) : 0.05f;
        s.state.driving = 1;
        s.state.throttleOn = 1;
        const float target = std::floor(100.0f - 50.0f * (steer + 1.0f) + 0.5f);
        const float move = 50.0f * kStep * 4.0f;
        pose = std::fabs(target - pose) <= move ? target : pose + (target > pose ? move : -move);
        s.layersActive = true;
        s.state.layerTime[kPitchLayer] = 50.0f;
        s.state.layerWeight[kPitchLayer] = 1.0f;
        s.state.layerTime[kTurnLayer] = pose;
        s.state.layerWeight[kTurnLayer] = 0.4f;
        s.state.layerTime[kLeanLayer] = pose;
        s.state.layerWeight[kLeanLayer] = 0.6f;
    }
    return run;
}

// The plain loop's frame: every field a ghost frame carries, each at the width the
// stream gives it: rows 1 and 2, heading, steering, wheels, step length and pair as
// quantised shorts, the position as floats, the step multiplier and car flags as
// bytes, and each of the 26 animation layers as a quantised weight and a float time.
constexpr size_t kPlainShorts = 6 + 1 + 1 + 4 + 1 + 2;
constexpr size_t kPlainLayers = gaGhostCarState::kLayers;
constexpr size_t kPlainFrame = kPlainShorts * 2 + 3 * 4 + 2 + kPlainLayers * (2 + 4);

void writePlain(const gaGhostCarState& s, uint8_t* out) {
    int16_t shorts[kPlainShorts];
    int n = 0;
    for (int r = 1; r < 3; ++r)
        for (float v : {s.rows[r].x, s.rows[r].y, s.rows[r].z}) shorts[n++] = gaGhostStream::quantise(v);
    shorts[n++] = gaGhostStream::quantise(s.heading / 3.14159265f);
    shorts[n++] = gaGhostStream::quantise(s.steer / 3.14159265f);
    for (float w : s.wheels) shorts[n++] = gaGhostStream::quantise(w);
    shorts[n++] = gaGhostStream::quantise(s.step);
    for (float p : s.pair) shorts[n++] = gaGhostStream::quantise(p);
    std::memcpy(out, shorts, sizeof shorts);
    out += sizeof shorts;
    const float position[3] = {s.position.x, s.position.y, s.position.z};
    std::memcpy(out, position, sizeof position);
    out += sizeof position;
    *out++ = uint8_t(s.steps);
    *out++ = uint8_t(s.driving | (s.reversing << 1) | (s.throttleOn << 2) | (s.belowReference << 3));
    int16_t weights[kPlainLayers];
    for (size_t i = 0; i < kPlainLayers; ++i) weights[i] = gaGhostStream::quantise(s.layerWeight[i]);
    std::memcpy(out, weights, sizeof weights);
    std::memcpy(out + sizeof weights, s.layerTime, sizeof s.layerTime);
}

void readPlain(const uint8_t* in, gaGhostCarState& s) {
    int16_t shorts[kPlainShorts];
    std::memcpy(shorts, in, sizeof shorts);
    in += sizeof shorts;
    int n = 0;
    for (int r = 1; r < 3; ++r) {
        s.rows[r].x = gaGhostStream::dequantise(shorts[n++]);
        s.rows[r].y = gaGhostStream::dequantise(shorts[n++]);
        s.rows[r].z = gaGhostStream::dequantise(shorts[n++]);
    }
    s.heading = gaGhostStream::dequantise(shorts[n++]) * 3.14159265f;
    s.steer = gaGhostStream::dequantise(shorts[n++]) * 3.14159265f;
    for (float& w : s.wheels) w = gaGhostStream::dequantise(shorts[n++]);
    s.step = gaGhostStream::dequantise(shorts[n++]);
    for (float& p : s.pair) p = gaGhostStream::dequantise(shorts[n++]);
    float position[3];
    std::memcpy(position, in, sizeof position);
    in += sizeof position;
    s.position = elVec3(position[0], position[1], position[2]);
    s.steps = *in++;
    const uint8_t flags = *in++;
    s.driving = flags & 1;
    s.reversing = (flags >> 1) & 1;
    s.throttleOn = (flags >> 2) & 1;
    s.belowReference = (flags >> 3) & 1;
    int16_t weights[kPlainLayers];
    std::memcpy(weights, in, sizeof weights);
    for (size_t i = 0; i < kPlainLayers; ++i) s.layerWeight[i] = gaGhostStream::dequantise(weights[i]);
    std::memcpy(s.layerTime, in + sizeof weights, sizeof s.layerTime);
}

void BM_GhostRecordAndPlayVersusPlainFullState(benchmark::State& state) {
    const std::vector<gaGhostSample> run = drivenCar();
    std::vector<uint8_t> plain(kPlainFrame * kFrames);
    gaGhost ghost;
    double record = 0.0, play = 0.0, write = 0.0, read = 0.0;
    uint32_t ourBytes = 0;
    int recorded = 0;
    for (auto _ : state) {
        auto t0 = clock_type::now();
        ghost.start(0, 1, kStep);
        recorded = 0;
        for (const gaGhostSample& s : run) recorded += ghost.recordFrame(s, kStep, 1) ? 1 : 0;
        ourBytes = ghost.dataSize;
        auto t1 = clock_type::now();
        ghost.start(1, 1, kStep);
        // One step past the last frame's time ends playback.
        for (int f = 0; f <= kFrames && !ghost.finished; ++f) ghost.playFrame(kStep);
        benchmark::DoNotOptimize(ghost.frameC.position);
        auto t2 = clock_type::now();
        for (int f = 0; f < kFrames; ++f) writePlain(run[size_t(f)].state, plain.data() + size_t(f) * kPlainFrame);
        benchmark::ClobberMemory();
        auto t3 = clock_type::now();
        gaGhostCarState back;
        for (int f = 0; f < kFrames; ++f) {
            readPlain(plain.data() + size_t(f) * kPlainFrame, back);
            benchmark::DoNotOptimize(back.position);
        }
        benchmark::ClobberMemory();
        auto t4 = clock_type::now();
        record += seconds(t0, t1);
        play += seconds(t1, t2);
        write += seconds(t2, t3);
        read += seconds(t3, t4);
    }
    if (recorded != kFrames) state.SkipWithError("the recording stopped before the last frame");
    if (!ghost.finished) state.SkipWithError("playback did not reach the end of the recording");
    const double perRun = 1e6 / double(state.iterations());
    state.counters["bytes_ours"] = double(ourBytes);
    state.counters["bytes_plain"] = double(plain.size());
    state.counters["bytes_vs_plain"] = double(ourBytes) / double(plain.size());
    state.counters["ratio_vs_plain"] = (record + play) / (write + read);
    // The halves: recording against writing, playback against reading (us per run).
    state.counters["us_record"] = record * perRun;
    state.counters["us_play"] = play * perRun;
    state.counters["us_plain_write"] = write * perRun;
    state.counters["us_plain_read"] = read * perRun;
}
BENCHMARK(BM_GhostRecordAndPlayVersusPlainFullState)->Unit(benchmark::kMillisecond);

// The same fields as a copy, for the reference.
struct PlainRecord {
    elVisual* visual;
    elMatrix43 transform;
    float values[3];
    uint8_t alpha;
    uint8_t shown;
    float clock;
    int32_t kind;
};

struct Scene {
    std::vector<elSSP<elVisual>> roots;
    // Every visual the walk meets, in its order, for the reference copy.
    std::vector<elVisual*> flat;
    Scene() {
        elSSP<elSkeletal> skeleton(new elSkeletal());
        for (int i = 0; i < 2; ++i) skeleton->createBlendLayer();
        elSSP<elVisualGroup> group;
        int made = 0;
        while (made < 5000) {
            if (made % 50 == 0) {
                group = new elVisualGroup();
                roots.push_back(elSSP<elVisual>(group.get()));
                flat.push_back(group.get());
                ++made;
                continue;
            }
            elSSP<elVisual> v;
            if (made % 10 == 3) {
                auto* decal = new elVisualDecal();
                decal->colour[3] = 0.5f;
                v = decal;
            } else {
                auto* model = new elVisual3d();
                model->transform.row[3] = elVec3(float(made), 0.0f, 0.0f);
                model->clocks[0] = float(made % 30);
                if (made % 2 == 0) model->flags &= uint8_t(~elVisual3d::kFlagThreeClocks);
                if (made % 7 == 0) model->setSkeletal(skeleton.get());
                v = model;
            }
            flat.push_back(v.get());
            if (made % 3 == 0)
                group->add(v.get());
            else
                roots.push_back(v);
            ++made;
        }
        // The walk visits a group's children right after it: order the flat list so.
        flat.clear();
        for (const elSSP<elVisual>& root : roots) {
            addFlat(root.get());
            rootList.push_back(root.get());
        }
    }
    std::vector<elVisual*> rootList;
    void addFlat(elVisual* v) {
        flat.push_back(v);
        if (v->kind == kVisualKindGroup) {
            auto* g = static_cast<elVisualGroup*>(v);
            for (size_t i = 0; i < g->children.size(); ++i) addFlat(g->children[i].get());
        }
    }
};

void copyPlain(const std::vector<elVisual*>& flat, std::vector<PlainRecord>& out) {
    out.clear();
    for (elVisual* v : flat) {
        PlainRecord r{v, elMatrix43(), {0, 0, 0}, 255, v->shown, -1.0f, v->kind};
        if (v->kind == kVisualKind3d) {
            auto* m = static_cast<elVisual3d*>(v);
            r.transform = m->transform;
            r.alpha = m->alpha;
            r.clock = m->clocks[0];
        } else if (v->kind == kVisualKindDecal) {
            auto* d = static_cast<elVisualDecal*>(v);
            r.transform = d->projection;
            r.values[0] = d->factor;
            r.values[1] = d->pair[0];
            r.values[2] = d->pair[1];
        }
        out.push_back(r);
    }
}

void BM_SnapshotCaptureVersusVectorCopy(benchmark::State& state) {
    Scene scene;
    std::vector<gaSnapshotVisualCopy> entry;
    std::vector<PlainRecord> plain;
    double ours = 0.0, reference = 0.0;
    for (auto _ : state) {
        auto t0 = clock_type::now();
        entry.clear();
        gaSnapshotCaptureVisuals(scene.rootList.data(), scene.rootList.size(), entry);
        benchmark::DoNotOptimize(entry.data());
        auto t1 = clock_type::now();
        copyPlain(scene.flat, plain);
        benchmark::DoNotOptimize(plain.data());
        auto t2 = clock_type::now();
        ours += seconds(t0, t1);
        reference += seconds(t1, t2);
    }
    if (entry.size() != 5000 || plain.size() != 5000) state.SkipWithError("not every visual was copied");
    state.counters["visuals"] = double(entry.size());
    state.counters["ratio_vs_vector"] = ours / reference;
}
BENCHMARK(BM_SnapshotCaptureVersusVectorCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
