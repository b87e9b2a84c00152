// The oriented-box and ellipsoid (and dome) car tests of gaTriggerBase.
#include <cmath>

#include "game/trigger/triggerbase.h"
#include "game/vehicle/handling/collbox.h"

namespace {

elVec3 cornerSign(int i) {
    return elVec3((i & 1) ? -1.0f : 1.0f, (i & 4) ? -1.0f : 1.0f, (i & 2) ? -1.0f : 1.0f);
}

// Faces +X, -X, +Z, -Z, +Y, -Y: corner lists and the axis row with its sign.
const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
const int kFaceAxis[6] = {0, 0, 2, 2, 1, 1};
const float kFaceSign[6] = {1, -1, 1, -1, 1, -1};

// Closest point of the segment a..b to the origin.
elVec3 closestToOrigin(const elVec3& a, const elVec3& b) {
    const elVec3 ab = b - a;
    const float l2 = ab.lengthSquared();
    if (!(l2 > 0.0f)) return a;
    return a + ab * clampFloat(-elVec3::dot(a, ab) / l2, 0.0f, 1.0f);
}

// The part of a..b at local Y >= 0 when exactly one end lies below.
void clipAboveGround(elVec3& a, elVec3& b) {
    if ((a.y < 0.0f) == (b.y < 0.0f)) return;
    const float t = a.y / (a.y - b.y);
    const elVec3 cut = a + (b - a) * t;
    if (a.y < 0.0f)
        a = cut;
    else
        b = cut;
    a.y = a.y < 0.0f ? 0.0f : a.y;
    b.y = b.y < 0.0f ? 0.0f : b.y;
}

}  // namespace

bool gaTriggerBase::testOrientedBox(const gaTriggerCarBox& box, elVec3& point) const {
    elVec3 contact;
    if (!intersectOrientedBoxes(box.halfExtents, halfExtents, box.transform, transform, elVec3(), &contact)) return false;
    point = contact - transform.row[3];
    return true;
}

bool gaTriggerBase::testEllipsoid(const gaTriggerCarBox& box, elVec3& point, bool dome) const {
    const elVec3& centre = transform.row[3];
    // 1. Quick accept: the ellipsoid centre inside the car box.
    const elVec3 inBox = centre.transformedBy(box.inverse);
    if (std::fabs(inBox.x) < box.halfExtents.x && std::fabs(inBox.y) < box.halfExtents.y &&
        std::fabs(inBox.z) < box.halfExtents.z) {
        point = centre - box.transform.row[3];
        return true;
    }
    // 2. The car box in the ellipsoid's unit space.
    const elMatrix43 m = inverse.applyToCopy(box.transform);
    elVec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        const elVec3 s = cornerSign(i);
        corners[i] = elVec3(s.x * box.halfExtents.x, s.y * box.halfExtents.y, s.z * box.halfExtents.z).transformedBy(m);
    }
    // 3. Face rejection, and the faces that have the origin in front of them.
    elVec3 normals[6];
    float originDistance[6];
    for (int f = 0; f < 6; ++f) {
        normals[f] = (m.row[kFaceAxis[f]] * kFaceSign[f]).normalised();
        originDistance[f] = -elVec3::dot(normals[f], corners[kFaces[f][0]]);
        if (originDistance[f] > 1.0f) return false;
    }
    // 4. A dome wholly above the box.
    if (dome) {
        bool allBelow = true;
        for (const elVec3& c : corners) allBelow = allBelow && c.y < 0.0f;
        if (allBelow) return false;
    }
    // 5. Each face with the origin in front of it or on it.
    bool anyFront = false;
    for (int f = 0; f < 6; ++f) {
        if (originDistance[f] < 0.0f) continue;
        anyFront = true;
        const elVec3& n = normals[f];
        const elVec3 foot = n * elVec3::dot(n, corners[kFaces[f][0]]);
        // The winding of the corner list, so "inner" is the side of the face's inside.
        const elVec3 p0 = corners[kFaces[f][0]], p1 = corners[kFaces[f][1]], p2 = corners[kFaces[f][2]];
        const elVec3 winding = elVec3::cross(p1 - p0, p2 - p1);
        int counted = 0;
        bool someAbove = false;
        for (int e = 0; e < 4; ++e) {
            elVec3 a = corners[kFaces[f][e]];
            elVec3 b = corners[kFaces[f][(e + 1) & 3]];
            const bool wholeBelow = a.y < 0.0f && b.y < 0.0f;
            if (dome) {
                if (!wholeBelow) someAbove = true;
                clipAboveGround(a, b);
            }
            const float side = elVec3::dot(elVec3::cross(b - a, foot - a), winding);
            if (side < 0.0f) continue;
            ++counted;
            if (dome && wholeBelow) continue;
            const elVec3 q = closestToOrigin(a, b);
            if (q.lengthSquared() <= 1.0f) {
                point = q.rotatedBy(transform);
                return true;
            }
        }
        if (counted == 4 && (!dome || someAbove)) {
            point = foot.rotatedBy(transform);
            return true;
        }
    }
    // 6. The unit sphere's centre inside the car box.
    if (!anyFront) {
        point = centre;
        return true;
    }
    return false;
}
