// Tyre effects: which wheels mark, the points the track renderer gets, flame
// treads, skid smoke with its hold counter, and the surface build-up.
#include <gtest/gtest.h>

#include <vector>

#include "game/vehicle/carsnapshots.h"
#include "game/vehicle/driverfixture.h"
#include "game/vehicle/effects/careffectservices.h"

namespace {

// TrackDevice keeps the slot, ground flag and position of every tyre track point it is handed.
// marks counts the on-ground points, and marked asks whether a slot got at least one.
class TrackDevice : public DriverDevice {
public:
    struct Point {
        int32_t slot;
        bool on;
        elVec3 at;
    };
    std::vector<Point> points;
    void addTyreTrackPoint(int32_t slot, bool onGround, const elVec3& position, const elVec3&, float, float, float,
                           float, const elColour&) override {
        points.push_back({slot, onGround, position});
    }
    int marks() const {
        int n = 0;
        for (const Point& p : points) n += p.on ? 1 : 0;
        return n;
    }
    bool marked(int32_t slot) const {
        for (const Point& p : points)
            if (p.slot == slot && p.on) return true;
        return false;
    }
};

// Effects records tread indexes and skid puff positions through the service hooks. The puff hook
// reports success, and the destructor also clears buildUpOf, which one test sets itself.
struct Effects {
    static inline std::vector<int32_t> treads;
    static inline std::vector<elVec3> puffs;
    Effects() {
        treads.clear();
        puffs.clear();
        gaCarEffectServices::addTreadPoint = [](int32_t tread, bool, const elVec3&, const elVec3&, float) {
            treads.push_back(tread);
        };
        gaCarEffectServices::emitSkidPuff = [](int32_t, const elVec3& at, const elVec3&, const elColour&, float,
                                               int32_t) {
            puffs.push_back(at);
            return true;
        };
    }
    ~Effects() {
        gaCarEffectServices::addTreadPoint = nullptr;
        gaCarEffectServices::emitSkidPuff = nullptr;
        gaCarEffectServices::buildUpOf = nullptr;
    }
};

// TyreCar builds a car moving at 10 along z with all four wheels touching one surface. The contact
// points sit at x = 5, 15, 25 and 35, so a puff's x tells which wheel made it.
struct TyreCar {
    Effects effects;
    TrackDevice device;
    TestCarHost host;
    DriverOwner owner;
    std::unique_ptr<gaCar> car;
    // kind goes to the DriverOwner; the bike test uses kind 1.
    explicit TyreCar(int32_t kind = 0, int32_t surface = 0) : owner(kind, false) {
        device.models["vehicles/quontel/nodes"] = carNodes();
        car = std::make_unique<gaCar>(gaVehicleInfo{elName("quontel")}, &owner);
        car->velocity = elVec3(0, 0, 10);
        car->forwardSpeed = 10.0f;
        for (int32_t i = 0; i < 4; ++i) {
            gaCarWheel& w = car->wheels[static_cast<size_t>(i)];
            w.touching = 1;
            w.state = surface;
            w.hasContactPoint = 1;
            w.contactPoint = elVec3(static_cast<float>(i) * 10.0f + 5.0f, 0, 0);
        }
    }
    void frame() {
        // Clearing the points first means each check sees only the output of this one update.
        device.points.clear();
        car->updateTyreEffects(true);
    }
};

}  // namespace

// By the plain form, a front wheel on tarmac (surface 0) marks only when slide > 0.5. A rear wheel
// also marks on pushing or on a low slide, which needs |forwardSpeed| < 20 and slide > 0.2. So
// slide 0.3 at 25 marks nothing, because 25 is not under 20.
TEST(TyreEffects, WhichWheelsMark) {
    struct Case {
        int32_t surface;
        float slide, forwardSpeed;
        bool pushing;
        bool front, rear;
    };
    const Case cases[] = {
        {0, 0.0f, 10.0f, false, false, false},  // tarmac, rolling straight
        {0, 0.6f, 10.0f, false, true, true},    // tarmac, sliding
        {0, 0.3f, 10.0f, false, false, true},   // tarmac, low slide: rear only
        {0, 0.3f, 25.0f, false, false, false},  // too fast for a low slide
        {0, 0.0f, 10.0f, true, false, true},    // tarmac, pushing: rear only
        {1, 0.0f, 10.0f, false, true, true},    // dirt: whenever touching
        {3, 0.6f, 10.0f, false, false, false},  // metal marks nothing
    };
    // Each case gets a fresh car, so skid levels left by one case cannot make the next one fade.
    for (const Case& c : cases) {
        TyreCar t(0, c.surface);
        t.car->skidAmount = c.slide;
        t.car->forwardSpeed = c.forwardSpeed;
        t.car->pushingFlag = c.pushing ? 1 : 0;
        t.frame();
        EXPECT_EQ(t.device.marked(0), c.front) << c.surface << " " << c.slide;
        EXPECT_EQ(t.device.marked(1), c.front);
        EXPECT_EQ(t.device.marked(2), c.rear) << c.surface << " " << c.slide;
        EXPECT_EQ(t.device.marked(3), c.rear);
    }
}

TEST(TyreEffects, UpsideDownStandingAndRespawnedCarsLayNothing) {
    {  // upside down: the strips still get their off points
        // Surface 1 marks whenever touching, so only the flipped up vector (y < 0) can explain why
        // all four points go out as off points and no smoke is made.
        TyreCar t(0, 1);
        t.car->skidAmount = 1.0f;
        t.car->transform.row[1] = elVec3(0, -1, 0);
        t.frame();
        EXPECT_EQ(t.device.points.size(), 4u);
        EXPECT_EQ(t.device.marks(), 0);
        EXPECT_EQ(t.car->skidPuffs, 0);
    }
    {  // standing, even when the player asks for marks
        // A zero velocity stops all marks; the player's forceMarks does not override that.
        TyreCar t(0, 1);
        t.car->velocity = elVec3();
        t.car->forceMarks = 1;
        t.frame();
        EXPECT_EQ(t.device.marks(), 0);
    }
    {  // the frame after a respawn
        // After a change of vehicleResetCount, exactly one frame lays no marks; the frame after it
        // marks all four wheels again.
        TyreCar t(0, 1);
        t.frame();
        EXPECT_EQ(t.device.marks(), 4);
        t.car->vehicleResetCount = 1;
        t.frame();
        EXPECT_EQ(t.device.marks(), 0);
        t.frame();
        EXPECT_EQ(t.device.marks(), 4);
    }
}

// A Grumbo car skips wheels 0 and 1, so only slots 2 and 3 reach the device, in that order.
TEST(TyreEffects, GrumboTracksRearWheelsOnly) {
    TyreCar t(0, 1);
    t.car->isGrumboModel = 1;
    t.frame();
    ASSERT_EQ(t.device.points.size(), 2u);
    EXPECT_EQ(t.device.points[0].slot, 2);
    EXPECT_EQ(t.device.points[1].slot, 3);
}

// A bike (kind 1) lays one flame tread (index 0) and smokes only from wheels 0 and 2, at x 5 and
// 25. The car lays treads 0 and 1 and smokes from all four wheels.
TEST(TyreEffects, BikeHasOneFlameTreadAndTwoSmokingWheels) {
    for (int32_t kind : {0, 1}) {
        TyreCar t(kind, 0);
        t.car->fireTreadsOn = 1;
        t.car->skidAmount = 1.0f;
        t.frame();
        EXPECT_EQ(Effects::treads, kind == 1 ? std::vector<int32_t>{0} : (std::vector<int32_t>{0, 1}));
        std::vector<float> xs;
        for (const elVec3& p : Effects::puffs) xs.push_back(p.x);
        EXPECT_EQ(xs, kind == 1 ? (std::vector<float>{5, 25}) : (std::vector<float>{5, 15, 25, 35}));
        Effects::treads.clear();
        Effects::puffs.clear();
    }
}

// Surfaces 14 and 15 are the two the smoke rule excludes, so even a full slide gives no puffs
// there.
TEST(TyreEffects, NoSmokeOnHazardOrBoost) {
    for (int32_t surface : {14, 15}) {
        TyreCar t(0, surface);
        t.car->skidAmount = 1.0f;
        t.frame();
        EXPECT_EQ(t.car->skidPuffs, 0) << surface;
    }
}

// skidPuffs counts before the race-effects check, so it reaches 4 either way; only the hook calls
// stop when the switch is off.
TEST(TyreEffects, RaceEffectsOffPuffNothingButStillCount) {
    for (bool on : {true, false}) {
        TyreCar t(0, 0);
        // s_on is static so the lambda can read it without a capture.
        static bool s_on;
        s_on = on;
        gaCarEffectServices::raceEffectsOn = [] { return s_on; };
        t.car->skidAmount = 1.0f;
        t.frame();
        gaCarEffectServices::raceEffectsOn = nullptr;
        EXPECT_EQ(t.car->skidPuffs, 4) << on;
        EXPECT_EQ(Effects::puffs.size(), on ? 4u : 0u);
    }
}

// The last puff position starts equal to the contact point, so the squared distance is 0, not
// above 0.35, and with no hold pending nothing is emitted.
TEST(TyreEffects, SmokeHoldOutlastsTheSlide) {
    TyreCar t(0, 0);
    gaCar& car = *t.car;
    // Sliding in place from the last puff position: nothing until the wheel moves.
    car.skidLastPos[0] = car.wheels[0].contactPoint;
    EXPECT_FALSE(car.emitSkidSmoke(0, true, 1.0f, 0));
    car.wheels[0].contactPoint.z += 0.6f;  // 0.36 squared: far enough
    EXPECT_TRUE(car.emitSkidSmoke(0, true, 1.0f, 0));
    // Each emit adds 6 to the hold.
    EXPECT_EQ(car.skidHold[0], 6);
    car.wheels[0].contactPoint.z += 0.6f;
    EXPECT_TRUE(car.emitSkidSmoke(0, true, 1.0f, 0));
    // The second emit would make 12, and the cap brings it down to 8.
    EXPECT_EQ(car.skidHold[0], 8);  // capped
    int puffs = 0;
    while (car.emitSkidSmoke(0, false, 1.0f, 0) && puffs < 20) ++puffs;
    EXPECT_EQ(puffs, 8);
    EXPECT_EQ(car.skidHold[0], 0);
}

TEST(TyreEffects, BuildUpOnlyForKnownSurfaces) {
    // Surfaces -1 and 16 fall outside 0 to 15, so they gain nothing even though the hook would
    // answer. Surface 1 passes, and the car's speed of 10 exceeds the hook's speed of 1, so
    // build-up grows.
    for (int32_t surface : {-1, 16, 1}) {
        TyreCar t(0, surface);
        gaCarEffectServices::buildUpOf = [](int32_t, float& speed, float& rate) {
            speed = 1.0f;
            rate = 6.0f;
            return true;
        };
        t.car->buildUp = 0.0f;
        t.frame();
        EXPECT_EQ(t.car->buildUp > 0.0f, surface == 1) << surface;
    }
}

// Each recorded snapshot point must match the device's point of the same call. Its u band runs
// from r to r + 0.0625, so uLeft - uRight is always 0.0625.
TEST(TyreEffects, TheSnapshotsGetEveryTrackPointWhileSurfaceMarksAreOn) {
    static std::vector<gaCarTrackPoint> recorded;
    recorded.clear();
    gaCarSnapshots::recordTrackPoint = [](const gaCarTrackPoint& p) { recorded.push_back(p); };
    TyreCar t(0, 1);
    // A wheel off the ground still sends a point, but as an off point.
    t.car->wheels[1].touching = 0;  // one wheel off the ground: an off point
    t.frame();
    ASSERT_EQ(recorded.size(), t.device.points.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
        EXPECT_EQ(recorded[i].slot, t.device.points[i].slot);
        EXPECT_EQ(recorded[i].onGround, t.device.points[i].on);
        EXPECT_EQ(recorded[i].point, t.device.points[i].at);
        EXPECT_FLOAT_EQ(recorded[i].uLeft - recorded[i].uRight, 0.0625f);
    }
    EXPECT_FALSE(recorded[1].onGround);
    // Switched off the device still gets the points, the snapshots none; a reset switches it on again.
    recorded.clear();
    t.car->surfaceMarksEnabled = 0;
    t.frame();
    EXPECT_EQ(t.device.points.size(), 4u);
    EXPECT_TRUE(recorded.empty());
    // reset must turn surfaceMarksEnabled back to 1.
    t.car->reset();
    EXPECT_EQ(t.car->surfaceMarksEnabled, 1);
    gaCarSnapshots::recordTrackPoint = nullptr;
}
