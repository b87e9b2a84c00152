// gaTriggerGateSpeedCheck: a gate whose door stays open only while the local
// player drives at or above a target speed. The target shows in two or three
// digits above the opening, green while open, red while shut. Reaching the
// gate with the door shut ends the race 2.0 s later (with a wipe-out above
// 30 mph); passing through the open door adds the speed to the car's
// statistics.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/ssp.h"
#include "game/trigger/gates/gatelook.h"
#include "game/trigger/triggerbase.h"

class elCollisionPrimitive3d;
class gaPhys;

// The gate model's node callback: finds the "door_node" and keeps its bound
// and current matrices; it does not change the drawing.
struct gaGateSpeedCheckNodes {
    int32_t doorNode = -1;
    elMatrix43 bound;
    elMatrix43 current;
    void bindNodes(const std::vector<std::string>& names);
    void updateNodes(elMatrix43* matrices, uint8_t* visible, int32_t count);
};

// The digit readout: which digits show and where, computed from the target.
struct gaSpeedDigits {
    int32_t count = 2;        // 2 below 100 mph, else 3
    int32_t value[3] = {};    // frame (digit) of each slot
    bool shown[3] = {};
    float x[3] = {};          // placement within the digit group
    float y = 14.0f / 1024.0f;
    float step = 18.0f;
    float scale = 20.0f / 1024.0f;
    bool red = false;

    // sw: the sheet's width over 1024 (1 when the device reports nothing).
    void layout(float targetSpeed, float sw);
    void show(float targetSpeed, bool live);
};

class gaTriggerGateSpeedCheck : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerGateSpeedCheck, elPoolId::gaTriggerGateSpeedCheck)
public:
    // modelSize: the model's bounding size ((1, 1, 1) while unknown); sheetWidth:
    // the pixel width of the digit cut-up, 0 when unknown.
    gaTriggerGateSpeedCheck(const char* name, const elMatrix43& transform, const char* model, float targetSpeed,
                            const elVec3& modelSize = elVec3(1, 1, 1), float sheetWidth = 0.0f);
    ~gaTriggerGateSpeedCheck() override;

    void update() override;
    // Kept as is: the base reset does not run.
    void reset() override;
    void onLinkChanged(int32_t view, bool live) override;
    void onEnter(int32_t car, const elVec3& point) override;
    void onExit(int32_t car) override;

    void shutDoor();
    void openDoor();
    void showDigits() { digits.show(targetSpeed, liveMask != 0); }

    // The node file beside the model ("<folder>/nodes"): the digits' and the
    // door's places, carried into world space by the model's matrix.
    void readNodeFile();
    // The door (a compound body from "<model>door", out of the world until it
    // shuts) and the frame (a static mesh of the model, in the world).
    void makeBodies();
    void setDoorInWorld(bool in);

    gaGateLook look;
    gaGateSpeedCheckNodes nodes;
    gaGateNodeCallback<gaGateSpeedCheckNodes> nodeCallback{nodes};
    uint32_t liveMask = 0;
    gaSpeedDigits digits;
    bool doorInWorld = false;  // the shut door's collision is in the physics world
    std::unique_ptr<gaPhys> doorBody;
    std::unique_ptr<gaPhys> frameBody;
    elSSP<elCollisionPrimitive3d> frameCollision;
    elMatrix43 fontNodeMatrix;
    elMatrix43 doorNodeMatrix;
    elVec3 modelSize{1, 1, 1};
    float lightLow = 0.0f, lightHigh = 0.0f, lightValue = 0.0f, lightTarget = 0.0f;
    float doorValue = 0.0f;
    float doorTarget = -1.0f;
    float shownSpeed = 0.0f;
    float targetSpeed = 0.0f;
    float endTimer = 0.0f;
    bool passed = false;
    bool doorShut = false;
    // Animation clocks of the model: 2 the lights, 4 the door (counted from
    // 1: the visual's clocks one and three).
    float lightClock = 0.0f;
    float doorClock = 0.0f;
};
EL_BLOCK_POOL_BIND(gaTriggerGateSpeedCheck)
