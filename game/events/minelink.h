#pragma once
// The game's side of a pooled proximity mine: the falling model
// "misc/destructibles/proxMine/proxMineDrop" in every player view, the mine's
// prop "ProxMine<n>" (body kind 5, made once with the level's record and handed
// to the props manager, which owns it; parked out of play until the mine lands)
// and the physics ray that finds the ground under the falling mine.
#include <cstdint>
#include <string>

#include "engine/core/memory/ssp.h"
#include "engine/visual/visual3d.h"
#include "game/events/proximitymines.h"

class gaPropBase;

class gaLevelMineLink final : public gaProximityMineLink {
public:
    static constexpr const char* kDropModel = "misc/destructibles/proxMine/proxMineDrop";
    // The mine props are placed this far behind the level's start until they land.
    static constexpr float kParkingDistance = 30.0f;
    // The ray mask of the ground probe.
    static constexpr uint16_t kProbeMask = 164;

    gaLevelMineLink(int32_t index, const std::string& record);
    ~gaLevelMineLink() override;

    void showFalling(bool shown, const elMatrix43& at) override;
    bool probeGround(const elVec3& from, const elVec3& to, elVec3& hit) override;
    void land(const elMatrix43& at) override;
    bool exploding() override;
    void goneOff() override;
    void rest() override;

    gaPropBase* prop = nullptr;
    elSSP<elVisual3d> model;
};
