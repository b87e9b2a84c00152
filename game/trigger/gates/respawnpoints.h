// The level's respawn points and the ramp-jump trigger.
//
// Every "RespawnNode" entity and every starting-grid slot leaves one point
// (position and facing direction) in the level-wide list; a player whose car
// has to be put back on the track without a path node of its own asks it for
// the nearest point.
#pragma once

#include <vector>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/triggerbase.h"

struct gaRespawnPoint {
    elVec3 position;
    elVec3 direction;  // the entity's Z axis as stored, not normalised
};

class gaRespawnPointList {
public:
    static gaRespawnPointList* instance() { return s_instance; }
    // Made empty at level load (nothing when it exists), deleted at unload.
    static gaRespawnPointList* create();
    static void destroy();

    void add(const elVec3& direction, const elVec3& position);
    // The nearest point strictly within a squared distance of 9999999, the
    // first added winning a tie; null when there is none.
    const gaRespawnPoint* findNearest(const elVec3& position) const;

    std::vector<gaRespawnPoint> points;

private:
    static inline gaRespawnPointList* s_instance = nullptr;
};

// A rectangle that is registered, culled and tested, and changes nothing.
class gaTriggerRampJump : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerRampJump, elPoolId::gaTriggerRampJump)
public:
    gaTriggerRampJump(const char* name, const elMatrix43& transform);
    void onEnter(int32_t car, const elVec3& point) override {}
};
EL_BLOCK_POOL_BIND(gaTriggerRampJump)
