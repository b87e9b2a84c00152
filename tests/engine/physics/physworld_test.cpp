/*
 * Checks the physics world built by the PhysWorldTest fixture: its fixed-step settings and
 * sub-step cap, how contact sets reach bodies that listen, which pairs the collision dispatcher
 * lets through, radial impulses, the table of body names, and how bodies enter and leave the
 * world. Most tests place boxes with box(half extents, transform, mass), where mass 0 makes a body
 * immovable. They then call stepTimes to advance whole frames and read back what RecordingBody
 * collected in sets, or what Bullet's dispatcher holds. The world is the singleton reached through
 * elPhysWorld::instance. A body built as gaPhys enters the name table at once, so findBody sees it
 * even when it was never added to the simulation.
 */
#include <cmath>
#include <string>

#include "physfixture.h"

TEST(PhysWorldSteps, MaximumSubStepsFollowTheFixedStep) {
    struct Case { float rate; int32_t expected; };
    // Each expected count is the rate divided by 15: a 1/120 s step allows 8 sub-steps, 1/90 s
    // allows 6, 1/30 s allows 2 and 1/15 s still allows 1.
    const Case cases[] = {{120, 8}, {90, 6}, {60, 4}, {30, 2}, {15, 1}};
    for (const Case& c : cases) EXPECT_EQ(elPhysWorld::maxSubStepsFor(1.0f / c.rate), c.expected) << c.rate;
}

TEST_F(PhysWorldTest, ConstructionSettings) {
    // 8 is the cap the table above gives for a 1/120 s step, which is the fixed step the frame
    // test below implies.
    EXPECT_EQ(world->maxSubSteps(), 8);
    EXPECT_EQ(world->getGravity(), elVec3(0, -25, 0));
    const btContactSolverInfo& info = world->dynamicsWorld()->getSolverInfo();
    EXPECT_EQ(info.m_numIterations, 6);
    // The solver mode is compared as one raw number, so any change to the flags the world enables
    // changes it.
    EXPECT_EQ(info.m_solverMode, 276);
    // 0.15 is the error reduction used by contacts that carry none of their own; the contact tests
    // below rely on it.
    EXPECT_FLOAT_EQ(info.m_erp2, 0.15f);
    EXPECT_EQ(info.m_splitImpulse, 0);
    // Building the fixture's world registers it as the singleton that other code reaches through
    // instance().
    EXPECT_EQ(elPhysWorld::instance(), world.get());
}

TEST_F(PhysWorldTest, LongFrameRunsAtMostTheMaximumInternalSteps) {
    struct Case { float frame; uint32_t ticks; };
    // A 1/120 s frame is one step and 1/60 s is two, so the fixed step is 1/120 s; 0.2 s would
    // need 24 steps but is cut to the cap of 8.
    const Case cases[] = {{1.0f / 120.0f, 1}, {1.0f / 60.0f, 2}, {0.2f, 8}};
    for (const Case& c : cases) {
        // step takes its frame length from the fixture's stepTimeScaled.
        stepTimeScaled = c.frame;
        // tickCount is a static count of internal steps, so the difference isolates this one call.
        const uint32_t before = elPhysWorld::tickCount;
        world->step(true);
        EXPECT_EQ(elPhysWorld::tickCount - before, c.ticks) << c.frame;
    }
}

TEST_F(PhysWorldTest, BothListenersGetTheirOwnSetWithOpposedNormals) {
    RecordingBody* ground = box(elVec3(10, 1, 10), at(0, -1, 0), 0);
    // The ground's top face is at y 0 and the crate's bottom at -0.02, so the two overlap from the
    // first step.
    RecordingBody* crate = box(elVec3(0.5f, 0.5f, 0.5f), at(0, 0.48f, 0), 1);
    ground->m_listens = true;
    crate->m_listens = true;
    stepTimes(3);
    ASSERT_FALSE(crate->sets.empty());
    // Both listeners hear of each contact, and the lists pair up by index: set i of the crate
    // mirrors set i of the ground.
    ASSERT_EQ(crate->sets.size(), ground->sets.size());
    for (size_t i = 0; i < crate->sets.size(); ++i) {
        const elPhysContactSet& mine = crate->sets[i];
        const elPhysContactSet& theirs = ground->sets[i];
        EXPECT_EQ(mine.partner, ground);
        EXPECT_EQ(theirs.partner, crate);
        ASSERT_EQ(mine.contacts.size(), theirs.contacts.size());
        for (size_t c = 0; c < mine.contacts.size(); ++c) {
            EXPECT_NEAR(mine.contacts[c].normal.y, 1.0f, 1e-4f);  // from the ground towards the crate
            // Each side gets the normal pointing from its partner towards itself and the same
            // impulse, with points in its own local frame.
            EXPECT_EQ(theirs.contacts[c].normal, -mine.contacts[c].normal);
            EXPECT_EQ(theirs.contacts[c].impulse, mine.contacts[c].impulse);
            // Half extent 0.5 puts the crate's bottom at -0.5 in its own frame, and half extent 1
            // puts the ground's top at 1 in the ground's frame.
            EXPECT_NEAR(mine.contacts[c].localPoint.y, -0.5f, 0.05f);  // the crate's bottom face
            EXPECT_NEAR(theirs.contacts[c].localPoint.y, 1.0f, 0.05f);  // the ground's top face
        }
    }
}

TEST_F(PhysWorldTest, OnlyListenersAreTold) {
    RecordingBody* ground = box(elVec3(10, 1, 10), at(0, -1, 0), 0);
    RecordingBody* crate = box(elVec3(0.5f, 0.5f, 0.5f), at(0, 0.48f, 0), 1);
    crate->m_listens = true;
    stepTimes(3);
    EXPECT_FALSE(crate->sets.empty());
    // The ground takes part in the contact, but with m_listens unset it receives nothing.
    EXPECT_TRUE(ground->sets.empty());
}

TEST_F(PhysWorldTest, TouchingWithoutPushingTellsNobody) {
    RecordingBody* ground = box(elVec3(10, 1, 10), at(0, -1, 0), 0);
    auto ball = std::make_unique<RecordingBody>("ball");
    RecordingBody* crate = ball.get();
    // A sphere of radius 0.5 centred at 0.505 stops 0.005 above the ground: close enough for a
    // manifold, with no overlap.
    crate->createSphereBody(0.5f, at(0, 0.505f, 0), 1, elVec3(1, 1, 1), elVec3());
    world->addBody(crate, 1, 0xFFFF);
    // The fixture's bodies list takes ownership, so the ball lives until the fixture is torn down.
    bodies.push_back(std::move(ball));
    // With gravity off, nothing drives the ball into the ground, so the contact carries no push.
    crate->setGravity(elVec3(0, 0, 0));
    ground->m_listens = true;
    crate->m_listens = true;
    stepTimes(2);
    int points = 0;
    btDispatcher* dispatcher = world->dynamicsWorld()->getDispatcher();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
        points += dispatcher->getManifoldByIndexInternal(i)->getNumContacts();
    EXPECT_GT(points, 0);  // the manifold exists
    // A manifold with points is not enough to report a set; with nothing pushing, neither listener
    // hears of it.
    EXPECT_TRUE(crate->sets.empty());
    EXPECT_TRUE(ground->sets.empty());
}

TEST_F(PhysWorldTest, DispatcherFilter) {
    RecordingBody* staticBox = box(elVec3(1, 1, 1), at(0, 0, 0), 0);
    RecordingBody* kinematic = box(elVec3(1, 1, 1), at(0, 0, 0), 0);
    // Mass 0 with the kinematic flag gives a kinematic body; without the flag, a mass 0 box is
    // static.
    kinematic->m_rigidBody->setCollisionFlags(kinematic->m_rigidBody->getCollisionFlags() |
                                              btCollisionObject::CF_KINEMATIC_OBJECT);
    RecordingBody* kinematic2 = box(elVec3(1, 1, 1), at(0, 0, 0), 0);
    kinematic2->m_rigidBody->setCollisionFlags(kinematic2->m_rigidBody->getCollisionFlags() |
                                               btCollisionObject::CF_KINEMATIC_OBJECT);
    RecordingBody* dynamicA = box(elVec3(1, 1, 1), at(0, 0, 0), 1);
    RecordingBody* dynamicB = box(elVec3(1, 1, 1), at(0, 0, 0), 1);
    RecordingBody* sleeper = box(elVec3(1, 1, 1), at(0, 0, 0), 1);
    // Activation states are forced directly, so the filter sees them without any step.
    sleeper->m_rigidBody->forceActivationState(ISLAND_SLEEPING);
    RecordingBody* disabled = box(elVec3(1, 1, 1), at(0, 0, 0), 1);
    disabled->m_rigidBody->forceActivationState(DISABLE_SIMULATION);
    struct Case { const char* what; RecordingBody* a; RecordingBody* b; bool expected; };
    // By these cases a pair is refused when neither side is dynamic, and a sleeping body pairs
    // with an active one but not with a disabled one.
    const Case cases[] = {
        {"kinematic and static", kinematic, staticBox, false},
        {"two kinematic", kinematic, kinematic2, false},
        {"dynamic and static", dynamicA, staticBox, true},
        {"dynamic and kinematic", dynamicA, kinematic, true},
        {"two dynamic", dynamicA, dynamicB, true},
        {"sleeping and disabled", sleeper, disabled, false},
        {"sleeping and active", sleeper, dynamicA, true},
    };
    // The cast relies on the world having installed its own elPhysCollisionDispatcher as Bullet's
    // dispatcher.
    auto* dispatcher = static_cast<elPhysCollisionDispatcher*>(world->dynamicsWorld()->getDispatcher());
    for (const Case& c : cases)
        EXPECT_EQ(dispatcher->needsCollision(c.a->m_rigidBody, c.b->m_rigidBody), c.expected) << c.what;
}

TEST_F(PhysWorldTest, KinematicAgainstStaticMakesNoContacts) {
    box(elVec3(2, 2, 2), at(0, 0, 0), 0);
    // The kinematic box at x 0.5 lies inside the static box, so only the filter keeps a manifold
    // from forming.
    RecordingBody* k = box(elVec3(1, 1, 1), at(0.5f, 0, 0), 0);
    k->m_rigidBody->setCollisionFlags(k->m_rigidBody->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    k->m_listens = true;
    stepTimes(2);
    // The count is zero, not merely free of contacts: the filtered pair never gets a manifold at
    // all.
    EXPECT_EQ(world->dynamicsWorld()->getDispatcher()->getNumManifolds(), 0);
    EXPECT_TRUE(k->sets.empty());
}

// Velocity change of a free body of the given mass after the radial impulse.
class RadialImpulseTest : public PhysWorldTest {
protected:
    // Velocity is read right after applyRadialImpulse with no step in between; removing the body
    // keeps it out of the next call's impulse.
    elVec3 push(const elVec3& position, float mass, float inner, float outer, float strength) {
        RecordingBody* b = box(elVec3(0.5f, 0.5f, 0.5f), at(position.x, position.y, position.z), mass);
        b->setGravity(elVec3());
        world->applyRadialImpulse(elVec3(0, 0, 0), inner, outer, strength);
        const btVector3 v = b->m_rigidBody->getLinearVelocity();
        world->removeBody(b);
        return elVec3(float(v.x()), float(v.y()), float(v.z()));
    }
};

TEST_F(RadialImpulseTest, ImpulseTable) {
    const float k = 10;
    // turn is the angle in radians by which an impulse is turned towards straight up; an impulse
    // already closer to up than that ends straight up.
    const float turn = 0.5235988f;
    struct Case {
        const char* what;
        elVec3 position;
        float mass;
        float length;        // expected impulse length before the turn
        float angleFromUp;   // its angle from straight up before the turn
    };
    // Past the inner radius the strength falls with squared distance: at 3 it is 10 × (1 − (9 −
    // 4)/(16 − 4)) = 10 × 7/12 ≈ 5.83, while at or inside 2 the full k applies.
    const Case cases[] = {
        // (0, 0, 0) gives direction (0, 0, 1): (0, mass clamped to [3, 8], k).
        {"at the centre, mass 2", elVec3(0, 0, 0), 2, std::sqrt(9.0f + k * k), std::atan2(k, 3.0f)},
        {"horizontal push, mass 2", elVec3(1, 0, 0), 2, std::sqrt(9.0f + k * k), std::atan2(k, 3.0f)},
        {"horizontal push, mass 10", elVec3(1, 0, 0), 10, std::sqrt(64.0f + k * k), std::atan2(k, 8.0f)},
        {"on the inner radius", elVec3(0, 2, 0), 1, k, 0},
        {"between the radii", elVec3(0, 3, 0), 1, k * (1 - (9.0f - 4.0f) / (16.0f - 4.0f)), 0},
        {"within 30 degrees of up", elVec3(0.5f, 1.5f, 0), 1, k, std::atan2(0.5f, 1.5f)},
    };
    for (const Case& c : cases) {
        // Every case uses inner radius 2, outer radius 4 and strength k.
        const elVec3 dv = push(c.position, c.mass, 2, 4, k);
        // The body starts at rest, so mass times the velocity change gives back the impulse.
        const elVec3 impulse = dv * c.mass;
        EXPECT_NEAR(impulse.length(), c.length, 1e-3f) << c.what;
        // Example: mass 2 at (1, 0, 0) starts atan2(10, 3) ≈ 1.279 from up and should end at 1.279
        // − 0.524 ≈ 0.756; (0.5, 1.5, 0) starts ≈ 0.322 from up, which is under turn, so it ends
        // at 0.
        const float expectedAngle = c.angleFromUp > turn ? c.angleFromUp - turn : 0.0f;
        // min stops rounding from pushing the cosine above 1, where acos would give NaN.
        const float angle = std::acos(std::min(1.0f, impulse.y / impulse.length()));
        EXPECT_NEAR(angle, expectedAngle, 1e-3f) << c.what;
    }
}

TEST_F(RadialImpulseTest, NothingAtOrBeyondTheOuterRadiusAndNothingForStaticBodies) {
    // Distance exactly 4 equals the outer radius and already gives nothing.
    EXPECT_EQ(push(elVec3(4, 0, 0), 1, 2, 4, 10), elVec3());
    EXPECT_EQ(push(elVec3(0, 9, 0), 1, 2, 4, 10), elVec3());
    // Mass 0 makes the box static, so it takes no velocity even inside the inner radius.
    EXPECT_EQ(push(elVec3(0, 1, 0), 0, 2, 4, 10), elVec3());
}

TEST_F(PhysWorldTest, BodiesHaveUniqueNamesInTheTable) {
    gaPhys a(0, "crate");
    gaPhys b(0, "Crate");
    gaPhys c(0, nullptr);
    EXPECT_NE(a.name(), b.name());
    // b's name is "crate_" plus the count taken when b was built, one less than after c: "Crate"
    // comes out lower-cased and, because it clashes with a's name, gets a suffix.
    EXPECT_EQ(std::string(b.name().c_str()), "crate_" + std::to_string(elObjCounter<elPhysBody>::constructedCount() - 1));
    // A null name becomes "_" plus the construction count, so it is still unique.
    EXPECT_EQ(std::string(c.name().c_str()), "_" + std::to_string(elObjCounter<elPhysBody>::constructedCount()));
    EXPECT_EQ(world->findBody(a.name()), &a);
    EXPECT_EQ(world->findBody(b.name()), &b);
    EXPECT_EQ(world->findBody(c.name()), &c);
    const elPhysName old = b.name();
    // setName moves the body to a new entry: the old name no longer finds it, and the new name
    // also gets a "_" suffix.
    b.setName(elPhysName("door"));
    EXPECT_EQ(world->findBody(old), nullptr);
    EXPECT_EQ(world->findBody(b.name()), &b);
    EXPECT_EQ(std::string(b.name().c_str()).rfind("door_", 0), 0u);
}

TEST_F(PhysWorldTest, DestroyedBodyLeavesTheTable) {
    elPhysName name;
    {
        // The body's destructor takes its name out of the table, so a later lookup returns null
        // instead of the destroyed body.
        gaPhys a(0, "gone");
        name = a.name();
        EXPECT_NE(world->findBody(name), nullptr);
    }
    EXPECT_EQ(world->findBody(name), nullptr);
}

TEST_F(PhysWorldTest, AddingAndReAddingKeepGroupMaskAndGravity) {
    gaPhys body(0, "b");
    body.createBoxBody(elVec3(1, 1, 1), at(0, 5, 0), 1, elVec3(1, 1, 1), elVec3());
    body.setGravity(elVec3(0, -3, 0));
    // Adding the body to the world must not replace its own gravity of -3 with the world's -25.
    world->addBody(&body, 2, 5);
    EXPECT_EQ(body.getGravity(), elVec3(0, -3, 0));
    // reAddToWorld enters the body again with the group and mask it was last added with.
    body.reAddToWorld();
    ASSERT_TRUE(body.isInWorld());
    EXPECT_EQ(body.m_rigidBody->getBroadphaseHandle()->m_collisionFilterGroup, 2);
    EXPECT_EQ(body.m_rigidBody->getBroadphaseHandle()->m_collisionFilterMask, 5);
    EXPECT_EQ(body.getGravity(), elVec3(0, -3, 0));

    gaPhys outside(0, "o");
    outside.createBoxBody(elVec3(1, 1, 1), at(0, 5, 0), 1, elVec3(1, 1, 1), elVec3());
    EXPECT_FALSE(outside.isInWorld());
    // A body that was never added is entered with group 0 and mask 0.
    outside.reAddToWorld();
    ASSERT_TRUE(outside.isInWorld());
    EXPECT_EQ(outside.m_rigidBody->getBroadphaseHandle()->m_collisionFilterGroup, 0);
    EXPECT_EQ(outside.m_rigidBody->getBroadphaseHandle()->m_collisionFilterMask, 0);
}

// Adding a body that is already in the world moves it to the new group and
// mask; it must not enter the world twice (a second entry would outlive the
// body's removal and leave the world a deleted object).
TEST_F(PhysWorldTest, AddingABodyTwiceKeepsOneEntryWithTheLatestFilter) {
    btDiscreteDynamicsWorld* dynamics = world->dynamicsWorld();
    const int before = dynamics->getNumCollisionObjects();
    {
        gaPhys body(0, "twice");
        body.createBoxBody(elVec3(1, 1, 1), at(0, 5, 0), 1, elVec3(1, 1, 1), elVec3());
        world->addBody(&body, 1, 1);
        world->addBody(&body, 2, 6);
        EXPECT_EQ(dynamics->getNumCollisionObjects(), before + 1);
        EXPECT_EQ(body.m_rigidBody->getBroadphaseHandle()->m_collisionFilterGroup, 2);
        EXPECT_EQ(body.m_rigidBody->getBroadphaseHandle()->m_collisionFilterMask, 6);
    }  // removed and destroyed
    EXPECT_EQ(dynamics->getNumCollisionObjects(), before);
    stepTimes(2);
}

TEST_F(PhysWorldTest, BodiesWithoutRigidBodyAreIgnored) {
    gaPhys empty(0, "e");
    // On a body without a rigid body, addBody, removeBody and removeBody(nullptr) have no effect;
    // the test passes by not crashing and by the body staying out of the world.
    world->addBody(&empty, 1, 1);
    world->removeBody(&empty);
    world->removeBody(nullptr);
    EXPECT_FALSE(empty.isInWorld());
    EXPECT_FALSE(empty.hasRigidBody());
    // The radial impulse has to pass over bodies that have no rigid body.
    world->applyRadialImpulse(elVec3(), 1, 2, 3);
}

TEST_F(PhysWorldTest, ContactsAgainstImmovableBodiesUseTheirOwnErrorReduction) {
    box(elVec3(10, 1, 10), at(0, -1, 0), 0);                       // static ground
    // The crate's bottom is 0.05 into the ground, and the top box's bottom at 0.9 is 0.05 into the
    // crate's top at 0.95.
    RecordingBody* crate = box(elVec3(0.5f, 0.5f, 0.5f), at(0, 0.45f, 0), 1);
    RecordingBody* top = box(elVec3(0.5f, 0.5f, 0.5f), at(0, 1.4f, 0), 1);  // resting on the crate
    stepTimes(2);
    btDispatcher* dispatcher = world->dynamicsWorld()->getDispatcher();
    int againstGround = 0, between = 0;
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        // This matches a manifold between the two dynamic boxes in either order; every other
        // manifold here involves the static ground.
        const bool dynamicPair = (m->getBody0() == crate->m_rigidBody || m->getBody0() == top->m_rigidBody) &&
                                 (m->getBody1() == crate->m_rigidBody || m->getBody1() == top->m_rigidBody);
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            // Contacts with their own error reduction carry this flag; the others fall back to the
            // solver's 0.15.
            const bool own = (pt.m_contactPointFlags & BT_CONTACT_FLAG_HAS_CONTACT_ERP) != 0;
            if (dynamicPair) {
                EXPECT_FALSE(own);
                ++between;
            } else {
                EXPECT_TRUE(own);
                EXPECT_FLOAT_EQ(float(pt.m_contactERP), 0.35f);
                ++againstGround;
            }
        }
    }
    // Both counts must be positive, so neither branch passes with nothing checked.
    EXPECT_GT(againstGround, 0);
    EXPECT_GT(between, 0);
}

TEST_F(PhysWorldTest, PenetrationIntoTheGroundIsCorrectedAtTheStaticRate) {
    // One step of positional correction: the push-out speed follows the error
    // reduction of the contact (0.35 against an immovable body, 0.15 otherwise).
    box(elVec3(10, 1, 10), at(0, -1, 0), 0);
    // A bottom at -0.1 against the ground's top at 0 gives the 0.1 depth used below.
    RecordingBody* crate = box(elVec3(0.5f, 0.5f, 0.5f), at(0, 0.4f, 0), 1);
    crate->setGravity(elVec3());
    stepTimes(1);
    const float pushed = float(crate->m_rigidBody->getLinearVelocity().y());
    const float depth = 0.1f;
    // The expected push-out speed is 0.35 × 0.1 × 120 = 4.2 per second, give or take a quarter
    // (1.05); the 0.15 rate would give 1.8, which falls outside.
    EXPECT_NEAR(pushed, 0.35f * depth * 120.0f, 0.35f * depth * 120.0f * 0.25f);
}
