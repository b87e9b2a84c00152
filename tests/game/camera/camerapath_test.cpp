// Animated camera paths, the splined camera and the countdown cameras.

#include <limits>

#include "camerafixture.h"
#include "game/camera/cameraanimpath.h"
#include "game/camera/cameracountdown.h"
#include "game/camera/cameraset.h"
#include "game/camera/camerasplined.h"

namespace {

// The paths read their settings from node scales, so this builds a node matrix whose axes are
// scaled by sx, sy and sz and whose translation is `at`.
elMatrix43 scaled(float sx, float sy, float sz, const elVec3& at = elVec3()) {
    elMatrix43 m(elVec3(sx, 0, 0), elVec3(0, sy, 0), elVec3(0, 0, sz), at);
    return m;
}

// A camera at `at` whose forward (before the path's flip) is -z, so it looks along +z.
elMatrix43 cameraAt(const elVec3& at) { return elMatrix43(elVec3(1, 0, 0), elVec3(0, 1, 0), elVec3(0, 0, -1), at); }

class Paths : public CameraTest {
protected:
    // An animation of `frames` frames with a camera, a target and a dof node.
    FakeAnimation& make(const std::string& name, int32_t frames) {
        // The animation is stored under its name in flow.animations, where path.load looks it up.
        // The reference lets a test replace sample lambdas after make returns.
        FakeAnimation& a = flow.animations[name];
        a.frames = frames;
        a.nodes = {"shot_anim_camera", "shot_anim_target", "dof"};
        // Unit scales are the neutral values, as the tests below show: a target x scale of 1
        // leaves the fade clear, a depth scale of 1 leaves the FOV unchanged, and a dof y scale of
        // 1 turns depth of field off.
        a.sample = {[](float) { return cameraAt(elVec3()); }, [](float) { return scaled(1, 1, 1); },
                    [](float) { return scaled(1, 1, 1); }};
        return a;
    }
};

TEST_F(Paths, LoadFindsTheNodes) {
    FakeAnimation& a = make("p", 100);
    // Two names look like camera nodes, at indices 2 and 4. "dofx" at index 3 does not count as
    // the dof node.
    a.nodes = {"x_anim_target", "dof", "anim_camera_1", "dofx", "anim_camera_2"};
    gaCameraAnimPath path;
    // A name absent from flow.animations fails and leaves frameCount at 0. The second argument
    // becomes path.loop.
    EXPECT_FALSE(path.load("missing", false));
    EXPECT_FALSE(path.isLoaded());
    EXPECT_EQ(path.frameCount, 0);
    ASSERT_TRUE(path.load("p", true));
    EXPECT_EQ(path.frameCount, 100);
    EXPECT_EQ(path.cameraNode, 4);  // the last match wins
    EXPECT_EQ(path.targetNode, 0);
    EXPECT_EQ(path.dofNode, 1);  // exactly "dof"
    EXPECT_TRUE(path.loop);
}

TEST_F(Paths, FadeToBlackAtOnceAndBackOverTheFoundTime) {
    FakeAnimation& a = make("p", 200);
    // A target x scale of 0.5 marks frames 0 to 19 as black; from frame 20 the scale is back to 1.
    a.sample[1] = [](float f) { return f < 20.0f ? scaled(0.5f, 1, 1) : scaled(1, 1, 1); };
    gaCameraAnimPath path;
    ASSERT_TRUE(path.load("p", false));
    flow.setFrame(1.0f / 30);
    path.sample(0.0f, true, false);
    EXPECT_EQ(path.fadeMode, -1);
    EXPECT_EQ(flow.fadeLevel, -1.0f);
    // The expected value is (19 × 0.5 − 4) / 30, that is 5.5 / 30, about 0.1833 s. The loop below
    // measures the same span.
    EXPECT_NEAR(path.fadeTime, (19 * 0.5f - 4) / 30, 1e-6f);
    // Back to clear over that time.
    const float dt = 1.0f / 1200;
    flow.setFrame(dt);
    float t = 0.0f;
    // The t < 1 bound ends the loop if the fade never clears.
    while (flow.fadeLevel < 0.0f && t < 1.0f) {
        path.sample(20.0f, true, false);
        t += dt;
    }
    EXPECT_NEAR(t, 0.18333f, 2 * dt);
    EXPECT_EQ(path.fadeMode, 0);
    // Without the fade flag the screen is left alone.
    const int writes = flow.fadeWrites;
    path.sample(0.0f, false, false);
    EXPECT_EQ(flow.fadeWrites, writes);
}

TEST_F(Paths, ShortFadeJumpsInsteadOfRunningAway) {
    FakeAnimation& a = make("p", 200);
    // White for five frames: the found time would be negative.
    a.sample[1] = [](float f) { return f >= 10.0f && f < 15.0f ? scaled(1.2f, 1, 1) : scaled(1, 1, 1); };
    gaCameraAnimPath path;
    ASSERT_TRUE(path.load("p", false));
    flow.setFrame(1.0f / 30);
    path.sample(10.0f, true, false);
    EXPECT_LE(path.fadeTime, 0.0f);
    // Because the computed time is not positive, the screen goes fully white at once rather than
    // ramping.
    EXPECT_EQ(flow.fadeLevel, 1.0f);
    path.sample(15.0f, true, false);
    EXPECT_EQ(flow.fadeLevel, 0.0f);
    // Ten more frames after the white span must keep the level at 0, so no fade runs on by itself.
    for (int i = 0; i < 10; ++i) path.sample(16.0f + i, true, false);
    EXPECT_EQ(flow.fadeLevel, 0.0f);
}

TEST_F(Paths, FovFromTheTargetsDepthScale) {
    FakeAnimation& a = make("p", 100);
    float z = 35.0f;
    // z is captured by reference, so each sample reads whatever value the loop has just set.
    a.sample[1] = [&z](float) { return scaled(1, 1, z); };
    gaCameraAnimPath path;
    ASSERT_TRUE(path.load("p", false));
    path.sample(1.0f, false, false);
    EXPECT_EQ(path.fov, 35.0f);
    // Depth scales of 1, 0.5, 200 and NaN are each rejected, and the FOV keeps the 35 from the
    // earlier good sample.
    for (float bad : {1.0f, 0.5f, 200.0f, std::numeric_limits<float>::quiet_NaN()}) {
        z = bad;
        path.sample(2.0f, false, false);
        EXPECT_EQ(path.fov, 35.0f) << bad;
    }
}

TEST_F(Paths, DepthOfFieldNode) {
    FakeAnimation& a = make("p", 100);
    // A dof scale of (4, 2.5, 2) at depth 12 is expected to give focal 12, near range 11 and far
    // range 14.
    a.sample[2] = [](float) { return scaled(4, 2.5f, 2, elVec3(0, 0, 12)); };
    gaCameraAnimPath path;
    ASSERT_TRUE(path.load("p", false));
    path.sample(0.0f, false, true);
    EXPECT_TRUE(flow.dof.on);
    EXPECT_FLOAT_EQ(flow.dof.focal, 12.0f);
    EXPECT_FLOAT_EQ(flow.dof.nearRange, 11.0f);
    EXPECT_FLOAT_EQ(flow.dof.farRange, 14.0f);
    // Off at a y scale of 1 or less; in between it stays as it was.
    a.sample[2] = [](float) { return scaled(4, 1.5f, 2, elVec3(0, 0, 12)); };
    path.sample(0.0f, false, true);
    EXPECT_TRUE(flow.dof.on);
    a.sample[2] = [](float) { return scaled(4, 1.0f, 2, elVec3(0, 0, 12)); };
    path.sample(0.0f, false, true);
    EXPECT_FALSE(flow.dof.on);
    // Without the flag the depth of field is not touched.
    const int writes = flow.dof.writes;
    path.sample(0.0f, false, false);
    EXPECT_EQ(flow.dof.writes, writes);
}

TEST_F(Paths, HoldStopsFollowing) {
    FakeAnimation& a = make("p", 100);
    // The camera's x position equals the frame number, so the followed frame can be read straight
    // off the transform.
    a.sample[0] = [](float f) { return cameraAt(elVec3(f, 0, 0)); };
    // A target y scale of 1.2 during frames 10 to 19 marks a hold.
    a.sample[1] = [](float f) { return f >= 10 && f < 20 ? scaled(1, 1.2f, 1) : scaled(1, 1, 1); };
    gaCameraAnimPath path;
    ASSERT_TRUE(path.load("p", false));
    path.sample(5.0f, false, false);
    EXPECT_EQ(path.cameraTransform.row[3].x, 5.0f);
    // cameraAt's third row is (0, 0, −1); the sampled transform carries (0, 0, 1), which is the
    // path's flip.
    expectVecNear(path.cameraTransform.row[2], elVec3(0, 0, 1));
    path.sample(12.0f, false, false);
    // Frame 12 falls inside the hold, so the camera stays at frame 5's position.
    EXPECT_EQ(path.cameraTransform.row[3].x, 5.0f);
    path.sample(25.0f, false, false);
    EXPECT_EQ(path.cameraTransform.row[3].x, 25.0f);
    // Past the end of a path that does not loop: the last frame.
    path.sample(500.0f, false, false);
    // Frame 500 on a non-looping 100-frame path clamps to the last frame, 99.
    EXPECT_EQ(path.cameraTransform.row[3].x, 99.0f);
}

TEST_F(Paths, SplinedCameraReachesItsTargetFrame) {
    FakeAnimation& a = make("BE/3DMenus/Career/camera", 120);
    a.sample[0] = [](float f) { return cameraAt(elVec3(0, 0, f)); };
    gaCameraSplined s;
    // A new splined camera counts as finished until the test clears the flag.
    EXPECT_TRUE(s.finished);
    s.setPath("BE/3DMenus/Career/camera");
    s.attach(nullptr);
    // attach loads the path set above. 120 frames give an end frame of 119 and an end time of 119
    // / 30 s.
    EXPECT_EQ(s.endFrame, 119.0f);
    EXPECT_NEAR(s.endTime, 119.0f / 30, 1e-5f);
    s.offset = elVec3(1, 0, 0);
    s.frame = 0.0f;
    s.targetFrame = 90.0f;
    s.finished = false;
    s.setActive(true);
    // 5.9 s of 1/60 s steps falls short of target frame 90, and another 0.1 s reaches it. The
    // final position is the path's (0, 0, 90) plus the (1, 0, 0) offset.
    run(5.9f, 1.0f / 60, [&] { s.update(nullptr, false); });
    EXPECT_FALSE(s.finished);
    run(0.1f, 1.0f / 60, [&] { s.update(nullptr, false); });
    EXPECT_TRUE(s.finished);
    EXPECT_TRUE(s.isAtEnd());
    expectVecNear(s.transform.row[3], elVec3(1, 0, 90), 1e-3f);
    // Paused: no advance.
    s.finished = false;
    s.frame = 0.0f;
    // While flow is paused, update leaves frame at 0.
    flow.paused = true;
    run(1.0f, 1.0f / 60, [&] { s.update(nullptr, false); });
    EXPECT_EQ(s.frame, 0.0f);
    s.reset();
    EXPECT_TRUE(s.finished);
}

class Countdown : public Paths {
protected:
    void SetUp() override {
        Paths::SetUp();
        // The track id and name form the per-track path names used below, such as
        // tracks/abc/abc_canyon_intro_camera.
        flow.trackId = "abc";
        flow.trackName = "abc_canyon";
    }
};

TEST_F(Countdown, IntroLoopsAndPreIntroFinishes) {
    // 61 frames give a span of 60 frames, which is 2 s at 30 frames per second.
    make("tracks/abc/abc_canyon_intro_camera", 61);  // 2 s
    FakeAnimation& pre = make("tracks/abc/abc_canyon_preintro_camera", 31);
    pre.sample[0] = [](float f) { return cameraAt(elVec3(f, 0, 0)); };
    gaCameraCountdown intro(gaCameraIdIntro), preIntro(gaCameraIdPreIntro);
    intro.attach(&car);
    preIntro.attach(&car);
    EXPECT_TRUE(intro.loop);
    EXPECT_FALSE(preIntro.loop);
    // The pre-intro does not loop, and its 31 frames end at frame 30.
    EXPECT_EQ(preIntro.endFrame, 30.0f);
    run(5.0f, 1.0f / 60, [&] {
        intro.update(&car, false);
        preIntro.update(&car, false);
        // This is checked on every step: the looping intro never finishes within 5 s.
        EXPECT_FALSE(intro.isFinished());
    });
    EXPECT_TRUE(preIntro.isFinished());
    EXPECT_NEAR(preIntro.transform.row[3].x, 30.0f, 1e-3f);  // holds its last frame
    // The intro's time wraps, so after 5 s it is still below its 2 s length.
    EXPECT_LT(intro.time, intro.length);
}

TEST_F(Countdown, SharedPathFollowsTheCar) {
    // No per-track countdown path exists here, so attach falls back to this shared one and sets
    // genericPath.
    FakeAnimation& shared = make("misc/countdown/countdown_camera", 90);
    shared.sample[0] = [](float) { return cameraAt(elVec3(0, 2, -5)); };
    make("misc/countdown_grumbo/countdown_camera", 45);
    car.transform.row[3] = elVec3(100, 0, 0);
    flow.hasPlayerList = true;
    flow.players = {&car};

    gaCameraCountdown c(gaCameraIdCountdown);
    c.attach(&car);
    EXPECT_TRUE(c.genericPath);
    EXPECT_EQ(c.animation, "misc/countdown/countdown_camera");
    c.update(&car, false);
    // The shared path's (0, 2, −5) is placed relative to the car at (100, 0, 0).
    expectVecNear(c.transform.row[3], elVec3(100, 2, -5));

    FakeCameraPlayer grumbo;
    grumbo.vehicleId = "grumbo";
    gaCameraCountdown g(gaCameraIdCountdown);
    g.attach(&grumbo);
    // The vehicle id selects its own shared folder, and 45 frames end at frame 44.
    EXPECT_EQ(g.animation, "misc/countdown_grumbo/countdown_camera");
    EXPECT_EQ(g.endFrame, 44.0f);

    // Other stages have no shared path: they do nothing.
    gaCameraCountdown post(gaCameraIdPostIntro);
    post.attach(&car);
    EXPECT_EQ(post.endFrame, 0.0f);
    const elMatrix43 before = post.transform;
    post.update(&car, false);
    EXPECT_EQ(post.transform, before);
}

TEST_F(Countdown, PausedDeviceHoldsThePath) {
    make("tracks/abc/abc_canyon_countdown_camera", 90);
    gaCameraCountdown c(gaCameraIdCountdown);
    c.attach(&car);
    // A per-track countdown path exists, so the shared path is not used.
    EXPECT_FALSE(c.genericPath);
    flow.paused = true;
    run(1.0f, 1.0f / 60, [&] { c.update(&car, false); });
    // A paused flow holds time at 0 for the whole second.
    EXPECT_EQ(c.time, 0.0f);
    flow.paused = false;
    run(1.0f, 1.0f / 60, [&] { c.update(&car, false); });
    EXPECT_NEAR(c.time, 1.0f, 1e-3f);
    // One unpaused second at 30 frames per second reaches frame 30.
    EXPECT_NEAR(c.frame, 30.0f, 0.05f);
    c.reset();
    EXPECT_EQ(c.time, 0.0f);
    // reset zeroes the time and switches the level's depth of field at least once.
    EXPECT_GT(flow.levelDofSwitches, 0);
}

// While the pause holds the view dark a path leaves the screen fade alone, and
// takes it up again once the pause ends.
TEST_F(Paths, PathLeavesTheFadeToThePause) {
    FakeAnimation& a = make("p", 200);
    a.sample[1] = [](float f) { return f < 20.0f ? scaled(0.5f, 1, 1) : scaled(1, 1, 1); };
    gaCameraAnimPath path;
    ASSERT_TRUE(path.load("p", false));
    flow.setFrame(1.0f / 30);
    // While screenFadeHeld is set, none of the three samples may write the fade, not even the
    // black frame 0 or the clear frames 20 and 40.
    flow.screenFadeHeld = true;
    const int writes = flow.fadeWrites;
    for (float frame : {0.0f, 20.0f, 40.0f}) path.sample(frame, true, false);
    EXPECT_EQ(flow.fadeWrites, writes);
    flow.screenFadeHeld = false;
    path.sample(0.0f, true, false);
    EXPECT_GT(flow.fadeWrites, writes);
    // Once the hold ends, frame 0's black span is written again.
    EXPECT_EQ(flow.fadeLevel, -1.0f);
}

TEST_F(Countdown, PromptShowsWhenTheIntroOfTheFirstPlayerHolds) {
    plainCameras();
    make("tracks/abc/abc_canyon_intro_camera", 31);
    make("tracks/abc/abc_canyon_postintro_camera", 31);
    // Countdown has no TearDown for the set, so this test destroys the singleton itself at the
    // end.
    gaCameraSet* set = gaCameraSet::create(1);
    gaCameraController* c = set->controllers[0];
    c->bindPlayer(0, &car);
    auto* post = static_cast<gaCameraCountdown*>(c->cameras[gaCameraIdPostIntro]);
    run(2.0f, 1.0f / 60, [&] { post->update(&car, false); });
    // The post-intro camera runs for 2 s, but no prompt appears while the controller's intro
    // camera is not the one showing.
    EXPECT_FALSE(flow.prompt);  // the intro camera is not showing
    c->requestSwitch(gaCameraIdIntro, true);
    // Rewinding the post-intro time replays the same 2 s with the intro camera now switched in.
    post->time = 0.0f;
    run(2.0f, 1.0f / 60, [&] { post->update(&car, false); });
    EXPECT_TRUE(flow.prompt);
    post->hidePrompt();
    EXPECT_FALSE(flow.prompt);
    gaCameraSet::destroy();
}

}  // namespace
