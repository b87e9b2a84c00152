#pragma once
// Precision bonuses: a local player threading the car at speed close past a wall
// or a marked prop without touching anything scores message 76, and four such
// bonuses within five seconds (of all players together) make the fifth a streak
// (message 77). A level manager: reset at every race start, updated every frame.
#include <cstdint>
#include <vector>

#include "engine/core/math/vec.h"
#include "game/base/singleton.h"

class gaPropBase;

class gaPrecisionBonusManager : public gaSingleton<gaPrecisionBonusManager> {
public:
    static constexpr const char* kSingletonName = "gaPrecisionBonusManager";
    static constexpr int32_t kPlayers = 4;
    static constexpr float kNoDistance = 9999999.0f;
    static constexpr float kMinimumMph = 35.0f;
    static constexpr float kMphPerMetrePerSecond = 2.2369363f;
    static constexpr float kReachBeyondRadius = 4.0f;
    static constexpr float kSidePassLength = 8.5f;
    static constexpr float kStreakWindow = 5.0f;
    static constexpr size_t kStreakSize = 4;
    static constexpr float kCooldown = 1.0f;

    struct Record {
        const gaPropBase* prop = nullptr;
        float propDistance = kNoDistance;
        elVec3 rightStart, leftStart;
        float rightTravel = 0.0f, leftTravel = 0.0f;
        uint8_t propClose = 0;
        uint8_t rightActive = 0, leftActive = 0;
        uint8_t propRemoved = 0;
        float cooldown = 0.0f;
    };

    gaPrecisionBonusManager();
    virtual ~gaPrecisionBonusManager() = default;

    void reset();
    void update();
    // A prop's squared distance to a player's car; `nearMiss` says whether the
    // prop is marked for precision bonuses.
    void onPropDistance(int32_t player, const gaPropBase* prop, bool nearMiss, float distanceSquared);
    void onPropRemoved(const gaPropBase* prop);

    Record records[kPlayers];
    // The points of one bonus as the loader gives them (message 1 at value 1.0).
    int32_t basePoints = 0;
    std::vector<float> bonusTimes;

private:
    void clearRecord(Record& r);
    void award(int32_t player);
    void updateSide(int32_t player, bool hit, const elVec3& hitPoint, float reach, const elVec3& at,
                    uint8_t& active, elVec3& start, float& travel);
};
