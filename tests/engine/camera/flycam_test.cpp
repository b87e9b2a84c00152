// The free-flying debug camera: live-link commands, speed channels and both
// flight modes.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera/flycam.h"
#include "support/fakeinput.h"
#include "support/fakescenelink.h"

namespace {

// Exercises elFlyCam through the commands it takes from the scene link, the speed channels that
// approachChannel and update move toward input targets, and both point modes of update. A camera
// joins elSceneLink's listeners when built and leaves when destroyed; replies are recorded in the
// sent list of the FakeSceneLink in scope. Row 3 of the transform is the position and row 2 the
// forward direction, and update moves the position by each channel's speed times the frame time.
// Input comes from the FakeInputManager fixture's first device; with a point and true as the last
// argument update orbits it, and with false it keeps facing it.
void expectFlyVecNear(const elVec3& v, const elVec3& want, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, want.x, tol);
    EXPECT_NEAR(v.y, want.y, tol);
    EXPECT_NEAR(v.z, want.z, tol);
}

// camPos takes six numbers, position then look direction, and camPosGet replies with all six to
// two decimals, comma-separated and ending in ';'.
TEST(FlyCam, CamPosPlacesAndCamPosGetReplies) {
    FakeSceneLink link;
    elFlyCam cam;
    // The line goes through the link's dispatch, not the camera directly, and reaches cam because
    // it registered itself as a listener when it was built.
    EXPECT_TRUE(elSceneLink::dispatch("camPos 10 2 -5 0 0 1"));
    expectFlyVecNear(cam.transform.row[3], elVec3(10, 2, -5));
    expectFlyVecNear(cam.transform.row[2], elVec3(0, 0, 1));
    // Every line is answered: a camera placed says so.
    EXPECT_EQ(link.sent, (std::vector<std::string>{"OK\r\n;"}));
    // Cleared so that the next check sees only the camPosGet reply.
    link.sent.clear();
    EXPECT_TRUE(cam.handleCommand("camPosGet"));
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0], "10.00,2.00,-5.00,0.00,0.00,1.00;");

    EXPECT_TRUE(cam.handleCommand("camPos 0 0 0 1 0 0"));
    expectFlyVecNear(cam.transform.row[2], elVec3(1, 0, 0));
    // Row 0 matches world up crossed with forward: (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
    expectFlyVecNear(cam.transform.row[0], elVec3(0, 0, -1));
}

// Each line is either refused (false) or taken but ignored (true); either way the camera keeps its
// marked position and default forward, and no reply is sent. Too few numbers, NaN, infinity and
// 1e39 (beyond float range) are taken and ignored; a misspelt, wrongly cased or prefixed name, an
// empty line and a line over 1100 characters long are refused.
TEST(FlyCam, CommandsThatChangeNothing) {
    FakeSceneLink link;
    struct Case {
        std::string line;
        bool handled;
    } cases[] = {
        {"camPos", true},
        {"camPos ", true},
        {"camPos 1 2 3", true},
        {"camPos 1 2 3   ", true},
        {"camPos nan 2 3 0 0 1", true},
        {"camPos 1 2 3 inf 0 1", true},
        {"camPos 1e39 2 3 0 0 1", true},
        {"camPosX 1 2 3 0 0 1", false},
        {"campos 1 2 3 0 0 1", false},
        {"xcamPos 1 2 3 0 0 1", false},
        {"", false},
        {"camPos 1 2 3 0 0 1" + std::string(1100, ' '), false},
    };
    for (const Case& c : cases) {
        elFlyCam cam;
        // A position no case would set, so any change shows.
        cam.transform.row[3] = elVec3(7, 7, 7);
        // Only the first 40 characters are printed, keeping the padded line's failure message
        // short.
        EXPECT_EQ(cam.handleCommand(c.line.c_str()), c.handled) << c.line.substr(0, 40);
        EXPECT_EQ(cam.transform.row[3], elVec3(7, 7, 7)) << c.line.substr(0, 40);
        EXPECT_EQ(cam.transform.row[2], elVec3(0, 0, 1)) << c.line.substr(0, 40);
    }
    EXPECT_TRUE(link.sent.empty());
}

// Unlike "camPos 1 2 3", which changes nothing, the fourth word here makes the direction (1, 0, 0)
// rather than all zero, so the camera moves; "abc" reads as 0 for x.
TEST(FlyCam, MissingDirectionWordsReadZeroAndNonNumbersReadZero) {
    elFlyCam cam;
    EXPECT_TRUE(cam.handleCommand("camPos abc 2 3 1"));
    expectFlyVecNear(cam.transform.row[3], elVec3(0, 2, 3));
    expectFlyVecNear(cam.transform.row[2], elVec3(1, 0, 0));
}

// Directions whose squared length would overflow a float still normalise: 3e38 on two axes gives
// (0.707, 0.707, 0), and the 1 beside 1e20 is too small to show.
TEST(FlyCam, HugeDirectionsGiveAFiniteLook) {
    struct Case {
        const char* line;
        elVec3 forward;
    } cases[] = {
        {"camPos 3 2 -20 3e30 0 0", elVec3(1, 0, 0)},
        {"camPos 3 2 -20 0 0 -2e19", elVec3(0, 0, -1)},
        {"camPos 3 2 -20 3e38 3e38 0", elVec3(0.70710678f, 0.70710678f, 0)},
        {"camPos 3 2 -20 1e20 1 0", elVec3(1, 0, 0)},
    };
    for (const Case& c : cases) {
        elFlyCam cam;
        EXPECT_TRUE(cam.handleCommand(c.line));
        expectFlyVecNear(cam.transform.row[3], elVec3(3, 2, -20));
        expectFlyVecNear(cam.transform.row[2], c.forward);
        cam.speed[elFlyCam::Forward] = 3.0f;
        // One frame at forward speed 3 must keep every row finite after the huge input.
        cam.update(1.0f / 60.0f, true, nullptr, false);
        for (const elVec3& r : cam.transform.row)
            EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z)) << c.line;
    }
}

// No FakeSceneLink exists, so the reply has nowhere to go, yet the command still counts as
// handled.
TEST(FlyCam, ReplyWithoutALinkGoesNowhere) {
    elFlyCam cam;
    EXPECT_TRUE(cam.handleCommand("camPosGet"));
}

// Each camera adds one listener on construction and removes it on destruction, so the count
// returns to its earlier value after the scope.
TEST(FlyCam, ListenersJoinAndLeaveTheLink) {
    const size_t before = elSceneLink::listeners().size();
    {
        elFlyCam a, b;
        EXPECT_EQ(elSceneLink::listeners().size(), before + 2);
        // A line goes to the listeners in order until one handles it.
        const elVec3 untouched(b.transform.row[3]);
        // a is the first listener; it handles the line, so b never sees it.
        EXPECT_TRUE(elSceneLink::dispatch("camPos 1 1 1 0 0 1"));
        EXPECT_EQ(a.transform.row[3], elVec3(1, 1, 1));
        EXPECT_EQ(b.transform.row[3], untouched);
        // No listener handles an unknown name, so dispatch reports false.
        EXPECT_FALSE(elSceneLink::dispatch("other"));
    }
    EXPECT_EQ(elSceneLink::listeners().size(), before);
}

// approachChannel steps a channel by rate times frameTime toward the target, at five times the
// rate when heading toward zero. With frameTime 0.1 and rate 25, 0 rises to 2.5, and 50 falls by
// 125 x 0.1 = 12.5 to 37.5.
TEST(FlyCam, ApproachChannelSlowsFiveTimesFaster) {
    elFlyCam cam;
    cam.frameTime = 0.1f;
    // Speeding up: 25 per second.
    cam.approachChannel(elFlyCam::Forward, 25.0f, 100.0f);
    EXPECT_FLOAT_EQ(cam.speed[elFlyCam::Forward], 2.5f);
    cam.speed[elFlyCam::Forward] = 50.0f;
    cam.approachChannel(elFlyCam::Forward, 25.0f, 0.0f);
    EXPECT_FLOAT_EQ(cam.speed[elFlyCam::Forward], 37.5f);  // 125 per second
    // Reversing counts as heading toward zero.
    cam.speed[elFlyCam::Forward] = 1.0f;
    cam.approachChannel(elFlyCam::Forward, 25.0f, -100.0f);
    // From 1 toward -100 the whole step of 12.5 is taken at the fast rate, giving -11.5.
    EXPECT_FLOAT_EQ(cam.speed[elFlyCam::Forward], -11.5f);
    // Never past the target.
    cam.speed[elFlyCam::Forward] = 1.0f;
    cam.approachChannel(elFlyCam::Forward, 25.0f, 0.0f);
    EXPECT_FLOAT_EQ(cam.speed[elFlyCam::Forward], 0.0f);
    cam.speed[elFlyCam::Yaw] = 2.9f;
    // A step of 2.5 x 0.1 = 0.25 from 2.9 would pass 3, so it stops at 3.
    cam.approachChannel(elFlyCam::Yaw, 2.5f, 3.0f);
    EXPECT_FLOAT_EQ(cam.speed[elFlyCam::Yaw], 3.0f);
}

// Members are built in order, so the input manager and the pad reference exist before cam and
// outlive it.
struct FlyCamInput : ::testing::Test {
    FakeInputManager input;
    FakeInputDevice& pad = input.devices[0];
    elFlyCam cam;
};

// Full stick gives a target of 100, reached at 2.5 per 0.1 s frame: ten frames give 25. On release
// the channel falls at 12.5 per frame, so 25 becomes 12.5 and then 0.
TEST_F(FlyCamInput, StickMovesAndReleaseStops) {
    pad.sticks[0] = elVec2(0, 1);
    for (int i = 0; i < 10; ++i) cam.update(0.1f, true, nullptr, false);
    EXPECT_FLOAT_EQ(cam.speed[elFlyCam::Forward], 25.0f);
    EXPECT_GT(cam.transform.row[3].z, 0.0f);
    pad.sticks[0] = elVec2(0, 0);
    cam.update(0.1f, true, nullptr, false);
    EXPECT_FLOAT_EQ(cam.speed[elFlyCam::Forward], 12.5f);
    cam.update(0.1f, true, nullptr, false);
    EXPECT_FLOAT_EQ(cam.speed[elFlyCam::Forward], 0.0f);
}

// The figures fit a dead zone from 0.05 to 1 scaled to 100: 0.525 gives (0.525 - 0.05) / 0.95 =
// 0.5, or 50, and -2 is held at -100.
TEST_F(FlyCamInput, DeadZoneAndScaling) {
    struct Case {
        float stick, want;
    } cases[] = {{0.05f, 0.0f}, {-0.04f, 0.0f}, {1.0f, 100.0f}, {0.525f, 50.0f}, {-2.0f, -100.0f}};
    for (const Case& c : cases) {
        elFlyCam one;
        pad.sticks[0] = elVec2(0, c.stick);
        one.update(100.0f, false, nullptr, false);  // long enough to reach the target
        EXPECT_NEAR(one.speed[elFlyCam::Forward], c.want, 1e-3f) << c.stick;
    }
    pad.sticks[0] = elVec2();
    // Triggers are full at 0.75.
    pad.axes[1] = 0.75f;
    cam.update(100.0f, false, nullptr, false);
    EXPECT_NEAR(cam.speed[elFlyCam::Vertical], 100.0f, 1e-3f);
}

// Looking straight down, the horizontal part of forward is zero; the camera still moves along z by
// about 9.9 x 0.001 and keeps its height.
TEST_F(FlyCamInput, LevelFlightLookingStraightDownStillMovesForward) {
    cam.transform.setLookDirection(elVec3(0, -1, 0), elVec3(0, 0, 1));
    cam.speed[elFlyCam::Forward] = 10.0f;
    cam.update(0.001f, true, nullptr, false);  // channel hardly changes
    // The flattened forward is zero and becomes (0, 0, 1).
    EXPECT_GT(cam.transform.row[3].z, 0.009f);
    EXPECT_NEAR(cam.transform.row[3].y, 0.0f, 1e-6f);
}

// Sideways speed 10 for 1e-4 s moves x by about 1e-3 times the factor: button 0x1 gives 5, 0x2
// gives 0.025, and with both held 0x2 wins. The channel decays by only 0.0125 in that time, well
// inside the 1% tolerance.
TEST_F(FlyCamInput, FastAndSlowModifiers) {
    struct Case {
        unsigned buttons;
        float factor;
    } cases[] = {{0, 1.0f}, {0x1, 5.0f}, {0x2, 0.025f}, {0x3, 0.025f}};
    for (const Case& c : cases) {
        elFlyCam one;
        pad.buttons = c.buttons;
        one.speed[elFlyCam::Sideways] = 10.0f;
        one.speed[elFlyCam::Vertical] = 10.0f;
        one.update(1e-4f, true, nullptr, false);
        EXPECT_NEAR(one.transform.row[3].x / 1e-3f, c.factor, c.factor * 0.01f) << c.buttons;
        // Vertical movement takes no modifier.
        EXPECT_NEAR(one.transform.row[3].y, 1e-3f, 1e-5f);
    }
}

// A held key ramps its channel by 7.5 per 0.1 s, three times the stick's 2.5, and the digit-4 yaw
// key by 0.75.
TEST_F(FlyCamInput, KeysDriveTheirChannels) {
    pad.keyboard.held = {0x68};  // keypad 8: forward
    cam.update(0.1f, true, nullptr, false);
    EXPECT_FLOAT_EQ(cam.speed[elFlyCam::Forward], 7.5f);
    pad.keyboard.held = {0x64, 0x66};  // both of a pair: target 0
    cam.update(0.1f, true, nullptr, false);
    EXPECT_FLOAT_EQ(cam.speed[elFlyCam::Sideways], 0.0f);
    pad.keyboard.held = {0x34};  // digit 4: yaw
    cam.update(0.1f, true, nullptr, false);
    EXPECT_FLOAT_EQ(cam.speed[elFlyCam::Yaw], 0.75f);
    // Released keys leave their channel to the pad, which brings it to rest.
    pad.keyboard.held.clear();
    cam.update(0.1f, true, nullptr, false);
    EXPECT_FLOAT_EQ(cam.speed[elFlyCam::Yaw], 0.0f);
    // No keyboard at all: the pad alone.
    pad.hasKeyboard = false;
    pad.sticks[1] = elVec2(1, 0);
    cam.update(0.1f, true, nullptr, false);
    EXPECT_FLOAT_EQ(cam.speed[elFlyCam::Yaw], 0.25f);
}

// Button 0x200 rolls at 1 per second, so 0.5 s gives roll 0.5 and row 0's y becomes sin(0.5).
// Adding 0x100 holds the roll at 0.5, and 0x4 sets it back to 0 even with 0x200 held.
TEST_F(FlyCamInput, RollTiltsAndResets) {
    pad.buttons = 0x200;
    cam.update(0.5f, true, nullptr, false);
    EXPECT_FLOAT_EQ(cam.roll, 0.5f);
    EXPECT_NEAR(cam.transform.row[0].y, std::sin(0.5f), 1e-4f);
    pad.buttons = 0x300;
    cam.update(0.5f, true, nullptr, false);
    EXPECT_FLOAT_EQ(cam.roll, 0.5f);
    // The steady tilt does not build up: the rows are rebuilt without roll first.
    EXPECT_NEAR(std::fabs(cam.transform.row[0].y), std::sin(0.5f), 1e-4f);
    pad.buttons = 0x204;
    cam.update(0.5f, true, nullptr, false);
    EXPECT_FLOAT_EQ(cam.roll, 0.0f);
}

// The orbit starts at distance 10; one 0.1 s frame brings the zoom channel to 2.5, so the distance
// becomes 10 - 0.25 = 9.75.
TEST_F(FlyCamInput, OrbitZoomStopsAtTwoMetres) {
    const elVec3 point(0, 0, 0);
    pad.sticks[0] = elVec2(0, 1);  // zoom in
    cam.update(0.1f, false, &point, true);
    EXPECT_NEAR(cam.orbitDistance, 10.0f - 2.5f * 0.1f, 1e-4f);
    for (int i = 0; i < 30; ++i) cam.update(0.1f, false, &point, true);
    EXPECT_FLOAT_EQ(cam.orbitDistance, 2.0f);
    // The zoom channel is stopped on reaching the limit.
    EXPECT_FLOAT_EQ(cam.speed[elFlyCam::Forward], 0.0f);
    EXPECT_NEAR(elVec3::distance(cam.transform.row[3], point), 2.0f, 1e-4f);
    expectFlyVecNear(cam.transform.row[2], (point - cam.transform.row[3]).normalised());
}

// The right stick's x circles the point at the starting distance of 10; the yaw angle is summed
// from each frame's channel speed to compare with the final bearing.
TEST_F(FlyCamInput, OrbitYawCirclesThePoint) {
    const elVec3 point(5, 0, 5);
    pad.sticks[1] = elVec2(1, 0);
    float angle = 0.0f;
    for (int i = 0; i < 10; ++i) {
        cam.update(0.1f, false, &point, true);
        angle += cam.speed[elFlyCam::Yaw] * 0.1f;
        EXPECT_NEAR(elVec3::distance(cam.transform.row[3], point), 10.0f, 1e-3f);
    }
    // Turned about the vertical axis by the integrated yaw, from straight behind.
    const elVec3 d = (cam.transform.row[3] - point).normalised();
    EXPECT_NEAR(d.y, 0.0f, 1e-5f);
    // The bearing is measured from -z, where the camera starts behind the point; only its size is
    // checked, not its sign.
    EXPECT_NEAR(std::fabs(std::atan2(d.x, -d.z)), angle, 1e-3f);
}

// With false as the last argument the camera moves freely but turns to keep facing the point.
TEST_F(FlyCamInput, LookAtPointKeepsFacingIt) {
    const elVec3 point(3, 1, 10);
    cam.speed[elFlyCam::Sideways] = 10.0f;
    cam.update(0.1f, false, &point, false);
    expectFlyVecNear(cam.transform.row[2], (point - cam.transform.row[3]).normalised());
}

// An inactive camera changes nothing: frameTime, the default transform and every channel keep
// their values.
TEST_F(FlyCamInput, InactiveCameraIgnoresUpdates) {
    cam.active = false;
    cam.frameTime = 0.25f;
    pad.sticks[0] = elVec2(1, 1);
    cam.update(0.1f, true, nullptr, false);
    EXPECT_FLOAT_EQ(cam.frameTime, 0.25f);
    EXPECT_EQ(cam.transform, elMatrix43());
    EXPECT_FLOAT_EQ(cam.speed[elFlyCam::Forward], 0.0f);
}

TEST(FlyCam, UpdateWithoutInputServiceStillFlies) {
    elFlyCam cam;
    cam.speed[elFlyCam::Forward] = 4.0f;
    cam.update(0.5f, true, nullptr, false);
    // z = 4 x 0.5 = 2, so the speed set beforehand is applied in full without an input manager.
    EXPECT_NEAR(cam.transform.row[3].z, 2.0f, 1e-5f);
}

}  // namespace
