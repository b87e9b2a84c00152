// The locator: focus and fade by where the camera looks, the height fade, the
// near sight test against real collision geometry, the far band, targets
// behind the camera or beside the screen, icon types, the trailing ring, and
// the global registration.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/physics/collision/collisiondevice.h"
#include "game/hud/hud.h"
#include "game/hud/huditemlocator.h"
#include "game/hud/hudids.h"
#include "game/hud/lerp2d.h"
#include "hudrig.h"

namespace {

// Constructing the locator makes it current, so the static addTarget calls below reach it. start
// builds the visuals and activates the locator, and run calls update once per 0.1 s step. target
// returns a reference into targets with no bounds check. lookAt moves only the eye row of the view
// camera and keeps its axes.
struct LocatorRig : HudRig {
    elSSP<gaHUDItemLocator> locator{new gaHUDItemLocator(nullptr, 0)};
    void start() {
        locator->create();
        locator->setActive(true);
    }
    void run(int32_t steps) {
        for (int32_t i = 0; i < steps; ++i) locator->update();
    }
    gaHUDItemLocator::Target& target(size_t i = 0) { return locator->targets[i]; }
    void lookAt(const elVec3& eye) { view().camera.transform.row[3] = eye; }
};

// Moves a toward b by the fraction in place: x goes from 10 to 10 + 10 x 0.3 = 13, and y from -10
// to -10 + 20 x 0.3 = -4.
TEST(Lerp2d, MovesPartOfTheWay) {
    elVec2 a(10.0f, -10.0f);
    lerp2d(a, elVec2(20.0f, 10.0f), 0.3f);
    EXPECT_FLOAT_EQ(a.x, 13.0f);
    EXPECT_FLOAT_EQ(a.y, -4.0f);
}

// Both targets are 100 ahead; one is straight ahead and one is 80 to the right. After 3 s the one
// ahead is focused and wanted, fully faded in, with marker scale 1 and icon scale 0.5. The side
// target stays unfocused at fade 0.2, marker and label scale 0.8, and iconFrame 2, the frame of
// type 1.
TEST(Locator, LookedAtTargetFocusesAndGrowsOffToTheSideStaysDim) {
    LocatorRig rig;
    gaHUDItemLocator::addTarget(elVec3(0.0f, 2.0f, 100.0f), "zone_a", 0);
    gaHUDItemLocator::addTarget(elVec3(80.0f, 2.0f, 100.0f), "zone_b", 1);
    rig.start();
    rig.run(30);
    const auto& ahead = rig.target(0);
    EXPECT_EQ(rig.locator->focusedTarget(), &ahead);
    EXPECT_TRUE(ahead.isFocused && ahead.wanted);
    EXPECT_FLOAT_EQ(ahead.fade, 1.0f);
    EXPECT_FLOAT_EQ(ahead.marker[0]->scale.x, 1.0f);
    EXPECT_FLOAT_EQ(ahead.icon[0]->scale.x, 0.5f);
    EXPECT_EQ(ahead.marker[0]->shown, 1);
    EXPECT_FLOAT_EQ(ahead.marker[0]->colour.w, 1.0f);
    // Marker at the projected point: straight ahead is the screen's centre
    // column, a little above the middle.
    EXPECT_NEAR(ahead.marker[0]->position.x, 640.0f, 0.01f);
    EXPECT_LT(ahead.marker[0]->position.y, 360.0f);

    const auto& side = rig.target(1);
    EXPECT_FALSE(side.isFocused);
    EXPECT_FLOAT_EQ(side.fade, 0.2f);
    EXPECT_FLOAT_EQ(side.marker[0]->scale.x, 0.8f);
    EXPECT_FLOAT_EQ(side.label->scale.x, 0.8f);
    EXPECT_EQ(side.iconFrame, 2);
}

// Heights 2, 4, 5 and 9 give heightFade 1, 0.5, 0, 0. Focus holds only while heightFade is above
// zero.
TEST(Locator, HeightDifferenceFadesAndStopsFocus) {
    struct Case {
        float height, heightFade;
        bool focused;
    };
    for (const Case& c : {Case{2.0f, 1.0f, true}, Case{4.0f, 0.5f, true}, Case{5.0f, 0.0f, false},
                          Case{9.0f, 0.0f, false}}) {
        SCOPED_TRACE(c.height);
        LocatorRig rig;
        gaHUDItemLocator::addTarget(elVec3(0.0f, c.height, 100.0f), "zone", 2);
        rig.start();
        rig.run(20);
        EXPECT_FLOAT_EQ(rig.target().heightFade, c.heightFade);
        EXPECT_EQ(rig.target().isFocused, c.focused);
    }
}

// One collision device serves every case. The plane is added only for the wall case and removed at
// the end, so later cases see no wall. A near target with nothing in the way fades to 0 and hides,
// the walled one stays at 1 and shown, and the far one at 350 fades out.
TEST(Locator, NearTargetsNeedSomethingInTheWayFarOnesFadeOut) {
    std::unique_ptr<wsCollisionDevice3d> collision(wsCollisionDevice3d::create());
    struct Case {
        const char* name;
        float z;
        bool wall;
        float fade;
        bool shown;
    };
    for (const Case& c : {Case{"plain sight", 40.0f, false, 0.0f, false}, Case{"behind a wall", 40.0f, true, 1.0f, true},
                          Case{"too far", 350.0f, false, 0.0f, false}}) {
        SCOPED_TRACE(c.name);
        LocatorRig rig;
        elSSP<elCollisionPrimitive3d> wall;
        if (c.wall) {
            wall = collision->createPlane(elVec3(0.0f, 0.0f, -1.0f), -20.0f, 1, 0);
            collision->addPrimitive(wall.get());
        }
        gaHUDItemLocator::addTarget(elVec3(0.0f, 0.0f, c.z), "zone", 3);
        rig.start();
        // Start from shown, to see the fade go where it should.
        rig.target().fade = 1.0f;
        rig.target().wanted = true;
        rig.locator->setVisible(true);
        rig.run(20);
        EXPECT_FLOAT_EQ(rig.target().fade, c.fade);
        EXPECT_EQ(rig.target().marker[0]->shown, c.shown ? 1 : 0);
        if (wall) collision->removePrimitive(wall.get());
    }
}

// Moving the eye to z 200 puts the target at z 100 behind it, so lz is not positive and the
// projection fails. One step cuts the fade by 0.15, puts the marker at (0, 0) and clears the
// focus. Ten more steps take the fade to 0 and hide the marker.
TEST(Locator, BehindTheCameraJumpsToTheCornerAndFades) {
    LocatorRig rig;
    gaHUDItemLocator::addTarget(elVec3(0.0f, 0.0f, 100.0f), "zone", 0);
    rig.start();
    rig.run(20);
    ASSERT_FLOAT_EQ(rig.target().fade, 1.0f);
    rig.lookAt(elVec3(0.0f, 0.0f, 200.0f));
    rig.run(1);
    EXPECT_FLOAT_EQ(rig.target().fade, 1.0f - 0.15f);
    EXPECT_FLOAT_EQ(rig.target().marker[0]->position.x, 0.0f);
    EXPECT_FLOAT_EQ(rig.target().marker[0]->position.y, 0.0f);
    EXPECT_EQ(rig.locator->focusedTarget(), nullptr);
    rig.run(10);
    EXPECT_FLOAT_EQ(rig.target().fade, 0.0f);
    EXPECT_EQ(rig.target().marker[0]->shown, 0);
}

// At x 1000 and z 100, sx is far past 1, so the projection reports off screen; the marker is
// expected clamped to the right edge. The target is level with the eye, so ly is 0, sy is 0.5 and
// y is 360.
TEST(Locator, FarRightInFrontSitsOnTheRightEdge) {
    LocatorRig rig;
    gaHUDItemLocator::addTarget(elVec3(1000.0f, 0.0f, 100.0f), "zone", 0);
    rig.start();
    rig.run(1);
    EXPECT_FLOAT_EQ(rig.target().marker[0]->position.x, 1280.0f);
    EXPECT_FLOAT_EQ(rig.target().marker[0]->position.y, 360.0f);
}

// A marker clamped to a side of the screen keeps its place at the edge, but
// its label and icon are brought in whole, still side by side.
TEST(Locator, AnEdgeMarkersLabelAndIconStayWholeOnTheScreen) {
    // For each side, the marker is pinned at x 0 or 1280. Half is half the label's scaled width
    // and must exceed 20 for the checks to mean anything. The icon's half width uses one sixth of
    // the 767-wide strip. Both must fit within the screen, to a 0.01 tolerance.
    const struct {
        float x;
        float markerX;
    } sides[] = {{-1000.0f, 0.0f}, {1000.0f, 1280.0f}};
    for (const auto& side : sides) {
        SCOPED_TRACE(side.x);
        LocatorRig rig;
        gaHUDItemLocator::addTarget(elVec3(side.x, 0.0f, 100.0f), "zone", 0);
        rig.start();
        // The rig has no string table: the label is given its text directly.
        ASSERT_TRUE(rig.target().label);
        rig.target().label->setText("Environment Select");
        rig.run(1);
        const auto& t = rig.target();
        EXPECT_FLOAT_EQ(t.marker[0]->position.x, side.markerX);
        ASSERT_TRUE(t.label);
        const float half = 0.5f * t.label->size.x * t.label->scale.x;
        ASSERT_GT(half, 20.0f);
        EXPECT_GE(t.label->position.x - half, 0.0f);
        EXPECT_LE(t.label->position.x + half, 1280.0f);
        const float iconHalf = 0.5f * t.icon[0]->scale.x * 767.0f / 6.0f;
        EXPECT_GE(t.icon[0]->position.x - iconHalf, -0.01f);
        EXPECT_LE(t.icon[0]->position.x + iconHalf, 1280.01f);
        // The icon still stands left of the label.
        EXPECT_LE(t.icon[0]->position.x + iconHalf, t.label->position.x - half + 0.01f);
        EXPECT_FLOAT_EQ(t.icon[1]->position.x, t.icon[0]->position.x);
    }
}

// Type 5 maps to frame 5. The marker and ring show, but neither icon visual shows, even after
// setVisible(true).
TEST(Locator, TypeFiveNeverShowsItsIcon) {
    LocatorRig rig;
    gaHUDItemLocator::addTarget(elVec3(0.0f, 0.0f, 100.0f), "zone", 5);
    rig.start();
    rig.run(20);
    const auto& t = rig.target();
    EXPECT_EQ(t.iconFrame, 5);
    EXPECT_EQ(t.marker[0]->shown, 1);
    EXPECT_EQ(t.ring[1]->shown, 1);
    EXPECT_EQ(t.icon[0]->shown, 0);
    EXPECT_EQ(t.icon[1]->shown, 0);
    rig.locator->setVisible(true);
    EXPECT_EQ(t.icon[0]->shown, 0);
}

// Types 0 to 3 map to frames 1 to 4, types 4 and 6 map to 0, and type 5 maps to 5. The loop stops
// at type 6, so the eighth table entry is never read, and -1 also maps to 0.
TEST(Locator, IconFramesOfTypes) {
    const int32_t frames[] = {1, 2, 3, 4, 0, 5, 0, 0};
    for (int32_t type = 0; type < 7; ++type) EXPECT_EQ(gaHUDItemLocator::iconFrameOf(type), frames[type]) << type;
    EXPECT_EQ(gaHUDItemLocator::iconFrameOf(-1), 0);
}

// Moving the eye to x -20 puts the target 20 to its right, so the marker moves right. In that step
// the ring covers only 30% of the marker's move, before + (after - before) x 0.3, on both axes.
TEST(Locator, RingTrailsThirtyPercentBehindTheMarker) {
    LocatorRig rig;
    gaHUDItemLocator::addTarget(elVec3(0.0f, 0.0f, 100.0f), "zone", 0);
    rig.start();
    rig.run(1);
    const elVec2 before = rig.target().marker[0]->position;
    rig.lookAt(elVec3(-20.0f, 0.0f, 0.0f));
    rig.run(1);
    const elVec2 after = rig.target().marker[0]->position;
    ASSERT_GT(after.x, before.x);
    EXPECT_FLOAT_EQ(rig.target().ring[0]->position.x, before.x + (after.x - before.x) * 0.3f);
    EXPECT_FLOAT_EQ(rig.target().ring[1]->position.y, before.y + (after.y - before.y) * 0.3f);
}

// Driver colour 1 selects the driverBlue set, and the rig is told its ui_cutup is 512 square under
// a lower-case key. The front marker is additive at order 100 and the ui_cutup_bg backing is not
// additive, at order 50. UV cells are measured over 1024, and sheetScale.y is 0.5, that is 512 /
// 1024.
TEST(Locator, SheetCellsAndLabelPlacement) {
    LocatorRig rig;
    rig.link.colour = 1;
    rig.device.textures["be/hud/driverblue|ui_cutup"] = elVec2(512.0f, 512.0f);
    gaHUDItemLocator::addTarget(elVec3(0.0f, 0.0f, 100.0f), "zone", 0);
    rig.start();
    const auto& t = rig.target();
    EXPECT_STRCASEEQ(t.marker[0]->textureSet.c_str(), "BE/HUD/driverBlue");
    EXPECT_STRCASEEQ(t.marker[1]->texture.c_str(), "ui_cutup_bg");
    EXPECT_EQ(t.marker[0]->renderOrder, 100);
    EXPECT_EQ(t.marker[1]->renderOrder, 50);
    EXPECT_EQ(t.marker[0]->additive, 1);
    EXPECT_EQ(t.marker[1]->additive, 0);
    EXPECT_FLOAT_EQ(t.marker[0]->uvMin.x, 693.0f / 1024.0f);
    EXPECT_FLOAT_EQ(t.marker[0]->uvMax.y, 1024.0f / 1024.0f);
    EXPECT_FLOAT_EQ(t.ring[0]->uvMin.y, 874.0f / 1024.0f);
    // Icon frame 1 of the six-frame strip.
    EXPECT_NEAR(t.icon[0]->uvMin.x, 767.0f / 6.0f / 1024.0f, 1e-6f);
    EXPECT_FLOAT_EQ(rig.locator->sheetScale.y, 0.5f);
    EXPECT_FLOAT_EQ(rig.locator->labelOffset.y, -20.0f);
    EXPECT_FLOAT_EQ(rig.locator->tint.y, 174.0f / 255.0f);
    EXPECT_EQ(rig.locator->iconAnchor.y, -40.0f);
}

// After a full fade-in, reset clears focus and wanted, zeroes the fade and hides the marker.
TEST(Locator, ResetHidesAndUnfocuses) {
    LocatorRig rig;
    gaHUDItemLocator::addTarget(elVec3(0.0f, 0.0f, 100.0f), "zone", 0);
    rig.start();
    rig.run(20);
    rig.locator->reset();
    const auto& t = rig.target();
    EXPECT_EQ(rig.locator->focusedTarget(), nullptr);
    EXPECT_FALSE(t.isFocused || t.wanted);
    EXPECT_EQ(t.fade, 0.0f);
    EXPECT_EQ(t.marker[0]->shown, 0);
}

// The newest locator becomes current, and dropping the older one does not unregister it. addTarget
// keeps its own copy of the key, so rewriting the string afterwards leaves labelKey as
// "zone_label". When the second locator dies, current becomes nullptr.
TEST(Locator, GlobalPointerAndKeysOutliveTheirCallers) {
    HudRig rig;
    {
        elSSP<gaHUDItemLocator> first(new gaHUDItemLocator(nullptr, 0));
        {
            elSSP<gaHUDItemLocator> second(new gaHUDItemLocator(nullptr, 0));
            EXPECT_EQ(gaHUDItemLocator::current(), second.get());
            first = elSSP<gaHUDItemLocator>();
            // Dropping an older locator leaves the newer one registered.
            EXPECT_EQ(gaHUDItemLocator::current(), second.get());
            std::string key = "zone_label";
            gaHUDItemLocator::addTarget(elVec3(0, 0, 0), key.c_str(), 0);
            key.assign(64, 'x');
            EXPECT_EQ(second->targets[0].labelKey, "zone_label");
        }
        EXPECT_EQ(gaHUDItemLocator::current(), nullptr);
    }
    // Without a locator a target goes nowhere.
    gaHUDItemLocator::addTarget(elVec3(0, 0, 0), nullptr, 0);
}

// The first target is focused as index 0. 300 more targets are added across x from -1500 in steps
// of 10, at z 100 + i, with types cycling 0 to 6. After the list grows, focusedTarget must still
// be target 0. Rebuilding after destroy refocuses within three steps, and the final destroy must
// leave the view with no visuals.
TEST(Locator, FocusSurvivesTheListGrowingAndHundredsOfTargets) {
    LocatorRig rig;
    gaHUDItemLocator::addTarget(elVec3(0.0f, 0.0f, 100.0f), nullptr, 0);
    rig.start();
    rig.run(2);
    ASSERT_EQ(rig.locator->focused, 0);
    for (int32_t i = 0; i < 300; ++i)
        gaHUDItemLocator::addTarget(elVec3(float(i) * 10.0f - 1500.0f, 0.0f, 100.0f + float(i)), "z", i % 7);
    EXPECT_EQ(rig.locator->focusedTarget(), &rig.target(0));
    rig.locator->destroy();
    rig.locator->create();
    rig.run(3);
    EXPECT_NE(rig.locator->focusedTarget(), nullptr);
    rig.locator->destroy();
    EXPECT_TRUE(rig.view().visuals.empty());
}

// For an event of all zeros, build makes exactly one item, the locator, and it becomes current.
// release tears the HUD down before the rig goes.
TEST(Locator, HubHudBuildsTheLocatorAlone) {
    HudRig rig;
    gaHUD hud(0);
    hud.event = gaHUDEventInfo{0, 0, false};
    int token = 0;
    hud.build(reinterpret_cast<gaPlayerBase*>(&token));
    ASSERT_EQ(hud.items.size(), 1u);
    EXPECT_EQ(hud.items[0]->id, kHUDLocator);
    EXPECT_EQ(gaHUDItemLocator::current(), hud.items[0].get());
    hud.release();
}

}  // namespace
