// The level factories: what each hands to its service from the entity's keys, the
// required keys, and the objects they build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/level/obstacles/animobject.h"
#include "game/level/obstacles/bulletobject.h"
#include "game/level/factories/entityfactories.h"
#include "game/level/obstacles/gauntlet.h"
#include "game/level/factories/factoryservices.h"
#include "game/level/path/nodemanager.h"
#include "game/level/obstacles/proximityminetargets.h"
#include "game/level/obstacles/steamvents.h"
#include "game/level/factories/triggereffectlist.h"
#include "game/level/obstacles/wallofdeath.h"
#include "support/pathgraph.h"
#include "support/sceneprops.h"

namespace {

// Records what each installed service hook receives, one vector per hook, so tests can check both
// the values and the order of calls.
struct Record {
    std::vector<std::pair<int32_t, elVec3>> anchors;
    std::vector<int32_t> finishStyles;
    std::vector<gaDriftTriggerDesc> drifts;
    std::vector<std::string> phys;
    std::vector<std::string> vfxScripts;
    std::vector<std::string> cueInstances, cueScripts;
    std::vector<float> emitterMax;
    int vfxCount = 0;
    elVec3 planeNormal;
    float planeD = 0;
};
// Reset in SetUp; the hook lambdas capture nothing, so they write through this global.
Record g;
// What the wall manager's eventType hook returns in the wall test.
int g_eventTypeForWall = 25;

class Factories : public ::testing::Test {
protected:
    void SetUp() override {
        g = Record();
        // clear runs first so no hook from an earlier test survives; the lambdas below replace
        // each service the factories call.
        gaLevelFactoryServices::clear();
        gaLevelFactoryServices::setHubAnchor = [](int32_t type, const elVec3& p) { g.anchors.push_back({type, p}); };
        gaLevelFactoryServices::addFinishLineTrigger = [](const char*, const elMatrix43&, int32_t style, bool) {
            g.finishStyles.push_back(style);
        };
        gaLevelFactoryServices::addDriftTrigger = [](const gaDriftTriggerDesc& d) { g.drifts.push_back(d); };
        // Only message 2 is worth points, 100 times the value; the drift gate case expects 105
        // from its 5 points, so this hook adds 100 there.
        gaLevelFactoryServices::messagePoints = [](int32_t message, float value) { return message == 2 ? 100.0f * value : 0.0f; };
        gaLevelFactoryServices::addPhysTrigger = [](const gaPhysTriggerDesc& d) {
            g.phys.push_back(d.name);
            // A missing effect cue is recorded as "-" so tests can tell it apart from an empty
            // name.
            g.cueInstances.push_back(d.effectCue ? d.effectCue->instanceName : "-");
            g.cueScripts.push_back(d.effectCue ? d.effectCue->scriptName : "-");
        };
        gaLevelFactoryServices::addVfx = [](const gaVfxDesc& d) {
            ++g.vfxCount;
            g.vfxScripts.push_back(d.scriptPath);
        };
        gaLevelFactoryServices::addSoundEmitter = [](const elAudioName&, float, float maxDistance, const elVec3&) {
            g.emitterMax.push_back(maxDistance);
        };
        gaLevelFactoryServices::addPushPlane = [](const elVec3& n, float d) {
            g.planeNormal = n;
            g.planeD = d;
        };
        // Mine target keys are built from this name, giving "ev07_t1" for target "t1".
        gaLevelFactoryServices::eventIdName = [] { return "ev07"; };
    }
    void TearDown() override { gaLevelFactoryServices::clear(); }
    // A matrix holding only a translation; its other rows keep elMatrix43's defaults.
    static elMatrix43 at(float x, float y, float z) {
        elMatrix43 m;
        m.row[3] = elVec3(x, y, z);
        return m;
    }
};

// Archives stores type 2 at (1,0,0); the untyped entity "b" stores type 2 again at its own place
// (2,0,0); VehicleSelect adds nothing; CareerDepartment stores type 3.
TEST_F(Factories, AMenuEntityWithoutTypeKeepsThePreviousOne) {
    gaEntity3DFacilityMenuFactory f;
    ScenePropsBuilder archives, none, vehicle, career;
    archives.text("Type", "Archives");
    vehicle.text("Type", "VehicleSelect");
    career.text("Type", "CareerDepartment");
    f.create("3DFacilityMenu", "a", at(1, 0, 0), archives.list);
    f.create("3DFacilityMenu", "b", at(2, 0, 0), none.list);
    f.create("3DFacilityMenu", "c", at(3, 0, 0), vehicle.list);
    f.create("3DFacilityMenu", "d", at(4, 0, 0), career.list);
    ASSERT_EQ(g.anchors.size(), 3u) << "the vehicle select stores nothing";
    EXPECT_EQ(g.anchors[0].first, 2);
    EXPECT_EQ(g.anchors[1].first, 2);
    EXPECT_EQ(g.anchors[1].second, elVec3(2, 0, 0));
    EXPECT_EQ(g.anchors[2].first, 3);
}

// Only the exact spellings map to 1 and 2; a lowercase, extended or empty style gives 0, and an
// entity with no Style key adds no trigger at all.
TEST_F(Factories, FinishLineStylesCompareExactlyAndAStylelessLineIsSkipped) {
    gaEntityFinishLineFactory f;
    const struct {
        const char* style;
        int32_t expected;
    } cases[] = {{"Immediate", 0}, {"ForceToStop", 1}, {"SkidOut", 2}, {"skidout", 0}, {"SkidOutX", 0}, {"", 0}};
    for (const auto& c : cases) {
        ScenePropsBuilder p;
        p.text("Style", c.style);
        f.create("FinishLine", "fin", at(0, 0, 0), p.list);
        EXPECT_EQ(g.finishStyles.back(), c.expected) << c.style;
    }
    ScenePropsBuilder none;
    none.number("DelayUntilOnGround", 1);
    const size_t before = g.finishStyles.size();
    f.create("FinishLine", "fin", at(0, 0, 0), none.list);
    EXPECT_EQ(g.finishStyles.size(), before);
}

// The manager must exist for created objects to land in it. An empty GAFXName falls back to the
// entity name, an absent one leaves the name empty, and a given one is used; speed and loops
// default to 1, AnimationLoop 0 and CapMass 3 override them, and the file name is the last part of
// ResourceName.
TEST_F(Factories, GauntletEffectNamesAndTheirDefaults) {
    gaGauntletManager manager;
    gaEntityGauntletFactory f;
    ScenePropsBuilder empty, absent, given;
    empty.text("ResourceName", "props/a").text("GAFXName", "");
    absent.text("ResourceName", "props/b");
    given.text("ResourceName", "props/c").text("GAFXName", "swing").number("AnimationLoop", 0).number("CapMass", 3);
    f.create("GauntletObject", "EntityA", at(0, 0, 0), empty.list);
    f.create("GauntletObject", "EntityB", at(0, 0, 0), absent.list);
    f.create("GauntletObject", "EntityC", at(0, 0, 0), given.list);
    ASSERT_EQ(manager.objects.size(), 3u);
    EXPECT_EQ(manager.objects[0]->name, "EntityA");
    EXPECT_EQ(manager.objects[1]->name, "");
    EXPECT_EQ(manager.objects[2]->name, "swing");
    EXPECT_EQ(manager.objects[0]->speed, 1.0f);
    EXPECT_EQ(manager.objects[0]->loops, 1);
    EXPECT_EQ(manager.objects[2]->loops, 0);
    EXPECT_EQ(manager.objects[2]->capMass, 3.0f);
    EXPECT_EQ(manager.objects[1]->fileName, "b");
}

// ANMName, SFXMultipleTargets, VFXName and VFXDuration fill the list, with the effect's start
// offset left at 0 and its transform equal to the matrix passed in.
TEST_F(Factories, EffectCueFlagsAndTheWallPiecesCue) {
    const elMatrix43 m = at(1, 2, 3);
    ScenePropsBuilder universal;
    universal.text("ANMName", "crane").number("ANMMultipleTargets", 1).number("SFXMultipleTargets", 1)
        .text("VFXName", "spark").number("VFXDuration", 2.5f);
    gaTriggerEffectList list(&m);
    list.readUniversal("t1", universal.list);
    EXPECT_EQ(list.animation.name, "crane");
    EXPECT_EQ(list.animationToSeveral, 0) << "the key is spelled \"ANMMmultipleTargets\"";
    EXPECT_EQ(list.soundToSeveral, 1);
    EXPECT_EQ(list.effect.instanceName, "spark");
    EXPECT_EQ(list.effect.startOffset, 0.0f);
    EXPECT_EQ(list.effect.duration, 2.5f);
    EXPECT_EQ(list.effect.transform, m);
    ScenePropsBuilder spelled;
    spelled.number("ANMMmultipleTargets", 1);
    gaTriggerEffectList other(&m);
    other.readUniversal("t2", spelled.list);
    EXPECT_EQ(other.animationToSeveral, 1);

    // A wall piece W with VFXName E: instance W, script E.
    gaEntityWallOfDeathFactory wall;
    // For a piece with VFXName the wall factory builds a cue named after the entity with VFXName
    // as its script; without VFXName the phys trigger carries no cue.
    ScenePropsBuilder withCue, withoutCue;
    withCue.text("CollisionResource", "c").text("VisualResource", "v").text("VFXName", "E").number("Index", 3);
    withoutCue.text("CollisionResource", "c").text("VisualResource", "v");
    wall.create("WallOfDeath", "W", m, withCue.list);
    wall.create("WallOfDeath", "X", m, withoutCue.list);
    ASSERT_EQ(g.phys.size(), 2u);
    EXPECT_EQ(g.cueInstances[0], "W");
    EXPECT_EQ(g.cueScripts[0], "E");
    EXPECT_EQ(g.cueInstances[1], "-");
}

TEST_F(Factories, WallPiecesSaturateTheirIndexAndGroup) {
    g_eventTypeForWall = 25;
    // The hook is set before the manager is built; services is static, so the test resets it at
    // the end.
    gaWallOfDeathManager::services.eventType = [] { return g_eventTypeForWall; };
    gaWallOfDeathManager wall;
    gaEntityWallOfDeathFactory f;
    const struct {
        float index, group;
        int32_t expectedIndex, expectedGroup;
    } cases[] = {{3.9f, 1.2f, 3, 1}, {-2.5f, -1.0f, -2, -1}, {1e20f, -1e20f, INT32_MAX, INT32_MIN},
                 {NAN, NAN, 0, 0}};
    for (const auto& c : cases) {
        ScenePropsBuilder p;
        p.text("CollisionResource", "c").text("VisualResource", "v").number("Index", c.index).number("GroupID", c.group)
            .number("TimeOut", 2).number("TimeIn", 3);
        f.create("WallOfDeath", "w", at(0, 0, 0), p.list);
        EXPECT_EQ(wall.pieces.back().index, c.expectedIndex) << c.index;
        EXPECT_EQ(wall.pieces.back().groupId, c.expectedGroup) << c.group;
        EXPECT_EQ(wall.pieces.back().timeIn, 3.0f);
    }
    // Without GroupID a piece's group is -1; without VisualResource no piece is added.
    ScenePropsBuilder noGroup, noVisual;
    noGroup.text("CollisionResource", "c").text("VisualResource", "v");
    noVisual.text("CollisionResource", "c");
    f.create("WallOfDeath", "w", at(0, 0, 0), noGroup.list);
    EXPECT_EQ(wall.pieces.back().groupId, -1);
    const size_t before = wall.pieces.size();
    f.create("WallOfDeath", "w", at(0, 0, 0), noVisual.list);
    EXPECT_EQ(wall.pieces.size(), before) << "a piece without its visual resource is skipped";
    gaWallOfDeathManager::services = {};
}

// createAt with a null transform returns 1 and adds nothing; create returns 0 and prefixes
// "scripts/vfx/" to FilePath.
TEST_F(Factories, VfxWithoutTransformAndBulletObjectWithoutFileCreateNothing) {
    gaEntityVFXFactory vfx;
    ScenePropsBuilder p;
    p.number("CullDistance", 50).text("VFXName", "smoke").text("FilePath", "fire/smoke").number("Active", 1);
    EXPECT_EQ(vfx.createAt("v", nullptr, p.list), 1);
    EXPECT_EQ(g.vfxCount, 0);
    EXPECT_EQ(vfx.create("VFX", "v", at(0, 0, 0), p.list), 0);
    ASSERT_EQ(g.vfxCount, 1);
    EXPECT_EQ(g.vfxScripts[0], "scripts/vfx/fire/smoke");
    // Paths climbing with "..", absolute paths and prefixed names such as "hst:" or "raw:" add no
    // effect.
    for (const char* path : {"../../etc/passwd", "/tmp/x", "hst:out", "raw:x"}) {
        ScenePropsBuilder bad;
        bad.number("CullDistance", 50).text("VFXName", "smoke").text("FilePath", path).number("Active", 1);
        vfx.create("VFX", "v", at(0, 0, 0), bad.list);
        EXPECT_EQ(g.vfxCount, 1) << path;
    }
    // A 130-character path does not fit the path buffer, and the shortened path is refused.
    const std::string longPath(130, 'a');
    ScenePropsBuilder cut;
    cut.text("VFXName", "smoke").text("FilePath", longPath.c_str());
    vfx.create("VFX", "v", at(0, 0, 0), cut.list);
    EXPECT_EQ(g.vfxCount, 1) << "a path cut by its buffer is refused";

    // With no keys at all the bullet factory returns 1 and the manager stays empty.
    gaBulletObjectManager manager;
    gaEntityBulletObjectFactory bullet;
    ScenePropsBuilder none;
    EXPECT_EQ(bullet.create("BulletObject", "b", at(0, 0, 0), none.list), 1);
    EXPECT_TRUE(manager.objects.empty());
}

// Points are truncated toward zero, 2.9 to 2 and -2.9 to -2, and the gate adds the message value
// to its 5 for 105; each known type maps to kinds 0 to 3 and sets scaleVisual.
TEST_F(Factories, DriftPointsTruncateTowardZeroAndGatesAddTheirMessageValue) {
    gaEntityDriftTriggerFactory f;
    const struct {
        const char* type;
        float points;
        int32_t kind, expected;
    } cases[] = {{"DonutPad", 2.9f, 0, 2}, {"RailSlide", -2.9f, 1, -2}, {"HotSpots", 0, 2, 0}, {"DriftGate", 5, 3, 105}};
    for (const auto& c : cases) {
        ScenePropsBuilder p;
        p.text("Type", c.type).text("ResourcePath", "drift/pad").number("Points", c.points);
        f.create("DriftObject", "d", at(0, 0, 0), p.list);
        EXPECT_EQ(g.drifts.back().kind, c.kind) << c.type;
        EXPECT_EQ(g.drifts.back().points, c.expected) << c.type;
        EXPECT_TRUE(g.drifts.back().scaleVisual);
    }
    // An unknown Type such as "Donut" adds no trigger.
    ScenePropsBuilder unknown;
    unknown.text("Type", "Donut").text("ResourcePath", "drift/pad");
    const size_t before = g.drifts.size();
    f.create("DriftObject", "d", at(0, 0, 0), unknown.list);
    EXPECT_EQ(g.drifts.size(), before);
}

// A sample of "NONE" or none at all creates no emitter; with row 0 of length 40, the one emitter's
// maximum distance comes out at 20.
TEST_F(Factories, AudioSourcesAndPushPlanes) {
    gaEntityAudioSourceFactory audio;
    ScenePropsBuilder engine, none, missing;
    engine.text("Sample", "engine_hum").number("MinDistance", 4);
    none.text("Sample", "NONE").number("MinDistance", 4);
    missing.number("MinDistance", 4);
    elMatrix43 m;
    m.row[0] = elVec3(0, 40, 0);
    audio.create("audiosource", "a", m, engine.list);
    audio.create("audiosource", "b", m, none.list);
    audio.create("audiosource", "c", m, missing.list);
    ASSERT_EQ(g.emitterMax.size(), 1u);
    EXPECT_EQ(g.emitterMax[0], 20.0f);

    // A plane through (0,0,5) with normal (0,0,1) has d = -(n·p) = -5.
    gaEntityPushPlane plane;
    elMatrix43 flat;
    flat.row[2] = elVec3();
    flat.row[3] = elVec3(0, 0, 5);
    plane.create("PushEventPlane", "p", flat, none.list);
    EXPECT_EQ(g.planeNormal, elVec3(0, 0, 1));
    EXPECT_EQ(g.planeD, -5.0f);
}

// Keys join the event id and targetId: a second "t1" in ev07 keeps (1,1,1), switching the event id
// to ev08 makes a new key, and the entities without targetId still count toward the three targets;
// the empty name finds the zero vector.
TEST_F(Factories, MineTargetsKeepTheirFirstPositionPerEvent) {
    gaProximityMineTargetManager targets;
    gaProximityMineTargetFactory f;
    ScenePropsBuilder a, none;
    a.text("targetId", "t1");
    f.create("ProximityMineTarget", "x", at(1, 1, 1), a.list);
    f.create("ProximityMineTarget", "y", at(2, 2, 2), a.list);
    f.create("ProximityMineTarget", "z", at(3, 3, 3), none.list);
    f.create("ProximityMineTarget", "z", at(4, 4, 4), none.list);
    gaLevelFactoryServices::eventIdName = [] { return "ev08"; };
    f.create("ProximityMineTarget", "w", at(5, 5, 5), a.list);
    ASSERT_EQ(targets.targets().size(), 3u);
    EXPECT_EQ(*targets.find("ev07_t1"), elVec3(1, 1, 1));
    EXPECT_EQ(*targets.find("ev08_t1"), elVec3(5, 5, 5));
    EXPECT_EQ(*targets.find(""), elVec3());
}

// With no keys a vent gets frequency 5 and steam chance 0.5; given keys override both, and the
// frequency offset is 0.
TEST_F(Factories, SteamVentsTakeTheirDefaults) {
    gaSteamVentManager vents;
    gaEntitySteamVentFactory f;
    ScenePropsBuilder none, some;
    some.number("VentFrequency", 2).number("SteamChance", 0.25f);
    f.create("SteamVentilationShaft", "s", at(0, 0, 0), none.list);
    f.create("SteamVentilationShaft", "s", at(0, 0, 0), some.list);
    ASSERT_EQ(vents.vents().size(), 2u);
    EXPECT_EQ(vents.vents()[0].frequency, 5.0f);
    EXPECT_EQ(vents.vents()[0].steamChance, 0.5f);
    EXPECT_EQ(vents.vents()[1].frequency, 2.0f);
    EXPECT_EQ(vents.vents()[1].steamChance, 0.25f);
    EXPECT_EQ(vents.vents()[1].frequencyOffset, 0.0f);
}

// An entity without ModelResName is skipped; the object takes its name from ANMName and is visible
// when not animating by default.
TEST_F(Factories, AnimatedObjectsNeedTheirModel) {
    gaEntityAnimObjManager manager;
    gaEntityAnimObjFactory f;
    ScenePropsBuilder ok, none;
    ok.text("ModelResName", "misc/flag").text("ANMName", "flag1").number("AnimLoop", 1);
    none.text("ANMName", "flag2");
    f.create("AnimatedObject", "a", at(0, 0, 0), ok.list);
    f.create("AnimatedObject", "b", at(0, 0, 0), none.list);
    ASSERT_EQ(manager.objects.size(), 1u);
    EXPECT_EQ(manager.objects[0]->name, "flag1");
    EXPECT_EQ(manager.objects[0]->loop, 1);
    EXPECT_EQ(manager.objects[0]->visibleWhenNotAnimating, 1);
}

// hooks is declared before graph, so it is constructed first and destroyed last.
class NodeParsing : public ::testing::Test {
protected:
    pathgraph::HookGuard hooks;
    gaNodeManager graph;
};

// Row 0 of length 12 gives radius 6; PathIndex 3.7 truncates to 3; NextNode and AltNode1 fill the
// first two links and the third stays -1.
TEST_F(NodeParsing, KeysLinksAndHotSpots) {
    gaEntityNodeFactory f;
    elMatrix43 m;
    m.row[0] = elVec3(12, 0, 0);
    m.row[3] = elVec3(5, 0, 5);
    ScenePropsBuilder p;
    p.number("PathIndex", 3.7f).number("NextNode", 4).number("AltNode1", 9).number("AltProb1", 0.25f)
        .number("DisableSpawn", 1);
    // Hot spot i sits at (i,0,0) with chance 0.1 × i, except spot 2, which gets no chance key.
    for (int i = 1; i <= 5; ++i) {
        static const char* const pos[] = {"Hot1Pos", "Hot2Pos", "Hot3Pos", "Hot4Pos", "Hot5Pos"};
        static const char* const prob[] = {"Hot1Prob", "Hot2Prob", "Hot3Prob", "Hot4Prob", "Hot5Prob"};
        p.vector(pos[i - 1], float(i), 0, 0);
        if (i != 2) p.number(prob[i - 1], 0.1f * float(i));
    }
    f.create("EnemyPathNode", "n", m, p.list);
    ASSERT_EQ(graph.nodes().size(), 1u);
    const gaPathNode& n = graph.nodes()[0];
    EXPECT_EQ(n.pathIndex, 3);
    EXPECT_EQ(n.radius, 6.0f);
    EXPECT_EQ(n.linkIds[0], 4);
    EXPECT_EQ(n.linkIds[1], 9);
    EXPECT_EQ(n.linkIds[2], -1);
    EXPECT_EQ(n.altProbabilities[0], 0.25f);
    EXPECT_EQ(n.disableSpawn, 1);
    EXPECT_EQ(n.hotSpotCount(), 4);
    ASSERT_EQ(graph.hotSpots().size(), 4u) << "the fifth hot spot is read past";
    // Hot1Pos (1,0,0) lands at (6,0,5), the node's place (5,0,5) plus the offset; spot 4's chance
    // is 0.1 × 4.
    EXPECT_EQ(graph.hotSpots()[0].position, elVec3(6, 0, 5));
    EXPECT_EQ(graph.hotSpots()[1].probability, 0.0f) << "a position without its chance has chance 0";
    EXPECT_FLOAT_EQ(graph.hotSpots()[3].probability, 0.4f);
}

// Without PathIndex the node gets index 0 and neither NextNode nor the hot spot is read; after
// onScenesLoaded its distance is 0.
TEST_F(NodeParsing, ANodeWithoutPathIndexIsAStartCandidate) {
    gaEntityNodeFactory f;
    ScenePropsBuilder p;
    p.number("NextNode", 4).vector("Hot1Pos", 1, 0, 0);
    f.create("EnemyPathNode", "n", elMatrix43(), p.list);
    const gaPathNode& n = graph.nodes()[0];
    EXPECT_EQ(n.pathIndex, 0);
    EXPECT_EQ(n.linkIds[0], -1) << "nothing else is read";
    EXPECT_TRUE(graph.hotSpots().empty());
    graph.onScenesLoaded();
    EXPECT_EQ(graph.nodes()[0].distance, 0.0f) << "it is the start node";
}

}  // namespace
