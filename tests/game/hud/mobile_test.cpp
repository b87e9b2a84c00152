// The first touch overlay: rectangles with their edges, the wheel grab and
// its clamp by scale, steering, mouse clicks over overlapping rectangles, the
// mode button ending a step, fingers owning their controls, the knob gliding
// home, zone mode and its hiding, reset keeping the mode, the restart.
#include <gtest/gtest.h>

#include <cmath>

#include "faketouch.h"
#include "game/hud/hudgamelink.h"
#include "game/hud/touch/huditemmobile.h"
#include "hudrig.h"

namespace {

int g_restartCalls = 0;

struct MobileRig : HudRig {
    FakeTouchInput input;
    elSSP<gaHUDItemMobile> panel{new gaHUDItemMobile(nullptr, 0)};
    // dev is a reference into input, so it must stay declared after input; members are built in
    // declaration order.
    FakeTouchDevice& dev = input.first();
    MobileRig(bool mouse = false) {
        dev.hasMouse = mouse;
        g_restartCalls = 0;
        // The hook is captureless, ignores its flag and only counts. The constructor zeroes the
        // counter so each test sees just its own restarts.
        gaHUDGameLink::restartEvent = [](bool) { ++g_restartCalls; };
    }
    // Clearing the static hook keeps this rig's counter from being bumped by a later test's panel.
    ~MobileRig() { gaHUDGameLink::restartEvent = nullptr; }
    // Tests may change layout fields such as scale, wheelPos or button positions before start(),
    // because create() is what builds the rectangles from them.
    void start() {
        panel->create();
        panel->setActive(true);
    }
    // The panel reads the current fake input first, and only then do touch and mouse advance.
    // Events set just before step() are therefore seen by this update.
    void step() {
        panel->update();
        dev.touch.next();
        dev.mouse.next();
    }
    // Wheel centre: 111 units times scale right of and above wheelPos. For example, scale 2 and
    // wheelPos (20, 700) give (242, 478).
    elVec2 centre() const {
        return elVec2(panel->wheelPos.x + 111.0f * panel->scale, panel->wheelPos.y - 111.0f * panel->scale);
    }
};

// Each of the five rectangles must be over 50 units each way and lie inside a 1280 x 720 screen.
// The zones split that screen: 320 is a quarter of 1280, 960 is three quarters, and 360 is half of
// 720.
TEST(Mobile, LayoutCoversEverySpriteAndTheZones) {
    MobileRig rig;
    rig.start();
    const gaHUDItemMobile& p = *rig.panel;
    EXPECT_GT(p.scale, 0.0f);
    for (const touchRect* r : {&p.wheelArea, &p.button1Area, &p.button2Area, &p.restartArea, &p.modeArea}) {
        EXPECT_GT(r->right - r->left, 50.0f);
        EXPECT_GT(r->bottom - r->top, 50.0f);
        EXPECT_GE(r->left, 0.0f);
        EXPECT_LE(r->right, 1280.0f);
        EXPECT_GE(r->top, 0.0f);
        EXPECT_LE(r->bottom, 720.0f);
    }
    EXPECT_FLOAT_EQ(p.leftZone.right, 320.0f);
    EXPECT_FLOAT_EQ(p.rightZone.left, 960.0f);
    EXPECT_FLOAT_EQ(p.leftZone.top, 360.0f);
    // The knob rests centred on the wheel.
    EXPECT_FLOAT_EQ(p.knobRestPos.x + 78.0f * p.scale, rig.centre().x);
    EXPECT_STRCASEEQ(p.knobSprite->textureSet.c_str(), "BE/HUD_Drift/HUD_Mobile");
    EXPECT_FLOAT_EQ(p.knobSprite->colour.w, 0.25f);
    // The indicators stay hidden outside zone mode.
    EXPECT_EQ(p.leftIndicatorSprite->shown, 0);
}

TEST(Mobile, TouchOnAnEdgeCounts) {
    MobileRig rig;
    rig.start();
    const touchRect r = rig.panel->button1Area;
    // The touch lands exactly on the left and top edges, so the rectangle test must include its
    // borders.
    rig.dev.touch.down(0, elVec2(r.left, r.top));
    rig.step();
    EXPECT_EQ(rig.panel->button1.pressed, 1);
    // Frame 1 with alpha 0.8 is the pressed look of the button sprite.
    EXPECT_EQ(rig.panel->button1Sprite->frame, 1);
    EXPECT_FLOAT_EQ(rig.panel->button1Sprite->colour.w, 0.8f);
}

// The grab radius is 97 units whatever the scale. A touch 98 from the centre misses and one at 97
// hits. The knob's travel does scale: 97 x 2 = 194 here.
TEST(Mobile, GrabRadiusIsFixedTheClampScales) {
    MobileRig rig;
    rig.panel->scale = 2.0f;
    rig.panel->wheelAreaSize = elVec2(442.0f, 442.0f);
    rig.panel->wheelPos = elVec2(20.0f, 700.0f);
    rig.start();
    const elVec2 m = rig.centre();
    rig.dev.touch.down(0, m + elVec2(98.0f, 0.0f));
    rig.step();
    EXPECT_EQ(rig.panel->wheelGrab.pressed, 0);
    // Finger 0 is lifted before finger 1 goes down, so the grab has to record the new finger id.
    rig.dev.touch.up(0);
    rig.step();
    rig.dev.touch.down(1, m + elVec2(97.0f, 0.0f));
    rig.step();
    ASSERT_EQ(rig.panel->wheelGrab.pressed, 1);
    EXPECT_EQ(rig.panel->wheelGrab.touch, 1);
    EXPECT_EQ(rig.panel->knobSprite->frame, 1);
    // Dragged far: the knob stops at 97 x scale and the steering is full.
    rig.dev.touch.move(1, m + elVec2(1000.0f, 0.0f));
    rig.step();
    // The knob is clamped at 194 from the centre, minus the 156 offset to its corner. The steer
    // vector is normalised to length 1.
    EXPECT_FLOAT_EQ(rig.panel->knobSprite->position.x, m.x + 194.0f - 156.0f);
    EXPECT_NEAR(rig.panel->steer.length(), 1.0f, 1e-6f);
    EXPECT_NEAR(rig.panel->steer.x, 1.0f, 1e-6f);
    // Straight up.
    rig.dev.touch.move(1, m + elVec2(0.0f, -500.0f));
    rig.step();
    EXPECT_NEAR(rig.panel->steer.x, 0.0f, 1e-6f);
    EXPECT_NEAR(rig.panel->steer.y, 1.0f, 1e-6f);
    // Half way.
    rig.dev.touch.move(1, m + elVec2(-97.0f, 0.0f));
    rig.step();
    EXPECT_NEAR(rig.panel->steer.x, -0.5f, 1e-6f);
}

TEST(Mobile, MouseClickPressesEveryRectangleUnderIt) {
    MobileRig rig(true);
    // button2 is moved before start(), so both areas are laid out over the same spot.
    rig.panel->button2Pos = rig.panel->button1Pos;
    rig.start();
    const touchRect r = rig.panel->button1Area;
    // The point sits 5 units inside button1's bottom-right corner, and therefore also inside
    // button2's.
    rig.dev.mouse.click(elVec2(r.right - 5.0f, r.bottom - 5.0f));
    rig.step();
    EXPECT_EQ(rig.panel->button1.pressed, 1);
    EXPECT_EQ(rig.panel->button2.pressed, 1);
    // Releasing the mouse releases every button it pressed and returns the sprite to frame 0.
    rig.dev.mouse.lift();
    rig.step();
    EXPECT_EQ(rig.panel->button1.pressed, 0);
    EXPECT_EQ(rig.panel->button2.pressed, 0);
    EXPECT_EQ(rig.panel->button2Sprite->frame, 0);
}

TEST(Mobile, ModeClickEndsTheStep) {
    MobileRig rig(true);
    rig.start();
    const elVec2 m = rig.centre();
    rig.dev.mouse.click(m);
    rig.step();
    ASSERT_EQ(rig.panel->wheelGrab.pressed, 1);
    // The position changes without a new click, so the held mouse keeps dragging the wheel by 40
    // units.
    rig.dev.mouse.position = m + elVec2(40, 0);
    rig.step();
    const elVec2 knob = rig.panel->knobSprite->position;
    // Down on the mode button and up in the same step: nothing else happens.
    const touchRect mode = rig.panel->modeArea;
    // Press and release on the mode area happen in one step.
    rig.dev.mouse.click(elVec2(mode.left + 2, mode.top + 2));
    rig.dev.mouse.released = true;
    rig.step();
    // The mode switches to zone mode and the wheel ring hides. The release does not drop the wheel
    // grab or move the knob.
    EXPECT_EQ(rig.panel->mode, gaHUDItemMobile::zoneMode);
    EXPECT_EQ(rig.panel->modeSprite->frame, 1);
    EXPECT_EQ(rig.panel->wheelGrab.pressed, 1);
    EXPECT_FLOAT_EQ(rig.panel->knobSprite->position.x, knob.x);
    EXPECT_EQ(rig.panel->wheelRingSprite->shown, 0);
}

// The button belongs to the finger that pressed it first. Finger 1 neither takes it nor releases
// it when lifted, and -1 means no owner.
TEST(Mobile, SecondFingerOnAPressedButtonIsIgnored) {
    MobileRig rig;
    rig.start();
    const touchRect r = rig.panel->button2Area;
    const elVec2 p(r.left + 10, r.top + 10);
    rig.dev.touch.down(0, p);
    rig.step();
    rig.dev.touch.down(1, p);
    rig.step();
    EXPECT_EQ(rig.panel->button2.touch, 0);
    rig.dev.touch.up(1);
    rig.step();
    EXPECT_EQ(rig.panel->button2.pressed, 1);
    rig.dev.touch.up(0);
    rig.step();
    EXPECT_EQ(rig.panel->button2.pressed, 0);
    EXPECT_EQ(rig.panel->button2.touch, -1);
}

// After a 90-unit drag over five steps the knob spins about its pivot. On lift, angle and rotation
// snap to 0 at once. The position instead glides: 12.8 units in the first step, and at rest after
// ten more.
TEST(Mobile, KnobGlidesHomeAndStopsSpinningAtOnce) {
    MobileRig rig;
    rig.start();
    const elVec2 m = rig.centre();
    rig.dev.touch.down(0, m);
    rig.step();
    rig.dev.touch.move(0, m + elVec2(90, 0));
    for (int i = 0; i < 5; ++i) rig.step();
    EXPECT_GT(rig.panel->knobAngle, 0.0f);
    EXPECT_EQ(rig.panel->knobSprite->rotateAboutPivot, 1);
    const float away = rig.panel->knobSprite->position.x;
    rig.dev.touch.up(0);
    rig.step();
    EXPECT_EQ(rig.panel->knobAngle, 0.0f);
    EXPECT_EQ(rig.panel->knobSprite->rotation, 0.0f);
    EXPECT_FLOAT_EQ(rig.panel->knobSprite->position.x, away - 12.8f);
    for (int i = 0; i < 10; ++i) rig.step();
    EXPECT_FLOAT_EQ(rig.panel->knobSprite->position.x, rig.panel->knobRestPos.x);
}

// In zone mode, (100, 600) lies in the left zone (x < 320, y > 360) and presses button1. (1200,
// 600) lies in the right zone and presses button2. The left indicator follows its finger and
// tilts.
TEST(Mobile, ZoneModeHidesOnlyIndicatorsAndResetKeepsTheMode) {
    MobileRig rig;
    rig.start();
    rig.panel->setMode(gaHUDItemMobile::zoneMode);
    rig.dev.touch.down(0, elVec2(100, 600));
    rig.dev.touch.down(1, elVec2(1200, 600));
    rig.step();
    EXPECT_EQ(rig.panel->button1.pressed, 1);
    EXPECT_EQ(rig.panel->button2.pressed, 1);
    EXPECT_EQ(rig.panel->leftIndicatorSprite->shown, 1);
    rig.dev.touch.move(0, elVec2(150, 650));
    rig.step();
    EXPECT_FLOAT_EQ(rig.panel->leftIndicatorSprite->position.x, 150);
    EXPECT_GT(rig.panel->leftIndicatorAngle, 0.0f);

    // Hiding the panel hides only the two indicators; the restart and mode sprites stay shown.
    rig.panel->setVisible(false);
    EXPECT_EQ(rig.panel->leftIndicatorSprite->shown, 0);
    EXPECT_EQ(rig.panel->rightIndicatorSprite->shown, 0);
    EXPECT_EQ(rig.panel->restartSprite->shown, 1);
    EXPECT_EQ(rig.panel->modeSprite->shown, 1);

    // reset() clears presses and finger owners but leaves the mode as it was.
    rig.panel->reset();
    EXPECT_EQ(rig.panel->mode, gaHUDItemMobile::zoneMode);
    EXPECT_EQ(rig.panel->button1.pressed, 0);
    EXPECT_EQ(rig.panel->button1.touch, -1);
}

TEST(Mobile, RestartButtonRestartsTheEvent) {
    MobileRig rig;
    rig.start();
    const touchRect r = rig.panel->restartArea;
    // Finger id 2 is used, so the test shows any id can own the restart button. One step fires the
    // hook once.
    rig.dev.touch.down(2, elVec2(r.left + 1, r.top + 1));
    rig.step();
    EXPECT_EQ(g_restartCalls, 1);
    EXPECT_EQ(rig.panel->restart.touch, 2);
}

// With no touch and no mouse, a step leaves steer at 0. destroy() then removes every visual from
// the rig's view.
TEST(Mobile, WithoutAnyDeviceNothingMoves) {
    MobileRig rig;
    rig.dev.hasTouch = false;
    rig.start();
    rig.step();
    EXPECT_EQ(rig.panel->steer.x, 0.0f);
    rig.panel->destroy();
    EXPECT_TRUE(rig.view().visuals.empty());
}

}  // namespace
