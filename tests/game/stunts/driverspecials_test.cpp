// The driver colours' rules and specials, and the red driver's air-trick inputs.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/stats/timerobserver.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "stunthostfake.h"

namespace {

// Combines the gtest fixture with the host fake and tracker from StuntFixture. Tests that must
// change the host before the tracker's reset build their own StuntFixture instead.
class DriverSpecialsTest : public ::testing::Test, public StuntFixture {
protected:
    // The colour is set before reset because the reset reads it.
    void useColour(int32_t colour) {
        host.colour = colour;
        tracker.reset();
    }
};

// Keeps the remaining time from the latest notification; -1 means none has arrived.
class GraceWatcher : public gaTimerObserver {
public:
    void onSubjectDestroyed(gaTimerSubject*) override {}
    void onTimerChanged(gaTimerSubject* subject) override { last = subject->remaining(); }
    float last = -1.0f;
};

// With indices 1 and 2 set, requestedTrick returns 1, and with 2 and 3 set it returns 2, so the
// lowest set index wins. A hold of 0.5 is not enough but 0.51 and 0.6 are.
TEST_F(DriverSpecialsTest, TrickQueriesLookOnlyAtTheirOwnFlag) {
    tracker.trickRequested[1] = tracker.trickRequested[2] = 1;
    tracker.trickHoldTime = 0.6f;
    EXPECT_EQ(tracker.requestedTrick(), 1);
    EXPECT_TRUE(tracker.isTrick2Requested());
    EXPECT_FALSE(tracker.isTrick3Requested());
    tracker.trickHoldTime = 0.5f;
    EXPECT_FALSE(tracker.isTrick2Requested());
    EXPECT_EQ(tracker.requestedTrick(), -1);
    tracker.trickRequested[1] = 0;
    tracker.trickRequested[3] = 1;
    tracker.trickHoldTime = 0.51f;
    EXPECT_EQ(tracker.requestedTrick(), 2);
}

TEST_F(DriverSpecialsTest, ReleaseThenHoldInTheAirRequestsATrick) {
    struct Case {
        bool releaseA, holdA, holdB;
        int32_t trick;
    };
    // Release A then hold A: trick 0; release B then hold B: trick 1; release B
    // then hold A: trick 2; release A then hold B: trick 3.
    const Case cases[] = {
        {true, true, false, 0}, {false, false, true, 1}, {false, true, false, 2}, {true, false, true, 3}};
    // Each case gets a fresh fixture with colour 3 that is already airborne. Update one presses
    // the first button, update two releases everything, and update three holds the second input,
    // which sets the flag but not the query. Update four makes requestedTrick return the trick.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trick);
        StuntFixture f;
        f.host.colour = 3;
        f.tracker.reset();
        f.takeOff();
        f.host.pad.trickA = c.releaseA;
        f.host.pad.trickB = !c.releaseA;
        f.tracker.update();
        f.host.pad = gaStuntButtons();
        f.tracker.update();  // released: the window opens
        f.host.pad.trickA = c.holdA;
        f.host.pad.trickB = c.holdB;
        f.tracker.update();
        EXPECT_EQ(f.tracker.trickRequested[c.trick], 1);
        EXPECT_EQ(f.tracker.requestedTrick(), -1);  // not held long enough yet
        f.tracker.update();
        EXPECT_EQ(f.tracker.requestedTrick(), c.trick);
        // Letting go ends it.
        f.host.pad = gaStuntButtons();
        f.tracker.update();
        EXPECT_EQ(f.tracker.trickRequested[c.trick], 0);
        EXPECT_EQ(f.tracker.requestedTrick(), -1);
    }
}

// Without takeOff, the same press, release and press sequence sets no trick flag.
TEST_F(DriverSpecialsTest, NoTrickStartsOnTheGround) {
    useColour(3);
    host.pad.trickA = true;
    tracker.update();
    host.pad.trickA = false;
    tracker.update();
    host.pad.trickA = true;
    tracker.update();
    EXPECT_EQ(tracker.trickRequested[0], 0);
}

// Covers each of the four colours, locked and unlocked. The first update runs with the default
// car; the second changes the power kind and usable bits. An unlocked colour then arms and shows
// prompt 3, while a locked one arms nothing and the prompt stays 0.
TEST_F(DriverSpecialsTest, LockedColourNeverArms) {
    struct Case {
        int32_t colour;
        bool locked;
    };
    for (const Case c : {Case{0, true}, Case{0, false}, Case{3, true}, Case{3, false}, Case{2, true}, Case{2, false},
                         Case{1, true}, Case{1, false}}) {
        SCOPED_TRACE(c.colour * 10 + c.locked);
        StuntFixture f;
        f.host.colour = c.colour;
        f.host.locked[c.colour] = c.locked;
        f.tracker.reset();
        f.tracker.update();
        f.host.car.powerKind = 1;  // a new power kind: arms green and red
        f.host.car.usablePower = (1 << 2) | (1 << 4);  // yellow and blue
        f.tracker.update();
        EXPECT_EQ(f.host.armedCount > 0, !c.locked);
        EXPECT_EQ(f.host.prompt, c.locked ? 0 : 3);
    }
}

// For the yellow driver (colour 2), one update replaces the host's multiplier of 7 from the totals
// chosen by the event type. Each case fills one total: type 7 gives 3 for 2999 and 1 for 999, type
// 27 gives 6 for 5000, and type 28 gives 3 for 500. Type 5 gives 1 even with every total at 9999.
TEST_F(DriverSpecialsTest, YellowComboRuleSetsTheMultiplierFromTheTotals) {
    struct Case {
        int32_t type, total0, total1, total2, multiplier;
    };
    const Case cases[] = {{7, 2999, 0, 0, 3}, {7, 999, 0, 0, 1}, {27, 0, 5000, 0, 6}, {28, 0, 0, 500, 3},
                          {5, 9999, 9999, 9999, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        StuntFixture f;
        f.host.colour = 2;
        f.host.type = c.type;
        f.host.multiplier = 7;
        f.host.totals[0] = c.total0;
        f.host.totals[1] = c.total1;
        f.host.totals[2] = c.total2;
        f.tracker.update();
        EXPECT_EQ(f.host.multiplier, c.multiplier);
    }
}

// Power kind 2 arms red. Pressing special takes the multiplier from 97 to 99, sets the combo timer
// to 7 s, disarms, plays one sound, awards 19, counts one use and clears the prompt.
TEST_F(DriverSpecialsTest, RedSpecialAddsTheComboBonus) {
    useColour(3);
    host.multiplier = 97;
    host.car.powerKind = 2;
    tracker.update();
    EXPECT_EQ(tracker.redArmed, 1);
    host.pad.special = true;
    tracker.update();
    EXPECT_EQ(host.multiplier, 99);
    EXPECT_FLOAT_EQ(host.comboTimer, 7.0f);
    EXPECT_EQ(tracker.redArmed, 0);
    EXPECT_EQ(host.sounds, std::vector<std::string>{"redSpecial"});
    EXPECT_EQ(host.awards, std::vector<int32_t>{19});
    EXPECT_EQ(host.usedCount, 1);
    EXPECT_EQ(host.prompt, 0);
}

// One press of the armed green special starts timers of 3 and 2 s, sets the special value to 3,
// adds message 98 and awards 20.
TEST_F(DriverSpecialsTest, GreenSpecialBoostsAndIsSkippedWithAStartValue) {
    useColour(0);
    host.car.powerKind = 1;
    tracker.update();
    host.pad.special = true;
    tracker.update();
    EXPECT_FLOAT_EQ(tracker.greenTimerA, 3.0f);
    EXPECT_FLOAT_EQ(tracker.greenTimerB, 2.0f);
    EXPECT_FLOAT_EQ(host.specialValue, 3.0f);
    ASSERT_NE(host.find(98), nullptr);
    EXPECT_EQ(host.awards, std::vector<int32_t>{20});

    // A start value set before the reset keeps green from arming.
    StuntFixture f;
    f.host.colour = 0;
    f.host.start = 1;
    f.tracker.reset();
    f.host.car.powerKind = 1;
    f.tracker.update();
    EXPECT_EQ(f.tracker.greenArmed, 0);
}

// The green driver's speed streak opens (and extends the combo) only while the
// car runs more than a tenth above its start speed; without a start speed of
// its car there is no streak, standing or driving.
TEST_F(DriverSpecialsTest, GreenSpeedStreakNeedsTheCarsStartSpeedBeaten) {
    // The threshold is start speed times 1.1. For a start speed of 26.8224 that is about 29.505,
    // so 29.0 gets no streak and 29.6 does. A start speed of 0 never streaks, even at 40.
    const struct {
        float startSpeed;
        float speed;
        bool streak;
    } cases[] = {{0.0f, 0.0f, false}, {0.0f, 40.0f, false}, {26.8224f, 0.0f, false},
                 {26.8224f, 29.0f, false}, {26.8224f, 29.6f, true}};
    for (const auto& c : cases) {
        StuntFixture f;
        f.host.colour = 0;
        f.tracker.reset();
        f.host.car.startSpeed = c.startSpeed;
        f.host.car.velocity = elVec3(0.0f, 0.0f, c.speed);
        // 120 updates give the streak time to open. An open streak also shows up as id 103 in the
        // host's extended list.
        for (int frame = 0; frame < 120; ++frame) f.tracker.update();
        EXPECT_EQ(c.streak, f.tracker.speedStreakOn != 0) << c.startSpeed << " " << c.speed;
        EXPECT_EQ(c.streak, std::count(f.host.extended.begin(), f.host.extended.end(), 103) > 0)
            << c.startSpeed << " " << c.speed;
    }
}

// With type 28 and usable bit 2, yellow arms, and special moves it to in use. It drops back to 0
// only once the display is hidden, the chain has expired and the button is released.
TEST_F(DriverSpecialsTest, YellowSpecialRunsThePowerRamUntilTheChainExpires) {
    useColour(2);
    host.type = 28;
    host.pointsLog = true;
    host.showing = true;
    host.car.usablePower = 1 << 2;
    tracker.update();
    EXPECT_EQ(tracker.yellowState, gaStuntTracker::kYellowArmed);
    host.pad.special = true;
    tracker.update();
    EXPECT_EQ(tracker.yellowState, gaStuntTracker::kYellowInUse);
    host.showing = false;
    host.expired = true;
    host.pad.special = false;
    tracker.update();
    EXPECT_EQ(tracker.yellowState, 0);
}

// Frames here are 0.1 s each. A drift above the threshold extends the chain with id 0 and starts
// the grace. The watcher shows the grace timer notifies with its remaining time.
TEST_F(DriverSpecialsTest, BlueDriftChainStaysOpenForTheGraceTime) {
    useColour(1);
    GraceWatcher watcher;
    tracker.driftGraceTimer()->addObserver(&watcher);
    host.car.driftThreshold = 1.0f;
    host.car.driftValue = 2.0f;
    frames(15);
    EXPECT_EQ(host.extended, std::vector<int32_t>{0});
    EXPECT_EQ(tracker.driftStarted, 1);
    EXPECT_FLOAT_EQ(tracker.specialGrace, 8.0f);  // ten frames + 7 s
    host.car.driftValue = 0.0f;
    // At 6.8 s the chain is still open; by 7.2 s it has ended exactly once, the grace and drift
    // flag are cleared and the cooldown has begun.
    frames(68);  // 6.8 s after the drift
    EXPECT_TRUE(host.endedChains.empty());
    EXPECT_NEAR(watcher.last, tracker.specialGrace, 1e-6f);
    frames(4);
    EXPECT_EQ(host.endedChains.size(), 1u);
    EXPECT_EQ(tracker.specialGrace, 0.0f);
    EXPECT_EQ(tracker.driftStarted, 0);
    // driftEnded + 1, already counting down.
    EXPECT_GT(tracker.driftCooldown, 1.5f);
    EXPECT_LE(tracker.driftCooldown, 2.0f);
    tracker.driftGraceTimer()->removeObserver(&watcher);
}

// Usable bit 4 plus forward speed arms blue. The special spins in direction 1 and plays one sound.
// The angle goes past 3.14 and then returns to 0 within 12 updates.
TEST_F(DriverSpecialsTest, BlueSpinTurnsOnceRoundAndEnds) {
    useColour(1);
    host.car.usablePower = 1 << 4;
    host.car.velocity = elVec3(0.0f, 0.0f, 10.0f);
    tracker.update();
    EXPECT_EQ(tracker.blueArmed, 1);
    host.pad.special = true;
    host.car.usablePower = 0;
    tracker.update();
    EXPECT_FLOAT_EQ(tracker.blueSpinDirection, 1.0f);
    EXPECT_NE(tracker.blueSpinAngle, 0.0f);
    EXPECT_EQ(host.sounds, std::vector<std::string>{"blueSpecial"});
    host.pad.special = false;
    float largest = 0.0f;
    // Stops as soon as the angle returns to 0.
    for (int i = 0; i < 12 && tracker.blueSpinAngle != 0.0f; ++i) {
        tracker.update();
        largest = std::max(largest, tracker.blueSpinAngle);
    }
    EXPECT_EQ(tracker.blueSpinAngle, 0.0f);
    EXPECT_GT(largest, 3.14f);
}

// The vehicles turn the car's model by the blue special's spin and hold their
// lean tricks back while the blue driver's drift grace runs: the tracker hands
// both over every update, and a reset hands over none.
TEST_F(DriverSpecialsTest, TheVehiclesFollowTheBlueSpinAndTheDriftGrace) {
    // The shared vehicle state is set first so the check after useColour shows that a reset zeroes
    // both fields.
    gaVehicleGame.driftGraceAngle = 1.0f;
    gaVehicleGame.graceTimerActive = true;
    useColour(1);
    EXPECT_EQ(gaVehicleGame.driftGraceAngle, 0.0f);
    EXPECT_FALSE(gaVehicleGame.graceTimerActive);
    // The special's spin, frame by frame.
    host.car.usablePower = 1 << 4;
    host.car.velocity = elVec3(0.0f, 0.0f, 10.0f);
    tracker.update();
    host.pad.special = true;
    host.car.usablePower = 0;
    tracker.update();
    host.pad.special = false;
    ASSERT_NE(tracker.blueSpinAngle, 0.0f);
    // On every frame of the spin, the vehicle's angle matches the tracker's and the grace flag is
    // on.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(gaVehicleGame.driftGraceAngle, tracker.blueSpinAngle) << i;
        EXPECT_TRUE(gaVehicleGame.graceTimerActive) << "the special opens the grace";
        tracker.update();
    }
    EXPECT_EQ(tracker.blueSpinAngle, 0.0f);
    EXPECT_EQ(gaVehicleGame.driftGraceAngle, 0.0f);
    // The grace runs out a drift's grace time after the drift.
    useColour(1);
    host.car.driftThreshold = 1.0f;
    host.car.driftValue = 2.0f;
    frames(2);
    EXPECT_TRUE(gaVehicleGame.graceTimerActive);
    host.car.driftValue = 0.0f;
    frames(68);
    EXPECT_TRUE(gaVehicleGame.graceTimerActive);
    frames(4);
    EXPECT_EQ(tracker.specialGrace, 0.0f);
    EXPECT_FALSE(gaVehicleGame.graceTimerActive);
    // Restores the shared global so later tests start from its defaults.
    gaVehicleGame = gaVehicleGameState();
}

// While the car is in placement grace, red clears that grace once, ends chain 0 and sets a 1 s
// speed cooldown; green leaves the grace alone.
TEST_F(DriverSpecialsTest, PlacementGraceEndsTheChainForRedButNotGreen) {
    useColour(3);
    host.car.inGrace = true;
    tracker.update();
    EXPECT_EQ(host.inGraceCleared, 1);
    EXPECT_EQ(host.endedChains, std::vector<int32_t>{0});
    EXPECT_FLOAT_EQ(tracker.speedCooldown, 1.0f);

    StuntFixture f;
    f.host.colour = 0;
    f.tracker.reset();
    f.host.car.inGrace = true;
    f.tracker.update();
    EXPECT_EQ(f.host.inGraceCleared, 0);
}

// In host mode 2, power kind 1 does not arm red.
TEST_F(DriverSpecialsTest, NoColourRulesInModeTwo) {
    host.mode = 2;
    useColour(3);
    host.car.powerKind = 1;
    tracker.update();
    EXPECT_EQ(tracker.redArmed, 0);
}

}  // namespace
