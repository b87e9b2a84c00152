/*
 * Fills a vehicle audio configuration from a script table. gaLoadVehicleAudio opens the
 * "config/vehicleaudio" script and takes the global named after the vehicle. gaReadVehicleAudio
 * then reads the engine and induction layer lists through readLayers, the landing sound names and
 * the optional volumes. readNumber is the one gate for numeric keys: a missing, non-number or
 * non-finite value leaves the target untouched and returns false, and that result becomes each
 * has* flag.
 */
#include "game/audio/vehicleaudioconfig.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/names/token.h"
#include "engine/core/scripts/scriptcontext.h"

namespace {

// A number key: present only when it holds a finite number.
bool readNumber(const elScriptRef& table, const char* key, float& out) {
    const elScriptRef v = table.get(key);
    if (v.type() != kScriptNumber) return false;
    const float f = v.toFloat();
    if (!std::isfinite(f)) return false;
    out = f;
    return true;
}

void readLayers(const elScriptRef& list, std::vector<gaVehicleAudioLayerDesc>& out) {
    if (list.type() != kScriptTable) return;
    const int32_t n = list.getLength();
    // Only a capacity hint capped at 256; the loop still appends every table entry it finds,
    // however many there are.
    if (n > 0) out.reserve(static_cast<size_t>(std::min(n, 256)));
    for (elScriptRef key = list.firstKey(); !key.isNil(); key = list.nextKey(key)) {
        const elScriptRef entry = list.get(key);
        if (entry.type() != kScriptTable) continue;
        gaVehicleAudioLayerDesc layer;
        const elScriptRef sample = entry.get("Sample");
        // A number sample is taken through its string form, and the text is cut to
        // kMaxSampleChars, so a 300-character name keeps its first 255.
        if (sample.type() == kScriptString || sample.type() == kScriptNumber) {
            const char* text = sample.toString();
            if (text) layer.sample.assign(text, std::min(std::strlen(text), gaVehicleAudioConfig::kMaxSampleChars));
        }
        // Any non-nil SourceRPM makes a single-RPM layer even when it is not a number, and then
        // sourceRpm keeps 0. Only entries without it read the five range keys.
        if (!entry.get("SourceRPM").isNil()) {
            layer.isRange = false;
            readNumber(entry, "SourceRPM", layer.sourceRpm);
        } else {
            layer.isRange = true;
            readNumber(entry, "Volume", layer.volume);
            readNumber(entry, "StartRpm", layer.startRpm);
            readNumber(entry, "EndRpm", layer.endRpm);
            readNumber(entry, "PitchRef", layer.pitchRef);
            readNumber(entry, "AutoPitchMin", layer.autoPitchMin);
        }
        out.push_back(std::move(layer));
    }
}

}  // namespace

void gaReadVehicleAudio(const elScriptRef& table, gaVehicleAudioConfig& out) {
    if (table.type() != kScriptTable) return;
    // Layers and landing names are appended, so entries already in out stay in front of the new
    // ones.
    readLayers(table.get("Engine"), out.engine);
    readLayers(table.get("Induction"), out.induction);
    const elScriptRef landing = table.get("LandingSounds");
    if (landing.type() == kScriptTable) {
        for (elScriptRef key = landing.firstKey(); !key.isNil(); key = landing.nextKey(key)) {
            const elScriptRef entry = landing.get(key);
            if (entry.type() != kScriptTable) continue;
            const elScriptRef resource = entry.get("Resource");
            const char* text = resource.type() == kScriptString ? resource.toString() : nullptr;
            // A Resource that is not a string still adds an empty name, so the list keeps one
            // entry per table entry.
            out.landing.emplace_back(text ? text : "");
        }
    }
    out.hasSkidVol = readNumber(table, "SkidVol", out.skidVol);
    out.hasEngineVol = readNumber(table, "EngineVol", out.engineVol);
    out.hasInductionVol = readNumber(table, "InductionVol", out.inductionVol);
    out.hasGearChangeVol = readNumber(table, "GearChangeVol", out.gearChangeVol);
    out.hasStartOnLoad = readNumber(table, "StartOnLoad", out.startOnLoad);
    out.hasEndOnLoad = readNumber(table, "EndOnLoad", out.endOnLoad);
    out.hasMaxRpm = readNumber(table, "MaxRpm", out.maxRpm);
}

bool gaLoadVehicleAudio(const char* vehicleName, gaVehicleAudioConfig& out) {
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource("config/vehicleaudio"));
    if (!context) return false;
    const elScriptRef table = context->getGlobal(vehicleName ? vehicleName : "");
    // Nothing is read into out unless the global is a table.
    if (table.type() != kScriptTable) return false;
    gaReadVehicleAudio(table, out);
    return true;
}
