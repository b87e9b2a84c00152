#include "engine/physics/gaanimphys.h"
#include "physfixture.h"

namespace {

class FakeVisual : public gaAnimVisual {
public:
    FakeVisual(elVec3 size, bool available) : m_size(size), m_available(available) {}
    const elMatrix43& worldTransform() const override { return m_transform; }
    void setWorldTransform(const elMatrix43& m) override {
        m_transform = m;
        ++moves;
    }
    bool modelSize(elVec3& size) override {
        size = m_size;
        return m_available;
    }
    elMatrix43 m_transform;
    elVec3 m_size;
    bool m_available;
    int moves = 0;
};

} // namespace

TEST_F(PhysWorldTest, AnimatedSphereAroundItsVisual) {
    struct Case { const char* what; elVec3 size; float yScale; bool available; float radius; };
    const Case cases[] = {
        {"2 units tall at scale 1", elVec3(1, 2, 1), 1, true, 0.98f},
        {"2 units tall at scale 3", elVec3(1, 2, 1), 3, true, 2.94f},
        {"no bounds", elVec3(5, 5, 5), 1, false, 0.0f},
    };
    for (const Case& c : cases) {
        elSSP<FakeVisual> visual(new FakeVisual(c.size, c.available));
        visual->m_transform.scaleAxes(1, c.yScale, 1);
        visual->m_transform.row[3] = elVec3(4, 5, 6);
        gaAnimPhys anim(visual.get());
        EXPECT_EQ(visual->useCount(), 2) << c.what;
        anim.createBody();
        EXPECT_NEAR(anim.radius(), c.radius, 1e-5f) << c.what;
        EXPECT_EQ(anim.kind(), 12);
        btRigidBody* rb = anim.m_rigidBody;
        EXPECT_TRUE(rb->isKinematicObject()) << c.what;
        EXPECT_EQ(rb->getActivationState(), DISABLE_DEACTIVATION) << c.what;
        EXPECT_FALSE(rb->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) << c.what;
        EXPECT_EQ(rb->getBroadphaseHandle()->m_collisionFilterGroup, 2) << c.what;
        EXPECT_EQ(rb->getBroadphaseHandle()->m_collisionFilterMask, 253) << c.what;
        EXPECT_EQ(anim.m_transform.row[3], elVec3(4, 5, 6)) << c.what;
    }
}

TEST_F(PhysWorldTest, AnimatedObjectMovesItsVisualAndReleasesIt) {
    elSSP<FakeVisual> visual(new FakeVisual(elVec3(1, 2, 1), true));
    {
        gaAnimPhys anim(visual.get());
        anim.createBody();
        const int before = visual->moves;
        stepTimeScaled = 1.0f / 120.0f;
        anim.moveTo(at(1, 0, 0));
        EXPECT_EQ(visual->moves, before + 1);
        EXPECT_EQ(visual->m_transform.row[3], elVec3(1, 0, 0));
        EXPECT_TRUE(anim.isInWorld());
    }
    EXPECT_EQ(visual->useCount(), 1);
    EXPECT_EQ(world->dynamicsWorld()->getNumCollisionObjects(), 0);
}
