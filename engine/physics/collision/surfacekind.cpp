/*
 * Turns surface kinds and collision flags into display names and picks out loose ground; each
 * function takes a bare kind or a single flag, not a whole surface value.
 */
#include "engine/physics/collision/surfacekind.h"

namespace {
const char* const kKindNames[16] = {
    "Tarmac", "Dirt", "DirtRoad", "Metal", "Snow", "SnowRoad", "Ice", "Wet",
    "Dust",   "Sand", "SandRoad", "Gravel", "Mud", "Oil", "Hazard", "Boost",
};
}

const char* surfaceKindName(int32_t kind) {
    if (kind == SURFACE_UNKNOWN) return "Unknown";
    if (kind < 0 || kind > 15) return "out of range";
    return kKindNames[kind];
}

const char* collisionFlagName(int32_t flag) {
    switch (flag) {
    case COLLISION_FLAG_NONE: return "None";
    case COLLISION_FLAG_MAGIC: return "Magic";
    case COLLISION_FLAG_CAMERA: return "Camera";
    case COLLISION_FLAG_RESPAWN: return "Respawn";
    case COLLISION_FLAG_NOSHADOW: return "NoShadow";
    default: return "out of range";
    }
}

// The kind is compared exactly, so flag bits must be masked off first: 17 (dirt with the magic
// flag) gives false.
bool isLooseSurface(int32_t kind) {
    switch (kind) {
    case SURFACE_DIRT:
    case SURFACE_DIRTROAD:
    case SURFACE_SNOW:
    case SURFACE_SNOWROAD:
    case SURFACE_DUST:
    case SURFACE_SAND:
    case SURFACE_MUD:
        return true;
    default:
        return false;
    }
}
