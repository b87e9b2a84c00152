#pragma once
// The two hooks on the driver or rider model. The node callback turns the head
// and helmet about their own up axis by the head-look angle; the IK callback
// pulls each hand bone onto its grip target after the animation blend,
// dragging the forearm and upper arm part of the way.

#include <cstdint>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualcallbacks.h"
#include "game/vehicle/car.h"

class gaCar::DriverNodeCallback : public elVisual3dNodeCallback {
public:
    void updateNodes(int32_t pass, elMatrix43* nodeMatrices, uint8_t* nodeAlphaBytes, uint32_t count) override;
    void bindNodes(const elModelNodeRecord* nodes, const int32_t* indices, const elMatrix43* bindMatrices,
                   uint32_t count, void* extra) override;
    bool isActive() override { return true; }

    // The head turns only when the joints, head and helmet nodes were all found.
    bool canTurnHead() const { return jointsNode >= 0 && headNode >= 0 && helmetNode >= 0; }

    int32_t unusedNode = -1, jointsNode = -1, headNode = -1, helmetNode = -1;
    elMatrix43 unusedMatrix[3];
    // Head then helmet: current, bind and joint-space matrices.
    elMatrix43 current[2], bind[2], jointSpace[2];
    float headLookAngle = 0.0f;  // radians
};

class gaCar::DriverIKCallback : public elSkeletalCallback {
public:
    explicit DriverIKCallback(elVisual3d* owner) : owner(owner) {}

    void bindBoneNames(const elModelNodeRecord* nodes, const elMatrix43* bindMatrices, const int32_t* parentIndices,
                       uint32_t count) override;
    bool wantsBind() override { return true; }
    void finalPass(elMatrix43* worldMatrices, const int32_t* parentIndices, uint32_t count) override;
    bool wantsFinal() override { return true; }

    struct Hand {
        int32_t bone = -1, parent = -1, grandparent = -1;
    };

    elSSP<elVisual3d> owner;
    Hand hand[2];  // left, right
    std::vector<int32_t> chain[2];
    uint8_t enabled[2] = {1, 1};
    elVec3 target[2];  // (0, 0, 0) = no target

private:
    // False when the hand's parents loop onto themselves: binding stops there.
    bool bindHand(int32_t side, const int32_t* parents, uint32_t count);
    void pullHand(int32_t side, elMatrix43* world, uint32_t count) const;
};
