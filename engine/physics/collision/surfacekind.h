#pragma once
#include <cstdint>

// Surface values carried by collision triangles: the low 4 bits name the
// surface kind, bits 4-7 are collision flags.
enum elSurfaceKind : int32_t {
    SURFACE_UNKNOWN = -1,
    SURFACE_TARMAC = 0,
    SURFACE_DIRT = 1,
    SURFACE_DIRTROAD = 2,
    SURFACE_METAL = 3,
    SURFACE_SNOW = 4,
    SURFACE_SNOWROAD = 5,
    SURFACE_ICE = 6,
    SURFACE_WET = 7,
    SURFACE_DUST = 8,
    SURFACE_SAND = 9,
    SURFACE_SANDROAD = 10,
    SURFACE_GRAVEL = 11,
    SURFACE_MUD = 12,
    SURFACE_OIL = 13,
    SURFACE_HAZARD = 14,
    SURFACE_BOOST = 15,
};

enum elCollisionFlag : int32_t {
    COLLISION_FLAG_NONE = 0,
    COLLISION_FLAG_MAGIC = 16,
    COLLISION_FLAG_CAMERA = 32,
    COLLISION_FLAG_RESPAWN = 64,
    COLLISION_FLAG_NOSHADOW = 128,
};

constexpr int32_t SURFACE_KIND_MASK = 15;
constexpr int32_t SURFACE_FLAG_MASK = 240;

// Display name of a surface kind; "out of range" outside -1..15.
const char* surfaceKindName(int32_t kind);
// Display name of one collision flag; "out of range" for anything else,
// combinations of flags included.
const char* collisionFlagName(int32_t flag);
// Loose ground: dirt, dirt road, snow, snow road, dust, sand and mud.
bool isLooseSurface(int32_t kind);
