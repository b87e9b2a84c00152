// The camera base: blend weight, FOV transitions, and the configuration
// section a camera reads.

#include "camerafixture.h"
#include "game/camera/camerachase.h"
#include "game/camera/cameraconfig.h"
#include "game/camera/cameraset.h"

namespace {

// A minimal concrete camera with id 3 that is not a car camera, so the base blending and FOV run
// with a null car.
class PlainCamera : public gaCamera {
public:
    PlainCamera() : gaCamera(3) {}
    bool isCarCamera() override { return false; }
};

using CameraBase = CameraTest;

// From full weight, a rate of -2 per second gives 0.5 after 0.25 s and 0 after 0.5 s, where the
// camera deactivates and the rate is cleared.
TEST_F(CameraBase, BlendDownDeactivates) {
    PlainCamera c;
    c.setActive(true);
    c.beginBlend(-2.0f, false);
    run(0.25f, 1.0f / 60, [&] { c.update(nullptr, false); });
    EXPECT_TRUE(c.active);
    EXPECT_NEAR(c.weight, 0.5f, 1e-4f);
    run(0.25f, 1.0f / 60, [&] { c.update(nullptr, false); });
    EXPECT_FALSE(c.active);
    EXPECT_EQ(c.weight, 0.0f);
    EXPECT_EQ(c.blendRate, 0.0f);
}

// At 4 per second the weight reaches 1 after 0.25 s and stays clamped there with the rate cleared;
// passing true activates at once and marks the blend smooth.
TEST_F(CameraBase, BlendUpStopsAtOne) {
    PlainCamera c;
    c.beginBlend(4.0f, true);
    EXPECT_TRUE(c.active);
    EXPECT_TRUE(c.smoothBlend);
    run(0.5f, 1.0f / 60, [&] { c.update(nullptr, false); });
    EXPECT_EQ(c.weight, 1.0f);
    EXPECT_EQ(c.blendRate, 0.0f);
}

// With the fixed-step flag the frame time (0, 1/30 or 0.5 s) is ignored and the weight moves by
// one 59.94 Hz frame: 3 / 59.94, about 0.05.
TEST_F(CameraBase, FixedStepMovesByOneNominalFrame) {
    for (float frame : {0.0f, 1.0f / 30, 0.5f}) {
        PlainCamera c;
        c.beginBlend(3.0f, false);
        flow.setFrame(frame);
        c.update(nullptr, true);
        EXPECT_NEAR(c.weight, 3.0f / 59.94f, 1e-6f) << frame;
    }
}

// A zero duration sets the FOV at once; over 1 s from the initial 55 it reads 65 halfway and ends
// exactly at 75.
TEST_F(CameraBase, BlendFov) {
    PlainCamera c;
    c.blendFov(75.0f, 0.0f);
    EXPECT_EQ(c.fov, 75.0f);
    EXPECT_EQ(c.fovTimeLeft, 0.0f);

    PlainCamera d;
    d.blendFov(75.0f, 1.0f);
    EXPECT_EQ(d.fov, 55.0f);
    run(0.5f, 0.05f, [&] { d.update(nullptr, false); });
    EXPECT_NEAR(d.fov, 65.0f, 1e-3f);
    run(0.5f, 0.05f, [&] { d.update(nullptr, false); });
    EXPECT_EQ(d.fov, 75.0f);
    EXPECT_EQ(d.fovTimeLeft, 0.0f);
    // setFov cancels a running transition.
    d.blendFov(30.0f, 1.0f);
    d.setFov(40.0f);
    d.update(nullptr, false);
    EXPECT_EQ(d.fov, 40.0f);
}

// reset returns to baseFov and drops the FOV transition and smooth blending; setTransform takes
// the eye from row 3 and the look direction from row 2, and copyStateFrom carries transform and
// FOV.
TEST_F(CameraBase, ResetReturnsToBaseFovAndTransformCopies) {
    PlainCamera c, d;
    c.baseFov = 70.0f;
    c.blendFov(20.0f, 2.0f);
    c.smoothBlend = true;
    c.reset();
    EXPECT_EQ(c.fov, 70.0f);
    EXPECT_EQ(c.fovTimeLeft, 0.0f);
    EXPECT_FALSE(c.smoothBlend);

    elMatrix43 m;
    m.setRotationY(1.0f);
    m.row[3] = elVec3(1, 2, 3);
    c.setTransform(m);
    EXPECT_EQ(c.eye, elVec3(1, 2, 3));
    EXPECT_EQ(c.lookDirection, m.row[2]);
    d.copyStateFrom(c);
    EXPECT_EQ(d.transform, m);
    EXPECT_EQ(d.fov, 70.0f);
}

// A default section, one for an event and one for a vehicle, the last with split-screen variants
// suffixed _SH and _SV.
const char* kSections = R"(
cameras = {
  default = { Chase1Height = 1, Chase1FOV = 50 },
  EventOne = { Chase1Height = 2, Chase1FOV = 51 },
  carx = { Chase1Height = 3, Chase1FOV = 52, Chase1Height_SH = 30, Chase1Height_SV = 31,
           Chase1FOV_SH = 40, Chase1FOV_SV = 41, Chase1Distance_SH = 9, Chase1Distance_SV = 8 },
}
)";

// The event's section beats the vehicle's, both matched regardless of case; with neither found the
// default is read.
TEST_F(CameraBase, SectionChoice) {
    setCameras(kSections);
    struct Case {
        const char* event;
        const char* vehicle;
        float height;
    } cases[] = {
        {"eventone", "carx", 2},  // the event wins, case-insensitively
        {"other", "CARX", 3},
        {"other", "cary", 1},
        {"", "", 1},
    };
    for (const Case& c : cases) {
        const gaCameraConfig config(c.event, c.vehicle);
        EXPECT_EQ(config.getFloat("Chase1", "Height"), c.height) << c.event << " " << c.vehicle;
    }
}

// The _SH or _SV values replace the plain ones only with two local players, chosen by
// splitVertical, and the FOV starts at that base.
TEST_F(CameraBase, SplitScreenVariantsOnlyWithTwoLocalPlayers) {
    setCameras(kSections);
    car.vehicleId = "carx";
    gaCameraChase one(gaCameraIdChase);
    one.attach(&car);
    EXPECT_EQ(one.height, 3.0f);
    EXPECT_EQ(one.baseFov, 52.0f);

    flow.localPlayerCount = 2;
    for (bool vertical : {false, true}) {
        flow.splitVertical = vertical;
        gaCameraChase two(gaCameraIdChase);
        two.attach(&car);
        EXPECT_EQ(two.height, vertical ? 31.0f : 30.0f);
        EXPECT_EQ(two.distance, vertical ? 8.0f : 9.0f);
        EXPECT_EQ(two.baseFov, vertical ? 41.0f : 40.0f);
        EXPECT_EQ(two.fov, two.baseFov);
    }
}

// A string, table or boolean where a number is expected reads 0, as does a missing key, and a
// number read as a vector reads zero.
TEST_F(CameraBase, MissingOrMistypedKeysReadZero) {
    setCameras(R"(cameras = { default = { Chase1Height = "high", Chase1Distance = { 1 }, Chase1Side = true,
                                          Chase1FOV = 60, Chase2FOV = 70 } })");
    const gaCameraConfig config("", "");
    EXPECT_EQ(config.getFloat("Chase1", "Height"), 0.0f);
    EXPECT_EQ(config.getFloat("Chase1", "Distance"), 0.0f);
    EXPECT_EQ(config.getFloat("Chase1", "Side"), 0.0f);
    EXPECT_EQ(config.getFloat("Chase1", "Nothing"), 0.0f);
    EXPECT_EQ(config.getVec3("Chase1FOV"), elVec3());
    // Camera 4 reads the second prefix.
    gaCameraChase far(gaCameraIdChaseFar), near(gaCameraIdChase);
    far.attach(&car);
    near.attach(&car);
    EXPECT_EQ(far.baseFov, 70.0f);
    EXPECT_EQ(near.baseFov, 60.0f);
    EXPECT_EQ(near.rollModeSetting, 0);  // missing integers read 0 as well
}

// With no script, or cameras not a table, every read gives 0.
TEST_F(CameraBase, NoScriptNoSection) {
    const gaCameraConfig config("x", "y");
    EXPECT_EQ(config.getFloat("Chase1", "Height"), 0.0f);
    setCameras("cameras = 5");
    const gaCameraConfig odd("x", "y");
    EXPECT_EQ(odd.getFloat("Chase1", "Height"), 0.0f);
}

}  // namespace

namespace {

// Readers made while a set exists share its script context yet resolve their own sections, and
// keep reading after the set is destroyed.
TEST_F(CameraBase, TheCamerasOfASetShareOneScriptContext) {
    setCameras(kSections);
    {
        // Without a camera set each reader loads the script itself.
        const gaCameraConfig a("", ""), b("", "");
        EXPECT_NE(a.context(), b.context());
    }
    gaCameraSet* set = gaCameraSet::create(1);
    ASSERT_NE(nullptr, set);
    const gaCameraConfig first("eventone", "");
    const gaCameraConfig second("", "carx");
    ASSERT_NE(nullptr, first.context());
    EXPECT_EQ(first.context(), second.context());
    EXPECT_EQ(first.context(), set->configContext.get());
    // Each still picks its own section.
    EXPECT_EQ(first.getFloat("Chase1", "Height"), 2.0f);
    EXPECT_EQ(second.getFloat("Chase1", "Height"), 3.0f);
    gaCameraSet::destroy();
    // The readers keep their context after the set is gone.
    EXPECT_EQ(second.getFloat("Chase1", "Height"), 3.0f);
}

// A set whose script failed to load tries again for the next reader, so a script supplied later is
// picked up.
TEST_F(CameraBase, ASetRetriesAScriptThatFailedToLoad) {
    gaCameraSet::create(1);
    const gaCameraConfig missing("", "");
    EXPECT_EQ(missing.getFloat("Chase1", "Height"), 0.0f);
    setCameras(kSections);
    const gaCameraConfig later("", "");
    EXPECT_EQ(later.getFloat("Chase1", "Height"), 1.0f);
    gaCameraSet::destroy();
}

}  // namespace
