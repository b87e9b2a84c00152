// gaDamageBone and gaDamageSkeletal: a destructible model's bones bent toward the
// pose at the end of its damage animation, bone by bone, as impacts land.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/physics/gaanimphys.h"
#include "engine/visual/visualcallbacks.h"

struct gaDamageBone {
    uint8_t isDamageBone = 0;
    int32_t nodeIndex = -1;
    int32_t parentIndex = -1;
    float damage = 0.0f;
    float shade = 0.0f;
    std::string name;
    elMatrix43 damagedPose;
    elVec3 modelPosition;
    elMatrix43 modelMatrix;
    std::vector<int32_t> children;
    uint8_t poseChecked = 1;
    uint8_t poseMoves = 0;
    std::unique_ptr<gaAnimCollidingObj> collisionPart;
};

// True for names holding "_damageBone" or "_damagebone".
bool gaIsDamageBoneName(const std::string& name);

class gaDamageSkeletal : public elSkeletalCallback {
public:
    ~gaDamageSkeletal() override;
    bool adjustLocalBone(const elModelNodeRecord* bone, int32_t boneIndex, elMatrix43& matrix) override;
    bool wantsLocal() override { return true; }
    bool adjustWorldBone(const elModelNodeRecord* bone, int32_t boneIndex, elMatrix43& matrix) override;
    bool wantsWorld() override { return true; }

    // The bone of a model node index; null when none.
    gaDamageBone* boneOf(int32_t nodeIndex);

    std::vector<gaDamageBone> boneRecords;
};
