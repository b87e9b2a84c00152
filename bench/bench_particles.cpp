// Particle hot paths against references timed in the same iterations:
// - an emitter update of 4,096 live particles against a plain loop applying
//   the same motion rules to the same records without the alive-bit walk;
// - the group-bit walk over 4,096 particles at 1 % alive against a scan of a
//   std::vector<bool>;
// - building the quads of 4,096 particles against memcpy of the same vertex
//   bytes.
// Each benchmark reports ratio = particle path time / reference time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "engine/effects/particleemitter.h"
#include "platform/win/effects/particlecontext.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Pool size used by all three benchmarks.
constexpr uint32_t kCount = 4096;

// A filled pool that no longer emits: every update walks 4,096 live particles.
elSSP<elParticleEmitter> fullEmitter()
{
    elParticleEmitter::holdSeed(1);
    elSSP<elParticleEmitter> e(new elParticleEmitter());
    e->params.maxParticles = kCount;
    e->params.emitRate = 0.0f;
    // A life of 1e9 seconds keeps every particle alive for the whole run, so the plain loop's age
    // check never skips.
    e->params.particleLife = 1e9f;
    e->params.drag = 0.1f;
    e->params.acceleration = elVec3(0, -9.8f, 0);
    e->params.growthRate = 0.01f;
    // States, particles and bits are all sized to 4096 before the one update.
    e->particleStates.resize(kCount);
    e->resizeParticles(kCount);
    e->resizeBits(kCount);
    e->params.emit = false;
    // The single update runs with emitting on; emitting is off for every later update.
    e->setEmitting(true);
    e->update(1.0f / 60.0f);
    e->setEmitting(false);
    return e;
}

void BM_EmitterUpdateVsPlainLoop(benchmark::State& state)
{
    elSSP<elParticleEmitter> e = fullEmitter();
    // Copies are taken before timing, so the plain loop starts from the same records; the two sets
    // then evolve apart.
    std::vector<elParticle> particles = e->particles;
    std::vector<elParticleEmitter::ParticleState> states = e->particleStates;
    const float dt = 1.0f / 60.0f;
    double emitterSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        e->update(dt);
        const auto t1 = Clock::now();
        for (uint32_t i = 0; i < kCount; ++i) {
            elParticle& p = particles[i];
            elParticleEmitter::ParticleState& s = states[i];
            s.age += dt;
            // After ageing, an expired particle is left untouched.
            if (s.life <= s.age)
                continue;
            p.size += s.growth * dt;
            // Velocity shrinks by drag * dt each step: 0.1 / 60 removes 1/600 of it.
            s.velocity -= s.velocity * (s.drag * dt);
            s.velocity += s.acceleration * dt;
            // Pulls towards gravityWell along the normalised direction, scaled by
            // gravityWellSpeed.
            s.velocity += (e->params.gravityWell - p.position).normalised() * (e->params.gravityWellSpeed * dt);
            p.position += s.velocity * dt;
        }
        benchmark::DoNotOptimize(particles.data());
        const auto t2 = Clock::now();
        emitterSeconds += seconds(t0, t1);
        plainSeconds += seconds(t1, t2);
        // The reported time is the emitter update alone.
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["ratio_update_vs_plain"] = plainSeconds > 0 ? emitterSeconds / plainSeconds : 0.0;
    e->releaseVisual();
}

void BM_GroupWalkVsVectorBool(benchmark::State& state)
{
    elSSP<elParticleSystem> s(new elParticleSystem());
    s->resizeParticles(kCount);
    s->resizeBits(kCount);
    std::vector<bool> flags(kCount, false);
    // Marks every 100th particle: 0, 100, up to 4000, which is 41 of 4096, about 1 %.
    for (uint32_t i = 0; i < kCount; i += 100) {
        s->setAlive(i, true);
        flags[i] = true;
    }
    // The snapshot holds the particles and both bit sets that countLive walks.
    wsParticleContext::FrameSnapshot snap;
    snap.particles = s->particles;
    snap.aliveBits = s->aliveBits;
    snap.groupBits = s->groupBits;
    double walkSeconds = 0, scanSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        uint32_t a = wsParticleContext::countLive(snap);
        benchmark::DoNotOptimize(a);
        const auto t1 = Clock::now();
        uint32_t b = 0;
        // The reference counts the same flags one at a time.
        for (uint32_t i = 0; i < kCount; ++i)
            if (flags[i])
                ++b;
        benchmark::DoNotOptimize(b);
        const auto t2 = Clock::now();
        walkSeconds += seconds(t0, t1);
        scanSeconds += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["ratio_walk_vs_vector_bool"] = scanSeconds > 0 ? walkSeconds / scanSeconds : 0.0;
}

void BM_QuadsVsMemcpy(benchmark::State& state)
{
    elSSP<elParticleSystem> s(new elParticleSystem());
    s->resizeParticles(kCount);
    s->resizeBits(kCount);
    for (uint32_t i = 0; i < kCount; ++i) {
        s->setAlive(i, true);
        s->particles[i].position = elVec3(float(i % 64), float(i / 64), 50.0f);
        // Odd particles are rotated (sin 0.3, cos 0.95) and even ones are not.
        s->particles[i].rotationSin = (i & 1) ? 0.3f : 0.0f;
        s->particles[i].rotationCos = (i & 1) ? 0.95f : 1.0f;
    }
    wsParticleContext::FrameSnapshot snap;
    snap.particles = s->particles;
    snap.aliveBits = s->aliveBits;
    snap.groupBits = s->groupBits;
    snap.screenSizeLimit = false;
    wsParticleContext::DrawSetup setup;
    // Camera axes are the identity at the origin and view-projection is the identity, with
    // particles placed at z = 50.
    setup.camera = elMatrix43(elVec3(1, 0, 0), elVec3(0, 1, 0), elVec3(0, 0, 1), elVec3(0, 0, 0));
    setup.viewProjection = hostgpu::Matrix::identity();
    // Four 24-byte vertices per quad: 4096 × 96 = 393,216 bytes, with six indices per quad.
    const size_t bytes = size_t(kCount) * 4 * 24;
    std::vector<uint8_t> vertices(bytes), source(bytes, 1), copy(bytes);
    std::vector<uint32_t> indices(size_t(kCount) * 6);
    // Each side's fastest run is kept: a run the scheduler interrupted on a busy
    // machine does not count.
    double quadSeconds = 1e30, copySeconds = 1e30;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Returns the number drawn, which DoNotOptimize keeps alive.
        const uint32_t drawn = wsParticleContext::buildGeometry(snap, setup, vertices.data(), indices.data(), 0);
        benchmark::DoNotOptimize(drawn);
        const auto t1 = Clock::now();
        // The reference copies the same byte count from a buffer of 1s.
        std::memcpy(copy.data(), source.data(), bytes);
        benchmark::DoNotOptimize(copy.data());
        const auto t2 = Clock::now();
        quadSeconds = std::min(quadSeconds, seconds(t0, t1));
        copySeconds = std::min(copySeconds, seconds(t1, t2));
        state.SetIterationTime(seconds(t0, t1));
    }
    // Reports 0 if no copy was ever measured.
    state.counters["ratio_quads_vs_memcpy"] = copySeconds > 0 && copySeconds < 1e30 ? quadSeconds / copySeconds : 0.0;
}

}  // namespace

BENCHMARK(BM_EmitterUpdateVsPlainLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroupWalkVsVectorBool)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadsVsMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
