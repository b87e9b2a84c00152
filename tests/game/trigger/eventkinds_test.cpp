// Camera triggers, the exit plate, the laser tripwire and the universal
// trigger, made by their factories and driven through by a car with a real
// trigger manager.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/camera/camera.h"
#include "game/camera/cameraboom.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/camerafixed.h"
#include "game/camera/cameraset.h"
#include "game/base/steptime.h"
#include "game/trigger/kinds/cameratrigger.h"
#include "game/trigger/kinds/exittrigger.h"
#include "game/trigger/kinds/tripwire.h"
#include "game/trigger/kinds/universalservices.h"
#include "game/trigger/kinds/universaltrigger.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggermanager.h"
#include "support/memoryfiles.h"
#include "support/triggerkindtest.h"
#include "support/triggerracedouble.h"

namespace {

// A plate across the road at z, facing +Z.
elMatrix43 plate(float z, float size = 10.0f) {
    // The X and Y axes have length size and the Z axis length 1, so the box is a thin slab that a
    // car crosses when driven along Z past z.
    return elMatrix43(elVec3(size, 0, 0), elVec3(0, size, 0), elVec3(0, 0, 1), elVec3(0, 0, z));
}

// The camera a controller switched to (it becomes current in its update).
int32_t switchedTo(const gaCameraController& c) {
    // Returns the lowest camera id marked active, or −1 if none is.
    for (int32_t id = 0; id < gaCameraIdCount; ++id)
        if (c.cameras[id] && c.cameras[id]->active) return id;
    return -1;
}

// The race double with a camera controller per local car.
class CameraRace : public TriggerRaceDouble {
public:
    gaCameraController* cameraController(int32_t car) const override {
        // Only car indexes 0 to 3 with a view of 0 or more get a controller, so a car without a
        // view gets nullptr.
        return car >= 0 && car < 4 && cars[car].view >= 0 ? controllers[car] : nullptr;
    }
    bool cameraBlocked(int32_t car) const override { return blocked; }
    void setControlMask(uint32_t mask) override { controlMask = mask; }
    // A single value for all cars: the last reason shown, or 0 once hidden is cleared.
    void setHudHidden(int32_t car, int32_t reason, bool hidden) override { hud = hidden ? reason : 0; }
    void setTimeScale(float s) override { timeScale = s; }

    gaCameraController* controllers[4] = {};
    bool blocked = false;
    // Starts at 127, which is the mask the action cut restores when it ends.
    uint32_t controlMask = 127;
    int32_t hud = 0;
    float timeScale = 1.0f;
};

class EventKinds : public TriggerKindTest<CameraRace> {
protected:
    // The tripwire hooks and universal services are static function pointers that tests set, so
    // they are cleared here to keep later tests from calling an earlier test's lambdas.
    void TearDown() override {
        TriggerKindTest::TearDown();
        gaUniversalServices::clear();
        gaTriggerTripwire::makeBarrel = nullptr;
        gaTriggerTripwire::barrelBreakPending = nullptr;
        gaTriggerTripwire::blowBarrel = nullptr;
    }
};

// --- camera triggers ---------------------------------------------------------

TEST_F(EventKinds, CarCamWordsPickTheirCamera) {
    // Each CamMode word picks a camera. "bonnet" and "bumper" both pick the bumper camera, while
    // "highFollow", an unknown word and an absent key all fall back to the left boom.
    struct Case {
        const char* word;  // null: no "CamMode"
        int32_t camera;
    } cases[] = {{"follow", gaCameraIdChase},     {"bonnet", gaCameraIdBumper},  {"bumper", gaCameraIdBumper},
                 {"right", gaCameraIdBoomRight},  {"back", gaCameraIdBoomBack},  {"front", gaCameraIdBoomFront},
                 {"left", gaCameraIdBoomLeft},    {"highFollow", gaCameraIdBoomLeft}, {"other", gaCameraIdBoomLeft},
                 {nullptr, gaCameraIdBoomLeft}};
    for (const Case& c : cases) {
        // A fresh controller and a single car, index 0 with view 0, for each case, so switchedTo
        // sees only this trigger's switch.
        gaCameraController controller;
        race.controllers[0] = &controller;
        race.cars.clear();
        race.addCar(elVec3(), true).view = 0;
        gaTriggerPropertyList p;
        if (c.word) p.add("CamMode", c.word);
        // make returns 0 when the factory accepts the trigger and 1 when it rejects it.
        ASSERT_EQ(make("CarCamTrigger", "cam", plate(10), p), 0);
        auto* t = static_cast<gaTriggerCameraTrigger*>(last());
        EXPECT_TRUE(t->flags & gaTriggerFlags::kReplay) << "a replay trigger";
        t->onEnter(0, elVec3());
        EXPECT_EQ(switchedTo(controller), c.camera) << (c.word ? c.word : "none");
    }
}

TEST_F(EventKinds, CameraTriggersNeedTheirKeys) {
    // Each case leaves out exactly one required key. The factory rejects the trigger, the last
    // diagnostic names that key, and no trigger reaches the general list.
    struct Case {
        const char* type;
        gaTriggerPropertyList props;
        const char* key;
    } cases[] = {
        {"CameraTrigger", gaTriggerPropertyList(), "CameraName"},
        {"CameraFovTrigger", gaTriggerPropertyList().add("LERPDuration", 1.0f), "NewFOV"},
        {"CameraFovTrigger", gaTriggerPropertyList().add("NewFOV", 40.0f), "LERPDuration"},
        {"HelicopterCamTrigger", gaTriggerPropertyList().add("XOffset", 1.0f).add("YOffset", 1.0f), "ZOffset"},
        {"ActionCutCameraTrigger", gaTriggerPropertyList().add("CameraName", "a"), "Duration"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(make(c.type, "bad", plate(0), c.props), 1) << c.type;
        EXPECT_NE(gaTriggerDiagnostics::last.find(c.key), std::string::npos) << gaTriggerDiagnostics::last;
    }
    EXPECT_TRUE(gaTriggerManager::instance()->general.empty());
}

TEST_F(EventKinds, FiveCameraNamesShareOnePoolSizedOnceWithTheirSum) {
    gaTriggerManager* m = gaTriggerManager::instance();
    const char* names[] = {"CameraTrigger", "ActionCutCameraTrigger", "CarCamTrigger", "CameraFovTrigger",
                           "HelicopterCamTrigger"};
    // The five names add to one shared count: 1 + 2 + 3 + 4 + 5 = 15.
    for (int i = 0; i < 5; ++i) factory(names[i]).prepare(i + 1);
    EXPECT_EQ(m->cameraTriggerCount, 15);
    EXPECT_EQ(m->cameraPoolMade, 0);
    // Finishing preparation through any one of the names builds the shared pool once. A later
    // prepare leaves the count at 15.
    factory("CarCamTrigger").preparationDone();
    EXPECT_EQ(m->cameraPoolMade, 1);
    factory("CameraTrigger").prepare(100);  // after the pool is made: ignored
    EXPECT_EQ(m->cameraTriggerCount, 15);
}

TEST_F(EventKinds, FovTriggerActsOnlyOnAShowingFixedShot) {
    gaCameraController controller;
    race.controllers[0] = &controller;
    race.addCar(elVec3(), true).view = 0;
    gaTriggerPropertyList p;
    p.add("NewFOV", 30.0f).add("LERPDuration", 2.0f);
    make("CameraFovTrigger", "fov", plate(10), p);
    auto* t = static_cast<gaTriggerCameraTrigger*>(last());
    t->onEnter(0, elVec3());
    // fovTime −1 means no zoom was started.
    EXPECT_EQ(controller.fovTime, -1.0f) << "no fixed shot showing: nothing";
    controller.currentId = gaCameraIdFixed;  // a fixed shot showing
    t->onEnter(0, elVec3());
    // With a fixed shot current, entering starts a zoom at time 0 toward 30 over 2 s.
    EXPECT_EQ(controller.fovTime, 0.0f);
    EXPECT_EQ(controller.fovTarget, 30.0f);
    EXPECT_EQ(controller.fovDuration, 2.0f);
}

TEST_F(EventKinds, HelicopterTriggerPlacesTheWorldBoom) {
    gaCameraController controller;
    race.controllers[0] = &controller;
    race.addCar(elVec3(0, 0, 10), true).view = 0;
    gaTriggerPropertyList p;
    p.add("XOffset", 0.0f).add("YOffset", 5.0f).add("ZOffset", -8.0f);
    // A plate turned to face +X: the offset turns with it.
    make("HelicopterCamTrigger", "heli",
         elMatrix43(elVec3(0, 0, -10), elVec3(0, 10, 0), elVec3(1, 0, 0), elVec3(0, 0, 10)), p);
    static_cast<gaTriggerCameraTrigger*>(last())->onEnter(0, elVec3());
    auto* boom = static_cast<gaCameraBoom*>(controller.getCamera(gaCameraIdBoomWorld));
    EXPECT_EQ(switchedTo(controller), gaCameraIdBoomWorld);
    EXPECT_NEAR(boom->boomOffset.x, -8.0f, 1e-5f);
    EXPECT_NEAR(boom->boomOffset.y, 5.0f, 1e-5f);
    EXPECT_NEAR(boom->boomTarget.z, 10.0f, 1e-5f);
}

TEST_F(EventKinds, ActionCutPlaysForFlyingCarsAlongTheTrigger) {
    gaCameraController controller;
    race.controllers[0] = &controller;
    race.addCar(elVec3(), true).view = 0;
    gaTriggerPropertyList p;
    p.add("CameraName", "cut_a").add("Duration", 2.0f);
    make("ActionCutCameraTrigger", "cut", plate(10), p);
    auto* t = static_cast<gaTriggerCameraTrigger*>(last());
    EXPECT_FALSE(t->flags & gaTriggerFlags::kReplay) << "an ordinary trigger";
    // With no MinSpeed the minimum is 45 × 0.44704 = 20.1168.
    EXPECT_NEAR(t->minSpeed, 20.1168f, 1e-4f) << "no MinSpeed: 45 mph";
    // Whether the cut plays is read from the time scale dropping to 0.3. Ground contact blocks it
    // by default, and so does a speed of 10 under the minimum. A velocity of (30, 0, 5) has only
    // 5/√925 ≈ 0.16 of its direction along the plate's Z, below 0.8. Full speed along −Z plays,
    // because either direction along Z counts.
    struct Case {
        elVec3 velocity;
        bool contact;
        bool plays;
    } cases[] = {
        {elVec3(0, 0, 30), true, false},   // on the ground, air only
        {elVec3(0, 0, 10), false, false},  // too slow
        {elVec3(30, 0, 5), false, false},  // across the trigger: below 0.8
        {elVec3(0, 0, -30), false, true},  // along Z either way
    };
    for (const Case& c : cases) {
        // Re-arms the trigger between cases.
        t->reset();
        race.cars[0].velocity = c.velocity;
        race.cars[0].contact = c.contact;
        t->onEnter(0, elVec3());
        EXPECT_EQ(race.timeScale == 0.3f, c.plays) << c.velocity.x << " " << c.velocity.z;
    }
    // After the case that played, controls are masked off, the HUD is hidden for reason 11, the
    // camera button is disabled, and the chase camera is saved.
    EXPECT_EQ(race.controlMask, 0u);
    EXPECT_EQ(race.hud, 11);
    EXPECT_FALSE(controller.buttonEnabled);
    // 2 s × 0.3 = 0.6.
    EXPECT_NEAR(t->holdTimers[0], 0.6f, 1e-6f) << "2 s of real time at scale 0.3";
    EXPECT_EQ(t->savedCameras[0], gaCameraIdChase);
    // The hold runs down in scaled time, then everything comes back.
    int steps = 0;
    // Manager updates run the hold down in scaled time. The 1000-step cap makes a timer that never
    // runs out fail the test instead of hanging it.
    while (t->holdTimers[0] > 0.0f && steps < 1000) {
        gaTriggerManager::instance()->update();
        ++steps;
    }
    EXPECT_NEAR(steps, 36, 1);
    EXPECT_EQ(race.timeScale, 1.0f);
    EXPECT_EQ(race.controlMask, 127u);
    EXPECT_EQ(race.hud, 0);
    EXPECT_TRUE(controller.buttonEnabled);
    EXPECT_EQ(switchedTo(controller), gaCameraIdChase) << "back to the saved camera";
    // Once the hold ends, everything comes back and the trigger is no longer always tested.
    EXPECT_FALSE(t->flags & gaTriggerFlags::kAlwaysTested);
}

TEST_F(EventKinds, RaceBeginDuringACutRestoresTimeAndControls) {
    gaCameraController controller;
    race.controllers[0] = &controller;
    race.addCar(elVec3(), true).view = 0;
    gaTriggerPropertyList p;
    // AirOnly 0 lets a grounded car trigger the cut, and a MinSpeed of 10 gives 10 × 0.44704 =
    // 4.4704.
    p.add("CameraName", "cut_a").add("Duration", 2.0f).add("AirOnly", 0.0f).add("MinSpeed", 10.0f);
    make("ActionCutCameraTrigger", "cut", plate(10), p);
    auto* t = static_cast<gaTriggerCameraTrigger*>(last());
    EXPECT_NEAR(t->minSpeed, 4.4704f, 1e-5f);
    race.cars[0].velocity = elVec3(0, 0, 30);
    race.cars[0].contact = true;
    t->onEnter(0, elVec3());
    ASSERT_EQ(race.timeScale, 0.3f);
    // A race reset in the middle of a cut puts back the time scale and the control mask and clears
    // the hold timer.
    gaTriggerManager::instance()->resetForRace();
    EXPECT_EQ(race.timeScale, 1.0f);
    EXPECT_EQ(race.controlMask, 127u);
    EXPECT_EQ(t->holdTimers[0], 0.0f);
}

TEST_F(EventKinds, ActionCutDroppedWithTwoPlayerViews) {
    race.views = 2;
    gaTriggerPropertyList p;
    p.add("CameraName", "cut_a").add("Duration", 2.0f);
    // With two player views the factory reports success but builds no trigger.
    EXPECT_EQ(make("ActionCutCameraTrigger", "cut", plate(10), p), 0) << "taken";
    EXPECT_TRUE(gaTriggerManager::instance()->general.empty()) << "but nothing made";
}

TEST_F(EventKinds, CameraTriggerIgnoresACarWithoutController) {
    // This car has no view, so cameraController returns nullptr for it.
    race.addCar(elVec3(), true);  // no view, no controller
    gaTriggerPropertyList p;
    p.add("CamMode", "front");
    make("CarCamTrigger", "cam", plate(10), p);
    static_cast<gaTriggerCameraTrigger*>(last())->onEnter(0, elVec3());  // nothing to crash on
    SUCCEED();
}

// --- exit plate ----------------------------------------------------------------

class ExitRace : public CameraRace {
public:
    // exiting holds one bit per car index. Controls exist only on local cars, and only the steer
    // value of an override is kept.
    bool isExiting(int32_t car) const override { return exiting & (1u << car); }
    void setExiting(int32_t car) override { exiting |= 1u << car; }
    bool inForcedStopOrSkidOut(int32_t car) const override { return false; }
    bool hasControls(int32_t car) const override { return isLocal(car); }
    void disableControls(int32_t car) override { log.push_back("controlsOff " + std::to_string(car)); }
    bool wallOfDeathWaiting() const override { return wodWaiting; }
    void scaleVelocity(int32_t car, float f) override { cars[car].velocity = cars[car].velocity * f; }
    void overrideControls(int32_t car, float brake, float steer) override { lastSteer = steer; }
    void crash(int32_t car) override { log.push_back("crash " + std::to_string(car)); }
    uint32_t exiting = 0;
    bool wodWaiting = false;
    float lastSteer = 0.0f;
};

class ExitPlate : public TriggerKindTest<ExitRace> {
protected:
    // Returns nullptr when the factory rejects the properties, and the new exit trigger otherwise.
    gaTriggerExitTrigger* make(gaTriggerPropertyList p) {
        if (TriggerKindTest::make("ExitTrigger", "exit", at, p) != 0) return nullptr;
        return static_cast<gaTriggerExitTrigger*>(last());
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) gaTriggerManager::instance()->update();
    }
    // The exit plate lies at z 50.
    elMatrix43 at = plate(50);
};

TEST_F(ExitPlate, ZeroDelayEndsTheRaceOnTheNextUpdate) {
    // With no Delay the factory rejects the trigger.
    EXPECT_EQ(make(gaTriggerPropertyList()), nullptr) << "Delay is required";
    auto* exit = make(gaTriggerPropertyList().add("Delay", 0.0f));
    ASSERT_NE(exit, nullptr);
    race.addCar(elVec3(), true);
    gaTriggerManager::instance()->resetForRace();
    exit->onEnter(0, elVec3());
    // With a delay of 0, entering stops the clocks and clears the restart at once. The race itself
    // ends only on the next update.
    EXPECT_TRUE(race.finished) << "clocks stop at once";
    EXPECT_TRUE(race.restartCleared);
    EXPECT_FALSE(race.raceEnded);
    // A second entry by the same car adds no second exiting entry, and the update empties the
    // list.
    exit->onEnter(0, elVec3());  // re-entry while the timer runs
    EXPECT_EQ(exit->exitingCars.size(), 1u);
    steps(1);
    EXPECT_TRUE(race.raceEnded);
    EXPECT_TRUE(exit->exitingCars.empty());
}

TEST_F(ExitPlate, OneWayIgnoresCarsAgainstItAndWaitsForTheRing) {
    auto* exit = make(gaTriggerPropertyList().add("Delay", 1.0f).add("IsOneWay", 1.0f));
    // A velocity against the plate's Z is ignored when IsOneWay is set.
    race.addCar(elVec3(), true).velocity = elVec3(0, 0, -20);
    exit->onEnter(0, elVec3());
    EXPECT_TRUE(exit->exitingCars.empty()) << "against Z";
    race.cars[0].velocity = elVec3(0, 0, 20);
    // With race type 25 and wallOfDeathWaiting true, the entry is ignored. It counts once the flag
    // clears.
    race.type = 25;
    race.wodWaiting = true;
    exit->onEnter(0, elVec3());
    EXPECT_TRUE(exit->exitingCars.empty()) << "the ring's run has not started";
    race.wodWaiting = false;
    exit->onEnter(0, elVec3());
    EXPECT_EQ(exit->exitingCars.size(), 1u);
}

TEST_F(ExitPlate, SkidOutsCrashOnlyFastCarsWithoutTheShot) {
    // Fast sliding cars get no fixed shot and crash once after the 10 updates. Slower cars take
    // the fixed shot and never crash, even with AlwaysCrash set. Controls are switched off in
    // every case.
    struct Case {
        float speed;
        bool alwaysCrash;
        bool shot;
        int crashes;
    } cases[] = {
        {40.0f, false, false, 1},  // above 35.7632: no shot, slides and crashes
        {30.0f, false, true, 0},   // below: the shot, never crashes
        {30.0f, true, true, 0},    // always crash, but the shot was taken
        {40.0f, true, false, 1},   // always crash: once
    };
    for (const Case& c : cases) {
        gaCameraController controller;
        race.controllers[0] = &controller;
        race.cars.clear();
        race.log.clear();
        race.exiting = 0;
        auto& car = race.addCar(elVec3(), true);
        // Sliding cars move at (0.8s, 0, 0.6s), which has magnitude s and more sideways than
        // forward motion. AlwaysCrash cars drive straight along Z.
        car.view = 0;
        // Sliding sideways faster than forward (or not) at the speed.
        car.velocity = c.alwaysCrash ? elVec3(0, 0, c.speed) : elVec3(c.speed * 0.8f, 0, c.speed * 0.6f);
        gaTriggerPropertyList p;
        p.add("Delay", 1.0f).add("AllowSkidOuts", 1.0f).add("AlwaysCrash", c.alwaysCrash ? 1.0f : 0.0f);
        auto* exit = make(p);
        gaTriggerManager::instance()->resetForRace();
        exit->onEnter(0, elVec3());
        EXPECT_EQ(switchedTo(controller) == gaCameraIdFixed, c.shot) << c.speed;
        EXPECT_TRUE(race.logged("controlsOff 0"));
        steps(10);
        EXPECT_EQ(race.count("crash 0"), c.crashes) << c.speed << " " << c.alwaysCrash;
        if (!c.alwaysCrash) EXPECT_EQ(race.lastSteer, -1.0f) << "sliding to +X spins to -1";
        // The manager is rebuilt after each case so the triggers from earlier cases do not also
        // catch the car.
        gaTriggerManager::destroy();
        gaTriggerManager::create();
    }
}

TEST_F(ExitPlate, NamedEventSlowsTheCarAndAGhostEndsTheRace) {
    auto* exit = make(gaTriggerPropertyList().add("Delay", 0.5f));
    // Under this event, entering scales the car's speed by 0.8, from 50 to 40.
    race.event = "g12_event";
    race.addCar(elVec3(), false).velocity = elVec3(0, 0, 50);  // a ghost, no controller
    exit->onEnter(0, elVec3());
    EXPECT_FLOAT_EQ(race.cars[0].velocity.z, 40.0f);
    // A ghost without a controller still ends the race once the 0.5 s delay has run.
    steps(40);
    EXPECT_TRUE(race.raceEnded);
}

// --- laser tripwire --------------------------------------------------------------

TEST_F(EventKinds, TripwireBlowsAfterItsFuseOrWhenABarrelBreaks) {
    // Static, because the hooks are captureless lambdas stored as plain function pointers. The
    // barrel slots only serve as distinct addresses.
    static int barrels[2];
    static bool pending;
    static int blown;
    pending = false;
    blown = 0;
    gaTriggerTripwire::makeBarrel = [](const char* name, const elMatrix43&) -> gaPropBase* {
        // Names containing "Right" get slot 0 and any other name gets slot 1.
        return reinterpret_cast<gaPropBase*>(&barrels[std::string(name).find("Right") != std::string::npos ? 0 : 1]);
    };
    gaTriggerTripwire::barrelBreakPending = [](gaPropBase*) { return pending; };
    gaTriggerTripwire::blowBarrel = [](gaPropBase*) { ++blown; };
    gaTriggerPropertyList none;
    EXPECT_EQ(make("LaserTripwire", "laser", plate(20), none), 1) << "TimeDelay is required";
    gaTriggerPropertyList p;
    p.add("TimeDelay", 0.5f);
    make("LaserTripwire", "laser", plate(20), p);
    auto* wire = static_cast<gaTriggerTripwire*>(last());
    ASSERT_EQ(wire->barrels.size(), 2u);
    // Each barrel is named after the trigger plus "_propRight" (or its left match). The barrels
    // sit at x = ±5.75 across the 10-unit plate, and the right one is turned so its Z axis points
    // along −Z.
    EXPECT_EQ(wire->barrelNames[0], "laser_propRight");
    EXPECT_NEAR(wire->barrelTransforms[0].row[3].x, 5.75f, 1e-5f);
    EXPECT_NEAR(wire->barrelTransforms[1].row[3].x, -5.75f, 1e-5f);
    EXPECT_NEAR(wire->barrelTransforms[0].row[2].z, -1.0f, 1e-5f) << "the right barrel turned to face the beam";

    // A ghost car trips the wire too.
    race.addCar(elVec3(), false);  // any car trips it
    gaTriggerManager::instance()->resetForRace();
    drive(0, 0);
    drive(0, 20);
    EXPECT_TRUE(wire->tripped);
    EXPECT_EQ(race.count("sound destructibles/explosion/EXP_FireBarrel.wav"), 1);
    // Crossing again while the fuse burns plays no second explosion.
    drive(0, 19);
    drive(0, 21);  // again while the fuse burns
    EXPECT_EQ(race.count("sound destructibles/explosion/EXP_FireBarrel.wav"), 1);
    // After the 0.5 s fuse both barrels blow, the beam fades to 0 and the wire disables itself.
    for (int i = 0; i < 40; ++i) gaTriggerManager::instance()->update();
    EXPECT_EQ(blown, 2);
    EXPECT_EQ(wire->fade, 0.0f);
    EXPECT_FALSE(wire->isEnabled());

    // Zero delay: tripped, but blown only by a breaking barrel; the check
    // waits one update after the reset.
    blown = 0;
    // With no fuse, only a breaking barrel blows the wire. A break pending at the reset is not
    // checked on the first update after it.
    wire->timeDelay = 0.0f;
    pending = true;
    wire->reset();
    wire->update();
    EXPECT_EQ(blown, 0) << "barrel check skipped right after the reset";
    pending = false;
    wire->onEnter(0, elVec3());
    for (int i = 0; i < 10; ++i) wire->update();
    EXPECT_EQ(blown, 0);
    // Once tripped, the next update with a pending break blows both barrels.
    pending = true;
    wire->update();
    EXPECT_EQ(blown, 2);
}

TEST_F(EventKinds, TripwireWithoutBarrelsStillFades) {
    gaTriggerPropertyList p;
    p.add("TimeDelay", 0.1f);
    make("LaserTripwire", "laser", plate(20), p);
    auto* wire = static_cast<gaTriggerTripwire*>(last());
    // With no barrel hook set there are no barrels, but the fuse still runs down, the beam fades
    // and the wire disables itself.
    EXPECT_TRUE(wire->barrels.empty());
    wire->reset();
    wire->onEnter(0, elVec3());
    for (int i = 0; i < 20; ++i) wire->update();
    EXPECT_EQ(wire->fade, 0.0f);
    EXPECT_FALSE(wire->isEnabled());
}

// --- universal trigger ------------------------------------------------------------

struct Effects {
    // The addresses of the names slots serve as effect handles, and the log records "on N" or "off
    // N" by slot index.
    static inline std::vector<std::string> log;
    static inline int names[8];
};

void hookEffects() {
    Effects::log.clear();
    gaUniversalServices::findEffect = [](const char* name) -> void* {
        const std::string n(name);
        // Only "fx_0" to "fx_7" are found, each mapped to its digit's slot. Any other name returns
        // nullptr.
        if (n.size() == 4 && n.rfind("fx_", 0) == 0 && n[3] >= '0' && n[3] <= '7') return &Effects::names[n[3] - '0'];
        return nullptr;
    };
    gaUniversalServices::setEffectActive = [](void* e, bool on) {
        // Turns the handle back into its slot index by pointer difference.
        Effects::log.push_back(std::string(on ? "on " : "off ") + std::to_string(static_cast<int*>(e) - Effects::names));
    };
}

int countOf(const std::string& entry) {
    int n = 0;
    for (const auto& l : Effects::log) n += l == entry;
    return n;
}

TEST_F(EventKinds, UniversalTriggerRunsItsCueOnceUntilFinished) {
    hookEffects();
    gaTriggerPropertyList p;
    // The cue for fx_1 starts 0.5 s after entry and runs for 1 s.
    p.add("VFXName", "fx_1").add("VFXStartOffset", 0.5f).add("VFXDuration", 1.0f);
    make("UniversalTrigger", "uni", elMatrix43(elVec3(10, 0, 0), elVec3(0, 10, 0), elVec3(0, 0, 10), elVec3(0, 0, 20)), p);
    auto* u = static_cast<gaTriggerUniversal*>(last());
    // Loading the scenes looks up the effect by name, and the cue instance is null until then.
    gaTriggerManager::instance()->onScenesLoaded();
    ASSERT_NE(u->vfxCue.instance, nullptr);
    race.addCar(elVec3(), true);
    gaTriggerManager::instance()->resetForRace();
    drive(0, 0);
    drive(0, 20);
    EXPECT_EQ(u->state, gaTriggerUniversal::kInside);
    for (int i = 0; i < 20; ++i) drive(0, 20);
    EXPECT_EQ(countOf("on 1"), 0) << "waits 0.5 s";
    for (int i = 0; i < 20; ++i) drive(0, 20);
    EXPECT_EQ(countOf("on 1"), 1);
    // Leaving while the cue runs, and coming back, neither restarts nor stops it.
    drive(0, 60);  // left while running: re-entry does nothing
    drive(0, 20);
    EXPECT_EQ(countOf("on 1"), 1);
    for (int i = 0; i < 80; ++i) drive(0, 60);
    // The reset stopped the effect once, and the cue's end stops it a second time.
    EXPECT_EQ(countOf("off 1"), 2) << "stopped after its second (the reset stopped it first)";
    EXPECT_EQ(u->state, gaTriggerUniversal::kFinished);
    drive(0, 20);  // after the finish: stopped and started again from phase 0
    EXPECT_EQ(u->state, gaTriggerUniversal::kInside);
    EXPECT_EQ(u->vfxCue.phase, 1);
}

TEST_F(EventKinds, UniversalSingleActivationAndZeroDurationCues) {
    hookEffects();
    gaTriggerPropertyList p;
    // A single activation with no offset or duration.
    p.add("VFXName", "fx_2").add("IsSingleActivation", 1.0f);
    make("UniversalTrigger", "once", plate(20), p);
    auto* u = static_cast<gaTriggerUniversal*>(last());
    gaTriggerManager::instance()->onScenesLoaded();
    u->reset();
    u->onEnter(0, elVec3());
    u->update();
    EXPECT_EQ(countOf("on 2"), 1) << "offset 0: starts at once";
    for (int i = 0; i < 100; ++i) u->update();
    // With a duration of 0 the cue never stops on its own.
    EXPECT_EQ(countOf("off 2"), 1) << "duration 0: left running (only the reset stopped it)";
    // Leaving spends the trigger: it disables itself and ignores later entries until a reset,
    // which re-enables it, returns it to idle and stops every effect.
    u->onExit(0);
    EXPECT_EQ(u->state, gaTriggerUniversal::kSpent);
    EXPECT_FALSE(u->isEnabled());
    u->onEnter(0, elVec3());
    EXPECT_EQ(u->state, gaTriggerUniversal::kSpent);
    u->reset();
    EXPECT_TRUE(u->isEnabled());
    EXPECT_EQ(u->state, gaTriggerUniversal::kIdle);
    EXPECT_EQ(countOf("off 2"), 2) << "stopAll";
}

TEST_F(EventKinds, UniversalTargetsFromTheEventTableStartOneAfterAnother) {
    hookEffects();
    memoryFileManager files;
    // Only the first table entry named 'uni' is used, so fx_6 is never read. In it, 'missing' is
    // not found and the entry without a VFXName is skipped. Each target's offset is its list
    // position times VFXStartOffset, counting 'missing', so fx_3 at position 2 gets 2 × 0.5 = 1.0.
    files.add("config/universal_trigger.luac",
              "g7_event = { triggers = {\n"
              "  { triggerName = 'other', VFXNames = { { VFXName = 'fx_5' } } },\n"
              "  { triggerName = 'uni', VFXNames = { { VFXName = 'fx_1' }, { VFXName = 'missing' },\n"
              "                                      { VFXName = 'fx_3' }, { nope = 1 } } },\n"
              "  { triggerName = 'uni', VFXNames = { { VFXName = 'fx_6' } } },\n"
              "} }\n");
    race.event = "g7_event";
    gaTriggerPropertyList p;
    p.add("VFXMultipleTargets", 1.0f).add("VFXStartOffset", 0.5f);
    make("UniversalTrigger", "uni", plate(20), p);
    auto* u = static_cast<gaTriggerUniversal*>(last());
    gaTriggerManager::instance()->onScenesLoaded();
    ASSERT_EQ(u->vfxCues.size(), 2u) << "the first entry of the name; missing names skipped";
    EXPECT_EQ(u->vfxCues[0].startOffset, 0.0f);
    EXPECT_EQ(u->vfxCues[1].startOffset, 1.0f) << "the missing name still counts";

    // An event with no table leaves the trigger without cues after onLoaded.
    race.event = "g8_event";  // no table for this event
    make("UniversalTrigger", "uni", plate(40), p);
    auto* empty = static_cast<gaTriggerUniversal*>(last());
    empty->onLoaded();
    EXPECT_TRUE(empty->vfxCues.empty());
}

TEST_F(EventKinds, UniversalCallbackTriggerTestedUntilTheFirstResetUnlessHooked) {
    gaTriggerPropertyList p;
    // Callback triggers go to the universal list, not the general one.
    p.add("IsCallBackTrigger", 1.0f);
    make("UniversalTrigger", "mine_a", plate(20), p);
    make("UniversalTrigger", "mine_b", plate(40), p);
    gaTriggerManager* m = gaTriggerManager::instance();
    ASSERT_EQ(m->universal.size(), 2u);
    EXPECT_TRUE(m->general.empty());
    auto found = gaTriggerManager::findTriggerByName(m->universal.begin(), m->universal.end(), "mine_b");
    ASSERT_NE(found, m->universal.end());
    static int calls;
    calls = 0;
    (*found)->activationCallback = [](void*, gaTriggerBase*) { ++calls; };
    // After the race reset, only the trigger with an activation callback stays always tested.
    m->resetForRace();
    ASSERT_EQ(m->alwaysTested.size(), 1u);
    EXPECT_EQ(m->alwaysTested[0]->getName(), "mine_b");
    race.addCar(elVec3(), true);
    drive(0, 0);
    // Crossing the plate at z 40 fires the callback once, even though the trigger has no effect
    // targets.
    drive(0, 40);
    EXPECT_EQ(calls, 1) << "a trigger without targets still calls back";
}

}  // namespace
