/*
 * Registers the level's entity factories with the scene manager and reads the level's scene files.
 * Owners install one maker per kind before the manager is built; the constructor asks each maker
 * for a factory and falls back to a skip factory that counts and drops entities. loadLevelScenes
 * wraps the file reads in the trigger naming hooks and the listeners' loading and loaded calls.
 * The destructor destroys the scene manager instance and then gives back the level-object pools.
 */
#include "game/level/entitymanager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/files/filemanager.h"
#include "engine/core/singleton.h"
#include "engine/core/utilities.h"
#include "engine/scene/scenemanager.h"
#include "game/camera/cameraset.h"
#include "game/base/event/eventsetup.h"

namespace {

// Makers and trigger hooks are file-wide, not per manager, so they survive between levels; makers
// must be set before construction and hooks before loadLevelScenes to take effect.
gaEntityFactoryMaker g_makers[size_t(gaEntityFactoryKind::count)] = {};
gaEntityManager::TriggerHooks g_hooks;

bool fileExists(const char* path)
{
    // False when no file manager singleton exists.
    elFileManager* files = elSingleton<elFileManager>::instance();
    return files && files->exists(path);
}

// Loads one of the level's scene files. A file that is refused leaves the
// level without its entities and the load goes on, as the level loader
// expects; the log names the file and why, or a damaged level would pass for
// a loaded one.
void loadSceneFile(elSceneManager& scenes, const char* path)
{
    // A refused file is only logged, and the caller goes on with the next file.
    if (!scenes.loadScene(path))
        std::fprintf(stderr, "\"%s\" not loaded: %s\n", path, scenes.lastError().c_str());
}

elSceneEntityFactory* makeFactory(const gaEntityTypeRow& row)
{
    gaEntityFactoryMaker maker = g_makers[size_t(row.kind)];
    elSceneEntityFactory* made = maker ? maker(row.value) : nullptr;
    // An unset maker and a maker returning null both give a skip factory carrying the row's kind
    // and value, so every type name registers a non-null factory.
    return made ? made : new gaEntitySkipFactory(row.kind, row.value);
}

}  // namespace

int32_t gaEntitySkipFactory::create(const char*, const char*, const elMatrix43&, const elScenePropertyList&)
{
    // Every entity of a skipped kind is counted and answered with 0.
    ++skipped;
    return 0;
}

// The destructor gives these back in table order.
const elPoolId gaEntityManager::kPools[kPoolCount] = {
    elPoolId::gaTriggerCullingVolume,
    elPoolId::gaTriggerPickup,
    elPoolId::gaTriggerExitTrigger,
    elPoolId::gaTriggerCameraTrigger,
    elPoolId::gaTriggerReverb,
    elPoolId::gaTriggerBloom,
    elPoolId::gaTriggerRampJump,
    elPoolId::gaTriggerTimeTrialCheckpoint,
    elPoolId::gaTriggerDriftDpad,
    elPoolId::gaTriggerDriftHpad,
    elPoolId::gaTriggerDriftRslide,
    elPoolId::gaTriggerDriftGate,
    elPoolId::gaTriggerDriftPoints,
    elPoolId::gaTriggerDeathPlane,
    elPoolId::gaTriggerScene,
    elPoolId::gaTriggerSlalom,
    elPoolId::gaTriggerSlalomRand,
    elPoolId::gaTriggerSlalomSkidPan,
    elPoolId::gaTriggerSlalomSpeed,
    elPoolId::gaTriggerInteractZone,
    elPoolId::gaTriggerRoamingDrone,
    elPoolId::gaTriggerFlameGate,
    elPoolId::gaTriggerProp,
    elPoolId::gaTriggerGateElimination,
    elPoolId::gaTriggerGateSpeedCheck,
    elPoolId::gaTriggerAirCircle,
    elPoolId::gaTriggerDragRaceParachuteZone,
    elPoolId::gaTriggerDragRaceEnd,
    elPoolId::gaTriggerBulletObjectUpdater,
    elPoolId::gaTriggerPhys,
    elPoolId::gaTriggerTripwire,
    elPoolId::gaEntityGauntlet,
    elPoolId::gaTriggerUniversal,
    elPoolId::gaEntityAnimObj,
    elPoolId::gaTriggerForgetMagic,
    elPoolId::gaTriggerSnapshot,
};

gaEntityManager::gaEntityManager()
{
    elSceneManager* scenes = elSceneManager::instance();
    elSceneEntityFactory* propFactory = nullptr;
    for (const gaEntityTypeRow& row : kEntityTypes) {
        elSceneEntityFactory* factory;
        // Prop rows share the factory made from the first prop row's value; every other row gets
        // its own, so its maker runs once per row.
        if (row.kind == gaEntityFactoryKind::prop) {
            // The three prop names share one object.
            if (!propFactory)
                propFactory = makeFactory(row);
            factory = propFactory;
        } else {
            factory = makeFactory(row);
        }
        scenes->registerFactory(row.typeName, factory);
    }
}

gaEntityManager::~gaEntityManager()
{
    elSceneManager::destroyInstance();
    // A pool still holding a live object keeps its chunk.
    for (elPoolId id : kPools)
        elPoolTable::destroy(id);
}

void gaEntityManager::setFactoryMaker(gaEntityFactoryKind kind, gaEntityFactoryMaker maker)
{
    // An out-of-range kind is ignored instead of being written past the table.
    if (kind < gaEntityFactoryKind::count)
        g_makers[size_t(kind)] = maker;
}

gaEntityFactoryMaker gaEntityManager::factoryMaker(gaEntityFactoryKind kind)
{
    // An out-of-range kind reads as no maker.
    return kind < gaEntityFactoryKind::count ? g_makers[size_t(kind)] : nullptr;
}

void gaEntityManager::clearFactoryMakers()
{
    std::fill(std::begin(g_makers), std::end(g_makers), nullptr);
}

void gaEntityManager::setTriggerHooks(const TriggerHooks& hooks) { g_hooks = hooks; }

const gaEntityManager::TriggerHooks& gaEntityManager::triggerHooks() { return g_hooks; }

void gaEntityManager::addListener(Listener* listener) { m_listeners.push_back(listener); }

void gaEntityManager::removeListener(Listener* listener)
{
    // Only the first match goes, so a listener added twice is still told once.
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end())
        m_listeners.erase(it);
}

void gaEntityManager::scenePaths(const char* trackName, char (&base)[128], char (&art)[256], char (&replay)[128])
{
    char folder[4] = {};
    // At most three characters are copied and the zeroed fourth byte ends the string: "abc123"
    // gives folder "abc" and scenes/abc/abc123.kvsc, while a shorter name is used whole.
    std::strncpy(folder, trackName, 3);
    formatString(sizeof base, base, "scenes/%s/%s.kvsc", folder, trackName);
    formatString(sizeof art, art, "scenes/%s/%s_art.kvsc", folder, trackName);
    formatString(sizeof replay, replay, "scenes/%s/%s%s.kvsc", folder, trackName, "_replay");
}

void gaEntityManager::loadLevelScenes()
{
    if (g_hooks.beginNaming)
        g_hooks.beginNaming();

    std::string track;
    // Without an event set-up the track name stays empty, so the base path becomes scenes//.kvsc.
    if (gaEventSetup* setup = gaEventSetup::instance())
        track = setup->trackName.c_str();
    char base[128];
    char art[256];
    char replay[128];
    scenePaths(track.c_str(), base, art, replay);

    // The set-up map holds the set-ups of the scenes loaded last only.
    if (gaCameraSet* cameras = gaCameraSet::instance())
        cameras->clearSetups();
    // The size is read again on each pass, and null entries are skipped.
    for (size_t i = 0; i < m_listeners.size(); ++i)
        if (Listener* l = m_listeners[i])
            l->onScenesLoading();

    elSceneManager* scenes = elSceneManager::instance();
    // The base scene is always tried; the art and replay scenes only when the file manager reports
    // them present.
    loadSceneFile(*scenes, base);
    if (fileExists(art))
        loadSceneFile(*scenes, art);
    if (fileExists(replay)) {
        // The set-ups from the base and art scenes are dropped here, so the replay scene's own
        // set-ups are the ones that stay.
        if (gaCameraSet* cameras = gaCameraSet::instance())
            cameras->clearSetups();
        if (g_hooks.deleteRemovableTriggers)
            g_hooks.deleteRemovableTriggers();
        loadSceneFile(*scenes, replay);
    }

    // Listeners hear of the end even when a file was refused, since refusals are only logged.
    for (size_t i = 0; i < m_listeners.size(); ++i)
        if (Listener* l = m_listeners[i])
            l->onScenesLoaded();

    // Closes the naming that beginNaming opened, so names given after the load get no event
    // prefix.
    if (g_hooks.endNaming)
        g_hooks.endNaming();
}
