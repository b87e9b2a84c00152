// Captures on a real device: flat quads in the scene drawn through the frame
// passes, captured as one tile and as 3 x 3 tiles, read back from the files;
// the depth image dropped when its read-back fails; cube maps read back by
// the DDS reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/gpu/device.h"
#include "platform/host/gpu/gpumatrix.h"
#include "platform/host/gpu/image.h"
#include "platform/host/gpu/memorytexture.h"
#include "platform/win/graphics/capture/capture.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/frames/renderpassdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "support/capturedbmp.h"
#include "support/passpixelshaders.h"

using namespace hostgpu;
using namespace passtest;
namespace fs = std::filesystem;

// The GL driver keeps allocations past exit that leak checking would report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// A quad in the scene (a plane of constant z), projected through the view's
// matrices on the processor, so that capture tiles narrow it.
class SceneQuadContext : public wsVisualContext {
public:
    // Keeps the quad's corners as x0, y0, x1, y1 in scene units, the plane's z and a packed colour
    // that is written unchanged into each vertex.
    SceneQuadContext(float x0, float y0, float x1, float y1, float z, uint32_t colour)
        : wsVisualContext(0), rect{x0, y0, x1, y1}, z(z), colour(colour) {}
    // Reports success without touching the viewport or draw list, because addScene already fills
    // the view's draw items by hand.
    bool syncFrame(uint32_t, elViewport&, wsRenderView&, vectorfast<wsDrawItem>&) override { return true; }
    // Locks room in the shared geometry buffer, writes the four corners already projected to
    // normalized device coordinates, indexes them as two triangles and draws them; the view's
    // current matrices decide where the quad lands, so a capture tile's narrowed projection moves
    // and enlarges it.
    void draw(uint32_t, wsRenderView& view, const wsDrawItem&) override {
        wsRenderDevice& rd = *wsRenderDevice::instance;
        wsGeometryLock lock;
        rd.geometryBuffer.lock(lock, 4, 4, 6);
        // When the lock only partly succeeded, the vertex buffer may still be held, so it is
        // released before returning without drawing.
        if (!lock.locked) {
            if (lock.vertices) rd.geometryBuffer.getVertexBuffer()->unlock();
            return;
        }
        // The fields are written in this order into the locked memory: position, texture
        // coordinates (left at zero) and the packed colour.
        struct V {
            float x, y, z, u, v;
            uint32_t c;
        };
        V* v = static_cast<V*>(lock.vertices);
        const float corners[4][2] = {{rect[0], rect[1]}, {rect[2], rect[1]}, {rect[2], rect[3]}, {rect[0], rect[3]}};
        for (int i = 0; i < 4; ++i) {
            // The divide by w is done here, on the processor, so the vertex holds final
            // coordinates; view.viewProjection comes from MatrixViewOps, which includes the tile
            // matrix while a tiled capture runs.
            const Vector4 p = vec4Transform({corners[i][0], corners[i][1], z, 1.0f}, view.viewProjection);
            v[i] = {p.x / p.w, p.y / p.w, p.z / p.w, 0, 0, colour};
        }
        // Corners go (x0,y0), (x1,y0), (x1,y1), (x0,y1); triangles 0-1-3 and 1-2-3 share the 1-3
        // diagonal, and firstVertex offsets them because the lock may start past the buffer's
        // beginning.
        const uint32_t order[6] = {0, 1, 3, 1, 2, 3};
        for (int i = 0; i < 6; ++i) lock.indices[i] = lock.firstVertex + order[i];
        // Both buffers are unlocked before the draw, which reads two triangles starting at the
        // lock's first index.
        rd.geometryBuffer.getVertexBuffer()->unlock();
        rd.geometryBuffer.getIndexBuffer()->unlock();
        rd.geometryBuffer.draw(nullptr, PT_TRIANGLELIST, lock, lock.firstIndex, 2);
    }
    float rect[4];
    float z;
    uint32_t colour;
};

// View operations that compute the real matrices (with the capture tile).
class MatrixViewOps : public PixelViewOps {
public:
    using PixelViewOps::PixelViewOps;
    // Keeps the base behaviour, then lets the render device fill the real view matrices, with the
    // tile projection when tiles is set, which SceneQuadContext::draw reads.
    void buildViewMatrices(wsRenderView& view, bool tiles) override {
        PixelViewOps::buildViewMatrices(view, tiles);
        rd.buildViewMatrices(view, tiles);
    }
};

class CapturePixelTest : public ::testing::Test {
protected:
    // Captures are written by name into the current directory, so it is switched to a fresh
    // temporary folder and files() sees only what the test produced; the device is made the global
    // instance because the quads draw through it, and the window and area are set to the back
    // buffer so a one-tile capture matches it pixel for pixel.
    void SetUp() override {
        char pattern[] = "/tmp/pelmar-capturepixels-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        previous = fs::current_path();
        fs::current_path(folder);
        rd = new wsRenderDevice();
        wsRenderDevice::instance = rd;
        ASSERT_TRUE(rd->init(nullptr, "-window", 1)) << rd->errorText;
        ASSERT_TRUE(createGeometryBuffer(*rd));
        std::string log;
        ASSERT_TRUE(shaders.create(rd->device, log)) << log;
        ops = std::make_unique<MatrixViewOps>(passLog, *rd, shaders);
        rd->passServices.views = ops.get();
        rd->windowWidth = rd->areaWidth = rd->presentParams.backBufferWidth;
        rd->windowHeight = rd->areaHeight = rd->presentParams.backBufferHeight;
        rd->areaX = rd->areaY = 0;
    }
    // The frame and pass services are detached before the shaders, geometry and device they use
    // are released; the resource queue is flushed before the device goes, and the old directory is
    // restored before the temporary folder is removed, ignoring any removal error.
    void TearDown() override {
        rd->currentFrame = nullptr;
        rd->passServices = wsFramePassServices{};
        views.clear();
        shaders.release();
        rd->geometryBuffer.release();
        rd->resourceQueue.flush();
        rd->resourceQueue.releaseDevice();
        rd->shutdown();
        delete rd;
        wsRenderDevice::instance = nullptr;
        fs::current_path(previous);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // A game-area view looking along +z at four flat quads of distinct colours.
    wsRenderView& addScene(float width, float height) {
        views.push_back(std::make_unique<wsRenderView>());
        wsRenderView& view = *views.back();
        view.kind = wsRenderView::kindGameArea;
        view.left = view.top = 0.0f;
        view.width = width;
        view.height = height;
        view.right = width - 1.0f;
        view.bottom = height - 1.0f;
        view.fieldOfView = view.previousFieldOfView = 60.0f;
        view.aspect = width / height;
        view.nearPlane = 0.5f;
        view.farPlane = 100.0f;
        std::snprintf(view.name, sizeof view.name, "scene");
        // Colours carry full alpha; tests compare only the low 24 bits, as in 0xE03020. At z = 10
        // and a 60 degree field of view the visible half-height is 10 x tan 30, about 5.77, so
        // each box's y range of -4 to 4 lies inside the picture.
        const uint32_t colours[4] = {0xFFE03020u, 0xFF20C040u, 0xFF3050E0u, 0xFFF0E010u};
        const float boxes[4][4] = {{-6, -1, -1, 4}, {1, 1, 5, 4}, {-4, -4, 0, -1.5f}, {2, -3, 6, 0}};
        for (int i = 0; i < 4; ++i) {
            view.contextList.push_back(
                elSSP<wsVisualContext>(new SceneQuadContext(boxes[i][0], boxes[i][1], boxes[i][2], boxes[i][3], 10.0f, colours[i])));
            wsDrawItem item;
            // Each draw item is pushed at the same index i as its context, and word[3] carries
            // that i.
            item.word[0] = 30u << 16;
            item.word[3] = uint32_t(i);
            view.drawItems3d.push_back(item);
        }
        view.sorted = 1;
        // The frame keeps a raw pointer to a view owned by views; TearDown clears currentFrame
        // before clearing views.
        frame.views.push_back(&view);
        frame.clearColour = 0xFF808080u;
        return view;
    }
    // Names are sorted so comparisons with the expected lists do not depend on directory order.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Points currentFrame at the test frame only for this call and asks for a picture of the whole
    // area; the result is captureScreenshot's own.
    bool capture(const char* name, uint32_t tiles, uint32_t flags = 0) {
        std::snprintf(frame.screenshotName, sizeof frame.screenshotName, "%s", name);
        frame.captureTiles = tiles;
        frame.captureFlags = flags;
        rd->currentFrame = &frame;
        const bool ok = rd->captureScreenshot(rd->areaWidth, rd->areaHeight);
        rd->currentFrame = nullptr;
        return ok;
    }

    std::string folder;
    fs::path previous;
    // Owned here: created in SetUp, deleted in TearDown.
    wsRenderDevice* rd = nullptr;
    PassLog passLog;
    StandInShaders shaders;
    // Declared after passLog and shaders, so it is destroyed before the two objects it refers to.
    std::unique_ptr<MatrixViewOps> ops;
    wsFrameRecord frame;
    std::vector<std::unique_ptr<wsRenderView>> views;
};

// Whether the 7 x 7 block around (x, y) is one colour.
bool flatAround(const capturetest::CapturedBmp& image, uint32_t x, uint32_t y) {
    // The 7 x 7 block needs three pixels on every side; with a width of 640, x runs from 3 to 636,
    // and points nearer an edge count as not flat.
    if (x < 3 || y < 3 || x + 3 >= image.width || y + 3 >= image.height) return false;
    const uint32_t c = image.rgb(x, y);
    for (uint32_t dy = 0; dy < 7; ++dy)
        for (uint32_t dx = 0; dx < 7; ++dx)
            if (image.rgb(x + dx - 3, y + dy - 3) != c) return false;
    return true;
}

}  // namespace

TEST_F(CapturePixelTest, OneTileIsTheFrameWithOpaqueAlpha) {
    addScene(float(rd->areaWidth), float(rd->areaHeight));
    ASSERT_TRUE(capture("one", 1));
    // Only the joined picture may remain, not per-tile files.
    EXPECT_EQ(std::vector<std::string>{"one.bmp"}, files()) << "no tile file remains";
    const capturetest::CapturedBmp image = capturetest::readCapturedBmp("one.bmp");
    ASSERT_EQ(rd->areaWidth, image.width);
    ASSERT_EQ(rd->areaHeight, image.height);
    // The frame drawn the render pass's way, read from the back buffer.
    drawRecordedViews(*rd, frame);
    // The recorded views are drawn again into the back buffer, which is then read for comparison
    // with the saved file.
    rd->device->endScene();
    Surface* back = nullptr;
    rd->device->getRenderTarget(0, &back);
    std::vector<uint8_t> pixels;
    ASSERT_EQ(kOk, rd->device->readSurface(back, pixels));
    back->release();
    size_t differing = 0;
    for (size_t i = 0; i < image.bgra.size(); i += 4) {
        // Only the three colour bytes are compared, so the back buffer's alpha does not count,
        // while the file's alpha must be 255 everywhere.
        if (std::memcmp(&image.bgra[i], &pixels[i], 3) != 0) ++differing;
        EXPECT_EQ(255, image.bgra[i + 3]);
    }
    EXPECT_EQ(0u, differing);
    uint32_t colours = 0;
    // Every 97th pixel is sampled, which lands at shifting columns row by row; the break counts
    // each colour at most once, so five means all four quads and the grey clear colour were seen.
    for (uint32_t c : {0xE03020u, 0x20C040u, 0x3050E0u, 0xF0E010u, 0x808080u}) {
        for (size_t i = 0; i < image.bgra.size(); i += 4 * 97)
            if (image.rgb(uint32_t(i / 4 % image.width), uint32_t(i / 4 / image.width)) == c) {
                ++colours;
                break;
            }
    }
    EXPECT_EQ(5u, colours) << "the four quads and the clear colour";
}

// Needs the capture-tile projection of the render views (both projections
// pre-multiplied by the tile matrix, its shift scaled with the tiles).
TEST_F(CapturePixelTest, ThreeTilesSampleTheSameSceneAtThreeTimesTheSize) {
    addScene(float(rd->areaWidth), float(rd->areaHeight));
    ASSERT_TRUE(capture("one", 1));
    ASSERT_TRUE(capture("three", 3));
    EXPECT_EQ((std::vector<std::string>{"one.bmp", "three.bmp"}), files()) << "no tile file remains";
    const capturetest::CapturedBmp one = capturetest::readCapturedBmp("one.bmp");
    const capturetest::CapturedBmp three = capturetest::readCapturedBmp("three.bmp");
    // Three tiles per side give exactly three times the width and height.
    ASSERT_EQ(one.width * 3, three.width);
    ASSERT_EQ(one.height * 3, three.height);
    uint32_t compared = 0, mismatched = 0;
    // A sample every 11 rows and 13 columns; only points inside flat areas are compared, since
    // edges fall on different pixels after the rescale.
    for (uint32_t y = 0; y < one.height; y += 11)
        for (uint32_t x = 0; x < one.width; x += 13) {
            if (!flatAround(one, x, y)) continue;
            ++compared;
            // Pixel (x, y) covers the 3 x 3 block starting at (3x, 3y), whose centre is (3x+1,
            // 3y+1); for (10, 20) that is (31, 61).
            if (one.rgb(x, y) != three.rgb(3 * x + 1, 3 * y + 1)) ++mismatched;
        }
    // Requires enough flat samples that zero mismatches means something.
    EXPECT_GT(compared, 1000u);
    EXPECT_EQ(0u, mismatched) << "of " << compared;
}

TEST_F(CapturePixelTest, DepthFailingOnTheFifthTileLeavesTheColourImageOnly) {
    wsRenderView& view = addScene(float(rd->areaWidth), float(rd->areaHeight));
    // Ambient occlusion asks for depth.
    view.flags |= wsRenderView::flagPostEffects;
    view.postEffectSettings.enabled[wsViewEffects::I] = 1;
    view.postEffectSettings.groupIValues[1] = view.postEffectSettings.groupIValues[3] = 1.0f;
    // Arms a single ReadDepth failure for the 3 x 3 capture, run with two workers; the capture
    // still succeeds but keeps only the colour picture.
    rd->device->failOnce(FailPoint::ReadDepth, kErrInvalidCall, 4);
    rd->captureWorkerCount = 2;
    ASSERT_TRUE(capture("deep", 3, 0x200u));
    EXPECT_EQ(std::vector<std::string>{"deep.bmp"}, files()) << "no depth tile, no depth image, no ssao pass";
    // Without the failure the same capture runs its ssao pass and keeps nothing else.
    ASSERT_TRUE(capture("deep", 2, 0x200u));
    EXPECT_EQ((std::vector<std::string>{"deep.bmp", "deep_ssao.bmp"}), files());
    const capturetest::CapturedBmp ssao = capturetest::readCapturedBmp("deep_ssao.bmp");
    // The ssao picture has the size of the two-tile capture.
    EXPECT_EQ(rd->areaWidth * 2, ssao.width);
    // The clear colour's depth (1.0, far) keeps its colour.
    EXPECT_EQ(0x808080u, ssao.rgb(1, 1));
}

TEST_F(CapturePixelTest, ColourFailureLeavesNothing) {
    addScene(float(rd->areaWidth), float(rd->areaHeight));
    // One colour read-back fails, so the whole capture fails, writes nothing and resets the tile
    // index and count to -1.
    rd->device->failOnce(FailPoint::ReadSurface, kErrInvalidCall, 2);
    EXPECT_FALSE(capture("broken", 2));
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(-1, rd->captureTileIndex);
    EXPECT_EQ(-1, rd->captureTileCount);
    // A join file that cannot be made deletes the tiles too.
    fs::create_directory("blocked.bmp");
    EXPECT_FALSE(capture("blocked", 2));
    EXPECT_EQ(std::vector<std::string>{"blocked.bmp"}, files());
}

TEST_F(CapturePixelTest, CubeMapHoldsSixFacesWithFullMipChains) {
    wsRenderView& view = addScene(64.0f, 64.0f);
    view.aspect = 1.0f;
    view.fieldOfView = view.previousFieldOfView = 90.0f;
    // Name, tile count and view tag are set on the frame directly because captureCubeMap takes no
    // arguments.
    std::snprintf(frame.screenshotName, sizeof frame.screenshotName, "env");
    frame.captureTiles = 1;
    frame.captureViewTag = 0;
    rd->currentFrame = &frame;
    ASSERT_TRUE(rd->captureCubeMap());
    std::snprintf(frame.screenshotName, sizeof frame.screenshotName, "forward");
    // A 64 x 64 screenshot of the same view gives the reference for face index 4.
    ASSERT_TRUE(rd->captureScreenshot(64, 64));
    rd->currentFrame = nullptr;
    EXPECT_EQ((std::vector<std::string>{"env.dds", "forward.bmp"}), files()) << "the face images are gone";
    std::ifstream in("env.dds", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    Image cube;
    std::string error;
    ASSERT_TRUE(readDds(bytes.data(), bytes.size(), cube, error)) << error;
    EXPECT_TRUE(cube.cube);
    EXPECT_EQ(FMT_DXT1, cube.format);
    EXPECT_EQ(64u, cube.width);
    EXPECT_EQ(64u, cube.height);
    // A 64 pixel face halves down to 32, 16, 8, 4, 2 and 1: seven levels.
    EXPECT_EQ(7u, cube.levels);
    // Face F (index 4) against the forward screenshot, within the block codec's error.
    const capturetest::CapturedBmp forward = capturetest::readCapturedBmp("forward.bmp");
    ASSERT_EQ(64u, forward.width);
    std::vector<uint8_t> rgba(64 * 64 * 4);
    // Level 0 of face 4 is decoded to RGBA so it can be compared with the forward picture.
    decodeBlocks(FMT_DXT1, cube.data(4, 0).data(), 64, 64, rgba.data());
    int worst = 0;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const uint32_t c = forward.rgb(x, y);
            const uint8_t* p = &rgba[(y * 64 + x) * 4];
            // Decoded bytes are red, green, blue, while rgb() packs red in bits 16 to 23; worst
            // keeps the largest difference in any channel.
            worst = std::max({worst, std::abs(int(p[0]) - int(c >> 16 & 0xFF)), std::abs(int(p[1]) - int(c >> 8 & 0xFF)),
                              std::abs(int(p[2]) - int(c & 0xFF))});
        }
    EXPECT_LE(worst, 48) << "DXT1 keeps two end colours and two between them per 4 x 4 block";
    // Faces R and L look elsewhere: not the forward picture.
    std::vector<uint8_t> right(64 * 64 * 4);
    // Face 0 is decoded the same way and must differ from face 4.
    decodeBlocks(FMT_DXT1, cube.data(0, 0).data(), 64, 64, right.data());
    EXPECT_NE(rgba, right);
}

TEST_F(CapturePixelTest, CubeMapWithoutItsTextureIsWrittenUncompressed) {
    wsRenderView& view = addScene(32.0f, 32.0f);
    view.aspect = 1.0f;
    std::snprintf(frame.screenshotName, sizeof frame.screenshotName, "plain");
    frame.captureTiles = 1;
    rd->currentFrame = &frame;
    // The next texture creation fails, so the cube map cannot be compressed, but captureCubeMap
    // still succeeds.
    MemoryTexture::failNextCreate();
    ASSERT_TRUE(rd->captureCubeMap());
    rd->currentFrame = nullptr;
    std::ifstream in("plain.dds", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    Image cube;
    std::string error;
    ASSERT_TRUE(readDds(bytes.data(), bytes.size(), cube, error)) << error;
    EXPECT_EQ(1u, cube.levels);
    // A 128-byte header (4-byte magic and 124-byte DDS header) plus six 32 x 32 faces at 4 bytes
    // each: 128 + 24576 = 24704 bytes, one level.
    EXPECT_EQ(128u + 6u * 32u * 32u * 4u, bytes.size());
}

TEST_F(CapturePixelTest, VelocityBlurWithoutAVelocityTargetBlursByTheCameraWithTheMask) {
    wsRenderView& view = addScene(float(rd->areaWidth), float(rd->areaHeight));
    view.flags |= wsRenderView::flagPostEffects;
    // Group H is enabled with the power, scale and alpha values noted beside them.
    view.postEffectSettings.enabled[wsViewEffects::H] = 1;
    view.postEffectSettings.groupHValues[0] = 1.0f;  // power
    view.postEffectSettings.groupHValues[1] = 1.0f;  // scale
    view.postEffectSettings.groupHValues[2] = 0.5f;  // alpha
    rd->captureWorkerCount = 3;
    // One tile with three workers; the flag asks for the extra blur picture alongside the normal
    // one.
    ASSERT_TRUE(capture("still", 1, 0x40u));
    EXPECT_EQ((std::vector<std::string>{"still.bmp", "still_vel_blur.bmp"}), files());
    // A camera that did not move blurs nothing: the pass keeps the picture.
    const capturetest::CapturedBmp plain = capturetest::readCapturedBmp("still.bmp");
    const capturetest::CapturedBmp blurred = capturetest::readCapturedBmp("still_vel_blur.bmp");
    ASSERT_EQ(plain.width, blurred.width);
    int worst = 0;
    // Every byte, alpha included, may differ by at most 1, since a still camera gives no motion to
    // blur.
    for (size_t i = 0; i < plain.bgra.size(); ++i) worst = std::max(worst, std::abs(int(plain.bgra[i]) - int(blurred.bgra[i])));
    EXPECT_LE(worst, 1);
}

namespace {
// A deterministic clock: each counter read advances 10 ticks (one microsecond at 10 ticks per
// microsecond), and sleeping adds ms x 10000 ticks instead of waiting.
class StepClock : public wsPacingClock {
public:
    uint64_t readCounter() override { return now += 10; }
    double ticksPerMicrosecond() override { return 10.0; }
    void sleepMilliseconds(uint32_t ms) override { now += uint64_t(ms) * 10000; }
    uint64_t now = 0;
};
}  // namespace

TEST_F(CapturePixelTest, TheRenderPassCapturesWhenItsFrameAsks) {
    addScene(float(rd->areaWidth), float(rd->areaHeight));
    StepClock clock;
    // Drawing a frame with no request must write nothing.
    ASSERT_TRUE(drawRecordedFrame(*rd, frame, clock));
    EXPECT_TRUE(files().empty()) << "no request, no picture";
    frame.screenshotRequested = 1;
    std::snprintf(frame.screenshotName, sizeof frame.screenshotName, "asked");
    // Two tiles make the picture twice the game area's width.
    frame.captureTiles = 2;
    ASSERT_TRUE(drawRecordedFrame(*rd, frame, clock));
    EXPECT_EQ(std::vector<std::string>{"asked.bmp"}, files());
    const capturetest::CapturedBmp picture = capturetest::readCapturedBmp("asked.bmp");
    EXPECT_EQ(rd->areaWidth * 2, picture.width) << "tiles of the game area's size";
    // The tile index is reset once the frame's capture is done.
    EXPECT_EQ(-1, rd->captureTileIndex);
    // A cube-map request of the frame's game-area view.
    frame.screenshotRequested = 0;
    // A cube-map request replaces the screenshot request; the view is made 32 pixels square so the
    // faces are small.
    frame.captureRequested = 1;
    frame.captureTiles = 1;
    views.back()->width = views.back()->height = 32.0f;
    views.back()->aspect = 1.0f;
    std::snprintf(frame.screenshotName, sizeof frame.screenshotName, "round");
    ASSERT_TRUE(drawRecordedFrame(*rd, frame, clock));
    // The cube map is written as round.dds beside the earlier picture, and no face images remain.
    EXPECT_EQ((std::vector<std::string>{"asked.bmp", "round.dds"}), files());
}
