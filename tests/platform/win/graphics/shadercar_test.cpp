// The car's lamp, wheel-blur and window shaders on real pairs: the
// constants and states their operations write and the pixels they draw.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/gpu/gl.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/shaders/shadercar.h"
#include "support/shaderdevice.h"

using namespace hostgpu;

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

wsShaderOverrides* g_record = nullptr;
wsShaderOverrides* recordOf(wsVisualContext*) { return g_record; }

struct Targets : wsPostEffectTargets {
    void targetSize(uint32_t& w, uint32_t& h) const override { w = 32, h = 32; }
    Texture* firstTargetTexture() const override { return first; }
    Texture* viewTagTexture(int32_t) const override { return nullptr; }
    float playerScale(int32_t) const override { return 1.0f; }
    Texture* first = nullptr;
};

class CarShaderTest : public gfxtest::ShaderDeviceTest {
protected:
    void SetUp() override {
        gfxtest::ShaderDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        view.viewProjection = Matrix::identity();
        saved = wsShader::overridesOf;
        wsShader::overridesOf = &recordOf;
    }
    void TearDown() override {
        wsShader::overridesOf = saved;
        g_record = nullptr;
        rd->postEffectTargets = nullptr;
        for (Texture* t : textures) t->release();
        gfxtest::ShaderDeviceTest::TearDown();
    }
    std::vector<float> value(const wsShader& s, bool pixel, const char* name, int floats = 4) {
        std::vector<float> out(size_t(floats), -12345.0f);
        const Shader* shader = pixel ? s.pixelShader : s.vertexShader;
        const GLint location = glGetUniformLocation(shader->glProgram(), name);
        EXPECT_GE(location, 0) << name;
        if (location >= 0) glGetnUniformfv(shader->glProgram(), location, GLsizei(floats * 4), out.data());
        return out;
    }
    static void expectVector(const std::vector<float>& got, std::initializer_list<float> want, float tolerance = 1e-5f) {
        size_t i = 0;
        for (float w : want) {
            EXPECT_NEAR(got[i], w, tolerance) << "component " << i;
            ++i;
        }
    }
    Texture* texture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
        Texture* t = nullptr;
        EXPECT_EQ(rd->device->createTexture(w, h, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), kOk);
        t->writeLevel(0, 0, reinterpret_cast<const uint8_t*>(argb.data()), argb.size() * 4);
        textures.push_back(t);
        return t;
    }
    template <class T>
    T& shader(int32_t kind) {
        return *static_cast<T*>(manager->getShader(kind));
    }
    wsVisualContext* context() { return reinterpret_cast<wsVisualContext*>(&contextWord); }
    void quad(wsShader& s, wsVisualContext* c) {
        s.setObject(Matrix::identity(), c, nullptr, 0);
        const gfxtest::QuadVertex q[4] = {
            {-1, 1, 0.5f, 0, 0, 0xFFFFFFFFu}, {1, 1, 0.5f, 1, 0, 0xFFFFFFFFu}, {-1, -1, 0.5f, 0, 1, 0xFFFFFFFFu}, {1, -1, 0.5f, 1, 1, 0xFFFFFFFFu}};
        drawQuad(q);
    }
    uint32_t centre() { return readTarget()[size_t(kSize / 2) * kSize + kSize / 2] & 0xFFFFFFu; }

    wsRenderView view;
    std::vector<Texture*> textures;
    int contextWord = 0;
    wsShaderOverrides* (*saved)(wsVisualContext*) = nullptr;
};

}  // namespace

TEST_F(CarShaderTest, LampColourBlendingAndRestore) {
    auto& lamp = shader<wsShaderCarLights>(111);
    ASSERT_EQ(lamp.pairIndex(), 130);
    wsShaderOverrides r;
    r.lampColours[0] = 0xFF800040u;
    g_record = &r;
    lamp.begin(view);
    lamp.setObject(Matrix::identity(), context(), nullptr, 0);
    expectVector(value(lamp, true, "lightColour"), {0.25098f, 0.12598f, 0.0f, 0.25098f});
    EXPECT_EQ(rd->device->getRenderState(RS_SRCBLEND), uint32_t(BLEND_SRCCOLOR));
    EXPECT_EQ(rd->device->getRenderState(RS_DESTBLEND), uint32_t(BLEND_ONE));
    r.lampColours[0] = 0xFF800000u;  // alpha 0
    lamp.setObject(Matrix::identity(), context(), nullptr, 0);
    expectVector(value(lamp, true, "lightColour"), {0, 0, 0, 0});
    lamp.end();
    EXPECT_EQ(rd->device->getRenderState(RS_SRCBLEND), uint32_t(BLEND_SRCALPHA));
    EXPECT_EQ(rd->device->getRenderState(RS_DESTBLEND), uint32_t(BLEND_INVSRCALPHA));
}

TEST_F(CarShaderTest, WheelBlurAlphaAndCameraPosition) {
    auto& blur = shader<wsShaderCarWheelBlur>(118);  // the dirt pair, wheel 1
    ASSERT_EQ(blur.pairIndex(), 170);
    view.viewMatrix = Matrix::identity();
    view.viewMatrix.m[3][0] = 1, view.viewMatrix.m[3][1] = 2, view.viewMatrix.m[3][2] = 3;
    blur.begin(view);
    expectVector(value(blur, false, "cameraPos"), {1, -2, 3, 0});
    wsShaderOverrides r;
    r.wheelBlur[1] = 128;
    r.wheelScroll[0] = 0.25f;
    r.mudLevels = {0.5f};
    g_record = &r;
    blur.setObject(Matrix::identity(), context(), nullptr, 0);
    expectVector(value(blur, true, "lightColour"), {1, 1, 1, 128.0f / 255.0f});
    expectVector(value(blur, false, "textureTranslation"), {0.25f, 0, 0, 0});
    EXPECT_EQ(value(blur, true, "g_dirtScale", 1)[0], 0.5f);
    // Bare metal tints the disc unless the material is marked.
    r.metalOverride = true;
    r.metalColours[0][0] = 1.0f;
    r.metalColours[1][2] = 1.0f;
    r.metalBlend = 0.25f;
    blur.setObject(Matrix::identity(), context(), nullptr, 0);
    expectVector(value(blur, true, "lightColour"), {0.75f, 0, 0.25f, 128.0f / 255.0f});
    wsMaterialParameter index;
    std::strcpy(index.name, "g_materialIndex");
    index.type = 2;
    index.value[0] = 1.0f;
    wsShaderMaterial marked;
    ASSERT_TRUE(marked.setParameters(&index, 1, 0, 1));
    blur.bindMaterialParameters(marked);
    EXPECT_TRUE(marked.flags & wsShaderMaterial::flagMaterialIndex);
    blur.setObject(Matrix::identity(), context(), &marked, 0);
    expectVector(value(blur, true, "lightColour"), {1, 1, 1, 128.0f / 255.0f});
}

TEST_F(CarShaderTest, GlassInstancesTintTheBorrowedScene) {
    struct Case {
        int32_t kind;
        float diffuse[4], reflectiveness;
    };
    const Case cases[] = {{106, {0, 0, 0, 1.0f}, 0.125f}, {105, {0, 0, 0, 0.875f}, 0.09375f}, {104, {1, 1, 1, 0.0859375f}, 0.09375f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto& glass = shader<wsShaderCarGlass>(c.kind);
        glass.begin(view);
        expectVector(value(glass, true, "diffuse"), {c.diffuse[0], c.diffuse[1], c.diffuse[2], c.diffuse[3]});
        EXPECT_EQ(value(glass, true, "reflectiveness", 1)[0], c.reflectiveness);
    }
    // The clear window over a red scene: mostly dark, a little red through.
    Targets targets;
    targets.first = texture(1, 1, {0xFFFF0000u});
    rd->postEffectTargets = &targets;
    auto& clear = shader<wsShaderCarGlass>(105);
    clear.onLevelBegin();
    EXPECT_EQ(clear.borrowed.texture, targets.first);
    useSmallTarget(0xFF000000u);
    clear.begin(view);
    wsShader::disableFog(clear);
    quad(clear, nullptr);
    const uint32_t p = centre();
    EXPECT_NEAR(int(p >> 16), int(255 * 0.125f + 255 * 0.09375f * 0.25f), 3);
    EXPECT_NEAR(int((p >> 8) & 0xFF), int(255 * 0.09375f * 0.25f), 3);
    clear.onLevelEnd();
    EXPECT_EQ(clear.borrowed.texture, nullptr);
}

TEST_F(CarShaderTest, LampsAddTheirColourToTheBackground) {
    auto& lamp = shader<wsShaderCarLights>(112);
    wsShaderOverrides r;
    r.lampColours[1] = 0x00FF00FFu;
    g_record = &r;
    useSmallTarget(0xFF400000u);
    rd->setRenderState(RS_ALPHABLENDENABLE, 1);
    lamp.begin(view);
    wsShader::disableFog(lamp);
    lamp.setAlpha(1.0f);
    rd->setTexture(0, rd->blankTexture);
    quad(lamp, context());
    lamp.end();
    EXPECT_EQ(centre(), 0x40FF00u) << "the background's red stays, the lamp's green is added";
}
