// The model viewer: names from the command line, the status texts, the
// controls of player 0 and the bone list.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/link/modelviewer.h"
#include "engine/visual/animation/skeletal.h"
#include "engine/visual/viewports/viewport.h"
#include "support/fakegraphicsdevice.h"
#include "support/fakeinput.h"

namespace {

// A device that records the debug texts and answers the bounds of one model.
class TextDevice : public FakeGraphicsDevice {
public:
    // One drawText call: its position, its colour and the formatted text.
    struct Text {
        int32_t column, row, colour;
        std::string text;
    };
    // Formats into a 256-byte buffer, so text longer than 255 characters is cut; vsnprintf always
    // terminates the buffer.
    void drawText(int32_t column, int32_t row, int32_t colour, const char* format, ...) override {
        char buffer[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        texts.push_back({column, row, colour, buffer});
    }
    // Bounds are given only for the model named in boundsOf. The extent (2, 2, 1) and centre (10,
    // 0, 0) are the numbers the camera checks are traced from. Any other token gets false, and the
    // viewer then reports the model as not loaded.
    bool getModelBounds(const elModelResource& token, elVec3& extent, elVec3& centre, bool) override {
        if (boundsOf != token.c_str()) return false;
        extent = elVec3(2, 2, 1);
        centre = elVec3(10, 0, 0);
        return true;
    }
    // Returns the first recorded text that starts with `start` (rfind at position 0 is a prefix
    // test), or null.
    const Text* find(const std::string& start) const {
        for (const Text& t : texts)
            if (t.text.rfind(start, 0) == 0) return &t;
        return nullptr;
    }
    std::vector<Text> texts;
    // Set to the viewer's default model, so a default viewer gets bounds.
    std::string boundsOf = "tracks/hub/dc_runway";
};

struct ModelViewerTest : ::testing::Test {
    TextDevice device;
    FakeInputManager input;
    // Device 0 carries player 0's controls.
    FakeInputDevice& pad = input.devices[0];
    // The first blend layer of the model visual's skeletal. Nothing is checked, so visuals[1] and
    // its skeletal must exist.
    elSkeletalBlendLayer& layer(elModelViewer& v) { return *v.visuals[1]->getSkeletal()->layers[0]; }
    // Old texts are cleared so find sees only this frame. The buttons are held for exactly one
    // 1/60 s update and then released, so each press acts on one frame.
    void frame(elModelViewer& v, unsigned pressed = 0) {
        device.texts.clear();
        pad.pressed = pressed;
        v.update(1, 1.0f / 60.0f);
        pad.pressed = 0;
    }
};

}  // namespace

// The path up to "graphics/" and the ".bdae" or ".anim.bdae" suffix are dropped, and one name
// fills both fields. For example, "c:/game/graphics/x/walk.anim.bdae" gives "x/walk" twice. A line
// that fails the check adds nothing and leaves earlier names alone.
TEST(ModelViewerNames, CommandLinesGiveResourceNamesOnly) {
    struct Case {
        const char* line;
        const char* model;
        const char* animation;
    } cases[] = {
        {"-modelviewer", "", ""},
        {"c:/game/graphics/chars/hero.bdae", "chars/hero", "chars/hero"},
        {"c:/game/graphics/x/walk.anim.bdae", "x/walk", "x/walk"},
        {"d:/a/graphics/chars/hero.bdae d:/a/graphics/chars/run.anim.bdae", "chars/hero", "chars/run"},
        {"d:/a/graphics/one.bdae d:/a/graphics/two.bdae", "two", "two"},  // later hits win
        {"-modelviewer x/graphics/vehicles/qmx/lod0.bdae -mutesound", "vehicles/qmx/lod0", "vehicles/qmx/lod0"},
        // Anything but a plain pack name loads nothing.
        {"x/graphics/../../etc/passwd.bdae", "", ""},
        {"x/graphics//abs.bdae", "", ""},
        {"x/graphics/raw:secret.bdae", "", ""},
        {"x/graphics/hst:shot.bdae", "", ""},
        {"x/graphics/a/./b.bdae", "", ""},
        {"x/graphics/ok/name.bdae x/graphics/../bad.anim.bdae", "ok/name", "ok/name"},
    };
    for (const Case& c : cases) {
        std::string model, animation;
        elModelViewer::parseCommandLine(c.line, model, animation);
        EXPECT_EQ(c.model, model) << c.line;
        EXPECT_EQ(c.animation, animation) << c.line;
    }
    // Rejected: empty names, a leading or trailing slash, empty segments, "..", colons,
    // backslashes and spaces.
    EXPECT_TRUE(elModelViewer::isResourceName("vehicles/qmx/lod0"));
    for (const char* bad : {"", "/x", "x/", "a//b", "..", "a/../b", "c:x", "a\\b", "a b"})
        EXPECT_FALSE(elModelViewer::isResourceName(bad)) << bad;
}

TEST_F(ModelViewerTest, DefaultsShowTheRunwayPlayingTheSoldierRun) {
    elModelViewer viewer("-modelviewer");
    ASSERT_TRUE(viewer.visuals[1].get());
    EXPECT_STREQ("tracks/hub/dc_runway", viewer.visuals[1]->model.c_str());
    EXPECT_STREQ("sky/cma/sky", viewer.visuals[0]->model.c_str());
    ASSERT_TRUE(viewer.visuals[1]->getSkeletal().get());
    EXPECT_STREQ("test/soldier/run", layer(viewer).animation.c_str());
    EXPECT_EQ(1, layer(viewer).enabled);
    EXPECT_EQ(1, layer(viewer).loop);
    EXPECT_EQ(1, layer(viewer).selfAdvancing);
    EXPECT_FLOAT_EQ(1.0f, layer(viewer).weight);
    // The camera looks at the centre from (b, b, b) away, b = |extent| / 2 = 1.5.
    const elCamera& camera = *viewer.view->camera;
    // Camera position = centre + (1.5, 1.5, 1.5) = (11.5, 1.5, 1.5). Forward row 2 has x =
    // -1/sqrt(3) ≈ -0.57735, so the camera looks back along the diagonal to the centre.
    EXPECT_NEAR(11.5f, camera.transform.row[3].x, 1e-5f);
    EXPECT_NEAR(1.5f, camera.transform.row[3].y, 1e-5f);
    EXPECT_NEAR(-0.57735f, camera.transform.row[2].x, 1e-4f);
    EXPECT_FLOAT_EQ(1000.0f, camera.farDistance);
    // The sky visual is placed at the model's centre.
    EXPECT_EQ(elVec3(10, 0, 0), viewer.visuals[0]->transform.row[3]);
    frame(viewer);
    ASSERT_TRUE(device.find("Model : tracks/hub/dc_runway"));
    // The "Model :" status line is drawn on row 4.
    EXPECT_EQ(4, device.find("Model :")->row);
    EXPECT_TRUE(device.find("Bounds: 2.000000 2.000000 1.000000"));
    EXPECT_TRUE(device.find("Model Viewer"));
    // The camera position is printed with two decimals.
    EXPECT_TRUE(device.find("Cam Pos: 11.50 1.50 1.50"));
}

TEST_F(ModelViewerTest, AModelWithoutBoundsIsNotLoadedAndTheCameraStays) {
    elModelViewer viewer("x/graphics/missing/model.bdae");
    EXPECT_STREQ("missing/model", viewer.visuals[1]->model.c_str());
    EXPECT_STREQ("missing/model", layer(viewer).animation.c_str()) << "the same-named animation";
    // With no bounds, the camera keeps its identity transform: at the origin, facing +z.
    EXPECT_EQ(elVec3(0, 0, 0), viewer.view->camera->transform.row[3]);
    EXPECT_EQ(elVec3(0, 0, 1), viewer.view->camera->transform.row[2]);
    frame(viewer);
    const TextDevice::Text* text = device.find("Model not loaded");
    ASSERT_TRUE(text);
    EXPECT_EQ(12, text->colour);
    EXPECT_FALSE(device.find("Model :"));
}

// Action toggles selfAdvancing. While the layer is paused, Back moves it one frame, shown against
// the layer length as "0001 / 0030".
TEST_F(ModelViewerTest, ActionPausesAndResumesAndBackStepsOneFrame) {
    elModelViewer viewer(nullptr);
    layer(viewer).length = 30;
    frame(viewer, elModelViewer::controlAction);
    EXPECT_EQ(0, layer(viewer).selfAdvancing);
    frame(viewer, elModelViewer::controlBack);
    frame(viewer);
    EXPECT_TRUE(device.find("Frames: 0001 / 0030"));
    frame(viewer, elModelViewer::controlAction);
    EXPECT_EQ(1, layer(viewer).selfAdvancing) << "Action twice resumes";
    // Only the first control that applies.
    frame(viewer, elModelViewer::controlBack | elModelViewer::controlAux1);
    EXPECT_FALSE(viewer.listBoneNames);
    // A time of 61.5 on a 30-frame layer is shown as frame 1, which fits wrapping: 61.5 - 2 * 30 =
    // 1.5.
    layer(viewer).time = 61.5f;
    frame(viewer);
    EXPECT_TRUE(device.find("Frames: 0001 / 0030"));
}

// Seventy bones are fed through adjustWorldBone, which returns false every time. Index 5 is then
// fed again under another name. That updates entry 5's matrix rather than adding a bone, so the
// count stays 70. Stored names are cut to 31 characters.
TEST_F(ModelViewerTest, BoneNamesReplaceTheStatusTextsInColumnsOf69) {
    elModelViewer viewer(nullptr);
    elMatrix43 m;
    for (int32_t i = 0; i < 70; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "bone_%02d_with_a_name_longer_than_31", i);
        elModelNodeRecord record;
        record.name = name;
        m.row[3] = elVec3(float(i), 0, 0);
        EXPECT_FALSE(viewer.skeletalCallback.adjustWorldBone(&record, i, m));
    }
    elModelNodeRecord again;
    again.name = "bone_05";
    m.row[3] = elVec3(0, 5, 0);
    viewer.skeletalCallback.adjustWorldBone(&again, 5, m);
    ASSERT_EQ(70u, viewer.skeletalCallback.bones.size());
    EXPECT_EQ(elVec3(0, 5, 0), viewer.skeletalCallback.bones[5].worldMatrix.row[3]);
    EXPECT_EQ(31u, std::string(viewer.skeletalCallback.bones[0].name).size());
    // The bone count is shown with four digits.
    frame(viewer);
    EXPECT_TRUE(device.find("Bones : 0070"));
    frame(viewer, elModelViewer::controlAux1);
    EXPECT_TRUE(viewer.listBoneNames);
    frame(viewer);
    EXPECT_FALSE(device.find("Model Viewer"));
    EXPECT_FALSE(device.find("Cam Pos"));
    EXPECT_FALSE(device.find("Frames:"));
    ASSERT_TRUE(device.find("BONE NAMES"));
    // The list starts at row 5 with 69 names per column. bone_00 to bone_68 fill column 2, rows 5
    // to 73 (5 + 68), and bone_69 starts the next column at 32, row 5.
    const TextDevice::Text* last = device.find("bone_69");
    ASSERT_TRUE(last);
    EXPECT_EQ(32, last->column);
    EXPECT_EQ(5, last->row);
    const TextDevice::Text* first = device.find("bone_00");
    ASSERT_TRUE(first);
    EXPECT_EQ(2, first->column);
    EXPECT_EQ(5, first->row);
    EXPECT_EQ(73, device.find("bone_68")->row);
    // Aux2 marks the bones, Start the statistics.
    frame(viewer, elModelViewer::controlAux2);
    EXPECT_TRUE(viewer.markBones);
    // Start sets all 16 low debug flag bits on the device.
    frame(viewer, elModelViewer::controlStart);
    EXPECT_EQ(0xFFFFu, device.debugFlags);
}
