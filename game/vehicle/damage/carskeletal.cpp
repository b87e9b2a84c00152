// The damage skeleton's set-up: the body model's damage animation gives each
// bone its damaged pose (the last frame); rows the animation already moves at
// frame 0 are not damage and keep the rest pose.
#include "game/vehicle/damage/carskeletal.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/animation/skeletal.h"
#include "engine/visual/visual3d.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/damage/cardamageservices.h"

void gaCar::setupDamageSkeleton(gaCarNode* nodes, elVisual3d* body) {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    if (!nodes || !body || !device || !body->model.isValid()) return;
    const std::string name = body->model.c_str();
    // Kept as is: the name is cut at its first underscore, so an id with "_"
    // loses its level-of-detail part.
    const std::string base = name.substr(0, name.find('_'));
    char animName[128];
    const int written = std::snprintf(animName, sizeof animName, "%s_damage", base.c_str());
    if (written < 0 || static_cast<size_t>(written) >= sizeof animName) return;
    const elAnimationResource animation(animName);
    if (!device->animationFileExists(animation)) return;

    auto callback = std::make_unique<gaCarSkeletal>();
    elSkeletal* skeleton = new elSkeletal();
    skeleton->callback = callback.get();
    body->setSkeletal(skeleton);

    vectorfast<elModelNodeEntry> list;
    device->getModelNodes(body->model, list);
    callback->bones.resize(list.size());
    size_t withParent = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        gaCarDamageBone& b = callback->bones[i];
        b.name = list[i].name ? list[i].name : "";
        b.modelParent = b.parent = list[i].parent;
        b.restPose = list[i].transform;
        if (list[i].parent >= 0) ++withParent;
    }
    if (withParent) callback->parents.reserve(withParent);

    int32_t frames = 0;
    float seconds = 0.0f;
    vectorfast<elName> channels;
    if (device->getAnimationInfo(animation, frames, seconds, &channels, true) && gaCarDamageServices::sampleBonePose) {
        for (size_t c = 0; c < channels.size(); ++c) {
            const char* channel = channels[c].c_str();
            gaCarDamageBone* b = nullptr;
            // Channel names come back as tokens, lower-cased: the node names keep
            // their case ("nose_damageBone"), so they are matched without it.
            for (gaCarDamageBone& candidate : callback->bones)
                if (strcasecmp(candidate.name.c_str(), channel) == 0) {
                    b = &candidate;
                    break;
                }
            if (!b) continue;
            // The last key, not a looped sample at the length (which is frame 0 again).
            gaCarDamageServices::sampleBonePose(animName, channel, static_cast<float>(frames), b->damagedPose);
            elMatrix43 first;
            gaCarDamageServices::sampleBonePose(animName, channel, 0.0f, first);
            for (int r = 0; r < 4; ++r)
                if (elVec3::distance(first.row[r], b->restPose.row[r]) > 0.01f) b->damagedPose.row[r] = b->restPose.row[r];
        }
    }
    nodes->skeleton = std::move(callback);
}
