// The one graphics service game code sees: drawable resources by name, screen
// and projection questions, rendering contexts of visuals, debug text and
// primitives, per-view effect settings and fades, and the loading-screen
// renderer. Operations are in the order of the service's slot table;
// constant-answer slots of other platforms are left out. Apart from the
// frame time and the loading-screen renderer, every operation has a harmless
// default (nothing, false, zero or null), so small stand-ins need only what
// they use.
#pragma once
#include <cstdint>

#include "engine/core/math/colour.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/memory/vectorfast.h"
#include "engine/core/names/token.h"
#include "engine/core/singleton.h"
#include "engine/graphics/levelrendersettings.h"

class elCamera;
class elViewport;
class elVisual;
class elGraphicsDevicePC;
class elPoseTarget;

// One node of a model as the node queries hand it out.
struct elModelNodeEntry {
    elMatrix43 transform;
    int32_t setIndex = -1;  // the model's index in its visibility set; -1 for a lone model
    int32_t nodeIndex = 0;
    int32_t nodeIndex2 = 0;
    const void* node = nullptr;
    uint32_t flags = 0;
    const char* name = "";  // valid while the model stays loaded
    int32_t parent = -1;    // index of the parent node in the same model, -1 for a root
};

class elGraphicsDevice {
public:
    // A loading screen: drawn by the loading-screen renderer while the game thread loads.
    class asyncRenderCallback {
    public:
        virtual ~asyncRenderCallback() = default;
        virtual void render(uint32_t steps, float seconds) {}
    };

    virtual ~elGraphicsDevice() = default;

    // --- screen and projection ---
    // The screen's width / height is at most 14:9; false with zero set.
    virtual bool isNarrowAspect(bool zero = false) { return false; }
    // (0, 0) with zero set; else the window's client size (its 16:9 area while letterboxed).
    virtual elVec2 getScreenSize(bool zero) { return elVec2(0.0f, 0.0f); }
    // The screen size a new view of that kind takes: the back buffer for kind 0, 0 x 0 otherwise.
    void getScreenSize(int32_t kind, float& width, float& height) {
        const elVec2 size = getScreenSize(kind != 0);
        width = size.x;
        height = size.y;
    }
    // The display interval in seconds.
    virtual float getFrameSeconds() = 0;
    // The point's pixel position in the view; false when it lies behind the
    // camera (x and y untouched) or outside the view (x and y written).
    virtual bool worldToScreen(const elCamera& camera, const elVec3& point, float& x, float& y,
                               const elViewport& view) { return false; }
    // The near and far ends of the ray through a pixel of the view.
    virtual bool screenToRay(const elCamera& camera, float x, float y, elVec3& nearPoint, elVec3& farPoint,
                             const elViewport& view) { return false; }
    virtual void setClearColour(const elColour& colour, int32_t which) {}

    // --- models and visibility sets ---
    virtual void loadModel(const elModelResource& token, bool async) {}
    virtual bool isModelLoaded(const elModelResource& token) { return false; }
    virtual void unloadModel(const elModelResource& token, bool withTextures) {}
    virtual void releaseModelsNotInUse(bool texturesToo) {}
    virtual bool modelFileExists(const elModelResource& token) { return false; }
    virtual bool loadVisibilitySetModels(const elModelResource& token) { return false; }
    virtual bool getModelBounds(const elModelResource& token, elVec3& first, elVec3& second, bool loadNow) { return false; }
    virtual bool getModelNodeInfo(const elModelResource& token, const char* nodeName, elMatrix43& transform,
                                  elVec3& pointA, elVec3& pointB, bool loadNow) { return false; }
    virtual float getModelAnimationLength(const elModelResource& token) { return 0.0f; }
    virtual void getVisibilitySetNodes(const elModelResource& token, vectorfast<elModelNodeEntry>& out) {}
    virtual void getModelNodes(const elModelResource& token, vectorfast<elModelNodeEntry>& out) {}
    virtual void setVisibilitySetNodeFlag(const elModelResource& token, int32_t modelIndex, int32_t bit, bool on) {}

    // --- texture sets ---
    virtual void loadTextureSet(const elTextureResource& token, bool async) {}
    virtual void unloadTextureSet(const elTextureResource& token) {}
    virtual void keepTextureSet(const elTextureResource& token) {}
    virtual void releaseKeptTextureSets() {}
    virtual bool findTexture(const elTextureResource& set, const char* name, float& first, float& second) { return false; }

    // --- animations ---
    virtual void loadAnimation(const elAnimationResource& token, bool async) {}
    virtual void unloadAnimation(const elAnimationResource& token) {}
    virtual int32_t releaseAnimationsNotInUse() { return 0; }
    virtual bool animationFileExists(const elAnimationResource& token) { return false; }
    virtual bool getAnimationInfo(const elAnimationResource& token, int32_t& frameCount, float& seconds,
                                  vectorfast<elName>* trackNames, bool loadNow) { return false; }
    // Samples the animation (loaded at once when needed) at frame / 30
    // seconds into the target's nodes, looped when `loop` is not 0; the last
    // value is not read. False when the animation is not loaded or no target
    // is given.
    virtual bool sampleAnimation(const elAnimationResource& token, elPoseTarget* target, float frame, float loop,
                                 float unused) { return false; }
    virtual bool movieFileExists(const elToken& token) { return false; }
    // The transform of track `node` of the animation at a frame (30 per
    // second), looping or clamped to the length; false, `out` untouched, when
    // the animation is not loaded or has no such track. Animation tracks have
    // no parents, so this is the node's whole transform.
    virtual bool sampleAnimationNode(const elAnimationResource& token, int32_t node, float frame, bool loop,
                                     elMatrix43& out) { return false; }

    // --- levels and contexts ---
    virtual void setUpLevelRendering(const elLevelRenderSettings& settings) {}
    virtual void unloadLevelRendering(bool shaders, bool shadows, bool tyreTracks, bool unused) {}
    virtual void createVisualContext(elVisual* visual, int32_t player) {}
    // The environment name the reflective surface shaders look their cube maps
    // up by (game thread): the track's name while a level loads, "fe" in the
    // front end, empty for none.
    virtual void setEnvironmentName(const char* name) {}

    // --- debug output (game thread and proxy thread) ---
    virtual void drawText3d(elViewport* view, const elVec3& position, int32_t colourCode, const char* format, ...) {}
    virtual void printLine(const char* format, ...) {}
    virtual void drawText(int32_t column, int32_t row, int32_t colourCode, const char* format, ...) {}
    virtual void drawDebugPrimitive(int32_t column, int32_t row, int32_t width, int32_t height, float red, float green,
                                    float blue, float alpha) {}
    virtual void mergeProxyDebugLists(bool skip) {}
    virtual void clearDebugText() {}
    // Nothing on this platform.
    virtual void setPauseTint(int32_t r, int32_t g, int32_t b, int32_t a) {}

    // --- per-view effect settings (view = player index 0..11) ---
    virtual void setEffectGroupD(bool on, float r, float g, float b, float a) {}
    virtual void setEffectGroupDPacked(bool on, uint32_t rgba) {}
    virtual void setEffectGroupE(bool on, uint32_t rgba) {}
    virtual void setEffectGroupJ(bool on, const float values[6], uint32_t view) {}
    virtual void setEffectGroupJEnabled(bool on, float ignored, uint32_t view) {}
    virtual void setViewSetting(int32_t value, uint32_t view) {}
    virtual void setEffectGroupA(bool on, const elVec3& vector, const float values[6], uint32_t view) {}
    virtual void setEffectGroupB(bool on, int32_t value, const elVec3& vector, uint8_t byte, uint32_t view) {}
    virtual void setEffectGroupC(bool on, const float values[4], const elVec3& vector, const float extra[3],
                                 uint32_t view) {}
    virtual void setEffectGroupCAlt(bool on, const float values[4], const elVec3& vector, const float extra[3],
                                    uint32_t view) {}
    virtual void setEffectGroupF(bool on, const float values[7], uint32_t view) {}
    virtual void setEffectGroupK(bool on, const float values[5], uint32_t view) {}
    virtual void setEffectGroupL(bool on, float a, float b, float c, uint32_t view) {}
    virtual void setEffectGroupM(bool on, float value, uint32_t view) {}
    virtual void setEffectTransforms(float value, const elVec3 vectors[7], uint32_t view) {}
    virtual void setEffectGroupG(bool on, const float block[12], const elVec3& vector, const float words[6], float value,
                                 uint32_t view) {}
    virtual void setEffectGroupH(bool on, float a, float b, float c, uint32_t view, int32_t count) {}
    virtual void setEffectGroupI(bool on, const float values[4], uint32_t view) {}
    virtual void setEffectGroupO(bool on, float value, uint32_t view) {}
    virtual void setEffectGroupPEnabled(bool on, uint32_t view) {}
    virtual void setColourMultiplier(float r, float g, float b, float a) {}
    virtual void setViewScale(uint32_t view, float scale) {}
    virtual void setFadeLevel(float level, uint32_t row, uint32_t view, int32_t channel) {}

    // --- tyre tracks ---
    // A tyre's contact point of this frame: its track slot, whether it touches
    // the ground, the point and ground normal, the texture u of the strip's
    // right and left edges, half the strip width, the texture v per unit of
    // length and the colour (alpha fades the mark).
    virtual void addTyreTrackPoint(int32_t slot, bool onGround, const elVec3& position, const elVec3& normal,
                                   float uRight, float uLeft, float halfWidth, float vPerUnit, const elColour& colour) {}
    virtual void resetTyreTracks() {}

    // A visual drawing the given visuals as one; null for an empty list.
    virtual elSSP<elVisual> createCombinedVisual(const vectorfast<elSSP<elVisual>>& visuals);

    // --- loading-screen renderer ---
    virtual void startLoadingRenderer(asyncRenderCallback* callback) = 0;
    virtual void stopLoadingRenderer() = 0;
    virtual bool isLoadingRendererRunning() = 0;

    virtual elGraphicsDevicePC* getPCInterface() { return nullptr; }
    // This platform's model, texture-set and animation registries.
    virtual void* getModelRegistry() { return nullptr; }
    virtual void* getTextureSetRegistry() { return nullptr; }
    virtual void* getAnimationRegistry() { return nullptr; }
    // Sets the mip bias of the first four texture stages of every loaded
    // material of that name (":" read as "_", cut before "_FB") to -bias.
    virtual void setMaterialMipBias(const char* materialName, float bias) {}
    virtual int32_t getViewSetting(uint32_t view) { return 0; }

    static elGraphicsDevice* instance() { return elSingleton<elGraphicsDevice>::instance(); }

    // Game-side state of the service.
    float timeScale = 1.0f;          // set by the game with one local player
    uint8_t timeFrozen = 0;          // set while a pause or results screen shows
    uint8_t deferTextureRelease = 1;
    uint8_t deferTextureReleaseAll = 0;
    uint32_t debugFlags = 0;         // 0x2 timing bars, 0x8 profiling, 0x10 memory statistics
    uint32_t clearColour = 0;
    uint32_t frameFlags = 0;         // top bit: the colour curve is held
    uint32_t stepCount = 1;          // display intervals the last waited frame covered
    uint32_t frameCounter = 0;       // one more per submitted frame
    float stepRate = 60.0f;          // steps per second
};
