// Scripted visual effects: a set of named particle emitters and models, each
// with a local transform, placed by one world transform and started, stopped
// and faded together. Their contents come from an effect script
// ("scripts/vfx/<name>") whose global `Scene` lists the entries.
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"

class elParticleEmitter;
class elVisual3d;
class elVisual;
struct gaVfxDesc;

class gaVFXInstance {
public:
    gaVFXInstance();
    ~gaVFXInstance();
    gaVFXInstance(const gaVFXInstance&) = delete;
    gaVFXInstance& operator=(const gaVFXInstance&) = delete;

    // Fills the instance from the script resource (e.g. "scripts/vfx/smoke").
    // A missing script or one without a `Scene` table leaves it empty.
    void load(const elResource& script);
    void setTransform(const elMatrix43& world);
    // fade -1 leaves the models alone, 0 shows or hides them at once, a
    // positive time fades them in (on) or out (off).
    void setActive(bool on, float fade);
    // Once per frame; `vector` goes to every emitter's wind update.
    void update(const elVec3& vector);
    void addToViews();
    void removeFromViews();
    void killAllParticles(bool resetState);

    // The local transform of a name; a missing name is inserted as the identity.
    elMatrix43& localTransform(const elLinkName& name) { return localTransforms[name]; }

    std::map<elLinkName, elSSP<elParticleEmitter>> emitters;
    std::map<elLinkName, elSSP<elVisual3d>> models;
    std::map<elLinkName, elMatrix43> localTransforms;
    float cullDistance = 0.0f;
    elMatrix43 worldTransform;
    bool active = false;
    float fadeTime = -1.0f;
    float fadeLeft = -1.0f;
    // Particle visuals made by load take the track's shadow map.
    bool trackShadow = true;

    // The settings a particle visual gets with the track's shadow map.
    static constexpr float kTrackShadowRadius = 75.0f;
    static constexpr int32_t kTrackShadowWord = 100;
    static constexpr int32_t kShadowMapFlag = 2;  // index in the custom visual's switches

private:
    void setModelsAlpha(uint8_t alpha);
    void showModels(bool on);
};

// Effect instances by name. Whoever fills a map owns its instances.
class gaVFXInstanceMap {
public:
    // Get-or-insert; a new entry holds null.
    gaVFXInstance*& operator[](const elLinkName& name) { return entries[name]; }
    gaVFXInstance* find(const elLinkName& name) const;
    void updateAll();
    void killAllParticles();
    void deleteAll();
    size_t size() const { return entries.size(); }

    std::map<elLinkName, gaVFXInstance*> entries;

    // The level's map of scene-placed and pooled effects: made with the level
    // managers, destroyed at unload.
    static gaVFXInstanceMap* level() { return s_level; }
    static gaVFXInstanceMap* createLevel();
    static void destroyLevel();

private:
    static inline gaVFXInstanceMap* s_level = nullptr;
};

// A scene's "VFX" entity: its effect, loaded, placed and entered in the level map.
void gaAddLevelVfx(const gaVfxDesc& desc);
