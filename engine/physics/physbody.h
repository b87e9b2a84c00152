#pragma once
// elPhysBody: the engine's physics body. Owns or borrows one collision shape
// and one rigid body of the physics library, keeps the body's 4x3 transform
// for the rest of the engine and is the rigid body's motion state, so the
// library reads and writes positions through it.

#include <cstdint>
#include <vector>

#include <LinearMath/btMotionState.h>

#include "engine/core/math/colour.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/objcounter.h"
#include "engine/core/names/token.h"
#include "engine/physics/files/physfile.h"
#include "engine/physics/physworld.h"

class btBvhTriangleMeshShape;
class btCollisionShape;
class btRigidBody;
class btTriangleMesh;
struct btTriangleInfoMap;
class elTrimeshPrimitive;

// An object a subclass may hang on a body: cleaned up, then deleted, with it.
class elPhysBodyExtra {
public:
    virtual ~elPhysBodyExtra() = default;
    virtual void cleanUp() = 0;
};

class elPhysBody : public btMotionState, public elObjCounter<elPhysBody> {
public:
    // The physics world must exist.
    explicit elPhysBody(int32_t kind = 0, const elPhysName& name = elPhysName());
    ~elPhysBody() override;
    elPhysBody(const elPhysBody&) = delete;
    elPhysBody& operator=(const elPhysBody&) = delete;

    // Motion state: the stored transform in the library's layout and back.
    void getWorldTransform(btTransform& out) const override;
    void setWorldTransform(const btTransform& t) override;

    virtual void putToSleep();
    virtual void storeTransform(const elMatrix43& m);
    // Teleport: zero velocities and snapshots, no pending force or torque.
    // The flag is for subclasses that keep a contact summary.
    virtual void resetTransform(const elMatrix43& m, bool resetContacts = false);
    virtual void setTransform(const elMatrix43& m);
    virtual void moveTo(const elMatrix43& m);
    virtual void applyForce(const elVec3& force, const elVec3& relativePosition);
    virtual void applyTorque(const elVec3& torque);
    virtual void applyImpulse(const elVec3& impulse, const elVec3& relativePosition);
    virtual void applyTorqueImpulse(const elVec3& torque);
    virtual void debugDraw(const elColour& colour);
    // Every contact point found for this body; snapshots the velocities at
    // the first one of a physics tick.
    virtual bool onContactAdded(elPhysBody* other);
    virtual void setSimulationEnabled(bool enabled);
    virtual bool hasRigidBody() const { return m_rigidBody != nullptr; }
    // Ray test against this body alone; true when hits were appended.
    virtual bool rayTest(const elVec3& from, const elVec3& to, std::vector<elPhysRayHit>& hits, uint16_t group,
                         uint16_t mask);
    // Removes and re-adds the rigid body with the group and mask it has.
    virtual void reAddToWorld();
    // Each step's contact sets, when the body listens.
    virtual void onContacts(const elPhysContactSet& contacts) {}
    // The damage factor this body's description gives a vehicle that hits it
    // (1.0 for a body without one).
    virtual float impactDamageFactor() const { return 1.0f; }

    // Shape creators: each releases the previous shape first; true when a
    // centre-of-mass compound was made.
    bool createBoxBody(const elVec3& halfExtents, const elMatrix43& transform, float mass,
                       const elVec3& inertiaScale, const elVec3& centreOffset);
    bool createSphereBody(float radius, const elMatrix43& transform, float mass, const elVec3& inertiaScale,
                          const elVec3& centreOffset);
    bool createConvexHullBody(const std::vector<elVec3>& points, const elMatrix43& transform, float mass,
                              const elVec3& inertiaScale, const elVec3& centreOffset);
    bool createCompoundBodyFromFile(const elPhysResource& file, const elMatrix43& transform, float mass,
                                    const elVec3& inertiaScale, const elVec3& centreOffset);
    bool createBodyFromNamedShape(const elPhysResource& file, const char* shapeName, const elMatrix43& transform,
                                  float mass, const elVec3& inertiaScale, const elVec3& centreOffset);
    // Static, endless plane: the points p with dot(normal, p) = offset.
    bool createPlaneBody(const elVec3& normal, float offset);
    // Static triangle mesh of a collision primitive; the triangle-info file
    // of that name feeds the internal-edge data when it loads.
    bool createTriMeshBody(elTrimeshPrimitive* source, const char* triangleInfoName);

    bool createRigidBody(const elVec3& offset, btCollisionShape* shape, const elMatrix43& transform, float mass,
                         const elVec3& inertiaScale);
    // Adopts a rigid body made elsewhere; shape and body stay borrowed.
    void attachRigidBody(btRigidBody* body, btCollisionShape* shape, const elMatrix43& transform);
    void setName(const elPhysName& name);
    void setMass(float mass, const elVec3& inertiaScale);
    void setLinearVelocity(const elVec3& v);
    void setAngularVelocity(const elVec3& v);
    // The rigid body's friction; the contacts it holds take it at once.
    void setFriction(float friction);
    void setGravity(const elVec3& g);
    elVec3 getGravity() const;
    bool isInWorld() const;
    elVec3 linearResponse(const elVec3& v) const;
    elVec3 angularResponse(const elVec3& v) const;
    static bool physFileHasShape(const elPhysResource& file, const char* shapeName);
    // Reads "graphics/<name>.btinfo" into the map; false leaves it untouched.
    static bool loadTriangleInfo(btBvhTriangleMeshShape* shape, btTriangleInfoMap* map, const char* name);

    // Fields, public as the rest of the engine reads them directly.
    bool m_borrowed = false;
    bool m_listens = false;
    elMatrix43 m_transform;
    elVec3 m_linearVelocitySnapshot;
    elVec3 m_angularVelocitySnapshot;
    uint32_t m_snapshotTick = 0;
    int32_t m_kind = 0;
    elPhysName m_name;
    elVec3 m_boundsSize;
    elVec3 m_boundsCentre;
    btCollisionShape* m_shape = nullptr;
    btRigidBody* m_rigidBody = nullptr;
    btTriangleMesh* m_triangleMesh = nullptr;
    elTrimeshPrimitive* m_meshSource = nullptr;
    btTriangleInfoMap* m_triangleInfoMap = nullptr;
    elPhysBodyExtra* m_extra = nullptr;
    elPhysFileHandle m_physFile;
    float m_mass = 0;
    bool m_ownsShape = true;
    bool m_ownsCompoundChildren = true;
    bool m_refreshBoundsOnTeleport = false;
    // While set, the world's ray tests pass through this body (a car the
    // aligner pads steer must not see itself as ground).
    bool m_rayExcluded = false;

    const elPhysName& name() const { return m_name; }
    int32_t kind() const { return m_kind; }
    btRigidBody* rigidBody() const { return m_rigidBody; }

protected:
    void releaseShape();
    void wake();
    void refreshBounds();
};
