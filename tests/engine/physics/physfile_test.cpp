/*
 * Tests how physics files are loaded from ".bullet" data that the test writer builds in memory and
 * stores in the fixture's `files`. The tests cover four paths: resources acquired by name, bodies
 * built from a whole file or from one named shape, object sets loaded into the world through an
 * importer the test owns, and triangle-info files that feed a landscape mesh's internal-edge map.
 * Every fixture derives from PhysWorldTest, which supplies `files` and `world`. Each TearDown
 * frees what the test made before calling its base. Lengths written in file units come back
 * divided by 100 in world units, and most tests check a worked position to prove it.
 */
#include <btBulletWorldImporter.h>

#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/files/physfile.h"
#include "engine/physics/files/physfilecheck.h"
#include "physfixture.h"
#include "tools/btinfowriter.h"
#include "tools/bulletwriter.h"
#include "tools/hzcwriter.h"

namespace {

// Builds a box description with the same half extent on all three axes, in file units: a half of
// 50 loads as 0.5 in world units.
elBulletFileDesc::Shape boxShape(float half, const char* name = "") {
    elBulletFileDesc::Shape s;
    s.size[0] = s.size[1] = s.size[2] = half;
    s.name = name;
    return s;
}

// Builds a body description that names its shape by index into desc.shapes and places it in file
// units; a mass of 0 makes the body static, as bodies[2] in the object-set test shows.
elBulletFileDesc::Body bodyAt(int shape, float x, float y, float z, float mass, const char* name = "") {
    elBulletFileDesc::Body b;
    b.shape = shape;
    b.origin[0] = x;
    b.origin[1] = y;
    b.origin[2] = z;
    b.mass = mass;
    b.name = name;
    return b;
}

class PhysFileTest : public PhysWorldTest {
protected:
    // Drops file resources that no handle still holds, before the base tears down the world, so
    // cached files do not carry over into the next test.
    void TearDown() override {
        elResourceRegistry<elPhysFile>::instance().releaseUnused();
        PhysWorldTest::TearDown();
    }
    // Serializes the description with the test writer and stores the bytes under path, where
    // acquirePhysFile and loadObjectSet look them up.
    void addBullet(const char* path, const elBulletFileDesc& desc) { files.add(path, writeBulletFile(desc)); }
};

} // namespace

TEST_F(PhysFileTest, LengthsAreScaledToWorldUnits) {
    elBulletFileDesc desc;
    desc.shapes = {boxShape(50)};
    desc.bodies = {bodyAt(0, 100, 250, -300, 1)};
    // The resource "crate" resolves to this path, as the formatBulletPath check at the end
    // confirms.
    addBullet("graphics/crate.bullet", desc);
    elPhysFileHandle file = acquirePhysFile(elPhysResource("crate"));
    ASSERT_TRUE(file.isLoaded());
    ASSERT_EQ(file->bodyCount(), 1);
    const btVector3 origin = file->body(0)->getWorldTransform().getOrigin();
    // File origin (100, 250, -300) divided by 100 gives (1, 2.5, -3).
    EXPECT_NEAR(origin.x(), 1.0f, 1e-5f);
    EXPECT_NEAR(origin.y(), 2.5f, 1e-5f);
    EXPECT_NEAR(origin.z(), -3.0f, 1e-5f);
    btVector3 lo, hi;
    // A half extent of 50 in file units gives an upper x bound near 0.5; the looser tolerance
    // leaves room for the box's collision margin.
    file->shape(0)->getAabb(btTransform::getIdentity(), lo, hi);
    EXPECT_NEAR(hi.x(), 0.5f, 1e-3f);
    EXPECT_EQ(formatBulletPath("crate"), "graphics/crate.bullet");
    EXPECT_TRUE(elPhysFile::exists(elPhysResource("crate")));
}

// Three failures: a file holding constraints but no shapes or bodies, text that is not a bullet
// file, and a name with no file at all.
TEST_F(PhysFileTest, FilesWithoutBodiesOrShapesFailToLoad) {
    elBulletFileDesc onlyConstraints;
    onlyConstraints.shapes = {boxShape(50)};
    onlyConstraints.bodies = {bodyAt(0, 0, 0, 0, 1)};
    elBulletFileDesc::Constraint hinge;
    onlyConstraints.constraints = {hinge};
    // The writer leaves out the shape and body chunks, while the constraint stays in the file.
    onlyConstraints.writeShapes = false;
    onlyConstraints.writeBodies = false;
    addBullet("graphics/joints.bullet", onlyConstraints);
    files.add("graphics/garbage.bullet", std::string("not bullet"));
    for (const char* name : {"joints", "garbage", "absent"}) {
        elPhysFileHandle file = acquirePhysFile(elPhysResource(name));
        // Even on failure the handle is non-null, so callers can ask it about its state.
        ASSERT_TRUE(file) << name;
        EXPECT_FALSE(file.isLoaded()) << name;
        // A failed load is final; it is not reported as a load still in progress.
        EXPECT_FALSE(file->isLoadPending()) << name;
    }
}

TEST_F(PhysFileTest, CompoundFromAFileHasOneChildPerBody) {
    elBulletFileDesc desc;
    desc.shapes = {boxShape(50), boxShape(20)};
    desc.bodies = {bodyAt(0, 0, 0, 0, 1), bodyAt(1, 0, 300, 0, 1)};
    addBullet("graphics/pair.bullet", desc);
    gaPhys body(0, "pair");
    // The call returns false here and also for the missing file below, so the tests tell the two
    // apart by m_shape rather than by the return value.
    EXPECT_FALSE(body.createCompoundBodyFromFile(elPhysResource("pair"), at(0, 0, 0), 1, elVec3(1, 1, 1), elVec3()));
    ASSERT_TRUE(body.m_shape && body.m_shape->isCompound());
    auto* compound = static_cast<btCompoundShape*>(body.m_shape);
    ASSERT_EQ(compound->getNumChildShapes(), 2);
    // The second body, at file y 300, becomes the child at y 3.0.
    EXPECT_NEAR(compound->getChildTransform(1).getOrigin().y(), 3.0f, 1e-5f);
    // The children are the file's own shape objects, not copies.
    EXPECT_EQ(compound->getChildShape(0), body.m_physFile->shape(0));
    EXPECT_FALSE(body.m_ownsCompoundChildren);  // the file's shapes stay the file's

    gaPhys missing(0, "missing");
    EXPECT_FALSE(missing.createCompoundBodyFromFile(elPhysResource("nope"), at(0, 0, 0), 1, elVec3(1, 1, 1), elVec3()));
    EXPECT_EQ(missing.m_shape, nullptr);
}

TEST_F(PhysFileTest, NamedShapes) {
    elBulletFileDesc desc;
    desc.shapes = {boxShape(50, "chassis"), boxShape(10, "wheel")};
    desc.bodies = {bodyAt(0, 0, 0, 0, 1), bodyAt(1, 0, 0, 0, 1)};
    addBullet("graphics/car.bullet", desc);
    gaPhys wheel(3, "Wheel");
    // With a zero offset, the body uses the file's "wheel" shape directly and does not own it; the
    // call returns false.
    EXPECT_FALSE(wheel.createBodyFromNamedShape(elPhysResource("car"), "wheel", at(0, 0, 0), 1, elVec3(1, 1, 1), elVec3()));
    ASSERT_TRUE(wheel.m_physFile);
    EXPECT_EQ(wheel.m_shape, wheel.m_physFile->findShape("wheel"));
    EXPECT_FALSE(wheel.m_ownsShape);

    gaPhys offset(3, "Wheel");
    // With a non-zero offset, the call returns true and the body owns a new shape; the file's
    // shape inside it stays the file's.
    EXPECT_TRUE(offset.createBodyFromNamedShape(elPhysResource("car"), "wheel", at(0, 0, 0), 1, elVec3(1, 1, 1),
                                                elVec3(0, 1, 0)));
    EXPECT_TRUE(offset.m_ownsShape);
    EXPECT_FALSE(offset.m_ownsCompoundChildren);

    gaPhys none(3, "x");
    // An unknown shape name keeps no file handle and builds no shape.
    EXPECT_FALSE(none.createBodyFromNamedShape(elPhysResource("car"), "spoiler", at(0, 0, 0), 1, elVec3(1, 1, 1), elVec3()));
    EXPECT_FALSE(none.m_physFile);
    EXPECT_EQ(none.m_shape, nullptr);

    // physFileHasShape is false both for a name the file lacks and for a resource with no file
    // ("bike").
    EXPECT_TRUE(elPhysBody::physFileHasShape(elPhysResource("car"), "chassis"));
    EXPECT_FALSE(elPhysBody::physFileHasShape(elPhysResource("car"), "spoiler"));
    EXPECT_FALSE(elPhysBody::physFileHasShape(elPhysResource("bike"), "chassis"));
}

// Loads sets from "graphics/misc/bulletobjects/<name>/<name>.bullet" into the world through an
// importer that the fixture owns.
class ObjectSetTest : public PhysFileTest {
protected:
    // The order matters: the set's bodies and links go first, then the importer, whose destructor
    // frees the objects those bodies borrowed, then the file resources and the world.
    void TearDown() override {
        for (elPhysBody* b : bodies) delete b;
        for (elPhysConstraintLink* l : links) delete l;
        importer.reset();
        PhysFileTest::TearDown();
    }
    bool load(const elBulletFileDesc& desc) {
        addBullet("graphics/misc/bulletobjects/gate/gate.bullet", desc);
        importer = std::make_unique<OwnedImporter>(world->dynamicsWorld());
        // loadObjectSet appends the set's bodies and links to the given vectors and returns false
        // when it refuses the file.
        return world->loadObjectSet(*importer, "gate", bodies, links);
    }
    // The caller's importer owns what it made and outlives the set's bodies.
    struct OwnedImporter : btBulletWorldImporter {
        using btBulletWorldImporter::btBulletWorldImporter;
        // The importer removes from the world, and frees, every shape, body and constraint it
        // created.
        ~OwnedImporter() override { deleteAllData(); }
    };
    std::unique_ptr<OwnedImporter> importer;
    std::vector<elPhysBody*> bodies;
    std::vector<elPhysConstraintLink*> links;
};

TEST_F(ObjectSetTest, BodiesInFileOrderWithScaledPlacesAndConstraints) {
    elBulletFileDesc desc;
    desc.shapes = {boxShape(50), boxShape(50), boxShape(50)};
    // The third body has no name and a mass of 0, so it is static; its engine name starts with
    // '_'.
    desc.bodies = {bodyAt(0, 0, 100, 0, 1, "post"), bodyAt(1, 200, 100, 0, 1, "bar"), bodyAt(2, 400, 0, 0, 0)};
    elBulletFileDesc::Constraint hinge;
    hinge.bodyA = 1;
    hinge.bodyB = -1;  // to a body outside the set
    // A pivot of 100 in file units becomes a hinge frame origin x of 1.0.
    hinge.pivotA[0] = 100;
    elBulletFileDesc::Constraint p2p;
    p2p.kind = elBulletFileDesc::Constraint::PointToPoint;
    p2p.bodyA = 0;
    p2p.bodyB = 1;
    p2p.pivotA[1] = 50;
    p2p.pivotB[1] = -50;
    desc.constraints = {hinge, p2p};
    ASSERT_TRUE(load(desc));
    ASSERT_EQ(bodies.size(), 3u);
    // The bar, placed at file (200, 100, 0), has the translation row (2, 1, 0) of its engine
    // transform.
    EXPECT_NEAR(bodies[1]->m_transform.row[3].x, 2.0f, 1e-5f);
    EXPECT_NEAR(bodies[1]->m_transform.row[3].y, 1.0f, 1e-5f);
    EXPECT_EQ(bodies[0]->m_rigidBody->getWorldTransform().getOrigin(), btVector3(0, 1, 0));
    // A named body's engine name is the file name followed by "_".
    EXPECT_EQ(std::string(bodies[0]->name().c_str()).rfind("post_", 0), 0u);
    EXPECT_EQ(std::string(bodies[2]->name().c_str())[0], '_');
    for (elPhysBody* b : bodies) {
        EXPECT_TRUE(b->m_borrowed);
        EXPECT_EQ(b->kind(), 0);
        // Every body of a set gets the same fixed filter group and mask.
        EXPECT_EQ(b->m_rigidBody->getBroadphaseHandle()->m_collisionFilterGroup, 128);
        EXPECT_EQ(b->m_rigidBody->getBroadphaseHandle()->m_collisionFilterMask, 32767);
        // The user pointer leads from a rigid body back to its engine body, which world queries
        // such as rayTestAll report.
        EXPECT_EQ(b->m_rigidBody->getUserPointer(), b);
    }
    EXPECT_FLOAT_EQ(bodies[1]->m_mass, 1.0f);
    EXPECT_FLOAT_EQ(bodies[2]->m_mass, 0.0f);
    btVector3 lo, hi;
    bodies[0]->m_shape->getAabb(btTransform::getIdentity(), lo, hi);
    EXPECT_NEAR(hi.x(), 0.5f, 1e-3f);

    ASSERT_EQ(links.size(), 2u);
    // The order of the links is not assumed; the hinge is picked out by its constraint type.
    const elPhysConstraintLink* hingeLink = links[0]->constraint->getConstraintType() == HINGE_CONSTRAINT_TYPE ? links[0] : links[1];
    const elPhysConstraintLink* p2pLink = hingeLink == links[0] ? links[1] : links[0];
    EXPECT_TRUE(hingeLink->active);
    EXPECT_EQ(hingeLink->first, bodies[1]);
    // A bodyB of -1 leaves the link's second body null.
    EXPECT_EQ(hingeLink->second, nullptr);
    EXPECT_NEAR(static_cast<btHingeConstraint*>(hingeLink->constraint)->getAFrame().getOrigin().x(), 1.0f, 1e-5f);
    EXPECT_EQ(p2pLink->first, bodies[0]);
    EXPECT_EQ(p2pLink->second, bodies[1]);
    // A pivot B of -50 in file units becomes -0.5.
    EXPECT_NEAR(static_cast<btPoint2PointConstraint*>(p2pLink->constraint)->getPivotInB().y(), -0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(float(p2pLink->constraint->getDbgDrawSize()), 5.0f);
}

// The importer enters bodies into the world at file scale; a static body is
// never refreshed by the steps, so its bounds must follow it to world scale.
TEST_F(ObjectSetTest, StaticBodiesAreFoundWhereTheyWerePlaced) {
    elBulletFileDesc desc;
    desc.shapes = {boxShape(50), boxShape(50)};
    desc.bodies = {bodyAt(0, 400, 0, 0, 0), bodyAt(1, -400, 0, 0, 1)};
    ASSERT_TRUE(load(desc));
    ASSERT_EQ(bodies.size(), 2u);
    // After a step, the static body must still be found at x 4, not at its file x of 400; each
    // vertical ray crosses exactly one body.
    stepTimes(1);
    for (int i = 0; i < 2; ++i) {
        const float x = i == 0 ? 4.0f : -4.0f;
        std::vector<elPhysRayHit> hits;
        EXPECT_TRUE(world->rayTestAll(elVec3(x, 5, 0), elVec3(x, -5, 0), hits, 0xFFFF, nullptr)) << i;
        ASSERT_EQ(hits.size(), 1u) << i;
        EXPECT_EQ(hits[0].body, bodies[size_t(i)]);
    }
}

// A level object may destroy a set's bodies while the importer keeps their
// rigid bodies in the world; the world must not reach the destroyed bodies.
TEST_F(ObjectSetTest, DestroyedSetBodyLeavesNothingBehindInTheWorld) {
    elBulletFileDesc desc;
    desc.shapes = {boxShape(50), boxShape(50)};
    desc.bodies = {bodyAt(0, 0, 200, 0, 1, "crate"), bodyAt(1, 0, 0, 0, 0, "floor")};
    ASSERT_TRUE(load(desc));
    ASSERT_EQ(bodies.size(), 2u);
    // The remaining floor body is switched to listen before the crate's engine body goes away.
    bodies[1]->m_listens = true;
    btRigidBody* crate = bodies[0]->m_rigidBody;
    // Deleting the engine body clears the rigid body's user pointer and motion state; the rigid
    // body itself stays with the importer and in the world.
    delete bodies[0];
    bodies.erase(bodies.begin());
    EXPECT_EQ(crate->getUserPointer(), nullptr);
    EXPECT_EQ(crate->getMotionState(), nullptr);
    stepTimes(40);  // the crate falls onto the floor and keeps being simulated
    // The crate starts at y 2.0 and is lower after 40 steps, so it went on being simulated.
    EXPECT_LT(float(crate->getWorldTransform().getOrigin().y()), 2.0f);
}

// A game sub-step too short for an internal step still hands every moving
// body its interpolated place: for a set's body that is the scaled place.
TEST_F(ObjectSetTest, ShortSubStepKeepsASetBodyAtItsScaledPlace) {
    elBulletFileDesc desc;
    desc.shapes = {boxShape(50)};
    desc.bodies = {bodyAt(0, 100, 250, -300, 1, "crate")};
    ASSERT_TRUE(load(desc));
    ASSERT_EQ(bodies.size(), 1u);
    // A step of 0.001 is shorter than one internal step, so only interpolation sets the transform;
    // it must read (1, 2.5, -3), not the file's (100, 250, -300). Gravity explains the looser
    // tolerance on y.
    stepTimeScaled = 0.001f;
    world->step(false);
    const elVec3 at = bodies[0]->m_transform.row[3];
    EXPECT_NEAR(at.x, 1.0f, 1e-3f);
    EXPECT_NEAR(at.y, 2.5f, 1e-2f);
    EXPECT_NEAR(at.z, -3.0f, 1e-3f);
}

TEST_F(ObjectSetTest, ShapeCountMustMatchBodyCount) {
    elBulletFileDesc desc;
    desc.shapes = {boxShape(50), boxShape(50)};
    // Three bodies but only two shapes, because two bodies share shape 1; the set is refused and
    // nothing is appended.
    desc.bodies = {bodyAt(0, 0, 0, 0, 1), bodyAt(1, 0, 0, 0, 1), bodyAt(1, 0, 0, 0, 1)};
    EXPECT_FALSE(load(desc));
    EXPECT_TRUE(bodies.empty());
    EXPECT_TRUE(links.empty());
}

// A refused set takes back what the importer put into the world: the world's
// objects and constraints are as they were before the load.
TEST_F(ObjectSetTest, RefusedSetLeavesNothingInTheWorld) {
    // A static box placed before the load makes the counts taken below a non-empty baseline.
    box(elVec3(1, 1, 1), at(0, -5, 0), 0);
    btSoftRigidDynamicsWorld* dynamics = world->dynamicsWorld();
    const int objectsBefore = dynamics->getNumCollisionObjects();
    const int constraintsBefore = dynamics->getNumConstraints();
    elBulletFileDesc desc;
    desc.shapes = {boxShape(50), boxShape(50)};
    // Again three bodies over two shapes, now with a hinge, so the refusal happens after the
    // importer has already made bodies and a constraint.
    desc.bodies = {bodyAt(0, 0, 0, 0, 1), bodyAt(1, 0, 300, 0, 1), bodyAt(1, 0, 600, 0, 1)};
    elBulletFileDesc::Constraint hinge;
    hinge.bodyA = 0;
    hinge.bodyB = 1;
    desc.constraints = {hinge};
    EXPECT_FALSE(load(desc));
    EXPECT_TRUE(bodies.empty());
    EXPECT_TRUE(links.empty());
    EXPECT_EQ(dynamics->getNumCollisionObjects(), objectsBefore);
    EXPECT_EQ(dynamics->getNumConstraints(), constraintsBefore);
    // The importer keeps no rigid bodies from the refused file.
    EXPECT_EQ(importer->getNumRigidBodies(), 0);
    stepTimes(2);  // nothing left behind for the world to reach
}

// An importer that already holds an earlier set keeps it in the world; only
// the refused file's objects come out.
TEST_F(ObjectSetTest, RefusedSetKeepsTheImportersEarlierSet) {
    elBulletFileDesc good;
    good.shapes = {boxShape(50)};
    good.bodies = {bodyAt(0, 0, 0, 0, 1, "first")};
    ASSERT_TRUE(load(good));
    btSoftRigidDynamicsWorld* dynamics = world->dynamicsWorld();
    const int objectsBefore = dynamics->getNumCollisionObjects();
    elBulletFileDesc bad;
    bad.shapes = {boxShape(50)};
    // Two bodies over one shape make this second file a refused set.
    bad.bodies = {bodyAt(0, 0, 0, 0, 1), bodyAt(0, 0, 300, 0, 1)};
    addBullet("graphics/misc/bulletobjects/bad/bad.bullet", bad);
    std::vector<elPhysBody*> more;
    std::vector<elPhysConstraintLink*> moreLinks;
    EXPECT_FALSE(world->loadObjectSet(*importer, "bad", more, moreLinks));
    EXPECT_TRUE(more.empty());
    EXPECT_EQ(dynamics->getNumCollisionObjects(), objectsBefore);
    ASSERT_EQ(bodies.size(), 1u);
    // The earlier set's body is still in the broadphase.
    EXPECT_EQ(bodies[0]->m_rigidBody->getBroadphaseHandle() != nullptr, true);
    stepTimes(2);
}

// Files cut anywhere, damaged chunk headers and a damaged type description
// are refused before the parser sees them, for sets as for resources.
TEST_F(ObjectSetTest, CutSetFilesAreRefused) {
    elBulletFileDesc desc;
    desc.shapes = {boxShape(50)};
    desc.bodies = {bodyAt(0, 0, 0, 0, 1)};
    const std::vector<uint8_t> whole = writeBulletFile(desc);
    importer = std::make_unique<OwnedImporter>(world->dynamicsWorld());
    // The file is cut at byte 13, at byte 40, halfway, and one byte short of its end; each cut is
    // stored again under the same path.
    for (size_t cut : {size_t(13), size_t(40), whole.size() / 2, whole.size() - 1}) {
        files.add("graphics/misc/bulletobjects/cut/cut.bullet", std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut)));
        EXPECT_FALSE(world->loadObjectSet(*importer, "cut", bodies, links)) << cut;
        // A cut file is refused before the importer makes any body from it.
        EXPECT_EQ(importer->getNumRigidBodies(), 0) << cut;
    }
}

TEST_F(ObjectSetTest, MissingSetFails) {
    importer = std::make_unique<OwnedImporter>(world->dynamicsWorld());
    EXPECT_FALSE(world->loadObjectSet(*importer, "nowhere", bodies, links));
    EXPECT_TRUE(bodies.empty());
}

// --- triangle-info files ------------------------------------------------------

class TriangleInfoTest : public PhysFileTest {
protected:
    void SetUp() override {
        PhysFileTest::SetUp();
        // A 3x3 grid of vertices at y 0, with index z*3+x.
        for (int z = 0; z < 3; ++z)
            for (int x = 0; x < 3; ++x) vertices.insert(vertices.end(), {float(x), 0.0f, float(z)});
        for (int z = 0; z < 2; ++z)
            for (int x = 0; x < 2; ++x) {
                // For the cell at (x, z): a is its corner, b the next vertex in x, c the next in
                // z, and d the diagonal one. For example, cell (1, 1) gives a=4, b=5, c=7, d=8,
                // and the triangles (a,c,b) and (b,c,d). The four cells give 8 triangles.
                uint16_t a = uint16_t(z * 3 + x), b = uint16_t(a + 1), c = uint16_t(a + 3), d = uint16_t(a + 4);
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        // The vector of 8 zeros has one entry per triangle.
        elHzcData model = makeHzcModel(vertices, triangles, std::vector<uint16_t>(8, 0), 1, 1, 1);
        files.add("graphics/track.hzc", writeHzc(model));
        // Reference values computed from the same mesh, against which file-fed and recomputed maps
        // are compared.
        computed = computeTriangleInfo(vertices, triangles);
        // Values that the edge utility would never compute, to see where the map came from.
        marked = computed;
        for (elTriangleInfoRecord& r : marked.values) {
            r.flags = 0x3F;
            r.edgeAngle[0] = r.edgeAngle[1] = r.edgeAngle[2] = 1.25f;
        }
        marked.edgeDistanceThreshold = 0.375f;
    }
    void TearDown() override {
        // The mesh is released before the device empties, and both go before the world.
        mesh.reset();
        device.removeAll();
        PhysFileTest::TearDown();
    }

    // Builds the landscape body and reports the map entry of triangle 0.
    btTriangleInfo build(gaPhys& body) {
        // Builds the mesh primitive from "graphics/track.hzc". createTriMeshBody then fills the
        // body's triangle-info map, either from the ".btinfo" file or by computing it.
        mesh = device.createTrimesh(elModelResource("track"), 1);
        body.createTriMeshBody(static_cast<elTrimeshPrimitive*>(mesh.get()), "track");
        // A missing entry yields a default btTriangleInfo, whose flags match neither marked nor
        // computed values.
        const btTriangleInfo* info = body.m_triangleInfoMap->find(btHashInt(computed.keys[0]));
        return info ? *info : btTriangleInfo();
    }

    std::vector<float> vertices;
    std::vector<uint16_t> triangles;
    elTriangleInfoData computed;
    elTriangleInfoData marked;
    wsCollisionDevice3d device;
    elSSP<elCollisionPrimitive3d> mesh;
};

TEST_F(TriangleInfoTest, FileDataFeedsTheMesh) {
    // Each marked value reaching the body (flags, angle, threshold) shows that the file was used.
    files.add("graphics/track.btinfo", writeTriangleInfo(marked));
    gaPhys body(2, "Landscape");
    const btTriangleInfo info = build(body);
    EXPECT_EQ(info.m_flags, 0x3F);
    EXPECT_FLOAT_EQ(float(info.m_edgeV1V2Angle), 1.25f);
    EXPECT_FLOAT_EQ(float(body.m_triangleInfoMap->m_edgeDistanceThreshold), 0.375f);
    // 8 entries, one per triangle of the grid.
    EXPECT_EQ(body.m_triangleInfoMap->size(), 8);
    auto* shape = static_cast<btBvhTriangleMeshShape*>(body.m_shape);
    EXPECT_EQ(shape->getTriangleInfoMap(), body.m_triangleInfoMap);
    // The landscape body is static, hidden from debug drawing, and keeps a pointer to the mesh it
    // came from.
    EXPECT_FLOAT_EQ(body.m_mass, 0);
    EXPECT_TRUE(body.m_rigidBody->getCollisionFlags() & btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT);
    EXPECT_EQ(body.m_meshSource, mesh.get());
}

TEST_F(TriangleInfoTest, BadFilesAreIgnoredAndTheInfoComputed) {
    const std::vector<uint8_t> good = writeTriangleInfo(marked);
    std::vector<uint8_t> version1 = good;
    version1[4] = 1;
    std::vector<uint8_t> cutKeys(good.begin(), good.end() - 4);
    std::vector<uint8_t> badMagic = good;
    badMagic[0] = 'X';
    struct Case { const char* what; std::vector<uint8_t> bytes; bool present; };
    const Case cases[] = {
        {"version 1", version1, true},
        {"key array cut short", cutKeys, true},
        {"wrong magic", badMagic, true},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 56), true},
        {"missing", {}, false},
    };
    // Each case rewrites or removes the ".btinfo" file, and every case must end with the computed
    // values in all 8 entries.
    for (const Case& c : cases) {
        if (c.present) files.add("graphics/track.btinfo", c.bytes);
        else files.remove("graphics/track.btinfo");
        gaPhys body(2, "Landscape");
        const btTriangleInfo info = build(body);
        EXPECT_EQ(info.m_flags, computed.values[0].flags) << c.what;
        EXPECT_FLOAT_EQ(float(info.m_edgeV0V1Angle), computed.values[0].edgeAngle[0]) << c.what;
        EXPECT_EQ(body.m_triangleInfoMap->size(), 8) << c.what;
        // Released so that the next case builds a new mesh.
        mesh.reset();
    }
}

// Edge data kept in a file is used only for the mesh it was computed for: a
// file of another mesh (its key differs, or its keys name triangles the mesh
// has not) is refused and the data computed; so is a file whose mesh changed
// after it was written.
TEST_F(TriangleInfoTest, DataOfAnotherMeshIsRefusedAndTheInfoComputed) {
    // A non-zero key makes the ^1 case a different key and the zero-key case differ from the real
    // one.
    ASSERT_NE(0u, computed.meshKey);
    elTriangleInfoData otherKey = marked;
    otherKey.meshKey ^= 1;
    elTriangleInfoData keyBeyond = marked;
    keyBeyond.keys.back() = 8;  // the mesh has triangles 0 to 7
    elTriangleInfoData otherPart = marked;
    // The last key keeps its low bits and gains bit 21, which the case below calls a key of
    // another part.
    otherPart.keys.back() = (1 << 21) | otherPart.keys.back();
    elTriangleInfoData noKey = marked;  // a writer that gave no key: the counts still decide
    noKey.meshKey = 0;
    std::vector<float> moved = vertices;
    moved[4 * 3 + 1] = 0.5f;  // the middle vertex raised: same counts, another mesh
    struct Case { const char* what; elTriangleInfoData info; const std::vector<float>* meshVertices; bool used; };
    const Case cases[] = {
        {"the mesh's own data", marked, &vertices, true},
        {"no key, keys inside the mesh", noKey, &vertices, true},
        {"another mesh's key", otherKey, &vertices, false},
        {"a key beyond the mesh", keyBeyond, &vertices, false},
        {"a key of another part", otherPart, &vertices, false},
        {"the mesh changed after the file", marked, &moved, false},
    };
    for (const Case& c : cases) {
        // Each case writes the mesh file again; only the last case uses the raised vertex.
        files.add("graphics/track.hzc",
                  writeHzc(makeHzcModel(*c.meshVertices, triangles, std::vector<uint16_t>(8, 0), 1, 1, 1)));
        files.add("graphics/track.btinfo", writeTriangleInfo(c.info));
        // Nothing from the previous case stays in the device when build makes the next mesh.
        mesh.reset();
        device.removeAll();
        gaPhys body(2, "Landscape");
        const btTriangleInfo info = build(body);
        // The file's data was used exactly when both the marked flags and the marked threshold
        // arrive.
        EXPECT_EQ(c.used, info.m_flags == 0x3F) << c.what;
        EXPECT_EQ(c.used, body.m_triangleInfoMap->m_edgeDistanceThreshold == 0.375f) << c.what;
        // When the data is refused on the unchanged mesh, the map must hold the reference values;
        // after the vertex is moved the computed values differ, so only the marker checks above
        // apply.
        if (!c.used && c.meshVertices == &vertices) {
            EXPECT_EQ(info.m_flags, computed.values[0].flags) << c.what;
            EXPECT_EQ(body.m_triangleInfoMap->size(), 8) << c.what;
        }
        mesh.reset();
    }
}
