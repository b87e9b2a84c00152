// The live link's particle objects: parameter writes through the manager,
// start, stop, flush, status and destruction, and the counted pair of
// emitter and visual reaching zero.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/singleton.h"
#include "engine/effects/particleemitter.h"
#include "engine/effects/particleemitterlink.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"

namespace {

// Registers itself as the graphics device singleton for the fixture's life, with a fixed 1/60 s
// frame and a 1280 by 720 screen, and records the name of each texture set asked for.
class fakeDevice : public elGraphicsDevice, public elSingleton<elGraphicsDevice> {
public:
    fakeDevice() : elSingleton<elGraphicsDevice>(this) {}
    float getFrameSeconds() override { return 1.0f / 60; }
    void startLoadingRenderer(asyncRenderCallback*) override {}
    void stopLoadingRenderer() override {}
    bool isLoadingRendererRunning() override { return false; }
    elVec2 getScreenSize(bool) override { return elVec2(1280.0f, 720.0f); }
    void loadTextureSet(const elTextureResource& token, bool) override { loaded.push_back(token.c_str()); }
    std::vector<std::string> loaded;
};

class ParticleLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        elParticleEmitter::holdSeed(99);
        view = new elViewport("main", 0, 16, 0, 0);
        elViewportManager::instance().mergePending();
    }
    void TearDown() override
    {
        // Visuals are released while the manager still holds the links; clearing the manager then
        // drops them, and the viewport and seed go after.
        for (const elSSP<elParticleEmitterLink>& l : elParticleManager::instance().links)
            if (l->emitter)
                l->emitter->releaseVisual();
        elParticleManager::instance().clear();
        view.reset();
        elParticleEmitter::releaseSeed();
    }
    // Matches by pointer over the viewport's visual list.
    bool inView(elVisual* v) const
    {
        for (const elSSP<elVisual>& x : view->visuals)
            if (x.get() == v)
                return true;
        return false;
    }
    // Declared before view, so the device is built first and destroyed after the viewport.
    fakeDevice device;
    elSSP<elViewport> view;
};

// A link made with a name registers the whole parameter table, sizes the pool to 1024, loads the
// default resource and puts its visual in the view; group lookup maps a known name and returns
// false for an unknown one.
TEST_F(ParticleLink, CreationRegistersEveryParameterAndShowsTheVisual)
{
    elParticleEmitterLink* link = elParticleManager::instance().create("fx1");
    ASSERT_TRUE(link->emitter);
    EXPECT_EQ(link->paramCount(), elParticleParamCount());
    EXPECT_EQ(link->getParam(0)->name, "Emit");
    EXPECT_EQ(link->getParam(0)->type, elLinkParamType::Bool);
    EXPECT_EQ(link->emitter->capacity(), 1024u);
    EXPECT_TRUE(inView(link->emitter->visual.get()));
    EXPECT_EQ(device.loaded.back(), "particles/alphaball");
    std::string group;
    EXPECT_TRUE(link->getParamGroup(group, "Wind"));
    EXPECT_EQ(group, "Global_Wind");
    EXPECT_FALSE(link->getParamGroup(group, "Nothing"));

    elParticleEmitterLink* blank = elParticleManager::instance().create("");
    EXPECT_FALSE(blank->emitter->visual) << "a link without a name never emits";
    EXPECT_EQ(blank->paramCount(), elParticleParamCount());
}

TEST_F(ParticleLink, EditsReachTheEmitterAfterTheWrite)
{
    elParticleEmitterLink* link = elParticleManager::instance().create("fx");
    elParticleEmitter& e = *link->emitter;
    // Writes through the manager reach the emitter at once: Emit set to 1 moves it to Starting,
    // and one update at rate 0 fills all 64 slots.
    ASSERT_TRUE(elLinkManager::writeParam(*link, "Emit_Rate", "0"));
    ASSERT_TRUE(elLinkManager::writeParam(*link, "Max_Particles", "64"));
    ASSERT_TRUE(elLinkManager::writeParam(*link, "Particle_Life", "10"));
    ASSERT_TRUE(elLinkManager::writeParam(*link, "Emit", "1"));
    EXPECT_EQ(e.state, elParticleEmitter::Starting);
    elParticleManager::instance().update(1.0f / 60.0f);
    EXPECT_EQ(e.aliveCount, 64);

    std::string status;
    link->getTypeName(status);
    EXPECT_EQ(status, "peak: 0") << "the peak is taken at the start of the next update";
    elParticleManager::instance().update(1.0f / 60.0f);
    link->getTypeName(status);
    EXPECT_EQ(status, "peak: 64");

    // Changing the pool size also resets the peak shown in the status.
    ASSERT_TRUE(elLinkManager::writeParam(*link, "Max_Particles", "32"));
    EXPECT_EQ(e.aliveCount, 0) << "a new pool size kills every particle";
    EXPECT_EQ(e.capacity(), 32u);
    link->getTypeName(status);
    EXPECT_EQ(status, "peak: 0");

    // Values outside the hard limits are held; unparsable ones are refused.
    ASSERT_TRUE(elLinkManager::writeParam(*link, "Max_Particles", "-5"));
    EXPECT_EQ(e.params.maxParticles, 0);
    // inf and nan are refused, leaving speed at 1.
    EXPECT_FALSE(elLinkManager::writeParam(*link, "Speed", "inf"));
    EXPECT_FALSE(elLinkManager::writeParam(*link, "Speed", "nan"));
    EXPECT_FLOAT_EQ(e.params.speed, 1.0f);
    // A token without a number reads 0.
    EXPECT_TRUE(elLinkManager::writeParam(*link, "Speed", "fast"));
    EXPECT_FLOAT_EQ(e.params.speed, 0.0f);
    EXPECT_FALSE(elLinkManager::writeParam(*link, "No_Such", "1"));
    ASSERT_TRUE(elLinkManager::writeParam(*link, "Colours_Used", "99"));
    // A request for 99 colours is held to 8.
    EXPECT_EQ(e.params.coloursUsed, 8);
    ASSERT_TRUE(elLinkManager::writeParam(*link, "Priority", "241"));
    // Priorities 240 and 241 map to render orders 182 apart, so a boundary of the mapping lies
    // between them.
    EXPECT_EQ(e.visual->renderOrder, -242);
    ASSERT_TRUE(elLinkManager::writeParam(*link, "Priority", "240"));
    EXPECT_EQ(e.visual->renderOrder, -60);
    // A resource path climbing out with ../ is not taken; the default resource stays.
    ASSERT_TRUE(elLinkManager::writeParam(*link, "Particle_Resource", "../escape"));
    EXPECT_EQ(e.params.particleResource, "particles/alphaball");
    // The pair is read as degrees and kept in radians: 180 becomes pi in y.
    ASSERT_TRUE(elLinkManager::writeParam(*link, "Initial_Spin_MinMax", "90 180"));
    EXPECT_NEAR(e.initialSpinRad.y, 3.14159f, 1e-4f);
}

// Writing Emit 1 with PreTick set pre-simulates at once: 0.5 s at 60 steps a second gives 30
// steps; writing 0 afterwards moves the emitter to Stopping.
TEST_F(ParticleLink, EmitThroughTheLinkPreSimulates)
{
    elParticleEmitterLink* link = elParticleManager::instance().create("fx");
    ASSERT_TRUE(elLinkManager::writeParam(*link, "PreTick", "1"));
    ASSERT_TRUE(elLinkManager::writeParam(*link, "PreTick_Time", "0.5"));
    ASSERT_TRUE(elLinkManager::writeParam(*link, "Emit", "1"));
    EXPECT_EQ(link->emitter->lastPreTickSteps, 30);
    ASSERT_TRUE(elLinkManager::writeParam(*link, "Emit", "0"));
    EXPECT_EQ(link->emitter->state, elParticleEmitter::Stopping);
}

// Flush kills every particle and stops outright; a later start returns to Starting with the life
// and delay clocks at zero.
TEST_F(ParticleLink, FlushStopsAndStartBeginsAfresh)
{
    elParticleEmitterLink* link = elParticleManager::instance().create("fx");
    elParticleEmitter& e = *link->emitter;
    elLinkManager::writeParam(*link, "Emit_Rate", "0");
    link->start();
    elParticleManager::instance().update(0.5f);
    ASSERT_GT(e.aliveCount, 0);
    link->flush();
    EXPECT_EQ(e.aliveCount, 0);
    EXPECT_EQ(e.state, elParticleEmitter::Stopped);
    link->stop();
    link->start();
    EXPECT_EQ(e.state, elParticleEmitter::Starting);
    EXPECT_EQ(e.lifeClock, 0.0f);
    EXPECT_EQ(e.delayClock, 0.0f);
}

TEST_F(ParticleLink, DestroyTakesTheVisualOutAndEverythingIsFreed)
{
    // Counted before the link exists, so the check after reset sees only this link's visual come
    // and go.
    const uint32_t visualsBefore = elObjCounter<elVisualParticle>::aliveCount();
    elSSP<elParticleEmitterLink> link(elParticleManager::instance().create("fx"));
    elVisualParticle* visual = link->emitter->visual.get();
    ASSERT_TRUE(inView(visual));
    link->unregister();
    EXPECT_FALSE(inView(visual));
    EXPECT_TRUE(elParticleManager::instance().links.empty());
    // After unregistering, the test's reference is the only one left.
    EXPECT_EQ(link->useCount(), 1) << "the link lives until its last reference";
    elParticleEmitter* emitter = link->emitter.get();
    // The cast reaches the emitter's own counter: the link holds its sole reference, so dropping
    // the link frees the emitter and its visual.
    EXPECT_EQ(static_cast<elSSPBase*>(emitter)->useCount(), 1);
    link.reset();
    EXPECT_EQ(elObjCounter<elVisualParticle>::aliveCount(), visualsBefore);
}

TEST_F(ParticleLink, ParentLinksCarryTheEmitter)
{
    // The child's world position is the parent's translation plus its own: (0,5,0) with (1,0,0)
    // gives (1,5,0), and moving the parent to y 7 updates the child with no new child transform.
    elParticleEmitterLink* parent = elParticleManager::instance().create("parent");
    elParticleEmitterLink* child = elParticleManager::instance().create("child");
    child->setParent(parent);
    elMatrix43 m;
    m.row[3] = elVec3(0, 5, 0);
    parent->setTransform(m);
    elMatrix43 c;
    c.row[3] = elVec3(1, 0, 0);
    child->setTransform(c);
    EXPECT_EQ(child->emitter->worldMatrix.translation(), elVec3(1, 5, 0));
    m.row[3] = elVec3(0, 7, 0);
    parent->setTransform(m);  // refreshes the children
    EXPECT_EQ(child->emitter->worldMatrix.translation(), elVec3(1, 7, 0));
    elMatrix43 w;
    child->getWorldTransform(w);
    EXPECT_EQ(w.translation(), elVec3(1, 7, 0));
    child->setParent(nullptr);
}

}  // namespace
