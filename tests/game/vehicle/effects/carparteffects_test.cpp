// Part slots with pooled exhaust models, the backfire flames at the exhaust
// mounts, the flame-tread timer and the spawn smoke.
#include <gtest/gtest.h>

#include "game/vehicle/carnode.h"
#include "game/vehicle/carpartslot.h"
#include "game/vehicle/driverfixture.h"

namespace {

// Pool installs counting fakes for the three effect service hooks. Its constructor resets the
// static counters, so each test starts from zero. Its destructor clears the hooks, so later tests
// find none installed.
struct Pool {
    static inline int given = 0, returned = 0, puffs = 0;
    static inline bool empty = false;
    Pool() {
        given = returned = puffs = 0;
        empty = false;
        // While empty is set, the acquire hook returns a null handle, which stands for an
        // exhausted pool. Otherwise each call counts one handout and returns a fresh visual.
        gaCarEffectServices::acquirePooledModel = [](int32_t) -> elSSP<elVisual3d> {
            if (empty) return {};
            ++given;
            elVisual3d* v = new elVisual3d();
            v->model = "fx/flame";
            return v;
        };
        gaCarEffectServices::releasePooledModel = [](int32_t, const elSSP<elVisual3d>&) { ++returned; };
        // The hook adds the requested count rather than one per call, so puffs totals puffs, not
        // calls.
        gaCarEffectServices::spawnPuffs = [](const elVec3&, int32_t count, const float*, float) { puffs += count; };
    }
    ~Pool() {
        gaCarEffectServices::acquirePooledModel = nullptr;
        gaCarEffectServices::releasePooledModel = nullptr;
        gaCarEffectServices::spawnPuffs = nullptr;
    }
};

// Overriding the animation length lets a test decide how long a started slot runs; a length of 0
// ends it on its first update.
class FlameDevice : public DriverDevice {
public:
    float length = 1.0f;
    float getModelAnimationLength(const elModelResource&) override { return length; }
};

}  // namespace

// start must take a model from pool 0 with its time at zero. The first update then ends the run:
// it returns the model once, resets pool to -1 and drops the visual.
TEST(CarPartSlot, StartsFromThePoolAndStopsAtItsLength) {
    Pool pool;
    FlameDevice device;
    device.length = 0.0f;
    gaCarPartSlot slot;
    EXPECT_TRUE(slot.start());
    EXPECT_EQ(slot.pool, 0);
    EXPECT_EQ(slot.time, 0.0f);
    slot.update(elMatrix43(), 1.0f / 60.0f);  // length 0: stops on its first update
    EXPECT_FALSE(slot.running());
    EXPECT_EQ(slot.pool, -1);
    EXPECT_FALSE(slot.visual);
    EXPECT_EQ(Pool::returned, 1);

    Pool::empty = true;  // an exhausted pool: the slot stays idle
    EXPECT_FALSE(slot.start());
    EXPECT_FALSE(slot.running());
}

// The node set has only two exhaust frames, so the gear change should light slots 14 and 15 only,
// and nodeLight[2] should stay empty.
TEST(CarPartEffects, BackfireUsesOnlyTheExhaustsTheCarHas) {
    Pool pool;
    FlameDevice device;
    device.models["vehicles/quontel/nodes"] = carNodes(2);
    TestCarHost host;
    host.mtValue = 1;  // odd: the gear change backfires
    DriverOwner owner(0, false);
    gaCar car(gaVehicleInfo{elName("quontel")}, &owner);
    ASSERT_EQ(car.bodyNodes->exhaustFrames.size(), 2u);
    // A change from gear 2 to 3 is the case this test expects to backfire.
    car.gearPrev = 2;
    car.gear = 3;
    car.update();
    EXPECT_TRUE(car.partSlot[14].running());
    EXPECT_TRUE(car.partSlot[15].running());
    EXPECT_FALSE(car.partSlot[16].running());
    EXPECT_FALSE(car.partSlot[17].running());
    EXPECT_FALSE(car.nodeLight[2]);
    // The flame follows the moving body.
    car.transform.row[3] = elVec3(10, 0, 5);
    car.update();
    // The expected mount is exhaust frame 0 carried through the body transform of the moved car;
    // the flame visual and light 0 must both sit at its translation.
    elMatrix43 m = car.transform;
    car.bodyNodes->getBodyTransform(m);
    elMatrix43 mount = car.bodyNodes->exhaustFrames[0];
    m.applyTo(mount);
    EXPECT_EQ(car.partSlot[14].visual->transform.row[3], mount.row[3]);
    EXPECT_EQ(car.nodeLight[0]->position, mount.row[3]);
}

// A change from neutral (0) to first (1) must light no flame, and the host must record no mtDraws.
TEST(CarPartEffects, NoBackfireFromNeutralToFirst) {
    Pool pool;
    FlameDevice device;
    device.models["vehicles/quontel/nodes"] = carNodes(2);
    TestCarHost host;
    host.mtValue = 1;
    DriverOwner owner(0, false);
    gaCar car(gaVehicleInfo{elName("quontel")}, &owner);
    car.gearPrev = 0;
    car.gear = 1;
    car.update();
    EXPECT_FALSE(car.partSlot[14].running());
    EXPECT_EQ(host.mtDraws, 0);
}

// A negative time keeps the treads on for 100 frames. A positive time below one step (0.01 < 1/60
// ≈ 0.0167) runs out on the next update and turns them off.
TEST(CarPartEffects, FlameTreadTimer) {
    gaCar car;
    car.fireTreadsOn = 1;
    car.fireTreadTime = -1.0f;  // no limit
    for (int i = 0; i < 100; ++i) car.updatePartEffects(1.0f / 60.0f);
    EXPECT_EQ(car.fireTreadsOn, 1);
    car.fireTreadTime = 0.01f;
    car.updatePartEffects(1.0f / 60.0f);
    EXPECT_EQ(car.fireTreadsOn, 0);
}

// With time and wait both zeroed, 40 steps of 0.125 s cover 5 s. The expected total of 23 shows
// that the steps from the 3 s mark onward spawn nothing.
TEST(CarPartEffects, SpawnSmokeStopsAtThreeSeconds) {
    Pool pool;
    gaCar car;
    car.spawnSmokeTime = car.spawnSmokeWait = 0.0f;
    for (int i = 0; i < 40; ++i) car.updatePartEffects(0.125f);  // exact steps: 3.0 is reached at step 24
    EXPECT_EQ(Pool::puffs, 23);
}

// Colours 0 to 3 each pick their own script; the out-of-range colours -1 and 4 fall back to the
// same blue script as colour 1.
TEST(CarEffectSetup, OnFireScriptFollowsTheDriverColour) {
    const std::pair<int32_t, const char*> cases[] = {{0, "vfx/green_onfire"}, {1, "vfx/blue_onfire"},
                                                     {2, "vfx/yellow_onfire"}, {3, "vfx/red_onfire"},
                                                     {-1, "vfx/blue_onfire"}, {4, "vfx/blue_onfire"}};
    for (const auto& [colour, script] : cases) EXPECT_STREQ(gaCar::onFireScript(colour), script) << colour;

    struct FireHost : TestCarHost {
        int32_t mode = 1;
        int32_t eventMode() const override { return mode; }
    };
    static std::vector<std::string> made;
    made.clear();
    // The make hook records each script name it is asked for and returns a Vfx whose methods do
    // nothing, so the test can count what the constructor builds.
    gaCarVfx::make = [](const char* script) -> std::unique_ptr<gaCarVfx> {
        struct Vfx : gaCarVfx {
            void setActive(bool, float) override {}
            void setTransform(const elMatrix43&) override {}
            void update(const elVec3&) override {}
        };
        made.push_back(script);
        return std::make_unique<Vfx>();
    };
    {
        DriverDevice device;
        FireHost host;
        host.colour = 3;
        DriverOwner owner(0, false);
        gaCar car(gaVehicleInfo{elName("quontel")}, &owner);
        // A car driven in colour 3 builds four effects, all from the red script, and its slot 3 is
        // filled.
        EXPECT_EQ(made, std::vector<std::string>(4, "vfx/red_onfire"));
        EXPECT_TRUE(car.onFireVfx[3]);
        made.clear();
        host.mode = 0;  // the hub
        // Neither the car built in event mode 0 nor the one built with a ghost owner may ask for
        // any effect.
        gaCar hub(gaVehicleInfo{elName("quontel")}, &owner);
        EXPECT_TRUE(made.empty());
        host.mode = 1;
        owner.ghost = true;
        gaCar ghost(gaVehicleInfo{elName("quontel")}, &owner);
        EXPECT_TRUE(made.empty());
    }
    // The hook is cleared after the scope, once the cars that used it are gone, so no later test
    // builds through it.
    gaCarVfx::make = nullptr;
}
