// The precision bonus: passes beside walls and marked props at speed, the touch
// cool-down, removed props, the streak and the prop reach.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/stunts/precisionbonus.h"
#include "game/stunts/stunthost.h"

namespace {

// One car on the x axis driving along +z; walls are answered by the probe flags.
class PrecisionHost : public gaStuntHost {
public:
    // The one car the host reports for player 0; its radius of 1 is what the tests add 4 to when
    // they speak of a reach of 5.
    gaPrecisionCar car;
    bool hasCar = true;
    bool rightWall = false, leftWall = false;
    // Length along the probe direction from the probe's start to the reported hit; it takes effect
    // only while the flag for that side is set.
    float wallDistance = 2.0f;
    float clock = 0.0f;
    // Every frame lasts 0.1 s, so ten drive() calls use up one second of cool-down.
    float dt = 0.1f;
    // Each scoreMessage call in order; count() tallies the entries for one message id.
    std::vector<std::pair<int32_t, int32_t>> scored;  // (message, player)
    std::vector<int32_t> voices;

    PrecisionHost() {
        car.radius = 1.0f;
        // 40 mph turned into metres per second with the manager's own factor, comfortably above
        // the 35 mph threshold tested below.
        car.speed = 40.0f / gaPrecisionBonusManager::kMphPerMetrePerSecond;
    }
    float frameTime() override { return dt; }
    float raceClock() override { return clock; }
    int32_t localPlayerCount() override { return 1; }
    bool precisionCar(int32_t player, gaPrecisionCar& out) override {
        // Only player 0 exists; clearing hasCar makes that player report no car as well.
        if (player != 0 || !hasCar) return false;
        out = car;
        return true;
    }
    bool probe(const elVec3& from, const elVec3& direction, float, float, elVec3& hit) override {
        // The side comes from the sign of the direction's x: positive asks about the right wall,
        // anything else the left.
        const bool right = direction.x > 0.0f;
        if (right ? !rightWall : !leftWall) return false;
        hit = from + direction * wallDistance;
        return true;
    }
    int32_t scoreMessage(int32_t id, int32_t player, float) override {
        scored.emplace_back(id, player);
        // Fixed points; no test here checks them.
        return 100;
    }
    void voice(int32_t event) override { voices.push_back(event); }
    int32_t count(int32_t id) const {
        int32_t n = 0;
        for (const auto& s : scored) n += s.first == id;
        return n;
    }
};

class PrecisionBonusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // install hands back the host that was there before, which TearDown puts back so later
        // tests keep their own host.
        previous = gaStuntHost::install(&host);
        bonus.reset();
    }
    void TearDown() override { gaStuntHost::install(previous); }
    // Moves the car along z and runs one frame.
    void drive(float metres) {
        // The car moves and the clock advances before update(), so each frame sees the new
        // position and race time.
        host.car.position.z += metres;
        host.clock += host.dt;
        bonus.update();
    }
    PrecisionHost host;
    gaStuntHost* previous = nullptr;
    gaPrecisionBonusManager bonus;
    // Distinct non-null addresses that only tell two props apart; the tests never dereference
    // them.
    const gaPropBase* propA = reinterpret_cast<const gaPropBase*>(0x10);
    const gaPropBase* propB = reinterpret_cast<const gaPropBase*>(0x20);
};

TEST_F(PrecisionBonusTest, SidePassPaysOutAfterItsLengthEvenPastTheWallsEnd) {
    host.rightWall = true;
    // A frame with no movement is enough to open the pass against the right wall.
    drive(0.0f);
    EXPECT_EQ(bonus.records[0].rightActive, 1);
    drive(4.0f);
    host.rightWall = false;  // the wall ends; the pass goes on
    drive(4.0f);
    EXPECT_EQ(host.count(76), 0);
    // 4 + 4 + 0.5 = 8.5 m travelled since the pass opened, past its length, so message 76 and
    // voice 13 arrive together.
    drive(0.5f);  // 8.5 travelled
    EXPECT_EQ(host.count(76), 1);
    EXPECT_EQ(host.voices, std::vector<int32_t>{13});
    EXPECT_EQ(bonus.records[0].rightActive, 0);
}

TEST_F(PrecisionBonusTest, WallBeyondTheReachStartsNoPass) {
    host.leftWall = true;
    host.wallDistance = 5.5f;  // the probe starts 1 above the car: beyond radius + 4
    drive(0.0f);
    EXPECT_EQ(bonus.records[0].leftActive, 0);
    host.wallDistance = 4.0f;
    drive(0.0f);
    EXPECT_EQ(bonus.records[0].leftActive, 1);
}

TEST_F(PrecisionBonusTest, TouchCancelsPassesAndBlocksBonusesForOneSecond) {
    host.rightWall = true;
    drive(0.0f);
    drive(4.0f);
    host.car.touched = true;
    // The touched frame cancels the open pass and sets the cool-down to a full second.
    drive(1.0f);
    host.car.touched = false;
    EXPECT_FLOAT_EQ(bonus.records[0].cooldown, 1.0f);
    EXPECT_EQ(bonus.records[0].rightActive, 0);
    // Prop passes are ignored during the cool-down too.
    bonus.onPropDistance(0, propA, true, 1.0f);
    EXPECT_EQ(bonus.records[0].prop, nullptr);
    // Nine frames of 0.1 s leave about 0.1 s of cool-down, so 18 m of driving still pays nothing.
    for (int i = 0; i < 9; ++i) drive(2.0f);  // 0.9 s of cool-down used up
    EXPECT_EQ(host.count(76), 0);
    EXPECT_GT(bonus.records[0].cooldown, 0.0f);
    // This frame spends the last of the cool-down without probing; only the frame after it opens a
    // pass again.
    drive(2.0f);  // the cool-down runs out; the next frame probes again
    drive(0.0f);
    EXPECT_EQ(bonus.records[0].rightActive, 1);
    drive(8.5f);
    EXPECT_EQ(host.count(76), 1);
}

TEST_F(PrecisionBonusTest, SpeedThresholdIsThirtyFiveMph) {
    host.rightWall = true;
    host.car.speed = 34.9f / gaPrecisionBonusManager::kMphPerMetrePerSecond;
    drive(0.0f);
    drive(9.0f);
    EXPECT_EQ(host.count(76), 0);
    // Below the threshold the distance along the wall is not counted at all, not just left unpaid.
    EXPECT_EQ(bonus.records[0].rightTravel, 0.0f);
    host.car.speed = 35.01f / gaPrecisionBonusManager::kMphPerMetrePerSecond;
    drive(0.0f);
    drive(9.0f);
    EXPECT_EQ(host.count(76), 1);
}

TEST_F(PrecisionBonusTest, RemovingTrackedPropCancelsItsBonusAndStartsCooldownNextFrame) {
    // Far first, then 4 squared (2 m), so the prop is tracked and counted as close.
    bonus.onPropDistance(0, propA, true, 100.0f);
    bonus.onPropDistance(0, propA, true, 4.0f);
    EXPECT_EQ(bonus.records[0].propClose, 1);
    bonus.onPropRemoved(propA);
    EXPECT_EQ(bonus.records[0].prop, nullptr);
    EXPECT_EQ(bonus.records[0].propClose, 0);
    EXPECT_EQ(bonus.records[0].cooldown, 0.0f);
    // The cool-down starts on the first update after the removal, and that update also clears the
    // removal flag.
    drive(0.0f);
    EXPECT_FLOAT_EQ(bonus.records[0].cooldown, 1.0f);
    EXPECT_EQ(bonus.records[0].propRemoved, 0);
    EXPECT_EQ(host.count(76), 0);
}

TEST_F(PrecisionBonusTest, UnmarkedPropIsIgnored) {
    bonus.onPropDistance(0, propA, false, 4.0f);
    EXPECT_EQ(bonus.records[0].prop, nullptr);
}

TEST_F(PrecisionBonusTest, NearerPropReplacesTrackedOneAndPaysItsPass) {
    bonus.onPropDistance(0, propA, true, 100.0f);
    bonus.onPropDistance(0, propA, true, 9.0f);  // close (reach 5, squared 25)
    bonus.onPropDistance(0, propB, true, 16.0f);  // farther: nothing changes
    EXPECT_EQ(bonus.records[0].prop, propA);
    bonus.onPropDistance(0, propB, true, 4.0f);  // nearer: A's pass counts, B tracked
    EXPECT_EQ(host.count(76), 1);
    EXPECT_EQ(bonus.records[0].prop, propB);
    EXPECT_EQ(bonus.records[0].propClose, 0);
}

// Props pass squared distances; the reach (radius 1 + 4 = 5) is compared squared.
TEST_F(PrecisionBonusTest, PropPassIsMeasuredAgainstReachSquared) {
    struct Case {
        float closest;  // metres
        bool pays;
    };
    // 5.0 m squared is 25, equal to the squared reach, so the boundary pays; 5.1 m gives 26.01 and
    // does not.
    const Case cases[] = {{0.5f, true}, {4.9f, true}, {5.0f, true}, {5.1f, false}, {20.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closest);
        host.scored.clear();
        bonus.reset();
        // Far, then at the case's closest distance, then far again: the bonus is judged when the
        // prop moves back out.
        bonus.onPropDistance(0, propA, true, 30.0f * 30.0f);
        bonus.onPropDistance(0, propA, true, c.closest * c.closest);
        bonus.onPropDistance(0, propA, true, 30.0f * 30.0f);
        EXPECT_EQ(host.count(76), c.pays ? 1 : 0);
    }
}

TEST_F(PrecisionBonusTest, FifthBonusWithinFiveSecondsIsAStreak) {
    auto pass = [&] {
        // Approach from 30 m, pass at 1 m, pull back to 10 m: one paid prop pass per call.
        bonus.onPropDistance(0, propA, true, 900.0f);
        bonus.onPropDistance(0, propA, true, 1.0f);
        bonus.onPropDistance(0, propA, true, 100.0f);
    };
    for (int i = 0; i < 4; ++i) {
        // Bonuses at 1, 2, 3 and 4 s, all kept in bonusTimes.
        host.clock = 1.0f + float(i);
        pass();
    }
    EXPECT_EQ(bonus.bonusTimes.size(), 4u);
    // At 5.5 s the earliest bonus is 4.5 s old, inside the window, so this fifth one is a streak
    // and the list empties.
    host.clock = 5.5f;
    pass();
    EXPECT_EQ(host.count(77), 1);
    EXPECT_TRUE(bonus.bonusTimes.empty());
    host.clock = 6.0f;
    pass();
    EXPECT_EQ(host.count(77), 1);
    EXPECT_EQ(bonus.bonusTimes.size(), 1u);
    // Bonuses older than the window drop out before counting.
    for (float t : {6.5f, 7.0f, 7.5f}) {
        host.clock = t;
        pass();
    }
    // At 11.2 s only 6.5, 7.0, 7.5 and 11.2 lie within 5 s: four bonuses, no streak, and 10 passes
    // paid in all.
    host.clock = 11.2f;  // the one at 6.0 is more than 5 s old
    pass();
    EXPECT_EQ(host.count(77), 1);
    EXPECT_EQ(host.count(76), 10);
}

}  // namespace
