// Breaking, smashing and exploding props: node-tree pieces and their reset, the
// one-explosion-per-frame rule, topples, push planes, boom barrels and mines.
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/math/random.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/visual/animation/animcontroller.h"
#include "engine/visual/visualkinds.h"
#include "game/level/levelenvironment.h"
#include "game/props/propbase.h"
#include "game/props/propnodes.h"
#include "propfixture.h"

namespace {

// Builds a default matrix with only its fourth row, the translation, set. The mine ring test reads
// that same row back as the placed position.
elMatrix43 at(float x, float y, float z) {
    elMatrix43 m;
    m.row[3] = elVec3(x, y, z);
    return m;
}

// The test prop table. Each Model names an entry the fixture puts in graphics.models. pusher's
// Points of 30 is the score the plane test expects. The mines' RemoteDetonationDist sets how near
// the player must come.
const char* kTable =
    "Props = {"
    " crate = { Model = 'props/crate' },"
    " boombarrel = { Model = 'props/boom', VFX = 'boom_small', BreakForce = 10, Points = 200,"
    "   ExplosionImpulseInner = 2, ExplosionImpulseOuter = 8, ExplosionImpulse = 100 },"
    " proxmine = { Model = 'props/proxmine', RemoteDetonationDist = 3, ExplosionImpulseInner = 2,"
    "   ExplosionImpulseOuter = 8, ExplosionImpulse = 100 },"
    " tinymine = { Model = 'props/proxmine', RemoteDetonationDist = 0.5 },"
    " sign_topple = { Model = 'props/sign', Type = 2 },"
    " pusher = { Model = 'props/crate', Points = 30, BreakForce = 1e9 },"
    "}";

// Fake models and service hooks route what props do into static counters. These are the scores,
// the level explosions and the boom-barrel marks. The player starts 1000 units away so mines stay
// idle until a test moves it.
class PropBreaks : public PropWorld {
protected:
    void SetUp() override {
        PropWorld::SetUp();
        using N = propGraphics::Node;
        // The crate has a collision box and two pieces, lid and side. Those two become the pieces
        // after a physical break.
        graphics.models["props/crate"] = {N{"collision_box", elMatrix43(), {-1, -1, -1}, {1, 1, 1}},
                                          N{"lid", elMatrix43(), {-1, 0.8f, -1}, {1, 1, 1}},
                                          N{"side", elMatrix43(), {-1, -1, -1}, {-0.8f, 1, 1}}};
        // The barrel and mine models each carry an explosion node next to their body.
        graphics.models["props/boom"] = {N{"collision_box", elMatrix43(), {-1, -1, -1}, {1, 1, 1}},
                                         N{"explosion", elMatrix43()}, N{"shell", elMatrix43()}};
        graphics.models["props/proxmine"] = {N{"collision_box", elMatrix43(), {-0.5f, 0, -0.5f}, {0.5f, 0.3f, 0.5f}},
                                             N{"explosion", elMatrix43()}, N{"body", elMatrix43()}};
        graphics.models["props/sign"] = {N{"collision_cube", elMatrix43()}, N{"board", elMatrix43()}};
        // Each frame is 1/60 s. The mine test uses this to turn its frame count into seconds.
        gaPropServices::frameSeconds = [] { return 1.0f / 60.0f; };
        gaPropServices::eventType = [] { return eventType; };
        // Each score is recorded as a (points, id) pair. The third argument is ignored.
        gaPropServices::scorePoints = [](int32_t points, int32_t id, int32_t) { scores.push_back({points, id}); };
        gaPropServices::levelExplosion = [](const elVec3&, float, float, float) { ++explosions; };
        gaPropServices::firstPlayerPosition = [](elVec3& out) {
            out = player;
            return true;
        };
        gaPropBase::markBoomBarrel = [] { ++boomMarks; };
        // The counters are static, so they are cleared here or they would carry over from the
        // previous test.
        scores.clear();
        explosions = 0;
        boomMarks = 0;
        eventType = 0;
        player = elVec3(1000, 0, 0);
    }
    // Clears the hooks that write into this fixture's statics, so later tests do not call into
    // them.
    void TearDown() override {
        gaPropServices::levelExplosion = nullptr;
        gaPropServices::firstPlayerPosition = nullptr;
        gaPropBase::markBoomBarrel = nullptr;
        PropWorld::TearDown();
    }
    // Creates a plain prop of kKindProp from the named table record and registers it with the prop
    // manager.
    gaPropBase* make(const char* record, const elMatrix43& where) {
        gaPropManager* m = gaPropManager::instance();
        auto* prop = new gaPropBase(gaPropBase::kKindProp, record, m->findPropConfig(record), where, false, false);
        m->registerProp(prop);
        return prop;
    }
    // The hooks are captureless lambdas, so the state they write has to be static. static inline
    // lets it be defined in the class.
    static inline std::vector<std::pair<int32_t, int32_t>> scores;
    static inline int explosions = 0;
    static inline int boomMarks = 0;
    static inline int32_t eventType = 0;
    static inline elVec3 player;
};

TEST_F(PropBreaks, APhysicalBreakMakesBodiesOfThePiecesAndAResetPutsThemBack) {
    gaPropManager* m = load(kTable);
    gaPropBase* crate = make("crate", at(0, 1, 0));
    // The race reset readies the crate before the first contact.
    m->resetForRace();
    gaPhys car(3, "car");
    // Only the contact is recorded here. broken is checked after the manager's update has run.
    crate->onContactAdded(&car);
    m->update();
    ASSERT_EQ(crate->broken, 1);
    ASSERT_TRUE(crate->nodes);
    ASSERT_EQ(crate->nodes->pieces.size(), 2u);  // lid and side, the model's pieces
    for (gaPropNodes::DamagePiece* piece : crate->nodes->pieces) {
        ASSERT_TRUE(piece->body);
        EXPECT_TRUE(piece->body->isInWorld());
        EXPECT_EQ(piece->simulated, 1);
    }
    // The broken crate adds one animated tree to the manager, and every reset empties the list
    // again.
    EXPECT_EQ(m->animatedTrees.size(), 1u);
    EXPECT_FALSE(crate->visual->shown);
    // Two rounds show that each reset restores the crate and that it can break into the same two
    // pieces again.
    for (int round = 0; round < 2; ++round) {
        m->resetForRace();
        EXPECT_EQ(crate->broken, 0);
        EXPECT_EQ(crate->nodes->broken, 0);
        EXPECT_TRUE(crate->nodes->pieces.empty());
        EXPECT_TRUE(m->animatedTrees.empty());
        // The model's pieces stay, but any body they own is out of the physics world after the
        // reset.
        for (const auto& piece : crate->nodes->modelPieces)
            if (piece->body) EXPECT_FALSE(piece->body->isInWorld());
        EXPECT_TRUE(crate->visual->shown);
        // The crate is back at y = 1, where at(0, 1, 0) placed it.
        EXPECT_EQ(crate->position().y, 1.0f);
        crate->onContactAdded(&car);
        m->update();
        EXPECT_EQ(crate->nodes->pieces.size(), 2u);
    }
}

TEST_F(PropBreaks, TheSecondSmashOfAFrameExplodesInALaterFrame) {
    gaPropManager* m = load(kTable);
    gaPropBase* first = make("boombarrel", at(0, 0, 0));
    gaPropBase* second = make("boombarrel", at(20, 0, 0));
    gaPropBase* third = make("boombarrel", at(40, 0, 0));
    m->resetForRace();
    // Zeroing the count lets the first smash explode at once. The second and third then wait,
    // because only one explosion goes off per frame.
    m->explosionsThisFrame = 0;
    first->smash(0);
    second->smash(0);
    third->smash(0);
    EXPECT_EQ(first->exploded, 1);
    EXPECT_EQ(second->exploded, 0);
    EXPECT_EQ(second->explodePending, 1);
    EXPECT_EQ(explosions, 1);
    m->update();  // one more explodes
    // After one update exactly one of the two waiting barrels has gone off. After a second update
    // both have, making three explosions in all.
    EXPECT_EQ(second->exploded + third->exploded, 1);
    m->update();
    EXPECT_EQ(second->exploded, 1);
    EXPECT_EQ(third->exploded, 1);
    EXPECT_EQ(explosions, 3);
}

TEST_F(PropBreaks, PendingExplosionsOutOfSightStayListedOnceAndGoOffOnePerFrame) {
    gaPropManager* m = load(kTable);
    gaPropBase* barrels[4];
    for (int i = 0; i < 4; ++i) barrels[i] = make("boombarrel", at(20.0f * float(i), 0, 0));
    m->resetForRace();
    // Culled away from every car: each update clears their active byte while
    // their explosions wait.
    for (gaPropBase* p : barrels) p->culled = 1;
    m->explosionsThisFrame = 0;
    for (gaPropBase* p : barrels) p->smash(0);
    ASSERT_EQ(barrels[3]->explodePending, 1);
    for (int frame = 1; frame <= 3; ++frame) {
        // Frame 1 ends with 2 exploded and frame 3 with all 4. This is the first barrel plus one
        // per update.
        m->update();  // one more goes off; the pass ends
        int exploded = 0;
        for (gaPropBase* p : barrels) {
            exploded += p->exploded;
            // A pending barrel may be re-added to the active list on each update, but it must
            // never be listed twice.
            EXPECT_LE(std::count(m->active.begin(), m->active.end(), p), 1) << frame;
        }
        EXPECT_EQ(1 + frame, exploded);
    }
    EXPECT_EQ(explosions, 4);
}

TEST_F(PropBreaks, ABoomBarrelMarksTheRaceOnlyInEventType14) {
    gaPropManager* m = load(kTable);
    struct Case {
        int32_t type;
        int marks;
    } cases[] = {{14, 1}, {28, 0}, {7, 0}};
    // Each case makes a fresh barrel at the origin and zeroes the explosion count, so its smash
    // explodes in that same call.
    for (const Case& k : cases) {
        eventType = k.type;
        boomMarks = 0;
        gaPropBase* barrel = make("boombarrel", at(0, 0, 0));
        m->explosionsThisFrame = 0;
        barrel->smash(0);
        EXPECT_EQ(boomMarks, k.marks) << k.type;
    }
}

TEST_F(PropBreaks, AMineJumpsAndExplodesAtTheTop) {
    gaPropManager* m = load(kTable);
    gaPropBase* mine = make("proxmine", at(0, 0, 0));
    m->resetForRace();
    EXPECT_EQ(mine->isMine, 1);
    mine->update();
    // At 1000 units the player is far beyond the mine's RemoteDetonationDist of 3.
    EXPECT_EQ(mine->launchVelocity.y, 0.0f);  // the player is far away
    // At (1, 0, 1) the player is about 1.41 units away, inside 3, so the next update launches the
    // mine.
    player = elVec3(1, 0, 1);
    mine->update();
    EXPECT_EQ(mine->launchVelocity.y, 8.0f);
    EXPECT_EQ(mine->decalShown, 0);
    int frames = 0;
    while (!mine->exploded && frames < 200) {
        // No manager update runs in this loop, so the count is zeroed each pass. Otherwise the
        // mine's explosion could be deferred like a second smash in one frame.
        m->explosionsThisFrame = 0;
        mine->update();
        ++frames;
    }
    // Launched at 8 and reaching the top after 8/15 s means slowing by 15 per s², which is about
    // 32 frames with a 2-frame tolerance.
    EXPECT_NEAR(frames / 60.0f, 8.0f / 15.0f, 2.0f / 60.0f);
    EXPECT_GT(mine->position().y, 2.0f);  // about 8^2 / 30 up
    EXPECT_EQ(explosions, 1);
}

TEST_F(PropBreaks, TheMineRingPulsesAndKeepsAtLeastUnitRadius) {
    // The expected values fit 1.05 × max(1, √first) × second. For 0.25 the root 0.5 is raised to
    // 1, giving 1.05. For 9 the root is 3, giving 3.15. A factor of 0.5 halves that, and a factor
    // of 0 gives 0.
    EXPECT_FLOAT_EQ(gaMineDecalScale(0.25f, 1.0f), 1.05f);
    EXPECT_FLOAT_EQ(gaMineDecalScale(9.0f, 1.0f), 3.15f);
    EXPECT_FLOAT_EQ(gaMineDecalScale(9.0f, 0.5f), 3.15f * 0.5f);
    EXPECT_FLOAT_EQ(gaMineDecalScale(-1.0f, 0.0f), 0.0f);
    gaPropManager* m = load(kTable);
    gaPropBase* mine = make("tinymine", at(0, 0, 0));
    m->resetForRace();
    // The pulse of a freshly reset mine starts at 0.1.
    EXPECT_FLOAT_EQ(mine->decalPulse, 0.1f);
    for (int i = 0; i < 60; ++i) mine->updateDecalPulse(1.0f / 60.0f);
    EXPECT_NEAR(mine->decalPulse, 1.0f, 1.0f / 60.0f);  // 0.1 + 0.9 per second, wrapping at 1
    // With a RemoteDetonationDist of 0.5 the ring stays at the unit-radius size of 1.05, and its
    // fade is always one minus the pulse.
    EXPECT_LE(mine->decalScale, 1.05f + 1e-5f);
    EXPECT_NEAR(mine->decalFade, 1.0f - mine->decalPulse, 1e-6f);
}

TEST_F(PropBreaks, TheMineRingFollowsThePulseAndTheLegsKickAtTheJump) {
    gaPropManager* m = load(kTable);
    gaPropBase* mine = make("proxmine", at(2, 0, 3));
    m->resetForRace();
    ASSERT_TRUE(mine->mineDecal);
    const elVisualDecal& ring = *mine->mineDecal;
    EXPECT_EQ(ring.name, elModelResource(gaPropBase::kMineDecalModel));
    EXPECT_EQ(ring.contextName, elModelResource(gaPropBase::kMineDecalTexture));
    // The ring is projected straight down, along −y, from the mine's placed position (2, 0, 3).
    EXPECT_EQ(ring.words[0], 2);  // projected
    EXPECT_EQ(ring.projection.row[0], elVec3(0, -1, 0));
    EXPECT_EQ(ring.projection.row[3], elVec3(2, 0, 3));
    EXPECT_EQ(ring.shown, 1);
    mine->update();
    // After an update the decal's factor, alpha and phase mirror the mine's decalScale, decalAlpha
    // and decalPhase.
    EXPECT_FLOAT_EQ(ring.factor, mine->decalScale);
    EXPECT_FLOAT_EQ(ring.colour[3], mine->decalAlpha);
    EXPECT_FLOAT_EQ(ring.pair[0], mine->decalPhase);

    ASSERT_TRUE(mine->mineLegs);
    ASSERT_EQ(mine->mineLegs->layers.size(), 1u);
    const elAnimLayer& legs = mine->mineLegs->layers[0];
    EXPECT_EQ(legs.blendLayer->animation, elAnimationResource(gaPropBase::kMineLegsAnimation));
    EXPECT_FALSE(legs.playing);
    // The player comes near: the mine jumps, the ring goes, the legs kick.
    player = elVec3(3, 0, 3);
    mine->update();
    EXPECT_GT(mine->launchVelocity.y, 0.0f);
    EXPECT_EQ(ring.shown, 0);
    EXPECT_TRUE(mine->mineLegs->layers[0].playing);
    // The next race: the ring is back and the legs rest.
    player = elVec3(1000, 0, 0);
    // A race reset shows the ring again and stops the legs animation.
    m->resetForRace();
    EXPECT_EQ(ring.shown, 1);
    EXPECT_FALSE(mine->mineLegs->layers[0].playing);

    // Other props have neither.
    gaPropBase* crate = make("crate", at(10, 0, 0));
    EXPECT_FALSE(crate->mineDecal);
    EXPECT_FALSE(crate->mineLegs);
}

TEST_F(PropBreaks, TheMineRingIsProjectedOntoTheLevelsDecalSurface) {
    load(kTable);
    // The level is set up after the prop table, as in a race load.
    gaLevelEnvironment* env = gaLevelEnvironment::create();
    elSSP<elCollisionPrimitive3d> ground = new elPlane3dPrimitive(elVec3(0, 1, 0), 0.0f, 1, 0);
    env->collisionPrimitives.push_back(ground);
    gaPropBase* mine = make("proxmine", at(2, 0, 3));
    // The environment is gone before the check. The test's own ground pointer keeps the primitive
    // for the comparison.
    gaLevelEnvironment::destroy();
    ASSERT_TRUE(mine->mineDecal);
    EXPECT_EQ(mine->mineDecal->target.get(), static_cast<elSSPBase*>(ground.get()));
}

TEST_F(PropBreaks, ToppleSpinFollowsTheClampedStrength) {
    gaPropManager* m = load(kTable);
    struct Case {
        elVec3 impulse;
        float spin;
    } cases[] = {{{0, 50, 0}, 1.0f}, {{10, 0, 0}, 1.0f}, {{0, 0.05f, 0}, 0.01f}, {{0, 3, 4}, 0.5f}};
    for (const Case& k : cases) {
        gaPropBase* sign = make("sign_topple", at(0, 0, 0));
        m->resetForRace();
        sign->applyDelayedImpulse(k.impulse, false);
        // The low three bits of pieceState read 2 after every topple, whatever its strength.
        EXPECT_EQ(sign->pieceState & 7, 2) << k.impulse.length();
        EXPECT_NEAR(sign->pieceSpin, k.spin, 1e-5f) << k.impulse.length();
        EXPECT_TRUE(sign->isSmashed());
    }
}

TEST_F(PropBreaks, APropPushedPastPlanesScoresOncePerRace) {
    gaPropManager* m = load(kTable);
    gaPropBase* prop = make("pusher", at(0, 0, 5));
    m->resetForRace();
    // Two planes lie across the prop's path. The prop starts at z = 5 and moves along +z at 3.
    m->planes = {elVec4(0, 0, 1, -1), elVec4(0, 0, 1, -2)};
    prop->setLinearVelocity(elVec3(0, 0, 3));
    // Three checks give one score of 30, pusher's Points, even though the planes are checked
    // repeatedly.
    for (int i = 0; i < 3; ++i) prop->checkPlanes(m->planes);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].first, 30);
    m->resetForRace();
    // After the race reset and a move back to its start, the same prop can score once more.
    prop->resetTransform(at(0, 0, 5));
    prop->setLinearVelocity(elVec3(0, 0, 3));
    prop->checkPlanes(m->planes);
    EXPECT_EQ(scores.size(), 2u);
    // A prop at rest on the far side does not score.
    gaPropBase* still = make("pusher", at(0, 0, 9));
    still->checkPlanes(m->planes);
    EXPECT_EQ(scores.size(), 2u);
}

TEST_F(PropBreaks, ManyPiecesInPlayNeverOverrunTheKinematicScratch) {
    wsCollisionDevice3d device;
    // Props of Type 3 break into kinematic pieces. Every node named with _damage becomes a damage
    // node.
    gaPropManager* m = load("Props = { heap = { Model = 'props/heap', Type = 3 } }");
    std::vector<propGraphics::Node> heap = {{"collision_box", elMatrix43()}};
    for (int i = 0; i < 40; ++i) {
        // Forty damage nodes sit on a grid five wide, at x = i % 5 and z = i / 5, all at height 1.
        propGraphics::Node n{"bit" + std::to_string(i) + "_damage", at(float(i % 5), 1, float(i / 5))};
        heap.push_back(n);
    }
    graphics.models["props/heap"] = heap;
    gaPropBase* prop = make("heap", at(0, 2, 0));
    ASSERT_TRUE(prop->nodes);
    EXPECT_EQ(prop->nodes->damageNodes.size(), 40u);
    // A pushed prop of this kind breaks into kinematic pieces, then flings them.
    prop->nodes->breakAtImpact(prop->restTransform, nullptr, elVec3(0, 5, 0));
    ASSERT_EQ(prop->nodes->pieces.size(), 40u);
    prop->nodes->fling(elVec3(3, 6, 0));
    for (int frame = 0; frame < 30; ++frame) m->update();
    // After 30 updates the hit lists hold at least one entry per piece, so the scratch has grown
    // to fit all 40 pieces.
    EXPECT_GE(m->hitLists.size(), 40u);
    m->resetForRace();
    // The race reset releases every piece again.
    EXPECT_TRUE(prop->nodes->pieces.empty());
}

}  // namespace
