#pragma once
// The damage skeleton of a car body: one record per body-model node, each
// with its rest pose and its pose at full damage (the last frame of the
// body's damage animation). The blender asks gaCarSkeletal for every bone:
// the bone's local matrix bends toward the damaged pose by its damage, and
// the bone's world position is kept so impacts can be measured to it.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/visual/visualcallbacks.h"

struct gaCarDamageBone {
    gaCarDamageBone() { children.reserve(16); }

    uint8_t isDamageBone = 1;
    int32_t node = -1;    // drawn-model node of the bone
    int32_t parent = -1;  // parent node index; after binding the parent's drawn-model node, -1 none
    int32_t modelParent = -1;  // the model's own parent index, kept for every binding
    float damage = 0.0f, display = 0.0f, damageChanged = 0.0f, displayChanged = 0.0f;
    std::string name;
    elMatrix43 damagedPose;
    elMatrix43 restPose;
    elVec3 worldPosition;
    std::vector<int32_t> children;
    int32_t contributions = 0;
    uint8_t poseDirty = 1, hasOffset = 0;
};

class gaCarSkeletal : public elSkeletalCallback {
public:
    gaCarSkeletal() = default;
    ~gaCarSkeletal() override = default;
    gaCarSkeletal(const gaCarSkeletal&) = delete;
    gaCarSkeletal& operator=(const gaCarSkeletal&) = delete;

    bool adjustLocalBone(const elModelNodeRecord* bone, int32_t boneIndex, elMatrix43& matrix) override;
    bool wantsLocal() override { return true; }
    // The whole pass: the bent matrices are re-orthonormalised four at a time.
    void adjustLocalBones(const elModelNodeRecord* bones, elMatrix43* matrices, uint32_t count) override;
    bool adjustWorldBone(const elModelNodeRecord* bone, int32_t boneIndex, elMatrix43& matrix) override;
    bool wantsWorld() override { return true; }
    void adjustWorldBones(const elModelNodeRecord* bones, elMatrix43* matrices, uint32_t count) override;

    // The record of a drawn-model node (records are sorted by node after binding), or null.
    gaCarDamageBone* recordOfNode(int32_t node);
    // Rebuilds the node-to-record table after the records were bound and sorted.
    void buildLookup();

    std::vector<gaCarDamageBone> bones;
    // Records that have children (indices into bones), filled at binding.
    std::vector<size_t> parents;
    uint8_t bound = 0;

private:
    // Bends the bone's matrix toward its damaged pose, all but the final
    // orthonormalise; false when the bone is left as it is.
    bool bendTowardDamage(int32_t boneIndex, elMatrix43& matrix);

    std::vector<int32_t> lookup;  // drawn-model node -> record index, -1 none
};
