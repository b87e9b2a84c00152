#include <algorithm>
#include <cmath>

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>

#include "engine/physics/btconvert.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "engine/physics/physbody.h"
#include "engine/physics/physworld.h"

namespace {

// The one shared ray callback: reports every hit up to the end of the ray
// (the closest hit fraction is never lowered) into the list being filled.
class elPhysRaytestCallback : public btCollisionWorld::RayResultCallback {
public:
    elVec3 m_from;
    elVec3 m_to;
    std::vector<elPhysRayHit>* m_hits = nullptr;
    const btCollisionObject* m_ignore = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!(proxy->m_collisionFilterGroup & m_collisionFilterMask)) return false;
        if (!(m_collisionFilterGroup & proxy->m_collisionFilterMask)) return false;
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object && !object->hasContactResponse()) return false;
        if (object) {
            const auto* body = static_cast<const elPhysBody*>(object->getUserPointer());
            if (body && body->m_rayExcluded) return false;
        }
        return object != m_ignore;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        m_hits->push_back(elPhysRayHit());
        elPhysRayHit& hit = m_hits->back();
        const float fraction = float(result.m_hitFraction);
        hit.fraction = fraction;
        hit.point = m_from + (m_to - m_from) * fraction;
        hit.rayLength = (m_to - m_from).length();
        btVector3 normal = result.m_hitNormalLocal;
        if (!normalInWorldSpace) normal = result.m_collisionObject->getWorldTransform().getBasis() * normal;
        hit.normal = toVec(normal);
        elPhysBody* body = static_cast<elPhysBody*>(result.m_collisionObject->getUserPointer());
        hit.body = body;
        if (body && body->m_meshSource && result.m_localShapeInfo) {
            const uint16_t* values = body->m_meshSource->surfaceValues();
            const int triangle = result.m_localShapeInfo->m_triangleIndex;
            if (values && triangle >= 0 && uint32_t(triangle) < body->m_meshSource->triangleCount())
                hit.surfaceValue = int32_t(int16_t(values[triangle]));
        }
        return btScalar(1);
    }
};

elPhysRaytestCallback g_rayCallback;

void sortByFraction(std::vector<elPhysRayHit>& hits) {
    std::sort(hits.begin(), hits.end(),
              [](const elPhysRayHit& a, const elPhysRayHit& b) { return a.fraction < b.fraction; });
}

void prepare(const elVec3& from, const elVec3& to, std::vector<elPhysRayHit>& hits, const btCollisionObject* ignore,
             uint16_t group, uint16_t mask) {
    g_rayCallback.m_from = from;
    g_rayCallback.m_to = to;
    g_rayCallback.m_hits = &hits;
    g_rayCallback.m_ignore = ignore;
    g_rayCallback.m_collisionFilterGroup = int(int16_t(group));
    g_rayCallback.m_collisionFilterMask = int(int16_t(mask));
    // Rays against convex shapes use the library's GJK cast: its default
    // cast drifts on large shapes, and a wheel's short ray onto a large box
    // then misses or hits well below its top.
    g_rayCallback.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
}

bool finite(const elVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Fractions of the hits, to find two alike.
std::vector<float> g_fractions;

// The library's ray test walks its broadphase tree to the objects whose tree
// box the ray crosses and tests each one the filter accepts. Most leaves of a
// race's tree are cars and wheels, which the filters of the game's rays refuse;
// a pass over the world's objects asking the filter first reaches the same
// objects for less: each accepted object's tree box is tested as the walk
// tests it, then the object as the walk does. Only the order in which objects
// are reached differs, and that shows only where two hits lie at the same
// fraction (the sort then keeps their order of arrival): for those rays, and
// for rays not in finite numbers, false is returned with nothing added, and
// the caller runs the library's own walk. The pass costs one filter question
// per object where the walk costs about one box per tree level, so a world
// with more objects than kScanObjectLimit takes the walk straight away.
constexpr int kScanObjectLimit = 256;

// The walk's own terms of one ray.
struct scanRay {
    btVector3 from, to, inverse;
    unsigned int signs[3];
    btScalar lambdaMax;
    btTransform fromT, toT;
};

scanRay scanTerms(const elVec3& from, const elVec3& to) {
    scanRay r;
    r.from = toBt(from);
    r.to = toBt(to);
    btVector3 rayDir = r.to - r.from;
    rayDir.normalize();
    for (int i = 0; i < 3; ++i) {
        r.inverse[i] = rayDir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDir[i];
        r.signs[i] = r.inverse[i] < 0.0;
    }
    r.lambdaMax = rayDir.dot(r.to - r.from);
    r.fromT = btTransform::getIdentity();
    r.toT = btTransform::getIdentity();
    r.fromT.setOrigin(r.from);
    r.toT.setOrigin(r.to);
    return r;
}

// Tests one accepted object as the walk does: its tree box, then the object.
inline void scanObject(const scanRay& r, btCollisionObject* object, const btVector3 bounds[2]) {
    btScalar tmin = 1.f;
    if (!btRayAabb2(r.from, r.inverse, r.signs, bounds, tmin, btScalar(0), r.lambdaMax)) return;
    btSoftRigidDynamicsWorld::rayTestSingle(r.fromT, r.toT, object, object->getCollisionShape(),
                                            object->getWorldTransform(), g_rayCallback);
}

// True when the hits added from `before` on lie at distinct fractions, so the
// order objects were reached in cannot show; otherwise they are taken back.
bool keepIfDistinct(std::vector<elPhysRayHit>& hits, size_t before) {
    if (hits.size() == before) return true;
    g_fractions.clear();
    for (const elPhysRayHit& hit : hits) {
        if (std::isnan(hit.fraction)) break;
        g_fractions.push_back(hit.fraction);
    }
    bool distinct = g_fractions.size() == hits.size();
    if (distinct) {
        std::sort(g_fractions.begin(), g_fractions.end());
        distinct = std::adjacent_find(g_fractions.begin(), g_fractions.end()) == g_fractions.end();
    }
    if (distinct) return true;
    hits.erase(hits.begin() + std::ptrdiff_t(before), hits.end());
    return false;
}

// Calls visit(object, bounds) for each object of the world the prepared filter
// accepts, in the world's order, with its box in the broadphase tree.
template <class Visit>
void forEachAcceptedObject(btSoftRigidDynamicsWorld& world, Visit&& visit) {
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* object = objects[i];
        btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (!proxy || !g_rayCallback.elPhysRaytestCallback::needsCollision(proxy)) continue;
        const btDbvtNode* leaf = static_cast<btDbvtProxy*>(proxy)->leaf;
        if (!leaf) continue;
        const btVector3 bounds[2] = {leaf->volume.Mins(), leaf->volume.Maxs()};
        visit(object, bounds);
    }
}

bool rayTestByScan(btSoftRigidDynamicsWorld& world, const elVec3& from, const elVec3& to,
                   std::vector<elPhysRayHit>& hits) {
    if (world.getNumCollisionObjects() > kScanObjectLimit) return false;
    if (!finite(from) || !finite(to)) return false;
    const scanRay r = scanTerms(from, to);
    const size_t before = hits.size();
    forEachAcceptedObject(world, [&](btCollisionObject* object, const btVector3* bounds) { scanObject(r, object, bounds); });
    return keepIfDistinct(hits, before);
}

// A batch of rays shares its mask, and nothing moves while it runs: the filter
// answers the same for every ray but for the ray's ignored object. So the
// accepted objects and their tree boxes are gathered once, in the world's
// order, and each ray passes over that list instead of over every object.
struct scanCandidate {
    btCollisionObject* object;
    btVector3 bounds[2];
};
std::vector<scanCandidate> g_candidates;

// Fills g_candidates under the filter prepared with no ignored object; false
// where the world is past the scan's limit.
bool gatherCandidates(btSoftRigidDynamicsWorld& world) {
    g_candidates.clear();
    if (world.getNumCollisionObjects() > kScanObjectLimit) return false;
    forEachAcceptedObject(world, [](btCollisionObject* object, const btVector3* bounds) {
        g_candidates.push_back(scanCandidate{object, {bounds[0], bounds[1]}});
    });
    return true;
}

// rayTestByScan over the gathered candidates.
bool rayTestByCandidates(const elVec3& from, const elVec3& to, std::vector<elPhysRayHit>& hits,
                         const btCollisionObject* ignore) {
    if (!finite(from) || !finite(to)) return false;
    const scanRay r = scanTerms(from, to);
    const size_t before = hits.size();
    for (const scanCandidate& c : g_candidates)
        if (c.object != ignore) scanObject(r, c.object, c.bounds);
    return keepIfDistinct(hits, before);
}

} // namespace

bool elPhysWorld::rayTestAll(const elVec3& from, const elVec3& to, std::vector<elPhysRayHit>& hits, uint16_t mask,
                             elPhysBody* ignore) {
    if (from == to) return false;
    const size_t before = hits.size();
    prepare(from, to, hits, ignore ? ignore->m_rigidBody : nullptr, 8, mask);
    if (!rayTestByScan(*m_dynamicsWorld, from, to, hits)) m_dynamicsWorld->rayTest(toBt(from), toBt(to), g_rayCallback);
    sortByFraction(hits);
    return hits.size() > before;
}

void elPhysWorld::queueRayTest(const elVec3& from, const elVec3& to, std::vector<elPhysRayHit>& hits,
                               elPhysBody* ignore) {
    if (from == to) return;
    elPhysQueuedRay ray;
    ray.from = from;
    ray.to = to;
    ray.hits = &hits;
    ray.ignore = ignore;
    m_queuedRays.push_back(ray);
}

void elPhysWorld::runQueuedRayTests(uint16_t mask) {
    bool gathered = false;
    if (m_queuedRays.size() > 1) {
        prepare(elVec3(), elVec3(), *m_queuedRays.front().hits, nullptr, 8, mask);
        gathered = gatherCandidates(*m_dynamicsWorld);
    }
    for (size_t i = 0; i < m_queuedRays.size(); ++i) {
        const elPhysQueuedRay ray = m_queuedRays[i];
        if (!gathered) {
            rayTestAll(ray.from, ray.to, *ray.hits, mask, ray.ignore);
            continue;
        }
        // rayTestAll, with the batch's candidates in place of the pass over the world.
        if (ray.from == ray.to) continue;
        std::vector<elPhysRayHit>& hits = *ray.hits;
        const btCollisionObject* ignore = ray.ignore ? ray.ignore->m_rigidBody : nullptr;
        prepare(ray.from, ray.to, hits, ignore, 8, mask);
        if (!rayTestByCandidates(ray.from, ray.to, hits, ignore))
            m_dynamicsWorld->rayTest(toBt(ray.from), toBt(ray.to), g_rayCallback);
        sortByFraction(hits);
    }
}

bool elPhysBody::rayTest(const elVec3& from, const elVec3& to, std::vector<elPhysRayHit>& hits, uint16_t group,
                         uint16_t mask) {
    if (from == to || !m_rigidBody || !m_shape) return false;
    const size_t before = hits.size();
    prepare(from, to, hits, nullptr, group, mask);
    btTransform fromT = btTransform::getIdentity();
    btTransform toT = btTransform::getIdentity();
    fromT.setOrigin(toBt(from));
    toT.setOrigin(toBt(to));
    btCollisionWorld::rayTestSingle(fromT, toT, m_rigidBody, m_shape, toBulletTransform(m_transform), g_rayCallback);
    sortByFraction(hits);
    return hits.size() > before;
}
