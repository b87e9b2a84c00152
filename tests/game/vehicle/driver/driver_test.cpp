// The driver and rider: seating by vehicle kind and view count, the driver
// animation table and its layer fields, the ghost layer accessors, the head
// turn and hand IK callbacks, the animation state's reset.
#include <gtest/gtest.h>
#include <strings.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/math/random.h"
#include "engine/visual/animation/animcontroller.h"
#include "engine/visual/visual3d.h"
#include "game/vehicle/driver/drivercallbacks.h"
#include "game/vehicle/driverfixture.h"
#include "game/vehicle/handling/vehiclegame.h"

namespace {

// One expected row for a driver layer: its field in driverLayer and driverLayerTarget, its
// animation name, its layer mode, speed and starting time, and the controller index it was added
// under.
struct LayerRow {
    int32_t field;
    const char* name;
    int32_t mode;
    float speed;
    float start;
    int32_t addedAs;
};

}  // namespace

// A kind-4 rider gets all 26 layers. Controller indices 0 to 8 follow the field order, and the two
// collision layers take indices 9 and 10. Every field after footPlantReverse is therefore two
// higher: backToFront, the tenth field, is layer 11.
TEST(DriverSetup, RiderGetsTheTwentySixLayersInFieldOrder) {
    DriverWorld w;
    DriverOwner owner(4);
    auto car = w.make(owner);
    ASSERT_TRUE(car->driverAnim);
    ASSERT_EQ(car->driverAnim->layers.size(), 26u);
    const LayerRow rows[] = {
        {gaCar::kIdle, "idle", 1, 1.0f, 0, 0},
        {gaCar::kUpToDown, "upToDown", 0, 1.0f, 0, 1},
        {gaCar::kTurnLeftToRight, "turnLeftToRight", 0, 4.0f, 50, 2},
        {gaCar::kLeanLeftToRight, "leanLeftToRight", 0, 3.0f, 50, 3},
        {gaCar::kFootPlant, "footPlant", 1, 2.0f, 50, 4},
        {gaCar::kReverseTop, "reverseTop", 0, 1.0f, 30, 5},
        {gaCar::kReverseBottom, "reverseBottom", 1, 1.0f, 0, 6},
        {gaCar::kReverseTransition, "reverseTransition", 0, 1.0f, 0, 7},
        {gaCar::kFootPlantReverse, "footPlantReverse", 0, 1.0f, 0, 8},
        {gaCar::kBackToFront, "backToFront", 0, 2.0f, 50, 11},
        {gaCar::kInAirTurn, "inAirTurn", 0, 4.0f, 50, 12},
        {gaCar::kInAirPitch, "inAirPitch", 0, 4.0f, 50, 13},
        {gaCar::kInAirLean, "inAirLean", 0, 1.0f, 50, 14},
        {gaCar::kSuperMan, "superMan", 0, 1.0f, 0, 15},
        {gaCar::kSuperManIdle, "superManIdle", 1, 1.0f, 0, 16},
        {gaCar::kTsunami, "tsunami", 0, 1.0f, 0, 17},
        {gaCar::kTsunamiIdle, "tsunamiIdle", 1, 1.0f, 0, 18},
        {gaCar::kLazyBoy, "lazyBoy", 0, 1.0f, 0, 19},
        {gaCar::kNackNackRight, "nackNackRight", 0, 1.0f, 0, 20},
        {gaCar::kNackNackRightIdle, "nackNackRightIdle", 1, 1.0f, 0, 21},
        {gaCar::kNackNackLeft, "nackNackLeft", 0, 1.0f, 0, 22},
        {gaCar::kNackNackLeftIdle, "nackNackLeftIdle", 1, 1.0f, 0, 23},
        {gaCar::kFlail, "flail", 1, 1.0f, 0, 24},
        {gaCar::kCompression, "compression", 0, 3.0f, 50, 25},
        // Added tenth and eleventh, kept in the last two fields.
        {gaCar::kCollisionFrontToBack, "collisionFrontToBack", 0, 0.0f, 40, 9},
        {gaCar::kCollisionLeftToRight, "collisionLeftToRight", 0, 0.0f, 40, 10},
    };
    for (const LayerRow& r : rows) {
        SCOPED_TRACE(r.name);
        // The target kept for each field starts at the same time the layer itself starts at.
        EXPECT_EQ(car->driverLayer[r.field], r.addedAs);
        EXPECT_EQ(car->driverLayerTarget[r.field], r.start);
        elAnimLayer* l = car->driverAnim->layer(car->driverLayer[r.field]);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->mode, r.mode);
        EXPECT_EQ(l->speed, r.speed);
        EXPECT_EQ(l->time, r.start);
        // Each layer's animation is expected to read vehicles/<id>/DriverAnim/<name>.
        EXPECT_TRUE(sameText(l->blendLayer->animation.c_str(), std::string("vehicles/quontel/DriverAnim/") + r.name));
    }
    bool modelLoaded = false;
    // The rider model must be among the models the device was asked to load.
    for (const std::string& m : w.device.loaded) modelLoaded = modelLoaded || sameText(m.c_str(), "drivers/bike/Green/animDriver");
    EXPECT_TRUE(modelLoaded);
    // The device is asked for exactly 26 animations, one per layer.
    EXPECT_EQ(w.device.animations.size(), 26u);
    EXPECT_TRUE(sameText(car->driverVisual->model.c_str(), "drivers/bike/Green/animDriver"));
    EXPECT_EQ(car->driverVisual->getShader()->paintKind, 7);
    ASSERT_TRUE(car->driverIKCallback);
    EXPECT_EQ(car->driverVisual->skeleton->callback, car->driverIKCallback.get());
    EXPECT_EQ(car->driverIKCallback->enabled[0], 0);  // kind 4 rides without the hand grips
    EXPECT_EQ(car->driverIKCallback->enabled[1], 0);
    EXPECT_EQ(car->driverVisual->nodeCb, car->driverNodeCallback.get());
    ASSERT_TRUE(car->driverVisual->getShadow());
    // The rider casts a shadow scaled by 1.2.
    EXPECT_EQ(car->driverVisual->getShadow()->sizeFactor, 1.2f);
}

// Kinds 1, 3, 4, 7 and 8 seat a rider, and kinds 0 and 9 to 12 seat a car driver. Among the
// riders, only kind 4 has the hand grips off. A car driver has no layer controller, no IK callback
// and no rider body. Instead it has one enabled skeleton layer at full weight playing the
// vehicle's animDriver animation.
TEST(DriverSetup, KindChoosesRiderOrCarDriver) {
    struct Case {
        int32_t kind;
        bool rider;
        uint8_t grips;
    };
    const Case cases[] = {{0, false, 0}, {9, false, 0}, {10, false, 0}, {11, false, 0}, {12, false, 0},
                          {1, true, 1},  {3, true, 1},  {4, true, 0},   {7, true, 1},   {8, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DriverWorld w;
        DriverOwner owner(c.kind);
        auto car = w.make(owner);
        ASSERT_TRUE(car->driverVisual);
        if (c.rider) {
            EXPECT_TRUE(car->driverAnim);
            ASSERT_TRUE(car->driverIKCallback);
            EXPECT_EQ(car->driverIKCallback->enabled[0], c.grips);
            EXPECT_TRUE(sameText(car->driverVisual->model.c_str(), "drivers/bike/Green/animDriver"));
        } else {
            EXPECT_FALSE(car->driverAnim);
            EXPECT_FALSE(car->driverIKCallback);
            EXPECT_FALSE(car->riderBody);
            EXPECT_TRUE(sameText(car->driverVisual->model.c_str(), "drivers/car/Green/animDriver"));
            ASSERT_TRUE(car->driverVisual->skeleton);
            ASSERT_EQ(car->driverVisual->skeleton->layers.size(), 1u);
            const elSkeletalBlendLayer& l = *car->driverVisual->skeleton->layers[0];
            EXPECT_TRUE(sameText(l.animation.c_str(), "vehicles/quontel/DriverAnim/animDriver"));
            EXPECT_EQ(l.weight, 1.0f);
            EXPECT_EQ(l.enabled, 1);
        }
    }
}

// A driver visual exists whenever the owner shows its driver. Its model, and with it the layer
// controller, is made only for a local player when there is a single view.
TEST(DriverSetup, OnlyTheLocalPlayerOfOneViewGetsAModel) {
    struct Case {
        int32_t views;
        bool local, show, visual, model;
    };
    const Case cases[] = {
        {1, true, true, true, true},
        {2, true, true, true, false},   // split screen: nobody is drawn in the seat
        {1, false, true, true, false},  // another player
        {1, true, false, false, false}, // the car hides its driver
    };
    for (const Case& c : cases) {
        DriverWorld w;
        w.host.views = c.views;
        DriverOwner owner(4, c.show);
        owner.local = c.local;
        auto car = w.make(owner);
        EXPECT_EQ(static_cast<bool>(car->driverVisual), c.visual);
        // With no visual there is neither a model nor a controller to check.
        if (!car->driverVisual) continue;
        EXPECT_EQ(car->driverVisual->model.isValid(), c.model);
        EXPECT_EQ(static_cast<bool>(car->driverAnim), c.model);
    }
}

// Host colours 0 to 3 pick the Green, Blue, Yellow or Red folder for a car driver (kind 0).
// Colours -1 and 4 lie outside that range and are expected to match just drivers/car/.
TEST(DriverSetup, ColourNamesTheModelFolder) {
    const std::pair<int32_t, const char*> cases[] = {{0, "drivers/car/Green/animDriver"},
                                                     {1, "drivers/car/Blue/animDriver"},
                                                     {2, "drivers/car/Yellow/animDriver"},
                                                     {3, "drivers/car/Red/animDriver"},
                                                     {-1, "drivers/car/"},
                                                     {4, "drivers/car/"}};
    for (const auto& [colour, path] : cases) {
        DriverWorld w;
        w.host.colour = colour;
        DriverOwner owner(0);
        auto car = w.make(owner);
        EXPECT_TRUE(sameText(car->driverVisual->model.c_str(), path)) << colour;
    }
}

// With an id of 50 characters, the visual is still made but no model is set and no animation is
// requested at all.
TEST(DriverSetup, IdTooLongForTheDriverPathsSeatsNobody) {
    DriverWorld w;
    DriverOwner owner(4);
    const std::string id(50, 'a');  // a usable vehicle id whose animation paths do not fit
    auto car = w.make(owner, id.c_str());
    ASSERT_TRUE(car->driverVisual);
    EXPECT_FALSE(car->driverVisual->model.isValid());
    EXPECT_FALSE(car->driverAnim);
    EXPECT_TRUE(w.device.animations.empty());
}

// The physics world is declared first, so it is destroyed last. The rider model is given bounds of
// 0.4 by 0.9 by 0.3, and the rider body is expected to take half of each, 0.2 by 0.45 by 0.15, as
// its half extents.
TEST(DriverSetup, RiderBodyJoinsTheWorldAndLeavesWithTheCar) {
    elPhysWorld world(1.0f / 120.0f);
    DriverWorld w;
    w.device.bounds[elModelResource("drivers/bike/Green/animDriver").c_str()] = {elVec3(0.4f, 0.9f, 0.3f), elVec3()};
    DriverOwner owner(1);
    auto car = w.make(owner);
    ASSERT_TRUE(car->riderBody);
    EXPECT_TRUE(car->riderBody->isInWorld());
    EXPECT_EQ(car->riderHalfExtents, elVec3(0.2f, 0.45f, 0.15f));
    EXPECT_EQ(car->riderActive, 0);
    // A wreck releases the rider and drops its hand grips, and reset() seats it again with the
    // grips back on, as kind 1 has them.
    car->onVehicleWrecked(elVec3(0, 5, 0));
    EXPECT_EQ(car->riderActive, 1);
    EXPECT_EQ(car->driverIKCallback->enabled[0], 0);
    car->reset();
    EXPECT_EQ(car->riderActive, 0);
    EXPECT_EQ(car->driverIKCallback->enabled[1], 1);
    car.reset();  // removes the body from the world before the world goes

    // A rider model without bounds keeps the default half extents.
    w.device.bounds.clear();
    DriverOwner other(2);
    auto plain = w.make(other);
    ASSERT_TRUE(plain->riderBody);
    // With no bounds for the model, each half extent is 0.125.
    EXPECT_EQ(plain->riderHalfExtents, elVec3(0.125f, 0.125f, 0.125f));
}

// A car driver (kind 0) has no layer controller. getAnimLayer then returns false and writes -1 to
// both outputs, and setAnimLayer changes nothing. A rider rejects fields -1, 26 (one past the
// last) and 1000 in the same way.
TEST(DriverLayers, AccessWithoutControllerOrOutsideTheTable) {
    DriverWorld w;
    DriverOwner carOwner(0);
    auto car = w.make(carOwner);
    float t = 5, wt = 5;
    EXPECT_FALSE(car->getAnimLayer(0, t, wt));
    EXPECT_EQ(t, -1.0f);
    EXPECT_EQ(wt, -1.0f);
    car->setAnimLayer(0, 3.0f, 1.0f);  // nothing to set, nothing breaks

    DriverOwner riderOwner(1);
    auto rider = w.make(riderOwner);
    for (int32_t n : {-1, 26, 1000}) {
        t = wt = 5;
        EXPECT_FALSE(rider->getAnimLayer(n, t, wt));
        EXPECT_EQ(t, -1.0f);
        rider->setAnimLayer(n, 1.0f, 1.0f);
    }
}

// setAnimLayer follows the layer's enabled flag. A disabled layer given weight 0 is left as it is,
// and a NaN time or an infinite weight is ignored. A positive weight enables the layer and sets
// its weight and time. A negative weight disables it but keeps the old weight. getAnimLayer then
// reports false.
TEST(DriverLayers, SetAndGetFollowTheEnabledFlag) {
    DriverWorld w;
    DriverOwner owner(1);
    auto car = w.make(owner);
    elAnimController& anim = *car->driverAnim;
    const int32_t field = gaCar::kSuperMan;
    // The weight and enabled flag live on the blend layer, while the time lives on the
    // controller's layer; the test checks both.
    elSkeletalBlendLayer& b = *anim.layer(car->driverLayer[field])->blendLayer;
    b.enabled = 0;
    b.weight = 0.3f;
    anim.layer(car->driverLayer[field])->time = 4.0f;

    car->setAnimLayer(field, 9.0f, 0.0f);  // disabled and weight 0: nothing at all changes
    EXPECT_EQ(anim.layer(car->driverLayer[field])->time, 4.0f);
    EXPECT_EQ(b.weight, 0.3f);
    EXPECT_EQ(b.enabled, 0);

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    car->setAnimLayer(field, nan, 0.5f);
    car->setAnimLayer(field, 2.0f, inf);
    EXPECT_EQ(b.enabled, 0);
    EXPECT_EQ(anim.layer(car->driverLayer[field])->time, 4.0f);

    car->setAnimLayer(field, 7.0f, 0.6f);  // enables with the weight and sets the time
    EXPECT_EQ(b.enabled, 1);
    EXPECT_FLOAT_EQ(b.weight, 0.6f);
    float t = 0, wt = 0;
    EXPECT_TRUE(car->getAnimLayer(field, t, wt));
    EXPECT_EQ(t, 7.0f);
    EXPECT_FLOAT_EQ(wt, 0.6f);

    car->setAnimLayer(field, 1.0f, 0.8f);  // enabled: the weight changes
    EXPECT_FLOAT_EQ(b.weight, 0.8f);
    car->setAnimLayer(field, 3.0f, -1.0f);  // disables and keeps the weight
    EXPECT_EQ(b.enabled, 0);
    EXPECT_FLOAT_EQ(b.weight, 0.8f);
    EXPECT_FALSE(car->getAnimLayer(field, t, wt));
}

// Kind 4 blends the rider in over 0.25 s and every other kind tried over 0.5 s, even with the
// driver hidden (show false).
TEST(DriverLayers, RiderBlendTimeByKind) {
    DriverWorld w;
    for (int32_t kind : {0, 1, 3, 4, 5, 9}) {
        DriverOwner owner(kind, false);
        auto car = w.make(owner);
        EXPECT_EQ(car->getRiderBlendTime(), kind == 4 ? 0.25f : 0.5f) << kind;
    }
}

namespace {

// Node records in the shape a model context binds them.
struct Nodes {
    std::vector<std::string> names;
    std::vector<elModelNodeRecord> records;
    std::vector<int32_t> indices;
    std::vector<elMatrix43> binds;
    // Records hold c_str pointers into names, so names is filled first and never changed
    // afterwards. Each node has parent -1, its own index, and a default bind matrix.
    explicit Nodes(std::vector<std::string> list) : names(std::move(list)) {
        for (size_t i = 0; i < names.size(); ++i) {
            records.push_back(elModelNodeRecord{names[i].c_str(), -1});
            indices.push_back(static_cast<int32_t>(i));
            binds.emplace_back();
        }
    }
};

}  // namespace

// The head turns only when a joints node, a head node and a helmet node all bind, whatever the
// letter case of their names. A head node is found in every case, but without the helmet or the
// joints node its matrix stays at the default.
TEST(DriverHeadTurn, NeedsJointsHeadAndHelmet) {
    struct Case {
        std::vector<std::string> names;
        bool turns;
    };
    const Case cases[] = {
        {{"Driver_JNTs", "RedTeamDriver_Head", "RedTeamDriver_Helmet"}, true},
        {{"driver_jnts", "redteamdriver_head", "REDTEAMDRIVER_HELMET"}, true},  // names bind in any case
        {{"Driver_JNTs", "RedTeamDriver_Head"}, false},                           // no helmet: no head turn
        {{"RedTeamDriver_Head", "RedTeamDriver_Helmet"}, false},                  // no joints node
    };
    for (const Case& c : cases) {
        Nodes n(c.names);
        gaCar::DriverNodeCallback cb;
        cb.bindNodes(n.records.data(), n.indices.data(), n.binds.data(), static_cast<uint32_t>(n.names.size()), nullptr);
        // A quarter turn of π/2 radians makes the head's forward row point along x while its up
        // row stays on y.
        cb.headLookAngle = 1.5707964f;
        std::vector<elMatrix43> m(n.names.size());
        cb.updateNodes(0, m.data(), nullptr, static_cast<uint32_t>(m.size()));
        const int32_t head = cb.headNode;
        ASSERT_GE(head, 0);
        // Any change from a default matrix counts as a turn.
        const bool turned = !(m[static_cast<size_t>(head)] == elMatrix43());
        EXPECT_EQ(turned, c.turns) << c.names.size();
        if (c.turns) {
            // A quarter turn about the head's own up axis: forward swings sideways.
            EXPECT_NEAR(std::fabs(m[static_cast<size_t>(head)].row[2].x), 1.0f, 1e-5f);
            EXPECT_NEAR(m[static_cast<size_t>(head)].row[1].y, 1.0f, 1e-5f);
        }
    }
}

namespace {

// An arm: shoulder 0 <- upper arm 1 <- forearm 2 <- hand 3 <- fingers 4, 5 (5 below 4);
// the other side mirrors it at 6..11.
struct Arm {
    std::vector<std::string> names{"Shoulder", "LeftArm", "LeftForeArm", "LeftHand", "LeftFinger", "LeftTip",
                                   "RShoulder", "RightArm", "RightForeArm", "RightHand", "RightFinger", "RightTip"};
    // Parents of the two mirrored arms: 0 to 5 on the left and 6 to 11 on the right, with each
    // shoulder at the root. World positions put bone i at (i, 1, 0).
    std::vector<int32_t> parents{-1, 0, 1, 2, 3, 4, -1, 6, 7, 8, 9, 10};
    std::vector<elModelNodeRecord> records;
    std::vector<elMatrix43> world;
    Arm() {
        for (size_t i = 0; i < names.size(); ++i) {
            records.push_back(elModelNodeRecord{names[i].c_str(), parents[i]});
            elMatrix43 m;
            m.row[3] = elVec3(static_cast<float>(i), 1, 0);
            world.push_back(m);
        }
    }
    void bind(gaCar::DriverIKCallback& cb) {
        cb.bindBoneNames(records.data(), nullptr, parents.data(), static_cast<uint32_t>(names.size()));
    }
};

}  // namespace

// Binding finds LeftHand (3) with forearm 2 and upper arm 1, and the bones hanging below each
// hand. The target (3, 3, 0) lies 2 above the hand at (3, 1, 0). The hand and its fingers move the
// full 2, the forearm 0.75 of it (1.5, to y 2.5), the upper arm half of it (1, to y 2), and the
// shoulder none.
TEST(DriverHandIK, PullsHandChainAndArm) {
    Arm arm;
    gaCar::DriverIKCallback cb(nullptr);
    arm.bind(cb);
    EXPECT_EQ(cb.hand[0].bone, 3);
    EXPECT_EQ(cb.hand[0].parent, 2);
    EXPECT_EQ(cb.hand[0].grandparent, 1);
    EXPECT_EQ(cb.chain[0], (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(cb.chain[1], (std::vector<int32_t>{10, 11}));
    cb.target[0] = elVec3(3, 3, 0);  // the left hand goes up by 2
    cb.finalPass(arm.world.data(), arm.parents.data(), static_cast<uint32_t>(arm.world.size()));
    EXPECT_EQ(arm.world[3].row[3], elVec3(3, 3, 0));
    EXPECT_EQ(arm.world[4].row[3], elVec3(4, 3, 0));
    EXPECT_EQ(arm.world[5].row[3], elVec3(5, 3, 0));
    EXPECT_EQ(arm.world[2].row[3], elVec3(2, 2.5f, 0));
    EXPECT_EQ(arm.world[1].row[3], elVec3(1, 2, 0));
    EXPECT_EQ(arm.world[0].row[3], elVec3(0, 1, 0));
    EXPECT_EQ(arm.world[9].row[3], elVec3(9, 1, 0));  // no target (0, 0, 0): the right hand stays
}

TEST(DriverHandIK, CasesThatLeaveTheArmAlone) {
    {  // a hand bone named in lower case does not bind
        Arm arm;
        arm.names[3] = "lefthand";
        // The record is pointed at the new string, since assigning the name can replace the text
        // its old pointer reached.
        arm.records[3].name = arm.names[3].c_str();
        gaCar::DriverIKCallback cb(nullptr);
        arm.bind(cb);
        // Unlike the head-turn nodes, hand bones need their exact case; the right hand still binds
        // at 9.
        EXPECT_EQ(cb.hand[0].bone, -1);
        EXPECT_EQ(cb.hand[1].bone, 9);
    }
    {  // a wrecked rider keeps the animated hands
        Arm arm;
        gaCar::DriverIKCallback cb(nullptr);
        arm.bind(cb);
        cb.enabled[0] = cb.enabled[1] = 0;
        cb.target[0] = cb.target[1] = elVec3(1, 1, 1);
        const auto before = arm.world;
        // With both grips off, finalPass leaves every world matrix exactly as it was, even though
        // both hands have targets.
        cb.finalPass(arm.world.data(), arm.parents.data(), static_cast<uint32_t>(arm.world.size()));
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(arm.world[i], before[i]);
    }
    {  // a parent but no grandparent: the forearm takes 0.75 of the pull
        Arm arm;
        arm.parents[2] = -1;
        gaCar::DriverIKCallback cb(nullptr);
        arm.bind(cb);
        EXPECT_EQ(cb.hand[0].grandparent, -1);
        // The pull here is 4 (y from 1 to 5), so the forearm rises 3 to y 4. The upper arm, no
        // longer its parent, stays at y 1.
        cb.target[0] = elVec3(3, 5, 0);
        cb.finalPass(arm.world.data(), arm.parents.data(), static_cast<uint32_t>(arm.world.size()));
        EXPECT_EQ(arm.world[2].row[3], elVec3(2, 4, 0));
        EXPECT_EQ(arm.world[1].row[3], elVec3(1, 1, 0));
    }
}

// If the hand or the forearm is its own parent, binding stops before the right arm is reached. A
// loop among the fingers or above the forearm still lets both arms bind. Either way the left chain
// stays within the 12 bones, and finalPass must still return.
TEST(DriverHandIK, LoopingParentsEndTheBinding) {
    struct Case {
        std::vector<int32_t> parents;
        int32_t leftParent;
        bool rightBound;
    };
    const Case cases[] = {
        {{-1, 0, 1, 3, 3, 4, -1, 6, 7, 8, 9, 10}, -1, false},  // the hand is its own parent
        {{-1, 0, 2, 2, 3, 4, -1, 6, 7, 8, 9, 10}, 2, false},   // the forearm is its own parent
        {{-1, 0, 1, 2, 5, 4, -1, 6, 7, 8, 9, 10}, 2, true},    // fingers loop below the hand
        {{2, 0, 1, 2, 3, 4, 11, 6, 7, 8, 9, 10}, 2, true},     // the arm loops above the hand
    };
    for (const Case& c : cases) {
        Arm arm;
        arm.parents = c.parents;
        gaCar::DriverIKCallback cb(nullptr);
        arm.bind(cb);
        EXPECT_EQ(cb.hand[0].parent, c.leftParent);
        EXPECT_EQ(cb.chain[1].empty(), !c.rightBound);
        EXPECT_LE(cb.chain[0].size(), arm.names.size());
        cb.target[0] = cb.target[1] = elVec3(1, 2, 3);
        cb.finalPass(arm.world.data(), arm.parents.data(), static_cast<uint32_t>(arm.world.size()));
    }
}

// A new state starts with footPlantState 2 and fallStartHeight -9999. reset() advances the
// caller's random state by one step and uses its low 16 bits to set the glance delay between 10
// and 25 s: 0 gives 10 and 0xFFFF gives 25. It keeps the foot plant, the steering pose and the
// glance queue. It clears superman, sets the chain delay to 0.5 and lookByte to 1.
TEST(DriverAnimState, ResetDrawsTheGlanceDelayAndClearPoseOnlyTricks) {
    gaCarDriverAnimState s;
    EXPECT_EQ(s.footPlantState, 2);
    EXPECT_EQ(s.fallStartHeight, -9999.0f);
    s.footPlantState = 3;
    s.steerPoseValue = 0.4f;
    s.superMan = 1;
    s.trickChainDelay = 2.0f;
    s.glanceQueue.push_back(0.5f);
    uint32_t random = 12345;
    const uint32_t next = elRandom::step(12345u);
    s.reset(random);
    EXPECT_EQ(random, next);  // one draw of the shared generator
    EXPECT_FLOAT_EQ(s.glanceDelay, 10.0f + 15.0f * static_cast<float>(next & 0xFFFFu) / 65535.0f);
    EXPECT_EQ(s.footPlantState, 3);  // kept
    EXPECT_EQ(s.steerPoseValue, 0.4f);
    EXPECT_EQ(s.superMan, 0);
    EXPECT_EQ(s.trickChainDelay, 0.5f);
    EXPECT_EQ(s.glanceQueue.size(), 1u);
    EXPECT_EQ(s.lookByte, 1);

    s.lazyBoy = 1;
    s.trickPhase = 3;
    s.landingTimer = 2.0f;
    // clearPose() ends a trick's pose, clearing the lazy boy and its phase, but leaves the landing
    // timer running.
    s.clearPose();
    EXPECT_EQ(s.lazyBoy, 0);
    EXPECT_EQ(s.trickPhase, 0);
    EXPECT_EQ(s.landingTimer, 2.0f);
}
