// The compass: the needle's angle and place on the rim, the slow and quick
// pulse, the fade inside the target's radius, the pop scale by sheet size,
// and a compass without a target staying hidden.
#include <gtest/gtest.h>

#include <cmath>

#include "game/hud/hudgamelink.h"
#include "game/hud/huditemcompass.h"
#include "game/hud/huditemcompassmanager.h"
#include "hudrig.h"

namespace {

// The vehicle state the hooked game link hands out. The hook copies it on every call, so a test
// that changes it between updates (speed, player transform) is seen by the next update.
gaHUDVehicleState g_car;

// A fresh HUD rig per scope. The constructor clears the car, hooks vehicleState to return that
// copy with success, creates the compass manager and fixes the step at 1/60 s. The destructor
// unhooks before destroying the manager, so no later call reaches this rig's car.
struct CompassRig : HudRig {
    CompassRig() {
        g_car = gaHUDVehicleState{};
        gaHUDGameLink::vehicleState = [](int32_t, gaHUDVehicleState& out) {
            out = g_car;
            return true;
        };
        gaHUDItemCompassManager::create();
        stepTimeScaled = 1.0f / 60.0f;
    }
    ~CompassRig() {
        gaHUDGameLink::vehicleState = nullptr;
        gaHUDItemCompassManager::destroy();
    }
    // Registers the target for player 0 before the compass is built. create then finds it; the
    // last test shows a target for player 1 alone leaves the compass without one. The shared
    // pointer owns the compass.
    elSSP<gaHUDItemCompass> make(const elVec3& target, float radius = 1.0f) {
        gaHUDItemCompassManager::instance()->add(target, radius, 0);
        elSSP<gaHUDItemCompass> c(new gaHUDItemCompass(nullptr, 0));
        c->create();
        c->setActive(true);
        return c;
    }
};

TEST(Compass, NeedleAngleAndRimPlace) {
    constexpr float kPi = 3.1415927f;
    struct Case {
        const char* name;
        elVec3 target;
        float angle;
        elVec2 offset;  // needle from the dial centre, in rim radii
    };
    // The car sits at the origin with a default transform. The three targets at ten units give the
    // needle's rotation and its offset in rim radii: ahead 0 at (0, -1), +X 1.5π at (-1, 0),
    // behind π at (0, 1).
    for (const Case& c : {Case{"ahead", {0, 0, 10}, 0.0f, {0, -1}}, Case{"on +X", {10, 0, 0}, 1.5f * kPi, {-1, 0}},
                          Case{"behind", {0, 0, -10}, kPi, {0, 1}}}) {
        SCOPED_TRACE(c.name);
        CompassRig rig;
        // A 512 sheet is the design size; the 125.5 ring radius below belongs to it.
        rig.device.otherTextures = elVec2(512.0f, 512.0f);
        elSSP<gaHUDItemCompass> compass = rig.make(c.target);
        compass->update();
        EXPECT_FLOAT_EQ(compass->ringRadius, 125.5f);
        EXPECT_NEAR(compass->needle->rotation, c.angle, 1e-5f);
        // The offsets are scaled by the ring radius checked above, so a wrong radius fails here
        // too.
        EXPECT_NEAR(compass->needle->position.x, c.offset.x * 125.5f, 1e-3f);
        EXPECT_NEAR(compass->needle->position.y, c.offset.y * 125.5f, 1e-3f);
    }
}

TEST(Compass, PulseSlowTowardTheTargetQuickOtherwise) {
    // Heading +1 drives toward the target at z 100, where the pulse is slow; -1 drives away, where
    // it is quick.
    for (float heading : {1.0f, -1.0f}) {
        SCOPED_TRACE(heading);
        CompassRig rig;
        g_car.velocity = elVec3(0, 0, 10.0f * heading);
        elSSP<gaHUDItemCompass> compass = rig.make(elVec3(0, 0, 100));
        compass->update();  // up to 1.0, then falling
        ASSERT_FLOAT_EQ(compass->pulse, 1.0f);
        // 1.0 s and 0.375 s of 1/60 s steps, give or take the rounding of one.
        const int expected = heading > 0 ? 60 : 23;
        int steps = 0;
        // The cap of 200 steps stops a pulse that never stops falling. The count then fails the
        // check instead of hanging the test.
        while (compass->pulseFalling && steps < 200) {
            compass->update();
            ++steps;
        }
        EXPECT_NEAR(steps, expected, 1);
        EXPECT_FLOAT_EQ(compass->pulse, 0.5f);
    }
}

// The car starts 2 units from a target whose radius is 5, so it is inside from the first update.
// Thirty 1/60 s steps halve the fade, a rate of 1 per second. Thirty-one more make 61 steps, past
// 60, and the fade rests at 0.
TEST(Compass, FadesOutInsideTheRadiusAndBackOutside) {
    CompassRig rig;
    elSSP<gaHUDItemCompass> compass = rig.make(elVec3(0, 0, 2), 5.0f);
    for (int i = 0; i < 30; ++i) compass->update();
    EXPECT_NEAR(compass->fade, 0.5f, 1e-4f);
    for (int i = 0; i < 31; ++i) compass->update();
    EXPECT_FLOAT_EQ(compass->fade, 0.0f);
    EXPECT_FLOAT_EQ(compass->dial->colour.w, 0.0f);
    // Moving the player to z 50 puts the target 48 away, outside the radius. Sixty steps bring the
    // fade back to 1, and the drawn alpha is pulse times fade.
    g_car.playerTransform.row[3] = elVec3(0, 0, 50);
    for (int i = 0; i < 60; ++i) compass->update();
    EXPECT_NEAR(compass->fade, 1.0f, 1e-4f);
    EXPECT_NEAR(compass->alpha, compass->pulse * compass->fade, 1e-6f);
}

TEST(Compass, PopEndScaleFollowsTheSheet) {
    struct Case {
        float sheet, scale;
    };
    // An unknown sheet counts as the design size.
    for (const Case& c : {Case{512.0f, 0.0005859375f}, Case{1024.0f, 0.00029296875f}, Case{0.0f, 0.0005859375f}}) {
        SCOPED_TRACE(c.sheet);
        CompassRig rig;
        rig.device.otherTextures = elVec2(c.sheet, c.sheet);
        elSSP<gaHUDItemCompass> compass = rig.make(elVec3(0, 0, 10));
        // show with these arguments starts the pop, so the item enters Showing with its end scale
        // set.
        compass->show(false, 1.0f, 0.0f, false);
        EXPECT_FLOAT_EQ(compass->popScaleTo, c.scale);
        EXPECT_EQ(compass->state, gaHUDItem::Showing);
        // The dial's cell is its share of the design sheet whatever the size.
        EXPECT_FLOAT_EQ(compass->dial->uvMax.x, 251.0f / 512.0f);
        EXPECT_TRUE(std::isfinite(compass->ringRadius));
    }
}

TEST(Compass, WithoutATargetForThePlayerStaysHidden) {
    CompassRig rig;
    // Only player 1 gets a target. The compass built with 0 as its second argument finds none at
    // create and stays hidden, and its dial is never shown.
    gaHUDItemCompassManager::instance()->add(elVec3(5, 0, 5), 2.0f, 1);
    gaHUDItemCompass compass(nullptr, 0);
    compass.create();
    compass.setActive(true);
    EXPECT_FALSE(compass.hasTarget);
    EXPECT_FALSE(compass.visible);
    EXPECT_EQ(compass.dial->shown, 0);
    compass.update();
    // Even after an update, destroy leaves nothing in the rig's view.
    compass.destroy();
    EXPECT_TRUE(rig.view().visuals.empty());
}

}  // namespace
