// wsPostFxManager: the render-thread owner of everything the post-processing
// passes draw with: a fixed table of 21 render targets sized from the back
// buffer, a pair of targets for each render-to-texture view, the luminance
// chain of eye adaptation with its colour-grading table, the post-effect
// textures, and a pool of occlusion-query pairs for the lens flares. It also
// runs the passes: a view's post-effect chain, the scene copies, the
// anti-aliasing pass, screen fades and ambient occlusion.
//
// The render device tells it directly about device loss and reset (it is not
// in the listener list). Everything runs on the render thread except
// releaseOcclusionQueries, which any thread may call.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "platform/host/gpu/device.h"
#include "platform/host/gpu/gpumatrix.h"
#include "platform/win/graphics/device/viewfx.h"
#include "platform/win/graphics/passes/framepassservices.h"
#include "platform/win/graphics/renderdevice/lostdevicecallback.h"
#include "platform/win/graphics/shaders/shadersources.h"

class wsPostFxFlareContext;
class wsRenderDevice;
class wsShader;
class wsShaderPostFx;
class wsTextureSet;
struct wsTexture;
struct wsRenderView;
struct wsScreenRect;

// One light of a view as its volume is drawn: kind 0 a sphere, 1 a
// half-sphere (a spot, scaled by its three axis scales), others both.
struct wsPostFxLight {
    int32_t kind = 0;
    elVec3 position{0.0f, 0.0f, 0.0f};
    elVec3 direction{0.0f, 0.0f, 1.0f};
    elVec3 scales{1.0f, 1.0f, 1.0f};
    float radius = 1.0f;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    float inner[2] = {0.0f, 0.0f};
    float outer[2] = {0.0f, 0.0f};
};

// One render-to-texture view's wish for a target pair.
struct wsPostFxViewTargetRequest {
    int32_t view = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

class wsPostFxManager : public wsLostDeviceCallback, public wsPostEffectTargets {
public:
    static constexpr int32_t kTargetCount = 21;
    static constexpr int32_t kViews = 12;
    static constexpr int32_t kChainLevels = 7;
    static constexpr uint32_t kGradingSize = 256;

    // Enable-mask bits: which effects the display settings allow.
    enum Mask : uint32_t {
        maskAdaptation = 0x1,
        maskSoftGlow = 0x2,
        maskRadial = 0x4,
        maskGlow = 0x8,
        maskLayers = 0x10,
        maskDepthOfField = 0x20,
        maskMotionBlur = 0x40,
        maskPixelate = 0x80,
        maskInterlace = 0x100,
        maskOcclusion = 0x200,
    };
    // Target table entries with a fixed use.
    enum Target : int32_t {
        sceneCopyA = 0,
        sceneCopyB = 1,
        halfCopy = 2,
        fullCopy = 3,
        linearDepth = 4,
        occlusionNear = 5,
        occlusionFar = 6,
        focus = 8,
        focusBlur = 9,
        softGlowPing = 17,
        softGlowPong = 18,
        glowTarget = 19,
        shaftBlur = 20,
    };

    struct ViewTarget {
        hostgpu::Texture* texture = nullptr;
        uint32_t width = 0;
        uint32_t height = 0;
        float scale = 1.0f;
    };
    // Two occlusion queries, one per frame parity, with their last results.
    struct QueryPair {
        hostgpu::Query* query[2] = {nullptr, nullptr};
        uint8_t issued[2] = {0, 0};
        uint32_t result[2] = {0, 0};
    };
    // The grading table's curve: one three-channel vector per parameter.
    struct ColourCurve {
        float pivot[3] = {0.5f, 0.5f, 0.5f};
        float low[3] = {0.0f, 0.0f, 0.0f};
        float high[3] = {1.0f, 1.0f, 1.0f};
        float shadowExponent[3] = {1.0f, 1.0f, 1.0f};
        float highlightExponent[3] = {1.0f, 1.0f, 1.0f};
        float shadowTint[3] = {0.0f, 0.0f, 0.0f};
        float highlightTint[3] = {0.0f, 0.0f, 0.0f};
    };

    // The manager start-up installed (glow contexts queue their queries with it).
    static wsPostFxManager* instance;

    explicit wsPostFxManager(wsRenderDevice& device);
    ~wsPostFxManager() override;

    // --- targets and resources ---
    void computeTargetSizes(int32_t width, int32_t height);
    // Failed target creations leave the entry null; the passes that need
    // it skip themselves. False only when the adaptation targets failed.
    // createResources also loads the texture sets (createTargets leaves them
    // to loadPackTextures, for a device made before the packs are mounted).
    bool createResources(int32_t width, int32_t height, bool optionalTargets, bool colourGrading,
                         const std::vector<wsPostFxViewTargetRequest>& viewTargets);
    bool createTargets(int32_t width, int32_t height, bool optionalTargets, bool colourGrading,
                       const std::vector<wsPostFxViewTargetRequest>& viewTargets);
    void loadPackTextures() override { loadTextures(); }
    bool createAdaptationTargets();
    // Replaces the view-target pairs: per request for a view below 12, two
    // targets halved with their scale until they fit the back buffer.
    void createViewTargets(const std::vector<wsPostFxViewTargetRequest>& requests);
    void releaseViewTargets();
    // Rewrites the table only when the curve differs from the one it holds.
    void fillColourCurve(const ColourCurve& curve);
    // The 256 x 256 table of a curve as 0xFFRRGGBB texels, rows first.
    static void computeColourCurve(const ColourCurve& curve, uint32_t* texels);
    void releaseResources();
    void onLost() override;
    bool onReset() override;
    // The first target of a view's pair; false (outputs untouched) without one.
    bool getViewTargetSize(int32_t view, uint32_t& width, uint32_t& height) const;

    QueryPair* allocOcclusionQueries();
    void releaseOcclusionQueries(QueryPair* pair);
    void flushReleasedQueries();

    // --- what the shaders borrow ---
    void targetSize(uint32_t& width, uint32_t& height) const override;
    hostgpu::Texture* firstTargetTexture() const override { return targets[0].texture; }
    hostgpu::Texture* viewTagTexture(int32_t viewTag) const override;
    float playerScale(int32_t playerIndex) const override;
    // The level's view-target pairs replace the ones held (start-up's, or
    // the previous level's); releaseLevel drops them all.
    void setUpLevel(const elViewTargetRequest* requests, int32_t count) override;
    void releaseLevel() override;
    int32_t quality() const override { return postEffectQuality; }
    void setQuality(int32_t value) override { postEffectQuality = value; }
    uint32_t effectMask() const override { return enableMask; }
    void setEffectMask(uint32_t mask) override { enableMask = mask; }
    hostgpu::Texture* motionBlurMask() const override { return postFxTexture(); }

    // --- the chain of a view ---
    void applyViewEffects(wsViewEffects& settings, bool textureView);
    hostgpu::Texture* getSceneTarget() const;
    void measureLuminance();
    void linearizeDepth(const wsViewEffects& settings);
    // Draws the latest effect image into the focus target.
    void computeFocus(const wsViewEffects& settings, hostgpu::Texture* latest);
    void blurFocus();
    void drawSoftGlow();

    // --- scene copies, anti-aliasing, fades, occlusion ---
    void captureScene(bool notCapturing);
    void copySceneChain();
    void copyViewToTarget(int32_t view);
    void copyEffectTarget(const wsViewEffects& settings);
    void drawFxaa(int32_t x, int32_t y, int32_t width, int32_t height);
    // Nothing for 0; white at `level` above 0, black at -level below.
    void drawScreenFade(const wsRenderView& view, float level);
    void drawDebugTarget(hostgpu::Texture* texture, float x);
    void applyAmbientOcclusion(wsViewEffects& settings);
    void drawOcclusionTerm(bool nearPair, const wsViewEffects& settings);

    // --- light volumes ---
    void drawLightVolumes(wsRenderView& view, uint32_t frame, const std::vector<wsPostFxLight>& lights);
    static std::vector<wsPostFxLight> lightsOf(const wsContextList& contexts, uint32_t frame);

    // --- glows ---
    static bool hasSunGlows(const wsContextList& glows, uint32_t frame);
    // One frame's step of a glow's visibility: 0.33 toward 1 or 0.
    static float stepVisibility(float visibility, bool visiblePixels);
    // The occlusion queries (queryPass), the light-shaft sources into the
    // glow target (toGlowTarget) or the flare sprites over the view.
    void drawGlows(wsRenderView& view, uint32_t frame, const wsContextList& glows, bool queryPass, bool toGlowTarget);
    // The glow target for the chain's composite: cleared, the light shafts,
    // the bright pass.
    void drawGlowPass(const wsViewEffects& settings, wsRenderView& view, uint32_t frame, const wsContextList& glows);
    void drawSunGlows(wsRenderView& view, uint32_t frame, const wsContextList& glows);

    // --- state read by tests and the passes ---
    hostgpu::Texture* target(int32_t index) const { return index >= 0 && index < kTargetCount ? targets[index].texture : nullptr; }
    uint32_t targetWidth(int32_t index) const { return targets[index].width; }
    uint32_t targetHeight(int32_t index) const { return targets[index].height; }
    hostgpu::Format targetFormat(int32_t index) const { return targets[index].format; }
    const std::vector<ViewTarget>& viewTargetList() const { return viewTargets; }
    int32_t viewTargetIndex(int32_t view) const { return view >= 0 && view < kViews ? viewTargetIndices[view] : -1; }
    hostgpu::Texture* chainLevel(int32_t i) const { return i >= 0 && i < kChainLevels ? chain[i] : nullptr; }
    int32_t smallestChainLevel() const { return smallestLevel; }
    uint32_t firstChainSize() const { return firstLevelSize; }
    hostgpu::Texture* luminanceTexture() const { return luminance; }
    hostgpu::Texture* gradingTable() const { return grading; }
    const std::vector<QueryPair*>& queryPairs() const { return liveQueries; }
    size_t queuedQueryReleases() const;

    // Every effect allowed at first; the display settings write it.
    uint32_t enableMask = 0xFFFFFFFFu;
    // The post-effect quality the settings file and the quality command set
    // (its one owner).
    int32_t postEffectQuality = 0;
    // The full-screen anti-aliasing pass after the ordinary views.
    bool antiAliasing = false;
    // Soft glow asked for by a view's chain, and computed this frame.
    uint8_t softGlowRequested = 0;
    uint8_t softGlowReady = 0;
    // Screen fractions of the light-shaft centre (written by the glows).
    float lightShaftCentre[2] = {0.5f, 0.5f};
    // A pass whose shader has no written body would paint its view magenta:
    // such passes are skipped unless this is cleared (tests of the order).
    bool skipUnwrittenShaders = true;
    // Whether the scene copy goes on into the half-size targets 2 and 3.
    bool halfCopiesWanted = false;
    // Passes drawn and light volumes drawn since construction (tests count them).
    uint32_t passesDrawn = 0;
    uint32_t lightsDrawn = 0;
    // The post-effect textures (null when their sets are missing). The
    // device makes a set's textures after the load, so they are read from
    // the sets' first entries when used.
    hostgpu::Texture* postFxTexture() const;
    hostgpu::Texture* scanlineTexture() const;
    hostgpu::Texture* warpTexture() const;

private:
    struct TargetEntry {
        uint32_t width = 0;
        uint32_t height = 0;
        hostgpu::Format format = hostgpu::FMT_UNKNOWN;
        hostgpu::Texture* texture = nullptr;
    };
    hostgpu::Format formatOf(int32_t index) const;
    hostgpu::Texture* createTarget(uint32_t width, uint32_t height, hostgpu::Format format);
    void releaseTargets(bool keepSizes);
    void releaseAdaptation();
    void loadTextures();
    void releaseTextures();
    void releaseQueries(QueryPair& pair);

    // Pass helpers (postfxpasses.cpp).
    wsShaderPostFx* postShader(uint32_t kind) const;
    wsShader* shaderOfKind(uint32_t kind) const;
    void setQuadStates();
    // Draws a quad over (x0, y0)-(x1, y1) of a W x H surface with `texture`
    // on stage 0 through the bound shader, texture coordinates at texel
    // centres of that surface.
    bool drawQuad(float x0, float y0, float x1, float y1, float surfaceWidth, float surfaceHeight, hostgpu::Texture* texture,
                  uint32_t colour = 0xFFFFFFFFu);
    bool drawQuadUv(const wsScreenRect& position, const wsScreenRect& uv, hostgpu::Texture* texture, uint32_t colour = 0xFFFFFFFFu);
    void backBufferViewport();
    void beginBackBufferPass(wsShaderPostFx& shader);
    hostgpu::Matrix orthographic(float width, float height) const;
    // Swaps the device's effect targets: the older one becomes render target
    // 0; the latest image is returned (null without effect targets).
    hostgpu::Texture* swapToOlderTarget();
    // Draws the latest effect image over the view rectangle through `shader`.
    void drawViewPass(wsShaderPostFx& shader, const wsViewEffects& settings, hostgpu::Texture* latest);
    void stretchInto(hostgpu::Surface* source, hostgpu::Texture* destination, const hostgpu::Rect* sourceRect = nullptr);

    struct VolumeMesh {
        std::vector<elVec3> corners;
        std::vector<uint32_t> indices;
    };
    void buildVolumeMeshes();
    hostgpu::Texture* texture(wsPostFxFlareContext* flare) const;

    wsRenderDevice& rd;
    VolumeMesh volumes[2];
    int32_t backBufferWidth = 0;
    int32_t backBufferHeight = 0;
    TargetEntry targets[kTargetCount];
    hostgpu::Texture* grading = nullptr;
    hostgpu::Texture* chain[kChainLevels] = {};
    hostgpu::Texture* luminance = nullptr;
    int32_t smallestLevel = 0;
    uint32_t firstLevelSize = 0;
    uint8_t gradingRequested = 0;
    std::vector<ViewTarget> viewTargets;
    int32_t viewTargetIndices[kViews];
    std::vector<QueryPair*> liveQueries;
    mutable std::mutex releaseLock;
    std::vector<QueryPair*> releaseQueue;
    std::vector<QueryPair*> releaseWork;
    elSSP<wsTextureSet> postFxSet, scanlineSet, warpSet;
    wsTexture* postFxEntry = nullptr;
    wsTexture* scanlineEntry = nullptr;
    wsTexture* warpEntry = nullptr;
    ColourCurve filledCurve;
    bool curveFilled = false;
};
