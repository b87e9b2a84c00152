// Line tests of the engine's collision device (the ".hzc" grid walk and its
// triangle tests) against Bullet's ray test over the same triangles, held in
// a btBvhTriangleMeshShape in a collision world. Both find the nearest
// front-facing hit of each line. Reports nanoseconds per line for each and
// the ratio (device / Bullet).
#include <benchmark/benchmark.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/collision/collisiondevice.h"
#include "tests/support/memoryfiles.h"
#include "tools/hzcwriter.h"

namespace {

// A rolling terrain of 96 x 96 quads over 1000 x 1000 units, facing up.
struct terrain {
    // Flat x, y, z triples: (96 + 1)^2 = 9,409 vertices, few enough for the 16-bit indices below.
    std::vector<float> vertices;
    std::vector<uint16_t> triangles;
    terrain() {
        constexpr int n = 96;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> bump(-4.0f, 4.0f);
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x) {
                const float px = float(x) * 1000.0f / n, pz = float(z) * 1000.0f / n;
                // The wave reaches 20 and the bump 4, so heights stay within -24 to 24.
                vertices.insert(vertices.end(), {px, 20.0f * std::sin(px * 0.01f) * std::cos(pz * 0.013f) + bump(rng), pz});
            }
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                // a is the quad's corner at (x, z), b the next along x, c the next along z and d
                // the far corner: 0, 1, 97 and 98 at the origin.
                const uint16_t a = uint16_t(z * (n + 1) + x), b = uint16_t(a + 1), c = uint16_t(a + n + 1), d = uint16_t(c + 1);
                // The two triangles share the diagonal from b to c.
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
    }
};

struct lines {
    std::vector<elCollisionLine> list;
    // Lines run from 40 to 120 units up, above the highest terrain point at 24, down to -60, below
    // the lowest, leaning at most 60 units along x and z.
    explicit lines(size_t count) {
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> across(50.0f, 950.0f), slant(-60.0f, 60.0f), height(40.0f, 120.0f);
        for (size_t i = 0; i < count; ++i) {
            const elVec3 from(across(rng), height(rng), across(rng));
            const elVec3 to(from.x + slant(rng), -60.0f, from.z + slant(rng));
            list.push_back(elCollisionLine::fromPoints(from, to));
        }
    }
};

// Bullet's nearest hit, back faces ignored as the device does.
struct nearestFront : btCollisionWorld::ClosestRayResultCallback {
    nearestFront(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
};

// Everything is built outside the timed loop; each iteration times the device, then Bullet, over
// all 20,000 lines.
void BM_LineWalkVersusBulletRayTest(benchmark::State& state) {
    static const terrain mesh;
    static const lines probes(20000);

    memoryFileManager files;
    // The third argument holds one value, 3, for each triangle.
    elHzcData model = makeHzcModel(mesh.vertices, mesh.triangles, std::vector<uint16_t>(mesh.triangles.size() / 3, 3), 32, 1, 32);
    files.add("graphics/bench.hzc", writeHzc(model));
    auto device = std::make_unique<wsCollisionDevice3d>();
    elSSP<elCollisionPrimitive3d> primitive = device->createTrimesh(elModelResource("bench"), 1);
    device->addPrimitive(primitive.get());

    // Bullet's index array here takes int indices, so the 16-bit ones are widened into a copy that
    // outlives the shape.
    std::vector<int> indices(mesh.triangles.begin(), mesh.triangles.end());
    // The vertices stay in the static terrain and the indices in the local copy, both outliving
    // the shape that points into them.
    btTriangleIndexVertexArray arrays(int(indices.size() / 3), indices.data(), 3 * sizeof(int), int(mesh.vertices.size() / 3),
                                      const_cast<float*>(mesh.vertices.data()), 3 * sizeof(float));
    // true asks for quantized AABB compression; the bounding volume tree is built here, outside
    // the timing.
    btBvhTriangleMeshShape shape(&arrays, true);
    btCollisionObject object;
    object.setCollisionShape(&shape);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    world.addCollisionObject(&object);
    world.updateAabbs();

    std::vector<elCollisionHit> hits;
    double deviceNs = 0, bulletNs = 0;
    size_t deviceHits = 0, bulletHits = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (const elCollisionLine& line : probes.list) {
            // Cleared per line, so its capacity is reused and it holds only this line's hits.
            hits.clear();
            if (device->lineTest(line, &hits, 1, 0)) ++deviceHits;
            benchmark::DoNotOptimize(hits.data());
        }
        auto t1 = std::chrono::steady_clock::now();
        for (const elCollisionLine& line : probes.list) {
            const elVec3 end = line.origin + line.direction * line.length;
            const btVector3 from(line.origin.x, line.origin.y, line.origin.z), to(end.x, end.y, end.z);
            // A fresh callback per line: it keeps the closest fraction found, so reuse would carry
            // a previous line's hit.
            nearestFront callback(from, to);
            world.rayTest(from, to, callback);
            if (callback.hasHit()) ++bulletHits;
            benchmark::DoNotOptimize(callback.m_closestHitFraction);
        }
        auto t2 = std::chrono::steady_clock::now();
        // Per-line averages for this iteration, summed here and divided by the iteration count
        // below.
        deviceNs += std::chrono::duration<double, std::nano>(t1 - t0).count() / double(probes.list.size());
        bulletNs += std::chrono::duration<double, std::nano>(t2 - t1).count() / double(probes.list.size());
    }
    device->removeAll();
    const double runs = double(state.iterations());
    state.counters["device_ns_per_line"] = deviceNs / runs;
    state.counters["bullet_ns_per_line"] = bulletNs / runs;
    // Compares hit counts summed over every iteration, not hit positions; equal counts give 1.
    state.counters["hits_agree"] = deviceHits == bulletHits ? 1 : 0;
    // Below 1 means the device is faster: 300 ns against 600 ns gives 0.5.
    state.counters["ratio_device_over_bullet"] = deviceNs / bulletNs;
}
BENCHMARK(BM_LineWalkVersusBulletRayTest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
