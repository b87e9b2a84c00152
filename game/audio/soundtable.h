// The game's sound table ("config/audio", global table "audio"): one record per key,
// the name the game plays it by.
#pragma once
#include <cstdint>
#include <map>

#include "engine/core/names/token.h"
#include "engine/core/scripts/scriptref.h"

struct gaSoundRecord {
    elAudioName key;
    elAudioName name;         // the wave-batch sound
    float volume = 0.0f;
    float minDistance = 0.0f;    // "min3d"
    float maxDistance = 100.0f;  // "max3d"
    float pitch = 0.0f;          // octaves
    // The animation frame (30 per second) at which an animated obstacle plays it.
    float frame = 0.0f;
    uint32_t groupMask = 0;
    bool looped = false;
};

using gaSoundTable = std::map<elAudioName, gaSoundRecord>;

// Adds every entry of the "audio" table; a key already present keeps its first
// record. Keys that are not text, and values that are neither a table nor
// anything else usable, still give a record with the defaults.
void gaReadSoundTable(const elScriptRef& audio, gaSoundTable& table);

// A script number as a 32-bit integer by truncation; not finite or out of the
// integer range reads 0.
int32_t gaTruncatedInt(float value);
