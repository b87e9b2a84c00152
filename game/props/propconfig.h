// gaPropConfig: one record of the prop table ("config/props", global table
// Props), and its reader. Every key of Props names one record; the record's
// fields come from the keys of its sub-table. A key that is absent, or whose
// value is not of the expected type, keeps the default.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/colour.h"
#include "engine/core/math/vec.h"
#include "engine/core/names/token.h"

class elScriptRef;

struct gaPropConfig {
    elName name;
    elName vfx;
    elName vfxOnDrop;
    elModelResource model;
    elModelResource decal;
    elAudioName audio;
    elAudioName audio2;
    elAudioName audio3;
    elAudioName audio4;  // never read from the table
    elAnimationResource anim;
    elColour lightColour{1.0f, 1.0f, 1.0f, 1.0f};
    float lightRadius = 1.0f;
    float moveForce = 0.0f;
    float breakForce = -1.0f;
    float density = -1.0f;
    float mass = -1.0f;
    float friction = 3.0f;
    float gravity = 0.0f;  // the reader sets minus the world gravity's y
    float dustScale = -1.0f;
    float debrisSpread = -1.0f;
    float damageFactor = 1.0f;
    uint8_t breakable = 1;
    uint8_t hasShadow = 1;
    uint8_t hasLight = 0;
    uint8_t internalCollisions = 0;
    int32_t points = 0;
    int32_t particle = 0;
    uint16_t useCount = 0;
    uint8_t emitDust = 0;
    uint8_t emitDebris = 0;
    uint8_t offGround = 0;
    // 0 a physical prop; 1, 2, 3 trigger-driven props (vanish, topple, fall apart).
    // Kept as a full integer so that a large value cannot wrap round to 0.
    int32_t type = 0;
    uint8_t canNearMiss = 1;
    float remoteDetonationDistSq = -1.0f;
    float explosionImpulseInner = -1.0f;
    float explosionImpulseOuter = -1.0f;
    float explosionImpulse = -1.0f;
    uint8_t hasOffset = 0;
    elVec3 offset;
    uint8_t drivable = 0;
    int32_t material = 0;
};

// Reads every record of a Props table in the table's key order; `gravityY` is the
// world gravity's y component (the records' default Gravity is its negation).
// A value that is not a table gives no records.
void gaReadPropTable(const elScriptRef& props, float gravityY, std::vector<gaPropConfig>& out);

// Loads the table of a script ("config/props" in the game). A missing script gives
// no records.
void gaLoadPropTable(const char* scriptName, float gravityY, std::vector<gaPropConfig>& out);
