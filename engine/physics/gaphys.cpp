/*
 * Implements gaPhys on top of elPhysBody. onContacts feeds accumulateContacts, which folds each
 * contact set into sums keyed to gaPhysicsStepCounter, so sums from different sub-steps never mix;
 * getContactCentre reads them under the same rule. moveTo turns a target transform into the linear
 * and angular velocities that reach it over one scaled step, then sets it.
 */
#include "engine/physics/gaphys.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

// -1 before the first step; never reset (it wraps).
int32_t gaPhysicsStepCounter = -1;

gaPhys::gaPhys(int32_t kind, const char* name) : elPhysBody(kind, elPhysName(name)) {}

// Takes the body out of the world while the rigid body still exists, and deletes the owned object
// along with the body.
gaPhys::~gaPhys() {
    if (m_rigidBody)
        if (elPhysWorld* world = elPhysWorld::instance()) world->removeBody(this);
    m_spareWord = 0;
    delete m_owned;
    m_owned = nullptr;
}

void gaPhys::resetTransform(const elMatrix43& m, bool resetContacts) {
    elPhysBody::resetTransform(m, resetContacts);
    // Only a flagged reset clears the contact summary, and each such clear raises m_resetCount.
    if (resetContacts) resetContactState();
}

void gaPhys::resetContactState() {
    m_contactNormal = elVec3(0, 1, 0);
    m_contactNormalW = 0;
    m_contactFlag = false;
    m_secondFlag = false;
    m_weightedPointSum = elVec3();
    m_weightedNormalSum = elVec3();
    m_impulseSum = 0;
    m_strongestImpulse = 0;
    m_strongestPartner = nullptr;
    ++m_resetCount;
}

float gaPhys::speed() const {
    const btVector3& v = m_rigidBody->getLinearVelocity();
    return float(v.length());
}

void gaPhys::getInverseTransform(elMatrix43& out) const {
    out = m_transform;
    out.invertRigid();
}

int32_t gaPhys::clearContactsOnNewStep() {
    // Only accumulateContacts stores the returned counter in m_stepStamp, so reading the centre
    // alone never marks a step as seen.
    if (gaPhysicsStepCounter != m_stepStamp) {
        m_weightedPointSum = elVec3();
        m_weightedNormalSum = elVec3();
        m_impulseSum = 0;
        m_strongestImpulse = 0;
        m_strongestPartner = nullptr;
    }
    return gaPhysicsStepCounter;
}

void gaPhys::accumulateContacts(const elPhysContactSet& contacts) {
    m_stepStamp = clearContactsOnNewStep();
    for (const elPhysContact& c : contacts.contacts) {
        const float j = c.impulse;
        // Zero, negative and NaN impulses are skipped, since !(j > 0) is true for all of them.
        if (!(j > 0)) continue;
        m_weightedNormalSum += c.normal * j;
        m_weightedPointSum += c.point * j;
        m_impulseSum += j;
        // Using <= lets a later contact with an equal impulse take the strongest partner.
        if (m_strongestImpulse <= j) {
            m_strongestImpulse = j;
            m_strongestPartner = contacts.partner;
        }
    }
}

void gaPhys::getContactCentre(elVec3& out) {
    clearContactsOnNewStep();
    // Example: impulse 1 at (0,0,0) and impulse 3 at (4,0,0) give (3,0,0).
    out = m_impulseSum != 0 ? m_weightedPointSum / m_impulseSum : elVec3();
}

void gaPhys::moveTo(const elMatrix43& n) {
    const float dt = stepTimeScaled;
    if (dt != 0 && m_rigidBody) {
        elMatrix43 inverse = m_transform;
        inverse.invertRigid();
        elMatrix43 r = n;
        inverse.applyTo(r);  // r = N followed by the inverse of the current transform
        // For a rotation matrix, the antisymmetric part gives the axis and the trace equals 1 +
        // 2cos(angle): an identity r has trace 3 and angle 0.
        elVec3 axis(r.row[1].z - r.row[2].y, r.row[2].x - r.row[0].z, r.row[0].y - r.row[1].x);
        axis.normalise();
        const float angle = safeAcos((r.row[0].x + r.row[1].y + r.row[2].z - 1.0f) * 0.5f);
        // The rotation is in the current body frame, so the angular velocity is rotated into world
        // space. Linear velocity is the origin change over dt: 2 units in 0.5 give 4 per second.
        elVec3 angular = axis * angle / dt;
        angular.rotateBy(m_transform);
        setAngularVelocity(angular);
        setLinearVelocity((n.row[3] - m_transform.row[3]) / dt);
    }
    // The transform is set even when dt is 0 or there is no rigid body, and then without
    // velocities.
    setTransform(n);
}
