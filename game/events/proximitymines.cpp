/*
 * Reads the level's mine table, works out the horizontal velocity that drops a mine onto its
 * target, and steps each pooled mine through idle, falling, on ground and gone off. A falling mine
 * moves on the ground probe taken the frame before and then probes again from its new position, so
 * it lands one frame after the probe hits. When a link is present, it mirrors each state change in
 * the level; without one the state machine still runs. The pool hands out idle mines in order and
 * resets or updates all fifty together.
 */
#include "game/events/proximitymines.h"

#include <cmath>
#include <limits>

#include "engine/core/scripts/scriptref.h"

int32_t gaScriptInteger(float value) {
    // NaN is handled first: every comparison with NaN is false, so it would reach the cast.
    if (std::isnan(value)) return 0;
    // 2147483647 becomes 2^31 as a float, so any value at or above it saturates here instead of
    // overflowing the cast.
    if (value >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The assignment resets every field first, so a second read keeps nothing from an earlier table.
void gaProximityMinesConfig::read(const elScriptRef& table, const char* levelName, const TargetLookup& lookup) {
    *this = gaProximityMinesConfig();
    minSafeDistance = table.getFloat("minSafeDistanceFromPlayer");
    minHelicopterSpeed = table.getFloat("minHelicopterSpeed");
    maxHelicopterSpeed = table.getFloat("maxHelicopterSpeed");
    lastNodeId = gaScriptInteger(table.getFloat("lastNodeId"));
    const char* name = table.getString("propVfxName");
    propVfxName = name ? name : "";
    hoverAtLastNode = table.getBool("hoverAtLastNode");
    const elScriptRef list = table.get("nodes");
    const int32_t count = list.getLength();
    for (int32_t i = 0; i < count; ++i) {
        const elScriptRef node = list.getAt(i);
        if (node.type() != kScriptTable) continue;
        const int32_t id = gaScriptInteger(node.getFloat("id"));
        if (nodes.count(id)) continue;
        // The entry for the id is created before its mines are checked, so a node whose mines are
        // all skipped still maps to an empty list.
        std::vector<gaProximityMineEntry>& entries = nodes[id];
        const elScriptRef mines = node.get("mines");
        const int32_t mineCount = mines.getLength();
        for (int32_t m = 0; m < mineCount; ++m) {
            const elScriptRef mine = mines.getAt(m);
            if (mine.type() != kScriptTable) continue;
            gaProximityMineEntry entry;
            entry.detachPoint = gaScriptInteger(mine.getFloat("detach_point"));
            if (entry.detachPoint < 0 || entry.detachPoint > 3) continue;
            const char* targetId = mine.getString("targetId");
            // For example, level "g5" and target "t2" give "g5_t2"; a missing level name or target
            // id adds an empty part.
            const std::string key = std::string(levelName ? levelName : "") + "_" + (targetId ? targetId : "");
            // Without a lookup function, every mine is skipped.
            if (!lookup || !lookup(key, entry.target)) continue;
            entries.push_back(entry);
        }
    }
}

bool gaMineDropVelocity(const elVec3& start, const elVec3& target, elVec3& velocity) {
    const float dy = start.y - target.y;
    // The negated test also rejects NaN heights.
    if (!(dy > 0.0f)) return false;
    // This is the fall time from rest, from dy = g t²/2. For example, dy 29.4 gives t =
    // sqrt(58.8/14.7) = 2 s, so a horizontal gap of 10 needs speed 5.
    const float t = std::sqrt(2.0f * dy / kMineGravity);
    elVec3 flat(target.x - start.x, 0.0f, target.z - start.z);
    const float horizontal = flat.length();
    // A target straight below gets the +Z direction with zero speed.
    const elVec3 direction = horizontal > 0.0f ? flat * (1.0f / horizontal) : elVec3(0.0f, 0.0f, 1.0f);
    velocity = direction * (horizontal / t);
    // The vertical speed starts at 0, and fall() adds gravity to it every frame.
    velocity.y = 0.0f;
    return true;
}

void gaProximityMineDrop::drop(const elVec3& v, const elMatrix43& at) {
    // reset(true) clears the motion, sets the state to idle and rests the link before the fall
    // values are set.
    reset(true);
    velocity = v;
    transform = at;
    state = kFalling;
    if (link) link->showFalling(true, transform);
}

void gaProximityMineDrop::update(float dt) {
    switch (state) {
    case kFalling: {
        const bool hit = probeHit != 0;
        // The probe result is used once and then cleared, so a stale hit is never reused.
        probeHit = 0;
        fall(dt, hit, probePoint);
        if (state == kOnGround) {
            // A mine that lands breaks out here without probing again.
            if (link) link->land(transform);
            break;
        }
        if (!link) break;
        link->showFalling(true, transform);
        const elVec3 at = transform.row[3];
        // The probe runs from the mine's new position to 0.75 below it, and its answer is read on
        // the next frame.
        probeHit = link->probeGround(at, at - elVec3(0.0f, kMineProbeDepth, 0.0f), probePoint) ? 1 : 0;
        break;
    }
    case kOnGround:
        // The explosion check comes before the timeout, so a mine that goes off is never tidied
        // away as armed.
        if (link && link->exploding()) {
            link->goneOff();
            timer = 0.0f;
            state = kGoneOff;
            break;
        }
        timer += dt;
        // The timer counts seconds spent armed; after the timeout, the motion and timers are
        // cleared and the link rests.
        if (timer > kMineArmedTimeout) reset(false);
        break;
    case kGoneOff:
        // A timer of 0 marks the explosion as still running. Once it ends, or when there is no
        // link, 0.01 starts the after-explosion count.
        if (timer == 0.0f && !(link && link->exploding())) timer = 0.01f;
        if (timer > 0.0f) {
            timer += dt;
            if (timer > kMineAfterExplosion) reset(false);
        }
        break;
    default:
        break;
    }
}

void gaProximityMineDrop::fall(float dt, bool groundBelow, const elVec3& hit) {
    if (state != kFalling) return;
    if (groundBelow) {
        transform.row[3] = hit;
        state = kOnGround;
        timer = 0.0f;
        return;
    }
    fallTime += dt;
    // Gravity is added before the move. The downward step is capped at 0.7125 per frame, which is
    // less than the 0.75 probe depth, so the next probe always covers the next step. At dt 1/30
    // the cap applies once velocity.y drops below -21.375.
    velocity.y -= kMineGravity * dt;
    elVec3 step = velocity * dt;
    // Only the step is capped; velocity.y keeps growing.
    if (step.y < -kMineFallCap) step.y = -kMineFallCap;
    transform.row[3] = transform.row[3] + step;
}

void gaProximityMineDrop::reset(bool withState) {
    transform = elMatrix43();
    velocity = elVec3();
    // With withState false, the state is left as it is.
    if (withState) state = kIdle;
    timer = 0.0f;
    fallTime = 0.0f;
    probeHit = 0;
    // The link rests on every reset, including the one inside drop().
    if (link) link->rest();
}

gaProximityMineDrop* gaProximityMinePool::takeIdle() {
    for (gaProximityMineDrop& mine : mines)
        if (mine.state == gaProximityMineDrop::kIdle) return &mine;
    return nullptr;
}

void gaProximityMinePool::resetAll() {
    for (gaProximityMineDrop& mine : mines) mine.reset(true);
}

void gaProximityMinePool::updateAll(float dt) {
    for (gaProximityMineDrop& mine : mines) mine.update(dt);
}
