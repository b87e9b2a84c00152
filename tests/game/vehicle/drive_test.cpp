// The sample car driven in a real world: it accelerates through its gears,
// brakes to a stop, turns with the steering (the stick's left toward the
// screen's left), stands on its wheels whatever wheel nodes its model has,
// and replays bit for bit.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "chaseview.h"
#include "game/vehicle/handling/vehicleengine.h"
#include "vehiclefixture.h"

namespace {

class DriveTest : public VehicleWorldTest {
protected:
    gaVehiclePhys* car() {
        flatGround(0.0f, 0, 3000.0f);
        gaVehiclePhys* v = sampleVehicle("quontel", 0, placeAt(0, 0.3f, -2500.0f));
        sampleManager().vehicles.push_back(v);  // stepped by the manager, owned here
        settle(v);
        return v;
    }
    // Lets the car come to rest on its wheels.
    void settle(gaVehiclePhys* v, int steps = 120) {
        v->setControlInput(gaVehicleControls());
        for (int i = 0; i < steps; ++i) frame(1);
    }
    // One game sub-step of n physics steps, as the race manager runs it.
    void frame(int n) {
        for (auto& v : vehicles) v->postStep();
        stepTimeScaled = float(n) / 120.0f;
        sampleManager().stepSimulation();
        stepTimeScaled = 1.0f / 120.0f;
    }
    void drive(gaVehiclePhys* v, const gaVehicleControls& c, float seconds) {
        v->setControlInput(c);
        const int frames = int(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) frame(2);
    }
    void TearDown() override {
        if (manager) manager->vehicles.clear();  // the fixture owns them
        VehicleWorldTest::TearDown();
    }
};

gaVehicleControls throttle(float accelerate, float steer = 0.0f) {
    gaVehicleControls c;
    c.accelerate = accelerate;
    c.steerAxis = steer;
    return c;
}

float speedOf(const gaVehiclePhys& v) { return linearVelocity(v).length(); }

}  // namespace

TEST_F(DriveTest, FullThrottleShiftsUpAndNearsTopSpeed) {
    gaVehiclePhys* v = car();
    EXPECT_EQ(v->wheelsOnGround, 4);
    EXPECT_TRUE(v->contactFlag());
    EXPECT_LT(speedOf(*v), 0.2f);
    const gaCarParams& p = v->carParams;
    const float top = p.gearTopSpeedMs[p.gearCount - 1];
    float previous = 0.0f;
    int highestGear = 1;
    for (int second = 0; second < 30; ++second) {
        drive(v, throttle(1.0f), 1.0f);
        const float s = speedOf(*v);
        if (second < 10) EXPECT_GT(s, previous) << second;
        previous = s;
        highestGear = std::max(highestGear, v->getGear());
    }
    EXPECT_EQ(highestGear, p.gearCount - 1);
    EXPECT_GT(previous, 0.85f * top);
    EXPECT_LT(previous, 1.1f * top);
    // Straight ahead along the track, on its wheels.
    EXPECT_GT(v->m_transform.row[1].y, 0.95f);
    EXPECT_GT(v->m_transform.row[2].z, 0.95f);
}

TEST_F(DriveTest, BrakingStopsWithoutRollingBack) {
    gaVehiclePhys* v = car();
    drive(v, throttle(1.0f), 4.0f);
    EXPECT_GT(v->forwardSpeed, 10.0f);
    gaVehicleControls brake;
    brake.brake = 1.0f;
    v->setControlInput(brake);
    float lowest = 1e9f;
    for (int i = 0; i < 60 * 8; ++i) {
        frame(2);
        lowest = std::min(lowest, v->forwardSpeed);
        if (speedOf(*v) < 0.05f) break;
    }
    EXPECT_LT(speedOf(*v), 0.3f);
    EXPECT_GT(lowest, -0.3f);
    // Released: the car stands; it does not creep backwards.
    const elVec3 where = v->m_transform.row[3];
    drive(v, gaVehicleControls(), 1.0f);
    EXPECT_LT(elVec3::distance(where, v->m_transform.row[3]), 0.5f);
}

// Brake held from a standstill: the gearbox takes reverse and the car backs
// away from where it stood, for every car body of the samples; the throttle
// then stops it and takes it forward again.
TEST_F(DriveTest, BrakeHeldAtAStandstillBacksTheCarAway) {
    flatGround(0.0f, 0, 3000.0f);
    float lane = 0.0f;
    for (const char* id : {"quontel", "hbz", "skyvrolt"}) {
        SCOPED_TRACE(id);
        // Each car in a lane of its own, the one before left standing in its lane.
        gaVehiclePhys* v = sampleVehicle(id, 0, placeAt(lane, 0.3f, -2500.0f));
        lane += 40.0f;
        sampleManager().vehicles.push_back(v);
        settle(v);
        ASSERT_LT(speedOf(*v), 0.2f);
        const elVec3 start = v->m_transform.row[3];
        const elVec3 forward = v->m_transform.row[2];
        gaVehicleControls brake;
        brake.brake = 1.0f;
        drive(v, brake, 3.0f);
        EXPECT_EQ(v->getGear(), -1);
        EXPECT_LT(v->forwardSpeed, -3.0f);
        EXPECT_LT(elVec3::dot(v->m_transform.row[3] - start, forward), -3.0f);
        // Not beyond the reverse gear's top speed.
        EXPECT_GT(v->forwardSpeed, -std::fabs(v->carParams.gearTopSpeedMs[0]) * 1.1f);
        drive(v, throttle(1.0f), 4.0f);
        EXPECT_GE(v->getGear(), 1);
        EXPECT_GT(v->forwardSpeed, 3.0f);
        manager->vehicles.clear();
    }
}

TEST_F(DriveTest, SteeringTurnsTheWayItPointsAndLessWhenFast) {
    for (float side : {1.0f, -1.0f}) {
        gaVehiclePhys* v = car();
            drive(v, throttle(0.6f), 2.0f);
        const float slowLock = v->steerLimit(std::fabs(v->forwardSpeed));
        const float headingBefore = std::atan2(v->m_transform.row[2].x, v->m_transform.row[2].z);
        drive(v, throttle(0.6f, side), 1.0f);
        const float headingAfter = std::atan2(v->m_transform.row[2].x, v->m_transform.row[2].z);
        // The heading turns with the steering's sign: positive steering
        // turns toward the body's +x axis (its left, the side of wheels 0
        // and 2), and the tyres pull the same way.
        EXPECT_GT((headingAfter - headingBefore) * side, 0.1f) << side;
        EXPECT_GT(v->lateralAccel * side, 0.0f) << side;
        EXPECT_NE(v->frontSteerAngle, 0.0f);
        EXPECT_LT(v->steerLimit(40.0f), slowLock);
        sampleManager().vehicles.clear();
        vehicles.clear();
        tracks.clear();
    }
}

TEST_F(DriveTest, OffTheRampItLandsUprightOnItsWheels) {
    // A ramp rising 3 m over 15 m, starting at z = -2440.
    trackMesh({-6, 0, -2440, -6, 3, -2425, 6, 3, -2425, 6, 0, -2440}, {0, 1, 2, 0, 2, 3}, {0, 0}, 2, 2, 2);
    gaVehiclePhys* v = car();
    drive(v, throttle(1.0f), 2.5f);
    bool flew = false;
    for (int i = 0; i < 60 * 6; ++i) {
        frame(2);
        flew = flew || v->airTime > 0.3f;
    }
    EXPECT_TRUE(flew);
    drive(v, gaVehicleControls(), 2.0f);
    EXPECT_FALSE(v->wrecked);
    EXPECT_GT(v->m_transform.row[1].y, 0.95f);
    EXPECT_EQ(v->wheelsOnGround, 4);
    EXPECT_GT(v->m_transform.row[3].z, -2400.0f);
}

TEST_F(DriveTest, RespawnLeavesItAtTheSpawnPoseAtRestAndDrivable) {
    gaVehiclePhys* v = car();
    drive(v, throttle(1.0f, 0.5f), 3.0f);
    v->wrecked = 1;
    // The player's respawn.
    elMatrix43 spawn;
    spawn.setRotationY(0.5f);
    spawn.row[3] = elVec3(30, 0.3f, -2300);
    v->resetTransform(v->modelToBodyTransform(spawn), true);
    v->resetContactState();
    EXPECT_EQ(linearVelocity(*v), elVec3());
    EXPECT_EQ(v->wrecked, 0);
    drive(v, gaVehicleControls(), 3.0f);  // dropped onto its wheels, it settles
    EXPECT_LT(speedOf(*v), 0.05f);
    EXPECT_LT(elVec3::distance(v->modelTransform.row[3], spawn.row[3]), 0.6f) << v->modelTransform.row[3].x << " " << v->modelTransform.row[3].y << " " << v->modelTransform.row[3].z;
    EXPECT_GT(elVec3::dot(v->modelTransform.row[2], spawn.row[2]), 0.999f);
    drive(v, throttle(1.0f), 2.0f);
    EXPECT_GT(v->forwardSpeed, 5.0f);
}

namespace {

struct Pose {
    uint32_t bits[18];
    bool operator==(const Pose& o) const { return std::memcmp(bits, o.bits, sizeof bits) == 0; }
};

Pose poseOf(const gaVehiclePhys& v) {
    Pose p;
    std::memcpy(p.bits, &v.m_transform, 48);
    const elVec3 lv = linearVelocity(v);
    const elVec3 av = angularVelocity(v);
    std::memcpy(p.bits + 12, &lv, 12);
    std::memcpy(p.bits + 15, &av, 12);
    return p;
}

}  // namespace

// Twenty seconds of scripted driving in frames of one to three steps.
static std::vector<Pose> scriptedRun() {
    memoryFileManager files;
    files.add("scripts/config/vehicles.luac", sampleVehiclesScript());
    wsCollisionDevice3d device;
    auto world = std::make_unique<elPhysWorld>(1.0f / 120.0f);
    world->setGravity(25.0f);
    const float h = 3000.0f;
    files.add("graphics/replay.hzc",
              writeHzc(makeHzcModel({-h, 0, -h, -h, 0, h, h, 0, h, h, 0, -h}, {0, 1, 2, 0, 2, 3}, {0, 0}, 4, 1, 4)));
    elSSP<elCollisionPrimitive3d> mesh = device.createTrimesh(elModelResource("replay"), 1);
    auto ground = std::make_unique<gaPhys>(2, "Landscape");
    ground->createTriMeshBody(static_cast<elTrimeshPrimitive*>(mesh.get()), "replay");
    world->addBody(ground.get(), 2, 0x7FFF);

    std::vector<Pose> poses;
    {
        gaVehicleManager manager;
        TestOwner owner;
        gaCar car;
        car.vehicleId = "quontel";
        gaVehiclePhys* v = manager.createVehiclePhys(&owner);
        v->carParams = *manager.findCarParams(elName("quontel"), false);
        v->setVehicleModel(elName("quontel"), &car);
        v->resetTransform(v->modelToBodyTransform(placeAt(0, 0.3f, -2000.0f)), true);
        v->resetContactState();
        uint32_t seed = 12345;
        int steps = 0;
        while (steps < 20 * 120) {
            const float t = float(steps) / 120.0f;
            gaVehicleControls c;
            c.accelerate = t < 12.0f ? 1.0f : 0.0f;
            c.brake = t > 15.0f ? 1.0f : 0.0f;
            c.steerAxis = t > 4.0f && t < 6.0f ? 0.7f : (t > 8.0f && t < 9.0f ? -1.0f : 0.0f);
            c.ebrakeButton = t > 9.0f && t < 9.5f ? 1 : 0;
            v->setControlInput(c);
            seed = seed * 1664525u + 1013904223u;
            const int n = 1 + int((seed >> 16) % 3);
            v->postStep();
            stepTimeScaled = float(n) / 120.0f;
            manager.stepSimulation();
            poses.push_back(poseOf(*v));
            steps += n;
        }
    }
    ground.reset();
    mesh.reset();
    device.removeAll();
    world.reset();
    stepTimeScaled = 1.0f / 120.0f;
    return poses;
}

TEST(DriveReplay, SameInputsGiveBitIdenticalStates) {
    gaVehicleGame = gaVehicleGameState();
    const std::vector<Pose> first = scriptedRun();
    const std::vector<Pose> second = scriptedRun();
    const std::vector<Pose> third = scriptedRun();
    ASSERT_EQ(first.size(), second.size());
    ASSERT_EQ(first.size(), third.size());
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_TRUE(first[i] == second[i]) << "frame " << i;
        ASSERT_TRUE(first[i] == third[i]) << "frame " << i;
    }
    // The run went somewhere: the car moved and turned.
    elMatrix43 start, end;
    std::memcpy(&start, first.front().bits, 48);
    std::memcpy(&end, first.back().bits, 48);
    EXPECT_GT(elVec3::distance(start.row[3], end.row[3]), 50.0f);
}

// The visible car follows the handling model it is handed each frame: under
// throttle it carries the model's place, forward speed, gear and engine
// speed, and the brake pedal shows on it once the car is braking.
TEST_F(DriveTest, VisibleCarTakesTheDrivenState) {
    gaVehiclePhys* v = car();
    gaCar& visible = *cars.back();
    drive(v, throttle(1.0f), 6.0f);
    visible.takeVehicleState(*v);
    visible.update();
    const elVec3 at = v->getDescription()->row[3];
    EXPECT_GT(visible.forwardSpeed, 10.0f);
    EXPECT_FLOAT_EQ(visible.forwardSpeed, v->forwardSpeed);
    EXPECT_GE(visible.gear, 2);
    EXPECT_EQ(visible.gear, v->getGear());
    EXPECT_FLOAT_EQ(visible.engineRpm, v->getRpm());
    EXPECT_EQ(1, visible.throttleOn);
    EXPECT_EQ(0, visible.braking);
    EXPECT_LT((visible.position - at).length(), 1e-4f);
    EXPECT_LT((visible.transform.row[3] - at).length(), 1e-4f);
    gaVehicleControls brake;
    brake.brake = 1.0f;
    drive(v, brake, 0.5f);
    visible.takeVehicleState(*v);
    EXPECT_EQ(1, visible.braking);
    EXPECT_EQ(0, visible.throttleOn);
}

// The wheel geometry comes from the car's node model; a model set without
// wheel nodes (or none at all) leaves the offsets at zero, and the car must
// still stand on four wheels instead of settling on its body.
TEST_F(DriveTest, CarsStandOnFourWheelsWithOrWithoutWheelNodes) {
    struct Case {
        const char* what;
        void (*shape)(gaCar&);
        float frontRadius, rearRadius, frontX;
    } cases[] = {
        {"kit wheels",
         [](gaCar& c) {
             c.frontWheelOffset = elVec3(0.8f, 0.33f, 1.35f);
             c.rearWheelOffset = elVec3(0.8f, 0.35f, -1.3f);
         },
         0.33f, 0.35f, 0.8f},
        {"no wheel nodes",
         [](gaCar& c) { c.frontWheelOffset = c.rearWheelOffset = elVec3(); },
         0.4f, 0.4f, 1.3f},
        {"front wheels only",
         [](gaCar& c) {
             c.frontWheelOffset = elVec3(0.8f, 0.33f, 1.35f);
             c.rearWheelOffset = elVec3();
         },
         0.33f, 0.4f, 0.8f},
    };
    flatGround(0.0f, 0, 3000.0f);
    std::vector<gaVehiclePhys*> placed;
    float x = 0.0f;
    for (const Case& c : cases) {
        gaVehiclePhys* v = sampleVehicle("quontel", 0, placeAt(x, 0.3f, 0.0f), c.shape);
        sampleManager().vehicles.push_back(v);
        placed.push_back(v);
        x += 20.0f;
    }
    settle(placed.front(), 240);
    for (size_t i = 0; i < placed.size(); ++i) {
        const Case& c = cases[i];
        const gaVehiclePhys& v = *placed[i];
        EXPECT_FLOAT_EQ(v.wheels[0]->radius, c.frontRadius) << c.what;
        EXPECT_FLOAT_EQ(v.wheels[3]->radius, c.rearRadius) << c.what;
        EXPECT_FLOAT_EQ(v.wheels[0]->attachPoint.x, c.frontX) << c.what;
        EXPECT_FLOAT_EQ(v.wheels[1]->attachPoint.x, -c.frontX) << c.what;
        EXPECT_GT(v.wheels[0]->attachPoint.z, v.wheels[2]->attachPoint.z) << c.what;
        EXPECT_EQ(v.wheelsOnGround, 4) << c.what;
        EXPECT_GT(v.m_transform.row[1].y, 0.99f) << c.what;
        EXPECT_LT(speedOf(v), 0.2f) << c.what;
    }
}

// The stick's left (steering +1, the pad's left) drives the car to the left
// of the screen of a camera that was behind it, and the stick's right to the
// right.
TEST_F(DriveTest, SteeringLeftGoesToTheScreensLeftSeenFromBehind) {
    for (float side : {1.0f, -1.0f}) {
        gaVehiclePhys* v = car();
        drive(v, throttle(0.6f), 1.0f);
        const ChaseView view(*v->getDescription());
        drive(v, throttle(0.6f, side), 1.5f);
        float x = 0.0f, y = 0.0f;
        ASSERT_TRUE(view.project(v->getDescription()->row[3], x, y)) << side;
        EXPECT_LT(x * side, -0.05f) << side;
        sampleManager().vehicles.clear();
        vehicles.clear();
        tracks.clear();
    }
}
