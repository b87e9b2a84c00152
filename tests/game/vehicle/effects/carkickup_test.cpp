// Surface kick-up: which emitters a car builds, and how the wheels' surfaces
// switch them.
#include <gtest/gtest.h>

#include "engine/core/math/random.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/driverfixture.h"
#include "game/vehicle/effects/careffectservices.h"
#include "game/vehicle/effects/carkickup.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

class TestEmitter : public gaCarEmitter {
public:
    explicit TestEmitter(std::string s) : script(std::move(s)) {}
    void setEmitting(bool on) override { on_ = on; }
    bool emitting() const override { return on_; }
    void setTransform(const elMatrix43& m) override { at = m; }
    bool alive() const override { return true; }
    void update(const elVec3&) override { ++updates; }
    void killAllParticles() override {}
    std::string script;
    bool on_ = true;
    elMatrix43 at;
    int updates = 0;
};

struct KickupRig {
    static inline uint32_t mask = 0x2 | 0x10 | 0x200 | 0x800;
    static inline float lo = 10.0f, hi = 30.0f;
    DriverDevice device;
    TestCarHost host;
    DriverOwner owner;
    std::unique_ptr<gaCar> car;
    explicit KickupRig(int32_t kind = 0) : owner(kind, false) {
        gaCarEmitter::make = [](const char* s) -> std::unique_ptr<gaCarEmitter> {
            return std::make_unique<TestEmitter>(s);
        };
        gaCarEffectServices::surfaceMask = [] { return mask; };
        gaCarEffectServices::kickupWindows = [](float& a, float& b, float& c, float& d) {
            a = lo;
            b = hi;
            c = 0.0f;
            d = 100.0f;
        };
        device.models["vehicles/quontel/nodes"] = carNodes();
        car = std::make_unique<gaCar>(gaVehicleInfo{elName("quontel")}, &owner);
        car->velocity = elVec3(0, 0, 20.0f / 2.2369363f);  // 20 mph
    }
    ~KickupRig() {
        gaCarEmitter::make = nullptr;
        gaCarEffectServices::surfaceMask = nullptr;
        gaCarEffectServices::kickupWindows = nullptr;
        mask = 0x2 | 0x10 | 0x200 | 0x800;
        lo = 10.0f;
        hi = 30.0f;
    }
    TestEmitter* kick(int32_t k, int32_t w) { return static_cast<TestEmitter*>(car->kickup[k][w].get()); }
    TestEmitter* roost(int32_t r, int32_t e) { return static_cast<TestEmitter*>(car->rooster[r][e].get()); }
    void onSurface(int32_t w, int32_t surface, bool touching = true) {
        car->wheels[static_cast<size_t>(w)].state = surface;
        car->wheels[static_cast<size_t>(w)].touching = touching ? 1 : 0;
    }
};

}  // namespace

TEST(CarKickup, BuiltPerLevelSurfaceAndKind) {
    {
        KickupRig all;
        for (int32_t k = 0; k < gaCar::kKickupKinds; ++k)
            for (int32_t w = 0; w < 4; ++w) EXPECT_TRUE(all.kick(k, w)) << k;
        for (int32_t r = 0; r < gaCar::kRoosterKinds; ++r) {
            EXPECT_TRUE(all.roost(r, 0));
            EXPECT_TRUE(all.roost(r, 1));
            EXPECT_FALSE(all.roost(r, 2));  // entries 2 and 3 stay empty
            EXPECT_FALSE(all.roost(r, 3));
        }
        EXPECT_FALSE(all.car->kickupSparks[0]);
        EXPECT_FALSE(all.kick(2, 0)->emitting());
    }
    {
        KickupRig bike(4);
        EXPECT_TRUE(bike.car->kickupSparks[0]);
        EXPECT_TRUE(bike.car->kickupSparks[1]);
    }
    {
        gaVehicleGame.inHub = true;  // the hub builds the dirt group only
        KickupRig hub;
        gaVehicleGame.inHub = false;
        for (int32_t k : {2, 3}) EXPECT_TRUE(hub.kick(k, 0)) << k;
        for (int32_t k : {4, 5, 6, 8, 9}) EXPECT_FALSE(hub.kick(k, 0)) << k;
        for (int32_t k : {0, 1, 7, 10}) EXPECT_TRUE(hub.kick(k, 0)) << k;
        EXPECT_TRUE(hub.roost(4, 0));
        EXPECT_FALSE(hub.roost(0, 0));
        EXPECT_FALSE(hub.roost(6, 0));
    }
}

TEST(CarKickup, RearWheelOnDirtThrowsTheRoosterTail) {
    KickupRig r;
    for (int32_t w = 0; w < 4; ++w) r.onSurface(w, 1);
    r.car->updateKickupEffects(true);
    EXPECT_TRUE(r.roost(4, 0)->emitting());  // dirt cloud and dust of wheel 2
    EXPECT_TRUE(r.roost(5, 0)->emitting());
    EXPECT_FALSE(r.roost(0, 0)->emitting());
    EXPECT_FALSE(r.kick(2, 2)->emitting());  // no plain kick-up on the rear
    EXPECT_TRUE(r.kick(2, 0)->emitting());   // the front wheel throws it
    EXPECT_FLOAT_EQ(r.kick(2, 0)->scale[0], 0.5f);
    r.car->reversing = 1;
    r.car->updateKickupEffects(true);
    EXPECT_TRUE(r.kick(2, 2)->emitting());
    EXPECT_FALSE(r.roost(4, 0)->emitting());
}

TEST(CarKickup, SpeedWindowAndSurfacesWithoutRules) {
    {  // below the window minimum everything of the wheel is off
        KickupRig r;
        r.car->velocity = elVec3(0, 0, 5.0f / 2.2369363f);
        r.onSurface(0, 1);
        r.car->updateKickupEffects(true);
        for (int32_t k = 0; k < gaCar::kKickupKinds; ++k) EXPECT_FALSE(r.kick(k, 0)->emitting()) << k;
    }
    {  // gravel leaves its third scale alone
        KickupRig r;
        r.kick(10, 0)->scale[2] = 0.33f;
        r.onSurface(0, 11);
        r.car->updateKickupEffects(true);
        EXPECT_TRUE(r.kick(10, 0)->emitting());
        EXPECT_EQ(r.kick(10, 0)->scale[2], 0.33f);
    }
    {  // off the sand and into the air: the spray goes on until a surface with a rule
        KickupRig r;
        r.onSurface(0, 9);
        r.car->updateKickupEffects(true);
        ASSERT_TRUE(r.kick(8, 0)->emitting());
        r.onSurface(0, 9, false);
        r.car->updateKickupEffects(true);
        EXPECT_TRUE(r.kick(8, 0)->emitting());
        r.onSurface(0, 12);  // mud: no rule either
        r.car->updateKickupEffects(true);
        EXPECT_TRUE(r.kick(8, 0)->emitting());
        r.onSurface(0, 0);
        r.car->updateKickupEffects(true);
        EXPECT_FALSE(r.kick(8, 0)->emitting());
    }
    {  // equal window limits: a range of 1 mph
        KickupRig::lo = KickupRig::hi = 19.5f;
        KickupRig r;
        r.onSurface(0, 8);
        r.car->updateKickupEffects(true);
        EXPECT_NEAR(r.kick(0, 0)->scale[0], 0.5f, 1e-4f);
    }
}

// A badly damaged car on the ground puffs engine smoke every frame (the interval is
// always 0): five puffs and two draws of the shared generator per frame; in the air,
// or without the heavy-damage flag, nothing and no draws.
TEST(CarKickup, DamageSmokeEveryFrameWithTwoDrawsOfTheSharedGenerator) {
    KickupRig rig;
    static int puffs;
    puffs = 0;
    gaCarEffectServices::emitEngineSmoke = [](const elVec3&, float, float) { ++puffs; };
    gaVehiclePhys vehicle(&rig.owner);
    vehicle.m_contactFlag = true;
    rig.owner.phys = &vehicle;
    ASSERT_TRUE(rig.car->bodyNodes);
    rig.car->bodyNodes->showSmoke = 1;
    for (int frame = 0; frame < 3; ++frame) {
        uint32_t expected = gaVehicleGame.randomState;
        elRandom::nextRange(expected, -0.0f, 0.0f);
        elRandom::nextRange(expected, -0.25f, 0.25f);
        rig.car->updateKickupEffects(true);
        EXPECT_EQ(gaVehicleGame.randomState, expected) << frame;
    }
    EXPECT_EQ(puffs, 15);
    struct Case {
        const char* what;
        bool contact;
        uint8_t smoke;
    };
    for (const Case& c : {Case{"in the air", false, 1}, Case{"not damaged enough", true, 0}}) {
        vehicle.m_contactFlag = c.contact;
        rig.car->bodyNodes->showSmoke = c.smoke;
        const uint32_t state = gaVehicleGame.randomState;
        rig.car->updateKickupEffects(true);
        EXPECT_EQ(puffs, 15) << c.what;
        EXPECT_EQ(gaVehicleGame.randomState, state) << c.what;
    }
    // With the race's effects off the generator still advances but nothing is emitted.
    vehicle.m_contactFlag = true;
    rig.car->bodyNodes->showSmoke = 1;
    gaCarEffectServices::raceEffectsOn = [] { return false; };
    uint32_t expected = gaVehicleGame.randomState;
    elRandom::nextRange(expected, -0.0f, 0.0f);
    elRandom::nextRange(expected, -0.25f, 0.25f);
    rig.car->updateKickupEffects(true);
    gaCarEffectServices::raceEffectsOn = nullptr;
    EXPECT_EQ(puffs, 15);
    EXPECT_EQ(gaVehicleGame.randomState, expected);
    rig.owner.phys = nullptr;
    gaCarEffectServices::emitEngineSmoke = nullptr;
}

// After a reset the position follows the body until the game clock is 0.25 s on.
TEST(CarKickup, PositionFollowsTheBodyForAQuarterSecondAfterAReset) {
    KickupRig rig;
    const float saved = gaVehicleGame.raceClock;
    gaVehicleGame.raceClock = 10.0f;
    rig.car->resetDriverAnimation();
    ASSERT_EQ(rig.car->followPosition, 1);
    gaVehicleGame.raceClock = 10.2f;
    rig.car->updateKickupEffects(false);  // runs whether or not the car is drawn
    EXPECT_EQ(rig.car->followPosition, 1);
    gaVehicleGame.raceClock = 10.25f;
    rig.car->updateKickupEffects(false);
    EXPECT_EQ(rig.car->followPosition, 0);
    EXPECT_FLOAT_EQ(rig.car->followStartTime, 10.25f);
    gaVehicleGame.raceClock = saved;
}
