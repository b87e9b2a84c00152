// The table of driving sound names the car audio and the impact code use: the
// collision and glass sounds, the lap sound, and per surface the tyre-roll loop and
// the light and heavy skid loops.
#pragma once
#include <cstdint>

#include "engine/core/names/token.h"

// Surface ids of wheel contacts run 0..15 (-1 none).
constexpr int32_t kSurfaceCount = 16;
inline bool gaIsSurface(int32_t surface) { return surface >= 0 && surface < kSurfaceCount; }
// Surface category: 1 loose ground, 2 snow and ice, 0 everything else (ids outside
// 0..15 too).
int32_t gaSurfaceCategory(int32_t surface);

class gaDrivingSounds {
public:
    static constexpr int32_t kCount = 56;
    static constexpr int32_t kCollisionWallCrush = 0;
    static constexpr int32_t kCollisionWallMajor = 1;
    static constexpr int32_t kCollisionWallMinor2 = 2;
    static constexpr int32_t kCollisionWallMinor = 3;
    static constexpr int32_t kGlass = 6;
    static constexpr int32_t kLapComplete = 7;
    static constexpr int32_t kTyreRoll = 8;
    static constexpr int32_t kSkid = 24;

    // Made on first use.
    static gaDrivingSounds* instance();
    static gaDrivingSounds* existing() { return s_self; }
    static void destroy();

    gaDrivingSounds();
    void preloadAll();
    // The name at an index; the empty name outside the table.
    const elAudioName& name(int32_t index) const;
    // Per-surface names; the empty name for an id outside 0..15.
    const elAudioName& tyreRoll(int32_t surface) const;
    const elAudioName& lightSkid(int32_t surface) const;
    const elAudioName& heavySkid(int32_t surface) const;

    elAudioName names[kCount];

private:
    static inline gaDrivingSounds* s_self = nullptr;
};
