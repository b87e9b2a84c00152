// Random entities of the camera, effect, prop and hub trigger kinds (types,
// transforms and properties from the bytes) go through the factories, loading,
// race resets, updates with moving cars, respawns and unload: nothing may crash
// or leak.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/flow/steptime.h"
#include "game/trigger/gate.h"
#include "game/trigger/respawnpoints.h"
#include "game/trigger/slalom.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggermanager.h"
#include "tests/support/triggerracedouble.h"

namespace {

const char* const kKeys[] = {"Points",   "TimeGained", "isMaster",  "TimePenalty", "TimePenality", "TargetType",
                             "Intensity", "FilePath",  "Button",    "ResourcePath", "Type",        "CamMode",
                             "Duration", "MinSpeed",   "AirOnly",   "Delay",        "AlwaysCrash", "TimeDelay",
                             "LERPDuration", "HeatValue", "Index",  "ScaleVisual"};
const char* const kTexts[] = {"Action", "action", "scenes/a", "raw:x", "../up", "/abs", "c:\\d",
                              "misc/x/y", "left", "highFollow", "bonnet", "bumper",
                              "0123456789012345678901234567890123456789012345678901234567890123456789"};

bool isKind(const char* type) {
    static const char* const kinds[] = {"Reverb", "Bloom", "DeathPlane", "DriftPoints", "Scene", "AirCircle",
                                        "DragRaceEnd", "DragRaceParachuteZone", "SnapShot", "CameraTrigger",
                                        "ActionCutCameraTrigger", "CarCamTrigger", "CameraFovTrigger",
                                        "HelicopterCamTrigger", "ExitTrigger", "LaserTripwire", "UniversalTrigger",
                                        "Pickup", "FlameGate", "InteractZone", "PhysGeneric"};
    for (const char* k : kinds)
        if (std::strcmp(k, type) == 0) return true;
    return false;
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader r{data, size};
    stepTimeScaled = 1.0f / 30.0f;
    stepTimeUnscaled = 1.0f / 30.0f;
    TriggerRaceDouble race;
    race.laps = (r.byte() & 1) ? 3 : 100;
    race.type = r.byte() % 4;
    race.colour = r.byte() % 3;
    race.hasPath = true;
    race.messagesAllowed = (r.byte() & 1) != 0;
    race.pressed = r.byte();
    gaTriggerManager::create();
    gaGateManager::create();
    gaSlalomManager::create();
    gaRespawnPointList::create();
    {
        std::vector<gaTriggerFactoryEntry> all = makeTriggerFactories();
        std::vector<gaTriggerFactoryEntry> factories;
        for (auto& e : all)
            if (isKind(e.type)) factories.push_back(std::move(e));
        const size_t entities = r.byte() % 24;
        for (auto& e : factories) e.factory->prepare(static_cast<int32_t>(r.byte() % 4));
        for (auto& e : factories) e.factory->preparationDone();
        for (size_t i = 0; i < entities && r.pos < size; ++i) {
            auto& entry = factories[r.byte() % factories.size()];
            std::string name = "e" + std::to_string(r.byte() % 5);
            elMatrix43 t;
            const float s = r.f();
            t.row[0] = elVec3(s, 0, 0);
            t.row[1] = elVec3(0, r.f(), 0);
            t.row[2] = elVec3(0, 0, r.f());
            t.row[3] = elVec3(r.f(), 0, r.f());
            gaTriggerPropertyList props;
            const size_t keys = r.byte() % 6;
            for (size_t k = 0; k < keys; ++k) {
                const char* key = kKeys[r.byte() % (sizeof(kKeys) / sizeof(kKeys[0]))];
                if (r.byte() & 1)
                    props.add(key, kTexts[r.byte() % (sizeof(kTexts) / sizeof(kTexts[0]))]);
                else
                    props.add(key, r.f());
            }
            entry.factory->create(entry.type, name.c_str(), (r.byte() & 15) ? &t : nullptr, &props);
        }
        gaTriggerManager::instance()->onScenesLoaded();
        gaGateManager::instance()->onScenesLoaded();
        gaSlalomManager::instance()->sortGates();
        const size_t cars = 1 + r.byte() % 3;
        for (size_t c = 0; c < cars; ++c) {
            auto& car = race.addCar(elVec3(r.f(), 0, r.f()), c == 0);
            car.view = (c == 0) ? 0 : -1;
            car.hasDistance = true;
            car.lap = 0;
        }
        race.ranking = {0};
        for (size_t c = 1; c < cars; ++c) race.ranking.push_back(static_cast<int32_t>(c));
        for (int round = 0; round < 2; ++round) {
            gaTriggerManager::instance()->resetForRace();
            gaSlalomManager::instance()->setCurrentGate(0, false);
            for (int step = 0; step < 20 && r.pos < size; ++step) {
                for (size_t c = 0; c < cars; ++c) {
                    race.cars[c].transform.row[3] += elVec3(r.f(), 0, r.f());
                    race.cars[c].distance = race.cars[c].transform.row[3].z;
                    race.cars[c].laps = r.byte() % 4;
                }
                gaTriggerManager::instance()->update();
                gaGateManager::instance()->update();
                gaSlalomManager::instance()->update();
                if ((r.byte() & 31) == 0) gaTriggerManager::instance()->notifyCarRespawn(0, race.cars[0].transform);
            }
            if (r.byte() & 1) gaTriggerManager::instance()->removeReplayTriggers();
        }
        gaTriggerManager::destroy();
        gaSlalomManager::destroy();
        gaGateManager::destroy();
        gaRespawnPointList::destroy();
    }
    return 0;
}
