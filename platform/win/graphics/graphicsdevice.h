// wsGraphicsDevice: this platform's graphics service on the main game thread.
// It loads and releases drawable resources by name, answers screen and
// projection questions, makes the rendering contexts of visuals, takes debug
// text and primitives, keeps the per-view effect settings and fades, and at
// the end of every frame records every view into one of the two frame
// records and hands it to the render thread. It never touches the GPU itself.
//
// Files: graphicsdevice.cpp (life, queries, the PC interface),
// device/framerecording.cpp, device/debugtext.cpp, device/viewfxsetters.cpp,
// device/visualcontexts.cpp, device/graphicsresources.cpp.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/camera/camera.h"
#include "engine/core/memory/vectorfast.h"
#include "engine/core/singleton.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/graphics/graphicsdevicepc.h"
#include "engine/visual/viewports/viewport.h"
#include "platform/host/gpu/gpumatrix.h"
#include "platform/win/core/threadproxy.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/device/resourceaccess.h"
#include "platform/win/graphics/device/viewfx.h"
#include "platform/win/graphics/device/visualcontext.h"
#include "platform/win/graphics/frames/framerecord.h"
#include "platform/win/graphics/frames/rendercommands.h"
#include "platform/win/graphics/graphicsdeviceasync.h"

class wsFrameHandOver;
class wsRenderDevice;
class wsTextureSet;

class wsGraphicsDevice : public elGraphicsDevice,
                         public elSingleton<elGraphicsDevice>,
                         public elGraphicsDevicePC,
                         private wsLoadingFrameRecorder,
                         public wsProfileSink {
public:
    static constexpr uint32_t kTextBufferSize = 12288;
    static constexpr uint32_t kDebugListRoom = 512;
    static constexpr uint32_t kTyreTrackRoom = 1024;
    static constexpr uint32_t kViews = 12;

    static wsGraphicsDevice* instance() { return s_self; }

    wsGraphicsDevice();
    ~wsGraphicsDevice() override;

    // --- elGraphicsDevice ---
    bool isNarrowAspect(bool zero) override;
    elVec2 getScreenSize(bool zero) override;
    float getFrameSeconds() override;
    // Defined below, inline: the hot path is the cache check and one projection.
    bool worldToScreen(const elCamera& camera, const elVec3& point, float& x, float& y,
                       const elViewport& view) override;
    bool screenToRay(const elCamera& camera, float x, float y, elVec3& nearPoint, elVec3& farPoint,
                     const elViewport& view) override;
    void setClearColour(const elColour& colour, int32_t which) override;

    void loadModel(const elModelResource& token, bool async) override;
    bool isModelLoaded(const elModelResource& token) override;
    void unloadModel(const elModelResource& token, bool withTextures) override;
    void releaseModelsNotInUse(bool texturesToo) override;
    bool modelFileExists(const elModelResource& token) override;
    bool loadVisibilitySetModels(const elModelResource& token) override;
    bool getModelBounds(const elModelResource& token, elVec3& first, elVec3& second, bool loadNow) override;
    bool getModelNodeInfo(const elModelResource& token, const char* nodeName, elMatrix43& transform, elVec3& pointA,
                          elVec3& pointB, bool loadNow) override;
    float getModelAnimationLength(const elModelResource& token) override;
    void getVisibilitySetNodes(const elModelResource& token, vectorfast<elModelNodeEntry>& out) override;
    void getModelNodes(const elModelResource& token, vectorfast<elModelNodeEntry>& out) override;
    void setVisibilitySetNodeFlag(const elModelResource& token, int32_t modelIndex, int32_t bit, bool on) override;
    void loadTextureSet(const elTextureResource& token, bool async) override;
    void unloadTextureSet(const elTextureResource& token) override;
    void keepTextureSet(const elTextureResource& token) override;
    void releaseKeptTextureSets() override;
    bool findTexture(const elTextureResource& set, const char* name, float& first, float& second) override;
    void loadAnimation(const elAnimationResource& token, bool async) override;
    void unloadAnimation(const elAnimationResource& token) override;
    int32_t releaseAnimationsNotInUse() override;
    bool animationFileExists(const elAnimationResource& token) override;
    bool getAnimationInfo(const elAnimationResource& token, int32_t& frameCount, float& seconds,
                          vectorfast<elName>* trackNames, bool loadNow) override;
    bool sampleAnimation(const elAnimationResource& token, elPoseTarget* target, float frame, float a,
                         float b) override;
    bool movieFileExists(const elToken& token) override;
    bool sampleAnimationNode(const elAnimationResource& token, int32_t node, float frame, bool loop,
                             elMatrix43& out) override;

    void setUpLevelRendering(const elLevelRenderSettings& settings) override;
    void unloadLevelRendering(bool shaders, bool shadows, bool tyreTracks, bool unused) override;
    // The render side starts before the packs are mounted: once they are,
    // its renderers load the texture sets they read from them.
    void loadPackTextures();
    // Kept as a 32-character text: longer names are cut at 31 characters.
    void setEnvironmentName(const char* name) override;
    void createVisualContext(elVisual* visual, int32_t player) override;

    void drawText3d(elViewport* view, const elVec3& position, int32_t colourCode, const char* format, ...) override;
    void printLine(const char* format, ...) override;
    void drawText(int32_t column, int32_t row, int32_t colourCode, const char* format, ...) override;
    void drawDebugPrimitive(int32_t column, int32_t row, int32_t width, int32_t height, float red, float green,
                            float blue, float alpha) override;
    void mergeProxyDebugLists(bool skip) override;
    void clearDebugText() override;
    void setPauseTint(int32_t, int32_t, int32_t, int32_t) override {}

    void setEffectGroupD(bool on, float r, float g, float b, float a) override;
    void setEffectGroupDPacked(bool on, uint32_t rgba) override;
    void setEffectGroupE(bool on, uint32_t rgba) override;
    void setEffectGroupJ(bool on, const float values[6], uint32_t view) override;
    void setEffectGroupJEnabled(bool on, float ignored, uint32_t view) override;
    void setViewSetting(int32_t value, uint32_t view) override;
    void setEffectGroupA(bool on, const elVec3& vector, const float values[6], uint32_t view) override;
    void setEffectGroupB(bool on, int32_t value, const elVec3& vector, uint8_t byte, uint32_t view) override;
    void setEffectGroupC(bool on, const float values[4], const elVec3& vector, const float extra[3],
                         uint32_t view) override;
    void setEffectGroupCAlt(bool on, const float values[4], const elVec3& vector, const float extra[3],
                            uint32_t view) override;
    void setEffectGroupF(bool on, const float values[7], uint32_t view) override;
    void setEffectGroupK(bool on, const float values[5], uint32_t view) override;
    void setEffectGroupL(bool on, float a, float b, float c, uint32_t view) override;
    void setEffectGroupM(bool on, float value, uint32_t view) override;
    void setEffectTransforms(float value, const elVec3 vectors[7], uint32_t view) override;
    void setEffectGroupG(bool on, const float block[12], const elVec3& vector, const float words[6], float value,
                         uint32_t view) override;
    void setEffectGroupH(bool on, float a, float b, float c, uint32_t view, int32_t count) override;
    void setEffectGroupI(bool on, const float values[4], uint32_t view) override;
    void setEffectGroupO(bool on, float value, uint32_t view) override;
    void setEffectGroupPEnabled(bool on, uint32_t view) override;
    void setColourMultiplier(float r, float g, float b, float a) override;
    void setViewScale(uint32_t view, float scale) override;
    void setFadeLevel(float level, uint32_t row, uint32_t view, int32_t channel) override;

    void addTyreTrackPoint(int32_t slot, bool onGround, const elVec3& position, const elVec3& normal, float uRight,
                           float uLeft, float halfWidth, float vPerUnit, const elColour& colour) override;
    void resetTyreTracks() override;
    elSSP<elVisual> createCombinedVisual(const vectorfast<elSSP<elVisual>>& visuals) override;

    void startLoadingRenderer(asyncRenderCallback* callback) override;
    void stopLoadingRenderer() override;
    bool isLoadingRendererRunning() override { return m_async.isRunning(); }

    elGraphicsDevicePC* getPCInterface() override { return this; }
    void* getModelRegistry() override;
    void* getTextureSetRegistry() override;
    void* getAnimationRegistry() override;
    void setMaterialMipBias(const char* materialName, float bias) override;
    int32_t getViewSetting(uint32_t view) override;

    // --- elGraphicsDevicePC ---
    uint32_t getDisplayModeCount() override;
    const DisplayMode* getDisplayMode(uint32_t index) override;
    void getDisplaySettings(DisplaySettings& settings, bool& fullScreen, bool& displayFlag) override;
    void getWindowSize(uint32_t& width, uint32_t& height) override;
    uint32_t getMultisampleSupport() override;
    bool applyDisplaySettings(const DisplaySettings& settings, bool fullScreen, bool displayFlag) override;
    void setPostEffectQuality(int32_t value, bool apply) override;
    int32_t getPostEffectQuality() override { return qualityCommand.postEffectQuality; }
    void setMaxAnisotropy(uint32_t value, bool apply) override;
    uint32_t getMaxAnisotropy() override { return qualityCommand.maxAnisotropy; }
    void setHalfSpeedOption(bool on, bool apply) override;
    bool getHalfSpeedOption() override { return qualityCommand.halfSpeedOption != 0; }
    bool setShadowScaleIndex(int32_t index) override;
    int32_t getShadowScaleIndex() override { return shadowScaleIndex; }
    bool isForeground() override;
    bool hasDisplayDevice() override { return m_renderDevice != nullptr; }
    bool saveDisplaySettings() override;
    void setLetterbox(bool on) override { letterbox = on ? 1 : 0; }
    bool getLetterbox() override { return letterbox != 0; }
    void setContexts2dFlag(bool on) override { contexts2dFlag = on ? 1 : 0; }
    bool getContexts2dFlag() override { return contexts2dFlag != 0; }
    void requestScreenshot(const char* name, int32_t tiles, uint32_t flags) override;
    // The next frame's whole window, as presented, into "<name>.bmp".
    void requestWindowPicture(const char* name);
    // The next frame is recorded and drawn as usual but with the raster
    // limited to one pixel (unless it takes a picture): runs that take pictures
    // may thin out the drawing of the frames between them.
    void thinNextDraw() { m_thinNextDraw = true; }
    // The loading renderer's frames likewise: while `every` is above 1 it
    // fills only every `every`-th of them in full (and any that takes a
    // picture); 0 fills them all. The game thread sets it each frame, from
    // whether a picture is near.
    void thinLoadingFrames(uint32_t every) { m_loadingDrawEvery.store(every, std::memory_order_relaxed); }
    // Waits until the pictures asked for so far have been drawn by the render
    // thread, or their frames dropped (at most `boundMs` of wall time; false
    // then). Unattended runs call it after the frame that asked: the loading
    // renderer takes a request on its own clock, and a record still waiting to
    // be drawn when the game thread drains the frames would be skipped, so
    // without the wait a loading page's picture depended on thread timing.
    bool waitForPicturesDrawn(uint32_t boundMs);
    void requestCapture(const char* name, const elMatrix43& transform, int32_t size, uint32_t flags,
                        uint32_t viewTag) override;

    // --- this platform ---
    // Waits for a free frame record, records every view into it and submits
    // it; returns the display intervals the record's previous frame lasted
    // (at least 1): the next step count. 1 while the loading-screen renderer
    // runs, once the renderer has taken a picture asked for in this frame.
    uint32_t endFrame();
    // Stops the loading-screen renderer and its thread, drains the frames,
    // drops the contexts of the recorded visuals and sends the stop command.
    // Safe to call more than once.
    void shutdown();
    // Starts the loading-screen renderer's thread (parked until a loading screen starts).
    bool startLoadingRendererThread();
    // The render side: its hand-over and display interval. The render device
    // (when the hand-over is its own) also answers the screen and settings queries.
    void attachRenderer(wsFrameHandOver* handOver, float displayIntervalMs);
    void attachRenderDevice(wsRenderDevice* device);
    wsRenderDevice* renderDevice() const { return m_renderDevice; }
    // Makes sure neither frame record still refers to anything about to be released.
    void drainFrames();
    // The contexts' makers, installed by the visual side.
    void setContextMakers(const wsVisualContextMakers& makers) { m_makers = makers; }
    const wsVisualContextMakers& contextMakers() const { return m_makers; }
    // The drawable resources, installed by the visual side; without them every
    // resource query finds nothing loaded.
    void setResourceAccess(wsGraphicsResourceAccess* resources) { m_resources = resources; }

    // wsProfileSink: the profile entries of the frame being recorded.
    bool profilingSwitch() override { return m_profilingSwitch.load(); }
    void addProfileEntry(int32_t thread, uint32_t value, const char* name, uint32_t value2) override;

    // Per-view effect records, fades, scales and the frame's colour multiplier.
    wsViewEffects viewEffects[kViews];
    float fadeLevels[2][kViews] = {};
    float viewScales[kViews];
    float colourMultiplier[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    uint32_t effectsChanged = 0;

    wsQualityCommand qualityCommand;
    int32_t shadowScaleIndex = 2;
    uint8_t letterbox = 0;
    uint8_t contexts2dFlag = 0;
    // The alpha reference every recorded view takes.
    static inline uint8_t alphaReference = 128;

    // Recording state.
    wsFrameRecord frameRecords[2];
    uint32_t bufferIndex = 0;
    wsFrameRecord* currentRecord = nullptr;
    vectorfast<wsRenderView*> freeViews;
    uint32_t drawPrimBlock = 0;
    float cpuFrameMs = 0.0f;
    uint64_t lastFrameStamp = 0;

    // Debug text: three rotating game-thread buffers and the proxy's.
    struct TextBuffer {
        char bytes[kTextBufferSize];
        uint32_t used = 0;
    };
    TextBuffer textBuffers[4];
    uint32_t textBufferIndex = 0;
    struct Text3d {
        elSSP<elViewport> view;
        elVec3 position;
        int32_t colourCode = 0;
        const char* text = nullptr;
    };
    struct DebugLists {
        std::vector<wsDebugTextRecord> texts;
        std::vector<wsDebugPrimitiveRecord> primitives;
        vectorfast<Text3d> texts3d;
        int32_t lineCounter = 5;
    };
    DebugLists debugLists[2];
    // Lists the frame record takes over by swapping, so both keep their room.
    std::vector<wsProfileRecord> profileEntries[2];
    std::vector<wsTyreTrackRecord> tyreTrackPoints;

    // Screenshot and capture requests for the next recorded frame.
    uint8_t screenshotRequested = 0;
    char screenshotName[256] = {};
    uint32_t captureTiles = 0;
    uint32_t captureFlags = 0;
    uint8_t captureRequested = 0;
    bool m_thinNextDraw = false;
    std::atomic<uint32_t> m_loadingDrawEvery{0};
    uint32_t m_loadingFrames = 0;
    elMatrix43 captureTransform;
    int32_t captureSize = 0;
    uint32_t captureViewTag = 0;
    // The requests above are made on the game thread and taken by whichever
    // thread records the next frame (the loading-screen renderer's, while it
    // runs): made and taken under this lock, and a frame that took one says so.
    std::mutex m_requestLock;
    std::condition_variable m_requestTaken;
    // Records that took a picture request, for waitForPicturesDrawn.
    std::atomic<uint32_t> m_picturesRecorded{0};
    void waitForLoadingPicture();

    // The decal contexts of the level (first of the registry's three lists).
    struct DecalRegistry {
        vectorfast<wsVisualContext*> lists[3];
    };
    static DecalRegistry* decalRegistry();
    static void createDecalRegistry();
    static void destroyDecalRegistry();
    // Empties the registry's lists and gives back their memory.
    static void emptyDecalRegistry();
    // Warm-up step 2: room in the resource registries.
    static void reserveRegistries();

private:
    static inline wsGraphicsDevice* s_self = nullptr;
    static inline DecalRegistry* s_decals = nullptr;
    wsFrameHandOver* m_handOver = nullptr;
    wsRenderDevice* m_renderDevice = nullptr;
    std::atomic<float> m_displayIntervalMs{1000.0f / 60.0f};
    wsVisualContextMakers m_makers;
    wsGraphicsResourceAccess* m_resources = nullptr;
    // The loading screen handed to the renderer thread (none draws nothing).
    struct LoadingScreen : wsAsyncRenderCallback {
        asyncRenderCallback* screen = nullptr;
        void render(uint32_t steps, float seconds) override {
            if (screen) screen->render(steps, seconds);
        }
    } m_loadingScreen;
    // wsLoadingFrameRecorder: the renderer thread records loading frames through these.
    uint32_t beginLoadingFrame() override;
    void submitLoadingFrame() override;
    float frameSeconds() override { return getFrameSeconds(); }
    bool renderStopRequested() override;

    // Frame recording (device/framerecording.cpp).
    uint32_t waitForBuffer();
    void submit(bool skip);
    void recordFrame(bool loading);
    void recordView(elViewport& view);
    // The groups being walked, outermost first: a group met again inside
    // itself is not followed, and nesting stops at the path's room.
    struct GroupPath {
        static constexpr uint32_t room = 32;
        const elVisual* groups[room];
        uint32_t count = 0;
        // The recording pass walking the views, 0 outside a recording.
        uint64_t recordPass = 0;
        bool enter(const elVisual* group) {
            if (count == room) return false;
            for (uint32_t i = 0; i < count; ++i)
                if (groups[i] == group) return false;
            groups[count++] = group;
            return true;
        }
        void leave() { --count; }
    };
    void recordVisuals(const vectorfast<elSSP<elVisual>>& list, elViewport& view, wsRenderView& renderView,
                       GroupPath& path);
    bool recordContext(wsVisualContext& context, elViewport& view, wsRenderView& renderView,
                       vectorfast<wsDrawItem>& items);
    void recordShadowSubContext(wsVisualContext* sub, elViewport& view, wsRenderView& renderView, int32_t a,
                                int32_t b);
    void appendDebugLists();
    bool sendCommandAroundLoading(wsRenderCommand& command);
    void restartLoadingRenderer(wsAsyncRenderCallback* callback);

    // Debug text (device/debugtext.cpp).
    uint32_t callingThreadList() const;
    TextBuffer& currentTextBuffer(uint32_t list);
    const char* formatText(uint32_t list, const char* format, va_list args);
    const char* copyText(uint32_t list, const char* text);

    // Contexts (device/visualcontexts.cpp).
    void createVisualContextAt(elVisual* visual, int32_t player, GroupPath& path);
    void dropContexts(const vectorfast<elSSP<elVisual>>& list);

    // The columns of a view-projection that place a point on the screen, row by
    // row: x, y and w, then a zero; one aligned 16-byte row each.
    struct alignas(16) ScreenRows {
        float row[4][4] = {};
    };
    // Those of the last camera the screen queries saw, made again only when
    // one of the camera's projection inputs changes.
    const ScreenRows& cameraScreenRows(const elCamera& camera);
    // Makes them again and keeps the inputs; kept out of line, as it is rarely needed.
    [[gnu::noinline]] const ScreenRows& makeScreenRows(const elCamera& camera);
    // One more for every recorded frame (recordFrame), never 0 while recording.
    uint64_t m_recordPass = 0;
    // What the projection was made from, laid out as the camera holds it: up,
    // forward and position rows; aspect, near and far; field of view;
    // orthographic scale and switch. The switch starts as 0xFF, which no camera
    // holds, so the first query makes the matrix.
    struct alignas(16) ProjectionKey {
        float rows[9] = {};
        float aspect = 0.0f;
        float nearDistance = 0.0f;
        float farDistance = 0.0f;
        float fov = 0.0f;
        float orthographicScale = 0.0f;
        uint8_t orthographic = 0xFF;
    };
    // The block's bytes, from the up row to the switch.
    static constexpr size_t kProjectionInputBytes = offsetof(ProjectionKey, orthographic) + 1;
    static const unsigned char* projectionInputs(const elCamera& camera) {
        return reinterpret_cast<const unsigned char*>(&camera.transform.row[1]);
    }
    ProjectionKey m_projectionKey;
    ScreenRows m_screenRows;

    wsViewEffects* effectsOf(uint32_t view) { return view < kViews ? &viewEffects[view] : nullptr; }
    void resetViewEffectsForUnload();

    wsGraphicsDeviceAsync m_async{*this};
    bool m_shutDown = false;
    // Set by each frame end from debug flag 0x8; off while loading frames are drawn.
    std::atomic<bool> m_profilingSwitch{false};
};

// Makes the graphics device once; a second call does nothing.
void createGraphicsDevice();

// The screen queries' hot path, kept inline so a caller holding the device
// pays for the cache check and the projection only; a camera change makes the
// matrix again out of line (makeScreenRows).

// The camera's projection inputs lie in one block in the order of the key, so
// they are compared byte for byte in four 16-byte pieces (the last overlapping
// the third) and one mask: equal bytes make the same matrix (NaN included), and
// a key differing only in the sign of a zero makes it again with the same result.
[[gnu::always_inline]] inline const wsGraphicsDevice::ScreenRows& wsGraphicsDevice::cameraScreenRows(const elCamera& camera) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(elCamera, aspect) == offsetof(elCamera, transform) + 4 * sizeof(elVec3) &&
                      offsetof(elCamera, nearDistance) == offsetof(elCamera, aspect) + 4 &&
                      offsetof(elCamera, farDistance) == offsetof(elCamera, aspect) + 8 &&
                      offsetof(elCamera, fov) == offsetof(elCamera, aspect) + 12 &&
                      offsetof(elCamera, orthographicScale) == offsetof(elCamera, aspect) + 16 &&
                      offsetof(elCamera, orthographic) == offsetof(elCamera, aspect) + 20,
                  "the camera's projection inputs lie together, in the key's order");
#pragma GCC diagnostic pop
    static_assert(sizeof(elVec3) == 3 * sizeof(float) && sizeof(bool) == 1, "the rows and the switch are plain bytes");
    static_assert(offsetof(ProjectionKey, aspect) == 9 * sizeof(float) &&
                      offsetof(ProjectionKey, orthographic) == 14 * sizeof(float),
                  "the key holds the inputs as the camera does");
    static_assert(kProjectionInputBytes >= 48 && kProjectionInputBytes <= 64 &&
                      kProjectionInputBytes <= sizeof(ProjectionKey),
                  "four 16-byte pieces cover the inputs and stay inside the key");
    const unsigned char* now = projectionInputs(camera);
    const unsigned char* kept = reinterpret_cast<const unsigned char*>(&m_projectionKey);
#if defined(__SSE2__)
    constexpr size_t kLast = kProjectionInputBytes - 16;
    const auto same = [&](size_t at) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(now + at)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + at)));
    };
    const __m128i equal = _mm_and_si128(_mm_and_si128(same(0), same(16)), _mm_and_si128(same(32), same(kLast)));
    if (_mm_movemask_epi8(equal) == 0xFFFF) return m_screenRows;
#else
    if (std::memcmp(now, kept, kProjectionInputBytes) == 0) return m_screenRows;
#endif
    return makeScreenRows(camera);
}

[[gnu::always_inline]] inline bool wsGraphicsDevice::worldToScreen(const elCamera& camera, const elVec3& point,
                                                                  float& x, float& y, const elViewport& view) {
    const float(*m)[4] = cameraScreenRows(camera).row;
    const int32_t* r = view.rect;  // left, top, right, bottom
#if defined(__SSE2__)
    // (point, 1) by the view-projection, depth left out: x, y and w in one
    // register, summed in the same order and rounded the same as one at a time.
    const __m128 p = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(point.x), _mm_load_ps(m[0])),
                                                      _mm_mul_ps(_mm_set1_ps(point.y), _mm_load_ps(m[1]))),
                                           _mm_mul_ps(_mm_set1_ps(point.z), _mm_load_ps(m[2]))),
                                _mm_load_ps(m[3]));
    const float W = _mm_cvtss_f32(_mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2)));
    if (!(W > 0.0f)) return false;
    // sx = (X / W + 1) / 2 and sy = (1 - Y / W) / 2, side by side.
    const __m128 q = _mm_div_ps(p, _mm_set1_ps(W));
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 s = _mm_mul_ps(_mm_move_ss(_mm_sub_ps(one, q), _mm_add_ps(q, one)), _mm_set1_ps(0.5f));
    // The rectangle's conversions and subtractions, two lanes at once.
    static_assert(sizeof(view.rect) == 4 * sizeof(int32_t), "the rectangle is one 16-byte load");
    const __m128i rect = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
    const __m128i size = _mm_sub_epi32(rect, _mm_shuffle_epi32(rect, _MM_SHUFFLE(1, 0, 1, 0)));
    const __m128 corner = _mm_cvtepi32_ps(rect);
    const __m128 extent = _mm_movehl_ps(_mm_setzero_ps(), _mm_cvtepi32_ps(size));
    const __m128 at = _mm_add_ps(corner, _mm_mul_ps(_mm_movelh_ps(s, _mm_setzero_ps()), extent));
    x = _mm_cvtss_f32(at);
    y = _mm_cvtss_f32(_mm_shuffle_ps(at, at, _MM_SHUFFLE(1, 1, 1, 1)));
    // On the screen when both lie in 0..1 (NaN does not), tested at once.
    const __m128 within = _mm_and_ps(_mm_cmpge_ps(s, _mm_setzero_ps()), _mm_cmple_ps(s, one));
    return (_mm_movemask_ps(within) & 3) == 3;
#else
    // (point, 1) by the view-projection; depth is not needed.
    const float X = point.x * m[0][0] + point.y * m[1][0] + point.z * m[2][0] + m[3][0];
    const float Y = point.x * m[0][1] + point.y * m[1][1] + point.z * m[2][1] + m[3][1];
    const float W = point.x * m[0][2] + point.y * m[1][2] + point.z * m[2][2] + m[3][2];
    if (!(W > 0.0f)) return false;
    const float sx = (X / W + 1.0f) * 0.5f;
    const float sy = (1.0f - Y / W) * 0.5f;
    x = float(r[0]) + sx * float(r[2] - r[0]);
    y = float(r[1]) + sy * float(r[3] - r[1]);
    return sx >= 0.0f && sx <= 1.0f && sy >= 0.0f && sy <= 1.0f;
#endif
}
