// Four small trigger kinds: the volume round a prop that a local car knocks
// away, the reverb zone, the scene switch and the snapshot plate.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/triggerbase.h"

class gaPropBase;

// The volume round a trigger-driven prop. The props manager owns the prop.
class gaTriggerProp : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerProp, elPoolId::gaTriggerProp)
public:
    // What the prop tells its trigger about its shape: the trigger shape
    // record (code and sizes) and its model's matrix, when it has them.
    struct Shape {
        bool hasRecord = false;
        int32_t code = 6;
        elVec3 size;
        bool hasModel = false;
        elMatrix43 modelMatrix;
        bool isToken = false;  // a pickup token prop stands where its model is
    };
    // Shape code 0 a sphere, code 3 an oriented box (axes scaled to the
    // record's sizes); otherwise, or without record or model, a dome on the
    // entity transform.
    gaTriggerProp(const char* name, gaPropBase* prop, const elMatrix43& transform, const Shape& shape);

    // The props side, installed by the game's wiring: whether the prop was
    // knocked already, and the hit and knock themselves.
    static inline bool (*propKnocked)(gaPropBase* prop) = nullptr;
    static inline void (*knockProp)(gaPropBase* prop, int32_t car, const elVec3& direction, float speed,
                                    const elVec3& velocity) = nullptr;
    void onEnter(int32_t car, const elVec3& point) override { kick(car); }
    void whileInside(int32_t car, const elVec3& point) override { kick(car); }

    // A local car knocks the prop away, once: the trigger switches itself off
    // until the next race begin.
    void kick(int32_t car);
    // The knock of a car at a speed, side factor and random scale: the speed
    // used (at least 10) and the velocity handed to the prop.
    static void knockVelocity(const elVec3& carVelocity, const elVec3& carSide, float side, float scale,
                              float& speed, elVec3& velocity);

    gaPropBase* prop = nullptr;
};
EL_BLOCK_POOL_BIND(gaTriggerProp)

// While a local car is inside, the audio reverb is on. The first zone entered
// sets the intensity; the last zone left switches it off.
class gaTriggerReverb : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerReverb, elPoolId::gaTriggerReverb)
public:
    gaTriggerReverb(const char* name, const elMatrix43& transform, float intensityProperty);
    ~gaTriggerReverb() override;
    void onCarRespawn(int32_t car, const elMatrix43& carTransform) override;
    void reset() override;
    void onEnter(int32_t car, const elVec3& point) override;
    void onExit(int32_t car) override;

    float intensity = 0.0f;  // ("Intensity" - 1) / 9
    uint32_t localMask = 0;
    // The zone counts in reverbZoneCount (entered by a local car, not yet released).
    bool holding = false;
    // Zones holding at least one local car.
    static inline uint32_t reverbZoneCount = 0;

private:
    void release();
};
EL_BLOCK_POOL_BIND(gaTriggerReverb)

// Asks the scene swapper to switch to another scene file: on entry, or with
// "Button" "Action" on a press of the action button while inside. Acts for any
// car (kept: the hub that uses it has no other cars).
class gaTriggerScene : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerScene, elPoolId::gaTriggerScene)
public:
    gaTriggerScene(const char* name, const elMatrix43& transform, const char* filePath, bool button);
    void onEnter(int32_t car, const elVec3& point) override;
    void whileInside(int32_t car, const elVec3& point) override;

    std::string filePath;
    int32_t button = -1;  // 1 with "Button" "Action"

private:
    void request();
};
EL_BLOCK_POOL_BIND(gaTriggerScene)

// Asks for a snapshot of the race moment when a local car drives through.
class gaTriggerSnapshot : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerSnapshot, elPoolId::gaTriggerSnapshot)
public:
    static constexpr int32_t kSnapshotKind = 9;
    gaTriggerSnapshot(const char* name, const elMatrix43& transform);
    void onEnter(int32_t car, const elVec3& point) override;
};
EL_BLOCK_POOL_BIND(gaTriggerSnapshot)
