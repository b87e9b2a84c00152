// gaTriggerCullingVolume: a box that divides a level into regions.
//
// Cullable triggers inside it become its members and are tested only while a
// car is inside the volume; per player view they are live while the view's
// car is inside the volume, inside one of its neighbours (named in "Links"),
// or has just left it and entered no other. Members with flag 0x80 also
// follow the neighbours of the neighbours.
#pragma once

#include <string>
#include <vector>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/triggerbase.h"

class gaTriggerCullingVolume : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerCullingVolume, elPoolId::gaTriggerCullingVolume)
public:
    gaTriggerCullingVolume(const char* name, const elMatrix43& transform, const char* links);
    ~gaTriggerCullingVolume() override;

    void onCarRespawn(int32_t car, const elMatrix43& carTransform) override;
    void update() override;
    void onNeighbourVolume(bool occupied) override;
    void setTransform(const elMatrix43& transform) override {}
    void setPosition(const elVec3& position) override {}
    void reset() override;
    void debugDraw() override;
    void setEnabled(bool on) override;
    void onSphereQuery(const elVec3& point, float radius) override;
    void onSegmentQuery(const elVec3& start, const elVec3& end) override;
    void onLinkChanged(int32_t view, bool live) override;
    void onEnter(int32_t car, const elVec3& point) override;
    void onExit(int32_t car) override;

    // Splits the links text and looks each name up among the manager's volumes.
    void resolveLinks();
    void linkTrigger(gaTriggerBase* trigger);
    bool unlinkTrigger(gaTriggerBase* trigger);
    // Props are not yet part of the level: the volume keeps no prop state.
    void endActivations() {}
    void forgetView(int32_t view, int32_t previousPlayer);
    void notifyNeighbours(int32_t view, bool on);
    void changeRingCount(int32_t view, bool on);
    void addReplayMembers(std::vector<gaTriggerBase*>& replayList) const;
    // Takes the replay members out of the member list (their volume count
    // lowered) and gives them to the caller, which deletes each once.
    void takeReplayMembers(std::vector<gaTriggerBase*>& out);

    std::vector<gaTriggerBase*> members;
    std::vector<gaTriggerCullingVolume*> neighbours;
    std::string linksText;
    bool linksResolved = false;
    bool active = false;
    int32_t ringCount[kTriggerMaxViews] = {};
    bool oilslickMember = false;
};
EL_BLOCK_POOL_BIND(gaTriggerCullingVolume)
