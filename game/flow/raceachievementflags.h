// The per-race achievement record: what the pre-results and the cars note for the
// achievements of one race.
#pragma once
#include <cstdint>
#include <cstring>

#include "game/flow/singleton.h"

class gaRaceAchievementFlags : public gaSingleton<gaRaceAchievementFlags> {
public:
    static constexpr const char* kSingletonName = "gaRaceAchievementFlags";
    static constexpr int32_t kAchievementCount = 50;

    gaRaceAchievementFlags() { clear(); }

    // Clears the four flag bytes and the achievement bytes; the word stays (the level
    // environment clears it when a track loads).
    void clear() {
        eligible = 0;
        parachuteDeployed = 0;
        jetWingLeft = 0;
        jetWingRight = 0;
        std::memset(awarded, 0, sizeof awarded);
    }
    // Marks an achievement id awarded in this race (ids outside 0..49 are ignored).
    void mark(int32_t id) {
        if (id >= 0 && id < kAchievementCount) awarded[id] = 1;
    }

    uint8_t eligible = 0;
    uint32_t word = 0;
    uint8_t parachuteDeployed = 0;
    uint8_t jetWingLeft = 0;
    uint8_t jetWingRight = 0;
    uint8_t awarded[kAchievementCount] = {};
};
