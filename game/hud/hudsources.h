#pragma once
// gaHUDSources: what the HUD items read of the running event: the event record,
// the profile's units, the race clocks, the local players and their race
// statistics. The level supplies the game's own; tests and the fuzzer supply
// theirs. Without one installed every value reads as in an empty event.
#include <cstdint>

#include "engine/core/math/vec.h"
#include "game/base/event/eventinfo.h"

// The race statistics a HUD item reads of one player.
struct gaHUDStats {
    int32_t pointsTotal = 0;
    // Count of the scoring message that counts hits (drift circles, cycle slide).
    int32_t messageCount = 0;
    int32_t counter = 0;
    int32_t platformCount = 0;
    int32_t totalPlatforms = 0;
    // Feet; in the drag race the distance still to go.
    float distance = 0.0f;
    // Miles per hour, summed by the speed-check gates.
    float speedCheckTotal = 0.0f;
    float timeToFinish = 0.0f;
};

class gaHUDSources {
public:
    virtual ~gaHUDSources() = default;

    virtual int32_t eventType() const { return -1; }
    virtual gaEventGoal goal(int32_t tier) const { return gaEventGoal(); }
    virtual int32_t driverColour() const { return 0; }
    virtual int32_t lapCount() const { return 1; }
    virtual int32_t iconOverride() const { return -1; }
    // The profile's units option: true for miles per hour and feet.
    virtual bool imperial() const { return true; }
    virtual float raceClock() const { return 0.0f; }
    virtual float countdownClock() const { return 0.0f; }

    // The race statistics of a player id; false when there is no record.
    virtual bool stats(int32_t playerId, gaHUDStats& out) const { return false; }
    // The id (key of its statistics) of a local player, -1 without one.
    virtual int32_t localPlayerId(int32_t localIndex) const { return -1; }
    // Ranking position of a local player, 0 for the leader.
    virtual int32_t localPlayerRank(int32_t localIndex) const { return 0; }
    // Lap index of a local player, -1 before the first lap.
    virtual int32_t localPlayerLap(int32_t localIndex) const { return -1; }
    // Speed of a local player's vehicle, metres per second.
    virtual float localPlayerSpeed(int32_t localIndex) const { return 0.0f; }
    // Local players of the race's player list.
    virtual int32_t localPlayerCount() const { return 1; }
    // The vehicle body's reset counter of a local player.
    virtual int32_t vehicleResetCount(int32_t localIndex) const { return 0; }
    // The shake offset of the camera a local player's controller follows;
    // false while it follows none (or the player has no controller).
    virtual bool cameraShake(int32_t localIndex, elVec3& out) const { return false; }
    // The camera set's debug camera mode (0 none).
    virtual int32_t debugCameraMode() const { return 0; }
    // Players of the race, and those whose visible flag is set.
    virtual int32_t playerCount() const { return 0; }
    virtual int32_t visiblePlayerCount() const { return 0; }

    // The installed sources, or the empty ones.
    static const gaHUDSources& get();
    static void install(const gaHUDSources* sources);
};
