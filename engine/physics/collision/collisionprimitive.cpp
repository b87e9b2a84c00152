/*
 * Builds collision primitives on the collision model: lines from two points, a transformable base,
 * a one-sided infinite plane, a front-face line/triangle test, and wsTrimeshPrimitive.
 * wsTrimeshPrimitive holds a cached collision model and answers nearest-hit and batched line
 * tests, sphere and ground triangle gathers, and raw data access. Each trimesh query returns
 * nothing while the model is not loaded. Gathers without a caller list use the process-wide
 * candidate list and clear it after use. Sphere gathers use flag set 0 or 1 of the model, while
 * collectTriangles uses the flag-free shared gather.
 */
#include "engine/physics/collision/collisionprimitive.h"

#include "engine/physics/collision/collisionmodel.h"
#include "engine/physics/collision/linetriangles.h"

elCollisionLine elCollisionLine::fromPoints(const elVec3& start, const elVec3& end) {
    elCollisionLine line;
    line.origin = start;
    const elVec3 d = end - start;
    line.length = d.length();
    // A zero-length segment gets length 0 and a zero direction instead of a division by zero.
    line.direction = line.length > 0 ? d / line.length : elVec3();
    return line;
}

// The transform is stored even when it cannot be inverted; the return value reports whether the
// inverse exists. The identity flag is cleared for any matrix, including the identity.
bool elCollisionPrimitive3d::setTransform(const elMatrix43& m) {
    m_transform = m;
    m_inverse = m;
    m_identity = false;
    return m_inverse.invert();
}

// ---------------------------------------------------------------------------

elPlane3dPrimitive::elPlane3dPrimitive(const elVec3& normal, float offset, int32_t group, int32_t surfaceValue)
    : elSingleSurfaceTypePrimitive3d(KIND_PLANE, group), m_facingNormal(normal), m_surfaceValue(surfaceValue) {
    m_plane.n = normal;
    // The facing normal is also kept as given, for the facing check and for the reported hit
    // normal.
    m_plane.d = -offset;
}

// One-sided: the segment must cross the plane, and its direction must not point along the facing
// normal. A dot product of 0 still counts as facing. With no hit record, the facing result alone
// is returned; otherwise the hit is filled with the ray parameter as its distance.
bool elPlane3dPrimitive::lineTest(const elCollisionLine& line, elCollisionHit* hit) {
    elVec3 point;
    if (!m_plane.intersectSegment(line.origin, line.origin + line.direction * line.length, point)) return false;
    const bool facing = elVec3::dot(line.direction, m_facingNormal) <= 0;
    if (!hit) return facing;
    if (!facing) return false;
    float t = 0;
    m_plane.rayParameter(line.origin, line.direction, t);
    hit->normal = m_facingNormal;
    hit->point = point;
    hit->surfaceValue = m_surfaceValue;
    hit->distance = t;
    return true;
}

// ---------------------------------------------------------------------------

bool lineHitsTriangleFront(const elVec3& origin, const elVec3& direction, float length, const elVec3& p,
                           const elVec3& q, const elVec3& r, float& distance) {
    // t is negative only when the line runs against n, which means it meets the front. b1 and b2
    // are barycentric weights scaled by -t, and h over -t is the distance. Example: corners
    // (0,0,0), (0,0,1) and (1,0,0) give n = (0,1,0). A line from (0.2,5,0.2) going down with
    // length 10 gives t = -1, b1 = b2 = 0.2 and h = 5, so the distance is 5.
    const elVec3 e1 = q - p;
    const elVec3 e2 = r - p;
    const elVec3 n = elVec3::cross(e1, e2);
    const elVec3 s = origin - p;
    const float t = elVec3::dot(direction, n);
    // Written as a negation so that a NaN is rejected, together with lines parallel to the plane
    // or hitting its back.
    if (!(t < -0.00001f)) return false;
    const float b1 = elVec3::dot(direction, elVec3::cross(e2, s));
    if (b1 < -0.00001f) return false;
    const float b2 = -elVec3::dot(direction, elVec3::cross(e1, s));
    if (b2 < -0.00001f) return false;
    if (-t < b1 + b2) return false;
    const float h = elVec3::dot(n, s);
    // The hit must lie between the origin and the segment's end.
    if (h < 0 || h > -t * length) return false;
    distance = h / -t;
    return distance >= 0;
}

wsTrimeshPrimitive::wsTrimeshPrimitive(const elModelResource& model, int32_t group)
    : elTrimeshPrimitive(model, group), m_model(acquireCollisionModel(model)) {}

wsTrimeshPrimitive::~wsTrimeshPrimitive() = default;

bool wsTrimeshPrimitive::isLoaded() const { return m_model && m_model->isLoaded(); }

bool wsTrimeshPrimitive::lineTest(const elCollisionLine& line, elCollisionHit* hit) {
    if (!isLoaded()) return false;
    wsCollisionModel& model = *m_model;
    uint32_t nearestTriangle = 0;
    float nearest = 0;
    // With no hit record, any hit is enough and the first one found ends the search. Otherwise the
    // nearest hit is found. The point is computed on the line as given, and the normal and surface
    // value come from the hit triangle.
    if (!model.nearestLineHit(line, hit == nullptr, nearestTriangle, nearest)) return false;
    if (hit) {
        hit->distance = nearest;
        hit->point = line.origin + line.direction * nearest;
        hit->normal = model.unitNormal(nearestTriangle);
        hit->surfaceValue = model.surfaceValue(nearestTriangle);
        hit->primitive = this;
        hit->colour = elColour(1, 1, 1, 1);
    }
    return true;
}

// The box is gathered once, with flag set 0, into the shared list. Each block of eight candidates
// is then tested against every queued line. Every hit is appended, not only the nearest, so a
// line's hits follow candidate-list order. Example: 13 candidates give a second block with 5
// lanes, so used = 31 masks out the three padded lanes.
bool wsTrimeshPrimitive::lineTestBatch(std::vector<elCollisionQueuedLine>& lines, const elVec3& boundsMin,
                                       const elVec3& boundsMax) {
    if (!isLoaded()) return false;
    wsCollisionModel& model = *m_model;
    std::vector<uint32_t>& list = collisionCandidates();
    list.clear();
    model.gatherBox(boundsMin, boundsMax, list, 0);
    // Eight candidates at a time against each line, with the prepared
    // triangles: the same test as one at a time with the same float
    // operations, so every line gets the same hits, distances and order.
    bool any = false;
    const size_t count = list.size();
    for (size_t k = 0; k < count; k += 8) {
        const size_t lanes = count - k < 8 ? count - k : 8;
        const elLineTriangle* tris[8];
        for (size_t j = 0; j < 8; ++j) tris[j] = &model.lineTriangle(list[k + (j < lanes ? j : 0)]);
        const uint32_t used = (1u << lanes) - 1u;
        for (elCollisionQueuedLine& queued : lines) {
            float distances[8];
            uint32_t hits = lineHitsPreparedTriangles8(queued.line, tris, distances) & used;
            while (hits != 0) {
                // The lowest set lane is taken first, and the next line clears its bit.
                const uint32_t j = uint32_t(__builtin_ctz(hits));
                hits &= hits - 1u;
                const uint32_t t = list[k + j];
                const elCollisionLine& line = queued.line;
                elCollisionHit hit;
                hit.distance = distances[j];
                hit.point = line.origin + line.direction * distances[j];
                hit.normal = model.unitNormal(t);
                hit.surfaceValue = model.surfaceValue(t);
                hit.primitive = this;
                queued.hits->push_back(hit);
                any = true;
            }
        }
    }
    list.clear();
    return any;
}

void wsTrimeshPrimitive::debugDraw(const elVec3& centre, bool drawGrid) {
    // Nothing is drawn for group 0.
    if (m_group != 0 && isLoaded()) m_model->debugDraw(m_transform, centre, drawGrid);
}

// Corners are appended in model space without applying the primitive's transform.
void wsTrimeshPrimitive::allTriangles(std::vector<elCollisionTriangle>& out) {
    if (!isLoaded()) return;
    for (uint32_t t = 0; t < m_model->triangleCount(); ++t) {
        elCollisionTriangle tri;
        for (int k = 0; k < 3; ++k) tri.v[k] = m_model->corner(t, k);
        tri.surfaceValue = m_model->surfaceValue(t);
        out.push_back(tri);
    }
}

void wsTrimeshPrimitive::sphereTriangles(const elVec3& centre, float radius, std::vector<uint32_t>& list, int set) {
    // The model's loaded state is not checked here. Each caller in this file checks isLoaded
    // first.
    list.clear();
    m_model->gatherSphere(centre, radius, list, set);
}

void wsTrimeshPrimitive::trianglesInSphere(const elVec3& centre, float radius, std::vector<elCollisionTriangle>& out,
                                           std::vector<uint32_t>* scratch) {
    if (!isLoaded()) return;
    // Uses the caller's scratch list if given, otherwise the shared one. Either way it is left
    // empty afterwards.
    std::vector<uint32_t>& list = scratch ? *scratch : collisionCandidates();
    sphereTriangles(centre, radius, list, 0);
    for (uint32_t t : list) {
        elCollisionTriangle tri;
        for (int k = 0; k < 3; ++k) tri.v[k] = m_model->corner(t, k);
        tri.surfaceValue = m_model->surfaceValue(t);
        out.push_back(tri);
    }
    list.clear();
}

void wsTrimeshPrimitive::appendTriangleInfos(std::vector<uint32_t>& list,
                                             std::vector<elCollisionTriangleInfo>& out) const {
    // The list is emptied after copying so that it can be reused for the next gather.
    for (uint32_t t : list) {
        elCollisionTriangleInfo tri;
        for (int k = 0; k < 3; ++k) tri.v[k] = m_model->corner(t, k);
        tri.surfaceValue = m_model->surfaceValue(t);
        tri.normal = m_model->unitNormal(t);
        out.push_back(tri);
    }
    list.clear();
}

void wsTrimeshPrimitive::trianglesInSphereWithNormals(const elVec3& centre, float radius,
                                                      std::vector<elCollisionTriangleInfo>& out,
                                                      std::vector<uint32_t>* scratch) {
    if (!isLoaded()) return;
    std::vector<uint32_t>& list = scratch ? *scratch : collisionCandidates();
    sphereTriangles(centre, radius, list, 0);
    appendTriangleInfos(list, out);
}

void wsTrimeshPrimitive::collectTriangles(const elVec3& centre, float radius,
                                          std::vector<elCollisionTriangleInfo>& out,
                                          std::vector<uint32_t>& work) const {
    // `out` is emptied first. Because the shared gather is used, no visit flags are written, and
    // the triangles come out in ascending index order.
    out.clear();
    if (!isLoaded()) return;
    m_model->gatherSphereShared(centre, radius, work);
    out.reserve(work.size());
    for (uint32_t t : work) {
        elCollisionTriangleInfo tri;
        for (int k = 0; k < 3; ++k) tri.v[k] = m_model->corner(t, k);
        tri.surfaceValue = m_model->surfaceValue(t);
        tri.normal = m_model->unitNormal(t);
        out.push_back(tri);
    }
    work.clear();
}

void wsTrimeshPrimitive::trianglesInSphereWithNormals2(const elVec3& centre, float radius,
                                                       std::vector<elCollisionTriangleInfo>& out,
                                                       std::vector<uint32_t>& scratch) {
    if (!isLoaded()) return;
    // Uses flag set 1, so a gather in progress on set 0 keeps its flags.
    sphereTriangles(centre, radius, scratch, 1);
    appendTriangleInfos(scratch, out);
}

void wsTrimeshPrimitive::groundTriangles(const elVec3& centre, float radius, float minNormalY, float maxAbove,
                                         float maxBelow, int32_t excludeBits, const elMatrix43& transform,
                                         bool inModelSpace, std::vector<elCollisionGroundTriangle>& out,
                                         std::vector<uint32_t>* scratch) {
    // Keeps upward-facing triangles near the centre's height. h is the centre's height above the
    // triangle's first corner. Example: c.y = 3 and corner y = 1 give h = 2, which passes with
    // maxAbove 2.5 but not with maxAbove 2, since the comparison is strict. Triangles whose
    // surface value shares any bit with excludeBits are dropped.
    if (!isLoaded()) return;
    elVec3 c = centre;
    // A world-space centre is moved into model space, and the kept corners are moved back out with
    // the same transform.
    if (!inModelSpace) {
        elMatrix43 inverse = transform;
        inverse.invert();
        c = centre.transformedBy(inverse);
    }
    std::vector<uint32_t>& list = scratch ? *scratch : collisionCandidates();
    sphereTriangles(c, radius, list, 1);
    for (uint32_t t : list) {
        const elVec3& n = m_model->unitNormal(t);
        const float h = c.y - m_model->corner(t, 0).y;
        // Written as a negation so that a NaN normal or height is dropped.
        if (!(n.y >= minNormalY && h < maxAbove && h > -maxBelow)) continue;
        if ((m_model->surfaceValue(t) & excludeBits) != 0) continue;
        elCollisionGroundTriangle tri;
        for (int k = 0; k < 3; ++k) {
            tri.v[k] = m_model->corner(t, k);
            if (!inModelSpace) tri.v[k] = tri.v[k].transformedBy(transform);
        }
        tri.normalY = n.y;
        out.push_back(tri);
    }
    list.clear();
}

// Each accessor returns null or 0 while the model is not loaded.
const uint16_t* wsTrimeshPrimitive::triangles() const { return isLoaded() ? m_model->triangles() : nullptr; }
uint32_t wsTrimeshPrimitive::triangleCount() const { return isLoaded() ? m_model->triangleCount() : 0; }
const float* wsTrimeshPrimitive::vertices() const { return isLoaded() ? m_model->vertices() : nullptr; }
uint32_t wsTrimeshPrimitive::vertexCount() const { return isLoaded() ? m_model->vertexCount() : 0; }
const uint16_t* wsTrimeshPrimitive::surfaceValues() const { return isLoaded() ? m_model->surfaceValues() : nullptr; }
uint32_t wsTrimeshPrimitive::headerValue0() const { return isLoaded() ? m_model->headerValue0() : 0; }
uint32_t wsTrimeshPrimitive::headerValue1() const { return isLoaded() ? m_model->headerValue1() : 0; }
