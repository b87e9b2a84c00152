// What an animation is sampled into: the nodes to pose, each naming the
// animation track it takes (by name, ASCII case-insensitive, or by index when
// no name is given), and the local transform the sampling writes.
#pragma once

#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/memory/vectorfast.h"

struct elPoseNode {
    const char* track = nullptr;  // held by the caller; null or empty: use `index`
    int32_t index = -1;
    elMatrix43 transform;  // written when the track is found
    bool sampled = false;  // whether this sampling wrote `transform`
};

class elPoseTarget {
public:
    elPoseNode& addTrack(const char* name) {
        elPoseNode node;
        node.track = name;
        nodes.push_back(node);
        return nodes.back();
    }
    elPoseNode& addTrack(int32_t index) {
        elPoseNode node;
        node.index = index;
        nodes.push_back(node);
        return nodes.back();
    }

    vectorfast<elPoseNode> nodes;
};
