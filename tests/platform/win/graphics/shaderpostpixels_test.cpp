// The post-processing pairs' bodies, drawn into a small target and read back:
// each pass computes its effect from the constants its setters write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/host/gpu/gpumatrix.h"
#include "platform/win/graphics/device/viewfx.h"
#include "platform/win/graphics/shaders/shadermanifest.h"
#include "platform/win/graphics/shaders/shadersources.h"
#include "platform/win/graphics/shaders/shaderscreen.h"
#include "support/shaderdevice.h"

using namespace hostgpu;

// The GL driver keeps allocations of its own until the process ends.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// Side length of the square target and of every test texture; SetUp checks at compile time that it
// equals kSize.
constexpr uint32_t N = 32;  // the shader tests' target size

// Reports an N by N target, no textures and a player scale of 1; SetUp installs it on the device
// for passes that ask for target information.
struct SmallTargets : wsPostEffectTargets {
    void targetSize(uint32_t& w, uint32_t& h) const override { w = N, h = N; }
    Texture* firstTargetTexture() const override { return nullptr; }
    Texture* viewTagTexture(int32_t) const override { return nullptr; }
    float playerScale(int32_t) const override { return 1.0f; }
};

// Copies the 16 floats of m, row by row, into slot index of the effect's matrix array.
void putMatrix(wsViewEffects& e, int index, const Matrix& m) { std::memcpy(e.matrices[index], m.m, sizeof m.m); }

// Puts the offset in the fourth row, the row-vector layout where a point is transformed as v * M.
Matrix translation(float x, float y, float z) {
    Matrix m = Matrix::identity();
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

class PostPixelsTest : public gfxtest::ShaderDeviceTest {
protected:
    // The member is installed after the base setup and cleared before the base teardown, since it
    // lives only as long as the fixture.
    void SetUp() override {
        static_assert(N == kSize);
        gfxtest::ShaderDeviceTest::SetUp();
        rd->postEffectTargets = &targets;
    }
    void TearDown() override {
        // Releases every texture that colour and depth made, including those made inside setUp
        // lambdas, plus the render target pushed by the linear depth test.
        for (Texture* t : textures) t->release();
        rd->postEffectTargets = nullptr;
        gfxtest::ShaderDeviceTest::TearDown();
    }
    // Searches shader kinds 228 to 262 for the post pass built on the given pair; on a miss it
    // records a failure and returns kind 228's pass so the test can go on.
    wsShaderPostFx& post(int32_t pair) {
        for (int32_t k = 228; k <= 262; ++k) {
            wsShader* s = manager->getShader(k);
            if (s && s->pairIndex() == pair) return *static_cast<wsShaderPostFx*>(s);
        }
        ADD_FAILURE() << "no post pass on pair " << pair;
        return *static_cast<wsShaderPostFx*>(manager->getShader(228));
    }
    // Makes a single-level texture of size by size, one 32-bit word per texel at index y * size +
    // x, and keeps it for TearDown to release.
    Texture* colour(const std::vector<uint32_t>& argb, uint32_t size = N) {
        Texture* t = nullptr;
        EXPECT_EQ(rd->device->createTexture(size, size, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), kOk);
        t->writeLevel(0, 0, reinterpret_cast<const uint8_t*>(argb.data()), argb.size() * 4);
        textures.push_back(t);
        return t;
    }
    Texture* flat(uint32_t argb) { return colour(std::vector<uint32_t>(N * N, argb)); }
    // An N by N single-float texture for depth inputs; values needs N * N entries.
    Texture* depth(const std::vector<float>& values) {
        Texture* t = nullptr;
        EXPECT_EQ(rd->device->createTexture(N, N, 1, 0, FMT_R32F, POOL_MANAGED, &t), kOk);
        t->writeLevel(0, 0, reinterpret_cast<const uint8_t*>(values.data()), values.size() * 4);
        textures.push_back(t);
        return t;
    }
    // Every stage point-sampled and clamped, so a texel reads back as it is.
    void pointStages() {
        // Six stages, 0 to 5, covering every unit the passes here bind.
        for (uint32_t stage = 0; stage < 6; ++stage) {
            rd->setSamplerFilter(stage, TEXF_POINT, TEXF_POINT, TEXF_NONE, 0.0f, 1);
            rd->setSamplerAddress(stage, TADDRESS_CLAMP, TADDRESS_CLAMP);
        }
    }
    // Draws the pass over the whole target (texture coordinates through the
    // texel centres) after `setUp` and reads the pixels back.
    std::vector<uint32_t> run(wsShaderPostFx& shader, const std::function<void()>& setUp) {
        // Drops the previous target and surface so that each call draws into a fresh target
        // cleared to opaque black.
        if (target) target->release(), target = nullptr;
        if (targetSurface) targetSurface->release(), targetSurface = nullptr;
        useSmallTarget(0xFF000000u);
        wsShaderPostFx::beginPass(shader, Matrix::identity());
        // Point sampling is set before setUp, so a setUp that asks for other filtering, as the
        // luminance test does, wins.
        pointStages();
        setUp();
        // Half a texel, 0.5 / 32 = 0.015625, the shift the coordinates carry against the quad's
        // corners at -1 and 1.
        const float h = 0.5f / float(N);
        const gfxtest::QuadVertex q[4] = {{-1, 1, 0.5f, h, h, 0xFFFFFFFFu}, {1, 1, 0.5f, 1 + h, h, 0xFFFFFFFFu},
                                          {-1, -1, 0.5f, h, 1 + h, 0xFFFFFFFFu}, {1, -1, 0.5f, 1 + h, 1 + h, 0xFFFFFFFFu}};
        drawQuad(q);
        // Unbinds all six stages, so no stage still points at this run's textures when the next
        // run binds others or TearDown releases them.
        for (uint32_t stage = 0; stage < 6; ++stage) rd->setTexture(stage, nullptr);
        return readTarget();
    }
    // Vertical stripes two texels wide: x / 2 odd gives white, so x = 0 and 1 are black, 2 and 3
    // white, 4 and 5 black again.
    static std::vector<uint32_t> stripes() {
        std::vector<uint32_t> s(N * N);
        for (uint32_t y = 0; y < N; ++y)
            for (uint32_t x = 0; x < N; ++x) s[y * N + x] = (x / 2) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
        return s;
    }
    // Drops the alpha byte so that comparisons ignore it.
    static uint32_t rgb(uint32_t p) { return p & 0xFFFFFFu; }
    // Fills the effect's rectangle with 0 to N - 1 on both axes, followed by the size N by N.
    static wsViewEffects viewRectangle() {
        wsViewEffects e;
        const float r[6] = {0, float(N - 1), 0, float(N - 1), float(N), float(N)};
        std::memcpy(e.rectangle, r, sizeof r);
        return e;
    }

    SmallTargets targets;
    std::vector<Texture*> textures;
};

}  // namespace

// Both bodies of every pair must be marked as written.
TEST_F(PostPixelsTest, NoPairKeepsAGeneratedBody) {
    for (uint32_t i = 0; i < kShaderPairCount; ++i) {
        EXPECT_TRUE(kShaderPairSources[i].vertexBodyWritten) << "pair " << i;
        EXPECT_TRUE(kShaderPairSources[i].pixelBodyWritten) << "pair " << i;
    }
}

TEST_F(PostPixelsTest, BrightPassKeepsWhatIsAboveTheThreshold) {
    // The left half is a dark grey of 0x20 in each channel and the right half is white; the
    // threshold goes into groupKValues[4].
    std::vector<uint32_t> image(N * N, 0xFF202020u);
    for (uint32_t y = 0; y < N; ++y)
        for (uint32_t x = N / 2; x < N; ++x) image[y * N + x] = 0xFFFFFFFFu;
    Texture* source = colour(image);
    // At threshold 0 the dark half keeps 0x20, at 0.5 it falls to 0, and at 0.1 it drops to about
    // 0x08; the white half stays white in every case.
    struct Case {
        float threshold;
        uint32_t dark, bright;
    } cases[] = {{0.5f, 0x000000u, 0xFFFFFFu}, {0.0f, 0x202020u, 0xFFFFFFu}, {0.1f, 0x080808u, 0xFFFFFFu}};
    for (const Case& c : cases) {
        wsViewEffects e;
        e.groupKValues[4] = c.threshold;
        const std::vector<uint32_t> px = run(post(15), [&] {
            wsShaderPostFx::setGodRayBloomParameters(post(15), e);
            rd->setTexture(0, source);
        });
        // Texel (3, 5) lies in the dark half and (29, 5) in the white half; the dark one only
        // needs to be within 2 of the expected byte.
        EXPECT_NEAR(int(channel(px[5 * N + 3], 8)), int(c.dark & 0xFF), 2) << c.threshold;
        EXPECT_EQ(rgb(px[5 * N + N - 3]), c.bright) << c.threshold;
    }
}

TEST_F(PostPixelsTest, GeneralPassBlursCompositesAndCopies) {
    Texture* grey = flat(0xFF808080u);
    std::vector<uint32_t> spot(N * N, 0xFF000000u);
    spot[16 * N + 16] = 0xFFFFFFFFu;
    Texture* dot = colour(spot);
    // Pair 12's pass switches on a mode: the setters write it, and the copy case below writes it
    // directly.
    wsShaderPostFx& s = post(12);
    // Mode 103: a flat image stays flat, a lone bright texel spreads to its neighbours.
    std::vector<uint32_t> px = run(s, [&] {
        // setSizeMode selects mode 103, the blur, for an N by N source.
        wsShaderPostFx::setSizeMode(s, float(N), float(N));
        rd->setTexture(0, grey);
    });
    EXPECT_EQ(rgb(px[7 * N + 7]), 0x808080u);
    px = run(s, [&] {
        wsShaderPostFx::setSizeMode(s, float(N), float(N));
        rd->setTexture(0, dot);
    });
    // The texel to the right of the spot picks up light and the spot loses some, while (3, 3), far
    // from it, stays black.
    EXPECT_GT(channel(px[16 * N + 17], 16), 0);
    EXPECT_LT(channel(px[16 * N + 16], 16), 255);
    EXPECT_EQ(rgb(px[3 * N + 3]), 0u);
    // Mode 104: the extra image over the source as a screen blend.
    px = run(s, [&] {
        rd->setTexture(0, grey);
        // setTextureMode selects mode 104 with grey as the extra image; a screen blend of 0x80
        // over 0x80 gives 1 - (1 - 0.5)(1 - 0.5) = 0.75, about 191.
        wsShaderPostFx::setTextureMode(s, grey);
    });
    EXPECT_NEAR(channel(px[9 * N + 9], 8), 191, 2);
    // Any other mode: a copy.
    px = run(s, [&] {
        // Writing 0 to both mode integers leaves modes 103 and 104 behind, so the pass copies the
        // source texel for texel.
        s.vertexTable->setInt(rd->device, s.vertexMode, 0);
        s.pixelTable->setInt(rd->device, s.pixelMode, 0);
        rd->setTexture(0, dot);
    });
    EXPECT_EQ(rgb(px[16 * N + 16]), 0xFFFFFFu);
    EXPECT_EQ(rgb(px[16 * N + 17]), 0u);
}

TEST_F(PostPixelsTest, GlowCompositesAddTheGlowInItsColour) {
    // Scene and glow are both 0x40 grey, with a white texture on stage 5; the glow's alpha sits in
    // groupFColour[3].
    Texture* scene = flat(0xFF404040u);
    Texture* glow = flat(0xFF404040u);
    // At alpha 1 the glow adds in full, 0x40 + 0x40 = 0x80; at 0.5 it adds half, 0x40 + 0x20 =
    // 0x60; pair 16 at alpha 1 matches pair 20.
    struct Case {
        int32_t pair;
        float alpha;
        int expected;
    } cases[] = {{20, 1.0f, 0x80}, {20, 0.5f, 0x60}, {16, 1.0f, 0x80}};
    for (const Case& c : cases) {
        wsViewEffects e;
        e.groupFColour[3] = c.alpha;
        wsShaderPostFx& s = post(c.pair);
        const std::vector<uint32_t> px = run(s, [&] {
            wsShaderPostFx::setGodRayScanlineParameters(e, s);
            rd->setTexture(0, scene);
            rd->setTexture(1, glow);
            // flat makes a new texture on every run here; textures keeps each one for TearDown.
            rd->setTexture(5, flat(0xFFFFFFFFu));
        });
        EXPECT_NEAR(channel(px[4 * N + 4], 0), c.expected, 2) << c.pair << " " << c.alpha;
    }
    // Scan lines: a texture with black odd rows darkens those rows by the strength.
    std::vector<uint32_t> lines(N * N, 0xFFFFFFFFu);
    // Rows 1, 3, 5 and so on turn black, while the even rows stay white.
    for (uint32_t y = 1; y < N; y += 2)
        for (uint32_t x = 0; x < N; ++x) lines[y * N + x] = 0xFF000000u;
    Texture* scan = colour(lines);
    wsViewEffects e;
    e.groupLPair[0] = e.groupLPair[1] = 1.0f;
    // Scan line strength 0.5.
    e.groupLValue = 0.5f;
    const std::vector<uint32_t> px = run(post(16), [&] {
        wsShaderPostFx::setGodRayScanlineParameters(e, post(16));
        rd->setTexture(0, scene);
        rd->setTexture(1, glow);
        rd->setTexture(5, scan);
    });
    // Row 4 is white on the scan texture and keeps the full 0x80; row 5 is black there and is
    // halved to 0x40.
    EXPECT_NEAR(channel(px[4 * N + 4], 0), 0x80, 2);
    EXPECT_NEAR(channel(px[5 * N + 4], 0), 0x40, 2);
}

TEST_F(PostPixelsTest, SunRaysBlurTowardsTheSun) {
    // A white 4 by 4 square at texels 14 to 17 on both axes, around the screen's centre, on black.
    std::vector<uint32_t> image(N * N, 0xFF000000u);
    for (uint32_t y = 14; y < 18; ++y)
        for (uint32_t x = 14; x < 18; ++x) image[y * N + x] = 0xFFFFFFFFu;
    Texture* source = colour(image);
    wsShaderPostFx& s = post(45);
    // reach goes into groupCExtra[0]; the sun's direction and matrix slot 4 are the same for every
    // draw.
    auto draw = [&](float reach) {
        wsViewEffects e;
        e.groupCExtra[0] = reach;
        e.groupCExtra[2] = 0.9f;  // the decay
        // The sun straight ahead: the view-projection puts it at the screen's centre.
        e.groupCVector[2] = 1.0f;
        putMatrix(e, 4, Matrix::identity());
        return run(s, [&] {
            wsShaderPostFx::setSunRayParameters(s, e);
            rd->setTexture(0, source);
        });
    };
    const std::vector<uint32_t> still = draw(0.0f);
    // At reach 0 the output must equal the input exactly, alpha included.
    EXPECT_EQ(still, image) << "no reach: the image as it is";
    const std::vector<uint32_t> rays = draw(1.0f);
    // Pixel (2, 16) lies on the line from the left edge to the centre, so with reach 1 it gathers
    // some of the square's light, while the centre stays white.
    EXPECT_GT(channel(rays[16 * N + 2], 8), 0) << "a pixel on the way to the sun catches its light";
    EXPECT_EQ(rgb(rays[16 * N + 16]), 0xFFFFFFu);
    // Light shafts (pair 18) blur the same way, scaled by their weight.
    wsShaderPostFx& shafts = post(18);
    const std::vector<uint32_t> px = run(shafts, [&] {
        // The shafts take their centre directly in screen coordinates, here the middle of the
        // screen.
        const float centre[2] = {0.5f, 0.5f};
        wsViewEffects e;
        e.groupFValues[0] = 1.0f;  // reach
        e.groupFValues[2] = 0.9f;  // decay
        e.groupFValues[1] = 1.0f;  // weight
        wsShaderPostFx::setGodRayPosition(centre, shafts, e);
        rd->setTexture(0, source);
    });
    EXPECT_GT(channel(px[16 * N + 2], 8), 0);
}

TEST_F(PostPixelsTest, MotionBlurFollowsTheCameraMove) {
    const Matrix projection = matrixPerspectiveFovRH(1.5707964f, 1.0f, 1.0f, 100.0f);
    Matrix inverse;
    ASSERT_TRUE(matrixInverse(projection, inverse));
    Texture* image = colour(stripes());
    // Every texel sits at depth 10, so every pixel moves by the same amount when the camera moves.
    Texture* flatDepth = depth(std::vector<float>(N * N, 10.0f));
    // The pass gets the projection's inverse in matrix slot 2 and the previous frame's
    // view-projection in slot 3.
    auto draw = [&](const Matrix& previous, Texture* mask) {
        wsViewEffects e = viewRectangle();
        e.groupHValues[0] = 0.5f;  // the longest smear, in view widths
        e.groupHValues[1] = 1.0f;  // strength
        e.groupHValues[2] = 1.0f;
        putMatrix(e, 2, inverse);
        putMatrix(e, 3, previous);
        wsShaderPostFx& s = post(25);
        return run(s, [&] {
            wsShaderPostFx::setMotionBlurParameters(s, e, mask);
            // Point sampling is applied again after the setter, so image and depth read texel for
            // texel whatever sampler states the setter changed.
            pointStages();
            rd->setTexture(0, image);
            rd->setTexture(1, flatDepth);
        });
    };
    // With previous equal to current, every pixel maps to where it already is, so the stripes come
    // back unchanged.
    EXPECT_EQ(draw(projection, nullptr), stripes()) << "a camera that did not move blurs nothing";
    // The previous transform is shifted 2 units along x, which gives every pixel the same sideways
    // motion.
    const Matrix moved = matrixMultiply(translation(2.0f, 0.0f, 0.0f), projection);
    const std::vector<uint32_t> blurred = draw(moved, nullptr);
    EXPECT_NE(blurred, stripes());
    // Counts the pixels of row 16 that are neither near black nor near white; more than half of
    // the 32 must be mixed.
    int between = 0;
    for (uint32_t x = 0; x < N; ++x) {
        const int g = channel(blurred[16 * N + x], 8);
        between += g > 10 && g < 245;
    }
    EXPECT_GT(between, int(N / 2)) << "the stripes smear into greys";
    // A black mask holds the blur back.
    EXPECT_EQ(draw(moved, flat(0xFF000000u)), stripes());
}

TEST_F(PostPixelsTest, DepthOfFieldFocusAndComposite) {
    // Focus: the image keeps its colour; alpha is the blur amount from the depth.
    std::vector<float> d(N * N, 10.0f);
    // Depth 10 on the left half, 100 on the right half, and 7.5 in column 1 of the lower half.
    for (uint32_t y = 0; y < N; ++y)
        for (uint32_t x = N / 2; x < N; ++x) d[y * N + x] = 100.0f;
    for (uint32_t y = N / 2; y < N; ++y) d[y * N + 1] = 7.5f;
    Texture* linear = depth(d);
    Texture* grey = flat(0xFF808080u);
    wsViewEffects e;
    // With focus at 10 and the near blur plane at 5, depth 7.5 lies halfway and gives alpha 0.5,
    // about 128; depth 100 lies past 50 and is held at the limit 0.75, about 191; depth 10 gives
    // 0.
    const float planes[6] = {10.0f, 5.0f, 50.0f, 0.75f, 0.0f, 0.0f};
    std::memcpy(e.groupJValues, planes, sizeof planes);
    std::vector<uint32_t> px = run(post(35), [&] {
        wsShaderPostFx::setDepthOfFieldPlanes(post(35), e);
        rd->setTexture(0, grey);
        rd->setTexture(1, linear);
    });
    // The whole word is compared, alpha 0 included, so the colour must pass through untouched.
    EXPECT_EQ(px[4 * N + 4], 0x00808080u) << "in focus";
    EXPECT_NEAR(channel(px[4 * N + N - 4], 24), 191, 2) << "far: held at the limit";
    EXPECT_NEAR(channel(px[(N - 4) * N + 1], 24), 128, 2) << "halfway to the near blur plane";

    // Composite: b = 0 keeps the sharp image; b = 1 with a fully blurred
    // low image shows the low image.
    Texture* sharp = colour(stripes());
    Texture* low = flat(0xFF336699u);
    // The three composite pairs get the same check, with b carried in groupJValues[4].
    for (int32_t pair : {32, 33, 34}) {
        for (float b : {0.0f, 1.0f}) {
            e.groupJValues[4] = b;
            wsShaderPostFx& s = post(pair);
            px = run(s, [&] {
                wsShaderPostFx::setDepthOfFieldBlurParameters(s, e);
                rd->setTexture(0, sharp);
                rd->setTexture(1, low);
            });
            if (b == 0.0f)
                EXPECT_EQ(px, stripes()) << pair;
            else
                EXPECT_EQ(rgb(px[6 * N + 6]), 0x336699u) << pair;
        }
    }
    // The down-sample averages its 4 x 4 grid (in back-buffer texels, here the
    // image's): stripes two texels wide give grey.
    const uint32_t backBuffer[2] = {rd->presentParams.backBufferWidth, rd->presentParams.backBufferHeight};
    rd->presentParams.backBufferWidth = rd->presentParams.backBufferHeight = N;
    px = run(post(38), [&] {
        wsShaderPostFx::setBlurOffsets(post(38));
        rd->setTexture(0, sharp);
    });
    // Restores the size and recomputes the offsets, so the pass keeps offsets for the real back
    // buffer after this test.
    rd->presentParams.backBufferWidth = backBuffer[0];
    rd->presentParams.backBufferHeight = backBuffer[1];
    wsShaderPostFx::setBlurOffsets(post(38));
    // Stripes two texels wide put half white and half black into a 4 by 4 grid, so the mean is
    // about 128.
    EXPECT_NEAR(channel(px[8 * N + 8], 8), 128, 2);
}

TEST_F(PostPixelsTest, AmbientOcclusionDarkensAPitAndTheCompositeMultiplies) {
    const Matrix projection = matrixPerspectiveFovRH(1.5707964f, 1.0f, 1.0f, 100.0f);
    Matrix inverse;
    ASSERT_TRUE(matrixInverse(projection, inverse));
    wsViewEffects e;
    // Radius 1 and strength 1; matrix slot 0 holds the projection and slot 1 its inverse.
    e.groupIValues[0] = 1.0f;  // radius
    e.groupIValues[1] = 1.0f;  // strength
    putMatrix(e, 0, projection);
    putMatrix(e, 1, inverse);
    std::vector<float> d(N * N, 10.0f);
    // An 8 by 8 patch at texels 12 to 19 lies 0.8 deeper than the flat surface at 10, forming a
    // pit.
    for (uint32_t y = 12; y < 20; ++y)
        for (uint32_t x = 12; x < 20; ++x) d[y * N + x] = 10.8f;
    Texture* field = depth(d);
    const std::vector<uint32_t> px = run(post(36), [&] {
        wsShaderPostFx::setAmbientOcclusionParameters(post(36), true, e);
        rd->setTexture(0, field);
    });
    EXPECT_EQ(rgb(px[3 * N + 3]), 0xFFFFFFu) << "an open flat surface";
    // (12, 16) is the pit's left edge, where the rim hides part of the surroundings.
    EXPECT_LT(channel(px[16 * N + 12], 8), 255) << "the edge of a pit is partly hidden";

    // The composite multiplies its inputs: 0x80, 0x80 and 0xFF give 0.5 × 0.5 × 1 = 0.25, about
    // 0x40.
    const std::vector<uint32_t> c = run(post(37), [&] {
        rd->setTexture(0, flat(0xFF808080u));
        rd->setTexture(1, flat(0xFF808080u));
        rd->setTexture(2, flat(0xFFFFFFFFu));
    });
    EXPECT_NEAR(channel(c[5 * N + 5], 8), 0x40, 2);
}

TEST_F(PostPixelsTest, ColourLayersInterlaceAndLinearDepth) {
    std::vector<uint32_t> image(N * N);
    // Gives each texel an opaque colour that varies with its index, so any shift of a layer shows
    // up.
    for (uint32_t i = 0; i < image.size(); ++i) image[i] = 0xFF000000u | (i * 2654435761u & 0xFFFFFFu);
    Texture* source = colour(image);
    wsViewEffects e = viewRectangle();
    // Three layers, pure red, green and blue, each with alpha 1, so that together with an effect
    // alpha of 1 they rebuild the image.
    const float colours[12] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};
    std::memcpy(e.groupGBlock, colours, sizeof colours);
    e.groupGValue = 1.0f;
    std::vector<uint32_t> px = run(post(28), [&] {
        wsShaderPostFx::setColourOffsetParameters(e, post(28));
        rd->setTexture(0, source);
    });
    EXPECT_EQ(px, image) << "red, green and blue layers in place rebuild the image";
    // 31 / 32 in groupGWords[0] moves the red layer by one texel.
    e.groupGWords[0] = float(N - 1) / float(N);  // the red layer one texel to the right
    px = run(post(28), [&] {
        wsShaderPostFx::setColourOffsetParameters(e, post(28));
        rd->setTexture(0, source);
    });
    // Stops at x = 30, since x + 1 must stay inside the row; red at x comes from x + 1, while
    // green stays in place.
    for (uint32_t x = 0; x + 1 < N; ++x) {
        EXPECT_EQ(channel(px[7 * N + x], 16), channel(image[7 * N + x + 1], 16)) << x;
        EXPECT_EQ(channel(px[7 * N + x], 8), channel(image[7 * N + x], 8)) << x;
    }

    // The effect's alpha lays the layers over the image (a burning car's
    // flash starts and ends at 0: the view as it is, never a white one), each
    // layer has its own power, and the layers tint the image without lighting
    // it up. The layers here: the green driver's fire.
    {
        const float fire[12] = {0.6f, 0.37f, 0.08f, 1, 0.06f, 1.02f, 0.36f, 1, 0.63f, 0.53f, 0.65f, 1};
        wsViewEffects f = viewRectangle();
        std::memcpy(f.groupGBlock, fire, sizeof fire);
        Texture* grey = flat(0xFF808080u);
        struct layerCase {
            const char* what;
            float powers[3], alpha;
            int red, green, blue;  // the grey's channels, 0..255
        } cases[] = {
            {"alpha 0: the image", {1.08f, 1.01f, 1.29f}, 0.0f, 128, 128, 128},
            {"alpha 0.05: nearly the image", {1.08f, 1.01f, 1.29f}, 0.05f, 127, 130, 126},
            {"alpha 1, powers 1: the layers, as bright as the grey, in their tint", {1, 1, 1}, 1.0f, 115, 171, 97},
            {"alpha 1, power 2 on every layer", {2, 2, 2}, 1.0f, 58, 86, 49},
        };
        // Samples pixel (9, 9) of the grey in each case, with every channel allowed to be within
        // 2.
        for (const layerCase& c : cases) {
            // groupGVector holds one power per layer, and groupGValue holds the effect's alpha.
            f.groupGVector[0] = c.powers[0], f.groupGVector[1] = c.powers[1], f.groupGVector[2] = c.powers[2];
            f.groupGValue = c.alpha;
            px = run(post(28), [&] {
                wsShaderPostFx::setColourOffsetParameters(f, post(28));
                rd->setTexture(0, grey);
            });
            EXPECT_NEAR(int(channel(px[9 * N + 9], 16)), c.red, 2) << c.what;
            EXPECT_NEAR(int(channel(px[9 * N + 9], 8)), c.green, 2) << c.what;
            EXPECT_NEAR(int(channel(px[9 * N + 9], 0)), c.blue, 2) << c.what;
        }
    }

    px = run(post(30), [&] {
        // Pair 30's interlace with a vertical increment of 2 / N, that is two texels.
        post(30).setPixelVector(post(30).verticalIncrement, 2.0f / float(N), 0, 0, 0);
        rd->setTexture(0, flat(0xFFFFFFFFu));
    });
    // Rows come in pairs: y = 0 and 1 stay at 255, y = 2 and 3 drop to 128, and so on down to y =
    // 7.
    for (uint32_t y = 0; y < 8; ++y) EXPECT_NEAR(channel(px[y * N + 5], 8), (y / 2) % 2 ? 128 : 255, 1) << y;

    // Linear depth: the view depth as it is; empty texels pushed far away.
    Texture* lin = nullptr;
    // A float render target, so the pass's output can be read back as depths rather than bytes.
    ASSERT_EQ(rd->device->createTexture(N, N, 1, USAGE_RENDERTARGET, FMT_R32F, POOL_DEFAULT, &lin), kOk);
    textures.push_back(lin);
    Surface* surface = nullptr;
    ASSERT_EQ(lin->getSurfaceLevel(0, &surface), kOk);
    std::vector<float> d(N * N, 12.5f);
    // Texel 0 holds 1.0, which the pass treats as empty; every other texel holds 12.5.
    d[0] = 1.0f;
    Texture* stored = depth(d);
    if (target) target->release(), target = nullptr;
    if (targetSurface) targetSurface->release(), targetSurface = nullptr;
    // Sets up the fixture's small target, then the float surface replaces it as render target 0.
    useSmallTarget(0xFF000000u);
    rd->device->setRenderTarget(0, surface);
    // Drawn as run draws, but without readTarget, because the result lives in the float surface.
    wsShaderPostFx::beginPass(post(31), Matrix::identity());
    pointStages();
    rd->setTexture(0, stored);
    const float h = 0.5f / float(N);
    const gfxtest::QuadVertex q[4] = {{-1, 1, 0.5f, h, h, 0xFFFFFFFFu}, {1, 1, 0.5f, 1 + h, h, 0xFFFFFFFFu},
                                      {-1, -1, 0.5f, h, 1 + h, 0xFFFFFFFFu}, {1, -1, 0.5f, 1 + h, 1 + h, 0xFFFFFFFFu}};
    drawQuad(q);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(rd->device->readSurface(surface, bytes), kOk);
    float first = 0, other = 0;
    // Four bytes per texel: texel 0 sits at offset 0 and texel (5, 5) at (5 * 32 + 5) * 4 = 660.
    std::memcpy(&first, bytes.data(), 4);
    std::memcpy(&other, bytes.data() + (5 * N + 5) * 4, 4);
    EXPECT_FLOAT_EQ(other, 12.5f);
    EXPECT_GT(first, 1000.0f);
    // Releases the reference from getSurfaceLevel; lin itself is released with textures.
    surface->release();
}

TEST_F(PostPixelsTest, DeferredLightsLightWhatTheyReachAndFace) {
    const Matrix projection = matrixPerspectiveFovRH(1.5707964f, 1.0f, 1.0f, 100.0f);
    Matrix inverse;
    ASSERT_TRUE(matrixInverse(projection, inverse));
    Texture* plane = depth(std::vector<float>(N * N, 10.0f));  // the plane z = -10, facing the camera
    // Normals encode (0, 0, 1), facing the camera, and the albedo is pure red.
    Texture* normals = flat(0xFF8080FFu);
    Texture* albedo = flat(0xFFFF0000u);
    // Each case checks the centre pixel's red and green channels, each within 3.
    struct Case {
        int32_t pair;
        float z, reach;
        int red, green;
    } cases[] = {
        {41, -8.0f, 5.0f, 92, 92},  // 2 from the plane: (1 - 2/5)^2
        {41, -8.0f, 1.0f, 0, 0},    // out of reach
        {41, -12.0f, 5.0f, 0, 0},   // behind the surface
        {42, -8.0f, 5.0f, 92, 0},   // the surface's red only
        {43, -8.0f, 5.0f, 92, 92},  // a spot pointing at the plane
    };
    for (const Case& c : cases) {
        wsShaderPostFx& s = post(c.pair);
        const std::vector<uint32_t> px = run(s, [&] {
            const float colourIntensity[4] = {1, 1, 1, 1}, direction[3] = {0, 0, -1}, position[3] = {0, 0, c.z};
            const float a[2] = {0.5f, 0.9f}, b[2] = {0, 0};
            // A white light of intensity 1 pointing along -z, with an identity world matrix.
            wsShaderPostFx::setDeferredLight(colourIntensity, direction, s, Matrix::identity(), position, a, b, c.reach);
            // Overrides invViewProj after the setter, so the shader rebuilds positions with the
            // projection's inverse.
            s.setPixelMatrix(s.invViewProj, inverse);
            rd->setTexture(0, plane);
            rd->setTexture(1, normals);
            rd->setTexture(2, albedo);
        });
        const uint32_t centre = px[(N / 2) * N + N / 2];
        EXPECT_NEAR(channel(centre, 16), c.red, 3) << c.pair << " z " << c.z << " reach " << c.reach;
        EXPECT_NEAR(channel(centre, 8), c.green, 3) << c.pair << " z " << c.z << " reach " << c.reach;
    }
}

TEST_F(PostPixelsTest, LuminancePassesAverage) {
    Texture* image = colour(stripes());
    wsShaderPostFx& down = post(24);
    std::vector<uint32_t> px = run(down, [&] {
        // widthHeight holds the target size and a step of two texels.
        down.setPixelVector(down.widthHeight, float(N), float(N), 2.0f / float(N), 2.0f / float(N));
        // Linear filtering on stage 0, set in setUp to override run's point sampling, so taps
        // across stripe edges blend.
        rd->setSamplerFilter(0, TEXF_LINEAR, TEXF_LINEAR, TEXF_NONE, 0.0f, 1);
        rd->setTexture(0, image);
    });
    int sum = 0, mixed = 0;
    for (uint32_t x = 0; x < N; ++x) {
        const int g = channel(px[3 * N + x], 8);
        sum += g;
        mixed += g > 10 && g < 245;
    }
    // Row 3 is half white, so the mean stays near 128.
    EXPECT_NEAR(sum / int(N), 128, 3) << "the mean brightness is kept";
    EXPECT_GT(mixed, 0) << "taps across a stripe edge mix";
    wsShaderPostFx& feedback = post(23);
    px = run(feedback, [&] {
        // A feedback rate of 0.25 in every component.
        feedback.setPixelVector(feedback.tonemapFeedback, 0.25f, 0.25f, 0.25f, 0.25f);
        rd->setTexture(0, flat(0xFF808080u));
    });
    EXPECT_NEAR(channel(px[2 * N + 2], 8), 128, 2);
    // Alpha carries the rate: 0.25 × 255 is about 64.
    EXPECT_NEAR(channel(px[2 * N + 2], 24), 64, 2) << "alpha: the feedback rate";
    // Bloom down-sample: the mean tinted by the bloom colour.
    wsShaderPostFx& bloom = post(14);
    px = run(bloom, [&] {
        // A bloom colour of (1, 0.5, 0) turns the white source into 255, about 128, and 0.
        bloom.setPixelVector(bloom.bloomColour, 1.0f, 0.5f, 0.0f, 1.0f);
        bloom.setPixelVector(bloom.downSampleWH, float(N), float(N), 1.0f / float(N), 1.0f / float(N));
        rd->setTexture(0, flat(0xFFFFFFFFu));
    });
    EXPECT_EQ(channel(px[4 * N + 4], 16), 255);
    EXPECT_NEAR(channel(px[4 * N + 4], 8), 128, 1);
    EXPECT_EQ(channel(px[4 * N + 4], 0), 0);
}
