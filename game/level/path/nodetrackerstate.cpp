/*
 * Follows one owner along the path graph each frame. trackPosition re-finds the nearest node when
 * relocation is pending, scores the segments around the current node, the next node and their
 * siblings, keeps the best with its nearer end as current, and turns that into lap and distance
 * values. lookAhead then walks forward link by link to place the look point, take the worst
 * alignment, commit one fork choice and pick hot spots. Graph data, the generator word and the
 * race clock all come from the manager's global instance.
 */
#include "game/level/path/nodetrackerstate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/random.h"
#include "game/level/path/nodemanager.h"
#include "game/level/path/nodetrackable.h"
#include "game/level/path/pathnode.h"

namespace {

// Enough look-ahead steps for any look distance on any graph, so that a loop of
// near-zero segments still ends.
constexpr int kMaxLookAheadSteps = 65536;

// The best segment so far: its two ends, the fraction t of the closest point from the first, and a
// score where lower is nearer.
struct SegmentHit {
    gaPathNode* from = nullptr;
    gaPathNode* to = nullptr;
    float t = 0.0f;
    float score = 0.0f;
};

// Scores the segment from n to r against the owner position o: the squared distance
// to the closest point over the squared interpolated half width. Heights are blended
// by each node's slope, so flat segments ignore the owner's height.
void scoreSegment(gaPathNode* n, gaPathNode* r, const elVec3& o, SegmentHit& best) {
    // With o.y = 5, a node at height 2 and a slope factor of 0.1, the blended height is 5 + 0.1 *
    // (2 - 5) = 4.7.
    const float hn = o.y + std::fabs(n->linkDirections[0].y) * (n->position.y - o.y);
    const float hr = o.y + std::fabs(r->linkDirections[0].y) * (r->position.y - o.y);
    const elVec3 np(n->position.x, hn, n->position.z);
    const elVec3 rp(r->position.x, hr, r->position.z);
    const elVec3 seg = rp - np;
    const float a = seg.lengthSquared();
    const float c = elVec3::dot(seg, o - np);
    float t;
    // A segment with no usable length gets t = 0 only when the owner's projection onto it is also
    // near zero, otherwise 1.
    if (a <= 1e-6f) {
        t = std::fabs(c) <= 1e-6f ? 0.0f : 1.0f;
    } else {
        // For c = 5 and a = 20, t = 0.25; clamping keeps the closest point between the two nodes.
        t = std::clamp(c / a, 0.0f, 1.0f);
    }
    const float j = elVec3::distanceSquared(o, np + seg * t);
    const float w = n->radius + (r->radius - n->radius) * t;
    // Dividing by the local width compares wide and narrow segments alike: 3 units off a point of
    // half width 6 scores 9 / 36 = 0.25, and 1 is the edge.
    const float score = j / (w * w);
    if (!best.from || score < best.score) {
        best.from = n;
        best.to = r;
        best.t = t;
        best.score = score;
    }
}

}  // namespace

gaNodeTrackerState::gaNodeTrackerState(gaNodeTrackable* owner_) : owner(owner_) {
    restricted = owner && owner->isRestrictedTracker() ? 1 : 0;
}

void gaNodeTrackerState::clearHotSpots() {
    hotSpotOffset = 0.0f;
    hotSpotLookAhead = 0.0f;
    hotSpotIndex = 0;
    hotSpotPosition = elVec3();
    hotSpotChosen = 0;
    // Emptying the history forgets every hot-spot decision, so the next check draws afresh.
    for (HotSpotRecord& r : history) r = HotSpotRecord();
}

void gaNodeTrackerState::init() {
    // With relocate set and previousNode cleared, the next update places the owner at its nearest
    // node and the lap check measures that jump from path distance 0.
    relocate = 1;
    currentNode = previousNode = nextNode = nullptr;
    t = 0.0f;
    lapCounter = frameLapCounter = laps = 0;
    distanceInLap = lapRemainder = totalDistance = distanceFromFinish = 0.0f;
    halfWidth = ownerDistance = 0.0f;
    projectedPosition = lookPoint = lookDirection = segmentDirection = projectedDirection = elVec3();
    branchNode = branchChoice = nullptr;
    clearHotSpots();
    alignment = 1.0f;
    gaNodeManager* graph = gaNodeManager::instance();
    pathLength = graph ? graph->pathLength() : 0.0f;
}

void gaNodeTrackerState::resetProgress() {
    currentNode = nextNode = nullptr;
    segmentDirection = projectedDirection = elVec3();
    branchNode = branchChoice = nullptr;
    clearHotSpots();
    relocate = 1;
    // previousNode and the counters are kept, so the relocation compares with where the car was
    // and counts the jump as a put-back; zero look distances refresh the position values at once.
    trackPosition(0.0f, 0.0f);
}

void gaNodeTrackerState::snapToNearestNode() {
    gaNodeManager* graph = gaNodeManager::instance();
    if (!graph || !owner) return;
    setCurrent(graph->findNearestNode(owner->getTransform().translation()));
    // This jump is not marked as a put-back, so a far move can change the lap count.
    nextNode = nullptr;
}

void gaNodeTrackerState::setCurrent(gaPathNode* node, bool putBack) {
    if (node == currentNode) return;
    if (node && countLaps) {
        // A jump of more than half the path is taken as going round the start line the
        // short way: forwards across it adds a lap, backwards across it takes one back.
        // A put-back is not driven: landing far lower along the path means the car went
        // back within the lap, never that it drove on across the line, so it adds nothing.
        const float delta = previousNode ? node->distance - previousNode->distance : node->distance;
        // With a 1000-long path, going from a node at 950 to one at 20 gives delta -930 and adds a
        // lap; from 20 to 950 gives +930 and takes one back.
        if (delta > pathLength * 0.5f) --lapCounter;
        else if (delta < -pathLength * 0.5f && !putBack) ++lapCounter;
    }
    currentNode = node;
    // A null node leaves previousNode alone, so the next lap check still measures from the last
    // real node.
    if (node) previousNode = node;
}

void gaNodeTrackerState::trackPosition(float lookA, float lookB) {
    // Zeroed first so the lateral queries answer 0 in a frame with no manager or owner.
    frameFlag = 0;
    halfWidth = 0.0f;
    ownerDistance = 0.0f;
    gaNodeManager* graph = gaNodeManager::instance();
    if (!graph || !owner) return;
    pathLength = graph->pathLength();
    const elMatrix43& m = owner->getTransform();
    const elVec3 o = m.translation();
    const elVec3 forward = m.row[2];
    m_ownerPosition = o;

    if (!currentNode || relocate) {
        // Relocating after a respawn or placement compares the new node with the one
        // the car was last on (the counters are kept): that jump is a put-back.
        setCurrent(graph->findNearestNode(o), relocate != 0);
        // The old next node belongs to the old place, so scoring starts from the new node alone.
        nextNode = nullptr;
    }

    if (pathLength != 0.0f && currentNode) {
        SegmentHit best;
        auto evaluateFrom = [&](gaPathNode* n) {
            // At the committed fork only the chosen exit is scored, so a car near the split is not
            // pulled onto the other branch.
            if (n == branchNode && branchNode) {
                if (branchChoice) scoreSegment(n, branchChoice, o, best);
                return;
            }
            for (gaPathNode* r : n->links) {
                if (r) scoreSegment(n, r, o, best);
            }
            for (gaPathNode* r : n->backLinks) {
                if (r) scoreSegment(n, r, o, best);
            }
        };
        evaluateFrom(currentNode);
        if (nextNode) evaluateFrom(nextNode);
        // The parent's other exits pick up a car that crossed onto a neighbouring branch; when the
        // parent is the next node, as when moving back, the search starts one node further up.
        gaPathNode* parent = currentNode->backLinks[0];
        if (parent && parent == nextNode) parent = parent->backLinks[0];
        if (parent) {
            for (gaPathNode* sibling : parent->links) {
                if (sibling && sibling != currentNode && sibling != nextNode) evaluateFrom(sibling);
            }
        }

        if (best.from) {
            setCurrent(best.from);
            nextNode = best.to;
            t = best.t;
            // Keeps the nearer end current and t at most 0.5: t = 0.7 from A to B becomes current
            // B, next A, t = 0.3, each switch passing the lap check.
            if (nextNode && t > 0.5f) {
                gaPathNode* old = currentNode;
                setCurrent(nextNode);
                nextNode = old;
                t = 1.0f - t;
            }
        }

        const float half = pathLength * 0.5f;
        frameLapCounter = lapCounter;
        distanceInLap = currentNode->distance;
        projectedPosition = currentNode->position;
        if (nextNode) {
            float e = nextNode->distance;
            if (countLaps) {
                // Ends straddling the start are shifted by a path length: with length 1000,
                // current at 990 and next at 10, e becomes 1010, and t = 0.6 gives 1002, which
                // wraps to 2 and adds one to this frame's lap count only.
                if (e - currentNode->distance > half) e -= pathLength;
                else if (e - currentNode->distance < -half) e += pathLength;
            }
            distanceInLap = currentNode->distance + (e - currentNode->distance) * t;
            if (distanceInLap < 0.0f) {
                --frameLapCounter;
                distanceInLap += pathLength;
            } else if (distanceInLap > pathLength) {
                ++frameLapCounter;
                distanceInLap -= pathLength;
            }
            projectedPosition = elVec3::lerp(currentNode->position, nextNode->position, t);
            halfWidth = currentNode->radius + (nextNode->radius - currentNode->radius) * t;
            ownerDistance = elVec3::distance(projectedPosition, o);
        } else {
            halfWidth = currentNode->radius;
        }

        // With 2 laps, a 1000-long path, 300 into the lap and a finish offset of 100: total 2300,
        // from finish 2200, laps 2, remainder 200; a distance of -50 floors to lap -1 with
        // remainder 950.
        totalDistance = static_cast<float>(frameLapCounter) * pathLength + distanceInLap;
        distanceFromFinish = totalDistance - finishOffset;
        // A NaN lap value fails the self-comparison below and becomes 0.
        const float lapsDone = std::floor(distanceFromFinish / pathLength);
        // Saturated so that a wild position gives a wild lap count, never an overflow.
        laps = lapsDone >= 2147483520.0f ? INT32_MAX
               : lapsDone <= -2147483648.0f ? INT32_MIN
               : lapsDone == lapsDone ? static_cast<int32_t>(lapsDone) : 0;
        lapRemainder = distanceFromFinish - static_cast<float>(laps) * pathLength;

        lookAhead(*graph, o, forward, lookA, lookB);
    }
    relocate = 0;
}

void gaNodeTrackerState::lookAhead(gaNodeManager& graph, const elVec3& position, const elVec3& forward,
                                   float lookA, float lookB) {
    // These stand when there is no current node; without a next node only the look point moves
    // onto the current node.
    alignment = 1.0f;
    lookPoint = position;
    lookDirection = forward;
    hotSpotChosen = 0;
    if (!currentNode) return;
    lookPoint = currentNode->position;
    if (!nextNode) return;

    const float half = pathLength * 0.5f;
    const float diff = nextNode->distance - currentNode->distance;
    // When the next node lies behind the current one, allowing for the wrap at the start, the pair
    // is turned round so s is behind, q ahead, and f is the owner's fraction from s.
    const bool against = (diff > -half && diff < 0.0f) || diff > half;
    gaPathNode* s = against ? nextNode : currentNode;
    gaPathNode* q = against ? currentNode : nextNode;
    const float f = against ? 1.0f - t : t;
    float length = elVec3::distance(s->position, q->position);
    const float r = f * length;

    // g is the exit slot of s that leads to q, so its direction is used; it stays 0 otherwise.
    int g = 0;
    if (s->links[1] == q) g = 1;
    if (s->links[2] == q) g = 2;
    segmentDirection = s->linkDirections[g];
    if (length > 0.0f) {
        projectedDirection = elVec3::lerp(s->linkDirections[g], q->linkDirections[0], r / length).normalised();
    }
    lookDirection = segmentDirection;

    // a and b are measured from s, so the owner's progress r is added, and acc starts at -r so
    // hot-spot distances count from the owner: with r = 4 and lookA = 30, a is 34, and 14 remain
    // after a 20-long segment.
    float a = r + lookA;
    float b = r + lookB;
    float acc = -r;
    checkHotSpot(graph, *s, acc);

    bool forkMet = false;
    for (int steps = 0; q && (a >= 0.0f || b >= 0.0f) && steps < kMaxLookAheadSteps; ++steps) {
        if (a >= 0.0f && length >= a) {
            const float k = length > 0.0f ? a / length : 0.0f;
            lookPoint = elVec3::lerp(s->position, q->position, k);
            lookDirection = elVec3::lerp(s->linkDirections[g], q->linkDirections[0], k);
        }
        acc += length;
        // Each node within the look distance is checked; a later chosen hot spot overwrites an
        // earlier one's fields.
        if (a >= 0.0f) checkHotSpot(graph, *q, acc);
        if (b >= 0.0f) {
            const elVec3 dir = length >= b
                                   ? elVec3::lerp(s->linkDirections[g], q->linkDirections[0], length > 0.0f ? b / length : 0.0f)
                                   : s->linkDirections[g];
            // Keeps the worst dot product of the forward axis with the track direction up to
            // distance b; past the segment's end its starting direction is used.
            alignment = std::min(alignment, elVec3::dot(forward, dir));
        }
        a -= length;
        b -= length;
        s = q;

        int slot = 0;
        // Only the first fork ahead is decided per frame: the committed fork reuses its stored
        // choice, otherwise the owner draws one and it is committed, out-of-range answers becoming
        // slot 0.
        if (!forkMet && s->links[1]) {
            forkMet = true;
            if (s == branchNode) {
                for (int i = 0; i < gaPathNode::kLinkCount; ++i) {
                    if (s->links[i] && s->links[i] == branchChoice) slot = i;
                }
            } else {
                slot = owner ? owner->chooseBranch(*s) : 0;
                if (slot < 0 || slot >= gaPathNode::kLinkCount) slot = 0;
                branchNode = s;
                branchChoice = s->links[slot];
            }
        }
        length = s->linkLengths[slot];
        // A zero stored length ends the walk; the step limit bounds it otherwise.
        if (length == 0.0f) break;
        q = s->links[slot];
        g = slot;
    }
}

void gaNodeTrackerState::checkHotSpot(gaNodeManager& graph, const gaPathNode& node, float lookAheadDistance) {
    const int count = node.hotSpotCount();
    if (count == 0) return;
    const float clock = graph.raceClock();

    int choice = -1;
    for (const HotSpotRecord& r : history) {
        // A decision at the same node within the memory time is reused, so the choice does not
        // change from frame to frame.
        if (r.node == &node && r.choice != kEmptyEntry && clock - r.time <= kHotSpotMemorySeconds) {
            choice = r.choice;
            break;
        }
    }
    if (choice < 0) {
        const std::vector<gaPathHotSpot>& spots = graph.hotSpots();
        float sum = 0.0f;
        for (int k = 0; k < count; ++k) sum += spots[static_cast<size_t>(node.hotSpots[k])].probability;
        const float u = elRandom::nextUnit(graph.randomWord());
        float s = (1.0f / sum + 1.0f) * u;
        const float lateral = getLateralPosition();
        // The lateral position picks one spot whose weight gets an extra 1: with 3 spots and
        // lateral 0.2, 1.2 * 0.5 * 3 = 1.8 truncates to spot 1.
        const float hf = std::trunc((lateral + 1.0f) * 0.5f * static_cast<float>(count));
        const int h = hf >= static_cast<float>(count - 1) ? count - 1 : hf > 0.0f ? static_cast<int>(hf) : 0;
        choice = kNoChoice;
        for (int k = 0; k < count; ++k) {
            const float p = spots[static_cast<size_t>(node.hotSpots[k])].probability;
            const float weight = k == h ? p + 1.0f : p;
            if (weight > s) {
                choice = k;
                break;
            }
            s -= weight;
        }
        // Entries shift down, dropping the oldest, with the new one first; a no-choice result is
        // remembered too.
        for (int i = kHistorySize - 1; i > 0; --i) history[i] = history[i - 1];
        history[0] = {&node, static_cast<uint8_t>(choice), clock};
    }
    // No choice, or a remembered index past this node's spot count, leaves the hot-spot fields
    // untouched.
    if (choice == kNoChoice || choice >= count) return;

    const elVec3& d = node.linkDirections[0];
    // For d = (0,0,1) the side is (-1,0,0), so a spot 3 units along +x gets offset -3.
    const elVec3 side = elVec3(-d.z, 0.0f, d.x).normalised();
    hotSpotIndex = node.hotSpots[choice];
    hotSpotPosition = graph.hotSpots()[static_cast<size_t>(hotSpotIndex)].position;
    hotSpotOffset = elVec3::dot(hotSpotPosition - node.position, side);
    hotSpotLookAhead = lookAheadDistance;
    hotSpotChosen = 1;
}

bool gaNodeTrackerState::negativeSide() const {
    const elVec3& d = segmentDirection;
    const elVec3& p = projectedPosition;
    const elVec3& o = m_ownerPosition;
    // The sign of the 2D cross product of the segment direction with the owner's offset from its
    // projected point.
    return d.x * (o.z - p.z) - d.z * (o.x - p.x) < 0.0f;
}

float gaNodeTrackerState::getLateralPosition() const {
    if (halfWidth == 0.0f) return 0.0f;
    // Distance 3 over half width 6 gives 0.5; past the edge it clamps to 1.
    const float v = std::clamp(ownerDistance / halfWidth, 0.0f, 1.0f);
    return negativeSide() ? -v : v;
}

float gaNodeTrackerState::getSideOffset() const {
    if (halfWidth == 0.0f) return 0.0f;
    // Not divided or clamped, unlike the lateral position.
    return negativeSide() ? -ownerDistance : ownerDistance;
}
