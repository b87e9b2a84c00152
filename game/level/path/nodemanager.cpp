/*
 * Holds the racing-path graph. Nodes link forward through link ids, slot 0 being the main next
 * node; extra slots lead into branches, and back links are derived. onScenesLoaded turns ids into
 * pointers, snaps flatter nodes to the ground and re-measures the links. It then gives every node
 * a distance along the lap and passes the finish offset to the trackers. The nearest-node,
 * nearest-segment and track-distance queries read that result. Links are pointers into m_nodes, so
 * all nodes must be added before onScenesLoaded resolves them.
 */
#include "game/level/path/nodemanager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "game/level/path/nodetrackerstate.h"

namespace {

// Unit vector of a link, or the zero vector for a link of no length.
void measureLink(const gaPathNode& from, const gaPathNode* to, elVec3& direction, float& length) {
    direction = elVec3();
    length = 0.0f;
    if (!to) return;
    // The zero vector and length 0 come out both for a null target and for two nodes at the same
    // position.
    const elVec3 d = to->position - from.position;
    length = d.length();
    if (length > 0.0f) direction = d / length;
}

}  // namespace

gaNodeManager* gaNodeManager::create() {
    // A second manager replaces the first rather than leaving it registered and alive.
    delete s_instance;
    gaNodeManager* made = new (std::nothrow) gaNodeManager();
    s_instance = made;
    if (made) {
        if (gaEntityManager* entities = gaEntityManager::instance()) entities->addListener(made);
    }
    return made;
}

gaNodeManager::gaNodeManager() {
    if (!s_instance) s_instance = this;
}

gaNodeManager::~gaNodeManager() {
    m_nodes.clear();
    m_hotSpots.clear();
    if (gaEntityManager* entities = gaEntityManager::instance()) entities->removeListener(this);
    if (s_instance == this) s_instance = nullptr;
}

void gaNodeManager::addNode(const gaPathNode& node) {
    m_nodes.push_back(node);
    // m_lastNode follows the highest pathIndex; on a tie, the earlier node is kept.
    if (m_lastNode < 0 || m_nodes[static_cast<size_t>(m_lastNode)].pathIndex < node.pathIndex) {
        m_lastNode = static_cast<int32_t>(m_nodes.size()) - 1;
    }
}

int16_t gaNodeManager::addHotSpot(const gaPathHotSpot& spot) {
    m_hotSpots.push_back(spot);
    // The returned index is the hot spot's slot in m_hotSpots, which is how nodes refer to it.
    return static_cast<int16_t>(m_hotSpots.size() - 1);
}

gaPathNode* gaNodeManager::findByPathIndex(int32_t index) {
    for (gaPathNode& n : m_nodes) {
        if (n.pathIndex == index) return &n;
    }
    return nullptr;
}

gaPathNode* gaNodeManager::getLastNode() {
    if (m_lastNode < 0) return nullptr;
    return &m_nodes[static_cast<size_t>(m_lastNode)];
}

uint32_t& gaNodeManager::randomWord() {
    if (randomWordHook) {
        // The hook's shared word is used when it gives a non-null pointer; otherwise the manager's
        // own word is used.
        if (uint32_t* word = randomWordHook()) return *word;
    }
    return m_ownRandomWord;
}

float gaNodeManager::raceClock() const { return raceClockHook ? raceClockHook() : 0.0f; }

void gaNodeManager::resolveLinks() {
    for (gaPathNode& n : m_nodes) {
        for (int k = 0; k < gaPathNode::kLinkCount; ++k) {
            // An id of -1 is an absent key, never a node that happens to carry -1.
            n.links[k] = n.linkIds[k] == -1 ? nullptr : findByPathIndex(n.linkIds[k]);
            // Directions and lengths are measured again on every call, so they follow any change
            // to node positions.
            measureLink(n, n.links[k], n.linkDirections[k], n.linkLengths[k]);
        }
    }
}

void gaNodeManager::onScenesLoaded() {
    if (m_nodes.empty()) return;
    m_pathLength = 0.0f;
    gaPathNode* start = nullptr;
    int32_t index = 0;
    for (gaPathNode& n : m_nodes) {
        n.arrayIndex = index++;
        // A distance of -1 marks a node as not yet placed on the path. Back links are cleared
        // because this method rebuilds them.
        n.distance = -1.0f;
        n.branchId = 0;
        for (int k = 0; k < gaPathNode::kLinkCount; ++k) {
            n.backLinks[k] = nullptr;
            n.backLinkIds[k] = -1;
        }
        // If several nodes have pathIndex 0, the last one in the list becomes the start.
        if (n.pathIndex == 0) start = &n;
    }
    resolveLinks();
    // Without a start node, the graph keeps its resolved links but gets no back links and no
    // distances, and hot spots stay unsorted.
    if (!start) return;

    // Nodes on flat stretches (or with no next node) sit on the ground.
    if (groundSnapHook) {
        for (gaPathNode& n : m_nodes) {
            // A unit direction with |y| below 0.5 slopes by less than 30 degrees. A node with no
            // next node has a zero direction and is always snapped.
            if (std::fabs(n.linkDirections[0].y) < 0.5f) groundSnapHook(n.position);
        }
    }
    // Snapping moved positions, so links are measured again before any distance is computed.
    resolveLinks();

    for (gaPathNode& p : m_nodes) {
        for (gaPathNode* s : p.links) {
            if (!s) continue;
            bool known = false;
            // Each predecessor is recorded once. If every back-link slot is already taken, a
            // further predecessor is not recorded.
            for (gaPathNode* b : s->backLinks) known = known || b == &p;
            if (known) continue;
            for (int k = 0; k < gaPathNode::kLinkCount; ++k) {
                if (!s->backLinks[k]) {
                    s->backLinks[k] = &p;
                    s->backLinkIds[k] = p.pathIndex;
                    break;
                }
            }
        }
    }

    assignMainPath(start);
    assignBranches();

    elVec3 startPosition;
    if (finishStartHook && finishStartHook(startPosition)) {
        m_finishDistance = getTrackDistance(startPosition);
        if (forEachTrackerHook) {
            forEachTrackerHook(
                [](gaNodeTrackerState& tracker, void* self) {
                    const gaNodeManager* manager = static_cast<const gaNodeManager*>(self);
                    tracker.init();
                    float offset = manager->m_finishDistance;
                    // A finish more than half a lap ahead is given as a negative offset. On a
                    // 1000-unit path, a finish at 900 gives -100.
                    if (offset > manager->m_pathLength * 0.5f) offset -= manager->m_pathLength;
                    tracker.setFinishOffset(offset);
                },
                this);
        }
    }

    orderHotSpots();
}

void gaNodeManager::assignMainPath(gaPathNode* start) {
    start->distance = 0.0f;
    start->branchId = 0;
    float walked = 0.0f;
    gaPathNode* current = start;
    // The walk is bounded by the node count, so a cycle that does not pass back through the start
    // still ends.
    for (size_t steps = 0; steps < m_nodes.size(); ++steps) {
        gaPathNode* next = current->links[0];
        if (!next) break;
        // The closing link back to the start is added to walked before the loop stops, so a closed
        // lap's length includes it. Three nodes 10 apart in a ring get distances 0, 10 and 20 and
        // a path length of 30. On an open chain, the length is the distance to the last node.
        walked += current->linkLengths[0];
        if (next == start) break;
        next->distance = current->distance + current->linkLengths[0];
        next->branchId = 0;
        current = next;
    }
    m_pathLength = walked;
}

void gaNodeManager::assignBranches() {
    const size_t count = m_nodes.size();
    uint8_t branch = 0;
    // A branch leaving another branch can be placed only once its parent has distances, so up to
    // three passes are made; the passes stop early once every node is placed.
    for (int pass = 0; pass < 3; ++pass) {
        for (int slot = 1; slot <= 2; ++slot) {
            for (gaPathNode& d : m_nodes) {
                gaPathNode* first = d.links[slot];
                // Only links from a placed node into an unplaced node start a branch. Each such
                // branch gets the next branch id.
                if (!d.hasDistance() || !first || first->hasDistance()) continue;
                ++branch;
                // Walk to the node where the branch rejoins, marking the branch. Every
                // walk is bounded by the node count, so a branch that never rejoins ends.
                float walked = d.linkLengths[slot];
                gaPathNode* rejoin = nullptr;
                gaPathNode* n = first;
                for (size_t steps = 0; n; ++steps) {
                    if (n->hasDistance()) {
                        rejoin = n;
                        break;
                    }
                    n->branchId = branch;
                    if (steps >= count || !n->links[0]) break;
                    walked += n->linkLengths[0];
                    n = n->links[0];
                }
                // The branch maps onto the stretch of main path it bypasses; one that
                // never rejoins takes the distance of the node it leaves from.
                float scale = 0.0f;
                if (rejoin) {
                    float span = rejoin->distance - d.distance;
                    // A span below minus half a lap crosses the start line. On a 1000-unit path,
                    // leaving at 950 and rejoining at 50 gives -900, and adding the lap length
                    // makes it 100.
                    if (span < -m_pathLength * 0.5f) span += m_pathLength;
                    // The branch is squeezed or stretched onto the bypassed span. Leaving at 100
                    // and rejoining at 160 after an 80-unit branch gives a scale of 0.75, so a
                    // node 40 units in gets distance 130. A zero or negative span, or a branch of
                    // no length, keeps a scale of 1.
                    scale = (span > 0.0f && walked > 0.0f) ? span / walked : 1.0f;
                }
                walked = d.linkLengths[slot];
                n = first;
                // This second walk stops at the first node that already has a distance, so nodes
                // placed by an earlier branch keep theirs.
                for (size_t steps = 0; n && !n->hasDistance() && steps <= count; ++steps) {
                    n->distance = d.distance + scale * walked;
                    walked += n->linkLengths[0];
                    n = n->links[0];
                }
            }
        }
        bool all = true;
        for (const gaPathNode& n : m_nodes) all = all && n.hasDistance();
        if (all) break;
    }
}

void gaNodeManager::orderHotSpots() {
    for (gaPathNode& n : m_nodes) {
        const int count = n.hotSpotCount();
        // Nodes with fewer than two hot spots need no ordering.
        if (count < 2) continue;
        const elVec3& d = n.linkDirections[0];
        // The side vector is the forward link turned flat by a quarter turn. For forward +z, it is
        // -x, so hot spots with larger x sort first. stable_sort keeps equal offsets in the order
        // they were added.
        const elVec3 side = elVec3(-d.z, 0.0f, d.x).normalised();
        std::stable_sort(n.hotSpots, n.hotSpots + count, [&](int16_t a, int16_t b) {
            return elVec3::dot(m_hotSpots[static_cast<size_t>(a)].position - n.position, side) <
                   elVec3::dot(m_hotSpots[static_cast<size_t>(b)].position - n.position, side);
        });
    }
}

gaPathNode* gaNodeManager::findNearestNode(const elVec3& point) {
    gaPathNode* inBand = nullptr;
    float inBandDistance = 0.0f;
    gaPathNode* any = nullptr;
    float anyDistance = 0.0f;
    for (gaPathNode& n : m_nodes) {
        const float d = elVec3::distanceSquared(n.position, point);
        if (!any || d < anyDistance) {
            any = &n;
            anyDistance = d;
        }
        // The band is the node's height ± its radius. A node whose band holds the point wins only
        // when it lies within 35 units (1225 squared); otherwise the nearest node overall is
        // returned, or null when there are no nodes.
        if (n.position.y - n.radius <= point.y && point.y <= n.position.y + n.radius) {
            if (!inBand || d < inBandDistance) {
                inBand = &n;
                inBandDistance = d;
            }
        }
    }
    if (inBand && inBandDistance < 1225.0f) return inBand;
    return any;
}

gaNodeManager::Segment gaNodeManager::findNearestSegment(const elVec3& point) {
    Segment s;
    s.node = findNearestNode(point);
    if (!s.node) return s;
    const elVec3 toPoint = (point - s.node->position).normalised();
    float best = 0.0f;
    auto consider = [&](gaPathNode* m) {
        if (!m) return;
        const float dot = elVec3::dot((m->position - s.node->position).normalised(), toPoint);
        // The first candidate is always taken, so best's start value never matters. After that,
        // the neighbour whose direction lines up best with the direction to the point wins, and
        // ties keep the earlier one.
        if (!s.linked || dot > best) {
            s.linked = m;
            best = dot;
        }
    };
    for (gaPathNode* m : s.node->links) consider(m);
    for (gaPathNode* m : s.node->backLinks) consider(m);
    return s;
}

float gaNodeManager::getTrackDistance(const elVec3& point) {
    if (m_nodes.empty()) return 0.0f;
    const Segment s = findNearestSegment(point);
    // A node without distance (a graph without start node) counts as 0.
    float a = s.node->hasDistance() ? s.node->distance : 0.0f;
    // A nearest node without any linked node answers its own distance.
    if (!s.linked) return a;
    float b = s.linked->hasDistance() ? s.linked->distance : 0.0f;
    const float half = m_pathLength * 0.5f;
    // The two distances are brought onto the same side of the start line before interpolating. On
    // a 1000-unit path, a = 990 and b = 5 give a = -10; halfway along, that is -2.5, which wraps
    // to 997.5.
    if (b - a < -half) a -= m_pathLength;
    else if (b - a > half) b -= m_pathLength;
    const elVec3 span = s.linked->position - s.node->position;
    const float length = span.length();
    // t is the point's projection onto the segment as a fraction of its length. It is not clamped,
    // so a point past either end extrapolates along the segment.
    const float t = length > 0.0f ? elVec3::dot(point - s.node->position, span / length) / length : 0.0f;
    float d = a + (b - a) * t;
    if (d < 0.0f) d += m_pathLength;
    return d;
}
