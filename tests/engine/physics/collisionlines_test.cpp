// The collision device's line test against Bullet's ray test over the same
// random triangles: the same nearest front-facing triangle at the same
// distance, for lines in every direction.
#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/physics/collision/collisiondevice.h"
#include "support/memoryfiles.h"
#include "tools/hzcwriter.h"

namespace {

// Bullet's nearest front-facing hit and the triangle it lies on.
struct nearestFront : btCollisionWorld::RayResultCallback {
    // Stays -1 when Bullet reports a hit without local shape info, so such a hit never matches a
    // device surface value.
    int triangle = -1;
    // Bullet only reports a triangle nearer than the fraction last returned. Each later call is
    // therefore closer, and the values kept after the ray test are those of the nearest
    // front-facing hit.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool) override {
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return result.m_hitFraction;
    }
};

} // namespace

TEST(CollisionLines, NearestHitsAgreeWithBulletOnARandomMesh) {
    // A fixed seed makes every run use the same soup and lines, so a failing line index can be
    // reproduced.
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> coordinate(0.0f, 100.0f), offset(-6.0f, 6.0f);
    elHzcData model;
    std::vector<int> indices;
    // The counter is 16-bit because corner indices reach 1499 * 3 + 2 = 4499, which still fits the
    // mesh's uint16_t index list.
    for (uint16_t t = 0; t < 1500; ++t) {
        // Halving y keeps centres in 0..50, so the soup is flatter than it is wide.
        const float x = coordinate(rng), y = coordinate(rng) * 0.5f, z = coordinate(rng);
        for (int k = 0; k < 3; ++k) {
            model.vertices.insert(model.vertices.end(), {x + offset(rng), y + offset(rng), z + offset(rng)});
            // Every triangle owns three fresh vertices, and Bullet receives the same indices as
            // int, so triangle t is the same triangle in both meshes.
            model.triangles.push_back(uint16_t(t * 3 + k));
            indices.push_back(t * 3 + k);
        }
        // The hit's surface value is the triangle index, so it compares directly with Bullet's
        // m_triangleIndex.
        model.surfaceValues.push_back(t);  // names the triangle in the hit
    }
    // The grid box must hold every corner: x and z lie in -6..106 inside -10..110, and y lies in
    // -6..56 inside -10..70.
    const float origin[3] = {-10, -10, -10}, size[3] = {120, 80, 120};
    buildHzcGrid(model, 12, 6, 12, origin, size);
    memoryFileManager files;
    files.add("graphics/soup.hzc", writeHzc(model));
    wsCollisionDevice3d device;
    elSSP<elCollisionPrimitive3d> mesh = device.createTrimesh(elModelResource("soup"), 1);
    device.addPrimitive(mesh.get());

    // Bullet reads the test's own vertex and index arrays in place, so neither vector may change
    // while the world is in use.
    btTriangleIndexVertexArray arrays(int(indices.size() / 3), indices.data(), 3 * sizeof(int),
                                      int(model.vertices.size() / 3), model.vertices.data(), 3 * sizeof(float));
    btBvhTriangleMeshShape shape(&arrays, true);
    btCollisionObject object;
    object.setCollisionShape(&shape);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    world.addCollisionObject(&object);
    // Gives the broadphase the mesh's bounds before any ray test runs.
    world.updateAabbs();

    // Endpoints reach past the soup on every side, and y is later scaled to -12..72, so lines run
    // in every direction and many miss.
    std::uniform_real_distribution<float> anywhere(-20.0f, 120.0f);
    auto corner = [&](uint32_t t, int k) {
        const size_t v = size_t(model.triangles[t * 3 + uint32_t(k)]) * 3;
        return elVec3(model.vertices[v], model.vertices[v + 1], model.vertices[v + 2]);
    };
    int hits = 0, atEdges = 0;
    for (int i = 0; i < 3000; ++i) {
        const elVec3 from(anywhere(rng), anywhere(rng) * 0.6f, anywhere(rng));
        const elVec3 to(anywhere(rng), anywhere(rng) * 0.6f, anywhere(rng));
        const elCollisionLine line = elCollisionLine::fromPoints(from, to);
        std::vector<elCollisionHit> found;
        device.lineTest(line, &found, 1, 0);

        nearestFront bullet;
        // Filtering back faces makes Bullet one-sided, like the device's test.
        bullet.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
        world.rayTest(btVector3(from.x, from.y, from.z), btVector3(to.x, to.y, to.z), bullet);
        // The two one-sided tests take different tolerances at a triangle's
        // edges: a hit that close to an edge of Bullet's triangle may go
        // either way, and is only counted.
        if (bullet.hasHit() && (found.empty() || found[0].surfaceValue != bullet.triangle)) {
            const uint32_t t = uint32_t(bullet.triangle);
            const elVec3 a = corner(t, 0), b = corner(t, 1), c = corner(t, 2);
            const elVec3 at = line.origin + line.direction * (float(bullet.m_closestHitFraction) * line.length);
            const elVec3 n = elVec3::cross(b - a, c - a);
            const float area = elVec3::dot(n, n);
            // u and v are the barycentric weights of corners a and b. For example, a hit at the
            // centroid gives u = v = 1 - u - v = 1/3, and a hit on edge bc gives u = 0.
            const float u = elVec3::dot(elVec3::cross(c - b, at - b), n) / area;
            const float v = elVec3::dot(elVec3::cross(a - c, at - c), n) / area;
            const float nearestEdge = std::min(std::fabs(u), std::min(std::fabs(v), std::fabs(1.0f - u - v)));
            // Within a thousandth of the triangle's size from any edge, the disagreement is put
            // down to tolerance and the line is skipped.
            if (nearestEdge < 1e-3f) {
                ++atEdges;
                continue;
            }
        }
        // An assertion, so the first line that disagrees on whether anything was hit ends the
        // test.
        ASSERT_EQ(!found.empty(), bullet.hasHit()) << "line " << i;
        if (found.empty()) continue;
        ++hits;
        EXPECT_EQ(found[0].surfaceValue, bullet.triangle) << "line " << i;
        // Bullet's fraction times the line's length is the distance along the line.
        EXPECT_NEAR(found[0].distance, float(bullet.m_closestHitFraction) * line.length, 1e-4f) << "line " << i;
    }
    EXPECT_LT(atEdges, 10);
    EXPECT_GT(hits, 300);  // enough lines meet the soup to mean something
    device.removeAll();
}
