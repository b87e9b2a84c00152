// gaLevelEnvironment: the per-track environment of a loaded level.
//
// One instance behind a global pointer, made by the level loader and
// destroyed at unload. It loads what every track has whatever its scene
// files say (track, sky, reflection, landscape collision, shadow meshes and
// map, cube maps, intro models, snow), reads the track's scene variables and
// sun flare, owns the level's shared particle systems, is updated every frame
// and reset for every race, and answers where a grid slot lies on the ground,
// which collision surfaces the level has and how near a visual is to the
// main camera.
//
// The life of a level: create() (defaults, scene variables) -> loadTrack ->
// the scene files -> loadParticleSets -> applyGlobalParticleColour; per race
// resetForRace and update; unloadTrack -> destroy().
//
// The work is split by concern over several source files: track loading
// (levelenvironment.cpp), scene variables and lighting zones
// (levelscenevars.cpp), view lighting, flare and haze (levellighting.cpp),
// particle sets and impacts (levelparticlesets.cpp), and the update, race
// reset and visual priorities (levelupdate.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "game/base/singleton.h"
#include "game/level/levelparticles.h"

class elScriptRef;
class elVisual;
class elVisual3d;
class elVisualGlow;
class elVisualParticle;
class gaPhys;
class gaEntityLauncher;

// A box made from a scene transform in which the alternative lighting applies.
struct gaLightingZone {
    elMatrix43 transform;
    elVec4 planes[6];  // x-min, x-max, y-min, y-max, z-min, z-max; inside: n.p + d >= 0

    bool contains(const elVec3& p) const;
};

// The flare post-effect of view 0 as the environment last set it.
struct gaFlarePostEffect {
    bool enabled = false;
    elVec4 colour;
    float decayScale = 0.0f;
    float decayDecay = 0.0f;
    float blurVelocity = 0.0f;
};

// The post-processing settings the scene variables hand to the effects side.
struct gaScenePostSettings {
    bool written = false;  // false: no extension table was read
    bool ssao = false;
    float ssaoValues[4] = {0, 0, 0, 0};  // local occlusion, local falloff, global occlusion, global falloff
    bool velocityBlur = false;
    float velocityScale = 0.0f, velocityPower = 0.0f, velocityAlpha = 0.0f;
    elVec4 upperVignette, lowerVignette;
    bool godRayBloom = false;
    elVec4 godRayBloomColour;
    float godRayBloomThreshold = 0.0f;
    bool hasFinalTone = false;
    elVec4 finalTone{0, 0, 0, 1};
};

// A collision-script entry.
struct gaCollisionScriptEntry {
    std::string name;
    bool active = false;
};

// A lens-flare element read from the flare configuration.
struct gaFlareElementDesc {
    int32_t elementType = 4;  // 4 for type 0, 5 for type 2, 1 otherwise
    std::string dir, tex, sdir, stex;
    float scale = 0.0f;
    float offset = 0.0f;
    elVec4 colour{1, 1, 1, 1};
};

class gaLevelEnvironment : public gaSingleton<gaLevelEnvironment> {
public:
    static constexpr const char* kSingletonName = "gaLevelEnvironment";
    static constexpr int32_t kMaxViews = 12;
    // Kept as is: the level data rely on this height meaning "no kill height".
    static constexpr float kDefaultKillHeight = -214748640.0f;
    static constexpr float kWindLimit = 3.57632f;  // 8 mph in m/s

    gaLevelEnvironment();
    ~gaLevelEnvironment();
    gaLevelEnvironment(const gaLevelEnvironment&) = delete;
    gaLevelEnvironment& operator=(const gaLevelEnvironment&) = delete;

    // The effects side's makers for the shared systems (see levelparticles.h).
    static void setParticleMakers(const gaLevelParticleMakers& makers);
    static const gaLevelParticleMakers& particleMakers();
    // Steam vents (owned by their manager): per-frame update and re-arming.
    static inline void (*steamVentsUpdate)(float seconds) = nullptr;
    static inline void (*steamVentsRearm)() = nullptr;
    // Whether the effects side's screen effects are on (haze shows only then).
    static inline bool (*screenEffectsEnabled)() = nullptr;
    // The graphics device's suspended flag (the update does nothing then).
    static inline bool (*renderingSuspended)() = nullptr;
    // The first player's jet livery (0..3 give wing trails), or -1 for none.
    static inline int32_t (*wingTrailLivery)() = nullptr;
    // The level-wide explosion's calls into the props, the destructibles and
    // the players: phase 0 before the physics push (props blast with half the
    // strength, destructibles with four times it), phase 1 after it (props
    // again with half, the players with twice the strength).
    static inline void (*explosionHook)(const elVec3& centre, float innerRadius, float outerRadius, float strength,
                                        int32_t phase) = nullptr;
    // Whether the race is under way (the launcher's bar runs on then).
    static inline bool (*raceUnderWay)() = nullptr;

    // ---- track loading ------------------------------------------------------
    void resolveTrackModels();
    void loadTrack();
    void unloadTrack();
    bool loadCollisionScript();
    // The entries of a "collision" table, in array order.
    static std::vector<gaCollisionScriptEntry> readCollisionTable(const elScriptRef& table);
    void setStartTransform(const elMatrix43& transform, const elName& gridName);
    elVec3 getGridPosition(int32_t slot);
    elVec3 snapToGround(const elVec3& point, bool* hit = nullptr);
    int32_t getCollisionFlags() const;
    void removeWallOfDeathFloor();
    // The track folder: the track id, with "_mp" for split screen when such a
    // track model exists.
    std::string trackFolder() const;

    // ---- scene variables and lighting zones --------------------------------
    void loadSceneVariables();
    void readSceneVars(const elScriptRef& sceneVars);
    void readSceneVarsExtension(const elScriptRef& extension);
    void readAltSceneVars(const elScriptRef& sceneVars, const elScriptRef& extension);
    void addLightingZone(const elMatrix43& transform);
    void updateLightingBlend(bool snap);
    void applyShadowColours();
    void applyGlobalParticleColour();

    // ---- view lighting, flare, haze ----------------------------------------
    void applyViewLighting();
    void releaseFlareVisuals();
    void updateHaze();
    void updateSkyTransforms();
    static std::vector<gaFlareElementDesc> readFlareTable(const elScriptRef& hd);

    // ---- particle sets and impacts -----------------------------------------
    void loadParticleSets();
    void releaseParticleSets();
    void clearVehicleParticles();
    void spawnPartsParticles(const elVec3& position, const elVec3& baseVelocity, float speed, const elVec4& colour,
                             const float passThrough[2]);
    // Debris along a line (a lost jet wing): `count` parts spread from `from` to `to`,
    // each thrown at up to `speed` in a random direction, in `colour`.
    void spawnDebris(const elVec3& from, const elVec3& to, float count, float speed, const elVec4& colour);
    void spawnDamageParticles(const elVec3& position, const elVec3& baseVelocity, float speed, const elVec4& colour,
                              float sizeScale, bool flag, const float passThrough[2]);
    void spawnBallParticles(const elVec3& baseVelocity, const elVec3& centre, const elVec4& colour, int32_t count,
                            float spread);
    void startSmash(const elVec3& position);
    // The break particles of props by kind: 0 four foam-ball emissions above the point,
    // 1 none, 2 forty aerial shards along the hitting vehicle's velocity, 3 a random
    // count of aerial shards of random size in the prop's colour. Other kinds: none.
    void spawnPropBreakParticles(const elVec3& vehicleVelocity, int32_t kind, const elVec3& point,
                                 const elVec4& colour);
    void emitAerial(const gaParticleEmit& emit);
    void emitGlass(const gaParticleEmit& emit);
    void emitWingTrail(const gaParticleEmit& emit);
    void explode(const elVec3& centre, float innerRadius, float outerRadius, float strength);
    // The impact-speed factor clamp((s - 8) / d, 0.2, 1.0).
    static float impactFactor(float speed, float d);
    gaLevelParticleSystem* system(gaLevelParticleKind kind) const { return systems[int(kind)].get(); }

    // ---- update, race reset, priorities ------------------------------------
    void update();
    void resetForRace();
    void computeVisualPriority(const elVec3& cameraPosition, const elVec3& cameraForward, const elVec3& position,
                               int32_t viewIndex, int32_t& lowestRender, int32_t& lowestShadow, int32_t& renderView,
                               int32_t& shadowView, bool& nearFlag) const;
    // Ranks a level-object visual against view 0's camera; false (nothing
    // written) when it has no shadow record or its draw switch is clear.
    bool classifyVisual(elVisual3d* visual);
    void setSceneryVisible(bool visible);

    // ---- track --------------------------------------------------------------
    elName levelName;
    elName trackIdName;
    elModelResource trackModel;
    elModelResource skyModel;
    elSSP<elVisual3d> trackVisual;
    elSSP<elVisual3d> reflectionVisual;
    elSSP<elVisual3d> skyVisuals[kMaxViews];
    std::vector<elSSP<elCollisionPrimitive3d>> collisionPrimitives;
    elSSP<elCollisionPrimitive3d> shadowMesh, shadowMeshA, shadowMeshB;
    // The surface the level's decals (the mines' rings) are projected onto:
    // the shadow mesh, else the first collision primitive; none before a
    // track is loaded. Hand it to `elVisualDecal::setTarget`.
    elCollisionPrimitive3d* decalTarget() const {
        if (shadowMesh) return shadowMesh.get();
        return collisionPrimitives.empty() ? nullptr : collisionPrimitives[0].get();
    }
    std::vector<elCollisionHit> groundHits;
    uint8_t hasStart = 0;
    elName gridName;
    elMatrix43 startTransform;
    elModelResource shadowMapModel;
    gaPhys* landscapeBody = nullptr;
    gaPhys* landscape2Body = nullptr;
    gaPhys* ringFloorBody = nullptr;
    int32_t ringFloorIndex = -1;
    int32_t specialTrack = 0;
    bool reflectionModelFound = false;
    bool trackLoaded = false;
    // The intro models found at load, for the race intro.
    elModelResource introModels[2];

    elVec3 finishLinePosition;
    uint8_t hasFinishLine = 0;
    float killHeight = kDefaultKillHeight;
    // Bloom volumes each local player is inside, by local index: raised on
    // entering a volume and lowered on leaving it, so it stays with the level
    // through respawns and race resets.
    static constexpr int32_t kMaxLocalPlayers = 8;
    int32_t bloomVolumeCount[kMaxLocalPlayers] = {};
    uint8_t boomBarrelsPresent = 0;
    uint8_t minesPresent = 0;

    // ---- scene variables ------------------------------------------------------
    elVec3 sunDir{1.0f, -1.35f, 0.0f};
    elVec4 ambient{0.88f, 0.85f, 0.99f, 1.0f};
    elVec4 diffuse{0.88f, 0.85f, 0.99f, 1.0f};
    elVec4 specular{0.88f, 0.85f, 0.99f, 1.0f};
    elVec4 shadowColour{0.047f, 0.047f, 0.047f, 0.8f};
    float fogNear = 1000.0f;
    float fogFar = 3500.0f;
    float fogThin = 0.0f;
    float fogThick = 0.0f;
    elVec4 fogColour{0.88f, 0.85f, 0.99f, 1.0f};
    float farClip = 5999.0f;
    float skyScale = 1.0f;
    float skyRotation = 0.0f;
    elVec3 sunFlarePos;
    uint8_t sunFlare = 0;
    elVec4 mudColour{1.0f, 0.0f, 1.0f, 1.0f};
    elVec4 preColour{0.4f, 0.4f, 0.4f, 1.0f};
    elVec4 postColour{0.6f, 0.5f, 0.1f, 0.0f};
    float decayScale = 0.05f;
    float decayDecay = 0.975f;
    float blurVelocity = 0.75f;
    float preScale = 0.5f;
    int32_t flareMode = 0;
    float mudTuner = 0.0f;
    int32_t user = 0;
    elVec4 shadowAmbientColour{0.001f, 0.001f, 0.001f, 0.8f};
    int32_t shadowHelper = 0;
    uint8_t stencilAlphaThreshold = 128;
    elVec2 hazeScale[4] = {{4000, 120}, {2000, 90}, {1600, 40}, {600, 40}};
    elVec2 hazeUvScale[4] = {{1.0f, 0.0625f}, {1.0f, 0.0625f}, {1.0f, 0.0625f}, {1.0f, 0.0625f}};
    elVec2 hazeOffset[4] = {{0, 8}, {0, 8}, {0, 8}, {0, 8}};
    float hazeDistance[4] = {2000, 800, 250, 60};
    elVec4 hazeColour[4] = {{1, 1, 1, 0.2f}, {1, 1, 1, 0.1f}, {1, 1, 1, 0.05f}, {1, 1, 1, 0.025f}};
    int32_t hazeMode = 0;
    uint8_t hasReflection = 0;
    float reflectionHeight = 0.0f;
    int32_t reflectionMode = 0;
    elVec2 dirt[16];
    elVec4 globalParticleColour{1, 1, 1, 1};
    float dirtDefault = 0.0f;
    float minSpeedEmitKickup = 1.0f;
    float maxSpeedEmitKickup = 1.0f;
    float minSpeedEmitKickupAlpha = 1.0f;
    float maxSpeedEmitKickupAlpha = 1.0f;
    std::vector<gaLightingZone> lightingZones;
    float zoneBlend = 0.0f;
    float zoneBlendApplied = 0.0f;
    elVec3 altSunDir;
    elVec4 altAmbient{1, 1, 1, 1}, altDiffuse{1, 1, 1, 1}, altSpecular{1, 1, 1, 1}, altFogColour{1, 1, 1, 1},
        altShadowColour{1, 1, 1, 1}, altShadowAmbientColour{1, 1, 1, 1};
    float altFogNear = 1.0f, altFogFar = 1.0f;
    elVec3 baseSunDir;
    elVec4 baseAmbient{1, 1, 1, 1}, baseDiffuse{1, 1, 1, 1}, baseSpecular{1, 1, 1, 1}, baseFogColour{1, 1, 1, 1},
        baseShadowColour{1, 1, 1, 1}, baseShadowAmbientColour{1, 1, 1, 1};
    float baseFogNear = 1.0f, baseFogFar = 1.0f;
    uint8_t altAvailable = 0;
    std::string lensFlareScript;
    // What the extension table gave the effects side, and the renderer's
    // global alpha-test threshold and default shadow colour.
    gaScenePostSettings postSettings;
    int32_t rendererAlphaThreshold = -1;
    elVec4 rendererShadowColour;

    // ---- view lighting ------------------------------------------------------
    uint8_t fogEnabled = 1;
    float skyRadius = 0.0f;
    std::vector<elSSP<elVisualGlow>> flareElements;
    std::vector<elSSP<elVisualGlow>> hazeLayers;
    gaFlarePostEffect flarePostEffect;

    // ---- particle sets ----------------------------------------------------------
    elSSP<gaLevelParticleSystem> systems[int(gaLevelParticleKind::count)];
    elSSP<elVisualParticle> visuals[int(gaLevelParticleKind::count)];
    uint8_t flameSpoutWanted = 0;
    uint8_t smokeSpoutWanted = 0;
    uint8_t hotSpotWanted = 0;
    // Set while the scene files load by destructible scenery: the two destruction
    // smoke systems are made with the particle sets.
    uint8_t destructionSmokeWanted = 0;
    elSSP<gaEntityLauncher> launcher;
    elSSP<gaLevelEmitter> smashEmitters[3];
    float smashTimer = 0.0f;

    // ---- update ------------------------------------------------------------
    elVec3 wind;
    elVec3 windTarget;
    float windTimer = 0.01f;
    float flarePeak = 0.0f;
    float flareIntensity = 0.0f;
    uint8_t flareWasVisible = 0;
    int32_t flareDelay = 0;
    float sunFacing = 0.0f;
    float sunFacingSmoothed = 0.0f;
};

// Number conversions of the scene-variable reader: a script number becomes an
// int32 saturated to its range, NaN giving 0, before any low bits are kept.
int32_t gaSaturateToInt(float value);

// The glow fields the environment writes, by meaning (the glow record keeps
// its settings by position; this is where the meanings are assigned).
int32_t& glowElementType(elVisualGlow& g);
float& glowMeasuredVisibility(elVisualGlow& g);
