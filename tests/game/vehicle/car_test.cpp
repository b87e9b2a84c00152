// The visible car: construction, paint, bad ids, the list operations, the
// wheel records and rider pose, the per-frame update and the reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "carfixture.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualkinds.h"
#include "game/vehicle/carlist.h"
#include "game/vehicle/effects/careffectservices.h"
#include "game/vehicle/handling/collbox.h"

namespace {

// Drives the visible car through doubles and checks what construction, the list, wheel hand-over,
// rider pose, the per-frame update and reset leave behind. CarWorld holds a node-model device and
// a host that installs itself when built, so each case creates a CarWorld first and only then its
// cars, which read host and device while they are constructed. Tests set the host's fields before
// make to pick a construction path. Two globals, gaVehicleGame.eventType and
// gaCarEffectServices::acquirePooledModel, are set inside single tests and put back to -1 and
// nullptr before those tests end.
struct CarWorld {
    CarModelDevice device;
    TestCarHost host;
    CarWorld() {
        // The quontel model is the four-wheeled carNodes list. The trusk list has one front and
        // one rear wheel plus two hand nodes, and building a trusk car sets its owner's kind to 5.
        device.models["vehicles/quontel/nodes"] = carNodes();
        device.models["vehicles/trusk/nodes"] = {
            {"wheel_front", {0, 0.31f, 0.7f}, -1, {}, {}, {}},
            {"wheel_rear", {0, 0.33f, -0.7f}, -1, {}, {}, {}},
            {"hand_l_node", {0.3f, 1.0f, 0.4f}, -1, {}, {}, {}},
            {"hand_r_node", {-0.3f, 1.0f, 0.4f}, -1, {}, {}, {}},
        };
    }
    // The car keeps the owner's address and reads it later (emitSparks follows changes to
    // owner.local), so the owner must outlive the returned car.
    std::unique_ptr<gaCar> make(TestCarOwner& owner, const char* id = "quontel") {
        return std::make_unique<gaCar>(gaVehicleInfo{elName(id)}, &owner);
    }
};

}  // namespace

// With a profile and paint kind 3, the car loads the paint body and copies twelve floats from
// paintColours into the shader. Any other kind, no profile, or a colour outside rows 0 to 3 gives
// the livery body with the paint flag clear.
TEST(CarConstruction, PaintKindChoosesBodyModelAndColours) {
    struct Case {
        bool profile;
        int32_t kind, choice, colour;
        const char* body;
        bool painted;
        int32_t usedChoice;
    };
    const Case cases[] = {
        {true, 3, 2, 0, "vehicles/quontel/lod0_paint", true, 2},
        {true, 0, 2, 0, "vehicles/quontel/lod0_livery", false, 0},
        {false, 0, 0, 0, "vehicles/quontel/lod0_livery", false, 0},
        {true, 3, 9, 1, "vehicles/quontel/lod0_paint", true, 0},  // choice outside 0..5 counts as 0
        {true, 3, 1, -1, "vehicles/quontel/lod0_livery", false, 0},  // colour outside the rows
        {true, 3, 1, 7, "vehicles/quontel/lod0_livery", false, 0},
    };
    for (const Case& c : cases) {
        CarWorld w;
        w.host.hasProfile = c.profile;
        w.host.paintKind = c.kind;
        w.host.paintChoice = c.choice;
        w.host.colour = c.colour;
        TestCarOwner owner;
        auto car = w.make(owner);
        EXPECT_STREQ(car->lodModel[0].c_str(), c.body);
        EXPECT_TRUE(w.device.wasLoaded(c.body));
        EXPECT_TRUE(w.device.wasLoaded("vehicles/quontel/shadow"));
        const elVisualShader& m = *car->bodyVisual->getShader();
        EXPECT_EQ(m.paintFlag != 0, c.painted);
        if (c.painted) {
            // Rows hold six slots per colour and the quontel uses slot 0, so case four (colour 1,
            // choice 9) reads paintColours(6, 0).
            const float* paint = gaCar::paintColours(c.colour * 6 + 0, c.usedChoice);
            // Twelve floats are three shades of RGBA.
            for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(m.floats6[i], paint[i]);
        }
        // For a colour outside the rows the host's paint is never asked for, so paintReads stays
        // 0.
        if (c.colour < 0 || c.colour > 3) EXPECT_EQ(w.host.paintReads, 0);
    }
    // The first entry also heads the fixed-entry table of the next test.
    const float* first = gaCar::paintColours(0, 0);
    EXPECT_FLOAT_EQ(first[0], 0.096f);
    EXPECT_FLOAT_EQ(first[9], 0.451f);
    EXPECT_FLOAT_EQ(first[10], 0.133f);
}

// The four paint entries the art fixes, as (colour row, slot, choice) and the
// dark, mid and light shades; every colour's alpha is 1.
TEST(CarConstruction, FixedPaintEntriesAreExact) {
    struct Case {
        int32_t colour, slot, choice;
        float rgb[9];
    };
    const Case cases[] = {
        {0, 0, 0, {0.096f, 0.137f, 0.040f, 0.164f, 0.176f, 0.062f, 0.405f, 0.451f, 0.133f}},
        {0, 0, 4, {0.882f, 0.000f, 0.179f, 1.000f, 0.533f, 0.000f, 1.000f, 0.836f, 0.196f}},
        {2, 1, 3, {1.000f, 0.896f, 0.706f, 1.000f, 0.961f, 0.922f, 1.000f, 1.000f, 1.000f}},
        {3, 0, 2, {0.059f, 0.059f, 0.059f, 0.196f, 0.196f, 0.196f, 0.353f, 0.332f, 0.249f}},
    };
    for (const Case& c : cases) {
        // Entry {2, 1, 3} reads paintColours(13, 3).
        const float* paint = gaCar::paintColours(c.colour * 6 + c.slot, c.choice);
        for (int32_t shade = 0; shade < 3; ++shade) {
            // paint holds four floats per shade and rgb only three, hence the two strides; alpha
            // is checked on its own line.
            for (int32_t k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(paint[shade * 4 + k], c.rgb[shade * 3 + k]) << c.colour << c.slot << c.choice;
            EXPECT_FLOAT_EQ(paint[shade * 4 + 3], 1.0f);
        }
    }
}

// The body shadow takes the level's shadow colours (the first also as the current
// shadow colour) and its shadow-map model; without a level the record keeps its own.
TEST(CarConstruction, BodyShadowTakesTheLevelsColoursAndShadowMap) {
    // Both paths share the shadow group and shadow token checked after the branch.
    for (bool level : {true, false}) {
        CarWorld w;
        w.host.level = level;
        TestCarOwner owner(2);
        auto car = w.make(owner);
        const elVisualShadow& shadow = *car->bodyVisual->getShadow();
        // A default-built record gives the values kept when no level supplies colours.
        const elVisualShadow defaults;
        if (level) {
            EXPECT_EQ(shadow.colours[0], w.host.shadowColour);
            // currentColour is read through the class, not this record, so the first level colour
            // is set there as well.
            EXPECT_EQ(elVisualShadow::currentColour(), w.host.shadowColour);
            // The level's second colour lands in slot 3.
            EXPECT_EQ(shadow.colours[3], w.host.shadowColour2);
            EXPECT_STREQ(shadow.shadowModel.c_str(), "tracks/tst/tst_d1_shadowmap");
        } else {
            EXPECT_EQ(shadow.colours[0], defaults.colours[0]);
            EXPECT_EQ(shadow.colours[3], defaults.colours[3]);
            EXPECT_FALSE(shadow.shadowModel.isValid());
        }
        // Owner index 2 plus 1024, with or without a level.
        EXPECT_EQ(shadow.shadowGroup, 2 + 1024);
        EXPECT_STREQ(shadow.tokenPair[1].c_str(), "vehicles/quontel/shadow");
    }
}

// The first LOD slot falls to the lod1 livery body when two views are active or the owner is a
// ghost. One view and a live owner keep lod0.
TEST(CarConstruction, SplitScreenAndGhostsTakeLevelOne) {
    struct Case {
        int32_t views;
        bool ghost;
        const char* body;
    };
    for (const Case& c : {Case{1, false, "vehicles/quontel/lod0_livery"}, Case{2, false, "vehicles/quontel/lod1_livery"},
                          Case{1, true, "vehicles/quontel/lod1_livery"}}) {
        CarWorld w;
        w.host.views = c.views;
        TestCarOwner owner;
        owner.ghost = c.ghost;
        auto car = w.make(owner);
        EXPECT_STREQ(car->lodModel[0].c_str(), c.body);
    }
}

// Wheel rest positions are the node positions and wheel[i] points into wheels. The body extent is
// b minus a of the BoundingBox node: (1, 1.4, 2.1) - (-1, 0, -2.1) = (2, 1.4, 4.2).
TEST(CarConstruction, WheelsMirrorAndComeFromTheNodeModel) {
    CarWorld w;
    TestCarOwner owner;
    auto car = w.make(owner);
    EXPECT_EQ(car->wheels[0].restPosition, elVec3(0.8f, 0.3f, 1.5f));
    EXPECT_EQ(car->wheels[1].restPosition, elVec3(-0.8f, 0.3f, 1.5f));
    EXPECT_EQ(car->wheels[3].restPosition, elVec3(-0.8f, 0.35f, -1.4f));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(car->wheel[i], &car->wheels[static_cast<size_t>(i)]);
    EXPECT_EQ(car->bodyExtent, elVec3(2.0f, 1.4f, 4.2f));
    // The body visual's node callback is the car's own bodyNodes object.
    EXPECT_EQ(car->bodyVisual->nodeCb, car->bodyNodes);
    // A four-wheeled model leaves the owner's kind at 0; the trusk sets 5.
    EXPECT_EQ(owner.kind, 0);

    // An empty node list has no wheels and no BoundingBox node.
    w.device.models["vehicles/bare/nodes"] = {};
    TestCarOwner other;
    auto bare = w.make(other, "bare");
    for (const gaCarWheel& wheel : bare->wheels) EXPECT_EQ(wheel.restPosition, elVec3());
    EXPECT_EQ(bare->bodyExtent, elVec3(2.0f, 1.0f, 4.0f));  // no bounds anywhere
    // With no BoundingBox node, the lod0 body's model bounds are used, and the first vector is
    // taken as the extent.
    w.device.bounds["vehicles/bare/lod0_livery"] = {elVec3(0.9f, 0.6f, 2.0f), elVec3(0, 0.6f, 0)};
    auto bounded = w.make(other, "bare");
    EXPECT_EQ(bounded->bodyExtent, elVec3(0.9f, 0.6f, 2.0f));  // half extents, kept as is
}

// An id that contains "grumbo" marks the car, as "xgrumboy" does, while the shorter "grumb" does
// not.
TEST(CarConstruction, GrumboExhaustLightsAndWheelDamage) {
    {
        CarWorld w;
        TestCarOwner owner;
        EXPECT_TRUE(w.make(owner, "xgrumboy")->isGrumboModel);
        EXPECT_FALSE(w.make(owner, "grumb")->isGrumboModel);
    }
    // Each exhaust node gets a light that is held in the views and starts hidden, up to four
    // lights: two exhausts give two lights, six give four.
    for (int exhausts : {2, 6}) {
        CarWorld w;
        w.device.models["vehicles/quontel/nodes"] = carNodes(exhausts);
        TestCarOwner owner;
        auto car = w.make(owner);
        int lights = 0;
        for (auto& l : car->nodeLight)
            if (l) {
                ++lights;
                EXPECT_TRUE(w.host.holds(l.get()));
                EXPECT_FALSE(l->shown);
            }
        EXPECT_EQ(lights, std::min(exhausts, 4));
    }
    // Event type 13 builds one damage visual per wheel, named from the host's event vehicle even
    // though this car is a quontel, and places it at that wheel's rest position. Type 12 leaves
    // all four entries empty.
    for (int32_t event : {13, 12}) {
        CarWorld w;
        gaVehicleGame.eventType = event;
        w.host.eventVehicle = "trusk";
        TestCarOwner owner;
        auto car = w.make(owner);
        // Set back before the assertions, so a failing check cannot leave the global set for later
        // tests.
        gaVehicleGame.eventType = -1;
        ASSERT_EQ(car->wheelDamageVisuals.size(), 4u);
        const char* names[4] = {"vehicles/trusk/wheel_front_l_damage", "vehicles/trusk/wheel_front_r_damage",
                                "vehicles/trusk/wheel_rear_l_damage", "vehicles/trusk/wheel_rear_r_damage"};
        for (int i = 0; i < 4; ++i) {
            const auto& d = car->wheelDamageVisuals[static_cast<size_t>(i)];
            if (event == 13) {
                ASSERT_TRUE(d.visual);
                EXPECT_STREQ(d.visual->model.c_str(), names[i]);
                EXPECT_EQ(d.visual->transform.row[3], car->wheels[static_cast<size_t>(i)].restPosition);
            } else {
                EXPECT_FALSE(d.visual);
            }
        }
    }
}

// With two views, each car's badge goes only into the other player's view: player 0's badge lands
// in view 1, player 1's in view 0, and badgeInView marks that view. A single view gives no badge.
TEST(CarConstruction, SplitScreenBadgeGoesIntoTheOtherViewOnly) {
    CarWorld w;
    w.host.views = 2;
    TestCarOwner first(0), second(1);
    auto a = w.make(first);
    auto b = w.make(second);
    ASSERT_TRUE(a->badgeVisual && b->badgeVisual);
    EXPECT_STRCASEEQ(a->badgeVisual->model.c_str(), "Misc/pbadge/p1");
    EXPECT_EQ(w.host.perView[1], std::vector<elVisual*>{a->badgeVisual.get()});
    EXPECT_EQ(w.host.perView[0], std::vector<elVisual*>{b->badgeVisual.get()});
    EXPECT_TRUE(a->badgeInView[1] && !a->badgeInView[0]);
    CarWorld single;
    TestCarOwner only;
    EXPECT_FALSE(single.make(only)->badgeVisual);
}

// Ids with dot-dot, path separators, a colon, control characters, 200 characters or none at all
// load nothing and leave lodModel empty. The car still has bodyNodes and gets through ghosting,
// update and reset.
TEST(CarConstruction, BadVehicleIdsGiveACarWithoutModels) {
    const std::string longId(200, 'a');
    const char* ids[] = {"..", "../quontel", "a/b", "c:x", "tab\tid", "\x01", longId.c_str(), ""};
    for (const char* id : ids) {
        CarWorld w;
        TestCarOwner owner;
        auto car = w.make(owner, id);
        EXPECT_FALSE(car->lodModel[0].isValid()) << id;
        EXPECT_TRUE(w.device.loaded.empty()) << id;
        ASSERT_TRUE(car->bodyNodes);
        car->setGhosted(true);
        car->update();
        car->reset();
    }
    EXPECT_TRUE(gaCar::isUsableVehicleId("quontel"));
    // rowSlotOf matches the uppercase "GRUMBO" to slot 1 and gives 0 for unknown ids.
    EXPECT_EQ(gaCar::rowSlotOf("GRUMBO"), 1);
    EXPECT_EQ(gaCar::rowSlotOf("vorgatr"), 5);
    EXPECT_EQ(gaCar::rowSlotOf("nothing"), 0);
}

// A car made by the list starts with entry value -1. Ghosting adds and shows its body visual, and
// unghosting removes it.
TEST(CarList, GhostingRefreshAndBrokenWheels) {
    CarWorld w;
    TestCarOwner owner;
    gaCarList list;
    gaCar* car = list.createCar(&owner, gaVehicleInfo{elName("quontel")});
    ASSERT_EQ(list.cars().size(), 1u);
    EXPECT_FLOAT_EQ(list.cars()[0].value, -1.0f);
    car->setGhosted(true);
    EXPECT_TRUE(w.host.holds(car->bodyVisual.get()));
    EXPECT_TRUE(car->bodyVisual->shown);
    // The same value again touches nothing, not even the refresh.
    car->bodyVisual->shown = 0;
    car->lodRefreshPending = 1;
    car->setGhosted(true);
    EXPECT_EQ(car->lodRefreshPending, 1);
    EXPECT_FALSE(car->bodyVisual->shown);
    // No request and no force: nothing.
    car->lodRefreshPending = 0;
    car->lodRequest = 0;
    car->refreshLod(false);
    EXPECT_FALSE(car->bodyVisual->shown);
    list.refreshAllLods();
    EXPECT_FALSE(car->bodyVisual->shown);
    car->refreshLod(true);
    EXPECT_TRUE(car->bodyVisual->shown);
    car->setGhosted(false);
    EXPECT_FALSE(w.host.holds(car->bodyVisual.get()));

    // An index outside 0..3 searches all wheels and returns the first broken one, or -1. An index
    // inside that range only answers for that wheel.
    for (int32_t i : {-1, 4}) EXPECT_EQ(car->findBrokenWheel(i), -1);
    car->wheelDamageVisuals[2].broken = 1;
    EXPECT_EQ(car->findBrokenWheel(-1), 2);
    EXPECT_EQ(car->findBrokenWheel(4), 2);
    EXPECT_EQ(car->findBrokenWheel(1), -1);
    EXPECT_EQ(car->findBrokenWheel(2), 2);

    // The spark count comes back only for a local, non-ghost owner; a remote or ghost owner gets
    // 0.
    EXPECT_EQ(car->emitSparks(elVec3(), elVec3(), 1, 5, false), 5);
    owner.local = false;
    EXPECT_EQ(car->emitSparks(elVec3(), elVec3(), 1, 5, false), 0);
    owner.local = true;
    owner.ghost = true;
    EXPECT_EQ(car->emitSparks(elVec3(), elVec3(), 1, 5, false), 0);
    list.clear();
    EXPECT_TRUE(list.cars().empty());
}

// With event type 13 and two views, the car fills the shared view list and the per-view badge
// lists. Once the list is cleared and destroyed, none of its visuals remain in any view.
TEST(CarTeardown, NothingKeepsADeletedCar) {
    CarWorld w;
    w.host.views = 2;
    gaVehicleGame.eventType = 13;
    TestCarOwner owner;
    {
        gaCarList list;
        gaCar* car = list.createCar(&owner, gaVehicleInfo{elName("quontel")});
        car->setGhosted(true);
        EXPECT_FALSE(w.host.inViews.empty());
        list.clear();
    }
    gaVehicleGame.eventType = -1;
    EXPECT_TRUE(w.host.inViews.empty());
    for (auto& [view, list] : w.host.perView) EXPECT_TRUE(list.empty()) << view;
}

// A hand-over with a world matrix marks the pose as coming from physics. The first state leaves
// previousState at -1, and the given contact point is stored.
TEST(CarWheels, HandOverAndContactPoints) {
    CarWorld w;
    TestCarOwner owner;
    auto car = w.make(owner);
    elMatrix43 world;
    world.row[3] = elVec3(5, 1, 5);
    const elVec3 contact(5, 0, 5);
    car->setWheelContact(0, &world, nullptr, true, 3, &contact, nullptr, 0.1f, 12.0f);
    EXPECT_TRUE(car->wheelPoseFromPhysics);
    EXPECT_EQ(car->wheels[0].state, 3);
    EXPECT_EQ(car->wheels[0].previousState, -1);
    EXPECT_EQ(car->getWheelContactPoint(0), contact);
    // Without a world matrix the old one stays and the fallback pose is due.
    car->setWheelContact(0, nullptr, nullptr, true, 4, nullptr, nullptr, 0.1f, 12.0f);
    EXPECT_FALSE(car->wheelPoseFromPhysics);
    // The centre keeps y 1; subtracting the front-left rest height 0.3 gives the 0.7 contact point
    // checked next.
    EXPECT_EQ(car->wheels[0].worldMatrix.row[3], elVec3(5, 1, 5));
    EXPECT_EQ(car->getWheelContactPoint(0), elVec3(5, 0.7f, 5));  // rest height below the centre
    // Indices -1, 4 and 100 are ignored by both setters, so no wheel takes state 9.
    for (int32_t bad : {-1, 4, 100}) {
        car->setWheelContact(bad, &world, nullptr, true, 9, nullptr, nullptr, 0, 0);
        car->setWheelState(bad, 9, false);
    }
    for (const gaCarWheel& wheel : car->wheels) EXPECT_NE(wheel.state, 9);
}

// Slots 3 and 4 get a per-kind offset added to the given translation, and kinds 0 and 5 add none.
// Slot 1 stores its float in value[0], and indices 9, 10 and -1 change no matrix.
TEST(CarRiderPose, SlotsOffsetsAndIgnoredIndices) {
    struct Case {
        int32_t kind;
        elVec3 left, right;
    };
    const Case cases[] = {{2, {0, 0.02f, -0.07f}, {0, 0.05f, -0.035f}},
                          {3, {0, 0.01f, 0}, {0, 0.01f, -0.01f}},
                          {6, {0.01f, 0.07f, -0.17f}, {-0.04f, 0.08f, -0.175f}},
                          {7, {0, 0, -0.01f}, {0, 0, -0.01f}},
                          {0, {}, {}},
                          {5, {}, {}}};
    for (const Case& c : cases) {
        // A default-built car needs no host. The player is attached by hand and detached before
        // the car goes out of scope.
        gaCar car;
        TestCarOwner owner;
        owner.kind = c.kind;
        car.player = &owner;
        elMatrix43 m;
        m.row[3] = elVec3(1, 2, 3);
        car.setRiderPoseMatrix(3, m, 0.0f);
        car.setRiderPoseMatrix(4, m, 0.0f);
        // For kind 2: (1, 2, 3) + (0, 0.02, -0.07) = (1, 2.02, 2.93).
        EXPECT_EQ(car.riderPose.matrix[3].row[3], elVec3(1, 2, 3) + c.left) << c.kind;
        EXPECT_EQ(car.riderPose.matrix[4].row[3], elVec3(1, 2, 3) + c.right) << c.kind;
        car.setRiderPoseMatrix(1, m, 0.25f);
        EXPECT_FLOAT_EQ(car.riderPose.value[0], 0.25f);
        const gaCarRiderPose before = car.riderPose;
        for (int32_t bad : {9, 10, -1}) car.setRiderPoseMatrix(bad, elMatrix43(), 7.0f);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(car.riderPose.matrix[i], before.matrix[i]);
        car.player = nullptr;
    }
}

// The car fallback pose clears showroomFrom and leaves the rider matrices alone. Each wheel goes
// to its rest translation plus wheelValue in y, moved by the car's translation: wheel 0, with
// wheelValue 0.1 and the car at x 10, sits 0.1 higher and 10 further in x than its rest.
TEST(CarRiderPose, FallbackPoseOfACar) {
    CarWorld w;
    TestCarOwner owner;
    auto car = w.make(owner);
    car->showroomFrom = 6.2831855f;
    for (size_t i = 0; i < 4; ++i) car->wheels[i].wheelValue = 0.1f * static_cast<float>(i + 1);
    car->transform.row[3] = elVec3(10, 0, 0);
    const gaCarRiderPose before = car->riderPose;
    car->computeFallbackPose();
    EXPECT_EQ(car->showroomFrom, 0.0f);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(car->riderPose.matrix[i], before.matrix[i]);
    for (size_t i = 0; i < 4; ++i) {
        const elVec3 rest = car->bodyNodes->wheels[i].restMatrix.row[3];
        EXPECT_NEAR(car->wheels[i].worldMatrix.row[3].y, rest.y + 0.1f * static_cast<float>(i + 1), 1e-6f);
        EXPECT_NEAR(car->wheels[i].worldMatrix.row[3].x, rest.x + 10.0f, 1e-6f);
    }
}

// On a bike the front wheel hangs from rider matrix 1. Its world matrix is that matrix times its
// rest matrix times a rotation about X by 1, compared row by row within 1e-5.
TEST(CarRiderPose, FallbackPoseOfABikeHangsWheelsOnForkAndSwingArm) {
    CarWorld w;
    TestCarOwner owner;
    auto car = w.make(owner, "trusk");
    ASSERT_EQ(owner.kind, 5);
    car->showroomFrom = 1.0f;
    car->computeFallbackPose();
    // Wheel 0 hangs on the fork (matrix 1), wheel 2 on the swing arm (matrix 2).
    const elMatrix43 front = car->riderPose.matrix[1] * (car->bodyNodes->wheels[0].restMatrix * [] {
        elMatrix43 s;
        s.setRotationX(1.0f);
        return s;
    }());
    // Each row is read as three contiguous floats starting at x.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR((&car->wheels[0].worldMatrix.row[r].x)[k], (&front.row[r].x)[k], 1e-5f);
}

TEST(CarUpdate, FramesBlurAndGearChanges) {
    CarWorld w;
    TestCarOwner owner;
    auto car = w.make(owner);
    car->setGhosted(true);
    for (float speed : {2.0f, -2.0f}) {
        car->lateralSpeed = speed;
        car->update();
    }
    EXPECT_EQ(car->fastFrames, 2);
    car->lateralSpeed = 1.8f;
    car->update();
    EXPECT_EQ(car->fastFrames, 0);

    // Blur bytes follow the wheels' contactWeight by magnitude: 6 gives 0, 11 and -20 give 255,
    // and 8.5, halfway between, gives 128.
    struct Blur {
        float spin;
        uint8_t front, rear;
    };
    for (const Blur& b : {Blur{6.0f, 0, 0}, Blur{11.0f, 255, 255}, Blur{8.5f, 128, 128}, Blur{-20.0f, 255, 255}}) {
        // Set on each pass so the update takes the weights as they are.
        car->wheelPoseFromPhysics = 1;
        for (gaCarWheel& wheel : car->wheels) wheel.contactWeight = b.spin;
        // The update's own fallback pose keeps the weights the hand-over left.
        car->update();
        EXPECT_EQ(car->bodyVisual->getShader()->wheelBlur[0], b.front) << b.spin;
        EXPECT_EQ(car->bodyVisual->getShader()->wheelBlur[1], b.rear) << b.spin;
    }

    // The backfire flames play pooled models of a second; their lights show while they run.
    w.device.animationLength = 1.0f;
    gaCarEffectServices::acquirePooledModel = [](int32_t) -> elSSP<elVisual3d> { return new elVisual3d(); };
    // Going from neutral into first draws nothing. First to second draws once from the host's
    // generator, shows the first two exhaust lights and stores the gear in gearPrev. Second back
    // to first sets downshifted.
    car->gear = car->gearPrev = 0;
    car->gear = 1;
    car->update();
    EXPECT_EQ(w.host.mtDraws, 0);  // out of neutral: no draw
    car->gear = 2;
    car->update();
    EXPECT_EQ(w.host.mtDraws, 1);
    EXPECT_TRUE(car->nodeLight[0]->shown);
    EXPECT_TRUE(car->nodeLight[1]->shown);
    EXPECT_EQ(car->gearPrev, 2);
    car->gear = 1;
    car->update();
    EXPECT_TRUE(car->downshifted);
    // The car is destroyed before the pooled-model hook is cleared.
    car.reset();
    gaCarEffectServices::acquirePooledModel = nullptr;
}

// The bumper camera hides the owner's own car when showVehicle is off. With it on, the target
// opacity runs from minAlpha at the inner radius to 1 at the outer one: 0.3 + 0.7 × (6 - 2) / (10
// - 2) = 0.65.
TEST(CarUpdate, BumperCameraFadeAndHide) {
    struct Case {
        bool show;
        int32_t cameraPlayer;
        float distance;
        float target;
        bool visible;
    };
    const Case cases[] = {
        {false, 0, 0.0f, 1.0f, false},  // own car hidden
        {false, 1, 0.0f, 1.0f, true},   // others stay
        {true, 1, 10.0f, 1.0f, true},   // at the outer radius: opaque
        {true, 1, 2.0f, 0.3f, true},    // at the inner radius: minAlpha
        {true, 1, 1.0f, 0.3f, true},    // inside it too
        {true, 1, 6.0f, 0.65f, true},
    };
    for (const Case& c : cases) {
        CarWorld w;
        w.host.bumper = true;
        w.host.camera.player = c.cameraPlayer;
        w.host.camera.showVehicle = c.show;
        w.host.camera.minAlpha = 0.3f;
        w.host.camera.innerRadius = 2.0f;
        w.host.camera.outerRadius = 10.0f;
        w.host.distance = c.distance;
        TestCarOwner owner(0);
        auto car = w.make(owner);
        car->setGhosted(true);
        car->update();
        EXPECT_NEAR(car->opacityTarget, c.target, 1e-6f) << c.distance;
        EXPECT_EQ(car->bodyVisual->shown != 0, c.visible) << c.cameraPlayer;
    }
    // Outer not beyond inner: opaque beyond the outer radius, else minAlpha.
    for (float d : {5.0f, 4.0f}) {
        CarWorld w;
        w.host.bumper = true;
        w.host.camera = {1, true, 0.3f, 5.0f, 5.0f};
        w.host.distance = d;
        TestCarOwner owner(0);
        auto car = w.make(owner);
        car->setGhosted(true);
        car->update();
        EXPECT_FLOAT_EQ(car->opacityTarget, d >= 5.0f ? 1.0f : 0.3f);
    }
}

// A car faded back to full opacity brings its player's collision box back into the
// collision manager's active list; a fade to a lower target leaves it out.
TEST(CarUpdate, FullOpacityReactivatesTheCollisionBox) {
    class BoxOwner : public TestCarOwner {
    public:
        // Returns the stack box so the car can reach it through its player.
        gaColl* carCollisionBox() const override { return box; }
        gaColl* box = nullptr;
    };
    for (float target : {1.0f, 0.5f}) {
        CarWorld w;
        // The manager is created fresh and destroyed again on each pass.
        gaCollManager* coll = gaCollManager::createIfAbsent();
        gaCollCar box(nullptr, nullptr, elVec3(1, 1, 2));
        coll->add(&box);
        BoxOwner owner;
        owner.box = &box;
        auto car = w.make(owner);
        car->opacity = 0.9f;
        car->opacityTarget = target;
        car->opacityFading = 1;
        // Runs at most 200 frames, stopping once the fade reports it is done.
        for (int i = 0; i < 200 && car->opacityFading; ++i) car->update();
        EXPECT_FLOAT_EQ(car->opacity, target);
        EXPECT_EQ(box.active != 0, target == 1.0f) << target;
        const bool listed = std::find(coll->activeList.begin(), coll->activeList.end(), &box) != coll->activeList.end();
        EXPECT_EQ(listed, target == 1.0f) << target;
        // The box is removed from the manager before the manager goes, since the box lives on the
        // stack.
        coll->forget(&box);
        gaCollManager::destroy();
    }
}

// Spark counts by impact speed: 30 and 45 give 16, 15 gives 4 and 3 gives none. The body light
// shows only when sparks were made.
TEST(CarUpdate, ImpactFlashSparkCounts) {
    struct Case {
        float speed;
        int32_t sparks;
    };
    for (const Case& c : {Case{30, 16}, Case{45, 16}, Case{15, 4}, Case{3, 0}}) {
        CarWorld w;
        TestCarOwner owner;
        auto car = w.make(owner);
        EXPECT_EQ(car->showImpactFlash(elVec3(c.speed, 0, 0), elVec3(0, 1, 0), elVec3(1, 1, 1)), c.sparks);
        EXPECT_EQ(car->bodyLight->shown != 0, c.sparks > 0) << c.speed;
    }
}

// A second reset changes none of the sampled fields. Gear goes back to 1, wheel states to -1, and
// wheel 1's rest x to minus frontWheelOffset.x.
TEST(CarReset, TwiceIsOnce) {
    CarWorld w;
    TestCarOwner owner;
    auto car = w.make(owner);
    car->gear = 4;
    car->steerPose = 0.3f;
    car->wheels[1].state = 5;
    car->opacity = 0.2f;
    car->reset();
    // Samples the engine, pose, opacity, countdown and gear values, plus every wheel's matrix
    // rows, state and rest x.
    auto snapshot = [&] {
        std::vector<float> v = {car->engineRpm, car->steerPose, car->opacity, car->countdown,
                                static_cast<float>(car->gear), static_cast<float>(car->gearPrev)};
        for (const gaCarWheel& wheel : car->wheels)
            for (int r = 0; r < 4; ++r)
                for (float f : {wheel.worldMatrix.row[r].x, wheel.worldMatrix.row[r].y, wheel.worldMatrix.row[r].z,
                                static_cast<float>(wheel.state), wheel.restPosition.x})
                    v.push_back(f);
        return v;
    };
    const auto once = snapshot();
    car->reset();
    EXPECT_EQ(snapshot(), once);
    EXPECT_EQ(car->gear, 1);
    EXPECT_EQ(car->wheels[1].state, -1);
    EXPECT_EQ(car->wheels[1].restPosition.x, -car->frontWheelOffset.x);
}
