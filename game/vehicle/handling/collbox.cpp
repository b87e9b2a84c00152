/*
 * Collision volumes for vehicles, a registry for them, and an oriented-box overlap test that also
 * picks a contact point. gaColl accumulates contact sums and weights, gaCollBox tests a segment
 * against its body's box, and gaCollCar adds per-owner data. gaCollManager is a lazily created
 * singleton that lists every added box and, separately, the active ones. A box removes itself from
 * both lists when destroyed and from the active list when deactivated. intersectOrientedBoxes runs
 * a separating-axis test over the six face axes, with no edge cross-product axes, then clips the
 * incident box's corners against a chosen reference face.
 */
#include "game/vehicle/handling/collbox.h"

#include <cfloat>
#include <cmath>

#include "engine/core/math/matrix43.h"
#include "engine/physics/gaphys.h"
#include "game/vehicle/handling/vehiclegame.h"

// Unregistering keeps the manager from holding a dangling pointer; when instance() returns null
// there is nothing to remove.
gaColl::~gaColl() {
    if (gaCollManager* manager = gaCollManager::instance()) manager->forget(this);
}

void gaColl::clearContacts() {
    vectorA = vectorB = elVec3();
    contactPointSum = contactNormalSum = elVec3();
    word2 = 0;
    contactWeight = 0.0f;
    hitCount = 0;
    flag = 0;
    otherBox = nullptr;
}

// The manager is told only on an active-to-inactive change, so repeated calls skip the list
// search, while word0, word3 and word4 are cleared every time.
void gaColl::deactivate() {
    word0 = 0;
    if (active) {
        active = 0;
        clearContacts();
        if (gaCollManager* manager = gaCollManager::instance()) manager->setActive(this, false);
    }
    word3 = word4 = 0;
}

// Weighted mean of the accumulated points; a zero weight gives the zero vector instead of a
// division by zero.
elVec3 gaColl::meanContactPoint() const {
    return contactWeight != 0.0f ? contactPointSum / contactWeight : elVec3();
}

elVec3 gaColl::meanContactNormal() const {
    return contactWeight != 0.0f ? contactNormalSum / contactWeight : elVec3();
}

// The radius is the length of the half-extents, the bounding-sphere radius: half (1, 0.5, 2) gives
// sqrt(5.25), about 2.29.
gaCollBox::gaCollBox(gaPhys* owner, const elVec3& half) : halfExtents(half), initialHalfExtents(half) {
    body = owner;
    radius = half.length();
}

// Moves both endpoints into the box's local frame through a rigid inverse, then runs a
// separating-axis test on the segment's midpoint m and half-vector d: first the three box axes,
// then the three cross products of d with them. Touching counts as a hit because the comparisons
// are strict. A box with no body never hits.
bool gaCollBox::testSegment(const elVec3& from, const elVec3& to) const {
    if (!body) return false;
    elMatrix43 inverse = body->m_transform;
    inverse.invertRigid();
    const elVec3 a = from.transformedBy(inverse);
    const elVec3 b = to.transformedBy(inverse);
    const elVec3 m = (a + b) * 0.5f;
    const elVec3 d = (b - a) * 0.5f;
    const elVec3 ad(std::fabs(d.x), std::fabs(d.y), std::fabs(d.z));
    const elVec3& e = halfExtents;
    if (std::fabs(m.x) > ad.x + e.x) return false;
    if (std::fabs(m.y) > ad.y + e.y) return false;
    if (std::fabs(m.z) > ad.z + e.z) return false;
    if (std::fabs(m.y * d.z - m.z * d.y) > e.y * ad.z + e.z * ad.y) return false;
    if (std::fabs(m.x * d.z - m.z * d.x) > e.x * ad.z + e.z * ad.x) return false;
    if (std::fabs(m.x * d.y - m.y * d.x) > e.x * ad.y + e.y * ad.x) return false;
    return true;
}

gaCollCar::gaCollCar(gaVehicleOwner* owner, gaPhys* vehicleBody, const elVec3& half)
    : gaCollBox(vehicleBody, half), player(owner) {
    // A null owner counts as not local, so sizeFactor is 1.
    sizeFactor = owner && owner->isLocal() ? 2.0f : 1.0f;
}

void gaCollCar::clearContacts() {
    gaColl::clearContacts();
    carWord = 0;
    carFloat = 0.0f;
}

// Reserving room for 400 boxes avoids regrowth until that many are registered.
gaCollManager::gaCollManager() {
    all.reserve(400);
    activeList.reserve(400);
}

gaCollManager* gaCollManager::createIfAbsent() {
    if (!s_instance) s_instance = new gaCollManager();
    return s_instance;
}

// Registered boxes are not told; their later destructors see a null instance and skip
// unregistering.
void gaCollManager::destroy() {
    delete s_instance;
    s_instance = nullptr;
}

// No duplicate check: adding a box twice lists it twice in all, and forget later removes every
// copy.
void gaCollManager::add(gaColl* box) {
    all.push_back(box);
    if (box->active) setActive(box, true);
}

// When the box is found and on is true, nothing changes, so the active list never gains a
// duplicate through this path; when it is not found and on is false, nothing changes either.
void gaCollManager::setActive(gaColl* box, bool on) {
    for (auto it = activeList.begin(); it != activeList.end(); ++it) {
        if (*it == box) {
            if (!on) activeList.erase(it);
            return;
        }
    }
    if (on) activeList.push_back(box);
}

// erase returns the next iterator, so each match is removed without skipping its neighbour.
void gaCollManager::forget(gaColl* box) {
    for (std::vector<gaColl*>* list : {&all, &activeList})
        for (auto it = list->begin(); it != list->end();)
            it = *it == box ? list->erase(it) : it + 1;
}

elVec3 collPreferredDirection(const elVec3& centreOffset, const elVec3& relativeVelocity) {
    // The weight is 0 at speeds up to 10 (pure centre offset) and 1 from 20 up (pure velocity); a
    // speed of 15 blends them half and half.
    const float w = clampFloat((relativeVelocity.length() - 10.0f) / 10.0f, 0.0f, 1.0f);
    return elVec3::lerp(centreOffset, relativeVelocity, w).normalised();
}

bool intersectOrientedBoxes(const elVec3& halfA, const elVec3& halfB, const elMatrix43& ta, const elMatrix43& tb,
                            const elVec3& relativeVelocity, elVec3* outPoint) {
    // 1. Boxes far apart in height are tested smaller.
    const float s = clampFloat((std::fabs(ta.row[3].y - tb.row[3].y) - 1.0f) / 1.2f, 0.0f, 1.0f);
    // s is 0 when the centres' height gap is 1 or less and 1 from 2.2 up, so the boxes shrink by
    // up to about 20%; a gap of 1.6 gives s = 0.5 and shrink 0.9.
    const float shrink = 1.0f - 0.19999999f * s;
    const elVec3 ha = halfA * shrink;
    const elVec3 hb = halfB * shrink;
    // 2. The preferred direction: the centre offset when slow, the relative velocity when fast.
    const elVec3 D = tb.row[3] - ta.row[3];
    const elVec3 p = collPreferredDirection(D, relativeVelocity);

    // 3.-4. Six face axes: A's x, z, y, then B's x, z, y.
    struct Axis {
        const elMatrix43* owner;
        int index;
        float half;
        bool ofA;
    };
    const Axis axes[6] = {{&ta, 0, ha.x, true},  {&ta, 2, ha.z, true},  {&ta, 1, ha.y, true},
                          {&tb, 0, hb.x, false}, {&tb, 2, hb.z, false}, {&tb, 1, hb.y, false}};
    float faceBest = FLT_MAX, directionBest = FLT_MAX;
    int face = -1, direction = -1;
    float faceDist = 0.0f, directionDist = 0.0f;
    for (int i = 0; i < 6; ++i) {
        const Axis& a = axes[i];
        const elVec3 L = a.owner->row[a.index];
        const elMatrix43& other = a.ofA ? tb : ta;
        const elVec3& oh = a.ofA ? hb : ha;
        // r is the other box's half-width projected onto L, the sum of its three scaled axes'
        // projections.
        const float r = std::fabs(elVec3::dot(L, other.row[0] * oh.x)) + std::fabs(elVec3::dot(L, other.row[1] * oh.y)) +
                        std::fabs(elVec3::dot(L, other.row[2] * oh.z));
        // dist is measured along D for A's axes and against D for B's; pen is the overlap depth on
        // that axis, and any negative value proves the boxes separate.
        const float dist = a.ofA ? elVec3::dot(L, D) : -elVec3::dot(L, D);
        const float pen = a.half + r - std::fabs(dist);
        if (pen < 0.0f) return false;
        const float q = signFloat(dist) * a.half;
        // q is the face of this box turned toward the other box; the product is negative only when
        // q lies strictly between dist - r and dist + r, meaning the other box's span straddles
        // that face plane.
        if ((dist + r - q) * (dist - r - q) < 0.0f && pen < faceBest) {
            faceBest = pen;
            face = i;
            faceDist = dist;
        }
        // Any axis whose direction has |cos| above 0.3 against p (within about 72.5 degrees) can
        // be the direction candidate.
        if (std::fabs(elVec3::dot(L, p)) > 0.3f && pen < directionBest) {
            directionBest = pen;
            direction = i;
            directionDist = dist;
        }
    }
    // 5.
    int chosen = face;
    float dist = faceDist;
    // The shallowest straddled face wins unless there is none or its depth exceeds 0.4; then the
    // direction candidate is used.
    if (face < 0 || faceBest > 0.4f) {
        chosen = direction;
        dist = directionDist;
    }
    if (!outPoint) return true;
    // When no axis qualified, the midpoint of the two centres serves as the contact point.
    if (chosen < 0) {
        *outPoint = (ta.row[3] + tb.row[3]) * 0.5f;
        return true;
    }
    // 6.
    const Axis& a = axes[chosen];
    const elMatrix43& reference = a.ofA ? ta : tb;
    const elMatrix43& incident = a.ofA ? tb : ta;
    const elVec3& refHalf = a.ofA ? ha : hb;
    const elVec3& incHalf = a.ofA ? hb : ha;
    elVec3 n = reference.row[a.index];
    // After both flips, n points from the reference box toward the incident box, so dot(n, D) for
    // A, or dot(n, -D) for B, equals |dist|.
    if (elVec3::dot(n, D) < 0.0f) n = -n;
    if (!a.ofA) n = -n;
    // k is the incident centre's height above the reference face along n, and a corner offset c
    // lies behind that face when dot(c, n) + k < 0.
    const float k = std::fabs(dist) - a.half;
    // 7. The incident corners inside the reference face, averaged and held to the reference box.
    elVec3 sum;
    int count = 0;
    for (int c = 0; c < 8; ++c) {
        // Bits 1, 2 and 4 of c choose the sign on x, y and z: c = 5 gives +x, -y, +z.
        const elVec3 corner = incident.row[0] * ((c & 1) ? incHalf.x : -incHalf.x) +
                              incident.row[1] * ((c & 2) ? incHalf.y : -incHalf.y) +
                              incident.row[2] * ((c & 4) ? incHalf.z : -incHalf.z);
        if (elVec3::dot(corner, n) + k < 0.0f) {
            sum += corner;
            ++count;
        }
    }
    if (count == 0) {
        *outPoint = (ta.row[3] + tb.row[3]) * 0.5f;
        return true;
    }
    // The penetrating corners are averaged in world space, then clamped in the reference box's
    // local frame so the point lies on or inside that box.
    const elVec3 world = incident.row[3] + sum / static_cast<float>(count);
    elMatrix43 inverse = reference;
    inverse.invertRigid();
    elVec3 local = world.transformedBy(inverse);
    local.x = clampFloat(local.x, -refHalf.x, refHalf.x);
    local.y = clampFloat(local.y, -refHalf.y, refHalf.y);
    local.z = clampFloat(local.z, -refHalf.z, refHalf.z);
    *outPoint = local.transformedBy(reference);
    return true;
}
