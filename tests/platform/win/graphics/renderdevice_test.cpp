// The render device on the headless graphics stand-in: creation in the chosen
// mode, the windowed fall-back, the state caches, the target stack and device loss.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/gpu/device.h"
#include "platform/host/gpu/image.h"
#include "platform/win/core/window.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shadermanager.h"

using namespace hostgpu;

// The GL driver keeps allocations past exit that leak checking would report
// against every test here; the tests check references themselves.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// A real adapter whose device creation can be made to fail.
Adapter* gReal = nullptr;
// These flags are read by FlakyAdapter::createDevice. The first fails only full-screen attempts;
// the second fails every attempt.
bool gFailFullScreen = false;
bool gFailAll = false;
// A failure planted in every device made.
struct PlantedFailure {
  // FailPoint::Count marks that no failure is planted. Tests that plant one restore this state
  // before they end.
  FailPoint point;
  uint32_t after;
} gFailure{FailPoint::Count, 0};

// Forwards every query to the real adapter in gReal. Only createDevice differs: it counts
// attempts, fails according to the flags above, and plants gFailure in each device it does make.
class FlakyAdapter final : public Adapter {
 public:
  Result getAdapterDisplayMode(uint32_t a, DisplayMode& m) override { return gReal->getAdapterDisplayMode(a, m); }
  uint32_t getAdapterModeCount(uint32_t a, Format f) override { return gReal->getAdapterModeCount(a, f); }
  Result enumAdapterModes(uint32_t a, Format f, uint32_t i, DisplayMode& m) override { return gReal->enumAdapterModes(a, f, i, m); }
  Result checkDeviceFormat(uint32_t a, DeviceType t, Format af, uint32_t u, ResourceType r, Format c) override {
    return gReal->checkDeviceFormat(a, t, af, u, r, c);
  }
  Result checkDepthStencilMatch(uint32_t a, DeviceType t, Format af, Format rf, Format df) override {
    return gReal->checkDepthStencilMatch(a, t, af, rf, df);
  }
  Result checkDeviceMultiSampleType(uint32_t a, DeviceType t, Format f, bool w, uint32_t s, uint32_t* q) override {
    return gReal->checkDeviceMultiSampleType(a, t, f, w, s, q);
  }
  Result getDeviceCaps(uint32_t a, DeviceType t, DeviceCaps& c) override { return gReal->getDeviceCaps(a, t, c); }
  Result createDevice(uint32_t a, DeviceType t, void* w, uint32_t b, PresentParams& p, Device** d) override {
    ++attempts;
    // Windowed attempts still succeed under gFailFullScreen, which is what lets init fall back to
    // a window.
    if (gFailAll || (gFailFullScreen && !p.windowed)) return kErrNotAvailable;
    const Result r = gReal->createDevice(a, t, w, b, p, d);
    if (succeeded(r) && gFailure.point != FailPoint::Count) (*d)->failOnce(gFailure.point, kErrOutOfVideoMemory, gFailure.after);
    return r;
  }
  // The counter is static so tests can read it without a handle to the adapter, which rd creates
  // through adapterFactory; SetUp zeroes it.
  static inline int attempts = 0;
};

Adapter* makeFlaky() { return new FlakyAdapter(); }

// A listener that logs lost and reset calls under its name. registerIt goes to the base
// constructor, and failReset makes onReset answer false.
struct Recorder : wsLostDeviceCallback {
  Recorder(const char* name, std::vector<std::string>& log, bool registerIt, bool failReset = false)
      : wsLostDeviceCallback(registerIt), name(name), log(log), failReset(failReset) {}
  void onLost() override { log.push_back(std::string("lost ") + name); }
  bool onReset() override {
    log.push_back(std::string("reset ") + name);
    return !failReset;
  }
  const char* name;
  std::vector<std::string>& log;
  bool failReset;
};

class RenderDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gReal = createAdapter();
    ASSERT_NE(gReal, nullptr);
    gFailFullScreen = gFailAll = false;
    FlakyAdapter::attempts = 0;
    // rd's init creates its adapter through this factory, so every device comes from a
    // FlakyAdapter until TearDown restores the real factory.
    wsRenderDevice::adapterFactory = &makeFlaky;
    rd = new wsRenderDevice();
    wsRenderDevice::instance = rd;
  }
  void TearDown() override {
    // rd is shut down and deleted before gReal is released, since FlakyAdapter forwards its calls
    // to gReal.
    rd->shutdown();
    delete rd;
    wsRenderDevice::instance = nullptr;
    wsRenderDevice::adapterFactory = &hostgpu::createAdapter;
    gReal->release();
  }
  // Counts the entries of one call kind in the device's log, which records calls once a test sets
  // logCalls.
  uint32_t count(Call call) const {
    uint32_t n = 0;
    for (const CallRecord& r : rd->device->callLog) n += r.call == call;
    return n;
  }
  wsRenderDevice* rd = nullptr;
};

}  // namespace

TEST_F(RenderDeviceTest, InitCreatesTheDeviceInTheChosenMode) {
  // "-window" gives a windowed 1280x720 back buffer, and the two effect targets take the same
  // width.
  ASSERT_TRUE(rd->init(nullptr, "-window", 1)) << rd->errorText;
  ASSERT_NE(rd->device, nullptr);
  const PresentParams& pp = rd->device->presentParams();
  EXPECT_EQ(pp.backBufferWidth, 1280u);
  EXPECT_EQ(pp.backBufferHeight, 720u);
  EXPECT_EQ(pp.windowed, 1);
  EXPECT_EQ(rd->areaWidth, 1280u);
  EXPECT_EQ(rd->debugTextRows, 70);
  SurfaceDesc desc;
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(rd->effectTargets[i], nullptr);
    rd->effectTargets[i]->getLevelDesc(0, desc);
    EXPECT_EQ(desc.width, 1280u);
    EXPECT_EQ(desc.format, rd->argbFormat);
    EXPECT_NE(rd->effectTargetSurfaces[i], nullptr);
  }
  ASSERT_NE(rd->depthPassTargets[0], nullptr);
  EXPECT_EQ(rd->depthPassTargets[0]->format(), FMT_R32F);
  // Only the first depth-pass target exists after init.
  EXPECT_EQ(rd->depthPassTargets[1], nullptr);
  for (uint32_t i = 0; i < kVertexFormatCount; ++i) EXPECT_NE(rd->vertexDeclarations[i], nullptr) << i;
  EXPECT_EQ(rd->vertexStrides[19], 36u);
  struct Expect { Texture* texture; Format format; uint32_t w, h; };
  // Each built-in texture must have a single mip level with the listed format and size.
  for (const Expect& e : {Expect{rd->blankTexture, FMT_X8R8G8B8, 1, 1}, Expect{rd->debugFontTexture, FMT_DXT5, 8, 1032},
                          Expect{rd->largeDebugFontTexture, FMT_DXT3, 512, 198}, Expect{rd->debugBackingTexture, FMT_DXT5, 24, 24}}) {
    ASSERT_NE(e.texture, nullptr);
    EXPECT_EQ(e.texture->format(), e.format);
    EXPECT_EQ(e.texture->width(), e.w);
    EXPECT_EQ(e.texture->height(), e.h);
    EXPECT_EQ(e.texture->getLevelCount(), 1u);
  }
  // A display without a refresh rate is measured: presents are held to 60 Hz.
  EXPECT_GT(rd->displayInterval, 5.0f);
  EXPECT_LT(rd->displayInterval, 60.0f);
  EXPECT_EQ(rd->renderStateCache[RS_ZWRITEENABLE], 1u);
  EXPECT_EQ(rd->boundFormatIndex, -1);
  EXPECT_TRUE(rd->geometryBuffer.exists());
  EXPECT_EQ(rd->resourceQueue.getDevice(), rd->device);
  EXPECT_GE(rd->textureSlots.capacity(), 1024u);
  // shutdown also frees the texture-slot storage, bringing its capacity to 0, and detaches the
  // resource queue from the device.
  rd->shutdown();
  EXPECT_EQ(rd->textureSlots.capacity(), 0u);
  EXPECT_FALSE(rd->geometryBuffer.exists());
  EXPECT_EQ(rd->resourceQueue.getDevice(), nullptr);
  EXPECT_EQ(rd->device, nullptr);
  EXPECT_EQ(rd->blankTexture, nullptr);
  rd->shutdown();  // nothing is released twice
}

// There are two attempts: the full-screen one fails, the windowed retry succeeds, and init reports
// windowed mode.
TEST_F(RenderDeviceTest, FullScreenFailureFallsBackToAWindow) {
  gFailFullScreen = true;
  ASSERT_TRUE(rd->init(nullptr, "-fullscreen", 1)) << rd->errorText;
  EXPECT_FALSE(rd->fullScreen);
  EXPECT_EQ(rd->presentParams.windowed, 1);
  EXPECT_EQ(rd->device->presentParams().backBufferWidth, 1280u);
  EXPECT_EQ(FlakyAdapter::attempts, 2);
}

// The full-screen attempt and the windowed retry both fail, and the error text names the result.
// The window opened by init is destroyed again, though the window instance remains.
TEST_F(RenderDeviceTest, DeviceCreationFailureGivesTheErrorName) {
  gFailAll = true;
  EXPECT_FALSE(rd->init(nullptr, "-fullscreen", 1));
  EXPECT_EQ(rd->errorText, "CreateDevice() failed. Error: D3DERR_NOTAVAILABLE");
  EXPECT_EQ(FlakyAdapter::attempts, 2);
  EXPECT_EQ(rd->device, nullptr);
  EXPECT_EQ(rd->direct3d, nullptr);
  ASSERT_NE(wsWindow::instancePointer, nullptr);
  EXPECT_EQ(wsWindow::instancePointer->window, nullptr);  // the window is gone again
}

TEST_F(RenderDeviceTest, FailuresAfterDeviceCreationGiveTheirMessage) {
  struct Case {
    FailPoint point;
    uint32_t after;
    std::string message;
  };
  // Each case plants one failure at a point and count. Later counts of the same point reach later
  // creations: CreateTexture at 0 fails the colour target, at 2 an effect target, at 3 the blank
  // texture and at 6 the debug backing texture.
  const Case cases[] = {
      {FailPoint::CreateTexture, 0, "Failed to create colour target texture. Error: D3DERR_OUTOFVIDEOMEMORY"},
      {FailPoint::GetSurface, 1, "Failed to get colour target surface from texture. Error: D3DERR_OUTOFVIDEOMEMORY"},
      {FailPoint::CreateTexture, 2, "Failed to create effect target texture. Error: D3DERR_OUTOFVIDEOMEMORY"},
      {FailPoint::GetSurface, 2, "Failed to get effect target surface from texture. Error: D3DERR_OUTOFVIDEOMEMORY"},
      {FailPoint::CreateVertexBuffer, 0, "Failed to create scratch buffer. Error: D3DERR_OUTOFVIDEOMEMORY"},
      {FailPoint::CreateIndexBuffer, 0, "Failed to create scratch buffer. Error: D3DERR_OUTOFVIDEOMEMORY"},
      {FailPoint::CreateDeclaration, 5, "CreateVertexDeclaration() failed. Error: D3DERR_OUTOFVIDEOMEMORY"},
      {FailPoint::CreateTexture, 3, "D3DXCreateTextureFromFileInMemoryEx(blank) failed Error: D3DERR_OUTOFVIDEOMEMORY"},
      {FailPoint::CreateTexture, 6, "D3DXCreateTextureFromFileInMemoryEx(debug backing) failed Error: D3DERR_OUTOFVIDEOMEMORY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    gFailure = {c.point, c.after};
    // Each case uses a separate device, so rd stays untouched; the fresh device still gets its
    // adapter through the flaky factory.
    wsRenderDevice fresh;
    EXPECT_FALSE(fresh.init(nullptr, "-window", 1));
    EXPECT_EQ(fresh.errorText, c.message);
    EXPECT_EQ(fresh.device, nullptr);
    EXPECT_EQ(fresh.direct3d, nullptr);
    EXPECT_EQ(fresh.effectTargets[0], nullptr);
    EXPECT_EQ(fresh.blankTexture, nullptr);
    // Every failure path must leave no device, no targets and a closed window.
    EXPECT_EQ(wsWindow::instancePointer->window, nullptr);
    fresh.shutdown();  // nothing is released twice
  }
  gFailure = {FailPoint::Count, 0};
}

TEST_F(RenderDeviceTest, ShaderFailureCreatesNoQueuedTexture) {
  // A texture queued before the shaders fail is dropped: the queue is flushed without creating it.
  static wsTextureEntry entry;
  static std::vector<uint8_t> file;
  Image image;
  image.format = FMT_A8R8G8B8;
  image.width = image.height = 1;
  image.levels = 1;
  image.levelData.push_back({1, 2, 3, 4});
  file = writeDds(image);
  entry = wsTextureEntry{};
  rd->resourceQueue.requestTexture(&entry, file.data(), uint32_t(file.size()), 0);
  // One pair's pixel constant table fails; the other pairs are still made, then all released.
  gFailure = {FailPoint::CreateConstantTable, 41};
  EXPECT_FALSE(rd->init(nullptr, "-window", 1));
  gFailure = {FailPoint::Count, 0};
  EXPECT_EQ(rd->errorText, "Failed to create basic vertex / pixel shaders");
  EXPECT_EQ(entry.texture, nullptr);
  // The failed init also leaves the queue without a device, so the queued entry is never created
  // later.
  EXPECT_EQ(rd->resourceQueue.getDevice(), nullptr);
  EXPECT_EQ(rd->device, nullptr);
}

TEST_F(RenderDeviceTest, StateCacheSendsOnlyChanges) {
  ASSERT_TRUE(rd->init(nullptr, "-window", 1)) << rd->errorText;
  Device* d = rd->device;
  d->logCalls = true;
  // Right after creation the cache holds the defaults.
  rd->setRenderState(RS_ZWRITEENABLE, 1);
  EXPECT_EQ(count(Call::RenderState), 0u);
  // Repeating the same value is absorbed by the cache, so the two calls cost one device call.
  rd->setRenderState(RS_ZWRITEENABLE, 0);
  rd->setRenderState(RS_ZWRITEENABLE, 0);
  EXPECT_EQ(count(Call::RenderState), 1u);
  rd->setRenderState(RS_ZWRITEENABLE, 1);
  EXPECT_EQ(count(Call::RenderState), 2u);

  // Anisotropy above the limit is sent as the limit, once.
  rd->maxAnisotropyLimit = 8;
  // 16 is above the limit of 8, so the device receives 8.
  rd->setSamplerFilter(0, TEXF_ANISOTROPIC, TEXF_LINEAR, TEXF_LINEAR, 0.0f, 16);
  EXPECT_EQ(d->getSamplerState(0, SAMP_MAXANISOTROPY), 8u);
  d->callLog.clear();
  // 12 clamps to the cached 8, and a bias of 0.0 matches the cached value, so neither call reaches
  // the device.
  rd->setSamplerFilter(0, TEXF_ANISOTROPIC, TEXF_LINEAR, TEXF_LINEAR, 0.0f, 12);
  rd->setSamplerFilter(0, TEXF_ANISOTROPIC, TEXF_LINEAR, TEXF_LINEAR, -0.0f, 8);  // -0.0 equals 0.0 as a float
  EXPECT_EQ(count(Call::SamplerState), 0u);
  // Only the bias differs this time, so the single call must be the LOD bias.
  rd->setSamplerFilter(0, TEXF_ANISOTROPIC, TEXF_LINEAR, TEXF_LINEAR, -1.5f, 8);
  ASSERT_EQ(count(Call::SamplerState), 1u);
  EXPECT_EQ(d->callLog[0].a, uint32_t(SAMP_MIPMAPLODBIAS));

  // Address modes: U alone, or V and W together.
  struct Step { uint32_t u, vw; std::vector<uint32_t> sent; };
  // Starting with all three on wrap, setting all to clamp sends U, V and W. Putting only V and W
  // back to wrap sends those two, and then U changes alone. The comparison keeps the low byte of
  // each logged first argument.
  const Step steps[] = {{TADDRESS_WRAP, TADDRESS_WRAP, {}},
                        {TADDRESS_CLAMP, TADDRESS_CLAMP, {SAMP_ADDRESSU, SAMP_ADDRESSV, SAMP_ADDRESSW}},
                        {TADDRESS_CLAMP, TADDRESS_WRAP, {SAMP_ADDRESSV, SAMP_ADDRESSW}},
                        {TADDRESS_MIRROR, TADDRESS_WRAP, {SAMP_ADDRESSU}}};
  for (const Step& s : steps) {
    d->callLog.clear();
    rd->setSamplerAddress(3, s.u, s.vw);
    std::vector<uint32_t> sent;
    for (const CallRecord& r : d->callLog) sent.push_back(r.a & 0xFF);
    EXPECT_EQ(sent, s.sent);
  }

  // Textures: the same pointer twice sends once; unbinding an empty cache sends nothing.
  d->callLog.clear();
  rd->setTexture(2, rd->blankTexture);
  rd->setTexture(2, rd->blankTexture);
  EXPECT_EQ(count(Call::Texture), 1u);
  // Unbinding sends only for slot 2, the one bound. The second unbind finds every slot empty.
  rd->unbindTextures();
  EXPECT_EQ(count(Call::Texture), 2u);
  rd->unbindTextures();
  EXPECT_EQ(count(Call::Texture), 2u);

  // Streams: a new stride rebinds stream 0; a new format index only the declaration.
  VertexBuffer* vb = nullptr;
  ASSERT_EQ(d->createVertexBuffer(1024, USAGE_DYNAMIC, POOL_DEFAULT, &vb), kOk);
  d->callLog.clear();
  // The first bind sends stream 0 and the declaration. Changing the stride from 12 to 24 rebinds
  // only the stream, and changing the format index from 0 to 4 sends only the declaration.
  rd->setGeometryStreams(vb, 12, nullptr, 0);
  EXPECT_EQ(count(Call::StreamSource), 1u);
  EXPECT_EQ(count(Call::Indices), 0u);  // null was already bound
  EXPECT_EQ(count(Call::Declaration), 1u);
  rd->setGeometryStreams(vb, 24, nullptr, 0);
  EXPECT_EQ(count(Call::StreamSource), 2u);
  EXPECT_EQ(count(Call::Declaration), 1u);
  rd->setGeometryStreams(vb, 24, nullptr, 4);
  EXPECT_EQ(count(Call::StreamSource), 2u);
  EXPECT_EQ(count(Call::Declaration), 2u);
  // Streams are unbound before vb is released, so no released buffer stays bound or cached.
  rd->setGeometryStreams(nullptr, 0, nullptr, 0);
  vb->release();

  // A reset of the cache puts the defaults back.
  rd->setRenderState(RS_CULLMODE, CULL_NONE);
  // The reset restores the cull mode and address defaults.
  rd->resetStateCache();
  EXPECT_EQ(rd->renderStateCache[RS_CULLMODE], 3u);
  EXPECT_EQ(rd->samplerAddressU[3], uint32_t(TADDRESS_WRAP));
  EXPECT_EQ(rd->samplerLodBias[0], -1.5f);  // the bias entries keep their values
}

TEST_F(RenderDeviceTest, TargetStackRestoresAndKeepsNoReference) {
  ASSERT_TRUE(rd->init(nullptr, "-window", 1)) << rd->errorText;
  Device* d = rd->device;
  Surface *colourBefore = nullptr, *depthBefore = nullptr;
  d->getRenderTarget(0, &colourBefore);
  d->getDepthStencilSurface(&depthBefore);
  const uint32_t colourRefs = colourBefore->refCount(), depthRefs = depthBefore->refCount();
  Texture* target = rd->depthPassTargets[0];
  const uint32_t targetRefs = target->refCount();
  // Pushing a texture makes its surface the colour target with no depth-stencil surface; pop must
  // restore both originals.
  rd->pushRenderTarget(target);
  Surface* now = nullptr;
  d->getRenderTarget(0, &now);
  EXPECT_EQ(now->container(), target);
  now->release();
  EXPECT_EQ(d->getDepthStencilSurface(&now), kErrNotFound);
  rd->popRenderTarget();
  EXPECT_TRUE(rd->renderTargetStack.empty());
  Surface *colourAfter = nullptr, *depthAfter = nullptr;
  d->getRenderTarget(0, &colourAfter);
  d->getDepthStencilSurface(&depthAfter);
  EXPECT_EQ(colourAfter, colourBefore);
  EXPECT_EQ(depthAfter, depthBefore);
  // Each get adds a reference. The one extra over the counts taken while holding the Before
  // pointers comes from the After gets, so the stack keeps none, and the pushed texture's count is
  // unchanged.
  EXPECT_EQ(colourAfter->refCount(), colourRefs + 1);
  EXPECT_EQ(depthAfter->refCount(), depthRefs + 1);
  EXPECT_EQ(target->refCount(), targetRefs);
  for (Surface* s : {colourBefore, depthBefore, colourAfter, depthAfter}) s->release();
  rd->popRenderTarget();  // an unpaired pop does nothing

  // Two swaps return to the starting effect target.
  rd->swapEffectTargets();
  EXPECT_EQ(rd->effectTargetIndex[0], 1u);
  d->getRenderTarget(0, &now);
  EXPECT_EQ(now, nullptr == now ? nullptr : now);
  EXPECT_EQ(now->container(), rd->effectTargets[1]);
  now->release();
  rd->swapEffectTargets();
  EXPECT_EQ(rd->effectTargetIndex[0], 0u);
  EXPECT_EQ(rd->effectTargetIndex[1], 1u);
  Surface* back = nullptr;
  // The test rebinds the back buffer as target 0 so that it ends on it rather than on an effect
  // target.
  d->getBackBuffer(0, &back);
  d->setRenderTarget(0, back);
  back->release();
}

TEST_F(RenderDeviceTest, LossTellsListenersInOrderAndResetRecreates) {
  ASSERT_TRUE(rd->init(nullptr, "-window", 1)) << rd->errorText;
  std::vector<std::string> log;
  // l1 to l3 register in construction order. post is reached only through postEffectManager, and
  // loose registers nowhere, so it never appears in the log.
  Recorder l1("L1", log, true), l2("L2", log, true), l3("L3", log, true);
  Recorder post("post", log, false);
  Recorder loose("loose", log, false);
  rd->postEffectManager = &post;
  rd->setTexture(0, rd->blankTexture);

  // Loss calls the listeners in registration order with the post-effect manager last. It also
  // clears the cached texture binding and frees the targets and timing queries.
  rd->onDeviceLost();
  EXPECT_EQ(log, (std::vector<std::string>{"lost L1", "lost L2", "lost L3", "lost post"}));
  EXPECT_TRUE(rd->deviceLost);
  EXPECT_EQ(rd->textureCache[0], nullptr);
  EXPECT_EQ(rd->effectTargets[0], nullptr);
  EXPECT_EQ(rd->depthPassTargets[0], nullptr);
  EXPECT_EQ(rd->timingQueries[0][0], nullptr);
  // Everything in the default pool is gone, so the device can be reset.
  rd->device->loseDevice();
  rd->device->allowReset();
  EXPECT_EQ(rd->device->liveDefaultPoolObjects(), 0u);
  ASSERT_EQ(rd->device->reset(rd->presentParams), kOk);

  log.clear();
  // Reset goes the other way, post-effect manager first and then the listeners in order, after
  // which the targets exist again.
  ASSERT_TRUE(rd->onDeviceReset());
  EXPECT_EQ(log, (std::vector<std::string>{"reset post", "reset L1", "reset L2", "reset L3"}));
  EXPECT_FALSE(rd->deviceLost);
  EXPECT_NE(rd->effectTargets[1], nullptr);
  EXPECT_NE(rd->depthPassTargets[0], nullptr);

  // A failing listener stops the reset: later listeners and the targets wait.
  rd->onDeviceLost();
  log.clear();
  l2.failReset = true;
  EXPECT_FALSE(rd->onDeviceReset());
  EXPECT_EQ(log, (std::vector<std::string>{"reset post", "reset L1", "reset L2"}));
  EXPECT_TRUE(rd->deviceLost);
  EXPECT_EQ(rd->effectTargets[0], nullptr);

  // Removal keeps the order; removing twice changes nothing. The shader
  // manager registered first, at the start of init.
  rd->removeLostDeviceCallback(&l2);
  rd->removeLostDeviceCallback(&l2);
  ASSERT_EQ(rd->lostDeviceListeners.size(), 3u);
  EXPECT_EQ(rd->lostDeviceListeners[0], static_cast<wsLostDeviceCallback*>(rd->shaderManager));
  EXPECT_EQ(rd->lostDeviceListeners[1], &l1);
  EXPECT_EQ(rd->lostDeviceListeners[2], &l3);
  l2.registered = false;
  // post is a local of the test body and is destroyed before TearDown's shutdown runs, so the
  // pointer to it is cleared here.
  rd->postEffectManager = nullptr;
}
