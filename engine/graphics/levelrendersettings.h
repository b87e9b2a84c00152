// The level's render settings, as the level set-up hands them to the graphics
// device: 36 bytes of fields (only the ones the renderer reads are named),
// then the render-to-texture views' wishes for post-effect targets.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

// One render-to-texture view's wish for a pair of post-effect targets.
struct elViewTargetRequest {
    int32_t view = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t flag = 0;  // carried; the renderer does not read it
};

struct elLevelRenderSettings {
    // One wish per view at most.
    static constexpr int32_t kMaxViewTargets = 12;

    uint32_t words[3] = {0, 0, 0};          // 0: passed on, 4: shadow value, 8: tyre-track value
    uint8_t unread[17] = {};                // 12..28
    uint8_t halfSpeedAllowed = 0;           // 29
    uint8_t bytes[6] = {};                  // 30..35: two unused, two post-effect bytes, two depth-pass wishes
    // The view-target wishes, a list of its own (never an address in a
    // 32-bit field); wishes past the room are dropped.
    elViewTargetRequest viewTargets[kMaxViewTargets] = {};
    int32_t viewTargetCount = 0;

    void addViewTarget(const elViewTargetRequest& request) {
        if (viewTargetCount >= 0 && viewTargetCount < kMaxViewTargets) viewTargets[viewTargetCount++] = request;
    }

    // Builds the record from its fields in order: five ints (offsets 0..19),
    // two floats (20, 24), eight flag bytes (28..35), then the view-target wishes.
    static elLevelRenderSettings fromFields(const int32_t (&ints)[5], float first, float second,
                                            const uint8_t (&flags)[8], std::initializer_list<elViewTargetRequest> targets) {
        elLevelRenderSettings s;
        for (int i = 0; i < 3; ++i) s.words[i] = uint32_t(ints[i]);
        std::memcpy(s.unread, &ints[3], 8);
        std::memcpy(s.unread + 8, &first, 4);
        std::memcpy(s.unread + 12, &second, 4);
        s.unread[16] = flags[0];
        s.halfSpeedAllowed = flags[1];
        std::memcpy(s.bytes, flags + 2, 6);
        for (const elViewTargetRequest& t : targets) s.addViewTarget(t);
        return s;
    }
};
