// The level's render settings, as the level set-up hands them to the graphics
// device (44 bytes; only the fields the renderer reads are named).
#pragma once

#include <cstdint>
#include <cstring>

struct elLevelRenderSettings {
    uint32_t words[3] = {0, 0, 0};          // 0: passed on, 4: shadow value, 8: tyre-track value
    uint8_t unread[17] = {};                // 12..28
    uint8_t halfSpeedAllowed = 0;           // 29
    uint8_t bytes[6] = {};                  // 30..35: two unused, two post-effect bytes, two depth-pass wishes
    int32_t postEffectValues[2] = {0, 0};   // 36, 40

    // Builds the record from its fields in order: five ints (offsets 0..19),
    // two floats (20, 24), eight flag bytes (28..35) and two ints (36, 40).
    static elLevelRenderSettings fromFields(const int32_t (&ints)[5], float first, float second,
                                            const uint8_t (&flags)[8], int32_t value36, int32_t value40) {
        elLevelRenderSettings s;
        std::memcpy(&s, ints, sizeof ints);
        std::memcpy(reinterpret_cast<uint8_t*>(&s) + 20, &first, 4);
        std::memcpy(reinterpret_cast<uint8_t*>(&s) + 24, &second, 4);
        std::memcpy(reinterpret_cast<uint8_t*>(&s) + 28, flags, 8);
        s.postEffectValues[0] = value36;
        s.postEffectValues[1] = value40;
        return s;
    }
};
static_assert(sizeof(elLevelRenderSettings) == 44);
