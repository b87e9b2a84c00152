// Touch regions: claim order by priority and registration, disabled regions,
// taps and long holds, multi-finger taps, the re-touch after a tap, fingers
// sliding out, and device input that is not sane.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "faketouch.h"
#include "game/hud/hudgamelink.h"
#include "game/hud/touch/touchregion.h"

namespace {

// One frame at 60 steps a second.
constexpr float kStep = 1.0f / 60.0f;

// Each rectangle is set from a centre and a half size, so a spans x 50..150 and b spans x 70..170.
// A finger at (110, 100) lies in both.
struct RegionRig {
    FakeTouchScreen touch;
    gaTouchRegionSet owner;
    gaTouchRegion a, b;
    RegionRig() {
        a.setRect(elVec2(100, 100), elVec2(50, 50));
        b.setRect(elVec2(120, 100), elVec2(50, 50));
    }
    // The update reads the fake screen's current frame before next() advances it, so a down or up
    // issued before step() is seen in that same step.
    void step() {
        updateTouchRegions(owner, &touch, kStep);
        touch.next();
    }
};

TEST(TouchRect, EdgesBelongToTheRectangle) {
    // This rectangle contains x from 10 to 20 and y from 30 to 40, edges included. A NaN
    // coordinate fails every comparison.
    const touchRect r{10, 20, 30, 40};
    for (elVec2 p : {elVec2(10, 30), elVec2(20, 40), elVec2(10, 40), elVec2(15, 35)}) EXPECT_TRUE(r.contains(p));
    for (elVec2 p : {elVec2(9.99f, 35), elVec2(20.01f, 35), elVec2(15, 29.9f),
                     elVec2(std::numeric_limits<float>::quiet_NaN(), 35)})
        EXPECT_FALSE(r.contains(p));
}

TEST(TouchRegion, SetRectOrdersItsEdges) {
    gaTouchRegion r;
    // A negative half size still gives ordered edges 90..110 and a positive halfSize of 10, while
    // givenHalfSize keeps the -10 as passed.
    r.setRect(elVec2(100, 50), elVec2(-10, 20));
    EXPECT_FLOAT_EQ(r.rect.left, 90);
    EXPECT_FLOAT_EQ(r.rect.right, 110);
    EXPECT_FLOAT_EQ(r.halfSize.x, 10);
    EXPECT_FLOAT_EQ(r.centre.x, 100);
    EXPECT_FLOAT_EQ(r.givenHalfSize.x, -10);
}

TEST(TouchRegion, OverlapGoesByPriorityThenRegistration) {
    struct Case {
        int32_t priorityA, priorityB;
        bool aWins;
    };
    // The lower priority number wins, and on a tie the region registered first wins. The null
    // registration is ignored, leaving two regions.
    for (const Case& c : {Case{3, 1, false}, Case{1, 3, true}, Case{3, 3, true}}) {
        RegionRig rig;
        rig.a.priority = c.priorityA;
        rig.b.priority = c.priorityB;
        rig.owner.registerRegion(&rig.a);
        rig.owner.registerRegion(&rig.b);
        rig.owner.registerRegion(nullptr);
        EXPECT_EQ(rig.owner.regionList.size(), 2u);
        rig.touch.down(0, elVec2(110, 100));
        rig.step();
        EXPECT_EQ(rig.a.held(), c.aWins);
        EXPECT_EQ(rig.b.held(), !c.aWins);
        // A second finger on the same place goes to the other region.
        rig.touch.down(1, elVec2(110, 100));
        rig.step();
        EXPECT_TRUE(rig.a.held() && rig.b.held());
        EXPECT_EQ((c.aWins ? rig.b : rig.a).touch, 1);
    }
}

TEST(TouchRegion, DisabledRegionIsUntouched) {
    RegionRig rig;
    rig.owner.registerRegion(&rig.a);
    // A disabled region neither claims the finger nor has pos or startPos written.
    rig.a.enabled = 0;
    rig.a.pos = elVec2(5, 5);
    rig.touch.down(0, elVec2(100, 100));
    rig.step();
    EXPECT_FALSE(rig.a.held());
    EXPECT_FLOAT_EQ(rig.a.pos.x, 5);
    EXPECT_FLOAT_EQ(rig.a.startPos.x, 0);
}

// The finger is held for six steps and then lifted. Tap appears only on the lift step, with the
// region still held. On the next step the event is None, the touch is -1, and eight steps later
// releaseTimer has settled at -1.
TEST(TouchRegion, QuickTapReportsOnTheLiftStepOnly) {
    RegionRig rig;
    rig.a.tapDetect = 1;
    rig.owner.registerRegion(&rig.a);
    rig.touch.down(0, elVec2(100, 100));
    rig.step();
    for (int i = 0; i < 5; ++i) {
        rig.step();
        EXPECT_EQ(rig.a.event, gaTouchRegion::None);
    }
    rig.touch.up(0);
    rig.step();
    EXPECT_EQ(rig.a.event, gaTouchRegion::Tap);
    EXPECT_TRUE(rig.a.held());
    rig.step();
    EXPECT_EQ(rig.a.event, gaTouchRegion::None);
    EXPECT_FALSE(rig.a.held());
    EXPECT_EQ(rig.a.touch, -1);
    for (int i = 0; i < 8; ++i) rig.step();
    EXPECT_EQ(rig.a.releaseTimer, -1.0f);
}

TEST(TouchRegion, LongHoldReportsOnceAndNoTap) {
    RegionRig rig;
    rig.a.tapDetect = 1;
    rig.owner.registerRegion(&rig.a);
    rig.touch.down(0, elVec2(100, 100));
    rig.step();
    int holds = 0;
    // Over thirty held steps, LongHold is entered exactly once and then persists. Lifting
    // afterwards gives None, never Tap.
    for (int i = 0; i < 30; ++i) {
        const int32_t before = rig.a.event;
        rig.step();
        if (before != gaTouchRegion::LongHold && rig.a.event == gaTouchRegion::LongHold) ++holds;
    }
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(rig.a.event, gaTouchRegion::LongHold);
    rig.touch.up(0);
    rig.step();
    EXPECT_EQ(rig.a.event, gaTouchRegion::None);
    EXPECT_FALSE(rig.a.held());
}

// These are globals because the restart hook is a captureless lambda and must keep its record
// outside itself.
int32_t g_restarts = 0;
bool g_restartNow = true;

TEST(TouchRegion, MultiFingerTaps) {
    gaHUDGameLink::restartEvent = [](bool now) {
        ++g_restarts;
        g_restartNow = now;
    };
    struct Case {
        int fingers;
        bool pause;
        int restarts;
    };
    // Each finger lands one step after the last, with no regions registered, and all lift
    // together. Three fingers set multiTapPause, four call restartEvent once with false, and two
    // or five do neither.
    for (const Case& c : {Case{3, true, 0}, Case{4, false, 1}, Case{5, false, 0}, Case{2, false, 0}}) {
        SCOPED_TRACE(c.fingers);
        g_restarts = 0;
        RegionRig rig;
        for (int i = 0; i < c.fingers; ++i) {
            rig.touch.down(i, elVec2(600.0f + float(i), 300));
            rig.step();
        }
        for (int i = 0; i < c.fingers; ++i) rig.touch.up(i);
        // The update runs without next(), so the pause and restart count are read on the lift step
        // itself.
        updateTouchRegions(rig.owner, &rig.touch, kStep);
        EXPECT_EQ(rig.owner.multiTapPause != 0, c.pause);
        EXPECT_EQ(g_restarts, c.restarts);
        if (c.restarts) EXPECT_FALSE(g_restartNow);
        rig.touch.next();
        rig.step();
        // The pause flag lasts only the lift step.
        EXPECT_EQ(rig.owner.multiTapPause, 0);
    }
    // Fingers too far apart in time are no multi-tap.
    RegionRig rig;
    g_restarts = 0;
    for (int i = 0; i < 3; ++i) {
        rig.touch.down(i, elVec2(600, 300));
        // Seven steps between fingers spreads the three over 21 steps, which is too slow to count
        // as a multi-tap.
        for (int k = 0; k < 7; ++k) rig.step();
    }
    for (int i = 0; i < 3; ++i) rig.touch.up(i);
    rig.step();
    EXPECT_EQ(rig.owner.multiTapPause, 0);
    // The hook is cleared so later tests do not write to these globals.
    gaHUDGameLink::restartEvent = nullptr;
}

// After a tap, a new finger on the same spot is claimed as touch 1. Within six steps the region
// lets it go, though the finger stays down.
TEST(TouchRegion, RetouchAfterATapIsReleasedUnderTheFinger) {
    RegionRig rig;
    rig.a.tapDetect = 1;
    rig.owner.registerRegion(&rig.a);
    rig.touch.down(0, elVec2(100, 100));
    rig.step();
    rig.touch.up(0);
    rig.step();
    rig.touch.down(1, elVec2(100, 100));
    rig.step();
    EXPECT_TRUE(rig.a.held());
    EXPECT_EQ(rig.a.touch, 1);
    for (int i = 0; i < 6; ++i) rig.step();
    EXPECT_FALSE(rig.a.held());
    EXPECT_TRUE(rig.touch.touchHeld(1));
}

TEST(TouchRegion, SlidingOutReleasesUnlessKept) {
    for (uint8_t keep : {uint8_t(0), uint8_t(1)}) {
        RegionRig rig;
        rig.a.keepWhenOutside = keep;
        rig.owner.registerRegion(&rig.a);
        rig.touch.down(0, elVec2(100, 100));
        rig.step();
        // The point (400, 400) is outside a. The region is released unless keepWhenOutside is set,
        // and in that case pos follows the finger.
        rig.touch.move(0, elVec2(400, 400));
        rig.step();
        EXPECT_EQ(rig.a.held(), keep != 0);
        if (keep) EXPECT_FLOAT_EQ(rig.a.pos.x, 400);
    }
}

TEST(TouchRegion, UnclaimedTouchMovesFreeRegionsAndBadPositionsClaimNothing) {
    RegionRig rig;
    rig.owner.registerRegion(&rig.a);
    rig.touch.down(0, elVec2(900, 10));
    rig.step();
    EXPECT_FALSE(rig.a.held());
    // A finger outside every region is not claimed, yet it still sets the free region's startPos.
    EXPECT_FLOAT_EQ(rig.a.startPos.x, 900);
    // NaN, infinite and huge positions each go down and up without a claim.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f}) {
        rig.touch.down(1, elVec2(bad, bad));
        rig.step();
        EXPECT_FALSE(rig.a.held());
        rig.touch.up(1);
        rig.step();
    }
    // The update is also called with no touch screen at all.
    updateTouchRegions(rig.owner, nullptr, kStep);
}

}  // namespace
