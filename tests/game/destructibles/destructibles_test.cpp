// Destructible scenery: smash points, impacts and their thresholds, the parts of a
// model by node name, breaking and resetting, suspended objects and explosions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "engine/physics/gaanimphys.h"
#include "engine/physics/physworld.h"
#include "game/destructibles/damagefactory.h"
#include "game/destructibles/damagemanager.h"
#include "game/destructibles/damagenode.h"
#include "game/destructibles/damageobj.h"
#include "game/destructibles/damageservices.h"
#include "game/vehicle/damage/cardamageservices.h"

namespace {

// This is the race clock in seconds that the damage services read. SetUp resets it to 5 so earlier
// tests cannot leave it below the one-second threshold.
float g_clock = 5.0f;

class Destructibles : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<elPhysWorld>(1.0f / 120.0f);
        g_clock = 5.0f;
        // Every frame lasts 0.1 s, which the cooldown and follow-on checks below rely on.
        gaDamageServices::raceClock = [] { return g_clock; };
        gaDamageServices::frameSeconds = [] { return 0.1f; };
        manager = gaDamageManager::create();
    }
    void TearDown() override {
        gaDamageManager::destroy();
        // The services are global, so they are cleared after each test and no test sees another's
        // clock.
        gaDamageServices::raceClock = nullptr;
        gaDamageServices::frameSeconds = nullptr;
        // The physics world is released last, after the manager and its objects are gone.
        world.reset();
    }
    gaDamageObj* add(const char* model, const elMatrix43& at, bool place = false) {
        // The manager owns the object, so the returned pointer is valid until the manager is
        // destroyed.
        manager->objects.push_back(std::make_unique<gaDamageObj>(model, at, place));
        return manager->objects.back().get();
    }
    // Binds a node list to an object's damage node (bind matrices at the origin but
    // for the positions given).
    void bind(gaDamageObj* object, const std::vector<std::string>& names, const std::vector<elVec3>& positions = {}) {
        std::vector<elModelNodeRecord> records(names.size());
        std::vector<int32_t> indices(names.size());
        std::vector<elMatrix43> matrices(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            // The records point into the caller's strings, which outlive the bindNodes call.
            records[i].name = names[i].c_str();
            indices[i] = int32_t(i);
            if (i < positions.size()) matrices[i].row[3] = positions[i];
        }
        object->damageNode->bindNodes(records.data(), indices.data(), matrices.data(), uint32_t(names.size()), nullptr);
    }

    std::unique_ptr<elPhysWorld> world;
    gaDamageManager* manager = nullptr;
};

elMatrix43 at(float x, float y, float z) {
    elMatrix43 m;
    m.row[3] = elVec3(x, y, z);
    return m;
}

TEST_F(Destructibles, SmashPointsFollowTheStrengthAndTheCoolDown) {
    struct Case {
        float strength;
        uint32_t points;
    } cases[] = {{1.99f, 0}, {2.0f, 125}, {6.0f, 242}, {10.0f, 360}, {40.0f, 360}};
    for (const Case& k : cases) {
        // The cooldown is zeroed before each case so the previous score does not block it.
        manager->scoreCooldown = 0.0f;
        EXPECT_EQ(manager->smashPoints(k.strength, -1.0f), k.points) << k.strength;
    }
    manager->scoreCooldown = 0.0f;
    EXPECT_EQ(manager->smashPoints(6.0f, -1.0f), 242u);
    // A second argument of −1 gives the default 0.1 s cooldown.
    EXPECT_FLOAT_EQ(manager->scoreCooldown, 0.1f);
    EXPECT_EQ(manager->smashPoints(6.0f, -1.0f), 0u);  // within 0.1 s
    add("misc/destructibles/car/car", at(0, 0, 0));
    // One 0.1 s frame uses up the cooldown. A positive second argument then sets the cooldown
    // directly, here to 2.
    manager->update();  // 0.1 s
    EXPECT_EQ(manager->smashPoints(10.0f, 2.0f), 360u);
    EXPECT_FLOAT_EQ(manager->scoreCooldown, 2.0f);
}

TEST_F(Destructibles, OfTwoImpactsInAFrameTheStrongerWinsAndTheLaterOnATie) {
    gaDamageObj* object = add("misc/destructibles/car/car", at(0, 0, 0));
    object->recordImpact(elVec3(1, 0, 0), 30000.0f);
    object->recordImpact(elVec3(2, 0, 0), 10000.0f);
    // Strength is the impulse over 5000, so 30000 gives 6. The weaker 10000 hit, strength 2, keeps
    // the first point.
    EXPECT_FLOAT_EQ(object->pendingImpact, 6.0f);
    EXPECT_EQ(object->pendingImpactPoint.x, 1.0f);
    object->recordImpact(elVec3(3, 0, 0), 30000.0f);
    // An equal strength replaces the point with the later one.
    EXPECT_EQ(object->pendingImpactPoint.x, 3.0f);
    object->recordImpact(elVec3(4, 0, 0), 1e9f);  // clamped to 10
    EXPECT_FLOAT_EQ(object->pendingImpact, 10.0f);
    object->update();
    // update consumes the pending impact.
    EXPECT_EQ(object->pendingImpact, 0.0f);
}

TEST_F(Destructibles, VehicleHitsReachTheObjectThroughItsBodyOrAnOwnedPart) {
    // The wiring installs global car-damage hooks, so the test clears each of them before it ends.
    gaInstallDestructiblesWiring();
    ASSERT_NE(gaCarDamageServices::recordLevelImpact, nullptr);
    gaDamageObj* object = add("misc/destructibles/car/car", at(0, 0, 0));
    gaCarDamageServices::recordLevelImpact(object, elVec3(1, 0, 0), 25000.0f);
    EXPECT_FLOAT_EQ(object->pendingImpact, 5.0f);
    gaAnimCollidingObj part(nullptr);
    part.owner = object;
    gaCarDamageServices::recordLevelImpact(&part, elVec3(2, 0, 0), 40000.0f);
    // An impulse of 40000 on a part owned by the object gives strength 8, which beats the 5 and
    // moves the point.
    EXPECT_FLOAT_EQ(object->pendingImpact, 8.0f);
    EXPECT_EQ(object->pendingImpactPoint.x, 2.0f);
    // A part of no object, and no body at all, change nothing.
    gaAnimCollidingObj loose(nullptr);
    gaCarDamageServices::recordLevelImpact(&loose, elVec3(3, 0, 0), 50000.0f);
    gaCarDamageServices::recordLevelImpact(nullptr, elVec3(3, 0, 0), 50000.0f);
    EXPECT_EQ(object->pendingImpactPoint.x, 2.0f);
    gaCarDamageServices::recordLevelImpact = nullptr;
    gaCarDamageServices::smashPoints = nullptr;
    gaCarDamageServices::scoreSmash = nullptr;
    gaCarDamageServices::destructiblesPresent = nullptr;
    gaDamageServices::sampleBonePose = nullptr;
    gaDamageServices::scoreSmash = nullptr;
}

TEST_F(Destructibles, TheMaterialCarriesThePaintPairAndItsMean) {
    gaDamageObj* object = add("misc/destructibles/car/car", at(0, 0, 0));
    ASSERT_TRUE(object->visual);
    const elVisualShader* material = object->visual->getShader().get();
    ASSERT_NE(material, nullptr);
    // kPaint is indexed by the object's paintEntry, and the expected shader values are read from
    // that pair.
    const uint8_t* pair = gaDamageObj::kPaint[object->paintEntry];
    EXPECT_EQ(material->paintFlag, 1);
    EXPECT_FLOAT_EQ(material->floats4[0], 0.5f);
    EXPECT_FLOAT_EQ(material->floats6[0], pair[0] / 256.0f);
    EXPECT_FLOAT_EQ(material->floats6[10], pair[5] / 256.0f);
    // Entry 5 is the mean of pair bytes 1 and 4, scaled by 1/256.
    EXPECT_FLOAT_EQ(material->floats6[5], 0.5f * (pair[1] + pair[4]) / 256.0f);
    EXPECT_FLOAT_EQ(material->floats6[11], 1.0f);
}

TEST_F(Destructibles, ImpactsInTheFirstSecondOrAtStrengthTwoDoNothing) {
    gaDamageObj* object = add("misc/destructibles/car/car", at(10, 0, 0));
    g_clock = 0.9f;
    // Before 1 s of race time an impact has no effect, and the returned local point is zero.
    elVec3 local = object->applyImpact(8.0f, elVec3(11, 1, 0));
    EXPECT_EQ(local.x, 0.0f);
    EXPECT_EQ(local.y, 0.0f);
    g_clock = 5.0f;
    // A strength of exactly 2 also does nothing.
    local = object->applyImpact(2.0f, elVec3(11, 1, 0));
    EXPECT_EQ(local.x, 0.0f);
    local = object->applyImpact(8.0f, elVec3(11, 1, 0));
    // With the object at (10, 0, 0), a hit at (11, 1, 0) is (1, 1) in its local frame.
    EXPECT_NEAR(local.x, 1.0f, 1e-4f);
    EXPECT_NEAR(local.y, 1.0f, 1e-4f);
}

TEST_F(Destructibles, ACableCarHasNoBodyIgnoresPlaceOnGroundAndWobbles) {
    gaDamageObj* cable = add("misc/destructibles/smash_cablecar/cablecar", at(0, 20, 0), true);
    EXPECT_EQ(cable->suspended, 1);
    EXPECT_EQ(cable->wobbles, 1);
    // The cable car was added with place set to true, yet placeOnGround ends up 0.
    EXPECT_EQ(cable->placeOnGround, 0);
    EXPECT_FALSE(cable->rigidBody());
    // Impacts are measured in the placement frame.
    const elVec3 local = cable->applyImpact(8.0f, elVec3(2, 23, 0));
    // Relative to the placement at (0, 20, 0), a hit at (2, 23, 0) is (2, 3).
    EXPECT_NEAR(local.x, 2.0f, 1e-4f);
    EXPECT_NEAR(local.y, 3.0f, 1e-4f);
    cable->applyWobble(4.0f, 2.0f, 3.0f, 0.1f);
    EXPECT_GT(cable->wobbleRoll.position, 0.0f);
    EXPECT_GT(cable->wobblePitch.position, 0.0f);
    EXPECT_NE(cable->visual->transform, cable->storedTransform);
    // The manager's reset zeroes the wobble and restores the stored transform.
    manager->reset();
    EXPECT_EQ(cable->wobbleRoll.position, 0.0f);
    EXPECT_EQ(cable->visual->transform, cable->storedTransform);

    gaDamageObj* car = add("misc/destructibles/car/car", at(5, 0, 0), true);
    EXPECT_EQ(car->suspended, 0);
    EXPECT_EQ(car->wobbles, 0);
    EXPECT_TRUE(car->rigidBody());  // an empty hull: the collision model is missing
    EXPECT_EQ(car->hullPoints, 0u);
}

TEST_F(Destructibles, AnExplosionOnTheOriginPushesAlongZTurnedUpThirtyDegrees) {
    gaDamageObj* object = add("misc/destructibles/car/car", at(0, 0, 0));
    ASSERT_TRUE(object->rigidBody());
    object->rigidBody()->clearForces();
    // The object sits exactly on the centre, and the push comes out along +z tilted up 30°: y =
    // 100 × sin 30° = 50 and z = 100 × cos 30° ≈ 86.6.
    manager->applyExplosion(elVec3(0, 0, 0), 2.0f, 10.0f, 100.0f);
    const btVector3 force = object->rigidBody()->getTotalForce();
    EXPECT_NEAR(force.x(), 0.0f, 1e-3f);
    EXPECT_NEAR(force.y(), 100.0f * 0.5f, 1e-2f);
    EXPECT_NEAR(force.z(), 100.0f * 0.8660254f, 1e-2f);

    gaDamageObj* far = add("misc/destructibles/car/car", at(0, 0, 10));
    far->rigidBody()->clearForces();
    manager->applyExplosion(elVec3(0, 0, 0), 2.0f, 10.0f, 100.0f);
    // At a distance of 10, equal to the third argument, the force is zero.
    EXPECT_EQ(far->rigidBody()->getTotalForce().length(), 0.0f);
}

TEST_F(Destructibles, PartsComeFromNodeNames) {
    gaDamageObj* object = add("misc/destructibles/car/car", at(0, 0, 0));
    bind(object, {"door", "door_damage", "window_damage", "hood_damageBone", "bumper_dmg", "brakelight_glass_damage"});
    auto& parts = object->damageNode->parts;
    // Only three parts come from six names: "hood_damageBone" and "bumper_dmg" produce none here.
    ASSERT_EQ(parts.size(), 3u);
    // X with X_damage: one loose part, both nodes pointing at it.
    EXPECT_EQ(parts[0]->mode, gaDamagePart::kLoose);
    EXPECT_EQ(parts[0]->intactNode, 0);
    EXPECT_EQ(parts[0]->damagedNode, 1);
    EXPECT_GE(parts[0]->breakThreshold, 6.0f);
    EXPECT_LT(parts[0]->breakThreshold, 12.0f);
    EXPECT_TRUE(parts[0]->body);
    // nodeTable maps each bound node to its part index.
    EXPECT_EQ(object->damageNode->nodeTable[0].part, 0);
    EXPECT_EQ(object->damageNode->nodeTable[1].part, 0);
    // A lone window: glass that never fades.
    EXPECT_EQ(parts[1]->mode, gaDamagePart::kGlass);
    EXPECT_EQ(parts[1]->shatters, 1);
    EXPECT_EQ(parts[1]->damagedNode, -1);
    EXPECT_FALSE(parts[1]->body);
    // The third part comes from "brakelight_glass_damage".
    EXPECT_EQ(parts[2]->colour.y, 0.0f);  // a brake light's glass is red

    // One impact of 3.0 or more shatters all glass; the glass stays drawn.
    object->damageNode->impactStrength = 3.0f;
    // The hit point is 50 units from every node, yet the glass still shatters; the door stays
    // whole.
    object->damageNode->impactPoint = elVec3(50, 0, 0);
    object->damageNode->update();
    EXPECT_EQ(parts[1]->broken, 1);
    EXPECT_EQ(parts[0]->broken, 0);
    // After 200 more updates the glass alpha must still be 1.
    for (int i = 0; i < 200; ++i) object->damageNode->update();
    EXPECT_EQ(parts[1]->alpha, 1.0f);
    uint8_t alpha[6];
    object->damageNode->updateNodes(0, nullptr, alpha, 6);
    // The output alpha is indexed by node, and index 2 is the window.
    EXPECT_EQ(alpha[2], 255);
    EXPECT_EQ(alpha[0], 255);  // the door is whole: the intact node is drawn
    EXPECT_EQ(alpha[1], 0);
}

TEST_F(Destructibles, ALoosePieceBreaksAfterEnoughStrongImpactsAndResetMakesItWhole) {
    gaDamageObj* object = add("misc/destructibles/car/car", at(0, 0, 0));
    bind(object, {"door", "door_damage"}, {elVec3(1, 0, 0), elVec3(1, 0, 0)});
    gaDamagePart& door = *object->damageNode->parts[0];
    // A fixed threshold of 6 replaces the value drawn between 6 and 12, so the hit count is exact.
    door.breakThreshold = 6.0f;
    // Strength 2.9 breaks nothing.
    object->damageNode->impactStrength = 2.9f;
    object->damageNode->impactPoint = elVec3(1, 0, 0);
    object->damageNode->update();
    EXPECT_EQ(door.damage, 0.0f);
    int hits = 0;
    // The 20-hit cap ends the loop if the door never breaks.
    while (!door.broken && hits < 20) {
        object->damageNode->impactStrength = 20.0f;
        object->damageNode->impactPoint = elVec3(1, 0, 0);
        object->damageNode->update();
        ++hits;
    }
    // Six hits at strength 20 are expected to break a door with threshold 6.
    EXPECT_EQ(hits, 6);
    EXPECT_TRUE(door.bodyInWorld());
    uint8_t alpha[2];
    object->damageNode->updateNodes(0, nullptr, alpha, 2);
    EXPECT_EQ(alpha[0], 0);  // broken: the intact node is hidden
    EXPECT_EQ(alpha[1], 255);

    // The object is moved away first, so the reset must bring the translation back to the origin
    // it was added at.
    object->resetTransform(at(30, 30, 30));
    manager->reset();
    EXPECT_EQ(door.broken, 0);
    EXPECT_EQ(door.damage, 0.0f);
    EXPECT_FALSE(door.bodyInWorld());
    EXPECT_EQ(object->damageNode->brokenCount, 0);
    EXPECT_EQ(object->m_transform.translation().x, 0.0f);
    EXPECT_EQ(object->visual->transform, object->storedTransform);
}

TEST_F(Destructibles, GlassShattersWithItsSoundAndOtherPartsCrash) {
    // The lambda captures nothing, so it records into this function-static vector, which is
    // cleared first.
    static std::vector<std::pair<int32_t, bool>> sounds;
    sounds.clear();
    gaDamageServices::playDrivingSound = [](int32_t entry, const elVec3&, float pitch, bool profileVolume) {
        EXPECT_GE(pitch, -1.0f);
        EXPECT_LE(pitch, 1.0f);
        sounds.push_back({entry, profileVolume});
    };
    gaDamageObj* object = add("misc/destructibles/car/car", at(0, 0, 0));
    bind(object, {"door", "door_damage", "window_damage"});
    // Part 1 is the window; breaking it plays sound entry 6 at the profile volume.
    object->damageNode->breakPart(1);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0], std::make_pair(int32_t(6), true));  // "env/glass_shatter" at the profile's volume
    object->damageNode->breakPart(0);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_GE(sounds[1].first, 0);  // one of the six collision sounds at volume 1
    EXPECT_LT(sounds[1].first, 6);
    EXPECT_FALSE(sounds[1].second);
    object->damageNode->breakPart(0);  // already broken: silent
    // Index 7 is past the two parts, so the call is ignored.
    object->damageNode->breakPart(7);  // no such part
    EXPECT_EQ(sounds.size(), 2u);
    // Both parts count as broken, each counted once despite the repeat.
    EXPECT_EQ(object->damageNode->brokenCount, 2);
    gaDamageServices::playDrivingSound = nullptr;
}

TEST_F(Destructibles, ManyDamageNodesBindSafely) {
    gaDamageObj* object = add("misc/destructibles/car/car", at(0, 0, 0));
    std::vector<std::string> names;
    // Forty lone "_damage" names each become a part, more than the six used elsewhere.
    for (int i = 0; i < 40; ++i) names.push_back("piece" + std::to_string(i) + "_damage");
    bind(object, names);
    EXPECT_EQ(object->damageNode->parts.size(), 40u);
    object->damageNode->impactStrength = 20.0f;
    for (int i = 0; i < 10; ++i) object->damageNode->update();
    std::vector<uint8_t> alpha(40);
    std::vector<elMatrix43> matrices(40);
    // Nothing is asserted beyond the part count: these output, mask and reset calls just have to
    // run through with 40 nodes.
    object->damageNode->updateNodes(3, matrices.data(), alpha.data(), 40);
    object->damageNode->setNodeMask(alpha.data(), 40);
    manager->reset();
}

TEST(DamagePaths, NamesFromDataBecomeCheckedPaths) {
    char out[192], resource[160];
    // Both "_damageBone" and "_damagebone" are accepted. The suffix is replaced by "_col", giving
    // a .bullet file under graphics/ and a resource name without either.
    ASSERT_TRUE(gaDamageBoneCollisionFile("D/car", "Y_damageBone", out, sizeof out, resource, sizeof resource));
    EXPECT_STREQ(out, "graphics/D/Y_col.bullet");
    ASSERT_TRUE(gaDamageBoneCollisionFile("D/car", "Y_damagebone", out, sizeof out, resource, sizeof resource));
    EXPECT_STREQ(out, "graphics/D/Y_col.bullet");
    EXPECT_STREQ(resource, "D/Y_col");

    // The last path segment is replaced by "collision"; for a single segment there is no leading
    // slash.
    ASSERT_TRUE(gaDamageCollisionModel("misc/destructibles/car/car", out, sizeof out));
    EXPECT_STREQ(out, "misc/destructibles/car/collision");
    ASSERT_TRUE(gaDamageCollisionModel("car", out, sizeof out));
    EXPECT_STREQ(out, "collision");  // never "/collision"
    // An anchor model needs a directory, so a bare name fails; otherwise the last segment becomes
    // "nodes".
    EXPECT_FALSE(gaDamageAnchorModel("car", out, sizeof out));
    ASSERT_TRUE(gaDamageAnchorModel("misc/car/car", out, sizeof out));
    EXPECT_STREQ(out, "misc/car/nodes");

    // Parent references, absolute paths and prefixed names are rejected by all three builders.
    for (const char* bad : {"../x/car", "/abs/car", "raw:car/x", "HST:car/x", "a/../../b"}) {
        EXPECT_FALSE(gaDamageCollisionModel(bad, out, sizeof out)) << bad;
        EXPECT_FALSE(gaDamageAnchorModel(bad, out, sizeof out)) << bad;
        EXPECT_FALSE(gaDamageBoneCollisionFile(bad, "Y_damageBone", out, sizeof out, resource, sizeof resource)) << bad;
    }
    EXPECT_FALSE(gaDamageBoneCollisionFile("D/car", "../x_damageBone", out, sizeof out, resource, sizeof resource));
    char tiny[12];
    // The result does not fit in 12 characters, so the call fails.
    EXPECT_FALSE(gaDamageCollisionModel("misc/destructibles/car/car", tiny, sizeof tiny));

    // Part centres are looked up by name, and an unknown name gives zero.
    EXPECT_EQ(gaDamagePartCentre("Wing_L_Tip_col").x, 0.92f);
    EXPECT_EQ(gaDamagePartCentre("nothing").x, 0.0f);
}

}  // namespace
