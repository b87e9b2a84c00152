// The sample models drawn headless by the real render device, shaders and
// model hooks, read back and compared with stored reference images: the
// sample cube, the skinned two-bone model posed by its animation, and the
// sample car standing on its wheels. The references are text files beside
// this test; PELMAR_WRITE_REFERENCES=1 rewrites them (on purpose only, after
// checking the pictures).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/visual/animation/skeletal.h"
#include "engine/visual/visual2d.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualcustom.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carlist.h"
#include "game/vehicle/carowner.h"
#include "platform/host/gpu/device.h"
#include "platform/win/core/filemanager.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/main/modelshaders.h"
#include "platform/win/visual/contexts/contextshaderhooks.h"
#include "platform/win/visual/contexts/visualcontextmakers.h"
#include "platform/win/visual/resources/animation.h"
#include "platform/win/visual/resources/model.h"
#include "platform/win/visual/resources/pvs.h"
#include "platform/win/visual/resources/textureset.h"
#include "platform/win/visual/resources/visualresources.h"
#include "support/graphicsdoubles.h"

using namespace hostgpu;

// The GL driver keeps allocations past exit that leak checking would report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

constexpr uint32_t kSize = 64;

// A picture as 0xRRGGBB words, row by row from the top.
struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

std::string referencePath(const std::string& name) {
    // The compiler names this file relative to the build folder it ran in.
    std::string dir = __FILE__;
    if (!dir.empty() && dir[0] != '/') {
        const char* binary = std::getenv("PELMAR_BINARY_DIR");
        dir = std::string(binary ? binary : ".") + "/" + dir;
    }
    dir = dir.substr(0, dir.find_last_of('/'));
    return dir + "/reference/" + name + ".txt";
}

// "width height" then one line of six-digit hex colours per row.
bool readReference(const std::string& path, Picture& out) {
    std::ifstream in(path);
    if (!in || !(in >> out.width >> out.height) || out.width == 0 || out.height == 0 || out.width > 1024 ||
        out.height > 1024)
        return false;
    out.pixels.resize(size_t(out.width) * out.height);
    for (uint32_t& p : out.pixels)
        if (!(in >> std::hex >> p)) return false;
    return true;
}

void writeReference(const std::string& path, const Picture& picture) {
    std::ofstream out(path);
    out << picture.width << ' ' << picture.height << '\n';
    char cell[8];
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            std::snprintf(cell, sizeof cell, "%06x", picture.pixels[size_t(y) * picture.width + x] & 0xFFFFFFu);
            out << (x ? " " : "") << cell;
        }
        out << '\n';
    }
}

// Software rasterisers may round a few edge pixels differently: the mean channel
// difference stays small and only a few pixels differ by much.
void expectMatches(const Picture& got, const std::string& name) {
    const std::string path = referencePath(name);
    const char* write = std::getenv("PELMAR_WRITE_REFERENCES");
    if (write && std::strcmp(write, "1") == 0) {
        writeReference(path, got);
        return;
    }
    Picture want;
    ASSERT_TRUE(readReference(path, want)) << path;
    ASSERT_EQ(want.width, got.width);
    ASSERT_EQ(want.height, got.height);
    double sum = 0;
    size_t far = 0;
    for (size_t i = 0; i < got.pixels.size(); ++i) {
        int worst = 0;
        for (int shift : {0, 8, 16}) {
            const int d = std::abs(int((got.pixels[i] >> shift) & 0xFF) - int((want.pixels[i] >> shift) & 0xFF));
            sum += d;
            worst = std::max(worst, d);
        }
        if (worst > 40) ++far;
    }
    const double mean = sum / double(got.pixels.size() * 3);
    EXPECT_LE(mean, 3.0) << name;
    EXPECT_LE(far, got.pixels.size() / 50) << name;
}

// Pixels that are not the clear colour.
size_t coveredPixels(const Picture& p) {
    size_t n = 0;
    for (uint32_t v : p.pixels) n += (v & 0xFFFFFFu) != 0x202020u;
    return n;
}

class CarOwner : public gaCarOwner {
public:
    int32_t vehicleKind() const override { return kind; }
    bool isLocal() const override { return true; }
    bool isInputFrozen() const override { return false; }
    int32_t playerIndex() const override { return 0; }
    void setVehicleKind(int32_t k) override { kind = k; }
    int32_t kind = 0;
};

class StoredImages : public ::testing::Test {
protected:
    void SetUp() override {
        const char* binary = std::getenv("PELMAR_BINARY_DIR");
        ASSERT_TRUE(binary);
        files = new wsFileManager();
        files->setDataRoot(std::string(binary) + "/run");
        ASSERT_TRUE(files->mountPacks());

        hooks = wsContextShaderHooks::installed();
        rd = new wsRenderDevice();
        wsRenderDevice::instance = rd;
        ASSERT_TRUE(rd->init(nullptr, "-window", 1)) << rd->errorText;
        installModelShaderHooks();
        graphics.setResourceAccess(&wsVisualResources::instance());
        graphics.attachRenderer(nullptr, 0.5f);
        wsInstallVisualContextMakers(graphics);

        Device& d = *rd->device;
        ASSERT_EQ(d.createTexture(kSize, kSize, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target), kOk);
        ASSERT_EQ(target->getSurfaceLevel(0, &surface), kOk);
        ASSERT_EQ(d.createDepthStencilSurface(kSize, kSize, FMT_D24S8, 0, &depth), kOk);

        view = gfxtest::makeView(0, 0x3, 0, 0, int32_t(kSize) - 1, int32_t(kSize) - 1);
        view->camera->fov = 60.0f;
        view->camera->computeFrustumPlanes();
        // Light from above, behind and to the left of the eye.
        elVec3 light(0.4f, -0.7f, 0.6f);
        light.normalise();
        view->setLight(0, light, elVec4(0.3f, 0.3f, 0.3f, 1), elVec4(0.7f, 0.7f, 0.7f, 1), elVec4(0, 0, 0, 1));
    }
    void TearDown() override {
        visuals.clear();
        view.reset();
        graphics.drainFrames();
        elResourceRegistry<wsModel>::instance().freeAll(true);
        elResourceRegistry<wsAnimation>::instance().freeAll(true);
        elResourceRegistry<wsTextureSet>::instance().freeAll(true);
        elResourceRegistry<wsPVS>::instance().freeAll(true);
        if (depth) depth->release();
        if (surface) surface->release();
        if (target) target->release();
        if (rd) {
            rd->resourceQueue.flush();
            rd->resourceQueue.releaseDevice();
            rd->shutdown();
            delete rd;
        }
        wsRenderDevice::instance = nullptr;
        wsContextShaderHooks::installed() = hooks;
        delete files;
    }

    elSSP<elVisual3d> place(const char* model, const elMatrix43& transform) {
        elSSP<elVisual3d> v(new elVisual3d());
        v->model = elModelResource(model);
        v->transform = transform;
        view->addVisual(v.get());
        visuals.push_back(v);
        return v;
    }

    // Records the view twice (models and textures arrive through the device's
    // queue after the first frame), then draws its items into the target with
    // depth the way the scene pass does, and reads the target back.
    Picture drawFrame() {
        Picture picture;
        for (int frame = 0; frame < 2; ++frame) {
            graphics.endFrame();
            rd->resourceQueue.service();
        }
        const wsFrameRecord& record = graphics.frameRecords[1 - graphics.bufferIndex];
        EXPECT_EQ(record.views.size(), 1u);
        if (record.views.empty()) return picture;
        wsRenderView& rv = *record.views[0];
        EXPECT_FALSE(rv.drawItems3d.empty());

        Device& d = *rd->device;
        d.beginScene();
        d.setRenderTarget(0, surface);
        d.setDepthStencilSurface(depth);
        d.setViewport(Viewport{0, 0, kSize, kSize, 0.0f, 1.0f});
        d.clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF202020u, 1.0f, 0);
        rd->buildViewMatrices(rv, false);
        for (const wsDrawItem& item : rv.drawItems3d) {
            rd->applyDrawItemState(item, rv);
            if (item.contextIndex() >= rv.contextList.size()) continue;
            rv.contextList[item.contextIndex()]->draw(1 - graphics.bufferIndex, rv, item);
        }
        d.endScene();
        std::vector<uint8_t> bytes;
        EXPECT_EQ(d.readSurface(surface, bytes), kOk);
        picture.width = picture.height = kSize;
        picture.pixels.assign(bytes.size() / 4, 0);
        std::memcpy(picture.pixels.data(), bytes.data(), picture.pixels.size() * 4);
        for (uint32_t& p : picture.pixels) p &= 0xFFFFFFu;
        return picture;
    }

    // Records the view twice, then draws its 2D layer over the whole target
    // the way the scene pass does, and reads the target back.
    Picture drawSprites() {
        Picture p;
        rd->areaX = rd->areaY = 0;
        rd->areaWidth = rd->areaHeight = kSize;
        for (int frame = 0; frame < 2; ++frame) {
            graphics.endFrame();
            rd->resourceQueue.service();
        }
        const wsFrameRecord& record = graphics.frameRecords[1 - graphics.bufferIndex];
        EXPECT_EQ(record.views.size(), 1u);
        if (record.views.empty()) return p;
        wsRenderView& rv = *record.views[0];
        EXPECT_EQ(rv.drawItems2d.size(), 2u);
        Device& d = *rd->device;
        d.beginScene();
        d.setRenderTarget(0, surface);
        d.setDepthStencilSurface(nullptr);
        d.clear(0, nullptr, CLEAR_TARGET, 0xFF202020u, 1.0f, 0);
        rd->drawLayer2d(rv, false, false, 1 - graphics.bufferIndex);
        d.endScene();
        std::vector<uint8_t> bytes;
        EXPECT_EQ(d.readSurface(surface, bytes), kOk);
        p.width = p.height = kSize;
        p.pixels.assign(bytes.size() / 4, 0);
        std::memcpy(p.pixels.data(), bytes.data(), p.pixels.size() * 4);
        for (uint32_t& v : p.pixels) v &= 0xFFFFFFu;
        return p;
    }

    // The two sprites of the sample sheet the sprite pictures show.
    std::vector<elSSP<elVisual2d>> placeSprites() {
        view->flags |= 0x4;
        std::vector<elSSP<elVisual2d>> sprites;
        for (int i = 0; i < 2; ++i) {
            elSSP<elVisual2d> s(new elVisual2d(elTextureResource("test"), elTextureResource("sprites")));
            s->setFrameGrid(2, 4);
            s->setFrame(i == 0 ? 1 : 6);
            s->pixelSpace = i == 0 ? 1 : 0;
            if (i == 0) {
                s->setPosition(8, 8);  // pixels 8..23 of the 64-pixel view
            } else {
                s->setPosition(640, 360);  // the virtual screen's centre
                s->setScale(10, 10);       // 160 x 160 virtual pixels: 8 x 14 of the view's
            }
            view->addVisual(s.get());
            sprites.push_back(s);
        }
        return sprites;
    }

    wsContextShaderHooks hooks;
    wsFileManager* files = nullptr;
    wsRenderDevice* rd = nullptr;
    wsGraphicsDevice graphics;
    Texture* target = nullptr;
    Surface* surface = nullptr;
    Surface* depth = nullptr;
    elSSP<elViewport> view;
    std::vector<elSSP<elVisual3d>> visuals;
};

// A turn about y, then a tilt about x, placed at a point.
elMatrix43 turned(float yawDegrees, float pitchDegrees, const elVec3& at) {
    const float y = yawDegrees * 3.14159265f / 180.0f, p = pitchDegrees * 3.14159265f / 180.0f;
    elMatrix43 yaw, pitch;
    yaw.row[0] = elVec3(std::cos(y), 0, -std::sin(y));
    yaw.row[2] = elVec3(std::sin(y), 0, std::cos(y));
    pitch.row[1] = elVec3(0, std::cos(p), std::sin(p));
    pitch.row[2] = elVec3(0, -std::sin(p), std::cos(p));
    elMatrix43 m;
    for (int r = 0; r < 3; ++r) m.row[r] = yaw.row[r].x * pitch.row[0] + yaw.row[r].y * pitch.row[1] + yaw.row[r].z * pitch.row[2];
    m.row[3] = at;
    return m;
}

}  // namespace

TEST_F(StoredImages, SampleCube) {
    place("test/cube", turned(30.0f, 20.0f, elVec3(0, 0, 5)));
    const Picture p = drawFrame();
    if (HasFailure()) return;
    EXPECT_GT(coveredPixels(p), kSize * kSize / 8);
    expectMatches(p, "cube");
}

TEST_F(StoredImages, SkinnedModelPosedByItsAnimation) {
    elSSP<elVisual3d> v = place("test/twobone", turned(30.0f, 20.0f, elVec3(0, -0.5f, 6)));
    v->setSkeletal(new elSkeletal());
    elSSP<elSkeletalBlendLayer> layer = v->skeleton->createBlendLayer();
    layer->animation = "test/twobone";
    layer->enabled = 1;
    layer->weight = 1;
    layer->time = 15;  // half a second: the tip is bent by 90 degrees
    const Picture p = drawFrame();
    if (HasFailure()) return;
    EXPECT_GT(coveredPixels(p), size_t(20));
    expectMatches(p, "twobone");
}

TEST_F(StoredImages, SampleCarStandingOnItsWheels) {
    CarOwner owner;
    gaCar* car = gaCarList::instance().createCar(&owner, gaVehicleInfo{elName("quontel")});
    ASSERT_TRUE(car);
    ASSERT_TRUE(car->bodyVisual);
    car->transform = turned(-30.0f, 0.0f, elVec3(0, -1.0f, 5.0f));
    car->bodyVisual->transform = car->transform;
    view->addVisual(car->bodyVisual.get());
    const Picture p = drawFrame();
    view->removeVisual(car->bodyVisual.get());
    gaCarList::instance().clear();
    if (HasFailure()) return;
    EXPECT_GT(coveredPixels(p), kSize * kSize / 20);
    expectMatches(p, "car");
}

// Losing the device and resetting it leaves the contexts drawing the same picture.
TEST_F(StoredImages, ALostAndResetDeviceDrawsTheSamePicture) {
    place("test/cube", turned(30.0f, 20.0f, elVec3(0, 0, 5)));
    const Picture before = drawFrame();
    if (HasFailure()) return;
    rd->onDeviceLost();
    ASSERT_TRUE(rd->onDeviceReset());
    const Picture after = drawFrame();
    if (HasFailure()) return;
    expectMatches(after, "cube");
    EXPECT_EQ(before.pixels, after.pixels);
}

// Sprites from the sample sheet: one placed in the view's own pixels, one on
// the 1280 x 720 virtual screen that the view's area stands for.
TEST_F(StoredImages, SpritesInPixelSpaceAndOnTheVirtualScreen) {
    std::vector<elSSP<elVisual2d>> sprites = placeSprites();
    const Picture p = drawSprites();
    for (elSSP<elVisual2d>& s : sprites) view->removeVisual(s.get());
    if (HasFailure()) return;
    // The pixel-space sprite covers its 16 pixels and stops there.
    EXPECT_NE(p.pixels[16 * kSize + 16], 0x202020u);
    EXPECT_EQ(p.pixels[30 * kSize + 16], 0x202020u);
    // The virtual-screen sprite starts at the view's centre.
    EXPECT_NE(p.pixels[(kSize / 2 + 4) * kSize + kSize / 2 + 3], 0x202020u);
    EXPECT_EQ(p.pixels[(kSize / 2 - 3) * kSize + kSize / 2 - 3], 0x202020u);
    expectMatches(p, "sprites");
}

// The 2D contexts keep drawing their sprites after the device is lost and reset.
TEST_F(StoredImages, ALostAndResetDeviceDrawsTheSameSprites) {
    std::vector<elSSP<elVisual2d>> sprites = placeSprites();
    const Picture before = drawSprites();
    rd->onDeviceLost();
    const bool reset = rd->onDeviceReset();
    const Picture after = drawSprites();
    for (elSSP<elVisual2d>& s : sprites) view->removeVisual(s.get());
    ASSERT_TRUE(reset);
    if (HasFailure()) return;
    expectMatches(after, "sprites");
    EXPECT_EQ(before.pixels, after.pixels);
}

// A custom mesh (a textured quad through the geometry ring) draws the same
// picture after the device is lost and reset, ring and texture made again.
TEST_F(StoredImages, ALostAndResetDeviceDrawsTheSameCustomMesh) {
    view->flags |= 0x10;
    elSSP<elVisualCustom> mesh(new elVisualCustom());
    mesh->textureSet1 = elModelResource("test");
    mesh->texture1 = elModelResource("sprites");
    mesh->position = elVec3(0, 0, 5);
    const float corners[4][4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}};
    for (const auto& c : corners) mesh->vertices.push_back({c[0], c[1], 0.0f, c[2], c[3], 0xFFFFFFFFu});
    mesh->triangles.push_back({{0, 1, 2}});
    mesh->triangles.push_back({{0, 2, 3}});
    view->addVisual(mesh.get());
    const Picture before = drawFrame();
    rd->onDeviceLost();
    const bool reset = rd->onDeviceReset();
    const Picture after = drawFrame();
    view->removeVisual(mesh.get());
    ASSERT_TRUE(reset);
    if (HasFailure()) return;
    EXPECT_GT(coveredPixels(before), kSize * kSize / 8) << "the quad is drawn";
    EXPECT_EQ(before.pixels, after.pixels);
}
