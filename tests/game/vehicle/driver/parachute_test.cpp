// The drag-race parachute: built with the local player's car in a drag race,
// open then idle, released when slow, drifting afterwards.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/vehicle/driver/parachute.h"
#include "game/vehicle/driverfixture.h"
#include "game/vehicle/handling/vehiclegame.h"

namespace {

// Installs itself as the parachute services for its lifetime and records what the car asks for:
// rumbles, camera blends and a sound log. dragDistance always succeeds and reports distance.
class ChuteServices : public gaParachuteServices {
public:
    ChuteServices() { install(this); }
    ~ChuteServices() override { install(nullptr); }
    bool parachuteOpen() override { return open; }
    void setParachuteOpen(bool o) override { open = o; }
    float firstLocalSpeed() override { return speed; }
    bool dragDistance(float& out) const override {
        out = distance;
        return true;
    }
    int32_t pressAState() const override { return pressA; }
    void setPressAState(int32_t s) override { pressA = s; }
    void blendCameraTo(int32_t camera, float) override { blends.push_back(camera); }
    bool inputLocked() const override { return locked; }
    void rumble(float strength, float seconds) override { rumbles.push_back({strength, seconds}); }
    // Each sound logs "play name" or "stop name" into sounds through a pointer to that vector, so
    // it must not outlive these services.
    std::unique_ptr<gaCarSound> createSound(const char* name) override {
        struct Sound : gaCarSound {
            std::vector<std::string>* log;
            std::string name;
            void play() override { log->push_back("play " + name); }
            void stop() override { log->push_back("stop " + name); }
            void setPosition(const elVec3&) override {}
        };
        auto s = std::make_unique<Sound>();
        s->log = &sounds;
        s->name = name;
        return s;
    }
    bool open = false;
    float speed = 30.0f, distance = 50.0f;
    int32_t pressA = 1;
    bool locked = false;
    std::vector<std::pair<float, float>> rumbles;
    std::vector<int32_t> blends;
    std::vector<std::string> sounds;
};

struct DragCar {
    // Declared first, the services are destroyed last, after the car that used them.
    ChuteServices services;
    DriverWorld world;
    DriverOwner owner{0, false};
    std::unique_ptr<gaCar> car;
    DragCar() {
        // Setting eventType to 14 during construction builds the car as in a drag race. It is set
        // back to -1 so later cars are not.
        gaVehicleGame.eventType = 14;
        car = world.make(owner);
        gaVehicleGame.eventType = -1;
    }
    elAnimLayer* layer(int32_t k) { return car->parachuteAnim->layer(k); }
    // A layer counts as playing only when it plays and its blend layer is enabled.
    bool playing(int32_t k) { return layer(k)->playing && layer(k)->blendLayer->enabled; }
};

}  // namespace

TEST(Parachute, BuiltOnlyForTheLocalPlayerOfADragRace) {
    DragCar drag;
    ASSERT_TRUE(drag.car->parachuteVisual);
    EXPECT_EQ(drag.car->parachuteVisual->shown, 0);
    ASSERT_EQ(drag.car->parachuteAnim->layers.size(), 3u);
    EXPECT_EQ(drag.layer(1)->mode, elAnimLayer::kLoop);
    EXPECT_EQ(drag.services.sounds.size(), 0u);

    DriverWorld w;
    DriverOwner remote(0, false);
    remote.local = false;
    gaVehicleGame.eventType = 14;
    auto other = w.make(remote);
    gaVehicleGame.eventType = -1;
    EXPECT_FALSE(other->parachuteVisual);
    DriverOwner local(0, false);
    // Outside a drag race (eventType -1), even a local owner gets no parachute.
    auto race = w.make(local);
    EXPECT_FALSE(race->parachuteVisual);
}

TEST(Parachute, DeployingSlowReleasesOnTheNextUpdate) {
    struct Case {
        float speed;
        bool released;
    };
    // Speeds of 2.2352 and 2.3 keep the chute open while 2.2 and 0 release it. Release therefore
    // needs a speed below a limit between 2.2 and 2.2352, and a speed equal to 2.2352 does not
    // release.
    const Case cases[] = {{2.2352f, false}, {2.2f, true}, {0.0f, true}, {2.3f, false}};
    for (const Case& c : cases) {
        DragCar d;
        d.services.speed = c.speed;
        d.car->deployParachute();
        EXPECT_TRUE(d.services.open);
        EXPECT_EQ(d.services.pressA, 2);
        EXPECT_EQ(d.car->parachuteVisual->shown, 1);
        EXPECT_TRUE(d.playing(0));
        // Even at speed 0, deploying leaves the chute open; the release comes on the following
        // update.
        d.car->updateParachute();
        EXPECT_EQ(d.car->parachuteReleased, c.released ? 1 : 0) << c.speed;
        EXPECT_EQ(d.services.open, !c.released);
        if (c.released) {
            EXPECT_TRUE(d.playing(2));
            EXPECT_FALSE(d.playing(0));
            EXPECT_EQ(d.services.pressA, 6);
            EXPECT_EQ(d.services.blends.back(), 3);
        }
    }
}

TEST(Parachute, OpenSwitchesToIdleInTheFrameItsTimeReachesTheLength) {
    DragCar d;
    d.layer(0)->blendLayer->length = 30;  // one second
    d.layer(1)->blendLayer->length = 60;
    d.car->deployParachute();
    const float dt = 1.0f / 60.0f;
    float t = 0.0f;
    // Each update is taken as 1/60 s, and t is summed in float step by step. The expected switch
    // frame, near frame 60, therefore carries the rounding of a running sum rather than being a
    // fixed number.
    for (int frame = 1; frame <= 80; ++frame) {
        const bool before = d.playing(1);
        d.car->updateParachute();
        t += dt;
        const bool switched = !before && d.playing(1);
        EXPECT_EQ(switched, t >= 1.0f && t - dt < 1.0f) << frame;
    }
    EXPECT_TRUE(d.playing(1));
    EXPECT_FALSE(d.playing(0));
}

TEST(Parachute, ReleasedChuteDriftsAndSlows) {
    DragCar d;
    d.car->velocity = elVec3(0, 0, 30);
    d.car->deployParachute();
    d.car->releaseParachute();
    EXPECT_EQ(d.car->parachuteDrift, elVec3(0, 0, 30));
    const elVec3 start = d.car->parachuteVisual->transform.row[3];
    d.car->updateParachute();
    // One update moves the chute by drift/60 (30/60 = 0.5) and cuts the drift by a tenth, from 30
    // to 27.
    EXPECT_FLOAT_EQ(d.car->parachuteVisual->transform.row[3].z - start.z, 30.0f / 60.0f);
    EXPECT_FLOAT_EQ(d.car->parachuteDrift.z, 27.0f);
    // Reset hides the chute and clears its deployed flag and drift.
    d.car->reset();
    EXPECT_EQ(d.car->parachuteVisual->shown, 0);
    EXPECT_EQ(d.car->parachuteDeployed, 0);
    EXPECT_EQ(d.car->parachuteDrift, elVec3());
}

TEST(Parachute, DeployRumblesTheFirstPadUnlessTheInputIsLocked) {
    // With input locked, deploying rumbles nothing. Otherwise it gives exactly one (1.0, 0.1)
    // rumble, and the release adds none.
    for (bool locked : {false, true}) {
        DragCar drag;
        drag.services.locked = locked;
        drag.car->deployParachute();
        if (locked) {
            EXPECT_TRUE(drag.services.rumbles.empty());
        } else {
            ASSERT_EQ(drag.services.rumbles.size(), 1u);
            EXPECT_EQ(drag.services.rumbles[0], std::make_pair(1.0f, 0.1f));
        }
        // Releasing it does not rumble.
        drag.car->releaseParachute();
        EXPECT_EQ(drag.services.rumbles.size(), locked ? 0u : 1u);
    }
}
