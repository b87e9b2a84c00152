/*
 * Tests the physics object's per-sub-step contact summary, its reset handling and its kinematic
 * moves. The summary is rebuilt whenever the global step counter has moved on since the last
 * accumulation or query. Any number of contact sets within one counter value add up. Kinematic
 * moves turn the change from the current transform to a target into velocities over
 * stepTimeScaled. The tests check those velocities by integrating them with Bullet's own utility.
 */
#include <LinearMath/btTransformUtil.h>

#include "physfixture.h"

namespace {

// Builds one contact with the normal pointing up unless another normal is given.
elPhysContact contactAt(const elVec3& point, float impulse, const elVec3& normal = elVec3(0, 1, 0)) {
    elPhysContact c;
    c.point = point;
    c.normal = normal;
    c.impulse = impulse;
    return c;
}

} // namespace

TEST_F(PhysWorldTest, ContactSummaryOfOneSubStep) {
    gaPhys body(3, "vehicle");
    gaPhys other(2, "Landscape");
    gaPhys third(2, "Landscape2");
    // Starts a new sub-step, so the body's summary begins empty.
    ++gaPhysicsStepCounter;
    elPhysContactSet set;
    set.partner = &other;
    set.contacts = {contactAt(elVec3(0, 0, 0), 2), contactAt(elVec3(4, 0, 0), 6), contactAt(elVec3(9, 9, 9), 0)};
    body.accumulateContacts(set);
    elVec3 centre;
    body.getContactCentre(centre);
    // The centre is impulse-weighted: (0 * 2 + 4 * 6) / 8 = 3. The zero-impulse contact at (9,9,9)
    // adds no weight.
    EXPECT_EQ(centre, elVec3(3, 0, 0));
    EXPECT_FLOAT_EQ(body.m_impulseSum, 8);
    EXPECT_FLOAT_EQ(body.m_strongestImpulse, 6);
    EXPECT_EQ(body.m_strongestPartner, &other);
    // Normals are summed weighted by impulse: (0,1,0) * 8.
    EXPECT_EQ(body.m_weightedNormalSum, elVec3(0, 8, 0));

    // A second internal step of the same sub-step adds; a tie goes to the later contact.
    elPhysContactSet second;
    second.partner = &third;
    second.contacts = {contactAt(elVec3(1, 0, 0), 6)};
    // Impulse 6 equals the earlier strongest, and the later partner wins the tie.
    body.accumulateContacts(second);
    EXPECT_FLOAT_EQ(body.m_impulseSum, 14);
    EXPECT_EQ(body.m_strongestPartner, &third);

    // The next sub-step starts a fresh summary; a query there sees it cleared.
    ++gaPhysicsStepCounter;
    body.getContactCentre(centre);
    EXPECT_EQ(centre, elVec3());
    EXPECT_FLOAT_EQ(body.m_impulseSum, 0);
    EXPECT_EQ(body.m_strongestPartner, nullptr);
}

TEST_F(PhysWorldTest, ResetContactStateCountsAndClears) {
    gaPhys body(0, "b");
    body.createBoxBody(elVec3(1, 1, 1), at(0, 0, 0), 1, elVec3(1, 1, 1), elVec3());
    elPhysContactSet set;
    set.contacts = {contactAt(elVec3(1, 1, 1), 5)};
    body.accumulateContacts(set);
    body.m_contactFlag = true;
    body.m_contactNormal = elVec3(1, 0, 0);
    // A reset with true counts itself, drops the contact flag, puts the contact normal back to up
    // and clears the impulse sum.
    body.resetTransform(at(0, 2, 0), true);
    EXPECT_EQ(body.m_resetCount, 1);
    EXPECT_FALSE(body.contactFlag());
    EXPECT_EQ(body.m_contactNormal, elVec3(0, 1, 0));
    EXPECT_FLOAT_EQ(body.m_impulseSum, 0);
    // A reset with false leaves the count at 1.
    body.resetTransform(at(0, 3, 0), false);
    EXPECT_EQ(body.m_resetCount, 1);
}

TEST_F(PhysWorldTest, KinematicMoveGivesTheImpliedVelocities) {
    gaPhys body(12, "gaAnimCollidingObj");
    body.createSphereBody(1, at(0, 0, 0), 0, elVec3(1, 1, 1), elVec3());
    struct Case { const char* what; float dt; elMatrix43 target; elVec3 linear; elVec3 angular; };
    elMatrix43 turned = at(1, 0, 0);
    turned.setRotationY(0.1f);
    turned.row[3] = elVec3(1, 0, 0);
    // Velocity is change over time: 1 / (1/120) = 120 along x, and for the turn 0.1 rad / 0.5 s =
    // 0.2 rad/s with 1 / 0.5 = 2 along x.
    const Case cases[] = {
        {"+1 along x", 1.0f / 120.0f, at(1, 0, 0), elVec3(120, 0, 0), elVec3(0, 0, 0)},
        {"turn about y and move", 0.5f, turned, elVec3(2, 0, 0), elVec3(0, 0.2f, 0)},
    };
    for (const Case& c : cases) {
        body.resetTransform(at(0, 0, 0));
        stepTimeScaled = c.dt;
        body.moveTo(c.target);
        const btVector3 v = body.m_rigidBody->getLinearVelocity();
        const btVector3 w = body.m_rigidBody->getAngularVelocity();
        EXPECT_NEAR(v.x(), c.linear.x, 1e-2f) << c.what;
        EXPECT_NEAR(v.y(), c.linear.y, 1e-2f) << c.what;
        // Only the size of the turn rate is checked here; its sign is checked by the next test.
        EXPECT_NEAR(std::fabs(w.y()), std::fabs(c.angular.y), 1e-3f) << c.what;
        EXPECT_NEAR(w.x(), 0, 1e-4f) << c.what;
        EXPECT_EQ(body.m_transform, c.target) << c.what;
    }
}

// The velocities of a kinematic move, integrated by the library over the
// sub-step, must carry the body from where it was to the target: direction
// and sign of the turn included, from a body that is already turned.
TEST_F(PhysWorldTest, KinematicMoveVelocitiesCarryTheBodyToItsTarget) {
    gaPhys body(12, "g");
    body.createSphereBody(1, at(0, 0, 0), 0, elVec3(1, 1, 1), elVec3());
    elMatrix43 start;
    start.setRotationX(0.3f);
    start.row[3] = elVec3(2, 0, 0);
    elMatrix43 worldTurn, localTurn;
    worldTurn.setRotationY(0.1f);
    localTurn.setRotationZ(-0.25f);
    struct Case { const char* what; elMatrix43 target; };
    Case cases[] = {
        {"turn about the world's y", worldTurn * start},
        {"turn about the body's own z", start * localTurn},
        {"turn back about the world's y", start},
    };
    // Targets are built so the test covers a world-axis turn, a body-axis turn and the inverse of
    // the first.
    cases[0].target.row[3] = elVec3(3, 1, 0);
    cases[1].target.row[3] = elVec3(2, 0, -1);
    cases[2].target = worldTurn;
    // Transposing the rotation inverts it, so this target turns the start back by 0.1 about the
    // world's y.
    cases[2].target.transposeRotation();
    cases[2].target = cases[2].target * start;
    const float dt = 0.5f;
    for (const Case& c : cases) {
        body.resetTransform(start);
        stepTimeScaled = dt;
        body.moveTo(c.target);
        btTransform reached;
        // Bullet integrates the velocities from the start over the same dt. Matching the target to
        // 1e-4 in all four rows checks both direction and sign.
        btTransformUtil::integrateTransform(toBulletTransform(start), body.m_rigidBody->getLinearVelocity(),
                                            body.m_rigidBody->getAngularVelocity(), dt, reached);
        const elMatrix43 got = toEngineTransform(reached);
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(got.row[r].x, c.target.row[r].x, 1e-4f) << c.what << " row " << r;
            EXPECT_NEAR(got.row[r].y, c.target.row[r].y, 1e-4f) << c.what << " row " << r;
            EXPECT_NEAR(got.row[r].z, c.target.row[r].z, 1e-4f) << c.what << " row " << r;
        }
    }
}

TEST_F(PhysWorldTest, KinematicMoveWithoutTimeOnlyTeleports) {
    gaPhys body(12, "g");
    body.createSphereBody(1, at(0, 0, 0), 0, elVec3(1, 1, 1), elVec3());
    // With no step time there is no velocity to derive. The body is placed at the target in both
    // the engine's and Bullet's transform, and its velocity stays zero.
    stepTimeScaled = 0;
    body.moveTo(at(5, 0, 0));
    EXPECT_EQ(body.m_rigidBody->getLinearVelocity(), btVector3(0, 0, 0));
    EXPECT_EQ(body.m_transform.row[3], elVec3(5, 0, 0));
    EXPECT_EQ(body.m_rigidBody->getWorldTransform().getOrigin(), btVector3(5, 0, 0));
}

TEST_F(PhysWorldTest, KinematicBodyPushesWhatItTouches) {
    // With gravity off, the crate can only move if something pushes it.
    RecordingBody* crate = box(elVec3(0.5f, 0.5f, 0.5f), at(1.2f, 0, 0), 1);
    crate->setGravity(elVec3());
    gaPhys pusher(12, "pusher");
    pusher.createSphereBody(0.5f, at(0, 0, 0), 0, elVec3(1, 1, 1), elVec3());
    pusher.m_rigidBody->setCollisionFlags(pusher.m_rigidBody->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    pusher.m_rigidBody->setActivationState(DISABLE_DEACTIVATION);
    world->addBody(&pusher, 2, 253);
    for (int i = 1; i <= 30; ++i) {
        // The pusher's front face ends at 0.6 + 0.5 = 1.1, past the crate's near face at 0.7. The
        // crate must be pushed more than 0.1 to pass x = 1.3.
        pusher.moveTo(at(0.02f * float(i), 0, 0));
        world->step(true);
    }
    EXPECT_GT(crate->m_transform.row[3].x, 1.3f);
}

TEST_F(PhysWorldTest, SpeedAndInverseTransform) {
    gaPhys body(0, "b");
    body.createBoxBody(elVec3(1, 1, 1), at(1, 2, 3), 1, elVec3(1, 1, 1), elVec3());
    body.setLinearVelocity(elVec3(3, 4, 0));
    EXPECT_FLOAT_EQ(body.speed(), 5);
    elMatrix43 inverse;
    body.getInverseTransform(inverse);
    // The rotation is identity, so inverting only negates the translation (1,2,3).
    EXPECT_EQ(inverse.row[3], elVec3(-1, -2, -3));
    EXPECT_EQ(body.transformPointer(), &body.m_transform);
}
