// gaTriggerCullingVolume: a box that divides a level into regions.
//
// Cullable triggers inside it become its members and are tested only while a
// car is inside the volume; per player view they are live while the view's
// car is inside the volume, inside one of its neighbours (named in "Links"),
// or has just left it and entered no other. Members with flag 0x80 also
// follow the neighbours of the neighbours. Cullable props inside it follow
// the same views, and their models sit in the volume's visual group, shown
// while the volume is live for some view.
#pragma once

#include <string>
#include <vector>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/ssp.h"
#include "game/trigger/triggerbase.h"

class elVisual;
class elVisualGroup;
class gaPropBase;

// What the volumes do to the props they hold. Props belong to another part of
// the game, which installs these; unset, no prop is ever linked.
struct gaCullingPropOps {
    elVec3 (*position)(gaPropBase* prop) = nullptr;
    // The prop's per-view culling counter.
    void (*changeCullingCount)(gaPropBase* prop, int32_t view, bool on) = nullptr;
    // The prop's active-volume count, raised or lowered (never below 0).
    void (*changeVolumeCount)(gaPropBase* prop, bool raise) = nullptr;
    // Changes the number of volumes holding the prop; answers the new number.
    int32_t (*addVolumeLink)(gaPropBase* prop, int32_t delta) = nullptr;
    int32_t (*volumeLinks)(gaPropBase* prop) = nullptr;
    elVisual* (*visual)(gaPropBase* prop) = nullptr;

    bool installed() const {
        return position && changeCullingCount && changeVolumeCount && addVolumeLink && volumeLinks && visual;
    }
};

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
    void linkProp(gaPropBase* prop);
    void unlinkProp(gaPropBase* prop);
    // Race begin: every prop lets go of the volume; the props' own race-begin
    // pass links them again.
    void endActivations();
    void forgetView(int32_t view, int32_t previousPlayer);
    void notifyNeighbours(int32_t view, bool on);
    void changeRingCount(int32_t view, bool on);
    void addReplayMembers(std::vector<gaTriggerBase*>& replayList) const;
    // Takes the replay members out of the member list (their volume count
    // lowered) and gives them to the caller, which deletes each once.
    void takeReplayMembers(std::vector<gaTriggerBase*>& out);

    static inline gaCullingPropOps propOps;

    std::vector<gaTriggerBase*> members;
    std::vector<gaPropBase*> props;
    elSSP<elVisualGroup> group;
    std::vector<gaTriggerCullingVolume*> neighbours;
    std::string linksText;
    bool linksResolved = false;
    bool active = false;
    int32_t ringCount[kTriggerMaxViews] = {};
    bool oilslickMember = false;
};
EL_BLOCK_POOL_BIND(gaTriggerCullingVolume)
