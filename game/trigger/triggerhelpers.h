#pragma once
// Helpers shared by the trigger kinds and their factories.
#include <cmath>

#include "engine/core/math/vec.h"
#include "game/trigger/triggerbase.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerrace.h"

// The race the triggers report to, or null outside a race.
inline gaTriggerRace* race() { return gaTriggerRace::instance(); }

// `v` scaled to unit length, or `fallback` when its length is zero or not finite.
inline elVec3 normalisedOr(const elVec3& v, const elVec3& fallback) {
    const float l = v.length();
    return l > 0.0f && std::isfinite(l) ? v * (1.0f / l) : fallback;
}

// Hands a new trigger to the manager, which owns what it registers; without a
// manager the trigger is deleted. False for a block that made no trigger.
inline bool adoptTrigger(gaTriggerBase* t) {
    if (!t) return false;
    if (gaTriggerManager* m = gaTriggerManager::instance())
        m->addTrigger(t);
    else
        delete t;
    return true;
}
