// Format, capability and display-mode choice of the render device, against
// cards described by tables.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>

#include "platform/win/graphics/renderdevice/renderdevice.h"

using namespace hostgpu;

namespace {


// A card described by what it accepts.
struct Card {
  // The desktop mode the fake adapter reports. Cases change its format to test the back-buffer
  // fallback.
  DisplayMode desktop{1920, 1080, 60, FMT_X8R8G8B8};
  // (adapter format, usage, resource type, format) tuples the card refuses.
  std::set<std::tuple<Format, uint32_t, ResourceType, Format>> refused;
  std::set<Format> unsupported;  // refused in every combination
  // Depth formats that fail checkDepthStencilMatch, which drives the depth-buffer fallbacks.
  std::set<Format> noDepthMatch;
  DeviceCaps caps;
  std::vector<DisplayMode> modes{{1280, 720, 60, FMT_X8R8G8B8}, {1920, 1080, 60, FMT_X8R8G8B8}};
  uint32_t maxSamples = 4;

  // Gives a card that meets every requirement the failure cases probe: 3.0 shaders, 8192 textures,
  // four render targets, and no POW2 or SQUAREONLY limits. D24X4S4, D15S1 and A4L4 are unsupported
  // from the start.
  Card() {
    caps.devCaps = DEVCAPS_HWTRANSFORMANDLIGHT | DEVCAPS_PUREDEVICE;
    caps.textureCaps = PTEXTURECAPS_MIPMAP;
    caps.maxTextureWidth = caps.maxTextureHeight = 8192;
    caps.maxAnisotropy = 16;
    caps.numSimultaneousRTs = 4;
    caps.vertexShaderVersion = shaderVersionVS(3, 0);
    caps.pixelShaderVersion = shaderVersionPS(3, 0);
    for (Format f : {FMT_D24X4S4, FMT_D15S1, FMT_A4L4}) unsupported.insert(f);
  }
};

// The card the fake adapter answers from. It must be set before createDirect3D, and TearDown
// resets it to null.
Card* gCard = nullptr;

class FakeAdapter final : public Adapter {
 public:
  Result getAdapterDisplayMode(uint32_t, DisplayMode& mode) override {
    mode = gCard->desktop;
    return kOk;
  }
  // Only X8R8G8B8 has display modes, and every other format reports zero of them.
  uint32_t getAdapterModeCount(uint32_t, Format f) override { return f == FMT_X8R8G8B8 ? uint32_t(gCard->modes.size()) : 0; }
  Result enumAdapterModes(uint32_t, Format, uint32_t i, DisplayMode& mode) override {
    if (i >= gCard->modes.size()) return kErrInvalidCall;
    mode = gCard->modes[i];
    return kOk;
  }
  Result checkDeviceFormat(uint32_t, DeviceType, Format adapterFormat, uint32_t usage, ResourceType rtype, Format check) override {
    // A format is refused either everywhere, through unsupported, or in one exact (adapter format,
    // usage, type, format) combination, through refused.
    if (gCard->unsupported.count(check) || gCard->refused.count({adapterFormat, usage, rtype, check})) return kErrNotAvailable;
    return kOk;
  }
  Result checkDepthStencilMatch(uint32_t, DeviceType, Format, Format, Format depth) override {
    return gCard->noDepthMatch.count(depth) ? kErrNotAvailable : kOk;
  }
  Result checkDeviceMultiSampleType(uint32_t, DeviceType, Format, bool, uint32_t samples, uint32_t*) override {
    // Sample counts up to maxSamples pass. With the default of 4, the capable card gets bits 2, 3
    // and 4 in multisampleSupport.
    return samples <= gCard->maxSamples ? kOk : kErrNotAvailable;
  }
  Result getDeviceCaps(uint32_t, DeviceType, DeviceCaps& caps) override {
    caps = gCard->caps;
    return kOk;
  }
  // Device creation always fails here, so these tests reach only the format and capability choices
  // in createDirect3D.
  Result createDevice(uint32_t, DeviceType, void*, uint32_t, PresentParams&, Device**) override { return kErrNotAvailable; }
};

Adapter* makeFake() { return new FakeAdapter(); }

struct RenderDeviceFixture : ::testing::Test {
  // Routes wsRenderDevice's adapter creation to FakeAdapter. TearDown restores the host factory so
  // later tests get the real adapter.
  void SetUp() override { wsRenderDevice::adapterFactory = &makeFake; }
  void TearDown() override {
    wsRenderDevice::adapterFactory = &hostgpu::createAdapter;
    gCard = nullptr;
  }
};

using AdapterFormats = RenderDeviceFixture;

}  // namespace

TEST_F(AdapterFormats, CapableCardGetsTheFirstChoices) {
  Card card;
  gCard = &card;
  wsRenderDevice rd;
  ASSERT_TRUE(rd.createDirect3D()) << rd.errorText;
  EXPECT_EQ(rd.presentParams.backBufferFormat, FMT_X8R8G8B8);
  EXPECT_EQ(rd.intensityFormat, FMT_L8);
  EXPECT_EQ(rd.intensityAlphaFormat, FMT_A8L8);
  EXPECT_EQ(rd.argbFormat, FMT_A8R8G8B8);
  EXPECT_EQ(rd.presentParams.autoDepthStencilFormat, FMT_D24S8);
  EXPECT_TRUE(rd.hasStencil);
  EXPECT_EQ(rd.depthPassFormat, FMT_R32F);
  // Vertex shaders 3.0 with hardware T&L and a pure device give hardware vertex processing plus
  // the pure-device flag.
  EXPECT_EQ(rd.behaviourFlags, CREATE_HARDWARE_VERTEXPROCESSING | CREATE_PUREDEVICE);
  EXPECT_EQ(rd.multisampleSupport, (1u << 2) | (1u << 3) | (1u << 4));
  ASSERT_EQ(rd.displayModes.size(), 2u);
  EXPECT_EQ(rd.displayModes[1].width, 1920u);
  // The limit stays at 8 although the card offers 16. The "lowered" case shows a card limit of 4
  // wins when it is lower.
  EXPECT_EQ(rd.maxAnisotropyLimit, 8u);
  EXPECT_EQ(rd.presentParams.flags, PRESENTFLAG_DISCARD_DEPTHSTENCIL);
  EXPECT_EQ(rd.presentParams.backBufferCount, 1u);
  EXPECT_NE(rd.direct3d, nullptr);
}

TEST_F(AdapterFormats, FallbacksAlongEachCandidateList) {
  struct Case {
    const char* what;
    std::function<void(Card&)> setUp;
    std::function<void(const wsRenderDevice&)> check;
  };
  const Case cases[] = {
      {"desktop without target support uses X8R8G8B8",
       [](Card& c) {
         c.desktop.format = FMT_A2R10G10B10;
         c.refused.insert({FMT_A2R10G10B10, USAGE_RENDERTARGET, RTYPE_SURFACE, FMT_A2R10G10B10});
       },
       [](const wsRenderDevice& rd) { EXPECT_EQ(rd.presentParams.backBufferFormat, FMT_X8R8G8B8); }},
      {"intensity falls to A8, intensity+alpha to G16R16",
       [](Card& c) {
         c.unsupported.insert(FMT_L8);
         c.unsupported.insert(FMT_A8L8);
       },
       [](const wsRenderDevice& rd) {
         EXPECT_EQ(rd.intensityFormat, FMT_A8);
         EXPECT_EQ(rd.intensityAlphaFormat, FMT_G16R16);
       }},
      {"depth without stencil",
       [](Card& c) { c.noDepthMatch.insert(FMT_D24S8); },
       [](const wsRenderDevice& rd) {
         EXPECT_EQ(rd.presentParams.autoDepthStencilFormat, FMT_D32);
         EXPECT_FALSE(rd.hasStencil);
       }},
      {"vertex shaders below 3.0 use software vertex processing",
       [](Card& c) { c.caps.vertexShaderVersion = shaderVersionVS(2, 0); },
       [](const wsRenderDevice& rd) { EXPECT_EQ(rd.behaviourFlags, CREATE_SOFTWARE_VERTEXPROCESSING); }},
      {"anisotropy limit lowered to the card's",
       [](Card& c) { c.caps.maxAnisotropy = 4; },
       [](const wsRenderDevice& rd) { EXPECT_EQ(rd.maxAnisotropyLimit, 4u); }},
  };
  // Each case starts from a fresh capable card, applies one change and checks only the fields that
  // change affects. SCOPED_TRACE names the failing case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Card card;
    c.setUp(card);
    gCard = &card;
    wsRenderDevice rd;
    ASSERT_TRUE(rd.createDirect3D()) << rd.errorText;
    c.check(rd);
  }
}

TEST_F(AdapterFormats, CardsThatFallShortGetTheirMessage) {
  const std::string prefix = "Graphics card does not meet minimum system requirements.\n\n";
  struct Case {
    std::function<void(Card&)> setUp;
    std::string message;
  };
  const Case cases[] = {
      // Pixel shaders are tested first, even when the textures fall short too.
      {[](Card& c) { c.caps.pixelShaderVersion = shaderVersionPS(2, 0); c.caps.maxTextureWidth = 2048; },
       prefix + "Pixel Shader v3.0 is required."},
      {[](Card& c) { c.caps.textureCaps |= PTEXTURECAPS_POW2; }, prefix + "NP2 texture support is required."},
      {[](Card& c) { c.caps.textureCaps |= PTEXTURECAPS_SQUAREONLY; }, prefix + "Non-square texture support is required."},
      {[](Card& c) { c.caps.maxTextureHeight = 2048; }, prefix + "4096x4096 textures required"},
      {[](Card& c) { c.caps.numSimultaneousRTs = 2; }, prefix + "At least 3 simultaneous render targers are required."},
      {[](Card& c) {
         // All three display-format candidates are unsupported, so no back-buffer format can be
         // chosen. This message carries no requirements prefix.
         for (Format f : {FMT_X8R8G8B8, FMT_R5G6B5, FMT_X1R5G5B5}) c.unsupported.insert(f);
       },
       "Unable to choose a display format!"},
      {[](Card& c) {
         for (Format f : {FMT_L8, FMT_A8, FMT_L16, FMT_R16F})
           c.refused.insert({FMT_X8R8G8B8, USAGE_RENDERTARGET, RTYPE_TEXTURE, f});
         c.refused.insert({FMT_X8R8G8B8, USAGE_RENDERTARGET, RTYPE_TEXTURE, FMT_A8R8G8B8});
       },
       "Unable to choose a suitable intensity format!"},
      {[](Card& c) { for (Format f : {FMT_A8L8, FMT_G16R16}) c.unsupported.insert(f); }, "Unable to choose a suitable intensity+alpha format!"},
      {[](Card& c) {
         for (Format f : {FMT_A8R8G8B8, FMT_A16B16G16R16, FMT_A4R4G4B4, FMT_A2B10G10R10, FMT_A2R10G10B10}) c.unsupported.insert(f);
       },
       "Unable to choose a suitable ARGB format!"},
      {[](Card& c) { for (Format f : {FMT_D24S8, FMT_D32, FMT_D24X8, FMT_D16}) c.noDepthMatch.insert(f); },
       "Could not find an appropriate depth buffer format"},
      {[](Card& c) { c.modes.clear(); }, "Failed to find any suitable display modes!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Card card;
    c.setUp(card);
    gCard = &card;
    wsRenderDevice rd;
    // Every failure leaves direct3d null and puts the exact message in errorText.
    EXPECT_FALSE(rd.createDirect3D());
    EXPECT_EQ(rd.errorText, c.message);
    EXPECT_EQ(rd.direct3d, nullptr);
  }
}

TEST_F(AdapterFormats, IntensityCheckedAgainstDisplayFormatOnlyWhenItDiffers) {
  // Intensity formats pass on the desktop format (A2R10G10B10) but fail on
  // X8R8G8B8, which becomes the display format when the desktop format cannot
  // be a target.
  for (bool sameFormats : {true, false}) {
    Card card;
    card.desktop.format = FMT_A2R10G10B10;
    // Refusing the desktop format as a render-target surface makes X8R8G8B8 the display format.
    // The intensity candidates, refused only on X8R8G8B8, then fall through.
    if (!sameFormats) card.refused.insert({FMT_A2R10G10B10, USAGE_RENDERTARGET, RTYPE_SURFACE, FMT_A2R10G10B10});
    for (Format f : {FMT_L8, FMT_A8, FMT_L16, FMT_R16F}) card.refused.insert({FMT_X8R8G8B8, USAGE_RENDERTARGET, RTYPE_TEXTURE, f});
    gCard = &card;
    wsRenderDevice rd;
    ASSERT_TRUE(rd.createDirect3D()) << rd.errorText;
    EXPECT_EQ(rd.presentParams.backBufferFormat, sameFormats ? FMT_A2R10G10B10 : FMT_X8R8G8B8);
    EXPECT_EQ(rd.intensityFormat, sameFormats ? FMT_L8 : FMT_A8R8G8B8) << sameFormats;
  }
}

TEST(DisplayModeChoice, FullScreenAndWindowedFits) {
  struct Case {
    bool fullScreen;
    uint32_t wantW, wantH;
    std::vector<wsDisplayModeEntry> modes;
    uint32_t gotW, gotH;
  };
  const Case cases[] = {
      {true, 1366, 768, {{1280, 720, 60}, {1600, 900, 60}, {1920, 1080, 60}}, 1600, 900},
      {true, 1366, 768, {{800, 600, 60}, {1280, 720, 60}}, 1280, 720},
      {true, 1366, 768, {{1024, 768, 60}, {1280, 720, 60}}, 1024, 768},
      {true, 1280, 720, {{1920, 1080, 60}, {1280, 720, 60}}, 1280, 720},
      {false, 2560, 1440, {{1280, 720, 60}, {1920, 1200, 60}, {1920, 1080, 60}}, 1920, 1200},
      {false, 1280, 720, {{1280, 720, 60}, {1920, 1080, 60}}, 1280, 720},
  };
  for (const Case& c : cases) {
    // The trace key wantW × 10 + fullScreen tells the cases apart, for example 13661 for
    // full-screen 1366.
    SCOPED_TRACE(c.wantW * 10 + c.fullScreen);
    wsRenderDevice rd;
    // The desktop refresh rate of 75 is the one expected in currentSettings, although every listed
    // mode says 60.
    rd.desktopMode.refreshRate = 75;
    for (const auto& m : c.modes) rd.displayModes.push_back(m);
    rd.fullScreen = c.fullScreen;
    rd.setWindowSize(c.wantW, c.wantH);
    rd.chooseDisplayMode();
    EXPECT_EQ(rd.windowWidth, c.gotW);
    EXPECT_EQ(rd.windowHeight, c.gotH);
    EXPECT_EQ(rd.presentParams.backBufferWidth, c.gotW);
    EXPECT_EQ(rd.presentParams.backBufferHeight, c.gotH);
    EXPECT_EQ(rd.presentParams.windowed, c.fullScreen ? 0 : 1);
    EXPECT_EQ(rd.currentSettings.refreshRate, 75u);
    EXPECT_EQ(rd.areaWidth, c.gotW);
  }
}

// Format 0 has one element, so its terminator (stream 0xFF) sits at index 1. Skinned format 19
// puts blend indices at byte 24 and weights at 28 within 36 bytes.
TEST(VertexFormats, StridesAndOffsets) {
  EXPECT_EQ(vertexFormat(0).stride, 12u);
  EXPECT_EQ(vertexFormat(0).elements[1].stream, 0xFF);
  const wsVertexFormat& skinned = vertexFormat(19);
  EXPECT_EQ(skinned.stride, 36u);
  EXPECT_EQ(skinned.elements[3].usage, DECLUSAGE_BLENDINDICES);
  EXPECT_EQ(skinned.elements[3].offset, 24u);
  EXPECT_EQ(skinned.elements[4].usage, DECLUSAGE_BLENDWEIGHT);
  EXPECT_EQ(skinned.elements[4].offset, 28u);
  const uint32_t strides[kVertexFormatCount] = {12, 24, 32, 16, 24, 32, 36, 44, 20, 24, 28, 20, 24, 28,
                                                32, 32, 36, 40, 36, 36, 40, 44, 44, 48, 40, 48, 36, 40};
  for (uint32_t i = 0; i < kVertexFormatCount; ++i) {
    EXPECT_EQ(vertexFormat(i).stride, strides[i]) << i;
    // Elements are packed: each starts where the one before ends.
    uint32_t offset = 0;
    // Walks each element list up to its stream-0xFF terminator, summing declTypeSize to check the
    // offsets and that the total equals the stride.
    for (const VertexElement* e = vertexFormat(i).elements; e->stream != 0xFF; ++e) {
      EXPECT_EQ(e->offset, offset) << i;
      offset += declTypeSize(e->type);
    }
    EXPECT_EQ(offset, strides[i]) << i;
  }
  EXPECT_EQ(vertexFormat(27).elements[5].usageIndex, 3u);
}
