// Fire treads: burning ribbons a car's rear wheels leave in the driver's
// colour, kept in a fixed ring of segments, drawn through one custom visual
// rebuilt every frame, with flames rising along them from timed spawns.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visualcustom.h"
#include "game/effects/particles/particlefiretread.h"

class gaFireTreadManager {
public:
    static constexpr int32_t kSpawnCount = 48;
    static constexpr float kHoldTime = 4.375f;

    struct FlameSpawn {
        uint8_t active = 0;
        int32_t owner = 0;
        float timeLeft = 0;
        elVec3 position{0, 0, 0};
    };
    struct FireTreadState {
        elVec3 lastNormal{0, 0, 0};
        elVec3 lastPoint{0, 0, 0};
        elVec3 lastDirection{0, 0, 0};
        elVec4 lastColour{1, 1, 1, 1};
        int32_t segment = 0;
        uint8_t active = 0;
    };
    struct FireTreadSegment {
        elVec3 a{0, 0, 0}, b{0, 0, 0}, c{0, 0, 0}, d{0, 0, 0};
        elVec2 uv[4];  // of a, b, c, d
        elVec4 startColour{1, 1, 1, 1};
        elVec4 endColour{1, 1, 1, 1};
        float holdTime = 0;
    };

    gaFireTreadManager();
    virtual ~gaFireTreadManager();
    gaFireTreadManager(const gaFireTreadManager&) = delete;
    gaFireTreadManager& operator=(const gaFireTreadManager&) = delete;

    // A ring of min(64 n, 16384) segments, two trails, the visual in view 0
    // and the flame system.
    void init(int32_t n);
    void addTrailPoint(const elVec3& normal, const elVec3& point, int32_t trailIndex, int32_t owner, bool active,
                       const elVec2& uvRange, float halfWidth, float vScale);
    void update(float dt);
    void reset();
    void shutdown();
    int32_t allocSegment();

    // Ribbon and flame colours of a driver colour.
    static elVec4 ribbonColour(int32_t driverColour);
    // The level's one manager: made by the level loader (outside the hub),
    // updated and reset by the race, shut down at unload.
    static gaFireTreadManager* instance() { return s_instance; }
    static gaFireTreadManager* create();
    static void destroy();
    static elVec4 flameColour(int32_t driverColour);

    elSSP<gaParticleFireTread> flames;
    FlameSpawn spawns[kSpawnCount];
    int32_t spawnCursor = 0;
    uint32_t spawnBits[2] = {0, 0};
    std::vector<FireTreadState> states;
    std::vector<FireTreadSegment> segments;
    int32_t segmentCursor = 0;
    int32_t segmentsUsed = 0;
    elSSP<elVisualCustom> visual;

private:
    static inline gaFireTreadManager* s_instance = nullptr;
    void sizeVisualArrays();
    void updateFlames(float dt);
    static int32_t currentDriverColour();
};
