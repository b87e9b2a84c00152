// The level's spinning obstacles push the wheels standing on them round their
// turn: the push follows the spin's direction, needs a strength, and only the
// spinner's own body counts.
#include <cmath>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "game/vehicle/handling/vehiclewheel.h"
#include "game/vehicle/vehiclefixture.h"

namespace {

struct SpinnerCase {
    float spin;
    float strength;
    bool onSpinner;
    int direction;  // sign of the car's z velocity after the push; 0 none
};

std::vector<gaVehiclePhys::Spinner> g_spinners;

void testSpinners(std::vector<gaVehiclePhys::Spinner>& out) { out = g_spinners; }

class SpinnerTest : public VehicleWorldTest, public ::testing::WithParamInterface<SpinnerCase> {
protected:
    void TearDown() override {
        gaVehiclePhys::collectSpinners = nullptr;
        g_spinners.clear();
        VehicleWorldTest::TearDown();
    }
};

// The car stands 5 m out along +x from the spinner's axis, facing +z: a
// positive spin pushes it toward -z, a negative one toward +z, with
// spin^2 x strength x r less 0.6 of its weight per wheel on the spinner.
TEST_P(SpinnerTest, WheelsOnASpinnerArePushedAlongItsTurn) {
    const SpinnerCase& c = GetParam();
    // Spinners are kinematic bodies; the wheels remember only those under them.
    gaPhys* ground = flatGround(0.0f, 0, 200.0f);
    ground->rigidBody()->setCollisionFlags(ground->rigidBody()->getCollisionFlags() |
                                           btCollisionObject::CF_KINEMATIC_OBJECT);
    gaVehiclePhys* car = sampleVehicle("quontel", 0, placeAt(5.0f, 0.6f, 0.0f));
    for (int i = 0; i < 60; ++i) physicsStep();
    ASSERT_EQ(4, car->wheelsOnGround);
    gaVehiclePhys::Spinner spinner;
    spinner.body = c.onSpinner ? ground : nullptr;
    spinner.strength = c.strength;
    spinner.spin = c.spin;
    g_spinners = {spinner};
    gaVehiclePhys::collectSpinners = &testSpinners;
    btRigidBody* body = car->rigidBody();
    body->clearForces();
    car->pushBySpinners();
    const btVector3 f = body->getTotalForce();
    if (c.direction == 0) {
        EXPECT_FLOAT_EQ(0.0f, float(f.length()));
        return;
    }
    // Each wheel pushes along z by its own distance from the axis.
    const float weight = (car->getGravity() * car->m_mass).length();
    float expected = 0.0f;
    for (gaVehicleWheel* w : car->wheels) {
        const elVec3 p = w->worldAttachPoint(car->m_transform, 0.0f);
        const float r = std::sqrt(p.x * p.x + p.z * p.z);
        expected += (c.spin * c.spin * c.strength * r - 0.6f * weight) * (p.x / r);
    }
    EXPECT_NEAR(float(c.direction) * expected, float(f.z()), std::fabs(expected) * 1e-3f);
    EXPECT_GT(float(f.z()) * float(c.direction), 0.0f);
    EXPECT_NEAR(0.0f, float(f.y()), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Spins, SpinnerTest,
                         ::testing::Values(SpinnerCase{2.0f, 20000.0f, true, -1}, SpinnerCase{-2.0f, 20000.0f, true, 1},
                                           SpinnerCase{2.0f, 0.0f, true, 0}, SpinnerCase{2.0f, 20000.0f, false, 0}));

}  // namespace
