// Captures without a device: the size rule, the BMP headers, the row cache,
// the bands, the pixel computations of the passes and the passes' files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "platform/win/graphics/capture/capture.h"
#include "platform/win/graphics/capture/capturebmp.h"
#include "platform/win/graphics/capture/capturerequests.h"
#include "platform/win/graphics/capture/captureworkers.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "support/capturedbmp.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a folder of its own: captures write to the working directory.
class CaptureFolder : public ::testing::Test {
protected:
    // mkdtemp makes a unique folder and the test changes into it, since captures write to the
    // working directory. TearDown restores the old directory before removing the folder.
    void SetUp() override {
        char pattern[] = "/tmp/pelmar-capture-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        previous = fs::current_path();
        fs::current_path(folder);
    }
    void TearDown() override {
        fs::current_path(previous);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Names come back sorted, so they compare directly with the expected lists.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string folder;
    fs::path previous;
};

std::vector<uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// A capture BMP of pixels given by a function of (x, y).
template <class F>
void writeBmp(const std::string& path, uint32_t w, uint32_t h, F pixel) {
    // Writes the capture header, then w × h 32-bit pixels row by row from y = 0. That matches the
    // top-down layout the header declares with its negative height.
    uint8_t header[kCaptureBmpHeaderBytes];
    writeCaptureBmpHeader(header, w, h);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = pixel(x, y);
            out.write(reinterpret_cast<const char*>(&p), 4);
        }
}

// Stores a float's bit pattern as a pixel, which is how the depth images hold depth values.
uint32_t floatBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Reads a little-endian 32-bit field, as the BMP header stores them.
uint32_t get32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

// Wraps a read-mode host file in elSSP, the form BmpRowCache::open takes.
elSSP<wsHostFile> openRead(const std::string& path) { return elSSP<wsHostFile>(new wsHostFile(path.c_str(), wsHostFile::Mode::read)); }

}  // namespace

// captureGridFor picks the largest n ≤ tiles for which n² × w × h stays under the limit, never
// going below 1. For 1280 × 720 = 921,600 pixels, 48 tiles fit and 49 do not.
TEST(CaptureSize, GridIsLoweredUntilThePixelsFit) {
    struct Case {
        int32_t tiles;
        uint32_t w, h;
        int32_t expected;
    } cases[] = {
        {50, 1280, 720, 48},  // 48^2 x 921,600 <= 2,147,221,504 < 49^2 x 921,600
        {3, 1280, 720, 3},    {1, 1280, 720, 1}, {0, 1280, 720, 1}, {-5, 64, 64, 1},
        {16, 16384, 16384, 2},  // 16384^2 x 4 fits, x 9 does not
        {4, 65536, 65536, 1},   // one tile over the limit still captures one tile
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, captureGridFor(c.tiles, c.w, c.h)) << c.tiles << " " << c.w << "x" << c.h;
}

// 2161 rows over four workers give bands of 541, 541, 541 and 538 rows. Band 4 of 5 over 2 rows
// starts past the end and comes back empty.
TEST(CaptureSize, BandsSplitTheRowsWithTheRemainderOnTheFirst) {
    uint32_t first = 0, end = 0;
    const uint32_t expected[4][2] = {{0, 541}, {541, 1082}, {1082, 1623}, {1623, 2161}};
    for (uint32_t i = 0; i < 4; ++i) {
        captureBand(2161, 4, i, first, end);
        EXPECT_EQ(expected[i][0], first);
        EXPECT_EQ(expected[i][1], end);
    }
    captureBand(2, 5, 4, first, end);  // more workers than rows: an empty band
    EXPECT_EQ(first, end);
}

// The header is 54 bytes: 14 for the file header and 40 for the info header. It records the file
// size as 54 + w × h × 4, the pixel offset 54, a negative height (top-down), 1 plane, 32 bits, no
// compression and equal resolution fields.
TEST(CaptureBmp, HeaderHoldsTheLayoutOfTheTable) {
    uint8_t h[kCaptureBmpHeaderBytes];
    writeCaptureBmpHeader(h, 3840, 2160);
    const std::vector<uint8_t> d(h, h + sizeof h);
    EXPECT_EQ('B', d[0]);
    EXPECT_EQ('M', d[1]);
    EXPECT_EQ(54u + 3840u * 2160u * 4u, get32(d, 2));
    EXPECT_EQ(0u, get32(d, 6));
    EXPECT_EQ(54u, get32(d, 10));
    EXPECT_EQ(40u, get32(d, 14));
    EXPECT_EQ(3840u, get32(d, 18));
    EXPECT_EQ(uint32_t(-2160), get32(d, 22));
    EXPECT_EQ(1u, uint32_t(d[26] | d[27] << 8));
    EXPECT_EQ(32u, uint32_t(d[28] | d[29] << 8));
    EXPECT_EQ(0u, get32(d, 30));
    EXPECT_EQ(0u, get32(d, 34));
    EXPECT_EQ(3780u, get32(d, 38));
    EXPECT_EQ(3780u, get32(d, 42));
    EXPECT_EQ(0u, get32(d, 46));
    EXPECT_EQ(0u, get32(d, 50));
    // Past 4 GB the size field keeps the low 32 bits.
    writeCaptureBmpHeader(h, 40000, 40000);
    // 40000 × 40000 × 4 = 6.4e9 bytes does not fit 32 bits, so only the low word of the size is
    // stored.
    EXPECT_EQ(uint32_t((54ull + 40000ull * 40000ull * 4ull) & 0xFFFFFFFFull), get32(std::vector<uint8_t>(h, h + 54), 2));
}

TEST_F(CaptureFolder, RowCacheRefusesHeadersItCannotRead) {
    writeBmp("good.bmp", 4, 3, [](uint32_t x, uint32_t y) { return x + 10 * y; });
    const std::vector<uint8_t> good = bytesOf("good.bmp");
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        size_t cut;
    } cases[] = {
        {"signature", 0, 'X', 0},      {"pixel offset", 10, 55, 0}, {"info header size", 14, 12, 0},
        {"planes", 26, 2, 0},          {"bits", 28, 24, 0},          {"compression", 30, 1, 0},
        {"bottom-up height", 25, 0x00, 0}, {"short pixels", 0, 'B', 4}, {"no header", 0, 'B', good.size() - 20},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.at] = c.value;
        if (c.what == std::string("bottom-up height")) {
            // Puts a positive height of 3 in the header, which is the bottom-up layout the cache
            // refuses.
            bad[22] = 3;
            bad[23] = bad[24] = bad[25] = 0;
        }
        bad.resize(bad.size() - c.cut);
        std::ofstream("bad.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), std::streamsize(bad.size()));
        BmpRowCache cache;
        EXPECT_FALSE(cache.open(openRead("bad.bmp"))) << c.what;
        // A refused open must not keep the file.
        EXPECT_EQ(nullptr, cache.file.get()) << c.what;
    }
    BmpRowCache cache;
    ASSERT_TRUE(cache.open(openRead("good.bmp")));
    EXPECT_EQ(4, cache.width);
    EXPECT_EQ(3, cache.height);
    // u 0.3 on 4 columns gives x 1, and v 0.9 on 3 rows gives y 2, so the pixel is 1 + 10 × 2 =
    // 21.
    EXPECT_EQ(21u, cache.fetch(0.3f, 0.9f));
    EXPECT_FALSE(cache.open(openRead("missing.bmp")));
}

TEST_F(CaptureFolder, RowCacheReadsAWindowOfThreeRows) {
    writeBmp("tall.bmp", 8, 100, [](uint32_t x, uint32_t y) { return y * 100 + x; });
    BmpRowCache cache;
    // Forces the windowed read path, where loads counts the reads and [firstRow, endRow) is the
    // window held in memory.
    cache.fetchFromMapping = false;
    ASSERT_TRUE(cache.open(openRead("tall.bmp")));
    // Samples the centre of row y, so fetch lands exactly on that row.
    auto row = [](uint32_t y) { return (float(y) + 0.5f) / 100.0f; };
    // u 0.4 on 8 columns gives x 3. The window for row 0 clamps to rows 0 to 3.
    EXPECT_EQ(3u, cache.fetch(0.4f, row(0)));
    EXPECT_EQ(1u, cache.loads);
    EXPECT_EQ(0u, cache.firstRow);
    EXPECT_EQ(3u, cache.endRow);
    EXPECT_EQ(100u, cache.fetch(0.0f, row(1)));
    EXPECT_EQ(200u, cache.fetch(0.0f, row(2)));
    EXPECT_EQ(1u, cache.loads) << "rows 1 and 2 need no read";
    // Row 3 is outside rows 0 to 3, so one read loads rows 2 to 5, centred on the requested row.
    EXPECT_EQ(300u, cache.fetch(0.0f, row(3)));
    EXPECT_EQ(2u, cache.loads);
    EXPECT_EQ(2u, cache.firstRow);
    EXPECT_EQ(5u, cache.endRow);
    // Row 99 clamps the window to rows 97 to 100, and u 1 clamps to column 7, giving 99 × 100 + 7
    // = 9907.
    EXPECT_EQ(9907u, cache.fetch(1.0f, row(99))) << "u = 1 fetches the last column";
    EXPECT_EQ(97u, cache.firstRow);
    EXPECT_EQ(100u, cache.endRow);
    EXPECT_EQ(9900u, cache.fetch(-0.5f, row(99))) << "a negative u fetches the first";
    // NaN coordinates return 0 without marking a failed read.
    EXPECT_EQ(0u, cache.fetch(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(cache.readFailed);
    // Through the mapped view: the same pixels without windows.
    BmpRowCache direct;
    ASSERT_TRUE(direct.open(openRead("tall.bmp")));
    for (uint32_t y : {0u, 3u, 57u, 99u})
        for (float u : {-1.0f, 0.3f, 1.0f}) EXPECT_EQ(cache.fetch(u, row(y)), direct.fetch(u, row(y)));
    // The mapped path returns the same pixels without any windowed reads.
    EXPECT_EQ(0u, direct.loads);
}

TEST_F(CaptureFolder, RowCacheReadThatFailsIsNoticed) {
    writeBmp("cut.bmp", 8, 10, [](uint32_t x, uint32_t y) { return 1u; });
    BmpRowCache cache;
    cache.fetchFromMapping = false;
    ASSERT_TRUE(cache.open(openRead("cut.bmp")));
    // The file is cut to 60 bytes after open and reopened, so a read for row 9 goes past the end.
    // fetch returns 0 and sets readFailed.
    fs::resize_file("cut.bmp", 60);  // the file shrinks under the cache
    cache.file = elSSP<wsHostFile>(new wsHostFile("cut.bmp", wsHostFile::Mode::read));
    EXPECT_EQ(0u, cache.fetch(0.5f, 0.95f));
    EXPECT_TRUE(cache.readFailed);
}

// Pixel computations on in-memory images.
namespace {

// The images are uniform 4 × 4 colour, depth and velocity images plus an opaque 1 × 1 mask. The
// previous and current view-projections are equal, so the camera has not moved.
struct Images {
    BmpRowCache colour, depth, velocity, mask;
    wsCaptureMatrices m;
    wsCaptureEffectSettings s;
    Images(uint32_t colourPixel, float depthValue, uint32_t velocityPixel = 0) {
        colour.hold(4, 4, std::vector<uint32_t>(16, colourPixel));
        depth.hold(4, 4, std::vector<uint32_t>(16, floatBits(depthValue)));
        velocity.hold(4, 4, std::vector<uint32_t>(16, velocityPixel));
        mask.hold(1, 1, std::vector<uint32_t>(1, 0xFF000000u));
        m.projection = hostgpu::matrixPerspectiveFovRH(1.0f, 1.0f, 0.1f, 100.0f);
        hostgpu::matrixInverse(m.projection, m.inverseProjection);
        m.viewProjection = m.projection;
        m.inverseViewProjection = m.inverseProjection;
        m.previousViewProjection = m.projection;
    }
};

}  // namespace

TEST(CapturePixels, SsaoKeepsFarPixelsAndFlatPairs) {
    // Depth 1 or more keeps the colour (factor 1).
    Images far(0xFF804020u, 1.0f);
    far.s.localOcclusion = 1.0f;
    far.s.localFalloff = 1.0f;
    float out[3];
    // out[0] takes the pixel's lowest byte: 0x20 from 0xFF804020.
    ssaoPixel(far.colour, far.depth, far.m, far.s, 0.5f, 0.5f, out);
    EXPECT_FLOAT_EQ(0x20 / 255.0f, out[0]);
    EXPECT_FLOAT_EQ(0x40 / 255.0f, out[1]);
    EXPECT_FLOAT_EQ(0x80 / 255.0f, out[2]);
    // A flat depth with a zero radius: every term is 0, occlusion 1, factor stays 1.
    Images flat(0xFF804020u, 0.5f);
    flat.s.localFalloff = flat.s.globalFalloff = 1.0f;
    ssaoPixel(flat.colour, flat.depth, flat.m, flat.s, 0.5f, 0.5f, out);
    EXPECT_FLOAT_EQ(0x20 / 255.0f, out[0]);
    // Falloffs of 0, below 0 and NaN skip their pair instead of dividing by them.
    for (float falloff : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        flat.s.localOcclusion = flat.s.globalOcclusion = 5.0f;
        flat.s.localFalloff = flat.s.globalFalloff = falloff;
        ssaoPixel(flat.colour, flat.depth, flat.m, flat.s, 0.5f, 0.5f, out);
        EXPECT_FLOAT_EQ(0x20 / 255.0f, out[0]) << falloff;
    }
}

TEST(CapturePixels, VelocityBlurKeepsPixelsWithAFullVelocityByteAndClamps) {
    // First velocity channel 128: w0 = 0, the colour stays.
    Images moving(0xFF102030u, 0.5f, 0x00000080u);
    moving.s.velocityAlpha = 1.0f;
    moving.s.velocityScale = 10.0f;
    moving.s.velocityPower = 1.0f;
    // Only pixel 0 is white. The expected result is the plain 0x30 channel, which shows that a
    // zero weight keeps the pixel's own colour.
    moving.colour.hold(4, 4, [] {
        std::vector<uint32_t> p(16, 0xFF102030u);
        p[0] = 0xFFFFFFFFu;
        return p;
    }());
    float out[3];
    velocityBlurPixel(moving.colour, moving.depth, moving.velocity, moving.m, moving.s, 4, 4, 0.6f, 0.6f, out);
    EXPECT_FLOAT_EQ(0x30 / 255.0f, out[0]);
    // An alpha outside 0..1 still gives channels within 0..1.
    Images still(0xFFFFFFFFu, 0.5f, 0);
    still.colour.hold(2, 1, std::vector<uint32_t>{0xFFFFFFFFu, 0xFF000000u});
    still.s.velocityAlpha = -40.0f;
    still.s.velocityScale = 1.0f;
    still.m.previousViewProjection = hostgpu::Matrix::identity();
    velocityBlurPixel(still.colour, still.depth, still.velocity, still.m, still.s, 2, 1, 0.75f, 0.5f, out);
    for (float c : out) {
        EXPECT_GE(c, 0.0f);
        EXPECT_LE(c, 1.0f);
    }
    // Channel bytes clamp to 0 to 255 and NaN gives 0. 0.5 × 255 = 127.5 comes out as 127.
    EXPECT_EQ(255, captureChannelByte(1.5f));
    EXPECT_EQ(0, captureChannelByte(-0.5f));
    EXPECT_EQ(0, captureChannelByte(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(127, captureChannelByte(0.5f));
}

TEST(CapturePixels, RadialBlurWeightsFallByTheDecay) {
    // Sample k (k = 1..32 steps from the pixel) lands on column k of a
    // 64-wide image whose only lit column is `lit`: the result is A x d^(lit-1) there.
    const float a = 0.5f, d = 0.9f;
    for (uint32_t lit : {1u, 2u, 5u, 32u}) {
        Images img(0, 1.0f);
        std::vector<uint32_t> pixels(64, 0xFF000000u);
        // The pixel sits in column 63 and sample k reads column 63 − k, so only sample `lit` is
        // white. For lit = 2 the result is 0.5 × 0.9 = 0.45.
        pixels[63 - lit] = 0xFFFFFFFFu;
        img.colour.hold(64, 1, pixels);
        img.s.radialFirstWeight = a;
        img.s.radialDecay = d;
        img.s.radialAmount = 1.0f;
        img.s.radialLength = 32.0f;
        // Centre one pixel to the left of the pixel: every step moves one pixel left.
        const float u = 63.5f / 64.0f;
        float out[3];
        radialBlurPixel(img.colour, img.s, u - 1.0f / 64.0f / 1.0f * 1.0f, 0.5f, u, 0.5f, out);
        // step = (u - cu) x 32 / 32 = one pixel
        EXPECT_NEAR(a * std::pow(d, float(lit - 1)), out[0], 1e-5f) << lit;
    }
}

TEST_F(CaptureFolder, PassesFollowTheEffectMaskAndChainTheirOutputs) {
    wsRenderDevice rd;
    writeBmp("v.bmp", 16, 8, [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 16) << 16 | (y * 32); });
    writeBmp("v_d.bmp", 16, 8, [](uint32_t, uint32_t) { return floatBits(0.5f); });
    std::vector<wsRenderView*> none;
    auto view = std::make_unique<wsRenderView>();
    view->kind = wsRenderView::kindGameArea;
    view->camera.setIdentity();
    view->fieldOfView = view->previousFieldOfView = 60.0f;
    view->nearPlane = 0.1f;
    view->farPlane = 100.0f;
    view->postEffectSettings.enabled[wsViewEffects::C] = 1;  // radial blur, kind 0
    view->postEffectSettings.groupCValues[3] = 0.5f;
    view->postEffectSettings.groupCExtra[0] = 1.0f;
    view->postEffectSettings.groupCExtra[1] = 0.1f;
    view->postEffectSettings.groupCExtra[2] = 0.9f;
    std::vector<wsRenderView*> views{view.get()};
    wsCaptureView capture;
    capture.name = "v";
    capture.tiles = 1;
    capture.renderViews = &views;
    wsHostFile colour("v.bmp", wsHostFile::Mode::read), depth("v_d.bmp", wsHostFile::Mode::read);

    // No pass bit: nothing is written.
    capture.postMask = ~(0x200u | 0x40u | 0x4u);
    rd.postProcessCapture(&depth, nullptr, capture, &colour, 16, 8);
    EXPECT_EQ((std::vector<std::string>{"v.bmp", "v_d.bmp"}), files());

    // ssao alone.
    capture.postMask = 0x200u;
    rd.captureWorkerCount = 3;
    rd.postProcessCapture(&depth, nullptr, capture, &colour, 16, 8);
    EXPECT_EQ((std::vector<std::string>{"v.bmp", "v_d.bmp", "v_ssao.bmp"}), files());
    const capturetest::CapturedBmp ssao = capturetest::readCapturedBmp("v_ssao.bmp");
    ASSERT_EQ(16u, ssao.width);
    ASSERT_EQ(8u, ssao.height);
    // The pixel bytes are the file size less the 54-byte header.
    EXPECT_EQ(ssao.bgra.size(), fs::file_size("v_ssao.bmp") - 54);

    // ssao and motion_blur: the blur reads the ssao output (changed here to tell).
    writeBmp("v_ssao.bmp", 16, 8, [](uint32_t, uint32_t) { return 0xFF00FF00u; });
    capture.postMask = 0x200u | 0x4u;
    rd.postProcessCapture(&depth, nullptr, capture, &colour, 16, 8);
    const capturetest::CapturedBmp blur = capturetest::readCapturedBmp("v_motion_blur.bmp");
    ASSERT_FALSE(blur.empty());
    const capturetest::CapturedBmp ssao2 = capturetest::readCapturedBmp("v_ssao.bmp");
    EXPECT_EQ(ssao.bgra, ssao2.bgra) << "the ssao pass wrote its output again";

    // vel_blur without a depth image is skipped.
    fs::remove("v_motion_blur.bmp");
    fs::remove("v_ssao.bmp");
    view->postEffectSettings.enabled[wsViewEffects::C] = 0;
    view->postEffectSettings.enabled[wsViewEffects::H] = 1;
    view->postEffectSettings.groupHValues[2] = 0.5f;
    capture.postMask = 0x40u;
    // With no depth file the vel_blur pass is skipped and writes no file.
    rd.postProcessCapture(nullptr, nullptr, capture, &colour, 16, 8);
    EXPECT_EQ((std::vector<std::string>{"v.bmp", "v_d.bmp"}), files());
}

TEST_F(CaptureFolder, OneTwoAndManyWorkersWriteTheSameBytes) {
    wsRenderDevice rd;
    writeBmp("w.bmp", 37, 29, [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 7) << 16 | (y * 9) << 8 | ((x ^ y) * 5); });
    writeBmp("w_d.bmp", 37, 29, [](uint32_t x, uint32_t y) { return floatBits(0.2f + 0.02f * float((x + y) % 30)); });
    auto view = std::make_unique<wsRenderView>();
    view->kind = wsRenderView::kindGameArea;
    view->fieldOfView = view->previousFieldOfView = 60.0f;
    view->nearPlane = 0.1f;
    view->farPlane = 100.0f;
    const float ao[4] = {0.3f, 0.5f, 1.0f, 2.0f};
    std::memcpy(view->postEffectSettings.groupIValues, ao, sizeof ao);
    std::vector<wsRenderView*> views{view.get()};
    wsCaptureView capture;
    capture.name = "w";
    capture.renderViews = &views;
    capture.postMask = 0x200u;
    wsHostFile colour("w.bmp", wsHostFile::Mode::read), depth("w_d.bmp", wsHostFile::Mode::read);
    std::vector<uint8_t> first;
    // 64 and 70 workers exceed the 29 rows, so some bands are empty. The output must still be
    // byte-identical to the single-worker run.
    for (uint32_t workers : {1u, 2u, 5u, 64u, 70u}) {
        rd.captureWorkerCount = workers;
        rd.postProcessCapture(&depth, nullptr, capture, &colour, 37, 29);
        const std::vector<uint8_t> bytes = bytesOf("w_ssao.bmp");
        ASSERT_EQ(54u + 37u * 29u * 4u, bytes.size()) << workers;
        if (first.empty()) first = bytes;
        EXPECT_EQ(first, bytes) << workers << " workers";
    }
}

TEST_F(CaptureFolder, APassTooLargeForAHostFileFailsBeforeItsWorkers) {
    wsRenderDevice rd;
    std::vector<wsRenderView*> views;
    wsCaptureView capture;
    capture.name = "huge";
    capture.tiles = 4;
    capture.renderViews = &views;
    std::vector<CaptureWorker> workers(2);
    // 4 x 4 tiles of 8192 x 4096: 2 GB of pixels, past the host file's length limit.
    EXPECT_FALSE(rd.runCapturePass("ssao", ssaoWorker, workers, capture, nullptr, 8192, 4096));
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(nullptr, workers[0].output.get());
}

TEST_F(CaptureFolder, APassWhoseWorkerHasNoInputsIsNotWritten) {
    wsRenderDevice rd;
    std::vector<wsRenderView*> views;
    wsCaptureView capture;
    capture.name = "bare";
    capture.renderViews = &views;
    // Neither worker has a colour or depth input: each leaves its band out.
    std::vector<CaptureWorker> workers(2);
    // With every band left out, the pass reports failure.
    EXPECT_FALSE(rd.runCapturePass("ssao", ssaoWorker, workers, capture, nullptr, 8, 4));
}

TEST(CaptureRequests, SwitchEntriesAreReadOrRefused) {
    std::vector<wsCaptureRequest> r;
    std::string error;
    // Entry forms: name@frame, name@frame x tiles, cube:name@frame/size and window:name@frame,
    // separated by commas. Tiles default to 1.
    ASSERT_TRUE(parseCaptureRequests("title@30,hub_1@120x3,cube:sky.env@40/256,window:whole@7", r, error)) << error;
    ASSERT_EQ(4u, r.size());
    EXPECT_TRUE(r[3].window);
    EXPECT_FALSE(r[3].cube);
    EXPECT_EQ("whole", r[3].name);
    EXPECT_EQ(7u, r[3].frame);
    EXPECT_FALSE(r[0].window);
    EXPECT_EQ("title", r[0].name);
    EXPECT_EQ(30u, r[0].frame);
    EXPECT_EQ(1, r[0].tiles);
    EXPECT_FALSE(r[0].cube);
    EXPECT_EQ("hub_1", r[1].name);
    EXPECT_EQ(3, r[1].tiles);
    EXPECT_TRUE(r[2].cube);
    EXPECT_EQ("sky.env", r[2].name);
    EXPECT_EQ(40u, r[2].frame);
    EXPECT_EQ(256, r[2].size);
    // Both an empty string and a null pointer parse to an empty list.
    EXPECT_TRUE(parseCaptureRequests("", r, error));
    EXPECT_TRUE(r.empty());
    EXPECT_TRUE(parseCaptureRequests(nullptr, r, error));
    // Refused entries include zero frames or tiles, 17 tiles, path separators or "..", an unknown
    // prefix, a cube without a size, a window with tiles, a trailing comma, spaces and an
    // oversized frame. Each refusal names PELMAR_CAPTURE in the error and leaves the list empty.
    for (const char* bad : {"shot", "@5", "shot@", "shot@0", "shot@5x0", "shot@5x17", "../up@5", "a/b@5", "hst:x@5", "x..y@5",
                            "cube:c@5", "cube:c@5/0", "window:w@5x2", "window:@5", "window:../w@5", "cube:c@5/99999", "shot@5,", "shot@-1", "shot@5xx", "s t@5", "shot@12345678901"}) {
        EXPECT_FALSE(parseCaptureRequests(bad, r, error)) << bad;
        EXPECT_NE(std::string::npos, error.find("PELMAR_CAPTURE")) << bad;
        EXPECT_TRUE(r.empty());
    }
}

TEST(CaptureRequests, AThinnedRunDrawsEveryNthFrameAndAllFramesShortlyBeforeAPicture) {
    std::vector<wsCaptureRequest> r;
    std::string error;
    ASSERT_TRUE(parseCaptureRequests("a@500,window:b@1000", r, error)) << error;
    const std::vector<wsCaptureRequest> none;
    struct Case {
        const std::vector<wsCaptureRequest>* requests;
        uint32_t frame;
        uint32_t every;
        bool drawn;
    } cases[] = {
        {&r, 1, 0, true},     // not thinned: every frame
        {&r, 1, 1, true},
        {&none, 7, 8, true},  // no pictures: every frame
        {&r, 1, 8, false},
        {&r, 8, 8, true},     // every eighth
        {&r, 16, 8, true},
        {&r, 439, 8, false},  // 61 frames before the picture
        {&r, 440, 8, true},   // 60 frames before it, and all up to it
        {&r, 441, 8, true},
        {&r, 499, 8, true},
        {&r, 500, 8, true},   // the picture's own frame
        {&r, 501, 8, false},  // past it
        {&r, 939, 8, false},
        {&r, 940, 8, true},   // the next picture's lead-in
        {&r, 1000, 8, true},
        {&r, 1001, 8, false},
        {&r, 1003, 3, false},
        {&r, 1005, 3, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.drawn, captureRunDraws(*c.requests, c.frame, c.every)) << c.frame << " every " << c.every;
    EXPECT_EQ(60u, kCaptureDrawAhead);
}

TEST(CaptureRequests, AThinnedRunWithoutPicturesDrawsOnlyEveryNthFrame) {
    std::vector<wsCaptureRequest> r;
    std::string error;
    ASSERT_TRUE(parseCaptureRequests("a@500", r, error)) << error;
    const std::vector<wsCaptureRequest> none;
    struct Case {
        const std::vector<wsCaptureRequest>* requests;
        uint32_t frame;
        uint32_t every;
        bool drawn;
    } cases[] = {
        {&none, 7, 0, true},  // not thinned
        {&none, 7, 1, true},
        {&none, 1, 8, false},
        {&none, 7, 8, false},
        {&none, 8, 8, true},
        {&none, 440, 8, true},
        {&none, 441, 8, false},  // no picture ahead to lead into
        {&none, 500, 8, false},  // nor a picture's own frame
        {&none, 504, 8, true},
        {&none, 9, 3, true},
        {&none, 10, 3, false},
        {&r, 441, 8, true},  // with pictures as captureRunDraws says
        {&r, 501, 8, false},
        {&r, 7, 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.drawn, fixedStepRunDraws(*c.requests, c.frame, c.every)) << c.frame << " every " << c.every;
        if (!c.requests->empty())
            EXPECT_EQ(captureRunDraws(*c.requests, c.frame, c.every), fixedStepRunDraws(*c.requests, c.frame, c.every));
    }
}
