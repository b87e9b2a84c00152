// Models drawn by the real render device, shaders and model hooks under the
// offscreen driver, read back from the colour target: a lit untextured
// cube, a prelit textured cube and a prelit untextured cube (neither with a
// colour stream) all show their colours, never black.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/visual/visualshader.h"
#include "platform/host/gpu/gl.h"
#include "platform/win/graphics/shaders/carrecord.h"
#include "platform/win/graphics/shaders/shadercar.h"
#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/graphics/shaders/shadermanager.h"
#include "platform/win/support/pixelscene.h"
#include "platform/win/visual/contexts/visual3dcontext.h"
#include "platform/win/visual/resources/model.h"
#include "support/graphicsdoubles.h"
#include "support/memoryfiles.h"
#include "tools/bdaewriter.h"
#include "tools/brreswriter.h"

namespace {

constexpr uint32_t kSize = 96;

std::vector<uint8_t> cube(uint32_t kind, const std::string& texture) {
    bdaeWriterFile f = bdaeCube("body", texture);
    f.materials[0].kind = kind;
    return writeBdaeFile(f);
}

struct Case {
    const char* what;
    const char* model;
    // Expected colour channels, each within a tolerance.
    int red, green, blue;
};

class ModelPixels : public PixelSceneTest {
protected:
    void SetUp() override {
        startScene({kSize, 0xFF000000u, false, false});
        if (HasFatalFailure()) return;

        // Kind 0 goes by the mesh and its textures: lit, untextured. Kind 1
        // is the prelit textured material.
        files.add("graphics/tst/lit.bdae", cube(0, ""));
        files.add("graphics/tst/textured.bdae", cube(1, "paint.dds"));
        files.add("graphics/tst/plain.bdae", cube(1, ""));
        // A sky material (type 15), a liveried car body (16) and a painted one (41).
        files.add("graphics/tst/sky.bdae", cube(15, "paint.dds"));
        files.add("graphics/tst/livery.bdae", cube(16, "paint.dds"));
        files.add("graphics/tst/painted.bdae", cube(41, "paint.dds"));
        brresWriterFile set;
        set.textures.push_back({"paint", 4, 4, 0, ddsSolid(4, 4, 0x2080E0FFu)});
        files.add("graphics/tst/textures/batchTextures.brres", writeBrresFile(set));
    }
    void TearDown() override {
        visuals.clear();
        view.reset();
        stopScene();
    }

    // The model's visual, a cube centred six units in front of the eye.
    void place(const char* model) {
        elSSP<elVisual3d> v(new elVisual3d());
        v->model = elModelResource(model);
        v->transform.row[3] = elVec3(0, 0, 6);
        view->addVisual(v.get());
        visuals.push_back(v);
    }

    // Records one frame of the view, then draws its items into the target
    // the way the scene pass does, and reads the target back.
    void drawFrame() {
        const uint32_t half = recordFrame();
        wsRenderView* rv = onlyView(half);
        ASSERT_TRUE(rv);
        ASSERT_EQ(rv->drawItems3d.size(), visuals.size());
        drawViews({rv}, half);
    }

    memoryFileManager files;
    elSSP<elViewport> view;
    std::vector<elSSP<elVisual3d>> visuals;
};

}  // namespace

TEST_F(ModelPixels, LitTexturedAndUntexturedModelsShowTheirColours) {
    // Light shining away from the eye: the faces towards the eye are fully lit.
    const elVec4 ambient(0.25f, 0.25f, 0.25f, 1.0f), diffuse(0.5f, 0.5f, 0.5f, 1.0f);
    const Case cases[] = {
        {"lit, untextured: ambient plus diffuse", "tst/lit", 191, 191, 191},
        {"prelit, textured, no colour stream: the texture", "tst/textured", 0x20, 0x80, 0xE0},
        {"prelit, untextured, no colour stream: white", "tst/plain", 255, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        visuals.clear();
        view = gfxtest::makeView(0, 0x3, 0, 0, int32_t(kSize) - 1, int32_t(kSize) - 1);
        view->camera->computeFrustumPlanes();
        view->setLight(0, elVec3(0, 0, 1), ambient, diffuse, elVec4(0, 0, 0, 1));
        place(c.model);
        drawFrame();
        if (HasFatalFailure()) return;
        const uint32_t p = pixels[size_t(kSize / 2) * kSize + kSize / 2];
        EXPECT_NEAR(int((p >> 16) & 0xFF), c.red, 3) << std::hex << p;
        EXPECT_NEAR(int((p >> 8) & 0xFF), c.green, 3) << std::hex << p;
        EXPECT_NEAR(int(p & 0xFF), c.blue, 3) << std::hex << p;
    }
}

TEST_F(ModelPixels, SkyAndCarBodyMaterialsDrawTheirColours) {
    // The material type chooses the shader only: these types draw in a pass
    // and with their own written shader bodies, not magenta.
    const elVec4 ambient(0.25f, 0.25f, 0.25f, 1.0f), diffuse(0.5f, 0.5f, 0.5f, 1.0f);
    const Case cases[] = {
        {"sky: the texture", "tst/sky", 0x20, 0x80, 0xE0},
        {"livery: the texture, lit", "tst/livery", 0x18, 0x60, 0xA8},
        {"painted body: white paint under the material's decal, lit", "tst/painted", 0x18, 0x60, 0xA8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        visuals.clear();
        view = gfxtest::makeView(0, 0x3, 0, 0, int32_t(kSize) - 1, int32_t(kSize) - 1);
        view->camera->computeFrustumPlanes();
        view->setLight(0, elVec3(0, 0, 1), ambient, diffuse, elVec4(0, 0, 0, 1));
        place(c.model);
        drawFrame();
        if (HasFatalFailure()) return;
        const uint32_t p = pixels[size_t(kSize / 2) * kSize + kSize / 2];
        EXPECT_NE(p & 0xFFFFFFu, 0xFF00FFu) << "magenta";
        EXPECT_NEAR(int((p >> 16) & 0xFF), c.red, 6) << std::hex << p;
        EXPECT_NEAR(int((p >> 8) & 0xFF), c.green, 6) << std::hex << p;
        EXPECT_NEAR(int(p & 0xFF), c.blue, 6) << std::hex << p;
    }
}

TEST_F(ModelPixels, SkyVisiblePixelsReachTheVisualsRecord) {
    // A sky with an override record: its first draw starts the occlusion
    // query, a later draw reads the count into the drawn half's copy, and the
    // context's next sync hands it back to the visual's record. The count is
    // the last finished query's: it stays on the frames that only begin a
    // new query, whichever half they draw.
    view = gfxtest::makeView(0, 0x3, 0, 0, int32_t(kSize) - 1, int32_t(kSize) - 1);
    view->camera->computeFrustumPlanes();
    place("tst/sky");
    visuals.back()->setShader(new elVisualShader());
    const elVisualShader& record = *visuals.back()->getShader();
    for (int frame = 0; frame < 4 && record.syncedWord == 0; ++frame) {
        drawFrame();
        if (HasFatalFailure()) return;
    }
    // The sky's pixels on the black clear: what the query counted.
    int32_t drawn = 0;
    for (uint32_t p : pixels) drawn += (p & 0xFFFFFFu) != 0;
    ASSERT_GT(drawn, 0);
    for (int frame = 0; frame < 4; ++frame) {
        graphics.endFrame();
        EXPECT_EQ(record.syncedWord, drawn) << "sync " << frame;
        drawFrame();
        if (HasFatalFailure()) return;
    }
    EXPECT_LE(record.syncedWord, int32_t(kSize * kSize));
}

// A liveried car keeps a record of the sets its shader loaded; the record is
// freed when the last context of the car goes, and a car drawn afterwards
// loads its own again.
TEST_F(ModelPixels, LiveryRecordsAreFreedWithTheirContexts) {
    files.add("graphics/cars/abc/body.bdae", cube(16, "paint.dds"));
    brresWriterFile own;
    own.textures.push_back({"paint", 4, 4, 0, ddsSolid(4, 4, 0x2080E0FFu)});
    own.textures.push_back({"effects", 4, 4, 0, ddsSolid(4, 4, 0x000000FFu)});
    files.add("graphics/cars/abc/textures/batchTextures.brres", writeBrresFile(own));
    brresWriterFile livery;
    livery.textures.push_back({"livery", 4, 4, 0, ddsSolid(4, 4, 0xFF0000FFu)});
    files.add("graphics/cars/abc/textures/livery2/batchTextures.brres", writeBrresFile(livery));

    wsCarRecords& records = wsCarRecords::instance();
    const size_t before = records.recordCount();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        view = gfxtest::makeView(0, 0x3, 0, 0, int32_t(kSize) - 1, int32_t(kSize) - 1);
        view->camera->computeFrustumPlanes();
        place("cars/abc/body");
        elVisualShader* record = new elVisualShader();
        record->paintKind = 2;
        visuals.back()->setShader(record);
        drawFrame();
        if (HasFatalFailure()) return;
        EXPECT_EQ(records.recordCount(), before + 1);
        EXPECT_EQ(record->liveryFlag, 0) << "the livery was loaded";
        // The car goes: its contexts die with the frames that held them.
        visuals.clear();
        view.reset();
        graphics.drainFrames();
        EXPECT_EQ(records.recordCount(), before);
        // Its sets were retired; the render side lets them go.
        wsCarTextureSource::releaseRetired();
    }
}

// The 96-byte parameter records of a model's material reach the constants of
// the shader that draws it: names match ignoring case, unknown names bind
// nothing, and each material sends its own values.
TEST_F(ModelPixels, MaterialParameterRecordsReachTheirShadersConstants) {
    bdaeWriterFile f = bdaeCube("body", "");
    f.materials[0].kind = 12;  // normal-mapped and lit: its pair declares the specular constants
    f.parameters = {{"G_SPECULARPOWER", 2, {12.5f, 0, 0, 0}},
                    {"g_specularColor", 4, {0.25f, 0.5f, 0.75f, 1.0f}},
                    {"g_somethingElse", 4, {9, 9, 9, 9}}};
    f.materials[0].parameterCount = 3;
    files.add("graphics/tst/shiny.bdae", writeBdaeFile(f));
    f.parameters[0].value = {3.0f, 0, 0, 0};
    f.parameters[1].value = {1.0f, 0.0f, 0.0f, 1.0f};
    files.add("graphics/tst/dull.bdae", writeBdaeFile(f));

    struct Expected {
        const char* model;
        float power;
        float colour[4];
    } cases[] = {{"tst/shiny", 12.5f, {0.25f, 0.5f, 0.75f, 1.0f}},
                 {"tst/dull", 3.0f, {1.0f, 0.0f, 0.0f, 1.0f}},
                 {"tst/shiny", 12.5f, {0.25f, 0.5f, 0.75f, 1.0f}}};
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.model);
        visuals.clear();
        view = gfxtest::makeView(0, 0x3, 0, 0, int32_t(kSize) - 1, int32_t(kSize) - 1);
        view->camera->computeFrustumPlanes();
        place(c.model);
        drawFrame();
        if (HasFatalFailure()) return;
        wsShader* shader = rd->shaderManager->getShader(45);
        ASSERT_TRUE(shader && shader->pixelShader);
        const GLuint program = shader->pixelShader->glProgram();
        float power = -1.0f, colour[4] = {-1, -1, -1, -1};
        glGetnUniformfv(program, glGetUniformLocation(program, "g_specularPower"), sizeof power, &power);
        glGetnUniformfv(program, glGetUniformLocation(program, "g_specularColor"), sizeof colour, colour);
        EXPECT_FLOAT_EQ(power, c.power);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(colour[i], c.colour[i]) << i;
    }

    // The handles sit beside the records, in the shader's slot column.
    wsModelHandle shiny = elResourceRegistry<wsModel>::instance().acquire(elModelResource("tst/shiny"), false);
    ASSERT_TRUE(shiny.isLoaded());
    wsShaderMaterial* material = shiny->shaderMaterial(0);
    ASSERT_TRUE(material);
    EXPECT_EQ(shiny->file().materials[0].shaderMaterial, material);
    EXPECT_EQ(material->model, shiny.get());
    ASSERT_EQ(material->parameterCount, 3u);
    EXPECT_STREQ(material->parameters[0].name, "G_SPECULARPOWER");
    EXPECT_NE(material->parameters[0].pixelHandles[0], nullptr);
    EXPECT_NE(material->parameters[1].pixelHandles[0], nullptr);
    EXPECT_EQ(material->parameters[2].pixelHandles[0], nullptr) << "no constant of that name";
    EXPECT_EQ(shiny->shaderMaterial(1), nullptr);
}
