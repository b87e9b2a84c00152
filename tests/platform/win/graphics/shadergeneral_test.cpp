// The general shaders on real pairs: the constants their operations write
// (read back from the programs), the states they set, and the pixels their
// bodies draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/gpu/gl.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/graphics/shaders/shaderbasic3d.h"
#include "platform/win/graphics/shaders/shaderdepth.h"
#include "platform/win/graphics/shaders/shaderscreen.h"
#include "support/shaderdevice.h"

using namespace hostgpu;

// Checks general shaders against a real GL device. GeneralShaderTest adds helpers to the device
// fixture: they read uniform values back from each stage's GL program, make managed textures that
// TearDown releases, find a post-effect shader by pair index, and draw full-target quads. Each
// test takes shaders from the manager by kind and drives them through begin, setObject and end, or
// through the static wsShaderPostFx setters. It then checks written constants, device render
// states, stage bindings in rd->textureCache, or pixels read back from a target. The tests set
// global hooks and rd->postEffectTargets and put them back to null before returning. The ASan
// options turn leak detection off for the whole test process.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// Fixture of readback and drawing helpers. value and arrayValue read float constants, intValue
// reads a single int, post finds a post pass, and texture creates managed textures that TearDown
// releases.
class GeneralShaderTest : public gfxtest::ShaderDeviceTest {
protected:
    // The current value of a constant, read from the program.
    std::vector<float> value(const wsShader& s, bool pixel, const char* name, int floats = 4) {
        // Filled with -12345 first, so a component the read does not reach shows up as an obvious
        // wrong value instead of zero.
        std::vector<float> out(size_t(floats), -12345.0f);
        const Shader* shader = pixel ? s.pixelShader : s.vertexShader;
        // The uniform is looked up on whichever program belongs to the stage chosen by pixel,
        // vertex or pixel. A name that program lacks gives -1, which the next line reports as a
        // failure.
        const GLint location = glGetUniformLocation(shader->glProgram(), name);
        EXPECT_GE(location, 0) << name;
        // The size passed to glGetnUniformfv is in bytes: floats * 4 bytes, so the read never goes
        // past the vector's buffer.
        if (location >= 0) glGetnUniformfv(shader->glProgram(), location, GLsizei(floats * 4), out.data());
        return out;
    }
    // The elements of a vector array, one after another.
    std::vector<float> arrayValue(const wsShader& s, bool pixel, const char* name, int elements) {
        std::vector<float> out;
        for (int i = 0; i < elements; ++i) {
            // Each element is looked up by its own name, e.g. "matWorldRot[1]", and read as a full
            // vec4. The result is elements * 4 floats, with element i at index i * 4.
            const std::string element = std::string(name) + "[" + std::to_string(i) + "]";
            const std::vector<float> v = value(s, pixel, element.c_str(), 4);
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }
    int32_t intValue(const wsShader& s, bool pixel, const char* name) {
        // Starts at -1. The 4-byte size passed below lets exactly one GLint be written.
        GLint v = -1;
        const Shader* shader = pixel ? s.pixelShader : s.vertexShader;
        glGetnUniformiv(shader->glProgram(), glGetUniformLocation(shader->glProgram(), name), 4, &v);
        return v;
    }
    // Compares only as many leading components as want has. got must hold at least that many.
    static void expectVector(const std::vector<float>& got, std::initializer_list<float> want, float tolerance = 1e-6f) {
        size_t i = 0;
        for (float w : want) {
            EXPECT_NEAR(got[i], w, tolerance) << "component " << i;
            ++i;
        }
    }
    wsShaderPostFx& post(int32_t pair) {
        // Scans shader kinds 228 through 262 inclusive and returns the first whose pairIndex
        // matches.
        for (int32_t k = 228; k <= 262; ++k) {
            wsShader* s = manager->getShader(k);
            if (s && s->pairIndex() == pair) return *static_cast<wsShaderPostFx*>(s);
        }
        ADD_FAILURE() << "no post pass on pair " << pair;
        // Records the failure but still returns a usable shader (kind 228), so the calling test
        // keeps running instead of dereferencing null.
        return *static_cast<wsShaderPostFx*>(manager->getShader(228));
    }
    uint32_t state(uint32_t s) const { return rd->device->getRenderState(s); }
    Texture* texture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
        Texture* t = nullptr;
        // Textures are A8R8G8B8 in the managed pool with one mip level. argb gives one 32-bit
        // value per texel, row by row, and is written whole into level 0.
        EXPECT_EQ(rd->device->createTexture(w, h, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), kOk);
        t->writeLevel(0, 0, reinterpret_cast<const uint8_t*>(argb.data()), argb.size() * 4);
        // Kept so TearDown can release it after the test has finished with any binding.
        textures.push_back(t);
        return t;
    }
    void TearDown() override {
        // Textures are released before the base TearDown, while the device that made them still
        // exists.
        for (Texture* t : textures) t->release();
        gfxtest::ShaderDeviceTest::TearDown();
    }
    // A quad over the whole small target in clip space.
    void fullQuad(uint32_t colour = 0xFFFFFFFFu, float z = 0.5f) {
        // Corners in strip order top-left, top-right, bottom-left, bottom-right. Texture
        // coordinates run 0..1 across the quad, and each vertex gets the same colour and depth.
        const gfxtest::QuadVertex q[4] = {
            {-1, 1, z, 0, 0, colour}, {1, 1, z, 1, 0, colour}, {-1, -1, z, 0, 1, colour}, {1, -1, z, 1, 1, colour}};
        drawQuad(q);
    }
    // Every texture made through texture(), released in TearDown.
    std::vector<Texture*> textures;
};

// Post-effect target provider with fixed answers. The 1280x720 size is where the 1280/720 figures
// in the expected constants come from.
struct Targets : wsPostEffectTargets {
    void targetSize(uint32_t& w, uint32_t& h) const override { w = 1280, h = 720; }
    Texture* firstTargetTexture() const override { return nullptr; }
    // Only tag 2 maps to a texture. Any other tag gives null, which the mirror test uses to check
    // that the stage binding is cleared.
    Texture* viewTagTexture(int32_t tag) const override { return tag == 2 ? target : nullptr; }
    float playerScale(int32_t) const override { return 1.0f; }
    // Null unless a test sets it. The mirror test sets it to the blank texture so the tag-2
    // binding can be recognised.
    Texture* target = nullptr;
};

}  // namespace

TEST_F(GeneralShaderTest, Basic3dBeginWritesItsDefaults) {
    Targets targets;
    // The provider lives on this stack frame, so the pointer is reset to null at the end of the
    // test.
    rd->postEffectTargets = &targets;
    wsRenderView view;
    // Light direction (0, -1, 0). The lit shader below is expected to write it negated, as (0, 1,
    // 0, 0).
    view.lightDirections[0][1] = -1.0f;
    auto& fresnel = *static_cast<wsShaderBasic3d*>(manager->getShader(199));  // pair 71
    fresnel.begin(view);
    EXPECT_EQ(value(fresnel, true, "g_innerScale", 1)[0], 4.0f);
    expectVector(value(fresnel, false, "textureTransform"), {1, 0, 0, 1});
    auto& distort = *static_cast<wsShaderBasic3d*>(manager->getShader(33));  // pair 56
    distort.begin(view);
    // With the 1280x720 targets: width, height, then 2/width and 2/height.
    expectVector(value(distort, true, "g_widthHeight"), {1280, 720, 2.0f / 1280, 2.0f / 720});
    expectVector(value(distort, true, "g_distortScale"), {0, 0, 0, 0});
    // Beginning the distort shader binds the first depth-pass target on stage 12.
    EXPECT_EQ(rd->textureCache[12], rd->depthPassTargets[0]);
    auto& lit = *static_cast<wsShaderBasic3d*>(manager->getShader(45 - 45 + 10));  // pair 48
    lit.begin(view);
    expectVector(value(lit, false, "lightDir"), {0, 1, 0, 0});
    auto& normal = *manager->getShader(45);  // a class with the specular constants
    (void)normal;
    auto& dynamic = *static_cast<wsShaderBasic3d*>(manager->getShader(39));  // pair 62
    dynamic.begin(view);
    expectVector(value(dynamic, true, "g_dynamicColor"), {1, 1, 1, 1});
    rd->postEffectTargets = nullptr;
}

TEST_F(GeneralShaderTest, SkyAdditiveAndDrawClasses) {
    wsRenderView view;
    // Only fog slot 1 gets a value, so a read from any other slot would leave the constant at
    // zero.
    view.fogColours[1][0] = 0.25f;
    auto& sky = *static_cast<wsShaderBasic3d*>(manager->getShader(133));
    EXPECT_EQ(sky.sortPriority(), 255);
    sky.begin(view);
    expectVector(value(sky, true, "gFogColour"), {0.25f, 0, 0, 0});  // fog slot 1
    sky.setObject(Matrix::identity(), nullptr, nullptr, 0);
    // Setting a sky object marks stencil with 128: always pass, replace, and ref, read mask and
    // write mask all 128. Depth writes are off.
    EXPECT_EQ(state(RS_STENCILENABLE), 1u);
    EXPECT_EQ(state(RS_STENCILFUNC), uint32_t(CMP_ALWAYS));
    EXPECT_EQ(state(RS_STENCILREF), 128u);
    EXPECT_EQ(state(RS_STENCILMASK), 128u);
    EXPECT_EQ(state(RS_STENCILWRITEMASK), 128u);
    EXPECT_EQ(state(RS_STENCILPASS), uint32_t(STENCILOP_REPLACE));
    EXPECT_EQ(state(RS_ZWRITEENABLE), 0u);  // pairs with "lightColour"
    sky.end();
    // end() switches stencil off and depth writes back on, so later draws are not affected by the
    // sky's states.
    EXPECT_EQ(state(RS_STENCILENABLE), 0u);
    EXPECT_EQ(state(RS_ZWRITEENABLE), 1u);

    auto& additive = *manager->getShader(38);  // pair 61
    additive.begin(view);
    additive.setObject(Matrix::identity(), nullptr, nullptr, 0);
    // Additive blend is source colour plus destination. end() brings back ordinary
    // src-alpha/inv-src-alpha blending.
    EXPECT_EQ(state(RS_SRCBLEND), uint32_t(BLEND_SRCCOLOR));
    EXPECT_EQ(state(RS_DESTBLEND), uint32_t(BLEND_ONE));
    additive.end();
    EXPECT_EQ(state(RS_SRCBLEND), uint32_t(BLEND_SRCALPHA));
    EXPECT_EQ(state(RS_DESTBLEND), uint32_t(BLEND_INVSRCALPHA));

    // Shader kind paired with the draw class that classifyMaterial is expected to write into a
    // fresh material.
    const std::pair<int32_t, uint8_t> classes[] = {{43, 1}, {189, 4}, {38, 3}, {30, 0}};  // pairs 66, 116, 61, 53
    for (const auto& [kind, drawClass] : classes) {
        wsShaderMaterial m;
        manager->getShader(kind)->classifyMaterial(m);
        EXPECT_EQ(m.drawClass, drawClass) << kind;
    }
}

TEST_F(GeneralShaderTest, HazeRequestFailsOnceUntilLevelEnd) {
    auto& haze = *static_cast<wsShaderBasic3d*>(manager->getShader(36));  // pair 59
    // Static because the hook has to be a captureless lambda, which converts to a plain function
    // pointer, and such a lambda can reach only statics. Reset here because statics keep their
    // value between runs.
    static int requests = 0;
    static std::string path;
    requests = 0;
    // Stub loader that counts requests, records the path and reports failure by returning no
    // texture.
    wsShaderBasic3d::acquireHazeSet = [](const char* p, void** set) -> Texture* {
        ++requests;
        path = p;
        *set = nullptr;
        return nullptr;
    };
    haze.prepareForModel(nullptr);
    haze.prepareForModel(nullptr);
    // Two prepares gave only one request: after a failure the shader does not ask again.
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(path, "graphics//batchTextures.brres");  // kept: the request names no set
    EXPECT_TRUE(haze.hazeFailed());
    // onLevelEnd clears the failure, so the next prepare asks again and the count goes to 2.
    haze.onLevelEnd();
    EXPECT_FALSE(haze.hazeFailed());
    haze.prepareForModel(nullptr);
    EXPECT_EQ(requests, 2);
    // A set that loads: its texture goes on stage 11 at the next begin.
    wsShaderBasic3d::acquireHazeSet = [](const char*, void** set) -> Texture* {
        *set = nullptr;
        // A successful load, returning the device's blank texture so the binding can be
        // identified.
        return wsRenderDevice::instance->blankTexture;
    };
    haze.onLevelEnd();
    haze.prepareForModel(nullptr);
    wsRenderView view;
    haze.begin(view);
    // The loaded texture is bound on stage 11 by begin, not by prepareForModel.
    EXPECT_EQ(rd->textureCache[11], rd->blankTexture);
    haze.onLevelEnd();
    // onLevelEnd also drops a texture that did load.
    EXPECT_EQ(haze.hazeTexture(), nullptr);
    // The hook is static, so it is cleared here before later tests can reach it.
    wsShaderBasic3d::acquireHazeSet = nullptr;
    // Other pairs never ask.
    EXPECT_FALSE(manager->getShader(30)->needsModelPreparation());
}

TEST_F(GeneralShaderTest, DecalAnisotropyFollowsCapsAndSetting) {
    wsRenderView view;
    auto& decal = *manager->getShader(90);
    // The caps report anisotropic minification and the limit is 8. Under these the decal sampler
    // gets anisotropic min, linear mag and a maximum anisotropy of 1.
    rd->caps.textureFilterCaps = PTFILTERCAPS_MINFANISOTROPIC;
    rd->maxAnisotropyLimit = 8;
    decal.begin(view);
    EXPECT_EQ(rd->samplerMinFilter[0], uint32_t(TEXF_ANISOTROPIC));
    EXPECT_EQ(rd->samplerMagFilter[0], uint32_t(TEXF_LINEAR));
    EXPECT_EQ(rd->samplerMaxAnisotropy[0], 1u);
    // With a limit of 0 the same begin falls back to linear minification, even though the caps are
    // unchanged.
    rd->maxAnisotropyLimit = 0;
    decal.begin(view);
    EXPECT_EQ(rd->samplerMinFilter[0], uint32_t(TEXF_LINEAR));
}

TEST_F(GeneralShaderTest, DepthAndNormalShadersBindTheirSlots) {
    wsRenderView view;
    Texture* a = texture(1, 1, {0xFF0000FFu});
    Texture* b = texture(1, 1, {0xFF00FF00u});
    Texture* c = texture(1, 1, {0xFFFF0000u});
    wsShaderMaterial m;
    // Three distinguishable 1x1 colours, with a repeated in slot 3, so every stage binding can be
    // traced back to the material slot it came from.
    m.textures[0] = a;
    m.textures[1] = b;
    m.textures[2] = c;
    m.textures[3] = a;
    auto& decal = *manager->getShader(225);
    decal.begin(view);
    decal.setObject(Matrix::identity(), nullptr, &m, 0);
    EXPECT_EQ(rd->textureCache[0], a);
    // Shader 225 swaps the middle slots: material slot 2 goes to stage 1 and slot 1 goes to stage
    // 2.
    EXPECT_EQ(rd->textureCache[1], c);
    EXPECT_EQ(rd->textureCache[2], b);
    auto& map3 = *manager->getShader(22);  // DepthNormalMap3Write
    map3.begin(view);
    map3.setObject(Matrix::identity(), nullptr, &m, 0);
    EXPECT_EQ(rd->textureCache[3], a);
    // A null slot 3 clears stage 3 rather than leaving the previous texture bound.
    m.textures[3] = nullptr;
    map3.setObject(Matrix::identity(), nullptr, &m, 0);
    EXPECT_EQ(rd->textureCache[3], nullptr);
    // matWorldRot rows are (m1, m2, m3, 0).
    Matrix world = Matrix::identity();
    world.m[0][1] = 2.0f;
    world.m[2][0] = 3.0f;
    // The translation in row 3 (9) must not appear. Expected rows: (1,2,0,0), (0,1,0,0),
    // (3,0,1,0), with each row's w forced to zero.
    world.m[3][0] = 9.0f;
    map3.setObject(world, nullptr, &m, 0);
    const std::vector<float> rows = arrayValue(map3, false, "matWorldRot", 3);
    expectVector(rows, {1, 2, 0, 0, 0, 1, 0, 0, 3, 0, 1, 0});
    auto& shadowDraw = *manager->getShader(83);
    shadowDraw.begin(view);
    expectVector(value(shadowDraw, false, "texelOffset"), {0, 0, 0, 0});
    // Each receiver kind reads its layer's channel of the map.
    const std::pair<int32_t, int> channels[] = {{83, 3}, {84, 0}, {85, 1}, {86, 3}, {87, 0}, {88, 1}, {89, 2}};
    for (const auto& [kind, channel] : channels) {
        auto& receiver = *manager->getShader(kind);
        receiver.begin(view);
        const std::vector<float> mask = value(receiver, true, "shadowChannel");
        ASSERT_EQ(mask.size(), 4u) << kind;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(mask[size_t(i)], i == channel ? 1.0f : 0.0f) << kind << " " << i;
    }
}

TEST_F(GeneralShaderTest, PostPassConstants) {
    Targets targets;
    rd->postEffectTargets = &targets;
    wsViewEffects e;
    // A rectangle with extent 640x360 inside the 1280x720 targets, i.e. half of each axis. The
    // blur clamp values below follow from that.
    const float rect[6] = {0, 639, 0, 359, 640, 360};
    std::memcpy(e.rectangle, rect, sizeof rect);
    auto& sized = post(24);
    wsShaderPostFx::beginPass(sized, Matrix::identity());
    expectVector(value(sized, true, "g_widthHeight"), {1280, 720, 2.0f / 1280, 2.0f / 720});
    // The sized pass also sets point minification on stage 0.
    EXPECT_EQ(rd->samplerMinFilter[0], uint32_t(TEXF_POINT));
    auto& blur = post(25);
    wsShaderPostFx::beginPass(blur, Matrix::identity());
    e.groupHValues[0] = 1, e.groupHValues[1] = 2, e.groupHValues[2] = 3;
    wsShaderPostFx::setMotionBlurParameters(blur, e, nullptr);
    expectVector(value(blur, false, "g_ScaleOffset"), {2, 2, 0, 0});
    // Expected values are minus half a texel: -0.5/1280 = -0.000390625 and -0.5/720 ≈ -0.00069444.
    expectVector(value(blur, true, "g_uvOffsetParams"), {-0.000390625f, -0.00069444f, 2, 2}, 1e-5f);
    // Lower bounds are half a texel, 0.5/1280 and 0.5/720. Upper bounds are the rectangle's half
    // extent less half a texel: 0.5 - 0.000390625 = 0.499609375, and 0.5 - 0.00069444 ≈
    // 0.49930556.
    expectVector(value(blur, true, "g_clampParams"), {0.000390625f, 0.00069444f, 0.49960938f, 0.49930556f}, 1e-6f);
    // With groupH (1, 2, 3) the expected order is H[1], H[0], H[2], then 0.
    expectVector(value(blur, true, "g_blurParams"), {2, 1, 3, 0});
    // With null as the third argument, stage 2 receives the blank texture.
    EXPECT_EQ(rd->textureCache[2], rd->blankTexture);
    // A zero-width rectangle gives finite values.
    wsViewEffects flat;
    wsShaderPostFx::setMotionBlurParameters(blur, flat, nullptr);
    for (float v : value(blur, true, "g_uvOffsetParams")) EXPECT_TRUE(std::isfinite(v));

    auto& mode = post(12);
    wsShaderPostFx::setSizeMode(mode, 640, 360);
    // setSizeMode writes mode 103 to both the pixel and vertex programs, along with the size it
    // was given.
    EXPECT_EQ(intValue(mode, true, "mode"), 103);
    EXPECT_EQ(intValue(mode, false, "mode"), 103);
    expectVector(value(mode, true, "g_widthHeight"), {640, 360, 2.0f / 640, 2.0f / 360});
    wsShaderPostFx::setTextureMode(mode, rd->blankTexture);
    // setTextureMode switches mode to 104 and binds its texture on stage 1.
    EXPECT_EQ(intValue(mode, true, "mode"), 104);
    EXPECT_EQ(rd->textureCache[1], rd->blankTexture);

    auto& dof = post(32);
    e.groupJValues[4] = 0.5f, e.groupJValues[5] = 0.25f;
    wsShaderPostFx::setDepthOfFieldBlurParameters(dof, e);
    // One texel and four texels across, for 1280x720.
    expectVector(value(dof, true, "g_dofParamsA"), {1.0f / 1280, 1.0f / 720, 4.0f / 1280, 4.0f / 720});
    // 1, then groupJ[4] and groupJ[5], then 0.
    expectVector(value(dof, true, "g_dofParamsB"), {1.0f, 0.5f, 0.25f, 0});
    const std::vector<float> offsets = arrayValue(dof, true, "g_dofOffsets", 8);
    // Element 1's x component. Index 29 = 7 * 4 + 1 below is element 7's y component.
    EXPECT_FLOAT_EQ(offsets[4], 0.527837f);
    EXPECT_FLOAT_EQ(offsets[29], 0.685879f);

    auto& sun = post(45);
    // A sun that projects to X = 1, Y = 1.
    e.groupCVector[0] = 1, e.groupCVector[1] = 1, e.groupCVector[2] = 0;
    const Matrix identity = Matrix::identity();
    // Matrix slot 4 gets the identity, copied as 16 floats (64 bytes).
    std::memcpy(e.matrices[4], identity.m, 64);
    e.groupCExtra[0] = 1, e.groupCExtra[1] = 2, e.groupCExtra[2] = 3;
    wsShaderPostFx::setSunRayParameters(sun, e);
    expectVector(value(sun, true, "g_lightPos"), {0, 0, 0, 1});
    // With groupCExtra (1, 2, 3) the expected order is extra[0], extra[2], extra[1], then 0.
    expectVector(value(sun, true, "g_godRayParams"), {1, 3, 2, 0});

    auto& bloom = post(15);
    e.groupKValues[4] = 0.5f;
    wsShaderPostFx::setGodRayBloomParameters(bloom, e);
    expectVector(value(bloom, true, "g_godRayBloomThreshold"), {0.5f, 2, 0, 0});
    e.groupKValues[4] = 0.0f;
    wsShaderPostFx::setGodRayBloomParameters(bloom, e);
    // A zero threshold gives an all-zero vector, not just a zero first component.
    expectVector(value(bloom, true, "g_godRayBloomThreshold"), {0, 0, 0, 0});

    auto& grid = post(38);
    wsShaderPostFx::setBlurOffsets(grid);
    const std::vector<float> grid16 = arrayValue(grid, true, "g_CoordOffsets", 16);
    // Elements form a 4x4 grid, element index = row * 4 + column, and offsets run -1.5, -0.5, 0.5,
    // 1.5 texels on each axis. Element 0 is the (-1.5, -1.5) corner.
    EXPECT_FLOAT_EQ(grid16[0], -1.5f / 1280);
    EXPECT_FLOAT_EQ(grid16[1], -1.5f / 720);
    // Element 14 is row 3, column 2: x is 0.5 texels and y is 1.5 texels.
    EXPECT_FLOAT_EQ(grid16[(4 * 3 + 2) * 4], 0.5f / 1280);
    EXPECT_FLOAT_EQ(grid16[(4 * 3 + 2) * 4 + 1], 1.5f / 720);

    auto& light = post(41);
    const float colour[4] = {0.5f, 0.25f, 1.0f, 2.0f}, zero[3] = {0, 0, 0}, angles[2] = {0, 0};
    wsShaderPostFx::setDeferredLight(colour, zero, light, Matrix::identity(), zero, angles, angles, 7.0f);
    // Input colour (0.5, 0.25, 1, alpha 2) gives (1, 0.5, 2) in rgb, and the final argument 7
    // lands in w.
    expectVector(value(light, true, "g_deferredLightColour"), {1.0f, 0.5f, 2.0f, 7.0f});
    const float t1 = value(light, true, "g_hazeParams")[2];
    wsShaderPostFx::setDeferredLight(colour, zero, light, Matrix::identity(), zero, angles, angles, 7.0f);
    const std::vector<float> haze = value(light, true, "g_hazeParams");
    // Each call moves the z and w components of g_hazeParams forward by 0.00015 from the first
    // call's z. x and y stay at 2.
    expectVector(haze, {2, 2, t1 + 0.00015f, t1 + 0.00015f}, 1e-6f);
    rd->postEffectTargets = nullptr;
}

TEST_F(GeneralShaderTest, ScreenShaders) {
    auto& fxaa = *static_cast<wsShaderFXAA*>(manager->getShader(227));
    wsShaderFXAA::beginPass(1280, 720, fxaa);
    // The vertex stage gets size and half-texel, the pixel stage gets full texel steps.
    expectVector(value(fxaa, false, "gBufferInfo"), {1280, 720, 0.5f / 1280, 0.5f / 720});
    expectVector(value(fxaa, true, "gBufferInfo"), {1.0f / 1280, 1.0f / 720, 0, 0});
    // Full-screen pass states: no culling, depth test always passes, no blending, clamped
    // addressing on stage 0.
    EXPECT_EQ(state(RS_CULLMODE), uint32_t(CULL_NONE));
    EXPECT_EQ(state(RS_ZFUNC), uint32_t(CMP_ALWAYS));
    EXPECT_EQ(state(RS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(rd->samplerAddressU[0], uint32_t(TADDRESS_CLAMP));

    Targets targets;
    targets.target = rd->blankTexture;
    rd->postEffectTargets = &targets;
    auto& mirror = *manager->getShader(12);
    wsRenderView view;
    mirror.begin(view);
    Matrix m = Matrix::identity();
    m.m[3][0] = 5.0f;
    mirror.setObject(m, nullptr, nullptr, 2);
    // The world's row-3 x translation ends up at float index 3, not 12, so this constant is stored
    // transposed relative to Matrix::m.
    EXPECT_EQ(value(mirror, false, "gMtxWorldViewProj", 16)[3], 5.0f);  // column 0, row 3
    EXPECT_EQ(rd->textureCache[1], rd->blankTexture);
    // Tag 12 has no target in the provider, so stage 1 is cleared.
    mirror.setObject(m, nullptr, nullptr, 12);
    EXPECT_EQ(rd->textureCache[1], nullptr);
    rd->postEffectTargets = nullptr;

    auto& dims = *manager->getShader(76);  // pair 102
    dims.begin(view);
    Texture* t = texture(4, 2, std::vector<uint32_t>(8, 0xFFFFFFFFu));
    wsShaderMaterial material;
    material.textures[0] = t;
    dims.setObject(Matrix::identity(), nullptr, &material, 0);
    // Texture dimensions come from material slot 0, here 4 by 2. With no material the constant is
    // zeroed, not left at the old size.
    expectVector(value(dims, true, "g_vTextureDims"), {4, 2, 0, 0});
    dims.setObject(Matrix::identity(), nullptr, nullptr, 0);
    expectVector(value(dims, true, "g_vTextureDims"), {0, 0, 0, 0});
}

TEST_F(GeneralShaderTest, PixelsOfPrelitFogCopyPixelationAntiAliasingAndDebug) {
    useSmallTarget(0xFF000000u);
    // A prelit textured quad halfway between fog start and end: halfway to the fog colour.
    wsRenderView view;
    view.viewProjection = Matrix::identity();
    // Fog runs from depth 0 to depth 1, and the fog colour is opaque blue.
    const float fog[4] = {0.0f, 1.0f, 0, 0}, colour[4] = {0, 0, 1, 1}, height[4] = {3.4028235e38f, 1e-6f, 0, 0};
    std::memcpy(view.fogParams[0], fog, 16);
    std::memcpy(view.fogColours[0], colour, 16);
    std::memcpy(view.fogHeightParams[0], height, 16);
    auto& prelit = *manager->getShader(30);  // pair 53
    prelit.begin(view);
    prelit.setObject(Matrix::identity(), nullptr, nullptr, 0);
    prelit.setAlpha(1.0f);
    // The blank texture on stage 0 keeps the result to vertex colour and fog.
    rd->setTexture(0, rd->blankTexture);
    // w = 0.5 everywhere: the view depth is half the fog range.
    const gfxtest::QuadVertex half[4] = {{-0.5f, 0.5f, 0.25f, 0, 0, 0xFFFF0000u}, {0.5f, 0.5f, 0.25f, 1, 0, 0xFFFF0000u},
                                         {-0.5f, -0.5f, 0.25f, 0, 1, 0xFFFF0000u}, {0.5f, -0.5f, 0.25f, 1, 1, 0xFFFF0000u}};
    Matrix halfW = Matrix::identity();
    // Clip w becomes 0.5. Vertices at ±0.5 then divide out to ±1, so the quad covers the target,
    // and a view depth of 0.5 is halfway through the fog range.
    halfW.m[3][3] = 0.5f;
    prelit.setObject(halfW, nullptr, nullptr, 0);
    drawQuad(half);
    std::vector<uint32_t> pixels = readTarget();
    // Middle pixel of the target. Red from the vertex colour and blue from the fog should each
    // come out near 128 of 255.
    const uint32_t mid = pixels[16 * kSize + 16];
    EXPECT_NEAR(channel(mid, 16), 128, 2);  // red halfway out
    EXPECT_NEAR(channel(mid, 0), 128, 2);   // blue halfway in

    // Copies reproduce their source exactly; pixelation gives flat blocks.
    std::vector<uint32_t> source(kSize * kSize);
    // Every texel gets a varied colour with alpha forced to FF, so a copy that shifts or filters
    // texels would fail the exact compare.
    for (uint32_t i = 0; i < source.size(); ++i) source[i] = 0xFF000000u | (i * 2654435761u & 0xFFFFFFu);
    Texture* src = texture(kSize, kSize, source);
    // Half a texel in texture coordinates, used to shift the quad's coordinates onto texel
    // centres.
    const float half0 = 0.5f / float(kSize);
    for (int32_t pair : {13, 21, 22}) {
        useSmallTarget(0xFF000000u);
        auto& copy = post(pair);
        wsShaderPostFx::beginPass(copy, Matrix::identity());
        rd->setTexture(0, src);
        rd->setSamplerAddress(0, TADDRESS_CLAMP, TADDRESS_CLAMP);
        // Texture coordinates through texel centres.
        const float h = half0;
        const gfxtest::QuadVertex q[4] = {{-1, 1, 0.5f, h, h, 0xFFFFFFFFu}, {1, 1, 0.5f, 1 + h, h, 0xFFFFFFFFu},
                                          {-1, -1, 0.5f, h, 1 + h, 0xFFFFFFFFu}, {1, -1, 0.5f, 1 + h, 1 + h, 0xFFFFFFFFu}};
        drawQuad(q);
        EXPECT_EQ(readTarget(), source) << "pair " << pair;
        // Releases the target so the next useSmallTarget starts from a fresh one.
        if (target) target->release(), target = nullptr;
        if (targetSurface) targetSurface->release(), targetSurface = nullptr;
    }
    useSmallTarget(0xFF000000u);
    auto& pixelate = post(29);
    wsShaderPostFx::beginPass(pixelate, Matrix::identity());
    wsViewEffects e;
    // Block size 4, over a rectangle covering the whole small target.
    e.groupOValue = 4;
    e.rectangle[1] = float(kSize);
    e.rectangle[3] = float(kSize);
    wsShaderPostFx::setPixelationParameters(e, pixelate);
    rd->setTexture(0, src);
    fullQuad();
    pixels = readTarget();
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) EXPECT_EQ(pixels[y * kSize + x], pixels[(y / 4 * 4) * kSize + x / 4 * 4]) << x << "," << y;
    // Adjacent blocks differ, which rules out a single flat fill passing the block check.
    EXPECT_NE(pixels[0], pixels[4]);
    if (target) target->release(), target = nullptr;
    if (targetSurface) targetSurface->release(), targetSurface = nullptr;

    // Anti-aliasing: a flat image passes unchanged, a hard edge softens.
    auto& fxaa = *static_cast<wsShaderFXAA*>(manager->getShader(227));
    std::vector<uint32_t> flatImage(kSize * kSize, 0xFF808080u);
    std::vector<uint32_t> edge(kSize * kSize, 0xFF000000u);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = kSize / 2; x < kSize; ++x) edge[y * kSize + x] = 0xFFFFFFFFu;
    for (int round = 0; round < 2; ++round) {
        useSmallTarget(0xFF000000u);
        wsShaderFXAA::beginPass(float(kSize), float(kSize), fxaa);
        const float step[4] = {1.0f / kSize, 1.0f / kSize, 0, 0};
        // The pixel-stage step is set to one texel of the small target, not of the 1280x720 size.
        fxaa.setPixelVector(fxaa.pixelBufferInfo, step);
        rd->setTexture(0, texture(kSize, kSize, round == 0 ? flatImage : edge));
        const float h = half0;
        const float s = float(kSize);
        // Corners are given in target pixels, 0 to s, not in clip space, and texture coordinates
        // are shifted onto texel centres.
        const gfxtest::QuadVertex q[4] = {{0, 0, 0.5f, h, h, 0xFFFFFFFFu}, {s, 0, 0.5f, 1 + h, h, 0xFFFFFFFFu},
                                          {0, s, 0.5f, h, 1 + h, 0xFFFFFFFFu}, {s, s, 0.5f, 1 + h, 1 + h, 0xFFFFFFFFu}};
        drawQuad(q);
        pixels = readTarget();
        if (round == 0) {
            EXPECT_EQ(pixels, flatImage);
        } else {
            // Pixels either side of the edge on row 10. The left one should gain some green and
            // the right one lose some. The pixel at x = 2, far from the edge, must stay pure
            // black.
            const uint32_t left = pixels[10 * kSize + kSize / 2 - 1], right = pixels[10 * kSize + kSize / 2];
            EXPECT_GT(channel(left, 8), 0);
            EXPECT_LT(channel(right, 8), 255);
            EXPECT_EQ(pixels[10 * kSize + 2], 0xFF000000u);
        }
        if (target) target->release(), target = nullptr;
        if (targetSurface) targetSurface->release(), targetSurface = nullptr;
    }

    // Debug pair 101 fills its colour.
    useSmallTarget(0xFF000000u);
    auto& debug = *manager->getShader(73);  // (0, 1, 1, 1)
    debug.begin(view);
    debug.setObject(Matrix::identity(), nullptr, nullptr, 0);
    fullQuad();
    // ARGB 0xFF00FFFF: zero red, full green and blue, opaque.
    EXPECT_EQ(readTarget()[5 * kSize + 5], 0xFF00FFFFu);
}

TEST_F(GeneralShaderTest, DepthWriteFillsTheDepthTargetWithViewDepth) {
    Device& d = *rd->device;
    Texture* depth = nullptr;
    // A single-channel 32-bit float render target, so the written depth can be read back exactly.
    ASSERT_EQ(d.createTexture(kSize, kSize, 1, USAGE_RENDERTARGET, FMT_R32F, POOL_DEFAULT, &depth), kOk);
    Surface* surface = nullptr;
    ASSERT_EQ(depth->getSurfaceLevel(0, &surface), kOk);
    d.setRenderTarget(0, surface);
    // No depth buffer and depth testing off, so every fragment is written regardless of depth.
    d.setDepthStencilSurface(nullptr);
    d.setViewport(Viewport{0, 0, kSize, kSize, 0.0f, 1.0f});
    d.clear(0, nullptr, CLEAR_TARGET, 0, 1.0f, 0);
    rd->setRenderState(RS_ZENABLE, 0);
    rd->setRenderState(RS_CULLMODE, CULL_NONE);
    wsRenderView view;
    view.viewProjection = Matrix::identity();
    auto& write = *manager->getShader(14);
    write.begin(view);
    Matrix w = Matrix::identity();
    w.m[3][3] = 7.0f;  // clip w = 7: the view depth
    write.setObject(w, nullptr, nullptr, 0);
    // Corners at ±7 with clip w = 7 cover the whole target after the divide.
    const gfxtest::QuadVertex q[4] = {{-7, 7, 1, 0, 0, 0}, {7, 7, 1, 1, 0, 0}, {-7, -7, 1, 0, 1, 0}, {7, -7, 1, 1, 1, 0}};
    drawQuad(q);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(d.readSurface(surface, bytes), kOk);
    float value0 = 0;
    // Pixel (5, 5), four bytes per texel.
    std::memcpy(&value0, bytes.data() + (5 * kSize + 5) * 4, 4);
    EXPECT_FLOAT_EQ(value0, 7.0f);
    surface->release();
    depth->release();
}

namespace {

// A context whose override record the sky reads and writes.
struct OverrideContext : wsVisualContext {
    // Context built with 1, whose only job is to carry an overrides record the hook can return.
    OverrideContext() : wsVisualContext(1) {}
    // Reports false without touching any argument.
    bool syncFrame(uint32_t, elViewport&, wsRenderView&, vectorfast<wsDrawItem>&) override { return false; }
    // The record the sky shader reads and writes through wsShader::overridesOf.
    wsShaderOverrides overrides;
};

}  // namespace

TEST_F(GeneralShaderTest, SkyOcclusionQueryCountsOneObjectAtATime) {
    // Every context these tests pass in is an OverrideContext, so the cast inside the hook is
    // always to the right type.
    wsShader::overridesOf = [](wsVisualContext* c) -> wsShaderOverrides* { return &static_cast<OverrideContext*>(c)->overrides; };
    useSmallTarget(0xFF000000u);
    auto& sky = *static_cast<wsShaderBasic3d*>(manager->getShader(133));
    wsRenderView view;
    view.viewProjection = Matrix::identity();
    OverrideContext first, second;
    // 77 marks untouched, so it is visible which record received the query result.
    first.overrides.occlusionPixels = 77;
    second.overrides.occlusionPixels = 77;
    sky.begin(view);
    sky.setObject(Matrix::identity(), nullptr, nullptr, 0);  // no record: nothing happens
    EXPECT_FALSE(sky.queryIssued());
    sky.end();
    sky.setObject(Matrix::identity(), &first, nullptr, 0);
    EXPECT_TRUE(sky.queryIssued());
    // The query started by the first object counts this full-target quad.
    fullQuad();
    sky.end();
    // The second object only polls, until the result of the first is in.
    for (int i = 0; i < 200 && sky.queryIssued(); ++i) {
        glFinish();  // the frame's work done, as a present would make it
        sky.setObject(Matrix::identity(), &second, nullptr, 0);
        sky.end();
    }
    EXPECT_FALSE(sky.queryIssued());
    // The result arrives while the second object is being set, and goes into the second record:
    // the first object's full-target count of kSize * kSize. The first record keeps 77.
    EXPECT_EQ(second.overrides.occlusionPixels, kSize * kSize);
    EXPECT_EQ(first.overrides.occlusionPixels, 77u);
    // The hook is static, so it is cleared here before later tests can reach it.
    wsShader::overridesOf = nullptr;
}

TEST_F(GeneralShaderTest, NormalDiffuseWriteFillsBothTargets) {
    Device& d = *rd->device;
    Texture* targets[2] = {};
    Surface* surfaces[2] = {};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(d.createTexture(kSize, kSize, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &targets[i]), kOk);
        ASSERT_EQ(targets[i]->getSurfaceLevel(0, &surfaces[i]), kOk);
        // Both textures are bound as render targets 0 and 1, so one draw writes both.
        d.setRenderTarget(uint32_t(i), surfaces[i]);
    }
    d.setDepthStencilSurface(nullptr);
    d.setViewport(Viewport{0, 0, kSize, kSize, 0.0f, 1.0f});
    d.clear(0, nullptr, CLEAR_TARGET, 0, 1.0f, 0);
    rd->setRenderState(RS_ZENABLE, 0);
    rd->setRenderState(RS_CULLMODE, CULL_NONE);
    Texture* diffuse = texture(1, 1, {0xFF336699u});
    wsShaderMaterial m;
    m.textures[0] = diffuse;
    wsRenderView view;
    view.viewProjection = Matrix::identity();
    auto& write = *manager->getShader(211);  // X0: diffuse only
    write.begin(view);
    write.setObject(Matrix::identity(), nullptr, &m, 0);
    // A quad facing the camera (normal +z) in format 6 would carry normals;
    // format 4 has none, so the shader's fallback normal (0, 0, 1) is written.
    fullQuad();
    std::vector<uint8_t> normal, colour;
    ASSERT_EQ(d.readSurface(surfaces[0], normal), kOk);
    ASSERT_EQ(d.readSurface(surfaces[1], colour), kOk);
    const size_t at = (5 * kSize + 5) * 4;  // B, G, R, A
    // Normal (0, 0, 1) is stored as n * 0.5 + 0.5: about 128 for x and y, and 255 for z.
    EXPECT_NEAR(normal[at + 2], 128, 1);
    EXPECT_NEAR(normal[at + 1], 128, 1);
    EXPECT_EQ(normal[at + 0], 255);
    // The diffuse target holds the 1x1 texture's 0x336699 unchanged.
    EXPECT_EQ(colour[at + 2], 0x33);
    EXPECT_EQ(colour[at + 1], 0x66);
    EXPECT_EQ(colour[at + 0], 0x99);
    // Slot 1 is unbound before its surface is released, so the device is not left holding a
    // released target.
    d.setRenderTarget(1, nullptr);
    for (int i = 0; i < 2; ++i) {
        surfaces[i]->release();
        targets[i]->release();
    }
}
