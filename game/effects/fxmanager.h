// The level's effects manager: the shared model pools (the car exhausts),
// timed pooled models, each player's screen reaction (boost, launch, impact,
// on fire, crash) with the post-effect settings pushed for the player's view,
// the full-screen overlays (vignette corners, static, on-fire) and the pooled
// effect instances for exploding barrels and mine snow drops.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"

class elVisual3d;
class elVisual2d;
class gaVFXInstance;
class gaCameraController;

// A player's screen reaction; callers write the state, delay, time 0 and value.
struct gaFxPlayerState {
    enum : int32_t { boost = 1, launch = 2, impact = 3, onFire = 4, crash = 5, idle = 6 };
    int32_t state = idle;
    float delay = 0.0f;
    float time = 0.0f;
    float value = 0.0f;
    int32_t extra = 0;
};

struct gaFxModelPool {
    static constexpr int32_t kViews = 12;
    int32_t count = 0;
    std::vector<elSSP<elVisual3d>> primary[kViews];
    std::vector<elSSP<elVisual3d>> secondary[kViews];
    std::bitset<128> inUse[kViews];
    // -1 one shared set, -2 the same but handed out only with a warp view,
    // n > 0 that many per-view sets, 0 empty.
    int32_t mode = 0;
    uint8_t exhausted = 0;

    void clear();
    void release();
};

struct gaFxTimedModel {
    elSSP<elVisual3d> model;
    float age = 0.0f;
    float duration = 0.0f;
    int32_t pool = 0;
};

// One player the manager updates: its index, camera controller (may be null)
// and car transform.
struct gaFxPlayerRef {
    int32_t index = 0;
    gaCameraController* controller = nullptr;
    elMatrix43 carTransform;
};

class gaFxManager {
public:
    static constexpr int32_t kPlayers = 12;
    static constexpr int32_t kPools = 6;
    static constexpr int32_t kPooledVfx = 28;

    gaFxManager();
    ~gaFxManager();
    gaFxManager(const gaFxManager&) = delete;
    gaFxManager& operator=(const gaFxManager&) = delete;

    static gaFxManager* instance() { return s_instance; }
    static gaFxManager* create();
    static void destroy();

    // Reads the level environment's pool flags; call once the environment is loaded.
    void createPooledVfx();
    void createPooledVfx(bool firstBarrels, bool secondBarrels, bool snowDrops);
    // Kinds 5 and 6 barrels, 7 snow drop; others and kinds without a pool do nothing.
    void spawnPooledVfx(const elMatrix43& transform, int32_t kind);
    elSSP<elVisual3d> acquirePooledModel(int32_t pool = 0);
    void releasePooledModel(int32_t pool, int32_t view, elSSP<elVisual3d> model);
    void addTimedModel(const elSSP<elVisual3d>& model, float duration, int32_t pool);

    void update();
    void reset();
    void clearPlayerScreenEffects();
    void setScreenEffectsEnabled(bool on);
    void layoutOverlays();
    void updatePlayer(int32_t index, gaFxPlayerState& state, gaCameraController* controller,
                      const elMatrix43& carTransform);
    void updateDofRamp();

    static float triangleWave(float x, float period);
    static float sineBump(float x, float period);

    // The players of the race, written into `out` (at most `max`); installed
    // by the level loader.
    static inline int32_t (*players)(gaFxPlayerRef* out, int32_t max) = nullptr;
    // Whether the game has a picture-in-picture view (view 1) and a warp view.
    static inline bool (*hasPipView)() = nullptr;
    static inline bool (*hasWarpView)() = nullptr;
    // Whether the event is not the hub (the on-fire overlays exist then).
    static inline bool (*notHub)() = nullptr;

    // ---- settings, in the order the device takes them ----
    float dofDefaults[6] = {10.0f, 1.0f, 20.0f, 0.8f, 4.0f, 0.3f};
    float globalPostColour[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    gaFxModelPool pools[kPools];
    std::vector<gaFxTimedModel> timedModels;
    gaFxPlayerState playerStates[kPlayers];
    gaFxPlayerState savedStates[kPlayers];

    bool dofOn = false;
    float dofRampBase = 1.0f;
    bool dofRampRising = false;
    float dofRamp = 0.0f;
    bool dofRampOn = false;
    bool bloomOn = false;
    float bloomColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float bloomThreshold = 0.75f;
    bool scanlinesOn = false;
    float scanlineScale[2] = {1.0f, 1.0f};
    float scanlineStrength = 0.3f;
    bool motionBlurOn = false;
    float motionBlur[3] = {0.95f, 1.35f, 1.0f};
    bool aoOn = false;
    float aoTuning[4] = {0.03f, 0.36f, 0.07f, 0.33f};
    bool speedBlurOn = false;
    float speedBlur[3] = {0.05f, 0.975f, 0.75f};
    float speedBlurColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool eyeAdaptationOn = false;
    float eyeAdaptationFeedback = 0.025f;
    bool curvePending = false;
    bool curveHold = false;
    float curveValue = 0.5f;
    elVec3 curveVectors[7] = {elVec3(0.5f, 0.5f, 0.5f), elVec3(0, 0, 0), elVec3(1, 1, 1), elVec3(1, 1, 1),
                              elVec3(1, 1, 1), elVec3(0, 0, 0), elVec3(0, 0, 0)};
    bool screenEffectsEnabled = false;
    bool blurAllowed = true;
    float vignetteTop[4] = {0.0f, 0.0f, 0.1f, 0.0f};
    float vignetteBottom[4] = {0.0f, 0.0f, 0.1f, 0.0f};
    elSSP<elVisual2d> vignette[4];
    elSSP<elVisual2d> staticOverlay;
    elSSP<elVisual2d> fireOverlays[2];
    // The scale that sizes an on-fire overlay to half the screen's width and
    // height: the fire's pulse scales it from that size.
    elVec2 fireOverlaySize{1.0f, 1.0f};
    float fireIntensity = 1.0f;
    int32_t fireCycles = 0;
    float staticAlpha = 0.0f;
    bool flash = false;
    bool staticOn = false;
    gaVFXInstance* pooledVfx[kPooledVfx] = {};
    // The shared boost and launch blur parameters (kept for the whole program).
    static inline float boostBlur[3] = {0.05f, 0.975f, 0.75f};

private:
    void hideFireOverlays();
    void showFireOverlays();
    void clearPlayerViews();

    static inline gaFxManager* s_instance = nullptr;
};
