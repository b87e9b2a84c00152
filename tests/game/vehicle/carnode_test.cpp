// The car's node tree: vehicle kinds from the node model, node roles from the
// drawn model's names, and the per-frame node edits.
#include <gtest/gtest.h>

#include <cmath>

#include "carfixture.h"
#include "engine/visual/visual3d.h"

namespace {

// Three wheel arrangements for the node model: the shared four-wheel set from carNodes(0), one
// front and one rear wheel, or no nodes at all.
enum Layout { kPairs, kSingles, kNoWheels };

// kSingles gives two root nodes (parent -1) at z 0.7 and -0.7; kNoWheels returns an empty list, so
// that model has no nodes whatever.
std::vector<FakeNode> wheelsOf(Layout layout) {
    if (layout == kPairs) return carNodes(0);
    if (layout == kSingles)
        return {{"wheel_front", {0, 0.3f, 0.7f}, -1, {}, {}, {}}, {"wheel_rear", {0, 0.32f, -0.7f}, -1, {}, {}, {}}};
    return {};
}

// One row of the kind table: the id goes into "vehicles/<id>/nodes", and the row gives the
// expected kind, checked on both owner and node, and whether lowerForksOnBody must be set.
struct KindCase {
    const char* id;
    Layout layout;
    int32_t kind;
    bool forksOnBody;
};

}  // namespace

TEST(CarNodeKind, ModelNameAndWheelLayoutDecideTheKind) {
    // The same id can give different kinds by layout ("trusk" 5 with singles but 0 with pairs,
    // "mokra1" 2 against 0), while "frennik" and "zepna" keep theirs with any layout, and
    // "skyvrolt_zepna" gives 7 like "zepna" rather than 8 like "skyvrolt".
    const KindCase cases[] = {
        {"quontel", kPairs, 0, false},     {"skyvrolt", kPairs, 8, false},  {"vrolt", kSingles, 1, false},
        {"plainbike", kSingles, 1, false}, {"mokra1", kSingles, 2, false},  {"vandril", kSingles, 3, false},
        {"frennik", kPairs, 4, true},      {"frennik", kSingles, 4, true},  {"frennik", kNoWheels, 4, true},
        {"trusk", kSingles, 5, true},      {"trusk", kPairs, 0, false},     {"hopsca", kSingles, 6, false},
        {"zepna", kPairs, 7, false},       {"zepna", kSingles, 7, false},   {"vorgaty", kPairs, 9, false},
        {"vorgatr", kPairs, 10, false},    {"vorgatg", kPairs, 11, false},  {"grumbo", kPairs, 12, false},
        {"mokra1", kPairs, 0, false},      {"skyvrolt_zepna", kPairs, 7, false},
    };
    for (const KindCase& c : cases) {
        // Device and owner are built inside the loop, so no model or kind from an earlier row
        // carries over.
        CarModelDevice device;
        const std::string name = std::string("vehicles/") + c.id + "/nodes";
        device.models[name] = wheelsOf(c.layout);
        TestCarOwner owner;
        // Seeded with -99 so the check proves the constructor wrote the kind to the owner rather
        // than leaving a default that happens to match.
        owner.kind = -99;
        gaCarNode node(elModelResource(name.c_str()), &owner, nullptr, nullptr);
        // The id and layout go into the failure message so a failing row can be told apart, since
        // "frennik", "trusk", "zepna" and "mokra1" appear more than once.
        EXPECT_EQ(owner.kind, c.kind) << c.id << " layout " << c.layout;
        EXPECT_EQ(node.kind(), c.kind) << c.id;
        EXPECT_EQ(node.lowerForksOnBody != 0, c.forksOnBody) << c.id;
    }
}

TEST(CarNodeConstruction, WheelPositionsLayoutsAndNestedWheels) {
    CarModelDevice device;
    // A single front wheel hangs under a fork node: its position walks up the parents.
    device.models["vehicles/bike/nodes"] = {
        {"forks", {0, 0.5f, 0.6f}, -1, {}, {}, {}},
        {"wheel_front", {0, -0.2f, 0.1f}, 0, {-0.1f, -0.3f, -0.3f}, {0.1f, 0.3f, 0.3f}, {}},
        {"wheel_rear", {0, 0.3f, -0.7f}, -1, {-0.1f, -0.3f, -0.3f}, {0.1f, 0.3f, 0.3f}, {}},
    };
    TestCarOwner owner;
    // The front wheel's parent is node 0 ("forks"), so its position sums the two translations: (0,
    // 0.5, 0.6) + (0, -0.2, 0.1) = (0, 0.3, 0.7), which the checks below expect; single wheels
    // give layout 1 at both ends.
    gaCarNode bike(elModelResource("vehicles/bike/nodes"), &owner, nullptr, nullptr);
    EXPECT_EQ(bike.frontWheelLayout, 1);
    EXPECT_EQ(bike.rearWheelLayout, 1);
    EXPECT_FLOAT_EQ(bike.frontWheelPosition.y, 0.3f);
    EXPECT_FLOAT_EQ(bike.frontWheelPosition.z, 0.7f);
    // The rest matrix keeps the node's own translation.
    EXPECT_FLOAT_EQ(bike.wheels[0].restMatrix.row[3].z, 0.1f);
    EXPECT_NEAR(bike.wheels[0].size, 0.7f * 0.2f, 1e-6f);

    // A parent loop cannot hold the walk.
    device.models["vehicles/loop/nodes"] = {
        {"a", {0, 1, 0}, 1, {}, {}, {}},
        {"wheel_front", {0, 0, 0}, 0, {}, {}, {}},
    };
    // "a" names node 1 as its parent and "wheel_front" names node 0, a cycle; construction must
    // still finish and find the single front wheel.
    gaCarNode loop(elModelResource("vehicles/loop/nodes"), &owner, nullptr, nullptr);
    EXPECT_EQ(loop.frontWheelLayout, 1);

    CarModelDevice empty;
    // Nothing is registered under "vehicles/none/nodes", so no wheels are found: both layouts stay
    // -1 and the front position stays the zero vector.
    gaCarNode none(elModelResource("vehicles/none/nodes"), &owner, nullptr, nullptr);
    EXPECT_EQ(none.frontWheelLayout, -1);
    EXPECT_EQ(none.rearWheelLayout, -1);
    EXPECT_EQ(none.frontWheelPosition, elVec3());
}

TEST(CarNodeConstruction, ExhaustFramesAreNormalisedAndSmokeNodesNeverCount) {
    CarModelDevice device;
    std::vector<FakeNode> nodes = carNodes(2);
    // These names contain "smoke" and must not add exhaust frames, so the count below stays two.
    nodes.push_back({"exhaust_smoke", {0, 0, 0}, -1, {}, {}, {}});
    nodes.push_back({"smoke_exhaust2", {0, 0, 0}, -1, {}, {}, {}});
    // Looked up at 103 as "wing_l_pivot", so a named-matrix search matches this longer node name;
    // getLeftWingPivot returns its matrix with x 0.5.
    nodes.push_back({"wing_l_pivot_node", {0.5f, 1, 0}, -1, {}, {}, {}});
    nodes.push_back({"door_pivot", {0.9f, 0.5f, 0.2f}, -1, {}, {}, {}});
    nodes.push_back({"bumper_f_ground", {0, 0.1f, 2.2f}, -1, {}, {}, {}});
    nodes.push_back({"headlight_exhaust", {0, 0, 0}, -1, {}, {}, {}});
    device.models["vehicles/quontel/nodes"] = nodes;
    TestCarOwner owner;
    gaCarNode node(elModelResource("vehicles/quontel/nodes"), &owner, nullptr, nullptr);
    ASSERT_EQ(node.exhaustFrames.size(), 2u);
    // Each of the three basis rows must come out at unit length, whatever scale the source node
    // carried.
    for (const elMatrix43& f : node.exhaustFrames)
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(f.row[r].length(), 1.0f, 1e-6f);
    elMatrix43 pivot;
    EXPECT_TRUE(node.findNamedMatrix("wing_l_pivot", pivot));
    EXPECT_FLOAT_EQ(node.getLeftWingPivot().row[3].x, 0.5f);
    // A null name returns false instead of matching a node.
    EXPECT_FALSE(node.findNamedMatrix(nullptr, pivot));
    elVec3 door;
    EXPECT_TRUE(node.findPivot("door", door));
    EXPECT_FLOAT_EQ(door.x, 0.9f);
    // "bumper_f_ground" fills ground point 1, taking the node's z of 2.2.
    EXPECT_FLOAT_EQ(node.groundPoints[1].position.z, 2.2f);
    EXPECT_TRUE(node.hasBoundingBox);
}

TEST(CarNodeBinding, NamesGiveRoles) {
    CarModelDevice device;
    device.models["vehicles/quontel/nodes"] = carNodes();
    TestCarOwner owner;
    gaCarNode node(elModelResource("vehicles/quontel/nodes"), &owner, nullptr, nullptr);
    // Indices are positions in this list. "shock_front_r" and "shock_FR" both name the front-right
    // shock; the expected slot holds "shock_front_r", the one listed first. Of "door_damage" and
    // "door_damageBone" only the first makes a damage piece.
    BoundModel model({"body", "shock_FL", "shock_front_r", "shock_FR", "wheel_front_l", "wheel_front_r",
                      "wheel_rear_l", "wheel_rear_r", "wheel_front_l_glow", "door_damage", "door_damageBone",
                      "fan1", "fan2_glow", "Caliper_L", "engine"});
    model.bind(node);
    EXPECT_EQ(node.suspNode(gaCarNode::kShockFL), model.index("shock_FL"));
    EXPECT_EQ(node.suspNode(gaCarNode::kShockFR), model.index("shock_front_r"));
    EXPECT_EQ(node.suspNode(gaCarNode::kCaliperL), model.index("Caliper_L"));
    EXPECT_EQ(node.suspNode(gaCarNode::kEngine), model.index("engine"));
    ASSERT_EQ(node.damagePieces.size(), 1u);
    EXPECT_EQ(node.damagePieces[0].node, model.index("door_damage"));
    ASSERT_EQ(node.fans.size(), 1u);
    EXPECT_EQ(node.fans[0].glowNode, -1);  // "fan2_glow" with one fan does nothing
    // Wheel slots run front-left 0, front-right 1, rear-left 2, rear-right 3, as checked here and
    // at 135.
    EXPECT_EQ(node.wheels[0].node, model.index("wheel_front_l"));
    EXPECT_EQ(node.wheels[3].node, model.index("wheel_rear_r"));
    EXPECT_EQ(node.wheels[0].glowNode, model.index("wheel_front_l_glow"));
    // The bound wheel keeps its measured position.
    EXPECT_FLOAT_EQ(node.wheels[1].bindMatrix.row[3].x, -0.8f);
    // nodeRoles is indexed by the drawn model's node index and gives the wheel slot for that node.
    EXPECT_EQ(node.nodeRoles[static_cast<size_t>(model.index("wheel_rear_l"))].wheel, 2);
}

TEST(CarNodeBinding, ShadowWheelFrontTakesTheLeftSlotOnBikesOnly) {
    CarModelDevice device;
    device.models["vehicles/trusk/nodes"] = wheelsOf(kSingles);
    device.models["vehicles/quontel/nodes"] = carNodes();
    TestCarOwner owner;
    // bindAlt binds the shadow model: node 0 is "wheel_front", 1 "lowerForks", 2 the left wing
    // damage node.
    BoundModel shadow({"wheel_front", "lowerForks", "shadow_wing_l_damage"});
    gaCarNode bike(elModelResource("vehicles/trusk/nodes"), &owner, nullptr, nullptr);
    // "trusk" with single wheels is kind 5 in the table above; here "wheel_front" fills the
    // kShadowWheelFrontL slot and kShadowWheelFront stays -1.
    shadow.bindAlt(bike);
    EXPECT_EQ(bike.partNode(gaCarNode::kShadowWheelFrontL), 0);
    EXPECT_EQ(bike.partNode(gaCarNode::kShadowWheelFront), -1);
    EXPECT_EQ(bike.partNode(gaCarNode::kShadowLowerForks), 1);
    EXPECT_EQ(bike.shadowWingDamage[0], 2);
    // On the four-wheel car the same name leaves the left slot at -1, while the wing damage node
    // is taken either way.
    gaCarNode car(elModelResource("vehicles/quontel/nodes"), &owner, nullptr, nullptr);
    shadow.bindAlt(car);
    EXPECT_EQ(car.partNode(gaCarNode::kShadowWheelFrontL), -1);
    EXPECT_EQ(car.shadowWingDamage[0], 2);
}

TEST(CarNodeUpdate, GlowWheelsFadeWithTheCarPlainWheelsStayDrawn) {
    CarModelDevice device;
    device.models["vehicles/quontel/nodes"] = carNodes();
    TestCarHost host;
    TestCarOwner owner;
    gaCar car(gaVehicleInfo{elName("quontel")}, &owner);
    gaCarNode& node = *car.bodyNodes;
    // Indices 0 to 3: two wheels, the left wheel's glow node and "door", which gets no wheel role.
    BoundModel model({"wheel_front_l", "wheel_front_r", "wheel_front_l_glow", "door"});
    model.bind(node);
    // Full glow on a fully faded car.
    node.glowLevel = 1.0f;
    car.opacity = 0.0f;
    std::vector<elMatrix43> m(4);
    // Bytes start at 7 so a written value can be told apart from one left untouched.
    std::vector<uint8_t> alpha(4, 7);
    node.updateNodes(0, m.data(), alpha.data(), 4);
    EXPECT_EQ(alpha[1], 255);  // visible wheel without glow node
    EXPECT_EQ(alpha[2], 0);    // glow fades with the body
    EXPECT_EQ(alpha[3], 0);
    // A hidden wheel gets byte 0 even at full opacity, while the glow node rises to 255.
    node.wheels[1].visible = 0;
    car.opacity = 1.0f;
    node.updateNodes(0, m.data(), alpha.data(), 4);
    EXPECT_EQ(alpha[1], 0);
    EXPECT_EQ(alpha[2], 255);
    EXPECT_NEAR(m[2].row[0].length(), 1.085f, 1e-5f);
}

TEST(CarNodeUpdate, FansTurnSlowlyWithTheThrottleReleasedAndGlowStaysInRange) {
    CarModelDevice device;
    device.models["vehicles/quontel/nodes"] = carNodes();
    TestCarOwner owner;
    gaCarNode node(elModelResource("vehicles/quontel/nodes"), &owner, nullptr, nullptr);
    BoundModel model({"fan1"});
    model.bind(node);
    ASSERT_EQ(node.fans.size(), 1u);
    // 600 frames with the throttle held, then 600 released, so the spin has time to settle before
    // the check.
    for (int i = 0; i < 600; ++i) node.updateFan(node.fans[0], true);
    for (int i = 0; i < 600; ++i) node.updateFan(node.fans[0], false);
    const float before = node.fans[0].angle;
    node.updateFan(node.fans[0], false);
    // Even long after release the spin stays at least 0.01, so the angle still changes on the next
    // call.
    EXPECT_GE(node.fans[0].spin, 0.01f);
    EXPECT_NE(node.fans[0].angle, before);
    // A large rate of either sign, rising and falling; each update must leave glowLevel clamped to
    // [0, 1].
    for (float rate : {5.0f, -5.0f}) {
        node.glowRate = rate;
        node.glowRising = 1;
        node.update(false, false, 0.0f);
        EXPECT_GE(node.glowLevel, 0.0f);
        EXPECT_LE(node.glowLevel, 1.0f);
        node.glowRising = 0;
        node.update(false, false, 0.0f);
        EXPECT_GE(node.glowLevel, 0.0f);
        EXPECT_LE(node.glowLevel, 1.0f);
    }
}

TEST(CarNodeUpdate, PausedGameStopsOnlyTheEngineShake) {
    CarModelDevice device;
    device.models["vehicles/quontel/nodes"] = carNodes();
    TestCarOwner owner;
    gaCarNode node(elModelResource("vehicles/quontel/nodes"), &owner, nullptr, nullptr);
    // Node 0 is the engine, node 1 the rear axle (named "Axel_rear" in the model).
    BoundModel model({"engine", "Axel_rear"});
    model.bind(node);
    node.engineShake = 0.5f;
    // Wheel 3 is rear-right; its travel is what the axle follows at 222.
    node.wheels[3].travel = 0.2f;
    device.timeFrozen = 1;
    std::vector<elMatrix43> m(2);
    std::vector<uint8_t> alpha(2);
    node.updateNodes(0, m.data(), alpha.data(), 2);
    // While time is frozen the engine's matrix keeps its default value despite engineShake 0.5.
    EXPECT_EQ(m[0], elMatrix43());
    EXPECT_NE(m[1], elMatrix43());  // the axle still turns with its wheel
    device.timeFrozen = 0;
    node.updateNodes(0, m.data(), alpha.data(), 2);
    // Unfrozen, the same shake moves the engine's translation off zero.
    EXPECT_NE(m[0].row[3], elVec3());
}

TEST(CarNodeUpdate, LooseHingedPieceWithZeroPivotIsNotRotated) {
    CarModelDevice device;
    device.models["vehicles/quontel/nodes"] = carNodes();
    TestCarOwner owner;
    gaCarNode node(elModelResource("vehicles/quontel/nodes"), &owner, nullptr, nullptr);
    BoundModel model({"bonnet_damage"});
    model.bind(node);
    ASSERT_EQ(node.damagePieces.size(), 1u);
    // Loose, mode 1 and a 1-radian swing, with the pivot left at its default zero vector.
    node.damagePieces[0].loose = 1;
    node.damagePieces[0].mode = 1;
    node.damagePieces[0].angle = 1.0f;
    std::vector<elMatrix43> m(1);
    std::vector<uint8_t> alpha(1);
    node.updateNodes(0, m.data(), alpha.data(), 1);
    // A zero pivot leaves the matrix at its default; setting a pivot at 243 makes the same swing
    // change it.
    EXPECT_EQ(m[0], elMatrix43());
    node.damagePieces[0].pivot = elVec3(0, 0, 1);
    node.updateNodes(0, m.data(), alpha.data(), 1);
    EXPECT_NE(m[0], elMatrix43());
}

namespace {

// Records what the snapshots are handed and, while a moment shows, writes a stored pose.
struct SnapshotDouble : gaCarNodeSnapshot {
    // Static, because the factory at 276 makes each instance; the test resets them at 274 and 275
    // before use.
    static inline int made = 0, calls = 0;
    static inline bool shown = false;
    // Counts every call; only while shown, and only with at least one node, it writes translation
    // (7, 8, 9) and byte 42 into node 0.
    void onNodes(float, elMatrix43* matrices, uint8_t* visibility, int32_t count) override {
        ++calls;
        if (shown && count > 0) {
            matrices[0].row[3] = elVec3(7, 8, 9);
            visibility[0] = 42;
        }
    }
};

}  // namespace

TEST(CarNodeUpdate, AShownSnapshotReplacesTheNodeEditsAndEveryFrameReachesTheSnapshots) {
    CarModelDevice device;
    device.models["vehicles/quontel/nodes"] = carNodes();
    TestCarHost host;
    TestCarOwner owner;
    gaCar car(gaVehicleInfo{elName("quontel")}, &owner);
    gaCarNode& node = *car.bodyNodes;
    BoundModel model({"wheel_front_l", "door"});
    model.bind(node);
    SnapshotDouble::made = SnapshotDouble::calls = 0;
    SnapshotDouble::shown = false;
    // The factory counts how many records are made; 288 expects one across two updates.
    gaCarSnapshots::makeNodes = [] {
        ++SnapshotDouble::made;
        return std::unique_ptr<gaCarNodeSnapshot>(new SnapshotDouble);
    };
    gaCarSnapshots::showingHook = [] { return SnapshotDouble::shown; };
    std::vector<elMatrix43> m(2);
    std::vector<uint8_t> alpha(2, 7);
    // The edit pass copies wheel 0's matrix into the drawn node 0, checked at 285.
    node.wheels[0].matrix.row[3] = elVec3(1, 2, 3);
    node.updateNodes(0, m.data(), alpha.data(), 2);
    EXPECT_EQ(m[0].row[3], elVec3(1, 2, 3));  // the edits ran
    // The door, node 1, gets 255 when the edits run.
    EXPECT_EQ(alpha[1], 255);
    node.updateNodes(0, m.data(), alpha.data(), 2);
    EXPECT_EQ(SnapshotDouble::made, 1);  // one record per callback
    EXPECT_EQ(SnapshotDouble::calls, 2);
    // Shown: no edits (the door keeps its byte), the stored pose goes in.
    SnapshotDouble::shown = true;
    // Bytes go back to 7 so the door's untouched byte can be seen below.
    alpha.assign(2, 7);
    node.updateNodes(0, m.data(), alpha.data(), 2);
    EXPECT_EQ(m[0].row[3], elVec3(7, 8, 9));
    EXPECT_EQ(alpha[0], 42);
    EXPECT_EQ(alpha[1], 7);
    // The snapshot is called on this frame too: onNodes runs on every update, shown or not.
    EXPECT_EQ(SnapshotDouble::calls, 3);
    // The shadow model is left alone too.
    node.wobblePrevious = 0.3f;
    std::vector<elMatrix43> shadow(1);
    node.updateAltNodes(0, shadow.data(), nullptr, 1);
    EXPECT_EQ(shadow[0], elMatrix43());
    // The hooks are static; resetting them keeps this test's double out of later tests.
    gaCarSnapshots::makeNodes = nullptr;
    gaCarSnapshots::showingHook = nullptr;
}
