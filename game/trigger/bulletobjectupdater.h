// gaTriggerBulletObjectUpdater: a sphere that, when a car enters it, turns up
// to three named parts of physics-driven level objects to a fixed angle about
// one of their own axes. The parts are found once the whole level is loaded.
#pragma once

#include <string>
#include <vector>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/triggerbase.h"

// The level's physics-driven objects as the updater finds and moves them
// (the bullet-object manager implements it).
class gaTriggerBulletObjects {
public:
    virtual ~gaTriggerBulletObjects() = default;
    static gaTriggerBulletObjects* instance() { return s_instance; }
    static void setInstance(gaTriggerBulletObjects* objects) { s_instance = objects; }

    // Index of the first object whose name equals the text exactly, -1 when none.
    virtual int32_t findObject(const char* name) const = 0;
    virtual int32_t partCount(int32_t object) const = 0;
    virtual const char* partName(int32_t object, int32_t part) const = 0;
    virtual elMatrix43 partTransform(int32_t object, int32_t part) const = 0;
    // Moves the part's body with activation.
    virtual void setPartTransform(int32_t object, int32_t part, const elMatrix43& transform) = 0;
    virtual void resetPhysicsPairCache() = 0;

private:
    static inline gaTriggerBulletObjects* s_instance = nullptr;
};

class gaTriggerBulletObjectUpdater : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerBulletObjectUpdater, elPoolId::gaTriggerBulletObjectUpdater)
public:
    struct Action {
        std::string designTarget;
        std::string bulletTarget;
        std::string attribute;
        float value = 0.0f;
        float angle = 0.0f;
        int32_t axis = -1;
        int32_t targetObject = -1;  // with targetPart, the resolved part; -1 before
        int32_t targetPart = -1;
        elMatrix43 base;
    };

    gaTriggerBulletObjectUpdater(const char* name, const elMatrix43& transform);
    ~gaTriggerBulletObjectUpdater() override;
    void onEnter(int32_t car, const elVec3& point) override;
    void resolveTargets();

    Action actions[3];
};
EL_BLOCK_POOL_BIND(gaTriggerBulletObjectUpdater)

// Keeps every updater it made so the manager can resolve them after loading.
class gaTriggerBulletObjectUpdaterFactory {
public:
    static gaTriggerBulletObjectUpdaterFactory* instance() { return s_instance; }
    gaTriggerBulletObjectUpdaterFactory();
    ~gaTriggerBulletObjectUpdaterFactory();

    void add(gaTriggerBulletObjectUpdater* updater) { updaters.push_back(updater); }
    void remove(gaTriggerBulletObjectUpdater* updater);
    void resolveTargets();

    std::vector<gaTriggerBulletObjectUpdater*> updaters;

private:
    static inline gaTriggerBulletObjectUpdaterFactory* s_instance = nullptr;
};
