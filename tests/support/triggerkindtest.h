#pragma once
// A test of trigger kinds made by their installed factories, registered with a real
// trigger manager and driven through by the cars of a race double.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/base/steptime.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggermanager.h"
#include "support/triggerracedouble.h"

template <class Race = TriggerRaceDouble>
class TriggerKindTest : public ::testing::Test {
protected:
    void SetUp() override {
        stepTimeScaled = stepTimeUnscaled = 1.0f / 60.0f;
        gaTriggerManager::create();
        factories = makeTriggerFactories();
        gaTriggerDiagnostics::count = 0;
    }
    void TearDown() override { gaTriggerManager::destroy(); }

    gaTriggerEntityFactory& factory(const char* type) {
        for (auto& e : factories)
            if (std::string(e.type) == type) return *e.factory;
        ADD_FAILURE() << "no factory for " << type;
        return *factories[0].factory;
    }
    int32_t make(const char* type, const char* name, const elMatrix43& t, const gaTriggerPropertyList& p) {
        return factory(type).create(type, name, &t, &p);
    }
    // The newest trigger in the manager's general list.
    gaTriggerBase* last() {
        auto& g = gaTriggerManager::instance()->general;
        return g.empty() ? nullptr : g.back();
    }
    // Moves car c to z with the given velocity and runs one manager update.
    void drive(int32_t c, float z, elVec3 velocity = elVec3(0, 0, 30)) {
        race.cars[c].velocity = velocity;
        race.place(c, elVec3(0, 0, z));
        gaTriggerManager::instance()->update();
    }

    Race race;
    std::vector<gaTriggerFactoryEntry> factories;
};
