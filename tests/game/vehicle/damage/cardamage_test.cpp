// Car damage: pieces that loosen, swing, fly and detach; the damage update;
// the damage-bone set; the car's collision damage and damage level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/visual/visual3d.h"
#include "engine/visual/visualshader.h"
#include "game/vehicle/carfixture.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "game/vehicle/damage/carskeletal.h"
#include "game/vehicle/vehiclefixture.h"
#include "support/fakeinput.h"

namespace {

// setHealth clamps into [0, max(healthMax, 0)], so with a maximum of 0 any value becomes 0; fields
// written directly, as in several tests below, skip that clamp.
class DamageOwner : public TestCarOwner {
public:
    float health() const override { return healthValue; }
    float maxHealth() const override { return healthMax; }
    void setHealth(float v) override { healthValue = std::clamp(v, 0.0f, std::max(healthMax, 0.0f)); }
    bool isCrashed() const override { return crashed; }
    // Starts at full health, at which the damage update leaves pieces alone (see 506).
    float healthValue = 400.0f, healthMax = 400.0f;
    bool crashed = false;
};

// Clears every damage hook around a test.
struct HookGuard {
    // Clearing on both construction and destruction keeps a hook set by one test out of the next,
    // including when an ASSERT leaves the test early.
    HookGuard() { clear(); }
    ~HookGuard() { clear(); }
    static void clear() {
        gaCarDamageServices::destructiblesPresent = nullptr;
        gaCarDamageServices::smashPoints = nullptr;
        gaCarDamageServices::scoreSmash = nullptr;
        gaCarDamageServices::collisionScreenEffect = nullptr;
        gaCarDamageServices::rumbleAllowed = nullptr;
        gaCarDamageServices::sampleBonePose = nullptr;
        gaCarDamageServices::playDrivingSound = nullptr;
    }
};

// Read through destructiblesOn, which the destructiblesPresent hook can point to.
bool g_destructibles = false;
bool destructiblesOn() { return g_destructibles; }

// A car node of quontel whose drawn model is the list of names; the body
// visual carries a material override and the model "vehicles/quontel/lod0_paint".
struct PieceRig {
    // Members are built in declaration order, so the device exists before the node is made, and
    // the node, declared last, is destroyed first.
    explicit PieceRig(std::vector<std::string> names, std::vector<FakeNode> bodyNodes = {})
        : model(std::move(names)) {
        device.models["vehicles/quontel/nodes"] = carNodes();
        device.models["vehicles/quontel/lod0_paint"] = std::move(bodyNodes);
        visual = new elVisual3d();
        visual->model = "vehicles/quontel/lod0_paint";
        // The shader is set before the node is built; the damage update writes bodyColour and
        // nodeDamage into it (594, 630).
        visual->setShader(new elVisualShader());
        node = std::make_unique<gaCarNode>(elModelResource("vehicles/quontel/nodes"), &owner, visual.get(), nullptr);
        model.bind(*node);
    }
    // Maps a drawn name to its node index, then through nodeRoles to the damage piece; the name
    // must have a piece.
    gaCarNode::DamagePiece& piece(const std::string& name) {
        const int32_t role = node->nodeRoles[static_cast<size_t>(model.index(name))].damagePiece;
        return node->damagePieces[static_cast<size_t>(role)];
    }
    CarModelDevice device;
    TestCarHost host;
    DamageOwner owner;
    BoundModel model;
    elSSP<elVisual3d> visual;
    std::unique_ptr<gaCarNode> node;
};

}  // namespace

TEST(CarPieceTable, PrefixesAndBodyModelsSetTheBehaviour) {
    struct Case {
        const char* name;
        int32_t mode;
        float maxDamage, rate;
        elVec3 hinge;
        float maxAngle;
        bool glass;
    };
    // Angles are in radians: 0.5236 is 30 degrees, 0.1745 is 10, 0.6109 is 35. Rate and maximum
    // damage come from the name's prefix, with the body model "lod0_paint" set in PieceRig.
    const Case cases[] = {
        {"bonnet_damage", 1, 40, 0.5f, {-1, 0, 0}, 0.52359879f, false},
        {"boot_damage", 1, 30, 0.5f, {1, 0, 0}, 0.17453293f, false},
        {"door_l_damage", 1, 20, 0.5f, {0, -1, 0}, 0.61086524f, false},
        {"bumper_rear_damage", 1, 40, 0.5f, {0, 0, -1}, 0.0f, false},
        {"licensePlate_damage", 2, 2, 0.5f, {}, 0, false},
        {"roof_damage", 0, 0, 1, {}, 0, false},
        {"brakelight_glass_damage", 0, 0, 1, {}, 0, true},
        {"tailfin_damage", 2, 2, 0.5f, {}, 0, false},  // any other prefix with "tail"
        {"mirror_damage", 0, 6, 0.5f, {}, 0, false},   // any other prefix on a car
    };
    std::vector<std::string> names;
    for (const Case& c : cases) names.push_back(c.name);
    // One rig binds every name, so names index 0 to 8 in table order: bonnet 0, boot 1, bumper 3.
    PieceRig rig(names);
    for (const Case& c : cases) {
        const gaCarNode::DamagePiece& p = rig.piece(c.name);
        EXPECT_EQ(p.mode, c.mode) << c.name;
        EXPECT_FLOAT_EQ(p.maxDamage, c.maxDamage) << c.name;
        EXPECT_FLOAT_EQ(p.damageRate, c.rate) << c.name;
        EXPECT_EQ(p.hingeAxis, c.hinge) << c.name;
        EXPECT_FLOAT_EQ(p.maxAngle, c.maxAngle) << c.name;
        EXPECT_EQ(p.isGlass != 0, c.glass) << c.name;
    }
    EXPECT_FLOAT_EQ(rig.piece("brakelight_glass_damage").colour[1], 0.0f);
    // The rear bumper swings between -10 degrees and its 0 maximum, and slides back by 0.1.
    EXPECT_FLOAT_EQ(rig.piece("bumper_rear_damage").minAngle, -0.17453293f);
    EXPECT_FLOAT_EQ(rig.piece("bumper_rear_damage").slideOffset, -0.1f);
    // Ground point 0 links to the rear bumper's piece (index 3); the bonnet and boot pieces are
    // kept on the node as well.
    EXPECT_EQ(rig.node->groundPoints[0].bumperPiece, rig.node->nodeRoles[3].damagePiece);
    EXPECT_EQ(rig.node->bonnetPiece, rig.node->nodeRoles[0].damagePiece);
    EXPECT_EQ(rig.node->bootPiece, rig.node->nodeRoles[1].damagePiece);
}

TEST(CarPieceTable, KelvoDoorAndIntactTwinAndParent) {
    CarModelDevice device;
    device.models["vehicles/kelvo/nodes"] = carNodes();
    TestCarHost host;
    DamageOwner owner;
    elSSP<elVisual3d> visual = new elVisual3d();
    visual->model = "vehicles/kelvo/lod0_paint";
    gaCarNode node(elModelResource("vehicles/kelvo/nodes"), &owner, visual.get(), nullptr);
    // "door_l" and "door_l_damage" make one piece (intact node and damaged node);
    // "door_l_handle_damage" makes a second; "door_damageBone" makes none, so two pieces.
    BoundModel model({"door_l", "door_l_damage", "door_l_handle_damage", "door_damageBone"});
    model.bind(node);
    ASSERT_EQ(node.damagePieces.size(), 2u);
    const gaCarNode::DamagePiece& door = node.damagePieces[0];
    EXPECT_EQ(door.node, model.index("door_l"));
    EXPECT_EQ(door.damagedNode, model.index("door_l_damage"));
    // On "kelvo" the door hinges about (0.75, -0.25, 0) with a 15-degree stop and maximum damage
    // 5, unlike "door_l_damage" on quontel ((0, -1, 0), 35 degrees, 20).
    EXPECT_EQ(door.hingeAxis, elVec3(0.75f, -0.25f, 0));
    EXPECT_FLOAT_EQ(door.maxAngle, 0.26179939f);
    EXPECT_FLOAT_EQ(door.maxDamage, 5.0f);
    EXPECT_EQ(node.nodeRoles[0].damagePiece, 0);  // the intact twin shares the piece
    // "door_l_handle" lies under "door_l": its parent is the door's piece.
    EXPECT_EQ(node.damagePieces[1].parent, 0);
    // A top-level piece has no parent.
    EXPECT_EQ(door.parent, -1);
}

TEST(CarPieces, ImpactStrengthAndReach) {
    PieceRig rig({"bonnet_damage", "boot_damage"});
    rig.piece("bonnet_damage").restPosition = elVec3(0, 0, 2);
    rig.piece("boot_damage").restPosition = elVec3(0, 0, -2);
    // Below the 400 maximum, so updateDamage acts on stored impacts.
    rig.owner.healthValue = 300.0f;
    // Too weak: nothing changes, and the stored impact is used up.
    rig.node->setImpact(elVec3(0, 0, 2), 1.9f);
    rig.node->updateDamage();
    EXPECT_EQ(rig.piece("bonnet_damage").damage, 0.0f);
    EXPECT_EQ(rig.node->impactStrength, 1.9f);  // below 2 the pieces do not even look
    // Strength 8 within 2.5 adds rate x 0.5; the far piece is out of reach.
    rig.node->setImpact(elVec3(0, 0, 1), 8.0f);
    rig.node->updateDamage();
    // The bonnet is 1 from the impact, within 2.5: rate 0.5 times 0.5 gives 0.25. The boot is 3
    // away and gets nothing.
    EXPECT_FLOAT_EQ(rig.piece("bonnet_damage").damage, 0.25f);
    EXPECT_EQ(rig.piece("boot_damage").damage, 0.0f);
    EXPECT_EQ(rig.node->impactStrength, 0.0f);
    // At full health nothing happens, whatever is stored.
    rig.owner.healthValue = rig.owner.healthMax;
    rig.node->setImpact(elVec3(0, 0, 2), 20.0f);
    rig.node->updateDamage();
    EXPECT_FLOAT_EQ(rig.piece("bonnet_damage").damage, 0.25f);
}

using CarPieceWorld = VehicleWorldTest;

TEST_F(CarPieceWorld, WithDestructiblesEveryPieceWithABodyBreaksOffAtTheFirstImpact) {
    HookGuard hooks;
    g_destructibles = true;
    // The flag is true only while the rig is built and reset at 522, so the pieces' bodies are
    // made during construction.
    gaCarDamageServices::destructiblesPresent = &destructiblesOn;
    // The body model gives the bonnet real bounds and the plate bounds under 0.1.
    PieceRig rig({"bonnet_damage", "licensePlate_damage"},
                 {{"bonnet", {0, 1, 2}, -1, {-0.7f, -0.1f, -0.6f}, {0.7f, 0.1f, 0.6f}, {}},
                  {"licensePlate", {0, 0.5f, 2.4f}, -1, {-0.02f, -0.02f, 0}, {0.02f, 0.02f, 0.01f}, {}}});
    g_destructibles = false;
    gaCarNode::DamagePiece& bonnet = rig.piece("bonnet_damage");
    gaCarNode::DamagePiece& plate = rig.piece("licensePlate_damage");
    ASSERT_TRUE(bonnet.body);
    EXPECT_FALSE(plate.body);
    // A piece with a body has maximum damage 0.
    EXPECT_EQ(bonnet.maxDamage, 0.0f);
    // The bonnet box spans 1.4 by 0.2 by 1.2; times 40 that is 13.44.
    EXPECT_NEAR(bonnet.mass, 40.0f * 1.4f * 0.2f * 1.2f, 1e-3f);
    // One point below the maximum is enough for the impact to act.
    rig.owner.healthValue = 399.0f;
    rig.node->setImpact(elVec3(0, 0, 0), 2.0f);
    rig.node->updateDamage();
    EXPECT_TRUE(bonnet.loose);
    EXPECT_TRUE(bonnet.detached);
    EXPECT_EQ(bonnet.mode, 2);
    EXPECT_TRUE(bonnet.body->isInWorld());
    EXPECT_TRUE(plate.loose);
    EXPECT_FALSE(plate.detached);  // no body: it flies off on its own and never detaches
    // A race reset takes the body out of the world and makes the piece whole.
    rig.node->reset();
    EXPECT_FALSE(bonnet.body->isInWorld());
    EXPECT_FALSE(bonnet.loose || bonnet.detached);
}

TEST_F(CarPieceWorld, HingedPieceAtItsStopGainsDamageTwiceAsFast) {
    PieceRig rig({"bonnet_damage", "boot_damage"});
    // The fixture's vehicle moves at 20 along z and is the owner's physics, which drives the loose
    // pieces.
    gaVehiclePhys* v = sampleVehicle();
    rig.owner.phys = v;
    v->setLinearVelocity(elVec3(0, 0, 20));
    gaCarNode::DamagePiece& stop = rig.piece("bonnet_damage");
    gaCarNode::DamagePiece& free = rig.piece("boot_damage");
    stop.loose = free.loose = 1;
    stop.angle = 0.0f;   // falls below its lower stop at once
    free.angle = 0.08f;  // well inside (0, 0.1745)
    rig.node->updateLoosePieces();
    EXPECT_GT(free.damage, 0.0f);
    // Both pieces get the same frame; the one that hit its stop must gain exactly twice the free
    // one's damage and stay clamped at angle 0.
    EXPECT_FLOAT_EQ(stop.damage, 2.0f * free.damage);
    EXPECT_EQ(stop.angle, 0.0f);
}

TEST(CarPieces, FreePieceWithoutBodyRestsAfterASlowBounce) {
    struct Case {
        elVec3 velocity;
        bool rests;
    };
    // A slow bounce, (0.5, -1), comes to rest with zero velocity; a fast one, (3, -4), rebounds
    // upward.
    const Case cases[] = {{{0.5f, -1.0f, 0}, true}, {{3.0f, -4.0f, 0}, false}};
    for (const Case& c : cases) {
        PieceRig rig({"mirror_damage"});
        gaCarNode::DamagePiece& p = rig.piece("mirror_damage");
        // Mode 2 is the mode a detached bonnet gets at 534.
        p.mode = 2;
        p.loose = 1;
        p.velocity = c.velocity;
        p.groundPlane[1] = 1.0f;  // ground y = 0; the piece is below 0.5
        rig.node->updateLoosePieces();
        EXPECT_EQ(p.velocity == elVec3(), c.rests) << c.velocity.x;
        if (!c.rests) EXPECT_GT(p.velocity.y, 0.0f);
    }
}

TEST(CarDamageUpdate, TintSmokeFireAndWobble) {
    PieceRig rig({"bonnet_damage"});
    gaCar car;
    // The node reads the car's gear and level-of-detail request during the damage update.
    rig.node->car = &car;
    car.lodRequest = 0;
    struct Case {
        float f;
        uint32_t tint;
        bool smoke, fire;
    };
    // f is the damage fraction (health is max times 1 - f). Smoke shows at 0.85 and 0.95, fire
    // only at 0.95, nothing at 0.5.
    const Case cases[] = {{0.85f, 56, true, false}, {0.0001f, 254, false, false}, {0.95f, 56, true, true},
                          {0.5f, 137, false, false}};
    for (const Case& c : cases) {
        rig.owner.healthValue = rig.owner.healthMax * (1.0f - c.f);
        rig.node->updateDamage();
        // The grey level fills red, green and blue with alpha 0xFF: tint 56 gives 0x383838FF, 137
        // gives 0x898989FF.
        EXPECT_EQ(rig.visual->getShader()->bodyColour, c.tint * 0x01010100u + 0xFFu) << c.f;
        EXPECT_EQ(rig.node->showSmoke != 0, c.smoke) << c.f;
        EXPECT_EQ(rig.node->showFire != 0, c.fire) << c.f;
    }
    // Gear changes: up into 3 starts the wobble, down from 3 does not.
    rig.owner.healthValue = 200.0f;
    car.gear = 2;
    rig.node->updateDamage();
    rig.node->wobbleTimer = 0.0f;
    car.gear = 3;
    rig.node->updateDamage();
    // Going up from 2 into 3 sets the timer to 0.18; going down from 3 to 2 at 608 leaves it at 0.
    EXPECT_FLOAT_EQ(rig.node->wobbleTimer, 0.18f);
    rig.node->wobbleTimer = 0.0f;
    car.gear = 2;
    rig.node->updateDamage();
    EXPECT_EQ(rig.node->wobbleTimer, 0.0f);
    // A maximum health of 0 counts as no damage.
    rig.owner.healthMax = 0.0f;
    // Written straight to the field, so -5 is not clamped by setHealth.
    rig.owner.healthValue = -5.0f;
    rig.node->updateDamage();
    EXPECT_EQ(rig.visual->getShader()->bodyColour, 0xFFFFFFFFu);
}

TEST(CarDamageLevel, OnlyFiftyOrNinetyPercentLoosens) {
    struct Case {
        float x;
        bool loose;
    };
    // Only exactly 0.5 and 0.9 loosen the pieces; 0.49, 0.95 and 1.0 do not. Every piece's damage
    // becomes maxDamage times x, including the roof's 0.
    const Case cases[] = {{0.5f, true}, {0.49f, false}, {0.9f, true}, {1.0f, false}, {0.95f, false}};
    for (const Case& c : cases) {
        // A new rig per row, so looseness from one row cannot carry into the next.
        PieceRig rig({"bonnet_damage", "roof_damage", "mirror_damage"});
        rig.node->setDamageLevel(c.x, false);
        for (const gaCarNode::DamagePiece& p : rig.node->damagePieces) {
            EXPECT_EQ(p.loose != 0, c.loose) << c.x;
            EXPECT_FLOAT_EQ(p.damage, p.maxDamage * c.x);
        }
        // The body shader's first node-damage value follows the level directly.
        EXPECT_FLOAT_EQ(rig.visual->getShader()->nodeDamage[0], c.x);
    }
}

namespace {

struct PlayedSound {
    int32_t entry;
    float pitch;
};
// Filled by the hook at 647 and cleared at the start of the test.
std::vector<PlayedSound> g_played;

}  // namespace

TEST(CarDamageLevel, LooseningGlassPlaysTheGlassEntryOncePerPiece) {
    HookGuard hooks;
    g_played.clear();
    gaCarDamageServices::playDrivingSound = [](int32_t entry, const elVec3&, float pitch) {
        g_played.push_back({entry, pitch});
    };
    // Two of these three names are treated as glass and play the sound; the bonnet is silent.
    PieceRig rig({"window_l_damage", "brakelight_glass_damage", "bonnet_damage"});
    rig.node->setDamageLevel(0.5f, false);
    // Two glass pieces; the bonnet breaks silently.
    ASSERT_EQ(g_played.size(), 2u);
    for (const PlayedSound& s : g_played) {
        EXPECT_EQ(s.entry, gaCarDamageServices::kGlassSound);
        // Each glass piece plays at a pitch inside [-1, 1].
        EXPECT_GE(s.pitch, -1.0f);
        EXPECT_LE(s.pitch, 1.0f);
    }
    // Already loose: a second loosening plays nothing.
    rig.node->setDamageLevel(0.9f, false);
    EXPECT_EQ(g_played.size(), 2u);
}

namespace {

// Only name, model parent and damaged translation are set; the rest of the pose and all other
// fields keep their defaults, with (0, 0.5, 0) as the default offset.
gaCarDamageBone bone(const char* name, int32_t modelParent, elVec3 damaged = elVec3(0, 0.5f, 0)) {
    gaCarDamageBone b;
    b.name = name;
    b.modelParent = modelParent;
    b.damagedPose.row[3] = damaged;
    return b;
}

}  // namespace

TEST(CarDamageBones, ContributionsBelowAQuarterIgnoredOnceDamaged) {
    struct Case {
        float start, a, expected;
    };
    // Start 0.45 ignores 0.2 but takes 0.25 (to 0.7); start 0.3 still takes 0.05 (to 0.35); 0.9
    // plus 0.5 stops at 1.0.
    const Case cases[] = {{0.45f, 0.2f, 0.45f}, {0.45f, 0.25f, 0.7f}, {0.3f, 0.05f, 0.35f}, {0.9f, 0.5f, 1.0f}};
    for (const Case& c : cases) {
        PieceRig rig({"body"});
        // The skeleton must exist before binding so its bone is matched to the drawn node.
        rig.node->skeleton = std::make_unique<gaCarSkeletal>();
        rig.node->skeleton->bones.push_back(bone("body_damageBone", -1));
        BoundModel model({"body_damageBone"});
        model.bind(*rig.node);
        gaCarDamageBone& b = rig.node->skeleton->bones[0];
        b.damage = c.start;
        rig.node->applyImpactToSkeleton(elVec3(), c.a, 1.0f, 1.0f);
        EXPECT_FLOAT_EQ(b.damage, c.expected) << c.start << " " << c.a;
        // The displayed value is 1.5 times the damage, capped at 1: 0.45 shows 0.675, 0.7 shows
        // 1.0.
        EXPECT_FLOAT_EQ(b.display, std::min(c.expected * 1.5f, 1.0f));
    }
}

TEST(CarDamageBones, BindingHandlesMissingNodesBadParentsAndLoops) {
    PieceRig rig({"body"});
    rig.node->skeleton = std::make_unique<gaCarSkeletal>();
    auto& bones = rig.node->skeleton->bones;
    // Parents are positions in the model's node list (here the drawn order).
    bones.push_back(bone("root", -1));
    bones.push_back(bone("a_damageBone", 2));
    bones.push_back(bone("b_damageBone", 99));       // parent out of range
    bones.push_back(bone("missing_damageBone", 2));  // no node of that name: node -1
    bones.push_back(bone("loop1_damageBone", 0));
    bones.push_back(bone("loop2_damageBone", 4));    // loop1 and loop2 name each other
    // Drawn order gives loop2 0, a 1, root 2, b 3, loop1 4, other 5, so a's parent is root,
    // loop1's parent is loop2 and loop2's is loop1.
    BoundModel model({"loop2_damageBone", "a_damageBone", "root", "b_damageBone", "loop1_damageBone", "other"});
    model.bind(*rig.node);
    gaCarSkeletal& s = *rig.node->skeleton;
    ASSERT_EQ(s.bones.size(), 6u);
    // After binding, records are sorted by node, so the unmatched bone (node -1) comes first.
    EXPECT_EQ(s.bones[0].node, -1);  // sorted by node
    gaCarDamageBone* root = s.recordOfNode(2);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "root");
    // Without the "_damageBone" suffix, root is a plain bone.
    EXPECT_EQ(root->isDamageBone, 0);
    ASSERT_EQ(root->children.size(), 1u);  // the missing bone has no node to add
    // Children hold node indices: 1 is "a".
    EXPECT_EQ(root->children[0], 1);
    // Node 3 is "b", whose parent index 99 is past the list and ends as -1.
    EXPECT_EQ(s.recordOfNode(3)->parent, -1);
    // The impact walk ends although loop1 and loop2 name each other.
    s.recordOfNode(1)->worldPosition = elVec3();
    rig.node->applyImpactToSkeleton(elVec3(), 0.5f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(s.recordOfNode(1)->damage, 0.5f);
    EXPECT_FLOAT_EQ(root->damage, 0.5f);  // one contribution: not divided
    EXPECT_GT(rig.node->getAverageBoneDamage(), 0.0f);
}

TEST(CarDamageBones, LocalHookBendsOnlyWithAnOffsetAndDamage) {
    struct Case {
        elVec3 damagedTranslation;
        float damage;
        bool bends;
    };
    // A 0.5 offset at damage 0.5 bends; a 0.005 offset does not even at full damage, nor does zero
    // damage.
    const Case cases[] = {{{0, 0.5f, 0}, 0.5f, true}, {{0, 0.005f, 0}, 1.0f, false}, {{0, 0.5f, 0}, 0.0f, false}};
    for (const Case& c : cases) {
        gaCarSkeletal s;
        s.bones.push_back(bone("a_damageBone", -1, c.damagedTranslation));
        s.bones[0].node = 0;
        s.bones[0].damage = c.damage;
        // The lookup must be rebuilt after nodes are set, or the hook cannot find the record of
        // node 0.
        s.buildLookup();
        elMatrix43 m;
        EXPECT_EQ(s.adjustLocalBone(nullptr, 0, m), c.bends);
        // Starting from the default matrix, the offset 0.5 times damage 0.5 gives a y of 0.25.
        if (c.bends) EXPECT_FLOAT_EQ(m.row[3].y, 0.25f);
        elMatrix43 world;
        world.row[3] = elVec3(1, 2, 3);
        // The world hook returns false but stores the translation as the bone's world position.
        EXPECT_FALSE(s.adjustWorldBone(nullptr, 0, world));
        EXPECT_EQ(s.bones[0].worldPosition, elVec3(1, 2, 3));
        EXPECT_FALSE(s.adjustLocalBone(nullptr, 7, m));  // no record for that node
    }
}

TEST(CarDamageBones, WholeLocalPassMatchesTheHookBoneByBone) {
    // Bones the pass bends (seven: one group of four and three left over),
    // interleaved with bones it leaves: no damage, no offset, a plain bone
    // without children, and nodes with no record.
    struct Case {
        int32_t node;
        float damage;
        elVec3 damagedTranslation;
        uint8_t isDamageBone;
    };
    const Case cases[] = {{0, 0.5f, {0, 0.5f, 0}, 1},  {1, 0.0f, {0, 0.5f, 0}, 1},  {2, 0.3f, {0.2f, 0, 0.7f}, 1},
                          {3, 1.0f, {0, 0.001f, 0}, 1}, {4, 0.9f, {1, 1, 1}, 1},     {5, 0.7f, {0, 0.5f, 0}, 0},
                          {6, 0.25f, {0, -2, 0}, 1},    {8, 0.6f, {3, 0, 0}, 1},     {9, 0.1f, {0, 0, -1}, 1},
                          {11, 1.0f, {0.5f, 0.5f, 0}, 1}, {12, 0.0f, {0, 0.5f, 4}, 1}};
    // Two identical skeletons: one runs the batch pass, the other the hook node by node.
    gaCarSkeletal whole, single;
    for (gaCarSkeletal* s : {&whole, &single}) {
        for (const Case& c : cases) {
            s->bones.push_back(bone("b_damageBone", -1, c.damagedTranslation));
            gaCarDamageBone& b = s->bones.back();
            b.node = c.node;
            b.damage = c.damage;
            b.isDamageBone = c.isDamageBone;
            b.damagedPose.row[0] = elVec3(0.8f, 0.3f * c.damage, 0.1f);
            b.damagedPose.row[2] = elVec3(-0.2f, 0.4f, 0.9f);
        }
        s->buildLookup();
    }
    // Nodes 7, 10 and 13 have no record.
    constexpr uint32_t kNodes = 14;
    elMatrix43 a[kNodes], b[kNodes];
    for (uint32_t j = 0; j < kNodes; ++j) {
        // Each node starts from a different rotated pose with its y row scaled, so every bend
        // works on distinct input.
        a[j].setYawPitchRoll(0.3f * float(j), 0.1f * float(j), -0.2f * float(j));
        a[j].row[1] = a[j].row[1] * (1.0f + 0.05f * float(j));
        a[j].row[3] = elVec3(float(j), 1, 2);
        b[j] = a[j];
    }
    whole.adjustLocalBones(nullptr, a, kNodes);
    for (uint32_t j = 0; j < kNodes; ++j) single.adjustLocalBone(nullptr, int32_t(j), b[j]);
    int bent = 0;
    for (uint32_t j = 0; j < kNodes; ++j) {
        // Byte comparison, stricter than float equality.
        EXPECT_EQ(std::memcmp(&a[j], &b[j], sizeof(elMatrix43)), 0) << "node " << j;
        if (a[j].row[3] != elVec3(float(j), 1, 2)) ++bent;
    }
    // Bent nodes are 0, 2, 4, 6, 8, 9 and 11; nodes 1 and 12 have no damage, 3 has a tiny offset,
    // 5 is not a damage bone.
    EXPECT_EQ(bent, 7);
    // Both arrays get the same translations before the world pass, so positions can be compared
    // record by record.
    for (uint32_t j = 0; j < kNodes; ++j) a[j].row[3] = b[j].row[3] = elVec3(float(j), -1, 0.5f);
    whole.adjustWorldBones(nullptr, a, kNodes);
    for (uint32_t j = 0; j < kNodes; ++j) single.adjustWorldBone(nullptr, int32_t(j), b[j]);
    for (size_t i = 0; i < whole.bones.size(); ++i) {
        EXPECT_EQ(whole.bones[i].worldPosition, single.bones[i].worldPosition) << "record " << i;
        EXPECT_EQ(whole.bones[i].hasOffset, single.bones[i].hasOffset) << "record " << i;
    }
    // Record 0 is node 0 and takes its world translation.
    EXPECT_EQ(whole.bones[0].worldPosition, elVec3(0, -1, 0.5f));
    EXPECT_EQ(whole.bones[5].worldPosition, elVec3());  // not a damage bone: no position kept
}

namespace {

struct CollisionRig {
    CollisionRig() : pieces({"bonnet_damage"}) {
        car.player = &pieces.owner;
        // Released from the rig's unique_ptr so PieceRig does not destroy it; the car holds it as
        // both its level-0 and body nodes.
        gaCarNode* node = pieces.node.release();
        car.lodNodes[0] = car.bodyNodes = node;
        node->car = &car;
        car.badgeView = 0;
        // Hold starts at 1 so a strong enough hit may trigger the screen effect; rows at 849
        // change it.
        car.screenHitHold = 1.0f;
    }
    PieceRig pieces;
    gaCar car;
};

// Set by the hooks; -1 means not called.
int g_screenView = -1;
float g_screenStrength = -1.0f;
float g_smashStrength = 0.0f;
uint32_t g_scored = 0;

}  // namespace

TEST(CarCollisionDamage, ThresholdScaleScreenEffectAndHealth) {
    HookGuard hooks;
    gaCarDamageServices::collisionScreenEffect = [](int32_t view, float s) {
        g_screenView = view;
        g_screenStrength = s;
    };
    {
        CollisionRig rig;
        // 0.2 does nothing before a crash ...
        rig.car.applyCollisionDamage(0.2f, elVec3(0, 0, 1));
        EXPECT_EQ(rig.car.bodyNodes->impactStrength, 0.0f);
        // ... and after it is scaled by 1000 (in the car's space).
        rig.pieces.owner.crashed = true;
        rig.car.transform.row[3] = elVec3(10, 0, 0);
        rig.car.applyCollisionDamage(0.2f, elVec3(10, 0, 1));
        EXPECT_FLOAT_EQ(rig.car.bodyNodes->impactStrength, 200.0f);
        EXPECT_EQ(rig.car.bodyNodes->impactPoint, elVec3(0, 0, 1));
    }
    struct Case {
        float strength, hold;
        bool local;
        float expected;  // -1: no screen effect
    };
    // Hits at 1.25 do nothing and at 1.3 pass. Effect strength is (s - 0.25) / 19.75: 1.3 gives
    // about 0.053, and reaching 1 takes s = 20, so 30 clamps to 1. A hold of 0.8 or a remote owner
    // gives no effect.
    const Case cases[] = {{1.25f, 1.0f, true, -1.0f},
                          {1.3f, 1.0f, true, (1.3f - 0.25f) / 19.75f},
                          {1.3f, 0.8f, true, -1.0f},
                          {30.0f, 1.0f, true, 1.0f},
                          {5.0f, 1.0f, false, -1.0f}};
    for (const Case& c : cases) {
        CollisionRig rig;
        rig.pieces.owner.local = c.local;
        rig.car.screenHitHold = c.hold;
        g_screenStrength = -1.0f;
        rig.car.applyCollisionDamage(c.strength, elVec3());
        EXPECT_FLOAT_EQ(g_screenStrength, c.expected) << c.strength;
        if (c.expected >= 0.0f) {
            EXPECT_NEAR(g_screenStrength, c.expected, 1e-6f);
            // After firing, the hold drops to 0 and view 0 is the one targeted.
            EXPECT_EQ(rig.car.screenHitHold, 0.0f);
            EXPECT_EQ(g_screenView, 0);
        }
    }
    // A remote player's car has view 12: never an effect for it.
    CollisionRig remote;
    remote.car.badgeView = 12;
    g_screenStrength = -1.0f;
    remote.car.applyCollisionDamage(10.0f, elVec3());
    EXPECT_EQ(g_screenStrength, -1.0f);
}

TEST(CarCollisionDamage, DestructiblesScoreAndScaleByFour) {
    HookGuard hooks;
    g_destructibles = true;
    gaCarDamageServices::destructiblesPresent = &destructiblesOn;
    gaCarDamageServices::smashPoints = [](float s) -> uint32_t {
        g_smashStrength = s;
        return 154u;
    };
    gaCarDamageServices::scoreSmash = [](uint32_t points, int32_t) { g_scored = points; };
    CollisionRig rig;
    rig.car.applyCollisionDamage(3.0f, elVec3());
    g_destructibles = false;
    // The points hook gets the unscaled strength 3, while the stored impact strength is 3 times 4
    // = 12.
    EXPECT_FLOAT_EQ(g_smashStrength, 3.0f);
    EXPECT_EQ(g_scored, 154u);
    EXPECT_FLOAT_EQ(rig.car.bodyNodes->impactStrength, 12.0f);
}

TEST(CarCollisionDamage, HealthFollowsTheBonesOnlyWithASkeleton) {
    CollisionRig rig;
    rig.pieces.owner.healthValue = 123.0f;
    rig.car.applyCollisionDamage(10.0f, elVec3());
    // Without a skeleton a hit leaves health unchanged.
    EXPECT_EQ(rig.pieces.owner.healthValue, 123.0f);
    rig.car.bodyNodes->skeleton = std::make_unique<gaCarSkeletal>();
    rig.car.bodyNodes->skeleton->bones.push_back(bone("a_damageBone", -1));
    rig.car.bodyNodes->skeleton->bones[0].node = 0;
    rig.car.bodyNodes->skeleton->buildLookup();
    rig.car.applyCollisionDamage(20.25f, elVec3());  // t = 1, radius 2.5 around the bone at the origin
    EXPECT_FLOAT_EQ(rig.car.bodyNodes->getAverageBoneDamage(), 1.0f);
    // With average bone damage at 1 health falls to 0.
    EXPECT_EQ(rig.pieces.owner.healthValue, 0.0f);
}

TEST(CarCollisionDamage, DamageLevelSetsHealth) {
    struct Case {
        float fraction, maxHealth, expected;
    };
    // The fraction is clamped to [0, 1] and health becomes max times (1 - fraction): 0.25 gives
    // 300, -0.5 gives 400, NaN counts as 0, and a 0 maximum gives 0.
    const Case cases[] = {{1.2f, 400, 0}, {-0.5f, 400, 400}, {0.25f, 400, 300}, {NAN, 400, 400}, {0.5f, 0, 0}};
    for (const Case& c : cases) {
        CollisionRig rig;
        rig.pieces.owner.healthMax = c.maxHealth;
        rig.car.applyDamageLevel(c.fraction, false);
        EXPECT_FLOAT_EQ(rig.pieces.owner.healthValue, c.expected) << c.fraction;
    }
}

bool g_rumbleAllowed = true;

TEST(CarCollisionDamage, HitsRumbleTheOwnPadUnlessHeldBackDamageLevelsAlways) {
    HookGuard hooks;
    FakeInputManager input;
    gaCarDamageServices::rumbleAllowed = [] { return g_rumbleAllowed; };
    struct Case {
        bool level;  // a damage level instead of a hit
        float strength;
        bool local, allowed;
        int32_t pad;
        int expected;  // rumbles of that pad
    };
    const Case cases[] = {
        {false, 5.0f, true, true, 1, 1},   // a local hit rumbles the player's own pad
        {false, 0.2f, true, true, 0, 0},   // below the threshold nothing happens
        {false, 5.0f, true, false, 0, 0},  // held back by the race
        {false, 5.0f, false, true, 0, 0},  // a remote car has no pad here
        {true, 0.5f, true, false, 2, 1},   // a damage level rumbles even while held back
    };
    for (const Case& c : cases) {
        // The input manager outlives the rows, so each pad's count is cleared first.
        for (FakeInputDevice& d : input.devices) d.rumbles = 0;
        g_rumbleAllowed = c.allowed;
        CollisionRig rig;
        // The owner's index is the pad that should rumble.
        rig.pieces.owner.index = c.pad;
        rig.pieces.owner.local = c.local;
        if (c.level)
            rig.car.applyDamageLevel(c.strength, false);
        else
            rig.car.applyCollisionDamage(c.strength, elVec3());
        for (int32_t pad = 0; pad < 4; ++pad)
            EXPECT_EQ(input.devices[pad].rumbles, pad == c.pad ? c.expected : 0) << c.strength << " " << pad;
    }
    g_rumbleAllowed = true;
}

namespace {

// A device with a damage animation "vehicles/quontel/lod0_damage" whose
// channels are the body model's node names.
class AnimatedDevice : public CarModelDevice {
public:
    bool hasAnimation = true;
    std::vector<std::string> channels;
    // Keeps the last animation path asked for, checked at 1007 and 1042.
    std::string asked;
    bool animationFileExists(const elAnimationResource& t) override {
        asked = t.c_str();
        return hasAnimation;
    }
    bool getAnimationInfo(const elAnimationResource&, int32_t& frames, float& seconds, vectorfast<elName>* names,
                          bool) override {
        // 100 frames at 30 per second; one channel per name in channels.
        frames = 100;
        seconds = 100.0f / 30.0f;
        for (const std::string& c : channels) names->push_back(elName(c.c_str()));
        return true;
    }
};

// Frame 0 of "moved" has its translation off the rest pose; every other
// channel starts at its rest pose (rest translation (0, 1, 0)).
bool samplePose(const char*, const char* channel, float frame, elMatrix43& out) {
    out.setIdentity();
    if (frame == 0.0f) {
        out.row[3] = std::string(channel) == "moved" ? elVec3(0, 1.5f, 0) : elVec3(0, 1, 0);
        return true;
    }
    out.row[0] = elVec3(0, 1, 0);
    out.row[1] = elVec3(-1, 0, 0);
    out.row[3] = elVec3(0, 2, 0);
    return true;
}

}  // namespace

TEST(CarDamageSkeleton, LastFramePoseExceptRowsMovedAtFrameZero) {
    HookGuard hooks;
    gaCarDamageServices::sampleBonePose = &samplePose;
    AnimatedDevice device;
    device.channels = {"still", "moved", "unknown"};
    FakeNode still{"still", {0, 1, 0}, -1, {}, {}, {}};
    // "moved" lies under "still", checked through modelParent at 1016.
    FakeNode moved{"moved", {0, 1, 0}, 0, {}, {}, {}};
    device.models["vehicles/quontel/lod0_paint"] = {still, moved};
    DamageOwner owner;
    elSSP<elVisual3d> visual = new elVisual3d();
    visual->model = "vehicles/quontel/lod0_paint";
    // An empty nodes resource: the skeleton comes from the visual's model alone.
    gaCarNode node(elModelResource(), &owner, visual.get(), nullptr);
    gaCar::setupDamageSkeleton(&node, visual.get());
    gaCarDamageServices::sampleBonePose = nullptr;
    // The paint path's "lod0_paint" becomes "lod0_damage".
    EXPECT_EQ(device.asked, "vehicles/quontel/lod0_damage");
    ASSERT_TRUE(node.skeleton);
    EXPECT_EQ(visual->getSkeletal()->callback, node.skeleton.get());
    const auto& bones = node.skeleton->bones;
    // "unknown" has no node in the body model, so only two bones.
    ASSERT_EQ(bones.size(), 2u);
    EXPECT_EQ(bones[0].damagedPose.row[3], elVec3(0, 2, 0));  // the full last-frame pose
    EXPECT_EQ(bones[0].damagedPose.row[0], elVec3(0, 1, 0));
    // Because "moved" is off its rest pose at frame 0, it keeps its rest translation but still
    // takes the last frame's rotation.
    EXPECT_EQ(bones[1].damagedPose.row[3], elVec3(0, 1, 0));  // keeps its rest translation
    EXPECT_EQ(bones[1].damagedPose.row[0], elVec3(0, 1, 0));  // its rotation still bends
    EXPECT_EQ(bones[1].modelParent, 0);
    // Space is reserved for parents because one bone has one.
    EXPECT_GE(node.skeleton->parents.capacity(), 1u);
}

TEST(CarDamageSkeleton, OnlyRootsReserveNothingAndNoAnimationNoSkeleton) {
    AnimatedDevice device;
    device.models["vehicles/quontel/lod0_paint"] = {{"a", {}, -1, {}, {}, {}}, {"b", {}, -1, {}, {}, {}}};
    DamageOwner owner;
    elSSP<elVisual3d> visual = new elVisual3d();
    visual->model = "vehicles/quontel/lod0_paint";
    gaCarNode roots(elModelResource(), &owner, visual.get(), nullptr);
    gaCar::setupDamageSkeleton(&roots, visual.get());
    ASSERT_TRUE(roots.skeleton);
    // With only root nodes no parent space is reserved.
    EXPECT_EQ(roots.skeleton->parents.capacity(), 0u);

    // Without the animation no skeleton is made, the visual gets none, and average damage reads 0.
    device.hasAnimation = false;
    elSSP<elVisual3d> plain = new elVisual3d();
    plain->model = "vehicles/quontel/lod0_paint";
    gaCarNode none(elModelResource(), &owner, plain.get(), nullptr);
    gaCar::setupDamageSkeleton(&none, plain.get());
    EXPECT_FALSE(none.skeleton);
    EXPECT_FALSE(plain->getSkeletal());
    EXPECT_EQ(none.getAverageBoneDamage(), 0.0f);
    // An id with "_" loses its level-of-detail part.
    plain->model = "vehicles/big_rig/lod1_paint";
    gaCar::setupDamageSkeleton(&none, plain.get());
    // Both paths fit cutting at the first "_" and adding "_damage": "vehicles/quontel/lod0_paint"
    // gives "vehicles/quontel/lod0_damage", "vehicles/big_rig/lod1_paint" gives
    // "vehicles/big_damage".
    EXPECT_EQ(device.asked, "vehicles/big_damage");
}
