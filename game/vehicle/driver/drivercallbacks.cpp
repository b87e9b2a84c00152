/*
 * Finds the driver model's joints, head and helmet nodes and its two hand bones by name at bind
 * time, then edits the node matrices each frame. updateNodes turns the head and helmet about their
 * own up axis by headLookAngle. The IK pass moves each hand's translation onto its target, shifts
 * every bone below the hand by the same amount and moves the parent and grandparent part of the
 * way. bindBoneNames has to run before finalPass, because it fills the hand, parent and chain
 * indices that pullHand moves; until then both hands are -1 and nothing moves.
 */
#include "game/vehicle/driver/drivercallbacks.h"

#include <strings.h>

#include <cmath>
#include <cstring>

void gaCar::DriverNodeCallback::bindNodes(const elModelNodeRecord* nodes, const int32_t* indices,
                                          const elMatrix43* bindMatrices, uint32_t count, void*) {
    if (!nodes) return;
    int32_t matches = 0;
    // The scan ends after four name matches; a name seen twice counts each time, and the later
    // node overwrites the earlier.
    for (uint32_t i = 0; i < count && matches < 4; ++i) {
        const char* name = nodes[i].name ? nodes[i].name : "";
        // Without an index table the loop position is the node index; without bind matrices a
        // default matrix is stored.
        const int32_t index = indices ? indices[i] : static_cast<int32_t>(i);
        const elMatrix43 b = bindMatrices ? bindMatrices[i] : elMatrix43();
        if (strcasecmp(name, "Driver_JNTs") == 0) {
            jointsNode = index;
            ++matches;
        } else if (strcasecmp(name, "RedTeamDriver_Head") == 0) {
            headNode = index;
            // Slot 0 holds the head and slot 1 the helmet in all three matrix arrays.
            current[0] = bind[0] = jointSpace[0] = b;
            ++matches;
        } else if (strcasecmp(name, "RedTeamDriver_Helmet") == 0) {
            helmetNode = index;
            current[1] = bind[1] = jointSpace[1] = b;
            ++matches;
        }
    }
}

void gaCar::DriverNodeCallback::updateNodes(int32_t pass, elMatrix43* matrices, uint8_t*, uint32_t count) {
    // Every node read must exist in this model: a missing joints node turns nothing.
    if (!matrices || !canTurnHead()) return;
    const auto inside = [count](int32_t n) { return n >= 0 && static_cast<uint32_t>(n) < count; };
    // Indices found at bind time are checked against this call's count before any matrix is read.
    if (!inside(jointsNode) || !inside(headNode) || !inside(helmetNode)) return;
    const elMatrix43 joints = matrices[jointsNode];
    elMatrix43 jointsInverse = joints;
    jointsInverse.invertRigid();
    const int32_t node[2] = {headNode, helmetNode};
    // The sine and cosine are computed once and shared by both nodes.
    const float s = std::sin(headLookAngle), c = std::cos(headLookAngle);
    for (int32_t k = 0; k < 2; ++k) {
        elMatrix43 m = matrices[node[k]];
        // Rebuilt from the bind matrix and the current joints matrix, not from the animated matrix
        // m.
        jointSpace[k] = joints.applyToCopy(bind[k]);
        elVec3 up = m.row[1];
        // A zero up row is passed on unnormalised.
        if (up.lengthSquared() > 0.0f) up = up.normalisedUnchecked();
        elMatrix43 turn;
        turn.setAxisAngle(up, s, c);
        turn.applyRotationTo(m);
        // Pass 1 applies the joints inverse, pass 2 converts to 3x4, pass 3 does both and pass 0
        // neither.
        if (pass == 1 || pass == 3) jointsInverse.applyTo(m);
        if (pass == 2 || pass == 3) m.toMatrix34();
        current[k] = m;
        matrices[node[k]] = m;
    }
}

// Without a parents table, or for an out-of-range bone, the parent is -1.
bool gaCar::DriverIKCallback::bindHand(int32_t side, const int32_t* parents, uint32_t count) {
    Hand& h = hand[side];
    chain[side].clear();
    const auto parentOf = [&](int32_t b) {
        return (parents && b >= 0 && static_cast<uint32_t>(b) < count) ? parents[b] : -1;
    };
    h.parent = parentOf(h.bone);
    // A bone that is its own parent returns false, and bindBoneNames then binds no further hand.
    if (h.parent == h.bone) {
        h.parent = -1;
        return false;
    }
    if (h.parent != -1) {
        h.grandparent = parentOf(h.parent);
        if (h.grandparent == h.parent) {
            h.grandparent = -1;
            return false;
        }
    }
    // Every bone below the hand, each followed by its own descendants, in index
    // order. A bone counts as below the hand when walking its parents reaches
    // the hand; every walk stops after the bone count, so a loop ends.
    for (uint32_t b = 0; b < count; ++b) {
        int32_t p = parentOf(static_cast<int32_t>(b));
        bool below = false;
        for (uint32_t steps = 0; p != -1 && steps < count; ++steps) {
            if (p == h.bone) {
                below = true;
                break;
            }
            p = parentOf(p);
        }
        if (below && static_cast<int32_t>(b) != h.bone) chain[side].push_back(static_cast<int32_t>(b));
    }
    // Depth-first order: a child directly after its parent.
    std::vector<int32_t> ordered;
    ordered.reserve(chain[side].size());
    std::vector<uint8_t> taken(count, 0);
    // Children are pushed in reverse chain order, so the lowest index pops first: hand children 5
    // and 7 push 7 then 5, giving 5 and its subtree, then 7. The taken flags stop a bone being
    // pushed twice, and the guard bounds the loop at 2·count+2 pops.
    std::vector<int32_t> stack{h.bone};
    for (uint32_t guard = 0; !stack.empty() && guard <= count * 2u + 2u; ++guard) {
        const int32_t at = stack.back();
        stack.pop_back();
        if (at != h.bone) ordered.push_back(at);
        for (auto it = chain[side].rbegin(); it != chain[side].rend(); ++it)
            if (parentOf(*it) == at && !taken[static_cast<uint32_t>(*it)]) {
                taken[static_cast<uint32_t>(*it)] = 1;
                stack.push_back(*it);
            }
    }
    chain[side] = std::move(ordered);
    return true;
}

void gaCar::DriverIKCallback::bindBoneNames(const elModelNodeRecord* nodes, const elMatrix43*, const int32_t* parents,
                                            uint32_t count) {
    // Both hands and chains are cleared first, so a rebind without the names leaves them unbound.
    hand[0] = hand[1] = Hand();
    chain[0].clear();
    chain[1].clear();
    if (!nodes) return;
    // Names match case-sensitively; the scan ends once both hands have a bone.
    for (uint32_t i = 0; i < count && (hand[0].bone == -1 || hand[1].bone == -1); ++i) {
        const char* name = nodes[i].name ? nodes[i].name : "";
        if (std::strcmp(name, "LeftHand") == 0) hand[0].bone = static_cast<int32_t>(i);
        if (std::strcmp(name, "RightHand") == 0) hand[1].bone = static_cast<int32_t>(i);
    }
    for (int32_t side = 0; side < 2; ++side)
        if (hand[side].bone != -1 && !bindHand(side, parents, count)) return;
}

void gaCar::DriverIKCallback::pullHand(int32_t side, elMatrix43* world, uint32_t count) const {
    const Hand& h = hand[side];
    const auto inside = [count](int32_t b) { return b >= 0 && static_cast<uint32_t>(b) < count; };
    // A disabled hand, an unbound bone or a zero target leaves the pose as it is.
    if (!inside(h.bone) || !enabled[side] || target[side] == elVec3()) return;
    // The offset is taken before the hand's translation is overwritten.
    const elVec3 delta = target[side] - world[h.bone].row[3];
    world[h.bone].row[3] = target[side];
    // Bones below the hand move by the full offset and keep their place relative to it; only
    // translation rows change.
    for (int32_t b : chain[side])
        if (inside(b)) world[b].row[3] = world[b].row[3] + delta;
    if (h.parent != -1 && inside(h.parent)) {
        // An offset of (0, 0.2, 0) moves the parent by 0.15 and the grandparent by 0.1.
        world[h.parent].row[3] = world[h.parent].row[3] + delta * 0.75f;
        if (h.grandparent != -1 && inside(h.grandparent))
            world[h.grandparent].row[3] = world[h.grandparent].row[3] + delta * 0.5f;
    }
}

void gaCar::DriverIKCallback::finalPass(elMatrix43* world, const int32_t*, uint32_t count) {
    if (!world) return;
    pullHand(0, world, count);
    pullHand(1, world, count);
}
