/*
 * Reads the car parameter records from the "config/vehicles" script, owns every vehicle's handling
 * model, and advances them in fixed physics sub-steps. The constructor registers the single
 * instance and loads the config at once, so a manager is usable as soon as createIfAbsent returns.
 * Each sub-step runs every vehicle's stepUpdate first, then advances the shared step counter, and
 * only then steps the physics world.
 */
#include "game/vehicle/handling/vehiclemanager.h"

#include <cmath>
#include <cstdio>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "engine/physics/gaphys.h"
#include "engine/physics/physworld.h"
#include "game/vehicle/handling/vehiclephys.h"

float simulationRate = 120.0f;

namespace {

// Physics steps of one game sub-step: the frame time over the fixed step,
// rounded, at least one. A frame time or rate that is not a usable number
// gives one step; the count is capped so a runaway frame cannot stall.
int32_t stepCount(float frameTime, float rate) {
    // Example: a 1/60 s frame at 120 steps per second gives floor(2 + 0.5) = 2 steps. A rate of 0
    // makes the fixed step infinite, so the count comes out 0 and falls back to 1.
    const float fixed = 1.0f / rate;
    const float steps = std::floor(frameTime / fixed + 0.5f);
    if (!(steps >= 1.0f)) return 1;
    return steps > 1000.0f ? 1000 : static_cast<int32_t>(steps);
}

}  // namespace

gaVehicleManager::gaVehicleManager() {
    vehicles.reserve(4);
    // The constructor registers itself, so createIfAbsent can drop the pointer from new and read
    // s_instance instead.
    s_instance = this;
    loadConfig();
}

gaVehicleManager::~gaVehicleManager() {
    for (gaVehiclePhys* v : vehicles) delete v;
    vehicles.clear();
    carParams.clear();
    // Clears the registration only if it is still this instance, so a newer manager stays
    // registered.
    if (s_instance == this) s_instance = nullptr;
}

gaVehicleManager* gaVehicleManager::createIfAbsent() {
    if (!s_instance) new gaVehicleManager();
    return s_instance;
}

void gaVehicleManager::loadConfig() {
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource("config/vehicles"));
    if (!context) return;
    {
        const elScriptRef table = context->getGlobal("carParams");
        int32_t count = 0;
        bool reportedLimit = false;
        // count also rises for skipped keys, so configIndex is the key's position in the table's
        // iteration order. Past the limit the loop still walks the remaining keys, but prints only
        // one message.
        for (elScriptRef key = table.firstKey(); !key.isNil(); key = table.nextKey(key), ++count) {
            if (count >= kMaxConfigEntries) {
                if (!reportedLimit) std::fprintf(stderr, "config/vehicles: more than %d carParams entries; the rest are skipped\n", kMaxConfigEntries);
                reportedLimit = true;
                continue;
            }
            const char* text = key.toString();
            if (!text) {
                std::fprintf(stderr, "config/vehicles: a carParams key that is not text is skipped\n");
                continue;
            }
            const std::string vehicleName = text;
            const elScriptRef value = table.get(key);
            if (value.type() != kScriptTable) {
                std::fprintf(stderr, "config/vehicles: carParams.%s is not a table; skipped\n", vehicleName.c_str());
                continue;
            }
            const elName token(vehicleName.c_str());
            // The map key is the elName's text, and findCarParams looks names up the same way. Two
            // config names with the same token share one record, which is loaded twice and keeps
            // the later configIndex.
            const std::string mapKey = token.c_str();
            auto it = carParams.find(mapKey);
            if (it == carParams.end()) it = carParams.emplace(mapKey, gaCarParams(gaCarParams())).first;
            it->second.loadFromScript(value, vehicleName.c_str());
            it->second.configIndex = count;
        }
        const elScriptRef save = context->getGlobal("SaveTime");
        const char* saveText = save.isNil() ? nullptr : save.toString();
        // A missing or non-text SaveTime gives an empty string; longer text is cut to
        // kMaxSaveTimeLength characters.
        saveTime = saveText ? std::string(saveText).substr(0, kMaxSaveTimeLength) : std::string();
    }
    // The inner block has already destroyed the script references, so none of them outlives the
    // context released here.
    context.reset();
}

gaCarParams* gaVehicleManager::findCarParams(const elName& vehicle, bool fallback) {
    auto it = carParams.find(vehicle.c_str());
    if (it != carParams.end()) return &it->second;
    // std::map orders its std::string keys bytewise, so begin() is the lowest name.
    if (fallback && !carParams.empty()) return &carParams.begin()->second;
    return nullptr;
}

gaVehiclePhys* gaVehicleManager::createVehiclePhys(gaVehicleOwner* player) {
    gaVehiclePhys* v = new gaVehiclePhys(player);
    // The manager owns the vehicle and deletes it in its destructor.
    vehicles.push_back(v);
    return v;
}

void gaVehicleManager::stepSimulation() {
    const float frameTime = stepTimeScaled;
    const int32_t n = stepCount(frameTime, simulationRate);
    stepTimeScaled = frameTime / static_cast<float>(n);
    elPhysWorld* world = elPhysWorld::instance();
    for (int32_t i = 0; i < n; ++i) {
        const bool first = i == 0;
        const bool last = i == n - 1;
        for (gaVehiclePhys* v : vehicles) v->stepUpdate(first, last);
        // The stamp wraps; bodies compare stamps with wrap-around.
        gaPhysicsStepCounter = static_cast<int32_t>(static_cast<uint32_t>(gaPhysicsStepCounter) + 1u);
        if (world) world->step(last);
    }
    stepTimeScaled = frameTime;
}

void gaVehicleManager::settleVehicles() {
    for (gaVehiclePhys* v : vehicles) {
        const elMatrix43 kept = v->m_transform;
        // Runs one full step on its own, marked as both first and last, then puts back the
        // transform from before the step.
        v->stepUpdate(true, true);
        v->resetTransform(kept, false);
    }
}
