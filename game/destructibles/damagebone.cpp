/*
 * Skeletal callbacks that bend a model's damage bones toward their damaged pose. adjustWorldBone
 * records each damage bone's model-space matrix and position, which the damage code uses to
 * measure distance to an impact. adjustLocalBone blends the local matrix toward damagedPose by the
 * bone's damage fraction. Lookups go through boneOf by node index, so nodeIndex must be set first.
 */
#include "game/destructibles/damagebone.h"

#include "engine/physics/physworld.h"

bool gaIsDamageBoneName(const std::string& name) {
    return name.find("_damageBone") != std::string::npos || name.find("_damagebone") != std::string::npos;
}

gaDamageSkeletal::~gaDamageSkeletal() {
    elPhysWorld* world = elPhysWorld::instance();
    for (gaDamageBone& bone : boneRecords)
        if (bone.collisionPart && world && bone.collisionPart->rigidBody() && bone.collisionPart->isInWorld())
            world->removeBody(bone.collisionPart.get());
}

gaDamageBone* gaDamageSkeletal::boneOf(int32_t nodeIndex) {
    for (gaDamageBone& bone : boneRecords)
        if (bone.nodeIndex == nodeIndex) return &bone;
    return nullptr;
}

bool gaDamageSkeletal::adjustWorldBone(const elModelNodeRecord*, int32_t boneIndex, elMatrix43& matrix) {
    gaDamageBone* bone = boneOf(boneIndex);
    if (!bone || !bone->isDamageBone) return false;
    bone->modelPosition = matrix.translation();
    bone->modelMatrix = matrix;
    return false;
}

bool gaDamageSkeletal::adjustLocalBone(const elModelNodeRecord*, int32_t boneIndex, elMatrix43& matrix) {
    gaDamageBone* bone = boneOf(boneIndex);
    if (!bone || (!bone->isDamageBone && bone->children.empty())) return false;
    if (bone->poseChecked) {
        // Checked once per bone: a damaged pose whose translation is within 0.01 of the origin
        // marks the bone as never moving.
        bone->poseMoves = bone->damagedPose.translation().length() > 0.01f ? 1 : 0;
        bone->poseChecked = 0;
    }
    if (!bone->poseMoves || !(bone->damage > 0.0f)) return false;
    const float t = bone->damage;
    // Per-row linear blend: damage 0.25 moves each row a quarter of the way to damagedPose, and
    // orthonormalise then restores a rigid frame.
    for (int i = 0; i < 4; ++i) matrix.row[i] = matrix.row[i] + (bone->damagedPose.row[i] - matrix.row[i]) * t;
    matrix.orthonormalise();
    return true;
}
