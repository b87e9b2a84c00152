// gaTriggerPhys: an animated level piece with a kinematic collision body.
//
// The piece shows a model that plays its animation toward a chosen frame, keeps
// a collision body on one named node of that model, fades through its node
// callback and may run one scripted effect cue. It is never tested against
// cars: the trigger base only gives it its transform, its box and its virtual
// layout. The physics-prop manager owns every piece; the wall of death drives
// its pieces through the operations of gaWallPieceTrigger.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualcallbacks.h"
#include "game/level/obstacles/wallofdeath.h"
#include "game/trigger/kinds/universaltrigger.h"
#include "game/trigger/triggerbase.h"

class gaAnimCollidingObj;
class gaTriggerPhys;
class elCollisionPrimitive3d;

// The node callback of a piece's visual: fades every node and remembers the
// world matrix of the node the collision body follows.
class gaTriggerPhysNode : public elVisual3dNodeCallback {
public:
    gaTriggerPhysNode(gaTriggerPhys* owner, const std::string& nodeName);

    void setNodeMask(uint8_t* nodeBytes, uint32_t count) override;
    // Pass 0 hands world matrices; passes 1 and 3 model matrices that the
    // piece's transform carries into the world.
    void updateNodes(int32_t pass, elMatrix43* nodeMatrices, uint8_t* nodeAlphaBytes, uint32_t count) override;
    void updateAltNodes(int32_t pass, elMatrix43* nodeMatrices, uint8_t* nodeAlphaBytes, uint32_t count) override {
        updateNodes(pass, nodeMatrices, nodeAlphaBytes, count);
    }
    void bindNodes(const elModelNodeRecord* nodes, const int32_t* indices, const elMatrix43* bindMatrices,
                   uint32_t count, void* extra) override;

    gaTriggerPhys* owner;
    float fadeRate = 0.0f;  // per second
    float fadeTarget = 0.0f;
    float fade = 1.0f;
    std::string nodeName;
    int32_t nodeIndex = -1;
    elMatrix43 nodeMatrix;
    bool maskDirty = true;
};

// What a piece is built from (the "PhysGeneric" entity, or a wall piece).
struct gaTriggerPhysSetup {
    int32_t index = 0;
    std::string collisionName;
    std::string visualName;
    std::string nodeName;
    elVec3 collisionOffset;
    bool autoAnimation = true;
    // A wall piece's effect cue: instance name, script under "scripts/vfx/".
    bool hasCue = false;
    std::string cueName;
    std::string cueScript;
    float cueStartOffset = 0.0f;
    float cueDuration = 0.0f;
};

class gaTriggerPhys : public gaTriggerBase, public gaWallPieceTrigger {
    EL_BLOCK_POOLED(gaTriggerPhys, elPoolId::gaTriggerPhys)
public:
    static constexpr float kFramesPerSecond = 30.0f;
    static constexpr uint16_t kCollisionGroup = 4;
    static constexpr uint16_t kCollisionMask = 25;

    gaTriggerPhys(const char* name, const elMatrix43& transform, const gaTriggerPhysSetup& setup);
    ~gaTriggerPhys() override;

    void update() override;
    // Collision off, animation idle at frame 0, full opacity; the base reset
    // does not run.
    void reset() override;
    void onLinkChanged(int32_t view, bool live) override;

    // What the wall of death uses.
    void setCollisionActive(bool on);
    bool isCollisionActive() const;
    // A negative target plays from the start to the end.
    void playTo(float target);
    void startCueAction();
    void stopCueAction();
    // One step of the animation and the collision follow over t seconds.
    void step(float t);

    // gaWallPieceTrigger.
    elVec3 getPosition() const override { return transform.translation(); }
    bool isUp() const override { return isCollisionActive(); }
    void joinWorld() override { setCollisionActive(true); }
    void leaveWorld() override { setCollisionActive(false); }
    float getAnimationLength() const override { return lastFrame; }
    float getAnimationTime() const override { return frame; }
    float getAnimationTarget() const override { return targetFrame; }
    void setAnimationTarget(float target) override { playTo(target); }
    void armEffect() override { startCueAction(); }
    void stopEffect() override { stopCueAction(); }
    void resetTrigger() override { reset(); }

    int32_t index = 0;
    std::unique_ptr<gaAnimCollidingObj> collider;
    elSSP<elCollisionPrimitive3d> colliderModel;
    elVec3 collisionOffset;
    elSSP<elVisual3d> visual;
    uint32_t liveMask = 0;
    std::unique_ptr<gaTriggerPhysNode> nodes;
    std::unique_ptr<gaUniversalVfxCue> cue;
    bool actionRunning = false;
    std::string nodeName;
    bool animIdle = true;
    float lastFrame = 0.0f;
    float frame = 0.0f;
    float targetFrame = 0.0f;
    bool autoAnimation = true;

private:
    void buildCollider(const std::string& collisionName);
    void buildVisual(const std::string& visualName);
    void setFrameOnVisual();
};
EL_BLOCK_POOL_BIND(gaTriggerPhys)
