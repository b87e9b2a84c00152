/*
 * Builds and steps the library's soft-and-rigid dynamics world with the engine's own dispatcher,
 * solver and debug drawer, and keeps the one live world in s_instance. After each internal tick of
 * the library, internalTick calls dispatchContacts, which gathers the contact points of every
 * manifold with a listening body and hands them to that body's onContacts; the library's global
 * contact-added hook sends each new contact point to both bodies' onContactAdded. Transforms
 * convert between the engine's row-based 4x3 matrix and the library's basis-plus-origin form.
 * Debug drawing goes to one process-wide sink, optionally limited to a focus sphere.
 */
#include "engine/physics/physworld.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/math/matrix43.h"
#include "engine/physics/btconvert.h"
#include "engine/physics/drawsink.h"
#include "engine/physics/physbody.h"

// The elapsed time that step hands to every stepSimulation call; the library cuts it into
// m_fixedStep pieces, up to m_maxSubSteps of them.
float stepTimeScaled = 0.0f;

elPhysWorld* elPhysWorld::s_instance = nullptr;
// Counts internal ticks: dispatchContacts raises it once per tick, before it walks the manifolds.
uint32_t elPhysWorld::tickCount = 0;

namespace {

// While null, every debug-draw call below returns without drawing.
elPhysDrawSink* g_debugSink = nullptr;


// The solver with the one addition the world needs: contacts against a rigid
// body of zero inverse mass (static or kinematic) use their own error
// reduction, set per contact point before the library converts the contacts.
class elPhysConstraintSolver : public btSequentialImpulseConstraintSolver {
public:
    // Stiffer than the world-wide m_erp2 of 0.15, so penetration into immovable bodies is
    // corrected faster.
    static constexpr float kStaticContactErp = 0.35f;

    // The flag is set or cleared on every point each time, so points between two movable bodies
    // fall back to the world's m_erp2.
    void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override {
        for (int m = 0; m < count; ++m) {
            btPersistentManifold* manifold = manifolds[m];
            const bool againstImmovable = isImmovableRigidBody(manifold->getBody0()) ||
                                          isImmovableRigidBody(manifold->getBody1());
            for (int p = 0; p < manifold->getNumContacts(); ++p) {
                btManifoldPoint& point = manifold->getContactPoint(p);
                if (againstImmovable) {
                    point.m_contactERP = kStaticContactErp;
                    point.m_contactPointFlags |= BT_CONTACT_FLAG_HAS_CONTACT_ERP;
                } else {
                    point.m_contactPointFlags &= ~BT_CONTACT_FLAG_HAS_CONTACT_ERP;
                }
            }
        }
        // Runs last because the library reads the per-point flags and ERP while converting.
        btSequentialImpulseConstraintSolver::convertContacts(manifolds, count, info);
    }

private:
    // upcast gives null for objects that are not rigid bodies, and those count as movable here.
    static bool isImmovableRigidBody(const btCollisionObject* object) {
        const btRigidBody* body = btRigidBody::upcast(object);
        return body && body->getInvMass() == btScalar(0);
    }
};

// Registered as a post-tick callback, so it sees the manifolds and applied impulses of the tick
// just solved.
void internalTick(btDynamicsWorld*, btScalar) {
    if (elPhysWorld* world = elPhysWorld::instance()) world->dispatchContacts();
}

// Every collision object's user pointer is read as an elPhysBody; a null object gives null.
elPhysBody* bodyOf(const btCollisionObject* object) {
    return object ? static_cast<elPhysBody*>(object->getUserPointer()) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------

elMatrix43 toEngineTransform(const btTransform& t) {
    // Engine row i is column i of the basis, the image of axis i; for example a basis whose first
    // column is (0, 1, 0) gives row[0] = (0, 1, 0). Row 3 holds the origin.
    const btMatrix3x3& b = t.getBasis();
    elMatrix43 m;
    for (int axis = 0; axis < 3; ++axis)
        m.row[axis] = elVec3(float(b[0][axis]), float(b[1][axis]), float(b[2][axis]));
    m.row[3] = toVec(t.getOrigin());
    return m;
}

// Inverse of toEngineTransform: each engine row becomes a column of the basis.
btTransform toBulletTransform(const elMatrix43& m) {
    btMatrix3x3 basis(m.row[0].x, m.row[1].x, m.row[2].x,
                      m.row[0].y, m.row[1].y, m.row[2].y,
                      m.row[0].z, m.row[1].z, m.row[2].z);
    return btTransform(basis, toBt(m.row[3]));
}

// ---------------------------------------------------------------------------

bool elPhysCollisionDispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) {
    // Two static or kinematic objects never collide, nor do two inactive ones; otherwise the
    // objects' own ignore lists decide.
    if (body0->isStaticOrKinematicObject() && body1->isStaticOrKinematicObject()) return false;
    if (!body0->isActive() && !body1->isActive()) return false;
    return body0->checkCollideWith(body1);
}

// ---------------------------------------------------------------------------

void elPhysDrawSink::set(elPhysDrawSink* sink) { g_debugSink = sink; }
elPhysDrawSink* elPhysDrawSink::get() { return g_debugSink; }

// A squared radius of zero or less turns the focus off, so everything is drawn.
bool elPhysDebugDraw::outsideFocus(const btVector3& p) const {
    if (m_focusRadiusSquared <= 0) return false;
    return (toVec(p) - m_focusCentre).lengthSquared() > m_focusRadiusSquared;
}

void elPhysDebugDraw::drawLine(const btVector3& from, const btVector3& to, const btVector3& colour) {
    if (!g_debugSink) return;
    g_debugSink->setColour(elColour(float(colour.x()), float(colour.y()), float(colour.z()), 1.0f));
    // The colour is set even when the line is then skipped; a line is skipped only when both of
    // its ends lie outside the focus.
    if (outsideFocus(from) && outsideFocus(to)) return;
    g_debugSink->line(toVec(from), toVec(to));
}

void elPhysDebugDraw::drawSphere(btScalar radius, const btTransform& transform, const btVector3& colour) {
    if (!g_debugSink) return;
    g_debugSink->setColour(elColour(float(colour.x()), float(colour.y()), float(colour.z()), 1.0f));
    if (outsideFocus(transform.getOrigin())) return;
    g_debugSink->sphere(toVec(transform.getOrigin()), float(radius));
}

void elPhysDebugDraw::drawContactPoint(const btVector3& point, const btVector3& normal, btScalar, int,
                                       const btVector3& colour) {
    if (!g_debugSink) return;
    g_debugSink->setColour(elColour(float(colour.x()), float(colour.y()), float(colour.z()), 1.0f));
    if (outsideFocus(point)) return;
    g_debugSink->line(toVec(point), toVec(point + normal * btScalar(2)));
}

void elPhysDebugDraw::draw3dText(const btVector3& location, const char* text) {
    if (!g_debugSink || outsideFocus(location)) return;
    g_debugSink->text3d(toVec(location), text);  // drawn literally, never as a format
}

// ---------------------------------------------------------------------------

int32_t elPhysWorld::maxSubStepsFor(float fixedStep) {
    // Rounds 1/15 s divided by the step to the nearest whole number: a step of 1/60 gives 4.0 +
    // 0.5, floored to 4, and 1/120 gives 8, so one call covers about 1/15 s.
    const float q = 0.0666667f / fixedStep;
    const float rounded = q + 0.5f;
    return int32_t(std::floor(rounded));
}

elPhysWorld::elPhysWorld(float fixedStep) {
    m_contactSet.contacts.reserve(4);
    m_queuedRays.reserve(16);
    m_fixedStep = fixedStep;
    m_maxSubSteps = maxSubStepsFor(fixedStep);

    btDefaultCollisionConstructionInfo info;
    info.m_persistentManifoldPool = nullptr;
    info.m_collisionAlgorithmPool = nullptr;
    // Both pools hold 512 entries and are created by the configuration itself, since no pool is
    // passed in.
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    info.m_customCollisionAlgorithmMaxElementSize = 0;
    info.m_useEpaPenetrationAlgorithm = true;
    m_collisionConfig = new btSoftBodyRigidBodyCollisionConfiguration(info);

    m_dispatcher = new elPhysCollisionDispatcher(m_collisionConfig);
    m_broadphase = new btDbvtBroadphase();
    m_solver = new elPhysConstraintSolver();
    m_debugDraw = new elPhysDebugDraw();

    // The world takes the dispatcher, broadphase, solver and configuration built above; the
    // destructor deletes the world before any of them.
    m_dynamicsWorld = new btSoftRigidDynamicsWorld(m_dispatcher, m_broadphase, m_solver, m_collisionConfig);
    // With false, the library refreshes only the bounds of active objects each step.
    m_dynamicsWorld->setForceUpdateAllAabbs(false);
    m_dynamicsWorld->getDispatchInfo().m_debugDraw = m_debugDraw;

    // The soft-body info shares the world's broadphase and dispatcher and copies its gravity;
    // setGravity keeps the two in step.
    m_softBodyInfo = new btSoftBodyWorldInfo();
    m_softBodyInfo->air_density = 1.2f;
    m_softBodyInfo->water_density = 0;
    m_softBodyInfo->water_offset = 0;
    m_softBodyInfo->water_normal = btVector3(0, 0, 0);
    m_softBodyInfo->m_broadphase = m_broadphase;
    m_softBodyInfo->m_dispatcher = m_dispatcher;
    m_softBodyInfo->m_gravity = m_dynamicsWorld->getGravity();
    m_softBodyInfo->m_sparsesdf.Initialize();

    btContactSolverInfo& solver = m_dynamicsWorld->getSolverInfo();
    solver.m_numIterations = 6;
    solver.m_solverMode = SOLVER_SIMD | SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_USE_WARMSTARTING;  // 276
    solver.m_erp2 = 0.15f;  // contacts; 0.35 against immovable bodies comes from the solver above
    solver.m_splitImpulse = 0;

    m_dynamicsWorld->setDebugDrawer(m_debugDraw);
    m_dynamicsWorld->setInternalTickCallback(internalTick, nullptr, false);
    // Replaces any earlier global contact-added hook; the destructor clears it only if it still
    // points here.
    gContactAddedCallback = &elPhysWorld::onContactAdded;

    s_instance = this;
}

elPhysWorld::~elPhysWorld() {
    // The overlap filter is cleared first, before any of the objects it could refer to are
    // deleted.
    m_dynamicsWorld->getPairCache()->setOverlapFilterCallback(nullptr);
    m_softBodyInfo->m_sparsesdf.Reset();
    delete m_debugDraw;
    delete m_dynamicsWorld;
    delete m_solver;
    delete m_broadphase;
    delete m_dispatcher;
    delete m_collisionConfig;
    delete m_softBodyInfo;
    if (gContactAddedCallback == &elPhysWorld::onContactAdded) gContactAddedCallback = nullptr;
    if (s_instance == this) s_instance = nullptr;
}

void elPhysWorld::step(bool last) {
    // Debug geometry is drawn only on the last step of a frame, and before the simulation moves
    // on.
    if (last && m_debugDraw->getDebugMode() != 0) m_dynamicsWorld->debugDrawWorld();
    m_lastSubStep = last;
    m_dynamicsWorld->stepSimulation(stepTimeScaled, m_maxSubSteps, m_fixedStep);
    // Trims the soft-body distance-field cache after each step.
    m_softBodyInfo->m_sparsesdf.GarbageCollect(256);
}

void elPhysWorld::setGravity(float g) {
    // Gravity always points down the y axis; g is its magnitude.
    const btVector3 gravity(0, -g, 0);
    m_dynamicsWorld->setGravity(gravity);
    m_softBodyInfo->m_gravity = gravity;
}

elVec3 elPhysWorld::getGravity() const { return toVec(m_dynamicsWorld->getGravity()); }

void elPhysWorld::addBody(elPhysBody* body, uint16_t group, uint16_t mask) {
    if (!body || !body->m_rigidBody) return;
    btRigidBody* rb = body->m_rigidBody;
    // addRigidBody gives the body the world's gravity, so its own gravity is saved here and
    // restored after the add.
    const btVector3 gravity = rb->getGravity();
    // Already in the world: it moves to the new group and mask rather than
    // entering twice, which would leave an entry behind at its removal.
    if (rb->getBroadphaseHandle()) m_dynamicsWorld->removeRigidBody(rb);
    // The filters are 16-bit sets; widening keeps the sign as 16-bit values had.
    m_dynamicsWorld->addRigidBody(rb, int(int16_t(group)), int(int16_t(mask)));
    rb->setGravity(gravity);
}

void elPhysWorld::removeBody(elPhysBody* body) {
    if (!body || !body->m_rigidBody) return;
    m_dynamicsWorld->removeRigidBody(body->m_rigidBody);
}

// Bodies are looked up by name; an unknown name gives null.
elPhysBody* elPhysWorld::findBody(const elPhysName& name) const {
    auto it = m_bodies.find(name);
    return it == m_bodies.end() ? nullptr : it->second;
}

// The push falls off linearly in squared distance between the radii. With inner 2, outer 4,
// strength 10 and a body 3 away: q = 9, ri2 = 4, ro2 = 16, so m = 10 × (1 − 5/12) ≈ 5.83. Bodies
// at or beyond the outer radius get nothing, and so does a NaN distance, since the test is !(q <
// ro2). When both radii are equal, every body inside gets full strength, so the division is never
// reached.
void elPhysWorld::applyRadialImpulse(const elVec3& centre, float innerRadius, float outerRadius, float strength) {
    const float ri2 = innerRadius * innerRadius;
    const float ro2 = outerRadius * outerRadius;
    for (const auto& entry : m_bodies) {
        elPhysBody* body = entry.second;
        if (!body || !body->m_rigidBody) continue;
        const elVec3 d = body->m_transform.row[3] - centre;
        const float q = d.lengthSquared();
        if (!(q < ro2)) continue;
        const elVec3 dir = d.normalised();  // (0, 0, 1) when d counts as zero
        const float m = q <= ri2 ? strength : strength * (1.0f - (q - ri2) / (ro2 - ri2));
        elVec3 v = dir * m;
        // The vertical part is always made upward; when it is exactly zero, the body's mass
        // clamped to 3..8 stands in for it.
        v.y = std::fabs(v.y);
        if (v.y == 0.0f) v.y = std::clamp(body->m_mass, 3.0f, 8.0f);
        // The angle 0.5235988 is π/6, 30 degrees, given to rotateTowards with straight up.
        v.rotateTowards(elVec3(0, 1, 0), 0.5235988f);
        body->applyImpulse(v, elVec3(0, 0, 0));
    }
}

// Recomputes the combined friction with the library's current combining callback and writes it
// into every point of each manifold that involves the body, so contacts that already exist take a
// friction change at once.
void elPhysWorld::refreshContactFriction(const elPhysBody* body) {
    if (!body || !body->m_rigidBody) return;
    const btCollisionObject* object = body->m_rigidBody;
    const int manifolds = m_dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* manifold = m_dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        if (a != object && b != object) continue;
        const btScalar friction = gCalculateCombinedFrictionCallback(a, b);
        for (int p = 0; p < manifold->getNumContacts(); ++p) manifold->getContactPoint(p).m_combinedFriction = friction;
    }
}

void elPhysWorld::dispatchContacts() {
    ++tickCount;
    const int manifolds = m_dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* manifold = m_dispatcher->getManifoldByIndexInternal(i);
        const int n = manifold->getNumContacts();
        if (n == 0) continue;
        elPhysBody* a = bodyOf(manifold->getBody0());
        elPhysBody* b = bodyOf(manifold->getBody1());
        if (!a || !b) continue;
        if (!a->m_listens && !b->m_listens) continue;
        // The one contact set is reused for every manifold and both listeners, so a listener must
        // copy anything it keeps after onContacts returns.
        m_contactSet.contacts.resize(size_t(n));
        float sum = 0;
        for (int p = 0; p < n; ++p) {
            const float j = float(manifold->getContactPoint(p).getAppliedImpulse());
            m_contactSet.contacts[size_t(p)].impulse = j;
            sum += j;
        }
        // Manifolds whose points pushed with no total impulse are skipped, so touching without
        // pressure is not reported.
        if (sum <= 0) continue;
        if (a->m_listens) {
            m_contactSet.partner = b;
            for (int p = 0; p < n; ++p) {
                const btManifoldPoint& pt = manifold->getContactPoint(p);
                elPhysContact& c = m_contactSet.contacts[size_t(p)];
                c.point = toVec(pt.getPositionWorldOnA());
                c.localPoint = toVec(pt.m_localPointA);
                // The library's normal on B points from B toward A; A's listener gets it as it is,
                // and B's gets it negated. The impulses filled above are shared by both passes.
                c.normal = toVec(pt.m_normalWorldOnB);
            }
            a->onContacts(m_contactSet);
        }
        if (b->m_listens) {
            m_contactSet.partner = a;
            for (int p = 0; p < n; ++p) {
                const btManifoldPoint& pt = manifold->getContactPoint(p);
                elPhysContact& c = m_contactSet.contacts[size_t(p)];
                c.point = toVec(pt.getPositionWorldOnB());
                c.localPoint = toVec(pt.m_localPointB);
                c.normal = -toVec(pt.m_normalWorldOnB);
            }
            b->onContacts(m_contactSet);
        }
    }
}

bool elPhysWorld::onContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* colObj0Wrap, int,
                                 int, const btCollisionObjectWrapper* colObj1Wrap, int partId1, int index1) {
    // Object 1 is passed as the possible triangle mesh, so internal-edge data, where present,
    // smooths its contact normal before the bodies see the point.
    btAdjustInternalEdgeContacts(cp, colObj1Wrap, colObj0Wrap, partId1, index1);
    elPhysBody* first = bodyOf(colObj0Wrap->getCollisionObject());
    elPhysBody* second = bodyOf(colObj1Wrap->getCollisionObject());
    if (!first || !second) return false;
    // Both handlers always run; neither call is skipped by the other's result.
    const bool a = first->onContactAdded(second);
    const bool b = second->onContactAdded(first);
    return a || b;
}
