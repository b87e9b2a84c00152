// Six trigger kinds that each do one small thing when a car enters or leaves:
// the air-trick circle, the bloom volume, the death plane, the drag-race end
// line, the drag-race parachute zone and the drift-points plate.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/triggerbase.h"

// A ring in the air: while a car is inside, a finished air trick scores the
// circle bonus. Its model is shown while the circle is live for any view.
class gaTriggerAirCircle : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerAirCircle, elPoolId::gaTriggerAirCircle)
public:
    static constexpr const char* kDefaultModel = "misc/AirTrickCircle/AirTrickCircle";
    gaTriggerAirCircle(const char* name, const elMatrix43& transform, const char* model);
    void onEnter(int32_t car, const elVec3& point) override;
    void onExit(int32_t car) override;
    void onLinkChanged(int32_t view, bool live) override;
    void reset() override {}

    std::string model;
    // Where the model stands: the entity transform with its Z axis turned
    // round, orthonormalised.
    elMatrix43 modelMatrix;
    uint32_t shownMask = 0;
    bool modelShown() const { return shownMask != 0; }
};
EL_BLOCK_POOL_BIND(gaTriggerAirCircle)

// While a local car is inside, the level's bloom count of its player is raised.
// Respawn and reset leave the inside mask alone, so each raise is matched by
// exactly one lowering when the car really leaves.
class gaTriggerBloom : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerBloom, elPoolId::gaTriggerBloom)
public:
    gaTriggerBloom(const char* name, const elMatrix43& transform);
    void onEnter(int32_t car, const elVec3& point) override;
    void onExit(int32_t car) override;
    void onCarRespawn(int32_t, const elMatrix43&) override {}
    void reset() override {}
};
EL_BLOCK_POOL_BIND(gaTriggerBloom)

// A non-master death plane: a car entering it dies and is placed anew.
class gaTriggerDeathPlane : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerDeathPlane, elPoolId::gaTriggerDeathPlane)
public:
    gaTriggerDeathPlane(const char* name, const elMatrix43& transform);
    void onEnter(int32_t car, const elVec3& point) override;

    // The level's death time penalty (seconds), added to the race clock when
    // a car that died is placed anew.
    static inline float deathTimePenalty = 0.0f;
};
EL_BLOCK_POOL_BIND(gaTriggerDeathPlane)

// The drag race's end line. Target type 0 shows the finish from a fixed
// camera, type 1 makes the car wipe out.
class gaTriggerDragRaceEnd : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerDragRaceEnd, elPoolId::gaTriggerDragRaceEnd)
public:
    gaTriggerDragRaceEnd(const char* name, const elMatrix43& transform, int32_t targetType);
    void onEnter(int32_t car, const elVec3& point) override;

    int32_t targetType = 0;
};
EL_BLOCK_POOL_BIND(gaTriggerDragRaceEnd)

// Where the first local player may open the parachute. Acts for that player
// whichever car entered (kept: the zone is only ever placed on a one-player
// drag strip).
class gaTriggerDragRaceParachuteZone : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerDragRaceParachuteZone, elPoolId::gaTriggerDragRaceParachuteZone)
public:
    gaTriggerDragRaceParachuteZone(const char* name, const elMatrix43& transform);
    void onEnter(int32_t car, const elVec3& point) override;
    void onExit(int32_t car) override;
    void update() override {}
};
EL_BLOCK_POOL_BIND(gaTriggerDragRaceParachuteZone)

// A plate that scores drift points for a local car driving over it.
class gaTriggerDriftPoints : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerDriftPoints, elPoolId::gaTriggerDriftPoints)
public:
    static constexpr int32_t kMessage = 39;
    gaTriggerDriftPoints(const char* name, const elMatrix43& transform, int32_t points, float timeGained);
    void onEnter(int32_t car, const elVec3& point) override;
    void update() override {}

    int32_t points = 0;
    // Read and kept as its value; no kind uses it.
    float timeGained = 0.0f;
};
EL_BLOCK_POOL_BIND(gaTriggerDriftPoints)
