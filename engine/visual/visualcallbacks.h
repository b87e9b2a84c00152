// The two hooks game code installs on a 3D visual: a node callback that binds
// model nodes by name and edits node matrices every frame, and a skeletal
// callback that adjusts bones while the skeleton is blended. Both belong to the
// game object that installs them; the visual never deletes them.
//
// Every array comes with its count, so a callback never walks past the model.
#pragma once

#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/visual/animation/modelnode.h"

class elVisual3dNodeCallback {
public:
    virtual ~elVisual3dNodeCallback() = default;
    // May write one byte per node (0 hides the node).
    virtual void setNodeMask(uint8_t* nodeBytes, uint32_t count) {}
    // After the node world matrices are computed, pass 0; editable in place.
    virtual void updateNodes(int32_t pass, elMatrix43* nodeMatrices, uint8_t* nodeAlphaBytes, uint32_t count) = 0;
    // The same for the shadow snapshot of the model.
    virtual void updateAltNodes(int32_t pass, elMatrix43* nodeMatrices, uint8_t* nodeAlphaBytes, uint32_t count) {}
    // Once the model is loaded: node records, their indices and local bind
    // matrices (parallel arrays of `count`); `extra` is null.
    virtual void bindNodes(const elModelNodeRecord* nodes, const int32_t* indices, const elMatrix43* bindMatrices,
                           uint32_t count, void* extra) = 0;
    // As bindNodes, for contexts that draw an alternative (shadow) model.
    virtual void bindAltNodes(const elModelNodeRecord* nodes, const int32_t* indices, const elMatrix43* bindMatrices,
                              uint32_t count, void* extra) {}
    // Binding happens only while this answers true.
    virtual bool isActive() { return true; }
};

// Each operation is called only when its query answers true; the base answers
// false everywhere and does nothing.
class elSkeletalCallback {
public:
    virtual ~elSkeletalCallback() = default;
    virtual void bindBoneNames(const elModelNodeRecord* nodes, const elMatrix43* bindMatrices,
                               const int32_t* parentIndices, uint32_t count) {}
    virtual bool wantsBind() { return false; }
    // Right after a layer sampled the bone, with its local matrix.
    virtual bool adjustLayerBone(int32_t layerIndex, const elModelNodeRecord* bone, int32_t boneIndex,
                                 elMatrix43& matrix) { return false; }
    virtual bool wantsLayerBone() { return false; }
    // After the layers were blended, with the blended local matrix.
    virtual bool adjustLocalBone(const elModelNodeRecord* bone, int32_t boneIndex, elMatrix43& matrix) { return false; }
    virtual bool wantsLocal() { return false; }
    // The blender's pass over every bone: adjustLocalBone of bones 0 .. count-1
    // in order, matrices[j] bone j's matrix. A callback may do the whole pass
    // at once when the result is the same.
    virtual void adjustLocalBones(const elModelNodeRecord* bones, elMatrix43* matrices, uint32_t count) {
        for (uint32_t j = 0; j < count; ++j) adjustLocalBone(&bones[j], int32_t(j), matrices[j]);
    }
    // After the parent chain was applied, with the bone's world matrix.
    virtual bool adjustWorldBone(const elModelNodeRecord* bone, int32_t boneIndex, elMatrix43& matrix) { return false; }
    virtual bool wantsWorld() { return false; }
    // The same pass for adjustWorldBone.
    virtual void adjustWorldBones(const elModelNodeRecord* bones, elMatrix43* matrices, uint32_t count) {
        for (uint32_t j = 0; j < count; ++j) adjustWorldBone(&bones[j], int32_t(j), matrices[j]);
    }
    // Once per blend, last.
    virtual void finalPass(elMatrix43* worldMatrices, const int32_t* parentIndices, uint32_t count) {}
    virtual bool wantsFinal() { return false; }
};
