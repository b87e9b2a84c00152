// One node of a level's path graph and one preferred line across the track.
#pragma once
#include <cstdint>

#include "engine/core/math/vec.h"

// A preferred line across the track at a node: its chance and its world position.
struct gaPathHotSpot {
    float probability = 0.0f;
    elVec3 position;
};

struct gaPathNode {
    static constexpr int kLinkCount = 3;
    static constexpr int kHotSpotCount = 4;

    // The node's number in the level data (0 when the entity names none).
    int32_t pathIndex = 0;
    // Position in the node manager's array, -1 until linking.
    int32_t arrayIndex = -1;
    elVec3 position;
    // Half the width of the track at the node.
    float radius = 0.0f;
    // Distance along the track from the start node, -1 until assigned.
    float distance = -1.0f;
    // Slot 0 is the next node, slots 1 and 2 the alternative branches.
    gaPathNode* links[kLinkCount] = {};
    gaPathNode* backLinks[kLinkCount] = {};
    int32_t linkIds[kLinkCount] = {-1, -1, -1};
    int32_t backLinkIds[kLinkCount] = {-1, -1, -1};
    elVec3 linkDirections[kLinkCount];
    float linkLengths[kLinkCount] = {};
    // Chances of taking link 1 and link 2 at a fork.
    float altProbabilities[2] = {};
    // Indices into the manager's hot-spot list, -1 empty.
    int16_t hotSpots[kHotSpotCount] = {-1, -1, -1, -1};
    // 0 on the main path, 1, 2 ... on each alternative branch.
    uint8_t branchId = 0;
    // Respawning never picks this node.
    uint8_t disableSpawn = 0;

    bool hasDistance() const { return distance >= 0.0f; }
    // Number of hot spots, counted up to the first empty slot.
    int hotSpotCount() const {
        int n = 0;
        while (n < kHotSpotCount && hotSpots[n] >= 0) ++n;
        return n;
    }
};
