// gaSaveGameChunkStats: the career statistics - 23 named counters, usage
// tallies from which the favourites are derived, and the 50 achievement flags.
#pragma once

#include <cstdint>

#include "game/save/savegamechunk.h"

class gaSaveGameChunkStats : public gaSaveGameChunk {
public:
    static constexpr uint32_t kBufferSize = 2874;
    static constexpr int kCounters = 23;
    static constexpr int kAchievements = 50;
    static constexpr int kDrivers = 4;
    static constexpr int kVehicles = 30;
    static constexpr int kChallenges = 32;
    static constexpr int kTricks = 107;

    enum StatId : int {
        STAT_TotalTime = 0,
        STAT_TotalComplete,
        STAT_FavDriver,
        STAT_FavVehicle,
        STAT_FavChallange,
        STAT_FavTrick,
        STAT_TokensCollect,
        STAT_TokensSpent,
        STAT_PickupsUniversal,
        STAT_HighestCombo,
        STAT_DistTravelled,
        STAT_TotalAirTime,
        STAT_LongestAirTime,
        STAT_LongestSki,
        STAT_Wheelie,
        STAT_Stoppie,
        STAT_CrashScore,
        STAT_HighestSpeed,
        STAT_LongestDrift,
        STAT_DamageCaused,
        STAT_SpecialsEarned,
        STAT_BoostsUsed,
        STAT_SpecialsUsed,
    };

    struct Counter {
        float value = 0.0f;
        int32_t bitWidth = 32;
    };

    gaSaveGameChunkStats();

    void reset() override;
    void read(gaSaveBitStream& stream) override;
    void write(gaSaveBitStream& stream) override;
    // Everything stored, and the counters' widths; not achievementsSynced.
    void copyTo(gaSaveGameChunk* destination) override;
    uint32_t getBufferSize() const override { return kBufferSize; }

    // The counter's name; any id outside 0..22 gives "STAT_TotalTime".
    static const char* getStatName(int id);
    // For ids 2..5 the index of the largest driver, vehicle, challenge or
    // trick tally (the lowest index among equals); -1 when the largest is 0
    // and for any other id.
    float getFavourite(int id) const;
    // The slot 0..5 of a vehicle id in its driver colour's row of the per-colour
    // vehicle table (rows scanned in colour order, case ignored); 0 when the
    // name is in no row.
    static int32_t findVehicleIndex(const char* name);

    // The stored integer of a counter value: truncated toward zero after
    // clamping to 0..4294967295; NaN gives 0.
    static uint32_t counterToStored(float value);

    Counter counters[kCounters];
    uint8_t achievementEarned[kAchievements] = {};
    uint16_t driverUse[kDrivers] = {};
    uint16_t vehicleUse[kVehicles] = {};
    uint16_t challengeUse[kChallenges] = {};
    uint16_t trickUse[kTricks] = {};
    // Not stored: the earned flags were synchronised for this profile.
    uint8_t achievementsSynced = 0;
    uint8_t achievementsUnseen = 0;
};
