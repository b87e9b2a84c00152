// The second touch overlay: steering sides and the handbrake, tilt steering,
// trick buttons over the drag area in the air and on the ground, the trick
// tap, the profile's scheme bits, and a device without a touch screen.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/system.h"
#include "faketouch.h"
#include "game/camera/camera.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/hud/hudgamelink.h"
#include "game/hud/touch/huditemmobileqel2.h"
#include "hudrig.h"

namespace {

// This is the value the vehicleState hook reports as airborne; tests flip it to move the panel
// between air and ground.
bool g_air = false;
// This is the value the profileTouchByte hook returns. Tests set it before make(), since the
// scheme is chosen there.
int32_t g_touchByte = 0;

struct PanelRig : HudRig {
    FakeTouchInput input;
    FakeTouchDevice& dev = input.first();
    // Each rig installs fresh hooks and resets both globals, then places every sprite name the
    // panel uses at fixed coordinates. The touch points in the tests reuse those coordinates.
    PanelRig(bool touch = true) {
        dev.hasTouch = touch;
        device.otherTextures = elVec2(1024.0f, 1024.0f);
        g_air = false;
        g_touchByte = 0;
        gaHUDGameLink::vehicleState = [](int32_t, gaHUDVehicleState& out) {
            out.airborne = g_air;
            return true;
        };
        // Every player index reports state 2.
        gaHUDGameLink::playerState = [](int32_t) { return 2; };
        gaHUDGameLink::profileTouchByte = [] { return g_touchByte; };
        gaEventSetup::create()->driverColour = 3;
        place("mi2_glow", 0, 0, 32, 32);
        place("mi2_touchleft", 160, 500, 120, 150);
        place("mi2_touchright", 1120, 500, 120, 150);
        place("mi2_touchhandbrakeleft", 160, 500, 120, 150);
        place("mi2_touchhandbrakeright", 1120, 500, 120, 150);
        place("mi2_touchaircenterctrl", 640, 400, 300, 250);
        place("mi2_brake", 640, 680, 100, 30);
        // There are four trick rows at y 200, 300, 400 and 500, with the left button at x 480 and
        // the right one at x 800.
        const char* rows[4] = {"one", "two", "three", "four"};
        for (int n = 0; n < 4; ++n) {
            place((std::string("mi2_touchairtrick") + rows[n] + "left").c_str(), 480, 200.0f + 100.0f * float(n), 60, 40);
            place((std::string("mi2_touchairtrick") + rows[n] + "right").c_str(), 800, 200.0f + 100.0f * float(n), 60, 40);
        }
    }
    ~PanelRig() {
        gaHUDGameLink::vehicleState = nullptr;
        gaHUDGameLink::playerState = nullptr;
        gaHUDGameLink::profileTouchByte = nullptr;
    }
    // Hooks, globals and the device must be set before this runs, because create() reads them.
    elSSP<gaHUDItemMobileQEL2> make() {
        elSSP<gaHUDItemMobileQEL2> p(new gaHUDItemMobileQEL2(nullptr, 0));
        p->create();
        p->setActive(true);
        return p;
    }
    // Only touch input advances here; this panel is not driven by the mouse.
    void step(gaHUDItemMobileQEL2& p) {
        p.update();
        dev.touch.next();
    }
};

TEST(MobileQEL2, BothSidesSteerNothingAndBrakeByHand) {
    PanelRig rig;
    elSSP<gaHUDItemMobileQEL2> p = rig.make();
    ASSERT_TRUE(p->created);
    // The front touch config is the one registered by create(). The 14 regions run from the left
    // row-one trick button to the centre drag area.
    EXPECT_EQ(rig.dev.touch.touchConfigs.front(), std::make_pair(8, 1));
    EXPECT_EQ(p->regionList.size(), 14u);
    EXPECT_STREQ(p->regionList.front()->debugName, "m_Trick1Region_air[SIDEID_Left]");
    EXPECT_STREQ(p->regionList.back()->debugName, "m_CenterTrickControlRegion_air");
    // Holding both sides cancels steering to 0 and engages the handbrake.
    rig.dev.touch.down(0, elVec2(160, 500));
    rig.dev.touch.down(1, elVec2(1120, 500));
    rig.step(*p);
    elVec2 steer;
    p->getSteer(steer);
    EXPECT_EQ(steer.x, 0.0f);
    EXPECT_TRUE(p->isHandbrake());
    EXPECT_TRUE(p->bothSidesHeld());
    // A quick lift is a tap: the side stays held for the lift step.
    rig.dev.touch.up(1);
    rig.step(*p);
    // The lift is reported as a Tap. On the following step only the left side is held, which reads
    // as steer.x = 1.
    EXPECT_EQ(p->m_steerRegion_touch[1].event, gaTouchRegion::Tap);
    rig.step(*p);
    p->getSteer(steer);
    EXPECT_EQ(steer.x, 1.0f);
    EXPECT_FALSE(p->isHandbrake());
    // Holding the left side shows the handbrake look on the right.
    for (int i = 0; i < 30; ++i) rig.step(*p);
    EXPECT_FLOAT_EQ(p->leftHeldFade, 1.0f);
    EXPECT_FLOAT_EQ(p->m_steer_alt[1].addSprite->colour.w, 1.0f);
    EXPECT_FLOAT_EQ(p->m_steerRegion_touch[1].addSprite->colour.w, 0.0f);
}

TEST(MobileQEL2, TiltSteering) {
    PanelRig rig;
    // With low bits 1 the profile picks tilt steering.
    g_touchByte = 0x31;  // the scheme is the low four bits
    elSSP<gaHUDItemMobileQEL2> p = rig.make();
    ASSERT_EQ(p->scheme, gaHUDItemMobileQEL2::kSchemeTilt);
    // kDegree is π/180 at float precision.
    constexpr float kDegree = 0.017453292f;
    struct Case {
        float degrees, steer;
        bool handbrake;
    };
    // Steer is tilt over 16 degrees, clamped to ±1. For example, 8° gives 0.5 and 40° gives 1. The
    // 99.5° case also engages the handbrake, while 40° does not.
    for (const Case& c : {Case{8, 0.5f, false}, Case{-8, -0.5f, false}, Case{16, 1, false}, Case{40, 1, false},
                          Case{99.5f, 1, true}}) {
        SCOPED_TRACE(c.degrees);
        p->tilt = c.degrees * kDegree;
        elVec2 steer;
        p->getSteer(steer);
        EXPECT_NEAR(steer.x, c.steer, 1e-5f);
        EXPECT_EQ(p->isHandbrake(), c.handbrake);
    }
    // In tilt mode a touch on the right side works as the handbrake.
    p->tilt = 0.0f;
    rig.dev.touch.down(0, elVec2(1120, 500));
    rig.step(*p);
    EXPECT_TRUE(p->isHandbrake());
}

// A system whose screen lies in one orientation.
class OrientedSystem : public elSystem, public elSingleton<elSystem> {
public:
    OrientedSystem() : elSingleton<elSystem>(this) {}
    int32_t getLanguage() override { return 0; }
    int32_t setLanguage(int32_t) override { return 0; }
    const char16_t* getUserNameWide() override { return u""; }
    const char* getUserName() override { return ""; }
    void getDate(int32_t&, int32_t&, int32_t&) override {}
    void getTime(int32_t&, int32_t&, int32_t&) override {}
    uint64_t getTimeStamp() override { return 0; }
    elSystemPC* getPC() override { return nullptr; }
    int32_t getScreenOrientation() override { return orientation; }
    int32_t orientation = 0;
};

// motion[0] holds sin 8°. With orientation 0 the tilt stays 0; orientation 1 reads +8° and
// orientation 2 reads -8°. Only a kind-3 camera leans, by tilt x 0.5 x 0.36. Switching to touch
// steering stands the camera straight again.
TEST(MobileQEL2, TiltReadsTheMotionAlongTheScreenAndLeansAKindThreeCamera) {
    PanelRig rig;
    OrientedSystem system;
    gaCameraSet* cameras = gaCameraSet::create(1);
    gaCamera* camera = cameras->controllers[0]->getCurrentCamera();
    ASSERT_NE(camera, nullptr);
    g_touchByte = 1;
    elSSP<gaHUDItemMobileQEL2> p = rig.make();
    const float s = std::sin(8.0f * 0.017453292f);
    rig.dev.touch.motion[0] = s;
    rig.dev.touch.motion[1] = 0.6f;
    // No orientation: no steering axis.
    p->updateTilt();
    EXPECT_EQ(p->tilt, 0.0f);
    system.orientation = 1;
    p->updateTilt();
    EXPECT_NEAR(p->tilt, 8.0f * 0.017453292f, 1e-5f);
    elVec2 steer;
    p->getSteer(steer);
    EXPECT_NEAR(steer.x, 0.5f, 1e-4f);
    EXPECT_EQ(camera->tilt, 0.0f);  // kind 0 cameras do not lean
    camera->kind = 3;
    p->updateTilt();
    EXPECT_NEAR(camera->tilt, p->tilt * 0.5f * 0.36f, 1e-5f);
    system.orientation = 2;
    p->updateTilt();
    EXPECT_NEAR(p->tilt, -8.0f * 0.017453292f, 1e-5f);
    // Back to touch steering: the camera stands straight.
    p->setScheme(gaHUDItemMobileQEL2::kSchemeTouch);
    EXPECT_EQ(camera->tilt, 0.0f);
    gaCameraSet::destroy();
}

TEST(MobileQEL2, ProfileSchemeBitsOtherThanTiltMeanTouch) {
    // Only a low four bits of exactly 1 prefer tilt, so 0x10 and 15 both prefer touch.
    for (int32_t byte : {0, 1, 2, 7, 15, 0x10}) {
        PanelRig rig;
        g_touchByte = byte;
        elSSP<gaHUDItemMobileQEL2> p = rig.make();
        EXPECT_EQ(p->preferredScheme, (byte & 0xF) == 1 ? 1 : 0) << byte;
    }
}

// The first step lets the panel read the air state before the touch. (480, 200) is the left
// row-one trick button. In the air that button takes the touch. On the ground the centre drag area
// takes it and reports a tap. A 40-unit move then turns the tap into a drag that starts at 480.
TEST(MobileQEL2, TrickButtonsTakeAirTouchesTheDragAreaGroundOnes) {
    for (bool air : {true, false}) {
        SCOPED_TRACE(air);
        PanelRig rig;
        g_air = air;
        elSSP<gaHUDItemMobileQEL2> p = rig.make();
        rig.step(*p);
        rig.dev.touch.down(0, elVec2(480, 200));
        rig.step(*p);
        EXPECT_EQ(p->m_Trick1Region_air[0].held(), air);
        EXPECT_EQ(p->m_CenterTrickControlRegion_air.held(), !air);
        bool tap = false;
        EXPECT_EQ(p->getTrickTap(tap), !air);
        EXPECT_EQ(tap, !air);
        if (!air) {
            rig.dev.touch.move(0, elVec2(520, 200));
            rig.step(*p);
            p->getTrickTap(tap);
            EXPECT_FALSE(tap);
            elVec2 previous, current, start;
            ASSERT_TRUE(p->getTrickDrag(previous, current, start));
            EXPECT_FLOAT_EQ(current.x - previous.x, 40.0f);
            EXPECT_FLOAT_EQ(start.x, 480.0f);
        }
    }
}

// On the ground the trick buttons sit off screen, left of 0 and right of 1280. Twenty 1/60 s steps
// in the air bring airFade to 1. The buttons are then at homePos[2] and row four is enabled.
TEST(MobileQEL2, TrickButtonsSlideInRowByRow) {
    PanelRig rig;
    elSSP<gaHUDItemMobileQEL2> p = rig.make();
    rig.step(*p);
    const float home = p->m_Trick2Region_air[0].homePos[2].x;
    EXPECT_LT(p->m_Trick2Region_air[0].addSprite->position.x, 0.0f);
    EXPECT_GT(p->m_Trick2Region_air[1].addSprite->position.x, 1280.0f);
    g_air = true;
    for (int i = 0; i < 20; ++i) rig.step(*p);  // 1/3 s
    EXPECT_FLOAT_EQ(p->airFade, 1.0f);
    EXPECT_FLOAT_EQ(p->m_Trick2Region_air[0].addSprite->position.x, home);
    EXPECT_TRUE(p->m_Trick4Region_air[1].enabled);
}

// Without a touch screen nothing is created. getSteer still writes 0 over the (5, 5) it was given.
TEST(MobileQEL2, WithoutATouchDeviceNothingIsBuilt) {
    PanelRig rig(false);
    elSSP<gaHUDItemMobileQEL2> p = rig.make();
    EXPECT_FALSE(p->created);
    EXPECT_TRUE(p->regionList.empty());
    p->update();
    elVec2 steer(5, 5);
    p->getSteer(steer);
    EXPECT_EQ(steer.x, 0.0f);
    EXPECT_TRUE(rig.view().visuals.empty());
}

// Deactivating sets the scheme to None and hides the sprites, and touches no longer hold a side.
// destroy() pushes a final touch config of (-1, 0) and leaves no visuals behind.
TEST(MobileQEL2, DeactivatingHidesEverythingAndDestroyLetsGo) {
    PanelRig rig;
    elSSP<gaHUDItemMobileQEL2> p = rig.make();
    EXPECT_EQ(p->m_steerRegion_touch[0].addSprite->shown, 1);
    p->setActive(false);
    EXPECT_EQ(p->scheme, gaHUDItemMobileQEL2::kSchemeNone);
    EXPECT_EQ(p->m_steerRegion_touch[0].addSprite->shown, 0);
    rig.dev.touch.down(0, elVec2(160, 500));
    rig.step(*p);
    EXPECT_FALSE(p->m_steerRegion_touch[0].held());
    p->destroy();
    EXPECT_EQ(rig.dev.touch.touchConfigs.back(), std::make_pair(-1, 0));
    EXPECT_TRUE(rig.view().visuals.empty());
}

}  // namespace
