/*
 * Exercises the 3D collision device and its primitives: planes, and trimeshes loaded from .hzc
 * models. It covers single and queued line tests, filtering, removal, model sharing, ground and
 * sphere queries, grid traversals and pool use. Each mesh test builds an elHzcData in memory,
 * buckets it into a grid with buildHzcGrid, and writes it into the in-memory file manager under
 * "graphics/<name>.hzc". The device then creates a trimesh by that name and lists it. The last
 * test checks the batched queued path against each gathered triangle tested alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/collision/collisionmodel.h"
#include "support/memoryfiles.h"
#include "tools/hzcwriter.h"

namespace {

// Vertices of a triangle facing up (+y) around (x, y, z) with half size s.
void upTriangle(elHzcData& m, float x, float y, float z, float s, uint16_t surface) {
    // base is the number of vertices so far. The corners lie at height y: (x-s, z-s), (x, z+s),
    // (x+s, z-s). For x = z = 30 and s = 5 these are (25, 25), (30, 35) and (35, 25). One surface
    // value is pushed per triangle, which keeps surfaceValues in step with the triangles.
    const uint16_t base = uint16_t(m.vertices.size() / 3);
    m.vertices.insert(m.vertices.end(), {x - s, y, z - s, x, y, z + s, x + s, y, z - s});
    m.triangles.insert(m.triangles.end(), {base, uint16_t(base + 1), uint16_t(base + 2)});
    m.surfaceValues.push_back(surface);
}

class CollisionTest : public ::testing::Test {
protected:
    void TearDown() override {
        device.removeAll();
    }

    // A model over a 100 x 50 x 100 box from the origin, grid nx x ny x nz.
    void addModel(const char* name, elHzcData model, int nx = 4, int ny = 1, int nz = 4) {
        // The default 4 x 1 x 4 grid gives 25 x 50 x 25 cells, as the cellSize and cellsPerUnit
        // checks below confirm.
        const float origin[3] = {0, 0, 0}, size[3] = {100, 50, 100};
        buildHzcGrid(model, nx, ny, nz, origin, size);
        files.add((std::string("graphics/") + name + ".hzc").c_str(), writeHzc(model));
    }

    elSSP<elCollisionPrimitive3d> addMesh(const char* name, int32_t group = 1) {
        // The returned pointer is a second reference beside the device's list entry, so a test can
        // keep using the mesh.
        elSSP<elCollisionPrimitive3d> p = device.createTrimesh(elModelResource(name), group);
        device.addPrimitive(p.get());
        return p;
    }

    elCollisionLine down(float x, float z, float top = 40, float length = 40) {
        // A vertical line from height top downward. With the defaults it runs from y = 40 to y =
        // 0, so down(30, 30) meets a triangle at y = 10 after 30 units.
        return elCollisionLine::fromPoints(elVec3(x, top, z), elVec3(x, top - length, z));
    }

    memoryFileManager files;
    wsCollisionDevice3d device;
};

} // namespace

// Planes are one-sided: only lines moving against the normal hit. A null record still reports the
// hit, and a line that ends exactly on the plane counts. For the plane at offset 2, the line from
// y = 10 meets y = 2 after 8 units at (3, 2, 1).
TEST_F(CollisionTest, PlaneLineCases) {
    elSSP<elCollisionPrimitive3d> ground = device.createPlane(elVec3(0, 1, 0), 0, 1, 5);
    elSSP<elCollisionPrimitive3d> shelf = device.createPlane(elVec3(0, 1, 0), 2, 1, 6);
    struct Case { const char* what; elCollisionPrimitive3d* plane; elVec3 a, b; bool withRecord; bool hit; float distance; elVec3 point; };
    const Case cases[] = {
        {"down through the ground", ground.get(), elVec3(0, 10, 0), elVec3(0, -10, 0), true, true, 10, elVec3(0, 0, 0)},
        {"up through the ground", ground.get(), elVec3(0, -10, 0), elVec3(0, 10, 0), true, false, 0, elVec3()},
        {"up, no record", ground.get(), elVec3(0, -10, 0), elVec3(0, 10, 0), false, false, 0, elVec3()},
        {"down, no record", ground.get(), elVec3(0, 10, 0), elVec3(0, -10, 0), false, true, 0, elVec3()},
        {"stops short", ground.get(), elVec3(0, 10, 0), elVec3(0, 1, 0), true, false, 0, elVec3()},
        {"ends on the plane", ground.get(), elVec3(0, 10, 0), elVec3(0, 0, 0), true, true, 10, elVec3(0, 0, 0)},
        {"parallel in the plane", ground.get(), elVec3(-1, 0, 0), elVec3(1, 0, 0), true, false, 0, elVec3()},
        {"plane at offset 2", shelf.get(), elVec3(3, 10, 1), elVec3(3, -10, 1), true, true, 8, elVec3(3, 2, 1)},
    };
    for (const Case& c : cases) {
        elCollisionHit hit;
        const bool result = c.plane->lineTest(elCollisionLine::fromPoints(c.a, c.b), c.withRecord ? &hit : nullptr);
        EXPECT_EQ(result, c.hit) << c.what;
        if (c.hit && c.withRecord) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-5f) << c.what;
            EXPECT_EQ(hit.point, c.point) << c.what;
            EXPECT_EQ(hit.normal, elVec3(0, 1, 0)) << c.what;
            // The surface is the last argument given to createPlane.
            EXPECT_EQ(hit.surfaceValue, c.plane == ground.get() ? 5 : 6) << c.what;
            EXPECT_EQ(hit.primitive, nullptr) << c.what;  // planes leave the primitive field alone
        }
    }
}

TEST_F(CollisionTest, TriangleFaceCases) {
    // p, q and r span x + z <= 1 at y = 0, so the point (0.9, 0.9) lies outside it.
    const elVec3 p(0, 0, 0), q(0, 0, 1), r(1, 0, 0);  // winding normal +y
    struct Case { const char* what; elVec3 a, b; bool hit; };
    const Case cases[] = {
        {"from the front", elVec3(0.2f, 5, 0.2f), elVec3(0.2f, -5, 0.2f), true},
        {"from the back", elVec3(0.2f, -5, 0.2f), elVec3(0.2f, 5, 0.2f), false},
        {"ends 0.001 short", elVec3(0.2f, 5, 0.2f), elVec3(0.2f, 0.001f, 0.2f), false},
        {"ends exactly on it", elVec3(0.2f, 5, 0.2f), elVec3(0.2f, 0, 0.2f), true},
        {"misses beside it", elVec3(0.9f, 5, 0.9f), elVec3(0.9f, -5, 0.9f), false},
        {"starts behind it", elVec3(0.2f, -0.5f, 0.2f), elVec3(0.2f, -5, 0.2f), false},
    };
    for (const Case& c : cases) {
        const elCollisionLine line = elCollisionLine::fromPoints(c.a, c.b);
        float distance = -1;
        EXPECT_EQ(lineHitsTriangleFront(line.origin, line.direction, line.length, p, q, r, distance), c.hit) << c.what;
        // Every hitting case starts at y = 5, so its distance to y = 0 is 5.
        if (c.hit) EXPECT_NEAR(distance, 5, 1e-4f) << c.what;
    }
}

TEST_F(CollisionTest, MeshLineTestReportsTheNearestTriangleWithItsSurface) {
    elHzcData m;
    upTriangle(m, 30, 10, 30, 5, 73);
    upTriangle(m, 30, 20, 30, 5, 9);  // above the first: the nearer one for a line from above
    addModel("stack", m);
    elSSP<elCollisionPrimitive3d> mesh = addMesh("stack");
    std::vector<elCollisionHit> hits;
    // Only one hit comes back for the mesh: its nearest triangle. At y = 20 that is 20 units down,
    // ahead of the one at y = 10 (surface 73).
    ASSERT_TRUE(device.lineTest(down(30, 30), &hits, 1, 0));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].distance, 20, 1e-4f);
    EXPECT_EQ(hits[0].point, elVec3(30, 20, 30));
    EXPECT_EQ(hits[0].normal, elVec3(0, 1, 0));
    EXPECT_EQ(hits[0].surfaceValue, 9);
    EXPECT_EQ(hits[0].primitive, mesh.get());
    EXPECT_EQ(hits[0].colour.r, 1.0f);
    auto* trimesh = static_cast<elTrimeshPrimitive*>(mesh.get());
    // Vertices are not shared between triangles: 2 triangles give 6 vertices. Surface values are
    // in triangle order.
    EXPECT_EQ(trimesh->triangleCount(), 2u);
    EXPECT_EQ(trimesh->vertexCount(), 6u);
    EXPECT_EQ(trimesh->surfaceValues()[0], 73);
}

TEST_F(CollisionTest, DeviceSortsHitsOfAllPrimitivesAndStopsEarlyWithoutAList) {
    elHzcData m;
    upTriangle(m, 30, 10, 30, 5, 1);
    addModel("one", m);
    elSSP<elCollisionPrimitive3d> mesh = addMesh("one");
    elSSP<elCollisionPrimitive3d> floor = device.createPlane(elVec3(0, 1, 0), 0, 1, 2);
    device.addPrimitive(floor.get());
    elSSP<elCollisionPrimitive3d> high = device.createPlane(elVec3(0, 1, 0), 30, 1, 3);
    device.addPrimitive(high.get());
    std::vector<elCollisionHit> hits;
    // Hits from all primitives are sorted by distance: the high plane at 10 (surface 3), the
    // triangle at 30 (surface 1), then the floor at 40 (surface 2).
    ASSERT_TRUE(device.lineTest(down(30, 30), &hits, 1, 0));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].surfaceValue, 3);
    EXPECT_EQ(hits[1].surfaceValue, 1);
    EXPECT_EQ(hits[2].surfaceValue, 2);
    device.resetQueryCount();
    EXPECT_TRUE(device.lineTest(down(30, 30), nullptr, 1, 0));
    EXPECT_FALSE(device.lineTest(elCollisionLine::fromPoints(elVec3(1, 1, 1), elVec3(1, 1, 1)), nullptr, 1, 0));
    // Each lineTest call counts one query, the missing zero-length line included.
    EXPECT_EQ(device.getQueryCount(), 2);
}

// Hits handed out by the device name the primitive hit, planes included, in
// white: a plane after a mesh must not carry the mesh's name from the working hit.
TEST_F(CollisionTest, DeviceHitsNameThePlaneThatWasHit) {
    elHzcData m;
    upTriangle(m, 30, 10, 30, 5, 1);
    addModel("one", m);
    elSSP<elCollisionPrimitive3d> mesh = addMesh("one");
    elSSP<elCollisionPrimitive3d> floor = device.createPlane(elVec3(0, 1, 0), 0, 1, 2);
    device.addPrimitive(floor.get());
    auto check = [&](const std::vector<elCollisionHit>& hits, const char* what) {
        // The mesh triangle at 30 comes before the floor at 40.
        ASSERT_EQ(hits.size(), 2u) << what;
        EXPECT_EQ(hits[0].primitive, mesh.get()) << what;
        EXPECT_EQ(hits[1].primitive, floor.get()) << what;
        for (const elCollisionHit& h : hits) {
            EXPECT_EQ(h.colour.r, 1.0f) << what;
            EXPECT_EQ(h.colour.g, 1.0f) << what;
            EXPECT_EQ(h.colour.b, 1.0f) << what;
            EXPECT_EQ(h.colour.a, 1.0f) << what;
        }
    };
    std::vector<elCollisionHit> hits;
    ASSERT_TRUE(device.lineTest(down(30, 30), &hits, 1, 0));
    check(hits, "single line");

    std::vector<elCollisionHit> queued;
    // Queued tests need an open queue filter.
    device.setQueueFilter(1, 0);
    device.queueLineTest(down(30, 30), queued, 0);
    ASSERT_TRUE(device.runQueuedLineTests());
    check(queued, "queued line");

    std::vector<elCollisionHit> planeOnly;
    // At (80, 80) the line misses the triangle, so only the floor is reported.
    ASSERT_TRUE(device.lineTest(down(80, 80), &planeOnly, 1, 0));
    ASSERT_EQ(planeOnly.size(), 1u);
    EXPECT_EQ(planeOnly[0].primitive, floor.get());
}

TEST_F(CollisionTest, PrimitiveFilter) {
    // The floor's bits are 0x8001. A line hits only when its include mask shares a bit with them,
    // its exclude mask shares none, and the floor is enabled.
    elSSP<elCollisionPrimitive3d> floor = device.createPlane(elVec3(0, 1, 0), 0, 0x8001, 2);
    device.addPrimitive(floor.get());
    struct Case { const char* what; int32_t include, exclude; bool enabled; bool hit; };
    const Case cases[] = {
        {"shares a bit", 1, 0, true, true},
        {"shares no bit", 2, 0, true, false},
        {"excluded bit", 1, 0x8000, true, false},
        {"disabled", 1, 0, false, false},
    };
    for (const Case& c : cases) {
        floor->setEnabled(c.enabled);
        EXPECT_EQ(device.lineTest(down(1, 1), nullptr, c.include, c.exclude), c.hit) << c.what;
    }
    // The floor is still disabled from the last case when this runs.
    EXPECT_FALSE(device.testPrimitive(floor.get(), nullptr, -1, 0));
}

TEST_F(CollisionTest, RemovingMovesTheLastIntoThePlace) {
    elSSP<elCollisionPrimitive3d> p[3];
    for (int i = 0; i < 3; ++i) {
        p[i] = device.createPlane(elVec3(0, 1, 0), float(i), 1, i);
        device.addPrimitive(p[i].get());
    }
    // The count is 2: the test's pointer plus the device's list entry.
    EXPECT_EQ(p[0]->useCount(), 2);
    // Removal moves the last entry into the freed place, so [p0, p1, p2] becomes [p2, p1], and it
    // drops the device's reference.
    device.removePrimitive(p[0].get());
    ASSERT_EQ(device.primitives().size(), 2u);
    EXPECT_EQ(device.primitives()[0].get(), p[2].get());
    EXPECT_EQ(device.primitives()[1].get(), p[1].get());
    EXPECT_EQ(p[0]->useCount(), 1);
    device.removePrimitive(p[0].get());  // not listed any more: nothing happens
    EXPECT_EQ(device.primitives().size(), 2u);
}

TEST_F(CollisionTest, QueuedLinesRunAsOneBatch) {
    elHzcData m;
    upTriangle(m, 30, 10, 30, 5, 4);
    addModel("batch", m);
    elSSP<elCollisionPrimitive3d> mesh = addMesh("batch");
    std::vector<elCollisionHit> first, second, miss;
    device.queueLineTest(down(29, 29), first, 1);
    device.queueLineTest(down(31, 28), second, 2);
    device.queueLineTest(down(80, 80), miss, 3);
    // The bounds cover every queued line. The minimum takes x = 29 from the first line, z = 28
    // from the second and y = 0 from the line ends. The maximum comes from the missing line at
    // (80, 40, 80).
    EXPECT_EQ(device.queueBoundsMin(), elVec3(29, 0, 28));
    EXPECT_EQ(device.queueBoundsMax(), elVec3(80, 40, 80));
    // The queue filter starts closed: nothing passes until it is set.
    EXPECT_FALSE(device.runQueuedLineTests());
    EXPECT_TRUE(device.queuedLines().empty());
    EXPECT_TRUE(first.empty());

    device.setQueueFilter(1, 0);
    device.queueLineTest(down(29, 29), first, 1);
    device.queueLineTest(down(31, 28), second, 2);
    device.queueLineTest(down(80, 80), miss, 3);
    EXPECT_TRUE(device.runQueuedLineTests());
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_TRUE(miss.empty());
    // 40 - 10 = 30. The second line's point (31, 10, 28) lies inside the triangle, whose edges at
    // z = 28 are at x = 26.5 and x = 33.5.
    EXPECT_NEAR(first[0].distance, 30, 1e-4f);
    EXPECT_EQ(second[0].point, elVec3(31, 10, 28));
    EXPECT_EQ(second[0].surfaceValue, 4);
    EXPECT_TRUE(device.queuedLines().empty());
}

TEST_F(CollisionTest, QueuedLinesAgainstPlanesAndSorting) {
    elSSP<elCollisionPrimitive3d> low = device.createPlane(elVec3(0, 1, 0), 0, 1, 1);
    elSSP<elCollisionPrimitive3d> high = device.createPlane(elVec3(0, 1, 0), 20, 1, 2);
    device.addPrimitive(low.get());
    device.addPrimitive(high.get());
    device.setQueueFilter(1, 0);
    std::vector<elCollisionHit> hits;
    // Queued hits are sorted by distance too: the plane at y = 20 (20 away) comes before the one
    // at y = 0 (40 away).
    device.queueLineTest(down(5, 5), hits, 0);
    EXPECT_TRUE(device.runQueuedLineTests());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].surfaceValue, 2);
    EXPECT_EQ(hits[1].surfaceValue, 1);
}

TEST_F(CollisionTest, RefusedModelsStayListedAndNeverHit) {
    elHzcData m;
    upTriangle(m, 30, 10, 30, 5, 4);
    // The device refuses a model with this version. A model with no file is refused as well. Both
    // meshes stay listed but never hit and hold no triangles.
    m.version = 278;
    addModel("old", m);
    elSSP<elCollisionPrimitive3d> mesh = addMesh("old");
    elSSP<elCollisionPrimitive3d> missing = addMesh("nothing_here");
    EXPECT_EQ(device.primitives().size(), 2u);
    EXPECT_FALSE(device.lineTest(down(30, 30), nullptr, 1, 0));
    EXPECT_FALSE(static_cast<wsTrimeshPrimitive*>(mesh.get())->isLoaded());
    EXPECT_EQ(static_cast<elTrimeshPrimitive*>(mesh.get())->triangleCount(), 0u);
    EXPECT_TRUE(device.modelFileExists(elModelResource("old")));
    EXPECT_FALSE(device.modelFileExists(elModelResource("nothing_here")));
    // A missing file reports size -1.
    EXPECT_EQ(device.modelFileSize(elModelResource("nothing_here")), -1);
}

TEST_F(CollisionTest, ModelWithoutSurfaceValuesReportsZero) {
    elHzcData m;
    upTriangle(m, 30, 10, 30, 5, 4);
    // Without surface values, hits report 0 and surfaceValues() returns null.
    m.surfaceValues.clear();
    addModel("plain", m);
    elSSP<elCollisionPrimitive3d> mesh = addMesh("plain");
    std::vector<elCollisionHit> hits;
    ASSERT_TRUE(device.lineTest(down(30, 30), &hits, 1, 0));
    EXPECT_EQ(hits[0].surfaceValue, 0);
    EXPECT_EQ(static_cast<elTrimeshPrimitive*>(mesh.get())->surfaceValues(), nullptr);
}

TEST_F(CollisionTest, ModelsAreSharedAndDroppedWhenUnused) {
    elHzcData m;
    upTriangle(m, 30, 10, 30, 5, 4);
    addModel("shared", m);
    const int opensBefore = files.opens;
    elSSP<elCollisionPrimitive3d> a = device.createTrimesh(elModelResource("shared"), 1);
    // The two names differ only in case, yet they share one model and one file open.
    elSSP<elCollisionPrimitive3d> b = device.createTrimesh(elModelResource("Shared"), 1);
    EXPECT_EQ(static_cast<wsTrimeshPrimitive*>(a.get())->model(), static_cast<wsTrimeshPrimitive*>(b.get())->model());
    EXPECT_EQ(files.opens - opensBefore, 1);
    a.reset();
    b.reset();
    // With both handles dropped, the model stays cached until releaseUnusedModels. After that
    // call, preloading reads the file again.
    device.preloadModel(elModelResource("shared"));  // still cached: no new read
    EXPECT_EQ(files.opens - opensBefore, 1);
    device.releaseUnusedModels();
    device.preloadModel(elModelResource("shared"));
    EXPECT_EQ(files.opens - opensBefore, 2);
}

TEST_F(CollisionTest, GroundTrianglesFilter) {
    elHzcData m;
    upTriangle(m, 30, 10, 30, 5, 0);
    // Of the four triangles only the first is returned: this one carries surface 16, the flag
    // passed below; the next sits 29 above the centre; the wall's normal has no y part.
    upTriangle(m, 31, 12, 31, 5, 16);   // flagged: excluded
    upTriangle(m, 29, 40, 29, 5, 0);    // too far above the centre
    // A wall: normal along x.
    const uint16_t base = uint16_t(m.vertices.size() / 3);
    m.vertices.insert(m.vertices.end(), {30, 5, 25, 30, 15, 25, 30, 5, 35});
    m.triangles.insert(m.triangles.end(), {base, uint16_t(base + 1), uint16_t(base + 2)});
    m.surfaceValues.push_back(0);
    addModel("ground", m);
    elSSP<elCollisionPrimitive3d> mesh = addMesh("ground");
    std::vector<elCollisionGroundTriangle> out;
    static_cast<elTrimeshPrimitive*>(mesh.get())
        ->groundTriangles(elVec3(30, 11, 30), 10, 0.7f, 5, 5, 16, elMatrix43(), true, out, nullptr);
    ASSERT_EQ(out.size(), 1u);
    // The first corner of the kept triangle is (30 - 5, 10, 30 - 5).
    EXPECT_EQ(out[0].v[0], elVec3(25, 10, 25));
    EXPECT_FLOAT_EQ(out[0].normalY, 1);

    // With a transform: the centre goes into model space, the corners come back.
    elMatrix43 moved;
    // A translation of +100 in x maps the centre (130, 11, 30) back to (30, 11, 30) in model
    // space. The corner comes back moved, at (125, 10, 25).
    moved.row[3] = elVec3(100, 0, 0);
    out.clear();
    static_cast<elTrimeshPrimitive*>(mesh.get())
        ->groundTriangles(elVec3(130, 11, 30), 10, 0.7f, 5, 5, 16, moved, false, out, nullptr);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].v[0], elVec3(125, 10, 25));
}

// --- grid traversals ---------------------------------------------------------

TEST_F(CollisionTest, GridCellOfAPoint) {
    elHzcData m;
    // With s = 1 this triangle spans x 29..31 and z 79..81, so it lies only in cell (1, 0, 3) of
    // the 25-unit grid.
    upTriangle(m, 30, 10, 80, 1, 0);  // inside cell (1, 0, 3) only
    upTriangle(m, 80, 10, 10, 1, 0);  // cell (3, 0, 0)
    addModel("grid", m);
    wsCollisionModelHandle model = acquireCollisionModel(elModelResource("grid"));
    ASSERT_TRUE(model.isLoaded());
    const elHzcData& d = model->data();
    EXPECT_EQ(d.cellLists[d.cellOffsets[13]], 0);  // x + 4 * (y + 1 * z) = 1 + 4 * 3
    // Each cell's list ends with kEndOfCell.
    EXPECT_EQ(d.cellLists[d.cellOffsets[13] + 1], elHzcData::kEndOfCell);
    std::vector<uint32_t> list;
    model->gatherSphere(elVec3(30, 10, 80), 0.5f, list, 0);
    EXPECT_EQ(list, std::vector<uint32_t>{0});
    EXPECT_FLOAT_EQ(model->cellSize().x, 25);
    EXPECT_FLOAT_EQ(model->cellsPerUnit().y, 1.0f / 50);
}

// Boxes outside the grid are clamped to the edge cells. A box far below the origin lands in cell
// (0, 0, 0) and finds triangle 0; one beyond the end lands in cell (3, 0, 3) and finds triangle 2.
// The middle box, 40..60, covers cells 1 and 2 in x and z, where the large triangle spanning
// 30..70 lies.
TEST_F(CollisionTest, BoxGatheringClampsAndReportsEachTriangleOnce) {
    elHzcData m;
    upTriangle(m, 5, 10, 5, 2, 0);      // cell (0, 0, 0)
    upTriangle(m, 50, 10, 50, 20, 0);   // spans four cells around the middle
    upTriangle(m, 95, 10, 95, 2, 0);    // cell (3, 0, 3)
    addModel("gather", m);
    wsCollisionModelHandle model = acquireCollisionModel(elModelResource("gather"));
    struct Case { const char* what; elVec3 lo, hi; std::vector<uint32_t> expected; };
    const Case cases[] = {
        {"far outside below the origin", elVec3(-500, -500, -500), elVec3(-400, -400, -400), {0}},
        {"far outside beyond the end", elVec3(400, 400, 400), elVec3(500, 500, 500), {2}},
        {"whole grid", elVec3(-1, -1, -1), elVec3(101, 51, 101), {0, 1, 2}},
        {"middle four cells", elVec3(40, 0, 40), elVec3(60, 10, 60), {1}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> list;
        model->gatherBox(c.lo, c.hi, list, 1);
        // The gathered order is not part of the check, so the list is sorted first.
        std::sort(list.begin(), list.end());
        EXPECT_EQ(list, c.expected) << c.what;
        // The gathering without visit flags (for the render thread) finds
        // the same triangles around the box's centre, sorted, each once.
        const elVec3 centre = (c.lo + c.hi) * 0.5f;
        const float radius = (c.hi.x - c.lo.x) * 0.5f;
        // The preset {7, 7} shows that gatherSphereShared replaces the list instead of appending
        // to it. The radius is half the box's x width; for the whole grid it is 51 around (50, 25,
        // 50).
        std::vector<uint32_t> shared = {7, 7};
        model->gatherSphereShared(centre, radius, shared);
        EXPECT_EQ(shared, c.expected) << c.what;
    }
}

TEST_F(CollisionTest, LineWalkVisitsTheCellsCrossed) {
    elHzcData m;
    upTriangle(m, 10, 5, 10, 1, 0);    // column (0, *, 0), bottom layer
    upTriangle(m, 10, 45, 10, 1, 0);   // column (0, *, 0), top layer
    upTriangle(m, 60, 25, 10, 1, 0);   // column (1, *, 0)
    upTriangle(m, 50, 25, 75, 10, 0);  // listed in cells (0, 2, 1) and (1, 2, 1)
    // A 2 x 4 x 2 grid gives cells of 50 x 12.5 x 50. The triangle at y = 5 is in layer 0 and the
    // one at y = 45 in layer 3 (45 / 12.5 = 3.6). The last triangle spans x 40..60 in layer 2 (25
    // / 12.5), so it is listed in two cells.
    addModel("walk", m, 2, 4, 2);
    wsCollisionModelHandle model = acquireCollisionModel(elModelResource("walk"));
    struct Case { const char* what; elVec3 a, b; std::vector<uint32_t> expected; };
    const Case cases[] = {
        {"vertical down column 0", elVec3(10, 49, 10), elVec3(10, 1, 10), {1, 0}},
        {"vertical up column 0", elVec3(10, 1, 10), elVec3(10, 49, 10), {0, 1}},
        {"inside one cell", elVec3(60, 25.5f, 10), elVec3(61, 26, 11), {2}},
        {"across two cells", elVec3(30, 25, 75), elVec3(70, 25, 75), {3}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> list;
        model->gatherLine(elCollisionLine::fromPoints(c.a, c.b), &list);
        // Triangles come in the order the cells are crossed, so the down and up lines give
        // opposite orders. A triangle listed in two crossed cells is reported once.
        EXPECT_EQ(list, c.expected) << c.what;
    }
    // A line that maps to no finite grid coordinate crosses nothing.
    std::vector<uint32_t> list;
    elCollisionLine bad = elCollisionLine::fromPoints(elVec3(10, 1, 10), elVec3(10, 49, 10));
    bad.length = std::numeric_limits<float>::infinity();
    model->gatherLine(bad, &list);
    EXPECT_TRUE(list.empty());
    // Finite points far beyond any cell index (a line from a body that fell
    // out of the world): nothing is crossed, and nothing overflows.
    const elCollisionLine far[] = {
        {elVec3(1e30f, 25, 10), elVec3(1, 0, 0), 1},
        {elVec3(-1e30f, 25, 10), elVec3(1, 0, 0), 1e30f},
        {elVec3(10, 25, 10), elVec3(0, 0, 1), 1e30f},
        {elVec3(10, -1e32f, 10), elVec3(0, 1, 0), 1e32f},
    };
    for (const elCollisionLine& line : far) {
        std::vector<uint32_t> some;
        model->gatherLine(line, &some);
        // Whatever comes back must be one of the model's four triangle indices.
        for (uint32_t t : some) EXPECT_LT(t, 4u);
    }
}

TEST_F(CollisionTest, TrianglesInSphereCarryNormalsAndSurfaces) {
    elHzcData m;
    upTriangle(m, 30, 10, 30, 5, 73);
    upTriangle(m, 90, 10, 90, 5, 2);
    addModel("sphere", m);
    elSSP<elCollisionPrimitive3d> mesh = addMesh("sphere");
    auto* trimesh = static_cast<elTrimeshPrimitive*>(mesh.get());
    std::vector<elCollisionTriangleInfo> info;
    // A radius of 3 around the first triangle reaches only that triangle, so only surface 73 comes
    // back.
    trimesh->trianglesInSphereWithNormals(elVec3(30, 10, 30), 3, info, nullptr);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].surfaceValue, 73);
    EXPECT_EQ(info[0].normal, elVec3(0, 1, 0));
    std::vector<elCollisionTriangle> all;
    // allTriangles lists every triangle in model order, so index 1 carries surface 2.
    trimesh->allTriangles(all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].surfaceValue, 2);
    std::vector<uint32_t> scratch;
    info.clear();
    // This variant uses the caller's scratch list for gathering.
    trimesh->trianglesInSphereWithNormals2(elVec3(90, 10, 90), 3, info, scratch);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].surfaceValue, 2);
}

TEST_F(CollisionTest, PrimitivesComeFromTheirBlockPools) {
    const elBlockPool& planes = elPoolTable::pool(elPoolId::wsPlane3dPrimitive);
    ASSERT_TRUE(planes.hasChunk());  // made by the device
    // The counts are saved so the check after the scope can see all three planes returned.
    const uint32_t live = planes.live, overflow = planes.overflow;
    {
        elSSP<elCollisionPrimitive3d> a = device.createPlane(elVec3(0, 1, 0), 0, 1, 0);
        elSSP<elCollisionPrimitive3d> b = device.createPlane(elVec3(0, 1, 0), 1, 1, 0);
        elSSP<elCollisionPrimitive3d> c = device.createPlane(elVec3(0, 1, 0), 2, 1, 0);
        // Each new plane adds one to live or to overflow.
        EXPECT_EQ(planes.live + planes.overflow, live + overflow + 3);
        EXPECT_EQ(planes.live, 2u);  // a chunk of two planes; the third from the heap
    }
    // Leaving the scope returns all three, so both counts are back where they were.
    EXPECT_EQ(planes.live, live);
    EXPECT_EQ(planes.overflow, overflow);
    EXPECT_TRUE(elPoolTable::pool(elPoolId::wsTrimeshPrimitive).hasChunk());
}

// The queued lines of a batch against a mesh: every hit of every line, with
// its distance, point, normal and surface, in the order a one-at-a-time test
// of the gathered triangles gives, for triangle counts that do not fill whole
// groups of the batch test, stacked triangles (many hits, some at one
// distance), triangles facing away and lines that miss or stop short.
TEST_F(CollisionTest, QueuedLinesGetWhatEachTriangleTestedAloneGives) {
    elHzcData m;
    uint32_t seed = 99;
    auto next = [&seed](float lo, float hi) {
        // A linear congruential generator with a fixed seed, so every run builds the same mesh and
        // lines. The top 24 bits of the state are scaled into [lo, hi).
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1 << 24);
    };
    // Nineteen layers over one spot, two of them at the same height.
    for (int i = 0; i < 19; ++i) upTriangle(m, 50, i == 7 ? 12.0f : 5.0f + float(i) * 1.5f, 50, 6, uint16_t(i));
    // Scattered triangles, some facing down.
    for (int i = 0; i < 21; ++i) {
        const float x = next(10, 90), y = next(1, 30), z = next(10, 90), s = next(1, 8);
        const uint16_t base = uint16_t(m.vertices.size() / 3);
        // The middle corner's height is shifted by up to 2, so the scattered triangles are tilted.
        m.vertices.insert(m.vertices.end(), {x - s, y, z - s, x, y + next(-2, 2), z + s, x + s, y, z - s});
        // Every third scattered triangle has its winding reversed. It faces down, and front-only
        // tests miss it from above.
        if (i % 3 == 0)
            m.triangles.insert(m.triangles.end(), {base, uint16_t(base + 2), uint16_t(base + 1)});
        else
            m.triangles.insert(m.triangles.end(), {base, uint16_t(base + 1), uint16_t(base + 2)});
        m.surfaceValues.push_back(uint16_t(100 + i));
    }
    addModel("layers", m);
    elSSP<elCollisionPrimitive3d> mesh = addMesh("layers");
    wsCollisionModel* model = static_cast<wsTrimeshPrimitive*>(mesh.get())->model();
    ASSERT_TRUE(model && model->isLoaded());
    device.setQueueFilter(1, 0);
    for (int round = 0; round < 60; ++round) {
        // Rounds queue 1 to 5 lines. Odd rounds use nearly vertical downward lines; even rounds
        // join two random points.
        const int count = 1 + round % 5;
        std::vector<elCollisionLine> lines;
        if (round == 0) lines.push_back(down(50, 50));  // through every layer
        while (int(lines.size()) < count) {
            const elVec3 a(next(0, 100), next(0, 40), next(0, 100));
            const elVec3 b = round % 2 ? elVec3(a.x + next(-3, 3), a.y - next(0, 40), a.z + next(-3, 3))
                                       : elVec3(next(0, 100), next(0, 40), next(0, 100));
            lines.push_back(elCollisionLine::fromPoints(a, b));
        }
        std::vector<std::vector<elCollisionHit>> hits(lines.size());
        for (size_t i = 0; i < lines.size(); ++i) device.queueLineTest(lines[i], hits[i], int32_t(i));
        // The queue bounds are read before the run, because a run empties the queue.
        const elVec3 lo = device.queueBoundsMin(), hi = device.queueBoundsMax();
        device.runQueuedLineTests();

        std::vector<uint32_t> gathered;
        // The reference gathers the triangles in the queue's bounding box and tests each alone,
        // then sorts the hits by distance. Batch results must equal these exactly, floats
        // included.
        model->gatherBox(lo, hi, gathered, 0);
        for (size_t i = 0; i < lines.size(); ++i) {
            const elCollisionLine& line = lines[i];
            std::vector<elCollisionHit> expected;
            for (uint32_t t : gathered) {
                float d = 0;
                if (!lineHitsTriangleFront(line.origin, line.direction, line.length, model->corner(t, 0),
                                           model->corner(t, 1), model->corner(t, 2), d))
                    continue;
                elCollisionHit h;
                h.distance = d;
                h.point = line.origin + line.direction * d;
                h.normal = model->unitNormal(t);
                h.surfaceValue = model->surfaceValue(t);
                expected.push_back(h);
            }
            std::sort(expected.begin(), expected.end(),
                      [](const elCollisionHit& a, const elCollisionHit& b) { return a.distance < b.distance; });
            // The first line of round 0 passes through all 19 upward layers at x = z = 50, so it
            // must hit each of them.
            if (round == 0) EXPECT_EQ(expected.size(), 19u);
            ASSERT_EQ(hits[i].size(), expected.size()) << round << " " << i;
            for (size_t h = 0; h < expected.size(); ++h) {
                EXPECT_EQ(hits[i][h].distance, expected[h].distance) << round << " " << i << " " << h;
                EXPECT_EQ(hits[i][h].point, expected[h].point) << round << " " << i << " " << h;
                EXPECT_EQ(hits[i][h].normal, expected[h].normal) << round << " " << i << " " << h;
                EXPECT_EQ(hits[i][h].surfaceValue, expected[h].surfaceValue) << round << " " << i << " " << h;
                EXPECT_EQ(hits[i][h].primitive, mesh.get());
            }
        }
    }
}
