/*
 * Wraps a Bullet rigid body for the engine. A rigid body created here uses the body itself as
 * motion state and user pointer, and the body is registered with the world under a name made
 * unique by a counter. Every create* method first releases the old shape, builds or fetches a new
 * one, and hands it to createRigidBody. That method may wrap the shape in an offset compound, sets
 * mass and inertia, and either creates the rigid body or swaps its shape. m_ownsShape,
 * m_ownsCompoundChildren and m_borrowed record what is owned, and releaseShape and the destructor
 * delete only that. Transform setters move the rigid body, store the matrix and refresh bounds.
 */
#include "engine/physics/physbody.h"

#include <cstdio>
#include <string>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/btconvert.h"
#include "engine/physics/collision/collisionprimitive.h"

namespace {

// Null when no world exists; callers then skip their world work.
btDiscreteDynamicsWorld* dynamicsWorld() {
    elPhysWorld* world = elPhysWorld::instance();
    return world ? static_cast<btDiscreteDynamicsWorld*>(world->dynamicsWorld()) : nullptr;
}

// "<name>_<constructed count>"; the empty text for a body without a name.
elPhysName uniqueName(const elPhysName& given) {
    // The given name, an underscore and the counter: "crate" with a count of 7 gives "crate_7".
    // snprintf truncates to the buffer.
    char text[288];
    std::snprintf(text, sizeof text, "%s_%u", given.c_str(), elObjCounter<elPhysBody>::constructedCount());
    return elPhysName(text);
}

} // namespace

// Registered only when the name is valid and a world exists; setName keeps the same checks.
elPhysBody::elPhysBody(int32_t kind, const elPhysName& name) : m_kind(kind) {
    m_name = uniqueName(name);
    if (m_name.isValid())
        if (elPhysWorld* world = elPhysWorld::instance()) world->registerBody(m_name, this);
}

elPhysBody::~elPhysBody() {
    if (elPhysWorld* world = elPhysWorld::instance()) world->unregisterBody(m_name);
    // A body of its own still in the world would leave the world a dangling
    // object; owners remove it first, this covers one that did not.
    if (!m_borrowed && isInWorld())
        if (btDiscreteDynamicsWorld* world = dynamicsWorld()) world->removeRigidBody(m_rigidBody);
    // releaseShape still needs m_rigidBody to clean the world's pairs, so it runs before the rigid
    // body is deleted.
    releaseShape();
    if (!m_borrowed) {
        delete m_rigidBody;
        delete m_triangleMesh;
        delete m_triangleInfoMap;
    } else if (m_rigidBody) {
        // A borrowed rigid body lives on (its importer may keep it in the
        // world): it must not keep pointing at this body as its owner or
        // motion state.
        if (m_rigidBody->getUserPointer() == this) m_rigidBody->setUserPointer(nullptr);
        if (m_rigidBody->getMotionState() == this) m_rigidBody->setMotionState(nullptr);
    }
    m_rigidBody = nullptr;
    m_triangleMesh = nullptr;
    m_triangleInfoMap = nullptr;
    // m_extra gets cleanUp before it is deleted.
    if (m_extra) {
        m_extra->cleanUp();
        delete m_extra;
        m_extra = nullptr;
    }
    // The file handle is dropped after the shape, so shapes borrowed from the file stay alive
    // while releaseShape runs.
    m_physFile.reset();
    m_name.reset();
}

// Motion-state hooks: the library reads the transform here and writes simulated transforms back
// through storeTransform, which subclasses override to follow the body.
void elPhysBody::getWorldTransform(btTransform& out) const { out = toBulletTransform(m_transform); }

void elPhysBody::setWorldTransform(const btTransform& t) { storeTransform(toEngineTransform(t)); }

// Bodies set to never deactivate, or not to simulate, keep that state.
void elPhysBody::putToSleep() {
    if (!m_rigidBody) return;
    const int state = m_rigidBody->getActivationState();
    if (state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION) m_rigidBody->forceActivationState(ISLAND_SLEEPING);
}

void elPhysBody::storeTransform(const elMatrix43& m) { m_transform = m; }

void elPhysBody::refreshBounds() {
    btDiscreteDynamicsWorld* world = dynamicsWorld();
    // Only bodies that are in a world and flagged for it get their bounds recomputed at once.
    if (m_refreshBoundsOnTeleport && world && isInWorld()) world->updateSingleAabb(m_rigidBody);
}

void elPhysBody::resetTransform(const elMatrix43& m, bool) {
    // Without a rigid body only the stored matrix changes; the velocity setters below need one.
    if (!m_rigidBody) {
        storeTransform(m);
        return;
    }
    setLinearVelocity(elVec3());
    setAngularVelocity(elVec3());
    m_linearVelocitySnapshot = elVec3();
    m_angularVelocitySnapshot = elVec3();
    // Velocities, their contact snapshots and pending forces are cleared, so the body starts still
    // at the new place.
    m_rigidBody->clearForces();
    m_rigidBody->setCenterOfMassTransform(toBulletTransform(m));
    storeTransform(m);
    refreshBounds();
}

void elPhysBody::setTransform(const elMatrix43& m) {
    // Unlike resetTransform, this keeps velocities and forces.
    if (m_rigidBody) m_rigidBody->setCenterOfMassTransform(toBulletTransform(m));
    storeTransform(m);
    refreshBounds();
}

// The base move teleports; gaPhys overrides it to add velocities.
void elPhysBody::moveTo(const elMatrix43& m) { setTransform(m); }

void elPhysBody::wake() {
    if (m_rigidBody) m_rigidBody->activate();
}

void elPhysBody::applyForce(const elVec3& force, const elVec3& relativePosition) {
    wake();
    // applyForce and the other apply* methods need a rigid body.
    m_rigidBody->applyForce(toBt(force), toBt(relativePosition));
}

void elPhysBody::applyTorque(const elVec3& torque) { m_rigidBody->applyTorque(toBt(torque)); }

void elPhysBody::applyImpulse(const elVec3& impulse, const elVec3& relativePosition) {
    wake();
    m_rigidBody->applyImpulse(toBt(impulse), toBt(relativePosition));
}

void elPhysBody::applyTorqueImpulse(const elVec3& torque) { m_rigidBody->applyTorqueImpulse(toBt(torque)); }

void elPhysBody::debugDraw(const elColour& colour) {
    btDiscreteDynamicsWorld* world = dynamicsWorld();
    // Draws only a body that has both a rigid body and a shape, while a world exists.
    if (!m_rigidBody || !m_shape || !world) return;
    world->debugDrawObject(toBulletTransform(m_transform), m_shape, btVector3(colour.r, colour.g, colour.b));
}

bool elPhysBody::onContactAdded(elPhysBody*) {
    // Records velocities at the first contact of each world tick; later contacts in the same tick
    // keep that snapshot.
    if (elPhysWorld::tickCount != m_snapshotTick && m_rigidBody) {
        m_linearVelocitySnapshot = toVec(m_rigidBody->getLinearVelocity());
        m_angularVelocitySnapshot = toVec(m_rigidBody->getAngularVelocity());
        m_snapshotTick = elPhysWorld::tickCount;
    }
    return false;
}

void elPhysBody::setSimulationEnabled(bool enabled) {
    if (!m_rigidBody) return;
    const int state = m_rigidBody->getActivationState();
    if (enabled) {
        // Enabling only lifts DISABLE_SIMULATION, to a sleeping state; disabling leaves bodies set
        // to never deactivate as they are.
        if (state == DISABLE_SIMULATION) m_rigidBody->forceActivationState(ISLAND_SLEEPING);
    } else if (state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION) {
        m_rigidBody->forceActivationState(DISABLE_SIMULATION);
    }
}

void elPhysBody::reAddToWorld() {
    if (!m_rigidBody) return;
    int group = 0, mask = 0;
    // The filter group and mask come from the current broadphase proxy; a body not in a world has
    // none, and both stay 0.
    if (btBroadphaseProxy* proxy = m_rigidBody->getBroadphaseHandle()) {
        group = proxy->m_collisionFilterGroup;
        mask = proxy->m_collisionFilterMask;
    }
    btDiscreteDynamicsWorld* world = dynamicsWorld();
    if (!world) return;
    // Adding a rigid body to the world gives it the world's gravity, so its own gravity is saved
    // and put back.
    const btVector3 gravity = m_rigidBody->getGravity();
    world->removeRigidBody(m_rigidBody);
    world->addRigidBody(m_rigidBody, group, mask);
    m_rigidBody->setGravity(gravity);
}

void elPhysBody::releaseShape() {
    if (m_shape) {
        // The world's pairs keep collision algorithms chosen for the old
        // shape's type; they must go before the shape does, so that a body
        // that stays in the world gets algorithms fitting its new shape.
        if (isInWorld())
            if (btDiscreteDynamicsWorld* world = dynamicsWorld())
                world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
                    m_rigidBody->getBroadphaseHandle(), world->getDispatcher());
        // When the body owns them, the compound's children are removed from the front until none
        // are left, each deleted after removal.
        if (m_ownsCompoundChildren && m_shape->isCompound()) {
            btCompoundShape* compound = static_cast<btCompoundShape*>(m_shape);
            while (compound->getNumChildShapes() > 0) {
                btCollisionShape* child = compound->getChildShape(0);
                compound->removeChildShapeByIndex(0);
                delete child;
            }
        }
        if (m_ownsShape) delete m_shape;
    }
    // The flags return to owning, so a shape a later create passes in is owned unless that create
    // says otherwise.
    m_ownsShape = true;
    m_ownsCompoundChildren = true;
    m_shape = nullptr;
}

bool elPhysBody::createRigidBody(const elVec3& offset, btCollisionShape* shape, const elMatrix43& transform,
                                 float mass, const elVec3& inertiaScale) {
    // Fails while a shape is still set; every create* releases it first. The result is true only
    // when an offset wrapper was made, not a sign that the body was built.
    if (m_shape) return false;
    bool wrapped = false;
    // Offsets up to 1e-6 in length count as none.
    if (offset.length() > 1e-6f) {
        btCompoundShape* compound = new btCompoundShape();
        btTransform local = btTransform::getIdentity();
        local.setOrigin(toBt(offset));
        compound->addChildShape(local, shape);
        compound->recalculateLocalAabb();
        m_shape = compound;
        wrapped = true;
    } else {
        m_shape = shape;
    }
    m_transform = transform;
    m_mass = mass;
    btVector3 inertia(0, 0, 0);
    // Mass 0 keeps zero inertia, as for a static or kinematic body. Otherwise the shape's inertia
    // is scaled per axis, and a zero scale on an axis gives zero inertia there, which the library
    // treats as no rotation about that axis.
    if (mass != 0) {
        m_shape->calculateLocalInertia(mass, inertia);
        inertia *= toBt(inertiaScale);
    }
    // An existing rigid body, borrowed or from an earlier create, keeps its place and settings and
    // only gets the new shape.
    if (m_rigidBody) {
        m_rigidBody->setCollisionShape(m_shape);
    } else {
        // A new rigid body uses this body as motion state, friction 0.1 and the world's gravity.
        btRigidBody::btRigidBodyConstructionInfo info(mass, this, m_shape, inertia);
        info.m_friction = 0.1f;
        m_rigidBody = new btRigidBody(info);
        m_rigidBody->setUserPointer(this);
        if (elPhysWorld* world = elPhysWorld::instance()) m_rigidBody->setGravity(toBt(world->getGravity()));
    }
    m_rigidBody->setMassProps(mass, inertia);
    m_rigidBody->updateInertiaTensor();
    btVector3 lo, hi;
    // Bounds are taken in the shape's own frame, so an offset wrapper puts m_boundsCentre near the
    // offset.
    m_shape->getAabb(btTransform::getIdentity(), lo, hi);
    m_boundsSize = toVec(hi - lo);
    m_boundsCentre = toVec((hi + lo) * btScalar(0.5));
    // The custom material flag makes the library call its contact-added callback for this body's
    // contacts.
    m_rigidBody->setCollisionFlags(m_rigidBody->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // A body that kept its place in the world takes its new shape's bounds
    // now: the steps refresh only active bodies.
    if (isInWorld())
        if (btDiscreteDynamicsWorld* world = dynamicsWorld()) world->updateSingleAabb(m_rigidBody);
    return wrapped;
}

bool elPhysBody::createBoxBody(const elVec3& halfExtents, const elMatrix43& transform, float mass,
                               const elVec3& inertiaScale, const elVec3& centreOffset) {
    releaseShape();
    // The half extents become an owned btBoxShape; the result is createRigidBody's wrapper flag.
    return createRigidBody(centreOffset, new btBoxShape(toBt(halfExtents)), transform, mass, inertiaScale);
}

bool elPhysBody::createPlaneBody(const elVec3& normal, float offset) {
    releaseShape();
    // A plane is static at the identity transform; the normal and offset alone place it.
    return createRigidBody(elVec3(), new btStaticPlaneShape(toBt(normal), offset), elMatrix43(), 0.0f,
                           elVec3(1, 1, 1));
}

bool elPhysBody::createSphereBody(float radius, const elMatrix43& transform, float mass, const elVec3& inertiaScale,
                                  const elVec3& centreOffset) {
    releaseShape();
    return createRigidBody(centreOffset, new btSphereShape(radius), transform, mass, inertiaScale);
}

bool elPhysBody::createConvexHullBody(const std::vector<elVec3>& points, const elMatrix43& transform, float mass,
                                      const elVec3& inertiaScale, const elVec3& centreOffset) {
    releaseShape();
    btConvexHullShape* hull = new btConvexHullShape();
    for (const elVec3& p : points) hull->addPoint(toBt(p));
    // A hull without points has nothing to collide with: the physics library
    // reads its first point on every contact test and fails. It becomes one
    // point at the origin (a ball of the shape's margin).
    if (points.empty()) hull->addPoint(btVector3(0, 0, 0));
    return createRigidBody(centreOffset, hull, transform, mass, inertiaScale);
}

bool elPhysBody::createCompoundBodyFromFile(const elPhysResource& file, const elMatrix43& transform, float mass,
                                            const elVec3& inertiaScale, const elVec3& centreOffset) {
    releaseShape();
    m_physFile = acquirePhysFile(file);
    if (!m_physFile || !m_physFile->isLoaded()) return false;
    btCompoundShape* compound = new btCompoundShape();
    // Each file body that has a shape adds it at that body's world transform; bodies without one
    // are skipped.
    for (int32_t i = 0; i < m_physFile->bodyCount(); ++i) {
        btCollisionObject* object = m_physFile->body(i);
        if (object && object->getCollisionShape())
            compound->addChildShape(object->getWorldTransform(), object->getCollisionShape());
    }
    const bool wrapped = createRigidBody(centreOffset, compound, transform, mass, inertiaScale);
    // The file's shapes are never deleted by the body: only the wrapper made
    // for a centre-of-mass offset owns its child, the body's own compound.
    m_ownsCompoundChildren = wrapped;
    return wrapped;
}

bool elPhysBody::createBodyFromNamedShape(const elPhysResource& file, const char* shapeName,
                                          const elMatrix43& transform, float mass, const elVec3& inertiaScale,
                                          const elVec3& centreOffset) {
    releaseShape();
    m_physFile = acquirePhysFile(file);
    if (!m_physFile || !m_physFile->isLoaded()) return false;
    // A missing shape drops the file handle and fails.
    btCollisionShape* shape = m_physFile->findShape(shapeName);
    if (!shape) {
        m_physFile.reset();
        return false;
    }
    const bool wrapped = createRigidBody(centreOffset, shape, transform, mass, inertiaScale);
    // The file's shape is never deleted. Without a wrapper it is m_shape itself and is not owned;
    // with a wrapper, only the wrapper is deleted, not its child.
    m_ownsShape = wrapped;
    m_ownsCompoundChildren = false;
    return wrapped;
}

bool elPhysBody::createTriMeshBody(elTrimeshPrimitive* source, const char* triangleInfoName) {
    releaseShape();
    m_meshSource = source;
    delete m_triangleMesh;
    delete m_triangleInfoMap;
    m_triangleMesh = nullptr;
    m_triangleInfoMap = nullptr;
    const float* vertices = source ? source->vertices() : nullptr;
    const uint16_t* triangles = source ? source->triangles() : nullptr;
    // A missing array counts as zero elements.
    const uint32_t vertexCount = vertices ? source->vertexCount() : 0;
    const uint32_t triangleCount = triangles ? source->triangleCount() : 0;
    if (vertexCount == 0 || triangleCount == 0) {
        // A source whose model failed to load has no triangles; the library
        // cannot build a tree over none, so the body gets a shape that
        // touches nothing, as the primitive itself never hits.
        createRigidBody(elVec3(), new btEmptyShape(), elMatrix43(), 0.0f, elVec3(1, 1, 1));
        m_rigidBody->setCollisionFlags(m_rigidBody->getCollisionFlags() | btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT);
        return false;
    }
    // 16-bit indices match the source's uint16_t triangles. Vertices are added without merging
    // duplicates, so the source indices stay valid.
    m_triangleMesh = new btTriangleMesh(false, true);
    m_triangleMesh->preallocateVertices(int(vertexCount));
    m_triangleMesh->preallocateIndices(int(triangleCount * 3));
    for (uint32_t v = 0; v < vertexCount; ++v)
        m_triangleMesh->findOrAddVertex(btVector3(vertices[v * 3], vertices[v * 3 + 1], vertices[v * 3 + 2]), false);
    for (uint32_t t = 0; t < triangleCount; ++t)
        m_triangleMesh->addTriangleIndices(triangles[t * 3], triangles[t * 3 + 1], triangles[t * 3 + 2]);
    btBvhTriangleMeshShape* shape = new btBvhTriangleMeshShape(m_triangleMesh, true, true);
    m_triangleInfoMap = new btTriangleInfoMap();
    // Internal edge info comes from a stored table found by name, or else is computed from the
    // mesh; either way it is kept in m_triangleInfoMap.
    if (!loadTriangleInfo(shape, m_triangleInfoMap, triangleInfoName)) btGenerateInternalEdgeInfo(shape, m_triangleInfoMap);
    // The mesh is static at the identity transform, with its vertices taken as they are.
    const bool wrapped = createRigidBody(elVec3(), shape, elMatrix43(), 0.0f, elVec3(1, 1, 1));
    m_rigidBody->setCollisionFlags(m_rigidBody->getCollisionFlags() | btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT);
    return wrapped;
}

// A borrowed rigid body: neither it nor its shape is deleted here, and its motion state is not
// replaced.
void elPhysBody::attachRigidBody(btRigidBody* body, btCollisionShape* shape, const elMatrix43& transform) {
    releaseShape();
    m_shape = shape;
    m_rigidBody = body;
    m_ownsShape = false;
    m_ownsCompoundChildren = false;
    m_borrowed = true;
    body->setUserPointer(this);
    const btScalar inverse = body->getInvMass();
    // Mass comes from the inverse mass: 0.25 gives 4, and 0 gives a static mass of 0. The inertia
    // is recomputed from the shape without scaling.
    m_mass = inverse != 0 ? float(1 / inverse) : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (m_mass != 0 && shape) shape->calculateLocalInertia(m_mass, inertia);
    body->setMassProps(m_mass, inertia);
    body->updateInertiaTensor();
    m_transform = transform;
}

void elPhysBody::setName(const elPhysName& name) {
    elPhysWorld* world = elPhysWorld::instance();
    // The old name is unregistered before the new unique one is made and registered.
    if (world) world->unregisterBody(m_name);
    m_name = uniqueName(name);
    if (world && m_name.isValid()) world->registerBody(m_name, this);
}

void elPhysBody::setMass(float mass, const elVec3& inertiaScale) {
    // Without a shape nothing changes; mass and inertia follow createRigidBody's rules.
    if (!m_shape) return;
    m_mass = mass;
    btVector3 inertia(0, 0, 0);
    if (mass != 0) {
        m_shape->calculateLocalInertia(mass, inertia);
        inertia *= toBt(inertiaScale);
    }
    if (m_rigidBody) {
        m_rigidBody->setMassProps(mass, inertia);
        m_rigidBody->updateInertiaTensor();
    }
}

void elPhysBody::setLinearVelocity(const elVec3& v) {
    wake();
    m_rigidBody->setLinearVelocity(toBt(v));
}

void elPhysBody::setAngularVelocity(const elVec3& v) {
    wake();
    m_rigidBody->setAngularVelocity(toBt(v));
}

void elPhysBody::setFriction(float friction) {
    // Equal values are skipped; otherwise contacts already in the world take the new friction.
    if (!m_rigidBody || m_rigidBody->getFriction() == friction) return;
    m_rigidBody->setFriction(friction);
    if (elPhysWorld* world = elPhysWorld::instance(); world && isInWorld()) world->refreshContactFriction(this);
}

void elPhysBody::setGravity(const elVec3& g) {
    if (m_rigidBody) m_rigidBody->setGravity(toBt(g));
}

elVec3 elPhysBody::getGravity() const {
    // Without a rigid body this is the world's gravity, or zero when there is no world.
    if (m_rigidBody) return toVec(m_rigidBody->getGravity());
    elPhysWorld* world = elPhysWorld::instance();
    return world ? world->getGravity() : elVec3();
}

// The library gives a rigid body a broadphase handle only while it is in a world.
bool elPhysBody::isInWorld() const { return m_rigidBody && m_rigidBody->getBroadphaseHandle(); }

elVec3 elPhysBody::linearResponse(const elVec3& v) const {
    if (!m_rigidBody) return elVec3();
    // The linear velocity change an impulse v causes: inverse mass times v, times the linear
    // factor per axis. Inverse mass 0.5, factor (1,0,1) and v (2,2,2) give (1,0,1).
    return toVec(toBt(v) * m_rigidBody->getInvMass() * m_rigidBody->getLinearFactor());
}

elVec3 elPhysBody::angularResponse(const elVec3& v) const {
    if (!m_rigidBody) return elVec3();
    // The rotational counterpart: v goes through the world inverse inertia tensor and is then
    // scaled by the angular factor.
    return toVec((m_rigidBody->getInvInertiaTensorWorld() * toBt(v)) * m_rigidBody->getAngularFactor());
}

bool elPhysBody::physFileHasShape(const elPhysResource& file, const char* shapeName) {
    // The existence check comes first, so a missing file is never acquired.
    if (!elPhysFile::exists(file)) return false;
    elPhysFileHandle handle = acquirePhysFile(file);
    return handle && handle->isLoaded() && handle->findShape(shapeName) != nullptr;
}
