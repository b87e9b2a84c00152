// The level's render settings, as the level set-up hands them to the graphics
// device (44 bytes; only the fields the renderer reads are named).
#pragma once

#include <cstdint>

struct elLevelRenderSettings {
    uint32_t words[3] = {0, 0, 0};          // 0: passed on, 4: shadow value, 8: tyre-track value
    uint8_t unread[17] = {};                // 12..28
    uint8_t halfSpeedAllowed = 0;           // 29
    uint8_t bytes[6] = {};                  // 30..35: two unused, two post-effect bytes, two depth-pass wishes
    int32_t postEffectValues[2] = {0, 0};   // 36, 40
};
static_assert(sizeof(elLevelRenderSettings) == 44);
