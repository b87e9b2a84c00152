// elMatrix43 composition and elQuat slerp against plain hand-written loops
// doing the same arithmetic in the same order over the same data. Reports
// nanoseconds per operation for each and the ratio (engine / plain).
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "engine/core/math/mathfn.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/quat.h"

namespace {

// Every array holds 4,096 entries, and each timed loop's nanoseconds are divided by this count to
// give a per-operation figure.
constexpr size_t kCount = 4096;

// Four rows of three floats, filled row for row from elMatrix43::row so both sides compose
// identical numbers.
struct plainMatrix {
    float m[4][3];
};

// b followed by a, as elMatrix43's a * b: each of b's axis rows rotated by
// a, b's translation row transformed by a.
inline void plainCompose(const plainMatrix& a, const plainMatrix& b, plainMatrix& out) {
    for (int i = 0; i < 4; ++i) {
        const float x = b.m[i][0], y = b.m[i][1], z = b.m[i][2];
        for (int k = 0; k < 3; ++k) {
            const float v = a.m[0][k] * x + a.m[1][k] * y + a.m[2][k] * z;
            // Worked case: if a's first three rows are the identity and its row 3 is (1, 2, 3),
            // then b's row 3 of (5, 0, 0) becomes (6, 2, 3). b's axis rows come out unchanged,
            // since only row 3 adds a's translation.
            out.m[i][k] = i == 3 ? v + a.m[3][k] : v;
        }
    }
}

void BM_MatrixMultiplyVersusPlainLoop(benchmark::State& state) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    // The generator uses seed 3 and values in -2..2. The rows need not be orthonormal, since both
    // sides only multiply and add. The plain copies are taken from the engine rows, so the inputs
    // match exactly.
    std::vector<elMatrix43> a(kCount), b(kCount), out(kCount);
    std::vector<plainMatrix> pa(kCount), pb(kCount), pout(kCount);
    for (size_t i = 0; i < kCount; ++i)
        for (int r = 0; r < 4; ++r) {
            a[i].row[r] = elVec3(value(rng), value(rng), value(rng));
            b[i].row[r] = elVec3(value(rng), value(rng), value(rng));
            pa[i].m[r][0] = a[i].row[r].x, pa[i].m[r][1] = a[i].row[r].y, pa[i].m[r][2] = a[i].row[r].z;
            pb[i].m[r][0] = b[i].row[r].x, pb[i].m[r][1] = b[i].row[r].y, pb[i].m[r][2] = b[i].row[r].z;
        }
    double oursNs = 0, plainNs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < kCount; ++i) out[i] = a[i] * b[i];
        benchmark::DoNotOptimize(out.data());
        // ClobberMemory after DoNotOptimize makes the stores to out count as done before t1 is
        // read, so the engine's work is not moved into the plain loop's window.
        benchmark::ClobberMemory();
        auto t1 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < kCount; ++i) plainCompose(pa[i], pb[i], pout[i]);
        benchmark::DoNotOptimize(pout.data());
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count() / kCount;
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count() / kCount;
    }
    state.counters["engine_ns"] = oursNs / double(state.iterations());
    state.counters["plain_ns"] = plainNs / double(state.iterations());
    // Totals are kept over all iterations, so the ratio equals the mean engine time over the mean
    // plain time.
    state.counters["ratio_engine_over_plain"] = oursNs / plainNs;
}
BENCHMARK(BM_MatrixMultiplyVersusPlainLoop);

struct plainQuat {
    float x, y, z, w;
};

inline plainQuat plainSlerp(const plainQuat& from, plainQuat to, float t) {
    float d = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    // A negative dot product is flipped by negating to, which keeps the same rotation but makes
    // the dot positive, so the blend takes the shorter arc.
    if (d < 0.0f) {
        to = plainQuat{-to.x, -to.y, -to.z, -to.w};
        d = -d;
    }
    float k1, k2;
    // The sine weights are used only when the dot is below 0.9; nearer 1, sin(theta) gets small
    // and linear weights stand in. For d = 0.5 and t = 0.5, theta is about 1.047, st about 0.866,
    // and k1 = k2 is about 0.577. For d = 0.95, k1 = 1 - t and k2 = t.
    if (1.0f - d > 0.1f) {
        const float theta = safeAcos(d);
        const float st = mathSin(theta);
        k1 = mathSin((1.0f - t) * theta) / st;
        k2 = mathSin(t * theta) / st;
    } else {
        k1 = 1.0f - t;
        k2 = t;
    }
    return plainQuat{from.x * k1 + to.x * k2, from.y * k1 + to.y * k2, from.z * k1 + to.z * k2, from.w * k1 + to.w * k2};
}

void BM_QuatSlerpVersusPlainLoop(benchmark::State& state) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f), when(0.0f, 1.0f);
    std::vector<elQuat> from(kCount), to(kCount), out(kCount);
    std::vector<plainQuat> pfrom(kCount), pto(kCount), pout(kCount);
    std::vector<float> t(kCount);
    for (size_t i = 0; i < kCount; ++i) {
        // Random components are normalised to unit quaternions before the plain copies are taken,
        // so both sides interpolate the same values with the same t drawn from 0..1.
        from[i] = elQuat(value(rng), value(rng), value(rng), value(rng));
        to[i] = elQuat(value(rng), value(rng), value(rng), value(rng));
        from[i].normalise();
        to[i].normalise();
        pfrom[i] = plainQuat{from[i].x, from[i].y, from[i].z, from[i].w};
        pto[i] = plainQuat{to[i].x, to[i].y, to[i].z, to[i].w};
        t[i] = when(rng);
    }
    double oursNs = 0, plainNs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < kCount; ++i) elQuat::slerp(from[i], to[i], t[i], out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        auto t1 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < kCount; ++i) pout[i] = plainSlerp(pfrom[i], pto[i], t[i]);
        benchmark::DoNotOptimize(pout.data());
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count() / kCount;
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count() / kCount;
    }
    state.counters["engine_ns"] = oursNs / double(state.iterations());
    state.counters["plain_ns"] = plainNs / double(state.iterations());
    state.counters["ratio_engine_over_plain"] = oursNs / plainNs;
}
BENCHMARK(BM_QuatSlerpVersusPlainLoop);

}  // namespace

BENCHMARK_MAIN();
