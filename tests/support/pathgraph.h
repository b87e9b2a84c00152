// Small path graphs built in code for the node-graph and tracking tests and benchmark.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "game/level/path/nodemanager.h"
#include "game/level/path/nodetrackable.h"
#include "game/level/path/pathnode.h"

namespace pathgraph {

inline gaPathNode node(int32_t index, const elVec3& position, float radius, int32_t next,
                       int32_t alt1 = -1, int32_t alt2 = -1) {
    gaPathNode n;
    n.pathIndex = index;
    n.position = position;
    n.radius = radius;
    n.linkIds[0] = next;
    n.linkIds[1] = alt1;
    n.linkIds[2] = alt2;
    return n;
}

// A closed loop of count nodes (path indices 0..count-1) on a regular polygon in the
// ground plane whose sides are side units long.
inline void addLoop(gaNodeManager& graph, int count, float side, float radius) {
    const float pi = 3.14159265358979f;
    const float circumradius = side / (2.0f * std::sin(pi / static_cast<float>(count)));
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / count;
        const elVec3 p(static_cast<float>(circumradius * std::cos(a)), 0.0f,
                       static_cast<float>(circumradius * std::sin(a)));
        graph.addNode(node(i, p, radius, (i + 1) % count));
    }
}

// An owner standing wherever the test puts it, looking along +z unless told otherwise.
struct Owner : gaNodeTrackable {
    elMatrix43 transform;
    Owner() { createTracker(); }
    const elMatrix43& getTransform() const override { return transform; }
    void place(const elVec3& position, const elVec3& forward = elVec3(0, 0, 1)) {
        transform.setPositionAndLookDirection(position, forward, elVec3(0, 1, 0));
    }
};

// Clears the graph's installed services around a test.
struct HookGuard {
    HookGuard() { clear(); }
    ~HookGuard() { clear(); }
    static void clear() {
        gaNodeManager::groundSnapHook = nullptr;
        gaNodeManager::finishStartHook = nullptr;
        gaNodeManager::forEachTrackerHook = nullptr;
        gaNodeManager::randomWordHook = nullptr;
        gaNodeManager::raceClockHook = nullptr;
    }
};

}  // namespace pathgraph
