// The render device: the one owner of the graphics device. It lives on the
// primary thread, which also runs the render passes; the game thread only
// records frames and sends commands.
#pragma once
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/memory/vectorfast.h"
#include "platform/host/gpu/device.h"
#include "platform/host/os/criticalsection.h"
#include "platform/win/graphics/capture/drawlist.h"
#include "platform/win/graphics/deviceresourcequeue.h"
#include "platform/win/graphics/frames/framehandover.h"
#include "platform/win/graphics/frames/framepacing.h"
#include "platform/win/graphics/frames/framerecord.h"
#include "platform/win/graphics/frames/rendercommands.h"
#include "platform/win/graphics/geometry/dynamicgeometrybuffer.h"
#include "platform/win/graphics/passes/framepassservices.h"
#include "platform/win/graphics/renderdevice/lostdevicecallback.h"
#include "platform/win/graphics/renderdevice/vertexformats.h"

// One display mode as the settings screens read it: 16 bytes, the last word 0.
struct wsDisplayModeEntry {
    uint32_t width;
    uint32_t height;
    uint32_t refreshRate;
    uint32_t reserved = 0;
};

struct wsDisplaySettingsNow {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    uint32_t multisampleCount = 0;
};

class wsShaderManager;
struct wsCaptureView;
struct CaptureWorker;
class wsHostFile;
class wsShadowMapSource;
class wsPostEffectTargets;
struct wsDrawItem;
struct wsRenderView;
class wsRenderDevice;
// The render pass's default passes over a frame: the depth pre-pass, then
// the scene pass.
void drawFramePasses(wsRenderDevice& device, wsFrameRecord& frame);
// The index (0 to 4) of the shadow renderer's current shadow-map scale: 0 for
// 0.25, 1 for 0.5, 3 for 2, 4 for 4, 2 for any other scale.
int32_t shadowMapScaleIndexOf(float scale);
int32_t shadowMapScaleIndex();
// The statistics overlay over the game area: flag 4 the draw table, 1 the
// frame rate, 8 the thread profiles, 2 the timing bars, 16 the memory bar and
// text. Its texts and panels join the frame being drawn.
void drawStatistics(wsRenderDevice& device, uint32_t flags, uint32_t memoryUsed, uint32_t memoryTotal);

// The renderer managers of the effects side (the post-effect manager, the
// shadow manager and the tyre-track manager), which this area cannot name:
// the effects side installs their maker on the device before init. init
// makes each in its place of its order and sizes the post-effect targets
// once the back buffer is known; shutdown destroys them in its order. Each
// make does nothing when its manager exists.
class wsEffectManagerMaker {
public:
    virtual ~wsEffectManagerMaker() = default;
    virtual void makePostEffects(wsRenderDevice& device) = 0;
    virtual void makeShadows(wsRenderDevice& device) = 0;
    virtual void makeTyreTracks(wsRenderDevice& device) = 0;
    virtual void sizePostEffectTargets(uint32_t width, uint32_t height) = 0;
    virtual void destroyTyreTracks(wsRenderDevice& device) = 0;
    virtual void destroyShadows(wsRenderDevice& device) = 0;
    virtual void destroyPostEffects(wsRenderDevice& device) = 0;
};

struct wsRenderTargetPair {
    hostgpu::Surface* colour;
    hostgpu::Surface* depth;
};

class wsRenderDevice {
public:
    wsRenderDevice();
    ~wsRenderDevice();
    wsRenderDevice(const wsRenderDevice&) = delete;
    wsRenderDevice& operator=(const wsRenderDevice&) = delete;

    // The one instance (set by start-up; tests set their own).
    static wsRenderDevice* instance;
    // Makes the adapter object; tests put in a card of their own.
    static hostgpu::Adapter* (*adapterFactory)();

    // --- creation and shutdown ---
    bool init(void* instanceHandle, const char* commandLine, int32_t showCommand);
    void shutdown();
    void releaseDeviceObjects();
    void resetStateCache();
    void measureDisplayInterval();
    bool createDevice();
    bool createEffectTargets();
    // Depth-pass target i (0: R32F; 1, 2: A8R8G8B8) of the back-buffer size;
    // false with the error text set.
    bool createDepthPassTarget(uint32_t index);
    void releaseDepthPassTarget(uint32_t index);
    bool createDefaultTextures();
    void createTimingQueries();
    void releaseTimingQueries();

    // --- adapter formats, capabilities and display modes ---
    bool createDirect3D();
    bool checkCaps(bool& vertexShadersBelow3);
    bool enumerateDisplayModes(hostgpu::Format desktopFormat, hostgpu::Format displayFormat, hostgpu::Format depthFormat);
    void chooseDisplayMode();
    // Sets the window size and recomputes the game area.
    void setWindowSize(uint32_t width, uint32_t height);

    // --- render-state cache (render thread) ---
    void setRenderState(uint32_t state, uint32_t value);
    void setSamplerFilter(uint32_t stage, uint32_t minFilter, uint32_t magFilter, uint32_t mipFilter, float lodBias,
                          uint32_t maxAnisotropy);
    void setSamplerAddress(uint32_t stage, uint32_t addressU, uint32_t addressVW);
    void setTexture(uint32_t stage, hostgpu::Texture* texture);
    void unbindTextures();
    void setGeometryStreams(hostgpu::VertexBuffer* vertexBuffer, uint32_t stride, hostgpu::IndexBuffer* indexBuffer,
                            int32_t formatIndex);
    void saveRenderTargets();
    void pushRenderTarget(hostgpu::Texture* texture);
    void popRenderTarget();
    void swapEffectTargets();

    // --- render views (render thread) ---
    // The view's camera matrices, fog constants and reposition vector; with
    // applyTiles, an active capture tile narrows the projections.
    void buildViewMatrices(wsRenderView& view, bool applyTiles);
    // Binds the item's shader (its begin runs) and sets the states its flags ask for.
    void applyDrawItemState(const wsDrawItem& item, wsRenderView& view);
    // One layer of the view's 2D items: with beforeScene those with layer
    // bit 1, with afterScene those with bit 4, with neither those with neither.
    void drawLayer2d(wsRenderView& view, bool beforeScene, bool afterScene, uint32_t bufferIndex = 0);
    // Screen-space drawing over the window or the game area with the kind-1 shader.
    void begin2D(bool gameAreaOnly);
    // A recorded view placed for drawing: kind 0 moved by the game-area
    // offset, kind 3 scaled by its player's post-effect scale.
    void adjustRecordedView(wsRenderView& view);

    // --- lost device ---
    void addLostDeviceCallback(wsLostDeviceCallback* listener);
    void removeLostDeviceCallback(wsLostDeviceCallback* listener);
    void onDeviceLost();
    bool onDeviceReset();

    // Render-target stack.
    vectorfast<wsRenderTargetPair> renderTargetStack;
    uint32_t ownerThreadId = 0;
    std::string errorText;

    uint32_t adapter = 0;
    hostgpu::Adapter* direct3d = nullptr;
    hostgpu::Device* device = nullptr;
    hostgpu::DeviceCaps caps{};
    hostgpu::DeviceType deviceType = hostgpu::DEVTYPE_HAL;
    uint32_t behaviourFlags = 0;
    hostgpu::PresentParams presentParams{};

    hostgpu::Format intensityFormat = hostgpu::FMT_UNKNOWN;
    hostgpu::Format intensityAlphaFormat = hostgpu::FMT_UNKNOWN;
    hostgpu::Format argbFormat = hostgpu::FMT_UNKNOWN;
    hostgpu::Format depthPassFormat = hostgpu::FMT_UNKNOWN;
    hostgpu::Texture* blankTexture = nullptr;
    bool hasStencil = false;
    int32_t windowPosX = INT_MIN;
    int32_t windowPosY = INT_MIN;

    wsDisplaySettingsNow currentSettings;
    hostgpu::DisplayMode desktopMode{};
    vectorfast<wsDisplayModeEntry> displayModes;
    uint32_t multisampleSupport = 0;

    hostgpu::Texture* debugFontTexture = nullptr;
    hostgpu::Texture* largeDebugFontTexture = nullptr;
    hostgpu::Texture* debugBackingTexture = nullptr;
    int32_t debugTextRows = 0;

    hostgpu::VertexDeclaration* vertexDeclarations[kVertexFormatCount] = {};
    uint32_t vertexStrides[kVertexFormatCount] = {};

    hostgpu::Surface* savedBackBuffer = nullptr;
    hostgpu::Texture* effectTargets[2] = {};
    hostgpu::Surface* effectTargetSurfaces[2] = {};
    hostgpu::Texture* depthPassTargets[3] = {};
    hostgpu::Surface* depthPassTargetSurfaces[3] = {};
    uint32_t effectTargetIndex[2] = {0, 1};

    // Timing queries per frame buffer: begin, end, frequency.
    hostgpu::Query* timingQueries[2][3] = {};

    uint32_t windowWidth = 0;
    uint32_t windowHeight = 0;
    uint32_t areaWidth = 0;
    uint32_t areaHeight = 0;
    uint32_t areaX = 0;
    uint32_t areaY = 0;
    bool letterbox = false;

    float displayInterval = 16.667f;
    bool contexts2dFlag = false;
    bool displayFlag = true;
    bool fullScreen = false;

    // Render-state, sampler, texture and stream caches.
    uint32_t renderStateCache[hostgpu::kRenderStateCount] = {};
    uint32_t samplerMinFilter[hostgpu::kSamplerStages];
    uint32_t samplerMagFilter[hostgpu::kSamplerStages];
    uint32_t samplerMipFilter[hostgpu::kSamplerStages];
    uint32_t samplerAddressU[hostgpu::kSamplerStages];
    uint32_t samplerAddressVW[hostgpu::kSamplerStages];
    uint32_t samplerMaxAnisotropy[hostgpu::kSamplerStages];
    float samplerLodBias[hostgpu::kSamplerStages];
    uint32_t maxAnisotropyLimit = 8;
    hostgpu::Texture* textureCache[hostgpu::kSamplerStages] = {};
    int32_t boundFormatIndex = -1;
    uint32_t boundStride = 0;
    hostgpu::VertexBuffer* boundVertexBuffer = nullptr;
    hostgpu::IndexBuffer* boundIndexBuffer = nullptr;

    uint32_t perViewSettings[12] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    bool halfSpeedOption = true;
    bool halfSpeedAllowed = false;
    bool depthPassTarget1Wanted = false;
    bool depthPassTarget2Wanted = false;
    bool deviceLost = false;

    vectorfast<wsLostDeviceCallback*> lostDeviceListeners;
    host::CriticalSection listenerLock;
    // Told directly (not through the list): on loss after the listeners, on reset before them.
    wsLostDeviceCallback* postEffectManager = nullptr;
    // Owner of every shader: made at the start of init, its pairs created
    // once the device exists (a failure fails the initialisation).
    wsShaderManager* shaderManager = nullptr;
    // Installed by the effects side; null draws without shadow maps and
    // with the back buffer as the post-processing target.
    wsShadowMapSource* shadowMaps = nullptr;
    wsPostEffectTargets* postEffectTargets = nullptr;
    // Makes and destroys the effects side's managers; null makes none.
    wsEffectManagerMaker* effectManagers = nullptr;

    bool stopRequested = false;
    // The running capture: the tile being drawn, the tiles per side and
    // their total (all -1 while idle).
    int32_t captureTileIndex = -1;
    int32_t captureTileCount = -1;
    int32_t captureTileTotal = -1;

    // --- high-resolution captures (capture/) ---
    // A tiled capture of the frame being drawn (currentFrame) at width x
    // height per tile into "<name>.bmp" of the working directory, then its
    // offline passes. False when no image was written.
    bool captureScreenshot(uint32_t width, uint32_t height);
    // Six faces around the capture view's camera into "<name>.dds".
    bool captureCubeMap();
    // The whole window as the frame drew it (letterbox bars, 2D layers and all) into
    // "<name>.bmp": the back buffer read before the present. False when nothing was written.
    bool captureWindowPicture(const char* name);
    // The offline passes over a joined capture.
    void postProcessCapture(wsHostFile* depth, wsHostFile* velocity, const wsCaptureView& view, wsHostFile* colour,
                            uint32_t width, uint32_t height);
    // One pass's output with all workers; true when a thread ran for every worker.
    bool runCapturePass(const char* passName, uint32_t (*worker)(void*), std::vector<CaptureWorker>& workers,
                        const wsCaptureView& view, bool (*prepare)(wsRenderDevice&, std::vector<CaptureWorker>&),
                        uint32_t width, uint32_t height);
    // Worker threads of the offline passes: 0 for one per processor.
    uint32_t captureWorkerCount = 0;
    // Prints "pelmar: captured <file>" on stderr for every finished picture.
    static bool traceCaptures;
    // The sprites and texts of the frame a window picture is taken of, written
    // beside the picture as "<name>.draw.txt".
    wsDrawList windowDrawList;

    // --- frame hand-over and the render pass (renderpass.cpp) ---
    // Primary thread: executes one recorded frame (or one command).
    void renderFrame();
    // Primary thread at exit: no thread stays blocked on a frame afterwards.
    void requestStop();
    // Any thread but the primary one: runs the command on the render thread.
    bool sendCommand(wsRenderCommand& command);

    // --- display settings and render-thread commands (rendercommands.cpp) ---
    bool executeCommand(wsRenderCommand& command);
    bool applyDisplaySettings(const wsDisplaySettingsCommand& command);
    // Alt+Enter and the maximise command: full screen on or off.
    void toggleFullScreen();
    // "graphics.dat" at start-up (Shift and Control held skip it); false
    // when the defaults stay.
    bool readDisplaySettings();
    bool writeDisplaySettings();

    wsFrameHandOver handOver;
    wsFramePacer pacer;
    wsDynamicGeometryBuffer geometryBuffer;
    wsDeviceResourceQueue resourceQueue;
    wsTextureSlotTable textureSlots;
    // The pacing's time source; null uses the host counter.
    wsPacingClock* pacingClock = nullptr;
    // Draws the passes over the recorded views between the clear and the copy
    // to the back buffer; null draws nothing but the clear.
    void (*drawPasses)(wsRenderDevice& device, wsFrameRecord& frame) = drawFramePasses;

    // --- frame passes over the render views (passes/) ---
    void drawDepthPrepass();
    // With lastUse the frame's shadow-caster list is emptied once drawn.
    void drawScene(bool lastUse);
    // The work between a view's opaque and blended items.
    void drawViewExtras(wsRenderView& view);
    // Copies the current effect target to the saved back buffer and makes
    // it render target 0 again.
    void presentColourTarget();
    void drawLetterbox();
    // --- debug text and statistics overlay (passes/) ---
    void drawDebugText();
    void drawDebugPanels();

    // The neighbours the passes call; a null service is skipped.
    wsFramePassServices passServices;
    // The frame being drawn (set by the render pass and the capture).
    wsFrameRecord* currentFrame = nullptr;
    // Per-frame visual counts of the overlay: 3D visuals (n, c, t), the
    // skeletal pair and the shadow-visual pair. The first skeletal value and
    // the dropped-frame counter are never set on the render side: kept at 0.
    struct VisualCounts {
        uint32_t visual3d[3] = {0, 0, 0};
        uint32_t skeletal[2] = {0, 0};
        uint32_t shadow[2] = {0, 0};
    } visualCounts;
    uint32_t droppedFrames = 0;
    // The render thread's own profile: two counters and named timings.
    uint32_t renderProfileCounters[2] = {0, 0};
    std::vector<wsProfileRecord> renderProfile;
    // The strings of the texts the render thread queues itself (the
    // statistics overlay) into the frame being drawn; emptied every frame.
    static constexpr uint32_t kOverlayTextBytes = 16384;
    char overlayText[kOverlayTextBytes] = {};
    uint32_t overlayTextUsed = 0;

    uint32_t lastIntervals() const { return handOver.lastIntervalCount(); }
    bool pacingStarted = false;
    uint32_t presentedFrames = 0;
    float renderClock = 0.0f;
    float gpuFrameMs = 0.0f;
    float renderCpuMs = 0.0f;
    struct DrawStatistics {
        uint32_t calls = 0, triangles = 0, shown = 0, peak = 0;
    } drawStatistics[9];
    float statisticsWindowMs = 0.0f;
    // The post-effect quality belongs to the post-effect manager (its seat,
    // postEffectTargets) and the shadow-map scale to the shadow renderer
    // (passServices.shadows); "graphics.dat" and the commands reach them
    // through these. With nothing seated the quality reads 0, the scale 1,
    // and a quality given is dropped.
    int32_t postEffectQuality() const;
    void setPostEffectQuality(int32_t quality);
    float shadowMapScale() const;
    // Set while a failed reset leaves default-pool resources missing: no
    // frame draws until a reset recreates them.
    bool resourcesMissing = false;

private:
    bool failInit(const char* text);
};
