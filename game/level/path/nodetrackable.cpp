/*
 * Owns a follower's tracking state and makes its fork choice: the exits are ordered by which side
 * of the incoming direction they lie on, then one is drawn by weighted chance from the manager's
 * generator word.
 */
#include "game/level/path/nodetrackable.h"

#include <algorithm>

#include "engine/core/math/random.h"
#include "game/level/path/nodemanager.h"
#include "game/level/path/nodetrackerstate.h"
#include "game/level/path/pathnode.h"

gaNodeTrackable::gaNodeTrackable() = default;
gaNodeTrackable::~gaNodeTrackable() = default;

gaNodeTrackerState* gaNodeTrackable::createTracker() {
    // Replaces any earlier tracker, so a pointer from an earlier call no longer refers to a live
    // one.
    m_tracker = std::make_unique<gaNodeTrackerState>(this);
    return m_tracker.get();
}

int32_t gaNodeTrackable::chooseBranch(const gaPathNode& node) {
    elVec3 incoming(0.0f, 0.0f, 1.0f);
    if (node.backLinks[0]) incoming = (node.position - node.backLinks[0]->position).normalised();

    struct Candidate {
        int slot;
        float key;
    };
    Candidate candidates[gaPathNode::kLinkCount];
    int count = 0;
    float altSum = 0.0f;
    while (count < gaPathNode::kLinkCount && node.links[count]) {
        const elVec3& dir = node.linkDirections[count];
        // The key is the exit's sideways component against the incoming direction; the stable sort
        // keeps slot order on ties.
        candidates[count] = {count, dir.z * incoming.x - dir.x * incoming.z};
        if (count > 0) altSum += node.altProbabilities[count - 1];
        ++count;
    }
    std::stable_sort(candidates, candidates + count,
                     [](const Candidate& a, const Candidate& b) { return a.key < b.key; });

    gaNodeManager* graph = gaNodeManager::instance();
    uint32_t fallback = 0;
    float u = elRandom::nextUnit(graph ? graph->randomWord() : fallback);
    for (int i = 0; i < count; ++i) {
        const int slot = candidates[i].slot;
        // Alt chances 0.2 and 0.3 leave 0.5 for slot 0; walking slots 2, 0, 1 with u = 0.6 skips
        // slot 2, leaves u = 0.3 and takes slot 0.
        const float chance = slot == 0 ? 1.0f - altSum : node.altProbabilities[slot - 1];
        if (chance > u) return slot;
        u -= chance;
    }
    return 0;
}
