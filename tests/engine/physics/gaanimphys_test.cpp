/*
 * Tests the animated physics object, a kinematic sphere body built around a visual. The sphere's
 * size comes from the model bounds the graphics device reports, scaled by the visual. The tests
 * check the body's flags and filter and that moving the object carries its visual along. They also
 * check that destroying the object gives back its reference to the visual and takes its body out
 * of the world.
 */
#include "engine/physics/gaanimphys.h"

#include <optional>

#include "physfixture.h"

#include "support/fakegraphicsdevice.h"

namespace {

// A device that knows the bounds of one model ("pole", 1 x 2 x 1) and counts
// whether the query asked to wait for the load.
class BoundsDevice : public FakeGraphicsDevice {
public:
    // Counts every query and records whether it asked for the load to finish. Only "pole" has
    // bounds.
    bool getModelBounds(const elModelResource& token, elVec3& first, elVec3& second, bool loadNow) override {
        ++queries;
        waited = loadNow;
        if (!(token == elModelResource("pole"))) return false;
        first = elVec3(1, 2, 1);
        second = elVec3(0, 1, 0);
        return true;
    }
    int queries = 0;
    bool waited = false;
};

// Scales only the y axis and puts the visual's origin in the translation row.
elSSP<elVisual3d> makeVisual(const char* model, float yScale, elVec3 origin) {
    elSSP<elVisual3d> visual(new elVisual3d());
    visual->model = elModelResource(model);
    visual->transform.scaleAxes(1, yScale, 1);
    visual->transform.row[3] = origin;
    return visual;
}

} // namespace

TEST_F(PhysWorldTest, AnimatedSphereAroundItsVisual) {
    struct Case { const char* what; const char* model; float yScale; bool device; float radius; };
    // The expected radius grows with the y scale, 0.98 at scale 1 to 2.94 at scale 3. With no
    // bounds or no device, the radius is 0.
    const Case cases[] = {
        {"2 units tall at scale 1", "pole", 1, true, 0.98f},
        {"2 units tall at scale 3", "pole", 3, true, 2.94f},
        {"model without bounds", "missing_model", 1, true, 0.0f},
        {"no graphics device", "pole", 1, false, 0.0f},
    };
    for (const Case& c : cases) {
        // The no-device case leaves this empty, so createBody runs with no device present.
        std::optional<BoundsDevice> device;
        if (c.device) device.emplace();
        elSSP<elVisual3d> visual = makeVisual(c.model, c.yScale, elVec3(4, 5, 6));
        gaAnimPhys anim(visual.get());
        // Two references, the test's and the animated object's, which keeps the visual alive.
        EXPECT_EQ(visual->useCount(), 2) << c.what;
        EXPECT_EQ(anim.visual(), visual.get()) << c.what;
        anim.createBody();
        if (device) {
            EXPECT_EQ(device->queries, 1) << c.what;
            // createBody queries the bounds exactly once and waits for the model to load.
            EXPECT_TRUE(device->waited) << c.what;
        }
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
    BoundsDevice device;
    elSSP<elVisual3d> visual = makeVisual("pole", 1, elVec3(0, 0, 0));
    {
        gaAnimPhys anim(visual.get());
        anim.createBody();
        stepTimeScaled = 1.0f / 120.0f;
        // A non-zero step time lets moveTo work out velocities. The visual's origin follows the
        // target at once.
        anim.moveTo(at(1, 0, 0));
        EXPECT_EQ(visual->transform.row[3], elVec3(1, 0, 0));
        EXPECT_TRUE(anim.isInWorld());
    }
    // Leaving the block gives up the object's reference to the visual and removes its body from
    // the world.
    EXPECT_EQ(visual->useCount(), 1);
    EXPECT_EQ(world->dynamicsWorld()->getNumCollisionObjects(), 0);
}
