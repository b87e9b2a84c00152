#pragma once
// A physics world at 120 steps per second with gravity 25, and helpers to
// make bodies, for the physics tests.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/gaphys.h"
#include "engine/physics/physbody.h"
#include "engine/physics/physworld.h"
#include "support/memoryfiles.h"

inline elMatrix43 at(float x, float y, float z) {
    elMatrix43 m;
    m.row[3] = elVec3(x, y, z);
    return m;
}

// A body that keeps a copy of every contact set it is handed.
class RecordingBody : public gaPhys {
public:
    explicit RecordingBody(const char* name = "rec") : gaPhys(0, name) {}
    void onContacts(const elPhysContactSet& set) override {
        sets.push_back(set);
        gaPhys::onContacts(set);
    }
    std::vector<elPhysContactSet> sets;
};

class PhysWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<elPhysWorld>(1.0f / 120.0f);
        world->setGravity(25.0f);
        stepTimeScaled = 1.0f / 120.0f;
    }
    void TearDown() override {
        bodies.clear();
        world.reset();
    }

    // A box added to the world; mass 0 makes it static.
    RecordingBody* box(const elVec3& half, const elMatrix43& where, float mass, uint16_t group = 1,
                       uint16_t mask = 0xFFFF, const char* name = "box") {
        auto b = std::make_unique<RecordingBody>(name);
        b->createBoxBody(half, where, mass, elVec3(1, 1, 1), elVec3());
        world->addBody(b.get(), group, mask);
        bodies.push_back(std::move(b));
        return bodies.back().get();
    }

    void stepTimes(int n) {
        for (int i = 0; i < n; ++i) {
            ++gaPhysicsStepCounter;
            world->step(i == n - 1);
        }
    }

    memoryFileManager files;
    std::unique_ptr<elPhysWorld> world;
    std::vector<std::unique_ptr<RecordingBody>> bodies;
};
