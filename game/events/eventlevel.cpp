/*
 * Answers the special events' questions about the running race through the game's manager
 * singletons. Every method checks that its manager, player or device exists and otherwise returns
 * a neutral answer (0, "", null, false) or does nothing. current() returns the level installed
 * through install(), and by default that is the file-level g_gameLevel. Player queries go to the
 * front of the player list (any player) or of the local players, and camera calls go to the
 * controller whose slot holds that local player's index. Effects added with addLevelEffect are
 * entered into the level's gaVFXInstanceMap, which then owns them.
 */
#include "game/events/eventlevel.h"

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "engine/graphics/graphicsdevice.h"
#include "game/audio/audiomanager.h"
#include "game/audio/soundmanager.h"
#include "game/camera/camerachase.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/effects/fxmanager.h"
#include "game/effects/vfxinstance.h"
#include "game/events/helicopter.h"
#include "game/events/minelink.h"
#include "game/events/proximitymines.h"
#include "game/base/event/eventsetup.h"
#include "game/level/obstacles/animobject.h"
#include "game/vehicle/car.h"
#include <algorithm>
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/base/steptime.h"
#include "game/level/factories/levelviews.h"
#include "game/level/levelenvironment.h"
#include "game/level/obstacles/proximityminetargets.h"
#include "game/level/path/nodemanager.h"
#include "game/online/achievementmanager.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/race/raceintro.h"
#include "game/results/snapshot.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/stats/datatracker.h"
#include "game/trigger/kinds/universaltrigger.h"
#include "game/trigger/triggermanager.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

gaEventLevel g_gameLevel;
// g_level is never null, because install maps null back to g_gameLevel.
gaEventLevel* g_level = &g_gameLevel;

// Returns the first entry of allPlayers, or null when there is no list or it is empty.
gaPlayerBase* firstPlayer() {
    gaPlayerList* list = gaPlayerList::instance();
    return list && !list->allPlayers.empty() ? list->allPlayers.front() : nullptr;
}

}  // namespace

gaEventLevel& gaEventLevel::current() { return *g_level; }

gaEventLevel* gaEventLevel::install(gaEventLevel* level) {
    gaEventLevel* old = g_level;
    g_level = level ? level : &g_gameLevel;
    return old;
}

const char* gaEventLevel::levelName() {
    gaEventSetup* setup = gaEventSetup::instance();
    // Returns "" rather than null when there is no setup or its name is invalid.
    return setup && setup->levelName.isValid() ? setup->levelName.c_str() : "";
}

int32_t gaEventLevel::eventType() {
    gaEventSetup* setup = gaEventSetup::instance();
    // Returns −1 when there is no event setup.
    return setup ? setup->eventType() : -1;
}

int32_t gaEventLevel::driverColour() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->driverColour : 0;
}

bool gaEventLevel::flyCameraCurrent() {
    gaPlayerList* list = gaPlayerList::instance();
    const gaPlayerLocal* p = list && !list->localPlayers.empty() ? list->localPlayers.front() : nullptr;
    // Camera id 1 is what counts as the fly camera.
    return p && p->currentCameraId == 1;
}

void gaEventLevel::setControlMask(int32_t mask) {
    if (gaRaceManager* race = gaRaceManager::instance()) race->controlMask = mask;
}

void gaEventLevel::holdCarAudio() {
    gaSoundManager* sounds = gaSoundManager::instance();
    if (!sounds || !sounds->carAudio) return;
    sounds->carAudio->enabled = false;
    sounds->carAudio->fadeLevel = 1.0f;
}

float gaEventLevel::frameTime() { return stepTimeScaled; }

// Only the built-in level reads the unscaled step time. An installed subclass gets its own
// frameTime override through this virtual call.
float gaEventLevel::realFrameTime() {
    // Tests that set only the scaled time get it back here.
    if (this != &g_gameLevel) return frameTime();
    return stepTimeUnscaled;
}

bool gaEventLevel::paused() {
    gaRaceManager* race = gaRaceManager::instance();
    return race && race->paused;
}

void gaEventLevel::setTimeScale(float scale) {
    if (gaGame* game = gaGame::instance()) game->setTimeScale(scale);
}

bool gaEventLevel::countdownActive() {
    gaRaceManager* race = gaRaceManager::instance();
    return race && race->intro.camera == gaRaceIntro::kCameraCountdown;
}

bool gaEventLevel::raceStarted() {
    gaRaceManager* race = gaRaceManager::instance();
    return race && race->raceStarted();
}

bool gaEventLevel::goingToResults() {
    gaRaceManager* race = gaRaceManager::instance();
    return race && race->goToResults;
}

void gaEventLevel::endRace() {
    // The chained assignment sets both raceOver and goToResults to 1.
    if (gaRaceManager* race = gaRaceManager::instance()) race->raceOver = race->goToResults = 1;
}

float gaEventLevel::trackDistance(const elVec3& at) {
    gaNodeManager* nodes = gaNodeManager::instance();
    // Without a node manager every distance is 0. A 0 finish distance makes the bullet train's
    // lead count from the start.
    return nodes ? nodes->getTrackDistance(at) : 0.0f;
}

elVec3 gaEventLevel::finishLinePosition() {
    gaLevelEnvironment* environment = gaLevelEnvironment::instance();
    return environment ? environment->finishLinePosition : elVec3();
}

elVec3 gaEventLevel::playerPosition() {
    gaPlayerBase* p = firstPlayer();
    return p ? p->position() : elVec3();
}

float gaEventLevel::playerSpeed() {
    gaPlayerBase* p = firstPlayer();
    gaVehiclePhys* v = p ? p->getVehicle() : nullptr;
    return v ? v->linearVelocity().length() : 0.0f;
}

// Half the largest body extent: an extent of (2, 1.5, 4.5) gives 0.5 × 4.5 = 2.25. Returns 0
// without a player or car.
float gaEventLevel::playerExtraRadius() {
    gaPlayerBase* player = firstPlayer();
    if (!player || !player->car) return 0.0f;
    const elVec3& e = player->car->bodyExtent;
    return 0.5f * std::max(e.x, std::max(e.y, e.z));
}

void gaEventLevel::setEventFailed(bool failed) {
    if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->setResultInvalid(0, failed);
}

// Writes player 0's statistics; does nothing when that player has no stats record.
void gaEventLevel::setEventResult(float value, bool flag) {
    gaDataTracker* tracker = gaDataTracker::instance();
    gaRaceStats* s = tracker ? tracker->getPlayerStats(0) : nullptr;
    if (!s) return;
    s->specialResult = value;
    s->resultFlag = flag ? 1 : 0;
}

namespace {

gaPlayerLocal* firstLocal() {
    gaPlayerList* list = gaPlayerList::instance();
    return list && !list->localPlayers.empty() ? list->localPlayers.front() : nullptr;
}

}  // namespace

bool gaEventLevel::playerCrashed() {
    gaPlayerLocal* p = firstLocal();
    return p && p->crashed;
}

void gaEventLevel::crashPlayer() {
    if (gaPlayerLocal* p = firstLocal()) p->crash(true);
}

void gaEventLevel::crushPlayer() {
    // The wipe-out comes first; the race flags, the failure and award 39 follow in that order.
    if (gaPlayerLocal* p = firstLocal()) p->wipeOut(true);
    // The race stops here; the duel state's own post-race delay (1.0 s) then
    // leads to the results, since the race manager no longer runs once paused.
    if (gaRaceManager* race = gaRaceManager::instance()) {
        race->raceOver = 1;
        // Setting paused together with raceOver keeps the race manager from running its own end
        // sequence.
        race->paused = 1;
        race->controlMask = 0;
    }
    setEventFailed(true);
    if (gaAchievementManager* achievements = gaAchievementManager::instance()) achievements->award(39);
}

namespace {

// Scans up to kMaxControllers slots and returns the first one whose player slot matches the first
// local player's index and holds a controller. Returns null when there is no camera set or local
// player.
gaCameraController* firstCameraController() {
    gaCameraSet* set = gaCameraSet::instance();
    gaPlayerLocal* p = firstLocal();
    if (!set || !p) return nullptr;
    for (int32_t i = 0; i < gaCameraSet::kMaxControllers; ++i)
        if (set->playerSlots[i] == p->index && set->controllers[i]) return set->controllers[i];
    return nullptr;
}

}  // namespace

void gaEventLevel::shakeCamera(float amplitude) {
    gaCameraController* controller = firstCameraController();
    gaGame* game = gaGame::instance();
    if (!controller || !game) return;
    // Takes three separate sign draws, in the order x, y, z, from the game's random generator.
    // With amplitude 0.2 each component is ±0.2.
    const float x = amplitude * game->randomMT.nextSign();
    const float y = amplitude * game->randomMT.nextSign();
    const float z = amplitude * game->randomMT.nextSign();
    controller->startShake(elVec3(x, y, z), 0.5f);
}

// find does not insert, unlike the map's operator[], so looking up an unknown name leaves the map
// unchanged.
gaVFXInstance* gaEventLevel::levelEffect(const char* name) {
    gaVFXInstanceMap* map = gaVFXInstanceMap::level();
    return map && name ? map->find(elLinkName(name)) : nullptr;
}

gaVFXInstance* gaEventLevel::addLevelEffect(const char* name, const char* script, float cullDistance) {
    gaVFXInstanceMap* map = gaVFXInstanceMap::level();
    if (!map || !name || !script) return nullptr;
    // operator[] inserts a null slot for a new name. The slot is a reference, so the new instance
    // goes straight into the map.
    gaVFXInstance*& slot = (*map)[elLinkName(name)];
    // An existing instance is returned as it is, and its cull distance is not updated.
    if (slot) return slot;
    slot = new gaVFXInstance();
    slot->cullDistance = cullDistance;
    slot->load(elResource(script));
    // A fade of −1 stops the effect without touching its models.
    slot->setActive(false, -1.0f);
    slot->addToViews();
    return slot;
}

void gaEventLevel::setPlayerCamera(const elMatrix43& transform, float fov) {
    gaCameraController* controller = firstCameraController();
    gaCamera* camera = controller ? controller->getCurrentCamera() : nullptr;
    // Does nothing without a controller or a current camera.
    if (!camera) return;
    camera->setTransform(transform);
    camera->setFov(fov);
}

void gaEventLevel::setPlayerRaceState(int32_t state, const elMatrix43* placeAt) {
    gaPlayerBase* p = firstPlayer();
    if (!p) return;
    // The race state is always written. The car is moved only when placeAt is given and the player
    // has a vehicle.
    p->raceState = state;
    if (gaVehiclePhys* v = placeAt ? p->getVehicle() : nullptr) v->setTransform(*placeAt);
}

void gaEventLevel::setChaseCameraEnabled(bool on) {
    gaCameraController* controller = firstCameraController();
    // The dynamic_cast skips a camera under the chase id that is not a gaCameraChase.
    if (auto* chase = controller ? dynamic_cast<gaCameraChase*>(controller->getCamera(gaCameraIdChase)) : nullptr)
        chase->enabled = on;
}

void gaEventLevel::setStaticOverlay(bool on, float strength) {
    gaFxManager* fx = gaFxManager::instance();
    if (!fx) return;
    // The on flag and the strength are written together, so a caller turning the overlay off also
    // sets the strength it passes.
    fx->staticOn = on;
    fx->staticAlpha = strength;
}

void gaEventLevel::setVignetteOverlay(bool on) {
    if (gaFxManager* fx = gaFxManager::instance()) fx->flash = on;
}

bool gaEventLevel::isFading() { return gaGameHost::current().isFading(); }

void gaEventLevel::wipeOutPlayer() {
    if (gaPlayerLocal* p = firstLocal()) p->wipeOut(true);
}

void gaEventLevel::requestSnapshot(int32_t reason) {
    // Does nothing while there is no current snapshot.
    if (ga3dSnapShot* snap = ga3dSnapShot::current) snap->request(reason);
}

void gaEventLevel::readProximityMines(gaProximityMinesConfig& out) {
    // The output is reset first, so a missing script leaves the defaults.
    out = gaProximityMinesConfig();
    // The script pool is initialised before the context is created.
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource("config/proximity_mines"));
    if (!context) return;
    const char* level = levelName();
    // Reads the global table named after the level. The lambda resolves each target key to its
    // position through the target manager and returns false for unknown keys.
    out.read(context->getGlobal(level), level, [](const std::string& key, elVec3& position) {
        gaProximityMineTargetManager* targets = gaProximityMineTargetManager::instance();
        const elVec3* found = targets ? targets->find(key) : nullptr;
        if (!found) return false;
        position = *found;
        return true;
    });
}

void gaEventLevel::pathNodes(std::vector<gaHeliNode>& out) {
    // Clears the output first, then adds one entry per node with its path index, position and
    // track distance, in the graph's order.
    out.clear();
    gaNodeManager* graph = gaNodeManager::instance();
    if (!graph) return;
    for (const gaPathNode& node : graph->nodes())
        out.push_back({node.pathIndex, node.position, graph->getTrackDistance(node.position)});
}

bool gaEventLevel::chopperTouchesPlayer(bool& stopped) {
    // stopped is set to true first, so a level without a chopper reads as stopped and untouched.
    stopped = true;
    gaEntityAnimObjManager* objects = gaEntityAnimObjManager::instance();
    gaAnimObject* chopper = objects ? objects->find("chopper") : nullptr;
    if (!chopper) return false;
    stopped = chopper->stopped != 0;
    if (stopped) return false;
    // Uses the visual's position when there is a visual, otherwise the object's own transform.
    const elVec3 at = chopper->visual ? chopper->visual->transform.row[3] : chopper->transform.row[3];
    // Half the model's largest extent, and half the player's car size.
    float hit = 0.0f;
    elVec3 half, centre;
    if (elGraphicsDevice* gd = elGraphicsDevice::instance())
        if (chopper->model.isValid() && gd->getModelBounds(chopper->model, half, centre, true))
            hit = std::max(half.x, std::max(half.y, half.z));
    // hit stays 0 without a device, a valid model or its bounds. With hit 6 and a player radius of
    // 2.25, reach is 8.25, and a touch means a squared distance below 68.06.
    const float reach = hit + playerExtraRadius();
    return elVec3::distanceSquared(at, playerPosition()) < reach * reach;
}

bool gaEventLevel::hookUniversalTrigger(const char* name, void (*callback)(void*, gaTriggerBase*), void* context) {
    gaTriggerManager* triggers = gaTriggerManager::instance();
    if (!triggers || !name) return false;
    // Searches the general, always-tested and universal lists in that order. A name found in a
    // list that is not a universal trigger moves the search on to the next list.
    for (const std::vector<gaTriggerBase*>* list : {&triggers->general, &triggers->alwaysTested, &triggers->universal}) {
        auto it = gaTriggerManager::findTriggerByName(list->begin(), list->end(), name);
        if (it == list->end()) continue;
        auto* universal = dynamic_cast<gaTriggerUniversal*>(*it);
        if (!universal) continue;
        universal->activationCallback = callback;
        // A null callback also clears the context.
        universal->activationContext = callback ? context : nullptr;
        return true;
    }
    return false;
}

elSSP<elVisual3d> gaEventLevel::showModel(const char* modelName) {
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    // Returns an empty pointer for a null or empty name. The model is loaded only after the file
    // check passes.
    if (!gd || !modelName || !*modelName) return {};
    const elModelResource model(modelName);
    if (!gd->modelFileExists(model)) return {};
    gd->loadModel(model, false);
    elSSP<elVisual3d> visual(new elVisual3d());
    if (!visual) return {};
    visual->model = model;
    // Clears the kFlagThreeClocks bit and marks the visual dirty before it is shown.
    visual->flags &= uint8_t(~elVisual3d::kFlagThreeClocks);
    visual->markDirty();
    gaLevelViews::setShown(visual.get(), true);
    // The visual is marked shown and given its context before it is entered into the views.
    gd->createVisualContext(visual.get(), 0);
    gaLevelViews::showInViews(visual.get());
    return visual;
}

void gaEventLevel::hideModel(elVisual3d* model) {
    if (model) gaLevelViews::hideFromViews(model);
}

bool gaEventLevel::loadModel(const char* modelName) {
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    // Uses the same checks as showModel but creates no visual.
    if (!gd || !modelName || !*modelName) return false;
    const elModelResource model(modelName);
    if (!gd->modelFileExists(model)) return false;
    gd->loadModel(model, false);
    return true;
}

void gaEventLevel::createShadowContexts(elVisual3d* model) {
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    if (gd && model) gd->createVisualContext(model, 0);
}

elSSP<elVisual3d> gaEventLevel::loadHelicopter(const char* modelName, elVec3 (&mounts)[4]) {
    elSSP<elVisual3d> visual = showModel(modelName);
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    if (!visual || !gd) return visual;
    // The mount nodes always come from "misc/qel_Helicopter/nodes", whatever model is named. A
    // mount that is not found keeps the caller's value.
    static const char* const kMounts[4] = {"Mount0", "Mount1", "Mount2", "Mount3"};
    const elModelResource nodes("misc/qel_Helicopter/nodes");
    for (int i = 0; i < 4; ++i) {
        elMatrix43 at;
        elVec3 a, b;
        if (gd->getModelNodeInfo(nodes, kMounts[i], at, a, b, true)) mounts[i] = at.row[3];
    }
    return visual;
}

void gaEventLevel::releaseHelicopter(elVisual3d* model) { hideModel(model); }

elSSP<elAudio> gaEventLevel::makeTableSound(const char* key) {
    gaAudioManager* audio = gaAudioManager::instance();
    // Returns an empty pointer without an audio manager or for a null key.
    return audio && key ? audio->createSound(elAudioName(key), true) : elSSP<elAudio>();
}

void gaEventLevel::resetChopper() {
    gaEntityAnimObjManager* objects = gaEntityAnimObjManager::instance();
    gaAnimObject* chopper = objects ? objects->find("chopper") : nullptr;
    if (!chopper) return;
    // Resets the frame, the stop marker and the stopped flag, then stops the sound if there is
    // one.
    chopper->setFrame(0.0f);
    chopper->stopMarker = 0.0f;
    chopper->stopped = 1;
    if (chopper->sound) chopper->sound->stop();
}

std::shared_ptr<gaProximityMineLink> gaEventLevel::makeMineLink(int32_t index, const std::string& record) {
    // Always returns a gaLevelMineLink for the index and record.
    return std::make_shared<gaLevelMineLink>(index, record);
}
