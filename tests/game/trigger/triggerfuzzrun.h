// What the trigger fuzz targets share: a byte reader, and one run of random
// trigger entities (types, transforms and properties from the bytes) through
// the factories, loading, race resets, updates with moving cars, respawns, the
// replay scene and unload. Each target gives its keys, texts and factories.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/base/steptime.h"
#include "game/trigger/gates/gate.h"
#include "game/trigger/gates/respawnpoints.h"
#include "game/trigger/gates/slalom.h"
#include "game/trigger/phys/physpropmanager.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggermanager.h"
#include "tests/support/triggerracedouble.h"

// Drives one fuzz run from a byte buffer. TriggerFuzzReader hands out bytes and reads floats
// biased towards NaN, 1e30, -1 and small quarter steps. runTriggerFuzz sets the step time and the
// race double from the first bytes, creates the trigger, gate, slalom, respawn and physics
// managers, and makes up to 23 entities through the factories the setup keeps. It then finishes
// loading and runs two rounds of race reset and up to 20 update steps with moving cars, occasional
// respawns and optional replay removal, before destroying the managers.
struct TriggerFuzzReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    // Reads one selector byte: low bits 0, 1 and 2 give NaN, 1e30 and -1. Any other value reads a
    // second byte b and returns (b - 100) / 4, between -25 and 38.75, so b = 104 gives 1.0. Once
    // the data runs out the selector is 0, so every further call returns NaN.
    float f() {
        const uint8_t k = byte();
        switch (k & 7) {
            case 0: return std::nanf("");
            case 1: return 1e30f;
            case 2: return -1.0f;
            default: return static_cast<float>(static_cast<int>(byte()) - 100) / 4.0f;
        }
    }
};

// Keys and texts are picked by a byte modulo their counts, so both counts must be nonzero whenever
// the bytes ask for a property.
struct TriggerFuzzSetup {
    const char* const* keys;
    size_t keyCount;
    const char* const* texts;
    size_t textCount;
    // Keeps a factory of that type; null keeps every factory.
    bool (*keep)(const char* type) = nullptr;
    // Reads the race's further answers from the bytes before the run.
    void (*prepareRace)(TriggerRaceDouble& race, TriggerFuzzReader& r) = nullptr;
};

inline void runTriggerFuzz(const uint8_t* data, size_t size, const TriggerFuzzSetup& setup) {
    TriggerFuzzReader r{data, size};
    stepTimeScaled = 1.0f / 30.0f;
    stepTimeUnscaled = 1.0f / 30.0f;
    TriggerRaceDouble race;
    // An odd first byte gives a three-lap race; otherwise the race has 100 laps.
    race.laps = (r.byte() & 1) ? 3 : 100;
    race.type = r.byte() % 4;
    race.colour = r.byte() % 3;
    race.hasPath = true;
    if (setup.prepareRace) setup.prepareRace(race, r);
    gaTriggerManager::create();
    gaGateManager::create();
    gaSlalomManager::create();
    gaRespawnPointList::create();
    gaTriggerPhysManager::create();
    {
        // The kept entries are moved out of all, and all is not used again afterwards.
        std::vector<gaTriggerFactoryEntry> all = makeTriggerFactories();
        std::vector<gaTriggerFactoryEntry> factories;
        for (auto& e : all)
            if (!setup.keep || setup.keep(e.type)) factories.push_back(std::move(e));
        // The entity count is read before the prepare bytes, so the byte order is fixed: the count
        // first, then one prepare count of 0 to 3 for each kept factory.
        const size_t entities = r.byte() % 24;
        for (auto& e : factories) e.factory->prepare(static_cast<int32_t>(r.byte() % 4));
        for (auto& e : factories) e.factory->preparationDone();
        // Stops early when the bytes run out; the nonempty check also guards the modulo below.
        for (size_t i = 0; i < entities && r.pos < size && !factories.empty(); ++i) {
            auto& entry = factories[r.byte() % factories.size()];
            // Only five distinct names are possible, so duplicate names occur.
            std::string name = "e" + std::to_string(r.byte() % 5);
            elMatrix43 t;
            // Only the diagonal and the X and Z of the position come from the bytes, so axes may
            // be zero, negative, NaN or huge.
            const float s = r.f();
            t.row[0] = elVec3(s, 0, 0);
            t.row[1] = elVec3(0, r.f(), 0);
            t.row[2] = elVec3(0, 0, r.f());
            t.row[3] = elVec3(r.f(), 0, r.f());
            gaTriggerPropertyList props;
            const size_t keys = r.byte() % 6;
            for (size_t k = 0; k < keys; ++k) {
                const char* key = setup.keys[r.byte() % setup.keyCount];
                if (r.byte() & 1)
                    props.add(key, setup.texts[r.byte() % setup.textCount]);
                else
                    props.add(key, r.f());
            }
            // A null transform is passed when the low four bits of the byte are zero.
            entry.factory->create(entry.type, name.c_str(), (r.byte() & 15) ? &t : nullptr, &props);
        }
        // The loaded-scene passes and sorts run once, after every entity exists.
        gaTriggerManager::instance()->onScenesLoaded();
        gaGateManager::instance()->onScenesLoaded();
        gaSlalomManager::instance()->sortGates();
        gaTriggerPhysManager::instance()->sortByIndex();
        const size_t cars = 1 + r.byte() % 3;
        for (size_t c = 0; c < cars; ++c) {
            auto& car = race.addCar(elVec3(r.f(), 0, r.f()), c == 0);
            car.view = (c == 0) ? 0 : -1;
            car.hasDistance = true;
            car.lap = 0;
        }
        // The ranking lists cars 0 to cars - 1 in order.
        race.ranking = {0};
        for (size_t c = 1; c < cars; ++c) race.ranking.push_back(static_cast<int32_t>(c));
        for (int round = 0; round < 2; ++round) {
            gaTriggerManager::instance()->resetForRace();
            gaSlalomManager::instance()->setCurrentGate(0, false);
            gaTriggerPhysManager::instance()->resetAll();
            for (int step = 0; step < 20 && r.pos < size; ++step) {
                for (size_t c = 0; c < cars; ++c) {
                    // Each car moves by two fuzzed floats every step, so positions can become NaN
                    // or huge; its distance follows its z.
                    race.cars[c].transform.row[3] += elVec3(r.f(), 0, r.f());
                    race.cars[c].distance = race.cars[c].transform.row[3].z;
                    race.cars[c].laps = r.byte() % 4;
                }
                gaTriggerManager::instance()->update();
                gaGateManager::instance()->update();
                gaSlalomManager::instance()->update();
                gaTriggerPhysManager::instance()->updateAll();
                // A byte whose low five bits are zero respawns car 0 at its current transform.
                if ((r.byte() & 31) == 0) gaTriggerManager::instance()->notifyCarRespawn(0, race.cars[0].transform);
            }
            if (r.byte() & 1) gaTriggerManager::instance()->removeReplayTriggers();
        }
        // The managers are destroyed while this block's factory entries still exist.
        gaTriggerPhysManager::destroy();
        gaTriggerManager::destroy();
        gaSlalomManager::destroy();
        gaGateManager::destroy();
        gaRespawnPointList::destroy();
    }
}
