// A prop a car keeps pushing: the crash course's crate, whole or as the piece it
// breaks into, on the ground plane of a level without landscape, under a steady
// push its friction holds. A vehicle marks what it touches (its contact callback
// sets the partner's mark); marked for over half a second, the crate slides
// without friction, and a frame without the mark gives it its friction back.
#include <memory>

#include "game/props/propbase.h"
#include "game/props/propnodes.h"
#include "propfixture.h"

namespace {

const char* kPushTable =
    "Props = {"
    " crate = { Model = 'props/crate', BreakForce = 2000, Density = 40 },"
    // The same crate as one that has broken already: the smallest touch breaks it.
    " brokencrate = { Model = 'props/crate', BreakForce = 1, Density = 40 },"
    "}";

constexpr float kPushFrame = 1.0f / 60.0f;

class PropPush : public PropWorld {
protected:
    void SetUp() override {
        PropWorld::SetUp();
        using N = propGraphics::Node;
        // As the sample model: every node spans the whole 2 m box (320 kg at density 40).
        graphics.models["props/crate"] = {N{"collision_box", elMatrix43(), {-1, -1, -1}, {1, 1, 1}},
                                          N{"lid", elMatrix43(), {-1, -1, -1}, {1, 1, 1}},
                                          N{"side_damage", elMatrix43(), {-1, -1, -1}, {1, 1, 1}}};
        gaPropServices::frameSeconds = [] { return kPushFrame; };
        stepTimeScaled = 1.0f / 120.0f;
        ground = std::make_unique<gaPhys>(2, "Landscape");
        ground->createPlaneBody(elVec3(0, 1, 0), 0.0f);
        world->addBody(ground.get(), 4, 0x7FFF);
    }
    void TearDown() override {
        world->removeBody(ground.get());
        ground.reset();
        PropWorld::TearDown();
    }
    // The body the car pushes: the crate's, or its piece's once it is broken.
    static gaPhys* pushed(gaPropBase* crate) {
        if (!crate->broken) return crate;
        return crate->nodes->pieces.empty() ? nullptr : crate->nodes->pieces.front()->body.get();
    }
    // One game frame: a push of 2000 N (a quarter of the crate's weight) over
    // two physics steps, the mark of a vehicle's touch, then the props.
    void frame(gaPropBase* crate, bool pushing, bool touched) {
        gaPhys* body = pushed(crate);
        for (int step = 0; step < 2; ++step) {
            if (pushing) body->applyForce(elVec3(0, 0, 2000), elVec3());
            ++gaPhysicsStepCounter;
            world->step(step == 1);
        }
        if (touched) body->m_secondFlag = true;
        gaPropManager::instance()->update();
    }
    float z(gaPropBase* crate) { return pushed(crate)->m_transform.row[3].z; }

    std::unique_ptr<gaPhys> ground;
};

}  // namespace

TEST_F(PropPush, ACratePushedByACarForHalfASecondSlidesAndStopsWhenTheCarLetsGo) {
    gaPropManager* m = load(kPushTable);
    const struct {
        const char* record;
        bool broken;
    } cases[] = {{"crate", false}, {"brokencrate", true}};
    float x = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        auto* crate = new gaPropBase(gaPropBase::kKindProp, c.record, m->findPropConfig(c.record),
                                     elMatrix43(elVec3(1, 0, 0), elVec3(0, 1, 0), elVec3(0, 0, 1), elVec3(x, 1, 0)),
                                     false, false);
        x += 10.0f;
        m->registerProp(crate);
        m->resetForRace();
        if (c.broken) crate->applyDelayedImpulse(elVec3(0, 0, 1), false);
        ASSERT_EQ(crate->broken, c.broken ? 1 : 0);
        ASSERT_NE(pushed(crate), nullptr);
        // Pushed by something that is no vehicle: the friction holds it.
        for (int i = 0; i < 30; ++i) frame(crate, true, false);
        const float start = z(crate);
        EXPECT_LT(start, 0.01f);
        // A car's nose on it: held for the first half second, then sliding.
        for (int i = 0; i < 25; ++i) frame(crate, true, true);
        EXPECT_LT(z(crate) - start, 0.01f);
        for (int i = 0; i < 35; ++i) frame(crate, true, true);
        EXPECT_GT(z(crate) - start, 0.5f);
        EXPECT_GT(float(pushed(crate)->rigidBody()->getLinearVelocity().length()), 2.0f);
        // The car falls back: the next frame gives the crate its friction back,
        // and it stops within a second instead of sliding on.
        for (int i = 0; i < 60; ++i) frame(crate, false, false);
        EXPECT_LT(float(pushed(crate)->rigidBody()->getLinearVelocity().length()), 0.05f);
    }
}

// A race reset while a car pushes the crate: the crate stands at its place
// again with its own friction, not sliding at the next race's first push.
TEST_F(PropPush, ARaceResetWhileACarPushesGivesTheCrateItsFrictionBack) {
    gaPropManager* m = load(kPushTable);
    auto* crate = new gaPropBase(gaPropBase::kKindProp, "crate", m->findPropConfig("crate"),
                                 elMatrix43(elVec3(1, 0, 0), elVec3(0, 1, 0), elVec3(0, 0, 1), elVec3(0, 1, 0)), false,
                                 false);
    m->registerProp(crate);
    m->resetForRace();
    for (int i = 0; i < 45; ++i) frame(crate, true, true);
    ASSERT_EQ(float(crate->rigidBody()->getFriction()), 0.0f);
    m->resetForRace();
    EXPECT_EQ(float(crate->rigidBody()->getFriction()), 3.0f);
    for (int i = 0; i < 30; ++i) frame(crate, true, false);
    EXPECT_LT(z(crate), 0.01f);
}
