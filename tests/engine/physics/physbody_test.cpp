#include "physfixture.h"

TEST_F(PhysWorldTest, CentreOfMassOffsetMakesACompound) {
    gaPhys a(0, "a");
    EXPECT_TRUE(a.createBoxBody(elVec3(1, 1, 1), at(0, 0, 0), 1, elVec3(1, 1, 1), elVec3(0, 0.5f, 0)));
    ASSERT_TRUE(a.m_shape->isCompound());
    auto* compound = static_cast<btCompoundShape*>(a.m_shape);
    ASSERT_EQ(compound->getNumChildShapes(), 1);
    EXPECT_EQ(compound->getChildTransform(0).getOrigin(), btVector3(0, 0.5f, 0));
    EXPECT_EQ(a.m_boundsCentre, elVec3(0, 0.5f, 0));

    gaPhys b(0, "b");
    EXPECT_FALSE(b.createBoxBody(elVec3(1, 1, 1), at(0, 0, 0), 1, elVec3(1, 1, 1), elVec3(0, 0.0000005f, 0)));
    EXPECT_EQ(b.m_shape->getShapeType(), BOX_SHAPE_PROXYTYPE);
    EXPECT_NEAR(b.m_boundsSize.x, 2.0f, 1e-5f);
}

TEST_F(PhysWorldTest, RigidBodySettings) {
    gaPhys body(0, "b");
    body.createSphereBody(0.5f, at(1, 2, 3), 2, elVec3(1, 2, 1), elVec3());
    btRigidBody* rb = body.m_rigidBody;
    EXPECT_FLOAT_EQ(rb->getFriction(), 0.1f);
    EXPECT_TRUE(rb->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    EXPECT_EQ(rb->getUserPointer(), &body);
    EXPECT_EQ(rb->getGravity(), btVector3(0, -25, 0));
    EXPECT_FLOAT_EQ(rb->getInvMass(), 0.5f);
    EXPECT_FLOAT_EQ(float(rb->getLocalInertia().y()), 2 * float(rb->getLocalInertia().x()));
    EXPECT_EQ(rb->getWorldTransform().getOrigin(), btVector3(1, 2, 3));
    // A body that has a shape refuses a second one and keeps what it has.
    btBoxShape spare(btVector3(1, 1, 1));
    btCollisionShape* before = body.m_shape;
    EXPECT_FALSE(body.createRigidBody(elVec3(), &spare, at(0, 0, 0), 1, elVec3(1, 1, 1)));
    EXPECT_EQ(body.m_shape, before);
}

TEST_F(PhysWorldTest, ShapeCreatorRunAgainKeepsTheRigidBodyInTheWorld) {
    gaPhys body(0, "b");
    body.createBoxBody(elVec3(1, 1, 1), at(0, 0, 0), 1, elVec3(1, 1, 1), elVec3());
    world->addBody(&body, 1, 1);
    btRigidBody* rb = body.m_rigidBody;
    body.createSphereBody(2, at(0, 1, 0), 1, elVec3(1, 1, 1), elVec3());
    EXPECT_EQ(body.m_rigidBody, rb);
    EXPECT_TRUE(body.isInWorld());
    EXPECT_EQ(rb->getCollisionShape()->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
}

TEST_F(PhysWorldTest, TransformsReachTheLibraryWithAxesAsRows) {
    gaPhys body(0, "b");
    elMatrix43 m;
    m.setRotationY(0.5f);
    m.row[3] = elVec3(1, 2, 3);
    body.createBoxBody(elVec3(1, 1, 1), m, 1, elVec3(1, 1, 1), elVec3());
    btTransform t;
    body.getWorldTransform(t);
    // The image of the x axis is row 0 of the engine matrix.
    const btVector3 x = t.getBasis() * btVector3(1, 0, 0);
    EXPECT_NEAR(x.x(), m.row[0].x, 1e-6f);
    EXPECT_NEAR(x.z(), m.row[0].z, 1e-6f);
    body.setWorldTransform(t);
    for (int r = 0; r < 4; ++r) {
        EXPECT_NEAR(body.m_transform.row[r].x, m.row[r].x, 1e-6f);
        EXPECT_NEAR(body.m_transform.row[r].z, m.row[r].z, 1e-6f);
    }
}

TEST_F(PhysWorldTest, ResetTransformStopsAMovingBody) {
    RecordingBody* b = box(elVec3(0.5f, 0.5f, 0.5f), at(0, 10, 0), 1);
    b->setLinearVelocity(elVec3(5, 0, 0));
    b->setAngularVelocity(elVec3(0, 3, 0));
    b->applyForce(elVec3(100, 0, 0), elVec3());
    b->m_linearVelocitySnapshot = elVec3(1, 1, 1);
    b->resetTransform(at(7, 1, 0));
    EXPECT_EQ(b->m_transform.row[3], elVec3(7, 1, 0));
    EXPECT_EQ(b->m_rigidBody->getLinearVelocity(), btVector3(0, 0, 0));
    EXPECT_EQ(b->m_rigidBody->getAngularVelocity(), btVector3(0, 0, 0));
    EXPECT_EQ(b->m_linearVelocitySnapshot, elVec3());
    EXPECT_EQ(b->m_rigidBody->getTotalForce(), btVector3(0, 0, 0));
    EXPECT_EQ(b->m_rigidBody->getCenterOfMassPosition(), btVector3(7, 1, 0));
}

TEST_F(PhysWorldTest, VelocitySnapshotIsTakenAtTheFirstContactOfATick) {
    RecordingBody* b = box(elVec3(0.5f, 0.5f, 0.5f), at(0, 10, 0), 1);
    b->setLinearVelocity(elVec3(1, 0, 0));
    ++elPhysWorld::tickCount;
    b->onContactAdded(nullptr);
    b->setLinearVelocity(elVec3(2, 0, 0));
    b->onContactAdded(nullptr);
    EXPECT_EQ(b->m_linearVelocitySnapshot, elVec3(1, 0, 0));
    ++elPhysWorld::tickCount;
    b->onContactAdded(nullptr);
    EXPECT_EQ(b->m_linearVelocitySnapshot, elVec3(2, 0, 0));
}

TEST_F(PhysWorldTest, FallingBodyHitsTheGroundAndSnapshotsItsImpactVelocity) {
    box(elVec3(10, 1, 10), at(0, -1, 0), 0);
    RecordingBody* b = box(elVec3(0.5f, 0.5f, 0.5f), at(0, 2, 0), 1);
    int steps = 0;
    while (b->m_linearVelocitySnapshot == elVec3() && steps < 240) {
        stepTimes(1);
        ++steps;
    }
    EXPECT_LT(b->m_linearVelocitySnapshot.y, -5.0f);  // taken before the solver stopped it
    stepTimes(120);
    EXPECT_NEAR(b->m_transform.row[3].y, 0.5f, 0.05f);
}

TEST_F(PhysWorldTest, SimulationEnableTable) {
    struct Case { int state; bool enable; int expected; };
    const Case cases[] = {
        {ACTIVE_TAG, false, DISABLE_SIMULATION},
        {ISLAND_SLEEPING, false, DISABLE_SIMULATION},
        {DISABLE_DEACTIVATION, false, DISABLE_DEACTIVATION},
        {DISABLE_SIMULATION, true, ISLAND_SLEEPING},
        {ACTIVE_TAG, true, ACTIVE_TAG},
    };
    gaPhys body(0, "b");
    body.createBoxBody(elVec3(1, 1, 1), at(0, 0, 0), 1, elVec3(1, 1, 1), elVec3());
    for (const Case& c : cases) {
        body.m_rigidBody->forceActivationState(c.state);
        body.setSimulationEnabled(c.enable);
        EXPECT_EQ(body.m_rigidBody->getActivationState(), c.expected) << c.state << " " << c.enable;
    }
    body.m_rigidBody->forceActivationState(DISABLE_DEACTIVATION);
    body.putToSleep();
    EXPECT_EQ(body.m_rigidBody->getActivationState(), DISABLE_DEACTIVATION);
    body.m_rigidBody->forceActivationState(ACTIVE_TAG);
    body.putToSleep();
    EXPECT_EQ(body.m_rigidBody->getActivationState(), ISLAND_SLEEPING);
}

TEST_F(PhysWorldTest, ResponsesAndMass) {
    gaPhys body(0, "b");
    body.createBoxBody(elVec3(1, 1, 1), at(0, 0, 0), 4, elVec3(1, 1, 1), elVec3());
    EXPECT_EQ(body.linearResponse(elVec3(2, 0, 0)), elVec3(0.5f, 0, 0));
    body.setMass(0, elVec3(1, 1, 1));
    EXPECT_EQ(body.linearResponse(elVec3(2, 0, 0)), elVec3(0, 0, 0));
    EXPECT_EQ(body.angularResponse(elVec3(0, 1, 0)), elVec3(0, 0, 0));
    gaPhys empty(0, "e");
    empty.setMass(3, elVec3(1, 1, 1));
    EXPECT_EQ(empty.m_mass, 0.0f);
    EXPECT_EQ(empty.getGravity(), elVec3(0, -25, 0));
}

TEST_F(PhysWorldTest, DestroyingABodyStillInTheWorldLeavesTheWorldUsable) {
    {
        auto* body = new elPhysBody(0, elPhysName("plain"));
        body->createBoxBody(elVec3(1, 1, 1), at(0, 3, 0), 1, elVec3(1, 1, 1), elVec3());
        world->addBody(body, 1, 0xFFFF);
        delete body;
    }
    EXPECT_EQ(world->dynamicsWorld()->getNumCollisionObjects(), 0);
    stepTimes(2);
}

// A body whose shape changes while it touches another must not keep the
// collision algorithm made for its old shape: a convex-pair algorithm handed
// a compound finds no contacts, and the body sinks through the ground.
TEST_F(PhysWorldTest, ShapeChangedWhileTouchingGetsFreshCollisionAlgorithms) {
    RecordingBody* ground = box(elVec3(5, 0.5f, 5), at(0, -0.5f, 0), 0);
    auto ball = std::make_unique<RecordingBody>("ball");
    ball->createSphereBody(0.5f, at(0, 0.45f, 0), 1, elVec3(1, 1, 1), elVec3());
    world->addBody(ball.get(), 1, 0xFFFF);
    ball->m_listens = true;
    stepTimes(4);
    ASSERT_FALSE(ball->sets.empty());

    // Now a box wrapped in a compound for its centre of mass, reaching into the ground.
    EXPECT_TRUE(ball->createBoxBody(elVec3(0.5f, 0.5f, 0.5f), ball->m_transform, 1, elVec3(1, 1, 1),
                                    elVec3(0, -0.1f, 0)));
    EXPECT_TRUE(ball->isInWorld());
    ball->sets.clear();
    stepTimes(60);
    ASSERT_FALSE(ball->sets.empty());
    EXPECT_EQ(ball->sets.back().partner, ground);
    // Rests on the ground: the box's bottom (0.6 below the origin) near 0.
    EXPECT_NEAR(ball->m_transform.row[3].y, 0.6f, 0.05f);
    world->removeBody(ball.get());
}

// A static body is never refreshed by the steps: when a creator gives it a
// larger shape in the world, its bounds must grow with it at once.
TEST_F(PhysWorldTest, StaticBodyGivenALargerShapeIsFoundOverItsWholeShape) {
    RecordingBody* ground = box(elVec3(0.1f, 0.1f, 0.1f), at(0, 0, 0), 0);
    stepTimes(1);
    ground->createBoxBody(elVec3(5, 0.5f, 5), at(0, 0, 0), 0, elVec3(1, 1, 1), elVec3());
    std::vector<elPhysRayHit> hits;
    EXPECT_TRUE(world->rayTestAll(elVec3(3, 5, 3), elVec3(3, -5, 3), hits, 0xFFFF, nullptr));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].body, ground);
    EXPECT_NEAR(hits[0].point.y, 0.5f, 1e-3f);
}

TEST_F(PhysWorldTest, AnEmptyHullStillCollidesWithoutFailing) {
    box(elVec3(10, 1, 10), at(0, -1, 0), 0);
    auto hull = std::make_unique<RecordingBody>("hull");
    hull->createConvexHullBody({}, at(0, 2, 0), 1.0f, elVec3(1, 1, 1), elVec3());
    ASSERT_TRUE(hull->rigidBody());
    world->addBody(hull.get(), 1, 0xFFFF);
    RecordingBody* body = hull.get();
    bodies.push_back(std::move(hull));
    stepTimes(240);
    // Resting on the ground on its margin.
    EXPECT_NEAR(body->m_transform.row[3].y, 0.0f, 0.1f);
}

// A crash course crate on the ground plane of a level without landscape: its
// friction of 3 on the plane's 0.1 holds it against a steady push of 2000 N
// (0.3 of its weight, 8000 N). Given friction 0 while it rests there, the same
// push slides it along at once; given its friction back as it slides, it stops.
TEST_F(PhysWorldTest, FrictionSetOnATouchingBodyActsOnTheContactsItHolds) {
    gaPhys ground(2, "Landscape");
    ground.createPlaneBody(elVec3(0, 1, 0), 0.0f);
    world->addBody(&ground, 4, 0x7FFF);
    RecordingBody* crate = box(elVec3(1, 1, 1), at(0, 1, 0), 320);
    crate->setFriction(3.0f);
    stepTimes(30);
    auto push = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            crate->applyForce(elVec3(2000, 0, 0), elVec3());
            stepTimes(1);
        }
    };
    push(60);
    EXPECT_LT(crate->m_transform.row[3].x, 0.01f) << "held by its friction";
    crate->setFriction(0.0f);
    push(60);
    EXPECT_GT(crate->m_transform.row[3].x, 0.5f) << "slides under the push";
    const float sliding = float(crate->rigidBody()->getLinearVelocity().length());
    EXPECT_GT(sliding, 2.0f);
    crate->setFriction(3.0f);
    stepTimes(120);
    EXPECT_LT(float(crate->rigidBody()->getLinearVelocity().length()), 0.05f) << "stopped by its friction";
    world->removeBody(&ground);
}
