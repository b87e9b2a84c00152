// The lit world-surface shaders on real pairs: the constants their
// operations write (read back from the programs), the stages they bind, and
// the pixels their bodies draw into a small target.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/host/gpu/gl.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/shaders/shaderworld.h"
#include "support/shaderdevice.h"

using namespace hostgpu;

// Returning detect_leaks=0 turns off AddressSanitizer's leak report at exit for this whole test
// binary, so allocations the GL driver keeps until the process ends are not reported as failures.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// Position, normal and texture coordinates: vertex format 2.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
// Eight floats with no padding make 32 bytes; litQuad passes sizeof(LitVertex) as the stream
// stride, so any added field changes what the shaders read.
static_assert(sizeof(LitVertex) == 32);

// Post-effect targets handed to the shaders through rd->postEffectTargets: a fixed 64x64 size, the
// scene texture in first, and target only for view tag 2. Every other tag gives null, which the
// reflection and glass tests rely on to see a stage cleared.
struct Targets : wsPostEffectTargets {
    void targetSize(uint32_t& w, uint32_t& h) const override { w = 64, h = 64; }
    Texture* firstTargetTexture() const override { return first; }
    Texture* viewTagTexture(int32_t tag) const override { return tag == 2 ? target : nullptr; }
    float playerScale(int32_t) const override { return 1.0f; }
    Texture* target = nullptr;
    Texture* first = nullptr;
};

// The override record every context gets. overridesOfTest ignores its argument and returns this
// pointer, so a test points it at a local record before setObject and TearDown sets it back to
// null.
wsShaderOverrides* g_overrides = nullptr;
wsShaderOverrides* overridesOfTest(wsVisualContext*) { return g_overrides; }

class WorldShaderTest : public gfxtest::ShaderDeviceTest {
protected:
    void SetUp() override {
        gfxtest::ShaderDeviceTest::SetUp();
        // If the base setup failed there is no device, and the hook must not be swapped in, since
        // TearDown restores whatever was saved.
        if (HasFatalFailure()) return;
        view.viewProjection = Matrix::identity();
        // The previous hook is kept so TearDown can put it back; until then every shader asks
        // overridesOfTest for its overrides.
        saved = wsShader::overridesOf;
        wsShader::overridesOf = &overridesOfTest;
    }
    void TearDown() override {
        wsShader::overridesOf = saved;
        g_overrides = nullptr;
        // Tests point postEffectTargets at a local Targets, so it must be cleared before that
        // object is gone and before the base teardown runs.
        rd->postEffectTargets = nullptr;
        // Releases every texture made by texture(), including cube maps pushed by hand, and the
        // shared vertex buffer, before the device goes away.
        for (Texture* t : textures) t->release();
        if (litBuffer) litBuffer->release();
        gfxtest::ShaderDeviceTest::TearDown();
    }
    // Reads a uniform back from the linked GL program of the vertex or pixel half. Pass floats = 1
    // for a scalar, 4 for a vector; element names such as "lightPoints[3]" work too. Each slot
    // starts at -12345 so a uniform that is absent or not read stays visibly wrong instead of
    // reading as zero.
    std::vector<float> value(const wsShader& s, bool pixel, const char* name, int floats = 4) {
        std::vector<float> out(size_t(floats), -12345.0f);
        const Shader* shader = pixel ? s.pixelShader : s.vertexShader;
        const GLint location = glGetUniformLocation(shader->glProgram(), name);
        EXPECT_GE(location, 0) << name;
        // The buffer size is given in bytes, floats * 4, so the driver never writes past out.
        if (location >= 0) glGetnUniformfv(shader->glProgram(), location, GLsizei(floats * 4), out.data());
        return out;
    }
    // Only as many components as want lists are compared; got must hold at least that many.
    static void expectVector(const std::vector<float>& got, std::initializer_list<float> want, float tolerance = 1e-5f) {
        size_t i = 0;
        for (float w : want) {
            EXPECT_NEAR(got[i], w, tolerance) << "component " << i;
            ++i;
        }
    }
    // A one-level A8R8G8B8 texture filled from 32-bit ARGB words, so 0xFF00FF00 is opaque green;
    // argb must hold w * h words. The texture is kept for release in TearDown, so tests can make
    // new ones in loops without freeing them.
    Texture* texture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
        Texture* t = nullptr;
        EXPECT_EQ(rd->device->createTexture(w, h, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), kOk);
        t->writeLevel(0, 0, reinterpret_cast<const uint8_t*>(argb.data()), argb.size() * 4);
        textures.push_back(t);
        return t;
    }
    template <class T>
    T& shader(int32_t kind) {
        // The cast is unchecked: T must be the class that really serves this kind.
        wsShader* s = manager->getShader(kind);
        EXPECT_NE(s, nullptr) << kind;
        return *static_cast<T*>(s);
    }
    // A quad over the whole target in clip space, facing -z (towards the
    // viewer) with texture coordinates 0..1.
    void litQuad(wsShader& s, wsVisualContext* context = nullptr, float z = 0.5f, float nz = -1.0f) {
        // Triangle-strip order top-left, top-right, bottom-left, bottom-right gives two triangles
        // over the whole target; v grows downwards so (0, 0) samples the top-left texel.
        const LitVertex q[4] = {{-1, 1, z, 0, 0, nz, 0, 0}, {1, 1, z, 0, 0, nz, 1, 0}, {-1, -1, z, 0, 0, nz, 0, 1}, {1, -1, z, 0, 0, nz, 1, 1}};
        Device& d = *rd->device;
        // The buffer is made on the first call and reused; each call rewrites all four vertices,
        // so z and nz may differ between draws.
        if (!litBuffer) ASSERT_EQ(d.createVertexBuffer(sizeof q, USAGE_WRITEONLY, POOL_MANAGED, &litBuffer), kOk);
        void* data = nullptr;
        ASSERT_EQ(litBuffer->lock(0, 0, &data, 0), kOk);
        std::memcpy(data, q, sizeof q);
        litBuffer->unlock();
        // setObject runs before the draw so the per-object constants (model-space lights,
        // overrides, material) are in place; the 2 passed at 241 is the position-normal-uv format
        // of LitVertex.
        s.setObject(Matrix::identity(), context, nullptr, 0);
        rd->setGeometryStreams(litBuffer, sizeof(LitVertex), nullptr, 2);
        d.drawPrimitive(PT_TRIANGLESTRIP, 0, 2);
    }
    // Row-major index of the middle pixel, (kSize/2, kSize/2).
    uint32_t centre() { return readTarget()[size_t(kSize / 2) * kSize + kSize / 2]; }
    // ARGB keeps green in bits 8 to 15.
    static int green(uint32_t p) { return int((p >> 8) & 0xFF); }

    wsRenderView view;
    std::vector<Texture*> textures;
    VertexBuffer* litBuffer = nullptr;
    wsShaderOverrides* (*saved)(wsVisualContext*) = nullptr;
};

}  // namespace

TEST_F(WorldShaderTest, LightDirectionsAndScreenAdjust) {
    const float d[3] = {1, 2, 3};
    // The sun is the direction negated, and the two fill lights negate only y or only z, all with
    // w = 0: (1, 2, 3) gives (-1, -2, -3), (1, -2, 3) and (1, 2, -3).
    const wsSurfaceLights l = wsSurfaceLights::fromDirection(d);
    EXPECT_EQ(std::vector<float>(l.sun, l.sun + 4), (std::vector<float>{-1, -2, -3, 0}));
    EXPECT_EQ(std::vector<float>(l.fillY, l.fillY + 4), (std::vector<float>{1, -2, 3, 0}));
    EXPECT_EQ(std::vector<float>(l.fillZ, l.fillZ + 4), (std::vector<float>{1, 2, -3, 0}));

    float adjust[4];
    wsScreenSpaceUVAdjust(*rd, adjust);
    EXPECT_EQ(std::vector<float>(adjust, adjust + 4), (std::vector<float>{1, 1, 0, 0}));
    // With 3 tiles per side, tile 5 is column 5 mod 3 = 2 and row 5 / 3 = 1, so the adjust is a
    // scale of 1/3 and an offset of (2/3, 1/3).
    rd->captureTileCount = 3;
    rd->captureTileIndex = 5;
    wsScreenSpaceUVAdjust(*rd, adjust);
    expectVector(std::vector<float>(adjust, adjust + 4), {1.0f / 3, 1.0f / 3, 2.0f / 3, 1.0f / 3});

    auto& reflective = shader<wsShaderNormalMapped>(55);  // pair 82
    ASSERT_EQ(reflective.pairIndex(), 82);
    reflective.begin(view);
    expectVector(value(reflective, true, "g_screenSpaceUVAdjust"), {1.0f / 3, 1.0f / 3, 2.0f / 3, 1.0f / 3});
    // Both tile fields go back to -1 once the shader has shown the tiled adjust.
    rd->captureTileIndex = rd->captureTileCount = -1;
}

TEST_F(WorldShaderTest, NormalMappedBeginAndObjectLights) {
    view.lightDirections[0][0] = 1, view.lightDirections[0][1] = 2, view.lightDirections[0][2] = 3;
    view.ambientColours[0][0] = 0.25f;
    auto& s = shader<wsShaderNormalMapped>(45);  // pair 72
    ASSERT_EQ(s.pairIndex(), 72);
    s.begin(view);
    expectVector(value(s, false, "lightDir"), {-1, -2, -3, 0});
    expectVector(value(s, false, "lightDir2"), {1, -2, 3, 0});
    expectVector(value(s, false, "lightDir3"), {1, 2, -3, 0});
    expectVector(value(s, true, "lightAmbient"), {0.25f, 0, 0, 0});
    // This kind's defaults at begin: specular power 16 and white specular colour; the blend kind
    // uses power 32.
    EXPECT_EQ(value(s, true, "g_specularPower", 1)[0], 16.0f);
    expectVector(value(s, true, "g_specularColor"), {1, 1, 1, 1});
    // Per object the directions turn into model space: a world turned a
    // quarter about y takes x to -z.
    Matrix turn = Matrix::zero();
    // Only the rotation part is set. The lights turn into model space by the transpose: the sun
    // (-1, -2, -3) becomes (3, -2, -1), since x' = -z, y' = y and z' = x.
    turn.m[0][2] = -1, turn.m[1][1] = 1, turn.m[2][0] = 1, turn.m[3][3] = 1;
    s.setObject(turn, nullptr, nullptr, 0);
    expectVector(value(s, false, "lightDir"), {3, -2, -1, 0});
}

TEST_F(WorldShaderTest, ReflectionStageFollowsTheViewTag) {
    Targets targets;
    targets.target = texture(1, 1, {0xFF00FF00u});
    rd->postEffectTargets = &targets;
    struct Case {
        int32_t kind, pair, tag;
        bool bound;
    };
    const Case cases[] = {{55, 82, 2, true}, {55, 82, 12, false}, {55, 82, 3, false}, {180, 144, 2, true}, {181, 145, 2, true},
                          {187, 151, 2, true}, {188, 152, 2, true}, {188, 152, 14, false}, {45, 72, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Stage 12 is cleared before each case, so a bind left by the previous kind cannot pass
        // for this one.
        rd->setTexture(12, nullptr);
        wsShader& s = *manager->getShader(c.kind);
        ASSERT_EQ(s.pairIndex(), c.pair);
        view.viewTag = c.tag;
        s.begin(view);
        // Targets gives a texture only for tag 2, so any other tag must leave stage 12 empty, and
        // kind 45 binds nothing even for tag 2.
        EXPECT_EQ(rd->textureCache[12], c.bound ? targets.target : nullptr);
    }
}

TEST_F(WorldShaderTest, PointLightsFromTheRecord) {
    auto& s = shader<wsShaderNormalMapped>(47);  // pair 74
    ASSERT_EQ(s.pairIndex(), 74);
    wsShaderOverrides r;
    for (int i = 0; i < 4; ++i) {
        r.pointLightPositions[i][0] = float(i);
        r.pointLightPositions[i][1] = 10.0f;
        r.pointLightPositions[i][2] = -float(i);
        r.pointLightFalloff[i] = 5.0f + float(i);
        for (int c = 0; c < 4; ++c) {
            r.pointLightDiffuse[i][c] = 0.1f * float(i + 1);
            r.pointLightSpecular[i][c] = 0.2f;
        }
    }
    r.pointLightAttenuation = 2.0f;
    g_overrides = &r;
    s.begin(view);
    int context = 0;
    // Overrides are read only with a non-null context; the hook ignores the pointer, so the
    // address of a local int is enough.
    s.setObject(Matrix::identity(), reinterpret_cast<wsVisualContext*>(&context), nullptr, 0);
    // Each position becomes a vector with w = 1: light 3 is (3, 10, -3, 1). The four falloffs pack
    // into one vector (5, 6, 7, 8), and diffuse 2 is 0.1 * 3 = 0.3 in every channel.
    expectVector(value(s, false, "lightPoints[3]"), {3, 10, -3, 1});
    expectVector(value(s, true, "g_lightFalloffDistance"), {5, 6, 7, 8});
    EXPECT_EQ(value(s, true, "g_attenuationFactor", 1)[0], 2.0f);
    expectVector(value(s, true, "lightDiffuse[2]"), {0.3f, 0.3f, 0.3f, 0.3f});
    expectVector(value(s, true, "lightSpecular[1]"), {0.2f, 0.2f, 0.2f, 0.2f});
}

TEST_F(WorldShaderTest, DirtFromTheRecordByPiece) {
    auto& s = shader<wsShaderNormalMapped>(46);  // pair 73
    ASSERT_EQ(s.pairIndex(), 73);
    wsShaderOverrides r;
    r.mudLevels = {0.25f, 0.75f};
    g_overrides = &r;
    s.begin(view);
    // begin alone sets no dirt: scale 0 and a white colour until an object with overrides is set.
    EXPECT_EQ(value(s, true, "g_dirtScale", 1)[0], 0.0f);
    expectVector(value(s, true, "g_dirtColor"), {1, 1, 1, 1});
    int context = 0;
    // Piece 1 takes mudLevels[1] = 0.75 and the dirt colour (0.7, 0.6, 0.3, 1).
    s.setObject(Matrix::identity(), reinterpret_cast<wsVisualContext*>(&context), nullptr, 1);
    EXPECT_EQ(value(s, true, "g_dirtScale", 1)[0], 0.75f);
    expectVector(value(s, true, "g_dirtColor"), {0.7f, 0.6f, 0.3f, 1.0f});
    s.setObject(Matrix::identity(), reinterpret_cast<wsVisualContext*>(&context), nullptr, 5);
    EXPECT_EQ(value(s, true, "g_dirtScale", 1)[0], 0.75f) << "a piece past the list keeps the last value";
}

TEST_F(WorldShaderTest, BlendAndSpecularBegin) {
    auto& blend = shader<wsShaderMegaBlend>(170);  // pair 134
    ASSERT_EQ(blend.pairIndex(), 134);
    EXPECT_EQ(blend.sortPriority(), 128);
    EXPECT_TRUE(blend.needsZWriteItem());
    blend.begin(view);
    EXPECT_EQ(value(blend, true, "g_specularPower", 1)[0], 32.0f);
    // begin leaves both of these pointers null.
    EXPECT_EQ(blend.maskColour, nullptr);
    EXPECT_EQ(blend.shadowColour, nullptr);
    auto& spec = shader<wsShaderSpecularMapped>(58);  // pair 85
    ASSERT_EQ(spec.pairIndex(), 85);
    view.lightDirections[0][1] = -1;
    spec.begin(view);
    expectVector(value(spec, false, "lightDir"), {0, 1, 0, 0});
    GLint mode = -1;
    // The integer uniform "mode" is read back as one GLint (4 bytes); this kind sets it to 0.
    glGetnUniformiv(spec.pixelShader->glProgram(), glGetUniformLocation(spec.pixelShader->glProgram(), "mode"), 4, &mode);
    EXPECT_EQ(mode, 0);
    Matrix shifted = Matrix::identity();
    // Only the translation row changes, so a direction such as the light is unchanged: still (0,
    // 1, 0).
    shifted.m[3][0] = 5;
    spec.setObject(shifted, nullptr, nullptr, 0);
    SCOPED_TRACE("the light stays in world space");
    expectVector(value(spec, false, "lightDir"), {0, 1, 0, 0});
}

TEST_F(WorldShaderTest, SeaConstantsAndMaterialOverrides) {
    auto& sea = shader<wsShaderSea>(169);
    EXPECT_EQ(sea.sortPriority(), 200);
    rd->renderClock = 10.0f;
    view.lightDirections[0][1] = -1;
    sea.begin(view);
    // A render clock of 10 gives a timer of 5; the defaults are a texture scale of (10, 10) and a
    // bump speed of -0.05 in x. The sun angle is the light negated, (0, -1, 0) to (0, 1, 0).
    EXPECT_EQ(value(sea, false, "gTimer", 1)[0], 5.0f);
    expectVector(value(sea, false, "gTextureScale"), {10, 10, 0, 0});
    expectVector(value(sea, false, "gBumpSpeed"), {-0.05f, 0, 0, 0});
    expectVector(value(sea, true, "g_sunAng"), {0, 1, 0, 0});

    wsMaterialParameter parameters[2];
    // The lower-case name still reaches gBumpSpeed, so parameter names match regardless of case.
    std::strcpy(parameters[0].name, "gbumpspeed");
    parameters[0].type = 3;
    parameters[0].value[0] = 0.5f;
    std::strcpy(parameters[1].name, "gTextureScale");
    parameters[1].type = 3;
    parameters[1].value[0] = parameters[1].value[1] = 2.0f;
    wsShaderMaterial material;
    ASSERT_TRUE(material.setParameters(parameters, 2, 0, 2));
    sea.bindMaterialParameters(material);
    // The material cache is cleared before setObject, which then writes the material's values over
    // the defaults.
    wsShader::resetMaterialCache();
    sea.setObject(Matrix::identity(), nullptr, &material, 0);
    expectVector(value(sea, false, "gBumpSpeed"), {0.5f, 0, 0, 0});
    expectVector(value(sea, false, "gTextureScale"), {2, 2, 0, 0});
}

TEST_F(WorldShaderTest, PixelsOfNormalMappedPointLightBlendAndSea) {
    useSmallTarget(0xFF000000u);
    // The shader reads this texel as a flat normal.
    const uint32_t flat = 0xFF8080FFu;  // a normal map pointing straight out
    // Sun facing the quad against sun behind it: the facing one is brighter.
    auto& normal = shader<wsShaderNormalMapped>(45);
    view.ambientColours[0][1] = 0.1f;
    view.diffuseColours[0][1] = 0.5f;
    int brightness[2];
    for (int turn = 0; turn < 2; ++turn) {
        view.lightDirections[0][2] = turn == 0 ? 1.0f : -1.0f;
        normal.begin(view);
        rd->setTexture(0, texture(1, 1, {0xFFFFFFFFu}));
        rd->setTexture(1, texture(1, 1, {flat}));
        rd->setTexture(15, rd->blankTexture);
        litQuad(normal);
        brightness[turn] = green(centre());
    }
    // With ambient 0.1 and diffuse 0.5 the facing sun gives 255 * (0.1 + 0.5 * 1.5) = 216.75, so
    // about 216 in green, within 3.
    EXPECT_NEAR(brightness[0], int(255 * (0.1f + 0.5f * 1.5f)), 3);
    EXPECT_GT(brightness[0], brightness[1] + 40);

    // A point light fades with distance.
    auto& four = shader<wsShaderNormalMapped>(47);
    wsShaderOverrides r;
    r.pointLightFalloff[0] = 10.0f;
    r.pointLightAttenuation = 1.0f;
    r.pointLightDiffuse[0][1] = 1.0f;
    g_overrides = &r;
    int context = 0;
    // Ambient green is zeroed so the centre's green comes only from the point light.
    view.ambientColours[0][1] = 0.0f;
    int lit[2];
    for (int far = 0; far < 2; ++far) {
        // The quad lies at z = 0, so the light sits 2 or 8 units away against a falloff distance
        // of 10: the nearer one must be clearly brighter and the farther one still above 0.
        r.pointLightPositions[0][2] = far ? -8.0f : -2.0f;
        four.begin(view);
        rd->setTexture(0, texture(1, 1, {0xFFFFFFFFu}));
        rd->setTexture(1, texture(1, 1, {flat}));
        litQuad(four, reinterpret_cast<wsVisualContext*>(&context), 0.0f);
        lit[far] = green(centre());
    }
    EXPECT_GT(lit[0], lit[1] + 40);
    EXPECT_GT(lit[1], 0);
    g_overrides = nullptr;

    // A blend mask picks its layers: red picks the second, green the third.
    auto& blend = shader<wsShaderMegaBlend>(170);
    // Full ambient and no diffuse make the lit colour equal the chosen layer's texel, and fog is
    // turned off so the low 24 bits can be compared exactly.
    view.ambientColours[0][0] = view.ambientColours[0][1] = view.ambientColours[0][2] = 1.0f;
    view.diffuseColours[0][0] = view.diffuseColours[0][1] = view.diffuseColours[0][2] = 0.0f;
    struct Layer {
        uint32_t mask, want;
    };
    // A black mask keeps the first layer (red); a red mask gives the second (green), a green mask
    // the third (blue).
    for (const Layer& l : {Layer{0xFF000000u, 0xFF0000u}, Layer{0xFFFF0000u, 0x00FF00u}, Layer{0xFF00FF00u, 0x0000FFu}}) {
        SCOPED_TRACE(l.mask);
        blend.begin(view);
        wsShader::disableFog(blend);
        rd->setTexture(0, texture(1, 1, {0xFFFF0000u}));
        rd->setTexture(1, texture(1, 1, {0xFF00FF00u}));
        rd->setTexture(2, texture(1, 1, {0xFF0000FFu}));
        rd->setTexture(3, texture(1, 1, {l.mask}));
        rd->setTexture(15, rd->blankTexture);
        litQuad(blend);
        EXPECT_EQ(centre() & 0xFFFFFFu, l.want);
    }

    // The sea moves with the clock, and draws the same for the same clock.
    auto& sea = shader<wsShaderSea>(169);
    std::vector<uint32_t> bumps(16);
    // A 4x4 gradient: red rises by 16 per texel, green falls from 255 by 16, blue stays 0xC0, so a
    // moved bump lookup changes the result.
    for (size_t i = 0; i < bumps.size(); ++i) bumps[i] = 0xFF000000u | uint32_t(i * 16) << 16 | uint32_t(255 - i * 16) << 8 | 0xC0u;
    Texture* bump = texture(4, 4, bumps);
    Texture* cube = nullptr;
    ASSERT_EQ(rd->device->createCubeTexture(1, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &cube), kOk);
    const uint32_t faces[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
    for (uint32_t f = 0; f < 6; ++f) cube->writeLevel(f, 0, reinterpret_cast<const uint8_t*>(&faces[f]), 4);
    textures.push_back(cube);
    wsTextureEntry entry;
    entry.texture = cube;
    // The shader gets a pointer to this local entry, so it is set back to null before the test
    // ends.
    sea.cube.texture = &entry;
    std::vector<uint32_t> frames;
    // Clocks 1, 21, 1 put the centre and quarter pixels in frames 0-1, 2-3 and 4-5: the middle
    // pair must differ somewhere and the first and last pairs must match.
    for (float clock : {1.0f, 21.0f, 1.0f}) {
        rd->renderClock = clock;
        sea.begin(view);
        rd->setTexture(0, bump);
        litQuad(sea);
        frames.push_back(centre());
        std::vector<uint32_t> all = readTarget();
        frames.push_back(all[size_t(kSize / 4) * kSize + kSize / 4]);
    }
    EXPECT_TRUE(frames[0] != frames[2] || frames[1] != frames[3]) << "two clocks";
    EXPECT_EQ(frames[0], frames[4]);
    EXPECT_EQ(frames[1], frames[5]);
    EXPECT_NE(frames[0] & 0xFFFFFFu, 0u) << "the cube map shows";
    sea.cube.texture = nullptr;
}

namespace {

// Cube-map sets by path: present (one texture), empty (no texture) or
// missing; every acquisition is logged.
struct CubeSets {
    enum State { missing, empty, present };
    std::map<std::string, State> sets;
    std::vector<std::string> acquired;
    int held = 0;
    wsTextureEntry entry;
    // The hooks are captureless lambdas, so they reach the live instance through this pointer;
    // only one CubeSets may be installed at a time.
    static inline CubeSets* current = nullptr;

    State of(const char* path) const {
        auto it = sets.find(path);
        return it == sets.end() ? missing : it->second;
    }
    void install() {
        current = this;
        // exists reports a set that is present or empty; only missing paths return false.
        wsCubeMapSource::exists = [](const char* path) { return current->of(path) != missing; };
        // Every call is logged, even for a missing path. A missing set gives a null handle;
        // otherwise the first texture is the shared entry when present or null when empty, held
        // goes up by one and the handle is current.
        wsCubeMapSource::acquire = [](const char* path, wsTextureEntry** first) -> void* {
            current->acquired.push_back(path);
            const State s = current->of(path);
            if (s == missing) return nullptr;
            *first = s == present ? &current->entry : nullptr;
            ++current->held;
            return current;
        };
        wsCubeMapSource::release = [](void*) { --current->held; };
        // The visual passed in is read as the model's name string.
        wsCubeMapSource::modelNameOf = [](const void* visual) { return static_cast<const char*>(visual); };
    }
    // Clears every hook and the environment name so nothing installed here reaches later tests.
    ~CubeSets() {
        wsCubeMapSource::exists = nullptr;
        wsCubeMapSource::acquire = nullptr;
        wsCubeMapSource::release = nullptr;
        wsCubeMapSource::modelNameOf = nullptr;
        wsCubeMapSource::environmentName.clear();
        current = nullptr;
    }
};

// "tst" gives graphics/misc/cubemaps/tst/batchTextures.brres.
std::string cubePath(const std::string& name) { return "graphics/misc/cubemaps/" + name + "/batchTextures.brres"; }

}  // namespace

TEST_F(WorldShaderTest, GlassCubeMapCandidates) {
    struct Case {
        const char* what;
        const char* environment;
        CubeSets::State e, f, fallback;
        std::vector<std::string> tried;  // acquisitions in order
        bool cube, failed;
    };
    // Glass tries the environment's set, then the one named by the model's last path part ("car"
    // for "cars/car"), then the default. Sets that exists reports missing are skipped without
    // being acquired, but the default is acquired even when missing, and a missing or empty
    // default marks the shader failed.
    const Case cases[] = {
        {"the environment's set", "tst", CubeSets::present, CubeSets::present, CubeSets::present, {cubePath("tst")}, true, false},
        {"then the model's", "tst", CubeSets::missing, CubeSets::present, CubeSets::present, {cubePath("car")}, true, false},
        {"then the default", "tst", CubeSets::missing, CubeSets::missing, CubeSets::present, {cubePath("default")}, true, false},
        {"no environment name goes to the model's", "", CubeSets::present, CubeSets::present, CubeSets::present, {cubePath("car")}, true,
         false},
        {"a missing default fails", "tst", CubeSets::missing, CubeSets::missing, CubeSets::missing, {cubePath("default")}, false, true},
        {"an empty default fails", "tst", CubeSets::missing, CubeSets::missing, CubeSets::empty, {cubePath("default")}, false, true},
        {"an empty environment set ends the search", "tst", CubeSets::empty, CubeSets::present, CubeSets::present, {cubePath("tst")},
         false, false},
    };
    auto& glass = shader<wsShaderGlass>(191);  // pair 156
    ASSERT_EQ(glass.pairIndex(), 156);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CubeSets sets;
        sets.install();
        sets.sets = {{cubePath("tst"), c.e}, {cubePath("car"), c.f}, {cubePath("default"), c.fallback}};
        wsCubeMapSource::environmentName = c.environment;
        glass.prepareForModel("cars/car");
        EXPECT_EQ(sets.acquired, c.tried);
        EXPECT_EQ(glass.cube.texture != nullptr, c.cube);
        EXPECT_EQ(glass.cubeFailed, c.failed);
        sets.acquired.clear();
        glass.prepareForModel("cars/other");
        // Once a set is held or the search has failed, later models in the same level acquire
        // nothing.
        EXPECT_TRUE(sets.acquired.empty()) << "held or failed: no second search";
        glass.onLevelEnd();
        // Every handle acquired in the case has been released by level end, and the failed mark is
        // cleared with it.
        EXPECT_EQ(sets.held, 0);
        EXPECT_FALSE(glass.cubeFailed);
    }
}

TEST_F(WorldShaderTest, SeaAndShinyCubeMaps) {
    auto& sea = shader<wsShaderSea>(169);
    {
        CubeSets sets;
        sets.install();
        sets.sets = {{cubePath("tstWater"), CubeSets::present}, {cubePath("tst"), CubeSets::present}};
        wsCubeMapSource::environmentName = "tst";
        sea.prepareForModel("props/buoy");
        // The sea looks first for the environment name plus "Water".
        EXPECT_EQ(sets.acquired, std::vector<std::string>{cubePath("tstWater")}) << "the water set first";
        sea.onLevelEnd();
        sets.sets = {{cubePath("default"), CubeSets::present}};
        sets.acquired.clear();
        sea.prepareForModel("props/buoy");
        EXPECT_EQ(sets.acquired, std::vector<std::string>{cubePath("default")});
        sea.onLevelEnd();
        // An empty default: no cube map, and the next model tries again.
        sets.sets = {{cubePath("default"), CubeSets::empty}};
        sets.acquired.clear();
        sea.prepareForModel("props/buoy");
        sea.prepareForModel("props/buoy");
        // An empty default leaves no cube and no failure, so each model searches again, and
        // nothing stays held.
        EXPECT_EQ(sets.acquired.size(), 2u);
        EXPECT_FALSE(sea.cubeFailed);
        EXPECT_EQ(sets.held, 0);
        // A missing default fails until level end.
        sets.sets.clear();
        sets.acquired.clear();
        sea.prepareForModel("props/buoy");
        sea.prepareForModel("props/buoy");
        // A missing default fails once; the second model skips the search until level end clears
        // the mark.
        EXPECT_EQ(sets.acquired.size(), 1u);
        EXPECT_TRUE(sea.cubeFailed);
        sea.onLevelEnd();
        EXPECT_FALSE(sea.cubeFailed);
    }
    auto& shiny = shader<wsShaderShiny>(168);
    {
        CubeSets sets;
        sets.install();
        sets.sets = {{cubePath("kettle"), CubeSets::present}, {cubePath("teapot"), CubeSets::present}};
        shiny.prepareForModel("props/kettle");
        shiny.prepareForModel("props/teapot");
        // Shiny uses the model's own name, and only the first model of a level gets a search.
        EXPECT_EQ(sets.acquired, std::vector<std::string>{cubePath("kettle")}) << "one cube map a level";
        shiny.onLevelEnd();
        sets.acquired.clear();
        shiny.prepareForModel("props/teapot");
        EXPECT_EQ(sets.acquired, std::vector<std::string>{cubePath("teapot")});
        sets.acquired.clear();
        shiny.onLevelEnd();
        sets.sets.clear();
        sets.sets[cubePath("default")] = CubeSets::present;
        shiny.prepareForModel("props/lamp");
        // Shiny acquires the model's path directly, even though it is missing, and then falls back
        // to the default.
        EXPECT_EQ(sets.acquired, (std::vector<std::string>{cubePath("lamp"), cubePath("default")}));
        EXPECT_EQ(shiny.cube.texture, &sets.entry);
        shiny.onLevelEnd();
        EXPECT_EQ(sets.held, 0);
    }
}

TEST_F(WorldShaderTest, GlassBorrowsTheSceneTargetForTheLevel) {
    Targets targets;
    Texture* scene = texture(2, 2, {0, 0, 0, 0});
    targets.first = scene;
    rd->postEffectTargets = &targets;
    auto& glass = shader<wsShaderGlass>(119);  // pair 153
    ASSERT_EQ(glass.pairIndex(), 153);
    // addRef returns the new count, so addRef() - 1 paired with release reads the current count
    // without changing it.
    const uint32_t before = scene->addRef() - 1;
    scene->release();
    glass.onLevelBegin();
    glass.onLevelBegin();
    // A second onLevelBegin does not take another reference.
    EXPECT_EQ(scene->addRef() - 1, before + 1) << "one reference however often it begins";
    scene->release();
    // Losing the device drops the borrowed texture; a reset borrows the scene target again.
    glass.onDeviceLost();
    EXPECT_EQ(glass.borrowed, nullptr);
    EXPECT_TRUE(glass.onDeviceReset());
    EXPECT_EQ(glass.borrowed, scene);
    glass.begin(view);
    // begin binds the borrowed scene texture to stage 14.
    EXPECT_EQ(rd->textureCache[14], scene);
    wsShaderOverrides r;
    r.reflectionView = 2;
    targets.target = texture(1, 1, {0});
    g_overrides = &r;
    int context = 0;
    // With reflectionView 2 the object swaps stage 14 for the tag-2 target; with 12 Targets
    // returns null and the stage is cleared.
    glass.setObject(Matrix::identity(), reinterpret_cast<wsVisualContext*>(&context), nullptr, 0);
    EXPECT_EQ(rd->textureCache[14], targets.target);
    r.reflectionView = 12;
    glass.setObject(Matrix::identity(), reinterpret_cast<wsVisualContext*>(&context), nullptr, 0);
    EXPECT_EQ(rd->textureCache[14], nullptr);
    glass.onLevelEnd();
    EXPECT_EQ(scene->addRef() - 1, before) << "none left after level end";
    scene->release();
}

TEST_F(WorldShaderTest, GlassFacingPlusZShowsTheCubeFaceItReflects) {
    useSmallTarget(0xFF000000u);
    auto& glass = shader<wsShaderGlass>(193);  // pair 158, prelit cube
    ASSERT_EQ(glass.pairIndex(), 158);
    Texture* cube = nullptr;
    ASSERT_EQ(rd->device->createCubeTexture(1, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &cube), kOk);
    const uint32_t faces[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
    for (uint32_t f = 0; f < 6; ++f) cube->writeLevel(f, 0, reinterpret_cast<const uint8_t*>(&faces[f]), 4);
    textures.push_back(cube);
    wsTextureEntry entry;
    entry.texture = cube;
    glass.cube.texture = &entry;
    // Row 3 of the camera puts it at z = 2; the quad's normal is +1 in z, so the surface faces the
    // camera.
    view.camera.row[3] = elVec3(0, 0, 2);
    glass.begin(view);
    wsShader::disableFog(glass);
    rd->setTexture(0, texture(1, 1, {0xFF000000u}));
    litQuad(glass, nullptr, 0.5f, 1.0f);
    const uint32_t p = centre();
    EXPECT_NEAR(int((p >> 16) & 0xFF), 0, 2) << std::hex << p;
    EXPECT_NEAR(int((p >> 8) & 0xFF), 128, 2) << std::hex << p;
    EXPECT_NEAR(int(p & 0xFF), 128, 2) << std::hex << p;
    // Cleared so the shader keeps no pointer to this local entry.
    glass.cube.texture = nullptr;
}
