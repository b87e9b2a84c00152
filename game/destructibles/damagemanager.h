// gaDamageManager: the level's destructible scenery: its objects, the settling
// timer that puts placed-on-ground objects to sleep, smash points and explosions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math/vec.h"
#include "game/base/singleton.h"

class gaDamageObj;

class gaDamageManager : public gaSingleton<gaDamageManager> {
public:
    static constexpr const char* kSingletonName = "gaDamageManager";

    gaDamageManager();
    ~gaDamageManager();
    gaDamageManager(const gaDamageManager&) = delete;
    gaDamageManager& operator=(const gaDamageManager&) = delete;

    void update();
    void reset();
    // Points of an impact: 0 below strength 2 or during the cool-down; otherwise
    // 125..360 and the cool-down starts (0.1 s for a negative one).
    uint32_t smashPoints(float strength, float cooldown);
    void applyExplosion(const elVec3& centre, float innerRadius, float outerRadius, float strength);

    std::vector<std::unique_ptr<gaDamageObj>> objects;
    float scoreCooldown = 0.0f;
    float settleTimer = 4.0f;
    uint8_t settled = 0;
};
