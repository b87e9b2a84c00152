#include <algorithm>

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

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

} // namespace

bool elPhysWorld::rayTestAll(const elVec3& from, const elVec3& to, std::vector<elPhysRayHit>& hits, uint16_t mask,
                             elPhysBody* ignore) {
    if (from == to) return false;
    const size_t before = hits.size();
    prepare(from, to, hits, ignore ? ignore->m_rigidBody : nullptr, 8, mask);
    m_dynamicsWorld->rayTest(toBt(from), toBt(to), g_rayCallback);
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
    for (size_t i = 0; i < m_queuedRays.size(); ++i) {
        const elPhysQueuedRay ray = m_queuedRays[i];
        rayTestAll(ray.from, ray.to, *ray.hits, mask, ray.ignore);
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
