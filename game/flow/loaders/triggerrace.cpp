/*
 * Answers the questions and carries out the actions that triggers ask of players, vehicles,
 * cameras, race state, event setup, save settings, audio and physics. Each method looks up the
 * engine or game singleton it needs and, when that singleton or the car is absent, does nothing or
 * returns a neutral value such as 0, -1, false or 1. A car is the player's index, resolved by a
 * linear search of the player list; stops, skids, crashes and controls need a local player.
 * Looping sounds started here stay in m_loops under their entry name until stopped.
 * gaInstallPropTriggers fills the static hooks through which culling volumes, prop triggers,
 * tripwires and pickup services reach props.
 */
#include "game/flow/loaders/triggerrace.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audiomanager.h"
#include "engine/core/singleton.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/physics/physworld.h"
#include "engine/visual/visual3d.h"
#include "game/audio/audiomanager.h"
#include "game/audio/soundmanager.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/input/inputmanager.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/props/pickup.h"
#include "game/props/propbase.h"
#include "game/props/propmanager.h"
#include "game/props/propnodes.h"
#include "game/props/propservices.h"
#include "game/base/raceclocks.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/results/snapshot.h"
#include "game/save/savegame.h"
#include "game/stats/datatracker.h"
#include "game/stats/racestats.h"
#include "game/trigger/cullingvolume.h"
#include "game/trigger/kinds/pickups.h"
#include "game/trigger/kinds/propkinds.h"
#include "game/trigger/kinds/tripwire.h"
#include "game/trigger/triggermanager.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

// Finds the player whose index equals car by walking every player; a negative car or a missing
// list gives null.
gaPlayerBase* player(int32_t car) {
    gaPlayerList* list = gaPlayerList::instance();
    if (!list || car < 0) return nullptr;
    for (gaPlayerBase* p : list->allPlayers)
        if (p->index == car) return p;
    return nullptr;
}

// Narrows to a local player; a non-local player gives null, which turns every local-only action
// below into a no-op for that car.
gaPlayerLocal* local(int32_t car) {
    gaPlayerBase* p = player(car);
    return p && p->isLocal() ? static_cast<gaPlayerLocal*>(p) : nullptr;
}

}  // namespace

int32_t gaRaceTriggerRace::playerCount() const {
    gaPlayerList* list = gaPlayerList::instance();
    return list ? int32_t(list->allPlayers.size()) : 0;
}

// Reports a car's pose and collision box: the box sits on the transform with zero offset and takes
// the car's body extent, or a 2 by 1 by 4 default when the player has no car record. It fails only
// when the player or its vehicle physics is missing, and then leaves every output untouched.
bool gaRaceTriggerRace::carBody(int32_t car, elMatrix43& transform, elVec3& boxOffset, elVec3& boxSize,
                                elVec3& velocity) const {
    gaPlayerBase* p = player(car);
    gaVehiclePhys* v = p ? p->getVehicle() : nullptr;
    if (!v) return false;
    transform = p->transform;
    boxOffset = elVec3();
    boxSize = p->car ? p->car->bodyExtent : elVec3(2.0f, 1.0f, 4.0f);
    velocity = v->linearVelocity();
    return true;
}

bool gaRaceTriggerRace::isLocal(int32_t car) const {
    gaPlayerBase* p = player(car);
    return p && p->isLocal();
}

// Index of the first local player, or -1 when there are none.
int32_t gaRaceTriggerRace::firstLocalCar() const {
    gaPlayerList* list = gaPlayerList::instance();
    return list && !list->localPlayers.empty() ? list->localPlayers.front()->index : -1;
}

// Only local players can receive the flag; an unknown or non-local car changes nothing.
void gaRaceTriggerRace::setParachuteAllowed(int32_t car, bool allowed) {
    gaPlayerList* list = gaPlayerList::instance();
    if (!list) return;
    for (gaPlayerLocal* local : list->localPlayers)
        if (local && local->index == car) local->promptActive = allowed ? 1 : 0;
}

// Collects every hit along the segment and keeps the first entry of the list; it fails when the
// world is missing, the test fails or nothing is hit, leaving point and normal as they were.
bool gaRaceTriggerRace::groundRay(const elVec3& from, const elVec3& to, elVec3& point, elVec3& normal) const {
    elPhysWorld* world = elPhysWorld::instance();
    if (!world) return false;
    std::vector<elPhysRayHit> hits;
    // Group 4: the level's static collision.
    if (!world->rayTestAll(from, to, hits, 4, nullptr) || hits.empty()) return false;
    point = hits.front().point;
    normal = hits.front().normal;
    return true;
}

// Width is the x span of the node's box taken as an absolute value, so corner order does not
// matter: corners at x = -1.5 and 2.0 give 3.5. Missing names, a failed query or a non-finite span
// give 0.
float gaRaceTriggerRace::modelNodeWidth(const char* model, const char* node) const {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    if (!device || !model || !*model || !node) return 0.0f;
    elMatrix43 at;
    elVec3 a, b;
    if (!device->getModelNodeInfo(elModelResource(model), node, at, a, b, true)) return 0.0f;
    const float width = std::fabs(b.x - a.x);
    return std::isfinite(width) ? width : 0.0f;
}

// The view a car is seen in is the one its camera controller draws into.
int32_t gaRaceTriggerRace::cameraView(int32_t car) const {
    // Gives -1 when the car has no camera controller or its controller has no view.
    gaCameraController* c = cameraController(car);
    if (!c || !c->view) return -1;
    return c->view->playerIndex;
}

// Falls back to one view when no game exists.
int32_t gaRaceTriggerRace::viewCount() const {
    gaGame* game = gaGame::instance();
    return game ? game->activeViewCount : 1;
}

// True only when the game wants a reflection and view 1 exists and is of the reflection kind.
bool gaRaceTriggerRace::hasSecondView() const {
    gaGame* game = gaGame::instance();
    if (!game || !game->reflectionWanted) return false;
    elSSP<gaView> view = game->getView(1);
    return view && view->kind == gaView::kKindReflection;
}

// The tracker lap is returned as it stands; currentLap adds one, so a car on tracker lap 0 is on
// lap 1. Both give -1 for an unknown car.
int32_t gaRaceTriggerRace::completedLaps(int32_t car) const {
    gaPlayerBase* p = player(car);
    return p ? p->trackerLap : -1;
}

int32_t gaRaceTriggerRace::currentLap(int32_t car) const {
    gaPlayerBase* p = player(car);
    return p ? p->trackerLap + 1 : -1;
}

// Reads the player's stored path distance rather than measuring it; it fails only for an unknown
// car.
bool gaRaceTriggerRace::raceDistance(int32_t car, float& distance) const {
    gaPlayerBase* p = player(car);
    if (!p) return false;
    distance = p->pathDistance;
    return true;
}

float gaRaceTriggerRace::speed(int32_t car) const {
    gaPlayerBase* p = player(car);
    return p ? p->speed() : 0.0f;
}

bool gaRaceTriggerRace::isInContact(int32_t car) const {
    gaPlayerBase* p = player(car);
    gaVehiclePhys* v = p ? p->getVehicle() : nullptr;
    return v && v->contactFlag();
}

// Racing needs a started race that is not over and a car with a result below zero, which this
// check treats as not yet finished.
bool gaRaceTriggerRace::isRacing(int32_t car) const {
    gaRaceManager* race = gaRaceManager::instance();
    gaPlayerBase* p = player(car);
    return p && race && race->raceStarted() && !race->raceOver && p->result < 0.0f;
}

int32_t gaRaceTriggerRace::rank(int32_t car) const {
    gaPlayerBase* p = player(car);
    return p ? p->rank : -1;
}

// Maps a place in the ranking list back to its car index; positions outside the list give -1.
int32_t gaRaceTriggerRace::rankedCar(int32_t position) const {
    gaPlayerList* list = gaPlayerList::instance();
    if (!list || position < 0 || size_t(position) >= list->ranking.size()) return -1;
    return list->ranking[size_t(position)]->index;
}

void gaRaceTriggerRace::setResult(int32_t car, float value, bool flag) {
    if (gaPlayerBase* p = player(car)) p->setResult(value, flag);
}

void gaRaceTriggerRace::setVisible(int32_t car, bool on) {
    if (gaPlayerBase* p = player(car)) p->setVisible(on);
}

void gaRaceTriggerRace::forceToStop(int32_t car, float duration, float delay) {
    if (gaPlayerLocal* p = local(car)) p->forceToStop(duration, delay);
}

bool gaRaceTriggerRace::isForcedStopDone(int32_t car) const {
    gaPlayerLocal* p = local(car);
    return p && p->isForcedStopDone();
}

void gaRaceTriggerRace::setSkidOut(int32_t car, bool on) {
    if (gaPlayerLocal* p = local(car)) p->setSkidOut(on);
}

void gaRaceTriggerRace::setFinishTimer(int32_t car, float seconds) {
    if (gaPlayerLocal* p = local(car)) p->failTimer = seconds;
}

// Marks the stats record of car 0; no car is passed in.
void gaRaceTriggerRace::setDragRaceFinished() {
    if (gaDataTracker* tracker = gaDataTracker::instance())
        if (gaRaceStats* stats = tracker->getPlayerStats(0)) stats->dragRaceFinished = 1;
}

void gaRaceTriggerRace::wipeOut(int32_t car) {
    if (gaPlayerLocal* p = local(car)) p->wipeOut(true);
}

void gaRaceTriggerRace::requestReset(int32_t car, bool on) {
    if (gaPlayerBase* p = player(car)) p->requestRespawn(on);
}

bool gaRaceTriggerRace::hasStats(int32_t car) const {
    gaDataTracker* tracker = gaDataTracker::instance();
    return tracker && tracker->getPlayerStats(car) != nullptr;
}

// Copies the first local player's transform; with no local player it returns false and leaves out
// unchanged.
bool gaRaceTriggerRace::firstLocalTransform(elMatrix43& out) const {
    gaPlayerList* list = gaPlayerList::instance();
    if (!list || list->localPlayers.empty()) return false;
    out = list->localPlayers.front()->transform;
    return true;
}

// Sets both the results request and the race-over flag, so isLive and isRacing answer false from
// then on.
void gaRaceTriggerRace::setRaceEnded() {
    if (gaRaceManager* race = gaRaceManager::instance()) {
        race->goToResults = 1;
        race->raceOver = 1;
    }
}

void gaRaceTriggerRace::setRaceFinished() {
    if (gaRaceManager* race = gaRaceManager::instance()) race->finished = 1;
}

// Unlike isRacing, this also requires the race not to be paused, and it looks at no particular
// car.
bool gaRaceTriggerRace::isLive() const {
    gaRaceManager* race = gaRaceManager::instance();
    return race && race->raceStarted() && !race->raceOver && !race->paused;
}

// Both clocks are the global race clocks read directly, with no per-car offset.
float gaRaceTriggerRace::countdownClock() const { return ::countdownClock; }
float gaRaceTriggerRace::raceClock() const { return ::raceClock; }

void gaRaceTriggerRace::setEndRaceCountdown(float seconds) {
    if (gaRaceManager* race = gaRaceManager::instance()) race->postRaceDelay = seconds;
}

void gaRaceTriggerRace::addTimeBonus(float seconds) {
    if (gaRaceManager* race = gaRaceManager::instance()) race->addTimeBonus(seconds);
}

void gaRaceTriggerRace::clearRestart() { gaRaceLevel::current().clearRestartFlags(); }

// A lap count of zero or less, or no event setup, is reported as 0.
uint32_t gaRaceTriggerRace::lapCount() const {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup && setup->lapCount > 0 ? uint32_t(setup->lapCount) : 0u;
}

// A missing or invalid event name becomes an empty string.
std::string gaRaceTriggerRace::eventName() const {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup && setup->event.eventName.isValid() ? setup->event.eventName.c_str() : "";
}

int32_t gaRaceTriggerRace::eventType() const {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->eventType() : 0;
}

int32_t gaRaceTriggerRace::driverColour() const {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->driverColour : 0;
}

// Without a save game both volume scales default to 1.
float gaRaceTriggerRace::profileEffectsVolume() const {
    const gaSaveGame* save = gaSaveGame::instance();
    return save ? save->settings.effectsVolumeScale : 1.0f;
}

float gaRaceTriggerRace::profileVolume() const {
    const gaSaveGame* save = gaSaveGame::instance();
    return save ? save->settings.voiceVolumeScale : 1.0f;
}

float gaRaceTriggerRace::timeReward() const {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->event.timeReward : 0.0f;
}

// Returns a reference so callers advance the word in place; without a game it falls back to the
// word of gaTriggerRace, so there is always storage to write to.
uint32_t& gaRaceTriggerRace::randomWord() {
    gaGame* game = gaGame::instance();
    return game ? game->randomWord : gaTriggerRace::randomWord();
}

void gaRaceTriggerRace::loadSound(const char* name) {
    elAudioManager* engine = elSingleton<elAudioManager>::instance();
    if (engine && name) engine->preloadSound(elAudioName(name));
}

// After playing, every channel of the sound's volume array is set to channelVolume, replacing
// whatever the play call set; a sound that did not start is skipped.
void gaRaceTriggerRace::playSound(const char* name, float volume, float pitch, float channelVolume) {
    elAudioManager* engine = elSingleton<elAudioManager>::instance();
    if (!engine || !name) return;
    // Played with mask 0: no group volume, fade or pause reaches it.
    elSSP<elAudio> sound;
    engine->playSound(sound, elAudioName(name), 0, volume, pitch, nullptr, 0, nullptr);
    if (sound)
        for (float& v : sound->volume) v = channelVolume;
}

// The group mask is reinterpreted as unsigned, so a negative mask sets the high bits.
void gaRaceTriggerRace::playPooledSound(int32_t groupMask, float volume) {
    if (gaSoundManager* sounds = gaSoundManager::instance())
        sounds->playPooledSound2d(0, static_cast<uint32_t>(groupMask), volume);
}

// Empty names are skipped as well as null ones.
void gaRaceTriggerRace::playSoundAt(const char* name, const elVec3& position) {
    gaSoundManager* sounds = gaSoundManager::instance();
    if (sounds && name && *name) sounds->playOneShotAt(elAudioName(name), &position, true);
}

// The sound is created, marked looped and played, then stored under its entry name so
// placeLoopSound and stopLoopSound can find it; a missing manager, a null entry or a failed
// creation gives false.
bool gaRaceTriggerRace::startLoopSound(const char* entry) {
    gaAudioManager* audio = gaAudioManager::instance();
    if (!audio || !entry) return false;
    elSSP<elAudio> sound = audio->createSound(elAudioName(entry), true);
    if (!sound) return false;
    sound->looped = true;
    sound->play();
    m_loops[entry] = sound;
    return true;
}

// Moves a running loop; an unknown or null entry does nothing.
void gaRaceTriggerRace::placeLoopSound(const char* entry, const elVec3& position) {
    auto it = entry ? m_loops.find(entry) : m_loops.end();
    if (it != m_loops.end()) it->second->position = position;
}

// Stops the sound before erasing it, because erasing only drops the map's handle.
void gaRaceTriggerRace::stopLoopSound(const char* entry) {
    auto it = entry ? m_loops.find(entry) : m_loops.end();
    if (it == m_loops.end()) return;
    it->second->stop();
    m_loops.erase(it);
}

// Only raises the player's death-plane flag.
void gaRaceTriggerRace::enterDeathPlane(int32_t car) {
    if (gaPlayerBase* p = player(car)) p->deathPlaneHit = 1;
}

void gaRaceTriggerRace::setReverb(bool on, float intensity) {
    if (elAudioManager* audio = elAudioManager::instance()) audio->setReverb(on, intensity, 48, 0.25f);
}

// Zero, negative and non-finite scales are ignored, so this method never sets a time scale that
// stops the game or runs it backwards.
void gaRaceTriggerRace::setTimeScale(float scale) {
    if (std::isfinite(scale) && scale > 0.0f) gaGameHost::current().setTimeScale(scale);
}

// Bits outside the race manager's all-controls mask are dropped before the mask is stored.
void gaRaceTriggerRace::setControlMask(uint32_t mask) {
    if (gaRaceManager* race = gaRaceManager::instance()) race->controlMask = int32_t(mask & uint32_t(gaRaceManager::kAllControls));
}

void gaRaceTriggerRace::requestSnapshot(int32_t kind) {
    if (ga3dSnapShot* snap = ga3dSnapShot::current) snap->request(kind);
}

// Reports a fresh press of button A on the given input device; a negative or unknown device gives
// false.
bool gaRaceTriggerRace::actionPressed(int32_t device) const {
    elInputManager* input = elInputManager::instance();
    elInputDevice* d = input && device >= 0 ? input->getDevice(device) : nullptr;
    return d && d->wasPressed(elButtonA);
}

// Installs the pickup services first, then sets each hook to a lambda without captures that
// reaches props and managers through their singletons only when it is called, so this one function
// decides how every listed trigger kind touches props.
void gaInstallPropTriggers() {
    gaInstallPickupServices();
    // Cullable props join the culling volume that contains them; a prop in no
    // volume is seen by every car, as on a level without volumes.
    gaTriggerCullingVolume::propOps.position = [](gaPropBase* prop) { return prop->position(); };
    gaTriggerCullingVolume::propOps.changeCullingCount = [](gaPropBase* prop, int32_t view, bool on) {
        prop->changeCullingCount(view, on);
    };
    gaTriggerCullingVolume::propOps.changeVolumeCount = [](gaPropBase* prop, bool raise) {
        prop->changeVolumeCount(raise);
    };
    // Volume links are counted in a byte: the sum is clamped to 0..255 before narrowing, so 254
    // plus 3 stays 255 and 0 minus 1 stays 0, and the new count is returned.
    gaTriggerCullingVolume::propOps.addVolumeLink = [](gaPropBase* prop, int32_t delta) {
        prop->volumeLinks = uint8_t(std::clamp(int32_t(prop->volumeLinks) + delta, 0, 255));
        return int32_t(prop->volumeLinks);
    };
    gaTriggerCullingVolume::propOps.volumeLinks = [](gaPropBase* prop) { return int32_t(prop->volumeLinks); };
    gaTriggerCullingVolume::propOps.visual = [](gaPropBase* prop) -> elVisual* { return prop->visual.get(); };
    // A prop that no culling volume takes is left unculled, which keeps the rule above that such a
    // prop is seen by every car.
    gaPropBase::relinkCulling = [](gaPropBase* prop) {
        gaTriggerManager* manager = gaTriggerManager::instance();
        if (manager && manager->linkPropToCullingVolume(prop)) return;
        prop->setCulled(false, true);
    };
    gaPropBase::unlinkCulling = [](gaPropBase* prop) {
        if (gaTriggerManager* manager = gaTriggerManager::instance()) manager->unlinkPropFromCullingVolumes(prop);
    };
    // The trigger's shape comes from the prop: a node record whose shape code is not 6 supplies
    // the code and size, a visual supplies its matrix, and pickups are marked as tokens. A null
    // prop or a missing manager is skipped.
    gaPropServices::makePropTrigger = [](const char* name, gaPropBase* prop, const elMatrix43& transform) {
        gaTriggerManager* manager = gaTriggerManager::instance();
        if (!manager || !prop) return;
        gaTriggerProp::Shape shape;
        if (prop->nodes && prop->nodes->triggerShape != 6) {
            shape.hasRecord = true;
            shape.code = prop->nodes->triggerShape;
            shape.size = prop->nodes->triggerSize;
        }
        if (prop->visual) {
            shape.hasModel = true;
            shape.modelMatrix = prop->visual->transform;
        }
        shape.isToken = prop->kind() == gaPropBase::kKindPickup;
        if (auto* t = new gaTriggerProp(name, prop, transform, shape)) manager->addTrigger(t);
    };
    // A prop counts as knocked when any of the low three bits of its piece state is set.
    gaTriggerProp::propKnocked = [](gaPropBase* prop) { return (prop->pieceState & 7) != 0; };
    // The tripwire's barrels are props of the "LaserBarrel" record.
    gaTriggerTripwire::makeBarrel = [](const char* name, const elMatrix43& transform) -> gaPropBase* {
        // Without the barrel record no barrel is made and null is returned; a made barrel is
        // registered with the prop manager.
        gaPropManager* props = gaPropManager::instance();
        const gaPropConfig* record = props ? props->findPropConfig(gaTriggerTripwire::kBarrelConfig) : nullptr;
        if (!record) return nullptr;
        auto* barrel = new gaPropBase(gaPropBase::kKindProp, name, record, transform, true, true);
        props->registerProp(barrel);
        return barrel;
    };
    // A barrel is still breaking while a break is queued or a delay remains.
    gaTriggerTripwire::barrelBreakPending = [](gaPropBase* barrel) {
        return barrel->breakQueued != 0 || barrel->pendingDelay > 0.0f;
    };
    // Physics is switched on first if it is off, then the barrel is marked exploded and broken
    // with an upward direction and zero speed.
    gaTriggerTripwire::blowBarrel = [](gaPropBase* barrel) {
        if (!barrel->physicsActive) barrel->setPhysicsActive(true);
        barrel->exploded = 1;
        barrel->breakNodes(elVec3(0, 1, 0), 0.0f, elVec3());
    };
    // Tokens are pickup props of the token records; collections are counted.
    gaTriggerPickupServices::countCollected = [](int32_t kind) {
        if (gaPickupCounts* counts = gaPickupCounts::instance()) counts->collect(kind);
    };
    gaTriggerPickupServices::countPlaced = [](int32_t kind) {
        gaPickupCounts* counts = gaPickupCounts::instance();
        // Kinds outside 0..kKinds-1 are ignored, so the placed array is only indexed within its
        // bounds.
        if (counts && kind >= 0 && uint32_t(kind) < gaPickupCounts::kKinds) ++counts->placed[kind];
    };
    gaTriggerPickupServices::hasTokenProp = [](const char* type) {
        gaPropManager* props = gaPropManager::instance();
        return props && props->findPropConfig(type) != nullptr;
    };
    // A token is a pickup prop carrying its kind and unlock name; it gets a trigger only when its
    // record's type is nonzero and the prop-trigger hook is set.
    gaTriggerPickupServices::makeToken = [](const char* name, const char* type, const elMatrix43& transform, int32_t kind,
                                     const char* param, bool projectToGround) {
        gaPropManager* props = gaPropManager::instance();
        const gaPropConfig* record = props ? props->findPropConfig(type) : nullptr;
        if (!record) return;
        auto* token = new gaPickup(name, transform, record, projectToGround, true);
        token->kind = kind;
        token->unlockName = param;
        props->registerProp(token);
        if (record->type != 0 && gaPropServices::makePropTrigger) gaPropServices::makePropTrigger(name, token, transform);
    };
    gaTriggerProp::knockProp = [](gaPropBase* prop, int32_t, const elVec3& direction, float speed,
                                  const elVec3& velocity) {
        // The prop is marked touched before its nodes break along the hit direction with the given
        // speed and velocity.
        prop->touched = 1;
        prop->breakNodes(direction, speed, velocity);
    };
}

// Scans the camera set's slots for the first one assigned to this car that also holds a
// controller; a negative car or a missing set gives null.
gaCameraController* gaRaceTriggerRace::cameraController(int32_t car) const {
    gaCameraSet* set = gaCameraSet::instance();
    if (!set || car < 0) return nullptr;
    for (int32_t i = 0; i < gaCameraSet::kMaxControllers; ++i)
        if (set->playerSlots[i] == car && set->controllers[i]) return set->controllers[i];
    return nullptr;
}

// Only local players have controls.
bool gaRaceTriggerRace::hasControls(int32_t car) const { return local(car) != nullptr; }

void gaRaceTriggerRace::disableControls(int32_t car) { setControlsOn(car, false); }

void gaRaceTriggerRace::setControlsOn(int32_t car, bool on) {
    if (gaPlayerLocal* p = local(car)) p->controlsEnabled = on ? 1 : 0;
}

void gaRaceTriggerRace::crash(int32_t car) {
    if (gaPlayerLocal* p = local(car)) p->crash(true);
}

// Multiplies the whole velocity vector, so a factor of 0.5 halves the speed and keeps the
// direction.
void gaRaceTriggerRace::scaleVelocity(int32_t car, float factor) {
    gaPlayerBase* p = player(car);
    if (gaVehiclePhys* v = p ? p->getVehicle() : nullptr) v->setLinearVelocity(v->linearVelocity() * factor);
}

// Without a game the random helpers return 0 here and lo in randomIntMT.
float gaRaceTriggerRace::randomUnitMT() {
    gaGame* game = gaGame::instance();
    return game ? game->randomMT.nextUnit() : 0.0f;
}

int32_t gaRaceTriggerRace::randomIntMT(int32_t lo, int32_t hi) {
    gaGame* game = gaGame::instance();
    return game ? game->randomMT.nextIntRange(lo, hi) : lo;
}
