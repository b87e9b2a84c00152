/*
 * Owns the race's shared visual effects. These are pools of 3D models lent out and returned by
 * index, and models that play for a set time before going back to their pool. There are also
 * pooled scripted effect instances for barrels and snow drops, and full-screen overlays: four
 * vignette corners, a static layer and a pair of on-fire sprites. update drives each reported
 * player's screen state, pushes the global colour multiplier and ages the timed models. reset and
 * setScreenEffectsEnabled return player state to idle; the latter first saves it so an on-fire
 * state can resume.
 */
#include "game/effects/fxmanager.h"

#include <cstdio>

#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/visual2d.h"
#include "engine/visual/visual3d.h"
#include "game/effects/effectsservices.h"
#include "game/effects/vfxinstance.h"
#include "game/base/steptime.h"
#include "game/level/levelenvironment.h"

namespace {

constexpr const char* kExhaustModel = "misc/exhaust/exhaust";
constexpr const char* kFireSprites[4] = {"BE/HUD/OnFire/driverGreen", "BE/HUD/OnFire/driverBlue",
                                         "BE/HUD/OnFire/driverYellow", "BE/HUD/OnFire/driverRed"};

// Sets the flag, the visibility and the dirty mark together so the renderer picks up the change. A
// null visual is ignored, here and in show.
void hide(elVisual* visual)
{
    if (!visual)
        return;
    visual->shown = 0;
    visual->setVisible(false);
    visual->markDirty();
}

void show(elVisual* visual)
{
    if (!visual)
        return;
    visual->shown = 1;
    visual->setVisible(true);
    visual->markDirty();
}

// Without a device the size is zero, so overlays laid out from it get zero positions and scales.
elVec2 screenSize()
{
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    return gd ? gd->getScreenSize(false) : elVec2(0.0f, 0.0f);
}

// The texture set is loaded at creation, but the overlay is not yet in any view; callers add it.
elSSP<elVisual2d> makeOverlay(const char* set, const char* texture, int32_t order)
{
    elSSP<elVisual2d> v(new elVisual2d(elTextureResource(set), elTextureResource(texture)));
    v->renderOrder = order;
    v->anchor = 0;
    gaEffectsServices::loadTextureSet(set);
    return v;
}

}  // namespace

// Forgets models and in-use bits without touching the views; release removes every model of both
// lists from the views first.
void gaFxModelPool::clear()
{
    count = 0;
    for (int32_t v = 0; v < kViews; ++v) {
        primary[v].clear();
        secondary[v].clear();
        inUse[v].reset();
    }
    mode = 0;
    exhausted = 0;
}

void gaFxModelPool::release()
{
    for (int32_t v = 0; v < kViews; ++v) {
        for (auto* list : {&primary[v], &secondary[v]})
            for (elSSP<elVisual3d>& model : *list)
                if (model)
                    gaEffectsServices::removeFromViews(model.get());
    }
    clear();
}

gaFxManager* gaFxManager::create()
{
    if (!s_instance)
        s_instance = new gaFxManager();
    return s_instance;
}

void gaFxManager::destroy()
{
    delete s_instance;
    s_instance = nullptr;
}

gaFxManager::gaFxManager()
{
    for (gaFxModelPool& pool : pools)
        pool.clear();
    // The exhaust pool: four hidden models shared by all views.
    gaFxModelPool& exhaust = pools[0];
    for (int32_t i = 0; i < 4; ++i) {
        elSSP<elVisual3d> model(new elVisual3d());
        hide(model.get());
        model->model = elModelResource(kExhaustModel);
        model->flags |= elVisual3d::kFlagCull;
        model->markDirty();
        gaEffectsServices::addToViews(model.get());
        gaEffectsServices::createContext(model.get());
        exhaust.primary[0].push_back(model);
    }
    exhaust.count = 4;
    // Only mode -2 makes acquirePooledModel demand a warp view, so this pool is always available.
    exhaust.mode = -1;
    if (elGraphicsDevice* gd = elGraphicsDevice::instance())
        gd->loadModel(elModelResource(kExhaustModel), false);
    timedModels.reserve(64);

    const elVec2 size = screenSize();
    // These are fallback sizes in case findTexture leaves them as they are. Each vignette quad
    // covers a quarter of the screen: a 1280x720 screen with a 512x256 texture gives a scale of
    // 1.25 x 1.40625.
    float texW = 512.0f, texH = 256.0f;
    if (elGraphicsDevice* gd = elGraphicsDevice::instance())
        gd->findTexture(elTextureResource("misc/vignette"), "vignette", texW, texH);
    // One anchor per quad, in the corner order layoutOverlays uses: top-left, top-right,
    // bottom-right, bottom-left.
    static const int32_t kAnchors[4] = {0, 2, 8, 6};
    for (int32_t i = 0; i < 4; ++i) {
        elSSP<elVisual2d> v = makeOverlay("misc/vignette", "vignette", 1);
        v->addressU = v->addressV = 0;
        v->anchor = kAnchors[i];
        // Quad 1 is mirrored in u, quad 2 in both u and v, and quad 3 in v, so one texture serves
        // all four corners.
        v->flipUv(i == 1 || i == 2, i == 2 || i == 3);
        if (texW > 0.0f && texH > 0.0f)
            v->setScale(size.x * 0.5f / texW, size.y * 0.5f / texH);
        const float* c = i < 2 ? vignetteTop : vignetteBottom;
        v->setColour(c[0], c[1], c[2], c[3]);
        gaEffectsServices::addToViews(v.get());
        vignette[i] = v;
    }
    layoutOverlays();

    staticOverlay = makeOverlay("misc/static", "static", 255);
    staticOverlay->addressU = staticOverlay->addressV = 1;
    staticOverlay->setPosition(0.0f, 0.0f);
    // The scale is the screen size over 256; a screen 1280 wide gives 5 across.
    staticOverlay->setScale(size.x / 256.0f, size.y / 256.0f);
    hide(staticOverlay.get());
    gaEffectsServices::addToViews(staticOverlay.get());

    // Fire sprites are built only when no notHub hook is installed or it returns true. The colour
    // is clamped to 0..3 to index kFireSprites, and is 0 without a driverColour hook.
    if (!notHub || notHub()) {
        int32_t colour = gaEffectsServices::driverColour ? gaEffectsServices::driverColour() : 0;
        if (colour < 0 || colour > 3)
            colour = 0;
        float spriteW = 512.0f, spriteH = 256.0f;
        if (elGraphicsDevice* gd = elGraphicsDevice::instance())
            gd->findTexture(elTextureResource(kFireSprites[colour]), "onfire", spriteW, spriteH);
        if (spriteW > 0.0f && spriteH > 0.0f)
            fireOverlaySize = elVec2(size.x * 0.5f / spriteW, size.y * 0.5f / spriteH);
        // The second half starts at mid-screen and is mirrored in u, so one sprite covers the full
        // width.
        for (int32_t i = 0; i < 2; ++i) {
            elSSP<elVisual2d> v = makeOverlay(kFireSprites[colour], "onfire", 255);
            v->setPosition(i == 0 ? 0.0f : size.x * 0.5f, 0.0f);
            v->setScale(fireOverlaySize.x, fireOverlaySize.y);
            if (i == 1)
                v->flipUv(true, false);
            hide(v.get());
            gaEffectsServices::addToViews(v.get());
            fireOverlays[i] = v;
        }
    }
}

// Timed models are returned to their pools before the pools are emptied and taken out of the
// views.
gaFxManager::~gaFxManager()
{
    for (gaFxTimedModel& timed : timedModels)
        releasePooledModel(timed.pool, -1, timed.model);
    timedModels.clear();
    for (gaFxModelPool& pool : pools)
        pool.release();
    if (elGraphicsDevice* gd = elGraphicsDevice::instance()) {
        gd->unloadTextureSet(elTextureResource("misc/vignette"));
        gd->unloadTextureSet(elTextureResource("misc/static"));
    }
    for (elSSP<elVisual2d>& v : vignette)
        if (v)
            gaEffectsServices::removeFromViews(v.get());
    if (staticOverlay)
        gaEffectsServices::removeFromViews(staticOverlay.get());
    for (elSSP<elVisual2d>& v : fireOverlays)
        if (v)
            gaEffectsServices::removeFromViews(v.get());
    // The pooled effect instances belong to the level's effect map.
}

void gaFxManager::createPooledVfx()
{
    gaLevelEnvironment* environment = gaLevelEnvironment::instance();
    if (!environment)
        return;
    // boomBarrelsPresent is read as bits: bit 0 enables the first barrel pool and bit 1 the
    // second.
    createPooledVfx(environment->boomBarrelsPresent & 1, (environment->boomBarrelsPresent & 2) != 0,
                    environment->minesPresent != 0);
}

// Fills pooledVfx slots 0..15 and 16..21 with barrels and 22..27 with snow drops. An already
// filled slot is skipped, so repeated calls add only what is missing. Each new instance starts
// inactive at the identity transform and is entered in the level map under its name.
void gaFxManager::createPooledVfx(bool firstBarrels, bool secondBarrels, bool snowDrops)
{
    gaVFXInstanceMap* map = gaVFXInstanceMap::createLevel();
    struct poolRow {
        bool wanted;
        int32_t first, count;
        const char* script;
        const char* nameFormat;
        int32_t firstNumber;
    };
    // The second barrel pool numbers its names on from the first pool's, so
    // that it never takes over the first pool's entries in the map.
    const poolRow rows[3] = {
        {firstBarrels, 0, 16, "scripts/vfx/boomBarrel", "BoomBarrel%d", 0},
        {secondBarrels, 16, 6, "scripts/vfx/boomBarrel", "BoomBarrel%d", 16},
        {snowDrops, 22, 6, "scripts/vfx/proxmine_DROP_SNOW", "dropSnow%d", 0},
    };
    for (const poolRow& row : rows) {
        if (!row.wanted)
            continue;
        for (int32_t i = 0; i < row.count; ++i) {
            if (pooledVfx[row.first + i])
                continue;
            char name[64];
            std::snprintf(name, sizeof name, row.nameFormat, row.firstNumber + i);
            gaVFXInstance*& slot = (*map)[elLinkName(name)];
            // A live entry of that name (placed in the scene) stays as it is.
            if (slot)
                continue;
            auto* instance = new gaVFXInstance();
            instance->cullDistance = 300.0f;
            instance->load(elResource(row.script));
            instance->setTransform(elMatrix43());
            instance->setActive(false, -1.0f);
            slot = instance;
            instance->addToViews();
            pooledVfx[row.first + i] = instance;
        }
    }
}

// Kinds 5, 6 and 7 select the same slot ranges createPooledVfx fills. The first idle instance is
// activated and moved; if all are busy or missing, nothing spawns.
void gaFxManager::spawnPooledVfx(const elMatrix43& transform, int32_t kind)
{
    int32_t first = 0, count = 0;
    switch (kind) {
    case 5: first = 0, count = 16; break;
    case 6: first = 16, count = 6; break;
    case 7: first = 22, count = 6; break;
    default: return;
    }
    for (int32_t i = first; i < first + count; ++i) {
        gaVFXInstance* instance = pooledVfx[i];
        if (!instance || instance->active)
            continue;
        instance->setActive(true, -1.0f);
        instance->setTransform(transform);
        return;
    }
}

// Searches only view 0's primary list, at most 128 entries. The model stays in the list and its
// bit marks it lent out. Running out sets exhausted and returns an empty pointer.
elSSP<elVisual3d> gaFxManager::acquirePooledModel(int32_t index)
{
    if (index < 0 || index >= kPools)
        return {};
    gaFxModelPool& pool = pools[index];
    if (pool.mode == -2 && !(hasWarpView && hasWarpView()))
        return {};
    std::vector<elSSP<elVisual3d>>& models = pool.primary[0];
    for (size_t i = 0; i < models.size() && i < 128; ++i) {
        if (pool.inUse[0].test(i))
            continue;
        pool.inUse[0].set(i);
        return models[i];
    }
    pool.exhausted = 1;
    return {};
}

// Matches by pointer in the given view's list, where an out-of-range view means 0. It hides the
// model and the secondary model at the same index, then clears its bit. A model that is not found
// is left as it is.
void gaFxManager::releasePooledModel(int32_t index, int32_t view, elSSP<elVisual3d> model)
{
    if (index < 0 || index >= kPools || !model)
        return;
    if (view < 0 || view >= gaFxModelPool::kViews)
        view = 0;
    gaFxModelPool& pool = pools[index];
    std::vector<elSSP<elVisual3d>>& models = pool.primary[view];
    for (size_t i = 0; i < models.size() && i < 128; ++i) {
        if (models[i] != model)
            continue;
        hide(models[i].get());
        if (i < pool.secondary[view].size())
            hide(pool.secondary[view][i].get());
        pool.inUse[view].reset(i);
        break;
    }
}

void gaFxManager::addTimedModel(const elSSP<elVisual3d>& model, float duration, int32_t pool)
{
    if (model)
        timedModels.push_back({model, 0.0f, duration, pool});
}

void gaFxManager::update()
{
    // The players hook fills refs and returns a count. Indices outside 0..kPlayers-1 are skipped,
    // so each player's state slot is reached only through its own index.
    if (players) {
        gaFxPlayerRef refs[kPlayers];
        const int32_t n = players(refs, kPlayers);
        for (int32_t i = 0; i < n && i < kPlayers; ++i) {
            const int32_t index = refs[i].index;
            if (index < 0 || index >= kPlayers)
                continue;
            updatePlayer(index, playerStates[index], refs[i].controller, refs[i].carTransform);
        }
    }
    if (elGraphicsDevice* gd = elGraphicsDevice::instance())
        gd->setColourMultiplier(globalPostColour[0], globalPostColour[1], globalPostColour[2], globalPostColour[3]);
    // Each timed model ages by the scaled step time. Past its duration it is flagged, returned and
    // erased without advancing i. Otherwise its animation frame is age times 30, so 0.5 s gives
    // frame 15.
    for (size_t i = 0; i < timedModels.size();) {
        gaFxTimedModel& timed = timedModels[i];
        timed.age += stepTimeScaled;
        if (timed.duration < timed.age) {
            timed.model->flags |= elVisual3d::kFlagThreeClocks;
            releasePooledModel(timed.pool, -1, timed.model);
            timedModels.erase(timedModels.begin() + std::ptrdiff_t(i));
            continue;
        }
        timed.model->setAnimFrame(timed.age * 30.0f);
        ++i;
    }
}

void gaFxManager::hideFireOverlays()
{
    for (elSSP<elVisual2d>& v : fireOverlays)
        hide(v.get());
}

void gaFxManager::showFireOverlays()
{
    for (elSSP<elVisual2d>& v : fireOverlays)
        show(v.get());
}

// Turns both device effect groups off for every player index and zeroes the live and saved states,
// so a later re-enable has nothing to resume. The extra calls for index 1 run only when hasPipView
// returns true.
void gaFxManager::clearPlayerViews()
{
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    static const float zeros[6] = {0, 0, 0, 0, 0, 0};
    for (int32_t i = 0; i < kPlayers; ++i) {
        if (gd) {
            gd->setEffectGroupB(false, 0, elVec3(0, 0, 0), 0, uint32_t(i));
            gd->setEffectGroupA(false, elVec3(0, 0, 0), zeros, uint32_t(i));
        }
        playerStates[i] = gaFxPlayerState();
        savedStates[i] = gaFxPlayerState();
    }
    if (gd && hasPipView && hasPipView()) {
        gd->setEffectGroupB(false, 0, elVec3(0, 0, 0), 0, 1);
        gd->setEffectGroupA(false, elVec3(0, 0, 0), zeros, 1);
    }
}

void gaFxManager::reset()
{
    for (gaFxTimedModel& timed : timedModels)
        releasePooledModel(timed.pool, -1, timed.model);
    timedModels.clear();
    clearPlayerViews();
    screenEffectsEnabled = true;
    blurAllowed = true;
    dofRampOn = false;
    flash = false;
    staticOn = false;
    hideFireOverlays();
    fireIntensity = 1.0f;
    // The barrels stop at once; the other pools' particles go with the level
    // map's own reset and those instances switch themselves off when idle.
    for (int32_t i = 0; i < 16; ++i)
        if (gaVFXInstance* instance = pooledVfx[i]) {
            instance->killAllParticles(true);
            instance->setActive(false, -1.0f);
        }
}

void gaFxManager::clearPlayerScreenEffects()
{
    clearPlayerViews();
    hideFireOverlays();
    fireIntensity = 1.0f;
}

// Disabling saves each player's state and idles the live one. Enabling resumes only players saved
// as on fire, restarting their fire at time 0 with value 0.1 and showing the overlays. It then
// clears every saved state, so a second enable resumes nothing.
void gaFxManager::setScreenEffectsEnabled(bool on)
{
    screenEffectsEnabled = on;
    if (!on) {
        for (int32_t i = 0; i < kPlayers; ++i) {
            savedStates[i] = playerStates[i];
            playerStates[i].state = gaFxPlayerState::idle;
            playerStates[i].time = 0.0f;
            playerStates[i].value = 0.0f;
            playerStates[i].extra = 0;
        }
        fireIntensity = 1.0f;
        fireCycles = 0;
        hideFireOverlays();
        return;
    }
    for (int32_t i = 0; i < kPlayers; ++i) {
        if (savedStates[i].state == gaFxPlayerState::onFire) {
            playerStates[i].state = gaFxPlayerState::onFire;
            playerStates[i].delay = 0.0f;
            playerStates[i].time = 0.0f;
            playerStates[i].value = 0.1f;
            fireIntensity = 1.0f;
            fireCycles = 0;
            showFireOverlays();
        }
        savedStates[i].state = gaFxPlayerState::idle;
    }
}

// Reads the current screen size, so calling it again after a resize moves each vignette quad to
// its new corner.
void gaFxManager::layoutOverlays()
{
    const elVec2 size = screenSize();
    const elVec2 corners[4] = {elVec2(0, 0), elVec2(size.x, 0), elVec2(size.x, size.y), elVec2(0, size.y)};
    for (int32_t i = 0; i < 4; ++i)
        if (vignette[i])
            vignette[i]->setPosition(corners[i].x, corners[i].y);
}
