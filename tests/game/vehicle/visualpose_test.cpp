// The handling model's hand-over to the visible car after each world step,
// and the steering sign from the stick to the wheels.
#include <gtest/gtest.h>

#include <cmath>

#include "carfixture.h"
#include "vehiclefixture.h"

namespace {

class VisualPoseTest : public VehicleWorldTest {
protected:
    // A handling model on flat ground with a bare car.
    gaVehiclePhys* standing(int32_t kind = 0) {
        flatGround();
        gaVehiclePhys* v = sampleVehicle("quontel", kind, placeAt(0, 0.0f, 0));
        for (int i = 0; i < 30; ++i) physicsStep();
        return v;
    }
    static float heading(const elMatrix43& m) { return std::atan2(m.row[2].x, m.row[2].z); }
};

}  // namespace

TEST_F(VisualPoseTest, WrongWheelCountOrNoCarHandsNothingOver) {
    gaVehiclePhys* v = standing();
    gaCar& car = *cars.back();
    for (size_t count : {3u, 5u}) {
        std::vector<gaVehicleWheel*> kept = v->wheels;
        v->wheels.resize(count, kept[0]);
        car.wheelPoseFromPhysics = 0;
        v->poseVisuals();
        EXPECT_FALSE(car.wheelPoseFromPhysics) << count;
        v->wheels = kept;
    }
    gaCar* kept = v->car;
    v->car = nullptr;
    v->poseVisuals();  // nothing to hand to
    v->car = kept;
    v->poseVisuals();
    EXPECT_TRUE(car.wheelPoseFromPhysics);
}

TEST_F(VisualPoseTest, LeftStickTurnsBodyAndFrontWheelsTowardTheLeftWheels) {
    // The input manager gives +1 for a stick held left; the left wheels are
    // wheels 0 and 2, on the body's +x side.
    gaVehiclePhys* v = standing();
    gaCar& car = *cars.back();
    ASSERT_GT(v->wheels[0]->attachPoint.x, 0.0f);
    gaVehicleControls c;
    c.accelerate = 0.6f;
    for (int i = 0; i < 240; ++i) {
        v->setControlInput(c);
        physicsStep();
    }
    const float before = heading(v->m_transform);
    c.steerAxis = 1.0f;
    for (int i = 0; i < 60; ++i) {
        v->setControlInput(c);
        physicsStep();
    }
    EXPECT_GT(heading(v->m_transform) - before, 0.05f);
    // The shown front wheels turn toward +x of the car too: the axle's far
    // end swings backwards.
    EXPECT_GT(car.steerPose, 0.0f);
    EXPECT_LT(car.wheels[0].localMatrix.row[0].z, -0.01f);
}

TEST_F(VisualPoseTest, ReverseRaceSteersTheRearWheelsAgainstThePhysicalSteering) {
    gaVehiclePhys* v = standing();
    gaCar& car = *cars.back();
    gaVehicleGame.eventType = 9;
    v->frontSteerAngle = 0.3f;
    v->visualSteer = 0.3f;
    v->poseVisuals();
    // Axles: the front one straight, the rear one turned the other way.
    EXPECT_NEAR(car.wheels[0].localMatrix.row[0].z, 0.0f, 1e-5f);
    EXPECT_GT(car.wheels[2].localMatrix.row[0].z, 0.1f);
    EXPECT_FLOAT_EQ(car.steerPose, 0.3f);
}

TEST_F(VisualPoseTest, SpinFollowsForwardSpeedAndRevSpeedButNotOnTheSnowBike) {
    gaVehiclePhys* v = standing();
    // A burn-out: the body stands, the rear wheels turn.
    v->forwardSpeed = 0.0f;
    v->revSpeed = 10.0f;
    const float front = v->wheels[0]->spinAngle, rear = v->wheels[2]->spinAngle;
    v->poseVisuals();
    EXPECT_EQ(v->wheels[0]->spinAngle, front);
    EXPECT_NE(v->wheels[2]->spinAngle, rear);
    EXPECT_GT(cars.back()->wheels[2].contactWeight, 0.0f);
    // A wheel without a radius turns nothing.
    v->wheels[3]->radius = 0.0f;
    const float still = v->wheels[3]->spinAngle;
    v->poseVisuals();
    EXPECT_EQ(v->wheels[3]->spinAngle, still);

    ownerOf(0).kind = 4;
    const float snow = v->wheels[2]->spinAngle;
    v->forwardSpeed = 10.0f;
    v->poseVisuals();
    EXPECT_EQ(v->wheels[2]->spinAngle, snow);
}

TEST_F(VisualPoseTest, BikeWithTwoWheelsDownSpringsItsSteeringBack) {
    gaVehiclePhys* v = standing(5);
    gaCar& car = *cars.back();
    v->frontSteerAngle = 0.4f;
    v->wheelsOnGround = 4;
    for (int i = 0; i < 60; ++i) v->poseVisuals();
    EXPECT_GT(car.steerPose, 0.3f);
    v->wheelsOnGround = 2;
    for (int i = 0; i < 240; ++i) v->poseVisuals();
    EXPECT_NEAR(car.steerPose, 0.0f, 0.02f);
}
