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
