// The per-race achievement record: what vehicle, scene and race code note during one
// race for the award conditions to read. One record for the whole run.
#pragma once
#include <cstdint>
#include <cstring>

#include "game/base/singleton.h"

class gaRaceAchievementFlags : public gaSingleton<gaRaceAchievementFlags> {
public:
    static constexpr const char* kSingletonName = "gaRaceAchievementFlags";
    static constexpr int32_t kAchievementCount = 50;

    gaRaceAchievementFlags() { clear(); }

    // The race reset: the recovery, parachute and part-damage flags and the awards of
    // this race; the level's token count stays (a track load zeroes it).
    void clear() {
        recoveryUsed = 0;
        parachuteUsed = 0;
        partDamagedA = 0;
        partDamagedB = 0;
        std::memset(awardedThisRace, 0, sizeof awardedThisRace);
    }
    // Marks an achievement id awarded in this race (ids outside 0..49 are ignored).
    void mark(int32_t id) {
        if (id >= 0 && id < kAchievementCount) awardedThisRace[id] = 1;
    }

    uint8_t recoveryUsed = 0;
    uint32_t levelTokenCount = 0;
    uint8_t parachuteUsed = 0;
    uint8_t partDamagedA = 0;
    uint8_t partDamagedB = 0;
    uint8_t awardedThisRace[kAchievementCount] = {};
};
