// Physics-driven level objects: placing the bodies of a ".bullet" set, binding model
// nodes to bodies by name, driving the nodes, resets and the pair-cache clean.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/physfixture.h"
#include "game/level/obstacles/bulletobject.h"
#include "support/fakegraphicsdevice.h"
#include "tools/bulletwriter.h"

namespace {

// Answers that the seesaw and beam models exist.
struct ModelDevice : FakeGraphicsDevice {
    // Any name containing "seesaw" or "ghost" counts as an existing model; "plank" does not, so a
    // plank object gets no visual.
    bool modelFileExists(const elModelResource& token) override {
        const std::string name = token.c_str();
        return name.find("seesaw") != std::string::npos || name.find("ghost") != std::string::npos;
    }
};

// Registers the same .bullet set under both the seesaw and plank folders: two 50-unit boxes, a
// base body and a beam body of mass 1 at y 100, and one hinge with bodyA 1.
class BulletObjects : public PhysWorldTest {
protected:
    void SetUp() override {
        PhysWorldTest::SetUp();
        elBulletFileDesc file;
        elBulletFileDesc::Shape box;
        box.size[0] = box.size[1] = box.size[2] = 50;
        file.shapes = {box, box};
        elBulletFileDesc::Body base, beam;
        base.name = "seesaw_base";
        beam.name = "seesaw_beam";
        beam.mass = 1;
        beam.origin[1] = 100;
        file.bodies = {base, beam};
        elBulletFileDesc::Constraint hinge;
        hinge.bodyA = 1;
        file.constraints = {hinge};
        for (const char* name : {"seesaw", "plank"}) {
            files.add(std::string("graphics/misc/bulletobjects/") + name + "/" + name + ".bullet", writeBulletFile(file));
        }
    }
    // Scale 3 on each axis and a place at (10,0,0); in the tests below the beam's file origin y
    // 100 ends at (10,1,0) and the object's own axes come out with length 1.
    static elMatrix43 placed() {
        elMatrix43 m;
        m.scaleAxes(3, 3, 3);  // the object normalises its axes
        m.row[3] = elVec3(10, 0, 0);
        return m;
    }
    // Gives the callback one node record per name, with -1 as the second field and null for the
    // other arrays, so binding here rests on the names alone.
    static void bind(gaBulletObject& o, std::initializer_list<const char*> names) {
        std::vector<elModelNodeRecord> nodes;
        for (const char* n : names) nodes.push_back({n, -1});
        o.nodeCallback->bindNodes(nodes.data(), nullptr, nullptr, uint32_t(nodes.size()), nullptr);
    }
};

// The object's transform keeps length 1 on every axis despite the scale 3 it was given, and the
// beam body's name begins with its name from the file.
TEST_F(BulletObjects, BodiesArePlacedByTheObjectAndJointsKept) {
    gaBulletObject o("see", "seesaw", placed());
    ASSERT_EQ(o.bodies.size(), 2u);
    EXPECT_EQ(o.constraints.size(), 1u);
    EXPECT_EQ(o.transform.getAxisLengths(), elVec3(1, 1, 1));
    EXPECT_EQ(o.bodies[1]->m_transform.row[3], elVec3(10, 1, 0));
    EXPECT_EQ(std::string(o.bodies[1]->name().c_str()).rfind("seesaw_beam", 0), 0u);
}

// The plank has a file but no model, so there is no visual or node callback; with no bindings,
// resetBodies leaves the moved beam at (0,50,0).
TEST_F(BulletObjects, WithoutModelTheBodiesAreSimulatedButNeverReset) {
    gaBulletObject o("p", "plank", placed());
    ASSERT_EQ(o.bodies.size(), 2u);
    EXPECT_EQ(o.visual, nullptr);
    EXPECT_EQ(o.nodeCallback, nullptr);
    o.bodies[1]->resetTransform(at(0, 50, 0), true);
    o.resetBodies();
    EXPECT_EQ(o.bodies[1]->m_transform.row[3], elVec3(0, 50, 0));
}

// The ghost model exists but has no file, so there are no bodies: the visual still gets the node
// callback and the object's transform, binding finds nothing, and resetBodies runs with nothing to
// put back.
TEST_F(BulletObjects, WithoutFileTheModelStandsUnmovedWithNoBindings) {
    ModelDevice device;
    gaBulletObject o("g", "ghost", placed());
    EXPECT_TRUE(o.bodies.empty());
    ASSERT_NE(o.visual, nullptr);
    ASSERT_NE(o.nodeCallback, nullptr);
    EXPECT_EQ(o.visual->nodeCb, o.nodeCallback);
    EXPECT_EQ(o.visual->transform, o.transform);
    bind(o, {"ghost", "seesaw_base"});
    EXPECT_TRUE(o.nodeCallback->nodeIndices.empty());
    o.resetBodies();
}

// The cases pin bodyBindsNode: a node name binds when it begins the body name in any case, a body
// shorter than the node such as "whe" does not bind "wheel", and the seesaw rows fix which
// numbered "SeeSaw" nodes each body binds; two empty names bind.
TEST_F(BulletObjects, NamesBindByPrefixInAnyCaseAndSeesawBodiesBindTheBeamNodes) {
    const struct {
        const char* body;
        const char* node;
        bool binds;
    } cases[] = {
        {"Wheel_Left", "wheel", true},
        {"Wheel_Left", "WHEEL_LEFT", true},
        {"whe", "wheel", false},
        {"seesaw_beam", "B9_SeeSaw", true},
        {"seesaw_beam", "b10_seesaw", true},
        {"abcseesaw_x", "B10_SeeSaw", true},
        {"abcseesaw_x", "B9_SeeSaw", false},
        {"SEESAW_beam", "B9_SeeSaw", false},
        {"seesaw_beam", "B11_SeeSaw", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gaBulletObject::bodyBindsNode(c.body, c.node), c.binds) << c.body << " / " << c.node;
    }
    // Names past any fixed buffer compare in full.
    const std::string longNode(100, 'n');
    // A 100-character name plus "_body" binds that name, and changing only its hundredth character
    // to 'm' stops the match, so the whole name is compared.
    EXPECT_TRUE(gaBulletObject::bodyBindsNode((longNode + "_body").c_str(), longNode.c_str()));
    EXPECT_FALSE(gaBulletObject::bodyBindsNode((longNode.substr(0, 99) + "m_body").c_str(), longNode.c_str()));
}

// The asserted order lists node 2 with body 0 before body 1, which makes the beam the last writer
// of node 2 in updateNodes below.
TEST_F(BulletObjects, NodesFollowTheirBodyAndKeepTheirScale) {
    ModelDevice device;
    gaBulletObject o("s", "seesaw", placed());
    ASSERT_EQ(o.bodies.size(), 2u);
    bind(o, {"root", "stand", "B9_SeeSaw", "seesaw_base"});
    // The beam body binds "B9_SeeSaw" through node 2; the base body binds "B9_SeeSaw"
    // too, and its own node 3.
    ASSERT_EQ(o.nodeCallback->nodeIndices.size(), 3u);
    EXPECT_EQ(o.nodeCallback->nodeIndices[0], 2);
    EXPECT_EQ(o.nodeCallback->bodyIndices[0], 0);
    EXPECT_EQ(o.nodeCallback->nodeIndices[1], 2);
    EXPECT_EQ(o.nodeCallback->bodyIndices[1], 1);
    EXPECT_EQ(o.nodeCallback->nodeIndices[2], 3);
    EXPECT_EQ(o.nodeCallback->bodyIndices[2], 0);

    // Every node starts scaled by 2; after the beam moves to (5,6,7), node 2 takes that place
    // while keeping length 2 on each axis, within 1e-6.
    elMatrix43 nodes[4];
    for (elMatrix43& m : nodes) m.scaleAxes(2, 2, 2);
    o.bodies[1]->resetTransform(at(5, 6, 7), true);
    o.nodeCallback->updateNodes(0, nodes, nullptr, 4);
    EXPECT_EQ(nodes[2].row[3], elVec3(5, 6, 7)) << "the last binding of node 2 is the beam's";
    EXPECT_NEAR(nodes[2].getAxisLengths().x, 2.0f, 1e-6f);
    EXPECT_NEAR(nodes[2].getAxisLengths().y, 2.0f, 1e-6f);
    EXPECT_NEAR(nodes[2].getAxisLengths().z, 2.0f, 1e-6f);
    EXPECT_EQ(nodes[1].row[3], elVec3()) << "unbound nodes are not touched";

    // Each binding puts back the body it was made from, with that body's rest place.
    o.bodies[0]->resetTransform(at(0, 40, 0), true);
    // The beam goes back to (10,1,0) and the base to (10,0,0) although it was moved to (0,40,0).
    o.resetBodies();
    EXPECT_EQ(o.bodies[1]->m_transform.row[3], elVec3(10, 1, 0));
    EXPECT_EQ(o.bodies[0]->m_transform.row[3], elVec3(10, 0, 0));
}

// A dotted file entry is registered, yet no name with "..", a leading slash or a "hst:" prefix
// yields bodies; the visual stays null too, although ModelDevice would report any "seesaw" name as
// a model.
TEST_F(BulletObjects, FileNamesThatLeaveTheDataFoldersAreRefused) {
    ModelDevice device;
    files.add("graphics/misc/bulletobjects/../x/../x.bullet", std::string("x"));
    for (const char* name : {"../seesaw", "/seesaw", "hst:seesaw", "a/../../seesaw"}) {
        gaBulletObject o("x", name, placed());
        EXPECT_TRUE(o.bodies.empty()) << name;
        EXPECT_EQ(o.visual, nullptr) << name;
    }
}

// Two overlapping boxes stepped four times leave pairs with collision algorithms in the pair
// cache; resetAll on a manager holding no objects must still clear the algorithm of every pair.
TEST_F(BulletObjects, ARespawnWithoutObjectsStillCleansThePairCache) {
    box(elVec3(1, 1, 1), at(0, 0, 0), 0);
    box(elVec3(1, 1, 1), at(0, 1.5f, 0), 1);
    stepTimes(4);
    btOverlappingPairCache* cache = world->dynamicsWorld()->getBroadphase()->getOverlappingPairCache();
    ASSERT_GT(cache->getNumOverlappingPairs(), 0);
    bool anyAlgorithm = false;
    for (int i = 0; i < cache->getNumOverlappingPairs(); ++i)
        anyAlgorithm = anyAlgorithm || cache->getOverlappingPairArray()[i].m_algorithm;
    ASSERT_TRUE(anyAlgorithm);

    gaBulletObjectManager manager;
    EXPECT_EQ(gaBulletObjectManager::instance(), &manager);
    manager.resetAll();
    for (int i = 0; i < cache->getNumOverlappingPairs(); ++i)
        EXPECT_EQ(cache->getOverlappingPairArray()[i].m_algorithm, nullptr);
}

// find matches case exactly, so "Seesaw1", "seesaw1" and "SEESAW1" give the first object, the
// second and nullptr. After binding the beam node and moving the beam to (0,99,0), resetAll
// returns it to (10,1,0).
TEST_F(BulletObjects, TheManagerResetsEveryObjectAndFindsByExactName) {
    ModelDevice device;
    gaBulletObjectManager manager;
    manager.add(new gaBulletObject("Seesaw1", "seesaw", placed()));
    manager.add(new gaBulletObject("seesaw1", "seesaw", placed()));
    EXPECT_EQ(manager.find("Seesaw1"), manager.objects[0]);
    EXPECT_EQ(manager.find("seesaw1"), manager.objects[1]);
    EXPECT_EQ(manager.find("SEESAW1"), nullptr);
    gaBulletObject& o = *manager.objects[0];
    bind(o, {"seesaw_beam"});
    o.bodies[1]->resetTransform(at(0, 99, 0), true);
    manager.resetAll();
    EXPECT_EQ(o.bodies[1]->m_transform.row[3], elVec3(10, 1, 0));
}

}  // namespace
