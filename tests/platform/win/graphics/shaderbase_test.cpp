// The shader base on real pairs: constant lookup, material parameters and
// their cache, fog, shadow map, alpha and skinning; the draw-primitive
// shader's pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/shaders/shader.h"
#include "support/shaderdevice.h"

using namespace hostgpu;

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

class ShaderBaseTest : public gfxtest::ShaderDeviceTest {
protected:
    wsMaterialParameter parameter(const char* name, int32_t type, float a, float b = 0, float c = 0, float d = 0) {
        wsMaterialParameter p;
        std::strncpy(p.name, name, sizeof p.name - 1);
        p.type = type;
        p.value[0] = a;
        p.value[1] = b;
        p.value[2] = c;
        p.value[3] = d;
        return p;
    }
};

struct Shadows : wsShadowMapSource {
    int32_t currentMapId() const override { return 7; }
    uint32_t mapCount() const override { return 2; }
    Texture* mapTexture(uint32_t i) const override { return maps[i]; }
    Texture* maps[2] = {};
};

struct Animation : wsMeshAnimationSource {
    uint32_t meshAnimationFlags(uint32_t) const override { return flags; }
    float sampleMeshProperty(uint32_t, uint32_t property, float) const override { return property == 3 ? 0.25f : 9.0f; }
    uint32_t flags = 8;
};

}  // namespace

TEST_F(ShaderBaseTest, FindConstantIsExactAndMaterialNamesAreNot) {
    wsShader* s = manager->getShader(45);  // NormalMap, pair 72
    ASSERT_NE(s, nullptr);
    EXPECT_NE(wsShader::findConstant("gFogParams", s->pixelTable), nullptr);
    EXPECT_EQ(wsShader::findConstant("gfogparams", s->pixelTable), nullptr);
    EXPECT_EQ(wsShader::findConstant("gFogParams", nullptr), nullptr);
    EXPECT_NE(s->specularPower, nullptr);

    wsMaterialParameter params[3] = {parameter("G_SPECULARPOWER", 2, 8.0f), parameter("unknownThing", 2, 1.0f),
                                      parameter("maskColor", 4, 1, 0, 0, 1)};
    wsShaderMaterial material;
    ASSERT_TRUE(material.setParameters(params, 3, 0, 3));
    s->bindMaterialParameters(material);
    EXPECT_EQ(params[0].pixelHandles[s->handleSlot], s->specularPower);
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(params[1].pixelHandles[slot], nullptr);
    // Pair 72 has no "maskColor": nothing is bound.
    EXPECT_EQ(params[2].pixelHandles[0], nullptr);
    // The skinned normal-mapped shader fills its own column.
    wsShader* skinned = manager->getShader(29);
    ASSERT_EQ(skinned->handleSlot, 1);
    skinned->bindMaterialParameters(material);
    EXPECT_EQ(params[0].pixelHandles[1], skinned->specularPower);
}

TEST_F(ShaderBaseTest, MaterialParametersAreSentOncePerMaterialAndSlot) {
    wsShader* s = manager->getShader(45);
    wsMaterialParameter params[4] = {parameter("g_specularPower", 2, 8.0f), parameter("g_specularColor", 3, 1, 2, 3, 4),
                                     parameter("g_ambientColor", 1, 1.0f), parameter("g_specularScale", 6, 1.0f)};
    wsShaderMaterial material;
    ASSERT_TRUE(material.setParameters(params, 4, 0, 4));
    // Handles by hand, so types 1 and 6 have one too.
    params[0].pixelHandles[0] = s->specularPower;
    params[1].pixelHandles[0] = s->specularColour;
    params[2].pixelHandles[0] = s->specularColour;
    params[3].pixelHandles[0] = s->specularScale;
    Device& d = *rd->device;
    wsShader::resetMaterialCache();
    uint64_t before = d.constantWrites;
    wsShader::applyMaterialParameters(*s, &material, false);
    EXPECT_EQ(d.constantWrites - before, 2u);  // SetFloat and SetVector; types 1 and 6 send nothing
    before = d.constantWrites;
    wsShader::applyMaterialParameters(*s, &material, false);
    EXPECT_EQ(d.constantWrites - before, 0u);
    wsShader::applyMaterialParameters(*s, &material, true);
    EXPECT_EQ(d.constantWrites - before, 2u);
    before = d.constantWrites;
    wsShader::resetMaterialCache();
    wsShader::applyMaterialParameters(*s, &material, false);
    EXPECT_EQ(d.constantWrites - before, 2u);
    // Another handle slot sends again.
    before = d.constantWrites;
    wsShader::applyMaterialParameters(*manager->getShader(29), &material, false);
    wsShader::applyMaterialParameters(*s, &material, false);
    EXPECT_EQ(d.constantWrites - before, 2u);
    // A null material or one without parameters is skipped.
    before = d.constantWrites;
    wsShader::applyMaterialParameters(*s, nullptr, false);
    wsShaderMaterial empty;
    wsShader::applyMaterialParameters(*s, &empty, false);
    EXPECT_EQ(d.constantWrites - before, 0u);
}

TEST_F(ShaderBaseTest, FogAlphaShadowAndSkinning) {
    Device& d = *rd->device;
    wsRenderView view;
    view.fogParams[0][0] = 3.0f;
    // Pair 130 has all three fog constants; drop one to see the others still set.
    wsShader* sky = manager->getShader(133);
    ASSERT_NE(sky->fogParams, nullptr);
    sky->fogParams = nullptr;
    uint64_t before = d.constantWrites;
    wsShader::setFogConstants(0, *sky, view);
    EXPECT_EQ(d.constantWrites - before, 2u);
    before = d.constantWrites;
    wsShader::disableFog(*sky);
    EXPECT_EQ(d.constantWrites - before, 2u);

    // Shadow map: none, or an index past the maps, binds the blank texture on
    // stage 15 and leaves "shadowMapPos" alone.
    wsShader* lit = manager->getShader(45);
    ASSERT_NE(lit->shadowMapPos, nullptr);
    Shadows shadows;
    Texture* map = nullptr;
    ASSERT_EQ(d.createTexture(4, 4, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &map), kOk);
    shadows.maps[0] = shadows.maps[1] = map;
    rd->shadowMaps = &shadows;
    before = d.constantWrites;
    wsShader::setShadowMap(nullptr, *lit);
    EXPECT_EQ(d.constantWrites - before, 0u);
    EXPECT_EQ(rd->textureCache[15], rd->blankTexture);
    EXPECT_EQ(rd->samplerMinFilter[15], TEXF_LINEAR);
    wsShadowObject object;
    object.radius = 2.0f;
    object.mapId = 7;
    object.mapIndex = 2;  // at the map count
    wsShader::setShadowMap(&object, *lit);
    EXPECT_EQ(rd->textureCache[15], rd->blankTexture);
    object.mapIndex = 1;
    wsShader::setShadowMap(&object, *lit);
    EXPECT_EQ(rd->textureCache[15], map);
    object.mapId = 6;  // another generation's map
    wsShader::setShadowMap(&object, *lit);
    EXPECT_EQ(rd->textureCache[15], rd->blankTexture);
    rd->shadowMaps = nullptr;
    rd->setTexture(15, nullptr);
    map->release();

    // Skinning: count 0 sends nothing; more joints than the palette are cut.
    wsShader* skinned = manager->getShader(28);  // pair 51, 78 joints
    ASSERT_NE(skinned->skinMatrixArray, nullptr);
    std::vector<Matrix> joints(100, Matrix::identity());
    before = d.constantWrites;
    skinned->setSkinMatrices(joints.data(), 0);
    skinned->setSkinMatrices(nullptr, 4);
    EXPECT_EQ(d.constantWrites - before, 0u);
    skinned->setSkinMatrices(joints.data(), 100);
    EXPECT_EQ(d.constantWrites - before, 1u);

    // Animated alpha: flag 8 multiplies by the sampled property 3.
    Animation animation;
    before = d.constantWrites;
    lit->setAlphaFromAnimation(&animation, 0, 1.0f, 0.5f);
    lit->setAlphaFromAnimation(nullptr, 0, 1.0f, 0.5f);
    EXPECT_EQ(d.constantWrites - before, 2u);
    // Shaders without the common handles ignore alpha.
    before = d.constantWrites;
    manager->getShader(1)->setAlpha(0.5f);
    manager->getShader(1)->setSkinMatrices(joints.data(), 4);
    EXPECT_EQ(d.constantWrites - before, 0u);
    EXPECT_STREQ(manager->getShader(7)->name(), "DrawPrim");
}

TEST_F(ShaderBaseTest, ParameterRecordsAreReadBoundedAndRangesChecked) {
    uint8_t record[96];
    std::memset(record, 'A', sizeof record);  // a name with no terminator
    record[76] = 3;
    record[77] = record[78] = record[79] = 0;
    const float value[4] = {1.5f, 2.5f, 3.5f, 4.5f};
    std::memcpy(record + 80, value, 16);
    wsMaterialParameter p;
    ASSERT_TRUE(wsMaterialParameter::read(record, sizeof record, p));
    EXPECT_EQ(std::strlen(p.name), 43u);
    EXPECT_EQ(p.type, 3);
    EXPECT_EQ(p.value[3], 4.5f);
    EXPECT_FALSE(wsMaterialParameter::read(record, 95, p));

    wsMaterialParameter array[4];
    wsShaderMaterial m;
    EXPECT_TRUE(m.setParameters(array, 4, 1, 3));
    EXPECT_EQ(m.parameterCount, 3u);
    for (const auto& [first, count] : std::vector<std::pair<uint32_t, uint32_t>>{{2, 3}, {5, 0xFFFFFFFFu}, {0xFFFFFFFFu, 2}, {0, 5}}) {
        EXPECT_FALSE(m.setParameters(array, 4, first, count)) << first << " " << count;
        EXPECT_EQ(m.parameterCount, 0u);
        EXPECT_EQ(m.parameters, nullptr);
    }
}

TEST_F(ShaderBaseTest, DrawPrimitiveQuadLandsInItsColourAndFogs) {
    useSmallTarget(0xFF000000u);
    wsRenderView view;
    view.viewProjection = Matrix::identity();
    wsShaderDrawPrim* prim = static_cast<wsShaderDrawPrim*>(manager->getShader(8));  // pair 6: vertex colour with fog
    ASSERT_EQ(prim->pairIndex(), 6);
    // A draw without a texture of its own has the blank white one, as the
    // geometry buffer binds it.
    rd->setTexture(0, rd->blankTexture);
    prim->begin(view);
    prim->setObject(Matrix::identity(), nullptr, nullptr, 0);
    // Clip-space quad over the left half, in red.
    const gfxtest::QuadVertex left[4] = {{-1, 1, 0.5f, 0, 0, 0xFFFF0000u}, {0, 1, 0.5f, 0, 0, 0xFFFF0000u},
                                         {-1, -1, 0.5f, 0, 0, 0xFFFF0000u}, {0, -1, 0.5f, 0, 0, 0xFFFF0000u}};
    drawQuad(left);
    std::vector<uint32_t> pixels = readTarget();
    EXPECT_EQ(pixels[5 * kSize + 3], 0xFFFF0000u);
    EXPECT_EQ(pixels[5 * kSize + kSize / 2 - 1], 0xFFFF0000u);
    EXPECT_EQ(pixels[5 * kSize + kSize / 2], 0xFF000000u);
    EXPECT_EQ(pixels[20 * kSize + 28], 0xFF000000u);

    // Fog from depth 0 to 1 in blue: w = 1 is the fog end, so the quad is the fog colour.
    view.fog.enabled[0] = 1;
    view.fog.start[0] = 0.0f;
    view.fog.end[0] = 1.0f;
    view.fog.height[0] = 3.4028235e38f;
    const float blue[4] = {0, 0, 1, 1};
    std::memcpy(view.fog.colour[0], blue, sizeof blue);
    view.aspect = 1.0f;
    view.fieldOfView = 90.0f;
    view.nearPlane = 1.0f;
    view.farPlane = 10.0f;
    Matrix viewProjection = view.viewProjection;
    rd->buildViewMatrices(view, false);
    view.viewProjection = viewProjection;
    prim->begin(view);
    prim->setObject(Matrix::identity(), nullptr, nullptr, 0);
    const gfxtest::QuadVertex right[4] = {{0, 1, 0.5f, 0, 0, 0xFFFF0000u}, {1, 1, 0.5f, 0, 0, 0xFFFF0000u},
                                          {0, -1, 0.5f, 0, 0, 0xFFFF0000u}, {1, -1, 0.5f, 0, 0, 0xFFFF0000u}};
    drawQuad(right);
    pixels = readTarget();
    EXPECT_EQ(pixels[5 * kSize + 3], 0xFFFF0000u);
    EXPECT_EQ(pixels[5 * kSize + 24], 0xFF0000FFu);
}

// The plain particles' shader shows their sheet: each pixel is the sheet's
// texel times the vertex colour, its clear texels clear, not one flat quad of
// the vertex colour.
TEST_F(ShaderBaseTest, ParticleShaderDrawsItsSheetTimesTheVertexColour) {
    useSmallTarget(0xFF000000u);
    hostgpu::Texture* sheet = nullptr;
    ASSERT_EQ(rd->device->createTexture(8, 1, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &sheet), kOk);
    // Left half opaque green, right half clear white.
    const uint32_t texels[8] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u,
                                0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};
    sheet->writeLevel(0, 0, reinterpret_cast<const uint8_t*>(texels), sizeof texels);
    rd->setTexture(0, sheet);
    rd->setSamplerFilter(0, TEXF_POINT, TEXF_POINT, TEXF_NONE, 0.0f, 1);
    rd->setSamplerAddress(0, TADDRESS_CLAMP, TADDRESS_CLAMP);
    wsRenderView view;
    view.viewProjection = Matrix::identity();
    wsShaderDrawPrim* prim = static_cast<wsShaderDrawPrim*>(manager->getShader(8));
    prim->begin(view);
    prim->setObject(Matrix::identity(), nullptr, nullptr, 0);
    // A quad over the whole target in half-grey, its texture running left to right.
    const gfxtest::QuadVertex quad[4] = {{-1, 1, 0.5f, 0, 0, 0xFF808080u}, {1, 1, 0.5f, 1, 0, 0xFF808080u},
                                         {-1, -1, 0.5f, 0, 1, 0xFF808080u}, {1, -1, 0.5f, 1, 1, 0xFF808080u}};
    drawQuad(quad);
    const std::vector<uint32_t> pixels = readTarget();
    rd->setTexture(0, nullptr);
    sheet->release();
    const uint32_t left = pixels[16 * kSize + 4], right = pixels[16 * kSize + 28];
    EXPECT_EQ(channel(left, 24), 255);
    EXPECT_EQ(channel(left, 16), 0);
    EXPECT_NEAR(channel(left, 8), 128, 2);
    EXPECT_EQ(channel(left, 0), 0);
    EXPECT_EQ(channel(right, 24), 0) << std::hex << right;
    EXPECT_NEAR(channel(right, 16), 128, 2);
}
