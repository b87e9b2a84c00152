#pragma once
// The one physics world of a level, over the physics library's soft-rigid
// dynamics world: fixed internal steps, contact hand-over to the bodies that
// listen, the bodies-by-name table, gravity, radial impulses, ray tests and
// physics-object sets.
//
// Main game thread only. The contact set, the queued rays and the shared ray
// callback are scratch storage of the one world: no query is re-entrant.

#include <cstdint>
#include <map>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <LinearMath/btIDebugDraw.h>

#include "engine/core/math/colour.h"
#include "engine/core/math/vec.h"
#include "engine/core/names/token.h"

// Seconds of the current game sub-step after the time scale: the game object
// writes it before every sub-step; step() and kinematic moves read it.
extern float stepTimeScaled;

class elPhysBody;
class btBroadphaseInterface;
class btCollisionObject;
class btCollisionObjectWrapper;
class btConstraintSolver;
class btDefaultCollisionConfiguration;
class btSoftRigidDynamicsWorld;
class btBulletWorldImporter;
class btTypedConstraint;
class btManifoldPoint;
struct btSoftBodyWorldInfo;

// One contact as handed to a body.
struct elPhysContact {
    elVec3 point;       // on this body, world coordinates
    elVec3 localPoint;  // the same point in this body's coordinates
    elVec3 normal;      // unit normal from the partner towards this body
    float impulse = 0;  // impulse the solver applied at this point
};

// The contacts of one manifold, refilled for every notification.
struct elPhysContactSet {
    elPhysBody* partner = nullptr;
    std::vector<elPhysContact> contacts;
};

// One hit of a physics ray test.
struct elPhysRayHit {
    elVec3 point;
    elVec3 normal;
    elColour colour{1, 1, 1, 1};
    elPhysBody* body = nullptr;
    float fraction = 0;
    float rayLength = 0;
    int32_t surfaceValue = 0;  // triangle-mesh bodies only; 0 otherwise
};

struct elPhysQueuedRay {
    elVec3 from;
    elVec3 to;
    std::vector<elPhysRayHit>* hits = nullptr;
    elPhysBody* ignore = nullptr;
};

// A constraint of a physics-object set with the set's bodies it joins (null
// for a body outside the set). The constraint belongs to the importer.
struct elPhysConstraintLink {
    elPhysBody* first = nullptr;
    elPhysBody* second = nullptr;
    btTypedConstraint* constraint = nullptr;
    bool active = false;
};

// Collision filter of the dispatcher: two static or kinematic objects never
// collide; otherwise the library's rule with the first object's override.
class elPhysCollisionDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;
};

// Forwards the library's debug drawing to the debug drawing sink, optionally
// limited to a sphere around a focus point.
class elPhysDebugDraw : public btIDebugDraw {
public:
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& colour) override;
    void drawSphere(btScalar radius, const btTransform& transform, const btVector3& colour) override;
    void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar distance, int lifeTime,
                          const btVector3& colour) override;
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3& location, const char* text) override;
    void setDebugMode(int mode) override { m_mode = mode; }
    int getDebugMode() const override { return m_mode; }

    int m_mode = 0;
    elVec3 m_focusCentre;
    float m_focusRadiusSquared = 0;  // 0 or less: no limit

private:
    bool outsideFocus(const btVector3& p) const;
};

class elPhysWorld {
public:
    // Builds the world with a fixed internal step in seconds and makes it the
    // current world (instance()).
    explicit elPhysWorld(float fixedStep);
    // Bodies must have been destroyed or removed before.
    ~elPhysWorld();
    elPhysWorld(const elPhysWorld&) = delete;
    elPhysWorld& operator=(const elPhysWorld&) = delete;

    static elPhysWorld* instance() { return s_instance; }

    // Internal steps run since start-up; wraps at 2^32.
    static uint32_t tickCount;

    // One game sub-step: the library accumulates stepTimeScaled and runs as many
    // fixed steps as fit, at most maxSubSteps().
    void step(bool last);
    void setGravity(float g);
    elVec3 getGravity() const;
    void addBody(elPhysBody* body, uint16_t group, uint16_t mask);
    void removeBody(elPhysBody* body);
    void applyRadialImpulse(const elVec3& centre, float innerRadius, float outerRadius, float strength);

    // Ray tests: every hit along the ray, appended and sorted by fraction.
    bool rayTestAll(const elVec3& from, const elVec3& to, std::vector<elPhysRayHit>& hits, uint16_t mask,
                    elPhysBody* ignore);
    void queueRayTest(const elVec3& from, const elVec3& to, std::vector<elPhysRayHit>& hits, elPhysBody* ignore);
    void runQueuedRayTests(uint16_t mask);
    void clearQueuedRayTests() { m_queuedRays.clear(); }
    const std::vector<elPhysQueuedRay>& queuedRays() const { return m_queuedRays; }

    // Loads "graphics/misc/bulletobjects/<name>/<name>.bullet" through the
    // caller's importer (made on dynamicsWorld()); true on success.
    bool loadObjectSet(btBulletWorldImporter& importer, const char* name, std::vector<elPhysBody*>& bodies,
                       std::vector<elPhysConstraintLink*>& links);

    // The bodies-by-name table (no counted references).
    void registerBody(const elPhysName& name, elPhysBody* body) { m_bodies[name] = body; }
    void unregisterBody(const elPhysName& name) { m_bodies.erase(name); }
    elPhysBody* findBody(const elPhysName& name) const;
    const std::map<elPhysName, elPhysBody*>& bodies() const { return m_bodies; }

    float fixedStep() const { return m_fixedStep; }
    int32_t maxSubSteps() const { return m_maxSubSteps; }
    bool lastSubStep() const { return m_lastSubStep; }
    btSoftRigidDynamicsWorld* dynamicsWorld() const { return m_dynamicsWorld; }
    elPhysDebugDraw* debugDrawer() const { return m_debugDraw; }
    elPhysContactSet& contactSet() { return m_contactSet; }

    // A body's friction changed: the contact points it already holds take the
    // new combined friction. The library combines the two bodies' frictions only
    // for the points it finds anew, so a body resting or pushed along would keep
    // its old friction on the points it had.
    void refreshContactFriction(const elPhysBody* body);

    // Internal-tick callback: hands each manifold's contacts to the bodies.
    void dispatchContacts();
    // Contact-added callback of the library.
    static bool onContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* colObj0Wrap, int partId0,
                               int index0, const btCollisionObjectWrapper* colObj1Wrap, int partId1, int index1);

    // Maximum internal steps for a fixed step: floor(0.0666667 / s + 0.5) in floats.
    static int32_t maxSubStepsFor(float fixedStep);

private:
    static elPhysWorld* s_instance;

    elPhysContactSet m_contactSet;
    std::vector<elPhysQueuedRay> m_queuedRays;
    std::map<elPhysName, elPhysBody*> m_bodies;
    btSoftBodyWorldInfo* m_softBodyInfo = nullptr;
    btSoftRigidDynamicsWorld* m_dynamicsWorld = nullptr;
    btBroadphaseInterface* m_broadphase = nullptr;
    elPhysCollisionDispatcher* m_dispatcher = nullptr;
    btConstraintSolver* m_solver = nullptr;
    btDefaultCollisionConfiguration* m_collisionConfig = nullptr;
    elPhysDebugDraw* m_debugDraw = nullptr;
    float m_fixedStep = 0;
    int32_t m_maxSubSteps = 0;
    bool m_lastSubStep = false;
};

// Conversions between the engine's row-axis transforms and the library's.
class elMatrix43;
class btTransform;
elMatrix43 toEngineTransform(const btTransform& t);
btTransform toBulletTransform(const elMatrix43& m);
