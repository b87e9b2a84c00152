#pragma once
// The helicopter event's proximity mines: the level's mine table ("config/
// proximity_mines", one table per level), the ballistic drop that lands a mine on
// its target, and the pool of 50 falling mines a race can drop.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"

class elScriptRef;

// A number read as an integer: its integer part, saturated to the int32 range,
// and 0 for NaN.
int32_t gaScriptInteger(float value);

struct gaProximityMineEntry {
    int32_t detachPoint = 0;
    elVec3 target;
};

struct gaProximityMinesConfig {
    // Node id -> the mines dropped there, in order.
    std::map<int32_t, std::vector<gaProximityMineEntry>> nodes;
    float minSafeDistance = 0.0f;
    float minHelicopterSpeed = 0.0f;
    float maxHelicopterSpeed = 0.0f;
    int32_t lastNodeId = 0;
    std::string propVfxName;
    bool hoverAtLastNode = false;

    // The target position registered under a key (level name, "_", target id);
    // false when the target is not registered.
    using TargetLookup = std::function<bool(const std::string& key, elVec3& out)>;
    // Reads the level's table. Missing numbers read 0, booleans false, the record
    // name empty. Entries whose target is not registered or whose detach index
    // lies outside 0..3 are skipped; a node id given twice keeps its first list.
    void read(const elScriptRef& table, const char* levelName, const TargetLookup& lookup);
};

// The gravity of a falling mine (units per second squared) and its fall-step cap.
inline constexpr float kMineGravity = 14.7000008f;
inline constexpr float kMineFallCap = 0.7125f;

// The horizontal velocity that lands a mine dropped at `start` on `target`;
// false when the start is not above the target.
bool gaMineDropVelocity(const elVec3& start, const elVec3& target, elVec3& velocity);

// What a pooled mine is in the level: its falling model, its prop (made once,
// parked out of play until the mine lands; the props manager owns it) and the
// ground probe under it. The game's link is made by the level; without one a
// mine is only its motion.
class gaProximityMineLink {
public:
    virtual ~gaProximityMineLink() = default;
    // The falling model at the mine's place (shown) or hidden.
    virtual void showFalling(bool shown, const elMatrix43& at) = 0;
    // The ground between two points (the physics ray test, mask 164): the hit point.
    virtual bool probeGround(const elVec3& from, const elVec3& to, elVec3& hit) = 0;
    // Landed: the falling model hidden, the prop active at `at` with its decal
    // shown, its drop effects, first sound and loop started.
    virtual void land(const elMatrix43& at) = 0;
    // The prop's explosion animation runs (its frame or length above 0).
    virtual bool exploding() = 0;
    // Gone off: the third sound, the loop stopped.
    virtual void goneOff() = 0;
    // Back to idle: the falling model hidden, the prop inactive and parked: it
    // senses no car and no explosion sets it off.
    virtual void rest() = 0;
};

// The ground probe reaches this far below a falling mine.
inline constexpr float kMineProbeDepth = 0.75f;
// A landed mine that never goes off is tidied after this long (s).
inline constexpr float kMineArmedTimeout = 216000.0f;
// A mine that went off is tidied this long after its explosion ends (s).
inline constexpr float kMineAfterExplosion = 5.0f;

class gaProximityMineDrop {
public:
    enum State : int32_t { kIdle = 0, kFalling = 1, kOnGround = 2, kGoneOff = 3 };

    void drop(const elVec3& velocity, const elMatrix43& transform);
    // One frame of the fall: `groundBelow` says whether the probe under the
    // mine hit, with the hit point.
    void fall(float dt, bool groundBelow, const elVec3& hit);
    // One frame of the mine by its state: falling on the probe of the frame
    // before (then probing again), landing, waiting armed, going off, tidied.
    void update(float dt);
    void reset(bool withState);

    int32_t state = kIdle;
    elVec3 velocity;
    elMatrix43 transform;
    float timer = 0.0f;
    float fallTime = 0.0f;
    // The probe's answer, looked at on the next frame.
    uint8_t probeHit = 0;
    elVec3 probePoint;
    std::shared_ptr<gaProximityMineLink> link;
};

class gaProximityMinePool {
public:
    static constexpr size_t kSize = 50;
    gaProximityMinePool() : mines(kSize) {}

    // The first idle mine, or null when all 50 were used.
    gaProximityMineDrop* takeIdle();
    void resetAll();
    void updateAll(float dt);

    std::vector<gaProximityMineDrop> mines;
};
