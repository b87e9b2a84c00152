// The helicopter event's pool of mines as the level holds them: fifty mine
// props of the sample prop table parked on one spot below the start until the
// helicopter drops them. A parked mine is out of play: it neither senses a car
// beside it nor is set off by a landed mine going off next to the pile, and its
// ring is not shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/physics/gaphys.h"
#include "game/events/minelink.h"
#include "game/events/proximitymines.h"
#include "game/props/propbase.h"
#include "../props/propfixture.h"

namespace {

std::string sampleProps() {
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/data/config/props.lua");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ParkedMines : public PropWorld {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    // The pool parks its mines 30 units below the start, which lies at the origin.
    const elVec3 kParking{0.0f, -30.0f, 0.0f};

    void SetUp() override {
        PropWorld::SetUp();
        using N = propGraphics::Node;
        graphics.models["misc/props/proxmine"] = {
            N{"collision_box", elMatrix43(), {-0.3f, 0.0f, -0.3f}, {0.3f, 0.2f, 0.3f}}, N{"explosion", elMatrix43()},
            N{"body", elMatrix43()}};
        manager = load(sampleProps());
        ASSERT_NE(manager->findPropConfig("proxmine"), nullptr);
        gaPropServices::frameSeconds = [] { return kFrame; };
        gaPropServices::firstPlayerPosition = [](elVec3& out) {
            if (!car) return false;
            out = car->m_transform.translation();
            return true;
        };
        // The level-wide explosion: half the push to the props, the physics
        // world's push, the other half to the props.
        gaPropServices::levelExplosion = [](const elVec3& centre, float inner, float outer, float strength) {
            ++explosions;
            gaPropManager* props = gaPropManager::instance();
            props->blast(centre, inner, outer, strength * 0.5f);
            elPhysWorld::instance()->applyRadialImpulse(centre, inner, outer, strength);
            props->blast(centre, inner, outer, strength * 0.5f);
        };
        explosions = 0;
        // The ground the parked mines rest on, and a car standing on it beside them.
        ground = std::make_unique<gaPhys>(2, "ground");
        ground->createPlaneBody(elVec3(0.0f, 1.0f, 0.0f), kParking.y);
        world->addBody(ground.get(), 4, 0x7fff);
        car = new gaPhys(3, "car");
        standing.row[3] = kParking + elVec3(0.0f, 0.45f, 4.0f);
        car->createBoxBody(elVec3(0.9f, 0.45f, 2.1f), standing, 1200.0f, elVec3(1.0f, 1.0f, 1.0f), elVec3());
        world->addBody(car, 1, 0x7fff);
        for (size_t i = 0; i < pool.mines.size(); ++i)
            pool.mines[i].link = std::make_shared<gaLevelMineLink>(int32_t(i), "proxmine");
    }
    void TearDown() override {
        pool = gaProximityMinePool();
        delete car;
        car = nullptr;
        ground.reset();
        gaPropServices::firstPlayerPosition = nullptr;
        gaPropServices::levelExplosion = nullptr;
        PropWorld::TearDown();
    }
    // Game frames: the physics step, the props, then the helicopter's mines.
    void run(float seconds) {
        for (int frame = 0; frame < int(seconds / kFrame); ++frame) {
            stepTimeScaled = kFrame;
            world->step(true);
            manager->update();
            pool.updateAll(kFrame);
            topSpeed = std::max(topSpeed, car->speed());
        }
    }
    gaPropBase* propOf(const gaProximityMineDrop& mine) {
        return static_cast<gaLevelMineLink*>(mine.link.get())->prop;
    }
    // Every mine still in the pool is untouched, out of the physics world and
    // not updated by the props manager.
    void expectParkedMinesUntouched(const char* when) {
        int parked = 0, wentOff = 0, hit = 0, jumped = 0, inWorld = 0, updated = 0, ringShown = 0;
        for (const gaProximityMineDrop& mine : pool.mines) {
            if (mine.state != gaProximityMineDrop::kIdle) continue;
            gaPropBase* prop = propOf(mine);
            ASSERT_NE(prop, nullptr);
            ++parked;
            wentOff += prop->exploded;
            hit += prop->broken + prop->blasted + prop->explodePending;
            jumped += prop->launchVelocity.lengthSquared() > 0.0f ? 1 : 0;
            inWorld += prop->isInWorld() ? 1 : 0;
            updated += int(std::count(manager->active.begin(), manager->active.end(), prop));
            ringShown += prop->decalShown;
        }
        EXPECT_GE(parked, 49) << when;
        EXPECT_EQ(wentOff, 0) << when;
        EXPECT_EQ(hit, 0) << when;
        EXPECT_EQ(jumped, 0) << when;
        EXPECT_EQ(inWorld, 0) << when;
        EXPECT_EQ(updated, 0) << when;
        EXPECT_EQ(ringShown, 0) << when;
    }

    gaPropManager* manager = nullptr;
    gaProximityMinePool pool;
    elMatrix43 standing;
    std::unique_ptr<gaPhys> ground;
    float topSpeed = 0.0f;
    static inline gaPhys* car = nullptr;
    static inline int explosions = 0;
};

TEST_F(ParkedMines, NeitherSenseACarBesideThemNorGoOffWithALandedMineNextToThem) {
    // The race starts: the car is back at its place, the props are reset,
    // then the pool with its mines.
    for (int race = 0; race < 2; ++race) {
        car->resetTransform(standing);
        manager->resetForRace();
        pool.resetAll();
        for (const gaProximityMineDrop& mine : pool.mines)
            EXPECT_EQ(propOf(mine)->position().y, kParking.y) << "parked below the start";
        // The car stands 4 units from the pile, inside a mine's detonation distance.
        run(2.0f);
        expectParkedMinesUntouched("with the car beside the pile");
        EXPECT_EQ(explosions, 0);
        // A mine falls onto the ground 1 unit from the pile, between it and the
        // car; the car sets it off, and it goes off next to the pile.
        gaProximityMineDrop* dropped = pool.takeIdle();
        ASSERT_NE(dropped, nullptr);
        elMatrix43 from;
        from.row[3] = kParking + elVec3(0.0f, 10.0f, 1.0f);
        dropped->drop(elVec3(), from);
        run(5.0f);
        EXPECT_NE(dropped->state, gaProximityMineDrop::kFalling);
        EXPECT_EQ(propOf(*dropped)->exploded, 1) << "the landed mine went off";
        expectParkedMinesUntouched("after a landed mine went off beside the pile");
        EXPECT_EQ(explosions, 1) << "race " << race;
        // The car feels one mine's push (the physics world's, a fraction of a
        // metre per second), never a chain's.
        EXPECT_LT(topSpeed, 1.0f) << "race " << race;
        topSpeed = 0.0f;
        explosions = 0;
    }
}

}  // namespace
