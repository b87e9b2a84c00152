// The "config/vehicleaudio" reader: one table per vehicle name with its engine and
// induction layer sets, landing sounds and volumes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/scripts/scriptref.h"

struct gaVehicleAudioLayerDesc {
    std::string sample;  // at most 255 characters
    bool isRange = false;
    float sourceRpm = 0.0f;
    float volume = 0.0f;
    float startRpm = 0.0f;
    float endRpm = 0.0f;
    float pitchRef = 0.0f;
    float autoPitchMin = 0.0f;
};

struct gaVehicleAudioConfig {
    static constexpr size_t kMaxSampleChars = 255;
    // Layers in table iteration order.
    std::vector<gaVehicleAudioLayerDesc> engine;
    std::vector<gaVehicleAudioLayerDesc> induction;
    // Sound-table keys of "LandingSounds".
    std::vector<std::string> landing;
    // Present keys only; absent ones keep the caller's values.
    bool hasSkidVol = false, hasEngineVol = false, hasInductionVol = false, hasGearChangeVol = false;
    bool hasStartOnLoad = false, hasEndOnLoad = false, hasMaxRpm = false;
    float skidVol = 0.0f, engineVol = 0.0f, inductionVol = 0.0f, gearChangeVol = 0.0f;
    float startOnLoad = 0.0f, endOnLoad = 0.0f, maxRpm = 8000.0f;
};

// Reads one vehicle's table; a missing table or set leaves the lists empty, a missing
// or non-number key keeps its default. Non-finite numbers read as absent.
void gaReadVehicleAudio(const elScriptRef& table, gaVehicleAudioConfig& out);
// Reads the table of the vehicle name from "config/vehicleaudio"; false when the
// script or the table is missing.
bool gaLoadVehicleAudio(const char* vehicleName, gaVehicleAudioConfig& out);
