// The car's lamp, wheel-blur and window shaders on real pairs: the
// constants and states their operations write and the pixels they draw.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "platform/host/gpu/gl.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/shaders/shadercar.h"
#include "support/shaderdevice.h"

using namespace hostgpu;

// Returns the options AddressSanitizer reads at startup; "detect_leaks=0" turns off leak reports
// for the whole test binary.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// The overrides record handed back for every visual context. Each test points it at its own stack
// record before setObject, and TearDown sets it back to null so no later test sees a dead record.
wsShaderOverrides* g_record = nullptr;
// Installed as wsShader::overridesOf in SetUp. It ignores its argument, so a null context and
// context() both get g_record. The shaders treat a null context as "no record" only where their
// own code checks it.
wsShaderOverrides* recordOf(wsVisualContext*) { return g_record; }

// Post-effect targets with a fixed 32 by 32 size. The first target texture is what shaders borrow
// in onLevelBegin, and tests compare borrowed.texture against it. No view tag has a texture, and
// every player scale is 1.
struct Targets : wsPostEffectTargets {
    void targetSize(uint32_t& w, uint32_t& h) const override { w = 32, h = 32; }
    Texture* firstTargetTexture() const override { return first; }
    Texture* viewTagTexture(int32_t) const override { return nullptr; }
    float playerScale(int32_t) const override { return 1.0f; }
    Texture* first = nullptr;
};

// Texture sets by path for the car shaders: loaded with named entries,
// loaded but empty, or missing (absent from the map).
struct CarSets {
    // One loaded set: an ordered list of name and entry pairs. The first hook returns element 0,
    // and the find hook scans the list in order.
    struct Set {
        std::vector<std::pair<std::string, wsTextureEntry*>> textures;
    };
    // Keyed by full path. std::map nodes keep their address while other entries are added, so the
    // Set pointers returned by acquire stay valid for the fixture's life.
    std::map<std::string, Set> sets;
    // Every path asked for, in order, including paths with no set. Tests compare this list to see
    // exactly what a preparation loaded.
    std::vector<std::string> acquired;
    // Successful acquires minus releases. A path with no set does not count, so this is the number
    // of sets the code under test still holds.
    int held = 0;

    // A function-local static lets the captureless lambdas below, which must convert to plain
    // function pointers, reach the installed instance. Only the last installed CarSets is
    // reachable.
    static CarSets*& active() {
        static CarSets* sets = nullptr;
        return sets;
    }
    void install() {
        active() = this;
        // Logs the path first, then returns null for an absent path without touching held. A
        // present path bumps held and returns its Set as the opaque handle.
        wsCarTextureSource::acquire = [](const char* path) -> void* {
            CarSets& c = *active();
            c.acquired.push_back(path);
            auto it = c.sets.find(path);
            if (it == c.sets.end()) return nullptr;
            ++c.held;
            return &it->second;
        };
        // Name lookup ignores case through strcasecmp. For example, "gloss_green" finds
        // "Gloss_Green" and "BLUE" finds "blue"; the first match wins.
        wsCarTextureSource::find = [](void* set, const char* name) -> wsTextureEntry* {
            for (auto& [n, e] : static_cast<Set*>(set)->textures)
                if (strcasecmp(n.c_str(), name) == 0) return e;
            return nullptr;
        };
        // Returns the first entry of the set regardless of its name, or null for a set loaded with
        // no entries.
        wsCarTextureSource::first = [](void* set) -> wsTextureEntry* {
            Set* s = static_cast<Set*>(set);
            return s->textures.empty() ? nullptr : s->textures[0].second;
        };
        // Decrements held for any handle; it does not check which set is released.
        wsCarTextureSource::release = [](void*) { --active()->held; };
    }
    // Retired sets are released first, while this object's release hook is still installed, so
    // their releases land in held. Only then are all six hooks cleared, so no later test can call
    // into a destroyed fixture.
    ~CarSets() {
        wsCarTextureSource::releaseRetired();
        wsCarTextureSource::acquire = nullptr;
        wsCarTextureSource::find = nullptr;
        wsCarTextureSource::first = nullptr;
        wsCarTextureSource::release = nullptr;
        wsCarTextureSource::recordOf = nullptr;
        wsCarTextureSource::modelNameOf = nullptr;
        active() = nullptr;
    }
};

// Draws and reads back the car shaders on the shared shader device. Overrides come from g_record
// through the overridesOf hook, and uniforms are read straight from the GL programs.
class CarShaderTest : public gfxtest::ShaderDeviceTest {
protected:
    // If the base setup failed fatally, rd and manager must not be touched. Otherwise the previous
    // overridesOf is saved so TearDown can put it back.
    void SetUp() override {
        gfxtest::ShaderDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        view.viewProjection = Matrix::identity();
        saved = wsShader::overridesOf;
        wsShader::overridesOf = &recordOf;
    }
    // Detaches postEffectTargets, because tests point it at stack objects that are gone once the
    // test ends. It also releases every texture made through texture() before the base fixture
    // tears the device down.
    void TearDown() override {
        wsShader::overridesOf = saved;
        g_record = nullptr;
        rd->postEffectTargets = nullptr;
        for (Texture* t : textures) t->release();
        gfxtest::ShaderDeviceTest::TearDown();
    }
    // Reads a uniform back from the pixel or vertex program. Every slot starts at -12345, so a
    // value the read did not fill stands out. The size passed to glGetnUniformfv is in bytes,
    // floats times 4. Array elements are named as "name[i]".
    std::vector<float> value(const wsShader& s, bool pixel, const char* name, int floats = 4) {
        std::vector<float> out(size_t(floats), -12345.0f);
        const Shader* shader = pixel ? s.pixelShader : s.vertexShader;
        const GLint location = glGetUniformLocation(shader->glProgram(), name);
        EXPECT_GE(location, 0) << name;
        if (location >= 0) glGetnUniformfv(shader->glProgram(), location, GLsizei(floats * 4), out.data());
        return out;
    }
    // Only as many components are compared as want lists. got must therefore hold at least that
    // many, which value() guarantees when floats is at least the list length.
    static void expectVector(const std::vector<float>& got, std::initializer_list<float> want, float tolerance = 1e-5f) {
        size_t i = 0;
        for (float w : want) {
            EXPECT_NEAR(got[i], w, tolerance) << "component " << i;
            ++i;
        }
    }
    // Makes a one-level managed ARGB texture and writes argb into level 0, argb.size() times 4
    // bytes. The caller must pass w times h values. The texture is kept so TearDown releases it.
    Texture* texture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
        Texture* t = nullptr;
        EXPECT_EQ(rd->device->createTexture(w, h, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), kOk);
        t->writeLevel(0, 0, reinterpret_cast<const uint8_t*>(argb.data()), argb.size() * 4);
        textures.push_back(t);
        return t;
    }
    // An unchecked static_cast: the kind must really be a T. Most tests assert pairIndex() right
    // after to catch a wrong kind.
    template <class T>
    T& shader(int32_t kind) {
        return *static_cast<T*>(manager->getShader(kind));
    }
    // The address of an int, used only as a non-null context distinct from nullptr. recordOf never
    // looks at it.
    wsVisualContext* context() { return reinterpret_cast<wsVisualContext*>(&contextWord); }
    // A quad over the whole target: depth 0.5, white vertex colour, texture coordinates running
    // from 0 to 1 across it, and the identity object matrix.
    void quad(wsShader& s, wsVisualContext* c) {
        s.setObject(Matrix::identity(), c, nullptr, 0);
        const gfxtest::QuadVertex q[4] = {
            {-1, 1, 0.5f, 0, 0, 0xFFFFFFFFu}, {1, 1, 0.5f, 1, 0, 0xFFFFFFFFu}, {-1, -1, 0.5f, 0, 1, 0xFFFFFFFFu}, {1, -1, 0.5f, 1, 1, 0xFFFFFFFFu}};
        drawQuad(q);
    }
    // The pixel at the target's middle with alpha masked off, so results compare as 0xRRGGBB.
    uint32_t centre() { return readTarget()[size_t(kSize / 2) * kSize + kSize / 2] & 0xFFFFFFu; }

    wsRenderView view;
    std::vector<Texture*> textures;
    int contextWord = 0;
    // The overridesOf hook in place before SetUp, restored in TearDown.
    wsShaderOverrides* (*saved)(wsVisualContext*) = nullptr;
};

}  // namespace

TEST_F(CarShaderTest, LampColourBlendingAndRestore) {
    auto& lamp = shader<wsShaderCarLights>(111);
    ASSERT_EQ(lamp.pairIndex(), 130);
    wsShaderOverrides r;
    // The expected value treats the word as RGBA and multiplies each colour by alpha. For
    // 0xFF800040, alpha is 0x40/255 = 0.25098, red is 1 × 0.25098, green is 0.50196 × 0.25098 =
    // 0.12598, blue is 0, and w is the alpha.
    r.lampColours[0] = 0xFF800040u;
    g_record = &r;
    lamp.begin(view);
    lamp.setObject(Matrix::identity(), context(), nullptr, 0);
    expectVector(value(lamp, true, "lightColour"), {0.25098f, 0.12598f, 0.0f, 0.25098f});
    // While the lamp is drawn, blending is additive: source colour times source plus the
    // destination. end() must restore the usual source-alpha blend checked below.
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
    // The translation row is (1, 2, 3), and the test expects cameraPos to come out with y negated.
    view.viewMatrix.m[3][0] = 1, view.viewMatrix.m[3][1] = 2, view.viewMatrix.m[3][2] = 3;
    blur.begin(view);
    expectVector(value(blur, false, "cameraPos"), {1, -2, 3, 0});
    wsShaderOverrides r;
    // This is shader kind 118, wheel 1, so it reads wheelBlur[1] into the alpha (128/255) and
    // wheelScroll[0] into the x translation. mudLevels[0] becomes g_dirtScale.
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
    // The expected tint mixes the two metal colours by metalBlend: (1,0,0) × 0.75 + (0,0,1) × 0.25
    // = (0.75, 0, 0.25), with the blur alpha kept.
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
    // Binding a material that has a g_materialIndex parameter sets flagMaterialIndex. With that
    // material, setObject leaves the disc white despite metalOverride.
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
    // Per glass kind: the diffuse and reflectiveness that begin() writes.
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
    // A one-texel red scene as the first target. Kind 105 borrows it at onLevelBegin and drops it
    // at onLevelEnd.
    targets.first = texture(1, 1, {0xFFFF0000u});
    rd->postEffectTargets = &targets;
    auto& clear = shader<wsShaderCarGlass>(105);
    clear.onLevelBegin();
    EXPECT_EQ(clear.borrowed.texture, targets.first);
    useSmallTarget(0xFF000000u);
    clear.begin(view);
    // Fog is switched off so the centre pixel depends only on glass and scene.
    wsShader::disableFog(clear);
    quad(clear, nullptr);
    const uint32_t p = centre();
    // Expected red is 255 × 0.125 + 255 × 0.09375 × 0.25, about 37, and green about 6, each within
    // 3.
    EXPECT_NEAR(int(p >> 16), int(255 * 0.125f + 255 * 0.09375f * 0.25f), 3);
    EXPECT_NEAR(int((p >> 8) & 0xFF), int(255 * 0.09375f * 0.25f), 3);
    clear.onLevelEnd();
    EXPECT_EQ(clear.borrowed.texture, nullptr);
}

TEST_F(CarShaderTest, LampsAddTheirColourToTheBackground) {
    auto& lamp = shader<wsShaderCarLights>(112);
    wsShaderOverrides r;
    // Read as RGBA, this is alpha 0xFF and pure green. Under the additive blend, the green adds
    // onto the 0x40 red background, giving 0x40FF00.
    r.lampColours[1] = 0x00FF00FFu;
    g_record = &r;
    useSmallTarget(0xFF400000u);
    rd->setRenderState(RS_ALPHABLENDENABLE, 1);
    lamp.begin(view);
    wsShader::disableFog(lamp);
    lamp.setAlpha(1.0f);
    // The blank texture on stage 0 keeps the sample from altering the lamp colour.
    rd->setTexture(0, rd->blankTexture);
    quad(lamp, context());
    lamp.end();
    EXPECT_EQ(centre(), 0x40FF00u) << "the background's red stays, the lamp's green is added";
}

TEST_F(CarShaderTest, BodiesDrawTheirColoursNotMagenta) {
    // Each body shader on its real pair over a grey background: the livery
    // shows its livery texture, the painted body its paint colour, bare
    // metal its metal colour, and the paint layer the paint set's texture.
    CarSets sets;
    // Installs the set hooks so the paint-layer case can load the paint set and find its entry by
    // name.
    sets.install();
    wsTextureEntry paintEntry;
    paintEntry.texture = texture(1, 1, {0xFF00C000u});
    sets.sets["graphics/paint/batchTextures.brres"].textures = {{"Gloss_Green", &paintEntry}};
    wsTextureEntry liveryEntry;
    liveryEntry.texture = texture(1, 1, {0xFF2050E0u});

    // White ambient light on the first slot.
    view.ambientColours[0][0] = view.ambientColours[0][1] = view.ambientColours[0][2] = 1.0f;
    struct Case {
        const char* what;
        int32_t kind, pair;
        uint32_t want;  // 0xRRGGBB
    };
    const Case cases[] = {
        {"livery", 91, 119, 0x2050E0u},
        {"painted body", 94, 122, 0xE01010u},
        {"bare metal", 96, 124, 0x808080u},
        {"paint layer", 101, 128, 0x00C000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wsShader& s = *manager->getShader(c.kind);
        ASSERT_EQ(s.pairIndex(), c.pair);
        wsShaderOverrides r;
        r.liveryTexture.entry = &liveryEntry;
        r.paintOverride = true;
        for (int i = 0; i < 3; ++i) {
            r.paintColours[i][0] = 224.0f / 255.0f;
            r.paintColours[i][1] = r.paintColours[i][2] = 16.0f / 255.0f;
        }
        r.metalOverride = true;
        r.metalColours[0][0] = r.metalColours[0][1] = r.metalColours[0][2] = 128.0f / 255.0f;
        r.metalColours[1][0] = r.metalColours[1][1] = r.metalColours[1][2] = 128.0f / 255.0f;
        // Lower case on purpose: the entry is "Gloss_Green", and the find hook ignores case.
        r.paintTextureNames[1] = "gloss_green";
        r.dirtColour[3] = 0.0f;
        g_record = &r;
        wsShaderMaterial m;
        // Lets each kind classify a fresh material. For the paint layer this is where the paint
        // set is acquired, and onLevelEnd below gives it back.
        s.classifyMaterial(m);
        useSmallTarget(0xFF404040u);
        // Every stage starts bound to the blank texture, so stages the shader samples but the case
        // does not set still have a texture.
        for (uint32_t stage = 0; stage < 8; ++stage) rd->setTexture(stage, rd->blankTexture);
        s.begin(view);
        wsShader::disableFog(s);
        s.setAlpha(1.0f);
        quad(s, context());
        const uint32_t p = centre();
        // Magenta is what the test reads as no body being written at all.
        EXPECT_NE(p, 0xFF00FFu) << "magenta: no written body";
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int((p >> shift) & 0xFF), int((c.want >> shift) & 0xFF), 8) << std::hex << p << " channel " << shift;
        s.onLevelEnd();
    }
}

TEST_F(CarShaderTest, LiveryBeginDefaultsAndLightOverrides) {
    auto& livery = shader<wsShaderCarLivery>(94);  // painted body, pair 122
    ASSERT_EQ(livery.pairIndex(), 122);
    // Kind 94 is named "CarPaintDamage" with sort priority 64. A livery constructed with arguments
    // 0 and 5 reports "Invalid".
    EXPECT_STREQ(livery.name(), "CarPaintDamage");
    EXPECT_EQ(livery.sortPriority(), 64);
    wsShaderCarLivery invalid(*manager, 0, 5);
    EXPECT_STREQ(invalid.name(), "Invalid");

    view.reflectionScale = 0.5f;
    for (int k = 0; k < 3; ++k) {
        // Light k points along axis k. Its diffuse red is 0.1 × (k + 1) and its specular green is
        // 0.2 × (k + 1), so each light's values can be told apart below.
        view.lightDirections[k][k] = 1.0f;
        view.diffuseColours[k][0] = 0.1f * float(k + 1);
        view.specularColours[k][1] = 0.2f * float(k + 1);
    }
    livery.begin(view);
    EXPECT_FLOAT_EQ(value(livery, true, "g_reflectionStrength", 1)[0], 0.2f);
    EXPECT_FLOAT_EQ(value(livery, true, "g_reflectionAmbient", 1)[0], 0.15f);
    EXPECT_FLOAT_EQ(value(livery, true, "g_reflectionFalloff", 1)[0], 0.75f);
    expectVector(value(livery, true, "g_dirtColor"), {0.7f, 0.6f, 0.1f, 1.0f});
    EXPECT_FLOAT_EQ(value(livery, true, "g_specularPower", 1)[0], 16.0f);
    expectVector(value(livery, true, "g_reflectionHDR"), {0, 1, 1, 1});
    expectVector(value(livery, true, "g_color2"), {1, 1, 1, 1});
    EXPECT_FLOAT_EQ(value(livery, true, "g_damageScale", 1)[0], 1.0f);

    // No record: the view's lights. Lights 1 and 3 overridden (bits 1 and 4).
    livery.setObject(Matrix::identity(), nullptr, nullptr, 0);
    // Light 1's view direction (0, 1, 0) arrives negated as (0, -1, 0).
    expectVector(value(livery, false, "modelSpaceLightDir2"), {0, -1, 0, 0});
    expectVector(value(livery, true, "lightDiffuse[1]"), {0.2f, 0, 0, 0});
    wsShaderOverrides r;
    // Mask bits 1 and 4 select lights 0 and 2. Light 0 becomes (0, 2, 0), giving (0, -2, 0); light
    // 2 becomes (0, 0, 3), giving (0, 0, -3); light 1 keeps the view's values.
    r.lightOverrideMask = 1 | 4;
    r.lightDirectionOverrides[0][1] = 2.0f;
    r.lightDirectionOverrides[2][2] = 3.0f;
    r.lightDiffuseOverrides[0][0] = 0.9f;
    r.lightSpecularOverrides[2][3] = 0.8f;
    g_record = &r;
    livery.setObject(Matrix::identity(), context(), nullptr, 0);
    expectVector(value(livery, false, "modelSpaceLightDir"), {0, -2, 0, 0});
    expectVector(value(livery, false, "modelSpaceLightDir2"), {0, -1, 0, 0});
    expectVector(value(livery, false, "modelSpaceLightDir3"), {0, 0, -3, 0});
    expectVector(value(livery, true, "lightDiffuse[0]"), {0.9f, 0, 0, 0});
    expectVector(value(livery, true, "lightDiffuse[1]"), {0.2f, 0, 0, 0});
    expectVector(value(livery, true, "lightSpecular[2]"), {0, 0, 0, 0.8f});
    // Directions go into model space: a quarter turn about y takes x to -z.
    Matrix turn = Matrix::zero();
    // With the mask cleared, light 0 from the view is (1, 0, 0). The expected (0, 0, -1) is that
    // direction taken through the inverse (transpose) of turn, giving (0, 0, 1), and then negated.
    turn.m[0][2] = -1, turn.m[1][1] = 1, turn.m[2][0] = 1, turn.m[3][3] = 1;
    r.lightOverrideMask = 0;
    livery.setObject(turn, context(), nullptr, 0);
    expectVector(value(livery, false, "modelSpaceLightDir"), {0, 0, -1, 0});

    // A new record forces the material's values back; the same record twice does not.
    wsMaterialParameter colour;
    // Upper case binds to "g_color1", because material names match ignoring case.
    std::strcpy(colour.name, "G_COLOR1");
    colour.type = 4;
    colour.value[0] = 0.25f;
    wsShaderMaterial m;
    ASSERT_TRUE(m.setParameters(&colour, 1, 0, 1));
    livery.bindMaterialParameters(m);
    wsShaderOverrides other;
    // The first setObject with a record it has not seen writes the material's 0.25. After
    // setPixelVector writes 9s, the same record leaves them in place. Switching back to r counts
    // as new and rewrites 0.25.
    g_record = &other;
    livery.setObject(Matrix::identity(), context(), &m, 0);
    expectVector(value(livery, true, "g_color1"), {0.25f, 0, 0, 0});
    livery.setPixelVector(livery.colours[1], 9, 9, 9, 9);
    livery.setObject(Matrix::identity(), context(), &m, 0);
    expectVector(value(livery, true, "g_color1"), {9, 9, 9, 9});
    g_record = &r;
    livery.setObject(Matrix::identity(), context(), &m, 0);
    expectVector(value(livery, true, "g_color1"), {0.25f, 0, 0, 0});
}

TEST_F(CarShaderTest, PaintAndMetalColoursByVariant) {
    wsMaterialParameter index;
    std::strcpy(index.name, "g_materialIndex");
    index.type = 2;
    index.value[0] = 1.0f;
    wsShaderMaterial marked;
    ASSERT_TRUE(marked.setParameters(&index, 1, 0, 1));
    struct Case {
        int32_t kind, pair;
        bool paintOverride, metalOverride, markedMaterial;
        float colour0, tightness;  // red of g_color0 and g_tightness afterwards
    };
    // Columns: the kind, its pair, paintOverride, metalOverride, whether the marked material is
    // used, and the expected red of g_color0 and g_tightness.
    const Case cases[] = {
        {94, 122, true, true, false, 0.5f, 0.3f},     // paint applies to the painted body
        {94, 122, false, true, false, 1.0f, 0.0f},    // without paintOverride the defaults stay
        {96, 124, true, true, false, 0.75f, 0.6f},    // metal variant: metal colours, never paint
        {96, 124, true, true, true, 1.0f, 0.0f},      // a marked material keeps its own
        {98, 126, false, false, false, 1.0f, 0.0f},   // metal without metalOverride
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto& s = shader<wsShaderCarLivery>(c.kind);
        ASSERT_EQ(s.pairIndex(), c.pair);
        wsShaderOverrides r;
        r.paintOverride = c.paintOverride;
        r.metalOverride = c.metalOverride;
        r.paintColours[0][0] = 0.5f;
        r.tightness = 0.3f;
        r.metalColours[0][0] = 0.75f;
        r.metalBlend = 0.6f;
        // Both lists are indexed by piece. Piece 1 gives mud 0.125 and scratch 0.25, and piece 7
        // is past both lists, so both read 0.
        r.mudLevels = {0.0f, 0.125f};
        r.scratchLevels = {0.0f, 0.25f};
        g_record = &r;
        wsShaderMaterial plain;
        wsShaderMaterial& m = c.markedMaterial ? marked : plain;
        s.bindMaterialParameters(m);
        s.begin(view);
        s.setObject(Matrix::identity(), context(), &m, 1);
        EXPECT_FLOAT_EQ(value(s, true, "g_color0")[0], c.colour0);
        EXPECT_FLOAT_EQ(value(s, true, "g_tightness", 1)[0], c.tightness);
        // Unskinned: mud and scratch of the piece; 0 past the lists.
        expectVector(value(s, false, "g_mudScratch"), {0.125f, 0.25f, 0.5f, 0});
        expectVector(value(s, true, "mudScratchChromeBlend"), {0.125f, 0.25f, 0.5f, 0});
        s.setObject(Matrix::identity(), context(), &m, 7);
        expectVector(value(s, false, "g_mudScratch"), {0, 0, 0.5f, 0});
    }
    EXPECT_TRUE(marked.flags & wsShaderMaterial::flagMaterialIndex);
}

TEST_F(CarShaderTest, SkinnedMudAndScratchArrays) {
    auto& s = shader<wsShaderCarLivery>(95);  // painted body, skinned, pair 123
    ASSERT_EQ(s.pairIndex(), 123);
    // Seventy joints is more than the 40 array entries the pair takes, so the cut at the pair's
    // size is exercised.
    std::vector<Matrix> joints(70, Matrix::identity());
    wsShaderOverrides r;
    r.mudLevels = {0.1f, 0.2f, 0.3f};
    r.scratchLevels = {0.4f, 0.5f};
    // Mesh 1: 70 joints, joint i on piece i % 3 (piece 2 has no scratch entry).
    r.pieceJoints.resize(2);
    // Joint i sits on piece i % 3. So g_mudArray[38] is piece 2 (0.3), [39] is piece 0 (0.1), and
    // any joint on piece 2 has no scratch entry.
    for (int32_t i = 0; i < 70; ++i) r.pieceJoints[1].push_back(i % 3);
    g_record = &r;
    s.begin(view);
    // Without a record: zeros.
    s.setSkinMatrices(joints.data(), 70, 1, nullptr);
    EXPECT_EQ(value(s, false, "g_mudArray[39]", 1)[0], 0.0f);
    s.setSkinMatrices(joints.data(), 70, 1, context());
    EXPECT_FLOAT_EQ(value(s, false, "g_mudArray[0]", 1)[0], 0.1f);
    EXPECT_FLOAT_EQ(value(s, false, "g_mudArray[38]", 1)[0], 0.3f);
    EXPECT_FLOAT_EQ(value(s, false, "g_mudArray[39]", 1)[0], 0.1f);
    EXPECT_FLOAT_EQ(value(s, false, "g_scratchArray[1]", 1)[0], 0.5f);
    // Piece 2 is past the two scratch levels, so the slot keeps what the null-context call wrote,
    // 0.
    EXPECT_EQ(value(s, false, "g_scratchArray[2]", 1)[0], 0.0f) << "out of the list: the value of the previous call";
    // The static array is filled for 64 joints: joint 63 is on piece 0, giving 0.1, even though
    // the program only takes 40.
    EXPECT_FLOAT_EQ(wsShaderCarLivery::mudArray[63], 0.1f) << "64 values handed over, the pair takes 40";
    // Joints whose piece is out of range keep the previous call's values.
    r.mudLevels = {0.9f};
    s.setSkinMatrices(joints.data(), 70, 1, context());
    EXPECT_FLOAT_EQ(value(s, false, "g_mudArray[0]", 1)[0], 0.9f);
    EXPECT_FLOAT_EQ(value(s, false, "g_mudArray[1]", 1)[0], 0.2f);
    EXPECT_FLOAT_EQ(value(s, false, "g_mudArray[2]", 1)[0], 0.3f);
    // Without a record: zeros again.
    g_record = nullptr;
    s.setSkinMatrices(joints.data(), 70, 1, context());
    EXPECT_EQ(value(s, false, "g_mudArray[1]", 1)[0], 0.0f);
    EXPECT_EQ(value(s, false, "g_scratchArray[1]", 1)[0], 0.0f);
}

TEST_F(CarShaderTest, LiveryTexturesAndReflectionStage) {
    Targets targets;
    targets.first = texture(1, 1, {0xFF0000FFu});
    rd->postEffectTargets = &targets;
    auto& livery = shader<wsShaderCarLivery>(91);  // pair 119
    livery.onLevelBegin();
    // onLevelBegin borrowed the first target, which setObject then binds on stage 7.
    ASSERT_EQ(livery.borrowed.texture, targets.first);
    wsTextureEntry liveryEntry, effectsEntry, decalEntry;
    liveryEntry.texture = texture(1, 1, {0xFF010101u});
    effectsEntry.texture = texture(1, 1, {0xFF020202u});
    decalEntry.texture = texture(1, 1, {0xFF030303u});
    Texture* materialTexture = texture(1, 1, {0xFF040404u});

    // No record: stage 7 the borrowed scene, no livery, effects or decal.
    for (uint32_t stage = 0; stage < 8; ++stage) rd->setTexture(stage, materialTexture);
    livery.begin(view);
    livery.setObject(Matrix::identity(), context(), nullptr, 0);
    EXPECT_EQ(rd->textureCache[7], targets.first);
    EXPECT_EQ(rd->textureCache[0], materialTexture);
    EXPECT_EQ(rd->textureCache[1], materialTexture);

    wsShaderOverrides r;
    r.liveryTexture.entry = &liveryEntry;
    r.effectsTexture.entry = &effectsEntry;
    r.decalTexture.entry = &decalEntry;
    g_record = &r;
    struct Case {
        int32_t kind;
        Texture *stage0, *stage1;
    };
    // Per kind, what stages 0 and 1 hold after setObject. Kind 91 puts effects then livery, 92
    // puts livery on 0, 94 puts the decal on 0, and 96 leaves the material textures on both.
    const Case cases[] = {{91, effectsEntry.texture, liveryEntry.texture},
                          {92, liveryEntry.texture, materialTexture},
                          {94, decalEntry.texture, materialTexture},
                          {96, materialTexture, materialTexture}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        for (uint32_t stage = 0; stage < 8; ++stage) rd->setTexture(stage, materialTexture);
        wsShader& s = *manager->getShader(c.kind);
        s.begin(view);
        s.setObject(Matrix::identity(), context(), nullptr, 0);
        EXPECT_EQ(rd->textureCache[0], c.stage0);
        EXPECT_EQ(rd->textureCache[1], c.stage1);
    }
    // The reflection view's own target; 12 or more binds nothing.
    Texture* tagTarget = texture(1, 1, {0xFF00FF00u});
    struct Tags : Targets {
        // Tags below 12 give the reflection target. At 12 and above there is none, and stage 7 is
        // left unbound.
        Texture* viewTagTexture(int32_t tag) const override { return tag < 12 ? tagged : nullptr; }
        Texture* tagged = nullptr;
    } tags;
    tags.first = targets.first;
    tags.tagged = tagTarget;
    rd->postEffectTargets = &tags;
    r.reflectionView = 3;
    livery.setObject(Matrix::identity(), context(), nullptr, 0);
    EXPECT_EQ(rd->textureCache[7], tagTarget);
    r.reflectionView = 12;
    livery.setObject(Matrix::identity(), context(), nullptr, 0);
    EXPECT_EQ(rd->textureCache[7], nullptr);
    // A negative reflection view falls back to the borrowed scene.
    r.reflectionView = -1;
    livery.setObject(Matrix::identity(), context(), nullptr, 0);
    EXPECT_EQ(rd->textureCache[7], targets.first);

    // g_noiseScale: 32 / (texture size / view size), skipped for a zero size.
    auto& painted = shader<wsShaderCarLivery>(94);
    wsShaderMaterial noisy;
    Texture* noise = texture(4, 2, std::vector<uint32_t>(8, 0xFFFFFFFFu));
    noisy.textures[4] = noise;
    // For a 4 by 2 noise texture in a 64 by 16 view: 32 / (4 / 64) = 512 and 32 / (2 / 16) = 256.
    view.width = 64, view.height = 16;
    painted.begin(view);
    painted.setObject(Matrix::identity(), context(), &noisy, 0);
    expectVector(value(painted, true, "g_noiseScale"), {512, 256, 0, 0});
    view.width = 0;
    painted.begin(view);
    // With width 0 the write is skipped, so the 7s put here must survive setObject.
    painted.setPixelVector(painted.noiseScale, 7, 7, 7, 7);
    painted.setObject(Matrix::identity(), context(), &noisy, 0);
    expectVector(value(painted, true, "g_noiseScale"), {7, 7, 7, 7});

    // The borrowed texture: one reference for the level, across loss and reset.
    const uint32_t before = targets.first->addRef() - 1;
    targets.first->release();
    // Device loss drops the borrowed pointer and reset borrows again. A second onLevelBegin must
    // not take a further reference.
    livery.onDeviceLost();
    EXPECT_EQ(livery.borrowed.texture, nullptr);
    livery.onDeviceReset();
    EXPECT_EQ(livery.borrowed.texture, targets.first);
    livery.onLevelBegin();
    EXPECT_EQ(targets.first->addRef() - 1, before) << "borrowed once only";
    targets.first->release();
    livery.onLevelEnd();
    EXPECT_EQ(livery.borrowed.texture, nullptr);
    // Level end gives back the one borrow, one below the count taken earlier.
    EXPECT_EQ(targets.first->addRef() - 1, before - 1);
    targets.first->release();
}

TEST_F(CarShaderTest, LiveryPreparationLoadsItsSets) {
    CarSets sets;
    sets.install();
    // Static, so the captureless recordOf hook can return it. modelNameOf casts the visual pointer
    // to a string, so passing a literal as the visual supplies the model name.
    static wsShaderOverrides* record = nullptr;
    wsCarTextureSource::recordOf = [](const void*) { return record; };
    wsCarTextureSource::modelNameOf = [](const void* visual) { return static_cast<const char*>(visual); };
    wsTextureEntry liveryEntry, effectsEntry, decalEntry;
    sets.sets["graphics/cars/abc/textures/livery3/batchTextures.brres"].textures = {{"LIVERY", &liveryEntry}};
    // The shared set lists "other" ahead of "effects", so the effects entry must be found by name
    // rather than by position.
    sets.sets["graphics/cars/abc/textures/batchTextures.brres"].textures = {{"other", &decalEntry}, {"effects", &effectsEntry}};
    sets.sets["graphics/cars/decalfolders/decal_07/c/batchTextures.brres"].textures = {{"any", &decalEntry}};
    // Present but with no entries, so acquire succeeds while the first hook returns null.
    sets.sets["graphics/cars/decalfolders/decal_07/a/batchTextures.brres"];  // loaded, empty

    auto& livery = shader<wsShaderCarLivery>(91);  // variant 0: livery and effects
    auto& painted = shader<wsShaderCarLivery>(94);  // variant 3: decals
    wsShaderOverrides r;
    r.liveryNumber = 3;
    r.decalFolder = 7;
    r.decalVariant = 3;
    r.decalChanged = true;
    record = &r;
    livery.prepareForModel("cars/abc/body");
    // Variant 0 loads only the livery set for livery number 3 and then the car's shared set, in
    // that order. The decal flag stays for the painted variants.
    EXPECT_EQ(sets.acquired, (std::vector<std::string>{"graphics/cars/abc/textures/livery3/batchTextures.brres",
                                                         "graphics/cars/abc/textures/batchTextures.brres"}));
    EXPECT_EQ(r.liveryTexture.entry, &liveryEntry);
    EXPECT_EQ(r.effectsTexture.entry, &effectsEntry);
    EXPECT_FALSE(r.liveryChanged);
    EXPECT_TRUE(r.decalChanged) << "decals belong to the painted variants";
    // Decal variant 3 and folder 7 load ".../decal_07/c/...", and the entry used is the set's
    // first.
    painted.prepareForModel("cars/abc/body");
    EXPECT_EQ(r.decalTexture.entry, &decalEntry);
    EXPECT_FALSE(r.decalChanged);
    // Three sets are held: livery 3, the shared set and decal folder c.
    EXPECT_EQ(sets.held, 3);

    // Nothing changed: nothing loads again.
    sets.acquired.clear();
    livery.prepareForModel("cars/abc/body");
    painted.prepareForModel("cars/abc/body");
    EXPECT_TRUE(sets.acquired.empty());

    // A failed load keeps the fields and still clears the flags.
    r.liveryNumber = 4;
    // Livery 4 and decal folder 9 have no set, so acquire returns null. The held entries stay, and
    // the flags are still cleared.
    r.liveryChanged = true;
    r.decalFolder = 9;
    r.decalChanged = true;
    livery.prepareForModel("cars/abc/body");
    painted.prepareForModel("cars/abc/body");
    EXPECT_EQ(r.liveryTexture.entry, &liveryEntry);
    EXPECT_EQ(r.decalTexture.entry, &decalEntry);
    EXPECT_FALSE(r.liveryChanged);
    EXPECT_FALSE(r.decalChanged);

    // An empty decal set gives none; the replaced set is retired, not dropped
    // while the render thread may read it, and released at level end.
    r.decalFolder = 7;
    r.decalVariant = 0;
    r.decalChanged = true;
    painted.prepareForModel("cars/abc/body");
    EXPECT_EQ(r.decalTexture.entry, nullptr);
    // The previous decal set is retired, not released, so held rises. onLevelEnd releases the
    // retired set and brings held back to 3.
    EXPECT_EQ(sets.held, 5) << "the effects set loaded again and the empty decal set";
    painted.onLevelEnd();
    EXPECT_EQ(sets.held, 3);

    // Folder -1 finds no set and changes nothing; no record, nothing happens.
    sets.acquired.clear();
    // Folder -1 asks for no path at all yet clears the flag. Below, a null record leaves the flag
    // untouched.
    r.decalFolder = -1;
    r.decalChanged = true;
    painted.prepareForModel("cars/abc/body");
    EXPECT_TRUE(sets.acquired.empty());
    EXPECT_FALSE(r.decalChanged);
    record = nullptr;
    r.liveryChanged = true;
    livery.prepareForModel("cars/abc/body");
    EXPECT_TRUE(r.liveryChanged);
    // The test gives back the sets the record still holds, so held must end at 0.
    for (wsHeldTexture* h : {&r.liveryTexture, &r.effectsTexture, &r.decalTexture})
        if (h->set) wsCarTextureSource::release(h->set);
    EXPECT_EQ(sets.held, 0);
}

TEST_F(CarShaderTest, PaintLayerConstantsFogAndTexture) {
    CarSets sets;
    sets.install();
    wsTextureEntry red, blue;
    red.texture = texture(1, 1, {0xFFFF0000u});
    blue.texture = texture(1, 1, {0xFF0000FFu});
    // Names of mixed case, so the lookup below must ignore case.
    sets.sets["graphics/paint/batchTextures.brres"].textures = {{"Red", &red}, {"blue", &blue}};
    Targets targets;
    targets.first = texture(1, 1, {0xFF00FF00u});
    rd->postEffectTargets = &targets;

    auto& paint = shader<wsShaderCarPaint>(102);  // layer 2
    ASSERT_EQ(paint.pairIndex(), 128);
    EXPECT_STREQ(paint.name(), "CarPaint");
    wsShaderMaterial m;
    m.drawClass = 5;
    // Classifying leaves the material's draw class at 5 and acquires the paint set once.
    paint.classifyMaterial(m);
    EXPECT_EQ(m.drawClass, 5);
    EXPECT_EQ(sets.held, 1);
    paint.onLevelBegin();
    view.fogParams[0][0] = 123.0f;
    paint.begin(view);
    // The default blend has only the third component, 92/255.
    expectVector(value(paint, true, "mudScratchChromeBlend"), {0, 0, 92.0f / 255.0f, 0});
    EXPECT_EQ(value(paint, true, "gFogParams")[0], 123.0f) << "the paint sets its own fog";

    wsShaderOverrides r;
    // Piece 1 gives 51/255 = 0.2 mud and 102/255 = 0.4 scratch. Piece 5 is past both lists and
    // reads 0.
    r.mudLevels = {0, 51.0f};
    r.scratchLevels = {0, 102.0f};
    // Layer 2 reads paintTextureNames[2]. "BLUE" finds the "blue" entry for stage 0, and stage 1
    // gets the borrowed scene.
    r.paintTextureNames[2] = "BLUE";
    g_record = &r;
    Texture* materialTexture = texture(1, 1, {0xFF040404u});
    rd->setTexture(0, materialTexture);
    paint.setObject(Matrix::identity(), context(), nullptr, 1);
    expectVector(value(paint, true, "mudScratchChromeBlend"), {0.2f, 0.4f, 92.0f / 255.0f, 0});
    EXPECT_EQ(rd->textureCache[0], blue.texture) << "found by name, ignoring case";
    EXPECT_EQ(rd->textureCache[1], targets.first);
    paint.setObject(Matrix::identity(), context(), nullptr, 5);
    expectVector(value(paint, true, "mudScratchChromeBlend"), {0, 0, 92.0f / 255.0f, 0});
    // An unknown name keeps the material's texture.
    r.paintTextureNames[2] = "green";
    rd->setTexture(0, materialTexture);
    paint.setObject(Matrix::identity(), context(), nullptr, 1);
    EXPECT_EQ(rd->textureCache[0], materialTexture);

    // Level end releases the paint set and drops the borrowed scene.
    paint.onLevelEnd();
    EXPECT_EQ(sets.held, 0) << "level end releases the paint set";
    EXPECT_EQ(paint.borrowed.texture, nullptr);
}
