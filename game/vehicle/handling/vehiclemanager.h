#pragma once
// gaVehicleManager: the per-level owner of the vehicles. Reads every
// vehicle's car parameters from "config/vehicles", creates the handling model
// of each player, and advances all vehicle physics at the fixed simulation
// rate: each physics step runs every vehicle's step, then the world's.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/names/token.h"
#include "game/vehicle/handling/carparams.h"

class gaVehicleOwner;
class gaVehiclePhys;

// Physics steps per second; the level loader sets it per level.
extern float simulationRate;

class gaVehicleManager {
public:
    // Most "carParams" entries read; the rest are skipped with one message.
    static constexpr int32_t kMaxConfigEntries = 256;
    // Longest "SaveTime" text kept.
    static constexpr size_t kMaxSaveTimeLength = 63;

    gaVehicleManager();
    virtual ~gaVehicleManager();
    gaVehicleManager(const gaVehicleManager&) = delete;
    gaVehicleManager& operator=(const gaVehicleManager&) = delete;

    // The level's manager, made when absent.
    static gaVehicleManager* createIfAbsent();
    static gaVehicleManager* instance() { return s_instance; }

    void loadConfig();
    // The record of that vehicle; with the fallback, a missing name gives the
    // first record in byte order (null only for an empty map).
    gaCarParams* findCarParams(const elName& vehicle, bool fallback);
    gaVehiclePhys* createVehiclePhys(gaVehicleOwner* player);
    // One game sub-step of the frame time in fixed physics steps.
    void stepSimulation();
    // Each vehicle runs one step in place, without the world stepping.
    void settleVehicles();

    std::string saveTime;
    std::map<std::string, gaCarParams> carParams;
    std::vector<gaVehiclePhys*> vehicles;

private:
    static inline gaVehicleManager* s_instance = nullptr;
};
