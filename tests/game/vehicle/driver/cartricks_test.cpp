// Rider tricks and the head look: latching, the superman-tsunami chain, the
// touchdown judgement and the random glances.
#include <gtest/gtest.h>

#include "engine/core/math/random.h"
#include "game/vehicle/driver/cartricks.h"
#include "game/vehicle/driver/driveranim.h"
#include "game/vehicle/driver/drivercallbacks.h"
#include "game/vehicle/driverfixture.h"
#include "game/vehicle/handling/vehiclegame.h"

namespace {

// A rider car in its own DriverWorld, kept in the air (setTouching false), with a fresh input
// block that step() rewrites each call. The TouchdownClears test shows that touching the ground
// clears every trick, so the other trick tests need the car airborne.
struct TrickRider {
    DriverWorld world;
    // world and owner are declared before car, so they are built before make() uses them and
    // destroyed after the car.
    DriverOwner owner{1};
    std::unique_ptr<gaCar> car;
    gaCarDriverInputs in;
    TrickRider() {
        car = world.make(owner);
        // Layer lengths are given before reset() so the reset starts from them.
        giveLayerLengths(*car, 120);
        car->reset();
        setTouching(*car, false);
        in.frameTime = 1.0f / 30.0f;  // one frame of a layer per step
        in.trickHeldTime = 1.0f;
    }
    // One step with only request r held (-1 none).
    bool step(int32_t r) {
        // Each of the four request slots is 1 only at index r, so r = -1 releases every button and
        // any other r presses exactly one.
        for (int32_t i = 0; i < 4; ++i) in.trickRequest[i] = i == r ? 1 : 0;
        // updateTricks reports true while a latched trick is running; the touchdown test expects
        // false when the car lands.
        return car->updateTricks(in);
    }
    gaCarDriverAnimState& s() { return car->driverAnimState; }
};

}  // namespace

// Pressing lazy boy (request 0) latches it but it plays from the next frame. Once it runs, a
// different button is ignored. Because step() holds only one button, pressing superman also
// releases request 0, and that release alone moves the lazy boy to phase 3.
TEST(RiderTricks, AHeldTrickIgnoresOtherButtons) {
    TrickRider r;
    r.step(0);  // latched, starts next frame
    EXPECT_EQ(r.s().lazyBoy, 1);
    // Five held steps all report a running trick and bring it to phase 1.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(r.step(0));
    EXPECT_EQ(r.s().trickPhase, 1);
    r.step(1);  // superman pressed while the lazy boy runs
    EXPECT_EQ(r.s().superMan, 0);
    EXPECT_EQ(r.s().lazyBoy, 1);
    EXPECT_EQ(r.s().trickPhase, 3);  // the lazy boy's own button was let go: it goes out
}

TEST(RiderTricks, SupermanChainsIntoTheTsunamiOnlyWhenHeld) {
    // Released 10 frames (a third of a second) into the hold: no tsunami.
    {
        TrickRider r;
        r.step(1);
        int frames = 0;
        while (r.s().trickPhase != 2 && frames++ < 40) r.step(1);
        ASSERT_EQ(r.s().trickPhase, 2);
        // Ten frames at a frameTime of 1/30 s is the third of a second named above.
        for (int i = 0; i < 10; ++i) r.step(1);
        bool tsunami = false;
        // Runs with no button until superman clears itself, capped at 200 frames. At every frame
        // it records whether the tsunami layer or a chain phase ever appeared.
        for (int i = 0; i < 200 && r.s().superMan; ++i) {
            r.step(-1);
            tsunami = tsunami || r.car->isDriverLayerActive(gaCar::kTsunami) || r.s().chainPhase != 0;
        }
        EXPECT_FALSE(tsunami);
        EXPECT_EQ(r.s().superMan, 0);  // played out and cleared
    }
    // Held a second: the tsunami starts; let go before its hold: back to superman.
    {
        TrickRider r;
        r.step(1);
        // Holding for up to 60 frames (two seconds at 1/30 s) is enough for the chain to begin.
        for (int i = 0; i < 60 && r.s().chainPhase == 0; ++i) r.step(1);
        ASSERT_EQ(r.s().chainPhase, 1);
        EXPECT_TRUE(r.car->isDriverLayerActive(gaCar::kTsunami));
        r.step(1);
        // Released within five frames: the test expects exit code 2, no chain score, and superman
        // active again.
        for (int i = 0; i < 5 && r.s().chainPhase != 0; ++i) r.step(-1);
        EXPECT_EQ(r.s().chainPhase, 0);
        EXPECT_EQ(r.s().chainExit, 2);
        EXPECT_EQ(r.s().chainScored, 0);
        EXPECT_EQ(r.s().superMan, 1);
        EXPECT_TRUE(r.car->isDriverLayerActive(gaCar::kSuperMan));
    }
}

// A lazy boy counts as midway from layer frame 8 through 40 inclusive. So 7.9 and 41 fall outside,
// while 8, 22 and 40 fall inside. Its landing message is 51 wherever the layer stands.
TEST(RiderTricks, LazyBoyTouchdownWindow) {
    struct Case {
        float frame;
        bool midway;
    };
    const Case cases[] = {{7.9f, false}, {8.0f, true}, {22.0f, true}, {40.0f, true}, {41.0f, false}};
    for (const Case& c : cases) {
        TrickRider r;
        r.s().lazyBoy = 1;
        r.s().trickPhase = 1;
        // Poses the layer at a fixed frame directly instead of stepping there.
        r.car->poseDriverLayer(gaCar::kLazyBoy, c.frame);
        EXPECT_EQ(r.car->isTrickMidway(), c.midway) << c.frame;
        EXPECT_EQ(r.car->trickLandingMessage(), 51);
    }
}

TEST(RiderTricks, TouchdownClearsEveryTrickAndScoresACompletedOne) {
    // Static, because the hook is a lambda with no captures, and such a lambda can reach a static
    // local but not an ordinary one.
    static std::vector<std::pair<int32_t, float>> scored;
    scored.clear();
    gaCarTrickScoring::scoreMessage = [](int32_t, int32_t message, float value) {
        scored.emplace_back(message, value);
        return true;
    };
    // A trick caught mid-air by touchdown is cleared for local and remote owners alike. Neither
    // scores, so the list must still be empty afterwards.
    for (bool local : {true, false}) {
        TrickRider r;
        r.owner.local = local;
        r.s().lazyBoy = 1;
        r.s().trickPhase = 1;
        r.car->poseDriverLayer(gaCar::kLazyBoy, 20.0f);  // mid-trick
        setTouching(*r.car, true);
        EXPECT_FALSE(r.step(-1));
        EXPECT_EQ(r.s().lazyBoy, 0);
        EXPECT_EQ(r.s().trickPhase, 0);
    }
    EXPECT_TRUE(scored.empty());
    // A completed superman with a hold time of 1.5 s scores exactly once, sending message 49 with
    // the hold time as its value.
    TrickRider done;
    done.s().superMan = 1;
    done.s().trickScored = done.s().trickCompleted = 1;
    done.s().trickHoldTime = 1.5f;
    setTouching(*done.car, true);
    done.step(-1);
    ASSERT_EQ(scored.size(), 1u);
    EXPECT_EQ(scored[0], std::make_pair(49, 1.5f));
    // The hook is cleared so that later tests do not push into the static list.
    gaCarTrickScoring::scoreMessage = nullptr;
}

TEST(RiderHeadLook, GlanceDrawsQueueTheirTurns) {
    // Searches multiples of 2654435761 for the first seed whose draw from nextIntRange(0, 5)
    // equals want. It draws from a copy because the call advances the state it is given. It
    // returns 0 if no seed is found within 100000 tries.
    const auto seedDrawing = [](int32_t want) {
        for (uint32_t i = 1; i < 100000; ++i) {
            const uint32_t seed = i * 2654435761u;
            uint32_t s = seed;
            if (elRandom::nextIntRange(s, 0, 5) == want) return seed;
        }
        return 0u;
    };
    struct Case {
        int32_t draw;
        size_t queued;
    };
    // The draw chooses the queue length: 0 queues four glances, 1 queues three, 2 and 3 queue two,
    // and 4 and 5 queue none.
    const Case cases[] = {{0, 4}, {1, 3}, {2, 2}, {3, 2}, {4, 0}, {5, 0}};
    for (const Case& c : cases) {
        TrickRider r;
        r.s().glanceQueue.clear();
        // With an empty queue and a zero delay, updateHeadLook draws at once and then sets a new
        // delay of 10 to 25 s.
        r.s().glanceDelay = 0.0f;
        gaVehicleGame.randomState = seedDrawing(c.draw);
        r.car->updateHeadLook(r.in);
        EXPECT_EQ(r.s().glanceQueue.size(), c.queued) << c.draw;
        EXPECT_GE(r.s().glanceDelay, 10.0f);
        EXPECT_LE(r.s().glanceDelay, 25.0f);
    }
    // The shared generator is set back to 1 so that later tests see a known state.
    gaVehicleGame.randomState = 1;
}
