/*
 * Builds and serves the table of driving sound names. The eight fixed sounds fill slots 0..7, and
 * each of the 16 surfaces gets a tyre-roll name at 8+s and a light and heavy skid at 24+2s and
 * 25+2s, so all 56 slots are set (8 + 16 + 32). Lookups by index or by surface check the range
 * first and return a shared empty name outside it. The table is a singleton made on first
 * instance() call and freed by destroy.
 */
#include "game/audio/drivingsounds.h"

#include "engine/audio/audiomanager.h"

namespace {

const char* const kFixed[8] = {"driving/collision_wall_crush", "driving/collision_wall_major",
                               "driving/collision_wall_minor2", "driving/collision_wall_minor",
                               "driving/collision_car_major",   "driving/collision_car_minor",
                               "env/glass_shatter",             "driving/Lap_Complete"};

struct surfaceNames {
    const char* tyre;
    const char* light;
    const char* heavy;
};

// Row s holds the names for surface id s. Ids without a set of their own use the asphalt tyre and
// skid names. This grouping is separate from gaSurfaceCategory: id 8 uses asphalt names here but
// is category 1 there.
const surfaceNames kSurfaces[kSurfaceCount] = {
    {"driving/tires_asphalt", "driving/skid_light", "driving/skid_heavy"},
    {"driving/tires_dirt", "driving/skid_dirt_light", "driving/skid_dirt_heavy"},
    {"driving/tires_dirtroad", "driving/skid_dirt_light", "driving/skid_dirt_heavy"},
    {"driving/tires_asphalt", "driving/skid_light", "driving/skid_heavy"},
    {"driving/tires_snow", "driving/skid_ice_light", "driving/skid_ice_heavy"},
    {"driving/tires_snowroad", "driving/skid_ice_light", "driving/skid_ice_heavy"},
    {"driving/tires_snowroad", "driving/skid_ice_light", "driving/skid_ice_heavy"},
    {"driving/tires_water", "driving/skid_water_light", "driving/skid_water_heavy"},
    {"driving/tires_asphalt", "driving/skid_light", "driving/skid_heavy"},
    {"driving/tires_sand", "driving/skid_sand_light", "driving/skid_sand_heavy"},
    {"driving/tires_sandroad", "driving/skid_sand_light", "driving/skid_sand_heavy"},
    {"driving/tires_gravel", "driving/skid_gravel_light", "driving/skid_gravel_heavy"},
    {"driving/tires_asphalt", "driving/skid_light", "driving/skid_heavy"},
    {"driving/tires_asphalt", "driving/skid_light", "driving/skid_heavy"},
    {"driving/tires_asphalt", "driving/skid_light", "driving/skid_heavy"},
    {"driving/tires_asphalt", "driving/skid_light", "driving/skid_heavy"},
};

// A function-local static, so lookups can return a reference that outlives the call instead of a
// temporary.
const elAudioName& emptyName() {
    static const elAudioName none;
    return none;
}

}  // namespace

// The category picks the column of the sound manager's push sounds. For example, 9 gives 1 (the
// gravel keys), 5 gives 2 (the ice keys), and 3 or -1 gives 0 (tarmac).
int32_t gaSurfaceCategory(int32_t surface) {
    switch (surface) {
    case 1:
    case 2:
    case 8:
    case 9:
    case 10:
    case 11:
        return 1;
    case 4:
    case 5:
    case 6:
        return 2;
    default:
        return 0;
    }
}

// After destroy clears the pointer, the next call builds a fresh table.
gaDrivingSounds* gaDrivingSounds::instance() {
    if (!s_self) s_self = new gaDrivingSounds();
    return s_self;
}

void gaDrivingSounds::destroy() {
    delete s_self;
    s_self = nullptr;
}

gaDrivingSounds::gaDrivingSounds() {
    // The order of kFixed must match the index constants in the header, such as kGlass at 6 and
    // kLapComplete at 7.
    for (int32_t i = 0; i < 8; ++i) names[i] = elAudioName(kFixed[i]);
    for (int32_t s = 0; s < kSurfaceCount; ++s) {
        // For example, surface 4 puts its tyre roll at 12, its light skid at 32 and its heavy skid
        // at 33.
        names[kTyreRoll + s] = elAudioName(kSurfaces[s].tyre);
        names[kSkid + 2 * s] = elAudioName(kSurfaces[s].light);
        names[kSkid + 2 * s + 1] = elAudioName(kSurfaces[s].heavy);
    }
}

void gaDrivingSounds::preloadAll() {
    elAudioManager* engine = elAudioManager::instance();
    // Without an audio manager nothing is preloaded.
    if (!engine) return;
    for (const elAudioName& n : names) engine->preloadSound(n);
}

const elAudioName& gaDrivingSounds::name(int32_t index) const {
    // For example, -1 or 56 returns the empty name.
    return index >= 0 && index < kCount ? names[index] : emptyName();
}

const elAudioName& gaDrivingSounds::tyreRoll(int32_t surface) const {
    return gaIsSurface(surface) ? names[kTyreRoll + surface] : emptyName();
}

const elAudioName& gaDrivingSounds::lightSkid(int32_t surface) const {
    return gaIsSurface(surface) ? names[kSkid + 2 * surface] : emptyName();
}

const elAudioName& gaDrivingSounds::heavySkid(int32_t surface) const {
    return gaIsSurface(surface) ? names[kSkid + 2 * surface + 1] : emptyName();
}
