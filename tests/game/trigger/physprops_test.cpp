// Physics-prop pieces: animation toward a frame, the kinematic body in and out
// of the world, the node the body follows, fades, effect cues, the manager's
// order and the "PhysGeneric" factory.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/gaanimphys.h"
#include "engine/physics/physfixture.h"
#include "game/level/factories/factoryservices.h"
#include "game/level/factories/triggereffectlist.h"
#include "game/level/obstacles/levelanimations.h"
#include "game/level/obstacles/wallofdeath.h"
#include "game/trigger/kinds/universalservices.h"
#include "game/trigger/phys/physprop.h"
#include "game/trigger/phys/physpropfactory.h"
#include "game/trigger/phys/physpropmanager.h"
#include "game/trigger/triggerfactories.h"
#include "tools/bulletwriter.h"

namespace {

// Static store shared by the capture-less lambdas that SetUp installs as effect hooks. The address
// of fakeEffect is the effect handle that findEffect hands back, and calls records every hook call
// in order, so a test can compare the exact sequence of lookups and on/off switches.
struct EffectLog {
    static inline int fakeEffect = 0;
    static inline std::vector<std::string> calls;
};

// Each test gets a physics world from the base fixture plus a one-box collision file. A piece
// whose collisionName is "wod/wallpiece" gets a rigid body from this file, while an unknown name
// such as "wod/nothing" gets none.
class PhysProps : public PhysWorldTest {
protected:
    void SetUp() override {
        PhysWorldTest::SetUp();
        elBulletFileDesc file;
        elBulletFileDesc::Shape box;
        box.size[0] = box.size[1] = box.size[2] = 100;
        file.shapes = {box};
        file.bodies = {elBulletFileDesc::Body{}};
        // The box is 100 units on each side.
        files.add("graphics/wod/wallpiece.bullet", writeBulletFile(file));
        // Models named "*anim*" carry a 61-frame animation.
        gaLevelAnimations::frameCountHook = [](const elAnimationResource& a) {
            // A resource whose name contains "anim" reports 61 frames and any other reports 0.
            // Pieces built on "wod/wallpiece_anim" therefore end at lastFrame 60 (frames 0 to 60),
            // and plain "wod/wallpiece" pieces end at 0.
            return std::string(a.c_str()).find("anim") != std::string::npos ? 61 : 0;
        };
        // Hooks left over from an earlier test are cleared before the logging ones are set, so
        // each test's call log starts empty.
        gaUniversalServices::clear();
        EffectLog::calls.clear();
        gaUniversalServices::findEffect = [](const char* name) -> void* {
            EffectLog::calls.push_back(std::string("find ") + name);
            return &EffectLog::fakeEffect;
        };
        gaUniversalServices::setEffectActive = [](void*, bool on) {
            EffectLog::calls.push_back(on ? "on" : "off");
        };
    }
    // Every static hook that SetUp or a test installs is reset to null, so the next test starts
    // with none. The owned pieces are freed before the base fixture tears down the world their
    // bodies may still be in.
    void TearDown() override {
        gaTriggerPhysManager::destroy();
        pieces.clear();
        gaLevelAnimations::frameCountHook = nullptr;
        gaUniversalServices::clear();
        gaLevelFactoryServices::addPhysTrigger = nullptr;
        gaWallOfDeathManager::services.triggerAt = nullptr;
        PhysWorldTest::TearDown();
    }

    // Builds a piece named "piece" at (5,0,0) over the box collision file. The fixture owns it
    // until TearDown, so the returned pointer is valid for the whole test.
    gaTriggerPhys* make(const char* visualName, bool autoAnimation = true, const char* node = "") {
        gaTriggerPhysSetup s;
        s.collisionName = "wod/wallpiece";
        s.visualName = visualName;
        s.autoAnimation = autoAnimation;
        s.nodeName = node;
        pieces.push_back(std::unique_ptr<gaTriggerPhys>(new gaTriggerPhys("piece", at(5, 0, 0), s)));
        return pieces.back().get();
    }
    // Collision-object count of the dynamics world, used to see a piece's body join or leave.
    int worldObjects() const { return world->dynamicsWorld()->getNumCollisionObjects(); }

    std::vector<std::unique_ptr<gaTriggerPhys>> pieces;
};

// With 61 frames the target starts at the last frame, yet the piece stays idle until playTo is
// called.
TEST_F(PhysProps, PlaysTowardItsTargetAtThirtyFramesPerSecond) {
    gaTriggerPhys* p = make("wod/wallpiece_anim");
    ASSERT_EQ(p->lastFrame, 60.0f);
    EXPECT_EQ(p->targetFrame, 60.0f);
    // Idle until asked.
    p->step(1.0f);
    EXPECT_EQ(p->frame, 0.0f);

    // A negative target plays to the end: 20 steps of 0.05 s make 1 s, or 30 frames at 30 fps, and
    // the second second reaches 60 and stops there.
    p->playTo(-1.0f);
    for (int i = 0; i < 20; ++i) p->step(0.05f);  // 1.0 s
    EXPECT_NEAR(p->frame, 30.0f, 1e-3f);
    for (int i = 0; i < 20; ++i) p->step(0.05f);  // 2.0 s
    EXPECT_EQ(p->frame, 60.0f);
    // Both clocks and the skeleton layer carry the piece's frame. The layer neither loops nor
    // advances by itself because the piece drives it.
    EXPECT_EQ(p->visual->clocks[0], 60.0f);
    EXPECT_EQ(p->visual->clocks[3], 60.0f);
    EXPECT_EQ(p->visual->skeleton->layers[0]->time, 60.0f);
    EXPECT_EQ(p->visual->skeleton->layers[0]->loop, 0);
    EXPECT_EQ(p->visual->skeleton->layers[0]->selfAdvancing, 0);

    // A target below the current frame plays backwards and stops on it.
    p->playTo(45.0f);
    // Going backwards from 60, 0.25 s × 30 fps = 7.5 frames gives 52.5. The next 1 s would
    // overshoot by 22.5, so the frame stops on 45.
    p->step(0.25f);
    EXPECT_NEAR(p->frame, 52.5f, 1e-3f);
    p->step(1.0f);
    EXPECT_EQ(p->frame, 45.0f);
}

// A model without animation has lastFrame 0, and an empty visual name leaves both visual and nodes
// null. In both cases playTo and step leave the frame at 0.
TEST_F(PhysProps, WithoutAnimationOrVisualNothingPlays) {
    gaTriggerPhys* still = make("wod/wallpiece");
    EXPECT_EQ(still->lastFrame, 0.0f);
    still->playTo(-1.0f);
    still->step(1.0f);
    EXPECT_EQ(still->frame, 0.0f);

    gaTriggerPhys* bare = make("");
    EXPECT_EQ(bare->visual, nullptr);
    EXPECT_EQ(bare->nodes, nullptr);
    bare->playTo(10.0f);
    bare->step(1.0f);
    EXPECT_EQ(bare->frame, 0.0f);
}

// With autoAnimation off, no clock runs and the layer does not advance by itself, so ten steps
// leave clock 0 at 0. playTo(3) then stops at 3 even though 1 s would cover 30 frames. With
// autoAnimation on, the layer advances by itself and loops.
TEST_F(PhysProps, WithoutAutoAnimationTheModelStaysFrozenUntilPlayed) {
    gaTriggerPhys* p = make("wod/wallpiece_anim", false);
    const uint8_t clocks = elVisual3d::kFlagClock1Running | elVisual3d::kFlagClock2Running |
                           elVisual3d::kFlagClock3Running;
    EXPECT_EQ(p->visual->flags & clocks, 0);
    EXPECT_EQ(p->visual->skeleton->layers[0]->selfAdvancing, 0);
    for (int i = 0; i < 10; ++i) p->step(0.1f);
    EXPECT_EQ(p->visual->clocks[0], 0.0f);
    p->playTo(3.0f);
    p->step(1.0f);
    EXPECT_EQ(p->visual->clocks[0], 3.0f);

    gaTriggerPhys* self = make("wod/wallpiece_anim", true);
    EXPECT_EQ(self->visual->skeleton->layers[0]->selfAdvancing, 1);
    EXPECT_EQ(self->visual->skeleton->layers[0]->loop, 1);
}

// The body starts outside the world. A second setCollisionActive(true) adds no second object, so
// the count rises by exactly one.
TEST_F(PhysProps, CollisionJoinsTheWorldOnceAndLeavesOnReset) {
    gaTriggerPhys* p = make("wod/wallpiece");
    ASSERT_NE(p->collider, nullptr);
    ASSERT_NE(p->collider->rigidBody(), nullptr);
    const int before = worldObjects();
    EXPECT_FALSE(p->isCollisionActive());
    p->setCollisionActive(true);
    p->setCollisionActive(true);
    EXPECT_TRUE(p->isCollisionActive());
    EXPECT_EQ(worldObjects(), before + 1);

    p->playTo(-1.0f);
    // reset takes the body out, idles the animation, rewinds to frame 0 and sets the target back
    // to lastFrame.
    p->reset();
    EXPECT_FALSE(p->isCollisionActive());
    EXPECT_EQ(worldObjects(), before);
    EXPECT_TRUE(p->animIdle);
    EXPECT_EQ(p->frame, 0.0f);
    EXPECT_EQ(p->targetFrame, p->lastFrame);
    p->setCollisionActive(false);  // already out: nothing happens
    EXPECT_EQ(worldObjects(), before);
}

// With no collision file and no visual, a collider object still exists but has no rigid body, so
// activating it has no effect.
TEST_F(PhysProps, ACollisionNameWithoutFileOrModelMakesNoBody) {
    gaTriggerPhysSetup s;
    s.collisionName = "wod/nothing";
    gaTriggerPhys p("p", at(0, 0, 0), s);
    ASSERT_NE(p.collider, nullptr);
    EXPECT_EQ(p.collider->rigidBody(), nullptr);
    p.setCollisionActive(true);
    EXPECT_FALSE(p.isCollisionActive());
}

// Until the nodes are bound, a step leaves the body where setCollisionActive placed it.
TEST_F(PhysProps, TheBodyFollowsItsNodeOnceBoundInAnyCase) {
    gaTriggerPhys* p = make("wod/wallpiece", true, "Body_Node");
    p->collisionOffset = elVec3(0, 0, 2);
    p->setCollisionActive(true);
    const elMatrix43 placed = p->collider->m_transform;
    p->step(1.0f / 120.0f);
    EXPECT_EQ(p->collider->m_transform, placed);  // not bound yet: stays where placed

    std::vector<elModelNodeRecord> records = {{"root", -1}, {"body_node", 0}};
    // The wanted node "Body_Node" binds to the record "body_node" at index 1, so the name match
    // ignores case.
    p->nodes->bindNodes(records.data(), nullptr, nullptr, 2, nullptr);
    ASSERT_EQ(p->nodes->nodeIndex, 1);
    std::vector<elMatrix43> matrices(2);
    matrices[1].row[3] = elVec3(1, 2, 3);
    std::vector<uint8_t> alpha(2, 0);
    p->nodes->fade = 0.5f;
    // Pass 0 writes 127 for fade 0.5 into the first alpha byte and copies node 1's matrix, whose
    // translation is (1,2,3).
    p->nodes->updateNodes(0, matrices.data(), alpha.data(), 2);
    EXPECT_EQ(alpha[0], 127);
    EXPECT_EQ(p->nodes->nodeMatrix.row[3], elVec3(1, 2, 3));
    // Model-space passes are carried by the piece's transform.
    p->nodes->updateNodes(1, matrices.data(), alpha.data(), 2);
    // Pass 1 adds the piece's placement at (5,0,0): 1+5 gives (6,2,3).
    EXPECT_EQ(p->nodes->nodeMatrix.row[3], elVec3(6, 2, 3));

    p->step(1.0f / 120.0f);
    // The body takes the node position and moves the offset z of 2 back along the node's Z axis: 3
    // − 2 = 1.
    EXPECT_EQ(p->collider->m_transform.row[3], elVec3(6, 2, 1));  // offset z backwards along the node's Z

    std::vector<elModelNodeRecord> other = {{"root", -1}};
    // Binding records without the wanted node clears the index to -1.
    p->nodes->bindNodes(other.data(), nullptr, nullptr, 1, nullptr);
    EXPECT_EQ(p->nodes->nodeIndex, -1);
}

// The first setNodeMask writes 1 into every byte while the mask is dirty. Once applied, the mask
// is clean and a second call leaves the bytes alone.
TEST_F(PhysProps, FadesMoveTheMaskAndResetRestoresFullOpacity) {
    gaTriggerPhys* p = make("wod/wallpiece");
    gaTriggerPhysNode& n = *p->nodes;
    std::vector<uint8_t> bytes(3, 7);
    n.setNodeMask(bytes.data(), 3);
    EXPECT_EQ(bytes, std::vector<uint8_t>(3, 1));
    bytes.assign(3, 7);
    n.setNodeMask(bytes.data(), 3);  // clean: untouched
    EXPECT_EQ(bytes, std::vector<uint8_t>(3, 7));

    n.fadeTarget = 0.0f;
    n.fadeRate = 2.0f;
    // The fade moves toward its target at fadeRate per second: 1 − 2 × 0.25 = 0.5. A partial fade
    // does not dirty the mask.
    p->step(0.25f);
    EXPECT_FLOAT_EQ(n.fade, 0.5f);
    EXPECT_FALSE(n.maskDirty);
    // Another 0.5 s would reach −0.5, so the fade clamps at 0. Hitting 0 dirties the mask, and the
    // next setNodeMask writes 0 into each byte.
    p->step(0.5f);
    EXPECT_EQ(n.fade, 0.0f);
    EXPECT_TRUE(n.maskDirty);
    n.setNodeMask(bytes.data(), 3);
    EXPECT_EQ(bytes, std::vector<uint8_t>(3, 0));

    n.fadeTarget = 1.0f;
    p->step(0.1f);
    EXPECT_TRUE(n.maskDirty);  // coming back from nothing shows the nodes again
    // reset restores full opacity and stops any fade by zeroing the rate.
    p->reset();
    EXPECT_EQ(n.fade, 1.0f);
    EXPECT_EQ(n.fadeRate, 0.0f);
}

// Each view index sets its own bit in liveMask. Links 0 and 2 on and then 0 off leave bit 2, value
// 4. The visual stays shown while any bit is set and is hidden when the mask reaches 0. Before any
// link it is shown.
TEST_F(PhysProps, TheVisualShowsWhileAnyViewIsLive) {
    gaTriggerPhys* p = make("wod/wallpiece");
    EXPECT_EQ(p->visual->shown, 1);
    p->onLinkChanged(0, true);
    p->onLinkChanged(2, true);
    p->onLinkChanged(0, false);
    EXPECT_EQ(p->liveMask, 4u);
    EXPECT_EQ(p->visual->shown, 1);
    p->onLinkChanged(2, false);
    EXPECT_EQ(p->visual->shown, 0);
}

// Building a piece with a cue looks the effect up by cueName and switches it off at once.
TEST_F(PhysProps, ACueRunsItsEffectForItsDurationAndStopsOnRequest) {
    gaTriggerPhysSetup s;
    s.hasCue = true;
    s.cueName = "piece";
    s.cueScript = "wall_dust";
    s.cueDuration = 0.5f;
    gaTriggerPhys p("piece", at(0, 0, 0), s);
    ASSERT_NE(p.cue, nullptr);
    EXPECT_EQ(EffectLog::calls, (std::vector<std::string>{"find piece", "off"}));
    EffectLog::calls.clear();

    // The effect switches on at the first step after startCueAction. At 0.1 + 0.3 = 0.4 s it is
    // still running below the 0.5 s duration, and at 0.7 s it has stopped, switched off and
    // returned its phase to 0.
    p.startCueAction();
    p.step(0.1f);
    EXPECT_EQ(EffectLog::calls, std::vector<std::string>{"on"});
    p.step(0.3f);
    EXPECT_TRUE(p.actionRunning);
    p.step(0.3f);
    EXPECT_FALSE(p.actionRunning);
    EXPECT_EQ(EffectLog::calls.back(), "off");
    EXPECT_EQ(p.cue->phase, 0);

    p.startCueAction();
    p.step(0.1f);
    EffectLog::calls.clear();
    // Stopping mid-run switches the effect off at once, without waiting for the duration.
    p.stopCueAction();
    EXPECT_EQ(EffectLog::calls, std::vector<std::string>{"off"});
    EXPECT_FALSE(p.actionRunning);

    // A piece without a cue ignores both.
    gaTriggerPhys plain("plain", at(0, 0, 0), gaTriggerPhysSetup{});
    // A piece built from an empty setup has no cue, so start does nothing and stop is harmless.
    plain.startCueAction();
    EXPECT_FALSE(plain.actionRunning);
    plain.stopCueAction();
}

// create returns the existing instance when one is present. add ignores null, so four pieces
// remain. Sorting indices 2,0,2,-1 for a,b,c,d gives d(-1), b(0), a(2), c(2): a stays ahead of c
// because equal indices keep their insertion order. Indices outside 0..3 return null.
TEST_F(PhysProps, TheManagerSortsStablyByIndexAndAnswersNoneOutOfRange) {
    gaTriggerPhysManager* m = gaTriggerPhysManager::create();
    EXPECT_EQ(gaTriggerPhysManager::create(), m);
    const int32_t indices[] = {2, 0, 2, -1};
    const char* names[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) {
        gaTriggerPhysSetup s;
        s.index = indices[i];
        m->add(new gaTriggerPhys(names[i], at(0, 0, 0), s));
    }
    m->add(nullptr);
    m->sortByIndex();
    ASSERT_EQ(m->count(), 4u);
    std::string order;
    for (int32_t i = 0; i < 4; ++i) order += m->getByIndex(i)->getName();
    EXPECT_EQ(order, "dbac");
    EXPECT_EQ(m->getByIndex(4), nullptr);
    EXPECT_EQ(m->getByIndex(-1), nullptr);
}

// The "PhysGeneric" factory returns 0 when it makes a piece and puts that piece in the manager.
// The Index 3.7 is truncated to 3, IsAutoAnimation 0 means false, CollisionOffsetZ 2 becomes the
// offset (0,0,2), the animated visual gives lastFrame 60, and without cue keys no cue is made.
TEST_F(PhysProps, TheFactoryChecksItsKeysAndHandsPiecesToTheManager) {
    gaTriggerPhysManager::create();
    std::vector<gaTriggerFactoryEntry> all = makeTriggerFactories();
    gaTriggerEntityFactory* factory = nullptr;
    for (auto& e : all)
        if (std::string(e.type) == "PhysGeneric") factory = e.factory.get();
    ASSERT_NE(factory, nullptr);
    const elMatrix43 t = at(1, 2, 3);

    auto good = [] {
        gaTriggerPropertyList p;
        p.add("Index", 3.7f).add("CollisionResource", "wod/wallpiece").add("VisualResource", "wod/wallpiece_anim");
        return p;
    };
    gaTriggerPropertyList p = good();
    p.add("IsAutoAnimation", 0.0f).add("NodeName", "body").add("CollisionOffsetZ", 2.0f);
    EXPECT_EQ(factory->create("PhysGeneric", "one", &t, &p), 0);
    gaTriggerPhys* made = gaTriggerPhysManager::instance()->getByIndex(0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->index, 3);
    EXPECT_FALSE(made->autoAnimation);
    EXPECT_EQ(made->nodeName, "body");
    EXPECT_EQ(made->collisionOffset, elVec3(0, 0, 2));
    EXPECT_EQ(made->lastFrame, 60.0f);
    EXPECT_EQ(made->cue, nullptr);

    // drop removes the key. Otherwise text, when set, replaces the key's value with a string, and
    // number replaces it with a float.
    struct Case {
        const char* what;
        const char* key;
        float number;
        const char* text;
        bool drop;
    };
    const Case refused[] = {
        {"no index", "Index", 0, nullptr, true},
        {"NaN index", "Index", NAN, nullptr, false},
        {"huge index", "Index", 1e12f, nullptr, false},
        {"no collision", "CollisionResource", 0, nullptr, true},
        {"no visual", "VisualResource", 0, nullptr, true},
        {"climbing path", "CollisionResource", 0, "../x", false},
        {"host path", "VisualResource", 0, "hst:model", false},
        {"absolute path", "VisualResource", 0, "/etc/model", false},
    };
    // Each case copies the good list and changes only the case's key. Every refusal returns 1 and
    // adds exactly one diagnostic whose text names the key. At the end the manager still holds the
    // single good piece, so no refused piece is added.
    for (const Case& c : refused) {
        gaTriggerPropertyList q;
        for (const auto& e : good().entries) {
            if (e.key == c.key) {
                if (c.drop) continue;
                if (c.text)
                    q.add(c.key, c.text);
                else
                    q.add(c.key, c.number);
                continue;
            }
            if (e.isText)
                q.add(e.key.c_str(), e.text.c_str());
            else
                q.add(e.key.c_str(), e.value);
        }
        const uint32_t before = gaTriggerDiagnostics::count;
        EXPECT_EQ(factory->create("PhysGeneric", "bad", &t, &q), 1) << c.what;
        EXPECT_EQ(gaTriggerDiagnostics::count, before + 1) << c.what;
        EXPECT_NE(gaTriggerDiagnostics::last.find(c.key), std::string::npos) << c.what;
    }
    EXPECT_EQ(gaTriggerPhysManager::instance()->count(), 1u);
}

// installPhysPropWiring sets both the addPhysTrigger hook and the wall's triggerAt hook. wall_00
// has index 1 and a cue, while wall_01 has index 0 and none.
TEST_F(PhysProps, WallPiecesComeWithTheirCueAndTheWallFindsThemByPlace) {
    gaTriggerPhysManager::create();
    installPhysPropWiring();
    gaVfxCue cue;
    cue.instanceName = "wall_00";
    cue.scriptName = "wall_dust";
    gaPhysTriggerDesc d;
    d.name = "wall_00";
    d.index = 1;
    d.collisionResource = "wod/wallpiece";
    d.visualResource = "wod/wallpiece_anim";
    d.effectCue = &cue;
    gaLevelFactoryServices::addPhysTrigger(d);
    d.name = "wall_01";
    d.index = 0;
    d.effectCue = nullptr;
    gaLevelFactoryServices::addPhysTrigger(d);
    gaTriggerPhysManager::instance()->sortByIndex();

    // After the sort, triggerAt answers by sorted place: wall_01 comes at 0, wall_00 at 1, and
    // nothing at 2.
    gaWallPieceTrigger* first = gaWallOfDeathManager::services.triggerAt(0);
    gaWallPieceTrigger* second = gaWallOfDeathManager::services.triggerAt(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(gaWallOfDeathManager::services.triggerAt(2), nullptr);
    EXPECT_EQ(static_cast<gaTriggerPhys*>(second)->getName(), "wall_00");
    EXPECT_NE(static_cast<gaTriggerPhys*>(second)->cue, nullptr);

    // The wall's raise: body in, animation to its end, effect armed.
    second->joinWorld();
    second->setAnimationTarget(second->getAnimationLength());
    second->armEffect();
    EXPECT_TRUE(second->isUp());
    EXPECT_EQ(second->getAnimationTarget(), 60.0f);
    // 40 steps of 0.05 s make 2 s, or 60 frames at 30 fps, which reaches the end.
    for (int i = 0; i < 40; ++i) static_cast<gaTriggerPhys*>(second)->step(0.05f);
    EXPECT_EQ(second->getAnimationTime(), 60.0f);
    // resetTrigger lowers the piece and rewinds it to frame 0.
    second->resetTrigger();
    EXPECT_FALSE(second->isUp());
    EXPECT_EQ(second->getAnimationTime(), 0.0f);
}

}  // namespace
