#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/collision/collisiondevice.h"
#include "physfixture.h"
#include "tools/hzcwriter.h"

class RayTest : public PhysWorldTest {
protected:
    void TearDown() override {
        landscape.reset();
        mesh.reset();
        device.removeAll();
        PhysWorldTest::TearDown();
    }

    // Two stacked 20 x 20 floors at y = 0 (surface 73) and y = -2 (surface 9), as a landscape body.
    gaPhys* track() {
        elHzcData m;
        m.vertices = {-10, 0, -10, -10, 0, 10, 10, 0, 10, 10, 0, -10, -10, -2, -10, -10, -2, 10, 10, -2, 10, 10, -2, -10};
        m.triangles = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        m.surfaceValues = {73, 73, 9, 9};
        const float origin[3] = {-10, -2, -10}, size[3] = {20, 2, 20};
        buildHzcGrid(m, 2, 1, 2, origin, size);
        files.add("graphics/ray.hzc", writeHzc(m));
        mesh = device.createTrimesh(elModelResource("ray"), 1);
        landscape = std::make_unique<gaPhys>(2, "Landscape");
        landscape->createTriMeshBody(static_cast<elTrimeshPrimitive*>(mesh.get()), "ray");
        world->addBody(landscape.get(), 4, 32767);
        return landscape.get();
    }

    wsCollisionDevice3d device;
    elSSP<elCollisionPrimitive3d> mesh;
    std::unique_ptr<gaPhys> landscape;
};

TEST_F(RayTest, EveryHitSortedAlongTheRay) {
    RecordingBody* far = box(elVec3(1, 1, 1), at(4, 0, 0), 0, 4, 32767);
    RecordingBody* near = box(elVec3(1, 1, 1), at(-3, 0, 0), 0, 4, 32767);
    std::vector<elPhysRayHit> hits;
    ASSERT_TRUE(world->rayTestAll(elVec3(-10, 0, 0), elVec3(10, 0, 0), hits, 164, nullptr));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].body, near);
    EXPECT_EQ(hits[1].body, far);
    EXPECT_NEAR(hits[0].fraction, 0.3f, 1e-3f);
    EXPECT_NEAR(hits[1].fraction, 0.65f, 1e-3f);
    EXPECT_NEAR(hits[0].point.x, -4, 1e-2f);
    EXPECT_NEAR(hits[0].normal.x, -1, 1e-3f);
    EXPECT_FLOAT_EQ(hits[0].rayLength, 20);
    EXPECT_EQ(hits[0].colour.g, 1.0f);
    EXPECT_EQ(hits[0].surfaceValue, 0);
}

// A wheel's short ray onto a very large box (a 4 km ground slab) hits its top
// where it is, not somewhere along the ray: a car standing on it must find its
// ground.
TEST_F(RayTest, ShortRaysFindTheTopOfAVeryLargeBoxWhereItIs) {
    RecordingBody* slab = box(elVec3(2000, 5, 2000), at(0, -5, 0), 0, 4, 32767);
    struct Case { float x, z, above, below; };
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 0.5f},      {0.76f, 1.31f, 1.2f, 0.25f}, {-0.76f, -1.29f, 0.9f, 0.5f},
        {250.0f, -40.0f, 1.5f, 0.5f}, {-1800.0f, 1700.0f, 1.0f, 0.1f},
    };
    for (const Case& c : cases) {
        std::vector<elPhysRayHit> hits;
        const elVec3 from(c.x, c.above, c.z), to(c.x, -c.below, c.z);
        ASSERT_TRUE(world->rayTestAll(from, to, hits, 166, nullptr)) << c.x << " " << c.z;
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].body, slab);
        EXPECT_NEAR(hits[0].point.y, 0.0f, 1e-3f) << c.x << " " << c.z;
        EXPECT_NEAR(hits[0].fraction, c.above / (c.above + c.below), 1e-3f) << c.x << " " << c.z;
        EXPECT_NEAR(hits[0].normal.y, 1.0f, 1e-3f) << c.x << " " << c.z;
    }
}

TEST_F(RayTest, FiltersOfRaysAndBodies) {
    RecordingBody* props = box(elVec3(1, 1, 1), at(0, 0, 0), 0, 2, 32767);
    RecordingBody* deaf = box(elVec3(1, 1, 1), at(5, 0, 0), 0, 4, 0x7FFF & ~8);
    struct Case { const char* what; elVec3 from, to; uint16_t mask; elPhysBody* ignore; size_t hits; };
    const Case cases[] = {
        {"mask lacks the box's group", elVec3(0, 10, 0), elVec3(0, -10, 0), 164, nullptr, 0},
        {"mask has the box's group", elVec3(0, 10, 0), elVec3(0, -10, 0), 2, nullptr, 1},
        {"box's mask lacks the ray group", elVec3(5, 10, 0), elVec3(5, -10, 0), 0xFFFF, nullptr, 0},
        {"ignored body", elVec3(0, 10, 0), elVec3(0, -10, 0), 2, props, 0},
        {"zero length", elVec3(0, 0, 0), elVec3(0, 0, 0), 0xFFFF, nullptr, 0},
    };
    for (const Case& c : cases) {
        std::vector<elPhysRayHit> hits;
        EXPECT_EQ(world->rayTestAll(c.from, c.to, hits, c.mask, c.ignore), c.hits > 0) << c.what;
        EXPECT_EQ(hits.size(), c.hits) << c.what;
    }
    (void)deaf;
}

TEST_F(RayTest, IgnoredBodyIsSkippedEvenWhenFirst) {
    RecordingBody* first = box(elVec3(1, 1, 1), at(0, 5, 0), 0, 4, 32767);
    RecordingBody* second = box(elVec3(1, 1, 1), at(0, -5, 0), 0, 4, 32767);
    std::vector<elPhysRayHit> hits;
    ASSERT_TRUE(world->rayTestAll(elVec3(0, 10, 0), elVec3(0, -10, 0), hits, 164, first));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].body, second);
}

TEST_F(RayTest, ExcludedBodyIsPassedThroughUntilCleared) {
    RecordingBody* top = box(elVec3(1, 1, 1), at(0, 5, 0), 0, 4, 32767);
    RecordingBody* bottom = box(elVec3(1, 1, 1), at(0, -5, 0), 0, 4, 32767);
    top->m_rayExcluded = true;
    std::vector<elPhysRayHit> hits;
    ASSERT_TRUE(world->rayTestAll(elVec3(0, 10, 0), elVec3(0, -10, 0), hits, 164, nullptr));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].body, bottom);
    // Queued rays see the same.
    hits.clear();
    world->queueRayTest(elVec3(0, 10, 0), elVec3(0, -10, 0), hits, nullptr);
    world->runQueuedRayTests(164);
    world->clearQueuedRayTests();
    ASSERT_EQ(hits.size(), 1u);
    top->m_rayExcluded = false;
    hits.clear();
    world->rayTestAll(elVec3(0, 10, 0), elVec3(0, -10, 0), hits, 164, nullptr);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].body, top);
}

TEST_F(RayTest, TwoRaysIntoOneListAreMixedAndSorted) {
    box(elVec3(1, 1, 1), at(0, 0, 0), 0, 4, 32767);
    std::vector<elPhysRayHit> hits;
    world->rayTestAll(elVec3(0, 10, 0), elVec3(0, -10, 0), hits, 164, nullptr);    // enters at 0.45
    world->rayTestAll(elVec3(0, 2, 0), elVec3(0, -2, 0), hits, 164, nullptr);      // enters at 0.25
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NEAR(hits[0].fraction, 0.25f, 1e-3f);
    EXPECT_NEAR(hits[1].fraction, 0.45f, 1e-3f);
    EXPECT_FLOAT_EQ(hits[0].rayLength, 4);
}

TEST_F(RayTest, TriangleMeshHitsCarrySurfaceValues) {
    gaPhys* ground = track();
    std::vector<elPhysRayHit> hits;
    ASSERT_TRUE(world->rayTestAll(elVec3(1, 5, 3), elVec3(1, -5, 3), hits, 164, nullptr));
    ASSERT_EQ(hits.size(), 2u);  // every triangle the ray crosses
    EXPECT_EQ(hits[0].body, ground);
    EXPECT_EQ(hits[0].surfaceValue, 73);
    EXPECT_EQ(hits[0].surfaceValue & 15, 9);
    EXPECT_EQ(hits[0].surfaceValue & 240, 64);
    EXPECT_EQ(hits[1].surfaceValue, 9);
    EXPECT_NEAR(hits[0].point.y, 0, 1e-4f);
    EXPECT_NEAR(std::fabs(hits[0].normal.y), 1, 1e-4f);
}

TEST_F(RayTest, QueuedRays) {
    box(elVec3(1, 1, 1), at(0, 0, 0), 0, 4, 32767);
    std::vector<elPhysRayHit> a, b;
    world->runQueuedRayTests(164);  // empty queue: nothing
    world->queueRayTest(elVec3(0, 10, 0), elVec3(0, -10, 0), a, nullptr);
    world->queueRayTest(elVec3(0, 3, 0), elVec3(0, 3, 0), b, nullptr);  // zero length: not queued
    world->queueRayTest(elVec3(10, 0, 0), elVec3(-10, 0, 0), b, nullptr);
    EXPECT_EQ(world->queuedRays().size(), 2u);
    world->runQueuedRayTests(164);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 1u);
    world->runQueuedRayTests(164);  // the queue stays: every ray runs again
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(b.size(), 2u);
    world->clearQueuedRayTests();
    world->runQueuedRayTests(164);
    EXPECT_EQ(a.size(), 2u);
}

TEST_F(RayTest, SingleBodyRayTest) {
    gaPhys body(0, "b");
    body.createBoxBody(elVec3(1, 1, 1), at(5, 0, 0), 1, elVec3(1, 1, 1), elVec3());
    std::vector<elPhysRayHit> hits;
    EXPECT_TRUE(body.rayTest(elVec3(0, 0, 0), elVec3(10, 0, 0), hits, 8, 0));  // not in the world; filters unused
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].fraction, 0.4f, 1e-3f);
    EXPECT_EQ(hits[0].body, &body);
    EXPECT_FALSE(body.rayTest(elVec3(0, 0, 0), elVec3(0, 0, 0), hits, 8, 0xFFFF));
    EXPECT_FALSE(body.rayTest(elVec3(0, 5, 0), elVec3(10, 5, 0), hits, 8, 0xFFFF));
    EXPECT_EQ(hits.size(), 1u);
}

// A landscape built from a primitive whose model failed to load (or from no
// primitive) has nothing to collide with: it is made, stepped with and
// removed without harm, and rays and falling bodies pass through it.
TEST_F(RayTest, MeshBodyOfAModelThatFailedToLoadTouchesNothing) {
    files.add("graphics/broken.hzc", std::string("not a collision model"));
    elSSP<elCollisionPrimitive3d> broken = device.createTrimesh(elModelResource("broken"), 1);
    elTrimeshPrimitive* sources[] = {static_cast<elTrimeshPrimitive*>(broken.get()), nullptr};
    for (elTrimeshPrimitive* source : sources) {
        gaPhys ground(2, "Landscape");
        EXPECT_FALSE(ground.createTriMeshBody(source, "broken"));
        ASSERT_TRUE(ground.hasRigidBody());
        world->addBody(&ground, 4, 32767);
        RecordingBody* crate = box(elVec3(0.5f, 0.5f, 0.5f), at(0, 0.4f, 0), 1);
        crate->m_listens = true;
        stepTimes(4);
        EXPECT_TRUE(crate->sets.empty());
        std::vector<elPhysRayHit> hits;
        EXPECT_FALSE(ground.rayTest(elVec3(0, 5, 0), elVec3(0, -5, 0), hits, 8, 0xFFFF));
        world->removeBody(&ground);
        world->removeBody(crate);
    }
}

namespace {

// What the library's own broadphase walk reports for a world ray, in the order
// it reports it, under the world's ray filter (ray group 8); then sorted by
// fraction with the same sort as the world's ray test.
struct WalkHit {
    const btCollisionObject* object;
    float fraction;
    btVector3 normal;
};

class WalkCallback : public btCollisionWorld::RayResultCallback {
public:
    WalkCallback(uint16_t mask, const btCollisionObject* ignore) : m_ignore(ignore) {
        m_collisionFilterGroup = 8;
        m_collisionFilterMask = int(int16_t(mask));
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!(proxy->m_collisionFilterGroup & m_collisionFilterMask)) return false;
        if (!(m_collisionFilterGroup & proxy->m_collisionFilterMask)) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!object->hasContactResponse()) return false;
        const auto* body = static_cast<const elPhysBody*>(object->getUserPointer());
        if (body && body->m_rayExcluded) return false;
        return object != m_ignore;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool) override {
        hits.push_back(WalkHit{result.m_collisionObject, float(result.m_hitFraction), result.m_hitNormalLocal});
        return btScalar(1);
    }
    std::vector<WalkHit> hits;

private:
    const btCollisionObject* m_ignore;
};

std::vector<WalkHit> libraryWalk(elPhysWorld& world, const elVec3& from, const elVec3& to, uint16_t mask,
                                 elPhysBody* ignore) {
    WalkCallback callback(mask, ignore ? ignore->rigidBody() : nullptr);
    world.dynamicsWorld()->rayTest(btVector3(from.x, from.y, from.z), btVector3(to.x, to.y, to.z), callback);
    std::sort(callback.hits.begin(), callback.hits.end(),
              [](const WalkHit& a, const WalkHit& b) { return a.fraction < b.fraction; });
    return callback.hits;
}

}  // namespace

// The world's ray test reaches the objects its filter accepts without the
// library's broadphase walk; it must report exactly what the walk reports, in
// the same order: among bodies the filter refuses piled on one spot (cars on a
// grid), with a body moved since the broadphase last saw it, with an ignored
// and an excluded body, and where two hits share a fraction.
TEST_F(RayTest, SameHitsInTheSameOrderAsTheLibrarysBroadphaseWalk) {
    track();
    for (int i = 0; i < 8; ++i) {
        RecordingBody* car = box(elVec3(1, 0.5f, 2), at(0, 1, 0), 1, 1, 103);
        (void)car;
        for (float x : {-1.3f, 1.3f})
            for (float z : {-1.8f, 1.8f}) box(elVec3(0.3f, 0.3f, 0.3f), at(x, 0.4f, z), 1, 1, 118);
    }
    // Two boxes side by side with their tops level, another on the first, a
    // group-2 and a group-128 box, and one ray-excluded.
    box(elVec3(1, 1, 1), at(4, 0, 4), 0, 4, 32767);
    box(elVec3(1, 1, 1), at(6, 0, 4), 0, 4, 32767);
    RecordingBody* stacked = box(elVec3(0.5f, 0.5f, 0.5f), at(4, 1.5f, 4), 0, 4, 32767);
    box(elVec3(0.5f, 0.5f, 0.5f), at(-5, 0.5f, 2), 0, 2, 253);
    RecordingBody* pushable = box(elVec3(0.5f, 0.5f, 0.5f), at(-5, 0.5f, -4), 1, 128, 32767);
    box(elVec3(0.5f, 0.5f, 0.5f), at(5, 0.5f, -5), 0, 4, 32767)->m_rayExcluded = true;
    stepTimes(3);
    // A second body of the same floors, added after the steps (so that the
    // broadphase holds it apart from the first): rays through them have hits
    // of two bodies at the same fractions.
    gaPhys copy(2, "Landscape copy");
    copy.createTriMeshBody(static_cast<elTrimeshPrimitive*>(mesh.get()), "ray");
    world->addBody(&copy, 4, 32767);
    // Moved without a step: the broadphase still holds its old box.
    btTransform moved = pushable->rigidBody()->getWorldTransform();
    moved.setOrigin(btVector3(-7, 0.5f, -4));
    pushable->rigidBody()->setWorldTransform(moved);

    struct Case { const char* what; elVec3 from, to; uint16_t mask; elPhysBody* ignore; bool tie; };
    std::vector<Case> cases = {
        {"wheel ray among the piled cars", elVec3(1.3f, 1.5f, 1.8f), elVec3(1.3f, -0.5f, 1.8f), 166, nullptr, false},
        {"through both floors", elVec3(1, 5, 3), elVec3(1, -5, 3), 166, nullptr, false},
        {"the floors' shared edge", elVec3(3, 5, 3), elVec3(3, -5, 3), 166, nullptr, true},
        {"onto the stacked box", elVec3(4, 5, 4), elVec3(4, -5, 4), 36, nullptr, false},
        {"the stacked box ignored", elVec3(4, 5, 4), elVec3(4, -5, 4), 36, stacked, false},
        {"along the level tops", elVec3(2, 1, 4), elVec3(8, 1, 4), 0xFFFF, nullptr, false},
        {"excluded box", elVec3(5, 5, -5), elVec3(5, -5, -5), 0xFFFF, nullptr, false},
        {"moved box, old place", elVec3(-5, 5, -4), elVec3(-5, -5, -4), 166, nullptr, false},
        {"moved box, new place", elVec3(-7, 5, -4), elVec3(-7, -5, -4), 166, nullptr, false},
        {"group 2 box", elVec3(-5, 5, 2), elVec3(-5, -5, 2), 166, nullptr, false},
        {"cars' own group", elVec3(0, 5, 0), elVec3(0, -5, 0), 0xFFFF, nullptr, false},
    };
    // And rays in every direction across the whole scene.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24) * 20.0f - 10.0f;
    };
    const uint16_t masks[] = {166, 36, 0xFFFF, 2};
    for (int i = 0; i < 400; ++i) {
        const elVec3 from(next(), next() * 0.5f, next()), to(next(), next() * 0.5f, next());
        cases.push_back({"random", from, to, masks[i % 4], nullptr, false});
    }
    int ties = 0;
    for (const Case& c : cases) {
        const std::vector<WalkHit> expected = libraryWalk(*world, c.from, c.to, c.mask, c.ignore);
        std::vector<elPhysRayHit> hits;
        EXPECT_EQ(world->rayTestAll(c.from, c.to, hits, c.mask, c.ignore), !expected.empty()) << c.what;
        ASSERT_EQ(hits.size(), expected.size()) << c.what;
        for (size_t h = 0; h < hits.size(); ++h) {
            EXPECT_EQ(hits[h].body ? hits[h].body->rigidBody() : nullptr, expected[h].object) << c.what << " " << h;
            EXPECT_EQ(hits[h].fraction, expected[h].fraction) << c.what << " " << h;
        }
        for (size_t h = 1; h < expected.size(); ++h)
            if (expected[h].fraction == expected[h - 1].fraction) {
                ++ties;
                break;
            }
        if (c.tie) {
            EXPECT_TRUE(expected.size() >= 2 && expected[0].fraction == expected[1].fraction) << c.what;
        }
    }
    EXPECT_GE(ties, 1);
    world->removeBody(&copy);
}

// A batch of queued rays passes over the objects the filter accepts, gathered
// once for the batch; every ray must still get exactly what it gets alone, with
// its own ignored body, into lists shared between rays and holding earlier hits.
TEST_F(RayTest, QueuedBatchGivesEachRayWhatItGetsAlone) {
    track();
    std::vector<RecordingBody*> cars;
    for (int i = 0; i < 4; ++i) {
        cars.push_back(box(elVec3(1, 0.5f, 2), at(float(i) * 3.0f - 4.5f, 1, 0), 1, 1, 103));
        box(elVec3(0.3f, 0.3f, 0.3f), at(float(i) * 3.0f - 4.5f, 0.4f, 1.8f), 1, 1, 118);
    }
    box(elVec3(1, 1, 1), at(4, 0, 4), 0, 4, 32767);
    RecordingBody* stacked = box(elVec3(0.5f, 0.5f, 0.5f), at(4, 1.5f, 4), 0, 4, 32767);
    box(elVec3(0.5f, 0.5f, 0.5f), at(5, 0.5f, -5), 0, 4, 32767)->m_rayExcluded = true;
    // Scenery the rays' filter accepts, some of it ignored by the random rays.
    std::vector<RecordingBody*> crates;
    for (int i = 0; i < 6; ++i)
        crates.push_back(box(elVec3(1.5f, 1, 1.5f), at(float(i) * 3.3f - 8.1f, 0.5f, float(i % 3) * 5.1f - 6.2f), 0, 4,
                             32767));
    stepTimes(2);

    struct Ray { elVec3 from, to; elPhysBody* ignore; int list; };
    std::vector<Ray> rays = {
        {elVec3(-4.5f, 3, 0), elVec3(-4.5f, -3, 0), cars[0], 0},
        {elVec3(-1.5f, 3, 0), elVec3(-1.5f, -3, 0), cars[0], 1},  // another car's ray, the first ignored
        {elVec3(4.3f, 5, 3.6f), elVec3(4.3f, -5, 3.6f), stacked, 2},
        {elVec3(4.3f, 5, 3.6f), elVec3(4.3f, -5, 3.6f), nullptr, 2},  // into the same list
        {elVec3(3, 5, 3), elVec3(3, -5, 3), nullptr, 3},          // along the floors' shared edge
        {elVec3(5, 5, -5), elVec3(5, -5, -5), nullptr, 4},        // the excluded box
        {elVec3(-8, 1, 0), elVec3(8, 1, 0), cars[2], 5},          // sideways through the cars
    };
    uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24) * 20.0f - 10.0f;
    };
    for (int i = 0; i < 60; ++i)
        rays.push_back({elVec3(next(), next() * 0.3f, next()), elVec3(next(), next() * 0.3f, next()),
                        i % 3 == 0 ? static_cast<elPhysBody*>(crates[size_t(i / 3) % crates.size()])
                        : i % 3 == 1 ? static_cast<elPhysBody*>(cars[size_t(i / 3) % cars.size()])
                                     : nullptr,
                        6 + i % 5});
    for (const uint16_t mask : {uint16_t(166), uint16_t(0xFFFF), uint16_t(36)}) {
        std::vector<std::vector<elPhysRayHit>> alone(11), batched(11);
        for (size_t l = 0; l < alone.size(); ++l) {
            alone[l].push_back(elPhysRayHit());  // an earlier hit stays first
            alone[l].back().fraction = -1.0f;
            batched[l] = alone[l];
        }
        world->clearQueuedRayTests();
        for (const Ray& r : rays) {
            world->rayTestAll(r.from, r.to, alone[size_t(r.list)], mask, r.ignore);
            world->queueRayTest(r.from, r.to, batched[size_t(r.list)], r.ignore);
        }
        world->runQueuedRayTests(mask);
        world->clearQueuedRayTests();
        size_t total = 0;
        for (size_t l = 0; l < alone.size(); ++l) {
            ASSERT_EQ(batched[l].size(), alone[l].size()) << "mask " << mask << " list " << l;
            total += alone[l].size();
            for (size_t h = 0; h < alone[l].size(); ++h) {
                EXPECT_EQ(batched[l][h].body, alone[l][h].body) << "mask " << mask << " list " << l << " hit " << h;
                EXPECT_EQ(batched[l][h].fraction, alone[l][h].fraction) << "mask " << mask << " list " << l;
                EXPECT_EQ(batched[l][h].normal.x, alone[l][h].normal.x);
                EXPECT_EQ(batched[l][h].normal.y, alone[l][h].normal.y);
                EXPECT_EQ(batched[l][h].normal.z, alone[l][h].normal.z);
                EXPECT_EQ(batched[l][h].surfaceValue, alone[l][h].surfaceValue);
            }
        }
        EXPECT_GT(total, alone.size() + 10) << "the rays hit something";
    }
}
