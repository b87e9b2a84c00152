/*
 * Fills the sound table from the script's audio table: each valid string key becomes a record
 * whose fields are read from the value's subtable, and any field that is absent keeps its default.
 */
#include "game/audio/soundtable.h"

#include <cmath>

int32_t gaTruncatedInt(float value) {
    // The range check keeps the cast defined: NaN or 3e9 reads 0, while -7.9 truncates toward zero
    // to -7.
    if (!std::isfinite(value) || value >= 2147483648.0f || value < -2147483648.0f) return 0;
    return static_cast<int32_t>(value);
}

void gaReadSoundTable(const elScriptRef& audio, gaSoundTable& table) {
    if (audio.type() != kScriptTable) return;
    for (elScriptRef key = audio.firstKey(); !key.isNil(); key = audio.nextKey(key)) {
        if (key.type() != kScriptString) continue;
        const char* text = key.toString();
        if (!text || !text[0]) continue;
        gaSoundRecord record;
        record.key = elAudioName(text);
        // An invalid name, or a key already in the table, is skipped, so the first record for a
        // key wins.
        if (!record.key.isValid() || table.count(record.key)) continue;
        const elScriptRef value = audio.get(key);
        // A value that is not a table still adds a record with only its key set.
        if (value.type() == kScriptTable) {
            const char* name = value.getString("name");
            if (name) record.name = elAudioName(name);
            record.volume = value.getFloat("volume");
            if (value.hasField("min3d")) record.minDistance = value.getFloat("min3d");
            if (value.hasField("max3d")) record.maxDistance = value.getFloat("max3d");
            if (value.hasField("pitch")) record.pitch = value.getFloat("pitch");
            if (value.hasField("group")) record.groupMask = static_cast<uint32_t>(gaTruncatedInt(value.getFloat("group")));
            if (value.hasField("frame")) record.frame = value.getFloat("frame");
            if (value.hasField("looped")) record.looped = value.getBool("looped");
        }
        table.emplace(record.key, record);
    }
}
