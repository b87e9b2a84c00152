// The car-control pad and the backdrop: pointer to steering and throttle at
// the pad's centre, corners and outside; a backdrop without the overlay view;
// a backdrop in an event ignoring show requests.
#include <gtest/gtest.h>

#include "faketouch.h"
#include "game/hud/hudgamelink.h"
#include "game/hud/huditembackground.h"
#include "game/hud/huditemcarcontrol.h"
#include "hudrig.h"

namespace {

TEST(CarControl, PointerInsideThePadSteersAndThrottles) {
    HudRig rig;
    FakeTouchInput input;
    gaHUDItemCarControl pad(nullptr, 0);
    pad.create();
    pad.setActive(true);
    struct Case {
        elVec2 pointer;
        float steer, throttle;
        bool inside;
    };
    // The pad's centre (160, 149) gives 0, 0. The top-right corner (310, 67) gives +1 steer and +1
    // throttle, and the bottom-left corner (10, 231) gives -1 and -1, so upward means more
    // throttle. One pixel past the right edge, or a pointer at -1, -1, is outside: the touch knob
    // hides, the idle knob shows, and both values stay 0.
    for (const Case& c : {Case{{160, 149}, 0, 0, true}, Case{{310, 67}, 1, 1, true}, Case{{10, 231}, -1, -1, true},
                          Case{{311, 149}, 0, 0, false}, Case{{-1, -1}, 0, 0, false}}) {
        SCOPED_TRACE(c.pointer.x);
        input.first().pointer = c.pointer;
        pad.update();
        EXPECT_FLOAT_EQ(pad.steer, c.steer);
        EXPECT_FLOAT_EQ(pad.throttle, c.throttle);
        EXPECT_EQ(pad.touchKnob->shown, c.inside ? 1 : 0);
        EXPECT_EQ(pad.idleKnob->shown, c.inside ? 0 : 1);
        // Inside the pad, the touch knob follows the pointer's x.
        if (c.inside) EXPECT_FLOAT_EQ(pad.touchKnob->position.x, c.pointer.x);
    }
}

TEST(CarControl, PadFollowsVisibilityOnlyWithTheRaceFlag) {
    HudRig rig;
    gaHUDItemCarControl pad(nullptr, 0);
    pad.create();
    pad.setVisible(false);
    // Without the race flag, hiding leaves the pad shown.
    EXPECT_EQ(pad.pad->shown, 1);
    EXPECT_EQ(pad.idleKnob->shown, 0);
    gaHUDGameLink::carControlPadFollows = [] { return true; };
    pad.setVisible(false);
    EXPECT_EQ(pad.pad->shown, 0);
    // The flag is a shared hook, so it is reset here to keep later tests from seeing it.
    gaHUDGameLink::carControlPadFollows = nullptr;
    pad.applyAlpha(0.5f);
    // The alpha reaches the knob's colour directly.
    EXPECT_FLOAT_EQ(pad.touchKnob->colour.w, 0.5f);
}

TEST(Background, NoOverlayViewNoBackdropAndEventsIgnoreShow) {
    HudRig rig;
    gaEventSetup* setup = gaEventSetup::create();
    setup->mode = 1;
    gaHUDItemBackground back(nullptr, 0);
    back.create();
    // With no overlay view, no backdrop is made, yet the item starts out active and visible.
    EXPECT_FALSE(back.backdrop);
    EXPECT_TRUE(back.active && back.visible);
    EXPECT_FLOAT_EQ(back.designPos.x, 150.0f);
    // During an event, mode 1, show requests leave the item Hidden and active.
    back.show(true, 1.0f, 0.0f, false);
    EXPECT_TRUE(back.active);
    EXPECT_EQ(back.state, gaHUDItem::Hidden);
    back.show(false, 1.0f, 0.0f, false);
    EXPECT_EQ(back.state, gaHUDItem::Hidden);

    // Outside an event, mode 0, the calls take effect: false leaves the item Shown, and true hides
    // it and clears active.
    setup->mode = 0;
    back.show(false, 1.0f, 0.0f, false);
    EXPECT_EQ(back.state, gaHUDItem::Shown);
    back.show(true, 1.0f, 0.0f, false);
    EXPECT_EQ(back.state, gaHUDItem::Hidden);
    EXPECT_FALSE(back.active);
    back.destroy();
}

}  // namespace
