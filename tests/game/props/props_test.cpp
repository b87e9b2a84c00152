// Props: node names, body shapes and masses, breaking and moving at a touch,
// culling counts, blasts and queued pushes, pickups and the prop factory.
#include <cmath>
#include <cstring>
#include <set>

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include "engine/core/math/random.h"
#include "engine/scene/scenepropertylist.h"
#include "game/props/propbase.h"
#include "game/props/propfactory.h"
#include "game/props/propnodes.h"
#include "propfixture.h"
#include "support/sceneprops.h"
#include "tools/bulletwriter.h"

namespace {

// Only the translation is set; the rest is elMatrix43's default.
elMatrix43 propAt(float x, float y, float z) {
    elMatrix43 m;
    m.row[3] = elVec3(x, y, z);
    return m;
}

// Mass is worked out from the bounds, the record's Mass and Density, and the node name. Example: a
// 2 x 1 x 2 box has volume 4, so density 3 gives 12. With no density it counts as 1 and gives 4. A
// given Mass of 50 replaces the product. A "_sta" suffix in either case gives mass 0, which makes
// the piece static.
TEST(PropShapes, MassesFollowTheRecordTheNodeNameAndThePieceWidth) {
    struct Case {
        const char* node;
        elVec3 extent;
        float mass;
        float density;
        float expectedMass;
        float expectedInertiaY;
    } cases[] = {
        // Wide enough: mass = volume x density.
        {"box", {2, 1, 2}, -1, 3, 12.0f, 1.0f},
        // Neither Mass nor Density: the density counts as 1, never a negative mass.
        {"box", {2, 1, 2}, -1, -1, 4.0f, 1.0f},
        // The record's mass wins when given.
        {"box", {2, 1, 2}, 50, 3, 50.0f, 1.0f},
        // 1 x 1 x 1: diagonal 1.414, mass x 1.06, y inertia x 1.125.
        {"box", {1, 1, 1}, 10, -1, 10.0f * 1.5f / std::sqrt(2.0f), 1.125f},
        // Static pieces.
        {"lid_sta", {2, 1, 2}, 10, -1, 0.0f, 1.0f},
        {"lid_STA", {2, 1, 2}, 10, -1, 0.0f, 1.0f},
    };
    // The bounds are centred on the origin: min = -extent / 2, max = extent / 2.
    for (const Case& k : cases) {
        const gaPropShape s =
            gaComputePropShape(k.extent * -0.5f, k.extent * 0.5f, k.node, k.mass, k.density);
        EXPECT_NEAR(s.mass, k.expectedMass, 1e-3f) << k.node << " " << k.extent.x;
        EXPECT_NEAR(s.inertiaScale.y, k.expectedInertiaY, 1e-3f) << k.node;
    }
}

// Zero-size bounds still give a positive extent and a finite, non-negative mass. NaN bounds or
// values and a mass of 1e30 must all come out finite.
TEST(PropShapes, DegenerateBoundsAndHugeValuesStayUsableBodies) {
    const gaPropShape flat = gaComputePropShape(elVec3(), elVec3(), "box", -1, 1);
    EXPECT_GT(flat.extent.x, 0.0f);
    EXPECT_TRUE(std::isfinite(flat.mass));
    EXPECT_GE(flat.mass, 0.0f);
    const gaPropShape nan = gaComputePropShape(elVec3(NAN, 0, 0), elVec3(1, 1, 1), "box", NAN, NAN);
    EXPECT_TRUE(std::isfinite(nan.mass));
    EXPECT_TRUE(std::isfinite(nan.extent.x));
    const gaPropShape huge = gaComputePropShape(elVec3(-1, -1, -1), elVec3(1, 1, 1), "box", 1e30f, -1);
    EXPECT_TRUE(std::isfinite(huge.mass));
}

// Each node's index is its place in the list: Door 0, collision_sphere01 1, glass_damage 2,
// smoke_Particle 3, explosion 4, door 5, nw4r_root 6, Wheel 7, wheel_DMG 8.
TEST(PropNodeNames, NodesAreSortedByTheirNames) {
    std::vector<gaPropNodeInfo> list;
    int32_t i = 0;
    for (const char* n : {"Door", "collision_sphere01", "glass_damage", "smoke_Particle", "explosion", "door",
                          "nw4r_root", "Wheel", "wheel_DMG"}) {
        gaPropNodeInfo info;
        info.name = n;
        info.index = i++;
        list.push_back(info);
    }
    // A null config makes readNodeList treat the prop as trigger-driven.
    gaPropNodes trigger(elMatrix43(), nullptr);
    trigger.readNodeList(list, nullptr);
    EXPECT_EQ(trigger.collisionNode, 1);
    EXPECT_EQ(trigger.triggerShape, 0);  // a sphere for a trigger-driven prop
    EXPECT_EQ(trigger.rootNode, 6);
    EXPECT_EQ(trigger.explosionNode, 4);
    ASSERT_EQ(trigger.particleNodes.size(), 1u);
    EXPECT_EQ(trigger.particleNodes[0].index, 3);
    // The two damage nodes are glass_damage and wheel_DMG, matched whatever the case of the
    // suffix.
    EXPECT_EQ(trigger.damageNodes, (std::vector<int32_t>{2, 8}));
    // Door and door: one model piece with the second as its twin.
    ASSERT_EQ(trigger.modelPieces.size(), 2u);
    EXPECT_EQ(trigger.modelPieces[0]->node, 0);
    EXPECT_EQ(trigger.modelPieces[0]->twinNode, 5);
    // Wheel becomes its own piece. wheel_DMG is a damage node, not its twin, so the twin stays -1.
    EXPECT_EQ(trigger.modelPieces[1]->node, 7);
    EXPECT_EQ(trigger.modelPieces[1]->twinNode, -1);

    // A default-constructed config is enough to make the prop physical.
    gaPropConfig physical;
    gaPropNodes prop(elMatrix43(), nullptr);
    prop.readNodeList(list, &physical);
    EXPECT_EQ(prop.collisionNode, 1);
    EXPECT_EQ(prop.triggerShape, 6);  // a physical prop ignores the shape word
}

// Builds a crate model and a one-frame clock for every test here. make builds and registers props
// from whatever table the test loaded.
class Props : public PropWorld {
protected:
    // A crate model: one collision node over a 2 x 2 x 2 box and a lid piece.
    void SetUp() override {
        PropWorld::SetUp();
        propGraphics::Node collision{"collision_box", elMatrix43(), {-1, -1, -1}, {1, 1, 1}};
        // The lid spans 2 x 0.2 x 2 (y from 0.8 to 1). The physics-file test relies on these
        // bounds.
        propGraphics::Node lid{"lid", elMatrix43(), {-1, 0.8f, -1}, {1, 1, 1}};
        graphics.models["props/crate"] = {collision, lid};
        gaPropServices::frameSeconds = [] { return 1.0f / 60.0f; };
    }
    // The prop is heap-allocated and registered with the current manager; the test never deletes
    // it itself.
    gaPropBase* make(const char* record, const elMatrix43& where) {
        gaPropManager* m = gaPropManager::instance();
        auto* prop = new gaPropBase(gaPropBase::kKindProp, record, m->findPropConfig(record), where, false, false);
        m->registerProp(prop);
        return prop;
    }
};

// Records: fragile has no BreakForce, so -1 applies. loose and heavy have a BreakForce of 1e9,
// which these tests never reach. heavy also has MoveForce 50, so it starts static. bare has no
// model. ramp has the Drivable key. sturdy's BreakForce of 500 is what the blast test exceeds.
const char* kPropTable =
    "Props = {"
    " fragile = { Model = 'props/crate' },"
    " loose = { Model = 'props/crate', BreakForce = 1e9 },"
    " heavy = { Model = 'props/crate', MoveForce = 50, BreakForce = 1e9 },"
    " bare = { },"
    " trigger = { Type = 1 },"
    " ramp = { Model = 'props/crate', Drivable = false, BreakForce = 1e9 },"
    " sturdy = { BreakForce = 500 },"
    "}";

// The contact callback only marks the touch and returns false. The break happens in the prop's own
// update.
TEST_F(Props, WithoutBreakForceThePropBreaksAtTheFirstTouch) {
    load(kPropTable);
    gaPropBase* prop = make("fragile", propAt(0, 0, 0));
    ASSERT_TRUE(prop->rigidBody());
    gaPhys car(3, "car");
    car.createBoxBody(elVec3(1, 1, 1), propAt(5, 0, 0), 1000.0f, elVec3(1, 1, 1), elVec3());
    EXPECT_FALSE(prop->onContactAdded(&car));
    EXPECT_EQ(prop->touched, 1);
    prop->update();
    EXPECT_EQ(prop->broken, 1);
    EXPECT_EQ(prop->active, 0);

    // The landscape never counts as a touch.
    gaPropBase* other = make("fragile", propAt(10, 0, 0));
    // Group 2 is the one treated as landscape here, the same group the push fixture's ground uses.
    gaPhys ground(2, "ground");
    EXPECT_FALSE(other->onContactAdded(&ground));
    other->update();
    EXPECT_EQ(other->touched, 0);
    EXPECT_EQ(other->broken, 0);
}

// The visual keeps the body's rotation rows, and its origin moves by the record's offset measured
// along those rows.
TEST_F(Props, TheVisualFollowsTheBodyMovedByItsOffsetAlongTheBodysAxes) {
    load("Props = { lifted = { Model = 'props/crate', BreakForce = 1e9, HasOffset = true, Offset = { 0.5, 1.0, -2.0 } } }");
    gaPropBase* prop = make("lifted", at(4, 1, -3));
    ASSERT_TRUE(prop->rigidBody() && prop->visual);
    elMatrix43 turned;
    turned.setYawPitchRoll(0.7f, -0.2f, 0.1f);
    turned.row[3] = elVec3(-6.0f, 2.5f, 9.0f);
    // Writing the transform directly bypasses physics, so syncVisual alone produces the shown
    // matrix.
    prop->m_transform = turned;
    prop->syncVisual();
    const elMatrix43& shown = prop->visual->transform;
    for (int r = 0; r < 3; ++r) EXPECT_EQ(shown.row[r], turned.row[r]) << r;
    // Worked value: origin + 0.5 x row0 + 1.0 x row1 - 2.0 x row2.
    const elVec3 expected = turned.row[3] + turned.row[0] * 0.5f + turned.row[1] * 1.0f + turned.row[2] * -2.0f;
    EXPECT_EQ(shown.row[3], expected);
}

// A static prop keeps its computed mass in dynamicMass while m_mass is 0, ready for when it starts
// to move.
TEST_F(Props, MoveForceDecidesWhetherAPropStartsStatic) {
    load(kPropTable);
    gaPropBase* loose = make("loose", propAt(0, 0, 0));
    gaPropBase* heavy = make("heavy", propAt(3, 0, 0));
    EXPECT_GT(loose->m_mass, 0.0f);  // MoveForce 0: dynamic from the start
    EXPECT_EQ(heavy->m_mass, 0.0f);
    EXPECT_GT(heavy->dynamicMass, 0.0f);

    // Two static props touching: the one with a positive MoveForce moves at any impact.
    gaPropBase* wall = make("heavy", propAt(6, 0, 0));
    // Only heavy's callback runs, so only heavy is given mass after the manager's update, and wall
    // stays static.
    EXPECT_TRUE(heavy->onContactAdded(wall));
    gaPropManager::instance()->update();
    EXPECT_GT(heavy->m_mass, 0.0f);
    EXPECT_EQ(wall->m_mass, 0.0f);
}

TEST_F(Props, DrivableRecordsAddTheWheelRayGroup) {
    load(kPropTable);
    // The drivable mask is the ordinary 103 plus 8.
    EXPECT_EQ(make("ramp", propAt(0, 0, 0))->collisionMask(), 111);
    EXPECT_EQ(make("loose", propAt(3, 0, 0))->collisionMask(), 103);
}

// Cars 8 to 11 change the counters and isVisibleToSomeCar, but set no viewMask bit.
TEST_F(Props, CarsEightToElevenCountButNeverShowInTheViewMask) {
    load(kPropTable);
    gaPropBase* prop = make("bare", propAt(0, 0, 0));
    prop->changeCullingCount(9, true);
    EXPECT_EQ(prop->cullCounters[9], 1);
    EXPECT_EQ(prop->viewMask, 0);
    EXPECT_TRUE(prop->isVisibleToSomeCar());
    prop->changeCullingCount(2, true);
    EXPECT_EQ(prop->viewMask, 1 << 2);
    prop->changeCullingCount(2, false);
    prop->changeCullingCount(2, false);
    // Two decrements after one increment leave the count at 0, not -1, and clear bit 2.
    EXPECT_EQ(prop->cullCounters[2], 0);
    EXPECT_EQ(prop->viewMask, 0);
    // Out-of-range cars 12 and -1 are only called, which shows that such calls are accepted.
    prop->changeCullingCount(12, true);  // no such car
    prop->changeCullingCount(-1, true);
}

// The race-begin culling pass: culled props are linked into the volume that
// holds them; one no volume holds is hidden from every car (and stays culled);
// props without culling are left alone.
std::vector<gaPropBase*> g_linkAsked;

// Only culled props reach the callback, in registration order. A false return zeroes every counter
// and viewMask of that prop, and it stays culled.
TEST_F(Props, CullingPassLinksCulledPropsAndHidesThoseNoVolumeHolds) {
    gaPropManager* m = load(kPropTable);
    gaPropBase* held = make("bare", propAt(0, 0, 0));
    gaPropBase* stray = make("bare", propAt(50, 0, 0));
    gaPropBase* open = make("bare", propAt(0, 0, 5));
    held->culled = stray->culled = 1;
    stray->changeCullingCount(3, true);
    held->changeCullingCount(2, true);
    ASSERT_EQ(stray->viewMask, 1 << 3);
    g_linkAsked.clear();
    // The lambda captures nothing, so it records through the global vector.
    m->relinkCulled([](gaPropBase* prop) {
        g_linkAsked.push_back(prop);
        if (prop->position().x > 10.0f) return false;
        prop->volumeLinks = 1;
        return true;
    });
    EXPECT_EQ((std::vector<gaPropBase*>{held, stray}), g_linkAsked);
    EXPECT_EQ(held->viewMask, 1 << 2);
    EXPECT_EQ(stray->viewMask, 0);
    for (int16_t c : stray->cullCounters) EXPECT_EQ(c, 0);
    EXPECT_EQ(stray->culled, 1);
    EXPECT_EQ(open->culled, 0);
}

// blast(centre, 4, 10, 100): distances are 4 for inner, 4.01 for beyond and 10 for outer. At 4 or
// closer the push is immediate and tests for a break. Between 4 and 10 it is queued with a random
// delay. At 10 nothing happens.
TEST_F(Props, ABlastReachesInsideAtOnceBetweenLaterAndNotAtTheOuterRadius) {
    gaPropManager* m = load(kPropTable);
    elRandomMT random;
    // The static lets the captureless lambda return the stack generator; TearDown clears the hook.
    static elRandomMT* s_random = &random;
    gaPropServices::randomMT = [] { return s_random; };
    gaPropBase* inner = make("sturdy", propAt(4, 0, 0));
    gaPropBase* beyond = make("sturdy", propAt(0, 4.01f, 0));
    gaPropBase* outer = make("sturdy", propAt(0, 0, -10));
    m->blast(elVec3(), 4.0f, 10.0f, 100.0f);

    EXPECT_EQ(inner->blasted, 1);
    EXPECT_EQ(inner->pendingDelay, 0.0f);
    // The break test raises the impact past the record's BreakForce.
    EXPECT_NEAR(inner->maxImpact, 501.0f, 1e-3f);

    EXPECT_EQ(beyond->blasted, 1);
    EXPECT_GT(beyond->pendingDelay, 2.5f - 0.01f);  // about 3 s: 2 + f (near 1) +- 0.5
    EXPECT_LT(beyond->pendingDelay, 3.5f);
    EXPECT_EQ(beyond->pendingFlag, 0);
    EXPECT_EQ(beyond->maxImpact, 0.0f);
    // A queued blast push carries the strength of 100 with no break test, so maxImpact stays 0.
    EXPECT_GT(beyond->pendingImpulse.y, 99.0f);

    EXPECT_EQ(outer->blasted, 0);
    EXPECT_EQ(outer->pendingDelay, 0.0f);
    EXPECT_EQ(outer->maxImpact, 0.0f);
}

// Queued pushes merge: the delay takes the smaller value, the impulse the stronger one, and the
// break flag stays set once any push asks for it.
TEST_F(Props, QueuedPushesKeepTheSoonerDelayAndTheStrongerImpulse) {
    load(kPropTable);
    gaPropBase* prop = make("bare", propAt(0, 0, 0));
    prop->applyImpulseAt(elVec3(0, 10, 0), false, 3.0f);
    prop->applyImpulseAt(elVec3(0, 5, 0), true, 2.0f);  // sooner, weaker
    EXPECT_EQ(prop->pendingDelay, 2.0f);
    EXPECT_EQ(prop->pendingImpulse.y, 10.0f);
    EXPECT_EQ(prop->pendingFlag, 1);  // once asked for, the break test stays on
    // An equal impulse keeps the queued one; only the sooner delay of 1 s replaces 2 s.
    prop->applyImpulseAt(elVec3(0, 10, 0), false, 1.0f);  // a tie: the queued one stays
    EXPECT_EQ(prop->pendingDelay, 1.0f);
    // 20 beats the queued 10, but 2.5 s is later than 1 s, so the delay stays 1.
    prop->applyImpulseAt(elVec3(0, 20, 0), false, 2.5f);  // later, stronger
    EXPECT_EQ(prop->pendingDelay, 1.0f);
    EXPECT_EQ(prop->pendingImpulse.y, 20.0f);
    EXPECT_EQ(prop->pendingFlag, 1);
    EXPECT_EQ(prop->active, 1);
}

// A race reset restores the transform given at registration and clears broken and touched. The
// prop remains the one entry on the active list.
TEST_F(Props, AResetPutsTheBrokenPropBackAtItsRestTransform) {
    gaPropManager* m = load(kPropTable);
    gaPropBase* prop = make("fragile", propAt(1, 2, 3));
    m->resetForRace();
    ASSERT_EQ(m->active.size(), 1u);  // no culling volumes: every car sees it
    gaPhys car(3, "car");
    car.createBoxBody(elVec3(1, 1, 1), propAt(5, 0, 0), 1000.0f, elVec3(1, 1, 1), elVec3());
    prop->onContactAdded(&car);
    // The body is moved away before the break, so the reset has to use the registered transform,
    // not this one.
    prop->resetTransform(propAt(40, 40, 40));
    m->update();
    ASSERT_EQ(prop->broken, 1);
    m->resetForRace();
    EXPECT_EQ(prop->broken, 0);
    EXPECT_EQ(prop->touched, 0);
    EXPECT_EQ(m->active.size(), 1u);
    EXPECT_EQ(prop->position().x, 1.0f);
    EXPECT_EQ(prop->position().z, 3.0f);
    EXPECT_EQ(prop->physicsActive, 1);
}

// The shape type under the compound that carries an off-centre body's offset.
int ownShapeType(const btCollisionShape* shape) {
    // A compound holding exactly one child reports that child's type. Any other shape reports its
    // own type, and null gives -1.
    if (shape && shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (compound->getNumChildShapes() == 1) return compound->getChildShape(0)->getShapeType();
    }
    return shape ? shape->getShapeType() : -1;
}

// The shape in the model's .bullet file is used only when its name is the first piece's name plus
// "_bShape". Otherwise the body is a box over the collision node.
TEST_F(Props, APhysicsFileShapeNamedAfterTheFirstPieceMakesTheBody) {
    graphics.models["props/crate2"] = graphics.models["props/crate"];
    graphics.models["props/crate3"] = graphics.models["props/crate"];
    auto sphereFile = [](const char* shapeName) {
        elBulletFileDesc file;
        elBulletFileDesc::Shape sphere;
        sphere.kind = elBulletFileDesc::Shape::Sphere;
        // The sphere's size of 50 does not set the mass. The 0.8 expected below comes from the
        // lid's bounds, 2 x 0.2 x 2 at density 1.
        sphere.size[0] = 50;
        sphere.name = shapeName;
        file.shapes = {sphere};
        file.bodies = {elBulletFileDesc::Body{}};
        return writeBulletFile(file);
    };
    // The file path is "graphics/" + the model name + ".bullet".
    files.add("graphics/props/crate2.bullet", sphereFile("board_bShape"));
    files.add("graphics/props/crate3.bullet", sphereFile("lid_bShape"));
    load("Props = { nofile = { Model = 'props/crate', BreakForce = 1e9 },"
         " othername = { Model = 'props/crate2', BreakForce = 1e9 },"
         " named = { Model = 'props/crate3', BreakForce = 1e9 } }");
    // Without the file, or with a shape of another name: a box over the
    // collision node (2 x 2 x 2, mass = volume). With "lid_bShape" (the first
    // piece is "lid"): the named shape over the lid's bounds (2 x 0.2 x 2).
    struct Case {
        const char* record;
        int shapeType;
        float mass;
    } cases[] = {{"nofile", BOX_SHAPE_PROXYTYPE, 8.0f},
                 {"othername", BOX_SHAPE_PROXYTYPE, 8.0f},
                 {"named", SPHERE_SHAPE_PROXYTYPE, 0.8f}};
    float x = 0.0f;
    for (const Case& c : cases) {
        gaPropBase* prop = make(c.record, propAt(x, 0, 0));
        // Props 3 m apart with 2 m wide bodies do not overlap.
        x += 3.0f;
        ASSERT_TRUE(prop->rigidBody()) << c.record;
        EXPECT_EQ(ownShapeType(prop->m_shape), c.shapeType) << c.record;
        EXPECT_NEAR(prop->dynamicMass, c.mass, 1e-4f) << c.record;
    }
}

// Negative points are scored on touch, at most once per race, however many touches and updates
// follow. A race reset allows one more.
TEST_F(Props, NegativePointsAreAPenaltyOnTouchScoredOncePerRace) {
    load("Props = { cone = { Model = 'props/crate', Points = -50, BreakForce = 1e9 } }");
    // Statics, because the captureless scoring lambda cannot hold state.
    static int scores = 0;
    static int32_t last = 0;
    scores = 0;
    gaPropServices::scorePoints = [](int32_t points, int32_t, int32_t) {
        ++scores;
        last = points;
    };
    gaPropBase* prop = make("cone", propAt(0, 0, 0));
    gaPhys car(3, "car");
    for (int i = 0; i < 3; ++i) {
        prop->onContactAdded(&car);
        // activate puts the prop where the manager's update reaches it.
        gaPropManager::instance()->activate(prop);
        gaPropManager::instance()->update();
    }
    EXPECT_EQ(scores, 1);
    EXPECT_EQ(last, -50);
    gaPropManager::instance()->resetForRace();
    prop->onContactAdded(&car);
    prop->update();
    EXPECT_EQ(scores, 2);
}

// Names with "..", a colon prefix or a leading slash are refused. Such a prop gets no visual, no
// body and an empty collisionFile. A 300-character name gets no visual either.
TEST_F(Props, ModelNamesThatLeaveTheDataFolderAreRefused) {
    load("Props = { a = { Model = '../secret' }, b = { Model = 'raw:c/x' }, c = { Model = '/abs/x' },"
         " d = { Model = 'hst:x' } }");
    for (const char* record : {"a", "b", "c", "d"}) {
        gaPropBase* prop = make(record, propAt(0, 0, 0));
        EXPECT_FALSE(prop->visual) << record;
        EXPECT_FALSE(prop->rigidBody()) << record;
        EXPECT_EQ(prop->collisionFile[0], '\0') << record;
    }
    std::string longName(300, 'x');
    load("Props = { long = { Model = '" + longName + "' } }");
    gaPropBase* prop = make("long", propAt(0, 0, 0));
    EXPECT_FALSE(prop->visual);
}

// --- pickups ---

class Pickups : public PropWorld {
protected:
    // The service hooks work on the static members. isCollected returns -1 when the register is
    // full. The register keys entries as "name#colour", so each driver colour collects on its own.
    void SetUp() override {
        PropWorld::SetUp();
        gaPickupCounts::create();
        gaPickupServices::driverColour = [] { return colour; };
        gaPickupServices::isCollected = [](const char* name, int32_t c) -> int32_t {
            if (full) return -1;
            return register_.count(std::string(name) + "#" + std::to_string(c)) ? 1 : 0;
        };
        gaPickupServices::markCollected = [](const char* name, int32_t c) {
            if (!full) register_.insert(std::string(name) + "#" + std::to_string(c));
        };
        gaPickupServices::award = [](int32_t id) { awarded.push_back(id); };
        // Token models with a collision node, in every colour.
        for (const char* c : {"green", "blue", "yellow", "red", ""})
            for (const char* k : {"sm", "md", "lg", "secret"})
                graphics.models[std::string("misc/destructibles/token") + c + "/token" + k] = {
                    {"collision_sphere", elMatrix43(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}, {"coin", elMatrix43()}};
        register_.clear();
        awarded.clear();
        full = false;
        colour = 1;
    }
    // Static inline so the captureless hooks can reach them. SetUp resets each one.
    static inline int32_t colour = 1;
    static inline bool full = false;
    static inline std::set<std::string> register_;
    static inline std::vector<int32_t> awarded;
};

const char* kTokens =
    "Props = { tokensm = { }, tokenmd = { }, tokenlg = { }, tokensecret = { }, bigToken = { },"
    " tokenlit = { HasLight = true, LightColour = {1, 1, 1, 1} } }";

// Kinds match the exact, case-sensitive name: sm 1, md 2, lg 3, secret 4. Any other name gives -1.
TEST_F(Pickups, KindsComeFromTheExactRecordName) {
    struct Case {
        const char* name;
        int32_t kind;
    } cases[] = {{"tokensm", 1}, {"tokenmd", 2}, {"tokenlg", 3}, {"tokensecret", 4}, {"TokenSM", -1},
                 {"bigToken", -1}, {"token", -1}};
    for (const Case& k : cases) EXPECT_EQ(gaPickupKindOf(k.name), k.kind) << k.name;
}

// The colour picks the folder (0 green, 1 blue, 3 red); 7 picks the plain "token" folder. A buffer
// too small for the path makes the call return false.
TEST_F(Pickups, TokenModelsAndTintsFollowTheDriverColour) {
    char path[128];
    struct Case {
        const char* record;
        int32_t colour;
        const char* model;
    } cases[] = {
        {"tokensm", 1, "misc/destructibles/tokenblue/tokensm"},
        {"tokenlg", 0, "misc/destructibles/tokengreen/tokenlg"},
        {"tokensecret", 3, "misc/destructibles/tokenred/tokensecret"},
        {"tokenmd", 7, "misc/destructibles/token/tokenmd"},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(gaPickupModelPath(path, sizeof path, k.record, k.colour));
        EXPECT_STREQ(path, k.model);
    }
    char tiny[8];
    EXPECT_FALSE(gaPickupModelPath(tiny, sizeof tiny, "tokensm", 1));

    gaPropManager* m = load(kTokens);
    gaPickup small("t1", propAt(0, 0, 0), m->findPropConfig("tokensm"), false, false);
    ASSERT_TRUE(small.visual);
    EXPECT_STREQ(small.visual->model.c_str(), "misc/destructibles/tokenblue/tokensm");
    EXPECT_NEAR(small.tintColour().y, 0.96471f, 1e-5f);
    colour = 2;
    // tintColour reads the driver colour at each call, so changing it alters the same token's
    // tint.
    EXPECT_EQ(small.tintColour().z, 0.0f);
    gaPickup secret("t2", propAt(0, 0, 0), m->findPropConfig("tokensecret"), false, false);
    EXPECT_NEAR(secret.tintColour().x, 0.949f, 1e-5f);
    gaPickup other("t3", propAt(0, 0, 0), m->findPropConfig("bigToken"), false, false);
    EXPECT_EQ(other.tintColour().y, 1.0f);
    EXPECT_EQ(other.scoreMessageId(), 4);
    EXPECT_EQ(small.scoreMessageId(), 65);
}

// Collection is stored per name and colour. Resets under the same colour keep the token hidden
// from every car, while a new colour sees it uncollected.
TEST_F(Pickups, ACollectedTokenStaysHiddenAtEveryLaterReset) {
    gaPropManager* m = load(kTokens);
    auto* token = new gaPickup("token_a", propAt(0, 0, 0), m->findPropConfig("tokensm"), false, false);
    m->registerProp(token);
    m->resetForRace();
    EXPECT_EQ(token->collectedFlag, 0);
    token->smash(0);
    EXPECT_EQ(token->collectedFlag, 1);
    // The collected counts are indexed by kind, and a small token is kind 1.
    EXPECT_EQ(gaPickupCounts::instance()->collected[1], 1u);
    for (int race = 0; race < 3; ++race) {
        m->resetForRace();
        EXPECT_EQ(token->collectedFlag, 1);
        EXPECT_EQ(token->viewMask, 0);
        EXPECT_FALSE(token->isVisibleToSomeCar());
    }
    // Another driver colour has not collected it.
    colour = 2;
    m->resetForRace();
    EXPECT_EQ(token->collectedFlag, 0);
}

// With a full register, isCollected gives -1 and markCollected stores nothing, so even a smashed
// token reads as not collected.
TEST_F(Pickups, AFullRegisterMeansNotCollected) {
    gaPropManager* m = load(kTokens);
    full = true;
    auto* token = new gaPickup("token_b", propAt(0, 0, 0), m->findPropConfig("tokenmd"), false, false);
    m->registerProp(token);
    m->resetForRace();
    EXPECT_EQ(token->collectedFlag, 0);
    token->smash(0);
    m->resetForRace();
    EXPECT_EQ(token->collectedFlag, 0);
}

// collect(kind) counts the token and awards against TotalTokensInGame and the profile count. With
// limits of 100 and 60, fewer awards come than with 0. Kinds -1 and 9 are ignored. The global is
// set back to 0 at the end so later tests start from it.
TEST_F(Pickups, CountsAwardTheCollectionAchievementsAgainstTheLimits) {
    gaPickupCounts* counts = gaPickupCounts::instance();
    static uint32_t profile = 0;
    gaPickupServices::profileTokenCount = [] { return profile; };
    // A total of 0 awards the three collection achievements on every token (kept).
    TotalTokensInGame = 0;
    profile = 0;
    counts->collect(2);
    EXPECT_EQ(awarded, (std::vector<int32_t>{0, 31, 32, 33, 43}));
    awarded.clear();
    TotalTokensInGame = 100;
    profile = 60;
    counts->collect(1);
    EXPECT_EQ(awarded, (std::vector<int32_t>{0, 31, 32}));
    awarded.clear();
    counts->collect(-1);
    counts->collect(9);
    EXPECT_TRUE(awarded.empty());
    EXPECT_EQ(counts->collected[1], 1u);
    EXPECT_EQ(counts->collected[2], 1u);
    counts->clearCollected();
    EXPECT_EQ(counts->collected[1], 0u);
    TotalTokensInGame = 0;
}

// The limits are read from tokenLimits: 120.7 truncates to 120 and a string gives 0. Without the
// file the limits fall back to 0.
TEST_F(Pickups, TokenLimitsComeFromTheLockedTable) {
    files.add("config/locked.luac", "tokenLimits = { TotalTokensInGame = 120.7, TotalSecretTokensInGame = 'x' }");
    readTokenLimits();
    EXPECT_EQ(TotalTokensInGame, 120u);
    EXPECT_EQ(TotalSecretTokensInGame, 0u);
    files.remove("config/locked.luac");
    readTokenLimits();
    EXPECT_EQ(TotalTokensInGame, 0u);
}

// --- the factory ---

TEST_F(Pickups, TheFactoryMakesPropsAndPickupsByTheTypeName) {
    // create returns 1 when it makes nothing (no Type, or an unknown one) and 0 when it adds a
    // prop.
    gaPropManager* m = load(kTokens);
    gaPropFactory factory;
    elScenePropertyList none;
    EXPECT_EQ(factory.create("Prop", "p0", propAt(0, 0, 0), none), 1);

    ScenePropsBuilder a;
    a.text("Type", "bigToken");
    EXPECT_EQ(factory.create("Prop", "p1", propAt(0, 0, 0), a.list), 0);
    ASSERT_EQ(m->props.size(), 1u);
    auto* pickup = dynamic_cast<gaPickup*>(m->props[0]);
    ASSERT_NE(pickup, nullptr);
    EXPECT_EQ(pickup->kind, -1);
    // Absent AlignToGround and PlaceOnGround both apply.
    EXPECT_EQ(pickup->alignToGround, 1);
    EXPECT_EQ(pickup->placeOnGround, 1);

    ScenePropsBuilder b;
    b.text("Type", "tokensm");
    b.number("AlignToGround", 0);
    b.number("PlaceOnGround", 0);
    EXPECT_EQ(factory.create("Prop", "p2", propAt(0, 0, 0), b.list), 0);
    ASSERT_EQ(m->props.size(), 2u);
    EXPECT_EQ(m->props[1]->alignToGround, 0);
    EXPECT_EQ(m->props[1]->placeOnGround, 0);
    // Each token placed by the factory adds one to its kind's placed count.
    EXPECT_EQ(gaPickupCounts::instance()->placed[1], 1u);

    ScenePropsBuilder c;
    c.text("Type", "nothing");
    EXPECT_EQ(factory.create("Prop", "p3", propAt(0, 0, 0), c.list), 1);
    EXPECT_EQ(m->props.size(), 2u);
}

}  // namespace
