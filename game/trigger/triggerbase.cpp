/*
 * Derives the cached geometry of a trigger shape from its transform and answers point, segment and
 * car-box queries against it. setupShape runs from the constructor, setTransform, setPosition and
 * setShape. It fills the bounding radius, plane, half sizes and inverse that every query reads,
 * and marks shapes that cannot be met as degenerate so queries end early. Per-car bits record
 * which cars are inside and which side of a rectangle each car is on. Per-view counters turn
 * nested link requests into single onLinkChanged calls.
 */
#include "game/trigger/triggerbase.h"

#include <cmath>

#include "engine/visual/drawprim.h"
#include "game/base/steptime.h"

namespace {

bool finite(const elVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finite(const elMatrix43& m) {
    return finite(m.row[0]) && finite(m.row[1]) && finite(m.row[2]) && finite(m.row[3]);
}

// Squared distance from p to the segment a..b (a degenerate segment uses a).
float segmentDistanceSquared(const elVec3& p, const elVec3& a, const elVec3& b) {
    const elVec3 ab = b - a;
    const float l2 = ab.lengthSquared();
    // The parameter along the segment is clamped to 0..1. For a=(0,0,0), b=(10,0,0) and p=(5,3,0),
    // t is 0.5 and the result is 9.
    if (floatIsZero(l2)) return elVec3::distanceSquared(p, a);
    const float t = clampFloat(elVec3::dot(p - a, ab) / l2, 0.0f, 1.0f);
    return elVec3::distanceSquared(p, a + ab * t);
}

// Corner i of a box: bit 0 negates x, bit 1 negates z, bit 2 negates y, giving
// the order (+,+,+), (-,+,+), (+,+,-), (-,+,-), (+,-,+), (-,-,+), (+,-,-), (-,-,-).
elVec3 cornerSigns(int i) {
    // For example, i=5 sets bits 0 and 2, giving (-1,-1,+1).
    return elVec3((i & 1) ? -1.0f : 1.0f, (i & 4) ? -1.0f : 1.0f, (i & 2) ? -1.0f : 1.0f);
}

// Each edge joins two corners that differ in one sign bit: 0,1,3,2 and 4,5,7,6 are the two y
// faces, and the last four pairs join them.
const int kBoxEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                              {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// A rectangle fails on a near-zero x or y axis. Boxes, ellipsoids and domes fail when their matrix
// could not be inverted. Any non-finite matrix fails.
bool shapeIsDegenerate(int32_t kind, const elMatrix43& m, bool inverted) {
    if (!finite(m)) return true;
    switch (kind) {
        case kTriggerRectangle:
            return m.row[0].length() < 0.0001f || m.row[1].length() < 0.0001f;
        case kTriggerBox:
        case kTriggerOrientedBox:
        case kTriggerEllipsoid:
        case kTriggerDome:
            return !inverted;
        default:
            return false;
    }
}

}  // namespace

gaTriggerBase::gaTriggerBase(int32_t kind_, const char* name_, const elMatrix43& transform_)
    : kind(kind_), name(name_ ? name_ : "") {
    static uint32_t s_created = 0;
    // Creation numbers start at 1 and rise by one for each trigger made.
    creationOrder = ++s_created;
    if (kind == kTriggerUnset)
        transform = transform_;
    else
        setupShape(transform_);
}

gaTriggerBase::~gaTriggerBase() = default;

void gaTriggerBase::setupShape(const elMatrix43& t) {
    transform = t;
    bool inverted = true;
    const elVec3& x = t.row[0];
    const elVec3& y = t.row[1];
    const elVec3& z = t.row[2];
    switch (kind) {
        case kTriggerSphere:
            // A sphere's radius is half the x axis length, so an axis of length 4 gives radius 2.
            boundingRadius = 0.5f * x.length();
            break;
        case kTriggerRectangle:
            plane.set(z.normalised(), t.row[3]);
            // Axes of length 6 and 8 give half sizes 3 and 4 and a bounding radius of 5. Side bits
            // are cleared because the plane may have moved.
            halfWidth = 0.5f * x.length();
            halfHeight = 0.5f * y.length();
            boundingRadius = elVec3(halfWidth, halfHeight, 0.0f).length();
            halfHeightVector = y * 0.5f;
            halfWidthVector = x * 0.5f;
            sideMask = 0;
            break;
        case kTriggerBox:
        case kTriggerOrientedBox:
            // Orthogonal axes of lengths 2, 4 and 4 give a radius of 3 and half extents (1,2,2).
            // The inverse comes from the scaled matrix, so it maps the box onto the cube
            // -0.5..0.5. The transform is then made orthonormal, and the scale survives only in
            // halfExtents.
            boundingRadius = 0.5f * (x + y + z).length();
            halfExtents = elVec3(x.length(), y.length(), z.length()) * 0.5f;
            inverse = t;
            inverted = inverse.invert();
            transform.orthonormalise();
            break;
        case kTriggerEllipsoid:
        case kTriggerDome:
            inverse = t;
            inverted = inverse.invert();
            // The bounding radius is the longest axis length.
            boundingRadius = maxFloat(x.length(), maxFloat(y.length(), z.length()));
            break;
        default:
            break;
    }
    // Zero or non-finite axes make a shape nothing can meet; its numbers stay
    // finite so no caller sees NaN.
    degenerate = shapeIsDegenerate(kind, t, inverted) || !std::isfinite(boundingRadius);
    if (degenerate) {
        if (!finite(transform)) transform = elMatrix43();
        if (!std::isfinite(boundingRadius)) boundingRadius = 0.0f;
        if (!finite(plane.n) || !std::isfinite(plane.d)) plane = elPlane(elVec3(0, 0, 1), transform.row[3]);
        if (!finite(halfExtents)) halfExtents = elVec3();
        if (!finite(halfWidthVector) || !finite(halfHeightVector)) {
            halfWidthVector = halfHeightVector = elVec3();
            halfWidth = halfHeight = 0.0f;
        }
    }
}

void gaTriggerBase::applyStartEnabled() {
    // Enabled only when kEnabledAtStart is set and kReplay is not.
    const bool on = (flags & gaTriggerFlags::kEnabledAtStart) && !(flags & gaTriggerFlags::kReplay);
    flags = on ? (flags | gaTriggerFlags::kEnabled) : (flags & ~gaTriggerFlags::kEnabled);
}

void gaTriggerBase::onCarRespawn(int32_t car, const elMatrix43& carTransform) {
    if (car < 0 || car >= kTriggerMaxCars) return;
    const uint32_t bit = 1u << car;
    // A car that respawns while inside gets its onExit, and its inside bit is cleared.
    if (insideMask & bit) {
        insideMask &= ~bit;
        onExit(car);
    }
    // The rectangle side is taken from the new position, so the next testRectangle does not treat
    // the jump as a crossing.
    if (kind == kTriggerRectangle) {
        if (plane.distanceTo(carTransform.row[3]) >= 0.0f)
            sideMask |= bit;
        else
            sideMask &= ~bit;
    }
}

void gaTriggerBase::update() {
    if (flags & gaTriggerFlags::kDebugDraw) debugDraw();
}

void gaTriggerBase::setTransform(const elMatrix43& t) { setupShape(t); }

void gaTriggerBase::setPosition(const elVec3& p) {
    // The shape is derived again so a moved rectangle, box or ellipsoid does not
    // keep the plane or inverse of its old place. Boxes hold unit axes: their
    // scale comes back from the half extents.
    elMatrix43 source = transform;
    if (kind == kTriggerBox || kind == kTriggerOrientedBox) {
        source.row[0] *= 2.0f * halfExtents.x;
        source.row[1] *= 2.0f * halfExtents.y;
        source.row[2] *= 2.0f * halfExtents.z;
    }
    source.row[3] = p;
    const uint32_t sides = sideMask;
    if (kind == kTriggerUnset)
        transform = source;
    else
        setupShape(source);
    // The side bits are restored because setupShape clears them for rectangles.
    sideMask = sides;
}

void gaTriggerBase::reset() {
    // Only the kResetKeep bits survive, and kEnabled is forced on. Link counts are zeroed without
    // calling onLinkChanged.
    flags = (flags & gaTriggerFlags::kResetKeep) | gaTriggerFlags::kEnabled;
    insideMask = 0;
    for (uint16_t& c : linkCount) c = 0;
}

void gaTriggerBase::setShape(int32_t newKind, const elMatrix43& t) {
    // Asking for the current kind does nothing, including no recompute from t.
    if (newKind == kind) return;
    kind = newKind;
    setupShape(t);
}

void gaTriggerBase::setLinked(int32_t view, bool on) {
    if (view < 0 || view >= kTriggerMaxViews) return;
    uint16_t& c = linkCount[view];
    if (on) {
        // The count saturates at 0xFFFF, and a release at zero is ignored. onLinkChanged fires
        // only on the 0 to 1 and 1 to 0 steps.
        if (c == 0xFFFF) return;
        if (c++ == 0) onLinkChanged(view, true);
    } else {
        if (c == 0) return;
        if (--c == 0) onLinkChanged(view, false);
    }
}

void gaTriggerBase::setEnabled(bool on) {
    // Only replay triggers can be switched this way.
    if (!(flags & gaTriggerFlags::kReplay)) return;
    flags = on ? (flags | gaTriggerFlags::kEnabled) : (flags & ~gaTriggerFlags::kEnabled);
}

void gaTriggerBase::debugDraw() {
    elDrawPrim* d = elDrawPrim::instance();
    if (!d) return;
    // Drawn in red while any car is inside.
    if (insideMask)
        d->setColour(1, 0, 0, 1);
    else
        d->setColour(1, 1, 1, 1);
    const elVec3& c = transform.row[3];
    const elVec3& x = transform.row[0];
    const elVec3& y = transform.row[1];
    const elVec3& z = transform.row[2];
    switch (kind) {
        case kTriggerSphere:
            d->drawSphere(c, boundingRadius);
            break;
        case kTriggerRectangle: {
            const elVec3 a = elVec3(0.5f, -0.5f, 0).transformedBy(transform);
            const elVec3 b = elVec3(0.5f, 0.5f, 0).transformedBy(transform);
            const elVec3 e = elVec3(-0.5f, 0.5f, 0).transformedBy(transform);
            const elVec3 f = elVec3(-0.5f, -0.5f, 0).transformedBy(transform);
            d->drawTriangle(a, b, e);
            d->drawTriangle(a, e, f);
            break;
        }
        case kTriggerBox:
        case kTriggerOrientedBox: {
            elMatrix43 box = transform;
            box.row[0] *= 2.0f * halfExtents.x;
            box.row[1] *= 2.0f * halfExtents.y;
            box.row[2] *= 2.0f * halfExtents.z;
            d->addBox(box);
            break;
        }
        case kTriggerEllipsoid:
            d->drawEllipse(c, y, x);
            d->drawEllipse(c, y, z);
            d->drawEllipse(c, x, z);
            break;
        case kTriggerDome:
            d->drawHalfEllipse(c, y, x);
            d->drawHalfEllipse(c, y, z);
            d->drawEllipse(c, x, z);
            break;
        default:
            break;
    }
}

bool gaTriggerBase::containsPoint(const elVec3& p, float r) const {
    if (degenerate || !finite(p) || !std::isfinite(r)) return false;
    const elVec3& c = transform.row[3];
    const float reach = boundingRadius + r;
    // First test: any point farther than the bounding radius plus r from the centre is rejected.
    if (reach * reach < elVec3::distanceSquared(c, p)) return false;
    switch (kind) {
        case kTriggerSphere:
            return true;
        case kTriggerRectangle: {
            const float sd = plane.distanceTo(p);
            // A rectangle is met when the point lies within r of the plane and within r of the
            // nearest point of the clamped rectangle.
            if (std::fabs(sd) > r) return false;
            const elVec3 onPlane = p - plane.n * sd;
            const elVec3 offset = onPlane - c;
            const elVec3 uw = halfWidthVector.normalised();
            const elVec3 uh = halfHeightVector.normalised();
            const float u = clampFloat(elVec3::dot(offset, uw), -halfWidth, halfWidth);
            const float v = clampFloat(elVec3::dot(offset, uh), -halfHeight, halfHeight);
            const elVec3 closest = c + uw * u + uh * v;
            return elVec3::distanceSquared(closest, p) <= r * r;
        }
        case kTriggerBox:
        case kTriggerOrientedBox: {
            const elVec3 rel = p - c;
            const int order[3] = {0, 2, 1};
            const float h[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
            // Each unit axis is tested as a slab widened by r, in the order x, z, y.
            for (int i : order) {
                const float along = elVec3::dot(transform.row[i], rel);
                if (along - h[i] > r) return false;
                if (-along - h[i] > r) return false;
            }
            return true;
        }
        case kTriggerEllipsoid:
        case kTriggerDome: {
            // With r at most 0, the point is carried into unit-sphere space. A dome keeps only the
            // half with local y at or above 0. A positive r only compares the distance to the
            // centre with r.
            if (r <= 0.0f) {
                const elVec3 q = p.transformedBy(inverse);
                if (!(q.lengthSquared() < 1.0f)) return false;
                return kind == kTriggerEllipsoid || q.y >= 0.0f;
            }
            return elVec3::distanceSquared(p, c) < r * r;
        }
        default:
            return false;
    }
}

namespace {

// The four-edge projection rule: the point's projection parameter onto each
// edge of the rectangle lies in 0..1.
bool insideRectangle(const gaTriggerBase& t, const elVec3& hit) {
    const elVec3& c = t.transform.row[3];
    // The fifth corner repeats the first to close the loop.
    const elVec3 corners[5] = {c + t.halfWidthVector + t.halfHeightVector, c - t.halfWidthVector + t.halfHeightVector,
                               c - t.halfWidthVector - t.halfHeightVector, c + t.halfWidthVector - t.halfHeightVector,
                               c + t.halfWidthVector + t.halfHeightVector};
    for (int i = 0; i < 4; ++i) {
        const elVec3 edge = corners[i + 1] - corners[i];
        const float l2 = edge.lengthSquared();
        // s is the projection of hit onto the edge from its start, as a fraction of the edge
        // length. A hit halfway along gives 0.5, and anything outside 0..1 is outside.
        const float s = -elVec3::dot(corners[i] - hit, edge) / l2;
        if (!(s >= 0.0f && s <= 1.0f)) return false;
    }
    return true;
}

}  // namespace

bool gaTriggerBase::intersectsSegment(const elVec3& a, const elVec3& b, elVec3* out) const {
    // The hit starts at the centre. On a miss, out gets the centre, or the origin when the centre
    // is not finite.
    elVec3 hit = transform.row[3];
    const bool met = segmentTest(a, b, &hit);
    // Values so large that the arithmetic overflows count as no hit.
    if (!met || !finite(hit)) {
        if (out) *out = finite(transform.row[3]) ? transform.row[3] : elVec3();
        return false;
    }
    if (out) *out = hit;
    return true;
}

bool gaTriggerBase::segmentTest(const elVec3& a, const elVec3& b, elVec3* out) const {
    if (degenerate || !finite(a) || !finite(b)) return false;
    const elVec3& c = transform.row[3];
    const float d2 = segmentDistanceSquared(c, a, b);
    // Segments that pass farther from the centre than the bounding radius are rejected, and out
    // defaults to the centre.
    if (d2 > boundingRadius * boundingRadius) return false;
    if (out) *out = c;
    switch (kind) {
        case kTriggerSphere:
            return true;
        case kTriggerRectangle: {
            elVec3 hit;
            if (!plane.intersectSegment(a, b, hit)) return false;
            if (!insideRectangle(*this, hit)) return false;
            if (out) *out = hit;
            return true;
        }
        case kTriggerBox:
            // An axis box is met only when one end of the segment lies inside it.
            return containsPoint(a, 0.0f) || containsPoint(b, 0.0f);
        case kTriggerOrientedBox: {
            const elVec3 la = a.transformedBy(inverse);
            const elVec3 lb = b.transformedBy(inverse);
            // The segment is taken as a midpoint and half-direction in unit-box space. It is
            // tested for separation on the three box axes, then on the cross product of the
            // direction with each axis.
            const elVec3 m = (la + lb) * 0.5f;
            const elVec3 d = (lb - la) * 0.5f;
            const float h = 0.5f;
            const float adx = std::fabs(d.x), ady = std::fabs(d.y), adz = std::fabs(d.z);
            if (std::fabs(m.x) > h + adx || std::fabs(m.y) > h + ady || std::fabs(m.z) > h + adz) return false;
            if (std::fabs(m.y * d.z - m.z * d.y) > h * adz + h * ady) return false;
            if (std::fabs(m.x * d.z - m.z * d.x) > h * adz + h * adx) return false;
            if (std::fabs(m.x * d.y - m.y * d.x) > h * ady + h * adx) return false;
            return true;
        }
        case kTriggerEllipsoid:
            // An ellipsoid only repeats the bounding-radius test.
            return d2 < boundingRadius * boundingRadius;
        case kTriggerDome: {
            const elVec3 la = a.transformedBy(inverse);
            const elVec3 lb = b.transformedBy(inverse);
            const elVec3 ab = lb - la;
            const float l2 = ab.lengthSquared();
            float t = 0.0f;
            // The point of the local segment nearest the origin must lie in the unit sphere and in
            // the upper half.
            if (l2 > 0.0f) t = clampFloat(-elVec3::dot(la, ab) / l2, 0.0f, 1.0f);
            const elVec3 q = la + ab * t;
            return q.lengthSquared() <= 1.0f && q.y >= 0.0f;
        }
        default:
            return false;
    }
}

bool gaTriggerBase::testCarBox(int32_t car, const gaTriggerCarBox& box, elVec3& point) {
    elVec3 contact(0, 0, 0);
    const bool hit = carTest(car, box, contact);
    // A non-finite contact counts as a miss and leaves point unchanged.
    if (hit && !finite(contact)) return false;
    if (hit) point = contact;
    return hit;
}

bool gaTriggerBase::carTest(int32_t car, const gaTriggerCarBox& box, elVec3& point) {
    if (degenerate) return false;
    switch (kind) {
        case kTriggerSphere:
            return testSphere(box, point);
        case kTriggerRectangle:
            return testRectangle(car, box, point);
        case kTriggerBox:
            return testBox(box, point);
        case kTriggerOrientedBox:
            return testOrientedBox(box, point);
        case kTriggerEllipsoid:
            return testEllipsoid(box, point, false);
        case kTriggerDome:
            return testEllipsoid(box, point, true);
        default:
            // Kinds without a shape test always answer true.
            return true;
    }
}

bool gaTriggerBase::testSphere(const gaTriggerCarBox& box, elVec3& point) const {
    const elVec3& c = transform.row[3];
    // The sphere centre is clamped into the car box's local extents, which gives the box point
    // nearest it. point is stored relative to the sphere centre.
    elVec3 local = (c - box.transform.row[3]).rotatedBy(box.inverse);
    local.x = clampFloat(local.x, -box.halfExtents.x, box.halfExtents.x);
    local.y = clampFloat(local.y, -box.halfExtents.y, box.halfExtents.y);
    local.z = clampFloat(local.z, -box.halfExtents.z, box.halfExtents.z);
    const elVec3 closest = local.transformedBy(box.transform);
    if (!(elVec3::distanceSquared(closest, c) < boundingRadius * boundingRadius)) return false;
    point = closest - c;
    return true;
}

bool gaTriggerBase::testRectangle(int32_t car, const gaTriggerCarBox& box, elVec3& point) {
    // Cars outside 0..31 get no side bit, so their side is never tracked.
    const uint32_t bit = (car >= 0 && car < 32) ? (1u << car) : 0u;
    const elVec3& centre = box.transform.row[3];
    const float centreDistance = plane.distanceTo(centre);
    const float s0 = signFloat(centreDistance);
    elVec3 corners[8];
    bool straddles = false;
    for (int i = 0; i < 8; ++i) {
        const elVec3 s = cornerSigns(i);
        corners[i] = centre + box.transform.row[0] * (s.x * box.halfExtents.x) +
                     box.transform.row[1] * (s.y * box.halfExtents.y) +
                     box.transform.row[2] * (s.z * box.halfExtents.z);
        // The box straddles the plane when any corner lies on a different side from the centre.
        if (signFloat(plane.distanceTo(corners[i])) != s0) straddles = true;
    }
    if (straddles) {
        for (const auto& e : kBoxEdges) {
            elVec3 hit;
            // The first box edge that crosses the plane inside the rectangle is a hit, and the
            // car's side is updated from its centre.
            if (!plane.intersectSegment(corners[e[0]], corners[e[1]], hit)) continue;
            if (!insideRectangle(*this, hit)) continue;
            if (centreDistance >= 0.0f)
                sideMask |= bit;
            else
                sideMask &= ~bit;
            return true;
        }
    }
    // The swept test: only on the frame the centre changes side.
    const bool nowSide = centreDistance >= 0.0f;
    const bool stored = (sideMask & bit) != 0;
    // Without a straddle, there is a hit only on the step where the centre changes side. The
    // segment from the centre back along one step of velocity is then tested against the
    // rectangle.
    if (nowSide == stored) return false;
    if (nowSide)
        sideMask |= bit;
    else
        sideMask &= ~bit;
    return intersectsSegment(centre, centre - box.velocity * stepTimeScaled, &point);
}

bool gaTriggerBase::testBox(const gaTriggerCarBox& box, elVec3& point) const {
    const elVec3& carCentre = box.transform.row[3];
    // The car centre is clamped into the unit box and carried back to world space as the nearest
    // box point. It is a hit when that point is within the car radius, and point is stored
    // relative to the car centre.
    elVec3 q = carCentre.transformedBy(inverse);
    q.x = clampFloat(q.x, -0.5f, 0.5f);
    q.y = clampFloat(q.y, -0.5f, 0.5f);
    q.z = clampFloat(q.z, -0.5f, 0.5f);
    const elVec3 p = transform.row[0] * (q.x * 2.0f * halfExtents.x) + transform.row[1] * (q.y * 2.0f * halfExtents.y) +
                     transform.row[2] * (q.z * 2.0f * halfExtents.z) + transform.row[3];
    if (!(elVec3::distanceSquared(carCentre, p) < box.radius * box.radius)) return false;
    point = p - carCentre;
    return true;
}
